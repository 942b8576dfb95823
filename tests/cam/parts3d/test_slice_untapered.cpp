/*
 * Checks how the section contours of a slice become its untapered outline. Repeated contours are
 * dropped and the rest united, the result is offset, half discs are added where it crosses an
 * axis, and the reference holes are cut out. BuildBoxOutline runs this whole chain on one square,
 * with the hole regions built first because the outline step takes them as input; other tests call
 * MergeOutlines, AddMarkers or BuildReferenceHoleRegions alone. Areas are compared with plain
 * formulas and, where it is installed, with shapely.
 */
#include "cam/parts3d/SliceUntapered.h"

#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "tests/cam/parts3d/SliceShapes.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <sstream>
#include <memory>
#include <string>

using slice_test::AddCentredSquare;
using slice_test::AddRect;
using slice_test::TotalArea;

namespace {

// The result of each stage is kept, so that a test can look at the offset outline before markers
// and holes have changed it.
struct Built {
    CQVKCurves united, offset, marked, untapered, holes;
};

// The untapered outline of the 40 x 40 section of a box centred on the axes.
void BuildBoxOutline(const UntaperedSettings& settings, Built& b)
{
    CQVKCurves work;
    AddCentredSquare(work, 40.0);
    BuildReferenceHoleRegions(settings, b.holes);
    // The four lists in braces are filled in place, and the tests read them from b afterwards.
    BuildUntaperedOutline(work, settings, b.holes, {b.united, b.offset, b.marked, b.untapered});
}

}  // namespace

