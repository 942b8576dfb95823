// Second-family grips (midpoints, centres, direction and size handles that
// move or reshape an entity as a whole) and the two radius grips of an arc.
// As with the first family, a builder that refuses the new geometry leaves
// the entity as it was before the move.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveGripsInternal.h"
#include "core/model/entities/CCurveTransformInternal.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/KindOps.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/entities/EntityKindAnswers.h"

#include "core/geometry/CViewMapping.h"
#include "core/geometry/PointDistance.h"
#include "core/geometry/path/curve/PathEval.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kRadToDeg = 180.0 / kPi;
// The ellipse's axis handles sit at this fraction of the first semi-axis.
constexpr double kEllipseAxisHandle = 0.7;
// A point's label handle: this many pixels from the point on screen, or this
// drawing length without a view.
constexpr int32_t kPointLabelHandlePixels = 50;
constexpr double kPointLabelHandleLength = 100.0;
// Radius grips carry their direction in thousandths of a radian.
constexpr double kGripAngleScale = 1000.0;

double Direction(const CPoint2D& from, const CPoint2D& to)
{
    return std::atan2(to.y - from.y, to.x - from.x);
}

bool IsArcVertex(const PathVertex& v)
{
    return std::fabs(v.bulge) > kModelGeomTolerance;
}

}  // namespace

// Segment midpoints of one polyline path; all active below the limit, else
// only those of arc segments.
void AppendSegmentMidpoints(CCurve& c, PathObj* p, CPointList& list)
{
    std::vector<CSegment> segments;
    if (!p || !c.GetSegments(segments, true, p))
        return;
    const bool all = static_cast<int>(segments.size()) < PolylineMidpointLimit();
    for (const CSegment& s : segments) {
        if (s.arc)
            list.AddPoint(s.mx, s.my, 1);
        else
            list.AddPoint((s.sx + s.ex) / 2.0, (s.sy + s.ey) / 2.0, all ? 1 : 0);
    }
}

// The smart shape's corner-size handles: each on the side its size runs
// along, at the size (limited as the outline limits it) from the corner.
void AppendSmartShapeHandles(CCurve& c, CPointList& list)
{
    const CSmartShapeData* d = c.GetSmartShapeData();
    if (!d || d->corners.GetSize() != 4)
        return;
    const int type = d->shapeWord;
    const int hNeighbour[4] = {1, 0, 3, 2};
    const int vNeighbour[4] = {3, 2, 1, 0};
    for (int k = 0; k < 4; ++k) {
        const CPoint2D& p = *d->corners.GetAt(k);
        const CPoint2D& h = *d->corners.GetAt(hNeighbour[k]);
        const CPoint2D& v = *d->corners.GetAt(vNeighbour[k]);
        const double hLen = PointDistance(p, h), vLen = PointDistance(p, v);
        const double dx =
            std::min(d->cornerDx[static_cast<std::size_t>(k)], std::max(0.0, std::fabs(h.x - p.x) / 2.0 - 1.0));
        const double dy =
            std::min(d->cornerDy[static_cast<std::size_t>(k)], std::max(0.0, std::fabs(v.y - p.y) / 2.0 - 1.0));
        const bool active = k == 2 || type == 0 || (k == 1 && type == 2) || (k == 3 && type == 1);
        const uint8_t f = active ? 1 : 0;
        if (hLen > 0.0)
            list.AddPoint(p.x + (h.x - p.x) * dx / hLen, p.y + (h.y - p.y) * dx / hLen, f);
        else
            list.AddPoint(p.x, p.y, f);
        if (vLen > 0.0)
            list.AddPoint(p.x + (v.x - p.x) * dy / vLen, p.y + (v.y - p.y) * dy / vLen, f);
        else
            list.AddPoint(p.x, p.y, f);
    }
    const CPoint2D& c0 = *d->corners.GetAt(0);
    const CPoint2D& c1 = *d->corners.GetAt(1);
    const CPoint2D& c3 = *d->corners.GetAt(3);
    list.AddPoint((c0.x + c1.x) / 2.0, (c0.y + c3.y) / 2.0);
}

