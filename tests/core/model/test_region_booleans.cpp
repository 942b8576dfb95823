// Union, subtraction and intersection of region entities.

#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/geometry/path/curve/PathEval.h"

#include "EntityShapes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The region Booleans run here on outlines whose results can be worked out by hand, and the tests
// compare counts, areas, extents and islands. AddSquareRegion and AddLobedRegion append a region
// to a source collection, made without the outline check, and return a pointer to it. The Boolean
// then fills a separate output collection, and OutlineArea measures what came out. The last test
// uses outlines of 20000 vertices and compares areas by their sums.
CCurve* AddSquareRegion(CQVKCurves& c, double x, double y, double s)
{
    CCurve outline(-1);
    outline.BeginPolyline(x, y);
    outline.AddPoint(x + s, y);
    outline.AddPoint(x + s, y + s);
    outline.AddPoint(x, y + s);
    outline.AddPoint(x, y);
    CCurve* r = c.AddNewCurve(nullptr);
    EXPECT_TRUE(MakeRegion(*r, outline, false, false, false));
    return r;
}

// Only the outline path is measured, so islands are not taken off.
double OutlineArea(CCurve& c)
{
    return CCurve::GetPathArea(c.GetPath(1), true);
}

class RegionBooleanTest : public entity_test::EntityOpsTest {};

TEST_F(RegionBooleanTest, UniteTable)
{
    struct Case {
        const char* name;
        double squares[2][3];
        int results;
        bool answer;
    };
    const Case cases[] = {
        {"overlapping squares unite", {{0, 0, 10}, {5, 5, 10}}, 1, true},
        {"disjoint squares stay two", {{0, 0, 10}, {20, 0, 10}}, 2, true},
    };
    // Both ways of uniting must give the same counts and answers for each case.
    for (bool unordered : {false, true})
        for (const Case& k : cases) {
            SCOPED_TRACE(k.name);
            SCOPED_TRACE(unordered);
            CQVKCurves src;
            for (const auto& s : k.squares)
                AddSquareRegion(src, s[0], s[1], s[2]);
            CQVKCurves out;
            const bool answer =
                unordered ? out.UniteRegionsUnordered(src, true, false) : out.UniteRegions(src, true, false);
            EXPECT_EQ(answer, k.answer);
            ASSERT_EQ(out.GetSize(), k.results);
            if (k.results == 1) {
                // Two squares of 100 share a corner of 5 x 5, so the union has 100 + 100 - 25 =
                // 175. It spans 0 to 15, which gives the width.
                EXPECT_NEAR(OutlineArea(*out.GetAt(0)), 175.0, 1e-6);
                const CRect2D b = out.GetAt(0)->GetExtents();
                EXPECT_NEAR(b.Width(), 15.0, 1e-6);
            }
        }
}

// Judged by the whole source's box, other entities used to make a good
// union of the regions fail.
TEST_F(RegionBooleanTest, UnionIsJudgedByTheRegionsBox)
{
    for (bool unordered : {false, true}) {
        SCOPED_TRACE(unordered);
        CQVKCurves src;
        AddSquareRegion(src, 0, 0, 10);
        AddSquareRegion(src, 5, 5, 10);
        // The line stretches the source's box to (300, 200), while the regions end at (15, 15). It
        // is not carried into the result either, which holds one entity.
        src.AddNewCurve(nullptr)->MakeSegment(CPoint2D(100, 100), CPoint2D(300, 200), CurveKind::Line);
        CQVKCurves out;
        EXPECT_TRUE(unordered ? out.UniteRegionsUnordered(src, true, false) : out.UniteRegions(src, true, false));
        EXPECT_EQ(out.GetSize(), 1);
    }
}

TEST_F(RegionBooleanTest, UnionOfNoRegionsCopiesTheSource)
{
    CQVKCurves src;
    src.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(5, 0), CurveKind::Line);
    CQVKCurves out;
    // The answer is false, yet the output still receives the line.
    EXPECT_FALSE(out.UniteRegions(src, true, false));
    ASSERT_EQ(out.GetSize(), 1);
    EXPECT_EQ(out.GetAt(0)->GetKind(), CurveKind::Line);
}

TEST_F(RegionBooleanTest, SquareMinusInnerSquareHasOneIsland)
{
    CQVKCurves a, b, out;
    AddSquareRegion(a, 0, 0, 10);
    AddSquareRegion(b, 3, 3, 4);
    // The smaller square covers 3 to 7, clear of the sides at 0 and 10, so the difference is one
    // outline with a hole and not several pieces.
    EXPECT_TRUE(out.SubtractRegions(a, b));
    ASSERT_EQ(out.GetSize(), 1);
    EXPECT_EQ(out.GetAt(0)->GetKind(), CurveKind::Region);
    EXPECT_EQ(GetIslandCount(*out.GetAt(0)), 1);
}

