// Linear dimensions: placing, fit of text and arrows, generated lines, the
// stream, transforms and association.

#include "DimensionTestSupport.h"
#include "EntityShapes.h"

#include "core/geometry/CTransform2D.h"
#include "core/model/annotation/CDimLinear.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/UndoHistory.h"
#include "platform/base/CMioMemFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

using namespace entity_test;
using namespace dim_test;

namespace {

// Builds a free-standing linear dimension, outside any collection, from its two measured points
// and a point the dimension line passes through. The parameters hold the style by address, so the
// caller's style must live at least through the call. It goes through the full parameter form,
// with no picked entity, so a test that needs associations builds its dimension with
// MakeLinearDimension instead.
std::unique_ptr<CCurve> Linear(CPoint2D a, CPoint2D b, CPoint2D through, int16_t orientation,
                               const CDimensionStyle& style, const std::string& text = "")
{
    auto c = std::make_unique<CCurve>(9);
    LinearDimParams p;
    p.DefPoint1 = a;
    p.DefPoint2 = b;
    p.LinePoint = through;
    p.Orientation = orientation;
    p.Style = &style;
    p.Text = text;
    MakeLinearDimensionFull(*c, p);
    return c;
}

// The tolerance of 1e-7 absorbs the rounding of rotations and square roots. Lines taken from
// generated pieces are compared with 1e-5 instead, directly in the tests.
void ExpectPoint(const CPoint2D& got, double x, double y, const std::string& what)
{
    EXPECT_NEAR(got.x, x, 1e-7) << what;
    EXPECT_NEAR(got.y, y, 1e-7) << what;
}

}  // namespace

// Expected numbers throughout rest on this setup: a character is 6 wide, text is 10 high and an
// arrow is 2.5 long, so "ABCDE" measures 30 by 10. Changing the round style or the font metrics
// shifts nearly every fit and split below.
class LinearDimTest : public testing::Test {
protected:
    // Members are built in declaration order and destroyed in reverse, so the font scope is in
    // force before the style is made and outlasts it.
    ExactFontsScope fonts;
    // Google Test makes a new fixture for each test, so a test may change the style freely. Within
    // one test the changes stay, and loops over cases must set again what they vary.
    CDimensionStyle style = RoundStyle();
};

// Orientation 1 measures along x and 2 along y. The case data show how the through point decides:
// (5, 20) lies between the ends in x but outside them in y, so the result is horizontal and
// measures 10, not the 4 of height.
TEST_F(LinearDimTest, AutomaticOrientationFollowsThePoint)
{
    struct Case {
        const char* name;
        CPoint2D a, b, through;
        int16_t orientation;
        double measure;
        CPoint2D start, end;
    };
    // In the slanted case the point (20, 5) is within the y range 0 to 10 but beyond the x range 0
    // to 4, so the dimension is vertical. Its line then stands at x = 20 and runs from y = 0 to y
    // = 10, the heights of the two measured points.
    const Case cases[] = {
        // Beside a vertical segment: a horizontal line through the point
        // crosses it, so the dimension is vertical.
        {"beside", {0, 0}, {0, 10}, {5, 5}, 2, 10, {5, 0}, {5, 10}},
        {"above", {0, 0}, {10, 4}, {5, 20}, 1, 10, {0, 20}, {10, 20}},
        {"below", {0, 0}, {10, 4}, {5, -20}, 1, 10, {0, -20}, {10, -20}},
        {"beside a slanted one", {0, 0}, {4, 10}, {20, 5}, 2, 10, {20, 0}, {20, 10}},
    };
    for (const Case& k : cases) {
        auto c = Linear(k.a, k.b, k.through, LinearOrientation::Automatic, style);
        const CLinearDimData* d = GetLinearDimData(*c);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Orientation, k.orientation) << k.name;
        EXPECT_NEAR(d->Measure, k.measure, 1e-9) << k.name;
        ExpectPoint(d->DimLineStart, k.start.x, k.start.y, k.name);
        ExpectPoint(d->DimLineEnd, k.end.x, k.end.y, k.name);
    }
}

// The stored angle runs from the first definition point to the second and is not turned to a
// readable direction. Swapping the points of the 3-4-5 segment therefore gives atan2(-4, -3),
// while the measure stays 5.
TEST_F(LinearDimTest, AngleIsTheDirectionOfThePlacedLine)
{
    struct Case {
        const char* name;
        CPoint2D a, b, through;
        int16_t orientation;
        double angle;
        double measure;
    };
    // Orientation 3 follows the segment between the points. With both points at (2, 2) there is no
    // direction to take, and the expected angle is a plain 0 with measure 0, not a NaN.
    const Case cases[] = {
        {"aligned", {0, 0}, {3, 4}, {0, 10}, 3, std::atan2(4.0, 3.0), 5},
        {"aligned backwards", {3, 4}, {0, 0}, {0, 10}, 3, std::atan2(-4.0, -3.0), 5},
        {"horizontal backwards", {10, 0}, {0, 0}, {5, 5}, 1, kPi, 10},
        {"zero length", {2, 2}, {2, 2}, {2, 8}, 3, 0.0, 0},
    };
    for (const Case& k : cases) {
        auto c = Linear(k.a, k.b, k.through, k.orientation, style);
        const CLinearDimData* d = GetLinearDimData(*c);
        EXPECT_NEAR(d->Angle, k.angle, 1e-9) << k.name;
        EXPECT_NEAR(d->Measure, k.measure, 1e-9) << k.name;
        EXPECT_NEAR(GetLinearDimAngle(*c), k.angle, 1e-9) << k.name;
    }
}

