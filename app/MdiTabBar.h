#pragma once
// The MDI client of the main frame with its start picture and the tab bar above
// the drawing windows: one tab per window, shown from two windows on.

#include <QMdiArea>
#include <QTabBar>

class QMdiSubWindow;

class CMdiTabBar : public QTabBar {
public:
    explicit CMdiTabBar(QMdiArea* area);

    // Existing tabs keep their order and take their window's current title, tabs of
    // closed windows go, new windows are added at the end; the active window's tab
    // is selected. The bar shows from two windows on, and never while hidden is set.
    void Update();
    QMdiSubWindow* WindowOfTab(int index) const;
    // Set while a print preview covers the windows.
    void SetHiddenByPreview(bool hidden);
    bool ShouldShow() const;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QMdiArea* m_area;
    bool m_hidden = false;
    bool m_updating = false;
};

// The MDI client: the program's colour and title behind the drawing windows, and
// room at its top for the tab bar.
class CMdiClientBackground : public QMdiArea {
public:
    static constexpr int kTabBarHeight = 28;
    explicit CMdiClientBackground(QWidget* parent = nullptr);
    CMdiTabBar* TabBar() const { return m_tabs; }
    void UpdateTabs();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceTabBar();
    CMdiTabBar* m_tabs;
};
