// The region booleans: regions selected at step 0, Enter runs the
// operation; the result replaces the sources in one undo step.

#include "tests/cad/commands/RegionTestSupport.h"

#include "core/geometry/CPointList.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/TextLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct RegionCommandFixture : RegionSquaresFixture {
    // The keyword, then the regions picked and Enter.
    void Run(const std::string& keyword, const std::vector<CCurve*>& picks)
    {
        core->RunCommandString(keyword);
        for (CCurve* c : picks)
            c->SetSelected(true, 1);
        core->RunCommandString("");
    }
};

struct BooleanCase {
    const char* keyword;
    int picked;           // the squares picked at the first selection (a at 0,0 and b at 5,5)
    bool second;          // b picked at a second selection
    const char* message;  // the command line's last message
    int regions;          // live regions afterwards
    double area;          // their area
};

TEST(RegionCommands, BooleansOfTwoOverlappingSquares)
{
    const std::vector<BooleanCase> cases{
        {"UNION", 2, false, "United 2 Regions in 1 region(s)", 1, 175.0},
        {"UNION", 1, false, "You selected a wrong region number", 2, 200.0},
        {"INTERSECT", 2, false, "Intersecated 2 regions to 1 region(s)", 1, 25.0},
        {"INTERSECT", 1, false, "You selected a wrong region number", 2, 200.0},
        {"SUBTRACT", 1, true, "Subtract 1 regions from 1 region(s)", 1, 75.0},
        {"INTERSECT_1MUL", 1, true, "Intersecated 2 regions to 1 region(s)", 1, 25.0},
    };
    for (const BooleanCase& c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + " of " + std::to_string(c.picked));
        RegionCommandFixture f;
        CCurve& a = f.AddSquareRegion(0, 0, 10);
        CCurve& b = f.AddSquareRegion(5, 5, 10);
        f.drawing.ResetUndoStep();
        std::vector<CCurve*> picks{&a};
        if (c.picked == 2)
            picks.push_back(&b);
        f.Run(c.keyword, picks);
        if (c.second) {
            b.SetSelected(true, 1);
            f.core->RunCommandString("");
        }
        EXPECT_TRUE(f.PaneHas(c.message)) << f.Text();
        EXPECT_EQ(static_cast<int>(f.Regions().size()), c.regions);
        EXPECT_NEAR(f.TotalArea(), c.area, 1e-9);
        EXPECT_EQ(f.core->GetCommandId(), 0);
    }
}

// One undo step takes the union back to the two squares.
TEST(RegionCommands, UndoOfUnionGivesBackTheSources)
{
    RegionCommandFixture f;
    CCurve& a = f.AddSquareRegion(0, 0, 10);
    CCurve& b = f.AddSquareRegion(5, 5, 10);
    f.drawing.ResetUndoStep();
    f.Run("UNION", {&a, &b});
    ASSERT_EQ(f.Regions().size(), 1u);
    f.drawing.Undo();
    EXPECT_EQ(f.Regions().size(), 2u);
    EXPECT_NEAR(f.TotalArea(), 200.0, 1e-9);
}

// Two regions apart: both go and nothing comes.
TEST(RegionCommands, IntersectOfDisjointRegionsLeavesNone)
{
    RegionCommandFixture f;
    CCurve& a = f.AddSquareRegion(0, 0, 10);
    CCurve& b = f.AddSquareRegion(50, 0, 10);
    f.drawing.ResetUndoStep();
    f.Run("INTERSECT", {&a, &b});
    EXPECT_TRUE(f.PaneHas("Intersecated 2 regions to 0 region(s)")) << f.Text();
    EXPECT_TRUE(f.Regions().empty());
}

}  // namespace

