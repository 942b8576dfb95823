// Mirror, rotate and scale of single entities, uniform and by separate x and
// y factors.

#include "core/model/entities/CCurve.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CFramedPicture.h"
#include "core/model/entities/CRegion.h"
#include "core/model/base/MirrorTextSetting.h"
#include "core/model/entities/TextLayout.h"

#include "core/geometry/path/curve/PathEval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kEps = 1e-9;

void ExpectPoint(const CPoint2D& p, double x, double y, const char* what)
{
    // A failure is reported at this line, not at the caller's, so the label is what tells the
    // checks apart.
    EXPECT_NEAR(p.x, x, 1e-7) << what;
    EXPECT_NEAR(p.y, y, 1e-7) << what;
}

CPoint2D End(CCurve& c, int which)
{
    // A failed query is recorded but does not stop the test; the default point is then returned
    // and the caller's comparison goes on with it.
    CPoint2D p;
    EXPECT_TRUE(c.GetEndPoint(which, p));
    return p;
}

void MakeLine(CCurve& c, double x0, double y0, double x1, double y1)
{
    c.MakeSegment(CPoint2D(x0, y0), CPoint2D(x1, y1), CurveKind::Line);
}

// Counter-clockwise arc.
void MakeArc(CCurve& c, double cx, double cy, double r, double a0, double a1)
{
    // The builder takes a sweep, so the end angle is turned into a difference; a1 has to be larger
    // than a0 for a counter-clockwise arc. A failed ASSERT leaves this helper, not the calling
    // test.
    ASSERT_TRUE(c.MakeArcCenterRadiusAngles(CPoint2D(cx, cy), r, a0, a1 - a0));
    ASSERT_EQ(c.kind, CurveKind::Arc);
}

void ExpectExtents(CCurve& c, double x0, double y0, double x1, double y1, const char* what)
{
    // The y axis points up: bottom holds the smaller y and top the larger one.
    const CRect2D r = c.GetExtents();
    EXPECT_NEAR(r.left, x0, 1e-6) << what;
    EXPECT_NEAR(r.bottom, y0, 1e-6) << what;
    EXPECT_NEAR(r.right, x1, 1e-6) << what;
    EXPECT_NEAR(r.top, y1, 1e-6) << what;
}

std::unique_ptr<CTextData> TextRecord(double x, double y, double angle, double width, int alignment)
{
    // These are the raw input values. Nothing is laid out here, so the width stays the number
    // passed in until UpdateTextGeometry runs.
    auto td = std::make_unique<CTextData>();
    td->content = "AB";
    td->insertPoint = CPoint2D(x, y);
    td->angle = angle;
    td->width = width;
    td->alignment = alignment;
    td->style.height = 2.5f;
    return td;
}

void MakeText(CCurve& c, double x, double y, double angle, double width, int alignment)
{
    // Kind and record are set directly after clearing, and they must match: the text functions
    // read the record that belongs to the kind. The curve takes ownership of the record.
    c.Clear(false, false);
    c.kind = CurveKind::Text;
    c.record = TextRecord(x, y, angle, width, alignment);
}

// Mirror reads this setting from global state, so a value left behind would change later tests.
// The destructor switches it off even when an ASSERT leaves the scope early; it does not restore
// an earlier value, so nested guards would not work.
struct ReversalGuard {
    explicit ReversalGuard(bool on) { SetMirrorTextReversal(on); }
    ~ReversalGuard() { SetMirrorTextReversal(false); }
};

// --- mirror --------------------------------------------------------------------------------

TEST(CurveMirror, LinesArcsAndCirclesTable)
{
    // The axis is given by two points on it; this pair is the line x = 0, which turns x into -x
    // and leaves y alone.
    const CPoint2D yAxisA(0, 0), yAxisB(0, 1);
    CCurve line(1);
    MakeLine(line, 1, 2, 4, 6);
    line.Mirror(yAxisA, yAxisB);
    ExpectPoint(End(line, 0), -1, 2, "line start");
    ExpectPoint(End(line, 1), -4, 6, "line end");

    // A quarter arc in the first quadrant of its centre keeps covering the
    // mirrored quarter, not the three quarters beside it.
    CCurve arc(2);
    // The arc runs from (4, 0) to (3, 1) about (3, 0). A mirror reverses the sense of rotation, so
    // keeping the old one would select the other three quarters, whose box is -4..-2 by -1..1
    // instead of -4..-3 by 0..1.
    MakeArc(arc, 3, 0, 1, 0, kPi / 2);
    arc.Mirror(yAxisA, yAxisB);
    EXPECT_EQ(arc.kind, CurveKind::Arc);
    ExpectExtents(arc, -4, 0, -3, 1, "mirrored quarter arc");

    // About the diagonal y = x: the quarter from (4,0) to (3,1) goes to
    // (0,4)..(1,3), centre (0,3), the quarter right of and below it.
    CCurve diag(3);
    MakeArc(diag, 3, 0, 1, 0, kPi / 2);
    diag.Mirror(CPoint2D(0, 0), CPoint2D(1, 1));
    ExpectExtents(diag, 0, 3, 1, 4, "diagonal mirror");

    CCurve circle(4);
    circle.MakeCircle(5, 1, 2);
    // The axis is y = -3, so the centre's y of 1 becomes 2 * -3 - 1 = -7, while x and the radius
    // stay.
    circle.Mirror(CPoint2D(0, -3), CPoint2D(10, -3));
    PathPoint c{};
    double r = 0, a = 0, s = 0;
    int32_t d = 0;
    ASSERT_TRUE(path_arc_data(circle.GetPath(1), &c, &r, &a, &s, &d));
    EXPECT_NEAR(c.x, 5, kEps);
    EXPECT_NEAR(c.y, -7, kEps);
    EXPECT_NEAR(r, 2, kEps);
}

