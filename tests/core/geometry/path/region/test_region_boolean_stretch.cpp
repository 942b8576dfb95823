// Stretches in the Booleans: the uncut edges of a chain that lie away from
// the other region are prepared and classified as one fragment, and every
// edge of such a stretch must come out as the single fragment it would
// otherwise have been, up to the results' vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/region/PathRegionBoolean.h"
#include "core/geometry/path/region/PathRegionMerge.h"
#include "tests/core/geometry/path/RegionGeosHelpers.h"
#include "tests/core/geometry/path/RegionShapes.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

namespace {

using path_test::kPi;
using path_test::PathFixture;
using region_geos::Contour;
using region_geos::Shape;
using region_test::RegionList;
using region_test::RegionPtr;

using BoolOp = PathList* (*)(PathRegion*, PathRegion*, PathList*);

struct NamedOp {
    const char* name;
    BoolOp op;
};

const NamedOp kOps[] = {{"union", path_regions_union},
                        {"intersection", path_regions_intersect},
                        {"difference", path_regions_subtract},
                        {"xor", path_regions_xor}};

Contour contour(const std::vector<PathPoint>& points, double bulge = 0.0)
{
    Contour c;
    c.points = points;
    c.bulges.assign(points.size(), bulge);
    return c;
}

// A rectangle with `per_side` edges along each side, counter-clockwise
// (clockwise for a hole).
Contour rect(double x0, double y0, double x1, double y1, int per_side, bool ccw = true)
{
    const PathPoint corners[] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    std::vector<PathPoint> pts;
    for (int s = 0; s < 4; ++s) {
        const PathPoint& a = corners[s];
        const PathPoint& b = corners[(s + 1) % 4];
        for (int k = 0; k < per_side; ++k) {
            const double f = static_cast<double>(k) / per_side;
            pts.push_back({a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)});
        }
    }
    if (!ccw)
        return region_geos::reversed(contour(pts));
    return contour(pts);
}

// A ring of n vertices whose radius swings by `lobe` over `lobes` waves.
Contour lobed(const PathPoint& centre, double r, double lobe, int lobes, int n, bool ccw, double phase,
              double bulge = 0.0)
{
    std::vector<PathPoint> pts;
    for (int i = 0; i < n; ++i) {
        const double a = (ccw ? 1.0 : -1.0) * 2.0 * kPi * i / n;
        const double rho = r + lobe * std::sin(lobes * a + phase);
        pts.push_back({centre.x + rho * std::cos(a), centre.y + rho * std::sin(a)});
    }
    return contour(pts, bulge);
}

