/*
 * Checks the wrapped and bounds-checked access to pointer arrays, then the geometry of straight
 * and arc segments, and last the list that stores segments by copy. Small builders produce
 * consistent segments and arrays of counted items, so ownership can be verified by counting
 * destructions. A fake curve type is passed as a template argument to the end-direction methods,
 * which lets arc tangents be tested without the real entity class. Angles are in radians
 * throughout.
 */
#include "core/geometry/CSegment.h"
#include "core/geometry/PtrArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// Leaves the arc flag at its default, which the callers rely on to mean a straight segment.
CSegment Straight(double sx, double sy, double ex, double ey)
{
    CSegment s;
    s.sx = sx;
    s.sy = sy;
    s.ex = ex;
    s.ey = ey;
    return s;
}

// Derives both end points from centre, radius and angles, so the two descriptions of the arc
// agree. The direction is stored as given and is not checked against the sign of the sweep.
CSegment Arc(double cx, double cy, double r, double start, double sweep, int32_t direction)
{
    CSegment s;
    s.arc = 1;
    s.cx = cx;
    s.cy = cy;
    s.radius = r;
    s.startAngle = start;
    s.sweep = sweep;
    s.direction = direction;
    s.sx = cx + r * std::cos(start);
    s.sy = cy + r * std::sin(start);
    s.ex = cx + r * std::cos(start + sweep);
    s.ey = cy + r * std::sin(start + sweep);
    return s;
}

// Stands in for the entity class: an arc path answers the tangent direction at
// its ends, counter-clockwise for a positive sweep.
struct FakeArcCurve {
    // Shared by all instances and overwritten by each construction, so a test must reset it before
    // checking it.
    static inline int constructedWithId = 0;
    explicit FakeArcCurve(int id) { constructedWithId = id; }
    // Keeps only the angles, because the tangent direction depends on neither centre nor radius.
    void SetArcPathFwd(double, double, double, double startAngle, double sweep, int32_t)
    {
        m_start = startAngle;
        m_sweep = sweep;
    }
    bool GetEndAngle(int which, double& angle, void*) const
    {
        const double at = which == 0 ? m_start : m_start + m_sweep;
        // The tangent is the radius angle turned by a quarter circle, forward for a sweep of zero
        // or more and backward otherwise. Going through atan2 brings the result into the range -pi
        // to pi.
        angle = std::atan2(std::sin(at + (m_sweep >= 0 ? kPi / 2 : -kPi / 2)),
                           std::cos(at + (m_sweep >= 0 ? kPi / 2 : -kPi / 2)));
        return true;
    }
    double m_start = 0.0;
    double m_sweep = 0.0;
};

// Counts its own destruction through an optional counter, which must outlive the item.
struct Item {
    explicit Item(int v, int* deaths = nullptr) : value(v), m_deaths(deaths) {}
    virtual ~Item()
    {
        if (m_deaths != nullptr)
            ++*m_deaths;
    }
    int value;
    int* m_deaths;
};

// Each value equals its starting index, so a test can tell which element it got after wrapping or
// removal.
OwningPtrArray<Item> Items(int n, int* deaths = nullptr)
{
    OwningPtrArray<Item> a;
    for (int i = 0; i < n; ++i)
        a.push_back(std::make_unique<Item>(i, deaths));
    return a;
}

}  // namespace

// ---- the pointer-array helpers -----------------------------------------------------------

TEST(PtrArray, GetAtWrappedOnARingOfFive)
{
    const auto a = Items(5);
    // Negative indices count back from the end over any number of turns: -12 + 15 = 3, and -5 + 5
    // = 0. A plain C++ remainder would give -2 for -12.
    struct Case {
        std::ptrdiff_t index;
        int value;
    } cases[] = {{-1, 4}, {5, 0}, {12, 2}, {0, 0}, {4, 4}, {-5, 0}, {-6, 4}, {-12, 3}, {-10, 0}, {1000001, 1}};
    for (const auto& c : cases) {
        const Item* item = PtrArrayGetAtWrapped(a, c.index);
        ASSERT_NE(item, nullptr) << c.index;
        EXPECT_EQ(item->value, c.value) << c.index;
    }
}

TEST(PtrArray, GetAtWrappedRefusesAnEmptyArray)
{
    const OwningPtrArray<Item> empty;
    EXPECT_EQ(PtrArrayGetAtWrapped(empty, 0), nullptr);
    EXPECT_EQ(PtrArrayGetAtWrapped(empty, -1), nullptr);
    // A ring of zero has no valid index, and a remainder by zero must not be attempted, so -1 is
    // the answer.
    EXPECT_EQ(WrapRingIndex(3, 0), -1);
}

