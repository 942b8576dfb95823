/*
 * Answers the entity questions for straight lines that run on without end, mostly by handing them
 * to shared helpers for straight entities. Reshaping works through the two defining points: they
 * are read from path 1, moved, and the line is made again through them. Length and closedness are
 * fixed answers that never look at the entity.
 */
#include "core/model/kinds/unboundedline/UnboundedLineKind.h"

#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveTransformInternal.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "core/model/entities/KindOpsSnap.h"
#include "core/model/entities/SmartGuides.h"

PathObjPtr CUnboundedLineKindOps::TangentTarget(CCurve& c, PathObj*, int, double reach) const
{
    return StraightTangentTarget(c, reach);
}

void CUnboundedLineKindOps::MoveGrip(CCurve& c, CCurve& copy, const GripMove& m) const
{
    // An end grip uses the target point and the grip's index, while any other family uses only the
    // displacement and so shifts the line whole.
    if (m.family == GripFamily::First)
        MoveLineGrip(c, copy, m.to, m.index, m.outputs);
    else
        MoveByMidpointHandle(c, m.dx, m.dy);
}

void CUnboundedLineKindOps::AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext*) const
{
    if (family == GripFamily::First)
        AppendEndGrips(c, list);
    else
        AppendMidpointHandle(c, list);
}

double CUnboundedLineKindOps::Measure(CCurve&) const
{
    // A line without end has no finite length, so 0 stands for "none" and must not be used as a
    // divisor.
    return 0.0;
}

bool CUnboundedLineKindOps::IsClosed(CCurve&, PathObj*) const
{
    return false;
}

void CUnboundedLineKindOps::NodePoints(CCurve& c, CPointList& out) const
{
    AddPathEnds(c, out);
}

// An unbounded line offers no ends, vertices or middle.
std::optional<std::vector<CPoint2D>> CUnboundedLineKindOps::SnapPoints(CCurve& c, SnapKind snap,
                                                                       const SnapQuery& query) const
{
    // Snaps to the entity's own points stop here with no answer; the other snap kinds still go to
    // the general code.
    if (IsOwnPointSnap(snap))
        return std::nullopt;
    return CKindOps::SnapPoints(c, snap, query);
}

// Both end points move by the transform and the line is made again through them.
void CUnboundedLineKindOps::TransformShape(CCurve& c, const ShapeTransform& t) const
{
    CPoint2D s, e;
    // Both points must be readable before either is moved; if one is missing the line stays
    // exactly as it was.
    if (c.GetEndPoint(0, s, c.GetPath(1)) && c.GetEndPoint(1, e, c.GetPath(1))) {
        TransformPoint(t, s);
        TransformPoint(t, e);
        RemakeTwoPoint(c, s, e);
    }
}

std::optional<double> CUnboundedLineKindOps::EndDirection(CCurve& c) const
{
    return StraightEndDirection(c);
}

void CUnboundedLineKindOps::SpecialPointGuides(CCurve& c, int, const CPoint2D& P, GuideWriter& w) const
{
    AddStraightSpecialPointGuides(c, P, w);
}
