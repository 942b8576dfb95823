// Offsets of single entities and of regions: kinds, sides, repairs, the
// library's tolerances and the plausibility test of region offsets.

#include "core/model/entities/CCurve.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/collection/RegionOffset.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "tests/core/model/EntityShapes.h"

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/region/PathChaining.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/region/PathRegionOffset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using entity_test::kPi;

// The two library settings that offsets must leave alone. The defaulted comparison is exact, so
// even a rounding difference after restoring counts as a change.
struct Tolerances {
    double base;
    double factor;
    bool operator==(const Tolerances&) const = default;
};

Tolerances Current()
{
    return {path_tol_get(), path_tol_get_point_factor()};
}

// Starts from -1 so that a radius which was not filled in cannot be mistaken for an expected one.
double CircleRadius(CCurve& c)
{
    double r = -1.0;
    path_arc_radius(c.GetPath(1), &r);
    return r;
}

// The outline is destroyed on return while the region lives on, so the region has to hold its own
// geometry.
std::unique_ptr<CCurve> SquareRegion(double x, double y, double side)
{
    auto outline = entity_test::Square(x, y, side);
    auto region = std::make_unique<CCurve>(1);
    EXPECT_TRUE(MakeRegion(*region, *outline, false, false, false));
    return region;
}

// Adds nothing to the shared fixture; it gives these tests their own suite name.
class CurveOffset : public entity_test::EntityOpsTest {};

TEST_F(CurveOffset, CirclesByDistance)
{
    struct Case {
        const char* name;
        double d;
        bool made;
        double radius;
    } cases[] = {
        {"grown", 2.0, true, 7.0},
        {"shrunk to a small circle", -4.9, true, 0.1},
        {"shrunk to nothing", -5.0, false, 0.0},
        {"shrunk past the centre", -6.0, false, 0.0},
    };
    // The signed distance is added to the radius: 5 - 4.9 leaves 0.1, while -5 leaves exactly 0
    // and is refused. A refused offset must return false and also put nothing in the list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto circle = entity_test::Circle(1, 2, 5);
        CQVKCurves out;
        EXPECT_EQ(circle->OffsetByDistance(out, c.d, true), c.made);
        ASSERT_EQ(out.GetSize(), c.made ? 1 : 0);
        if (c.made) {
            EXPECT_EQ(out.GetAt(0)->GetKind(), CurveKind::Circle);
            EXPECT_NEAR(CircleRadius(*out.GetAt(0)), c.radius, 1e-12);
        }
    }
}

TEST_F(CurveOffset, ClosedSquareGrowsAndShrinks)
{
    struct Case {
        const char* name;
        double d;
        double area;
    } cases[] = {
        {"outward with round corners", 1.0, 100.0 + 40.0 + kPi},
        {"inward", -1.0, 64.0},
    };
    // Growing the 10 x 10 square by 1 adds four 10 x 1 strips and four quarter discs of radius 1,
    // so 100 + 40 + pi. Shrinking it by 1 leaves 8 x 8 = 64.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto square = entity_test::Square(0, 0, 10);
        CQVKCurves out;
        EXPECT_TRUE(square->OffsetByDistance(out, c.d, true));
        ASSERT_EQ(out.GetSize(), 1);
        CCurve& e = *out.GetAt(0);
        EXPECT_EQ(e.GetKind(), CurveKind::Polyline);
        EXPECT_TRUE(e.IsClosed());
        // The sign is dropped because the check is about size, not about the direction in which
        // the result is drawn.
        EXPECT_NEAR(std::fabs(GetArea(e)), c.area, 1e-6);
    }
}

