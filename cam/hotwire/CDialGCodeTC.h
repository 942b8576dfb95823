#pragma once
// Settings (section "GCodeTC") and dialect of tangential-cutting G-code: X and Y
// in the plane, a Z axis that lifts and lowers, and a rotary axis that keeps the
// blade tangent to the path. The rotary axis never turns by more than half a turn
// between two blocks, so printed angles may grow beyond ±360. The feed is the
// dialect's own speed, not the cutting speed; no warming pause is written.

#include "cam/hotwire/CGCodeFormatterBase.h"

#include <string>

class CDialGCodeTC : public CGCodeFormatterBase {
public:
    static constexpr const char* kSection = "GCodeTC";

    // The settings as stored.
    static CDialGCodeTC FromStore();

    void ReadSettings();
    bool SaveSettings() const;

    AxisArity Arity() const override { return AxisArity::Tangential; }
    bool PausesToWarm() const override { return false; }
    void WriteHeader(GCodeWriteState& w) const override;
    void WriteComment(GCodeWriteState& w, const std::string& text) const override;
    // X and Y are the left tower's pair of the position.
    void WriteRapid(GCodeWriteState& w, const ToolPosition& at, bool noOffsetX, bool noOffsetY) const override;
    void WriteFeed(GCodeWriteState& w, const ToolPosition& at) const override;
    void WriteLift(GCodeWriteState& w, double z, bool rapid) const override;
    void WriteArc(GCodeWriteState& w, const ToolPosition& at, double radius, bool clockwise) const override;
    // Brings angle within half a turn of the write's last one and makes it the last one.
    static double NormalizeAngle(GCodeWriteState& w, double angle);

    double Velocita = 120.0;  // mm/min
    std::string NomeAsseX = "X";
    std::string NomeAsseY = "Y";
    std::string NomeAsseZ = "Z";
    std::string NomeAsseRot = "A";

private:
    std::string FWord(GCodeWriteState& w) const;
    std::string RotaryWord(GCodeWriteState& w, double angle) const;
    std::string PlaneWords(GCodeWriteState& w, const ToolPosition& at) const;
};
