// Ordinate dimensions: axis, measure, jogged leader, continuation, stream,
// transforms and association.

#include "DimensionTestSupport.h"
#include "EntityShapes.h"

#include "core/model/annotation/CDimOrdinate.h"
#include "core/model/collection/CQVKCurves.h"
#include "platform/base/CMioMemFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

using namespace entity_test;
using namespace dim_test;

namespace {

// Builds an ordinate dimension outside any collection. Axis 0 leaves the choice to the positions
// of the feature and the leader end; 1 measures x and 2 measures y, both from the origin.
std::unique_ptr<CCurve> Ordinate(CPoint2D feature, CPoint2D leaderEnd, const CDimensionStyle& style, int16_t axis = 0,
                                 CPoint2D origin = CPoint2D(0, 0))
{
    auto c = std::make_unique<CCurve>(5);
    OrdinateDimParams p;
    p.Origin = origin;
    p.FeaturePoint = feature;
    p.LeaderEnd = leaderEnd;
    p.Axis = axis;
    p.Style = &style;
    MakeOrdinateDimensionFull(*c, p);
    return c;
}

// Reads the leader back as the vertices of the curve's path, from the feature point to the edge of
// the text.
std::vector<PathVertex> Leader(CCurve& c)
{
    return PolylineVertexList(c.GetPath(1));
}

}  // namespace

class OrdinateDimTest : public testing::Test {
protected:
    ExactFontsScope fonts;
    CDimensionStyle style = RoundStyle();
};

// No axis is given in these cases. A leader that runs further in y than in x gives an X datum with
// upright text, as from (10, 0) to (25, 30); the level one to (30, 7) gives a Y datum with level
// text.
TEST_F(OrdinateDimTest, AxisMeasureAndLeader)
{
    // The text "10" is 12 wide and 10 high; turned upright on an X datum its
    // box reaches 6 below the leader end. The arrow size is 2.5.
    struct Case {
        const char* name;
        CPoint2D feature, leaderEnd;
        int32_t axis;
        double measure;
        double textAngle;
        std::vector<std::pair<double, double>> leader;
    };
    const Case cases[] = {
        {"straight up", {10, 0}, {10, 30}, 1, 10, kPi / 2, {{10, 0}, {10, 19}, {10, 21.5}, {10, 24}}},
        // Up by max(a, |T.y - S.y| - a), then across to T under the box.
        {"jogged up", {10, 0}, {25, 30}, 1, 10, kPi / 2, {{10, 0}, {10, 19}, {25, 21.5}, {25, 24}}},
        {"down", {10, 0}, {10, -30}, 1, 10, kPi / 2, {{10, 0}, {10, -19}, {10, -21.5}, {10, -24}}},
        // A Y datum: the leader runs right to the box of "7" (6 wide).
        {"right", {0, 7}, {30, 7}, 2, 7, 0.0, {{0, 7}, {22, 7}, {24.5, 7}, {27, 7}}},
    };
    for (const Case& k : cases) {
        auto c = Ordinate(k.feature, k.leaderEnd, style);
        const COrdinateDimData* d = GetOrdinateDimData(*c);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Axis, k.axis) << k.name;
        EXPECT_NEAR(d->Measure, k.measure, 1e-9) << k.name;
        EXPECT_NEAR(d->TextAngle, k.textAngle, 1e-9) << k.name;
        const std::vector<PathVertex> v = Leader(*c);
        // The count is asserted first because the loop indexes the expected list with the same i.
        ASSERT_EQ(v.size(), k.leader.size()) << k.name;
        for (std::size_t i = 0; i < v.size(); ++i) {
            EXPECT_NEAR(v[i].x, k.leader[i].first, 1e-9) << k.name << " " << i;
            EXPECT_NEAR(v[i].y, k.leader[i].second, 1e-9) << k.name << " " << i;
        }
    }
}

// Unlike in linear dimensions, -kPi / 2 is left as given and not turned to kPi / 2. Text that
// would be upside down is still turned, so kPi becomes 0.
TEST_F(OrdinateDimTest, TextAngleGivenByTheUserStays)
{
    struct Case {
        double given;
        double expected;
    };
    const Case cases[] = {{-kPi / 2, -kPi / 2}, {kPi / 2, kPi / 2}, {kPi, 0.0}, {0.25, 0.25}};
    for (const Case& k : cases) {
        auto c = std::make_unique<CCurve>(1);
        OrdinateDimParams p;
        p.FeaturePoint = CPoint2D(10, 0);
        p.LeaderEnd = CPoint2D(10, 30);
        p.TextAngle = k.given;
        p.TextAngleSet = 1;
        p.Style = &style;
        MakeOrdinateDimensionFull(*c, p);
        EXPECT_NEAR(GetOrdinateDimData(*c)->TextAngle, k.expected, 1e-12) << k.given;
    }
}

