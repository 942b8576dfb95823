// Path constructors and polyline building.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/curve/PathSplineInterp.h"
#include "tests/core/geometry/path/PathTestHelpers.h"

using namespace path_test;

namespace {

class PathBuildTest : public PathFixture {};

// Gives the number of vertex slots reserved, not the number in use. The growth test compares the
// two, so p has to be a polyline with a body.
int32_t poly_capacity(const PathObj* p)
{
    return path_poly_body_of(p)->capacity;
}

}  // namespace

// Builds one path per table row and compares its kind, tag and parameter range. A PathParam pairs
// the value t with a span, and each kind numbers spans in its own way, so both halves of start and
// end are checked.
TEST_F(PathBuildTest, EveryConstructorSetsItsRange)
{
    // One row of the table. The make function is called only in the loop, so a constructor that
    // fails is reported under its row's name. A negative end.t is a marker for "read the end from
    // the knots" and is not a parameter to compare with.
    struct Case {
        std::string name;
        std::function<PathObj*()> make;
        int32_t kind;
        PathParam start;
        PathParam end;
    };
    // The lambdas below hold this array by reference, so it has to stay alive until the loop has
    // called them. Five points give a polyline the range 0 to 4 with last span 3, since segment i
    // runs from t = i to i + 1.
    const PathPoint pts[] = {{0, 0}, {3, 1}, {5, 4}, {6, 8}, {9, 9}};
    // Arcs use t from 0 to 1 for the arc itself and from 1 to 2 for the rest of its circle. A
    // sweep of 2 pi or more, such as 7.0, therefore ends at {2, 1}, while a partial arc ends at
    // {1, 0}. Splines start in span order - 1 and end in span count - 1: six control points of
    // order 3 give spans 2 to 5, and uniform knots end at 6 - 3 + 1 = 4. A polyline of one vertex
    // has no segment, hence span -1.
    const std::vector<Case> cases = {
        {"line",
         [] {
             return path_line_new(PathPoint{0, 0}, PathPoint{3, 4});
         },
         PATH_LINE,
         {0, 1},
         {1, 2}},
        {"line by vector",
         [] {
             return path_line_new_dir(PathPoint{1, 1}, PathPoint{3, 4});
         },
         PATH_LINE,
         {0, 1},
         {1, 2}},
        {"arc",
         [] {
             return path_arc_new(PathPoint{0, 0}, 2.0, 0.5, 1.0, 1);
         },
         PATH_ARC,
         {0, 0},
         {1, 0}},
        {"arc of 2 pi",
         [] {
             return path_arc_new(PathPoint{0, 0}, 2.0, 0.5, 2 * kPi, -1);
         },
         PATH_ARC,
         {0, 0},
         {2, 1}},
        {"arc of more than 2 pi",
         [] {
             return path_arc_new(PathPoint{0, 0}, 2.0, 0.5, 7.0, 1);
         },
         PATH_ARC,
         {0, 0},
         {2, 1}},
        {"arc by bulge",
         [] {
             return path_arc_new_bulge(PathPoint{0, 0}, PathPoint{4, 0}, -0.5);
         },
         PATH_ARC,
         {0, 0},
         {1, 0}},
        {"arc through 3 points",
         [] {
             return path_arc_new_3pt(PathPoint{0, 0}, PathPoint{2, 1}, PathPoint{4, 0});
         },
         PATH_ARC,
         {0, 0},
         {1, 0}},
        {"arc from tangent",
         [] {
             return path_arc_new_tangent(PathPoint{0, 0}, PathPoint{0, 1}, PathPoint{4, 0});
         },
         PATH_ARC,
         {0, 0},
         {1, 0}},
        {"arc to tangent",
         [] {
             return path_arc_new_tangent_end(PathPoint{0, 0}, PathPoint{4, 0}, PathPoint{0, -1});
         },
         PATH_ARC,
         {0, 0},
         {1, 0}},
        {"arc around centre",
         [] {
             return path_arc_new_centre(PathArcCentre{{0, 0}, {2, 0}, {0, 2}, 1});
         },
         PATH_ARC,
         {0, 0},
         {1, 0}},
        {"arc around centre, ends coincide",
         [] {
             return path_arc_new_centre(PathArcCentre{{0, 0}, {2, 0}, {2, 0}, 1});
         },
         PATH_ARC,
         {0, 0},
         {2, 1}},
        {"circle",
         [] {
             return path_circle_new(PathPoint{1, 1}, 3.0);
         },
         PATH_ARC,
         {0, 0},
         {2, 1}},
        {"circle through",
         [] {
             return path_circle_through(PathPoint{1, 1}, PathPoint{4, 1});
         },
         PATH_ARC,
         {0, 0},
         {2, 1}},
        {"complement",
         [] {
             PathObjPtr a(path_arc_new(PathPoint{0, 0}, 2.0, 0.0, 1.0, 1));
             return path_arc_complement(a.get());
         },
         PATH_ARC,
         {0, 0},
         {1, 0}},
        {"polyline of one vertex",
         [] {
             return path_poly_new(PathPoint{1, 2});
         },
         PATH_POLYLINE,
         {0, 0},
         {0, -1}},
        {"polyline with capacity",
         [] {
             return path_poly_start(PathPoint{1, 2}, 3);
         },
         PATH_POLYLINE,
         {0, 0},
         {0, -1}},
        {"polyline of 5 points", [&pts] { return path_poly_from_points(pts, 5); }, PATH_POLYLINE, {0, 0}, {4, 3}},
        {"polyline of 4 slots", [] { return path_poly_alloc(6, 4); }, PATH_POLYLINE, {0, 0}, {3, 2}},
        {"ellipse",
         [] {
             return path_ellipse_new(PathPoint{0, 0}, 3.0, 1.0, 0.2);
         },
         PATH_ELLIPSE,
         {0, 2},
         {2, 8}},
        {"spline through points", [&pts] { return path_spline_through(pts, 5); }, PATH_SPLINE, {0, 3}, {-1, 6}},
        {"spline fit, uniform knots",
         [&pts] { return path_spline_fit(pts, 5, PATH_KNOTS_UNIFORM, nullptr, 0, nullptr, 0); },
         PATH_SPLINE,
         {0, 3},
         {4, 6}},
        {"closed spline, clamped knots",
         [&pts] { return path_spline_closed(pts, 5, PATH_KNOTS_CLAMPED); },
         PATH_SPLINE,
         {0, 3},
         {5, 7}},
        {"spline, uniform knots", [] { return path_spline_new(6, 3, 1); }, PATH_SPLINE, {0, 2}, {4, 5}},
        {"spline, clamped knots", [] { return path_spline_new(6, 3, 2); }, PATH_SPLINE, {0, 2}, {4, 5}},
        {"spline from points",
         [&pts] { return path_spline_from_points(pts, 5, nullptr); },
         PATH_SPLINE,
         {0, 1},
         {4, 4}},
        {"corner",
         [] {
             return path_corner_new(PathPoint{1, 1}, PathPoint{1, 0}, PathPoint{0, 1});
         },
         PATH_CORNER,
         {0, 0},
         {1, 0}},
    };
    for (const Case& c : cases) {
        PathObjPtr p(c.make());
        // The assertion stops the test here, because the lines below read through the pointer.
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->kind, c.kind) << c.name;
        EXPECT_EQ(p->tag, 0u) << c.name;
        EXPECT_NEAR(p->start.t, c.start.t, 1e-12) << c.name;
        EXPECT_EQ(p->start.span, c.start.span) << c.name;
        // Centripetal knots put the end where the chords say: compare with the knots.
        if (c.end.t >= 0) {
            // A small tolerance is enough because these ends are whole numbers, such as 4 for the
            // uniform spline fit.
            EXPECT_NEAR(p->end.t, c.end.t, 1e-12) << c.name;
        } else {
            const PathSplineBody* s = path_spline_body_of(p.get());
            // The range ends at knots[count], where the last control point stops having a span of
            // its own. The value is taken over from the knot, so exact equality holds.
            EXPECT_EQ(p->end.t, s->knots[s->count]) << c.name;
        }
        EXPECT_EQ(p->end.span, c.end.span) << c.name;
    }
}