void AppendEllipseHandles(CCurve& c, CPointList& list)
{
    auto g = EllipseOfCurve(c);
    if (!g)
        return;
    const double co = std::cos(g->rotation), si = std::sin(g->rotation);
    const double h = kEllipseAxisHandle * g->a;
    list.AddPoint(g->centre.x, g->centre.y);
    list.AddPoint(g->centre.x + h * co, g->centre.y + h * si);
    list.AddPoint(g->centre.x - h * co, g->centre.y - h * si);
    if (c.kind != CurveKind::EllipticalArc)
        return;
    const CEllipticalArcData* d = c.GetEllipticalArcData();
    if (!d)
        return;
    for (double t : {d->startAngle, d->endAngle}) {
        const double lx = g->a * std::cos(t), ly = g->b * std::sin(t);
        list.AddPoint(g->centre.x + lx * co - ly * si, g->centre.y + lx * si + ly * co);
    }
}

namespace {

// The parameter of the ellipse point in the direction `u` from the centre
// (u measured from the first axis), within a quarter turn of u.
double EllipseParamOfDirection(double u, double r1, double r2)
{
    if (r2 == 0.0)
        return u;
    double t = std::atan((r1 / r2) * std::tan(u));
    for (int guard = 0; guard < 8 && std::fabs(t - u) > kPi / 2.0; ++guard)
        t += t < u ? kPi : -kPi;
    return t;
}

bool SegmentCountShrank(CCurve& c, std::size_t before)
{
    return static_cast<std::size_t>(c.get_num_tratti_curve(c.GetPath(1))) < before;
}

}  // namespace

// The old path is kept aside as the fallback rather than copying the whole
// entity: a drag step on a long polyline then costs one pass over its vertices.
void MovePolylineSegment(CCurve& c, double px, double py, int index, double dx, double dy, CVisitTracker* store)
{
    std::vector<PathVertex> v = PolylineVertexList(c.GetPath(1));
    if (v.size() < 2 || static_cast<std::size_t>(index) + 1 >= v.size())
        return;
    const std::size_t segments = v.size() - 1;
    const std::size_t i = static_cast<std::size_t>(index);
    // Beyond the limit only arcs bend: straight segments offer no handle.
    if (static_cast<int>(segments) > PolylineMidpointLimit() && !IsArcVertex(v[i]))
        return;
    MoveSegmentInList(v, i, px, py, dx, dy, store);
    PathObjPtr old(c.path.release());
    c.path.reset(PolylinePathOf(v));
    if (!c.path || SegmentCountShrank(c, segments)) {
        c.path = std::move(old);
        return;
    }
    c.UpdatePathBox();
}

void MoveSplineTangent(CCurve& c, int index, double dx, double dy, const GripMoveOutputs& out)
{
    CSplineData* d = c.GetSplineData();
    if (!d || !d->hasTangents || index > 1)
        return;
    double tx = 0.0, ty = 0.0;
    if (index == 0) {
        d->startTangentX -= dx;
        d->startTangentY -= dy;
        tx = d->startTangentX;
        ty = d->startTangentY;
    } else {
        d->endTangentX += dx;
        d->endTangentY += dy;
        tx = d->endTangentX;
        ty = d->endTangentY;
    }
    c.MakeSplineWithTangents(nullptr, d->startTangentX, d->startTangentY, d->endTangentX, d->endTangentY);
    if (out.status) {
        // 0.0 - t rather than -t: a tangent along the axis reads 180, not -180.
        char text[96];
        std::snprintf(text, sizeof text, " - Spline: tangent angle  = %.2f\u00b0",
                      std::atan2(0.0 - ty, 0.0 - tx) * kRadToDeg);
        *out.status = text;
    }
}

