// Generic read operations on paths: evaluation, box, length, closedness,
// nearest point, point location, curvature and kind-specific data.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "core/geometry/path/base/PathVector.h"
#include "tests/core/geometry/path/PathTestHelpers.h"

using namespace path_test;

namespace {

class PathEvalTest : public PathFixture {};

// Square (0,0) (10,0) (10,10) (0,10) back to (0,0), with an arc on the top.
PathObj* closed_poly()
{
    PathObj* p = path_poly_new(PathPoint{0, 0});
    path_poly_add_vertex(p, PathPoint{10, 0});
    path_poly_add_vertex(p, PathPoint{10, 10});
    path_poly_add_arc_3pt(p, PathPoint{5, 12}, PathPoint{0, 10});
    path_poly_add_vertex(p, PathPoint{0, 0});
    return p;
}

// Blocks of a polyline with straight and arc segments split over three blocks.
std::vector<std::vector<PathVertex>> three_blocks()
{
    return {
        {{0, 0, 0}, {4, 0, 0.4}, {6, 2, 0}},
        {{6, 2, 0}, {6, 6, -0.3}, {3, 8, 0}},
        {{3, 8, 0}, {0, 8, 1.0}, {0, 4, 0}, {-2, 3, 0}},
    };
}

struct NamedPath {
    std::string name;
    std::function<PathObj*()> make;
};

// Supplies the paths for the tests that loop over kinds. The corner is absent because it has
// length 0 and no tangent inside its range, which those loops rely on.
std::vector<NamedPath> every_kind()
{
    return {
        {"line",
         [] {
             return path_line_new(PathPoint{1, 2}, PathPoint{7, -3});
         }},
        {"arc",
         [] {
             return path_arc_new(PathPoint{1, 1}, 3.0, 0.3, 2.0, 1);
         }},
        {"arc onto complement",
         [] {
             PathObj* p = path_arc_new_bulge(PathPoint{0, 0}, PathPoint{4, 0}, 0.5);
             // The end moves past 1, so the range takes in the whole arc and 0.6 of the rest of
             // its circle. Writing the field leaves the box as it was, hence the update on the
             // next line.
             p->end = PathParam{1.6, 1};
             path_update_box(p);
             return p;
         }},
        {"polyline", [] { return closed_poly(); }},
        {"ellipse",
         [] {
             return path_ellipse_new(PathPoint{2, 1}, 5.0, 2.0, 0.4);
         }},
        {"spline",
         [] {
             const PathPoint pts[] = {{0, 0}, {2, 3}, {5, 1}, {8, 4}, {10, 0}};
             return path_spline_through(pts, 5);
         }},
    };
}

}  // namespace