TEST_F(CurveOffset, LibraryTolerancesComeBackAfterEveryOffset)
{
    // The settings are read back rather than compared with these literals, so the test depends on
    // what the library holds after setting them and not on how it stores them.
    path_tol_set_point_factor(250.0);
    path_tol_set(3e-9);
    const Tolerances before = Current();
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CCurve>()> make;
        double d;
    } cases[] = {
        {"square", [] { return entity_test::Square(0, 0, 10); }, 1.0},
        {"square shrunk away", [] { return entity_test::Square(0, 0, 2); }, -5.0},
        {"open polyline",
         [] {
             return entity_test::Polyline({{0, 0}, {5, 0}, {5, 5}});
         },
         0.5},
        {"too small to offset",
         [] {
             return entity_test::Polyline({{0, 0}, {1e-8, 0}});
         },
         1.0},
        {"region", [] { return SquareRegion(0, 0, 10); }, 1.0},
        {"region shrunk away", [] { return SquareRegion(0, 0, 10); }, 6.0},
    };
    // The results and return values are ignored on purpose, since some rows shrink away or are too
    // small to offset. What counts is that the settings are back after failing calls as well as
    // successful ones, for the full and the piecewise offset.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = c.make();
        CQVKCurves out;
        e->OffsetByDistance(out, c.d, true);
        e->OffsetPiecesByDistance(out, c.d, true);
        EXPECT_EQ(Current(), before);
    }
}

TEST_F(CurveOffset, LinesAndInfiniteLines)
{
    // Positive distances go to the right of the direction: below a line drawn to +x.
    auto line = entity_test::Line(0, 0, 10, 0);
    CQVKCurves out;
    EXPECT_TRUE(line->OffsetByDistance(out, 2.0, true));
    ASSERT_GE(out.GetSize(), 1);
    const CRect2D box = out.GetAt(0)->GetExtents();
    EXPECT_NEAR(box.bottom, -2.0, 1e-9);

    // The line points up, so its right side is +x and its base point moves from (0, 0) to (3, 0).
    // The list still holds the result of the previous call, and a size of 1 shows that old results
    // are replaced, not appended to.
    auto xline = std::make_unique<CCurve>(4);
    xline->MakeSegment(CPoint2D(0, 0), CPoint2D(0, 5), CurveKind::ConstructionLine);
    EXPECT_TRUE(xline->OffsetByDistance(out, 3.0, true));
    ASSERT_EQ(out.GetSize(), 1);
    EXPECT_EQ(out.GetAt(0)->GetKind(), CurveKind::ConstructionLine);
    CPoint2D s;
    ASSERT_TRUE(out.GetAt(0)->GetEndPoint(0, s, out.GetAt(0)->GetPath(1)));
    EXPECT_NEAR(s.x, 3.0, 1e-12);
    EXPECT_NEAR(s.y, 0.0, 1e-12);

    // Two equal points give no direction to offset from. The call fails and must also empty the
    // list, which held the construction line until now.
    auto collapsed = std::make_unique<CCurve>(5);
    collapsed->MakeSegment(CPoint2D(1, 1), CPoint2D(1, 1), CurveKind::ConstructionLine);
    EXPECT_FALSE(collapsed->OffsetByDistance(out, 3.0, true));
    EXPECT_EQ(out.GetSize(), 0);
}