TEST(CurveMirror, EllipticalArcCoversTheMirroredStretch)
{
    CCurve e(1);
    // Upper half of an ellipse 4 x 2 about (10, 0).
    e.MakeEllipticalArc(10, 0, 4, 2, 0.0, 0.0, kPi, true, true);
    ExpectExtents(e, 6, 0, 14, 2, "before");
    // The upper half has to become the lower half about the same centre. The extents show which
    // half is covered, which the kind alone would not.
    e.Mirror(CPoint2D(0, 0), CPoint2D(1, 0));
    EXPECT_EQ(e.kind, CurveKind::EllipticalArc);
    ExpectExtents(e, 6, -2, 14, 0, "mirrored about the x axis");
    const CEllipticalArcData* d = e.GetEllipticalArcData();
    ASSERT_NE(d, nullptr);
    // The mirror swaps the roles of start and end; the stored pair must still run upwards.
    EXPECT_GE(d->endAngle, d->startAngle);
}

TEST(CurveMirror, CoincidentPointsChangeNothing)
{
    CCurve line(1);
    MakeLine(line, 1, 2, 4, 6);
    // Building the line may already have set the flag, so it is cleared first; otherwise the last
    // check could not tell whether Mirror touched it.
    line.SetGeometryChanged(false);
    // Two equal points define no axis, so the call must return without moving or flagging
    // anything.
    line.Mirror(CPoint2D(3, 3), CPoint2D(3, 3));
    ExpectPoint(End(line, 0), 1, 2, "unchanged");
    EXPECT_EQ(line.IsGeometryChanged(), 0);
}

TEST(CurveMirror, SmartShapeBecomesPolyline)
{
    CCurve s(1);
    ASSERT_TRUE(s.MakeSmartShapeRect(CPoint2D(0, 0), 4, 2, 0, 0, 0));
    s.Mirror(CPoint2D(0, 0), CPoint2D(0, 1));
    EXPECT_EQ(s.kind, CurveKind::Polyline);
    // The record has to go along with the kind: a polyline that still held shape data would
    // describe the outline twice.
    EXPECT_EQ(s.GetSmartShapeData(), nullptr);
    ExpectExtents(s, -4, 0, 0, 2, "mirrored outline");
}

TEST(CurveMirror, TextsTable)
{
    // The text covers x from 5 to 15, so its mirror image about x = 0 covers -15 to -5. With
    // reversal off it stays readable and its left end is now -15. With reversal on the insertion
    // point itself is mirrored to -5 and the style flag turns the letters. About y = 3 the point
    // goes to (5, 6) in both modes, and the flag alone differs.
    struct Case {
        const char* name;
        bool reversal;
        CPoint2D a, b;
        double angle;
        CPoint2D insert;
        uint8_t backwards, upsideDown;
    } cases[] = {
        // Text at (5, 0), width 10, left aligned, angle 0.
        {"vertical, reversal off", false, {0, 0}, {0, 1}, 2 * kPi, {-15, 0}, 0, 0},
        {"horizontal, reversal off", false, {0, 3}, {1, 3}, 0, {5, 6}, 0, 0},
        {"vertical, reversal on", true, {0, 0}, {0, 1}, 2 * kPi, {-5, 0}, 1, 0},
        {"horizontal, reversal on", true, {0, 3}, {1, 3}, 0, {5, 6}, 0, 1},
    };
    for (const Case& k : cases) {
        ReversalGuard guard(k.reversal);
        CCurve t(1);
        MakeText(t, 5, 0, 0, 10, 0);
        t.Mirror(k.a, k.b);
        const CTextData* d = t.GetTextData();
        ASSERT_NE(d, nullptr) << k.name;
        // The angle is compared as stored, without reduction: the vertical cases give 2 pi, not 0.
        EXPECT_NEAR(d->angle, k.angle, kEps) << k.name;
        ExpectPoint(d->insertPoint, k.insert.x, k.insert.y, k.name);
        EXPECT_EQ(d->style.backwards, k.backwards) << k.name;
        EXPECT_EQ(d->style.upsideDown, k.upsideDown) << k.name;
        EXPECT_EQ(t.IsGeometryChanged(), 1) << k.name;
    }
}