// The line's end points are given out of order, x from 3 to -2, so the box has to sort them. A
// corner has no extent and its box shrinks to the one point (5, 6).
TEST_F(PathBuildTest, BoxesOfConstructors)
{
    PathObjPtr line(path_line_new(PathPoint{3, -1}, PathPoint{-2, 4}));
    EXPECT_EQ(line->box.xmin, -2.0);
    EXPECT_EQ(line->box.ymax, 4.0);
    PathObjPtr circle(path_circle_new(PathPoint{1, 1}, 3.0));
    EXPECT_NEAR(circle->box.xmin, -2.0, 1e-12);
    EXPECT_NEAR(circle->box.ymin, -2.0, 1e-12);
    EXPECT_NEAR(circle->box.xmax, 4.0, 1e-12);
    PathObjPtr e(path_ellipse_new(PathPoint{0, 0}, 3.0, 1.0, 0.0));
    // The control points' box: it holds the ellipse.
    EXPECT_LE(e->box.xmin, -3.0);
    EXPECT_GE(e->box.ymax, 1.0);
    PathObjPtr c(path_corner_new(PathPoint{5, 6}, PathPoint{1, 0}, PathPoint{0, 1}));
    EXPECT_EQ(c->box.xmin, 5.0);
    EXPECT_EQ(c->box.ymax, 6.0);
}

