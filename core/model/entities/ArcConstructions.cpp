// The ways of giving an arc or a circle that the drawing commands offer: three
// points; start, centre and end, angle or chord; start, end and angle,
// direction or radius; circles by centre and radius, three points, and
// tangent to two or three objects.

#include "core/geometry/PointDistance.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/KindOps.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/entities/EntityKindAnswers.h"

#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/intersect/PathIntersect.h"
#include "core/geometry/path/offset/PathOffset.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {
// Builds arcs and circles in a CCurve from the points, angles and lengths a user gives. The Make
// methods clear the curve, test the input, add the geometry and write the optional measures, so a
// false result leaves no new shape behind. Several start and end forms first find a centre with
// CircleCircle and then finish in MakeArcStartCenterEndDirected. The tangent circles work on path
// pieces instead: one intersects offsets of the two pieces, the other moves three touching points
// round by round. Angles are in radians, and a positive sweep runs counter-clockwise.
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// The scratch lead-in of a tangent arc.
constexpr double kTangentLeadIn = 10.0;
// Start value of the best candidate scores.
constexpr double kNoScore = 1e9;
// Rounds of the three-tangent iteration.
constexpr int kTangentRounds = 200;
// A target has converged when its points move less than this many length tolerances.
constexpr double kConvergedMoves = 10.0;
// Half length of an infinite line stand-in, relative to the picked points' spread.
constexpr double kLineReachFactor = 100.0;
constexpr double kMinLineReach = 1e4;

// The result lies between -pi and pi, so a difference of two such angles can be off by a full
// turn; callers normalize it or test for that.
double Ang(const CPoint2D& from, const CPoint2D& to)
{
    return std::atan2(to.y - from.y, to.x - from.x);
}

// Lets callers pass null for a measure they do not need.
void SetIf(double* out, double value)
{
    if (out)
        *out = value;
}

// The meeting points of the circles of radius r about a and b: none, one (they
// touch) or two, the first to the left of a->b.
std::vector<CPoint2D> CircleCircle(const CPoint2D& a, const CPoint2D& b, double r)
{
    const double c = PointDistance(a, b);
    // Coincident centres would make the division by c below fail, and circles further apart than
    // 2r never meet.
    if (c < kModelGeomTolerance || c / 2.0 > r)
        return {};
    // Half the distance and the radius form a right triangle. For a (0, 0), b (6, 0) and r 5, h2
    // is 25 - 9 = 16 and h is 4, so the results are (3, 4) and (3, -4). Rounding below zero counts
    // as touching.
    const double h2 = r * r - (c / 2.0) * (c / 2.0);
    const double h = h2 > 0.0 ? std::sqrt(h2) : 0.0;
    const CPoint2D mid((a.x + b.x) / 2.0, (a.y + b.y) / 2.0);
    if (h < kModelGeomTolerance)
        return {mid};
    const double ux = (b.x - a.x) / c, uy = (b.y - a.y) / c;
    return {CPoint2D(mid.x - uy * h, mid.y + ux * h), CPoint2D(mid.x + uy * h, mid.y - ux * h)};
}

// Meeting points of two paths.
std::vector<PathPoint> Meetings(const PathObj* a, const PathObj* b)
{
    // A null path or a failed intersection gives an empty list, so callers can pass in pieces that
    // could not be made. The points are copied out before the hit list goes.
    std::vector<PathPoint> out;
    if (!a || !b)
        return out;
    PathHitListPtr hits = path_hit_list_new();
    if (!hits || path_intersect(a, b, hits.get()) <= 0)
        return out;
    for (PathNode* n = path_list_first(hits.get()); n; n = path_node_next(n))
        if (const auto* hit = static_cast<const PathHit*>(path_node_data(n)))
            out.push_back(hit->point);
    return out;
}

}  // namespace

// The straight or circular piece of an entity at its picked segment, as a path.
PathObjPtr PickedPiece(CCurve& c, int segment)
{
    // Returns a path of its own, not the entity's. A polyline gives just the picked segment, with
    // a negative index taken as the first; other paths are cloned whole.
    PathObj* p = c.GetPath();
    if (!p)
        return nullptr;
    if (p->kind == PATH_POLYLINE)
        return PathObjPtr(path_poly_segment_path(p, std::max(segment, 0)));
    return PathObjPtr(path_clone(p));
}

