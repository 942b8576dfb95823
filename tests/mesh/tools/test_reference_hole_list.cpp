// The hole list of a mold: automatic places on box outlines and along a
// shrunk outline, the check's deletions, merges and corrections, and the
// holes that could not be drilled named by their index.

#include "mesh/tools/CReferenceHoleList.h"

#include "mesh/CStlFile.h"
#include "tests/mesh/tools/ToolFixtures.h"

#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

using namespace tools_test;

namespace {

// A w x h rectangle with its lower left corner at the origin, turned into a region. The checks are
// EXPECT because the ASSERT macros return without a value and cannot be used in a function that
// returns one.
std::unique_ptr<CCurve> RectangleRegion(double w, double h)
{
    CCurve rectangle;
    EXPECT_TRUE(rectangle.MakeRectangle(CPoint2D(0.0, 0.0), w, h, 0.0, 0.0));
    auto region = std::make_unique<CCurve>();
    EXPECT_EQ(MakeRegion(*region, rectangle, true, false, false), 1);
    return region;
}

// The trailing arguments are diameter, depth in A and depth in B, in that order; Hole(50, 50, 6,
// 6, 2) is 6 wide, 6 deep in A and 2 deep in B.
CReferenceHole Hole(double x, double y, double diameter = 6.0, double depthA = 6.0, double depthB = 6.0)
{
    CReferenceHole h;
    h.x = x;
    h.y = y;
    h.diameter = diameter;
    h.depthA = depthA;
    h.depthB = depthB;
    return h;
}

using Places = std::vector<std::pair<double, double>>;

}  // namespace

