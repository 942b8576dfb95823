// What every dimension kind shares: the style accessors, the text block, the
// text box, the anchor points and the collection's anchor search.

#include "DimensionTestSupport.h"
#include "EntityShapes.h"

#include "core/model/annotation/CDimAngular.h"
#include "core/model/annotation/CDimArcLength.h"
#include "core/model/annotation/CDimLeader.h"
#include "core/model/annotation/CDimLinear.h"
#include "core/model/annotation/CDimOrdinate.h"
#include "core/model/annotation/CDimRadial.h"
#include "core/model/annotation/CDimTolerance.h"
#include "core/model/annotation/CDimension.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/TextLayout.h"
#include "core/settings/CColorPalette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace entity_test;
using namespace dim_test;

namespace {

// A measuring record with no geometry of its own: the common members only.
class ProbeDim : public CDimensionData {
public:
    // A copy construction of the whole record, so the clone has the same dynamic type and carries
    // over whatever the common base copies.
    std::unique_ptr<CKindRecord> Clone() const override { return std::make_unique<ProbeDim>(*this); }
    // Reports success without consuming anything from the file; with Write equally empty, the two
    // stay consistent with each other.
    bool Read(CMemFile&) override { return true; }
    void Write(CMemFile&) const override {}
};

// Wraps a ProbeDim in a curve so that the shared dimension routines accept it. The kind says
// LinearDim while the record is a ProbeDim, so hand the result to routines that work on
// CDimensionData members, not to ones that need linear-specific fields.
std::unique_ptr<CCurve> ProbeEntity(const CDimensionStyle& style)
{
    auto c = std::make_unique<CCurve>(7);
    c->kind = CurveKind::LinearDim;
    auto r = std::make_unique<ProbeDim>();
    // The record holds its own copy of the style. A test that edits its local style after this
    // call does not change the probe, so settings must be complete before ProbeEntity is called.
    r->Style = style;
    // The curve takes ownership and r is empty from here on, which is why the style is assigned
    // first.
    c->record = std::move(r);
    return c;
}

// A snapshot of one generated text. It is filled by position, both in TextsOf and in the
// expectation tables, so the field order must not change without changing those lists.
struct PlacedText {
    std::string content;
    CPoint2D insert;
    int32_t alignment;
    double height;
};

// Reads back what BuildDimensionTextBlock left in the record, in list order. The tests compare by
// index, so the order in which the block is generated is part of what they check. Call it after
// the block has been built.
std::vector<PlacedText> TextsOf(const CDimensionData& d)
{
    std::vector<PlacedText> out;
    for (int i = 0; i < d.GeneratedTexts->GetSize(); ++i) {
        CCurve* t = d.GeneratedTexts->GetAt(i);
        out.push_back({GetTextContent(*t), GetTextInsertionPoint(*t), GetTextAlignment(*t), GetTextHeight(*t)});
    }
    return out;
}

}  // namespace

// The two lengths passed are half extents: centre (1, 0) with 2 and 1 gives x from -1 to 3 and y
// from -1 to 1. Turned by 90 degrees, the first corner's offset (-2, -1) becomes (1, -2), which
// puts it at (2, -2). Checking corner by corner also fixes the starting corner and the
// counterclockwise direction.
TEST(DimensionFamily, RotatedRectangleRunsRoundItsCentre)
{
    struct Case {
        double angle;
        // Five entries for four corners, because the closing vertex repeats the first.
        CPoint2D corners[5];
    };
    const Case cases[] = {
        {0.0, {{-1, -1}, {3, -1}, {3, 1}, {-1, 1}, {-1, -1}}},
        {kPi / 2, {{2, -2}, {2, 2}, {0, 2}, {0, -2}, {2, -2}}},
    };
    for (const Case& k : cases) {
        CCurve box;
        MakeRotatedRectangle(box, CPoint2D(1, 0), 2.0, 1.0, k.angle);
        const std::vector<PathVertex> v = PolylineVertexList(box.GetPath(1));
        // Must stop the test on a mismatch, since the loop below indexes five vertices.
        ASSERT_EQ(v.size(), 5u) << k.angle;
        for (int i = 0; i < 5; ++i) {
            EXPECT_NEAR(v[i].x, k.corners[i].x, 1e-9) << k.angle << " corner " << i;
            EXPECT_NEAR(v[i].y, k.corners[i].y, 1e-9) << k.angle << " corner " << i;
        }
    }
}

