// Print sheets (frames, tiles, the active sheet, the printer's page, stored
// form) and region fills and hatches (alpha, spacing, hatch lines against an
// independent clip, the symbol walk).

#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/drawing/CPrintSheet.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/collection/RegionFill.h"
#include "core/model/styles/CHatchStyle.h"
#include "core/model/collection/CSymbol.h"
#include "core/settings/CColorPalette.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/StringTable.h"
#include "platform/gdi/RecordingDevice.h"
#include "tests/core/model/ModelTestHelpers.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Gives the stored form of a curve as plain bytes, so that two records can be compared whole.
std::vector<uint8_t> RecordBytes(const CCurve& c)
{
    CMioMemFile f;
    c.WriteToMemFile(f);
    return std::vector<uint8_t>(f.Data(), f.Data() + f.GetLength());
}

// A printer service answering with a fixed page, or with none.
class FakePrinter final : public IPrinterService {
public:
    PrinterDeviceMode DefaultDeviceMode() override { return mode; }
    std::optional<PrinterPage> PageFor(const PrinterDeviceMode&) override { return page; }
    PrinterDeviceMode mode{};
    // Left empty, this stands for a missing printer. Tests may assign it while the service is
    // installed, because the scope passes on a pointer and not a copy.
    std::optional<PrinterPage> page;
};

// Installs the service; a page read through a working printer first clears
// what earlier tests left of the once-only message.
class PrinterScope {
public:
    // The current service is read in the initializer list, before the body replaces it.
    explicit PrinterScope(IPrinterService* service) : m_previous(GetPrinterService())
    {
        FakePrinter working;
        working.page = PrinterPage{1.0, 1.0, false};
        SetPrinterService(&working);
        CPrintSheetData().GetPrinterPageSize(true);
        // Must run before the constructor returns, because the service installed until now is a
        // local object that dies there.
        SetPrinterService(service);
    }
    // The service is global, so it has to be put back for later tests. Tests declare the printer
    // before the scope, so the scope is destroyed first and the service never points to a dead
    // printer.
    ~PrinterScope() { SetPrinterService(m_previous); }

private:
    IPrinterService* m_previous;
};

// Counts everything reported since the messages were last cleared, so callers clear the list first
// when they need an exact number.
int CountMessages(int id)
{
    int n = 0;
    for (const ReportedMessage& m : TestReporter().messages)
        n += m.id == id ? 1 : 0;
    return n;
}

TEST(PrintSheet, NewDrawingGetsTheAutomaticDefaultSheet)
{
    struct Case {
        bool withLine;
        CRect2D frame;
    };
    // Rectangles are given as left, top, right, bottom. An empty drawing gets a 10 x 10 frame at
    // the origin, while one with a line gets the extents of that line, -5 to 20 by 2 to 8.
    for (const Case& k : {Case{false, CRect2D(0, 10, 10, 0)}, Case{true, CRect2D(-5, 8, 20, 2)}}) {
        CQVKCurves coll;
        if (k.withLine)
            coll.AddNewCurve(nullptr)->MakeSegment(CPoint2D(-5, 2), CPoint2D(20, 8), CurveKind::Line);
        // The collection holds no sheet yet, so asking for the active one creates it.
        const int32_t id = GetActivePrintSheet(coll, nullptr);
        CCurve* sheet = coll.FindCurveById(id);
        ASSERT_NE(sheet, nullptr);
        const CPrintSheetData* d = GetPrintSheetData(*sheet);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->name, "Default");
        EXPECT_EQ(d->description, "Default printing layout");
        EXPECT_EQ(d->automatic, 1);
        EXPECT_TRUE(IsActivePrintSheet(*sheet));
        EXPECT_TRUE(IsDefaultPrintSheet(*sheet));
        EXPECT_EQ(d->scale, 1.0);
        EXPECT_EQ(sheet->layer, -1);
        const CRect2D r = sheet->GetExtents();
        EXPECT_NEAR(r.left, k.frame.left, 1e-9);
        EXPECT_NEAR(r.right, k.frame.right, 1e-9);
        EXPECT_NEAR(r.bottom, k.frame.bottom, 1e-9);
        EXPECT_NEAR(r.top, k.frame.top, 1e-9);
        // Asked again, the same sheet.
        EXPECT_EQ(GetActivePrintSheet(coll, nullptr), id);
    }
}

