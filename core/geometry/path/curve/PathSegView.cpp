#include "core/geometry/path/curve/PathSegView.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"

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
