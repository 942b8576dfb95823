/*
 * Drives the command engine with typed strings, clicks and direct step calls, then checks the
 * state, the pane text, the reported messages, the live curves and the undo count it leaves
 * behind. A typed keyword starts a command and sets its first step; further input moves it on
 * until a reset or a cancel brings the command id back to 0. Around that path the tests cover
 * transparent commands that interrupt another one, stepping back through recorded steps, refusals
 * by layer state and recovery from handlers that throw. Where a handler has to misbehave, the
 * fixture's scripted steps stand in for the real command.
 */
#include "CommandTestHost.h"
#include "core/model/collection/UndoHistory.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

TEST(CommandEngine, NewViewStartsIdle)
{
    CommandFixture f;
    const CadCommandState& s = f.State();
    EXPECT_EQ(s.commandId, 0);
    EXPECT_EQ(s.step, 0);
    EXPECT_TRUE(f.core->Pane().IsMultiToken());
    EXPECT_TRUE(f.core->Layers().MessageArmed());
    EXPECT_EQ(s.savedSelectionFilter, -1);
    EXPECT_EQ(f.Text(), "Command: ");
    EXPECT_EQ(f.host.paneText, "Command: ");
}

// One row gives the state before a step, the selecting flag handed to the step, and the state that
// must follow.
struct SelectionStateCase {
    const char* name;
    SelectionState before;
    int selecting;
    SelectionState after;
};

class StepSelectionState : public testing::TestWithParam<SelectionStateCase> {};

// The state moves on whenever a step is set, so each case makes one call and reads the result. The
// expected point flag is the opposite of the selecting flag: a step wants either objects or a
// point.
TEST_P(StepSelectionState, FollowsTheStepKind)
{
    const SelectionStateCase& c = GetParam();
    CommandFixture f;
    f.State().selectionState = c.before;
    f.core->SetStepPromptText(5, "Specify next point: ", c.selecting);
    EXPECT_EQ(f.State().selectionState, c.after);
    EXPECT_EQ(f.State().pointExpected, c.selecting ? 0 : 1);
    EXPECT_EQ(f.State().step, 5);
}

// A selecting step leads to Selecting. A point step after Selecting or PressRelative starts over
// at FirstPoint, one after FirstPoint goes on to NextPoint, and NextPoint stays as it is however
// many points follow.
INSTANTIATE_TEST_SUITE_P(
    Cases, StepSelectionState,
    testing::Values(SelectionStateCase{"SelectingStep", SelectionState::NextPoint, 1, SelectionState::Selecting},
                    SelectionStateCase{"FromSelecting", SelectionState::Selecting, 0, SelectionState::FirstPoint},
                    SelectionStateCase{"FromFirst", SelectionState::FirstPoint, 0, SelectionState::NextPoint},
                    SelectionStateCase{"FromNext", SelectionState::NextPoint, 0, SelectionState::NextPoint},
                    SelectionStateCase{"FromPress", SelectionState::PressRelative, 0, SelectionState::FirstPoint}),
    [](const testing::TestParamInfo<SelectionStateCase>& info) { return std::string(info.param.name); });

TEST(CommandEngine, StepsAndResetsForgetTheSnapCandidates)
{
    CommandFixture f;
    CQVKCurves& snap = *f.host.snapCollection;
    CCurve& line = f.AddLine(0, 0, 10, 0);
    snap.AddCurveLimited(&line, false);
    snap.GetSnapCandidates().AddCandidate(0, 0, 10, 0, 0x1, &line);
    f.core->RunCommandString("LINE");
    EXPECT_EQ(snap.GetSnapCandidates().GetSize(), 0);
    EXPECT_EQ(snap.GetSize(), 1);  // a repaint-now reset keeps what was drawn
    f.core->ResetCommand(0, 1, 0, 0);
    EXPECT_EQ(snap.GetSize(), 0);  // a later repaint fills it again
    // The drawing still has its line: emptying the snap collection must not take the entity with
    // it.
    EXPECT_EQ(f.Curves().CountLive(), 1);
}

