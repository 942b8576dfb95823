// Lightening holes: fitting a free hole, its bars, rectangles and ellipses,
// mirrors, corner rounding and applying the holes to part regions.

#include "core/model/parts/LighteningHoles.h"

#include "ModelTestHelpers.h"
#include "core/model/entities/CRegion.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Lets a missing entity fail a kind comparison instead of crashing the test.
int16_t GetKindOrEmpty(const CCurve* e)
{
    return e ? e->GetKind() : CurveKind::Empty;
}

// A failed ASSERT leaves just this helper, not the test that called it, so the caller would go on
// without its square.
void SquareRegion(CQVKCurves& c, double x, double y, double side)
{
    ASSERT_EQ(GetKindOrEmpty(model_test::AppendSquareRegion(c, x, y, side)), CurveKind::Region);
}

// Gives an empty list when the outline has no smart shape data, so callers check the size before
// they index it.
std::vector<CPoint2D> Corners(const CLighteningHole& hole)
{
    std::vector<CPoint2D> out;
    if (const CSmartShapeData* shape = hole.outline.GetSmartShapeData())
        for (const auto& p : shape->corners)
            out.push_back(*p);
    return out;
}

TEST(LighteningHole, FreeHolesShrinkTowardsTheirTallerSide)
{
    // The corners run from bottom left to bottom right, top right and top left. A side shorter
    // than the thickness is pulled towards the taller one, and its new top corner stays on the
    // sloping top edge. With heights 10 and 4, a width of 20 and thickness 10, the right side
    // moves to x = 13.2, where the top is 10 - 6 / 20 * 13.2 = 6.04. That is still below 10, yet
    // the hole is accepted after this one pull.
    struct Case {
        const char* name;
        CPoint2D c[4];
        double t;
        int result;
        CPoint2D fitted[4];
    } cases[] = {
        {"both sides high enough", {{0, 0}, {20, 0}, {20, 4}, {0, 10}}, 3.0, 1, {{0, 0}, {20, 0}, {20, 4}, {0, 10}}},
        {"right side pulled in once",
         {{0, 0}, {20, 0}, {20, 4}, {0, 10}},
         10.0,
         1,
         {{0, 0}, {13.2, 0}, {13.2, 6.04}, {0, 10}}},
        {"left side pulled in once",
         {{0, 0}, {20, 0}, {20, 10}, {0, 4}},
         10.0,
         1,
         {{6.8, 0}, {20, 0}, {20, 10}, {6.8, 6.04}}},
        {"too narrow after one pull", {{0, 0}, {12, 0}, {12, 2}, {0, 10}}, 10.0, 0, {}},
        {"narrower than the thickness", {{0, 0}, {5, 0}, {5, 10}, {0, 10}}, 10.0, 0, {}},
        {"both sides too low", {{0, 0}, {40, 0}, {40, 4}, {0, 4}}, 10.0, 0, {}},
    };
    for (const Case& c : cases) {
        CLighteningHole hole;
        EXPECT_EQ(hole.FitFreeHole(c.c[0], c.c[1], c.c[2], c.c[3], c.t, HoleBars::Simple), c.result) << c.name;
        // The kind and thickness are stored even when the fit is refused.
        EXPECT_EQ(hole.kind, HoleKind::Free) << c.name;
        EXPECT_EQ(hole.thickness, c.t) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(hole.regions.GetSize(), 0) << c.name;
            // A refused case has no fitted corners to compare with, only the promise that no
            // region was left behind.
            continue;
        }
        const std::vector<CPoint2D> corners = Corners(hole);
        ASSERT_EQ(corners.size(), 4u) << c.name;
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(corners[static_cast<std::size_t>(k)].x, c.fitted[k].x, 1e-9) << c.name << " corner " << k;
            EXPECT_NEAR(corners[static_cast<std::size_t>(k)].y, c.fitted[k].y, 1e-9) << c.name << " corner " << k;
        }
        EXPECT_TRUE(hole.valid) << c.name;
        EXPECT_EQ(hole.regions.GetSize(), 1) << c.name;
        EXPECT_EQ(hole.curves.GetSize(), 1) << c.name;
        EXPECT_GT(hole.savedArea, 0.0) << c.name;
    }
}