// A lobed ring of about n vertices, with 25 lobed holes on a grid or none.
Shape lobed_shape(const PathPoint& centre, int n, bool holes, double phase)
{
    Shape s;
    const int per_hole = holes ? n / 125 : 0;
    s.outer = lobed(centre, 120.0, 6.0, 7, n - 25 * per_hole, true, phase);
    for (int i = 0; holes && i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            s.holes.push_back(lobed({centre.x + (i - 2) * 36.0, centre.y + (j - 2) * 36.0}, 9.0, 1.5, 4, per_hole,
                                    false, phase + 0.3 * i + 0.7 * j));
    return s;
}

Shape shape_of(Contour outer, std::vector<Contour> holes = {})
{
    return Shape{std::move(outer), std::move(holes)};
}

RegionPtr region(const Shape& s)
{
    return RegionPtr(region_geos::region_of(s));
}

// Every number of a result in order, as exact bits (-0 read as 0): regions,
// chains, and per edge its direction, kind, start, middle and end.
std::vector<uint64_t> layout(const PathList* regions)
{
    std::vector<uint64_t> out;
    auto add = [&](double v) {
        if (v == 0.0)
            v = 0.0;
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        out.push_back(bits);
    };
    auto add_point = [&](const PathPoint& p) {
        add(p.x);
        add(p.y);
    };
    out.push_back(regions ? static_cast<uint64_t>(regions->count) : ~0ULL);
    for (PathNode* rn = path_list_first(regions); rn; rn = rn->next) {
        const auto* r = static_cast<const PathRegion*>(rn->data);
        out.push_back(static_cast<uint64_t>(r->chains ? r->chains->count : -1));
        for (PathNode* cn = path_list_first(r->chains); cn; cn = cn->next) {
            const auto* chain = static_cast<const PathChain*>(cn->data);
            out.push_back(static_cast<uint64_t>(chain->closed));
            out.push_back(static_cast<uint64_t>(chain->edges ? chain->edges->count : -1));
            for (PathNode* en = path_list_first(chain->edges); en; en = en->next) {
                const auto* e = static_cast<const PathEdge*>(en->data);
                out.push_back(static_cast<uint64_t>(e->direction));
                out.push_back(static_cast<uint64_t>(e->path ? e->path->kind : -1));
                if (!e->path)
                    continue;
                PathPoint p{};
                PathParam mid{};
                if (path_start_point(e->path, &p))
                    add_point(p);
                if (path_mid_param(e->path, &mid) && path_point_at_param(e->path, mid, &p))
                    add_point(p);
                if (path_end_point(e->path, &p))
                    add_point(p);
            }
        }
    }
    return out;
}

// One edge of a classified list: its place among its region's edges, its
// place in the splitting order, its run flags and its path's range.
using EdgeRecord = std::tuple<int32_t, int32_t, bool, bool, double, double>;

// The lists of both sets, each edge of a stretch on its own, in order.
std::vector<std::vector<EdgeRecord>> lists_of(const BoolFragmentSets* p, const BoolFragmentSets* q)
{
    std::vector<std::vector<EdgeRecord>> out;
    for (const BoolFragmentSets* sets : {p, q}) {
        std::map<const PathEdge*, int32_t> place;
        int32_t k = 0;
        for (PathNode* cn = path_list_first(sets->region->chains); cn; cn = cn->next)
            for (PathNode* en = path_list_first(static_cast<PathChain*>(cn->data)->edges); en; en = en->next)
                place[static_cast<const PathEdge*>(en->data)] = k++;
        for (PathList* l : {sets->all, sets->inside, sets->outside, sets->same, sets->opposite}) {
            out.emplace_back();
            for (PathNode* n = path_list_first(l); n; n = n->next) {
                path_bool_fragment_for_each_edge(
                    static_cast<const BoolFragment*>(n->data), [&](const BoolFragmentEdge& e) {
                        const auto at = place.find(e.source);
                        out.back().emplace_back(at == place.end() ? -1 : at->second, e.seq, e.continues, e.flips,
                                                e.path ? e.path->start.t : NAN, e.path ? e.path->end.t : NAN);
                    });
            }
        }
    }
    return out;
}

struct Prepared {
    std::vector<std::vector<EdgeRecord>> lists;
    int32_t fragments = 0;  // records in both sets
    int32_t edges = 0;      // edges they stand for
};

// Both regions prepared and classified against each other.
Prepared prepare_and_classify(const Shape& sa, const Shape& sb)
{
    RegionPtr a = region(sa);
    RegionPtr b = region(sb);
    BoolFragmentSets* p = path_bool_sets_new(a.get());
    BoolFragmentSets* q = path_bool_sets_new(b.get());
    path_regions_prepare_boolean(p, q);
    Prepared out;
    for (const BoolFragmentSets* sets : {p, q}) {
        for (PathNode* n = path_list_first(sets->all); n; n = n->next) {
            ++out.fragments;
            path_bool_fragment_for_each_edge(static_cast<const BoolFragment*>(n->data),
                                             [&](const BoolFragmentEdge&) { ++out.edges; });
        }
    }
    path_bool_classify(p, q);
    path_bool_classify(q, p);
    out.lists = lists_of(p, q);
    path_bool_sets_free(p);
    path_bool_sets_free(q);
    return out;
}

std::vector<uint64_t> result_of(BoolOp op, const Shape& sa, const Shape& sb)
{
    RegionPtr a = region(sa);
    RegionPtr b = region(sb);
    RegionList out{op(a.get(), b.get(), nullptr)};
    return layout(out.list);
}

struct Pair {
    const char* name;
    std::function<Shape()> a;
    std::function<Shape()> b;
    bool gathers = true;  // some stretch stands for more than one edge
};

// Pairs that leave stretches of uncut edges between the places where the
// boundaries meet.
const std::vector<Pair>& pairs()
{
    static const std::vector<Pair> table = {
        {"apart", [] { return shape_of(rect(0, 0, 1, 1, 8)); }, [] { return shape_of(rect(3, 0, 4, 1, 8)); }},
        {"one inside the other", [] { return shape_of(rect(0, 0, 4, 4, 8)); },
         [] { return shape_of(rect(1, 1, 2, 2, 8)); }},
        {"a bar across a square: stretches of one edge", [] { return shape_of(rect(0, 0, 1, 1, 1)); },
         [] { return shape_of(rect(0.4, -1, 0.6, 2, 1)); }, false},
        {"a triangle touching a vertex", [] { return shape_of(rect(0, 0, 4, 1, 8)); },
         [] {
             return shape_of(contour({{1.5, -1}, {2.5, -1}, {2, 0}}));
         }},
        {"a shared side, opposite senses", [] { return shape_of(rect(0, 0, 2, 1, 8)); },
         [] { return shape_of(rect(2, 0, 4, 1, 8)); }},
        {"a shared stretch, same sense", [] { return shape_of(rect(0, 0, 2, 1, 8)); },
         [] { return shape_of(rect(0.5, 0, 1.5, 2, 4)); }},
        {"arcs crossing",
         [] {
             return shape_of(lobed({0, 0}, 10, 1, 5, 48, true, 0.0, 0.2));
         },
         [] {
             return shape_of(lobed({6, 1}, 10, 1, 5, 48, true, 0.7, 0.2));
         }},
        {"lobed rings, 2,000 vertices",
         [] {
             return lobed_shape({0, 0}, 2000, false, 0.0);
         },
         [] {
             return lobed_shape({41, 13}, 2000, false, 1.3);
         }},
        {"lobed rings with holes, 2,000 vertices",
         [] {
             return lobed_shape({0, 0}, 2000, true, 0.0);
         },
         [] {
             return lobed_shape({41, 13}, 2000, true, 1.3);
         }},
        {"a ring round a hole and a square inside the hole",
         [] { return shape_of(rect(0, 0, 10, 10, 10), {rect(3, 3, 7, 7, 8, false)}); },
         [] { return shape_of(rect(4, 4, 6, 6, 4)); }},
    };
    return table;
}

class RegionStretchTest : public PathFixture {};

TEST_F(RegionStretchTest, EdgesOfStretchesAreClassifiedAsSingleFragments)
{
    for (const Pair& c : pairs()) {
        const Shape a = c.a();
        const Shape b = c.b();
        Prepared single;
        {
            PathBoolSingleFragmentsScope off;
            single = prepare_and_classify(a, b);
        }
        const Prepared stretched = prepare_and_classify(a, b);
        EXPECT_EQ(single.fragments, single.edges) << c.name;
        if (c.gathers)
            EXPECT_LT(stretched.fragments, stretched.edges) << c.name << ": no stretch made";
        else
            EXPECT_EQ(stretched.fragments, stretched.edges) << c.name;
        EXPECT_EQ(stretched.edges, single.edges) << c.name;
        EXPECT_EQ(stretched.lists, single.lists) << c.name;
    }
}

TEST_F(RegionStretchTest, ResultsAreTheSingleFragmentsOnes)
{
    for (const Pair& c : pairs()) {
        const Shape a = c.a();
        const Shape b = c.b();
        bool any = false;
        for (const NamedOp& op : kOps) {
            std::vector<uint64_t> single;
            {
                PathBoolSingleFragmentsScope off;
                single = result_of(op.op, a, b);
            }
            const std::vector<uint64_t> stretched = result_of(op.op, a, b);
            any = any || single.size() > 1;
            EXPECT_EQ(stretched, single) << c.name << ", " << op.name;
        }
        EXPECT_TRUE(any) << c.name << ": every result empty";
    }
}

// The outlines the region benchmarks race, at their largest.
TEST_F(RegionStretchTest, LargeLobedRingsGiveTheSingleFragmentsResults)
{
    for (bool holes : {false, true}) {
        const Shape a = lobed_shape({0, 0}, 200000, holes, 0.0);
        const Shape b = lobed_shape({41, 13}, 200000, holes, 1.3);
        for (const NamedOp& op : kOps) {
            std::vector<uint64_t> single;
            {
                PathBoolSingleFragmentsScope off;
                single = result_of(op.op, a, b);
            }
            EXPECT_EQ(result_of(op.op, a, b), single) << (holes ? "with holes, " : "") << op.name;
        }
    }
}

// Fragments laid out by hand: a stretch of A whose first edge lies on B's
// boundary is split after that edge, and B's edge that runs along it, in the
// middle of a stretch of B, is split off with the edges around it keeping
// their places; the lists then hold exactly what single fragments give.
TEST_F(RegionStretchTest, StretchesSplitAtEdgesOnTheOtherBoundary)
{
    // Where the stretches start (the edges before are single fragments).
    struct Layout {
        int32_t first_a;
        int32_t first_b;
        bool stretches;
    };
    auto run = [](const Layout& l, int32_t* p_records, int32_t* q_records) {
        // A: the rectangle (0, 0)-(3, 1), its bottom in three edges; B: the
        // square below the middle one, its top running back along it.
        RegionPtr a = region_test::region_of({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {0, 1}});
        RegionPtr b = region_test::region_of({{1, -1}, {2, -1}, {2, 0}, {1, 0}});
        BoolFragmentSets* p = path_bool_sets_new(a.get());
        BoolFragmentSets* q = path_bool_sets_new(b.get());
        // `cut`: the edge that does not continue the one before it.
        auto lay = [](BoolFragmentSets* sets, int32_t first, int32_t cut, bool stretches) {
            const auto* chain = region_test::first_chain(sets->region);
            int32_t i = 0;
            BoolFragment* open = nullptr;
            for (PathNode* en = chain->edges->head; en; en = en->next, ++i) {
                auto* e = static_cast<PathEdge*>(en->data);
                if (open && stretches && i > first) {
                    ++open->count;
                    continue;
                }
                BoolFragment* f = path_bool_fragment_new(e, e->path);
                f->borrowed = true;
                f->seq = i + 1;
                f->continues = i > 0 && i != cut;
                if (i >= first) {
                    f->first = en;
                    open = f;
                }
                path_list_append(sets->all, f);
            }
        };
        lay(p, l.first_a, 1, l.stretches);
        lay(q, l.first_b, -1, l.stretches);
        *p_records = p->all->count;
        *q_records = q->all->count;
        path_bool_classify(p, q);
        path_bool_classify(q, p);
        auto lists = lists_of(p, q);
        path_bool_sets_free(p);
        path_bool_sets_free(q);
        return lists;
    };
    // A's stretch from its edge on B (split after it) or from the next;
    // B's winner in the middle of its stretch or first in it.
    const std::pair<int32_t, int32_t> firsts[] = {{1, 0}, {1, 2}, {2, 0}, {2, 2}};
    for (const auto& [first_a, first_b] : firsts) {
        int32_t p_single = 0;
        int32_t q_single = 0;
        int32_t p_records = 0;
        int32_t q_records = 0;
        const auto single = run({first_a, first_b, false}, &p_single, &q_single);
        const auto stretched = run({first_a, first_b, true}, &p_records, &q_records);
        const std::string first = std::to_string(first_a) + ", " + std::to_string(first_b);
        EXPECT_EQ(p_single, 6);
        EXPECT_EQ(q_single, 4);
        EXPECT_EQ(p_records, first_a + 1);
        EXPECT_EQ(q_records, first_b + 1);
        EXPECT_EQ(stretched, single) << "stretches from " << first;
        // A's middle bottom edge and B's top run along each other in
        // opposite senses; every other edge lies outside.
        ASSERT_EQ(single.size(), 10u);
        EXPECT_EQ(single[4].size(), 1u) << first;
        EXPECT_EQ(single[9].size(), 1u) << first;
        EXPECT_EQ(single[2].size(), 5u) << first;
        EXPECT_EQ(single[7].size(), 3u) << first;
        if (!single[4].empty() && !single[9].empty()) {
            EXPECT_EQ(std::get<0>(single[4][0]), 1);
            EXPECT_EQ(std::get<0>(single[9][0]), 2);
        }
    }
}

// Outlines held as runs (one polyline edge per ring), prepared and
// classified against each other: for each fragment placed inside or outside,
// whether the plain ray casting over the other side's fragments at its
// middle (outside the boundary band) gives that side, and how many of them
// took their side across a clean crossing rather than a ray of their own.
struct RunSides {
    int placed = 0;
    int flipped = 0;
    std::vector<std::string> wrong;
};

RunSides run_sides(const Shape& sa, const Shape& sb)
{
    RegionPtr a(region_geos::run_region_of(sa));
    RegionPtr b(region_geos::run_region_of(sb));
    BoolFragmentSets* p = path_bool_sets_new(a.get());
    BoolFragmentSets* q = path_bool_sets_new(b.get());
    path_regions_prepare_boolean(p, q);
    path_bool_classify(p, q);
    path_bool_classify(q, p);
    RunSides out;
    const std::pair<const BoolFragmentSets*, const BoolFragmentSets*> sides[] = {{p, q}, {q, p}};
    for (const auto& [own, other] : sides) {
        for (const PathList* list : {own->inside, own->outside}) {
            const int32_t expected = list == own->inside ? 0 : 1;
            for (PathNode* n = path_list_first(list); n; n = n->next) {
                path_bool_fragment_for_each_edge(
                    static_cast<const BoolFragment*>(n->data), [&](const BoolFragmentEdge& e) {
                        ++out.placed;
                        out.flipped += e.flips ? 1 : 0;
                        PathParam mid{};
                        PathPoint m{};
                        if (!path_mid_param(e.path, &mid) || !path_point_at_param(e.path, mid, &m))
                            return;
                        const int32_t side = path_point_in_fragments(other, m);
                        if ((side == 0 || side == 1) && side != expected)
                            out.wrong.push_back(std::to_string(e.seq));
                    });
            }
        }
    }
    path_bool_sets_free(p);
    path_bool_sets_free(q);
    return out;
}

// Sides carried across the clean crossings of runs: a run's fragment past a
// cut where it crosses one straight segment of the other boundary well
// inside both takes the other side of the fragment before it, with no ray
// of its own; where the other boundary only touches, crosses at a vertex,
// runs along or bends (arcs), the ray decides. On the shapes users draw,
// held as runs, every placed fragment is on the side the ray casting gives.
TEST_F(RegionStretchTest, RunsCarryTheirSidesAcrossCleanCrossings)
{
    Contour saw;
    {
        std::vector<PathPoint> teeth{{40.0, -5.0}, {40.0, -1.0}};
        const double tips[4] = {1.0, 0.0, 3.0, 2.0};
        for (int i = 19; i >= 0; --i) {
            teeth.push_back(PathPoint{2.0 * i + 1.0, tips[i % 4]});
            teeth.push_back(PathPoint{2.0 * i, -1.0});
        }
        teeth.push_back(PathPoint{0.0, -5.0});
        saw = contour(teeth);
    }
    struct Case {
        const char* name;
        Shape a, b;
        bool flips;  // some fragment takes its side across a clean crossing
    };
    const Case cases[] = {
        {"lobed rings with holes, 2,000 vertices", lobed_shape({0, 0}, 2000, true, 0.0),
         lobed_shape({41, 13}, 2000, true, 1.3), true},
        // Long outlines crossed in a few places are left to the rays.
        {"lobed rings, 20,000 vertices", lobed_shape({0, 0}, 20000, false, 0.0),
         lobed_shape({41, 13}, 20000, false, 1.3), false},
        {"combs across each other", shape_of(region_geos::comb(20, false)), shape_of(region_geos::comb(20, true)),
         true},
        {"a sawtooth with tips on a bar's edges", shape_of(saw), shape_of(rect(0, 0, 40, 2, 10)), true},
        {"rectangles sharing a side, finely cut", shape_of(rect(0, 0, 2, 1, 40)), shape_of(rect(2, 0, 4, 1, 40)),
         false},
        {"rectangles touching at a corner", shape_of(rect(0, 0, 2, 1, 40)), shape_of(rect(2, 1, 4, 2, 40)), false},
        {"a slot across a ring round a hole", shape_of(rect(0, 0, 10, 10, 10), {rect(3, 3, 7, 7, 8, false)}),
         shape_of(rect(-1, 4.5, 11, 5.5, 30)), true},
        {"arcs crossing", shape_of(lobed({0, 0}, 10, 1, 5, 48, true, 0.0, 0.2)),
         shape_of(lobed({6, 1}, 10, 1, 5, 48, true, 0.7, 0.2)), false},
    };
    for (const Case& c : cases) {
        const RunSides s = run_sides(c.a, c.b);
        EXPECT_GT(s.placed, 0) << c.name;
        EXPECT_TRUE(s.wrong.empty()) << c.name << ": " << s.wrong.size() << " fragments on the wrong side, the first "
                                     << (s.wrong.empty() ? "" : s.wrong.front());
        if (c.flips)
            EXPECT_GT(s.flipped, 0) << c.name;
        else
            EXPECT_EQ(s.flipped, 0) << c.name;
    }
}

}  // namespace
