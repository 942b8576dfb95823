// Radial and diameter dimensions: placing, text and leader, centre marks,
// stream, transforms and association.

#include "DimensionTestSupport.h"
#include "EntityShapes.h"

#include "core/model/annotation/CDimRadial.h"
#include "core/model/collection/CQVKCurves.h"
#include "platform/base/CMioMemFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

using namespace entity_test;
using namespace dim_test;

namespace {

// Makes a dimension through the pick call, as a click on the drawing would. With diameter 0 the
// text reads "R10" for a circle of radius 10, with 1 it reads the diameter sign and 20. The curve
// is in no collection, so tests that follow or reassociate build theirs in a CQVKCurves instead.
std::unique_ptr<CCurve> Radial(CCurve& target, int segment, CPoint2D pick, const CDimensionStyle& style,
                               uint8_t diameter = 0)
{
    auto c = std::make_unique<CCurve>(8);
    RadialDimPickParams p;
    p.Entity = &target;
    p.Segment = segment;
    p.PickPoint = pick;
    p.Style = &style;
    p.Diameter = diameter;
    MakeRadialDimension(*c, p);
    return c;
}

std::string ValueText(CCurve& c)
{
    // The texts are there to read once the cache is built. ASSERT macros need a void function, so
    // a failed build is recorded here and the code goes on to read the data.
    EXPECT_EQ(BuildRadialDimCache(c, nullptr), 1);
    const CRadialDimData* d = GetRadialDimData(c);
    std::string all;
    // The value may be spread over several text entities; joined in list order they compare as one
    // string.
    for (int i = 0; i < d->GeneratedTexts->GetSize(); ++i)
        all += GetTextContent(*d->GeneratedTexts->GetAt(i));
    return all;
}

}  // namespace

// A new fixture object is made for each test, so a test may change style freely. The font scope
// lives as long as the fixture, and the half text width of 9 in the expected positions depends on
// it.
class RadialDimTest : public testing::Test {
protected:
    ExactFontsScope fonts;
    CDimensionStyle style = RoundStyle();
};

TEST_F(RadialDimTest, RadiusAndDiameterOfACircle)
{
    auto circle = Circle(0, 0, 10);
    struct Case {
        const char* name;
        // The pick fixes both the direction and the length of the line: (0, 5) gives angle pi / 2
        // and distance 5 from the centre.
        CPoint2D pick;
        uint8_t diameter;
        int16_t alignment;
        double distance;
        std::string text;
        // Outside picks have the arrow pointing at the centre, so (15, 0) gives pi and (-15, 0)
        // gives 0. For the inside pick it points away from the centre, so (0, 5) gives pi / 2.
        double arrowAngle;
        CPoint2D textPos;
    };
    // Horizontal text outside: 2 arrow sizes (5) and half the text width
    // beside the line end. Aligned text inside: half the width towards the
    // centre.
    const Case cases[] = {
        {"radius outside", {15, 0}, 0, 0, 15, "R10", kPi, {15 + 5 + 9, 0}},
        {"diameter outside", {15, 0}, 1, 0, 15, "\u00D820", kPi, {15 + 5 + 9, 0}},
        {"left of the centre", {-15, 0}, 0, 0, 15, "R10", 0.0, {-15 - 5 - 9, 0}},
        {"inside aligned", {0, 5}, 0, 1, 5, "R10", kPi / 2, {0, 5 - 9}},
        {"outside aligned", {0, 15}, 0, 1, 15, "R10", -kPi / 2, {0, 15 + 9}},
    };
    for (const Case& k : cases) {
        // The style goes in by address and is used while the dimension is made, so the alignment
        // has to be set before that.
        style.textAlignment = k.alignment;
        auto c = Radial(*circle, 0, k.pick, style, k.diameter);
        const CRadialDimData* d = GetRadialDimData(*c);
        ASSERT_NE(d, nullptr) << k.name;
        EXPECT_NEAR(d->DimDistance, k.distance, 1e-9) << k.name;
        // Only the measure doubles for a diameter. DimDistance is 15 for both kinds, as it is
        // taken from the pick.
        EXPECT_NEAR(d->Measure, k.diameter ? 20.0 : 10.0, 1e-9) << k.name;
        // This call also builds the cache, so the text position compared below is the one after
        // the build.
        EXPECT_EQ(ValueText(*c), k.text) << k.name;
        const DimensionArrowheads arrow = GetDimensionArrowheads(*c);
        // remainder folds the difference into -pi to pi, so angles a whole turn apart count as
        // equal: 3 pi / 2 against -pi / 2 leaves 2 pi, which folds to 0.
        EXPECT_NEAR(std::remainder(arrow.angle1 - k.arrowAngle, 2 * kPi), 0.0, 1e-9) << k.name;
        // The tip lies on the circle, not at the picked point, whether the pick is inside or
        // outside.
        EXPECT_NEAR(arrow.tip1.x, 10 * std::cos(d->DimAngle), 1e-9) << k.name;
        EXPECT_NEAR(d->TextPos.x, k.textPos.x, 1e-9) << k.name;
        EXPECT_NEAR(d->TextPos.y, k.textPos.y, 1e-9) << k.name;
    }
}