TEST(CurveMirror, TextAlignmentGroupsPlaceTheInsertionPoint)
{
    // The insertion point at 5 is mirrored to -5 and then shifted according to the alignment: by
    // -10, the width, to -15; by +10 to 5; or not at all. The guard is not needed, since reversal
    // is off between tests.
    struct Case {
        int alignment;
        double x;
    } cases[] = {{2, -15}, {9, 5}, {4, -5}, {20, -5}};
    for (const Case& k : cases) {
        CCurve t(1);
        MakeText(t, 5, 0, 0, 10, k.alignment);
        t.Mirror(CPoint2D(0, 0), CPoint2D(0, 1));
        EXPECT_NEAR(t.GetTextData()->insertPoint.x, k.x, kEps) << k.alignment;
    }
}

TEST(CurveMirror, TextReversalTwiceRestoresTheText)
{
    ReversalGuard guard(true);
    CCurve t(1);
    MakeText(t, 5, 0, 0.3, 10, 0);
    // An oblique axis and a slanted text are used so that neither angle falls on a special value.
    // The second mirror must toggle the style flag back and return the angle to 0.3 itself, not to
    // 0.3 plus a full turn.
    t.Mirror(CPoint2D(0, 0), CPoint2D(1, 0.2));
    t.Mirror(CPoint2D(0, 0), CPoint2D(1, 0.2));
    const CTextData* d = t.GetTextData();
    EXPECT_NEAR(d->angle, 0.3, kEps);
    ExpectPoint(d->insertPoint, 5, 0, "insert");
    EXPECT_EQ(d->style.backwards, 0);
    EXPECT_EQ(d->style.upsideDown, 0);
}

// --- rotate --------------------------------------------------------------------------------

TEST(CurveRotate, KindsTable)
{
    // The centre is not the origin, so a rotation that forgets to subtract or add it shows up. For
    // the line start (2, 1) the offset (1, 0) turns into (0, 1), giving (1, 2).
    const CPoint2D o(1, 1);
    CCurve line(1);
    MakeLine(line, 2, 1, 3, 1);
    line.Rotate(o, kPi / 2);
    ExpectPoint(End(line, 0), 1, 2, "line start");
    ExpectPoint(End(line, 1), 1, 3, "line end");

    CCurve ray(2);
    ray.MakeSegment(CPoint2D(2, 1), CPoint2D(3, 1), CurveKind::Ray);
    // The selection is set before the turn to check that it survives, even if the ray's path is
    // built anew.
    ray.SetSelected(true, 0);
    ray.Rotate(o, kPi / 2);
    EXPECT_EQ(ray.kind, CurveKind::Ray);
    EXPECT_TRUE(ray.IsSelected());
    ExpectPoint(End(ray, 0), 1, 2, "ray start");

    CCurve ellipse(3);
    ellipse.MakeEllipse(3, 1, 4, 2, 0.25);
    ellipse.Rotate(o, kPi / 2);
    PathPoint c{};
    double a = 0, b = 0, rot = 0;
    ASSERT_TRUE(path_curve_query(ellipse.GetPath(1), &c, &a, &b, &rot));
    EXPECT_NEAR(c.x, 1, 1e-7);
    EXPECT_NEAR(c.y, 3, 1e-7);
    // An ellipse turned by pi is the same ellipse, so its axis angle is compared modulo pi.
    EXPECT_NEAR(std::remainder(rot - (0.25 + kPi / 2), kPi), 0, 1e-7);

    CCurve earc(4);
    earc.MakeEllipticalArc(0, 0, 4, 2, 0.0, 0.5, 2.0, true, true);
    earc.Rotate(CPoint2D(0, 0), 1.0);
    // The start and end angles are measured from the ellipse's own axis. The turn goes into the
    // axis, and the pair must stay 0.5 and 2.0; adding 1.0 here as well would turn the arc twice.
    EXPECT_NEAR(earc.GetEllipticalArcData()->startAngle, 0.5, 1e-9);
    EXPECT_NEAR(earc.GetEllipticalArcData()->endAngle, 2.0, 1e-9);

    CCurve text(5);
    MakeText(text, 2, 1, 0.5, 10, 0);
    // A full turn leaves the insertion point where it was but still adds 2 pi to the stored angle,
    // which is not reduced.
    text.Rotate(o, 2 * kPi);
    EXPECT_NEAR(text.GetTextData()->angle, 0.5 + 2 * kPi, kEps);
    ExpectPoint(text.GetTextData()->insertPoint, 2, 1, "text insert");
}