TEST(PrintSheet, FixedSheetFramesItsPaperAtItsScale)
{
    struct Case {
        double width, height, scale, degrees, frameW, frameH;
    };
    // The frame is paper size times scale: 210 * 50 = 10500 and 297 * 50 = 14850. Turning by 90
    // degrees swaps the two, and the centre stays in place.
    const Case cases[] = {{210, 297, 50, 0, 10500, 14850}, {210, 297, 50, 90, 14850, 10500}, {100, 50, 1, 0, 100, 50}};
    for (const Case& k : cases) {
        CQVKCurves coll;
        CCurve* c = coll.AddNewCurve(nullptr);
        PrintSheetValues v;
        v.name = "A4";
        v.paperFormat = "A4";
        v.paperWidth = k.width;
        v.paperHeight = k.height;
        v.scale = k.scale;
        v.centre = CPoint2D(1000, 2000);
        v.rotation = k.degrees * std::numbers::pi / 180.0;
        MakePrintSheet(*c, coll, v);
        const CRect2D r = c->GetExtents();
        EXPECT_NEAR(r.Width(), k.frameW, 1e-6) << k.degrees;
        EXPECT_NEAR(r.Height(), k.frameH, 1e-6) << k.degrees;
        EXPECT_NEAR(r.Center().x, 1000, 1e-6);
        EXPECT_NEAR(r.Center().y, 2000, 1e-6);
    }
    // An empty name becomes "Untitled"; an automatic sheet ignores rotation and format.
    CQVKCurves coll;
    coll.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(4, 2), CurveKind::Line);
    CCurve* c = coll.AddNewCurve(nullptr);
    PrintSheetValues v;
    // The expected width of 4 is that of the line from (0, 0) to (4, 2). If the rotation of 1 rad
    // were applied, the extents would differ.
    v.automatic = true;
    v.rotation = 1.0;
    v.paperFormat = "A3";
    MakePrintSheet(*c, coll, v);
    EXPECT_EQ(GetPrintSheetData(*c)->name, "Untitled");
    EXPECT_EQ(GetPrintSheetData(*c)->paperFormat, "");
    EXPECT_NEAR(c->GetExtents().Width(), 4.0, 1e-9);
}

TEST(PrintSheet, OnlyOneSheetStaysActive)
{
    struct Case {
        std::vector<bool> active;
        std::vector<bool> expected;
    };
    // The first sheet flagged active wins and the others are switched off. If none is flagged, the
    // first sheet becomes active, so a collection with sheets ends up with exactly one.
    const Case cases[] = {{{true, true, true}, {true, false, false}},
                          {{false, false}, {true, false}},
                          {{false, true, true}, {false, true, false}}};
    for (const Case& k : cases) {
        CQVKCurves coll;
        std::vector<CCurve*> sheets;
        for (bool on : k.active) {
            CCurve* c = coll.AddNewCurve(nullptr);
            MakeAutomaticPrintSheet(*c, coll, 1.0);
            SetPrintSheetActive(*c, on);
            sheets.push_back(c);
        }
        // Settles the flags for the whole collection at once, so it runs only after each sheet has
        // been made and flagged.
        UpdatePrintSheets(coll, nullptr);
        for (std::size_t i = 0; i < sheets.size(); ++i)
            EXPECT_EQ(IsActivePrintSheet(*sheets[i]), k.expected[i]) << i;
    }
}

