/*
 * Turns world millimetres into device pixels and draws the paper, its grid and shadow through a
 * render device. FitPageToClient derives scale and origin from the view and page sizes;
 * WorldToDeviceX and WorldToDeviceY apply them to everything drawn in world units, so it has to
 * run after a size change and before drawing. DrawPaperBackground leaves the inner page rectangle
 * in m_devicePageRect, which DrawPaperGrid clips to, while the grid lines themselves go through
 * the separate m_paperMapping. The remaining code takes the page size from the printer hooks,
 * places tiles and sets the scroll bars.
 */
#include "ui/views/CPageScrollView.h"

#include "core/settings/COpzioni.h"

#include <QMdiSubWindow>
#include <QScrollBar>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

std::atomic<int> g_liveViews{0};

// Printer pages are drawn in tenths of a millimetre.
constexpr double kPrinterUnitsPerMm = 10.0;
// Scroll steps: a page is this share of the window, a line this share.
constexpr int kPageStepDivisor = 2;
constexpr int kLineStepDivisor = 15;

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2. Shifting a drawing by whole
// pixels therefore never changes how its coordinates round.
int32_t Round(double v)
{
    return static_cast<int32_t>(std::floor(v + 0.5));
}

}  // namespace

CPageScrollView::CPageScrollView(QWidget* parent) : QAbstractScrollArea(parent)
{
    ++g_liveViews;
}

CPageScrollView::~CPageScrollView()
{
    --g_liveViews;
}

int CPageScrollView::LiveViewCount()
{
    return g_liveViews.load();
}

// --- mapping --------------------------------------------------------------------------------

int32_t CPageScrollView::WorldToDeviceX(double x) const
{
    // Mirroring happens in world units, within the page width: on a 200 mm page x = 30 is treated
    // as 170, so the page stays in place and only its content turns.
    if (m_mirrorX)
        x = m_pageWidth - x;
    return Round(x * m_scaleX + m_originX);
}

int32_t CPageScrollView::WorldToDeviceY(double y) const
{
    return Round(y * m_scaleY + m_originY);
}

void CPageScrollView::MoveToWorld(double x, double y)
{
    if (m_device)
        m_device->MoveTo(WorldToDeviceX(x), WorldToDeviceY(y));
}

void CPageScrollView::LineToWorld(double x, double y)
{
    if (m_device)
        m_device->LineTo(WorldToDeviceX(x), WorldToDeviceY(y));
}

void CPageScrollView::FitPageToClient()
{
    m_innerWidth = m_viewWidth - 2 * kPageMargin;
    m_innerHeight = m_viewHeight - 2 * kPageMargin;
    if (m_printing) {
        // The printer needs no fitting or margin: y = 20 mm becomes -200, because device y runs
        // the other way there.
        m_scaleX = kPrinterUnitsPerMm;
        m_scaleY = -kPrinterUnitsPerMm;
        m_originX = m_originY = 0.0;
        return;
    }
    // An empty page keeps scale 1, which avoids a division by zero. Otherwise the tighter side
    // decides: a view of 810 x 610 leaves 800 x 600 inside the margins, and a page of 200 x 300
    // gives ratios 4 and 2, so the scale is 2.
    double scale = 1.0;
    if (m_pageWidth > 0.0 && m_pageHeight > 0.0)
        scale = std::min(m_innerWidth / m_pageWidth, m_innerHeight / m_pageHeight);
    m_scaleX = m_scaleY = scale;
    // The page hangs from the top left margin and is not centred; spare room is left on the right
    // or at the bottom.
    m_originX = m_originY = kPageMargin;
}

void CPageScrollView::DrawDeviceCross(IRenderDevice& device, int32_t x, int32_t y, int32_t halfSize)
{
    device.MoveTo(x - halfSize, y);
    device.LineTo(x + halfSize, y);
    device.MoveTo(x, y - halfSize);
    device.LineTo(x, y + halfSize);
}

