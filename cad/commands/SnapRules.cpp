// The point rules of the cursor snapping: grid, polar, ortho, parallel and
// radial. Each works on world points only, so that the pipeline and the tests
// share them.

#include "cad/commands/PointerInput.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/PointDistance.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

double NormalisedAngle(double a)
{
    a = std::fmod(a, kTwoPi);
    return a < 0.0 ? a + kTwoPi : a;
}

double DirectionOf(const CPoint2D& base, const CPoint2D& p)
{
    return NormalisedAngle(std::atan2(p.y - base.y, p.x - base.x));
}

CPoint2D Along(const CPoint2D& base, double distance, double angle)
{
    return CPoint2D(base.x + distance * std::cos(angle), base.y + distance * std::sin(angle));
}

double RoundToStep(double v, double step)
{
    return std::trunc((v + std::copysign(step / 2.0, v)) / step) * step;
}

}  // namespace

double AngleDeviation(double a, double b)
{
    const double d = a - b;
    return std::min({std::fabs(d), std::fabs(d - kTwoPi), std::fabs(d + kTwoPi)});
}

bool SnapToGrid(CPoint2D& p, const GridSnapSettings& grid)
{
    if (grid.sizeX < geometry_tol::kLength || grid.sizeY < geometry_tol::kLength)
        return false;
    const double c = std::cos(grid.angle), s = std::sin(grid.angle);
    const double dx = p.x - grid.offsetX, dy = p.y - grid.offsetY;
    // Into the grid's own axes, rounded, and back.
    const double u = RoundToStep(dx * c + dy * s, grid.sizeX);
    const double v = RoundToStep(-dx * s + dy * c, grid.sizeY);
    p = CPoint2D(grid.offsetX + u * c - v * s, grid.offsetY + u * s + v * c);
    return true;
}

bool SnapPolar(CPoint2D& p, const CPoint2D& base, const PolarSnapSettings& polar, double capture)
{
    const double d = PointDistance(base, p);
    if (d < geometry_tol::kLength || polar.step < geometry_tol::kLength)
        return false;
    const double a = DirectionOf(base, p);
    const double n = std::trunc((a + kTwoPi - polar.start + polar.step / 2.0) / polar.step);
    double best = NormalisedAngle(polar.start + n * polar.step);
    double deviation = AngleDeviation(best, a);
    for (double extra : polar.moreAngles) {
        const double c = NormalisedAngle(polar.start + extra);
        if (const double dev = AngleDeviation(c, a); dev < deviation) {
            best = c;
            deviation = dev;
        }
    }
    if (d * deviation > capture)
        return false;
    p = Along(base, d, best);
    return true;
}

bool SnapOrtho(CPoint2D& p, const CPoint2D& base, double gridAngle)
{
    const double d = PointDistance(base, p);
    if (d < geometry_tol::kLength)
        return false;
    const double a = DirectionOf(base, p);
    const double n = std::trunc((a + kTwoPi - gridAngle + std::numbers::pi / 4.0) * 2.0 / std::numbers::pi);
    p = Along(base, d, NormalisedAngle(gridAngle + n * std::numbers::pi / 2.0));
    return true;
}

bool SnapParallel(CPoint2D& p, const CPoint2D& base, double theta, double capture)
{
    const double d = PointDistance(base, p);
    if (d < geometry_tol::kLength)
        return false;
    const double a = DirectionOf(base, p);
    const double n = std::trunc((a + kTwoPi - theta + std::numbers::pi / 2.0) / std::numbers::pi);
    const double c = NormalisedAngle(theta + n * std::numbers::pi);
    const double deviation = AngleDeviation(c, a);
    if (deviation < geometry_tol::kLength || d * deviation > capture)
        return false;
    p = Along(base, d, c);
    return true;
}

bool SnapRadial(CPoint2D& p, const CPoint2D& base, double spacing, double capture)
{
    const double d = PointDistance(base, p);
    if (d < geometry_tol::kLength || spacing < geometry_tol::kLength)
        return false;
    const double r = std::max(spacing, spacing * std::trunc(d / spacing + 0.5));
    if (std::fabs(d - r) > capture)
        return false;
    p = Along(base, r, std::atan2(p.y - base.y, p.x - base.x));
    return true;
}
