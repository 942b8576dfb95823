// Moving one entity, the click tests on it, and the grip searches over its
// three grip families.

#include "EntityShapes.h"

#include "core/model/entities/CRegion.h"
#include "core/model/entities/CurvePick.h"
#include "core/model/kinds/dimension/DimensionKind.h"

#include "core/geometry/SortedArrays.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace entity_test;

namespace {

using PickTest = EntityOpsTest;

// Counter-clockwise square polyline of the given side at (x, y).
void SquarePath(CCurve& c, double x, double y, double s)
{
    // The last point repeats the first, so the path has four segments: 0 along the bottom, 1 on
    // the right, 2 on top and 3 on the left. The region cases below rely on this numbering, for
    // example (10, 5) on a side of 10 must report segment 1.
    c.BeginPolyline(x, y);
    c.AddPoint(x + s, y);
    c.AddPoint(x + s, y + s);
    c.AddPoint(x, y + s);
    c.AddPoint(x, y);
}

// A 10 x 10 region at the origin with a 3-segment triangle island.
std::unique_ptr<CCurve> RegionWithTriangleIsland()
{
    auto r = std::make_unique<CCurve>(7);
    CCurve outline(-1);
    SquarePath(outline, 0, 0, 10);
    // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and this helper
    // has to return the region.
    EXPECT_EQ(MakeRegion(*r, outline, true, false, false), 1);
    CCurve island(-1);
    // The long side runs from (6, 2) to (2, 6), along x + y = 8. So (4, 4) lies on that edge, (3,
    // 3) lies inside the hole and (8, 8) lies in the filled part of the region.
    island.BeginPolyline(2, 2);
    island.AddPoint(6, 2);
    island.AddPoint(2, 6);
    island.AddPoint(2, 2);
    EXPECT_EQ(AddIsland(*r, island, false, false, false), 1);
    return r;
}

// Fills the text record by hand instead of running the text layout, so the entity has a box
// outline but no laid-out letters. The pick test for texts depends on exactly that state.
std::unique_ptr<CCurve> TextAt(double x, double y)
{
    auto c = std::make_unique<CCurve>(3);
    auto d = std::make_unique<CTextData>();
    d->content = "Hi";
    d->insertPoint = CPoint2D(x, y);
    d->alignPoint = CPoint2D(x + 4, y);
    d->width = 4;
    d->style.height = 2;
    // Its box outline, as the text layout leaves it.
    c->BeginPolyline(x, y);
    c->AddPoint(x + 4, y);
    c->AddPoint(x + 4, y + 2);
    c->AddPoint(x, y + 2);
    c->AddPoint(x, y);
    c->kind = CurveKind::Text;
    c->record = std::move(d);
    return c;
}

using PickTestFn = std::function<bool(CCurve&, double x, double y, double tol)>;

// The kind's operations with a hit rule of the test's own.
class PickTestOps : public CKindOps {
public:
    explicit PickTestOps(PickTestFn fn) : m_fn(std::move(fn)) {}
    // Replaces the record's own hit test and nothing else; the other operations stay those of
    // CKindOps.
    bool HitsRecord(CCurve& c, double x, double y, double tol) const override { return m_fn(c, x, y, tol); }

private:
    PickTestFn m_fn;
};

// Keeps a pick test registered for the test's duration.
class ScopedPickTest {
public:
    // RegisterKindOps hands back the operations it displaces. They are held here until the
    // destructor registers them again, so a test's rule does not leak into later tests that use
    // the same kind.
    ScopedPickTest(int16_t kind, PickTestFn fn)
        : m_kind(kind), m_previous(RegisterKindOps(kind, std::make_unique<PickTestOps>(std::move(fn))))
    {
    }
    ~ScopedPickTest() { RegisterKindOps(m_kind, std::move(m_previous)); }
    // Each guard owns the one handle to the operations it displaced and must put them back exactly
    // once, so it cannot be copied.
    ScopedPickTest(const ScopedPickTest&) = delete;
    ScopedPickTest& operator=(const ScopedPickTest&) = delete;

private:
    int16_t m_kind;
    std::unique_ptr<CKindOps> m_previous;
};

}  // namespace

// --- move ---------------------------------------------------------------------------------------

