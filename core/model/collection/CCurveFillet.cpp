// Fillet of two lines, or of a line and an arc, or two arcs: where the
// tangent arc of a given radius lies and which ends of the pieces stay.

#include "core/geometry/PointDistance.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveTransformInternal.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/collection/KindCollectionOps.h"

#include "core/geometry/path/curve/PathEval.h"
#include "core/model/collection/CollectionKindAnswers.h"

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A piece as its carrier: a line through p with unit direction u, or a circle.
struct Carrier {
    // Decides how the other fields are read: for a circle p is the centre and ux, uy stay zero;
    // for a line p is the start point and radius stays zero.
    bool circle = false;
    CPoint2D p;
    double ux = 0.0, uy = 0.0;
    // Can drop below zero once Shifted has shrunk a circle by more than its radius; Cross then
    // finds no points for it.
    double radius = 0.0;
};

// Reduces a line or arc to its endless line or full circle. An empty result covers other kinds,
// lines shorter than the tolerance (whose direction would need a division by almost zero) and arcs
// without an arc segment; ComputeFillet then takes the path route.
std::optional<Carrier> CarrierOf(CCurve& c)
{
    Carrier k;
    if (c.kind == CurveKind::Line) {
        CPoint2D s, e;
        if (!c.GetEndPoint(0, s) || !c.GetEndPoint(1, e) || PointDistance(s, e) < kModelGeomTolerance)
            return std::nullopt;
        k.p = s;
        k.ux = (e.x - s.x) / PointDistance(s, e);
        k.uy = (e.y - s.y) / PointDistance(s, e);
        return k;
    }
    if (c.kind == CurveKind::Arc) {
        CSegment seg;
        if (!c.GetSegment(seg, 0, true) || !seg.arc)
            return std::nullopt;
        k.circle = true;
        k.p = CPoint2D(seg.cx, seg.cy);
        k.radius = seg.radius;
        return k;
    }
    return std::nullopt;
}

// The carrier moved sideways by d (a line) or grown by d (a circle).
Carrier Shifted(const Carrier& k, double d)
{
    Carrier s = k;
    if (k.circle) {
        // With radius 5 and d = -8 this gives -3: no circle of radius 8 touches this one from
        // inside, and Cross turns the negative value down.
        s.radius = k.radius + d;
    } else {
        // (-uy, ux) is the left normal, so a line running along +x moves up by 2 for d = 2 and
        // down by 2 for d = -2.
        s.p.x += -k.uy * d;
        s.p.y += k.ux * d;
    }
    return s;
}

// Adds the crossings of two carriers to out without clearing it, so ComputeFillet can gather the
// points of several calls in one list. Carriers have no ends, so a point may lie off the pieces
// themselves.
void Cross(const Carrier& a, const Carrier& b, std::vector<CPoint2D>& out)
{
    if (!a.circle && !b.circle) {
        const double den = a.ux * b.uy - a.uy * b.ux;
        // Both directions are unit vectors, so den is the sine of the angle between them; near
        // zero the lines are parallel and the division below would blow up.
        if (std::fabs(den) < kModelGeomTolerance)
            return;
        // Distance along a to the crossing. With a through (0,0) along (1,0) and b through (4,-3)
        // along (0,1), den is 1 and s is 4, which gives (4,0).
        const double s = ((b.p.x - a.p.x) * b.uy - (b.p.y - a.p.y) * b.ux) / den;
        out.emplace_back(a.p.x + s * a.ux, a.p.y + s * a.uy);
        return;
    }
    if (a.circle && b.circle) {
        const double d = PointDistance(a.p, b.p);
        if (d < kModelGeomTolerance || a.radius < 0.0 || b.radius < 0.0)
            return;
        // x runs from a's centre along the line of centres to the chord through the crossings, h
        // is half that chord. Two circles of radius 5 with centres 6 apart give x = 36/12 = 3, h2
        // = 16 and h = 4.
        const double x = (d * d + a.radius * a.radius - b.radius * b.radius) / (2.0 * d);
        const double h2 = a.radius * a.radius - x * x;
        if (h2 < -kModelGeomTolerance)
            return;
        // Rounding can make h2 slightly negative for circles that just touch; the clamp keeps the
        // square root valid, and the test on h below then gives one point instead of two equal
        // ones.
        const double h = std::sqrt(std::max(0.0, h2));
        const double ex = (b.p.x - a.p.x) / d, ey = (b.p.y - a.p.y) / d;
        out.emplace_back(a.p.x + x * ex - h * ey, a.p.y + x * ey + h * ex);
        if (h > kModelGeomTolerance)
            out.emplace_back(a.p.x + x * ex + h * ey, a.p.y + x * ey - h * ex);
        return;
    }
    const Carrier& l = a.circle ? b : a;
    const Carrier& c = a.circle ? a : b;
    if (c.radius < 0.0)
        return;
    // The foot of the circle's centre on the line; the crossings lie h to either side of it, with
    // the same treatment of tangency as for two circles.
    const double t0 = (c.p.x - l.p.x) * l.ux + (c.p.y - l.p.y) * l.uy;
    const CPoint2D f(l.p.x + t0 * l.ux, l.p.y + t0 * l.uy);
    const double h2 = c.radius * c.radius - PointDistance(f, c.p) * PointDistance(f, c.p);
    if (h2 < -kModelGeomTolerance)
        return;
    const double h = std::sqrt(std::max(0.0, h2));
    out.emplace_back(f.x - h * l.ux, f.y - h * l.uy);
    if (h > kModelGeomTolerance)
        out.emplace_back(f.x + h * l.ux, f.y + h * l.uy);
}