TEST(LighteningHole, BarsCutTheHoleIntoPieces)
{
    struct Case {
        int32_t type;
        int pieces;
    } cases[] = {{HoleBars::Simple, 1},     {HoleBars::Diagonal45, 2},  {HoleBars::Diagonal135, 2},
                 {HoleBars::Horizontal, 2}, {HoleBars::Vertical, 2},    {HoleBars::CrossedAngled, 4},
                 {HoleBars::Crossed, 4},    {HoleBars::CrossedFull, 8}, {HoleBars::Diamond, 5}};
    // Set by the Simple case, which must stay first in the table: the other cases compare with it,
    // and against 0 they would all fail.
    double simpleArea = 0.0;
    for (const Case& c : cases) {
        CLighteningHole hole;
        ASSERT_EQ(hole.FitFreeHole(CPoint2D(0, 0), CPoint2D(40, 0), CPoint2D(40, 40), CPoint2D(0, 40), 2.0, c.type), 1)
            << c.type;
        EXPECT_EQ(hole.regions.GetSize(), c.pieces) << c.type;
        EXPECT_EQ(hole.curves.GetSize(), c.pieces) << c.type;
        if (c.type == HoleBars::Simple) {
            simpleArea = hole.savedArea;
        } else {
            // The bars keep their material, so the divided hole saves less area than the open one.
            EXPECT_LT(hole.savedArea, simpleArea) << c.type;
        }
        for (int i = 0; i < hole.regions.GetSize(); ++i) {
            EXPECT_EQ(GetFillColor(*hole.regions.GetAt(i)), kHoleFillColor);
            // The curves are indexed by region number, which relies on one closed outline for each
            // region, in equal numbers.
            EXPECT_TRUE(hole.curves.GetAt(i)->IsClosed());
        }
    }
}

TEST(LighteningHole, RectanglesAndEllipsesAndTheirMirrors)
{
    struct Case {
        const char* name;
        HoleKind kind;
        bool mx, my;
        int regions;
        // Each copy adds the area of one shape: 20 * 10 = 200 for a rectangle, and pi * 10 * 5,
        // about 157, for an ellipse, whose width and height are full axes and so are halved.
        double area;
    } cases[] = {
        {"rectangle", HoleKind::Rectangle, false, false, 1, 200.0},
        {"rectangle mirrored in x", HoleKind::Rectangle, true, false, 2, 400.0},
        {"rectangle mirrored in y", HoleKind::Rectangle, false, true, 2, 400.0},
        {"rectangle mirrored both ways", HoleKind::Rectangle, true, true, 4, 800.0},
        {"ellipse", HoleKind::Ellipse, false, false, 1, std::numbers::pi * 10.0 * 5.0},
        {"ellipse mirrored both ways", HoleKind::Ellipse, true, true, 4, 4.0 * std::numbers::pi * 10.0 * 5.0},
    };
    for (const Case& c : cases) {
        CLighteningHole hole;
        hole.mirrorX = c.mx;
        hole.mirrorY = c.my;
        // The mirror settings come before the shape is set, because that call builds the regions
        // together with their copies.
        hole.mirrorCentre = CPoint2D(50, 50);
        const CPoint2D centre(20, 30);
        if (c.kind == HoleKind::Rectangle)
            EXPECT_EQ(hole.SetRectangle(centre, 20, 10, 0.0), 1);
        else
            EXPECT_EQ(hole.SetEllipse(centre, 20, 10, 0.0), 1);
        EXPECT_EQ(hole.outlineAsFrame, c.kind == HoleKind::Rectangle) << c.name;
        ASSERT_EQ(hole.regions.GetSize(), c.regions) << c.name;
        EXPECT_NEAR(hole.savedArea, c.area, c.area * 0.01) << c.name;
        // Each copy lies mirrored about the centre lines.
        std::vector<CPoint2D> centres;
        // The order of the regions matters below: the original is first, the copy mirrored in x
        // second, and the last one is mirrored in y. About (50, 50) the centre (20, 30) gives x =
        // 2 * 50 - 20 = 80 and y = 2 * 50 - 30 = 70.
        for (int i = 0; i < hole.regions.GetSize(); ++i)
            centres.push_back(hole.regions.GetAt(i)->GetExtents().Center());
        EXPECT_NEAR(centres[0].x, 20.0, 1e-6) << c.name;
        if (c.mx) {
            EXPECT_NEAR(centres[1].x, 80.0, 1e-6) << c.name;
        }
        if (c.my) {
            EXPECT_NEAR(centres.back().y, 70.0, 1e-6) << c.name;
        }
        // Syncing reads back what was set.
        hole.width = hole.height = hole.angle = 0.0;
        hole.SyncFromOutline();
        EXPECT_NEAR(hole.width, 20.0, 1e-9) << c.name;
        EXPECT_NEAR(hole.height, 10.0, 1e-9) << c.name;
        EXPECT_NEAR(hole.centre.x, 20.0, 1e-9) << c.name;
    }
}

