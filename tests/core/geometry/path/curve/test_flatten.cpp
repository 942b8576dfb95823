// Flattening of paths into point buffers with a resumable cursor, sub-paths
// and polyline trimming.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathFlatten.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "tests/core/geometry/path/PathTestHelpers.h"

using namespace path_test;

namespace {

class PathFlattenTest : public PathFixture {};

// The two vectors run in parallel, params[i] belonging to points[i]. The count of calls lets a
// test tell a flattening that fitted one buffer from one that had to be resumed.
struct Flat {
    std::vector<PathPoint> points;
    std::vector<PathParam> params;
    int calls = 0;
};

// Flattens the whole path in batches of `capacity`, skipping the repeated
// first point of every batch after the first.
Flat flatten_all(const PathObj* path, double tol, bool forward, int32_t capacity)
{
    Flat out;
    PathParam cursor{};
    // The cursor has to begin at the end the walk sets out from: the path's start when going
    // forward, its end when going backward.
    path_get_end_param(path, nullptr, &cursor, forward);
    std::vector<PathPoint> pts(static_cast<std::size_t>(capacity));
    std::vector<PathParam> prm(static_cast<std::size_t>(capacity));
    for (;;) {
        int32_t n = 0;
        // The cursor is both input and output. Each call leaves it on the last point written, and
        // the next call sets out from there, so it must not be reset inside the loop.
        const bool done = path_flatten(path, nullptr, &cursor, tol, forward, pts.data(), prm.data(), capacity, &n);
        // A resumed batch opens with the point its predecessor closed on. With a capacity of 10
        // the first batch gives 10 points and a later full one 9 new ones; with a capacity of 2
        // each later batch gives at most one.
        for (int32_t i = out.calls == 0 ? 0 : 1; i < n; ++i) {
            out.points.push_back(pts[i]);
            out.params.push_back(prm[i]);
        }
        ++out.calls;
        // The cap on calls keeps a flattening that never reports done from hanging the test run.
        // The points gathered so far are still returned, so the caller's checks on them decide the
        // outcome.
        if (done || out.calls > 100000)
            break;
    }
    return out;
}

PathObj* mixed_polyline()
{
    // Closed outline with straight and curved segments in turn: a line, an arc, a line, an arc.
    // Its five vertices sit at parameters 0 to 4, and the last one falls on the first, (0, 0).
    // Several tests below rely on this numbering.
    PathObj* p = path_poly_new(PathPoint{0, 0});
    path_poly_add_vertex(p, PathPoint{10, 0});
    path_poly_add_arc_tangent(p, PathPoint{10, 10});
    path_poly_add_vertex(p, PathPoint{0, 10});
    path_poly_add_arc_3pt(p, PathPoint{-3, 5}, PathPoint{0, 0});
    return p;
}

// Largest distance of the curve between two consecutive points from the
// chord that joins them, sampled at their parameters.
double chord_error(const PathObj* path, const Flat& f)
{
    double worst = 0.0;
    for (std::size_t i = 1; i < f.points.size(); ++i) {
        const PathPoint a = f.points[i - 1], b = f.points[i];
        // Nine samples strictly between the two points; the end points themselves are checked
        // separately by the tests.
        for (int k = 1; k < 10; ++k) {
            // Interpolates the parameter linearly, which works in either direction because the
            // difference is simply negative when walking backward. The span of 0 is only a
            // starting value, so the normalising call has to come before the evaluation.
            PathParam t{f.params[i - 1].t + (f.params[i].t - f.params[i - 1].t) * k / 10, 0};
            path_param_normalise_span(path, &t);
            PathPoint q{};
            // A sample that cannot be evaluated yields a huge error, so the caller's tolerance
            // check fails instead of passing on fewer samples.
            if (!path_point_at_param(path, t, &q))
                return 1e300;
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double len2 = dx * dx + dy * dy;
            // Position of the sample's foot on the chord, 0 at a and 1 at b. Clamping it measures
            // the distance to the segment and not to the endless line; for a chord of no length it
            // stays 0, which gives the distance to a.
            double u = len2 > 0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / len2 : 0.0;
            u = u < 0 ? 0 : (u > 1 ? 1 : u);
            worst = std::max(worst, dist(q, PathPoint{a.x + u * dx, a.y + u * dy}));
        }
    }
    return worst;
}

}  // namespace

