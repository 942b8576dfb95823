// Object-snap candidates of single entities, the end-piece paths, the
// distances to the drawn path and the purge test.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntitySnap.h"
#include "tests/core/model/EntityShapes.h"

#include "core/geometry/CSnapCandidateList.h"
#include "core/geometry/path/curve/PathEval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using entity_test::kPi;

// Tolerance for coordinates that follow from plain arithmetic. Perpendicular feet and tangent
// points are compared with 1e-7 and 1e-2 further down.
constexpr double kEps = 1e-9;

// Flat copy of a candidate with its entity reduced to a number, so that a test can compare results
// without going through the list's pointers.
struct Found {
    int32_t type;
    double x, y;
    int32_t id;
};

std::vector<Found> Candidates(const CSnapCandidateList& list)
{
    std::vector<Found> out;
    for (int i = 0; i < list.GetSize(); ++i) {
        const CSnapCandidate* c = list.GetAt(i);
        // The id keeps its sign, which matters to the callers: a polyline's extents centre is
        // reported under the negated id.
        out.push_back({c->type, c->x, c->y, SnapEntityId(c->entity)});
    }
    return out;
}

// The entity as drawn in the last painting, with its own id.
template <typename T>
T Drawn(T c, int32_t id = 7)
{
    c->SetId(id);
    // FindSnapPoints gives nothing for an entity without this flag, so a test that expects
    // candidates from it has to pass its entity through here first. Or-ing leaves the other flags
    // as the entity's builder set them.
    c->flags |= CurveFlag::Drawn;
    return c;
}

// Every snap type this part computes.
constexpr int32_t kAllComputed = SNAP_END | SNAP_MID | SNAP_CENTER | SNAP_QUADRANT | SNAP_PERPENDICULAR | SNAP_TANGENT |
                                 SNAP_NEAREST | SNAP_NODE | SNAP_INSERTION | SNAP_VERTEX;

int32_t TypesOf(const std::vector<Found>& found)
{
    // The union of the type bits drops order and count: four quadrants and one quadrant give the
    // same mask.
    int32_t mask = 0;
    for (const Found& f : found)
        mask |= f.type;
    return mask;
}

class CurveSnapPoints : public entity_test::EntityOpsTest {};

TEST_F(CurveSnapPoints, LineEndAndMidNearTheEnd)
{
    auto line = Drawn(entity_test::Line(0, 0, 10, 0));
    CSnapCandidateList list;
    // The end (10, 0) is about 0.22 from the cursor, the midpoint 4.8. Both are expected with a
    // tolerance of 0.5, so a cursor near the line is enough for the midpoint. The checks below
    // also fix the order, end before midpoint.
    EXPECT_TRUE(line->FindSnapPoints(9.8, 0.1, 0.5, SNAP_END | SNAP_MID, 0, 0, list, false));
    const auto found = Candidates(list);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].type, SNAP_END);
    EXPECT_NEAR(found[0].x, 10.0, kEps);
    EXPECT_EQ(found[0].id, 7);
    EXPECT_EQ(found[1].type, SNAP_MID);
    EXPECT_NEAR(found[1].x, 5.0, kEps);
}

TEST_F(CurveSnapPoints, NothingWhenHiddenErasedOrMissed)
{
    // This line skips Drawn() on purpose, while the next one is drawn but carries an erase mark.
    // The cursor (5, 0) lies exactly on both, so nothing but their state can explain the empty
    // result.
    auto hidden = entity_test::Line(0, 0, 10, 0);
    auto erased = Drawn(entity_test::Line(0, 0, 10, 0));
    erased->eraseMark = 3;
    auto missed = Drawn(entity_test::Line(0, 0, 10, 0));
    for (CCurve* c : {hidden.get(), erased.get()}) {
        CSnapCandidateList list;
        EXPECT_FALSE(c->FindSnapPoints(5, 0, 0.5, kAllComputed, 0, 0, list, false));
        EXPECT_EQ(list.GetSize(), 0);
    }
    CSnapCandidateList list;
    // Here the state is fine and the distance decides: 1.5 from the line against a tolerance of
    // 0.5.
    EXPECT_FALSE(missed->FindSnapPoints(5, 1.5, 0.5, kAllComputed, 0, 0, list, false));
    EXPECT_EQ(list.GetSize(), 0);
}