TEST_F(CurveOffset, ClickAboveALineOffsetsTowardsIt)
{
    auto line = entity_test::Line(0, 0, 10, 0);
    struct Case {
        const char* name;
        bool full;
    } cases[] = {{"full", true}, {"pieces", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQVKCurves out;
        // The click chooses just the side; the distance stays 2. The result therefore tops out at
        // y = 2, not at the clicked y = 4.
        EXPECT_TRUE(line->OffsetToClickSide(out, 2.0, CPoint2D(5, 4), c.full));
        ASSERT_GE(out.GetSize(), 1);
        EXPECT_NEAR(out.GetAt(0)->GetExtents().top, 2.0, 1e-9);
    }
    CQVKCurves out;
    // Here the click gives the distance as well: (5, -3) is 3 below the line, so the result lies
    // at y = -3.
    EXPECT_TRUE(line->OffsetToClickPoint(out, CPoint2D(5, -3), true));
    ASSERT_GE(out.GetSize(), 1);
    EXPECT_NEAR(out.GetAt(0)->GetExtents().bottom, -3.0, 1e-9);
    auto circle = entity_test::Circle(0, 0, 2);
    // (3, 4) is 5 away from the centre, so the circle of radius 2 grows to radius 5.
    EXPECT_TRUE(circle->OffsetThroughPoint(out, CPoint2D(3, 4), true));
    ASSERT_EQ(out.GetSize(), 1);
    EXPECT_NEAR(CircleRadius(*out.GetAt(0)), 5.0, 1e-12);
}

TEST_F(CurveOffset, SegmentToBothSides)
{
    auto circle = entity_test::Circle(0, 0, 2);
    CCurve left, right;
    // For circles and arcs the left result is the grown one, here 2 + 3 = 5. The inner radius
    // would be 2 - 3 = -1, so the right curve is left without a path.
    EXPECT_TRUE(circle->OffsetSegmentBothSides(left, right, 0, 3.0));
    EXPECT_NEAR(CircleRadius(left), 5.0, 1e-12);
    EXPECT_EQ(right.GetPath(1), nullptr);

    auto line = entity_test::Line(0, 0, 10, 0);
    // For a line, left and right follow its direction: drawn towards +x, left is above and right
    // is below. The right curve, empty after the circle, is filled again.
    EXPECT_TRUE(line->OffsetSegmentBothSides(left, right, 0, 1.0));
    EXPECT_NEAR(left.GetExtents().top, 1.0, 1e-12);
    EXPECT_NEAR(right.GetExtents().bottom, -1.0, 1e-12);
    // A line of zero length has no direction and so no sides, and the call reports failure.
    auto point = entity_test::Line(1, 1, 1, 1);
    EXPECT_FALSE(point->OffsetSegmentBothSides(left, right, 0, 1.0));

    auto poly = entity_test::Polyline({{0, 0}, {10, 0}});
    poly->AddArc(10, 5, 5, -kPi / 2, kPi, 1, false);
    // Segments are counted from 0, so 1 is the arc of radius 5 and not the straight piece before
    // it. A distance of 2 gives radii 7 and 3.
    EXPECT_TRUE(poly->OffsetSegmentBothSides(left, right, 1, 2.0));
    EXPECT_NEAR(CircleRadius(left), 7.0, 1e-9);
    EXPECT_NEAR(CircleRadius(right), 3.0, 1e-9);
    // An arc cannot shrink through its centre: only the left result.
    EXPECT_TRUE(poly->OffsetSegmentBothSides(left, right, 1, 6.0));
    EXPECT_NEAR(CircleRadius(left), 11.0, 1e-9);
    // The right curve held the arc of radius 3 from the previous call, so a null path also shows
    // that it was cleared.
    EXPECT_EQ(right.GetPath(1), nullptr);
}

TEST_F(CurveOffset, LoopEdgesBecomePolylineSegments)
{
    struct Case {
        const char* name;
        double r, sweep;
        bool straight;
    } cases[] = {
        {"long flat arc stays an arc", 100.0, 0.02, false},
        {"short flat arc becomes straight", 100.0, 0.004, true},
        {"short tight arc stays an arc", 1.0, 0.3, false},
    };
    // Shortness alone does not straighten an arc. The three arcs are 100 * 0.02 = 2, 100 * 0.004 =
    // 0.4 and 1 * 0.3 = 0.3 long; the last is the shortest but turns through a far larger angle
    // than the second, so it stays an arc.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathList* edges = path_list_new();
        path_list_append(edges, path_edge_new(nullptr, path_arc_new({0, 0}, c.r, 0.0, c.sweep, 1), 1));
        PathChain* chain = path_chain_new(nullptr, edges);
        CCurve target;
        EXPECT_TRUE(CCurve::FromPathLoop(chain, target));
        // The chain is freed before the target is read, so the polyline must not point into the
        // loop it was built from. The edge list was handed to the chain and is not freed
        // separately.
        path_chain_free(chain);
        CSegment s;
        ASSERT_TRUE(target.GetSegment(s, 0, true));
        EXPECT_EQ(s.arc == 0, c.straight);
        // The end point has to match whether or not the arc was straightened; otherwise the next
        // segment of a longer loop would not join.
        EXPECT_NEAR(s.ex, c.r * std::cos(c.sweep), 1e-9);
        EXPECT_NEAR(s.ey, c.r * std::sin(c.sweep), 1e-9);
    }
    // A reversed edge runs from the arc's end back to its start.
    PathList* edges = path_list_new();
    path_list_append(edges, path_edge_new(nullptr, path_arc_new({0, 0}, 2.0, 0.0, kPi / 2, 1), -1));
    PathChain* chain = path_chain_new(nullptr, edges);
    CCurve target;
    CCurve::FromPathLoop(chain, target);
    path_chain_free(chain);
    CSegment s;
    ASSERT_TRUE(target.GetSegment(s, 0, true));
    EXPECT_NEAR(s.sx, 0.0, 1e-9);
    EXPECT_NEAR(s.sy, 2.0, 1e-9);
    EXPECT_NEAR(s.ex, 2.0, 1e-9);
    EXPECT_NEAR(s.ey, 0.0, 1e-9);
    // Read backwards, the quarter arc runs from (0, 2) to (2, 0), so its sweep changes sign as
    // well.
    EXPECT_NEAR(s.sweep, -kPi / 2, 1e-9);
}

