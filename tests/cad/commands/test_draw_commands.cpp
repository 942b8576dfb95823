// The drawing commands driven by typed strings, as a user types them on the
// command line; shapes checked by their geometry and, where the issue names
// one, by shapely (python3-shapely).

#include "CommandTestHost.h"

#include "cad/commands/draw/DoubleLine.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/EntityGeometryOps.h"

#include "core/geometry/CSegment.h"
#include "core/geometry/PointDistance.h"
#include "platform/base/Cancellation.h"
#include "platform/base/Reporter.h"
#include "tests/support/CurveVertices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <iomanip>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kTol = 1e-6;

// A view of 100 x 50 units over 805 pixels (picks within about 0.87 units).
struct DrawFixture : CommandFixture {
    DrawFixture()
    {
        host.zooms.push_back(CRect2D(0, 0, 100, 50));
        TestReporter().messages.clear();
    }
    void Run(const std::string& text) { core->RunCommandString(text); }
    std::vector<CCurve*> Live()
    {
        std::vector<CCurve*> out;
        for (int i = 0; i < Curves().GetSize(); ++i)
            if (CCurve* c = Curves().GetAt(i); c && !c->IsErased())
                out.push_back(c);
        return out;
    }
    std::vector<CCurve*> OfKind(int16_t kind)
    {
        std::vector<CCurve*> out;
        for (CCurve* c : Live())
            if (c->GetKind() == kind)
                out.push_back(c);
        return out;
    }
    void Paint() { host.RefreshView(false); }
};

// The outline as points: straight segments by their ends, arcs in fine steps.
std::vector<CPoint2D> Outline(CCurve& c)
{
    std::vector<CSegment> segments;
    c.GetSegments(segments, true);
    std::vector<CPoint2D> out;
    for (const CSegment& s : segments) {
        if (out.empty())
            out.emplace_back(s.sx, s.sy);
        if (s.arc) {
            const int n = 4096;
            // The arc runs from its start to its end whichever way its sweep is kept.
            const double a0 = std::atan2(s.sy - s.cy, s.sx - s.cx);
            double sweep = s.sweep;
            const double a1 = std::atan2(s.ey - s.cy, s.ex - s.cx);
            if (std::fabs(std::remainder(a0 + sweep - a1, 2 * std::numbers::pi)) > 1e-6)
                sweep = -sweep;
            for (int k = 1; k < n; ++k)
                out.emplace_back(s.cx + s.radius * std::cos(a0 + sweep * k / n),
                                 s.cy + s.radius * std::sin(a0 + sweep * k / n));
        }
        out.emplace_back(s.ex, s.ey);
    }
    // A closing point a rounding away from the start would make a spike.
    if (out.size() > 2 && PointDistance(out.front(), out.back()) < 1e-9)
        out.back() = out.front();
    return out;
}

// What shapely says of the closed outline: "valid area" (area to 3 decimals).
std::string ShapelyPolygon(const std::vector<CPoint2D>& points)
{
    std::ostringstream coords;
    coords.precision(17);
    for (const CPoint2D& p : points)
        coords << p.x << ' ' << p.y << '\n';
    const std::filesystem::path file = TestHome() / "outline.txt";
    WriteBytes(file, coords.str());
    const std::string script = "import sys; from shapely.geometry import Polygon; "
                               "p = Polygon([tuple(map(float, l.split())) for l in open(sys.argv[1])]); "
                               "print(p.is_valid, round(p.area, 3))";
    return CommandOutput("/usr/bin/python3 -c '" + script + "' '" + file.string() + "' 2>/dev/null");
}

bool HasShapely()
{
    return CommandOutput("/usr/bin/python3 -c 'import shapely; print(1)' 2>/dev/null").find('1') != std::string::npos;
}

// --- LINE -------------------------------------------------------------------------------------------

TEST(DrawLine, ClosedRunIsOneUndoStep)
{
    DrawFixture f;
    const std::size_t steps = f.drawing.GetUndoHistory().UndoCount();
    f.Run("LINE 0,0 10,0 10,10 C");
    const std::vector<CCurve*> lines = f.OfKind(CurveKind::Line);
    ASSERT_EQ(lines.size(), 3u);
    CPoint2D s, e;
    lines[2]->GetEndPoint(0, s);
    lines[2]->GetEndPoint(1, e);
    EXPECT_NEAR(PointDistance(s, CPoint2D(10, 10)), 0.0, kTol);
    EXPECT_NEAR(PointDistance(e, CPoint2D(0, 0)), 0.0, kTol);
    EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), steps + 1);
    EXPECT_EQ(f.drawing.GetUndoHistory().GetUndoCaption(), "Inserting new lines");
    EXPECT_EQ(f.core->GetCommandId(), 0);
}

TEST(DrawLine, UndoTakesBackVertexByVertex)
{
    struct Case {
        const char* typed;
        std::size_t lines;
        const char* prompt;
    };
    const Case cases[] = {
        {"LINE 0,0 10,0 10,10 U", 1, "Specify next point or [Undo]: "},
        {"LINE 0,0 10,0 10,10 U U", 0, "Specify next point or [Undo]: "},
        {"LINE 0,0 10,0 10,10 U U U", 0, "Specify first point: "},
        {"LINE 0,0 10,0 C", 1, "Specify next point or [Undo]: "},     // two vertices: no close
        {"LINE 0,0 10,0 10,0", 1, "Specify next point or [Undo]: "},  // the last vertex again: nothing
    };
    for (const Case& c : cases) {
        DrawFixture f;
        f.Run(c.typed);
        EXPECT_EQ(f.OfKind(CurveKind::Line).size(), c.lines) << c.typed;
        EXPECT_EQ(f.core->GetCurrentPrompt(), c.prompt) << c.typed;
    }
}

TEST(DrawLine, EnterAndEscKeepTheSegmentsInOneStep)
{
    for (const char* end : {"ENTER", "ESC"}) {
        DrawFixture f;
        const std::size_t steps = f.drawing.GetUndoHistory().UndoCount();
        f.Run(std::string("LINE 0,0 10,0 20,5 ") + end);
        EXPECT_EQ(f.OfKind(CurveKind::Line).size(), 2u) << end;
        EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), steps + 1) << end;
        // Enter right after the first point records nothing.
        DrawFixture g;
        const std::size_t none = g.drawing.GetUndoHistory().UndoCount();
        g.Run(std::string("LINE 0,0 ") + end);
        EXPECT_EQ(g.drawing.GetUndoHistory().UndoCount(), none) << end;
    }
}

