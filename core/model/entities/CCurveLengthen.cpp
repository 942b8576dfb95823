// Changing an entity's length: by a distance, by an angle, to a total sweep, or
// to a picked point. Lines, arcs, open polylines and elliptical arcs.

#include "core/geometry/PointDistance.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/KindOps.h"
#include "core/model/base/ModelTolerance.h"

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathFlatten.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

}  // namespace

// Cuts a polyline path at the point nearest to q, keeping the part before it
// (keepStart) or after it.
bool TrimPolylineAt(CCurve& c, const PathPoint& q, bool keepStart)
{
    PathObj* p = c.GetPath(1);
    if (!p || p->kind != PATH_POLYLINE)
        return false;
    PathParam param{};
    PathPoint foot{};
    if (!path_project_point(p, q, &param, &foot))
        return false;
    const bool trimmed = keepStart ? path_poly_trim(p, nullptr, &param) : path_poly_trim(p, &param, nullptr);
    if (!trimmed)
        return false;
    c.UpdatePathBox(p);
    c.InvalidateCache();
    return true;
}

// Rebuilds a polyline from its segments, the first one possibly changed.
void RebuildPolyline(CCurve& c, const std::vector<CSegment>& segs)
{
    c.BeginPolyline(segs.front().sx, segs.front().sy);
    for (const CSegment& s : segs) {
        if (s.arc) {
            CSegment arc = s;
            arc.startAngle = AngleOf(s.cx, s.cy, s.sx, s.sy);
            c.AddArcFromSegment(arc, false);
        } else {
            c.AddPoint(s.ex, s.ey);
        }
    }
}

// Replaces the last segment of a polyline by the arc about the same centre
// from its start with the given sweep, or the straight segment to the point.
void ReplaceLastSegment(CCurve& c, const CSegment& last, double sweep, const PathPoint* straightEnd)
{
    c.RemoveLastVertex();
    if (straightEnd) {
        c.AddPoint(straightEnd->x, straightEnd->y);
        return;
    }
    c.AddArc(last.cx, last.cy, last.radius, AngleOf(last.cx, last.cy, last.sx, last.sy), sweep, sweep >= 0 ? 1 : -1,
             false);
}

double AngleOf(double cx, double cy, double x, double y)
{
    return std::atan2(y - cy, x - cx);
}

// The arc piece that a change of sweep acts on: the arc itself, or the first
// (at the start) or last (at the end) segment of a polyline. Nothing for other
// kinds or a straight segment there.
std::optional<CSegment> EndArc(CCurve& c, bool atEnd, int* index)
{
    std::vector<CSegment> segs;
    if (c.kind != CurveKind::Arc && c.kind != CurveKind::Polyline)
        return std::nullopt;
    if (!c.GetSegments(segs, true, c.GetPath(1)) || segs.empty())
        return std::nullopt;
    const int i = atEnd ? static_cast<int>(segs.size()) - 1 : 0;
    if (c.kind == CurveKind::Arc && segs.size() != 1)
        return std::nullopt;
    if (!segs[static_cast<std::size_t>(i)].arc)
        return std::nullopt;
    if (index)
        *index = i;
    return segs[static_cast<std::size_t>(i)];
}

// Rebuilds an arc entity or the end arc of a polyline with a new start angle
// and sweep about the same centre.
void RebuildEndArc(CCurve& c, const CSegment& arc, int index, bool atEnd, double startAngle, double sweep)
{
    if (c.kind == CurveKind::Arc) {
        const CPoint2D start(arc.cx + arc.radius * std::cos(startAngle), arc.cy + arc.radius * std::sin(startAngle));
        c.MakeArcStartCenterAngle(start, CPoint2D(arc.cx, arc.cy), sweep);
        return;
    }
    if (atEnd) {
        ReplaceLastSegment(c, arc, sweep, nullptr);
        return;
    }
    std::vector<CSegment> segs;
    c.GetSegments(segs, true, c.GetPath(1));
    CSegment& first = segs[static_cast<std::size_t>(index)];
    first.sx = arc.cx + arc.radius * std::cos(startAngle);
    first.sy = arc.cy + arc.radius * std::sin(startAngle);
    first.startAngle = startAngle;
    first.sweep = sweep;
    RebuildPolyline(c, segs);
}

