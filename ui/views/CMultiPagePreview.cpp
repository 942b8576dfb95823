/*
 * Shows the pages of a print job in a grid of cells, with buttons, a scroll bar and page clicks to
 * move and zoom. Input changes the page grid object, which holds the current page, the layout and
 * the zoom, and Update then brings the buttons, the scroll bar and the page area in line with it.
 * Painting and hit testing both take their rectangles from PageRects, so a click lands on the page
 * that is drawn there. Page pictures come from the caller's painter and are cached by page and
 * size.
 */
#include "ui/views/CMultiPagePreview.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kGap = 8;
// Screen pixels per paper millimetre at 1 : 1.
constexpr double kScreenPixelsPerMM = 96.0 / 25.4;

}  // namespace

// The canvas of the dialog: it hands painting and left clicks to its owner, in its own
// coordinates, which are also those of PageRects.
class PreviewPageArea : public QWidget {
public:
    explicit PreviewPageArea(CMultiPagePreview& owner) : QWidget(&owner), m_owner(owner)
    {
        setObjectName("PreviewPages");
        setMinimumSize(200, 200);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        m_owner.Paint(p);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_owner.ClickAt(event->position().toPoint());
    }
    // The size a page is drawn at is capped by the size of this area, but the cache key does not
    // hold that cap, so older pictures are dropped here.
    void resizeEvent(QResizeEvent*) override { m_owner.m_cache.clear(); }

private:
    CMultiPagePreview& m_owner;
};

// A page count below one is raised to one, so the grid does not get a last page before its first.
CMultiPagePreview::CMultiPagePreview(int pageCount, QSizeF paperMM, PagePainter painter, std::function<void()> print,
                                     QWidget* parent)
    : QDialog(parent), m_grid(1, std::max(1, pageCount)), m_paper(paperMM), m_painter(std::move(painter)),
      m_print(std::move(print))
{
    setObjectName("PrintPreview");
    setWindowTitle(tr("Print Preview"));
    resize(900, 700);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    // Each button's action is followed by Update, so the actions themselves only change the grid.
    // The action is copied into the connection because the parameter is gone once the helper
    // returns.
    const auto button = [&](const char* name, const QString& text, std::function<void()> run) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        connect(b, &QToolButton::clicked, this, [this, run] {
            run();
            Update();
        });
        bar->addWidget(b);
        return b;
    };
    button("PreviewPrint", tr("Print..."), [this] {
        if (m_print)
            m_print();
    });
    m_first = button("PreviewFirst", tr("First"), [this] { m_grid.FirstPage(); });
    m_previous = button("PreviewPrevious", tr("Prev"), [this] { m_grid.PreviousPage(); });
    m_next = button("PreviewNext", tr("Next"), [this] { m_grid.NextPage(); });
    m_last = button("PreviewLast", tr("Last"), [this] { m_grid.LastPage(); });
    m_pages = button("PreviewPagesNumber", tr("Pages number"), [this] { OnPagesButton(); });
    m_zoomIn = button("PreviewZoomIn", tr("Zoom in"), [this] { m_grid.ZoomIn(); });
    m_zoomOut = button("PreviewZoomOut", tr("Zoom out"), [this] { m_grid.ZoomOut(); });
    m_oneToOne = button("PreviewWholePages", tr("1 : 1"), [this] { m_grid.WholePages(); });
    button("PreviewClose", tr("&Close"), [this] { close(); });
    bar->addStretch(1);
    layout->addLayout(bar);
    auto* middle = new QHBoxLayout;
    m_area = new PreviewPageArea(*this);
    middle->addWidget(m_area, 1);
    m_bar = new QScrollBar(Qt::Vertical, this);
    m_bar->setObjectName("PreviewScrollBar");
    m_bar->setPageStep(1);
    // Update itself sets the bar's range and value, and m_updating keeps those signals from
    // changing the current page. Without it, a value clipped by a new range would be taken for a
    // scroll by the user.
    connect(m_bar, &QScrollBar::valueChanged, this, [this](int v) {
        if (m_updating)
            return;
        m_grid.SetCurrentPage(v);
        Update();
    });
    middle->addWidget(m_bar);
    layout->addLayout(middle, 1);
    // Needs the buttons, the area and the scroll bar, so it comes after all of them are made.
    Update();
}

void CMultiPagePreview::ChoosePages(int command)
{
    if (m_grid.ChoosePages(command))
        Update();
}

void CMultiPagePreview::OnPagesButton()
{
    QMenu menu(this);
    menu.setObjectName("PreviewPagesMenu");
    for (const PreviewPagesChoice& c : PreviewPagesChoices()) {
        QAction* a = menu.addAction(QString::fromUtf8(c.text.data(), static_cast<int>(c.text.size())));
        a->setData(c.command);
    }
    const QPoint at = m_pages->mapToGlobal(QPoint(0, m_pages->height()));
    // 0 stands for no choice, whether the menu was dismissed or the hook returned it; the grid is
    // then left alone.
    int chosen = 0;
    if (runPagesMenu) {
        chosen = runPagesMenu(&menu, at);
    } else if (QAction* a = menu.exec(at)) {
        chosen = a->data().toInt();
    }
    // No Update here, as the button's click handler calls it afterwards; ChoosePages, called
    // directly, has to do so itself.
    if (chosen != 0)
        m_grid.ChoosePages(chosen);
}

