#pragma once
// The arithmetic of printing a print sheet, without any device: which tile of
// the printing area a page shows and how it maps onto the page, the raster
// page of a raster file, the horizontal bands a large page is rendered in,
// and the small rules of the print settings pages.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/CRect2D.h"
#include "core/geometry/CViewMapping.h"
#include "core/model/drawing/CPrintSheet.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Where one printed page lies on the drawing and how the drawing maps onto it.
struct PrintPagePlan {
    int pagesAcross = 1;
    int pagesDown = 1;
    int column = 0;
    int row = 0;   // counted upwards from the bottom of the area
    CRect2D area;  // drawing units
    CRect2D tile;  // drawing units
    CDeviceRect devicePage;
    CViewMapping mapping;
    // Registration markers: empty for a one-page job or with markers off.
    std::vector<CPoint2D> markers;
    double markerHalfSize = 0.0;
    CDeviceRect clip;
    // The drawing turns about rotationCentre (device units) by rotationAngle.
    bool rotated = false;
    double rotationCentreX = 0.0;
    double rotationCentreY = 0.0;
    double rotationAngle = 0.0;
    // What the page shows, grown by 5 percent on each side: entities outside are skipped.
    CRect2D visibleExtents;

    int PageCount() const { return pagesAcross * pagesDown; }
};

// The pages of the sheet on paper (millimetres), at least 1.
int PrintPageCount(const CPrintSheetData& sheet, const PrintPageSize& paper);
// Page is 1-based; dpi the device's pixels per inch.
PrintPagePlan PlanPrintPage(const CPrintSheetData& sheet, const PrintPageSize& paper, int page, double dpiX,
                            double dpiY);

// The bitmap of a raster file and how the printing area maps onto it.
struct RasterPagePlan {
    int32_t width = 0;
    int32_t height = 0;
    CRect2D area;
    CViewMapping mapping;
    std::optional<CDeviceRect> clip;
    bool rotated = false;
    double rotationCentreX = 0.0;
    double rotationCentreY = 0.0;
    double rotationAngle = 0.0;
    CRect2D visibleExtents;
};
RasterPagePlan PlanRasterPage(const CPrintSheetData& sheet);

// A page rendered through an off-screen bitmap in horizontal bands.
struct PrintBandPlan {
    int bands = 1;
    int32_t bandHeight = 0;
    // No bitmap could be made: drawn straight onto the target in one band.
    bool direct = false;
};
// canMake answers whether a bitmap of that width and height can be made.
PrintBandPlan PlanPrintBands(int32_t width, int32_t height, int bitsPerPixel,
                             const std::function<bool(int32_t, int32_t)>& canMake);

// The colour kinds of a raster file, as the record stores them.
enum class RasterColours : int16_t { BlackWhite = 0, GreyScale = 1, Palette256 = 2, TrueColour = 3 };
int RasterBitsPerPixel(int16_t colours);
// The pixel size and byte count shown on the raster page.
std::string RasterSizeText(double areaWidthMM, double areaHeightMM, double marginXMM, double marginYMM, int dpi,
                           int16_t colours);
// The resolution stored for a typed one: 72 for anything below 73.
int16_t StoredRasterDpi(int typed);
// A printer's quality as the printer page shows it.
std::string PrintQualityText(int16_t quality);

enum class PrintSheetPage { General, PrintingArea, Printer, Tiling, RasterFile };
// The pages the settings sheet shows for these two switches.
std::vector<PrintSheetPage> PrintSheetPages(bool fullDrawing, bool rasterFile);
// The printing area a paper gives: 40 mm less on its longer side, 15 on the shorter.
void AreaForPaper(double paperWidth, double paperHeight, double& areaWidth, double& areaHeight);
// A scale that paper lengths can be converted with (the conversion divides by it).
bool IsUsablePrintScale(double scale);