TEST(LighteningHole, TurnedRectanglesKeepTheirArea)
{
    CLighteningHole hole;
    hole.SetRectangle(CPoint2D(0, 0), 20, 10, std::numbers::pi / 6);
    ASSERT_EQ(hole.regions.GetSize(), 1);
    EXPECT_NEAR(hole.savedArea, 200.0, 1e-6);
    const CRect2D box = hole.regions.GetAt(0)->GetExtents();
    // The box of a turned rectangle takes a share of both sides: 20 * cos 30 + 10 * sin 30
    // degrees, about 17.32 + 5 = 22.32. This shows that the angle is in radians and was really
    // applied.
    EXPECT_NEAR(box.Width(), 20 * std::cos(std::numbers::pi / 6) + 10 * std::sin(std::numbers::pi / 6), 1e-6);
}

TEST(LighteningHole, SymmetryRefitsOnlyFreeHoles)
{
    CLighteningHole rect;
    rect.SetRectangle(CPoint2D(0, 0), 20, 10, 0.0);
    // A rectangle has no free corners to fit again, so the request is answered with 0.
    EXPECT_EQ(rect.SetSymmetry(HoleSymmetry::Both), 0);
    CLighteningHole hole;
    ASSERT_EQ(hole.FitFreeHole(CPoint2D(0, 0), CPoint2D(20, 0), CPoint2D(20, 4), CPoint2D(0, 10), 3.0, 0), 1);
    // A new symmetry fits the hole again on its box about its centre.
    EXPECT_EQ(hole.SetSymmetry(HoleSymmetry::Vertical), 1);
    EXPECT_EQ(hole.symmetry, HoleSymmetry::Vertical);
    // The symmetry is held both in the hole and in its outline's shape data, and the two have to
    // agree.
    EXPECT_EQ(hole.outline.GetSmartShapeData()->shapeWord, HoleSymmetry::Vertical);
    const std::vector<CPoint2D> corners = Corners(hole);
    ASSERT_EQ(corners.size(), 4u);
    // Corners 0 and 1 are the bottom, 2 and 3 the top. The hole began with a top sloping from 10
    // down to 4, so a level top shows that the corners were fitted again and not merely
    // relabelled.
    EXPECT_NEAR(corners[1].y, corners[0].y, 1e-9);
    EXPECT_NEAR(corners[2].y, corners[3].y, 1e-9);
    // Back to none only stores it.
    EXPECT_EQ(hole.SetSymmetry(HoleSymmetry::None), 1);
    EXPECT_EQ(hole.outline.GetSmartShapeData()->shapeWord, HoleSymmetry::None);
}

TEST(LighteningHole, RoundingBelowOneChangesNothing)
{
    struct Case {
        double d;
        bool changed;
    } cases[] = {{0.9, false}, {0.0, false}, {2.0, true}};
    for (const Case& c : cases) {
        CQVKCurves regions;
        SquareRegion(regions, 0, 0, 20);
        CCurve& r = *regions.GetAt(0);
        EXPECT_EQ(RoundRegionCorners(r, c.d), c.changed) << c.d;
        if (c.changed) {
            // Rounding a right angle with radius d removes d * d * (1 - pi / 4), so four corners
            // lose (4 - pi) * d * d. For d = 2 that is about 3.43, leaving about 396.57 of 400.
            // The absolute value makes the check independent of the outline's direction.
            EXPECT_NEAR(std::abs(GetArea(r)), 400.0 - (4.0 - std::numbers::pi) * c.d * c.d, 0.5) << c.d;
        } else {
            EXPECT_DOUBLE_EQ(std::abs(GetArea(r)), 400.0) << c.d;
        }
    }
}

