/*
 * Checks the 3D point and the code built on it: arithmetic, tolerances, snapping and
 * transformation, then the vector functions, the owning point array and the helpers for arrays of
 * pointers. A recurring question is which members an operation touches. Points are therefore given
 * a w, mark and state other than the defaults 0, 0 and 1, and the result shows whether these were
 * carried over, reset or left alone. The tests share no state, so they can run in any order.
 */
#include "core/geometry/3d/C3DGeometryObject.h"
#include "core/geometry/3d/C3DPoint.h"
#include "core/geometry/3d/CTransform3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// Compares exactly, w included, so it suits inputs whose results come out without rounding.
void ExpectXYZW(const C3DPoint& p, double x, double y, double z, double w, const char* name = "")
{
    EXPECT_EQ(p.x, x) << name;
    EXPECT_EQ(p.y, y) << name;
    EXPECT_EQ(p.z, z) << name;
    EXPECT_EQ(p.w, w) << name;
}

C3DPoint Marked(double x, double y, double z, double w, uint8_t mark, int32_t state)
{
    C3DPoint p(x, y, z, w);
    p.mark = mark;
    p.state = state;
    return p;
}

}  // namespace

TEST(Point3D, ConstructionDefaults)
{
    const C3DPoint a;
    const C3DPoint b(1, 2, 3);
    const C3DPoint c(1, 2, 3, 4);
    ExpectXYZW(a, 0, 0, 0, 0);
    ExpectXYZW(b, 1, 2, 3, 0);
    ExpectXYZW(c, 1, 2, 3, 4);
    for (const C3DPoint& p : {a, b, c}) {
        EXPECT_EQ(p.mark, 0);
        EXPECT_EQ(p.state, 1);
    }
    const C3DScaleOffset so;
    EXPECT_EQ(so.factorX * so.factorY * so.factorZ, 1.0);
    EXPECT_EQ(so.offsetX + so.offsetY + so.offsetZ, 0.0);
}

TEST(Point3D, NamedCopyTakesCoordinatesOnly)
{
    const C3DPoint source = Marked(1, 2, 3, 4, 1, 5);
    const C3DPoint copy = C3DPoint::CopyCoordinates(source);
    ExpectXYZW(copy, 1, 2, 3, 4);
    EXPECT_EQ(copy.mark, 0);
    EXPECT_EQ(copy.state, 1);
    C3DPoint assigned;
    assigned = source;
    EXPECT_EQ(assigned.mark, 1);
    EXPECT_EQ(assigned.state, 5);
}

TEST(Point3D, ArithmeticIncludesW)
{
    // The sum and the difference are new points: w is computed like a coordinate, 4 + 1 = 5, but
    // the mark 1 and state 9 of a are not passed on.
    const C3DPoint a = Marked(1, 2, 3, 4, 1, 9);
    const C3DPoint b(1, 1, 1, 1);
    const C3DPoint sum = a + b;
    const C3DPoint diff = a - b;
    ExpectXYZW(sum, 2, 3, 4, 5);
    ExpectXYZW(diff, 0, 1, 2, 3);
    EXPECT_EQ(sum.mark, 0);
    EXPECT_EQ(sum.state, 1);
    // The target starts with its own mark and state to show that SetMidpoint resets them, while w
    // is averaged as (4 + 6) / 2 = 5.
    C3DPoint mid = Marked(9, 9, 9, 9, 1, 7);
    mid.SetMidpoint(a, C3DPoint(3, 4, 5, 6));
    ExpectXYZW(mid, 2, 3, 4, 5);
    EXPECT_EQ(mid.mark, 0);
    EXPECT_EQ(mid.state, 1);
}

TEST(Point3D, MeasuresIgnoreW)
{
    const C3DPoint a(0, 0, 0, 100);
    const C3DPoint b(1, 2, 2, -5);
    EXPECT_EQ(a.Distance(b), 3.0);
    EXPECT_EQ(a.ManhattanDistance(b), 5.0);
    EXPECT_TRUE(C3DPoint(1, 1, 1, 0).IsEqual(C3DPoint(1, 1, 1, 7)));
}

TEST(Point3D, EqualityBoundary)
{
    // The sum of the absolute differences has to stay below 1e-7. Three offsets of 0.3e-7 sum to
    // 0.9e-7 and pass; two of 0.5e-7 reach 1e-7 and fail, although the straight distance is about
    // 0.71e-7.
    struct Case {
        const char* name;
        C3DPoint other;
        bool equal;
    } cases[] = {
        {"0.9e-7 along x", C3DPoint(0.9e-7, 0, 0), true},
        {"0.3e-7 in each axis", C3DPoint(0.3e-7, -0.3e-7, 0.3e-7), true},
        {"1e-7 exactly", C3DPoint(1e-7, 0, 0), false},
        {"0.5e-7 in two axes", C3DPoint(0.5e-7, 0.5e-7, 0), false},
    };
    const C3DPoint origin;
    for (const auto& c : cases) {
        EXPECT_EQ(origin.IsEqual(c.other), c.equal) << c.name;
        EXPECT_EQ(c.other.IsEqual(origin), c.equal) << c.name << " (swapped)";
    }
}

