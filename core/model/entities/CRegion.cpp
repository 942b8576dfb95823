/*
 * Holds what makes an entity a region: a record with fill, hatch, reference point and islands
 * (holes), next to the closed outline polyline kept in the entity's own path. MakeRegion builds
 * that state, and the free functions reach it through GetRegionData, which is null for an entity
 * that is not a region. Island candidates pass through geometric tests and are converted to
 * polylines before the list stores a copy. Cached hatch primitives and the reference point are
 * derived data, so geometry edits drop or mark them and later requests rebuild them. In storage
 * the outline sits between the record's fields and its islands, and a body is read aside before
 * the entity changes.
 */
#include "core/model/entities/CRegion.h"

#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/KindOps.h"
#include "core/model/base/ModelIO.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/base/ProgramVariant.h"
#include "platform/base/Reporter.h"

#include "core/geometry/path/curve/PathArea.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/intersect/PathIntersect.h"
#include "core/geometry/path/region/PathContain.h"
#include "core/model/entities/EntityKindAnswers.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {
// The smallest path block: first point, vertex count, box.
constexpr std::size_t kMinPathBlockBytes = 16 + 4 + 32;
// A horizontal probe through the box reaches this many box sizes beyond it.
constexpr double kProbeReach = 10.0;

bool IsRegion(const CCurve& c)
{
    return c.GetKind() == CurveKind::Region && GetRegionData(c) != nullptr;
}

// The sign gives the direction of travel, which OrientRegion relies on; callers that need a size
// take the absolute value. A missing or empty path counts as area 0.
double SignedPathArea(const PathObj* p)
{
    PathPoint ref{};
    if (!p || !path_first_point(p, &ref))
        return 0.0;
    return path_area_term(p, &ref);
}

// A failed search (negative result) and a missing path both report 0, so neither makes
// IsValidRegion refuse a boundary.
int32_t SelfHitCount(const PathObj* p)
{
    PathHitListPtr hits = path_hit_list_new();
    if (!p || !hits)
        return 0;
    const int32_t n = path_self_intersect(p, hits.get());
    return n < 0 ? 0 : hits->count;
}

// Any nonzero result counts as meeting, and a missing path meets nothing.
bool PathsMeet(const PathObj* a, const PathObj* b)
{
    PathHitListPtr hits = path_hit_list_new();
    if (!a || !b || !hits)
        return false;
    return path_intersect(a, b, hits.get()) != 0;
}

// Where the point lies against the closed path: PATH_INSIDE, PATH_OUTSIDE, ...
int32_t PointAgainstPath(const PathObj* p, const CPoint2D& point)
{
    // The point test works on a list of paths, so the single path is wrapped in one. Failing to
    // build it gives PATH_UNDECIDED, which callers comparing with PATH_INSIDE treat as not inside.
    PathListPtr list(path_list_new());
    if (!p || !list || !path_list_append(list.get(), const_cast<PathObj*>(p)))
        return PATH_UNDECIDED;
    return path_point_in_paths(list.get(), {point.x, point.y});
}

// The inner path lies inside the outer one: its box within the outer box, its
// start inside, and no point in common.
bool PathContainsPath(const PathObj* outer, const PathObj* inner)
{
    if (!outer || !inner)
        return false;
    // The box test is a cheap rejection before the costly path tests. The inner box may stick out
    // by the tolerance, so rounding on a shared edge does not decide the matter here.
    const double t = kModelGeomTolerance;
    const PathBox& o = outer->box;
    const PathBox& i = inner->box;
    if (o.xmin - t > i.xmin || o.ymin - t > i.ymin || o.xmax + t < i.xmax || o.ymax + t < i.ymax)
        return false;
    // One point is enough to place the whole inner path: if the two paths have no point in common,
    // the inner one cannot change sides along its way.
    PathPoint s{};
    if (!path_first_point(inner, &s) || PointAgainstPath(outer, CPoint2D(s.x, s.y)) != PATH_INSIDE)
        return false;
    return !PathsMeet(outer, inner);
}

// Boxes that merely touch count as overlapping, because the comparisons include equality.
bool BoxesOverlap(const PathObj* a, const PathObj* b)
{
    return a && b && a->box.xmin <= b->box.xmax && b->box.xmin <= a->box.xmax && a->box.ymin <= b->box.ymax &&
           b->box.ymin <= a->box.ymax;
}