// Evaluates the arcs at known parameters, which catches a wrong centre, direction or start angle
// that the range checks above would let through.
TEST_F(PathBuildTest, ArcConstructorsEvaluateWhereTheySay)
{
    PathObjPtr full(path_arc_new(PathPoint{1, 2}, 2.0, 0.0, 2 * kPi, 1));
    EXPECT_EQ(full->end.t, 2.0);
    EXPECT_TRUE(path_is_closed(full.get()));
    PathPoint p{};
    // On a full circle t = 1 is half a turn from the start: centre x 1 minus radius 2 gives -1.
    ASSERT_TRUE(path_point_at_param(full.get(), PathParam{1.0, 0}, &p));
    EXPECT_NEAR(p.x, -1.0, 1e-12);

    // Radius 0: the arc is its centre.
    PathObjPtr point(path_arc_new(PathPoint{4, 5}, 0.0, 0.3, 1.0, 1));
    // The flag lets evaluation answer with the centre, as a circle of radius 0 has no usable
    // chord. The parameter then makes no difference, even on the complement at t = 1.3 further
    // down.
    EXPECT_EQ(path_arc_body_of(point.get())->degenerate, 1);
    for (double t : {0.0, 0.4, 1.0}) {
        ASSERT_TRUE(path_point_at_param(point.get(), PathParam{t, 0}, &p));
        EXPECT_NEAR(p.x, 4.0, 1e-9);
        EXPECT_NEAR(p.y, 5.0, 1e-9);
    }
    PathObjPtr zero_circle(path_circle_new(PathPoint{4, 5}, 0.0));
    ASSERT_TRUE(path_point_at_param(zero_circle.get(), PathParam{1.3, 1}, &p));
    EXPECT_NEAR(p.x, 4.0, 1e-9);

    // Clockwise arc: from angle 0.5 down to -0.5.
    PathObjPtr cw(path_arc_new(PathPoint{0, 0}, 2.0, 0.5, 1.0, -1));
    ASSERT_TRUE(path_end_point(cw.get(), &p));
    EXPECT_NEAR(p.x, 2 * std::cos(-0.5), 1e-12);
    EXPECT_NEAR(p.y, 2 * std::sin(-0.5), 1e-12);

    // These points lie on the circle of radius 2 about (2, 0), so the middle of the half turn is
    // the given through point (2, 2).
    PathObjPtr three(path_arc_new_3pt(PathPoint{0, 0}, PathPoint{2, 2}, PathPoint{4, 0}));
    ASSERT_TRUE(path_mid_point(three.get(), &p));
    EXPECT_NEAR(p.x, 2.0, 1e-12);
    EXPECT_NEAR(p.y, 2.0, 1e-12);
    // Points on one straight line have no circle through them, and coinciding ends leave the
    // circle undetermined. Both return null instead of some substitute path.
    EXPECT_EQ(path_arc_new_3pt(PathPoint{0, 0}, PathPoint{2, 0}, PathPoint{4, 0}), nullptr);
    EXPECT_EQ(path_arc_new_3pt(PathPoint{0, 0}, PathPoint{2, 1}, PathPoint{0, 0}), nullptr);

    // The tangent is prescribed at the end here. Arriving at (4, 0) straight down means a half
    // circle over the top, with its centre at (2, 0).
    PathObjPtr tan_end(path_arc_new_tangent_end(PathPoint{0, 0}, PathPoint{4, 0}, PathPoint{0, -1}));
    PathPoint d{};
    ASSERT_TRUE(path_end_tangent(tan_end.get(), &p, &d));
    EXPECT_NEAR(p.x, 4.0, 1e-12);
    EXPECT_NEAR(d.x, 0.0, 1e-9);
    EXPECT_LT(d.y, 0.0);
    // The start direction points exactly away from the end point. No circle of finite radius
    // leaves along -x and comes back to a point on the same line.
    EXPECT_EQ(path_arc_new_tangent(PathPoint{0, 0}, PathPoint{-1, 0}, PathPoint{4, 0}), nullptr);

    PathObjPtr through(path_circle_through(PathPoint{1, 1}, PathPoint{1, 4}));
    double r = 0.0;
    ASSERT_TRUE(path_arc_radius(through.get(), &r));
    EXPECT_NEAR(r, 3.0, 1e-12);

    // Bulge 0 makes a straight arc, which has no circle and so no complement. A path of another
    // kind is turned down the same way.
    PathObjPtr straight(path_arc_new_bulge(PathPoint{0, 0}, PathPoint{4, 0}, 0.0));
    EXPECT_EQ(path_arc_complement(straight.get()), nullptr);
    PathObjPtr line(path_line_new(PathPoint{0, 0}, PathPoint{4, 0}));
    EXPECT_EQ(path_arc_complement(line.get()), nullptr);
    PathObjPtr quarter(path_arc_new(PathPoint{0, 0}, 1.0, 0.0, kPi / 2, 1));
    // The complement covers what the quarter leaves of the circle: 2 pi - pi / 2 = 1.5 pi. It is a
    // separate path with its own owner, so both are held here.
    PathObjPtr rest(path_arc_complement(quarter.get()));
    double sweep = 0.0;
    ASSERT_TRUE(path_arc_swept_angle(rest.get(), &sweep));
    EXPECT_NEAR(sweep, 1.5 * kPi, 1e-12);
}

