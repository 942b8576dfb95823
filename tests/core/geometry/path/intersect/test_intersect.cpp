// Intersection of paths: the dispatcher, the range clean-up and the result
// list helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/intersect/PathIntersect.h"
#include "core/geometry/path/curve/PathLineArc.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/curve/PathSegment.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "tests/core/geometry/path/PathTestHelpers.h"

namespace {

using path_test::kPi;
using ListOwner = path_test::HitListOwner;
constexpr double kAny = std::numeric_limits<double>::quiet_NaN();

class IntersectTest : public path_test::PathFixture {};

PathObjPtr line(double x0, double y0, double x1, double y1)
{
    return PathObjPtr(path_line_new(PathPoint{x0, y0}, PathPoint{x1, y1}));
}

PathObjPtr circle(double cx, double cy, double r)
{
    return PathObjPtr(path_circle_new(PathPoint{cx, cy}, r));
}

PathObjPtr arc(double cx, double cy, double r, double start_deg, double sweep_deg)
{
    return PathObjPtr(path_arc_new(PathPoint{cx, cy}, r, start_deg * kPi / 180, sweep_deg * kPi / 180, 1));
}

PathObjPtr poly(std::vector<PathPoint> pts)
{
    return PathObjPtr(path_poly_from_points(pts.data(), static_cast<int32_t>(pts.size())));
}

// A polyline with bulges: vertices (x, y, bulge of the segment that starts there).
PathObjPtr bulged(const std::vector<PathVertex>& v)
{
    PathObj* p = path_poly_alloc(static_cast<int32_t>(v.size()), static_cast<int32_t>(v.size()));
    if (!p)
        return nullptr;
    PathPolyBody* body = path_poly_body_of(p);
    for (std::size_t i = 0; i < v.size(); ++i)
        body->vertices[i] = v[i];
    p->start = PathParam{0.0, 0};
    p->end = PathParam{static_cast<double>(v.size() - 1), static_cast<int32_t>(v.size()) - 2};
    path_update_box(p);
    return PathObjPtr(p);
}

// The same curve run the other way: parameter t becomes start + end - t.
PathObjPtr reversed(const PathObj* p)
{
    switch (p->kind) {
    case PATH_LINE: {
        const PathLineBody* b = path_line_body_of(p);
        return PathObjPtr(path_line_new(b->p1, b->p0));
    }
    case PATH_ARC: {
        const PathArcBody* b = path_arc_body_of(p);
        return PathObjPtr(path_arc_new_bulge(b->seg.p1, b->seg.p0, -b->seg.bulge));
    }
    case PATH_POLYLINE: {
        const PathPolyBody* b = path_poly_body_of(p);
        std::vector<PathVertex> v;
        for (int32_t i = b->count - 1; i >= 0; --i)
            v.push_back(PathVertex{b->vertices[i].x, b->vertices[i].y, i > 0 ? -b->vertices[i - 1].bulge : 0.0});
        return bulged(v);
    }
    default: return nullptr;
    }
}

struct Want {
    double x, y;
    double p1, p2;  // kAny: not checked (the point on the path is checked)
    int32_t order;
    int32_t flag;
};

// Runs path_intersect(a, b) and matches the hits against `want` (in any
// order); every hit's parameters must give its point on both paths.
void expect_hits(const std::string& label, const PathObj* a, const PathObj* b, const std::vector<Want>& want)
{
    ListOwner out;
    const int32_t n = path_intersect(a, b, out.list);
    ASSERT_EQ(n, static_cast<int32_t>(want.size())) << label;
    const std::vector<PathHit> hits = out.hits();
    ASSERT_EQ(hits.size(), want.size()) << label;
    std::vector<bool> used(hits.size(), false);
    for (const Want& w : want) {
        bool found = false;
        for (std::size_t i = 0; i < hits.size() && !found; ++i) {
            const PathHit& h = hits[i];
            if (used[i] || std::fabs(h.point.x - w.x) > 1e-6 || std::fabs(h.point.y - w.y) > 1e-6)
                continue;
            if (!std::isnan(w.p1) && std::fabs(h.p1.t - w.p1) > 1e-6)
                continue;
            if (!std::isnan(w.p2) && std::fabs(h.p2.t - w.p2) > 1e-6)
                continue;
            used[i] = found = true;
            EXPECT_EQ(h.order, w.order) << label << " at (" << w.x << ", " << w.y << ")";
            EXPECT_EQ(h.near_tangent, w.flag) << label << " at (" << w.x << ", " << w.y << ")";
        }
        EXPECT_TRUE(found) << label << ": no hit at (" << w.x << ", " << w.y << ") p1 " << w.p1 << " p2 " << w.p2;
    }
    for (const PathHit& h : hits) {
        PathPoint pa{}, pb{};
        ASSERT_TRUE(path_point_at_param(a, h.p1, &pa)) << label;
        ASSERT_TRUE(path_point_at_param(b, h.p2, &pb)) << label;
        EXPECT_NEAR(pa.x, h.point.x, 1e-6) << label;
        EXPECT_NEAR(pa.y, h.point.y, 1e-6) << label;
        EXPECT_NEAR(pb.x, h.point.x, 1e-6) << label;
        EXPECT_NEAR(pb.y, h.point.y, 1e-6) << label;
    }
}

std::vector<Want> swapped(std::vector<Want> want)
{
    for (Want& w : want)
        std::swap(w.p1, w.p2);
    return want;
}

std::vector<Want> reversed_first(std::vector<Want> want, const PathObj* a)
{
    for (Want& w : want)
        if (!std::isnan(w.p1))
            w.p1 = a->start.t + a->end.t - w.p1;
    return want;
}

}  // namespace

