// The winding numbers of a raw offset counted for many parts at once must
// be the ones counted part by part, on fine outlines, arcs, axis-aligned
// combs (points level with line ends) and pieces running along each other,
// and on the raw offsets of the outlines the region benchmarks and property
// tests offset: finely sampled toothed and lobed outlines and random stars,
// whose joins through the input corners fan across one another in the
// concave bends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <random>

#include "core/geometry/path/region/PathOffsetWinding.h"
#include "tests/core/geometry/path/RegionGeosHelpers.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

namespace {

using region_test::kPi;

// The pieces of a raw offset as line and arc edges, owned.
struct Pieces {
    PathList* list = path_list_new();
    Pieces() = default;
    Pieces(const Pieces&) = delete;
    Pieces& operator=(const Pieces&) = delete;
    ~Pieces() { path_list_free(list, path_chain_free); }
    void add(std::vector<PathObj*> paths)
    {
        PathList* edges = path_list_new();
        for (PathObj* p : paths)
            path_list_append(edges, path_edge_new(nullptr, p, 1));
        path_list_append(list, path_chain_new(nullptr, edges));
    }
    // The same edges with their bodies stored backward (direction -1).
    void reverse_bodies()
    {
        for (PathNode* n = path_list_first(list); n; n = n->next) {
            for (PathNode* en = path_list_first(static_cast<PathChain*>(n->data)->edges); en; en = en->next) {
                auto* e = static_cast<PathEdge*>(en->data);
                if (e->path->kind != PATH_LINE)
                    continue;
                PathLineBody& body = *path_line_body_of(e->path);
                std::swap(body.p0, body.p1);
                e->direction = -e->direction;
            }
        }
    }
};

// A closed polyline cut into pieces of `run` lines each.
void add_polyline(Pieces* pieces, const std::vector<PathPoint>& pts, std::size_t run)
{
    std::vector<PathObj*> paths;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        paths.push_back(path_line_new(pts[i], pts[(i + 1) % pts.size()]));
        if (paths.size() == run || i + 1 == pts.size()) {
            pieces->add(paths);
            paths.clear();
        }
    }
}

std::vector<PathPoint> toothed(int n, double r, double tooth, int teeth, bool ccw)
{
    std::vector<PathPoint> pts;
    for (int i = 0; i < n; ++i) {
        const double a = (ccw ? 1.0 : -1.0) * 2.0 * kPi * i / n;
        const double rho = r + tooth * std::tanh(3.0 * std::sin(teeth * a));
        pts.push_back(PathPoint{rho * std::cos(a), rho * std::sin(a)});
    }
    return pts;
}

// A comb of axis-aligned teeth on integer coordinates, counter-clockwise.
std::vector<PathPoint> comb(int teeth)
{
    std::vector<PathPoint> pts{{0.0, 0.0}, {2.0 * teeth, 0.0}};
    for (int i = teeth; i > 0; --i) {
        const double x = 2.0 * i;
        pts.push_back(PathPoint{x, 3.0});
        pts.push_back(PathPoint{x - 1.0, 3.0});
        pts.push_back(PathPoint{x - 1.0, 1.0});
        pts.push_back(PathPoint{x - 2.0, 1.0});
    }
    return pts;
}

// The raw offset of a closed polyline by d to its right: every line moved
// out along its right-hand normal, one piece per run of `run` lines, so that
// the joins the winding adds run back to the input corners between runs.
void add_offset_polyline(Pieces* pieces, const std::vector<PathPoint>& pts, double d, std::size_t run)
{
    std::vector<PathObj*> paths;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const PathPoint& a = pts[i];
        const PathPoint& b = pts[(i + 1) % pts.size()];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        const PathPoint shift{d * (b.y - a.y) / len, -d * (b.x - a.x) / len};
        paths.push_back(
            path_line_new(PathPoint{a.x + shift.x, a.y + shift.y}, PathPoint{b.x + shift.x, b.y + shift.y}));
        if (paths.size() == run || i + 1 == pts.size()) {
            pieces->add(paths);
            paths.clear();
        }
    }
}

