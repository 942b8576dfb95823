// Containment, closure and shape tests of entities.

#include "EntityShapes.h"

#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityGeometryOps.h"

#include "core/geometry/path/curve/PathEval.h"

namespace {
using namespace entity_test;

class EntityContainment : public EntityOpsTest {};

TEST_F(EntityContainment, PointsAgainstASquare)
{
    // The square spans 0 to 10 on both axes, as a single contour without islands, so the entity
    // test and the path test further down must agree on it.
    auto square = Square(0, 0, 10);
    // The ray from this point meets the square exactly at its corner (10, 10),
    // which both sides there report.
    const double slope = 0.8103727714748784 * 20.0 / (30.0 - 5.0);
    // The slope comes to about 0.648, so the point lies near (5, 6.76). A ray climbing at that
    // slope gains 3.24 over the 5 units to x = 10 and arrives at y = 10. Counting the corner once
    // for each side there would make the crossings even and turn the answer to outside.
    const double throughCorner = 10.0 - slope * 5.0;
    struct {
        const char* name;
        CPoint2D p;
        bool inside;
    } cases[] = {
        {"middle", {5, 5}, true},
        {"left of the square", {-5, 5}, false},
        {"above", {5, 15}, false},
        {"ray through a corner", {5, throughCorner}, true},
        {"near a side inside", {9.999, 0.001}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ContainsPoint(*square, c.p), c.inside);
        EXPECT_EQ(PathContainsPoint(*square, square->GetPath(), c.p), c.inside);
    }
}

TEST_F(EntityContainment, OpenPolylineAnswersByParity)
{
    // A "U" open at the top: a point inside the U's bowl crosses the right arm once.
    auto u = Polyline({{0, 10}, {0, 0}, {10, 0}, {10, 10}});
    // The U has no top side, so the answer comes from the crossing count and not from a closed
    // outline.
    EXPECT_TRUE(ContainsPoint(*u, CPoint2D(5, 5)));
    // To the right of both arms the ray meets nothing. Zero crossings is even, hence outside.
    EXPECT_FALSE(ContainsPoint(*u, CPoint2D(15, 5)));
}

class EntityWithHole : public EntityOpsTest {
protected:
    // The temporary squares die at the end of this initialiser, so the region must not go on
    // referring to them. The island spans 3 to 7 on both axes, which leaves a band 3 units wide
    // inside the outer square.
    std::unique_ptr<CCurve> outline = RegionOf(*Square(0, 0, 10), {Square(3, 3, 4).get()});
};

TEST_F(EntityWithHole, IslandIsOutside)
{
    EXPECT_FALSE(ContainsPoint(*outline, CPoint2D(5, 5)));
    // x = 1.5 lies in the band between the outer side at 0 and the island's side at 3.
    EXPECT_TRUE(ContainsPoint(*outline, CPoint2D(1.5, 5)));
    // The outline alone holds the island's point.
    EXPECT_TRUE(PathContainsPoint(*outline, outline->GetPath(), CPoint2D(5, 5)));
    // A shape inside the island is not inside the entity.
    auto inIsland = Square(4, 4, 1);
    // The small square spans 4 to 5, within the island's 3 to 7. It lies inside the outer contour,
    // so the island alone makes the answer false.
    EXPECT_FALSE(ContainsCurve(*outline, *inIsland));
    // Spans 0.5 to 1.5 and so stays clear of both the outer contour and the island.
    auto between = Square(0.5, 0.5, 1);
    EXPECT_TRUE(ContainsCurve(*outline, *between));
}

TEST_F(EntityContainment, CurvesInsideASquare)
{
    auto square = Square(0, 0, 10);
    auto point = std::make_unique<CCurve>(1);
    point->SetAsPoint(5, 5, 0, 0, 1.0, "", 0.0);
    // Containment is strict: contact with the boundary already counts as not contained. The circle
    // about (5, 2) with radius 2 just reaches y = 0 and fails, as does the smaller square that
    // shares the corner (0, 0).
    struct {
        const char* name;
        std::unique_ptr<CCurve> other;
        bool contained;
    } cases[] = {
        {"circle well inside", Circle(5, 5, 2), true},     {"circle touching a side", Circle(5, 2, 2), false},
        {"circle through a side", Circle(5, 1, 2), false}, {"circle outside", Circle(20, 5, 2), false},
        {"smaller square", Square(2, 2, 3), true},         {"square on the same corner", Square(0, 0, 3), false},
        {"point entity inside", std::move(point), true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ContainsCurve(*square, *c.other), c.contained);
    }
}

TEST_F(EntityContainment, SimpleClosed)
{
    auto spline = std::make_unique<CCurve>(1);
    CPointList pts;
    pts.AddPoint(0, 0);
    pts.AddPoint(10, 0);
    pts.AddPoint(10, 10);
    pts.AddPoint(0, 10);
    ASSERT_TRUE(spline->MakeClosedSpline(&pts));
    auto region = Square(0, 0, 10);
    // Only the kind differs from the plain square in the first row, so the false expected for this
    // row comes from the kind and not from the geometry.
    region->kind = CurveKind::Region;
    // Simple means closed and free of self-crossings. The figure eight does return to (0, 0), but
    // its two diagonals cross at (5, 5). An entity without a path must answer false instead of
    // failing.
    struct {
        const char* name;
        std::unique_ptr<CCurve> entity;
        bool simple;
    } cases[] = {
        {"square", Square(0, 0, 10), true},
        {"figure eight", Polyline({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}), false},
        {"closed spline", std::move(spline), true},
        {"open polyline", Polyline({{0, 0}, {10, 0}, {10, 10}}), false},
        {"circle", Circle(0, 0, 3), true},
        {"region", std::move(region), false},
        {"no path", std::make_unique<CCurve>(1), false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsSimpleClosed(*c.entity), c.simple);
    }
}

TEST_F(EntityContainment, ClosingAnOpenPolyline)
{
    auto moveLast = Polyline({{0, 0}, {10, 0}, {10, 10}, {0.5, 0.5}});
    // End 1 is the last vertex. (0.5, 0.5) goes onto (0, 0), so the four vertices still make three
    // segments and no closing segment is added.
    CloseByMovingEnd(*moveLast, 1);
    EXPECT_TRUE(moveLast->IsClosed());
    EXPECT_EQ(SegmentCount(*moveLast), 3);

    auto moveFirst = Polyline({{0.5, 0.5}, {10, 0}, {10, 10}, {0, 0}});
    // End 0 is the first vertex, which takes over the coordinates of the last one. The exact
    // comparison below holds because the value is taken over and not computed.
    CloseByMovingEnd(*moveFirst, 0);
    CPoint2D start;
    moveFirst->GetEndPoint(0, start);
    EXPECT_EQ(start.x, 0.0);
    EXPECT_TRUE(moveFirst->IsClosed());

    auto append = Polyline({{0, 0}, {10, 0}, {10, 10}});
    // Closing adds a segment from (10, 10) back to (0, 0), which takes the count from two to
    // three. A second call must not add a zero-length one.
    AppendClosingVertex(*append);
    EXPECT_TRUE(append->IsClosed());
    EXPECT_EQ(SegmentCount(*append), 3);
    AppendClosingVertex(*append);  // closed already: nothing more
    EXPECT_EQ(SegmentCount(*append), 3);

    auto nearlyClosed = Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 1e-7}});
    // The gap of 1e-7 is within what IsClosed accepts. The snap then has to remove the remainder,
    // so the end is compared with exactly 0.
    ASSERT_TRUE(nearlyClosed->IsClosed());
    SnapClosingVertex(*nearlyClosed);
    CPoint2D end;
    nearlyClosed->GetEndPoint(1, end);
    EXPECT_EQ(end.y, 0.0);
}

