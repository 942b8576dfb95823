// The cut region of a section: the walk around a point among lines, and the
// section evaluation that judges a set of rotations.

#include "cam/parts3d/CStlPart.h"
#include "platform/base/Cancellation.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

// Checks how the cut region of a section is found, first on bare lines and then on whole box
// parts. Square supplies lines for the walk; its overshoot runs each side past both corners, so
// that lines cross there instead of meeting end to end. The part tests centre a box on the axis,
// cut or evaluate it at chosen heights, and compare areas that can be worked out by hand. Results
// are stored in the sections themselves, as state and areas, and summed in their array. The last
// test follows the cube into a 3D mesh.
std::vector<StlLine> Square(double x0, double y0, double x1, double y1, double overshoot)
{
    return {
        {CPoint2D(x0 - overshoot, y0), CPoint2D(x1 + overshoot, y0)},
        {CPoint2D(x1, y0 - overshoot), CPoint2D(x1, y1 + overshoot)},
        {CPoint2D(x1 + overshoot, y1), CPoint2D(x0 - overshoot, y1)},
        {CPoint2D(x0, y1 + overshoot), CPoint2D(x0, y0 - overshoot)},
    };
}

// The cube ends up from -20 to 20 in X and Y and from 0 to 40 in Z. When Compute fails,
// ASSERT_TRUE leaves only this helper; the calling test still runs on.
void MakeComputedCube(CStlPart& part, int rotations)
{
    part.solid.MakeBox(40.0, 40.0, 40.0);
    part.solid.Reset();
    part.CenterOnAxis();
    part.sectionAccuracy = 3;
    part.rotationsNumber = rotations;
    ASSERT_TRUE(part.Compute());
}

}  // namespace

TEST(StlPartRegions, WalkFindsTheCellAroundThePoint)
{
    struct Case {
        const char* name;
        std::vector<StlLine> lines;
        CPoint2D centre;
        std::optional<double> area;
    };
    // The divider at x = 10 splits the 20 x 10 rectangle into two cells of 10 x 10. An area of 200
    // would mean that the walk ran past the divider.
    std::vector<StlLine> twoCells = Square(0, 0, 20, 10, 5);
    twoCells.push_back({CPoint2D(10, -5), CPoint2D(10, 15)});
    std::vector<StlLine> dangling = Square(0, 0, 10, 10, 0);
    dangling.push_back({CPoint2D(5, 5), CPoint2D(8, 6)});
    const std::vector<Case> cases = {
        {"square with overshoot", Square(0, 0, 10, 10, 3), CPoint2D(5, 5), 100.0},
        {"left cell of two", twoCells, CPoint2D(3, 5), 100.0},
        {"right cell of two", twoCells, CPoint2D(17, 5), 100.0},
        {"a loose line inside is passed", dangling, CPoint2D(2, 8), 100.0},
        {"no line", {}, CPoint2D(0, 0), std::nullopt},
        {"outside every cell", Square(0, 0, 10, 10, 0), CPoint2D(-5, 5), std::nullopt},
        {"lines that close no cell",
         {{CPoint2D(1, -5), CPoint2D(1, 5)}, {CPoint2D(2, -5), CPoint2D(2, 5)}},
         CPoint2D(0, 0),
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<StlContour> region = TraceRegionAroundPoint(c.centre, c.lines);
        // Presence is compared first: past this line a region implies an expected area, so reading
        // the optional below is valid.
        ASSERT_EQ(region.has_value(), c.area.has_value());
        if (region) {
            EXPECT_NEAR(std::abs(ContourSignedArea(*region)), *c.area, 1e-9);
            // Clockwise: the point stays on the right of the walk.
            EXPECT_LT(ContourSignedArea(*region), 0.0);
            EXPECT_TRUE(ContourContainsPoint(*region, c.centre.x, c.centre.y));
        }
    }
}

TEST(StlPartRegions, SquareWiresLeaveTheCubeStanding)
{
    // Multiples of four keep the directions of the four faces among the even rotations. The
    // further wires touch the cube only at its corners and take nothing off 40 x 40 = 1600.
    for (int n : {4, 8, 16}) {
        SCOPED_TRACE(n);
        CStlPart part;
        MakeComputedCube(part, n);
        CSlicesStlArray sections;
        ASSERT_TRUE(part.MakeSections(sections, 5));
        ASSERT_TRUE(part.EvaluateSections(sections, false));
        EXPECT_EQ(sections.failedSections, 0);
        for (int i = 0; i < sections.GetSize(); ++i) {
            EXPECT_NEAR(sections[i].sectionArea, 1600.0, 1e-6);
            EXPECT_NEAR(sections[i].cutRegionArea, 1600.0, 1e-6) << i;
        }
        EXPECT_NEAR(sections.totalCutRegionArea, 5 * 1600.0, 1e-5);
    }
}

TEST(StlPartRegions, WithoutRotationsTheFrameIsTheCutRegion)
{
    CStlPart part;
    part.solid.MakeBox(40.0, 20.0, 10.0);
    part.solid.Reset();
    part.CenterOnAxis();
    CSliceStl s;
    s.height = 5.0;
    ASSERT_TRUE(part.ComputeSectionRegions(s));
    EXPECT_EQ(s.state, SectionState::Computed);
    // The extents grown by 20 % of their size on each side: 56 x 28.
    EXPECT_NEAR(s.cutRegionArea, 56.0 * 28.0, 1e-6);
}

TEST(StlPartRegions, AFailedSectionIsMarkedAndLeftOutOfTheTotal)
{
    CStlPart part;
    MakeComputedCube(part, 4);
    CSlicesStlArray sections;
    ASSERT_TRUE(part.MakeSections(sections, 3));
    // A region far outside the frame: no cell holds its centre. This once
    // counted -1.0 into the total, which made the worst result look best.
    StlContour far;
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{900, 900}, {910, 900}, {910, 910}, {900, 910}})
        far.AddPoint(x, y);
    CloseContour(far);
    // The centre (905, 905) is far beyond this cube's frame, which reaches 20 + 8 = 28. One region
    // that cannot be traced is enough to fail its section.
    sections[1].regionCopies.push_back(far);
    EXPECT_FALSE(part.EvaluateSections(sections, false));
    EXPECT_EQ(sections.failedSections, 1);
    EXPECT_EQ(sections[1].state, SectionState::Failed);
    // The first and last sections still count, although the evaluation as a whole returned false.
    EXPECT_NEAR(sections.totalCutRegionArea, 2 * 1600.0, 1e-6);
}

