#include "core/geometry/path/region/PathOffsetWinding.h"

#include <algorithm>
#include <cmath>

#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathLineArc.h"

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
// Two pieces run along each other when the sine of their angle is below
// this (0.33 degree, as for smooth joints).
constexpr double kAlongSine = 0.005729577951308231;
// Relative size of the rounding of a crossing's place along the ray.
constexpr double kRoundingNear = 64.0 * 2.220446049250313e-16;
// Bound on the rounding of a crossing's place along a line, relative to the
// size of the line's coordinates, and an absolute floor below every length
// the tolerances allow.
constexpr double kRoundingSlack = 16.0 * 2.220446049250313e-16;
constexpr double kTiny = 1e-300;
// Below this many parts of one ray direction, each is cast by itself,
// through an index of every segment made for that direction. From this many
// on the sweep, which passes over the blocks of segments lying between two
// rays, costs less and makes no such index.
constexpr std::size_t kFewRays = 16;
// Lines up to this many typical line lengths of the curve are swept whole;
// longer ones are cut into stretches of kLongStretch times that, and lines
// of more than kLongestSwept times that are cast against. Where the joins
// through the input corners fan across one another (the concave corners of
// a toothed outline offset inwards), longer stretches mean fewer of them to
// place and sort, against a few more counted one by one: stretches of 24
// times the swept length cost about a fifth less than of 8.
constexpr double kSweptLines = 8.0;
constexpr double kLongStretch = 24.0;
constexpr double kLongestSwept = 2048.0;
// How a line is counted: swept whole, swept in stretches, or cast against.
constexpr char kShortLine = 0;
constexpr char kLongLine = 1;
constexpr char kCastLine = 2;
// Width of a column of the sweep, in lines swept whole. A stretch is put in
// every column its u range meets, while a read finds the stretches ending
// behind the band by a search: wider columns mean fewer of them to put in.
constexpr double kColumnLines = 12.0;
// A column of the sweep orders the stretches put in it once there are more
// unordered ones than this plus a share (1 / kUnorderedShare) of the
// ordered ones. Between two reads of a column few come in, so merging soon
// costs little against reading fewer one by one.
constexpr std::size_t kFewUnordered = 4;
constexpr std::size_t kUnorderedShare = 8;
// Most columns of the sweep's table of crossed stretches.
constexpr double kMostColumns = 1048576.0;
// The sweep passes over blocks of this many consecutive segments lying
// between two rays when there are this many segments or more per ray.
constexpr std::size_t kBlockSegments = 32;
constexpr std::size_t kSparseRays = 16;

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

// The first place in the sorted values not below x (as std::lower_bound
// finds it), searched outwards from `hint` in steps that double, then by
// halves: a few steps when the answer lies near the hint.
std::size_t lower_bound_near(const std::vector<double>& v, double x, std::size_t hint)
{
    const std::size_t n = v.size();
    hint = std::min(hint, n);
    // Every value before lo is below x, none from hi on.
    std::size_t lo = 0;
    std::size_t hi = n;
    std::size_t step = 1;
    if (hint < n && v[hint] < x) {
        lo = hint + 1;
        while (lo + step - 1 < n) {
            if (!(v[lo + step - 1] < x)) {
                hi = lo + step - 1;
                break;
            }
            lo += step;
            step *= 2;
        }
    } else {
        hi = hint;
        while (hi >= step) {
            if (v[hi - step] < x) {
                lo = hi - step + 1;
                break;
            }
            hi -= step;
            step *= 2;
        }
    }
    return static_cast<std::size_t>(
        std::lower_bound(v.begin() + static_cast<std::ptrdiff_t>(lo), v.begin() + static_cast<std::ptrdiff_t>(hi), x) -
        v.begin());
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
    segments_.push_back(Segment{a, b, nullptr, -1, -1});
}

inline void PathOffsetWinding::add_line_of(const PathEdge* edge, int32_t position, const PathLineBody& body,
                                           const PathParam& start, const PathParam& end, int32_t direction)
{
    // The ends as path_edge_start_point and path_edge_end_point read them.
    const bool reversed = direction == -1;
    PathPoint a{};
    PathPoint b{};
    path_line_eval(body, reversed ? end.t : start.t, &a, nullptr);
    path_line_eval(body, reversed ? start.t : end.t, &b, nullptr);
    if (a.x != b.x || a.y != b.y)
        segments_.push_back(Segment{a, b, edge, position, -1});
}