TEST_F(EntityContainment, ClosingArcTakesTheShorterWay)
{
    struct {
        const char* name;
        double sweep;
        double expected;
    } cases[] = {
        {"three quarters", 1.5 * kPi, -0.5 * kPi},
        {"clockwise three quarters", -1.5 * kPi, 0.5 * kPi},
        {"exactly half", kPi, kPi},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // From (0, 0) to (10, 0), then an arc about (10, 10) back... built so
        // that the closing arc of the given sweep ends at the start point.
        const double r = 5.0;
        // With the sweep 1.5 pi the arc starts at -pi/2 and ends at pi, which puts the centre at
        // (5, 0) and the arc's start at (5, -5). The shorter way from there to (0, 0) is a
        // clockwise quarter: 1.5 pi - 2 pi = -0.5 pi.
        const double start = c.sweep > 0 ? -kPi / 2 : kPi / 2;
        const double cx = -r * std::cos(start + c.sweep);
        const double cy = -r * std::sin(start + c.sweep);
        auto e = Polyline({{0, 0}, {cx + r * std::cos(start) - 20, cy + r * std::sin(start)}});
        e->AddPoint(cx + r * std::cos(start), cy + r * std::sin(start));
        e->AddArc(cx, cy, r, start, c.sweep, c.sweep > 0 ? 1 : -1, false);
        ASSERT_TRUE(e->IsClosed());
        NormalizeClosingArc(*e);
        CSegment last;
        ASSERT_TRUE(e->GetSegment(last, SegmentCount(*e) - 1, false));
        // A half turn is equally long both ways, so it keeps its sweep and its sign.
        EXPECT_NEAR(last.sweep, c.expected, 1e-9);
        EXPECT_TRUE(e->IsClosed());
    }
}