TEST_F(PickTest, MoveShiftsPathsAndRecordsByKind)
{
    struct Case {
        std::string name;
        // A factory rather than an entity, because each case needs two equal ones: one to move and
        // one to stay as the reference.
        std::function<std::unique_ptr<CCurve>()> make;
    };
    const std::vector<Case> cases = {
        {"line", [] { return Line(0, 0, 4, 1); }},
        {"arc", [] { return Arc(1, 1, 2, 0.3, 1.2); }},
        {"circle", [] { return Circle(1, 2, 3); }},
        {"polyline", [] { return Square(1, 1, 2); }},
        {"spline",
         [] {
             auto c = std::make_unique<CCurve>(1);
             CPointList pts;
             pts.AddPoint(0, 0);
             pts.AddPoint(2, 3);
             pts.AddPoint(5, 1);
             EXPECT_TRUE(c->MakeSplineThroughPoints(&pts));
             return c;
         }},
        {"ellipse",
         [] {
             auto c = std::make_unique<CCurve>(1);
             c->MakeEllipse(2, 2, 4, 1, 0.4);
             return c;
         }},
        {"elliptical arc",
         [] {
             auto c = std::make_unique<CCurve>(1);
             c->MakeEllipticalArc(0, 0, 4, 2, 0.0, 0.5, 2.0, true, true);
             return c;
         }},
        {"point",
         [] {
             auto c = std::make_unique<CCurve>(1);
             c->SetAsPoint(3, 4, 0, 0, 1.0, "", 0.0);
             return c;
         }},
        // Never drawn: its outline does not exist until asked for.
        {"smart shape",
         [] {
             auto c = std::make_unique<CCurve>(1);
             EXPECT_TRUE(c->MakeSmartShapeRect(CPoint2D(1, 1), 4, 2, 0, 0.5, 0.5));
             return c;
         }},
        {"region", [] { return RegionWithTriangleIsland(); }},
        {"text", [] { return TextAt(1, 1); }},
    };
    // The two shifts differ in sign and size, so swapped axes or a lost sign would fail the
    // extents checks.
    const double dx = 3.5, dy = -2.0;
    for (const Case& c : cases) {
        std::unique_ptr<CCurve> moved = c.make();
        std::unique_ptr<CCurve> original = c.make();
        const CRect2D before = original->GetExtents();
        // Cleared after building, so that the check for 1 below shows the move setting the flag
        // and not a leftover from construction.
        moved->SetGeometryChanged(false);
        moved->MoveCurve(dx, dy);
        const CRect2D after = moved->GetExtents();
        EXPECT_NEAR(after.left, before.left + dx, 1e-9) << c.name;
        EXPECT_NEAR(after.right, before.right + dx, 1e-9) << c.name;
        EXPECT_NEAR(after.bottom, before.bottom + dy, 1e-9) << c.name;
        EXPECT_NEAR(after.top, before.top + dy, 1e-9) << c.name;
        EXPECT_EQ(moved->IsGeometryChanged(), 1) << c.name;
        // Moving must not turn an entity into another kind, for instance a circle into a plain
        // path.
        EXPECT_EQ(moved->GetKind(), original->GetKind()) << c.name;
    }
}

TEST_F(PickTest, MoveCarriesKindRecordPoints)
{
    auto region = RegionWithTriangleIsland();
    // The centroid taken before the move is compared with the stored reference point after it. The
    // check therefore also needs the stored point to start out at the centroid.
    const CPoint2D ref = GetRegionCentroid(*region);
    const CRect2D islandBox = GetIsland(*region, 0)->GetExtents();
    region->MoveCurve(10, 5);
    const CPoint2D movedRef = GetRegionData(*region)->referencePoint;
    EXPECT_NEAR(movedRef.x, ref.x + 10, 1e-9);
    EXPECT_NEAR(movedRef.y, ref.y + 5, 1e-9);
    // The island is a curve of its own with its own path, so it has to be shifted along with the
    // outline: its left edge goes from 2 to 12.
    EXPECT_NEAR(GetIsland(*region, 0)->GetExtents().left, islandBox.left + 10, 1e-9);

    auto text = TextAt(1, 1);
    text->MoveCurve(-1, 2);
    // Both text points must follow: the insert point goes from (1, 1) to (0, 3), and the align
    // point's x from 5 to 4.
    EXPECT_NEAR(text->GetTextData()->insertPoint.x, 0, 1e-12);
    EXPECT_NEAR(text->GetTextData()->insertPoint.y, 3, 1e-12);
    EXPECT_NEAR(text->GetTextData()->alignPoint.x, 4, 1e-12);

    CCurve shape(1);
    ASSERT_TRUE(shape.MakeSmartShapeRect(CPoint2D(0, 0), 4, 2, 0, 0, 0));
    shape.MoveCurve(1, 1);
    // The stored corners move, not just the outline derived from them: corner 0 goes from x = 0 to
    // 1, and corner 2 from y = 2 to 3.
    EXPECT_NEAR(shape.GetSmartShapeData()->corners.GetAt(0)->x, 1, 1e-12);
    EXPECT_NEAR(shape.GetSmartShapeData()->corners.GetAt(2)->y, 3, 1e-12);
}