int32_t PathOffsetWinding::add_run(const PathEdge* run, int32_t position)
{
    // Each segment is read where the polyline holds it, as the line record
    // exploding the run would give it: an inner straight segment is the
    // line over [0, 1] between its two vertices, the others as their views
    // show them. A bulged segment stands for an arc, which a run of the
    // raw offset never holds.
    const int32_t n = path_edge_segment_count(run);
    // A polyline without segments stays as it is when exploded, and is no
    // line or arc.
    if (n < 1)
        return -1;
    // The room reserved counts every edge as one segment: the first run met
    // asks for room for all runs' segments at once.
    if (segments_.capacity() - segments_.size() < static_cast<std::size_t>(n))
        return kMoreRoom;
    const double base = path_tol_base();
    PathSegReader reader(run->path);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t i = run->direction < 0 ? n - 1 - k : k;
        PathPoint p0{};
        PathPoint p1{};
        if (path_run_inner_straight(&reader, i, base, &p0, &p1)) {
            add_line_of(run, position + k, PathLineBody{p0, p1}, PathParam{0.0, 1}, PathParam{1.0, 2}, run->direction);
            continue;
        }
        if (!reader.assign(i) || reader.path()->kind != PATH_LINE)
            return -1;
        const PathObj* line = reader.path();
        add_line_of(run, position + k, *path_line_body_of(line), line->start, line->end, run->direction);
    }
    return position + n;
}

std::size_t PathOffsetWinding::most_segments(const PathList* pieces, bool runs)
{
    std::size_t most = 0;
    for (PathNode* n = path_list_first(pieces); n; n = n->next) {
        const auto* piece = static_cast<const PathChain*>(n->data);
        most += 3;
        if (!piece || !piece->edges)
            continue;
        if (!runs) {
            most += static_cast<std::size_t>(piece->edges->count);
            continue;
        }
        for (PathNode* en = path_list_first(piece->edges); en; en = en->next) {
            const auto* edge = static_cast<const PathEdge*>(en->data);
            most += edge && edge->path && edge->path->kind == PATH_POLYLINE
                        ? static_cast<std::size_t>(path_edge_segment_count(edge))
                        : 1;
        }
    }
    return most;
}

int32_t PathOffsetWinding::add_edge(const PathEdge* edge, int32_t position)
{
    if (!path_edge_usable(edge))
        return -1;
    const int32_t kind = edge->path->kind;
    if (kind == PATH_CORNER)
        return position + 1;
    if (kind == PATH_LINE) {
        const PathObj* path = edge->path;
        add_line_of(edge, position, *path_line_body_of(path), path->start, path->end, edge->direction);
        return position + 1;
    }
    if (kind == PATH_POLYLINE)
        return add_run(edge, position);
    PathPoint a{};
    PathPoint b{};
    if (!path_edge_start_point(edge, &a) || !path_edge_end_point(edge, &b))
        return -1;
    if (kind != PATH_ARC)
        return -1;
    PathPoint c{};
    PathPoint t{};
    if (!path_arc_centre(edge->path, &c) || !path_edge_start_tangent(edge, &t))
        return -1;
    const double r = std::hypot(a.x - c.x, a.y - c.y);
    if (!(r > 0.0) || !std::isfinite(r))
        return -1;
    // The middle point tells a full turn from none and fixes the sense.
    PathParam mid{0.5 * (path_edge_start_param_of(edge).t + path_edge_end_param_of(edge).t), 0};
    path_param_normalise_span(edge->path, &mid);
    PathPoint m{};
    if (!path_edge_point_at(edge, mid, &m))
        return -1;
    const bool ccw = (a.x - c.x) * t.y - (a.y - c.y) * t.x > 0.0;
    // The swept angle is found when a ray first meets the arc: most arcs
    // (the round corners of a fine outline) no ray meets.
    arcs_.push_back(Arc{c, r, m, 0.0, ccw, false});
    segments_.push_back(Segment{a, b, edge, position, static_cast<int32_t>(arcs_.size() - 1)});
    return position + 1;
}