// Puts the last vertex of a closed polyline exactly on the first.
void SnapClosing(CCurve& c)
{
    // This does not close an open polyline: the curve must already pass IsClosed, and the step
    // then removes whatever small gap is left between the ends. The vertices are edited in a
    // copied list, so the path has to be rebuilt from it.
    PathObj* p = c.GetPath(1);
    if (!p || p->kind != PATH_POLYLINE || c.GetKind() == CurveKind::SmartShape || !c.IsClosed())
        return;
    std::vector<PathVertex> v = PolylineVertexList(p);
    if (v.size() < 2)
        return;
    v.back().x = v.front().x;
    v.back().y = v.front().y;
    c.path.reset(PolylinePathOf(v));
}

// A NaN or infinite value is replaced by the fallback and is not an error; the result is false
// just when the file itself has failed.
bool ReadFinite(CMemFile& file, double& out, double fallback)
{
    out = ReadValue<double>(file);
    if (!std::isfinite(out))
        out = fallback;
    return !file.Failed();
}
}  // namespace

// --- the record ----------------------------------------------------------------------------------

CRegionData::CRegionData() : referencePoint(0.0, 0.0, RegionCentroidState::NeverComputed)
{
    // The NeverComputed state makes the first GetRegionCentroid call search for a point instead of
    // returning these zeros.
    referencePoint.value = 0.0;
}

CRegionData::~CRegionData()
{
    islands.reset();
    hatchPrimitives.reset();
}

std::unique_ptr<CKindRecord> CRegionData::Clone() const
{
    auto copy = std::make_unique<CRegionData>();
    copy->Copy(*this);
    return copy;
}

void CRegionData::FreeCache()
{
    hatchPrimitives.reset();
}

void CRegionData::Copy(const CRegionData& source)
{
    // Without this guard, copying a record onto itself would empty the island list before reading
    // from it.
    if (this == &source)
        return;
    fillColor = source.fillColor;
    fillTransparency = source.fillTransparency;
    referencePoint = source.referencePoint;
    boundaryVisible = source.boundaryVisible;
    hatchStyle = source.hatchStyle;
    hatchScale = source.hatchScale;
    hatchAngle = source.hatchAngle;
    // The hatch primitives are dropped and not copied, since they were built for this record's
    // former state.
    hatchPrimitives.reset();
    if (!source.islands) {
        islands.reset();
        return;
    }
    // Islands are copied one by one, so later edits of one region's holes do not reach the other.
    // A source without a list was handled above and leaves this record without one too.
    EnsureIslands();
    islands->RemoveAll();
    for (int i = 0; i < source.islands->Size(); ++i)
        islands->InsertCopy(*source.islands->At(i));
}

// The list is made on first need. A null list therefore means no islands, and the readers of this
// record have to allow for it.
void CRegionData::EnsureIslands()
{
    if (!islands)
        islands = MakeRegionIslandList();
}

int CRegionData::GetIslandCount() const
{
    return islands ? islands->Size() : 0;
}

CCurve* CRegionData::GetIsland(int i) const
{
    return islands ? islands->At(i) : nullptr;
}

// With check set, this tests just that the entity is simple and closed. Whether it fits the
// outline and the other islands is the business of CanAddIsland, as the record does not know its
// outline. The entity itself is left alone: its outline is converted into a scratch curve and a
// copy of that is stored.
int CRegionData::AddIsland(CCurve& entity, bool check, bool fitArcs, bool forceFit)
{
    if (check && !IsSimpleClosed(entity))
        return 0;
    EnsureIslands();
    CCurve scratch(-1);
    if (!RegionPolylineFromCurve(entity, scratch, fitArcs, forceFit))
        return 0;
    SnapClosing(scratch);
    islands->InsertCopy(scratch);
    // The new hole may cover the stored reference point, so a valid one has to be searched again.
    // A point that was never computed keeps that state.
    if (IsCentroidValid())
        referencePoint.flag = RegionCentroidState::Stale;
    return 1;
}

// The new entry has no path yet; ReadIslands appends one this way and then fills the last entry
// from the file.
int CRegionData::AddEmptyIsland()
{
    EnsureIslands();
    islands->AppendEmpty();
    return 1;
}