void MoveEllipseHandle(CCurve& c, const CCurve& copy, const CPoint2D& p, int index, const GripMoveOutputs& out)
{
    CCurve& src = const_cast<CCurve&>(copy);
    auto g = EllipseOfCurve(src);
    if (!g)
        return;
    const CPoint2D oldCentre = g->centre;
    const CEllipticalArcData* d = src.GetEllipticalArcData();
    double start = d ? d->startAngle : 0.0;
    double end = d ? d->endAngle : 0.0;
    if (index == 0)
        g->centre = p;
    else if ((index == 1 || index == 2) && PointDistance(g->centre, p) > kModelGeomTolerance)
        g->rotation = Direction(g->centre, p);
    else if (index == 3 || index == 4) {
        const double t = EllipseParamOfDirection(Direction(g->centre, p) - g->rotation, g->a, g->b);
        (index == 3 ? start : end) = t;
    }
    if (c.kind == CurveKind::EllipticalArc && d)
        c.MakeEllipticalArc(g->centre.x, g->centre.y, g->a, g->b, g->rotation, start, end, true, true);
    else
        c.MakeEllipse(g->centre.x, g->centre.y, g->a, g->b, g->rotation);
    SetGuideLine(out.guide, oldCentre, p);
    SetOutputPoint(out.anchor, g->centre);
}

void MovePointLabel(CCurve& c, const CPoint2D& p, const GripMoveOutputs& out)
{
    const CPointData* d = c.GetPointData();
    if (!d)
        return;
    const CPointData keep = *d;
    const CPoint2D at = keep.position;
    c.SetAsPoint(at.x, at.y, keep.displayMode, keep.displayWord, keep.size, keep.label, Direction(at, p));
    SetGuideLine(out.guide, at, p);
}

void MoveSmartShapeHandle(CCurve& c, const CPoint2D& p, int index, double dx, double dy)
{
    CSmartShapeData* d = c.GetSmartShapeData();
    if (!d || d->corners.GetSize() != 4)
        return;
    if (index >= 0 && index <= 7) {
        const std::size_t k = static_cast<std::size_t>(index / 2);
        const CPoint2D& corner = *d->corners.GetAt(static_cast<int>(k));
        if (index % 2 == 0)
            d->cornerDx[k] = std::fabs(p.x - corner.x);
        else
            d->cornerDy[k] = std::fabs(p.y - corner.y);
    } else if (index == 8) {
        for (auto& corner : d->corners) {
            corner->x += dx;
            corner->y += dy;
        }
    }
    const auto copySizes = [d](std::size_t to, std::size_t from) {
        d->cornerDx[to] = d->cornerDx[from];
        d->cornerDy[to] = d->cornerDy[from];
    };
    switch (d->shapeWord) {
    case 1:
        copySizes(1, 2);
        copySizes(0, 3);
        break;
    case 2:
        copySizes(0, 1);
        copySizes(3, 2);
        break;
    case 3:
        copySizes(0, 2);
        copySizes(1, 2);
        copySizes(3, 2);
        break;
    default: break;
    }
    c.FreePaths();
    c.InvalidateCache();
}

void TurnTextHandle(CCurve& c, const CPoint2D& p)
{
    auto f = TextFieldsOf(c);
    if (!f)
        return;
    const double len = PointDistance(*f->insertPoint, p);
    if (len <= kModelGeomTolerance)
        return;
    *f->angle = Direction(*f->insertPoint, p);
    *f->width = len;
    RebuildTextGeometry(c);
}

namespace {

// The position of second-family grip `index` without building the whole list
// where one segment tells it (the midpoint of polyline and frame segments).
std::optional<CPoint2D> SecondaryGripAt(CCurve& c, int index, CDrawContext* context)
{
    if ((c.kind == CurveKind::Polyline || c.kind == CurveKind::MultilineText) && c.GetGripPoints().GetSize() == 0) {
        CSegment seg;
        if (!c.GetSegment(seg, index, true, c.GetPath(1)))
            return std::nullopt;
        if (seg.arc)
            return CPoint2D(seg.mx, seg.my);
        return CPoint2D((seg.sx + seg.ex) / 2.0, (seg.sy + seg.ey) / 2.0);
    }
    c.GetSecondaryGripPoints(context);
    if (index >= c.GetGripPoints().GetSize())
        return std::nullopt;
    return *c.GetGripPoints().GetAt(index);
}
}  // namespace

// Lines, construction lines and rays: their midpoint.
void AppendMidpointHandle(CCurve& c, CPointList& list)
{
    CPoint2D s, e;
    if (c.GetEndPoint(0, s, c.GetPath(1)) && c.GetEndPoint(1, e, c.GetPath(1)))
        list.AddPoint((s.x + e.x) / 2.0, (s.y + e.y) / 2.0);
}

