/*
 * Turns a cursor into a point on a polar ray by comparing directions as angles. A multiple of the
 * increment is found by rounding, then the additional angles compete with it by deviation. The
 * winner counts if the cursor is near enough to its ray.
 */
#include "ui/views/previews/PolarTracking.h"

#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/PointDistance.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;

double Normalised(double a)
{
    a = std::fmod(a, kTwoPi);
    return a < 0.0 ? a + kTwoPi : a;
}

double Deviation(double candidate, double a)
{
    // Trying a turn either way makes 359 and 1 degrees differ by 2, not 358.
    return std::min({std::fabs(candidate - a), std::fabs(candidate - a - kTwoPi), std::fabs(candidate - a + kTwoPi)});
}

}  // namespace

std::optional<CPoint2D> TrackPolar(const CPoint2D& base, const CPoint2D& cursor, const PolarSettings& s,
                                   double tolerance)
{
    const double d = PointDistance(base, cursor);
    if (d < geometry_tol::kLength || s.increment < geometry_tol::kLength)
        return std::nullopt;
    const double a = Normalised(std::atan2(cursor.y - base.y, cursor.x - base.x));
    // Half an increment added before truncating rounds to a step: with 90 degree steps from 0, a
    // cursor at 50 gives trunc(455 / 90) = 5, and 450 normalises to 90.
    const double u = std::trunc((a + kTwoPi - s.baseAngle + s.increment / 2.0) / s.increment);
    double best = Normalised(s.baseAngle + u * s.increment);
    double deviation = Deviation(best, a);
    if (s.useAdditional) {
        for (double extra : s.additional) {
            const double c = Normalised(s.baseAngle + extra);
            const double dev = Deviation(c, a);
            if (dev < deviation) {
                best = c;
                deviation = dev;
            }
        }
    }
    // This product is the arc from cursor to ray, so a distant cursor must aim more exactly.
    if (d * deviation > 2.0 * tolerance)
        return std::nullopt;
    return CPoint2D(base.x + d * std::cos(best), base.y + d * std::sin(best));
}
