#pragma once
// The tracing bitmap: a picture reduced to set (1) and clear (0) pixels, and
// a boundary follower that walks the outer edge of a set area pixel by pixel
// (clockwise on screen, eight neighbours), ending where it entered the start
// pixel the first time.

#include "platform/gdi/RenderDevice.h"
#include "platform/image/BitImage.h"

#include <cstdint>
#include <vector>

class CTraceBitmap {
public:
    // Set where the image's pixel is of its lighter entry.
    static CTraceBitmap FromImage(const CBitImage& image);

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    // 0 outside the bitmap.
    int At(int32_t x, int32_t y) const;

    // One step along the boundary of the set area from (x, y): the first call
    // for a start pixel appends it and begins the walk; every call moves to
    // the next boundary pixel, appends it and hands it back in next. False
    // when the boundary is closed (nothing is appended then), for a start that
    // is not set, or when the walk cannot end (a step limit of four times the
    // pixel count guards against a broken bitmap).
    bool TraceStep(int32_t x, int32_t y, DevicePoint& next, std::vector<DevicePoint>& points);

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<uint8_t> m_bits;
    // Walk state: the start, the pixel whose neighbour was last found clear
    // (direction from the current pixel), the first move and the steps made.
    bool m_walking = false;
    DevicePoint m_start;
    DevicePoint m_current;
    int m_back = 4;
    DevicePoint m_firstMove;
    bool m_haveFirstMove = false;
    uint64_t m_steps = 0;
};
