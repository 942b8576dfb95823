// First-family grip moves by kind: the defining points of each entity. Kinds
// rebuilt by a builder work from a copy taken before the move; a builder that
// refuses the new geometry (a circle shrunk to nothing, an arc whose three
// points fall on one line) leaves the entity as it was before that move, so a
// drag never turns an entity into an empty one.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveGripsInternal.h"
#include "core/model/entities/CCurveTransformInternal.h"
#include "core/model/entities/KindOps.h"
#include "core/model/entities/KindOpsClasses.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/entities/EntityKindAnswers.h"

#include "core/geometry/PointDistance.h"
#include "core/geometry/path/curve/PathEval.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double kRadToDeg = 180.0 / std::numbers::pi;

bool Coincide(const CPoint2D& a, const CPoint2D& b)
{
    return std::fabs(a.x - b.x) <= kModelGeomTolerance && std::fabs(a.y - b.y) <= kModelGeomTolerance;
}

}  // namespace

void MoveLineGrip(CCurve& c, const CCurve& copy, const CPoint2D& p, int index, const GripMoveOutputs& out)
{
    CCurve& src = const_cast<CCurve&>(copy);
    CPoint2D s, e;
    if (!src.GetEndPoint(0, s, src.GetPath(1)) || !src.GetEndPoint(1, e, src.GetPath(1)))
        return;
    if (index == 1) {
        if (!Coincide(p, s))
            e = p;
        SetOutputPoint(out.anchor, s);
    } else {
        if (!Coincide(p, e))
            s = p;
        SetOutputPoint(out.anchor, e);
    }
    RemakeTwoPoint(c, s, e);
}

namespace {

void MoveArcGrip(CCurve& c, const CCurve& copy, const CPoint2D& p, int index, const GripMoveOutputs& out,
                 CVisitTracker* store)
{
    CCurve& src = const_cast<CCurve&>(copy);
    CSegment seg;
    if (!src.GetSegment(seg, 0, true) || !seg.arc)
        return;
    const CPoint2D m = StoredMidpoint(store, true, CPoint2D(seg.mx, seg.my));
    const CPoint2D s(seg.sx, seg.sy);
    const CPoint2D e(seg.ex, seg.ey);
    double chord = 0.0, radius = 0.0, sweep = 0.0;
    const bool made = index == 0 ? c.MakeArc3Points(p, m, e, &chord, &radius, &sweep)
                                 : c.MakeArc3Points(s, m, p, &chord, &radius, &sweep);
    if (!made) {
        RestoreFromCopy(c, copy);
        return;
    }
    if (out.status)
        *out.status = ArcStatusText(radius, sweep * kRadToDeg, chord, std::fabs(radius * sweep));
}

void MoveCircleGrip(CCurve& c, const CCurve& copy, const CPoint2D& p, const GripMoveOutputs& out)
{
    auto g = CircleOf(const_cast<CCurve&>(copy));
    if (!g)
        return;
    if (!c.MakeCircleCenterRadius(g->centre, PointDistance(g->centre, p)))
        RestoreFromCopy(c, copy);
    SetOutputPoint(out.anchor, g->centre);
    SetOutputPoint(out.reference, g->centre);
}

void MoveSplineGrip(CCurve& c, const CPoint2D& p, int index)
{
    CSplineData* d = c.GetSplineData();
    if (!d || index >= d->points.GetSize())
        return;
    const double tol = ModelLengthTolerance();
    const int n = d->points.GetSize();
    const int last = n - 1;
    bool refused = false;
    if (index >= 1 && PointDistance(p, *d->points.GetAt(index - 1)) < tol)
        refused = true;
    if (index == 0 && n >= 2 && PointDistance(p, *d->points.GetAt(1)) < tol)
        refused = true;
    if (index < last && PointDistance(p, *d->points.GetAt(last)) < tol)
        refused = true;
    if (!refused) {
        d->points.GetAt(index)->x = p.x;
        d->points.GetAt(index)->y = p.y;
    }
    if (d->closed)
        c.MakeClosedSpline(nullptr);
    else if (d->hasTangents)
        c.MakeSplineWithTangents(nullptr, d->startTangentX, d->startTangentY, d->endTangentX, d->endTangentY);
    else
        c.MakeSplineThroughPoints(nullptr);
}

void MoveEllipseGrip(CCurve& c, const CCurve& copy, const CPoint2D& p, int index, const GripMoveOutputs& out)
{
    CCurve& src = const_cast<CCurve&>(copy);
    auto g = EllipseOfCurve(src);
    if (!g)
        return;
    const double r = PointDistance(g->centre, p);
    if (index <= 3 && r < kModelGeomTolerance) {
        // No ellipse without a semi-axis.
        RestoreFromCopy(c, copy);
        return;
    }
    if (index == 0 || index == 2)
        g->a = r;
    else if (index == 1 || index == 3)
        g->b = r;
    if (c.kind == CurveKind::EllipticalArc) {
        const CEllipticalArcData* d = src.GetEllipticalArcData();
        if (!d)
            return;
        c.MakeEllipticalArc(g->centre.x, g->centre.y, g->a, g->b, g->rotation, d->startAngle, d->endAngle, true, true);
    } else {
        c.MakeEllipse(g->centre.x, g->centre.y, g->a, g->b, g->rotation);
    }
    SetGuideLine(out.guide, g->centre, p);
    SetOutputPoint(out.anchor, g->centre);
}

void MovePointGrip(CCurve& c, const CPoint2D& p, const GripMoveOutputs& out)
{
    const CPointData* d = c.GetPointData();
    if (!d)
        return;
    const CPointData keep = *d;
    c.SetAsPoint(p.x, p.y, keep.displayMode, keep.displayWord, keep.size, keep.label, keep.value4);
    if (out.reference)
        SetGuideLine(out.guide, *out.reference, p);
}

}  // namespace

