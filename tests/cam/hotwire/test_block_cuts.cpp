// The Grid and Laminated cuts' paths against their specified points: the order
// of the cells and sheets, the cuts and rapid moves, the corrected values, the
// block sizing and the homes, and the controller file read back.

#include "cam/hotwire/FoamCutShared.h"
#include "cam/hotwire/CutLinks.h"
#include "cam/hotwire/GridCutLogic.h"
#include "cam/hotwire/LaminatedCutLogic.h"
#include "cam/hotwire/SimpleCutLogic.h"
#include "tests/cam/hotwire/GCodeReplay.h"
#include "tests/cam/hotwire/HotwireFixtures.h"
#include "tests/cam/hotwire/HotwireTestSupport.h"

#include "core/geometry/PointDistance.h"
#include "core/settings/IniFilePath.h"
#include "tests/support/TestSupport.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// One element of a path as the writers see it: where it runs and what it is.
struct Step {
    // The ends are kept in the direction of travel, which is what lets neighbouring elements be
    // compared for gaps.
    CPoint2D from, to;
    int32_t role = 0;
    int colour = 0;
    int32_t pen = 0;
    int vertices = 0;
};

// Copies what the checks need out of the curves, so the steps stay valid when the path is built
// again.
std::vector<Step> StepsOf(const CQVKCurves& path)
{
    std::vector<Step> steps;
    for (int i = 0; i < path.GetSize(); ++i) {
        CCurve* c = path.GetAt(i);
        Step s;
        c->GetEndPoint(0, s.from);
        c->GetEndPoint(1, s.to);
        s.role = c->GetCutAttributes().role;
        s.colour = c->color;
        s.pen = c->GetCutAttributes().penStyle;
        // An open run of n segments has n + 1 vertices, so a straight link counts 2 and a contour
        // more. ContourStarts relies on this to tell them apart.
        s.vertices = c->GetVertexSegmentCount() + 1;
        steps.push_back(s);
    }
    return steps;
}

// The tolerance absorbs rounding from placing and adding pitches, and is far below the distances
// between the expected points.
bool Same(const CPoint2D& a, const CPoint2D& b)
{
    return PointDistance(a, b) < 1e-6;
}

// Every element starts where the one before ended.
void ExpectContinuous(const std::vector<Step>& steps)
{
    // Starting at 1 keeps i - 1 in range; an empty path or a single element has no joint to check
    // and passes.
    for (std::size_t i = 1; i < steps.size(); ++i)
        EXPECT_TRUE(Same(steps[i - 1].to, steps[i].from)) << "gap before element " << i;
}

// The links of a path are cuts in colour 1, role 1, or moves in colour 3,
// role -1 with the dotted pen.
void ExpectLinkStyle(const Step& s, bool cut, std::size_t index)
{
    // The index goes into the failure text, since one wrong link in a long path would otherwise be
    // hard to find.
    EXPECT_EQ(s.role, cut ? 1 : -1) << index;
    EXPECT_EQ(s.colour, cut ? 1 : 3) << index;
    EXPECT_EQ(s.pen, cut ? 0 : 2) << index;
}

// Tests change the values and then call Make, which builds the path anew from them and returns it
// as steps. The engine keeps the path, so HasPath and the file writer can be asked afterwards.
class LaminatedCut : public HotwireTest {
protected:
    void SetUp() override
    {
        HotwireTest::SetUp();
        logic.ReadSettings(IniFilePath());
    }
    std::vector<Step> Make()
    {
        logic.CreateLaminatedPath(IniFilePath());
        return StepsOf(logic.Engine().GetPath());
    }
    CLaminatedCutLogic logic;
};

// A point the wire reaches and whether the way to it cuts.
struct Visit {
    // The point is where an element ends; its start is the point of the visit before, or the given
    // start for the first one.
    double x, y;
    bool cut;
};