// Empty for an empty list; of points equally far from m the earliest wins.
std::optional<CPoint2D> Nearest(const std::vector<CPoint2D>& pts, const CPoint2D& m)
{
    std::optional<CPoint2D> best;
    for (const CPoint2D& p : pts)
        if (!best || PointDistance(p, m) < PointDistance(*best, m))
            best = p;
    return best;
}

// The carrier's closest point to q. For a fillet centre this is the tangent point: with a circle
// of radius 5 about (0,0), a centre at (8,0) gives (5,0). On a line the result may lie beyond the
// piece's ends.
CPoint2D Foot(const Carrier& k, const CPoint2D& q)
{
    if (k.circle) {
        const double d = PointDistance(k.p, q);
        // From the circle's own centre no direction is nearer than another, and the scaling below
        // would divide by zero.
        if (d < kModelGeomTolerance)
            return k.p;
        return CPoint2D(k.p.x + (q.x - k.p.x) * k.radius / d, k.p.y + (q.y - k.p.y) * k.radius / d);
    }
    const double t = (q.x - k.p.x) * k.ux + (q.y - k.p.y) * k.uy;
    return CPoint2D(k.p.x + t * k.ux, k.p.y + t * k.uy);
}

// Parameter of a point of the piece along its own path.
std::optional<PathParam> ParamOn(CCurve& c, const CPoint2D& q)
{
    PathParam param{};
    PathPoint foot{};
    PathObj* p = c.GetPath(0);
    if (!p || !path_project_point(p, {q.x, q.y}, &param, &foot))
        return std::nullopt;
    // The projection gives a nearest point even for a q away from the path, so a foot that is not
    // q itself means q is off the piece.
    if (std::hypot(foot.x - q.x, foot.y - q.y) > kModelGeomTolerance)
        return std::nullopt;
    return param;
}

// The span decides first; t only orders points within one span.
bool ParamGreater(const PathParam& a, const PathParam& b)
{
    return a.span != b.span ? a.span > b.span : a.t > b.t;
}

// 1 when the piece's start stays, 0 when its end stays. The pick marks the side to keep: on a line
// from (0,0) to (10,0) with the corner at (6,0), a pick at x = 2 comes before the corner, so the
// start stays.
int KeepStart(CCurve& c, const CPoint2D& corner, const PathParam& pick)
{
    CPoint2D s, e;
    c.GetEndPoint(0, s);
    c.GetEndPoint(1, e);
    if (PointDistance(corner, s) < kModelGeomTolerance)
        return 0;
    if (PointDistance(corner, e) < kModelGeomTolerance)
        return 1;
    if (auto at = ParamOn(c, corner))
        return ParamGreater(*at, pick) ? 1 : 0;
    // The corner is off the piece, which therefore has to be lengthened to it: the farther end
    // stays. For a line from (0,0) to (10,0) and a corner at (12,0) that is the start.
    return PointDistance(corner, s) >= PointDistance(corner, e) ? 1 : 0;
}

// Whether q lies on the piece between its kept end and the corner.
bool OnWorkingPart(CCurve& c, const Carrier& k, const CPoint2D& q, const CPoint2D& corner, int keepStart)
{
    CPoint2D kept;
    if (!c.GetEndPoint(keepStart ? 0 : 1, kept))
        return false;
    // Only lines are measured below; an arc piece rules out no centre.
    if (k.circle)
        return true;
    // The dot product is left undivided and so compared with the squared length. Kept end (0,0)
    // and corner (10,0) give 70 for q at x = 7, within 0 to 100, but 120 for x = 12, which is
    // refused.
    const double along = (q.x - kept.x) * (corner.x - kept.x) + (q.y - kept.y) * (corner.y - kept.y);
    const double len2 = PointDistance(kept, corner) * PointDistance(kept, corner);
    return along >= -kModelGeomTolerance && along <= len2 + kModelGeomTolerance;
}