// Checks the index-to-point table and the point-to-index search against each other. The index is
// stored in dimensions as the anchor, so the numbering per entity has to stay stable: start, end,
// middle for a line; start, end, centre for an arc; quadrants, then the centre as 4, for a circle;
// the vertices in order for a polyline.
TEST(DimensionFamily, AnchorPointsFollowTheEntityTables)
{
    auto line = Line(0, 0, 10, 4);
    auto arc = Arc(5, 5, 2, 0, kPi / 2);
    auto circle = Circle(1, 1, 3);
    auto poly = Polyline({{0, 0}, {4, 0}, {4, 4}});
    struct Case {
        const char* name;
        CCurve* entity;
        // An ordinate dimension can see a smaller table: the circle offers five anchors normally
        // but its centre alone, renumbered to 0, for ordinates.
        bool ordinate;
        int count;
        int index;
        CPoint2D expected;
    };
    const Case cases[] = {
        {"line start", line.get(), false, 3, 0, {0, 0}},
        {"line end", line.get(), false, 3, 1, {10, 4}},
        {"line middle", line.get(), false, 3, 2, {5, 2}},
        {"arc centre", arc.get(), false, 3, 2, {5, 5}},
        {"arc end", arc.get(), false, 3, 1, {5, 7}},
        {"circle quadrant 1", circle.get(), false, 5, 1, {1, 4}},
        {"circle centre", circle.get(), false, 5, 4, {1, 1}},
        {"circle ordinate centre", circle.get(), true, 1, 0, {1, 1}},
        {"polyline second vertex", poly.get(), false, 3, 1, {4, 0}},
        {"polyline last vertex", poly.get(), true, 3, 2, {4, 4}},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(GetDimAnchorCount(*k.entity, k.ordinate), k.count) << k.name;
        const auto p = GetDimAnchorPoint(*k.entity, k.index, k.ordinate);
        ASSERT_TRUE(p) << k.name;
        EXPECT_NEAR(p->x, k.expected.x, 1e-9) << k.name;
        EXPECT_NEAR(p->y, k.expected.y, 1e-9) << k.name;
        // The reverse search has to return the index the point came from, so each expected point
        // must belong to a single anchor of its entity.
        const auto found = FindDimAnchorIndex(*k.entity, k.expected, k.ordinate);
        ASSERT_TRUE(found) << k.name;
        EXPECT_EQ(*found, k.index) << k.name;
    }
    // Valid indexes of the circle run from 0 to 4, so 5 is the first one past the end. With the
    // ordinate flag the table has one entry and index 1 is already out of range.
    EXPECT_FALSE(GetDimAnchorPoint(*circle, 5));
    EXPECT_FALSE(GetDimAnchorPoint(*circle, 1, true));
    // The line's middle is (5, 2); a miss of 0.001 is already too far, so the search matches
    // coincident points and does not snap.
    EXPECT_FALSE(FindDimAnchorIndex(*line, CPoint2D(5, 2.001)));
    // Outside the extents nothing is looked at; an arc's centre lies outside
    // its extents and is still found.
    EXPECT_FALSE(FindDimAnchorIndex(*line, CPoint2D(20, 20)));
    // This arc spans x from about 3.54 to 5, so its centre at the origin is well outside the box.
    EXPECT_TRUE(FindDimAnchorIndex(*Arc(0, 0, 5, 0, kPi / 4), CPoint2D(0, 0)));
    // Unlike the exact search, this one accepts a point lying off the anchors. From (9, 3) the end
    // (10, 4) is about 1.41 away and the middle (5, 2) about 4.12, so index 1 wins.
    const auto nearest = FindNearestDimAnchor(*line, CPoint2D(9, 3));
    ASSERT_TRUE(nearest);
    EXPECT_EQ(nearest->first, 1);
    // A dimension is itself a curve, but it must not become the target of another dimension.
    EXPECT_FALSE(IsDimensionable(*ProbeEntity(RoundStyle())));
}

