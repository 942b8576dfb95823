// Clean-up of polyline contours from tracing, import and offsetting: vertices
// in a straight line, repeated vertices, out-and-back spikes, arcs that meet
// straight neighbours exactly tangentially, and loops where a contour crosses
// itself.

#include "core/model/entities/CCurve.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/base/ProgramVariant.h"

#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathArea.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathFlatten.h"
#include "core/geometry/path/intersect/PathIntersect.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Steps either side of a vertex at which the joint's tangents are taken.
constexpr double kJointStep = 1e-6;
// A tangent arc bends at most this much less when detuned.
constexpr double kMinDetuneFactor = 0.99;
// Passes of the self-loop removal, far more than any real contour needs.
constexpr int kMaxLoopPasses = 1000;
// Layer code that puts a new entity on the collection's current layer.

bool IsPolylinePath(const PathObj* p)
{
    return p && p->kind == PATH_POLYLINE;
}

double DistanceToChord(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0.0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The path becomes the segments; kind, record and style stay.
void RebuildPath(CCurve& c, const std::vector<CSegment>& segs)
{
    c.path.reset(PolylineFromSegments(segs));
    c.SetGeometryChanged(true);
    c.InvalidateCache();
}

// Merges runs of straight segments whose inner vertices lie within tol of the
// run's chord. With the exact shortcut a segment whose end lies on the line
// of the run joins it without the chord test. The merge across the closing
// vertex is tried always, or with closingAfterMerge only once the main pass
// has merged a run.
int MergeStraightRuns(CCurve& c, double tol, bool exactShortcut, bool closingAfterMerge = false)
{
    PathObj* p = c.GetPath(1);
    if (!IsPolylinePath(p) || c.get_num_tratti_curve(p) <= 3)
        return 0;
    std::vector<CSegment> L;
    c.GetSegments(L, false, p);
    const std::size_t before = L.size();
    for (std::size_t k = 0; k + 1 < L.size(); ++k) {
        if (L[k].arc)
            continue;
        std::size_t e = k;
        for (std::size_t i = k + 1; i < L.size(); ++i) {
            const CSegment& s = L[i];
            if (s.arc)
                break;
            if (s.Length() < kModelGeomTolerance)
                continue;
            if (exactShortcut && DistanceToChord(s.ex, s.ey, L[k].sx, L[k].sy, s.sx, s.sy) < kModelGeomTolerance) {
                e = i;
                continue;
            }
            bool fits = true;
            for (std::size_t j = k; j < i && fits; ++j)
                fits = DistanceToChord(L[j].ex, L[j].ey, L[k].sx, L[k].sy, s.ex, s.ey) <= tol;
            if (!fits)
                break;
            e = i;
        }
        if (e > k) {
            L[e].sx = L[k].sx;
            L[e].sy = L[k].sy;
            L.erase(L.begin() + static_cast<std::ptrdiff_t>(k), L.begin() + static_cast<std::ptrdiff_t>(e));
        }
    }
    if ((!closingAfterMerge || L.size() < before) && L.size() >= 2 && !L.front().arc && !L.back().arc &&
        std::fabs(L.front().sx - L.back().ex) < kModelGeomTolerance &&
        std::fabs(L.front().sy - L.back().ey) < kModelGeomTolerance &&
        DistanceToChord(L.front().sx, L.front().sy, L.back().sx, L.back().sy, L.front().ex, L.front().ey) < tol) {
        L.front().sx = L.back().sx;
        L.front().sy = L.back().sy;
        L.pop_back();
    }
    if (L.size() == before || L.empty())
        return 0;
    RebuildPath(c, L);
    return 1;
}

double TangentAngle(const PathObj* p, double t)
{
    PathPoint pt{}, d{};
    const PathParam param{t, static_cast<int32_t>(std::floor(t))};
    if (!path_eval_tangent(p, param, &pt, &d))
        return std::nan("");
    return std::atan2(d.y, d.x);
}

double SignedArea(const PathObj* p)
{
    PathPoint ref{};
    return p && path_first_point(p, &ref) ? path_area_term(p, &ref) : 0.0;
}
}  // namespace

int RemoveCollinearVertices(CCurve& c, double tol)
{
    // TessaroTools tests every run against its chord, so that a polyline doubling
    // back on its line keeps its turn, and closes a contour over its start only
    // after it has merged elsewhere.
    if (IsTessaroTools())
        return MergeStraightRuns(c, tol, false, true);
    return MergeStraightRuns(c, tol, true);
}

int SimplifyPolyline(CCurve& c, double tol)
{
    return MergeStraightRuns(c, tol, false);
}

int RemoveRegionCollinearVertices(CCurve& c, double tol)
{
    if (c.GetKind() != CurveKind::Region)
        return 0;
    int changed = RemoveCollinearVertices(c, tol);
    for (int k = 0; k < GetIslandCount(c); ++k)
        changed |= RemoveCollinearVertices(*GetIsland(c, k), tol);
    return changed;
}