TEST(Point3D, ZeroVectorBoundary)
{
    // Here each component is held against 1e-10 on its own, limit included: the length of this
    // vector is about 1.4e-10, and it still counts as zero.
    EXPECT_TRUE(C3DPoint(1e-10, -1e-10, 0).IsZeroVector());
    EXPECT_FALSE(C3DPoint(0, 0, 1.1e-10).IsZeroVector());
    EXPECT_TRUE(C3DPoint().IsZeroVector());
}

TEST(Point3D, SnapToStepRoundsHalvesAwayFromZero)
{
    // The coordinate is divided by the step, rounded and multiplied back: 1.26 / 0.5 = 2.52 gives
    // 3 steps, or 1.5, and 7 / 2 = 3.5 gives 4 steps, or 8.
    struct Case {
        C3DPoint in;
        double step;
        C3DPoint out;
    } cases[] = {
        {{1.26, -1.26, 0.74}, 0.5, {1.5, -1.5, 0.5}},
        {{0.25, -0.25, 0}, 0.5, {0.5, -0.5, 0}},
        {{0.24, -0.24, 1.0}, 0.5, {0, 0, 1.0}},
        {{7, -7, 2.5}, 2, {8, -8, 2}},
        {{7, -7, 2.5}, 0, {7, -7, 2.5}},  // no grid: unchanged
    };
    for (const auto& c : cases) {
        C3DPoint p = c.in;
        p.w = 3;
        p.mark = 1;
        p.state = 4;
        p.SnapToStep(c.step);
        EXPECT_DOUBLE_EQ(p.x, c.out.x);
        EXPECT_DOUBLE_EQ(p.y, c.out.y);
        EXPECT_DOUBLE_EQ(p.z, c.out.z);
        EXPECT_EQ(p.w, 3.0);
        EXPECT_EQ(p.mark, 1);
        EXPECT_EQ(p.state, 4);
    }
}

TEST(Point3D, TransformResetsW)
{
    C3DPoint p = Marked(1, 2, 3, 4, 1, 5);
    // The identity leaves x, y and z alone, which isolates the side effect: unlike SnapToStep,
    // Transform resets w, mark and state.
    p.Transform(CTransform3D());
    ExpectXYZW(p, 1, 2, 3, 0);
    EXPECT_EQ(p.mark, 0);
    EXPECT_EQ(p.state, 1);
}

TEST(Vector3D, CrossNormalizeLength)
{
    C3DPoint out = Marked(0, 0, 0, 9, 1, 3);
    CrossProduct3D(out, C3DPoint(1, 0, 0), C3DPoint(0, 1, 0));
    ExpectXYZW(out, 0, 0, 1, 9);  // other members left as they were
    EXPECT_EQ(out.mark, 1);
    EXPECT_EQ(out.state, 3);

    C3DPoint a(1, 2, 3);
    // (1, 2, 3) x (0, 0, 1) = (2, -1, 0). The results must be held back until all three are
    // computed: with x already stored as 2, y would come out as -2.
    CrossProduct3D(a, a, C3DPoint(0, 0, 1));  // output aliases an input
    ExpectXYZW(a, 2, -1, 0, 0);

    C3DPoint v(3, 0, 4);
    EXPECT_EQ(Length3D(v), 5.0);
    Normalize3D(v);
    EXPECT_DOUBLE_EQ(v.x, 0.6);
    EXPECT_DOUBLE_EQ(v.z, 0.8);

    // A length of 5e-11 is within the limit of a zero vector, so the vector stays as it is instead
    // of being blown up to unit length.
    C3DPoint tiny(0, 0, 5e-11);
    Normalize3D(tiny);
    ExpectXYZW(tiny, 0, 0, 5e-11, 0);
}