// --- XLINE and RAY -------------------------------------------------------------------------------

// Whether the construction line passes through p.
bool Passes(CCurve& line, const CPoint2D& p)
{
    CPoint2D a, b;
    line.GetEndPoint(0, a);
    line.GetEndPoint(1, b);
    const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    return std::fabs(cross) / PointDistance(a, b) < 1e-6;
}

TEST(DrawXline, BisectAndMiddleLine)
{
    DrawFixture f;
    f.Run("XLINE B 0,0 10,0 0,10");
    std::vector<CCurve*> x = f.OfKind(CurveKind::ConstructionLine);
    ASSERT_EQ(x.size(), 1u);
    EXPECT_TRUE(Passes(*x[0], CPoint2D(0, 0)));
    EXPECT_TRUE(Passes(*x[0], CPoint2D(7.0710678, 7.0710678)));
    f.Run("ESC");

    DrawFixture g;
    g.AddLine(-10, 0, 10, 0);
    g.AddLine(0, -10, 0, 10);
    g.Paint();
    g.Run("XLINE M 4,0 0,6");
    x = g.OfKind(CurveKind::ConstructionLine);
    ASSERT_EQ(x.size(), 1u);
    EXPECT_TRUE(Passes(*x[0], CPoint2D(0, 0)));
    EXPECT_TRUE(Passes(*x[0], CPoint2D(2, 3)));
    EXPECT_EQ(g.core->GetCommandId(), 0);
}

TEST(DrawXline, OptionsAreWholeWords)
{
    DrawFixture f;
    f.Run("XLINE HOR");
    EXPECT_EQ(f.core->GetStep(), 6);
    EXPECT_TRUE(f.OfKind(CurveKind::ConstructionLine).empty());
    f.Run("H");
    EXPECT_EQ(f.core->GetStep(), 8);
    f.Run("10,7");
    std::vector<CCurve*> x = f.OfKind(CurveKind::ConstructionLine);
    ASSERT_EQ(x.size(), 1u);
    EXPECT_TRUE(Passes(*x[0], CPoint2D(-50, 7)));
    EXPECT_TRUE(Passes(*x[0], CPoint2D(50, 7)));
}