TEST(StlPartRegions, TangentCutOfTheCube)
{
    CStlPart part;
    MakeComputedCube(part, 8);
    CSliceStl s;
    s.height = 20.0;
    ASSERT_TRUE(part.ComputeSectionTangentCut(s));
    ASSERT_EQ(s.cutRegions.size(), 1u);
    EXPECT_NEAR(std::abs(ContourSignedArea(s.cutRegions[0])), 1600.0, 1e-6);
}

TEST(StlPartRegions, CutPartMeshSpansThePartLessOneMillimetreAtEachEnd)
{
    CStlPart part;
    MakeComputedCube(part, 4);
    int refreshes = 0, finals = 0;
    ASSERT_TRUE(part.BuildFinalSolid([&](bool final) { final ? ++finals : ++refreshes; }));
    EXPECT_EQ(part.cutMeshBuilt, 1);
    EXPECT_EQ(finals, 1);
    // Integer division gives 79. Refreshes and the single final call are counted apart, so a final
    // call reported as a refresh would break both counts.
    EXPECT_EQ(refreshes, (800 - 1) / 10);
    ASSERT_GT(part.cutMesh.triangles.GetSize(), 0);
    const C3DBox box = part.cutMesh.GetExtents();
    EXPECT_NEAR(box.maxZ, 39.0, 1e-9);
    EXPECT_NEAR(box.minZ, 1.0, 1e-9);
    EXPECT_NEAR(box.minX, -20.0, 1e-6);
    EXPECT_NEAR(box.maxY, 20.0, 1e-6);

    // A stop keeps what was built and still marks the mesh built.
    CancellationToken stop;
    // Cancelled before the build starts, so no triangle is made and those of the first build are
    // gone. The result is still true: a caller must look at the token or the mesh to tell a stop
    // from a full build.
    stop.Cancel();
    ASSERT_TRUE(part.BuildFinalSolid({}, &stop));
    EXPECT_EQ(part.cutMesh.triangles.GetSize(), 0);
    EXPECT_EQ(part.cutMeshBuilt, 1);
}