// The raw offset of a closed polyline by d to its right cut as the offset
// of a region cuts it: a new piece at every corner where the moved lines
// cross (the polyline turns towards the offset side), so that every such
// corner adds its two joins and the joins of a finely sampled bend fan
// across one another.
void add_offset_cut_at_bends(Pieces* pieces, const std::vector<PathPoint>& pts, double d)
{
    const std::size_t n = pts.size();
    auto turn_at = [&](std::size_t i) {  // at the end of line i
        const PathPoint& a = pts[i];
        const PathPoint& b = pts[(i + 1) % n];
        const PathPoint& c = pts[(i + 2) % n];
        return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
    };
    std::vector<PathObj*> paths;
    for (std::size_t i = 0; i < n; ++i) {
        const PathPoint& a = pts[i];
        const PathPoint& b = pts[(i + 1) % n];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        const PathPoint shift{d * (b.y - a.y) / len, -d * (b.x - a.x) / len};
        paths.push_back(
            path_line_new(PathPoint{a.x + shift.x, a.y + shift.y}, PathPoint{b.x + shift.x, b.y + shift.y}));
        const double t = turn_at(i);
        if ((d > 0.0 ? t < 0.0 : t > 0.0) || i + 1 == n) {
            pieces->add(paths);
            paths.clear();
        }
    }
}

// The outlines of the region benchmarks, sampled at n points.
std::vector<PathPoint> bench_toothed(int n, bool ccw)
{
    std::vector<PathPoint> pts;
    for (int i = 0; i < n; ++i) {
        const double a = (ccw ? 1.0 : -1.0) * 2.0 * kPi * i / n;
        const double rho = 16.0 + 1.5 * std::sin(7.0 * a) + 1.5 * std::tanh(3.0 * std::sin(10.0 * a));
        pts.push_back(PathPoint{rho * std::cos(a), rho * std::sin(a)});
    }
    return pts;
}
std::vector<PathPoint> bench_lobed(int n, bool ccw)
{
    std::vector<PathPoint> pts;
    for (int i = 0; i < n; ++i) {
        const double a = (ccw ? 1.0 : -1.0) * 2.0 * kPi * i / n;
        const double rho = 120.0 + 6.0 * std::sin(7.0 * a);
        pts.push_back(PathPoint{rho * std::cos(a), rho * std::sin(a)});
    }
    return pts;
}

// A random star of the property tests with every side cut into 40 equal
// lines: each side's offset is one piece, the pieces of its lines meeting
// end to end (their joins run back and forth along one line).
std::vector<PathPoint> fine_star(unsigned seed)
{
    std::mt19937 rng(seed);
    const region_geos::Contour c = region_geos::star(rng, PathPoint{0.0, 0.0}, 0.5, 1.0, 12, 0.0);
    std::vector<PathPoint> pts;
    for (std::size_t i = 0; i < c.points.size(); ++i) {
        const PathPoint& a = c.points[i];
        const PathPoint& b = c.points[(i + 1) % c.points.size()];
        for (int k = 0; k < 40; ++k)
            pts.push_back(PathPoint{a.x + (b.x - a.x) * k / 40.0, a.y + (b.y - a.y) * k / 40.0});
    }
    return pts;
}

struct Case {
    std::string name;
    void (*make)(Pieces*);
    double distance;
    bool all_outside;    // every line part of a counter-clockwise outline: winding 0
    bool some_opposite;  // some parts have another piece running back along them
    int stride = 1;      // parts on every stride-th line only: most lines lie between two rays
};

void fine_ring(Pieces* p)
{
    add_polyline(p, toothed(3000, 10.0, 1.5, 12, true), 97);
}
void fine_ring_cw(Pieces* p)
{
    add_polyline(p, toothed(2000, 8.0, 1.0, 9, false), 13);
}
void comb_pieces(Pieces* p)
{
    add_polyline(p, comb(40), 5);
}
void square_grid(Pieces* p)
{
    // A square of 400 unit steps per side: every step end is level with
    // the ends of the other side's steps.
    std::vector<PathPoint> pts;
    for (int i = 0; i < 400; ++i)
        pts.push_back(PathPoint{static_cast<double>(i), 0.0});
    for (int i = 0; i < 400; ++i)
        pts.push_back(PathPoint{400.0, static_cast<double>(i)});
    for (int i = 0; i < 400; ++i)
        pts.push_back(PathPoint{400.0 - i, 400.0});
    for (int i = 0; i < 400; ++i)
        pts.push_back(PathPoint{0.0, 400.0 - i});
    add_polyline(p, pts, 31);
}
void rounded_star(Pieces* p)
{
    // Lines and arcs in turn, the arcs bulging out and in.
    const int n = 300;
    std::vector<PathPoint> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * kPi * i / n;
        const double rho = 20.0 + 3.0 * std::sin(7.0 * a);
        pts.push_back(PathPoint{rho * std::cos(a), rho * std::sin(a)});
    }
    std::vector<PathObj*> paths;
    for (int i = 0; i < n; ++i) {
        const PathPoint& a = pts[static_cast<std::size_t>(i)];
        const PathPoint& b = pts[static_cast<std::size_t>((i + 1) % n)];
        paths.push_back(i % 3 == 0 ? path_arc_new_bulge(a, b, i % 2 == 0 ? 0.3 : -0.2) : path_line_new(a, b));
        if (paths.size() == 11 || i + 1 == n) {
            p->add(paths);
            paths.clear();
        }
    }
}
void fine_ring_reversed(Pieces* p)
{
    add_polyline(p, toothed(1500, 10.0, 1.5, 7, true), 23);
    p->reverse_bodies();
}
void long_joins(Pieces* p)
{
    // Pieces of two lines at a distance of about two hundred line lengths:
    // the joins through the corners are cut into several stretches each.
    add_polyline(p, toothed(4000, 10.0, 2.0, 6, true), 2);
}
void overlapping_runs(Pieces* p)
{
    // Pieces lying along one another the same way and the opposite way,
    // over a ring fine enough to be swept.
    add_polyline(p, toothed(1200, 30.0, 0.5, 5, true), 40);
    for (int i = 0; i < 100; ++i) {
        const double y = 0.1 * i;
        p->add({path_line_new(PathPoint{0.0, y}, PathPoint{10.0, y})});
        p->add({path_line_new(PathPoint{2.0, y}, PathPoint{8.0, y})});
        p->add({path_line_new(PathPoint{7.0, y}, PathPoint{3.0, y})});
    }
}