// Compares a whole path with its list of visits: the number, the first start, the joints, then the
// end and style of every element. The list must not be empty, because the first step is read. A
// wrong number returns from this helper but does not end the calling test.
void ExpectVisits(const std::vector<Step>& steps, const CPoint2D& start, const std::vector<Visit>& visits)
{
    ASSERT_EQ(steps.size(), visits.size());
    EXPECT_TRUE(Same(steps.front().from, start));
    ExpectContinuous(steps);
    for (std::size_t i = 0; i < visits.size(); ++i) {
        EXPECT_TRUE(Same(steps[i].to, CPoint2D(visits[i].x, visits[i].y)))
            << i << ": " << steps[i].to.x << ", " << steps[i].to.y;
        ExpectLinkStyle(steps[i], visits[i].cut, i);
    }
}

}  // namespace

TEST_F(LaminatedCut, DefaultsSliceSevenSheetsAcrossThenEightStandingOnes)
{
    // Block 100 x 100 at (10, 10), both pitches 12, safe ground 5, home left.
    std::vector<Visit> visits = {{0, 98, false}};
    for (int i = 1; i <= 7; ++i) {
        // The block's top is at 110 and the pitch is 12, so the cuts lie at 98, 86 and so on down
        // to 26. An eighth would lie at 14, below the 15 that the block's bottom at 10 and the
        // safe ground of 5 make.
        const double y = 110 - 12 * i;
        // Odd cuts run to X 120 and even ones back to X 0, both 10 outside the block, so the wire
        // goes down to the next sheet without crossing it.
        visits.push_back({i % 2 ? 120.0 : 0.0, y, true});
        // The last cut has no sheet below it, so no move down follows.
        if (i < 7)
            visits.push_back({i % 2 ? 120.0 : 0.0, y - 12, false});
    }
    // After the seventh cut the wire stands on the right at (120, 26) and rises beside the block
    // to 120 before it goes over the top.
    visits.push_back({120, 120, false});
    // The standing cuts count from the right edge at 110: 98 is 110 - 12 and the eighth is 110 -
    // 96 = 14.
    for (double x : {98, 86, 74, 62, 50, 38, 26, 14}) {
        visits.push_back({x, 120, false});
        visits.push_back({x, 15, true});
        // The wire leaves upwards through the slot just cut, so this way back is a move and not a
        // cut.
        visits.push_back({x, 120, false});
    }
    // The way home leads over the top and down the left side, since a straight line to (0, 0)
    // would pass through the block.
    visits.push_back({0, 120, false});
    visits.push_back({0, 0, false});
    const std::vector<Step> steps = Make();
    ExpectVisits(steps, CPoint2D(0, 0), visits);
    EXPECT_EQ(logic.Engine().Options().rapidLinks, 1);
    // The approach has index 0 and cut i has index 2i - 1, so the seventh cut is element 13.
    EXPECT_TRUE(Same(steps[13].to, CPoint2D(120, 26))) << "the 7th cut ends at X 120 and Y 26";
}

