// The tapered part dialog's work without the window: the match check, the
// modified flag around saving and leaving, the undo depth, the clicks on the
// contours, the archive's list and the project's width check.

#include "PartShapes.h"

#include "cam/parts3d/TaperedPartEditor.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/SynchroPoints.h"
#include "core/model/entities/CRegion.h"
#include "core/settings/IniFilePath.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace parts3d_test;
namespace fs = std::filesystem;

namespace {

// The stored coordinates and the segment plus param are set independently here, so the caller has
// to bring them into agreement when they differ.
CSynchroPoint At(double x, double y, int segment, double position)
{
    CSynchroPoint p;
    p.point = CPoint2D(x, y);
    p.segment = segment;
    p.param = position;
    return p;
}

// Synchro points on the second and third sides of a square contour.
void AddSynchro(CCurve& contour, int count)
{
    // The params step by half a side from 1.25, so a count of 3 gives 1.25, 1.75 and 2.25: two
    // points on the second side and one on the third. A count above 4 would run past the third
    // side.
    for (int i = 0; i < count; ++i)
        contour.SyncPoints().push_back(At(0, 0, 1, 1.25 + 0.5 * i));
    // Every point was pushed with the same segment and with (0, 0) as its place, so the contour is
    // updated once after the loop, when the whole list is in.
    UpdateSynchroPoints(contour);
}

// Two square sides with `islands` islands, each contour with the given synchro counts.
void MakeSides(CTaperedPart& part, int leftIslands, int rightIslands, int leftOuter, int rightOuter,
               std::vector<int> leftIsland, std::vector<int> rightIsland)
{
    // The outlines must exist before the islands, and the islands before their synchro points,
    // because GetIsland looks each island up by index and its result is dereferenced. The left
    // outline covers 0 to 100 and the right one 5 to 85, so later expectations can tell the sides
    // apart by their extents.
    CCurve& left = part.GetReferenceSide();
    CCurve& right = part.GetOtherSide();
    MakeSquareFace(left, 0, 0, 100);
    MakeSquareFace(right, 5, 5, 80);
    // Left islands start at x = 10, 40 and 70 with a side of 20, so three fit inside the outline
    // and do not overlap. The right ones start at 15, 40 and 65 with a side of 15, which also
    // leaves room for three.
    for (int i = 0; i < leftIslands; ++i)
        AddSquareIsland(left, 10 + 30 * i, 10, 20);
    for (int i = 0; i < rightIslands; ++i)
        AddSquareIsland(right, 15 + 25 * i, 15, 15);
    AddSynchro(left, leftOuter);
    AddSynchro(right, rightOuter);
    // The vector's length decides how many islands get points: it may be shorter than the island
    // count or empty, but never longer, since each entry is used as an island index.
    for (std::size_t i = 0; i < leftIsland.size(); ++i)
        AddSynchro(*GetIsland(left, static_cast<int>(i)), leftIsland[i]);
    for (std::size_t i = 0; i < rightIsland.size(); ++i)
        AddSynchro(*GetIsland(right, static_cast<int>(i)), rightIsland[i]);
}

// Each test starts from a part with one island a side and equal synchro counts (2 on the outlines,
// 3 on the islands), so the sides match until the test changes them.
class TaperedPartEditorTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The reporter is shared by the tests, so messages, answers and file choices left by an
        // earlier one would otherwise be counted here. The reset state answers no to questions and
        // gives no file name, which acts as a cancelled save dialog.
        TestReporter().messages.clear();
        TestReporter().answers.clear();
        TestReporter().answer = false;
        TestReporter().chosenSaveFile.clear();
        TestReporter().proposedSaveFiles.clear();
        // The part is filled before Begin, so building it is neither unsaved work nor a step that
        // Undo could take back.
        MakeSides(editor.Part(), 1, 1, 2, 2, {3}, {3});
        // With nullopt the sides stay where MakeSides put them. The click tests depend on that,
        // for they use plain coordinates such as (100.2, 40); passing true or false centres the
        // sides instead.
        editor.Begin(std::nullopt);
    }
    CTaperedPartEditor editor;
};

}  // namespace

