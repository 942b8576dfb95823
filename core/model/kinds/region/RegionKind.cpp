/*
 * Treats a region as one outline plus its islands, so drawing, measuring and editing handle the
 * outline path and then visit the islands in index order. Grips and hits number vertices or
 * segments across the whole region, outline first; LocateRegionVertex and LocateRegionSegment turn
 * such a number into a boundary and a base to subtract. Inserting or removing a vertex is tried on
 * a copy first, and a segment move is restored from a copy if the region is no longer valid. The
 * CRegionData record holds the reference point, which has to follow when the shape moves.
 */
#include "core/model/kinds/region/RegionKind.h"

#include "core/geometry/3d/C3DPolylineObject.h"
#include "core/geometry/CViewMapping.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/PointDistance.h"
#include "core/geometry/SortedArrays.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"
#include "core/geometry/path/curve/PathArea.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathPolyWalk.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "core/geometry/path/intersect/PathIntersect.h"
#include "core/geometry/path/offset/PathOffset.h"
#include "core/geometry/path/region/PathContain.h"
#include "core/model/base/MirrorTextSetting.h"
#include "core/model/base/ModelIO.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/collection/CSymbol.h"
#include "core/model/collection/RegionFill.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveGripsInternal.h"
#include "core/model/entities/CCurveRecords.h"
#include "core/model/entities/CCurveTransformInternal.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/CFramedPicture.h"
#include "core/model/entities/CPrimitiveList.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/CurvePick.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityCollector.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityDisplay.h"
#include "core/model/entities/EntityDrawHelpers.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityFaces.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityPlacedSymbol.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/entities/KindOpsSnap.h"
#include "core/model/entities/SmartGuides.h"
#include "core/model/entities/KindOps.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/entities/VertexEdit.h"
#include "core/model/styles/CHatchStyle.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/styles/StylePreview.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "core/model/collection/CollectionKindAnswers.h"
#include "core/model/parts/PartsKindAnswers.h"
#include "core/settings/CColorPalette.h"
#include "core/settings/COpzioni.h"
#include "platform/base/Reporter.h"

#include <GL/glu.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

// Distances start from this when looking for the nearest candidate.
constexpr double kFarAway = 1e30;

// Region-wide numbering: the outline's vertices from its start, then each
// island's segment ends (its start is the same point as its last end).
void AppendRegionGrips(CCurve& c, CPointList& list)
{
    const auto outline = PolylineVertexList(c.GetPath(1));
    for (const PathVertex& v : outline)
        list.AddPoint(v.x, v.y);
    const int islands = GetIslandCount(c);
    for (int k = 0; k < islands; ++k) {
        CCurve* island = GetIsland(c, k);
        if (!island)
            continue;
        const auto v = PolylineVertexList(island->GetPath(1));
        // With 5 entries in the outline's list and 5 in an island's, the outline takes numbers 0
        // to 4 and the island 5 to 8. A null island takes no numbers.
        for (std::size_t j = 1; j < v.size(); ++j)
            list.AddPoint(v[j].x, v[j].y);
    }
}

bool InsertIntoRegion(CCurve& c, const CPoint2D& point)
{
    // -2 means nothing found yet, -1 the outline, and 0 upwards an island's index, matching the
    // loop variable below.
    int bestBoundary = -2;
    int bestSegment = 0;
    double best = kFarAway;
    const int islands = GetIslandCount(c);
    for (int k = -1; k < islands; ++k) {
        CCurve* b = k < 0 ? &c : GetIsland(c, k);
        PathObj* p = b ? b->GetPath(1) : nullptr;
        int span = 0;
        double t = 0.0;
        if (!p || !b->ProjectPoint(span, t, point.x, point.y, nullptr, p))
            continue;
        PathParam param{};
        param.span = span;
        param.t = t;
        double x = 0.0, y = 0.0;
        if (!b->GetPointAtParam(param, x, y, p))
            continue;
        const double d = PointDistance(point, CPoint2D(x, y));
        if (OnVertex(t)) {
            // On a vertex nothing is inserted; a foot at a vertex is no segment.
            if (d < ModelLengthTolerance())
                return false;
            continue;
        }
        // Only a strictly nearer foot replaces the best one, so at equal distances the outline
        // wins over the islands and a lower island index over a higher one.
        if (d < best) {
            best = d;
            bestBoundary = k;
            // The whole part of t is the segment number: 2.4 lies on segment 2.
            bestSegment = static_cast<int>(std::floor(t));
        }
    }
    if (bestBoundary == -2)
        return false;
    // The trial runs on a copy, so an insertion that fails leaves the region untouched. The real
    // call repeats the same arguments with the last one false.
    CCurve copy(-1);
    copy.Copy(c);
    if (!InsertRegionVertex(copy, point, bestBoundary, bestSegment, 0, true))
        return false;
    InsertRegionVertex(c, point, bestBoundary, bestSegment, 0, false);
    return true;
}