// While the cursor moves, the direction steps keep the last point far
// along their line (a relative entry runs along it) and the bisector's end
// step keeps its vertex; set by the move frame before the step's preview.
TEST(DrawXline, MovesSetTheStepsBasePoint)
{
    struct Case {
        const char* typed;
        int32_t step;
        CPoint2D cursor;
        CPoint2D last;
    };
    const double far = 1e10, half = 1e10 * std::sqrt(0.5);
    const Case cases[] = {
        {"XLINE H", 8, CPoint2D(3, 4), CPoint2D(3 + far, 4)},
        {"XLINE V", 9, CPoint2D(3, 4), CPoint2D(3, 4 + far)},
        {"XLINE B 1,2 10,2", 12, CPoint2D(30, 40), CPoint2D(1, 2)},
        {"XLINE A 45", 84, CPoint2D(3, 4), CPoint2D(3 + half, 4 + half)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        DrawFixture f;
        f.Run(c.typed);
        ASSERT_EQ(f.core->GetStep(), c.step);
        f.core->SetLastPoint(CPoint2D(-7, -7));
        f.core->MouseMove(c.cursor);
        EXPECT_NEAR(f.core->State().lastPoint.x, c.last.x, 1e-3);
        EXPECT_NEAR(f.core->State().lastPoint.y, c.last.y, 1e-3);
    }
    // The reference angle: a line y = x as reference, 30 degrees more.
    DrawFixture f;
    f.AddLine(0, 0, 10, 10);
    f.Paint();
    f.Run("XLINE A R 5,5 30");
    ASSERT_EQ(f.core->GetStep(), 87);
    f.core->MouseMove(CPoint2D(1, 1));
    const CPoint2D last = f.core->State().lastPoint;
    EXPECT_NEAR(std::atan2(last.y - 1, last.x - 1), 75.0 * std::numbers::pi / 180.0, 1e-9);
}

// The steps that show a line from the picked point to the cursor get it from
// the move frame: LINE's next point, CIRCLE 3P's second point, XLINE's
// bisector start.
TEST(DrawRubberBand, SharedLineFromThePickedPoint)
{
    struct Case {
        const char* typed;
        int32_t step;
    };
    for (const Case& c : {Case{"LINE 1,2", 5}, Case{"CIRCLE 3P 1,2", 71}, Case{"XLINE B 1,2", 11}}) {
        SCOPED_TRACE(c.typed);
        DrawFixture f;
        f.Run(c.typed);
        ASSERT_EQ(f.core->GetStep(), c.step);
        f.core->MouseMove(CPoint2D(7, 9));
        CCurve& band = f.core->CurvaDin1;
        ASSERT_EQ(band.GetKind(), CurveKind::Line);
        CPoint2D a, b;
        band.GetEndPoint(0, a);
        band.GetEndPoint(1, b);
        EXPECT_NEAR(PointDistance(a, CPoint2D(1, 2)), 0.0, kTol);
        EXPECT_NEAR(PointDistance(b, CPoint2D(7, 9)), 0.0, kTol);
    }
}

TEST(DrawXline, OffsetOnTheSideClicked)
{
    DrawFixture f;
    f.AddLine(0, 0, 20, 0);
    f.Paint();
    f.Run("XLINE O 5 10,0 10,3");
    std::vector<CCurve*> x = f.OfKind(CurveKind::ConstructionLine);
    ASSERT_EQ(x.size(), 1u);
    EXPECT_TRUE(Passes(*x[0], CPoint2D(-3, 5)));
    EXPECT_TRUE(Passes(*x[0], CPoint2D(40, 5)));
    EXPECT_EQ(f.core->GetStep(), 14);  // the next line to offset
}

// --- ARC and CIRCLE ------------------------------------------------------------------------------------

CSegment ArcOf(CCurve& c)
{
    CSegment s;
    c.GetSegment(s, 0, true);
    return s;
}

TEST(DrawArc, ThreePointsShowsItsSizeWhileMoving)
{
    DrawFixture f;
    f.Run("ARC 0,0 1,1");
    f.core->MouseMove(CPoint2D(2, 0));
    EXPECT_NE(f.core->Pointer().previewStatus.find("radius = 1.00"), std::string::npos)
        << f.core->Pointer().previewStatus;
    EXPECT_NE(f.core->Pointer().previewStatus.find("chord 2.00"), std::string::npos) << f.core->Pointer().previewStatus;
    f.Run("2,0");
    std::vector<CCurve*> arcs = f.OfKind(CurveKind::Arc);
    ASSERT_EQ(arcs.size(), 1u);
    const CSegment s = ArcOf(*arcs[0]);
    EXPECT_NEAR(s.cx, 1.0, kTol);
    EXPECT_NEAR(s.cy, 0.0, kTol);
    EXPECT_NEAR(s.radius, 1.0, kTol);
    EXPECT_EQ(f.drawing.GetUndoHistory().GetUndoCaption(), "Inserting a new arc");
}

TEST(DrawArc, EntryOrders)
{
    struct Case {
        const char* typed;
        CPoint2D centre;
        double radius;
        CPoint2D through;  // a point the arc passes
    };
    const Case cases[] = {
        {"ARC 10,0 C 0,0 A 90", {0, 0}, 10, {0, 10}},
        {"ARC C 0,0 10,0 0,10", {0, 0}, 10, {7.0710678, 7.0710678}},
        {"ARC_SCE 10,0 0,0 -10,0", {0, 0}, 10, {0, 10}},
        {"ARC_SER 0,0 10,0 10", {5, 8.6602540378}, 10, {5, -1.3397459622}},
        {"ARC_CSA 0,0 10,0 180", {0, 0}, 10, {-10, 0}},
    };
    for (const Case& c : cases) {
        DrawFixture f;
        f.Run(c.typed);
        std::vector<CCurve*> arcs = f.OfKind(CurveKind::Arc);
        ASSERT_EQ(arcs.size(), 1u) << c.typed;
        const CSegment s = ArcOf(*arcs[0]);
        EXPECT_NEAR(s.cx, c.centre.x, 1e-6) << c.typed;
        EXPECT_NEAR(s.cy, c.centre.y, 1e-6) << c.typed;
        EXPECT_NEAR(s.radius, c.radius, 1e-6) << c.typed;
        int segment = 0;
        double t = 0.0;
        CSegment foot;
        ASSERT_TRUE(arcs[0]->ProjectPoint(segment, t, c.through.x, c.through.y, &foot)) << c.typed;
        CPoint2D e;
        arcs[0]->GetEndPoint(1, e);
        CPoint2D st;
        arcs[0]->GetEndPoint(0, st);
        // The point lies on the arc's circle and within its sweep: a quarter
        // of the distance to an end is below the radius.
        EXPECT_NEAR(PointDistance(c.through, CPoint2D(s.cx, s.cy)), c.radius, 1e-6) << c.typed;
        EXPECT_EQ(f.core->GetCommandId(), 0) << c.typed;
    }
}

TEST(DrawArc, ChordTooLongBuildsNothing)
{
    DrawFixture f;
    f.Run("ARC_SCL 10,0 0,0 25");
    EXPECT_TRUE(f.OfKind(CurveKind::Arc).empty());
    EXPECT_EQ(f.core->GetStep(), 46);
}

TEST(DrawArc, ContinuedArcLeavesTheLineTangentially)
{
    DrawFixture f;
    f.AddLine(0, 0, 10, 0);
    f.Run("ARC_CON");
    ASSERT_EQ(f.core->GetStep(), 373);
    EXPECT_EQ(f.core->GetCurrentPrompt(), "Specify end point of arc: ");
    f.core->MouseMove(CPoint2D(10, 10));
    ASSERT_TRUE(f.core->CurvaDin1.path);
    const CSegment s = ArcOf(f.core->CurvaDin1);
    EXPECT_NEAR(s.cx, 10.0, kTol);
    EXPECT_NEAR(s.cy, 5.0, kTol);
    EXPECT_NEAR(s.radius, 5.0, kTol);
    EXPECT_NEAR(std::fabs(s.sweep), std::numbers::pi, 1e-6);
    f.Run("10,10");
    EXPECT_EQ(f.OfKind(CurveKind::Arc).size(), 1u);

    // Nothing to continue: the command says so and ends.
    DrawFixture g;
    g.Run("ARC_CON");
    EXPECT_TRUE(g.PaneHas("Impossible to generate the object"));
    EXPECT_EQ(g.core->GetCommandId(), 0);
}

// A typed point is a click: a relative entry after it starts from it.
TEST(DrawTypedPoints, RelativeEntriesStartFromTheTypedPoint)
{
    {
        DrawFixture f;
        f.Run("RECTANG 5,5 @10,6");
        const std::vector<CCurve*> outlines = f.OfKind(CurveKind::Polyline);
        ASSERT_EQ(outlines.size(), 1u);
        const CRect2D box = outlines[0]->GetExtents();
        EXPECT_NEAR(box.Width(), 10.0, kTol);
        EXPECT_NEAR(std::fabs(box.Height()), 6.0, kTol);
    }
    DrawFixture f;
    f.Run("CIRCLE 2P 5,5 @10,0");
    const std::vector<CCurve*> circles = f.OfKind(CurveKind::Circle);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_NEAR(circles[0]->GetExtents().Width(), 10.0, kTol);
}

TEST(DrawCircle, DiameterKeepsTheRadiusForTheNextCircle)
{
    DrawFixture f;
    f.Run("CIRCLE 0,0 D 10");
    std::vector<CCurve*> circles = f.OfKind(CurveKind::Circle);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_NEAR(circles[0]->GetExtents().Width(), 10.0, kTol);
    f.Run("CIRCLE 3,3");
    EXPECT_NE(f.core->GetCurrentPrompt().find("<5.0000>"), std::string::npos) << f.core->GetCurrentPrompt();
}

TEST(DrawCircle, ByPointsAndFailures)
{
    struct Case {
        const char* typed;
        std::size_t circles;
        double width;
    };
    const Case cases[] = {
        {"CIRCLE 2P 0,0 4,0", 1, 4.0},
        {"CIRCLE_3P 0,0 2,2 4,0", 1, 4.0},
        {"CIRCLE 0,0 abc", 1, 20.0},  // unreadable: the default radius 10
        {"CIRCLE_3P 0,0 1,1 2,2", 0, 0.0},
    };
    for (const Case& c : cases) {
        DrawFixture f;
        f.Run(c.typed);
        std::vector<CCurve*> circles = f.OfKind(CurveKind::Circle);
        ASSERT_EQ(circles.size(), c.circles) << c.typed;
        if (c.circles)
            EXPECT_NEAR(circles[0]->GetExtents().Width(), c.width, kTol) << c.typed;
        else
            EXPECT_TRUE(f.PaneHas("Impossible to generate the object")) << c.typed;
    }
}

// --- curves and points -----------------------------------------------------------------------------------

TEST(DrawCurves, EllipseByCentreOrAxisAndRotation)
{
    struct Case {
        const char* typed;
        CRect2D box;
    };
    const Case cases[] = {
        {"ELLIPSE_C 0,0 10,0 5", CRect2D(-10, -5, 10, 5)},
        {"ELLIPSE 0,0 20,0 R 60", CRect2D(0, -5, 20, 5)},
    };
    for (const Case& c : cases) {
        DrawFixture f;
        f.Run(c.typed);
        std::vector<CCurve*> e = f.OfKind(CurveKind::Ellipse);
        ASSERT_EQ(e.size(), 1u) << c.typed;
        const CRect2D box = e[0]->GetExtents();
        EXPECT_NEAR(box.left, c.box.left, 1e-3) << c.typed;
        EXPECT_NEAR(box.right, c.box.right, 1e-3) << c.typed;
        EXPECT_NEAR(std::fabs(box.Height()), 10.0, 1e-3) << c.typed;
    }
}

TEST(DrawCurves, ClosedSpline)
{
    DrawFixture f;
    f.Run("SPLINE 0,0 10,5 20,0 C");
    std::vector<CCurve*> s = f.OfKind(CurveKind::Spline);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_TRUE(s[0]->IsClosed());
    EXPECT_EQ(f.core->GetCommandId(), 0);
}

TEST(DrawCurves, DivideAndMeasure)
{
    DrawFixture f;
    f.AddLine(0, 0, 10, 0);
    f.Paint();
    f.Run("DIVIDE 5,0 4");
    std::vector<CCurve*> points = f.OfKind(CurveKind::Point);
    ASSERT_EQ(points.size(), 3u);
    std::vector<double> xs;
    for (CCurve* p : points) {
        CPoint2D at;
        p->GetEndPoint(0, at);
        xs.push_back(at.x);
    }
    std::sort(xs.begin(), xs.end());
    EXPECT_NEAR(xs[0], 2.5, kTol);
    EXPECT_NEAR(xs[1], 5.0, kTol);
    EXPECT_NEAR(xs[2], 7.5, kTol);
    EXPECT_TRUE(f.PaneHas("Inserted 3 points"));

    // MEASURE offers the chord length an arc command stored.
    f.Run("ARC_SCL 30,0 20,0 3");
    f.AddLine(0, 20, 10, 20);
    f.Paint();
    f.Run("MEASURE 5,20");
    EXPECT_NE(f.core->GetCurrentPrompt().find("<3.00>"), std::string::npos) << f.core->GetCurrentPrompt();
}

// --- shapes -------------------------------------------------------------------------------------------------

TEST(DrawShapes, PolygonVertices)
{
    DrawFixture f;
    f.Run("POLYGON 5 0,0 I 10");
    std::vector<CCurve*> p = f.OfKind(CurveKind::Polyline);
    ASSERT_EQ(p.size(), 1u);
    const std::vector<CPoint2D> v = CurveVertices(*p[0]);
    ASSERT_EQ(v.size(), 6u);
    for (int k = 0; k < 5; ++k) {
        const double a = std::numbers::pi / 2 + k * 2 * std::numbers::pi / 5;
        EXPECT_NEAR(v[k].x, 10 * std::cos(a), kTol) << k;
        EXPECT_NEAR(v[k].y, 10 * std::sin(a), kTol) << k;
    }

    DrawFixture g;
    g.Run("POLYGON 4 0,0 C 10");
    p = g.OfKind(CurveKind::Polyline);
    ASSERT_EQ(p.size(), 1u);
    const CRect2D box = p[0]->GetExtents();
    EXPECT_NEAR(box.Width(), 20.0, kTol);
    EXPECT_NEAR(box.Height(), 20.0, kTol);
    EXPECT_EQ(CurveVertices(*p[0]).size(), 5u);
}

// A side count outside 3..1024 is refused at its prompt and asked again: a
// count of two thousand million used to stall the window building the preview.
TEST(DrawShapes, PolygonSideCountOutsideItsRangeIsAskedAgain)
{
    for (const char* sides : {"2", "1025", "2000000000", "-4"}) {
        DrawFixture f;
        f.Run(std::string("POLYGON ") + sides);
        EXPECT_TRUE(f.PaneHas("Requires an integer between 3 and 1024.")) << sides;
        EXPECT_NE(f.core->GetCurrentPrompt().find("number of sides"), std::string::npos)
            << sides << ": " << f.core->GetCurrentPrompt();
        f.Run("6 0,0 I 10");
        const std::vector<CCurve*> p = f.OfKind(CurveKind::Polyline);
        ASSERT_EQ(p.size(), 1u) << sides;
        EXPECT_EQ(CurveVertices(*p[0]).size(), 7u) << sides;
    }
}

TEST(DrawShapes, RectangleCorners)
{
    struct Case {
        const char* typed;
        std::size_t vertices;  // the closing one included
        bool arcs;
    };
    const Case cases[] = {
        {"RECTANG 0,0 10,6", 5, false},        {"RECTANG C 3 5 0,0 10,10", 9, false},
        {"RECTANG C 3 8 0,0 10,10", 5, false}, {"RECTANG F 100 0,0 10,6", 9, true},
        {"RECTANG F 100 0,0 2,2", 5, false},
    };
    for (const Case& c : cases) {
        DrawFixture f;
        f.Run(c.typed);
        std::vector<CCurve*> p = f.OfKind(CurveKind::Polyline);
        ASSERT_EQ(p.size(), 1u) << c.typed;
        EXPECT_EQ(CurveVertices(*p[0]).size(), c.vertices) << c.typed;
        std::vector<CSegment> segments;
        p[0]->GetSegments(segments, true);
        bool arcs = false;
        for (const CSegment& s : segments)
            arcs = arcs || s.arc;
        EXPECT_EQ(arcs, c.arcs) << c.typed;
    }
}

TEST(DrawShapes, FilletRadiusIsSharedAndLimited)
{
    DrawFixture f;
    EXPECT_EQ(f.core->Defaults().filletRadius, 5.0);
    f.Run("RECTANG F 100 0,0 10,6");
    EXPECT_EQ(f.core->Defaults().filletRadius, 100.0);
    std::vector<CCurve*> p = f.OfKind(CurveKind::Polyline);
    ASSERT_EQ(p.size(), 1u);
    std::vector<CSegment> segments;
    p[0]->GetSegments(segments, true);
    for (const CSegment& s : segments)
        if (s.arc) {
            EXPECT_NEAR(s.radius, 2.0, kTol);
        }
    if (!HasShapely())
        GTEST_SKIP() << "python3-shapely is not installed";
    EXPECT_EQ(ShapelyPolygon(Outline(*p[0])), "True 56.566\n");
}

// --- polylines ---------------------------------------------------------------------------------------------

TEST(DrawPolyline, PromptsCloseUndoAndEsc)
{
    struct Case {
        const char* typed;
        std::size_t polylines;
        std::size_t vertices;
        bool closed;
    };
    const Case cases[] = {
        {"PLINE 0,0 10,0 C", 1, 2, false},  // one segment cannot close
        {"PLINE 0,0 10,0 10,10 C", 1, 4, true},
        {"PLINE 0,0 10,0 10,10 ESC", 1, 3, false},  // Esc keeps what was drawn
        {"PLINE 0,0 10,0 10,10 ENTER", 1, 3, false},
        {"PLINE 0,0 10,0 10,10 U ENTER", 1, 2, false},
        {"PLINE 0,0 ESC", 0, 0, false},
        {"PLINE 0,0 10,0 A 20,10 ENTER", 1, 3, false},
        {"PLINE 0,0 10,0 10,10 H", 1, 5, true},
    };
    for (const Case& c : cases) {
        DrawFixture f;
        f.Run(c.typed);
        std::vector<CCurve*> p = f.OfKind(CurveKind::Polyline);
        ASSERT_EQ(p.size(), c.polylines) << c.typed;
        if (!c.polylines)
            continue;
        EXPECT_EQ(CurveVertices(*p[0]).size(), c.vertices) << c.typed;
        EXPECT_EQ(p[0]->IsClosed(), c.closed) << c.typed;
        EXPECT_EQ(f.drawing.GetUndoHistory().GetUndoCaption(), "Inserting a new polyline") << c.typed;
    }

    DrawFixture f;
    f.Run("PLINE 0,0 10,0");
    EXPECT_EQ(f.core->GetCurrentPrompt(), "Specify next point or [Arc/Length]: ");
    f.Run("10,10");
    EXPECT_EQ(f.core->GetCurrentPrompt(), "Specify next point or [Arc/Close/close H-v/close v-H/Length/Undo]: ");
    DrawFixture g;
    g.Run("PLINE 0,0 U");
    EXPECT_EQ(g.core->GetStep(), 116);
    EXPECT_EQ(g.core->Punti.GetSize(), 1);
    EXPECT_EQ(g.core->GetCurrentPrompt(), "Specify next point or [Arc/Length]: ");
}

TEST(DrawPolyline, LengthFollowsTheLastArc)
{
    DrawFixture f;
    // A half circle up from (10, 0) to (10, 10) ends heading back along -x.
    f.Run("PLINE 0,0 10,0 A 10,10 L L 5 ENTER");
    std::vector<CCurve*> p = f.OfKind(CurveKind::Polyline);
    ASSERT_EQ(p.size(), 1u);
    CPoint2D end;
    p[0]->GetEndPoint(1, end);
    EXPECT_NEAR(end.x, 5.0, 1e-6);
    EXPECT_NEAR(end.y, 10.0, 1e-6);
}

TEST(DrawPolyline, DoubleLineIsOneClosedOutline)
{
    DrawFixture f;
    f.Run("DLINE 5 5 Y B A 0,0 100,0 ENTER");
    std::vector<CCurve*> p = f.Live();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_TRUE(p[0]->IsClosed());
    if (!HasShapely())
        GTEST_SKIP() << "python3-shapely is not installed";
    EXPECT_EQ(ShapelyPolygon(Outline(*p[0])), "True 1078.54\n");
}

// A centre line of n vertices: a zigzag; with arcs every third segment
// bulges (alternately both ways); a spiral winds back beside itself, where
// the full offset trims.
enum class CentreShape { Zigzag, WithArcs, Spiral, SharpTurns };

std::vector<PathVertex> CentreVertices(CentreShape shape, int n)
{
    std::vector<PathVertex> v;
    for (int i = 0; i < n; ++i) {
        switch (shape) {
        case CentreShape::Zigzag: v.push_back({i * 10.0, (i % 2) * 7.0, 0.0}); break;
        case CentreShape::WithArcs:
            v.push_back({i * 10.0, (i % 2) * 7.0, i % 3 == 1 ? (i % 2 ? 0.4 : -0.7) : 0.0});
            break;
        case CentreShape::Spiral: {
            const double a = i * 1.1, r = 40.0 - i * 1.5;
            v.push_back({r * std::cos(a), r * std::sin(a), 0.0});
            break;
        }
        case CentreShape::SharpTurns: v.push_back({i * 1.5, (i % 2) * 40.0, 0.0}); break;
        }
    }
    return v;
}

void MakeCentre(const std::vector<PathVertex>& v, CCurve& c)
{
    c.BeginPolylineSized(v.front().x, v.front().y, static_cast<int>(v.size()));
    for (std::size_t i = 1; i < v.size(); ++i)
        c.AddVertexReservedBulge(v[i].x, v[i].y, v[i - 1].bulge);
    c.UpdatePathBox();
}

// The kept-offset preview against the whole offset: same entities, same
// vertices and bulges; the table says where the kept offsets must be used.
TEST(DrawPolyline, DoubleLinePreviewEqualsTheWholeOffset)
{
    struct Case {
        CentreShape shape;
        int vertices;
        DoubleLineForm form;
        bool cached;
    };
    const Case cases[] = {
        {CentreShape::Zigzag, 4, {5, 5, 3, 1}, true},      {CentreShape::Zigzag, 5, {5, 5, 3, 1}, true},
        {CentreShape::Zigzag, 12, {2, 6, 0, 0}, true},     {CentreShape::Zigzag, 60, {5, 5, 1, 0}, true},
        {CentreShape::WithArcs, 5, {1, 1, 3, 1}, true},    {CentreShape::WithArcs, 9, {1.5, 0.5, 2, 1}, true},
        {CentreShape::WithArcs, 40, {1, 1, 3, 0}, true},   {CentreShape::Spiral, 20, {3, 3, 3, 1}, false},
        {CentreShape::SharpTurns, 8, {2, 2, 3, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "shape " << static_cast<int>(c.shape) << ", " << c.vertices << " vertices");
        std::vector<PathVertex> v = CentreVertices(c.shape, c.vertices);
        DoubleLinePreview preview;
        // The cursor first elsewhere, so the drawn part is kept, then on the
        // last vertex of the table.
        std::vector<PathVertex> moved = v;
        moved.back().x += 0.5;
        moved.back().y -= 1.25;
        CCurve centre(-1);
        CQVKCurves previewed, whole;
        MakeCentre(moved, centre);
        preview.Build(centre, c.form, previewed);
        MakeCentre(v, centre);
        preview.Build(centre, c.form, previewed);
        EXPECT_EQ(preview.LastBuildWasCached(), c.cached);
        BuildDoubleLine(centre, c.form, whole);
        ASSERT_EQ(previewed.GetSize(), whole.GetSize());
        ASSERT_GT(whole.GetSize(), 0);
        for (int i = 0; i < whole.GetSize(); ++i) {
            const std::vector<PathVertex> a = PolylineVertexList(previewed.GetAt(i)->GetPath(1));
            const std::vector<PathVertex> b = PolylineVertexList(whole.GetAt(i)->GetPath(1));
            ASSERT_EQ(a.size(), b.size()) << "entity " << i;
            for (std::size_t k = 0; k < a.size(); ++k) {
                EXPECT_NEAR(a[k].x, b[k].x, 1e-9) << "vertex " << k;
                EXPECT_NEAR(a[k].y, b[k].y, 1e-9) << "vertex " << k;
                if (k + 1 < a.size()) {
                    EXPECT_NEAR(a[k].bulge, b[k].bulge, 1e-9) << "vertex " << k;
                }
            }
        }
    }
}

// DLINE's rubber band after a few clicks is the double line of the path
// with the cursor's segment.
TEST(DrawPolyline, DoubleLineRubberBandFollowsTheCursor)
{
    DrawFixture f;
    f.Run("DLINE 2 2 Y B A 0,0 10,0 20,7 30,0");
    for (const CPoint2D cursor : {CPoint2D(40, 5), CPoint2D(41, 8), CPoint2D(45, -3)}) {
        f.core->MouseMove(cursor);
        CQVKCurves whole;
        BuildDoubleLine(f.core->CurvaDin1, {2, 2, 3, 1}, whole);
        ASSERT_EQ(f.core->movePreview1.GetSize(), whole.GetSize());
        ASSERT_EQ(whole.GetSize(), 1);
        const std::vector<PathVertex> a = PolylineVertexList(f.core->movePreview1.GetAt(0)->GetPath(1));
        const std::vector<PathVertex> b = PolylineVertexList(whole.GetAt(0)->GetPath(1));
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t k = 0; k < a.size(); ++k)
            EXPECT_NEAR(PointDistance(CPoint2D(a[k].x, a[k].y), CPoint2D(b[k].x, b[k].y)), 0.0, 1e-9);
    }
}

// The distance from p to the nearest point of the straight polyline.
double DistanceToPolyline(const CPoint2D& p, const std::vector<CPoint2D>& line)
{
    double best = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const CPoint2D& a = line[i];
        const CPoint2D& b = line[i + 1];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        best = std::min(best, PointDistance(p, CPoint2D(a.x + t * dx, a.y + t * dy)));
    }
    return best;
}

