#pragma once
// An off-screen picture of the CAD view: an image device whose painter the
// view also uses to copy pictures in and out.

#include "platform/qt/QPainterDevice.h"

class CViewBitmap : public CQImageDevice {
public:
    CViewBitmap(int width, int height) : CQImageDevice(width, height) {}
    QPainter& GetPainter() { return Painter(); }
    const QImage& GetImage() { return Image(); }
    bool IsUsable() { return !Image().isNull() && Painter().isActive(); }
    int Width() { return Image().width(); }
    int Height() { return Image().height(); }
};
