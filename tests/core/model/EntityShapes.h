#pragma once
// Entities the geometry operation tests build again and again.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityGeometryOps.h"

#include "core/geometry/path/base/PathTolerance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

namespace entity_test {

inline constexpr double kPi = std::numbers::pi;

// The path tolerances the program starts with, put back after each test.
class EntityOpsTest : public ::testing::Test {
protected:
    EntityOpsTest() : m_scope(1000.0, 1e-8) {}

private:
    PathToleranceScope m_scope;
};

// A region entity of the outline's boundary holding copies of the islands,
// as the region record keeps them.
inline std::unique_ptr<CCurve> RegionOf(const CCurve& outline, std::initializer_list<const CCurve*> islands)
{
    auto region = std::make_unique<CCurve>(1);
    CCurve source(-1);
    source.Copy(outline);
    EXPECT_EQ(MakeRegion(*region, source, false, false, false), 1);
    for (const CCurve* island : islands) {
        CCurve copy(-1);
        copy.Copy(*island);
        EXPECT_EQ(AddIsland(*region, copy, false, false, false), 1);
    }
    return region;
}

// Island i of a region entity, as the operations reach it.
inline CCurve* IslandOf(CCurve& region, int i)
{
    const std::vector<CCurve*> islands = GetIslands(region);
    return i < static_cast<int>(islands.size()) ? islands[i] : nullptr;
}

inline std::unique_ptr<CCurve> Line(double x0, double y0, double x1, double y1)
{
    auto c = std::make_unique<CCurve>(1);
    c->MakeSegment(CPoint2D(x0, y0), CPoint2D(x1, y1), CurveKind::Line);
    return c;
}

inline std::unique_ptr<CCurve> Polyline(std::initializer_list<std::pair<double, double>> pts)
{
    auto c = std::make_unique<CCurve>(1);
    bool first = true;
    for (const auto& [x, y] : pts) {
        if (first)
            c->BeginPolyline(x, y);
        else
            c->AddPoint(x, y);
        first = false;
    }
    return c;
}

// Makes c the closed square of side s from its lower left corner (x, y),
// counter-clockwise or clockwise.
inline void SquarePath(CCurve& c, double x, double y, double s, bool clockwise = false)
{
    c.BeginPolyline(x, y);
    if (clockwise) {
        c.AddPoint(x, y + s);
        c.AddPoint(x + s, y + s);
        c.AddPoint(x + s, y);
    } else {
        c.AddPoint(x + s, y);
        c.AddPoint(x + s, y + s);
        c.AddPoint(x, y + s);
    }
    c.AddPoint(x, y);
}

// Closed counter-clockwise square with its lower left corner at (x, y).
inline std::unique_ptr<CCurve> Square(double x, double y, double side)
{
    return Polyline({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}});
}

inline std::unique_ptr<CCurve> Circle(double cx, double cy, double r)
{
    auto c = std::make_unique<CCurve>(1);
    c->MakeCircle(cx, cy, r);
    return c;
}

// Arc entity: a polyline path of one arc segment.
inline std::unique_ptr<CCurve> Arc(double cx, double cy, double r, double start, double sweep)
{
    auto c = std::make_unique<CCurve>(1);
    c->BeginPolyline(cx + r * std::cos(start), cy + r * std::sin(start));
    c->AddArc(cx, cy, r, start, sweep, sweep > 0 ? 1 : -1, false);
    c->kind = CurveKind::Arc;
    return c;
}

// A closed polyline of n equal chords on a circle, starting at angle 0.
inline std::unique_ptr<CCurve> ChordCircle(double cx, double cy, double r, int n)
{
    auto c = std::make_unique<CCurve>(1);
    c->BeginPolyline(cx + r, cy);
    for (int i = 1; i <= n; ++i) {
        const double a = 2.0 * kPi * i / n;
        c->AddPoint(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return c;
}

inline int SegmentCount(CCurve& c)
{
    return c.get_num_tratti_curve(c.GetPath(1));
}

}  // namespace entity_test
