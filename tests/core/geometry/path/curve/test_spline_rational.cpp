/*
 * Checks the order-3 rational nets that stand for ellipses and polylines, stored as triples x w, y
 * w, w. A net is built from an ellipse or a polyline body, evaluated through at(), and the points
 * are compared with known positions, the ellipse equation or the polyline segments. Other tests go
 * the opposite way, from one span back to centre, axes and angle, or check knot vectors and frame
 * points directly. A net has three doubles per point and as many knots as points plus order, which
 * is how the buffers are sized.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/curve/PathRational.h"
#include "core/geometry/path/curve/PathSegment.h"
#include "core/geometry/path/curve/PathSplineEval.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "tests/core/geometry/path/PathTestHelpers.h"

namespace {

class SplineRationalTest : public path_test::PathFixture {};

// The point starts as NaN because EXPECT_TRUE does not stop the test: a point left unwritten then
// fails the later near checks instead of passing by chance.
PathPoint at(const double* control, int32_t count, int32_t order, const double* knots, double t)
{
    PathParam p{t, 0};
    PathPoint pt{NAN, NAN};
    EXPECT_TRUE(path_spline_eval_at(control, count, order, knots, 0.0, &p, &pt, nullptr)) << "t " << t;
    return pt;
}

void expect_point(const PathPoint& p, double x, double y, double tol = 1e-12)
{
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

// Angle difference folded into [0, pi): axis directions are lines.
double axis_angle_diff(double a, double b)
{
    double d = std::fmod(std::fabs(a - b), M_PI);
    // The shorter way round is taken, so the result is at most pi/2: 3.1 against 0 gives about
    // 0.04.
    return std::min(d, M_PI - d);
}

// Homogeneous rational quadratic of a circular arc between angles a0 and a1
// of the unit circle, then x scaled by sx and everything turned by rot.
void elliptic_span(double a0, double a1, double sx, double rot, double* out)
{
    // The middle control point is where the end tangents meet, at distance 1 / cos(h) along the
    // mid angle, with weight cos(h). The half angle h must stay below pi/2 or the weight is no
    // longer positive. For 0.5 to 2.0, h is 0.75 and w about 0.73.
    const double h = (a1 - a0) / 2.0, m = (a0 + a1) / 2.0;
    const double w = std::cos(h);
    const double pts[3][3] = {
        {std::cos(a0), std::sin(a0), 1.0}, {std::cos(m) / w, std::sin(m) / w, w}, {std::cos(a1), std::sin(a1), 1.0}};
    for (int32_t i = 0; i < 3; ++i) {
        const double x = pts[i][0] * sx, y = pts[i][1];
        const double xr = std::cos(rot) * x - std::sin(rot) * y, yr = std::sin(rot) * x + std::cos(rot) * y;
        // An affine map leaves the weights as they are, so the plain point is scaled and turned
        // first and multiplied by its weight only when stored.
        out[3 * i] = xr * pts[i][2];
        out[3 * i + 1] = yr * pts[i][2];
        out[3 * i + 2] = pts[i][2];
    }
}

}  // namespace

TEST_F(SplineRationalTest, EllipseNetPoints)
{
    double c[27], k[12];
    path_ellipse_net({1, 2}, 3, 1, 0.0, c, k);
    // The corner after the start point is (1 + 3, 2 + 1) = (4, 3) with weight 0.5, stored
    // premultiplied.
    EXPECT_DOUBLE_EQ(c[3], 2.0);
    EXPECT_DOUBLE_EQ(c[4], 1.5);
    EXPECT_DOUBLE_EQ(c[5], 0.5);
    // Each quarter takes 0.5 of the parameter; the doubled inner knots make the curve pass through
    // the points where quarters join.
    const double kn[12] = {0, 0, 0, 0.5, 0.5, 1, 1, 1.5, 1.5, 2, 2, 2};
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(k[i], kn[i]);
    expect_point(at(c, 9, 3, k, 0.0), 4, 2);
    expect_point(at(c, 9, 3, k, 0.5), 1, 3);
    expect_point(at(c, 9, 3, k, 1.0), -2, 2);
    expect_point(at(c, 9, 3, k, 1.5), 1, 1);
    expect_point(at(c, 9, 3, k, 2.0), 4, 2);
    // The last control point closes the net.
    EXPECT_DOUBLE_EQ(c[24], c[0]);
    EXPECT_DOUBLE_EQ(c[25], c[1]);
}

// Every point of a turned net lies on the ellipse.
TEST_F(SplineRationalTest, EllipseNetLiesOnTheEllipse)
{
    const double rot = 0.7, a = 5, b = 2;
    const PathPoint centre{-3, 4};
    double c[27], k[12];
    path_ellipse_net(centre, a, b, rot, c, k);
    for (int32_t i = 0; i <= 40; ++i) {
        const PathPoint p = at(c, 9, 3, k, i * 0.05);
        const double dx = p.x - centre.x, dy = p.y - centre.y;
        // Turning by -rot about the centre brings the axes onto u and v, where the plain ellipse
        // equation holds.
        const double u = std::cos(rot) * dx + std::sin(rot) * dy;
        const double v = -std::sin(rot) * dx + std::cos(rot) * dy;
        EXPECT_NEAR(u * u / (a * a) + v * v / (b * b), 1.0, 1e-12) << "t " << i * 0.05;
    }
}

TEST_F(SplineRationalTest, SpanParamsOfTheNet)
{
    double c[27], k[12];
    path_ellipse_net({1, 2}, 3, 1, 0.0, c, k);
    PathPoint centre{};
    double a1 = 0, a2 = 0, angle = -1;
    ASSERT_TRUE(path_ellipse_span_params(c, &centre, &a1, &a2, &angle));
    expect_point(centre, 1, 2, 1e-12);
    EXPECT_NEAR(a1, 3.0, 1e-12);
    EXPECT_NEAR(a2, 1.0, 1e-12);
    EXPECT_NEAR(angle, 0.0, 1e-12);

    // Each quarter span gives back the same ellipse (the axes in either order).
    path_ellipse_net({-2, 0.5}, 4, 1.5, 1.1, c, k);
    for (int32_t s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        // Neighbouring quarters share an end point, so a span starts every two triples: s = 3
        // reads points 6 to 8.
        ASSERT_TRUE(path_ellipse_span_params(c + 6 * s, &centre, &a1, &a2, &angle));
        expect_point(centre, -2, 0.5, 1e-10);
        EXPECT_NEAR(std::max(a1, a2), 4.0, 1e-10);
        EXPECT_NEAR(std::min(a1, a2), 1.5, 1e-10);
        // The angle belongs to a1, so when a1 is the shorter axis it is a quarter turn away from
        // 1.1.
        EXPECT_NEAR(axis_angle_diff(angle, a1 > a2 ? 1.1 : 1.1 + M_PI / 2), 0.0, 1e-10);
    }
    // The angle is optional.
    EXPECT_TRUE(path_ellipse_span_params(c, &centre, &a1, &a2, nullptr));
}

TEST_F(SplineRationalTest, SpanParamsAwayFromTheAxes)
{
    double span[9];
    elliptic_span(0.5, 2.0, 2.0, 0.4, span);
    PathPoint centre{};
    double a1 = 0, a2 = 0, angle = 0;
    ASSERT_TRUE(path_ellipse_span_params(span, &centre, &a1, &a2, &angle));
    expect_point(centre, 0, 0, 1e-10);
    EXPECT_NEAR(a1, 2.0, 1e-10);
    EXPECT_NEAR(a2, 1.0, 1e-10);
    EXPECT_NEAR(axis_angle_diff(angle, 0.4), 0.0, 1e-10);
}

TEST_F(SplineRationalTest, SpanParamsRefuseOtherConics)
{
    PathPoint centre{};
    double a1 = 0, a2 = 0;
    // Parabola: w1^2 = w0 w2.
    const double parabola[9] = {0, 0, 1, 1, 1, 1, 2, 0, 1};
    EXPECT_FALSE(path_ellipse_span_params(parabola, &centre, &a1, &a2, nullptr));
    // Hyperbola: middle weight above 1.
    const double hyperbola[9] = {0, 0, 1, 2, 2, 2, 2, 0, 1};
    EXPECT_FALSE(path_ellipse_span_params(hyperbola, &centre, &a1, &a2, nullptr));
    // A vanishing middle weight.
    const double flat[9] = {0, 0, 1, 1, 1, 0, 2, 0, 1};
    // Zero does satisfy w1^2 < w0 w2, so this refusal is a separate rule: the middle triple has no
    // finite point to divide out.
    EXPECT_FALSE(path_ellipse_span_params(flat, &centre, &a1, &a2, nullptr));
    EXPECT_FALSE(path_ellipse_span_params(nullptr, &centre, &a1, &a2, nullptr));
}

TEST_F(SplineRationalTest, BezierKnots)
{
    double k[12];
    // The argument counts knots, not points: 6 is one quadratic span, 8 is two over 0 to 1, 12 is
    // four over 0 to 2.
    ASSERT_TRUE(path_bezier_knots(6, k));
    EXPECT_EQ(k[2], 0.0);
    EXPECT_EQ(k[3], 1.0);
    ASSERT_TRUE(path_bezier_knots(8, k));
    EXPECT_EQ(k[3], 0.5);
    EXPECT_EQ(k[5], 1.0);
    ASSERT_TRUE(path_bezier_knots(12, k));
    EXPECT_EQ(k[8], 1.5);
    EXPECT_EQ(k[11], 2.0);
    k[0] = 42;
    EXPECT_FALSE(path_bezier_knots(7, k));
    EXPECT_EQ(k[0], 42.0);
}

namespace {

// A polyline body over caller-held vertex arrays.
PathPolyBody poly_body(std::vector<PathVertex>& v)
{
    // The body only points into v, so v must outlive it and must not grow while it is in use.
    PathPolyBody body{};
    body.vertices = v.data();
    body.count = static_cast<int32_t>(v.size());
    body.capacity = body.count;
    body.more = nullptr;
    return body;
}

// The spline form of a body evaluated at polyline parameters agrees with the segments.
void expect_same_curve(const PathPolyBody& body, const std::vector<PathSegment>& segs)
{
    const int32_t n = path_poly_spline_net_count(&body);
    std::vector<double> c(3 * n), k(n + 3);
    path_poly_to_spline_net(&body, c.data(), k.data());
    for (std::size_t s = 0; s < segs.size(); ++s) {
        // Segment s covers s to s + 1. Fractions 0 and 1 test each joint from both neighbours, and
        // the inner ones require equal parameters to match, not just equal shapes.
        for (double f : {0.0, 0.2, 0.5, 0.7, 1.0}) {
            PathPoint expected{};
            path_seg_eval(segs[s], f, &expected, nullptr);
            const PathPoint p = at(c.data(), n, 3, k.data(), s + f);
            expect_point(p, expected.x, expected.y, 1e-12);
        }
    }
}

}  // namespace

TEST_F(SplineRationalTest, PolylineOfTwoLines)
{
    std::vector<PathVertex> v = {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}};
    const PathPolyBody body = poly_body(v);
    // One start point plus two per quadratic piece: 1 + 2 + 2.
    ASSERT_EQ(path_poly_spline_net_count(&body), 5);
    double c[15], k[8];
    path_poly_to_spline_net(&body, c, k);
    const double kn[8] = {0, 0, 0, 1, 1, 2, 2, 2};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(k[i], kn[i]);
    EXPECT_EQ(c[6], 2.0);  // the middle vertex
    EXPECT_EQ(c[7], 0.0);
    expect_same_curve(body, {{{0, 0}, 0, {2, 0}}, {{2, 0}, 0, {2, 3}}});
}

TEST_F(SplineRationalTest, PolylineWithALargeArc)
{
    // One segment of 270 degrees: split into two pieces.
    const double bulge = std::tan(1.5 * M_PI / 4.0);
    std::vector<PathVertex> v = {{1, 0, bulge}, {0, -1, 0}};
    const PathPolyBody body = poly_body(v);
    ASSERT_EQ(path_poly_spline_net_count(&body), 5);
    double c[15], k[8];
    path_poly_to_spline_net(&body, c, k);
    // Both pieces share the segment's single unit of parameter, hence the inner knot at 0.5. One
    // piece would need the negative middle weight cos(135 degrees).
    const double kn[8] = {0, 0, 0, 0.5, 0.5, 1, 1, 1};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(k[i], kn[i]);
    expect_same_curve(body, {{{1, 0}, bulge, {0, -1}}});
}

TEST_F(SplineRationalTest, PolylineOverSeveralBlocks)
{
    std::vector<PathVertex> v0 = {{0, 0, 0.4}, {3, 0, 0}};
    // The second block repeats the last vertex of the first, and the segment leaving that vertex
    // takes its bulge from the repeat. A bulge of -1.2 sweeps about 201 degrees clockwise.
    std::vector<PathVertex> v1 = {{3, 0, -1.2}, {3, 4, 0}, {0, 4, 0}};
    PathPolyBody body = poly_body(v0);
    PathVertexBlock extra{v1.data(), 3, 3};
    PathList* more = path_list_new();
    ASSERT_NE(more, nullptr);
    path_list_append(more, &extra);
    body.more = more;
    // 1 + 2 (arc) + 4 (arc over a half circle) + 2 (line)
    EXPECT_EQ(path_poly_spline_net_count(&body), 9);
    expect_same_curve(body, {{{0, 0}, 0.4, {3, 0}}, {{3, 0}, -1.2, {3, 4}}, {{3, 4}, 0, {0, 4}}});
    path_list_delete(more);
}

TEST_F(SplineRationalTest, PolylineWithoutSegments)
{
    std::vector<PathVertex> v = {{5, 6, 0}};
    const PathPolyBody body = poly_body(v);
    ASSERT_EQ(path_poly_spline_net_count(&body), 1);
    double c[3], k[4];
    // A single point still gets 1 + 3 knots, all zero, which leaves no parameter range, so the
    // stored values are compared directly.
    path_poly_to_spline_net(&body, c, k);
    EXPECT_EQ(c[0], 5.0);
    EXPECT_EQ(c[1], 6.0);
    EXPECT_EQ(c[2], 1.0);
    for (double x : k)
        EXPECT_EQ(x, 0.0);
}

// The frame points of a uniform B-spline are its own control points.
TEST_F(SplineRationalTest, FramePointsOfUniformSplines)
{
    const int32_t n = 7;
    std::vector<double> c;
    for (int32_t i = 0; i < n; ++i) {
        const double w = 1.0;  // frame points are formed from x w, y w
        c.insert(c.end(), {(i * 1.5) * w, std::sin(i * 1.0) * w, w});
    }
    for (int32_t k : {3, 4}) {
        SCOPED_TRACE(k);
        std::vector<double> knots(n + k);
        for (int32_t i = 0; i < n + k; ++i)
            knots[i] = i * 0.5;
        const std::vector<double> f = path_spline_frame_points(c.data(), n, k, knots.data());
        // Order 3 gives 5 frame points and order 4 gives 4, matched below with the control points
        // from the first one on.
        ASSERT_EQ(f.size(), static_cast<std::size_t>(3 * (n - k + 1)));
        for (int32_t i = 0; i < n - k + 1; ++i) {
            EXPECT_NEAR(f[3 * i], c[3 * i], 1e-12);
            EXPECT_NEAR(f[3 * i + 1], c[3 * i + 1], 1e-12);
            EXPECT_EQ(f[3 * i + 2], 1.0);
        }
    }
    std::vector<double> knots(n + 5, 0.0);
    // An order of 5, or fewer points than the order, yields an empty vector.
    EXPECT_TRUE(path_spline_frame_points(c.data(), n, 5, knots.data()).empty());
    EXPECT_TRUE(path_spline_frame_points(c.data(), 3, 4, knots.data()).empty());
}