void MoveTextGrip(CCurve& c, const CPoint2D& p)
{
    if (auto f = TextFieldsOf(c)) {
        f->insertPoint->x = p.x;
        f->insertPoint->y = p.y;
        RebuildTextGeometry(c);
    }
}

void CArcKindOps::MoveGrip(CCurve& c, CCurve& copy, const GripMove& m) const
{
    if (m.family == GripFamily::First)
        MoveArcGrip(c, copy, m.to, m.index, m.outputs, m.store);
    else
        MoveArcHandle(c, copy, m.to, m.index, m.dx, m.dy, m.outputs);
}

void CCircleKindOps::MoveGrip(CCurve& c, CCurve& copy, const GripMove& m) const
{
    if (m.family == GripFamily::First)
        MoveCircleGrip(c, copy, m.to, m.outputs);
    else
        MoveCircleCentre(c, copy, m.to, m.index);
}

void CPolylineKindOps::MoveGrip(CCurve& c, CCurve&, const GripMove& m) const
{
    if (m.family == GripFamily::First)
        MovePolylineGripPoint(c, m.to.x, m.to.y, m.index, m.store);
    else
        MovePolylineSegment(c, m.to.x, m.to.y, m.index, m.dx, m.dy, m.store);
}

void CSplineKindOps::MoveGrip(CCurve& c, CCurve&, const GripMove& m) const
{
    if (m.family == GripFamily::First)
        MoveSplineGrip(c, m.to, m.index);
    else
        MoveSplineTangent(c, m.index, m.dx, m.dy, m.outputs);
}

void CEllipticKindOps::MoveGrip(CCurve& c, CCurve& copy, const GripMove& m) const
{
    if (m.family == GripFamily::First)
        MoveEllipseGrip(c, copy, m.to, m.index, m.outputs);
    else
        MoveEllipseHandle(c, copy, m.to, m.index, m.outputs);
}

void CPointKindOps::MoveGrip(CCurve& c, CCurve&, const GripMove& m) const
{
    if (m.family == GripFamily::First)
        MovePointGrip(c, m.to, m.outputs);
    else
        MovePointLabel(c, m.to, m.outputs);
}

void CCurve::MoveGripPoint(double x, double y, int index, const GripMoveOutputs& outputs, CVisitTracker* store)
{
    if (index < 0 || !GetPath(kind == CurveKind::SmartShape ? 0 : 1))
        return;
    const CKindOps& ops = GetKindOps(kind);
    const bool rebuilds = ops.GripMoveRebuilds();
    CCurve copy(-1);
    if (rebuilds)
        copy.Copy(*this);
    SetEdited(true);
    const uint16_t keptFlags = flags;
    const int16_t keptErase = eraseMark;
    ops.MoveGrip(
        *this, copy,
        GripMove{
            .family = GripFamily::First, .index = index, .to = CPoint2D(x, y), .outputs = outputs, .store = store});
    // The builders start from a cleared entity; the drag keeps it selected
    // and as erased as it was.
    if (rebuilds) {
        flags = keptFlags;
        eraseMark = keptErase;
    }
    FreeDerivedPath();
    SetGeometryChanged(true);
    InvalidateCache();
}