// --- the intersection table -----------------------------------------------------------------

TEST_F(IntersectTest, IntersectionTable)
{
    const double pt = path_tol_point();
    const double y_nt = 1 - pt / 2;  // near-tangent line height
    const double x_nt = std::sqrt(1 - y_nt * y_nt);
    const double r2 = std::sqrt(0.5);

    struct Case {
        std::string name;
        PathObjPtr a, b;
        std::vector<Want> want;
        bool reverse_a;  // also run with a reversed
    };
    std::vector<Case> cases;
    cases.push_back({"crossing lines", line(0, 0, 2, 2), line(0, 2, 2, 0), {{1, 1, 0.5, 0.5, 1, 0}}, true});
    cases.push_back({"L corner", line(0, 0, 1, 0), line(1, 0, 1, 1), {{1, 0, 1, 0, 1, 0}}, true});
    cases.push_back({"T junction", line(0, 0, 2, 0), line(1, 0, 1, 1), {{1, 0, 0.5, 0, 1, 0}}, true});
    cases.push_back({"carriers cross outside", line(0, 0, 1, 0), line(3, -1, 3, 1), {}, true});
    cases.push_back({"disjoint boxes", line(0, 0, 1, 0), line(0, 2, 1, 2), {}, true});
    cases.push_back({"parallel lines", line(0, 0, 1, 1), line(0, 0.5, 1, 1.5), {}, true});
    cases.push_back({"collinear overlap",
                     line(0, 0, 2, 0),
                     line(1, 0, 3, 0),
                     {{1, 0, 0.5, 0, -2, 0}, {2, 0, 1, 0.5, -2, 0}},
                     true});
    cases.push_back({"collinear containment",
                     line(0, 0, 4, 0),
                     line(3, 0, 1, 0),
                     {{1, 0, 0.25, 1, -2, 0}, {3, 0, 0.75, 0, -2, 0}},
                     true});
    cases.push_back({"collinear end to end", line(0, 0, 1, 0), line(1, 0, 2, 0), {{1, 0, 1, 0, -1, 0}}, true});
    cases.push_back({"line through circle seam",
                     line(-2, 0, 2, 0),
                     circle(0, 0, 1),
                     {{-1, 0, 0.25, 1, 1, 0}, {1, 0, 0.75, 2, 1, 0}},
                     true});
    cases.push_back(
        {"quarter circle and diagonal", arc(0, 0, 1, 0, 90), line(0, 0, 2, 2), {{r2, r2, 0.5, r2 / 2, 1, 0}}, true});
    cases.push_back({"tangent line", line(-2, 1, 2, 1), circle(0, 0, 1), {{0, 1, 0.5, 0.5, 2, 0}}, true});
    cases.push_back({"near-tangent line",
                     line(-2, y_nt, 2, y_nt),
                     circle(0, 0, 1),
                     {{-x_nt, y_nt, (2 - x_nt) / 4, kAny, 1, 1}, {x_nt, y_nt, (2 + x_nt) / 4, kAny, 1, 1}},
                     true});
    cases.push_back({"near-tangent line ending between",
                     line(0, y_nt, 2, y_nt),
                     circle(0, 0, 1),
                     {{x_nt, y_nt, x_nt / 2, kAny, 1, 0}},
                     true});
    cases.push_back({"two circles",
                     circle(0, 0, 1),
                     circle(1, 0, 1),
                     {{0.5, std::sqrt(0.75), kAny, kAny, 1, 0}, {0.5, -std::sqrt(0.75), kAny, kAny, 1, 0}},
                     false});
    cases.push_back({"arc misses circle on its other half", arc(0, 0, 1, 180, 90), circle(1, 0, 1), {}, true});
    cases.push_back({"arcs on one circle",
                     arc(0, 0, 1, 0, 90),
                     arc(0, 0, 1, 45, 90),
                     {{r2, r2, 0.5, 0, -2, 0}, {0, 1, 1, 0.5, -2, 0}},
                     true});
    cases.push_back({"one whole circle twice",
                     circle(0, 0, 1),
                     circle(0, 0, 1),
                     {{1, 0, 0, 0, -2, 0}, {1, 0, 2, 2, -2, 0}},
                     false});
    cases.push_back({"arcs end to end", arc(0, 0, 1, 0, 90), arc(0, 0, 1, 90, 90), {{0, 1, 1, 0, -1, 0}}, true});
    cases.push_back({"polyline and line",
                     poly({{0, 0}, {2, 0}, {2, 2}, {0, 2}}),
                     line(1, -1, 1, 3),
                     {{1, 0, 0.5, 0.25, 1, 0}, {1, 2, 2.5, 0.75, 1, 0}},
                     true});
    // Each segment sees a simple root at its end: the vertex is one record.
    cases.push_back(
        {"polyline vertex on line", poly({{0, 0}, {1, 1}, {2, 0}}), line(0, 1, 2, 1), {{1, 1, 1, 0.5, 1, 0}}, true});
    cases.push_back({"polyline and arc",
                     poly({{-2, 0.5}, {2, 0.5}}),
                     arc(0, 0, 1, 0, 90),
                     {{std::sqrt(0.75), 0.5, (2 + std::sqrt(0.75)) / 4, kAny, 1, 0}},
                     true});
    cases.push_back({"polyline and circle",
                     poly({{-2, 0.5}, {0, 0.5}, {0, -2}}),
                     circle(0, 0, 1),
                     {{-std::sqrt(0.75), 0.5, (2 - std::sqrt(0.75)) / 2, kAny, 1, 0}, {0, -1, 1.6, kAny, 1, 0}},
                     true});
    cases.push_back({"two polylines",
                     poly({{0, 0}, {4, 0}, {4, 4}}),
                     poly({{1, -1}, {3, 1}, {5, 1}}),
                     {{2, 0, 0.5, 0.5, 1, 0}, {4, 1, 1.25, 1.5, 1, 0}},
                     true});
    cases.push_back({"polylines sharing a stretch",
                     poly({{0, 0}, {2, 0}, {2, 2}}),
                     poly({{1, 0}, {3, 0}}),
                     {{1, 0, 0.5, 0, -2, 0}, {2, 0, 1, 0.5, -2, 0}},
                     true});
    cases.push_back({"polyline with arc segment",
                     bulged({{-2, 0, 0}, {-1, 0, 1}, {1, 0, 0}, {2, 0, 0}}),
                     line(0, -3, 0, 3),
                     {{0, -1, 1.5, 1.0 / 3, 1, 0}},
                     true});

    for (const Case& c : cases) {
        ASSERT_TRUE(c.a && c.b) << c.name;
        const std::vector<Want>& want = c.want;
        expect_hits(c.name, c.a.get(), c.b.get(), want);
        expect_hits(c.name + " (swapped)", c.b.get(), c.a.get(), swapped(want));
        if (c.reverse_a) {
            PathObjPtr r = reversed(c.a.get());
            ASSERT_TRUE(r) << c.name;
            const std::vector<Want> rw = reversed_first(want, c.a.get());
            expect_hits(c.name + " (reversed)", r.get(), c.b.get(), rw);
            expect_hits(c.name + " (reversed, swapped)", c.b.get(), r.get(), swapped(rw));
        }
    }
}

