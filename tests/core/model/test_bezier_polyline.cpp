// Polylines from Bezier control points.

#include "core/model/entities/CCurve.h"

#include "core/geometry/path/curve/PathEval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
CPointList Points(std::initializer_list<CPoint2D> pts)
{
    CPointList list;
    for (const CPoint2D& p : pts)
        list.AddPoint(p.x, p.y);
    return list;
}

std::vector<CPoint2D> Vertices(CCurve& c)
{
    CPointList v;
    EXPECT_TRUE(c.GetVertices(v));
    std::vector<CPoint2D> out;
    for (const auto& p : v)
        out.emplace_back(p->x, p->y);
    return out;
}

CPoint2D Cubic(const CPoint2D* p, double t)
{
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return CPoint2D(a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x,
                    a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y);
}

// Searches by brute force over 20001 samples, so the result is at or slightly above the true
// distance. For the curve tested below, whose speed is at most 30, the nearest sample is off by up
// to 30 / 40000 = 0.00075, which fits under the limit of 1e-3.
double DistanceToCubic(const CPoint2D* p, const CPoint2D& q)
{
    double best = 1e300;
    for (int i = 0; i <= 20000; ++i) {
        const CPoint2D c = Cubic(p, i / 20000.0);
        best = std::min(best, std::hypot(c.x - q.x, c.y - q.y));
    }
    return best;
}

TEST(BezierPolyline, RefusesBadDegreesAndTooFewPoints)
{
    // Ten points are just enough for degree 9, so that case is refused for its degree and not for
    // a lack of points. The cubic needs four points and gets three.
    const CPointList ten = Points({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}});
    const CPointList three = Points({{0, 0}, {1, 1}, {2, 0}});
    struct Case {
        const char* name;
        const CPointList& points;
        int degree;
    };
    const Case cases[] = {{"degree 9", ten, 9}, {"degree 0", three, 0}, {"three points cubic", three, 3}};
    for (const Case& k : cases) {
        CCurve c(4);
        c.MakeCircle(0, 0, 1);
        EXPECT_FALSE(c.MakePolylineFromBezier(k.points, nullptr, 0, k.degree, 0)) << k.name;
        EXPECT_EQ(c.kind, CurveKind::Empty) << k.name;
        EXPECT_EQ(c.GetPath(1), nullptr) << k.name;
        EXPECT_EQ(c.id, 4) << k.name;
    }
}

TEST(BezierPolyline, StraightControlPolygonIsFlatAtOnce)
{
    CCurve c(-1);
    ASSERT_TRUE(c.MakePolylineFromBezier(Points({{0, 0}, {1, 0}, {2, 0}, {4, 0}}), nullptr, 0, 3, 0x4));
    EXPECT_EQ(c.kind, CurveKind::Polyline);
    const std::vector<CPoint2D> v = Vertices(c);
    // A flat piece gives its start, its middle and its end. The middle is the curve's point at t =
    // 0.5, 13 / 8 = 1.625, and not the middle of the chord, which would be 2.
    ASSERT_EQ(v.size(), 3u);
    EXPECT_DOUBLE_EQ(v[1].x, (0 + 3 * 1 + 3 * 2 + 4) / 8.0);
    EXPECT_DOUBLE_EQ(v[2].x, 4.0);
}

TEST(BezierPolyline, CubicVerticesLieOnTheCurve)
{
    // The speed along this curve is 30 (1 - 2t(1 - t)), which integrates to exactly 20, the length
    // expected at the end.
    const CPoint2D p[4] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    CCurve c(-1);
    ASSERT_TRUE(c.MakePolylineFromBezier(Points({p[0], p[1], p[2], p[3]}), nullptr, 0, 3, 0x4));
    const std::vector<CPoint2D> v = Vertices(c);
    EXPECT_GT(v.size(), 9u);
    EXPECT_LE(v.size(), 257u);  // at most 2^7 sub-segments, each with its middle point
    for (const CPoint2D& q : v)
        EXPECT_LT(DistanceToCubic(p, q), 1e-3);
    EXPECT_NEAR(v.front().x, 0, 1e-12);
    EXPECT_NEAR(v.back().x, 10, 1e-12);
    // Halving stops at depth 7: the chord error of the finest pieces stays
    // within the flatness test, so the length is that of the curve.
    EXPECT_NEAR(path_length(c.GetPath()), 20.0, 0.5);
}

TEST(BezierPolyline, SegmentsShareTheirMidpointEnds)
{
    // Two quadratic pieces given as a B-spline-like polygon: the shared end is
    // put halfway between points 1 and 2.
    CCurve c(-1);
    ASSERT_TRUE(c.MakePolylineFromBezier(Points({{0, 0}, {2, 0}, {4, 0}, {6, 0}}), nullptr, 0, 2, 0));
    const std::vector<CPoint2D> v = Vertices(c);
    ASSERT_FALSE(v.empty());
    EXPECT_DOUBLE_EQ(v.front().x, 0.0);
    EXPECT_DOUBLE_EQ(v.back().x, 6.0);
    // The pieces are (0, 2, 3) and (3, 4, 6) in x. The average of 2 and 4 is exact in floating
    // point, so plain equality works.
    bool sharedEnd = false;
    for (const CPoint2D& q : v)
        sharedEnd = sharedEnd || (q.x == 3.0 && q.y == 0.0);
    EXPECT_TRUE(sharedEnd);
}

TEST(BezierPolyline, WeightsPullTheFirstHalvingOntoTheCircle)
{
    // With the weights 1, w, 1 the quadratic is an exact quarter circle, and its middle is (1 +
    // 2w) / (2 + 2w) = w in both coordinates. Without them the middle would be (0.75, 0.75), off
    // the circle.
    const double w = std::sqrt(0.5);
    const double weights[3] = {1.0, w, 1.0};
    CCurve c(-1);
    ASSERT_TRUE(c.MakePolylineFromBezier(Points({{1, 0}, {1, 1}, {0, 1}}), weights, 3, 2, 0x4));
    bool onDiagonal = false;
    for (const CPoint2D& q : Vertices(c))
        onDiagonal = onDiagonal || (std::fabs(q.x - w) < 1e-12 && std::fabs(q.y - w) < 1e-12);
    EXPECT_TRUE(onDiagonal);
}

// The halves of a cubic share one point, so 2 * 3 + 1 = 7 come out. The shared one, at index 3, is
// the curve at t = 0.5: x = (3 * 8 + 8) / 8 = 4, y = (3 * 8 + 3 * 8) / 8 = 6.
TEST(BezierPolyline, SplitHalvesOfACubic)
{
    const std::vector<CPoint2D> p = {{0, 0}, {0, 8}, {8, 8}, {8, 0}};
    std::vector<CPoint2D> out;
    SplitBezierHalves(p, 0, nullptr, 3, out, 0);
    ASSERT_EQ(out.size(), 7u);
    const CPoint2D expected[7] = {{0, 0}, {0, 4}, {2, 6}, {4, 6}, {6, 6}, {8, 4}, {8, 0}};
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_DOUBLE_EQ(out[i].x, expected[i].x) << i;
        EXPECT_DOUBLE_EQ(out[i].y, expected[i].y) << i;
    }
    std::vector<CPoint2D> none;
    SplitBezierHalves(p, 1, nullptr, 3, none, 0);
    EXPECT_TRUE(none.empty());
}
}  // namespace