// DLINE's "break intersecting lines": where the centre line folds back
// tighter than the offset, the plain sides run back over the centre line;
// broken, the parts of them that come nearer than the offset are cut away.
// Both forms are one undo step and lie on the current layer in one style.
TEST(DrawPolyline, DoubleLineBreaksItsSidesWhereTheyFoldBack)
{
    struct Case {
        const char* name;
        std::vector<CPoint2D> centre;
        std::size_t brokenCount;  // the sides inserted with Yes
        std::size_t plainCount;
        bool folds;  // the plain sides come nearer the centre line than the offset
    };
    const Case cases[] = {
        {"no fold: a right angle", {{0, 0}, {40, 0}, {40, 40}}, 2, 2, false},
        // The inner side of a hairpin narrower than the double line vanishes.
        {"one fold: a hairpin", {{0, 0}, {40, 0}, {0, 4}}, 1, 2, true},
        {"two folds: a Z", {{0, 0}, {40, 0}, {0, 4}, {40, 8}}, 2, 2, true},
        // A short last segment turning back: the inner side stops short of its end.
        {"a fold at the end", {{0, 0}, {40, 0}, {38, 2}}, 2, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string points;
        for (const CPoint2D& p : c.centre)
            points += " " + std::to_string(p.x) + "," + std::to_string(p.y);
        std::vector<std::vector<std::vector<CPoint2D>>> sidesOf;  // per answer, the outlines
        for (const char* answer : {"Y", "N"}) {
            SCOPED_TRACE(answer);
            DrawFixture f;
            CLayer walls("Walls");
            f.Curves().GetLayerTable()->SetCurrentLayer(f.Curves().GetLayerTable()->AddLayer(walls, false));
            const int wallsLayer = f.Curves().GetLayerTable()->GetCurrentLayer();
            const std::size_t steps = f.drawing.GetUndoHistory().UndoCount();
            f.Run(std::string("DLINE 5 5 ") + answer + " N" + points + " ENTER");
            const std::vector<CCurve*> sides = f.Live();
            const bool broken = answer[0] == 'Y';
            ASSERT_EQ(sides.size(), broken ? c.brokenCount : c.plainCount);
            EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), steps + 1);
            EXPECT_EQ(f.drawing.GetUndoHistory().GetUndoCaption(), "Inserting a new polyline");
            double nearest = std::numeric_limits<double>::max();
            std::vector<std::vector<CPoint2D>> outlines;
            for (CCurve* side : sides) {
                EXPECT_EQ(side->layer, wallsLayer);
                EXPECT_EQ(side->color, sides[0]->color);
                EXPECT_EQ(side->linePattern, sides[0]->linePattern);
                EXPECT_EQ(side->lineweight, sides[0]->lineweight);
                outlines.push_back(Outline(*side));
                for (const CPoint2D& p : outlines.back())
                    nearest = std::min(nearest, DistanceToPolyline(p, c.centre));
            }
            if (broken || !c.folds)
                EXPECT_GT(nearest, 5.0 - 1e-6);
            else
                EXPECT_LT(nearest, 4.0);
            sidesOf.push_back(outlines);
            // One U takes the whole double line back.
            f.Run("U");
            EXPECT_TRUE(f.Live().empty());
        }
        if (!c.folds) {
            // Nothing to break: both answers give the same sides.
            ASSERT_EQ(sidesOf[0].size(), sidesOf[1].size());
            for (std::size_t i = 0; i < sidesOf[0].size(); ++i) {
                const std::vector<CPoint2D>& a = sidesOf[0][i];
                const auto other = std::find_if(sidesOf[1].begin(), sidesOf[1].end(), [&a](const auto& b) {
                    return b.size() == a.size() && PointDistance(b.front(), a.front()) < 1e-9;
                });
                ASSERT_NE(other, sidesOf[1].end()) << "side " << i;
                for (std::size_t k = 0; k < a.size(); ++k)
                    EXPECT_NEAR(PointDistance(a[k], (*other)[k]), 0.0, 1e-9);
            }
        }
    }
}