// A new leader keeps at least one spacing from the previous one at x = 10, on the side where its
// feature lies.
TEST_F(OrdinateDimTest, ContinuedLeadersStepByTheBaselineSpacing)
{
    auto first = Ordinate({10, 0}, {10, 30}, style);
    struct Case {
        double x;
        double leaderX;
    };
    // Spacing 5: a feature within 5 of the previous leader is pushed out.
    const Case cases[] = {{12, 15}, {30, 30}, {8, 5}, {-20, -20}};
    for (const Case& k : cases) {
        CCurve next(6);
        MakeContinuedOrdinateDimension(next, nullptr, *first, CPoint2D(k.x, 0));
        const COrdinateDimData* d = GetOrdinateDimData(next);
        EXPECT_NEAR(d->LeaderEnd.x, k.leaderX, 1e-9) << k.x;
        EXPECT_NEAR(d->LeaderEnd.y, 30, 1e-9) << k.x;
        // The measure comes from the feature and not from the shifted leader, and it has no sign:
        // -20 gives 20.
        EXPECT_NEAR(d->Measure, std::fabs(k.x), 1e-9) << k.x;
    }
}

// When the feature moves, the leader end follows along the measured axis and keeps its other
// coordinate, so texts in a row stay aligned.
TEST_F(OrdinateDimTest, FollowsAlongTheMeasuredAxisOnly)
{
    CQVKCurves curves;
    CCurve* circle = curves.AddNewCurve(nullptr);
    circle->MakeCircle(10, 0, 2);
    CCurve* dim = curves.AddNewCurve(nullptr);
    OrdinateDimParams p;
    p.FeaturePoint = CPoint2D(10, 0);
    p.LeaderEnd = CPoint2D(10, 30);
    p.Style = &style;
    MakeOrdinateDimensionFull(*dim, p);
    dim->SetGeometryChanged(true);
    ReassociateDimension(*dim, curves, true);
    ASSERT_TRUE(IsOrdinateDimAssociated(*dim));
    // Index 0 stands for the circle's centre, which coincides with the feature point (10, 0).
    EXPECT_EQ(GetOrdinateDimData(*dim)->AnchorIndex, 0);

    // The move by (4, 3) takes the feature to (14, 3). The leader end takes the 4 in x but stays
    // at y = 30.
    circle->MoveCurve(4, 3);
    FollowDimAnchors(*dim, curves, true, nullptr);
    const COrdinateDimData* d = GetOrdinateDimData(*dim);
    EXPECT_NEAR(d->FeaturePoint.x, 14, 1e-9);
    EXPECT_NEAR(d->FeaturePoint.y, 3, 1e-9);
    EXPECT_NEAR(d->LeaderEnd.x, 14, 1e-9);
    EXPECT_NEAR(d->LeaderEnd.y, 30, 1e-9);
    EXPECT_NEAR(d->Measure, 14, 1e-9);

    // Moved as a whole by a change record: the datum stays, so the value changes.
    CDimChangeRecord move;
    move.code = DimChangeCode::Move;
    move.dx = 1;
    FollowDimAnchors(*dim, curves, false, &move);
    d = GetOrdinateDimData(*dim);
    // The origin does not move with the dimension, so the value goes from 14 to 15. The circle's
    // centre is still at 14, and the tie to it is kept even so.
    EXPECT_NEAR(d->Measure, 15, 1e-9);
    EXPECT_TRUE(IsOrdinateDimAssociated(*dim));

    // Index 0 is the circle, the first curve added. With it gone, the follow has to clear the
    // anchor.
    curves.RemoveCurveAt(0);
    FollowDimAnchors(*dim, curves, false, nullptr);
    EXPECT_FALSE(IsOrdinateDimAssociated(*dim));
}

