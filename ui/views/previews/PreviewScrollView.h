#pragma once
// What the small CAD views of dialogs share: a scroll area whose size is the
// zoom, a world mapping fitted into it, the cached paint, zooming by a factor
// about the cursor or the centre, the wheel, and reporting a fault of one
// message without losing the view.

// Model headers before Qt: one of their members is named like a Qt keyword macro.
#include "core/geometry/CPoint2D.h"
#include "core/geometry/CViewMapping.h"

#include "ui/views/previews/PreviewPaintCache.h"
#include "ui/framework/CScrollPanel.h"

#include <QImage>

#include <functional>

class CPreviewScrollView : public CScrollWnd {
public:
    explicit CPreviewScrollView(QWidget* parent = nullptr);

    virtual void ZoomExtents() = 0;
    // Zooms the scroll area; below the window it fits, past its limits nothing changes.
    virtual void ZoomByFactor(double factor, bool aboutCursor);
    // Zooms about the cursor when the screen point lies on the view; returns 0.
    int OnMouseWheel(int flags, int delta, QPoint globalPoint);
    CPoint2D ClientToWorld(QPoint client) const;
    QPoint WorldToClient(const CPoint2D& world) const;
    const CViewMapping& GetViewMapping() const { return m_mapping; }
    PreviewPaintCache& GetPaintCache() { return m_cache; }
    // One paint into the composition bitmap, as the window would show it.
    QImage PaintNow();

protected:
    virtual const char* ClassName() const = 0;
    virtual void DrawStatic(IRenderDevice& device, QPoint origin) = 0;
    virtual void DrawDynamic(IRenderDevice& device, QPoint origin) = 0;
    // The mapping follows a new scroll area at once, so that a scroll
    // position is read against it.
    virtual void RefitMapping() = 0;
    void RepaintNow();
    void wheelEvent(QWheelEvent* event) override;
    // The composed picture drawn onto the window.
    void PaintWindow(QPainter& window);
    // A fault while handling one message is reported under "Class::method";
    // the view stays usable.
    void Guarded(const char* method, const std::function<void()>& body);

    CViewMapping m_mapping;
    PreviewPaintCache m_cache;
};
