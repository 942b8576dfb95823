// The arithmetic of printing: which tile a page shows and where the drawing
// lands on it, bands, the paper table, the raster size text and the small
// rules of the print settings pages, and the preview's page grid.

#include "ui/views/CPaperSizeTable.h"
#include "ui/views/CPrinterList.h"
#include "ui/views/PreviewGrid.h"
#include "ui/views/PrintLayout.h"
#include "core/model/drawing/CPrintSheet.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

// Width and height in millimetres of the page nearly every layout case prints on; the expected
// tile counts and landing points follow from these two numbers.
constexpr double kA4W = 210.0, kA4H = 297.0;
constexpr double kPdfDpi = 600.0;

// A fixed sheet: area w x h (paper mm) about centre, 1 : 1.
void SetArea(CPrintSheetData& s, double w, double h, double cx, double cy)
{
    // With automatic at 0 the sheet prints the area given by paperWidth, paperHeight and centre
    // instead of the full drawing, so the sizes below take effect.
    s.automatic = 0;
    s.paperWidth = w;
    s.paperHeight = h;
    s.centre.x = cx;
    s.centre.y = cy;
    // Scale and unit factor of 1 make one drawing unit equal one millimetre of paper. The tests
    // can then use the same figures for world points and for paper lengths.
    s.scale = 1.0;
    s.unitFactor = 1.0;
}

// Sets just the two lengths. The other members of PrintPageSize keep their defaults, so a case
// that depends on them has to set them itself.
PrintPageSize A4Portrait()
{
    PrintPageSize p;
    p.width = kA4W;
    p.height = kA4H;
    return p;
}

// The device point of a world point on the page, in millimetres from the page's top left.
std::pair<double, double> PageMM(const PrintPagePlan& plan, double x, double y)
{
    // At 600 dpi this is about 23.62 pixels per millimetre. Dividing a device coordinate by it
    // undoes the resolution, so results can be compared with paper lengths.
    const double pxPerMM = kPdfDpi / 25.4;
    // The Exact conversions keep the fraction of a pixel. One pixel is about 0.042 mm here, so
    // rounding would use up most of the 0.05 mm tolerance the callers allow.
    return {plan.mapping.ToDeviceXExact(x) / pxPerMM, plan.mapping.ToDeviceYExact(y) / pxPerMM};
}

}  // namespace

// With the default overlap of 10 mm, tiles advance by 200 mm across and 287 mm down. Two tiles
// across cover 410 mm, too little for 500, and three cover 610. One tile down covers 297 mm, just
// short of 300, so two are needed: 3 x 2 = 6 pages.
TEST(PrintLayout, A500By300AreaOnA4PortraitIsSixPages)
{
    CPrintSheetData s;
    SetArea(s, 500, 300, 0, 0);
    EXPECT_EQ(PrintPageCount(s, A4Portrait()), 6);
    const PrintPagePlan plan = PlanPrintPage(s, A4Portrait(), 1, kPdfDpi, kPdfDpi);
    EXPECT_EQ(plan.pagesAcross, 3);
    EXPECT_EQ(plan.pagesDown, 2);
    // The device page is the full sheet in rounded pixels: 210 mm gives 4960.6, hence 4961, and
    // 297 mm gives 7015.7, hence 7016.
    EXPECT_EQ(plan.devicePage.right, std::lround(kA4W * kPdfDpi / 25.4));
    EXPECT_EQ(plan.devicePage.bottom, std::lround(kA4H * kPdfDpi / 25.4));
}

// The area is centred on the page whatever its world position. A width of 100 mm leaves (210 -
// 100) / 2 = 55 mm at the left, so world x 0 lands at 55 and x 100 at 155. World y 0 is the area's
// centre and lands at 297 / 2 = 148.5.
TEST(PrintLayout, ACentredLineLandsWhereThePaperPutsIt)
{
    CPrintSheetData s;
    SetArea(s, 100, 100, 50, 0);
    const PrintPagePlan plan = PlanPrintPage(s, A4Portrait(), 1, kPdfDpi, kPdfDpi);
    // The landing points below hold for a single page; with more tiles the area would be spread
    // over the whole tile block, so the test stops here if the count is wrong.
    ASSERT_EQ(plan.PageCount(), 1);
    const auto [x0, y0] = PageMM(plan, 0, 0);
    const auto [x1, y1] = PageMM(plan, 100, 0);
    EXPECT_NEAR(x0, 55.0, 0.05);
    EXPECT_NEAR(x1, 155.0, 0.05);
    EXPECT_NEAR(y0, 148.5, 0.05);
    EXPECT_NEAR(y1, 148.5, 0.05);
    // A one-page job has no registration markers, even with markers on.
    EXPECT_EQ(s.tileMarkers, 1);
    EXPECT_TRUE(plan.markers.empty());
}

