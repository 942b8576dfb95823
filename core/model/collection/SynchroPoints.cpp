// Synchro points on contours: placing, keeping, reversing, storing, and
// carrying them onto the offset contour that a kerf makes.

#include "core/model/collection/SynchroPoints.h"

#include "core/model/entities/CCurve.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/base/ModelTolerance.h"

#include "core/geometry/path/curve/PathEval.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/Reporter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// The nearest-point search starts from this distance.
constexpr double kFarDistance = 1e20;
// Offsets smaller than this copy the contour.
constexpr double kNoOffset = 1e-7;
// A carried start or end point counts as at its contour's far end.
constexpr double kFarEndPosition = 2.0;

// The order comes from the array class's own sort, so the points take a trip through such an array
// and back.
void SortByPosition(std::vector<CSynchroPoint>& list)
{
    CSynchroPointArray sorted;
    for (const CSynchroPoint& p : list)
        *sorted.AddNew() = p;
    sorted.SortByParameter();
    list.clear();
    for (int i = 0; i < sorted.GetSize(); ++i)
        list.push_back(*sorted.GetAt(i));
}

int SegmentsOf(CCurve& c)
{
    return c.get_num_tratti_curve(c.GetPath(1));
}

// The path's place for a position: the segment holding it and the position.
PathParam ParamAt(CCurve& c, double position)
{
    // A position that is no number (read from a damaged file) stands at the start.
    if (!std::isfinite(position))
        position = 0.0;
    // The segment index is the whole part of the position, held within the path. With four
    // segments 2.3 lies in segment 2, and the end position 4.0 in segment 3, as there is no
    // segment 4. The position itself is passed on unclamped.
    const int n = SegmentsOf(c);
    // Clamped as a double: a position beyond what an int holds has no int.
    const double last = static_cast<double>(std::max(n - 1, 0));
    const int span = static_cast<int>(std::clamp(std::floor(position), 0.0, last));
    return PathParam{position, span};
}

// The output point is left as it was when the path gives no point there.
bool PointAt(CCurve& c, double position, CPoint2D& out)
{
    double x = 0.0, y = 0.0;
    if (!c.GetPointAtParam(ParamAt(c, position), x, y, c.GetPath(1)))
        return false;
    out = CPoint2D(x, y);
    return true;
}

int SegmentOf(CCurve& c, double position)
{
    return ParamAt(c, position).span;
}

std::vector<int> Contours(CCurve& c)
{
    // Contour -1 is the entity's own outline and 0 upwards are the islands, so a region with two
    // islands gives -1, 0, 1. Other kinds have the outline alone.
    std::vector<int> out{-1};
    if (c.GetKind() == CurveKind::Region)
        for (int k = 0; k < GetIslandCount(c); ++k)
            out.push_back(k);
    return out;
}

void Tell(const char* text)
{
    GetReporter().ShowMessage(0, text, MessageType::Error);
}

void ToArray(const std::vector<CSynchroPoint>& from, CSynchroPointArray& to)
{
    // Emptied first because WriteWithSynchro fills the same array again for each island.
    to.RemoveAll();
    for (const CSynchroPoint& p : from)
        *to.AddNew() = p;
}

// The single contour an offset gave, or null when it gave none or several.
CCurve* OnlyResult(CQVKCurves& result)
{
    CCurve* found = nullptr;
    for (int i = 0; i < result.GetSize(); ++i) {
        CCurve* c = result.GetAt(i);
        if (c->IsErased())
            continue;
        // A second live result means the offset fell apart, and there is then no one contour to
        // carry points onto.
        if (found)
            return nullptr;
        found = c;
    }
    return found;
}

double SignedArea(CCurve& c)
{
    return CCurve::GetPathArea(c.GetPath(1), false);
}

