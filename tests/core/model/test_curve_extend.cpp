// Extending and trimming entity ends: which kinds can, the prolongation
// beyond the picked end, and moving an end onto a point.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveRecords.h"
#include "tests/core/model/EntityShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using entity_test::kPi;

constexpr double kEps = 1e-9;

// Line prolongations are measured along the direction divided by the length
// plus the length tolerance: 1e-6 covers that.
void ExpectEnd(CCurve& c, int which, double x, double y)
{
    // 0 asks for the start and 1 for the end. A failed ASSERT_TRUE returns from this helper but
    // not from the test that called it.
    CPoint2D p;
    ASSERT_TRUE(c.GetEndPoint(which, p));
    EXPECT_NEAR(p.x, x, 1e-6) << (which ? "end" : "start");
    EXPECT_NEAR(p.y, y, 1e-6) << (which ? "end" : "start");
}

// Semi-axes 10 and 5 about the origin, from angle 0 to pi/2, so it runs from (10,0) to (0,5).
std::unique_ptr<CCurve> QuarterEllipse()
{
    auto e = std::make_unique<CCurve>(1);
    e->MakeEllipticalArc(0, 0, 10, 5, 0, 0, kPi / 2, true, true);
    return e;
}

class CurveExtend : public entity_test::EntityOpsTest {};

// What counts is a free end: an open polyline can be extended, but a closed one cannot, nor can a
// circle.
TEST_F(CurveExtend, WhichKindsCanBeExtended)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CCurve>()> make;
        bool can;
    } cases[] = {
        {"line", [] { return entity_test::Line(0, 0, 1, 0); }, true},
        {"arc", [] { return entity_test::Arc(0, 0, 1, 0, 1); }, true},
        {"open polyline",
         [] {
             return entity_test::Polyline({{0, 0}, {1, 0}, {1, 1}});
         },
         true},
        {"closed polyline", [] { return entity_test::Square(0, 0, 1); }, false},
        {"elliptical arc", QuarterEllipse, true},
        {"circle", [] { return entity_test::Circle(0, 0, 1); }, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.make()->CanExtend(), c.can) << c.name;
}

// The moved end lands at the target's distance from the fixed end, measured along the old
// direction; it is not a perpendicular projection. For (15,3) that is sqrt(15² + 3²) = sqrt(234),
// about 15.297, where a projection would give 15.
TEST_F(CurveExtend, MovingTheEndOfALine)
{
    struct Case {
        const char* name;
        int end;
        CPoint2D to;
        CPoint2D start, finish;
    } cases[] = {
        {"end off the line keeps the direction", 1, {15, 3}, {0, 0}, {std::sqrt(234.0), 0}},
        {"end pulled back trims", 1, {4, 0}, {0, 0}, {4, 0}},
        {"start moved out", 0, {-2, 0}, {-2, 0}, {10, 0}},
    };
    for (const Case& c : cases) {
        // ExpectEnd reports just "start" or "end", so the trace is needed to tell which case
        // failed.
        SCOPED_TRACE(c.name);
        auto line = entity_test::Line(0, 0, 10, 0);
        EXPECT_TRUE(line->MoveEndTo(c.to, c.end));
        EXPECT_EQ(line->GetKind(), CurveKind::Line);
        EXPECT_TRUE(line->IsGeometryChanged());
        ExpectEnd(*line, 0, c.start.x, c.start.y);
        ExpectEnd(*line, 1, c.finish.x, c.finish.y);
    }
}

