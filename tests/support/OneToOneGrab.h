#pragma once
// A widget's own paint with one image pixel per logical pixel. A screen with a
// device pixel ratio other than 1 (a larger logical DPI) makes grab() return
// an image of that many pixels per logical one, so a pixel read at a widget
// coordinate would land elsewhere; painting into an image of ratio 1 keeps
// the test's coordinates and what the widget drew at them.

#include <QImage>
#include <QRect>
#include <QWidget>

inline QImage GrabAtOneToOne(QWidget& widget, QRect rect = {})
{
    if (!rect.isValid())
        rect = widget.rect();
    QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1.0);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(rect), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}
