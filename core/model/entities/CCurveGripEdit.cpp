// First-family grip moves by kind: the defining points of each entity. Kinds
// rebuilt by a builder work from a copy taken before the move; a builder that
// refuses the new geometry (a circle shrunk to nothing, an arc whose three
// points fall on one line) leaves the entity as it was before that move, so a
// drag never turns an entity into an empty one.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveGripsInternal.h"
#include "core/model/entities/CCurveTransformInternal.h"
#include "core/model/entities/KindOps.h"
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

void MoveTextGrip(CCurve& c, const CPoint2D& p)
{
    if (auto f = TextFieldsOf(c)) {
        f->insertPoint->x = p.x;
        f->insertPoint->y = p.y;
        RebuildTextGeometry(c);
    }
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