// Pages are numbered from 1 along a row of three columns. Page 4 has index 3, so its column is 3 %
// 3 = 0 and it starts the second printed row. With the switch on, printing starts at the upper row
// 1 and page 4 falls on row 0; with it off, the same page is on row 1.
TEST(PrintLayout, PageOneIsTheTopLeftTileOnlyWithTheTopLeftSwitch)
{
    struct Case {
        uint8_t topLeft;
        int page, column, row;
    } cases[] = {
        {1, 1, 0, 1}, {1, 3, 2, 1}, {1, 4, 0, 0}, {1, 6, 2, 0}, {0, 1, 0, 0}, {0, 4, 0, 1},
    };
    for (const Case& c : cases) {
        CPrintSheetData s;
        SetArea(s, 500, 300, 0, 0);
        s.firstTileTopLeft = c.topLeft;
        // The tile block is centred on the area. Two rows cover 2 x 287 + 10 = 584 mm of a 300 mm
        // area, so 142 mm hang over below. The area's bottom is at -150, which puts the bottom of
        // row 0 at -292 and that of row 1 at -5.
        const PrintPagePlan plan = PlanPrintPage(s, A4Portrait(), c.page, kPdfDpi, kPdfDpi);
        EXPECT_EQ(plan.column, c.column) << int(c.topLeft) << " page " << c.page;
        EXPECT_EQ(plan.row, c.row) << int(c.topLeft) << " page " << c.page;
        // Rows count upwards: row 1 lies above row 0 by one step.
        EXPECT_NEAR(plan.tile.bottom, plan.area.bottom + (300 - (2 * 287 + 10)) / 2.0 + c.row * 287.0, 1e-9);
    }
}

// Collects the limits where the tiling rules change: a side shorter than the overlap, a rotation
// too small to count, and continuous paper that drops the overlap in one direction.
TEST(PrintLayout, EdgeCasesOfTheTiling)
{
    // An area narrower than the overlap is still one page across and down.
    CPrintSheetData narrow;
    // A side of 5 mm is less than the 10 mm overlap, so taking the overlap off leaves a negative
    // length. The page count must still not fall below one.
    SetArea(narrow, 5, 5, 0, 0);
    EXPECT_EQ(PrintPageCount(narrow, A4Portrait()), 1);
    // A rotation of 1e-8 prints unrotated.
    CPrintSheetData turned;
    SetArea(turned, 100, 100, 0, 0);
    // A tiny angle counts as zero, which keeps rounding noise in a stored angle from switching the
    // page to rotated drawing. The 0.5 below shows that a real angle still does.
    turned.rotation = 1e-8;
    EXPECT_FALSE(PlanPrintPage(turned, A4Portrait(), 1, 300, 300).rotated);
    turned.rotation = 0.5;
    EXPECT_TRUE(PlanPrintPage(turned, A4Portrait(), 1, 300, 300).rotated);
    // Continuous paper on a portrait page: overlap across, none down.
    CPrintSheetData fanfold;
    SetArea(fanfold, 500, 600, 0, 0);
    fanfold.fanfold = 1;
    const PrintPagePlan a = PlanPrintPage(fanfold, A4Portrait(), 1, 300, 300);
    const PrintPagePlan b = PlanPrintPage(fanfold, A4Portrait(), 2, 300, 300);
    // Neighbouring columns still share 10 mm, so the step across is 210 - 10 = 200 mm.
    EXPECT_NEAR(b.tile.left - a.tile.left, kA4W - 10.0, 1e-9);
    EXPECT_EQ(a.pagesDown, 3);  // 600 / 297 + 0.99 with no overlap
    // The page after a full row is the first one of the next row, in the same column. The distance
    // is compared without its sign, so the check holds whether rows are printed upwards or
    // downwards.
    const PrintPagePlan up = PlanPrintPage(fanfold, A4Portrait(), 1 + a.pagesAcross, 300, 300);
    EXPECT_NEAR(std::fabs(up.tile.bottom - a.tile.bottom), kA4H, 1e-9);
}

// A corner gets a marker when another tile meets it there, since markers serve to line up
// neighbouring sheets. Starting at the bottom left makes page 1 a corner tile of the 3 x 2 block,
// while page 2 is the middle tile of the lower row.
TEST(PrintLayout, MarkersStandInsideTheCornersThatMeetAnotherTile)
{
    CPrintSheetData s;
    SetArea(s, 500, 300, 0, 0);
    s.firstTileTopLeft = 0;
    s.overlapX = 10;
    s.overlapY = 20;
    // The bottom-left tile of 3 x 2 meets no tile at its lower-left corner.
    const PrintPagePlan first = PlanPrintPage(s, A4Portrait(), 1, 300, 300);
    EXPECT_DOUBLE_EQ(first.markerHalfSize, 10.0);
    EXPECT_EQ(first.markers.size(), 3u);  // no lower-left marker on the lower-left tile
    const PrintPagePlan middle = PlanPrintPage(s, A4Portrait(), 2, 300, 300);
    // The middle tile of the lower row has neighbours at its left and right, and a row above it,
    // so each of its four corners meets another tile.
    EXPECT_EQ(middle.markers.size(), 4u);
    s.tileMarkers = 0;
    EXPECT_TRUE(PlanPrintPage(s, A4Portrait(), 2, 300, 300).markers.empty());
}

