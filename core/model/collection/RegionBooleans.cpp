// Union, subtraction and intersection of region entities through the path
// library's region algebra.

#include "core/geometry/path/region/PathChaining.h"
#include "core/geometry/path/region/PathRegionBoolean.h"
#include "core/geometry/path/region/PathRegionOps.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/base/UnionBox.h"
#include "core/model/entities/CRegion.h"
#include "core/model/collection/RegionBooleans.h"

#include <cmath>
#include <vector>

namespace {

// Boundaries are chained when their ends are this close.
constexpr double kChainTolerance = 1e-7;

// A null list counts as empty, and nodes that hold no region are skipped. The next node is read
// after fn returns, so fn must not remove the node it is working on.
template <class Fn>
void ForEachRegion(const PathList* list, Fn&& fn)
{
    if (!list)
        return;
    for (PathNode* n = path_list_first(list); n; n = path_node_next(n))
        if (auto* r = path_node_data_as<PathRegion>(n))
            fn(r);
}

PathList* CopyRegionList(const PathList* list)
{
    // The caller owns the new list and the regions in it. A region that cannot be copied is left
    // out without notice.
    PathList* out = path_list_new();
    ForEachRegion(list, [&](const PathRegion* r) {
        if (PathRegion* copy = path_region_copy(r))
            path_list_append(out, copy);
    });
    return out;
}

}  // namespace

// Each live region entity becomes one library region built from clones of its outline and islands,
// so the entities keep their own paths. Entities without an outline path, and those the library
// cannot build, add nothing, so the list may be shorter than the collection.
PathRegionListPtr CQVKCurves::CollectRegionPaths()
{
    PathRegionListPtr out(path_list_new());
    for (CCurve* c : m_curves) {
        if (c->IsErased() || c->GetKind() != CurveKind::Region || !c->GetPath(1))
            continue;
        PathList* paths = path_list_new();
        path_list_append(paths, path_clone(c->GetPath(1)));
        for (int i = 0; i < GetIslandCount(*c); ++i)
            if (CCurve* island = GetIsland(*c, i); island && island->GetPath(1))
                path_list_append(paths, path_clone(island->GetPath(1)));
        if (PathRegion* r = path_region_from_paths(paths, nullptr, kChainTolerance, PathRuns::Keep))
            path_list_append(out.get(), r);
        path_list_free(paths, path_free);
    }
    return out;
}

// The first loop that converts becomes the outline and the later ones its islands. A region none
// of whose loops convert adds no entity, which is why the loops are gathered before AddNewCurve is
// called.
void CQVKCurves::AddRegionsFromPathResult(const PathList* list, bool outlinesOnly)
{
    ForEachRegion(list, [&](const PathRegion* r) {
        std::vector<std::unique_ptr<CCurve>> loops;
        for (PathNode* n = path_list_first(r->chains); n; n = path_node_next(n)) {
            auto loop = std::make_unique<CCurve>(-1);
            if (CCurve::FromPathLoop(path_node_data_as<PathChain>(n), *loop) && loop->GetPath(1))
                loops.push_back(std::move(loop));
        }
        if (loops.empty())
            return;
        CCurve* e = AddNewCurve(nullptr);
        // An open first loop, or one that MakeRegion refuses, is kept as a plain curve. The
        // remaining loops then become separate curves too, since islands need a region to belong
        // to.
        const bool region = loops[0]->IsClosed() && MakeRegion(*e, *loops[0], false, false, false) != 0;
        if (!region)
            e->Copy(*loops[0]);
        if (outlinesOnly)
            return;
        for (std::size_t i = 1; i < loops.size(); ++i) {
            if (region && loops[i]->IsClosed())
                AddIsland(*e, *loops[i], false, false, false);
            else
                InsertCurveCopy(loops[i].get(), nullptr, CQVKCurves::kCurrentLayer);
        }
    });
}

namespace {

// The union of the source's regions by the given list union, appended to
// target; judged by the box of the regions united.
bool UniteInto(CQVKCurves& target, CQVKCurves& source, bool clearFirst, bool outlinesOnly,
               PathList* (*unite)(PathList* regions, PathList* out))
{
    // Clearing has to come before first is taken, because first marks where the new entities
    // start.
    if (clearFirst)
        target.RemoveAllCurves();
    const int first = target.GetSize();
    CRect2D inputs;
    for (int i = 0; i < source.GetSize(); ++i)
        if (CCurve* c = source.GetAt(i); !c->IsErased() && c->GetKind() == CurveKind::Region)
            GrowBox(inputs, c->GetExtents());
    PathRegionListPtr list = source.CollectRegionPaths();
    // The list is released because both union functions free it themselves; the smart pointer must
    // not do so again.
    PathRegionListPtr united(unite(list.release(), nullptr));
    target.AddRegionsFromPathResult(united.get(), outlinesOnly);
    if (target.GetSize() == 0) {
        target.CopyFrom(source);
        return false;
    }
    target.RecalcExtents(false);
    // Only entities from first on are measured, so curves the target already held do not sway the
    // verdict.
    return SameBoxSize(inputs, target.GetExtentsFrom(first));
}

// The library's union: orders the list, then unites what overlaps.
PathList* LibraryUnion(PathList* regions, PathList* out)
{
    out = path_regions_merge_list(regions, out);
    path_list_free(regions, path_region_free);
    return out;
}

}  // namespace

