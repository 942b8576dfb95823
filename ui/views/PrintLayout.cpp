/*
 * Turns a print sheet's record into the numbers needed to render it: page tiles, mappings, clips,
 * bitmap sizes and bands. Lengths start as millimetres of paper; the sheet's PaperToDrawing takes
 * them to drawing units and the resolution takes them to pixels, and a view mapping joins the two.
 * When the sheet is turned, both page planners fit their mapping a second time, with the turning
 * centre as device origin. Nothing is kept between calls, so a page can be planned alone and in
 * any order.
 */
#include "ui/views/PrintLayout.h"

#include "core/geometry/CPageTiling.h"
#include "core/geometry/GeometryTolerances.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kInchesPerMM = 0.03937007874015748;
constexpr double kMMPerInch = 25.4;
// Each side of what a page shows grows by this share of its size.
constexpr double kVisibleGrowth = 0.05;
// A band bitmap is kept within about this many kilobytes.
constexpr double kBandKilobytes = 50000.0;
constexpr int kMaxBandTries = 50;
// Retried bands shorter than this many rows are given up in favour of drawing directly.
constexpr int32_t kMinBandHeight = 10;
constexpr int16_t kLowestRasterDpi = 72;
constexpr int16_t kHighestRasterDpi = 32767;
// The printing area is the paper less these on its longer and shorter sides.
constexpr double kAreaMarginLong = 40.0;
constexpr double kAreaMarginShort = 15.0;

// Angles within the tolerance count as unturned, so the planners skip the second fit for them.
bool IsTurned(double angle)
{
    return std::fabs(angle) > geometry_tol::kLength;
}

CRect2D Grown(CRect2D r)
{
    r.Inflate(r.Width() * kVisibleGrowth, r.Height() * kVisibleGrowth);
    return r;
}

// The box of rect turned by angle about centre.
CRect2D TurnedBox(const CRect2D& rect, const CPoint2D& centre, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    CRect2D box;
    // The first turned corner seeds the box. Starting from the default rectangle instead would
    // pull that rectangle's own coordinates into the result.
    bool first = true;
    for (const auto& [x, y] : {std::pair{rect.left, rect.bottom}, std::pair{rect.right, rect.bottom},
                               std::pair{rect.right, rect.top}, std::pair{rect.left, rect.top}}) {
        const double dx = x - centre.x, dy = y - centre.y;
        const double tx = centre.x + dx * c - dy * s, ty = centre.y + dx * s + dy * c;
        if (first) {
            box = CRect2D(tx, ty, tx, ty);
            first = false;
        } else {
            box.left = std::min(box.left, tx);
            box.right = std::max(box.right, tx);
            box.bottom = std::min(box.bottom, ty);
            box.top = std::max(box.top, ty);
        }
    }
    return box;
}

CPageTiling MakeTiling(const CPrintSheetData& sheet, const PrintPageSize& paper)
{
    return CPageTiling(CPoint2D(sheet.centre.x, sheet.centre.y), sheet.paperWidth, sheet.paperHeight, paper.width,
                       paper.height, paper.landscape ? 1 : 0, sheet.overlapX, sheet.overlapY, sheet.fanfold != 0,
                       sheet.printCentred != 0, -sheet.leftMargin, -sheet.bottomMargin);
}

// The area is centred on the sheet's centre, and top lies above bottom because drawing y grows
// upwards.
CRect2D AreaRect(const CPrintSheetData& sheet)
{
    const double w = sheet.PaperToDrawing(sheet.paperWidth) * 0.5;
    const double h = sheet.PaperToDrawing(sheet.paperHeight) * 0.5;
    return CRect2D(sheet.centre.x - w, sheet.centre.y + h, sheet.centre.x + w, sheet.centre.y - h);
}

CDeviceRect Intersection(const CDeviceRect& a, const CDeviceRect& b)
{
    CDeviceRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom)};
    // Rectangles that do not meet collapse to zero size instead of a negative one: a right edge of
    // 100 against a left edge of 150 gives 150 to 150.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

// Puts the edges in ascending order, which Intersection relies on; a mapped rectangle can arrive
// with top and bottom exchanged.
CDeviceRect Normalised(const CDeviceRect& r)
{
    return CDeviceRect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                       std::max(r.top, r.bottom)};
}

void FitDevice(CViewMapping& mapping, const CDeviceRect& device, const CRect2D& world)
{
    mapping.FitRect2(CRect2D(device.left, device.top, device.right, device.bottom), world, false);
}

}  // namespace