TEST_F(IntersectTest, FullCircleSeamHitsAreOrderedOnTheCircle)
{
    PathObjPtr c = circle(0, 0, 1);
    PathObjPtr l = line(-2, 0, 2, 0);
    ListOwner out;
    ASSERT_EQ(path_intersect_general(c.get(), l.get(), out.list), 2);
    const std::vector<PathHit> h = out.hits();
    // The seam point (1, 0) is t = 2, after (-1, 0) at t = 1.
    EXPECT_NEAR(h[0].p1.t, 1.0, 1e-9);
    EXPECT_EQ(h[1].p1.t, 2.0);
    EXPECT_EQ(h[1].p1.span, 2);
    EXPECT_NEAR(h[1].point.x, 1.0, 1e-12);
    EXPECT_EQ(h[0].p2.span, 1);
}

// The list-free forms of the dispatcher and of path_intersect give exactly
// the records the list forms append to an empty list, for every pair of lines
// and arcs (near-tangent pairs, seams, shared carriers, ranges that end just
// short of a hit).
TEST_F(IntersectTest, RowsFormsMatchTheListForms)
{
    const double y_nt = 1 - path_tol_point() / 2;
    std::vector<PathObjPtr> paths;
    paths.push_back(line(0, 0, 2, 2));
    paths.push_back(line(0, 2, 2, 0));
    paths.push_back(line(-2, 1, 2, 1));                // tangent to the unit circle
    paths.push_back(line(-2, y_nt, 2, y_nt));          // near-tangent
    paths.push_back(line(0, y_nt, 2, y_nt));           // near-tangent, one crossing in range
    paths.push_back(line(-2, 0, 2, 0));                // through the seam
    paths.push_back(line(1, 0, 3, 0));                 // collinear with the last
    paths.push_back(line(1 - 1e-9, -1, 1 - 1e-9, 1));  // ends just short of (1, 0) on the circle
    paths.push_back(circle(0, 0, 1));
    paths.push_back(circle(1, 0, 1));
    paths.push_back(arc(0, 0, 1, 0, 90));
    paths.push_back(arc(0, 0, 1, 45, 90));  // on the same circle
    paths.push_back(arc(0, 0, 1, 90, 90));  // end to end with the quarter
    paths.push_back(arc(0, 0, 1, 180, 90));
    auto same = [](const PathHit& x, const PathHit& y) {
        return x.point.x == y.point.x && x.point.y == y.point.y && x.p1.t == y.p1.t && x.p1.span == y.p1.span &&
               x.p2.t == y.p2.t && x.p2.span == y.p2.span && x.order == y.order && x.near_tangent == y.near_tangent;
    };
    using ListForm = int32_t (*)(const PathObj*, const PathObj*, PathList*);
    using RowsForm = int32_t (*)(const PathObj*, const PathObj*, PathHit*);
    const std::pair<ListForm, RowsForm> forms[] = {{path_intersect_general, path_intersect_general_rows},
                                                   {path_intersect, path_intersect_rows}};
    for (const auto& [listed, rowed] : forms) {
        for (std::size_t i = 0; i < paths.size(); ++i) {
            for (std::size_t j = 0; j < paths.size(); ++j) {
                const PathObj* a = paths[i].get();
                const PathObj* b = paths[j].get();
                ListOwner out;
                const int32_t n = listed(a, b, out.list);
                PathHit rows[2];
                const int32_t m = rowed(a, b, rows);
                ASSERT_EQ(m, n) << i << " " << j;
                const std::vector<PathHit> h = out.hits();
                ASSERT_EQ(static_cast<int32_t>(h.size()), std::max(n, 0)) << i << " " << j;
                for (int32_t k = 0; k < std::max(n, 0); ++k)
                    EXPECT_TRUE(same(rows[k], h[static_cast<std::size_t>(k)])) << i << " " << j << " hit " << k;
            }
        }
    }
    // Other kinds are left to the list forms.
    PathObjPtr p = poly({{0, 0}, {2, 0}, {2, 2}});
    PathHit rows[2];
    EXPECT_EQ(path_intersect_general_rows(p.get(), paths[0].get(), rows), PATH_HITS_BAD_KINDS);
    EXPECT_EQ(path_intersect_rows(p.get(), paths[0].get(), rows), PATH_HITS_BAD_KINDS);
}

