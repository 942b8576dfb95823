#pragma once
// An off-screen picture of the CAD view: an image device whose painter the
// view also uses to copy pictures in and out.

#include "platform/qt/QPainterDevice.h"

#include <functional>
#include <memory>
#include <optional>

class CViewBitmap : public CQImageDevice {
public:
    CViewBitmap(int width, int height) : CQImageDevice(width, height) {}
    QPainter& GetPainter() { return Painter(); }
    const QImage& GetImage() { return Image(); }
    bool IsUsable() { return !Image().isNull() && Painter().isActive(); }
    int Width() { return Image().width(); }
    int Height() { return Image().height(); }
};

// Makes an off-screen bitmap; null when it cannot be had.
using ViewBitmapMaker = std::function<std::unique_ptr<CViewBitmap>(int width, int height)>;

struct StaticBitmapChoice {
    std::unique_ptr<CViewBitmap> bitmap;
    double factor = 0.0;
};

inline constexpr double kStaticBitmapShrink = 0.75;
inline constexpr int kStaticBitmapAttempts = 4;

// The static picture is this many times the window (a raster background
// wants more room); a failed creation tries three quarters of the size, a few
// times and never below the window itself. None: paint without the cache.
std::optional<StaticBitmapChoice> CreateStaticBitmap(int clientWidth, int clientHeight, double factor,
                                                     const ViewBitmapMaker& make);