// Transforms act on the feature and leave the origin in place, so the value changes with the
// position. The axis is given as 1, which makes the measure the distance in x: the quarter turn
// takes (10, 0) to (0, 10) and the value to 0.
TEST_F(OrdinateDimTest, TransformsKeepTheDatum)
{
    struct Case {
        const char* name;
        void (*apply)(CCurve&);
        CPoint2D feature;
        double measure;
    };
    const Case cases[] = {
        {"move", [](CCurve& c) { c.MoveCurve(5, 5); }, {15, 5}, 15},
        {"rotate", [](CCurve& c) { c.Rotate(CPoint2D(0, 0), kPi / 2); }, {0, 10}, 0},
        {"scale", [](CCurve& c) { c.Scale(CPoint2D(0, 0), 2.0); }, {20, 0}, 20},
        {"mirror", [](CCurve& c) { c.Mirror(CPoint2D(0, 0), CPoint2D(0, 1)); }, {-10, 0}, 10},
    };
    for (const Case& k : cases) {
        auto c = Ordinate({10, 0}, {10, 30}, style, 1);
        k.apply(*c);
        const COrdinateDimData* d = GetOrdinateDimData(*c);
        EXPECT_NEAR(d->FeaturePoint.x, k.feature.x, 1e-9) << k.name;
        EXPECT_NEAR(d->FeaturePoint.y, k.feature.y, 1e-9) << k.name;
        EXPECT_NEAR(d->Origin.x + d->Origin.y, 0.0, 1e-12) << k.name;
        EXPECT_NEAR(d->Measure, k.measure, 1e-9) << k.name;
    }
    auto c = Ordinate({10, 0}, {10, 30}, style);
    CPointList grips;
    ASSERT_TRUE(c->GetGripPoints(grips, true));
    ASSERT_EQ(grips.GetSize(), 2);
    // Grip 0 is the feature point, so dragging it to x = 12 changes the value.
    c->MoveGripPoint(12, 0, 0);
    EXPECT_NEAR(GetOrdinateDimData(*c)->Measure, 12, 1e-9);
}

// The fixed part takes 69 bytes, followed by the text's length and characters. The axis was given
// as 0 but is stored as the resolved 1, so a reader need not choose it again.
TEST_F(OrdinateDimTest, StreamRoundTripsAndRefusesShortRecords)
{
    auto c = Ordinate({10, 0}, {10, 30}, style, 0, CPoint2D(1, 2));
    COrdinateDimData* d = GetOrdinateDimData(*c);
    d->Text = "Ord";
    d->AnchorCurveId = 3;
    const std::vector<uint8_t> bytes = RecordBytes(*d);
    int32_t textLength = 0;
    std::memcpy(&textLength, bytes.data() + 69, 4);
    EXPECT_EQ(textLength, 3);
    CMemFile in(bytes, 0);
    COrdinateDimData back;
    ASSERT_TRUE(back.Read(in));
    EXPECT_EQ(RecordBytes(back), bytes);
    EXPECT_EQ(back.Axis, 1);
    // The cuts at 68 and 72 fall one byte short of the fixed part's end and one byte short of the
    // end of the text length.
    ExpectCutsRefused(back, bytes, {0, 40, 68, 72, bytes.size() - 1});
    ExpectEntityRoundTrip(*c);
}

TEST_F(OrdinateDimTest, DrawsItsLeaderAndText)
{
    RecordingContext rc;
    auto c = Ordinate({10, 0}, {10, 30}, style);
    ASSERT_EQ(DrawOrdinateDimension(*c, rc.dc), 1);
    ASSERT_NE(GetOrdinateDimData(*c)->TextBoxPath, nullptr);
    EXPECT_EQ(GetOrdinateDimData(*c)->GeneratedTexts->GetSize(), 1);
    EXPECT_FALSE(rc.device.Calls().empty());
    EXPECT_EQ(GetDimensionFirstPoint(*c).x, 10);
    EXPECT_EQ(GetDimensionSecondPoint(*c).x, 10);
    // The same circle centre has different indices by kind of dimension: 0 for an ordinate one, 4
    // for a linear one, where 0 to 3 are the quadrants.
    EXPECT_EQ(FindAnchorIndexForKind(*Circle(3, 4, 1), CPoint2D(3, 4), CurveKind::OrdinateDim), 0);
    EXPECT_EQ(FindAnchorIndexForKind(*Circle(3, 4, 1), CPoint2D(3, 4), CurveKind::LinearDim), 4);
}
