/*
 * Copies the points of 3D polylines into drawing curves, dropping z; the list export creates one
 * curve per usable polyline and fills it through the single-polyline function.
 */
#include "mesh/PolylineCurves.h"

#include "core/geometry/3d/C3DPolyline.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"

int32_t PolylineToCurve(const C3DPolyline& polyline, CCurve& curve)
{
    const int32_t n = polyline.GetSize();
    if (n < 2)
        return n;
    curve.BeginPolylineSized(polyline[0]->x, polyline[0]->y, n + 1);
    for (int32_t i = 1; i < n; ++i)
        curve.AddVertexReserved(polyline[static_cast<std::size_t>(i)]->x, polyline[static_cast<std::size_t>(i)]->y);
    curve.UpdatePathBox();
    return 1;
}

void ExportPolylinesToCurves(const C3DPolylineList& polylines, CQVKCurves& curves)
{
    // The size is tested before AddNewCurve, so a short polyline leaves no unfilled entity behind.
    for (const auto& p : polylines)
        if (p->GetSize() >= 2)
            PolylineToCurve(*p, *curves.AddNewCurve(nullptr));
}