// Distances as in the benchmarks: the joins run over tens of lines.
void toothed_inwards(Pieces* p)
{
    add_offset_polyline(p, bench_toothed(4000, true), -1.0, 5);
}
void toothed_outwards(Pieces* p)
{
    add_offset_polyline(p, bench_toothed(4000, true), 1.0, 5);
}
void toothed_hole_grown(Pieces* p)
{
    // A clockwise outline offset to its right: into the hole's outside.
    add_offset_polyline(p, bench_toothed(3000, false), -1.0, 3);
}
void lobed_inwards(Pieces* p)
{
    add_offset_polyline(p, bench_lobed(6000, true), -1.0, 4);
}
void lobed_outwards(Pieces* p)
{
    add_offset_polyline(p, bench_lobed(6000, true), 1.0, 4);
}
void star_inwards(Pieces* p)
{
    add_offset_polyline(p, fine_star(7), -0.2, 40);
}
void star_outwards(Pieces* p)
{
    add_offset_polyline(p, fine_star(11), 0.3, 40);
}
void star_lines_apart(Pieces* p)
{
    add_offset_polyline(p, fine_star(23), -0.1, 1);
}

// The benchmark outlines at the sizes of the benchmarks, cut at their bends.
void toothed_2k_inwards(Pieces* p)
{
    add_offset_cut_at_bends(p, bench_toothed(2000, true), -1.0);
}
void toothed_2k_outwards(Pieces* p)
{
    add_offset_cut_at_bends(p, bench_toothed(2000, true), 1.0);
}
void toothed_20k_inwards(Pieces* p)
{
    add_offset_cut_at_bends(p, bench_toothed(20000, true), -1.0);
}
void toothed_20k_outwards(Pieces* p)
{
    add_offset_cut_at_bends(p, bench_toothed(20000, true), 1.0);
}
void toothed_hole_20k_grown(Pieces* p)
{
    add_offset_cut_at_bends(p, bench_toothed(20000, false), -1.0);
}
void lobed_2k_inwards(Pieces* p)
{
    add_offset_cut_at_bends(p, bench_lobed(2000, true), -1.0);
}
void lobed_2k_outwards(Pieces* p)
{
    add_offset_cut_at_bends(p, bench_lobed(2000, true), 1.0);
}
void lobed_20k_inwards(Pieces* p)
{
    add_offset_cut_at_bends(p, bench_lobed(20000, true), -1.0);
}
void lobed_20k_outwards(Pieces* p)
{
    add_offset_cut_at_bends(p, bench_lobed(20000, true), 1.0);
}

