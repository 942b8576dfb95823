/*
 * Formats world points as short texts for the small views. The functions taking an inches flag
 * scale millimetre lengths just before printing, while the child variants print values as they
 * come and append the caller's unit text. Angles are computed in radians and converted to degrees
 * on output.
 */
#include "ui/views/previews/PreviewReadouts.h"

#include <cmath>
#include <cstdio>

namespace preview_text {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Text beyond 255 characters is cut. The values go straight to snprintf, so their types must match
// the format; strings have to be passed as C pointers.
std::string Format(const char* format, auto... values)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

}  // namespace

// On a tie the vertical direction wins. From (0, 0), the point (3, -5) becomes (0, -5) and (5, 3)
// becomes (5, 0).
CPoint2D OrthoPoint(const CPoint2D& start, const CPoint2D& point)
{
    if (std::fabs(point.y - start.y) >= std::fabs(point.x - start.x))
        return CPoint2D(start.x, point.y);
    return CPoint2D(point.x, start.y);
}

std::string CoordinatesText(const CPoint2D& world, bool inches)
{
    const double k = inches ? kMmToInch : 1.0;
    const char* unit = inches ? "in" : "mm";
    return Format("x = %.2f %s, y = %.2f %s", world.x * k, unit, world.y * k, unit);
}

std::string MeasureText(const CPoint2D& start, const CPoint2D& current, bool inches)
{
    const double k = inches ? kMmToInch : 1.0;
    const char* unit = inches ? "in" : "mm";
    // Scaling both differences alike converts the distance too and leaves the angle alone: 3 and 4
    // give d = 5.00 and alpha = 53.13, counted counter-clockwise and negative below the start.
    const double dx = (current.x - start.x) * k, dy = (current.y - start.y) * k;
    return Format("dx = %.2f %s, dy = %.2f %s, d = %.2f %s, alpha = %.2f\u00b0", dx, unit, dy, unit,
                  std::sqrt(dx * dx + dy * dy), unit, std::atan2(dy, dx) * kDegreesPerRadian);
}

double ClockwiseAngleDegrees(const CPoint2D& world)
{
    // atan2 gives -pi to pi, so the difference runs from pi to 3 pi and one subtraction is enough.
    // (0, -1) gives 450 - 360 = 90 degrees; the positive x axis gives 360, not 0.
    double a = kTwoPi - std::atan2(world.y, world.x);
    if (a > kTwoPi)
        a -= kTwoPi;
    return a * kDegreesPerRadian;
}

std::string AngleModeText(const CPoint2D& world, bool inches)
{
    const double k = inches ? kMmToInch : 1.0;
    const char* unit = inches ? "in" : "mm";
    return Format("x = %.2f %s, y = %.2f %s, alpha = %.2f\u00b0", world.x * k, unit, world.y * k, unit,
                  ClockwiseAngleDegrees(world));
}

// Both scales are divisors and must not be zero. With angleScale 2, x = 90 reads as 45 degrees.
std::string AngleZText(const CPoint2D& world, double angleScale, double zScale, bool inches)
{
    const double z = world.y / zScale * (inches ? kMmToInch : 1.0);
    return Format("alpha = %.2f\u00b0, z = %.2f %s", world.x / angleScale, z, inches ? "in" : "mm");
}

std::string ChildMeasureText(const CPoint2D& start, const CPoint2D& current, const std::string& unit)
{
    const double dx = current.x - start.x, dy = current.y - start.y;
    return Format("dx = %.3f %s, dy = %.3f %s, d = %.3f %s, alpha = %.2f\u00b0", dx, unit.c_str(), dy, unit.c_str(),
                  std::sqrt(dx * dx + dy * dy), unit.c_str(), std::atan2(dy, dx) * kDegreesPerRadian);
}

std::string ChildCoordinatesText(const CPoint2D& world, const std::string& unit)
{
    return Format("%.3f %s, %.3f %s", world.x, unit.c_str(), world.y, unit.c_str());
}

}  // namespace preview_text