int RemoveDuplicateVertices(CCurve& c, double tol)
{
    // TessaroTools takes no tolerance: repeated means within the model's.
    if (IsTessaroTools())
        tol = kModelGeomTolerance;
    if (c.GetKind() != CurveKind::Polyline || !RemovePathDuplicateVertices(c.GetPath(1), tol))
        return 0;
    if (path_vertex_count(c.GetPath(1)) == 1) {
        PathPoint s{};
        path_first_point(c.GetPath(1), &s);
        c.SetAsPoint(s.x, s.y, 0, 0, 5.0, std::string(), 0.0);
        return 1;
    }
    c.SetGeometryChanged(true);
    c.InvalidateCache();
    return 1;
}

int RemoveBacktracks(CCurve& c, double tol)
{
    PathObj* p = c.GetPath(1);
    if (!IsPolylinePath(p) || c.get_num_tratti_curve(p) <= 3)
        return 0;
    // Only a closed contour has a pair across its start; on an open one that
    // pair would take both of its ends away.
    const bool closed = path_is_closed(p);
    std::vector<CSegment> L;
    c.GetSegments(L, false, p);
    const std::size_t before = L.size();
    for (long i = 0; i < static_cast<long>(L.size()); ++i) {
        const auto n = static_cast<long>(L.size());
        long a = i + 1;
        if (a == n) {
            if (!closed)
                break;
            a = 0;
        }
        if (a == i || L[static_cast<std::size_t>(i)].arc || L[static_cast<std::size_t>(a)].arc)
            continue;
        const CSegment& si = L[static_cast<std::size_t>(i)];
        const CSegment& sa = L[static_cast<std::size_t>(a)];
        if (std::hypot(si.sx - sa.ex, si.sy - sa.ey) >= tol)
            continue;
        L.erase(L.begin() + std::max(i, a));
        L.erase(L.begin() + std::min(i, a));
        i = std::max(i - 2, -1L);
    }
    if (L.size() == before || L.empty())
        return 0;
    RebuildPath(c, L);
    return 1;
}

int RemoveRegionBacktracks(CCurve& c, double tol)
{
    if (c.GetKind() != CurveKind::Region)
        return 0;
    int changed = RemoveBacktracks(c, tol);
    for (int k = 0; k < GetIslandCount(c); ++k)
        changed |= RemoveBacktracks(*GetIsland(c, k), tol);
    return changed;
}

int IsSmoothJoint(const PathObj* path, int v, double angleTol)
{
    if (!IsPolylinePath(path))
        return 0;
    const int N = path_vertex_count(path) - 1;
    if ((v <= 0 || v >= N) && !path_is_closed(path))
        return 0;
    const double tin = (v == 0 ? N : v) - kJointStep;
    const double tout = v == N ? kJointStep : v + kJointStep;
    const double a = TangentAngle(path, tin);
    const double b = TangentAngle(path, tout);
    if (std::isnan(a) || std::isnan(b))
        return 0;
    double e = std::fabs(b - a);
    while (e > std::numbers::pi)
        e -= kTwoPi;
    return std::fabs(e) < angleTol ? 1 : 0;
}

int DetuneTangentArcs(CCurve& c, double angleTol, PathObj* path)
{
    PathObj* p = path ? path : c.GetPath(1);
    if (!IsPolylinePath(p) || path_vertex_count(p) < 4)
        return 0;
    std::vector<PathVertex> v = PolylineVertexList(p);
    const int n = static_cast<int>(v.size()) - 1;
    const auto straight = [&](int s) {
        return std::fabs(v[static_cast<std::size_t>((s + n) % n)].bulge) <= kModelGeomTolerance;
    };
    CSegment first;
    double L = 0.0;
    if (c.GetSegment(first, 0, false, p)) {
        L = first.Length();
    } else {
        const CRect2D box = c.GetExtents();
        L = (box.Width() + box.Height()) / 2.0;
    }
    const double ltol = ModelLengthTolerance();
    bool changed = false;
    for (int s = 0; s < n; ++s) {
        double& b = v[static_cast<std::size_t>(s)].bulge;
        if (std::fabs(b) <= kModelGeomTolerance || !(straight(s - 1) || straight(s + 1)))
            continue;
        if (!IsSmoothJoint(p, s, angleTol) && !IsSmoothJoint(p, s + 1, angleTol))
            continue;
        const double g = 1.0 - ltol / std::fabs(L * b);
        b *= std::max(g, kMinDetuneFactor);
        changed = true;
    }
    if (!changed)
        return 0;
    SetPolylineVertices(p, v);
    if (p == c.GetPath(1))
        c.InvalidateCache();
    return 1;
}