TEST(LighteningHoleArray, HolesBecomeIslandsOrAreCutOut)
{
    CLighteningHoleArray holes;
    // These three cover what can happen to a hole: this one becomes an island of 400, the next has
    // half its width outside the part and cuts 10 * 20 = 200 from the side, and the last touches
    // nothing.
    holes.AddNew()->SetRectangle(CPoint2D(50, 50), 20, 20, 0.0);    // inside the part
    holes.AddNew()->SetRectangle(CPoint2D(100, 50), 20, 20, 0.0);   // across its right side
    holes.AddNew()->SetRectangle(CPoint2D(300, 300), 20, 20, 0.0);  // away from it
    CQVKCurves parts;
    SquareRegion(parts, 0, 0, 100);
    TestReporter().progressTexts.clear();
    holes.ApplyToParts(parts, 3, true);
    ASSERT_EQ(parts.GetSize(), 1);
    CCurve& part = *parts.GetAt(0);
    EXPECT_EQ(GetIslandCount(part), 1);
    // The part is left with 10000 - 400 - 200 = 9400, and the hole outside it takes nothing away.
    EXPECT_NEAR(std::abs(GetArea(part)), 10000.0 - 400.0 - 200.0, 1e-3);
    EXPECT_EQ(GetFillColor(part), 3);
    // One text for the whole run, not one for each hole.
    EXPECT_EQ(TestReporter().progressTexts, std::vector<std::string>{"Adding lightening holes ...."});
}

TEST(LighteningHoleArray, NoHolesOrNoPartsChangeNothing)
{
    CLighteningHoleArray none;
    CQVKCurves parts;
    SquareRegion(parts, 0, 0, 100);
    // A colour other than the 3 passed below, so a part that was repainted although there are no
    // holes would show.
    SetFillColor(*parts.GetAt(0), 9);
    none.ApplyToParts(parts, 3, false);
    EXPECT_EQ(GetFillColor(*parts.GetAt(0)), 9);
    CLighteningHoleArray holes;
    holes.AddNew()->SetRectangle(CPoint2D(50, 50), 20, 20, 0.0);
    CQVKCurves empty;
    holes.ApplyToParts(empty, 3, false);
    // Without parts the holes have nothing to be cut from and must not be added to the list as
    // regions themselves.
    EXPECT_EQ(empty.GetSize(), 0);
}

TEST(LighteningHoleArray, CopiesAreDeep)
{
    CLighteningHoleArray a;
    a.AddNew()->SetEllipse(CPoint2D(5, 5), 4, 2, 0.3);
    a.AddNew()->FitFreeHole(CPoint2D(0, 0), CPoint2D(20, 0), CPoint2D(20, 4), CPoint2D(0, 10), 3.0, 0);
    CLighteningHoleArray b;
    // A hole already in the target shows that CopyFrom replaces the contents: 2 holes afterwards,
    // not 3.
    b.AddNew();
    b.CopyFrom(a);
    ASSERT_EQ(b.GetSize(), 2);
    EXPECT_EQ(b.GetAt(0)->kind, HoleKind::Ellipse);
    // Different pointers mean that each array owns its regions. Shared ones would be left
    // dangling, or be freed twice, once a is emptied below.
    EXPECT_NE(b.GetAt(1)->regions.GetAt(0), a.GetAt(1)->regions.GetAt(0));
    EXPECT_DOUBLE_EQ(b.GetAt(1)->savedArea, a.GetAt(1)->savedArea);
    a.RemoveAll();
    EXPECT_EQ(b.GetAt(1)->regions.GetSize(), 1);
    // An index past the end gives null, which callers have to check.
    EXPECT_EQ(b.GetAt(5), nullptr);
}

}  // namespace