TEST_F(PathFlattenTest, HalfCircleOfRadiusTen)
{
    // Chord 20, bulge 1: 71 steps, 72 points.
    PathObjPtr arc(path_arc_new_bulge(PathPoint{10, 0}, PathPoint{-10, 0}, 1.0));
    std::vector<PathPoint> pts(200);
    std::vector<PathParam> prm(200);
    PathParam cursor = arc->start;
    int32_t n = 0;
    ASSERT_TRUE(path_flatten(arc.get(), nullptr, &cursor, 0.01, true, pts.data(), prm.data(), 200, &n));
    ASSERT_EQ(n, 72);
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_NEAR(std::hypot(pts[i].x, pts[i].y), 10.0, 1e-9) << i;
        if (i > 0) {
            EXPECT_GT(prm[i].t, prm[i - 1].t) << i;
            // Every chord stays within the tolerance of the circle.
            const double half = dist(pts[i], pts[i - 1]) / 2;
            // The gap between chord and circle is r - sqrt(r² - half²). For 71 even steps over the
            // half circle a chord is about 0.442 long, so half is 0.221 and the gap about 0.0024.
            EXPECT_LE(10.0 - std::sqrt(100.0 - half * half), 0.01) << i;
        }
        // The parameter names the point.
        PathPoint q{};
        ASSERT_TRUE(path_point_at_param(arc.get(), prm[i], &q));
        EXPECT_NEAR(dist(q, pts[i]), 0.0, 1e-9) << i;
    }
    // The end parameters are compared exactly, unlike the points: the walk must land on 0 and 1
    // themselves and not on a sum of steps that comes close.
    EXPECT_EQ(prm[0].t, 0.0);
    EXPECT_EQ(prm[n - 1].t, 1.0);
    EXPECT_EQ(cursor.t, 1.0);
    EXPECT_EQ(cursor.span, 1);
}

TEST_F(PathFlattenTest, FullBufferResumesWhereItStopped)
{
    PathObjPtr arc(path_arc_new_bulge(PathPoint{10, 0}, PathPoint{-10, 0}, 1.0));
    const Flat whole = flatten_all(arc.get(), 0.01, true, 200);
    ASSERT_EQ(whole.calls, 1);
    // The sizes sit at the edges: 2 is the smallest buffer that can advance, 71 leaves a single
    // point over, and 72 holds the whole result exactly.
    for (int32_t capacity : {2, 3, 7, 71, 72}) {
        const Flat batches = flatten_all(arc.get(), 0.01, true, capacity);
        ASSERT_EQ(batches.points.size(), whole.points.size()) << capacity;
        for (std::size_t i = 0; i < whole.points.size(); ++i) {
            // Comparing index by index demands that a resumed arc keeps to the same steps.
            // Dividing the remaining sweep anew at each call would still give a valid curve but
            // fail here.
            EXPECT_NEAR(dist(batches.points[i], whole.points[i]), 0.0, 1e-12) << capacity << " #" << i;
            EXPECT_NEAR(batches.params[i].t, whole.params[i].t, 1e-12) << capacity << " #" << i;
        }
    }
    // One batch stopped in the middle: the cursor is the last point's parameter.
    PathParam cursor = arc->start;
    std::vector<PathPoint> pts(10);
    std::vector<PathParam> prm(10);
    int32_t n = 0;
    // False means the buffer filled up before the end was reached, and that the caller has to call
    // again with the same cursor.
    EXPECT_FALSE(path_flatten(arc.get(), nullptr, &cursor, 0.01, true, pts.data(), prm.data(), 10, &n));
    EXPECT_EQ(n, 10);
    EXPECT_EQ(cursor.t, prm[9].t);
}