// The search returns an entity id and an anchor index for each of two points. It first wants one
// entity that has both, and otherwise takes the two points separately. The same output variables
// go through all the calls, so each step also shows that earlier results are overwritten.
TEST(DimensionFamily, CollectionSearchPrefersOneEntityForBothEnds)
{
    CQVKCurves curves;
    CCurve* a = curves.AddNewCurve(nullptr);
    a->MakeSegment(CPoint2D(0, 5), CPoint2D(5, 5), CurveKind::Line);
    CCurve* b = curves.AddNewCurve(nullptr);
    b->MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
    int32_t id1 = -1, id2 = -1, i1 = -1, i2 = -1;
    // Both points are ends of b, so both ids name b, with index 0 for its start and 1 for its end.
    curves.FindDimensionAnchors(CPoint2D(0, 0), CPoint2D(10, 0), id1, id2, i1, i2);
    EXPECT_EQ(id1, b->id);
    EXPECT_EQ(id2, b->id);
    EXPECT_EQ(i1, 0);
    EXPECT_EQ(i2, 1);
    // No entity has both points: (5, 5) is the end of a and (10, 0) the end of b, so the ids
    // differ while both indexes are 1.
    curves.FindDimensionAnchors(CPoint2D(5, 5), CPoint2D(10, 0), id1, id2, i1, i2);
    EXPECT_EQ(id1, a->id);
    EXPECT_EQ(i1, 1);
    EXPECT_EQ(id2, b->id);
    EXPECT_EQ(i2, 1);
    // Neither point is an anchor. The previous call left both indexes at 1, so a sum of 0 shows
    // that a miss writes the outputs rather than leaving them.
    curves.FindDimensionAnchors(CPoint2D(3, 3), CPoint2D(4, 4), id1, id2, i1, i2);
    EXPECT_EQ(id1 + id2 + i1 + i2, 0);
    a->eraseMark = 1;
    // The point is the middle of b, which has index 2 in the order start, end, middle.
    curves.FindOrdinateAnchor(CPoint2D(5, 0), id1, i1);
    EXPECT_EQ(id1, b->id);
    EXPECT_EQ(i1, 2);
}

// Callers may use the accessors on a curve of another kind without testing it first: getters give
// a null, empty or zero answer and setters leave the curve as it was.
TEST(DimensionFamily, AccessorsAnswerNeutrallyForOtherKinds)
{
    auto line = Line(0, 0, 1, 0);
    // Starts as true so that the check below proves the call writes its output even when there is
    // nothing to measure.
    bool angular = true;
    EXPECT_EQ(GetDimensionStyle(*line), nullptr);
    EXPECT_EQ(GetDimensionStyleName(*line), "");
    EXPECT_EQ(GetDimensionMeasurement(*line, angular), 0.0);
    EXPECT_FALSE(angular);
    SetDimensionTextOverride(*line, "x");
    EXPECT_EQ(GetDimensionTextOverride(*line), "");
    // Giving a style to a plain line must not turn it into a dimension, hence the check of the
    // kind afterwards.
    SetDimensionStyle(*line, RoundStyle());
    EXPECT_EQ(line->GetKind(), CurveKind::Line);
    for (int16_t kind : {int16_t{22}, int16_t{23}, int16_t{5}, int16_t{0}})
        EXPECT_FALSE(CanTakeDimension(kind, *line, 0)) << kind;
    EXPECT_EQ(GetDimensionArrowheads(*line).kind1, -1);

    // The counterpart: the same accessors on a real dimension record do store and return the
    // values, so the neutral answers above come from the kind of curve.
    auto probe = ProbeEntity(RoundStyle());
    SetDimensionTextOverride(*probe, "abc");
    EXPECT_EQ(GetDimensionTextOverride(*probe), "abc");
    EXPECT_EQ(GetDimensionStyleName(*probe), "Round");
}

