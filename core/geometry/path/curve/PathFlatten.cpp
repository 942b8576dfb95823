/*
 * Hands out a path as batches of points and cuts paths down to a part of themselves. A flattening
 * call reads the cursor, passes the range to the flattener for the path's kind, and writes back
 * the parameter where that flattener stopped, so the cursor is the only state kept between calls.
 * The sub-path call works on a clone and leaves its source alone, while the polyline trim swaps
 * the body of the path it is given.
 */
#include "core/geometry/path/curve/PathFlatten.h"

#include <cmath>

#include "core/geometry/path/curve/PathBezier.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathLineArc.h"
#include "core/geometry/path/base/PathNumeric.h"
#include "core/geometry/path/curve/PathPolyBlock.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/base/PathScratch.h"
#include "core/geometry/path/curve/PathSegment.h"
#include "core/geometry/path/curve/PathSplineEval.h"
#include "core/geometry/path/base/PathTolerance.h"

// ---------------------------------------------------------------------------
// Driver
// ---------------------------------------------------------------------------

void path_get_end_param(const PathObj* path, const PathParam* param, PathParam* out, bool start)
{
    if (!out)
        return;
    if (param)
        *out = *param;
    else if (path)
        *out = start ? path->start : path->end;
}

bool path_flatten(const PathObj* path, const double* limit_t, PathParam* cursor, double tol, bool forward,
                  PathPoint* points, PathParam* params, int32_t capacity, int32_t* count)
{
    if (count)
        *count = 0;
    // Without room for the repeated point and one new one a caller's loop
    // could never advance: answer "done" with nothing written.
    if (!path || !path->body || !cursor || !points || !count || capacity < 2)
        return true;
    const double w = path_tol_base();
    // A tolerance of nothing would never be met.
    if (!(tol >= path_tol_point()))
        tol = path_tol_point();
    const double limit = limit_t ? *limit_t : (forward ? path->end.t : path->start.t);
    const double from = cursor->t;
    double stop = cursor->t;
    bool done = false;
    // Each flattener appends at *count, which is 0 here, and reports where it stopped; the
    // cursor's span is then set to match the new t.
    switch (path->kind) {
    case PATH_LINE:
        done = path_line_flatten(*path_line_body_of(path), cursor->t, limit, points, params, capacity, count, &stop);
        cursor->t = stop;
        cursor->span = 1;
        break;
    case PATH_ARC:
        done = path_arc_flatten(*path_arc_body_of(path), cursor->t, limit, tol, forward, points, params, capacity,
                                count, &stop);
        cursor->t = stop;
        path_param_span_from_t(cursor);
        break;
    case PATH_POLYLINE:
        done = path_poly_flatten(path_poly_body_of(path), cursor->t, limit, tol, forward, points, params, capacity,
                                 count, &stop);
        cursor->t = stop;
        path_param_span_from_t(cursor);
        break;
    case PATH_CORNER: return true;
    default: {
        const PathSplineBody* body = path_spline_body_of(path);
        // The span starts as that of the path's own end, which need not fit a limit given by the
        // caller, so it is normalised before use.
        PathParam lim{limit, forward ? path->end.span : path->start.span};
        path_param_normalise_span(path, &lim);
        // The spline range is handed over with its lower end first in both directions. Walking
        // backward from t = 3 to a limit of 1 gives from = 1 and to = 3, and the forward flag
        // tells which end to begin at.
        PathParam from = forward ? *cursor : lim;
        PathParam to = forward ? lim : *cursor;
        PathParam resume = *cursor;
        done = path_spline_flatten_range(body, from, to, tol, forward, points, params, capacity, count, &resume);
        *cursor = resume;
        break;
    }
    }
    if (done)
        return true;
    // A batch that could not move on (an evaluation that fails there) would
    // make the caller's loop ask for the same batch for ever: the walk ends.
    if (cursor->t == from && *count <= 1)
        return true;
    // A batch that filled up just as it came within the base tolerance of the limit also ends the
    // walk.
    return forward ? cursor->t >= limit - w : cursor->t <= limit + w;
}

PathObj* path_sub_path(const PathObj* path, const PathParam* from, const PathParam* to)
{
    if (!path || !path->body)
        return nullptr;
    // Written as a negated comparison so that a NaN length is refused too.
    if (!(path_length_between(path, from, to) > path_tol_point()))
        return nullptr;
    PathObj* sub = path_clone(path);
    if (!sub)
        return nullptr;
    if (from)
        path_set_start(sub, *from);
    if (to)
        path_set_end(sub, *to);
    return sub;
}

bool path_poly_trim(PathObj* path, const PathParam* from, const PathParam* to)
{
    if (!path || !path->body || path->kind != PATH_POLYLINE)
        return false;
    const double a = from ? from->t : path->start.t;
    const double b = to ? to->t : path->end.t;
    PathPolyBody* body = path_poly_range_copy(path_poly_body_of(path), a, b);
    if (!body)
        return false;
    const int32_t n = poly_body_vertex_count(body);
    if (n < 1) {
        poly_body_free(body);
        return false;
    }
    // The old body is freed only after the copy has been made and checked, so the failures above
    // leave the path as it was.
    poly_body_free(path_poly_body_of(path));
    path->body = body;
    path->start = PathParam{0.0, 0};
    // Four vertices give end t = 3 in span 2; a single vertex gives t = 0 in span 0.
    path->end = PathParam{static_cast<double>(n - 1), n > 1 ? n - 2 : 0};
    return true;
}
