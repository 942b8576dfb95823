/*
 * Connects a scrolling widget with the zoom arithmetic and the paint cache. A wheel event becomes
 * a factor, ZoomScrollArea turns that into a new area and scroll position, and the view applies
 * them, refits its mapping and repaints. Painting passes the subclass's static and dynamic drawing
 * to the cache, which returns a finished frame. Points convert between client and world by way of
 * the scroll position.
 */
#include "ui/views/previews/PreviewScrollView.h"

#include "ui/views/previews/PreviewZoom.h"
#include "platform/base/CaughtException.h"

#include <QPainter>
#include <QWheelEvent>

#include <string>

CPreviewScrollView::CPreviewScrollView(QWidget* parent) : CScrollWnd(parent) {}

// Nothing thrown by body gets past this call, provided the reporting itself does not throw. The
// rest of body is skipped, so results it should have set keep their earlier values.
void CPreviewScrollView::Guarded(const char* method, const std::function<void()>& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        HandleCaughtException(std::string(ClassName()) + "::" + method, e);
    } catch (...) {
        HandleCaughtException(std::string(ClassName()) + "::" + method, "unknown exception");
    }
}

// The mapping works in pixels of the whole scroll area, so the scroll position is added before
// converting; WorldToClient subtracts it after.
CPoint2D CPreviewScrollView::ClientToWorld(QPoint client) const
{
    const QPoint s = GetScrollPosition();
    return CPoint2D(m_mapping.ToWorldX(client.x() + s.x()), m_mapping.ToWorldY(client.y() + s.y()));
}

QPoint CPreviewScrollView::WorldToClient(const CPoint2D& world) const
{
    const QPoint s = GetScrollPosition();
    return QPoint(m_mapping.ToDeviceX(world.x) - s.x(), m_mapping.ToDeviceY(world.y) - s.y());
}

void CPreviewScrollView::RepaintNow()
{
    // Unlike update(), repaint() paints before it returns.
    viewport()->repaint();
}

void CPreviewScrollView::ZoomByFactor(double factor, bool aboutCursor)
{
    using namespace preview_zoom;
    const ScrollExtent total = GetTotalSize();
    const QPoint scroll = GetScrollPosition();
    ScrollZoomInput in{.totalWidth = total.cx,
                       .totalHeight = total.cy,
                       .scroll = {scroll.x(), scroll.y()},
                       .windowWidth = width(),
                       .windowHeight = height(),
                       .clientLeft = 0,
                       .clientTop = 0,
                       .clientWidth = viewport()->width(),
                       .clientHeight = viewport()->height()};
    std::optional<IntPoint> cursor;
    if (aboutCursor) {
        // The cursor is taken relative to the widget including its frame, as ZoomScrollArea
        // expects, not relative to the viewport.
        const QPoint c = mapFromGlobal(QCursor::pos());
        const QPoint clientInWindow = viewport()->mapTo(this, QPoint(0, 0));
        cursor = IntPoint{c.x(), c.y()};
        // The window's frame lies between its rectangle and the client area.
        in.clientLeft = clientInWindow.x();
        in.clientTop = clientInWindow.y();
    }
    const ScrollZoomResult r = ZoomScrollArea(in, factor, cursor);
    if (r.outcome == ScrollZoomOutcome::FitInstead) {
        ZoomExtents();
        return;
    }
    if (r.outcome == ScrollZoomOutcome::Unchanged)
        return;
    // The order matters: the mapping is fitted to the new area, so the sizes come first, and the
    // scroll position is meant for that new area, so it comes last.
    SetScrollSizes({r.totalWidth, r.totalHeight});
    m_cache.Invalidate();
    RefitMapping();
    ScrollToPosition(QPoint(r.scroll.x, r.scroll.y));
    // A paint during the refit or the scroll would have made the cache valid again, so it is
    // dropped once more before the final repaint.
    m_cache.Invalidate();
    RepaintNow();
}

int CPreviewScrollView::OnMouseWheel(int /*flags*/, int delta, QPoint globalPoint)
{
    if (QRect(mapToGlobal(QPoint(0, 0)), size()).contains(globalPoint))
        ZoomByFactor(preview_zoom::WheelFactor(delta), true);
    return 0;
}

void CPreviewScrollView::wheelEvent(QWheelEvent* event)
{
    OnMouseWheel(0, event->angleDelta().y(), event->globalPosition().toPoint());
    // Accepting keeps the wheel from travelling on to the parent widget, even when the pointer was
    // outside and nothing zoomed.
    event->accept();
}

QImage CPreviewScrollView::PaintNow()
{
    QImage frame;
    Guarded("OnPaint", [&] {
        const QSize client = viewport()->size();
        const QImage* image = m_cache.Compose(
            GetScrollPosition(), client, [this](IRenderDevice& d, QPoint o) { DrawStatic(d, o); },
            [this](IRenderDevice& d, QPoint o) { DrawDynamic(d, o); });
        // A deep copy, since the cache reuses its frame for the next paint. It is cut to the
        // client because the frame may be larger; without a frame the result is a null image.
        if (image)
            frame = image->copy(QRect(QPoint(0, 0), client));
    });
    return frame;
}

void CPreviewScrollView::PaintWindow(QPainter& window)
{
    Guarded("OnPaint", [&] {
        const QSize client = viewport()->size();
        const QImage* image = m_cache.Compose(
            GetScrollPosition(), client, [this](IRenderDevice& d, QPoint o) { DrawStatic(d, o); },
            [this](IRenderDevice& d, QPoint o) { DrawDynamic(d, o); });
        if (image)
            window.drawImage(QPoint(0, 0), *image, QRect(QPoint(0, 0), client));
    });
}
