#pragma once
// Small meshes the mesh tests share: boxes with outward-facing triangles.

#include "mesh/CStlSolid.h"

#include "core/geometry/3d/C3DPolyline.h"
#include "core/geometry/3d/C3DTriangle.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>
#include <vector>

namespace mesh_test {

inline void AddTriangle(C3DTriangleArray& triangles, const C3DPoint& a, const C3DPoint& b, const C3DPoint& c)
{
    triangles.AddTriangle(a, b, c);
}

// The 12 triangles of the box [x0, x1] x [y0, y1] x [z0, z1], counter-clockwise seen from outside.
inline void AddBox(C3DTriangleArray& triangles, double x0, double y0, double z0, double x1, double y1, double z1)
{
    const std::array<C3DPoint, 8> p = {C3DPoint(x0, y0, z0), C3DPoint(x1, y0, z0), C3DPoint(x1, y1, z0),
                                       C3DPoint(x0, y1, z0), C3DPoint(x0, y0, z1), C3DPoint(x1, y0, z1),
                                       C3DPoint(x1, y1, z1), C3DPoint(x0, y1, z1)};
    // Each face as a quad running counter-clockwise seen from outside.
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& f : faces) {
        AddTriangle(triangles, p[f[0]], p[f[1]], p[f[2]]);
        AddTriangle(triangles, p[f[0]], p[f[2]], p[f[3]]);
    }
    triangles.extents.Reset();
}

inline void MakeBoxSolid(CStlSolid& solid, double sx, double sy, double sz)
{
    AddBox(solid.triangles, 0, 0, 0, sx, sy, sz);
    solid.Reset();
}

// A torus of tube radius r about the z axis at radius R, resting on z = 0:
// n steps round the axis, m round the tube.
inline void MakeTorus(CStlSolid& solid, double R, double r, int n, int m)
{
    solid.triangles = C3DTriangleArray();
    auto point = [&](int i, int j) {
        const double u = 2 * std::numbers::pi * i / n;
        const double v = 2 * std::numbers::pi * j / m;
        return C3DPoint((R + r * std::cos(v)) * std::cos(u), (R + r * std::cos(v)) * std::sin(u), r + r * std::sin(v));
    };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < m; ++j) {
            const C3DPoint a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1), d = point(i, j + 1);
            solid.triangles.AddTriangle(a, b, c);
            solid.triangles.AddTriangle(a, c, d);
        }
    }
    solid.Reset();
}

inline void AddPolylinePoints(C3DPolyline& polyline, std::initializer_list<C3DPoint> points)
{
    for (const C3DPoint& p : points)
        polyline.AddPointCopy(p);
    polyline.InvalidateCache();
}

// The solid's signed volume as its triangles stand now (cached figures dropped first).
inline double Volume(CStlSolid& solid)
{
    solid.InvalidateCache();
    return solid.GetVolume(false);
}

// A named mesh for a table of cases.
struct MeshCase {
    const char* name;
    void (*make)(C3DTriangleArray&);
};

// Boxes with the faults the numberings and edge counts must agree on: a
// reversed triangle, a missing facet, three triangles on one edge, a needle
// and a collapsed triangle, signed zeros and tiny coordinates.
inline std::vector<MeshCase> FaultyBoxCases()
{
    return {
        {"closed box", [](C3DTriangleArray& t) { AddBox(t, 0, 0, 0, 100, 50, 10); }},
        {"one triangle reversed",
         [](C3DTriangleArray& t) {
             AddBox(t, 0, 0, 0, 1, 1, 1);
             std::swap(t[5]->vertices[1], t[5]->vertices[2]);
         }},
        {"one facet removed",
         [](C3DTriangleArray& t) {
             AddBox(t, 0, 0, 0, 1, 1, 1);
             t.erase(t.begin() + 4);
         }},
        {"three triangles on an edge",
         [](C3DTriangleArray& t) {
             AddBox(t, 0, 0, 0, 1, 1, 1);
             AddTriangle(t, {0, 0, 0}, {0, 1, 1}, {-1, 0.5f, 0.5f});
         }},
        {"two boxes, a needle and a collapsed triangle",
         [](C3DTriangleArray& t) {
             AddBox(t, 0, 0, 0, 2, 2, 2);
             AddBox(t, 2, 0, 0, 4, 2, 2);
             AddTriangle(t, {0, 0, 0}, {1, 0, 0}, {2, 0, 0});
             AddTriangle(t, {5, 5, 5}, {5, 5, 5}, {6, 5, 5});
         }},
        {"signed zeros and tiny coordinates",
         [](C3DTriangleArray& t) {
             AddBox(t, -0.0, 0, 0, 1, 1, 1);
             for (int k = 0; k < 3; ++k)
                 if (t[1]->vertices[k].x == 0.0)
                     t[1]->vertices[k].x = -0.0;
             AddTriangle(t, {1e-20f, 3, 0}, {1, 3, 0}, {0, 4, 1e-30f});
             AddTriangle(t, {1e-20f, 3, 0}, {0, 4, 1e-30f}, {-1, 3, 0});
         }},
    };
}

}  // namespace mesh_test
