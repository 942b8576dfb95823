/*
 * Offers a dimension three anchors on an elliptical arc, indexes 0 and 1 for the ends and 2 for
 * the centre, and the two ends for a linear dimension.
 */
#include "core/model/kinds/ellipticalarc/EllipticalArcKindDimension.h"

#include "core/model/entities/CCurve.h"

// Its end points, then its centre.
int CEllipticalArcDimensionOps::AnchorCount(CCurve&, bool) const
{
    return 3;
}

std::optional<CPoint2D> CEllipticalArcDimensionOps::AnchorPoint(CCurve& target, int index, bool) const
{
    // AnchorCount and this range must change together; an index above 2 gives no point.
    if (index <= 1)
        return DimEndPoint(target, index);
    if (index != 2)
        return std::nullopt;
    return DimEllipseCentre(target);
}

bool CEllipticalArcDimensionOps::LinearDefPoints(CCurve& picked, int, const CPoint2D&, double&, int16_t,
                                                 CPoint2D& point1, CPoint2D& point2, int& index1, int& index2) const
{
    return EndPointsLinearDefPoints(picked, point1, point2, index1, index2);
}
