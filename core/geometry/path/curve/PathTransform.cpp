/*
 * Rewrites path bodies in place to move, turn, scale, mirror or map them, and builds spline paths
 * from other kinds. The in-place functions refuse a path without a body, switch on the kind, pass
 * lines, arcs and polylines to their own helpers, and work on corners and splines directly. A kind
 * without its own case lands in default and is read as a spline body. Spline control points are
 * triples (w x, w y, w), so whatever shifts them must be multiplied by the third number. The box
 * is recomputed last, because it depends on the finished body.
 */
#include "core/geometry/path/curve/PathTransform.h"

#include <cmath>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathLineArc.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"

namespace {

bool has_body(const PathObj* path)
{
    return path && path->body;
}

// The loops over control and the reads of knots[order - 1] and knots[count] rely on this test;
// count >= order leaves at least one span. The lengths of the arrays and the order of the knots
// are not checked.
bool spline_ok(const PathSplineBody* s)
{
    return s && s->control && s->knots && s->order >= 1 && s->count >= s->order;
}

// Linear part of the matrix applied to a vector.
PathPoint map_vector(const PathMatrix& m, const PathPoint& v)
{
    // No translation is added, as a direction has no position; points go through path_matrix_apply
    // instead.
    return PathPoint{m.a * v.x + m.b * v.y, m.c * v.x + m.d * v.y};
}

// Turns a PATH_ARC path into the PATH_ELLIPSE net of the same curve, mapped
// by the matrix. False (path unchanged) when the net cannot be made.
bool arc_to_ellipse(PathObj* path, const PathMatrix& m)
{
    // An end parameter of at least 1 plus the base tolerance asks for the full net. path_to_spline
    // makes the same test, so both convert an arc alike.
    const bool full = path->end.t >= 1.0 + path_tol_base();
    PathSplineBody* s = path_arc_to_spline(*path_arc_body_of(path), full);
    if (!s)
        return false;
    // The only failure has returned by now, so body, kind and spans change together. The arc body
    // is freed once the net is complete, and the path then owns the net.
    path_hpoints_map(s->control, s->count, m, s->control);
    arc_body_free(path_arc_body_of(path));
    path->body = s;
    path->kind = PATH_ELLIPSE;
    // Both t values stay and only the spans are rewritten. knots[count] ends the usable knot
    // range, so count - 1 is the last span.
    path->start.span = 2;
    path->end.span = s->count - 1;
    return true;
}

// A new path of the given spline kind around the body, with the source's
// parameters (spans normalised for the new body) and box.
PathObj* wrap_spline(const PathObj* src, int32_t kind, PathSplineBody* body)
{
    PathObj* out = path_wrap_body(body, kind, src->start, src->end);
    if (!out)
        return nullptr;
    // The t values carry over from the source, but a span is an index into one body's knots and
    // has to be found again for the new body.
    path_param_normalise_span(out, &out->start);
    path_param_normalise_span(out, &out->end);
    out->box = src->box;
    return out;
}

}  // namespace

PathObj* path_translate(PathObj* path, const PathPoint& v)
{
    if (!has_body(path))
        return nullptr;
    switch (path->kind) {
    case PATH_LINE: path_line_translate(*path_line_body_of(path), v, path_line_body_of(path)); break;
    case PATH_ARC: path_arc_body_translate(*path_arc_body_of(path), v, path_arc_body_of(path)); break;
    case PATH_POLYLINE: path_poly_translate(path_poly_body_of(path), v); break;
    case PATH_CORNER: {
        PathCornerBody* c = path_corner_body_of(path);
        // Only the point moves; the two directions are the same anywhere in the plane.
        c->point = PathPoint{c->point.x + v.x, c->point.y + v.y};
        break;
    }
    default: {
        PathSplineBody* s = path_spline_body_of(path);
        // A spline body that fails the check is handed back as it was, and its box is not
        // recomputed.
        if (!spline_ok(s))
            return path;
        // The helper subtracts a point, so the vector is negated to add it.
        path_hpoints_sub(s->control, s->count, PathPoint{-v.x, -v.y}, s->control);
        break;
    }
    }
    path_update_box(path);
    return path;
}

PathObj* path_rotate(PathObj* path, const PathPoint& centre, double angle)
{
    return path_rotate_cs(path, centre, std::cos(angle), std::sin(angle));
}