TEST_F(PickTest, MoveOfAKindWithoutRecordGoesThroughItsHook)
{
    CCurve dim(1);
    dim.MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Line);
    // The kind is changed after the path is made, which leaves a dimension that has a drawn
    // segment but no record.
    dim.kind = CurveKind::LinearDim;
    double seen = 0.0;
    // Derives from the kind's real operations, so everything except the move hook behaves as usual
    // while it is registered.
    class SeeingMoveOps : public CLinearDimKindOps {
    public:
        explicit SeeingMoveOps(double& seen) : m_seen(seen) {}
        void MoveRecord(CCurve&, double dx, double) const override { m_seen = dx; }

    private:
        // A reference, so the const hook can write through it and the test can read the value
        // after the operations object is gone.
        double& m_seen;
    };
    auto previous = RegisterKindOps(CurveKind::LinearDim, std::make_unique<SeeingMoveOps>(seen));
    dim.MoveCurve(2.5, 0);
    // The registered object refers to the local variable seen, so it has to be taken out of the
    // registry before the test returns.
    RegisterKindOps(CurveKind::LinearDim, std::move(previous));
    EXPECT_EQ(seen, 2.5);
    // The replaced hook moves nothing, so this shift shows that MoveCurve moves the path itself,
    // besides calling the hook.
    EXPECT_NEAR(dim.GetExtents().left, 2.5, 1e-12);

    // An entity without path or record has nothing to move and must not be marked as changed.
    CCurve empty(1);
    empty.MoveCurve(1, 1);
    EXPECT_EQ(empty.IsGeometryChanged(), 0);
}

// --- pick tests ---------------------------------------------------------------------------------

TEST_F(PickTest, PointOnCurveByKind)
{
    auto line = Line(0, 0, 10, 0);
    auto region = RegionWithTriangleIsland();
    auto point = std::make_unique<CCurve>(1);
    point->SetAsPoint(5, 5, 0, 0, 1.0, "", 0.0);
    // With value5 at 2.0 the marker reaches far enough for a click 1.5 to the right of the point,
    // at 6.5, but not for one 2.5 away, at 7.5.
    point->GetPointData()->value5 = 2.0;
    struct Case {
        const char* name;
        CCurve* entity;
        double x, y, tol;
        // With a tolerance of 0.1, a wide click at y = 0.15 also probes y = 0.05, which is within
        // reach of the line. From y = 0.3 the nearest probe is at 0.2, still too far.
        bool wide;
        bool hit;
        // A value of -1 does not by itself mean a miss: a click in a region's filled area hits
        // without naming a segment. Island segments are numbered after the outline's, so the
        // triangle's are 4 to 6.
        int segment;
    };
    const Case cases[] = {
        {"line near", line.get(), 5, 0.05, 0.1, false, true, 0},
        {"line off", line.get(), 5, 0.5, 0.1, false, false, -1},
        // Wide mode tests the four points tol away, not the point itself.
        {"line wide above", line.get(), 5, 0.15, 0.1, true, true, 0},
        {"line wide far", line.get(), 5, 0.3, 0.1, true, false, -1},
        {"point within its marker", point.get(), 6.5, 5, 0.1, false, true, 0},
        {"point beyond its marker", point.get(), 7.5, 5, 0.1, false, false, -1},
        {"region outline", region.get(), 10, 5, 0.1, false, true, 1},
        {"region inside, far from outline", region.get(), 8, 8, 0.1, false, true, -1},
        {"region inside its island", region.get(), 3, 3, 0.1, false, false, -1},
        // Outline of 4 segments, then the island's second segment.
        {"region island edge", region.get(), 4, 4, 0.1, false, true, 5},
        {"region outside", region.get(), 12, 5, 0.1, false, false, -1},
    };
    for (const Case& c : cases) {
        // Neither output starts with a value the cases expect, so a call that left them unwritten,
        // even on a miss, would fail.
        int segment = 99;
        double param = 99.0;
        EXPECT_EQ(c.entity->IsPointOnCurve(c.x, c.y, c.tol, c.wide, &segment, &param), c.hit) << c.name;
        EXPECT_EQ(segment, c.segment) << c.name;
        // Without a segment there is no position along one, so the parameter must come back as 0,
        // also for the region hit inside its area.
        if (c.segment < 0) {
            EXPECT_EQ(param, 0.0) << c.name;
        }
    }
}

