#include "cam/parts3d/SliceCutting.h"

#include "cam/parts3d/CPartStlSlice.h"
#include "cam/parts3d/CSliceStlOutlines.h"
#include "cam/parts3d/CParts3D.h"
#include "cam/parts3d/CTaperedPart.h"
#include "cam/parts3d/StlPartSections.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "tests/cam/parts3d/SliceShapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <utility>
#include <vector>

using slice_test::TotalArea;

namespace {

// A 40 x 40 x 30 box centred on the Z axis, in three 10 mm slices.
void MakeBoxPart(CPartStlSlice& part)
{
    part.solid.MakeBox(40.0, 40.0, 30.0);
    part.solid.Reset();
    part.PlaceSolid();
    part.SlicesThicknessMM = 10.0;
    part.CreateSlices();
    part.UpdateSliceLevels();
    part.ComputeAllSections();
    part.ApplyMarkersUntapered = 0;
    part.OffsetMoreUntaperedMM = 0.0;
    part.OffsetMoreTaperedMM = 0.0;
    part.TipoSychropoints = 1;
    part.LimitMaxTaperingAngle = 0;
    part.ApplyRefHoleUntapered.fill(0);
}

using Chain = std::vector<std::pair<double, double>>;

// Vertical walls along each chain from z0 to z1: enough for a horizontal cut
// between the two, which meets nothing else.
void AddWalls(CStlSolid& solid, const std::vector<Chain>& chains, double z0, double z1)
{
    for (const Chain& chain : chains) {
        for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
            const auto [ax, ay] = chain[i];
            const auto [bx, by] = chain[i + 1];
            solid.triangles.AddTriangle(C3DPoint(ax, ay, z0), C3DPoint(bx, by, z0), C3DPoint(bx, by, z1));
            solid.triangles.AddTriangle(C3DPoint(ax, ay, z0), C3DPoint(bx, by, z1), C3DPoint(ax, ay, z1));
        }
    }
}

double SectionArea(CSliceStl& s)
{
    return TotalArea(s.Outlines().sectionRegions);
}

}  // namespace

// A slice from 0 to 10 with one inner section at 5: its own section is a
// 10 x 10 square, the inner cut meets a 40 x 40 outline that the slice's own
// clean-up would change. The inner sections keep what the solid shows there.
TEST(SliceCutting, InnerSectionsAreCleanedLightlyAndNeverJoined)
{
    struct Case {
        const char* name;
        std::vector<Chain> inner;
        double ownCleanUpArea;    // the cut at 5 as a slice's own section
        double ownTolerance;      // the join leaves a sliver at each gap
        double innerCleanUpArea;  // the same cut as an inner section
    };
    const Case cases[] = {
        // Its tip lies 0.3 off the line of its neighbours: kept at 0.1, not at 0.5.
        {"a 0.3 mm bump on one side",
         {{{-20, -20}, {0, -20.3}, {20, -20}, {20, 20}, {-20, 20}, {-20, -20}}},
         1600.0,
         0.01,
         1600.0 + 40.0 * 0.3 / 2.0},
        // Two open pieces whose ends are 0.05 apart: joined into the square,
        // or left open and dropped.
        {"two open halves 0.05 apart",
         {{{-20, -20}, {20, -20}, {20, 20}}, {{19.95, 20}, {-20, 20}, {-20, -19.95}}},
         1600.0,
         1.0,
         0.0},
    };
    const Chain ownSquare = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}, {-5, -5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPartStlSlice part;
        part.solid.triangles = C3DTriangleArray();
        AddWalls(part.solid, {ownSquare}, -1.0, 3.0);
        AddWalls(part.solid, c.inner, 4.0, 6.0);
        part.solid.Reset();

        CSliceStl cut;
        cut.height = 5.0;
        EXPECT_TRUE(cut.Compute(part.solid, 0.0, nullptr, SectionOutput::Regions));
        EXPECT_NEAR(SectionArea(cut), c.ownCleanUpArea, c.ownTolerance);
        EXPECT_EQ(cut.Compute(part.solid, 0.0, nullptr, SectionOutput::InnerRegions), c.innerCleanUpArea > 0.0);
        EXPECT_NEAR(SectionArea(cut), c.innerCleanUpArea, 0.01);

        CSliceStl& slice = *part.slices.AddNew();
        slice.height = 0.0;
        slice.ThicknessMM = 10.0;
        ASSERT_TRUE(slice.Compute(part.solid, 0.0, nullptr, SectionOutput::Regions));
        part.ApplyMarkersUntapered = 0;
        part.OffsetMoreUntaperedMM = 0.0;
        part.ApplyRefHoleUntapered.fill(0);
        // Without inner sections the slice is its own square; with one the
        // inner outline covers it.
        part.TipoInterpUntapered = 0;
        BuildUntaperedSlices(part);
        EXPECT_NEAR(TotalArea(slice.Outlines().unitedOutline), 100.0, 0.01);
        part.TipoInterpUntapered = 2;
        BuildUntaperedSlices(part);
        EXPECT_NEAR(TotalArea(slice.Outlines().unitedOutline), std::max(c.innerCleanUpArea, 100.0), 0.01);
    }
}