// Texts and attributes: the handle that turns and stretches them.
void AppendTextTurnHandle(CCurve& c, CPointList& list)
{
    if (auto f = TextFieldsOf(c))
        list.AddPoint(f->insertPoint->x + *f->width * std::cos(*f->angle),
                      f->insertPoint->y + *f->width * std::sin(*f->angle));
}

// Lines, construction lines and rays move as a whole by the handle's move.
void MoveByMidpointHandle(CCurve& c, double dx, double dy)
{
    CPoint2D s, e;
    if (c.GetEndPoint(0, s, c.GetPath(1)) && c.GetEndPoint(1, e, c.GetPath(1)))
        RemakeTwoPoint(c, CPoint2D(s.x + dx, s.y + dy), CPoint2D(e.x + dx, e.y + dy));
}

// The arc's middle, then its centre.
void AppendArcHandles(CCurve& c, CPointList& list)
{
    CSegment seg;
    if (c.GetSegment(seg, 0, true, c.GetPath(1)) && seg.arc) {
        list.AddPoint(seg.mx, seg.my);
        list.AddPoint(seg.cx, seg.cy);
    }
}

void AppendCircleCentreHandle(CCurve& c, CPointList& list)
{
    if (auto g = CircleOf(c))
        list.AddPoint(g->centre.x, g->centre.y);
}

// The ends of the spline's tangents, when it has them.
void AppendSplineTangentHandles(CCurve& c, CPointList& list)
{
    if (const CSplineData* d = c.GetSplineData(); d && d->hasTangents && d->points.GetSize() > 0) {
        const CPoint2D& first = *d->points.GetAt(0);
        const CPoint2D& last = *d->points.GetAt(d->points.GetSize() - 1);
        list.AddPoint(first.x - d->startTangentX, first.y - d->startTangentY);
        list.AddPoint(last.x + d->endTangentX, last.y + d->endTangentY);
    }
}

// A labelled point's label handle, a fixed number of pixels away in the view
// that asks (a fixed length without one).
void AppendPointLabelHandle(CCurve& c, CPointList& list, CDrawContext* context)
{
    if (const CPointData* d = c.GetPointData(); d && !d->label.empty()) {
        const double len = context && context->mapping ? context->mapping->LengthToWorld(kPointLabelHandlePixels)
                                                       : kPointLabelHandleLength;
        list.AddPoint(d->position.x + len * std::cos(d->value4), d->position.y + len * std::sin(d->value4));
    }
}

void CCurve::GetSecondaryGripPoints(CDrawContext* context)
{
    if (GetGripPoints().GetSize() > 0 || !GetPath(kind == CurveKind::SmartShape ? 0 : 1))
        return;
    GetKindOps(kind).AppendGrips(*this, GripFamily::Second, GripPoints(), context);
}

// The arc's middle bends it through the point; its centre moves it with its
// sweep kept.
void MoveArcHandle(CCurve& c, CCurve& copy, const CPoint2D& p, int index, double dx, double dy,
                   const GripMoveOutputs& outputs)
{
    CSegment seg;
    if (!copy.GetSegment(seg, 0, true, copy.GetPath(1)) || !seg.arc || index > 1)
        return;
    double radius = 0.0, sweep = 0.0, chord = 0.0;
    bool made = false;
    if (index == 0) {
        made = c.MakeArc3Points(CPoint2D(seg.sx, seg.sy), p, CPoint2D(seg.ex, seg.ey), &chord, &radius, &sweep);
    } else {
        made = c.MakeArcStartCenterAngle(CPoint2D(seg.sx + dx, seg.sy + dy), p, seg.sweep, &radius, &sweep);
        chord = std::hypot(seg.ex - seg.sx, seg.ey - seg.sy);
    }
    if (!made) {
        RestoreFromCopy(c, copy);
        return;
    }
    if (outputs.status)
        *outputs.status = ArcStatusText(radius, sweep * kRadToDeg, chord, std::fabs(radius * sweep));
    SetOutputPoint(outputs.anchor, CPoint2D(seg.cx, seg.cy));
}

// The circle's centre moves it with its radius kept.
void MoveCircleCentre(CCurve& c, CCurve& copy, const CPoint2D& p, int index)
{
    if (auto g = CircleOf(copy); g && index == 0 && !c.MakeCircleCenterRadius(p, g->radius))
        RestoreFromCopy(c, copy);
}

