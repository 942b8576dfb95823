/*
 * Computes where lines, circles and bulge segments meet, and which stretch two curves on one
 * carrier share. Results go into parallel caller arrays of at most two rows, with a parameter on
 * each curve, a point and an order: 1 for a crossing, 2 for a touch, -2 or -1 for the contacts of
 * a shared stretch. The return value is the row count, or -1 when both curves lie on one carrier.
 * The line and arc routines branch first on degenerate and straight arcs and pass the straight
 * ones to the segment routines, which reduce the problem to a quadratic. The overlap routines
 * project the ends of each range onto the other curve, then sort the rows by the first parameter.
 */
#include "core/geometry/path/intersect/PathLineArcIntersect.h"

#include <cmath>
#include <utility>

#include "core/geometry/path/curve/PathLineArc.h"
#include "core/geometry/path/base/PathRoots.h"
#include "core/geometry/path/curve/PathSegment.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"

namespace {

// Compares each axis on its own, so the accepted region is a square: points apart by the full
// tolerance in both x and y still match, although their distance is about 1.41 tolerances.
bool same_point(const PathPoint& a, const PathPoint& b)
{
    const double p = path_tol_point();
    return std::fabs(a.x - b.x) <= p && std::fabs(a.y - b.y) <= p;
}

// Plain difference without wrap-around: 0 and 2 on a full circle count as different here.
// path_contact_is_new is the test that joins them.
bool same_param(double a, double b)
{
    return std::fabs(a - b) <= path_tol_base();
}

// Writes one row across the parallel columns. Points may be null, orders may not. The near-tangent
// flags are not a column here, so callers that have them clear them beforehand.
void put_row(int32_t i, double p, double q, const PathPoint& point, int32_t order, double* ps, double* qs,
             PathPoint* points, int32_t* orders)
{
    ps[i] = p;
    qs[i] = q;
    if (points)
        points[i] = point;
    orders[i] = order;
}

double line_length(const PathLineBody& l)
{
    return std::hypot(l.p1.x - l.p0.x, l.p1.y - l.p0.y);
}

// Distance of Q from the carrier of a line of non-zero length.
double line_distance(const PathLineBody& l, const PathPoint& q)
{
    const PathPoint d{l.p1.x - l.p0.x, l.p1.y - l.p0.y};
    const PathPoint v{q.x - l.p0.x, q.y - l.p0.y};
    return std::fabs(path_vec_cross(d, v)) / std::hypot(d.x, d.y);
}

// Q on the line body within the point tolerance (its foot for a line of no
// length is its start point).
bool point_on_line(const PathLineBody& l, const PathPoint& q, double* t)
{
    // The projection gets the range 0 to 1 and its return value is not consulted; the distance
    // from Q to its foot alone decides.
    PathParam par{};
    PathPoint foot{};
    path_line_project(l, 0.0, 1.0, q, &par, &foot);
    *t = par.t;
    return path_point_dist(foot, q) <= path_tol_point();
}

// A degenerate arc stands for its centre only; its stored segment is a
// substitute circle that must never be intersected as if it were real.
PathPoint arc_point(const PathArcBody& arc)
{
    PathPoint c{};
    path_arc_body_centre(arc, &c);
    return c;
}

// Q on the whole circle of a regular arc (within the point tolerance); t is
// its circle parameter over [0, 2].
bool point_on_circle(const PathArcBody& arc, const PathPoint& q, double* t)
{
    // The range 0 to 2 covers the stored arc and its complement, so Q is accepted anywhere on the
    // circle and not just on the drawn part.
    double tt = 0.0;
    PathPoint foot{};
    if (!path_arc_project(arc, 0.0, 2.0, q, &tt, &foot))
        return false;
    *t = tt;
    return same_point(foot, q);
}

// Straight arc bodies (bulge within the base tolerance of 0) have no centre:
// both the line and the arc routines hand them to the segment intersection.
int32_t straight_arc_pairs(const PathArcBody& a, const PathArcBody& b, double* p, double* q, PathPoint* points,
                           int32_t* orders)
{
    PathSegment pieces_a[2], pieces_b[2];
    int32_t na = 1, nb = 1;
    pieces_a[0] = a.seg;
    pieces_b[0] = b.seg;
    // A complement may not exist; the count then stays 1 and the pairs that need the second piece
    // are skipped below.
    if (path_seg_complement(a.seg, &pieces_a[1]))
        na = 2;
    if (path_seg_complement(b.seg, &pieces_b[1]))
        nb = 2;
    const double w = path_tol_base();
    int32_t rows = 0;
    // Stored with stored, complement A with stored B, stored A with
    // complement B, complement with complement.
    const int32_t order_a[4] = {0, 1, 0, 1};
    const int32_t order_b[4] = {0, 0, 1, 1};
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t ia = order_a[k], ib = order_b[k];
        if (ia >= na || ib >= nb)
            continue;
        double ta[2], tb[2];
        PathPoint pts[2];
        int32_t ord[2];
        const int32_t n = path_seg_intersect(pieces_a[ia], pieces_b[ib], ta, tb, pts, ord);
        if (n < 0) {
            // Coincidence of the two stored pieces is the answer for the whole pair. For a pair
            // with a complement it adds no row and the search goes on.
            if (k == 0)
                return -1;
            continue;
        }
        for (int32_t i = 0; i < n && rows < 2; ++i) {
            // A later pair repeats the end of a piece already met.
            if (k > 0) {
                // The ends of a complement are the ends of its stored piece, so a hit there
                // belongs to a point an earlier pair already covers. Without this skip a crossing
                // at an end point would take both rows.
                if (ia == 1 && (std::fabs(ta[i]) <= w || std::fabs(ta[i] - 1.0) <= w))
                    continue;
                if (ib == 1 && (std::fabs(tb[i]) <= w || std::fabs(tb[i] - 1.0) <= w))
                    continue;
            }
            put_row(rows++, ta[i] + ia, tb[i] + ib, pts[i], ord[i], p, q, points, orders);
        }
    }
    return rows;
}

