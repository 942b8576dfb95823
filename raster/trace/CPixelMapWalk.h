#pragma once
// The raster contour's walk on the tracing engine's pixel map: the cleaned
// picture's light pixels become the map's foreground, and each step is the
// map's first walkable neighbour, cleared as it is taken. The application
// installs CPixelMapWalkPort for the drawing model.

#include "core/model/parts/RasterWalkPort.h"
#include "raster/trace/CPixelMap.h"

class CBitImage;

// The picture as a two-colour trace image; with lightForeground its palette is
// turned to its negative, so that the pixel map takes the picture's light
// entry as foreground instead of its dark one. Empty for an empty picture.
CTraceImage TraceImageFromBitImage(const CBitImage& image, bool lightForeground);

class CPixelMapWalk final : public IRasterWalk {
public:
    // False (nothing loaded) for a picture that has no pixels.
    bool Load(const CBitImage& image);
    const CPixelMap& Map() const { return m_map; }

    int32_t Width() const override { return m_map.Width(); }
    int32_t Height() const override { return m_map.Height(); }
    int At(int32_t x, int32_t y) const override;
    void Take(int32_t x, int32_t y) override;
    bool TakeFirstNeighbour(int32_t x, int32_t y, DevicePoint& next, std::vector<DevicePoint>& points) override;

private:
    CPixelMap m_map;
    CPixelPointArray m_taken;
};

class CPixelMapWalkPort final : public IRasterWalkPort {
public:
    std::unique_ptr<IRasterWalk> Open(const CBitImage& image) const override;
};
