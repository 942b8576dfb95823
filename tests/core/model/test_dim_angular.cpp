/*
 * Checks angular dimensions: how they pick the angle to measure, how they lay out text, arrows and
 * extension lines, and how they survive editing, saving and changes to the geometry they are tied
 * to. Each test builds simple geometry at known angles, fills a parameter struct, calls one of the
 * Make functions and compares the stored data with values worked out by hand. Dimensions come from
 * two lines, from an arc or from three bare points, and only the first two kinds start out
 * associated. Angles are in radians, and tests that need ids to look curves up put them in a
 * CQVKCurves collection.
 */
#include "core/model/entities/CCurve.h"
#include "core/model/annotation/CDimAngular.h"
#include "core/model/annotation/CDimension.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "platform/base/CMioMemFile.h"
#include "tests/core/model/DimAnnotationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace {

using dim_test::PlainStyle;

constexpr double kPi = std::numbers::pi;
constexpr double kTol = 1e-9;

// Polar to Cartesian about c. A negative r lands on the opposite side of c, which MakeLineThrough
// uses for its back end.
CPoint2D At(const CPoint2D& c, double r, double a)
{
    return CPoint2D(c.x + r * std::cos(a), c.y + r * std::sin(a));
}

// A line through the vertex in the direction, from -back to +ahead along it.
void MakeLineThrough(CCurve& e, const CPoint2D& v, double a, double back, double ahead, bool reversed)
{
    // With back at 0 the segment starts exactly at v; otherwise v lies inside it and is not an end
    // point. Swapping the ends changes the direction the segment runs in but covers the same
    // points, so a measured angle must not depend on it.
    const CPoint2D p = At(v, -back, a), q = At(v, ahead, a);
    e.MakeSegment(reversed ? q : p, reversed ? p : q, CurveKind::Line);
}

class AngularTest : public dim_test::FixtureFontTest {
protected:
    // The plain difference of the stored angles, with no wrapping, so a reflex angle comes out
    // above pi and a wrongly ordered pair shows up as a negative number. The data pointer is not
    // checked, so pass only curves that hold an angular dimension.
    static double Measure(const CCurve& c) { return GetAngularDimData(c)->EndAngle - GetAngularDimData(c)->StartAngle; }
    static bool SpansDirection(const CCurve& c, double a)
    {
        const CAngularDimData* d = GetAngularDimData(c);
        // Brings the direction into the turn that begins at StartAngle, so one comparison with
        // EndAngle is enough. The parameter is a by-value copy, so the caller's angle stays as it
        // was.
        NormalizeAngleFrom(a, d->StartAngle);
        return a <= d->EndAngle + 1e-9;
    }
};

