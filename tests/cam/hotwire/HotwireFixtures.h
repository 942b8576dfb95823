#pragma once
// Small drawings for the cutting path tests: rectangles and polygons as
// regions, with islands.

#include "core/geometry/CPointList.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"

#include <cmath>
#include <numbers>
#include <vector>

inline CPointList RectanglePoints(double x, double y, double w, double h)
{
    CPointList p;
    for (auto [px, py] : {std::pair{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}})
        p.AddPoint(px, py);
    return p;
}

inline CPointList PolygonPoints(double cx, double cy, double r, int n)
{
    CPointList p;
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * std::numbers::pi * (i % n) / n;
        p.AddPoint(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return p;
}

inline CCurve& AddRegion(CQVKCurves& c, const CPointList& outline, const std::vector<CPointList>& holes = {})
{
    CCurve& e = *c.AddNewCurve(nullptr);
    MakeRegionFromPoints(e, outline, false, false, false);
    for (const CPointList& h : holes) {
        CCurve island(-1);
        island.BeginPolyline(h.GetAt(0)->x, h.GetAt(0)->y);
        for (int i = 1; i < h.GetSize(); ++i)
            island.AddPoint(h.GetAt(i)->x, h.GetAt(i)->y);
        AddIsland(e, island, false, false, false);
    }
    return e;
}

inline CCurve& AddSquare(CQVKCurves& c, double x, double y, double side)
{
    return AddRegion(c, RectanglePoints(x, y, side, side));
}