int PrintPageCount(const CPrintSheetData& sheet, const PrintPageSize& paper)
{
    const CPageTiling tiling = MakeTiling(sheet, paper);
    // Widened before multiplying so that the product cannot overflow int; a count outside 1 to
    // INT32_MAX is answered as 1.
    const long long pages = static_cast<long long>(tiling.PagesAcross()) * tiling.PagesDown();
    return pages > 0 && pages <= INT32_MAX ? static_cast<int>(pages) : 1;
}

PrintPagePlan PlanPrintPage(const CPrintSheetData& sheet, const PrintPageSize& paper, int page, double dpiX,
                            double dpiY)
{
    PrintPagePlan plan;
    const CPageTiling tiling = MakeTiling(sheet, paper);
    plan.pagesAcross = tiling.PagesAcross();
    plan.pagesDown = tiling.PagesDown();
    // Pages run left to right, then row by row upwards. With 3 across and 2 down, page 5 gives n =
    // 4, column 1, row 1; starting at the top left turns that row into 0. A page below 1 counts as
    // 1, but there is no upper check, so the caller must stay within the page count.
    const int n = std::max(page, 1) - 1;
    plan.column = n % plan.pagesAcross;
    plan.row = n / plan.pagesAcross;
    if (sheet.firstTileTopLeft != 0)
        plan.row = plan.pagesDown - 1 - plan.row;

    const double offsetX = sheet.PaperToDrawing(tiling.OffsetX());
    const double offsetY = sheet.PaperToDrawing(tiling.OffsetY());
    const double stepX = sheet.PaperToDrawing(tiling.StepX());
    const double stepY = sheet.PaperToDrawing(tiling.StepY());
    const double pageW = sheet.PaperToDrawing(paper.width);
    const double pageH = sheet.PaperToDrawing(paper.height);
    plan.area = AreaRect(sheet);
    // A tile is a full page in size but advances by the step, so neighbours share the difference:
    // pages 200 units wide with a step of 190 overlap by 10.
    plan.tile.left = plan.area.left + offsetX + plan.column * stepX;
    plan.tile.right = plan.tile.left + pageW;
    plan.tile.bottom = plan.area.bottom + offsetY + plan.row * stepY;
    plan.tile.top = plan.tile.bottom + pageH;

    const double pxPerMMX = dpiX * kInchesPerMM, pxPerMMY = dpiY * kInchesPerMM;
    // Rounded to the nearest pixel: 210 mm at 300 dpi is 2480.3, so 2480.
    plan.devicePage = CDeviceRect{0, 0, static_cast<int32_t>(std::lround(paper.width * pxPerMMX)),
                                  static_cast<int32_t>(std::lround(paper.height * pxPerMMY))};
    FitDevice(plan.mapping, plan.devicePage, plan.tile);

    if (sheet.tileMarkers != 0 && plan.PageCount() > 1) {
        // Half the larger overlap, in drawing units: overlaps of 10 and 6 mm give the length of 5
        // mm of paper. The marker centres are inset from the tile's corners by the same amount.
        plan.markerHalfSize = sheet.PaperToDrawing(std::max(sheet.overlapX * 0.5, sheet.overlapY * 0.5));
        const double s = plan.markerHalfSize;
        const int c = plan.column, r = plan.row, lastC = plan.pagesAcross - 1, lastR = plan.pagesDown - 1;
        // A corner gets a marker unless it is an outer corner of the whole job. With two pages
        // side by side, the left one gets only its two right-hand markers and the right one only
        // its two left-hand ones.
        if (c > 0 || r > 0)
            plan.markers.emplace_back(plan.tile.left + s, plan.tile.bottom + s);
        if (c < lastC || r > 0)
            plan.markers.emplace_back(plan.tile.right - s, plan.tile.bottom + s);
        if (c > 0 || r < lastR)
            plan.markers.emplace_back(plan.tile.left + s, plan.tile.top - s);
        if (c < lastC || r < lastR)
            plan.markers.emplace_back(plan.tile.right - s, plan.tile.top - s);
    }

    // Must be worked out before the turned case below, which refits the mapping to shifted
    // coordinates; the clip is in plain page pixels.
    plan.clip = plan.devicePage;
    if (sheet.automatic == 0 && sheet.clipToArea != 0)
        plan.clip = Intersection(plan.clip, Normalised(plan.mapping.WorldToDevice(plan.area)));

    const CPoint2D centre(sheet.centre.x, sheet.centre.y);
    if (IsTurned(sheet.rotation)) {
        plan.rotated = true;
        // Read from the first fit, since the second one moves the origin here. With the centre at
        // (400, 300) on a 1000 x 800 page, the shifted page runs from -400 to 600 and from -300 to
        // 500.
        plan.rotationCentreX = plan.mapping.ToDeviceXExact(centre.x);
        plan.rotationCentreY = plan.mapping.ToDeviceYExact(centre.y);
        plan.rotationAngle = -sheet.rotation;
        const CRect2D shifted(plan.devicePage.left - plan.rotationCentreX, plan.devicePage.top - plan.rotationCentreY,
                              plan.devicePage.right - plan.rotationCentreX,
                              plan.devicePage.bottom - plan.rotationCentreY);
        plan.mapping.FitRect2(shifted, plan.tile, false);
        // The upright box around the turned tile is larger than the tile, so entities that the
        // turn brings into view are not skipped.
        plan.visibleExtents = TurnedBox(plan.tile, centre, sheet.rotation);
    } else {
        plan.visibleExtents = plan.tile;
    }
    plan.visibleExtents = Grown(plan.visibleExtents);
    return plan;
}

