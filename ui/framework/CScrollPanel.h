#pragma once
// A scrollable canvas in device pixels that dialogs lay over a placeholder
// control: the base of the embedded previews. Derived classes paint in OnDraw
// (already moved by the scroll position) and handle the mouse; the base keeps
// the scroll sizes, the bars and the position. The wheel is left to them.

#include "ui/framework/CScrollPanelLogic.h"

#include <QAbstractScrollArea>
#include <QPoint>

class QPainter;

enum class ScrollRequest { None, LineUp, LineDown, PageUp, PageDown, Thumb, Top, Bottom };

class CScrollWnd : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CScrollWnd(QWidget* parent = nullptr);
    ~CScrollWnd() override;

    // Takes the place of the parent's child named placeholder and a total size
    // of its area less the room of the bars. False (nothing moved) without a
    // parent or such a child.
    bool PlaceOnControl(const QString& placeholder);
    void SetScrollSizes(ScrollExtent total, ScrollExtent page = {}, ScrollExtent line = {});
    QPoint GetScrollPosition() const;
    ScrollExtent GetTotalSize() const { return m_total; }
    ScrollExtent GetPageSize() const { return m_page; }
    ScrollExtent GetLineSize() const { return m_line; }
    // Each coordinate held to 0 .. its bar's limit.
    void ScrollToPosition(QPoint position);
    // One request per direction (Thumb goes to thumb); true when it moved.
    bool OnScroll(ScrollRequest horizontal, ScrollRequest vertical, int thumb = 0, bool doScroll = true);
    // Moves by dx, dy within the bars' limits; false when nothing changes.
    virtual bool OnScrollBy(QPoint delta, bool doScroll = true);
    // For derived mouse-move handlers: the panel takes the keyboard unless it
    // has it or another child of the same parent has it; a list, combo box or
    // slider gives it up always, so that the wheel then reaches the panel.
    void TakeFocusOnHover();
    void SetEraseBackground(bool on) { m_eraseBackground = on; }

protected:
    virtual void OnDraw(QPainter& /*painter*/) {}
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateBars();

    bool m_eraseBackground = false;
    ScrollExtent m_total, m_page, m_line;
    bool m_insideUpdate = false;
};
