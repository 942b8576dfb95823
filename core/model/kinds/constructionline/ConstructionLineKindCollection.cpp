/*
 * Hands a construction line's offsets and transforms to the helpers shared by lines of its sort.
 * Scaling and transforming work on the entity itself and use neither the target collection nor the
 * undo step.
 */
#include "core/model/kinds/constructionline/ConstructionLineKind.h"

#include "core/model/collection/CollectionKindAnswers.h"
#include "core/model/entities/CCurve.h"

bool CConstructionLineCollectionOps::OffsetByDistance(CCurve& c, CQVKCurves& result, double distance) const
{
    return OffsetInfiniteLine(c, result, distance);
}

// Kinds whose pieces are the whole offset.
bool CConstructionLineCollectionOps::OffsetPiecesByDistance(CCurve& c, CQVKCurves& result, double distance) const
{
    // Goes through the entity's own offset call, not straight to the helper used above.
    return c.OffsetByDistance(result, distance, false);
}

void CConstructionLineCollectionOps::ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves*,
                                             CUndoStep*, int) const
{
    ScaleXYTwoPointLine(c, centre, sx, sy);
}

void CConstructionLineCollectionOps::Transform(CCurve& c, const CTransform2D& t, CQVKCurves*) const
{
    TransformTwoPointLine(c, t);
}