int CRegionData::RemoveAllIslands()
{
    if (!islands)
        return 0;
    islands->RemoveAll();
    return 1;
}

int CRegionData::RemoveIslandAt(int i)
{
    if (!islands || i < 0 || i >= islands->Size())
        return 0;
    islands->RemoveAt(i);
    return 1;
}

void CRegionData::SortIslandsByArea(bool descending)
{
    if (GetIslandCount() < 2)
        return;
    std::vector<double> areas;
    // Areas are compared by size without sign, because OrientRegion gives islands a negative area
    // and the sign would turn the order round.
    for (int i = 0; i < islands->Size(); ++i)
        areas.push_back(std::fabs(SignedPathArea(islands->At(i)->GetPath(1))));
    std::vector<std::size_t> order(areas.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Indices are sorted, not the curves: areas 3, 9, 5 in descending order give 1, 2, 0. The
    // stable sort keeps islands of equal area in their former order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return descending ? areas[a] > areas[b] : areas[a] < areas[b];
    });
    islands->Reorder(order);
}

bool CRegionData::SwapIslands(int i, int j)
{
    const int n = GetIslandCount();
    if (i < 0 || j < 0 || i >= n || j >= n)
        return false;
    if (i == j)
        return true;
    const int lo = std::min(i, j);
    const int hi = std::max(i, j);
    // Both curves are copied out first, since writing one entry would destroy the contents the
    // other still needs. The list entries stay where they are and exchange contents, so a pointer
    // to an entry afterwards shows the other island.
    CCurve low(-1);
    CCurve high(-1);
    low.Copy(*islands->At(lo));
    high.Copy(*islands->At(hi));
    islands->At(lo)->Copy(high);
    islands->At(hi)->Copy(low);
    islands->RenumberIds();
    return true;
}

// The order and width of these values must match ReadFields exactly, as nothing in the data marks
// where a field begins.
void CRegionData::WriteFields(CMemFile& file) const
{
    WriteValue(file, referencePoint.x);
    WriteValue(file, referencePoint.y);
    WriteValue(file, referencePoint.flag);
    WriteValue(file, fillColor);
    WriteValue(file, fillTransparency);
    // The low byte of the hatch index comes before the full value: 300 (0x012C) writes 44 here,
    // and -1 writes 255. ReadFields skips it, but dropping it would shift the fields that follow.
    WriteValue(file, static_cast<uint8_t>(static_cast<uint16_t>(hatchStyle) & 0xFF));
    WriteValue(file, hatchStyle);
    WriteValue(file, boundaryVisible);
    WriteValue(file, hatchScale);
    WriteValue(file, hatchAngle);
}

bool CRegionData::ReadFields(CMemFile& file)
{
    // Everything goes into locals first, so a file that ends early leaves the record unchanged.
    // The single Failed check below covers all the reads above it.
    double x = 0.0;
    double y = 0.0;
    ReadFinite(file, x, 0.0);
    ReadFinite(file, y, 0.0);
    const uint8_t flag = ReadValue<uint8_t>(file);
    const int16_t colour = ReadValue<int16_t>(file);
    const uint8_t transparency = ReadValue<uint8_t>(file);
    ReadValue<uint8_t>(file);  // the low byte of the hatch index, repeated in full below
    const int16_t hatch = ReadValue<int16_t>(file);
    const uint8_t boundary = ReadValue<uint8_t>(file);
    double scale = 1.0;
    double angle = 0.0;
    ReadFinite(file, scale, 1.0);
    ReadFinite(file, angle, 0.0);
    if (file.Failed())
        return false;
    referencePoint = CPoint2D(x, y, flag);
    fillColor = colour;
    fillTransparency = transparency;
    hatchStyle = hatch;
    boundaryVisible = boundary;
    hatchScale = scale;
    hatchAngle = angle;
    return true;
}

void CRegionData::WriteIslands(CMemFile& file) const
{
    const int n = GetIslandCount();
    WriteValue(file, static_cast<int32_t>(n));
    for (int i = 0; i < n; ++i)
        islands->At(i)->WritePathBlock(file);
}