TEST(CurveRotate, SplineTurnsWithItsDefiningPointsAndTangents)
{
    CCurve s(1);
    CPointList pts;
    pts.AddPoint(0, 0);
    pts.AddPoint(2, 1);
    pts.AddPoint(4, 0);
    // The last four numbers are the tangent directions, (1, 1) at the start and (1, -1) at the
    // end. A quarter turn maps (x, y) to (-y, x), hence (-1, 1) and (1, 1) below.
    ASSERT_TRUE(s.MakeSplineWithTangents(&pts, 1, 1, 1, -1));
    s.Rotate(CPoint2D(0, 0), kPi / 2);
    EXPECT_EQ(s.kind, CurveKind::Spline);
    const CSplineData* d = s.GetSplineData();
    ASSERT_NE(d, nullptr);
    // The record is checked as well as the path: if the path alone turned, rebuilding the spline
    // from its defining points would bring the old position back.
    ExpectPoint(*d->points.GetAt(1), -1, 2, "middle point");
    EXPECT_NEAR(d->startTangentX, -1, kEps);
    EXPECT_NEAR(d->startTangentY, 1, kEps);
    EXPECT_NEAR(d->endTangentX, 1, kEps);
    EXPECT_NEAR(d->endTangentY, 1, kEps);
    ExpectPoint(End(s, 0), 0, 0, "spline start");
    ExpectPoint(End(s, 1), 0, 4, "spline end");
}

TEST(CurveRotate, SmartShapeBecomesPolylineAndAngleZeroStillFlags)
{
    CCurve s(1);
    ASSERT_TRUE(s.MakeSmartShapeRect(CPoint2D(0, 0), 4, 2, 0, 0, 0));
    s.Rotate(CPoint2D(0, 0), kPi / 2);
    EXPECT_EQ(s.kind, CurveKind::Polyline);
    // The 4 by 2 rectangle stands upright after the quarter turn, with its former height now
    // reaching from -2 to 0 in x.
    ExpectExtents(s, -2, 0, 0, 4, "turned outline");

    CCurve circle(2);
    circle.MakeCircle(1, 1, 1);
    circle.SetGeometryChanged(false);
    // Nothing moves, yet the flag is set: Rotate does not look at the angle first, unlike Mirror,
    // which leaves the flag alone when its points coincide.
    circle.Rotate(CPoint2D(0, 0), 0.0);
    EXPECT_EQ(circle.IsGeometryChanged(), 1);
}

// --- uniform scale -------------------------------------------------------------------------

TEST(CurveScale, KindsTable)
{
    // A circle of radius 2 scaled by 3 about a point on it.
    CCurve circle(1);
    circle.MakeCircle(0, 0, 2);
    // The fixed point (2, 0) lies on the circle, 2 from the centre. Scaled by 3 the centre ends up
    // 6 away from it, as far as the new radius, so the circle still passes through the fixed
    // point.
    circle.Scale(CPoint2D(2, 0), 3);
    PathPoint c{};
    double r = 0, a = 0, s = 0;
    int32_t d = 0;
    ASSERT_TRUE(path_arc_data(circle.GetPath(1), &c, &r, &a, &s, &d));
    EXPECT_NEAR(r, 6, kEps);
    EXPECT_NEAR(std::hypot(c.x - 2, c.y), 6, kEps);

    // Polyline with an arc: every piece grows with it.
    CCurve poly(2);
    poly.BeginPolyline(0, 0);
    poly.AddPoint(2, 0);
    // A half circle of radius 1 about (2, 1), bulging to x = 3. That bulge sets the right edge of
    // the box, so an arc left unscaled would show in the extents.
    poly.AddArc3(CPoint2D(2, 0), CPoint2D(3, 1), CPoint2D(2, 2));
    poly.AddPoint(0, 2);
    poly.kind = CurveKind::Polyline;
    ExpectExtents(poly, 0, 0, 3, 2, "before");
    poly.Scale(CPoint2D(0, 0), 2);
    ExpectExtents(poly, 0, 0, 6, 4, "scaled polyline with arc");

    // An aligned text: its height follows from its width once it is laid out.
    CCurve text(3);
    MakeText(text, 2, 1, 0.5, 10, 0);
    // The layout runs before the height is read; otherwise the comparison would use the initial
    // 2.5 and not the height that belongs to the width of 10.
    UpdateTextGeometry(text);
    const double height = text.GetTextData()->style.height;
    text.Scale(CPoint2D(0, 0), 2);
    EXPECT_NEAR(text.GetTextData()->width, 20, kEps);
    EXPECT_NEAR(text.GetTextData()->style.height, 2.0 * height, 1e-5 * height);
    EXPECT_NEAR(text.GetTextData()->angle, 0.5, kEps);
    ExpectPoint(text.GetTextData()->insertPoint, 4, 2, "text insert");

    CCurve shape(4);
    // The last two arguments are the corner sizes, 1 in x and 0.5 in y; both have to shrink with
    // the corners.
    ASSERT_TRUE(shape.MakeSmartShapeRect(CPoint2D(0, 0), 4, 2, 3, 1, 0.5));
    shape.Scale(CPoint2D(0, 0), 0.5);
    // A uniform scale keeps the smart shape, whereas Mirror and Rotate turn it into a polyline.
    EXPECT_EQ(shape.kind, CurveKind::SmartShape);
    EXPECT_NEAR(shape.GetSmartShapeData()->cornerDx[2], 0.5, kEps);
    EXPECT_NEAR(shape.GetSmartShapeData()->cornerDy[3], 0.25, kEps);
    ExpectPoint(*shape.GetSmartShapeData()->corners.GetAt(2), 2, 1, "corner");
}