TEST(TaperedSidesCheck, FirstDifferenceNamesTheReason)
{
    // Except in the first row, the text names one mismatch, with islands numbered from 1. In the
    // last row both islands differ, 1 against 2 and 3 against 4, and the lower number is reported.
    struct Case {
        const char* name;
        int leftIslands, rightIslands, leftOuter, rightOuter;
        std::vector<int> leftIsland, rightIsland;
        bool ok;
        std::string text;
    } cases[] = {
        {"same", 2, 2, 2, 2, {3, 3}, {3, 3}, true, "All OK"},
        {"island counts", 2, 3, 2, 2, {}, {}, false, "Unmatching Islands number"},
        {"outline counts", 1, 1, 2, 3, {1}, {1}, false, "Unmatching Synchro Points number on contour"},
        {"second island", 2, 2, 2, 2, {3, 3}, {3, 4}, false, "Unmatching Synchro Points number on Island #2"},
        {"first island wins", 2, 2, 2, 2, {1, 3}, {2, 4}, false, "Unmatching Synchro Points number on Island #1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTaperedPart part;
        MakeSides(part, c.leftIslands, c.rightIslands, c.leftOuter, c.rightOuter, c.leftIsland, c.rightIsland);
        // A new part is built for each row because SwapSides below changes it.
        const SidesMatch match = CheckTaperedSides(part);
        EXPECT_EQ(match.ok, c.ok);
        EXPECT_EQ(match.text, c.text);
        // The check is about the sides, whichever is the reference.
        part.SwapSides();
        EXPECT_EQ(CheckTaperedSides(part).ok, c.ok);
    }
}

TEST_F(TaperedPartEditorTest, ModifiedFlagClearsOnlyWhenTheFileWasWritten)
{
    EXPECT_FALSE(editor.IsModified());
    // Swapping the sides is used as the simplest edit that marks the work as unsaved.
    editor.SwapSides();
    ASSERT_TRUE(editor.IsModified());

    // A folder that does not exist: the write fails, the work stays unsaved.
    editor.filePath = TestHome() / "missing" / "part.p3d";
    EXPECT_FALSE(editor.Save());
    EXPECT_TRUE(editor.IsModified());

    // Save as..., cancelled, then to a file that cannot be written, then for real.
    editor.filePath.clear();
    // The path was cleared and the reporter has no chosen file, so this save is cancelled. It must
    // report failure and leave the flag set, just as a failed write does.
    EXPECT_FALSE(editor.SaveAs());
    EXPECT_TRUE(editor.IsModified());
    // This has to be an ASSERT, because the next line reads element 0. With no file name yet, the
    // dialog is offered the default name.
    ASSERT_EQ(TestReporter().proposedSaveFiles.size(), 1u);
    EXPECT_EQ(fs::path(TestReporter().proposedSaveFiles[0]).filename(), "Untitled.p3d");
    TestReporter().chosenSaveFile = (TestHome() / "missing" / "x.p3d").string();
    EXPECT_FALSE(editor.SaveAs());
    EXPECT_TRUE(editor.IsModified());
    const fs::path good = TestHome() / "part.p3d";
    TestReporter().chosenSaveFile = good.string();
    EXPECT_TRUE(editor.SaveAs());
    EXPECT_FALSE(editor.IsModified());
    // The editor takes over the chosen path once the write has succeeded, which the next Save
    // relies on.
    EXPECT_EQ(editor.filePath, good);
    // A later change saved to the same file.
    editor.SwapSides();
    // With no chosen file, a Save that asked for a name would count as cancelled and fail. Its
    // success therefore shows that it wrote straight to the stored path.
    TestReporter().chosenSaveFile.clear();
    EXPECT_TRUE(editor.Save());
    EXPECT_FALSE(editor.IsModified());
    EXPECT_TRUE(fs::exists(good));
}

TEST_F(TaperedPartEditorTest, SidesDistanceChangeIsUnsavedWork)
{
    const double width = editor.Part().m_width;
    // The second argument is the tolerance: a change of 1e-9 lies under 1e-6, so the call returns
    // false, marks nothing as modified and adds no undo step.
    EXPECT_FALSE(editor.SetSidesDistance(width + 1e-9, 1e-6));
    EXPECT_FALSE(editor.IsModified());
    // Leaving asks nothing while nothing changed.
    EXPECT_TRUE(editor.ConfirmExit());
    EXPECT_TRUE(TestReporter().messages.empty());

    EXPECT_TRUE(editor.SetSidesDistance(width + 20, 1e-6));
    EXPECT_DOUBLE_EQ(editor.Part().m_width, width + 20);
    EXPECT_TRUE(editor.IsModified());
    // The fixture's answer is no, so leaving is refused. The same question answered with yes
    // further down lets the user leave, although the work is still unsaved.
    EXPECT_FALSE(editor.ConfirmExit());
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 64649);
    EXPECT_TRUE(TestReporter().messages[0].question);
    TestReporter().answer = true;
    EXPECT_TRUE(editor.ConfirmExit());
    // A caller that takes the part back is never asked.
    TestReporter().messages.clear();
    // The part is still modified at this point, so only this flag can explain why no question is
    // asked.
    editor.returnToCaller = true;
    EXPECT_TRUE(editor.ConfirmExit());
    EXPECT_TRUE(TestReporter().messages.empty());

    // The width change is a step of the history.
    ASSERT_TRUE(editor.Undo());
    // A single Undo leads back to the starting width, which also shows that the change below the
    // tolerance left no step behind.
    EXPECT_DOUBLE_EQ(editor.Part().m_width, width);
}

