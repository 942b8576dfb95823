#include "core/geometry/path/curve/PathSegFlatten.h"

#include <cmath>

#include "core/geometry/path/base/PathNumeric.h"
#include "core/geometry/path/curve/PathSegment.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"

namespace {

// A tolerance of nothing would ask for endless steps; the buffer bounds the
// work anyway, this bounds the loop.
constexpr double kMaxSteps = 1 << 20;

struct Sink {
    PathPoint* points;
    PathParam* params;
    int32_t capacity;
    int32_t* count;

    bool full() const { return *count >= capacity; }
    void put(const PathPoint& p, double t, int32_t span)
    {
        points[*count] = p;
        if (params)
            params[*count] = PathParam{t, span};
        ++*count;
    }
};

int32_t step_count(const PathSegment& seg, double d)
{
    const double b = seg.bulge;
    const double theta = 4.0 * std::atan(b);
    const double chord = std::hypot(seg.p1.x - seg.p0.x, seg.p1.y - seg.p0.y);
    if (!(d > path_tol_point()))
        d = path_tol_point();
    double v = 1.0;
    if (chord > path_tol_point()) {
        if (d / 2.0 >= chord * std::fabs(b)) {
            v = std::trunc(std::sqrt(chord * std::fabs(theta) * (b * b + 1.0) / 2.0 / d) + 1.0);
        } else {
            const double q = std::sqrt(2.0 * d * std::fabs(b) / (chord * (b * b + 1.0)));
            const double half = q > 1.0 ? 1.5707963267948966 : std::asin(q);
            v = std::trunc(std::fabs(theta) / 2.0 / half + 1.0);
        }
    }
    if (!(v >= 1.0))
        v = 1.0;
    if (v > kMaxSteps)
        v = kMaxSteps;
    return static_cast<int32_t>(v);
}

// The whole segment; parameters c + u, resume u.
bool flatten_whole(const PathSegment& seg, int32_t c, double d, bool forward, Sink& out, double* resume)
{
    if (out.full()) {
        *resume = forward ? 0.0 : 1.0;
        return false;
    }
    const int32_t v = step_count(seg, d);
    out.put(forward ? seg.p0 : seg.p1, c + (forward ? 0.0 : 1.0), c);
    if (out.full()) {
        *resume = forward ? 0.0 : 1.0;
        return false;
    }
    if (v > 1) {
        const double b = seg.bulge;
        const double theta = 4.0 * std::atan(b);
        PathPoint centre;
        path_seg_centre(seg, &centre);
        const PathPoint from = forward ? seg.p0 : seg.p1;
        for (int32_t k = 1; k < v; ++k) {
            const double alpha = k * theta / v;
            PathPoint p;
            path_point_rotate(from, centre, forward ? alpha : -alpha, &p);
            const double u = forward ? path_bulge_term(alpha, b) : 1.0 - path_bulge_term(alpha, b);
            out.put(p, c + u, c);
            if (out.full()) {
                *resume = u;
                return false;
            }
        }
    }
    out.put(forward ? seg.p1 : seg.p0, c + (forward ? 1.0 : 0.0), c);
    *resume = forward ? 1.0 : 0.0;
    return true;
}

}  // namespace

bool path_seg_flatten(const PathSegment& seg, double t0, double t1, int32_t c, double d, bool forward,
                      PathPoint* points, PathParam* params, int32_t capacity, int32_t* count, double* resume)
{
    Sink out{points, params, capacity, count};
    const double p = path_tol_point();
    double u = 0.0;
    if (std::fabs(t0) <= p && std::fabs(t1 - 1.0) <= p) {
        const bool done = flatten_whole(seg, c, d, forward, out, &u);
        if (resume)
            *resume = c + u;
        return done;
    }
    // A piece: flatten the sub-segment, then map its parameters back onto
    // the segment's own.
    PathSegment sub;
    path_seg_sub(seg, t0, t1, &sub);
    const int32_t first = *count;
    const bool done = flatten_whole(sub, c, d, forward, out, &u);
    const double b = seg.bulge;
    if (params)
        for (int32_t i = first; i < *count; ++i)
            params[i].t = c + path_bulge_param_blend(b, params[i].t - c, t0, t1);
    if (resume)
        *resume = c + path_bulge_param_blend(b, u, t0, t1);
    return done;
}