namespace {

// A line path through a and b reaching far beyond them both ways.
PathObjPtr InfiniteLine(const PathPoint& a, const PathPoint& b, double reach)
{
    // The reach is measured from a in both directions, and b only sets the direction. For a (0,
    // 0), b (3, 4) and reach 10000 the line runs from (-6000, -8000) to (6000, 8000). Points too
    // close together give no direction and so null.
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    if (len < kModelGeomTolerance)
        return nullptr;
    const double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
    return PathObjPtr(path_line_new({a.x - reach * ux, a.y - reach * uy}, {a.x + reach * ux, a.y + reach * uy}));
}

}  // namespace

// A straight piece as an infinite line, an arc piece as its whole circle.
PathObjPtr ExtendPiece(const PathObj* piece, double reach)
{
    // A tangent point may lie beyond the drawn piece, so the whole line or circle is offered.
    // Pieces that are neither line nor arc give null.
    if (!piece)
        return nullptr;
    if (piece->kind == PATH_LINE) {
        PathPoint s{};
        PathPoint e{};
        if (!path_start_point(piece, &s) || !path_end_point(piece, &e))
            return nullptr;
        return InfiniteLine(s, e, reach);
    }
    PathPoint centre{};
    double r = 0.0;
    if (piece->kind == PATH_ARC && path_arc_centre(piece, &centre) && path_arc_radius(piece, &r))
        return PathObjPtr(path_circle_new(centre, r));
    return nullptr;
}

// Straight kinds are touched anywhere on their infinite line.
PathObjPtr StraightTangentTarget(CCurve& c, double reach)
{
    // Uses just the two end points of the path, so a path whose ends coincide gives null through
    // InfiniteLine.
    PathPoint s{};
    PathPoint e{};
    PathObj* main = c.GetPath(1);
    if (!main || !path_start_point(main, &s) || !path_end_point(main, &e))
        return nullptr;
    return InfiniteLine(s, e, reach);
}

PathObjPtr PickedPieceExtended(CCurve& c, int segment, double reach)
{
    PathObjPtr piece = PickedPiece(c, segment);
    return ExtendPiece(piece.get(), reach);
}

// The answer for kinds that offer nothing to touch; a kind that can be touched overrides it.
PathObjPtr CKindOps::TangentTarget(CCurve&, PathObj*, int, double) const
{
    return nullptr;
}

namespace {

// What a circle tangent to the entity must touch; null when the kind has none.
PathObjPtr TangentTarget(CCurve& c, int segment, double reach)
{
    // The entity's kind decides the target. An entity without a path has none.
    PathObj* p = c.GetPath();
    if (!p)
        return nullptr;
    return GetKindOps(c.kind).TangentTarget(c, p, segment, reach);
}
}  // namespace

bool CCurve::MakeArc3Points(const CPoint2D& first, const CPoint2D& second, const CPoint2D& third, double* chord,
                            double* radius, double* sweep)
{
    Clear(false, false);
    AddArc3(first, second, third);
    kind = CurveKind::Arc;
    // Written before the arc is tested, so the chord is set even when the method returns false.
    SetIf(chord, PointDistance(first, third));
    // Collinear or coincident points give no arc: no straight stand-in is kept.
    CSegment seg;
    // Reads the arc back from the curve, because the segment holds the radius and sweep found from
    // the three points.
    if (!GetSegment(seg, 0, true) || !seg.arc || std::fabs(seg.sweep) < kModelGeomTolerance) {
        Clear(false, false);
        return false;
    }
    SetIf(radius, seg.radius);
    SetIf(sweep, seg.sweep);
    return true;
}

bool CCurve::MakeArcStartCenterEnd(const CPoint2D& start, const CPoint2D& centre, const CPoint2D& end, double* radius,
                                   double* sweep, double* chord)
{
    return MakeArcStartCenterEndDirected(start, centre, end, 1, radius, sweep, chord);
}