// A multi-line text's frame segment moves like a polyline's; the text is
// laid out again inside the moved frame.
void MoveMultilineTextSegment(CCurve& c, const CPoint2D& p, int index, double dx, double dy, CVisitTracker* store)
{
    MovePolylineSegment(c, p.x, p.y, index, dx, dy, store);
    CCurve scratch(-1);
    scratch.Copy(c);
    GetKindOps(c.kind).RebuildFromCopy(c, scratch);
}

void CCurve::MoveSecondaryGripPoint(double x, double y, int index, CDrawContext* context,
                                    const GripMoveOutputs& outputs, CVisitTracker* store)
{
    if (index < 0 || !GetPath(kind == CurveKind::SmartShape ? 0 : 1))
        return;
    const CPoint2D p(x, y);
    double dx = 0.0, dy = 0.0;
    if (const auto g = SecondaryGripAt(*this, index, context)) {
        dx = x - g->x;
        dy = y - g->y;
    }
    const CKindOps& ops = GetKindOps(kind);
    CCurve copy(-1);
    const bool fromCopy = ops.GripMoveRebuilds();
    if (fromCopy)
        copy.Copy(*this);
    const uint16_t keptFlags = flags;
    const int16_t keptErase = eraseMark;
    ops.MoveGrip(*this, copy,
                 GripMove{.family = GripFamily::Second,
                          .index = index,
                          .to = p,
                          .dx = dx,
                          .dy = dy,
                          .context = context,
                          .outputs = outputs,
                          .store = store});
    if (fromCopy) {
        flags = keptFlags;
        eraseMark = keptErase;
    }
    if (kind == CurveKind::MultilineText)
        SetSelected(true, 0);
    FreeDerivedPath();
    InvalidateCache();
}

// --- arc radius grips -----------------------------------------------------------------------------

bool CCurve::GetArcRadiusGripPoints(CPointList& list, bool clear)
{
    if (clear)
        list.RemoveAll();
    if (!GetPath(1))
        return false;
    CSegment seg;
    if (kind == CurveKind::Arc && GetSegment(seg, 0, true, GetPath(1)) && seg.arc) {
        for (double f : {0.25, 0.75}) {
            const double t = seg.startAngle + f * seg.sweep;
            const int i = list.AddPoint(seg.cx + seg.radius * std::cos(t), seg.cy + seg.radius * std::sin(t));
            list.GetAt(i)->tag2 = static_cast<int32_t>(std::trunc(kGripAngleScale * t));
        }
    }
    return true;
}

void CCurve::MoveArcRadiusGrip(double x, double y, int index, CDrawContext*, CCurve*, std::string* status,
                               CPoint2D* anchor, CPoint2D* centre)
{
    if (index < 0)
        return;
    SetEdited(true);
    CSegment seg;
    if (kind != CurveKind::Arc || !GetPath(1) || !GetSegment(seg, 0, true, GetPath(1)) || !seg.arc)
        return;
    const CPoint2D c(seg.cx, seg.cy);
    const double r = PointDistance(c, CPoint2D(x, y));
    SetOutputPoint(anchor, c);
    SetOutputPoint(centre, c);
    // No arc of no radius: the old one stays.
    if (r < kModelGeomTolerance)
        return;
    const uint16_t keptFlags = flags;
    const int16_t keptErase = eraseMark;
    Clear(false, false);
    BeginPolyline(c.x + r * std::cos(seg.startAngle), c.y + r * std::sin(seg.startAngle));
    AddArc(c.x, c.y, r, seg.startAngle, seg.sweep, seg.sweep >= 0.0 ? 1 : -1, false);
    kind = CurveKind::Arc;
    flags = keptFlags;
    eraseMark = keptErase;
    InvalidateCache();
    if (status) {
        CSegment now;
        double chord = 0.0;
        if (GetSegment(now, 0, true, GetPath(1)))
            chord = std::hypot(now.ex - now.sx, now.ey - now.sy);
        *status = ArcStatusText(r, std::fabs(seg.sweep) * kRadToDeg, chord, std::fabs(seg.sweep * r));
    }
}