TEST(Vector3D, CornerAngle)
{
    const C3DPoint o;
    const C3DPoint n(0, 0, 1);
    // With the normal pointing at the viewer, the angle is pi minus the turn to the left: a left
    // turn of pi/2 gives pi/2, a right turn gives pi + pi/2, and turning back gives 2 pi. Length
    // plays no part, as the row with 50 shows.
    struct Case {
        const char* name;
        C3DPoint d2;
        double angle;
    } cases[] = {
        {"left turn", {0, 1, 0}, kPi / 2},  {"right turn", {0, -1, 0}, 3 * kPi / 2}, {"straight", {1, 0, 0}, kPi},
        {"turn back", {-1, 0, 0}, 2 * kPi}, {"long vectors", {0, 50, 0}, kPi / 2},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(CornerAngle3D(o, C3DPoint(1, 0, 0), o, c.d2, n), c.angle, 1e-12) << c.name;
        // Seen from the other side, left and right swap.
        const double mirrored = CornerAngle3D(o, C3DPoint(1, 0, 0), o, c.d2, C3DPoint(0, 0, -1));
        // For parallel directions the cross product is zero, so there is no left or right for the
        // reversed normal to swap.
        if (c.angle != kPi && c.angle != 2 * kPi) {
            EXPECT_NEAR(mirrored, 2 * kPi - c.angle, 1e-12) << c.name;
        }
    }
    // Rounding of unit vectors must not push acos out of its domain.
    const double nearlyStraight = CornerAngle3D(o, C3DPoint(0.1, 0.2, 0.3), o, C3DPoint(0.1, 0.2, 0.3), n);
    EXPECT_FALSE(std::isnan(nearlyStraight));
    // Looser than 1e-12 because acos is steep near 1: a rounding error of 1e-16 in its argument
    // moves the angle by about 1e-8.
    EXPECT_NEAR(nearlyStraight, kPi, 1e-7);

    EXPECT_NEAR(CornerAngle2D(CPoint2D(0, 0), CPoint2D(2, 0), CPoint2D(2, 0), CPoint2D(2, 3)), kPi / 2, 1e-12);
    EXPECT_NEAR(CornerAngle2D(CPoint2D(0, 0), CPoint2D(2, 0), CPoint2D(2, 0), CPoint2D(2, -3)), 3 * kPi / 2, 1e-12);
}

TEST(PointArray3D, AddReturnsIndexes)
{
    C3DPointArray points;
    EXPECT_EQ(points.AddPoint(1, 2, 3), 0);
    EXPECT_EQ(points.AddPointXYZW(1, 2, 3, 4), 1);
    EXPECT_EQ(points.AddPointXYZWMark(1, 2, 3, 4, 7), 2);
    EXPECT_EQ(points.AddPointCopy(Marked(5, 6, 7, 8, 2, 9)), 3);
    C3DPoint* fresh = points.AddNewPoint();
    ASSERT_EQ(points.GetSize(), 5);
    EXPECT_EQ(fresh, points[4].get());
    ExpectXYZW(*fresh, 0, 0, 0, 0);
    EXPECT_EQ(fresh->state, 1);
    ExpectXYZW(*points[1], 1, 2, 3, 4);
    EXPECT_EQ(points[2]->mark, 7);
    EXPECT_EQ(points[3]->mark, 2);
    EXPECT_EQ(points[3]->state, 9);
    // Pointers stay valid while the array grows.
    for (int i = 0; i < 100; ++i)
        points.AddPoint(i, i, i);
    // The array holds pointers to its points, so growth may move the pointers but not the points,
    // and a write through fresh still reaches element 4.
    fresh->x = 42;
    EXPECT_EQ(points[4]->x, 42.0);
}

TEST(PointArray3D, RemoveAndInsert)
{
    C3DPointArray points;
    points.AddPoint(1, 0, 0);  // A
    points.AddPoint(2, 0, 0);  // B
    points.AddPoint(3, 0, 0);  // C
    EXPECT_TRUE(points.RemovePointAt(0));
    ASSERT_EQ(points.GetSize(), 2);
    EXPECT_EQ(points[0]->x, 2.0);
    EXPECT_EQ(points[1]->x, 3.0);

    // The new point goes before the given index and the rest shift: 2, 3 becomes 2, 9, 3. An index
    // equal to the size appends.
    EXPECT_TRUE(points.InsertPointCopy(1, Marked(9, 0, 0, 0, 1, 3)));
    EXPECT_TRUE(points.InsertPointCopy(3, C3DPoint(10, 0, 0)));  // at the end
    ASSERT_EQ(points.GetSize(), 4);
    EXPECT_EQ(points[1]->x, 9.0);
    EXPECT_EQ(points[1]->state, 3);
    EXPECT_EQ(points[3]->x, 10.0);

    // Indexes outside the array change nothing.
    EXPECT_FALSE(points.RemovePointAt(-1));
    // With four points, 4 is no element to remove, though it would be a valid place to insert; for
    // insertion the first bad index at the end is 5.
    EXPECT_FALSE(points.RemovePointAt(4));
    EXPECT_FALSE(points.InsertPointCopy(5, C3DPoint()));
    EXPECT_FALSE(points.InsertPointCopy(-1, C3DPoint()));
    EXPECT_EQ(points.GetSize(), 4);

    points.RemoveAllPoints();
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(points.capacity(), 0u);
}