// Text and arrows together need 30 + 10 = 40. A length of 60 holds both; 35 holds the text alone,
// so the arrows go outside; 25 holds the arrows but not the text, so the text goes outside.
TEST_F(LinearDimTest, BestFitMovesArrowsOrText)
{
    // The text "ABCDE" is 30 wide; the arrows take 4 x 2.5 = 10.
    struct Case {
        double length;
        bool arrowsOutside;
        bool textOnLine;
    };
    const Case cases[] = {{35, true, true}, {25, false, false}, {60, false, true}};
    for (const Case& k : cases) {
        auto c = Linear({0, 0}, {k.length, 0}, {k.length / 2, 10}, 1, style, "ABCDE");
        const CLinearDimData* d = GetLinearDimData(*c);
        const double y = 10.0;
        // With arrows outside, the line gets a stub of two arrow sizes beyond each end: 2 x 2.5 =
        // 5, hence x = -5 and, for length 35, x = 40. The split points carry the outer ends of
        // these stubs.
        if (k.arrowsOutside) {
            ExpectPoint(d->SplitPoint1, -5, y, "stub 1");
            ExpectPoint(d->SplitPoint2, k.length + 5, y, "stub 2");
        }
        if (k.textOnLine) {
            ExpectPoint(d->TextPos, k.length / 2, y, "text centred");
        } else {
            // Beside the second end, half the chord and the gap further on.
            EXPECT_GT(d->TextPos.x, k.length) << k.length;
            EXPECT_NEAR(d->TextPos.y, y, 1e-9) << k.length;
            // With the text off the line there is nothing to split around, and both split points
            // are expected at zero. One sum covers the four coordinates.
            EXPECT_NEAR(d->SplitPoint1.x + d->SplitPoint1.y + d->SplitPoint2.x + d->SplitPoint2.y, 0.0, 1e-12);
        }
    }
}

// Text centred on the line breaks it in two, while text above leaves it whole. The lines are
// generated by BuildLinearDimCache, so the pieces are read only after it has returned 1.
TEST_F(LinearDimTest, CentredTextSplitsTheLine)
{
    auto c = Linear({0, 0}, {60, 0}, {30, 10}, 1, style, "ABCDE");
    ASSERT_EQ(BuildLinearDimCache(*c, nullptr), 1);
    const CLinearDimData* d = GetLinearDimData(*c);
    // The text is centred at x = 30 and is 30 wide, so the gap reaches from 30 - 15 = 15 to 30 +
    // 15 = 45.
    ExpectPoint(d->SplitPoint1, 15, 10, "split 1");
    ExpectPoint(d->SplitPoint2, 45, 10, "split 2");
    const std::vector<Seg> lines = LinesOf(*d->DimLinePrims);
    ASSERT_EQ(lines.size(), 2u);
    // Each half is generated from the gap outwards, so the first one starts at 15 and ends at 0.
    // Code that relies on the direction of these lines has to expect the first half running
    // backwards.
    EXPECT_NEAR(lines[0].x0, 15, 1e-5);
    EXPECT_NEAR(lines[0].x1, 0, 1e-5);
    EXPECT_NEAR(lines[1].x0, 45, 1e-5);
    EXPECT_NEAR(lines[1].x1, 60, 1e-5);

    // Text above the line, aligned with it: one whole line, arrows inside.
    style.textVerticalPlacement = 1;
    style.textAlignment = 1;
    // A length of 20 is shorter than the 30 of the text, but text above the line does not compete
    // with the arrows for room. They need 10 and stay inside.
    auto above = Linear({0, 0}, {20, 0}, {10, 10}, 1, style, "ABCDE");
    ASSERT_EQ(BuildLinearDimCache(*above, nullptr), 1);
    const CLinearDimData* a = GetLinearDimData(*above);
    EXPECT_EQ(LinesOf(*a->DimLinePrims).size(), 1u);
    const DimensionArrowheads arrows = GetDimensionArrowheads(*above);
    ExpectPoint(arrows.tip1, 0, 10, "tip 1");
    // Arrows inside the line have their tips at its ends and point outwards: the first towards -x,
    // which is kPi, the second towards +x.
    EXPECT_NEAR(arrows.angle1, kPi, 1e-9);
    EXPECT_NEAR(arrows.angle2, 0.0, 1e-9);
    // The text centre sits half a text height above the line: 10 + 5 = 15.
    EXPECT_NEAR(a->TextPos.y, 15.0, 1e-9);
}