TEST_F(PickTest, KindsOfOtherCodeAreHitByTheirOwnRule)
{
    // A dimension: its drawn path first, then its own test.
    CCurve dim(4);
    dim.MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
    dim.kind = CurveKind::LinearDim;
    EXPECT_TRUE(dim.IsPointOnCurve(5, 0, 0.1));
    // The point is 3 away from the drawn segment, and the rule registered for the kind does not
    // accept it either.
    EXPECT_FALSE(dim.IsPointOnCurve(5, 3, 0.1));
    // A text without letters laid out is never hit, even on its box outline.
    auto text = TextAt(0, 0);
    EXPECT_FALSE(text->IsPointOnCurve(0, 1, 0.1));
    {
        // The rule accepts anything above y = 2, so (5, 3) becomes a hit although it is off the
        // path, while (5, 1) fails both tests.
        ScopedPickTest box(CurveKind::LinearDim, [](CCurve&, double, double y, double) { return y > 2.0; });
        EXPECT_TRUE(dim.IsPointOnCurve(5, 3, 0.1));
        EXPECT_FALSE(dim.IsPointOnCurve(5, 1, 0.1));
    }
    // Once the scope has ended, the earlier operations are registered again and the same click
    // misses as before.
    EXPECT_FALSE(dim.IsPointOnCurve(5, 3, 0.1));
    // An insert decides inside its grown extents only.
    CCurve insert(5);
    // The diagonal gives the insert extents from (0, 0) to (10, 10). The click at (3, 7) is far
    // from the segment itself, so its hit has to come from the rule.
    insert.MakeSegment(CPoint2D(0, 0), CPoint2D(10, 10), CurveKind::Line);
    insert.kind = CurveKind::Insert;
    ScopedPickTest shows(CurveKind::Insert, [](CCurve&, double, double, double) { return true; });
    EXPECT_TRUE(insert.IsPointOnCurve(3, 7, 0.1));
    // The rule answers true everywhere, so this miss shows that the extents are checked too: x =
    // 12 lies beyond 10 plus the tolerance.
    EXPECT_FALSE(insert.IsPointOnCurve(12, 7, 0.1));
}

TEST_F(PickTest, SelectableVerticesAndDrawnFlag)
{
    namespace K = CurveKind;
    for (int16_t k = 1; k <= 28; ++k) {
        // The entity has neither path nor record, so the answer has to follow from the kind alone.
        CCurve c(1);
        c.kind = k;
        const bool expected = k == K::Line || k == K::Arc || k == K::Polyline || k == K::Spline || k == K::Region ||
                              k == K::MultilineText || k == K::Leader;
        EXPECT_EQ(HasSelectableVertices(c), expected) << k;
    }
    CCurve c(1);
    EXPECT_FALSE(c.IsDrawnInView());
    c.SetDrawnInView(true);
    EXPECT_TRUE(c.IsDrawnInView());
    // Compared as a whole value, so setting the flag must not touch any other bit.
    EXPECT_EQ(c.flags, CurveFlag::Drawn);
    c.SetDrawnInView(false);
    EXPECT_EQ(c.flags, 0);
}

// --- candidates and grips -----------------------------------------------------------------------