// The planner asks the callback whether a bitmap of a given height can be made, and splits the
// page further until the answer is yes or the bands become too low. The callback here accepts
// heights up to largestBand, which stands for the memory limit of a device.
TEST(PrintLayout, BandsHalveUntilABitmapCanBeMade)
{
    struct Case {
        const char* name;
        // The page is width x height pixels at 32 bits. For 5000 x 10000 that is 200,000,000
        // bytes. Ten bands of exactly 1000 rows would pass the callback in the third case, so the
        // expected 20 shows that the height tried for ten bands is more than the bare quotient.
        int32_t width, height, largestBand;
        int bands;
        // Direct means drawing straight to the device without a bitmap. It is expected when no
        // height is accepted, and also when the accepted height of 5 rows lies under the 10-row
        // limit.
        bool direct;
    } cases[] = {
        {"small page, one band", 1000, 1000, 100000, 1, false},
        {"200000 KB in bands of 50000", 5000, 10000, 100000, 5, false},
        {"bitmaps only 1000 high", 5000, 10000, 1000, 20, false},
        {"no bitmap at all", 2000, 2000, 0, 1, true},
        {"bands below 10 rows", 100, 100, 5, 1, true},
    };
    for (const Case& c : cases) {
        const PrintBandPlan plan =
            PlanPrintBands(c.width, c.height, 32, [&](int32_t, int32_t h) { return h <= c.largestBand; });
        EXPECT_EQ(plan.bands, c.bands) << c.name;
        EXPECT_EQ(plan.direct, c.direct) << c.name;
        if (!c.direct) {
            // The bands together must reach the last row, or the foot of the page would be
            // missing. Their sum may exceed the height because the division leaves a remainder.
            // The product is formed in 64 bits so it cannot overflow.
            EXPECT_GE(static_cast<long long>(plan.bands) * plan.bandHeight, c.height) << c.name;
        }
    }
}

// Covers the small rules behind the settings sheet that need no widgets. The sheet tests further
// down meet the same page sets, dpi limit and paper areas through the controls.
TEST(PrintLayout, SettingsPagesRules)
{
    using P = PrintSheetPage;
    // The first argument is full drawing, which removes the printing area page. The second is
    // raster output, which puts the raster file page in place of the printer and tiling pages.
    EXPECT_EQ(PrintSheetPages(true, true), (std::vector<P>{P::General, P::RasterFile}));
    EXPECT_EQ(PrintSheetPages(false, false), (std::vector<P>{P::General, P::PrintingArea, P::Printer, P::Tiling}));
    EXPECT_EQ(PrintSheetPages(false, true), (std::vector<P>{P::General, P::PrintingArea, P::RasterFile}));
    // Typed resolutions below 72, negative ones included, are stored as 72. From 72 upwards the
    // number is kept, so 73 is not rounded to a usual step.
    struct Dpi {
        int typed;
        int16_t stored;
    } dpis[] = {{50, 72}, {72, 72}, {73, 73}, {-5, 72}, {600, 600}};
    for (const Dpi& d : dpis)
        EXPECT_EQ(StoredRasterDpi(d.typed), d.stored) << d.typed;
    // Positive values are a resolution in dpi, the negative ones from -1 to -4 are named quality
    // levels, and 0 gives an empty text.
    struct Quality {
        int16_t value;
        const char* text;
    } qualities[] = {{600, "600 dpi"}, {0, ""}, {-1, "Draft"}, {-2, "Low"}, {-3, "Medium"}, {-4, "High"}};
    for (const Quality& q : qualities)
        EXPECT_EQ(PrintQualityText(q.value), q.text) << q.value;
    double w = 0, h = 0;
    // The short side loses 15 mm and the long side 40 mm: 210 - 15 = 195 and 297 - 40 = 257. The
    // deduction follows the longer side, not the width, so the turned paper below gives 257 x 195.
    AreaForPaper(210, 297, w, h);
    EXPECT_EQ(w, 195);
    EXPECT_EQ(h, 257);
    AreaForPaper(297, 210, w, h);
    EXPECT_EQ(w, 257);
    EXPECT_EQ(h, 195);
    // What counts is the distance from zero: 0 and -1e-8 are refused because the scale is used as
    // a divisor, while -2 is accepted in spite of its sign.
    EXPECT_FALSE(IsUsablePrintScale(0.0));
    EXPECT_FALSE(IsUsablePrintScale(-1e-8));
    EXPECT_TRUE(IsUsablePrintScale(-2.0));
}

