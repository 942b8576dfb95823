// Cutting the entities of a collection where they cross each other or
// themselves.

#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/model/collection/EntitySplit.h"
#include "core/geometry/path/intersect/PathIntersect.h"
#include "platform/base/Cancellation.h"
#include "platform/base/Reporter.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// Bits of the what argument of BreakAtIntersections: 3 asks for both kinds of crossing in one run.
constexpr int kBreakCrossings = 1;
constexpr int kBreakSelfCrossings = 2;
// Positions closer than this on one path are one cut.
constexpr double kSamePosition = 1e-9;
// Cut positions within this share of an entity's relative tolerance of its
// ends are no cuts.
constexpr double kMarginFactor = 0.1;

// Entities refused here are neither cut nor used to cut others.
bool Breakable(const CCurve& c)
{
    return !c.IsInfiniteLine() && c.GetKind() != CurveKind::Point;
}

// The result is compared with path parameters, not with distances in the drawing.
double Margin(CCurve& c)
{
    return kMarginFactor * c.GetRelativeTolerance();
}

// Each position is compared with the last one kept, not with its direct neighbour: 0, 0.6e-9 and
// 1.2e-9 leave 0 and 1.2e-9. The splitting code thus gets its cuts in rising order without near
// duplicates.
std::vector<PathParam> Sorted(std::vector<PathParam> v)
{
    std::sort(v.begin(), v.end(), [](const PathParam& a, const PathParam& b) { return a.t < b.t; });
    std::vector<PathParam> out;
    for (const PathParam& p : v)
        if (out.empty() || std::fabs(p.t - out.back().t) > kSamePosition)
            out.push_back(p);
    return out;
}

// Appends to the list that already holds the crossings with other entities, so that one split
// makes all the cuts.
void AddSelfCrossings(CCurve& a, std::vector<PathParam>& list, double margin)
{
    for (const SelfCrossing& s : FindCurveSelfIntersections(a, margin))
        list.push_back(s.param);
}

// Both ways between the entities, with the islands of a region met by a
// non-region (those add to the other entity's list only).
void CollectCrossings(CCurve& a, CCurve& b, std::vector<PathParam>& la, std::vector<PathParam>& lb, double ma,
                      double mb, bool addA, bool addB)
{
    // Stands in for the list of the side whose add flag is false, and so stays empty.
    std::vector<PathParam> none;
    IntersectPathsWithMargins(a.GetPath(), b.GetPath(), la, lb, ma, mb, addA, addB, false);
    const bool aRegion = a.GetKind() == CurveKind::Region;
    const bool bRegion = b.GetKind() == CurveKind::Region;
    // A position on an island's path means nothing on the region's main path, so only the other
    // entity's position is kept.
    if (aRegion && !bRegion && addB)
        for (CCurve* island : GetIslands(a))
            IntersectPathsWithMargins(island->GetPath(), b.GetPath(), none, lb, ma, mb, false, true, false);
    if (bRegion && !aRegion && addA)
        for (CCurve* island : GetIslands(b))
            IntersectPathsWithMargins(a.GetPath(), island->GetPath(), la, none, ma, mb, true, false, false);
}

// The plain progress window, shown only when asked for; its cancel button
// raises the progress token.
class BreakProgress {
public:
    explicit BreakProgress(bool show) : m_show(show)
    {
        // A cancel left over from an earlier run would otherwise stop this one at its first step.
        ProgressCancelToken().Reset();
        if (m_show)
            GetReporter().BeginProgress("Working in progress.....");
    }
    // Closing the window here covers each way out of the calling method, early returns included.
    ~BreakProgress()
    {
        if (m_show)
            GetReporter().EndProgress();
    }
    BreakProgress(const BreakProgress&) = delete;
    BreakProgress& operator=(const BreakProgress&) = delete;
    // False when the user cancelled.
    bool Step(long long done, long long total)
    {
        // Without a window the token is not looked at, so such a run cannot be cancelled through
        // it.
        if (!m_show)
            return true;
        GetReporter().SetProgress(done, total);
        // Pending messages are handled first, so a click on the cancel button is seen by the very
        // next test. Once noted, the cancel sticks.
        GetReporter().PumpMessages();
        m_cancelled = m_cancelled || ProgressCancelToken().IsCancelled();
        return !m_cancelled;
    }
    bool Cancelled() const { return m_cancelled; }

private:
    bool m_show;
    bool m_cancelled = false;
};

}  // namespace

