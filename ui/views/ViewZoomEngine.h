#pragma once
// The CAD view's zoom engine without the window: the total scroll size, the
// scroll position and the working area (the world rectangle the whole scroll
// area shows). Zooming scales the scroll area while the working area stays;
// once the scroll area would pass its limit the view enters deep zoom, where
// the scroll area stays and the working area itself shrinks, so that the view
// zooms in without limit. The view copies its state in, runs one operation and
// applies the result to its bars and its mapping.

#include "core/geometry/CRect2D.h"
#include "core/geometry/CViewMapping.h"

#include <optional>
#include <utility>

struct ViewZoomState {
    // The scroll area larger than this (pixels) on either side is not made.
    static constexpr int kDefaultScrollLimit = 200000000;

    int totalWidth = 0;
    int totalHeight = 0;
    int scrollX = 0;
    int scrollY = 0;
    CRect2D workingArea;
    bool deepZoom = false;
    double deepZoomScale = 1.0;
    CRect2D savedWorkingArea;
    int scrollLimit = kDefaultScrollLimit;
    bool atExtents = false;
    // Product of the zoom factors since the last full paint (the painting
    // stretches the last picture by it meanwhile).
    double pendingZoom = 1.0;
    // The drawing's limits, when it applies them.
    std::optional<CRect2D> limits;
};

class ViewZoomEngine {
public:
    // The client area and the window rectangle around it (the client's top-left
    // corner inside that rectangle).
    struct Window {
        int clientWidth = 0;
        int clientHeight = 0;
        int clientLeft = 0;
        int clientTop = 0;
        int windowWidth = 0;
        int windowHeight = 0;
    };

    ViewZoomEngine(ViewZoomState& state, const Window& window);

    const CViewMapping& Mapping() const { return m_mapping; }
    // The mapping of the working area onto the scroll area.
    void RebuildMapping();
    CRect2D GetVisibleRect() const;

    // Above 1 zooms in. cursor: its place relative to the window rectangle's
    // top-left corner, when zooming about it (never used in deep zoom).
    void ZoomBy(double factor, std::optional<std::pair<int, int>> cursor);
    // False when the drawing's limits refused the target.
    bool ZoomToRect(const CRect2D& target);
    void ZoomAboutCenter(double factor);
    void ScaleWorkingArea(double factor, double cx, double cy);
    // False when the limits asked for the Extents zoom instead (the caller runs it).
    bool EnlargeWorkingArea(int percent);

private:
    void SetScroll(int x, int y);
    void EnterDeepZoom();

    ViewZoomState& m_state;
    Window m_window;
    CViewMapping m_mapping;
};
