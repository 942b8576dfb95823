// Small helpers shared by the tests of the generic path operations.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/geometry/path/PathList.h"
#include "core/geometry/path/PathObj.h"
#include "core/geometry/path/PathPolyBlock.h"
#include "core/geometry/path/PathPolySpline.h"
#include "core/geometry/path/PathTolerance.h"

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

// A polyline whose vertices are split into blocks: block i holds the vertices
// given for it; each block after the first must begin with the last vertex of
// the block before it. Start (0, 0), end (n - 1, n - 2); box not computed.
inline PathObj* multi_block_polyline(const std::vector<std::vector<PathVertex>>& blocks)
{
    PathObj* path = path_alloc();
    if (!path)
        return nullptr;
    PathPolyBody* body = path_poly_body_new(static_cast<int32_t>(blocks[0].size()),
                                            static_cast<int32_t>(blocks[0].size()));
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