TEST_F(IntersectTest, ClosedPolylineClosingVertex)
{
    PathObjPtr square = poly({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}});
    PathObjPtr diag = line(-1, -1, 3, 3);
    {
        // Given second: the closing vertex once, at its start parameter.
        ListOwner out;
        ASSERT_EQ(path_intersect(diag.get(), square.get(), out.list), 2);
        const std::vector<PathHit> h = out.hits();
        int at_start = 0, at_end = 0;
        for (const PathHit& x : h) {
            at_start += x.p2.t == 0.0;
            at_end += x.p2.t == 4.0;
        }
        EXPECT_EQ(at_start, 1);
        EXPECT_EQ(at_end, 0);
    }
    {
        // Given first: both hits at the closing vertex stay.
        ListOwner out;
        ASSERT_EQ(path_intersect(square.get(), diag.get(), out.list), 3);
        int at_closing = 0;
        for (const PathHit& x : out.hits())
            at_closing += std::fabs(x.point.x) < 1e-9 && std::fabs(x.point.y) < 1e-9;
        EXPECT_EQ(at_closing, 2);
    }
    {
        // Two closed polylines: the shared closing vertex once.
        PathObjPtr other = poly({{0, 0}, {-1, 1}, {-2, 0}, {-1, -1}, {0, 0}});
        ListOwner out;
        ASSERT_EQ(path_intersect(square.get(), other.get(), out.list), 1);
        const PathHit h = out.hits()[0];
        EXPECT_EQ(h.p1.t, 0.0);
        EXPECT_EQ(h.p2.t, 0.0);
    }
}