double PathOffsetWinding::sweep_of(const Segment& s, const Arc& arc)
{
    if (!arc.swept) {
        const PathPoint& a = s.a;
        const PathPoint& b = s.b;
        const PathPoint& c = arc.centre;
        const PathPoint& m = arc.mid;
        const bool ccw = arc.ccw;
        const double sa = std::atan2(a.y - c.y, a.x - c.x);
        const double sm = std::atan2(m.y - c.y, m.x - c.x);
        const double sb = std::atan2(b.y - c.y, b.x - c.x);
        double sweep = ccw ? ccw_angle(sa, sb) : ccw_angle(sb, sa);
        const double to_mid = ccw ? ccw_angle(sa, sm) : ccw_angle(sm, sa);
        if (sweep < to_mid)
            sweep += kTwoPi;
        arc.sweep = ccw ? sweep : -sweep;
        arc.swept = true;
    }
    return arc.sweep;
}

int64_t PathOffsetWinding::order_of(std::size_t i) const
{
    const auto piece =
        std::upper_bound(piece_start_.begin(), piece_start_.end(), static_cast<int32_t>(i)) - piece_start_.begin() - 1;
    return (static_cast<int64_t>(piece) << 32) | segments_[i].position;
}

bool PathOffsetWinding::build(const PathList* pieces, double distance)
{
    segments_.clear();
    arcs_.clear();
    piece_start_.clear();
    cast_.clear();
    cast_line_.clear();
    built_ = {};
    cast_built_ = {};
    blocks_.clear();
    // The table of a fine outline runs to millions of segments.
    static_assert(sizeof(Segment) <= 48, "a segment of the table stays small");
    struct Ends {
        PathPoint start, start_tangent, end, end_tangent;
    };
    std::vector<Ends> ends;
    // Every edge gives at most one segment, every piece end three (a run
    // makes more room for itself).
    segments_.reserve(most_segments(pieces, false));
    ends.reserve(static_cast<std::size_t>(pieces ? pieces->count : 0));
    piece_start_.reserve(static_cast<std::size_t>(pieces ? pieces->count : 0));
    for (PathNode* n = path_list_first(pieces); n; n = n->next) {
        const auto* piece = static_cast<const PathChain*>(n->data);
        if (!piece)
            return false;
        Ends e{};
        if (!path_chain_start_eval(piece, &e.start, &e.start_tangent) ||
            !path_chain_end_eval(piece, &e.end, &e.end_tangent) || !path_vec_unit(e.start_tangent, &e.start_tangent) ||
            !path_vec_unit(e.end_tangent, &e.end_tangent))
            return false;
        ends.push_back(e);
        piece_start_.push_back(static_cast<int32_t>(segments_.size()));
        int32_t pos = 0;
        for (PathNode* en = path_list_first(piece->edges); en; en = en->next) {
            const auto* edge = static_cast<const PathEdge*>(en->data);
            int32_t next = add_edge(edge, pos);
            if (next < 0) {
                if (next != kMoreRoom)
                    return false;
                segments_.reserve(most_segments(pieces, true));
                next = add_edge(edge, pos);
                if (next < 0)
                    return false;
            }
            pos = next;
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
    // How each segment is counted for many parts at once: lines of a few
    // typical lengths are swept whole, longer ones (the joins through the
    // input corners, mostly) in stretches, arcs and the longest lines are
    // cast against. The typical length is that of the pieces' lines: where
    // the pieces are short, their joins are as many and as long as the
    // distance.
    std::vector<double> chord(segments_.size());
    std::vector<double> lengths;
    std::vector<double> join_lengths;
    lengths.reserve(segments_.size());
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        const Segment& s = segments_[i];
        chord[i] = std::hypot(s.b.x - s.a.x, s.b.y - s.a.y);
        if (s.arc < 0)
            (s.edge ? lengths : join_lengths).push_back(chord[i]);
    }
    if (lengths.empty())
        lengths.swap(join_lengths);
    stretch_ = 0.0;
    if (!lengths.empty()) {
        auto mid = lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2);
        std::nth_element(lengths.begin(), mid, lengths.end());
        stretch_ = kSweptLines * *mid;
    }
    cast_line_.reserve(segments_.size());
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        const Segment& s = segments_[i];
        const double len = chord[i];
        const bool cast = s.arc >= 0 || !(len <= stretch_ * kLongestSwept);
        cast_line_.push_back(cast ? kCastLine : len <= stretch_ ? kShortLine : kLongLine);
        if (cast)
            cast_.push_back(static_cast<int32_t>(i));
    }
    return true;
}