bool CKindOps::CanLengthen(CCurve&) const
{
    return false;
}

bool CanLengthen(CCurve& c)
{
    return GetKindOps(c.GetKind()).CanLengthen(c);
}

bool CKindOps::LengthenBy(CCurve&, double, bool, double, double) const
{
    return false;
}

bool CCurve::Lengthen(double d, bool atEnd)
{
    const double L = GetMeasure(*this);
    const double tol = ModelLengthTolerance();
    if (!CanLengthen(*this) || !(L + d >= tol) || L < kModelGeomTolerance)
        return false;
    if (!GetKindOps(kind).LengthenBy(*this, d, atEnd, L, L + d))
        return false;
    SetGeometryChanged(true);
    return true;
}

bool CCurve::LengthenByAngle(double delta, bool atEnd)
{
    if (kind == CurveKind::EllipticalArc) {
        const std::optional<EllipsePathValues> g = EllipsePathOf(*this);
        const CEllipticalArcData* data = GetEllipticalArcData();
        if (!g || !data)
            return false;
        double span = data->endAngle - data->startAngle;
        if (span < 0.0)
            span += kTwoPi;
        if ((delta < 0.0 && -delta > span) || span + delta > kTwoPi)
            return false;
        double start = data->startAngle;
        double end = data->endAngle;
        if (atEnd)
            end += delta;
        else
            start -= delta;
        MakeEllipticalArc(g->centre.x, g->centre.y, g->a, g->b, g->rotation, start, end, true, true);
        SetGeometryChanged(true);
        return true;
    }
    int index = 0;
    const std::optional<CSegment> arc = EndArc(*this, atEnd, &index);
    if (!arc)
        return false;
    const double magnitude = std::fabs(arc->sweep);
    if ((delta < 0.0 && -delta > magnitude) || magnitude + delta > kTwoPi)
        return false;
    // A clockwise arc grows the other way.
    const double signedDelta = arc->sweep < 0.0 ? -delta : delta;
    const double sweep = arc->sweep + signedDelta;
    const double start = AngleOf(arc->cx, arc->cy, arc->sx, arc->sy);
    RebuildEndArc(*this, *arc, index, atEnd, atEnd ? start : start - signedDelta, sweep);
    SetGeometryChanged(true);
    return true;
}

bool CCurve::SetEndSweep(double sweep, bool atEnd)
{
    if (!(std::fabs(sweep) <= kTwoPi))
        return false;
    if (kind == CurveKind::EllipticalArc) {
        const std::optional<EllipsePathValues> g = EllipsePathOf(*this);
        const CEllipticalArcData* data = GetEllipticalArcData();
        if (!g || !data)
            return false;
        double start = data->startAngle;
        double end = data->endAngle;
        if (atEnd)
            end = start + sweep;
        else
            start = end - sweep;
        MakeEllipticalArc(g->centre.x, g->centre.y, g->a, g->b, g->rotation, start, end, true, true);
        SetGeometryChanged(true);
        return true;
    }
    int index = 0;
    const std::optional<CSegment> arc = EndArc(*this, atEnd, &index);
    if (!arc)
        return false;
    const double signedSweep = arc->sweep < 0.0 ? -sweep : sweep;
    const double start = AngleOf(arc->cx, arc->cy, arc->sx, arc->sy);
    const double endAngle = start + arc->sweep;
    RebuildEndArc(*this, *arc, index, atEnd, atEnd ? start : endAngle - signedSweep, signedSweep);
    SetGeometryChanged(true);
    return true;
}