TEST(PtrArray, GetAtOrNullAndGetLast)
{
    const auto a = Items(3);
    EXPECT_EQ(PtrArrayGetAtOrNull(a, -1), nullptr);
    EXPECT_EQ(PtrArrayGetAtOrNull(a, 3), nullptr);
    EXPECT_EQ(PtrArrayGetAtOrNull(a, 2)->value, 2);
    EXPECT_EQ(PtrArrayGetLast(a)->value, 2);
    // The temporary array lives until the end of the full expression, so the pointer is still
    // valid when it is read.
    EXPECT_EQ(PtrArrayGetLast(Items(1))->value, 0);
    EXPECT_EQ(PtrArrayGetLast(OwningPtrArray<Item>()), nullptr);

    // They serve arrays of plain pointers too.
    int x = 1, y = 2;
    const std::vector<int*> raw = {&x, &y};
    EXPECT_EQ(PtrArrayGetLast(raw), &y);
    EXPECT_EQ(PtrArrayGetAtWrapped(raw, -2), &x);
}

TEST(PtrArray, DeletingHelpersDestroyTheElements)
{
    int deaths = 0;
    auto a = Items(4, &deaths);
    EXPECT_FALSE(PtrArrayDeleteItemAt(a, 4));
    EXPECT_FALSE(PtrArrayDeleteItemAt(a, -1));
    EXPECT_EQ(a.size(), 4u);
    EXPECT_EQ(deaths, 0);
    EXPECT_TRUE(PtrArrayDeleteItemAt(a, 1));
    EXPECT_EQ(deaths, 1);
    ASSERT_EQ(a.size(), 3u);
    // The later elements moved down by one to close the gap.
    EXPECT_EQ(a[1]->value, 2);

    a.insert(a.begin() + 1, nullptr);  // null slots are skipped
    PtrArrayDeleteAll(a);
    EXPECT_TRUE(a.empty());
    // One item died earlier and three die here; the null slot adds nothing.
    EXPECT_EQ(deaths, 4);

    auto b = Items(2, &deaths);
    PtrArrayDeleteAllObjects(b);
    auto c = Items(2, &deaths);
    PtrArrayDeleteAllItems(c);
    EXPECT_TRUE(b.empty() && c.empty());
    EXPECT_EQ(deaths, 8);
}

// ---- segments ---------------------------------------------------------------------------------

TEST(Segment, ClearKeepsTheNumbers)
{
    // Clear resets the arc flag and the owner tag only, so stale centre and radius values remain
    // and must not be taken as a sign of an arc.
    CSegment s = Arc(1, 2, 3, 0, 1, 1);
    s.ownerTag = 5;
    s.Clear();
    EXPECT_EQ(s.arc, 0);
    EXPECT_EQ(s.ownerTag, 0);
    EXPECT_EQ(s.radius, 3);
    EXPECT_EQ(s.cx, 1);
}

TEST(Segment, MidPoints)
{
    // Half of the sweep from angle 0 is pi/2, which at radius 2 gives the point (0, 2).
    CSegment half = Arc(0, 0, 2, 0, kPi, 1);
    half.ownerTag = 9;
    half.UpdateMidPoint();
    EXPECT_NEAR(half.mx, 0, 1e-12);
    EXPECT_NEAR(half.my, 2, 1e-12);
    EXPECT_EQ(half.ownerTag, 0);

    CSegment line = Straight(1, 1, 3, 5);
    line.ownerTag = 9;
    line.UpdateMidPoint();
    EXPECT_EQ(line.mx, 2);
    EXPECT_EQ(line.my, 3);
    EXPECT_EQ(line.ownerTag, 9) << "only arcs reset the owner tag";
}

TEST(Segment, Lengths)
{
    // Radius 4 times the absolute sweep pi/2 gives 2 pi; a negative sweep does not make the length
    // negative.
    EXPECT_DOUBLE_EQ(Arc(0, 0, 4, 1, -kPi / 2, 0).Length(), 2 * kPi);
    EXPECT_DOUBLE_EQ(Straight(0, 0, 3, 4).Length(), 5);
}