// A loop whose edges an offset packed into runs is read, with LoopRuns::AsEdges,
// as the line and arc edges the runs stand for: the same polyline, vertex for
// vertex and bulge for bulge, as the loop with its runs exploded, read in
// either direction (a short flat arc straightened as an arc edge is, a
// tight one kept).
TEST_F(CurveOffset, LoopRunsReadAsTheirEdges)
{
    // The last vertex repeats the first to close the loop, so seven vertices stand for six edges,
    // the n - 1 expected after exploding.
    const PathVertex vertices[] = {
        {0.0, 0.0, 0.0}, {4.0, 0.0, 0.0}, {4.0, 3.0, 0.0005}, {3.9, 3.4, 0.0},
        {2.0, 4.0, 0.4}, {0.0, 4.0, 0.0}, {0.0, 0.0, 0.0},
    };
    constexpr int32_t n = static_cast<int32_t>(std::size(vertices));
    for (const int32_t direction : {1, -1}) {
        SCOPED_TRACE(direction);
        PathObj* poly = path_poly_alloc(n, n);
        for (int32_t i = 0; i < n; ++i)
            path_poly_body_of(poly)->vertices[i] = vertices[i];
        // The vertices were written straight into the body, so the box has to be brought up to
        // date by a separate call.
        path_update_box(poly);
        PathList* edges = path_list_new();
        path_list_append(edges, path_edge_new(nullptr, poly, direction));
        PathChain* runs = path_chain_new(nullptr, edges);
        // Exploding works on the chain it is given, so it is done on a copy; the original must
        // keep its run for the comparison.
        PathChain* exploded = path_chain_copy(runs, nullptr, nullptr);
        ASSERT_TRUE(path_chain_explode_runs(exploded));
        ASSERT_EQ(exploded->edges->count, n - 1);
        CCurve from_runs;
        CCurve from_edges;
        EXPECT_TRUE(CCurve::FromPathLoop(runs, from_runs, CCurve::LoopRuns::AsEdges));
        EXPECT_TRUE(CCurve::FromPathLoop(exploded, from_edges));
        const std::vector<PathVertex> a = PolylineVertexList(from_runs.GetPath(1));
        const std::vector<PathVertex> b = PolylineVertexList(from_edges.GetPath(1));
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            // The comparison is exact on purpose: both readings must arrive at identical vertices,
            // not merely close ones.
            EXPECT_EQ(a[i].x, b[i].x) << i;
            EXPECT_EQ(a[i].y, b[i].y) << i;
            EXPECT_EQ(a[i].bulge, b[i].bulge) << i;
        }
        path_chain_free(runs);
        path_chain_free(exploded);
    }
}