// Two lines crossing at v cut the plane into four sectors, and the one holding arcLocation must be
// measured. With a1 = 0.3 and a2 = 1.4 the sectors are 1.1, 2.04, 1.1 and 2.04 wide, going
// counter-clockwise. The outcome must not depend on which way either line was drawn or on the
// order in which they were picked.
TEST_F(AngularTest, TwoCrossingLinesMeasureTheQuadrantOfTheArcLocation)
{
    const CPoint2D v(2.0, 3.0);
    const double a1 = 0.3, a2 = 1.4;
    const double theta = a2 - a1;
    struct Quadrant {
        double bisector;
        double angle;
    };
    // Each entry gives the direction through the middle of a sector and the sector's width. The
    // first is 0.3 + 0.55 = 0.85; the third is the same direction turned by pi.
    const Quadrant quadrants[] = {
        {a1 + theta / 2, theta},
        {a2 + (kPi - theta) / 2, kPi - theta},
        {a1 + kPi + theta / 2, theta},
        {a2 + kPi + (kPi - theta) / 2, kPi - theta},
    };
    const CDimensionStyle style = PlainStyle();
    // The variant is a bit mask: bit 0 reverses the first line, bit 1 reverses the second, and bit
    // 2 swaps the pick order, giving all eight combinations.
    for (int q = 0; q < 4; ++q)
        for (int variant = 0; variant < 8; ++variant)
            for (bool reflex : {false, true}) {
                SCOPED_TRACE(testing::Message() << "quadrant " << q << " variant " << variant << " reflex " << reflex);
                CCurve l1(1), l2(2);
                MakeLineThrough(l1, v, a1, 10.0, 12.0, (variant & 1) != 0);
                MakeLineThrough(l2, v, a2, 8.0, 9.0, (variant & 2) != 0);
                const bool swapped = (variant & 4) != 0;
                AngularDimPickParams p;
                p.entity1 = swapped ? &l2 : &l1;
                p.entity2 = swapped ? &l1 : &l2;
                p.arcLocation = At(v, 5.0, quadrants[q].bisector);
                p.style = &style;
                p.reflex = reflex;
                CCurve dim(3);
                MakeAngularDimension(dim, p);
                // Reflex takes the rest of the full turn. For the first quadrant that is 2 pi -
                // 1.1, about 5.18.
                const double expected = reflex ? 2 * kPi - quadrants[q].angle : quadrants[q].angle;
                EXPECT_NEAR(Measure(dim), expected, 1e-9);
                // The reflex sweep runs round the other side, so it must leave out the very
                // direction that was picked. This catches a result that has the right size but
                // lies on the wrong side.
                EXPECT_EQ(SpansDirection(dim, quadrants[q].bisector), !reflex);
                EXPECT_NEAR(GetAngularDimData(dim)->Radius, 5.0, 1e-9);
                EXPECT_NEAR(GetAngularDimVertex(dim).x, v.x, 1e-9);
                EXPECT_NEAR(GetAngularDimVertex(dim).y, v.y, 1e-9);
                EXPECT_EQ(IsAngularDimAssociated(dim), 1);
            }
}

// The edits run one after another on the same dimension, so each starts from the result of the one
// before. The choice between the angle and its reflex has to come through all of them.
TEST_F(AngularTest, ReflexChoiceSurvivesReplacements)
{
    const CPoint2D v(0.0, 0.0);
    CCurve l1(1), l2(2);
    MakeLineThrough(l1, v, 0.0, 10.0, 10.0, false);
    MakeLineThrough(l2, v, 1.0, 10.0, 10.0, false);
    const CDimensionStyle style = PlainStyle();
    for (bool reflex : {false, true}) {
        SCOPED_TRACE(reflex ? "reflex" : "quadrant");
        AngularDimPickParams p;
        p.entity1 = &l1;
        p.entity2 = &l2;
        p.arcLocation = At(v, 4.0, 0.5);
        p.style = &style;
        p.reflex = reflex;
        const double expected = reflex ? 2 * kPi - 1.0 : 1.0;
        CCurve dim(3);
        MakeAngularDimension(dim, p);
        ASSERT_NEAR(Measure(dim), expected, 1e-9);
        // The new point lies at about 0.14 radians, inside the 0 to 1 sector. In the reflex pass
        // that is off the measured arc, so choosing the side again from the grip position would
        // flip the angle from 5.28 to 1.0. Only the radius may follow the grip, here to about
        // 7.07.
        dim.MoveGripPoint(7.0, 1.0, 3);  // a radius grip
        EXPECT_NEAR(Measure(dim), expected, 1e-9);
        EXPECT_NEAR(GetAngularDimData(dim)->Radius, std::hypot(7.0, 1.0), 1e-9);
        dim.ScaleXY(CPoint2D(1.0, 1.0), 2.0, 2.0, nullptr, nullptr, 1);
        EXPECT_NEAR(Measure(dim), expected, 1e-9);
        // A reflection turns counter-clockwise into clockwise. Merely reflecting both stored
        // angles would make the end smaller than the start and the sweep negative, so the two
        // sides have to trade roles.
        dim.Mirror(CPoint2D(0.0, -5.0), CPoint2D(1.0, -5.0));
        EXPECT_NEAR(Measure(dim), expected, 1e-9);
        dim.Rotate(CPoint2D(3.0, 3.0), 0.7);
        EXPECT_NEAR(Measure(dim), expected, 1e-9);
    }
}