// Exchanges two rows in every column, the optional ones included, so that parameters, point, order
// and flag of a hit stay together.
void swap_rows(double* p, double* q, PathPoint* points, int32_t* orders, uint8_t* flags, int32_t i, int32_t j)
{
    std::swap(p[i], p[j]);
    std::swap(q[i], q[j]);
    if (points)
        std::swap(points[i], points[j]);
    std::swap(orders[i], orders[j]);
    if (flags)
        std::swap(flags[i], flags[j]);
}

// s = sin(theta / 2) and w = cos(theta / 2) of a bulge segment.
void seg_sw(const PathSegment& seg, double* s, double* w)
{
    const double b = seg.bulge;
    *s = 2.0 * b / (1.0 + b * b);
    *w = 1.0 - *s * b;
}

// Equation of the implicit segment vanishing identically: the two segments
// lie on one circle or one line (-1), or on parallel carriers (0).
int32_t vanishing_result(const PathSegment& u, const PathSegment& v, const PathPoint& a_scaled)
{
    const double pt = path_tol_point();
    // Two curved segments share a carrier when centres and radii agree within the point tolerance.
    // Concentric circles of different radius have no common point and give 0.
    if (!path_seg_is_straight(u) && !path_seg_is_straight(v)) {
        PathPoint cu{}, cv{};
        path_seg_centre(u, &cu);
        path_seg_centre(v, &cv);
        const bool same = std::fabs(cu.x - cv.x) <= pt && std::fabs(cu.y - cv.y) <= pt &&
                          std::fabs(path_seg_radius(u) - path_seg_radius(v)) <= pt;
        return same ? -1 : 0;
    }
    const PathPoint du{u.p1.x - u.p0.x, u.p1.y - u.p0.y};
    const PathPoint dv{v.p1.x - v.p0.x, v.p1.y - v.p0.y};
    const double lu = std::hypot(du.x, du.y);
    const double lv = std::hypot(dv.x, dv.y);
    const double c = std::fabs(path_cross(du, dv));
    // c / lu is how far V's chord drifts sideways from U's direction. Within the point tolerance
    // the two count as parallel, and the offset between the start points then decides between one
    // line and two.
    if (c <= lu * pt)
        return std::fabs(path_cross(a_scaled, du)) <= lu * pt ? -1 : 0;
    // Same drift test with the roles exchanged, measuring U's chord against V's direction. If it
    // fails too, the carriers are not parallel and nothing is shared.
    if (c > lv * pt)
        return 0;
    return std::fabs(path_cross(a_scaled, dv)) <= lv * pt ? -1 : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Lines
// ---------------------------------------------------------------------------

int32_t path_line_line_intersect(const PathLineBody& a, const PathLineBody& b, double* p, double* q, PathPoint* point,
                                 int32_t* order, uint8_t* near_tangent)
{
    const double pt = path_tol_point();
    const PathPoint d{a.p1.x - a.p0.x, a.p1.y - a.p0.y};
    const PathPoint e{b.p1.x - b.p0.x, b.p1.y - b.p0.y};
    const double ra = std::fabs(d.x) + std::fabs(d.y);
    const double rb = std::fabs(e.x) + std::fabs(e.y);
    const PathPoint o{b.p0.x - a.p0.x, b.p0.y - a.p0.y};

    // A line of no length is a point: it lies on the other carrier or not.
    // (The parallel test below would call it "the same line" whatever it is.)
    if (ra == 0.0 || rb == 0.0) {
        if (ra == 0.0 && rb == 0.0)
            return same_point(a.p0, b.p0) ? -1 : 0;
        const PathLineBody& pnt = ra == 0.0 ? a : b;
        const PathLineBody& line = ra == 0.0 ? b : a;
        return line_distance(line, pnt.p0) <= pt ? -1 : 0;
    }

    // With o = B0 - A0, crossing the equation with e isolates p = (o x e) / (d x e), and crossing
    // it with d isolates q = (o x d) / (d x e); w is that second numerator.
    const double cross = d.x * e.y - d.y * e.x;
    const double w = d.y * o.x - d.x * o.y;
    // The bound equals the tolerance times the smaller of the two lengths. For lengths 10 and 2
    // the lines count as parallel when |cross| is at most 2 tolerances, that is, when the longer
    // one drifts sideways by no more than about one tolerance. This also keeps the divisions below
    // away from a zero cross product.
    if (std::fabs(cross) <= pt / std::fmax(ra, rb) * ra * rb)
        return std::fabs(w) <= ra * pt ? -1 : 0;

    *p = (e.y * o.x - e.x * o.y) / cross;
    *q = w / cross;
    if (point)
        *point = PathPoint{a.p0.x + *p * d.x, a.p0.y + *p * d.y};
    *order = 1;
    if (near_tangent)
        *near_tangent = 0;
    return 1;
}

// Assumes both lines already lie on one carrier and finds the ends of the shared stretch. The ends
// of A are tried on B first, then the ends of B on A until two rows exist. With A from x = 0 to 10
// and B from 5 to 15, A's end gives (1, 0.5) and B's start gives (0.5, 0); sorting puts (0.5, 0)
// first, both with order -2.
int32_t path_line_overlap(const PathLineBody& a, double a0, double a1, const PathLineBody& b, double b0, double b1,
                          double* p, double* q, PathPoint* points, int32_t* orders)
{
    PathPoint ra{}, sa{}, rb{}, sb{};
    path_line_eval(a, a0, &ra, nullptr);
    path_line_eval(a, a1, &sa, nullptr);
    path_line_eval(b, b0, &rb, nullptr);
    path_line_eval(b, b1, &sb, nullptr);
    // Compares evaluated points and not parameters, so a tiny range on a short line also counts as
    // a single point. Such a range has no usable direction for the comparison further down.
    const bool a_single = same_point(ra, sa);
    const bool b_single = same_point(rb, sb);

    if (a_single && b_single) {
        if (!same_point(ra, rb))
            return 0;
        put_row(0, a0, b0, ra, -2, p, q, points, orders);
        return 1;
    }
    if (a_single || b_single) {
        // One range is a point: it must lie on the other stretch.
        const PathPoint& pnt = a_single ? ra : rb;
        PathParam par{};
        PathPoint foot{};
        const bool in =
            a_single ? path_line_project(b, b0, b1, pnt, &par, &foot) : path_line_project(a, a0, a1, pnt, &par, &foot);
        if (!in || path_point_dist(foot, pnt) > path_tol_point())
            return 0;
        // The projected parameter belongs to the longer range, so its column depends on which side
        // is the point: p always refers to A and q to B.
        if (a_single)
            put_row(0, a0, par.t, ra, -2, p, q, points, orders);
        else
            put_row(0, par.t, b0, rb, -2, p, q, points, orders);
        return 1;
    }

    // Direction along A's dominant axis.
    const bool along_x = std::fabs(sa.x - ra.x) > std::fabs(sa.y - ra.y);
    const double da = along_x ? sa.x - ra.x : sa.y - ra.y;
    const double db = along_x ? sb.x - rb.x : sb.y - rb.y;
    const bool same_dir = (da > 0.0) == (db > 0.0);

    int32_t n = 0;
    PathParam par{};
    if (path_line_project(b, b0, b1, ra, &par, nullptr))
        put_row(n++, a0, par.t, ra, -2, p, q, points, orders);
    if (path_line_project(b, b0, b1, sa, &par, nullptr))
        put_row(n++, a1, par.t, sa, -2, p, q, points, orders);
    // Remembers how many rows came from the ends of A; the closing test uses it to recognise a
    // lone row that came from an end of B.
    const int32_t from_a = n;

    // B's ends on A: the third and fourth candidates.
    for (int32_t cand = 3; cand <= 4 && n < 2; ++cand) {
        const PathPoint& pnt = cand == 3 ? rb : sb;
        const double qb = cand == 3 ? b0 : b1;
        if (!path_line_project(a, a0, a1, pnt, &par, nullptr))
            continue;
        // A second row with the same p would report one point twice. For A from 0 to 10 and B from
        // 10 to 20, A's end gave (1, 0); B's start then projects to 1 on A, which is a1, so the
        // single row becomes an end-to-end touch of order -1.
        if (n == 1 && same_param(p[0], par.t)) {
            // The shared stretch shrinks to one point: a touch end to end,
            // or a repeat of the row already found.
            bool touch;
            if (cand == 3)
                touch = same_dir ? same_param(par.t, a1) : same_param(par.t, a0);
            else
                touch = same_dir ? same_param(par.t, a0) : same_param(par.t, a1);
            if (touch) {
                orders[0] = -1;
                return 1;
            }
            if (cand == 4 && same_dir)
                orders[0] = -1;
            continue;
        }
        put_row(n++, par.t, qb, pnt, -2, p, q, points, orders);
    }
    if (n == 1 && from_a == 0 && same_dir)
        orders[0] = -1;
    return path_hits_sort(p, q, points, orders, n);
}

// ---------------------------------------------------------------------------
// Lines and circles
// ---------------------------------------------------------------------------

int32_t path_line_arc_intersect(const PathLineBody& line, const PathArcBody& arc, double* p, double* q,
                                PathPoint* points, int32_t* orders, uint8_t* near_tangent)
{
    const double pt = path_tol_point();
    if (near_tangent) {
        // Cleared before any branch, because the early returns for degenerate and straight arcs
        // and for lines of no length do not touch the flags.
        near_tangent[0] = 0;
        near_tangent[1] = 0;
    }
    // Must come before any use of the stored segment, which is a mere substitute for a degenerate
    // arc. The arc has no meaningful parameter of its own, so q is reported as 0.
    if (arc.degenerate) {
        const PathPoint c = arc_point(arc);
        double t = 0.0;
        if (!point_on_line(line, c, &t))
            return 0;
        put_row(0, t, 0.0, c, 1, p, q, points, orders);
        return 1;
    }
    if (path_seg_is_straight(arc.seg)) {
        // The segment routine puts the segment's parameter first, while p belongs to the line
        // here, so q and p are passed in exchanged order.
        const int32_t n = path_seg_intersect_line(arc.seg, line, q, p, points, orders);
        return n < 0 ? 0 : n;
    }
    const PathPoint d{line.p1.x - line.p0.x, line.p1.y - line.p0.y};
    const double len = line_length(line);
    PathPoint centre{};
    path_seg_centre(arc.seg, &centre);
    const double r = path_seg_radius(arc.seg);

    // Handled apart because the half chord below is divided by the line's length.
    if (len == 0.0) {
        // A line of no length meets the circle when its point lies on it.
        double t = 0.0;
        if (!point_on_circle(arc, line.p0, &t))
            return 0;
        put_row(0, 0.0, t, line.p0, 1, p, q, points, orders);
        return 1;
    }

    PathPoint foot{};
    path_line_project(line, 0.0, 1.0, centre, nullptr, &foot);
    const double c = path_point_dist(foot, centre);
    // g is how deep the line reaches into the circle. Down to minus one tolerance a miss still
    // counts as a touch; e is then 0, both candidates equal the foot, and one row of order 2
    // results.
    const double g = r - c;
    if (g < -pt)
        return 0;
    // Half the chord, expressed as a multiple of d. With r = 5, c = 3 and a line of length 8 the
    // half chord is 4 and e is 0.5, so the hits lie 4 to either side of the foot.
    const double e = g > 0.0 ? std::sqrt(r * r - c * c) / len : 0.0;
    const PathPoint x1{foot.x + e * d.x, foot.y + e * d.y};
    const PathPoint x2{foot.x - e * d.x, foot.y - e * d.y};

    PathPoint rows[2];
    int32_t n;
    if (path_point_dist(x1, x2) > pt) {
        rows[0] = x1;
        rows[1] = x2;
        n = 2;
        orders[0] = orders[1] = 1;
        // A very shallow cut still gives clearly separate points: at r = 5 and depth 0.0001 they
        // are about 0.063 apart. They remain two crossings, and the flag tells the caller that the
        // circle hardly passes the line.
        if (near_tangent && g < pt)
            near_tangent[0] = near_tangent[1] = 1;
    } else {
        path_point_mid(x1, x2, &rows[0]);
        n = 1;
        orders[0] = 2;
    }
    for (int32_t i = 0; i < n; ++i) {
        PathParam par{};
        // Parameters are taken from the final points, so a merged touch gets the parameters of its
        // midpoint and not those of one candidate.
        path_line_project(line, 0.0, 1.0, rows[i], &par, nullptr);
        double t = 0.0;
        path_arc_project(arc, 0.0, 2.0, rows[i], &t, nullptr);
        p[i] = par.t;
        q[i] = t;
        if (points)
            points[i] = rows[i];
    }
    return n;
}

// ---------------------------------------------------------------------------
// Circles
// ---------------------------------------------------------------------------

int32_t path_arc_arc_intersect(const PathArcBody& a, const PathArcBody& b, double* p, double* q, PathPoint* points,
                               int32_t* orders, uint8_t* near_tangent)
{
    const double pt = path_tol_point();
    if (near_tangent) {
        near_tangent[0] = 0;
        near_tangent[1] = 0;
    }

    if (a.degenerate || b.degenerate) {
        // A degenerate arc is a single point.
        if (a.degenerate && b.degenerate) {
            const PathPoint ca = arc_point(a), cb = arc_point(b);
            if (!same_point(ca, cb))
                return 0;
            PathPoint m{};
            path_point_mid(ca, cb, &m);
            put_row(0, 0.0, 0.0, m, 1, p, q, points, orders);
            return 1;
        }
        const PathArcBody& pnt = a.degenerate ? a : b;
        const PathArcBody& other = a.degenerate ? b : a;
        const PathPoint c = arc_point(pnt);
        double t = 0.0;
        // A straight arc has no circle to project on, so the point is tested against the stored
        // segment alone.
        if (path_seg_is_straight(other.seg)) {
            PathPoint foot{};
            if (!path_seg_project(other.seg, c, &t, &foot) || !same_point(foot, c))
                return 0;
        } else if (!point_on_circle(other, c, &t)) {
            return 0;
        }
        if (a.degenerate)
            put_row(0, 0.0, t, c, 1, p, q, points, orders);
        else
            put_row(0, t, 0.0, c, 1, p, q, points, orders);
        return 1;
    }
    if (path_seg_is_straight(a.seg) || path_seg_is_straight(b.seg))
        return straight_arc_pairs(a, b, p, q, points, orders);

    PathPoint c1{}, c2{};
    path_seg_centre(a.seg, &c1);
    path_seg_centre(b.seg, &c2);
    const double r1 = path_seg_radius(a.seg);
    const double r2 = path_seg_radius(b.seg);
    const PathPoint d{c2.x - c1.x, c2.y - c1.y};
    // Concentric circles have to leave here, because the formulas below divide by the squared
    // centre distance.
    if (std::fabs(d.x) <= pt && std::fabs(d.y) <= pt)
        return std::fabs(r1 - r2) <= pt ? -1 : 0;

    const double d2 = d.x * d.x + d.y * d.y;
    // h is the position of the common chord along the centre line and k half its length, both as
    // fractions of the centre distance. For two circles of radius 5 with centres 6 apart, h = 0.5
    // and k = sqrt(25/36 - 1/4) = 2/3, giving the points 3 along and 4 to either side.
    const double h = (d2 + r1 * r1 - r2 * r2) / (2.0 * d2);
    const double k2 = r1 * r1 / d2 - h * h;
    // A negative k2 means that the circles miss each other, perhaps only by rounding at a touch.
    // With k = 0 both candidates fall on the centre line, and the comparison of the feet below
    // decides whether the gap is within tolerance.
    const double k = k2 > 0.0 ? std::sqrt(k2) : 0.0;
    const PathPoint cand[2] = {{c1.x + h * d.x - k * d.y, c1.y + h * d.y + k * d.x},
                               {c1.x + h * d.x + k * d.y, c1.y + h * d.y - k * d.x}};

    int32_t n = 0;
    PathPoint pts[2];
    for (const PathPoint& x : cand) {
        double ta = 0.0, tb = 0.0;
        PathPoint fa{}, fb{};
        if (!path_arc_project(a, 0.0, 2.0, x, &ta, &fa) || !path_arc_project(b, 0.0, 2.0, x, &tb, &fb))
            continue;
        // The candidate is projected onto both circles. Feet that differ by more than the
        // tolerance show a real gap, so separate or nested circles end with no rows.
        if (!same_point(fa, fb))
            continue;
        path_point_mid(fa, fb, &pts[n]);
        put_row(n, ta, tb, pts[n], 1, p, q, points, orders);
        ++n;
    }

    // The order of this test and the flag test matters: a merged touch returns with order 2 and
    // cleared flags, so only pairs of distinct points can be marked near-tangent.
    if (n == 2 && same_point(pts[0], pts[1])) {
        // One touching point found twice. Across the seam of a circle the
        // mean of 0 and 2 would name the opposite point: keep the side of 0.
        auto merge = [](double u, double v) {
            if (u < 0.5 && v > 1.5)
                return u;
            if (v < 0.5 && u > 1.5)
                return v;
            return 0.5 * (u + v);
        };
        p[0] = merge(p[0], p[1]);
        q[0] = merge(q[0], q[1]);
        if (points)
            path_point_mid(pts[0], pts[1], &points[0]);
        orders[0] = 2;
        return 1;
    }
    if (n == 2 && near_tangent) {
        const double dist = std::sqrt(d2);
        // The three differences vanish at outer contact (distance r1 + r2) and at the two inner
        // contacts (distance r1 - r2 or r2 - r1). Being within the tolerance of one of them marks
        // both rows.
        const bool apart =
            std::fabs(dist - r1 - r2) > pt && std::fabs(dist - r1 + r2) > pt && std::fabs(r1 + dist - r2) > pt;
        if (!apart)
            near_tangent[0] = near_tangent[1] = 1;
    }
    return n;
}

// Expects both arcs on one circle. The ends of A are projected onto B's range, then B's ends onto
// A's. For equal quarter arcs where B starts in the middle of A, A's end gives (1, 0.5) and B's
// start gives (0.5, 0), sorted by p at the end.
int32_t path_arc_overlap(const PathArcBody& a, double a0, double a1, const PathArcBody& b, double b0, double b1,
                         double* p, double* q, PathPoint* points, int32_t* orders)
{
    const double w = path_tol_base();
    auto full = [w](double s, double e) { return std::fabs(s) <= w && std::fabs(e - 2.0) <= w; };
    const bool any_full = full(a0, a1) || full(b0, b1);
    const bool both_full = full(a0, a1) && full(b0, b1);
    auto at_end = [](double t, double s, double e) { return same_param(t, s) || same_param(t, e); };

    // The duplicate test needs the rows even when the caller wants no points.
    PathPoint pts[2];
    int32_t n = 0;
    // Writes the row into slot n first and counts it only if it is new, so a repeated contact is
    // overwritten by the next one. The loops must stop at n == 2, since there is no third slot. At
    // an end-to-end touch, A's end and B's start both give (1, 0) and the second is dropped.
    auto add = [&](double ta, double tb, const PathPoint& x, int32_t order) {
        p[n] = ta;
        q[n] = tb;
        pts[n] = x;
        orders[n] = order;
        if (path_contact_is_new(p, q, order, n))
            ++n;
    };

    for (double ta : {a0, a1}) {
        if (n >= 2)
            break;
        PathPoint x{};
        path_arc_eval(a, ta, &x, nullptr);
        double tb = 0.0;
        if (!path_arc_project(b, b0, b1, x, &tb, nullptr))
            continue;
        // An end that meets an end of the other range is a touch, -1; one that falls inside it
        // bounds a shared stretch, -2. When either range is a whole circle its ends are only the
        // seam and not a real end, so the contact is -2.
        add(ta, tb, x, any_full || !at_end(tb, b0, b1) ? -2 : -1);
    }
    // Two whole circles from one seam: A's two ends both project onto B's
    // start; the stretch runs on to B's end. (With whole ranges the rows are
    // contacts of order -2 already, so the orders are not asked for here.)
    if (both_full && n == 2 && same_param(p[0], a0) && same_param(q[0], b0) && same_param(p[1], a1) &&
        same_param(q[1], b0)) {
        q[1] = b1;
        orders[0] = orders[1] = -2;
    } else {
        for (double tb : {b0, b1}) {
            if (n >= 2)
                break;
            PathPoint x{};
            path_arc_eval(b, tb, &x, nullptr);
            double ta = 0.0;
            if (!path_arc_project(a, a0, a1, x, &ta, nullptr))
                continue;
            add(ta, tb, x, !any_full && at_end(ta, a0, a1) ? -1 : -2);
        }
        if (n == 2 && orders[0] == -1 && orders[1] == -1 && same_param(p[0], a0) && same_param(q[0], b0) &&
            same_param(p[1], a1) && same_param(q[1], b1))
            orders[0] = orders[1] = -2;
    }
    if (points)
        for (int32_t i = 0; i < n; ++i)
            points[i] = pts[i];
    return path_hits_sort(p, q, points, orders, n);
}

// ---------------------------------------------------------------------------
// Segments
// ---------------------------------------------------------------------------

int32_t path_seg_intersect(const PathSegment& a, const PathSegment& b, double* ta, double* tb, PathPoint* points,
                           int32_t* orders)
{
    const double pt = path_tol_point();
    const PathPoint da{a.p1.x - a.p0.x, a.p1.y - a.p0.y};
    const PathPoint db{b.p1.x - b.p0.x, b.p1.y - b.p0.y};
    // The longer chord is parametrised, the other is the implicit curve.
    const bool swapped = path_l1(db) >= path_l1(da);
    const PathSegment& u = swapped ? b : a;
    const PathSegment& v = swapped ? a : b;
    const PathPoint du = swapped ? db : da;
    PathPoint dv = swapped ? da : db;

    // A common size for both chords. If both are this small there is nothing to intersect;
    // otherwise coordinates are divided by it, so the coefficients do not grow with the size of
    // the drawing.
    const double o = std::hypot(path_l1(du), path_l1(dv));
    if (o <= pt)
        return 0;
    double su = 0.0, wu = 0.0, sv = 0.0, wv = 0.0;
    seg_sw(u, &su, &wu);
    seg_sw(v, &sv, &wv);
    const double k = 1.0 / o;
    PathPoint av{(u.p0.x - v.p0.x) * k, (u.p0.y - v.p0.y) * k};
    PathPoint ev{(u.p1.x - v.p0.x) * k, (u.p1.y - v.p0.y) * k};
    dv.x *= k;
    dv.y *= k;

    // F(X) = sV (|X|^2 - dV . X) + wV (X x dV), X relative to V0.
    const double c0 = sv * (path_dot(av, av) - path_dot(dv, av)) + wv * path_cross(av, dv);
    const double c2 = sv * (path_dot(ev, ev) - path_dot(dv, ev)) + wv * path_cross(ev, dv);
    const double c1 =
        (sv * (2.0 * (su * path_cross(av, ev) + wu * path_dot(av, ev)) - wu * (path_dot(dv, av) + path_dot(dv, ev)) +
               su * (path_cross(ev, dv) - path_cross(av, dv))) +
         wv * (wu * (path_cross(av, dv) + path_cross(ev, dv)) + su * (path_dot(dv, ev) - path_dot(dv, av)))) /
        2.0;
    double roots[2];
    int32_t mult[2];
    const int32_t nr = path_roots_bernstein2(c0, c1, c2, roots, mult);
    if (nr < 0)
        return vanishing_result(u, v, av);

    int32_t n = 0;
    for (int32_t i = 0; i < nr; ++i) {
        const double r = roots[i];
        // A strict range without margin, unlike path_seg_intersect_line, which accepts roots up to
        // the base tolerance outside.
        if (r < 0.0 || r > 1.0)
            continue;
        PathPoint x{};
        path_seg_eval(u, r, &x, nullptr);
        double t = 0.0;
        // A root only proves that the point is on V's carrier; the projection rejects it when it
        // falls outside the stored part of V and supplies V's parameter otherwise.
        if (!path_seg_project(v, x, &t, nullptr))
            continue;
        // Roots belong to the parametrised segment, which is b when swapped, so the two columns
        // are put back into the caller's order here.
        ta[n] = swapped ? t : r;
        tb[n] = swapped ? r : t;
        if (points)
            points[n] = x;
        orders[n] = mult[i];
        ++n;
    }
    return n;
}

// Meets the stored segment with the infinite line: ts stays within 0 to 1 up to the base
// tolerance, while tl may be any value.
int32_t path_seg_intersect_line(const PathSegment& s, const PathLineBody& line, double* ts, double* tl,
                                PathPoint* points, int32_t* orders)
{
    PathPoint u{line.p1.x - line.p0.x, line.p1.y - line.p0.y};
    // A line of no length has no direction to meet.
    if (!path_vec_l1_unit(u, &u))
        return 0;
    double ss = 0.0, ws = 0.0;
    seg_sw(s, &ss, &ws);
    const PathPoint a{s.p0.x - line.p0.x, s.p0.y - line.p0.y};
    const PathPoint e{s.p1.x - line.p0.x, s.p1.y - line.p0.y};
    const PathPoint ds{s.p1.x - s.p0.x, s.p1.y - s.p0.y};
    // c0 and c2 are signed offsets of the segment's ends from the line. For a semicircle from (0,
    // 0) to (2, 0) and the vertical line x = 1 they are -1 and 1 with c1 = 0, so the root is 0.5,
    // the top of the arc. For a straight segment c1 is the mean of the two and the equation is
    // linear.
    const double c0 = path_cross(a, u);
    const double c2 = path_cross(e, u);
    const double c1 = (ss * path_dot(u, ds) + ws * (path_cross(a, u) + path_cross(e, u))) / 2.0;
    double roots[2];
    int32_t mult[2];
    const int32_t nr = path_roots_bernstein2(c0, c1, c2, roots, mult);
    // The equation vanishes identically when the segment lies along the line. The answer is then
    // the stretch that the chord shares with the line's own 0 to 1 part, as contacts of negative
    // order and not as crossings.
    if (nr < 0) {
        const PathLineBody chord{s.p0, s.p1};
        return path_line_overlap(chord, 0.0, 1.0, line, 0.0, 1.0, ts, tl, points, orders);
    }
    const double w = path_tol_base();
    int32_t n = 0;
    for (int32_t i = 0; i < nr; ++i) {
        const double r = roots[i];
        if (r < -w || r > 1.0 + w)
            continue;
        PathPoint x{};
        path_seg_eval(s, r, &x, nullptr);
        PathParam par{};
        path_line_project(line, 0.0, 1.0, x, &par, nullptr);
        ts[n] = r;
        tl[n] = par.t;
        if (points)
            points[n] = x;
        orders[n] = mult[i];
        ++n;
    }
    return n;
}

int32_t path_seg_overlap_contacts(const PathSegment& a, const PathSegment& b, double* ta, double* tb, PathPoint* points,
                                  int32_t* orders)
{
    const double w = path_tol_base();
    auto at_end = [w](double t) { return std::fabs(t) <= w || std::fabs(t - 1.0) <= w; };
    PathPoint pts[2];
    int32_t n = 0;
    // t is the parameter on the segment that was projected onto: at its end the contact is a touch
    // (-1), inside it an end of a shared stretch (-2). As in path_arc_overlap, the row is stored
    // before it is counted, so calls are allowed only while n is below 2.
    auto add = [&](double pa, double pb, const PathPoint& x, double t) {
        ta[n] = pa;
        tb[n] = pb;
        pts[n] = x;
        orders[n] = at_end(t) ? -1 : -2;
        if (path_contact_is_new(ta, tb, orders[n], n))
            ++n;
    };

    double t = 0.0;
    if (path_seg_project(b, a.p0, &t, nullptr))
        add(0.0, t, a.p0, t);
    if (path_seg_project(b, a.p1, &t, nullptr))
        add(1.0, t, a.p1, t);

    auto is = [w](double x, double v) { return std::fabs(x - v) <= w; };
    if (n == 2 && orders[0] == -1 && orders[1] == -1 && is(ta[0], 0.0) && is(tb[0], 0.0) && is(ta[1], 1.0) &&
        is(tb[1], 0.0)) {
        tb[1] = 1.0;
        orders[0] = orders[1] = -2;
    } else {
        if (n < 2 && path_seg_project(a, b.p0, &t, nullptr))
            add(t, 0.0, b.p0, t);
        if (n < 2 && path_seg_project(a, b.p1, &t, nullptr))
            add(t, 1.0, b.p1, t);
        // Two end contacts bound a shared stretch when the part of A between
        // them lies on B; otherwise (two arcs that make up a whole circle
        // together) they only touch at both ends.
        if (n == 2 && orders[0] == -1 && orders[1] == -1 && std::fabs(ta[0] - ta[1]) > w) {
            PathPoint mid{};
            path_seg_eval(a, 0.5 * (ta[0] + ta[1]), &mid, nullptr);
            double tm = 0.0;
            PathPoint foot{};
            if (path_seg_project(b, mid, &tm, &foot) && same_point(foot, mid))
                orders[0] = orders[1] = -2;
        }
    }
    if (points)
        for (int32_t i = 0; i < n; ++i)
            points[i] = pts[i];
    return path_hits_sort(ta, tb, points, orders, n);
}

// Compares row k, which must already be stored, with the k rows before it. Only touches of order
// -1 are checked; other orders always count as new. Both parameters have to agree, so (0, 1) and
// (2, 1) are one contact while (0, 1) and (1, 1) are two.
bool path_contact_is_new(const double* ta, const double* tb, int32_t order, int32_t k)
{
    if (order != -1)
        return true;
    const double w = path_tol_base();
    // 0 and 2 name the same point of a whole circle.
    auto same = [w](double d) { return std::fabs(d) <= w || std::fabs(d - 2.0) <= w; };
    for (int32_t i = 0; i < k; ++i)
        if (same(std::fabs(ta[i] - ta[k])) && same(std::fabs(tb[i] - tb[k])))
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------

int32_t path_hits_sort(double* p, double* q, PathPoint* points, int32_t* orders, int32_t n, uint8_t* near_tangent)
{
    for (int32_t i = 0; i + 1 < n; ++i)
        for (int32_t j = i + 1; j < n; ++j)
            if (p[j] < p[i])
                swap_rows(p, q, points, orders, near_tangent, i, j);
    return n;
}

// Yes-or-no test for two bounded segments; touching within the point tolerance counts as meeting.
// It handles points first, then crossing directions, then collinear segments.
bool path_segments_cross(const PathPoint& p0, const PathPoint& p1, const PathPoint& q0, const PathPoint& q1)
{
    const double pt = path_tol_point();
    const PathPoint d{p1.x - p0.x, p1.y - p0.y};
    const PathPoint e{q1.x - q0.x, q1.y - q0.y};
    const PathPoint o{q0.x - p0.x, q0.y - p0.y};
    const double ld = std::fabs(d.x) + std::fabs(d.y);
    const double le = std::fabs(e.x) + std::fabs(e.y);

    // Segments of no length are points: the margins below would divide by 0.
    if (ld == 0.0 || le == 0.0) {
        if (ld == 0.0 && le == 0.0)
            return same_point(p0, q0);
        const PathPoint& x = ld == 0.0 ? p0 : q0;
        const PathPoint& s0 = ld == 0.0 ? q0 : p0;
        const PathPoint& s1 = ld == 0.0 ? q1 : p1;
        PathPoint foot{};
        const double t = path_point_project_line(s0, s1, x, &foot);
        const double m = pt / (ld == 0.0 ? le : ld);
        return t >= -m && t <= 1.0 + m && path_point_dist(foot, x) <= pt;
    }

    // The point tolerance expressed as a parameter step: on a segment of length 10 the margin is a
    // tenth of the tolerance, so the slack at the ends stays the same distance whatever the
    // length.
    const double mp = pt / ld;
    const double mq = pt / le;
    const double big_e = e.y * d.x - e.x * d.y;
    if (std::fabs(big_e) > pt) {
        // Same solution as in path_line_line_intersect, with t along P and s along Q. Both have to
        // lie in 0 to 1 plus their own margin.
        const double t = (o.x * e.y - o.y * e.x) / big_e;
        const double s = (o.x * d.y - o.y * d.x) / big_e;
        return t >= -mp && t <= 1.0 + mp && s >= -mq && s <= 1.0 + mq;
    }
    if (std::fabs(o.x * d.y - o.y * d.x) > pt)
        return false;
    // Collinear: Q's ends as parameters along P, on the axis that carries more.
    const double along_x = std::fabs(o.x) + std::fabs(e.x) + std::fabs(d.x);
    const double along_y = std::fabs(o.y) + std::fabs(e.y) + std::fabs(d.y);
    const bool use_x = along_x > along_y;
    const double dd = use_x ? d.x : d.y;
    if (dd == 0.0)
        return false;
    // Q's start and end as fractions of P. For P from 0 to 10 and Q from 15 to 20 they are 1.5 and
    // 2, so the segments are apart.
    const double u0 = (use_x ? o.x : o.y) / dd;
    const double u1 = u0 + (use_x ? e.x : e.y) / dd;
    auto inside = [mq](double u) { return u >= -mq && u <= 1.0 + mq; };
    if (inside(u0) || inside(u1))
        return true;
    // Neither end of Q is inside P, but Q may still cover P completely. With P from 0 to 10 and Q
    // from -5 to 20 the values are -0.5 and 2, which this test accepts; the second half handles Q
    // running the other way.
    return (u0 <= mq && u1 >= 1.0 - mq) || (u1 <= mq && u0 >= 1.0 - mq);
}
