// Breaking entities between two picks.

#include "core/model/entities/CCurve.h"
#include "core/model/collection/CQVKCurves.h"

#include "core/geometry/path/curve/PathEval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// Turns a point near the curve into a pick by projecting it onto the path. Only the parameter of
// the foot is kept, so (7, 1) beside a line on y = 0 picks (7, 0). The check is an EXPECT because
// ASSERT cannot be used in a function that returns a value.
CBreakPick PickAt(CCurve& c, double x, double y)
{
    CBreakPick pick;
    PathPoint foot{};
    EXPECT_TRUE(path_project_point(c.GetPath(0), {x, y}, &pick.param, &foot));
    return pick;
}

// Index 0 is the start and 1 the end. A failed ASSERT returns from this helper only, so the
// calling test carries on with its next check.
void ExpectEnd(CCurve& c, int which, double x, double y, const char* what)
{
    CPoint2D p;
    ASSERT_TRUE(c.GetEndPoint(which, p)) << what;
    EXPECT_NEAR(p.x, x, 1e-7) << what;
    EXPECT_NEAR(p.y, y, 1e-7) << what;
}

TEST(CurveBreak, KindTests)
{
    CCurve line(1);
    line.MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Line);
    EXPECT_TRUE(line.CanBreak());
    EXPECT_TRUE(line.CanBreakAtPoint());
    CCurve xline(2);
    xline.MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::ConstructionLine);
    EXPECT_FALSE(xline.CanBreak());
    CCurve point(3);
    point.SetAsPoint(1, 1, 0, 0, 1.0, "", 0.0);
    EXPECT_FALSE(point.CanBreak());
    CCurve circle(4);
    circle.MakeCircle(0, 0, 1);
    EXPECT_TRUE(circle.CanBreak());
    // A circle can be broken between two picks but not at one, since a single cut would leave it
    // in one piece.
    EXPECT_FALSE(circle.CanBreakAtPoint());
}

TEST(CurveBreak, LineGivesTwoPiecesWhateverThePickOrder)
{
    CCurve line(1);
    line.MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
    CQVKCurves target;
    // The picks come in at 7 and then 3, yet the pieces follow the line's own direction: 0 to 3,
    // then 7 to 10.
    ASSERT_TRUE(line.BreakBetween(target, PickAt(line, 7, 1), PickAt(line, 3, -1)));
    ASSERT_EQ(target.GetSize(), 2);
    EXPECT_EQ(target.GetAt(0)->kind, CurveKind::Line);
    ExpectEnd(*target.GetAt(0), 0, 0, 0, "first start");
    ExpectEnd(*target.GetAt(0), 1, 3, 0, "first end");
    ExpectEnd(*target.GetAt(1), 0, 7, 0, "second start");
    ExpectEnd(*target.GetAt(1), 1, 10, 0, "second end");
    ExpectEnd(line, 1, 10, 0, "source unchanged");
}

TEST(CurveBreak, SamePickTwiceIsRefused)
{
    CCurve line(1);
    line.MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
    CQVKCurves target;
    // Equal parameters leave no stretch to remove, so the call fails and adds nothing to the
    // target.
    EXPECT_FALSE(line.BreakBetween(target, PickAt(line, 4, 0), PickAt(line, 4, 0)));
    EXPECT_EQ(target.GetSize(), 0);
}

TEST(CurveBreak, CircleLeavesTheArcOutsideThePicks)
{
    CCurve circle(1);
    circle.MakeCircle(0, 0, 1);
    CQVKCurves target;
    ASSERT_TRUE(circle.BreakBetween(target, PickAt(circle, 2, 0), PickAt(circle, 0, 2)));
    ASSERT_EQ(target.GetSize(), 1);
    CCurve& arc = *target.GetAt(0);
    EXPECT_EQ(arc.kind, CurveKind::Arc);
    ExpectEnd(arc, 0, 0, 1, "arc start at 90 degrees");
    ExpectEnd(arc, 1, 1, 0, "arc end at 0 degrees");
    // The quarter from 0 to 90 degrees is gone; the other 270 degrees at radius 1 measure 1.5 pi.
    EXPECT_NEAR(GetMeasure(arc), 1.5 * kPi, 1e-6);
}

TEST(CurveBreak, ClosedRectangleGivesOneOpenPolyline)
{
    CCurve rect(1);
    rect.BeginPolyline(0, 0);
    rect.AddPoint(10, 0);
    rect.AddPoint(10, 5);
    rect.AddPoint(0, 5);
    rect.AddPoint(0, 0);
    rect.kind = CurveKind::Polyline;
    ASSERT_TRUE(rect.IsClosed());
    CQVKCurves target;
    // Both picks lie on the first side. The rest runs from (6, 0) round the rectangle and through
    // the closing vertex at (0, 0) to (2, 0) as one piece, not two split where the path begins.
    ASSERT_TRUE(rect.BreakBetween(target, PickAt(rect, 2, 0), PickAt(rect, 6, 0)));
    ASSERT_EQ(target.GetSize(), 1);
    CCurve& piece = *target.GetAt(0);
    EXPECT_EQ(piece.kind, CurveKind::Polyline);
    EXPECT_FALSE(piece.IsClosed());
    ExpectEnd(piece, 0, 6, 0, "starts at the second pick");
    ExpectEnd(piece, 1, 2, 0, "ends at the first pick");
    // The perimeter 2 x (10 + 5) = 30 less the 4 between the picks.
    EXPECT_NEAR(GetMeasure(piece), 30 - 4, 1e-6);
}

TEST(CurveBreak, EllipseLeavesTheOutsideStretch)
{
    CCurve e(1);
    e.MakeEllipse(0, 0, 4, 2, 0.0);
    CQVKCurves target;
    // Picks at the top and the left: three quarters remain, from the left
    // round to the top.
    ASSERT_TRUE(e.BreakBetween(target, PickAt(e, 0, 2), PickAt(e, -4, 0)));
    ASSERT_EQ(target.GetSize(), 1);
    CCurve& arc = *target.GetAt(0);
    EXPECT_EQ(arc.kind, CurveKind::EllipticalArc);
    ExpectEnd(arc, 0, -4, 0, "starts at the left pick");
    ExpectEnd(arc, 1, 0, 2, "ends at the top pick");
}

}  // namespace