TEST(SliceCutting, UntaperedOutlinesOfABoxFollowTheSettings)
{
    const double pi = std::numbers::pi;
    struct Case {
        const char* name;
        double offset;
        int markers;
        int hole;
        double expected;
        double tolerance;
    };
    const Case cases[] = {
        {"the section", 0.0, 0, 0, 1600.0, 0.01},
        {"offset 1", 1.0, 0, 0, 1763.14, 0.5},
        {"a 10 x 10 hole at the origin", 0.0, 0, 1, 1500.0, 0.01},
        {"markers of radius 3", 0.0, 1, 0, 1600.0 + 2.0 * pi * 9.0, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPartStlSlice part;
        MakeBoxPart(part);
        ASSERT_EQ(part.slices.GetSize(), 3);
        part.OffsetMoreUntaperedMM = c.offset;
        part.ApplyMarkersUntapered = c.markers;
        part.MarkersUntaperedMM = 3.0;
        part.ApplyRefHoleUntapered[1] = c.hole;
        part.PosRefHoleUntaperedMM[1] = CPoint2D(0.0, 0.0);
        part.WidthRefHoleUntaperedMM[1] = 10.0;
        part.HeightRefHoleUntaperedMM[1] = 10.0;
        BuildUntaperedSlices(part);
        EXPECT_EQ(part.referenceHoles.GetSize(), c.hole);
        for (int s = 0; s < part.slices.GetSize(); ++s) {
            CQVKCurves& outline = part.slices[s].Outlines().untaperedOutline;
            ASSERT_EQ(outline.GetSize(), 1) << s;
            EXPECT_NEAR(TotalArea(outline), c.expected, c.tolerance) << s;
        }
    }
}

TEST(SliceCutting, TaperedPartsOfABoxAreOnePairPerSlice)
{
    CPartStlSlice part;
    MakeBoxPart(part);
    BuildTaperedSlices(part);
    for (int s = 0; s < part.slices.GetSize(); ++s) {
        SCOPED_TRACE(s);
        CSliceStl& slice = part.slices[s];
        CSliceOutlines& o = slice.Outlines();
        EXPECT_EQ(slice.OffsetMoreTaperedLocalMM, 0.0);
        EXPECT_EQ(o.united, 0);
        ASSERT_EQ(o.taperedParts.GetSize(), 1);
        CTaperedPart& p = *o.taperedParts.GetAt(0);
        EXPECT_NEAR(GetArea(p.GetStoredSide(0)), 1600.0, 0.01);
        EXPECT_NEAR(GetArea(p.GetStoredSide(1)), 1600.0, 0.01);
        EXPECT_DOUBLE_EQ(p.m_width, slice.ThicknessMM);
        // Four corners, the one at the start needs no synchro point.
        EXPECT_EQ(p.GetStoredSide(0).GetSyncPoints().size(), 3u);
        EXPECT_EQ(p.GetStoredSide(1).GetSyncPoints().size(), 3u);
    }
    // Forced to untapered: one united outline, used as both faces.
    part.slices[1].ForceToUntapered = 1;
    BuildTapered(part, part.slices[1], &part.slices[0]);
    EXPECT_EQ(part.slices[1].Outlines().united, 1);
    ASSERT_EQ(part.slices[1].Outlines().taperedParts.GetSize(), 1);
}