TEST(PrintSheet, UniqueNamesCountUp)
{
    CQVKCurves coll;
    // Both the plain name and its first numbered form are taken, so the count has to go on to 2. A
    // name that is still free comes back unchanged.
    for (const char* name : {"Copy", "Copy_1"}) {
        PrintSheetValues v;
        v.name = name;
        MakePrintSheet(*coll.AddNewCurve(nullptr), coll, v);
    }
    EXPECT_EQ(MakeUniquePrintSheetName(coll, "Copy"), "Copy_2");
    EXPECT_EQ(MakeUniquePrintSheetName(coll, "Other"), "Other");
}

TEST(PrintSheet, RasterPixelsFollowTheResolution)
{
    CPrintSheetData d;
    d.paperWidth = 210;
    d.paperHeight = 297;
    d.rasterResolution = 150;
    // Paper sizes are in millimetres and the resolution in dots per inch: 210 / 25.4 * 150 =
    // 1240.2 gives 1240, and 297 / 25.4 * 150 = 1753.9 gives 1754, so values are rounded to the
    // nearest pixel.
    const RasterPixelSizes px = d.GetRasterPixelSizes();
    EXPECT_EQ(px.width, 1240);
    EXPECT_EQ(px.height, 1754);
    EXPECT_EQ(px.marginX, 59);
}

TEST(PrintSheet, PageComesFromThePrinterOrTheStandIn)
{
    FakePrinter printer;
    PrinterScope scope(&printer);
    CPrintSheetData d;
    d.paperWidth = 420;
    d.paperHeight = 297;
    // No printer: 100 x 100 landscape, one message however often asked; a
    // drawing pass reports nothing itself.
    TestReporter().messages.clear();
    // With false the problem is only noted. ReportPendingPrinterProblem then turns it into a
    // message, and the calls after that add no second one.
    PrintPageSize page = d.GetPrinterPageSize(false);
    EXPECT_EQ(CountMessages(IDS_PRINT_DRIVER_PROBLEM), 0);
    EXPECT_TRUE(page.printerMissing);
    EXPECT_EQ(page.width, 100.0);
    EXPECT_EQ(page.height, 100.0);
    EXPECT_TRUE(page.landscape);
    ReportPendingPrinterProblem();
    d.GetPrinterPageSize(true);
    ReportPendingPrinterProblem();
    EXPECT_EQ(CountMessages(IDS_PRINT_DRIVER_PROBLEM), 1);
    // Raster output uses its own page and needs no printer.
    d.rasterOutput = 1;
    // The page is now the sheet's own paper, 420 x 297, and counts as landscape because it is
    // wider than it is high.
    page = d.GetPrinterPageSize(true);
    EXPECT_FALSE(page.printerMissing);
    EXPECT_EQ(page.width, 420.0);
    EXPECT_TRUE(page.landscape);
    // A printer that works.
    d.rasterOutput = 0;
    // Changes the answer of the service already installed. The page size is asked for afresh, so
    // the earlier failure does not stick.
    printer.page = PrinterPage{200.0, 287.0, false};
    page = d.GetPrinterPageSize(true);
    EXPECT_EQ(page.width, 200.0);
    EXPECT_FALSE(page.landscape);
    EXPECT_EQ(CountMessages(IDS_PRINT_DRIVER_PROBLEM), 1);
}