// Muting stops the printing and nothing else. The pane keeps its old text while the state takes
// the new prompt, so the engine still knows what the step asks for.
TEST(CommandEngine, MutedStepsPrintNoPrompt)
{
    CommandFixture f;
    f.core->Pane().MutePrompts(true);
    f.core->SetStepPromptText(5, "Specify next point: ", 0);
    EXPECT_EQ(f.Text(), "Command: ");
    EXPECT_EQ(f.State().currentPrompt, "Specify next point: ");
}

// One command tried against one layer setup. The cancel line has a flag of its own because a
// refusal does not always print it: ERASE on a locked layer reports its message without that line,
// while MOVE gives both.
struct LayerCase {
    const char* name;
    std::string keyword;
    bool currentAddOff;
    bool selectedOnLocked;
    bool selectedOnAddOff;
    int message;  // 0: allowed
    bool actionCancelledPrinted;
};

class LayerRefusal : public testing::TestWithParam<LayerCase> {};

TEST_P(LayerRefusal, RefusesBeforeAnythingIsTouched)
{
    const LayerCase& c = GetParam();
    CommandFixture f;
    if (c.currentAddOff)
        f.CurrentLayer().add = 0;
    // The selected line goes on a second layer, so a refusal in these cases comes from the
    // selection and not from the current layer.
    if (c.selectedOnLocked || c.selectedOnAddOff) {
        CLayer other("Other");
        other.lock = c.selectedOnLocked ? 1 : 0;
        other.add = c.selectedOnAddOff ? 0 : 1;
        const int index = f.Curves().GetLayerTable()->AddLayer(other, false);
        f.AddLine(0, 0, 10, 0, true).SetLayer(static_cast<int16_t>(index));
    }
    // Counted after the setup line is added, so the same comparison holds for cases with a line
    // and for those without.
    const int liveBefore = f.Curves().CountLive();
    f.core->RunCommandString(c.keyword);
    // An allowed command may now be running, so the idle checks below apply to refusals alone.
    if (c.message == 0) {
        EXPECT_TRUE(TestReporter().messages.empty());
        EXPECT_FALSE(f.PaneHas("Action cancelled"));
        return;
    }
    ASSERT_EQ(f.MessageIds(), std::vector<int>{c.message});
    EXPECT_EQ(f.State().commandId, 0);
    EXPECT_EQ(f.State().step, 0);
    EXPECT_EQ(f.PaneHas("Action cancelled"), c.actionCancelledPrinted);
    EXPECT_EQ(f.Curves().CountLive(), liveBefore);
}

// The message id tells the reasons apart: 63301 for drawing while the current layer has add off,
// 63302 for changing a locked object, 63599 for COPY_ALIGN of an object whose layer has add off.
// MOVE passes with the current layer's add off, which shows that this check belongs to the
// commands that draw.
INSTANTIATE_TEST_SUITE_P(Cases, LayerRefusal,
                         testing::Values(LayerCase{"LineOnAddOff", "LINE", true, false, false, 63301, true},
                                         LayerCase{"CircleOnAddOff", "CIRCLE", true, false, false, 63301, true},
                                         LayerCase{"TextmOnAddOff", "TEXTM", true, false, false, 63301, true},
                                         LayerCase{"MoveOnAddOffIsAllowed", "MOVE", true, false, false, 0, false},
                                         LayerCase{"MoveOfLocked", "MOVE", false, true, false, 63302, true},
                                         LayerCase{"EraseOfLocked", "ERASE", false, true, false, 63302, false},
                                         LayerCase{"CopyAlignOfEditOff", "COPY_ALIGN", false, false, true, 63599, true},
                                         LayerCase{"LineOnAddOn", "LINE", false, false, false, 0, false}),
                         [](const testing::TestParamInfo<LayerCase>& info) { return std::string(info.param.name); });

