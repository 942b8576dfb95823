#include "core/geometry/path/offset/PathOffset.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathLineArc.h"
#include "core/geometry/path/base/PathNumeric.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/curve/PathPolyWalk.h"
#include "core/geometry/path/offset/PathPolySplineOffset.h"
#include "core/geometry/path/curve/PathSplineCusps.h"
#include "core/geometry/path/curve/PathSplineEval.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"

namespace {

bool same_point(const PathPoint& a, const PathPoint& b)
{
    const double tol = path_tol_point();
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

// A path record with every field set, owning nothing yet.
PathObj* bare_path(const PathObj* src)
{
    // The offset of a line is a line: record and body in one block.
    PathObj* p = src->kind == PATH_LINE ? path_line_alloc() : path_alloc_raw();
    if (!p)
        return nullptr;
    p->kind = src->kind;
    p->body = nullptr;
    p->box = src->box;
    p->start = src->start;
    p->end = src->end;
    path_copy_tag(src, p);
    return p;
}

bool append_or_free(PathList* list, PathObj* path)
{
    if (path_list_append(list, path))
        return true;
    path_free(path);
    return false;
}

// Segments of a polyline body over all its blocks.
int32_t poly_segment_count(const PathPolyBody* body)
{
    int32_t segments = 0;
    path_walk::blocks(body, [&](const PathVertexBlock* block, int32_t) {
        if (block->count > 1)
            segments += block->count - 1;
        return true;
    });
    return segments;
}

// A new polyline path around an offset body, or null (the body is then freed).
PathObj* poly_path_of(PathPolyBody* body, const PathObj* src)
{
    if (!body)
        return nullptr;
    const int32_t n = body->count;
    PathObj* p = path_wrap_body(body, PathParam{0.0, 0}, PathParam{static_cast<double>(n - 1), n - 2});
    if (!p)
        return nullptr;
    path_copy_tag(src, p);
    path_update_box(p);
    return p;
}

// One range of a spline's offset: the first piece is the offset copy, later
// ones are clones of it; each gets the range and the source's marks.
bool path_offset_add_piece(const PathObj* path, double d, const PathParamRange& range, PathObj** first, PathList* list)
{
    PathObj* piece = *first ? path_clone(*first) : path_offset_one(path, d);
    if (!piece)
        return false;
    if (!*first)
        *first = piece;
    if (!path_set_range(piece, &range.start, &range.end)) {
        if (piece == *first)
            *first = nullptr;
        path_free(piece);
        return false;
    }
    const PathSplineBody* sb = path_spline_body_of(path);
    PathSplineBody* pb = path_spline_body_of(piece);
    if (pb->mark_count < 0 && sb->mark_count >= 0) {
        PathMark* marks = nullptr;
        if (sb->mark_count > 0) {
            marks = static_cast<PathMark*>(path_mem_alloc(sizeof(PathMark) * static_cast<std::size_t>(sb->mark_count)));
            if (marks)
                std::memcpy(marks, sb->marks, sizeof(PathMark) * static_cast<std::size_t>(sb->mark_count));
        }
        if (marks || sb->mark_count == 0) {
            pb->marks = marks;
            pb->mark_count = sb->mark_count;
        }
    }
    if (!path_list_append(list, piece)) {
        if (piece == *first)
            *first = nullptr;
        path_free(piece);
        return false;
    }
    return true;
}

// The cusp-free parameter ranges of the spline offset by d.
PathList* spline_offset_ranges(const PathObj* path, double d)
{
    PathSplineBody* body = path_spline_body_of(path);
    // The marks are a cache of the body; computing them leaves the curve as it is.
    const int32_t mark_count = path_spline_marks(body);
    PathList* ranges = path_list_new();
    if (!ranges)
        return nullptr;
    path_offset_valid_ranges(body->control, body->count, body->order, body->knots, body->offset,
                             mark_count > 0 ? body->marks : nullptr, mark_count > 0 ? mark_count : 0, path->start,
                             path->end, d, ranges);
    return ranges;
}

// Cartesian control point i of a spline body.
bool control_point(const PathSplineBody* body, int32_t i, PathPoint* out)
{
    const double* h = body->control + static_cast<std::ptrdiff_t>(3) * i;
    if (!(h[2] > path_tol_base()))
        return false;
    *out = PathPoint{h[0] / h[2], h[1] / h[2]};
    return true;
}

// The points of an order-2 spline between start and end: the point at the
// start, the control points whose knots lie inside the range, the point at
// the end; consecutive repeats dropped. False when a point cannot be had.
bool polygon_points(const PathObj* path, std::vector<PathPoint>* out)
{
    const PathSplineBody* body = path_spline_body_of(path);
    const int32_t n = body->count;
    const double* knots = body->knots;
    const double base = path_tol_base();
    auto push = [&](const PathPoint& p) {
        if (out->empty() || !same_point(out->back(), p))
            out->push_back(p);
    };
    auto point_at = [&](double t, PathPoint* p) {
        PathParam param{t, path->start.span};
        return path_spline_eval_at(body->control, n, 2, knots, 0.0, &param, p, nullptr);
    };
    const double t0 = path->start.t;
    const double t1 = path->end.t;
    // Control point i lies at knot i + 1.
    PathPoint p{};
    if (t0 <= knots[1] + base) {
        if (!control_point(body, 0, &p))
            return false;
    } else if (!point_at(t0, &p)) {
        return false;
    }
    push(p);
    for (int32_t i = 0; i < n; ++i) {
        const double ti = knots[i + 1];
        if (ti > t0 + base && ti < t1 - base) {
            if (!control_point(body, i, &p))
                return false;
            push(p);
        }
    }
    if (t1 >= knots[n] - base) {
        if (!control_point(body, n - 1, &p))
            return false;
    } else if (!point_at(t1, &p)) {
        return false;
    }
    push(p);
    return true;
}

// Unit direction of the first (forward) or last (backward) edge with a length.
bool edge_direction(const std::vector<PathPoint>& pts, bool last, PathPoint* out)
{
    const int32_t n = static_cast<int32_t>(pts.size());
    for (int32_t k = 0; k + 1 < n; ++k) {
        const int32_t i = last ? n - 2 - k : k;
        PathPoint d{pts[i + 1].x - pts[i].x, pts[i + 1].y - pts[i].y};
        if (path_vec_unit(d, out))
            return true;
    }
    return false;
}

bool all_finite(const double* v, int64_t n)
{
    for (int64_t i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

// Whether the source's defining numbers are all numbers: a body holding NaN
// or infinity has no offset.
bool finite_source(const PathObj* path)
{
    switch (path->kind) {
    case PATH_LINE: {
        const PathLineBody* b = path_line_body_of(path);
        const double v[] = {b->p0.x, b->p0.y, b->p1.x, b->p1.y};
        return all_finite(v, 4);
    }
    case PATH_ARC: {
        const PathSegment& s = path_arc_body_of(path)->seg;
        const double v[] = {s.p0.x, s.p0.y, s.bulge, s.p1.x, s.p1.y};
        return all_finite(v, 5);
    }
    case PATH_CORNER: {
        const PathCornerBody* b = path_corner_body_of(path);
        const double v[] = {b->point.x, b->point.y, b->dir0.x, b->dir0.y, b->dir1.x, b->dir1.y};
        return all_finite(v, 6);
    }
    case PATH_POLYLINE: return true;  // the offset runs check their vertices
    default: {
        const PathSplineBody* b = path_spline_body_of(path);
        if (!b->control || !b->knots || b->order < 1 || b->count < b->order)
            return false;
        return std::isfinite(b->offset) && all_finite(b->control, int64_t{3} * b->count) &&
               all_finite(b->knots, int64_t{b->count} + b->order);
    }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Bodies
// ---------------------------------------------------------------------------

bool spline_body_clone_into(const PathSplineBody* src, PathObj* out)
{
    if (!src || !out)
        return false;
    out->body = spline_body_clone(src);
    return out->body != nullptr;
}

namespace {

// Installs an offset line or arc body in out with the range, box computed.
bool install_body(PathObj* out, int32_t kind, void* body, const PathParam& start, const PathParam& end)
{
    out->kind = kind;
    out->body = body;
    out->start = start;
    out->end = end;
    path_update_box(out);
    return true;
}

// Installs a corner's join arc in out: a body of its own, the range [0, 1],
// the box. False when memory runs out, `out` then without a body.
bool install_join_arc(PathObj* out, const PathJoinArc& arc)
{
    PathArcBody* body = arc_body_alloc();
    if (!body)
        return false;
    *body = arc.body;
    out->kind = PATH_ARC;
    out->body = body;
    out->start = PathParam{0.0, 0};
    out->end = PathParam{1.0, 0};
    out->box = arc.box;
    return true;
}

}  // namespace

PathObj* path_join_arc_new(const PathJoinArc& arc)
{
    PathObj* path = path_alloc();
    if (!path)
        return nullptr;
    if (!install_join_arc(path, arc)) {
        path_free(path);
        return nullptr;
    }
    return path;
}

std::optional<PathJoinArc> path_corner_offset_arc(const PathCornerBody& corner, double d)
{
    PathJoinArc arc{};
    if (!path_corner_join_arc(corner, d, &arc.body) || path_arc_is_degenerate(arc.body))
        return std::nullopt;
    // path_update_box of the arc over its range.
    path_arc_box(arc.body, 0.0, 1.0, &arc.box);
    return arc;
}

bool path_offset_body(const PathObj* src, double d, PathObj* out)
{
    if (!src || !src->body || !out)
        return false;
    out->body = nullptr;
    switch (src->kind) {
    case PATH_LINE: {
        // Into the record's own line room when it has one.
        PathLineBody* room = path_line_room(out);
        PathLineBody* body = room ? room : line_body_clone(path_line_body_of(src));
        if (!body)
            return false;
        if (room)
            *room = *path_line_body_of(src);
        // A line of no length has no side to move to.
        if (!path_line_offset(*path_line_body_of(src), d, body)) {
            if (body != room)
                line_body_free(body);
            return false;
        }
        return install_body(out, PATH_LINE, body, src->start, src->end);
    }
    case PATH_ARC: {
        PathArcBody* body = arc_body_clone(path_arc_body_of(src));
        if (!body)
            return false;
        if (!path_arc_body_offset(*path_arc_body_of(src), d, body) || path_arc_is_degenerate(*body)) {
            arc_body_free(body);
            return false;
        }
        return install_body(out, PATH_ARC, body, src->start, src->end);
    }
    case PATH_CORNER: {
        const std::optional<PathJoinArc> arc = path_corner_offset_arc(*path_corner_body_of(src), d);
        return arc && install_join_arc(out, *arc);
    }
    case PATH_POLYLINE: return false;
    default: {
        if (!spline_body_clone_into(path_spline_body_of(src), out))
            return false;
        out->kind = src->kind;
        out->start = src->start;
        out->end = src->end;
        path_spline_body_of(out)->offset = path_spline_body_of(src)->offset + d;
        out->box = src->box;
        path_box_grow(&out->box, std::fabs(d));
        return true;
    }
    }
}

// ---------------------------------------------------------------------------
// Polylines
// ---------------------------------------------------------------------------

int32_t path_offset_poly(const PathObj* path, double d, PathList* list)
{
    if (!path || !path->body || !list || path->kind != PATH_POLYLINE)
        return 0;
    if (std::fabs(d) <= path_tol_point()) {
        PathObj* copy = path_clone(path);
        return copy && append_or_free(list, copy) ? 1 : 0;
    }
    const PathPolyBody* body = path_poly_body_of(path);
    // A path that covers only part of its body is offset over that part.
    PathPolyBody* part = nullptr;
    const double base = path_tol_base();
    const int32_t segments = poly_segment_count(body);
    if (path->start.t > base || path->end.t < segments - base) {
        part = path_poly_range_copy(body, path->start.t, path->end.t);
        if (!part)
            return 0;
        body = part;
    }
    PathList* runs = path_poly_offset_runs(body, d);
    if (part)
        poly_body_free(part);
    if (!runs)
        return 0;
    int32_t appended = 0;
    bool stopped = false;
    for (PathNode* n = path_list_first(runs); n; n = path_node_next(n)) {
        auto* run = static_cast<PathPolyBody*>(path_node_data(n));
        n->data = nullptr;
        if (!run)
            continue;
        // A run that kept a single point is no path.
        if (stopped || run->count < 2) {
            poly_body_free(run);
            continue;
        }
        PathObj* piece = poly_path_of(run, path);
        if (!piece || !append_or_free(list, piece)) {
            stopped = true;
            continue;
        }
        ++appended;
    }
    path_list_delete(runs);
    return appended;
}

// ---------------------------------------------------------------------------
// Splines
// ---------------------------------------------------------------------------

int32_t path_offset_polygon(const PathObj* path, double d, PathList* list)
{
    if (!path || !path->body || !list || !path_kind_is_spline(path->kind))
        return 0;
    const PathSplineBody* body = path_spline_body_of(path);
    if (body->order != 2 || body->count < 2 || !body->control || !body->knots)
        return 0;
    std::vector<PathPoint> pts;
    if (!polygon_points(path, &pts))
        return 0;
    const int32_t n = static_cast<int32_t>(pts.size());
    // The curve drawn is the polygon at its own offset; the new one lies d beyond.
    const double r = body->offset + d;

    bool closed = n >= 3 && same_point(pts.front(), pts.back());
    PathPoint closing{};
    if (closed) {
        PathPoint u, v;
        closed = edge_direction(pts, true, &u) && edge_direction(pts, false, &v) &&
                 path_offset_vertex(pts.front(), &u, &v, r, &closing);
    }

    std::vector<PathPoint> out(static_cast<std::size_t>(n));
    int32_t runs = 0;
    int32_t w = 0;
    while (w < n - 1) {
        const int32_t left = n - w;
        const int32_t h = path_offset_vertices(pts.data() + w, left, r, out.data());
        ++runs;
        if (h <= 0) {
            ++w;
            continue;
        }
        int32_t keep = h;
        if (h < left) {
            // Folded back at inner vertex h: the run ends with the offset of
            // that vertex along its incoming edge, and the next run starts
            // there, so that every edge lies in exactly one run.
            PathPoint in{};
            for (int32_t j = w + h - 1; j >= w; --j) {
                PathPoint e{pts[j + 1].x - pts[j].x, pts[j + 1].y - pts[j].y};
                if (path_vec_unit(e, &in))
                    break;
            }
            path_offset_vertex(pts[w + h], &in, nullptr, r, &out[h]);
            keep = h + 1;
        }
        if (closed && w == 0)
            out[0] = closing;
        if (closed && h == left)
            out[keep - 1] = closing;
        std::vector<PathPoint> run;
        for (int32_t i = 0; i < keep; ++i)
            if (run.empty() || !same_point(run.back(), out[i]))
                run.push_back(out[i]);
        if (closed && h == left && run.size() > 1)
            run.back() = closing;  // exactly closed
        if (run.size() >= 2) {
            PathObj* piece = path_spline_from_points(run.data(), static_cast<int32_t>(run.size()), nullptr);
            if (!piece)
                return 0;
            path_copy_tag(path, piece);
            if (!append_or_free(list, piece))
                return 0;
        }
        w += h;
    }
    return runs;
}

int32_t path_offset_spline(const PathObj* path, double d, PathList* list)
{
    if (!path || !path->body || !list || !path_kind_is_spline(path->kind))
        return 0;
    const PathSplineBody* body = path_spline_body_of(path);
    if (body->order == 2) {
        // The polygon walk counts the runs it visits; callers count paths.
        const int32_t before = list->count;
        path_offset_polygon(path, d, list);
        return list->count - before;
    }
    PathList* ranges = spline_offset_ranges(path, d);
    if (!ranges)
        return 0;
    PathObj* first = nullptr;
    int32_t appended = 0;
    for (const PathNode* n = path_list_first(ranges); n; n = path_node_next(n)) {
        const auto* range = static_cast<const PathParamRange*>(path_node_data(n));
        if (!range)
            continue;
        if (!path_offset_add_piece(path, d, *range, &first, list))
            break;
        ++appended;
    }
    path_list_free(ranges, path_mem_free);
    return appended;
}

// ---------------------------------------------------------------------------
// Driver
// ---------------------------------------------------------------------------

int32_t path_offset(const PathObj* path, double d, PathList* list)
{
    if (!path || !path->body || !list || !std::isfinite(d) || !finite_source(path))
        return 0;
    switch (path->kind) {
    case PATH_LINE:
    case PATH_ARC:
    case PATH_CORNER: {
        PathObj* p = path_offset_one(path, d);
        return p && append_or_free(list, p) ? 1 : 0;
    }
    case PATH_POLYLINE: return path_offset_poly(path, d, list);
    default: return path_offset_spline(path, d, list);
    }
}

PathObj* path_offset_one(const PathObj* path, double d)
{
    if (!path || !path->body || !std::isfinite(d))
        return nullptr;
    if (path->kind == PATH_POLYLINE) {
        PathList* list = path_list_new();
        if (!list)
            return nullptr;
        path_offset(path, d, list);
        PathObj* one = nullptr;
        if (list->count == 1) {
            one = static_cast<PathObj*>(path_list_first_data(list));
            path_list_delete(list);
        } else {
            path_list_free(list, path_free);
        }
        return one;
    }
    if (!finite_source(path))
        return nullptr;
    PathObj* out = bare_path(path);
    if (!out)
        return nullptr;
    if (!path_offset_body(path, d, out)) {
        path_free(out);
        return nullptr;
    }
    return out;
}

int32_t path_offset_through(const PathObj* path, const PathPoint& point, PathList* list)
{
    if (!path || !path->body || !list || !std::isfinite(point.x) || !std::isfinite(point.y))
        return 0;
    PathParam foot{};
    PathPoint f{};
    if (!path_project_point(path, point, &foot, &f))
        return 0;
    PathPoint t{};
    if (!path_eval_tangent(path, foot, &f, &t))
        return 0;
    double d = std::hypot(point.x - f.x, point.y - f.y);
    if (t.y * (point.x - f.x) - t.x * (point.y - f.y) < 0.0)
        d = -d;
    return path_offset(path, d, list);
}