TEST_F(CurveExtend, MovingTheEndsOfPolylines)
{
    {
        // Onto its second segment: trimmed there.
        auto p = entity_test::Polyline({{0, 0}, {10, 0}, {10, 10}});
        // The point lies on the last segment, so that segment is cut at (10,4) and the count stays
        // 2.
        EXPECT_TRUE(p->MoveEndTo(CPoint2D(10, 4), 1));
        ExpectEnd(*p, 1, 10, 4);
        EXPECT_EQ(entity_test::SegmentCount(*p), 2);
    }
    {
        // Beyond a straight last segment: the old end stays as a vertex.
        auto p = entity_test::Polyline({{0, 0}, {10, 0}, {10, 10}});
        EXPECT_TRUE(p->MoveEndTo(CPoint2D(11, 15), 1));
        // The length is measured from the start of the last segment, (10,0), to (11,15): sqrt(1 +
        // 225), about 15.033. The new end goes that far up the segment's direction, and keeping
        // (10,10) as a vertex makes three segments.
        ExpectEnd(*p, 1, 10, std::sqrt(1.0 + 225.0));
        EXPECT_EQ(entity_test::SegmentCount(*p), 3);
    }
    {
        // Beyond a straight first segment: the first vertex moves.
        auto p = entity_test::Polyline({{0, 0}, {10, 0}, {10, 10}});
        EXPECT_TRUE(p->MoveEndTo(CPoint2D(-5, 1), 0));
        // Measured from the far end of the first segment, (10,0), to (-5,1), about 15.033, so the
        // start lands near x = -5.033. Unlike at the end, no vertex is added and the count stays
        // 2.
        ExpectEnd(*p, 0, 10 - std::sqrt(225.0 + 1.0), 0);
        EXPECT_EQ(entity_test::SegmentCount(*p), 2);
    }
    {
        // A last arc segment follows its circle to the projection.
        auto p = entity_test::Polyline({{0, 0}, {10, 0}});
        p->AddArc(10, 5, 5, -kPi / 2, kPi / 2, 1, false);  // up to (15, 5)
        // The target is straight above the arc's centre (10,5), so it projects to (10,10) on the
        // circle. The arc began at -pi/2 and now ends at pi/2, a sweep of pi instead of pi/2.
        EXPECT_TRUE(p->MoveEndTo(CPoint2D(10, 20), 1));
        ExpectEnd(*p, 1, 10, 10);
        CSegment s;
        ASSERT_TRUE(p->GetSegment(s, 1, true));
        EXPECT_NEAR(s.sweep, kPi, 1e-9);
    }
}

TEST_F(CurveExtend, MovingTheEndsOfArcsAndEllipticalArcs)
{
    auto arc = entity_test::Arc(0, 0, 10, 0, kPi / 2);
    // Only the direction from the centre matters: (-20,20) lies at 135 degrees, so the end stops
    // on the circle at about (-7.07, 7.07).
    EXPECT_TRUE(arc->MoveEndTo(CPoint2D(-20, 20), 1));
    ExpectEnd(*arc, 0, 10, 0);
    ExpectEnd(*arc, 1, -10 / std::sqrt(2.0), 10 / std::sqrt(2.0));
    EXPECT_EQ(arc->GetKind(), CurveKind::Arc);

    auto back = entity_test::Arc(0, 0, 10, 0, kPi / 2);
    // A target inside the circle works the same way: (0,-3) is pushed out to (0,-10), and the
    // other end stays put.
    EXPECT_TRUE(back->MoveEndTo(CPoint2D(0, -3), 0));
    ExpectEnd(*back, 0, 0, -10);
    ExpectEnd(*back, 1, 0, 10);

    auto ellipse = QuarterEllipse();
    // The point (-12,0) lies on the major axis outside the ellipse, so the end angle becomes pi
    // and the end is the axis point (-10,0).
    EXPECT_TRUE(ellipse->MoveEndTo(CPoint2D(-12, 0), 1));
    ASSERT_NE(ellipse->GetEllipticalArcData(), nullptr);
    EXPECT_NEAR(ellipse->GetEllipticalArcData()->endAngle, kPi, 1e-6);
    ExpectEnd(*ellipse, 1, -10, 0);

    auto circle = entity_test::Circle(0, 0, 1);
    EXPECT_FALSE(circle->MoveEndTo(CPoint2D(1, 1), 1));
}