std::optional<CPoint2D> NearestIn(const CPointList& pts, const CPoint2D& m)
{
    std::vector<CPoint2D> v;
    for (const auto& p : pts)
        v.push_back(*p);
    return Nearest(v, m);
}

// The working copy of a piece: a polyline with its runs of short segments
// fitted by arcs, anything else running from its kept end to the corner.
std::unique_ptr<CCurve> WorkingCopy(CCurve& piece, const CPoint2D& corner, int keepStart)
{
    auto copy = std::make_unique<CCurve>(-1);
    copy->Copy(piece);
    if (piece.kind == CurveKind::Polyline)
        FitArcs(*copy, ModelLengthTolerance() / 2.0);
    else
        copy->MoveEndTo(corner, keepStart ? 1 : 0);
    return copy;
}

// The offsets of a working copy to both sides; a polyline's offsets run on
// straight past both ends so that the other piece's offsets can meet them.
void OffsetBothWays(CCurve& copy, double r, CQVKCurves& out)
{
    // Which side the fillet's centre lies on is not known yet, so both offsets are made and the
    // choice falls later among their crossings.
    copy.OffsetByDistance(out, r, false);
    copy.OffsetByDistance(out, -r, false);
    if (copy.kind != CurveKind::Polyline)
        return;
    for (int i = 0; i < out.GetSize(); ++i) {
        CCurve longer(-1);
        // An offset that cannot be extended stays in the list at its own length.
        if (!MakeExtendedPolyline(longer, *out.GetAt(i), -1.0))
            continue;
        out.GetAt(i)->Copy(longer);
    }
}

}  // namespace

bool CKindCollectionOps::MakeFilletPiece(CCurve&, CCurve&, int) const
{
    return false;
}

// Curved kinds fillet as the polyline they are drawn with.
bool DrawnPathFilletPiece(CCurve& piece, CCurve& source)
{
    PathObj* p = source.GetPath();
    if (!p)
        return false;
    // Done only once a drawn path is found, so a failure leaves piece as it was. The path is
    // cloned because source keeps its own.
    piece.Clear(false, false);
    piece.SetPath(path_clone(p), false, CurveKind::Polyline);
    return true;
}

// The source's kind picks the rule; this entity only receives the result.
bool CCurve::MakeFilletPiece(CCurve& source, int segment)
{
    return GetKindCollectionOps(source.kind).MakeFilletPiece(*this, source, segment);
}

// Rounds the vertex between segment i and the one after it, the last segment being followed by
// segment 0. Both must be straight. The list is changed only after the fillet and its arc have
// been worked out, so a refusal before that leaves it intact.
bool CCurve::FilletPolylineVertex(CSegmentList& segments, int i, double r)
{
    if (kind != CurveKind::Polyline)
        return false;
    const int n = segments.GetSize();
    if (i < 0 || i >= n)
        return false;
    const int next = i + 1 < n ? i + 1 : 0;
    CSegment* first = segments.GetAt(i);
    CSegment* second = segments.GetAt(next);
    if (!first || !second || first->arc || second->arc || next == i)
        return false;
    CCurve a(-1), b(-1);
    a.MakeSegment(CPoint2D(first->sx, first->sy), CPoint2D(first->ex, first->ey), CurveKind::Line);
    b.MakeSegment(CPoint2D(second->sx, second->sy), CPoint2D(second->ex, second->ey), CurveKind::Line);
    int tangentA = 0, tangentB = 0, keepA = 0, keepB = 0;
    CPoint2D centre, pointA, pointB, corner;
    // Midpoints stand in for user picks: they put the midpoint used for choosing a centre inside
    // the angle of the two segments.
    const CPoint2D pickA((first->sx + first->ex) / 2.0, (first->sy + first->ey) / 2.0);
    const CPoint2D pickB((second->sx + second->ex) / 2.0, (second->sy + second->ey) / 2.0);
    // The distance test also turns down a radius below the length tolerance, for which
    // ComputeFillet succeeds with both points on the corner.
    if (!a.ComputeFillet(b, pickA, pickB, r, tangentA, tangentB, centre, pointA, pointB, keepA, keepB, corner) ||
        PointDistance(pointA, pointB) < ModelLengthTolerance())
        return false;
    CCurve arc(-1);
    CSegment arcSegment;
    if (!arc.MakeMinorArcStartCenterEnd(pointA, centre, pointB) || !arc.GetSegment(arcSegment, 0, true))
        return false;
    // The segments are cut back to the tangent points, leaving the gap that the arc fills; their
    // midpoints depend on the moved ends and must be refreshed.
    first->ex = pointA.x;
    first->ey = pointA.y;
    first->UpdateMidPoint();
    second->sx = pointB.x;
    second->sy = pointB.y;
    second->UpdateMidPoint();
    arcSegment.UpdateMidPoint();
    return segments.InsertCopy(next, arcSegment);
}