bool CCurve::MakeArcStartCenterEndDirected(const CPoint2D& start, const CPoint2D& centre, const CPoint2D& end, int ccw,
                                           double* radius, double* sweep, double* chord)
{
    Clear(false, false);
    // The radius comes from the start point alone; the end point only gives a direction. With
    // centre (0, 0), start (5, 0) and end (0, 9) the arc stops at (0, 5).
    const double r = PointDistance(centre, start);
    if (r < kModelGeomTolerance || PointDistance(centre, end) < kModelGeomTolerance)
        return false;
    const double s = Ang(centre, start);
    double a = Ang(centre, end) - s;
    // Brings the sweep into one positive turn, as the raw difference may be negative: from 3 to -3
    // radians it is -6, which becomes about 0.28.
    NormalizeAngleFrom(a, 0.0);
    // Start and end in the same direction leave no sweep, and the clockwise form below would turn
    // that into a full circle.
    if (std::fabs(a) < kModelGeomTolerance)
        return false;
    // Clockwise takes the rest of the turn with a negative sign: a counter-clockwise quarter of
    // pi/2 becomes -3pi/2 between the same two directions.
    if (ccw < 1)
        a = -(kTwoPi - a);
    AddArc(centre.x, centre.y, r, s, a, a >= 0.0 ? 1 : -1, false);
    kind = CurveKind::Arc;
    SetIf(radius, r);
    SetIf(sweep, a);
    SetIf(chord, PointDistance(start, end));
    return true;
}

bool CCurve::MakeMinorArcStartCenterEnd(const CPoint2D& start, const CPoint2D& centre, const CPoint2D& end)
{
    double sweep = 0.0;
    if (!MakeArcStartCenterEnd(start, centre, end, nullptr, &sweep))
        return false;
    // A sweep of 3pi/2 is rebuilt clockwise as -pi/2. An exact half circle goes this way too. The
    // second call clears the first arc.
    if (sweep >= kPi)
        return MakeArcStartCenterEndDirected(start, centre, end, 0);
    return true;
}

bool CCurve::MakeArcStartCenterAngle(const CPoint2D& start, const CPoint2D& centre, double angle, double* radius,
                                     double* angleOut, double* length)
{
    Clear(false, false);
    const double r = PointDistance(centre, start);
    // A zero radius or angle gives no arc. The sign of the angle is kept and sets the direction of
    // the sweep.
    if (r < kModelGeomTolerance || std::fabs(angle) < kModelGeomTolerance)
        return false;
    AddArc(centre.x, centre.y, r, Ang(centre, start), angle, angle >= 0.0 ? 1 : -1, false);
    kind = CurveKind::Arc;
    SetIf(radius, r);
    SetIf(angleOut, angle);
    // For display only: measured to the point at the included angle itself.
    SetIf(length, PointDistance(start, CPoint2D(centre.x + r * std::cos(angle), centre.y + r * std::sin(angle))));
    return true;
}

bool CCurve::MakeArcStartCenterChord(const CPoint2D& start, const CPoint2D& centre, double chordLength, double* radius,
                                     double* sweep, double* length)
{
    Clear(false, false);
    const double r = PointDistance(centre, start);
    // No chord of a circle is longer than its diameter.
    if (r < kModelGeomTolerance || chordLength > 2.0 * r || chordLength < ModelLengthTolerance())
        return false;
    // Half the chord over the radius is the sine of half the sweep: radius 5 and chord 5 give
    // asin(0.5) = pi/6, so the sweep is pi/3. The result never exceeds pi, so this form always
    // gives the minor arc, counter-clockwise. The cap keeps the quotient within what asin accepts.
    const double a = 2.0 * std::asin(std::min(1.0, chordLength / (2.0 * r)));
    if (a < kModelGeomTolerance)
        return false;
    AddArc(centre.x, centre.y, r, Ang(centre, start), a, 1, false);
    kind = CurveKind::Arc;
    SetIf(radius, r);
    SetIf(sweep, a);
    SetIf(length, PointDistance(start, CPoint2D(centre.x + r * std::cos(a), centre.y + r * std::sin(a))));
    return true;
}

bool CCurve::MakeArcStartEndAngle(const CPoint2D& start, const CPoint2D& end, double angle, double* radius,
                                  double* angleOut, double* chord)
{
    Clear(false, false);
    const double c = PointDistance(start, end);
    const double half = std::sin(angle / 2.0);
    // The sine is also zero for a full turn, where two distinct end points cannot lie on one arc.
    if (c < kModelGeomTolerance || std::fabs(half) < kModelGeomTolerance)
        return false;
    // Negative for some angles, so the size is used from here on. Points (0, 0) and (2, 0) with
    // angle pi/2 give 1 / 0.7071 = 1.4142, and the possible centres (1, 1) and (1, -1).
    const double R = (c / 2.0) / half;
    const std::vector<CPoint2D> centres = CircleCircle(start, end, std::fabs(R));
    if (centres.empty())
        return false;
    CPoint2D centre = centres.front();
    if (centres.size() == 2) {
        // The right centre sees start and end apart by exactly the given angle, give or take a
        // full turn. In that example (1, 1) sees them at -3pi/4 and -pi/4, a difference of pi/2,
        // so it is taken; for -pi/2 the test fails and (1, -1) is used.
        const double d = Ang(centre, end) - Ang(centre, start) - angle;
        const bool first = std::fabs(d) < kModelGeomTolerance || std::fabs(d - kTwoPi) < kModelGeomTolerance ||
                           std::fabs(d + kTwoPi) < kModelGeomTolerance;
        if (!first)
            centre = centres[1];
    }
    // The stored arc always runs counter-clockwise.
    const bool made =
        angle > 0.0 ? MakeArcStartCenterEnd(start, centre, end) : MakeArcStartCenterEnd(end, centre, start);
    if (!made)
        return false;
    // Reports the angle as given, sign included, although for a negative one the stored arc runs
    // from end to start.
    SetIf(radius, std::fabs(R));
    SetIf(angleOut, angle);
    SetIf(chord, c);
    return true;
}