int CCurve::PickEnd(double t, double x, double y)
{
    if (kind == CurveKind::Polyline || kind == CurveKind::EllipticalArc) {
        double sx = 0, sy = 0, ex = 0, ey = 0;
        if (GetEndPointXY(0, sx, sy) && GetEndPointXY(1, ex, ey))
            return PointDistance(x, y, sx, sy) >= PointDistance(x, y, ex, ey) ? 1 : 0;
    }
    return t > 0.5 ? 1 : 0;
}

std::optional<PathPoint> CKindOps::LengthenToPoint(CCurve&, double, double, bool, const PathPoint&, double,
                                                   double) const
{
    return std::nullopt;
}

// Arcs and polylines move their end segment, straight or curved, to the
// point's projection onto it (open polylines ending inside are cut there).
std::optional<PathPoint> LengthenEndSegmentToPoint(CCurve& c, double x, double y, bool atEnd, double ext)
{
    PathPoint moved{};
    std::vector<CSegment> segs;
    if (!c.GetSegments(segs, true, c.GetPath(1)) || segs.empty())
        return std::nullopt;
    const int index = atEnd ? static_cast<int>(segs.size()) - 1 : 0;
    const CSegment seg = segs[static_cast<std::size_t>(index)];
    if (seg.arc) {
        // The point's projection onto the arc's whole circle.
        const double r = PointDistance(seg.cx, seg.cy, x, y);
        if (r < kModelGeomTolerance)
            return std::nullopt;
        const double a = AngleOf(seg.cx, seg.cy, x, y);
        moved = {seg.cx + seg.radius * std::cos(a), seg.cy + seg.radius * std::sin(a)};
    } else {
        const double len = PointDistance(seg.sx, seg.sy, seg.ex, seg.ey);
        if (len < kModelGeomTolerance)
            return std::nullopt;
        const double ux = (seg.ex - seg.sx) / len, uy = (seg.ey - seg.sy) / len;
        const double u = (x - seg.sx) * ux + (y - seg.sy) * uy;
        moved = {seg.sx + u * ux, seg.sy + u * uy};
    }
    if (c.kind == CurveKind::Polyline && ext <= 0.0) {
        // Inside the path: cut it there.
        if (!TrimPolylineAt(c, moved, atEnd))
            return std::nullopt;
        return moved;
    }
    if (seg.arc) {
        const double start = AngleOf(seg.cx, seg.cy, seg.sx, seg.sy);
        const double endAngle = start + seg.sweep;
        const double target = AngleOf(seg.cx, seg.cy, moved.x, moved.y);
        // The sweep keeps the arc's turning direction.
        double sweep = atEnd ? target - start : endAngle - target;
        if (seg.sweep >= 0.0) {
            NormalizeAngleFrom(sweep, 0.0);
        } else {
            NormalizeAngleFrom(sweep, -kTwoPi);
            if (sweep >= 0.0)
                sweep -= kTwoPi;
        }
        if (std::fabs(sweep) < kModelGeomTolerance)
            return std::nullopt;
        RebuildEndArc(c, seg, index, atEnd, atEnd ? start : target, sweep);
    } else if (atEnd) {
        ReplaceLastSegment(c, seg, 0.0, &moved);
    } else {
        segs.front().sx = moved.x;
        segs.front().sy = moved.y;
        RebuildPolyline(c, segs);
    }
    return moved;
}

bool CCurve::LengthenToPoint(double x, double y, int end, CPoint2D* newEnd)
{
    const bool atEnd = end != 0;
    double px = 0, py = 0, angle = 0;
    if (!CanLengthen(*this) || !GetEndPointXY(atEnd ? 1 : 0, px, py) || !GetEndAngle(atEnd ? 1 : 0, angle))
        return false;
    if (!atEnd)
        angle += kPi;
    const double ext = PointDistance(px, py, x, y) * std::cos(AngleOf(px, py, x, y) - angle);
    const std::optional<PathPoint> moved =
        GetKindOps(kind).LengthenToPoint(*this, x, y, atEnd, PathPoint{px, py}, angle, ext);
    if (!moved)
        return false;
    if (newEnd)
        *newEnd = CPoint2D(moved->x, moved->y);
    SetGeometryChanged(true);
    return true;
}