bool CRegionData::ReadIslands(CMemFile& file, bool* outOfRange)
{
    const int32_t n = ReadValue<int32_t>(file);
    // The count comes from the file, so it is checked at 52 bytes (16 + 4 + 32) per island before
    // the first one is made.
    if (file.Failed() || !file.CheckCount(n, kMinPathBlockBytes)) {
        file.SetFailed();
        return false;
    }
    // Islands are appended to whatever the record already holds, so a caller wanting just the
    // stored ones starts with a fresh record. A failure part-way leaves the islands read so far in
    // the list.
    for (int32_t i = 0; i < n; ++i) {
        AddEmptyIsland();
        CCurve* island = islands->At(islands->Size() - 1);
        if (!island->ReadPathBlock(file, outOfRange)) {
            file.SetFailed();
            return false;
        }
        island->kind = CurveKind::Polyline;
    }
    return true;
}

// Covers the record alone, with the islands directly after the fields. ReadRegionBody expects the
// outline between the two, so the layouts cannot be exchanged.
bool CRegionData::Read(CMemFile& file)
{
    return ReadFields(file) && ReadIslands(file);
}

void CRegionData::Write(CMemFile& file) const
{
    WriteFields(file);
    WriteIslands(file);
}

// --- entity operations ----------------------------------------------------------------------------

CRegionData* GetRegionData(const CCurve& c)
{
    // The kind is tested before the record, so a region record left on an entity of another kind
    // is not found. The record comes back changeable even from a const entity.
    if (c.GetKind() != CurveKind::Region)
        return nullptr;
    return dynamic_cast<CRegionData*>(c.GetRecord());
}

PathObjPtr CKindOps::RegionOutline(CCurve&) const
{
    // A null outline is how a kind says it cannot bound a region; RegionPolylineFromCurve then
    // returns false.
    return nullptr;
}

// The entity's path of the given number, copied; null when it has none.
PathObjPtr PathCopy(CCurve& c, int which)
{
    PathObj* p = c.GetPath(which);
    return p ? PathObjPtr(path_clone(p)) : nullptr;
}

bool RegionPolylineFromCurve(CCurve& source, CCurve& target, bool fitArcs, bool forceFit)
{
    using namespace CurveKind;
    // The outline is taken before the target is cleared. On failure the target has been emptied
    // and does not keep its former contents.
    PathObjPtr made = GetKindOps(source.GetKind()).RegionOutline(source);
    target.Clear(false, false);
    if (!made)
        return false;
    target.path = std::move(made);
    target.kind = Polyline;
    target.InvalidateCache();
    if (fitArcs)
        FitArcs(target, ModelLengthTolerance(), nullptr, forceFit);
    return true;
}

int MakeRegion(CCurve& c, CCurve& source, bool check, bool fitArcs, bool forceFit)
{
    // The boundary is taken before this entity changes: the source may be the entity itself.
    CCurve scratch(-1);
    const bool simple = !check || IsSimpleClosed(source);
    const bool copied = RegionPolylineFromCurve(source, scratch, fitArcs, forceFit);
    PathObjPtr outline;
    // When the kind supplies no outline, the source's own path is tried instead; the kind test
    // further down still refuses it unless it is a polyline.
    if (copied)
        outline.reset(path_clone(scratch.GetPath(1)));
    else if (source.GetPath(1))
        outline.reset(path_clone(source.GetPath(1)));
    // From here on the entity gives up its old paths, so a return of 0 does not mean it was left
    // as before.
    c.FreePaths();
    // An entity that is already a region keeps its record, and with it fill, hatch and islands; a
    // record of another kind is dropped to make room for a region record.
    if (c.GetKind() != CurveKind::Region && c.record)
        c.record.reset();
    if (!simple) {
        c.Clear(false, false);
        return 0;
    }
    if (!outline)
        return 0;
    if (outline->kind != PATH_POLYLINE) {
        c.Clear(false, false);
        return 0;
    }
    if (!GetRegionData(c) && !dynamic_cast<CRegionData*>(c.record.get()))
        c.record = std::make_unique<CRegionData>();
    c.kind = CurveKind::Region;
    c.path = std::move(outline);
    c.SetGeometryChanged(true);
    c.InvalidateCache();
    // Snapping comes last because it works on the path, kind and closedness the entity has just
    // been given.
    SnapClosing(c);
    return c.path ? 1 : 0;
}