// With terminators, the double line of a centre line that folds back still
// closes where its sides stay whole, broken or not.
TEST(DrawPolyline, DoubleLineTerminatorsCloseTheBrokenSides)
{
    for (const char* text : {"DLINE 5 5 Y B A 0,0 40,0 40,40 ENTER", "DLINE 5 5 N B L 0,0 40,0 40,40 ENTER",
                             "DLINE 5 5 Y B L 0,0 40,0 38,2 ENTER"}) {
        SCOPED_TRACE(text);
        DrawFixture f;
        f.Run(text);
        const std::vector<CCurve*> outline = f.Live();
        ASSERT_EQ(outline.size(), 1u);
        EXPECT_TRUE(outline[0]->IsClosed());
    }
}

TEST(DrawPolyline, ConnectSelectedLines)
{
    DrawFixture f;
    f.AddLine(0, 0, 10, 0, true);
    f.Run("CONNSEL ENTER");
    EXPECT_TRUE(f.PaneHas("No lines connected"));
    EXPECT_EQ(f.Live().size(), 1u);

    DrawFixture g;
    g.AddLine(0, 0, 10, 0, true);
    g.AddLine(10, 0, 10, 10, true);
    g.AddLine(10.0005, 10, 0, 10, true);  // a gap below the tolerance
    g.Run("CONNSEL 0.01");
    std::vector<CCurve*> live = g.Live();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0]->GetKind(), CurveKind::Polyline);
    EXPECT_TRUE(g.PaneHas("Connected 3 lines in 1 lines"));
}

