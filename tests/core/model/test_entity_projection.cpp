// Projections, directions, angles and points along entities.

#include "EntityShapes.h"

#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/base/ModelTolerance.h"

#include <limits>

namespace {
using namespace entity_test;

class EntityProjections : public EntityOpsTest {};

// A query within the tolerance of a vertex takes over that vertex's segment and parameter but
// keeps its own coordinates, hence the exact comparison. The point (20.05, 10) is 0.05 from vertex
// 3 and gives 3.0.
TEST_F(EntityProjections, NearVertexKeepsTheQueryPoint)
{
    auto e = Polyline({{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}});
    const auto pr = ProjectPointNearVertex(*e, 20.05, 10.0, nullptr, 0.1);
    ASSERT_TRUE(pr.has_value());
    EXPECT_EQ(pr->x, 20.05);
    EXPECT_EQ(pr->y, 10.0);
    EXPECT_EQ(pr->segment, 3);
    EXPECT_EQ(pr->param, 3.0);

    // Farther than the tolerance: the foot on the path.
    const auto foot = ProjectPointNearVertex(*e, 15.0, 10.5, nullptr, 0.1);
    ASSERT_TRUE(foot.has_value());
    EXPECT_NEAR(foot->y, 10.0, 1e-12);
    EXPECT_NEAR(foot->param, 2.5, 1e-12);
    EXPECT_EQ(foot->segment, 2);
}

// Distance is measured to the path, not to the area inside: (5, 2) within the square is 2 from its
// lower side. Beyond an end or a corner the nearest vertex counts, as in (13, 4) against (10, 0),
// a triangle of 3, 4 and 5.
TEST_F(EntityProjections, Distances)
{
    auto line = Line(0, 0, 10, 0);
    auto square = Square(0, 0, 10);
    auto empty = std::make_unique<CCurve>(1);
    struct {
        const char* name;
        CCurve* entity;
        double x, y;
        double distance;
    } cases[] = {
        {"above a line", line.get(), 5, 3, 3},
        {"beyond a line's end", line.get(), 13, 4, 5},
        {"outside a square's corner", square.get(), 13, 14, 5},
        {"inside a square", square.get(), 5, 2, 2},
        {"on a vertex", square.get(), 10, 10, 0},
        {"no path", empty.get(), 1, 1, kNoProjectionDistance},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(DistanceToCurve(*c.entity, c.x, c.y), c.distance, 1e-9);
        const bool on = c.distance <= 0.5;
        // Starting from 7 shows that a miss writes -1 and 0.0 to the outputs rather than leaving
        // them untouched.
        int segment = 7;
        double param = 7.0;
        EXPECT_EQ(IsPointOnCurve(*c.entity, c.x, c.y, 0.5, false, &segment, &param), on);
        if (!on) {
            EXPECT_EQ(segment, -1);
            EXPECT_EQ(param, 0.0);
        }
    }
    // Without a path this function answers with a constant of its own, not the one DistanceToCurve
    // is checked against above.
    EXPECT_EQ(DistanceToProjection(*empty, 0, 0), kFarProjectionDistance);
}

// Distance 7 uses up the 4 of the first segment and goes 3 up the second, to (4, 3). The two ends
// are treated differently: a negative distance is held at the start, while one past the length of
// 10 gives no result.
TEST_F(EntityProjections, PointAtDistance)
{
    auto e = Polyline({{0, 0}, {4, 0}, {4, 6}});
    struct {
        const char* name;
        double d;
        bool found;
        double x, y, angle;
    } cases[] = {
        {"zero", 0, true, 0, 0, 0},
        {"negative", -5, true, 0, 0, 0},
        {"inside the second segment", 7, true, 4, 3, kPi / 2},
        {"the length", 10, true, 4, 6, kPi / 2},
        {"beyond the end", 11, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = PointAtDistance(*e, c.d);
        ASSERT_EQ(p.has_value(), c.found);
        if (!p)
            continue;
        EXPECT_NEAR(p->x, c.x, 1e-9);
        EXPECT_NEAR(p->y, c.y, 1e-9);
        EXPECT_NEAR(p->angle, c.angle, 1e-9);
    }
    auto line = Line(0, 0, 10, 0);
    // Distance 1 lies well inside the line, so the refusal is due to the kind of entity.
    EXPECT_FALSE(PointAtDistance(*line, 1).has_value());
}

TEST_F(EntityProjections, LengthsAndParameterTolerance)
{
    auto unit = Polyline({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    // Two whole segments of length 1 and half of the third make 2.5.
    EXPECT_NEAR(GetLengthAtParam(*unit, 2, 2.5), 2.5, 1e-12);
    // The four segments have indices 0 to 3. Index 4 is past them and gives 0, not the full
    // length.
    EXPECT_EQ(GetLengthAtParam(*unit, 4, 4.0), 0.0);
    auto e = Polyline({{0, 0}, {2, 0}, {2, 8}});
    // The length tolerance is divided by the length of the segment asked for, here 2. Index 5 does
    // not exist, and then the total length of 10 is used instead.
    EXPECT_NEAR(GetParamTolerance(*e, 0), ModelLengthTolerance() / 2.0, 1e-18);
    EXPECT_NEAR(GetParamTolerance(*e, 5), ModelLengthTolerance() / 10.0, 1e-18);
}

// Angles are brought into range by whole turns: 7.0 becomes about 0.717, and 4.0 in the range from
// -pi to pi becomes about -2.283. Values far out, such as 150 or -101, and not-a-number give 0. An
// exact whole turn from 0 stays 2 pi and does not fold to 0.
TEST(AngleNormalisation, Cases)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct {
        const char* name;
        // Chooses the function to call; when false, hi is not used.
        bool inRange;
        double angle, lo, hi;
        double expected;
    } cases[] = {
        {"from 0: past a turn", false, 7.0, 0, 0, 7.0 - 2 * kPi},
        {"from 0: negative", false, -0.5, 0, 0, 2 * kPi - 0.5},
        {"from 0: a whole turn stays", false, 2 * kPi, 0, 0, 2 * kPi},
        {"from 0: garbage", false, 150.0, 0, 0, 0.0},
        {"from 0: not a number", false, nan, 0, 0, 0.0},
        {"range: above", true, 4.0, -kPi, kPi, 4.0 - 2 * kPi},
        {"range: below", true, -4.0, -kPi, kPi, 2 * kPi - 4.0},
        {"range: inside", true, 1.0, -kPi, kPi, 1.0},
        {"range: garbage", true, -101.0, -kPi, kPi, 0.0},
        {"range: empty range gives its bound", true, 3.0, 0.5, 0.5, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double a = c.angle;
        if (c.inRange)
            NormalizeAngleInRange(a, c.lo, c.hi);
        else
            NormalizeAngleFrom(a, c.lo);
        EXPECT_NEAR(a, c.expected, 1e-12);
    }
}

// A line from (10, 0) through the circle's centre meets it at (5, 0) and (-5, 0), both valid feet.
// The last two arguments are a point that picks the nearer one: (-20, 0) selects the far side and
// (20, 0) the near side.
TEST_F(EntityProjections, PerpendicularFeet)
{
    auto circle = Circle(0, 0, 5);
    const auto far = GetPerpendicularFoot(*circle, 10, 0, -20, 0);
    ASSERT_TRUE(far.has_value());
    EXPECT_NEAR(far->x, -5.0, 1e-9);
    EXPECT_NEAR(far->y, 0.0, 1e-9);
    const auto nearSide = GetPerpendicularFoot(*circle, 10, 0, 20, 0);
    ASSERT_TRUE(nearSide.has_value());
    EXPECT_NEAR(nearSide->x, 5.0, 1e-9);

    auto line = Line(0, 0, 10, 0);
    const auto onLine = GetPerpendicularFoot(*line, 3, 7, 0, 0);
    ASSERT_TRUE(onLine.has_value());
    EXPECT_NEAR(onLine->x, 3.0, 1e-12);
    EXPECT_FALSE(GetPerpendicularFoot(*line, 13, 7, 0, 0).has_value()) << "the foot lies beyond the line";

    // A polyline with an arc: the foot on the arc towards its centre.
    auto e = Polyline({{-10, 0}, {0, 0}});
    // Centre (0, 5) and radius 5 make the arc begin at (0, 0), where the straight segment ends.
    // The query (12, 5) is level with the centre, so its foot is (5, 5).
    e->AddArc(0, 5, 5, -kPi / 2, kPi, 1, false);
    const auto onArc = GetPerpendicularFoot(*e, 12, 5, 12, 5);
    ASSERT_TRUE(onArc.has_value());
    EXPECT_NEAR(onArc->x, 5.0, 1e-9);
    EXPECT_NEAR(onArc->y, 5.0, 1e-9);

    auto point = std::make_unique<CCurve>(1);
    point->SetAsPoint(1, 1, 0, 0, 1, "", 0);
    // A point entity has nothing to drop a perpendicular on, so there is no result.
    EXPECT_FALSE(GetPerpendicularFoot(*point, 0, 0, 0, 0).has_value());
}

// The direction is the heading at the end of the path: the quarter arc finishes at (0, 5) moving
// towards -x, which is pi. A circle has no end and a single vertex no heading, so both give
// nothing.
TEST_F(EntityProjections, DirectionsAndCentres)
{
    auto arc = Arc(0, 0, 5, 0, kPi / 2);
    const auto dir = GetEndDirection(*arc);
    ASSERT_TRUE(dir.has_value());
    EXPECT_NEAR(*dir, kPi, 1e-9);
    auto line = Line(0, 0, 0, 3);
    EXPECT_NEAR(*GetEndDirection(*line), kPi / 2, 1e-12);
    auto circle = Circle(2, 3, 4);
    EXPECT_FALSE(GetEndDirection(*circle).has_value());
    auto lone = Polyline({{1, 1}});
    EXPECT_FALSE(GetEndDirection(*lone).has_value());

    const auto c = GetCenterPoint(*circle, 0);
    ASSERT_TRUE(c.has_value());
    EXPECT_NEAR(c->x, 2.0, 1e-12);
    const auto ac = GetCenterPoint(*arc, 0);
    ASSERT_TRUE(ac.has_value());
    EXPECT_NEAR(ac->x, 0.0, 1e-9);
    // The index counts segments, and the arc has just segment 0; a straight line has no centre
    // even at a valid index.
    EXPECT_FALSE(GetCenterPoint(*arc, 1).has_value());
    EXPECT_FALSE(GetCenterPoint(*line, 0).has_value());
}

// A point on the line is returned as it is. Otherwise the end named by the second argument
// replaces it, 1 for the end and 0 for the start, even where the foot on the line would be nearer.
TEST_F(EntityProjections, SnapToEndWhenOff)
{
    auto line = Line(0, 0, 10, 0);
    const CPoint2D on = SnapToEndIfOff(*line, 1, 4, 0);
    EXPECT_EQ(on.x, 4.0);
    const CPoint2D off = SnapToEndIfOff(*line, 1, 4, 1);
    EXPECT_EQ(off.x, 10.0);
    const CPoint2D offStart = SnapToEndIfOff(*line, 0, 4, 1);
    EXPECT_EQ(offStart.x, 0.0);
}

TEST_F(EntityProjections, Constructions)
{
    // One entity is used for several constructions in turn, so each must replace the geometry of
    // the one before.
    CCurve c(1);
    MakeLineThroughPoints(c, CPoint2D(0, 0), CPoint2D(3, 4), 1.0);
    CPoint2D s;
    CPoint2D e;
    c.GetEndPoint(0, s);
    c.GetEndPoint(1, e);
    // h = 7 + 10: centred on A, reaching past B.
    EXPECT_NEAR(std::hypot(s.x, s.y), 17.0, 1e-9);
    EXPECT_NEAR(s.x + e.x, 0.0, 1e-9);

    MakeLineFromPointAngle(c, CPoint2D(1, 1), kPi / 2, 2);
    c.GetEndPoint(1, e);
    EXPECT_NEAR(e.y, 3.0, 1e-12);

    MakeSector(c, CPoint2D(0, 0), 10, 0, kPi / 2);
    EXPECT_EQ(c.GetKind(), CurveKind::Polyline);
    // Two radii and one arc. The area is taken without its sign, which depends on the running
    // direction.
    EXPECT_EQ(SegmentCount(c), 3);
    EXPECT_TRUE(c.IsClosed());
    EXPECT_NEAR(std::fabs(GetArea(c)), kPi * 100 / 4, 1e-6);

    // A point on the circle itself, at distance 5 from the centre, is refused. From distance 10
    // the tangent points have x = 25 / 10 = 2.5 and mirror each other across the x axis.
    EXPECT_FALSE(TangentPointsFromPoint(CPoint2D(5, 0), CPoint2D(0, 0), 5).has_value());
    const auto t = TangentPointsFromPoint(CPoint2D(10, 0), CPoint2D(0, 0), 5);
    ASSERT_TRUE(t.has_value());
    EXPECT_NEAR(std::hypot(t->t1.x, t->t1.y), 5.0, 1e-9);
    EXPECT_NEAR(t->t1.x, 2.5, 1e-9);
    EXPECT_NEAR(t->t1.y, -t->t2.y, 1e-9);
}

}  // namespace