TEST(PrintSheet, TilesCoverTheAreaAndDrawingShowsNoMessage)
{
    FakePrinter printer;
    PrinterScope scope(&printer);
    CQVKCurves coll;
    CCurve* c = coll.AddNewCurve(nullptr);
    PrintSheetValues v;
    v.paperWidth = 250;
    v.paperHeight = 150;
    MakePrintSheet(*c, coll, v);
    // Without overlap each tile advances by a full page: 250 / 100 rounds up to 3 and 150 / 100
    // rounds up to 2. An overlap would shorten the step and could add tiles.
    GetPrintSheetData(*c)->overlapX = GetPrintSheetData(*c)->overlapY = 0.0;
    CRecordingDevice device;
    CViewMapping mapping;
    CDrawContext dc;
    dc.device = &device;
    dc.mapping = &mapping;
    dc.printLayouts = true;
    dc.tiling = true;
    TestReporter().messages.clear();
    EXPECT_EQ(DrawPrintSheet(*c, dc), 1);
    EXPECT_EQ(CountMessages(IDS_PRINT_DRIVER_PROBLEM), 0);
    // 100 x 100 pages over 250 x 150: three across, two down.
    EXPECT_EQ(GetPrintSheetData(*c)->Tiles().GetSize(), 6);
    // The problem noted while drawing comes out only here, once the drawing pass is over.
    ReportPendingPrinterProblem();
    EXPECT_EQ(CountMessages(IDS_PRINT_DRIVER_PROBLEM), 1);
    // Without tiling the tiles go.
    dc.tiling = false;
    // The tiles are kept in the sheet's data between passes, so a pass without tiling has to empty
    // them.
    DrawPrintSheet(*c, dc);
    EXPECT_EQ(GetPrintSheetData(*c)->Tiles().GetSize(), 0);
}

TEST(PrintSheet, RecordRoundTripsByteIdenticalWithTheDeviceModeVerbatim)
{
    FakePrinter printer;
    // Fills the device mode with 3, 10, 17 and so on, wrapping at 256. Since 7 is odd, the pattern
    // repeats only after 256 bytes, so shifted or dropped bytes would show.
    for (std::size_t i = 0; i < printer.mode.size(); ++i)
        printer.mode[i] = static_cast<uint8_t>(i * 7 + 3);
    PrinterScope scope(&printer);
    CQVKCurves coll;
    CCurve* c = coll.AddNewCurve(nullptr);
    PrintSheetValues v;
    v.name = "Sheet";
    v.description = "d";
    v.paperWidth = 210;
    v.paperHeight = 297;
    v.scale = 20;
    v.rotation = 0.25;
    MakePrintSheet(*c, coll, v);
    // Set directly on the sheet data after the sheet is made, and before the record is taken, so
    // that the name is part of the stored bytes.
    GetPrintSheetData(*c)->rasterFileName = "out.tif";
    const std::vector<uint8_t> bytes = RecordBytes(*c);
    CMioMemFile f(bytes, 0);
    CCurve back(-1);
    ASSERT_TRUE(back.ReadFromMemFile(f, nullptr, false));
    // Writing the curve again and comparing all bytes covers every stored field without naming
    // each one. The two checks below show that the values also reached the sheet data.
    EXPECT_EQ(RecordBytes(back), bytes);
    EXPECT_EQ(GetPrintSheetData(back)->deviceMode, printer.mode);
    EXPECT_EQ(GetPrintSheetData(back)->rasterFileName, "out.tif");
    // Every shortened record is refused.
    for (std::size_t cut = 1; cut < bytes.size(); cut += 5) {
        // The cut runs from 1 in steps of 5 and stays below the full length, so each record lacks
        // at least its last byte.
        CMioMemFile s(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)), 0);
        CCurve shortRead(-1);
        EXPECT_FALSE(shortRead.ReadFromMemFile(s, nullptr, false)) << cut;
    }
}

// --- fills and hatches ------------------------------------------------------------------------------

TEST(RegionFill, AlphaAndSpacing)
{
    // The values follow 255 * (100 - t) / 100 with the fraction cut off: 50 gives 127.5 and so
    // 127, and 99 gives 2.55 and so 2.
    const std::pair<int, int> alphas[] = {{50, 127}, {1, 252}, {0, 255}, {99, 2}, {100, 0}};
    for (const auto& [t, a] : alphas)
        EXPECT_EQ(FillAlpha(t), a) << t;
    // Spacing is held to at least 0.1 in size and keeps its sign. Zero has no sign to keep and
    // becomes +0.1.
    const std::pair<double, double> spacings[] = {{0.01, 0.1}, {-0.01, -0.1}, {10.0, 10.0}, {0.1, 0.1}, {0.0, 0.1}};
    for (const auto& [in, out] : spacings)
        EXPECT_DOUBLE_EQ(EffectiveHatchSpacing(in), out) << in;
}

