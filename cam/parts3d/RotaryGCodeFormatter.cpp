/*
 * Writes the common text of a rotary G-code program and records its words in the write state.
 * WriteHeader has to come first, because it resets the position, angle, feed and first-move flag.
 * AppendWord and AppendFeedWord then build a move's line, and FirstMoveDone, called once that line
 * is out, lets later moves leave out unchanged words. What changes from move to move lives in
 * GCodeWriteState, so these methods can stay const.
 */
#include "cam/parts3d/RotaryGCodeFormatter.h"

#include "cam/hotwire/GCodeText.h"

#include <cmath>

CRotaryGCodeFormatter::CRotaryGCodeFormatter(StackedMachine machine) : m_machine(machine)
{
    UsaUnSoloF = 0;
    UpdateSpacing();
}

std::string CRotaryGCodeFormatter::SectionName(const char* stem, StackedMachine machine)
{
    switch (machine) {
    case StackedMachine::Lathe: return std::string(stem) + "_Lathe";
    case StackedMachine::Table: return std::string(stem) + "_Table";
    }
    return stem;
}

// --- blocks ------------------------------------------------------------------------------------------

void CRotaryGCodeFormatter::WriteBlock(GCodeWriteState& w, const std::string& text) const
{
    if (!Silent())
        CGCodeFormatterBase::WriteBlock(w, text);
}

void CRotaryGCodeFormatter::WriteComment(GCodeWriteState& w, const std::string& text) const
{
    if (!Silent() && AddCommenti)
        w.text += PrefissoCommento + text + PostfissoCommento + "\n";
}

void CRotaryGCodeFormatter::WriteHeader(GCodeWriteState& w) const
{
    if (Silent())
        return;
    w.last.leftH = w.last.leftV = w.last.rightH = kRotaryNoValue;
    w.lastAngle = kRotaryNoValue;
    // A feed is not negative, so -1 makes the first F word count as changed.
    w.lastFeed = -1.0;
    w.firstMoveDone = false;
    w.program.Clear(w.settings.MMPerUnit());
    WriteComment(w, "Begin Header section");
    w.counter = 0;
    if (!Header.empty())
        WriteRawText(w, Header);
    WriteBlock(w, (w.settings.IsInch() ? "G20" : "G21") + m_s + m_t);
    WriteBlock(w, "G17" + m_s + m_t);
    WriteBlock(w, "G90" + m_s + m_t);
    WriteBlock(w, "G94" + m_s + m_t);
    WriteComment(w, "End Header section");
}

void CRotaryGCodeFormatter::WriteFooter(GCodeWriteState& w) const
{
    if (!Silent())
        CGCodeFormatterBase::WriteFooter(w);
}

// --- words -------------------------------------------------------------------------------------------

bool CRotaryGCodeFormatter::AppendWord(GCodeWriteState& w, std::string& line, const std::string& name, double value,
                                       double last, double written, MachineValueKind kind) const
{
    // The comparison uses value while the file gets written, so the two may differ. A move from 10
    // to 10.00000005 is below 1e-7 and adds no word. The caller must store the new last value, as
    // nothing here does.
    if (w.firstMoveDone && std::fabs(value - last) < kRotarySameValue)
        return false;
    w.program.Add(kind, name, written);
    line += name + m_s + FormatFixed(written, w.settings.Decimals()) + m_t + m_s;
    return true;
}

void CRotaryGCodeFormatter::AppendFeedWord(GCodeWriteState& w, std::string& line, double f,
                                           bool recordInverseTime) const
{
    // An inverse-time feed holds for its own block only, so in G93 mode F is written every time.
    if (!UsaG93 && !(std::fabs(f - w.lastFeed) > kRotarySameValue))
        return;
    w.program.Add(recordInverseTime ? MachineValueKind::InverseTimeFeed : MachineValueKind::Feed, "F", f);
    line += "F" + m_s + FormatFixed(f, 4);
    w.lastFeed = f;
}

void CRotaryGCodeFormatter::FirstMoveDone(GCodeWriteState& w) const
{
    if (w.firstMoveDone)
        return;
    // Set after the first line is written; set earlier, that line could lack axis words.
    w.firstMoveDone = true;
    // Inverse time from the second move on: the first one carries every word.
    if (UsaG93)
        WriteBlock(w, "G93" + m_s + m_t);
}
