#include "core/geometry/path/offset/PathPolyOffset.h"

#include <cmath>

#include "core/geometry/path/curve/PathPolyBlock.h"
#include "core/geometry/path/intersect/PathPolyIntersect.h"
#include "core/geometry/path/curve/PathSegment.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"

namespace {

PathPoint vertex_point(const PathVertex& v)
{
    return PathPoint{v.x, v.y};
}

bool same_point(const PathPoint& a, const PathPoint& b, double tol)
{
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

// Appends a segment's end (with its bulge); false when the block cannot grow.
bool append(PathVertexBlock* out, const PathSegment& seg)
{
    return path_poly_append_segment(out, &seg) != nullptr;
}

// The output's last segment, trimmed against O in place. Answers the trim
// result; on 1 the output's last vertex and bulge have been rewritten.
int32_t trim_last(PathVertexBlock* out, PathSegment* o)
{
    if (out->count < 2)
        return -3;
    PathSegment last = path_vertex_segment(out->vertices, out->count - 2);
    const int32_t r = path_poly_trim_corner(&last, o);
    if (r == 1)
        path_vertex_put_segment(out->vertices, out->count - 2, last);
    return r;
}

// Joins the closing corner at V[0]: L the last output vertex, F the first.
void close_run(PathVertexBlock* out, const PathPoint& v0, double r)
{
    if (out->count < 2)
        return;
    const PathPoint first = vertex_point(out->vertices[0]);
    const PathPoint last = vertex_point(out->vertices[out->count - 1]);
    const PathPoint a = path_diff(last, v0);
    const PathPoint b = path_diff(first, v0);
    const double k = path_cross(a, b) / (r * r);
    const double base = path_tol_base();
    if (std::fabs(k) <= base) {
        // Either the ends already meet, or the path turns back at its
        // closing vertex: a half-circle cap closes it as at inner corners.
        if (path_dot(a, b) <= 0.0 && out->count >= 2)
            path_poly_append_tangent_arc(out, first);
    } else if ((k > 0.0) == (r > 0.0)) {
        path_poly_append_join(out, v0, first);
    } else {
        bool trimmed = false;
        if (out->count >= 3) {
            PathSegment s1 = path_vertex_segment(out->vertices, out->count - 2);
            PathSegment s2 = path_vertex_segment(out->vertices, 0);
            if (path_poly_trim_corner(&s1, &s2) == 1) {
                path_vertex_put_segment(out->vertices, out->count - 2, s1);
                path_vertex_put_segment(out->vertices, 0, s2);
                trimmed = true;
            }
        }
        // Ends that do not meet are joined straight, so that a closed source
        // keeps a closed offset.
        if (!trimmed)
            path_poly_append_point(out, first);
    }
    // Snap the end onto the start: the result is closed exactly.
    PathVertex& end = out->vertices[out->count - 1];
    if (same_point(vertex_point(end), first, path_tol_point())) {
        end.x = first.x;
        end.y = first.y;
    }
}

}  // namespace

int32_t path_poly_trim_corner(PathSegment* s1, PathSegment* s2)
{
    if (!s1 || !s2)
        return -3;
    double ta[2] = {0.0, 0.0}, tb[2] = {0.0, 0.0};
    PathPoint pts[2];
    int32_t orders[2] = {0, 0};
    const int32_t n = path_seg_intersect(*s1, *s2, ta, tb, pts, orders);
    if (n <= 0)
        return -3;
    double u = ta[0], v = tb[0];
    if (n == 2) {
        if (ta[1] > ta[0] && tb[1] < tb[0]) {
            u = ta[1];
            v = tb[1];
        } else if (!(ta[1] <= ta[0] && tb[1] >= tb[0])) {
            return 0;
        }
    }
    const double base = path_tol_base();
    if (u <= base)
        return -1;
    if (v >= 1.0 - base)
        return -2;
    PathSegment a, b;
    path_seg_sub(*s1, 0.0, u, &a);
    path_seg_sub(*s2, v, 1.0, &b);
    // Both pieces end exactly at one point.
    b.p0 = a.p1;
    *s1 = a;
    *s2 = b;
    return 1;
}

int32_t path_poly_offset_run(const PathVertex* vertices, int32_t n, double r, PathVertexBlock* out)
{
    if (!vertices || !out || !out->vertices || out->count != 1 || n < 1 || !std::isfinite(r))
        return 0;
    for (int32_t i = 0; i < n; ++i) {
        // Coordinates that are no numbers give no offset.
        if (!std::isfinite(vertices[i].x) || !std::isfinite(vertices[i].y) || !std::isfinite(vertices[i].bulge))
            return 0;
    }
    if (n < 2) {
        out->vertices[0] = PathVertex{vertices[0].x, vertices[0].y, 0.0};
        return n;
    }
    const double base = path_tol_base();
    if (std::fabs(r) <= path_tol_point()) {
        // No offset: the run is the block itself.
        out->vertices[0] = PathVertex{vertices[0].x, vertices[0].y, 0.0};
        for (int32_t i = 0; i + 1 < n; ++i) {
            if (!append(out, path_vertex_segment(vertices, i)))
                return i;
        }
        return n;
    }

    // Start point: the first segment whose start can be offset (zero-length
    // segments have no direction).
    int32_t first = 0;
    PathPoint start{};
    while (first + 1 < n && !path_seg_offset_start(path_vertex_segment(vertices, first), r, &start))
        ++first;
    if (first + 1 >= n)
        return 0;
    out->vertices[0] = PathVertex{start.x, start.y, 0.0};

    for (int32_t i = first; i + 1 < n; ++i) {
        PathSegment o;
        if (!path_seg_offset(path_vertex_segment(vertices, i), r, &o))
            continue;  // vanishing chord, or an arc offset through its centre
        if (out->count == 1) {
            if (!append(out, o))
                return i;
            continue;
        }
        const PathPoint last = vertex_point(out->vertices[out->count - 1]);
        const PathPoint c = vertex_point(vertices[i]);
        const PathPoint a = path_diff(last, c);
        const PathPoint b = path_diff(o.p0, c);
        const double k = path_cross(a, b) / (r * r);
        if (std::fabs(k) <= base && path_dot(a, b) > 0.0) {
            // The offset ends meet tangentially.
            if (!append(out, o))
                return i;
        } else if (std::fabs(k) > base && (k > 0.0) == (r > 0.0)) {
            // Convex corner: the arc around the vertex.
            if (!path_poly_append_tangent_arc(out, o.p0) || !append(out, o))
                return i + 1;
        } else if (std::fabs(k) > base) {
            // Concave corner: both trimmed back to their intersection.
            const int32_t t = trim_last(out, &o);
            if (t == 1) {
                if (!append(out, o))
                    return i + 1;
            } else if (t == 0 || t == -2) {
                return i + 1;
            } else {
                return i;
            }
        } else {
            // The path doubles back: trimmed when the offsets cross, else a
            // half-circle cap around the vertex.
            if (trim_last(out, &o) != 1) {
                if (!path_poly_append_tangent_arc(out, o.p0))
                    return i + 1;
            }
            if (!append(out, o))
                return i + 1;
        }
    }

    const PathPoint v0 = vertex_point(vertices[0]);
    if (same_point(v0, vertex_point(vertices[n - 1]), path_tol_point()))
        close_run(out, v0, r);
    return n;
}

int32_t path_poly_offset_from(const PathVertexBlock* block, int32_t start, double r, PathVertexBlock* out)
{
    if (!block || !block->vertices || start < 0 || start >= block->count)
        return 0;
    return path_poly_offset_run(block->vertices + start, block->count - start, r, out);
}
