// One sheet with every dimension kind (linear, aligned, ordinate, radial,
// diameter, angular, arc length), tolerance frames and leaders, drawn by the
// painter device against the stored picture. Every face, the symbol face of
// the frames included, is the fixture font.

#include "core/geometry/GeometryTolerances.h"
#include "core/model/entities/CCurve.h"
#include "core/model/annotation/CDimAngular.h"
#include "core/model/annotation/CDimArcLength.h"
#include "core/model/annotation/CDimLeader.h"
#include "core/model/annotation/CDimLinear.h"
#include "core/model/annotation/CDimOrdinate.h"
#include "core/model/annotation/CDimRadial.h"
#include "core/model/annotation/CDimTolerance.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/TextLayout.h"
#include "core/settings/CColorPalette.h"
#include "platform/qt/QPainterDevice.h"
#include "tests/platform/qt/FixtureFont.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// With a scale of 1, one pixel is one drawing unit. The annotations are given points up to x = 460
// before their shift by 400, so the outermost lands at 860, inside the sheet.
constexpr int kWidth = 880;
constexpr int kHeight = 320;
// The annotations stand right of the measuring kinds.
constexpr double kAnnotationsX = 400.0;

// The measuring kinds with the entities they measure.
CDimensionStyle MeasuringStyle(const std::string& face)
{
    CDimensionStyle s;
    s.name = "Sheet";
    s.featureScale = 1.0f;
    s.arrowSize = 4.0f;
    s.textHeight = 10.0f;
    s.textOffset = 1.0f;
    s.extLineOffset = 2.0f;
    s.extendBeyondDimLines = 3.0f;
    s.linearPrecision = 1;
    s.centerMarkType = 1;
    s.centerMarkSize = 4.0f;
    s.dimLineColour = 1;
    s.extLineColour = 3;
    s.textColour = 5;
    s.textStyle.fontFace = face;
    return s;
}

// Adds each measured entity before the dimension that refers to it. The style is handed on by
// address; the temporary that the test passes lives until this function returns.
void BuildMeasuring(CQVKCurves& curves, const CDimensionStyle& style)
{
    CCurve* line = curves.AddNewCurve(nullptr);
    line->MakeSegment(CPoint2D(30, 200), CPoint2D(170, 240), CurveKind::Line);
    line->color = 7;
    CCurve* horizontal = curves.AddNewCurve(nullptr);
    LinearDimPickParams pick;
    pick.Entity = line;
    // From (30, 200) to (170, 240) the horizontal dimension measures 140; the aligned one below
    // follows the line itself, the square root of 140 * 140 + 40 * 40, about 145.6.
    pick.PickPoint = CPoint2D(100, 270);
    pick.Orientation = LinearOrientation::Horizontal;
    pick.Style = &style;
    MakeLinearDimension(*horizontal, pick);
    CCurve* aligned = curves.AddNewCurve(nullptr);
    pick.Orientation = LinearOrientation::Aligned;
    pick.PickPoint = CPoint2D(90, 190);
    MakeLinearDimension(*aligned, pick);
    // Too short for its text: the text moves beside the line.
    CCurve* shortOne = curves.AddNewCurve(nullptr);
    LinearDimParams full;
    // Given by points instead of a picked entity: 42 - 30 leaves 12 units, against a text height
    // of 10 and arrows of 4.
    full.DefPoint1 = CPoint2D(30, 150);
    full.DefPoint2 = CPoint2D(42, 150);
    full.LinePoint = CPoint2D(36, 130);
    full.Orientation = LinearOrientation::Horizontal;
    full.Style = &style;
    MakeLinearDimensionFull(*shortOne, full);

    CCurve* circle = curves.AddNewCurve(nullptr);
    circle->MakeCircle(280, 200, 40);
    circle->color = 7;
    CCurve* radius = curves.AddNewCurve(nullptr);
    RadialDimPickParams radial;
    radial.Entity = circle;
    // This point is about 78 units from the centre, outside the radius of 40; the point for the
    // diameter below is about 32 away, inside the circle.
    radial.PickPoint = CPoint2D(340, 250);
    radial.Style = &style;
    MakeRadialDimension(*radius, radial);
    CCurve* diameter = curves.AddNewCurve(nullptr);
    radial.PickPoint = CPoint2D(250, 190);
    radial.Diameter = 1;
    MakeRadialDimension(*diameter, radial);

    const double xs[] = {200, 240, 300};
    CCurve* previous = nullptr;
    for (double x : xs) {
        CCurve* ordinate = curves.AddNewCurve(nullptr);
        // Only the first ordinate names origin, leader end and style; each later one continues
        // from the one before it, so they must be made in this order. From the origin at 180 the
        // three features lie at 20, 60 and 120.
        if (!previous) {
            OrdinateDimParams p;
            p.Origin = CPoint2D(180, 40);
            p.FeaturePoint = CPoint2D(x, 40);
            p.LeaderEnd = CPoint2D(x + 10, 110);
            p.Style = &style;
            MakeOrdinateDimensionFull(*ordinate, p);
        } else {
            MakeContinuedOrdinateDimension(*ordinate, &curves, *previous, CPoint2D(x, 40));
        }
        previous = ordinate;
    }
    CCurve* datum = curves.AddNewCurve(nullptr);
    datum->MakeSegment(CPoint2D(180, 40), CPoint2D(320, 40), CurveKind::Line);
    datum->color = 8;
}