// With three points there are only two choices: the sector between the sides, 0 to 1.2, or
// everything else. A location opposite the sector therefore gives 2 pi - 1.2, about 5.08, whereas
// two crossing lines would measure 1.2 again there. ArcReversed records the second choice, and no
// curve is involved, so the dimension is not associated.
TEST_F(AngularTest, ThreePointsOutsideTheSectorMeasureTheOtherAngle)
{
    const CDimensionStyle style = PlainStyle();
    struct Case {
        const char* name;
        double location;
        double expected;
        uint8_t arcReversed;
    };
    const Case cases[] = {
        {"inside", 0.6, 1.2, 0},
        {"outside", 3.0, 2 * kPi - 1.2, 1},
        {"opposite", 0.6 + kPi, 2 * kPi - 1.2, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        AngularDimParams p;
        p.vertex = CPoint2D(1.0, 1.0);
        p.first = At(p.vertex, 10.0, 0.0);
        p.second = At(p.vertex, 10.0, 1.2);
        p.arcLocation = At(p.vertex, 6.0, k.location);
        p.style = &style;
        CCurve dim;
        MakeAngularDimensionFull(dim, p);
        EXPECT_NEAR(Measure(dim), k.expected, 1e-9);
        EXPECT_EQ(GetAngularDimData(dim)->ArcReversed, k.arcReversed);
        EXPECT_EQ(IsAngularDimAssociated(dim), 0);
    }
}

// Both ways of building the arc cover the same piece, from 0.5 to 1.5, so the angle is 1.0 for a
// location within that span and 2 pi - 1.0 for one outside it. The location's distance of 7
// differs from the arc's radius of 4, so only its direction decides the side.
TEST_F(AngularTest, ArcMeasuresItsOwnAngleWhicheverWayItRuns)
{
    const CDimensionStyle style = PlainStyle();
    for (bool clockwise : {false, true})
        for (bool outside : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << (clockwise ? "clockwise" : "counter-clockwise") << (outside ? " outside" : " inside"));
            CCurve arc(5);
            const CPoint2D c(2.0, -1.0);
            if (clockwise)
                ASSERT_TRUE(arc.MakeArcStartCenterEndDirected(At(c, 4.0, 1.5), c, At(c, 4.0, 0.5), 0));
            else
                ASSERT_TRUE(arc.MakeArcStartCenterEndDirected(At(c, 4.0, 0.5), c, At(c, 4.0, 1.5), 1));
            ArcAngleDimPickParams p;
            p.entity = &arc;
            p.arcLocation = At(c, 7.0, outside ? 3.0 : 1.0);
            p.style = &style;
            CCurve dim;
            MakeArcAngularDimension(dim, p);
            EXPECT_NEAR(Measure(dim), outside ? 2 * kPi - 1.0 : 1.0, 1e-9);
            EXPECT_EQ(IsAngularDimAssociated(dim), 1);
            EXPECT_NEAR(GetAngularDimVertex(dim).x, c.x, 1e-9);
        }
}