TEST_F(RadialDimTest, HorizontalTextHangsOnAShoulder)
{
    auto circle = Circle(0, 0, 10);
    auto c = Radial(*circle, 0, CPoint2D(15, 0), style);
    ASSERT_EQ(BuildRadialDimCache(*c, nullptr), 1);
    const CRadialDimData* d = GetRadialDimData(*c);
    // The shoulder starts at the line end, 15, and is two arrow sizes long: 15 + 5 = 20. The text
    // stands beyond it.
    EXPECT_NEAR(d->TextLeaderStart.x, 15, 1e-9);
    EXPECT_NEAR(d->TextLeaderEnd.x, 20, 1e-9);
    const std::vector<Seg> lines = LinesOf(*d->DimLinePrims);
    // The first line runs from the circle at 10 to the pick at 15, the second is the shoulder from
    // 15 to 20.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines[0].x0, 10, 1e-5);
    EXPECT_NEAR(lines[0].x1, 15, 1e-5);
    EXPECT_NEAR(lines[1].x1, 20, 1e-5);
    // A pick on the circle: a line of one point, the arrow pointing in.
    auto on = Radial(*circle, 0, CPoint2D(0, -10), style);
    // A line of no length has no direction, so the arrow must get its own from the dimension
    // angle. From (0, -10) the centre lies straight up, hence pi / 2.
    EXPECT_NEAR(GetDimensionArrowheads(*on).angle1, kPi / 2, 1e-9);
    EXPECT_EQ(PolylineVertexList(on->GetPath(1)).size(), 1u);
}

TEST_F(RadialDimTest, CentreMarksByKind)
{
    auto circle = Circle(0, 0, 10);
    style.centerMarkSize = 1.5f;
    struct Case {
        int16_t kind;
        std::vector<Seg> lines;
    };
    // Size 1.5 is half the length of the small cross. Kind 2 adds four axis lines, each from 1.5
    // outside the circle (10 + 1.5 = 11.5) to twice the size from the centre (3). The lines are
    // compared by index, so their order counts: axis lines first, then the cross.
    const Case cases[] = {
        {0, {}},
        {1, {{-1.5, 0, 1.5, 0}, {0, -1.5, 0, 1.5}}},
        {2,
         {{-11.5, 0, -3, 0},
          {11.5, 0, 3, 0},
          {0, -11.5, 0, -3},
          {0, 11.5, 0, 3},
          {-1.5, 0, 1.5, 0},
          {0, -1.5, 0, 1.5}}},
    };
    for (const Case& k : cases) {
        style.centerMarkType = k.kind;
        auto c = Radial(*circle, 0, CPoint2D(15, 0), style);
        ASSERT_EQ(BuildRadialDimCache(*c, nullptr), 1);
        const std::vector<Seg> got = LinesOf(*GetRadialDimData(*c)->CentreMarkPrims);
        // The sizes must agree before the loop, which indexes both lists with the same i.
        ASSERT_EQ(got.size(), k.lines.size()) << k.kind;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x0, k.lines[i].x0, 1e-5) << k.kind << " " << i;
            EXPECT_NEAR(got[i].y0, k.lines[i].y0, 1e-5) << k.kind << " " << i;
            EXPECT_NEAR(got[i].x1, k.lines[i].x1, 1e-5) << k.kind << " " << i;
            EXPECT_NEAR(got[i].y1, k.lines[i].y1, 1e-5) << k.kind << " " << i;
        }
    }
}