// clang-format off
const Case kCases[] = {
    {"fine_toothed_ring", fine_ring, 0.5, false, false},
    {"fine_clockwise_ring", fine_ring_cw, -0.4, false, false},
    {"axis_aligned_comb", comb_pieces, 0.25, true, false},
    {"square_of_unit_steps", square_grid, 1.0, true, false},
    {"lines_and_arcs", rounded_star, 0.7, false, false},
    {"pieces_along_each_other", overlapping_runs, 0.2, false, true},
    {"long_joins_cut_into_stretches", long_joins, 3.0, false, false},
    {"lines_stored_backward", fine_ring_reversed, 0.5, false, false},
    {"few_parts_on_a_fine_ring", fine_ring, 0.5, false, false, 13},
    {"few_parts_on_unit_steps", square_grid, 1.0, true, false, 11},
    {"toothed_outline_offset_inwards", toothed_inwards, -1.0, false, false},
    {"toothed_outline_offset_outwards", toothed_outwards, 1.0, false, false},
    {"toothed_hole_grown", toothed_hole_grown, -1.0, false, false},
    {"lobed_ring_offset_inwards", lobed_inwards, -1.0, false, false},
    {"lobed_ring_offset_outwards", lobed_outwards, 1.0, false, false},
    {"star_offset_inwards", star_inwards, -0.2, false, false},
    {"star_offset_outwards", star_outwards, 0.3, false, false},
    {"star_cut_at_every_line", star_lines_apart, -0.1, false, false},
    {"toothed_2k_cut_at_bends_inwards", toothed_2k_inwards, -1.0, false, false},
    {"toothed_2k_cut_at_bends_outwards", toothed_2k_outwards, 1.0, false, false},
    {"toothed_20k_cut_at_bends_inwards", toothed_20k_inwards, -1.0, false, false},
    {"toothed_20k_cut_at_bends_outwards", toothed_20k_outwards, 1.0, false, false},
    {"toothed_hole_20k_cut_at_bends_grown", toothed_hole_20k_grown, -1.0, false, false},
    {"lobed_2k_cut_at_bends_inwards", lobed_2k_inwards, -1.0, false, false},
    {"lobed_2k_cut_at_bends_outwards", lobed_2k_outwards, 1.0, false, false},
    {"lobed_20k_cut_at_bends_inwards", lobed_20k_inwards, -1.0, false, false},
    {"lobed_20k_cut_at_bends_outwards", lobed_20k_outwards, 1.0, false, false},
};
// clang-format on

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class OffsetWindingTest : public ::testing::TestWithParam<Case> {};

TEST_P(OffsetWindingTest, CountsForManyPartsMatchThoseCountedOneByOne)
{
    const Case& c = GetParam();
    Pieces pieces;
    c.make(&pieces);
    PathOffsetWinding raw;
    ASSERT_TRUE(raw.build(pieces.list, c.distance));
    // Points a quarter and half way along every line, and at its start.
    std::vector<PathOffsetWinding::Query> queries;
    int32_t ci = 0;
    int32_t line = 0;
    for (PathNode* n = path_list_first(pieces.list); n; n = n->next, ++ci) {
        const auto* chain = static_cast<const PathChain*>(n->data);
        int32_t pos = 0;
        for (PathNode* en = path_list_first(chain->edges); en; en = en->next, ++pos) {
            const auto* edge = static_cast<const PathEdge*>(en->data);
            if (edge->path->kind != PATH_LINE || line++ % c.stride != 0)
                continue;
            const PathPoint a = region_test::start_of(edge);
            const PathPoint b = region_test::end_of(edge);
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            const PathPoint t{(b.x - a.x) / len, (b.y - a.y) / len};
            for (double f : {0.0, 0.25, 0.5})
                queries.push_back(PathOffsetWinding::Query{edge, ci, pos,
                                                           PathPoint{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)}, t});
        }
    }
    const std::vector<PathOffsetWinding::Answer> all = raw.right_windings(queries);
    ASSERT_EQ(all.size(), queries.size());
    int32_t opposite = 0;
    for (std::size_t i = 0; i < queries.size(); ++i) {
        const PathOffsetWinding::Query& q = queries[i];
        int32_t w = 0;
        const PathOffsetWinding::Side side = raw.right_winding(q.own, q.chain, q.position, q.point, q.tangent, &w);
        ASSERT_EQ(all[i].side, side) << "part " << i << " at " << q.point.x << ", " << q.point.y;
        if (side == PathOffsetWinding::Side::Counted) {
            ASSERT_EQ(all[i].winding, w) << "part " << i << " at " << q.point.x << ", " << q.point.y;
        } else {
            ++opposite;
        }
        if (c.all_outside && q.point.x != 0.0 && q.point.y != 0.0) {
            EXPECT_EQ(side, PathOffsetWinding::Side::Counted);
            EXPECT_EQ(w, 0) << "part " << i << " at " << q.point.x << ", " << q.point.y;
        }
    }
    if (c.some_opposite) {
        EXPECT_GT(opposite, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Curves, OffsetWindingTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