TEST_F(PathBuildTest, EllipseNetAndPoint)
{
    PathObjPtr e(path_ellipse_new(PathPoint{1, 2}, 3.0, 1.0, 0.0));
    // Each step of 0.5 in t is a quarter of the ellipse. With centre (1, 2) and semi-axes 3 and 1,
    // t = 0.5 is the end of the short axis, (1, 2 + 1), and t = 1 is (1 - 3, 2).
    const struct {
        double t;
        PathPoint p;
    } expected[] = {{0.0, {4, 2}}, {0.5, {1, 3}}, {1.0, {-2, 2}}, {1.5, {1, 1}}, {2.0, {4, 2}}};
    for (const auto& x : expected) {
        PathPoint p{};
        // Span 2 is passed for every t up to 2.0, although it only covers the first quarter.
        // Evaluation has to find the right span from t.
        ASSERT_TRUE(path_point_at_param(e.get(), PathParam{x.t, 2}, &p));
        EXPECT_NEAR(dist(p, x.p), 0.0, 1e-12) << x.t;
    }
    PathPoint p{}, d{};
    // The rotation of pi / 2 turns the long axis upwards, so angle 0 gives (1, 2 + 3). The
    // derivative has the length of the short semi-axis, 1, and points along -x.
    ASSERT_TRUE(path_ellipse_point(PathPoint{1, 2}, 3.0, 1.0, kPi / 2, 0.0, &p, &d));
    EXPECT_NEAR(p.x, 1.0, 1e-12);
    EXPECT_NEAR(p.y, 5.0, 1e-12);
    EXPECT_NEAR(d.x, -1.0, 1e-12);
    EXPECT_NEAR(d.y, 0.0, 1e-12);
}