// Builds a region of 100 x 90 units with one rectangular island of 40.6 x 36.5. No edge lies on a
// multiple of 10, so level or upright hatch lines spaced by 10 never run along an edge. Both
// outlines repeat their first point to close.
std::unique_ptr<CCurve> SquareWithIsland()
{
    auto c = std::make_unique<CCurve>(1);
    CPointList outline;
    for (auto [x, y] : {std::pair{1.0, 1.0}, {101.0, 1.0}, {101.0, 91.0}, {1.0, 91.0}, {1.0, 1.0}})
        outline.AddPoint(x, y);
    MakeRegionFromPoints(*c, outline, false, false, false);
    CCurve island(2);
    island.BeginPolyline(21.3, 33.7);
    for (auto [x, y] : {std::pair{61.9, 33.7}, {61.9, 70.2}, {21.3, 70.2}, {21.3, 33.7}})
        island.AddPoint(x, y);
    AddIsland(*c, island, false, false, false);
    return c;
}

TEST(RegionFill, HatchLinesHaveTheLengthOfAnIndependentClip)
{
    auto region = SquareWithIsland();
    ASSERT_EQ(GetIslandCount(*region), 1);
    CDrawContext dc;
    for (const double degrees : {0.0, 30.0, 90.0, 135.0}) {
        CHatchStyle style;
        CHatchLine family;
        family.angle = degrees * std::numbers::pi / 180.0;
        family.deltaY = 10.0;
        style.lines.push_back(family);
        double ours = 0.0;
        // At 0 degrees nine lines, y = 10 to 90, cross the square over 100 units each, and four of
        // them, y = 40 to 70, lose 40.6 to the island: 900 - 162.4 = 737.6.
        for (const HatchRun& run : HatchFamilyRuns(*region, dc, style, style.lines[0]))
            ours += std::hypot(run.to.x - run.from.x, run.to.y - run.from.y);
        // Lines n.p = 10 k through the origin's lattice, clipped by shapely.
        std::ostringstream s;
        // With 17 digits a double passes through text without loss, so both sides work with the
        // same angle. The script's range of k reaches 400 units from the origin, well past the
        // farthest corner at about 136.
        s.precision(17);
        s << "from shapely.geometry import Polygon, LineString\n"
             "import math\n"
             "a = math.radians("
          << degrees
          << ")\n"
             "u = (math.cos(a), math.sin(a)); n = (-u[1], u[0])\n"
             "p = Polygon([(1,1),(101,1),(101,91),(1,91)], [[(21.3,33.7),(61.9,33.7),(61.9,70.2),(21.3,70.2)]])\n"
             "t = 0.0\n"
             "for k in range(-40, 41):\n"
             "    c = (10*k*n[0], 10*k*n[1])\n"
             "    l = LineString([(c[0]-1000*u[0], c[1]-1000*u[1]), (c[0]+1000*u[0], c[1]+1000*u[1])])\n"
             "    t += p.intersection(l).length\n"
             "print(repr(t))\n";
        const std::string out = model_test::RunSystemPython(s.str());
        // Empty output is taken to mean that the library could not be used. The skip leaves the
        // test at once, so no further angle is tried.
        if (out.empty())
            GTEST_SKIP() << "shapely is not available";
        EXPECT_NEAR(ours, std::stod(out), 1e-6) << degrees;
        EXPECT_GT(ours, 0.0);
    }
}

