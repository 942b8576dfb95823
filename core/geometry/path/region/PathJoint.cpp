#include "core/geometry/path/region/PathJoint.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathLineArc.h"
#include "core/geometry/path/intersect/PathLineArcIntersect.h"
#include "core/geometry/path/curve/PathSegment.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"

namespace {

// One side of a joint: the edge's path read in the edge's direction.
struct JointSide {
    PathObj* path;       // null for a line held as a body alone
    PathLineBody* line;  // a line's body, over [a, b]
    double a;
    double b;
    int32_t direction;
    bool first;         // the first edge of the pair (the joint is its end)
    PathPoint joint;    // point at the joint
    PathPoint deriv;    // a line's derivative, along the edge
    PathPoint tangent;  // unit tangent at the joint, along the edge (not made when two lines meet)
    PathPoint far;      // point at the far end
    PathPoint far_tan;  // unit tangent at the far end, along the edge
};

// What a walk's joint rewrote: the first path (box and all), the second
// (its box left behind, for the next joint rewrites it again).
struct WalkMoves {
    bool first = false;
    bool second = false;
};

// A joint made in a walk along a chain: the pair's second path, and where
// the rewrites are told.
struct PairWalk {
    const PathObj* second;
    WalkMoves* moves;
    // Whether the rewritten path's box is to be made (false: the second's).
    bool box_made(const PathObj* path) const
    {
        const bool is_second = path == second;
        (is_second ? moves->second : moves->first) = true;
        return !is_second;
    }
};

bool unit_of(const PathPoint& v, PathPoint* out)
{
    *out = PathPoint{0.0, 0.0};
    return path_vec_unit(v, out);
}

// A line side for a joint with another line: the evaluation
// path_eval_tangent would make, without its dispatch; the joint of two lines
// reads their derivatives only (their units where it must, see join_lines).
inline void read_line_body_side(PathLineBody* body, double a, double b, int32_t direction, bool first, JointSide* side)
{
    side->path = nullptr;
    side->line = body;
    side->a = a;
    side->b = b;
    side->direction = direction == -1 ? -1 : 1;
    side->first = first;
    // The first edge meets the joint at its end, the second at its start.
    const bool joint_at_path_end = first == (side->direction == 1);
    PathPoint d{};
    path_line_eval(*body, joint_at_path_end ? b : a, &side->joint, &d);
    path_line_eval(*body, joint_at_path_end ? a : b, &side->far, nullptr);
    if (side->direction == -1)
        d = PathPoint{-d.x, -d.y};
    side->deriv = d;
}

void read_line_side(PathObj* path, int32_t direction, bool first, JointSide* side)
{
    read_line_body_side(path_line_body_of(path), path->start.t, path->end.t, direction, first, side);
    side->path = path;
}

bool read_side(PathObj* path, int32_t direction, bool first, JointSide* side)
{
    if (path->kind == PATH_LINE) {
        // A line's derivative is the same at every parameter: so is its
        // unit, at the joint and at the far end.
        read_line_side(path, direction, first, side);
        unit_of(side->deriv, &side->tangent);
        side->far_tan = side->tangent;
        return true;
    }
    side->path = path;
    side->direction = direction == -1 ? -1 : 1;
    side->first = first;
    const bool joint_at_path_end = first == (side->direction == 1);
    const PathParam joint_param = joint_at_path_end ? path->end : path->start;
    const PathParam far_param = joint_at_path_end ? path->start : path->end;
    PathPoint dj{};
    PathPoint df{};
    if (!path_eval_tangent(path, joint_param, &side->joint, &dj) ||
        !path_eval_tangent(path, far_param, &side->far, &df))
        return false;
    if (side->direction == -1) {
        dj = PathPoint{-dj.x, -dj.y};
        df = PathPoint{-df.x, -df.y};
    }
    unit_of(dj, &side->tangent);
    unit_of(df, &side->far_tan);
    return true;
}

bool is_usable_arc(const PathObj* path)
{
    return path->kind == PATH_ARC && !path_arc_is_degenerate(*path_arc_body_of(path));
}

// Whether a rebuilt line's box follows its body at once or is left behind.
enum class LineBox { Update, Leave };

// Line body whose parameter range [a, b] runs from U (at a) to V (at b). True
// when the body was rewritten.
inline bool set_line_ends(PathLineBody* body, double a, double b, const PathPoint& u, const PathPoint& v)
{
    const double w = b - a;
    if (!(std::fabs(w) > path_tol_base()))
        return false;
    if (w == 1.0) {
        // The usual range [0, 1]: a division by 1 is exact, so left out.
        body->p0 = PathPoint{b * u.x - a * v.x, b * u.y - a * v.y};
        body->p1 = PathPoint{(1.0 - a) * v.x - (1.0 - b) * u.x, (1.0 - a) * v.y - (1.0 - b) * u.y};
    } else {
        body->p0 = PathPoint{(b * u.x - a * v.x) / w, (b * u.y - a * v.y) / w};
        body->p1 = PathPoint{((1.0 - a) * v.x - (1.0 - b) * u.x) / w, ((1.0 - a) * v.y - (1.0 - b) * u.y) / w};
    }
    return true;
}

// Rebuilds a line edge so that its joint end lies at J (far end kept); the
// box of a line with a record as `box` (and in a walk, `walk`) says.
inline bool rebuild_line(const JointSide& side, const PathPoint& j, LineBox box = LineBox::Update,
                         const PairWalk* walk = nullptr)
{
    // In the path's own order: the first edge runs far -> J, the second J -> far.
    const bool far_first = side.first == (side.direction == 1);
    bool moved = false;
    if (j.x == side.joint.x && j.y == side.joint.y) {
        // Its joint end lies at J already: the body stays as it is, and the
        // rest goes on as for a rewrite.
        moved = std::fabs(side.b - side.a) > path_tol_base();
    } else {
        moved = far_first ? set_line_ends(side.line, side.a, side.b, side.far, j)
                          : set_line_ends(side.line, side.a, side.b, j, side.far);
    }
    if (!moved)
        return false;
    // path_update_box's line case, without its dispatch.
    const bool make_box = !walk || walk->box_made(side.path);
    if (box == LineBox::Update && side.path && make_box)
        path_line_box(*side.line, side.a, side.b, &side.path->box);
    return true;
}

// The arc segment (in the path's order) that keeps the far end and the far
// tangent of the side and reaches J; false when no such arc exists.
bool arc_segment_to(const JointSide& side, const PathPoint& j, PathSegment* out)
{
    PathSegment edge_seg{};
    if (side.first) {
        // far end is the edge start, leaving along far_tan, to J.
        if (!path_seg_from_tangent(side.far, side.far_tan, j, &edge_seg))
            return false;
    } else {
        // J to the far end, arriving along far_tan: built backward.
        PathSegment back{};
        if (!path_seg_from_tangent(side.far, PathPoint{-side.far_tan.x, -side.far_tan.y}, j, &back))
            return false;
        path_seg_reverse(back, &edge_seg);
    }
    if (side.direction == -1)
        path_seg_reverse(edge_seg, out);
    else
        *out = edge_seg;
    return true;
}

void install_arc(PathObj* path, const PathSegment& seg, const PairWalk* walk)
{
    PathArcBody* body = path_arc_body_of(path);
    body->seg = seg;
    body->degenerate = 0;
    path->start = PathParam{0.0, 0};
    path->end = PathParam{1.0, 0};
    if (!walk || walk->box_made(path))
        path_update_box(path);
}

// Both arcs rebuilt to J, or neither.
bool rebuild_arcs(const JointSide& a, const JointSide& b, const PathPoint& j, const PairWalk* walk)
{
    PathSegment sa{};
    PathSegment sb{};
    if (!arc_segment_to(a, j, &sa) || !arc_segment_to(b, j, &sb))
        return false;
    install_arc(a.path, sa, walk);
    install_arc(b.path, sb, walk);
    return true;
}

// The candidate nearer (by the sum of distances to both old joint ends); the
// second wins a tie.
PathPoint pick(const PathPoint& c0, const PathPoint& c1, const PathPoint& p1, const PathPoint& p2)
{
    const double d0 = path_point_dist(c0, p1) + path_point_dist(c0, p2);
    const double d1 = path_point_dist(c1, p1) + path_point_dist(c1, p2);
    return d0 < d1 ? c0 : c1;
}

// How two lines are joined: at the middle of their ends (lines doubling
// back), at the point between their far ends weighted by their lengths
// (nearly in line, or not crossing once), or at their crossing.
enum class LineJoin { Middle, Weighted, Crossing };

// Sines of the angle between the lines at or below this: nearly in line.
constexpr double kInLineSine = 0.001;

// The choice from the lines' unit tangents (a crossing still to be found).
LineJoin line_join_by_units(const PathPoint& t1, const PathPoint& t2, double base)
{
    const double x = path_vec_cross(t1, t2);
    if (std::fabs(x) <= base && path_vec_dot(t1, t2) < 0.0)
        return LineJoin::Middle;
    return std::fabs(x) <= kInLineSine ? LineJoin::Weighted : LineJoin::Crossing;
}

// Where |sine| of the angle between two directions lies against a bound,
// from the square c2 of their cross product and the product n of their
// squared lengths: 1 above, -1 below, 0 within kSineMargin of it.
constexpr double kSineMargin = 1e-12;
int sine_against(double c2, double n, double bound)
{
    const double above = bound + kSineMargin;
    if (c2 > above * above * n)
        return 1;
    const double below = bound - kSineMargin;
    if (below > 0.0 && c2 < below * below * n)
        return -1;
    return 0;
}

// The choice line_join_by_units makes, from the derivatives d1 and d2 alone
// where it is clear; none where it is not. The cross product of the units
// (each within a few ulps of d / |d| along every component) is within 2e-15
// of the sine of the angle, and so is the cross product of d1 and d2 over
// |d1| |d2|: a sine farther than kSineMargin from a bound falls on the same
// side of it either way. With a sine below base (at most 0.5 here), the dot
// of the units is near -1 or 1 and has the sign of d1 . d2. Lengths are kept
// well within the range of doubles, where the squares are good to an ulp.
std::optional<LineJoin> line_join_by_derivs(const PathPoint& d1, const PathPoint& d2, double base)
{
    // The unit of a vector whose |x| + |y| is within the base tolerance
    // is (0, 0): left to the units.
    if (!(std::fabs(d1.x) + std::fabs(d1.y) > base) || !(std::fabs(d2.x) + std::fabs(d2.y) > base) || base > 0.5)
        return std::nullopt;
    const double n1 = d1.x * d1.x + d1.y * d1.y;
    const double n2 = d2.x * d2.x + d2.y * d2.y;
    if (!(n1 >= 1e-100 && n1 <= 1e100 && n2 >= 1e-100 && n2 <= 1e100))
        return std::nullopt;
    const double n = n1 * n2;
    const double c = path_vec_cross(d1, d2);
    const double c2 = c * c;
    const int against_base = sine_against(c2, n, base);
    if (against_base == 0)
        return std::nullopt;
    if (against_base < 0 && path_vec_dot(d1, d2) < 0.0)
        return LineJoin::Middle;
    const int against_in_line = sine_against(c2, n, kInLineSine);
    if (against_in_line == 0)
        return std::nullopt;
    return against_in_line < 0 ? LineJoin::Weighted : LineJoin::Crossing;
}

// Whether the two edges already meet at the joint. Such a joint is kept as
// it is: every construction below is for ends that miss or overshoot, and
// on ends that meet it could only move them by its rounding, or (the
// weighted point of two lines nearly in line) onto the chord of their far
// ends.
bool meet(const JointSide& s1, const JointSide& s2)
{
    return s1.joint.x == s2.joint.x && s1.joint.y == s2.joint.y;
}

// The point where two lines are joined.
PathPoint line_joint(const JointSide& s1, const JointSide& s2)
{
    if (meet(s1, s2))
        return s1.joint;
    const double base = path_tol_base();
    // The units serve the choice only, and are made only where it is close.
    std::optional<LineJoin> choice = line_join_by_derivs(s1.deriv, s2.deriv, base);
    if (!choice) {
        PathPoint t1{};
        PathPoint t2{};
        unit_of(s1.deriv, &t1);
        unit_of(s2.deriv, &t2);
        choice = line_join_by_units(t1, t2, base);
    }
    PathPoint j{};
    double p = 0.0;
    double q = 0.0;
    PathPoint crossing{};
    int32_t order = 0;
    if (*choice == LineJoin::Middle) {
        path_point_mid(s1.joint, s2.joint, &j);
    } else if (*choice == LineJoin::Weighted ||
               path_line_line_intersect(*s1.line, *s2.line, &p, &q, &crossing, &order, nullptr) != 1) {
        const double la = path_point_dist(s1.far, s1.joint);
        const double lb = path_point_dist(s2.joint, s2.far);
        const double k = la + lb > 0.0 ? la / (la + lb) : 0.5;
        j = PathPoint{(1.0 - k) * s1.far.x + k * s2.far.x, (1.0 - k) * s1.far.y + k * s2.far.y};
    } else {
        j = crossing;
    }
    return j;
}

// The joint of two lines; true when the second line's body was rewritten (its
// box as second_box says).
bool join_lines(const JointSide& s1, const JointSide& s2, LineBox second_box = LineBox::Update,
                const PairWalk* walk = nullptr)
{
    const PathPoint j = line_joint(s1, s2);
    rebuild_line(s1, j, LineBox::Update, walk);
    return rebuild_line(s2, j, second_box, walk);
}

// Line edge `ln` followed by arc edge `ar` (the joint is the line's end and
// the arc's start in the order given).
bool join_line_arc(const JointSide& ln, const JointSide& ar, const PairWalk* walk)
{
    const double base = path_tol_base();
    const PathPoint s = ln.tangent;
    const PathPoint l0 = ln.far;
    const PathPoint qf = ar.far;
    const PathPoint u = ar.far_tan;
    PathPoint cand[2]{};
    bool have = false;
    if (std::fabs(path_vec_cross(ar.tangent, s)) > base) {
        double p[2]{};
        double q[2]{};
        PathPoint pts[2]{};
        int32_t orders[2]{};
        const int32_t n = path_line_arc_intersect(*ln.line, *path_arc_body_of(ar.path), p, q, pts, orders, nullptr);
        if (n == 2) {
            cand[0] = pts[0];
            cand[1] = pts[1];
            have = true;
        }
    }
    if (!have) {
        const double us = path_vec_dot(u, s);
        if (std::fabs(us) >= 1.0 - base) {
            // The far tangent runs parallel to the line: the arc alone moves
            // to start at the line's joint end.
            PathSegment seg{};
            if (!arc_segment_to(ar, ln.joint, &seg))
                return false;
            install_arc(ar.path, seg, walk);
            return true;
        }
        const PathPoint w{qf.x - l0.x, qf.y - l0.y};
        const double sw = path_vec_dot(s, w);
        const double uw = path_vec_dot(u, w);
        const double m0 = (sw + uw) / (us + 1.0);
        const double m1 = (sw - uw) / (1.0 - us);
        cand[0] = PathPoint{l0.x + s.x * m0, l0.y + s.y * m0};
        cand[1] = PathPoint{l0.x + s.x * m1, l0.y + s.y * m1};
    }
    const PathPoint x = pick(cand[0], cand[1], ln.joint, ar.joint);
    PathSegment seg{};
    if (!arc_segment_to(ar, x, &seg))
        return false;
    rebuild_line(ln, x, LineBox::Update, walk);
    install_arc(ar.path, seg, walk);
    return true;
}

bool join_arcs(const JointSide& a, const JointSide& b, const PairWalk* walk)
{
    const double base = path_tol_base();
    const PathArcBody& ab = *path_arc_body_of(a.path);
    const PathArcBody& bb = *path_arc_body_of(b.path);
    double p[2]{};
    double q[2]{};
    PathPoint pts[2]{};
    int32_t orders[2]{};
    const double cross = path_vec_cross(a.tangent, b.tangent);
    if (std::fabs(cross) > base) {
        const int32_t n = path_arc_arc_intersect(ab, bb, p, q, pts, orders, nullptr);
        if (n == 2)
            return rebuild_arcs(a, b, pick(pts[0], pts[1], a.joint, b.joint), walk);
    }
    PathPoint mid{};
    path_point_mid(a.joint, b.joint, &mid);
    if (path_vec_dot(a.tangent, b.tangent) < 0.0)
        return rebuild_arcs(a, b, mid, walk);
    // Smooth continuation: a point on both circles keeps both arcs on their
    // circles, hence their far ends and far tangents.
    const int32_t n = path_arc_arc_intersect(ab, bb, p, q, pts, orders, nullptr);
    PathPoint j = mid;
    if (n == 2) {
        j = pick(pts[0], pts[1], a.joint, b.joint);
    } else if (n == 1) {
        j = pick(pts[0], mid, a.joint, b.joint);
    } else if (n < 0) {
        // One circle: the midpoint pulled onto it.
        PathPoint c{};
        path_arc_body_centre(ab, &c);
        double r = 0.0;
        path_arc_body_radius(ab, &r);
        PathPoint v{mid.x - c.x, mid.y - c.y};
        PathPoint uv{};
        if (r > 0.0 && path_vec_unit(v, &uv))
            j = PathPoint{c.x + r * uv.x, c.y + r * uv.y};
    }
    return rebuild_arcs(a, b, j, walk);
}

// The distance from a to b where it may exceed `largest`, else 0: hypot
// stays within an ulp of the distance, which is at most 1/sqrt(2) of
// `largest` when both differences are within half of it.
double gap_above(const PathPoint& a, const PathPoint& b, double largest)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    if (std::fabs(dx) <= 0.5 * largest && std::fabs(dy) <= 0.5 * largest)
        return 0.0;
    return std::hypot(dx, dy);
}