// Colours resolve through up to three levels: style, entity, layer. In the style, -2 takes the
// entity's colour and -1 goes straight to the layer; other values stand for themselves. So style
// -1 with entity colour 5 on the layer of colour 3 gives 3, while style -2 gives 5.
TEST(DimensionFamily, LineColoursResolveByEntityAndLayer)
{
    RecordingContext rc;
    CLayerTable layers;
    CLayer red("Red");
    red.colour = 3;
    red.linePattern = -3;
    layers.AddLayer(red, false);
    // The drawing context keeps a plain pointer to the table, which therefore has to live as long
    // as the context is used.
    rc.dc.layers = &layers;
    struct Case {
        int16_t dimColour;
        int16_t extColour;
        int16_t entityColour;
        int16_t dimExpected;
        int16_t extExpected;
    };
    const Case cases[] = {
        {-2, -2, -1, 3, -1},  // by entity, the entity by layer: the layer's colour, extension lines keep -1
        {-2, -2, 5, 5, 5},
        {-1, -1, 5, 3, 3},
        {9, 11, 5, 9, 11},
    };
    for (const Case& k : cases) {
        CDimensionStyle s = RoundStyle();
        s.dimLineColour = k.dimColour;
        s.extLineColour = k.extColour;
        auto probe = ProbeEntity(s);
        // Red was added last, so its index is taken from the size; the table may hold other layers
        // before it.
        probe->layer = static_cast<int16_t>(layers.GetSize() - 1);
        probe->color = k.entityColour;
        int16_t colour = 0;
        const CLinePattern* p1 = nullptr;
        const CLinePattern* p2 = nullptr;
        ASSERT_TRUE(GetDimensionLineStyle(*probe, rc.dc, colour, p1));
        EXPECT_EQ(colour, k.dimExpected) << k.dimColour << " " << k.entityColour;
        // Uses the same colour variable as the call above, so the dimension line's result has to
        // be checked before this call replaces it.
        ASSERT_TRUE(GetExtensionLineStyle(*probe, rc.dc, colour, p1, p2));
        EXPECT_EQ(colour, k.extExpected) << k.extColour << " " << k.entityColour;
    }
}

// The context has a black background, so a recorded white can only come from the printing rule and
// not from the background colour.
TEST(DimensionFamily, TextFillWhilePrintingIsWhite)
{
    ExactFontsScope fonts;
    RecordingContext rc;
    rc.dc.backgroundColor = DeviceRgb(0, 0, 0);
    rc.dc.printing1 = true;
    CDimensionStyle s = RoundStyle();
    s.textFillColour = -11;
    auto probe = ProbeEntity(s);
    CDimensionData* d = GetDimensionData(*probe);
    d->Text = "A";
    // The texts must exist before drawing, because DrawDimensionGenerated works from what was
    // generated into the record. The sizes are measured from the same style and text that the
    // record holds.
    BuildDimensionTextBlock(*probe, *d, CPoint2D(0, 0), 0.0, MeasureDimensionTexts(s, "A", 0.0, true), true);
    // Read before drawing, so that the last check can compare the restored mode with it.
    const BackgroundMode before = rc.device.GetBkMode();
    DrawDimensionGenerated(*probe, rc.dc);
    const auto& calls = rc.device.Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetBkColor #ffffff"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetBkMode opaque"), calls.end());
    // Afterwards the device is as it was.
    EXPECT_EQ(rc.device.GetBkMode(), before);
}