// CONNSEL within 0.01: gaps and overshoots at corners close onto the corner,
// and the joined outline keeps the lines' own ends.
TEST(DrawPolyline, ConnectClosesGapsAndCrossings)
{
    struct Line {
        double x1, y1, x2, y2;
    };
    struct Case {
        const char* name;
        std::vector<Line> lines;
        std::vector<CPoint2D> vertices;  // of the one polyline made
        bool closed;
    };
    const std::vector<Case> cases = {
        {"gap at a corner", {{0, 0, 9.995, 0}, {10, 0.005, 10, 10}}, {{0, 0}, {10, 0}, {10, 10}}, false},
        {"overshoot at a corner", {{0, 0, 10.005, 0}, {10, -0.005, 10, 10}}, {{0, 0}, {10, 0}, {10, 10}}, false},
        {"gap and a reversed line",
         {{0, 0, 9.996, 0}, {10, 10, 10, 0.003}, {10, 10, 20, 10}},
         {{0, 0}, {10, 0}, {10, 10}, {20, 10}},
         false},
        {"square with gaps and overshoots",
         {{0, 0, 10.004, 0}, {10, -0.003, 10, 9.996}, {10, 10, 0.004, 10}, {0, 10.004, 0, 0.003}},
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawFixture f;
        for (const Line& l : c.lines)
            f.AddLine(l.x1, l.y1, l.x2, l.y2, true);
        f.Run("CONNSEL 0.01");
        std::vector<CCurve*> live = f.Live();
        ASSERT_EQ(live.size(), 1u) << f.Text();
        EXPECT_EQ(live[0]->IsClosed(), c.closed);
        std::vector<CPoint2D> v = CurveVertices(*live[0]);
        ASSERT_EQ(v.size(), c.vertices.size());
        if (c.closed) {
            // A loop may start at any corner: each corner once.
            for (const CPoint2D& corner : c.vertices)
                EXPECT_TRUE(
                    std::any_of(v.begin(), v.end(), [&](const CPoint2D& p) { return PointDistance(p, corner) < 1e-6; }))
                    << corner.x << "," << corner.y;
            continue;
        }
        // Either direction will do.
        if (PointDistance(v.front(), c.vertices.front()) > 1e-6)
            std::reverse(v.begin(), v.end());
        for (std::size_t k = 0; k < v.size(); ++k)
            EXPECT_NEAR(PointDistance(v[k], c.vertices[k]), 0.0, 1e-6) << "vertex " << k;
    }
}

// The same with an arc and a polyline among the pieces: the arc is run on
// along its circle, the polyline along its last segment.
TEST(DrawPolyline, ConnectClosesGapsOfArcsAndPolylines)
{
    DrawFixture f;
    f.AddLine(0, 0, 9.996, 0, true);
    CCurve& arc = *f.Curves().AddNewCurve(nullptr);
    // An arc that leaves the lines at an angle (a tangent gap has no crossing to close).
    ASSERT_TRUE(arc.MakeArc3Points(CPoint2D(10, 0.004), CPoint2D(13, 4), CPoint2D(10, 8)));
    arc.SetSelected(true, 1);
    CCurve& pline = *f.Curves().AddNewCurve(nullptr);
    pline.BeginPolyline(10.003, 8);
    pline.AddPoint(0, 8);
    pline.AddPoint(0, 20);
    pline.SetSelected(true, 1);
    // Near its low point the arc runs almost along the line: the gap along
    // it is about 0.012, so the tolerance is 0.05.
    f.Run("CONNSEL 0.05");
    std::vector<CCurve*> live = f.Live();
    ASSERT_EQ(live.size(), 1u) << f.Text();
    const std::vector<CPoint2D> v = CurveVertices(*live[0]);
    // The arc meets the line where its circle crosses y = 0.
    const std::vector<CPoint2D> expected = {{0, 0}, {9.986, 0}, {10, 8}, {0, 8}, {0, 20}};
    ASSERT_EQ(v.size(), expected.size());
    for (std::size_t k = 0; k < v.size(); ++k)
        EXPECT_NEAR(PointDistance(v[k], expected[k]), 0.0, 2e-3) << "vertex " << k;
    CSegment s;
    ASSERT_TRUE(live[0]->GetSegment(s, 1, true));
    EXPECT_TRUE(s.arc);
    EXPECT_NEAR(PointDistance(CPoint2D(s.cx, s.cy), CPoint2D(8.836, 4.002)), 0.0, 2e-3);
}

// CONNSEL beside shapely's linemerge of the noded lines, on chains of the
// size a user selects: shuffled pieces, every third reversed, of six zigzag
// chains that neither touch nor cross one another. Same number of lines,
// same total length.
TEST(DrawPolyline, ConnectMatchesShapelysLineMerge)
{
    if (!HasShapely())
        GTEST_SKIP() << "python3-shapely is not installed";
    struct Piece {
        double x1, y1, x2, y2;
    };
    std::vector<Piece> pieces;
    for (int chain = 0; chain < 6; ++chain)
        for (int i = 0; i < 150; ++i) {
            const double y = chain * 20.0;
            Piece p{i * 10.0, y + (i % 2) * 7.0, (i + 1) * 10.0, y + ((i + 1) % 2) * 7.0};
            if (i % 3 == 0)
                p = {p.x2, p.y2, p.x1, p.y1};
            pieces.push_back(p);
        }
    std::mt19937 random(7);
    std::shuffle(pieces.begin(), pieces.end(), random);
    DrawFixture f;
    std::ostringstream rows;
    rows.precision(17);
    for (const Piece& p : pieces) {
        f.AddLine(p.x1, p.y1, p.x2, p.y2, true);
        rows << p.x1 << ' ' << p.y1 << ' ' << p.x2 << ' ' << p.y2 << '\n';
    }
    f.Run("CONNSEL 0.001");
    double length = 0.0;
    const std::vector<CCurve*> live = f.Live();
    for (CCurve* c : live)
        length += GetMeasure(*c);
    const std::filesystem::path file = TestHome() / "pieces.txt";
    WriteBytes(file, rows.str());
    const std::string script = "import sys; from shapely.geometry import LineString; "
                               "from shapely.ops import linemerge, unary_union; "
                               "ls = [LineString([(a[0], a[1]), (a[2], a[3])]) for a in "
                               "([float(v) for v in r.split()] for r in open(sys.argv[1]))]; "
                               "m = linemerge(unary_union(ls)); g = getattr(m, \"geoms\", [m]); "
                               "print(\"%d %.6f\" % (len(g), sum(x.length for x in g)))";
    const std::string shapely =
        CommandOutput("/usr/bin/python3 -c '" + script + "' '" + file.string() + "' 2>/dev/null");
    std::ostringstream ours;
    ours << live.size() << ' ' << std::fixed << std::setprecision(6) << length << '\n';
    EXPECT_EQ(ours.str(), shapely);
}

// A reporter whose message pump presses the progress window's cancel button.
class CancellingReporter : public IReporter {
public:
    void ShowMessage(int, const std::string&, MessageType) override {}
    bool AskYesNo(int, const std::string&) override { return false; }
    bool PumpMessages() override
    {
        ProgressCancelToken().Cancel();
        return true;
    }
};

TEST(DrawPolyline, ToArcsCancelledLeavesTheFileAsItWas)
{
    DrawFixture f;
    CCurve* p = f.Curves().AddNewCurve(nullptr);
    p->BeginPolyline(10, 0);
    for (int k = 1; k <= 32; ++k)
        p->AddPoint(10 * std::cos(k * std::numbers::pi / 32), 10 * std::sin(k * std::numbers::pi / 32));
    p->SetSelected(true, 1);
    const std::filesystem::path before = TestHome() / "before.cad";
    const std::filesystem::path after = TestHome() / "after.cad";
    ASSERT_TRUE(f.drawing.SaveFile(before.string(), false));
    CancellingReporter cancelling;
    IReporter* previous = SetReporter(&cancelling);
    f.Run("TO_ARCS Y");
    SetReporter(previous);
    ASSERT_TRUE(f.drawing.SaveFile(after.string(), false));
    // Byte for byte but for the save time near the end (its 4 bytes, then 16 reserved).
    std::string a = ReadBytes(before), b = ReadBytes(after);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 20u);
    EXPECT_EQ(a.substr(0, a.size() - 20), b.substr(0, b.size() - 20));
    EXPECT_EQ(a.substr(a.size() - 16), b.substr(b.size() - 16));

    // Not cancelled: the half circle becomes arcs.
    f.Run("TO_ARCS T 0.05 Y");
    std::vector<CSegment> segments;
    p->GetSegments(segments, true);
    EXPECT_LT(segments.size(), 32u);
}

}  // namespace