TEST(SliceUntapered, BoxOutlineAreasFollowOffsetMarkersAndHoles)
{
    const double pi = std::numbers::pi;
    struct Case {
        const char* name;
        double offset;
        int markers;
        double markerRadius;
        int hole;
        double expected;
        double tolerance;
    };
    // The offset case adds 160 for the sides and four quarter circles of radius 1, together pi. A
    // marker sits at each of the four axis crossings with half its disc outside, so radius 3 adds
    // 2 x pi x 9, about 56.5. An offset of 0.05 would add about 8 if it were applied, far outside
    // the tolerance.
    const Case cases[] = {
        {"plain section", 0.0, 0, 3.0, 0, 1600.0, 0.01},
        {"offset below the minimum is none", 0.05, 0, 3.0, 0, 1600.0, 0.01},
        {"offset 1 grows by sides and round corners", 1.0, 0, 3.0, 0, 1600.0 + 160.0 + pi, 0.5},
        {"10 x 10 hole at the origin", 0.0, 0, 3.0, 1, 1500.0, 0.01},
        {"markers of radius 3: four half discs", 0.0, 1, 3.0, 0, 1600.0 + 2.0 * pi * 9.0, 0.5},
        {"marker radius below 2 is 2", 0.0, 1, 0.5, 0, 1600.0 + 2.0 * pi * 4.0, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UntaperedSettings settings;
        settings.offsetMM = c.offset;
        settings.applyMarkers = c.markers;
        settings.markersMM = c.markerRadius;
        // The hole's place and size are left at their defaults, which have to be 10 x 10 at the
        // origin for the expected 1500.
        settings.holes[2].apply = c.hole;
        Built b;
        BuildBoxOutline(settings, b);
        ASSERT_EQ(b.untapered.GetSize(), 1);
        EXPECT_NEAR(TotalArea(b.untapered), c.expected, c.tolerance);
        EXPECT_EQ(GetFillColor(*b.untapered.GetAt(0)), kUntaperedFillColor);
        // The field hole is 0 or 1, so it is also the number of islands to expect.
        EXPECT_EQ(GetIslandCount(*b.untapered.GetAt(0)), c.hole);
    }
}

TEST(SliceUntapered, OffsetMatchesShapelyBuffer)
{
    // A non-zero exit status means that python or the module cannot be used, and the test is
    // skipped rather than failed.
    if (std::system("/usr/bin/python3 -c 'import shapely' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "shapely not available";
    const std::string out = CommandOutput(
        "/usr/bin/python3 -c \"from shapely.geometry import box; print(box(-20, -20, 20, 20).buffer(1, 64).area)\"");
    std::istringstream in(out);
    double expected = 0.0;
    ASSERT_TRUE(in >> expected) << out;
    // Guards the reference itself: 1600 + 160 + pi is 1763.14, and 64 segments per quarter circle
    // come within 0.01 of it.
    EXPECT_NEAR(expected, 1763.14, 0.01);
    UntaperedSettings settings;
    settings.offsetMM = 1.0;
    Built b;
    BuildBoxOutline(settings, b);
    EXPECT_NEAR(TotalArea(b.offset), expected, 0.5);
}

TEST(SliceUntapered, HolesAreCentredOnTheirPositionAndOnlyWhenApplied)
{
    UntaperedSettings settings;
    // The values are apply, centre x and y, width and height: 5 plus or minus 2 gives 3 to 7, and
    // -5 plus or minus 3 gives -8 to -2.
    settings.holes[0] = {1, 5.0, -5.0, 4.0, 6.0};
    settings.holes[1] = {0, 0.0, 0.0, 10.0, 10.0};
    settings.holes[3] = {1, -10.0, 10.0, 2.0, 2.0};
    CQVKCurves holes;
    BuildReferenceHoleRegions(settings, holes);
    // Slot 1 is switched off and leaves no gap, so the list holds two regions for slots 0 and 3.
    ASSERT_EQ(holes.GetSize(), 2);
    const CRect2D first = holes.GetAt(0)->GetExtents();
    EXPECT_NEAR(first.left, 3.0, 1e-9);
    EXPECT_NEAR(first.right, 7.0, 1e-9);
    EXPECT_NEAR(first.bottom, -8.0, 1e-9);
    EXPECT_NEAR(first.top, -2.0, 1e-9);
    EXPECT_NEAR(TotalArea(holes), 24.0 + 4.0, 1e-9);
}

TEST(SliceUntapered, MergeDropsRepeatedContoursAndUnitesTheRest)
{
    // Own section, the same section again within 0.5, and the section above
    // shifted so that the two overlap.
    CQVKCurves work;
    AddCentredSquare(work, 40.0);
    AddRect(work, -20.2, -20.0, 20.0, 20.3);
    CQVKCurves united;
    MergeOutlines(work, united);
    ASSERT_EQ(united.GetSize(), 1);
    // Uniting the two would give 40.2 x 40.3, about 1620, so 1600 shows that the second contour
    // was dropped and the first one kept.
    EXPECT_NEAR(TotalArea(united), 1600.0, 0.01);

    AddRect(work, 0.0, 0.0, 30.0, 30.0);
    united.RemoveAllCurves();
    MergeOutlines(work, united);
    ASSERT_EQ(united.GetSize(), 1);
    // The new square covers the quarter from 0 to 20 on both axes, which is counted once: 400 is
    // taken off.
    EXPECT_NEAR(TotalArea(united), 1600.0 + 900.0 - 400.0, 0.01);

    CQVKCurves empty, none;
    MergeOutlines(empty, none);
    EXPECT_EQ(none.GetSize(), 0);
}

// Repeats are the same contour in the same place: a ring a little larger
// than the one below it is kept (the union covers it), and two equal legs
// side by side are both kept.
TEST(SliceUntapered, MergeKeepsNearRingsAndEqualContoursElsewhere)
{
    const auto ring = [](CQVKCurves& list, double r, double cx) {
        constexpr int kSides = 1000;
        auto polyline = std::make_unique<CCurve>(1);
        polyline->BeginPolyline(cx + r, 0.0);
        for (int i = 1; i <= kSides; ++i) {
            // The remainder makes the last angle exactly 0, so the ring ends on its very first
            // point and is closed without a rounding gap.
            const double a = 2.0 * std::numbers::pi * (i % kSides) / kSides;
            polyline->AddPoint(cx + r * std::cos(a), r * std::sin(a));
        }
        CCurve* region = list.AddNewCurve(nullptr);
        ASSERT_EQ(MakeRegion(*region, *polyline, true, false, false), 1);
    };
    // Area of a 1000-sided polygon of radius 1, about 3.14157; times the radius squared it gives
    // the exact area of a ring.
    const double polygon = 1000.0 / 2.0 * std::sin(2.0 * std::numbers::pi / 1000.0);
    CQVKCurves work;
    ring(work, 30.0, 0.0);
    ring(work, 30.4, 0.0);
    CQVKCurves united;
    MergeOutlines(work, united);
    ASSERT_EQ(united.GetSize(), 1);
    // The boxes of the two rings differ by 0.4 on each side, which is under 0.5, yet the larger
    // ring must survive: its area is about 2903 against 2827.
    EXPECT_NEAR(TotalArea(united), polygon * 30.4 * 30.4, 0.01);

    // The same ring within 0.5 is still a repeat.
    CQVKCurves again, one;
    ring(again, 30.0, 0.0);
    ring(again, 30.0, 0.2);
    MergeOutlines(again, one);
    ASSERT_EQ(one.GetSize(), 1);
    EXPECT_NEAR(TotalArea(one), polygon * 900.0, 0.01);

    CQVKCurves legs, both;
    AddRect(legs, 0.0, 0.0, 10.0, 10.0);
    AddRect(legs, 50.0, 0.0, 60.0, 10.0);
    MergeOutlines(legs, both);
    EXPECT_NEAR(TotalArea(both), 200.0, 1e-6);
}

TEST(SliceUntapered, MarkersOnlyWhereAnOutlineCrossesAnAxis)
{
    // One region astride the Y axis only (two markers on it), one far from
    // both axes (kept as it is).
    CQVKCurves offset, marked;
    AddRect(offset, -10.0, 10.0, 10.0, 30.0);
    AddRect(offset, 50.0, 50.0, 60.0, 60.0);
    UntaperedSettings settings;
    settings.applyMarkers = 1;
    settings.markersMM = 3.0;
    AddMarkers(offset, settings, marked);
    ASSERT_EQ(marked.GetSize(), 2);
    // The first region crosses the Y axis at y = 10 and y = 30, and two half discs of radius 3 add
    // pi x 9.
    EXPECT_NEAR(TotalArea(marked), 400.0 + 100.0 + std::numbers::pi * 9.0, 0.5);
    const CRect2D box = marked.GetAt(0)->GetExtents();
    // The half discs reach 3 mm beyond these crossings, to 33 and to 7.
    EXPECT_NEAR(box.top, 33.0, 1e-6);
    EXPECT_NEAR(box.bottom, 7.0, 1e-6);
}