enum class PairJoin { Declined, Failed, Made };

// path_edge_pair_join, each side read once. Unless the pair is declined
// before it is read, `gap` (optional) receives the distance between the
// first edge's end and the second's start as the sides read them (as
// gap_above answers it against `largest`), before anything moves. With
// `walk`, the second path's box is left behind and the rewrites are told.
PairJoin join_pair(PathObj* path1, int32_t direction1, PathObj* path2, int32_t direction2, double* gap, double largest,
                   WalkMoves* walk = nullptr)
{
    if (!path1 || !path2 || !path1->body || !path2->body || path1 == path2)
        return PairJoin::Declined;
    const int32_t k1 = path1->kind;
    const int32_t k2 = path2->kind;
    if ((k1 != PATH_LINE && k1 != PATH_ARC) || (k2 != PATH_LINE && k2 != PATH_ARC))
        return PairJoin::Declined;
    if ((k1 == PATH_ARC && !is_usable_arc(path1)) || (k2 == PATH_ARC && !is_usable_arc(path2)))
        return PairJoin::Declined;
    JointSide s1{};
    JointSide s2{};
    auto made = [](bool ok) { return ok ? PairJoin::Made : PairJoin::Failed; };
    const PairWalk pair_walk{path2, walk};
    const PairWalk* in_walk = walk ? &pair_walk : nullptr;
    if (k1 == PATH_LINE && k2 == PATH_ARC) {
        if (!read_side(path1, direction1, true, &s1) || !read_side(path2, direction2, false, &s2))
            return PairJoin::Declined;
        if (gap)
            *gap = gap_above(s1.joint, s2.joint, largest);
        if (meet(s1, s2))
            return PairJoin::Made;
        return made(join_line_arc(s1, s2, in_walk));
    }
    if (k1 == PATH_ARC && k2 == PATH_LINE) {
        // The same construction on the pair read backward: the line first.
        if (!read_side(path2, -direction2, true, &s1) || !read_side(path1, -direction1, false, &s2))
            return PairJoin::Declined;
        if (gap)
            *gap = gap_above(s2.joint, s1.joint, largest);
        if (meet(s1, s2))
            return PairJoin::Made;
        return made(join_line_arc(s1, s2, in_walk));
    }
    if (k1 == PATH_LINE) {
        read_line_side(path1, direction1, true, &s1);
        read_line_side(path2, direction2, false, &s2);
        if (gap)
            *gap = gap_above(s1.joint, s2.joint, largest);
        join_lines(s1, s2, LineBox::Update, in_walk);
        return PairJoin::Made;
    }
    if (!read_side(path1, direction1, true, &s1) || !read_side(path2, direction2, false, &s2))
        return PairJoin::Declined;
    if (gap)
        *gap = gap_above(s1.joint, s2.joint, largest);
    if (meet(s1, s2))
        return PairJoin::Made;
    return made(join_arcs(s1, s2, in_walk));
}

