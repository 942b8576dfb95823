/*
 * Works out the scroll size, scroll position and working area that a zoom leads to, writing them
 * straight into the caller's ViewZoomState, which has to outlive the engine. ZoomBy picks the
 * route: it rescales the scroll area, goes through ZoomAboutCenter and ZoomToRect in deep zoom, or
 * hands over to EnlargeWorkingArea when the area would shrink below the window. Sizes or working
 * area change first, then the mapping is rebuilt, and the scroll position comes last because
 * SetScroll clamps against the new totals.
 */
#include "ui/views/ViewZoomEngine.h"

#include <algorithm>
#include <cmath>

ViewZoomEngine::ViewZoomEngine(ViewZoomState& state, const Window& window) : m_state(state), m_window(window)
{
    RebuildMapping();
}

void ViewZoomEngine::RebuildMapping()
{
    m_mapping.FitRect(CDeviceRect{0, 0, std::max(m_state.totalWidth, 1), std::max(m_state.totalHeight, 1)},
                      m_state.workingArea, true);
}

CRect2D ViewZoomEngine::GetVisibleRect() const
{
    return m_mapping.DeviceToWorld(CDeviceRect{m_state.scrollX, m_state.scrollY, m_state.scrollX + m_window.clientWidth,
                                               m_state.scrollY + m_window.clientHeight});
}

// The inner max keeps the upper bound at 0 when the content is smaller than the window; std::clamp
// needs its bounds in order.
void ViewZoomEngine::SetScroll(int x, int y)
{
    // The bars hold the position inside the scroll range.
    m_state.scrollX = std::clamp(x, 0, std::max(m_state.totalWidth - m_window.clientWidth, 0));
    m_state.scrollY = std::clamp(y, 0, std::max(m_state.totalHeight - m_window.clientHeight, 0));
}

void ViewZoomEngine::EnterDeepZoom()
{
    m_state.deepZoom = true;
    m_state.savedWorkingArea = m_state.workingArea;
}

void ViewZoomEngine::ZoomBy(double f, std::optional<std::pair<int, int>> cursor)
{
    // Written as a negated test so that NaN is refused along with zero and negative factors.
    if (!(f > 0.0) || !std::isfinite(f))
        return;
    m_state.pendingZoom *= f;
    const double limit = m_state.scrollLimit;
    if (f > 1.0) {
        m_state.atExtents = false;
        // The products are doubles and are tested before any int is stored: 150000000 pixels times
        // 1.5 is 225000000, over the default limit, so the view turns to deep zoom.
        if (!m_state.deepZoom && (m_state.totalWidth * f > limit || m_state.totalHeight * f > limit))
            EnterDeepZoom();
        if (m_state.deepZoom) {
            ZoomAboutCenter(f);
            return;
        }
    } else if (m_state.deepZoom) {
        // Total size times deepZoomScale is the scroll area this magnification would need without
        // deep zoom: 150000000 at scale 4 gives 300000000 for f = 0.5 and stays, 150000000 for f =
        // 0.25 and leaves.
        if (m_state.totalWidth * m_state.deepZoomScale * f < limit &&
            m_state.totalHeight * m_state.deepZoomScale * f < limit) {
            m_state.deepZoom = false;
            m_state.deepZoomScale = 1.0;
            m_state.workingArea = m_state.savedWorkingArea;
            RebuildMapping();
        }
        ZoomAboutCenter(f);
        return;
    } else if (m_state.totalWidth * f < m_window.clientWidth || m_state.totalHeight * f < m_window.clientHeight) {
        // The scroll area is as small as the window: the working area grows instead.
        m_state.pendingZoom *= 0.8;
        EnlargeWorkingArea(static_cast<int>(std::trunc(100.0 / f - 100.0)));
        return;
    }
    const int px = m_state.scrollX, py = m_state.scrollY;
    m_state.totalWidth = static_cast<int>(std::trunc(m_state.totalWidth * f));
    m_state.totalHeight = static_cast<int>(std::trunc(m_state.totalHeight * f));
    RebuildMapping();
    int x = 0, y = 0;
    if (cursor) {
        const auto [dx, dy] = *cursor;
        // Scales the scroll-area pixel under the cursor, then moves it back there: scroll 100,
        // cursor 50, f = 2 and clientLeft 0 give 300 - 50 = 250.
        x = static_cast<int>(std::trunc((px + dx) * f)) - dx - m_window.clientLeft;
        y = static_cast<int>(std::trunc((py + dy) * f)) - dy - m_window.clientTop;
    } else {
        x = static_cast<int>(std::trunc((px + m_window.windowWidth / 2) * f)) - m_window.clientWidth / 2;
        y = static_cast<int>(std::trunc((py + m_window.windowHeight / 2) * f)) - m_window.clientHeight / 2;
    }
    SetScroll(x, y);
}

