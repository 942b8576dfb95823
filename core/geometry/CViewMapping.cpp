/*
 * Converts between world and device coordinates with one scale and one origin per axis, and
 * computes these four numbers from a pair of rectangles. The fitting methods first deal with world
 * rectangles of zero width or height, then share Fit, which sets the scales before the origins
 * because each origin is derived from its final scale. The integer conversions add a bias just
 * under one half and pass through Trunc; the exact ones skip both.
 */
#include "core/geometry/CViewMapping.h"

#include <algorithm>
#include <cmath>

namespace {

// Truncation towards zero after the rounding bias, as device conversions do.
int32_t Trunc(double v)
{
    // The negated test also catches NaN, which thus gives INT32_MIN. Casting a NaN or an
    // out-of-range double to int32_t is undefined, so both ends are cut off before the cast.
    if (!(v > -2147483648.0))
        return INT32_MIN;
    if (!(v < 2147483647.0))
        return INT32_MAX;
    return static_cast<int32_t>(v);
}

// Just under one half, so that an exact half stays below the next unit: 2.5 becomes 2.99999 and
// gives 2, while 2.6 becomes 3.09999 and gives 3.
constexpr double kPointBias = 0.49999;
constexpr double kLengthBias = 0.4999;
constexpr double kZeroScale = 1e-8;

}  // namespace

void CViewMapping::Init()
{
    scaleX = scaleY = 1.0;
    originX = originY = 0.0;
}

int32_t CViewMapping::ToDeviceX(double x) const
{
    return Trunc((x - originX) * scaleX + kPointBias);
}

int32_t CViewMapping::ToDeviceY(double y) const
{
    return Trunc((y - originY) * scaleY + kPointBias);
}

int32_t CViewMapping::LengthToDevice(double length) const
{
    // The bias takes the sign of the scale, so that a positive length is rounded by magnitude on a
    // mirrored axis too: 10.4 at scale -0.25 is -2.6, then -3.0999, and gives -3.
    return Trunc(length * scaleX + (scaleX < 0 ? -kLengthBias : kLengthBias));
}

int32_t CViewMapping::LengthToDeviceY(double length) const
{
    return Trunc(length * scaleY + (scaleY < 0 ? -kLengthBias : kLengthBias));
}

CDeviceRect CViewMapping::WorldToDevice(const CRect2D& world) const
{
    CDeviceRect r;
    r.left = ToDeviceX(world.left);
    r.right = ToDeviceX(world.right);
    const int32_t t = ToDeviceY(world.top);
    const int32_t b = ToDeviceY(world.bottom);
    // With a negative scaleY the world top has the smaller device y, with a positive one the
    // larger; sorting keeps top <= bottom either way.
    r.top = std::min(t, b);
    r.bottom = std::max(t, b);
    return r;
}

CRect2D CViewMapping::WorldToDeviceExact(const CRect2D& world) const
{
    CRect2D r;
    r.SetFromCorners(ToDeviceXExact(world.left), ToDeviceYExact(world.top), ToDeviceXExact(world.right),
                     ToDeviceYExact(world.bottom));
    return r;
}

CRect2D CViewMapping::DeviceToWorld(const CDeviceRect& device) const
{
    CRect2D r;
    r.SetFromCorners(ToWorldX(device.left), ToWorldY(device.bottom), ToWorldX(device.right), ToWorldY(device.top));
    return r;
}

void CViewMapping::Fit(double devLeft, double devTop, double devRight, double devBottom, const CRect2D& w,
                       bool keepAspect, bool guardZeroScale, bool useOffset, double offset)
{
    CRect2D world = w;
    double sx = (devRight - devLeft) / (world.right - world.left);
    // Device top minus bottom over world top minus bottom: negative when device y grows down and
    // world y up, which is what flips the picture.
    double sy = (devTop - devBottom) / (world.top - world.bottom);
    scaleX = sx;
    scaleY = sy;
    if (keepAspect) {
        double shiftX = 0.0;
        double shiftY = 0.0;
        if (std::fabs(sx) > std::fabs(sy)) {
            // The smaller magnitude wins on both axes and each keeps its own sign. A 10 x 10 world
            // on a 200 x 100 device has scales 20 and -10, so sx becomes 10; the device is then 20
            // world units wide and shiftX is 5, which puts the world at device x 50 to 150.
            sx = (sx / std::fabs(sx)) * std::fabs(sy);
            shiftX = (std::fabs((devRight - devLeft) / sx) - std::fabs(world.Width())) * 0.5;
            // Dividing by the negative sy turns the offset into a downward shift: with sy -10 and
            // offset 20, shiftY is -2 and the world bottom lands 20 units below the device bottom.
            shiftY = useOffset ? offset / sy : 0.0;
        } else {
            sy = (sy / std::fabs(sy)) * std::fabs(sx);
            shiftY = (std::fabs((devBottom - devTop) / sy) - std::fabs(world.Height())) * 0.5;
        }
        scaleX = sx;
        scaleY = sy;
        // Solves the mapping for the origin that sends the world's left bottom corner to the
        // device's left bottom corner, moved by the shifts.
        originX = world.left - devLeft / sx - shiftX;
        originY = world.bottom - devBottom / sy - shiftY;
    } else {
        if (guardZeroScale) {
            const double sy0 = sy;
            // A device side of zero length gives a zero scale, and the origins below divide by it.
            // The flat axis borrows the other's magnitude, with x positive and y negative to keep
            // the usual orientation.
            if (std::fabs(sx) < kZeroScale)
                sx = std::fabs(sy);
            if (std::fabs(sy0) < kZeroScale)
                sy = -std::fabs(sx);
        }
        scaleX = sx;
        scaleY = sy;
        originX = world.left - devLeft / sx;
        originY = world.bottom - devBottom / sy;
    }
}

namespace {

// A degenerate side becomes a square of the other; false when both are zero.
bool WidenDegenerate(CRect2D& world)
{
    const double w = world.right - world.left;
    const double h = world.top - world.bottom;
    if (w == 0.0 && h == 0.0)
        return false;
    // A vertical line at x = 5 with height 10 gets left 0 and right 10, so it stays centred.
    if (w == 0.0) {
        world.left -= h * 0.5;
        world.right += h * 0.5;
    }
    if (h == 0.0) {
        world.bottom -= w * 0.5;
        world.top += w * 0.5;
    }
    return true;
}

}  // namespace

void CViewMapping::FitRect(const CDeviceRect& device, CRect2D world, bool keepAspect)
{
    // A single point gives no scale, so the mapping keeps its former values. The widening works on
    // the by-value copy, not on the caller's rectangle.
    if (!WidenDegenerate(world))
        return;
    Fit(device.left, device.top, device.right, device.bottom, world, keepAspect, true, false, 0.0);
}

void CViewMapping::FitRectWithOffset(const CDeviceRect& device, CRect2D world, bool keepAspect, int32_t offset)
{
    if (!WidenDegenerate(world))
        return;
    Fit(device.left, device.top, device.right, device.bottom, world, keepAspect, true, true, offset);
}

void CViewMapping::FitRect2(const CRect2D& device, const CRect2D& world, bool keepAspect)
{
    if (world.Width() == 0.0 || world.Height() == 0.0)
        return;
    Fit(device.left, device.top, device.right, device.bottom, world, keepAspect, false, false, 0.0);
}
