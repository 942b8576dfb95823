// Where entities meet: plain and general intersections, inner boundaries,
// self-crossings.

#include "EntityShapes.h"

#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityIntersect.h"

#include <functional>

namespace {
using namespace entity_test;

using Maker = std::function<std::unique_ptr<CCurve>()>;

// Holds functions that build the two entities rather than the entities themselves, so the loop can
// start from a fresh pair for each order of the arguments. The two numbers are the point counts
// expected in the Plain and the General mode.
struct PairCase {
    const char* name;
    Maker a;
    Maker b;
    int plain;
    int general;
};

class EntityIntersections : public EntityOpsTest {};

// Plain counts points lying on both entities, General also those on their continuations. The
// quarter arc runs from (5, 0) to (0, 5), so the line y = -1 misses it but meets the full circle
// at x = -4.9 and 4.9, which gives 0 and 2. The polyline ends at (10, 0) heading along +x, so its
// last segment carried on reaches the upright line at (30, 0).
TEST_F(EntityIntersections, PairsInBothModes)
{
    const PairCase cases[] = {
        {"lines crossing inside both", [] { return Line(0, 0, 10, 10); }, [] { return Line(0, 10, 10, 0); }, 1, 1},
        {"lines meeting only on their extensions", [] { return Line(0, 0, 4, 0); }, [] { return Line(6, 1, 6, 5); }, 0,
         1},
        {"parallel lines apart", [] { return Line(0, 0, 10, 0); }, [] { return Line(0, 1, 10, 1); }, 0, 0},
        {"arc and a line through its circle outside its span", [] { return Arc(0, 0, 5, 0, kPi / 2); },
         [] { return Line(-10, -1, 10, -1); }, 0, 2},
        {"polyline and a line across its continuation",
         [] {
             return Polyline({{0, 0}, {5, 0}, {10, 0}});
         },
         [] { return Line(30, -5, 30, 5); }, 0, 1},
        {"line against an entity without a path", [] { return Line(0, 0, 10, 10); },
         [] { return std::make_unique<CCurve>(2); }, 0, 0},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool swapped : {false, true}) {
            // Both modes run on this one pair, so the General count would also go wrong if the
            // Plain call altered an entity.
            auto a = c.a();
            auto b = c.b();
            CCurve& first = swapped ? *b : *a;
            CCurve& second = swapped ? *a : *b;
            CPointList plain;
            GetIntersections(first, second, plain, IntersectMode::Plain);
            EXPECT_EQ(plain.GetSize(), c.plain) << (swapped ? "swapped" : "as given");
            CPointList general;
            GetIntersections(first, second, general, IntersectMode::General);
            EXPECT_EQ(general.GetSize(), c.general) << (swapped ? "swapped" : "as given");
        }
    }
}

// Line a stops at (4, 0) and b starts at (6, 1), so the meeting point (6, 0) lies 2 past the end
// of a and 1 before the start of b.
TEST_F(EntityIntersections, ExtensionCrossingIsTheLinesMeetingPoint)
{
    auto a = Line(0, 0, 4, 0);
    auto b = Line(6, 1, 6, 5);
    CPointList out;
    GetIntersections(*a, *b, out, IntersectMode::General);
    ASSERT_EQ(out.GetSize(), 1);
    EXPECT_NEAR(out.GetAt(0)->x, 6.0, 1e-9);
    EXPECT_NEAR(out.GetAt(0)->y, 0.0, 1e-9);
    EXPECT_EQ(out.GetAt(0)->flag, 1);
}

TEST_F(EntityIntersections, PointsAreAppendedToWhatTheListHolds)
{
    auto a = Line(0, 0, 10, 10);
    auto b = Line(0, 10, 10, 0);
    CPointList out;
    // A point put in beforehand shows whether the call clears the list. It has to survive at index
    // 0, so a caller can gather the points of several calls in one list.
    out.AddPoint(-1, -1);
    GetIntersections(*a, *b, out, IntersectMode::Plain);
    ASSERT_EQ(out.GetSize(), 2);
    EXPECT_EQ(out.GetAt(0)->x, -1.0);
    EXPECT_NEAR(out.GetAt(1)->x, 5.0, 1e-9);
}

// Passing one object as both arguments asks for its self-crossings. Segments 0 and 2 of the figure
// eight cross at (5, 5); the corners where neighbouring segments join, and the closing point (0,
// 0), must not be counted.
TEST_F(EntityIntersections, SameEntityTwiceGivesItsSelfCrossings)
{
    auto eight = Polyline({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}});
    CPointList out;
    GetIntersections(*eight, *eight, out, IntersectMode::Plain);
    ASSERT_EQ(out.GetSize(), 1);
    EXPECT_NEAR(out.GetAt(0)->x, 5.0, 1e-9);
    EXPECT_NEAR(out.GetAt(0)->y, 5.0, 1e-9);
}

