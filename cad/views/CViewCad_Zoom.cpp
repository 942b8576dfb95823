// The CAD view's zoom: a rectangle shown as large as the window allows, a zoom
// by a factor about the cursor or the window centre, the visible world window
// and the working area grown about the window centre. Beyond the largest
// scroll area the view keeps zooming on the window alone (ShowWindowAt), so
// that it zooms in without limit.

#include "cad/views/CViewCad.h"

#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

bool WithinLimits(const CRect2D& r, const CRect2D& limits)
{
    return !(r.left < limits.left || r.right > limits.right || r.top > limits.top || r.bottom < limits.bottom);
}

}  // namespace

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
    const double hw = client.width() / scale / 2.0, hh = client.height() / scale / 2.0;
    ShowWindowAt(CRect2D(centre.x - hw, centre.y + hh, centre.x + hw, centre.y - hh), scale);
}

void CViewCad::ZoomByFactor(double factor, std::optional<QPoint> about)
{
    if (!(factor > 0.0) || std::abs(factor - 1.0) <= kZoomTolerance)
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
