// The CAD view's zoom: a rectangle shown as large as the window allows, a zoom
// by a factor about the cursor or the window centre, the visible world window
// and the working area grown about the window centre. Up to the scroll-size
// limit the view zooms its scroll area itself; a zoom that would pass the
// limit, and every zoom while in deep zoom, goes through the zoom engine,
// which keeps the scroll area and shrinks the working area, so that the view
// zooms in without limit and zooming back out restores the area it left.

#include "ui/views/CViewCad.h"

#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

bool WithinLimits(const CRect2D& r, const CRect2D& limits)
{
    return !(r.left < limits.left || r.right > limits.right || r.top > limits.top || r.bottom < limits.bottom);
}

}  // namespace

ViewZoomEngine::Window CViewCad::EngineWindow() const
{
    const QSize client = viewport()->size();
    const QPoint corner = viewport()->geometry().topLeft();
    return ViewZoomEngine::Window{client.width(), client.height(), corner.x(), corner.y(), width(), height()};
}

void CViewCad::LeaveDeepZoom()
{
    m_zoom.deepZoom = false;
    m_zoom.deepZoomScale = 1.0;
}

void CViewCad::SyncDeepZoom(ViewZoomEngine& engine)
{
    if (!m_zoom.deepZoom) {
        // Scroll mode: the engine starts from the view's own scroll area.
        m_zoom.totalWidth = TotalWidth();
        m_zoom.totalHeight = TotalHeight();
        m_zoom.scrollX = ScrollX();
        m_zoom.scrollY = ScrollY();
        m_zoom.workingArea = m_mapping.DeviceToWorld(CDeviceRect{0, 0, TotalWidth(), TotalHeight()});
        engine.RebuildMapping();
        return;
    }
    // Panned, restored or resized since the last zoom: the engine's working
    // area moves and scales so that it shows the view's window.
    const double scale = m_mapping.scaleX, before = engine.Mapping().scaleX;
    if (!(scale > 0.0) || !(before > 0.0))
        return;
    const QSize client = viewport()->size();
    const CPoint2D centre = GetVisibleWindow().Center();
    const double left = centre.x - (m_zoom.scrollX + client.width() / 2.0) / scale;
    const double top = centre.y + (m_zoom.scrollY + client.height() / 2.0) / scale;
    m_zoom.workingArea = CRect2D(left, top, left + m_zoom.totalWidth / scale, top - m_zoom.totalHeight / scale);
    m_zoom.deepZoomScale *= scale / before;
    engine.RebuildMapping();
}

void CViewCad::ShowEngineWindow(const ViewZoomEngine& engine)
{
    m_initialFit.reset();
    ShowWindowAt(engine.GetVisibleRect(), engine.Mapping().scaleX);
    const QSize client = viewport()->size();
    m_pendingZoom = m_zoom.pendingZoom;
    m_zoomPivot = QPoint(client.width() / 2, client.height() / 2);
    m_stretchRequest = true;
    viewport()->update();
}

bool CViewCad::ZoomByEngine(double factor)
{
    const double limit = m_zoom.scrollLimit;
    if (!m_zoom.deepZoom && (!(factor > 1.0) || (TotalWidth() * factor <= limit && TotalHeight() * factor <= limit)))
        return false;
    ViewZoomEngine engine(m_zoom, EngineWindow());
    SyncDeepZoom(engine);
    const CPoint2D centre = GetVisibleWindow().Center();
    const bool wasDeep = m_zoom.deepZoom;
    m_zoom.pendingZoom = m_pendingZoom;
    engine.ZoomBy(factor, std::nullopt);
    if (wasDeep && !m_zoom.deepZoom) {
        // Back in scroll mode at the saved working area's scale, still about
        // the point the user looked at.
        const CRect2D v = engine.GetVisibleRect();
        const double hw = v.Width() / 2.0, hh = std::fabs(v.Height()) / 2.0;
        m_initialFit.reset();
        ShowWindowAt(CRect2D(centre.x - hw, centre.y + hh, centre.x + hw, centre.y - hh), engine.Mapping().scaleX);
        m_pendingZoom = m_zoom.pendingZoom;
        viewport()->update();
        return true;
    }
    ShowEngineWindow(engine);
    return true;
}

bool CViewCad::ZoomToRectByEngine(const CRect2D& rect, double scale)
{
    const double limit = m_zoom.scrollLimit;
    if (!m_zoom.deepZoom) {
        CRect2D covered = rect;
        if (CCadDrawing* d = GetDrawing()) {
            CRect2D extents;
            d->GetExtents(extents);
            if (extents.Width() > 0 || extents.Height() > 0)
                covered.Union(rect, extents);
        }
        if (covered.Width() * scale <= limit && std::fabs(covered.Height()) * scale <= limit)
            return false;
    }
    ViewZoomEngine engine(m_zoom, EngineWindow());
    SyncDeepZoom(engine);
    m_zoom.pendingZoom = m_pendingZoom;
    if (engine.ZoomToRect(rect))
        ShowEngineWindow(engine);
    return true;
}