// The expected positions follow from centring the block on the origin with characters 6 wide. With
// a symmetric tolerance the value is 12 wide and " ±0.5" is 30, together 42, so the block runs
// from -21 to 21. The value's centre is then -21 + 6 = -15 and the tolerance's -9 + 15 = 6.
// Insertion points are horizontal centres, which is why x stays the same when the vertical
// position changes.
TEST(DimensionFamily, TextBlockPlacesLinesAndTolerances)
{
    ExactFontsScope fonts;
    struct Case {
        const char* name;
        std::string overrideText;
        int16_t toleranceMethod;
        int16_t tolerancePosition;
        uint8_t alternate;
        // With 0 the alternate text follows on the same line and starts with two spaces: "  [305"
        // is 36 wide. With 1 it has a line of its own without them: "[305" is 24 and "]" is 6, so
        // that line runs from -15 to 15 with centres at -3 and 12. The two lines, each 10 high,
        // then sit at y = 5 and y = -5.
        int16_t altPlacement;
        std::vector<PlacedText> expected;
    };
    // Value 12 is two characters: 12 wide, 10 high at text height 10.
    const Case cases[] = {
        {"override alone", "ABC", 0, 1, 0, 0, {{"ABC", {0, 0}, 4, 10}}},
        {"measured value", "", 0, 1, 0, 0, {{"12", {0, 0}, 4, 10}}},
        // A symmetric tolerance at position 0 sits 0.4 line heights below.
        {"symmetric bottom", "", 1, 0, 0, 0, {{"12", {-15, 0}, 4, 10}, {" \u00B10.5", {6, -4}, 14, 10}}},
        {"symmetric middle", "", 1, 1, 0, 0, {{"12", {-15, 0}, 4, 10}, {" \u00B10.5", {6, 0}, 4, 10}}},
        {"symmetric top", "", 1, 2, 0, 0, {{"12", {-15, 0}, 4, 10}, {" \u00B10.5", {6, 5}, 8, 10}}},
        // Alternate units beside: the primary line moves left by half the
        // alternate width, the alternate right by half the primary width.
        {"alternate beside",
         "",
         0,
         1,
         1,
         0,
         {{"12", {-21, 0}, 4, 10}, {"  [305", {3, 0}, 4, 10}, {"]", {24, 0}, 4, 10}}},
        {"alternate below", "", 0, 1, 1, 1, {{"12", {0, 5}, 4, 10}, {"[305", {-3, -5}, 4, 10}, {"]", {12, -5}, 4, 10}}},
    };
    for (const Case& k : cases) {
        CDimensionStyle s = RoundStyle();
        s.toleranceMethod = k.toleranceMethod;
        s.toleranceVerticalPosition = k.tolerancePosition;
        s.showAlternateUnits = k.alternate;
        s.altPlacement = k.altPlacement;
        s.altPrecision = 0;
        s.altSuppressTrailing = 1;
        // Set for every case, but of no effect where toleranceMethod is 0; those rows expect no
        // tolerance text.
        s.toleranceUpper = 0.5;
        s.tolerancePrecision = 1;
        auto probe = ProbeEntity(s);
        CDimensionData* d = GetDimensionData(*probe);
        d->Text = k.overrideText;
        d->Measure = 12.0;
        // Text and Measure go into the record first and are measured from there. The block is laid
        // out from these sizes, so sizes taken from another text or value would shift the pieces.
        const DimensionTextSizes sizes = MeasureDimensionTexts(s, d->Text, d->Measure, true);
        BuildDimensionTextBlock(*probe, *d, CPoint2D(0, 0), 0.0, sizes, true);
        const std::vector<PlacedText> got = TextsOf(*d);
        // Empty pieces produce no text entity, so the count itself is checked, and the loop relies
        // on it for its indexes.
        ASSERT_EQ(got.size(), k.expected.size()) << k.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].content, k.expected[i].content) << k.name << " " << i;
            EXPECT_NEAR(got[i].insert.x, k.expected[i].insert.x, 1e-9) << k.name << " " << i;
            EXPECT_NEAR(got[i].insert.y, k.expected[i].insert.y, 1e-9) << k.name << " " << i;
            EXPECT_EQ(got[i].alignment, k.expected[i].alignment) << k.name << " " << i;
        }
    }
}

// Turning acts on the offsets from the block's centre. Unturned, the value and the tolerance lie
// at x offsets -15 and 6; a quarter turn about (10, 10) makes these y offsets, giving y = -5 and y
// = 16 with x = 10 for both.
TEST(DimensionFamily, TextBlockTurnsAboutItsCentre)
{
    ExactFontsScope fonts;
    CDimensionStyle s = RoundStyle();
    s.toleranceMethod = 1;
    s.toleranceVerticalPosition = 1;
    s.toleranceUpper = 0.5;
    s.tolerancePrecision = 1;
    auto probe = ProbeEntity(s);
    CDimensionData* d = GetDimensionData(*probe);
    d->Measure = 12.0;
    BuildDimensionTextBlock(*probe, *d, CPoint2D(10, 10), kPi / 2, MeasureDimensionTexts(s, "", 12.0, true), true);
    const std::vector<PlacedText> got = TextsOf(*d);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[0].insert.x, 10.0, 1e-9);
    EXPECT_NEAR(got[0].insert.y, -5.0, 1e-9);
    EXPECT_NEAR(got[1].insert.x, 10.0, 1e-9);
    EXPECT_NEAR(got[1].insert.y, 16.0, 1e-9);
    // The box is as wide as the whole block plus the gap on each side.
    s.textOffset = 1.0f;
    // The changed gap reaches the box through s, not through the probe, which keeps its earlier
    // copy. Height is one line of 10 plus the gap of 1 above and below, hence 12.
    const PathObjPtr box = MakeDimensionTextBox(s, MeasureDimensionTexts(s, "", 12.0, true), CPoint2D(0, 0), 0.0);
    EXPECT_NEAR(box->box.xmax - box->box.xmin, 12.0 + 30.0 + 2.0, 1e-9);
    EXPECT_NEAR(box->box.ymax - box->box.ymin, 12.0, 1e-9);
}