// The raster size is the area in pixels plus a margin on both sides, and the text and the page
// plan must agree on it. At 150 dpi and 3 bytes per pixel, 709 x 413 pixels take 878,451 bytes,
// which is 857.9 KB and is shown as 858.
TEST(PrintLayout, RasterSizeTextAndPage)
{
    // 100 x 50 mm at 150 DPI with 10 mm margins: 591 + 2 x 59 by 295 + 2 x 59.
    EXPECT_EQ(RasterSizeText(100, 50, 10, 10, 150, 3), "709 x 413 pixels\n858 Kbytes");
    // 10 mm at 72 dpi is 28.3, so 28 pixels. Colour choice 0 means one bit per pixel: 28 x 28 / 8
    // = 98 bytes, without padding the rows.
    EXPECT_EQ(RasterSizeText(10, 10, 0, 0, 72, 0), "28 x 28 pixels\n98 bytes");
    // The image has 557,998,884 pixels of 3 bytes, about 1596.4 MB. Counted in bits that is over
    // 13 thousand million, far beyond 32 bits, so the size has to be worked out in a wider type.
    EXPECT_EQ(RasterSizeText(1000, 1000, 0, 0, 600, 3), "23622 x 23622 pixels\n1596 Mbytes");
    CPrintSheetData s;
    SetArea(s, 100, 50, 0, 0);
    s.rasterResolution = 150;
    const RasterPagePlan page = PlanRasterPage(s);
    EXPECT_EQ(page.width, 709);
    EXPECT_EQ(page.height, 413);
    // The left edge (x = -50) and the top edge (y = 25) both land 59 pixels in, the 10 mm margin
    // at 150 dpi. Device y grows downwards, so the largest world y comes first.
    EXPECT_EQ(page.mapping.ToDeviceX(-50), 59);
    EXPECT_EQ(page.mapping.ToDeviceY(25), 59);
}

// Follows the paper table from the file to its three uses: looking up a name, filling the combo
// with upright and turned items, and finding a paper that holds a given area.
TEST(PaperSizeTable, ReadsThePapersSkipsBadLinesAndFillsTheCombo)
{
    const auto file = TestHome() / "PSize.ini";
    {
        std::ofstream out(file);
        // Six lines: three good papers, one blank line, one with a width that is no number and one
        // that ends too early. The last two are reported, the blank one is passed over in silence,
        // which gives three papers and two messages.
        out << "\"A3\",297,420,1\n  \n\"A4\",210,297,1\n\"Broken\",abc,297,1\n\"B5\",176,250,0\n\"Short\",100\n";
    }
    // Messages pile up in the shared test reporter, so earlier ones must go before they are
    // counted.
    TestReporter().messages.clear();
    const CPaperSizeTable table(file);
    ASSERT_EQ(table.Papers().size(), 3u);
    EXPECT_EQ(TestReporter().messages.size(), 2u);
    // Names are compared without regard to case.
    EXPECT_EQ(table.GetPaperSize("a4")->width, 210);
    EXPECT_FALSE(table.GetPaperSize("Letter"));

    // A4 upright with its area selects the upright item, its turned area the rotated one.
    const PaperComboFill refilled = table.FillCombo(false, "A4", 195, 257);
    ASSERT_GE(refilled.selected, 0);
    EXPECT_EQ(refilled.items[refilled.selected].text, "A4 : 210 x 297");
    // The item data numbers paper and orientation together: A3 upright is 0, A3 turned 1, A4
    // upright 2 and A4 turned 3. Selection takes such a number back to the paper and its
    // orientation.
    EXPECT_EQ(refilled.items[refilled.selected].data, 2);
    const PaperComboFill turned = table.FillCombo(false, "A4", 257, 195);
    EXPECT_EQ(turned.items[turned.selected].text, "A4 Rotated: 297 x 210");
    const std::optional<PaperChoice> choice = table.Selection(turned.items[turned.selected].data);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->width, 297);
    EXPECT_TRUE(choice->rotated);
    // Four items are two orientations of two papers. B5, whose line ends in 0, drops out when the
    // first argument is true.
    EXPECT_EQ(table.FillCombo(true, "A4", 195, 257).items.size(), 4u);

    // A4 turned is 297 x 210 and covers 250 x 200. B5 turned is 250 x 176 and too low, so A4 is
    // the smallest that fits.
    const std::optional<PaperChoice> fit = table.FindBestFit(250, 200, true, false);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->name, "A4");
    EXPECT_TRUE(fit->rotated);
    // Without turning, A4 is only 210 wide and cannot take 250, so the choice moves up to A3 at
    // 297 x 420.
    const std::optional<PaperChoice> upright = table.FindBestFit(250, 200, false, false);
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->name, "A3");
    EXPECT_FALSE(upright->rotated);
    EXPECT_FALSE(table.FindBestFit(500, 500, true, false));
}

// The table is still usable after a failed read: one message, an empty list, and lookups that
// simply find nothing.
TEST(PaperSizeTable, AMissingFileIsReportedAndLeavesNoPapers)
{
    TestReporter().messages.clear();
    const CPaperSizeTable table(TestHome() / "missing" / "PSize.ini");
    EXPECT_TRUE(table.Papers().empty());
    EXPECT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_FALSE(table.GetPaperSize("A4"));
}