TEST_F(IntersectTest, SelfIntersection)
{
    PathObjPtr l = line(0, 0, 1, 1);
    PathObjPtr c = circle(0, 0, 1);
    ListOwner out;
    EXPECT_EQ(path_intersect(l.get(), l.get(), out.list), 0);
    EXPECT_EQ(path_intersect(c.get(), c.get(), out.list), 0);
    EXPECT_EQ(path_self_intersect(l.get(), out.list), 0);

    // A bow tie crosses itself once; neighbours' shared vertices do not count.
    PathObjPtr bow = poly({{0, 0}, {2, 2}, {2, 0}, {0, 2}});
    ASSERT_EQ(path_intersect(bow.get(), bow.get(), out.list), 1);
    const PathHit h = out.hits()[0];
    EXPECT_NEAR(h.point.x, 1, 1e-12);
    EXPECT_NEAR(h.point.y, 1, 1e-12);
    EXPECT_NEAR(h.p1.t, 0.5, 1e-12);
    EXPECT_NEAR(h.p2.t, 2.5, 1e-12);
    EXPECT_EQ(h.p1.span, 0);
    EXPECT_EQ(h.p2.span, 2);

    // A closed square reports its closing point once (callers that want only
    // true crossings skip the pair of its two ends).
    ListOwner sq;
    PathObjPtr square = poly({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}});
    ASSERT_EQ(path_self_intersect(square.get(), sq.list), 1);
    EXPECT_EQ(sq.hits()[0].p1.t, 0.0);
    EXPECT_EQ(sq.hits()[0].p2.t, 4.0);
}

TEST_F(IntersectTest, RangesClipTheCarrierHits)
{
    // A trimmed line (start 0.5) misses the crossing at its t = 0.25.
    PathObjPtr a = line(0, 0, 4, 0);
    PathObjPtr b = line(1, -1, 1, 1);
    ListOwner out;
    EXPECT_EQ(path_intersect(a.get(), b.get(), out.list), 1);
    path_set_start(a.get(), PathParam{0.5, 1});
    EXPECT_EQ(path_intersect(a.get(), b.get(), out.list), 0);
    EXPECT_EQ(out.list->count, 1);

    // General keeps carrier hits outside the ranges.
    ListOwner raw;
    EXPECT_EQ(path_intersect_general(a.get(), b.get(), raw.list), 1);
    EXPECT_NEAR(raw.hits()[0].p1.t, 0.25, 1e-12);
}

TEST_F(IntersectTest, HitJustOutsideARangeMovesOntoAnEnd)
{
    // The carriers cross 1.5 base tolerances past a's end, between one and
    // two parameter margins. At 30 degrees a's end lies within the base
    // tolerance of b, so the hit moves onto it; at 90 degrees it does not,
    // and the hit is dropped.
    const double w = path_tol_base();
    const double x = 1 + 1.5 * w;
    PathObjPtr a = line(0, 0, 1, 0);
    for (const double deg : {30.0, 90.0}) {
        const double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
        PathObjPtr b = line(x - c, -s, x + c, s);
        ListOwner raw;
        ASSERT_EQ(path_intersect_general(a.get(), b.get(), raw.list), 1);
        ASSERT_GT(raw.hits()[0].p1.t, 1 + w);
        ListOwner out;
        if (deg == 30.0) {
            ASSERT_EQ(path_intersect(a.get(), b.get(), out.list), 1);
            const PathHit h = out.hits()[0];
            EXPECT_EQ(h.p1.t, 1.0);
            EXPECT_EQ(h.point.x, 1.0);
            EXPECT_EQ(h.point.y, 0.0);
            EXPECT_NEAR(h.p2.t, 0.5, 1e-7);
        } else {
            EXPECT_EQ(path_intersect(a.get(), b.get(), out.list), 0);
            EXPECT_EQ(out.list->count, 0);
        }
    }
}