// Secondary grips are the handles besides the defining points. For each entity the list is first
// filled by GetSecondaryGripPoints, and the handle is then moved by its index in that list.
TEST(DimensionFamily, HandlesTurnTheTextAndMoveDatumAndCentre)
{
    ExactFontsScope fonts;
    const CDimensionStyle style = RoundStyle();
    auto line = std::make_unique<CCurve>(1);
    {
        LinearDimParams p;
        p.DefPoint2 = CPoint2D(60, 0);
        p.LinePoint = CPoint2D(30, 10);
        p.Orientation = 1;
        p.Style = &style;
        p.Text = "ABCDE";
        MakeLinearDimensionFull(*line, p);
    }
    line->GetSecondaryGripPoints(nullptr);
    ASSERT_EQ(line->GetGripPoints().GetSize(), 1);
    // Half the first side of a box never built yet: a fifth of the value.
    EXPECT_NEAR(line->GetGripPoints().GetAt(0)->x, 30 + 12, 1e-9);
    // The new position is straight above the text at (30, 10), so the direction from the text to
    // the handle is 90 degrees. The move also sets TextAngleSet, which marks the angle as given by
    // the user.
    line->MoveSecondaryGripPoint(30, 40, 0, nullptr, GripMoveOutputs{}, nullptr);
    EXPECT_NEAR(GetLinearDimData(*line)->TextAngle, kPi / 2, 1e-9);
    EXPECT_EQ(GetLinearDimData(*line)->TextAngleSet, 1);

    auto ordinate = std::make_unique<CCurve>(2);
    {
        OrdinateDimParams p;
        p.FeaturePoint = CPoint2D(10, 0);
        p.LeaderEnd = CPoint2D(10, 30);
        p.Style = &style;
        MakeOrdinateDimensionFull(*ordinate, p);
    }
    ordinate->GetSecondaryGripPoints(nullptr);
    ASSERT_EQ(ordinate->GetGripPoints().GetSize(), 2);
    // Handle 1 is the datum. Moved to x = 4 while the feature stays at x = 10, it leaves a measure
    // of 6.
    ordinate->MoveSecondaryGripPoint(4, 0, 1, nullptr, GripMoveOutputs{}, nullptr);
    EXPECT_NEAR(GetOrdinateDimData(*ordinate)->Measure, 6, 1e-9);

    auto circle = Circle(0, 0, 10);
    auto radial = std::make_unique<CCurve>(3);
    RadialDimPickParams rp;
    rp.Entity = circle.get();
    rp.PickPoint = CPoint2D(15, 0);
    rp.Style = &style;
    MakeRadialDimension(*radial, rp);
    radial->GetSecondaryGripPoints(nullptr);
    ASSERT_EQ(radial->GetGripPoints().GetSize(), 2);
    // Handle 1 is the centre. Moving it from the origin to (1, 1) carries the point on the circle
    // along, from x = 10 to x = 11. The dimension no longer matches the circle it was made from,
    // so the association is dropped.
    radial->MoveSecondaryGripPoint(1, 1, 1, nullptr, GripMoveOutputs{}, nullptr);
    EXPECT_NEAR(GetRadialDimPoint(*radial).x, 11, 1e-9);
    EXPECT_FALSE(IsRadialDimAssociated(*radial));
}