TEST_F(TaperedPartEditorTest, UndoKeepsFiftySteps)
{
    const double width = editor.Part().m_width;
    // This makes one change more than the history holds, so the oldest state is pushed out. The 51
    // is tied to kUndoDepth: if the depth changes, this count must change with it, or the expected
    // widths no longer hold.
    for (int i = 1; i <= 51; ++i)
        ASSERT_TRUE(editor.SetSidesDistance(width + i, 1e-6));
    int undone = 0;
    // Undo returns false once nothing is left to take back, and that ends the loop.
    while (editor.Undo())
        ++undone;
    EXPECT_EQ(undone, CTaperedPartEditor::kUndoDepth);
    // Fifty steps back from width + 51 end at width + 1; the original width can no longer be
    // reached. One Redo then gives width + 2.
    EXPECT_DOUBLE_EQ(editor.Part().m_width, width + 1);
    ASSERT_TRUE(editor.Redo());
    EXPECT_DOUBLE_EQ(editor.Part().m_width, width + 2);
}

TEST_F(TaperedPartEditorTest, IslandOrderRefusedAtTheEnds)
{
    // A separate editor is used because the order can only be tried with at least two islands, and
    // the fixture's part has one a side.
    CTaperedPartEditor two;
    MakeSides(two.Part(), 2, 2, 0, 0, {}, {});
    two.Begin(std::nullopt);
    // Index 0 is already first and index 1 already last, so both moves are refused, and a refused
    // move must not mark the part as modified.
    EXPECT_FALSE(two.MoveIslandUp(TaperedSide::Left, 0));
    EXPECT_FALSE(two.MoveIslandDown(TaperedSide::Left, 1));
    EXPECT_FALSE(two.IsModified());
    // The left islands start at x = 10 and x = 40. After the first one moves down, index 1 must
    // show the 10, which proves that the islands themselves changed places.
    const double firstLeft = GetIsland(two.Part().GetReferenceSide(), 0)->GetExtents().left;
    EXPECT_TRUE(two.MoveIslandDown(TaperedSide::Left, 0));
    EXPECT_DOUBLE_EQ(GetIsland(two.Part().GetReferenceSide(), 1)->GetExtents().left, firstLeft);
    // Valid indexes are 0 and 1, so 2 is just past the end. Removing index 1 then leaves one
    // island against two on the left, and the check reports that.
    EXPECT_FALSE(two.RemoveIsland(TaperedSide::Right, 2));
    EXPECT_TRUE(two.RemoveIsland(TaperedSide::Right, 1));
    EXPECT_EQ(GetIslandCount(two.Part().GetOtherSide()), 1);
    EXPECT_EQ(two.CheckSides().text, "Unmatching Islands number");
}

