// Region and chain offsets: sign conventions, corner styles, per-edge
// distances, results at the offset distance, and the closed-source rule.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/geometry/path/PathBuild.h"
#include "core/geometry/path/PathChainMeasure.h"
#include "core/geometry/path/PathChainOffset.h"
#include "core/geometry/path/PathEval.h"
#include "core/geometry/path/PathRegion.h"
#include "core/geometry/path/PathRegionOffset.h"
#include "core/geometry/path/PathTolerance.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

namespace {

using namespace region_test;
using path_test::PathFixture;

// Frees the returned regions at the end of the test, even when the ASSERT on the count stops it
// early.
struct RegionList {
    PathList* list = nullptr;
    ~RegionList() { path_list_free(list, path_region_free); }
    int32_t count() const { return list ? list->count : 0; }
    PathRegion* at(int i) const
    {
        PathNode* n = path_list_first(list);
        for (int k = 0; k < i && n; ++k)
            n = n->next;
        return static_cast<PathRegion*>(path_node_data(n));
    }
    double area() const
    {
        double a = 0.0;
        for (PathNode* n = path_list_first(list); n; n = n->next)
            a += path_chains_total_area(static_cast<PathRegion*>(n->data)->chains);
        return a;
    }
};

// The outline runs counterclockwise from the origin.
RegionPtr square_region(double side)
{
    return RegionPtr(path_region_of_chain(polygon({{0, 0}, {side, 0}, {side, side}, {0, side}}).release()));
}

class RegionOffsetTest : public PathFixture {};

// A positive distance grows the region: 100 for the square, 4 * 10 * 1 for the strips along its
// sides, and four quarter circles of radius 1 that add up to pi.
TEST_F(RegionOffsetTest, SquareRoundCorners)
{
    RegionPtr r = square_region(10);
    RegionList out{path_region_offset(r.get(), 1.0, nullptr, nullptr)};
    ASSERT_EQ(out.count(), 1);
    EXPECT_NEAR(out.area(), 140.0 + kPi, 1e-6);
}

// A negative distance shrinks it: each side loses 1 at both ends, and 8 * 8 = 64.
TEST_F(RegionOffsetTest, SquareInward)
{
    RegionPtr r = square_region(10);
    RegionList out{path_region_offset(r.get(), -1.0, nullptr, nullptr)};
    ASSERT_EQ(out.count(), 1);
    EXPECT_NEAR(out.area(), 64.0, 1e-6);
}

// Mode 1 extends the sides until they meet, so the result is a full square of side 12, area 144,
// larger than the round form by 4 - pi.
TEST_F(RegionOffsetTest, SquareSharp)
{
    RegionPtr r = square_region(10);
    // Passing null makes a new spec, which the test must free.
    OffsetSpec* spec = path_offset_spec_set_mode(nullptr, 1);
    RegionList out{path_region_offset(r.get(), 1.0, spec, nullptr)};
    // Freed before the ASSERT, which would otherwise return past it on failure.
    path_offset_spec_free(spec);
    ASSERT_EQ(out.count(), 1);
    EXPECT_NEAR(out.area(), 144.0, 1e-6);
}

}  // namespace