TEST_F(CurveOffset, RegionsGrowShrinkAndVanish)
{
    const Tolerances before = Current();
    struct Case {
        const char* name;
        double d;
        int regions;
        double minArea, maxArea;
    } cases[] = {
        {"grown by 1", 1.0, 1, 100.0, 100.0 + 1.05 * (40.0 + kPi)},
        {"shrunk by 1", -1.0, 1, 64.0 - 1e-6, 64.0 + 1e-6},
        {"shrunk away", -6.0, 0, 0, 0},
        {"too little to compute: copied", 5e-8, 1, 100.0 - 1e-9, 100.0 + 1e-9},
    };
    // Shrinking by 6 exceeds half the side, so nothing is left, yet the call still succeeds with
    // an empty list. For the growth by 1 the upper bound allows 5% more than the exact added area
    // of 40 + pi. A real offset by 5e-8 would add about 40 * 5e-8 = 2e-6, far outside the 1e-9
    // window, so that row passes only if the region was copied.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto region = SquareRegion(0, 0, 10);
        // The fill colour and hatch angle are set so that the loop can check that the results
        // inherit them from the source region.
        SetFillColor(*region, 3);
        SetHatchAngle(*region, 0.5);
        CQVKCurves out;
        EXPECT_TRUE(region->OffsetRegion(out, c.d));
        ASSERT_EQ(out.GetSize(), c.regions);
        EXPECT_EQ(Current(), before);
        if (!c.regions)
            continue;
        CCurve& r = *out.GetAt(0);
        EXPECT_EQ(r.GetKind(), CurveKind::Region);
        EXPECT_EQ(GetFillColor(r), 3);
        EXPECT_DOUBLE_EQ(GetHatchAngle(r), 0.5);
        const double a = CCurve::GetPathArea(r.GetPath(1), true);
        EXPECT_GT(a, c.minArea);
        EXPECT_LT(a, c.maxArea);
    }
    // An entity that is not a region is refused, unlike a region that shrinks away, which succeeds
    // with no result.
    auto line = entity_test::Line(0, 0, 1, 0);
    CQVKCurves out;
    EXPECT_FALSE(line->OffsetRegion(out, 1.0));
}

TEST_F(CurveOffset, RegionOffsetIsTakenAtTheFirstTolerance)
{
    // The ten-square grown by 1 passes the area test at base tolerance 1e-6.
    PathList* chains = path_list_new();
    auto square = entity_test::Square(0, 0, 10);
    path_list_append(chains, path_chain_from_polyline(nullptr, square->GetPath(1)));
    PathRegion* source = path_region_new(chains);
    // The expected change for a growth by 1 is perimeter times distance plus a full disc at the
    // corners: 40 * 1 + pi.
    EXPECT_NEAR(ExpectedOffsetAreaChange(source, 1.0), 40.0 + kPi, 1e-9);
    EXPECT_NEAR(RegionLoopArea(source), 100.0, 1e-9);
    EXPECT_NEAR(RegionLoopPerimeter(source), 40.0, 1e-9);
    {
        // The tolerances apply until the end of this block, which covers both the offset and the
        // plausibility checks on it. The result list is released there too, before the source
        // region is freed below.
        PathToleranceScope scope(10.0, 1e-6);
        PathRegionListPtr result(path_region_offset(source, 1.0, nullptr, nullptr));
        EXPECT_TRUE(OffsetResultPlausible(source, result.get(), 1.0));
        // The same result is not a plausible shrink, and nothing is no growth.
        EXPECT_FALSE(OffsetResultPlausible(source, result.get(), -1.0));
        EXPECT_FALSE(OffsetResultPlausible(source, nullptr, 1.0));
    }
    // Nothing left is plausible only when the region is narrower than twice the distance.
    EXPECT_TRUE(OffsetResultPlausible(source, nullptr, -6.0));
    // The square is 10 wide. Shrinking by 6 needs more than 12, so an empty result is right;
    // shrinking by 4 needs 8 and should leave a 2 x 2 square, so an empty result is rejected.
    EXPECT_FALSE(OffsetResultPlausible(source, nullptr, -4.0));
    path_region_free(source);
}

