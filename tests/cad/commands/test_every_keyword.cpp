// Every keyword the engine knows, started at idle with none, one and two
// objects selected, and typed while another command runs: what the start leaves behind (state, pane text, repaints,
// the first step's prompt after a step back) compared with a recorded case file.
//
// The case file was recorded from the engine as it answered before its
// commands became objects of their own; it guards that every keyword still
// starts what it started. To record it again after a deliberate change, run the
// test with OMBRIX_RECORD_KEYWORD_CASES set to the file to write.

#include "CommandTestHost.h"
#include "cad/commands/CommandRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

// Where a keyword is given: at idle with 0, 1 or 2 objects selected, or
// typed while LINE runs (3: at its first point, 4: while a press is held).
constexpr int kDuringLine = 3;
constexpr int kDuringLinePress = 4;

// One line: keyword, where it was given, then name=value fields.
std::string Outcome(const std::string& keyword, int selected)
{
    CommandFixture f;
    for (int i = 0; i < selected && i < 2; ++i)
        f.AddLine(i, 0, i, 10, true);
    f.AddLine(0, 20, 10, 20, false);
    if (selected >= kDuringLine) {
        f.core->RunCommandString("LINE");
        if (selected == kDuringLinePress)
            f.State().selectionState = SelectionState::PressRelative;
    }
    const int refreshesBefore = f.host.refreshes;
    const int redrawsBefore = f.host.redraws;
    const int result = selected >= kDuringLine ? f.core->DispatchTypedInput(keyword) : f.core->ParseCommand(keyword, 0);
    const CadCommandState& s = f.State();
    const ViewSwitches& sw = f.Switches();
    std::ostringstream o;
    o << keyword << '\t' << selected << "\tresult=" << result << "\tcmd=" << s.commandId << "\tstep=" << s.step
      << "\tpointExpected=" << s.pointExpected << "\tselState=" << static_cast<int>(s.selectionState)
      << "\trunning=" << s.runningKeyword << "\tlast=" << s.lastKeyword << "\tpending=" << s.pendingKeyword
      << "\tpendingCmd=" << s.pendingCommandId << "\tresumeCmd=" << s.resumeCommandId << "\tresumeStep=" << s.resumeStep
      << "\tfilter=" << s.selectionFilter << "\tsavedFilter=" << s.savedSelectionFilter << "\tsnapMask=" << sw.snapMask
      << "\tgridSnap=" << sw.gridSnap << "\tpolar=" << sw.polarSnap << "\tortho=" << sw.ortho
      << "\tradial=" << sw.radialSnap << "\traster=" << sw.rasterSnap
      << "\tcopyOption=" << f.core->Defaults().copyOption << "\tshear=" << f.core->Defaults().shearMode
      << "\twindowMode=" << f.core->Defaults().polygonWindowMode << "\tinterrupted=" << s.interrupted
      << "\tsaved=" << s.saved.commandId << "\trepeat=" << s.repeat << "\tselected=" << f.Curves().CountSelected()
      << "\trefreshes=" << f.host.refreshes - refreshesBefore << "\tredraws=" << f.host.redraws - redrawsBefore
      << "\thelp=" << f.host.helpOpened.size() << "\tmessages=" << TestReporter().messages.size()
      << "\thistory=" << f.core->StepHistory().GetSize() << "\tprompt=" << Escaped(s.currentPrompt)
      << "\tpane=" << Escaped(f.Text());
    // A step back from a second step shows the first step's prompt again
    // (without its default), read back through the prompt's id where it has one.
    if (f.core->StepHistory().GetSize() > 0) {
        f.core->SetStepPromptText(9999, "Next: ", 0);
        f.core->StepBack();
        o << "\tback=" << f.State().step << ':' << Escaped(f.State().currentPrompt);
    }
    return o.str();
}

std::filesystem::path CaseFile()
{
    return TestDataFolder() / "cad" / "commands" / "keyword_starts.txt";
}

std::vector<std::string> CaseLines()
{
    std::vector<std::string> lines;
    std::ifstream in(CaseFile());
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    return lines;
}

std::string KeywordOf(const std::string& line)
{
    return line.substr(0, line.find('\t'));
}

int SelectedOf(const std::string& line)
{
    const std::size_t a = line.find('\t') + 1;
    return std::stoi(line.substr(a, line.find('\t', a) - a));
}

TEST(EveryKeyword, StartsWhatItStartedBefore)
{
    if (const char* record = std::getenv("OMBRIX_RECORD_KEYWORD_CASES")) {
        std::ofstream out(record, std::ios::binary);
        out << "# keyword, where it was given (0-2 objects selected at idle, 3-4 during LINE), then what it left "
               "behind\n";
        for (const std::string& keyword : RegisteredKeywords())
            for (int selected : {0, 1, 2, kDuringLine, kDuringLinePress})
                out << Outcome(keyword, selected) << '\n';
        GTEST_SKIP() << "recorded " << record;
    }
    const std::vector<std::string> lines = CaseLines();
    ASSERT_FALSE(lines.empty()) << CaseFile();
    for (const std::string& expected : lines)
        EXPECT_EQ(Outcome(KeywordOf(expected), SelectedOf(expected)), expected);
}

TEST(EveryKeyword, EveryRegisteredKeywordHasItsCases)
{
    std::set<std::string> recorded;
    for (const std::string& line : CaseLines())
        recorded.insert(KeywordOf(line));
    for (const std::string& keyword : RegisteredKeywords())
        EXPECT_TRUE(recorded.count(keyword)) << keyword;
    for (const std::string& keyword : recorded)
        EXPECT_TRUE(FindCommand(keyword)) << keyword << " is no longer registered";
}

}  // namespace