// path_line_pair_join_in_walk on two line bodies over [0, 1]; the first
// line's box, as its rebuild makes it, in *first_box (left as it was when the
// line is not rewritten).
inline PathLineJoint unit_lines_join_in_walk(PathLineBody* line1, int32_t direction1, PathLineBody* line2,
                                             int32_t direction2, double largest, PathBox* first_box)
{
    JointSide s1;
    JointSide s2;
    read_line_body_side(line1, 0.0, 1.0, direction1, true, &s1);
    read_line_body_side(line2, 0.0, 1.0, direction2, false, &s2);
    PathLineJoint out{};
    out.gap = gap_above(s1.joint, s2.joint, largest);
    const PathPoint j = line_joint(s1, s2);
    // rebuild_line with the range written out: the first line runs far -> J
    // in its path's order when read forward, the second J -> far. Lines
    // that meet already stay as they are (a rewrite over [0, 1] always
    // counts as made).
    const bool far_first1 = s1.direction == 1;
    const bool far_first2 = s2.direction != 1;
    const bool base_below_one = path_tol_base() < 1.0;
    if (meet(s1, s2) && base_below_one) {
        PathPoint p{};
        PathPoint q{};
        path_line_eval(*line1, 0.0, &p, nullptr);
        path_line_eval(*line1, 1.0, &q, nullptr);
        *first_box = PathBox{p.x, p.y, p.x, p.y};
        path_box_add_point(first_box, q);
        out.second_moved = true;
        return out;
    }
    if (set_line_ends(line1, 0.0, 1.0, far_first1 ? s1.far : j, far_first1 ? j : s1.far)) {
        // path_line_box over [0, 1], without the calls.
        PathPoint p{};
        PathPoint q{};
        path_line_eval(*line1, 0.0, &p, nullptr);
        path_line_eval(*line1, 1.0, &q, nullptr);
        *first_box = PathBox{p.x, p.y, p.x, p.y};
        path_box_add_point(first_box, q);
    }
    out.second_moved = set_line_ends(line2, 0.0, 1.0, far_first2 ? s2.far : j, far_first2 ? j : s2.far);
    return out;
}

}  // namespace

