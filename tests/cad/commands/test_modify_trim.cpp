// TRIM and EXTEND through typed entries and clicks: the pieces that stay,
// the edge modes, Shift, the fence, eRase, and the Undo option that takes
// back only the running command's changes, byte for byte.

#include "tests/cad/commands/ModifyTestSupport.h"

#include "core/model/entities/CRegion.h"

#include <gtest/gtest.h>

namespace {

// A line from (0, 0) to (10, 0) crossed by two selected edges at x = 3 and x = 7.
struct CrossedLine : ModifyFixture {
    CCurve* line = nullptr;
    CCurve* left = nullptr;
    CCurve* right = nullptr;

    CrossedLine()
    {
        line = &AddLine(0, 0, 10, 0);
        left = &AddLine(3, -2, 3, 2, true);
        right = &AddLine(7, -2, 7, 2, true);
    }
};

struct TrimCase {
    const char* name;
    double pickX;
    // The pieces of the line that stay, as (start x, end x) on y = 0.
    std::vector<std::pair<double, double>> pieces;
};

class TrimLine : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimLine, KeepsThePiecesAwayFromThePick)
{
    const TrimCase& t = GetParam();
    CrossedLine f;
    const std::vector<char> before = f.FileBytes();
    f.Run("TRIM");
    ASSERT_EQ(f.core->GetCommandId(), 69);
    f.Click(t.pickX, 0);
    EXPECT_TRUE(f.PaneHas("Object trimmed")) << f.Text();
    EXPECT_EQ(f.Caption(), "Trimming object");
    std::vector<std::pair<double, double>> kept;
    for (CCurve* c : f.Live())
        if (c != f.left && c != f.right) {
            EXPECT_EQ(c->GetKind(), CurveKind::Line);
            kept.emplace_back(EndOf(*c, 0).x, EndOf(*c, 1).x);
            EXPECT_NEAR(EndOf(*c, 0).y, 0, 1e-9);
        }
    ASSERT_EQ(kept.size(), t.pieces.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_NEAR(kept[i].first, t.pieces[i].first, 1e-9);
        EXPECT_NEAR(kept[i].second, t.pieces[i].second, 1e-9);
    }
    // Still trimming; the edges stay selected.
    EXPECT_EQ(f.core->GetStep(), 275);
    EXPECT_TRUE(f.left->IsSelected());
    // Undo of the run gives the drawing back as it was.
    f.Run("U");
    EXPECT_EQ(f.FileBytes(), before);
    EXPECT_EQ(f.Live().size(), 3u);
    EXPECT_TRUE(f.left->IsSelected());
    EXPECT_TRUE(f.right->IsSelected());
}

