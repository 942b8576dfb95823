// The steps that tidy the routes of modes 1 and 2 on small hand-made paths:
// links between neighbouring parts below the level, climbs merged where they
// run side by side, and level runs of routes lined up across levels.

#include "cam/hotwire/CCuttingPath.h"
#include "core/geometry/PointDistance.h"
#include "core/model/entities/CCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Points = std::vector<CPoint2D>;

CCurve& AddElement(CQVKCurves& path, const Points& points, int32_t role, int32_t bubble, int32_t level)
{
    CCurve& c = *path.GetAt(path.AppendEmptyCurve());
    c.BeginPolylineSized(points[0].x, points[0].y, static_cast<int>(points.size()) + 2);
    for (std::size_t i = 1; i < points.size(); ++i)
        c.AddPoint(points[i].x, points[i].y);
    c.CutAttributes().role = role;
    c.CutAttributes().bubble = bubble;
    c.CutAttributes().level = level;
    return c;
}

Points Vertices(CCurve& c)
{
    CPointList v;
    c.GetVertices(v);
    Points out;
    for (const auto& p : v)
        out.emplace_back(p->x, p->y);
    return out;
}

std::string Text(const Points& points)
{
    std::ostringstream out;
    for (const CPoint2D& p : points)
        out << "(" << p.x << ", " << p.y << ") ";
    return out.str();
}

void ExpectVertices(CCurve& c, const Points& expected, const std::string& name)
{
    const Points got = Vertices(c);
    ASSERT_EQ(got.size(), expected.size()) << name << ": " << Text(got);
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_LT(PointDistance(got[i], expected[i]), 1e-3) << name << " vertex " << i << ": " << Text(got);
}

// A part in the way of the routes: an outer bubble of the level whose inner
// safe region is the rectangle.
void AddObstacle(CCuttingPath& path, double left, double bottom, double right, double top, int level)
{
    CCuttingBubble& b = path.AddBubble();
    b.m_outer = 1;
    b.m_level = level;
    b.m_innerSafeRegion = std::make_unique<CCurve>(-1);
    b.m_innerSafeRegion->BeginPolyline(left, bottom);
    b.m_innerSafeRegion->AddPoint(right, bottom);
    b.m_innerSafeRegion->AddPoint(right, top);
    b.m_innerSafeRegion->AddPoint(left, top);
    b.m_innerSafeRegion->AddPoint(left, bottom);
}

struct Rect {
    double left, bottom, right, top;
};

// Parts in a row on one level whose routes run straight up to the level at
// 100: part k comes down at x = 20 k to its bottom, is cut, and climbs at
// x = 20 k + 5 from the same bottom.
void AddRow(CQVKCurves& path, const std::vector<double>& bottoms)
{
    for (std::size_t k = 0; k < bottoms.size(); ++k) {
        const double x = 20.0 * static_cast<double>(k), b = bottoms[k];
        const int32_t bubble = static_cast<int32_t>(k);
        AddElement(path, {{x, 100}, {x, b}}, PathRole::Descent, bubble, 0);
        AddElement(path, {{x, b}, {x + 5, b}, {x + 5, b - 5}, {x, b - 5}, {x, b}}, path.GetSize(), bubble, 0);
        AddElement(path, {{x + 5, b}, {x + 5, 100}}, PathRole::Ascent, bubble, 0);
    }
}

}  // namespace