TEST(RegionFill, LinesThroughVerticesAreMovedAndStillPaired)
{
    // A diamond: the middle line runs through two vertices.
    auto c = std::make_unique<CCurve>(1);
    CPointList outline;
    for (auto [x, y] : {std::pair{0.0, -10.0}, {10.0, 0.0}, {0.0, 10.0}, {-10.0, 0.0}, {0.0, -10.0}})
        outline.AddPoint(x, y);
    MakeRegionFromPoints(*c, outline, false, false, false);
    CDrawContext dc;
    CHatchStyle style;
    CHatchLine family;
    family.deltaY = 10.0;
    style.lines.push_back(family);
    // The lines through the tips are moved off them: each gives at most a
    // sliver, never an unpaired crossing.
    double total = 0.0;
    for (const HatchRun& run : HatchFamilyRuns(*c, dc, style, style.lines[0]))
        total += std::hypot(run.to.x - run.from.x, run.to.y - run.from.y);
    // Only the line through the middle counts, with 20 units from (-10, 0) to (10, 0). The lines
    // at the two tips may add no more than the tolerance.
    EXPECT_NEAR(total, 20.0, 1e-4);
}

TEST(RegionFill, SymbolWalkWithStepZeroStampsEachAnchorOnce)
{
    struct Case {
        double step;
        std::size_t expected;
    };
    // Reach 10, lines 2 apart: lines -6 .. 6.
    for (const Case k : {Case{0.0, 13u}, Case{5.0, 13u * 3u}, Case{3.0, 13u * 7u}}) {
        std::vector<CPoint2D> points;
        // Step 5 expects 3 anchors on each of the 13 lines, 39 in all, and step 3 expects 7, or
        // 91. Step 0 needs a rule of its own, because advancing by zero would never reach the end
        // of a line.
        WalkHatchAnchors(CPoint2D(0, 0), CPoint2D(1, 0), CPoint2D(0, 1), 2.0, 0.3, k.step, 0.0, 10.0, points);
        EXPECT_EQ(points.size(), k.expected) << k.step;
        // A set drops equal pairs, so matching sizes prove that no anchor was produced twice.
        std::set<std::pair<double, double>> distinct;
        for (const CPoint2D& p : points)
            distinct.insert({p.x, p.y});
        EXPECT_EQ(distinct.size(), points.size());
    }
}

TEST(RegionFill, FloodFillBlendsTilesAndSkipsTransparentAndTinyRegions)
{
    auto region = SquareWithIsland();
    CRecordingDevice device;
    CViewMapping mapping;
    CDrawContext dc;
    dc.device = &device;
    dc.mapping = &mapping;
    CColorPalette palette;
    dc.palette = &palette;
    struct Case {
        int transparency;
        int32_t minimum;
        bool drawn;
    };
    // Transparency 100 gives alpha 0, so there is nothing to blend. The last case is half
    // transparent and would be drawn, but the minimum size is far larger than the region.
    for (const Case k : {Case{50, 0, true}, Case{0, 0, true}, Case{100, 0, false}, Case{50, 1000000000, false}}) {
        device.Clear();
        SetFillTransparency(*region, static_cast<uint8_t>(k.transparency));
        // This returns a reference to a setting shared beyond this test, which is why it goes back
        // to 0 after the loop.
        MinimumFillSize() = k.minimum;
        DrawRegionFill(*region, dc);
        EXPECT_EQ(!device.Calls().empty(), k.drawn) << k.transparency;
    }
    MinimumFillSize() = 0;
}

