/*
 * Composes frames from a picture of the static drawing that outlives single paints, plus moving
 * elements drawn fresh each time. Compose makes its bitmaps on first need, redraws the static
 * picture when it is invalid or no longer covers the window, copies it into the frame and draws
 * the dynamic step on top. Failing bitmaps lead to simpler paths: no cache means a full redraw, no
 * screen-sized frame means one of the client's size.
 */
#include "ui/views/previews/PreviewPaintCache.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace {

// Transform and clipping are dropped first so that the fill reaches every pixel; save and restore
// give the painter its state back.
void FillWhite(CViewBitmap& b)
{
    QPainter& p = b.GetPainter();
    p.save();
    p.resetTransform();
    p.setClipping(false);
    p.fillRect(QRect(0, 0, b.Width(), b.Height()), Qt::white);
    p.restore();
}

}  // namespace

PreviewPaintCache::PreviewPaintCache()
{
    maker = [](int w, int h) -> std::unique_ptr<CViewBitmap> {
        if (w <= 0 || h <= 0)
            return nullptr;
        auto b = std::make_unique<CViewBitmap>(w, h);
        return b->IsUsable() ? std::move(b) : nullptr;
    };
    QSize screen(1024, 768);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        screen = s->size();
    m_screenSize = screen;
    m_cacheRect = QRect(QPoint(0, 0), screen);
}

void PreviewPaintCache::Free()
{
    // The rectangle returns to screen size because a successful creation replaced it with the
    // cache's size, and the next request is computed from it.
    m_screen.reset();
    m_cache.reset();
    m_direct.reset();
    m_valid = false;
    m_cacheFailed = false;
    m_cacheRect = QRect(QPoint(0, 0), m_screenSize);
}

const QImage* PreviewPaintCache::Compose(QPoint scroll, QSize client, const DrawStep& drawStatic,
                                         const DrawStep& drawDynamic)
{
    const QSize frameSize = m_screenSize.expandedTo(client);
    if (!m_screen && maker)
        m_screen = maker(frameSize.width(), frameSize.height());
    if (!m_cache && !m_cacheFailed && m_screen) {
        // Bounded: a cache that cannot be had is not asked for again until the
        // bitmaps are freed; the paint goes on without it.
        ++m_attempts;
        if (auto choice = CreateStaticBitmap(m_cacheRect.width(), m_cacheRect.height(), kCacheFactor, maker)) {
            m_cache = std::move(choice->bitmap);
            // The bitmap may be smaller than asked for, so the rectangle takes its real size; the
            // coverage test and centring depend on that.
            m_cacheRect = QRect(m_cacheRect.topLeft(), QSize(m_cache->Width(), m_cache->Height()));
            m_valid = false;
        } else {
            m_cacheFailed = true;
        }
    }
    CViewBitmap* frame = m_screen.get();
    if (!frame || frame->Width() < client.width() || frame->Height() < client.height()) {
        // Without the maker's bitmaps a plain one of the client's size still paints.
        if (!m_direct || m_direct->Width() != client.width() || m_direct->Height() != client.height())
            m_direct = std::make_unique<CViewBitmap>(std::max(client.width(), 1), std::max(client.height(), 1));
        frame = m_direct->IsUsable() ? m_direct.get() : nullptr;
        if (!frame)
            return nullptr;
    }
    const QRect visible(scroll, client);
    if (m_cache) {
        // Both rectangles are upright, so two opposite corners inside prove that the whole window
        // is covered.
        if (!m_cacheRect.contains(visible.topLeft()) || !m_cacheRect.contains(visible.bottomRight()))
            m_valid = false;
        if (!m_valid) {
            // The cache is centred on the window: scroll 100 and width 400 give centre 300, so a
            // cache 1600 wide starts at -500.
            const QPoint centre((visible.left() + visible.left() + visible.width()) / 2,
                                (visible.top() + visible.top() + visible.height()) / 2);
            m_cacheRect.moveTo(centre.x() - m_cacheRect.width() / 2, centre.y() - m_cacheRect.height() / 2);
            FillWhite(*m_cache);
            const int level = m_cache->SaveDC();
            drawStatic(*m_cache, m_cacheRect.topLeft());
            m_cache->RestoreDC(level);
            ++m_staticDraws;
            // Set after the drawing has returned, so an exception in drawStatic leaves the cache
            // invalid and the next paint tries again.
            m_valid = true;
        }
        QPainter& p = frame->GetPainter();
        p.save();
        p.resetTransform();
        p.setClipping(false);
        // Source mode replaces the pixels, which also wipes the moving elements of the previous
        // frame.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(m_cacheRect.topLeft() - scroll, m_cache->GetImage());
        p.restore();
    } else {
        FillWhite(*frame);
        const int level = frame->SaveDC();
        drawStatic(*frame, scroll);
        frame->RestoreDC(level);
        ++m_staticDraws;
    }
    const int level = frame->SaveDC();
    drawDynamic(*frame, scroll);
    frame->RestoreDC(level);
    // The image belongs to this object: the next Compose may overwrite it and Free destroys it.
    return &frame->GetImage();
}
