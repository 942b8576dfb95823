#pragma once
// The print preview window: pages of the job in a grid of up to 6 x 5, nine
// zoom steps, first and last page, the page-count menu and Print. The pages
// are drawn by the printing code through the page painter it is given.

#include "ui/views/PreviewGrid.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <map>
#include <utility>

class QMenu;
class QScrollArea;
class QScrollBar;
class QToolButton;

class CMultiPagePreview : public QDialog {
public:
    // Draws page (1-based) into an image of about that size in pixels.
    using PagePainter = std::function<QImage(int page, QSize size)>;

    CMultiPagePreview(int pageCount, QSizeF paperMM, PagePainter painter, std::function<void()> print,
                      QWidget* parent = nullptr);

    const PreviewGrid& Grid() const { return m_grid; }
    // Runs a page-count command as the menu does.
    void ChoosePages(int command);
    // The menu the "Pages number" button shows; tests answer it.
    std::function<int(QMenu* menu, QPoint at)> runPagesMenu;
    // The screen rectangles of the pages shown, in the page area's coordinates.
    std::vector<std::pair<int, QRect>> PageRects() const;
    QWidget* PageArea() const { return m_area; }
    QScrollBar* PageScrollBar() const { return m_bar; }
    // The ratio of page pixels to printed pixels at the current zoom.
    double ShownRatio() const;

private:
    void Update();
    void OnPagesButton();
    void ClickAt(QPoint at);
    void Paint(QPainter& painter);
    QSizeF FitRatioSize() const;

    PreviewGrid m_grid;
    QSizeF m_paper;
    PagePainter m_painter;
    std::function<void()> m_print;
    QWidget* m_area = nullptr;
    QScrollBar* m_bar = nullptr;
    QToolButton* m_first = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QToolButton* m_last = nullptr;
    QToolButton* m_pages = nullptr;
    QToolButton* m_zoomIn = nullptr;
    QToolButton* m_zoomOut = nullptr;
    QToolButton* m_oneToOne = nullptr;
    std::map<std::pair<int, int>, QImage> m_cache;
    bool m_updating = false;
    friend class PreviewPageArea;
};
