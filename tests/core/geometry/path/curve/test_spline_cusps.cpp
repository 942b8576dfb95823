// Curvature extremes of splines (marks) and the cusp search of their offset
// curves.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/base/PathNumeric.h"
#include "core/geometry/path/curve/PathSplineCusps.h"
#include "core/geometry/path/curve/PathSplineEval.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "tests/core/geometry/path/PathTestHelpers.h"

namespace {

using path_test::kPi;

class SplineCuspsTest : public path_test::PathFixture {};

// Control points (x, y, weight 1) and knots of a test spline.
struct Spline {
    std::vector<double> control;
    std::vector<double> knots;
    int32_t count() const { return static_cast<int32_t>(control.size() / 3); }
    // A spline has count + order knots, so the order follows from the two array sizes: 6 knots
    // over 3 points give order 3, a quadratic. A knot vector of the wrong length therefore shows
    // up as a different order, not as an error.
    int32_t order() const { return static_cast<int32_t>(knots.size()) - count(); }
};

Spline spline(const std::vector<PathPoint>& pts, const std::vector<double>& knots)
{
    Spline s;
    s.control = path_test::weight_one_control(pts);
    s.knots = knots;
    return s;
}

// Runs the mark search over the whole spline and returns the marks in list order. The count that
// the search reports goes out through result when the caller passes one, so a test can compare it
// with the number of marks found.
std::vector<PathMark> marks_of(const Spline& s, int32_t* result = nullptr)
{
    PathList* list = path_list_new();
    const int32_t n = path_spline_curvature_marks(s.control.data(), s.count(), s.order(), s.knots.data(), list);
    if (result)
        *result = n;
    std::vector<PathMark> out;
    // The marks are copied out by value before the list is freed, because the pointers held by its
    // nodes must not be used after that.
    for (const PathNode* node = path_list_first(list); node; node = path_node_next(node))
        out.push_back(*static_cast<const PathMark*>(path_node_data(node)));
    path_list_free(list, path_mem_free);
    return out;
}

// The body arrays of a spline path.
Spline spline_of(const PathObj* p)
{
    // The body still belongs to the path. Copying count * 3 control values and count + order knots
    // makes the Spline independent of it, so it may outlive a temporary path.
    const PathSplineBody* b = path_spline_body_of(p);
    Spline s;
    s.control.assign(b->control, b->control + 3 * b->count);
    s.knots.assign(b->knots, b->knots + b->count + b->order);
    return s;
}

// Two factors with m and n coefficients give m + n - 1. Coefficient k is the sum over i + j = k of
// a[i] * b[j], weighted by the binomials of both degrees and divided by that of the product. For
// {1, 2, 0} times {1, 3}, coefficient 1 is (1*1*3 + 2*2*1) / 3 = 7/3. In the same way (1 - u)
// times u gives 0.5 in the middle, because the middle basis function is 2u(1 - u).
TEST_F(SplineCuspsTest, BernsteinProduct)
{
    struct Case {
        const char* name;
        std::vector<double> a, b, want;
    };
    const Case cases[] = {
        {"ones", {1, 1}, {1, 1}, {1, 1, 1}},
        {"u times u", {0, 1}, {0, 1}, {0, 0, 1}},
        {"(1 - u) times u", {1, 0}, {0, 1}, {0, 0.5, 0}},
        {"constant times quadratic", {2}, {1, -1, 3}, {2, -2, 6}},
        {"quadratic times linear", {1, 2, 0}, {1, 3}, {1, 7.0 / 3, 4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The buffer starts at 99, a value that no case expects, so a coefficient left unwritten
        // is noticed.
        std::vector<double> out(c.want.size(), 99.0);
        path_bernstein_product(c.a.data(), static_cast<int32_t>(c.a.size()), c.b.data(),
                               static_cast<int32_t>(c.b.size()), out.data());
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], c.want[i], 1e-14) << i;
    }
    // The product's values are the product of the values.
    const double a[] = {0.3, -1.2, 2.0, 0.7}, b[] = {1.5, 0.2, -0.4};
    double out[6];
    path_bernstein_product(a, 4, b, 3, out);
    // Evaluates a Bernstein polynomial by repeated linear interpolation on a copy of its
    // coefficients. Updating in place works because w[i + 1] still holds the previous level when
    // w[i] is computed.
    auto value = [](const double* c, int m, double u) {
        std::vector<double> w(c, c + m);
        for (int level = 1; level < m; ++level)
            for (int i = 0; i + level < m; ++i)
                w[i] = (1 - u) * w[i] + u * w[i + 1];
        return w[0];
    };
    for (double u : {0.0, 0.25, 0.6, 1.0})
        EXPECT_NEAR(value(out, 6, u), value(a, 4, u) * value(b, 3, u), 1e-13) << u;
}

TEST_F(SplineCuspsTest, SymmetricQuadraticHasOneMarkAtItsVertex)
{
    // y = 2x - x^2 over [0, 2]: vertex at u = 1/2, curvature -2 (turning clockwise).
    const Spline s = spline({{0, 0}, {1, 2}, {2, 0}}, {0, 0, 0, 1, 1, 1});
    int32_t n = 0;
    const auto marks = marks_of(s, &n);
    EXPECT_EQ(n, 1);
    ASSERT_EQ(marks.size(), 1u);
    // The vertex lies at u = 1/2 and the knots run from 0 to 1, so t equals u. The one non-empty
    // knot interval starts at index 2, hence span 2 below.
    EXPECT_NEAR(marks[0].t, 0.5, 1e-9);
    EXPECT_NEAR(marks[0].value, -2.0, 1e-9);
    EXPECT_EQ(marks[0].span, 2);

    // The piece routine directly, mapped onto [3, 5].
    PathList* list = path_list_new();
    int32_t sign = 0;
    // The piece routine works on u in [0, 1] and maps its result to the given interval: 3 + 0.5 *
    // (5 - 3) = 4. The span number 7 is arbitrary and must simply reappear in the mark. The sign
    // starts at 0 and has to be set on return.
    EXPECT_EQ(path_bezier_curv_extremes_poly(s.control.data(), 3, 3.0, 5.0, 7, &sign, list), 1);
    ASSERT_EQ(list->count, 1);
    const auto* m = static_cast<const PathMark*>(path_list_first_data(list));
    EXPECT_NEAR(m->t, 4.0, 1e-9);
    EXPECT_EQ(m->span, 7);
    EXPECT_NE(sign, 0);
    path_list_free(list, path_mem_free);
}

TEST_F(SplineCuspsTest, ParabolaLikeCubicHasOneMark)
{
    // y = x^2 over [-1, 1] as a cubic: the curvature peaks (2) at the vertex.
    const Spline s = spline({{-1, 1}, {-1.0 / 3, -1.0 / 3}, {1.0 / 3, -1.0 / 3}, {1, 1}}, {0, 0, 0, 0, 1, 1, 1, 1});
    const auto marks = marks_of(s);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_NEAR(marks[0].t, 0.5, 1e-9);
    EXPECT_NEAR(marks[0].value, 2.0, 1e-9);
}

TEST_F(SplineCuspsTest, MarkAtAKnotWhereTheCurvatureTurns)
{
    // Two parabolic pieces: |curvature| grows along the first and shrinks
    // along the second, without a zero of dk/du inside either.
    const Spline s = spline({{-3, 0}, {-1, 1}, {1, 1}, {3, 0}}, {0, 0, 0, 1, 2, 2, 2});
    const auto marks = marks_of(s);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_NEAR(marks[0].t, 1.0, 1e-12);
    // The knot at t = 1 belongs to the interval that starts there, which is span 3.
    EXPECT_EQ(marks[0].span, 3);
    // It is the curvature peak: larger in magnitude than anywhere near.
    double k0 = 0, k1 = 0;
    // The second member of the parameter is the span, which has to match t: 0.8 lies in span 2 and
    // 1.2 in span 3. The distance 0.0 selects the curve itself.
    ASSERT_TRUE(path_spline_curvature_at(s.control.data(), 3, s.knots.data(), 0.0, {0.8, 2}, &k0));
    ASSERT_TRUE(path_spline_curvature_at(s.control.data(), 3, s.knots.data(), 0.0, {1.2, 3}, &k1));
    EXPECT_GT(std::fabs(marks[0].value), std::fabs(k0));
    EXPECT_GT(std::fabs(marks[0].value), std::fabs(k1));
}

TEST_F(SplineCuspsTest, CurvesWithoutExtremes)
{
    struct Case {
        const char* name;
        Spline s;
    };
    PathObjPtr circle(path_circle_new({1, 2}, 3.0));
    PathObjPtr circle_spline(path_to_spline(circle.get()));
    ASSERT_NE(circle_spline, nullptr);
    // The first two curves have zero curvature inside their pieces. The circle has constant
    // non-zero curvature, so rounding noise in its derivative must not be taken for extremes.
    const Case cases[] = {
        {"straight cubic", spline({{0, 0}, {1, 1}, {2.5, 2.5}, {4, 4}}, {0, 0, 0, 0, 1, 1, 1, 1})},
        {"polygon (order 2)", spline({{0, 0}, {1, 0}, {1, 1}}, {0, 0, 1, 2, 2})},
        {"circle (rational)", spline_of(circle_spline.get())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from -5 shows that the 0 checked below was really returned by the search.
        int32_t n = -5;
        EXPECT_TRUE(marks_of(c.s, &n).empty());
        EXPECT_EQ(n, 0);
    }
}

TEST_F(SplineCuspsTest, EllipseMarksAtItsVertices)
{
    // Rational net of x = 4 cos, y = sin: the curvature alternates between 4
    // (ends of the major axis) and 1/16 (ends of the minor axis).
    PathObjPtr e(path_ellipse_new({0, 0}, 4.0, 1.0, 0.0));
    const Spline s = spline_of(e.get());
    const auto marks = marks_of(s);
    // With half axes a = 4 and b = 1 the extremes are a / b^2 = 4 and b / a^2 = 1/16. There are
    // four vertices but five marks, since the closed curve's start and end are both reported, at t
    // = 0 and t = 2.
    ASSERT_EQ(marks.size(), 5u);
    for (size_t i = 0; i < marks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(marks[i].t, 0.5 * i, 1e-9);
        EXPECT_NEAR(marks[i].value, i % 2 == 0 ? 4.0 : 1.0 / 16, 1e-9);
        if (i > 0) {
            EXPECT_GT(marks[i].t, marks[i - 1].t);
        }
    }
    // The same numbers with the ellipse moved and turned (curvature keeps its value).
    PathObjPtr moved(path_ellipse_new({50, -20}, 4.0, 1.0, 0.7));
    const auto again = marks_of(spline_of(moved.get()));
    ASSERT_EQ(again.size(), 5u);
    for (size_t i = 0; i < again.size(); ++i)
        EXPECT_NEAR(again[i].value, marks[i].value, 1e-9);
}

TEST_F(SplineCuspsTest, MarkAddRefusesRepeats)
{
    const Spline s = spline({{0, 0}, {1, 2}, {2, 0}}, {0, 0, 0, 1, 1, 1});
    PathList* list = path_list_new();
    // The local parameter is mapped onto [0, 2], so 0.25 is stored as t = 0.5 and 0.75 as t = 1.5.
    // The second call lands 2e-10 from the first mark, close enough to count as the same one.
    EXPECT_TRUE(path_mark_add(s.control.data(), 3, 0.25, 0.0, 2.0, 2, list));
    EXPECT_FALSE(path_mark_add(s.control.data(), 3, 0.25 + 1e-10, 0.0, 2.0, 2, list));
    EXPECT_TRUE(path_mark_add(s.control.data(), 3, 0.75, 0.0, 2.0, 2, list));
    ASSERT_EQ(list->count, 2);
    const auto* m = static_cast<const PathMark*>(path_list_first_data(list));
    EXPECT_NEAR(m->t, 0.5, 1e-15);
    EXPECT_EQ(m->span, 2);
    EXPECT_FALSE(path_mark_add(nullptr, 3, 0.5, 0.0, 1.0, 2, list));
    EXPECT_FALSE(path_mark_add(s.control.data(), 3, 0.5, 0.0, 1.0, 2, nullptr));
    path_list_free(list, path_mem_free);
}

TEST_F(SplineCuspsTest, BadArgumentsGiveNoMarks)
{
    const Spline s = spline({{0, 0}, {1, 2}, {2, 0}}, {0, 0, 0, 1, 1, 1});
    PathList* list = path_list_new();
    EXPECT_EQ(path_spline_curvature_marks(nullptr, 3, 3, s.knots.data(), list), 0);
    EXPECT_EQ(path_spline_curvature_marks(s.control.data(), 3, 3, nullptr, list), 0);
    // Two control points cannot carry a spline of order 3, so this fails on the sizes, not on a
    // null pointer.
    EXPECT_EQ(path_spline_curvature_marks(s.control.data(), 2, 3, s.knots.data(), list), 0);
    EXPECT_EQ(path_spline_curvature_marks(s.control.data(), 3, 3, s.knots.data(), nullptr), 0);
    EXPECT_EQ(list->count, 0);
    path_list_free(list, path_mem_free);
}

// ---------------------------------------------------------------------------
// Cusps
// ---------------------------------------------------------------------------

// Eccentric angle of the point of the 4 x 1 ellipse at a parameter.
double ellipse_angle(const Spline& e, PathParam p)
{
    PathPoint pt{};
    EXPECT_TRUE(path_spline_eval_at(e.control.data(), e.count(), e.order(), e.knots.data(), 0.0, &p, &pt, nullptr));
    // Dividing x by the half axis 4 turns the ellipse into the unit circle, where atan2 gives the
    // eccentric angle. Negative results are shifted by 2 pi so that angles grow from 0 along the
    // curve.
    double a = std::atan2(pt.y, pt.x / 4.0);
    return a < 0 ? a + 2 * kPi : a;
}

// Returns 1 + d * k, the factor by which the offset's velocity differs from that of the base
// curve. It is positive where the offset runs the same way, 0 at a cusp and negative where the
// offset runs backwards.
double regularity(const Spline& s, double d, PathParam p)
{
    // The curvature routine relies on a located span, so this has to come first. It changes the
    // local copy of p, not the caller's parameter.
    EXPECT_TRUE(path_knot_span(s.count(), s.order(), s.knots.data(), &p));
    double k = 0;
    EXPECT_TRUE(path_spline_curvature_at(s.control.data(), s.order(), s.knots.data(), 0.0, p, &k));
    return 1.0 + d * k;
}

TEST_F(SplineCuspsTest, CuspOfAnEllipseOffset)
{
    PathObjPtr obj(path_ellipse_new({0, 0}, 4.0, 1.0, 0.0));
    const Spline e = spline_of(obj.get());
    // Inward by 1/2 the offset breaks down where the curvature exceeds 2.
    const double theta0 = std::asin(std::sqrt((std::cbrt(4.0) - 1) / 15));
    // The bracket runs from broken to regular: at t = 0 the factor is 1 - 0.5 * 4 = -1, at t = 0.5
    // it is 1 - 0.5 / 16, about 0.97.
    PathParam a{0.0, 2}, b{0.5, 2};
    ASSERT_TRUE(path_knot_span(9, 3, e.knots.data(), &a));
    ASSERT_TRUE(path_knot_span(9, 3, e.knots.data(), &b));
    struct Case {
        const char* name;
        double c, x;
    };
    // The distance is passed in two parts whose sum counts. Both cases add up to -0.5 and must
    // find the same cusp.
    const Case cases[] = {
        {"all extra", 0.0, -0.5},
        {"part in the body", -0.3, -0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathParam root{-1, -1};
        ASSERT_TRUE(path_offset_cusp_bisect(e.control.data(), 9, 3, e.knots.data(), c.c, c.x, a, b, &root));
        EXPECT_NEAR(ellipse_angle(e, root), theta0, 1e-6);
        EXPECT_GE(root.t, a.t);
        EXPECT_LE(root.t, b.t);
        // On the regular side, next to the cusp.
        const double g = regularity(e, c.c + c.x, root);
        EXPECT_GE(g, 0.0);
        EXPECT_LT(g, 1e-5);
    }
    // Newton alone, from a start near the cusp (from the bracket's middle the
    // curvature is too far from linear, and the halving search takes over).
    PathParam mid{0.1, 2};
    PathParam root{};
    ASSERT_TRUE(path_offset_cusp_newton(e.control.data(), 9, 3, e.knots.data(), 0.0, -0.5, a, b, mid, &root));
    EXPECT_NEAR(ellipse_angle(e, root), theta0, 1e-6);

    // The cusp on the far side of the minor axis: the bracket runs from
    // regular to broken.
    PathParam c0{0.5, 2}, c1{1.0, 4};
    ASSERT_TRUE(path_knot_span(9, 3, e.knots.data(), &c0));
    ASSERT_TRUE(path_knot_span(9, 3, e.knots.data(), &c1));
    ASSERT_TRUE(path_offset_cusp_bisect(e.control.data(), 9, 3, e.knots.data(), 0.0, -0.5, c0, c1, &root));
    EXPECT_NEAR(ellipse_angle(e, root), kPi - theta0, 1e-6);
    EXPECT_GE(regularity(e, -0.5, root), 0.0);
}

TEST_F(SplineCuspsTest, ConstantCurvatureHasNoCusp)
{
    // A circle's curvature does not change: Newton fails at once (k' = 0)
    // and the halving search finds nothing, in bounded time.
    PathObjPtr circle(path_circle_new({0, 0}, 2.0));
    PathObjPtr cs(path_to_spline(circle.get()));
    const Spline s = spline_of(cs.get());
    // The root starts at 7, outside the searched range, to reveal a write by a search that fails.
    PathParam a{0.0, 2}, b{2.0, 8}, root{7, 7};
    ASSERT_TRUE(path_knot_span(s.count(), 3, s.knots.data(), &a));
    ASSERT_TRUE(path_knot_span(s.count(), 3, s.knots.data(), &b));
    EXPECT_FALSE(
        path_offset_cusp_newton(s.control.data(), s.count(), 3, s.knots.data(), 0.0, -1.0, a, b, {0.3, 2}, &root));
    // A distance as large as the radius is the degenerate case, where the whole offset can
    // collapse into the centre. The distance -1.0 after it stays clear of that.
    EXPECT_FALSE(path_offset_cusp_bisect(s.control.data(), s.count(), 3, s.knots.data(), 0.0, -2.0, a, b, &root));
    EXPECT_FALSE(path_offset_cusp_bisect(s.control.data(), s.count(), 3, s.knots.data(), 0.0, -1.0, a, b, &root));
    EXPECT_EQ(root.t, 7.0);  // untouched
}

TEST_F(SplineCuspsTest, NonFiniteInputEndsTheSearch)
{
    PathObjPtr obj(path_ellipse_new({0, 0}, 4.0, 1.0, 0.0));
    // Not const, because the net is overwritten with NaN further down. Checks that need a finite
    // net have to stand before that loop.
    Spline e = spline_of(obj.get());
    const double nan = std::nan("");
    PathParam a{0.0, 2}, b{0.5, 2}, root{};
    // Ordered comparisons with NaN are false, so a search that stops only on such a comparison
    // could run on for ever. NaN is tried in the bracket ends, the distance and the Newton start.
    EXPECT_FALSE(path_offset_cusp_bisect(e.control.data(), 9, 3, e.knots.data(), 0.0, -0.5, {nan, 2}, b, &root));
    EXPECT_FALSE(path_offset_cusp_bisect(e.control.data(), 9, 3, e.knots.data(), 0.0, -0.5, a, {nan, 2}, &root));
    EXPECT_FALSE(path_offset_cusp_bisect(e.control.data(), 9, 3, e.knots.data(), nan, -0.5, a, b, &root));
    EXPECT_FALSE(path_offset_cusp_newton(e.control.data(), 9, 3, e.knots.data(), 0.0, -0.5, a, b, {nan, 2}, &root));
    // Every curvature evaluation fails on a net of NaNs: both halves of each
    // bracket are searched, which must stay bounded.
    for (double& v : e.control)
        v = nan;
    EXPECT_FALSE(path_offset_cusp_bisect(e.control.data(), 9, 3, e.knots.data(), 0.0, -0.5, a, b, &root));
    EXPECT_TRUE(marks_of(e).empty());
    EXPECT_FALSE(path_offset_cusp_bisect(nullptr, 9, 3, e.knots.data(), 0.0, -0.5, a, b, &root));
    EXPECT_FALSE(path_offset_cusp_bisect(e.control.data(), 9, 3, e.knots.data(), 0.0, -0.5, a, b, nullptr));
}

TEST_F(SplineCuspsTest, MarksFeedTheValidRanges)
{
    PathObjPtr obj(path_ellipse_new({0, 0}, 4.0, 1.0, 0.0));
    const Spline e = spline_of(obj.get());
    const auto marks = marks_of(e);
    PathList* list = path_list_new();
    // The five marks cut the ellipse into four stretches of monotone curvature with one cusp in
    // each. The offset is regular around the minor axis ends, which gives two ranges, about 0.199
    // to 2.942 and 3.341 to 6.084 in eccentric angle. The count is asserted before the loop uses
    // its index to read want.
    ASSERT_EQ(path_offset_valid_ranges(e.control.data(), 9, 3, e.knots.data(), 0.0, marks.data(),
                                       static_cast<int32_t>(marks.size()), {0.0, 2}, {2.0, 8}, -0.5, list),
              2);
    const double theta0 = std::asin(std::sqrt((std::cbrt(4.0) - 1) / 15));
    const double want[2][2] = {{theta0, kPi - theta0}, {kPi + theta0, 2 * kPi - theta0}};
    int i = 0;
    for (const PathNode* n = path_list_first(list); n; n = path_node_next(n), ++i) {
        const auto* r = static_cast<const PathParamRange*>(path_node_data(n));
        EXPECT_NEAR(ellipse_angle(e, r->start), want[i][0], 1e-6);
        EXPECT_NEAR(ellipse_angle(e, r->end), want[i][1], 1e-6);
    }
    path_list_free(list, path_mem_free);
}

}  // namespace
