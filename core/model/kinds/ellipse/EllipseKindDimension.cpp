/*
 * Hands a dimension its ellipse anchors: indexes 0 to 3 go to the quadrant lookup and 4 is the
 * centre, while an ordinate dimension has the centre alone, at index 0.
 */
#include "core/model/kinds/ellipse/EllipseKindDimension.h"

#include "core/model/entities/CCurve.h"

int CEllipseDimensionOps::AnchorCount(CCurve&, bool ordinate) const
{
    return ordinate ? 1 : 5;
}

std::optional<CPoint2D> CEllipseDimensionOps::AnchorPoint(CCurve& target, int index, bool ordinate) const
{
    if (ordinate)
        return index == 0 ? DimEllipseCentre(target) : std::nullopt;
    if (index == 4)
        return DimEllipseCentre(target);
    return QuadrantDimAnchor(target, index);
}