bool CCurve::MakeArcStartEndAngleLength(const CPoint2D& start, double angle, double length, double direction,
                                        double* radius, double* angleOut, double* chord)
{
    // Turns the length into a chord: two tangents of this length, drawn from the arc's ends to
    // where they meet, span 2 * length * cos(angle / 2). Length 5 with angle pi/2 gives a chord of
    // about 7.07 and a radius of 5. The direction is that of the chord, and an angle of pi leaves
    // no chord, so the arc fails.
    const double reach = 2.0 * length * std::cos(angle / 2.0);
    const CPoint2D end(start.x + reach * std::cos(direction), start.y + reach * std::sin(direction));
    return MakeArcStartEndAngle(start, end, angle, radius, angleOut, chord);
}

bool CCurve::MakeArcStartEndDirection(const CPoint2D& start, const CPoint2D& end, const CPoint2D& directionPoint,
                                      double* radius, double* sweep, double* chord)
{
    // Only the direction of the point as seen from the start counts, not its distance.
    return MakeArcStartEndTangent(start, end, Ang(start, directionPoint), radius, sweep, chord);
}

bool CCurve::MakeArcStartEndTangent(const CPoint2D& start, const CPoint2D& end, double tangentAngle, double* radius,
                                    double* sweep, double* chord)
{
    Clear(false, false);
    if (PointDistance(start, end) < kModelGeomTolerance)
        return false;
    // A scratch polyline supplies the tangent. Its first segment ends at the start point, heading
    // along the tangent angle, and the tangent arc continues from it. For start (0, 0) and angle 0
    // the lead-in runs from (-10, 0); an end at (4, 4) then gives radius 4 and a quarter turn.
    CCurve lead(-1);
    lead.BeginPolyline(start.x + kTangentLeadIn * std::cos(tangentAngle + kPi),
                       start.y + kTangentLeadIn * std::sin(tangentAngle + kPi));
    lead.AddPoint(start.x, start.y);
    lead.AddTangentArc(end.x, end.y);
    CSegment seg;
    // Segment 0 is the lead-in, so the arc is segment 1. An end straight ahead gives no arc, and
    // this curve stays cleared.
    if (!lead.GetSegment(seg, 1, true) || !seg.arc || std::fabs(seg.sweep) < kModelGeomTolerance)
        return false;
    AddArcFromSegment(seg, false);
    kind = CurveKind::Arc;
    SetIf(radius, seg.radius);
    SetIf(sweep, seg.sweep);
    SetIf(chord, PointDistance(start, end));
    return true;
}

bool CCurve::MakeArcStartEndRadius(const CPoint2D& start, const CPoint2D& end, double r, double* radius, double* sweep)
{
    Clear(false, false);
    const double c = PointDistance(start, end);
    if (c < kModelGeomTolerance || c / 2.0 > r || r < ModelLengthTolerance())
        return false;
    const std::vector<CPoint2D> centres = CircleCircle(start, end, r);
    // When the radius is half the distance between the points, the two centres fall together and
    // the method returns false.
    if (centres.size() != 2)
        return false;
    double a = Ang(centres[0], end) - Ang(centres[0], start);
    NormalizeAngleFrom(a, 0.0);
    CPoint2D centre = centres[0];
    // Keeps the centre from which the counter-clockwise sweep from start to end is below pi, so
    // the result is the minor arc. For (0, 0), (6, 0) and radius 5, centre (3, 4) gives a sweep of
    // about 1.29 and is kept.
    if (a >= kPi) {
        centre = centres[1];
        a = Ang(centre, end) - Ang(centre, start);
        NormalizeAngleFrom(a, 0.0);
    }
    if (!MakeArcStartCenterEnd(start, centre, end))
        return false;
    SetIf(radius, r);
    SetIf(sweep, a);
    return true;
}

