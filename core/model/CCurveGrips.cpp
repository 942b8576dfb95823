// First-family grip moves: the vertices of polylines and regions. Arcs on
// either side of a moved vertex keep passing through the midpoint they had
// when the drag began (kept in the caller's drag store), so a drag that ends
// where it started gives back the same arcs.

#include "core/model/CCurve.h"
#include "core/model/CRegion.h"
#include "core/model/EntityEditOps.h"
#include "core/model/EntityGeometryOps.h"
#include "core/model/ModelTolerance.h"

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {
struct Pt {
    double x;
    double y;
};

double Manhattan(Pt a, Pt b)
{
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y);
}

// Bulge of the arc from s through m to e: the inscribed angle at m is pi
// minus half the sweep; the arc turns counter-clockwise when m lies to the
// right of s -> e.
double BulgeThrough(Pt s, Pt m, Pt e)
{
    const double ax = s.x - m.x, ay = s.y - m.y;
    const double bx = e.x - m.x, by = e.y - m.y;
    const double inscribed = std::atan2(std::fabs(ax * by - ay * bx), ax * bx + ay * by);
    const double quarterSweep = (std::numbers::pi - inscribed) / 2.0;
    const double side = (e.x - s.x) * (m.y - s.y) - (e.y - s.y) * (m.x - s.x);
    return (side < 0.0 ? 1.0 : -1.0) * std::tan(quarterSweep);
}

// The arc's midpoint: the one stored in the drag store's slot, or the fresh
// one, which is stored for the rest of the drag.
Pt ArcMidpoint(const PathVertex& from, const PathVertex& to, CVisitTracker* store, bool firstSlot)
{
    PathSegment seg{{from.x, from.y}, from.bulge, {to.x, to.y}};
    PathObjPtr arc(path_arc_new_bulge(seg.p0, seg.p1, seg.bulge));
    PathPoint mid{(from.x + to.x) / 2.0, (from.y + to.y) / 2.0};
    if (arc)
        path_mid_point(arc.get(), &mid);
    if (!store)
        return {mid.x, mid.y};
    uint32_t flag = 0;
    CPoint2D* slot = firstSlot ? store->GetFirst(flag) : store->GetSecond(flag);
    if (!slot)
        return {mid.x, mid.y};
    if (flag)
        return {slot->x, slot->y};
    slot->x = mid.x;
    slot->y = mid.y;
    if (firstSlot)
        store->MarkFirst();
    else
        store->MarkSecond();
    return {mid.x, mid.y};
}

// Vertex i moves to p; an arc neighbour is bent again through its midpoint.
void MoveVertex(std::vector<PathVertex>& v, std::size_t i, Pt p, CVisitTracker* store, bool arcBefore)
{
    const double tol = ModelLengthTolerance();
    const std::size_t segments = v.size() - 1;
    const bool before = arcBefore && i >= 1 && std::fabs(v[i - 1].bulge) > kModelGeomTolerance;
    const bool after = i < segments && std::fabs(v[i].bulge) > kModelGeomTolerance;
    if (before) {
        const Pt s{v[i - 1].x, v[i - 1].y};
        const Pt m = ArcMidpoint(v[i - 1], v[i], store, true);
        const Pt e = Manhattan(p, s) >= tol ? p : Pt{v[i].x, v[i].y};
        v[i - 1].bulge = BulgeThrough(s, m, e);
        v[i].x = e.x;
        v[i].y = e.y;
    }
    if (after) {
        const Pt e{v[i + 1].x, v[i + 1].y};
        const Pt m = ArcMidpoint(v[i], v[i + 1], store, false);
        const Pt s = Manhattan(p, e) >= tol ? p : Pt{v[i].x, v[i].y};
        v[i].bulge = BulgeThrough(s, m, e);
        v[i].x = s.x;
        v[i].y = s.y;
    }
    if (!before && !after) {
        v[i].x = p.x;
        v[i].y = p.y;
    }
}
}  // namespace

void MovePolylineGripPoint(CCurve& c, double x, double y, int index, CVisitTracker* store)
{
    const int16_t k = c.GetKind();
    if (index < 0 || !c.GetPath(1) || (k != CurveKind::Polyline && k != CurveKind::Region))
        return;
    if (k == CurveKind::Polyline) {
        std::vector<PathVertex> v = PolylineVertexList(c.GetPath(1));
        if (static_cast<std::size_t>(index) >= v.size())
            return;
        MoveVertex(v, static_cast<std::size_t>(index), {x, y}, store, true);
        c.path.reset(PolylinePathOf(v));
        c.UpdatePathBox();
        return;
    }
    CCurve fallback(-1);
    fallback.Copy(c);
    RegionLocation at;
    if (!LocateRegionVertex(c, index, at))
        return;
    std::vector<PathVertex> v = PolylineVertexList(at.boundary->GetPath(1));
    const std::size_t j = static_cast<std::size_t>(index - at.base);
    if (j >= v.size())
        return;
    MoveVertex(v, j, {x, y}, store, j >= 1);
    // The boundary stays closed.
    if (j == v.size() - 1) {
        v.front().x = x;
        v.front().y = y;
    }
    if (index == 0) {
        v.back().x = x;
        v.back().y = y;
    }
    at.boundary->path.reset(PolylinePathOf(v));
    at.boundary->UpdatePathBox();
    if (!IsValidRegion(c)) {
        const int32_t id = c.id;
        c.Copy(fallback);
        c.id = id;
    }
}

void CCurve::MoveGripPoint(double x, double y, int index, CVisitTracker* store)
{
    // The other kinds' grips are moved by their own code.
    if (!path || index < 0 || (kind != CurveKind::Polyline && kind != CurveKind::Region))
        return;
    SetEdited(true);
    MovePolylineGripPoint(*this, x, y, index, store);
    FreeDerivedPath();
    SetGeometryChanged(true);
    InvalidateCache();
}
