// Overlap, duplicate and spike tests of part preparation.

#include "EntityShapes.h"

#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/EntityOverlap.h"

namespace {
using namespace entity_test;

class EntityOverlaps : public EntityOpsTest {};

// Index 0 is the start and 1 the end. The outcome of GetEndPoint is not checked, so use this on
// entities that have two ends.
CPoint2D EndPoint(CCurve& c, int which)
{
    CPoint2D p;
    c.GetEndPoint(which, p);
    return p;
}

// Cover is judged here by the ends of s: the line from (2, 0) to (10, 5) counts as lying along the
// polyline although its middle (6, 2.5) is well off it. Against a line, s is reported under Same
// whichever way it runs; against a polyline the running direction decides between Same and
// Opposite. A circle covers nothing here, even with both ends of s on it.
TEST_F(EntityOverlaps, CoveredByAndTheCoveringLineStaysWhole)
{
    auto openSpline = std::make_unique<CCurve>(1);
    CPointList pts;
    pts.AddPoint(0, 0);
    pts.AddPoint(10, 0);
    pts.AddPoint(10, 10);
    ASSERT_TRUE(openSpline->MakeSplineThroughPoints(&pts));
    struct {
        const char* name;
        std::unique_ptr<CCurve> s;
        std::unique_ptr<CCurve> r;
        bool same, opposite, any;
    } cases[] = {
        {"short line on a long line", Line(2, 0, 5, 0), Line(0, 0, 10, 0), true, false, true},
        {"reversed short line on a long line", Line(5, 0, 2, 0), Line(0, 0, 10, 0), true, false, true},
        {"line along a polyline", Line(2, 0, 10, 5), Polyline({{0, 0}, {10, 0}, {10, 10}}), true, false, true},
        {"reversed line along a polyline", Line(10, 5, 2, 0), Polyline({{0, 0}, {10, 0}, {10, 10}}), false, true, true},
        {"an end off the other", Line(2, 0, 5, 1), Line(0, 0, 10, 0), false, false, false},
        {"on a circle", Line(5, 0, 0, 5), Circle(0, 0, 5), false, false, false},
        // A spline is judged along its drawn polyline.
        {"ends on a spline", Line(0, 0, 10, 10), std::move(openSpline), true, false, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the calls, since both entities are passed as modifiable references and a
        // change to r would otherwise go unnoticed.
        const double rLength = GetMeasure(*c.r);
        const int16_t rKind = c.r->GetKind();
        EXPECT_EQ(IsCoveredBy(*c.s, *c.r, 0.01, CoverDirection::Same), c.same);
        EXPECT_EQ(IsCoveredBy(*c.s, *c.r, 0.01, CoverDirection::Opposite), c.opposite);
        EXPECT_EQ(IsCoveredBy(*c.s, *c.r, 0.01, CoverDirection::Any), c.any);
        // The covering entity is never rebuilt.
        EXPECT_EQ(c.r->GetKind(), rKind);
        EXPECT_NEAR(GetMeasure(*c.r), rLength, 1e-12);
    }
}

// In the cut cases both lines are 6 long and share the stretch from 4 to 6, so one keeps 6 and the
// other drops to 4. The line whose start lies inside the other is the one shortened. When they run
// in opposite directions neither start lies inside, and s is cut. Touching at a single point is no
// overlap: the result is false and both lengths stay.
TEST_F(EntityOverlaps, PartlyOverlappingLinesAreCutToMeet)
{
    struct {
        const char* name;
        std::unique_ptr<CCurve> s;
        std::unique_ptr<CCurve> r;
        bool cut;
        double sLength, rLength;
    } cases[] = {
        {"r starts inside s", Line(0, 0, 6, 0), Line(4, 0, 10, 0), true, 6, 4},
        {"s starts inside r", Line(4, 0, 10, 0), Line(0, 0, 6, 0), true, 4, 6},
        {"opposite directions", Line(0, 0, 6, 0), Line(10, 0, 4, 0), true, 4, 6},
        {"meeting end to start only", Line(0, 0, 5, 0), Line(5, 0, 10, 0), false, 5, 5},
        {"apart", Line(0, 0, 4, 0), Line(5, 0, 10, 0), false, 4, 5},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Works in place on both entities, so the lengths below are those after the cut.
        EXPECT_EQ(TrimOverlap(*c.s, *c.r, 0.01), c.cut);
        EXPECT_NEAR(GetMeasure(*c.s), c.sLength, 1e-9);
        EXPECT_NEAR(GetMeasure(*c.r), c.rLength, 1e-9);
        if (c.cut) {
            // They share one point and nothing more.
            const CPoint2D ends[] = {EndPoint(*c.s, 0), EndPoint(*c.s, 1)};
            const CPoint2D others[] = {EndPoint(*c.r, 0), EndPoint(*c.r, 1)};
            int shared = 0;
            // Compares both ends of s with both ends of r. The limit of 1e-9 is far tighter than
            // the 0.01 given to TrimOverlap, so the cut has to land on the other's end itself and
            // not merely near it.
            for (const auto& a : ends)
                for (const auto& b : others)
                    shared += std::hypot(a.x - b.x, a.y - b.y) < 1e-9 ? 1 : 0;
            EXPECT_EQ(shared, 1);
        }
    }
}

// Each polyline is 11 long and they share 4 to 6 on the x axis, so 22 - 2 = 20 must remain.
// Checking the sum leaves open which of the two is cut.
TEST_F(EntityOverlaps, PolylineOverlapIsCutOnOneOfThem)
{
    auto s = Polyline({{0, 5}, {0, 0}, {6, 0}});
    auto r = Polyline({{4, 0}, {10, 0}, {10, 5}});
    ASSERT_TRUE(TrimOverlap(*s, *r, 0.01));
    EXPECT_NEAR(GetMeasure(*s) + GetMeasure(*r), 5 + 6 + 6 + 5 - 2, 1e-9);
    EXPECT_EQ(s->GetKind(), CurveKind::Polyline);
}

// An entity connects when one of its ends lies within the tolerance of a member, at the member's
// end or anywhere along it. With 0.01, a start at x = 19.995 is 0.005 from the upright member and
// connects; one at 19.9 is 0.1 away and does not.
TEST_F(EntityOverlaps, GroupTouching)
{
    std::unique_ptr<CCurve> members[] = {Line(0, 0, 10, 0), Line(20, 0, 20, 10)};
    // Plain pointers into the array above, which owns the members and has to outlive this list.
    const std::vector<CCurve*> group{members[0].get(), members[1].get()};
    struct {
        const char* name;
        std::unique_ptr<CCurve> e;
        bool connects;
    } cases[] = {
        {"end on an end", Line(10, 0, 15, 5), true},
        {"end within the tolerance", Line(10.005, 0, 15, 5), true},
        {"end on a member's middle", Line(5, 0, 5, 5), true},
        {"end short of a member by less than the tolerance", Line(19.995, 5, 15, 5), true},
        {"far away", Line(0, 20, 5, 25), false},
        {"short of a member by more", Line(19.9, 5, 15, 5), false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConnectsToGroup(*c.e, group, 0.01), c.connects);
    }
    // An empty group connects to nothing, even for an entity that joined the full one.
    EXPECT_FALSE(ConnectsToGroup(*cases[0].e, {}, 0.01));
}

TEST_F(EntityOverlaps, Duplicates)
{
    auto square = Square(0, 0, 10);
    struct {
        const char* name;
        std::unique_ptr<CCurve> other;
        bool duplicate;
    } cases[] = {
        {"the same square", Square(0, 0, 10), true},
        {"reversed", Polyline({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}), true},
        {"starting elsewhere", Polyline({{10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}}), true},
        {"moved within the tolerance", Square(0.005, 0, 10), true},
        {"moved beyond it", Square(0.05, 0, 10), false},
        {"a bulging side", Polyline({{0, 0}, {5, 0.5}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}), false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsDuplicateOf(*square, *c.other, 0.01), c.duplicate);
        EXPECT_EQ(IsDuplicateOf(*c.other, *square, 0.01), c.duplicate);
    }
}

TEST_F(EntityOverlaps, SpikesAndSelfCrossingMarks)
{
    auto square = Square(0, 0, 10);
    CPointList before;
    square->GetVertices(before);
    // True does not mean that something was removed: the square has no spike and keeps its
    // vertices. The figure eight further down gives false because its crossing remains.
    EXPECT_TRUE(RemoveSpikes(*square));
    CPointList after;
    square->GetVertices(after);
    EXPECT_EQ(after.GetSize(), before.GetSize());
    CQVKCurves marks;
    MarkSelfIntersections(*square, marks);
    EXPECT_EQ(marks.GetSize(), 0);

    // A side that runs on past the corner and back: the dead stretch goes.
    auto spiked = Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 12}, {0, 0}});
    EXPECT_TRUE(RemoveSpikes(*spiked));
    CPointList repaired;
    spiked->GetVertices(repaired);
    // Six vertices become five. The path climbed to (0, 12) and came back over (0, 10); dropping
    // (0, 12) leaves (0, 10) at index 3 and the area of the 10 by 10 square.
    ASSERT_EQ(repaired.GetSize(), 5);
    EXPECT_EQ(repaired.GetAt(3)->y, 10.0);
    EXPECT_NEAR(std::fabs(GetArea(*spiked)), 100.0, 1e-9);

    auto eight = Polyline({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}});
    EXPECT_FALSE(RemoveSpikes(*eight)) << "a crossing of segments that are not neighbours stays";
    // The list was still empty after the square, so the count that follows belongs to the figure
    // eight alone.
    MarkSelfIntersections(*eight, marks);
    // Two passes, two circles each.
    ASSERT_EQ(marks.GetSize(), 4);
    const double radii[] = {0.1, 0.02};
    for (int i = 0; i < 4; ++i) {
        CCurve& m = *marks.GetAt(i);
        EXPECT_EQ(m.GetKind(), CurveKind::Circle);
        EXPECT_EQ(m.color, 1);
        EXPECT_EQ(m.GetCutAttributes().penWidth, 3);
        // The circumference gives away the radius: about 0.628 for the circles at even indices and
        // 0.126 for those at odd ones.
        EXPECT_NEAR(GetMeasure(m), 2 * kPi * radii[i % 2], 1e-9);
    }
}

// The copy becomes a polyline entity but keeps the true arc. Its length must agree with 5 x pi /
// 2, about 7.854, to within 1e-12, which an ordinary run of chords would fall short of. The path
// has to be a separate object, and the target keeps its own colour.
TEST_F(EntityOverlaps, CopyPathAsPolyline)
{
    auto arc = Arc(0, 0, 5, 0, kPi / 2);
    CCurve target(9);
    target.color = 2;
    EXPECT_TRUE(CopyPathAsPolyline(*arc, target));
    EXPECT_EQ(target.GetKind(), CurveKind::Polyline);
    EXPECT_NE(target.GetPath(1), arc->GetPath(1));
    EXPECT_NEAR(GetMeasure(target), GetMeasure(*arc), 1e-12);
    EXPECT_EQ(target.color, 2);
}

}  // namespace