// The table above compares ids; this test fixes the wording the user reads, and checks that the
// refused keyword is not left behind as the running one.
TEST(CommandEngine, LineOnAddOffLayerShowsItsMessageAndStaysIdle)
{
    CommandFixture f;
    f.CurrentLayer().add = 0;
    f.core->RunCommandString("LINE");
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].text,
              "Action cancelled, you cannot add new objects to current Layer (Add=off)");
    EXPECT_TRUE(f.PaneHas("Action cancelled\r\n"));
    EXPECT_EQ(f.State().commandId, 0);
    EXPECT_EQ(f.State().step, 0);
    EXPECT_TRUE(f.State().runningKeyword.empty());
}

// The answer and the message are separate. The three calls that return 1 leave a single message
// between them, so a loop over many locked objects does not flood the user. An id that no curve
// has, 99999, also counts as locked, which keeps a caller from going on with it. The reset arms
// the message again, and the next query brings the count to 2.
TEST(CommandEngine, LockedLayerMessageShowsOncePerCommand)
{
    CommandFixture f;
    CLayer locked("Locked");
    locked.lock = 1;
    const int index = f.Curves().GetLayerTable()->AddLayer(locked, false);
    CCurve& line = f.AddLine(0, 0, 1, 0);
    line.SetLayer(static_cast<int16_t>(index));
    CCurve& free = f.AddLine(0, 1, 1, 1);
    EXPECT_EQ(f.core->IsCurveOnLockedLayer(free.id), 0);
    EXPECT_EQ(f.core->IsCurveOnLockedLayer(line.id), 1);
    EXPECT_EQ(f.core->IsCurveOnLockedLayer(line.id), 1);
    EXPECT_EQ(f.core->IsCurveOnLockedLayer(99999), 1);
    EXPECT_EQ(TestReporter().messages.size(), 1u);
    f.core->ResetCommand(0, 0, 0, 0);
    f.core->IsCurveOnLockedLayer(line.id);
    EXPECT_EQ(TestReporter().messages.size(), 2u);
}

// With no command running, ESC still does the work of a cancel: it drops the selection, clears the
// repeat flag and ends on a new prompt. The deselection is silent, so the pane shows the cancel
// line but no "Unselected".
TEST(CommandEngine, EscAtIdleStillCancels)
{
    CommandFixture f;
    f.AddLine(0, 0, 1, 1, true);
    f.State().repeat = 1;
    f.core->RunCommandString("ESC");
    EXPECT_EQ(f.LastLine(), "Command: ");
    EXPECT_TRUE(f.PaneHas("Action cancelled"));
    EXPECT_EQ(f.Curves().CountSelected(), 0);
    EXPECT_EQ(f.State().repeat, 0);
    EXPECT_FALSE(f.PaneHas("Unselected"));
}

// Three points make two segments, (0,0)-(10,0) and (10,0)-(10,10). Cancelling keeps both and
// stores them together, so the undo count rises by one and not by two.
TEST(CommandEngine, EscDuringLineKeepsItsLinesInOneStep)
{
    CommandFixture f;
    const std::size_t before = f.drawing.GetUndoHistory().UndoCount();
    f.core->RunCommandString("LINE");
    f.core->RunCommandString("0,0");
    f.core->RunCommandString("10,0");
    f.core->RunCommandString("10,10");
    f.core->CancelCommand(1);
    EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), before + 1);
    EXPECT_EQ(f.drawing.GetUndoHistory().GetUndoCaption(), "Inserting new lines");
    EXPECT_EQ(f.Curves().CountLive(), 2);
    EXPECT_TRUE(f.PaneHas("New line inserted"));

    // Before the first segment nothing is pushed.
    f.core->RunCommandString("LINE");
    f.core->CancelCommand(1);
    EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), before + 1);
}

// The first cancel ends ZOOM alone. LINE, command 9, comes back at step 4 and its prompt is
// printed again; a second cancel is needed to reach idle.
TEST(CommandEngine, EscInTransparentZoomReturnsToLine)
{
    CommandFixture f;
    f.core->RunCommandString("LINE");
    f.core->RunCommandString("ZOOM");
    EXPECT_EQ(f.State().commandId, 54);
    EXPECT_TRUE(f.State().interrupted);
    f.core->CancelCommand(1);
    EXPECT_EQ(f.State().commandId, 9);
    EXPECT_EQ(f.State().step, 4);
    EXPECT_EQ(f.LastLine(), "Specify first point: ");
    f.core->CancelCommand(1);
    EXPECT_EQ(f.State().commandId, 0);
}