// Closedness depends on where the current range starts and ends, not on the underlying shape: the
// same circle is closed over [0, 2] and open over [0, 1.999].
TEST_F(PathEvalTest, ClosednessCases)
{
    struct Case {
        std::string name;
        std::function<PathObj*()> make;
        bool closed;
    };
    // The line with an empty range counts as closed because both its ends are one point. The
    // polyline that misses its start by (4e-6, -3e-6) is 5e-6 away, within the tolerance. The half
    // ellipse ends at t = 1 in span 4, the end of its second quarter, opposite the start.
    const std::vector<Case> cases = {
        {"full circle [0, 2]",
         [] {
             return path_circle_new(PathPoint{0, 0}, 5.0);
         },
         true},
        {"arc [0, 1.999]",
         [] {
             PathObj* p = path_circle_new(PathPoint{0, 0}, 5.0);
             p->end.t = 1.999;
             return p;
         },
         false},
        {"arc of 2 pi sweep",
         [] {
             return path_arc_new(PathPoint{0, 0}, 2.0, 1.0, 2 * kPi, 1);
         },
         true},
        {"half arc",
         [] {
             return path_arc_new(PathPoint{0, 0}, 2.0, 1.0, kPi, 1);
         },
         false},
        {"line",
         [] {
             return path_line_new(PathPoint{0, 0}, PathPoint{1, 1});
         },
         false},
        {"line of no length range",
         [] {
             PathObj* p = path_line_new(PathPoint{0, 0}, PathPoint{1, 1});
             p->end.t = p->start.t;
             return p;
         },
         true},
        {"closed polyline", closed_poly, true},
        {"polyline ending within the point tolerance",
         [] {
             const PathPoint pts[] = {{0, 0}, {5, 0}, {5, 5}, {4e-6, -3e-6}};
             return path_poly_from_points(pts, 4);
         },
         true},
        {"open polyline",
         [] {
             const PathPoint pts[] = {{0, 0}, {5, 0}, {5, 5}};
             return path_poly_from_points(pts, 3);
         },
         false},
        {"ellipse",
         [] {
             return path_ellipse_new(PathPoint{0, 0}, 3.0, 1.0, 0.0);
         },
         true},
        {"half ellipse",
         [] {
             PathObj* p = path_ellipse_new(PathPoint{0, 0}, 3.0, 1.0, 0.0);
             p->end = PathParam{1.0, 4};
             return p;
         },
         false},
        {"open spline",
         [] {
             const PathPoint pts[] = {{0, 0}, {1, 2}, {3, 1}};
             return path_spline_through(pts, 3);
         },
         false},
        {"closed spline",
         [] {
             const PathPoint pts[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
             return path_spline_closed(pts, 4, 0);
         },
         true},
    };
    for (const Case& c : cases) {
        PathObjPtr p(c.make());
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(path_is_closed(p.get()), c.closed) << c.name;
    }
    EXPECT_FALSE(path_is_closed(nullptr));
}

// A parameter slightly below the range gives the first vertex, but one far past the end is an
// error. Callers have to look at the result before using the point.
TEST_F(PathEvalTest, PolylineParametersOutsideTheRange)
{
    const PathPoint pts[] = {{1, 1}, {4, 1}, {4, 5}};
    PathObjPtr p(path_poly_from_points(pts, 3));
    PathPoint q{};
    ASSERT_TRUE(path_point_at_param(p.get(), PathParam{-0.5, 0}, &q));
    EXPECT_DOUBLE_EQ(q.x, 1.0);
    EXPECT_DOUBLE_EQ(q.y, 1.0);
    ASSERT_TRUE(path_point_at_param(p.get(), PathParam{2.0, 1}, &q));
    EXPECT_DOUBLE_EQ(q.x, 4.0);
    EXPECT_DOUBLE_EQ(q.y, 5.0);
    // Halfway along segment 1, from (4, 1) to (4, 5), which is (4, 3).
    ASSERT_TRUE(path_point_at_param(p.get(), PathParam{1.5, 1}, &q));
    EXPECT_NEAR(q.x, 4.0, 1e-12);
    EXPECT_NEAR(q.y, 3.0, 1e-12);
    // Far beyond the last vertex no block holds the parameter.
    EXPECT_FALSE(path_point_at_param(p.get(), PathParam{7.0, 7}, &q));
}

// For t between 1 and 2 an arc is evaluated on the rest of its circle, even though the path's own
// range ends at 1.
TEST_F(PathEvalTest, ArcOnItsComplement)
{
    // Quarter arc of radius 2 about the origin from (2, 0) to (0, 2).
    PathObjPtr p(path_arc_new(PathPoint{0, 0}, 2.0, 0.0, kPi / 2, 1));
    PathPoint q{};
    // Here t = 1.5 is half of the remaining 270 degrees, so the angle is 90 + 135 = 225 degrees
    // and both coordinates are about -1.414.
    ASSERT_TRUE(path_point_at_param(p.get(), PathParam{1.5, 1}, &q));
    // Halfway along the complementary three-quarter arc: angle 90 + 135 degrees.
    EXPECT_NEAR(q.x, 2.0 * std::cos(kPi / 2 + 3 * kPi / 4), 1e-12);
    EXPECT_NEAR(q.y, 2.0 * std::sin(kPi / 2 + 3 * kPi / 4), 1e-12);
    // At or below 0 the start; at 2 (and beyond) back at the start.
    ASSERT_TRUE(path_point_at_param(p.get(), PathParam{-1.0, 0}, &q));
    EXPECT_NEAR(dist(q, PathPoint{2, 0}), 0.0, 1e-12);
    // Values above 2 are held at 2 and do not wrap round for another turn, so 2.5 gives the start
    // point again.
    ASSERT_TRUE(path_point_at_param(p.get(), PathParam{2.5, 1}, &q));
    EXPECT_NEAR(dist(q, PathPoint{2, 0}), 0.0, 1e-12);
}

TEST_F(PathEvalTest, DerivativesByKind)
{
    PathObjPtr line(path_line_new(PathPoint{1, 2}, PathPoint{4, 6}));
    // Room for the point and two derivatives, the highest order asked for in this test.
    PathPoint d[3];
    // A quarter of the way from x = 1 to x = 4 is 1.75. The first derivative of a line is its
    // whole vector (3, 4), and the second is zero.
    ASSERT_TRUE(path_eval_derivs(line.get(), PathParam{0.25, 1}, 2, d));
    EXPECT_DOUBLE_EQ(d[0].x, 1.75);
    EXPECT_DOUBLE_EQ(d[1].x, 3.0);
    EXPECT_DOUBLE_EQ(d[1].y, 4.0);
    EXPECT_DOUBLE_EQ(d[2].x, 0.0);

    // A degenerate arc: its centre, zero derivatives.
    PathObjPtr point_arc(path_arc_new(PathPoint{3, 4}, 0.0, 0.0, 1.0, 1));
    ASSERT_TRUE(path_eval_derivs(point_arc.get(), PathParam{0.3, 0}, 2, d));
    EXPECT_NEAR(d[0].x, 3.0, 1e-9);
    EXPECT_NEAR(d[0].y, 4.0, 1e-9);
    EXPECT_EQ(d[1].x, 0.0);
    EXPECT_EQ(d[1].y, 0.0);

    // The spline's derivative agrees with a difference quotient.
    const PathPoint pts[] = {{0, 0}, {2, 3}, {5, 1}, {8, 4}, {10, 0}};
    PathObjPtr s(path_spline_through(pts, 5));
    const double t = 0.5 * (s->start.t + s->end.t);
    ASSERT_TRUE(path_eval_derivs(s.get(), PathParam{t, 0}, 1, d));
    PathPoint a{}, b{};
    // The central difference below has an error in the order of h squared plus rounding, well
    // within the 1e-4 allowed.
    const double h = 1e-6;
    ASSERT_TRUE(path_point_at_param(s.get(), PathParam{t - h, 0}, &a));
    ASSERT_TRUE(path_point_at_param(s.get(), PathParam{t + h, 0}, &b));
    EXPECT_NEAR(d[1].x, (b.x - a.x) / (2 * h), 1e-4);
    EXPECT_NEAR(d[1].y, (b.y - a.y) / (2 * h), 1e-4);
    // The tangent of a spline points the same way.
    PathPoint tan{};
    ASSERT_TRUE(path_deriv_at(s.get(), PathParam{t, 0}, &tan));
    // Only directions are compared, as the two calls need not return vectors of the same length.
    // Scaling the limit by the tangent's length makes the check independent of its size.
    EXPECT_NEAR(tan.x * d[1].y - tan.y * d[1].x, 0.0, 1e-9 * std::hypot(tan.x, tan.y));
    EXPECT_GT(tan.x * d[1].x + tan.y * d[1].y, 0.0);

    // A negative order and a null path are reported through the result.
    EXPECT_FALSE(path_eval_derivs(line.get(), PathParam{0, 1}, -1, d));
    EXPECT_FALSE(path_eval_derivs(nullptr, PathParam{0, 1}, 0, d));
}

// A corner is one point with two directions, so the generic operations cannot treat it as a curve.
// This goes through them one by one to pin down what each answers.
TEST_F(PathEvalTest, CornerHasItsOwnBranch)
{
    PathObjPtr c(path_corner_new(PathPoint{2, 3}, PathPoint{1, 0}, PathPoint{0, 1}));
    PathPoint p{}, d{};
    // At t = 0 the tangent is the first direction and at t = 1 the second. In between there is
    // none and the call fails, while the point exists for any of them.
    ASSERT_TRUE(path_eval_tangent(c.get(), PathParam{0, 0}, &p, &d));
    EXPECT_EQ(d.x, 1.0);
    ASSERT_TRUE(path_eval_tangent(c.get(), PathParam{1, 0}, &p, &d));
    EXPECT_EQ(d.y, 1.0);
    EXPECT_FALSE(path_eval_tangent(c.get(), PathParam{0.5, 0}, &p, &d));
    EXPECT_TRUE(path_point_at_param(c.get(), PathParam{0.5, 0}, &p));
    EXPECT_EQ(p.x, 2.0);

    ASSERT_NE(path_update_box(c.get()), nullptr);
    EXPECT_EQ(c->box.xmin, 2.0);
    EXPECT_EQ(c->box.xmax, 2.0);
    EXPECT_EQ(c->box.ymin, 3.0);
    EXPECT_EQ(c->box.ymax, 3.0);
    EXPECT_EQ(path_length(c.get()), 0.0);
    double k = 0.0;
    // Without a curve there is no curvature, so the call fails instead of giving 0 as it does for
    // a line.
    EXPECT_FALSE(path_curvature(c.get(), PathParam{0, 0}, &k));

    PathParam t{};
    PathPoint foot{};
    // The foot is the corner whatever point is asked about. Locating adds the distance limit:
    // (2.5, 3) is 0.5 away and found within 1.0, (5, 3) is 3 away and not.
    EXPECT_TRUE(path_project_point(c.get(), PathPoint{5, 7}, &t, &foot));
    EXPECT_EQ(foot.x, 2.0);
    EXPECT_EQ(foot.y, 3.0);
    double dd = 0.0;
    EXPECT_TRUE(path_locate_point(c.get(), PathPoint{2.5, 3}, 1.0, &t, &dd));
    EXPECT_DOUBLE_EQ(dd, 0.5);
    EXPECT_FALSE(path_locate_point(c.get(), PathPoint{5, 3}, 1.0, &t, &dd));
    PathParam m{};
    ASSERT_TRUE(path_mid_param(c.get(), &m));
    EXPECT_EQ(m.span, 0);
}

// Measures from 20 to 70 percent of the range in both directions, then checks that the three
// pieces of the path add up to the whole.
TEST_F(PathEvalTest, LengthBetweenIsSymmetricForEveryKind)
{
    for (const NamedPath& k : every_kind()) {
        PathObjPtr p(k.make());
        ASSERT_NE(p, nullptr) << k.name;
        const double a = p->start.t + 0.2 * (p->end.t - p->start.t);
        const double b = p->start.t + 0.7 * (p->end.t - p->start.t);
        // The span is only a placeholder until path_param_normalise_span sets the one that belongs
        // to t, which depends on the kind.
        PathParam pa{a, 0}, pb{b, 0};
        path_param_normalise_span(p.get(), &pa);
        path_param_normalise_span(p.get(), &pb);
        const double ab = path_length_between(p.get(), &pa, &pb);
        const double ba = path_length_between(p.get(), &pb, &pa);
        EXPECT_GT(ab, 0.0) << k.name;
        EXPECT_NEAR(ab, ba, 1e-9) << k.name;
        // The pieces add up to the whole.
        const double whole = path_length(p.get());
        // A null parameter stands for the matching end of the path's range: the start in the first
        // place, the end in the second.
        const double head = path_length_between(p.get(), nullptr, &pa);
        const double tail = path_length_between(p.get(), &pb, nullptr);
        // Three separately measured lengths are added here, with the curves among them integrated
        // numerically, so the limit is wider than for the comparison of both directions.
        EXPECT_NEAR(head + ab + tail, whole, 2e-3) << k.name;
    }
}

// The shortcuts for lines and polylines answer exactly as the length does,
// on both sides of the length and with ranges that do not start at 0.
TEST_F(PathEvalTest, LengthAboveAgreesWithTheLength)
{
    std::vector<PathObjPtr> paths;
    for (const NamedPath& k : every_kind())
        paths.emplace_back(k.make());
    paths.emplace_back(path_line_new(PathPoint{0, 0}, PathPoint{3, 4}));
    paths.emplace_back(path_line_new(PathPoint{1e-9, 0}, PathPoint{0, 3e-9}));
    PathObjPtr part(path_line_new(PathPoint{-1, 2}, PathPoint{5, -6}));
    // The line is 10 long, so this range from 0.25 to 0.6 measures 3.5. A shortcut that looked
    // only at the end points would answer for 10.
    PathParam a{0.25, 1}, b{0.6, 1};
    ASSERT_TRUE(path_set_range(part.get(), &a, &b));
    paths.push_back(std::move(part));
    // Polylines, whose sum stops early: several blocks with arcs, their
    // range cut inside the first and the last block, a long one, and
    // vertices that are not finite (a NaN or infinite term then decides).
    std::vector<PathVertex> wavy;
    // 5001 vertices, with a bulge on the segment after every seventh one, so both straight pieces
    // and arcs enter the sum.
    for (int i = 0; i <= 5000; ++i)
        wavy.push_back(PathVertex{i * 0.01, std::sin(i * 0.37), i % 7 == 0 ? 0.2 : 0.0});
    const std::vector<std::vector<PathVertex>> blocks = {
        {{0, 0, 0}, {2, 0, 0.5}, {3, 1, 0}}, {{3, 1, 0}, {3, 4, -0.3}, {1, 5, 0}}, {{1, 5, 0}, {0, 3, 0}, {0, 0.5, 0}}};
    paths.emplace_back(multi_block_polyline(blocks));
    PathObjPtr cut(multi_block_polyline(blocks));
    // The blocks hold two segments each, six in all. The cut starts inside segment 0 and ends
    // inside segment 5, which lie in the first and the last block.
    PathParam from{0.3, 0}, to{5.6, 5};
    ASSERT_TRUE(path_set_range(cut.get(), &from, &to));
    paths.push_back(std::move(cut));
    // The first block ends with vertex 2000 and the second begins with it again, since
    // neighbouring blocks share their joint.
    paths.emplace_back(multi_block_polyline({std::vector<PathVertex>(wavy.begin(), wavy.begin() + 2001),
                                             std::vector<PathVertex>(wavy.begin() + 2000, wavy.end())}));
    // The bad vertex is number 40 of 50, so a good part of the sum is finite before it matters. An
    // answer given from that part alone could differ from the one for the full length.
    for (const double bad : {std::nan(""), HUGE_VAL}) {
        std::vector<PathVertex> v(wavy.begin(), wavy.begin() + 50);
        v[40].y = bad;
        paths.emplace_back(multi_block_polyline({v}));
    }
    for (const PathObjPtr& p : paths) {
        ASSERT_NE(p, nullptr);
        const double len = path_length(p.get());
        // The limits crowd around the length, down to the neighbouring representable values, where
        // a shortcut that adds or rounds in another way would give a different answer. Negative,
        // zero and NaN limits cover the special comparisons.
        std::vector<double> limits = {-1.0,
                                      0.0,
                                      len * (1 - 1e-15),
                                      len,
                                      len * (1 + 1e-15),
                                      std::nextafter(len, 0.0),
                                      std::nextafter(len, 1e300),
                                      2 * len,
                                      std::nan("")};
        // The lengths up to a few of a polyline's vertices, where a sum that
        // stops early turns.
        if (p->kind == PATH_POLYLINE) {
            // Uses the length from the start to a few inner parameters as a limit. A sum that
            // stops early then has to decide right at the point where it reaches the limit.
            for (double t : {p->start.t + 0.5, p->start.t + 1.0, 0.5 * (p->start.t + p->end.t), p->end.t - 1.0}) {
                PathParam at{t, 0};
                path_param_normalise_span(p.get(), &at);
                const double head = path_length_between(p.get(), nullptr, &at);
                limits.insert(limits.end(), {head, std::nextafter(head, 0.0), std::nextafter(head, 1e300)});
            }
        }
        for (double limit : limits) {
            // For numbers the two questions differ only at equality. If either side is NaN both
            // comparisons are false, so "above" has to be false and "reaches", being a negation,
            // true.
            EXPECT_EQ(path_length_above(p.get(), limit), len > limit) << len << " " << limit;
            EXPECT_EQ(path_length_reaches(p.get(), limit), !(len < limit)) << len << " " << limit;
        }
    }
}

TEST_F(PathEvalTest, LengthsAgainstClosedForms)
{
    PathObjPtr circle(path_circle_new(PathPoint{1, 1}, 3.0));
    EXPECT_NEAR(path_length(circle.get()), 6 * kPi, 1e-9);
    PathObjPtr line(path_line_new(PathPoint{0, 0}, PathPoint{3, 4}));
    EXPECT_DOUBLE_EQ(path_length(line.get()), 5.0);
    // A circle as a PATH_ELLIPSE net measures 2 pi r through the integrator.
    PathObjPtr e(path_ellipse_new(PathPoint{0, 0}, 2.0, 2.0, 0.3));
    EXPECT_NEAR(path_length(e.get()), 4 * kPi, 1e-3);
    // An ellipse of semi-axes 3 and 1: Ramanujan's approximation is good to 1e-6 here.
    PathObjPtr e2(path_ellipse_new(PathPoint{0, 0}, 3.0, 1.0, 0.0));
    // With semi-axes 3 and 1, h = 4 / 16 = 0.25 and the formula gives about 13.365.
    const double h = (3.0 - 1.0) * (3.0 - 1.0) / ((3.0 + 1.0) * (3.0 + 1.0));
    const double ramanujan = kPi * 4.0 * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h)));
    EXPECT_NEAR(path_length(e2.get()), ramanujan, 1e-3);
    PathObjPtr poly(closed_poly());
    // 30 of straight sides plus the arc over the top.
    double arc = 0.0;
    PathPoint centre{};
    double radius = 0.0, sweep = 0.0;
    bool is_arc = false;
    // Outputs that are not wanted may be null. Segment 2 is the arc with chord 10 and height 2, so
    // its radius is (25 + 4) / 4 = 7.25 and its length about 11.03.
    ASSERT_TRUE(path_poly_segment(poly.get(), 2, &is_arc, &centre, nullptr, &radius, nullptr, &sweep, nullptr));
    ASSERT_TRUE(is_arc);
    // The absolute value keeps the length positive whichever sign the sweep carries.
    arc = radius * std::fabs(sweep);
    EXPECT_NEAR(path_length(poly.get()), 30.0 + arc, 1e-9);
}