// These arrow kinds make the dimension line run past its ends by extendBeyondTicks times the
// feature scale, 1.25 x 2 = 2.5. On a line from 0 to 100 that gives -2.5 and 102.5.
TEST_F(LinearDimTest, TicksExtendTheLineUnlessItHasNoLength)
{
    style.arrow1Kind = 4;
    style.arrow2Kind = 5;
    style.extendBeyondTicks = 1.25f;
    style.featureScale = 2.0f;
    struct Case {
        const char* name;
        CPoint2D b;
        double from, to;
    };
    // In the zero length case the scale counts for the arrows too: two arrow sizes are 2 x 2.5 x 2
    // = 10 on each side of the point. Normalizing the direction of such a line would divide by
    // zero, which is what the finite checks below watch for.
    const Case cases[] = {
        {"long line", {100, 0}, -2.5, 102.5},
        // No direction to extend along: only the outer stubs of the arrows
        // (2 arrow sizes each), no extension and no NaN.
        {"zero length", {0, 0}, -10.0, 10.0},
    };
    for (const Case& k : cases) {
        auto c = Linear({0, 0}, k.b, {k.b.x / 2, 10}, 1, style, "A");
        ASSERT_EQ(BuildLinearDimCache(*c, nullptr), 1) << k.name;
        // The bounds start inverted, so a cache without any line leaves them at 1e9 and -1e9 and
        // the comparisons fail instead of passing unnoticed.
        double lo = 1e9, hi = -1e9;
        for (const Seg& s : LinesOf(*GetLinearDimData(*c)->DimLinePrims)) {
            ASSERT_TRUE(std::isfinite(s.x0) && std::isfinite(s.x1)) << k.name;
            lo = std::min({lo, s.x0, s.x1});
            hi = std::max({hi, s.x0, s.x1});
        }
        EXPECT_NEAR(lo, k.from, 1e-5) << k.name;
        EXPECT_NEAR(hi, k.to, 1e-5) << k.name;
    }
}

// The measured points lie at y = 0 and the dimension line at y = 20, so an extension line normally
// spans 0 to 20. The offset lifts its start and the overshoot lengthens its end.
TEST_F(LinearDimTest, ExtensionLinesStartAndEndAsTheStyleSays)
{
    struct Case {
        const char* name;
        uint8_t fixed;
        float offset;
        float beyond;
        double y0, y1;
    };
    // With a fixed length the line is measured back from the dimension line: 20 - 2 = 18. The
    // offset of 1.5 set in the same case has no effect on that start.
    const Case cases[] = {
        {"plain", 0, 0.0f, 0.0f, 0.0, 20.0},
        {"offset and overshoot", 0, 1.5f, 2.0f, 1.5, 22.0},
        {"fixed length", 1, 1.5f, 0.0f, 18.0, 20.0},
    };
    for (const Case& k : cases) {
        style.fixedLengthExtLines = k.fixed;
        style.fixedExtLineLength = 2.0f;
        style.extLineOffset = k.offset;
        style.extendBeyondDimLines = k.beyond;
        auto c = Linear({0, 0}, {50, 0}, {25, 20}, 1, style, "A");
        ASSERT_EQ(BuildLinearDimCache(*c, nullptr), 1);
        const std::vector<Seg> ext = LinesOf(*GetLinearDimData(*c)->ExtLinePrims);
        ASSERT_EQ(ext.size(), 2u) << k.name;
        EXPECT_NEAR(ext[0].y0, k.y0, 1e-5) << k.name;
        EXPECT_NEAR(ext[0].y1, k.y1, 1e-5) << k.name;
        // The second extension line belongs to the second measured point, so its x tells whether
        // the two lines come in the order of the points.
        EXPECT_NEAR(ext[1].x0, 50.0, 1e-5) << k.name;
    }
}

// A given angle is turned by half a turn when the text would stand upside down. Of the two upright
// directions kPi / 2 is kept and -kPi / 2 is turned into it, while -1.2 lies just inside the range
// and stays.
TEST_F(LinearDimTest, TextAngleStaysReadable)
{
    struct Case {
        double given;
        double expected;
    };
    const Case cases[] = {{-kPi / 2, kPi / 2}, {kPi / 2, kPi / 2}, {kPi, 0.0}, {0.3, 0.3}, {-1.2, -1.2}};
    for (const Case& k : cases) {
        auto c = std::make_unique<CCurve>(1);
        LinearDimParams p;
        p.DefPoint2 = CPoint2D(10, 0);
        p.LinePoint = CPoint2D(5, 5);
        p.Orientation = 1;
        p.TextAngle = k.given;
        // The angle comes with its own flag, so that an angle of 0 can be told apart from no angle
        // given.
        p.TextAngleSet = 1;
        p.Style = &style;
        MakeLinearDimensionFull(*c, p);
        EXPECT_NEAR(GetLinearDimData(*c)->TextAngle, k.expected, 1e-9) << k.given;
    }
}