void MoveRegionSegment(CCurve& c, double px, double py, int index, double dx, double dy, CVisitTracker* store)
{
    // Taken before any change, because validity is judged only once the new path is in place.
    CCurve fallback(-1);
    fallback.Copy(c);
    RegionLocation at;
    if (!LocateRegionSegment(c, index, at) || !at.boundary)
        return;
    std::vector<PathVertex> v = PolylineVertexList(at.boundary->GetPath(1));
    // Subtracting the base gives the number within this boundary. A segment needs the vertices j
    // and j + 1, so a list of 5 allows j from 0 to 3.
    const std::size_t j = static_cast<std::size_t>(index - at.base);
    if (v.size() < 2 || j + 1 >= v.size())
        return;
    // In a list of 5, moving segment 0 changes v[0] and v[1], so v[4] has to follow v[0]; moving
    // segment 3 changes v[3] and v[4], so v[0] has to follow v[4]. The follower keeps its own
    // bulge.
    MoveSegmentInList(v, j, px, py, dx, dy, store);
    // The boundary stays closed: the moved end joins the start again.
    if (j == 0)
        v.back() = PathVertex{v.front().x, v.front().y, v.back().bulge};
    else if (j + 2 == v.size())
        v.front() = PathVertex{v.back().x, v.back().y, v.front().bulge};
    at.boundary->path.reset(PolylinePathOf(v));
    at.boundary->UpdatePathBox();
    // An invalid result is replaced from the copy of the whole region. A valid one refreshes the
    // region's own box too, as the edited boundary may have been an island.
    if (!IsValidRegion(c))
        RestoreFromCopy(c, fallback);
    else
        c.UpdatePathBox();
}

}  // namespace

void CRegionKindOps::DrawUnderlay(CCurve& c, CDrawContext& dc) const
{
    DrawRegionFill(c, dc);
}

PathObjPtr CRegionKindOps::TangentTarget(CCurve& c, PathObj*, int segment, double reach) const
{
    return PickedPieceExtended(c, segment, reach);
}

// The vertices of the outline and the islands, then their segment middles.
void CRegionKindOps::AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext*) const
{
    if (family == GripFamily::First) {
        AppendRegionGrips(c, list);
        return;
    }
    // Midpoints come in segment order, and MoveGrip takes an index of this family as a region-wide
    // segment number.
    AppendSegmentMidpoints(c, c.GetPath(1), list);
    const int islands = GetIslandCount(c);
    for (int k = 0; k < islands; ++k)
        if (CCurve* island = GetIsland(c, k))
            AppendSegmentMidpoints(*island, island->GetPath(1), list);
}

void CRegionKindOps::MoveGrip(CCurve& c, CCurve&, const GripMove& m) const
{
    if (m.family == GripFamily::First)
        MovePolylineGripPoint(c, m.to.x, m.to.y, m.index, m.store);
    else
        MoveRegionSegment(c, m.to.x, m.to.y, m.index, m.dx, m.dy, m.store);
}

// The outline less its islands.
double CRegionKindOps::Area(CCurve& c) const
{
    // An outline of 100 with islands of 10 and 5 gives 85.
    double area = CCurve::GetPathArea(c.GetPath(1), true);
    for (int i = 0; i < ::GetIslandCount(c); ++i)
        if (CCurve* island = ::GetIsland(c, i))
            area -= CCurve::GetPathArea(island->GetPath(1), true);
    return area;
}

void CRegionKindOps::MoveRecord(CCurve& c, double dx, double dy) const
{
    // The outline's own path is not moved here, only the reference point and the islands that
    // belong with it.
    if (CRegionData* d = GetRegionData(c))
        TranslatePoint(d->referencePoint, dx, dy);
    ForEachIsland(c, [&](CCurve& island) { island.MoveCurve(dx, dy); });
}

bool CRegionKindOps::HitsShape(CCurve& c, double x, double y, double tol, int* segment, double* param) const
{
    // Island segments are numbered after the outline's: with 4 outline segments and a first island
    // of 3, segment 1 of the second island is reported as 4 + 3 + 1 = 8.
    int base = SegmentsOf(c.GetPath());
    for (int i = 0; i < GetIslandCount(c); ++i) {
        CCurve* island = GetIsland(c, i);
        PathObj* ip = island ? island->GetPath() : nullptr;
        if (auto h = HitPath(ip, x, y, tol)) {
            if (segment)
                *segment = base + h->segment;
            if (param)
                *param = h->param;
            return true;
        }
        base += SegmentsOf(ip);
    }
    // HitsInside is given neither segment nor param, so on this way out both keep the caller's
    // values.
    return HitsInside(c, x, y, tol);
}

