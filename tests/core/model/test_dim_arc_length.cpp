/*
 * Checks arc length dimensions: how they are made from a picked arc or from plain values,
 * measured, laid out, stored, gripped and kept in step with their arc. A test makes an arc, fills
 * the pick parameters, calls the maker and then reads the CArcLengthDimData of the curve it
 * filled. Texts and extension lines are read after BuildArcLengthDimCache has run. The dimension
 * refers to its arc by the id in AnchorCurveId, where 0 means detached, and several tests turn on
 * when that id is kept or dropped.
 */
#include "core/geometry/CSegment.h"
#include "core/model/entities/CCurve.h"
#include "core/model/annotation/CDimArcLength.h"
#include "core/model/annotation/CDimension.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/TextLayout.h"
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

// Point at radius r and angle a, in radians, about c. With c at the origin, r = 14 and a = 0.3 it
// gives about (13.37, 4.14); the distance of such a pick from the arc's centre is what becomes
// DimRadius.
CPoint2D At(const CPoint2D& c, double r, double a)
{
    return CPoint2D(c.x + r * std::cos(a), c.y + r * std::sin(a));
}

class ArcLengthTest : public dim_test::FixtureFontTest {
protected:
    // An arc of radius 10 about (0, 0) from 0 to pi/2, dimensioned at 14.
    static void MakeQuarter(CCurve& arc, CCurve& dim, const CDimensionStyle& style)
    {
        // The last argument 1 runs the arc counter-clockwise, 0 clockwise. A failed assertion
        // returns from this helper alone, so the calling test carries on with a dim that was not
        // made.
        ASSERT_TRUE(arc.MakeArcStartCenterEndDirected(CPoint2D(10, 0), CPoint2D(0, 0), CPoint2D(0, 10), 1));
        ArcLengthDimPickParams p;
        p.entity = &arc;
        p.arcLocation = At(CPoint2D(0, 0), 14.0, 0.3);
        p.style = &style;
        MakeArcLengthDimension(dim, p);
    }
    // Lays the dimension out first, because the text is taken from GeneratedTexts, which the
    // layout fills. An empty string means that the layout gave no text, so a comparison fails
    // instead of reading a missing entry.
    static std::string ValueText(CCurve& dim)
    {
        BuildArcLengthDimCache(dim, nullptr);
        const CQVKCurves& texts = *GetArcLengthDimData(dim)->GeneratedTexts;
        return texts.GetSize() > 0 ? GetTextContent(*texts.GetAt(0)) : std::string();
    }
};

TEST_F(ArcLengthTest, QuarterArcMeasuresItsLengthWithTheArcSymbol)
{
    struct Case {
        int16_t symbol;
        const char* text;
    };
    // Symbol value 0 puts the A before the number, 1 puts it after and 2 leaves it out. The number
    // itself is 10 * pi / 2 = 15.70796..., shown with four decimals.
    for (const Case& k : {Case{0, "A15.7080"}, Case{1, "15.7080A"}, Case{2, "15.7080"}}) {
        SCOPED_TRACE(k.symbol);
        CDimensionStyle style = PlainStyle();
        style.arcLengthSymbol = k.symbol;
        CCurve arc(4), dim(5);
        MakeQuarter(arc, dim, style);
        const CArcLengthDimData* d = GetArcLengthDimData(dim);
        ASSERT_NE(d, nullptr);
        // The length comes from the measured arc's radius of 10. Taken along the dimension arc at
        // 14 it would be about 21.99.
        EXPECT_NEAR(d->Measure, 15.707963267948966, 1e-12);
        EXPECT_NEAR(d->DimRadius, 14.0, kTol);
        EXPECT_EQ(d->AnchorCurveId, 4);
        EXPECT_EQ(ValueText(dim), k.text);
        // Starts as true so that the false expected below can only come from the call: an arc
        // length is a distance, not an angle.
        bool angular = true;
        EXPECT_NEAR(GetDimensionMeasurement(dim, angular), 15.707963267948966, 1e-12);
        EXPECT_FALSE(angular);
    }
}

TEST_F(ArcLengthTest, DimensionArcStaysAnEighthOfTheRadiusOut)
{
    const CDimensionStyle style = PlainStyle();
    CCurve arc(4);
    ASSERT_TRUE(arc.MakeArcStartCenterEndDirected(CPoint2D(10, 0), CPoint2D(0, 0), CPoint2D(0, 10), 1));
    // An eighth of the radius 10 is 1.25. The picks at 0.0 and 0.5 lie closer to the centre and
    // are pushed out to 1.25, the pick at 1.25 sits on the limit, and 3.0 is kept as it is. At 0.0
    // the pick is the centre itself and gives no direction.
    for (double at : {0.0, 0.5, 1.25, 3.0}) {
        SCOPED_TRACE(at);
        ArcLengthDimPickParams p;
        p.entity = &arc;
        p.arcLocation = At(CPoint2D(0, 0), at, 0.3);
        p.style = &style;
        CCurve dim;
        MakeArcLengthDimension(dim, p);
        EXPECT_NEAR(GetArcLengthDimData(dim)->DimRadius, std::max(at, 1.25), kTol);
    }
}