// Runs the follow step on a copy of the dimension, once with one line moved and once with both. An
// anchored dimension follows only if both of its lines moved; otherwise it lets go of them and
// stays where it was.
TEST_F(AngularTest, FollowKeepsTheQuadrantOrDetachesWhenOneLineMoved)
{
    CQVKCurves curves;
    CCurve* l1 = curves.AddNewCurve(nullptr);
    CCurve* l2 = curves.AddNewCurve(nullptr);
    MakeLineThrough(*l1, CPoint2D(0, 0), 0.0, 5.0, 10.0, false);
    MakeLineThrough(*l2, CPoint2D(0, 0), 1.0, 5.0, 10.0, false);
    const CDimensionStyle style = PlainStyle();
    CCurve* dim = curves.AddNewCurve(nullptr);
    AngularDimPickParams p;
    p.entity1 = l1;
    p.entity2 = l2;
    p.arcLocation = At(CPoint2D(0, 0), 4.0, 0.5);
    p.style = &style;
    MakeAngularDimension(*dim, p);
    // Compared again at the end, to show that working on the copies left the original dimension
    // untouched.
    const std::vector<uint8_t> before = dim_test::EntityBytes(*dim);

    struct Case {
        const char* name;
        bool moveFirst;
        bool moveSecond;
        bool attached;
    };
    for (const Case& k : {Case{"only one line moved", true, false, false}, Case{"both moved", true, true, true}}) {
        SCOPED_TRACE(k.name);
        CCurve copy(dim->id);
        copy.Copy(*dim);
        // Clears the changed marks on every curve, so that what an earlier case or the set-up did
        // does not count as a move in this one.
        for (int i = 0; i < curves.GetSize(); ++i)
            curves.GetAt(i)->SetGeometryChanged(false);
        // The lines are saved here and restored at the end of the loop body, because the next case
        // needs them back at the origin.
        CCurve m1(l1->id), m2(l2->id);
        m1.Copy(*l1);
        m2.Copy(*l2);
        // The first line lies along the x axis, so this slides it along itself: the crossing point
        // and the angle stay the same. The dimension must still detach, so the decision rests on
        // which lines moved and not on whether the measurement changed.
        if (k.moveFirst)
            l1->MoveCurve(1.0, 0.0);
        if (k.moveSecond)
            l2->MoveCurve(1.0, 0.0);
        FollowAngularDimAnchors(copy, curves, true, nullptr);
        EXPECT_EQ(IsAngularDimAssociated(copy), k.attached ? 1 : 0);
        if (!k.attached) {
            CCurve detached(dim->id);
            detached.Copy(*dim);
            // The expected result is the original with both anchor ids cleared. Comparing whole
            // records shows that detaching changes nothing else.
            GetAngularDimData(detached)->AnchorCurveId1 = GetAngularDimData(detached)->AnchorCurveId2 = 0;
            EXPECT_EQ(dim_test::EntityBytes(copy), dim_test::EntityBytes(detached)) << "unmoved";
        } else {
            // With both lines shifted by 1 in x, their crossing point goes from (0, 0) to (1, 0)
            // while the angle stays 1.0.
            EXPECT_NEAR(GetAngularDimVertex(copy).x, 1.0, 1e-9);
            EXPECT_NEAR(Measure(copy), 1.0, 1e-9);
        }
        l1->Copy(m1);
        l2->Copy(m2);
    }
    EXPECT_EQ(dim_test::EntityBytes(*dim), before);
}

// Removes the link between a dimension and its arc, then finds the arc again from the geometry
// alone. The line lookup is checked in the same way, by its end points.
TEST_F(AngularTest, ReassociationFindsTheArcAgain)
{
    CQVKCurves curves;
    CCurve* arc = curves.AddNewCurve(nullptr);
    const CPoint2D c(0.0, 0.0);
    ASSERT_TRUE(arc->MakeArcStartCenterEndDirected(At(c, 5.0, 0.2), c, At(c, 5.0, 1.7), 1));
    CCurve* dim = curves.AddNewCurve(nullptr);
    const CDimensionStyle style = PlainStyle();
    ArcAngleDimPickParams p;
    p.entity = arc;
    p.arcLocation = At(c, 8.0, 1.0);
    p.style = &style;
    MakeArcAngularDimension(*dim, p);
    // An id of 0 means no anchor, so clearing both is enough to detach the dimension.
    GetAngularDimData(*dim)->AnchorCurveId1 = GetAngularDimData(*dim)->AnchorCurveId2 = 0;
    int32_t id = 0, index = -1;
    // The end points go in as 1.7 then 0.2, the reverse of how the arc was built.
    curves.FindAngularDimArc(c, At(c, 5.0, 1.7), At(c, 5.0, 0.2), id, index);
    EXPECT_EQ(id, arc->id) << "the points are tried both ways";
    EXPECT_EQ(index, 0);
    ReassociateAngularDim(*dim, curves, false);
    EXPECT_EQ(IsAngularDimAssociated(*dim), 1);
    EXPECT_NEAR(Measure(*dim), 1.5, 1e-9);

    CCurve* line = curves.AddNewCurve(nullptr);
    line->MakeSegment(CPoint2D(1, 1), CPoint2D(4, 5), CurveKind::Line);
    curves.FindAngularDimLines(CPoint2D(4, 5), CPoint2D(1, 1), id, index);
    EXPECT_EQ(id, line->id);
    // (1, 2) is not an end of the line, so nothing matches. The id still holds the line found just
    // before, so the lookup has to reset it to 0 on a miss.
    curves.FindAngularDimLines(CPoint2D(4, 5), CPoint2D(1, 2), id, index);
    EXPECT_EQ(id, 0);
}