TEST(FinalPathRoutes, LinksBetweenPartsLineUpWithAnEarlierLinkWithinFive)
{
    // The lowest link of a climb is at its third spread point: from bottom 0,
    // 20 points over 100 put it at 10.5263; from 2 at 12.8889, from 3.5 at
    // 14.2222, from 4 at 14.6667, from 4.3 at 14.9333, from 8 at 18.8235.
    struct Case {
        const char* name;
        std::vector<double> bottoms;
        std::vector<Rect> obstacles;
        std::vector<double> heights;  // of the links, in path order
    };
    const Case cases[] = {
        {"the first link has no earlier one", {0, 0}, {}, {10.5263}},
        {"within 5 above an earlier link: moved down to it", {0, 2, 0}, {}, {10.5263, 10.5263}},
        {"within 5 below an earlier link: moved up to it", {2, 0, 0}, {}, {12.8889, 12.8889}},
        {"more than 5 from it: kept", {0, 8, 0}, {}, {10.5263, 18.8235}},
        {"the next route ends above the earlier height: kept", {0, 4, 12}, {}, {10.5263, 14.6667}},
        {"a part between the routes at the earlier height: kept", {0, 2, 0}, {{28, 8, 36, 12}}, {10.5263, 12.8889}},
        {"two earlier heights within 5: the nearer, above", {0, 8, 4.3, 0}, {}, {10.5263, 18.8235, 18.8235}},
        {"two earlier heights within 5: the nearer, below", {0, 8, 3.5, 0}, {}, {10.5263, 18.8235, 10.5263}},
    };
    for (const Case& c : cases) {
        CCuttingPath engine;
        CQVKCurves path;
        AddRow(path, c.bottoms);
        for (const Rect& r : c.obstacles)
            AddObstacle(engine, r.left, r.bottom, r.right, r.top, 0);
        EXPECT_TRUE(engine.ConnectBubbles(path)) << c.name;
        std::vector<double> heights;
        for (int i = 0; i + 1 < path.GetSize(); ++i) {
            CCurve& a = *path.GetAt(i);
            CCurve& d = *path.GetAt(i + 1);
            if (a.GetCutAttributes().role != PathRole::Ascent)
                continue;
            ASSERT_EQ(d.GetCutAttributes().role, PathRole::Descent) << c.name;
            const Points up = Vertices(a), down = Vertices(d);
            // A link: the climb stops where the next descent starts, and the
            // wire crosses level to the next route.
            ASSERT_GE(down.size(), 3u) << c.name << " after element " << i;
            EXPECT_LT(PointDistance(up.back(), down[0]), 1e-7) << c.name;
            EXPECT_NEAR(down[1].y, down[0].y, 1e-9) << c.name;
            EXPECT_NEAR(up.back().x, a.GetExtents().left, 1e-9) << c.name << ": the climb keeps its line";
            EXPECT_NEAR(down[1].x, d.GetExtents().right, 1e-9) << c.name << ": the descent keeps its line";
            heights.push_back(down[0].y);
        }
        ASSERT_EQ(heights.size(), c.heights.size()) << c.name;
        for (std::size_t k = 0; k < heights.size(); ++k)
            EXPECT_NEAR(heights[k], c.heights[k], 1e-4) << c.name << " link " << k;
    }
}

TEST(FinalPathRoutes, ClimbsSideBySideMergeWhereTheStepAcrossIsFree)
{
    // P climbs at x = 0 from 0 to 40 (10 points, every 4.4444); a taller
    // climb beside it from -20 to 40 (14 points, every 4.6154). The third
    // point of P (8.8889) first finds a point of the other above it within
    // 8 (12.3077); then P steps across from its lowest point that still sees
    // that point freely.
    struct Climb {
        double x, bottom;
        int level;
    };
    struct Case {
        const char* name;
        std::vector<Climb> others;
        std::vector<Rect> obstacles;
        bool merged;
        Points climb;  // P's climb afterwards
    };
    const Points unchanged{{0, 0}, {0, 40}};
    const Case cases[] = {
        {"beside it", {{4.5, -20, 0}}, {}, true, {{0, 0}, {0, 4.4444}, {4.5, 12.3077}, {4.5, 40}}},
        {"5 or more aside", {{5.5, -20, 0}}, {}, false, unchanged},
        {"on another level", {{4.5, -20, 1}}, {}, false, unchanged},
        {"a part all along between them", {{4.5, -20, 0}}, {{1, -30, 3.5, 50}}, false, unchanged},
        {"a part low between them: the step goes above it",
         {{4.5, -20, 0}},
         {{1, -30, 3.5, 10}},
         true,
         {{0, 0}, {0, 8.8889}, {4.5, 16.9231}, {4.5, 40}}},
        {"two taller ones: the tallest is joined",
         {{4.5, -10, 0}, {-4.5, -20, 0}},
         {},
         true,
         {{0, 0}, {0, 4.4444}, {-4.5, 12.3077}, {-4.5, 40}}},
    };
    for (const Case& c : cases) {
        CCuttingPath engine;
        CQVKCurves path;
        AddElement(path, {{0, 40}, {0, 0}}, PathRole::Descent, 0, 0);
        AddElement(path, {{0, 0}, {-2, 0}, {-2, -2}, {0, 0}}, 1, 0, 0);
        CCurve& p = AddElement(path, {{0, 0}, {0, 40}}, PathRole::Ascent, 0, 0);
        for (std::size_t k = 0; k < c.others.size(); ++k) {
            const Climb& q = c.others[k];
            const int32_t bubble = static_cast<int32_t>(k) + 1;
            AddElement(path, {{q.x, 40}, {q.x, q.bottom}}, PathRole::Descent, bubble, q.level);
            AddElement(path, {{q.x, q.bottom}, {q.x, 40}}, PathRole::Ascent, bubble, q.level);
        }
        for (const Rect& r : c.obstacles)
            AddObstacle(engine, r.left, r.bottom, r.right, r.top, 0);
        EXPECT_EQ(engine.GroupConnections(path), c.merged) << c.name;
        ExpectVertices(p, c.climb, c.name);
        // The part is reached down the same line it leaves by.
        Points back = c.climb;
        std::reverse(back.begin(), back.end());
        ExpectVertices(*path.GetAt(0), back, std::string(c.name) + ", descent");
        EXPECT_EQ(path.GetAt(0)->GetCutAttributes().role, PathRole::Descent) << c.name;
        EXPECT_EQ(path.GetAt(0)->GetCutAttributes().bubble, 0) << c.name;
        // The climbs of the others stay as they were.
        for (std::size_t k = 0; k < c.others.size(); ++k) {
            const Climb& q = c.others[k];
            ExpectVertices(*path.GetAt(4 + 2 * static_cast<int>(k)), {{q.x, q.bottom}, {q.x, 40}}, c.name);
        }
    }
}