// Both new dimensions are derived from the base one: a baseline dimension is placed further out by
// whole steps of the spacing, and a continued one stays on the same line and starts where the base
// ends. The collection is passed so that their ends can find anchors.
TEST_F(LinearDimTest, BaselineAndContinuedDimensionsStepOut)
{
    CQVKCurves curves;
    // The curves belong to the collection; the test holds plain pointers to them.
    CCurve* line = curves.AddNewCurve(nullptr);
    line->MakeSegment(CPoint2D(0, 0), CPoint2D(40, 0), CurveKind::Line);
    CCurve* base = curves.AddNewCurve(nullptr);
    LinearDimPickParams pick;
    pick.Entity = line;
    pick.PickPoint = CPoint2D(20, 10);
    pick.Orientation = 1;
    pick.Style = &style;
    MakeLinearDimension(*base, pick);
    const CLinearDimData* b = GetLinearDimData(*base);
    EXPECT_EQ(b->AnchorCurveId1, line->id);
    // Index 1 is the end of the segment and index 0 its start. The pick ties both ends of the
    // dimension to the line.
    EXPECT_EQ(b->AnchorIndex2, 1);

    CCurve* baseline = curves.AddNewCurve(nullptr);
    MakeBaselineLinearDimension(*baseline, &curves, *base, CPoint2D(40, 0), 3);
    const CLinearDimData* d = GetLinearDimData(*baseline);
    EXPECT_NEAR(d->DimLineStart.y - b->DimLineStart.y, 15.0, 1e-9);
    EXPECT_EQ(d->Orientation, LinearOrientation::Rotated);
    // The given point (40, 0) coincides with the end of the line, so the second end becomes
    // associated although no entity was named.
    EXPECT_EQ(d->AnchorCurveId2, line->id);

    CCurve* continued = curves.AddNewCurve(nullptr);
    MakeContinuedLinearDimension(*continued, &curves, *base, CPoint2D(45, 0));
    const CLinearDimData* n = GetLinearDimData(*continued);
    // The second point of the base, (40, 0), becomes the first point here, and from there to (45,
    // 0) the measure is 5.
    ExpectPoint(n->DefPoint1, 40, 0, "continued start");
    EXPECT_NEAR(n->Measure, 5.0, 1e-9);
    // The moved text placement is set in the dimension's own style, as the style it was made with
    // is shared with the base.
    EXPECT_EQ(n->Style.textMovedPlacement, 1);
    // The text does not fit in 5: it sits over the line, its box resting on
    // it (half its height out), so it needs no leader.
    ExpectPoint(n->TextPos, 42.5, 15, "over the line");
    EXPECT_LT(ManhattanDistance(n->TextLeaderStart, n->TextLeaderEnd), 1e-7);
    EXPECT_EQ(n->AnchorCurveId1, line->id);
    // The first end takes over the anchor at (40, 0). Nothing lies at (45, 0), so the second end
    // stays unassociated, which is id 0.
    EXPECT_EQ(n->AnchorCurveId2, 0);
}

// Runs one dimension through successive states, each step starting from the positions the previous
// one left: both ends on one line, then the ends on two entities, then one entity removed, then a
// new one found.
TEST_F(LinearDimTest, FollowsTheEntitiesItMeasures)
{
    CQVKCurves curves;
    CCurve* line = curves.AddNewCurve(nullptr);
    line->MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
    CCurve* other = curves.AddNewCurve(nullptr);
    other->MakeSegment(CPoint2D(20, 0), CPoint2D(30, 5), CurveKind::Line);
    CCurve* dim = curves.AddNewCurve(nullptr);
    LinearDimPickParams pick;
    pick.Entity = line;
    pick.PickPoint = CPoint2D(5, 10);
    pick.Orientation = 1;
    pick.Style = &style;
    MakeLinearDimension(*dim, pick);

    // Only-if-changed with the entity's changed flag clear: nothing.
    line->MoveCurve(5, 0);
    // The flag is cleared by hand after the move. With the third argument true, FollowDimAnchors
    // goes by this flag and does not compare positions, so a moved entity whose flag is clear goes
    // unnoticed.
    line->SetGeometryChanged(false);
    FollowDimAnchors(*dim, curves, true, nullptr);
    ExpectPoint(GetLinearDimData(*dim)->DefPoint1, 0, 0, "not followed yet");
    line->SetGeometryChanged(true);
    FollowDimAnchors(*dim, curves, true, nullptr);
    const CLinearDimData* d = GetLinearDimData(*dim);
    ExpectPoint(d->DefPoint1, 5, 0, "moved start");
    ExpectPoint(d->DefPoint2, 15, 0, "moved end");
    // Both ends moved by the same (5, 0), so the dimension line goes along, from (0, 10) to (5,
    // 10).
    ExpectPoint(d->DimLineStart, 5, 10, "line moved as a whole");
    EXPECT_EQ(d->AnchorCurveId1, line->id);

    // One end to another entity: each end follows by itself.
    SetLinearDimSecondPoint(*dim, CPoint2D(30, 5), other->id, 1);
    other->MoveCurve(0, 5);
    FollowDimAnchors(*dim, curves, true, nullptr);
    // The record is fetched afresh after each follow, so the checks do not depend on the same
    // record object being kept.
    d = GetLinearDimData(*dim);
    ExpectPoint(d->DefPoint2, 30, 10, "second end followed");
    ExpectPoint(d->DefPoint1, 5, 0, "first end stayed");
    EXPECT_EQ(d->AnchorCurveId2, other->id);

    // A vanished entity clears its end.
    curves.RemoveCurveAt(1);
    // Here the third argument is false, so the anchors are gone through whatever the changed flags
    // say. The end loses its id, while its point stays at (30, 10), which the next step builds on.
    FollowDimAnchors(*dim, curves, false, nullptr);
    d = GetLinearDimData(*dim);
    EXPECT_EQ(d->AnchorCurveId2, 0);
    EXPECT_EQ(d->AnchorCurveId1, line->id);

    // A detached end finds its anchor again.
    other = curves.AddNewCurve(nullptr);
    // The new segment starts exactly at the detached end's point (30, 10), so the anchor found is
    // its start, index 0, where the old one had been an end, index 1.
    other->MakeSegment(CPoint2D(30, 10), CPoint2D(40, 10), CurveKind::Line);
    dim->SetGeometryChanged(true);
    ReassociateDimension(*dim, curves, true);
    EXPECT_EQ(GetLinearDimData(*dim)->AnchorCurveId2, other->id);
    EXPECT_EQ(GetLinearDimData(*dim)->AnchorIndex2, 0);
}