// Placing the arc on the vertex gives a radius of exactly 0. Layout turns lengths into angles by
// dividing by the radius, so this case needs its own path to keep infinities and NaN out of the
// stored data.
TEST_F(AngularTest, ZeroRadiusGetsNoStubsAndNoArrowTurn)
{
    CDimensionStyle style = PlainStyle();
    AngularDimParams p;
    p.vertex = CPoint2D(0.0, 0.0);
    p.first = CPoint2D(10.0, 0.0);
    p.second = CPoint2D(0.0, 10.0);
    p.arcLocation = p.vertex;
    p.style = &style;
    CCurve dim;
    MakeAngularDimensionFull(dim, p);
    const CAngularDimData* d = GetAngularDimData(dim);
    EXPECT_EQ(d->Radius, 0.0);
    for (double v : {d->SplitAngle1, d->SplitAngle2, d->TextPos.x, d->TextPos.y, d->TextAngle})
        EXPECT_TRUE(std::isfinite(v));
    // Split angles equal to the arc's ends mean that no stub sticks out past them.
    EXPECT_NEAR(d->SplitAngle1, d->StartAngle, kTol);
    EXPECT_NEAR(d->SplitAngle2, d->EndAngle, kTol);
    const DimensionArrowheads a = GetDimensionArrowheads(dim);
    // The arrow follows the plain tangent at the start of the arc. At a normal radius it is also
    // turned by half the angle the arrow covers, arrowSize / R / 2, which has no value here.
    EXPECT_NEAR(a.angle1, d->StartAngle - kPi / 2, 1e-12) << "no turn by the arrow size";
    EXPECT_TRUE(std::isfinite(a.angle2));
    EXPECT_EQ(BuildAngularDimCache(dim, nullptr), 1);
}

