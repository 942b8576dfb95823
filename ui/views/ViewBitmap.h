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

    // How many drawing calls reached the bitmap so far: a paint tells from it
    // whether a layer drew anything, and so which pixels it may have changed.
    int DrawCalls() const { return m_drawCalls; }
    // Exclusive-or of colour over a one-pixel line from a up to, not including,
    // b, set straight into the pixels as the painter sets them: its
    // exclusive-or costs a span per pixel. False, and nothing drawn, for a
    // slanted or empty line or where the pixels cannot be written directly
    // (a transform, a path being collected). The caller knows no clip is set.
    bool XorAxisLine(QPoint a, QPoint b, ColorRef colour);

    void LineTo(int32_t x, int32_t y) override;
    void Polyline(std::span<const DevicePoint> points) override;
    void Polygon(std::span<const DevicePoint> points) override;
    void Rectangle(const DeviceRect& rect) override;
    void Ellipse(const DeviceRect& rect) override;
    void Arc(const DeviceRect& box, DevicePoint start, DevicePoint end) override;
    void PolyBezier(std::span<const DevicePoint> points) override;
    void TextOut(int32_t x, int32_t y, std::string_view utf8) override;
    void SetPixel(int32_t x, int32_t y, ColorRef color) override;
    bool FloodFill(int32_t x, int32_t y, ColorRef border) override;
    void FillSolidRect(const DeviceRect& rect, ColorRef color) override;
    void PatBlt(const DeviceRect& rect, PatternOp op) override;
    void StretchBlt(const DeviceRect& destination, const CRgbaBitmap& source, const DeviceRect& sourceRect) override;
    void TransparentBlt(const DeviceRect& destination, const CRgbaBitmap& source, const DeviceRect& sourceRect,
                        ColorRef key) override;
    void AlphaBlend(const DeviceRect& destination, const CRgbaBitmap& source, const DeviceRect& sourceRect,
                    uint8_t constantAlpha, bool perPixelAlpha) override;
    void BeginPath() override;
    void EndPath() override;

private:
    int m_drawCalls = 0;
    bool m_inPath = false;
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
