#include "core/geometry/path/curve/PathArea.h"

#include <algorithm>
#include <cmath>

#include "core/geometry/path/base/PathNumeric.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathLineArc.h"
#include "core/geometry/path/curve/PathSegment.h"

namespace {

bool usable(const PathObj* path)
{
    return path && path->body;
}

// theta - sin(theta), kept accurate for small angles.
double theta_minus_sin(double theta)
{
    if (std::fabs(theta) < 1e-2) {
        const double t2 = theta * theta;
        return theta * t2 / 6.0 * (1.0 - t2 / 20.0 * (1.0 - t2 / 42.0));
    }
    return theta - std::sin(theta);
}

}  // namespace

double path_bulge_segment_twice_area(double chord2, double bulge)
{
    if (bulge == 0.0)
        return 0.0;
    if (std::fabs(bulge) < 0.1) {
        // The same as a series in the bulge, whose terms after the first
        // two alternate: 2b/3 + 2b^3/15 - 2b^5/(3 5 7) + 2b^7/(5 7 9) - ...,
        // the first term left out below 1e-19 of the whole (four terms do
        // under a hundredth); the difference of the angle and its sine would
        // cancel digits away here.
        const double b2 = bulge * bulge;
        constexpr double c1 = 2.0 / 3.0;
        constexpr double c3 = 2.0 / 15.0;
        constexpr double c5 = -2.0 / 105.0;
        constexpr double c7 = 2.0 / 315.0;
        if (std::fabs(bulge) < 1e-2)
            return chord2 * bulge * (c1 + b2 * (c3 + b2 * (c5 + b2 * c7)));
        constexpr double c9 = -2.0 / 693.0;
        constexpr double c11 = 2.0 / 1287.0;
        constexpr double c13 = -2.0 / 2145.0;
        constexpr double c15 = 2.0 / 3315.0;
        return chord2 * bulge *
               (c1 + b2 * (c3 + b2 * (c5 + b2 * (c7 + b2 * (c9 + b2 * (c11 + b2 * (c13 + b2 * c15)))))));
    }
    // The radius squared from the chord: c (1 + b^2) / (4 |b|).
    const double k = 1.0 + bulge * bulge;
    const double r2 = chord2 * k * k / (16.0 * bulge * bulge);
    return r2 * theta_minus_sin(4.0 * std::atan(bulge));
}

double path_segment_area_term(const PathSegment& seg, const PathPoint& r)
{
    const double tri = path_side(r, seg.p0, seg.p1) / 2.0;
    if (!(std::fabs(seg.bulge) > path_tol_base()))
        return tri;
    const double c = std::hypot(seg.p1.x - seg.p0.x, seg.p1.y - seg.p0.y);
    const double b = seg.bulge;
    const double radius = c * (1.0 + b * b) / (4.0 * std::fabs(b));
    const double theta = 4.0 * std::atan(b);
    return tri + radius * radius * theta_minus_sin(theta) / 2.0;
}

namespace {

// path_seg_sub(seg, max(a, 0), 1) of the whole stored arc, without its
// evaluations where they give its ends back to the bit: at 0 and 1 every
// weight but one is zero and the denominator is 1, so each coordinate is
// the end's own, given finite terms and an end coordinate that is not zero
// (whose sign the zero terms could turn). False, nothing written, elsewhere.
bool whole_stored_arc(const PathSegment& seg, double a, double hi, PathSegment* out)
{
    auto plain = [](double v) { return v != 0.0 && std::fabs(v) <= 1e300; };
    if (!(a <= 0.0) || hi != 1.0 || !plain(seg.p0.x) || !plain(seg.p0.y) || !plain(seg.p1.x) || !plain(seg.p1.y) ||
        !(std::fabs(seg.bulge) <= 1e150))
        return false;
    *out = PathSegment{seg.p0, path_bulge_half_tan(seg.bulge, std::max(a, 0.0), hi), seg.p1};
    return true;
}

}  // namespace

double path_arc_body_area_term(const PathArcBody& body, double a, double b, const PathPoint& r)
{
    if (path_arc_is_degenerate(body))
        return 0.0;
    if (!(b > a))
        return 0.0;
    double sum = 0.0;
    const double stored_hi = std::min(b, 1.0);
    if (a < stored_hi) {
        PathSegment part{};
        if (!whole_stored_arc(body.seg, a, stored_hi, &part))
            path_seg_sub(body.seg, std::max(a, 0.0), stored_hi, &part);
        sum += path_segment_area_term(part, r);
    }
    if (b > 1.0) {
        PathSegment comp{};
        if (path_seg_complement(body.seg, &comp)) {
            PathSegment part{};
            path_seg_sub(comp, std::max(a, 1.0) - 1.0, std::min(b, 2.0) - 1.0, &part);
            sum += path_segment_area_term(part, r);
        }
    }
    return sum;
}

namespace {

double poly_area_term(const PathObj* path, const PathPoint& r)
{
    const PathPolyBody* body = path_poly_body_of(path);
    const double a = path->start.t;
    const double b = path->end.t;
    const int32_t segments = poly_body_vertex_count(body) - 1;
    // Only segments first .. stop - 1 can meet [a, b] (a segment i meets it
    // when i < b and i + 1 > a); the others add nothing, so the sum is the
    // same over this stretch as over the whole body. A NaN end leaves the
    // whole body, where no segment meets the range either.
    int32_t first = 0;
    int32_t stop = segments;
    if (a > 0.0)
        first = a < segments ? static_cast<int32_t>(std::floor(a)) : segments;
    if (b < segments)
        stop = b > 0.0 ? static_cast<int32_t>(std::ceil(b)) : 0;
    double sum = 0.0;
    for (int32_t i = first; i < stop; ++i) {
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

double spline_area_term(const PathObj* path, const PathPoint& r)
{
    const PathSplineBody* body = path_spline_body_of(path);
    if (!body->control || !body->knots || !(path->end.t > path->start.t))
        return 0.0;
    double result = 0.0;
    spline_body_integrate(
        body, path->start, path->end, 1, 1, 10.0 * path_tol_point(),
        [r](const PathPoint* d, double* out) { out[0] = ((d[0].x - r.x) * d[1].y - (d[0].y - r.y) * d[1].x) / 2.0; },
        &result);
    return result;
}

}  // namespace

double path_area_term(const PathObj* path, const PathPoint* reference)
{
    if (!usable(path))
        return 0.0;
    const PathPoint r = reference ? *reference : PathPoint{0.0, 0.0};
    switch (path->kind) {
    case PATH_LINE: {
        const PathLineBody& body = *path_line_body_of(path);
        return (path->end.t - path->start.t) * path_side(r, body.p0, body.p1) / 2.0;
    }
    case PATH_ARC: return path_arc_body_area_term(*path_arc_body_of(path), path->start.t, path->end.t, r);
    case PATH_POLYLINE: return poly_area_term(path, r);
    case PATH_CORNER: return 0.0;
    default: return spline_area_term(path, r);
    }
}