TEST_F(RadialDimTest, WhichEntitiesTakeARadialDimension)
{
    auto circle = Circle(0, 0, 3);
    auto arc = Arc(1, 1, 4, 0, kPi / 2);
    auto poly = Polyline({{0, 0}, {10, 0}});
    // The half circle about (10, 5) starts at angle -pi / 2, which is (10, 0), the end of the
    // straight piece. Segment 0 is therefore straight and segment 1 is the arc.
    poly->AddArc(10, 5, 5, -kPi / 2, kPi, 1, false);
    auto line = Line(0, 0, 1, 1);
    struct Case {
        const char* name;
        CCurve* entity;
        int segment;
        bool takes;
        double radius;
        CPoint2D centre;
    };
    // Segment -1 asks whether the polyline has an arc anywhere, while a number past the end is
    // refused.
    const Case cases[] = {
        {"circle", circle.get(), 0, true, 3, {0, 0}},
        {"arc", arc.get(), 0, true, 4, {1, 1}},
        {"polyline arc segment", poly.get(), 1, true, 5, {10, 5}},
        {"polyline straight segment", poly.get(), 0, false, 0, {0, 0}},
        {"polyline past its end", poly.get(), 7, false, 0, {0, 0}},
        {"polyline any segment", poly.get(), -1, true, 0, {0, 0}},
        {"line", line.get(), 0, false, 0, {0, 0}},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(CanTakeRadialDim(*k.entity, k.segment), k.takes) << k.name;
        // The general question by kind has to give the same answer as the radial one.
        EXPECT_EQ(CanTakeDimension(CurveKind::RadialDim, *k.entity, k.segment), k.takes) << k.name;
        // Segment -1 names no single arc, so there is no radius or centre to compare.
        if (k.takes && k.segment >= 0) {
            double r = 0;
            CPoint2D c;
            ASSERT_TRUE(GetCircleForRadialDim(*k.entity, k.segment, r, c)) << k.name;
            EXPECT_NEAR(r, k.radius, 1e-9) << k.name;
            EXPECT_NEAR(c.x, k.centre.x, 1e-9) << k.name;
            EXPECT_NEAR(c.y, k.centre.y, 1e-9) << k.name;
        }
    }
}

