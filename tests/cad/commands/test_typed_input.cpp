/*
 * Feeds typed entries, single keys and clicks to the command core and checks the step, command id,
 * pane text and settings that result. Tests of the core start from a fresh CommandFixture, so
 * nothing carries over between them. For a script prompt the script is first marked running, then
 * a Prompt call on Values() puts the core in a waiting step, and the next accepted entry stores
 * the answer and sets the step back to 0 or to the interrupted command. RecordingCommand takes the
 * place of LINE's steps where a test must see which points reach a command. The later tests cover
 * the rotation of inserted points, waits of a script, the pane's appearance and the coordinate
 * range.
 */
#include "CommandTestHost.h"
#include "cad/commands/PointTemplate.h"
#include "cad/commands/ValuePrompts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One typed entry and the point it must give, with the state the entry is read against.
struct TypedPointCase {
    const char* name;
    std::string entry;
    // Base of entries that start with @, and the start of a bare distance.
    CPoint2D last;
    // Gives the direction of a bare distance and the coordinate an entry leaves out.
    CPoint2D cursor;
    // Millimetres per drawing unit: a length in feet and inches is turned into millimetres and
    // divided by this.
    double unitFactor;
    CPoint2D expected;
};

class TypedPointAnswer : public testing::TestWithParam<TypedPointCase> {};