// SNAP typed inside LINE saves the state of LINE, including the last point (3,4). The test then
// overwrites the live point with (0,0), so reading 3 at the end proves that the value came from
// the saved copy. Entering 25 finishes SNAP, and that is what triggers the resume.
TEST(CommandEngine, ResetAfterTransparentCommandResumes)
{
    CommandFixture f;
    f.core->RunCommandString("LINE");
    f.State().lastPoint = CPoint2D(3, 4);
    f.core->RunCommandString("SNAP");
    f.State().lastPoint = CPoint2D(0, 0);
    f.core->RunCommandString("25");
    EXPECT_DOUBLE_EQ(f.options.GridSizeX, 25.0);
    EXPECT_EQ(f.State().commandId, 9);
    EXPECT_EQ(f.State().step, 4);
    EXPECT_DOUBLE_EQ(f.State().lastPoint.x, 3.0);
    EXPECT_EQ(f.State().runningKeyword, "");  // the reset that resumed empties it
}

// Saving does not nest. The second call is made while the state says command 54, step 208, yet the
// saved command stays 9, so the outermost command is the one that resumes. Resuming also clears
// the interrupted flag, which leaves room for a later save.
TEST(CommandEngine, OnlyOneCommandIsSaved)
{
    CommandFixture f;
    f.core->RunCommandString("LINE");
    f.core->SaveInterruptedCommand();
    f.State().commandId = 54;
    f.State().step = 208;
    f.core->SaveInterruptedCommand();
    EXPECT_EQ(f.State().saved.commandId, 9);
    f.core->ResumeInterruptedCommand(1);
    EXPECT_EQ(f.State().commandId, 9);
    EXPECT_FALSE(f.State().interrupted);
}

// At idle there is nothing to return to, so the call does nothing. A running script changes that:
// the save then goes through even though the command id is 0.
TEST(CommandEngine, NothingIsSavedAtIdleWithoutHistory)
{
    CommandFixture f;
    f.core->SaveInterruptedCommand();
    EXPECT_FALSE(f.State().interrupted);
    f.Script().running = 1;
    f.core->SaveInterruptedCommand();
    EXPECT_TRUE(f.State().interrupted);
}

// LINE records its own first step and the two equal calls add one record, giving 2 and not 3.
// Without this, stepping back would seem to do nothing the first time.
TEST(CommandEngine, SameStepTwiceLeavesOneRecord)
{
    CommandFixture f;
    f.core->RunCommandString("LINE");
    f.core->SetStepPromptText(5, "Specify next point or [Close/Undo]: ", 0);
    f.core->SetStepPromptText(5, "Specify next point or [Close/Undo]: ", 0);
    EXPECT_EQ(f.core->StepHistory().GetSize(), 2);
}

// A step's record holds the picked point as it was when the step was set, so each point is
// assigned before its step. The records are 4, then 5 with (1,2), then 6 with (7,7); going back
// from 6 re-enters 5 and brings back x = 1. The call returns 1 when it stepped back and 0 at idle.
TEST(CommandEngine, StepBackReentersThePreviousStep)
{
    CommandFixture f;
    f.core->RunCommandString("LINE");
    f.State().pickedPoint = CPoint2D(1, 2);
    f.core->SetStepPromptText(5, "Specify next point or [Close/Undo]: ", 0);
    f.State().pickedPoint = CPoint2D(7, 7);
    f.core->SetStepPromptText(6, "Other step: ", 0);
    EXPECT_EQ(f.core->StepBack(), 1);
    EXPECT_EQ(f.State().step, 5);
    EXPECT_EQ(f.LastLine(), "Specify next point or [Close/Undo]: ");
    EXPECT_DOUBLE_EQ(f.State().pickedPoint.x, 1.0);
    f.core->StepBack();
    EXPECT_EQ(f.State().step, 4);
    // One record left: stepping back cancels the command.
    f.core->StepBack();
    EXPECT_EQ(f.State().commandId, 0);
    EXPECT_TRUE(f.PaneHas("Action cancelled"));
    EXPECT_EQ(f.core->StepBack(), 0);
}

