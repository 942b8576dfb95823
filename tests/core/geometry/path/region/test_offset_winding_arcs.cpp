// The winding numbers of a raw offset made of arcs, turning either way:
// every point just inside a closed curve of arcs is wound round once, in
// the curve's sense, whether the parts are counted one by one or many at
// once, and whether the rays leave through the arcs' middles or near their
// ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/region/PathOffsetWinding.h"
#include "core/geometry/path/region/PathRegion.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

using namespace region_test;

namespace {

class OffsetWindingArcsTest : public path_test::PathFixture {};

TEST_F(OffsetWindingArcsTest, InsideACurveOfArcsIsWoundOnceInItsSense)
{
    struct Case {
        std::string name;
        int32_t arcs;
        bool ccw;
        double at;  // where along each arc its part's point lies
    };
    const std::vector<Case> cases = {
        {"clockwise circle of two arcs", 2, false, 0.5},
        {"clockwise circle of many arcs", 96, false, 0.3},
        {"counter-clockwise circle of many arcs", 96, true, 0.7},
        {"clockwise circle, points near the joints", 80, false, 0.02},
    };
    for (const Case& c : cases) {
        const double r = 3.0;
        const PathPoint centre{0.5, -0.25};
        const double step = (c.ccw ? 2.0 : -2.0) * kPi / c.arcs;
        const double bulge = std::tan(step / 4.0);
        auto on_circle = [&](double a) { return PathPoint{centre.x + r * std::cos(a), centre.y + r * std::sin(a)}; };
        PathList* edges = path_list_new();
        for (int32_t i = 0; i < c.arcs; ++i) {
            const PathPoint a = on_circle(step * i);
            const PathPoint b = on_circle(i + 1 == c.arcs ? 0.0 : step * (i + 1));
            path_list_append(edges, path_edge_new(nullptr, path_arc_new_bulge(a, b, bulge), 1));
        }
        ChainPtr chain(path_chain_new(nullptr, edges));
        PathList* pieces = path_list_new();
        path_list_append(pieces, chain.get());
        // Offset into the curve: the joins at its one corner run inwards.
        PathOffsetWinding raw;
        ASSERT_TRUE(raw.build(pieces, c.ccw ? 0.5 : -0.5)) << c.name;
        std::vector<PathOffsetWinding::Query> queries;
        int32_t pos = 0;
        for (PathNode* n = path_list_first(chain->edges); n; n = n->next, ++pos) {
            const auto* e = static_cast<const PathEdge*>(n->data);
            const double a = step * (pos + c.at);
            // Clockwise round the circle, with the inside on the right:
            // along a clockwise curve, against a counter-clockwise one.
            const PathPoint t{std::sin(a), -std::cos(a)};
            queries.push_back(PathOffsetWinding::Query{e, 0, pos, on_circle(a), t});
        }
        const std::vector<PathOffsetWinding::Answer> all = raw.right_windings(queries);
        ASSERT_EQ(all.size(), queries.size()) << c.name;
        const int32_t inside = c.ccw ? 1 : -1;
        for (std::size_t i = 0; i < queries.size(); ++i) {
            const PathOffsetWinding::Query& q = queries[i];
            int32_t w = 0;
            ASSERT_EQ(raw.right_winding(q.own, q.chain, q.position, q.point, q.tangent, &w),
                      PathOffsetWinding::Side::Counted)
                << c.name << ", part " << i;
            EXPECT_EQ(w, inside) << c.name << ", part " << i;
            ASSERT_EQ(all[i].side, PathOffsetWinding::Side::Counted) << c.name << ", part " << i;
            EXPECT_EQ(all[i].winding, inside) << c.name << ", part " << i;
        }
        path_list_remove_node(pieces, pieces->head);
        path_list_free(pieces, nullptr);
    }
}

}  // namespace