TEST_F(ArcLengthTest, ClockwiseSegmentMeasuresLikeTheCounterClockwiseArc)
{
    const CDimensionStyle style = PlainStyle();
    const CPoint2D c(3.0, 4.0);
    for (bool clockwise : {false, true}) {
        SCOPED_TRACE(clockwise ? "clockwise" : "counter-clockwise");
        CCurve poly(7);
        // Segment 0 is a straight line up to the start of the arc and segment 1 is the arc. The
        // line has to end where the arc begins, which is at angle 2.0 when it runs clockwise and
        // at 0.5 otherwise.
        poly.BeginPolyline(c.x - 20.0, c.y);
        poly.AddPoint(At(c, 5.0, clockwise ? 2.0 : 0.5).x, At(c, 5.0, clockwise ? 2.0 : 0.5).y);
        // A separate curve serves only to produce the arc as a CSegment, which is then appended to
        // the polyline.
        CCurve arcPiece;
        ASSERT_TRUE(arcPiece.MakeArcStartCenterEndDirected(At(c, 5.0, clockwise ? 2.0 : 0.5), c,
                                                           At(c, 5.0, clockwise ? 0.5 : 2.0), clockwise ? 0 : 1));
        CSegment s;
        ASSERT_TRUE(arcPiece.GetSegment(s, 0, true, arcPiece.GetPath(1)));
        poly.AddArcFromSegment(s, false);
        // Only the arc segment can be dimensioned; the straight segment 0 answers 0.
        ASSERT_EQ(CanTakeArcLengthDim(poly, 1), 1);
        EXPECT_EQ(CanTakeArcLengthDim(poly, 0), 0);
        ArcLengthDimPickParams p;
        p.entity = &poly;
        p.segment = 1;
        p.arcLocation = At(c, 8.0, 1.0);
        p.style = &style;
        CCurve dim;
        MakeArcLengthDimension(dim, p);
        const CArcLengthDimData* d = GetArcLengthDimData(dim);
        // The angles are stored counter-clockwise whichever way the segment runs, so the clockwise
        // arc from 2.0 to 0.5 also gives 0.5 to 2.0. The length is then 1.5 * 5 = 7.5 and not a
        // negative value or the rest of the circle.
        EXPECT_NEAR(d->StartAngle, 0.5, 1e-9);
        EXPECT_NEAR(d->EndAngle, 2.0, 1e-9);
        EXPECT_NEAR(d->Measure, 1.5 * 5.0, 1e-9);
    }
}

TEST_F(ArcLengthTest, FixedLengthExtensionLinesRunBackFromTheDimensionArc)
{
    // One dimension arc lies outside the measured radius of 10 and one inside, because the
    // extension lines run towards the measured arc and so change direction between the two.
    for (double at : {14.0, 6.0}) {
        SCOPED_TRACE(at);
        CDimensionStyle style = PlainStyle();
        style.fixedLengthExtLines = 1;
        style.fixedExtLineLength = 2.0f;
        // With no overshoot the outer end of the line falls exactly on the dimension arc, which
        // the check of x2 relies on.
        style.extendBeyondDimLines = 0.0f;
        CCurve arc(4), dim;
        ASSERT_TRUE(arc.MakeArcStartCenterEndDirected(CPoint2D(10, 0), CPoint2D(0, 0), CPoint2D(0, 10), 1));
        ArcLengthDimPickParams p;
        p.entity = &arc;
        p.arcLocation = At(CPoint2D(0, 0), at, 0.3);
        p.style = &style;
        MakeArcLengthDimension(dim, p);
        ASSERT_EQ(BuildArcLengthDimCache(dim, nullptr), 1);
        const CPrimitiveList& ext = *GetArcLengthDimData(dim)->ExtLinePrims;
        ASSERT_EQ(ext.GetCount(), 2);
        // Extension line 1 lies on the x axis: from the fixed length inside (or outside) to the arc.
        const CDrawPrimitive& line = ext.Items()[0];
        // Primitive coordinates are offsets from the list's origin, so the origin is added back.
        // At 14 the line runs from 12 to 14, at 6 from 8 to 6.
        const double x1 = ext.Origin().x + line.f1;
        const double x2 = ext.Origin().x + line.f3;
        EXPECT_NEAR(x1, at > 10.0 ? at - 2.0 : at + 2.0, 1e-5);
        EXPECT_NEAR(x2, at, 1e-5);
    }
}