TEST_F(PathBuildTest, EllipseArcs)
{
    // Equal semi-axes: every arc lies on the circle.
    PathObjPtr c(path_ellipse_arcs(PathPoint{1, 1}, 2.0, 2.0, 0.3, 0.0, 2 * kPi));
    ASSERT_NE(c, nullptr);
    // A full turn is built from 16 arcs, hence 17 vertices and the parameter range 0 to 16.
    EXPECT_EQ(path_vertex_count(c.get()), 17);
    // The step 0.125 is exact in binary, so the loop reaches t = 16 itself and tests the closing
    // vertex too.
    for (double t = 0.0; t <= 16.0; t += 0.125) {
        PathPoint p{};
        ASSERT_TRUE(path_point_at_param(c.get(), PathParam{t, 0}, &p));
        EXPECT_NEAR(dist(p, PathPoint{1, 1}), 2.0, 1e-9) << t;
    }
    EXPECT_TRUE(path_is_closed(c.get()));

    // A real ellipse: close to it everywhere, tangent-continuous at the joints.
    const double a = 5.0, b = 2.0;
    PathObjPtr e(path_ellipse_arcs(PathPoint{0, 0}, a, b, 0.0, 0.0, 2 * kPi));
    ASSERT_NE(e, nullptr);
    for (double t = 0.0; t <= 16.0; t += 0.1) {
        PathPoint p{};
        ASSERT_TRUE(path_point_at_param(e.get(), PathParam{t, 0}, &p));
        // Dividing by the semi-axes maps the ellipse onto the unit circle, so f is 1 on the true
        // curve. Arcs only approximate it, which is why 1 percent is allowed.
        const double f = std::hypot(p.x / a, p.y / b);
        EXPECT_NEAR(f, 1.0, 0.01) << t;
    }
    for (int32_t i = 1; i < 16; ++i) {
        PathPoint d0{}, d1{};
        // The two parameters lie just before and just after joint i, each with the span of its own
        // side. At the joint itself both could resolve to the same arc.
        ASSERT_TRUE(path_deriv_at(e.get(), PathParam{i - 1e-9, i - 1}, &d0));
        ASSERT_TRUE(path_deriv_at(e.get(), PathParam{i + 1e-9, i}, &d1));
        // Divided by both lengths, the cross product is the sine of the angle between the
        // tangents. The derivatives may differ in length across a joint, so only their directions
        // are compared.
        const double cross = (d0.x * d1.y - d0.y * d1.x) / (std::hypot(d0.x, d0.y) * std::hypot(d1.x, d1.y));
        EXPECT_NEAR(cross, 0.0, 1e-6) << i;
    }

    // Trimmed to a quarter: starts and ends at the ellipse points of the angles.
    PathObjPtr q(path_ellipse_arcs(PathPoint{0, 0}, a, b, 0.0, 0.0, kPi / 2));
    ASSERT_NE(q, nullptr);
    PathPoint s{}, t{};
    ASSERT_TRUE(path_start_point(q.get(), &s));
    ASSERT_TRUE(path_end_point(q.get(), &t));
    EXPECT_NEAR(dist(s, PathPoint{5, 0}), 0.0, 1e-9);
    EXPECT_NEAR(dist(t, PathPoint{0, 2}), 0.0, 1e-9);
    EXPECT_EQ(q->start.t, 0.0);
    EXPECT_EQ(path_vertex_count(q.get()), 5);

    EXPECT_EQ(path_ellipse_arcs(PathPoint{0, 0}, 0.0, 1.0, 0.0, 0.0, 2 * kPi), nullptr);
}

TEST_F(PathBuildTest, SplinesInterpolateTheirPoints)
{
    const PathPoint pts[] = {{0, 0}, {3, 1}, {5, 4}, {6, 8}, {9, 9}};
    PathObjPtr s(path_spline_through(pts, 5));
    ASSERT_NE(s, nullptr);
    const PathSplineBody* body = path_spline_body_of(s.get());
    // Order 4 is a cubic. Interpolating n points takes n + 2 control points, the two extra ones
    // being settled by the end conditions: 5 + 2 = 7.
    EXPECT_EQ(body->count, 7);
    EXPECT_EQ(body->order, 4);
    for (int32_t i = 0; i < 5; ++i) {
        PathPoint p{};
        // Point i is reached at knot i + 3, because the first three knots only repeat the start.
        // For i = 4 this is knots[7], the end of the range.
        ASSERT_TRUE(path_point_at_param(s.get(), PathParam{body->knots[i + 3], i + 3}, &p));
        EXPECT_NEAR(dist(p, pts[i]), 0.0, 1e-9) << i;
    }
    // Given end vectors are the derivatives there.
    const PathPoint v0{1, 0}, v1{0, 1};
    PathObjPtr f(path_spline_fit(pts, 5, PATH_KNOTS_CHORD, &v0, PATH_END_VECTOR, &v1, PATH_END_VECTOR));
    ASSERT_NE(f, nullptr);
    PathPoint d[2];
    // Asking for derivatives up to order 1 fills two entries, the point in d[0] and the first
    // derivative in d[1]. The array therefore needs one entry more than the order.
    ASSERT_TRUE(path_eval_derivs(f.get(), f->start, 1, d));
    // The vector is met in length as well as direction, since it is the derivative by the spline's
    // own parameter.
    EXPECT_NEAR(d[1].x, 1.0, 1e-9);
    EXPECT_NEAR(d[1].y, 0.0, 1e-9);

    PathObjPtr closed(path_spline_closed(pts, 5, PATH_KNOTS_CENTRIPETAL));
    ASSERT_NE(closed, nullptr);
    // Closing the curve adds a fifth chord back to the first point. That makes six points to meet
    // and 6 + 2 = 8 control points.
    EXPECT_EQ(path_spline_body_of(closed.get())->count, 8);
    EXPECT_TRUE(path_is_closed(closed.get()));

    // One point has no chord to build knots from. Two control points are likewise too few for
    // order 3, as the last check shows.
    EXPECT_EQ(path_spline_through(pts, 1), nullptr);
    EXPECT_EQ(path_spline_through(nullptr, 5), nullptr);
    // Repeated points give chords of no length: the interpolation fails cleanly.
    const PathPoint same[] = {{1, 1}, {1, 1}, {1, 1}};
    EXPECT_EQ(path_spline_through(same, 3), nullptr);
    EXPECT_EQ(path_spline_new(2, 3, 1), nullptr);
}