// A region copy of the contour offset by d (positive grows it); exactly one
// result, turned to run the same way as the source.
bool OffsetContour(CCurve& source, double d, CCurve& out)
{
    CCurve region(-1);
    // The islands are taken off the copy so that the outline is offset by itself;
    // OffsetKeepingStart offsets each island separately with the opposite sign.
    if (source.GetKind() == CurveKind::Region) {
        region.Copy(source);
        if (CRegionData* data = GetRegionData(region))
            data->RemoveAllIslands();
    } else if (MakeRegion(region, source, false, false, false) != 1) {
        return false;
    }
    CQVKCurves result;
    if (!region.OffsetRegion(result, d))
        return false;
    CCurve* only = OnlyResult(result);
    if (!only || !only->GetPath(1))
        return false;
    out.Clear(true, false);
    out.BeginPolyline(0.0, 0.0);
    out.SetPath(only->GetPath(1), true, CurveKind::Polyline);
    // The sign of the area tells the running direction. Both contours must run the same way, or
    // positions that rise along the source would fall along the offset.
    if ((SignedArea(source) > 0.0) != (SignedArea(out) > 0.0))
        Reverse(out);
    return true;
}

// Carries the source contour's start onto the offset contour (with the corner
// rule) and makes the offset contour start there.
bool CarryStart(CCurve& source, CCurve& offset, double tol)
{
    CPoint2D s;
    if (!source.GetEndPoint(0, s, source.GetPath(1)))
        return false;
    // The start is treated as a synchro point at position 0, which makes it a corner point for
    // MapSynchroPoint, so it too goes to the middle of a rounded corner.
    CSynchroPoint start;
    start.point = s;
    start.segment = 0;
    start.param = 0.0;
    // Mapping appends its result to the contour's list, so it is done on a copy and the offset
    // contour gains no extra point.
    CCurve scratch(-1);
    scratch.Copy(offset);
    scratch.SyncPoints().clear();
    if (!MapSynchroPoint(scratch, start, tol) || scratch.SyncPoints().empty())
        return false;
    const CPoint2D at = scratch.SyncPoints().back().point;
    return SetPolylineStartPoint(offset, at.x, at.y);
}

}  // namespace

// --- stored form ---------------------------------------------------------------------------------

bool WriteWithSynchro(const CCurve& c, CMemFile& file)
{
    if (!c.WriteToMemFile(file))
        return false;
    // The stored order is the entity, the outline's list, then one list per island by index.
    // ReadWithSynchro reads in just this order, so the two must change together.
    CSynchroPointArray list;
    ToArray(c.GetSyncPoints(), list);
    list.Write(&file);
    CCurve& e = const_cast<CCurve&>(c);
    for (int k = 0; k < GetIslandCount(e); ++k) {
        ToArray(GetIsland(e, k)->GetSyncPoints(), list);
        list.Write(&file);
    }
    return true;
}

bool ReadWithSynchro(CCurve& c, CMemFile& file)
{
    // Everything is read into a separate entity and handed over only when complete, so a failed
    // read leaves the caller's entity unchanged.
    CCurve read(-1);
    CQVKCurves scratch;
    if (!read.ReadFromMemFile(file, &scratch, false))
        return false;
    const auto take = [&](CCurve& target) {
        CSynchroPointArray list;
        if (!list.Read(&file))
            return false;
        target.SyncPoints().clear();
        for (int i = 0; i < list.GetSize(); ++i)
            target.SyncPoints().push_back(*list.GetAt(i));
        return true;
    };
    if (!take(read))
        return false;
    // The number of lists is not stored; it follows from the islands of the entity just read.
    for (int k = 0; k < GetIslandCount(read); ++k)
        if (!take(*GetIsland(read, k)))
            return false;
    c.Copy(read);
    c.id = read.id;
    return true;
}

// --- placing -------------------------------------------------------------------------------------

CCurve* ContourEntity(CCurve& c, int contour)
{
    // Any negative number means the entity itself; an island number past the end gives null.
    if (contour < 0)
        return &c;
    return contour < GetIslandCount(c) ? GetIsland(c, contour) : nullptr;
}

std::vector<CSynchroPoint>* ContourSynchroList(CCurve& c, int contour)
{
    CCurve* e = ContourEntity(c, contour);
    return e ? &e->SyncPoints() : nullptr;
}