TEST_F(EntityContainment, ShapeQueries)
{
    auto straight = Polyline({{0, 0}, {10, 0}, {10, 10}});
    auto withArc = Arc(0, 0, 5, 0, kPi / 2);
    // Relabelled as a polyline, the single arc counts as compound, while a polyline of one
    // straight segment does not.
    withArc->kind = CurveKind::Polyline;
    auto oneSegment = Polyline({{0, 0}, {10, 0}});
    EXPECT_TRUE(IsPolylineAllStraight(*straight));
    EXPECT_FALSE(HasArcSegments(*straight));
    EXPECT_FALSE(IsPolylineAllStraight(*withArc));
    EXPECT_TRUE(HasArcSegments(*withArc));
    EXPECT_TRUE(IsCompoundPolyline(*straight));
    EXPECT_TRUE(IsCompoundPolyline(*withArc));
    EXPECT_FALSE(IsCompoundPolyline(*oneSegment));
    auto line = Line(0, 0, 1, 1);
    EXPECT_FALSE(IsPolylineAllStraight(*line));  // not a polyline path

    auto a = Square(0, 0, 10);
    auto b = Square(0, 0, 10);
    // A shift of 1e-6 must be enough to tell two shapes apart.
    auto moved = Square(0, 1e-6, 10);
    EXPECT_TRUE(IsSameShape(*a, *b));
    EXPECT_FALSE(IsSameShape(*a, *moved));
    EXPECT_FALSE(IsSameShape(*a, *straight));
}

TEST(EntityKindNames, ByKind)
{
    // Kinds 13 and 15 share one name, and a number without a name yields an empty string. The
    // streamed kind identifies the failing row.
    struct {
        int16_t kind;
        const char* name;
    } cases[] = {
        {1, "Line"},
        {5, "Circle"},
        {12, "Region"},
        {13, "Text"},
        {15, "Text"},
        {20, "Dimension"},
        {27, "External Reference file (XRef)"},
        {0, ""},
        {24, ""},
        {29, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetKindName(c.kind), c.name) << c.kind;
}

}  // namespace
