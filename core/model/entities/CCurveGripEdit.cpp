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

// The symmetry type of a smart shape, its corners and its centre.
void MoveSmartShapeGrip(CCurve& c, const CPoint2D& p, int index)
{
    CSmartShapeData* d = c.GetSmartShapeData();
    if (!d || d->corners.GetSize() != 4)
        return;
    const CPoint2D centre = c.GetSmartShapeCenter();
    const int type = d->shapeWord;
    CPoint2D* k[4] = {d->corners.GetAt(0), d->corners.GetAt(1), d->corners.GetAt(2), d->corners.GetAt(3)};
    if (index >= 0 && index <= 3) {
        const double dx = p.x - centre.x;
        const double dy = p.y - centre.y;
        CPoint2D* corner = k[index];
        if (type == 0 || type == 2)
            corner->x = p.x;
        if (type == 0 || type == 1)
            corner->y = p.y;
        if (type == 1)
            k[index == 0 ? 3 : 2]->y = centre.y - dy;
        if (type == 2)
            k[index == 0 ? 1 : 2]->x = centre.x - dx;
    } else if (index >= 4 && index <= 7) {
        CPointList grips;
        c.GetGripPoints(grips, true);
        if (grips.GetSize() <= index)
            return;
        const CPoint2D g = *grips.GetAt(index);
        const bool vertical = type == 1 || type == 3;
        const bool horizontal = type == 2 || type == 3;
        switch (index) {
        case 4:
        case 6: {
            const double dy = p.y - g.y;
            const int a0 = index == 4 ? 0 : 2, a1 = index == 4 ? 1 : 3;
            const int b0 = index == 4 ? 2 : 0, b1 = index == 4 ? 3 : 1;
            k[a0]->y += dy;
            k[a1]->y += dy;
            if (vertical) {
                k[b0]->y -= dy;
                k[b1]->y -= dy;
            }
            break;
        }
        default: {
            const double dx = p.x - g.x;
            const int a0 = index == 5 ? 1 : 3, a1 = index == 5 ? 2 : 0;
            const int b0 = index == 5 ? 3 : 1, b1 = index == 5 ? 0 : 2;
            k[a0]->x += dx;
            k[a1]->x += dx;
            if (horizontal) {
                k[b0]->x -= dx;
                k[b1]->x -= dx;
            }
            break;
        }
        }
    }
    c.FreePaths();
    c.InvalidateCache();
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

namespace {

// A multi-line text's frame is a polyline whose vertex moves like one; the
// text is laid out again inside the moved frame.
void MoveMultilineTextGrip(CCurve& c, const CPoint2D& p, int index, CVisitTracker* store)
{
    MovePolylineGripPoint(c, p.x, p.y, index, store);
    {
        CCurve scratch(-1);
        scratch.Copy(c);
        GetKindOps(c.GetKind()).RebuildFromCopy(c, scratch);
    }
    c.SetSelected(true, 0);
}

}  // namespace

void CUnboundedLineKindOps::MoveGrip(CCurve& c, CCurve& copy, const GripMove& m) const
{
    if (m.family == GripFamily::First)
        MoveLineGrip(c, copy, m.to, m.index, m.outputs);
    else
        MoveByMidpointHandle(c, m.dx, m.dy);
}

void CMultilineTextKindOps::MoveGrip(CCurve& c, CCurve&, const GripMove& m) const
{
    if (m.family == GripFamily::First)
        MoveMultilineTextGrip(c, m.to, m.index, m.store);
    else
        MoveMultilineTextSegment(c, m.to, m.index, m.dx, m.dy, m.store);
}

void CSmartShapeKindOps::MoveGrip(CCurve& c, CCurve&, const GripMove& m) const
{
    if (m.family == GripFamily::First)
        MoveSmartShapeGrip(c, m.to, m.index);
    else
        MoveSmartShapeHandle(c, m.to, m.index, m.dx, m.dy);
}

void CAttributeKindOps::MoveGrip(CCurve& c, CCurve&, const GripMove& m) const
{
    if (m.family == GripFamily::First)
        MoveTextGrip(c, m.to);
    else
        TurnTextHandle(c, m.to);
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