INSTANTIATE_TEST_SUITE_P(Picks, TrimLine,
                         ::testing::Values(TrimCase{"Between", 5, {{0, 3}, {7, 10}}},
                                           TrimCase{"BeyondRight", 9, {{0, 7}}}, TrimCase{"BeforeLeft", 1, {{3, 10}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Trim, CircleCrossedOnceStaysAndTwiceLosesThePickedArc)
{
    ModifyFixture f;
    CCurve* circle = f.Curves().AddNewCurve(nullptr);
    circle->MakeCircle(0, 0, 5);
    CCurve& once = f.AddLine(0, 0, 10, 0, true);
    const std::vector<char> before = f.FileBytes();
    f.Run("TRIM");
    f.Click(0, 5);
    EXPECT_EQ(f.FileBytes(), before);
    EXPECT_EQ(circle->GetKind(), CurveKind::Circle);
    EXPECT_FALSE(f.PaneHas("Object trimmed"));
    f.Run("ENTER");
    EXPECT_EQ(f.core->GetCommandId(), 0);

    // Crossed twice, by a line through the centre: the half picked goes.
    once.MakeSegment(CPoint2D(-10, 0), CPoint2D(10, 0), CurveKind::Line);
    once.SetSelected(true, 1);
    f.Run("TRIM");
    f.Click(0, 5);
    EXPECT_EQ(f.Caption(), "Trimming object");
    CCurve* arc = f.Curves().FindCurveById(circle->id);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->GetKind(), CurveKind::Arc);
    EXPECT_NEAR(GetMeasure(*arc), 5 * 3.14159265358979, 1e-6);
    // What stays lies below the line.
    EXPECT_LT(arc->GetExtents().top, 1e-6);
}

TEST(Trim, ShortEdgeCutsWithCtrlOrTheExtendMode)
{
    struct Case {
        const char* name;
        bool ctrl;
        const char* mode;  // typed after "E", or null
        bool cuts;
    };
    for (const Case& t : {Case{"plain", false, nullptr, false}, Case{"ctrl", true, nullptr, true},
                          Case{"extend mode", false, "E", true}, Case{"no extend mode", false, "N", false}}) {
        SCOPED_TRACE(t.name);
        ModifyFixture f;
        CCurve& line = f.AddLine(0, 0, 10, 0);
        f.AddLine(5, 1, 5, 3, true);
        f.Run("TRIM");
        if (t.mode) {
            f.Run("E");
            EXPECT_TRUE(f.PaneHas("Enter an implied edge extension mode [Extend/No extend] <No extend>: "));
            f.Run(t.mode);
        }
        f.host.ctrl = t.ctrl;
        f.Click(8, 0);
        EXPECT_NEAR(EndOf(line, 1).x, t.cuts ? 5 : 10, 1e-9);
        // Ctrl serves one pick; the mode stays for the next run.
        EXPECT_EQ(f.core->Defaults().impliedExtension, t.mode && *t.mode == 'E' ? 1 : 0);
    }
}

TEST(Trim, ShiftSwapsTrimAndExtend)
{
    ModifyFixture f;
    CCurve& shortLine = f.AddLine(0, 0, 4, 0);
    CCurve& longLine = f.AddLine(0, 1, 10, 1);
    f.AddLine(6, -2, 6, 2, true);
    f.Run("TRIM");
    f.host.shift = true;
    f.Click(3, 0);
    EXPECT_NEAR(EndOf(shortLine, 1).x, 6, 1e-9);
    EXPECT_EQ(f.Caption(), "Estending object");
    EXPECT_TRUE(f.PaneHas("Object extended"));
    f.Run("ENTER");
    // EXTEND with Shift trims.
    f.Curves().SelectAll(false, 0);
    f.Curves().GetAt(2)->SetSelected(true, 1);
    f.AddLine(8, -2, 8, 2, true);
    f.Run("EXTEND");
    ASSERT_EQ(f.core->GetCommandId(), 70);
    f.Click(9, 1);
    EXPECT_NEAR(EndOf(longLine, 1).x, 8, 1e-9);
    EXPECT_EQ(f.Caption(), "Trimming object");
}

TEST(Extend, ReachesTheNearestEdgeOrChangesNothing)
{
    ModifyFixture f;
    CCurve& line = f.AddLine(0, 0, 4, 0);
    CCurve& apart = f.AddLine(0, 10, 4, 10);
    f.AddLine(6, -2, 6, 2, true);
    f.AddLine(9, -2, 9, 2, true);
    f.Run("EXTEND");
    f.Click(3, 0);
    EXPECT_NEAR(EndOf(line, 1).x, 6, 1e-9);
    EXPECT_NEAR(EndOf(line, 0).x, 0, 1e-9);
    // A second pick goes on past the edge it touches now to the next one.
    f.Click(4, 0);
    EXPECT_NEAR(EndOf(line, 1).x, 9, 1e-9);
    // Its continuation never meets an edge: nothing changes.
    const std::vector<char> before = f.FileBytes();
    f.Click(3, 10);
    EXPECT_EQ(f.FileBytes(), before);
    EXPECT_NEAR(EndOf(apart, 1).x, 4, 1e-9);
    EXPECT_EQ(f.core->GetStep(), 279);
}

TEST(Trim, UndoTakesBackOnlyThisRunNewestFirst)
{
    CrossedLine f;
    // An earlier step of the drawing, outside the run.
    f.Run("LINE 20,20 30,20 ENTER");
    const std::vector<char> start = f.FileBytes();
    const std::size_t steps = f.drawing.GetUndoHistory().UndoCount();
    f.Curves().SelectAll(false, 0);
    f.left->SetSelected(true, 1);
    f.right->SetSelected(true, 1);
    f.Run("TRIM");
    f.Click(9, 0);
    const std::vector<char> afterFirst = f.FileBytes();
    f.Click(1, 0);
    EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), steps + 2);
    f.Run("U");
    EXPECT_EQ(f.FileBytes(), afterFirst);
    f.Run("U");
    EXPECT_EQ(f.FileBytes(), start);
    // Nothing more of this run to take back: the line stays.
    f.Run("U");
    EXPECT_EQ(f.FileBytes(), start);
    EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), steps);
}

TEST(Trim, EraseOptionDeletesEachPickAsItsOwnStep)
{
    CrossedLine f;
    CCurve& other = f.AddLine(0, 5, 10, 5);
    f.Run("TRIM");
    f.Run("R");
    EXPECT_EQ(f.core->GetStep(), 278);
    f.Click(5, 0);
    EXPECT_TRUE(f.line->IsErased());
    EXPECT_EQ(f.Caption(), "Deleting object");
    EXPECT_TRUE(f.PaneHas("Object deleted"));
    f.Click(5, 5);
    EXPECT_TRUE(other.IsErased());
    f.Run("ENTER");
    EXPECT_EQ(f.core->GetStep(), 275);
    EXPECT_TRUE(f.left->IsSelected());
    f.Run("U");
    EXPECT_FALSE(f.Curves().FindCurveById(other.id)->IsErased());
    EXPECT_TRUE(f.Curves().FindCurveById(f.line->id)->IsErased());
}