void RemoveSelfLoops(CCurve& c)
{
    int previous = -1;
    for (int pass = 0; pass < kMaxLoopPasses; ++pass) {
        PathObj* p = c.GetPath(1);
        if (!IsPolylinePath(p))
            return;
        PathHitListPtr hits = path_hit_list_new();
        if (!hits || path_self_intersect(p, hits.get()) < 0)
            return;
        const int count = hits->count;
        if (count == 0 || count == previous)
            return;
        previous = count;
        const int segments = c.get_num_tratti_curve(p);
        for (PathNode* n = path_list_first(hits.get()); n; n = path_node_next(n)) {
            const PathHit* h = path_node_data_as<PathHit>(n);
            // Crossings only, and not the closing point of a closed path.
            if (h->order % 2 == 0 || (h->p1.span == 0 && h->p2.span + 1 == segments))
                continue;
            const PathParam first = h->p1.t <= h->p2.t ? h->p1 : h->p2;
            const PathParam second = h->p1.t <= h->p2.t ? h->p2 : h->p1;
            CCurve tail(-1);
            tail.Copy(c);
            if (!TrimEndTo(c, first) || !TrimStartTo(tail, second))
                return;
            std::vector<CSegment> segs;
            tail.GetSegments(segs, true);
            for (const CSegment& s : segs) {
                if (s.arc)
                    c.AddArcFromSegment(s, false);
                else
                    c.AddPoint(s.ex, s.ey);
            }
            break;
        }
    }
}

void SortClosedByArea(CQVKCurves& collection, int order)
{
    collection.SortClosedByArea(order != 0);
}

namespace {
// Cuts a closed path at its first self-crossing into the loop between the two
// passes and the rest, until every piece is simple.
void SplitPath(PathObj* p, std::vector<PathObjPtr>& out, int depth)
{
    PathHitListPtr hits = path_hit_list_new();
    const int segments = path_vertex_count(p) - 1;
    const PathHit* cut = nullptr;
    if (hits && depth < kMaxLoopPasses && path_self_intersect(p, hits.get()) > 0)
        for (PathNode* n = path_list_first(hits.get()); n; n = path_node_next(n)) {
            const PathHit* h = path_node_data_as<PathHit>(n);
            if (h->order >= 1 && !(h->p1.span == 0 && h->p2.span + 1 == segments) &&
                std::fabs(h->p1.t - h->p2.t) > path_tol_base()) {
                cut = h;
                break;
            }
        }
    if (!cut) {
        out.emplace_back(path_clone(p));
        return;
    }
    const PathParam a = cut->p1.t <= cut->p2.t ? cut->p1 : cut->p2;
    const PathParam b = cut->p1.t <= cut->p2.t ? cut->p2 : cut->p1;
    PathObjPtr loop(path_clone(p));
    PathObjPtr head(path_clone(p));
    PathObjPtr tail(path_clone(p));
    if (!loop || !head || !tail || !path_poly_trim(loop.get(), &a, &b)) {
        out.emplace_back(path_clone(p));
        return;
    }
    const bool hasHead = path_poly_trim(head.get(), nullptr, &a);
    const bool hasTail = path_poly_trim(tail.get(), &b, nullptr);
    // Trimming keeps the old box; the pieces need their own.
    for (PathObj* piece : {loop.get(), head.get(), tail.get()})
        path_update_box(piece);
    PathObj* rest = hasHead ? head.get() : nullptr;
    if (hasTail) {
        if (rest) {
            CCurve::AppendPathToPath(tail.get(), rest);
        } else {
            rest = tail.get();
        }
    }
    SplitPath(loop.get(), out, depth + 1);
    if (rest)
        SplitPath(rest, out, depth + 1);
}
}  // namespace

void SplitIntoSimpleContours(CQVKCurves& collection, CQVKCurves& target)
{
    for (int i = 0; i < collection.GetSize(); ++i) {
        CCurve* e = collection.GetAt(i);
        if (e->IsErased() || !e->IsClosed())
            continue;
        PathObj* p = e->GetPath();
        if (!IsPolylinePath(p) || IsSimpleClosed(*e)) {
            target.InsertCurveCopy(e, nullptr, CQVKCurves::kCurrentLayer);
            continue;
        }
        std::vector<PathObjPtr> pieces;
        SplitPath(p, pieces, 0);
        for (PathObjPtr& piece : pieces) {
            if (!piece || std::fabs(SignedArea(piece.get())) <= kModelGeomTolerance)
                continue;
            CCurve* made = target.GetAt(target.InsertCurveCopy(e, nullptr, CQVKCurves::kCurrentLayer));
            made->record.reset();
            made->SetPath(piece.release(), false, CurveKind::Polyline);
        }
    }
}

void KeepLargestSimpleLoop(CCurve& c)
{
    if (c.GetKind() != CurveKind::Region && IsSimpleClosed(c))
        return;
    CQVKCurves source;
    CQVKCurves simple;
    source.InsertCurveCopy(&c, nullptr, CQVKCurves::kCurrentLayer);
    SplitIntoSimpleContours(source, simple);
    if (simple.GetSize() <= 1)
        return;
    SortClosedByArea(simple, 0);
    CCurve style(-1);
    style.CopyStyle(c);
    const int32_t id = c.id;
    c.Copy(*simple.GetAt(0));
    c.CopyStyle(style);
    c.id = id;
}
