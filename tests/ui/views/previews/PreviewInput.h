#pragma once
// Working an embedded CAD preview with the mouse, as the user does.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"

#include <QPoint>
#include <QTest>
#include <QWidget>

namespace preview_test {

// Picks a marker of the preview and drops it at a world point.
inline void DragMarker(CChildCadViewer2& preview, const CPoint2D& from, const CPoint2D& to)
{
    // The preview fits itself once it has its size.
    QTest::qWait(50);
    const QPoint a = preview.WorldToClient(from);
    const QPoint b = preview.WorldToClient(to);
    QWidget* port = preview.viewport();
    QTest::mouseMove(port, a);
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, a);
    QTest::mouseMove(port, b);
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, b);
}

}  // namespace preview_test
