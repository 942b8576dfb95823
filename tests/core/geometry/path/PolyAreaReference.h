#pragma once
// The polyline area term as it was summed before it was bounded to the
// path's range, for the tests to hold the bounded sum against bit for bit
// and for the benchmark to race it: every segment of the body visited, those
// outside [start, end] skipped.

#include <algorithm>
#include <cstdint>

#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/curve/PathArea.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathSegment.h"

namespace poly_area_reference {

inline double whole_body_area_term(const PathObj* path, const PathPoint& r)
{
    const PathPolyBody* body = path_poly_body_of(path);
    const double a = path->start.t;
    const double b = path->end.t;
    const int32_t segments = poly_body_vertex_count(body) - 1;
    double sum = 0.0;
    for (int32_t i = 0; i < segments; ++i) {
        const double lo = std::max(a, static_cast<double>(i));
        const double hi = std::min(b, static_cast<double>(i + 1));
        if (!(hi > lo))
            continue;
        PathSegment seg{};
        if (!poly_body_segment(body, i, &seg))
            break;
        PathSegment part{};
        path_seg_sub(seg, lo - i, hi - i, &part);
        sum += path_segment_area_term(part, r);
    }
    return sum;
}

}  // namespace poly_area_reference
