#pragma once
// Small drawings for the cutting path tests: rectangles and polygons as
// regions, with islands.

#include "cam/hotwire/CCuttingPath.h"
#include "core/geometry/CPointList.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>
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

// A 10 x 10 square region at the origin and a path cutting it: a lead-in
// from (-2, 5), the contour from (0, 5) round to it, a lead-out back to (-2, 5).
inline void AddSquareWithLeads(CQVKCurves& drawing, CQVKCurves& path, bool leads = true)
{
    AddSquare(drawing, 0, 0, 10);
    const auto polyline = [&](std::initializer_list<CPoint2D> points) {
        CCurve* c = path.AddNewCurve(nullptr);
        c->BeginPolyline(points.begin()->x, points.begin()->y);
        for (auto p = points.begin() + 1; p != points.end(); ++p)
            c->AddPoint(p->x, p->y);
    };
    if (leads)
        polyline({{-2, 5}, {0, 5}});
    polyline({{0, 5}, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}});
    if (leads)
        polyline({{0, 5}, {-2, 5}});
}

// One polyline element of a hand-made path, with its role (PathRole), added to
// the path the engine writes.
inline void AddPathElement(CCuttingPath& path, int32_t role, const std::vector<std::pair<double, double>>& points)
{
    CCurve* c = path.GetPath().AddNewCurve(nullptr);
    c->BeginPolyline(points.front().first, points.front().second);
    for (std::size_t i = 1; i < points.size(); ++i)
        c->AddPoint(points[i].first, points[i].second);
    c->CutAttributes().role = role;
}

// One setting of the engine changed, the others kept.
template <class T, class V>
void SetOption(CCuttingPath& path, T CuttingPathOptions::*field, V value)
{
    CuttingPathOptions options = path.Options();
    options.*field = static_cast<T>(value);
    path.SetOptions(options);
}
