// The outlines the parting plane cuts out of a part, for each plane, with
// holes of the cross-section dropped; the plate that shows the plane; and a
// mold shaped around the one outline.

#include "mesh/tools/MoldSections.h"

#include "tests/mesh/tools/ToolFixtures.h"

#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

using namespace tools_test;

namespace {

using Box = std::array<double, 6>;

// Boxes in one solid; a box marked hollow is a closed cavity (its triangles turned inward).
void AddBoxes(CStlSolid& solid, const std::vector<std::pair<Box, bool>>& boxes)
{
    // Each box is built in an array of its own so that only its triangles are turned when it is a
    // cavity. Swapping two corners reverses the winding and with it the side the triangle faces.
    for (const auto& [b, cavity] : boxes) {
        C3DTriangleArray triangles;
        mesh_test::AddBox(triangles, b[0], b[1], b[2], b[3], b[4], b[5]);
        for (const auto& t : triangles) {
            if (cavity)
                std::swap(t->vertices[1], t->vertices[2]);
            solid.triangles.AddTriangle(t->vertices[0], t->vertices[1], t->vertices[2]);
        }
    }
    solid.triangles.extents.Reset();
    solid.Reset();
}

struct Extent {
    double x0, y0, x1, y1;
};

// Sorts each pair of edges, so the result does not depend on whether top or bottom is the larger
// y: top 50 and bottom 0 still give y0 = 0 and y1 = 50.
Extent ExtentOf(CCurve& curve)
{
    const CRect2D r = curve.GetExtents();
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

}  // namespace

TEST(MoldSections, OuterOutlinesInPlaneCoordinates)
{
    struct Case {
        const char* what;
        std::vector<std::pair<Box, bool>> boxes;
        MoldPlane plane;
        double distance;
        bool found;
        std::vector<Extent> outlines;  // largest first
    };
    // Placed away from the origin on purpose of the check: outlines that start at 0 show that
    // plane coordinates count from the part's lower corner, while the plane's distance stays in
    // the part's own coordinates, such as 50 between z 30 and 70.
    const Box part = {10, 20, 30, 110, 70, 70};  // 100 x 50 x 40
    // The plane at 90 lies above the top at 70 and gives no outline. The cavity spans z 40 to 60,
    // so the plane at 50 does cut it, yet its 60 x 20 outline must be missing. Of the two pieces,
    // the 60 x 30 one comes before the 20 x 30 one.
    const Case cases[] = {
        {"XY through the middle", {{part, false}}, MoldPlane::XY, 50, true, {{0, 0, 100, 50}}},
        {"XZ: x and z", {{part, false}}, MoldPlane::XZ, 45, true, {{0, 0, 100, 40}}},
        {"YZ: y and z", {{part, false}}, MoldPlane::YZ, 60, true, {{0, 0, 50, 40}}},
        {"beside the part", {{part, false}}, MoldPlane::XY, 90, false, {}},
        {"the inner outline of a cavity goes",
         {{part, false}, {{30, 35, 40, 90, 55, 60}, true}},
         MoldPlane::XY,
         50,
         true,
         {{0, 0, 100, 50}}},
        {"two pieces give two",
         {{{0, 0, 0, 60, 30, 20}, false}, {{80, 0, 0, 100, 30, 20}, false}},
         MoldPlane::XY,
         10,
         true,
         {{0, 0, 60, 30}, {80, 0, 100, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CStlSolid solid;
        AddBoxes(solid, c.boxes);
        CQVKCurves sections;
        EXPECT_EQ(ComputeMoldSections(solid, c.plane, c.distance, sections), c.found);
        // Has to stop the test on a mismatch, because the loop below uses the same index for the
        // expected outlines.
        ASSERT_EQ(sections.GetSize(), static_cast<int>(c.outlines.size()));
        for (int i = 0; i < sections.GetSize(); ++i) {
            const Extent e = ExtentOf(*sections.GetAt(i));
            EXPECT_NEAR(e.x0, c.outlines[i].x0, 1e-6) << i;
            EXPECT_NEAR(e.y0, c.outlines[i].y0, 1e-6) << i;
            EXPECT_NEAR(e.x1, c.outlines[i].x1, 1e-6) << i;
            EXPECT_NEAR(e.y1, c.outlines[i].y1, 1e-6) << i;
        }
    }
}

TEST(MoldSections, CentreAndPlate)
{
    CStlSolid solid;
    AddBoxes(solid, {{{10, 20, 30, 110, 70, 70}, false}});
    struct Case {
        MoldPlane plane;
        double centre;
        Box plate;
    };
    // The centre is the middle of the part across the plane: (30 + 70) / 2 = 50 for XY, (20 + 70)
    // / 2 = 45 for XZ and (10 + 110) / 2 = 60 for YZ. The plate is 0.1 thick to either side of it
    // and 10 larger than the part all round.
    const Case cases[] = {
        {MoldPlane::XY, 50, {0, 10, 49.9, 120, 80, 50.1}},
        {MoldPlane::XZ, 45, {0, 44.9, 20, 120, 45.1, 80}},
        {MoldPlane::YZ, 60, {59.9, 10, 20, 60.1, 80, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.plane));
        EXPECT_NEAR(MoldPlaneCentre(solid, c.plane), c.centre, 1e-9);
        CStlSolid plate;
        MakeMoldPlate(solid, c.plane, c.centre, plate);
        plate.InvalidateCache();
        const C3DBox b = plate.GetExtents();
        const double got[6] = {b.minX, b.minY, b.minZ, b.maxX, b.maxY, b.maxZ};
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(got[k], c.plate[static_cast<std::size_t>(k)], 1e-9) << k;
    }
}

class ShapedMoldTest : public ToolTest {};

TEST_F(ShapedMoldTest, ShapedAroundTheOneSection)
{
    CStlFile part;
    AddBoxes(*part.solids.AddNewSolid(), {{{0, 0, 0, 100, 50, 40}, false}});
    CQVKCurves sections;
    ASSERT_TRUE(ComputeMoldSections(*part.solids[0], MoldPlane::XY, 20, sections));
    ASSERT_EQ(sections.GetSize(), 1);
    // No borders are set: with this shape the offset of 10 gives the size, 100 + 20 = 120 by 50 +
    // 20 = 70.
    MoldSettings s;
    s.distance = 20;
    s.shape = MoldShape::AroundSection;
    s.offset = 10;
    s.heightA = s.heightB = 21;
    CMoldBuilder builder;
    ASSERT_TRUE(builder.Build(part, {sections.GetAt(0)}, s));
    EXPECT_EQ(GetIslandCount(*builder.outline), 0);
    EXPECT_EQ(builder.sectionRegions.GetSize(), 1);
    const Extent e = ExtentOf(*builder.outline);
    EXPECT_NEAR(e.x1 - e.x0, 120.0, 1e-6);
    EXPECT_NEAR(e.y1 - e.y0, 70.0, 1e-6);
    // The outline grown by 10 has round corners: less than the 120 x 70 box.
    const double cavity = 100.0 * 50.0 * 20.0;
    const double volume = mesh_test::Volume(*builder.moldA.solids[0]);
    // A block with sharp corners would have exactly 176400 - 100000 = 76400 and fail here.
    EXPECT_LT(volume, 120.0 * 70.0 * 21.0 - cavity);
    // Rounding replaces four 10 x 10 corner squares by four quarter circles of radius 10, leaving
    // an area of about 8314. One percent is allowed off the block because flat triangles only
    // approximate the arcs, which puts the lower limit near 72851.
    EXPECT_GT(volume, (120.0 * 70.0 - 4 * 100.0 + 3.14159 * 100.0) * 21.0 * 0.99 - cavity);

    // Two sections leave no shaped mold.
    CQVKCurves two;
    CStlFile pieces;
    AddBoxes(*pieces.solids.AddNewSolid(), {{{0, 0, 0, 60, 30, 20}, false}, {{80, 0, 0, 100, 30, 20}, false}});
    ASSERT_TRUE(ComputeMoldSections(*pieces.solids[0], MoldPlane::XY, 10, two));
    s.distance = 10;
    // Uses the builder that still holds the molds of the successful build, so the empty mold A
    // below shows that a refused build also drops earlier results.
    EXPECT_FALSE(builder.Build(pieces, {two.GetAt(0), two.GetAt(1)}, s));
    EXPECT_TRUE(builder.moldA.solids.empty());
}