TEST_F(ArcLengthTest, FollowsTheMeasuredArc)
{
    // The arc and the dimension share a collection because following looks the arc up there by its
    // id.
    CQVKCurves curves;
    CCurve* arc = curves.AddNewCurve(nullptr);
    CCurve* dim = curves.AddNewCurve(nullptr);
    const CDimensionStyle style = PlainStyle();
    ASSERT_TRUE(arc->MakeArcStartCenterEndDirected(CPoint2D(10, 0), CPoint2D(0, 0), CPoint2D(0, 10), 1));
    ArcLengthDimPickParams p;
    p.entity = arc;
    p.arcLocation = At(CPoint2D(0, 0), 14.0, 0.3);
    p.style = &style;
    MakeArcLengthDimension(*dim, p);

    // A move of the collection reaches the dimension through its change record.
    arc->MoveCurve(5.0, -2.0);
    CDimChangeRecord move;
    move.code = DimChangeCode::Move;
    move.dx = 5.0;
    move.dy = -2.0;
    FollowArcLengthDimAnchor(*dim, curves, true, &move);
    const CArcLengthDimData* d = GetArcLengthDimData(*dim);
    EXPECT_NEAR(d->ArcCenter.x, 5.0, kTol);
    EXPECT_NEAR(d->ArcCenter.y, -2.0, kTol);
    EXPECT_EQ(d->AnchorCurveId, arc->id);

    // An edit of the arc is followed from its new geometry.
    ASSERT_TRUE(arc->MakeArcStartCenterEndDirected(CPoint2D(17, -2), CPoint2D(5, -2), CPoint2D(5, 10), 1));
    // Marks the arc as edited before the follow, which gets no change record this time and has to
    // read the arc itself. The new start (17, -2) lies 12 from the centre (5, -2), hence the
    // radius 12.
    arc->SetGeometryChanged(true);
    FollowArcLengthDimAnchor(*dim, curves, true, nullptr);
    d = GetArcLengthDimData(*dim);
    EXPECT_NEAR(d->ArcRadius, 12.0, kTol);
    EXPECT_NEAR(d->Measure, 12.0 * kPi / 2, 1e-9);
    EXPECT_EQ(d->AnchorCurveId, arc->id);

    // A segment that is no arc any more leaves the dimension where it is, detached.
    const int32_t arcId = arc->id;
    arc->MakeSegment(CPoint2D(0, 0), CPoint2D(4, 4), CurveKind::Line);
    arc->SetId(arcId);
    arc->SetGeometryChanged(true);
    FollowArcLengthDimAnchor(*dim, curves, true, nullptr);
    d = GetArcLengthDimData(*dim);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->AnchorCurveId, 0);
    EXPECT_NEAR(d->ArcRadius, 12.0, kTol);
    EXPECT_NEAR(d->ArcCenter.x, 5.0, kTol);
}

TEST_F(ArcLengthTest, ReassociationFindsTheArc)
{
    CQVKCurves curves;
    CCurve* arc = curves.AddNewCurve(nullptr);
    CCurve* dim = curves.AddNewCurve(nullptr);
    const CDimensionStyle style = PlainStyle();
    ASSERT_TRUE(arc->MakeArcStartCenterEndDirected(CPoint2D(10, 0), CPoint2D(0, 0), CPoint2D(0, 10), 1));
    // Made from values alone, with no entity, so the dimension starts out unassociated although
    // its centre, angles and radius match the arc.
    ArcLengthDimParams p;
    p.centre = CPoint2D(0, 0);
    p.startAngle = 0.0;
    p.endAngle = kPi / 2;
    p.radius = 10.0;
    p.arcLocation = CPoint2D(12.0, 3.0);
    p.style = &style;
    MakeArcLengthDimensionFull(*dim, p);
    EXPECT_EQ(IsArcLengthDimAssociated(*dim), 0);
    ReassociateArcLengthDim(*dim, curves, false);
    EXPECT_EQ(GetArcLengthDimData(*dim)->AnchorCurveId, arc->id);
    int32_t id = 0, index = 0;
    // The ends are passed as (0, 10) then (10, 0), the reverse of how the arc runs, so there is no
    // match and id stays 0.
    curves.FindArcLengthDimArc(CPoint2D(0, 0), CPoint2D(0, 10), CPoint2D(10, 0), id, index);
    EXPECT_EQ(id, 0) << "the ends in the arc's own order";
}