RasterPagePlan PlanRasterPage(const CPrintSheetData& sheet)
{
    RasterPagePlan plan;
    const double pxPerMM = sheet.rasterResolution / kMMPerInch;
    // Adding a half before truncating rounds lengths of zero or more to the nearest pixel.
    const auto px = [&](double mm) { return static_cast<int32_t>(mm * pxPerMM + 0.5); };
    const int32_t areaW = px(sheet.paperWidth), areaH = px(sheet.paperHeight);
    const int32_t marginX = px(sheet.rasterMarginX), marginY = px(sheet.rasterMarginY);
    // Area and margin are rounded separately and then added, so the area sits exactly between
    // equal margins. At 254 dpi, 200 mm with 5 mm margins is 2000 + 2 * 50 = 2100 pixels.
    plan.width = areaW + 2 * marginX;
    plan.height = areaH + 2 * marginY;
    plan.area = AreaRect(sheet);
    const CDeviceRect device{marginX, marginY, marginX + areaW, marginY + areaH};
    FitDevice(plan.mapping, device, plan.area);
    // Clips to the area without its margins; in the other cases clip stays empty.
    if (sheet.automatic == 0 && sheet.clipToArea != 0)
        plan.clip = device;
    if (IsTurned(sheet.rotation)) {
        plan.rotated = true;
        // The bitmap's middle is also the area's middle because opposite margins are equal. In the
        // 2100 pixel example the area, 50 to 2050, shifts to -1000 to 1000.
        plan.rotationCentreX = plan.width * 0.5;
        plan.rotationCentreY = plan.height * 0.5;
        plan.rotationAngle = -sheet.rotation;
        const CRect2D shifted(device.left - plan.rotationCentreX, device.top - plan.rotationCentreY,
                              device.right - plan.rotationCentreX, device.bottom - plan.rotationCentreY);
        plan.mapping.FitRect2(shifted, plan.area, false);
        plan.visibleExtents = TurnedBox(plan.area, CPoint2D(sheet.centre.x, sheet.centre.y), sheet.rotation);
    } else {
        plan.visibleExtents = plan.area;
    }
    plan.visibleExtents = Grown(plan.visibleExtents);
    return plan;
}

PrintBandPlan PlanPrintBands(int32_t width, int32_t height, int bitsPerPixel,
                             const std::function<bool(int32_t, int32_t)>& canMake)
{
    PrintBandPlan plan;
    // Kilobytes of 1000 bytes, worked out in double so that large pages do not overflow. A 10000 x
    // 10000 page at 24 bits needs 300001, which makes 7 bands.
    const double need = static_cast<double>(width) * height * bitsPerPixel / 8000.0 + 1.0;
    plan.bands = std::max(1, static_cast<int>(std::ceil(need / kBandKilobytes)));
    // The extra row makes the bands cover the height despite the integer division: 10000 / 7 + 1 =
    // 1429, and 7 * 1429 = 10003. The last band may therefore reach past the page.
    plan.bandHeight = height / plan.bands + 1;
    // Each refusal doubles the bands, so 7 bands of 1429 rows become 14 of 715. The limit on bands
    // keeps the doubling within int, and a band that gets too short ends the search before canMake
    // is asked again.
    for (int tries = 0; !canMake(width, plan.bandHeight); ++tries) {
        if (tries >= kMaxBandTries || plan.bands > INT32_MAX / 2) {
            plan.direct = true;
            break;
        }
        plan.bands *= 2;
        plan.bandHeight = height / plan.bands + 1;
        if (plan.bandHeight < kMinBandHeight) {
            plan.direct = true;
            break;
        }
    }
    // Drawing directly needs no spare row, so the single band has exactly the page's height.
    if (plan.direct) {
        plan.bands = 1;
        plan.bandHeight = height;
    }
    return plan;
}