int MakeRegionFromPoints(CCurve& c, const CPointList& points, bool check, bool fitArcs, bool forceFit)
{
    if (points.GetSize() < 3)
        return 0;
    std::vector<PathVertex> v;
    for (const auto& p : points)
        v.push_back({p->x, p->y, 0.0});
    // The first point is repeated to close the outline, so three points, the fewest accepted, give
    // four vertices.
    v.push_back(v.front());
    CCurve outline(-1);
    outline.path.reset(PolylinePathOf(v));
    outline.kind = CurveKind::Polyline;
    return MakeRegion(c, outline, check, fitArcs, forceFit);
}

int GetIslandCount(const CCurve& c)
{
    const CRegionData* d = GetRegionData(c);
    return d ? d->GetIslandCount() : 0;
}

CCurve* GetIsland(const CCurve& c, int i)
{
    const CRegionData* d = GetRegionData(c);
    return d ? d->GetIsland(i) : nullptr;
}

// Changes nothing and just answers. The candidate must be simple and closed, lie inside the
// outline, start outside the existing islands, and neither nest with nor touch one of them.
int CanAddIsland(CCurve& c, CCurve& island)
{
    if (!IsRegion(c) || !IsSimpleClosed(island))
        return 0;
    PathObj* ip = island.GetPath(1);
    if (!PathContainsPath(c.GetPath(1), ip))
        return 0;
    PathPoint s{};
    if (!path_first_point(ip, &s) || !IsPointInRegion(c, CPoint2D(s.x, s.y)))
        return 0;
    // The start point alone is not enough: a square from 2 to 8 around an island from 3 to 7
    // starts outside it, yet encloses it. Nesting is therefore tested both ways, with the box test
    // sparing distant pairs that work.
    for (int k = 0; k < GetIslandCount(c); ++k) {
        const PathObj* other = GetIsland(c, k)->GetPath(1);
        if (BoxesOverlap(other, ip) && (PathContainsPath(other, ip) || PathContainsPath(ip, other)))
            return 0;
        if (PathsMeet(other, ip))
            return 0;
    }
    return 1;
}

// With check set the island must be a closed polyline that fits; without it the caller answers for
// the geometry. AddIslandIfFits instead takes other kinds as well, as long as they supply an
// outline, and does not let the fit test be skipped.
int AddIsland(CCurve& c, CCurve& island, bool check, bool fitArcs, bool forceFit)
{
    CRegionData* d = GetRegionData(c);
    if (!d)
        return 0;
    if (check && (island.GetKind() != CurveKind::Polyline || !island.IsClosed() || !CanAddIsland(c, island)))
        return 0;
    if (!d->AddIsland(island, check, fitArcs, forceFit))
        return 0;
    c.FreeCache();
    return 1;
}

int AddIslandIfFits(CCurve& c, CCurve& island, bool fitArcs, bool forceFit)
{
    CRegionData* d = GetRegionData(c);
    if (!d || !CanAddIsland(c, island) || !d->AddIsland(island, true, fitArcs, forceFit))
        return 0;
    c.FreeCache();
    return 1;
}

int RemoveIsland(CCurve& c, int i)
{
    CRegionData* d = GetRegionData(c);
    // A negative index passes the first comparison and is refused by RemoveIslandAt.
    if (!d || i >= d->GetIslandCount() || !d->RemoveIslandAt(i))
        return 0;
    c.InvalidateCache();
    return 1;
}

// Up means towards index 0. An index past the end is refused by SwapIslands.
int MoveIslandUp(CCurve& c, int i)
{
    CRegionData* d = GetRegionData(c);
    return d && i >= 1 && d->SwapIslands(i, i - 1) ? 1 : 0;
}

int MoveIslandDown(CCurve& c, int i)
{
    CRegionData* d = GetRegionData(c);
    return d && i >= 0 && i + 1 < d->GetIslandCount() && d->SwapIslands(i, i + 1) ? 1 : 0;
}

int CopyIsland(const CCurve& c, int i, CCurve& target)
{
    const CCurve* island = GetIsland(c, i);
    if (!island)
        return 0;
    target.Copy(*island);
    return 1;
}