// A device mode holds just the first 31 characters of a printer name, so a stored name may be the
// cut form of the real one. The 42-character name here ends in "third floo" after the cut and must
// still lead back to entry 1.
TEST(PrinterList, FindsAPrinterByItsFirst31Characters)
{
    const std::string longName = "Laser printer of the third floor east wing";
    const CPrinterList list({{"Office", {}, {}, {}}, {longName, {}, {}, {}}, {kPdfFilePrinterName, {}, {}, {}}});
    EXPECT_EQ(list.FindPrinter("office"), 0);
    EXPECT_EQ(list.FindPrinter(longName.substr(0, 31)), 1);
    EXPECT_EQ(list.FindPrinter("PDF file"), 2);
    EXPECT_EQ(list.FindPrinter("Nowhere"), -1);
    // An empty name is a prefix of any string, so a comparison by leading characters has to
    // exclude it or it would pick the first printer.
    EXPECT_EQ(list.FindPrinter(""), -1);
    PrinterDeviceMode mode{};
    SetDeviceModeName(mode, longName);
    EXPECT_EQ(DeviceModeName(mode), longName.substr(0, 31));
    EXPECT_EQ(list.FindPrinter(DeviceModeName(mode)), 1);
}

// The grid keeps the page range, the first page shown and the zoom state together, so each group
// below uses a fresh one.
TEST(PreviewGrid, PagesZoomAndPageButtons)
{
    // The arguments are the first and last page of the job. The grid keeps its 6 x 5 cells for 30
    // pages even though just 3 can be shown, and an unknown command number is refused.
    PreviewGrid three(1, 3);
    ASSERT_TRUE(three.ChoosePages(32780));  // "30 pages"
    EXPECT_EQ(three.PagesShown(), 3);
    EXPECT_EQ(three.Columns(), 6);
    EXPECT_EQ(three.Rows(), 5);
    EXPECT_FALSE(three.ChoosePages(12345));

    PreviewGrid ten(1, 10);
    ten.ChoosePages(32776);  // "9 pages"
    // With 9 of 10 pages visible, the first page shown can be 1 or 2, because 10 - 9 + 1 = 2.
    EXPECT_EQ(ten.ScrollRange(), std::make_pair(1, 2));
    ten.SetCurrentPage(5);
    // Page 5 cannot stay first when 9 pages are shown, since the view would run past page 10. The
    // current page is pulled back to 2.
    ten.ChoosePages(32776);
    EXPECT_EQ(ten.CurrentPage(), 2);

    PreviewGrid zoom(1, 4);
    // Eight steps lead from state 0 to the last state, after which zooming in is no longer
    // offered. A click on a page there returns to the whole page, state 0.
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(zoom.CanZoomIn());
        zoom.ZoomIn();
    }
    EXPECT_FALSE(zoom.CanZoomIn());
    EXPECT_EQ(PreviewZoomRatio(zoom.ZoomState(), 0.3, 1.0).Value(), 32.0);
    zoom.ClickPage(0);
    EXPECT_EQ(zoom.ZoomState(), 0);

    PreviewGrid last(1, 5);
    EXPECT_TRUE(last.CanGoOn());
    last.LastPage();
    EXPECT_EQ(last.CurrentPage(), 5);
    EXPECT_FALSE(last.CanGoOn());
    EXPECT_TRUE(last.CanGoBack());
}

// State 1 lies halfway between states 0 and 2: for 0.5 that is (0.5 + 1.0) / 2 = 0.75, and for 2
// it is (2 + 3) / 2 = 2.5. From state 3 on, the rows for 0.5 give 3, 5, 8, 16 and 32 times that
// value.
TEST(PreviewGrid, ZoomRatios)
{
    struct Case {
        int state;
        double b, a, ratio;
    } cases[] = {
        {0, 0.5, 1, 0.5}, {1, 0.5, 1, 0.75}, {1, 2, 1, 2.5}, {2, 0.5, 1, 1.0}, {2, 2, 1, 3.0},
        {3, 0.5, 1, 1.5}, {4, 0.5, 1, 2.5},  {5, 0.5, 1, 4}, {6, 0.5, 1, 8},   {7, 0.5, 1, 16},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(PreviewZoomRatio(c.state, c.b, c.a).Value(), c.ratio) << c.state;
}

// The print settings sheet through its widgets: papers, switches, resolution,
// the scale it refuses, and Cancel.
#include "ui/views/CAdvancedPrintDialog.h"
#include "ui/views/CStampaSheet.h"
#include "platform/base/MemFile.h"

#include <QApplication>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Uses the record's own Write, so comparing two results covers each stored field at once,
// including those a test does not think of.
std::vector<uint8_t> Stored(const CPrintSheetData& d)
{
    CMemFile file;
    d.Write(file);
    return std::vector<uint8_t>(file.Data(), file.Data() + file.GetLength());
}

// The stream is a temporary that closes at the end of its statement, so the file is complete on
// disk before the table reads it. Two papers give combo items 0 to 3, and A4 is 2 upright and 3
// turned.
CPaperSizeTable TestPapers()
{
    const auto file = TestHome() / "papers.ini";
    std::ofstream(file) << "\"A3\",297,420,1\n\"A4\",210,297,1\n";
    return CPaperSizeTable(file);
}

// Replaces the whole text through real key events. A plain setText would bypass the editing
// signals by which the sheet takes over a value.
void TypeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    // Leaving the edit stores it (Return would press OK).
    QTest::keyClick(edit, Qt::Key_Tab);
}

}  // namespace

