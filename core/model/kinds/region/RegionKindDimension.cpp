/*
 * Turns one running number for the vertices or segments of a region into a boundary and a local
 * index, then asks that boundary for its geometry. The locate functions fill a RegionLocation,
 * whose base is subtracted from the running number to give the local one. For a number that finds
 * nothing, the methods that deliver geometry fail, while the questions whether a radial,
 * arc-length or angular dimension is allowed answer true.
 */
#include "core/model/kinds/region/RegionKindDimension.h"

#include "core/geometry/CSegment.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityGeometryOps.h"

// The outline's vertices, then each island's.
int CRegionDimensionOps::AnchorCount(CCurve& target, bool) const
{
    int count = DimBoundaryPointCount(target);
    for (CCurve* island : GetIslands(target))
        count += DimBoundaryPointCount(*island);
    return count;
}

// The ordinate table numbers the vertices as the segments are numbered.
std::optional<CPoint2D> CRegionDimensionOps::AnchorPoint(CCurve& target, int index, bool ordinate) const
{
    RegionLocation where;
    const bool found = ordinate ? LocateRegionSegment(target, index, where) : LocateRegionVertex(target, index, where);
    if (!found || !where.boundary)
        return std::nullopt;
    // The range is checked against the point count as well, because an ordinate index was located
    // among the segments, not the points.
    const int local = index - where.base;
    if (local < 0 || local >= DimBoundaryPointCount(*where.boundary))
        return std::nullopt;
    return DimBoundaryPoint(*where.boundary, local);
}

bool CRegionDimensionOps::LinearDefPoints(CCurve& picked, int segment, const CPoint2D&, double&, int16_t,
                                          CPoint2D& point1, CPoint2D& point2, int& index1, int& index2) const
{
    RegionLocation where;
    if (!LocateRegionSegment(picked, segment, where) || !where.boundary)
        return false;
    // With an outline of 4 segments and an island of 3, segment 5 has base 4 and is the island's
    // local segment 1. The running number 5 is passed along too.
    return SegmentLinearDefPoints(*where.boundary, segment - where.base, segment, point1, point2, index1, index2);
}

// A segment number the region does not hold refuses nothing.
bool CRegionDimensionOps::TakesRadialDim(CCurve& target, int segment) const
{
    if (segment < 0)
        return true;
    RegionLocation where;
    if (!LocateRegionSegment(target, segment, where) || !where.boundary)
        return true;
    CSegment s;
    // A straight segment has arc 0 and is refused; a segment that cannot be read is refused as
    // well.
    return where.boundary->GetSegment(s, segment - where.base, false) && s.arc != 0;
}

bool CRegionDimensionOps::RadialCircle(CCurve& target, int segment, double& radius, CPoint2D& centre) const
{
    RegionLocation where;
    // Unlike TakesRadialDim, a number that finds no segment fails here, since there is no circle
    // to report. Radius and centre count only when the answer is true.
    if (!LocateRegionSegment(target, segment, where) || !where.boundary)
        return false;
    CSegment s;
    return where.boundary->GetSegment(s, segment - where.base, true) && ArcSegmentCircle(s, radius, centre);
}

bool CRegionDimensionOps::DimSegment(CCurve& e, int i, CSegment& out) const
{
    RegionLocation at;
    if (i < 0 || !LocateRegionSegment(e, i, at) || !at.boundary)
        return false;
    return at.boundary->GetSegment(out, i - at.base, true, at.boundary->GetPath(1));
}

bool CRegionDimensionOps::TakesArcLengthDim(CCurve& e, int i) const
{
    RegionLocation at;
    if (i < 0 || !LocateRegionSegment(e, i, at))
        return true;
    CSegment s;
    // DimSegment locates the segment again from the running number, so i must not be made local
    // first.
    return DimSegment(e, i, s) && s.arc != 0;
}

bool CRegionDimensionOps::TakesAngularDim(CCurve& e, int i, int* isArc, double* direction) const
{
    RegionLocation at;
    if (i < 0 || !LocateRegionSegment(e, i, at))
        return true;
    // The helper gets this object with the running number, because the methods here expect that
    // and not a boundary's local index.
    return SegmentTakesAngularDim(*this, e, i, isArc, direction);
}

bool CRegionDimensionOps::AngularLine(CCurve& e, int i, CPoint2D& start, CPoint2D& end) const
{
    return SegmentAngularLine(*this, e, i, start, end);
}

// Each segment is a line an angular dimension can take.
int CRegionDimensionOps::AngularLineCount(CCurve& e) const
{
    return DimSegmentCount(e);
}

// The segments of the outline, then those of each island.
int CRegionDimensionOps::DimSegmentCount(CCurve& e) const
{
    // The total has to match the numbering used for lookups: an outline of 4 segments and an
    // island of 3 give 7, numbered 0 to 6. Null islands add nothing.
    int n = e.get_num_tratti_curve(e.GetPath(1));
    for (int i = 0; i < GetIslandCount(e); ++i)
        if (CCurve* island = GetIsland(e, i))
            n += island->get_num_tratti_curve(island->GetPath(1));
    return n;
}

bool CRegionDimensionOps::OffersAngularLineEnds() const
{
    return true;
}
