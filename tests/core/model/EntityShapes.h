#pragma once
// Entities the geometry operation tests build again and again.

#include "core/model/entities/CCurve.h"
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

// Islands for entities of a kind while the object lives; whatever the kind
// had registered before comes back afterwards.
class ScopedIslands {
public:
    ScopedIslands(int16_t kind, IslandAccessFn fn) : m_kind(kind), m_previous(RegisterIslandAccess(kind, std::move(fn)))
    {
    }
    ~ScopedIslands() { RegisterIslandAccess(m_kind, std::move(m_previous)); }
    ScopedIslands(const ScopedIslands&) = delete;
    ScopedIslands& operator=(const ScopedIslands&) = delete;

private:
    int16_t m_kind;
    IslandAccessFn m_previous;
};

// Gives the one outline entity the given islands.
inline IslandAccessFn IslandsOf(const CCurve* outline, std::vector<CCurve*> islands)
{
    return [outline, islands](CCurve& e) { return &e == outline ? islands : std::vector<CCurve*>{}; };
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
