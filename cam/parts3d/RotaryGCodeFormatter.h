#pragma once
// What the G-code formatters of stacked rotary parts share, whether the wire cuts
// them or a mill shapes them: the settings section of each machine, inverse-time
// mode and comment suffix, the header of units, plane, absolute and per-minute
// blocks, axis words written only when their value changed, and the G93 block
// before the second move. A formatter that is silent (no job, or drawing a
// preview) writes nothing through these.

#include "cam/hotwire/CGCodeFormatterBase.h"
#include "cam/parts3d/StackedMachine.h"

#include <string>

// Words whose value moved less than this (mm, degrees or radians) are left out.
inline constexpr double kRotarySameValue = 1e-7;
// A position or angle not known yet (every word is written then).
inline constexpr double kRotaryNoValue = 1e30;

class CRotaryGCodeFormatter : public CGCodeFormatterBase {
public:
    StackedMachine Machine() const { return m_machine; }

    void WriteHeader(GCodeWriteState& w) const override;
    void WriteComment(GCodeWriteState& w, const std::string& text) const override;
    void WriteBlock(GCodeWriteState& w, const std::string& text) const override;
    void WriteFooter(GCodeWriteState& w) const override;

    // --- settings (the stored keys' names) -----------------------------------------------------------
    std::string PostfissoCommento;
    int UsaG93 = 1;

protected:
    // Every F of these programs is its own: one F for the whole file is not offered.
    explicit CRotaryGCodeFormatter(StackedMachine machine);

    // The section of machine's settings: stem, "_Lathe" or "_Table".
    static std::string SectionName(const char* stem, StackedMachine machine);
    // True when nothing is written.
    virtual bool Silent() const = 0;

    // Appends "name value" when value moved from last (or nothing is written yet);
    // written is the number put in the file, recorded as kind.
    bool AppendWord(GCodeWriteState& w, std::string& line, const std::string& name, double value, double last,
                    double written, MachineValueKind kind) const;
    // The F word, left out when it did not change outside inverse-time mode.
    void AppendFeedWord(GCodeWriteState& w, std::string& line, double f, bool recordInverseTime) const;
    // After the first move written: G93 when inverse time is asked.
    void FirstMoveDone(GCodeWriteState& w) const;

private:
    StackedMachine m_machine;
};