// c and s are not normalised here, so they must be the cosine and sine of one angle.
PathObj* path_rotate_cs(PathObj* path, const PathPoint& centre, double c, double s)
{
    if (!has_body(path))
        return nullptr;
    switch (path->kind) {
    case PATH_LINE: path_line_rotate(*path_line_body_of(path), centre, c, s, path_line_body_of(path)); break;
    case PATH_ARC: path_arc_body_rotate(*path_arc_body_of(path), centre, c, s, path_arc_body_of(path)); break;
    case PATH_POLYLINE: path_poly_rotate(path_poly_body_of(path), centre, c, s); break;
    case PATH_CORNER: {
        PathCornerBody* k = path_corner_body_of(path);
        // Source and result are the same object in these calls, so the helpers must read both
        // coordinates before they write one.
        path_point_rotate_cs(k->point, centre, c, s, &k->point);
        path_vec_rotate_cs(k->dir0, c, s, &k->dir0);
        path_vec_rotate_cs(k->dir1, c, s, &k->dir1);
        break;
    }
    default: {
        PathSplineBody* b = path_spline_body_of(path);
        if (!spline_ok(b))
            return path;
        path_hpoints_rotate(b->control, b->count, centre, c, s, b->control);
        break;
    }
    }
    path_update_box(path);
    return path;
}

PathObj* path_scale(PathObj* path, const PathPoint& centre, double f)
{
    if (!has_body(path))
        return nullptr;
    switch (path->kind) {
    case PATH_LINE: path_line_scale(*path_line_body_of(path), centre, f, path_line_body_of(path)); break;
    case PATH_ARC: path_arc_body_scale(*path_arc_body_of(path), centre, f, path_arc_body_of(path)); break;
    case PATH_POLYLINE: path_poly_scale(path_poly_body_of(path), centre, f); break;
    case PATH_CORNER: {
        PathCornerBody* k = path_corner_body_of(path);
        k->point = PathPoint{f * k->point.x + (1.0 - f) * centre.x, f * k->point.y + (1.0 - f) * centre.y};
        // The directions take the factor but not the centre. A negative f reverses them, in step
        // with the half turn of the point.
        k->dir0 = PathPoint{f * k->dir0.x, f * k->dir0.y};
        k->dir1 = PathPoint{f * k->dir1.x, f * k->dir1.y};
        break;
    }
    default: {
        PathSplineBody* b = path_spline_body_of(path);
        if (!spline_ok(b))
            return path;
        for (int32_t i = 0; i < b->count; ++i) {
            double* h = b->control + 3 * i;
            // The centre's share is weighted by h[2], which itself stays. With f = 2, centre x = 1
            // and the triple (6, 0, 2), which is x = 3, h[0] becomes 12 - 2 = 10, so x = 5 = 2 * 3
            // - 1.
            h[0] = f * h[0] + (1.0 - f) * centre.x * h[2];
            h[1] = f * h[1] + (1.0 - f) * centre.y * h[2];
        }
        // The offset curve scales with the curve: a negative factor is a half
        // turn, which keeps the right-hand side where it was.
        b->offset *= std::fabs(f);
        break;
    }
    }
    path_update_box(path);
    return path;
}

PathObj* path_mirror(PathObj* path, const PathPoint& p0, const PathPoint& p1)
{
    if (!has_body(path))
        return nullptr;
    PathPoint n{};
    // The normal is the line's direction turned by a quarter: (0,0) to (2,0) gives (0,-2), then
    // (0,-1). Its sign does not matter, since a reflection uses the normal twice.
    if (!path_vec_unit(PathPoint{p1.y - p0.y, p0.x - p1.x}, &n))
        return nullptr;
    return path_mirror_pn(path, p0, n);
}

PathObj* path_mirror_pn(PathObj* path, const PathPoint& line_point, const PathPoint& normal)
{
    if (!has_body(path))
        return nullptr;
    switch (path->kind) {
    case PATH_LINE: path_line_mirror(*path_line_body_of(path), line_point, normal, path_line_body_of(path)); break;
    case PATH_ARC: path_arc_body_mirror(*path_arc_body_of(path), line_point, normal, path_arc_body_of(path)); break;
    case PATH_POLYLINE: path_poly_mirror(path_poly_body_of(path), line_point, normal); break;
    case PATH_CORNER: {
        PathCornerBody* k = path_corner_body_of(path);
        path_point_mirror(k->point, line_point, normal, &k->point);
        path_vec_mirror(k->dir0, normal, &k->dir0);
        path_vec_mirror(k->dir1, normal, &k->dir1);
        break;
    }
    default: {
        PathSplineBody* b = path_spline_body_of(path);
        if (!spline_ok(b))
            return path;
        for (int32_t i = 0; i < b->count; ++i) {
            double* h = b->control + 3 * i;
            // Minus twice the weighted distance to the line. For the triple (4, 6, 2), which is y
            // = 3, and the line y = 1 with normal (0,1), s = -2 * (6 - 2) = -8, so h[1] = -2 and y
            // = -1. This needs a normal of length 1.
            const double s = -2.0 * ((h[0] - h[2] * line_point.x) * normal.x + (h[1] - h[2] * line_point.y) * normal.y);
            h[0] += s * normal.x;
            h[1] += s * normal.y;
        }
        // The side to the right of travel changes with the mirror.
        b->offset = -b->offset;
        break;
    }
    }
    path_update_box(path);
    return path;
}