// The segment and parameter tell where the source was picked, and the nearer end is the one
// prolonged. The new line starts on that end and runs outward by the length 3, so at the start of
// the line it goes from (0,0) to (-3,0).
TEST_F(CurveExtend, Prolongations)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CCurve>()> make;
        int segment;
        double param;
        bool atEnd;
        int16_t kind;
        CPoint2D start, end;
    } cases[] = {
        {"line at its end",
         [] { return entity_test::Line(0, 0, 10, 0); },
         0,
         0.8,
         true,
         CurveKind::Line,
         {10, 0},
         {13, 0}},
        {"line at its start",
         [] { return entity_test::Line(0, 0, 10, 0); },
         0,
         0.2,
         false,
         CurveKind::Line,
         {0, 0},
         {-3, 0}},
        {"polyline with a straight end",
         [] {
             return entity_test::Polyline({{0, 0}, {10, 0}, {10, 10}});
         },
         1,
         1.9,
         true,
         CurveKind::Line,
         {10, 10},
         {10, 13}},
        {"polyline with a straight start",
         [] {
             return entity_test::Polyline({{0, 0}, {10, 0}, {10, 10}});
         },
         0,
         0.1,
         false,
         CurveKind::Line,
         {0, 0},
         {-3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = c.make();
        CCurve ext;
        // Preset to the opposite of the expected answer, so the check fails if MakeExtension
        // leaves the flag alone.
        bool atEnd = !c.atEnd;
        EXPECT_TRUE(ext.MakeExtension(*source, CPoint2D(), c.segment, c.param, 3.0, atEnd));
        EXPECT_EQ(atEnd, c.atEnd);
        EXPECT_EQ(ext.GetKind(), c.kind);
        ExpectEnd(ext, 0, c.start.x, c.start.y);
        ExpectEnd(ext, 1, c.end.x, c.end.y);
    }
}

TEST_F(CurveExtend, ArcProlongationIsTheRestOfItsCircle)
{
    auto arc = entity_test::Arc(0, 0, 10, 0, kPi / 2);
    CCurve ext;
    bool atEnd = false;
    ASSERT_TRUE(ext.MakeExtension(*arc, CPoint2D(), 0, 0.9, 3.0, atEnd));
    EXPECT_TRUE(atEnd);
    CSegment s;
    ASSERT_TRUE(ext.GetSegment(s, 0, true));
    // The arc covers pi/2, so 3*pi/2 of the circle remains, and 0.1 radian of that is left open:
    // about 4.612. The length 3 plays no part, since on radius 10 it would give a sweep of just
    // 0.3.
    EXPECT_NEAR(s.sweep, 3 * kPi / 2 - 0.1, 1e-9);
    ExpectEnd(ext, 0, 0, 10);

    ASSERT_TRUE(ext.MakeExtension(*arc, CPoint2D(), 0, 0.1, 3.0, atEnd));
    EXPECT_FALSE(atEnd);
    ASSERT_TRUE(ext.GetSegment(s, 0, true));
    // From the start the rest of the circle is walked clockwise, hence the negative sweep. The
    // same ext is filled again, so a call must replace the earlier result.
    EXPECT_NEAR(s.sweep, -(3 * kPi / 2 - 0.1), 1e-9);
    ExpectEnd(ext, 0, 10, 0);

    // Picked near its end, where a projection onto the drawn path puts it.
    auto ellipse = QuarterEllipse();
    int segment = 0;
    double t = 0.0;
    ASSERT_TRUE(ellipse->ProjectPoint(segment, t, 0.5, 5.0));
    ASSERT_TRUE(ext.MakeExtension(*ellipse, CPoint2D(0.5, 5.0), segment, t, 3.0, atEnd));
    EXPECT_TRUE(atEnd);
    EXPECT_EQ(ext.GetKind(), CurveKind::EllipticalArc);
    ExpectEnd(ext, 0, 0, 5);
    // For the ellipse the prolongation runs from its end (0,5) right round to its start (10,0),
    // without the gap left on a circle.
    ExpectEnd(ext, 1, 10, 0);
    auto circle = entity_test::Circle(0, 0, 1);
    EXPECT_FALSE(ext.MakeExtension(*circle, CPoint2D(), 0, 0.5, 3.0, atEnd));
}

}  // namespace