TEST(CurveScale, SplineScaledByZeroBecomesPoint)
{
    CCurve s(1);
    CPointList pts;
    pts.AddPoint(1, 0);
    pts.AddPoint(2, 1);
    pts.AddPoint(4, 0);
    ASSERT_TRUE(s.MakeSplineThroughPoints(&pts));
    // A factor of 0 moves all the defining points onto the centre (3, 3), which leaves no curve to
    // build. The entity becomes a point there, with the size 5.
    s.Scale(CPoint2D(3, 3), 0.0);
    EXPECT_EQ(s.kind, CurveKind::Point);
    ASSERT_NE(s.GetPointData(), nullptr);
    EXPECT_NEAR(s.GetPointData()->size, 5.0, kEps);
    ExpectPoint(s.GetPointData()->position, 3, 3, "at the centre");
}

TEST(CurveScale, PrintAreaOnlyFlags)
{
    CCurve p(1);
    // The entity has a kind but neither path nor record, so Scale has nothing to change and must
    // still set the flag.
    p.kind = CurveKind::PrintSheet;
    p.Scale(CPoint2D(0, 0), 2);
    EXPECT_EQ(p.IsGeometryChanged(), 1);
}

// --- separate x and y factors --------------------------------------------------------------

TEST(CurveScaleXY, CircleTable)
{
    // Factors of equal magnitude keep the circle, even with one of them negative; unequal ones
    // make an ellipse. a and b are the expected half width and half height, for example 3 * 2 = 6
    // and 3 * 1 = 3.
    struct Case {
        double sx, sy;
        int16_t kind;
        double a, b;
    } cases[] = {{2, 2, CurveKind::Circle, 6, 6}, {2, 1, CurveKind::Ellipse, 6, 3}, {-1, 1, CurveKind::Circle, 3, 3}};
    for (const Case& k : cases) {
        CCurve c(1);
        c.MakeCircle(1, 1, 3);
        c.ScaleXY(CPoint2D(0, 0), k.sx, k.sy, nullptr, nullptr, 1);
        EXPECT_EQ(c.kind, k.kind) << k.sx << "," << k.sy;
        // The centre (1, 1) scaled about the origin is simply (sx, sy).
        const double cx = k.sx, cy = k.sy;
        ExpectExtents(c, cx - k.a, cy - k.b, cx + k.a, cy + k.b, "scaled circle");
    }
}

TEST(CurveScaleXY, ArcBecomesEllipticalArcOverTheScaledStretch)
{
    struct Case {
        const char* name;
        double sx, sy;
        double x0, y0, x1, y1;
    } cases[] = {
        {"stretched along x", 2, 1, 0, 0, 2, 1},
        {"mirrored and stretched", -2, 1, -2, 0, 0, 1},
    };
    for (const Case& k : cases) {
        CCurve arc(1);
        // A quarter of the unit circle, from (1, 0) to (0, 1). With the factor -2 it has to cover
        // -2 to 0 in x, so the box shows whether the right quarter was kept.
        MakeArc(arc, 0, 0, 1, 0, kPi / 2);
        arc.ScaleXY(CPoint2D(0, 0), k.sx, k.sy, nullptr, nullptr, 1);
        EXPECT_EQ(arc.kind, CurveKind::EllipticalArc) << k.name;
        ExpectExtents(arc, k.x0, k.y0, k.x1, k.y1, k.name);
        // One negative factor reverses the sense of rotation, so start and end trade places to
        // keep the pair in rising order.
        EXPECT_GE(arc.GetEllipticalArcData()->endAngle, arc.GetEllipticalArcData()->startAngle) << k.name;
    }
}