// Angular and arc length dimensions, tolerance frames and leaders with text
// on either side and with a frame.
CDimensionStyle AnnotationStyle(const std::string& face)
{
    CDimensionStyle s;
    s.featureScale = 1.0f;
    s.textHeight = 10.0f;
    s.textOffset = 2.0f;
    s.arrowSize = 8.0f;
    s.extendBeyondDimLines = 4.0f;
    s.extLineOffset = 2.0f;
    s.dimLineColour = 1;
    s.extLineColour = 3;
    s.textColour = 5;
    s.textFillColour = -10;
    s.textStyle.fontFace = face;
    s.textStyle.height = 0.0f;
    return s;
}

// The point at distance r and angle a, in radians, from c: 60 and 0.3 from (330, 190) give about
// (387.3, 207.7).
CPoint2D At(const CPoint2D& c, double r, double a)
{
    return CPoint2D(c.x + r * std::cos(a), c.y + r * std::sin(a));
}

void BuildAnnotations(CQVKCurves& curves, const CDimensionStyle& style)
{
    // Two crossing lines with an angular dimension between them.
    CCurve* l1 = curves.AddNewCurve(nullptr);
    l1->MakeSegment(CPoint2D(20, 200), CPoint2D(200, 230), CurveKind::Line);
    l1->color = 7;
    CCurve* l2 = curves.AddNewCurve(nullptr);
    l2->MakeSegment(CPoint2D(40, 170), CPoint2D(110, 310), CurveKind::Line);
    l2->color = 7;
    CCurve* angular = curves.AddNewCurve(nullptr);
    AngularDimPickParams a;
    a.entity1 = l1;
    a.entity2 = l2;
    // The lines cross near (58, 206) and this point lies between their upper right arms, which
    // rise at 9.5 and 63.4 degrees, so the angle there is about 54.
    a.arcLocation = CPoint2D(150, 270);
    a.style = &style;
    MakeAngularDimension(*angular, a);

    // An arc with its arc length.
    CCurve* arc = curves.AddNewCurve(nullptr);
    const CPoint2D c(330, 190);
    arc->MakeArcStartCenterEndDirected(At(c, 60, 0.3), c, At(c, 60, 2.2), 1);
    arc->color = 7;
    CCurve* arcLength = curves.AddNewCurve(nullptr);
    ArcLengthDimPickParams al;
    al.entity = arc;
    // Angle 1.0 lies between the arc's ends at 0.3 and 2.2, and radius 90 puts the dimension 30
    // units outside the arc. The 1.9 radians between the ends are 114 units on a radius of 60.
    al.arcLocation = At(c, 90, 1.0);
    al.style = &style;
    MakeArcLengthDimension(*arcLength, al);

    // A tolerance frame of two rows.
    CToleranceFrameData grid;
    // The first index is the row. The rows are filled unequally, two datums in the first and one
    // in the second, so the frame has to lay out rows with different cells.
    grid.rowSymbol = {'j', 'r'};
    grid.toleranceDiameter[0][0] = 'n';
    grid.toleranceValue[0][0] = "0.05";
    grid.toleranceModifier[0][0] = 'm';
    grid.datum[0][0] = "A";
    grid.datum[0][1] = "B";
    grid.toleranceValue[1][0] = "0.1";
    grid.datum[1][0] = "C";
    CCurve* frame = curves.AddNewCurve(nullptr);
    MakeTolerance(*frame, CPoint2D(20, 110), 0.0, grid, style);

    // Leaders with text to the right and to the left, and with a frame.
    CLeaderSettings settings;
    settings.underlineBottomLine = 1;
    settings.drawFrameText = 1;
    // The last stretch runs right, from 270 to 300; in the next leader it runs left, from 440 to
    // 420, which puts the text on the other side.
    CPointList right;
    right.AddPoint(230, 40);
    right.AddPoint(270, 80);
    right.AddPoint(300, 80);
    CCurve* leader = curves.AddNewCurve(nullptr);
    MakeLeaderWithText(*leader, right, 0, style, settings, {"NOTE", "TWO LINES"});
    CPointList left;
    left.AddPoint(460, 20);
    left.AddPoint(440, 60);
    left.AddPoint(420, 60);
    CCurve* leftLeader = curves.AddNewCurve(nullptr);
    MakeLeaderWithText(*leftLeader, left, 0, style, CLeaderSettings(), {"LEFT"});
    CPointList toFrame;
    toFrame.AddPoint(200, 20);
    toFrame.AddPoint(180, 40);
    toFrame.AddPoint(160, 40);
    CToleranceFrameData small;
    small.rowSymbol[0] = 'u';
    small.toleranceValue[0][0] = "0.2";
    CCurve* frameLeader = curves.AddNewCurve(nullptr);
    MakeLeaderWithTolerance(*frameLeader, toFrame, 0, style, CLeaderSettings(), small);
}