bool path_edge_pair_join(PathObj* path1, int32_t direction1, PathObj* path2, int32_t direction2)
{
    return join_pair(path1, direction1, path2, direction2, nullptr, 0.0) == PairJoin::Made;
}

std::optional<double> path_edge_pair_joint_gap(PathObj* path1, int32_t direction1, PathObj* path2, int32_t direction2,
                                               double largest)
{
    double gap = 0.0;
    if (join_pair(path1, direction1, path2, direction2, &gap, largest) == PairJoin::Declined)
        return std::nullopt;
    return gap;
}

std::optional<PathEdgeJoint> path_edge_pair_joint_gap_in_walk(PathObj* path1, int32_t direction1, PathObj* path2,
                                                              int32_t direction2, double largest)
{
    PathEdgeJoint out{};
    WalkMoves moves{};
    if (join_pair(path1, direction1, path2, direction2, &out.gap, largest, &moves) == PairJoin::Declined)
        return std::nullopt;
    out.first_moved = moves.first;
    out.second_moved = moves.second;
    return out;
}

double path_line_pair_joint_gap(PathObj* line1, int32_t direction1, PathObj* line2, int32_t direction2)
{
    JointSide s1;
    JointSide s2;
    read_line_side(line1, direction1, true, &s1);
    read_line_side(line2, direction2, false, &s2);
    const double gap = path_point_dist(s1.joint, s2.joint);
    join_lines(s1, s2);
    return gap;
}

