#pragma once
// The solid of revolution the milling and sliced part benches cut, and the
// folder of their peer scripts: rings of `around` points, radius
// 30 + 8 sin(z / 25), from z 0 to `height`, closed by two fans
// (2 x around x (rings - 1) side triangles and 2 x around in the fans).
// column_slice_peer.mjs builds the same solid.

#include "core/geometry/3d/C3DPoint.h"
#include "mesh/CStlSolid.h"

#include <cmath>
#include <filesystem>
#include <numbers>

namespace bench_column {

inline double Radius(double z)
{
    return 30.0 + 8.0 * std::sin(z / 25.0);
}

inline void MakeSolid(CStlSolid& solid, int around, int rings, double height)
{
    solid.triangles.clear();
    const auto point = [=](int k, int i) {
        const double z = height * k / (rings - 1);
        const double u = 2 * std::numbers::pi * (i % around) / around;
        return C3DPoint(static_cast<float>(Radius(z) * std::cos(u)), static_cast<float>(Radius(z) * std::sin(u)),
                        static_cast<float>(z));
    };
    for (int k = 0; k + 1 < rings; ++k)
        for (int i = 0; i < around; ++i) {
            solid.triangles.AddTriangle(point(k, i), point(k, i + 1), point(k + 1, i + 1));
            solid.triangles.AddTriangle(point(k, i), point(k + 1, i + 1), point(k + 1, i));
        }
    const C3DPoint bottom(0, 0, 0), top(0, 0, static_cast<float>(height));
    for (int i = 0; i < around; ++i) {
        solid.triangles.AddTriangle(bottom, point(0, i + 1), point(0, i));
        solid.triangles.AddTriangle(top, point(rings - 1, i), point(rings - 1, i + 1));
    }
    solid.Reset();
}

inline std::filesystem::path PeerFolder()
{
    return std::filesystem::path(OMBRIX_SOURCE_DIR) / "bench" / "cam" / "parts3d";
}

}  // namespace bench_column