TEST_F(TaperedPartEditorTest, ClicksOnTheContours)
{
    // This reference is used to the end of the test, so it also shows that the clicks edit the
    // contour in place.
    CCurve& left = editor.Part().GetReferenceSide();
    // The two outline points from the fixture would upset the counts below; the island keeps its
    // three for the last step.
    left.SyncPoints().clear();
    // Nothing near: a beep and no change.
    EXPECT_EQ(editor.Click(TaperedMouseAction::AddSynchro, TaperedSide::Left, CPoint2D(50, 50), 1.0),
              ClickOutcome::Beep);
    // The click at (50, 50) is 50 away from the outline and about 28 from the island's corner (30,
    // 30), far beyond the tolerance of 1.0.
    EXPECT_FALSE(editor.IsModified());
    // The contour's start is refused with the side's own message.
    EXPECT_EQ(editor.Click(TaperedMouseAction::AddSynchro, TaperedSide::Left, CPoint2D(0, 0), 1.0), ClickOutcome::Beep);
    // The outcome is Beep here as well as for a click near nothing, so only the message tells the
    // two apart. The list is checked first because back() on an empty vector is undefined.
    ASSERT_FALSE(TestReporter().messages.empty());
    EXPECT_EQ(TestReporter().messages.back().text, kSynchroTooNearStart);
    // The click lies 0.2 to the right of the side x = 100, within the tolerance, and the new point
    // is put on the contour at (100, 40), not where the click was.
    EXPECT_EQ(editor.Click(TaperedMouseAction::AddSynchro, TaperedSide::Left, CPoint2D(100.2, 40), 1.0),
              ClickOutcome::Changed);
    ASSERT_EQ(left.GetSyncPoints().size(), 1u);
    EXPECT_NEAR(left.GetSyncPoints()[0].point.x, 100, 1e-9);
    EXPECT_NEAR(left.GetSyncPoints()[0].point.y, 40, 1e-9);
    // Moving the start onto it is refused with a message.
    TestReporter().messages.clear();
    EXPECT_EQ(editor.Click(TaperedMouseAction::MoveStart, TaperedSide::Left, CPoint2D(100, 40), 1.0),
              ClickOutcome::Refused);
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].text, kStartTooNearSynchro);
    // Deleting needs a click within the tolerance of the point.
    EXPECT_EQ(editor.Click(TaperedMouseAction::DeleteSynchro, TaperedSide::Left, CPoint2D(100, 42), 1.0),
              ClickOutcome::Beep);
    // This click is 0.5 from the point, inside the tolerance of 1.0; the one before was 2 away.
    EXPECT_EQ(editor.Click(TaperedMouseAction::DeleteSynchro, TaperedSide::Left, CPoint2D(100, 40.5), 1.0),
              ClickOutcome::Changed);
    EXPECT_TRUE(left.GetSyncPoints().empty());
    // The island's list is searched after the outline's.
    const std::size_t before = GetIsland(left, 0)->GetSyncPoints().size();
    // The position is copied, because the click removes this very element from the list. The
    // outline's list is empty by now, so only the island can supply the point.
    const CPoint2D onIsland = GetIsland(left, 0)->GetSyncPoints()[0].point;
    EXPECT_EQ(editor.Click(TaperedMouseAction::DeleteSynchro, TaperedSide::Left, onIsland, 0.1), ClickOutcome::Changed);
    EXPECT_EQ(GetIsland(left, 0)->GetSyncPoints().size(), before - 1);
}

TEST_F(TaperedPartEditorTest, TransformsKeepSynchroPointsOnTheContour)
{
    CCurve& right = editor.Part().GetOtherSide();
    right.SyncPoints().clear();
    ASSERT_EQ(editor.Click(TaperedMouseAction::AddSynchro, TaperedSide::Right, CPoint2D(85, 40), 0.5),
              ClickOutcome::Changed);
    // The right side goes from 5..85 to 15..95 in x and to 10..90 in y, and the synchro point (85,
    // 40) travels with it to (95, 45).
    editor.MoveSide(TaperedSide::Right, 10, 5);
    EXPECT_NEAR(right.GetSyncPoints()[0].point.x, 95, 1e-9);
    EXPECT_NEAR(right.GetSyncPoints()[0].point.y, 45, 1e-9);
    // About the centre of the side (55, 50): a half turn.
    editor.RotateSide(TaperedSide::Right, 180);
    // A half turn about (55, 50) takes (95, 45) to (2 * 55 - 95, 2 * 50 - 45) = (15, 55).
    EXPECT_NEAR(right.GetSyncPoints()[0].point.x, 15, 1e-9);
    EXPECT_NEAR(right.GetSyncPoints()[0].point.y, 55, 1e-9);
    // A factor of zero would shrink the contour to a point, so it is refused, and the expected
    // values below start from the unscaled side.
    EXPECT_FALSE(editor.ScaleSide(TaperedSide::Right, 0.0));
    EXPECT_TRUE(editor.ScaleSide(TaperedSide::Right, 0.5));
    EXPECT_NEAR(right.GetExtents().Width(), 40, 1e-9);
    // Scaling is about the centre too: 55 + 0.5 * (15 - 55) = 35, while the width halves from 80
    // to 40.
    EXPECT_NEAR(right.GetSyncPoints()[0].point.x, 35, 1e-9);
}