TEST_F(RadialDimTest, FollowsTheArcItMeasures)
{
    // The measured curve is found again through the collection by its id, so both curves must be
    // made in it.
    CQVKCurves curves;
    CCurve* arc = curves.AddNewCurve(nullptr);
    // The path has to begin where the arc starts: centre (0, 0), radius 10, angle 0 gives (10, 0).
    arc->BeginPolyline(10, 0);
    arc->AddArc(0, 0, 10, 0, kPi / 2, 1, false);
    arc->kind = CurveKind::Arc;
    CCurve* dim = curves.AddNewCurve(nullptr);
    RadialDimPickParams p;
    p.Entity = arc;
    // Both coordinates are 15 / sqrt(2), so the pick is 15 from the centre at 45 degrees, 5
    // outside the circle.
    p.PickPoint = CPoint2D(15 / std::sqrt(2.0), 15 / std::sqrt(2.0));
    p.Style = &style;
    MakeRadialDimension(*dim, p);
    ASSERT_TRUE(IsRadialDimAssociated(*dim));
    dim->SetSelected(true, 0);

    // The arc grows to radius 12: the line end keeps its 5 outside.
    arc->path.reset();
    arc->BeginPolyline(12, 0);
    arc->AddArc(0, 0, 12, 0, kPi / 2, 1, false);
    arc->kind = CurveKind::Arc;
    FollowDimAnchors(*dim, curves, true, nullptr);
    const CRadialDimData* d = GetRadialDimData(*dim);
    // The distance beyond the circle is kept, not the total: 15 - 10 = 5, then 12 + 5 = 17. The
    // angle stays at 45 degrees.
    EXPECT_NEAR(d->CircleRadius, 12, 1e-9);
    EXPECT_NEAR(d->DimDistance, 17, 1e-9);
    EXPECT_NEAR(d->DimAngle, kPi / 4, 1e-9);
    EXPECT_TRUE(IsRadialDimAssociated(*dim));
    // Following remakes the dimension, and the selection set before must survive that.
    EXPECT_TRUE(dim->IsSelected());
}

TEST_F(RadialDimTest, FollowOfASegmentThatIsNoArcClearsTheAssociation)
{
    CQVKCurves curves;
    CCurve* poly = curves.AddNewCurve(nullptr);
    poly->BeginPolyline(0, 0);
    poly->AddPoint(10, 0);
    poly->AddArc(10, 5, 5, -kPi / 2, kPi, 1, false);
    CCurve* dim = curves.AddNewCurve(nullptr);
    RadialDimPickParams p;
    p.Entity = poly;
    p.Segment = 1;
    // The arc's centre is (10, 5), so this pick gives a line distance of 10, which must still hold
    // after the arc has gone.
    p.PickPoint = CPoint2D(20, 5);
    p.Style = &style;
    MakeRadialDimension(*dim, p);
    ASSERT_TRUE(IsRadialDimAssociated(*dim));
    const double before = GetRadialDimData(*dim)->DimDistance;

    // Segment 1 becomes straight.
    poly->path.reset();
    poly->BeginPolyline(0, 0);
    poly->AddPoint(10, 0);
    poly->AddPoint(10, 10);
    FollowDimAnchors(*dim, curves, true, nullptr);
    const CRadialDimData* d = GetRadialDimData(*dim);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(IsRadialDimAssociated(*dim));
    // With no arc to follow, the dimension keeps its last radius and distance and gives up only
    // the link. The finite check below catches a centre worked out from a straight segment.
    EXPECT_NEAR(d->CircleRadius, 5, 1e-9);
    EXPECT_NEAR(d->DimDistance, before, 1e-9);
    EXPECT_TRUE(std::isfinite(d->Centre.x) && std::isfinite(d->Centre.y));
}

