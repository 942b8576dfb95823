// Exploding one entity: polylines into lines and arcs, regions into their
// outline and island polylines, references into copies of what they show;
// curved single-piece kinds turn in place into polylines.

#include "core/model/CBlockTable.h"
#include "core/model/CCurve.h"
#include "core/model/CQVKCurves.h"
#include "core/model/CRegion.h"
#include "core/model/CurveExplode.h"
#include "core/model/EntityArcFit.h"
#include "core/model/EntityGeometryOps.h"
#include "core/model/KindHooks.h"
#include "core/model/ModelTolerance.h"

#include "core/geometry/path/curve/PathEval.h"

#include <numbers>

#include <map>

namespace {

// Sweep, in radians, of each of the two arcs that ConvertToPolylines builds a circle from.
constexpr double kHalfTurn = std::numbers::pi;
// Layer code of a copy placed on the collection's current layer.
constexpr int kCurrentLayerCode = -998;

// The map is built on the first call, so RegisterExplode also works when another unit calls it
// during static initialisation.
std::map<int16_t, ExplodeFn>& ExplodeHooks()
{
    static std::map<int16_t, ExplodeFn> hooks;
    return hooks;
}

// Gives 0 when the kind has no hook or there is no target, so a hook can take the target by
// reference. Otherwise the hook's own result is passed on.
int RunExplodeHook(CCurve& c, CQVKCurves* target)
{
    const auto& hooks = ExplodeHooks();
    const auto it = hooks.find(c.GetKind());
    if (it == hooks.end() || !target)
        return 0;
    return it->second(c, *target);
}

// A new entity of the target that carries the source's style, name and
// cutting attributes and nothing else yet.
CCurve* NewPiece(CQVKCurves& target, const CCurve& source)
{
    CCurve* piece = target.AddNewCurve(nullptr);
    // Copy has to come before Clear: it brings the source's geometry along with its attributes,
    // and Clear then strips the geometry from the piece.
    piece->Copy(source);
    piece->Clear(false, false);
    return piece;
}

// The entity becomes a polyline of the given path in place (null: left
// cleared); its id, style, name and cutting attributes stay.
void BecomePolyline(CCurve& c, PathObj* newPath)
{
    // newPath has to be built before this call, because callers derive it from the path that is
    // dropped here. The entity takes ownership of it.
    c.Clear(false, false);
    c.kind = CurveKind::Polyline;
    c.path.reset(newPath);
}

// Callers test the primitives first, since they are used here unchecked. The result is 1 even
// without a target: it says the entity comes apart, not that pieces were stored.
int PrimitivesToCurves(CCurve& c, CQVKCurves* target)
{
    if (target)
        c.GetPrimitives()->ToCurves(*target, c.color, c.layer, c.lineweight);
    return 1;
}

void ExplodePolylineSegments(CCurve& c, CQVKCurves& target)
{
    std::vector<CSegment> segments;
    c.GetSegments(segments, true, c.GetPath(1));
    for (const CSegment& s : segments) {
        // A doubled vertex gives a segment of no length; skipping it keeps degenerate lines out of
        // the target.
        if (s.Length() < kModelGeomTolerance)
            continue;
        CCurve* piece = NewPiece(target, c);
        const CPoint2D start(s.sx, s.sy);
        const CPoint2D end(s.ex, s.ey);
        if (!s.arc) {
            piece->MakeSegment(start, end, CurveKind::Line);
            continue;
        }
        // The sign of the sweep gives the turning direction: a sweep of -1.57 gives 0, one of
        // +1.57 gives 1.
        const int ccw = s.sweep > 0.0 ? 1 : 0;
        // The piece is already in the target when its arc is built, so a failed arc has to be
        // taken out again. It is still the last curve at this point.
        if (!piece->MakeArcStartCenterEndDirected(start, CPoint2D(s.cx, s.cy), end, ccw))
            target.RemoveLastCurve();
    }
}

// Style and attributes come from the region, geometry and sync points from the boundary. The path
// is cloned, so the region and its islands keep their own.
void AppendBoundaryPiece(CQVKCurves& target, const CCurve& region, const CCurve& boundary)
{
    CCurve* piece = NewPiece(target, region);
    piece->kind = CurveKind::Polyline;
    if (boundary.path)
        piece->path.reset(path_clone(boundary.path.get()));
    piece->syncPoints = boundary.syncPoints;
}

int ExplodeRegion(CCurve& c, CQVKCurves* target)
{
    if (!target)
        return 1;
    // The region holds its outline in its own path, so it serves as both style source and
    // boundary. The outline goes in first, then the islands in index order, then the hatch.
    AppendBoundaryPiece(*target, c, c);
    for (int i = 0; i < GetIslandCount(c); ++i)
        if (const CCurve* island = GetIsland(c, i))
            AppendBoundaryPiece(*target, c, *island);
    if (const CRegionData* d = GetRegionData(c); d && d->hatchPrimitives)
        d->hatchPrimitives->ToCurves(*target, c.color, c.layer, c.lineweight);
    return 1;
}

int ExplodeXref(CCurve& c, CQVKCurves* target)
{
    const CKindHooks& hooks = GetKindHooks();
    if (!hooks.xrefCurves)
        return 1;
    CQVKCurves* shown = hooks.xrefCurves(c);
    // A reference that shows nothing gets one reload. The collection is asked for again
    // afterwards, because the pointer fetched before may no longer be the current one.
    if ((!shown || shown->GetSize() == 0) && hooks.reloadXref) {
        hooks.reloadXref(c, "");
        shown = hooks.xrefCurves(c);
    }
    if (shown && target)
        target->AppendCurves(*shown, false, nullptr, false);
    return 1;
}

}  // namespace