void CRegionKindOps::TransformShape(CCurve& c, const ShapeTransform& t) const
{
    TransformPath(c, t, c.GetPath(1));
    ForEachIsland(c, [&](CCurve& island) { TransformPath(island, t, island.GetPath(1)); });
    if (CRegionData* d = GetRegionData(c))
        TransformPoint(t, d->referencePoint);
}

int CRegionKindOps::HatchStyle(const CCurve& c) const
{
    return GetHatchStyle(c);
}

// The index is narrowed to 16 bits, so it has to lie between -32768 and 32767 to be kept as given.
void CRegionKindOps::SetHatchStyle(CCurve& c, int index) const
{
    ::SetHatchStyle(c, static_cast<int16_t>(index));
}

// A region reverses the boundary nearest to the point.
bool CRegionKindOps::ReverseAt(CCurve& c, double x, double y) const
{
    // A negative result stands for the outline; otherwise it is an index into GetIslands.
    const int island = FindNearestIsland(c, x, y);
    if (island >= 0) {
        CCurve* target = GetIslands(c)[static_cast<std::size_t>(island)];
        Reverse(*target, target->GetPath(1));
        target->InvalidateCache();
    } else {
        Reverse(c, c.GetPath(1));
    }
    // The region's cache is dropped even when only an island was reversed, since the island is
    // part of the region.
    c.InvalidateCache();
    return true;
}

// A region moves the start of the boundary nearest to the point.
bool CRegionKindOps::SetStartPoint(CCurve& c, double x, double y) const
{
    const int island = FindNearestIsland(c, x, y);
    const bool done = island >= 0 ? SetPolylineStartPoint(*GetIslands(c)[static_cast<std::size_t>(island)], x, y)
                                  : SetPolylineStartPoint(c, x, y);
    // The cache goes even if no start could be set; the result still tells the caller whether it
    // was.
    c.InvalidateCache();
    return done;
}

void CRegionKindOps::DrawKindGeometry(CCurve& c, CDrawContext& dc, const CLinePattern* pattern,
                                      CPointList& starts) const
{
    c.DrawRegion(dc, pattern, starts);
}

std::vector<CFaceContour> CRegionKindOps::FaceContours(CCurve& c) const
{
    // The outline comes first and is the one entry whose first flag is true. The entries hold
    // pointers to the region and its islands, so they are usable only while those live.
    std::vector<CFaceContour> contours{CFaceContour{&c, c.GetPath(1), true, false}};
    for (int k = 0; k < GetIslandCount(c); ++k)
        if (CCurve* island = GetIsland(c, k))
            contours.push_back(CFaceContour{island, island->GetPath(1), false, false});
    return contours;
}

bool CRegionKindOps::CanTessellate(CCurve&) const
{
    return true;
}

void CRegionKindOps::OverlayGripPoints(CCurve& c, CPointList& out, const PathObj* p) const
{
    AddPathVertices(out, p);
    for (int i = 0; i < GetIslandCount(c); ++i)
        if (CCurve* island = GetIsland(c, i))
            AddPathVertices(out, island->path.get());
}

void CRegionKindOps::AddToPrimitiveList(CCurve& curve, CPrimitiveList& list, double dx, double dy, double scale,
                                        double c, double s, const CPoint2D& rotationCentre) const
{
    CCurve::AddPathToPrimitiveList(list, curve.path.get(), dx, dy, scale, c, s, rotationCentre, curve.color, true);
    for (int i = 0; i < GetIslandCount(curve); ++i)
        if (CCurve* island = GetIsland(curve, i))
            CCurve::AddPathToPrimitiveList(list, island->path.get(), dx, dy, scale, c, s, rotationCentre, curve.color,
                                           true);
    const CRegionData* rd = GetRegionData(curve);
    // Without a record or a valid centroid the list receives the boundary paths but no fill.
    if (rd && rd->IsCentroidValid()) {
        const CRect2D e = curve.GetExtents();
        list.AddFill(rd->referencePoint.x * scale + dx, rd->referencePoint.y * scale + dy, rd->fillColor,
                     e.Width() * scale, e.Height() * scale);
    }
}