TEST(PointArray3D, CopyKeepsOrResetsMarks)
{
    C3DPointArray source;
    source.AddPointCopy(Marked(1, 2, 3, 4, 1, 5));
    source.AddPointCopy(Marked(5, 6, 7, 8, 0, 2));

    C3DPointArray exact;
    exact.AddPoint(9, 9, 9);
    EXPECT_EQ(&exact.CopyFrom(source), &exact);
    ASSERT_EQ(exact.GetSize(), 2);
    EXPECT_EQ(exact[0]->mark, 1);
    EXPECT_EQ(exact[0]->state, 5);
    ExpectXYZW(*exact[1], 5, 6, 7, 8);
    EXPECT_NE(exact[0].get(), source[0].get());

    C3DPointArray coords;
    coords.CopyCoordinatesFrom(source);
    ASSERT_EQ(coords.GetSize(), 2);
    ExpectXYZW(*coords[0], 1, 2, 3, 4);
    EXPECT_EQ(coords[0]->mark, 0);
    EXPECT_EQ(coords[0]->state, 1);

    // Copying an array onto itself keeps its points.
    exact.CopyFrom(exact);
    EXPECT_EQ(exact.GetSize(), 2);
    // Copying coordinates onto itself still has an effect: the mark 1 that the exact copy kept is
    // reset.
    exact.CopyCoordinatesFrom(exact);
    ASSERT_EQ(exact.GetSize(), 2);
    EXPECT_EQ(exact[0]->mark, 0);
    ExpectXYZW(*exact[0], 1, 2, 3, 4);
}

TEST(PointArray3D, SortByY)
{
    struct Case {
        const char* name;
        std::vector<double> in;
    } cases[] = {
        {"three", {3, 1, 2}},
        {"empty", {}},
        {"one", {5}},
        {"reversed", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {"duplicates", {2, 1, 2, 1, 3, 3, 0, 2}},
        {"odd size", {5, -1, 4, 4.5, 0, 12, -7}},
    };
    for (const auto& c : cases) {
        for (int ascending : {1, 0}) {
            C3DPointArray points;
            // x records the original position but is not compared below, so the order among equal
            // y values is left open.
            for (std::size_t i = 0; i < c.in.size(); ++i)
                points.AddPoint(static_cast<double>(i), c.in[i], 0);
            points.SortByY(ascending);
            std::vector<double> expected = c.in;
            std::sort(expected.begin(), expected.end());
            if (!ascending)
                std::reverse(expected.begin(), expected.end());
            ASSERT_EQ(points.GetSize(), static_cast<int32_t>(expected.size())) << c.name;
            for (std::size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(points[i]->y, expected[i]) << c.name << " ascending " << ascending << " at " << i;
        }
    }
    C3DPointArray three;
    for (double y : {3.0, 1.0, 2.0})
        three.AddPoint(0, y, 0);
    three.SortByY(1);
    EXPECT_EQ(three[0]->y, 1.0);
    EXPECT_EQ(three[2]->y, 3.0);
}

TEST(PointArray3D, SortByYStopsOnNaN)
{
    // NaN compares false with any number, so a scan that relies on comparisons to stop could run
    // on past the elements. Termination and the number of points are what is checked.
    C3DPointArray points;
    for (double y : {2.0, std::nan(""), 1.0, 0.0})
        points.AddPoint(0, y, 0);
    points.SortByY(1);  // must end; the order around NaN is not defined
    EXPECT_EQ(points.GetSize(), 4);
}

namespace {

struct Counted : C3DGeometryObject {
    explicit Counted(int& counter) : count(counter) {}
    // Counts deletions made through the base class, which needs a virtual destructor there. The
    // counter is held by reference and has to outlive the objects.
    ~Counted() override { ++count; }
    int& count;
};

}  // namespace

TEST(PtrArrayHelpers, GetLastAndDeleteAll)
{
    C3DPointArray points;
    EXPECT_EQ(PtrArrayGetLast(points), nullptr);
    points.AddPoint(1, 2, 3);
    EXPECT_EQ(PtrArrayGetLast(points), points[0].get());
    points.AddPoint(4, 5, 6);
    EXPECT_EQ(PtrArrayGetLast(points)->x, 4.0);

    int deleted = 0;
    OwningPtrArray<C3DGeometryObject> objects;
    objects.push_back(std::make_unique<Counted>(deleted));
    // A null entry is allowed and adds nothing to the count: three entries, two deletions.
    objects.push_back(nullptr);
    objects.push_back(std::make_unique<Counted>(deleted));
    PtrArrayDeleteAll(objects);
    EXPECT_EQ(deleted, 2);
    EXPECT_TRUE(objects.empty());
}