// A script asks for a point; the typed entry answers it as a click would.
TEST_P(TypedPointAnswer, GivesThePoint)
{
    const TypedPointCase& c = GetParam();
    CommandFixture f;
    f.Curves().unitFactor = c.unitFactor;
    // Set before the prompt, so that the prompt belongs to a running script.
    f.Script().running = 1;
    f.core->Values().PromptPoint("Pick a point");
    // 176 is the step in which a script's point prompt waits; without it the entry below would be
    // read as a command.
    ASSERT_EQ(f.State().step, 176);
    // Last point and cursor are put in place after the prompt and before the entry, which is
    // resolved against both.
    f.State().lastPoint = c.last;
    f.core->MouseMove(c.cursor);
    f.core->RunCommandString(c.entry);
    EXPECT_NEAR(f.core->GetClickPoint().x, c.expected.x, 1e-9);
    EXPECT_NEAR(f.core->GetClickPoint().y, c.expected.y, 1e-9);
    // The answer closes the prompt on both sides: the core has no step left and the script no
    // longer waits.
    EXPECT_EQ(f.State().step, 0);
    EXPECT_EQ(f.Script().waiting, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypedPointAnswer,
    testing::Values(TypedPointCase{"RelativePolar", "@10<90", {5, 5}, {0, 0}, 1.0, {5, 15}},
                    TypedPointCase{"DirectDistance", "10", {0, 0}, {3, 4}, 1.0, {6, 8}},
                    TypedPointCase{"OnlyY", ",7", {0, 0}, {2, 3}, 1.0, {2, 7}},
                    TypedPointCase{"FeetAndInches", "5'6\"", {0, 0}, {1, 0}, 1.0, {1676.4, 0}},
                    TypedPointCase{"FeetAndInchesInInchDrawing", "5'6\"", {0, 0}, {1, 0}, 25.4, {66, 0}},
                    TypedPointCase{"PolarMinutes",
                                   "@1<30D15'",
                                   {0, 0},
                                   {0, 0},
                                   1.0,
                                   {std::cos(30.25 * M_PI / 180), std::sin(30.25 * M_PI / 180)}},
                    TypedPointCase{"LowerCaseTyped", "@2,3", {1, 1}, {0, 0}, 1.0, {3, 4}}),
    [](const testing::TestParamInfo<TypedPointCase>& info) { return std::string(info.param.name); });

// One unreadable coordinate refuses the whole entry, even though the 5 before it is valid. The
// prompt is printed again after the message, and a corrected entry still answers the same prompt.
TEST(TypedInput, PointWithUnreadablePartIsRefused)
{
    CommandFixture f;
    f.Script().running = 1;
    f.core->Values().PromptPoint("Pick a point");
    // A cursor away from the typed values would show if its coordinate were used for the
    // unreadable part.
    f.core->MouseMove(CPoint2D(9, 9));
    f.core->RunCommandString("5,1+");
    EXPECT_EQ(f.State().step, 176);  // still waiting
    EXPECT_TRUE(f.PaneHas("Invalid point: 5,1+"));
    EXPECT_EQ(f.LastLine(), "Pick a point: ");
    f.core->RunCommandString("5,1");
    EXPECT_EQ(f.State().step, 0);
    EXPECT_DOUBLE_EQ(f.core->GetClickPoint().y, 1.0);
}

// A small stand-in command: each click or typed point is recorded and asks for the next.
struct RecordingCommand {
    // Points in the order in which the command's click step received them.
    std::vector<CPoint2D> clicks;
    // Counts the Enters that reached the command, whether from the word ENTER or from trailing
    // blanks.
    int enters = 0;

    // The steps capture this, so the recorder must stay where it is for as long as the fixture can
    // still run LINE.
    void Install(CommandFixture& f)
    {
        ScriptedSteps steps;
        // Setting the last point keeps relative entries working, and asking for step 5 again is
        // what lets the next token arrive here as another point.
        steps.click = [this](CadViewCore& c, const CPoint2D& p) {
            clicks.push_back(p);
            c.SetLastPoint(p);
            c.SetStepPromptText(5, "Specify next point or [Close/Undo]: ", 0);
        };
        // Enter ends the command, so the tests can tell a finished LINE by its command id of 0.
        steps.enter = [this](CadViewCore& c) {
            ++enters;
            c.ResetCommand(1, 1, 0, 1);
            return true;
        };
        // Only the steps are scripted; LINE is still started by its keyword and keeps its command
        // id 9.
        f.ScriptCommand("LINE", steps);
    }
};

TEST(TypedInput, TokensOfOneEntryRunInTurn)
{
    CommandFixture f;
    RecordingCommand line;
    line.Install(f);
    // The pane trims what is typed; a script's entry keeps its trailing blanks.
    EXPECT_EQ(f.core->InterpretaComandoUtente("LINE 0,0 100,0  "), 1);
    // Both points must have arrived before the second one is indexed below.
    ASSERT_EQ(line.clicks.size(), 2u);
    EXPECT_DOUBLE_EQ(line.clicks[1].x, 100.0);
    EXPECT_EQ(line.enters, 1);
    EXPECT_EQ(f.State().commandId, 0);
    // Only the last token's prompt was printed.
    EXPECT_FALSE(f.PaneHas("Specify first point"));
}

// The word ENTER as a token acts as the key does: it reaches the enter step once and is not taken
// as a point or an option.
TEST(TypedInput, EnterTokenEndsTheCommand)
{
    CommandFixture f;
    RecordingCommand line;
    line.Install(f);
    f.core->RunCommandString("LINE 0,0 10,0 ENTER");
    EXPECT_EQ(line.clicks.size(), 2u);
    EXPECT_EQ(line.enters, 1);
    EXPECT_EQ(f.State().commandId, 0);
}

// With no earlier keyword to repeat, Enter does nothing, and the LINE after it is discarded; run
// by itself it would have set command id 9.
TEST(TypedInput, EnterAtIdleDropsTheRest)
{
    CommandFixture f;
    f.core->RunCommandString("ENTER LINE");
    EXPECT_EQ(f.State().commandId, 0);
}

// The point after ESC must reach neither the cancelled LINE nor the idle command line as a new
// entry.
TEST(TypedInput, EscTokenCancelsAndDropsTheRest)
{
    CommandFixture f;
    RecordingCommand line;
    line.Install(f);
    f.core->RunCommandString("LINE ESC 5,5");
    EXPECT_TRUE(line.clicks.empty());
    EXPECT_EQ(f.State().commandId, 0);
    EXPECT_TRUE(f.PaneHas("Action cancelled"));
}

// A word that the running command does not know leaves it at the same prompt, still command 9,
// instead of cancelling it.
TEST(TypedInput, UnknownWordReprintsThePrompt)
{
    CommandFixture f;
    f.core->RunCommandString("LINE");
    f.core->RunCommandString("BOGUS");
    EXPECT_EQ(f.LastLine(), "Specify first point: ");
    EXPECT_EQ(f.State().commandId, 9);
}

// The keyword to repeat outlives the cancel. The empty entry starts CIRCLE_2P from its first step,
// and the pane shows the keyword on the command line as if it had been typed.
TEST(TypedInput, EnterAtIdleRepeatsTheLastKeyword)
{
    CommandFixture f;
    f.core->RunCommandString("CIRCLE_2P");
    f.core->CancelCommand(1);
    f.core->RunCommandString("");
    EXPECT_EQ(f.State().commandId, 16);
    EXPECT_EQ(f.State().step, 73);
    EXPECT_TRUE(f.PaneHas("Command: CIRCLE_2P\r\nSpecify start point of circle"));
}

// Aliases match whatever the case typed. The longer alias "zoomin" is still replaced while LINE
// runs, and ZOOM, command 54, then becomes the current command.
TEST(TypedInput, AliasesAndShortOptionLetters)
{
    CommandFixture f;
    f.core->SetAliases({{"L", "LINE"}, {"ZZ", "ZOOM"}, {"ZOOMIN", "ZOOM"}});
    f.core->RunCommandString("l");
    EXPECT_EQ(f.State().commandId, 9);
    // While a command runs, two characters are an option, not an alias.
    f.core->RunCommandString("zz");
    EXPECT_EQ(f.State().commandId, 9);
    f.core->RunCommandString("zoomin");
    EXPECT_EQ(f.State().commandId, 54);
}

// What is typed at a text prompt belongs to the script, so it has to pass unchanged even if it
// matches an alias. Once the prompt is answered the core is idle and the same word starts LINE.
TEST(TypedInput, AliasesNeverReplaceATextAnswer)
{
    CommandFixture f;
    f.core->SetAliases({{"LIN", "LINE"}, {"L", "LINE"}});
    f.Script().running = 1;
    f.core->Values().PromptText("Name of the part");
    f.core->RunCommandString("LIN");
    EXPECT_EQ(f.core->Values().PromptedText(), "LIN");
    EXPECT_EQ(f.State().commandId, 0);
    // Typed as a command, the same word is the alias.
    f.core->RunCommandString("LIN");
    EXPECT_EQ(f.State().commandId, 9);
}

// FROM needs a step that asks for a point. DIVIDE's first step does not, so the command is ended
// with a message; LINE's first step does, so FROM takes over as command 53 at step 207.
TEST(TypedInput, FromOutsideAPointStepEndsTheCommand)
{
    CommandFixture f;
    f.core->RunCommandString("DIVIDE");
    f.core->RunCommandString("FROM");
    EXPECT_TRUE(f.PaneHas("Invalid command.... (you must be in editing mode to use it)"));
    EXPECT_EQ(f.State().commandId, 0);

    f.core->RunCommandString("LINE");
    f.core->RunCommandString("FROM");
    EXPECT_EQ(f.State().commandId, 53);
    EXPECT_EQ(f.State().step, 207);
}

// GRID runs inside MOVE: it has its own step 204, and its answer brings back MOVE's command id,
// step and prompt. If the suspended step were lost, MOVE would have to be started again.
TEST(TypedInput, GridDuringMoveReturnsToMove)
{
    CommandFixture f;
    f.AddLine(0, 0, 1, 1, true);
    f.core->RunCommandString("MOVE");
    ASSERT_EQ(f.State().step, 247);
    f.core->RunCommandString("GRID");
    EXPECT_EQ(f.State().step, 204);
    f.core->RunCommandString("ON");
    EXPECT_EQ(f.Switches().gridDisplay, 1);
    EXPECT_EQ(f.State().commandId, 64);
    EXPECT_EQ(f.State().step, 247);
    EXPECT_EQ(f.LastLine(), "Specify base point or [Displacement] <Displacement>: ");
}

// The entries run one after the other in a single fixture, so a second SNAP in a case starts from
// the spacing the first one left.
struct SnapCase {
    const char* name;
    std::vector<std::string> entries;
    double x, y;
};

class SnapSpacing : public testing::TestWithParam<SnapCase> {};

TEST_P(SnapSpacing, SetsTheGrid)
{
    CommandFixture f;
    for (const std::string& e : GetParam().entries)
        f.core->RunCommandString(e);
    // The grid sizes are the drawing's options, which stay set after the command has ended.
    EXPECT_DOUBLE_EQ(f.options.GridSizeX, GetParam().x);
    EXPECT_DOUBLE_EQ(f.options.GridSizeY, GetParam().y);
    EXPECT_EQ(f.State().commandId, 0);
}

// A single value sets both axes, while option A asks for X and then Y. After 10 and 20, Enter at
// the plain SNAP prompt accepts the current X for both axes, giving 10, 10. An unreadable value
// such as "1/0+" also falls back to X, so 7, 3 becomes 7, 7. Expressions are evaluated: 2*2.5 is
// 5.
INSTANTIATE_TEST_SUITE_P(Cases, SnapSpacing,
                         testing::Values(SnapCase{"OneValue", {"SNAP", "10"}, 10, 10},
                                         SnapCase{"Aspect", {"SNAP", "A", "10", "20"}, 10, 20},
                                         SnapCase{"EnterEvensOut", {"SNAP", "A", "10", "20", "SNAP", ""}, 10, 10},
                                         SnapCase{"BadValueKeepsX", {"SNAP", "A", "7", "3", "SNAP", "1/0+"}, 7, 7},
                                         SnapCase{"Expression", {"SNAP", "2*2.5"}, 5, 5}),
                         [](const testing::TestParamInfo<SnapCase>& info) { return std::string(info.param.name); });

// The origin step 203 reads only clicks. A typed 5,5 ends the command and leaves the offset at 0,
// while a click at 4,6 becomes the grid's offset.
TEST(TypedInput, SnapOriginTakesAClickNotATypedPoint)
{
    CommandFixture f;
    f.core->RunCommandString("SNAP");
    f.core->RunCommandString("O");
    EXPECT_EQ(f.State().step, 203);
    f.core->RunCommandString("5,5");
    EXPECT_DOUBLE_EQ(f.options.GridOffsetX, 0.0);
    EXPECT_EQ(f.State().commandId, 0);

    f.core->RunCommandString("SNAP");
    f.core->RunCommandString("O");
    f.core->DispatchClick(CPoint2D(4, 6));
    EXPECT_DOUBLE_EQ(f.options.GridOffsetX, 4.0);
    EXPECT_DOUBLE_EQ(f.options.GridOffsetY, 6.0);
}

// The angle is shown and typed in degrees but stored in radians, so 45 becomes pi/4. The bytes C2
// B0 in the prompt are the degree sign in UTF-8.
TEST(TypedInput, SnapRotationInDegrees)
{
    CommandFixture f;
    f.core->RunCommandString("SNAP");
    f.core->RunCommandString("R");
    EXPECT_EQ(f.LastLine(), "Specify grid rotation angle from 0\xC2\xB0 to 90\xC2\xB0 <0.00\xC2\xB0>: ");
    f.core->RunCommandString("45");
    EXPECT_NEAR(f.options.GridAngle, M_PI / 4, 1e-12);
}

// Grid snap and polar snap exclude each other: turning the first on clears the second.
TEST(TypedInput, SnapOnSwitchesGridSnap)
{
    CommandFixture f;
    f.Switches().polarSnap = 1;
    f.core->RunCommandString("SNAP");
    f.core->RunCommandString("ON");
    EXPECT_EQ(f.Switches().gridSnap, 1);
    EXPECT_EQ(f.Switches().polarSnap, 0);
    f.core->RunCommandString("SNAP");
    f.core->RunCommandString("OFF");
    EXPECT_EQ(f.Switches().gridSnap, 0);
}

// Entries given to one integer prompt, the value then held and the step the core is left in.
struct ValueCase {
    const char* name;
    std::vector<std::string> entries;
    int16_t expected;
    // 0 once the prompt is answered, 177 while it still waits.
    int stepAfter;
};

class IntegerPrompt : public testing::TestWithParam<ValueCase> {};

TEST_P(IntegerPrompt, AnswersWithinSixteenBits)
{
    CommandFixture f;
    f.Script().running = 1;
    // The default is also the value read back until an entry is accepted, which is why refused
    // cases expect 5.
    f.core->Values().PromptIntDefault("Count", 5);
    EXPECT_EQ(f.LastLine(), "Count <5>: ");
    for (const std::string& e : GetParam().entries)
        f.core->RunCommandString(e);
    EXPECT_EQ(f.core->Values().PromptedInt(), GetParam().expected);
    EXPECT_EQ(f.State().step, GetParam().stepAfter);
}

// The accepted range is that of a signed 16-bit integer, so -32768 is taken and 70000, above
// 32767, is refused with the prompt left open. The twenty-digit entry does not fit in 64 bits
// either and must be refused in the same way, not wrapped. Text without digits counts as an answer
// of 0.
INSTANTIATE_TEST_SUITE_P(Cases, IntegerPrompt,
                         testing::Values(ValueCase{"EnterKeepsDefault", {""}, 5, 0}, ValueCase{"Typed", {"12"}, 12, 0},
                                         ValueCase{"Negative", {"-32768"}, -32768, 0},
                                         ValueCase{"OutOfRangeRefused", {"70000"}, 5, 177},
                                         ValueCase{"OutOfRangeThenValid", {"70000", "7"}, 7, 0},
                                         ValueCase{"Overflow", {"99999999999999999999"}, 5, 177},
                                         ValueCase{"NoDigitsReadsZero", {"X"}, 0, 0}),
                         [](const testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

// A refusal prints its reason first and then the prompt with its default, so the user sees both
// and can type again.
TEST(TypedInput, OutOfRangeIntegerIsSaid)
{
    CommandFixture f;
    f.Script().running = 1;
    f.core->Values().PromptIntDefault("Count", 5);
    f.core->RunCommandString("70000");
    EXPECT_TRUE(f.PaneHas("Value out of range: 70000"));
    EXPECT_EQ(f.LastLine(), "Count <5>: ");
}

TEST(TypedInput, LongDoubleAndTextPrompts)
{
    CommandFixture f;
    f.Script().running = 1;
    // The long prompt takes the 70000 that the integer prompt refuses.
    f.core->Values().PromptLongDefault("Big", 1);
    f.core->RunCommandString("70000");
    EXPECT_EQ(f.core->Values().PromptedLong(), 70000);
    // A double default is shown with six decimals.
    f.core->Values().PromptDoubleDefault("Size", 2.5);
    EXPECT_EQ(f.LastLine(), "Size <2.500000>: ");
    f.core->RunCommandString("1+");  // bad expression: previous value, the step still ends
    EXPECT_DOUBLE_EQ(f.core->Values().PromptedDouble(), 2.5);
    EXPECT_EQ(f.State().step, 0);
    f.core->Values().PromptDouble("Size");
    // Numeric answers go through the expression reader, so 3/4 gives 0.75.
    f.core->RunCommandString("3/4");
    EXPECT_DOUBLE_EQ(f.core->Values().PromptedDouble(), 0.75);
    // Enter returns the default in its own case, whereas typed text comes back in capitals, as the
    // last check shows.
    f.core->Values().PromptTextDefault("Name", "abc");
    f.core->RunCommandString("");
    EXPECT_EQ(f.core->Values().PromptedText(), "abc");
    f.core->Values().PromptText("Name");
    f.core->RunCommandString("hello world");
    EXPECT_EQ(f.core->Values().PromptedText(), "HELLO");  // the first token answers
}

// A script may ask for a point while LINE waits at step 5. The click goes to the script alone,
// then LINE's id and step come back, so LINE has still recorded just its first point.
TEST(TypedInput, PointPromptDuringLineGivesLineBack)
{
    CommandFixture f;
    RecordingCommand line;
    line.Install(f);
    f.core->RunCommandString("LINE 0,0");
    ASSERT_EQ(f.State().step, 5);
    f.Script().running = 1;
    f.core->Values().PromptPoint("Where");
    f.core->DispatchClick(CPoint2D(7, 8));
    EXPECT_EQ(f.State().commandId, 9);
    EXPECT_EQ(f.State().step, 5);
    EXPECT_DOUBLE_EQ(f.core->GetClickPoint().x, 7.0);
    EXPECT_EQ(line.clicks.size(), 1u);  // the answer was not a LINE point
}

// One cancel has to end the script's prompt and the LINE beneath it. With the interrupted flag
// cleared, nothing is left to bring LINE back.
TEST(TypedInput, EscDuringScriptPromptCancelsBoth)
{
    CommandFixture f;
    f.core->RunCommandString("LINE");
    f.Script().running = 1;
    f.core->Values().PromptInt("How many");
    f.core->CancelCommand(1);
    EXPECT_EQ(f.State().commandId, 0);
    EXPECT_EQ(f.Script().cancelled, 1);
    EXPECT_FALSE(f.State().interrupted);
}

// TT suspends LINE for one point and turns polar snap off meanwhile. The point given becomes the
// last point that LINE continues from, not a vertex, so the click count stays at 1 and polar snap
// returns with LINE.
TEST(TypedInput, TemporaryTrackPoint)
{
    CommandFixture f;
    RecordingCommand line;
    line.Install(f);
    f.Switches().polarSnap = 1;
    f.core->RunCommandString("LINE 0,0");
    f.core->RunCommandString("TT");
    EXPECT_EQ(f.State().step, 205);
    EXPECT_EQ(f.Switches().polarSnap, 0);
    f.core->RunCommandString("5,5");  // a typed point is a click
    EXPECT_EQ(f.State().commandId, 9);
    EXPECT_EQ(f.State().step, 5);
    EXPECT_EQ(f.Switches().polarSnap, 1);
    EXPECT_DOUBLE_EQ(f.State().lastPoint.x, 5.0);
    EXPECT_EQ(f.State().selectionState, SelectionState::NextPoint);
    EXPECT_EQ(line.clicks.size(), 1u);
}

TEST(TypedInput, KeysTypedIntoThePane)
{
    CommandFixture f;
    // Keys arrive one at a time and are shown in capitals; the backspace below removes the wrong O
    // before E completes LINE.
    for (char32_t k : std::u32string(U"lino"))
        f.core->OnChar(k, true);
    f.core->OnChar(U'\b', true);
    f.core->OnChar(U'e', true);
    EXPECT_EQ(f.LastLine(), "Command: LINE");
    f.core->OnChar(U'\r', true);
    EXPECT_EQ(f.State().commandId, 9);
    // More backspaces than there are characters: only typed text can be erased, so the prompt
    // stays whole.
    for (int i = 0; i < 30; ++i)
        f.core->OnChar(U'\b', true);
    EXPECT_EQ(f.LastLine(), "Specify first point: ");
    // 27 is the Escape character, which cancels LINE as an ESC entry would.
    f.core->OnChar(27, true);
    EXPECT_EQ(f.State().commandId, 0);
    // After Enter, typing starts on a fresh command line.
    f.core->OnChar(U'u', true);
    EXPECT_EQ(f.LastLine(), "Command: U");
}

}  // namespace

namespace {

// One way of answering the rotation question of POINT or MPOINT, and the angle and step it must
// leave.
struct RotationCase {
    const char* name;
    bool mpoint;
    std::string typed;  // empty with click set: a click answers
    bool click;
    // In degrees for reading; the core keeps the angle in radians.
    double rotationDeg;  // of the inserted point
    // POINT ends at step 0, while MPOINT goes on to step 110 after the insertion.
    int stepAfter;
};

class PointRotation : public testing::TestWithParam<RotationCase> {};

TEST_P(PointRotation, TurnsTheInsertedPoint)
{
    const RotationCase& c = GetParam();
    CommandFixture f;
    f.core->Points().pointStyle = 1;
    // The current rotation doubles as the default offered in the prompt, here 10 degrees.
    f.core->Points().pointRotation = 10.0 * M_PI / 180;
    f.core->RunCommandString(c.mpoint ? "MPOINT" : "POINT");
    // The point given, the command asks for its rotation.
    f.core->DispatchClick(CPoint2D(1, 1));
    EXPECT_EQ(f.State().step, c.mpoint ? 198 : 197);
    EXPECT_EQ(f.LastLine(), "Specify rotation angle <10.00\xC2\xB0>: ");
    // While the angle is open, moving the mouse keeps a line in CurvaDin2 as the preview.
    f.core->MouseMove(CPoint2D(1, 3));
    EXPECT_EQ(f.core->CurvaDin2.kind, CurveKind::Line);
    // The click at 1,5 lies straight above the point at 1,1, so the direction between them is 90
    // degrees.
    if (c.click)
        f.core->DispatchClick(CPoint2D(1, 5));
    else
        f.core->RunCommandString(c.typed);
    // Exactly one live curve: the point went in once and the preview line was not added to the
    // drawing.
    ASSERT_EQ(f.Curves().CountLive(), 1);
    const CCurve* p = f.Curves().GetAt(0);
    EXPECT_EQ(p->kind, CurveKind::Point);
    EXPECT_NEAR(f.core->Points().pointRotation * 180 / M_PI, c.rotationDeg, 1e-9);
    EXPECT_EQ(f.State().step, c.stepAfter);
    EXPECT_EQ(f.drawing.GetUndoHistory().GetUndoCaption(), "Inserting a new point");
    EXPECT_TRUE(f.PaneHas("New point inserted"));
}

// An empty entry keeps the 10 degrees offered, and typed angles replace it.
INSTANTIATE_TEST_SUITE_P(Cases, PointRotation,
                         testing::Values(RotationCase{"PointClick", false, "", true, 90.0, 0},
                                         RotationCase{"PointTyped", false, "45", false, 45.0, 0},
                                         RotationCase{"PointEnterKeeps", false, "", false, 10.0, 0},
                                         RotationCase{"MpointGoesOn", true, "30", false, 30.0, 110}),
                         [](const testing::TestParamInfo<RotationCase>& info) { return std::string(info.param.name); });

// The turned point goes in through the drawing's transaction: a fault before
// it closes leaves no point and no undo step.
TEST(PointRotationFault, AFaultBeforeTheCommitClosesLeavesNoPoint)
{
    // A click and a typed angle are separate ways into the insertion, so both must undo their work
    // on a fault.
    for (const bool click : {true, false}) {
        SCOPED_TRACE(click ? "click" : "typed");
        CommandFixture f;
        f.core->Points().pointStyle = 1;
        f.core->RunCommandString("POINT");
        f.core->DispatchClick(CPoint2D(1, 1));
        // Counted after the position is given, so the comparison below covers only what the
        // rotation answer does.
        const std::size_t steps = f.drawing.GetUndoHistory().UndoCount();
        f.host.faultBeforeCommit = true;
        // The exception may or may not get as far as the caller; the test judges only the state
        // left in the drawing.
        try {
            if (click)
                f.core->DispatchClick(CPoint2D(1, 5));
            else
                f.core->RunCommandString("45");
        } catch (const std::runtime_error&) {
        }
        f.host.faultBeforeCommit = false;
        // Shows that the fault really struck; otherwise an insertion that never began would pass
        // the two checks below.
        EXPECT_EQ(f.host.faults, 1);
        EXPECT_EQ(f.Curves().CountLive(), 0);
        EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), steps);
    }
}

// The distance is that of a 3-4-5 triangle. With no preview curve drawn, the insertion returns 0
// and adds nothing, so callers can test its result.
TEST(CommandEngineHelpers, PointDistanceAndEmptyPreview)
{
    EXPECT_DOUBLE_EQ(PointDistance(CPoint2D(0, 0), 3, 4), 5.0);
    CommandFixture f;
    EXPECT_EQ(f.core->InsertPreviewCurve("x", "y", 1, 1), 0);
    EXPECT_EQ(f.Curves().CountLive(), 0);
}

}  // namespace