// The same call is made twice with a script running. With FullUndoScript() at 1 it pushes nothing,
// leaving the change for the script's single step; at 0 it pushes a step at once and the count
// rises by one.
TEST(CommandEngine, ScriptUndoFoldsIntoOneStepWhenAsked)
{
    CommandFixture f;
    const std::size_t before = f.drawing.GetUndoHistory().UndoCount();
    f.Script().running = 1;
    FullUndoScript() = 1;
    f.AddLine(0, 0, 1, 1);
    f.core->SaveUndoText("New line inserted", "Inserting new lines", 1);
    EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), before);
    FullUndoScript() = 0;
    f.core->SaveUndoText("New line inserted", "Inserting new lines", 1);
    EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), before + 1);
    EXPECT_GE(f.host.modified, 1);
}

// The return value 0 tells the caller that nothing went in, and the pane tells the user.
TEST(CommandEngine, EmptyPasteBufferCannotBeInserted)
{
    CommandFixture f;
    EXPECT_EQ(f.core->InsertPasteBuffer("Pasted", "Pasting"), 0);
    EXPECT_EQ(f.LastLine(), "Action cannot be completed");
}

// The insert empties the buffer, so the same objects cannot go in twice. A single undo removes
// both lines, which proves they were stored as one step.
TEST(CommandEngine, PasteBufferGoesIntoTheDrawingInOneStep)
{
    CommandFixture f;
    f.core->pasteBuffer.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(3, 3), CurveKind::Line);
    f.core->pasteBuffer.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 3), CPoint2D(3, 0), CurveKind::Line);
    EXPECT_EQ(f.core->InsertPasteBuffer("Pasted 2 objects", "Pasting 2 objects"), 1);
    EXPECT_EQ(f.Curves().CountLive(), 2);
    EXPECT_EQ(f.core->pasteBuffer.GetSize(), 0);
    EXPECT_EQ(f.drawing.GetUndoHistory().GetUndoCaption(), "Pasting 2 objects");
    f.drawing.Undo();
    EXPECT_EQ(f.Curves().CountLive(), 0);
}

TEST(CommandEngine, HandlerExceptionTakesBackItsChangeAndResets)
{
    CommandFixture f;
    f.AddLine(0, 0, 1, 0);
    // Stores the first line as a step of its own. The rollback must take back only what the
    // failing handler added, so one live curve has to remain.
    f.drawing.PushUndo();
    ScriptedSteps steps;
    steps.click = [](CadViewCore& core, const CPoint2D& p) {
        core.GetCurves()->AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), p, CurveKind::Line);
        throw std::runtime_error("broken step");
    };
    f.ScriptCommand("LINE", steps);
    f.core->RunCommandString("LINE");
    // The typed coordinates reach the click handler as a point. Its exception must stop inside the
    // engine, which resets the command and reports the text of the exception.
    f.core->RunCommandString("5,5");
    EXPECT_EQ(f.Curves().CountLive(), 1);
    EXPECT_EQ(f.State().commandId, 0);
    ASSERT_FALSE(TestReporter().messages.empty());
    EXPECT_NE(TestReporter().messages.back().text.find("broken step"), std::string::npos);
}

// An int is not a std::exception, so a handler for that type alone would let it through. With no
// text to quote, the report names the place and the keyword instead, and the call still returns 1.
TEST(CommandEngine, AnyThrownValueIsRecovered)
{
    CommandFixture f;
    f.ScriptCommand("BAD", {.start = [](CadViewCore&, const std::string&) -> int { throw 42; }});
    EXPECT_EQ(f.core->RunCommandString("BAD"), 1);
    EXPECT_EQ(f.State().commandId, 0);
    ASSERT_FALSE(TestReporter().messages.empty());
    EXPECT_NE(TestReporter().messages.back().text.find("CViewCad::ParseCommand - BAD"), std::string::npos);
}

