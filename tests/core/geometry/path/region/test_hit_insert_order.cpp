// Hits put in a chain's list one by one must land where the plain rule puts
// them: before the first hit they precede by path_hit_compare, else at the
// end. Cases mix hits at one parameter, within the base tolerance of each
// other, at edge ends and at the joints of edges (which compare as one
// place), on forward and backward edges, lines and arcs, open and closed
// chains, and a fine outline with hits arriving in scattered order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/region/PathChainHits.h"
#include "core/geometry/path/region/PathRegion.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

using namespace region_test;

namespace {

class HitInsertOrderTest : public path_test::PathFixture {};

// A hit at a fraction of an edge's parameter range.
struct At {
    int32_t edge;
    double f;
};

std::vector<PathPoint> fine_ring(int32_t n)
{
    std::vector<PathPoint> pts;
    for (int32_t i = 0; i < n; ++i) {
        const double a = 2.0 * kPi * i / n;
        const double r = 50.0 + 3.0 * std::sin(7.0 * a);
        pts.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return pts;
}

// Every case's hits, many of them on the places where the rule's ties lie.
std::vector<At> scattered(int32_t edges, int32_t count, uint32_t seed)
{
    std::mt19937 rng(seed);
    const double base = path_tol_base();
    const double fractions[] = {0.0,       1.0, 0.5, 0.5, 0.5 + 0.5 * base, 0.5 - 0.7 * base, 0.25, 1.0 - 0.3 * base,
                                0.3 * base};
    std::vector<At> out;
    for (int32_t i = 0; i < count; ++i) {
        const auto e = static_cast<int32_t>(rng() % static_cast<uint32_t>(edges));
        const double f = rng() % 3 == 0 ? static_cast<double>(rng() % 1000) / 1000.0 : fractions[rng() % 9];
        out.push_back(At{e, f});
    }
    return out;
}

TEST_F(HitInsertOrderTest, HitsLandWhereThePlainRulePutsThem)
{
    struct Case {
        std::string name;
        std::function<ChainPtr()> make;
        std::vector<At> hits;
    };
    const std::vector<Case> cases = {
        {"joint of two edges, both sides",
         [] {
             return polygon({{0, 0}, {1, 0}, {1, 1}}, false);
         },
         {{1, 0.0}, {0, 1.0}, {0, 0.5}, {1, 0.0}, {0, 1.0}, {1, 0.5}}},
        {"closing joint of a square",
         [] { return polygon(unit_square()); },
         {{3, 1.0}, {0, 0.0}, {2, 0.5}, {0, 0.0}, {3, 1.0}, {1, 0.5}}},
        {"square", [] { return polygon(unit_square()); }, scattered(4, 40, 1)},
        {"open comb",
         [] {
             return polygon({{0, 0}, {1, 0}, {1, 3}, {2, 3}, {2, 0}, {3, 0}, {3, 3}, {4, 3}}, false);
         },
         scattered(7, 60, 2)},
        {"lines stored backward", [] { return polygon_reversed_bodies(unit_square()); }, scattered(4, 40, 3)},
        {"circle of two arcs",
         [] {
             return circle_chain({0, 0}, 2.0);
         },
         scattered(2, 40, 4)},
        {"slot of lines and arcs",
         [] {
             return chain_of(
                 {Piece{path_line_new({0, 0}, {4, 0}), 1}, Piece{path_arc_new_bulge({4, 0}, {4, 2}, 1.0), 1},
                  Piece{path_line_new({4, 2}, {0, 2}), 1}, Piece{path_arc_new_bulge({0, 2}, {0, 0}, 1.0), 1}});
         },
         scattered(4, 50, 5)},
        {"fine outline", [] { return polygon(fine_ring(300)); }, scattered(300, 500, 6)},
    };
    for (const Case& c : cases) {
        ChainPtr chain = c.make();
        ASSERT_TRUE(chain) << c.name;
        std::vector<EdgeHit*> expected;
        for (const At& at : c.hits) {
            PathEdge* e = edge_at(chain.get(), at.edge);
            ASSERT_TRUE(e) << c.name;
            PathParam p = path_edge_start_param_of(e);
            const double t0 = e->path->start.t;
            const double t1 = e->path->end.t;
            p.t = at.f == 0.0 ? t0 : at.f == 1.0 ? t1 : t0 + at.f * (t1 - t0);
            PathPoint point{};
            ASSERT_TRUE(path_edge_point_at(e, p, &point)) << c.name;
            EdgeHit* h = path_edge_hit_new(e, p, point, PATH_HIT_CROSS);
            auto before = expected.end();
            for (auto it = expected.begin(); it != expected.end(); ++it) {
                if (path_hit_compare(h, *it) == 1) {
                    before = it;
                    break;
                }
            }
            expected.insert(before, h);
            ASSERT_TRUE(path_chain_insert_hit(chain.get(), h)) << c.name;
        }
        std::vector<EdgeHit*> got;
        for (PathNode* n = chain->hits->head; n; n = n->next)
            got.push_back(static_cast<EdgeHit*>(n->data));
        EXPECT_EQ(got, expected) << c.name;
    }
}

}  // namespace