TEST(RegionFill, HatchIsBuiltOnceAndReplayedInsideTheRegionClip)
{
    auto region = SquareWithIsland();
    CHatchStyleTable styles;
    CHatchStyle style;
    style.name = "Lines";
    CHatchLine family;
    family.deltaY = 10.0;
    style.lines.push_back(family);
    styles.Add(style);
    SetHatchStyle(*region, 0);
    CRecordingDevice device;
    CViewMapping mapping;
    CDrawContext dc;
    dc.device = &device;
    dc.mapping = &mapping;
    dc.hatchStyles = &styles;
    // The first draw builds the hatch primitives and stores them in the region's data, where the
    // second draw finds them.
    DrawRegionFill(*region, dc);
    const CRegionData* d = GetRegionData(*region);
    ASSERT_NE(d->hatchPrimitives, nullptr);
    const int built = d->hatchPrimitives->GetCount();
    EXPECT_GT(built, 1);
    const std::size_t firstCalls = device.Calls().size();
    DrawRegionFill(*region, dc);
    EXPECT_EQ(d->hatchPrimitives->GetCount(), built);
    // The device keeps the calls of both draws, so the total must grow by more than half the
    // number of primitives. An unchanged primitive count alone would not show that the second draw
    // put anything out.
    EXPECT_GT(device.Calls().size(), firstCalls + static_cast<std::size_t>(built) / 2);
    // A style index beyond the table draws nothing; a geometry change rebuilds.
    device.Clear();
    // The table holds a single style at index 0, so index 5 finds none.
    SetHatchStyle(*region, 5);
    region->InvalidateCache();
    DrawRegionFill(*region, dc);
    EXPECT_TRUE(device.Calls().empty());
}

TEST(PrintSheet, HiddenSheetsKeepOnlyTheFirstActiveOneOfAPass)
{
    CQVKCurves coll;
    CCurve* first = coll.AddNewCurve(nullptr);
    CCurve* second = coll.AddNewCurve(nullptr);
    MakeAutomaticPrintSheet(*first, coll, 1.0);
    MakeAutomaticPrintSheet(*second, coll, 1.0);
    CRecordingDevice device;
    CViewMapping mapping;
    CDrawContext dc;
    dc.device = &device;
    dc.mapping = &mapping;
    // Layouts are hidden, so the call returns 0 and records nothing, but it still settles which
    // sheet is active. The context carries the id of the first active sheet to the next call, and
    // the second sheet ends up inactive.
    EXPECT_EQ(DrawPrintSheet(*first, dc), 0);
    EXPECT_EQ(DrawPrintSheet(*second, dc), 0);
    EXPECT_EQ(dc.activeSheetId, first->id);
    EXPECT_TRUE(IsActivePrintSheet(*first));
    EXPECT_FALSE(IsActivePrintSheet(*second));
    EXPECT_TRUE(device.Calls().empty());
    // Shown, the frame is drawn and the sheet selected with grips.
    dc.printLayouts = true;
    EXPECT_EQ(DrawPrintSheet(*first, dc), 1);
    // Drawing a visible active sheet also changes the curve's selection state, not only the
    // device.
    EXPECT_TRUE(first->IsSelectedWithGrips());
    EXPECT_FALSE(device.Calls().empty());
}

TEST(RegionFill, SymbolsAreStampedOnLatticesAndAlongLines)
{
    auto region = SquareWithIsland();
    // Makes a new symbol on each call, so the cases do not share one.
    auto dot = [] {
        auto symbol = std::make_unique<CSymbol>();
        symbol->name = "Dot";
        symbol->curves.AddNewCurve(nullptr)->MakeCircle(0, 0, 1);
        return symbol;
    };
    struct Case {
        bool lattice;
        double step;
    };
    // Both ways of placing symbols are tried with a normal step and with step 0, which must still
    // produce stamps.
    for (const Case k : {Case{true, 20.0}, Case{true, 0.0}, Case{false, 15.0}, Case{false, 0.0}}) {
        CHatchStyleTable styles;
        CHatchStyle style;
        style.name = "Symbols";
        if (k.lattice) {
            CHatchSymbolPattern pattern;
            pattern.symbol = dot();
            pattern.deltaX = k.step;
            pattern.deltaY = 20.0;
            style.symbolPatterns.push_back(pattern);
        } else {
            CHatchLine family;
            family.deltaY = 20.0;
            CLinePatternSymbol element;
            element.symbol = dot();
            element.spacing = k.step;
            family.linePattern.symbols.push_back(element);
            style.lines.push_back(family);
        }
        styles.Add(style);
        SetHatchStyle(*region, 0);
        // The region is reused and its style index is 0 in every case, although the table behind
        // it changes. Dropping the cache keeps a case from replaying the hatch of the one before.
        region->InvalidateCache();
        CRecordingDevice device;
        CViewMapping mapping;
        CDrawContext dc;
        dc.device = &device;
        dc.mapping = &mapping;
        dc.hatchStyles = &styles;
        DrawRegionFill(*region, dc);
        int stamps = 0;
        // Each stamped symbol is recognised by a TransparentBlt call, so other drawing calls do
        // not enter the count.
        for (const std::string& call : device.Calls())
            stamps += call.rfind("TransparentBlt", 0) == 0 ? 1 : 0;
        EXPECT_GT(stamps, 0) << k.lattice << " " << k.step;
        // A lattice with step 0 stands its symbols 1.0 apart: about a hundred
        // along each of its five rows over the region.
        if (k.lattice && k.step == 0.0) {
            EXPECT_GT(stamps, 400);
        }
    }
}

