// Offsets of regions as a whole: the outline grows while the islands shrink
// (or the reverse). A cleaned copy goes through the path library's region
// offset at up to six base tolerances until the result's area changed about
// as expected; the results become regions (or closed polylines) again.

#include "core/model/entities/CCurve.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/collection/EntityOverlap.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/collection/RegionOffset.h"

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/region/PathChaining.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/region/PathRegionOffset.h"
#include "core/geometry/path/region/PathRegionOps.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr double kOffsetPointFactor = 10.0;
// Tried in this order; the first plausible result is taken.
constexpr double kRegionBaseTolerances[] = {1e-6, 1e-7, 1e-8, 1e-9, 1e-5, 1e-4};
// Slack on the expected area change.
constexpr double kAreaSlack = 1.05;

struct RegionDeleter {
    void operator()(PathRegion* r) const { path_region_free(r); }
};
using RegionPtr = std::unique_ptr<PathRegion, RegionDeleter>;

bool IsClosedChain(const PathChain* chain)
{
    return chain && chain->closed;
}

// The sum of the lengths of the chain's edges; with `runs` exploded a
// polyline edge adds its segments' one by one, as the edges it stands for
// would (the runs of an offset's results).
double ChainLength(const PathChain* chain, PathRuns runs = PathRuns::Keep)
{
    double length = 0.0;
    for (PathNode* n = chain ? path_list_first(chain->edges) : nullptr; n; n = n->next) {
        const auto* edge = static_cast<const PathEdge*>(n->data);
        if (!path_edge_usable(edge))
            continue;
        if (runs == PathRuns::Explode && edge->path->kind == PATH_POLYLINE)
            path_edge_for_each_segment(edge, [&](const PathObj& segment, int32_t) { length += path_length(&segment); });
        else
            length += path_length(edge->path);
    }
    return length;
}

template <typename Fn>
void ForEachChain(const PathRegion* region, Fn fn)
{
    for (PathNode* n = region ? path_list_first(region->chains) : nullptr; n; n = n->next)
        fn(static_cast<const PathChain*>(n->data));
}

template <typename Fn>
void ForEachRegion(const PathList* regions, Fn fn)
{
    for (PathNode* n = path_list_first(regions); n; n = n->next)
        fn(static_cast<const PathRegion*>(n->data));
}

// A polyline copy of one boundary path, cleaned as the offset wants it.
PathObj* CleanBoundary(const PathObj* p)
{
    CCurve copy(-1);
    copy.SetPath(path_clone(p), false, CurveKind::Polyline);
    RemoveCollinearVertices(copy, ModelLengthTolerance());
    RemoveSpikes(copy);
    SnapClosingVertex(copy);
    return copy.TakePath();
}

// The region source: the cleaned outline counter-clockwise, then the cleaned
// islands clockwise.
RegionPtr SourceOf(CCurve& region)
{
    std::vector<const PathObj*> boundaries{region.GetPath(1)};
    for (int i = 0; i < GetIslandCount(region); ++i)
        if (CCurve* island = GetIsland(region, i); island && island->GetPath(1))
            boundaries.push_back(island->GetPath(1));
    PathList* chains = path_list_new();
    bool outline = true;
    for (const PathObj* b : boundaries) {
        PathObjPtr clean(b ? CleanBoundary(b) : nullptr);
        // Held as runs: an offset the winding decides reads them in place.
        PathChain* chain = clean ? path_chain_from_polyline(nullptr, clean.get(), PathRuns::Keep) : nullptr;
        if (!chain) {
            if (outline)
                break;
            continue;
        }
        path_chain_orient(chain, outline);
        path_list_append(chains, chain);
        outline = false;
    }
    if (chains->count == 0) {
        path_list_free(chains, path_chain_free);
        return nullptr;
    }
    return RegionPtr(path_region_new(chains));
}

// Regions of the collection from a result list: the first loop the outline,
// the further closed loops islands. The new entities, in order.
std::vector<CCurve*> AddRegionsFromResult(CQVKCurves& target, const PathList* regions)
{
    std::vector<CCurve*> made;
    ForEachRegion(regions, [&](const PathRegion* r) {
        CCurve* region = nullptr;
        ForEachChain(r, [&](const PathChain* chain) {
            CCurve loop(-1);
            CCurve::FromPathLoop(chain, loop, CCurve::LoopRuns::AsEdges);
            if (!loop.GetPath(1))
                return;
            if (!region) {
                region = target.AddNewCurve(nullptr);
                if (!MakeRegion(*region, loop, false, false, false)) {
                    target.RemoveLastCurve();
                    region = nullptr;
                    return;
                }
                made.push_back(region);
            } else if (IsClosedChain(chain)) {
                AddIsland(*region, loop, false, false, false);
            }
        });
    });
    return made;
}

void TakeStyle(CCurve& target, CCurve& source)
{
    target.SetLayer(source.GetLayer());
    target.SetColor(source.color);
    SetFillColor(target, GetFillColor(source));
    SetFillTransparency(target, GetFillTransparency(source));
    SetHatchStyle(target, GetHatchStyle(source));
    SetHatchScale(target, GetHatchScale(source));
    SetHatchAngle(target, GetHatchAngle(source));
}

// A new polyline of the collection with the region's style and a copy of the path.
void AddPolylineCopy(CQVKCurves& target, CCurve& styleFrom, const PathObj* p)
{
    if (!p)
        return;
    CCurve* e = target.AddNewCurve(nullptr);
    e->CopyStyle(styleFrom);
    e->SetPath(path_clone(p), false, CurveKind::Polyline);
}

}  // namespace

