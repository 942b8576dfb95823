/*
 * Computes the scroll area's size and position after a zoom, and the small decisions around wheel
 * and drag. ZoomScrollArea starts from an unchanged result and fills in new values once the factor
 * and the scaled sizes have passed its checks, so an early return hands back the input sizes and
 * scroll.
 */
#include "ui/views/previews/PreviewZoom.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace preview_zoom {

ScrollZoomResult ZoomScrollArea(const ScrollZoomInput& in, double factor, std::optional<IntPoint> cursor)
{
    ScrollZoomResult r;
    r.totalWidth = in.totalWidth;
    r.totalHeight = in.totalHeight;
    r.scroll = in.scroll;
    // Written as a negation so that NaN is refused too.
    if (!(factor > 0.0) || !std::isfinite(factor))
        return r;
    const double w = std::trunc(in.totalWidth * factor), h = std::trunc(in.totalHeight * factor);
    if (w < in.windowWidth || h < in.windowHeight) {
        r.outcome = ScrollZoomOutcome::FitInstead;
        return r;
    }
    if (w >= kLargestScrollSide || h >= kLargestScrollSide || w <= in.clientWidth / 2.0 || h <= in.clientHeight / 2.0)
        return r;
    r.outcome = ScrollZoomOutcome::Zoomed;
    r.totalWidth = static_cast<int>(w);
    r.totalHeight = static_cast<int>(h);
    if (cursor) {
        // Keeps the point under the cursor in place: scroll 100, cursor 50 and factor 1.5 with
        // clientLeft 0 give 225 - 50 = 175, and 175 + 50 is again 225.
        r.scroll.x = static_cast<int>(std::trunc(factor * (in.scroll.x + cursor->x))) - cursor->x - in.clientLeft;
        r.scroll.y = static_cast<int>(std::trunc(factor * (in.scroll.y + cursor->y))) - cursor->y - in.clientTop;
    } else {
        r.scroll.x = static_cast<int>(std::trunc(factor * (in.scroll.x + in.windowWidth / 2))) - in.clientWidth / 2;
        r.scroll.y = static_cast<int>(std::trunc(factor * (in.scroll.y + in.windowHeight / 2))) - in.clientHeight / 2;
    }
    return r;
}

double WheelFactor(int delta)
{
    // The cast reads the low 16 bits as signed, so 65416 counts as -120 and zooms out.
    return static_cast<int16_t>(delta) > 0 ? kZoomIn : kWheelZoomOut;
}

bool StartsPan(IntPoint press, IntPoint current)
{
    // Either axis suffices: a move of 4 pixels is still a click, 5 is a pan.
    return std::abs(current.x - press.x) > kDragThreshold || std::abs(current.y - press.y) > kDragThreshold;
}

}  // namespace preview_zoom
