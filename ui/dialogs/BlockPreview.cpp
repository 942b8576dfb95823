// The model's headers come before Qt's, whose keyword macros they would meet.
#include "core/geometry/CRect2D.h"
#include "core/geometry/CViewMapping.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CDrawContext.h"
#include "platform/qt/QPainterDevice.h"

#include "ui/dialogs/BlockPreview.h"

#include <QPainter>

#include <algorithm>

// Paints a block's entities into an off-screen image and shows that image inside a framed widget.
// The picture is redrawn from the collection at every paint, so nothing is cached, and the widget
// keeps only a pointer to entities it does not own.
QImage DrawBlockPicture(CQVKCurves* entities, int width, int height, int margin)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    CQImageDevice device(width, height);
    device.FillSolidRect(DeviceRect{0, 0, width, height}, DeviceRgb(255, 255, 255));
    // With a margin of 10, a picture 20 pixels wide or high has no room left and stays white.
    if (entities && entities->GetSize() > 0 && width > 2 * margin && height > 2 * margin) {
        entities->SelectAll(false, 1);
        const CRect2D box = entities->GetExtents(false);
        CViewMapping mapping;
        mapping.FitRect(CDeviceRect{margin, margin, width - margin, height - margin}, box, true);
        CDrawContext dc;
        dc.device = &device;
        dc.mapping = &mapping;
        dc.backgroundColor = DeviceRgb(255, 255, 255);
        dc.UpdateContrastColors();
        dc.linePatterns = entities->GetLinePatternTable();
        dc.hatchStyles = entities->GetHatchStyleTable();
        if (dc.Begin()) {
            entities->DrawAll(dc);
            dc.End();
        }
    }
    return device.Image();
}

CBlockPreview::CBlockPreview(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setMinimumSize(120, 100);
}

void CBlockPreview::SetEntities(CQVKCurves* entities)
{
    // The pointer is read at each later paint, so the collection must outlive its use here or be
    // replaced by null first.
    m_entities = entities;
    update();
}

void CBlockPreview::paintEvent(QPaintEvent* event)
{
    // The frame is painted before the second painter opens on the same widget.
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect inside = contentsRect();
    painter.drawImage(inside.topLeft(), DrawBlockPicture(m_entities, inside.width(), inside.height(), 10));
}