// A table of style and text settings, each with its own check on the finished data. The lambdas
// capture nothing, which is what lets them convert to the plain function pointers in Case. The
// sides lie at 0 and 1.0, with the text location on the middle direction.
TEST_F(AngularTest, LayoutCases)
{
    const CPoint2D v(0.0, 0.0);
    struct Case {
        const char* name;
        void (*setup)(CDimensionStyle&);
        double textAngle;
        uint8_t textAngleSet;
        double radius;
        void (*check)(const CAngularDimData&);
    };
    const Case cases[] = {
        {"text above and aligned leaves the arc whole",
         [](CDimensionStyle& s) {
             s.textVerticalPlacement = 1;
             s.textAlignment = 1;
         },
         0.0, 0, 20.0,
         [](const CAngularDimData& d) {
             // Both split angles at 0 stand for an arc without a gap.
             EXPECT_EQ(d.SplitAngle1, 0.0);
             EXPECT_EQ(d.SplitAngle2, 0.0);
         }},
        {"a text angle of exactly minus a right angle stays", [](CDimensionStyle&) {}, -kPi / 2, 1, 20.0,
         [](const CAngularDimData& d) { EXPECT_EQ(d.TextAngle, -kPi / 2); }},
        {"centred text breaks the arc around itself", [](CDimensionStyle&) {}, 0.0, 0, 30.0,
         [](const CAngularDimData& d) {
             EXPECT_GT(d.SplitAngle1, d.StartAngle);
             EXPECT_LT(d.SplitAngle1, d.SplitAngle2);
             EXPECT_LT(d.SplitAngle2, d.EndAngle);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CDimensionStyle style = PlainStyle();
        k.setup(style);
        AngularDimParams p;
        p.vertex = v;
        p.first = At(v, 40.0, 0.0);
        p.second = At(v, 40.0, 1.0);
        p.arcLocation = At(v, k.radius, 0.5);
        p.textAngle = k.textAngle;
        p.textAngleSet = k.textAngleSet;
        p.style = &style;
        CCurve dim;
        MakeAngularDimensionFull(dim, p);
        k.check(*GetAngularDimData(dim));
    }
}

// The arc is sized so that the text fits between the extension lines but the text and arrows
// together do not. The arrows then have to move outside, onto short stubs that continue the arc.
TEST_F(AngularTest, BestFitPutsArrowsOutsideWhenOnlyTheTextFits)
{
    CDimensionStyle style = PlainStyle();
    style.arrowSize = 0.5f;  // F = 2
    const double theta = 1.0;
    const DimensionTextSizes sizes = MeasureDimensionTexts(style, "", theta, false);
    const double G = std::hypot(sizes.widths[8], sizes.heights[8]);
    const double F = 4.0 * style.arrowSize;
    ASSERT_GT(G, F);
    // The arc length L = R * theta comes to G + 1 with F = 2. That is more than G and less than G
    // + 2, so it stays in the middle of the wanted range whatever size the font gives the text.
    const double R = (G + F / 2.0) / theta;  // F < G < L < G + F
    AngularDimParams p;
    p.vertex = CPoint2D(0.0, 0.0);
    p.first = At(p.vertex, 3 * R, 0.0);
    p.second = At(p.vertex, 3 * R, theta);
    p.arcLocation = At(p.vertex, R, 0.5);
    p.style = &style;
    CCurve dim;
    MakeAngularDimensionFull(dim, p);
    const CAngularDimData* d = GetAngularDimData(dim);
    // Dividing a length along the arc by R gives an angle. Each stub is two arrow sizes long, here
    // 1.0, so the split angles lie 1 / R beyond the arc's ends instead of inside them.
    EXPECT_NEAR(d->SplitAngle1, d->StartAngle - 2 * style.arrowSize / R, 1e-9);
    EXPECT_NEAR(d->SplitAngle2, d->EndAngle + 2 * style.arrowSize / R, 1e-9);
    const DimensionArrowheads a = GetDimensionArrowheads(dim);
    // On the stubs the arrows point back at the extension lines.
    EXPECT_NEAR(a.angle1, d->StartAngle + kPi / 2 - style.arrowSize / R / 2, 1e-9);
    // An arrow is straight while the stub is curved. The chord of an arc turns from the tangent by
    // half the arc's angle, hence arrowSize / R / 2, with opposite signs at the two ends.
    EXPECT_NEAR(a.angle2, d->EndAngle - kPi / 2 + style.arrowSize / R / 2, 1e-9);
}

// The base dimension runs from 0 to pi / 2. A baseline dimension shares its first side, while a
// continued one starts from its second side.
TEST_F(AngularTest, BaselineGrowsTheRadiusBySteps)
{
    CDimensionStyle style = PlainStyle();
    style.baselineSpacing = 3.0f;
    style.featureScale = 2.0f;
    AngularDimParams p;
    p.vertex = CPoint2D(0.0, 0.0);
    p.first = CPoint2D(10.0, 0.0);
    p.second = CPoint2D(0.0, 10.0);
    p.arcLocation = At(p.vertex, 5.0, 0.7);
    p.style = &style;
    CCurve base;
    MakeAngularDimensionFull(base, p);
    CCurve next;
    MakeBaselineAngularDimension(next, base, CPoint2D(-10.0, 0.0), 2);
    // Two steps of spacing 3, each scaled by 2, add 12 to the base radius of 5 and give 17.
    EXPECT_NEAR(GetAngularDimData(next)->Radius, 5.0 + 2 * 2.0 * 3.0, 1e-9);
    EXPECT_NEAR(Measure(next), kPi, 1e-9);
    CCurve continued;
    MakeContinuedAngularDimension(continued, base, CPoint2D(-10.0, -10.0));
    // From the base's second side at pi / 2 to the direction of (-10, -10) at 5 pi / 4 leaves 3 pi
    // / 4.
    EXPECT_NEAR(Measure(continued), 0.75 * kPi, 1e-9);
}

TEST_F(AngularTest, RecordWritesReadsAndWritesTheSameBytes)
{
    const CDimensionStyle style = PlainStyle();
    AngularDimParams p;
    p.vertex = CPoint2D(1.0, 2.0);
    p.first = CPoint2D(11.0, 2.0);
    p.second = CPoint2D(1.0, 12.0);
    p.arcLocation = CPoint2D(6.0, 6.0);
    p.text = "<>%%d";
    p.style = &style;
    CCurve dim(9);
    MakeAngularDimensionFull(dim, p);
    CMioMemFile body;
    GetAngularDimData(dim)->Write(body);
    const std::vector<uint8_t> b = body.Detach();
    // The text length occupies bytes 199 to 202, so the record must be longer than 203 bytes
    // before it is read and some text follows.
    ASSERT_GT(b.size(), 203u);
    int32_t length = 0;
    // Offset 199 is not aligned for a 32-bit integer, so the bytes are copied out. Five characters
    // were given and the stored length is 3, so the record does not keep the text as it was typed.
    // Adding a field before the text shifts this offset.
    std::memcpy(&length, b.data() + 199, 4);
    EXPECT_EQ(length, 3) << "199 bytes, then the text";
    const std::vector<uint8_t> first = dim_test::EntityBytes(dim);
    CCurve back;
    EXPECT_EQ(dim_test::ReadAndWriteAgain(first, back), first);
    EXPECT_NEAR(Measure(back), kPi / 2, 1e-12);
    dim_test::ExpectEveryCutRefused(first);
}

// The vertex handle moves the vertex alone: both sides start there, the
// dimension lets go of its lines and keeps measuring the angle it measured.
TEST_F(AngularTest, VertexHandleMovesTheVertexAndKeepsTheChosenAngle)
{
    struct Case {
        const char* name;
        bool twoLines;
        bool reflex;
    };
    const CDimensionStyle style = PlainStyle();
    const CPoint2D moved(1.0, 1.0);
    for (const Case& k :
         {Case{"three points", false, false}, Case{"two lines", true, false}, Case{"two lines, reflex", true, true}}) {
        SCOPED_TRACE(k.name);
        CQVKCurves curves;
        CCurve* l1 = curves.AddNewCurve(nullptr);
        CCurve* l2 = curves.AddNewCurve(nullptr);
        MakeLineThrough(*l1, CPoint2D(0, 0), 0.0, 0.0, 10.0, false);
        MakeLineThrough(*l2, CPoint2D(0, 0), kPi / 2, 0.0, 10.0, false);
        CCurve* dim = curves.AddNewCurve(nullptr);
        if (k.twoLines) {
            AngularDimPickParams p;
            p.entity1 = l1;
            p.entity2 = l2;
            p.arcLocation = At(CPoint2D(0, 0), 5.0, 0.7);
            p.style = &style;
            p.reflex = k.reflex;
            MakeAngularDimension(*dim, p);
        } else {
            AngularDimParams p;
            // The vertex is not set here, so this case relies on its default being the origin,
            // which the check of the second grip confirms.
            p.first = CPoint2D(10.0, 0.0);
            p.second = CPoint2D(0.0, 10.0);
            p.arcLocation = At(CPoint2D(0, 0), 5.0, 0.7);
            p.style = &style;
            MakeAngularDimensionFull(*dim, p);
        }
        // This call fills the dimension's own grip list, so it must come before the list is read.
        // Index 1 is the vertex handle, the same index the move below uses.
        dim->GetSecondaryGripPoints(nullptr);
        ASSERT_EQ(dim->GetGripPoints().GetSize(), 2);
        EXPECT_NEAR(dim->GetGripPoints().GetAt(1)->x, 0.0, kTol);
        EXPECT_NEAR(dim->GetGripPoints().GetAt(1)->y, 0.0, kTol);

        dim->MoveSecondaryGripPoint(moved.x, moved.y, 1, nullptr, GripMoveOutputs{}, nullptr);
        const CAngularDimData* d = GetAngularDimData(*dim);
        EXPECT_NEAR(d->Vertex.x, moved.x, kTol);
        EXPECT_NEAR(d->Vertex.y, moved.y, kTol);
        EXPECT_EQ(d->AnchorCurveId1, 0);
        EXPECT_EQ(d->AnchorCurveId2, 0);
        // From (1, 1) the sides run to (10, 0) and (0, 10).
        const double inner = std::atan2(9.0, -1.0) - std::atan2(-1.0, 9.0);
        EXPECT_NEAR(Measure(*dim), k.reflex ? 2 * kPi - inner : inner, 1e-9);
    }
}

TEST_F(AngularTest, GripsAndPointQueries)
{
    const CDimensionStyle style = PlainStyle();
    AngularDimParams p;
    p.vertex = CPoint2D(0.0, 0.0);
    p.first = CPoint2D(10.0, 0.0);
    p.second = CPoint2D(0.0, 10.0);
    p.arcLocation = At(p.vertex, 5.0, 0.7);
    p.style = &style;
    CCurve dim;
    MakeAngularDimensionFull(dim, p);
    CPointList grips;
    ASSERT_TRUE(dim.GetGripPoints(grips, true));
    // The order of the grips matters to callers, which move them by index: 0 and 1 are the two
    // definition points, and 2 and 3 the ends of the arc. Index 4 lies on the arc at pi / 6, a
    // third of the way along the quarter turn.
    ASSERT_EQ(grips.GetSize(), 6);
    EXPECT_NEAR(grips.GetAt(0)->x, 10.0, kTol);
    EXPECT_NEAR(grips.GetAt(1)->y, 10.0, kTol);
    EXPECT_NEAR(grips.GetAt(2)->x, 5.0, kTol);
    EXPECT_NEAR(grips.GetAt(3)->y, 5.0, kTol);
    EXPECT_NEAR(grips.GetAt(4)->x, 5.0 * std::cos(kPi / 6), kTol);
    // Pulls the second point from (0, 10) to (0, 20) along its own side, so the point changes and
    // the angle does not.
    dim.MoveGripPoint(0.0, 20.0, 1);
    EXPECT_NEAR(GetAngularDimSecondPoint(dim).y, 20.0, kTol);
    EXPECT_NEAR(Measure(dim), kPi / 2, kTol);
    EXPECT_FALSE(CanTakeDimension(CurveKind::Tolerance, dim, 0));
    EXPECT_FALSE(CanTakeDimension(CurveKind::Leader, dim, 0));
    CCurve line;
    line.MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Line);
    EXPECT_TRUE(CanTakeDimension(CurveKind::AngularDim, line, 0));
    // Asked about a plain line, the data query answers null and the vertex query still returns a
    // point, with x at 0.
    EXPECT_EQ(GetAngularDimData(line), nullptr);
    EXPECT_EQ(GetAngularDimVertex(line).x, 0.0);
}

}  // namespace

