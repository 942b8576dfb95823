#pragma once
// Small meshes the mesh tests share: boxes with outward-facing triangles.

#include "mesh/CStlSolid.h"

#include "core/geometry/3d/C3DPolyline.h"
#include "core/geometry/3d/C3DTriangle.h"

#include <array>
#include <initializer_list>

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

}  // namespace mesh_test