namespace {

// A script waits on the view: the wait is over when the step answers, when
// the user cancels, or when the view goes; the script link hears each end.
TEST(ValueWait, EndsWhenTheStepAnswersOrIsCancelled)
{
    CommandFixture f;
    int ended = 0;
    // The callback counts through a reference to a local variable and hears the end of a wait
    // whether it was answered or cancelled.
    f.core->Script().SetLink({[&] { ++ended; }, nullptr});
    f.core->RunCommandString("LINE");
    f.Script().running = 1;
    f.core->Values().PromptIntDefault("Copies", 3);
    // The wait begins after the prompt, since it is the prompt's step whose end it watches for.
    f.core->Script().BeginWait();
    // Disarming the left press must not count as an answer, as the next check confirms.
    f.core->DisarmLeftPress();
    EXPECT_FALSE(f.core->Script().IsWaitOver());
    f.core->RunCommandString("8");
    EXPECT_TRUE(f.core->Script().IsWaitOver());
    EXPECT_TRUE(f.core->Script().WasAnswered());
    EXPECT_EQ(f.core->Values().PromptedInt(), 8);
    EXPECT_EQ(f.State().commandId, 9);  // LINE is back
    // One answer is reported exactly once.
    EXPECT_EQ(ended, 1);

    // The same script now waits a second time, and this wait ends by Escape: it is over but not
    // answered, and LINE goes too.
    f.core->Values().PromptPoint("Where");
    f.core->Script().BeginWait();
    f.core->DisarmLeftPress();
    f.core->OnChar(27, true);
    EXPECT_TRUE(f.core->Script().IsWaitOver());
    EXPECT_FALSE(f.core->Script().WasAnswered());
    EXPECT_EQ(f.State().commandId, 0);
    EXPECT_EQ(f.Script().stop, 1);  // Escape also stops the script
    // At least one further call; the exact number of calls for a cancel is left open.
    EXPECT_GE(ended, 2);
    // Locals are destroyed in reverse order, so the counter goes before the fixture; clearing the
    // link keeps the core from calling into it during teardown.
    f.core->Script().SetLink({});
}

// The appearance is built from the options on each call, so a changed style shows only after
// FromOptions runs again. Style 3 gives bold and italic, style 2 italic alone. Colours hold blue
// in the high byte and red in the low one, hence 0x00FFFF00 for RGB(0, 255, 255).
TEST(PaneAppearance, ComesFromTheOptions)
{
    COpzioni options;
    CommandPaneAppearance a = CommandPaneAppearance::FromOptions(options);
    EXPECT_EQ(a.textColour, 0x00FFFF00u);  // RGB(0, 255, 255)
    EXPECT_EQ(a.backgroundColour, 0u);
    EXPECT_EQ(a.fontFace, "Courier");
    EXPECT_EQ(a.height, 16);
    EXPECT_FALSE(a.bold);
    options.StileTestoEditView = 3;
    a = CommandPaneAppearance::FromOptions(options);
    EXPECT_TRUE(a.bold);
    EXPECT_TRUE(a.italic);
    options.StileTestoEditView = 2;
    a = CommandPaneAppearance::FromOptions(options);
    EXPECT_FALSE(a.bold);
    EXPECT_TRUE(a.italic);
}

}  // namespace