TEST_F(IntersectTest, RawAndClipped)
{
    PathObjPtr a = line(0, 0, 1, 0);
    PathObjPtr b = line(3, -1, 3, 1);
    PathObjPtr p = poly({{0, 0}, {1, 1}});
    double ta[2], tb[2];
    PathPoint pts[2];
    int32_t ord[2];
    uint8_t f[2];
    EXPECT_EQ(path_intersect_raw(a.get(), a.get(), ta, tb, pts, ord, f), PATH_HITS_SAME_PATH);
    EXPECT_EQ(path_intersect_raw(a.get(), p.get(), ta, tb, pts, ord, f), PATH_HITS_BAD_KINDS);
    ASSERT_EQ(path_intersect_raw(a.get(), b.get(), ta, tb, pts, ord, f), 1);
    EXPECT_DOUBLE_EQ(ta[0], 3.0);
    EXPECT_EQ(path_intersect_clipped(a.get(), b.get(), ta, tb, pts, ord, f), 0);  // boxes apart

    // Circle first: rows oriented, t on the circle first.
    PathObjPtr c = circle(0, 0, 1);
    PathObjPtr l = line(0, -2, 0, 2);
    ASSERT_EQ(path_intersect_raw(c.get(), l.get(), ta, tb, pts, ord, f), 2);
    for (int i = 0; i < 2; ++i) {
        PathPoint on{};
        path_point_at_param(c.get(), PathParam{ta[i], 0}, &on);
        EXPECT_NEAR(on.y, pts[i].y, 1e-9);
        EXPECT_NEAR(-2 + 4 * tb[i], pts[i].y, 1e-12);
    }
    // A half circle (t 0..1 on the upper half) keeps only (0, 1), moved to the front.
    PathObjPtr half = arc(0, 0, 1, 0, 180);
    ASSERT_EQ(path_intersect_clipped(half.get(), l.get(), ta, tb, pts, ord, f), 1);
    EXPECT_NEAR(pts[0].y, 1.0, 1e-12);
    EXPECT_NEAR(ta[0], 0.5, 1e-9);
    EXPECT_NEAR(tb[0], 0.75, 1e-12);
    // Coincident carriers pass the code on.
    PathObjPtr l2 = line(0, -1, 0, 1);
    EXPECT_EQ(path_intersect_clipped(l.get(), l2.get(), ta, tb, pts, ord, f), PATH_HITS_COINCIDENT);
}

// One path against many into one list: the indexed collector leaves the list
// exactly as repeated path_intersect calls do, merges included. The others
// cross the long line at many places, twice at some of them (two lines
// through one point, a tangent circle beside a crossing line), run along it
// (a shared stretch), end on it, and include a polyline and a corner, which
// go through the plain routine.
TEST_F(IntersectTest, CollectorLeavesTheListAsRepeatedIntersections)
{
    PathObjPtr base = line(0, 0, 100, 0);
    std::vector<PathObjPtr> others;
    for (int i = 0; i < 40; ++i) {
        const double x = 2.0 * i + 1.0;
        others.push_back(line(x, -1, x, 1));
        if (i % 3 == 0)
            others.push_back(line(x - 1, -1, x + 1, 1));  // through the same point
        if (i % 5 == 0)
            others.push_back(circle(x + 0.5, 1, 1));  // touches the line
        if (i % 7 == 0)
            others.push_back(line(x + 0.25, 0, x + 0.25, 2));  // ends on the line
    }
    others.push_back(line(30.5, 0, 35.5, 0));      // a shared stretch
    others.push_back(line(50 + 1e-10, 0, 52, 0));  // another, almost at a crossing
    others.push_back(poly({{60.5, -1}, {61.5, 1}, {62.5, -1}}));
    others.push_back(PathObjPtr(path_corner_new(PathPoint{70, 0}, PathPoint{1, 0}, PathPoint{0, 1})));
    others.push_back(arc(90, 0, 3, 0, 270));
    ListOwner plain;
    ListOwner collected;
    PathHitCollector collector(collected.list);
    for (const PathObjPtr& o : others) {
        const int32_t a = path_intersect(base.get(), o.get(), plain.list);
        const int32_t b = collector.intersect(base.get(), o.get());
        EXPECT_EQ(a, b);
    }
    const std::vector<PathHit> p = plain.hits();
    const std::vector<PathHit> c = collected.hits();
    ASSERT_EQ(p.size(), c.size());
    ASSERT_GT(p.size(), 40u);
    for (std::size_t i = 0; i < p.size(); ++i) {
        EXPECT_EQ(p[i].p1.t, c[i].p1.t) << i;
        EXPECT_EQ(p[i].p2.t, c[i].p2.t) << i;
        EXPECT_EQ(p[i].point.x, c[i].point.x) << i;
        EXPECT_EQ(p[i].point.y, c[i].point.y) << i;
        EXPECT_EQ(p[i].order, c[i].order) << i;
        EXPECT_EQ(p[i].near_tangent, c[i].near_tangent) << i;
    }
    collector.clear();
    EXPECT_EQ(collected.list->count, 0);
}

TEST_F(IntersectTest, BadInputGivesNothing)
{
    PathObjPtr l = line(0, 0, 1, 1);
    PathObjPtr m = line(0, 1, 1, 0);
    ListOwner out;
    EXPECT_EQ(path_intersect(nullptr, l.get(), out.list), 0);
    EXPECT_EQ(path_intersect(l.get(), nullptr, out.list), 0);
    EXPECT_EQ(path_intersect(l.get(), m.get(), nullptr), 0);
    EXPECT_EQ(path_intersect_general(nullptr, l.get(), out.list), 0);
    EXPECT_EQ(path_self_intersect(nullptr, out.list), 0);
    PathObj bare{};
    bare.kind = PATH_POLYLINE;
    EXPECT_EQ(path_intersect(&bare, l.get(), out.list), 0);  // no body
    EXPECT_EQ(out.list->count, 0);
    double t[2];
    PathPoint p[2];
    int32_t o[2];
    EXPECT_EQ(path_intersect_raw(nullptr, l.get(), t, t, p, o, nullptr), PATH_HITS_BAD_KINDS);
}