std::optional<ContourPoint> FindNearestContourPoint(CCurve& c, double x, double y, double tol)
{
    std::optional<ContourPoint> best;
    double bestDistance = kFarDistance;
    for (int k : Contours(c)) {
        CCurve* e = ContourEntity(c, k);
        const auto place = e ? ProjectOrNearest(*e, CPoint2D(x, y), tol) : std::nullopt;
        if (!place)
            continue;
        const double d = std::hypot(place->point.x - x, place->point.y - y);
        // The strict comparison keeps the earlier contour on a tie, so the outline wins over an
        // island at the same distance.
        if (d < bestDistance) {
            bestDistance = d;
            best = ContourPoint{place->point, k, place->position};
        }
    }
    return best;
}

bool AddSynchroPoint(CCurve& c, double x, double y, double tol, bool sort)
{
    const auto found = FindNearestContourPoint(c, x, y, tol);
    if (!found)
        return false;
    CCurve* e = ContourEntity(c, found->contour);
    // The segment count is also the position of the contour's end. On a closed contour 0 and n are
    // the same place, so the gap to the start is tested at both ends.
    const double n = static_cast<double>(SegmentsOf(*e));
    if (found->position < kSynchroMinGap || std::fabs(found->position - n) < kSynchroMinGap) {
        Tell(kSynchroTooNearStart);
        return false;
    }
    CSynchroPoint p;
    p.point = found->point;
    p.segment = SegmentOf(*e, found->position);
    p.param = found->position;
    e->SyncPoints().push_back(p);
    // A caller adding points in running order can leave the sort out, as AddSynchroAtCorners does.
    if (sort)
        SortByPosition(e->SyncPoints());
    return true;
}

bool MoveStartPointByClick(CCurve& c, double x, double y, double tol)
{
    const auto found = FindNearestContourPoint(c, x, y, tol);
    if (!found)
        return false;
    CCurve* e = ContourEntity(c, found->contour);
    // Tested before anything is changed, so a refused click leaves contour and points as they
    // were.
    for (const CSynchroPoint& p : e->SyncPoints())
        if (std::fabs(p.param - found->position) < kSynchroMinGap) {
            Tell(kStartTooNearSynchro);
            return false;
        }
    if (!SetPolylineStartPoint(*e, found->point.x, found->point.y))
        return false;
    // Moving the start shifts the position of every point on that contour while the points stay
    // where they are, so the positions are found again from the points.
    c.InvalidateCache();
    return RelocateSynchroPoints(c);
}

// Takes the positions as given and recomputes the points, for a contour whose shape changed but
// whose segments still correspond. RelocateSynchroPoints works the other way round.
bool UpdateSynchroPoints(CCurve& c)
{
    bool all = true;
    for (int k : Contours(c)) {
        CCurve* e = ContourEntity(c, k);
        // PointAt stands before the && so that the remaining points are still updated after one
        // has failed.
        for (CSynchroPoint& p : e->SyncPoints())
            all = PointAt(*e, p.param, p.point) && all;
    }
    return all;
}

// Takes the points as given and recomputes their positions and segments, for a path that now
// starts or runs differently.
bool RelocateSynchroPoints(CCurve& c)
{
    bool all = true;
    for (int k : Contours(c)) {
        CCurve* e = ContourEntity(c, k);
        for (CSynchroPoint& p : e->SyncPoints()) {
            int segment = 0;
            double t = 0.0;
            // The projection is tried first and the nearest place on the path second; if neither
            // exists the point keeps its old position and the result is false.
            if (e->ProjectPoint(segment, t, p.point.x, p.point.y, nullptr, e->GetPath(1))) {
                p.param = t;
                p.segment = SegmentOf(*e, t);
            } else if (const auto place = ProjectOrNearest(*e, p.point, ModelLengthTolerance())) {
                p.param = place->position;
                p.segment = SegmentOf(*e, place->position);
            } else {
                all = false;
            }
        }
        // New positions can change the order along the contour, for instance when the start has
        // moved past some points.
        SortByPosition(e->SyncPoints());
    }
    return all;
}