void CPageScrollView::DrawPaperBackground()
{
    if (!m_device || m_printing || m_preview)
        return;
    IRenderDevice& dc = *m_device;
    MoveToWorld(0, 0);
    LineToWorld(m_pageWidth, 0);
    LineToWorld(m_pageWidth, m_pageHeight);
    LineToWorld(0, m_pageHeight);
    LineToWorld(0, 0);
    dc.FillSolidRect(DeviceRect{0, 0, m_viewWidth, m_viewHeight}, DeviceRgb(192, 192, 192));
    const DeviceRect page{WorldToDeviceX(0) + 1, WorldToDeviceY(0) + 1, WorldToDeviceX(m_pageWidth),
                          WorldToDeviceY(m_pageHeight)};
    // With m_mirrorX set, world 0 lands on the right edge, so left and right arrive swapped; the
    // fills and insets below need them in order.
    const DeviceRect normal{std::min(page.left, page.right), std::min(page.top, page.bottom),
                            std::max(page.left, page.right), std::max(page.top, page.bottom)};
    dc.FillSolidRect(normal, DeviceRgb(255, 255, 255));
    // One pixel inside the frame, so that whatever is clipped to it cannot paint over the frame
    // line.
    m_devicePageRect = DeviceRect{normal.left + 1, normal.top + 1, normal.right - 1, normal.bottom - 1};
    constexpr int kShadow = 4;
    dc.FillSolidRect(DeviceRect{normal.right, normal.top + kShadow, normal.right + kShadow, normal.bottom + kShadow},
                     0);
    dc.FillSolidRect(DeviceRect{normal.left + kShadow, normal.bottom, normal.right + kShadow, normal.bottom + kShadow},
                     0);
    const Pen saved = dc.GetPen();
    dc.SetPen(Pen{PenStyle::Solid, 0, 0});
    const DevicePoint frame[] = {{normal.left, normal.top},
                                 {normal.right, normal.top},
                                 {normal.right, normal.bottom},
                                 {normal.left, normal.bottom},
                                 {normal.left, normal.top}};
    dc.Polyline(frame);
    dc.SetPen(saved);
    // This clip is still in force on return, which confines the caller's later drawing to the
    // inside of the page.
    dc.IntersectClipRect(m_devicePageRect);
    if (m_showGrid)
        DrawPaperGrid();
}

void CPageScrollView::DrawPaperGrid()
{
    const COpzioni& o = GetOptions();
    const double stepX = o.GridSizeX, stepY = o.GridSizeY;
    // Written as a negated test so that a NaN step is turned away as well; a step of 0 would keep
    // the loops below from ending.
    if (!(stepX > 0) || !(stepY > 0) || !m_device)
        return;
    // The closer of the two line spacings decides for both directions. A 10 mm step at 1.5 pixels
    // per mm gives 15 and is drawn; at 1 pixel per mm it gives 10 and is not. This also limits how
    // many lines the loops can draw.
    const double pixels = std::min(stepX * std::abs(m_paperMapping.scaleX), stepY * std::abs(m_paperMapping.scaleY));
    if (pixels <= kMinGridStepPixels)
        return;
    IRenderDevice& dc = *m_device;
    // Saved after the early returns, so each save meets its RestoreDC, which undoes the clip and
    // the pen set in between.
    const int level = dc.SaveDC();
    dc.IntersectClipRect(m_devicePageRect);
    CRect2D w = m_paperMapping.DeviceToWorld(CDeviceRect{0, 0, m_viewWidth, m_viewHeight});
    w.SetFromCorners(w.left, w.top, w.right, w.bottom);
    // The margin grows with the step: a 10 mm step widens the area by a tenth of its size on each
    // side. It makes room for the cut toward zero below, which starts inside a negative edge: -43
    // with step 10 starts at -40.
    const double grow = std::max(stepX, stepY) / 100.0;
    const double gx = w.Width() * grow, gy = w.Height() * grow;
    w = CRect2D(w.left - gx, w.top + gy, w.right + gx, w.bottom - gy);
    // Lines start on whole multiples of the steps (quotients cut toward zero), then the offset.
    const double left = std::trunc(w.left / stepX) * stepX + o.GridOffsetX;
    const double bottom = std::trunc(w.bottom / stepY) * stepY + o.GridOffsetY;
    dc.SetPen(Pen{PenStyle::Dot, 0, kGridColour});
    const int32_t x0 = 0, x1 = m_viewWidth, y0 = 0, y1 = m_viewHeight;
    for (double y = bottom; y < w.top; y += stepY) {
        const int32_t dy = m_paperMapping.ToDeviceY(y);
        dc.MoveTo(x0, dy);
        dc.LineTo(x1, dy);
    }
    for (double x = left; x < w.right; x += stepX) {
        const int32_t dx = m_paperMapping.ToDeviceX(x);
        dc.MoveTo(dx, y0);
        dc.LineTo(dx, y1);
    }
    dc.RestoreDC(level);
}