TEST_F(CurveSnapPoints, PointIsANodeOnlyWithinTheToleranceSquare)
{
    auto point = std::make_unique<CCurve>(1);
    point->SetAsPoint(0, 0, 0, 0, 5.0, "", 0.0);
    point = Drawn(std::move(point));
    {
        // Within twice the tolerance but not within it: the node stays, the answer is false.
        CSnapCandidateList list;
        // The node test works per axis: 0.9 and 0.9 are each below 1.0, although the straight
        // distance is about 1.27. A caller that looks at the return value alone would therefore
        // miss a candidate that is in the list. The requested SNAP_END adds nothing for a point.
        EXPECT_FALSE(point->FindSnapPoints(0.9, 0.9, 1.0, SNAP_NODE | SNAP_END, 0, 0, list, false));
        const auto found = Candidates(list);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].type, SNAP_NODE);
    }
    {
        // Near enough for the coarse test, outside the square.
        CSnapCandidateList list;
        // The x difference of 1.5 is below twice the tolerance but above the tolerance itself, so
        // no node may be added.
        point->FindSnapPoints(1.5, 0.0, 1.0, SNAP_NODE, 0, 0, list, false);
        EXPECT_EQ(list.GetSize(), 0);
    }
}

TEST_F(CurveSnapPoints, CircleOffersCentreQuadrantsTangentsAndNearestOnly)
{
    auto circle = Drawn(entity_test::Circle(0, 0, 5));
    CSnapCandidateList list;
    // The cursor is about 0.1 off the circle and 0.22 from the quadrant (5, 0). The last two
    // numbers before the list are the base point (20, 0), from which the tangents are drawn.
    EXPECT_TRUE(circle->FindSnapPoints(5.1, 0.2, 0.5, kAllComputed & ~SNAP_PERPENDICULAR, 20, 0, list, false));
    const auto found = Candidates(list);
    // An equality, not a subset test: end, midpoint, node, insertion and vertex were requested too
    // and must stay absent for a circle.
    EXPECT_EQ(TypesOf(found), SNAP_CENTER | SNAP_QUADRANT | SNAP_TANGENT | SNAP_NEAREST);
    for (const Found& f : found) {
        if (f.type == SNAP_QUADRANT) {
            EXPECT_NEAR(f.x, 5.0, kEps);
            EXPECT_NEAR(f.y, 0.0, kEps);
        }
        if (f.type == SNAP_TANGENT) {
            // From (20, 0) the tangents touch at x = 25 / 20.
            EXPECT_NEAR(f.x, 1.25, 1e-9);
            // x = 1.25 alone would allow any height; the radius check pins the point to the
            // circle, at y of about 4.84 or -4.84.
            EXPECT_NEAR(std::hypot(f.x, f.y), 5.0, 1e-9);
        }
    }
}

