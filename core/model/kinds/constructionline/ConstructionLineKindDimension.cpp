/*
 * Lets an angular dimension measure from a construction line through the helpers for straight
 * entities. The segment number is ignored, since the line is one straight piece.
 */
#include "core/model/kinds/constructionline/ConstructionLineKindDimension.h"

#include "core/model/entities/CCurve.h"

bool CConstructionLineDimensionOps::TakesAngularDim(CCurve& e, int, int* isArc, double* direction) const
{
    return StraightTakesAngularDim(e, isArc, direction);
}

bool CConstructionLineDimensionOps::AngularLine(CCurve& e, int, CPoint2D& start, CPoint2D& end) const
{
    return StraightAngularLine(e, start, end);
}

bool CConstructionLineDimensionOps::OffersAngularLineEnds() const
{
    return true;
}