void PathRegionListDeleter::operator()(PathList* list) const
{
    path_list_free(list, path_region_free);
}

double RegionLoopArea(const PathRegion* region)
{
    double area = 0.0;
    ForEachChain(region, [&](const PathChain* c) {
        if (IsClosedChain(c))
            area += path_chain_signed_area(c);
    });
    return std::fabs(area);
}

double RegionLoopPerimeter(const PathRegion* region)
{
    double length = 0.0;
    ForEachChain(region, [&](const PathChain* c) {
        if (IsClosedChain(c))
            length += ChainLength(c, PathRuns::Explode);
    });
    return std::fabs(length);
}

double ResultListArea(const PathList* regions)
{
    double area = 0.0;
    ForEachRegion(regions, [&](const PathRegion* r) { area += RegionLoopArea(r); });
    return std::fabs(area);
}

double ResultListPerimeter(const PathList* regions)
{
    double length = 0.0;
    ForEachRegion(regions, [&](const PathRegion* r) { length += RegionLoopPerimeter(r); });
    return length;
}

double LoopOffsetAreaChange(const PathChain* loop, double d)
{
    const double corners = std::numbers::pi * d * d;
    return ChainLength(loop) * std::fabs(d) + (d > 0.0 ? corners : -corners);
}

double ExpectedOffsetAreaChange(const PathRegion* source, double d)
{
    double change = 0.0;
    bool first = true;
    ForEachChain(source, [&](const PathChain* c) {
        change += LoopOffsetAreaChange(c, first ? d : -d);
        first = false;
    });
    return change;
}

bool OffsetResultPlausible(const PathRegion* source, const PathList* result, double d)
{
    const double a = RegionLoopArea(source);
    const double change = ExpectedOffsetAreaChange(source, d);
    const bool empty = !result || result->count == 0;
    const double after = empty ? 0.0 : ResultListArea(result);
    if (d > 0.0)
        return !empty && a < after && after < a + kAreaSlack * change;
    if (empty) {
        // Nothing left is right only for a region narrower than twice the
        // distance: the area band alone would also pass an offset that lost a
        // region which should have stayed.
        const auto* outline = static_cast<const PathChain*>(path_list_first_data(source ? source->chains : nullptr));
        if (!outline)
            return false;
        const double narrow = 2.0 * std::fabs(d) - kModelGeomTolerance;
        return outline->box.xmax - outline->box.xmin < narrow || outline->box.ymax - outline->box.ymin < narrow;
    }
    return a - kAreaSlack * change < after && after < a;
}

PathRegionListPtr CCurve::OffsetRegionLoops(double distance)
{
    if (kind != CurveKind::Region || !GetPath(1))
        return nullptr;
    RegionPtr source = SourceOf(*this);
    if (!source)
        return nullptr;
    // Each attempt works on the source as it was made, at its own precision,
    // on this thread alone (the nesting grows its parts' outlines on worker
    // threads).
    PathRegionListPtr best;
    for (const double base : kRegionBaseTolerances) {
        path_ops::OffsetOptions options;
        options.tolerances = path_ops::Tolerances{kOffsetPointFactor, base};
        // The checks below measure the result at the attempt's precision.
        PathThreadTolerances own(kOffsetPointFactor, base);
        path_ops::OffsetResult offset = path_ops::offset(*source, distance, options);
        PathRegionListPtr result(path_ops::to_list(std::move(offset.regions)));
        // A failed chain leaves a list that only looks like an offset.
        if (offset.status == PathOffsetStatus::Done && OffsetResultPlausible(source.get(), result.get(), distance))
            return result;
        if (!best || ResultListPerimeter(result.get()) >= ResultListPerimeter(best.get()))
            best = std::move(result);
    }
    return best;
}

bool CCurve::OffsetRegion(CQVKCurves& result, double distance)
{
    if (kind != CurveKind::Region)
        return false;
    if (std::fabs(distance) < kModelGeomTolerance) {
        result.InsertCurveCopy(this, nullptr, CQVKCurves::kCurrentLayer);
        return true;
    }
    PathRegionListPtr loops = OffsetRegionLoops(distance);
    for (CCurve* made : AddRegionsFromResult(result, loops.get()))
        TakeStyle(*made, *this);
    return true;
}

bool CCurve::OffsetRegionAsCurves(CQVKCurves& result, double distance)
{
    if (kind != CurveKind::Region)
        return false;
    if (std::fabs(distance) < kModelGeomTolerance) {
        AddPolylineCopy(result, *this, GetPath(1));
        for (int i = 0; i < GetIslandCount(*this); ++i)
            if (CCurve* island = GetIsland(*this, i))
                AddPolylineCopy(result, *this, island->GetPath(1));
        return true;
    }
    PathRegionListPtr loops = OffsetRegionLoops(distance);
    CQVKCurves regions;
    for (CCurve* made : AddRegionsFromResult(regions, loops.get())) {
        CQVKCurves islands;
        if (CRegionData* data = GetRegionData(*made))
            data->CopyIslandsTo(islands);
        SortClosedByArea(islands, 1);
        for (int i = 0; i < islands.GetSize(); ++i)
            result.InsertCurveCopy(islands.GetAt(i), nullptr, CQVKCurves::kCurrentLayer);
        AddPolylineCopy(result, *this, made->GetPath(1));
    }
    return true;
}