PathLineJoint path_line_pair_join_in_walk(PathObj* line1, int32_t direction1, PathObj* line2, int32_t direction2,
                                          double largest)
{
    // Lines over [0, 1], as path_line_new makes them, are the walk's usual
    // pair: their ranges are known (a start of -0 reads otherwise).
    auto unit = [](const PathObj* line) {
        return line->start.t == 0.0 && !std::signbit(line->start.t) && line->end.t == 1.0;
    };
    if (unit(line1) && unit(line2))
        return unit_lines_join_in_walk(path_line_body_of(line1), direction1, path_line_body_of(line2), direction2,
                                       largest, &line1->box);
    JointSide s1;
    JointSide s2;
    read_line_side(line1, direction1, true, &s1);
    read_line_side(line2, direction2, false, &s2);
    PathLineJoint out{};
    out.gap = gap_above(s1.joint, s2.joint, largest);
    out.second_moved = join_lines(s1, s2, LineBox::Leave);
    return out;
}

double path_unit_line_pair_join_in_walk(PathLineBody* line1, PathLineBody* line2, int32_t direction, double largest,
                                        PathBox* first_box)
{
    return unit_lines_join_in_walk(line1, direction, line2, direction, largest, first_box).gap;
}

int32_t path_line_pair_intersect(const PathLineBody& line1, double a, double b, const PathLineBody& line2, double c,
                                 double d, [[maybe_unused]] bool junction, bool concave_junction, double* t1,
                                 double* t2, PathPoint* points, int32_t* kinds)
{
    const double base = path_tol_base();
    const double pt = path_tol_point();
    const double lo1 = std::min(a, b);
    const double hi1 = std::max(a, b);
    const double lo2 = std::min(c, d);
    const double hi2 = std::max(c, d);
    auto at1 = [&](double t) {
        return PathPoint{line1.p0.x + t * (line1.p1.x - line1.p0.x), line1.p0.y + t * (line1.p1.y - line1.p0.y)};
    };
    auto put = [&](int32_t i, double u, double v, int32_t kind) {
        t1[i] = u;
        t2[i] = v;
        points[i] = at1(u);
        kinds[i] = kind;
    };
    auto near = [pt](const PathPoint& p, const PathPoint& q) {
        return std::fabs(p.x - q.x) <= pt && std::fabs(p.y - q.y) <= pt;
    };

    // One line body: compare the ranges.
    if (near(line1.p0, line2.p0) && near(line1.p1, line2.p1)) {
        const double lo = std::max(lo1, lo2);
        const double hi = std::min(hi1, hi2);
        if (hi - lo > base) {
            put(0, lo, lo, -2);
            put(1, hi, hi, -2);
            return 2;
        }
        if (std::fabs(hi - lo) <= base) {
            put(0, lo, lo, -2);
            return 1;
        }
        return 0;
    }

    const PathPoint d1{line1.p1.x - line1.p0.x, line1.p1.y - line1.p0.y};
    const PathPoint d2{line2.p1.x - line2.p0.x, line2.p1.y - line2.p0.y};
    const double x = path_vec_cross(d1, d2);
    const double len1 = path_vec_length(d1);
    const double len2 = path_vec_length(d2);
    if (concave_junction || (std::fabs(x) > len1 * pt && std::fabs(x) > len2 * pt)) {
        if (x == 0.0)
            return 0;
        const PathPoint w{line2.p0.x - line1.p0.x, line2.p0.y - line1.p0.y};
        const double u = path_vec_cross(w, d2) / x;
        const double v = path_vec_cross(w, d1) / x;
        if (lo1 - base < u && u < hi1 + base && lo2 - base < v && v < hi2 + base) {
            put(0, u, v, 1);
            return 1;
        }
        return 0;
    }

    // Nearly parallel: contacts only where the lines lie on one another.
    if (!(len1 > 0.0) || !(len2 > 0.0))
        return 0;
    const PathPoint e0 = PathPoint{line2.p0.x + lo2 * d2.x, line2.p0.y + lo2 * d2.y};
    const PathPoint e1 = PathPoint{line2.p0.x + hi2 * d2.x, line2.p0.y + hi2 * d2.y};
    auto off_line1 = [&](const PathPoint& p) {
        return std::fabs(path_vec_cross(d1, PathPoint{p.x - line1.p0.x, p.y - line1.p0.y})) / len1;
    };
    if (off_line1(e0) > pt || off_line1(e1) > pt)
        return 0;
    struct Contact {
        double u, v;
        bool end1, end2;
    };
    Contact found[4]{};
    int32_t n = 0;
    auto add = [&](double u, double v, bool end1, bool end2) {
        const PathPoint p = at1(u);
        for (int32_t i = 0; i < n; ++i) {
            if (near(at1(found[i].u), p)) {
                found[i].end1 = found[i].end1 || end1;
                found[i].end2 = found[i].end2 || end2;
                return;
            }
        }
        if (n < 4)
            found[n++] = Contact{u, v, end1, end2};
    };
    const double dd2 = d2.x * d2.x + d2.y * d2.y;
    const double dd1 = d1.x * d1.x + d1.y * d1.y;
    // Ends of line 1 lying on line 2's range, then ends of line 2 on line 1's.
    for (double u : {lo1, hi1}) {
        const PathPoint p = at1(u);
        const double v = path_vec_dot(PathPoint{p.x - line2.p0.x, p.y - line2.p0.y}, d2) / dd2;
        if (v >= lo2 - base && v <= hi2 + base)
            add(u, v, true, std::fabs(v - lo2) <= base || std::fabs(v - hi2) <= base);
    }
    for (double v : {lo2, hi2}) {
        const PathPoint p{line2.p0.x + v * d2.x, line2.p0.y + v * d2.y};
        const double u = path_vec_dot(PathPoint{p.x - line1.p0.x, p.y - line1.p0.y}, d1) / dd1;
        if (u >= lo1 - base && u <= hi1 + base)
            add(u, v, std::fabs(u - lo1) <= base || std::fabs(u - hi1) <= base, true);
    }
    if (n <= 0 || n > 4)
        return 0;
    // At most four contacts: a plain insertion sort by u.
    for (int32_t i = 1; i < n; ++i)
        for (int32_t j = i; j > 0 && found[j].u < found[j - 1].u; --j)
            std::swap(found[j], found[j - 1]);
    if (n > 2) {
        found[1] = found[n - 1];
        n = 2;
    }
    if (n == 1) {
        // A single contact at an end of both lines is an end-to-end touch.
        const int32_t kind = found[0].end1 && found[0].end2 ? -1 : -2;
        put(0, found[0].u, found[0].v, kind);
        return 1;
    }
    put(0, found[0].u, found[0].v, -2);
    put(1, found[1].u, found[1].v, -2);
    return 2;
}