// A change record carries a transform to the dimension from outside. Passed to FollowDimAnchors,
// it moves points and dimension line together and leaves the anchors in place, whereas a direct
// MoveCurve on the dimension drops them.
TEST_F(LinearDimTest, ChangeRecordsTransformTheWholeDimensionAndKeepTheAssociation)
{
    CQVKCurves curves;
    CCurve* line = curves.AddNewCurve(nullptr);
    line->MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
    CCurve* dim = curves.AddNewCurve(nullptr);
    LinearDimPickParams pick;
    pick.Entity = line;
    pick.PickPoint = CPoint2D(5, 10);
    pick.Orientation = 3;
    pick.Style = &style;
    MakeLinearDimension(*dim, pick);
    struct Case {
        const char* name;
        CDimChangeRecord change;
        CPoint2D def1, line1;
    };
    CDimChangeRecord move;
    move.code = DimChangeCode::Move;
    move.dx = 1;
    move.dy = 2;
    CDimChangeRecord rotate;
    rotate.code = DimChangeCode::Rotate;
    // The rotation sets no centre, and the expected values are those of a turn about the origin:
    // (0, 10) goes to (-10, 0). The scale record likewise works from the origin.
    rotate.value = kPi / 2;
    CDimChangeRecord mirror;
    mirror.code = DimChangeCode::Mirror;
    mirror.mirror1 = CPoint2D(0, 0);
    mirror.mirror2 = CPoint2D(1, 0);
    CDimChangeRecord scale;
    scale.code = DimChangeCode::Scale;
    scale.value = 2.0;
    const Case cases[] = {
        {"move", move, {1, 2}, {1, 12}},
        {"rotate", rotate, {0, 0}, {-10, 0}},
        {"mirror", mirror, {0, 0}, {0, -10}},
        {"scale", scale, {0, 0}, {0, 20}},
    };
    for (const Case& k : cases) {
        // Each case works on a new copy, so the transforms do not add up, and the copy carries the
        // id of the dimension it stands for.
        auto copy = std::make_unique<CCurve>(dim->id);
        copy->Copy(*dim);
        FollowDimAnchors(*copy, curves, false, &k.change);
        const CLinearDimData* d = GetLinearDimData(*copy);
        ExpectPoint(d->DefPoint1, k.def1.x, k.def1.y, k.name);
        ExpectPoint(d->DimLineStart, k.line1.x, k.line1.y, k.name);
        // The line itself has not moved in any of these cases. The association is kept all the
        // same, since the record says the change was made to the dimension as a whole.
        EXPECT_EQ(d->AnchorCurveId1, line->id) << k.name;
        EXPECT_EQ(d->AnchorIndex2, 1) << k.name;
    }
    // The same transform of the dimension alone clears the association.
    dim->MoveCurve(1, 1);
    EXPECT_EQ(GetLinearDimData(*dim)->AnchorCurveId1, 0);
}

// Collection transforms: a dimension moved with the line it measures keeps
// its association; one left out of an aligned selection follows the line.
TEST_F(LinearDimTest, CollectionTransformsCarryAssociatedDimensions)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*apply)(CQVKCurves&);
        CPoint2D def1, def2, line1;
    };
    const Case cases[] = {
        {"move all", [](CQVKCurves& c) { c.MoveAll(3, 4); }, {3, 4}, {13, 4}, {3, 14}},
        {"rotate all", [](CQVKCurves& c) { c.RotateAll(CPoint2D(0, 0), kPi / 2); }, {0, 0}, {0, 10}, {-10, 0}},
        {"scale all", [](CQVKCurves& c) { c.ScaleAll(CPoint2D(0, 0), 2.0); }, {0, 0}, {20, 0}, {0, 20}},
        {"mirror all", [](CQVKCurves& c) { c.MirrorAll(CPoint2D(0, 0), CPoint2D(1, 0)); }, {0, 0}, {10, 0}, {0, -10}},
        // Only the line is selected: the dimension follows it as a whole.
        {"align the line, turned and moved",
         [](CQVKCurves& c) {
             CUndoStep step;
             // A failing ASSERT inside the lambda leaves the lambda alone; the checks after apply
             // still run for that case.
             ASSERT_TRUE(
                 c.AlignSelection(CPoint2D(0, 0), CPoint2D(1, 0), CPoint2D(5, 5), CPoint2D(5, 6), false, &step));
             // The dimension changed as a whole: undo keeps it too.
             EXPECT_EQ(step.curveIds.size(), 2u);
         },
         {5, 5},
         {5, 15},
         {-5, 5}},
        {"align the line, scaled",
         [](CQVKCurves& c) {
             CUndoStep step;
             // The reference length 1 is mapped to 3 with scaling on, so everything grows
             // threefold about the origin: (10, 0) to (30, 0) and (0, 10) to (0, 30).
             ASSERT_TRUE(c.AlignSelection(CPoint2D(0, 0), CPoint2D(1, 0), CPoint2D(0, 0), CPoint2D(3, 0), true, &step));
         },
         {0, 0},
         {30, 0},
         {0, 30}},
    };
    for (const Case& k : cases) {
        CQVKCurves curves;
        CCurve* line = curves.AddNewCurve(nullptr);
        line->MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
        // Only the line is selected, and the dimension is added afterwards without a selection.
        // That matters to the align cases; the calls on the whole collection take both curves.
        line->SetSelected(true, 1);
        CCurve* dim = curves.AddNewCurve(nullptr);
        LinearDimPickParams pick;
        pick.Entity = line;
        pick.PickPoint = CPoint2D(5, 10);
        pick.Orientation = 3;
        pick.Style = &style;
        MakeLinearDimension(*dim, pick);
        k.apply(curves);
        const CLinearDimData* d = GetLinearDimData(*dim);
        ASSERT_NE(d, nullptr) << k.name;
        ExpectPoint(d->DefPoint1, k.def1.x, k.def1.y, k.name);
        ExpectPoint(d->DefPoint2, k.def2.x, k.def2.y, k.name);
        ExpectPoint(d->DimLineStart, k.line1.x, k.line1.y, k.name);
        EXPECT_EQ(d->AnchorCurveId1, line->id) << k.name;
        EXPECT_EQ(d->AnchorCurveId2, line->id) << k.name;
    }
}