// The room for one page after the gaps. An area of 816 by 632 with two columns and one row gives
// (816 - 16 - 8) / 2 = 396 across and 632 - 8 - 8 - 16 = 600 down. The floor of 10 keeps the size,
// and with it the ratio, positive in a tiny window.
QSizeF CMultiPagePreview::FitRatioSize() const
{
    const int columns = m_grid.Columns(), rows = m_grid.Rows();
    const double cellW = (m_area->width() - columns * kGap - kGap) / static_cast<double>(columns);
    const double cellH = (m_area->height() - rows * kGap - kGap) / static_cast<double>(rows) - 2 * kGap;
    return QSizeF(std::max(cellW, 10.0), std::max(cellH, 10.0));
}

double CMultiPagePreview::ShownRatio() const
{
    // b : a fits the page into its cell; a is the page at 1 : 1 on the screen.
    const QSizeF cell = FitRatioSize();
    const double a = 1.0;
    // The tighter direction decides. For paper of 210 by 297 mm, about 794 by 1123 pixels, a cell
    // of 396 by 600 gives 0.499 across and 0.535 down, so b is 0.499.
    const double b = std::min(cell.width() / (m_paper.width() * kScreenPixelsPerMM),
                              cell.height() / (m_paper.height() * kScreenPixelsPerMM));
    return PreviewZoomRatio(m_grid.ZoomState(), b, a).Value();
}

std::vector<std::pair<int, QRect>> CMultiPagePreview::PageRects() const
{
    std::vector<std::pair<int, QRect>> rects;
    const int columns = m_grid.Columns(), rows = m_grid.Rows();
    const double ratio = ShownRatio();
    // At least one pixel each way, so a very small ratio still gives a rectangle that can be drawn
    // and clicked.
    const int w = std::max(1, static_cast<int>(m_paper.width() * kScreenPixelsPerMM * ratio));
    const int h = std::max(1, static_cast<int>(m_paper.height() * kScreenPixelsPerMM * ratio));
    // The pitch from one cell to the next, including one gap: 816 pixels and two columns give 404,
    // so the second column's cell starts at 8 + 404 = 412.
    const int cellW = (m_area->width() - kGap) / columns, cellH = (m_area->height() - kGap) / rows;
    // Cells fill row by row: with two columns, i = 3 is column 1 of row 1. The loop ends early
    // past the job's last page, leaving the remaining cells empty.
    for (int i = 0; i < m_grid.PagesShown(); ++i) {
        const int page = m_grid.CurrentPage() + i;
        if (page > m_grid.LastPageOfJob())
            break;
        const int col = i % columns, row = i / columns;
        // A page smaller than its cell is centred; a larger one keeps the cell's left and top edge
        // and runs over to the right and below.
        const int x = kGap + col * cellW + std::max(0, (cellW - kGap - w) / 2);
        const int y = kGap + row * cellH + std::max(0, (cellH - kGap - h) / 2);
        rects.emplace_back(page, QRect(x, y, w, h));
    }
    return rects;
}

void CMultiPagePreview::Paint(QPainter& p)
{
    p.fillRect(m_area->rect(), QColor(128, 128, 128));
    for (const auto& [page, r] : PageRects()) {
        const QRect shown = r.intersected(m_area->rect().adjusted(-r.width(), -r.height(), 0, 0));
        (void)shown;
        // Width and height are packed into one number, 396 by 560 becoming 39600560, so another
        // zoom gets its own entry.
        const std::pair<int, int> key{page, r.width() * 100000 + r.height()};
        auto it = m_cache.find(key);
        if (it == m_cache.end()) {
            // A zoomed page larger than the window is drawn at the window's size.
            const QSize size(std::min(r.width(), 4 * m_area->width()), std::min(r.height(), 4 * m_area->height()));
            // The cap is four times the area in each direction, and drawImage stretches the
            // picture to the full rectangle. A null image is cached as well: the page stays white
            // and the painter is not asked again for that size.
            it = m_cache.emplace(key, m_painter ? m_painter(page, size) : QImage()).first;
        }
        p.fillRect(r, Qt::white);
        if (!it->second.isNull())
            p.drawImage(r, it->second);
        p.setPen(Qt::black);
        // A one-pixel outline reaches one pixel beyond the given width and height, so the
        // rectangle is shrunk to keep the border on the page.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

void CMultiPagePreview::ClickAt(QPoint at)
{
    const auto rects = PageRects();
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (rects[i].second.contains(at)) {
            // The grid gets the position among the pages shown, not the page number. The
            // rectangles are out of date after the click, so the search ends here.
            m_grid.ClickPage(static_cast<int>(i));
            Update();
            return;
        }
}

void CMultiPagePreview::Update()
{
    m_updating = true;
    m_first->setEnabled(m_grid.CanGoBack());
    m_previous->setEnabled(m_grid.CanGoBack());
    m_next->setEnabled(m_grid.CanGoOn());
    m_last->setEnabled(m_grid.CanGoOn());
    m_zoomIn->setEnabled(m_grid.CanZoomIn());
    m_zoomOut->setEnabled(m_grid.CanZoomOut());
    m_oneToOne->setEnabled(m_grid.CanZoomOut());
    // The range is set before the value, because the scroll bar clips a value to the range it has
    // at that moment.
    const auto [low, high] = m_grid.ScrollRange();
    m_bar->setRange(low, std::max(low, high));
    m_bar->setValue(m_grid.CurrentPage());
    m_bar->setVisible(m_grid.ScrollBarShown());
    m_updating = false;
    m_area->update();
}