TEST(RegionFill, ClipIsTheOutlineLessTheIslandsAndTheDeviceClip)
{
    auto region = SquareWithIsland();
    auto count = [](const CRecordingDevice& d, const std::string& name) {
        int n = 0;
        for (const std::string& call : d.Calls())
            n += call.rfind(name, 0) == 0 ? 1 : 0;
        return n;
    };
    struct Case {
        bool deviceClip;
        bool rotated;
        int clipPaths;
        int clipRects;
    };
    // The outline and the one island take a clip path each. An upright device clip adds a
    // rectangle, while under a rotated view it becomes a third path, since a turned rectangle no
    // longer has sides along the axes.
    for (const Case k : {Case{false, false, 2, 0}, Case{true, false, 2, 1}, Case{true, true, 3, 0}}) {
        CRecordingDevice device;
        CViewMapping mapping;
        CDrawContext dc;
        dc.device = &device;
        dc.mapping = &mapping;
        const DeviceRect clip{0, 0, 50, 40};
        // The context holds only a pointer, so the rectangle must live until ClipToRegion has
        // returned.
        dc.deviceClip = k.deviceClip ? &clip : nullptr;
        dc.viewRotation = k.rotated;
        // Set in every case, but it counts only with viewRotation on: the second case has the
        // angle too and still expects a plain rectangle.
        dc.rotationAngle = 0.3;
        EXPECT_EQ(ClipToRegion(*region, dc), 1);
        EXPECT_EQ(count(device, "SelectClipPath"), k.clipPaths);
        EXPECT_EQ(count(device, "IntersectClipRect"), k.clipRects);
    }
}

}  // namespace

// Both passes use one context, which remembers the active sheet's id from the first pass. The
// second pass must follow the flag on the sheets, or the remembered id would undo the change made
// in between.
TEST(PrintSheet, ASheetMadeActiveBetweenTwoPassesStaysActive)
{
    CQVKCurves coll;
    CCurve* first = coll.AddNewCurve(nullptr);
    CCurve* second = coll.AddNewCurve(nullptr);
    MakeAutomaticPrintSheet(*first, coll, 1.0);
    MakeAutomaticPrintSheet(*second, coll, 1.0);
    SetActivePrintSheet(coll, first->id);
    CRecordingDevice device;
    CViewMapping mapping;
    CDrawContext dc;
    dc.device = &device;
    dc.mapping = &mapping;
    ASSERT_TRUE(dc.Begin());
    coll.DrawAll(dc);
    EXPECT_EQ(dc.activeSheetId, first->id);
    // The user makes the other layout current; the next pass of the same context keeps it.
    SetActivePrintSheet(coll, second->id);
    // Runs before End, so the context is not started anew and still holds the first sheet's id
    // when this pass begins.
    coll.DrawAll(dc);
    dc.End();
    EXPECT_EQ(dc.activeSheetId, second->id);
    EXPECT_FALSE(IsActivePrintSheet(*first));
    EXPECT_TRUE(IsActivePrintSheet(*second));
}