namespace {

// REGION from four lines, then an island from a closed polyline inside it;
// an empty selection ends the loop.
TEST(RegionCommands, RegionFromObjectsThenIslands)
{
    RegionCommandFixture f;
    std::vector<CCurve*> sides{&f.AddLine(0, 0, 100, 0), &f.AddLine(100, 0, 100, 60), &f.AddLine(100, 60, 0, 60),
                               &f.AddLine(0, 60, 0, 0)};
    CCurve* hole = f.Curves().AddNewCurve(nullptr);
    hole->BeginPolyline(40, 20);
    hole->AddPoint(60, 20);
    hole->AddPoint(60, 40);
    hole->AddPoint(40, 40);
    hole->AddPoint(40, 20);
    const int32_t holeId = hole->id;
    f.drawing.ResetUndoStep();
    f.Run("REGION", sides);
    EXPECT_TRUE(f.PaneHas("4 objects converted to 1 Region")) << f.Text();
    ASSERT_EQ(f.Regions().size(), 1u);
    EXPECT_EQ(f.Curves().CountLive(), 2);
    EXPECT_EQ(f.State().resumeStep, 214);
    f.Curves().FindCurveById(holeId)->SetSelected(true, 1);
    f.core->RunCommandString("");
    EXPECT_TRUE(f.PaneHas("1 objects converted to island")) << f.Text();
    EXPECT_TRUE(f.PaneHas("Added a new Island to Region"));
    ASSERT_EQ(f.Regions().size(), 1u);
    EXPECT_EQ(GetIslandCount(*f.Regions()[0]), 1);
    EXPECT_NEAR(f.TotalArea(), 6000.0 - 400.0, 1e-9);
    EXPECT_TRUE(f.Curves().FindCurveById(holeId)->IsErased());
    // Nothing selected: the loop ends.
    f.core->RunCommandString("");
    EXPECT_EQ(f.core->GetCommandId(), 0);
    EXPECT_EQ(f.State().resumeStep, 0);
}

// Objects that close nothing: no region, nothing deleted.
TEST(RegionCommands, OpenObjectsMakeNoRegion)
{
    RegionCommandFixture f;
    std::vector<CCurve*> sides{&f.AddLine(0, 0, 100, 0), &f.AddLine(100, 0, 100, 60)};
    f.Run("REGION", sides);
    EXPECT_TRUE(f.PaneHas("Selected objects don't create a valid region boundary.....")) << f.Text();
    EXPECT_TRUE(f.Regions().empty());
    EXPECT_EQ(f.Curves().CountLive(), 2);
}

// A region with one island: REGION_DI deletes it at once; REGION_DIP also
// leaves its outline as a new polyline.
TEST(RegionCommands, DeleteTheOnlyIsland)
{
    for (const char* keyword : {"REGION_DI", "REGION_DIP"}) {
        SCOPED_TRACE(keyword);
        RegionCommandFixture f;
        CCurve& r = f.AddSquareRegion(0, 0, 100);
        CPointList p;
        p.AddPoint(40, 40);
        p.AddPoint(60, 40);
        p.AddPoint(60, 60);
        p.AddPoint(40, 60);
        CCurve island(-1);
        ASSERT_TRUE(MakeRegionFromPoints(island, p, true, false, false));
        CCurve outline(-1);
        outline.Copy(island);
        ASSERT_TRUE(RegionPolylineFromCurve(island, outline, false, false));
        ASSERT_TRUE(AddIsland(r, outline, true, false, false));
        f.drawing.ResetUndoStep();
        r.SetSelected(true, 1);
        f.core->RunCommandString(keyword);
        EXPECT_TRUE(f.PaneHas("Island deleted")) << f.Text();
        EXPECT_EQ(GetIslandCount(r), 0);
        const bool polyline = std::string(keyword) == "REGION_DIP";
        EXPECT_EQ(f.Curves().CountLive(), polyline ? 2 : 1);
        if (polyline) {
            CCurve* last = f.Curves().GetAt(f.Curves().GetSize() - 1);
            EXPECT_EQ(last->GetKind(), CurveKind::Polyline);
            EXPECT_NEAR(CCurve::GetPathArea(last->GetPath(1), true), 400.0, 1e-9);
        }
    }
}

}  // namespace

// A single-line text picked as an island boundary: its box becomes the
// island and the text stays where it was.
TEST(RegionCommands, SingleLineTextLendsItsBoxAsAnIsland)
{
    RegionCommandFixture f;
    std::vector<CCurve*> sides{&f.AddLine(0, 0, 100, 0), &f.AddLine(100, 0, 100, 100), &f.AddLine(100, 100, 0, 100),
                               &f.AddLine(0, 100, 0, 0)};
    CCurve* text = f.Curves().AddNewCurve(nullptr);
    TextParams p;
    p.content = "Label";
    p.height = 10.0;
    p.insertPoint = CPoint2D(20.0, 40.0);
    MakeText(*text, p);
    const int32_t textId = text->id;
    const CRect2D box = text->GetExtents();
    f.drawing.ResetUndoStep();
    f.Run("REGION", sides);
    ASSERT_EQ(f.Regions().size(), 1u);
    f.Curves().FindCurveById(textId)->SetSelected(true, 1);
    f.core->RunCommandString("");
    EXPECT_TRUE(f.PaneHas("1 objects converted to island")) << f.Text();
    EXPECT_TRUE(f.PaneHas("Added a new Island to Region")) << f.Text();
    ASSERT_EQ(GetIslandCount(*f.Regions()[0]), 1);
    EXPECT_NEAR(f.TotalArea(), 10000.0 - box.Width() * box.Height(), 1e-6);
    CCurve* kept = f.Curves().FindCurveById(textId);
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(kept->IsErased());
    EXPECT_EQ(kept->GetKind(), CurveKind::Text);
}