// Takes over the entities of built in place of its own, which it deletes only if it owns them. The
// entities of built must have been made from copies, since the old ones are gone afterwards.
void CQVKCurves::AdoptEntitiesOf(CQVKCurves& built)
{
    WaitUntilNotBusy();
    if (!m_entitiesNotOwned)
        for (CCurve* c : m_curves)
            delete c;
    m_curves = std::move(built.m_curves);
    // Leaves built with no pointers, so its end cannot delete the entities that now belong here.
    built.m_curves.clear();
    // Taking the larger counter keeps ids given out during the build from being given out again.
    nextId = std::max(nextId, built.nextId);
    RecalcExtents(false);
}

void IntersectPathsWithMargins(const PathObj* a, const PathObj* b, std::vector<PathParam>& listA,
                               std::vector<PathParam>& listB, double marginA, double marginB, bool addA, bool addB,
                               bool every)
{
    // The lists are appended to, not cleared, so a caller can gather crossings with many paths in
    // one list; a missing path adds nothing.
    if (!a || !b)
        return;
    PathHitListPtr hits = path_hit_list_new();
    if (!hits || path_intersect(a, b, hits.get()) <= 0)
        return;
    for (PathNode* node = path_list_first(hits.get()); node; node = path_node_next(node)) {
        const auto* hit = path_node_data_as<PathHit>(node);
        // Unless every is set, hits of even order are passed over: orders 1 and 3 count, order 2
        // does not.
        if (!hit || (!every && (hit->order % 2) == 0))
            continue;
        // Each path has its own margin test, so one hit may cut only one of the two. On a path
        // from 0 to 5 with margin 0.01, a hit at 0.005 is no cut and one at 2.5 is.
        if (addA && hit->p1.t > a->start.t + marginA && hit->p1.t < a->end.t - marginA)
            listA.push_back(hit->p1);
        if (addB && hit->p2.t > b->start.t + marginB && hit->p2.t < b->end.t - marginB)
            listB.push_back(hit->p2);
    }
}

bool CQVKCurves::BreakAtIntersections(int what, bool selectedOnly, bool othersSelectedOnly, int pieceSelectMode,
                                      bool inPlace, bool drawnOnly, bool showProgress)
{
    BreakProgress progress(showProgress);
    // The walk reads a copy, so pieces put into this collection by an in-place run do not disturb
    // the crossings still to be found. Finding the originals again by id relies on the copies
    // keeping their ids.
    CQVKCurves source;
    source.CopyAllFrom(*this);
    const int n = source.GetSize();
    if (n == 0)
        return false;
    // A rebuild is made aside and taken only once the walk is complete, so
    // that a cancel leaves the collection as it was.
    std::unique_ptr<CQVKCurves> built;
    if (!inPlace)
        built = CreateSharingTables(this);
    CQVKCurves& target = inPlace ? *this : *built;
    // One list per entity. Each pair is intersected once, with j above i, and fills both lists, so
    // an entity's list already holds its crossings with earlier ones when its turn comes. With
    // three entities, turn 0 can fill lists 0, 1 and 2, and turn 1 lists 1 and 2.
    std::vector<std::vector<PathParam>> lists(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // A cancelled in-place run keeps the cuts made up to here, unlike a rebuild.
        if (!progress.Step(i, n))
            break;
        CCurve* a = source.GetAt(i);
        if (!Breakable(*a) || a->IsErased() || !a->GetPath())
            continue;
        std::vector<PathParam>& la = lists[static_cast<std::size_t>(i)];
        const double ma = Margin(*a);
        const CRect2D boxA = a->GetExtents();
        if (what & kBreakCrossings)
            for (int j = i + 1; j < n; ++j) {
                CCurve* b = source.GetAt(j);
                if (!Breakable(*b) || (othersSelectedOnly && !b->IsSelected()) || (drawnOnly && !b->IsDrawnInView()) ||
                    b->IsErased() || !b->GetPath() || !boxA.Overlaps(b->GetExtents()))
                    continue;
                CollectCrossings(*a, *b, la, lists[static_cast<std::size_t>(j)], ma, Margin(*b), true, true);
            }
        // Tested only after the crossings are gathered, because an entity that is not to be cut
        // itself may still cut later ones.
        const bool chosen = a->IsSelected() || !selectedOnly;
        if ((what & kBreakSelfCrossings) && chosen)
            AddSelfCrossings(*a, la, ma);
        const std::vector<PathParam> cuts = Sorted(la);
        if (inPlace) {
            if (!chosen)
                continue;
            const bool cut = !cuts.empty() && SplitAtPositions(*a, *this, cuts, pieceSelectMode != 0);
            // The entity a is the copy, so the one in this collection is looked up by id after the
            // split. If it is still there, it ends up selected when it was cut and unselected when
            // not.
            if (CCurve* self = FindCurveById(a->id))
                self->SetSelected(cut, 1);
        } else {
            // An entity that gets this far goes into the target either as pieces or, if not chosen
            // or not cut, as a whole copy.
            const bool cut = chosen && !cuts.empty() && SplitAtPositions(*a, target, cuts, pieceSelectMode != 0);
            if (!cut)
                target.InsertCurveCopy(a, nullptr, CQVKCurves::kCurrentLayer);
        }
    }
    if (!inPlace && !progress.Cancelled())
        AdoptEntitiesOf(*built);
    // True also when nothing was cut; false means a cancel or, above, an empty collection.
    return !(showProgress && progress.Cancelled());
}

