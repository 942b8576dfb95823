// An arc within the join distance that bulges less than the point tolerance
// is kept as its chord: the straight segment between the ends of its range,
// bit for bit as they read before.
#include <gtest/gtest.h>

#include <cstring>

#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/region/PathChainRepair.h"
#include "core/geometry/path/region/PathRegion.h"
#include "tests/core/geometry/path/PathTestHelpers.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

namespace {

using path_test::PathFixture;
using region_test::same_bits;

constexpr double kJoin = 1e-3;

class TinyArcChordTest : public PathFixture {};

TEST_F(TinyArcChordTest, ArcBulgingBelowTheToleranceBecomesTheChordOfItsRange)
{
    // A chord of 5e-4 bulging 0.03: 1.5e-5 off its chord, between the point
    // tolerance and twice it.
    struct Case {
        const char* name;
        PathPoint p;
        PathPoint q;
        double start;
        double end;
        int32_t direction;
    };
    const Case cases[] = {
        {"whole arc", {3.0, -1.0}, {3.0004, -0.9997}, 0.0, 1.0, 1},
        {"whole arc read backward", {-2.0, 0.5}, {-2.0003, 0.5004}, 0.0, 1.0, -1},
        {"part of the arc", {0.1, 0.2}, {0.1005, 0.2}, 0.02, 0.99, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathObj* arc = path_arc_new_bulge(c.p, c.q, 0.03);
        ASSERT_NE(arc, nullptr);
        arc->start.t = c.start;
        arc->end.t = c.end;
        path_update_box(arc);
        PathPoint a{};
        PathPoint z{};
        ASSERT_TRUE(path_point_at_param(arc, arc->start, &a));
        ASSERT_TRUE(path_point_at_param(arc, arc->end, &z));
        region_test::EdgePtr edge{path_edge_new(nullptr, arc, c.direction)};
        EXPECT_FALSE(path_edge_is_tiny(edge.get(), kJoin));
        ASSERT_EQ(arc->kind, PATH_ARC);
        const PathArcBody& body = *path_arc_body_of(arc);
        EXPECT_TRUE(same_bits(body.seg.p0, a));
        EXPECT_TRUE(same_bits(body.seg.p1, z));
        EXPECT_EQ(body.seg.bulge, 0.0);
        EXPECT_EQ(arc->start.t, 0.0);
        EXPECT_EQ(arc->end.t, 1.0);
    }
}

}  // namespace