// Grips 0 and 1 are the measured points and grips 2 and 3 move the dimension line. MoveGripPoint
// takes the new position first and the grip index last.
TEST_F(LinearDimTest, GripsPlaceTheDimensionAgain)
{
    auto c = Linear({0, 0}, {10, 0}, {5, 10}, 1, style, "A");
    CPointList grips;
    ASSERT_TRUE(c->GetGripPoints(grips, true));
    ASSERT_EQ(grips.GetSize(), 5);
    ExpectPoint(*grips.GetAt(2), 0, 10, "grip 2");
    c->MoveGripPoint(20, 0, 1);
    EXPECT_NEAR(GetLinearDimData(*c)->Measure, 20.0, 1e-9);
    // For a horizontal dimension just the height of the drag counts: the start goes to (0, 30),
    // and the x of 3 is dropped.
    c->MoveGripPoint(3, 30, 3);
    ExpectPoint(GetLinearDimData(*c)->DimLineStart, 0, 30, "line moved up");
}

// The result and the points are separate answers. A circle gives false yet still fills in a
// diameter, so a caller cannot take false to mean that the points are unset.
TEST_F(LinearDimTest, DefinitionPointsFromPickedEntities)
{
    auto line = Line(0, 0, 4, 3);
    auto poly = Polyline({{0, 0}, {4, 0}, {4, 4}});
    auto circle = Circle(0, 0, 5);
    struct Case {
        const char* name;
        CCurve* entity;
        int segment;
        CPoint2D pick;
        bool result;
        CPoint2D p1, p2;
        int i1, i2;
    };
    // Circle indices count quadrants from +x counterclockwise: 0 right, 1 top, 2 left, 3 bottom. A
    // pick beside the circle gives the vertical diameter, 3 and 1, and a pick above gives the
    // horizontal one, 2 and 0. A segment past the end of the polyline leaves the outputs as they
    // were.
    const Case cases[] = {
        {"line", line.get(), 0, {2, 5}, true, {0, 0}, {4, 3}, 0, 1},
        {"polyline segment 1", poly.get(), 1, {6, 2}, true, {4, 0}, {4, 4}, 1, 2},
        {"polyline past its end", poly.get(), 5, {6, 2}, false, {0, 0}, {0, 0}, 0, 0},
        {"circle beside", circle.get(), 0, {8, 1}, false, {0, -5}, {0, 5}, 3, 1},
        {"circle above", circle.get(), 0, {1, 8}, false, {-5, 0}, {5, 0}, 2, 0},
    };
    for (const Case& k : cases) {
        double angle = 0.0;
        CPoint2D p1(0, 0), p2(0, 0);
        int i1 = 0, i2 = 0;
        EXPECT_EQ(GetLinearDimDefPoints(*k.entity, k.segment, k.pick, angle, 0, p1, p2, i1, i2), k.result) << k.name;
        ExpectPoint(p1, k.p1.x, k.p1.y, k.name);
        ExpectPoint(p2, k.p2.x, k.p2.y, k.name);
        EXPECT_EQ(i1, k.i1) << k.name;
        EXPECT_EQ(i2, k.i2) << k.name;
    }
}

// Writing, reading and writing again must give identical bytes, which covers fields that are not
// compared one by one. The anchor and oblique values are set to non-zero numbers first, so that a
// field dropped on the way shows up.
TEST_F(LinearDimTest, StreamRoundTripsAndRefusesShortRecords)
{
    style.name = "Streamed";
    auto c = Linear({1, 2}, {11, 7}, {6, 20}, 3, style, "Text %%d");
    CLinearDimData* d = GetLinearDimData(*c);
    d->AnchorCurveId1 = 4;
    d->AnchorIndex2 = 2;
    d->Oblique = 1;
    d->ObliqueAngle = 0.5;
    const std::vector<uint8_t> bytes = RecordBytes(*d);
    // 189 bytes, then the text's length and characters (the degree sign is
    // one byte on file), then the style.
    int32_t textLength = 0;
    std::memcpy(&textLength, bytes.data() + 189, 4);
    // Five characters of "Text " and one for the degree sign make 6. In memory the sign takes two
    // bytes in UTF-8, so the length on file differs from the size of the string.
    EXPECT_EQ(textLength, 6);
    EXPECT_EQ(bytes[189 + 4 + 5], 0xB0);

    CMemFile in(bytes, 0);
    CLinearDimData back;
    ASSERT_TRUE(back.Read(in));
    // Nothing may be left over: whatever follows a record in a stream is read from where this one
    // stopped.
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_EQ(RecordBytes(back), bytes);
    EXPECT_EQ(back.Text, "Text \u00B0");
    EXPECT_EQ(back.Style.name, "Streamed");

    // Cut anywhere: refused, the record keeps what it held.
    ExpectCutsRefused(back, bytes, {0, 100, 188, 191, bytes.size() - 1});
}