bool CCurve::CanFillet() const
{
    using namespace CurveKind;
    // ComputeFillet asks this of its own entity only, not of b. Just lines and arcs have a
    // carrier; the other three kinds go through ComputeFilletOfPaths.
    return kind == Line || kind == Arc || kind == Polyline || kind == Spline || kind == EllipticalArc;
}

// Segments (0,0)-(10,0) and (10,0)-(10,10) picked at their middles with r = 2 have the corner
// (10,0) and possible centres (8,2), (8,-2), (12,2) and (12,-2). Only (8,2) has both feet on the
// kept parts, so the tangent points are (8,0) and (10,2). Outputs may be partly filled when the
// result is false.
bool CCurve::ComputeFillet(CCurve& b, CPoint2D pickA, CPoint2D pickB, double r, int& tangentA, int& tangentB,
                           CPoint2D& centre, CPoint2D& pointA, CPoint2D& pointB, int& keepStartA, int& keepStartB,
                           CPoint2D& corner)
{
    tangentA = 0;
    tangentB = 0;
    if (!CanFillet())
        return false;
    const auto ka = CarrierOf(*this);
    const auto kb = CarrierOf(b);
    if (!ka || !kb)
        return ComputeFilletOfPaths(b, pickA, pickB, r, tangentA, tangentB, centre, pointA, pointB, keepStartA,
                                    keepStartB, corner);
    PathParam ta{}, tb{};
    PathPoint fa{}, fb{};
    if (!GetPath(0) || !b.GetPath(0) || !path_project_point(GetPath(0), {pickA.x, pickA.y}, &ta, &fa) ||
        !path_project_point(b.GetPath(0), {pickB.x, pickB.y}, &tb, &fb))
        return false;
    pickA = CPoint2D(fa.x, fa.y);
    pickB = CPoint2D(fb.x, fb.y);
    // Carriers can cross twice and several centres can fit; the one nearest this midpoint of the
    // projected picks is taken, for the corner and the centre alike.
    const CPoint2D m((pickA.x + pickB.x) / 2.0, (pickA.y + pickB.y) / 2.0);
    std::vector<CPoint2D> crossings;
    Cross(*ka, *kb, crossings);
    const auto I = Nearest(crossings, m);
    if (!I)
        return false;
    corner = *I;
    keepStartA = KeepStart(*this, corner, ta);
    keepStartB = KeepStart(b, corner, tb);
    // Too small a radius means a sharp corner: success with all points on the corner and both
    // tangent flags still 0.
    if (r < ModelLengthTolerance()) {
        centre = pointA = pointB = corner;
        return true;
    }
    // A centre lies r away from both carriers, hence on a shifted copy of each; trying both signs
    // on both covers every side.
    std::vector<CPoint2D> centres;
    for (const double da : {r, -r})
        for (const double db : {r, -r})
            Cross(Shifted(*ka, da), Shifted(*kb, db), centres);
    // Only centres whose tangent points lie on the parts that stay.
    std::vector<CPoint2D> usable;
    for (const CPoint2D& c : centres)
        if (OnWorkingPart(*this, *ka, Foot(*ka, c), corner, keepStartA) &&
            OnWorkingPart(b, *kb, Foot(*kb, c), corner, keepStartB))
            usable.push_back(c);
    // When no centre passes the test, the nearest of all of them is used rather than giving up.
    const auto C = Nearest(usable.empty() ? centres : usable, m);
    if (!C)
        return false;
    centre = *C;
    pointA = Foot(*ka, centre);
    pointB = Foot(*kb, centre);
    tangentA = 1;
    tangentB = 1;
    return true;
}