TEST(CommandEngine, ExceptionAfterAModifyRestoresTheEntity)
{
    CommandFixture f;
    CCurve& line = f.AddLine(0, 0, 1, 0);
    const int32_t id = line.id;
    f.drawing.PushUndo();
    ScriptedSteps steps;
    steps.click = [id](CadViewCore& core, const CPoint2D&) {
        CUndoStep* step = core.GetCurrentUndoRecord();
        step->SetAction(UndoAction::Modify);
        CCurve* c = core.GetCurves()->FindCurveById(id);
        // Recording has to come before the change, because the rollback restores the curve from
        // this record. Recorded after MakeSegment, it would hold the new geometry and there would
        // be nothing to go back to.
        step->RecordCurve(c, 1);
        c->MakeSegment(CPoint2D(50, 50), CPoint2D(60, 60), CurveKind::Line);
        throw std::runtime_error("half done");
    };
    f.ScriptCommand("MOVE", steps);
    line.SetSelected(true, 1);
    f.core->RunCommandString("MOVE");
    // The click below is meant for this step, so the test stops here if MOVE is waiting anywhere
    // else.
    ASSERT_EQ(f.State().step, 247);
    f.core->DispatchClick(CPoint2D(1, 1));
    // The curve is looked up by id again, so the test does not depend on the restore keeping the
    // same object. A right edge of 1 means the old segment is back; the changed one would give 60.
    CRect2D box = f.Curves().FindCurveById(id)->GetExtents();
    EXPECT_NEAR(box.right, 1.0, 1e-9);
    EXPECT_EQ(f.State().commandId, 0);
}

struct FitCase {
    const char* name;
    CRect2D extents;
    int width, height;
    CRect2D expected;
};

class FitToPage : public testing::TestWithParam<FitCase> {};

// The rectangle takes on the page's ratio by growing its shorter side equally both ways, so
// nothing of it is cut off and its centre stays put.
TEST_P(FitToPage, WidensTheShorterSide)
{
    const FitCase& c = GetParam();
    const CRect2D r = FitRectToPage(c.extents, c.width, c.height);
    EXPECT_NEAR(r.left, c.expected.left, 1e-9);
    EXPECT_NEAR(r.right, c.expected.right, 1e-9);
    EXPECT_NEAR(r.top, c.expected.top, 1e-9);
    EXPECT_NEAR(r.bottom, c.expected.bottom, 1e-9);
}

// Sets the sides by name; the arguments run left, bottom, right, top.
CRect2D Rect(double l, double b, double r, double t)
{
    CRect2D x;
    x.left = l;
    x.bottom = b;
    x.right = r;
    x.top = t;
    return x;
}

