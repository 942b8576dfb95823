/*
 * Builds a cone by flattening a contour to a list of points, joining each base segment to the apex
 * and capping the base. AddConeSolid makes a circle and passes it to AddConeSolidFromContour,
 * which passes its points to AddConeSolidFromPoints and on to BuildConeSolid. The point list must
 * end with its start point, since the sides are made from consecutive pairs.
 */
#include "mesh/ConeSolid.h"

#include "mesh/CPolygonTessellator.h"
#include "mesh/CStlSolid.h"

#include "core/geometry/CPointList.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/3d/C3DPolyline.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/collection/KindCollectionOps.h"

#include <algorithm>

bool MakeCircleContour(CCurve& out, double cx, double cy, double radius, double tolerance)
{
    if (radius < ModelLengthTolerance())
        return false;
    // Explode flattens the ellipse under the program-wide tolerance, so the caller's value stands
    // in for it until this function returns.
    const ScopedLengthTolerance scoped(tolerance);
    out.MakeEllipse(cx, cy, radius, radius, 0.0);
    Explode(out, nullptr, nullptr, 0);
    return out.GetKind() == CurveKind::Polyline;
}

bool ContourToPointList(const CCurve& contour, CPointList& out, double tolerance, bool close)
{
    const int16_t kind = contour.GetKind();
    if (kind != CurveKind::Polyline && kind != CurveKind::Region)
        return false;
    // The contour is only read; turning, closing and simplifying all happen on a copy.
    CCurve copy;
    copy.Copy(contour);
    if (kind == CurveKind::Region)
        ConvertRegionToPolyline(copy);
    if (copy.GetPath() == nullptr)
        return false;
    if (!CCurve::IsPathClockwise(copy.GetPath()))
        Reverse(copy);
    if (close)
        AppendClosingVertex(copy);
    // A tolerance of 0.1 drops nearly straight vertices within 0.05, fits arcs within 0.05 and
    // cuts them into segments within 0.1. With 0 or less the vertices stay as they are.
    if (tolerance > 0.0) {
        RemoveCollinearVertices(copy, tolerance / 2.0);
        FitArcs(copy, tolerance / 2.0);
        ArcsToSegments(copy, tolerance);
    }
    out.RemoveAll();
    return copy.GetVertices(out);
}

bool AddPolygonCap(CStlSolid& solid, const CPointList& points, double z, bool reverse)
{
    C3DPolyline polygon;
    const int n = points.GetSize();
    for (int i = 0; i < n; ++i) {
        const CPoint2D* p = points.GetAt(reverse ? n - 1 - i : i);
        polygon.AddPointCopy(C3DPoint(p->x, p->y, z));
    }
    polygon.Close();
    polygon.InvalidateCache();
    CPolygonTessellator tessellator;
    tessellator.Tessellate(polygon, nullptr, true);
    // The tessellator ends with this function, so the solid needs triangles of its own.
    solid.triangles.AppendCopies(tessellator.triangles);
    solid.Reset();
    return true;
}

// The old triangles go before the point count is checked, so a refusal leaves the solid empty.
bool BuildConeSolid(CStlSolid& solid, const CPointList& base, double cx, double cy, double z1, double z2)
{
    PtrArrayDeleteAll(solid.triangles);
    const int n = base.GetSize();
    if (n < 3)
        return false;
    const double zLow = std::min(z1, z2);
    const C3DPoint apex(cx, cy, std::max(z1, z2));
    // There is no wrap from the last point to the first: a square given as 5 points makes 4 sides,
    // but given as 4 points it would lack one.
    for (int i = 0; i + 1 < n; ++i) {
        const CPoint2D* a = base.GetAt(i);
        const CPoint2D* b = base.GetAt(i + 1);
        solid.triangles.push_back(
            std::make_unique<C3DTriangle>(C3DPoint(a->x, a->y, zLow), C3DPoint(b->x, b->y, zLow), apex));
    }
    // The sides run the base edges forwards, so the cap polygon runs them backwards to match.
    AddPolygonCap(solid, base, zLow, true);
    solid.triangles.extents.Reset();
    solid.Reset();
    return true;
}

bool AddConeSolidFromPoints(CStlSolidArray& solids, const CPointList& base, double cx, double cy, double z1, double z2)
{
    CStlSolid* solid = solids.AddNewSolid();
    if (BuildConeSolid(*solid, base, cx, cy, z1, z2))
        return true;
    // Takes the empty solid just appended off again.
    solids.pop_back();
    return false;
}

bool AddConeSolidFromContour(CStlSolidArray& solids, const CCurve& contour, double cx, double cy, double z1, double z2,
                             double tolerance)
{
    // The points are made before a solid is added, so a refused contour leaves the array
    // untouched.
    CPointList base;
    if (!ContourToPointList(contour, base, tolerance, true))
        return false;
    return AddConeSolidFromPoints(solids, base, cx, cy, z1, z2);
}

bool AddConeSolid(CStlSolidArray& solids, double cx, double cy, double radius, double z1, double z2, double tolerance)
{
    CCurve circle;
    if (!MakeCircleContour(circle, cx, cy, radius, tolerance))
        return false;
    return AddConeSolidFromContour(solids, circle, cx, cy, z1, z2, tolerance);
}