// Once the range passes t = 1 the box is that of the full circle, which may be larger than the
// part in use.
TEST_F(PathEvalTest, BoxOfArcOntoComplementIsTheWholeCircle)
{
    PathObjPtr p(path_arc_new(PathPoint{1, 2}, 3.0, 0.0, kPi / 2, 1));
    ASSERT_NE(path_update_box(p.get()), nullptr);
    EXPECT_NEAR(p->box.xmin, 1.0, 1e-12);
    EXPECT_NEAR(p->box.ymax, 5.0, 1e-12);
    // The range now covers 90 degrees plus 0.2 of the remaining 270, which is 144 in all. That
    // part does not reach x = -2 or y = -1, but the box does.
    p->end = PathParam{1.2, 1};
    ASSERT_NE(path_update_box(p.get()), nullptr);
    EXPECT_NEAR(p->box.xmin, -2.0, 1e-12);
    EXPECT_NEAR(p->box.ymin, -1.0, 1e-12);
    EXPECT_NEAR(p->box.xmax, 4.0, 1e-12);
    EXPECT_NEAR(p->box.ymax, 5.0, 1e-12);
}

// Samples 51 parameters from end to end. The box only has to contain the points, so one that is
// larger than needed passes; 1e-9 leaves room for rounding.
TEST_F(PathEvalTest, BoxesHoldEveryPointOfTheRange)
{
    for (const NamedPath& k : every_kind()) {
        PathObjPtr p(k.make());
        ASSERT_NE(path_update_box(p.get()), nullptr) << k.name;
        for (int i = 0; i <= 50; ++i) {
            PathParam t{p->start.t + (p->end.t - p->start.t) * i / 50.0, 0};
            path_param_normalise_span(p.get(), &t);
            PathPoint q{};
            ASSERT_TRUE(path_point_at_param(p.get(), t, &q)) << k.name;
            EXPECT_GE(q.x, p->box.xmin - 1e-9) << k.name;
            EXPECT_LE(q.x, p->box.xmax + 1e-9) << k.name;
            EXPECT_GE(q.y, p->box.ymin - 1e-9) << k.name;
            EXPECT_LE(q.y, p->box.ymax + 1e-9) << k.name;
        }
    }
}