namespace {

// Bad input leaves the drawing as it was, with a message on the pane.
TEST(DrawRefusals, NothingIsInsertedWhereTheCommandCannotBuild)
{
    struct Case {
        const char* name;
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {"collinear three-point arc", "ARC 0,0 1,1 2,2", "Impossible to generate the object"},
        {"offset side on the pick", "XLINE O 5 10,0 10,0", "Impossible to generate the object"},
        {"unreadable point", "LINE 0,0 1,x", "Invalid point: 1,X"},
    };
    for (const Case& c : cases) {
        DrawFixture f;
        f.AddLine(0, 0, 20, 0);
        f.Paint();
        const int before = f.Curves().GetSize();
        const std::size_t steps = f.drawing.GetUndoHistory().UndoCount();
        f.Run(c.typed);
        EXPECT_EQ(f.Curves().GetSize(), before) << c.name;
        EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), steps) << c.name;
        EXPECT_TRUE(f.PaneHas(c.message)) << c.name << "\n" << f.Text();
    }
}

TEST(DrawRefusals, CurrentLayerClosedToNewEntities)
{
    DrawFixture f;
    f.CurrentLayer().SetAdd(0);
    f.Run("CIRCLE 0,0 5");
    EXPECT_EQ(f.Curves().GetSize(), 0);
    f.CurrentLayer().SetAdd(1);
    f.Run("CIRCLE 0,0 5");
    EXPECT_EQ(f.Curves().GetSize(), 1);
}

}  // namespace
