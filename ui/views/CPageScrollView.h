#pragma once
// The scroll-view base of the CAD view and the raster view: a mapping from
// world millimetres to device pixels fitted to the page, the page size taken
// from the printer, the paper background with its grid, the tiles of a tiled
// print, and the scroll sizes and positions of the scroll bars.

#include "ui/views/TilingSettings.h"
#include "core/geometry/CPoint2D.h"
#include "core/geometry/CViewMapping.h"
#include "platform/gdi/RenderDevice.h"

#include <QAbstractScrollArea>

#include <cstdint>
#include <optional>
#include <string>

// What the printer offers a page: its printable size and orientation.
struct PrinterPageInfo {
    double widthMm = 0.0;
    double heightMm = 0.0;
    bool landscape = false;
};

class CPageScrollView : public QAbstractScrollArea {
public:
    // The page when no printer answers and its dialog is cancelled.
    static constexpr double kFallbackPageWidthMm = 278.0;
    static constexpr double kFallbackPageHeightMm = 203.0;
    // The page is fitted this many pixels inside the view on each side.
    static constexpr int kPageMargin = 5;
    // A grid whose smaller step is this many pixels or less is not drawn.
    static constexpr int kMinGridStepPixels = 10;
    static constexpr ColorRef kGridColour = 0xC4C4C4;

    explicit CPageScrollView(QWidget* parent = nullptr);
    ~CPageScrollView() override;
    CPageScrollView(const CPageScrollView&) = delete;
    CPageScrollView& operator=(const CPageScrollView&) = delete;

    // Views of this base (and script views) alive in the program.
    static int LiveViewCount();

    // --- mapping ----------------------------------------------------------------------------
    int32_t WorldToDeviceX(double x) const;
    int32_t WorldToDeviceY(double y) const;
    void MoveToWorld(double x, double y);
    void LineToWorld(double x, double y);
    // Scale and origin for the view size (the printer: tenths of a millimetre, y turned).
    void FitPageToClient();
    void DrawPaperBackground();
    // Dotted lines at the grid steps over the page, when they are more than
    // kMinGridStepPixels apart on the paper mapping.
    void DrawPaperGrid();
    static void DrawDeviceCross(IRenderDevice& device, int32_t x, int32_t y, int32_t halfSize);

    // --- printing pages ---------------------------------------------------------------------
    // The printer's page, or the dialog's, or the fallback page when there is
    // neither; then the tiling overlaps.
    void GetPrinterPageSize(double& width, double& height);
    void ApplyTilingSettings();
    // Column and row of the current page's tile.
    void GetTileOfPage(int& column, int& row) const;

    // --- scrolling --------------------------------------------------------------------------
    // Total scroll size; a page step is half the main window's client size and a
    // line step a fifteenth of it.
    void ScrollViewSetSizes(int totalWidth, int totalHeight);
    void ScrollViewSetPos(int x, int y);
    int ScrollX() const;
    int ScrollY() const;
    int TotalWidth() const { return m_totalWidth; }
    int TotalHeight() const { return m_totalHeight; }

    // --- members read by the derived views and tests ----------------------------------------
    IRenderDevice* m_device = nullptr;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    double m_originX = 0.0;
    double m_originY = 0.0;
    int m_mirrorX = 0;
    int m_preview = 0;
    int m_printing = 0;
    int m_viewWidth = 0;
    int m_viewHeight = 0;
    int m_innerWidth = 0;
    int m_innerHeight = 0;
    DeviceRect m_devicePageRect;
    int m_currentPage = 1;
    int m_pageCount = 0;
    int m_showGrid = 0;
    double m_pageWidth = 0.0;
    double m_pageHeight = 0.0;
    CViewMapping m_paperMapping;
    int m_pagesAcross = 1;
    int m_pagesDown = 1;
    double m_overlapX = 0.0;
    double m_overlapY = 0.0;
    int m_landscape = 0;
    std::string m_text;
    CPoint2D m_points[3];

    // Hooks of the platform: the printer's page (none without a printer), the
    // print dialog's page (none when cancelled), the document's tiling settings.
    std::optional<PrinterPageInfo> (*printerPage)() = nullptr;
    std::optional<PrinterPageInfo> (*printDialogPage)() = nullptr;
    TilingSettings tiling;

private:
    int m_totalWidth = 0;
    int m_totalHeight = 0;
};

// Window helpers that several frames share.
class QMdiSubWindow;
// Child frames are always shown maximised.
void ActivateFrameMaximised(QMdiSubWindow& frame);
