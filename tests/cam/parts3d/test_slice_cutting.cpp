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

#include <numbers>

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

}  // namespace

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
        EXPECT_NEAR(p.GetStoredSide(0).GetArea(), 1600.0, 0.01);
        EXPECT_NEAR(p.GetStoredSide(1).GetArea(), 1600.0, 0.01);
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