TEST(CurveScaleXY, PolylineWithArcIsReplacedByPieces)
{
    auto target = std::make_unique<CQVKCurves>();
    // The collection owns the polyline, and it is also passed as the target below, so the pieces
    // are added behind their original.
    CCurve* poly = target->AddNewCurve(nullptr);
    poly->BeginPolyline(0, 0);
    poly->AddPoint(2, 0);
    poly->AddArc3(CPoint2D(2, 0), CPoint2D(3, 1), CPoint2D(2, 2));
    poly->AddPoint(0, 2);
    poly->kind = CurveKind::Polyline;
    // Values chosen to be recognisable on the pieces: each new piece has to take over colour, line
    // pattern and lineweight.
    poly->color = 3;
    poly->layer = 0;
    poly->linePattern = 2;
    poly->lineweight = 35;
    // Unequal factors turn the circular arc into part of an ellipse, so the polyline is split at
    // the arc instead of being scaled as a whole.
    poly->ScaleXY(CPoint2D(0, 0), 2, 1, target.get(), nullptr, 1);
    // The original at index 0 plus three pieces. It is marked as erased but stays in the
    // collection, so the pointer can still be read after the call.
    ASSERT_EQ(target->GetSize(), 4);
    EXPECT_EQ(poly->eraseMark, 1);
    // The pieces follow the path from its start: the straight part, the arc, then the straight
    // rest.
    const int16_t kinds[] = {CurveKind::Polyline, CurveKind::EllipticalArc, CurveKind::Polyline};
    for (int i = 0; i < 3; ++i) {
        CCurve* piece = target->GetAt(i + 1);
        EXPECT_EQ(piece->kind, kinds[i]) << i;
        EXPECT_EQ(piece->color, 3) << i;
        EXPECT_EQ(piece->linePattern, 2) << i;
        EXPECT_EQ(piece->lineweight, 35) << i;
    }
    ExpectPoint(End(*target->GetAt(1), 0), 0, 0, "first piece start");
    ExpectPoint(End(*target->GetAt(1), 1), 4, 0, "first piece end");
    // The half circle reached from x = 2 to 3; with the factor 2 that becomes 4 to 6, while y
    // keeps 0 to 2.
    ExpectExtents(*target->GetAt(2), 4, 0, 6, 2, "elliptical arc");
    ExpectPoint(End(*target->GetAt(3), 1), 0, 2, "last piece end");
}

TEST(CurveScaleXY, StraightPolylineIsScaledInPlace)
{
    auto target = std::make_unique<CQVKCurves>();
    CCurve* poly = target->AddNewCurve(nullptr);
    poly->BeginPolyline(0, 0);
    poly->AddPoint(2, 0);
    poly->AddPoint(2, 2);
    poly->kind = CurveKind::Polyline;
    // With no arc in it the polyline stays a polyline, so no piece is added and no erase mark is
    // set. About (1, 1), x = 0 goes to 1 - 3 = -2 and y = 0 to 1 - 0.5 = 0.5.
    poly->ScaleXY(CPoint2D(1, 1), 3, 0.5, target.get(), nullptr, 1);
    EXPECT_EQ(target->GetSize(), 1);
    EXPECT_EQ(poly->eraseMark, 0);
    ExpectExtents(*poly, -2, 0.5, 4, 1.5, "scaled in place");
}

TEST(CurveScaleXY, TextTable)
{
    // A negative factor does not give a negative width or a turned angle; it sets one of the two
    // style flags. A stretch along x keeps the height and goes into the width factor.
    struct Case {
        const char* name;
        double sx, sy;
        double angle, height, width, widthFactor;
        uint8_t backwards, upsideDown;
    } cases[] = {
        {"stretch along x", 2, 1, 0, 2.5, 20, 2, 0, 0},
        {"mirror in x", -1, 1, 0, 2.5, 10, 1, 1, 0},
        {"mirror in y", 1, -1, 0, 2.5, 10, 1, 0, 1},
    };
    for (const Case& k : cases) {
        // Laid out first: the width is the measured one, given here as 10 units.
        CCurve t(1);
        MakeText(t, 5, 0, 0, 10, 2);
        UpdateTextGeometry(t);
        // The measured width depends on the layout, so the table is written for a width of 10 and
        // converted here: a measured width of 4 would give a unit of 0.4 and an expected 8 after
        // doubling.
        const double unit = t.GetTextData()->width / 10.0;
        t.ScaleXY(CPoint2D(0, 0), k.sx, k.sy, nullptr, nullptr, 1);
        const CTextData* d = t.GetTextData();
        EXPECT_NEAR(d->angle, k.angle, 1e-9) << k.name;
        EXPECT_NEAR(d->style.height, k.height, 1e-6) << k.name;
        EXPECT_NEAR(d->width, k.width * unit, 1e-6 * unit) << k.name;
        EXPECT_NEAR(d->style.widthFactor, k.widthFactor, 1e-6) << k.name;
        EXPECT_NEAR(d->style.obliqueAngle, 0.0, 1e-6) << k.name;
        EXPECT_EQ(d->style.backwards, k.backwards) << k.name;
        EXPECT_EQ(d->style.upsideDown, k.upsideDown) << k.name;
    }
}