bool CQVKCurves::BreakAgainstCollection(const std::vector<CCurve*>& entities, bool showProgress)
{
    BreakProgress progress(showProgress);
    const int n = static_cast<int>(entities.size());
    for (int i = 0; i < n; ++i) {
        if (!progress.Step(i, n))
            break;
        CCurve* a = entities[static_cast<std::size_t>(i)];
        if (!a || !Breakable(*a) || a->IsErased() || !a->GetPath())
            continue;
        std::vector<PathParam> la;
        std::vector<PathParam> none;
        const double ma = Margin(*a);
        const CRect2D boxA = a->GetExtents();
        // Read anew for each entity, because earlier splits may have changed the number of
        // entities here.
        const int count = GetSize();
        for (int j = 0; j < count; ++j) {
            CCurve* b = GetAt(j);
            // Compared by id and not by pointer, so an entity is not cut against its own
            // counterpart if the caller passes copies.
            if (b->id == a->id || !Breakable(*b) || b->IsErased() || !b->GetPath() || !boxA.Overlaps(b->GetExtents()))
                continue;
            // Only the given entity collects cuts; those it crosses are left whole.
            CollectCrossings(*a, *b, la, none, ma, Margin(*b), true, false);
        }
        AddSelfCrossings(*a, la, ma);
        const std::vector<PathParam> cuts = Sorted(la);
        const bool cut = !cuts.empty() && SplitAtPositions(*a, *this, cuts, false);
        if (CCurve* self = FindCurveById(a->id))
            self->SetSelected(cut, 1);
    }
    return !(showProgress && progress.Cancelled());
}

// Adds the pieces of the source's lines to this collection. A line without cuts adds nothing. Each
// pair is met twice, once from either side, so a single list per line is enough.
bool CQVKCurves::SplitLinesAtCrossings(const CQVKCurves& source)
{
    for (int i = 0; i < source.GetSize(); ++i) {
        CCurve* a = source.GetAt(i);
        if (a->GetKind() != CurveKind::Line || !a->GetPath())
            continue;
        std::vector<PathParam> la;
        std::vector<PathParam> none;
        for (int j = 0; j < source.GetSize(); ++j) {
            CCurve* b = source.GetAt(j);
            if (b->GetKind() != CurveKind::Line || b->id == a->id || !b->GetPath())
                continue;
            IntersectPathsWithMargins(a->GetPath(), b->GetPath(), la, none, Margin(*a), Margin(*b), true, false, false);
        }
        const std::vector<PathParam> cuts = Sorted(la);
        if (!cuts.empty())
            SplitAtPositions(*a, *this, cuts, false);
    }
    return true;
}
