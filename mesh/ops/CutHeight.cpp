/*
 * Finds a coordinate along one axis by scanning a solid's vertices once and then judging eight
 * numbers. The three entry points only fix the measured axis; the shared scan fills a lowest and a
 * highest value for each of four box faces, and PickCommonMidValue chooses from these without
 * needing the solid. An empty solid or ranges with no common middle give no value, so callers must
 * test the result.
 */
#include "mesh/ops/CutHeight.h"

#include "mesh/CStlSolid.h"

#include <algorithm>
#include <cmath>

namespace {

// A vertex this close to a face of the box lies on it.
constexpr double kOnFace = 1e-7;

// height: the axis measured (0 x, 1 y, 2 z); the other two axes give the four faces.
std::optional<double> FindCutHeight(CStlSolid& solid, int height)
{
    if (solid.triangles.empty())
        return std::nullopt;
    const C3DBox box = solid.GetExtents();
    const auto coord = [](const C3DPoint& p, int axis) { return axis == 0 ? p.x : (axis == 1 ? p.y : p.z); };
    const double lows[3] = {box.minX, box.minY, box.minZ};
    const double highs[3] = {box.maxX, box.maxY, box.maxZ};
    int faceAxes[2];
    for (int a = 0, k = 0; a < 3; ++a)
        if (a != height)
            faceAxes[k++] = a;
    std::array<double, 4> minima, maxima;
    minima.fill(kEmptyRangeMin);
    maxima.fill(kEmptyRangeMax);
    for (const C3DTriangle& t : solid.triangles.Triangles())
        for (const C3DPoint& v : t.vertices)
            for (int f = 0; f < 4; ++f) {
                // Faces 0 and 1 are the low and high side of the first remaining axis, 2 and 3
                // those of the second. For height 2, f = 3 is y at box.maxY. A vertex on a box
                // edge counts for both faces it touches.
                const int axis = faceAxes[f / 2];
                const double plane = f % 2 == 0 ? lows[axis] : highs[axis];
                if (std::fabs(coord(v, axis) - plane) > kOnFace)
                    continue;
                const double h = coord(v, height);
                minima[static_cast<std::size_t>(f)] = std::min(minima[static_cast<std::size_t>(f)], h);
                maxima[static_cast<std::size_t>(f)] = std::max(maxima[static_cast<std::size_t>(f)], h);
            }
    return PickCommonMidValue(minima, maxima);
}

}  // namespace

std::optional<double> PickCommonMidValue(const std::array<double, 4>& minima, const std::array<double, 4>& maxima)
{
    for (std::size_t i = 0; i < 4; ++i) {
        // The middle of an empty range is no height of the solid.
        if (minima[i] > maxima[i])
            continue;
        // For ranges 0..10, 2..6, 1..9 and 0..4 the first middle, 5, misses the last range; the
        // second, 4, lies in all and is returned.
        const double c = (minima[i] + maxima[i]) / 2;
        bool inAll = true;
        // An empty range fails here for every c of ordinary size, so one face without vertices
        // means no answer.
        for (std::size_t j = 0; j < 4 && inAll; ++j)
            if (j != i)
                inAll = minima[j] - kOnFace <= c && c <= maxima[j] + kOnFace;
        if (inAll)
            return c;
    }
    return std::nullopt;
}

std::optional<double> FindCutHeightZ(CStlSolid& solid)
{
    return FindCutHeight(solid, 2);
}

std::optional<double> FindCutHeightY(CStlSolid& solid)
{
    return FindCutHeight(solid, 1);
}

std::optional<double> FindCutHeightX(CStlSolid& solid)
{
    return FindCutHeight(solid, 0);
}