TEST(CurveScaleXY, EllipseAndEllipticalArcFollowTheMatrix)
{
    CCurve e(1);
    e.MakeEllipse(0, 0, 2, 1, 0.0);
    // The half axes 2 and 1 become 2 and 3, so the longer one changes from x to y; the extents
    // must follow.
    e.ScaleXY(CPoint2D(0, 0), 1, 3, nullptr, nullptr, 1);
    EXPECT_EQ(e.kind, CurveKind::Ellipse);
    ExpectExtents(e, -2, -3, 2, 3, "ellipse");

    CCurve arc(2);
    arc.MakeEllipticalArc(0, 0, 2, 1, 0.0, 0.0, kPi / 2, true, true);
    // The start (2, 0) goes to (6, 0) and the end (0, 1) to (0, 2). Both factors are positive, so
    // the order of the ends is kept.
    arc.ScaleXY(CPoint2D(0, 0), 3, 2, nullptr, nullptr, 1);
    EXPECT_EQ(arc.kind, CurveKind::EllipticalArc);
    ExpectPoint(End(arc, 0), 6, 0, "start");
    ExpectPoint(End(arc, 1), 0, 2, "end");
}

}  // namespace

namespace {

// A 10 x 10 square region at (x, y) with a 2 x 2 square island inside.
void MakeSquareRegion(CCurve& r, double x, double y)
{
    // The outline and the island are locals that are gone when this helper returns, so the region
    // must not depend on them afterwards.
    CCurve outline(-1);
    outline.BeginPolyline(x, y);
    outline.AddPoint(x + 10, y);
    outline.AddPoint(x + 10, y + 10);
    outline.AddPoint(x, y + 10);
    outline.AddPoint(x, y);
    ASSERT_EQ(MakeRegion(r, outline, true, false, false), 1);
    CCurve island(-1);
    island.BeginPolyline(x + 2, y + 2);
    island.AddPoint(x + 4, y + 2);
    island.AddPoint(x + 4, y + 4);
    island.AddPoint(x + 2, y + 4);
    island.AddPoint(x + 2, y + 2);
    ASSERT_EQ(AddIsland(r, island, false, false, false), 1);
    // Set by hand to the middle of the square, so that the tests know its position before a
    // transformation.
    GetRegionData(r)->referencePoint = CPoint2D(x + 5, y + 5);
}

}  // namespace

TEST(CurveTransform, RegionsCarryTheirIslandsAndReferencePoint)
{
    // The island's expected corner is the lower left of its new box, not the image of one vertex.
    // The island spans 2 to 4 both ways: mirrored, x becomes -4 to -2; turned, (x, y) goes to (-y,
    // x), which gives the same box because the square is symmetric.
    struct Case {
        const char* name;
        std::function<void(CCurve&)> apply;
        double x0, y0, x1, y1;  // outline extents after
        double ix0, iy0;        // island's lower-left corner after
        double rx, ry;          // reference point after
    } cases[] = {
        {"mirror about x = 0", [](CCurve& c) { c.Mirror(CPoint2D(0, 0), CPoint2D(0, 1)); }, -10, 0, 0, 10, -4, 2, -5,
         5},
        {"rotate a quarter turn", [](CCurve& c) { c.Rotate(CPoint2D(0, 0), kPi / 2); }, -10, 0, 0, 10, -4, 2, -5, 5},
        {"scale by 2", [](CCurve& c) { c.Scale(CPoint2D(0, 0), 2.0); }, 0, 0, 20, 20, 4, 4, 10, 10},
    };
    for (const Case& c : cases) {
        // A fresh region for each case, so that the transformations do not build on one another.
        CCurve region(1);
        MakeSquareRegion(region, 0, 0);
        c.apply(region);
        ExpectExtents(region, c.x0, c.y0, c.x1, c.y1, c.name);
        CCurve* island = GetRegionData(region)->GetIsland(0);
        ASSERT_NE(island, nullptr);
        const CRect2D box = island->GetExtents();
        EXPECT_NEAR(box.left, c.ix0, 1e-9) << c.name;
        EXPECT_NEAR(box.bottom, c.iy0, 1e-9) << c.name;
        ExpectPoint(GetRegionData(region)->referencePoint, c.rx, c.ry, c.name);
    }
}

