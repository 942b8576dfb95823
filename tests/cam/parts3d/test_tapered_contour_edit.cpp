// The sides of a sliced part's tapered part handed out for editing and taken
// back: the counts and kinds that are accepted, island pairing of the edited
// regions, and refusals that leave the part as it was.

#include "cam/parts3d/TaperedContourEdit.h"

#include "cam/parts3d/CPartStlSlice.h"
#include "cam/parts3d/CSliceStlOutlines.h"
#include "cam/parts3d/CParts3D.h"
#include "cam/parts3d/CTaperedPart.h"
#include "cam/parts3d/SliceCutting.h"
#include "cam/parts3d/StlPartSections.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "tests/cam/parts3d/PartShapes.h"
#include "tests/cam/parts3d/SliceShapes.h"
#include "tests/cam/parts3d/SlicedBoxPart.h"

#include <gtest/gtest.h>

namespace {

using slice_test::AddCentredSquare;

// A 40 x 40 x 30 box centred on the Z axis, in three 10 mm slices with their
// tapered parts.
void MakeTaperedBoxPart(CPartStlSlice& part)
{
    slice_test::MakeSlicedBox(part);
    part.OffsetMoreTaperedMM = 0.0;
    part.TipoSychropoints = 2;
    BuildTaperedSlices(part);
}

CTaperedPart& FirstPart(CSliceStl& slice)
{
    return *slice.Outlines().taperedParts.GetAt(0);
}

// Size and area of both sides, to tell an untouched part.
struct SidesPrint {
    double w0, h0, a0, w1, h1, a1;
    bool operator==(const SidesPrint&) const = default;
};

SidesPrint Print(CTaperedPart& part)
{
    const CRect2D b0 = part.GetStoredSide(0).GetExtents();
    const CRect2D b1 = part.GetStoredSide(1).GetExtents();
    return {b0.Width(), b0.Height(), GetArea(part.GetStoredSide(0)),
            b1.Width(), b1.Height(), GetArea(part.GetStoredSide(1))};
}

// A square region of side s centred on the origin with square islands of
// side 8 at the given x centres (in that order).
void AddSquareWithIslands(CQVKCurves& list, double s, std::initializer_list<double> islands)
{
    AddCentredSquare(list, s);
    for (double x : islands)
        parts3d_test::AddSquareIsland(*list.GetAt(list.GetSize() - 1), x - 4.0, -4.0, 8.0);
}

}  // namespace

TEST(TaperedContourEdit, BothSidesGoOutUnlessTheSliceIsForcedUntapered)
{
    CPartStlSlice part;
    MakeTaperedBoxPart(part);
    CSliceStl& slice = part.slices[1];
    ASSERT_EQ(slice.Outlines().taperedParts.GetSize(), 1);
    CQVKCurves out;
    CollectSidesForEditing(slice, FirstPart(slice), out);
    ASSERT_EQ(out.GetSize(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(out.GetAt(i)->GetKind(), CurveKind::Region) << i;
        EXPECT_NEAR(GetArea(*out.GetAt(i)), GetArea(FirstPart(slice).GetStoredSide(i)), 1e-9) << i;
    }
    slice.ForceToUntapered = 1;
    CollectSidesForEditing(slice, FirstPart(slice), out);
    EXPECT_EQ(out.GetSize(), 1);
}

TEST(TaperedContourEdit, TwoEditedRegionsBecomeTheSidesWithTheirIslandsPaired)
{
    CPartStlSlice part;
    MakeTaperedBoxPart(part);
    CSliceStl& slice = part.slices[1];
    CTaperedPart& tapered = FirstPart(slice);
    CQVKCurves edited;
    // Islands left then right at the bottom, right then left at the top.
    AddSquareWithIslands(edited, 50.0, {-12.0, 12.0});
    AddSquareWithIslands(edited, 46.0, {12.0, -12.0});
    ASSERT_TRUE(TakeEditedSides(part, slice, tapered, edited));
    EXPECT_NEAR(tapered.GetStoredSide(0).GetExtents().Width(), 50.0, 1e-9);
    EXPECT_NEAR(tapered.GetStoredSide(1).GetExtents().Width(), 46.0, 1e-9);
    EXPECT_DOUBLE_EQ(tapered.m_width, slice.ThicknessMM);
    ASSERT_EQ(GetIslandCount(tapered.GetStoredSide(0)), 2);
    ASSERT_EQ(GetIslandCount(tapered.GetStoredSide(1)), 2);
    for (int k = 0; k < 2; ++k) {
        const CRect2D i0 = GetIsland(tapered.GetStoredSide(0), k)->GetExtents();
        const CRect2D i1 = GetIsland(tapered.GetStoredSide(1), k)->GetExtents();
        EXPECT_NEAR((i0.left + i0.right) / 2.0, (i1.left + i1.right) / 2.0, 1e-9) << k;
    }
    // The sharp-point synchro points were set again on the new outlines.
    EXPECT_FALSE(tapered.GetStoredSide(0).GetSyncPoints().empty());
    EXPECT_EQ(tapered.GetStoredSide(0).GetSyncPoints().size(), tapered.GetStoredSide(1).GetSyncPoints().size());
}

TEST(TaperedContourEdit, AForcedSliceTakesOneRegionAsBothSides)
{
    CPartStlSlice part;
    MakeTaperedBoxPart(part);
    CSliceStl& slice = part.slices[1];
    slice.ForceToUntapered = 1;
    CTaperedPart& tapered = FirstPart(slice);
    CQVKCurves edited;
    AddCentredSquare(edited, 44.0);
    ASSERT_TRUE(TakeEditedSides(part, slice, tapered, edited));
    EXPECT_NEAR(GetArea(tapered.GetStoredSide(0)), 44.0 * 44.0, 1e-9);
    EXPECT_NEAR(GetArea(tapered.GetStoredSide(1)), 44.0 * 44.0, 1e-9);
}

TEST(TaperedContourEdit, OtherCountsOrKindsLeaveThePartAsItWas)
{
    struct Case {
        const char* name;
        bool forced;
        int regions;
        bool withPolyline;
    };
    const Case cases[] = {
        {"one region deleted", false, 1, false},    {"a region added", false, 3, false},
        {"nothing came back", false, 0, false},     {"a region became a polyline", false, 1, true},
        {"forced: a region added", true, 2, false}, {"forced: a polyline", true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPartStlSlice part;
        MakeTaperedBoxPart(part);
        CSliceStl& slice = part.slices[1];
        slice.ForceToUntapered = c.forced ? 1 : 0;
        CTaperedPart& tapered = FirstPart(slice);
        const SidesPrint before = Print(tapered);
        CQVKCurves edited;
        for (int i = 0; i < c.regions; ++i)
            AddCentredSquare(edited, 30.0 + i);
        if (c.withPolyline) {
            auto polyline = entity_test::Square(-10.0, -10.0, 20.0);
            edited.InsertCurveCopy(polyline.get(), nullptr, -998);
        }
        EXPECT_FALSE(TakeEditedSides(part, slice, tapered, edited));
        EXPECT_TRUE(Print(tapered) == before);
    }
}
