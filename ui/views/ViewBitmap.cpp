/*
 * Creates the view's off-screen bitmap, at a reduced size if need be, and tracks what is drawn
 * into it. The drawing overrides raise a counter and pass the call on to the image device.
 * BeginPath and EndPath keep a flag that XorAxisLine consults, because that method bypasses the
 * painter and must not write pixels while a path is being collected. XorAxisLine itself leaves the
 * counter alone.
 */
#include "ui/views/ViewBitmap.h"

#include <algorithm>

std::optional<StaticBitmapChoice> CreateStaticBitmap(int clientWidth, int clientHeight, double factor,
                                                     const ViewBitmapMaker& make)
{
    // A factor of 2 is tried as 2, 1.5 and 1.125, then stops because 0.84 is below the window's
    // size; a factor of 4 uses all four attempts. A starting factor below 1 never calls make.
    for (int attempt = 0; attempt < kStaticBitmapAttempts && factor >= 1.0; ++attempt) {
        const int w = static_cast<int>(clientWidth * factor), h = static_cast<int>(clientHeight * factor);
        // The factor returned is the one that worked, which may be smaller than the one asked for,
        // so the caller must scale by it.
        if (std::unique_ptr<CViewBitmap> bitmap = make(w, h))
            return StaticBitmapChoice{std::move(bitmap), factor};
        factor *= kStaticBitmapShrink;
    }
    return std::nullopt;
}

bool CViewBitmap::XorAxisLine(QPoint a, QPoint b, ColorRef colour)
{
    QImage* image = Pixels();
    // All checks come before the first write, so a false result leaves the image untouched and the
    // caller can draw the line another way.
    if (a == b || (a.x() != b.x() && a.y() != b.y()) || m_inPath || !image || image->format() != QImage::Format_RGB32 ||
        !GetWorldTransform().IsIdentity())
        return false;
    // The painter's exclusive-or leaves the alpha byte alone.
    const QRgb bits = qRgb(RedOf(colour), GreenOf(colour), BlueOf(colour)) & RGB_MASK;
    // While the painter is active the pixels are its alone: written in place,
    // no detaching copy.
    uchar* pixels = const_cast<uchar*>(image->constBits());
    // Rows are found by their length in bytes, and only then is the pixel indexed.
    const qsizetype stride = image->bytesPerLine();
    const auto at = [&](int x, int y) -> QRgb& { return reinterpret_cast<QRgb*>(pixels + y * stride)[x]; };
    if (a.x() == b.x()) {
        // A line wholly beside the image counts as done: true, with nothing to write.
        if (a.x() < 0 || a.x() >= image->width())
            return true;
        // Cut to the image's rows, since the writes below are unchecked: y from -3 to 5 in an
        // image 4 high touches rows 0 to 3. Repeating the same call restores the pixels.
        const int from = std::max(std::min(a.y(), b.y()), 0), to = std::min(std::max(a.y(), b.y()), image->height());
        for (int y = from; y < to; ++y)
            at(a.x(), y) ^= bits;
    } else {
        // Here both points share one y, as slanted lines were refused above.
        if (a.y() < 0 || a.y() >= image->height())
            return true;
        const int from = std::max(std::min(a.x(), b.x()), 0), to = std::min(std::max(a.x(), b.x()), image->width());
        for (int x = from; x < to; ++x)
            at(x, a.y()) ^= bits;
    }
    return true;
}

// Each drawing call is counted, then drawn as the image device draws it.
void CViewBitmap::LineTo(int32_t x, int32_t y)
{
    ++m_drawCalls;
    CQImageDevice::LineTo(x, y);
}

void CViewBitmap::Polyline(std::span<const DevicePoint> points)
{
    ++m_drawCalls;
    CQImageDevice::Polyline(points);
}

void CViewBitmap::Polygon(std::span<const DevicePoint> points)
{
    ++m_drawCalls;
    CQImageDevice::Polygon(points);
}

void CViewBitmap::Rectangle(const DeviceRect& rect)
{
    ++m_drawCalls;
    CQImageDevice::Rectangle(rect);
}

void CViewBitmap::Ellipse(const DeviceRect& rect)
{
    ++m_drawCalls;
    CQImageDevice::Ellipse(rect);
}

void CViewBitmap::Arc(const DeviceRect& box, DevicePoint start, DevicePoint end)
{
    ++m_drawCalls;
    CQImageDevice::Arc(box, start, end);
}

void CViewBitmap::PolyBezier(std::span<const DevicePoint> points)
{
    ++m_drawCalls;
    CQImageDevice::PolyBezier(points);
}

void CViewBitmap::TextOut(int32_t x, int32_t y, std::string_view utf8)
{
    ++m_drawCalls;
    CQImageDevice::TextOut(x, y, utf8);
}

void CViewBitmap::SetPixel(int32_t x, int32_t y, ColorRef color)
{
    ++m_drawCalls;
    CQImageDevice::SetPixel(x, y, color);
}

bool CViewBitmap::FloodFill(int32_t x, int32_t y, ColorRef border)
{
    // Counted even when the fill returns false, so the counter tells of calls made, not of pixels
    // changed.
    ++m_drawCalls;
    return CQImageDevice::FloodFill(x, y, border);
}

void CViewBitmap::FillSolidRect(const DeviceRect& rect, ColorRef color)
{
    ++m_drawCalls;
    CQImageDevice::FillSolidRect(rect, color);
}

void CViewBitmap::PatBlt(const DeviceRect& rect, PatternOp op)
{
    ++m_drawCalls;
    CQImageDevice::PatBlt(rect, op);
}

void CViewBitmap::StretchBlt(const DeviceRect& destination, const CRgbaBitmap& source, const DeviceRect& sourceRect)
{
    ++m_drawCalls;
    CQImageDevice::StretchBlt(destination, source, sourceRect);
}

void CViewBitmap::TransparentBlt(const DeviceRect& destination, const CRgbaBitmap& source, const DeviceRect& sourceRect,
                                 ColorRef key)
{
    ++m_drawCalls;
    CQImageDevice::TransparentBlt(destination, source, sourceRect, key);
}

void CViewBitmap::AlphaBlend(const DeviceRect& destination, const CRgbaBitmap& source, const DeviceRect& sourceRect,
                             uint8_t constantAlpha, bool perPixelAlpha)
{
    ++m_drawCalls;
    CQImageDevice::AlphaBlend(destination, source, sourceRect, constantAlpha, perPixelAlpha);
}

void CViewBitmap::BeginPath()
{
    // Starting a path is not counted as drawing; the flag makes XorAxisLine refuse until EndPath.
    m_inPath = true;
    CQImageDevice::BeginPath();
}

void CViewBitmap::EndPath()
{
    m_inPath = false;
    CQImageDevice::EndPath();
}