bool CCurve::MakeArcCenterRadiusAngles(const CPoint2D& centre, double r, double startAngle, double sweep)
{
    Clear(false, false);
    AddArc(centre.x, centre.y, r, startAngle, sweep, sweep >= 0.0 ? 1 : -1, false);
    CSegment seg;
    // The input is not tested and the method returns true in each case. The kind tells the
    // outcome: without an arc segment the curve becomes a polyline.
    kind = GetSegment(seg, 0, false) && seg.arc ? CurveKind::Arc : CurveKind::Polyline;
    return true;
}

// Kinds count as not open unless they override this, so a drawing cannot be continued from them.
bool CKindOps::IsOpenPath(CCurve&) const
{
    return false;
}

bool IsOpenPathKind(CCurve& c)
{
    return GetKindOps(c.GetKind()).IsOpenPath(c);
}

bool CCurve::CanContinueFrom()
{
    // A drawing can go on from the end of an open path only.
    return !IsErased() && GetPath() && IsOpenPathKind(*this);
}

bool CCurve::MakeCircleCenterRadius(const CPoint2D& centre, double r, double* radius)
{
    Clear(false, false);
    // Written in this negated form so that a radius that is not a number is refused as well.
    if (!(r >= kModelGeomTolerance))
        return false;
    MakeCircle(centre.x, centre.y, r);
    SetIf(radius, r);
    return true;
}

bool CCurve::MakeCircle3Points(const CPoint2D& first, const CPoint2D& second, const CPoint2D& third, double* radius)
{
    Clear(false, false);
    // With two points the same, infinitely many circles would pass through them.
    if (PointDistance(first, second) < kModelGeomTolerance || PointDistance(second, third) < kModelGeomTolerance ||
        PointDistance(first, third) < kModelGeomTolerance)
        return false;
    // The arc is built on a scratch curve, so that collinear points, which give no arc, leave
    // nothing in this one. Its centre and radius then make the full circle.
    CCurve scratch(-1);
    scratch.AddArc3(first, second, third);
    CSegment seg;
    if (!scratch.GetSegment(seg, 0, true) || !seg.arc)
        return false;
    MakeCircle(seg.cx, seg.cy, seg.radius);
    SetIf(radius, seg.radius);
    return true;
}

bool CCurve::MakeCircleTangentTangentRadius(CCurve* a, int segmentA, const PathParam& paramA, CCurve* b, int segmentB,
                                            const PathParam& paramB, double r, double* radius)
{
    Clear(false, false);
    // One entity may serve twice if the picked segments differ, such as two sides of a polyline.
    if (!a || !b || (a == b && segmentA == segmentB) || !(r >= kModelGeomTolerance))
        return false;
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    if (!a->GetPointAtParam(paramA, x1, y1) || !b->GetPointAtParam(paramB, x2, y2))
        return false;
    const PathObjPtr pieceA = PickedPiece(*a, segmentA);
    const PathObjPtr pieceB = PickedPiece(*b, segmentB);
    if (!pieceA || !pieceB)
        return false;
    // The centre of a tangent circle lies at distance r from both pieces, so it is a meeting point
    // of their offsets, taken on both sides. The pieces are not extended, so centres beyond the
    // offsets of the drawn pieces are not found.
    const std::array<PathObjPtr, 2> offA{PathObjPtr(path_offset_one(pieceA.get(), r)),
                                         PathObjPtr(path_offset_one(pieceA.get(), -r))};
    const std::array<PathObjPtr, 2> offB{PathObjPtr(path_offset_one(pieceB.get(), r)),
                                         PathObjPtr(path_offset_one(pieceB.get(), -r))};
    std::optional<CPoint2D> best;
    double bestScore = kNoScore;
    const CPoint2D p1(x1, y1), p2(x2, y2);
    for (const PathObjPtr& oa : offA)
        for (const PathObjPtr& ob : offB)
            for (const PathPoint& k : Meetings(oa.get(), ob.get())) {
                const CPoint2D K(k.x, k.y);
                // Up to four centres can fit two crossing lines, and the picks decide. With the
                // axes, r 2 and picks (3, 0) and (0, 3), centre (2, 2) scores about 0.47 and (2,
                // -2) about 3.62, so (2, 2) wins. A tie keeps the centre found first.
                const double score = std::fabs(PointDistance(K, p2) - r) + std::fabs(PointDistance(K, p1) - r);
                if (score < bestScore) {
                    bestScore = score;
                    best = K;
                }
            }
    if (!best)
        return false;
    MakeCircle(best->x, best->y, r);
    SetIf(radius, r);
    return true;
}

