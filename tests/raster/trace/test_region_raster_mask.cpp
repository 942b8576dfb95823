// The region raster mask: its cells and picture, strokes and fills, the
// search for a filled cell along a segment, and the filled areas traced back
// into closed curves.

#include "raster/trace/CRegionRasterMask.h"

#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/geometry/path/base/PathObj.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace {

constexpr ColorRef kBlack = DeviceRgb(0, 0, 0);

// The first corner is added again at the end, which closes the polyline. Callers pass the lower
// left corner first, in drawing units with y upwards.
std::unique_ptr<CCurve> Rectangle(double x0, double y0, double x1, double y1)
{
    auto c = std::make_unique<CCurve>(-1);
    c->BeginPolyline(x0, y0);
    c->AddPoint(x1, y0);
    c->AddPoint(x1, y1);
    c->AddPoint(x0, y1);
    c->AddPoint(x0, y0);
    return c;
}

// Counts over the whole picture, border pixels included, so shapes drawn earlier in a test are in
// the number too. The mask must be ready, since the image pointer is null otherwise.
int CountFilled(const CRegionRasterMask& mask)
{
    int n = 0;
    for (int32_t r = 0; r < mask.GetImage()->Height(); ++r)
        for (int32_t c = 0; c < mask.GetImage()->Width(); ++c)
            n += mask.IsFilled(c, r) ? 1 : 0;
    return n;
}

// Goes through the mask's own mapping, so a test can name a place in drawing units and need not
// know that rows run downwards.
bool FilledAt(const CRegionRasterMask& mask, double x, double y)
{
    const CViewMapping& m = mask.GetMapping();
    return mask.IsFilled(m.ToDeviceX(x), m.ToDeviceY(y));
}

// The cell size that these cases expect is the square root of the area divided by the resolution:
// 100 x 25 gives 50 / 50 = 1, and 4 x 400 gives 40 / 10 = 4. Each side then has its length in
// cells plus one pixel, so that both edges have a pixel of their own: 101 x 26 for the first case.
TEST(RegionRasterMask, CellsCoverTheAreaAtTheResolution)
{
    struct Case {
        const char* name;
        CRect2D area;
        int32_t n;
        double cell;
        int32_t width;
        int32_t height;
    } cases[] = {
        {"100 x 25 at 50", CRect2D(0, 25, 100, 0), 50, 1.0, 101, 26},
        {"moved away from the origin", CRect2D(-50, 112.5, 50, 87.5), 50, 1.0, 101, 26},
        {"a square", CRect2D(0, 10, 10, 0), 20, 0.5, 21, 21},
        {"a tall strip", CRect2D(0, 400, 4, 0), 10, 4.0, 2, 101},
    };
    for (const Case& c : cases) {
        CRegionRasterMask mask;
        ASSERT_TRUE(mask.Create(c.n, c.area)) << c.name;
        EXPECT_TRUE(mask.IsReady()) << c.name;
        EXPECT_NE(mask.GetDC(), nullptr) << c.name;
        EXPECT_DOUBLE_EQ(mask.GetCellSize(), c.cell) << c.name;
        ASSERT_NE(mask.GetImage(), nullptr) << c.name;
        EXPECT_EQ(mask.GetImage()->Width(), c.width) << c.name;
        EXPECT_EQ(mask.GetImage()->Height(), c.height) << c.name;
        EXPECT_EQ(mask.GetPixelRect().right, c.width) << c.name;
        EXPECT_EQ(mask.GetPixelRect().bottom, c.height) << c.name;
        // The inner rectangle leaves out a border one pixel wide, and its right and bottom are
        // exclusive. In the strip two pixels wide it has no columns at all, since left and right
        // are both 1.
        EXPECT_EQ(mask.GetInnerRect().left, 1) << c.name;
        EXPECT_EQ(mask.GetInnerRect().top, 1) << c.name;
        EXPECT_EQ(mask.GetInnerRect().right, c.width - 1) << c.name;
        EXPECT_EQ(mask.GetInnerRect().bottom, c.height - 1) << c.name;
        // All white at first; the area's corners land on the corner pixels.
        EXPECT_EQ(CountFilled(mask), 0) << c.name;
        const CViewMapping& m = mask.GetMapping();
        // The top of the area is row 0, so y grows upwards in the drawing and downwards in the
        // picture.
        EXPECT_EQ(m.ToDeviceX(c.area.left), 0) << c.name;
        EXPECT_EQ(m.ToDeviceY(c.area.top), 0) << c.name;
        EXPECT_LE(m.ToDeviceX(c.area.right), c.width - 1) << c.name;
        EXPECT_LE(m.ToDeviceY(c.area.bottom), c.height - 1) << c.name;
    }
}