TEST(Trim, FenceTrimsEveryLineItCrosses)
{
    ModifyFixture f;
    std::vector<CCurve*> lines;
    for (int i = 0; i < 5; ++i)
        lines.push_back(&f.AddLine(0, i, 10, i));
    f.AddLine(5, -1, 5, 6, true);
    const std::size_t steps = f.drawing.GetUndoHistory().UndoCount();
    f.Run("TRIM");
    f.Run("F");
    EXPECT_EQ(f.core->GetStep(), 276);
    f.Run("8,-1");
    f.Run("8,6");
    f.Run("ENTER");
    EXPECT_EQ(f.core->GetStep(), 275);
    for (CCurve* c : lines) {
        EXPECT_NEAR(EndOf(*c, 0).x, 0, 1e-9);
        EXPECT_NEAR(EndOf(*c, 1).x, 5, 1e-9);
    }
    // One undo step for each line cut.
    EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), steps + 5);
}

TEST(Trim, LockedLayerIsLeftAsItIs)
{
    CrossedLine f;
    CLayer locked("Locked");
    locked.lock = 1;
    f.line->SetLayer(static_cast<int16_t>(f.Curves().GetLayerTable()->AddLayer(locked, false)));
    const std::vector<char> before = f.FileBytes();
    f.Run("TRIM");
    f.Click(5, 0);
    EXPECT_EQ(f.FileBytes(), before);
    EXPECT_EQ(f.MessageIds().size(), 1u);
}

TEST(Trim, NothingSelectedAsksForTheCuttingEdgesFirst)
{
    ModifyFixture f;
    f.AddLine(0, 0, 10, 0);
    f.Run("TRIM");
    EXPECT_EQ(f.LastLine(), "Select cutting objects: ");
}

}  // namespace

namespace {

TEST(Trim, PiecesOfACutEdgeStayEdges)
{
    CrossedLine f;
    f.line->SetSelected(true, 1);
    f.Run("TRIM");
    f.Click(5, 0);
    std::vector<CCurve*> pieces;
    for (CCurve* c : f.Live())
        if (c != f.left && c != f.right)
            pieces.push_back(c);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_TRUE(pieces[0]->IsSelected());
    EXPECT_TRUE(pieces[1]->IsSelected());
    // The piece from x = 7 now cuts the right edge where it meets it.
    f.Click(7, 1.5);
    EXPECT_TRUE(Near(EndOf(*f.Curves().FindCurveById(f.right->id), 1), 7, 0));
    EXPECT_TRUE(f.Curves().FindCurveById(f.right->id)->IsSelected());
}

}  // namespace

namespace {

// A region edge cuts with its islands too: a line across a square region
// with a square hole, picked inside the hole, loses the part in the hole.
TEST(Trim, RegionIslandsCut)
{
    ModifyFixture f;
    f.AddLine(-5, 10, 25, 10);
    CCurve outline(-1);
    outline.BeginPolyline(0, 0);
    for (const CPoint2D& p : {CPoint2D(20, 0), CPoint2D(20, 20), CPoint2D(0, 20), CPoint2D(0, 0)})
        outline.AddPoint(p.x, p.y);
    CCurve hole(-1);
    hole.BeginPolyline(5, 5);
    for (const CPoint2D& p : {CPoint2D(15, 5), CPoint2D(15, 15), CPoint2D(5, 15), CPoint2D(5, 5)})
        hole.AddPoint(p.x, p.y);
    CCurve* region = f.Curves().AddNewCurve(nullptr);
    ASSERT_TRUE(MakeRegion(*region, outline, true, false, false));
    ASSERT_TRUE(AddIsland(*region, hole, true, false, false));
    region->SetSelected(true, 1);
    f.Run("TRIM");
    f.Click(10, 10);
    std::vector<std::pair<double, double>> kept;
    for (CCurve* c : f.Live())
        if (c->GetKind() == CurveKind::Line)
            kept.emplace_back(EndOf(*c, 0).x, EndOf(*c, 1).x);
    ASSERT_EQ(kept.size(), 2u) << f.Text();
    EXPECT_NEAR(kept[0].second, 5, 1e-9);
    EXPECT_NEAR(kept[1].first, 15, 1e-9);
}

}  // namespace