// Covers the two ways a finished dimension goes out of date: its target changes, or its style
// does. The first is repaired through the collection, the second by setting the style and building
// the cache again.
TEST(DimensionFamily, CollectionRegenFollowsAndStyleChangesLayOutAgain)
{
    ExactFontsScope fonts;
    CDimensionStyle style = RoundStyle();
    CQVKCurves curves;
    CCurve* target = curves.AddNewCurve(nullptr);
    target->MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
    CCurve* dim = curves.AddNewCurve(nullptr);
    LinearDimPickParams pick;
    pick.Entity = target;
    pick.PickPoint = CPoint2D(5, 10);
    pick.Orientation = 1;
    pick.Style = &style;
    MakeLinearDimension(*dim, pick);
    EXPECT_NEAR(GetMeasure(*dim), 10.0, 1e-9);
    // The line is drawn again twice as long, keeping its id.
    target->MakeSegment(CPoint2D(0, 0), CPoint2D(20, 0), CurveKind::Line);
    // Marks the line as changed before the collection is asked to regenerate; the dimension finds
    // it again by the id kept through the redraw.
    target->SetGeometryChanged(true);
    EXPECT_EQ(curves.RegenAssociatedDimensions(1, nullptr), 1);
    EXPECT_NEAR(GetMeasure(*dim), 20.0, 1e-9);

    // A new style: its colour reaches the texts, its sizes the layout.
    style.textColour = 4;
    style.arrowSize = 5.0f;
    // Needed although the dimension was made from this same object: the record holds a copy, so
    // the edits above have not reached it.
    SetDimensionStyle(*dim, style);
    // The texts are read straight from the record below, so the cache has to be built explicitly
    // here; no drawing takes place that could do it.
    ASSERT_EQ(BuildLinearDimCache(*dim, nullptr), 1);
    const CLinearDimData* d = GetLinearDimData(*dim);
    EXPECT_FLOAT_EQ(d->Style.arrowSize, 5.0f);
    ASSERT_GT(d->GeneratedTexts->GetSize(), 0);
    EXPECT_EQ(d->GeneratedTexts->GetAt(0)->color, 4);
    // With -2 the text follows the entity's colour, so the value set by SetColor has to show up in
    // the generated text after the next build.
    style.textColour = -2;
    SetDimensionStyle(*dim, style);
    dim->SetColor(6);
    ASSERT_EQ(BuildLinearDimCache(*dim, nullptr), 1);
    EXPECT_EQ(GetLinearDimData(*dim)->GeneratedTexts->GetAt(0)->color, 6);
}

// Calls the kind-independent functions on three kinds and expects the answers of each kind's own
// routine. The results differ per row, so a call that reached the wrong routine would be noticed.
TEST(DimensionFamily, DispatchReachesEachKindsOwnRoutine)
{
    ExactFontsScope fonts;
    const CDimensionStyle style = RoundStyle();
    auto circle = Circle(0, 0, 10);
    auto line = Line(0, 0, 30, 0);
    CCurve linear(1), ordinate(2), radial(3);
    {
        LinearDimParams p;
        p.DefPoint1 = CPoint2D(1, 0);
        p.DefPoint2 = CPoint2D(9, 0);
        p.LinePoint = CPoint2D(5, 5);
        p.Orientation = 1;
        p.Style = &style;
        MakeLinearDimensionFull(linear, p);
        OrdinateDimParams o;
        o.FeaturePoint = CPoint2D(4, 0);
        o.LeaderEnd = CPoint2D(4, 20);
        o.Style = &style;
        MakeOrdinateDimensionFull(ordinate, o);
        RadialDimPickParams r;
        r.Entity = circle.get();
        r.PickPoint = CPoint2D(0, 15);
        r.Style = &style;
        MakeRadialDimension(radial, r);
    }
    struct Case {
        const char* name;
        CCurve* dim;
        double firstX, secondX;
        int nearest;  // nearest anchor of the line to (29, 1)
        // What ReattachDimension returns for the line and, in the next field, for the circle. A
        // linear dimension takes both, a radial one takes the circle but not the line, and the
        // ordinate one refuses both with anchor index 0.
        int reattachToLine;
        int reattachToCircle;
    };
    const Case cases[] = {
        {"linear", &linear, 1, 9, 1, 1, 1},
        {"ordinate", &ordinate, 4, 4, 1, 0, 0},
        {"radial", &radial, 0, 0, 0, 0, 1},
    };
    for (const Case& k : cases) {
        // The points are read before the re-attachment further down, which changes the dimension.
        EXPECT_NEAR(GetDimensionFirstPoint(*k.dim).x, k.firstX, 1e-9) << k.name;
        EXPECT_NEAR(GetDimensionSecondPoint(*k.dim).x, k.secondX, 1e-9) << k.name;
        EXPECT_EQ(FindNearestAnchor(*k.dim, *line, CPoint2D(29, 1)), k.nearest) << k.name;
        EXPECT_EQ(ReattachDimension(*k.dim, *line, 0), k.reattachToLine) << k.name;
        // Comes after the line on purpose: the linear dimension ends up on the circle, and the
        // diameter check after the loop depends on that.
        EXPECT_EQ(ReattachDimension(*k.dim, *circle, 0), k.reattachToCircle) << k.name;
    }
    // Re-attached to the circle, the linear dimension measures its diameter.
    EXPECT_NEAR(GetLinearDimData(linear)->Measure, 20, 1e-9);
    // Sets the point and the association together: the measure follows the new x of 6 and the
    // curve id 42 is stored as given, though no curve here has it.
    SetFirstAnchorPoint(ordinate, CPoint2D(6, 0), 42, 3);
    EXPECT_NEAR(GetOrdinateDimData(ordinate)->Measure, 6, 1e-9);
    EXPECT_EQ(GetOrdinateDimData(ordinate)->AnchorCurveId, 42);
    SetSecondAnchorPoint(linear, CPoint2D(12, 0), 43, 1);
    EXPECT_EQ(GetLinearDimData(linear)->AnchorCurveId2, 43);
    EXPECT_NEAR(GetLinearDimData(linear)->DefPoint2.x, 12, 1e-9);
    // A curve that is no dimension gets a point with x = 0 from the generic function.
    const CCurve plain(9);
    EXPECT_EQ(GetDimensionFirstPoint(plain).x, 0.0);
}