// The route for pieces without a simple carrier: the centre comes from crossing real offset
// curves, the tangent points from a circle drawn about it. The results mean the same as in
// ComputeFillet.
bool CCurve::ComputeFilletOfPaths(CCurve& b, CPoint2D pickA, CPoint2D pickB, double r, int& tangentA, int& tangentB,
                                  CPoint2D& centre, CPoint2D& pointA, CPoint2D& pointB, int& keepStartA,
                                  int& keepStartB, CPoint2D& corner)
{
    // Serves only as a check that both pieces have two ends; the points are not used further on.
    CPoint2D ends[4];
    if (!GetEndPoint(0, ends[0]) || !GetEndPoint(1, ends[1]) || !b.GetEndPoint(0, ends[2]) ||
        !b.GetEndPoint(1, ends[3]))
        return false;
    PathParam ta{}, tb{};
    PathPoint fa{}, fb{};
    if (!GetPath(0) || !b.GetPath(0) || !path_project_point(GetPath(0), {pickA.x, pickA.y}, &ta, &fa) ||
        !path_project_point(b.GetPath(0), {pickB.x, pickB.y}, &tb, &fb))
        return false;
    const CPoint2D m((fa.x + fb.x) / 2.0, (fa.y + fb.y) / 2.0);
    CPointList crossings;
    GetIntersections(*this, b, crossings, IntersectMode::General);
    const auto I = NearestIn(crossings, m);
    if (!I)
        return false;
    corner = *I;
    keepStartA = KeepStart(*this, corner, ta);
    keepStartB = KeepStart(b, corner, tb);
    if (r < ModelLengthTolerance()) {
        centre = pointA = pointB = corner;
        return true;
    }
    // Needs the corner and the kept ends found above, since all but polylines are first run to the
    // corner. Offsets and tangent points are taken from these copies.
    const auto workA = WorkingCopy(*this, corner, keepStartA);
    const auto workB = WorkingCopy(b, corner, keepStartB);
    CQVKCurves offsetsA, offsetsB;
    OffsetBothWays(*workA, r, offsetsA);
    OffsetBothWays(*workB, r, offsetsB);
    CPointList centres;
    for (int i = 0; i < offsetsA.GetSize(); ++i)
        for (int j = 0; j < offsetsB.GetSize(); ++j)
            GetIntersections(*offsetsA.GetAt(i), *offsetsB.GetAt(j), centres, IntersectMode::Plain);
    const auto C = NearestIn(centres, m);
    if (!C)
        return false;
    centre = *C;
    CCurve circle(-1);
    // A circle of exactly r would only touch the pieces, and rounding could lose that contact; the
    // small excess turns it into proper crossings.
    circle.MakeCircle(centre.x, centre.y, r + kModelGeomTolerance);
    CPointList crossA, crossB;
    GetIntersections(circle, *workA, crossA, IntersectMode::Plain);
    GetIntersections(circle, *workB, crossB, IntersectMode::Plain);
    const auto touchA = NearestIn(crossA, m);
    const auto touchB = NearestIn(crossB, m);
    if (!touchA || !touchB)
        return false;
    const auto tangentPoint = [&](CCurve& work, const CPoint2D& touch) -> std::optional<CPoint2D> {
        PathParam param{};
        PathPoint foot{};
        if (!path_project_point(work.GetPath(0), {touch.x, touch.y}, &param, &foot))
            return std::nullopt;
        // The slightly larger circle crosses the piece on both sides of the
        // tangency, sqrt(2 r 1e-7) away from it: the foot of the centre is the
        // tangency itself when it lies among those crossings.
        PathPoint centreFoot{};
        // Twice the distance from the tangency to a crossing, plus the length tolerance: for r =
        // 10 the root is about 0.0014, so the first term is about 0.0028.
        const double spread = 2.0 * std::sqrt(2.0 * r * kModelGeomTolerance) + ModelLengthTolerance();
        if (path_project_point(work.GetPath(0), {centre.x, centre.y}, &param, &centreFoot) &&
            std::hypot(centreFoot.x - foot.x, centreFoot.y - foot.y) <= spread)
            return CPoint2D(centreFoot.x, centreFoot.y);
        // The point nearest the centre lies elsewhere on the path, so the crossing itself serves
        // as the tangent point.
        return CPoint2D(foot.x, foot.y);
    };
    const auto onA = tangentPoint(*workA, *touchA);
    if (!onA)
        return false;
    pointA = *onA;
    // Set before the second piece is tried, so tangentA can be 1 although the function returns
    // false; the flags count only with a true result.
    tangentA = 1;
    const auto onB = tangentPoint(*workB, *touchB);
    if (!onB)
        return false;
    pointB = *onB;
    tangentB = 1;
    return true;
}