namespace {

// An extension line starts one offset away from its definition point and ends one overshoot past
// the arc, and both distances have to be taken in the direction of the arc. With the arc at 10 the
// line runs inwards from 20 - 2 = 18 to 10 - 3 = 7; at 30 it runs outwards from 22 to 33.
TEST_F(AngularTest, ExtensionLinesOfAnArcInsideTheDefinitionPoints)
{
    struct Case {
        const char* name;
        double radius;
        double from;  // along side 1, from the vertex
        double to;
    };
    // Definition points 20 out, offset 2, overshoot 3.
    const Case cases[] = {{"arc inside", 10.0, 18.0, 7.0}, {"arc outside", 30.0, 22.0, 33.0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CDimensionStyle style = PlainStyle();
        style.extLineOffset = 2.0f;
        style.extendBeyondDimLines = 3.0f;
        AngularDimParams p;
        p.vertex = CPoint2D(0.0, 0.0);
        p.first = CPoint2D(20.0, 0.0);
        p.second = CPoint2D(0.0, 20.0);
        p.arcLocation = At(p.vertex, k.radius, 0.6);
        p.style = &style;
        CCurve dim;
        MakeAngularDimensionFull(dim, p);
        // The primitives are read from the cache, so it has to be built first.
        ASSERT_EQ(BuildAngularDimCache(dim, nullptr), 1);
        const CPrimitiveList& ext = *GetAngularDimData(dim)->ExtLinePrims;
        ASSERT_EQ(ext.GetCount(), 2);
        const CDrawPrimitive& line = ext.Items()[0];
        // Primitive coordinates are relative to the list's origin, which must be added back to get
        // drawing positions. Side 1 lies on the x axis, so distance from the vertex is simply x.
        EXPECT_NEAR(ext.Origin().x + line.f1, k.from, 1e-5);
        EXPECT_NEAR(ext.Origin().x + line.f3, k.to, 1e-5);
        EXPECT_NEAR(ext.Origin().y + line.f2, 0.0, 1e-5);
    }
}

}  // namespace