TEST_F(IntersectTest, CornerPathsMeetNothing)
{
    PathObjPtr corner(path_corner_new(PathPoint{0, 0}, PathPoint{1, 0}, PathPoint{0, 1}));
    PathObjPtr l = line(-1, 0, 1, 0);
    ListOwner out;
    EXPECT_EQ(path_intersect(corner.get(), l.get(), out.list), 0);
    EXPECT_EQ(path_intersect(l.get(), corner.get(), out.list), 0);
    EXPECT_EQ(out.list->count, 0);
}

// --- result list helpers --------------------------------------------------------------------

TEST_F(IntersectTest, HitAddMergesWithinTheWindowOfTheLargerOrder)
{
    ListOwner out;
    const double w = path_tol_base();
    EXPECT_TRUE(path_hit_add(out.list, {0.5, 0}, {0.25, 1}, {1, 1}, 0.1, 1, 1));
    // Same hit within the base tolerance: merged; the smaller residual wins,
    // the near-tangent flag stays.
    EXPECT_FALSE(path_hit_add(out.list, {0.5 + w / 2, 0}, {0.25, 1}, {2, 2}, 0.05, 1, 0));
    ASSERT_EQ(out.list->count, 1);
    EXPECT_EQ(out.hits()[0].point.x, 2.0);
    EXPECT_EQ(out.hits()[0].near_tangent, 1);
    // A larger residual changes nothing.
    EXPECT_FALSE(path_hit_add(out.list, {0.5, 0}, {0.25, 1}, {3, 3}, 0.5, 1, 0));
    EXPECT_EQ(out.hits()[0].point.x, 2.0);
    // Farther than the base tolerance: a new hit for order 1...
    EXPECT_TRUE(path_hit_add(out.list, {0.5 + 1e-6, 0}, {0.25, 1}, {4, 4}, 0, 1, 0));
    // ...but within the window of a tangency (sqrt of the base tolerance).
    EXPECT_FALSE(path_hit_add(out.list, {0.5 + 1e-6, 0}, {0.25 + 1e-5, 1}, {5, 5}, 1.0, 2, 0));
    EXPECT_EQ(out.list->count, 2);
    // A contact record replaces a point record whatever the residual.
    EXPECT_FALSE(path_hit_add(out.list, {0.5 + 1e-6, 0}, {0.25, 1}, {6, 6}, 9.0, -2, 0));
    EXPECT_EQ(out.hits()[1].order, -2);
    EXPECT_EQ(out.hits()[1].point.x, 6.0);
    EXPECT_FALSE(path_hit_add(nullptr, {0, 0}, {0, 0}, {0, 0}, 0, 1, 0));
}

TEST_F(IntersectTest, WindowsSwapDropAndSnap)
{
    const double w = path_tol_base();
    EXPECT_EQ(path_hit_window(1), w);
    EXPECT_EQ(path_hit_window(-2), w);
    EXPECT_DOUBLE_EQ(path_hit_window(2), std::sqrt(w));
    EXPECT_DOUBLE_EQ(path_hit_window(3), std::cbrt(w));

    ListOwner out;
    path_hit_append(out.list, {0, 0}, 0, {1, 0}, {2, 3}, 1, 0);  // older, untouched
    path_hit_append(out.list, {0, 0}, 0, {3, 2}, {4, 5}, 1, 0);
    path_hit_append(out.list, {0, 0}, 0, {3, 2}, {6, 7}, -1, 0);
    path_hits_swap(out.list, 2);
    std::vector<PathHit> h = out.hits();
    EXPECT_EQ(h[0].p1.t, 1.0);
    EXPECT_EQ(h[1].p1.t, 4.0);
    EXPECT_EQ(h[1].p2.t, 3.0);
    EXPECT_EQ(h[1].p2.span, 2);
    // Drop at (3, span 2) on side 2: order -1 records stay.
    EXPECT_EQ(path_hits_drop_at(PathParam{3 + w / 2, 2}, 2, out.list, 2), 1);
    EXPECT_EQ(out.list->count, 2);
    EXPECT_EQ(path_hits_drop_at(PathParam{3, 1}, 2, out.list, 2), 0);  // other span
    EXPECT_EQ(path_hits_drop_at(PathParam{3, 2}, 3, out.list, 2), 0);  // no such side

    PathObjPtr l = line(0, 0, 1, 0);
    PathObjPtr c = circle(0, 0, 1);
    PathObjPtr p = poly({{0, 0}, {1, 0}, {2, 0}});
    struct Case {
        const char* name;
        const PathObj* path;
        double window, t, expect;
    };
    const Case cases[] = {
        {"line near 0", l.get(), 1e-6, 5e-7, 0.0},     {"line near 1", l.get(), 1e-6, 1 - 5e-7, 1.0},
        {"line inside", l.get(), 1e-6, 0.5, 0.5},      {"arc half", c.get(), 1e-6, 0.5 + 1e-7, 0.5},
        {"arc 1.5", c.get(), 1e-6, 1.5 - 1e-7, 1.5},   {"arc 2 stays", c.get(), 1e-6, 2 - 1e-7, 2 - 1e-7},
        {"poly vertex", p.get(), 1e-6, 1 - 1e-7, 1.0}, {"poly inside", p.get(), 1e-6, 1.4, 1.4},
    };
    for (const Case& cs : cases) {
        double t = cs.t;
        path_param_snap(cs.path, cs.window, &t, 0);
        EXPECT_EQ(t, cs.expect) << cs.name;
    }
}