void PathOffsetWinding::make_blocks()
{
    blocks_.clear();
    blocks_.reserve(segments_.size() / kBlockSegments + 1);
    for (std::size_t i = 0; i < segments_.size(); i += kBlockSegments) {
        const std::size_t end = std::min(segments_.size(), i + kBlockSegments);
        PathBox box{segments_[i].a.x, segments_[i].a.y, segments_[i].a.x, segments_[i].a.y};
        for (std::size_t j = i; j < end; ++j) {
            for (const PathPoint& p : {segments_[j].a, segments_[j].b}) {
                box.xmin = std::min(box.xmin, p.x);
                box.ymin = std::min(box.ymin, p.y);
                box.xmax = std::max(box.xmax, p.x);
                box.ymax = std::max(box.ymax, p.y);
            }
        }
        blocks_.push_back(box);
    }
}

PathBox PathOffsetWinding::box_of(const Segment& s)
{
    if (s.arc >= 0)
        return s.edge->path->box;
    return PathBox{std::min(s.a.x, s.b.x), std::min(s.a.y, s.b.y), std::max(s.a.x, s.b.x), std::max(s.a.y, s.b.y)};
}

const PathBoxIndex& PathOffsetWinding::index(int32_t k)
{
    auto& idx = indices_[static_cast<std::size_t>(k)];
    if (!built_[static_cast<std::size_t>(k)]) {
        std::vector<PathBox> boxes;
        boxes.reserve(segments_.size());
        for (const Segment& s : segments_)
            boxes.push_back(turn_box(k, box_of(s)));
        idx.build(std::move(boxes), 2.0 * path_tol_point(), false);
        built_[static_cast<std::size_t>(k)] = true;
    }
    return idx;
}

const PathBoxIndex& PathOffsetWinding::cast_index(int32_t k)
{
    auto& idx = cast_indices_[static_cast<std::size_t>(k)];
    if (!cast_built_[static_cast<std::size_t>(k)]) {
        std::vector<PathBox> boxes;
        boxes.reserve(cast_.size());
        for (int32_t i : cast_)
            boxes.push_back(turn_box(k, box_of(segments_[static_cast<std::size_t>(i)])));
        idx.build(std::move(boxes), 2.0 * path_tol_point(), false);
        cast_built_[static_cast<std::size_t>(k)] = true;
    }
    return idx;
}

PathOffsetWinding::Ray PathOffsetWinding::ray_of(const Query& q)
{
    // The axis nearest the right-hand normal: the ray leaves the part at
    // 45 degrees or steeper, into its right side.
    const PathPoint normal{q.tangent.y, -q.tangent.x};
    int32_t k = 0;
    if (std::fabs(normal.y) > std::fabs(normal.x))
        k = normal.y > 0.0 ? 1 : 3;
    else
        k = normal.x >= 0.0 ? 0 : 2;
    Ray r{};
    r.k = k;
    r.p = turn(k, q.point);
    r.tu = turn(k, q.tangent);
    // Another piece counts as running through the point only when the
    // crossing lies within rounding of it: nearer pieces are told apart by
    // the exact side they lie on, however close.
    r.near = kRoundingNear * (std::fabs(r.p.x) + std::fabs(r.p.y) + 1.0);
    r.own = q.own;
    r.own_order = (static_cast<int64_t>(q.chain) << 32) | q.position;
    return r;
}

inline bool PathOffsetWinding::count_crossing(std::size_t i, const Ray& r, double u, double dv, double du,
                                              int32_t* w) const
{
    const double gap = u - r.p.x;
    if (gap < -r.near)
        return true;
    if (gap > r.near) {
        *w += dv > 0.0 ? 1 : -1;
        return true;
    }
    return count_at_part(i, r, gap, dv, du, w);
}

inline bool PathOffsetWinding::count_line(std::size_t i, const Ray& r, int32_t* w) const
{
    const Segment& s = segments_[i];
    if (r.owns(s))
        return true;
    const PathPoint& p = r.p;
    const PathPoint a = turn(r.k, s.a);
    const PathPoint b = turn(r.k, s.b);
    if ((a.y > p.y) == (b.y > p.y))
        return true;
    const double u = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
    return count_crossing(i, r, u, b.y - a.y, b.x - a.x, w);
}

