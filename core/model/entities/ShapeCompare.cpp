// Comparing the shapes of regions for the cutting paths and the sliced parts:
// a part placed elsewhere, started at another vertex or run the other way is
// still the same part.

#include "core/model/entities/ShapeCompare.h"

#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityGeometryOps.h"

#include <cmath>
#include <vector>

namespace {

bool RunsCounterClockwise(CCurve& c)
{
    return !CCurve::IsPathClockwise(c.GetPath(1));
}

}  // namespace

bool HasSameExtentSize(CCurve& a, CCurve& b, double tol)
{
    const CRect2D ea = a.GetExtents();
    const CRect2D eb = b.GetExtents();
    return std::fabs(ea.Width() - eb.Width()) <= tol && std::fabs(ea.Height() - eb.Height()) <= tol;
}

bool IsSamePathShape(CCurve& p, CCurve& q, double tol)
{
    CPoint2D a, b;
    if (!p.GetEndPoint(0, a, p.GetPath(1)) || !q.GetEndPoint(0, b, q.GetPath(1)))
        return false;
    const bool otherStart = std::hypot(a.x - b.x, a.y - b.y) > tol;
    if (otherStart) {
        CPointList vertices;
        if (!q.GetVertices(vertices, q.GetPath(1)) || !vertices.HasPointNear(a, tol))
            return false;
    }
    if (RunsCounterClockwise(p) != RunsCounterClockwise(q))
        Reverse(q);
    if (otherStart && !SetPolylineStartPoint(q, a.x, a.y))
        return false;
    const std::vector<PathVertex> u = PolylineVertexList(p.GetPath(1));
    const std::vector<PathVertex> v = PolylineVertexList(q.GetPath(1));
    if (u.size() != v.size() || u.empty())
        return false;
    const std::size_t n = u.size();
    // The closing vertex repeats the first; every segment's bulge counts,
    // the closing segment's too.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (std::fabs(u[i].x - v[i].x) > tol || std::fabs(u[i].y - v[i].y) > tol)
            return false;
        if (std::fabs(u[i].bulge - v[i].bulge) > tol)
            return false;
    }
    return true;
}

bool IsSameRegionShape(CCurve& a, CCurve& b, double tol)
{
    if (a.GetKind() != CurveKind::Region || b.GetKind() != CurveKind::Region)
        return false;
    const int islands = GetIslandCount(a);
    if (islands != GetIslandCount(b) || a.get_num_tratti_curve(a.GetPath(1)) != b.get_num_tratti_curve(b.GetPath(1)))
        return false;
    if (!HasSameExtentSize(a, b, tol))
        return false;
    for (int i = 0; i < islands; ++i) {
        CCurve* ia = GetIsland(a, i);
        CCurve* ib = GetIsland(b, i);
        if (!ia || !ib || ia->get_num_tratti_curve(ia->GetPath(1)) != ib->get_num_tratti_curve(ib->GetPath(1)) ||
            !HasSameExtentSize(*ia, *ib, tol))
            return false;
    }
    // A working copy of b laid over a by its extents.
    CCurve c(-1);
    c.Copy(b);
    const CRect2D ea = a.GetExtents();
    const CRect2D ec = c.GetExtents();
    c.MoveCurve(ea.right - ec.right, ea.bottom - ec.bottom);
    if (!IsSamePathShape(a, c, tol))
        return false;
    for (int i = 0; i < islands; ++i)
        if (!IsSamePathShape(*GetIsland(a, i), *GetIsland(c, i), tol))
            return false;
    return true;
}
