/*
 * Passes a ray's offsetting, transforming, scaling and trim extension on to shared helpers;
 * scaling and transforming hand over neither the target nor the undo step.
 */
#include "core/model/kinds/ray/RayKind.h"

#include "core/model/collection/CollectionKindAnswers.h"
#include "core/model/entities/CCurve.h"

bool CRayCollectionOps::OffsetByDistance(CCurve& c, CQVKCurves& result, double distance) const
{
    return OffsetInfiniteLine(c, result, distance);
}

// Unlike OffsetByDistance, this goes through the curve's own offset, with false as its last
// argument.
bool CRayCollectionOps::OffsetPiecesByDistance(CCurve& c, CQVKCurves& result, double distance) const
{
    return c.OffsetByDistance(result, distance, false);
}

void CRayCollectionOps::ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves*, CUndoStep*,
                                int) const
{
    ScaleXYTwoPointLine(c, centre, sx, sy);
}

void CRayCollectionOps::Transform(CCurve& c, const CTransform2D& t, CQVKCurves*) const
{
    TransformTwoPointLine(c, t);
}

int CRayCollectionOps::AddExtendedTrimBoundary(CCurve& c, CQVKCurves& boundaries, double e) const
{
    return AddLongerStraightBoundary(c, boundaries, e);
}
