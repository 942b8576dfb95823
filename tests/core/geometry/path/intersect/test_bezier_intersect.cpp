/*
 * Checks the intersection routines for rational Bezier pieces against shapes whose meeting points
 * can be worked out by hand. Most tests build flat x, y, weight triples, wrap them in a
 * PathBezPiece with a parameter range and span, and run a search that appends PathHit records to a
 * list. They then compare the returned count and the records with the known answer, often again
 * with the two pieces swapped. Order 1 stands for a crossing and 2 for a touch; -2 and -1 mark the
 * ends of a shared stretch, between two pieces and along the x axis respectively. The remaining
 * tests call the merging, hull, cone and range helpers directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/geometry/path/curve/PathBernstein.h"
#include "core/geometry/path/curve/PathBezier.h"
#include "core/geometry/path/intersect/PathBezierIntersect.h"
#include "core/geometry/path/intersect/PathIntersect.h"
#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/curve/PathSplineEval.h"
#include "core/geometry/path/base/PathTolerance.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// The cosine of 45 degrees: the middle weight of a quarter circle, and both coordinates of a unit
// vector at 45 degrees.
const double kHalfRoot = std::sqrt(0.5);

// gtest constructs a new fixture for each test, so the tolerance scope is entered before every
// body and left after it. The windows and error bounds expected below depend on these tolerances,
// so changing them means working the bounds out again.
class BezierIntersectTest : public ::testing::Test {
protected:
    PathToleranceScope tol_{1000.0, 1e-8};  // base 1e-8, point 1e-5
};

// Owns the record list for one scope; the destructor passes path_hit_free to path_list_free for
// the records. all() builds a new vector on each call, so a result taken earlier does not grow
// when a later search appends to the list.
struct Hits {
    PathList* list = path_list_new();
    ~Hits() { path_list_free(list, path_hit_free); }
    std::vector<PathHit> all() const { return path_list_to_array<PathHit>(list); }
};

// Lays the points out as x, y, w with w = 1, three doubles per point, which makes the piece
// polynomial: {{1, 2}, {3, 4}} becomes 1, 2, 1, 3, 4, 1.
std::vector<double> hpoly(const std::vector<PathPoint>& pts)
{
    std::vector<double> h;
    for (const PathPoint& p : pts)
        h.insert(h.end(), {p.x, p.y, 1.0});
    return h;
}

// Quarter of the circle of radius r around c, counter-clockwise from angle a.
std::vector<double> quarter(const PathPoint& c, double r, double a)
{
    const PathPoint p0{c.x + r * std::cos(a), c.y + r * std::sin(a)};
    const PathPoint p2{c.x + r * std::cos(a + kPi / 2), c.y + r * std::sin(a + kPi / 2)};
    // The end tangents of a quarter circle meet at distance r * sqrt(2) from the centre, halfway
    // in angle. For r = 1 and a = 0 around the origin this is (1, 1).
    const PathPoint h{c.x + r * std::sqrt(2.0) * std::cos(a + kPi / 4),
                      c.y + r * std::sqrt(2.0) * std::sin(a + kPi / 4)};
    // Coordinates are stored already multiplied by their weight, so the corner (1, 1) with weight
    // 0.7071 goes in as 0.7071, 0.7071, 0.7071. Storing the plain corner would describe another
    // curve.
    return {p0.x, p0.y, 1.0, h.x * kHalfRoot, h.y * kHalfRoot, kHalfRoot, p2.x, p2.y, 1.0};
}

// The piece only points into h, so the vector must outlive it; callers keep it in a named local.
// The number of control points is the length divided by 3. The span comes before the offset here,
// but the struct takes the offset first.
PathBezPiece piece(const std::vector<double>& h, double t0 = 0.0, double t1 = 1.0, int32_t span = 0, double d = 0.0)
{
    return PathBezPiece{h.data(), static_cast<int32_t>(h.size() / 3), d, t0, t1, span};
}

// Turns p counter-clockwise by a radians around the origin.
PathPoint rot(const PathPoint& p, double a)
{
    return PathPoint{std::cos(a) * p.x - std::sin(a) * p.y, std::sin(a) * p.x + std::cos(a) * p.y};
}

// Maps t from the range of the piece back to 0..1 before evaluating: with t0 = 2 and t1 = 4, t = 3
// gives 0.5. The offset is passed on, so the point lies on the displaced curve. If evaluation
// fails, the expectation reports it and the origin is returned.
PathPoint at(const PathBezPiece& p, double t)
{
    PathPoint out{};
    EXPECT_TRUE(path_bez_point(p.poly, p.n, p.offset, (t - p.t0) / (p.t1 - p.t0), &out));
    return out;
}

// Evaluates both pieces again at the recorded parameters, so a correct point with a wrong
// parameter still fails. The pieces must be given in the order used for the search, since p1
// belongs to the first and p2 to the second.
void expect_on_both(const PathHit& h, const PathBezPiece& a, const PathBezPiece& b, double tol)
{
    const PathPoint pa = at(a, h.p1.t), pb = at(b, h.p2.t);
    EXPECT_NEAR(pa.x, h.point.x, tol);
    EXPECT_NEAR(pa.y, h.point.y, tol);
    EXPECT_NEAR(pb.x, h.point.x, tol);
    EXPECT_NEAR(pb.y, h.point.y, tol);
}

}  // namespace

// ---------------------------------------------------------------------------
// Two pieces
// ---------------------------------------------------------------------------

TEST_F(BezierIntersectTest, IdenticalPiecesGiveTheEndsOfTheSharedStretch)
{
    const std::vector<double> a = hpoly({{0, 0}, {1, 2}, {3, 2}, {4, 0}});
    const std::vector<double> r = hpoly({{4, 0}, {3, 2}, {1, 2}, {0, 0}});
    {
        Hits hits;
        // The differing ranges and spans show that each parameter is reported in the range of its
        // own piece: the stretch runs from 2 to 3 on the first and from 5 to 6 on the second.
        EXPECT_EQ(path_bez_intersect(piece(a, 2, 3, 4), piece(a, 5, 6, 7), hits.list), 2);
        const auto h = hits.all();
        // A wrong size must stop the test here, because the lines below index both records.
        ASSERT_EQ(h.size(), 2u);
        EXPECT_EQ(h[0].order, -2);
        EXPECT_EQ(h[0].p1.t, 2.0);
        EXPECT_EQ(h[0].p2.t, 5.0);
        EXPECT_EQ(h[1].p1.t, 3.0);
        EXPECT_EQ(h[1].p2.t, 6.0);
        EXPECT_EQ(h[0].p1.span, 4);
        EXPECT_EQ(h[0].p2.span, 7);
    }
    {
        Hits hits;
        // Against the reversed polygon the stretch still starts at 0 on the first piece, while the
        // parameter on the second runs from 1 down to 0.
        EXPECT_EQ(path_bez_intersect(piece(a), piece(r), hits.list), 2);
        const auto h = hits.all();
        ASSERT_EQ(h.size(), 2u);
        EXPECT_EQ(h[0].order, -2);
        EXPECT_EQ(h[0].p1.t, 0.0);
        EXPECT_EQ(h[0].p2.t, 1.0);
        EXPECT_EQ(h[1].p1.t, 1.0);
        EXPECT_EQ(h[1].p2.t, 0.0);
        EXPECT_EQ(h[1].point.x, 4.0);
    }
}

TEST_F(BezierIntersectTest, LineThroughACircularPieceCrossesTwice)
{
    const std::vector<double> arc = quarter({0, 0}, 1.0, 0.0);
    // The line x + y = 1.3 passes 1.3 / sqrt(2) = 0.919 from the centre, inside the unit circle,
    // and its ends lie outside. It therefore crosses the quarter twice, near (0.928, 0.372) and
    // its mirror image.
    const std::vector<double> line = hpoly({{1.3, 0}, {0, 1.3}});
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "line first" : "arc first");
        const PathBezPiece a = swapped ? piece(line, 10, 11, 3) : piece(arc, 2, 3, 5);
        const PathBezPiece b = swapped ? piece(arc, 2, 3, 5) : piece(line, 10, 11, 3);
        Hits hits;
        EXPECT_EQ(path_bez_intersect(a, b, hits.list), 2);
        const auto h = hits.all();
        ASSERT_EQ(h.size(), 2u);
        for (const PathHit& x : h) {
            EXPECT_EQ(x.order, 1);
            EXPECT_EQ(x.near_tangent, 0);
            EXPECT_NEAR(std::hypot(x.point.x, x.point.y), 1.0, 1e-9);
            EXPECT_NEAR(x.point.x + x.point.y, 1.3, 1e-9);
            EXPECT_LE(x.residual, 1e-5);
            expect_on_both(x, a, b, 1e-8);
            // Span 5 must follow the arc to whichever side of the record it was passed on.
            EXPECT_EQ((swapped ? x.p2 : x.p1).span, 5);
        }
    }
}

TEST_F(BezierIntersectTest, TangentLineTouchesOnceAtAnyAngle)
{
    // The line x + y = sqrt(2) touches the quarter circle at 45 degrees; the
    // whole configuration is turned so that the common direction of the two
    // pieces takes many directions.
    for (double deg : {0.0, 30.0, 45.0, 90.0, 137.0, 200.0, 271.0, 333.0}) {
        SCOPED_TRACE(deg);
        const double a = deg * kPi / 180.0;
        const std::vector<double> arc = quarter({0, 0}, 1.0, a);
        const PathPoint l0 = rot({std::sqrt(2.0), 0}, a), l1 = rot({0, std::sqrt(2.0)}, a);
        const std::vector<double> line = hpoly({l0, l1});
        const PathPoint touch = rot({kHalfRoot, kHalfRoot}, a);
        for (bool swapped : {false, true}) {
            Hits hits;
            const PathBezPiece pa = swapped ? piece(line) : piece(arc);
            const PathBezPiece pb = swapped ? piece(arc) : piece(line);
            EXPECT_EQ(path_bez_intersect(pa, pb, hits.list), 1);
            const auto h = hits.all();
            ASSERT_EQ(h.size(), 1u);
            EXPECT_EQ(h[0].order, 2);
            // A touch is found to within the square root of the tolerances along the tangent.
            EXPECT_NEAR(h[0].point.x, touch.x, 2e-4);
            EXPECT_NEAR(h[0].point.y, touch.y, 2e-4);
            EXPECT_LE(h[0].residual, 1e-5);
            // The contact is in the middle of both pieces: by symmetry on the arc, and on the line
            // because (1.414, 0) and (0, 1.414) average to (0.707, 0.707). Turning both by the
            // same angle leaves the parameters unchanged.
            EXPECT_NEAR((swapped ? h[0].p2 : h[0].p1).t, 0.5, 1e-3);
            EXPECT_NEAR((swapped ? h[0].p1 : h[0].p2).t, 0.5, 1e-3);
        }
    }
}

TEST_F(BezierIntersectTest, NearTangentPiecesCrossTwiceOrTouch)
{
    // The parabola y = x^2 (x = 2u - 1) against the level y = h drawn as a
    // straight quadratic: two crossings at x = -+sqrt(h) however close they
    // are (beyond rounding), one touch when the level does not pass it.
    const std::vector<double> parabola = hpoly({{-1, 1}, {0, -1}, {1, 1}});
    struct Case {
        const char* name;
        double h;
        int32_t count;
        int32_t order;
    };
    // The point tolerance of 1e-5 separates the cases. A level of 5e-6 is within it but still
    // gives two crossings at x = -+0.0022, while -5e-6 misses the parabola by less than the
    // tolerance and counts as one touch. At -1e-3 nothing is found, so the order in that row is
    // not compared.
    const std::vector<Case> cases = {
        {"well apart", 0.04, 2, 1},
        {"close, parting by more than the tolerance", 4e-4, 2, 1},
        {"within the tolerance of tangency", 5e-6, 2, 1},
        {"touching", 0.0, 1, 2},
        {"passing within the tolerance", -5e-6, 1, 2},
        {"passing clear", -1e-3, 0, 0},
    };
    for (const Case& c : cases) {
        for (bool swapped : {false, true}) {
            SCOPED_TRACE(c.name);
            // Three control points at one height keep the level a quadratic, with x = 2u - 1 as on
            // the parabola.
            const std::vector<double> level = hpoly({{-1, c.h}, {0, c.h}, {1, c.h}});
            const PathBezPiece a = swapped ? piece(level) : piece(parabola);
            const PathBezPiece b = swapped ? piece(parabola) : piece(level);
            Hits hits;
            EXPECT_EQ(path_bez_intersect(a, b, hits.list), c.count);
            const auto h = hits.all();
            ASSERT_EQ(h.size(), static_cast<std::size_t>(c.count));
            for (const PathHit& x : h) {
                EXPECT_EQ(x.order, c.order);
                // For the level at -5e-6 the two curves do not share a point, so the record is
                // measured against the vertex at y = 0 and may lie on either curve or between
                // them.
                EXPECT_NEAR(x.point.y, std::max(c.h, 0.0), 1e-5);
                // Only crossings have a sharp position along x. For the level at -5e-6 the square
                // root would be NaN.
                if (c.order == 1) {
                    EXPECT_NEAR(std::fabs(x.point.x), std::sqrt(c.h), 1e-7);
                    expect_on_both(x, a, b, 1e-6);
                }
            }
        }
    }
}

TEST_F(BezierIntersectTest, ThinLoopIsCrossedOnBothLegs)
{
    // A hairpin: out to x ~ 7.5 and back, its legs a few thousandths apart.
    const std::vector<double> hairpin = hpoly({{0, 0}, {10, 0.004}, {10, -0.004}, {0.001, 0}});
    const std::vector<double> cut = hpoly({{2, -1}, {2, 1}});
    for (bool swapped : {false, true}) {
        Hits hits;
        const PathBezPiece a = swapped ? piece(cut) : piece(hairpin);
        const PathBezPiece b = swapped ? piece(hairpin) : piece(cut);
        EXPECT_EQ(path_bez_intersect(a, b, hits.list), 2);
        for (const PathHit& x : hits.all()) {
            EXPECT_EQ(x.order, 1);
            EXPECT_NEAR(x.point.x, 2.0, 1e-9);
            expect_on_both(x, a, b, 1e-7);
        }
    }
}

TEST_F(BezierIntersectTest, OffsetPieceMeetsTheLine)
{
    // The quarter circle moved outward by 0.5 is a quarter of radius 1.5.
    const std::vector<double> arc = quarter({0, 0}, 1.0, 0.0);
    // On the circle of radius 1.5 the height y = 1 gives x = sqrt(2.25 - 1) = 1.118. The mirrored
    // solution at -1.118 is outside both the quarter and the line.
    const std::vector<double> line = hpoly({{-1, 1}, {3, 1}});
    Hits hits;
    const PathBezPiece a = piece(arc, 0, 1, 0, 0.5);
    EXPECT_EQ(path_bez_intersect(a, piece(line), hits.list), 1);
    const auto h = hits.all();
    ASSERT_EQ(h.size(), 1u);
    EXPECT_NEAR(h[0].point.x, std::sqrt(1.25), 1e-8);
    EXPECT_NEAR(h[0].point.y, 1.0, 1e-8);
    expect_on_both(h[0], a, piece(line), 1e-8);
}

TEST_F(BezierIntersectTest, OverlappingStraightPiecesGiveTheStretchEnds)
{
    // Different control polygons on one line: the shared stretch is [1, 2]
    // along the direction of the line, not a point of contact.
    for (double deg : {0.0, 30.0, 200.0}) {
        const double a = deg * kPi / 180.0;
        // Evenly spaced control points give constant speed: the distance along the line is 2u on A
        // and 1 + 2u on B. The same place therefore has a parameter 0.5 smaller on B, whichever
        // end is listed first.
        const std::vector<double> pa = hpoly({rot({0, 0}, a), rot({1, 0}, a), rot({2, 0}, a)});
        const std::vector<double> pb = hpoly({rot({1, 0}, a), rot({3, 0}, a)});
        for (bool swapped : {false, true}) {
            SCOPED_TRACE(deg);
            Hits hits;
            const PathBezPiece x = swapped ? piece(pb) : piece(pa);
            const PathBezPiece y = swapped ? piece(pa) : piece(pb);
            EXPECT_EQ(path_bez_intersect(x, y, hits.list), 2);
            const auto h = hits.all();
            ASSERT_EQ(h.size(), 2u);
            for (const PathHit& r : h) {
                EXPECT_EQ(r.order, -2);
                expect_on_both(r, x, y, 1e-9);
                const double ta = swapped ? r.p2.t : r.p1.t;
                const double tb = swapped ? r.p1.t : r.p2.t;
                EXPECT_NEAR(tb, ta - 0.5, 1e-9);  // (1, 0): 0.5 on A, 0 on B; (2, 0): 1 and 0.5
            }
        }
    }
}

TEST_F(BezierIntersectTest, DisjointPiecesMeetNowhere)
{
    const std::vector<double> a = quarter({0, 0}, 1.0, 0.0);
    // The centres are about 7.07 apart and the radii add up to 2, so the arcs cannot meet.
    const std::vector<double> b = quarter({5, 5}, 1.0, 1.0);
    Hits hits;
    EXPECT_EQ(path_bez_intersect(piece(a), piece(b), hits.list), 0);
    EXPECT_EQ(hits.list->count, 0);
}

TEST_F(BezierIntersectTest, NonFiniteControlPointsEndQuietly)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> bad = {0, 0, 1, nan, 1, 1, 2, nan, 1, 3, 0, 1};
    const std::vector<double> line = hpoly({{0, 0.5}, {3, 0.5}});
    Hits hits;
    // A piece with a non-finite control value meets no other piece and
    // itself nowhere.
    EXPECT_EQ(path_bez_intersect(piece(bad), piece(line), hits.list), 0);
    EXPECT_EQ(path_bez_self_intersect(piece(bad), hits.list), 0);
    // Must come before the axis search, which writes to the same list and may add finite
    // crossings.
    EXPECT_EQ(hits.list->count, 0);
    // Its axis crossings are the finite ones only, and so are the records of
    // control values near overflow: the searches end with finite points on
    // the pieces.
    path_bez_axis_hits(piece(bad), 0, hits.list);
    // Products of differences such as 2e300 exceed the range of a double, so intermediate values
    // can become infinite although the control points are finite. The counts are left open; only
    // the records are checked.
    const std::vector<double> huge = hpoly({{0, 0}, {1e300, 1e300}, {-1e300, 1e300}, {1, 0}});
    path_bez_intersect(piece(huge), piece(line), hits.list);
    path_bez_self_intersect(piece(huge), hits.list);
    for (const PathHit& h : hits.all()) {
        EXPECT_TRUE(std::isfinite(h.point.x) && std::isfinite(h.point.y));
        // Only p1 is held to 0..1, because in an axis record p2.t is the x coordinate, not a curve
        // parameter.
        EXPECT_GE(h.p1.t, 0.0);
        EXPECT_LE(h.p1.t, 1.0);
    }
}

// ---------------------------------------------------------------------------
// Merging of records
// ---------------------------------------------------------------------------

TEST_F(BezierIntersectTest, RecordsOfOneMeetingMerge)
{
    Hits hits;
    const PathPoint p{1, 1};
    // After the list come parameter, range start, range end and span for each side, then point,
    // residual and order. The return value is the change in the number of records: 1 for added, 0
    // for merged, -1 when two records cancel.
    EXPECT_EQ(path_bez_add_hit(hits.list, 0.5, 0, 1, 0, 0.25, 0, 1, 0, p, 1e-6, 1), 1);
    // Closer than the base tolerance in both parameters, smaller residual: replaces.
    EXPECT_EQ(path_bez_add_hit(hits.list, 0.5 + 4e-9, 0, 1, 0, 0.25 - 4e-9, 0, 1, 0, p, 1e-7, 1), 0);
    // Larger residual: kept as it is.
    EXPECT_EQ(path_bez_add_hit(hits.list, 0.5, 0, 1, 0, 0.25, 0, 1, 0, p, 1e-3, 1), 0);
    auto h = hits.all();
    ASSERT_EQ(h.size(), 1u);
    // The record with the smaller residual won as a whole, so its parameter moved along with the
    // residual.
    EXPECT_EQ(h[0].residual, 1e-7);
    EXPECT_NEAR(h[0].p1.t, 0.5 + 4e-9, 1e-15);
    // Apart by more than the window of order 1, but within that of order 2.
    EXPECT_EQ(path_bez_add_hit(hits.list, 0.5 + 1e-6, 0, 1, 0, 0.25, 0, 1, 0, p, 1e-3, 1), 1);
    // About 5e-5 from both records, far outside the 1e-8 tolerance, yet the wider window of a
    // touch absorbs it. The count therefore stays at 2.
    EXPECT_EQ(path_bez_add_hit(hits.list, 0.5 + 5e-5, 0, 1, 0, 0.25, 0, 1, 0, p, 1e-3, 2), 0);
    EXPECT_EQ(hits.list->count, 2);
}

TEST_F(BezierIntersectTest, StretchEndsReplacePointsAndCancelEachOther)
{
    Hits hits;
    const PathPoint p{0, 0};
    EXPECT_EQ(path_bez_add_hit(hits.list, 1.0, 0, 1, 0, 1.0, 0, 1, 0, p, 0.0, 1), 1);
    // A stretch end replaces the crossing found at the same place.
    EXPECT_EQ(path_bez_add_hit(hits.list, 1.0, 0, 1, 0, 1.0, 0, 1, 0, p, 1e-9, -2), 0);
    // The order decides here, not the residual: the stretch end came with 1e-9 and still displaced
    // a crossing with 0.
    EXPECT_EQ(hits.all()[0].order, -2);
    // The next piece's stretch begins there: the inner ends cancel, even
    // with a smaller residual.
    EXPECT_EQ(path_bez_add_hit(hits.list, 0.0, 1, 2, 1, 0.0, 1, 2, 1, p, 0.0, -2), -1);
    EXPECT_EQ(hits.list->count, 0);
}

// ---------------------------------------------------------------------------
// One piece
// ---------------------------------------------------------------------------

TEST_F(BezierIntersectTest, CubicLoopGivesOneSelfIntersection)
{
    // x(u) = (2u - 1)(7u^2 - 7u + 1), y(u) = 6u(1 - u): the loop closes at
    // u = (7 -+ sqrt(21)) / 14 on the y axis.
    const std::vector<double> loop = hpoly({{-1, 0}, {2, 2}, {-2, 2}, {1, 0}});
    // These are the roots of 7u^2 - 7u + 1, about 0.173 and 0.827. x vanishes at both and y
    // depends only on u(1 - u), which is 1/7 at either root, so the two points coincide at y =
    // 6/7.
    const double u1 = (7.0 - std::sqrt(21.0)) / 14.0, u2 = (7.0 + std::sqrt(21.0)) / 14.0;
    Hits hits;
    EXPECT_EQ(path_bez_self_intersect(piece(loop, 2, 4, 6), hits.list), 1);
    const auto h = hits.all();
    ASSERT_EQ(h.size(), 1u);
    EXPECT_NEAR(h[0].p1.t, 2 + 2 * u1, 1e-7);
    EXPECT_NEAR(h[0].p2.t, 2 + 2 * u2, 1e-7);
    EXPECT_NEAR(h[0].point.x, 0.0, 1e-8);
    EXPECT_NEAR(h[0].point.y, 6 * u1 * (1 - u1), 1e-8);

    const std::vector<double> arch = hpoly({{0, 0}, {1, 2}, {3, 2}, {4, 0}});
    // The list still holds the loop's record, so 0 here shows that the result counts what this
    // call adds. In both curves x grows steadily along the control points, which rules out a
    // self-crossing.
    EXPECT_EQ(path_bez_self_intersect(piece(arch), hits.list), 0);
    const std::vector<double> s_curve = hpoly({{0, 0}, {1, 2}, {2, -2}, {3, 0}});
    EXPECT_EQ(path_bez_self_intersect(piece(s_curve), hits.list), 0);
}

// ---------------------------------------------------------------------------
// Hulls and cones
// ---------------------------------------------------------------------------

TEST_F(BezierIntersectTest, HullsAndCones)
{
    const std::vector<double> arc = quarter({0, 0}, 1.0, 0.0);
    PathBezTurn turn{0, {0, 0}, {0, 0}};
    path_bez_classify(arc.data(), 3, &turn);
    ASSERT_EQ(turn.code, 1);
    PathPoint hull[4];
    // For a left turn the apex sits between the two ends of the arc, giving (1, 0), (1, 1), (0,
    // 1).
    ASSERT_EQ(path_bez_hull({1, 0}, {0, 1}, turn, hull), 3);
    EXPECT_NEAR(hull[1].x, 1.0, 1e-12);  // the apex of the tangent triangle
    EXPECT_NEAR(hull[1].y, 1.0, 1e-12);

    PathBezTurn cw = turn;
    const std::vector<double> rev = {0, 1, 1, kHalfRoot, kHalfRoot, kHalfRoot, 1, 0, 1};
    // The copy still holds the result of the first call; clearing the code makes sure that the -1
    // below comes from the second.
    cw.code = 0;
    path_bez_classify(rev.data(), 3, &cw);
    ASSERT_EQ(cw.code, -1);
    ASSERT_EQ(path_bez_hull({0, 1}, {1, 0}, cw, hull), 3);
    // For a right turn the apex comes last. With the ends kept in the order given, (0, 1), (1, 0),
    // (1, 1) runs counter-clockwise, like the hull of the left turn.
    EXPECT_NEAR(hull[2].x, 1.0, 1e-12);
    EXPECT_NEAR(hull[2].y, 1.0, 1e-12);

    // Equal first and last directions make a cone of zero width.
    const PathBezTurn east{0, {1, 0}, {1, 0}}, north{0, {0, 1}, {0, 1}};
    EXPECT_TRUE(path_bez_cones_disjoint(east, north));
    // The tangents of the arc sweep from 90 to 180 degrees, so the direction at 135 degrees lies
    // inside the cone. It is also the mean direction checked below.
    EXPECT_FALSE(path_bez_cones_disjoint(turn, PathBezTurn{0, {-kHalfRoot, kHalfRoot}, {-kHalfRoot, kHalfRoot}}));
    EXPECT_FALSE(path_bez_cones_disjoint(east, east));
    PathPoint mean{};
    ASSERT_TRUE(path_bez_cone_mean(turn, &mean));
    EXPECT_NEAR(mean.x, -kHalfRoot, 1e-12);
    EXPECT_NEAR(mean.y, kHalfRoot, 1e-12);

    EXPECT_TRUE(path_bez_may_meet({1, 0}, {0, 1}, turn, {0.9, 0.9}, {2, 2}, east));
    // The triangle ends at x = 1 and this segment starts at x = 1.1 and moves right. The one
    // before starts at (0.9, 0.9), inside the triangle.
    EXPECT_FALSE(path_bez_may_meet({1, 0}, {0, 1}, turn, {1.1, 1.1}, {2, 1.5}, east));
    // A short segment inside the triangle touches none of its edges.
    EXPECT_TRUE(path_bez_may_meet({1, 0}, {0, 1}, turn, {0.8, 0.8}, {0.85, 0.8}, east));
}

TEST_F(BezierIntersectTest, SamePolygon)
{
    const std::vector<double> a = hpoly({{0, 0}, {1, 2}, {3, 1}});
    const std::vector<double> r = hpoly({{3, 1}, {1, 2}, {0, 0}});
    std::vector<double> scaled = a;
    for (double& v : scaled)
        v *= 2.0;  // the same points with weight 2
    EXPECT_EQ(path_bez_same_polygon(a.data(), 3, 0, a.data(), 3, 0), 1);
    // Results are 1 for the same polygon, -1 for the reversed one and 0 otherwise. Scaling every
    // triple leaves the projected points alone, so it still counts as the same; a different offset
    // or point count does not.
    EXPECT_EQ(path_bez_same_polygon(a.data(), 3, 0, scaled.data(), 3, 0), 1);
    EXPECT_EQ(path_bez_same_polygon(a.data(), 3, 0, r.data(), 3, 0), -1);
    EXPECT_EQ(path_bez_same_polygon(a.data(), 3, 0, a.data(), 3, 0.1), 0);
    EXPECT_EQ(path_bez_same_polygon(a.data(), 3, 0, a.data(), 2, 0), 0);
}

// ---------------------------------------------------------------------------
// Crossings with the x axis
// ---------------------------------------------------------------------------

TEST_F(BezierIntersectTest, AxisCrossingsWithSideFilter)
{
    struct Case {
        const char* name;
        std::vector<PathPoint> pts;
        int32_t side;
        int32_t count;
    };
    // Filter 1 keeps crossings right of the origin, -1 those left of it, and 0 keeps both. The
    // first curve has y = -1 + 3u - u^2, zero at u = 0.382, so it crosses at x = 2u = 0.764 and
    // passes filters 0 and 1 only.
    const std::vector<Case> cases = {
        {"right of the origin, all", {{0, -1}, {1, 0.5}, {2, 1}}, 0, 1},
        {"right of the origin, filter 1", {{0, -1}, {1, 0.5}, {2, 1}}, 1, 1},
        {"right of the origin, filter -1", {{0, -1}, {1, 0.5}, {2, 1}}, -1, 0},
        {"left of the origin, filter 1", {{-3, 1}, {-2, 0.5}, {-1, -1}}, 1, 0},
        {"left of the origin, filter -1", {{-3, 1}, {-2, 0.5}, {-1, -1}}, -1, 1},
        {"above the axis", {{0, 1}, {1, 0.5}, {2, 1}}, 0, 0},
        {"parabola crossing twice", {{0, -1}, {1, 3}, {2, -1}}, 0, 2},
        {"cubic crossing three times", {{0, -1}, {1, 4}, {2, -4}, {3, 1}}, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> h = hpoly(c.pts);
        const PathBezPiece p = piece(h, 1, 3, 2);
        Hits hits;
        EXPECT_EQ(path_bez_axis_hits(p, c.side, hits.list), c.count);
        for (const PathHit& x : hits.all()) {
            EXPECT_EQ(x.order, 1);
            EXPECT_NEAR(x.point.y, 0.0, 1e-9);
            // The axis acts as the second curve, with x as its parameter, so the two values must
            // be identical and not just close.
            EXPECT_EQ(x.p2.t, x.point.x);
            EXPECT_EQ(x.p2.span, 1);
            EXPECT_EQ(x.p1.span, 2);
            // The range 1..3 shows that the parameter is mapped: a crossing at u = 0.382 is
            // recorded as t = 1.764.
            const PathPoint q = at(p, x.p1.t);
            EXPECT_NEAR(q.x, x.point.x, 1e-9);
            EXPECT_NEAR(q.y, 0.0, 1e-9);
        }
    }
}

TEST_F(BezierIntersectTest, AxisTouchAtTheStartHasOrderTwo)
{
    // Here y = u^2 and x = 2u, so the curve leaves the axis with zero slope. That makes the
    // contact a touch of order 2 even though it lies at the end of the piece.
    const std::vector<double> h = hpoly({{0, 0}, {1, 0}, {2, 1}});
    Hits hits;
    EXPECT_EQ(path_bez_axis_hits(piece(h), 0, hits.list), 1);
    const auto x = hits.all();
    ASSERT_EQ(x.size(), 1u);
    EXPECT_EQ(x[0].order, 2);
    EXPECT_EQ(x[0].p1.t, 0.0);
    EXPECT_EQ(x[0].p2.t, 0.0);
    // The touching end mirrored to the end of the piece.
    const std::vector<double> r = hpoly({{2, 1}, {1, 0}, {0, 0}});
    Hits back;
    EXPECT_EQ(path_bez_axis_hits(piece(r), 0, back.list), 1);
    EXPECT_EQ(back.all()[0].order, 2);
    EXPECT_EQ(back.all()[0].p1.t, 1.0);
}

TEST_F(BezierIntersectTest, StretchAlongTheAxisKeepsItsOuterEnds)
{
    const std::vector<double> a = hpoly({{0, 0}, {1, 0}, {2, 0}});
    const std::vector<double> b = hpoly({{2, 0}, {3, 0}, {4, 0}});
    Hits hits;
    path_bez_axis_hits(piece(a, 0, 1, 2), 0, hits.list);
    // The second piece continues the first at t = 1 and x = 2. Both searches report an end there
    // and the two cancel, which leaves the outer ends x = 0 and x = 4. This works only because
    // both write to one list.
    path_bez_axis_hits(piece(b, 1, 2, 3), 0, hits.list);
    const auto x = hits.all();
    ASSERT_EQ(x.size(), 2u);
    EXPECT_EQ(x[0].order, -1);
    EXPECT_EQ(x[1].order, -1);
    EXPECT_EQ(x[0].p1.t, 0.0);
    EXPECT_EQ(x[0].p2.t, 0.0);
    EXPECT_EQ(x[1].p1.t, 2.0);
    EXPECT_EQ(x[1].p2.t, 4.0);

    // A line one unit above the axis, offset by one unit to its right, lies on it.
    const std::vector<double> above = hpoly({{0, 1}, {4, 1}});
    Hits off;
    EXPECT_EQ(path_bez_axis_hits(piece(above, 0, 1, 0, 1.0), 0, off.list), 2);
    EXPECT_EQ(off.all()[1].p2.t, 4.0);
    // With filter -1 a stretch wholly right of the origin is dropped.
    Hits right;
    EXPECT_EQ(path_bez_axis_hits(piece(b), -1, right.list), 0);
}

TEST_F(BezierIntersectTest, RationalPieceCrossesTheAxis)
{
    // Quarter of the unit circle around (0, -0.5): crosses y = 0 at x = sqrt(0.75).
    const std::vector<double> arc = quarter({0, -0.5}, 1.0, 0.0);
    Hits hits;
    EXPECT_EQ(path_bez_axis_hits(piece(arc), 0, hits.list), 1);
    const auto x = hits.all();
    ASSERT_EQ(x.size(), 1u);
    // The crossing lies 30 degrees along the arc, where the weight is below 1, so x is right only
    // after division by the weight.
    EXPECT_NEAR(x[0].p2.t, std::sqrt(0.75), 1e-9);
    EXPECT_LE(x[0].residual, 1e-9);
}

TEST_F(BezierIntersectTest, MonotonicityAndRange)
{
    const std::vector<double> up = hpoly({{0, 0}, {1, 1}, {2, 1}, {3, 4}});
    const std::vector<double> wave = hpoly({{0, 0}, {1, 2}, {2, -1}, {3, 1}});
    EXPECT_EQ(path_bez_monotone(up.data(), 4, 2, 1), 1);
    EXPECT_EQ(path_bez_monotone(up.data(), 4, 2, 0), 1);
    // The last argument picks the coordinate, 1 being y. The y values of up are 0, 1, 1, 4, and
    // the equal neighbours do not spoil monotonicity; those of wave go 0, 2, -1, 1 and change
    // direction.
    EXPECT_EQ(path_bez_monotone(wave.data(), 4, 2, 1), 0);
    double mn = 0, mx = 0;
    int32_t imn = -1, imx = -1;
    ASSERT_TRUE(path_bez_coord_range(wave.data(), 4, 2, 1, 0, &mn, &imn, &mx, &imx));
    // The range covers the control values, which the curve itself does not reach in between, and
    // the indices name the control points that hold them.
    EXPECT_EQ(mn, -1.0);
    EXPECT_EQ(imn, 2);
    EXPECT_EQ(mx, 2.0);
    EXPECT_EQ(imx, 1);
    std::vector<double> bad = up;
    // Index 8 is the weight of control point 2. A zero weight has no projected point, so the call
    // fails and both indices name the offending control point.
    bad[3 * 2 + 2] = 0.0;
    EXPECT_FALSE(path_bez_coord_range(bad.data(), 4, 2, 1, 0, &mn, &imn, &mx, &imx));
    EXPECT_EQ(imn, 2);
    EXPECT_EQ(imx, 2);
}
