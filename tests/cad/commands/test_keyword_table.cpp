/*
 * Sends keywords to the command core and checks the command id, step, prompt, pane text, switches,
 * selection and undo history they leave behind. Input enters by two routes: ParseCommand starts a
 * keyword directly, while RunCommandString acts as the typed line and also carries answers and a
 * bare Enter, given as an empty string. Parameterized tables cover keywords that differ only in
 * their data, and single tests cover sequences such as waiting for a selection and then resuming.
 * The order of calls matters there, because one fixture keeps its state from line to line. Each
 * test builds its own fixture, so none depends on another's leftovers.
 */
#include "CommandTestHost.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An s shorter than the prefix compares unequal instead of throwing, because compare limits the
// count to what s holds. An empty prefix matches any text.
bool StartsWith(const std::string& s, const std::string& prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

// One row per start: what is typed, how many lines are selected beforehand, and the state expected
// afterwards.
struct StartCase {
    // Becomes the suffix of the generated test's name, so it has to be unique in the table and
    // made of letters, digits or underscores.
    const char* name;
    std::string keyword;
    int selectedLines;
    int commandId;
    int step;
    std::string prompt;
    // Can differ from the typed keyword: CIRCLE_2P runs as CIRCLE. It is empty for SNAP, ZOOM and
    // RADIAL, which do not register as the running keyword.
    std::string runningKeyword;
    int pointExpected;
};

class KeywordStart : public testing::TestWithParam<StartCase> {};

// The row's selection must exist before the keyword is parsed, since it decides which step the
// command enters: OFFSET goes to step 169 with one line selected and to 168 with none.
TEST_P(KeywordStart, EntersTheFirstStepWithItsPrompt)
{
    const StartCase& c = GetParam();
    CommandFixture f;
    for (int i = 0; i < c.selectedLines; ++i)
        f.AddLine(i, 0, i, 10, true);
    // A result of 1 means the keyword was taken, not that a command is active. TRIM without a
    // selection also returns 1 while its command id stays 0.
    EXPECT_EQ(f.core->ParseCommand(c.keyword, 0), 1);
    EXPECT_EQ(f.State().commandId, c.commandId);
    EXPECT_EQ(f.State().step, c.step);
    EXPECT_EQ(f.State().currentPrompt, c.prompt);
    // Only the beginning is compared, so text following the prompt on that line does not fail the
    // row. The whole line is printed when it does fail.
    EXPECT_TRUE(StartsWith(f.LastLine(), c.prompt)) << f.LastLine();
    EXPECT_EQ(f.State().runningKeyword, c.runningKeyword);
    EXPECT_EQ(f.State().pointExpected, c.pointExpected);
    // The keyword is remembered exactly as typed, even where a shorter one runs: after CIRCLE_TTR
    // the last keyword is CIRCLE_TTR and the running one CIRCLE.
    EXPECT_EQ(f.State().lastKeyword, c.keyword);
    EXPECT_TRUE(TestReporter().messages.empty());
}

// Rows with command id 0 and step 0 are starts that leave no command active: TRIM without a
// selection and REGION are still collecting objects, and TO_SEGMENTS has already finished with its
// message. The numbers in angle brackets inside the prompts are a new fixture's defaults, so
// changing a default means changing the row.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeywordStart,
    testing::Values(
        StartCase{"Line", "LINE", 0, 9, 4, "Specify first point: ", "LINE", 1},
        StartCase{"LineTangent", "LINE_TT", 0, 111, 417,
                  "Specify the first line vertex on object, near the tangent point: ", "LINE_TT", 1},
        StartCase{"CircleTwoPoints", "CIRCLE_2P", 0, 16, 73,
                  "Specify start point of circle or [3P/Ttr (tang tang raggio)]: ", "CIRCLE", 1},
        StartCase{"CircleTangents", "CIRCLE_TTR", 0, 16, 75,
                  "Specify a point on object for the first tangent of circle: ", "CIRCLE", 0},
        StartCase{"ArcCentre", "ARC_CSE", 0, 12, 56, "Specify center point of arc: ", "ARC", 1},
        StartCase{"EllipticalArc", "ELLIPSE_A", 0, 19, 99,
                  "Specify axis endpoint of elliptical arc or [Center]: ", "ELLIPSE", 1},
        StartCase{"Dline", "DLINE", 0, 22, 136, "Specify offset of left line from mid line <5.0000>: ", "DLINE", 1},
        StartCase{"Polygon", "POLYGON", 0, 23, 141, "Enter number of sides <4>: ", "POLYGON", 1},
        StartCase{"Rectangle", "RECTANG", 0, 24, 147,
                  "Specify first corner point or [Chamfer/Fillet/Normal] <N>: ", "RECTANG", 1},
        StartCase{"Shape", "SHAPE1", 0, 24, 154,
                  "Enter symmetric axis option [Horizontal/Vertical/None/Both] <N>: ", "SHAPE1", 1},
        StartCase{"Snap", "SNAP", 0, 49, 199,
                  "Specify snap spacing or [ON/OFF/Aspect/Rotate/Origin] <10.0000,10.0000>: ", "", 1},
        StartCase{"Zoom", "ZOOM", 0, 54, 208,
                  "Specify window vertices, a zoom factor or [All/Center/Dynamic/Previous]: ", "", 1},
        StartCase{"Radial", "RADIAL", 0, 52, 206, "Specify Radial snap spacing or  [ON/OFF] <10.0000>: ", "", 1},
        StartCase{"MoveWithSelection", "MOVE", 2, 64, 247,
                  "Specify base point or [Displacement] <Displacement>: ", "MOVE", 1},
        StartCase{"ShearWithSelection", "SHEAR_X_A", 1, 102, 383,
                  "Specify a point for horizontal reference line: ", "SHEAR_X_A", 1},
        StartCase{"OffsetOneSelected", "OFFSET", 1, 30, 169,
                  "Specify offset distance or [Through/break at Intersection] <5.0000>: ", "OFFSET", 1},
        StartCase{"OffsetNothingSelected", "OFFSET", 0, 30, 168, "Select object to offset: ", "OFFSET", 0},
        StartCase{"BreakTwoSelected", "BREAK_P", 2, 71, 284, "Select object to break: ", "BREAK_P", 0},
        StartCase{"Limits", "LIMITS", 0, 109, 412,
                  "Specify left-buttom vertex <0.00,0.00> or [ON/OFF] <OFF>: ", "LIMITS", 1},
        StartCase{"Trim", "TRIM", 1, 69, 275,
                  "Select objects to trim or [Fence/Edge/eRase/Undo] (Shift to Extend - Ctrl for Extended Edge): ",
                  "TRIM", 0},
        StartCase{"ToSegmentsWithoutPolyline", "TO_SEGMENTS", 1, 0, 0, "Conversion to segments", "TO_SEGMENTS", 0},
        StartCase{"TrimWithoutSelection", "TRIM", 0, 0, 0, "Select cutting objects: ", "TRIM", 0},
        StartCase{"Region", "REGION", 0, 0, 0,
                  "Select the objects defining the outer boundary of the Region or [Tolerance] <0.000000>: ", "REGION",
                  0},
        StartCase{"RegionByPoint", "REGION_BY_IP", 0, 55, 324,
                  "Pick a point inside the region or [Tolerance/add Islands/Undo] <0.000000>: ", "REGION_BY_IP", 0}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// Covers both halves of a start without a selection: the keyword is parked while objects are
// collected, then an Enter turns it into a running command.
TEST(KeywordTable, MoveAsksForObjectsThenEnterStartsIt)
{
    CommandFixture f;
    ASSERT_EQ(f.core->RunCommandString("MOVE"), 1);
    EXPECT_EQ(f.State().currentPrompt,
              "Select objects for moving, then press 'Enter' or 'Esc' to cancel the action....");
    EXPECT_TRUE(StartsWith(f.LastLine(), "Select objects for moving, then press 'Enter' or 'Esc' to cancel the "
                                         "action...."));
    // Nothing counts as running during the wait. The keyword sits in pendingKeyword and the place
    // to continue in resumeStep, so code that looks only at commandId sees an idle core here.
    EXPECT_EQ(f.State().commandId, 0);
    EXPECT_EQ(f.State().step, 0);
    EXPECT_EQ(f.State().pendingKeyword, "MOVE");
    EXPECT_EQ(f.State().resumeStep, 246);

    // The lines arrive already selected after the prompt was shown, so the selection has to be
    // read at the Enter and not at the start.
    f.AddLine(0, 0, 10, 0, true);
    f.AddLine(0, 5, 10, 5, true);
    ASSERT_EQ(f.core->RunCommandString(""), 1);
    // The wait ends at the same id and step, 64 and 247, as the table row that starts MOVE with
    // two lines selected.
    EXPECT_EQ(f.State().commandId, 64);
    EXPECT_EQ(f.State().step, 247);
    EXPECT_EQ(f.LastLine(), "Specify base point or [Displacement] <Displacement>: ");
    // The selection stays, without grips.
    EXPECT_EQ(f.Curves().CountSelected(), 2);
}

// An Enter after the wait has to lead to the same id and step, 102 and 383, as starting with a
// line already selected. The shear mode belonging to this keyword must be in place by then too.
TEST(KeywordTable, ShearWithoutSelectionAsksForScaling)
{
    CommandFixture f;
    f.core->ParseCommand("SHEAR_X_A", 0);
    EXPECT_EQ(f.State().currentPrompt,
              "Select objects for scaling, then press 'Enter' or 'Esc' to cancel the action....");
    f.AddLine(0, 0, 1, 1, true);
    f.core->RunCommandString("");
    EXPECT_EQ(f.State().commandId, 102);
    EXPECT_EQ(f.State().step, 383);
    EXPECT_EQ(f.core->Defaults().shearMode, 2);
}

// Unlike MOVE, which keeps its selection, this keyword drops the line selected beforehand and
// collects anew while already standing at its own step.
TEST(KeywordTable, NewStartPointSelectsAgainAfterItsStep)
{
    CommandFixture f;
    f.AddLine(0, 0, 1, 1, true);
    f.core->ParseCommand("MOVE_START_POINT", 0);
    EXPECT_EQ(f.State().step, 429);
    EXPECT_EQ(f.State().selectionState, SelectionState::Selecting);
    EXPECT_EQ(f.Curves().CountSelected(), 0);
}

// While REGION waits, its own id and step are held only as the resume target, 55 and 213. Typing
// an option during the wait must leave for the option's step, 224, instead of being taken as the
// Enter that resumes.
TEST(KeywordTable, RegionWaitsAtStepZeroAndToleranceGoesToItsStep)
{
    CommandFixture f;
    f.core->ParseCommand("REGION", 0);
    EXPECT_EQ(f.State().resumeCommandId, 55);
    EXPECT_EQ(f.State().resumeStep, 213);
    // A lower-case option letter is accepted here, although keywords themselves are
    // case-sensitive.
    f.core->RunCommandString("t");
    EXPECT_EQ(f.State().step, 224);
    EXPECT_EQ(f.LastLine(), "Set tolerance value <0.000000>: ");
}

// The scripted command stands in for UNION's own steps, so the test can observe the moment of
// resumption without performing a boolean operation.
TEST(KeywordTable, UnionFiltersRegionsAndResumesOnEnter)
{
    CommandFixture f;
    bool resumed = false;
    ScriptedSteps steps;
    steps.typed = [&](CadViewCore& core, const std::string&) {
        // The step is read inside the handler because that is when the resumed step is current.
        // The flag also stays false if the handler is not reached, so one check covers both
        // failures.
        resumed = core.GetStep() == 226;
        return true;
    };
    // The booleans resume under the region command's id, their object running the step.
    f.ScriptCommand("UNION", steps);
    f.core->ParseCommand("UNION", 0);
    // The selection filter must already be set during the wait, since it decides what can be
    // picked before the Enter.
    EXPECT_EQ(f.State().selectionFilter, 0x800);
    EXPECT_EQ(f.State().resumeStep, 226);
    f.core->RunCommandString("");
    EXPECT_TRUE(resumed);
}

// One row per keyword that starts no command here: it either refuses or asks for objects first.
struct LaterCase {
    const char* name;
    std::string keyword;
    int selectedLines;
    std::string lastLine;
};

class LaterKeyword : public testing::TestWithParam<LaterCase> {};

// The host is left without window settings, which is why LAYER is refused here. With
// hasWindowSettings set, the same keyword reaches the host.
TEST_P(LaterKeyword, SaysSoUntilItsCommandIsThere)
{
    const LaterCase& c = GetParam();
    CommandFixture f;
    for (int i = 0; i < c.selectedLines; ++i)
        f.AddLine(i, 0, i, 10, true);
    EXPECT_EQ(f.core->ParseCommand(c.keyword, 0), 1);
    EXPECT_TRUE(StartsWith(f.LastLine(), c.lastLine)) << f.LastLine();
    // Only a keyword that is waiting for objects is remembered, so the expected value follows from
    // the row: ERASE with nothing selected expects ERASE, while LAYER, also with nothing selected
    // but refused, expects an empty string. Searching with rfind from position 0 makes this a test
    // of the beginning of the text.
    EXPECT_EQ(f.State().lastKeyword, c.selectedLines == 0 && c.lastLine.rfind("Select", 0) == 0 ? c.keyword : "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LaterKeyword,
    testing::Values(LaterCase{"PropertyWithSelection", "PROPERTY", 1, "Impossible to apply the command"},
                    LaterCase{"EraseAsksFirst", "ERASE", 0,
                              "Select objects for remove, then press 'Enter' or 'Esc' to cancel the action...."},
                    LaterCase{"ExplodeAsksFirst", "EXPLODE", 0, "Select objects to explode: "},
                    LaterCase{"Layer", "LAYER", 0, "Impossible to apply the command"},
                    LaterCase{"CleanScreen", "CLEANSCREENON", 0, "Impossible to apply the command"}),
    [](const testing::TestParamInfo<LaterCase>& info) { return std::string(info.param.name); });

// With window settings present, each of these keywords is handed to the host as one request and
// leaves no command running.
TEST(KeywordTable, SettingKeywordsReachTheWindowsSettings)
{
    struct Case {
        const char* keyword;
        WindowSetting setting;
    };
    for (const Case& c :
         {Case{"LAYER", WindowSetting::Layers}, Case{"COLOR", WindowSetting::Colours},
          Case{"LINETYPE", WindowSetting::LineTypes}, Case{"LWEIGHT", WindowSetting::LineWeights},
          Case{"STYLE", WindowSetting::TextStyles}, Case{"SNAPS", WindowSetting::Snaps},
          Case{"LWEIGHT_T", WindowSetting::LineWeightDisplay}, Case{"AI_MOLC", WindowSetting::LayerOfCombo}}) {
        // Built anew for each keyword so that the list of requests starts empty.
        CommandFixture f;
        f.host.hasWindowSettings = true;
        EXPECT_EQ(f.core->ParseCommand(c.keyword, 0), 1) << c.keyword;
        // Comparing the whole list catches a second or a wrong request as well as a missing one.
        EXPECT_EQ(f.host.windowSettings, std::vector<WindowSetting>{c.setting}) << c.keyword;
        EXPECT_EQ(f.State().lastKeyword, c.keyword);
        EXPECT_EQ(f.State().commandId, 0) << c.keyword;
    }
}

// Typed while a command runs, the line-weight switch leaves the command at its step.
TEST(KeywordTable, LineWeightSwitchServesOverARunningCommand)
{
    CommandFixture f;
    f.host.hasWindowSettings = true;
    f.core->RunCommandString("LINE");
    // Captured after LINE has started and before the switch is typed; taken later, the comparison
    // would prove nothing.
    const int32_t id = f.State().commandId, step = f.State().step;
    f.core->RunCommandString("LWEIGHT_T");
    EXPECT_EQ(f.host.windowSettings, std::vector<WindowSetting>{WindowSetting::LineWeightDisplay});
    EXPECT_EQ(f.State().commandId, id);
    EXPECT_EQ(f.State().step, step);
}

// Shows that a result of 0 does not simply mean an unknown keyword: HELP returns 0 as well, yet
// opens the help once. The exact count also proves that FOO and the lower-case line opened none.
TEST(KeywordTable, UnknownHelpAndScriptKeywords)
{
    CommandFixture f;
    EXPECT_EQ(f.core->ParseCommand("FOO", 0), 0);
    EXPECT_EQ(f.core->ParseCommand("line", 0), 0);  // case-sensitive
    EXPECT_EQ(f.core->ParseCommand("HELP", 0), 0);
    ASSERT_EQ(f.host.helpOpened.size(), 1u);
    // A name beginning with M_ is taken with 1 and remembered, even though FOO, equally
    // unregistered, is turned down.
    EXPECT_EQ(f.core->ParseCommand("M_NOTHING", 0), 1);
    EXPECT_EQ(f.State().lastKeyword, "M_NOTHING");
}

// The second argument of ParseCommand is the echo: with 1 the keyword is written after the prompt
// as if it had been typed, and the command's first prompt follows on the next line.
TEST(KeywordTable, EchoWritesAMenuStartOntoTheLine)
{
    CommandFixture f;
    f.core->ParseCommand("LINE", 1);
    EXPECT_TRUE(f.PaneHas("Command: LINE\r\nSpecify first point: "));
}

// One row per undo or redo, with the history prepared before it and the message expected in the
// pane.
struct UndoCase {
    const char* name;
    std::string keyword;
    int steps;  // undo steps pushed before (0: none)
    // Empty is a valid caption and selects the plain wording: "Undone" in place of "Cancelled: "
    // plus the caption, and "'Redo' executed" in place of "Redo: " plus the caption.
    std::string caption;
    bool undoFirst;  // for redo: undo once before
    std::string message;
};

class UndoKeyword : public testing::TestWithParam<UndoCase> {};

// Builds the history, optionally takes one step back, then types the keyword and looks for its
// message on a line of its own, followed by a fresh command prompt.
TEST_P(UndoKeyword, SaysWhatWasTakenBack)
{
    const UndoCase& c = GetParam();
    CommandFixture f;
    for (int i = 0; i < c.steps; ++i) {
        // The line is added before its step is saved, so that the saved step contains it.
        f.AddLine(0, i, 10, i);
        f.core->SaveUndoText("New line inserted", c.caption, 0);
    }
    // Redo has something to do only after an undo. Undoing on the drawing directly keeps the undo
    // keyword's own message out of the pane. The RedoNothing row skips this, so its pushed step
    // leaves nothing to redo.
    if (c.undoFirst)
        f.drawing.Undo();
    f.core->RunCommandString(c.keyword);
    EXPECT_TRUE(f.PaneHas("\r\n" + c.message + "\r\nCommand: ")) << f.Text();
    EXPECT_EQ(f.State().commandId, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UndoKeyword,
    testing::Values(UndoCase{"UndoCaption", "U", 1, "Inserting new lines", false, "Cancelled: Inserting new lines"},
                    UndoCase{"UndoNoCaption", "U", 1, "", false, "Undone"},
                    UndoCase{"UndoNothing", "U", 0, "", false, "Impossible to apply the command"},
                    UndoCase{"RedoCaption", "REDO", 1, "Inserting new lines", true, "Redo: Inserting new lines"},
                    UndoCase{"RedoNoCaption", "REDO", 1, "", true, "'Redo' executed"},
                    UndoCase{"RedoNothing", "REDO", 1, "x", false, "Impossible to apply the command"}),
    [](const testing::TestParamInfo<UndoCase>& info) { return std::string(info.param.name); });

// Both lines are added before the single save, so they form one step and one U takes the live
// count from 2 to 0.
TEST(KeywordTable, UndoTakesTheLinesAway)
{
    CommandFixture f;
    f.AddLine(0, 0, 10, 0);
    f.AddLine(0, 1, 10, 1);
    // Takes numbers where SaveUndoText takes the strings. The texts that come out are "New line
    // inserted" on the line at once and "Inserting new lines" when the step is undone.
    f.core->SaveUndo(62948, 62949, 1);
    EXPECT_EQ(f.LastLine(), "New line inserted");
    f.core->ResetCommand(1, 1, 0, 1);
    EXPECT_EQ(f.Curves().CountLive(), 2);
    f.core->RunCommandString("U");
    EXPECT_TRUE(f.PaneHas("Cancelled: Inserting new lines"));
    EXPECT_EQ(f.Curves().CountLive(), 0);
}

// The messages report how many objects changed, so clearing a selection of two says 2. Inverting
// then starts from nothing selected and must select both.
TEST(KeywordTable, SelectionKeywordsCountWhatTheySelect)
{
    CommandFixture f;
    f.AddLine(0, 0, 1, 1);
    f.AddLine(0, 2, 1, 3);
    f.core->RunCommandString("AI_SELALL");
    EXPECT_TRUE(f.PaneHas("Selected 2 objects"));
    EXPECT_EQ(f.Curves().CountSelected(), 2);
    f.core->RunCommandString("AI_SELNONE");
    EXPECT_TRUE(f.PaneHas("Unselected 2 objects"));
    EXPECT_EQ(f.Curves().CountSelected(), 0);
    f.core->RunCommandString("AI_SELINV");
    EXPECT_EQ(f.Curves().CountSelected(), 2);
}

// Four curves go in: a construction line and a ray on the ordinary layer, a construction line on
// the locked layer, and a plain segment. The first two are deleted, so 2 are reported and 2 stay
// live.
TEST(KeywordTable, DeleteConstructionLinesSkipsLockedLayers)
{
    CommandFixture f;
    CLayer locked("Locked");
    locked.lock = 1;
    // The returned index is what ties the third curve to the locked layer further down.
    const int lockedIndex = f.Curves().GetLayerTable()->AddLayer(locked, false);
    f.Curves().AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 1), CurveKind::ConstructionLine);
    f.Curves().AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Ray);
    CCurve* kept = f.Curves().AddNewCurve(nullptr);
    kept->MakeSegment(CPoint2D(0, 0), CPoint2D(0, 1), CurveKind::ConstructionLine);
    kept->SetLayer(static_cast<int16_t>(lockedIndex));
    f.AddLine(0, 0, 5, 5);
    f.core->RunCommandString("DELXLINE");
    EXPECT_TRUE(f.PaneHas("Deleted 2 construction lines"));
    EXPECT_EQ(f.Curves().CountLive(), 2);
    EXPECT_EQ(f.drawing.GetUndoHistory().GetUndoCaption(), "Deleteting 2 construction lines");
}

// Snap keywords add up: ENDP sets 0x1 and MID adds 0x2, giving 0x3, and NON clears them all. Typed
// during LINE, they must leave the command active and show its prompt again.
TEST(KeywordTable, SnapToggleKeepsTheRunningCommand)
{
    CommandFixture f;
    f.core->RunCommandString("ENDP");
    EXPECT_EQ(f.Switches().userSnapMask, 0x1);
    f.core->RunCommandString("LINE");
    f.core->RunCommandString("MID");
    EXPECT_EQ(f.Switches().userSnapMask, 0x3);
    EXPECT_EQ(f.State().commandId, 9);
    EXPECT_EQ(f.LastLine(), "Specify first point: ");
    f.core->RunCommandString("NON");
    EXPECT_EQ(f.Switches().userSnapMask, 0);
}

// The forced snap replaces the mask instead of adding to it: 0x3 becomes 0x40, not 0x43.
// Cancelling brings 0x3 back, whereas ortho, on at the beginning, is off afterwards.
TEST(KeywordTable, TangentLineForcesItsSnapUntilTheReset)
{
    CommandFixture f;
    f.Switches().userSnapMask = 0x3;
    f.Switches().snapMask = 0x3;
    f.Switches().ortho = 1;
    f.core->ParseCommand("LINE_TT", 0);
    EXPECT_EQ(f.Switches().snapMask, 0x40);
    f.core->CancelCommand(1);
    EXPECT_EQ(f.Switches().snapMask, 0x3);
    EXPECT_EQ(f.Switches().ortho, 0);
}

// One row per on/off keyword, with the answer typed and the switch value it must produce.
struct SwitchCase {
    const char* name;
    std::string keyword;
    std::string answer;
    // A pointer to member lets one test body read and write whichever switch the row names.
    int32_t ViewSwitches::*member;
    int32_t expected;
};

class SwitchKeyword : public testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchKeyword, AsksOnOrOff)
{
    const SwitchCase& c = GetParam();
    CommandFixture f;
    // Starting from the opposite value means the check passes only if the answer really changed
    // the switch.
    f.Switches().*c.member = 1 - c.expected;
    f.core->RunCommandString(c.keyword);
    EXPECT_EQ(f.State().step, 204);
    // The default offered is the current state. For GridOn the switch starts at 0, so the prompt
    // shows OFF and the answer "on" turns it to 1. The wording is the same for all four keywords.
    EXPECT_EQ(f.LastLine(), std::string("Specify on/off grid mode [ON/OFF] <") + (c.expected ? "OFF" : "ON") + ">: ");
    f.core->RunCommandString(c.answer);
    EXPECT_EQ(f.Switches().*c.member, c.expected);
    EXPECT_EQ(f.State().step, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SwitchKeyword,
                         testing::Values(SwitchCase{"GridOn", "GRID", "on", &ViewSwitches::gridDisplay, 1},
                                         SwitchCase{"OrthoOff", "ORTHO", "OFF", &ViewSwitches::ortho, 0},
                                         SwitchCase{"PolarOn", "POLAR", "ON", &ViewSwitches::polarSnap, 1},
                                         SwitchCase{"QuickText", "QTEXT", "ON", &ViewSwitches::quickText, 1}),
                         [](const testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// Both a bare Enter and a word that is neither ON nor OFF keep the value. GRID is typed again in
// between so that the second answer meets an open question.
TEST(KeywordTable, OtherAnswersLeaveTheSwitch)
{
    CommandFixture f;
    f.Switches().gridDisplay = 1;
    f.core->RunCommandString("GRID");
    f.core->RunCommandString("");
    EXPECT_EQ(f.Switches().gridDisplay, 1);
    f.core->RunCommandString("GRID");
    f.core->RunCommandString("MAYBE");
    EXPECT_EQ(f.Switches().gridDisplay, 1);
}

// Without an image the keyword must not ask its on/off question, so the step stays 0 and the
// command prompt returns directly after the message.
TEST(KeywordTable, RasterSnapNeedsARasterImage)
{
    CommandFixture f;
    f.core->RunCommandString("RAS");
    EXPECT_TRUE(f.PaneHas("\r\nRaster file not included\r\nCommand: "));
    EXPECT_EQ(f.State().step, 0);
}

// LINE is ended by a reset and restarted by RepeatIfMultiple, as id 9 shows. Only the cancel at
// the end clears the repeat flag.
TEST(KeywordTable, MultipleRepeatsUntilEsc)
{
    CommandFixture f;
    f.core->RunCommandString("MULTIPLE");
    EXPECT_EQ(f.State().repeat, 1);
    EXPECT_TRUE(f.PaneHas("Select the command to repeat..."));
    f.core->RunCommandString("LINE");
    f.core->ResetCommand(1, 1, 0, 1);
    f.core->RepeatIfMultiple();
    EXPECT_EQ(f.State().commandId, 9);
    f.core->CancelCommand(1);
    EXPECT_EQ(f.State().repeat, 0);
}

// The scripted command finishes inside its own start and asks for the repeat there. If that inner
// call started BEEP again, the recursion would have no end, so exactly one run is allowed and the
// flag stays set for later.
TEST(KeywordTable, RepeatedImmediateCommandDoesNotStartItselfForever)
{
    CommandFixture f;
    int runs = 0;
    f.ScriptCommand("BEEP", {.start = [&](CadViewCore& core, const std::string&) {
                        ++runs;
                        core.ResetCommand(0, 0, 1, 1);
                        core.RepeatIfMultiple();
                        return 1;
                    }});
    // The state is set by hand, standing for what typing MULTIPLE and then BEEP would have left.
    f.State().lastKeyword = "BEEP";
    f.State().repeat = 1;
    f.core->RepeatIfMultiple();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(f.State().repeat, 1);
}

// The refusal shows only in the pane; the message reporter must stay empty and no command may
// remain active.
TEST(KeywordTable, NoCurrentLayerCancelsWithoutAMessage)
{
    CommandFixture f;
    // A collection without tables has no current layer.
    f.drawing.Attach("", CQVKCurves::CreateLimited(10));
    f.core->RunCommandString("LINE");
    EXPECT_TRUE(TestReporter().messages.empty());
    EXPECT_TRUE(f.PaneHas("Action cancelled"));
    EXPECT_EQ(f.State().commandId, 0);
}
}  // namespace