// Replaces the hook of a kind and returns the one it had, so a caller can put it back later.
// Registering A and then B for the same kind returns an empty function and then A. An empty fn
// just removes the entry.
ExplodeFn RegisterExplode(int16_t kind, ExplodeFn fn)
{
    auto& hooks = ExplodeHooks();
    ExplodeFn previous;
    if (auto it = hooks.find(kind); it != hooks.end()) {
        previous = std::move(it->second);
        hooks.erase(it);
    }
    if (fn)
        hooks.emplace(kind, std::move(fn));
    return previous;
}

// Decides by kind alone, except for Insert, which also needs a block. True does not promise
// pieces: a Line without primitives passes here, yet Explode leaves it unchanged and returns 0.
bool CCurve::CanExplode() const
{
    using namespace CurveKind;
    switch (kind) {
    case Line:
    case Arc:
    case Circle:
    case Polyline:
    case Spline:
    case Ellipse:
    case EllipticalArc:
    case SmartShape:
    case Region:
    case Text:
    case MultilineText:
    case Xref: return true;
    case Insert: {
        const CKindHooks& hooks = GetKindHooks();
        const CBlockDef* block = hooks.insertBlock ? hooks.insertBlock(*this) : nullptr;
        return block && block->byte1 != 0;
    }
    default: return false;
    }
}

// A result of 1 means the entity is represented by pieces, which go to the target if there is one.
// The curved kinds are rewritten in place and return 0, as does a kind that cannot be exploded, so
// 0 does not mean that the entity is unchanged.
int CCurve::Explode(CQVKCurves* target, CUndoStep* /*step*/, int /*expectedCount*/)
{
    using namespace CurveKind;
    switch (kind) {
    case Line: return primitives ? PrimitivesToCurves(*this, target) : 0;
    case Arc:
    case Circle: {
        PathObj* p = GetPath(1);
        if (!p)
            return 0;
        BecomePolyline(*this, PathToPolylinePath(p, ModelLengthTolerance()));
        return 0;
    }
    case Spline:
    case Ellipse:
    case EllipticalArc:
    case SmartShape: {
        PathObj* drawn = GetPath();
        if (!drawn)
            return 0;
        // The drawn path belongs to the entity and is dropped when it is cleared, so the polyline
        // gets a clone made beforehand.
        BecomePolyline(*this, path_clone(drawn));
        return 0;
    }
    case Polyline:
        // Primitives, when present, take precedence over the path's segments.
        if (primitives)
            return PrimitivesToCurves(*this, target);
        if (target)
            ExplodePolylineSegments(*this, *target);
        return 1;
    case Region:
        if (primitives)
            return PrimitivesToCurves(*this, target);
        return ExplodeRegion(*this, target);
    case Xref: return ExplodeXref(*this, target);
    case Text:
    case MultilineText:
    case Insert: return RunExplodeHook(*this, target);
    default: return 0;
    }
}

// Adds a polyline form of the entity to the target while the entity keeps its own kind:
// conversions that rewrite in place run on a copy.
bool CCurve::ConvertToPolylines(CQVKCurves& target)
{
    using namespace CurveKind;
    switch (kind) {
    case Circle: {
        PathObj* p = GetPath(1);
        PathPoint centre{};
        double r = 0.0, start = 0.0, sweep = 0.0;
        int32_t direction = 0;
        // The arc data is read before a curve is added, so a failure leaves the target as it was.
        if (!p || !path_arc_data(p, &centre, &r, &start, &sweep, &direction))
            return false;
        CCurve* c = target.AddNewCurve(nullptr);
        c->Copy(*this);
        // Two half turns are used because one full arc would start and end at the same point and
        // have no chord. With centre (10, 5) and radius 2 the path runs from (12, 5) to (8, 5) and
        // back.
        c->BeginPolyline(centre.x + r, centre.y);
        c->AddArc(centre.x, centre.y, r, 0.0, kHalfTurn, 1, false);
        c->AddArc(centre.x, centre.y, r, kHalfTurn, kHalfTurn, 1, false);
        return true;
    }
    case Polyline:
    case Region: target.InsertCurveCopy(this, nullptr, kCurrentLayerCode); return true;
    case Spline:
    case Ellipse:
    case SmartShape: {
        CCurve* c = target.AddNewCurve(nullptr);
        c->Copy(*this);
        // For these three kinds Explode rewrites the copy and never uses the target, so null is
        // enough. FitArcs then works on the resulting polyline.
        c->Explode(nullptr, nullptr, 1);
        FitArcs(*c, ModelLengthTolerance());
        return true;
    }
    case Text:
    case MultilineText: {
        // The hook gets a temporary copy, so whatever it does to its entity does not reach this
        // one. A missing hook returns 0 and makes the conversion fail.
        CCurve temporary(-1);
        temporary.Copy(*this);
        return temporary.Explode(&target, nullptr, 1) != 0;
    }
    default: return false;
    }
}
