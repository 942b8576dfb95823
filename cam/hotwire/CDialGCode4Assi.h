#pragma once
// Settings (section "GCode4Assi") and dialect of four-axis foam-cutting G-code:
// one horizontal and one vertical axis word per tower. The controller hand-over
// dialect is this one with fixed settings (ControllerDialect). Offsets are kept in
// millimetres and converted each time they are added.

#include "cam/hotwire/CGCodeFormatterBase.h"

#include <string>

// The parameter comment lines after the header: the axis-name form, the
// material form (the Planet CNC hand-over), or none.
enum class ParameterLines { AxisNames, Material, None };

class CDialGCode4Assi : public CGCodeFormatterBase {
public:
    static constexpr const char* kSection = "GCode4Assi";

    // The settings as stored.
    static CDialGCode4Assi FromStore();
    // The controller hand-over dialect put over the user's settings (their offsets
    // and F rule stay): fixed axis names, comments in brackets, "M30" at the end,
    // with the given parameter lines.
    static CDialGCode4Assi ControllerDialect(const CDialGCode4Assi& user, ParameterLines lines);

    void ReadSettings();
    // False when the settings file could not be written.
    bool SaveSettings() const;

    AxisArity Arity() const override { return AxisArity::Four; }
    void WriteHeader(GCodeWriteState& w) const override;
    void WriteHeaderValues(GCodeWriteState& w, const CutProgram& program) const override;
    // Tracks G93 / G94 in the caller's text, then writes the numbered line.
    void WriteBlock(GCodeWriteState& w, const std::string& text) const override;
    void WriteComment(GCodeWriteState& w, const std::string& text) const override;
    void WriteRapid(GCodeWriteState& w, const ToolPosition& at, bool noOffsetX, bool noOffsetY) const override;
    void WriteFeed(GCodeWriteState& w, const ToolPosition& at) const override;
    // speed in output units per minute; a negative speed writes no F word.
    void WriteFeedAtSpeed(GCodeWriteState& w, const ToolPosition& at, double speed) const override;

    std::string NomeAsseHL = "X";
    std::string NomeAsseHR = "A";
    std::string NomeAsseVL = "Y";
    std::string NomeAsseVR = "Z";
    std::string PostfissoCommento;
    double OffsetX = 0.0;  // mm
    double OffsetY = 0.0;  // mm
    // Not stored: chosen by the writer of the file.
    ParameterLines Parameters = ParameterLines::AxisNames;

private:
    void WriteMove(GCodeWriteState& w, bool feed, const ToolPosition& at, const std::string& fWord) const;
    void WriteFeedWithWord(GCodeWriteState& w, const ToolPosition& at, const std::string& fWord) const;
};