// The sheet works on its own copy of the record, seen through Edit().Record(). The first part
// changes many settings and cancels, the second changes one and presses OK, so both ways of
// closing are compared on the same record.
TEST(PrintSettingsSheet, EdgeCasesThroughTheWidgets)
{
    CPrintSheetData record;
    record.automatic = 0;
    record.paperWidth = 100;
    record.paperHeight = 100;
    const std::vector<uint8_t> before = Stored(record);
    {
        CStampaSheet sheet(record, false, TestPapers(), CPrinterList({{"Office", {}, {}, {}}}));
        sheet.show();
        sheet.activateWindow();
        // Keyboard focus needs an active window; without it the typed text might not reach the
        // edits.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        EXPECT_EQ(sheet.Tabs()->count(), 4);
        auto* paper = sheet.findChild<QComboBox*>("PrintSheetPaper");
        ASSERT_NE(paper, nullptr);
        // A4 upright, then turned.
        paper->setCurrentIndex(2);
        // Setting the index from code does not emit activated, which Qt sends for a user's choice,
        // so the test emits it itself.
        emit paper->activated(2);
        EXPECT_EQ(sheet.Edit().Record().paperWidth, 195);
        EXPECT_EQ(sheet.Edit().Record().paperHeight, 257);
        emit paper->activated(3);
        EXPECT_EQ(sheet.Edit().Record().paperWidth, 257);
        EXPECT_EQ(sheet.Edit().Record().paperHeight, 195);
        // A scale of 0 is refused and the old one kept.
        sheet.Tabs()->setCurrentIndex(0);
        TypeInto(sheet.findChild<QLineEdit*>("PrintSheetScale"), "0");
        EXPECT_EQ(sheet.Edit().Record().scale, 1.0);
        TypeInto(sheet.findChild<QLineEdit*>("PrintSheetScale"), "2");
        EXPECT_EQ(sheet.Edit().Record().scale, 2.0);
        // Full drawing and raster file: General and Print on Raster file only.
        for (const char* name : {"PrintSheetFullDrawing", "PrintSheetRasterFile"}) {
            auto* box = sheet.Tabs()->widget(0)->findChild<QCheckBox*>(name);
            ASSERT_NE(box, nullptr) << name;
            // A check box reacts on its indicator and label, not on the empty space to the right.
            // Clicking 4 pixels from the left edge hits the indicator even when the layout
            // stretches the box.
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(4, box->height() / 2));
            // Lets pending events run, so a change to the tabs is finished before the next box is
            // looked up.
            QApplication::processEvents();
        }
        EXPECT_EQ(sheet.Edit().Record().automatic, 1);
        EXPECT_EQ(sheet.Edit().Record().rasterOutput, 1);
        ASSERT_EQ(sheet.Tabs()->count(), 2);
        sheet.Tabs()->setCurrentIndex(1);
        auto* dpi = sheet.findChild<QComboBox*>("PrintSheetDpi");
        ASSERT_NE(dpi, nullptr);
        TypeInto(dpi->lineEdit(), "50");
        EXPECT_EQ(sheet.Edit().Record().rasterResolution, 72);
        TypeInto(dpi->lineEdit(), "73");
        EXPECT_EQ(sheet.Edit().Record().rasterResolution, 73);
        // Cancel: the record stays byte for byte as it was.
        QTest::mouseClick(sheet.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    }
    EXPECT_EQ(Stored(record), before);
    {
        // The empty vector is spelled out with its type because bare braces could also be read as
        // an empty CPrinterList.
        CStampaSheet sheet(record, false, TestPapers(), CPrinterList(std::vector<PrinterListEntry>{}));
        sheet.show();
        sheet.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        TypeInto(sheet.findChild<QLineEdit*>("PrintSheetScale"), "4");
        QTest::mouseClick(sheet.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }
    EXPECT_EQ(record.scale, 4.0);
}

namespace {

// A printer whose page is fixed, for the sheet's buttons.
class FixedPagePrinter final : public IPrinterService {
public:
    explicit FixedPagePrinter(std::optional<PrinterPage> page) : m_page(page) {}
    PrinterDeviceMode DefaultDeviceMode() override { return {}; }
    // The device mode is ignored, so the expected scale does not depend on the printer settings a
    // test makes.
    std::optional<PrinterPage> PageFor(const PrinterDeviceMode&) override { return m_page; }

private:
    std::optional<PrinterPage> m_page;
};

// Swaps the global printer service for the length of a test. The member initialiser saves the old
// service before the constructor body installs the new one. The destructor puts it back and also
// clears the sheet's hooks, whose lambdas refer to local variables of the test.
struct PrinterScope {
    IPrinterService* previous = GetPrinterService();
    explicit PrinterScope(IPrinterService* service) { SetPrinterService(service); }
    ~PrinterScope()
    {
        SetPrinterService(previous);
        GetPrintSheetPorts() = PrintSheetPorts{};
    }
};

}  // namespace

// The scale is multiplied by the larger of area width / page width and area height / page height,
// and the area is divided by the same factor. For 400 x 200 on 200 x 280 the ratios are 2 and
// 0.71, giving scale 2 and 200 x 100. Paper length times scale is unchanged: 400 x 1 = 200 x 2.
TEST(PrintSheetEdit, ScaleToFullPageFitsTheLargerSideAndKeepsWhatTheAreaShows)
{
    struct Case {
        const char* name;
        double areaW, areaH, scale;
        PrintPageSize page;
        bool changed;
        double newScale, newW, newH;
    };
    const Case cases[] = {
        {"wider than the page", 400, 200, 1, {200, 280, false, false}, true, 2, 200, 100},
        {"taller than the page", 100, 560, 2, {200, 280, false, false}, true, 4, 50, 280},
        {"smaller than the page", 100, 70, 1, {200, 280, false, false}, true, 0.5, 200, 140},
        {"no printer", 400, 200, 1, {100, 100, true, true}, false, 1, 400, 200},
        {"no area", 0, 0, 1, {200, 280, false, false}, false, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPrintSheetData record;
        record.paperWidth = c.areaW;
        record.paperHeight = c.areaH;
        record.scale = c.scale;
        CPrintSheetEdit edit(record);
        EXPECT_EQ(edit.ScaleToFullPage(c.page), c.changed);
        EXPECT_NEAR(edit.Record().scale, c.newScale, 1e-12);
        EXPECT_NEAR(edit.Record().paperWidth, c.newW, 1e-9);
        EXPECT_NEAR(edit.Record().paperHeight, c.newH, 1e-9);
        // The drawing length the area covers stays.
        EXPECT_NEAR(edit.Record().PaperToDrawing(edit.Record().paperWidth), record.PaperToDrawing(c.areaW), 1e-9);
    }
}

// Takes the first row of the table above through the real button, then changes printer twice
// through the settings hook, first accepted and then cancelled.
TEST(PrintSettingsSheet, ScaleToFullPageAndPrinterSettingThroughTheButtons)
{
    FixedPagePrinter printer(PrinterPage{200, 280, false});
    PrinterScope scope(&printer);
    CPrintSheetData record;
    record.automatic = 0;
    record.paperWidth = 400;
    record.paperHeight = 200;
    SetDeviceModeName(record.deviceMode, "Office");
    int settingsAsked = 0;
    // Stands in for the system's printer dialog. It edits the mode it is given and returns whether
    // the user accepted.
    GetPrintSheetPorts().printerSetting = [&](QWidget*, PrinterDeviceMode& mode) {
        ++settingsAsked;
        SetDeviceModeShort(mode, DeviceModeField::kOrientation, DeviceModeField::kLandscape);
        SetDeviceModeName(mode, "Plotter");
        return settingsAsked == 1;  // the second time the user cancels
    };
    CStampaSheet sheet(record, false, TestPapers(), CPrinterList({{"Office", {}, {}, {}}, {"Plotter", {}, {}, {}}}));
    sheet.show();
    sheet.Tabs()->setCurrentIndex(0);
    QTest::mouseClick(sheet.findChild<QPushButton*>("PrintSheetScaleToFullPage"), Qt::LeftButton);
    // The edit shows the new scale with six decimals, so the button has to refresh the text as
    // well as the record.
    EXPECT_EQ(sheet.findChild<QLineEdit*>("PrintSheetScale")->text().toStdString(), "2.000000");
    EXPECT_DOUBLE_EQ(sheet.Edit().Record().paperWidth, 200);
    EXPECT_DOUBLE_EQ(sheet.Edit().Record().paperHeight, 100);
    // For a printed area the tabs are General, Printing area, Printer and Tiling, so index 2 is
    // the printer page.
    sheet.Tabs()->setCurrentIndex(2);
    QTest::mouseClick(sheet.findChild<QPushButton*>("PrintSheetPrinterSetting"), Qt::LeftButton);
    // Lets the rebuilding of the page finish. Widgets found before it may be gone, which is why
    // the page is fetched again below.
    QApplication::processEvents();
    EXPECT_EQ(DeviceModeName(sheet.Edit().Record().deviceMode), "Plotter");
    // The printer page shows the new printer (the page was built again).
    QWidget* printerPage = sheet.Tabs()->currentWidget();
    EXPECT_EQ(printerPage->findChild<QComboBox*>("PrintSheetPrinterName")->currentText().toStdString(), "Plotter");
    QTest::mouseClick(printerPage->findChild<QPushButton*>("PrintSheetPrinterSetting"), Qt::LeftButton);
    EXPECT_EQ(settingsAsked, 2);
    EXPECT_EQ(DeviceModeShort(sheet.Edit().Record().deviceMode, DeviceModeField::kOrientation),
              DeviceModeField::kLandscape);
    // Nothing reaches the record before OK.
    EXPECT_EQ(DeviceModeName(record.deviceMode), "Office");
    QTest::mouseClick(sheet.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(DeviceModeName(record.deviceMode), "Plotter");
    EXPECT_DOUBLE_EQ(record.scale, 2.0);
}

// The file dialog and the bitmap test are both reached through hooks, so the test decides what the
// user picks and whether memory suffices.
TEST(PrintSettingsSheet, TheRasterPageBrowsesForItsFileAndTestsTheBitmap)
{
    PrinterScope scope(nullptr);
    CPrintSheetData record;
    record.automatic = 0;
    record.rasterOutput = 1;
    record.paperWidth = 100;
    record.paperHeight = 50;
    record.rasterFileType = "png";
    std::string proposedType;
    GetPrintSheetPorts().chooseRasterFile = [&](QWidget*, const std::string&, const std::string& type) {
        proposedType = type;
        return std::string("/tmp/out/plan.tif");
    };
    CStampaSheet sheet(record, false, TestPapers(), CPrinterList(std::vector<PrinterListEntry>{}));
    sheet.show();
    // Raster output puts its page last, so the index is taken from the count.
    sheet.Tabs()->setCurrentIndex(sheet.Tabs()->count() - 1);
    QTest::mouseClick(sheet.findChild<QPushButton*>("PrintSheetBrowse"), Qt::LeftButton);
    EXPECT_EQ(proposedType, "png");
    // The file takes the extension of the chosen type.
    EXPECT_EQ(sheet.findChild<QLineEdit*>("PrintSheetRasterFile")->text().toStdString(), "/tmp/out/plan.png");
    EXPECT_EQ(sheet.Edit().Record().rasterFileName, "/tmp/out/plan.png");
    struct Case {
        const char* name;
        int16_t colours;
        bool canMake;
        int id;
        const char* tail;
    };
    // The advice depends on what can still be reduced: 16M colours can go lower, 256 colours can
    // go to black and white, and black and white leaves just the resolution.
    const Case cases[] = {
        {"made", 3, true, 63897, "Test OK!"},
        {"16M colors refused", 3, false, 63898, "- Lower colors number"},
        {"256 colors refused", 2, false, 63898, "- Select Black/White"},
        {"black and white refused", 0, false, 63898, "- Lower DPI\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* colours = sheet.findChild<QComboBox*>("PrintSheetColours");
        colours->setCurrentIndex(c.colours);
        emit colours->activated(c.colours);
        std::vector<int> sizes;
        // The hook refers to variables of this pass of the loop, so it is set anew for each case
        // and removed after the last.
        GetPrintSheetPorts().canMakeRaster = [&](int32_t w, int32_t h, int bits) {
            sizes = {w, h, bits};
            return c.canMake;
        };
        TestReporter().messages.clear();
        QTest::mouseClick(sheet.findChild<QPushButton*>("PrintSheetRasterTest"), Qt::LeftButton);
        // 150 DPI: 100 x 50 mm and two margins of 10 mm.
        const int bits = c.colours == 3 ? 24 : c.colours == 0 ? 1 : 8;
        EXPECT_EQ(sizes, (std::vector<int>{709, 413, bits}));
        ASSERT_EQ(TestReporter().messages.size(), 1u);
        EXPECT_EQ(TestReporter().messages[0].id, c.id);
        const std::string& text = TestReporter().messages[0].text;
        // Compares the end of the message alone, since the text before it is not under test. A
        // text shorter than the tail makes substr throw, which also fails the test.
        EXPECT_EQ(text.substr(text.size() - std::string(c.tail).size()), c.tail);
    }
    // Without the stand-in the test really makes a small bitmap.
    GetPrintSheetPorts().canMakeRaster = nullptr;
    TestReporter().messages.clear();
    QTest::mouseClick(sheet.findChild<QPushButton*>("PrintSheetRasterTest"), Qt::LeftButton);
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 63897);
}

// Overlaps are stored in millimetres but shown in the display unit. The dialog gets 25.4 mm per
// inch, so the default 10 mm appears as 10 / 25.4 = 0.394.
TEST(AdvancedPrintSettings, TheDialogShowsTheDisplayUnitAndWritesTheThreeKeys)
{
    const std::filesystem::path ini = TestHome() / "tiling.ini";
    {
        // Nothing has been written to this file yet, so the values come from the defaults of the
        // reader.
        const TilingSettings defaults = ReadTilingSettings(IniFilePath(ini));
        EXPECT_DOUBLE_EQ(defaults.overlapX, 10.0);
        EXPECT_DOUBLE_EQ(defaults.overlapY, 10.0);
        EXPECT_FALSE(defaults.continuousSheet);
    }
    CAdvancedPrintDialog dialog(nullptr, "in", 25.4, IniFilePath(ini));
    dialog.show();
    EXPECT_EQ(dialog.OverlapXEdit()->text().toStdString(), "0.394");
    TypeInto(dialog.OverlapXEdit(), "1");
    QTest::mouseClick(dialog.ContinuousCheck(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(4, dialog.ContinuousCheck()->height() / 2));
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    // Reads the file with the external crudini program, not the program's own reader, so a mistake
    // shared by writer and reader would not cancel out. The program has to be installed where the
    // tests run.
    const auto crudini = [&](const char* key) {
        std::string out = CommandOutput("crudini --get '" + ini.string() + "' TilingSetting " + key);
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    };
    EXPECT_EQ(crudini("FoglioContinuo"), "1");
    // One inch was typed, hence 25.4.
    EXPECT_EQ(crudini("SovrappX"), "25.40000000");
    // This edit was not touched and keeps its exact 10. Converting the shown text back would give
    // 0.394 x 25.4 = 10.0076.
    EXPECT_EQ(crudini("SovrappY"), "10.00000000");
}
