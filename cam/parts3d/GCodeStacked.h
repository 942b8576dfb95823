#pragma once
// The G-code of stacked rotary parts cut by hot wire while the foam block turns:
// on a lathe (horizontal rotary axis) or on a rotating table (vertical one).
// The cut writers hand it plane moves (x, y in millimetres) with the angle of
// the rotary axis (degrees); it writes the words that changed, keeps the angle
// within half a turn of the last one and, in inverse-time mode, gives each
// move the feed 1 / minutes of the slower of its travel and its rotation.
//
// Its settings are kept per machine ("DialGCodeStacked_Lathe", "_Table"). What
// changes while a file is written lives in the GCodeWriteState of that write,
// like every other dialect. With a preview collection set it writes nothing and
// draws the moves as polylines instead.

#include "cam/parts3d/RotaryGCodeFormatter.h"

#include <string>

class CQVKCurves;

// A position or angle not known yet (the formatter writes every word then).
inline constexpr double kStackedNoValue = kRotaryNoValue;
// Values above this are "no value".
inline constexpr double kStackedNoValueLimit = 9e29;
// Words whose value moved less than this (mm or degrees) are left out.
inline constexpr double kStackedSameValue = kRotarySameValue;
// Inverse-time moves shorter than this (minutes) are dropped.
inline constexpr double kStackedShortestMinutes = 1e-7;
// The slowest rotation the settings keep, turns per minute.
inline constexpr double kStackedMinRpm = 0.01;

class CDialGCodeStacked : public CRotaryGCodeFormatter {
public:
    static constexpr const char* kSectionStem = "DialGCodeStacked";

    // The defaults; LoadSettings reads the stored ones.
    explicit CDialGCodeStacked(StackedMachine machine);

    static std::string GetSectionName(StackedMachine machine) { return SectionName(kSectionStem, machine); }
    void LoadSettings();
    bool SaveSettings() const;
    // The fixed format of the foam-cutting controller over these settings: its
    // axis letters, wire commands, comments in parentheses, both carriages, M30
    // footer, inverse time, no numbering and no blanks. The rotation speed stays.
    void SetControllerFormat();

    // Preview mode: the moves are drawn into curves (owned by the caller).
    void SetPreview(CQVKCurves* curves) { m_preview = curves; }
    bool IsPreview() const { return m_preview != nullptr; }
    // A new empty curve of the palette colour; later moves draw into it.
    void StartPreviewCurve(int colour) const;

    // --- writing (nothing in preview mode, except where said) --------------------------------------
    // Rapid or feed move of both carriages to (x, y) mm with the axis at a
    // degrees; in preview mode they draw.
    void RapidMove(GCodeWriteState& w, double x, double y, double a) const;
    void FeedMove(GCodeWriteState& w, double x, double y, double a) const;
    // The rotary axis alone.
    void RapidRotate(GCodeWriteState& w, double a) const;
    void FeedRotate(GCodeWriteState& w, double a) const;
    static double GetLastX(const GCodeWriteState& w) { return w.last.leftH; }
    static double GetLastY(const GCodeWriteState& w) { return w.last.leftV; }
    static double GetLastA(const GCodeWriteState& w) { return w.lastAngle; }
    // a moved by whole turns to within half a turn of the last angle.
    static double UnwrapAngle(const GCodeWriteState& w, double a);

    // As a dialect of the cut programs: the left tower's position and the angle.
    AxisArity Arity() const override { return AxisArity::Four; }
    void WriteRapid(GCodeWriteState& w, const ToolPosition& at, bool, bool) const override
    {
        RapidMove(w, at.leftH, at.leftV, at.angle);
    }
    void WriteFeed(GCodeWriteState& w, const ToolPosition& at) const override
    {
        FeedMove(w, at.leftH, at.leftV, at.angle);
    }
    void WriteWire(GCodeWriteState& w, bool on) const override;

    // --- settings (the stored keys' names) -----------------------------------------------------------
    double VelocitaRotRpM = 10.0;
    std::string NomeAsseHL = "X";
    std::string NomeAsseHR = "U";
    std::string NomeAsseVL = "Y";
    std::string NomeAsseVR = "V";
    std::string NomeAsseRot = "A";
    int Modo3Assi = 1;

protected:
    bool Silent() const override { return IsPreview(); }

private:
    // Appends the word of an axis when its value changed (or nothing is known yet).
    bool AppendWord(GCodeWriteState& w, std::string& line, const std::string& name, double value, double last,
                    MachineValueKind kind, bool linear) const;
    bool AppendXYA(GCodeWriteState& w, std::string& line, double x, double y, double a) const;
    std::string MotionWord(char number) const { return Motion(number) + m_t + m_s; }
    void CommitMove(GCodeWriteState& w, double x, double y, double a) const;
    void AddPreviewPoint(GCodeWriteState& w, double x, double y) const;

    CQVKCurves* m_preview = nullptr;
};
