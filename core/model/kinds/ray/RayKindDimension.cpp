/*
 * Offers a ray as one side of an angular dimension; the segment number is ignored, since the ray
 * is taken whole.
 */
#include "core/model/kinds/ray/RayKindDimension.h"

#include "core/model/entities/CCurve.h"

bool CRayDimensionOps::TakesAngularDim(CCurve& e, int, int* isArc, double* direction) const
{
    return StraightTakesAngularDim(e, isArc, direction);
}

bool CRayDimensionOps::AngularLine(CCurve& e, int, CPoint2D& start, CPoint2D& end) const
{
    return StraightAngularLine(e, start, end);
}

bool CRayDimensionOps::OffersAngularLineEnds() const
{
    return true;
}