// Every failed Create must leave the same state as Release: no device, no image, and searches,
// fills and tracing that refuse quietly without adding to their output.
TEST(RegionRasterMask, BadAreasAndResolutionsLeaveItNotReady)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        CRect2D area;
        int32_t n;
    } cases[] = {
        {"no resolution", CRect2D(0, 25, 100, 0), 0}, {"negative resolution", CRect2D(0, 25, 100, 0), -4},
        {"no width", CRect2D(5, 25, 5, 0), 50},       {"upside down", CRect2D(0, 0, 100, 25), 50},
        {"no number", CRect2D(0, nan, 100, 0), 50},   {"too many pixels", CRect2D(0, 1e6, 1e6, 0), 100000},
    };
    for (const Case& c : cases) {
        CRegionRasterMask mask;
        // A mask that was ready is released by a failed Create.
        ASSERT_TRUE(mask.Create(10, CRect2D(0, 10, 10, 0)));
        EXPECT_FALSE(mask.Create(c.n, c.area)) << c.name;
        EXPECT_FALSE(mask.IsReady()) << c.name;
        EXPECT_EQ(mask.GetDC(), nullptr) << c.name;
        EXPECT_EQ(mask.GetImage(), nullptr) << c.name;
        EXPECT_FALSE(mask.FindFilledPoint(CPoint2D(1, 1), CPoint2D(5, 5)).has_value()) << c.name;
        std::unique_ptr<CCurve> square = Rectangle(1, 1, 5, 5);
        EXPECT_FALSE(mask.FillCurve(*square)) << c.name;
        CQVKCurves out;
        EXPECT_FALSE(mask.Vectorise(out, 0, false)) << c.name;
        EXPECT_EQ(out.GetSize(), 0) << c.name;
    }
    CRegionRasterMask mask;
    ASSERT_TRUE(mask.Create(10, CRect2D(0, 10, 10, 0)));
    mask.Release();
    EXPECT_FALSE(mask.IsReady());
    EXPECT_EQ(mask.GetDC(), nullptr);
}

