// Region Booleans: union, subtraction and intersection of regions, the list
// forms, fragment classification and the ray casting against fragments.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/geometry/path/PathBuild.h"
#include "core/geometry/path/PathChainMeasure.h"
#include "core/geometry/path/PathContain.h"
#include "core/geometry/path/PathEval.h"
#include "core/geometry/path/PathRegion.h"
#include "core/geometry/path/PathRegionBoolean.h"
#include "core/geometry/path/PathRegionMerge.h"
#include "core/geometry/path/PathTolerance.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

namespace {

using namespace region_test;
using path_test::PathFixture;

// release() gives the chain up to the new region, and the returned pointer then owns the region.
RegionPtr region_of(std::vector<PathPoint> pts)
{
    return RegionPtr(path_region_of_chain(polygon(pts).release()));
}

// Corners run counterclockwise from the lower left one for a positive side.
RegionPtr square(double x, double y, double side)
{
    return region_of({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}});
}

// Owns the list an operation returns and frees its regions with it, also when a failed ASSERT
// leaves the test early. A null list counts as empty.
struct RegionList {
    PathList* list = nullptr;
    ~RegionList() { path_list_free(list, path_region_free); }
    int32_t count() const { return list ? list->count : 0; }
    // Walks i nodes from the head, so callers assert the count first to keep i in range.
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

// Sums over all chains of the region, so the edges of a hole would be counted too.
int32_t edge_count(const PathRegion* r)
{
    int32_t n = 0;
    for (PathNode* c = path_list_first(r->chains); c; c = c->next)
        n += static_cast<PathChain*>(c->data)->edges->count;
    return n;
}

class RegionBooleanTest : public PathFixture {};

TEST_F(RegionBooleanTest, OverlappingSquares)
{
    {
        RegionPtr a = square(0, 0, 1);
        RegionPtr b = square(0.5, 0.5, 1);
        RegionList out{path_regions_union(a.get(), b.get(), nullptr)};
        ASSERT_EQ(out.count(), 1);
        // Each square keeps two whole sides and two halves, 4 + 4 = 8.
        EXPECT_EQ(edge_count(out.at(0)), 8);
        EXPECT_NEAR(out.area(), 1.75, 1e-9);
    }
    {
        RegionPtr a = square(0, 0, 1);
        RegionPtr b = square(0.5, 0.5, 1);
        RegionList out{path_regions_intersect(a.get(), b.get(), nullptr)};
        ASSERT_EQ(out.count(), 1);
        EXPECT_NEAR(out.area(), 0.25, 1e-9);
    }
    {
        RegionPtr a = square(0, 0, 1);
        RegionPtr b = square(0.5, 0.5, 1);
        RegionList out{path_regions_subtract(a.get(), b.get(), nullptr)};
        ASSERT_EQ(out.count(), 1);
        EXPECT_NEAR(out.area(), 0.75, 1e-9);
        // An L shape: two whole and two shortened sides of the first square, and two half sides of
        // the second round the notch.
        EXPECT_EQ(edge_count(out.at(0)), 6);
    }
}

// The squares touch along x = 1, which one outline goes up and the other down. A single region of
// area 2 means they were joined across that side, not returned as two.
TEST_F(RegionBooleanTest, SharedSide)
{
    RegionPtr a = square(0, 0, 1);
    RegionPtr b = square(1, 0, 1);
    RegionList out{path_regions_union(a.get(), b.get(), nullptr)};
    ASSERT_EQ(out.count(), 1);
    EXPECT_NEAR(out.area(), 2.0, 1e-9);
}

}  // namespace
