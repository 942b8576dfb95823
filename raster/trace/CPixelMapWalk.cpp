/*
 * Turns a two-colour bitmap into the tracing engine's pixel map and steps through it pixel by
 * pixel, clearing pixels as they are taken, so a loaded walk is used up as it runs.
 */
#include "raster/trace/CPixelMapWalk.h"

#include "platform/image/BitImage.h"

namespace {

uint32_t Rgb(ColorRef c)
{
    return (static_cast<uint32_t>(RedOf(c)) << 16) | (static_cast<uint32_t>(GreenOf(c)) << 8) |
           static_cast<uint32_t>(BlueOf(c));
}

}  // namespace

CTraceImage TraceImageFromBitImage(const CBitImage& image, bool lightForeground)
{
    CTraceImage t;
    if (!image.IsValid())
        return t;
    t.width = image.Width();
    t.height = image.Height();
    // Flipping the palette alone swaps light and dark, 0xFFFFFF to 0 and back; the pixel indexes
    // stay as they are.
    const uint32_t flip = lightForeground ? 0xFFFFFFu : 0u;
    t.image.palette = {Rgb(image.GetPaletteColor(0)) ^ flip, Rgb(image.GetPaletteColor(1)) ^ flip};
    t.image.indexes.resize(static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height));
    std::size_t i = 0;
    for (int32_t y = 0; y < t.height; ++y)
        for (int32_t x = 0; x < t.width; ++x)
            t.image.indexes[i++] = image.GetIndex(x, y);
    return t;
}

bool CPixelMapWalk::Load(const CBitImage& image)
{
    return m_map.FromImage(TraceImageFromBitImage(image, true));
}

int CPixelMapWalk::At(int32_t x, int32_t y) const
{
    // Map values other than 1 read as 0.
    return m_map.GetChecked(x, y) == 1 ? 1 : 0;
}

void CPixelMapWalk::Take(int32_t x, int32_t y)
{
    m_map.SetChecked(x, y, 0);
}

bool CPixelMapWalk::TakeFirstNeighbour(int32_t x, int32_t y, DevicePoint& next, std::vector<DevicePoint>& points)
{
    PixelPoint step;
    m_taken.clear();
    // What the map reports as taken goes to m_taken, while points gets one entry, the step itself.
    if (!m_map.TakeFirstNeighbour(x, y, step, m_taken))
        return false;
    next = DevicePoint{step.col, step.row};
    points.push_back(next);
    return true;
}

std::unique_ptr<IRasterWalk> CPixelMapWalkPort::Open(const CBitImage& image) const
{
    auto walk = std::make_unique<CPixelMapWalk>();
    if (!walk->Load(image))
        return nullptr;
    return walk;
}