TEST(Segment, PointAtDistance)
{
    const CSegment line = Straight(1, 1, 4, 5);
    struct Case {
        const char* name;
        double d;
        bool ok;
        double x, y;
    } cases[] = {
        {"start", 0, true, 1, 1},
        {"end", 5, true, 4, 5},
        {"inside", 2.5, true, 2.5, 3},
        {"past the end", 5.0000001, false, 0, 0},
    };
    for (const auto& c : cases) {
        double x = -9, y = -9;
        EXPECT_EQ(line.PointAtDistance(c.d, x, y), c.ok) << c.name;
        if (c.ok) {
            EXPECT_NEAR(x, c.x, 1e-12) << c.name;
            EXPECT_NEAR(y, c.y, 1e-12) << c.name;
        }
    }
    double x = 0, y = 0;
    // The segment is 5e-8 long, so even distance 0 is refused: there is no usable direction to
    // move along.
    EXPECT_FALSE(Straight(1, 1, 1 + 5e-8, 1).PointAtDistance(0, x, y)) << "shorter than 1e-7";

    const CSegment arc = Arc(0, 0, 2, 0, kPi, 1);
    // Distance pi on radius 2 is an angle of pi/2. The negative sweep below travels the other way
    // and ends at (0, -2).
    ASSERT_TRUE(arc.PointAtDistance(kPi, x, y));
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 2, 1e-12);
    const CSegment cw = Arc(0, 0, 2, 0, -kPi, -1);
    ASSERT_TRUE(cw.PointAtDistance(kPi, x, y));
    EXPECT_NEAR(y, -2, 1e-12);
}

TEST(Segment, EndDirections)
{
    const CSegment line = Straight(0, 0, -1, 1);
    EXPECT_DOUBLE_EQ(line.StartAngle<FakeArcCurve>(), 3 * kPi / 4);
    EXPECT_DOUBLE_EQ(line.EndAngle<FakeArcCurve>(), 3 * kPi / 4);

    // Cleared first, so that the -1 seen below can only come from the arc branch; the straight
    // calls above need no curve.
    FakeArcCurve::constructedWithId = 0;
    const CSegment arc = Arc(0, 0, 1, 0, kPi / 2, 1);
    EXPECT_NEAR(arc.StartAngle<FakeArcCurve>(), kPi / 2, 1e-12);
    EXPECT_EQ(FakeArcCurve::constructedWithId, -1) << "a scratch entity";
    EXPECT_NEAR(arc.EndAngle<FakeArcCurve>(), kPi, 1e-12);
}

TEST(Segment, SameArcAndCircle)
{
    const CSegment ccw = Arc(1, 1, 2, 0, kPi / 2, 1);
    const CPoint2D centre(1, 1);
    const CPoint2D start(ccw.sx, ccw.sy);
    const CPoint2D end(ccw.ex, ccw.ey);
    EXPECT_TRUE(ccw.IsSameArc(centre, start, end));
    EXPECT_FALSE(ccw.IsSameArc(centre, end, start));
    EXPECT_FALSE(ccw.IsSameArc(CPoint2D(1 + 1e-7, 1), start, end)) << "centre off by the tolerance";

    CSegment cw = ccw;
    cw.direction = 0;
    EXPECT_TRUE(cw.IsSameArc(centre, end, start)) << "direction <= 0 takes the end first";
    EXPECT_FALSE(cw.IsSameArc(centre, start, end));

    EXPECT_TRUE(ccw.IsSameCircle(CPoint2D(1 + 5e-8, 1 - 4e-8), 2 + 5e-8));
    EXPECT_FALSE(ccw.IsSameCircle(centre, 2 + 2e-7));
    const CSegment line = Straight(0, 0, 1, 0);
    // A straight segment matches no circle and no arc, even when its own end points are passed.
    EXPECT_FALSE(line.IsSameCircle(CPoint2D(0, 0), 0));
    EXPECT_FALSE(line.IsSameArc(CPoint2D(0, 0), CPoint2D(0, 0), CPoint2D(1, 0)));
}

TEST(SegmentList, OwnsCopiesOfItsSegments)
{
    CSegmentList list;
    CSegment s = Straight(0, 0, 1, 0);
    EXPECT_EQ(list.AddCopy(s), 0);
    s.ex = 2;
    EXPECT_EQ(list.AddCopy(s), 1);
    EXPECT_EQ(list.GetAt(0)->ex, 1) << "a copy";
    EXPECT_TRUE(list.InsertCopy(0, Straight(5, 5, 6, 6)));
    EXPECT_FALSE(list.InsertCopy(4, s));
    EXPECT_EQ(list.GetSize(), 3);
    EXPECT_EQ(list.GetAt(-1)->ex, 2) << "wrapped access";
    // Removal does not wrap as GetAt does: an index past the end is ignored.
    list.RemoveAt(7);
    EXPECT_EQ(list.GetSize(), 3);
    list.RemoveAt(0);
    EXPECT_EQ(list.GetAt(0)->ex, 1);
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetAt(0), nullptr);
}
