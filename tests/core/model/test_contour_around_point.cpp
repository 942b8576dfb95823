// The closed contour around a picked point.

#include "core/geometry/path/base/PathTolerance.h"
#include "core/model/collection/CQVKCurves.h"
#include "platform/base/Cancellation.h"

#include "EntityShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// The curve joins the collection first and is shaped through the returned pointer, so callers only
// need the collection.
void AddLine(CQVKCurves& c, double x0, double y0, double x1, double y1)
{
    c.AddNewCurve(nullptr)->MakeSegment(CPoint2D(x0, y0), CPoint2D(x1, y1), CurveKind::Line);
}

// A rectangle of four lines that run past each other at the corners.
void AddOvershootingRectangle(CQVKCurves& c)
{
    // Each line runs 2 past both crossings, so no two lines share an end point. The crossings
    // (0,0), (10,0), (10,5) and (0,5) bound an area of 50.
    AddLine(c, -2, 0, 12, 0);
    AddLine(c, 10, -2, 10, 7);
    AddLine(c, 12, 5, -2, 5);
    AddLine(c, 0, 7, 0, -2);
}

// A 10 x 5 rectangle of four lines, a gap of the given size at the origin.
void AddRectangle(CQVKCurves& c, double gap = 0.0)
{
    // Only this start moves. With gap 0.2 the line begins at (0.2, 0) while the last one still
    // ends at (0, 0); with 0 all four meet end to end.
    AddLine(c, gap, 0, 10, 0);
    AddLine(c, 10, 0, 10, 5);
    AddLine(c, 10, 5, 0, 5);
    AddLine(c, 0, 5, 0, 0);
}

class ContourAroundPointTest : public entity_test::EntityOpsTest {
protected:
    // Resetting here also covers a test that leaves early through an ASSERT, so a cancelled token
    // can't reach the next test.
    ~ContourAroundPointTest() override { EscapeToken().Reset(); }
};

// A wavy ring of n lines around the origin (twelve bulges); with n a
// multiple of 48 several vertices lie exactly at the smallest radius, so the
// nearest pieces to the centre tie.
double AddWavyRing(CQVKCurves& c, int n)
{
    std::vector<CPoint2D> p;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        // The radius swings between 95 and 105. For n = 480, i = 30 gives a = pi/8 and sin(3 pi/2)
        // = -1, the smallest radius; this comes back every 40 vertices, twelve times in all.
        const double r = 100.0 + 5.0 * std::sin(12.0 * a);
        p.push_back({r * std::cos(a), r * std::sin(a)});
    }
    // Shoelace sum over the same vertices that become lines, so the expected area is that of the
    // polygon and not of the smooth curve. The index wraps, which closes the ring.
    double area = 0.0;
    for (int i = 0; i < n; ++i) {
        const CPoint2D& a = p[static_cast<std::size_t>(i)];
        const CPoint2D& b = p[static_cast<std::size_t>((i + 1) % n)];
        AddLine(c, a.x, a.y, b.x, b.y);
        area += a.x * b.y - b.x * a.y;
    }
    return area / 2.0;
}

TEST_F(ContourAroundPointTest, WavyRingAroundItsCentreWhereNearestPiecesTie)
{
    struct Case {
        const char* name;
        int n;
        CPoint2D at;
    };
    for (const Case& k : {Case{"centre, 1200 lines", 1200, {0, 0}}, Case{"off centre, 1200 lines", 1200, {1, 2}},
                          Case{"centre, 480 lines", 480, {0, 0}}}) {
        SCOPED_TRACE(k.name);
        CQVKCurves c;
        const double area = AddWavyRing(c, k.n);
        CCurve result(1);
        ASSERT_TRUE(c.TraceContour(k.at.x, k.at.y, result, 0.0));
        EXPECT_TRUE(result.IsClosed());
        // The ring runs anticlockwise, so its area is positive and can scale the tolerance.
        EXPECT_NEAR(CCurve::GetPathArea(result.GetPath(1), true), area, 1e-6 * area);
    }
}