// Returns the first match in list order, or -1. Any answer other than PATH_INSIDE, an undecided
// one included, does not count as containing the point.
int FindIslandContaining(const CCurve& c, const CPoint2D& point)
{
    for (int k = 0; k < GetIslandCount(c); ++k)
        if (PointAgainstPath(GetIsland(c, k)->GetPath(1), point) == PATH_INSIDE)
            return k;
    return -1;
}

// Being inside a hole is being outside the region: with an outline from 0 to 10 and an island from
// 3 to 7, the point (5, 5) gives 0 and (1, 1) gives 1.
int IsPointInRegion(CCurve& c, const CPoint2D& point)
{
    if (!IsRegion(c) || PointAgainstPath(c.GetPath(1), point) != PATH_INSIDE)
        return 0;
    return FindIslandContaining(c, point) < 0 ? 1 : 0;
}

namespace {
// TessaroTools says when no inner point was found; Ombrix stays silent. Either
// way nothing is stored and the next request searches again.
void ReportNoCentroid()
{
    if (IsTessaroTools())
        GetReporter().ShowMessage(0, "Problema in trova centroide....", MessageType::Information);
}

// Finds a point that lies in the region, not the centre of mass. The centre of the bounding box is
// taken if it is inside; otherwise a horizontal line through it is cut with all boundaries and the
// middle of the first two crossings is tried.
void ComputeRegionCentroid(CCurve& c, CRegionData& d)
{
    const PathObj* outline = c.GetPath(1);
    if (!outline)
        return;
    const PathBox b = outline->box;
    const CPoint2D centre((b.xmin + b.xmax) / 2.0, (b.ymin + b.ymax) / 2.0);
    if (IsPointInRegion(c, centre)) {
        d.referencePoint = CPoint2D(centre.x, centre.y, RegionCentroidState::Valid);
        return;
    }
    // For a box 10 wide and 4 high, m is 140, so the probe starts and ends well clear of the
    // outline and crosses it completely.
    const double m = ((b.ymax - b.ymin) + (b.xmax - b.xmin)) * kProbeReach;
    PathObjPtr probe(path_line_new({b.xmax + m, centre.y}, {b.xmin - m, centre.y}));
    if (!probe)
        return;
    std::vector<double> xs;
    const auto collect = [&](const PathObj* p) {
        if (!p)
            return;
        PathHitListPtr local = path_hit_list_new();
        if (local && path_intersect(probe.get(), p, local.get()) > 0)
            for (PathNode* n = path_list_first(local.get()); n; n = path_node_next(n))
                xs.push_back(path_node_data_as<PathHit>(n)->point.x);
    };
    collect(outline);
    for (int k = 0; k < d.GetIslandCount(); ++k)
        collect(d.GetIsland(k)->GetPath(1));
    // The hits arrive boundary by boundary and must be ordered by x before neighbours mean
    // anything. An outline from 0 to 10 with an island from 3 to 7 gives 0, 3, 7, 10, and the
    // middle of the first pair is 1.5.
    std::sort(xs.begin(), xs.end());
    if (xs.size() < 2) {
        ReportNoCentroid();
        return;
    }
    const CPoint2D mid((xs[0] + xs[1]) / 2.0, centre.y);
    // The middle is tested again, because the first two hits may be one point reported twice or
    // bound a stretch outside the region.
    if (IsPointInRegion(c, mid))
        d.referencePoint = CPoint2D(mid.x, mid.y, RegionCentroidState::Valid);
    else
        ReportNoCentroid();
}
}  // namespace

// An entity that is not a region yields the origin marked Valid. For a region the caller should
// look at the flag: after a failed search the old point comes back with its state unchanged.
CPoint2D GetRegionCentroid(CCurve& c)
{
    CRegionData* d = GetRegionData(c);
    if (!d)
        return CPoint2D(0.0, 0.0, RegionCentroidState::Valid);
    if (!d->IsCentroidValid())
        ComputeRegionCentroid(c, *d);
    return d->referencePoint;
}

int SetRegionCentroid(CCurve& c, const CPoint2D& point, bool check)
{
    CRegionData* d = GetRegionData(c);
    if (!d || (check && !IsPointInRegion(c, point)))
        return 0;
    d->SetCentroid(point);
    return 1;
}