TEST_F(PathFlattenTest, EveryKindInBatchesMatchesOneCall)
{
    // Each case carries a factory and not a finished path, so the path is built when its turn
    // comes and is owned by the PathObjPtr in the loop.
    struct Case {
        std::string name;
        std::function<PathObj*()> make;
        double tol;
    };
    const PathPoint sp[] = {{0, 0}, {2, 3}, {5, 1}, {8, 4}, {10, 0}};
    const std::vector<Case> cases = {
        {"line",
         [] {
             return path_line_new(PathPoint{1, 2}, PathPoint{7, -3});
         },
         0.01},
        {"arc onto complement",
         [] {
             PathObj* p = path_arc_new(PathPoint{0, 0}, 5.0, 0.0, kPi / 2, 1);
             // Moves the end past parameter 1, so the path runs through the arc proper and on into
             // span 1, the rest of the circle. This makes the walk cross a span border inside a
             // single arc.
             p->end = PathParam{1.7, 1};
             return p;
         },
         0.01},
        {"circle",
         [] {
             return path_circle_new(PathPoint{1, 1}, 4.0);
         },
         0.001},
        {"polyline", mixed_polyline, 0.01},
        {"multi-block polyline",
         [] {
             // The second block opens with the point that closes the first, (6, 2). The flattened
             // result has to pass over this joint in both directions and at any of the batch
             // sizes.
             return multi_block_polyline({{{0, 0, 0}, {4, 0, 0.4}, {6, 2, 0}}, {{6, 2, -0.3}, {3, 5, 0}, {0, 5, 0}}});
         },
         0.01},
        {"ellipse",
         [] {
             return path_ellipse_new(PathPoint{2, 1}, 5.0, 2.0, 0.4);
         },
         0.01},
        {"spline", [&sp] { return path_spline_through(sp, 5); }, 0.001},
    };
    for (const Case& c : cases) {
        PathObjPtr p(c.make());
        for (bool forward : {true, false}) {
            const std::string name = c.name + (forward ? " forward" : " backward");
            // The capacity of 5000 has to be large enough for the result to come out in one call,
            // as the next check demands; it is the reference for the batches below.
            const Flat whole = flatten_all(p.get(), c.tol, forward, 5000);
            ASSERT_EQ(whole.calls, 1) << name;
            ASSERT_GE(whole.points.size(), 2u) << name;
            // From one end to the other, parameters in order, chords within the tolerance.
            PathPoint s{}, e{};
            path_start_point(p.get(), &s);
            path_end_point(p.get(), &e);
            EXPECT_NEAR(dist(whole.points.front(), forward ? s : e), 0.0, 1e-9) << name;
            EXPECT_NEAR(dist(whole.points.back(), forward ? e : s), 0.0, 1e-9) << name;
            // Equal neighbours are accepted here, while the check on resumed splines further down
            // wants strictly moving parameters, since a repeated one there would mean a batch that
            // made no progress.
            for (std::size_t i = 1; i < whole.params.size(); ++i) {
                if (forward)
                    EXPECT_GE(whole.params[i].t, whole.params[i - 1].t) << name << " #" << i;
                else
                    EXPECT_LE(whole.params[i].t, whole.params[i - 1].t) << name << " #" << i;
            }
            for (std::size_t i = 0; i < whole.points.size(); ++i) {
                PathPoint q{};
                // Evaluating the path at the returned parameter must give back the returned point,
                // so callers can go from a flattened point to the exact place on the curve.
                ASSERT_TRUE(path_point_at_param(p.get(), whole.params[i], &q)) << name;
                EXPECT_NEAR(dist(q, whole.points[i]), 0.0, 1e-9) << name << " #" << i;
            }
            // Allows one percent over the tolerance, so 0.01 passes up to 0.0101.
            EXPECT_LE(chord_error(p.get(), whole), c.tol * 1.01) << name;
            for (int32_t capacity : {2, 5, 17}) {
                const Flat batches = flatten_all(p.get(), c.tol, forward, capacity);
                if (path_kind_is_spline(p->kind)) {
                    // A spline piece resumed in its middle is subdivided afresh:
                    // other points, the same curve and tolerance.
                    ASSERT_GE(batches.points.size(), 2u) << name << " " << capacity;
                    EXPECT_NEAR(dist(batches.points.front(), whole.points.front()), 0.0, 1e-9) << name;
                    EXPECT_NEAR(dist(batches.points.back(), whole.points.back()), 0.0, 1e-9) << name;
                    for (std::size_t i = 1; i < batches.params.size(); ++i)
                        EXPECT_TRUE(forward ? batches.params[i].t > batches.params[i - 1].t
                                            : batches.params[i].t < batches.params[i - 1].t)
                            << name << " " << capacity << " #" << i;
                    EXPECT_LE(chord_error(p.get(), batches), c.tol * 1.01) << name << " " << capacity;
                    continue;
                }
                ASSERT_EQ(batches.points.size(), whole.points.size()) << name << " " << capacity;
                for (std::size_t i = 0; i < whole.points.size(); ++i) {
                    EXPECT_NEAR(dist(batches.points[i], whole.points[i]), 0.0, 1e-9)
                        << name << " " << capacity << " #" << i;
                    EXPECT_NEAR(batches.params[i].t, whole.params[i].t, 1e-9) << name << " " << capacity << " #" << i;
                }
            }
        }
    }
}