int RasterBitsPerPixel(int16_t colours)
{
    switch (static_cast<RasterColours>(colours)) {
    case RasterColours::BlackWhite: return 1;
    case RasterColours::GreyScale:
    case RasterColours::Palette256: return 8;
    // Besides TrueColour, this takes any stored value outside the enum.
    default: return 24;
    }
}

std::string RasterSizeText(double areaWidthMM, double areaHeightMM, double marginXMM, double marginYMM, int dpi,
                           int16_t colours)
{
    const double f = dpi / kMMPerInch;
    // Rounds area and margin separately, as PlanRasterPage does, so the text agrees with the
    // bitmap's size.
    const auto px = [&](double mm) { return static_cast<long long>(std::llround(mm * f)); };
    const long long w = px(areaWidthMM) + 2 * px(marginXMM);
    const long long h = px(areaHeightMM) + 2 * px(marginYMM);
    // Raw pixel data without row padding. 2100 x 2970 at 24 bits is 18711000 bytes, shown as 18
    // Mbytes.
    const double bytes = static_cast<double>(h) * static_cast<double>(w) * RasterBitsPerPixel(colours) / 8.0;
    char text[160];
    if (bytes < 9999.0)
        std::snprintf(text, sizeof text, "%lld x %lld pixels\n%.0f bytes", w, h, bytes);
    else if (bytes < 9999999.0)
        std::snprintf(text, sizeof text, "%lld x %lld pixels\n%.0f Kbytes", w, h, bytes / 1024.0);
    else
        std::snprintf(text, sizeof text, "%lld x %lld pixels\n%.0f Mbytes", w, h, bytes / 1048576.0);
    return text;
}

int16_t StoredRasterDpi(int typed)
{
    if (typed <= kLowestRasterDpi)
        return kLowestRasterDpi;
    // Limited before narrowing; 40000 would otherwise turn into a negative int16_t.
    return static_cast<int16_t>(std::min<int>(typed, kHighestRasterDpi));
}

std::string PrintQualityText(int16_t quality)
{
    if (quality > 0)
        return std::to_string(quality) + " dpi";
    switch (quality) {
    case 0: return "";
    case -1: return "Draft";
    case -2: return "Low";
    case -3: return "Medium";
    // Takes -4 and everything below it.
    default: return "High";
    }
}

std::vector<PrintSheetPage> PrintSheetPages(bool fullDrawing, bool rasterFile)
{
    // The vector's order is the page order: General comes first, and a raster file replaces
    // Printer and Tiling with its own page.
    std::vector<PrintSheetPage> pages{PrintSheetPage::General};
    if (!fullDrawing)
        pages.push_back(PrintSheetPage::PrintingArea);
    if (rasterFile) {
        pages.push_back(PrintSheetPage::RasterFile);
    } else {
        pages.push_back(PrintSheetPage::Printer);
        pages.push_back(PrintSheetPage::Tiling);
    }
    return pages;
}

void AreaForPaper(double paperWidth, double paperHeight, double& areaWidth, double& areaHeight)
{
    // 210 x 297 gives 195 x 257. A square paper takes the second branch and loses the larger
    // margin from its height.
    if (paperWidth > paperHeight) {
        areaWidth = paperWidth - kAreaMarginLong;
        areaHeight = paperHeight - kAreaMarginShort;
    } else {
        areaWidth = paperWidth - kAreaMarginShort;
        areaHeight = paperHeight - kAreaMarginLong;
    }
}

bool IsUsablePrintScale(double scale)
{
    // Negative scales pass, since only the distance from zero counts; infinities and NaN are
    // refused.
    return std::isfinite(scale) && std::fabs(scale) > geometry_tol::kLength;
}