PathObj* path_transform(PathObj* path, const PathMatrix& m)
{
    if (!has_body(path))
        return nullptr;
    switch (path->kind) {
    case PATH_LINE: path_line_transform(*path_line_body_of(path), m, path_line_body_of(path)); break;
    case PATH_ARC:
        // The arc is first mapped as an arc. If that fails, arc_to_ellipse reads the same body
        // again, so a failed attempt must leave it unaltered.
        if (!path_arc_body_transform(*path_arc_body_of(path), m, path_arc_body_of(path)) && !arc_to_ellipse(path, m))
            return nullptr;
        break;
    case PATH_POLYLINE: path_poly_transform(path_poly_body_of(path), m); break;
    case PATH_CORNER: {
        PathCornerBody* k = path_corner_body_of(path);
        path_matrix_apply(k->point, m, &k->point);
        k->dir0 = map_vector(m, k->dir0);
        k->dir1 = map_vector(m, k->dir1);
        break;
    }
    default: {
        PathSplineBody* b = path_spline_body_of(path);
        if (!spline_ok(b))
            return nullptr;
        // An offset within the point tolerance counts as none and passes with any matrix. The
        // refusal comes before the first write, so the path keeps its shape.
        const bool shifted = std::fabs(b->offset) > path_tol_point();
        if (shifted && !path_matrix_keeps_circles(m))
            return nullptr;
        // A matrix that keeps circles scales every length by sqrt(|det|);
        // its sign tells whether the right-hand side stays the right-hand side.
        const double det = path_matrix_det(m);
        const double scale = std::sqrt(std::fabs(det));
        // With a = -2, d = 2 and b = c = 0, det is -4 and scale 2, so an offset of 3 becomes -6.
        b->offset *= det < 0.0 ? -scale : scale;
        path_hpoints_map(b->control, b->count, m, b->control);
        break;
    }
    }
    path_update_box(path);
    return path;
}

PathObj* path_clone_translated(const PathObj* src, const PathPoint& v)
{
    PathObj* p = path_clone(src);
    if (!p)
        return nullptr;
    // path_translate answers its own argument, so the pointer returned is the clone, which belongs
    // to the caller.
    return path_translate(p, v);
}

PathObj* path_clone_rotated(const PathObj* src, const PathPoint& centre, double c, double s)
{
    PathObj* p = path_clone(src);
    if (!p)
        return nullptr;
    return path_rotate_cs(p, centre, c, s);
}

PathObj* path_to_spline(const PathObj* path)
{
    if (!has_body(path))
        return nullptr;
    const double w = path_tol_base();
    switch (path->kind) {
    case PATH_LINE: return wrap_spline(path, PATH_SPLINE, path_line_to_spline(*path_line_body_of(path)));
    case PATH_ARC:
        return wrap_spline(path, PATH_ELLIPSE, path_arc_to_spline(*path_arc_body_of(path), path->end.t >= 1.0 + w));
    case PATH_POLYLINE: return wrap_spline(path, PATH_SPLINE, path_poly_to_spline(path_poly_body_of(path)));
    case PATH_CORNER: return nullptr;
    default: {
        const PathSplineBody* b = path_spline_body_of(path);
        if (!spline_ok(b))
            return nullptr;
        const int32_t k = b->order;
        // Both ends must lie inside for a cut. With order 3, count 4 and knots 0,0,0,1,2,2,2 the
        // limits are knots[2] = 0 and knots[4] = 2: the range 0.5 to 1.5 is cut, while 0 to 1.5 is
        // cloned with all its knots.
        if (!(path->start.t > b->knots[k - 1] + w && path->end.t < b->knots[b->count] - w))
            return path_clone(path);
        PathSplineBody* cut = path_spline_range_copy(b, &path->start, &path->end);
        if (!cut)
            return nullptr;
        // The cut is always a PATH_SPLINE, even when the source is a PATH_ELLIPSE.
        PathObj* out = wrap_spline(path, PATH_SPLINE, cut);
        if (!out)
            return nullptr;
        out->start.span = k - 1;
        path_param_normalise_span(out, &out->end);
        // This replaces the box that wrap_spline copied from the source. Without a box the new
        // path is freed rather than returned.
        if (!path_update_box(out)) {
            path_free(out);
            return nullptr;
        }
        return out;
    }
    }
}