TEST_F(PathFlattenTest, BackwardIsForwardReversed)
{
    PathObjPtr p(mixed_polyline());
    const Flat fwd = flatten_all(p.get(), 0.05, true, 1000);
    const Flat bwd = flatten_all(p.get(), 0.05, false, 1000);
    ASSERT_EQ(fwd.points.size(), bwd.points.size());
    const std::size_t n = fwd.points.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Point i of the forward walk pairs with point n - 1 - i of the backward walk, so both
        // directions must subdivide each segment at the same places.
        EXPECT_NEAR(dist(fwd.points[i], bwd.points[n - 1 - i]), 0.0, 1e-9) << i;
        EXPECT_NEAR(fwd.params[i].t, bwd.params[n - 1 - i].t, 1e-9) << i;
    }
    // Vertices carry their own parameters both ways.
    for (double v : {0.0, 1.0, 2.0, 3.0, 4.0}) {
        // The search below compares exactly: a vertex must be reported with its whole number, and
        // a value such as 1.9999999 would not count.
        bool seen = false;
        for (const PathParam& t : bwd.params)
            seen = seen || t.t == v;
        EXPECT_TRUE(seen) << v;
    }
}

TEST_F(PathFlattenTest, LineAndCorner)
{
    PathObjPtr line(path_line_new(PathPoint{0, 0}, PathPoint{3, 4}));
    std::vector<PathPoint> pts(10);
    std::vector<PathParam> prm(10);
    PathParam cursor{};
    path_get_end_param(line.get(), nullptr, &cursor, true);
    // Starts at -1 so that a call which left the count unwritten would show up.
    int32_t n = -1;
    ASSERT_TRUE(path_flatten(line.get(), nullptr, &cursor, 0.01, true, pts.data(), prm.data(), 10, &n));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(pts[1].x, 3.0);
    EXPECT_EQ(prm[1].t, 1.0);
    // The end point reached by flattening keeps span 1, although path_get_end_param names span 2
    // for the same end of a line, as EndParamRecords shows.
    EXPECT_EQ(prm[1].span, 1);

    // Backward from the end towards the start.
    path_get_end_param(line.get(), nullptr, &cursor, false);
    // The parameter array may be null when only the points are wanted.
    ASSERT_TRUE(path_flatten(line.get(), nullptr, &cursor, 0.01, false, pts.data(), nullptr, 10, &n));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(pts[0].x, 3.0);
    EXPECT_EQ(pts[1].x, 0.0);

    // A limit stops short of the end.
    const double limit = 0.5;
    path_get_end_param(line.get(), nullptr, &cursor, true);
    // The limit takes the place of the path's own end, and reaching it counts as done. Halfway
    // along the line to (3, 4) gives x = 1.5, and the cursor rests on the limit.
    ASSERT_TRUE(path_flatten(line.get(), &limit, &cursor, 0.01, true, pts.data(), prm.data(), 10, &n));
    EXPECT_EQ(pts[1].x, 1.5);
    EXPECT_EQ(cursor.t, 0.5);

    PathObjPtr corner(path_corner_new(PathPoint{1, 1}, PathPoint{1, 0}, PathPoint{0, 1}));
    path_get_end_param(corner.get(), nullptr, &cursor, true);
    // A corner yields no points at all, yet the answer is done, so a caller must be ready for a
    // count of 0 together with true.
    EXPECT_TRUE(path_flatten(corner.get(), nullptr, &cursor, 0.01, true, pts.data(), prm.data(), 10, &n));
    EXPECT_EQ(n, 0);

    // No room to advance: answered as done, nothing written (a caller's loop ends).
    path_get_end_param(line.get(), nullptr, &cursor, true);
    EXPECT_TRUE(path_flatten(line.get(), nullptr, &cursor, 0.01, true, pts.data(), prm.data(), 1, &n));
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(path_flatten(nullptr, nullptr, &cursor, 0.01, true, pts.data(), prm.data(), 10, &n));
    EXPECT_EQ(n, 0);
}