TEST(CurveTransform, PicturesMoveTheirFrame)
{
    CCurve picture(1);
    // The picture is 4 wide and 2 high with its reference point at (10, 0). The steps below build
    // on each other, so their order matters to the expected numbers.
    MakeTextPicture(picture, {'x'}, CPoint2D(10, 0), 4, 2, 0.0, 1.0, 1.0, 1);
    picture.Rotate(CPoint2D(0, 0), kPi / 2);
    ExpectPoint(GetTextPictureData(picture)->reference, 0, 10, "rotated reference");
    EXPECT_NEAR(GetTextPictureData(picture)->angle, kPi / 2, 1e-12);
    // After the quarter turn the width lies along y. The frame is centred on the reference point
    // (0, 10): 1 to either side in x and 2 in y.
    ExpectExtents(picture, -1, 8, 1, 12, "rotated frame");
    picture.Scale(CPoint2D(0, 0), 2.0);
    EXPECT_NEAR(GetTextPictureData(picture)->width, 8, 1e-12);
    ExpectPoint(GetTextPictureData(picture)->reference, 0, 20, "scaled reference");
    // A mirror keeps the picture readable: turned half a turn beyond the mirrored angle.
    picture.Mirror(CPoint2D(0, 0), CPoint2D(1, 0));
    ExpectPoint(GetTextPictureData(picture)->reference, 0, -20, "mirrored reference");
    // Mirroring about the x axis turns pi/2 into -pi/2, and the added half turn brings it back to
    // pi/2.
    EXPECT_NEAR(GetTextPictureData(picture)->angle, kPi / 2, 1e-12);
    // A move carries the reference point with the frame: rebuilding the frame keeps it there.
    picture.MoveCurve(5, 1);
    ExpectPoint(GetTextPictureData(picture)->reference, 5, -19, "moved reference");
    const CRect2D moved = picture.GetExtents();
    // The frame is rebuilt from the record. If the move had shifted the path alone, the box would
    // jump back here.
    UpdatePictureFrame(picture);
    ExpectExtents(picture, moved.left, moved.bottom, moved.right, moved.top, "frame rebuilt after the move");
}

TEST(CurveScaleXY, RegionsAndPicturesFollowTheSeparateScales)
{
    // Straight outline: scaled in place, island and reference point too.
    CCurve region(1);
    MakeSquareRegion(region, 0, 0);
    // No target collection is passed: a region is changed in place, and so is the one with an arc
    // further down, where a plain polyline would be split into pieces.
    region.ScaleXY(CPoint2D(0, 0), 2.0, 1.0, nullptr, nullptr, 1);
    ExpectExtents(region, 0, 0, 20, 10, "square");
    const CRect2D island = GetRegionData(region)->GetIsland(0)->GetExtents();
    EXPECT_NEAR(island.left, 4, 1e-9);
    EXPECT_NEAR(island.right, 8, 1e-9);
    ExpectPoint(GetRegionData(region)->referencePoint, 10, 5, "reference");

    // An outline with an arc (a half disc of radius 5) becomes a flattened
    // polyline stretched to the half ellipse.
    CCurve outline(-1);
    outline.BeginPolyline(-5, 0);
    outline.AddPoint(5, 0);
    outline.AddArc3(CPoint2D(5, 0), CPoint2D(0, 5), CPoint2D(-5, 0));
    CCurve half(2);
    ASSERT_EQ(MakeRegion(half, outline, true, false, false), 1);
    // The magnitude is compared, so the direction in which the outline runs does not matter.
    const double before = std::fabs(GetArea(half));
    EXPECT_NEAR(before, kPi * 25 / 2, 1e-6);
    half.ScaleXY(CPoint2D(0, 0), 2.0, 1.0, nullptr, nullptr, 1);
    ExpectExtents(half, -10, 0, 10, 5, "half disc");
    // Factors 2 and 1 double the area, from about 39.3 to 78.5. The flattened outline replaces the
    // curve by chords, so a deviation of 1 percent of the original area is allowed.
    EXPECT_NEAR(std::fabs(GetArea(half)), 2.0 * before, 0.01 * before);

    // A picture keeps its angle; its frame follows the axis scales.
    CCurve picture(3);
    MakeTextPicture(picture, {'x'}, CPoint2D(10, 0), 4, 2, 0.0, 1.0, 1.0, 1);
    // At angle 0 the picture's sides lie along the axes, so width and height take one factor each:
    // 4 * 3 = 12 and 2 * 2 = 4.
    picture.ScaleXY(CPoint2D(0, 0), 3.0, 2.0, nullptr, nullptr, 1);
    EXPECT_NEAR(GetTextPictureData(picture)->width, 12, 1e-12);
    EXPECT_NEAR(GetTextPictureData(picture)->height, 4, 1e-12);
    EXPECT_NEAR(GetTextPictureData(picture)->angle, 0, 1e-12);
    ExpectPoint(GetTextPictureData(picture)->reference, 30, 0, "picture reference");
}