bool PathOffsetWinding::count_at_part(std::size_t i, const Ray& r, double gap, double dv, double du, int32_t* w) const
{
    const Segment& s = segments_[i];
    if (r.owns(s))
        return true;
    // At the part itself: another piece running along it.
    const double len = std::hypot(du, dv);
    const double sine = len > 0.0 ? (r.tu.x * dv - r.tu.y * du) / len : 1.0;
    if (s.edge && std::fabs(sine) < kAlongSine) {
        if (r.tu.x * du + r.tu.y * dv < 0.0)
            return false;
        if (order_of(i) < r.own_order)
            *w += dv > 0.0 ? 1 : -1;
        return true;
    }
    if (gap > 0.0)
        *w += dv > 0.0 ? 1 : -1;
    return true;
}

bool PathOffsetWinding::count_segment(std::size_t i, const Ray& r, int32_t* w) const
{
    const Segment& s = segments_[i];
    if (s.arc < 0)
        return count_line(i, r, w);
    const Arc& arc = arcs_[static_cast<std::size_t>(s.arc)];
    const PathPoint& p = r.p;
    const PathPoint c = turn(r.k, arc.centre);
    const double dv = p.y - c.y;
    if (!(std::fabs(dv) < arc.radius))
        return true;
    const double h = std::sqrt(arc.radius * arc.radius - dv * dv);
    const PathPoint a = turn(r.k, s.a);
    const double start = std::atan2(a.y - c.y, a.x - c.x);
    const double sweep = sweep_of(s, arc);
    for (double sx : {h, -h}) {
        const double phi = std::atan2(dv, sx);
        const double along = sweep > 0.0 ? ccw_angle(start, phi) : ccw_angle(phi, start);
        if (along > std::fabs(sweep))
            continue;
        // Tangent at the crossing: (-dv, sx) counter-clockwise.
        const double tdu = sweep > 0.0 ? -dv : dv;
        const double tdv = sweep > 0.0 ? sx : -sx;
        if (tdv == 0.0)
            continue;
        if (!count_crossing(i, r, c.x + sx, tdv, tdu, w))
            return false;
    }
    return true;
}

PathOffsetWinding::Side PathOffsetWinding::right_winding(const PathEdge* own, int32_t chain, int32_t position,
                                                         const PathPoint& point, const PathPoint& tangent,
                                                         int32_t* winding)
{
    const Answer a = cast(ray_of(Query{own, chain, position, point, tangent}));
    if (a.side == Side::Counted)
        *winding = a.winding;
    return a.side;
}

PathOffsetWinding::Answer PathOffsetWinding::cast(const Ray& r)
{
    index(r.k).query_ray(r.p.x, r.p.y, &candidates_);
    int32_t w = 0;
    for (int32_t i : candidates_) {
        if (!count_segment(static_cast<std::size_t>(i), r, &w))
            return Answer{Side::Opposite, 0};
    }
    return Answer{Side::Counted, w};
}

void PathOffsetWinding::settle_column(std::vector<ColumnEntry>* list, std::size_t* in_order)
{
    // The stretches put in since the column was last ordered are ordered
    // and merged in once they are more than a share of the ordered ones: a
    // read goes through few unordered ones.
    const std::size_t fresh = list->size() - *in_order;
    if (fresh <= kFewUnordered + *in_order / kUnorderedShare)
        return;
    auto by_end = [](const ColumnEntry& a, const ColumnEntry& b) { return a.u1 < b.u1; };
    const auto mid = list->begin() + static_cast<std::ptrdiff_t>(*in_order);
    std::sort(mid, list->end(), by_end);
    auto& merged = sweep_.merged;
    merged.resize(list->size());
    std::merge(list->begin(), mid, mid, list->end(), merged.begin(), by_end);
    list->swap(merged);
    *in_order = list->size();
}

