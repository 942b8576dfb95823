/*
 * Angle normalising, flattening of paths to polylines, and end points of paths and arcs. The two
 * angle helpers edit their argument in place and share one sanity guard. The path helpers read
 * polyline vertices directly and leave other path kinds to the path library; the flattening one
 * walks a path in fixed batches and joins them into one new path.
 */
#include "core/model/EntityGeometryOps.h"

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathFlatten.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {
// Angles beyond this are garbage, not turns to be unwound.
constexpr double kAngleSanityLimit = 100.0;
// Points per flattening batch.
constexpr int32_t kFlattenBatch = 64;
}  // namespace

void NormalizeAngleInRange(double& angle, double lo, double hi)
{
    // Written as a negated range test so that NaN, for which both comparisons are false, also
    // lands here.
    if (!(angle >= -kAngleSanityLimit && angle <= kAngleSanityLimit)) {
        angle = 0.0;
        return;
    }
    const double step = std::fabs(hi - lo);
    // An empty range has no step to divide by, so the angle stays as it is.
    if (step <= 0.0)
        return;
    // Whole steps at once: a tiny range must not spin.
    if (angle < lo)
        angle += std::ceil((lo - angle) / step) * step;
    // With lo = 0 and hi = 6.283, an angle of 7 needs ceil(0.114) = 1 step and ends at 0.717.
    if (angle > hi)
        angle -= std::ceil((angle - hi) / step) * step;
}

void NormalizeAngleFrom(double& angle, double start)
{
    if (!(angle >= -kAngleSanityLimit && angle <= kAngleSanityLimit)) {
        angle = 0.0;
        return;
    }
    const double turn = 2.0 * std::numbers::pi;
    // For start = pi, an angle of 0 gains one turn and becomes 2 pi.
    while (angle < start)
        angle += turn;
    // The test is >= because the end is exclusive: start + turn itself wraps back to start.
    while (angle >= start + turn)
        angle -= turn;
}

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
        for (int32_t i = first ? 0 : 1; i < count; ++i)
            points.push_back(batch[i]);
        if (count > 0)
            first = false;
        // A batch holding at most the repeated point makes no progress, so going on could loop
        // forever.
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
        // One vertex is enough here, whereas path_last_point needs a whole segment.
        if (!body || body->count < 1)
            return false;
        *point = {body->vertices[0].x, body->vertices[0].y};
        return true;
    }
    return path_start_point(path, point);
}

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

ArcPointSet ArcPoints(double cx, double cy, double r, double startAngle, double sweep)
{
    // With centre (0, 0), r = 1, start 0 and sweep -pi, the points are (1, 0), (0, -1) and (-1,
    // 0).
    const auto at = [&](double a) { return PathPoint{cx + r * std::cos(a), cy + r * std::sin(a)}; };
    return {at(startAngle), at(startAngle + sweep / 2.0), at(startAngle + sweep)};
}