TEST(CandidatePoint, BoxThenDistance)
{
    struct Case {
        const char* name;
        // best holds a squared distance: (0.5, 0.5) gives 0.5, which beats 1.0. The tolerance is a
        // limit per axis, so (0.9, 0.9) passes a tolerance of 1.0 although it is about 1.27 away.
        double tol, cx, cy, best;
        bool taken;
    };
    const Case cases[] = {
        {"inside box, nearer", 1.0, 0.5, 0.5, 1.0, true},
        {"outside box on x", 1.0, 1.5, 0.0, 100.0, false},
        // The box test comes first even when the distance would do.
        {"box corner beyond tol", 1.0, 0.9, 0.9, 100.0, true},
        {"not nearer than best", 1.0, 0.5, 0.5, 0.5, false},
        {"equal to best is refused", 1.0, 0.5, 0.5, 0.5 * 0.5 * 2, false},
        {"no box for tol 0", 0.0, 50.0, 0.0, 1e9, true},
    };
    for (const Case& c : cases) {
        // No candidate has a coordinate of -7, so an output still at -7 proves that a refused
        // candidate wrote nothing.
        double best = c.best, ox = -7, oy = -7;
        const bool taken = OfferCandidatePoint(c.tol, c.cx, c.cy, 0.0, 0.0, best, ox, oy);
        EXPECT_EQ(taken, c.taken) << c.name;
        if (taken) {
            EXPECT_EQ(ox, c.cx) << c.name;
            EXPECT_DOUBLE_EQ(best, SquaredDistance(0, 0, c.cx, c.cy)) << c.name;
        } else {
            EXPECT_EQ(ox, -7) << c.name;
            EXPECT_EQ(best, c.best) << c.name;
        }
    }
}

TEST(GripSearch, NearestOverTheFamilies)
{
    CPointList first, second, third;
    first.AddPoint(0, 0);
    first.AddPoint(1, 0);
    second.AddPoint(0.5, 0);
    third.AddPoint(0.45, 0.05);
    // Inactive grips keep their index but are never hit.
    third.AddPoint(0.5, 0.0, 0);
    const GripFamilies all{&first, &second, &third};

    // The click lies exactly on the second family's grip. The first family's grips are 0.5 away,
    // outside the tolerance, and the active third-family grip is farther than the second's, so
    // just one index is set.
    GripSearchResult r = FindGripInFamilies(all, 0.5, 0.0, 0.2);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.first, -1);
    EXPECT_EQ(r.second, 0);
    EXPECT_EQ(r.third, -1);
    EXPECT_EQ(r.x, 0.5);

    // The second family's grip is taken at a squared distance of 0.0032, then the third's at
    // 0.0002. The later take does not clear the earlier index, so both read 0.
    r = FindGripInFamilies(all, 0.46, 0.04, 0.2);
    EXPECT_EQ(r.second, 0);
    EXPECT_EQ(r.third, 0);  // the last family set names the nearest

    r = FindGripInFamilies(all, 0.95, 0.0, 0.2);
    EXPECT_EQ(r.first, 1);
    EXPECT_EQ(r.second, -1);

    // A tolerance of 0 finds nothing here even though the click is right on a grip, unlike
    // OfferCandidatePoint, where 0 lifts the box limit.
    EXPECT_FALSE(FindGripInFamilies(all, 0.5, 0.0, 0.0).found);
    // Without a first family the second is not asked.
    const GripFamilies noFirst{nullptr, &second, nullptr};
    EXPECT_FALSE(FindGripInFamilies(noFirst, 0.5, 0.0, 0.2).found);
}

TEST(GripSearch, CollectedHitsPerFamily)
{
    CPointList first, second, third;
    first.AddPoint(0, 0);
    first.AddPoint(0, 0);  // a closing vertex listed again
    first.AddPoint(5, 5);
    second.AddPoint(0.01, 0);
    third.AddPoint(0.02, 0);
    // Counts how often the second family is asked for, which shows that it is built on demand and
    // not up front.
    int built = 0;
    auto buildSecond = [&]() -> const CPointList* {
        ++built;
        return &second;
    };

    GripHitLists h = CollectGripHitsInFamilies(&first, buildSecond, &third, false, 0, 0, 0.1);
    // Both grips at the origin are listed although the second is no nearer than the first, so ties
    // within the family are collected.
    EXPECT_EQ(h.first, (std::vector<int32_t>{0, 1}));
    EXPECT_TRUE(h.second.empty());
    EXPECT_EQ(built, 0);
    // The third family is offered against the best left by the first.
    EXPECT_TRUE(h.third.empty());

    // A spline offers its second family even after a first-family take; a
    // second-family take replaces the last first-family one.
    h = CollectGripHitsInFamilies(&first, buildSecond, nullptr, true, 0.01, 0, 0.1);
    EXPECT_EQ(built, 1);
    // Both origin grips are collected first, at 0.01 from the click. The second family's grip at
    // distance 0 then replaces the last of them, leaving index 0.
    EXPECT_EQ(h.first, (std::vector<int32_t>{0}));
    EXPECT_EQ(h.second, (std::vector<int32_t>{0}));

    // Nothing of the first family near: the second and third are asked.
    h = CollectGripHitsInFamilies(&first, buildSecond, &third, false, 0.015, 0, 0.006);
    EXPECT_TRUE(h.first.empty());
    // The origin grips are 0.015 away, beyond the tolerance of 0.006. The second and third grips
    // both lie 0.005 from the click, and the third, being no nearer, is not added.
    EXPECT_EQ(h.second, (std::vector<int32_t>{0}));
    EXPECT_TRUE(h.third.empty());
    // Now the second grip is 0.01 away and out of reach, while the third is hit exactly.
    h = CollectGripHitsInFamilies(&first, buildSecond, &third, false, 0.02, 0, 0.006);
    EXPECT_EQ(h.third, (std::vector<int32_t>{0}));
    EXPECT_EQ(h.x, 0.02);

    // No first family at all: the second family is skipped.
    h = CollectGripHitsInFamilies(nullptr, buildSecond, nullptr, false, 0.01, 0, 0.1);
    EXPECT_TRUE(h.second.empty());
}

