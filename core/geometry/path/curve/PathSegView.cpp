#include "core/geometry/path/curve/PathSegView.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathSegment.h"

void path_line_set(PathObj* path, const PathPoint& p0, const PathPoint& p1)
{
    path->kind = PATH_LINE;
    *path_line_body_of(path) = PathLineBody{p0, p1};
    path->start = PathParam{0.0, 1};
    path->end = PathParam{1.0, 2};
    path_box_of_point(&path->box, p0);
    path_box_add_point(&path->box, p1);
}

void path_arc_set(PathObj* path, PathArcBody* body, double end_t)
{
    path->kind = PATH_ARC;
    path->body = body;
    path->start = PathParam{0.0, 0};
    path->end = PathParam{end_t, end_t > 1.0 + path_tol_base() ? 1 : 0};
    path_update_box(path);
}

void path_arc_body_set_bulge(PathArcBody* body, const PathPoint& p0, const PathPoint& p1, double bulge)
{
    path_seg_make(p0, p1, bulge, &body->seg);
    body->degenerate = 0;
}

bool PathSegView::assign(const PathObj* poly, int32_t i)
{
    static_assert(offsetof(PathSegView, body_) == sizeof(PathObj),
                  "the body must follow the record as in a line block");
    // Empty until a segment is shown.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    if (!poly || !poly->body || poly->kind != PATH_POLYLINE || i < 0)
        return false;
    const int64_t j64 = static_cast<int64_t>(poly->start.span) + i;
    if (j64 > poly->end.span || j64 < 0)
        return false;
    const int32_t j = static_cast<int32_t>(j64);
    PathPoint p0{}, p1{};
    double bulge = 0.0;
    if (!poly_body_segment_data(path_poly_body_of(poly), j, &p0, &p1, &bulge))
        return false;
    const bool line = !(std::fabs(bulge) > path_tol_base());
    if (line) {
        record_.body = &body_.line;
        record_.line_room = 1;
        path_line_set(&record_, p0, p1);
    } else {
        path_arc_body_set_bulge(&body_.arc, p0, p1, bulge);
        path_arc_set(&record_, &body_.arc, 1.0);
    }
    bool cut = false;
    if (j == poly->start.span) {
        record_.start.t = poly->start.t - j;
        cut = true;
    }
    if (j == poly->end.span) {
        record_.end.t = poly->end.t - j;
        if (line && record_.end.t < 1.0 - path_tol_base())
            record_.end.span = 1;
        cut = true;
    }
    if (cut)
        path_update_box(&record_);
    return true;
}
