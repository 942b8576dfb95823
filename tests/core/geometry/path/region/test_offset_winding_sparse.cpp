// The winding numbers of a raw offset counted for a few parts spread over a
// fine outline, where most runs of its lines lie between two parts' rays,
// must be the ones counted part by part: in every ray direction, outwards
// and inwards, on smooth and toothed outlines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/geometry/path/region/PathOffsetWinding.h"
#include "core/geometry/path/region/PathRegion.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

using namespace region_test;

namespace {

// Checks a batched winding count against a one-at-a-time count on the same data. Each case shifts
// the lines of a closed outline sideways, groups them into short chains and builds one
// PathOffsetWinding from them. Lines picked at a fixed stride then become queries, which go
// through right_windings together and through right_winding singly. The single answers are the
// reference, so the test shows that the two agree, not that either count is right in itself.
class OffsetWindingSparseTest : public path_test::PathFixture {};

// The points run counter-clockwise and the first is not repeated at the end, so the caller closes
// the outline by wrapping its index. The direction matters: it makes a positive distance move
// lines outwards.
std::vector<PathPoint> outline(int32_t n, double lobe, double tooth)
{
    std::vector<PathPoint> pts;
    for (int32_t i = 0; i < n; ++i) {
        const double a = 2.0 * kPi * i / n;
        // The tanh flattens the sine into 40 teeth with steep flanks: its peak is tanh(3), about
        // 0.995, so a tooth of 1.5 moves the radius by nearly 1.5 either way. A tooth of 0 leaves
        // only the seven smooth lobes.
        const double rho = 60.0 + lobe * std::sin(7.0 * a) + tooth * std::tanh(3.0 * std::sin(40.0 * a));
        pts.push_back({rho * std::cos(a), rho * std::sin(a)});
    }
    return pts;
}

TEST_F(OffsetWindingSparseTest, FewPartsOnAFineOutlineCountAsOneByOne)
{
    struct Case {
        std::string name;
        std::vector<PathPoint> pts;
        double distance;
        int32_t stride;  // lines between two parts
    };
    const std::vector<Case> cases = {
        {"smooth outline outwards", outline(20000, 5.0, 0.0), 1.0, 37},
        {"smooth outline inwards", outline(20000, 5.0, 0.0), -1.0, 41},
        {"toothed outline outwards", outline(24000, 2.0, 1.5), 0.8, 43},
        {"toothed outline inwards", outline(24000, 2.0, 1.5), -0.8, 29},
        // A score or so of parts to a ray direction: swept, not cast.
        {"smooth outline outwards, few parts", outline(20000, 5.0, 0.0), 1.0, 251},
        {"toothed outline inwards, few parts", outline(24000, 2.0, 1.5), -0.8, 293},
    };
    for (const Case& c : cases) {
        // Every line moved along its right-hand normal, four to a piece.
        PathList* pieces = path_list_new();
        PathList* edges = nullptr;
        const std::size_t n = c.pts.size();
        for (std::size_t i = 0; i < n; ++i) {
            const PathPoint& a = c.pts[i];
            const PathPoint& b = c.pts[(i + 1) % n];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            // For a line from (0, 0) to (2, 0) and a distance of 1 this gives (0, -1), the right
            // of its direction. Each line moves on its own, so neighbours no longer share end
            // points where the outline turns.
            const PathPoint shift{c.distance * (b.y - a.y) / len, -c.distance * (b.x - a.x) / len};
            if (!edges)
                edges = path_list_new();
            path_list_append(
                edges, path_edge_new(nullptr,
                                     path_line_new({a.x + shift.x, a.y + shift.y}, {b.x + shift.x, b.y + shift.y}), 1));
            // The second condition closes a last piece of fewer than four lines when the count
            // isn't a multiple of four.
            if (edges->count == 4 || i + 1 == n) {
                path_list_append(pieces, path_chain_new(nullptr, edges));
                edges = nullptr;
            }
        }
        PathOffsetWinding raw;
        ASSERT_TRUE(raw.build(pieces, c.distance)) << c.name;
        std::vector<PathOffsetWinding::Query> queries;
        int32_t ci = 0;
        int32_t line = 0;
        for (PathNode* pn = pieces->head; pn; pn = pn->next, ++ci) {
            int32_t pos = 0;
            for (PathNode* en = static_cast<PathChain*>(pn->data)->edges->head; en; en = en->next, ++pos) {
                if (line++ % c.stride != 0)
                    continue;
                const auto* e = static_cast<const PathEdge*>(en->data);
                const PathPoint a = start_of(e);
                const PathPoint b = end_of(e);
                const double len = std::hypot(b.x - a.x, b.y - a.y);
                queries.push_back(PathOffsetWinding::Query{e,
                                                           ci,
                                                           pos,
                                                           {a.x + 0.3 * (b.x - a.x), a.y + 0.3 * (b.y - a.y)},
                                                           {(b.x - a.x) / len, (b.y - a.y) / len}});
            }
        }
        const std::vector<PathOffsetWinding::Answer> all = raw.right_windings(queries);
        ASSERT_EQ(all.size(), queries.size()) << c.name;
        for (std::size_t i = 0; i < queries.size(); ++i) {
            const PathOffsetWinding::Query& q = queries[i];
            int32_t w = 0;
            const PathOffsetWinding::Side side = raw.right_winding(q.own, q.chain, q.position, q.point, q.tangent, &w);
            ASSERT_EQ(all[i].side, side) << c.name << ", part " << i;
            // The sides must agree in every case, but a winding is compared only where one was
            // counted.
            if (side == PathOffsetWinding::Side::Counted)
                ASSERT_EQ(all[i].winding, w) << c.name << ", part " << i;
        }
        // The queries point at edges inside the pieces, so these are freed only after the last
        // comparison.
        path_list_free(pieces, path_chain_free_data);
    }
}

}  // namespace
