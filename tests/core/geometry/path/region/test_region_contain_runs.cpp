// Point location against outlines held as polyline runs: the locator reads a
// long polyline through rows of its segments, and every answer of its band
// test and its first counting pass must be that of the plain walk over the
// same paths (path_point_near_path, then path_ray_cast_step path by path),
// for the runs, for their exploded line and arc edges, and for ranges cut out
// of a run as the Booleans cut their fragments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/intersect/PathPolyIntersect.h"
#include "core/geometry/path/region/PathContain.h"
#include "core/geometry/path/region/PathRegion.h"
#include "tests/core/geometry/path/PathTestHelpers.h"

namespace {

using path_test::kPi;

// What the locator answers where the horizontal ray would have to be turned.
constexpr int32_t kTurned = 99;

// A ring of vertices with the bulge of the segment each begins; the last
// vertex repeats the first.
using Ring = std::vector<PathVertex>;

// One outline as the test gives it: its rings as runs, cut into blocks of
// at most `block` segments (0: one block).
struct Shape {
    std::string name;
    std::vector<Ring> rings;
    int32_t block = 0;
};

// A closed ring through the points, each side from one point to the next cut
// into `pieces` straight segments.
Ring cut_ring(const std::vector<PathPoint>& corners, int32_t pieces)
{
    Ring r;
    const std::size_t n = corners.size();
    for (std::size_t i = 0; i < n; ++i) {
        const PathPoint a = corners[i];
        const PathPoint b = corners[(i + 1) % n];
        for (int32_t k = 0; k < pieces; ++k) {
            const double f = static_cast<double>(k) / pieces;
            r.push_back(PathVertex{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, 0.0});
        }
    }
    r.push_back(r.front());
    return r;
}

std::vector<PathPoint> rect(double x0, double y0, double x1, double y1, bool ccw = true)
{
    std::vector<PathPoint> r{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (!ccw)
        std::swap(r[1], r[3]);
    return r;
}

// A comb of n teeth standing on a bar, axis-aligned.
std::vector<PathPoint> comb(int32_t n)
{
    std::vector<PathPoint> c{{0.0, 0.0}, {2.0 * n, 0.0}, {2.0 * n, 1.0}};
    for (int32_t i = n - 1; i >= 0; --i) {
        c.push_back({2.0 * i + 1.5, 1.0});
        c.push_back({2.0 * i + 1.5, 5.0});
        c.push_back({2.0 * i + 0.5, 5.0});
        c.push_back({2.0 * i + 0.5, 1.0});
    }
    c.push_back({0.0, 1.0});
    return c;
}

// A smooth lobed ring of n vertices.
Ring lobed(const PathPoint& c, double r, double lobe, int32_t lobes, int32_t n, bool ccw, double phase)
{
    Ring ring;
    for (int32_t i = 0; i < n; ++i) {
        const double a = (ccw ? 1.0 : -1.0) * 2.0 * kPi * i / n;
        const double rho = r + lobe * std::sin(lobes * a + phase);
        ring.push_back(PathVertex{c.x + rho * std::cos(a), c.y + rho * std::sin(a), 0.0});
    }
    ring.push_back(ring.front());
    return ring;
}

// A lobed ring about 250 units across of n vertices with 25 lobed holes.
std::vector<Ring> lobed_with_holes(int32_t n)
{
    const int32_t per_hole = n / 125;
    std::vector<Ring> rings{lobed({0.0, 0.0}, 120.0, 6.0, 7, n - 25 * per_hole, true, 0.0)};
    for (int32_t i = 0; i < 5; ++i)
        for (int32_t j = 0; j < 5; ++j)
            rings.push_back(lobed({(i - 2) * 36.0, (j - 2) * 36.0}, 9.0, 1.5, 4, per_hole, false, 0.3 * i + 0.7 * j));
    return rings;
}

// The ring as one polyline path, in blocks of at most `block` segments.
PathObj* run_of(const Ring& ring, int32_t block)
{
    std::vector<std::vector<PathVertex>> blocks;
    const int32_t segments = static_cast<int32_t>(ring.size()) - 1;
    const int32_t step = block > 0 ? block : segments;
    for (int32_t s = 0; s < segments; s += step) {
        const int32_t e = std::min(segments, s + step);
        blocks.emplace_back(ring.begin() + s, ring.begin() + e + 1);
    }
    PathObj* path = path_test::multi_block_polyline(blocks);
    path_update_box(path);
    return path;
}

struct Paths {
    std::vector<PathObjPtr> owned;
    std::vector<const PathObj*> list() const
    {
        std::vector<const PathObj*> out;
        for (const PathObjPtr& p : owned)
            out.push_back(p.get());
        return out;
    }
};

Paths runs_of(const Shape& s)
{
    Paths out;
    for (const Ring& r : s.rings)
        out.owned.emplace_back(run_of(r, s.block));
    return out;
}

// Every segment of every run as the line or arc edge it stands for.
Paths exploded(const Paths& runs)
{
    Paths out;
    for (const PathObjPtr& p : runs.owned)
        for (int32_t i = 0; i + 1 < path_vertex_count(p.get()); ++i)
            out.owned.emplace_back(path_poly_segment_path(p.get(), i));
    return out;
}

// Each run cut into pieces at the given fractions of its parameter range,
// each piece a copy of the whole run with its own range (as the Booleans'
// fragments are).
Paths cut_runs(const Paths& runs, const std::vector<double>& cuts)
{
    Paths out;
    for (const PathObjPtr& p : runs.owned) {
        double from = p->start.t;
        std::vector<double> at;
        for (double c : cuts)
            at.push_back(p->start.t + (p->end.t - p->start.t) * c);
        at.push_back(p->end.t);
        for (double to : at) {
            PathObj* piece = path_clone(p.get());
            PathParam a{from, 0};
            PathParam b{to, 0};
            path_param_normalise_span(p.get(), &a);
            path_param_normalise_span(p.get(), &b);
            path_set_range(piece, &a, &b);
            out.owned.emplace_back(piece);
            from = to;
        }
    }
    return out;
}

// The answers of the locator's band test and first counting pass as the
// plain walk over every path gives them.
struct Plain {
    bool near = false;
    int32_t answer = PATH_UNDECIDED;
};

Plain plain_walk(const std::vector<const PathObj*>& paths, const PathPoint& p)
{
    Plain out;
    for (const PathObj* c : paths)
        out.near = out.near || path_point_near_path(c, p);
    if (out.near) {
        out.answer = PATH_ON_BOUNDARY;
        return out;
    }
    PathObjPtr ray(path_line_new(p, PathPoint{p.x + 10.0, p.y}));
    int32_t count = 0;
    for (const PathObj* c : paths) {
        const PathRayStep step = path_ray_cast_step(c, ray.get(), p, &count);
        if (step == PathRayStep::OnPath) {
            out.answer = PATH_ON_BOUNDARY;
            return out;
        }
        if (step == PathRayStep::Retry) {
            out.answer = kTurned;
            return out;
        }
    }
    out.answer = (count % 2 == 1) ? PATH_INSIDE : PATH_OUTSIDE;
    return out;
}

// Points that probe a shape: a grid over its box, every vertex, points
// beside each vertex and each segment's middle along and across the ray
// (within and beyond the band), and rays from far left level with each
// vertex or just above or below it.
std::vector<PathPoint> probes(const std::vector<Ring>& rings, int32_t grid, std::size_t vertex_step)
{
    PathBox box{1e300, 1e300, -1e300, -1e300};
    for (const Ring& r : rings)
        for (const PathVertex& v : r) {
            box.xmin = std::min(box.xmin, v.x);
            box.ymin = std::min(box.ymin, v.y);
            box.xmax = std::max(box.xmax, v.x);
            box.ymax = std::max(box.ymax, v.y);
        }
    std::vector<PathPoint> out;
    for (int32_t i = 0; i <= grid; ++i)
        for (int32_t j = 0; j <= grid; ++j)
            out.push_back({box.xmin - 1.0 + (box.xmax - box.xmin + 2.0) * i / grid,
                           box.ymin - 1.0 + (box.ymax - box.ymin + 2.0) * j / grid});
    const double t10 = 10.0 * path_tol_base();
    const double offsets[] = {0.5 * t10, 2.0 * t10, 1e-3, 0.25};
    for (const Ring& r : rings) {
        for (std::size_t k = 0; k + 1 < r.size(); k += vertex_step) {
            const PathPoint v{r[k].x, r[k].y};
            const PathPoint w{r[k + 1].x, r[k + 1].y};
            out.push_back(v);
            out.push_back({0.5 * (v.x + w.x), 0.5 * (v.y + w.y)});
            out.push_back({box.xmin - 3.0, v.y});
            for (double d : offsets) {
                // Rays passing just above and below the vertex, from far
                // left, and points just off the segment's middle.
                out.push_back({box.xmin - 3.0, v.y + d});
                out.push_back({box.xmin - 3.0, v.y - d});
                out.push_back({0.5 * (v.x + w.x), 0.5 * (v.y + w.y) + d});
                out.push_back({0.5 * (v.x + w.x) + d, 0.5 * (v.y + w.y)});
                out.push_back({v.x - d, v.y});
                out.push_back({v.x + d, v.y});
                out.push_back({v.x, v.y - d});
                out.push_back({v.x, v.y + d});
            }
        }
    }
    return out;
}

// Every probe through the locator against the plain walk, exactly; the
// number of answers that differ (with the first few reported).
int32_t compare(const std::vector<const PathObj*>& paths, const std::vector<PathPoint>& points, const std::string& what)
{
    PathPointLocator locator(paths);
    PathPointLocator band(paths);
    int32_t wrong = 0;
    for (const PathPoint& p : points) {
        const Plain want = plain_walk(paths, p);
        const int32_t got = locator.locate(p, [](const PathPoint&) { return kTurned; });
        const bool near = band.near_boundary(p);
        if (got != want.answer || near != want.near) {
            if (++wrong <= 5)
                ADD_FAILURE() << what << " at (" << p.x << ", " << p.y << "): locate " << got << " want " << want.answer
                              << ", band " << near << " want " << want.near;
        }
    }
    return wrong;
}

class RegionContainRuns : public path_test::PathFixture {};

std::vector<Shape> user_shapes()
{
    std::vector<Shape> shapes;
    shapes.push_back({"rectangle", {cut_ring(rect(0.0, 0.0, 4.0, 3.0), 16)}});
    shapes.push_back({"rectangle clockwise", {cut_ring(rect(0.0, 0.0, 4.0, 3.0, false), 16)}});
    shapes.push_back({"rectangle in blocks", {cut_ring(rect(0.0, 0.0, 4.0, 3.0), 16)}, 7});
    shapes.push_back({"rectangle in blocks of one", {cut_ring(rect(0.0, 0.0, 4.0, 3.0), 16)}, 1});
    shapes.push_back({"comb", {cut_ring(comb(25), 1)}});
    shapes.push_back({"comb in blocks", {cut_ring(comb(25), 1)}, 9});
    shapes.push_back({"comb, cut sides", {cut_ring(comb(12), 3)}, 13});
    shapes.push_back({"frame with holes",
                      {cut_ring(rect(0.0, 0.0, 10.0, 10.0), 12), cut_ring(rect(1.0, 1.0, 4.0, 4.0, false), 12),
                       cut_ring(rect(6.0, 1.0, 9.0, 4.0, false), 12), cut_ring(rect(1.0, 6.0, 4.0, 9.0, false), 12),
                       cut_ring(rect(6.0, 6.0, 9.0, 9.0, false), 12)}});
    shapes.push_back(
        {"frames sharing an edge", {cut_ring(rect(0.0, 0.0, 3.0, 3.0), 16), cut_ring(rect(3.0, 0.0, 6.0, 3.0), 16)}});
    shapes.push_back({"squares touching at corners",
                      {cut_ring(rect(0.0, 0.0, 2.0, 2.0), 16), cut_ring(rect(2.0, 2.0, 4.0, 4.0), 16),
                       cut_ring(rect(4.0, 0.0, 6.0, 2.0), 16)}});
    // A slot: straight sides cut into pieces, half circles as bulges at the
    // ends.
    {
        Ring slot;
        for (int32_t k = 0; k < 30; ++k)
            slot.push_back({2.0 + 6.0 * k / 30.0, 0.0, 0.0});
        slot.push_back({8.0, 0.0, 1.0});
        for (int32_t k = 0; k < 30; ++k)
            slot.push_back({8.0 - 6.0 * k / 30.0, 2.0, 0.0});
        slot.back().bulge = 0.0;
        slot.push_back({2.0, 2.0, 1.0});
        slot.push_back(slot.front());
        shapes.push_back({"slot", {slot}});
        shapes.push_back({"slot in blocks", {slot}, 5});
    }
    // A ring of arcs of every size: small bulges, half circles, arcs of
    // more than a half circle and nearly whole circles, all as bulges of one
    // run.
    {
        Ring arcs;
        const int32_t n = 60;
        const double bulges[] = {0.05, -0.2, 0.5, 1.0, 1.5, -0.7, 2.5, 1e-9, 12.0};
        for (int32_t i = 0; i < n; ++i) {
            const double a = 2.0 * kPi * i / n;
            arcs.push_back({10.0 * std::cos(a), 10.0 * std::sin(a), bulges[i % 9] * 0.3});
        }
        arcs.push_back(arcs.front());
        shapes.push_back({"ring of arcs", {arcs}});
        Ring wide = arcs;
        for (std::size_t i = 0; i + 1 < wide.size(); ++i)
            wide[i].bulge = bulges[i % 9];
        shapes.push_back({"ring of wide arcs", {wide}, 11});
        shapes.push_back({"ring of wide arcs, a block each", {wide}, 1});
    }
    // Repeated vertices and segments far shorter than the band.
    {
        Ring r = cut_ring(rect(0.0, 0.0, 4.0, 3.0), 8);
        Ring dense;
        for (std::size_t i = 0; i + 1 < r.size(); ++i) {
            dense.push_back(r[i]);
            dense.push_back(r[i]);
            dense.push_back({r[i].x + 1e-9, r[i].y + 2e-9, 0.0});
            dense.push_back({r[i].x + 3e-8, r[i].y - 1e-8, 0.0});
        }
        dense.push_back(dense.front());
        shapes.push_back({"repeated vertices", {dense}});
    }
    return shapes;
}

}  // namespace

TEST_F(RegionContainRuns, UserShapesAnswerAsThePlainWalk)
{
    for (const Shape& s : user_shapes()) {
        SCOPED_TRACE(s.name);
        const Paths runs = runs_of(s);
        const std::vector<PathPoint> points = probes(s.rings, 48, 1);
        EXPECT_EQ(compare(runs.list(), points, s.name + " as runs"), 0);
        EXPECT_EQ(compare(exploded(runs).list(), points, s.name + " exploded"), 0);
        EXPECT_EQ(compare(cut_runs(runs, {0.13, 0.5, 0.77}).list(), points, s.name + " cut"), 0);
    }
}

TEST_F(RegionContainRuns, RunsAndTheirEdgesAgreeWhereThePlainWalkDoes)
{
    // Where the plain walk gives a run and its exploded edges one answer
    // (away from the vertices, where the run counts a crossing the edges
    // leave to a turned ray), the locator does too.
    for (const Shape& s : user_shapes()) {
        SCOPED_TRACE(s.name);
        const Paths runs = runs_of(s);
        const Paths edges = exploded(runs);
        PathPointLocator run_locator(runs.list());
        PathPointLocator edge_locator(edges.list());
        int32_t alike = 0;
        for (const PathPoint& p : probes(s.rings, 64, 3)) {
            if (plain_walk(runs.list(), p).answer != plain_walk(edges.list(), p).answer)
                continue;
            ++alike;
            auto turned = [](const PathPoint&) { return kTurned; };
            EXPECT_EQ(run_locator.locate(p, turned), edge_locator.locate(p, turned)) << p.x << ", " << p.y;
        }
        EXPECT_GT(alike, 0);
    }
}

TEST_F(RegionContainRuns, WholeAnswersAsPathPointInPaths)
{
    // With the locator's own turned rays the answer is the plain casting's.
    for (const Shape& s : user_shapes()) {
        SCOPED_TRACE(s.name);
        const Paths runs = runs_of(s);
        PathList* list = path_list_new();
        for (const PathObjPtr& p : runs.owned)
            path_list_append(list, p.get());
        PathPointLocator locator(runs.list());
        for (const PathPoint& p : probes(s.rings, 16, 5))
            EXPECT_EQ(locator.locate(p), path_point_in_paths(list, p)) << p.x << ", " << p.y;
        path_list_delete(list);
    }
}

TEST_F(RegionContainRuns, LobedRingWithHolesAnswersAsThePlainWalk)
{
    struct Case {
        int32_t vertices;
        int32_t grid;
        std::size_t vertex_step;
        int32_t block;
        bool cut;           // also as the fragments a Boolean cuts
        std::size_t every;  // every how many probes is asked
    };
    const Case cases[] = {
        {20000, 16, 409, 0, true, 1}, {20000, 8, 997, 1000, false, 1}, {200000, 6, 39989, 0, false, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertices);
        const Shape s{"lobed", lobed_with_holes(c.vertices), c.block};
        const Paths runs = runs_of(s);
        std::vector<PathPoint> points;
        const std::vector<PathPoint> all = probes(s.rings, c.grid, c.vertex_step);
        for (std::size_t k = 0; k < all.size(); k += c.every)
            points.push_back(all[k]);
        EXPECT_EQ(compare(runs.list(), points, "lobed as runs"), 0);
        if (c.cut)
            EXPECT_EQ(compare(cut_runs(runs, {0.1, 0.35, 0.6, 0.9}).list(), points, "lobed cut"), 0);
    }
}

TEST_F(RegionContainRuns, ShiftedFarFromTheOriginAnswersAsThePlainWalk)
{
    // Far from the origin the rounding of the reach matters.
    Shape s{"far comb", {cut_ring(comb(20), 2)}, 17};
    for (Ring& r : s.rings)
        for (PathVertex& v : r) {
            v.x += 3.0e6;
            v.y -= 7.0e5;
        }
    const Paths runs = runs_of(s);
    EXPECT_EQ(compare(runs.list(), probes(s.rings, 40, 1), "far comb"), 0);
}

TEST_F(RegionContainRuns, CopiesOfARunThatDifferInOneVertex)
{
    // Pieces of one run share what the locator makes of their body; a copy
    // with one vertex moved (its first vertex and its size unchanged) is
    // read through its own.
    const Shape s{"comb", {cut_ring(comb(25), 1)}};
    const Paths runs = runs_of(s);
    Paths pieces = cut_runs(runs, {0.3, 0.6});
    PathPolyBody* body = path_poly_body_of(pieces.owned[1].get());
    const int32_t moved = body->count / 2;
    body->vertices[moved].y += 0.25;
    body->vertices[moved + 1].y += 0.25;
    path_update_box(pieces.owned[1].get());
    EXPECT_EQ(compare(pieces.list(), probes(s.rings, 48, 1), "moved piece"), 0);
}

// A long run cut into copies of its spans, as a Boolean cuts its fragments,
// each span's rows read off the runs a scan made of the whole run: the
// answers are those of the plain walk, whether a copy's rows come off the
// runs, off its own vertices (no runs named, or runs named with the wrong
// shift), at the program's tolerances and the classification's finer ones.
TEST_F(RegionContainRuns, SpanCopiesWithRowsOffAScanAnswerAsThePlainWalk)
{
    struct Case {
        std::string name;
        Ring ring;
    };
    const std::vector<Case> cases = {
        {"lobed ring", lobed({0.0, 0.0}, 60.0, 4.0, 7, 12000, true, 0.2)},
        {"comb", cut_ring(comb(2500), 1)},
        {"rectangle cut fine", cut_ring(rect(-3.0, 1.0, 9.0, 5.0), 2500)},
    };
    for (const Case& c : cases) {
        PathObjPtr whole(run_of(c.ring, 0));
        const auto* block = static_cast<const PathVertexBlock*>(path_poly_body_of(whole.get()));
        // A near copy to scan the run against: the scope keeps the runs.
        std::vector<PathVertex> moved(c.ring);
        for (PathVertex& v : moved)
            v.x += 0.37;
        const PathVertexBlock other{moved.data(), static_cast<int32_t>(moved.size()),
                                    static_cast<int32_t>(moved.size())};
        PathPolyScanScope scope;
        path_test::HitListOwner hits;
        int32_t oa = 0, ob = 0;
        path_poly_intersect_blocks(block, &oa, &other, &ob, hits.list, PathPairScan::pruned);
        const PathBlockRunEnds* runs = path_poly_scan_run_ends(block);
        ASSERT_NE(runs, nullptr) << c.name;
        ASSERT_GT(std::count(runs->plain.begin(), runs->plain.end(), 1), 10) << c.name;
        // Spans starting on and off the runs' starts, cut inside segments.
        const int32_t segments = static_cast<int32_t>(c.ring.size()) - 1;
        Paths pieces;
        std::vector<int32_t> firsts;
        for (int32_t first = 0, k = 0; first < segments; ++k) {
            const int32_t len = std::min(segments - first, 700 + 37 * (k % 5) + (k % 3));
            const PathParam qa{k % 2 ? 0.25 : 0.0, 0};
            const PathParam qb{len - 1 + (k % 3 ? 0.5 : 1.0), len - 1};
            pieces.owned.emplace_back(path_poly_span_copy(whole.get(), first, first + len - 1, &qa, &qb));
            firsts.push_back(first);
            first += len;
        }
        const std::vector<const PathObj*> paths = pieces.list();
        for (double base : {path_tol_base(), 0.01 * path_tol_base()}) {
            PathToleranceScope tol;
            path_tol_set(base);
            std::vector<PathPoint> points = probes({c.ring}, 24, 97);
            PathPointLocator plain(paths);
            PathPointLocator by_runs(paths);
            PathPointLocator wrong_shift(paths);
            std::vector<PathPointLocator::RowSource> sources, shifted;
            for (int32_t first : firsts) {
                sources.push_back({runs, first});
                shifted.push_back({runs, first + 1});
            }
            by_runs.set_row_sources(sources);
            wrong_shift.set_row_sources(shifted);
            PathPointLocator band_plain(paths);
            PathPointLocator band_by_runs(paths);
            band_by_runs.set_row_sources(sources);
            int32_t wrong = 0;
            for (const PathPoint& p : points) {
                const Plain want = plain_walk(paths, p);
                const auto turned = [](const PathPoint&) { return kTurned; };
                const int32_t a = plain.locate(p, turned);
                const int32_t b = by_runs.locate(p, turned);
                const int32_t w = wrong_shift.locate(p, turned);
                const bool na = band_plain.near_boundary(p);
                const bool nb = band_by_runs.near_boundary(p);
                if (a != want.answer || b != want.answer || w != want.answer || na != want.near || nb != want.near) {
                    if (++wrong <= 5)
                        ADD_FAILURE() << c.name << " at base " << base << ", (" << p.x << ", " << p.y << "): plain "
                                      << a << ", by runs " << b << ", wrong shift " << w << ", want " << want.answer
                                      << "; bands " << na << " " << nb << " want " << want.near;
                }
            }
            EXPECT_EQ(wrong, 0) << c.name;
        }
    }
}
