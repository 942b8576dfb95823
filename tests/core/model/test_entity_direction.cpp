// Reversing entities, start points of closed contours and arc fitting.

#include "EntityShapes.h"

#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityDirection.h"

#include "core/geometry/path/curve/PathEval.h"

#include <vector>

namespace {
using namespace entity_test;

class EntityDirection : public EntityOpsTest {};

std::vector<CSegment> Segments(CCurve& c)
{
    // Returns a list of its own, so a test can hold the segments from before an edit against those
    // after it.
    std::vector<CSegment> segs;
    c.GetSegments(segs, true, c.GetPath(1));
    return segs;
}

CPoint2D StartOf(CCurve& c)
{
    CPoint2D p;
    c.GetEndPoint(0, p);
    return p;
}

// The distance from each point of b's vertices and arc midpoints to a's path:
// two contours are the same point set when every such distance is small.
double LargestDeparture(CCurve& a, CCurve& b)
{
    double worst = 0.0;
    for (const CSegment& s : Segments(b)) {
        // The middle point matters for arcs: the ends alone would also fit the chord, or the rest
        // of the same circle.
        for (const auto& [x, y] : {std::pair{s.sx, s.sy}, std::pair{s.mx, s.my}, std::pair{s.ex, s.ey}}) {
            PathParam param{};
            PathPoint foot{};
            path_project_point(a.GetPath(1), {x, y}, &param, &foot);
            // The foot is the point found on a's path, so this is the distance from the sample to
            // that path. Samples are taken from b only.
            worst = std::max(worst, std::hypot(foot.x - x, foot.y - y));
        }
    }
    return worst;
}

TEST_F(EntityDirection, ReversingAClosedPolylineWithAnArc)
{
    auto e = Polyline({{0, 0}, {10, 0}});
    // The segments are a side, a half circle and a closing side. The arc is the middle one of
    // three, so it keeps index 1 when the order is reversed.
    e->AddArc(10, 5, 5, -kPi / 2, kPi, 1, false);  // to (10, 10)
    e->AddPoint(0, 0);
    auto before = std::make_unique<CCurve>(1);
    // The copy is taken first because ReverseDirection changes the entity in place.
    before->Copy(*e);
    ReverseDirection(*e);
    const std::vector<CSegment> old = Segments(*before);
    const std::vector<CSegment> now = Segments(*e);
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(now[0].arc, 0);
    ASSERT_EQ(now[1].arc, 1);
    // The reversed arc runs from (10, 10) to (10, 0), so its sweep changes sign while its circle
    // stays the same.
    EXPECT_NEAR(now[1].sweep, -old[1].sweep, 1e-12);
    EXPECT_NEAR(now[1].sx, 10.0, 1e-12);
    EXPECT_NEAR(now[1].sy, 10.0, 1e-12);
    EXPECT_LT(LargestDeparture(*before, *e), 1e-9);
    // Twice is the original.
    ReverseDirection(*e);
    const std::vector<CSegment> back = Segments(*e);
    for (std::size_t i = 0; i < back.size(); ++i) {
        EXPECT_NEAR(back[i].sx, old[i].sx, 1e-12);
        EXPECT_NEAR(back[i].sweep, old[i].sweep, 1e-12);
    }
}

TEST_F(EntityDirection, ReversingByKind)
{
    auto line = Line(0, 0, 3, 4);
    ReverseDirection(*line);
    // The old end (3, 4) is now the start, and the entity must still be a line afterwards.
    EXPECT_EQ(StartOf(*line).x, 3.0);
    EXPECT_EQ(line->GetKind(), CurveKind::Line);

    auto spline = std::make_unique<CCurve>(1);
    CPointList pts;
    pts.AddPoint(0, 0);
    pts.AddPoint(10, 0);
    pts.AddPoint(10, 10);
    pts.AddPoint(0, 10);
    ASSERT_TRUE(spline->MakeClosedSpline(&pts));
    spline->color = 4;
    ReverseDirection(*spline);
    ASSERT_NE(spline->GetSplineData(), nullptr);
    EXPECT_EQ(spline->GetSplineData()->closed, 1);
    // The whole point list is turned round, so (0, 10) leads. If (0, 0) had stayed in front, y
    // would be 0 here. The closed flag and the colour have to survive the reversal.
    EXPECT_EQ(spline->GetSplineData()->points.GetAt(0)->y, 10.0);
    EXPECT_EQ(spline->color, 4);
}

TEST_F(EntityDirection, StartPointOfAClosedSquare)
{
    // A pick is taken to the nearest point of the contour, so (5, 13) lands on (5, 10). Starting
    // in the middle of a side splits it and gives five segments; starting at a corner keeps four.
    // (10.02, 10.03) is about 0.036 from the corner and goes onto it, which avoids a tiny extra
    // segment.
    struct {
        const char* name;
        CPoint2D pick;
        int segments;
        CPoint2D start;
    } cases[] = {
        {"middle of the third side", {5, 10}, 5, {5, 10}}, {"on a corner", {10, 10}, 4, {10, 10}},
        {"beside a corner", {10.02, 10.03}, 4, {10, 10}},  {"current start", {0, 0}, 4, {0, 0}},
        {"off the contour", {5, 13}, 5, {5, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto square = Square(0, 0, 10);
        ASSERT_TRUE(SetStartPoint(*square, c.pick.x, c.pick.y));
        EXPECT_EQ(SegmentCount(*square), c.segments);
        const CPoint2D s = StartOf(*square);
        EXPECT_NEAR(s.x, c.start.x, 1e-9);
        EXPECT_NEAR(s.y, c.start.y, 1e-9);
        EXPECT_TRUE(square->IsClosed());
        // Counter-clockwise areas are negative here.
        EXPECT_LT(CCurve::GetPathArea(square->GetPath(1), false), 0.0) << "direction kept";
    }
}

TEST_F(EntityDirection, StartPointOfOpenAndStraightEntities)
{
    auto open = Polyline({{0, 0}, {10, 0}, {10, 10}});
    // The pick is the middle vertex. Had it become the start, y would be 0.
    ASSERT_TRUE(SetPolylineStartPoint(*open, 10, 0));
    EXPECT_EQ(StartOf(*open).y, 10.0);  // reversed, the point not used

    auto line = Line(0, 0, 10, 0);
    ASSERT_TRUE(SetStartPoint(*line, 2, 0));
    // A line has no choice of start other than its two ends, so the pick at x = 2 merely causes a
    // reversal.
    EXPECT_EQ(StartOf(*line).x, 10.0);

    auto text = std::make_unique<CCurve>(1);
    text->kind = CurveKind::Text;
    // Text has no start point to move, and the refusal shows in the return value.
    EXPECT_FALSE(SetStartPoint(*text, 0, 0));
}

TEST_F(EntityDirection, CircleWithAStartPointBecomesThreeArcs)
{
    auto circle = Circle(0, 0, 10);
    // The pick lies 2 units outside the circle and is projected onto it, so the contour starts at
    // (0, 10).
    ASSERT_TRUE(SetStartPoint(*circle, 0, 12));
    EXPECT_EQ(circle->GetKind(), CurveKind::Polyline);
    const std::vector<CSegment> segs = Segments(*circle);
    ASSERT_EQ(segs.size(), 3u);
    double total = 0.0;
    for (const CSegment& s : segs) {
        EXPECT_EQ(s.arc, 1);
        EXPECT_GT(s.sweep, 0.0) << "counter-clockwise";
        EXPECT_NEAR(s.radius, 10.0, 1e-9);
        total += s.sweep;
    }
    // The three arcs have to make exactly one full turn: a gap or an overlap would show in the
    // sum, even with the right radius and sign.
    EXPECT_NEAR(total, 2 * kPi, 1e-9);
    EXPECT_NEAR(segs[0].sx, 0.0, 1e-9);
    EXPECT_NEAR(segs[0].sy, 10.0, 1e-9);
    EXPECT_TRUE(circle->IsClosed());
}

TEST_F(EntityDirection, ReverseCommandOnACircle)
{
    auto circle = Circle(0, 0, 10);
    // The centre is equally far from the whole circle, so no nearest point stands out, yet the
    // command must succeed. The result is two clockwise arcs, unlike the three made for a chosen
    // start point.
    ASSERT_TRUE(ReverseAt(*circle, 0, 0));
    const std::vector<CSegment> segs = Segments(*circle);
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_LT(segs[0].sweep, 0.0);
    EXPECT_LT(segs[1].sweep, 0.0);
}

// --- arc fitting --------------------------------------------------------------------------

class ArcFitting : public EntityOpsTest {};

TEST_F(ArcFitting, ChordsOfACircle)
{
    // Each chord spans 10 degrees, so its sagitta is 50 * (1 - cos 5°), about 0.19. A tolerance of
    // 0.2 admits the arc and 0.01 does not.
    struct {
        const char* name;
        double tol;
        bool fitted;
    } cases[] = {
        {"tolerance above the sagitta", 0.2, true},
        {"tolerance below the sagitta", 0.01, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto chords = ChordCircle(0, 0, 50, 36);
        auto original = std::make_unique<CCurve>(1);
        original->Copy(*chords);
        CPointList v;
        // The vertices are read before fitting, since the fitted path no longer has the ones
        // between the arc's ends.
        chords->GetVertices(v);
        FitArcs(*chords, c.tol);
        const std::vector<CSegment> segs = Segments(*chords);
        // When nothing fits, the polygon must come through unchanged: still 36 straight segments
        // with the same end points.
        if (!c.fitted) {
            ASSERT_EQ(segs.size(), 36u);
            const std::vector<CSegment> old = Segments(*original);
            for (std::size_t i = 0; i < segs.size(); ++i) {
                EXPECT_EQ(segs[i].arc, 0);
                EXPECT_NEAR(segs[i].ex, old[i].ex, 1e-12);
                EXPECT_NEAR(segs[i].ey, old[i].ey, 1e-12);
            }
            continue;
        }
        // One arc V0 - V17 - V35, then the last chord.
        ASSERT_EQ(segs.size(), 2u);
        EXPECT_EQ(segs[0].arc, 1);
        EXPECT_NEAR(segs[0].sx, v.GetAt(0)->x, 1e-9);
        // Vertex 35 is the last one before the contour returns to vertex 0. The arc therefore
        // covers 35 of the 36 chords, 350 degrees, and the remaining chord closes the contour.
        EXPECT_NEAR(segs[0].ex, v.GetAt(35)->x, 1e-9);
        EXPECT_NEAR(segs[0].ey, v.GetAt(35)->y, 1e-9);
        EXPECT_NEAR(segs[0].radius, 50.0, 1e-6);
        EXPECT_GT(segs[0].sweep, 0.0);
        EXPECT_EQ(segs[1].arc, 0);
        EXPECT_TRUE(chords->IsClosed());
    }
}

TEST_F(ArcFitting, NothingToFit)
{
    // Each row is refused for its own reason at tolerance 0.1. The first is 3 units high but has
    // only four segments. The second has five segments but is just 0.5 high.
    struct {
        const char* name;
        std::unique_ptr<CCurve> entity;
    } cases[] = {
        {"four segments", Polyline({{0, 0}, {10, 1}, {20, 3}, {30, 1}, {40, 0}})},
        {"box only 5 tol high", Polyline({{0, 0}, {10, 0.25}, {20, 0.5}, {30, 0.25}, {40, 0.1}, {50, 0}})},
        {"circle of radius 7000",
         [] {
             auto c = std::make_unique<CCurve>(1);
             // Neighbouring points are 0.01 rad apart, so a chord's sagitta is about 7000 * 0.005²
             // / 2 = 0.0875, within the tolerance of 0.1. With ten chords there are enough
             // segments too, which leaves the large radius as the reason to refuse.
             const double r = 7000.0;
             c->BeginPolyline(r, 0);
             for (int i = 1; i <= 10; ++i)
                 c->AddPoint(r * std::cos(0.01 * i), r * std::sin(0.01 * i));
             return c;
         }()},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPointList before;
        c.entity->GetVertices(before);
        FitArcs(*c.entity, 0.1);
        CPointList after;
        c.entity->GetVertices(after);
        // A successful fit would drop vertices, so an equal count together with straight segments
        // shows that nothing was replaced.
        ASSERT_EQ(after.GetSize(), before.GetSize());
        for (const CSegment& s : Segments(*c.entity))
            EXPECT_EQ(s.arc, 0);
    }
}

TEST_F(ArcFitting, FullLoopInsideAChainBecomesTwoArcs)
{
    // A straight lead-in, a 24-chord loop of radius 20 whose last point stops
    // just short of its first, and a straight lead-out.
    auto e = Polyline({{-60, -20}, {-40, -20}});
    const double r = 20.0;
    for (int i = 1; i <= 24; ++i) {
        // The loop is centred on (-40, 0) and begins at (-40, -20), where the lead-in ends.
        // Holding the last angle back by 0.001 leaves a gap of 20 * 0.001 = 0.02, so the first and
        // last points of the loop stay distinct.
        const double a = -kPi / 2 + 2 * kPi * i / 24 - (i == 24 ? 0.001 : 0.0);
        e->AddPoint(-40 + r * std::cos(a), r * std::sin(a));
    }
    e->AddPoint(-40, -40);
    e->AddPoint(-40, -60);
    // The sagitta of a 15 degree chord at radius 20 is about 0.17, well within 0.5, so the whole
    // loop can be fitted. The straight leads must not become arcs.
    FitArcs(*e, 0.5);
    int arcs = 0;
    // The flag is 0 or 1, so the sum counts the arcs.
    for (const CSegment& s : Segments(*e))
        arcs += s.arc;
    EXPECT_EQ(arcs, 2);
}

TEST_F(ArcFitting, TracingVariantKeepsRadiusRange)
{
    // Both rows use the same polygon of radius 50 and a tolerance that admits the fit, so the
    // lower radius limit alone decides between them.
    struct {
        const char* name;
        double rMin;
        double rMax;
        int arcs;
    } cases[] = {
        {"radius in range", 10, 100, 1},
        {"radius below the range", 60, 100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto chords = ChordCircle(0, 0, 50, 36);
        FitArcsInRadiusRange(*chords, 0.2, c.rMin, c.rMax);
        int arcs = 0;
        for (const CSegment& s : Segments(*chords))
            arcs += s.arc;
        EXPECT_EQ(arcs, c.arcs);
    }
}

TEST(ArcCentre, ThroughThreePoints)
{
    const auto c = ArcCentreThrough3Points({10, 0}, {0, 10}, {-10, 0});
    ASSERT_TRUE(c.has_value());
    EXPECT_NEAR(c->x, 0.0, 1e-12);
    EXPECT_NEAR(c->y, 0.0, 1e-12);
    // Points on one line have no common circle, and when the first and third coincide there are
    // infinitely many. Both cases return no value.
    EXPECT_FALSE(ArcCentreThrough3Points({0, 0}, {1, 1}, {2, 2}).has_value());
    EXPECT_FALSE(ArcCentreThrough3Points({0, 0}, {1, 1}, {0, 0}).has_value());
}

}  // namespace

namespace {
using namespace entity_test;

// A region entity with one island.
class RegionContours : public EntityOpsTest {
protected:
    std::unique_ptr<CCurve> outline = RegionOf(*Square(0, 0, 100), {Square(30, 30, 40).get()});
    // Points into the outline, which owns the island. It is declared after the outline because
    // members are initialised in that order, and it has to be fetched again whenever the outline
    // is replaced.
    CCurve* island = IslandOf(*outline, 0);
};

TEST_F(RegionContours, ReverseAndStartPointGoToTheNearestBoundary)
{
    // Nearer the island: the island turns, the outline stays.
    ASSERT_TRUE(ReverseAt(*outline, 50, 72));
    // Counter-clockwise contours have negative area, so a positive value means the contour now
    // runs clockwise. The pick at y = 72 is 2 from the island's top side at 70 and 28 from the
    // outline's at 100.
    EXPECT_GT(CCurve::GetPathArea(island->GetPath(1), false), 0.0);
    EXPECT_LT(CCurve::GetPathArea(outline->GetPath(1), false), 0.0);
    // Nearer the outline.
    ASSERT_TRUE(ReverseAt(*outline, 50, 99));
    EXPECT_GT(CCurve::GetPathArea(outline->GetPath(1), false), 0.0);

    // The pick is 1 unit inside the island and projects to (50, 70), the middle of its top side.
    // Splitting that side gives the island five segments, while the outline keeps four.
    ASSERT_TRUE(SetStartPoint(*outline, 50, 69));
    EXPECT_EQ(SegmentCount(*island), 5);
    EXPECT_EQ(SegmentCount(*outline), 4);
    CPoint2D s;
    island->GetEndPoint(0, s);
    EXPECT_NEAR(s.x, 50.0, 1e-9);
    EXPECT_NEAR(s.y, 70.0, 1e-9);
}

TEST_F(RegionContours, FittingCoversOutlineAndIslands)
{
    outline = RegionOf(*ChordCircle(0, 0, 50, 36), {ChordCircle(0, 0, 20, 36).get()});
    // Assigning the new region destroyed the old one together with its island, so the pointer from
    // the fixture must be renewed before use.
    island = IslandOf(*outline, 0);
    FitArcs(*outline, 0.2);
    // Both rings have 36 chords with sagittas of about 0.19 and 0.08, below the tolerance of 0.2.
    // Each shrinks to one long arc and one closing chord.
    EXPECT_EQ(SegmentCount(*outline), 2);
    EXPECT_EQ(outline->GetKind(), CurveKind::Region);
    EXPECT_EQ(SegmentCount(*island), 2);
}

}  // namespace