TEST_F(PathFlattenTest, BadInputEndsTheLoop)
{
    // A rational piece whose weight vanishes halfway: the walk stops there.
    PathObjPtr s(path_spline_new(3, 3, 2));
    PathSplineBody* b = path_spline_body_of(s.get());
    // Three triples of x, y and weight, with weights 1, -1 and 1. The quadratic blend (1-t)² -
    // 2t(1-t) + t² equals (1-2t)², which is 0 at t = 0.5, where no point can be computed.
    const double control[] = {0, 0, 1, -1, -1, -1, 2, 0, 1};
    for (int i = 0; i < 9; ++i)
        b->control[i] = control[i];
    const Flat f = flatten_all(s.get(), 0.01, true, 10);
    // Far below the cap of 100000 in flatten_all, so the walk ended because path_flatten said so
    // and not because the helper gave up.
    EXPECT_LT(f.calls, 100);
    // A tolerance of nothing is taken as the point tolerance.
    PathObjPtr arc(path_arc_new(PathPoint{0, 0}, 1.0, 0.0, 1.0, 1));
    const Flat g = flatten_all(arc.get(), 0.0, true, 1000);
    EXPECT_LT(g.calls, 100);
    EXPECT_GT(g.points.size(), 2u);
    // A negative tolerance must give the same number of points as a tolerance of 0.
    const Flat h = flatten_all(arc.get(), -1.0, true, 1000);
    EXPECT_EQ(h.points.size(), g.points.size());
}

TEST_F(PathFlattenTest, EndParamRecords)
{
    PathObjPtr p(path_line_new(PathPoint{0, 0}, PathPoint{1, 0}));
    PathParam out{};
    path_get_end_param(p.get(), nullptr, &out, true);
    EXPECT_EQ(out.t, 0.0);
    EXPECT_EQ(out.span, 1);
    path_get_end_param(p.get(), nullptr, &out, false);
    EXPECT_EQ(out.t, 1.0);
    EXPECT_EQ(out.span, 2);
    const PathParam given{0.25, 1};
    // A given parameter wins over the direction: the flag asks for the end, yet 0.25 comes back
    // unchanged.
    path_get_end_param(p.get(), &given, &out, false);
    EXPECT_EQ(out.t, 0.25);
}

