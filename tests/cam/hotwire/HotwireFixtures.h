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

// A NACA four-digit airfoil of `points` vertices (cosine spacing, closed
// trailing edge), its leading edge at (x, y): camber and thickness as
// fractions of the chord, the camber's place likewise.
inline CPointList AirfoilPoints(double x, double y, double chord, int points, double camber = 0.02, double place = 0.4,
                                double thickness = 0.12)
{
    const auto at = [&](double u, bool upper) {
        const double t =
            5 * thickness *
            (0.2969 * std::sqrt(u) - 0.1260 * u - 0.3516 * u * u + 0.2843 * u * u * u - 0.1036 * u * u * u * u);
        const bool front = u < place;
        const double k = camber / (front ? place * place : (1 - place) * (1 - place));
        const double c = front ? k * (2 * place * u - u * u) : k * ((1 - 2 * place) + 2 * place * u - u * u);
        const double slope = std::atan(2 * k * (place - u));
        const double s = upper ? 1.0 : -1.0;
        return std::pair{x + chord * (u - s * t * std::sin(slope)), y + chord * (c + s * t * std::cos(slope))};
    };
    const int half = points / 2;
    CPointList p;
    for (int i = 0; i < half; ++i) {
        const auto [px, py] = at((1 + std::cos(std::numbers::pi * i / half)) / 2, true);
        p.AddPoint(px, py);
    }
    for (int i = 0; i < points - half; ++i) {
        const auto [px, py] = at((1 - std::cos(std::numbers::pi * i / (points - half))) / 2, false);
        p.AddPoint(px, py);
    }
    p.AddPoint(p.GetAt(0)->x, p.GetAt(0)->y);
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

// `count` airfoils of 200 vertices nested on a block at a constant density
// (a square grid of 80 x 16 cells), their chords 40 to 70, each a little off
// its place.
inline void AddAirfoilLayout(CQVKCurves& parts, int count, unsigned seed = 73)
{
    // A small generator of our own: the standard distributions differ between libraries.
    unsigned state = seed;
    const auto unit = [&state] {
        state = state * 1103515245u + 12345u;
        return static_cast<double>((state >> 8) & 0xFFFF) / 65535.0;
    };
    const int columns = static_cast<int>(std::ceil(std::sqrt(count)));
    for (int k = 0; k < count; ++k) {
        const double x = (k % columns) * 80.0 + 5 * unit(), y = (k / columns) * 16.0 + 2 * unit();
        AddRegion(parts, AirfoilPoints(x, y, 40 + 30 * unit(), 200));
    }
}