TEST_F(CurveOffset, RegionWithAnIsland)
{
    auto region = SquareRegion(0, 0, 10);
    // A 4 x 4 hole, drawn clockwise. A positive distance grows the material, so the hole loses 1
    // on every side.
    auto hole = entity_test::Polyline({{3, 3}, {3, 7}, {7, 7}, {7, 3}, {3, 3}});
    ASSERT_TRUE(AddIsland(*region, *hole, false, false, false));
    CQVKCurves out;
    EXPECT_TRUE(region->OffsetRegion(out, 1.0));
    ASSERT_EQ(out.GetSize(), 1);
    ASSERT_EQ(GetIslandCount(*out.GetAt(0)), 1);
    // The outline grows to 12 with round corners; the island shrinks to 2 x 2.
    EXPECT_NEAR(std::fabs(GetArea(*GetIsland(*out.GetAt(0), 0))), 4.0, 1e-6);

    CQVKCurves curves;
    EXPECT_TRUE(region->OffsetRegionAsCurves(curves, 1.0));
    ASSERT_EQ(curves.GetSize(), 2);
    // As curves, the island comes first and the outline second. OffsetPiecesByDistance returns
    // them the other way round, so the indices cannot be carried over between the two.
    EXPECT_NEAR(std::fabs(GetArea(*curves.GetAt(0))), 4.0, 1e-6);
    EXPECT_NEAR(std::fabs(GetArea(*curves.GetAt(1))), 100.0 + 40.0 + kPi, 1e-6);
    for (int i = 0; i < curves.GetSize(); ++i)
        EXPECT_EQ(curves.GetAt(i)->GetKind(), CurveKind::Polyline);
}

TEST_F(CurveOffset, PiecesAndThroughAPoint)
{
    // Open polyline: one-sided parallels, chained into one polyline.
    auto open = entity_test::Polyline({{0, 0}, {5, 0}, {5, 5}});
    CQVKCurves out;
    EXPECT_TRUE(open->OffsetPiecesByDistance(out, 1.0, true));
    ASSERT_EQ(out.GetSize(), 1);
    // A positive distance goes to the right of the direction along both legs: the first leg moves
    // down to y = -1, and the second, drawn upwards, moves out to x = 6.
    const CRect2D box = out.GetAt(0)->GetExtents();
    EXPECT_NEAR(box.bottom, -1.0, 1e-9);
    EXPECT_NEAR(box.right, 6.0, 1e-9);
    EXPECT_FALSE(out.GetAt(0)->IsClosed());

    // The point lies 3 below the first leg, so that distance and side are used for the whole
    // polyline.
    EXPECT_TRUE(open->OffsetThroughPoint(out, CPoint2D(2, -3), true));
    ASSERT_EQ(out.GetSize(), 1);
    EXPECT_NEAR(out.GetAt(0)->GetExtents().bottom, -3.0, 1e-9);

    // A region's island goes the other way from its outline: both move into the material.
    auto region = SquareRegion(0, 0, 10);
    auto hole = entity_test::Polyline({{3, 3}, {3, 7}, {7, 7}, {7, 3}, {3, 3}});
    ASSERT_TRUE(AddIsland(*region, *hole, false, false, false));
    // The outline shrinks to 8 x 8 = 64 while the hole grows by 1: 16 for the hole, 16 for four 4
    // x 1 strips and pi for the corners give 32 + pi.
    EXPECT_TRUE(region->OffsetPiecesByDistance(out, -1.0, true));
    ASSERT_EQ(out.GetSize(), 2);
    EXPECT_NEAR(CCurve::GetPathArea(out.GetAt(0)->GetPath(1), true), 64.0, 1e-6);
    // The island grows to 6 x 6 with round corners.
    EXPECT_NEAR(CCurve::GetPathArea(out.GetAt(1)->GetPath(1), true), 32.0 + kPi, 1e-6);

    // This entity was never given a shape, so there are no pieces to offset and the call fails.
    auto text = std::make_unique<CCurve>(1);
    EXPECT_FALSE(text->OffsetPiecesByDistance(out, 1.0, true));
    auto xline = std::make_unique<CCurve>(1);
    // A ray cannot be offset through a point, even though the point (0, 1) lies clearly to one
    // side of it.
    xline->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Ray);
    EXPECT_FALSE(xline->OffsetThroughPoint(out, CPoint2D(0, 1), true));
}

}  // namespace