TEST_F(LinearDimTest, EntityRecordCarriesTheDimension)
{
    auto c = Linear({0, 0}, {30, 0}, {15, 10}, 1, style, "ABC");
    const std::unique_ptr<CCurve> read = ExpectEntityRoundTrip(*c);
    const CCurve& back = *read;
    ASSERT_NE(GetLinearDimData(back), nullptr);
    EXPECT_NEAR(GetLinearDimData(back)->Measure, 30.0, 1e-9);
    // A copy of the entity is a copy of its record.
    CCurve copy;
    copy.Copy(back);
    ASSERT_NE(GetLinearDimData(copy), nullptr);
    EXPECT_EQ(GetLinearDimData(copy)->Text, "ABC");
}

// The pieces made by the first drawing are kept in the record, and the address of the text box
// path shows whether they were made again. A change to the curve has to drop them, or the next
// drawing would show the old position.
TEST_F(LinearDimTest, DrawingReusesItsPiecesUntilAChange)
{
    RecordingContext rc;
    auto c = Linear({0, 0}, {60, 0}, {30, 10}, 1, style, "ABCDE");
    ASSERT_EQ(DrawLinearDimension(*c, rc.dc), 1);
    const PathObj* box = GetLinearDimData(*c)->TextBoxPath.get();
    ASSERT_NE(box, nullptr);
    const auto& calls = rc.device.Calls();
    // Two closed filled arrowheads and the five letters of the text.
    EXPECT_EQ(
        std::count_if(calls.begin(), calls.end(), [](const std::string& s) { return s.rfind("Polygon 4", 0) == 0; }),
        2);
    rc.device.Clear();
    ASSERT_EQ(DrawLinearDimension(*c, rc.dc), 1);
    EXPECT_EQ(GetLinearDimData(*c)->TextBoxPath.get(), box);
    c->MoveCurve(1, 0);
    // Checked for null rather than for a new address, because a rebuilt path could be allocated at
    // the old one.
    EXPECT_EQ(GetLinearDimData(*c)->TextBoxPath.get(), nullptr);
    ASSERT_EQ(DrawLinearDimension(*c, rc.dc), 1);
    // The text box started at 30 - 15 = 15 and the curve moved by 1, so the rebuilt box starts at
    // 16.
    EXPECT_NEAR(GetLinearDimData(*c)->TextBoxPath->box.xmin, 16.0, 1e-9);
    // The entity's extents take in the text box.
    const CRect2D extents = c->GetExtents();
    // The top is the line height plus half the text height, 10 + 5, and so lies above the
    // dimension line itself.
    EXPECT_NEAR(extents.top, 15.0, 1e-9);
}

// The frame is switched off, yet the box still counts for picking. The point (20, 6) is 4 away
// from the line and is hit through the box alone, while (50, 13) is past the box and too far from
// the line.
TEST_F(LinearDimTest, PicksHitTheTextBox)
{
    style.drawTextFrame = 0;
    auto c = Linear({0, 0}, {60, 0}, {30, 10}, 1, style, "ABCDE");
    struct Case {
        CPoint2D at;
        bool hit;
    };
    // The line runs at y = 10 from 0 to 60; the text box spans x 15-45, y 5-15.
    const Case cases[] = {{{30, 13}, true}, {{20, 6}, true}, {{50, 13}, false}, {{5, 10}, true}, {{30, 30}, false}};
    for (const Case& k : cases)
        EXPECT_EQ(c->IsPointOnCurve(k.at.x, k.at.y, 0.1), k.hit) << k.at.x << " " << k.at.y;
}

// The whole entity is cut here, not just its dimension record, and the failure must reach the
// caller of ReadFromMemFile.
TEST_F(LinearDimTest, EntityCutShortIsRefused)
{
    auto c = Linear({0, 0}, {30, 0}, {15, 10}, 1, style, "ABC");
    CMemFile out;
    ASSERT_TRUE(c->WriteToMemFile(out));
    const std::vector<uint8_t> bytes = out.Detach();
    // The subtraction is unsigned, so the entity must take more than 200 bytes on file; the fixed
    // part of its dimension record alone takes 189.
    for (std::size_t cut : {bytes.size() - 1, bytes.size() - 200, bytes.size() / 2}) {
        CMemFile in(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)), 0);
        CCurve back;
        EXPECT_FALSE(back.ReadFromMemFile(in, nullptr, false)) << cut;
    }
}

// Dragging a measured point breaks the tie of that end and leaves the other one alone. Dragging
// the dimension line keeps both, since the measured points stay where they are.
TEST_F(LinearDimTest, GripDragsKeepTheAssociationsTheyShould)
{
    CQVKCurves curves;
    CCurve* line = curves.AddNewCurve(nullptr);
    line->MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
    struct Case {
        int grip;
        CPoint2D to;
        bool keeps1, keeps2;
    };
    const Case cases[] = {
        {0, {-5, 0}, false, true}, {1, {20, 0}, true, false}, {2, {0, 20}, true, true}, {3, {10, -20}, true, true}};
    for (const Case& k : cases) {
        // The dimension stays outside the collection, and a new one is made for each grip so that
        // a tie broken in one case does not carry over.
        CCurve dim(50);
        LinearDimPickParams pick;
        pick.Entity = line;
        pick.PickPoint = CPoint2D(5, 10);
        pick.Orientation = 1;
        pick.Style = &style;
        MakeLinearDimension(dim, pick);
        dim.MoveGripPoint(k.to.x, k.to.y, k.grip);
        const CLinearDimData* d = GetLinearDimData(dim);
        EXPECT_EQ(d->AnchorCurveId1 == line->id, k.keeps1) << k.grip;
        EXPECT_EQ(d->AnchorCurveId2 == line->id, k.keeps2) << k.grip;
    }
}

