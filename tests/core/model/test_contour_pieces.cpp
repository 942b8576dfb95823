// The tests of single pieces that contour assembly and clean-up rest on:
// touching, lying along and the same contour twice.

#include "core/model/collection/ContourPieces.h"

#include "EntityShapes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {
using namespace entity_test;

using Make = std::function<std::unique_ptr<CCurve>()>;

// Gaps of 0.05 and 0.08 in the tables lie inside this value, 0.15 and 0.3 outside, so changing it
// means reworking coordinates and expected flags.
constexpr double kTol = 0.1;

class ContourPieces : public EntityOpsTest {};

TEST_F(ContourPieces, PiecesTouchWhenTheirLengthenedCopiesMeet)
{
    struct {
        const char* name;
        Make a;
        Make b;
        bool touch;
    } cases[] = {
        {"ends half a tolerance apart", [] { return Line(0, 0, 10, 0); }, [] { return Line(10.05, 0, 10.05, 10); },
         true},
        // The ends are 0.113 apart and each 0.113 from the other piece, yet
        // both lengthened by 0.1 they cross at the corner.
        {"corner whose two ends both stop 0.08 short", [] { return Line(0, 0, 9.92, 0); },
         [] { return Line(10, 0.08, 10, 10); }, true},
        {"corner whose ends stop 0.15 short", [] { return Line(0, 0, 9.85, 0); }, [] { return Line(10, 0.15, 10, 10); },
         false},
        {"stem stopping half a tolerance below a bar", [] { return Line(0, 0, 10, 0); },
         [] { return Line(5, 0.05, 5, 10); }, true},
        {"stem stopping three tolerances below a bar", [] { return Line(0, 0, 10, 0); },
         [] { return Line(5, 0.3, 5, 10); }, false},
        {"crossing lines", [] { return Line(0, 0, 10, 10); }, [] { return Line(0, 10, 10, 0); }, true},
        {"line stopping short of a closed square", [] { return Square(0, 0, 10); },
         [] { return Line(5, -5, 5, -0.05); }, true},
        {"arc whose end stops short of a line", [] { return Arc(0, 0, 5, 0, kPi / 2); },
         [] { return Line(-0.05, 0, -0.05, 10); }, true},
        // An end beside the other piece does not make them touch unless the
        // lengthened ends reach it.
        {"parallel lines half a tolerance apart, ends far off", [] { return Line(0, 0, 10, 0); },
         [] { return Line(12, 0.05, 5, 0.05); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = c.a();
        auto b = c.b();
        EXPECT_EQ(PiecesTouch(*a, *b, kTol), c.touch);
        EXPECT_EQ(PiecesTouch(*b, *a, kTol), c.touch);
        // The five-argument form takes copies lengthened beforehand. They have to be made with the
        // tolerance that is passed to the call, otherwise the two forms would judge different
        // gaps.
        auto aLong = LengthenedPiece(*a, kTol);
        auto bLong = LengthenedPiece(*b, kTol);
        EXPECT_EQ(PiecesTouch(*a, *b, *aLong, *bLong, kTol), c.touch);
    }
}

// The first piece is tested against the second, which may be longer: a line from 2 to 10 lies
// along a path that goes on round the corner, but one from 5 to 15 fails because its end is 5 past
// the other's. Running the opposite way does not matter.
TEST_F(ContourPieces, LyingAlongComparesEndsMiddleAndEndDirections)
{
    struct {
        const char* name;
        Make d;
        Make f;
        // Also asks for matching directions. The stub from (5, -0.04) to (5, 0.04) has both ends
        // within 0.1 of the line but stands square to it, so this flag is false while the next is
        // true.
        bool along;          // type 0
        // The middle still counts here. The arc about (5, -10) with radius 11.18 has its ends on
        // (0, 0) and (10, 0), but its top is 1.18 above the line, so both flags are false.
        bool alongEndsOnly;  // positions only
    } cases[] = {
        {"stretch of one side up to the corner", [] { return Line(2, 0, 10, 0); },
         [] {
             return Polyline({{0, 0}, {10, 0}, {10, 10}});
         },
         true, true},
        {"copy offset by half the tolerance", [] { return Line(1, 0.05, 9, 0.05); }, [] { return Line(0, 0, 10, 0); },
         true, true},
        {"reversed stretch", [] { return Line(8, 0, 2, 0); }, [] { return Line(0, 0, 10, 0); }, true, true},
        {"short stub across the piece", [] { return Line(5, -0.04, 5, 0.04); }, [] { return Line(0, 0, 10, 0); }, false,
         true},
        {"piece running past the other's end", [] { return Line(5, 0, 15, 0); }, [] { return Line(0, 0, 10, 0); },
         false, false},
        {"arc between two points of a line, bulging away",
         [] { return Arc(5, -10, 11.180339887498949, 1.1071487177940904, 0.9272952180016122); },
         [] { return Line(0, 0, 10, 0); }, false, false},
        {"quarter arc along a close chord polyline", [] { return Arc(0, 0, 10, 0, kPi / 2); },
         [] {
             auto p = std::make_unique<CCurve>(1);
             p->BeginPolyline(10, 0);
             // Starts at 1 because BeginPolyline has set the point at angle 0. With 32 steps over
             // 90 degrees a chord strays about 0.003 from the arc, and the directions at the ends
             // differ by about 1.4 degrees, little enough for both modes to accept.
             for (int i = 1; i <= 32; ++i)
                 p->AddPoint(10 * std::cos(kPi / 2 * i / 32), 10 * std::sin(kPi / 2 * i / 32));
             return p;
         },
         true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = c.d();
        auto f = c.f();
        EXPECT_EQ(LiesAlong(*d, *f, kTol, 0), c.along);
        EXPECT_EQ(LiesAlong(*d, *f, kTol, kAlongEndsOnly), c.alongEndsOnly);
    }
}

// TrimSharedEnd shortens its first argument in place and returns whether it did. It removes an end
// stretch that runs along the other piece: the line from 0 to 10 loses 5 to 10 when the other
// covers 5 to 15. Sharing a single point, at an end or at a crossing, leaves the piece whole.
TEST_F(ContourPieces, TrimSharedEndCutsTheStretchRunningAlongTheOther)
{
    struct {
        const char* name;
        Make d;
        Make f;
        bool cut;
        // A cut end stays on d's own course. With d at y = 0.1 and the other line starting at (5,
        // 0), the new end is (5, 0.1); a side distance equal to the tolerance still counts as
        // running along.
        double sx, sy, ex, ey;  // d's ends afterwards
    } cases[] = {
        {"line running onto the start of another", [] { return Line(0, 0, 10, 0); }, [] { return Line(5, 0, 15, 0); },
         true, 0, 0, 5, 0},
        {"line starting on the end of another", [] { return Line(5, 0, 15, 0); }, [] { return Line(0, 0, 10, 0); },
         true, 10, 0, 15, 0},
        {"first leg along the middle of a longer line",
         [] {
             // The first leg lies wholly inside 0 to 10, so it goes completely and the piece
             // starts at its old corner (6, 0).
             return Polyline({{2, 0}, {6, 0}, {6, 5}});
         },
         [] { return Line(0, 0, 10, 0); }, true, 6, 0, 6, 5},
        {"overlap a tolerance off to the side", [] { return Line(0, 0.1, 10, 0.1); }, [] { return Line(5, 0, 15, 0); },
         true, 0, 0.1, 5, 0.1},
        {"pieces meeting end to end", [] { return Line(0, 0, 10, 0); }, [] { return Line(10, 0, 10, 10); }, false, 0, 0,
         10, 0},
        {"crossing pieces", [] { return Line(0, 0, 10, 0); }, [] { return Line(5, -5, 5, 5); }, false, 0, 0, 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = c.d();
        auto f = c.f();
        EXPECT_EQ(TrimSharedEnd(*d, *f, kTol, 0), c.cut);
        CPoint2D s, e;
        ASSERT_TRUE(d->GetEndPoint(0, s) && d->GetEndPoint(1, e));
        EXPECT_NEAR(s.x, c.sx, 1e-9);
        EXPECT_NEAR(s.y, c.sy, 1e-9);
        EXPECT_NEAR(e.x, c.ex, 1e-9);
        EXPECT_NEAR(e.y, c.ey, 1e-9);
    }
}

TEST_F(ContourPieces, AppendCurvePathJoinsEndsAtTheirMidpoint)
{
    // A half circle of radius 5 from (10, 0) to (20, 0) bulging downwards.
    const auto halfCircle = [] {
        auto c = std::make_unique<CCurve>(1);
        // The start is 0.0005 to the right of the targets' end at (10, 0), so the joint is
        // expected halfway, at x = 10.00025.
        c->BeginPolyline(10.0005, 0);
        // Starts at angle pi and turns by pi, from x = 10.0005 through the lowest point at y = -5
        // to x = 20.0005.
        c->AddArc(15.0005, 0, 5, kPi, kPi, 1, false);
        c->AddPoint(20.0005, 10);
        return c;
    };
    struct {
        const char* name;
        Make target;
        Make source;
        // An arc counts as one segment: two target sides plus the arc and the line after it make
        // 4.
        int segments;
        double bottom;  // of the joined box: the arc's lowest point
    } cases[] = {
        {"polyline target, arc source a little off its end",
         [] {
             return Polyline({{0, 0}, {5, 5}, {10, 0}});
         },
         halfCircle, 4, -5.0},
        {"line target", [] { return Line(0, 0, 10, 0); }, halfCircle, 3, -5.0},
        {"polyline target, line source",
         [] {
             return Polyline({{0, 0}, {5, 5}, {10, 0}});
         },
         [] { return Line(10, 0, 10, -3); }, 3, -3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = c.target();
        auto source = c.source();
        // Taken before the append, because the append changes the target and the checks below need
        // its old vertices.
        CPointList before;
        target->GetVertices(before);
        ASSERT_TRUE(AppendCurvePath(*target, *source));
        EXPECT_EQ(target->GetKind(), CurveKind::Polyline);
        std::vector<CSegment> segs;
        target->GetSegments(segs, true, target->GetPath(1));
        ASSERT_EQ(static_cast<int>(segs.size()), c.segments);
        // The target's own course stays up to its last vertex; that vertex
        // and the source's first meet halfway when they are a little apart.
        for (int i = 0; i + 1 < before.GetSize(); ++i) {
            EXPECT_EQ(segs[static_cast<std::size_t>(i)].sx, before.GetAt(i)->x);
            EXPECT_EQ(segs[static_cast<std::size_t>(i)].sy, before.GetAt(i)->y);
        }
        CPoint2D sourceStart;
        ASSERT_TRUE(source->GetEndPoint(0, sourceStart));
        const CPoint2D targetEnd = *before.GetAt(before.GetSize() - 1);
        // With n old vertices, segment n - 2 is the target's last and n - 1 the first from the
        // source. Three old vertices give segs[1] and segs[2]; the first must end where the second
        // starts, or the path has a gap.
        const CSegment& joint = segs[static_cast<std::size_t>(before.GetSize() - 1)];
        EXPECT_NEAR(joint.sx, (targetEnd.x + sourceStart.x) / 2.0, 1e-12);
        EXPECT_NEAR(joint.sy, (targetEnd.y + sourceStart.y) / 2.0, 1e-12);
        EXPECT_NEAR(segs[static_cast<std::size_t>(before.GetSize() - 2)].ex, joint.sx, 1e-12);
        EXPECT_NEAR(target->GetExtents().bottom, c.bottom, 1e-3);
        CPoint2D end, sourceEnd;
        ASSERT_TRUE(target->GetEndPoint(1, end) && source->GetEndPoint(1, sourceEnd));
        // Compared exactly, since only the joint is averaged and the source's far end is carried
        // over as it is.
        EXPECT_EQ(end.x, sourceEnd.x);
        EXPECT_EQ(end.y, sourceEnd.y);
    }
}

TEST_F(ContourPieces, SameContourComparesBoxesLengthsAreasAndVertices)
{
    struct {
        const char* name;
        Make a;
        Make b;
        bool same;
    } cases[] = {
        {"square from another start", [] { return Square(0, 0, 10); },
         [] {
             return Polyline({{10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}});
         },
         true},
        {"square the other way round", [] { return Square(0, 0, 10); },
         [] {
             return Polyline({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
         },
         true},
        // Four corners shared, the fifth vertex of one found on the other's side.
        {"square with an extra vertex on a side", [] { return Square(0, 0, 10); },
         [] {
             return Polyline({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
         },
         true},
        {"square shifted by half a tolerance", [] { return Square(0, 0, 10); }, [] { return Square(0.05, 0, 10); },
         true},
        // Each vertex within a quarter tolerance, but the area grows by 1.0,
        // more than five tolerances.
        {"square grown by half a tolerance", [] { return Square(0, 0, 10); },
         [] { return Square(-0.025, -0.025, 10.05); }, false},
        {"square with a notch", [] { return Square(0, 0, 10); },
         [] {
             // The notch keeps the box but removes 2 x 0.5 = 1 of area, adds 1 of length and puts
             // two vertices 0.5 off the plain side.
             return Polyline({{0, 0}, {4, 0}, {4, 0.5}, {6, 0.5}, {6, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
         },
         false},
        // Every vertex matches and the bulge stays within the tolerance, but
        // the area grows by 0.6, more than five tolerances.
        {"square with one side bulging by 0.09", [] { return Square(0, 0, 10); },
         [] {
             auto p = std::make_unique<CCurve>(1);
             // Radius of the circle through (0, 0) and (10, 0) that sags h = 0.09 below that
             // chord: (5^2 + h^2) / 2h, about 138.9. Half the arc's angle is then asin(5 / r),
             // about 0.036.
             const double r = (25.0 + 0.09 * 0.09) / (2 * 0.09);
             const double half = std::asin(5.0 / r);
             p->BeginPolyline(0, 0);
             // The sweep is centred on the downward direction, so the arc begins at (0, 0), dips
             // to y = -0.09 and ends at (10, 0); the next point can therefore be (10, 10).
             p->AddArc(5, r - 0.09, r, -kPi / 2 - half, 2 * half, 1, false);
             p->AddPoint(10, 10);
             p->AddPoint(0, 10);
             p->AddPoint(0, 0);
             return p;
         },
         false},
        {"open and closed", [] { return Square(0, 0, 10); },
         [] {
             // The gap of 0.05 to the start is within the tolerance, but that does not make an
             // open path equal to a closed one.
             return Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0.05}});
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = c.a();
        auto b = c.b();
        EXPECT_EQ(IsSameContour(*a, *b, kTol), c.same);
        EXPECT_EQ(IsSameContour(*b, *a, kTol), c.same);
    }
}

}  // namespace