void PathOffsetWinding::sweep(int32_t k, const std::vector<Ray>& rays, const std::vector<int32_t>& which,
                              std::vector<Answer>* out)
{
    // A line crossing the horizontal through a point (one end above, one at
    // or below) wholly beyond the point's rounding band along the ray counts
    // its sense, whatever the part: those are summed in a sweep over the
    // rays. Only the lines near a point are looked at one by one; arcs and
    // the longest lines are cast against as by right_winding.
    //
    // The tables live in sweep_ and keep their room from one direction to
    // the next: on a fine outline they run to millions of stretches, and
    // fresh memory for each direction costs more than filling it.
    SweepTables& sw = sweep_;
    // The rays in order of v, and each ray's place in order of the end of
    // its band.
    const std::size_t q = which.size();
    auto& by = sw.by;
    auto& edges = sw.edges;
    auto& vs = sw.vs;
    auto& edge_rank = sw.edge_rank;
    by.resize(q);
    edges.resize(q);
    vs.resize(q);
    for (std::size_t i = 0; i < q; ++i) {
        const Ray& r = rays[static_cast<std::size_t>(which[i])];
        by[i] = {r.p.x + reach_of(r), which[i]};
    }
    std::sort(by.begin(), by.end());
    edge_rank.assign(rays.size(), 0);
    for (std::size_t i = 0; i < q; ++i) {
        edges[i] = by[i].first;
        edge_rank[static_cast<std::size_t>(by[i].second)] = static_cast<int32_t>(i);
    }
    for (std::size_t i = 0; i < q; ++i)
        by[i] = {rays[static_cast<std::size_t>(which[i])].p.y, which[i]};
    std::sort(by.begin(), by.end());
    for (std::size_t i = 0; i < q; ++i)
        vs[i] = by[i].first;
    // A stretch is crossed by the rays from the first at or above its low
    // end to the last below its high end (`in` up to `out`); only
    // stretches some ray crosses are kept. It counts for the rays whose
    // band ends short of its u range: those before its place (`rank`) in
    // band order. Successive stretches lie next to each other along the
    // curve: each search starts from the answer for the stretch before.
    auto& st = sw.stretches;
    auto& spans = sw.spans;
    st.clear();
    spans.clear();
    std::size_t near_in = 0;
    std::size_t near_rank = 0;
    // Where the rays are few, most blocks of consecutive segments lie
    // between two rays as a whole, and so does each of their lines.
    const bool by_blocks = q * kSparseRays <= segments_.size();
    if (by_blocks && blocks_.empty())
        make_blocks();
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        if (by_blocks && i % kBlockSegments == 0) {
            const PathBox& box = blocks_[i / kBlockSegments];
            // The block's v range, as turn() reads the ends.
            const double lo = k == 0 ? box.ymin : k == 1 ? -box.xmax : k == 2 ? -box.ymax : box.xmin;
            const double hi = k == 0 ? box.ymax : k == 1 ? -box.xmin : k == 2 ? -box.ymin : box.xmax;
            near_in = lower_bound_near(vs, lo, near_in);
            if (near_in == q || !(vs[near_in] < hi)) {
                i += kBlockSegments - 1;
                continue;
            }
        }
        const Segment& s = segments_[i];
        if (s.arc >= 0)
            continue;
        const PathPoint a = turn(k, s.a);
        const PathPoint b = turn(k, s.b);
        if (a.y == b.y)
            continue;
        if (cast_line_[i] == kCastLine)
            continue;
        const double lo = std::min(a.y, b.y);
        const double hi = std::max(a.y, b.y);
        // Most lines lie between the same two rays as the line before: the
        // answer of the search, whose values before it are below lo and
        // whose value there is not, is known then without it; and none of
        // the rays from there on lies below hi when its first does not.
        const bool same_place =
            near_in < q ? !(vs[near_in] < lo) && (near_in == 0 || vs[near_in - 1] < lo) : q == 0 || vs[q - 1] < lo;
        if (!same_place)
            near_in = lower_bound_near(vs, lo, near_in);
        if (near_in == q || !(vs[near_in] < hi))
            continue;  // between two rays
        const std::size_t past = lower_bound_near(vs, hi, near_in);
        // Long lines are cut into stretches of v, each with its own u
        // range. The place of the crossing rounds monotonically in v, so a
        // stretch's u range, taken from its ends by the same formula, holds
        // every crossing placed on it.
        auto u_at = [&](double v) { return a.x + (v - a.y) * (b.x - a.x) / (b.y - a.y); };
        const double slack = kRoundingSlack * (std::fabs(a.x) + std::fabs(b.x)) + kTiny;
        const int32_t m =
            cast_line_[i] == kLongLine
                ? static_cast<int32_t>(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / (stretch_ * kLongStretch)))
                : 1;
        const int32_t sense = b.y > a.y ? 1 : -1;
        double v0 = lo;
        double w0 = u_at(lo);
        std::size_t in = near_in;
        for (int32_t j = 1; j <= m; ++j) {
            const double v1 = j == m ? hi : lo + (hi - lo) * j / m;
            if (!(v1 > v0))
                continue;
            const double w1 = u_at(v1);
            const std::size_t out_at = j == m ? past : lower_bound_near(vs, v1, in);
            if (in < out_at) {
                const double u0 = std::min(w0, w1) - slack;
                near_rank = lower_bound_near(edges, u0, near_rank);
                st.push_back(Stretch{v1, u0, std::max(w0, w1) + slack, static_cast<int32_t>(i), 0});
                spans.push_back(Span{static_cast<int32_t>(in), static_cast<int32_t>(out_at),
                                     static_cast<int32_t>(near_rank), sense});
            }
            v0 = v1;
            w0 = w1;
            in = out_at;
        }
    }
    const std::size_t n = st.size();
    // The stretches crossed so far, in columns of u: a stretch is put in
    // the columns its u range meets when the sweep reaches it, and taken out
    // of a column when a read goes through it after the sweep has passed it
    // (the sweep only goes up). A column is kept in order of the stretches'
    // ends of u (settle_column), so that a read skips by a search those
    // lying wholly behind the point, however many fan across the column.
    double umin = 0.0;
    double umax = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
        umin = j == 0 ? st[j].u0 : std::min(umin, st[j].u0);
        umax = j == 0 ? st[j].u1 : std::max(umax, st[j].u1);
    }
    const double span = umax - umin;
    // Columns of a few short lines' length, no more than about as many as
    // the stretches.
    const double most = std::min(kMostColumns, 2.0 * static_cast<double>(n) + 1.0);
    double width = std::max(kColumnLines * stretch_, span / most);
    if (!(width > 0.0) || !std::isfinite(width))
        width = 1.0;
    const auto columns = static_cast<int32_t>(std::clamp(std::floor(span / width) + 1.0, 1.0, most + 1.0));
    auto column_of = [&](double u) {
        const double c = std::floor((u - umin) / width);
        return static_cast<int32_t>(std::clamp(c, 0.0, static_cast<double>(columns - 1)));
    };
    auto& column = sw.columns;
    auto& sorted = sw.sorted;
    if (column.size() < static_cast<std::size_t>(columns))
        column.resize(static_cast<std::size_t>(columns));
    sorted.assign(static_cast<std::size_t>(columns), 0);
    for (int32_t c = 0; c < columns; ++c)
        column[static_cast<std::size_t>(c)].clear();
    // Each stretch's entry and exit, by the ray they come at, with what the
    // sweep does there, so that it reads them in order.
    auto& start = sw.start;
    start.assign(q + 2, 0);
    for (const Span& sp : spans) {
        ++start[static_cast<std::size_t>(sp.in) + 1];
        ++start[static_cast<std::size_t>(sp.out) + 1];
    }
    for (std::size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    auto& events = sw.events;
    events.resize(static_cast<std::size_t>(start[q + 1]));
    {
        auto& fill = sw.fill;
        fill.assign(start.begin(), start.end() - 1);
        for (std::size_t j = 0; j < n; ++j) {
            const Span& sp = spans[j];
            Stretch& t = st[j];
            t.column = column_of(t.u0);
            events[static_cast<std::size_t>(fill[static_cast<std::size_t>(sp.in)]++)] =
                Event{static_cast<int32_t>(j), sp.rank, sp.sense, t.column, column_of(t.u1)};
            events[static_cast<std::size_t>(fill[static_cast<std::size_t>(sp.out)]++)] =
                Event{-1, sp.rank, -sp.sense, 0, -1};
        }
    }
    // Sums over the rays before a place in band order: a stretch at place
    // r adds to the ray ranks below r, read back as a sum from the ray's
    // rank up.
    auto& tree = sw.tree;
    tree.assign(q + 1, 0);
    auto add = [&](int32_t rank, int32_t v) {
        for (std::size_t i = static_cast<std::size_t>(rank); i > 0; i -= i & (~i + 1))
            tree[i] += v;
    };
    auto from = [&](int32_t rank) {
        int32_t sum = 0;
        for (std::size_t i = static_cast<std::size_t>(rank) + 1; i <= q; i += i & (~i + 1))
            sum += tree[i];
        return sum;
    };
    const PathBoxIndex& cast = cast_index(k);
    for (std::size_t oi = 0; oi < q; ++oi) {
        for (int32_t e = start[oi]; e < start[oi + 1]; ++e) {
            const Event& ev = events[static_cast<std::size_t>(e)];
            if (ev.rank > 0)
                add(ev.rank, ev.change);
            if (ev.stretch < 0)
                continue;
            const ColumnEntry entry{st[static_cast<std::size_t>(ev.stretch)].u1, ev.stretch};
            for (int32_t c = ev.first; c <= ev.last; ++c)
                column[static_cast<std::size_t>(c)].push_back(entry);
        }
        const int32_t qi = by[oi].second;
        const Ray& r = rays[static_cast<std::size_t>(qi)];
        const double v = r.p.y;
        const double reach = reach_of(r);
        const double edge = r.p.x + reach;
        int32_t w = from(edge_rank[static_cast<std::size_t>(qi)]);
        bool opposite = false;
        // The stretches near the point, one by one: a stretch meeting two
        // of the columns read is counted in the first only.
        const int32_t c0 = column_of(r.p.x - reach);
        const int32_t c1 = column_of(edge);
        const double behind = r.p.x - reach;
        for (int32_t c = c0; c <= c1 && !opposite; ++c) {
            std::vector<ColumnEntry>& list = column[static_cast<std::size_t>(c)];
            std::size_t& in_order = sorted[static_cast<std::size_t>(c)];
            settle_column(&list, &in_order);
            // The ordered stretches ending behind the band are passed over
            // by a search: they count nothing here. The rest, and those put
            // in since the column was ordered, are read one by one.
            const auto first = static_cast<std::size_t>(
                std::lower_bound(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(in_order), behind,
                                 [](const ColumnEntry& e, double x) { return e.u1 < x; }) -
                list.begin());
            std::size_t keep = first;
            std::size_t kept_in_order = first;
            for (std::size_t li = first; li < list.size(); ++li) {
                const ColumnEntry entry = list[li];
                const Stretch& t = st[static_cast<std::size_t>(entry.stretch)];
                if (!(v < t.hi))
                    continue;  // passed: taken out
                list[keep++] = entry;
                if (li < in_order)
                    kept_in_order = keep;
                if (opposite || t.u0 > edge || t.u1 < behind || c != std::max(c0, t.column))
                    continue;  // summed above, behind the band, or read in another column
                if (!count_line(static_cast<std::size_t>(t.segment), r, &w))
                    opposite = true;
            }
            list.resize(keep);
            in_order = kept_in_order;
        }
        // The arcs and long lines the ray meets.
        if (!opposite) {
            cast.query_ray(r.p.x, r.p.y, &candidates_);
            for (int32_t i : candidates_) {
                if (!count_segment(static_cast<std::size_t>(cast_[static_cast<std::size_t>(i)]), r, &w)) {
                    opposite = true;
                    break;
                }
            }
        }
        Answer& ans = (*out)[static_cast<std::size_t>(qi)];
        ans = opposite ? Answer{Side::Opposite, 0} : Answer{Side::Counted, w};
    }
}