// A region with an island.
class EntityWithIsland : public EntityOpsTest {
protected:
    // The island covers 3 to 7 in x and y inside an outline of 0 to 10. Its entity is a temporary
    // that dies at the end of this initialiser, so RegionOf must not hold on to the pointer.
    std::unique_ptr<CCurve> outline = RegionOf(*Square(0, 0, 10), {Square(3, 3, 4).get()});
};

TEST_F(EntityWithIsland, LineThroughOutlineAndIslandGivesOutlinePointsFirst)
{
    auto line = Line(-5, 5, 15, 5);
    CPointList out;
    GetIntersections(*outline, *line, out, IntersectMode::Plain);
    ASSERT_EQ(out.GetSize(), 4);
    // The line y = 5 meets the outline at x = 0 and 10 and the island at x = 3 and 7. Testing for
    // either side leaves the order within a pair open and fixes just the order of the pairs.
    const auto isOutline = [](double x) { return std::fabs(x) < 1e-9 || std::fabs(x - 10) < 1e-9; };
    EXPECT_TRUE(isOutline(out.GetAt(0)->x));
    EXPECT_TRUE(isOutline(out.GetAt(1)->x));
    EXPECT_FALSE(isOutline(out.GetAt(2)->x));
    EXPECT_FALSE(isOutline(out.GetAt(3)->x));

    // The other way round the outline comes first too.
    CPointList back;
    GetIntersections(*line, *outline, back, IntersectMode::Plain);
    ASSERT_EQ(back.GetSize(), 4);
    EXPECT_TRUE(isOutline(back.GetAt(0)->x));
    EXPECT_FALSE(isOutline(back.GetAt(3)->x));
}

TEST_F(EntityWithIsland, IslandsNeverMeetIslands)
{
    // A second such entity whose island crosses the first one's island only.
    auto other = RegionOf(*Square(20, 0, 10), {Square(5, 5, 4).get()});
    // The islands span 3 to 7 and 5 to 9, so their sides cross at (7, 5) and (5, 7), while the
    // outlines are 10 apart. Any point in the list would therefore come from comparing island with
    // island.
    CPointList out;
    GetIntersections(*outline, *other, out, IntersectMode::Plain);
    EXPECT_EQ(out.GetSize(), 0);
}

TEST_F(EntityIntersections, ExtendedPolylineHasTwoMoreSegments)
{
    auto source = Polyline({{0, 0}, {10, 0}, {10, 10}});
    // The id and colour set here must outlive the call, which replaces the geometry and leaves the
    // target's own attributes alone.
    CCurve target(7);
    target.color = 3;
    ASSERT_TRUE(MakeExtendedPolyline(target, *source, 2.0));
    EXPECT_EQ(target.GetKind(), CurveKind::Polyline);
    EXPECT_EQ(target.id, 7);
    EXPECT_EQ(target.color, 3);
    CPointList v;
    target.GetVertices(v);
    // Three vertices become five: one is put 2 before the start at (-2, 0) and one 2 past the end
    // at (10, 12), each in line with its end segment.
    ASSERT_EQ(v.GetSize(), 5);
    EXPECT_NEAR(v.GetAt(0)->x, -2.0, 1e-9);
    EXPECT_NEAR(v.GetAt(4)->y, 12.0, 1e-9);

    // Not a polyline path: refused, target left empty.
    auto circle = Circle(0, 0, 1);
    // The target still holds the polyline of the first call, so this also shows that a refusal
    // drops the old path instead of keeping it.
    EXPECT_FALSE(MakeExtendedPolyline(target, *circle, 1.0));
    EXPECT_EQ(target.GetKind(), CurveKind::Empty);
    EXPECT_EQ(target.GetPath(1), nullptr);
}

TEST_F(EntityIntersections, SelfCrossingsComeInPassPairs)
{
    struct {
        const char* name;
        std::unique_ptr<CCurve> entity;
        // Counts passes, not crossings: a path running twice through one point gives two records,
        // where GetIntersections on the same figure eight gives one point.
        std::size_t records;
    } cases[] = {
        {"figure eight", Polyline({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}), 2},
        {"square", Square(0, 0, 10), 0},
        {"circle", Circle(0, 0, 5), 0},
        {"no path", std::make_unique<CCurve>(1), 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<SelfCrossing> found = FindCurveSelfIntersections(*c.entity, 0.001);
        ASSERT_EQ(found.size(), c.records);
        if (c.records == 2) {
            // The two passes of the crossing at (5, 5): segments 0 and 2.
            EXPECT_EQ(found[0].segment + found[1].segment, 2);
            EXPECT_NE(found[0].segment, found[1].segment);
        }
    }
}

}  // namespace

namespace {
using namespace entity_test;


}  // namespace