TEST(FinalPathRoutes, LevelRunsOfRoutesOnOtherLevelsLineUp)
{
    // Route A (part 0) comes down at the right end of its run, runs left at 50
    // and goes on down at x = 10; route B (part 1) runs at the height of its
    // case from x = 40 to x = 0. Each part climbs back along its own route.
    // A's run is met first: it moves onto B's line, and B, seeing A's run
    // where it now lies, stays.
    struct Case {
        const char* name;
        double runB;
        int levelB;
        double lengthA;  // of A's run
        double slopeA;   // rise of A's run from its right end to its left one
        bool aligned;
    };
    const Case cases[] = {
        {"2 apart on two levels", 52, 1, 20, 0, true},
        {"2 apart, below", 48, 1, 20, 0, true},
        {"5 apart", 55, 1, 20, 0, true},
        {"more than 5 apart", 55.5, 1, 20, 0, false},
        {"on one level", 52, 0, 20, 0, false},
        {"A's run shorter than 10", 52, 1, 9, 0, false},
        {"A's run not level", 52, 1, 20, 0.2, false},
    };
    const auto reversed = [](Points p) {
        std::reverse(p.begin(), p.end());
        return p;
    };
    for (const Case& c : cases) {
        CCuttingPath engine;
        CQVKCurves path;
        const double right = 10 + c.lengthA;
        const Points routeA{{10, 0}, {10, 50 + c.slopeA}, {right, 50}, {right, 100}};
        const Points routeB{{0, 0}, {0, c.runB}, {40, c.runB}, {40, 100}};
        AddElement(path, reversed(routeA), PathRole::Descent, 0, 0);
        AddElement(path, {{10, 0}, {5, 0}, {5, -5}, {10, 0}}, 1, 0, 0);
        AddElement(path, routeA, PathRole::Ascent, 0, 0);
        AddElement(path, reversed(routeB), PathRole::Descent, 1, c.levelB);
        AddElement(path, {{0, 0}, {-5, 0}, {-5, -5}, {0, 0}}, 4, 1, c.levelB);
        AddElement(path, routeB, PathRole::Ascent, 1, c.levelB);
        engine.AlignRouteRuns(path);

        Points a = routeA;
        if (c.aligned)
            a[1].y = a[2].y = c.runB;
        ExpectVertices(*path.GetAt(0), reversed(a), std::string(c.name) + ", descent A");
        ExpectVertices(*path.GetAt(2), a, std::string(c.name) + ", climb A");
        ExpectVertices(*path.GetAt(3), reversed(routeB), std::string(c.name) + ", descent B");
        ExpectVertices(*path.GetAt(5), routeB, std::string(c.name) + ", climb B");
    }
}
