#include "core/geometry/path/region/PathOffsetWinding.h"

#include <cmath>

#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"
#include "core/geometry/path/curve/PathEval.h"

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
// Two pieces run along each other when the sine of their angle is below
// this (0.33 degree, as for smooth joints).
constexpr double kAlongSine = 0.005729577951308231;
// Relative size of the rounding of a crossing's place along the ray.
constexpr double kRoundingNear = 64.0 * 2.220446049250313e-16;

// The frame in which the ray of direction k (0 +x, 1 +y, 2 -x, 3 -y) runs
// along +u: a quarter turn or two, so orientation is kept.
PathPoint turn(int32_t k, const PathPoint& p)
{
    switch (k) {
    case 1: return PathPoint{p.y, -p.x};
    case 2: return PathPoint{-p.x, -p.y};
    case 3: return PathPoint{-p.y, p.x};
    default: return p;
    }
}

PathBox turn_box(int32_t k, const PathBox& b)
{
    switch (k) {
    case 1: return PathBox{b.ymin, -b.xmax, b.ymax, -b.xmin};
    case 2: return PathBox{-b.xmax, -b.ymax, -b.xmin, -b.ymin};
    case 3: return PathBox{-b.ymax, b.xmin, -b.ymin, b.xmax};
    default: return b;
    }
}

// Angle from a to b counter-clockwise, in [0, 2 pi).
double ccw_angle(double a, double b)
{
    double d = std::fmod(b - a, kTwoPi);
    if (d < 0.0)
        d += kTwoPi;
    return d;
}

}  // namespace

void PathOffsetWinding::add_line(const PathPoint& a, const PathPoint& b)
{
    if (a.x == b.x && a.y == b.y)
        return;
    segments_.push_back(Segment{a, b, PathPoint{0.0, 0.0}, 0.0, 0.0, nullptr, -1});
}

bool PathOffsetWinding::add_edge(const PathEdge* edge, int64_t order)
{
    if (!path_edge_usable(edge))
        return false;
    const int32_t kind = edge->path->kind;
    if (kind == PATH_CORNER)
        return true;
    PathPoint a{};
    PathPoint b{};
    if (!path_edge_start_point(edge, &a) || !path_edge_end_point(edge, &b))
        return false;
    if (kind == PATH_LINE) {
        if (a.x != b.x || a.y != b.y)
            segments_.push_back(Segment{a, b, PathPoint{0.0, 0.0}, 0.0, 0.0, edge, order});
        return true;
    }
    if (kind != PATH_ARC)
        return false;
    PathPoint c{};
    PathPoint t{};
    if (!path_arc_centre(edge->path, &c) || !path_edge_start_tangent(edge, &t))
        return false;
    const double r = std::hypot(a.x - c.x, a.y - c.y);
    if (!(r > 0.0) || !std::isfinite(r))
        return false;
    // The middle point tells a full turn from none and fixes the sense.
    PathParam mid{0.5 * (path_edge_start_param_of(edge).t + path_edge_end_param_of(edge).t), 0};
    path_param_normalise_span(edge->path, &mid);
    PathPoint m{};
    if (!path_edge_point_at(edge, mid, &m))
        return false;
    const bool ccw = (a.x - c.x) * t.y - (a.y - c.y) * t.x > 0.0;
    const double sa = std::atan2(a.y - c.y, a.x - c.x);
    const double sm = std::atan2(m.y - c.y, m.x - c.x);
    const double sb = std::atan2(b.y - c.y, b.x - c.x);
    double sweep = ccw ? ccw_angle(sa, sb) : ccw_angle(sb, sa);
    const double to_mid = ccw ? ccw_angle(sa, sm) : ccw_angle(sm, sa);
    if (sweep < to_mid)
        sweep += kTwoPi;
    segments_.push_back(Segment{a, b, c, r, ccw ? sweep : -sweep, edge, order});
    return true;
}

bool PathOffsetWinding::build(const PathList* pieces, double distance)
{
    segments_.clear();
    built_ = {};
    struct Ends {
        PathPoint start, start_tangent, end, end_tangent;
    };
    std::vector<Ends> ends;
    int64_t ci = 0;
    for (PathNode* n = path_list_first(pieces); n; n = n->next, ++ci) {
        const auto* piece = static_cast<const PathChain*>(n->data);
        if (!piece)
            return false;
        Ends e{};
        if (!path_chain_start_eval(piece, &e.start, &e.start_tangent) ||
            !path_chain_end_eval(piece, &e.end, &e.end_tangent) || !path_vec_unit(e.start_tangent, &e.start_tangent) ||
            !path_vec_unit(e.end_tangent, &e.end_tangent))
            return false;
        ends.push_back(e);
        int64_t pos = 0;
        for (PathNode* en = path_list_first(piece->edges); en; en = en->next, ++pos) {
            if (!add_edge(static_cast<const PathEdge*>(en->data), (ci << 32) | pos))
                return false;
        }
    }
    if (ends.empty())
        return false;
    // Each piece end back to the input corner it came from, and out again to
    // the next piece's start.
    for (std::size_t i = 0; i < ends.size(); ++i) {
        const Ends& e = ends[i];
        const Ends& f = ends[(i + 1) % ends.size()];
        const PathPoint v{e.end.x - distance * e.end_tangent.y, e.end.y + distance * e.end_tangent.x};
        const PathPoint w{f.start.x - distance * f.start_tangent.y, f.start.y + distance * f.start_tangent.x};
        add_line(e.end, v);
        add_line(v, w);
        add_line(w, f.start);
    }
    return true;
}

