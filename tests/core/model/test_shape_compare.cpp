// Whether two regions are the same part: placement, start vertex and
// direction do not matter; outline, bulges and islands in order do.

#include "EntityShapes.h"

#include "core/model/entities/CRegion.h"
#include "core/model/entities/ShapeCompare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace entity_test;

namespace {

using Ring = std::vector<std::pair<double, double>>;

// A closed polyline through the points; bulge, when given, is the closing
// segment's (the last point back to the first).
std::unique_ptr<CCurve> Ring_(const Ring& pts, double closingBulge = 0.0)
{
    // Starts as an open path through the points; the two branches below differ only in how they
    // return to the first point.
    auto c = std::make_unique<CCurve>(1);
    c->BeginPolyline(pts[0].first, pts[0].second);
    for (std::size_t i = 1; i < pts.size(); ++i)
        c->AddPoint(pts[i].first, pts[i].second);
    if (closingBulge == 0.0) {
        c->AddPoint(pts[0].first, pts[0].second);
    } else {
        // A vertex's bulge shapes the segment that leaves it, so the closing segment takes its
        // bulge from the last listed point. The start point is then repeated with bulge 0, since
        // no segment leaves it.
        std::vector<PathVertex> v = PolylineVertexList(c->GetPath(1));
        v.back().bulge = closingBulge;
        v.push_back({pts[0].first, pts[0].second, 0.0});
        c->path.reset(PolylinePathOf(v));
    }
    return c;
}

std::unique_ptr<CCurve> RegionOf(const Ring& outline, std::vector<Ring> islands = {}, double closingBulge = 0.0)
{
    auto r = std::make_unique<CCurve>(1);
    auto o = Ring_(outline, closingBulge);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void and
    // this one returns the region.
    EXPECT_EQ(MakeRegion(*r, *o, false, false, false), 1);
    for (const Ring& i : islands) {
        auto island = Ring_(i);
        // Islands go in one by one in the given order, and that order is part of what the
        // comparison sees. The closing bulge goes to the outline alone.
        EXPECT_EQ(AddIsland(*r, *island, false, false, false), 1);
    }
    return r;
}

Ring Moved(Ring r, double dx, double dy)
{
    for (auto& [x, y] : r) {
        x += dx;
        y += dy;
    }
    return r;
}

// Counter-clockwise and without a repeated first point, because Ring_ closes the ring itself. The
// closing side is the left one, from (0, 20) to (0, 0).
const Ring kRect = {{0, 0}, {40, 0}, {40, 20}, {0, 20}};
// The same rectangle moved by (100, 50), drawn clockwise from its upper right corner.
const Ring kRectMovedBackwards = {{140, 70}, {140, 50}, {100, 50}, {100, 70}};
// The two holes differ in size, 5 by 5 and 10 by 10, so swapping them gives a region that really
// differs position by position.
const Ring kHoleA = {{5, 5}, {10, 5}, {10, 10}, {5, 10}};
const Ring kHoleB = {{20, 5}, {30, 5}, {30, 15}, {20, 15}};

TEST(ShapeCompare, RegionsTable)
{
    struct Case {
        const char* name;
        Ring a;
        std::vector<Ring> aIslands;
        Ring b;
        std::vector<Ring> bIslands;
        double bClosingBulge;
        bool same;
    };
    // The two bowed cases need opposite signs: kRect runs counter-clockwise and
    // kRectMovedBackwards clockwise, so -0.2 on one and 0.2 on the other both bend inwards. The
    // vertex count case adds (20, 0) on a straight side, which leaves the outline as drawn
    // unchanged and still has to count as different.
    const std::vector<Case> cases = {
        {"identical", kRect, {}, kRect, {}, 0.0, true},
        {"moved, backwards, another start", kRect, {}, kRectMovedBackwards, {}, 0.0, true},
        {"closing side bowed inwards", kRect, {}, kRect, {}, -0.2, false},
        {"moved closing side bowed inwards", kRect, {}, kRectMovedBackwards, {}, 0.2, false},
        {"other size", kRect, {}, {{0, 0}, {40, 0}, {40, 21}, {0, 21}}, {}, 0.0, false},
        {"other vertex count", kRect, {}, {{0, 0}, {20, 0}, {40, 0}, {40, 20}, {0, 20}}, {}, 0.0, false},
        {"same islands moved",
         kRect,
         {kHoleA, kHoleB},
         Moved(kRect, 7, -3),
         {Moved(kHoleA, 7, -3), Moved(kHoleB, 7, -3)},
         0.0,
         true},
        {"islands listed in another order", kRect, {kHoleA, kHoleB}, kRect, {kHoleB, kHoleA}, 0.0, false},
        {"island moved inside", kRect, {kHoleA}, kRect, {Moved(kHoleA, 1, 0)}, 0.0, false},
        {"island missing", kRect, {kHoleA}, kRect, {}, 0.0, false},
    };
    for (const Case& c : cases) {
        auto a = RegionOf(c.a, c.aIslands);
        auto b = RegionOf(c.b, c.bIslands, c.bClosingBulge);
        // Taken before either call, so a comparison that reversed or shifted a ring in place would
        // show up in the exact checks below.
        const std::vector<PathVertex> before = PolylineVertexList(b->GetPath(1));
        EXPECT_EQ(IsSameRegionShape(*a, *b, 1e-6), c.same) << c.name;
        // Both ways round.
        EXPECT_EQ(IsSameRegionShape(*b, *a, 1e-6), c.same) << c.name << " (swapped)";
        // The other region is not changed.
        const std::vector<PathVertex> after = PolylineVertexList(b->GetPath(1));
        // Must stop the test on a mismatch, or the loop would index before past its end.
        ASSERT_EQ(after.size(), before.size()) << c.name;
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].x, before[i].x) << c.name;
            EXPECT_EQ(after[i].bulge, before[i].bulge) << c.name;
        }
    }
}

TEST(ShapeCompare, OnlyRegionsCompare)
{
    auto r = RegionOf(kRect);
    auto p = Ring_(kRect);
    EXPECT_FALSE(IsSameRegionShape(*r, *p, 1e-6));
    // Even a polyline compared with itself is refused, so the answer depends on the kind and not
    // just on equal outlines.
    EXPECT_FALSE(IsSameRegionShape(*p, *p, 1e-6));
}

TEST(ShapeCompare, ExtentSizesWithinTheTolerance)
{
    auto a = Square(0, 0, 10);
    // The sides differ by 0.5 and the places by 50, so only size can matter. A tolerance of
    // exactly 0.5 still passes, which makes the bound inclusive.
    auto b = Square(50, 50, 10.5);
    EXPECT_FALSE(HasSameExtentSize(*a, *b, 0.4));
    EXPECT_TRUE(HasSameExtentSize(*a, *b, 0.5));
}

}  // namespace