TEST_F(ArcLengthTest, RecordWritesReadsAndWritesTheSameBytes)
{
    const CDimensionStyle style = PlainStyle();
    CCurve arc(4), dim(5);
    MakeQuarter(arc, dim, style);
    GetArcLengthDimData(dim)->Text = "X";
    CMioMemFile body;
    GetArcLengthDimData(dim)->Write(body);
    const std::vector<uint8_t> b = body.Detach();
    int32_t length = 0;
    // Copied out with memcpy because offset 130 is not a multiple of four. The one-character text
    // makes the expected length 1.
    std::memcpy(&length, b.data() + 130, 4);
    EXPECT_EQ(length, 1) << "130 bytes, then the text";
    const std::vector<uint8_t> first = dim_test::EntityBytes(dim);
    CCurve back;
    EXPECT_EQ(dim_test::ReadAndWriteAgain(first, back), first);
    dim_test::ExpectEveryCutRefused(first);
}

TEST_F(ArcLengthTest, GripsMoveTheDimensionArc)
{
    const CDimensionStyle style = PlainStyle();
    CCurve arc(4), dim(5);
    MakeQuarter(arc, dim, style);
    CPointList grips;
    ASSERT_TRUE(dim.GetGripPoints(grips, true));
    ASSERT_EQ(grips.GetSize(), 6);
    EXPECT_NEAR(grips.GetAt(0)->x, 10.0, kTol);
    EXPECT_NEAR(grips.GetAt(1)->y, 10.0, kTol);
    EXPECT_NEAR(grips.GetAt(2)->x, 14.0, kTol);
    // Grip 3 changes only the radius of the dimension arc: (0, 20) is 20 from the centre. The
    // measured arc is untouched, so the anchor stays.
    dim.MoveGripPoint(0.0, 20.0, 3);
    EXPECT_NEAR(GetArcLengthDimData(dim)->DimRadius, 20.0, kTol);
    EXPECT_EQ(GetArcLengthDimData(dim)->AnchorCurveId, 4);
    // Grip 1 is an end of the measured span. Dragging it to (-10, 0) sets the end angle to pi,
    // which no longer agrees with the arc, so the anchor is dropped.
    dim.MoveGripPoint(-10.0, 0.0, 1);
    EXPECT_NEAR(GetArcLengthDimData(dim)->EndAngle, kPi, kTol);
    EXPECT_EQ(GetArcLengthDimData(dim)->AnchorCurveId, 0);
    dim.Scale(CPoint2D(0, 0), 2.0);
    EXPECT_NEAR(GetArcLengthDimData(dim)->ArcRadius, 20.0, kTol);
    // The span is now pi and the radius doubled to 20, so the length is 20 * pi.
    EXPECT_NEAR(GetArcLengthDimData(dim)->Measure, 20.0 * kPi, 1e-9);
}

TEST_F(ArcLengthTest, HandlesTurnTheTextAndCarryTheDimensionByItsCentre)
{
    const CDimensionStyle style = PlainStyle();
    CCurve arc(4), dim(5);
    MakeQuarter(arc, dim, style);
    dim.GetSecondaryGripPoints(nullptr);
    ASSERT_EQ(dim.GetGripPoints().GetSize(), 2);
    EXPECT_NEAR(dim.GetGripPoints().GetAt(1)->x, 0.0, kTol);
    EXPECT_NEAR(dim.GetGripPoints().GetAt(1)->y, 0.0, kTol);

    // The text handle turns the text and keeps the angle for later layouts.
    const CPoint2D text = GetArcLengthDimData(dim)->TextPos;
    // The target lies 5 straight above the text position, so the direction from the text to it is
    // pi / 2.
    dim.MoveSecondaryGripPoint(text.x, text.y + 5, 0, nullptr, GripMoveOutputs{}, nullptr);
    EXPECT_NEAR(GetArcLengthDimData(dim)->TextAngle, kPi / 2, kTol);
    EXPECT_EQ(GetArcLengthDimData(dim)->TextAngleSet, 1);

    // The centre handle moves everything by the drag.
    dim.MoveSecondaryGripPoint(3, 4, 1, nullptr, GripMoveOutputs{}, nullptr);
    const CArcLengthDimData* d = GetArcLengthDimData(dim);
    EXPECT_NEAR(d->ArcCenter.x, 3.0, kTol);
    EXPECT_NEAR(d->ArcCenter.y, 4.0, kTol);
    EXPECT_NEAR(d->DimRadius, 14.0, kTol);
    EXPECT_NEAR(d->Measure, 15.707963267948966, 1e-9);
    EXPECT_NEAR(GetArcLengthDimStart(dim).x, 13.0, kTol);
}

}  // namespace