double PathOffsetWinding::reach_of(const Ray& r)
{
    return r.near + kRoundingSlack * std::fabs(r.p.x) + kTiny;
}

std::vector<PathOffsetWinding::Answer> PathOffsetWinding::right_windings(const std::vector<Query>& queries)
{
    std::vector<Answer> out(queries.size(), Answer{Side::Counted, 0});
    std::vector<Ray> rays;
    rays.reserve(queries.size());
    std::array<std::vector<int32_t>, 4> which;
    bool finite = true;
    for (const Segment& s : segments_)
        finite = finite && std::isfinite(s.a.x) && std::isfinite(s.a.y) && std::isfinite(s.b.x) && std::isfinite(s.b.y);
    for (std::size_t i = 0; i < queries.size(); ++i) {
        rays.push_back(ray_of(queries[i]));
        const Ray& r = rays.back();
        if (finite && std::isfinite(r.p.x) && std::isfinite(r.p.y))
            which[static_cast<std::size_t>(r.k)].push_back(static_cast<int32_t>(i));
        else
            out[i] = cast(r);
    }
    // A few parts are cheaper cast one by one than swept.
    for (int32_t k = 0; k < 4; ++k) {
        const auto& w = which[static_cast<std::size_t>(k)];
        if (w.empty())
            continue;
        if (w.size() < kFewRays) {
            for (int32_t i : w)
                out[static_cast<std::size_t>(i)] = cast(rays[static_cast<std::size_t>(i)]);
            continue;
        }
        sweep(k, rays, w, &out);
    }
    return out;
}