// --- printing pages -------------------------------------------------------------------------

void CPageScrollView::GetPrinterPageSize(double& width, double& height)
{
    // The hooks are asked in turn, and the print dialog only when the printer gave no page, so a
    // working printer never brings up the dialog.
    std::optional<PrinterPageInfo> page = printerPage ? printerPage() : std::nullopt;
    if (!page && printDialogPage)
        page = printDialogPage();
    if (!page)
        page = PrinterPageInfo{kFallbackPageWidthMm, kFallbackPageHeightMm, false};
    width = page->widthMm;
    height = page->heightMm;
    // Must be set before ApplyTilingSettings, which uses the orientation to choose the overlap to
    // drop.
    m_landscape = page->landscape ? 1 : 0;
    ApplyTilingSettings();
}

void CPageScrollView::ApplyTilingSettings()
{
    m_overlapX = tiling.overlapX;
    m_overlapY = tiling.overlapY;
    // Starts from the document's overlaps each time, so switching the continuous sheet off brings
    // the dropped one back. An upright page loses the Y overlap, in line with GetTileOfPage, which
    // then runs down the sheet first.
    if (tiling.continuousSheet) {
        if (m_landscape)
            m_overlapX = 0.0;
        else
            m_overlapY = 0.0;
    }
}

void CPageScrollView::GetTileOfPage(int& column, int& row) const
{
    // Pages count from 1, and anything lower is taken as page 1. With three tiles each way page 6
    // gives n = 5: column 2, row 1 when counting across, but column 1, row 2 when counting down.
    const int n = std::max(m_currentPage, 1) - 1;
    if (!m_landscape && tiling.continuousSheet) {
        // Pages run down the continuous sheet first.
        const int down = std::max(m_pagesDown, 1);
        column = n / down;
        row = n % down;
        return;
    }
    const int across = std::max(m_pagesAcross, 1);
    column = n % across;
    row = n / across;
}

// --- scrolling ------------------------------------------------------------------------------

void CPageScrollView::ScrollViewSetSizes(int totalWidth, int totalHeight)
{
    m_totalWidth = std::max(totalWidth, 0);
    m_totalHeight = std::max(totalHeight, 0);
    const QSize client = viewport()->size();
    const QWidget* top = window();
    const QSize main = top ? top->size() : client;
    // The range is what does not fit: 1000 pixels in a viewport of 600 scroll from 0 to 400, and
    // content that fits gets the range 0 to 0.
    horizontalScrollBar()->setRange(0, std::max(0, m_totalWidth - client.width()));
    verticalScrollBar()->setRange(0, std::max(0, m_totalHeight - client.height()));
    // Steps are at least 1, since a very small window would otherwise divide down to 0 and the bar
    // would not move.
    horizontalScrollBar()->setPageStep(std::max(1, main.width() / kPageStepDivisor));
    verticalScrollBar()->setPageStep(std::max(1, main.height() / kPageStepDivisor));
    horizontalScrollBar()->setSingleStep(std::max(1, main.width() / kLineStepDivisor));
    verticalScrollBar()->setSingleStep(std::max(1, main.height() / kLineStepDivisor));
}

void CPageScrollView::ScrollViewSetPos(int x, int y)
{
    // Qt limits the value to the bar's range, so ScrollViewSetSizes has to come first or the
    // position is cut to the old range.
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
}

int CPageScrollView::ScrollX() const
{
    return horizontalScrollBar()->value();
}

int CPageScrollView::ScrollY() const
{
    return verticalScrollBar()->value();
}

// --- shared window helpers ------------------------------------------------------------------

void ActivateFrameMaximised(QMdiSubWindow& frame)
{
    frame.showMaximized();
}