bool CCurve::MakeCircleTangentTangentTangent(CCurve* a, int segmentA, const PathParam& paramA, CCurve* b, int segmentB,
                                             const PathParam& paramB, CCurve* c, int segmentC, const PathParam& paramC)
{
    Clear(false, false);
    if (!a || !b || !c)
        return false;
    // Each pair must differ in entity or in segment, since a target used twice would not fix a
    // circle.
    if ((a == b && segmentA == segmentB) || (a == c && segmentA == segmentC) || (b == c && segmentB == segmentC))
        return false;
    std::array<CPoint2D, 3> p;
    if (!a->GetPointAtParam(paramA, p[0].x, p[0].y) || !b->GetPointAtParam(paramB, p[1].x, p[1].y) ||
        !c->GetPointAtParam(paramC, p[2].x, p[2].y))
        return false;
    const double spread = std::max({PointDistance(p[0], p[1]), PointDistance(p[1], p[2]), PointDistance(p[0], p[2])});
    // Straight targets must reach well past the picks: a spread of 500 gives 50000, while a spread
    // of 20 would give 2000 and is raised to 10000.
    const double reach = std::max(kMinLineReach, kLineReachFactor * spread);
    const std::array<PathObjPtr, 3> targets{TangentTarget(*a, segmentA, reach), TangentTarget(*b, segmentB, reach),
                                            TangentTarget(*c, segmentC, reach)};
    // If a target is missing the rounds are skipped, and the result is the circle through the
    // three picked points.
    const bool reducible = targets[0] && targets[1] && targets[2];
    const double converged = kConvergedMoves * ModelLengthTolerance();
    // The smallest move each target has made so far.
    std::array<double, 3> bestMove{kNoScore, kNoScore, kNoScore};
    for (int round = 0; reducible && round < kTangentRounds; ++round) {
        CCurve circle(-1);
        // The points have become collinear or coincident. The final call below gets the same
        // points and returns false.
        if (!circle.MakeCircle3Points(p[0], p[1], p[2]))
            break;
        bool all = true;
        // The points move while the circle stays the one made at the start of the round; the next
        // round builds a new one from all three.
        for (std::size_t i = 0; i < 3; ++i) {
            // The circle passes through the picked point; where it crosses the
            // target a second time shows how far it is from touching it.
            std::optional<PathPoint> nearest;
            double nearestDist = kNoScore;
            for (const PathPoint& hit : Meetings(circle.GetPath(), targets[i].get())) {
                const double d = std::hypot(hit.x - p[i].x, hit.y - p[i].y);
                // A hit within the length tolerance is the point itself, through which the circle
                // was drawn, and must not count as the second crossing.
                if (d > ModelLengthTolerance() && d < nearestDist) {
                    nearestDist = d;
                    nearest = hit;
                }
            }
            // A zero move counts as converged, and no later move can be smaller, so this point
            // stays fixed for the remaining rounds.
            if (!nearest) {
                bestMove[i] = 0.0;  // touching: no second crossing
            } else {
                // The touching point lies between the two crossings. On the x axis with crossings
                // at 0 and 4 the point moves to 2. On a circle the midpoint lies off the target,
                // so it is projected back onto it.
                const PathPoint mid{(nearest->x + p[i].x) / 2.0, (nearest->y + p[i].y) / 2.0};
                PathParam param{};
                PathPoint foot{};
                path_project_point(targets[i].get(), mid, &param, &foot);
                const double move = std::hypot(foot.x - p[i].x, foot.y - p[i].y);
                // A point moves only if the step is smaller than all its earlier ones, which keeps
                // it from swinging back and forth.
                if (move < bestMove[i]) {
                    p[i] = CPoint2D(foot.x, foot.y);
                    bestMove[i] = move;
                }
            }
            if (!(bestMove[i] < converged))
                all = false;
        }
        if (all)
            break;
    }
    // Runs on the points reached so far, whether they converged or the rounds ran out.
    return MakeCircle3Points(p[0], p[1], p[2]);
}
