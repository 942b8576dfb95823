#pragma once
// The zoom and pan arithmetic of the small CAD views that dialogs embed: the
// zoom scales the whole scroll area and moves the scroll position so that the
// point under the cursor (or the window centre) stays where it is. Plain
// integers in, plain integers out, so that every rule is tested without a window.

#include <optional>

namespace preview_zoom {

inline constexpr double kZoomIn = 1.5;
// The zoom-out factors differ a little between the wheel, the menu and the
// buttons of the full-screen preview; each keeps its own.
inline constexpr double kWheelZoomOut = 0.6666666;
inline constexpr double kMenuZoomOut = 0.66666;
inline constexpr double kButtonZoomOut = 0.66666666;
// A scroll area of this many pixels or more in either direction is not made.
inline constexpr int kLargestScrollSide = 32000;
// A pointer held down moves further than this (in x or y) before it pans.
inline constexpr int kDragThreshold = 4;

struct IntPoint {
    int x = 0;
    int y = 0;
};

struct ScrollZoomInput {
    int totalWidth = 0;
    int totalHeight = 0;
    IntPoint scroll;
    // The window rectangle (frame included) and the client area in it.
    int windowWidth = 0;
    int windowHeight = 0;
    int clientLeft = 0;
    int clientTop = 0;
    int clientWidth = 0;
    int clientHeight = 0;
};

enum class ScrollZoomOutcome { Zoomed, FitInstead, Unchanged };

struct ScrollZoomResult {
    ScrollZoomOutcome outcome = ScrollZoomOutcome::Unchanged;
    int totalWidth = 0;
    int totalHeight = 0;
    IntPoint scroll;
};

// cursor: the cursor's place relative to the window rectangle's top-left
// corner when zooming about it; none zooms about the window centre.
ScrollZoomResult ZoomScrollArea(const ScrollZoomInput& in, double factor, std::optional<IntPoint> cursor);

// The wheel's factor: a positive signed 16-bit delta zooms in.
double WheelFactor(int delta);

// Whether a pointer held down at press and now at current has started a pan.
bool StartsPan(IntPoint press, IntPoint current);

}  // namespace preview_zoom
