/*
 * Brings angles and path geometry into the forms that entity operations work with: angles unwound
 * into a range, curves sampled into straight pieces, polylines taken apart and rebuilt. The
 * functions keep no state between calls. PolylineVertexList and PolylinePathOf form a round trip,
 * from path to a list of vertices with bulges and back to a new path, while MovePolylineVertex
 * edits a path in place. Code here that writes vertices directly refreshes the path's box
 * afterwards.
 */
#include "core/model/entities/EntityGeometryOps.h"

#include "core/model/entities/CCurve.h"
#include "core/model/base/ModelTolerance.h"

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathFlatten.h"
#include "core/geometry/path/curve/PathPolyWalk.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Points per flattening batch.
constexpr int32_t kFlattenBatch = 64;

// A NaN fails both comparisons, so it is turned away just like an infinity.
bool IsSaneAngle(double angle)
{
    return angle >= -kAngleSanityLimit && angle <= kAngleSanityLimit;
}

}  // namespace

// Angles already on lo or hi stay there. With lo = 0 and hi = 2 pi, an angle of 7 is (7 - 6.283) /
// 6.283 = 0.114 steps too high, rounded up to one step, which gives 0.717.
void NormalizeAngleInRange(double& angle, double lo, double hi)
{
    if (!IsSaneAngle(angle)) {
        angle = 0.0;
        return;
    }
    const double step = std::fabs(hi - lo);
    // An empty range has one place to go; stepping by 0 would never get there.
    if (!(step > 0.0)) {
        angle = lo;
        return;
    }
    // Whole steps at once: a tiny range must not spin.
    if (angle > hi)
        angle -= std::ceil((angle - hi) / step) * step;
    // Tested even after a step down, since rounding there can leave the angle a hair below lo.
    if (angle < lo)
        angle += std::ceil((lo - angle) / step) * step;
}

void NormalizeAngleFrom(double& angle, double start)
{
    if (!IsSaneAngle(angle)) {
        angle = 0.0;
        return;
    }
    if (angle > start + kTwoPi)
        angle -= std::ceil((angle - start - kTwoPi) / kTwoPi) * kTwoPi;
    // With start = 1, an angle of -6 lacks 7 / 6.283 = 1.11 turns, rounded up to 2, which gives
    // 6.566, inside [1, 7.283].
    if (angle < start)
        angle += std::ceil((start - angle) / kTwoPi) * kTwoPi;
}

// Samples the path in batches; the cursor carries the position from one path_flatten call to the
// next, so it must not be reset inside the loop.
PathObj* PathToPolylinePath(const PathObj* path, double tol)
{
    if (!path)
        return nullptr;
    PathParam cursor{};
    path_get_end_param(path, nullptr, &cursor, true);
    std::vector<PathPoint> points;
    PathPoint batch[kFlattenBatch];
    bool done = false;
    bool first = true;
    while (!done) {
        int32_t count = 0;
        done = path_flatten(path, nullptr, &cursor, tol, true, batch, nullptr, kFlattenBatch, &count);
        // Each batch after the first repeats the last point of the one before.
        for (int32_t i = first ? 0 : 1; i < count; ++i) {
            const PathPoint& p = batch[i];
            // Measured from the last vertex kept, not the last one sampled, so tiny steps add up:
            // of points at 0, 0.6 and 1.2 tolerances along x, the second is dropped and the third
            // kept.
            if (!points.empty() &&
                std::fabs(p.x - points.back().x) + std::fabs(p.y - points.back().y) <= kModelGeomTolerance)
                continue;
            points.push_back(p);
        }
        if (count > 0)
            first = false;
        // A batch with nothing beyond the repeated point makes no progress; without this exit the
        // loop might never end.
        if (count <= 1 && !done)
            break;
    }
    if (points.empty())
        return nullptr;
    return path_poly_from_points(points.data(), static_cast<int32_t>(points.size()));
}

bool path_first_point(const PathObj* path, PathPoint* point)
{
    if (!path)
        return false;
    if (path->kind == PATH_POLYLINE) {
        const PathPolyBody* body = path_poly_body_of(path);
        if (!body || body->count < 1)
            return false;
        *point = {body->vertices[0].x, body->vertices[0].y};
        return true;
    }
    return path_start_point(path, point);
}

