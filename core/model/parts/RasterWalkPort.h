#pragma once
// The walk along the rim that the raster contour's cleaned picture keeps.
// The picture is loaded as a map of pixels still to walk (its light pixels),
// and the walk steps from a pixel to its first neighbour still to walk,
// taking each pixel out as it passes. The raster layer provides the map and
// the application installs it; without one no outline is traced.

#include "platform/gdi/RenderDevice.h"

#include <cstdint>
#include <memory>
#include <vector>

class CBitImage;

class IRasterWalk {
public:
    virtual ~IRasterWalk() = default;
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    // 1 for a pixel still to walk; 0 otherwise and outside the map.
    virtual int At(int32_t x, int32_t y) const = 0;
    // Takes the pixel out of the walk (nothing outside the map).
    virtual void Take(int32_t x, int32_t y) = 0;
    // The first neighbour of (x, y) still to walk is appended to points,
    // taken out and handed back in next; false when none is left.
    virtual bool TakeFirstNeighbour(int32_t x, int32_t y, DevicePoint& next, std::vector<DevicePoint>& points) = 0;
};

class IRasterWalkPort {
public:
    virtual ~IRasterWalkPort() = default;
    // A walk over the picture's light pixels; null for a picture that cannot
    // be walked (empty).
    virtual std::unique_ptr<IRasterWalk> Open(const CBitImage& image) const = 0;
};

// The installed port, or null.
IRasterWalkPort* GetRasterWalkPort();
// Installs a port (null removes it) and returns the previous one.
IRasterWalkPort* SetRasterWalkPort(IRasterWalkPort* port);