TEST(DimensionSheet, EveryKindDrawnMatchesTheStoredPicture)
{
    // The tolerance is shared beyond this test, so the old value is kept for putting back after
    // drawing; the curves are built and drawn under 1e-6.
    const double savedTolerance = LengthTolerance;
    LengthTolerance = 1e-6;
    // Must exist before the curves are built, since the layout measures their texts with this
    // font, and must outlive the drawing.
    const FixtureFontScope font;
    ASSERT_TRUE(font.servicesReady);

    CQImageDevice device(kWidth, kHeight);
    ASSERT_FALSE(font.face.empty());
    const std::string& face = font.face;
    // Puts the fixture font in place of other faces, so the frames' symbols do not depend on the
    // fonts installed.
    device.SetFaceSubstitute(face);

    CQVKCurves curves;
    BuildMeasuring(curves, MeasuringStyle(face));
    CQVKCurves annotations;
    BuildAnnotations(annotations, AnnotationStyle(face));
    // A collection of its own lets this shift move the annotations alone, after they were built
    // near x = 0.
    annotations.MoveAll(kAnnotationsX, 0.0);

    CViewMapping mapping;
    mapping.scaleX = 1.0;
    // Drawing y grows upward and image rows grow downward, so y becomes 320 - y: a point at y =
    // 200 lands on row 120.
    mapping.scaleY = -1.0;
    mapping.originY = kHeight;
    CColorPalette palette;
    CDrawContext dc;
    dc.device = &device;
    dc.mapping = &mapping;
    dc.palette = &palette;
    const CRect2D box(0, kHeight, kWidth, 0);
    dc.visibleBox = &box;
    dc.Begin();
    curves.DrawAll(dc);
    annotations.DrawAll(dc);
    // Drawing is closed before the image is read for the comparison below.
    dc.End();
    LengthTolerance = savedTolerance;

    const ImageCompareResult r =
        CompareWithReference(device.Image(), TestDataFolder() / "render" / "dimension_sheet.png",
                             std::filesystem::temp_directory_path() / "ombrix-render");
    EXPECT_TRUE(r.matches) << r.message;
}

}  // namespace