// The positions are read from the path as it runs now, so the contour itself must already have
// been reversed.
void ReverseSynchroPoints(CCurve& c)
{
    std::reverse(c.SyncPoints().begin(), c.SyncPoints().end());
    RelocateSynchroPoints(c);
}

void ClearSynchroPoints(CCurve& c)
{
    for (int k : Contours(c))
        ContourEntity(c, k)->SyncPoints().clear();
}

double GetEndPosition(CCurve& c)
{
    return static_cast<double>(c.GetVertexSegmentCount());
}

// --- corners -------------------------------------------------------------------------------------

bool IsCorner(const CSegment& a, const CSegment& b, double angleTol)
{
    // The difference is brought back into half a turn either way: from a direction of 170 degrees
    // to one of -170 the raw value is -340, but the turn is 20.
    double d = b.StartAngle<CCurve>() - a.EndAngle<CCurve>();
    NormalizeAngleInRange(d, -std::numbers::pi, std::numbers::pi);
    return std::fabs(d) > std::fabs(angleTol);
}

bool IsArcLineChange(const CSegment& a, const CSegment& b)
{
    return (a.arc != 0) != (b.arc != 0);
}

CornerCounts CountCorners(CCurve& c, double angleTol)
{
    CornerCounts out;
    std::vector<CSegment> segs;
    if (!c.GetSegments(segs, true, c.GetPath(1)))
        return out;
    out.segments = static_cast<int>(segs.size());
    // Only joints between neighbours in the list are examined, not the one from the last segment
    // back to the first, so a square of four lines counts three corners.
    for (std::size_t i = 0; i + 1 < segs.size(); ++i) {
        if (IsCorner(segs[i], segs[i + 1], angleTol))
            ++out.corners;
        if (IsArcLineChange(segs[i], segs[i + 1]))
            ++out.arcChanges;
    }
    return out;
}

void AddSynchroAtCorners(CCurve& c, CornerSynchroType type, double angleTol)
{
    // Existing points are dropped, and stay dropped even if the segments cannot be read.
    c.SyncPoints().clear();
    std::vector<CSegment> segs;
    if (!c.GetSegments(segs, true, c.GetPath(1)))
        return;
    for (std::size_t i = 0; i + 1 < segs.size(); ++i) {
        const bool corner = IsCorner(segs[i], segs[i + 1], angleTol);
        const bool change = IsArcLineChange(segs[i], segs[i + 1]);
        bool take = false;
        switch (type) {
        case CornerSynchroType::CornerOrArcChange: take = corner || change; break;
        case CornerSynchroType::Corner: take = corner; break;
        case CornerSynchroType::ArcChange: take = change; break;
        case CornerSynchroType::Every: take = true; break;
        }
        // The joint is the start of the following segment. Joints are visited in running order, so
        // no sort is asked for.
        if (take)
            AddSynchroPoint(c, segs[i + 1].sx, segs[i + 1].sy, ModelLengthTolerance(), false);
    }
}

// --- offsets -------------------------------------------------------------------------------------

std::optional<PathPlace> ProjectOrNearest(CCurve& c, const CPoint2D& point, double /*tol*/)
{
    PathObj* p = c.GetPath(1);
    if (!p)
        return std::nullopt;
    const std::optional<PathFoot> foot = NearestPathPoint(p, point.x, point.y);
    if (!foot)
        return std::nullopt;
    return PathPlace{foot->param.t, CPoint2D(foot->point.x, foot->point.y)};
}