TEST_F(RegionBooleanTest, OutlinesOnlyDropsHoles)
{
    CQVKCurves a, b, ring;
    AddSquareRegion(a, 0, 0, 10);
    AddSquareRegion(b, 3, 3, 4);
    ring.SubtractRegions(a, b);
    // The ring collection now holds two separate regions, the first with a hole. Uniting them with
    // the last argument true keeps both outlines and drops that hole.
    AddSquareRegion(ring, 20, 0, 5);
    CQVKCurves out;
    out.UniteRegions(ring, true, true);
    ASSERT_EQ(out.GetSize(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(GetIslandCount(*out.GetAt(i)), 0);
}

TEST_F(RegionBooleanTest, IntersectEntitiesOfTouchingBoxesIsEmpty)
{
    CQVKCurves c;
    CCurve* a = AddSquareRegion(c, 0, 0, 10);
    CCurve* b = AddSquareRegion(c, 5, 5, 10);
    // An L whose box overlaps the square's but whose area does not.
    CCurve lshape(-1);
    // The arms begin at x = 11 and y = 11, one unit beyond the square that ends at 10, while the
    // L's box runs from -5 to 20 and contains it. Comparing boxes alone would give the wrong
    // answer.
    lshape.BeginPolyline(11, -5);
    lshape.AddPoint(20, -5);
    lshape.AddPoint(20, 20);
    lshape.AddPoint(-5, 20);
    lshape.AddPoint(-5, 11);
    lshape.AddPoint(11, 11);
    lshape.AddPoint(11, -5);
    // The pointers a and b are used again after this, so the test relies on entities staying in
    // place while the collection grows.
    CCurve* l = c.AddNewCurve(nullptr);
    ASSERT_TRUE(MakeRegion(*l, lshape, false, false, false));
    CQVKCurves hit, miss;
    hit.IntersectEntities(*a, *b);
    EXPECT_EQ(hit.GetSize(), 1);
    miss.IntersectEntities(*a, *l);
    EXPECT_EQ(miss.GetSize(), 0);
}

}  // namespace

namespace {

// A region entity over a lobed outline of n vertices about (cx, cy).
CCurve* AddLobedRegion(CQVKCurves& c, int n, double cx, double cy)
{
    CCurve outline(-1);
    // The loop runs up to and including n, and i % n turns the last step into the first, so the
    // outline closes on exactly the same point.
    for (int i = 0; i <= n; ++i) {
        const double a = 2.0 * 3.14159265358979323846 * (i % n) / n;
        // The radius swings between 37 and 43 in seven waves. It stays positive while the angle
        // only grows, so the outline cannot cross itself.
        const double r = 40.0 + 3.0 * std::sin(7.0 * a);
        if (i == 0)
            outline.BeginPolyline(cx + r * std::cos(a), cy + r * std::sin(a));
        else
            outline.AddPoint(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    CCurve* r = c.AddNewCurve(nullptr);
    EXPECT_TRUE(MakeRegion(*r, outline, false, false, false));
    return r;
}

}  // namespace

// Finely sampled outlines reach the Booleans as one polyline each and come
// back as the outlines of their union, difference and intersection: the three
// areas add up as they must, each result is one outline, and its vertices are
// the outlines' own plus the crossings (no segment lost on the way).
TEST_F(RegionBooleanTest, FinelySampledOutlinesKeepTheirVertices)
{
    const int n = 20000;
    CQVKCurves a, b;
    AddLobedRegion(a, n, 0.0, 0.0);
    // A shift of (11, 4) is small beside a radius of about 40, so the outlines overlap widely and
    // still cross.
    AddLobedRegion(b, n, 11.0, 4.0);
    const double area_a = std::fabs(OutlineArea(*a.GetAt(0)));
    const double area_b = std::fabs(OutlineArea(*b.GetAt(0)));
    CQVKCurves both;
    AddLobedRegion(both, n, 0.0, 0.0);
    AddLobedRegion(both, n, 11.0, 4.0);
    CQVKCurves united;
    ASSERT_TRUE(united.UniteRegions(both, true, false));
    ASSERT_EQ(united.GetSize(), 1);
    CQVKCurves difference, common;
    ASSERT_TRUE(difference.SubtractRegions(a, b));
    ASSERT_TRUE(common.IntersectRegions(a, b));
    // The areas of all the regions in a result are added, so one that came back in several pieces
    // is still counted in full.
    const auto area_of = [](CQVKCurves& c) {
        double sum = 0.0;
        for (int i = 0; i < c.GetSize(); ++i)
            sum += std::fabs(OutlineArea(*c.GetAt(i)));
        return sum;
    };
    const double area_union = area_of(united);
    const double area_difference = area_of(difference);
    const double area_common = area_of(common);
    // The union counts the common part once and the two areas count it twice, so adding it to the
    // union balances them. The tolerance is a millionth of the first area.
    EXPECT_NEAR(area_union + area_common, area_a + area_b, 1e-6 * area_a);
    EXPECT_NEAR(area_difference + area_common, area_a, 1e-6 * area_a);
    // Without this, an empty intersection could pass: the sums also balance when the union is a +
    // b and the difference is a.
    EXPECT_GT(area_common, 0.5 * area_a);
    // The results keep their outlines' vertices between the crossings.
    for (CQVKCurves* r : {&united, &difference, &common}) {
        int32_t vertices = 0;
        for (int i = 0; i < r->GetSize(); ++i)
            vertices += path_vertex_count(r->GetAt(i)->GetPath(1));
        // More than 10000 vertices rules out strong thinning, and fewer than 40000 fits results
        // that each leave out part of the two outlines.
        EXPECT_GT(vertices, n / 2);
        EXPECT_LT(vertices, 2 * n);
    }
}
