#pragma once
// The cached paint of the small CAD views: a background picture of the scroll
// area around the window (up to four times the screen each way) drawn only when
// the window leaves it or the view changed, and one composition bitmap into
// which every paint copies the cached part and draws the moving elements before
// a single copy to the window. When no cache bitmap can be had after a few
// smaller tries, every paint draws everything itself.

#include "ui/views/ViewBitmap.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>

using PreviewBitmapMaker = std::function<std::unique_ptr<CViewBitmap>(int width, int height)>;

class PreviewPaintCache {
public:
    static constexpr double kCacheFactor = 4.0;

    PreviewPaintCache();

    // A drawing step onto a device whose pixel (0, 0) is the scroll-area pixel origin.
    using DrawStep = std::function<void(IRenderDevice& device, QPoint origin)>;

    // One frame for the window at scroll over client pixels; null only when
    // not even a frame of the client's size could be made.
    const QImage* Compose(QPoint scroll, QSize client, const DrawStep& drawStatic, const DrawStep& drawDynamic);

    void Invalidate() { m_valid = false; }
    // Both bitmaps go; the next paint makes them again (and tries the cache again).
    void Free();
    bool IsValid() const { return m_valid; }
    bool HasCache() const { return m_cache != nullptr; }
    QRect CacheRect() const { return m_cacheRect; }
    int StaticDraws() const { return m_staticDraws; }
    int CacheAttempts() const { return m_attempts; }

    PreviewBitmapMaker maker;

private:
    std::unique_ptr<CViewBitmap> m_screen;
    std::unique_ptr<CViewBitmap> m_cache;
    std::unique_ptr<CViewBitmap> m_direct;
    QRect m_cacheRect;
    QSize m_screenSize;
    bool m_valid = false;
    bool m_cacheFailed = false;
    int m_staticDraws = 0;
    int m_attempts = 0;
};