// A 100 x 10 world on a square page needs a height of 100; around the middle y = 5 that gives -45
// to 55. A 10 x 100 world on a 200 x 100 page needs a width of 200, and around x = 5 that is -95
// to 105. A page of size 0 has no ratio, so the rectangle comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitToPage,
    testing::Values(FitCase{"WideWorldTallPage", Rect(0, 0, 100, 10), 100, 100, Rect(0, -45, 100, 55)},
                    FitCase{"TallWorldWidePage", Rect(0, 0, 10, 100), 200, 100, Rect(-95, 0, 105, 100)},
                    FitCase{"SameRatio", Rect(0, 0, 200, 100), 400, 200, Rect(0, 0, 200, 100)},
                    FitCase{"EmptyPage", Rect(0, 0, 1, 1), 0, 0, Rect(0, 0, 1, 1)}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

// The second call finds the view already at its extents and asks the host for nothing. Clearing
// the flag, as a scroll would, makes the next call zoom again. The page ratio is 2, so a world 100
// wide is shown 50 high although the line is only 10 high.
TEST(CommandEngine, ZoomExtentsTwiceZoomsOnce)
{
    CommandFixture f;
    f.AddLine(0, 0, 100, 10);
    f.Curves().RecalcExtents(false);
    f.drawing.extents = f.Curves().GetExtents(false);
    f.core->ZoomExtents();
    f.core->ZoomExtents();
    ASSERT_EQ(f.host.zooms.size(), 1u);
    EXPECT_NEAR(f.host.zooms[0].right - f.host.zooms[0].left, 100.0, 1e-9);
    EXPECT_NEAR(f.host.zooms[0].top - f.host.zooms[0].bottom, 50.0, 1e-9);  // page 800 x 400
    f.State().atExtents = 0;                                                // a scroll
    f.core->ZoomExtents();
    EXPECT_EQ(f.host.zooms.size(), 2u);
}

// The host's list covers x from -100 to 0 and the line covers 0 to 100, so the zoom must span
// both, 200 units wide.
TEST(CommandEngine, ZoomExtentsTakesInTheDrawingList)
{
    CommandFixture f;
    f.AddLine(0, 0, 100, 10);
    f.host.listExtents = Rect(-100, 0, 0, 10);
    f.core->ZoomExtents();
    ASSERT_EQ(f.host.zooms.size(), 1u);
    EXPECT_NEAR(f.host.zooms[0].left, -100.0, 1e-9);
    EXPECT_NEAR(f.host.zooms[0].right, 100.0, 1e-9);
}

// The total comes first in the call but last in the sentence: (5, 2) reads "2 objects of 5".
TEST(CommandEngine, EditOffReportNamesBothCounts)
{
    CommandFixture f;
    f.core->ReportEditOffObjects(5, 2);
    EXPECT_EQ(f.LastLine(), "2 objects of 5 selected have Layer with 'Edit=off' state");
}

// Step 4, where LINE waits for its first point, counts as line drawing; step 5 and idle do not.
// The step number is printed on failure, since one line checks all the values.
TEST(CommandEngine, LineDrawingSteps)
{
    CommandFixture f;
    for (int step : {4, 115, 417, 419, 421, 423, 5, 0}) {
        f.State().step = step;
        EXPECT_EQ(f.core->IsLineDrawingStep(), step == 5 || step == 0 ? 0 : 1) << step;
    }
}

}  // namespace

namespace {

// Step 137 is set by hand so that there is a record to step back from. The prompt of step 136
// returns without its default value, and the two blanks at its end are part of the comparison.
TEST(CommandEngineStepBack, DefaultIsCutFromTheFirstStepOfDline)
{
    CommandFixture f;
    f.core->RunCommandString("DLINE");
    ASSERT_EQ(f.State().step, 136);
    f.core->SetStepPromptText(137, "Specify offset of right line from mid line: ", 0);
    f.core->StepBack();
    EXPECT_EQ(f.State().step, 136);
    EXPECT_EQ(f.State().currentPrompt, "Specify offset of left line from mid line  ");
}

}  // namespace

namespace {

class EscAtFirstStep : public testing::TestWithParam<const char*> {};

// ESC is typed, so it passes through the command parser like any other input. The check for a
// running command matters: at idle ESC also prints "Action cancelled", and a keyword that failed
// to start would otherwise go unnoticed. The script's cancelled flag must be set too.
TEST_P(EscAtFirstStep, CancelsAndInsertsNothing)
{
    CommandFixture f;
    const std::size_t before = f.drawing.GetUndoHistory().UndoCount();
    f.core->RunCommandString(GetParam());
    ASSERT_NE(f.State().commandId, 0);
    f.core->RunCommandString("ESC");
    EXPECT_EQ(f.State().commandId, 0);
    EXPECT_TRUE(f.PaneHas("Action cancelled"));
    EXPECT_EQ(f.Curves().CountLive(), 0);
    EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), before);
    EXPECT_EQ(f.Script().cancelled, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, EscAtFirstStep, testing::Values("PLINE", "DLINE", "LINE", "CIRCLE", "SNAP", "XLINE"));

}  // namespace
