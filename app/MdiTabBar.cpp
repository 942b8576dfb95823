/*
 * Keeps a row of tabs in step with the windows of an MDI area and paints the area's background.
 * Each tab carries its window's pointer as tab data, which links the two in both directions. The
 * area refreshes the tabs when a window is activated, renamed or closed, then places the bar over
 * a strip kept free at its top. Choosing a tab activates its window, while a flag keeps tab
 * changes made during a refresh from activating windows in turn.
 */
#include "app/MdiTabBar.h"

#include <QContextMenuEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>

#include <algorithm>

CMdiTabBar::CMdiTabBar(QMdiArea* area) : QTabBar(area), m_area(area)
{
    setObjectName("MdiTabBar");
    setFocusPolicy(Qt::NoFocus);
    setDrawBase(true);
    setExpanding(false);
    setElideMode(Qt::ElideRight);
    connect(this, &QTabBar::currentChanged, this, [this](int index) {
        if (m_updating)
            return;
        if (QMdiSubWindow* window = WindowOfTab(index))
            m_area->setActiveSubWindow(window);
    });
    hide();
}

QMdiSubWindow* CMdiTabBar::WindowOfTab(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    // The stored pointer may belong to a window that is gone, so it is only compared with the
    // area's list and returned when found there.
    auto* window = static_cast<QMdiSubWindow*>(tabData(index).value<QObject*>());
    return m_area->subWindowList().contains(window) ? window : nullptr;
}

void CMdiTabBar::Update()
{
    m_updating = true;
    QList<QMdiSubWindow*> windows = m_area->subWindowList(QMdiArea::StackingOrder);
    std::reverse(windows.begin(), windows.end());  // topmost first
    QMdiSubWindow* active = m_area->activeSubWindow();
    // The area can have windows and no active one; the topmost then counts as active.
    if (!active && !windows.isEmpty())
        active = windows.front();
    // Runs backwards so that removing a tab does not shift the indexes still to be visited.
    for (int i = count() - 1; i >= 0; --i) {
        auto* window = static_cast<QMdiSubWindow*>(tabData(i).value<QObject*>());
        if (!windows.contains(window)) {
            removeTab(i);
            continue;
        }
        setTabText(i, window->windowTitle().remove("[*]"));
        if (window == active)
            setCurrentIndex(i);
        // Windows that have a tab are struck off, so the list ends up with just those that need a
        // new one.
        windows.removeAll(window);
    }
    for (QMdiSubWindow* window : windows) {
        const int i = addTab(window->windowTitle().remove("[*]"));
        setTabData(i, QVariant::fromValue<QObject*>(window));
        if (window == active)
            setCurrentIndex(i);
    }
    m_updating = false;
    setVisible(ShouldShow());
}

bool CMdiTabBar::ShouldShow() const
{
    return !m_hidden && count() >= 2;
}

void CMdiTabBar::SetHiddenByPreview(bool hidden)
{
    m_hidden = hidden;
    setVisible(ShouldShow());
}

void CMdiTabBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (QMdiSubWindow* window = WindowOfTab(currentIndex()))
        window->showMaximized();
    QTabBar::mouseDoubleClickEvent(event);
}

void CMdiTabBar::contextMenuEvent(QContextMenuEvent* event)
{
    const int index = tabAt(event->pos());
    QMdiSubWindow* window = WindowOfTab(index);
    if (!window)
        return;
    setCurrentIndex(index);
    // Needed beside setCurrentIndex, which sends no signal when the tab is already the current
    // one. A click off the tabs gives index -1 and has ended above.
    m_area->setActiveSubWindow(window);
    if (QMenu* menu = window->systemMenu())
        menu->exec(event->globalPos());
    event->accept();
}

CMdiClientBackground::CMdiClientBackground(QWidget* parent) : QMdiArea(parent), m_tabs(new CMdiTabBar(this))
{
    setBackground(QColor(0, 90, 132));
    connect(this, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        // Installing the same filter again does not double it, so doing this at each activation is
        // harmless. A window is watched from its first activation on.
        if (window)
            window->installEventFilter(this);
        UpdateTabs();
    });
}

void CMdiClientBackground::UpdateTabs()
{
    m_tabs->Update();
    PlaceTabBar();
}

void CMdiClientBackground::PlaceTabBar()
{
    const bool shown = m_tabs->ShouldShow();
    // With the bar shown the margin is 28 - 2 = 26 pixels, so the bar overlaps the viewport by
    // two.
    setViewportMargins(0, shown ? kTabBarHeight - 2 : 0, 0, 0);
    m_tabs->setGeometry(0, 0, width(), kTabBarHeight);
    m_tabs->raise();
}

void CMdiClientBackground::resizeEvent(QResizeEvent* event)
{
    QMdiArea::resizeEvent(event);
    PlaceTabBar();
}

bool CMdiClientBackground::eventFilter(QObject* watched, QEvent* event)
{
    // A renamed drawing or a closed window changes the tabs.
    if (qobject_cast<QMdiSubWindow*>(watched) &&
        (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::Close))
        QMetaObject::invokeMethod(
            this, [this] { UpdateTabs(); }, Qt::QueuedConnection);
    return QMdiArea::eventFilter(watched, event);
}

void CMdiClientBackground::paintEvent(QPaintEvent* event)
{
    QMdiArea::paintEvent(event);
    // The program's title in the lower right, drawn twice for its shadow.
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    QFont font("Arial");
    font.setItalic(true);
    font.setWeight(QFont::Black);
    // A viewport 1200 pixels wide gives letters of 100 pixels; 8 is the least.
    font.setPixelSize(std::max(8, area.width() / 12));
    painter.setFont(font);
    const QString title = "Ombrix 3DM 3.03c";
    const int right = area.width() - 60;
    const int baseline = static_cast<int>(0.66 * area.height());
    const int textWidth = painter.fontMetrics().horizontalAdvance(title);
    painter.setPen(QColor(128, 112, 0));
    painter.drawText(right - textWidth, baseline, title);
    painter.setPen(QColor(255, 224, 0));
    painter.drawText(right - textWidth - 3, baseline - 3, title);
}