void CViewCad::ZoomToRect(const CRect2D& rect)
{
    // With the drawing's limits applied, a rectangle reaching beyond them is refused.
    if (const CCadDrawing* d = GetDrawing(); d && d->limitsOn && !WithinLimits(rect, d->limits))
        return;
    m_initialFit.reset();
    const QSize client = viewport()->size();
    const int margin = MarginPixels();
    const double cw = std::max(client.width() - 2 * margin, 1), ch = std::max(client.height() - 2 * margin, 1);
    CRect2D r = rect;
    if (r.Width() <= kZoomTolerance && r.Height() <= kZoomTolerance)
        r.Inflate(1.0, 1.0);
    const double scale = std::min(cw / std::max(r.Width(), kZoomTolerance), ch / std::max(r.Height(), kZoomTolerance));
    const CPoint2D centre = r.Center();
    if (r.Width() > kZoomTolerance && std::fabs(r.Height()) > kZoomTolerance && ZoomToRectByEngine(r, scale))
        return;
    const double hw = client.width() / scale / 2.0, hh = client.height() / scale / 2.0;
    ShowWindowAt(CRect2D(centre.x - hw, centre.y + hh, centre.x + hw, centre.y - hh), scale);
}

void CViewCad::ZoomByFactor(double factor, std::optional<QPoint> about)
{
    if (!(factor > 0.0) || std::abs(factor - 1.0) <= kZoomTolerance)
        return;
    if (ZoomByEngine(factor))
        return;
    const QSize client = viewport()->size();
    const QPoint pivot = about.value_or(QPoint(client.width() / 2, client.height() / 2));
    const CPoint2D p = ClientToWorld(pivot);
    const double scale = m_mapping.scaleX * factor;
    // The world point under the pivot stays there.
    const double left = p.x - pivot.x() / scale, top = p.y + pivot.y() / scale;
    m_initialFit.reset();
    // The next paint may stretch the last picture about the pivot first.
    const double pending = m_pendingZoom * factor;
    ShowWindowAt(CRect2D(left, top, left + client.width() / scale, top - client.height() / scale), scale);
    m_pendingZoom = pending;
    m_zoomPivot = pivot;
    m_stretchRequest = true;
    viewport()->update();
}

CRect2D CViewCad::GetVisibleWindow() const
{
    const QRect r = ClientContentRect();
    return m_mapping.DeviceToWorld(CDeviceRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
}

bool CViewCad::EnlargeWorkingArea(int percent)
{
    CCadDrawing* d = GetDrawing();
    if (d && d->limitsOn) {
        CRect2D grown = GetVisibleWindow();
        grown.InflatePercent(percent);
        if (std::fabs(d->limits.Width()) < std::fabs(grown.Width()) ||
            std::fabs(d->limits.Height()) < std::fabs(grown.Height())) {
            m_showsExtents = false;
            ZoomExtents();
            m_pendingZoom = 1.0;
            return false;
        }
    }
    m_showsExtents = false;
    m_initialFit.reset();
    if (m_zoom.deepZoom) {
        ViewZoomEngine engine(m_zoom, EngineWindow());
        SyncDeepZoom(engine);
        engine.EnlargeWorkingArea(percent);
        ShowEngineWindow(engine);
        return true;
    }
    const QSize client = viewport()->size();
    const CPoint2D centre = ClientToWorld(QPoint(client.width() / 2, client.height() / 2));
    // Each side moves out by percent of the width or height: the scale shrinks by 1 + 2p/100.
    const double scale = m_mapping.scaleX / (1.0 + 2.0 * percent / 100.0);
    if (!(scale > 0.0))
        return false;
    const double hw = client.width() / scale / 2.0, hh = client.height() / scale / 2.0;
    ShowWindowAt(CRect2D(centre.x - hw, centre.y + hh, centre.x + hw, centre.y - hh), scale);
    viewport()->update();
    return true;
}

// --- zoom to raster resolution ----------------------------------------------------------------------

namespace {

// The fit stops once the raster's shown width or height is this close to its pixels.
constexpr double kRasterFitPixels = 1.0;
// Refits after the first; the window's whole-pixel size may keep it from landing exactly.
constexpr int kRasterFitAttempts = 5;

}  // namespace

void CViewCad::ZoomToRasterResolution()
{
    const CCadDrawing* d = GetDrawing();
    if (!d || d->rasterFile.empty() || !d->rasterImage || d->rasterImage->IsEmpty())
        return;
    const double pixelsW = d->rasterImage->Width(), pixelsH = d->rasterImage->Height();
    const auto shownW = [&] { return m_mapping.scaleX * std::fabs(d->rasterFrame.Width()); };
    const auto shownH = [&] { return m_mapping.scaleX * std::fabs(d->rasterFrame.Height()); };
    for (int attempt = 0; attempt <= kRasterFitAttempts; ++attempt) {
        const double w = shownW();
        if (!(w > 0.0))
            return;
        if (attempt > 0 &&
            (std::fabs(w - pixelsW) <= kRasterFitPixels || std::fabs(shownH() - pixelsH) <= kRasterFitPixels))
            break;
        ZoomByFactor(pixelsW / w);
    }
    RefreshView(false);
}