TEST_F(PathBuildTest, PeriodicSplineBody)
{
    // A uniform quadratic over five points, its last two slots reserved.
    PathObjPtr p(path_spline_new(7, 3, 1));
    PathSplineBody* body = path_spline_body_of(p.get());
    // Seven entries match the count given to path_spline_new. The last two are placeholders for
    // the slots that making the body periodic fills.
    const PathPoint pts[] = {{0, 0}, {4, 0}, {5, 3}, {2, 5}, {-1, 3}, {0, 0}, {0, 0}};
    path_spline_set_points(pts, body);
    ASSERT_TRUE(spline_body_make_periodic(body));
    // The periodic step is handed the body alone, so the path's range has to be set here from the
    // resulting knots before any query on p. With order 3 and count 7 it runs from knots[2] in
    // span 2 to knots[7] in span 6.
    const int32_t k = body->order;
    p->start = PathParam{body->knots[k - 1], k - 1};
    p->end = PathParam{body->knots[body->count], body->count - 1};
    EXPECT_TRUE(path_is_closed(p.get()));
    // Clamped: the ends are control points, the join is smooth.
    PathPoint d0{}, d1{};
    ASSERT_TRUE(path_start_deriv(p.get(), &d0));
    ASSERT_TRUE(path_end_deriv(p.get(), &d1));
    const double cross = (d0.x * d1.y - d0.y * d1.x) / (std::hypot(d0.x, d0.y) * std::hypot(d1.x, d1.y));
    EXPECT_NEAR(cross, 0.0, 1e-9);
    // A zero cross product also holds for opposite directions. The positive dot product shows that
    // the curve leaves the join the way it arrived.
    EXPECT_GT(d0.x * d1.x + d0.y * d1.y, 0.0);
    EXPECT_FALSE(spline_body_make_periodic(nullptr));
}

// Adds ten vertices to a polyline of one, which forces the storage to grow on the way, then checks
// that range, box and the earlier vertices survived.
TEST_F(PathBuildTest, PolylineGrowsVertexByVertex)
{
    PathObjPtr p(path_poly_new(PathPoint{0, 0}));
    EXPECT_EQ(poly_capacity(p.get()), 10);
    for (int i = 1; i <= 10; ++i) {
        // The returned pointer must be p itself: the storage may be replaced when it grows, but
        // callers keep the same path object.
        ASSERT_EQ(path_poly_add_vertex(p.get(), PathPoint{static_cast<double>(i), static_cast<double>(i % 3)}),
                  p.get());
        EXPECT_EQ(p->end.t, static_cast<double>(i));
        EXPECT_EQ(p->end.span, i - 1);
    }
    EXPECT_EQ(path_vertex_count(p.get()), 11);
    // Ten slots cannot hold the eleventh vertex, so the last addition enlarged the storage to 21.
    EXPECT_EQ(poly_capacity(p.get()), 21);
    for (int i = 0; i <= 10; ++i) {
        PathPoint q{};
        // At a whole number t the point is vertex t itself, without interpolation error, so the
        // coordinates can be compared exactly.
        ASSERT_TRUE(path_point_at_param(p.get(), PathParam{static_cast<double>(i), 0}, &q));
        EXPECT_EQ(q.x, static_cast<double>(i));
        EXPECT_EQ(q.y, static_cast<double>(i % 3));
    }
    EXPECT_EQ(p->box.xmax, 10.0);
    EXPECT_EQ(p->box.ymax, 2.0);
    ASSERT_EQ(path_poly_remove_last(p.get()), p.get());
    EXPECT_EQ(p->end.t, 9.0);
    EXPECT_EQ(path_vertex_count(p.get()), 10);
}