// Steps off the path by a known distance and expects projection and location to lead back to the
// starting parameter.
TEST_F(PathEvalTest, ProjectionAndLocationFindPointsOnEveryKind)
{
    for (const NamedPath& k : every_kind()) {
        PathObjPtr p(k.make());
        for (double f : {0.13, 0.45, 0.81}) {
            PathParam t{p->start.t + f * (p->end.t - p->start.t), 0};
            path_param_normalise_span(p.get(), &t);
            PathPoint on{}, d{};
            ASSERT_TRUE(path_eval_tangent(p.get(), t, &on, &d)) << k.name;
            // Off the curve along the normal, closer than any other part.
            PathPoint n{};
            // Turning the tangent (x, y) into (-y, x) gives the left normal, and the unit length
            // makes 0.05 the true distance to the path.
            path_vec_unit(PathPoint{-d.y, d.x}, &n);
            const PathPoint off{on.x + 0.05 * n.x, on.y + 0.05 * n.y};
            PathParam got{};
            PathPoint foot{};
            // The spline search stops once the squared distance is settled
            // within the point tolerance, which leaves the foot less exact.
            const double tol = path_kind_is_spline(p->kind) ? 1e-3 : 1e-9;
            ASSERT_TRUE(path_project_point(p.get(), off, &got, &foot)) << k.name << " f=" << f;
            EXPECT_NEAR(dist(foot, on), 0.0, tol) << k.name << " f=" << f;
            EXPECT_NEAR(got.t, t.t, tol) << k.name << " f=" << f;
            double dd = 0.0;
            ASSERT_TRUE(path_locate_point(p.get(), off, 0.1, &got, &dd)) << k.name << " f=" << f;
            EXPECT_NEAR(dd, 0.05, tol) << k.name << " f=" << f;
            // The limit 0.01 is smaller than the distance 0.05, so the point must not be found
            // although projection succeeds for it.
            EXPECT_FALSE(path_locate_point(p.get(), off, 0.01, &got, &dd)) << k.name << " f=" << f;
        }
    }
}

