#pragma once
// World (millimetres, y up) to device (pixels or printer units, y down) mapping:
// device = (world - origin) x scale on each axis, no rotation.

#include "core/geometry/CRect2D.h"

#include <cstdint>

// A rectangle of device units.
struct CDeviceRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct CViewMapping {
    double scaleX = 1.0;
    double scaleY = 1.0;  // negative in normal use: device y grows downwards
    double originX = 0.0;
    double originY = 0.0;

    void Init();

    int32_t ToDeviceX(double x) const;
    int32_t ToDeviceY(double y) const;
    double ToDeviceXExact(double x) const { return (x - originX) * scaleX; }
    double ToDeviceYExact(double y) const { return (y - originY) * scaleY; }
    double ToWorldX(int32_t x) const { return x / scaleX + originX; }
    double ToWorldY(int32_t y) const { return y / scaleY + originY; }
    int32_t LengthToDevice(double length) const;
    int32_t LengthToDeviceY(double length) const;
    double LengthToWorld(int32_t length) const { return length / scaleX; }
    double LengthToWorldY(int32_t length) const { return length / scaleY; }

    CDeviceRect WorldToDevice(const CRect2D& world) const;
    CRect2D WorldToDeviceExact(const CRect2D& world) const;
    CRect2D DeviceToWorld(const CDeviceRect& device) const;

    // Make the world rectangle fill the device rectangle.
    void FitRect(const CDeviceRect& device, CRect2D world, bool keepAspect);
    // As FitRect, but with the aspect kept the world bottom lands offset device
    // units below the device bottom instead of being centred vertically.
    void FitRectWithOffset(const CDeviceRect& device, CRect2D world, bool keepAspect, int32_t offset);
    void FitRect2(const CRect2D& device, const CRect2D& world, bool keepAspect);

private:
    void Fit(double devLeft, double devTop, double devRight, double devBottom, const CRect2D& world, bool keepAspect,
             bool guardZeroScale, bool useOffset, double offset);
};