// Such transforms do not keep lengths and angles in proportion, so the measure, angle and line
// position have to follow from the transformed points. Doubling x gives a measure of 20 and leaves
// the line at y = 10; tripling y leaves the measure at 10 and puts the line at y = 30.
TEST_F(LinearDimTest, UnevenScalingAndShearPlaceTheLineAgain)
{
    struct Case {
        const char* name;
        int16_t orientation;
        void (*apply)(CCurve&);
        double measure;
        CPoint2D start;
    };
    const Case cases[] = {
        {"scale x by 2", 1, [](CCurve& c) { c.ScaleXY(CPoint2D(0, 0), 2.0, 1.0, nullptr, nullptr, 1); }, 20, {0, 10}},
        {"scale y by 3", 1, [](CCurve& c) { c.ScaleXY(CPoint2D(0, 0), 1.0, 3.0, nullptr, nullptr, 1); }, 10, {0, 30}},
    };
    for (const Case& k : cases) {
        auto c = Linear({0, 0}, {10, 0}, {5, 10}, k.orientation, style, "A");
        k.apply(*c);
        const CLinearDimData* d = GetLinearDimData(*c);
        EXPECT_NEAR(d->Measure, k.measure, 1e-9) << k.name;
        EXPECT_NEAR(d->DimLineStart.x, k.start.x, 1e-9) << k.name;
        EXPECT_NEAR(d->DimLineStart.y, k.start.y, 1e-9) << k.name;
    }
    // A horizontal shear moves the upper point of a vertical segment along x:
    // the aligned dimension measures the sheared segment.
    auto c = Linear({0, 0}, {0, 10}, {5, 5}, 3, style, "A");
    CTransform2D t;
    // The shear angle is atan(0.5), so a point at height 10 shifts by 10 x 0.5 = 5. Its side is
    // taken from the transform itself, and the checks use the transformed point instead of
    // assuming a sign.
    t.ShearAbout(CPoint2D(0, 0), 0.0, std::atan(0.5));
    c->ApplyTransform(t, nullptr);
    CPoint2D top(0, 10);
    t.TransformPoint(top);
    ASSERT_NEAR(std::fabs(top.x), 5, 1e-9);
    const CLinearDimData* d = GetLinearDimData(*c);
    EXPECT_NEAR(d->DefPoint2.x, top.x, 1e-9);
    EXPECT_NEAR(d->Measure, std::hypot(5.0, 10.0), 1e-9);
    EXPECT_NEAR(d->Angle, std::atan2(top.y, top.x), 1e-9);
}

// NaN and infinity are written as they are and turned into 0 on reading. A huge finite angle is a
// different case: at 1e300 subtracting a full turn does not change the value, so a loop that
// reduces it step by step would not end.
TEST_F(LinearDimTest, DamagedNumbersAreReadAsZeroAndFarAnglesDoNotSpin)
{
    auto c = Linear({0, 0}, {10, 0}, {5, 10}, 4, style, "A");
    CLinearDimData* d = GetLinearDimData(*c);
    d->DefPoint1.x = std::nan("");
    d->TextAngle = std::numeric_limits<double>::infinity();
    d->Angle = 1e300;
    d->Oblique = 1;
    d->ObliqueAngle = 0.3;
    CMemFile out;
    d->Write(out);
    CMemFile in(out.Detach(), 0);
    // The curve is put together by hand, kind and record, because the stream holds the bare record
    // without an entity around it.
    CCurve back(3);
    back.kind = CurveKind::LinearDim;
    back.record = std::make_unique<CLinearDimData>();
    ASSERT_TRUE(back.record->Read(in));
    const CLinearDimData* r = GetLinearDimData(back);
    EXPECT_EQ(r->DefPoint1.x, 0.0);
    EXPECT_EQ(r->TextAngle, 0.0);
    // Placing with the far angle ends, with finite points.
    SetLinearDimLinePoint(back, CPoint2D(5, 10));
    EXPECT_TRUE(std::isfinite(r->DimLineStart.x) && std::isfinite(r->DimLineEnd.y));
}

// The style's weights count in hundredths of a millimetre, so 200 is 2 mm. A weight of its own
// replaces the entity's pen for the dimension and extension lines.
TEST_F(LinearDimTest, StyleLineweightsAreForcedForTheirLines)
{
    RecordingContext rc;
    struct Case {
        int16_t weight;
        bool forced;
    };
    // 2 mm at one pixel per unit is 2 pixels wide; a negative weight keeps
    // the entity's pen.
    const Case cases[] = {{200, true}, {-2, false}};
    for (const Case& k : cases) {
        style.dimLineWeight = k.weight;
        style.extLineWeight = k.weight;
        auto c = Linear({0, 0}, {60, 0}, {30, 10}, 1, style, "ABCDE");
        // The entity's own weight is set to 0, so a pen 2 wide can come from the style alone.
        c->lineweight = 0;
        rc.device.Clear();
        ASSERT_EQ(DrawLinearDimension(*c, rc.dc), 1);
        const auto& calls = rc.device.Calls();
        const bool wide = std::any_of(calls.begin(), calls.end(),
                                      [](const std::string& s) { return s.rfind("SetPen solid 2 ", 0) == 0; });
        EXPECT_EQ(wide, k.forced) << k.weight;
    }
}