// A polyline keeps at least one vertex. Removing the last one is refused and leaves count and
// range as they were, and the polyline edits return null for a line.
TEST_F(PathBuildTest, RemovingTheOnlyVertexFails)
{
    PathObjPtr p(path_poly_new(PathPoint{3, 4}));
    EXPECT_EQ(path_poly_remove_last(p.get()), nullptr);
    EXPECT_EQ(path_vertex_count(p.get()), 1);
    EXPECT_EQ(p->end.t, 0.0);
    PathObjPtr line(path_line_new(PathPoint{0, 0}, PathPoint{1, 0}));
    EXPECT_EQ(path_poly_remove_last(line.get()), nullptr);
    EXPECT_EQ(path_poly_add_vertex(line.get(), PathPoint{2, 2}), nullptr);
}

TEST_F(PathBuildTest, ArcsAppendedToPolylines)
{
    PathObjPtr p(path_poly_new(PathPoint{0, 0}));
    ASSERT_NE(path_poly_add_vertex(p.get(), PathPoint{4, 0}), nullptr);
    // Tangent to the line: the arc leaves along +x.
    ASSERT_NE(path_poly_add_arc_tangent(p.get(), PathPoint{6, 2}), nullptr);
    PathPoint d{};
    // Just past t = 1 with span 1, so that the arc's tangent is read and not that of the line
    // ending at the same vertex.
    ASSERT_TRUE(path_deriv_at(p.get(), PathParam{1.0 + 1e-12, 1}, &d));
    EXPECT_NEAR(d.y, 0.0, 1e-9);
    EXPECT_GT(d.x, 0.0);
    ASSERT_NE(path_poly_add_arc_3pt(p.get(), PathPoint{4 + std::sqrt(2.0), 2 + std::sqrt(2.0)}, PathPoint{4, 4}),
              nullptr);
    // Leaving (4, 4) along (-1, 1) for (0, 4) gives the circle about (2, 2) with radius 2 sqrt(2).
    // Its top, 2 + 2 sqrt(2) or about 4.83, lies above all the vertices and sets ymax below.
    ASSERT_NE(path_poly_add_arc_dir(p.get(), PathPoint{0, 4}, PathPoint{-1, 1}), nullptr);
    EXPECT_EQ(path_vertex_count(p.get()), 5);
    EXPECT_EQ(p->end.t, 4.0);
    EXPECT_EQ(p->end.span, 3);
    // The box grew with the arcs' bulges.
    const PathBox built = p->box;
    EXPECT_NEAR(built.xmax, 6.0, 1e-9);
    EXPECT_NEAR(built.ymax, 2.0 + 2.0 * std::sqrt(2.0), 1e-9);
    // Computes the box afresh from the segments. It must agree with the one that was widened
    // vertex by vertex.
    ASSERT_NE(path_update_box(p.get()), nullptr);
    EXPECT_NEAR(p->box.xmax, built.xmax, 1e-12);
    EXPECT_NEAR(p->box.ymax, built.ymax, 1e-12);
}

// Tries arcs without a solution from the last vertex (4, 0) and expects null with the polyline
// untouched. The rows share one path, so a vertex left behind by one refusal would also spoil the
// rows after it.
TEST_F(PathBuildTest, ArcThatCannotBeBuiltIsRefused)
{
    PathObjPtr p(path_poly_new(PathPoint{0, 0}));
    ASSERT_NE(path_poly_add_vertex(p.get(), PathPoint{4, 0}), nullptr);
    const PathBox box = p->box;
    struct Case {
        std::string name;
        std::function<PathObj*(PathObj*)> add;
    };
    const std::vector<Case> cases = {
        {"collinear three points",
         [](PathObj* q) {
             return path_poly_add_arc_3pt(q, PathPoint{6, 0}, PathPoint{8, 0});
         }},
        {"collinear, through point outside",
         [](PathObj* q) {
             return path_poly_add_arc_3pt(q, PathPoint{10, 0}, PathPoint{8, 0});
         }},
        {"end on the last vertex",
         [](PathObj* q) {
             return path_poly_add_arc_3pt(q, PathPoint{5, 1}, PathPoint{4, 0});
         }},
        {"tangent pointing away",
         [](PathObj* q) {
             return path_poly_add_arc_tangent(q, PathPoint{0, 0});
         }},
        {"tangent arc to the last vertex",
         [](PathObj* q) {
             return path_poly_add_arc_tangent(q, PathPoint{4, 0});
         }},
        {"no direction",
         [](PathObj* q) {
             return path_poly_add_arc_dir(q, PathPoint{6, 3}, PathPoint{0, 0});
         }},
        {"direction pointing away",
         [](PathObj* q) {
             return path_poly_add_arc_dir(q, PathPoint{8, 0}, PathPoint{-1, 0});
         }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.add(p.get()), nullptr) << c.name;
        // A refusal must come before the vertex, range or box is changed: still two vertices, end
        // {1, 0} and the old right edge.
        EXPECT_EQ(path_vertex_count(p.get()), 2) << c.name;
        EXPECT_EQ(p->end.t, 1.0) << c.name;
        EXPECT_EQ(p->end.span, 0) << c.name;
        EXPECT_EQ(p->box.xmax, box.xmax) << c.name;
    }
    // A tangent arc needs a segment to be tangent to.
    PathObjPtr single(path_poly_new(PathPoint{0, 0}));
    EXPECT_EQ(path_poly_add_arc_tangent(single.get(), PathPoint{3, 3}), nullptr);
    EXPECT_EQ(path_vertex_count(single.get()), 1);
}