TEST_F(CurveSnapPoints, ArcQuadrantsStrictlyInsideTheSweep)
{
    // Angles are in degrees, and a negative sweep runs clockwise. The list names the quadrants
    // strictly between the two ends: -45 with a sweep of 270 ends at 225 and so passes 0, 90 and
    // 180, while 30 with a sweep of 60 stops on 90 and names none.
    struct Case {
        const char* name;
        double startDeg, sweepDeg;
        std::vector<double> quadrantsDeg;
    } cases[] = {
        {"30 to 120", 30, 90, {90}},
        {"30 to 90, ending on the quadrant", 30, 60, {}},
        {"clockwise 120 to 30", 120, -90, {90}},
        {"across zero", -45, 270, {0, 90, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double s = c.startDeg * kPi / 180.0, w = c.sweepDeg * kPi / 180.0;
        auto arc = Drawn(entity_test::Arc(0, 0, 10, s, w));
        for (double q : c.quadrantsDeg) {
            // The cursor on the arc right at the expected quadrant point.
            const double a = q * kPi / 180.0;
            CSnapCandidateList list;
            EXPECT_TRUE(arc->SnapQuadrants(10 * std::cos(a), 10 * std::sin(a), 0.5, list));
            // Neighbouring quadrant points of this radius are about 14.1 apart, far beyond the
            // tolerance of 0.5, so one cursor position can match a single quadrant.
            ASSERT_EQ(list.GetSize(), 1);
            EXPECT_NEAR(list.GetAt(0)->x, 10 * std::cos(a), 1e-9);
            EXPECT_NEAR(list.GetAt(0)->y, 10 * std::sin(a), 1e-9);
        }
        if (c.quadrantsDeg.empty()) {
            CSnapCandidateList list;
            // The cursor sits exactly on the arc's end point (0, 10). It is also a quadrant of the
            // full circle, but an end of the sweep does not count as one.
            EXPECT_FALSE(arc->SnapQuadrants(0, 10, 0.5, list));
        }
        // Every candidate offered lies on a quadrant the case names.
        CSnapCandidateList list;
        // No candidate is required from this cursor position; the loop below rejects those that
        // are not in the case's list.
        arc->SnapQuadrants(10, 10, 0.5, list);
        for (const Found& f : Candidates(list)) {
            bool named = false;
            for (double q : c.quadrantsDeg)
                named |= std::hypot(f.x - 10 * std::cos(q * kPi / 180), f.y - 10 * std::sin(q * kPi / 180)) < 1e-9;
            EXPECT_TRUE(named) << f.x << ", " << f.y;
        }
    }
}

TEST_F(CurveSnapPoints, PolylineOffersItsExtentsCentreUnderTheNegatedId)
{
    struct Case {
        const char* name;
        std::unique_ptr<CCurve> entity;
    };
    std::vector<Case> cases;
    // Both outlines fill the same box, 0 to 10 by 0 to 4, so the expected centre (5, 2) does not
    // depend on whether the polyline is closed.
    cases.push_back({"open", entity_test::Polyline({{0, 0}, {10, 0}, {10, 4}})});
    cases.push_back({"closed", entity_test::Polyline({{0, 0}, {10, 0}, {10, 4}, {0, 4}, {0, 0}})});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = Drawn(std::move(c.entity), 12);
        CSnapCandidateList list;
        EXPECT_TRUE(e->FindSnapPoints(5, 0.1, 0.5, SNAP_CENTER, 0, 0, list, false));
        const auto found = Candidates(list);
        ASSERT_EQ(found.size(), 1u);
        // The minus sign separates the centre of the box from a true arc centre, which is filed
        // under the plain id. Code that looks up the entity has to allow for it.
        EXPECT_EQ(found[0].id, -12);
        EXPECT_NEAR(found[0].x, 5.0, kEps);
        EXPECT_NEAR(found[0].y, 2.0, kEps);
    }
}

TEST_F(CurveSnapPoints, PolylineVerticesMidpointsAndArcCentres)
{
    auto p = entity_test::Polyline({{0, 0}, {10, 0}});
    // The arc starts at -90 degrees about (10, 5), which is the last vertex (10, 0), and bulges
    // out to (15, 5). That point is both its midpoint and its quadrant at angle 0, hence the equal
    // expectations in the table.
    p->AddArc(10, 5, 5, -kPi / 2, kPi, 1, false);  // half circle up to (10, 10)
    p = Drawn(std::move(p));
    struct Case {
        const char* name;
        int32_t type;
        double cx, cy;  // cursor
        double x, y;    // expected candidate
    } cases[] = {
        {"vertex at the joint", SNAP_VERTEX, 9.9, 0.1, 10, 0},
        {"vertex at the end", SNAP_VERTEX, 10.1, 9.9, 10, 10},
        {"midpoint of the line", SNAP_MID, 4, 0, 5, 0},
        {"midpoint of the arc", SNAP_MID, 14.9, 5, 15, 5},
        {"end point", SNAP_END, 0.2, 0, 0, 0},
        {"arc centre", SNAP_CENTER, 14.9, 5, 10, 5},
        {"arc quadrant", SNAP_QUADRANT, 14.9, 5.2, 15, 5},
        {"nearest", SNAP_NEAREST, 3, 0.1, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSnapCandidateList list;
        list.SetSettings({2, 2, true});  // one candidate per type and entity
        EXPECT_TRUE(p->FindSnapPoints(c.cx, c.cy, 0.5, c.type, 0, 0, list, false));
        // The search uses type and plain key because a polyline can also offer its extents centre.
        // For the arc centre case that would be (7.5, 5) under the negated id, not the expected
        // (10, 5).
        const int i = list.FindByType(c.type, SnapEntityKey(7));
        ASSERT_GE(i, 0);
        EXPECT_NEAR(list.GetAt(i)->x, c.x, 1e-9);
        EXPECT_NEAR(list.GetAt(i)->y, c.y, 1e-9);
    }
}

TEST_F(CurveSnapPoints, PerpendicularAndTangentFromTheBasePoint)
{
    auto line = Drawn(entity_test::Line(0, 0, 10, 0));
    auto arc = Drawn(entity_test::Arc(0, 0, 5, 0, kPi));
    // (cx, cy) is the cursor and (bx, by) the base point. With deferred set, the base point has no
    // influence: the foot from (3, 7) would be (3, 0), but the result is (6, 0), the point nearest
    // the cursor, under a type of its own.
    struct Case {
        const char* name;
        CCurve* entity;
        int32_t mask;
        bool deferred;
        double cx, cy, bx, by;
        int32_t type;
        double x, y;
    } cases[] = {
        {"perpendicular foot on a line", line.get(), SNAP_PERPENDICULAR, false, 6, 0.1, 3, 7, SNAP_PERPENDICULAR, 3, 0},
        {"deferred perpendicular is the nearest point", line.get(), SNAP_PERPENDICULAR, true, 6, 0.1, 3, 7,
         SNAP_DEFERRED_PERPENDICULAR, 6, 0},
        // From (0, 10) the tangents touch the circle of radius 5 at y = 2.5; only
        // those on the upper half-arc count.
        {"tangent on an arc", arc.get(), SNAP_TANGENT, false, 4.3, 2.5, 0, 10, SNAP_TANGENT, 5 * std::sqrt(3.0) / 2,
         2.5},
        {"deferred tangent is the nearest point", arc.get(), SNAP_TANGENT, true, 0, 5.1, 0, 10, SNAP_DEFERRED_TANGENT,
         0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSnapCandidateList list;
        EXPECT_TRUE(c.entity->FindSnapPoints(c.cx, c.cy, 0.5, c.mask, c.bx, c.by, list, c.deferred));
        // The tangent case has a second touch point at (-4.33, 2.5) on the same half-arc, yet a
        // single candidate is expected, the one near the cursor.
        ASSERT_EQ(list.GetSize(), 1);
        EXPECT_EQ(list.GetAt(0)->type, c.type);
        EXPECT_NEAR(list.GetAt(0)->x, c.x, 1e-7);
        EXPECT_NEAR(list.GetAt(0)->y, c.y, 1e-7);
    }
}

TEST_F(CurveSnapPoints, AngleInArc)
{
    // Angles are in radians and compared modulo a full turn: 2 pi counts as 0, and 7.5 - 2 pi lies
    // inside the arc from 7 to 8. Both ends are excluded. A negative sweep from pi by -pi/2 covers
    // pi/2 to pi, so 3 pi/4 is inside and 5 pi/4 is not.
    struct Case {
        double start, sweep, angle;
        bool inside;
    } cases[] = {
        {0.0, kPi / 2, kPi / 4, true},      {0.0, kPi / 2, kPi / 2, false},      {0.0, kPi / 2, 0.0, false},
        {kPi / 6, kPi / 2, kPi / 2, true},  {-kPi / 4, kPi / 2, 0.0, true},      {-kPi / 4, kPi / 2, 2 * kPi, true},
        {kPi, -kPi / 2, 3 * kPi / 4, true}, {kPi, -kPi / 2, 5 * kPi / 4, false}, {7.0, 1.0, 7.5 - 2 * kPi, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCurve::IsAngleInArc(c.start, c.sweep, c.angle), c.inside)
            << c.start << " " << c.sweep << " " << c.angle;
}

TEST_F(CurveSnapPoints, FirstAndLastSegmentPaths)
{
    auto p = entity_test::Polyline({{0, 0}});
    // Starting at angle pi about (5, 0) places the arc's start on the first vertex (0, 0); the
    // negative sweep then takes it clockwise to the top.
    p->AddArc(5, 0, 5, kPi, -kPi / 2, -1, false);  // quarter circle up to (5, 5)
    p->AddPoint(10, 5);
    p->AddPoint(10, 10);
    // Starts at a value that is neither expected answer, so the check for 1 also proves that the
    // call wrote it. The three output variables are reused by the later calls.
    int arc = -1;
    double cx = 0, cy = 0;
    PathObjPtr first = p->GetFirstSegmentPath(arc, cx, cy);
    ASSERT_TRUE(first);
    EXPECT_EQ(arc, 1);
    EXPECT_NEAR(cx, 5.0, kEps);
    EXPECT_NEAR(cy, 0.0, kEps);
    double r = 0;
    ASSERT_TRUE(path_arc_radius(first.get(), &r));
    EXPECT_NEAR(r, 5.0, kEps);

    PathObjPtr last = p->GetLastSegmentPath(arc, cx, cy);
    ASSERT_TRUE(last);
    EXPECT_EQ(arc, 0);
    PathPoint s{}, e{};
    path_start_point(last.get(), &s);
    path_end_point(last.get(), &e);
    // The last piece comes back reversed: it begins at the polyline's free end (10, 10) and runs
    // inwards to (10, 5).
    EXPECT_NEAR(s.x, 10.0, kEps);
    EXPECT_NEAR(s.y, 10.0, kEps);
    EXPECT_NEAR(e.x, 10.0, kEps);
    EXPECT_NEAR(e.y, 5.0, kEps);

    auto closed = entity_test::Square(0, 0, 4);
    // A closed outline has no free end, so both calls return an empty pointer.
    EXPECT_FALSE(closed->GetFirstSegmentPath(arc, cx, cy));
    EXPECT_FALSE(closed->GetLastSegmentPath(arc, cx, cy));
    auto line = entity_test::Line(1, 2, 3, 4);
    // A single line is its own first piece, returned in its drawn direction with the arc output
    // set to 0.
    PathObjPtr copy = line->GetFirstSegmentPath(arc, cx, cy);
    ASSERT_TRUE(copy);
    EXPECT_EQ(arc, 0);
    path_end_point(copy.get(), &e);
    EXPECT_NEAR(e.x, 3.0, kEps);
}

TEST_F(CurveSnapPoints, DistancesToThePath)
{
    auto line = entity_test::Line(0, 0, 10, 10);
    // The foot of the perpendicular is (5, 5), at a distance of sqrt(25 + 25). The Manhattan
    // distance is 10 from any point of this line, since x + (10 - x) = 10.
    EXPECT_NEAR(line->DistanceToPath(0, 10), std::sqrt(50.0), kEps);
    EXPECT_NEAR(line->ManhattanDistanceToPath(0, 10), 10.0, kEps);
    auto circle = entity_test::Circle(0, 0, 5);
    EXPECT_NEAR(circle->DistanceToPath(3, 6), std::hypot(3.0, 6.0) - 5.0, kEps);
    CCurve empty;
    // Without a path both functions return the fixed value 1e4 instead of 0, so an empty entity
    // does not pass for one right under the cursor.
    EXPECT_EQ(empty.DistanceToPath(0, 0), 1e4);
    EXPECT_EQ(empty.ManhattanDistanceToPath(0, 0), 1e4);
}

TEST_F(CurveSnapPoints, DegenerateEntities)
{
    // The kind is a parameter so that the same two points can be tried as a line, a construction
    // line and a ray; the size rule depends on it.
    const auto make = [](int16_t kind, double x0, double y0, double x1, double y1) {
        auto c = std::make_unique<CCurve>(1);
        c->MakeSegment(CPoint2D(x0, y0), CPoint2D(x1, y1), kind);
        return c;
    };
    struct Case {
        const char* name;
        std::unique_ptr<CCurve> entity;
        bool degenerate;
    };
    std::vector<Case> cases;
    // The length is about 0.007, below the limit of 0.01 used in the loop. The construction line
    // through the same points stays, because its extent does not depend on their distance.
    cases.push_back({"short line", make(CurveKind::Line, 0, 0, 0.005, 0.005), true});
    cases.push_back({"line", make(CurveKind::Line, 0, 0, 1, 0), false});
    cases.push_back(
        {"construction line through the same points", make(CurveKind::ConstructionLine, 0, 0, 0.005, 0.005), false});
    // A ray's extents are all zero: the size test must not delete it.
    cases.push_back({"ray", make(CurveKind::Ray, 0, 0, 1, 1), false});
    cases.push_back({"circle", entity_test::Circle(0, 0, 1), false});
    cases.push_back({"tiny circle", entity_test::Circle(0, 0, 0.001), true});
    auto erased = make(CurveKind::Line, 0, 0, 5, 0);
    // The line is 5 long, so the erase mark alone has to make it count as degenerate.
    erased->eraseMark = 2;
    cases.push_back({"erased", std::move(erased), true});
    cases.push_back({"no path", std::make_unique<CCurve>(1), true});
    auto point = std::make_unique<CCurve>(1);
    // A point has no extent either, but it must survive the size test.
    point->SetAsPoint(3, 3, 0, 0, 5.0, "", 0.0);
    cases.push_back({"point", std::move(point), false});
    for (Case& c : cases)
        EXPECT_EQ(c.entity->IsDegenerate(0.01), c.degenerate) << c.name;
}

TEST_F(CurveSnapPoints, RegionsOfferTheirIslandsToo)
{
    auto outline = entity_test::Square(0, 0, 10);
    auto region = std::make_unique<CCurve>(1);
    ASSERT_TRUE(MakeRegion(*region, *outline, false, false, false));
    auto hole = entity_test::Polyline({{3, 3}, {3, 7}, {7, 7}, {7, 3}, {3, 3}});
    // The island goes into a region that already exists, so MakeRegion has to come first.
    ASSERT_TRUE(AddIsland(*region, *hole, false, false, false));
    region = Drawn(std::move(region));
    struct Case {
        const char* name;
        int32_t type;
        double cx, cy;
        double x, y;
    } cases[] = {
        {"island vertex", SNAP_VERTEX, 3.1, 3.1, 3, 3},
        {"island midpoint", SNAP_MID, 5.2, 3.1, 5, 3},
        {"nearest on the island", SNAP_NEAREST, 4.2, 3.1, 4.2, 3},
        {"outline vertex", SNAP_VERTEX, 9.9, 9.9, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSnapCandidateList list;
        EXPECT_TRUE(region->FindSnapPoints(c.cx, c.cy, 0.5, c.type, 0, 0, list, false));
        ASSERT_EQ(list.GetSize(), 1);
        EXPECT_NEAR(list.GetAt(0)->x, c.x, 1e-9);
        EXPECT_NEAR(list.GetAt(0)->y, c.y, 1e-9);
    }
    // A region has no end points.
    CSnapCandidateList list;
    // The cursor is 0.1 from the corner where the outline starts and closes, and still no end is
    // offered.
    EXPECT_FALSE(region->FindSnapPoints(0.1, 0.0, 0.5, SNAP_END, 0, 0, list, false));
}

TEST_F(CurveSnapPoints, TangentsOfAnEllipseFollowItsVertexCircles)
{
    // From (0, 20) the tangents touch x^2/100 + y^2/25 = 1 where y = 1.25.
    auto ellipse = std::make_unique<CCurve>(1);
    ellipse->MakeEllipse(0, 0, 10, 5, 0);
    ellipse = Drawn(std::move(ellipse));
    // The touch height is 5 * 5 / 20 = 1.25; put into the ellipse equation it gives x of about
    // 9.68.
    const double x = 10.0 * std::sqrt(1.0 - 1.25 * 1.25 / 25.0);
    CSnapCandidateList list;
    EXPECT_TRUE(ellipse->FindSnapPoints(x, 1.25, 0.5, SNAP_TANGENT, 0, 20, list, false));
    ASSERT_EQ(list.GetSize(), 1);
    // The ellipse is held to 1e-2, much looser than the 1e-9 used for the circle's tangents.
    EXPECT_NEAR(list.GetAt(0)->x, x, 1e-2);
    EXPECT_NEAR(list.GetAt(0)->y, 1.25, 1e-2);
}

}  // namespace
