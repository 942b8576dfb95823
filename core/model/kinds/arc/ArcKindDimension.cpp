/*
 * Tells the dimension code what it can take from an arc: three anchor points, one segment, and a
 * circle for radial dimensions. Indexes 0 and 1 stand for the ends and 2 for the centre, and
 * AnchorCount and AnchorPoint must agree on that numbering.
 */
#include "core/model/kinds/arc/ArcKindDimension.h"

#include "core/geometry/CSegment.h"
#include "core/model/entities/CCurve.h"

// Its end points, then its centre.
int CArcDimensionOps::AnchorCount(CCurve&, bool) const
{
    return 3;
}

std::optional<CPoint2D> CArcDimensionOps::AnchorPoint(CCurve& target, int index, bool) const
{
    // An index above 2 yields no point, which matches the count of three.
    if (index <= 1)
        return DimEndPoint(target, index);
    if (index != 2)
        return std::nullopt;
    return DimCircleCentre(target);
}

bool CArcDimensionOps::LinearDefPoints(CCurve& picked, int, const CPoint2D&, double&, int16_t, CPoint2D& point1,
                                       CPoint2D& point2, int& index1, int& index2) const
{
    return EndPointsLinearDefPoints(picked, point1, point2, index1, index2);
}

bool CArcDimensionOps::TakesRadialDim(CCurve&, int) const
{
    return true;
}

// The arc is its only segment, whichever is asked for.
bool CArcDimensionOps::RadialCircle(CCurve& target, int, double& radius, CPoint2D& centre) const
{
    CSegment s;
    return target.GetSegment(s, 0, true) && ArcSegmentCircle(s, radius, centre);
}

bool CArcDimensionOps::DimSegment(CCurve& e, int i, CSegment& out) const
{
    // A negative index is turned down before the segment lookup, which then decides whether a
    // larger one exists.
    return i >= 0 && e.GetSegment(out, i, true, e.GetPath(1));
}

int CArcDimensionOps::DimSegmentCount(CCurve&) const
{
    return 1;
}

bool CArcDimensionOps::TakesArcLengthDim(CCurve&, int) const
{
    return true;
}

bool CArcDimensionOps::TakesAngularDim(CCurve&, int, int* isArc, double* direction) const
{
    // Both outputs are optional, so each pointer is tested before it is written.
    if (isArc)
        *isArc = 1;
    if (direction)
        *direction = 0.0;
    return true;
}

bool CArcDimensionOps::AngularLine(CCurve& e, int i, CPoint2D& start, CPoint2D& end) const
{
    return SegmentAngularLine(*this, e, i, start, end);
}