// What the drawing file could not hold never reaches a command: typed points,
// clicks far out and typed values beyond the stored range are refused with a
// message and the step keeps waiting; the same entries within the range go on.
TEST(TypedInput, EntriesBeyondTheStoredRangeAreRefused)
{
    // One way of giving LINE its first point, and whether the point may reach the command.
    struct Case {
        const char* name;
        std::function<void(CommandFixture&)> enter;
        bool taken;
    };
    // The limit itself is allowed: 1e12 is taken and 2e12 is not. Relative points and distances
    // are judged by the point they resolve to. NaN compares false with any limit, so a plain
    // greater-than test would let it through.
    const Case cases[] = {
        {"typed point", [](CommandFixture& f) { f.core->RunCommandString("2000000000000,0"); }, false},
        {"typed relative point", [](CommandFixture& f) { f.core->RunCommandString("@0,-2000000000000"); }, false},
        {"typed distance", [](CommandFixture& f) { f.core->RunCommandString("2000000000000"); }, false},
        {"click far out", [](CommandFixture& f) { f.core->DispatchClick(CPoint2D(0, 5e12)); }, false},
        {"click that is not a number", [](CommandFixture& f) { f.core->DispatchClick(CPoint2D(NAN, 0)); }, false},
        {"typed point at the range", [](CommandFixture& f) { f.core->RunCommandString("1000000000000,0"); }, true},
        {"click within", [](CommandFixture& f) { f.core->DispatchClick(CPoint2D(3, 4)); }, true},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        CommandFixture f;
        RecordingCommand line;
        line.Install(f);
        f.core->RunCommandString("LINE");
        // Gives the bare distance a direction along X, so that entry fails for its size and not
        // for want of a direction.
        f.core->MouseMove(CPoint2D(1, 0));
        t.enter(f);
        EXPECT_EQ(line.clicks.size(), t.taken ? 1u : 0u);
        // Checked both ways: the message appears when the point is refused and is absent when it
        // is taken.
        EXPECT_EQ(f.PaneHas("Point beyond the largest coordinate a drawing holds (1e+12)"), !t.taken);
        // A refusal must not cancel LINE, and an accepted point leaves it asking for the next.
        EXPECT_EQ(f.State().commandId, 9);
    }

    // A typed value: refused, the prompt waits; within the range it answers.
    CommandFixture f;
    // A number has no point to resolve to, so it is checked by its own value and refused with a
    // message of its own that repeats the entry.
    f.Script().running = 1;
    f.core->Values().PromptDouble("Radius");
    f.core->RunCommandString("3000000000000");
    EXPECT_TRUE(f.PaneHas("Value beyond the largest coordinate a drawing holds (1e+12): 3000000000000"));
    EXPECT_EQ(f.State().step, 179);  // still waiting
    f.core->RunCommandString("250");
    EXPECT_EQ(f.State().step, 0);
    EXPECT_EQ(f.core->Values().PromptedDouble(), 250.0);
}