bool ViewZoomEngine::ZoomToRect(const CRect2D& t)
{
    if (m_state.limits) {
        const CRect2D& l = *m_state.limits;
        // World y points up, so top is the larger value and leaving the limits upwards means t.top
        // > l.top.
        if (t.left < l.left || t.right > l.right || t.top > l.top || t.bottom < l.bottom)
            return false;
    }
    if (!(t.Width() > 0.0) || !(std::fabs(t.Height()) > 0.0))
        return false;
    m_state.atExtents = false;
    const CRect2D v = GetVisibleRect();
    // The smaller ratio lets the whole target fit: a view of 100 by 50 and a target of 20 by 25
    // give 5 and 2, so k is 2.
    const double k =
        std::min(std::fabs(v.Width()) / std::fabs(t.Width()), std::fabs(v.Height()) / std::fabs(t.Height()));
    const double limit = m_state.scrollLimit;
    if (!m_state.deepZoom && (m_state.totalWidth * k > limit || m_state.totalHeight * k > limit))
        EnterDeepZoom();
    if (m_state.deepZoom) {
        const CPoint2D c = v.Center();
        ScaleWorkingArea(k, c.x, c.y);
    } else {
        m_state.totalWidth = static_cast<int>(std::trunc(m_state.totalWidth * k + 0.5));
        m_state.totalHeight = static_cast<int>(std::trunc(m_state.totalHeight * k + 0.5));
    }
    const CPoint2D c = t.Center();
    // The view after the zoom is 1/k of the old one, centred on the target; its top-left corner
    // becomes the scroll position.
    const double hw = std::fabs(v.Width()) / k / 2.0, hh = std::fabs(v.Height()) / k / 2.0;
    RebuildMapping();
    SetScroll(m_mapping.ToDeviceX(c.x - hw), m_mapping.ToDeviceY(c.y + hh));
    return true;
}

void ViewZoomEngine::ZoomAboutCenter(double f)
{
    m_state.atExtents = false;
    const CRect2D v = GetVisibleRect();
    const CPoint2D c = v.Center();
    const double hw = std::fabs(v.Width()) / f / 2.0, hh = std::fabs(v.Height()) / f / 2.0;
    RebuildMapping();
    ZoomToRect(CRect2D(c.x - hw, c.y + hh, c.x + hw, c.y - hh));
}

void ViewZoomEngine::ScaleWorkingArea(double k, double cx, double cy)
{
    m_state.atExtents = false;
    m_state.deepZoomScale *= k;
    // Dividing by k shrinks the area as the picture grows: with k = 2 a width of 400 becomes 200
    // around cx.
    const double hw = m_state.workingArea.Width() / k / 2.0, hh = m_state.workingArea.Height() / k / 2.0;
    m_state.workingArea = CRect2D(cx - hw, cy + hh, cx + hw, cy - hh);
}

bool ViewZoomEngine::EnlargeWorkingArea(int percent)
{
    if (m_state.limits) {
        CRect2D grown = GetVisibleRect();
        grown.InflatePercent(percent);
        if (std::fabs(m_state.limits->Width()) < std::fabs(grown.Width()) ||
            std::fabs(m_state.limits->Height()) < std::fabs(grown.Height())) {
            // Nothing has been resized on this path, so the pending stretch goes back to 1.0.
            m_state.pendingZoom = 1.0;
            return false;
        }
    }
    m_state.atExtents = false;
    // The world point at the client centre is taken through the old mapping and scrolled back to
    // the centre through the new one.
    const double wx = m_mapping.ToWorldX(m_state.scrollX + m_window.clientWidth / 2);
    const double wy = m_mapping.ToWorldY(m_state.scrollY + m_window.clientHeight / 2);
    m_state.workingArea.InflatePercent(percent);
    RebuildMapping();
    SetScroll(m_mapping.ToDeviceX(wx) - m_window.clientWidth / 2, m_mapping.ToDeviceY(wy) - m_window.clientHeight / 2);
    return true;
}
