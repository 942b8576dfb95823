/*
 * Tells a dimension which points and directions it can take from a line. Anchors are worked out
 * here from the end points, while the linear and angular answers come from helpers for straight
 * entities.
 */
#include "core/model/kinds/line/LineKindDimension.h"

#include "core/model/annotation/CDimension.h"
#include "core/model/entities/CCurve.h"

// Its end points, then its midpoint.
int CLineDimensionOps::AnchorCount(CCurve&, bool) const
{
    return 3;
}

std::optional<CPoint2D> CLineDimensionOps::AnchorPoint(CCurve& target, int index, bool) const
{
    if (index <= 1)
        return DimEndPoint(target, index);
    // Indices up to 1 have gone to DimEndPoint, so only 2, the midpoint, is left; 3 and above have
    // no anchor.
    if (index != 2)
        return std::nullopt;
    CPoint2D a, b;
    if (!target.GetEndPoint(0, a) || !target.GetEndPoint(1, b))
        return std::nullopt;
    // Ends at (0,0) and (10,4) give the anchor (5,2).
    return DimPoint((a.x + b.x) / 2.0, (a.y + b.y) / 2.0);
}

bool CLineDimensionOps::LinearDefPoints(CCurve& picked, int, const CPoint2D&, double&, int16_t, CPoint2D& point1,
                                        CPoint2D& point2, int& index1, int& index2) const
{
    // The picked place and the segment number are ignored, since a line has just one span to
    // measure.
    return EndPointsLinearDefPoints(picked, point1, point2, index1, index2);
}

bool CLineDimensionOps::TakesAngularDim(CCurve& e, int, int* isArc, double* direction) const
{
    return StraightTakesAngularDim(e, isArc, direction);
}

bool CLineDimensionOps::AngularLine(CCurve& e, int, CPoint2D& start, CPoint2D& end) const
{
    return StraightAngularLine(e, start, end);
}

int CLineDimensionOps::AngularLineCount(CCurve&) const
{
    return 1;
}

bool CLineDimensionOps::OffersAngularLineEnds() const
{
    return true;
}