TEST_F(PathFlattenTest, PolylineBlockKernel)
{
    const std::vector<PathVertex> v = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5}, {0, 2, 0}};
    // This block is a local variable that no PathObjPtr owns, which is why the test releases it by
    // hand at the end.
    PathVertexBlock block{nullptr, 0, 0};
    path_poly_init(&block, 4, 4);
    for (int i = 0; i < 4; ++i)
        block.vertices[i] = v[i];
    std::vector<PathPoint> pts(100);
    std::vector<PathParam> prm(100);
    int32_t count = 0;
    double resume = 0.0;
    // A block whose segments start at polyline segment 5.
    ASSERT_TRUE(path_poly_flatten_block(&block, 5.5, 7.5, 5, 0.01, true, pts.data(), prm.data(), 100, &count, &resume));
    EXPECT_EQ(resume, 7.5);
    EXPECT_EQ(prm[0].t, 5.5);
    EXPECT_EQ(prm[0].span, 5);
    EXPECT_NEAR(pts[0].x, 0.5, 1e-12);
    EXPECT_EQ(prm[count - 1].t, 7.5);
    // The vertex between segments 5 and 6 appears once.
    int ones = 0;
    for (int32_t i = 0; i < count; ++i)
        ones += prm[i].t == 6.0 ? 1 : 0;
    EXPECT_EQ(ones, 1);
    // Backward gives the same parameters in reverse order.
    int32_t back = 0;
    std::vector<PathParam> rprm(100);
    ASSERT_TRUE(
        path_poly_flatten_block(&block, 7.5, 5.5, 5, 0.01, false, pts.data(), rprm.data(), 100, &back, &resume));
    ASSERT_EQ(back, count);
    for (int32_t i = 0; i < count; ++i)
        EXPECT_NEAR(rprm[i].t, prm[count - 1 - i].t, 1e-12) << i;
    EXPECT_EQ(resume, 5.5);
    // A range outside the block adds nothing.
    count = 0;
    // The range 0 to 5 only touches the block at its first vertex. That still counts as success,
    // with a count of 0, so a walk over several blocks can go on.
    EXPECT_TRUE(path_poly_flatten_block(&block, 0.0, 5.0, 5, 0.01, true, pts.data(), prm.data(), 100, &count, &resume));
    EXPECT_EQ(count, 0);
    path_poly_block_release(&block);
}

TEST_F(PathFlattenTest, SplineKernelWithClipBox)
{
    const PathPoint sp[] = {{0, 0}, {2, 3}, {5, 1}, {8, 4}, {10, 0}};
    PathObjPtr s(path_spline_through(sp, 5));
    const PathSplineBody* body = path_spline_body_of(s.get());
    std::vector<PathPoint> pts(1000);
    std::vector<PathParam> prm(1000);
    int32_t count = 0;
    PathParam resume{};
    ASSERT_TRUE(path_spline_flatten(body, s->start, s->end, 0.001, nullptr, true, pts.data(), prm.data(), 1000, &count,
                                    &resume));
    // The unclipped count is the yardstick for the clipped run below.
    const int32_t all = count;
    EXPECT_EQ(resume.t, s->end.t);
    // A clip box around the left part stops the output once the curve has left it.
    const PathBox clip{-1, -1, 3, 4};
    count = 0;
    // Here false does not mean a full buffer: the box ends at x = 3 while the curve runs on to x =
    // 10, and resume stays short of the end.
    EXPECT_FALSE(
        path_spline_flatten(body, s->start, s->end, 0.001, &clip, true, pts.data(), prm.data(), 1000, &count, &resume));
    EXPECT_GT(count, 1);
    EXPECT_LT(count, all);
    EXPECT_LT(resume.t, s->end.t);
    // Every span index names a span that holds the parameter.
    count = 0;
    // This walk runs backward and ends on the start parameter, but its range is still passed as
    // start, then end, unlike the range of the polyline block kernel.
    ASSERT_TRUE(path_spline_flatten_spans(body, s->start, s->end, 0.001, nullptr, false, false, pts.data(), prm.data(),
                                          1000, &count, &resume));
    for (int32_t i = 0; i < count; ++i) {
        // A span is an index into the knots: span i covers knots[i] to knots[i + 1]. The small
        // slack lets a parameter sit on a knot.
        EXPECT_GE(prm[i].t, body->knots[prm[i].span] - 1e-12) << i;
        EXPECT_LE(prm[i].t, body->knots[prm[i].span + 1] + 1e-12) << i;
    }
    EXPECT_EQ(resume.t, s->start.t);
}