bool CQVKCurves::UniteRegions(CQVKCurves& source, bool clearFirst, bool outlinesOnly)
{
    return UniteInto(*this, source, clearFirst, outlinesOnly, LibraryUnion);
}

// Pairwise: the first region swallows every region it merges with, then
// moves to out. The list is consumed.
PathList* UniteRegionList(PathList* list, PathList* out)
{
    if (!out)
        out = path_list_new();
    std::vector<PathRegion*> work;
    for (PathNode* n = path_list_first(list); n; n = path_node_next(n))
        work.push_back(path_node_data_as<PathRegion>(n));
    // Only the list goes here; the regions live on through the pointers in work.
    path_list_delete(list);
    // Each pass takes one entry out of work, so the loop ends. Say A overlaps B and B overlaps C,
    // but A misses C: A and B merge into the front entry, the scan starts again from the second
    // entry, and the union now reaches C.
    while (work.size() > 1) {
        PathRegion* r = work.front();
        bool merged = false;
        for (std::size_t k = 1; k < work.size() && !merged; ++k) {
            path_ops::Regions u = path_ops::unite(*r, *work[k], path_ops::Tolerances::current());
            // Anything but exactly one resulting region means the two did not merge, and both
            // originals stay in play.
            if (u.size() != 1 || !u.front())
                continue;
            path_region_free(work[k]);
            path_region_free(r);
            work.erase(work.begin() + static_cast<std::ptrdiff_t>(k));
            work.front() = u.front().release();
            merged = true;
        }
        if (!merged) {
            path_list_append(out, r);
            work.erase(work.begin());
        }
    }
    // At most one region is left by now, with nothing to compare it against.
    for (PathRegion* r : work)
        path_list_append(out, r);
    return out;
}

bool CQVKCurves::UniteRegionsUnordered(CQVKCurves& source, bool clearFirst, bool outlinesOnly)
{
    return UniteInto(*this, source, clearFirst, outlinesOnly, UniteRegionList);
}

bool CQVKCurves::SubtractRegions(CQVKCurves& a, CQVKCurves& b)
{
    PathRegionListPtr la = a.CollectRegionPaths();
    PathRegionListPtr lb = b.CollectRegionPaths();
    ForEachRegion(la.get(), [&](PathRegion* r) {
        // The subtraction works on a fresh copy each time, so that lb stays whole for the next
        // region of a.
        PathList* others = CopyRegionList(lb.get());
        PathRegionListPtr pieces(path_region_subtract_list(r, others, nullptr));
        path_list_free(others, path_region_free);
        AddRegionsFromPathResult(pieces.get(), false);
    });
    return true;
}

// Every region of a meets every region of b: 2 regions against 3 make 6 intersections. The pieces
// of each pair are added as they come, without being united, and the result is true even when
// nothing overlaps.
bool CQVKCurves::IntersectRegions(CQVKCurves& a, CQVKCurves& b)
{
    PathRegionListPtr la = a.CollectRegionPaths();
    PathRegionListPtr lb = b.CollectRegionPaths();
    ForEachRegion(la.get(), [&](PathRegion* r) {
        ForEachRegion(lb.get(), [&](PathRegion* s) {
            PathRegionListPtr pieces(path_ops::to_list(path_ops::intersect(*r, *s, path_ops::Tolerances::current())));
            AddRegionsFromPathResult(pieces.get(), false);
        });
    });
    return true;
}

bool CQVKCurves::IntersectWithEntity(CQVKCurves& a, CCurve& b)
{
    // A temporary collection holding just b lets the list version do the work.
    std::unique_ptr<CQVKCurves> one = CreateLimited(1);
    one->AddCurveLimited(&b, false);
    return IntersectRegions(a, *one);
}

bool CQVKCurves::IntersectEntities(CCurve& a, CCurve& b)
{
    std::unique_ptr<CQVKCurves> one = CreateLimited(1);
    one->AddCurveLimited(&a, false);
    return IntersectWithEntity(*one, b);
}