// Splits line, arc, line into separate paths, first over the whole range and then over part of it.
// Each piece has its own parameter range starting from its segment's start.
TEST_F(PathBuildTest, ExplodeGivesOnePathPerSegment)
{
    PathObjPtr p(path_poly_new(PathPoint{0, 0}));
    path_poly_add_vertex(p.get(), PathPoint{4, 0});
    path_poly_add_arc_3pt(p.get(), PathPoint{5, 1}, PathPoint{4, 2});
    path_poly_add_vertex(p.get(), PathPoint{0, 2});
    PathList* list = path_poly_explode(p.get(), nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 3);
    const int32_t kinds[] = {PATH_LINE, PATH_ARC, PATH_LINE};
    int i = 0;
    for (PathNode* n = path_list_first(list); n; n = path_node_next(n), ++i) {
        const auto* piece = static_cast<const PathObj*>(path_node_data(n));
        EXPECT_EQ(piece->kind, kinds[i]) << i;
        PathPoint a{}, b{}, c{}, d{};
        ASSERT_TRUE(path_start_point(piece, &a));
        ASSERT_TRUE(path_end_point(piece, &b));
        ASSERT_TRUE(path_point_at_param(p.get(), PathParam{static_cast<double>(i), i}, &c));
        // The end of piece i is read with span i, so t = i + 1 counts as the end of that segment
        // and not as the start of the next.
        ASSERT_TRUE(path_point_at_param(p.get(), PathParam{i + 1.0, i}, &d));
        EXPECT_NEAR(dist(a, c), 0.0, 1e-12) << i;
        EXPECT_NEAR(dist(b, d), 0.0, 1e-12) << i;
    }
    // The list owns its pieces here, so path_free is passed along to release them with the nodes.
    path_list_free(list, path_free);

    // A range from 1.5 to 2.5: pieces cut to it.
    p->start = PathParam{1.5, 1};
    p->end = PathParam{2.5, 2};
    list = path_poly_explode(p.get(), nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 2);
    const auto* first = static_cast<const PathObj*>(path_list_first_data(list));
    const auto* second = static_cast<const PathObj*>(list->tail->data);
    EXPECT_EQ(first->kind, PATH_ARC);
    // Cut pieces keep the segment's full geometry and narrow the range: global 1.5 becomes 0.5 on
    // the arc, and global 2.5 becomes 0.5 on the line.
    EXPECT_EQ(first->start.t, 0.5);
    EXPECT_EQ(first->end.t, 1.0);
    EXPECT_EQ(second->kind, PATH_LINE);
    EXPECT_EQ(second->start.t, 0.0);
    EXPECT_EQ(second->end.t, 0.5);
    // A whole line ends at {1, 2}, but 0.5 lies inside span 1. The box follows the cut: from (4,
    // 2) halfway to (0, 2) it reaches x = 2.
    EXPECT_EQ(second->end.span, 1);
    EXPECT_NEAR(second->box.xmin, 2.0, 1e-12);
    // Appending to a caller's list.
    PathList* more = path_poly_explode(p.get(), list);
    EXPECT_EQ(more, list);
    EXPECT_EQ(list->count, 4);
    path_list_free(list, path_free);

    PathObjPtr line(path_line_new(PathPoint{0, 0}, PathPoint{1, 0}));
    EXPECT_EQ(path_poly_explode(line.get(), nullptr), nullptr);
    // The polyline has segments 0 to 2, so 5 and -1 are outside it.
    EXPECT_EQ(path_poly_segment_path(p.get(), 5), nullptr);
    EXPECT_EQ(path_poly_segment_path(p.get(), -1), nullptr);
}