namespace {

// A copy of a drawn record of every kind of the family draws exactly what
// the original draws: the drawing caches are not copied, they are built again.
TEST(DimensionFamily, CopiesOfDrawnRecordsDrawTheSame)
{
    ExactFontsScope fonts;
    const CDimensionStyle style = RoundStyle();
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing; the
        // style is passed in instead.
        void (*make)(CCurve&, const CDimensionStyle&);
    };
    // Each maker fills a bare curve with the least its kind needs; parameters not mentioned keep
    // their defaults. A new dimension kind should get a row here, since copying is handled per
    // record type.
    const Case cases[] = {
        {"linear",
         [](CCurve& c, const CDimensionStyle& s) {
             LinearDimParams p;
             p.DefPoint2 = CPoint2D(60, 0);
             p.LinePoint = CPoint2D(30, 10);
             p.Orientation = 1;
             p.Style = &s;
             MakeLinearDimensionFull(c, p);
         }},
        {"radial",
         [](CCurve& c, const CDimensionStyle& s) {
             RadialDimParams p;
             p.Centre = CPoint2D(0, 0);
             p.CirclePoint = CPoint2D(10, 0);
             p.TextPos = CPoint2D(20, 5);
             p.Style = &s;
             MakeRadialDimensionFull(c, p);
         }},
        {"angular",
         [](CCurve& c, const CDimensionStyle& s) {
             AngularDimParams p;
             p.first = CPoint2D(40, 0);
             p.second = CPoint2D(0, 40);
             p.arcLocation = CPoint2D(20, 20);
             p.style = &s;
             MakeAngularDimensionFull(c, p);
         }},
        {"arc length",
         [](CCurve& c, const CDimensionStyle& s) {
             ArcLengthDimParams p;
             p.endAngle = 1.5;
             p.radius = 40;
             p.arcLocation = CPoint2D(30, 30);
             p.style = &s;
             MakeArcLengthDimensionFull(c, p);
         }},
        {"tolerance frame",
         [](CCurve& c, const CDimensionStyle& s) {
             CToleranceFrameData grid;
             grid.rowSymbol[0] = 'j';
             grid.toleranceValue[0][0] = "0.1";
             MakeTolerance(c, CPoint2D(0, 0), 0.0, grid, s);
         }},
        {"leader",
         [](CCurve& c, const CDimensionStyle& s) {
             CPointList points;
             points.AddPoint(0, 0);
             points.AddPoint(10, 10);
             points.AddPoint(20, 10);
             CLeaderSettings settings;
             settings.drawFrameText = 1;
             MakeLeaderWithText(c, points, 0, s, settings, {"NOTE"});
         }},
    };
    // What drawing the entity asks of the device.
    auto drawn = [](CCurve& c) {
        RecordingContext rc;
        EXPECT_TRUE(GetDimensionRecord(c)->Draw(c, rc.dc));
        return rc.device.Calls();
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CCurve original(1);
        k.make(original, style);
        // The original is drawn before it is copied, so its caches are filled at that moment;
        // copying an undrawn record would not test what happens to them.
        const auto first = drawn(original);
        // Two empty lists would compare equal, so without this check a kind that draws nothing
        // would pass.
        ASSERT_FALSE(first.empty());
        CCurve copy(1);
        copy.Copy(original);
        EXPECT_EQ(drawn(copy), first);
        // The clone of the record alone draws the same too.
        copy.record = original.GetRecord()->Clone();
        EXPECT_EQ(drawn(copy), first);
    }
}

}  // namespace