void CRegionKindOps::DrawTransformed(CCurve& curve, CDrawContext& dc, const CPoint2D& position, double scale, double c,
                                     double s) const
{
    const PathPoint origin{0.0, 0.0};
    {
        // The fill is painted from a placed copy of the region.
        CCurve copy;
        copy.Copy(curve);
        // The path is placed about the origin without a shift, then translated to the position in
        // a second step. The release hands the new path over to the copy, so it must not be freed
        // here.
        copy.SetPath(PlacedCopy(curve.path.get(), 0.0, 0.0, scale, c, s, origin).release(), false, -1);
        if (copy.path.get())
            path_translate(copy.path.get(), PathPoint{position.x, position.y});
        for (int i = 0; i < GetIslandCount(copy); ++i)
            if (CCurve* island = GetIsland(copy, i)) {
                island->SetPath(PlacedCopy(island->path.get(), 0.0, 0.0, scale, c, s, origin).release(), false, -1);
                if (island->path.get())
                    path_translate(island->path.get(), PathPoint{position.x, position.y});
            }
        // The fill is painted before the boundary lines, so the lines stay visible on top of it.
        GetKindOps(copy.kind).DrawUnderlay(copy, dc);
    }
    const CRegionData* rd = GetRegionData(curve);
    // This hides the boundary lines alone, as the fill is already painted. A region without a
    // record keeps its lines.
    if (rd && !rd->boundaryVisible)
        return;
    DrawPlacedPath(dc, curve.path.get(), position, scale, c, s);
    for (int i = 0; i < GetIslandCount(curve); ++i)
        if (CCurve* island = GetIsland(curve, i))
            DrawPlacedPath(dc, island->path.get(), position, scale, c, s);
}

void CRegionKindOps::MovePickedVertices(CCurve& c, double dx, double dy, const std::vector<int>& picked) const
{
    c.MoveRegionVertices(dx, dy, picked);
}

bool CRegionKindOps::InsertVertexNear(CCurve& c, const CPoint2D& point) const
{
    return InsertIntoRegion(c, point);
}

bool CRegionKindOps::CanRemoveVertex(CCurve& c) const
{
    // A boundary with at least four segments can lose a vertex and still have three. The answer
    // covers the region as a whole: a triangular outline with a four-sided island gives true,
    // though the outline has no vertex to spare.
    if (c.get_num_tratti_curve(c.GetPath(1)) >= 4)
        return true;
    for (int k = 0; k < GetIslandCount(c); ++k) {
        CCurve* island = GetIsland(c, k);
        if (island && island->get_num_tratti_curve(island->GetPath(1)) > 3)
            return true;
    }
    return false;
}

bool CRegionKindOps::RemoveVertexAt(CCurve& c, int i) const
{
    // As with insertion, the vertex leaves the region itself only after its removal from a copy
    // has worked.
    CCurve copy(-1);
    copy.Copy(c);
    if (!RemoveRegionVertex(copy, i, true))
        return false;
    RemoveRegionVertex(c, i, false);
    return true;
}

int CRegionKindOps::TrimAt(CCurve& c, double x, double y, const PathParam& position, bool start) const
{
    return TrimPolylinePath(c, x, y, position, start);
}

PathObjPtr CRegionKindOps::RegionOutline(CCurve& c) const
{
    PathObj* p = c.GetPath(1);
    // The caller gets a clone it owns, without the islands, and null when the region has no
    // outline path.
    return p ? PathObjPtr(path_clone(p)) : nullptr;
}

// --- snaps, guides, boxes and what other layers show ------------------------------
// The outline and the islands alike.

// A region has no ends; its arc segments' points and the middle of its
// extents, on the outline and the islands alike.
std::optional<std::vector<CPoint2D>> CRegionKindOps::SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const
{
    std::vector<CPoint2D> out;
    switch (snap) {
    // This differs from an empty list, which is what a tangent snap without a base point returns.
    case SnapKind::End: return std::nullopt;
    case SnapKind::Centre: AppendArcCentres(c, out); return out;
    case SnapKind::ExtentsMiddle: return ExtentsMiddle(c);
    case SnapKind::Quadrant: AppendArcQuadrants(c, out); return out;
    case SnapKind::Tangent:
        if (!query.base)
            return out;
        for (CCurve* b : SnapBoundaries(c)) {
            AppendVertexCircleTangents(*b, *query.base, out, 2.0 * ModelLengthTolerance());
            for (const CSegment& s : SnapSegments(*b))
                if (s.arc)
                    AppendArcTangents(s, *query.base, out);
        }
        return out;
    default: return CKindOps::SnapPoints(c, snap, query);
    }
}

void CRegionKindOps::GripGuides(CCurve& c, int grip, GuideWriter& w) const
{
    RegionLocation at;
    // The grip number is region-wide, so the base is taken off before the boundary's own vertices
    // are addressed. A number that cannot be located writes no guides.
    if (LocateRegionVertex(c, grip, at))
        AddVertexGuides(*at.boundary, at.boundary->GetPath(1), grip - at.base, w);
}

void CRegionKindOps::SpecialPointGuides(CCurve& c, int index, const CPoint2D& p, GuideWriter& w) const
{
    RegionLocation at;
    // Here the index counts segments, not vertices, hence the other lookup.
    if (LocateRegionSegment(c, index, at))
        AddPathFootGuides(*at.boundary, at.boundary->GetPath(1), p, w);
}

ProfileTake CRegionKindOps::ClosedOutlineTake(CCurve&) const
{
    return ProfileTake::FirstExplodedPiece;
}
