/*
 * Keeps a canvas that can be larger than its window in step with its scroll bars. New sizes from
 * SetScrollSizes and every resize go through UpdateBars, which asks PlanScrollBars for the bars
 * and ranges and applies them. The position is stored in the two bars alone: OnScroll turns a
 * request into a distance, OnScrollBy limits it and sets the bars, and the changed value repaints
 * the viewport, where OnDraw paints shifted by that position.
 */
#include "ui/framework/CScrollPanel.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <limits>

CScrollWnd::CScrollWnd(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName("CScrollWnd");
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetScrollSizes({}, {}, {});
}

CScrollWnd::~CScrollWnd() = default;

bool CScrollWnd::PlaceOnControl(const QString& placeholder)
{
    QWidget* parent = parentWidget();
    if (!parent)
        return false;
    // The search goes through nested children too, so the control's corner is mapped to the
    // parent's coordinates before it becomes this panel's geometry.
    QWidget* control = parent->findChild<QWidget*>(placeholder);
    if (!control || control == this)
        return false;
    const QRect area(control->mapTo(parent, QPoint(0, 0)), control->size());
    setGeometry(area);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // The total stays one bar short of the area, so no bar shows until a caller sets larger sizes:
    // an area of 300 x 200 with bars of 16 gives 284 x 184.
    SetScrollSizes({area.width() - bar, area.height() - bar});
    update();
    return true;
}

void CScrollWnd::SetScrollSizes(ScrollExtent total, ScrollExtent page, ScrollExtent line)
{
    m_total = total;
    // The page must be settled before the line, whose default comes from it: a total of 1000 alone
    // gives a page of 100 and a line of 10.
    m_page = DefaultScrollPage(total, page);
    m_line = DefaultScrollLine(m_page, line);
    UpdateBars();
}

QPoint CScrollWnd::GetScrollPosition() const
{
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void CScrollWnd::ScrollToPosition(QPoint position)
{
    horizontalScrollBar()->setValue(std::clamp(position.x(), 0, horizontalScrollBar()->maximum()));
    verticalScrollBar()->setValue(std::clamp(position.y(), 0, verticalScrollBar()->maximum()));
}

void CScrollWnd::UpdateBars()
{
    // Showing or hiding a bar resizes the viewport, which comes back here.
    if (m_insideUpdate)
        return;
    m_insideUpdate = true;
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // PlanScrollBars wants the area as if no bar were shown, so the room of each visible bar is
    // added back to the viewport.
    QSize client = viewport()->size();
    if (verticalScrollBar()->isVisible())
        client.rwidth() += bar;
    if (horizontalScrollBar()->isVisible())
        client.rheight() += bar;
    const ScrollBarPlan plan = PlanScrollBars(m_total, {client.width(), client.height()}, bar, bar);
    // Read the position before the policies and ranges change, since a smaller range would already
    // cut the bars' values. A direction that loses its bar goes back to 0.
    const QPoint target(std::min(plan.horizontal ? horizontalScrollBar()->value() : 0, plan.rangeX),
                        std::min(plan.vertical ? verticalScrollBar()->value() : 0, plan.rangeY));
    setHorizontalScrollBarPolicy(plan.horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(plan.vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const int pageX = client.width() - (plan.vertical ? bar : 0);
    const int pageY = client.height() - (plan.horizontal ? bar : 0);
    horizontalScrollBar()->setRange(0, plan.rangeX);
    horizontalScrollBar()->setPageStep(std::max(1, pageX));
    horizontalScrollBar()->setSingleStep(std::max(1, m_line.cx));
    verticalScrollBar()->setRange(0, plan.rangeY);
    verticalScrollBar()->setPageStep(std::max(1, pageY));
    verticalScrollBar()->setSingleStep(std::max(1, m_line.cy));
    ScrollToPosition(target);
    m_insideUpdate = false;
}

bool CScrollWnd::OnScroll(ScrollRequest horizontal, ScrollRequest vertical, int thumb, bool doScroll)
{
    // Each direction becomes a signed distance from the current position. A thumb request names a
    // place, so thumb 120 at position 50 gives 70.
    const QPoint now = GetScrollPosition();
    const auto move = [&](ScrollRequest r, int current, int line, int page) -> long long {
        switch (r) {
        case ScrollRequest::None: return 0;
        case ScrollRequest::LineUp: return -line;
        case ScrollRequest::LineDown: return line;
        case ScrollRequest::PageUp: return -page;
        case ScrollRequest::PageDown: return page;
        case ScrollRequest::Thumb: return static_cast<long long>(thumb) - current;
        case ScrollRequest::Top: return -static_cast<long long>(current);
        // Not a real distance, just one large enough for OnScrollBy to stop at the bar's maximum.
        case ScrollRequest::Bottom: return std::numeric_limits<int>::max();
        }
        return 0;
    };
    // Brings the 64-bit distance back into the int range that QPoint holds.
    const auto clampInt = [](long long v) {
        return static_cast<int>(
            std::clamp<long long>(v, std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::max() / 2));
    };
    const QPoint delta(clampInt(move(horizontal, now.x(), m_line.cx, m_page.cx)),
                       clampInt(move(vertical, now.y(), m_line.cy, m_page.cy)));
    const bool moved = OnScrollBy(delta, doScroll);
    if (moved && doScroll)
        viewport()->update();
    return moved;
}

bool CScrollWnd::OnScrollBy(QPoint delta, bool doScroll)
{
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    const bool hOn = horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn && h->isEnabled();
    const bool vOn = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn && v->isEnabled();
    const QPoint now = GetScrollPosition();
    // A direction without an enabled bar keeps its position. The sum is made in 64 bits so that a
    // huge distance cannot overflow before it is held to 0 .. limit.
    const auto target = [](bool on, int current, int d, int limit) {
        return on ? static_cast<int>(std::clamp<long long>(static_cast<long long>(current) + d, 0, limit)) : current;
    };
    const QPoint to(target(hOn, now.x(), delta.x(), h->maximum()), target(vOn, now.y(), delta.y(), v->maximum()));
    if (to == now)
        return false;
    // With doScroll false the bars stay put and the result only tells whether the move would
    // change anything.
    if (doScroll) {
        h->setValue(to.x());
        v->setValue(to.y());
    }
    return true;
}

void CScrollWnd::TakeFocusOnHover()
{
    if (hasFocus())
        return;
    QWidget* focus = QApplication::focusWidget();
    // The casts give null for a null pointer, so having no focus widget at all needs no case of
    // its own here.
    const bool givesUp = qobject_cast<QAbstractItemView*>(focus) || qobject_cast<QComboBox*>(focus) ||
                         qobject_cast<QAbstractSlider*>(focus);
    if (focus && !givesUp && parentWidget() && parentWidget()->isAncestorOf(focus) && focus != this)
        return;
    setFocus(Qt::MouseFocusReason);
}

void CScrollWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    // Filled before the painter is shifted, so the colour covers the visible viewport at any
    // scroll position.
    if (m_eraseBackground)
        painter.fillRect(viewport()->rect(), palette().color(QPalette::Window));
    painter.translate(-GetScrollPosition());
    OnDraw(painter);
}

void CScrollWnd::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateBars();
}

void CScrollWnd::wheelEvent(QWheelEvent* event)
{
    // An ignored wheel event travels on to the parent widget; the base class would have scrolled
    // the bars instead.
    event->ignore();
}

void CScrollWnd::scrollContentsBy(int, int)
{
    // The whole viewport is repainted, as OnDraw draws from the current position and no pixels are
    // shifted here.
    viewport()->update();
}