TEST(ReferenceHoleList, AutomaticPlacesOnBoxOutlines)
{
    struct Case {
        const char* what;
        double w, h;
        int count;
        Places expected;
    };
    // An inset of 8 on 200 x 100 puts the corners at x 8 and 192 and y 8 and 92, counter-clockwise
    // from the lower left. Six holes add the middles of the two longer sides, eight add all four
    // middles, bottom and top first. The order matters, as the places are compared by index.
    const Case cases[] = {
        {"4 at the corners", 200, 100, 4, {{8, 8}, {192, 8}, {192, 92}, {8, 92}}},
        {"6, wide: bottom and top middles", 200, 100, 6, {{8, 8}, {192, 8}, {192, 92}, {8, 92}, {100, 8}, {100, 92}}},
        {"6, tall: left and right middles", 100, 200, 6, {{8, 8}, {92, 8}, {92, 192}, {8, 192}, {8, 100}, {92, 100}}},
        {"8", 200, 100, 8, {{8, 8}, {192, 8}, {192, 92}, {8, 92}, {100, 8}, {100, 92}, {8, 50}, {192, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto outline = RectangleRegion(c.w, c.h);
        CReferenceHoleList list;
        // A hole from before, which must be gone afterwards: the count has to match the expected
        // places exactly.
        list.holes = {Hole(1, 1)};
        // Only diameter and depths are taken from the model, not its position. The three values
        // differ from each other and from the default of 6, so a mixed-up or missing copy shows.
        const CReferenceHole model = Hole(0, 0, 5.0, 4.0, 3.0);
        ASSERT_TRUE(list.PlaceAutomatically(*outline, MoldShape::Box, c.count, 8.0, model));
        ASSERT_EQ(list.holes.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(list.holes[i].x, c.expected[i].first, 1e-9) << i;
            EXPECT_NEAR(list.holes[i].y, c.expected[i].second, 1e-9) << i;
            EXPECT_DOUBLE_EQ(list.holes[i].diameter, 5.0);
            EXPECT_DOUBLE_EQ(list.holes[i].depthA, 4.0);
            EXPECT_DOUBLE_EQ(list.holes[i].depthB, 3.0);
        }
    }
}

TEST(ReferenceHoleList, OtherCountsGoAlongTheShrunkOutline)
{
    auto outline = RectangleRegion(200, 100);
    CReferenceHoleList list;
    ASSERT_TRUE(list.PlaceAutomatically(*outline, MoldShape::Box, 5, 8.0, Hole(0, 0)));
    ASSERT_EQ(list.holes.size(), 5u);
    // Each on the rectangle inset by 8, one fifth of its length (528 / 5) apart along it.
    for (const CReferenceHole& h : list.holes) {
        // The distance to the nearest of the four inset lines. It is also 0 on their extensions,
        // for example at (8, 150), so the range check below is needed to keep the point on the
        // rectangle itself.
        const double toSide = std::min({std::abs(h.x - 8), std::abs(h.x - 192), std::abs(h.y - 8), std::abs(h.y - 92)});
        EXPECT_NEAR(toSide, 0.0, 1e-6);
        EXPECT_TRUE(h.x > 8 - 1e-6 && h.x < 192 + 1e-6 && h.y > 8 - 1e-6 && h.y < 92 + 1e-6);
    }
    // Too deep an inset leaves nothing: the list stays.
    list.holes = {Hole(1, 1)};
    // The outline is 100 high and an inset of 60 from both sides would need 120, so no curve
    // remains to place holes on.
    EXPECT_FALSE(list.PlaceAutomatically(*outline, MoldShape::AroundSection, 4, 60.0, Hole(0, 0)));
    ASSERT_EQ(list.holes.size(), 1u);
}

TEST(ReferenceHoleList, CheckDeletesMergesAndCorrects)
{
    struct Case {
        const char* what;
        std::vector<CReferenceHole> holes;
        ReferenceHoleCheck counts;
        std::vector<CReferenceHole> left;
    };
    // At diameter 6, holes 10 apart still have 4 between their edges and yet one goes, while at 13
    // both stay: more than touching counts as overlapping. Coaxial holes of equal diameter merge
    // into the larger of each depth, here 6 and 8. If just one depth is equal, the smaller hole's
    // is set to 0 and counted as corrected, and both holes stay.
    const Case cases[] = {
        {"outside the mold", {Hole(50, 50), Hole(250, 50), Hole(-1, 5)}, {2, 0, 0}, {Hole(50, 50)}},
        {"d 6, 10 apart: the first goes", {Hole(50, 50), Hole(60, 50)}, {0, 1, 0}, {Hole(60, 50)}},
        {"13 apart stay", {Hole(50, 50), Hole(63, 50)}, {0, 0, 0}, {Hole(50, 50), Hole(63, 50)}},
        {"coaxial, equal d: one with the larger depths",
         {Hole(50, 50, 6, 6, 2), Hole(50, 50, 6, 3, 8)},
         {0, 1, 0},
         {Hole(50, 50, 6, 6, 8)}},
        {"coaxial, same depths: the larger d",
         {Hole(50, 50, 8, 6, 6), Hole(50, 50, 6, 6, 6)},
         {0, 1, 0},
         {Hole(50, 50, 8, 6, 6)}},
        {"coaxial, same depth A: the smaller loses it",
         {Hole(50, 50, 8, 6, 2), Hole(50, 50, 6, 6, 8)},
         {0, 0, 1},
         {Hole(50, 50, 8, 6, 2), Hole(50, 50, 6, 0, 8)}},
        {"coaxial, same depth B: the smaller loses it",
         {Hole(50, 50, 4, 2, 6), Hole(50, 50, 6, 3, 6)},
         {0, 0, 1},
         {Hole(50, 50, 4, 2, 0), Hole(50, 50, 6, 3, 6)}},
        {"coaxial, all different: kept",
         {Hole(50, 50, 4, 2, 5), Hole(50, 50, 6, 3, 6)},
         {0, 0, 0},
         {Hole(50, 50, 4, 2, 5), Hole(50, 50, 6, 3, 6)}},
    };
    auto outline = RectangleRegion(200, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CReferenceHoleList list;
        list.holes = c.holes;
        // Changes the list in place and returns how many holes were outside, overlapping or
        // corrected, so both the counts and the remaining holes are compared.
        const ReferenceHoleCheck counts = list.Check(*outline);
        EXPECT_EQ(counts.outside, c.counts.outside);
        EXPECT_EQ(counts.overlapping, c.counts.overlapping);
        EXPECT_EQ(counts.corrected, c.counts.corrected);
        ASSERT_EQ(list.holes.size(), c.left.size());
        for (std::size_t i = 0; i < c.left.size(); ++i) {
            EXPECT_DOUBLE_EQ(list.holes[i].x, c.left[i].x) << i;
            EXPECT_DOUBLE_EQ(list.holes[i].y, c.left[i].y) << i;
            EXPECT_DOUBLE_EQ(list.holes[i].diameter, c.left[i].diameter) << i;
            EXPECT_DOUBLE_EQ(list.holes[i].depthA, c.left[i].depthA) << i;
            EXPECT_DOUBLE_EQ(list.holes[i].depthB, c.left[i].depthB) << i;
        }
    }
}

class ReferenceHoleDrillTest : public ToolTest {};

TEST_F(ReferenceHoleDrillTest, HolesNotDrilledAreNamed)
{
    CStlFile moldA, moldB;
    // The two blocks meet at z 0, the plane height given to DrillAll. The tuple holds pointers, so
    // the boxes go into the molds themselves and not into copies.
    for (auto [mold, z0, z1] : {std::tuple{&moldA, -20.0, 0.0}, std::tuple{&moldB, 0.0, 20.0}}) {
        CStlSolid* solid = mold->solids.AddNewSolid();
        mesh_test::AddBox(solid->triangles, 0, 0, z0, 100, 100, z1);
        solid->Reset();
    }
    CReferenceHoleList list;
    // The hole that cannot be drilled is in the middle, at index 1, so the volume check below also
    // shows that the one after it was still drilled.
    list.holes = {Hole(20, 20), Hole(50, 50, 0.0), Hole(80, 80)};
    const double before = mesh_test::Volume(*moldA.solids[0]);
    EXPECT_EQ(list.DrillAll(moldA, moldB, 0.0), std::vector<int>{1});
    const double lost = before - mesh_test::Volume(*moldA.solids[0]);
    // Radius 3 squared times depth 6, about 169.6 per hole and 339.3 for both. Only mold A is
    // measured, so its depth alone counts.
    const double twoHoles = 2 * 3.14159265358979323846 * 9 * 6;
    // A hole made of flat facets inside the circle removes a little less than the true cylinder,
    // hence the range from 0.95 to 1. With one hole missing the ratio would be about 0.5.
    EXPECT_GE(lost / twoHoles, 0.95);
    EXPECT_LE(lost / twoHoles, 1.0 + 1e-9);
}