// Angle, sweep and direction are worked out from the arc and its current range. They are not
// stored inputs handed back, so moving the start changes them.
TEST_F(PathEvalTest, ArcData)
{
    // Clockwise arc about (1, 1) of radius 2 from angle 1 over 1.5 radians.
    PathObjPtr p(path_arc_new(PathPoint{1, 1}, 2.0, 1.0, 1.5, -1));
    PathPoint c{};
    double r = 0.0, a = 0.0, s = 0.0;
    int32_t dir = 0;
    ASSERT_TRUE(path_arc_data(p.get(), &c, &r, &a, &s, &dir));
    EXPECT_NEAR(c.x, 1.0, 1e-12);
    EXPECT_NEAR(c.y, 1.0, 1e-12);
    EXPECT_NEAR(r, 2.0, 1e-12);
    EXPECT_NEAR(a, 1.0, 1e-12);
    EXPECT_NEAR(s, 1.5, 1e-12);
    EXPECT_EQ(dir, -1);
    // From 0.5 on, the start angle moves halfway.
    p->start = PathParam{0.5, 0};
    ASSERT_TRUE(path_arc_start_angle(p.get(), &a));
    EXPECT_NEAR(a, 1.0 - 0.75, 1e-12);
    ASSERT_TRUE(path_arc_swept_angle(p.get(), &s));
    EXPECT_NEAR(s, 0.75, 1e-12);

    PathObjPtr circle(path_circle_new(PathPoint{0, 0}, 1.0));
    ASSERT_TRUE(path_arc_swept_angle(circle.get(), &s));
    EXPECT_NEAR(s, 2 * kPi, 1e-12);

    PathObjPtr point(path_arc_new(PathPoint{5, 5}, 0.0, 0.0, 1.0, 1));
    // A degenerate arc still succeeds, with direction 0 and sweep 0 although it was built with a
    // sweep of 1.0. Direction 0 is how a caller can tell it apart.
    ASSERT_TRUE(path_arc_data(point.get(), &c, &r, nullptr, &s, &dir));
    EXPECT_EQ(r, 0.0);
    EXPECT_EQ(dir, 0);
    EXPECT_EQ(s, 0.0);
    EXPECT_NEAR(c.x, 5.0, 1e-9);

    PathObjPtr line(path_line_new(PathPoint{0, 0}, PathPoint{1, 0}));
    EXPECT_FALSE(path_arc_centre(line.get(), &c));
    EXPECT_FALSE(path_arc_radius(line.get(), &r));
    EXPECT_FALSE(path_arc_direction(line.get(), &dir));
}