TEST_F(TaperedPartEditorTest, CutUsesTheSavedFileOrATemporaryOne)
{
    const fs::path temp = TestHome();
    // The part is unmodified but has never been saved, so there is no file to cut from and one is
    // written to the given folder.
    const fs::path first = editor.FileForCutting(temp);
    EXPECT_EQ(first, temp / "Temporary.p3d");
    EXPECT_TRUE(fs::exists(first));
    // Save without a path asks for one as Save as does, so a chosen file has to be set first.
    TestReporter().chosenSaveFile = (TestHome() / "saved.p3d").string();
    ASSERT_TRUE(editor.Save());
    EXPECT_EQ(editor.FileForCutting(temp), TestHome() / "saved.p3d");
    // The saved file no longer matches the part after this edit, so cutting goes back to the
    // temporary file.
    editor.SwapSides();
    EXPECT_EQ(editor.FileForCutting(temp), temp / "Temporary.p3d");
}

TEST(TaperedPartEditorStart, KeepOffsetMovesBothSidesTogether)
{
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        CTaperedPartEditor editor;
        // The sides are addressed by their stored index, which does not depend on which one is the
        // reference. Their centres start at x = 110 and x = 205.
        MakeSquareFace(editor.Part().GetStoredSide(0), 100, 100, 20);
        MakeSquareFace(editor.Part().GetStoredSide(1), 200, 100, 10);
        // With true both sides shift by the same -110, so the second centre lands on 205 - 110 =
        // 95. With false each is centred by itself and both end at 0.
        editor.Begin(keep);
        const CRect2D a = editor.Part().GetStoredSide(0).GetExtents();
        const CRect2D b = editor.Part().GetStoredSide(1).GetExtents();
        EXPECT_NEAR(a.Center().x, 0, 1e-9);
        EXPECT_NEAR(b.Center().x, keep ? 95 : 0, 1e-9);
        // Centring at the start is not the user's work: it must cause no question on leaving and
        // give no step to undo.
        EXPECT_FALSE(editor.IsModified());
        EXPECT_FALSE(editor.CanUndo());
    }
}

TEST(TaperedPartPreview, SidesNamesAndJoins)
{
    CTaperedPart part;
    MakeSides(part, 1, 1, 1, 1, {1}, {1});
    part.NormalizeSides();
    // The options are, in order, the active side, both sides shown, names, joins and a tolerance.
    // Hiding the other side removes its outline and its name, 8 - 2 = 6, but the four joins stay.
    struct Case {
        const char* name;
        TaperedPreviewOptions options;
        int entities;
    } cases[] = {
        // Inactive side, its island name, active side, its name, 2 outline joins, 2 island joins.
        {"all", {TaperedSide::Right, true, true, true, 1e-6}, 8},
        {"one side", {TaperedSide::Left, false, true, true, 1e-6}, 6},
        {"no names", {TaperedSide::Left, true, false, true, 1e-6}, 6},
        {"no joins", {TaperedSide::Left, true, true, false, 1e-6}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQVKCurves out;
        CPointList grips;
        BuildTaperedPartPreview(part, c.options, out, &grips);
        EXPECT_EQ(out.GetSize(), c.entities);
        EXPECT_GT(grips.GetSize(), 0);
        // The preview fits the two sides, names and joins included.
        const CRect2D shown = out.GetExtentsRect();
        EXPECT_NEAR(shown.left, 0, 1e-6);
        EXPECT_NEAR(shown.right, c.options.showBothSides ? 100 : (c.options.active == TaperedSide::Left ? 100 : 85),
                    1e-6);
    }
    // The active side is filled with its own colour.
    CQVKCurves out;
    // Everything optional is off and the grip list is left out, so the result is the active side
    // alone.
    BuildTaperedPartPreview(part, {TaperedSide::Left, false, false, false, 1e-6}, out);
    ASSERT_EQ(out.GetSize(), 1);
    EXPECT_EQ(GetFillColor(*out.GetAt(0)), 3);
    // The same output list is used again without clearing. Element 0 can only have the second
    // colour if the call replaces the old content instead of adding to it.
    BuildTaperedPartPreview(part, {TaperedSide::Right, false, false, false, 1e-6}, out);
    EXPECT_EQ(GetFillColor(*out.GetAt(0)), 4);
}

TEST(TaperedPartArchive, ListsReadablePartsWithTheirSidesDistance)
{
    const fs::path folder = TestHome() / "parts";
    // This creates the parts folder and in it a folder whose name ends like a part file; it must
    // not turn up in the list.
    fs::create_directories(folder / "sub.p3d");
    CTaperedPart part;
    MakeSides(part, 0, 0, 0, 0, {}, {});
    // The width has three decimals to show the rounding to two, 123.46; the 4.5 below shows the
    // padding to 4.50.
    part.m_width = 123.456;
    part.m_unitAbbrev = "mm";
    ASSERT_TRUE(part.WriteFile(folder / "b.p3d"));
    part.m_width = 4.5;
    part.m_unitAbbrev = "in";
    // The capital extension must be accepted as well. This file is written second but expected
    // first, so the list is ordered by name and not by creation.
    ASSERT_TRUE(part.WriteFile(folder / "A.P3D"));
    // This one has the right extension but cannot be read as a part, so it is left out without
    // spoiling the rest of the list.
    WriteBytes(folder / "broken.p3d", "not a part");
    WriteBytes(folder / "other.txt", "x");
    const std::vector<TaperedPartEntry> list = ListTaperedParts(folder);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].fileName, "A.P3D");
    EXPECT_EQ(list[0].sidesDistance, "4.50 in");
    EXPECT_EQ(list[1].fileName, "b.p3d");
    EXPECT_EQ(list[1].sidesDistance, "123.46 mm");
    EXPECT_TRUE(ListTaperedParts(TestHome() / "none").empty());
}