int IsValidRegion(CCurve& c)
{
    // One self-hit is tolerated, and two or more make the boundary invalid; the same limit holds
    // for the islands below.
    if (!IsRegion(c) || !c.IsClosed() || SelfHitCount(c.GetPath(1)) > 1)
        return 0;
    const PathObj* outline = c.GetPath(1);
    const int n = GetIslandCount(c);
    for (int i = 0; i < n; ++i) {
        const PathObj* a = GetIsland(c, i)->GetPath(1);
        if (!a || SelfHitCount(a) > 1 || !PathContainsPath(outline, a))
            return 0;
        // Starting at i + 1 visits each pair once, which is enough because containment is tested
        // in both directions.
        for (int j = i + 1; j < n; ++j) {
            const PathObj* b = GetIsland(c, j)->GetPath(1);
            if (PathContainsPath(a, b) || PathContainsPath(b, a) || PathsMeet(a, b))
                return 0;
        }
    }
    return 1;
}

namespace {
// Maps a number counted across the outline and then the islands to one boundary and its base. With
// an outline count of 4 and an island count of 3, vertices 0 to 4 belong to the outline and 5 to 7
// to island 0 with base 4, while segments 4 to 6 belong to that island. Island index -1 stands for
// the outline.
bool Locate(CCurve& c, int n, bool vertices, RegionLocation& out)
{
    if (!IsRegion(c) || n < 0)
        return false;
    const int outlineCount = c.get_num_tratti_curve(c.GetPath(1));
    if (vertices ? n <= outlineCount : n < outlineCount) {
        out = {-1, 0, &c};
        return true;
    }
    int base = outlineCount;
    for (int k = 0; k < GetIslandCount(c); ++k) {
        CCurve* island = GetIsland(c, k);
        const int s = island->get_num_tratti_curve(island->GetPath(1));
        if (vertices ? n <= base + s : n < base + s) {
            out = {k, base, island};
            return true;
        }
        base += s;
    }
    return false;
}
}  // namespace

bool LocateRegionVertex(CCurve& c, int n, RegionLocation& out)
{
    return Locate(c, n, true, out);
}

bool LocateRegionSegment(CCurve& c, int n, RegionLocation& out)
{
    return Locate(c, n, false, out);
}

int RemoveRegionVertex(CCurve& c, int n, bool validate)
{
    RegionLocation at;
    if (!LocateRegionVertex(c, n, at))
        return 0;
    std::vector<PathVertex> v = PolylineVertexList(at.boundary->GetPath(1));
    // The position within the boundary is the running number less the base: vertex 6 with base 4
    // is position 2.
    const auto i = static_cast<std::size_t>(n - at.base);
    if (i >= v.size())
        return 0;
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
    // In the closed list A B C D A, removing position 0 leaves B C D A and the last vertex becomes
    // B. Removing position 4 leaves A B C D and the first vertex becomes D. After the erase, a
    // position equal to the size means the last vertex went.
    if (!v.empty()) {
        // The boundary stays closed whichever end lost its vertex.
        if (i == 0) {
            v.back().x = v.front().x;
            v.back().y = v.front().y;
        } else if (i == v.size()) {
            v.front().x = v.back().x;
            v.front().y = v.back().y;
        }
    }
    at.boundary->path.reset(PolylinePathOf(v));
    c.InvalidateCache();
    // The vertex is gone either way: a 0 from the validation reports an invalid region and does
    // not restore the former boundary.
    return validate ? IsValidRegion(c) : 1;
}

int InsertRegionVertex(CCurve& c, const CPoint2D& point, int boundary, int after, int mode, bool validate)
{
    if (!IsRegion(c))
        return 0;
    // A boundary number outside the island range, such as -1, selects the outline. The position in
    // after is passed on as it is, counted within the chosen boundary and not across all of them
    // as in RemoveRegionVertex.
    CCurve* target = (boundary >= 0 && boundary < GetIslandCount(c)) ? GetIsland(c, boundary) : &c;
    target->InsertVertex(point, after, mode, target->GetPath(1));
    c.InvalidateCache();
    return validate ? IsValidRegion(c) : 1;
}