TEST(GripSearch, WindowPicksAndToggles)
{
    CPointList grips;
    grips.AddPoint(0, 0);
    grips.AddPoint(5, 5);
    grips.AddPoint(1, 1, 0);     // inactive
    grips.AddPoint(10.0005, 2);  // within the window's containment tolerance
    // Spans x from -1 to 10 and y from -1 to 3, so (5, 5) is outside and 10.0005 is just past the
    // right edge.
    const CRect2D window(-1, 3, 10, -1);
    CSelectedGripArray set;
    SelectGripsInWindowRect(grips, 4, window, false, set);
    ASSERT_EQ(set.GetSize(), 2);
    EXPECT_EQ(set.GetAt(0)->gripIndex, 0);
    // The index is the position in the full grip list, so the skipped and inactive grips before it
    // still count.
    EXPECT_EQ(set.GetAt(1)->gripIndex, 3);
    // Without toggling, grips already in the set are not added a second time.
    SelectGripsInWindowRect(grips, 4, window, false, set);
    EXPECT_EQ(set.GetSize(), 2);
    // With toggling, a grip in the window that is already in the set is taken out, so the same
    // window empties it.
    SelectGripsInWindowRect(grips, 4, window, true, set);
    EXPECT_EQ(set.GetSize(), 0);
}

// The box test that skips far entities follows every change of the path:
// a moved line, a polyline grown by a vertex, a changed grip, a wide pick.
TEST(PickBox, HitsFollowTheChangedPath)
{
    CCurve line(1);
    line.MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
    EXPECT_TRUE(line.IsPointOnCurve(5, 0.05, 0.1));
    EXPECT_FALSE(line.IsPointOnCurve(5, 0.2, 0.1));
    EXPECT_FALSE(line.IsPointOnCurve(10.2, 0, 0.1));
    line.MoveCurve(0, 50);
    // The clicks before the move have already used the box, so a box kept from then would wrongly
    // accept the old place and refuse the new one.
    EXPECT_FALSE(line.IsPointOnCurve(5, 0, 0.1));
    EXPECT_TRUE(line.IsPointOnCurve(5, 50, 0.1));
    // The new end lies outside the moved line's box, which spans x from 0 to 10 at y = 50, so the
    // next hit needs the box to be rebuilt.
    line.MoveGripPoint(20, 60, 1);
    EXPECT_TRUE(line.IsPointOnCurve(20, 60, 0.1));
    // The click is 0.15 past the end, beyond a box grown by a single tolerance. A wide pick also
    // probes 0.1 to the left, at 20.05, so its box has to allow for twice the tolerance.
    EXPECT_TRUE(line.IsPointOnCurve(20.15, 60, 0.1, true));

    CCurve polyline(2);
    polyline.BeginPolyline(0, 0);
    polyline.AddPoint(10, 0);
    // Tested before the second vertex is added, so a box computed for the flat first segment would
    // still be in place if adding a point did not renew it.
    EXPECT_FALSE(polyline.IsPointOnCurve(10, 5, 0.1));
    polyline.AddPoint(10, 10);
    EXPECT_TRUE(polyline.IsPointOnCurve(10, 5, 0.1));

    CCurve circle(3);
    circle.MakeCircle(0, 0, 5);
    // The extents end at y = -5, so this hit 0.05 below them needs the box grown by the tolerance;
    // 0.2 below is out of reach.
    EXPECT_TRUE(circle.IsPointOnCurve(0, -5.05, 0.1));
    EXPECT_FALSE(circle.IsPointOnCurve(0, -5.2, 0.1));
}