TEST(TaperedPartArchive, FolderSettingKeepsItsSeparator)
{
    // A path that ends in a separator has an empty filename(), so this checks that the default
    // setting ends in one.
    EXPECT_EQ(GetTaperedPartsFolder().filename(), "");
    // The folder of the ini file is created first so that the setting has a place to be written.
    fs::create_directories(IniFilePath().GetPath().parent_path());
    SetTaperedPartsFolder(TestHome() / "chosen");
    // Paths with and without a trailing separator compare as different, so this fails if the
    // separator is not added.
    EXPECT_EQ(GetTaperedPartsFolder(), fs::path((TestHome() / "chosen").string() + "/"));
}

TEST(TaperedProjectWidths, FirstWidthThatDiffersFromTheLast)
{
    // The last width is the measure for the others. In {100, 50, 100} the first one agrees with
    // it, so the answer is index 1; a gap of 0.2 counts as different, one of 0.1 does not.
    struct Case {
        std::vector<double> widths;
        std::optional<std::size_t> first;
    } cases[] = {
        {{}, std::nullopt},
        {{100.0}, std::nullopt},
        {{100.0, 100.2}, 0},
        {{100.0, 100.05}, std::nullopt},
        {{100.0, 100.1}, std::nullopt},
        {{50, 100, 100}, 0},
        {{100, 50, 100}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstDifferentWidth(c.widths), c.first) << c.widths.size();
}

TEST(TaperedProjectWidths, PartsPageAsksBeforeGoingOnWithDifferentWidths)
{
    // The answers are chosen to work against the easy result: with no parts even a yes does not go
    // on, and with like widths a no is never asked for. Only differing widths let the answer
    // decide.
    struct Case {
        const char* name;
        std::vector<double> widths;
        bool answer;
        bool goesOn;
        int messageId;  // 0: nothing said
    } cases[] = {
        {"no parts", {}, true, false, 64663},
        {"alike", {100.0, 100.05}, false, true, 0},
        {"differ, no", {100.0, 100.2}, false, false, 64656},
        {"differ, yes", {100.0, 100.2}, true, true, 64656},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestReporter().messages.clear();
        TestReporter().answer = c.answer;
        EXPECT_EQ(ConfirmProjectParts(c.widths), c.goesOn);
        if (c.messageId == 0) {
            EXPECT_TRUE(TestReporter().messages.empty());
        } else {
            ASSERT_EQ(TestReporter().messages.size(), 1u);
            EXPECT_EQ(TestReporter().messages[0].id, c.messageId);
        }
    }
}