// Leaves the outline with a positive area and the islands with a negative one, so the two run in
// opposite directions. A boundary of area 0 is not turned.
void OrientRegion(CCurve& c)
{
    if (!IsRegion(c))
        return;
    if (SignedPathArea(c.GetPath(1)) < 0.0)
        c.path.reset(ReversedPolylinePath(c.GetPath(1)));
    for (int k = 0; k < GetIslandCount(c); ++k) {
        CCurve* island = GetIsland(c, k);
        if (SignedPathArea(island->GetPath(1)) > 0.0)
            island->path.reset(ReversedPolylinePath(island->GetPath(1)));
    }
    c.InvalidateCache();
}

void SortIslandsByArea(CCurve& c, bool descending)
{
    if (CRegionData* d = GetRegionData(c))
        d->SortIslandsByArea(descending);
}

// --- fill and hatch ----------------------------------------------------------------------------------

namespace {
// Transparency is a percentage.
constexpr uint8_t kMaxTransparency = 100;
// The answer for an entity without region data. It lies above the 100 that SetFillTransparency
// allows, so it cannot be mistaken for a percentage set there.
constexpr uint8_t kNoTransparency = 255;
}  // namespace

void SetFillColor(CCurve& c, int16_t color)
{
    if (CRegionData* d = GetRegionData(c))
        d->fillColor = color;
}

int16_t GetFillColor(const CCurve& c)
{
    const CRegionData* d = GetRegionData(c);
    return d ? d->fillColor : int16_t{-1};
}

void SetFillTransparency(CCurve& c, uint8_t percent)
{
    // Values above 100 are cut back, so 150 is stored as 100.
    if (CRegionData* d = GetRegionData(c))
        d->fillTransparency = std::min(percent, kMaxTransparency);
}

uint8_t GetFillTransparency(const CCurve& c)
{
    const CRegionData* d = GetRegionData(c);
    return d ? d->fillTransparency : kNoTransparency;
}

void SetHatchStyle(CCurve& c, int16_t index)
{
    if (CRegionData* d = GetRegionData(c))
        d->hatchStyle = index;
}

int16_t GetHatchStyle(const CCurve& c)
{
    const CRegionData* d = GetRegionData(c);
    return d ? d->hatchStyle : int16_t{-1};
}

void SetHatchScale(CCurve& c, double scale)
{
    if (CRegionData* d = GetRegionData(c))
        d->hatchScale = scale;
}

double GetHatchScale(const CCurve& c)
{
    const CRegionData* d = GetRegionData(c);
    return d ? d->hatchScale : 1.0;
}

void SetHatchAngle(CCurve& c, double angle)
{
    if (CRegionData* d = GetRegionData(c))
        d->hatchAngle = angle;
}

double GetHatchAngle(const CCurve& c)
{
    const CRegionData* d = GetRegionData(c);
    return d ? d->hatchAngle : 1.0;
}

// --- stored body -----------------------------------------------------------------------------------

void WriteRegionBody(const CCurve& c, CMemFile& file)
{
    // An entity without region data still writes a complete body from default values and no
    // islands, so the reader finds the same layout.
    const CRegionData* d = GetRegionData(c);
    const CRegionData defaults;
    (d ? *d : defaults).WriteFields(file);
    c.WritePathBlock(file);
    (d ? *d : defaults).WriteIslands(file);
}

bool ReadRegionBody(CCurve& c, CMemFile& file, bool* outOfRange)
{
    // Read aside first: a body that fails part-way leaves the entity as it was.
    auto data = std::make_unique<CRegionData>();
    CCurve outline(-1);
    // Collects the out-of-range mark of the outline and the islands. It is requested just when the
    // caller passed outOfRange, so it stays false otherwise and the pointer is not written through
    // when null.
    bool beyond = false;
    if (!data->ReadFields(file) || !outline.ReadPathBlock(file, outOfRange ? &beyond : nullptr) ||
        !data->ReadIslands(file, outOfRange ? &beyond : nullptr))
        return false;
    // Out-of-range geometry returns true because the body was read to its end and the file can be
    // read on, but the entity is left unchanged. A caller passing outOfRange has to look at it as
    // well as at the result.
    if (beyond) {
        *outOfRange = true;
        return true;
    }
    c.path = std::move(outline.path);
    c.record = std::move(data);
    c.kind = CurveKind::Region;
    c.InvalidateCache();
    return true;
}
