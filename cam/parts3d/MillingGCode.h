#pragma once
// The G-code formatter of lathe-type milling: a four-axis machine with X along
// the rotary axis, Y across it, Z towards it and the rotary axis that turns the
// part. The milling writer hands it machine positions (C3DPoint: x, y, z in
// millimetres, w the rotation in radians before the rotary offset); it writes
// the words that changed and, in inverse-time mode, gives each feed move the
// feed 1 / minutes of its length measured in the frame of the turning part.
//
// Its settings are kept per machine ("DialGCodeMill_Lathe", "_Table"). Without
// a job (the stack being written) every write does nothing; what changes while
// a file is written lives in the GCodeWriteState of that write.

#include "cam/parts3d/RotaryGCodeFormatter.h"
#include "core/geometry/3d/C3DPoint.h"

#include <string>

class CStackedParts;

// Words whose value moved less than this (mm or radians) are left out.
inline constexpr double kMillSameValue = kRotarySameValue;
// Inverse-time moves shorter than this (minutes) are dropped.
inline constexpr double kMillShortestMinutes = 1e-7;
// The slowest milling speed the settings keep, mm per minute.
inline constexpr double kMillMinSpeed = 0.01;
// Degrees in a radian, as the rotary words are written.
inline constexpr double kMillDegreesPerRadian = 57.29577951308232;

class CDialGCodeMill : public CRotaryGCodeFormatter {
public:
    static constexpr const char* kSectionStem = "DialGCodeMill";

    // The defaults; LoadSettings reads the stored ones.
    explicit CDialGCodeMill(StackedMachine machine);

    static std::string GetSectionName(StackedMachine machine) { return SectionName(kSectionStem, machine); }
    void LoadSettings();
    bool SaveSettings() const;

    // The stack being written (not owned); its lateral-axis flag decides the Y word.
    void SetJob(const CStackedParts* job) { m_job = job; }
    const CStackedParts* Job() const { return m_job; }

    // --- writing (nothing without a job) -----------------------------------------------------------
    void WriteWire(GCodeWriteState& w, bool on) const override;
    void RapidMove(GCodeWriteState& w, const C3DPoint& at) const;
    void FeedMove(GCodeWriteState& w, const C3DPoint& at) const;
    // The last position written (w = rotation, radians).
    static C3DPoint LastPosition(const GCodeWriteState& w);
    // The length of a move from the last position written to at, in the frame
    // of the turning part (offsets taken off, (y, z) turned by each angle).
    double MoveLength(const GCodeWriteState& w, const C3DPoint& at) const;

    // As a dialect: X, Y, Z and the rotary axis.
    AxisArity Arity() const override { return AxisArity::Four; }
    void WriteRapid(GCodeWriteState& w, const ToolPosition& at, bool, bool) const override;
    void WriteFeed(GCodeWriteState& w, const ToolPosition& at) const override;

    // --- set by the writer before the header --------------------------------------------------------
    double xOffset = 0.0;       // mm
    double zOffset = 0.0;       // mm
    double rotaryOffset = 0.0;  // radians, added to every rotary value written

    // --- settings (the stored keys' names) -----------------------------------------------------------
    std::string NomeAsseX = "X";
    std::string NomeAsseY = "Y";
    std::string NomeAsseZ = "Z";
    std::string NomeAsseRot = "A";
    std::string NomeMotoreOn = "M3";
    std::string NomeMotoreOff = "M5";
    double VelocitaMillMM_Min = 60.0;

protected:
    bool Silent() const override { return m_job == nullptr; }

private:
    bool AppendLinearWord(GCodeWriteState& w, std::string& line, const std::string& name, double value, double last,
                          MachineValueKind kind) const;
    bool AppendWords(GCodeWriteState& w, std::string& line, const C3DPoint& at) const;
    void CommitMove(GCodeWriteState& w, const C3DPoint& at) const;
    bool LateralAxis() const;

    const CStackedParts* m_job = nullptr;
};