const PathBoxIndex& PathOffsetWinding::index(int32_t k)
{
    auto& idx = indices_[static_cast<std::size_t>(k)];
    if (!built_[static_cast<std::size_t>(k)]) {
        std::vector<PathBox> boxes;
        boxes.reserve(segments_.size());
        for (const Segment& s : segments_) {
            PathBox b{std::min(s.a.x, s.b.x), std::min(s.a.y, s.b.y), std::max(s.a.x, s.b.x), std::max(s.a.y, s.b.y)};
            if (s.radius > 0.0)
                b = s.edge->path->box;
            boxes.push_back(turn_box(k, b));
        }
        idx.build(std::move(boxes), 2.0 * path_tol_point(), false);
        built_[static_cast<std::size_t>(k)] = true;
    }
    return idx;
}

PathOffsetWinding::Side PathOffsetWinding::right_winding(const PathEdge* own, int32_t chain, int32_t position,
                                                         const PathPoint& point, const PathPoint& tangent,
                                                         int32_t* winding)
{
    // The axis nearest the right-hand normal: the ray leaves the part at
    // 45 degrees or steeper, into its right side.
    const PathPoint normal{tangent.y, -tangent.x};
    int32_t k = 0;
    if (std::fabs(normal.y) > std::fabs(normal.x))
        k = normal.y > 0.0 ? 1 : 3;
    else
        k = normal.x >= 0.0 ? 0 : 2;
    const PathPoint p = turn(k, point);
    const PathPoint tu = turn(k, tangent);
    const int64_t own_order = (static_cast<int64_t>(chain) << 32) | position;
    // Another piece counts as running through the point only when the
    // crossing lies within rounding of it: nearer pieces are told apart by
    // the exact side they lie on, however close.
    const double near = kRoundingNear * (std::fabs(p.x) + std::fabs(p.y) + 1.0);
    index(k).query_ray(p.x, p.y, &candidates_);
    int32_t w = 0;
    for (int32_t i : candidates_) {
        const Segment& s = segments_[static_cast<std::size_t>(i)];
        if (s.edge == own && s.radius == 0.0)
            continue;
        // A crossing of the ray at u with the segment's sense along v.
        auto count = [&](double u, double dv, double du) -> bool {
            const double gap = u - p.x;
            if (gap < -near)
                return true;
            if (gap > near) {
                w += dv > 0.0 ? 1 : -1;
                return true;
            }
            if (s.edge == own)
                return true;
            // At the part itself: another piece running along it.
            const double len = std::hypot(du, dv);
            const double sine = len > 0.0 ? (tu.x * dv - tu.y * du) / len : 1.0;
            if (s.edge && std::fabs(sine) < kAlongSine) {
                if (tu.x * du + tu.y * dv < 0.0)
                    return false;
                if (s.order < own_order)
                    w += dv > 0.0 ? 1 : -1;
                return true;
            }
            if (gap > 0.0)
                w += dv > 0.0 ? 1 : -1;
            return true;
        };
        if (s.radius == 0.0) {
            const PathPoint a = turn(k, s.a);
            const PathPoint b = turn(k, s.b);
            if ((a.y > p.y) == (b.y > p.y))
                continue;
            const double u = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (!count(u, b.y - a.y, b.x - a.x))
                return Side::Opposite;
            continue;
        }
        const PathPoint c = turn(k, s.centre);
        const double dv = p.y - c.y;
        if (!(std::fabs(dv) < s.radius))
            continue;
        const double h = std::sqrt(s.radius * s.radius - dv * dv);
        const PathPoint a = turn(k, s.a);
        const double start = std::atan2(a.y - c.y, a.x - c.x);
        for (double sx : {h, -h}) {
            const double phi = std::atan2(dv, sx);
            const double along = s.sweep > 0.0 ? ccw_angle(start, phi) : ccw_angle(phi, start);
            if (along > std::fabs(s.sweep))
                continue;
            // Tangent at the crossing: (-dv, sx) counter-clockwise.
            const double tdu = s.sweep > 0.0 ? -dv : dv;
            const double tdv = s.sweep > 0.0 ? sx : -sx;
            if (tdv == 0.0)
                continue;
            if (!count(c.x + sx, tdv, tdu))
                return Side::Opposite;
        }
    }
    *winding = w;
    return Side::Counted;
}
