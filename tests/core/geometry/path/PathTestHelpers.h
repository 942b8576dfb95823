// Small helpers shared by the tests of the generic path operations.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/geometry/path/intersect/PathIntersect.h"
#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/curve/PathPolyBlock.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/base/PathTolerance.h"

namespace path_test {

constexpr double kPi = 3.14159265358979323846;

// The start-up tolerances (base 1e-8, point 1e-5) for the test's lifetime.
class PathFixture : public ::testing::Test {
protected:
    PathToleranceScope tolerances{1000.0, 1e-8};
};

inline double dist(const PathPoint& a, const PathPoint& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Control points as homogeneous triples (x, y, weight 1).
inline std::vector<double> weight_one_control(const std::vector<PathPoint>& points)
{
    std::vector<double> control;
    control.reserve(3 * points.size());
    for (const PathPoint& p : points) {
        control.push_back(p.x);
        control.push_back(p.y);
        control.push_back(1.0);
    }
    return control;
}

// A hit list freed with its hits; hits() copies them out in order.
struct HitListOwner {
    PathList* list = path_list_new();
    HitListOwner() = default;
    HitListOwner(const HitListOwner&) = delete;
    HitListOwner& operator=(const HitListOwner&) = delete;
    ~HitListOwner() { path_list_free(list, path_hit_free); }
    std::vector<PathHit> hits() const
    {
        std::vector<PathHit> out;
        for (PathNode* n = path_list_first(list); n; n = path_node_next(n))
            out.push_back(*static_cast<PathHit*>(path_node_data(n)));
        return out;
    }
};

// Vertices in reverse order: each segment's bulge negated and moved to its
// new start vertex.
// A random walk of n vertices from `start`, straight or (with arcs) now and
// then bulged steps, turned back where it leaves the square of half-side
// `bound`, so that it folds over itself and crosses itself many times.
inline std::vector<PathVertex> random_walk(std::mt19937& rng, int32_t n, double step, bool arcs, const PathPoint& start,
                                           double bound)
{
    std::uniform_real_distribution<double> turn(-1.2, 1.2);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<PathVertex> v;
    double x = start.x, y = start.y, angle = unit(rng) * 2 * kPi;
    for (int32_t i = 0; i < n; ++i) {
        const double bulge = arcs && unit(rng) < 0.3 ? turn(rng) : 0.0;
        v.push_back(PathVertex{x, y, bulge});
        angle += turn(rng);
        x += step * std::cos(angle);
        y += step * std::sin(angle);
        if (std::fabs(x) > bound || std::fabs(y) > bound)
            angle += kPi;
    }
    return v;
}

inline std::vector<PathVertex> reversed_vertices(const std::vector<PathVertex>& v)
{
    const std::size_t n = v.size();
    std::vector<PathVertex> r(n);
    for (std::size_t i = 0; i < n; ++i)
        r[i] = PathVertex{v[n - 1 - i].x, v[n - 1 - i].y, i + 1 < n ? -v[n - 2 - i].bulge : 0.0};
    return r;
}

// Vertex by vertex within tol; the last vertex's bulge is not compared.
inline void expect_vertices(const std::vector<PathVertex>& got, const std::vector<PathVertex>& want, double tol = 1e-9)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].x, want[i].x, tol);
        EXPECT_NEAR(got[i].y, want[i].y, tol);
        if (i + 1 < want.size()) {
            EXPECT_NEAR(got[i].bulge, want[i].bulge, tol);
        }
    }
}

// A polyline whose vertices are split into blocks: block i holds the vertices
// given for it; each block after the first must begin with the last vertex of
// the block before it. Start (0, 0), end (n - 1, n - 2); box not computed.
inline PathObj* multi_block_polyline(const std::vector<std::vector<PathVertex>>& blocks)
{
    PathObj* path = path_alloc();
    if (!path)
        return nullptr;
    PathPolyBody* body =
        path_poly_body_new(static_cast<int32_t>(blocks[0].size()), static_cast<int32_t>(blocks[0].size()));
    for (std::size_t i = 0; i < blocks[0].size(); ++i)
        body->vertices[i] = blocks[0][i];
    int32_t segments = static_cast<int32_t>(blocks[0].size()) - 1;
    for (std::size_t b = 1; b < blocks.size(); ++b) {
        PathVertexBlock* block = path_poly_init_or_new(nullptr, static_cast<int32_t>(blocks[b].size()));
        block->count = static_cast<int32_t>(blocks[b].size());
        for (std::size_t i = 0; i < blocks[b].size(); ++i)
            block->vertices[i] = blocks[b][i];
        if (!body->more)
            body->more = path_list_new();
        path_list_append(body->more, block);
        segments += block->count - 1;
    }
    path->kind = PATH_POLYLINE;
    path->body = body;
    path->start = PathParam{0.0, 0};
    path->end = PathParam{static_cast<double>(segments), segments - 1};
    return path;
}

// The same vertices as one block.
inline PathObj* single_block_polyline(const std::vector<std::vector<PathVertex>>& blocks)
{
    std::vector<PathVertex> all = blocks[0];
    for (std::size_t b = 1; b < blocks.size(); ++b)
        all.insert(all.end(), blocks[b].begin() + 1, blocks[b].end());
    return multi_block_polyline({all});
}

}  // namespace path_test