// A polyline's end is read from its last segment, so a one-vertex polyline has a first point but
// no last one, and the output is then left untouched.
bool path_last_point(const PathObj* path, PathPoint* point)
{
    if (!path)
        return false;
    if (path->kind == PATH_POLYLINE) {
        const PathPolyBody* body = path_poly_body_of(path);
        if (!body)
            return false;
        PathSegment seg{};
        if (!poly_body_last_segment(body, &seg))
            return false;
        *point = seg.p1;
        return true;
    }
    return path_end_point(path, point);
}

PathObj* NewPolylinePathAt(double x, double y)
{
    return path_poly_new({x, y});
}

PathObj* AppendVertexToPath(PathObj* path, double x, double y)
{
    return path_poly_add_vertex(path, {x, y});
}

// The middle point tells apart arcs that share both ends. About (0, 0) with radius 2, start 0 and
// sweep -pi/2, the points are (2, 0), (1.414, -1.414) and (0, -2).
ArcPointSet ArcPoints(double cx, double cy, double r, double startAngle, double sweep)
{
    const auto at = [&](double a) { return PathPoint{cx + r * std::cos(a), cy + r * std::sin(a)}; };
    return {at(startAngle), at(startAngle + sweep / 2.0), at(startAngle + sweep)};
}

std::vector<CCurve*> GetIslands(CCurve& entity)
{
    return RegionIslands(entity);
}

// Once a path is left out, positions in the result no longer match island indices.
std::vector<PathObj*> GetSubContourPaths(CCurve& entity)
{
    std::vector<PathObj*> paths;
    for (CCurve* island : GetIslands(entity))
        if (PathObj* p = island ? island->GetPath() : nullptr)
            paths.push_back(p);
    return paths;
}

bool MovePolylineVertex(PathObj* path, int index, double x, double y)
{
    if (!path || path->kind != PATH_POLYLINE || index < 0)
        return false;
    bool moved = false;
    path_walk::blocks(path_poly_body_of(path), [&](PathVertexBlock* block, int32_t offset) {
        // The offset is the path index of the block's first vertex: index 12 in a block at offset
        // 10 is local vertex 2. The walk goes on after a match so that other copies of the vertex
        // move too.
        const int local = index - offset;
        if (block->vertices && local >= 0 && local < block->count) {
            block->vertices[local].x = x;
            block->vertices[local].y = y;
            moved = true;
        }
        return true;
    });
    if (moved)
        path_update_box(path);
    return moved;
}

std::vector<PathVertex> PolylineVertexList(const PathObj* p)
{
    std::vector<PathVertex> out;
    if (!p || p->kind != PATH_POLYLINE)
        return out;
    const PathPolyBody* body = path_poly_body_of(p);
    const int32_t n = path_vertex_count(p);
    for (int32_t i = 0; i + 1 < n; ++i) {
        PathPoint s{};
        PathPoint e{};
        double bulge = 0.0;
        if (!poly_body_segment_data(body, i, &s, &e, &bulge))
            break;
        if (out.empty())
            out.push_back({s.x, s.y, 0.0});
        // A bulge is stored on the vertex where its segment starts, which is the entry pushed
        // last. Segments with bulges 0.5 and 0.2 give three vertices with 0.5, 0.2 and 0.
        out.back().bulge = bulge;
        out.push_back({e.x, e.y, 0.0});
    }
    if (out.empty() && n == 1) {
        PathPoint s{};
        path_first_point(p, &s);
        out.push_back({s.x, s.y, 0.0});
    }
    return out;
}

PathObj* PolylinePathOf(const std::vector<PathVertex>& v)
{
    if (v.empty())
        return nullptr;
    const auto n = static_cast<int32_t>(v.size());
    PathObj* made = path_poly_alloc(n + 1, n);
    if (!made)
        return nullptr;
    std::copy(v.begin(), v.end(), path_poly_body_of(made)->vertices);
    made->start = {0.0, 0};
    // The end parameter counts segments and the span is the index of the last one: 4 vertices give
    // 3 and 2, a single vertex gives 0 and 0.
    made->end = {static_cast<double>(n - 1), n >= 2 ? n - 2 : 0};
    path_update_box(made);
    return made;
}
