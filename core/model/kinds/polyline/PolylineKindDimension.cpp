/*
 * Tells dimensions what they can attach to on a polyline: anchor points, single segments, arc
 * circles and the lines of an angle. A segment number below zero names no particular segment; the
 * TakesRadialDim, TakesArcLengthDim and TakesAngularDim questions accept it, while
 * LinearDefPoints, RadialCircle and DimSegment refuse it. The angular helpers receive this object
 * along with the curve.
 */
#include "core/model/kinds/polyline/PolylineKindDimension.h"

#include "core/geometry/CSegment.h"
#include "core/model/entities/CCurve.h"

// Its vertices in order: the ordinate table is the same.
int CPolylineDimensionOps::AnchorCount(CCurve& target, bool) const
{
    return DimBoundaryPointCount(target);
}

std::optional<CPoint2D> CPolylineDimensionOps::AnchorPoint(CCurve& target, int index, bool) const
{
    // Anchors count from 0, so with five boundary points index 4 is the last and 5 gives no point.
    if (index >= DimBoundaryPointCount(target))
        return std::nullopt;
    return DimBoundaryPoint(target, index);
}

bool CPolylineDimensionOps::LinearDefPoints(CCurve& picked, int segment, const CPoint2D&, double&, int16_t,
                                            CPoint2D& point1, CPoint2D& point2, int& index1, int& index2) const
{
    return segment >= 0 && SegmentLinearDefPoints(picked, segment, segment, point1, point2, index1, index2);
}

bool CPolylineDimensionOps::TakesRadialDim(CCurve& target, int segment) const
{
    // A yes for the polyline as a whole does not promise a circle: RadialCircle still needs the
    // number of an arc segment.
    if (segment < 0)
        return true;
    CSegment s;
    return target.GetSegment(s, segment, false) && s.arc != 0;
}

bool CPolylineDimensionOps::RadialCircle(CCurve& target, int segment, double& radius, CPoint2D& centre) const
{
    CSegment s;
    return segment >= 0 && target.GetSegment(s, segment, true) && ArcSegmentCircle(s, radius, centre);
}

bool CPolylineDimensionOps::DimSegment(CCurve& e, int i, CSegment& out) const
{
    return i >= 0 && e.GetSegment(out, i, true, e.GetPath(1));
}

int CPolylineDimensionOps::DimSegmentCount(CCurve& e) const
{
    return e.get_num_tratti_curve(e.GetPath(1));
}

bool CPolylineDimensionOps::TakesArcLengthDim(CCurve& e, int i) const
{
    if (i < 0)
        return true;
    CSegment s;
    return DimSegment(e, i, s) && s.arc != 0;
}

bool CPolylineDimensionOps::TakesAngularDim(CCurve& e, int i, int* isArc, double* direction) const
{
    // For a negative number the test ends before the helper is called, so isArc and direction keep
    // whatever the caller put there.
    return i < 0 || SegmentTakesAngularDim(*this, e, i, isArc, direction);
}

bool CPolylineDimensionOps::AngularLine(CCurve& e, int i, CPoint2D& start, CPoint2D& end) const
{
    return SegmentAngularLine(*this, e, i, start, end);
}

// Each segment is a line an angular dimension can take.
int CPolylineDimensionOps::AngularLineCount(CCurve& e) const
{
    return DimSegmentCount(e);
}

bool CPolylineDimensionOps::OffersAngularLineEnds() const
{
    return true;
}