TEST_F(ContourAroundPointTest, OvershootingLinesGiveOneClosedPolyline)
{
    CQVKCurves c;
    AddOvershootingRectangle(c);
    // The path tolerance is shared state. It is read before the run to show that tracing leaves it
    // as it was.
    const double before = path_tol_get();
    CCurve result(5);
    ASSERT_TRUE(c.TraceContour(3, 2, result, 0.0));
    EXPECT_EQ(path_tol_get(), before);
    EXPECT_EQ(result.GetKind(), CurveKind::Polyline);
    EXPECT_TRUE(result.IsClosed());
    // 10 x 5 = 50 holds only if the overshooting ends are cut off at the crossings.
    EXPECT_NEAR(CCurve::GetPathArea(result.GetPath(1), true), 50.0, 1e-6);
    const CRect2D box = result.GetExtents();
    EXPECT_NEAR(box.left, 0.0, 1e-6);
    EXPECT_NEAR(box.top, 5.0, 1e-6);
    // The result keeps the id it was constructed with; tracing fills in the shape and kind.
    EXPECT_EQ(result.id, 5);
}

TEST_F(ContourAroundPointTest, GapClosesOnlyWithALargerExtension)
{
    struct Case {
        const char* name;
        double extension;
        bool closes;
    };
    // The gap is 0.2, so an extension of 0.5 bridges it and 0 does not. The tolerance has to come
    // back unchanged on the failing path too.
    for (const Case& k : {Case{"extension over the gap", 0.5, true}, Case{"no extension", 0.0, false}}) {
        SCOPED_TRACE(k.name);
        CQVKCurves c;
        AddRectangle(c, 0.2);
        const double before = path_tol_get();
        CCurve result(1);
        EXPECT_EQ(c.TraceContour(3, 2, result, k.extension), k.closes);
        EXPECT_EQ(path_tol_get(), before);
    }
}

TEST_F(ContourAroundPointTest, CircleQuickAndFull)
{
    struct Case {
        const char* name;
        bool quick;
    };
    for (const Case& k : {Case{"quick", true}, Case{"full", false}}) {
        SCOPED_TRACE(k.name);
        CQVKCurves c;
        c.AddNewCurve(nullptr)->MakeCircle(0, 0, 5);
        CCurve result(1);
        // Both entry points must give the same full circle from (1, 1), which lies about 1.41 from
        // the centre, well inside radius 5.
        ASSERT_TRUE(k.quick ? c.TraceContourQuick(1, 1, result) : c.TraceContour(1, 1, result, 0.0));
        EXPECT_TRUE(result.IsClosed());
        EXPECT_NEAR(CCurve::GetPathArea(result.GetPath(1), true), M_PI * 25.0, 1e-6);
    }
}

TEST_F(ContourAroundPointTest, NoEntityNearFails)
{
    CQVKCurves c;
    CCurve result(1);
    EXPECT_FALSE(c.TraceContour(0, 0, result, 0.0));
}

// Escape while the contour was followed used to report success with the
// contour left open.
TEST_F(ContourAroundPointTest, EscapeMakesTheRunFailAndRestoresTheTolerance)
{
    struct Case {
        const char* name;
        bool direct;
    };
    for (const Case& k : {Case{"whole run", false}, Case{"while following", true}}) {
        SCOPED_TRACE(k.name);
        CQVKCurves c;
        AddRectangle(c);
        const double before = path_tol_get();
        EscapeToken().Cancel();
        CCurve result(1);
        // The direct call skips the outer run, so the following step has to notice the cancel by
        // itself. The geometry is a closed rectangle, so the cancel is the reason for the failure.
        EXPECT_FALSE(k.direct ? c.TraceAroundPoint(3, 2, result) : c.TraceContour(3, 2, result, 0.0));
        EXPECT_EQ(c.cancelled, 1);
        EXPECT_EQ(path_tol_get(), before);
        EscapeToken().Reset();
    }
}

TEST_F(ContourAroundPointTest, PruneRemovesStubsButKeepsCrossings)
{
    CQVKCurves c;
    AddRectangle(c);
    // One end sits on the corner (10, 5) and the other touches nothing. Five lines go in and the
    // four sides must remain, although three lines meet at that corner.
    AddLine(c, 10, 5, 15, 8);  // dangling stub
    c.PruneDanglingPieces();
    EXPECT_EQ(c.GetSize(), 4);
}

}  // namespace
