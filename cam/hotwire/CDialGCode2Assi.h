#pragma once
// Settings (section "GCode2Assi") and dialect of a four-axis foam cutter driven
// as a two-axis machine: one horizontal and one vertical axis word (the left
// tower's) move both towers together. Built like the four-axis dialect, without
// the right tower, the comment suffix and inverse-time tracking.

#include "cam/hotwire/CGCodeFormatterBase.h"

#include <string>

class CDialGCode2Assi : public CGCodeFormatterBase {
public:
    static constexpr const char* kSection = "GCode2Assi";

    // The settings as stored.
    static CDialGCode2Assi FromStore();

    void ReadSettings();
    bool SaveSettings() const;

    AxisArity Arity() const override { return AxisArity::Two; }
    void WriteHeader(GCodeWriteState& w) const override;
    void WriteComment(GCodeWriteState& w, const std::string& text) const override;
    void WriteRapid(GCodeWriteState& w, const ToolPosition& at, bool noOffsetX, bool noOffsetY) const override;
    void WriteFeed(GCodeWriteState& w, const ToolPosition& at) const override;

    std::string NomeAsseH = "X";
    std::string NomeAsseV = "Y";
    double OffsetX = 0.0;  // mm
    double OffsetY = 0.0;  // mm
};