TEST_F(LaminatedCut, VariantsOfHomeOrderLimitsAndSlabs)
{
    struct Case {
        const char* name;
        std::function<void(LaminatedCutValues&)> set;
        CPoint2D start;
        std::vector<Visit> visits;
    };
    const Case cases[] = {
        {"home right, horizontal only, 2 sheets, back to the right",
         [](LaminatedCutValues& v) {
             // The start changes to X 120 and the first cut runs leftwards. An even number of cuts
             // ends on the right again, so one move down reaches the home.
             v.homeRight = 1;
             v.vertApply = 0;
             v.horLimit = 1;
             v.horLimitNumber = 2;
         },
         CPoint2D(120, 0),
         {{120, 98, false}, {0, 98, true}, {0, 86, false}, {120, 86, true}, {120, 0, false}}},
        {"limit 0 leaves the approach only",
         [](LaminatedCutValues& v) {
             // A limit of 0 counts as a limit and not as none: no sheet is cut, but the path still
             // holds the move to the first cut's height.
             v.vertApply = 0;
             v.horLimit = 1;
             v.horLimitNumber = 0;
             v.backToHome = 0;
         },
         CPoint2D(0, 0),
         {{0, 98, false}}},
        {"slab cut away first, then one sheet",
         [](LaminatedCutValues& v) {
             // The slab of 5 puts the first cut at 110 - 5 = 105, and the sheet's cut follows one
             // pitch lower at 93. The slab does not count towards the limit of one sheet.
             v.vertApply = 0;
             v.horCutAwayFirst = 1;
             v.horCutAway = 5;
             v.horLimit = 1;
             v.horLimitNumber = 1;
             v.backToHome = 0;
         },
         CPoint2D(0, 0),
         {{0, 105, false}, {120, 105, true}, {120, 93, false}, {0, 93, true}}},
        {"vertical first from the left, serpentine at the ground",
         [](LaminatedCutValues& v) {
             // From the left the cuts lie at 10 + 12 = 22, then 34 and 46. With vertAvoidXMoves
             // off, the wire cuts across at Y 15 and uses the way up as the second cut, so just
             // the link at the top is a move.
             v.horApply = 0;
             v.verticalFirst = 1;
             v.vertAvoidXMoves = 0;
             v.vertLimit = 1;
             v.vertLimitNumber = 3;
             v.backToHome = 0;
         },
         CPoint2D(0, 0),
         {{0, 120, false},
          {22, 120, false},
          {22, 15, true},
          {34, 15, true},
          {34, 120, true},
          {46, 120, false},
          {46, 15, true}}},
        {"no kerf: the pitch is the thickness",
         [](LaminatedCutValues& v) {
             // The default pitch of 12 is the thickness of 10 plus the kerf of 2. Without the kerf
             // the first cut lies at 110 - 10 = 100.
             v.applyKerf = 0;
             v.vertApply = 0;
             v.horLimit = 1;
             v.horLimitNumber = 1;
             v.backToHome = 0;
         },
         CPoint2D(0, 0),
         {{0, 100, false}, {120, 100, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes a few fields of the defaults, so the values are reset first; otherwise
        // the limits of one case would carry over into the next.
        logic.values = LaminatedCutValues();
        c.set(logic.values);
        ExpectVisits(Make(), c.start, c.visits);
    }
}

TEST_F(LaminatedCut, NothingToCutLeavesThePathEmptyAndValuesAreCorrected)
{
    logic.values.horApply = 0;
    logic.values.vertApply = 0;
    EXPECT_TRUE(Make().empty());
    EXPECT_FALSE(logic.HasPath());
    // The block and the axes are still shown.
    EXPECT_EQ(logic.Preview().GetCurves()->GetSize(), 3);

    // The values are corrected in place before they are stored: block sides below 1 become 1 and
    // thicknesses below 0.5 become 0.5, whether they were small, zero or negative.
    logic.values.blockWidth = 0.2;
    logic.values.blockHeight = -4;
    logic.values.horThickness = 0.1;
    logic.values.vertThickness = 0;
    IniFilePath store;
    logic.WriteSettings(store);
    EXPECT_EQ(logic.values.blockWidth, 1.0);
    EXPECT_EQ(logic.values.blockHeight, 1.0);
    EXPECT_EQ(logic.values.horThickness, 0.5);
    EXPECT_EQ(logic.values.vertThickness, 0.5);
    // A second logic reads the same store, which shows that the corrected thickness was written
    // and not just changed in memory.
    CLaminatedCutLogic again;
    again.ReadSettings(store);
    EXPECT_EQ(again.values.horThickness, 0.5);
    EXPECT_EQ(again.values.horApply, 0);
}

TEST_F(LaminatedCut, AKerfBelowZeroOrValuesThatAreNoNumberAreCorrected)
{
    struct Case {
        const char* name;
        std::function<void(LaminatedCutValues&)> set;
        double kerf, horThickness, blockWidth;
    };
    // Comparisons with this value are false, so a limit written as a simple "less than" test would
    // let it through. The cases expect the lower limit in its place and not the default: a
    // thickness becomes 0.5, not 10.
    const double nan = std::nan("");
    const Case cases[] = {
        {"a kerf below zero", [](LaminatedCutValues& v) { v.kerf = -3; }, 0.0, 10.0, 100.0},
        {"a kerf of no number", [&](LaminatedCutValues& v) { v.kerf = nan; }, 0.0, 10.0, 100.0},
        {"a thickness of no number", [&](LaminatedCutValues& v) { v.horThickness = nan; }, 2.0, 0.5, 100.0},
        {"a block width of no number", [&](LaminatedCutValues& v) { v.blockWidth = nan; }, 2.0, 10.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logic.values = LaminatedCutValues();
        c.set(logic.values);
        logic.WriteSettings(IniFilePath());
        // A value that is still no number would fail here as well, since it equals nothing, not
        // even itself.
        EXPECT_EQ(logic.values.kerf, c.kerf);
        EXPECT_EQ(logic.values.horThickness, c.horThickness);
        EXPECT_EQ(logic.values.blockWidth, c.blockWidth);
    }
}

// More sheets than any machine's travel holds: before, the count overflowed
// an int (or the path grew by millions of moves); now nothing is cut, and the
// user is told.
TEST_F(LaminatedCut, SheetsBeyondEveryMachineAreRefusedWithAMessage)
{
    struct Case {
        const char* name;
        std::function<void(LaminatedCutValues&)> set;
        bool refused;
    };
    // At a pitch of 12 a width of 10^9 asks for about 83 million sheets and a height of 10^13 for
    // about 8 * 10^11, beyond a 32-bit int. What counts is the number of cuts asked for: the same
    // blocks pass when a limit applies or when that direction is off.
    const Case cases[] = {
        {"a block 10^9 mm wide", [](LaminatedCutValues& v) { v.blockWidth = 1e9; }, true},
        {"a block 10^13 mm high", [](LaminatedCutValues& v) { v.blockHeight = 1e13; }, true},
        {"an infinite block", [](LaminatedCutValues& v) { v.blockHeight = HUGE_VAL; }, true},
        {"a high block whose across cuts are limited to 5",
         [](LaminatedCutValues& v) {
             // The standing cuts are off, and the limit keeps its default number, so the height
             // alone does not lead to a refusal.
             v.blockHeight = 1e13;
             v.horLimit = 1;
             v.vertApply = 0;
         },
         false},
        {"a wide block whose standing cuts are not asked",
         [](LaminatedCutValues& v) {
             v.blockWidth = 1e9;
             v.vertApply = 0;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, because a refusal must give exactly one message and an accepted
        // block none.
        TestReporter().messages.clear();
        logic.values = LaminatedCutValues();
        c.set(logic.values);
        const std::vector<Step> steps = Make();
        if (c.refused) {
            EXPECT_TRUE(steps.empty());
            ASSERT_EQ(TestReporter().messages.size(), 1u);
            EXPECT_NE(TestReporter().messages[0].text.find("more travel than any machine"), std::string::npos);
        } else {
            EXPECT_FALSE(steps.empty());
            // Bounds the path to a handful of cuts with their links, so a path that ignored the
            // limit would show at once.
            EXPECT_LT(steps.size(), 40u);
            EXPECT_TRUE(TestReporter().messages.empty());
        }
    }
}

TEST_F(LaminatedCut, HomesFollowThePathsExtents)
{
    CAdvancedPathSettings start = logic.Engine().GetAdvancedSettings();
    start.m_applyHomeIn = 1;
    start.m_applyHomeOut = 1;
    for (int t = 0; t < 2; ++t) {
        // A position of 5 is neither edge of the path, so a home that was not moved can be
        // recognised. It is set for both entries of each array.
        start.m_xHomeIn[t] = 5;
        start.m_xHomeOut[t] = 5;
    }
    logic.Engine().SetAdvancedSettings(start);
    // This refers to the engine's own settings, so the checks below see what each Make changes
    // without asking again.
    const CAdvancedPathSettings& a = logic.Engine().GetAdvancedSettings();
    Make();
    // Start and end at X 0, left of the centre: the left edge of the extents.
    EXPECT_EQ(a.m_xHomeIn[0], 0.0);
    EXPECT_EQ(a.m_xHomeOut[1], 0.0);
    logic.values.backToHome = 0;
    Make();
    EXPECT_EQ(a.m_applyHomeOut, 0) << "no return home: no home-out";
}

TEST_F(LaminatedCut, ControllerFileReplaysThePathWithRapidMoves)
{
    Make();
    IniFilePath store;
    const auto file = TestHome() / "laminated.nc";
    // The path must have been made before, as the writer takes it from the engine. The first 10
    // reappears as the origin in X.
    ASSERT_EQ(foam_cut::WriteApplicationFile(logic.Engine(), 0, 10, 10, file, store), 1);
    EXPECT_EQ(logic.Engine().GetMaterialOriginX(), 10.0);
    EXPECT_NE(ReadBytes(file).find("G0"), std::string::npos) << "the moves are rapid moves";
    if (!HaveGCodeReaders())
        GTEST_SKIP() << "node or the G-code readers are not installed (tools/install-deps.sh)";
    const Replay replay = ReadReplay(file, "X Y U V");
    EXPECT_TRUE(replay.unread.empty()) << replay.unread.front();
    CPointList points;
    // The points cover moves as well as cuts, so the replay must return the rapid moves in their
    // places too.
    logic.Engine().BuildPointList(logic.Engine().GetPath(), points, GetOptions().CuttingToleranceMM, false);
    ASSERT_EQ(replay.left.size(), static_cast<std::size_t>(points.GetSize()));
    for (int i = 0; i < points.GetSize(); ++i) {
        EXPECT_NEAR(replay.left[i].first, points.GetAt(i)->x, 1e-4) << i;
        EXPECT_NEAR(replay.left[i].second, points.GetAt(i)->y, 1e-4) << i;
        EXPECT_EQ(replay.right[i], replay.left[i]) << i;
    }
}

namespace {

// Tests first fill the part of one cell, then Make repeats it over the grid. The part stays in the
// logic, so changing values and calling Make again lays out the same part anew.
class GridCut : public HotwireTest {
protected:
    void SetUp() override
    {
        HotwireTest::SetUp();
        logic.ReadSettings(IniFilePath());
    }
    // Cells of 22 x 20 with spaces of 10 (12 x 10 with the leads).
    void SquareWithLeads(bool leads = true) { AddSquareWithLeads(logic.PartDrawing(), logic.PartPath(), leads); }
    std::vector<Step> Make(GridBlockSizing sizing = GridBlockSizing::Ask)
    {
        // The parts are put in order before the grid is laid, because the cells are sized and
        // filled from them.
        logic.NormalizeParts();
        logic.CreateGridPath(sizing, IniFilePath());
        return StepsOf(logic.Engine().GetPath());
    }
    // Where the contour copies start, in path order.
    static std::vector<CPoint2D> ContourStarts(const std::vector<Step>& steps)
    {
        // Links and joints have two vertices, so the elements with more are the copies of the
        // contour, one for each cell.
        std::vector<CPoint2D> starts;
        for (const Step& s : steps)
            if (s.vertices > 2)
                starts.push_back(s.from);
        return starts;
    }
    CGridCutLogic logic;
};

}  // namespace

TEST_F(GridCut, TwoByTwoRunsTheTopRowRightwardsTheBottomRowBackAndEndsAboveTheBlock)
{
    SquareWithLeads();
    const std::vector<Step> steps = Make();
    // The part of 12 x 10 and the spaces of 10 give cells of 22 x 20; two of them make 44 x 40,
    // and the block's height of 100 leaves a gap of 60 below.
    EXPECT_EQ(logic.CellWidth(), 22.0);
    EXPECT_EQ(logic.CellHeight(), 20.0);
    EXPECT_EQ(logic.GridWidthText(), "44 mm");
    EXPECT_EQ(logic.GridHeightText(), "40 mm");
    EXPECT_EQ(logic.BottomGap(), 60.0);
    ExpectContinuous(steps);
    // The grid's upper-left corner is the block's: (10, 110); cells are 22 x 20.
    const std::vector<CPoint2D> cells = {{17, 100}, {39, 100}, {39, 80}, {17, 80}};
    const std::vector<CPoint2D> starts = ContourStarts(steps);
    ASSERT_EQ(starts.size(), cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i)
        EXPECT_TRUE(Same(starts[i], cells[i])) << i << ": " << starts[i].x << ", " << starts[i].y;
    // From the home above the block's upper-left corner, back to it.
    EXPECT_TRUE(Same(steps.front().from, CPoint2D(0, 120)));
    EXPECT_TRUE(Same(steps.back().to, CPoint2D(0, 120)));
    ExpectLinkStyle(steps.front(), false, 0);
    ExpectLinkStyle(steps.back(), false, steps.size() - 1);
    // Each copy is joined to its cell's upper-left corner; the copies are cuts.
    for (const Step& s : steps)
        EXPECT_TRUE(s.role != 1 || s.colour == 1);
    // Element 0 comes from the home and element 1 enters the foam at the corner. Element 2 follows
    // the cell's left edge down to the height of the lead-in.
    EXPECT_TRUE(Same(steps[1].to, CPoint2D(10, 110))) << "the cut down into the first cell's corner";
    EXPECT_TRUE(Same(steps[2].to, CPoint2D(10, 100))) << "the joint to the lead-in";
    EXPECT_EQ(logic.Engine().Options().rapidLinks, 1);
}

TEST_F(GridCut, OptionsChangeTheLinksAndTheEnd)
{
    struct Case {
        const char* name;
        int applyFast, backToHome, columns;
        int rapidLinks;  // elements with role -1
        CPoint2D end;
    };
    // The end without a return is (0, 90): 10 left of the block, at the top line of the second
    // row, 110 - 20. Leaving out the return also saves one rapid link, 2 instead of 3.
    const Case cases[] = {
        {"fast moves, back home", 1, 1, 2, 3, {0, 120}},
        {"no fast moves: every link cuts", 0, 1, 2, 0, {0, 120}},
        {"no return: ends left of the bottom row's top line", 1, 0, 2, 2, {0, 90}},
        {"one column: every pass leaves to the left", 1, 1, 1, 3, {0, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new logic for each case, since the square is added to the part drawing and would pile
        // up in a shared one.
        CGridCutLogic grid;
        grid.ReadSettings(IniFilePath());
        AddSquareWithLeads(grid.PartDrawing(), grid.PartPath());
        grid.values.applyFast = c.applyFast;
        grid.values.backToHome = c.backToHome;
        grid.values.columns = c.columns;
        CAdvancedPathSettings start = grid.Engine().GetAdvancedSettings();
        start.m_applyHomeOut = 1;
        // The 50 lies away from the path's left edge at 0, so the check below can tell a home-out
        // that was moved from one that was not.
        start.m_xHomeOut[0] = start.m_xHomeOut[1] = 50;
        grid.Engine().SetAdvancedSettings(start);
        const CAdvancedPathSettings& a = grid.Engine().GetAdvancedSettings();
        grid.NormalizeParts();
        grid.CreateGridPath(GridBlockSizing::Ask, IniFilePath());
        const std::vector<Step> steps = StepsOf(grid.Engine().GetPath());
        ExpectContinuous(steps);
        int rapid = 0;
        for (const Step& s : steps)
            rapid += s.role == -1 ? 1 : 0;
        EXPECT_EQ(rapid, c.rapidLinks);
        EXPECT_TRUE(Same(steps.back().to, c.end)) << steps.back().to.x << ", " << steps.back().to.y;
        if (c.backToHome) {
            EXPECT_EQ(a.m_xHomeOut[0], 0.0) << "home-out at the path's left edge";
        } else {
            EXPECT_EQ(a.m_applyHomeOut, 0);
        }
    }
}

TEST_F(GridCut, AShortPartPathIsEnteredAtTheCellsLowerLeftCorner)
{
    SquareWithLeads(false);
    const std::vector<Step> steps = Make();
    // Cells of 20 x 20 whose top row's lower-left corners are at Y 90.
    const std::vector<CPoint2D> starts = ContourStarts(steps);
    // Without leads the cell is 20 x 20 and the part starts 5 inside it, at 10 + 5 = 15. The entry
    // is at the lower left corner, 110 - 20 = 90, and not at the upper one as with leads.
    ASSERT_EQ(starts.size(), 4U);
    EXPECT_TRUE(Same(starts[0], CPoint2D(15, 100))) << "the copy keeps its own start";
    EXPECT_TRUE(Same(steps[1].to, CPoint2D(10, 90)));
}

TEST_F(GridCut, ASmallBlockGrowsOnOpeningAndIsAskedAboutFromTheButton)
{
    SquareWithLeads();
    logic.values.blockWidth = 20;
    logic.values.blockHeight = 100;
    // Two cells of 22 need 44, and the width grows to 45, 1 more than the grid. Growing asks
    // nothing; the height of 100 already holds the 40 of the rows.
    Make(GridBlockSizing::Grow);
    EXPECT_EQ(logic.values.blockWidth, 45.0);
    EXPECT_EQ(logic.values.blockHeight, 100.0) << "a block that is large enough keeps its size";
    TestReporter().messages.clear();
    Make(GridBlockSizing::Ask);
    EXPECT_TRUE(TestReporter().messages.empty()) << "values that fit ask nothing";

    for (const bool yes : {false, true}) {
        // Both values are set again in each pass, because an answer of yes changes the width.
        // Three columns need 66, so the width of 45 leads to the question, and yes makes it 67.
        logic.values.columns = 3;
        logic.values.blockWidth = 45;
        TestReporter().messages.clear();
        TestReporter().answers = {yes};
        const std::vector<Step> steps = Make(GridBlockSizing::Ask);
        ASSERT_EQ(TestReporter().messages.size(), 1U);
        EXPECT_EQ(TestReporter().messages[0].id, CGridCutLogic::kTooSmallBlock);
        EXPECT_EQ(logic.values.blockWidth, yes ? 67.0 : 45.0);
        EXPECT_EQ(ContourStarts(steps).size(), 6U) << "the grid is built either way";
    }
    IniFilePath store;
    // Counts and sizes below 1 are raised to 1 on storing, which keeps at least one cell and a
    // block with an extent.
    logic.values.columns = 0;
    logic.values.rows = -2;
    logic.values.blockHeight = 0;
    logic.WriteSettings(store);
    EXPECT_EQ(logic.values.columns, 1);
    EXPECT_EQ(logic.values.rows, 1);
    EXPECT_EQ(logic.values.blockHeight, 1.0);
}

TEST_F(GridCut, TheSimpleCutsPathIsRepeatedInEveryCell)
{
    // Declared before the simple cut that gets its address, so it is destroyed after it.
    CCadDrawing source;
    source.Attach("", std::make_unique<CQVKCurves>());
    AddSquare(*source.GetCurves(), 0, 0, 10);
    CSimpleCutLogic simple;
    simple.ReadSettings(IniFilePath());
    simple.SetSource(&source);
    simple.values.applyKerf = 0;
    ASSERT_TRUE(simple.CreateCutPath(IniFilePath()));
    // Taken before the path is handed over, as the reference for the size of the part path in the
    // grid.
    const int partElements = simple.Engine().GetPath().GetSize();
    CPointList dwell;
    // A single dwell point makes the later count plain: 1 point in 2 x 2 cells gives 4.
    dwell.AddPoint(3, 4);
    simple.Engine().SetDwellPoints(dwell);
    logic.FillFromCut(simple.Parts(), simple.Engine(), 0.0);
    EXPECT_EQ(logic.PartPath().GetSize(), partElements);
    EXPECT_EQ(logic.Engine().GetMode(), simple.Engine().GetMode());
    const std::vector<Step> steps = Make();
    ExpectContinuous(steps);
    const int perCell = logic.CellPath().GetSize();
    // A part of more than two elements gets two more in each cell, while a shorter one is taken as
    // it is.
    EXPECT_EQ(perCell, partElements > 2 ? partElements + 2 : partElements);
    EXPECT_EQ(logic.Engine().GetDwellPoints().GetSize(), 4) << "one dwell point per cell";
    EXPECT_TRUE(Same(steps.back().to, CPoint2D(0, 120)));
    // The preview: block, two axes, the part in four cells, the path.
    EXPECT_EQ(logic.Preview().GetCurves()->GetSize(), 3 + 4 + static_cast<int>(steps.size()));
}