TEST_F(PathEvalTest, PolylineSegments)
{
    PathObjPtr p(closed_poly());
    EXPECT_EQ(path_vertex_count(p.get()), 5);
    bool is_arc = true;
    PathPoint end{};
    // For a straight segment the end point is still delivered, while is_arc tells whether the
    // circle's outputs mean anything.
    ASSERT_TRUE(path_poly_segment(p.get(), 0, &is_arc, nullptr, &end, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(is_arc);
    EXPECT_EQ(end.x, 10.0);
    ASSERT_TRUE(path_poly_segment(p.get(), 2, &is_arc, nullptr, &end, nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(is_arc);
    // Five vertices make segments 0 to 3. Index 4 is the last vertex, where no segment starts.
    EXPECT_FALSE(path_poly_segment(p.get(), 4, &is_arc, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(path_poly_segment(p.get(), -1, &is_arc, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    PathObjPtr line(path_line_new(PathPoint{0, 0}, PathPoint{1, 0}));
    EXPECT_EQ(path_vertex_count(line.get()), 0);
    EXPECT_FALSE(path_poly_segment(line.get(), 0, &is_arc, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

// Runs the same queries on one polyline stored in three blocks and in one. Any difference would
// mean that a query treats a block boundary as something other than an ordinary vertex.
TEST_F(PathEvalTest, MultiBlockPolylineActsAsOne)
{
    PathObjPtr multi(multi_block_polyline(three_blocks()));
    PathObjPtr single(single_block_polyline(three_blocks()));
    ASSERT_NE(path_update_box(multi.get()), nullptr);
    ASSERT_NE(path_update_box(single.get()), nullptr);
    EXPECT_EQ(path_vertex_count(multi.get()), 8);
    EXPECT_EQ(poly_body_vertex_count(path_poly_body_of(multi.get())), 8);
    EXPECT_NEAR(path_length(multi.get()), path_length(single.get()), 1e-12);
    EXPECT_NEAR(multi->box.xmin, single->box.xmin, 1e-12);
    EXPECT_NEAR(multi->box.ymax, single->box.ymax, 1e-12);
    // Steps of 0.25 are exact in binary, so t hits the block joints at 2 and 4 as well as the end
    // at 7. The span stays 0, which leaves finding the block to the evaluation.
    for (double t = 0.0; t <= 7.0; t += 0.25) {
        PathPoint a{}, b{};
        ASSERT_TRUE(path_point_at_param(multi.get(), PathParam{t, 0}, &a)) << t;
        ASSERT_TRUE(path_point_at_param(single.get(), PathParam{t, 0}, &b)) << t;
        EXPECT_NEAR(dist(a, b), 0.0, 1e-12) << t;
        double ka = 0.0, kb = 0.0;
        ASSERT_TRUE(path_curvature(multi.get(), PathParam{t, 0}, &ka));
        ASSERT_TRUE(path_curvature(single.get(), PathParam{t, 0}, &kb));
        EXPECT_NEAR(ka, kb, 1e-12) << t;
    }
    for (int32_t i = 0; i < 7; ++i) {
        PathSegment sa{}, sb{};
        ASSERT_TRUE(poly_body_segment(path_poly_body_of(multi.get()), i, &sa));
        ASSERT_TRUE(poly_body_segment(path_poly_body_of(single.get()), i, &sb));
        EXPECT_EQ(sa.bulge, sb.bulge) << i;
        EXPECT_EQ(sa.p1.x, sb.p1.x) << i;
    }
    EXPECT_FALSE(poly_body_segment(path_poly_body_of(multi.get()), 7, nullptr));
    const PathPoint q{5.0, 7.5};
    PathParam ta{}, tb{};
    PathPoint fa{}, fb{};
    ASSERT_TRUE(path_project_point(multi.get(), q, &ta, &fa));
    ASSERT_TRUE(path_project_point(single.get(), q, &tb, &fb));
    EXPECT_NEAR(ta.t, tb.t, 1e-12);
    // On a polyline the span is the whole part of t, counted over all blocks and not within the
    // block where the foot was found.
    EXPECT_EQ(ta.span, static_cast<int32_t>(ta.t));
    const PathPolyBody* body = path_poly_body_of(multi.get());
    // The body is itself the first block; further blocks hang in its list, and the last one is the
    // tail's data. Code that walks only the list would miss the first vertices.
    EXPECT_EQ(poly_body_first_block(body), static_cast<const PathVertexBlock*>(body));
    EXPECT_EQ(poly_body_last_block(body), static_cast<PathVertexBlock*>(body->more->tail->data));
    PathSegment last{};
    ASSERT_TRUE(poly_body_last_segment(body, &last));
    EXPECT_EQ(last.p1.x, -2.0);
    // The offset counts segments before the block: two in each of the first two blocks. Counting
    // stored vertices would give 6, because the shared ones would be included.
    EXPECT_EQ(poly_body_block_offset(body, poly_body_last_block(body)), 4);
    EXPECT_FALSE(poly_body_is_closed(body));
}

TEST_F(PathEvalTest, MidParameterAndTangent)
{
    PathObjPtr line(path_line_new(PathPoint{0, 0}, PathPoint{4, 2}));
    PathParam m{};
    ASSERT_TRUE(path_mid_param(line.get(), &m));
    EXPECT_EQ(m.t, 0.5);
    EXPECT_EQ(m.span, 1);
    PathPoint p{}, d{};
    // The direction -1 reverses the tangent (4, 2) without moving the point.
    ASSERT_TRUE(path_mid_tangent(line.get(), -1, &p, &d));
    EXPECT_EQ(p.x, 2.0);
    EXPECT_EQ(d.x, -4.0);

    const PathPoint pts[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    PathObjPtr poly(path_poly_from_points(pts, 4));
    // The range 0 to 3 has its middle at 1.5, halfway along segment 1, so the point is (1.5, 0).
    ASSERT_TRUE(path_mid_param(poly.get(), &m));
    EXPECT_EQ(m.t, 1.5);
    EXPECT_EQ(m.span, 1);
    ASSERT_TRUE(path_mid_point(poly.get(), &p));
    EXPECT_EQ(p.x, 1.5);

    PathObjPtr e(path_ellipse_new(PathPoint{0, 0}, 3.0, 1.0, 0.0));
    ASSERT_TRUE(path_mid_param(e.get(), &m));
    EXPECT_EQ(m.t, 1.0);
    EXPECT_EQ(m.span, 6);  // knots 0 0 0 .5 .5 1 1 1.5 ...: t = 1 opens span 6
    ASSERT_TRUE(path_mid_point(e.get(), &p));
    EXPECT_NEAR(p.x, -3.0, 1e-12);
}

// Curvature is signed, positive for a left turn and negative for a right turn, with size 1 /
// radius: radius 4 gives 0.25 one way and -0.25 the other.
TEST_F(PathEvalTest, CurvatureByKind)
{
    PathObjPtr line(path_line_new(PathPoint{0, 0}, PathPoint{4, 2}));
    double k = 1.0;
    ASSERT_TRUE(path_curvature(line.get(), PathParam{0.5, 1}, &k));
    EXPECT_EQ(k, 0.0);
    PathObjPtr ccw(path_arc_new(PathPoint{0, 0}, 4.0, 0.0, 1.0, 1));
    ASSERT_TRUE(path_curvature(ccw.get(), PathParam{0.5, 0}, &k));
    EXPECT_NEAR(k, 0.25, 1e-12);
    PathObjPtr cw(path_arc_new(PathPoint{0, 0}, 4.0, 0.0, 1.0, -1));
    ASSERT_TRUE(path_curvature(cw.get(), PathParam{0.5, 0}, &k));
    EXPECT_NEAR(k, -0.25, 1e-12);
    PathObjPtr point(path_arc_new(PathPoint{0, 0}, 0.0, 0.0, 1.0, 1));
    // A degenerate arc has no finite curvature, so the call fails and k must not be used.
    EXPECT_FALSE(path_curvature(point.get(), PathParam{0.5, 0}, &k));
    PathObjPtr e(path_ellipse_new(PathPoint{0, 0}, 2.0, 2.0, 0.0));
    ASSERT_TRUE(path_curvature(e.get(), PathParam{0.7, 0}, &k));
    EXPECT_NEAR(k, 0.5, 1e-9);
    PathObjPtr poly(closed_poly());
    ASSERT_TRUE(path_curvature(poly.get(), PathParam{0.5, 0}, &k));
    EXPECT_EQ(k, 0.0);
    // The arc over the top runs from (10, 10) to (0, 10) by way of (5, 12), which is a left turn.
    // Segment 0 before it is straight and gives exactly 0.
    ASSERT_TRUE(path_curvature(poly.get(), PathParam{2.5, 2}, &k));
    EXPECT_GT(k, 0.0);
}

// Recovers centre, semi-axes and rotation from the finished ellipse, which shows that its control
// points keep enough to rebuild the input.
TEST_F(PathEvalTest, EllipseQueries)
{
    PathObjPtr e(path_ellipse_new(PathPoint{1, 2}, 3.0, 1.0, 0.5));
    PathPoint c{};
    double a = 0.0, b = 0.0, rot = 0.0;
    ASSERT_TRUE(path_curve_query(e.get(), &c, &a, &b, &rot));
    EXPECT_NEAR(c.x, 1.0, 1e-9);
    EXPECT_NEAR(c.y, 2.0, 1e-9);
    EXPECT_NEAR(a, 3.0, 1e-9);
    EXPECT_NEAR(b, 1.0, 1e-9);
    EXPECT_NEAR(rot, 0.5, 1e-9);
    // Knot 0.5 is the end of the b axis: eccentric angle pi / 2.
    EXPECT_NEAR(path_ellipse_angle_at(e.get(), PathParam{0.5, 3}), kPi / 2, 1e-9);
    // Three quarters of the range is three quarters of a turn, here the other end of the b axis.
    EXPECT_NEAR(path_ellipse_angle_at(e.get(), PathParam{1.5, 7}), 3 * kPi / 2, 1e-9);
    PathObjPtr line(path_line_new(PathPoint{0, 0}, PathPoint{1, 0}));
    EXPECT_FALSE(path_curve_query(line.get(), &c, &a, &b, &rot));
    // The angle is the return value itself, so a path that is not an ellipse gives 0 where the
    // query above can return false.
    EXPECT_EQ(path_ellipse_angle_at(line.get(), PathParam{0.5, 1}), 0.0);
}

// The quarter arc starts at (1, 0) heading up and ends at (0, 1) heading left. Both tangents point
// along the direction of travel, so the one at the end does not point back into the arc.
TEST_F(PathEvalTest, StartAndEndTangents)
{
    PathObjPtr arc(path_arc_new(PathPoint{0, 0}, 1.0, 0.0, kPi / 2, 1));
    PathPoint p{}, d{};
    ASSERT_TRUE(path_start_tangent(arc.get(), &p, &d));
    EXPECT_NEAR(p.x, 1.0, 1e-12);
    EXPECT_NEAR(d.x, 0.0, 1e-12);
    EXPECT_GT(d.y, 0.0);
    ASSERT_TRUE(path_end_tangent(arc.get(), &p, &d));
    EXPECT_NEAR(p.y, 1.0, 1e-12);
    EXPECT_LT(d.x, 0.0);
    ASSERT_TRUE(path_start_deriv(arc.get(), &d));
    ASSERT_TRUE(path_end_deriv(arc.get(), &d));
    EXPECT_FALSE(path_start_point(nullptr, &p));
}
