// The fast region commands (F_REGION, F_REGION_AI, F_UNION, F_SUBTRACT,
// F_INTERSECT) on the selected or most recent entity.

#include "tests/cad/commands/RegionTestSupport.h"

#include "core/geometry/CPointList.h"
#include "core/model/entities/CRegion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using FastFixture = RegionSquaresFixture;

// Two squares 10 wide overlapping by 5 x 5 (a, then b the most recent); the
// reference is b unless a is selected.
TEST(RegionFast, BooleansOnTheSelectedOrMostRecentRegion)
{
    struct Case {
        const char* keyword;
        bool selectA;  // a selected as the reference
        const char* message;
        int regions;
        double area;
    };
    const std::vector<Case> cases{
        {"F_UNION", false, "United 2 Regions in 1 region(s)", 1, 175.0},
        {"F_UNION", true, "United 2 Regions in 1 region(s)", 1, 175.0},
        {"F_SUBTRACT", false, "Subtract 1 regions from 1 region(s)", 1, 75.0},
        {"F_INTERSECT", true, "Intersecated 2 regions to 1 region(s)", 1, 25.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + (c.selectA ? " with a selected" : " on the newest"));
        FastFixture f;
        CCurve& a = f.AddSquareRegion(0, 0, 10);
        f.AddSquareRegion(5, 5, 10);
        f.drawing.ResetUndoStep();
        if (c.selectA)
            a.SetSelected(true, 1);
        f.core->RunCommandString(c.keyword);
        EXPECT_TRUE(f.PaneHas(c.message)) << f.Text();
        EXPECT_EQ(static_cast<int>(f.Regions().size()), c.regions);
        EXPECT_NEAR(f.TotalArea(), c.area, 1e-9);
        EXPECT_EQ(f.core->GetCommandId(), 0);
        // One undo step gives the two squares back.
        f.drawing.Undo();
        EXPECT_EQ(f.Regions().size(), 2u);
        EXPECT_NEAR(f.TotalArea(), 200.0, 1e-9);
    }
}

TEST(RegionFast, BooleansRefuseWithoutOneReferenceOverOthers)
{
    struct Case {
        const char* name;
        bool apart;      // the squares do not overlap
        bool selectTwo;  // both selected
        const char* message;
    };
    const std::vector<Case> cases{
        {"apart", true, false, "The Selected or Last drawn Region has no underlying Regions."},
        {"two selected", false, true, "You can select only 1 Region for this function."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FastFixture f;
        CCurve& a = f.AddSquareRegion(0, 0, 10);
        CCurve& b = f.AddSquareRegion(c.apart ? 50 : 5, 5, 10);
        if (c.selectTwo) {
            a.SetSelected(true, 1);
            b.SetSelected(true, 1);
        }
        f.core->RunCommandString("F_UNION");
        EXPECT_TRUE(f.PaneHas(c.message)) << f.Text();
        EXPECT_EQ(f.Regions().size(), 2u);
        EXPECT_NEAR(f.TotalArea(), 200.0, 1e-9);
    }
}

TEST(RegionFast, RegionOfTheMostRecentClosedEntity)
{
    FastFixture f;
    f.AddSquareOutline(0, 0, 20);
    f.AddLine(50, 0, 80, 0);  // open: not a source
    f.drawing.ResetUndoStep();
    f.core->RunCommandString("F_REGION");
    EXPECT_TRUE(f.PaneHas("1 Region(s) created")) << f.Text();
    ASSERT_EQ(f.Regions().size(), 1u);
    EXPECT_NEAR(f.TotalArea(), 400.0, 1e-9);
    EXPECT_EQ(f.Curves().CountLive(), 2);
    f.drawing.Undo();
    EXPECT_TRUE(f.Regions().empty());
    EXPECT_EQ(f.Curves().CountLive(), 2);
}

TEST(RegionFast, RegionOfASelectedOpenEntityIsRefused)
{
    FastFixture f;
    CCurve& line = f.AddLine(50, 0, 80, 0);
    line.SetSelected(true, 1);
    f.core->RunCommandString("F_REGION");
    EXPECT_TRUE(f.PaneHas("No Region created")) << f.Text();
    EXPECT_TRUE(f.Regions().empty());
    EXPECT_EQ(f.Curves().CountLive(), 1);
}

// Two regions hold the square: the most recent one takes it, though the older
// one would too; with no region around it nothing changes.
TEST(RegionFast, IslandGoesToTheMostRecentRegionThatTakesIt)
{
    FastFixture f;
    CCurve& older = f.AddSquareRegion(0, 0, 100);
    CCurve& newer = f.AddSquareRegion(20, 20, 60);
    const int32_t olderId = older.id, newerId = newer.id;
    f.AddSquareOutline(40, 40, 10);
    f.drawing.ResetUndoStep();
    f.core->RunCommandString("F_REGION_AI");
    EXPECT_TRUE(f.PaneHas("1 objects converted to island")) << f.Text();
    EXPECT_TRUE(f.PaneHas("Added a new Island to Region")) << f.Text();
    EXPECT_EQ(GetIslandCount(*f.Curves().FindCurveById(newerId)), 1);
    EXPECT_EQ(GetIslandCount(*f.Curves().FindCurveById(olderId)), 0);
    EXPECT_EQ(f.Curves().CountLive(), 2);

    FastFixture g;
    g.AddSquareRegion(0, 0, 10);
    g.AddSquareOutline(40, 40, 10);
    g.core->RunCommandString("F_REGION_AI");
    EXPECT_TRUE(g.PaneHas("No Island added")) << g.Text();
    EXPECT_EQ(g.Curves().CountLive(), 2);
    EXPECT_EQ(GetIslandCount(*g.Regions()[0]), 0);
}

}  // namespace