TEST_F(RadialDimTest, ReassociatesWithAMatchingCircle)
{
    CQVKCurves curves;
    CCurve* other = curves.AddNewCurve(nullptr);
    // This circle has the same centre as the arc below and differs only in radius, so a search by
    // centre alone would find the wrong curve.
    other->MakeCircle(0, 0, 9);
    CCurve* poly = curves.AddNewCurve(nullptr);
    poly->BeginPolyline(0, -10);
    poly->AddArc(0, 0, 10, -kPi / 2, kPi, 1, false);
    CCurve* dim = curves.AddNewCurve(nullptr);
    // These parameters take points and no entity, so the new dimension starts without an
    // association.
    RadialDimParams p;
    p.Centre = CPoint2D(0, 0);
    p.CirclePoint = CPoint2D(0, 10);
    p.TextPos = CPoint2D(3, 20);
    p.Style = &style;
    MakeRadialDimensionFull(*dim, p);
    EXPECT_FALSE(IsRadialDimAssociated(*dim));
    // The line ends where the radius line meets the horizontal through the text.
    EXPECT_NEAR(GetRadialDimData(*dim)->DimDistance, 20, 1e-9);
    EXPECT_NEAR(GetRadialDimData(*dim)->DimAngle, kPi / 2, 1e-9);
    EXPECT_EQ(GetRadialDimData(*dim)->TextPlacedByUser, 1);

    // Both start at -1, which the search must overwrite. It answers id 0 when no curve matches, as
    // for the centre (1, 0) below.
    int32_t id = -1, index = -1;
    curves.FindRadialDimCircle(CPoint2D(0, 0), 10, id, index);
    EXPECT_EQ(id, poly->id);
    EXPECT_EQ(index, 0);
    curves.FindRadialDimCircle(CPoint2D(0, 0), 9, id, index);
    EXPECT_EQ(id, other->id);
    curves.FindRadialDimCircle(CPoint2D(1, 0), 9, id, index);
    EXPECT_EQ(id, 0);

    dim->SetGeometryChanged(true);
    ReassociateDimension(*dim, curves, true);
    EXPECT_TRUE(IsRadialDimAssociated(*dim));
    // The dimension runs from (0, 0) to (0, 10), so it has radius 10 and must link to the
    // polyline's arc, not to the circle of radius 9.
    EXPECT_EQ(GetRadialDimData(*dim)->AnchorCurveId, poly->id);

    // A horizontal radius never meets that line: the line ends half way
    // between the circle point and the text.
    CCurve off;
    // Centre and style stay as set above. The circle point (10, 0) and the text (20, 5) give the
    // midpoint (15, 2.5).
    p.CirclePoint = CPoint2D(10, 0);
    p.TextPos = CPoint2D(20, 5);
    MakeRadialDimensionFull(off, p);
    const CRadialDimData* d = GetRadialDimData(off);
    EXPECT_NEAR(d->LineEnd().x, 15, 1e-9);
    EXPECT_NEAR(d->LineEnd().y, 2.5, 1e-9);
}

TEST_F(RadialDimTest, TransformsMoveTheWholeDimension)
{
    auto circle = Circle(0, 0, 10);
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*apply)(CCurve&);
        CPoint2D circlePoint;
        double radius;
    };
    // The expected point is (10, 0) after the change; the mirror line is the y axis, so it goes to
    // (-10, 0). With factors 2 and 1 a circle would become an ellipse, and the radius expected is
    // the distance to the moved circle point, 20.
    const Case cases[] = {
        {"move", [](CCurve& c) { c.MoveCurve(1, 2); }, {11, 2}, 10},
        {"rotate", [](CCurve& c) { c.Rotate(CPoint2D(0, 0), kPi / 2); }, {0, 10}, 10},
        {"scale", [](CCurve& c) { c.Scale(CPoint2D(0, 0), 2.0); }, {20, 0}, 20},
        {"mirror", [](CCurve& c) { c.Mirror(CPoint2D(0, 0), CPoint2D(0, 1)); }, {-10, 0}, 10},
        {"scale xy", [](CCurve& c) { c.ScaleXY(CPoint2D(0, 0), 2.0, 1.0, nullptr, nullptr, 1); }, {20, 0}, 20},
    };
    for (const Case& k : cases) {
        // A new dimension for each case keeps the changes from adding up.
        auto c = Radial(*circle, 0, CPoint2D(15, 0), style);
        k.apply(*c);
        const CRadialDimData* d = GetRadialDimData(*c);
        ASSERT_NE(d, nullptr) << k.name;
        EXPECT_NEAR(GetRadialDimPoint(*c).x, k.circlePoint.x, 1e-9) << k.name;
        EXPECT_NEAR(GetRadialDimPoint(*c).y, k.circlePoint.y, 1e-9) << k.name;
        EXPECT_NEAR(d->CircleRadius, k.radius, 1e-9) << k.name;
        EXPECT_FALSE(IsRadialDimAssociated(*c)) << k.name;
    }
    auto c = Radial(*circle, 0, CPoint2D(15, 0), style);
    CPointList grips;
    ASSERT_TRUE(c->GetGripPoints(grips, true));
    ASSERT_EQ(grips.GetSize(), 3);
    // The last argument is the grip's index. Grip 1 at (0, 30) sets the line end, so distance and
    // angle both follow from it.
    c->MoveGripPoint(0, 30, 1);
    EXPECT_NEAR(GetRadialDimData(*c)->DimDistance, 30, 1e-9);
    EXPECT_NEAR(GetRadialDimData(*c)->DimAngle, kPi / 2, 1e-9);
}