// Finds the nearest place on the other contour, then corrects it for rounded corners and for the
// seam where a closed contour's start and end meet.
bool MapSynchroPoint(CCurve& e, const CSynchroPoint& source, double tol)
{
    const auto place = ProjectOrNearest(e, source.point, tol);
    if (!place)
        return false;
    CSynchroPoint r;
    r.point = place->point;
    r.param = place->position;
    r.segment = SegmentOf(e, place->position);
    const int n = SegmentsOf(e);
    // An outward offset rounds a corner about the source vertex: the point
    // goes to the middle of that arc.
    if (std::fabs(source.param - source.segment) < kSynchroMinGap && n > 0) {
        // The nearest place may fall on the arc's end and be counted to a neighbour, so the
        // segments on both sides are tried too, wrapping at the ends: with six segments, segment 0
        // gives 0, 5 and 1.
        const int candidates[] = {r.segment, r.segment == 0 ? n - 1 : r.segment - 1,
                                  r.segment == n - 1 ? 0 : r.segment + 1};
        for (int s : candidates) {
            CSegment seg;
            // An arc belongs to this corner only if its centre lies on the source vertex. Position
            // s + 0.5 is then its middle, for example 2.5 on segment 2.
            if (e.GetSegment(seg, s, true, e.GetPath(1)) && seg.arc &&
                std::hypot(seg.cx - source.point.x, seg.cy - source.point.y) < kSynchroCornerCentreReach) {
                r.segment = s;
                r.param = s + 0.5;
                PointAt(e, r.param, r.point);
                break;
            }
        }
    }
    // A start never lands at the end of a closed contour, nor a point from far
    // along at its start.
    if (source.param < kSynchroMinGap && std::fabs(r.param - n) < kSynchroMinGap) {
        r.param = 0.0;
        r.segment = 0;
        PointAt(e, r.param, r.point);
    } else if (source.param > kFarEndPosition && r.param < kSynchroMinGap) {
        r.param = n;
        r.segment = n - 1;
        PointAt(e, r.param, r.point);
    }
    // Appended without sorting, so the list follows the order of the calls, and CarryStart can
    // pick up its point at the back.
    e.SyncPoints().push_back(r);
    return true;
}

bool TransferSynchroPoints(CCurve& c, CCurve& target, double tol)
{
    const int islands = GetIslandCount(c);
    // Contours are paired by index, so the island counts have to agree before any list is touched.
    if (c.GetKind() == CurveKind::Region && islands != GetIslandCount(target))
        return false;
    for (int k : Contours(c)) {
        CCurve* from = ContourEntity(c, k);
        CCurve* to = ContourEntity(target, k);
        if (!from || !to)
            return false;
        // The target's old points are lost, and a point that cannot be mapped ends the transfer
        // with the lists filled only up to it.
        to->SyncPoints().clear();
        for (const CSynchroPoint& p : from->SyncPoints())
            if (!MapSynchroPoint(*to, p, tol))
                return false;
    }
    return true;
}

bool OffsetKeepingStart(CCurve& c, CCurve& target, double distance)
{
    const double tol = 1.5 * std::fabs(distance);
    CCurve outline(-1);
    // The start is carried before the region is made, so the new outline begins at the place that
    // corresponds to the source's start.
    if (!OffsetContour(c, distance, outline) || !CarryStart(c, outline, tol))
        return false;
    if (MakeRegion(target, outline, true, false, false) != 1)
        return false;
    for (int k = 0; k < GetIslandCount(c); ++k) {
        CCurve* island = GetIsland(c, k);
        CCurve offset(-1);
        // Islands are holes, so they move against the outline: a distance of 2 grows the outline
        // by 2 and shrinks each island by 2.
        if (!island || !OffsetContour(*island, -distance, offset) || !CarryStart(*island, offset, tol))
            return false;
        // Islands are added in the source's order, which keeps index k the same on both sides for
        // TransferSynchroPoints.
        if (AddIsland(target, offset, true, false, false) != 1)
            return false;
    }
    return true;
}

bool OffsetWithSynchro(CCurve& c, CCurve& target, double distance)
{
    // Both ways: an inward offset is an offset too.
    if (std::fabs(distance) < kNoOffset) {
        target.Copy(c);
        return true;
    }
    // The offset must be complete before points are transferred, since they are mapped onto the
    // contours of the finished target.
    if (!OffsetKeepingStart(c, target, distance) || GetIslandCount(target) != GetIslandCount(c))
        return false;
    return TransferSynchroPoints(c, target, 1.5 * std::fabs(distance));
}
