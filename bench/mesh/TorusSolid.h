// A closed torus about Z for the mesh tool benches: ring x tube quads, two
// triangles each, one part. Corners are computed once each and held as
// floats, so that neighbours share them bit for bit and a binary file
// written from it reads back the same points.
#pragma once

#include "mesh/CStlSolid.h"

#include <cmath>
#include <cstddef>
#include <vector>

inline void BuildTorus(CStlSolid& solid, int ring, int tube, double major, double minor)
{
    std::vector<C3DPoint> grid(static_cast<std::size_t>(ring) * static_cast<std::size_t>(tube));
    for (int i = 0; i < ring; ++i)
        for (int j = 0; j < tube; ++j) {
            const double u = 2 * M_PI * i / ring, v = 2 * M_PI * j / tube;
            const double r = major + minor * std::cos(v);
            grid[static_cast<std::size_t>(i) * tube + j] =
                C3DPoint(static_cast<float>(r * std::cos(u)), static_cast<float>(r * std::sin(u)),
                         static_cast<float>(minor * std::sin(v)));
        }
    const auto at = [&](int i, int j) { return grid[static_cast<std::size_t>(i % ring) * tube + j % tube]; };
    C3DTriangleArray& t = solid.triangles;
    t.reserve(2u * static_cast<std::size_t>(ring) * static_cast<std::size_t>(tube));
    for (int i = 0; i < ring; ++i)
        for (int j = 0; j < tube; ++j) {
            t.AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            t.AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    t.extents.Reset();
    solid.Reset();
}