TEST_F(RadialDimTest, StreamRoundTripsAndRefusesShortRecords)
{
    auto circle = Circle(1, 2, 10);
    auto c = Radial(*circle, 0, CPoint2D(20, 2), style, 1);
    CRadialDimData* d = GetRadialDimData(*c);
    // The sign takes two bytes in UTF-8 but one in the record, so the stored length is 3 and not
    // 4.
    d->Text = "\u00D8 x";
    const std::vector<uint8_t> bytes = RecordBytes(*d);
    int32_t textLength = 0;
    // The length field starts at byte 107, which is not aligned for an int32_t, so it is copied
    // out. The characters follow at 111.
    std::memcpy(&textLength, bytes.data() + 107, 4);
    EXPECT_EQ(textLength, 3);
    EXPECT_EQ(bytes[107 + 4], 0xD8);
    CMemFile in(bytes, 0);
    CRadialDimData back;
    ASSERT_TRUE(back.Read(in));
    // Comparing the bytes of a second write covers the fields that are not checked one by one.
    EXPECT_EQ(RecordBytes(back), bytes);
    EXPECT_EQ(back.Text, "\u00D8 x");
    EXPECT_NEAR(back.Measure, 20, 1e-9);
    // The cuts fall at the start, inside the fixed part, one byte before the length field, inside
    // it (three of its four bytes left) and one byte before the end.
    ExpectCutsRefused(back, bytes, {0, 60, 106, 110, bytes.size() - 1});
    // With its own text gone, the dimension shows the measured value again.
    d->Text.clear();
    const std::unique_ptr<CCurve> read = ExpectEntityRoundTrip(*c);
    // Read back, the first drawing shows the diameter sign again.
    EXPECT_EQ(ValueText(*read), "\u00D820");
}

TEST_F(RadialDimTest, DrawsOneArrowAndIsPickedAtItsCentre)
{
    RecordingContext rc;
    auto circle = Circle(0, 0, 10);
    auto c = Radial(*circle, 0, CPoint2D(15, 0), style);
    ASSERT_EQ(DrawRadialDimension(*c, rc.dc), 1);
    const auto& calls = rc.device.Calls();
    // An arrowhead is a polygon of four points, and a radial dimension has one, at the circle.
    EXPECT_EQ(
        std::count_if(calls.begin(), calls.end(), [](const std::string& s) { return s.rfind("Polygon 4", 0) == 0; }),
        1);
    struct Case {
        CPoint2D at;
        bool hit;
    };
    // The first point is 0.05 from the centre, within the tolerance of 0.1. (12, 0) is on the line
    // from 10 to 15, and (24, 0) is in the text, which spans 20 to 38. (5, 5) is near none of
    // them.
    const Case cases[] = {{{0.05, 0.0}, true}, {{12, 0}, true}, {{24, 0}, true}, {{5, 5}, false}};
    for (const Case& k : cases)
        EXPECT_EQ(c->IsPointOnCurve(k.at.x, k.at.y, 0.1), k.hit) << k.at.x << " " << k.at.y;
}