TEST(RegionRasterMask, ArcStepsLeaveTheArcByHalfAPixel)
{
    struct Case {
        const char* name;
        double radiusPixels;
        double sweep;
        double step;
    } cases[] = {
        {"one pixel: capped", 1.0, std::numbers::pi, CRegionRasterMask::kMaxArcStep},
        {"under two pixels counts as one", 1.9, std::numbers::pi, CRegionRasterMask::kMaxArcStep},
        {"no radius", 0.0, 1.0, CRegionRasterMask::kMaxArcStep},
        {"a hundred pixels", 100.0, std::numbers::pi, 2.0 * std::acos(1.0 - 0.005)},
        {"huge arcs keep a thousandth of the sweep", 1e9, 2.0 * std::numbers::pi, 2.0 * std::numbers::pi * 0.001},
        {"the sweep's sign does not count", 100.0, -std::numbers::pi, 2.0 * std::acos(1.0 - 0.005)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CRegionRasterMask::ArcStep(c.radiusPixels, c.sweep), c.step, 1e-12) << c.name;
}

// The cells are one unit wide here, so coordinates can be read as cells. The first stroke uses the
// pen that the mask has after Create; later ones use whatever pen was last set on its device.
TEST(RegionRasterMask, PathsAreStrokedWithTheCallersPen)
{
    CRegionRasterMask mask;
    ASSERT_TRUE(mask.Create(50, CRect2D(0, 25, 100, 0)));
    std::unique_ptr<CCurve> square = Rectangle(10, 5, 30, 20);
    mask.TracePath(*square);
    EXPECT_TRUE(FilledAt(mask, 10, 5));
    EXPECT_TRUE(FilledAt(mask, 20, 5));
    EXPECT_TRUE(FilledAt(mask, 30, 12));
    EXPECT_FALSE(FilledAt(mask, 20, 6));
    EXPECT_FALSE(FilledAt(mask, 20, 12));
    const int thin = CountFilled(mask);
    // The rim of a 20 x 15 rectangle is 70 cells. The two cells of slack leave room for how line
    // ends are drawn.
    EXPECT_NEAR(thin, 2 * 20 + 2 * 15, 2);

    // A pen three cells wide marks the cells on both sides of the line.
    IRenderDevice* dc = mask.GetDC();
    ASSERT_NE(dc, nullptr);
    dc->SetPen(Pen{PenStyle::Solid, 3, kBlack});
    CCurve line(-1);
    line.BeginPolyline(50, 10);
    line.AddPoint(90, 10);
    mask.TracePath(line);
    EXPECT_TRUE(FilledAt(mask, 70, 9));
    EXPECT_TRUE(FilledAt(mask, 70, 11));
    EXPECT_FALSE(FilledAt(mask, 70, 13));

    // An arc segment is followed round; a path of another kind draws nothing.
    CCurve arc(-1);
    arc.BeginPolyline(60, 20);
    arc.AddArc(65, 20, 5, std::numbers::pi, -std::numbers::pi, -1, false);
    dc->SetPen(Pen{PenStyle::Solid, 1, kBlack});
    mask.TracePath(arc);
    EXPECT_TRUE(FilledAt(mask, 65, 25) || FilledAt(mask, 65, 15));
    EXPECT_TRUE(FilledAt(mask, 70, 20));
    const int before = CountFilled(mask);
    CCurve circle(-1);
    circle.MakeCircle(50, 12, 3);
    // The check only means something when the circle is stored as a path of another kind; if it
    // were a polyline it would rightly be drawn.
    if (circle.GetPath() != nullptr && circle.GetPath()->kind != PATH_POLYLINE) {
        mask.TracePath(circle);
        EXPECT_EQ(CountFilled(mask), before);
    }
}

TEST(RegionRasterMask, FillsCoverTheOutlineLessTheIslands)
{
    CRegionRasterMask mask;
    ASSERT_TRUE(mask.Create(50, CRect2D(0, 25, 100, 0)));
    std::unique_ptr<CCurve> square = Rectangle(10, 5, 30, 20);
    EXPECT_TRUE(mask.FillCurve(*square));
    EXPECT_TRUE(FilledAt(mask, 20, 12));
    EXPECT_TRUE(FilledAt(mask, 11, 6));
    EXPECT_FALSE(FilledAt(mask, 31, 12));
    EXPECT_FALSE(FilledAt(mask, 20, 21));
    // The fill includes the outline's own cells, so columns 10 to 30 and rows 5 to 20 count at
    // both ends: 21 x 16 = 336, not the 300 of the plain area.
    EXPECT_EQ(CountFilled(mask), 21 * 16);

    // A region with a hole: the hole stays white, its rim is stroked.
    CCurve region(-1);
    // Placed clear of the first square, since both are drawn into the same mask and the checks
    // below expect white cells inside the hole.
    std::unique_ptr<CCurve> outline = Rectangle(50, 2, 90, 22);
    ASSERT_EQ(MakeRegion(region, *outline, true, false, false), 1);
    std::unique_ptr<CCurve> hole = Rectangle(60, 8, 80, 16);
    ASSERT_EQ(AddIsland(region, *hole, false, false, false), 1);
    EXPECT_TRUE(mask.FillCurve(region));
    EXPECT_TRUE(FilledAt(mask, 55, 12));
    EXPECT_TRUE(FilledAt(mask, 60, 12));
    EXPECT_FALSE(FilledAt(mask, 70, 12));
    EXPECT_FALSE(FilledAt(mask, 61, 9));

    // A circle is filled through its outline.
    CRegionRasterMask round;
    // A new mask is needed because the count below takes in the whole picture.
    ASSERT_TRUE(round.Create(50, CRect2D(0, 25, 100, 0)));
    CCurve circle(-1);
    circle.MakeCircle(50, 12, 10);
    EXPECT_TRUE(round.FillCurve(circle));
    EXPECT_NEAR(CountFilled(round), std::numbers::pi * 100.0, 0.1 * std::numbers::pi * 100.0);
    // This point is inside the circle's bounding box but about 11.3 from its centre, so filling
    // the box instead of the circle would show.
    EXPECT_FALSE(FilledAt(round, 42, 4));

    // Nothing to fill: the last entity decides FillCurves.
    CCurve open(-1);
    open.BeginPolyline(1, 1);
    open.AddPoint(5, 1);
    // The same two curves give false or true depending on which comes last. An empty list has
    // nothing to fill and gives false.
    std::vector<CCurve*> list{square.get(), &open};
    EXPECT_FALSE(mask.FillCurves(list));
    EXPECT_TRUE(mask.FillCurves({&open, square.get()}));
    EXPECT_FALSE(mask.FillCurves({}));
}

// The block covers x from 40 to 60 and y from 5 to 20, so each expected point is where the segment
// first meets one of those edges, or its own start when that is already black. The slanted case
// runs along y = x / 4 and enters at (40, 10).
TEST(RegionRasterMask, SegmentsFindTheFirstFilledCell)
{
    CRegionRasterMask mask;
    ASSERT_TRUE(mask.Create(50, CRect2D(0, 25, 100, 0)));
    std::unique_ptr<CCurve> square = Rectangle(40, 5, 60, 20);
    ASSERT_TRUE(mask.FillCurve(*square));
    // A black pixel on the border row is outside the inner rectangle.
    IRenderDevice* dc = mask.GetDC();
    // Row 0 is y = 25, so this pixel lies right on the path of the border row case, which must
    // still find nothing.
    dc->SetPixel(20, 0, kBlack);
    struct Case {
        const char* name;
        CPoint2D a;
        CPoint2D b;
        std::optional<CPoint2D> found;
        // Far starts carry the accumulator's rounding over many steps.
        double within = 1e-9;
    } cases[] = {
        {"from inside: at once", CPoint2D(50, 12), CPoint2D(90, 12), CPoint2D(50, 12)},
        {"flat from the left", CPoint2D(5, 12), CPoint2D(95, 12), CPoint2D(40, 12)},
        {"flat from the right", CPoint2D(95, 12), CPoint2D(5, 12), CPoint2D(60, 12)},
        {"steep from below", CPoint2D(50, 0), CPoint2D(50, 25), CPoint2D(50, 5)},
        {"steep from above", CPoint2D(45, 25), CPoint2D(45, 0), CPoint2D(45, 20)},
        {"slanted", CPoint2D(0, 0), CPoint2D(100, 25), CPoint2D(40, 10)},
        {"white all the way", CPoint2D(5, 22), CPoint2D(95, 22), std::nullopt},
        {"stops at b", CPoint2D(5, 12), CPoint2D(30, 12), std::nullopt},
        {"the border row is not looked at", CPoint2D(10, 25), CPoint2D(30, 25), std::nullopt},
        {"a and b in one white cell", CPoint2D(5, 12), CPoint2D(5.2, 12.1), std::nullopt},
        {"a and b in one black cell", CPoint2D(50, 12), CPoint2D(50.2, 12.1), CPoint2D(50, 12)},
        // Far points walk only the picture's side.
        {"from far away", CPoint2D(-1e12, 12), CPoint2D(1e12, 12), CPoint2D(40, 12)},
        {"towards far away", CPoint2D(95, 12), CPoint2D(-1e12, 12), CPoint2D(60, 12)},
        {"far away past the picture", CPoint2D(-1e12, 40), CPoint2D(1e12, 40), std::nullopt},
        {"ends before the picture", CPoint2D(-1e12, 12), CPoint2D(-1e6, 12), std::nullopt},
        {"far slanted", CPoint2D(-4e8, -1e8), CPoint2D(4e8, 1e8), CPoint2D(40, 10), 1.0},
    };
    for (const Case& c : cases) {
        const std::optional<CPoint2D> found = mask.FindFilledPoint(c.a, c.b);
        // Both must agree on whether there is a point before either is read; after this the
        // expected one exists whenever the found one does.
        ASSERT_EQ(found.has_value(), c.found.has_value()) << c.name;
        if (found) {
            EXPECT_NEAR(found->x, c.found->x, c.within) << c.name;
            EXPECT_NEAR(found->y, c.found->y, c.within) << c.name;
        }
    }
}

// Tracing runs through cell centres, so the half cell that the fill adds on each side drops out
// again: the block of 21 x 16 cells comes back as 20 x 15 = 300, and the other as 40 x 10 = 400.
TEST(RegionRasterMask, FilledAreasAreTracedIntoClosedCurves)
{
    CRegionRasterMask mask;
    ASSERT_TRUE(mask.Create(50, CRect2D(0, 25, 100, 0)));
    std::unique_ptr<CCurve> square = Rectangle(10, 5, 30, 20);
    ASSERT_TRUE(mask.FillCurve(*square));
    std::unique_ptr<CCurve> other = Rectangle(50, 5, 90, 15);
    ASSERT_TRUE(mask.FillCurve(*other));
    const int filled = CountFilled(mask);
    CQVKCurves out;
    ASSERT_TRUE(mask.Vectorise(out, 0, true));
    // The picture itself is left as it was.
    EXPECT_EQ(CountFilled(mask), filled);
    ASSERT_EQ(out.GetSize(), 2);
    std::vector<double> areas;
    for (int i = 0; i < out.GetSize(); ++i) {
        CCurve* c = out.GetAt(i);
        EXPECT_TRUE(c->IsClosed()) << i;
        areas.push_back(std::abs(GetArea(*c)));
    }
    // Sorted so that the test does not depend on the order in which the curves are found.
    std::sort(areas.begin(), areas.end());
    // Traced through the centres of the boundary cells.
    EXPECT_NEAR(areas[0], 300.0, 1e-6);
    EXPECT_NEAR(areas[1], 400.0, 1e-6);

    // Grown by two cells each way before tracing.
    CQVKCurves grown;
    // Two cells on each side turn 20 x 15 into 24 x 19. The gap between the shapes shrinks from 20
    // cells to 16, so they stay two separate curves.
    ASSERT_TRUE(mask.Vectorise(grown, 2, true));
    ASSERT_EQ(grown.GetSize(), 2);
    double smaller = std::abs(GetArea(*grown.GetAt(0)));
    smaller = std::min(smaller, std::abs(GetArea(*grown.GetAt(1))));
    EXPECT_NEAR(smaller, 24.0 * 19.0, 1e-6);
}

TEST(RegionRasterMask, TheFilterDropsSpecks)
{
    // Half-unit cells: a block of two by three cells traces into a speck
    // narrower than a unit and of less than a unit's area.
    CRegionRasterMask mask;
    ASSERT_TRUE(mask.Create(100, CRect2D(0, 25, 100, 0)));
    ASSERT_DOUBLE_EQ(mask.GetCellSize(), 0.5);
    IRenderDevice* dc = mask.GetDC();
    // Through the cell centres the block is one cell by two, or 0.5 x 1.0 units, with an area of
    // 0.5.
    for (int32_t c = 20; c < 22; ++c)
        for (int32_t r = 20; r < 23; ++r)
            dc->SetPixel(c, r, kBlack);
    CQVKCurves kept;
    ASSERT_TRUE(mask.Vectorise(kept, 0, false));
    ASSERT_EQ(kept.GetSize(), 1);
    EXPECT_GT(std::abs(GetArea(*kept.GetAt(0))), 0.0);
    EXPECT_LT(std::abs(GetArea(*kept.GetAt(0))), CRegionRasterMask::kFilterMinArea);
    CQVKCurves filtered;
    // The return value is still true although the filter leaves no curve: it tells that there was
    // something to trace, so a caller has to look at the output's size as well. Only a mask
    // without filled cells gives false, as the last check shows.
    EXPECT_TRUE(mask.Vectorise(filtered, 0, true));
    EXPECT_EQ(filtered.GetSize(), 0);
    // An empty mask traces nothing.
    CRegionRasterMask empty;
    ASSERT_TRUE(empty.Create(50, CRect2D(0, 25, 100, 0)));
    EXPECT_FALSE(empty.Vectorise(filtered, 0, false));
}

}  // namespace