TEST_F(PathFlattenTest, SubPath)
{
    PathObjPtr p(mixed_polyline());
    PathParam a{0.5, 0}, b{2.5, 2};
    PathObjPtr sub(path_sub_path(p.get(), &a, &b));
    ASSERT_NE(sub, nullptr);
    // A sub-path keeps the parameters of its source instead of counting from 0 again, so the same
    // parameter names the same point on both. Trimming, tested below, renumbers.
    EXPECT_EQ(sub->start.t, 0.5);
    EXPECT_EQ(sub->end.t, 2.5);
    EXPECT_NEAR(path_length(sub.get()), path_length_between(p.get(), &a, &b), 1e-12);
    // The box was recomputed for the shorter range.
    EXPECT_GT(sub->box.xmin, p->box.xmin);
    // An empty range has no sub-path and gives null, while a null end parameter, as in the next
    // call, means the path's own end.
    EXPECT_EQ(path_sub_path(p.get(), &a, &a), nullptr);
    PathObjPtr tail(path_sub_path(p.get(), &b, nullptr));
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(tail->end.t, p->end.t);

    PathObjPtr circle(path_circle_new(PathPoint{0, 0}, 2.0));
    PathParam c0{0.25, 0}, c1{1.75, 1};
    PathObjPtr part(path_sub_path(circle.get(), &c0, &c1));
    ASSERT_NE(part, nullptr);
    double sweep = 0.0;
    ASSERT_TRUE(path_arc_swept_angle(part.get(), &sweep));
    // The range crosses from span 0 into span 1, so the sweep has to cover both parts; the shorter
    // way round the circle would stay below pi.
    EXPECT_GT(sweep, kPi);
}

TEST_F(PathFlattenTest, TrimPolyline)
{
    const PathPoint pts[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
    PathObjPtr p(path_poly_from_points(pts, 5));
    const PathBox box = p->box;
    const PathParam a{0.5, 0}, b{3.5, 3};
    // Both cuts fall inside the outermost segments, so no vertex is dropped: the first moves to x
    // = 0.5, the last to x = 3.5, and the five vertices are numbered from 0 to 4 again.
    ASSERT_TRUE(path_poly_trim(p.get(), &a, &b));
    EXPECT_EQ(path_vertex_count(p.get()), 5);
    EXPECT_EQ(p->start.t, 0.0);
    EXPECT_EQ(p->start.span, 0);
    EXPECT_EQ(p->end.t, 4.0);
    EXPECT_EQ(p->end.span, 3);
    PathPoint s{}, e{};
    path_start_point(p.get(), &s);
    path_end_point(p.get(), &e);
    EXPECT_NEAR(s.x, 0.5, 1e-12);
    EXPECT_NEAR(e.x, 3.5, 1e-12);
    EXPECT_EQ(p->box.xmax, box.xmax);  // kept as it was

    // A multi-block polyline trimmed inside its second block.
    PathObjPtr m(multi_block_polyline({{{0, 0, 0}, {4, 0, 0}, {6, 2, 0}}, {{6, 2, 0}, {6, 6, 0}, {3, 8, 0}}}));
    const PathParam c{2.5, 2}, d{3.5, 3};
    PathPoint want0{}, want1{};
    // The expected points are taken before trimming, because the old parameters no longer name the
    // same places afterwards.
    path_point_at_param(m.get(), c, &want0);
    path_point_at_param(m.get(), d, &want1);
    ASSERT_TRUE(path_poly_trim(m.get(), &c, &d));
    // What remains is (6, 4), the untouched vertex (6, 6) and (4.5, 7).
    EXPECT_EQ(path_vertex_count(m.get()), 3);
    path_start_point(m.get(), &s);
    path_end_point(m.get(), &e);
    EXPECT_NEAR(dist(s, want0), 0.0, 1e-12);
    EXPECT_NEAR(dist(e, want1), 0.0, 1e-12);

    PathObjPtr line(path_line_new(PathPoint{0, 0}, PathPoint{1, 0}));
    // Trimming works on polylines only; for another kind of path it reports false.
    EXPECT_FALSE(path_poly_trim(line.get(), &a, &b));
}