// --- spline pairs ---------------------------------------------------------------------------

TEST_F(IntersectTest, SplineAgainstCircleSeamOnce)
{
    // An order-2 spline along x + y = 1 meets the unit circle at its seam
    // (1, 0) and at (0, 1).
    const PathPoint pts[2] = {{2, -1}, {-1, 2}};
    PathObjPtr s(path_spline_from_points(pts, 2, nullptr));
    PathObjPtr c = circle(0, 0, 1);
    ASSERT_TRUE(s && c);
    for (int order = 0; order < 2; ++order) {
        ListOwner out;
        const PathObj* a = order == 0 ? s.get() : c.get();
        const PathObj* b = order == 0 ? c.get() : s.get();
        ASSERT_EQ(path_intersect(a, b, out.list), 2) << order;
        int seam = 0;
        for (const PathHit& h : out.hits()) {
            const PathParam& on_circle = order == 0 ? h.p2 : h.p1;
            const PathParam& on_spline = order == 0 ? h.p1 : h.p2;
            if (std::fabs(h.point.x - 1) < 1e-7) {
                ++seam;
                EXPECT_EQ(on_circle.t, 0.0) << order;
                EXPECT_EQ(on_circle.span, 0) << order;
                EXPECT_NEAR(on_spline.t, 1.0 / 3, 1e-7) << order;
            } else {
                EXPECT_NEAR(h.point.y, 1, 1e-7) << order;
                EXPECT_NEAR(on_circle.t, 0.5, 1e-7) << order;
            }
        }
        EXPECT_EQ(seam, 1) << order;
    }
    // An arc over [1.5, 2] holds the seam point at 2 only.
    PathObjPtr tail = circle(0, 0, 1);
    ASSERT_TRUE(path_set_start(tail.get(), PathParam{1.5, 1}));
    ListOwner out;
    ASSERT_EQ(path_intersect(s.get(), tail.get(), out.list), 1);
    EXPECT_EQ(out.hits()[0].p2.t, 2.0);
    EXPECT_EQ(out.hits()[0].p2.span, 2);
}

TEST_F(IntersectTest, SplineAgainstLineAndPolyline)
{
    const PathPoint pts[3] = {{0, 0}, {2, 2}, {4, 0}};
    PathObjPtr s(path_spline_from_points(pts, 3, nullptr));
    ASSERT_TRUE(s);
    PathObjPtr l = line(0, 1, 4, 1);
    expect_hits("spline and line", s.get(), l.get(), {{1, 1, 0.5, 0.25, 1, 0}, {3, 1, 1.5, 0.75, 1, 0}});
    expect_hits("line and spline", l.get(), s.get(), {{1, 1, 0.25, 0.5, 1, 0}, {3, 1, 0.75, 1.5, 1, 0}});

    // A polyline goes through its spline form; spans are its segments.
    PathObjPtr p = poly({{0, 1}, {2, 1}, {4, 1}});
    for (int order = 0; order < 2; ++order) {
        ListOwner out;
        const PathObj* a = order == 0 ? p.get() : s.get();
        const PathObj* b = order == 0 ? s.get() : p.get();
        ASSERT_EQ(path_intersect(a, b, out.list), 2) << order;
        for (const PathHit& h : out.hits()) {
            const PathParam& on_poly = order == 0 ? h.p1 : h.p2;
            EXPECT_NEAR(on_poly.t, h.point.x / 2, 1e-7);
            EXPECT_EQ(on_poly.span, static_cast<int32_t>(on_poly.t));
        }
    }
}
