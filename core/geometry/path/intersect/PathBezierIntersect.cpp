/*
 * Finds where Bezier pieces with weighted control points, each optionally offset by a distance,
 * meet one another, themselves or the x axis. The pair and self searches halve pieces, drop pairs
 * whose hulls stay apart, and finish with Newton steps once the tangent cones separate or with a
 * contact search once both pieces are flat. The axis search splits a piece by the range of its y
 * values instead. Results go through path_bez_add_hit, which merges near duplicates into the
 * caller's list, so the returned counts are net changes and one step can answer -1. A depth limit
 * and a visit budget shared by the whole recursion bound the work.
 */
#include "core/geometry/path/intersect/PathBezierIntersect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "core/geometry/path/curve/PathBernstein.h"
#include "core/geometry/path/intersect/PathHit.h"
#include "core/geometry/path/intersect/PathLineArcIntersect.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/curve/PathSegment.h"
#include "core/geometry/path/curve/PathSplineEval.h"
#include "core/geometry/path/curve/PathSplineQuery.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"

namespace {

// Degrees beyond this only come from corrupt records.
constexpr int32_t kMaxPoints = 256;
// Halvings along one branch of a subdivision. Real pieces reach the tiny-piece
// size (square root of the point tolerance) long before; the limit stops
// runaway recursion on input that never separates (non-finite coordinates).
constexpr int32_t kMaxDepth = 64;
// Pieces visited by one top-level call. Coincident curves with different
// control polygons make the number of meeting pairs grow with every level;
// the budget bounds the work on such input.
constexpr int64_t kVisitBudget = 200000;
// Height (in point tolerances) down to which pieces that cross each other
// twice are still halved: two crossings whose curves part by more than the
// point tolerance between them separate into pieces with disjoint cones
// before the pieces get this flat.
constexpr double kCrossingFloor = 0.25;

PathPoint add(const PathPoint& a, const PathPoint& b)
{
    return PathPoint{a.x + b.x, a.y + b.y};
}
PathPoint scale(const PathPoint& a, double f)
{
    return PathPoint{a.x * f, a.y * f};
}
PathPoint mid(const PathPoint& a, const PathPoint& b)
{
    return PathPoint{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
}
double manhattan(const PathPoint& a, const PathPoint& b)
{
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y);
}
double clamp(double v, double lo, double hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Two control points are the least that give a start and an end. Coordinates are not tested here;
// values that are not finite are caught later, for example where halve computes the middle point.
bool valid_piece(const PathBezPiece& p)
{
    return p.poly && p.n >= 2 && p.n <= kMaxPoints && std::isfinite(p.offset);
}

// Parameter tolerance of a piece: the base tolerance in path units.
double param_tol(double t0, double t1)
{
    // Newton steps run in the local range 0 to 1, so the tolerance is divided by the piece's
    // length in path units: a piece 0.01 long gets one 100 times the base. A length at or below
    // the base tolerance would give a quotient of 1 or more, or a division by zero, so the base
    // value is used as it is.
    const double len = std::fabs(t1 - t0);
    return len > path_tol_base() ? path_tol_base() / len : path_tol_base();
}

// A piece in the subdivision, with its offset-curve ends, turn record and
// height bound.
struct Piece {
    // Not owned: it points to the caller's polygon or into the buffer of a Halves, which must
    // outlive the piece.
    const double* poly;
    int32_t n;
    // Signed offset distance; halving hands it on unchanged.
    double d;
    // Path parameters at local 0 and 1. The searches work in local values, and path_bez_add_hit
    // maps them back through this range.
    double t0;
    double t1;
    int32_t span;
    // Ends on the offset curve, not on the control polygon. They are kept here because the hull,
    // chord and rotation steps all read them.
    PathPoint s;
    PathPoint e;
    // Codes from -1 to 1 are treated as convex and have a hull; beyond that path_bez_hull gives
    // none, and the pair must be halved further.
    PathBezTurn turn;
    // A negative height means there is no usable bound, and intersect_rec then halves the piece
    // before it tries any flatness test.
    double h;
};

// False when an end of the offset curve cannot be computed. The ends must be set before
// path_bez_measure, which takes them as input.
bool make_piece(const PathBezPiece& p, Piece* out)
{
    *out = Piece{p.poly, p.n, p.offset, p.t0, p.t1, p.span, {0, 0}, {0, 0}, {0, {0, 0}, {0, 0}}, -1.0};
    if (!path_bez_start_point(p.poly, p.n, p.offset, &out->s) || !path_bez_end_point(p.poly, p.n, p.offset, &out->e))
        return false;
    out->h = path_bez_measure(p.poly, p.n, out->s, out->e, &out->turn);
    return true;
}

// The two halves of a piece; they point into `buf`.
struct Halves {
    // Both pieces hold raw pointers into this buffer. Resizing it, or copying the struct and
    // dropping the source, would leave them dangling.
    std::vector<double> buf;
    Piece first;
    Piece second;
};

// Splits at local 0.5. The halves share one control point, so 2n - 1 points are stored and the
// second half begins at point n - 1: with n = 4 there are 7 points, 21 doubles, and the second
// half starts at index 9.
bool halve(const Piece& p, Halves* out)
{
    const int32_t n = p.n;
    out->buf.assign(static_cast<std::size_t>(2 * n - 1) * 3, 0.0);
    path_bezier_halve(p.poly, n, 3, out->buf.data());
    const double* a = out->buf.data();
    const double* b = out->buf.data() + 3 * (n - 1);
    PathPoint m{};
    // The shared point is computed once and used as the end of the first half and the start of the
    // second, so the two agree exactly. A middle that is not finite stops this branch.
    if (!path_bez_end_point(a, n, p.d, &m) || !std::isfinite(m.x) || !std::isfinite(m.y))
        return false;
    const double tm = (p.t0 + p.t1) / 2.0;
    out->first = Piece{a, n, p.d, p.t0, tm, p.span, p.s, m, {p.turn.code, {0, 0}, {0, 0}}, -1.0};
    out->second = Piece{b, n, p.d, tm, p.t1, p.span, m, p.e, {p.turn.code, {0, 0}, {0, 0}}, -1.0};
    out->first.h = path_bez_measure(a, n, out->first.s, out->first.e, &out->first.turn);
    out->second.h = path_bez_measure(b, n, out->second.s, out->second.e, &out->second.turn);
    return true;
}

struct Ctx {
    PathList* list;
    // Counts down over the whole recursion, not per branch, so sibling branches draw on the same
    // remainder.
    int64_t budget;
};

// Takes one visit from the budget. Once it is used up, the callers return without searching, and
// the records found so far stay in the list.
bool spend(Ctx& c)
{
    if (c.budget <= 0)
        return false;
    --c.budget;
    return true;
}

// u and v are local to their pieces. The answer is that of path_bez_add_hit: 1 for a new record, 0
// for a merged or dropped one, -1 when two records cancel.
int32_t add_record(Ctx& c, const Piece& a, double u, const Piece& b, double v, const PathPoint& point, double residual,
                   int32_t order)
{
    return path_bez_add_hit(c.list, u, a.t0, a.t1, a.span, v, b.t0, b.t1, b.span, point, residual, order);
}

// --- hull polygons ---------------------------------------------------------------------------

bool point_in_triangle(const PathPoint& p, const PathPoint& a, const PathPoint& b, const PathPoint& c)
{
    // The test leans towards inside: a point is rejected just when it lies beyond an edge by more
    // than the tolerance while the third vertex lies clearly on the other side. A triangle with
    // almost no area therefore rejects nothing.
    const double pt = path_tol_point();
    const PathPoint v[3] = {a, b, c};
    for (int32_t i = 0; i < 3; ++i) {
        const PathPoint& e0 = v[i];
        const PathPoint& e1 = v[(i + 1) % 3];
        const PathPoint& third = v[(i + 2) % 3];
        const double sp = path_cross(path_diff(e1, e0), path_diff(p, e0));
        const double st = path_cross(path_diff(e1, e0), path_diff(third, e0));
        // Strictly on the other side from the third vertex.
        if ((sp > pt && st < -pt) || (sp < -pt && st > pt))
            return false;
    }
    return true;
}

// Cuts the polygon into a fan of triangles from poly[0]; four corners give (0, 1, 2) and (0, 2,
// 3). With two corners the loop does not run and the answer is false, so segments rely on the edge
// crossing test in path_bez_may_meet.
bool point_in_convex(const PathPoint& p, const PathPoint* poly, int32_t count)
{
    for (int32_t i = 2; i < count; ++i)
        if (point_in_triangle(p, poly[0], poly[i - 1], poly[i]))
            return true;
    return false;
}

// Needs at least one point, since the first one seeds the box.
void box_of(const PathPoint* pts, int32_t count, PathBox* box)
{
    *box = PathBox{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (int32_t i = 1; i < count; ++i)
        path_box_add_point(box, pts[i]);
}

// --- Newton pair -----------------------------------------------------------------------------------

bool newton_pair(const Piece& a, const Piece& b, double* u_out, double* v_out, PathPoint* point, double* residual)
{
    const double pt = path_tol_point();
    const double bt = path_tol_base();
    const PathPoint da = path_diff(a.e, a.s);
    const PathPoint db = path_diff(b.e, b.s);
    // The start values are where the two chords cross. For a from (0, 0) to (2, 0) and b from (1,
    // -1) to (1, 1), den is 4 and both numerators are 2, so u = v = 0.5. Parallel chords give no
    // start, and the caller goes on halving.
    const double den = path_cross(da, db);
    if (den == 0.0 || !std::isfinite(den))
        return false;
    const PathPoint w = path_diff(b.s, a.s);
    double u = path_cross(w, db) / den;
    double v = path_cross(w, da) / den;
    // The chord only approximates the curve, so a crossing slightly outside the chords is still
    // tried. The negated form also turns away NaN.
    if (!(u >= -0.1 && u <= 1.1 && v >= -0.1 && v <= 1.1))
        return false;
    const double tol_a = param_tol(a.t0, a.t1);
    const double tol_b = param_tol(b.t0, b.t1);
    bool converged = false;
    for (int32_t step = 0; step < 11 && !converged; ++step) {
        PathPoint A[2], B[2];
        if (!path_bez_eval(a.poly, a.n, a.d, u, 1, A) || !path_bez_eval(b.poly, b.n, b.d, v, 1, B))
            return false;
        const double na = path_l1(A[1]), nb = path_l1(B[1]);
        // A curve that almost stands still at this parameter gives no usable tangent for the
        // linear system.
        if (!(na > pt) || !(nb > pt))
            return false;
        const double det = path_cross(A[1], B[1]);
        // Scaling by both speeds makes this a test of the angle between the tangents, not of the
        // parametrization. Nearly parallel tangents are left to the halving and the contact
        // search.
        if (!(std::fabs(det) > bt * na * nb))
            return false;
        // A' du - B' dv = B - A
        const PathPoint r = path_diff(B[0], A[0]);
        const double du = path_cross(r, B[1]) / det;
        const double dv = path_cross(r, A[1]) / det;
        double nu = u + du, nv = v + dv;
        bool corrected = false;
        // A step out of the piece goes half-way to the end it crossed.
        if (nu > 1.0) {
            // Going half-way keeps the iterate inside the piece without pinning it to the end:
            // from u = 0.6 a step past 1 lands on 0.8.
            nu = (u + 1.0) / 2.0;
            corrected = true;
        } else if (nu < 0.0) {
            nu = u / 2.0;
            corrected = true;
        }
        if (nv > 1.0) {
            nv = (v + 1.0) / 2.0;
            corrected = true;
        } else if (nv < 0.0) {
            nv = v / 2.0;
            corrected = true;
        }
        // The first two steps may overshoot because the chord start is rough. A later step out of
        // the piece is taken as a sign that the root is not on it.
        if (corrected && step >= 2)
            return false;
        u = nu;
        v = nv;
        // A shortened step does not count as convergence, because du and dv then describe a move
        // that was not made.
        if (!corrected && std::fabs(du) < tol_a && std::fabs(dv) < tol_b)
            converged = true;
    }
    if (!converged)
        return false;
    PathPoint pa{}, pb{};
    if (!path_bez_point(a.poly, a.n, a.d, u, &pa) || !path_bez_point(b.poly, b.n, b.d, v, &pb))
        return false;
    // Small parameter steps do not prove that the curves meet, so the two points are computed
    // afresh and must agree within the point tolerance. The distance becomes the residual that
    // later decides between duplicates.
    const double dist = manhattan(pa, pb);
    if (!(dist <= pt))
        return false;
    *u_out = u;
    *v_out = v;
    *point = mid(pa, pb);
    *residual = dist;
    return true;
}

// --- tiny pieces ---------------------------------------------------------------------------------------

enum class Contact { Found, None, Failed };

// One rotated piece as the contact search sees it: polygon, offset, local parameter tolerance and
// the rotated ends. The polygon belongs to the vectors of a Turned.
struct SearchPiece {
    const double* poly;  // rotated copy
    int32_t n;
    double d;
    double tol;
    PathPoint s;
    PathPoint e;
};

// Aligns F(s).x with G(r).x by Newton steps on s.
void align(const SearchPiece& f, const SearchPiece& g, double r, double* s)
{
    // There is no success flag: when G cannot be evaluated or F hardly moves in x, s stays at its
    // last value. That is why run_together and gap_at compare the x values again afterwards.
    const double pt = path_tol_point();
    PathPoint G{};
    if (!path_bez_point(g.poly, g.n, g.d, r, &G))
        return;
    for (int32_t inner = 0; inner < 10; ++inner) {
        PathPoint F[2];
        if (!path_bez_eval(f.poly, f.n, f.d, *s, 1, F) || !(std::fabs(F[1].x) > pt))
            return;
        const double ds = (F[0].x - G.x) / F[1].x;
        double next = *s - ds;
        if (next < 0.0 || next > 1.0) {
            *s = clamp(next, 0.0, 1.0);
            // An overshoot is put on the nearer end and tried again, but from the third step on
            // the end value is accepted as the best available.
            if (inner >= 2)
                return;
            continue;
        }
        *s = next;
        if (std::fabs(ds) < f.tol)
            return;
    }
}

// True when the pieces run together over their common x range (within the
// point tolerance at several points of G): a shared stretch, not a contact.
bool run_together(const SearchPiece& f, const SearchPiece& g)
{
    const double pt = path_tol_point();
    // The x range of F is widened by the tolerance so that samples at its very ends still count.
    const double f_lo = std::fmin(f.s.x, f.e.x) - pt, f_hi = std::fmax(f.s.x, f.e.x) + pt;
    int32_t inside = 0;
    for (double r : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        PathPoint G{};
        if (!path_bez_point(g.poly, g.n, g.d, r, &G))
            return false;
        if (G.x < f_lo || G.x > f_hi)
            continue;
        const double dx = f.e.x - f.s.x;
        // The first guess treats x as linear in s between the ends: with F from x = 2 to x = 6, a
        // sample at x = 3 starts at 0.25. align then corrects it for the real curve.
        double s = dx != 0.0 ? clamp((G.x - f.s.x) / dx, 0.0, 1.0) : 0.5;
        align(f, g, r, &s);
        PathPoint F{};
        if (!path_bez_point(f.poly, f.n, f.d, s, &F) || std::fabs(F.x - G.x) > pt || std::fabs(F.y - G.y) > pt)
            return false;
        ++inside;
    }
    // One matching sample could be a plain touch or a shared end, so at least two are needed to
    // speak of a stretch.
    return inside >= 2;
}

// Contact search along the x axis (the pieces already rotated so that their
// common direction is the x axis).
Contact contact_search(const SearchPiece& f, const SearchPiece& g, double* s_io, double* r_io, int32_t* k_out)
{
    const double pt = path_tol_point();
    double s = *s_io, r = *r_io;
    int32_t k = 0;
    // Tells whether both pieces run the same way along x. This decides which pairs of ends can
    // form a joint in meeting_ends.
    const bool same_way = (f.e.x - f.s.x) * (g.e.x - g.s.x) >= 0.0;
    // Highest multiplicity accepted for a contact; pieces with 4 and 3 control points allow 5.
    const int32_t max_k = (f.n > g.n ? f.n : g.n) + 1;
    // Both parameters at piece ends where the pieces meet end to end (the
    // joint of two parts of one curve): no contact.
    auto meeting_ends = [&]() {
        // Running the same way, a joint pairs the end of one piece with the start of the other;
        // running opposite ways, it pairs start with start or end with end.
        const bool s0 = std::fabs(s) <= f.tol, s1 = std::fabs(s - 1.0) <= f.tol;
        const bool r0 = std::fabs(r) <= g.tol, r1 = std::fabs(r - 1.0) <= g.tol;
        return same_way ? ((s0 && r1) || (s1 && r0)) : ((s0 && r0) || (s1 && r1));
    };
    // The caller's parameters are written here alone, so they keep their start values when the
    // search answers None or Failed.
    auto finish = [&](int32_t kk) {
        *s_io = s;
        *r_io = r;
        *k_out = kk < 1 ? 1 : kk;
        return Contact::Found;
    };
    for (int32_t outer = 0; outer < 10; ++outer) {
        // The gap is a function of r, so s must be brought to the same x before the derivatives
        // below mean anything.
        align(f, g, r, &s);
        PathPoint F[3], G[3];
        if (!path_bez_eval(f.poly, f.n, f.d, s, 2, F) || !path_bez_eval(g.poly, g.n, g.d, r, 2, G))
            return Contact::Failed;
        // Everything below divides by the x speed of F, so a vertical tangent ends the search as
        // Failed, not as None.
        if (!(std::fabs(F[1].x) > pt))
            return Contact::Failed;
        // g(r) = F(s(r)).y - G(r).y with F(s(r)).x = G(r).x.
        const double sp = G[1].x / F[1].x;
        const double spp = (G[2].x - F[2].x * sp * sp) / F[1].x;
        const double gap = F[0].y - G[0].y;
        const double g1 = F[1].y * sp - G[1].y;
        const double g2 = F[2].y * sp * sp + F[1].y * spp - G[2].y;
        if (!std::isfinite(gap) || !std::isfinite(g1) || !std::isfinite(g2))
            return Contact::Failed;
        // Gap and its derivatives all vanish: the pieces may share a stretch,
        // whose ends the chord overlap finds.
        if (std::fabs(gap) <= pt && std::fabs(g1) <= pt && std::fabs(g2) <= pt && run_together(f, g))
            return Contact::Failed;
        // Multiplicity to report when the estimate further down cannot be used: the one already
        // settled, otherwise 2 where the slope of the gap vanishes (a touch) and 1 where it does
        // not.
        const int32_t fallback_k = k >= 1 ? k : (std::fabs(g1) <= pt * std::fabs(g2) || std::fabs(g1) <= pt ? 2 : 1);
        // The iteration has nothing left to gain: either the gap is negligible against its slope
        // or the slope is negligible against the curvature. The size of the gap alone now decides
        // between a contact and none.
        if (std::fabs(gap) <= pt * std::fabs(g1) || std::fabs(g1) <= pt * std::fabs(g2))
            return std::fabs(gap) > pt ? Contact::None : finish(fallback_k);
        // With a derivative this small the quotient for the multiplicity is unreliable, so the
        // search is settled from the gap, after leaving out the joint of two adjoining parts.
        if (!(std::fabs(g1) > pt) || !(std::fabs(g2) > pt)) {
            if (std::fabs(gap) > pt)
                return Contact::None;
            if (meeting_ends())
                return Contact::None;
            return finish(fallback_k);
        }
        // For a gap of the form x^k, q is 1/k, so e estimates the multiplicity. With x^2 the
        // values are x^2, 2x and 2, so q = 1 - 2x^2 / 4x^2 = 0.5 and e = 2.
        const double q = 1.0 - gap * g2 / (g1 * g1);
        const double e = 1.0 / q;
        if (!std::isfinite(e))
            return Contact::Failed;
        const int32_t kk = static_cast<int32_t>(e + 0.5);
        // The first round fixes the multiplicity. A later round that disagrees ends the search,
        // and the contact counts only if the gap has already closed.
        if (outer == 0) {
            k = kk;
            if (k > max_k)
                return Contact::None;
        } else if (kk != k) {
            return std::fabs(gap) > pt ? Contact::None : finish(k);
        }
        // Plain Newton slows down at a multiple root; multiplying by e makes up for it. For x^2
        // the plain step is x/2, and times 2 it lands on the root at once.
        const double dr = (gap / g1) * e;
        double next = r - dr;
        if (next < 0.0 || next > 1.0) {
            if (outer >= 2)
                return Contact::Failed;
            next = clamp(next, 0.0, 1.0);
        }
        r = next;
        if (std::fabs(dr) < g.tol) {
            // r has just moved, so s is aligned once more before the pair is returned.
            align(f, g, r, &s);
            return finish(k);
        }
    }
    // Failed means undecided: tiny_pieces goes on to the chord overlap, whereas None ends the
    // pair.
    return Contact::Failed;
}

int32_t tiny_pieces(Ctx& c, const Piece& a, const Piece& b, int32_t depth);

// Both pieces lie along nearly one line: the ends of their overlap.
bool chord_overlap(Ctx& c, const Piece& a, const Piece& b, int32_t* count)
{
    const double pt = path_tol_point();
    const double bt = path_tol_base();
    PathPoint ca{}, cb{};
    if (!path_vec_unit(path_diff(a.e, a.s), &ca) || !path_vec_unit(path_diff(b.e, b.s), &cb))
        return false;
    const double x = path_cross(ca, cb);
    const double off = path_cross(ca, path_diff(b.s, a.s));
    // x is the sine of the angle between the chords and off the distance of b's start from a's
    // line. Comparing squares allows each up to the square root of its tolerance, which is loose;
    // the projection below applies the strict limit.
    if (!(x * x <= bt) || !(off * off <= pt))
        return false;
    const PathLineBody la{a.s, a.e};
    const PathLineBody lb{b.s, b.e};
    double p[2], q[2];
    PathPoint pts[2];
    int32_t orders[2];
    // The chords take part with their full local range 0 to 1, and the points that come back are
    // the ends of what they share.
    const int32_t rows = path_line_overlap(la, 0.0, 1.0, lb, 0.0, 1.0, p, q, pts, orders);
    if (rows <= 0)
        return false;
    for (int32_t i = 0; i < rows; ++i) {
        double u = 0.0, v = 0.0, da = 0.0, db = 0.0;
        PathPoint pa{}, pb{};
        // The overlap ends lie on the chords, so they are projected onto both curves, which also
        // yields the real local parameters.
        if (!path_bezier_project(a.poly, a.n, a.d, pts[i], &u, &pa, &da) ||
            !path_bezier_project(b.poly, b.n, b.d, pts[i], &v, &pb, &db))
            continue;
        const double dist = manhattan(pa, pb);
        // Order -2 marks an end of a shared stretch. Being negative, it follows the separate merge
        // rules of path_bez_add_hit.
        if (dist <= pt)
            *count += add_record(c, a, u, b, v, mid(pa, pb), dist, -2);
    }
    // True says that the chords overlap, even if no end passed the distance test. The caller then
    // stops with the count as it stands.
    return true;
}

// Copies of two pieces turned about the origin so that their common
// direction (the cone means added, or subtracted when they point apart)
// becomes the x axis: (x, y) -> (Ux x + Uy y, Ux y - Uy x).
struct Turned {
    // Storage for the rotated polygons. sa and sb point into these two vectors, so a Turned has to
    // stay in place while its pieces are in use.
    std::vector<double> ra;
    std::vector<double> rb;
    SearchPiece sa;
    SearchPiece sb;
};

void turn_pieces(const Piece& a, const Piece& b, Turned* t)
{
    PathPoint ma{}, mb{};
    // The mean of the tangent cone is preferred to the chord, and a fixed direction remains if
    // neither has a length. The second piece falls back on the first one's direction.
    if (!path_bez_cone_mean(a.turn, &ma) && !path_vec_unit(path_diff(a.e, a.s), &ma))
        ma = PathPoint{1.0, 0.0};
    if (!path_bez_cone_mean(b.turn, &mb) && !path_vec_unit(path_diff(b.e, b.s), &mb))
        mb = ma;
    // The direction is wanted as a line, whichever way each piece runs: (1, 0) and (-1, 0) are
    // subtracted to (2, 0), while adding them would cancel to nothing.
    PathPoint dir = path_dot(ma, mb) > 0.0 ? add(ma, mb) : path_diff(ma, mb);
    if (!path_vec_unit(dir, &dir))
        dir = ma;
    const double cs = dir.x, sn = -dir.y;
    const PathPoint origin{0.0, 0.0};
    // The vectors get their final size before their data pointers are stored in sa and sb.
    t->ra.resize(static_cast<std::size_t>(a.n) * 3);
    t->rb.resize(static_cast<std::size_t>(b.n) * 3);
    path_hpoints_rotate(a.poly, a.n, origin, cs, sn, t->ra.data());
    path_hpoints_rotate(b.poly, b.n, origin, cs, sn, t->rb.data());
    // The offset is taken over as it is, since a rotation keeps distances and sides.
    t->sa = SearchPiece{t->ra.data(), a.n, a.d, param_tol(a.t0, a.t1), {}, {}};
    t->sb = SearchPiece{t->rb.data(), b.n, b.d, param_tol(b.t0, b.t1), {}, {}};
    path_vec_rotate_cs(a.s, cs, sn, &t->sa.s);
    path_vec_rotate_cs(a.e, cs, sn, &t->sa.e);
    path_vec_rotate_cs(b.s, cs, sn, &t->sb.s);
    path_vec_rotate_cs(b.e, cs, sn, &t->sb.e);
}

// The gap F.y - G.y (F aligned to G in x) at r on G; false when G(r) lies
// outside F's x range or the alignment fails.
bool gap_at(const SearchPiece& f, const SearchPiece& g, double r, double* s, double* gap)
{
    const double pt = path_tol_point();
    PathPoint G{}, F{};
    if (!path_bez_point(g.poly, g.n, g.d, r, &G))
        return false;
    // Outside F's range align would stop at an end of F and give a gap between points that do not
    // lie above each other.
    if (G.x < std::fmin(f.s.x, f.e.x) - pt || G.x > std::fmax(f.s.x, f.e.x) + pt)
        return false;
    const double dx = f.e.x - f.s.x;
    *s = dx != 0.0 ? clamp((G.x - f.s.x) / dx, 0.0, 1.0) : 0.5;
    align(f, g, r, s);
    if (!path_bez_point(f.poly, f.n, f.d, *s, &F) || std::fabs(F.x - G.x) > pt)
        return false;
    *gap = F.y - G.y;
    return std::isfinite(*gap);
}

// Number of intervals, so 17 points are sampled and the step is 1/16 of the piece.
constexpr int32_t kGapSamples = 16;

// Gaps at kGapSamples + 1 points of G (NaN where none could be taken).
void sample_gaps(const SearchPiece& f, const SearchPiece& g, double* gaps)
{
    for (int32_t i = 0; i <= kGapSamples; ++i) {
        double s = 0.0, gap = 0.0;
        gaps[i] = gap_at(f, g, static_cast<double>(i) / kGapSamples, &s, &gap)
                      ? gap
                      : std::numeric_limits<double>::quiet_NaN();
    }
}

// Whether the gap between two flat pieces, sampled along their common x
// range, takes both signs beyond the point tolerance.
bool gap_changes_sign(const Piece& a, const Piece& b)
{
    // The stricter companion of the sign test in bracketed_crossings: both signs must exceed the
    // point tolerance, so that intersect_rec goes on halving only for a clear double crossing.
    const double pt = path_tol_point();
    Turned t;
    turn_pieces(a, b, &t);
    // Samples of the piece with the shorter x range, against the other.
    const bool a_longer = std::fabs(t.sa.e.x - t.sa.s.x) >= std::fabs(t.sb.e.x - t.sb.s.x);
    double gaps[kGapSamples + 1];
    sample_gaps(a_longer ? t.sa : t.sb, a_longer ? t.sb : t.sa, gaps);
    bool above = false, below = false;
    for (double g : gaps) {
        // A NaN sample compares false both ways and leaves the two flags as they are.
        above = above || g > pt;
        below = below || g < -pt;
    }
    return above && below;
}

// Crossings of two flat pieces where the sampled gap changes sign (beyond
// rounding noise): each bracketed root of the gap gives a record of order 1.
// Answers the records added; *found tells whether any sign change was seen.
int32_t bracketed_crossings(Ctx& c, const Piece& a, const Piece& b, const SearchPiece& f, const SearchPiece& g,
                            bool a_first, bool* found)
{
    const double bt = path_tol_base();
    const double pt = path_tol_point();
    double gaps[kGapSamples + 1];
    // Here f is the aligned piece and g the sampled one, so r runs on g. a_first says whether f is
    // piece a, which is needed to hand u and v back in the right order.
    sample_gaps(f, g, gaps);
    *found = false;
    int32_t count = 0;
    for (int32_t i = 0; i < kGapSamples; ++i) {
        const double g0 = gaps[i], g1 = gaps[i + 1];
        // Samples must differ in sign and both exceed the base tolerance. The negated tests also
        // skip NaN, so an interval next to a missing sample is passed over.
        if (!(std::fabs(g0) > bt) || !(std::fabs(g1) > bt) || (g0 > 0.0) == (g1 > 0.0))
            continue;
        *found = true;
        double lo = static_cast<double>(i) / kGapSamples, hi = static_cast<double>(i + 1) / kGapSamples;
        double glo = g0, r = (lo + hi) / 2.0, s = 0.5;
        // Bisection inside one sampling interval of 1/16. The count of 80 ends the loop if the
        // width can no longer shrink to the tolerance.
        for (int32_t step = 0; step < 80 && hi - lo > g.tol; ++step) {
            r = (lo + hi) / 2.0;
            double gap = 0.0;
            if (!gap_at(f, g, r, &s, &gap))
                break;
            // glo carries the sign at lo, so the root stays between lo and hi with each half that
            // is kept.
            if ((gap > 0.0) == (glo > 0.0)) {
                lo = r;
                glo = gap;
            } else {
                hi = r;
            }
        }
        r = (lo + hi) / 2.0;
        double gap = 0.0;
        if (!gap_at(f, g, r, &s, &gap))
            continue;
        // s belongs to f and r to g; this puts them back into the order of a and b.
        const double u = a_first ? s : r, v = a_first ? r : s;
        PathPoint pa{}, pb{};
        if (!path_bez_point(a.poly, a.n, a.d, u, &pa) || !path_bez_point(b.poly, b.n, b.d, v, &pb))
            continue;
        const double dist = manhattan(pa, pb);
        if (dist <= pt)
            count += add_record(c, a, u, b, v, mid(pa, pb), dist, 1);
    }
    return count;
}

// Settles two flat pieces in a fixed order: crossings from a sign change of the gap, then a touch
// by the contact search, then a shared stretch by the chords, and at last another halving for
// offset curves. Each stage runs only if the one before left the pair undecided.
int32_t tiny_pieces(Ctx& c, const Piece& a, const Piece& b, int32_t depth)
{
    if (depth > kMaxDepth || !spend(c))
        return 0;
    const double pt = path_tol_point();

    Turned t;
    turn_pieces(a, b, &t);
    const SearchPiece& sa = t.sa;
    const SearchPiece& sb = t.sb;

    const double a_lo = std::fmin(sa.s.x, sa.e.x), a_hi = std::fmax(sa.s.x, sa.e.x);
    const double b_lo = std::fmin(sb.s.x, sb.e.x), b_hi = std::fmax(sb.s.x, sb.e.x);
    const double lo = std::fmax(a_lo, b_lo), hi = std::fmin(a_hi, b_hi);
    // Without a common x range in the rotated frame there is nothing to search.
    if (!(lo <= hi))
        return 0;
    const double xm = (lo + hi) / 2.0;
    auto start = [&](const SearchPiece& p) {
        const double dx = p.e.x - p.s.x;
        // Starts at the middle of the common range, kept off the ends: for a common range of 2 to
        // 4 and a piece from x = 0 to x = 10 the start is 0.3.
        return clamp(dx != 0.0 ? (xm - p.s.x) / dx : 0.5, 0.01, 0.99);
    };
    // The piece with the longer x range takes the role of f, so that more of g's points have a
    // partner on it.
    const bool a_first = a_hi - a_lo >= b_hi - b_lo;
    // Crossings first: the contact search below is made for touches.
    bool crossing = false;
    const int32_t crossings = bracketed_crossings(c, a, b, a_first ? sa : sb, a_first ? sb : sa, a_first, &crossing);
    // A sign change that was seen ends the pair even if its refinement gave no record; the answer
    // may then be 0.
    if (crossing)
        return crossings;
    double s = start(a_first ? sa : sb);
    double r = start(a_first ? sb : sa);
    int32_t k = 0;
    const Contact res = a_first ? contact_search(sa, sb, &s, &r, &k) : contact_search(sb, sa, &s, &r, &k);
    if (res == Contact::None)
        return 0;
    if (res == Contact::Found) {
        const double u = a_first ? s : r;
        const double v = a_first ? r : s;
        PathPoint pa{}, pb{};
        if (!path_bez_point(a.poly, a.n, a.d, u, &pa) || !path_bez_point(b.poly, b.n, b.d, v, &pb))
            return 0;
        const double dist = manhattan(pa, pb);
        if (!(dist <= pt))
            return 0;
        return add_record(c, a, u, b, v, mid(pa, pb), dist, k);
    }

    int32_t count = 0;
    if (chord_overlap(c, a, b, &count))
        return count;
    // Only an offset beyond the tolerance justifies another round, and the piece with the larger
    // offset is halved. The recursion shares the depth limit and budget of intersect_rec.
    if (!(std::fabs(a.d) > pt) && !(std::fabs(b.d) > pt))
        return 0;
    // An offset curve bends away from its control polygon: retry on halves.
    Halves h;
    if (std::fabs(a.d) > std::fabs(b.d)) {
        if (!halve(a, &h))
            return 0;
        for (const Piece* p : {&h.first, &h.second})
            if (path_bez_may_meet(p->s, p->e, p->turn, b.s, b.e, b.turn))
                count += tiny_pieces(c, *p, b, depth + 1);
    } else {
        if (!halve(b, &h))
            return 0;
        for (const Piece* p : {&h.first, &h.second})
            if (path_bez_may_meet(a.s, a.e, a.turn, p->s, p->e, p->turn))
                count += tiny_pieces(c, a, *p, depth + 1);
    }
    return count;
}

// --- recursion -------------------------------------------------------------------------------------------

int32_t intersect_rec(Ctx& c, const Piece& a, const Piece& b, int32_t depth)
{
    if (depth > kMaxDepth || !spend(c))
        return 0;
    if (!path_bez_may_meet(a.s, a.e, a.turn, b.s, b.e, b.turn))
        return 0;
    const bool a_convex = a.turn.code >= -1 && a.turn.code <= 1;
    const bool b_convex = b.turn.code >= -1 && b.turn.code <= 1;
    // Two convex pieces with no tangent direction in common cross at most once, so one Newton
    // result settles the pair. If Newton fails, the pair is halved further below.
    if (a_convex && b_convex && path_bez_cones_disjoint(a.turn, b.turn)) {
        double u = 0.0, v = 0.0, residual = 0.0;
        PathPoint p{};
        if (newton_pair(a, b, &u, &v, &p, &residual))
            return add_record(c, a, u, b, v, p, residual, 1);
    }
    bool split_a = false;
    if (a.h < 0.0) {
        split_a = true;
    } else if (b.h < 0.0) {
        split_a = false;
    } else {
        // Halving the higher piece lets both become flat at a similar pace.
        split_a = a.h > b.h;
        const double larger = split_a ? a.h : b.h;
        // The limit is the square root of the tolerance: a point tolerance of 1e-8, for instance,
        // would make pieces flat below a height of 1e-4.
        if (larger < std::sqrt(path_tol_point())) {
            // The contact search walks both pieces along one direction, so
            // each must turn by less than a right angle. A thin loop (a
            // hairpin with a short chord) has a small height as well but
            // may cross the other piece once on each leg: halve it first.
            const double open_a = path_dot(a.turn.first, a.turn.second);
            const double open_b = path_dot(b.turn.first, b.turn.second);
            if (open_a > 0.0 && open_b > 0.0) {
                // Flat pieces whose gap changes sign cross (twice, near a
                // tangency): halve on until their cones separate.
                if (!(larger > kCrossingFloor * path_tol_point()) || !gap_changes_sign(a, b))
                    return tiny_pieces(c, a, b, depth);
            } else {
                // The smaller product belongs to the piece that turns more, so that one is halved,
                // whatever its height.
                split_a = open_a <= open_b;
            }
        }
    }
    // Holds the control points of both halves and must live until both recursive calls have
    // returned.
    Halves h;
    if (split_a) {
        if (!halve(a, &h))
            return 0;
        const int32_t n2 = intersect_rec(c, h.second, b, depth + 1);
        return n2 + intersect_rec(c, h.first, b, depth + 1);
    }
    if (!halve(b, &h))
        return 0;
    const int32_t n1 = intersect_rec(c, a, h.first, depth + 1);
    return n1 + intersect_rec(c, a, h.second, depth + 1);
}

// Both halves convex and their hulls on the two sides of the second half's
// start direction.
bool halves_apart(const Piece& first, const Piece& second)
{
    const bool convex =
        first.turn.code >= -1 && first.turn.code <= 1 && second.turn.code >= -1 && second.turn.code <= 1;
    if (!convex)
        return false;
    // The line along the second half's start direction is the candidate for separating the two
    // hulls.
    PathPoint d{};
    if (!path_bez_start_dir(second.poly, second.n, &d) || !path_vec_unit(d, &d))
        return false;
    PathPoint h1[4], h2[4];
    const int32_t n1 = path_bez_hull(first.s, first.e, first.turn, h1);
    const int32_t n2 = path_bez_hull(second.s, second.e, second.turn, h2);
    if (n1 < 1 || n2 < 1)
        return false;
    auto range = [&](const PathPoint* h, int32_t n, double* lo, double* hi) {
        *lo = *hi = path_cross(h[0], d);
        for (int32_t i = 1; i < n; ++i) {
            const double v = path_cross(h[i], d);
            *lo = std::fmin(*lo, v);
            *hi = std::fmax(*hi, v);
        }
    };
    double lo1 = 0, hi1 = 0, lo2 = 0, hi2 = 0;
    range(h1, n1, &lo1, &hi1);
    range(h2, n2, &lo2, &hi2);
    // Width of the overlap of the two ranges. With -3 to 0 and 0 to 2 it is 0, so the halves touch
    // at their shared point at most and their pair search can be skipped.
    return std::fmin(hi1, hi2) - std::fmax(lo1, lo2) <= path_tol_point();
}

// Moves the records of `from` into the context's list through the merge.
int32_t merge_records(Ctx& c, PathList* from)
{
    int32_t count = 0;
    for (PathNode* n = path_list_first(from); n; n = path_node_next(n)) {
        const auto* h = static_cast<const PathHit*>(path_node_data(n));
        if (h)
            count += path_bez_add_hit(c.list, h->p1.t, 0.0, 1.0, h->p1.span, h->p2.t, 0.0, 1.0, h->p2.span, h->point,
                                      h->residual, h->order);
    }
    return count;
}

// Whether the curve stays within the point tolerance of the halves' shared
// point from p1 on the first half to p2 on the second: a record of the joint
// itself, found away from it where the curve moves slowly (near a cusp).
bool at_joint(const Piece& first, const Piece& second, const PathHit& hit)
{
    const double pt = path_tol_point();
    // Back from path to local parameters. A half without parameter length gives no value from 0 to
    // 1 and fails the test below.
    const double u1 = (hit.p1.t - first.t0) / (first.t1 - first.t0);
    const double u2 = (hit.p2.t - second.t0) / (second.t1 - second.t0);
    if (!(u1 >= 0.0 && u1 <= 1.0 && u2 >= 0.0 && u2 <= 1.0))
        return false;
    const PathPoint& m = first.e;
    // Nine samples on each side: on the first half from the hit to its end, on the second from its
    // start to the hit. All must stay near the shared point m, so a real loop that leaves it is
    // not mistaken for the joint.
    for (int32_t i = 0; i <= 8; ++i) {
        const double f = i / 8.0;
        PathPoint a{}, b{};
        if (!path_bez_point(first.poly, first.n, first.d, u1 + (1.0 - u1) * f, &a) ||
            !path_bez_point(second.poly, second.n, second.d, u2 * f, &b) || manhattan(a, m) > pt ||
            manhattan(b, m) > pt)
            return false;
    }
    return true;
}

// Finds crossings of a piece with itself: each half is searched for its own, and then the two
// halves against each other. The first parameter of a record from that pair lies on the earlier
// half.
int32_t self_rec(Ctx& c, const Piece& p, int32_t depth)
{
    if (depth > kMaxDepth || !spend(c))
        return 0;
    // A piece of this kind does not turn far enough to cross itself, which ends the recursion.
    if (p.turn.code >= -1 && p.turn.code <= 1)
        return 0;
    Halves h;
    if (!halve(p, &h))
        return 0;
    int32_t count = self_rec(c, h.first, depth + 1);
    if (!halves_apart(h.first, h.second)) {
        // The halves meet at their shared point; that meeting is no self-intersection.
        PathListPtr local(path_list_new());
        if (local) {
            // The pair search writes to a list of its own, so joint records can be removed without
            // touching earlier results. The budget is copied in and back out to keep the total
            // bounded.
            Ctx lc{local.get(), c.budget};
            intersect_rec(lc, h.first, h.second, depth + 1);
            c.budget = lc.budget;
            const double pt = path_tol_point();
            for (PathNode* n = local->tail; n;) {
                // The predecessor is read first because the node may be removed in this round.
                PathNode* prev = n->prev;
                const auto* hit = static_cast<const PathHit*>(n->data);
                // Nearly equal parameters are the shared point itself; at_joint covers the slower
                // curve near a cusp, where the parameters differ more.
                if (hit && (std::fabs(hit->p1.t - hit->p2.t) <= pt || at_joint(h.first, h.second, *hit)))
                    path_hit_remove(local.get(), n);
                n = prev;
            }
            count += merge_records(c, local.get());
            // The merge has passed the values on, so the local records can be freed; the list
            // itself goes with its owning pointer.
            path_list_for_each(local.get(), path_hit_free);
        }
    }
    count += self_rec(c, h.second, depth + 1);
    return count;
}

// --- axis crossings -------------------------------------------------------------------------------------

double control_y(const double* poly, int32_t i)
{
    // Control points are stored as weighted x, weighted y and weight: a stored y of 4 with weight
    // 2 means 2. The weight must not be zero.
    return poly[3 * i + 1] / poly[3 * i + 2];
}

// Side 1 keeps x from zero upwards, -1 from zero downwards, and other values keep everything.
// Points within the tolerance of zero pass for both sides.
bool keep_side(int32_t side, double x)
{
    const double pt = path_tol_point();
    if (side == 1)
        return x >= -pt;
    if (side == -1)
        return x <= pt;
    return true;
}

struct AxisCtx {
    PathList* list;
    int32_t side;
    int64_t budget;
};

int32_t axis_add(AxisCtx& c, const PathBezPiece& p, double u, const PathPoint& point, int32_t order)
{
    if (!keep_side(c.side, point.x))
        return 0;
    // The axis plays the second curve: its parameter is x itself, passed with the range 0 to 1 so
    // that it stays unscaled, and the residual is the distance from the axis.
    return path_bez_add_hit(c.list, u, p.t0, p.t1, p.span, point.x, 0.0, 1.0, 1, point, std::fabs(point.y), order);
}

// y and its first two derivatives on the piece's (offset) curve at u.
bool axis_y(const PathBezPiece& p, double u, double* y, double* y1, double* y2)
{
    PathPoint D[3];
    if (!path_bez_eval(p.poly, p.n, p.offset, u, 2, D))
        return false;
    *y = D[0].y;
    *y1 = D[1].y;
    *y2 = D[2].y;
    return std::isfinite(*y) && std::isfinite(*y1) && std::isfinite(*y2);
}

// The extreme of y inside the piece by Newton's method on y' = 0 from *u.
bool flat_extreme(const PathBezPiece& p, double* u, double* y_out)
{
    const double bt = path_tol_base();
    double v = *u;
    for (int32_t step = 0; step < 20; ++step) {
        double y = 0.0, y1 = 0.0, y2 = 0.0;
        // Without curvature the step y' / y'' does not exist.
        if (!axis_y(p, v, &y, &y1, &y2) || y2 == 0.0)
            return false;
        const double s = y1 / y2;
        v = clamp(v - s, 0.0, 1.0);
        if (std::fabs(s) <= bt) {
            // An extreme that ends up on either end of the piece is refused, because the caller
            // needs a point with piece on both sides. The caller's u changes only on success.
            if (!(v > 0.0 && v < 1.0) || !axis_y(p, v, &y, &y1, &y2))
                return false;
            *u = v;
            *y_out = y;
            return true;
        }
    }
    return false;
}

// The root of y in [lo, hi], where y changes sign.
bool bracket_root(const PathBezPiece& p, double lo, double hi, double* u)
{
    const auto eval = [&p](double v, double* y, double* y1, double* y2) { return axis_y(p, v, y, y1, y2); };
    return path_axis_bracket_root(eval, lo, hi, u);
}

// Searches one piece for points with y = 0. Rising or falling pieces are solved directly, others
// are split until they are flat in y and then treated as a stretch on the axis, a dip through it
// or a touch.
int32_t axis_rec(AxisCtx& c, const PathBezPiece& p, int32_t depth)
{
    if (depth > kMaxDepth || c.budget <= 0)
        return 0;
    --c.budget;
    const double pt = path_tol_point();
    const double d = std::fabs(p.offset);
    double range[2] = {0.0, 0.0};
    int32_t extremes[2] = {0, 0};
    double u_start = 0.5;
    const int32_t code = path_coord_start_param(p.poly, p.n, 2, 1, range, extremes, &u_start);
    // The offset curve strays from the base curve by at most d, so the range is widened by it: y
    // from 3 to 5 with an offset of 2 stays at 1 or above and cannot reach the axis. Code -2 gives
    // no range to rely on.
    if (code != -2 && (d + pt < range[0] || range[1] < -d - pt))
        return 0;

    PathPoint S{}, E{};
    const bool ok_s = path_bez_start_point(p.poly, p.n, p.offset, &S);
    const bool ok_e = path_bez_end_point(p.poly, p.n, p.offset, &E);
    if (code == 1 || code == -1) {
        // A rising or falling piece that starts on the axis has its one contact there. The
        // multiplicity is the run of control points level with the first: y values 0, 0, 5, 9 give
        // 2.
        if (ok_s && std::fabs(S.y) <= pt) {
            int32_t k = 1;
            const double y0 = control_y(p.poly, 0);
            for (int32_t i = 1; i < p.n && std::fabs(control_y(p.poly, i) - y0) <= pt; ++i)
                ++k;
            return axis_add(c, p, 0.0, S, k);
        }
        if (ok_e && std::fabs(E.y) <= pt) {
            int32_t k = 1;
            const double y1 = control_y(p.poly, p.n - 1);
            for (int32_t i = p.n - 2; i >= 0 && std::fabs(control_y(p.poly, i) - y1) <= pt; --i)
                ++k;
            return axis_add(c, p, 1.0, E, k);
        }
        if (ok_s && ok_e) {
            // A rising piece that starts above the axis or ends below it has no crossing; the next
            // test mirrors this for a falling one.
            if (code == 1 && (S.y > pt || E.y < -pt))
                return 0;
            if (code == -1 && (S.y < -pt || E.y > pt))
                return 0;
            double u = 0.5;
            path_bez_axis_start(p, 1, 0.0, &u);
            // Newton changes u even when it fails, so the start value is kept and serves as the
            // split parameter instead.
            const double u0 = u;
            if (path_bez_axis_newton(p, 1, 0.0, &u)) {
                PathPoint P{};
                if (path_bez_point(p.poly, p.n, p.offset, u, &P))
                    return axis_add(c, p, u, P, 1);
            }
            u_start = u0;
        }
    }

    // Not flat enough yet, or without a usable range: split at u_start. The limit matches the
    // flatness limit of the pair search.
    if (code == -2 || range[1] - range[0] > std::sqrt(pt)) {
        const int32_t n = p.n;
        // Owned by this call; both recursive calls read their polygons from it.
        std::vector<double> halves(static_cast<std::size_t>(2 * n - 1) * 3);
        path_bezier_split(p.poly, n, 3, u_start, halves.data());
        // The split need not be in the middle: u_start = 0.25 on the range 0 to 4 gives 1.
        const double tm = (1.0 - u_start) * p.t0 + u_start * p.t1;
        const PathBezPiece first{halves.data(), n, p.offset, p.t0, tm, p.span};
        const PathBezPiece second{halves.data() + 3 * (n - 1), n, p.offset, tm, p.t1, p.span};
        const int32_t count = axis_rec(c, second, depth + 1);
        return count + axis_rec(c, first, depth + 1);
    }

    // Flat in y. It lies on the axis only when both ends do: a flat piece
    // may still end up to the square root of the point tolerance away.
    if (ok_s && ok_e && std::fabs(S.y) <= pt && std::fabs(E.y) <= pt) {
        // Along the axis: the two ends of the stretch; the ends that
        // adjoining flat pieces share cancel in the merge.
        if (c.side == 1 && S.x < -pt && E.x < -pt)
            return 0;
        if (c.side == -1 && S.x > pt && E.x > pt)
            return 0;
        // Order -1 lets equal records cancel. Two adjoining flat pieces add 2 for the first, then
        // -1 at the shared end and 1 at the far end, which leaves the two outer ends.
        const int32_t count =
            path_bez_add_hit(c.list, 0.0, p.t0, p.t1, p.span, S.x, 0.0, 1.0, 1, S, std::fabs(S.y), -1);
        return count + path_bez_add_hit(c.list, 1.0, p.t0, p.t1, p.span, E.x, 0.0, 1.0, 1, E, std::fabs(E.y), -1);
    }
    if (ok_s && ok_e && code == 0 && ((S.y > pt && E.y > pt) || (S.y < -pt && E.y < -pt))) {
        // Both ends on one side: no crossing, a touch, or a dip through the
        // axis with a crossing on either side of its extreme.
        double ue = u_start, ye = 0.0;
        // A dip needs an extreme beyond the axis by more than the tolerance: ends at 3 and 2 with
        // an extreme of -1 cross twice. A shallower extreme goes on to the touch search below.
        if (flat_extreme(p, &ue, &ye) && (S.y > 0.0 ? ye < -pt : ye > pt)) {
            int32_t count = 0;
            double ua = 0.0, ub = 0.0;
            PathPoint P{};
            // y has opposite signs at the end and at the extreme, so each side brackets one root.
            if (bracket_root(p, 0.0, ue, &ua) && path_bez_point(p.poly, p.n, p.offset, ua, &P))
                count += axis_add(c, p, ua, P, 1);
            if (bracket_root(p, ue, 1.0, &ub) && path_bez_point(p.poly, p.n, p.offset, ub, &P))
                count += axis_add(c, p, ub, P, 1);
            return count;
        }
    }
    double u = 0.5;
    // What remains is a possible touch or a crossing on a flat piece; the multiplicity found
    // becomes the order of the record.
    const int32_t mult = path_bez_axis_root_mult(p, 1, 0.0, &u);
    if (mult <= 0)
        return 0;
    PathPoint P{};
    if (!path_bez_point(p.poly, p.n, p.offset, u, &P))
        return 0;
    return axis_add(c, p, u, P, mult);
}

double axis_value(const PathPoint& p, int32_t axis)
{
    return axis == 0 ? p.x : p.y;
}

}  // namespace

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

int32_t path_bez_add_hit(PathList* list, double u, double a_t0, double a_t1, int32_t a_span, double v, double b_t0,
                         double b_t1, int32_t b_span, const PathPoint& point, double residual, int32_t order)
{
    if (!list)
        return 0;
    // From local to path parameters: u = 0.5 on a piece from 2 to 3 becomes 2.5. All comparisons
    // below use these values.
    const double ta = a_t0 + (a_t1 - a_t0) * u;
    const double tb = b_t0 + (b_t1 - b_t0) * v;
    for (PathNode* node = list->tail; node; node = node->prev) {
        auto* h = static_cast<PathHit*>(node->data);
        if (!h)
            continue;
        // The window is chosen for the higher of the two orders, and both parameters must fall
        // inside it for the records to count as one.
        const int32_t k = std::max(std::abs(order), std::abs(h->order));
        const double w = path_hit_window(k);
        if (!(std::fabs(ta - h->p1.t) <= w && std::fabs(tb - h->p2.t) <= w))
            continue;
        // Overwrites the record in place, so its position in the list and the count stay the same.
        auto replace = [&]() {
            h->point = point;
            h->residual = residual;
            h->p1 = PathParam{ta, a_span};
            h->p2 = PathParam{tb, b_span};
            h->order = order;
        };
        // The end of a shared stretch says more than a crossing at the same place and takes over
        // its record, whatever the residuals.
        if (order < 0 && h->order > 0) {
            replace();
            return 0;
        }
        // Two equal stretch ends at one place are where two stretches join, so the point is no end
        // of the joined stretch: the old record goes, the new one is not added, and the count
        // falls by one.
        if (order < 0 && order == h->order) {
            path_hit_remove(list, node);
            return -1;
        }
        // Otherwise the more exact record wins.
        if (residual < h->residual) {
            replace();
            return 0;
        }
        // A crossing no better than the known one is dropped. Other combinations, such as two
        // different negative orders, look on through the older records and may be appended.
        if (order > 0 && h->order > 0)
            return 0;
    }
    return path_hit_append(list, point, residual, PathParam{ta, a_span}, PathParam{tb, b_span}, order, 0) ? 1 : 0;
}

int32_t path_bez_same_polygon(const double* a, int32_t n, double offset_a, const double* b, int32_t m, double offset_b)
{
    if (!a || !b || n != m || n < 1 || !(std::fabs(offset_a - offset_b) <= path_tol_point()))
        return 0;
    // The forward comparison comes first, so a polygon that reads the same both ways answers 1,
    // not -1.
    bool same = true;
    for (int32_t i = 0; i < n && same; ++i)
        same = path_hpoints_equal(a + 3 * i, b + 3 * i);
    if (same)
        return 1;
    bool reverse = true;
    for (int32_t i = 0; i < n && reverse; ++i)
        reverse = path_hpoints_equal(a + 3 * i, b + 3 * (n - 1 - i));
    return reverse ? -1 : 0;
}

// ---------------------------------------------------------------------------
// Hulls and cones
// ---------------------------------------------------------------------------

int32_t path_bez_hull(const PathPoint& a, const PathPoint& b, const PathBezTurn& turn, PathPoint* out)
{
    // `out` needs room for four points. Codes of 2 and more, or -2 and less, have no hull and
    // answer 0.
    if (!out || turn.code >= 2 || turn.code <= -2)
        return 0;
    const PathPoint& t0 = turn.first;
    const PathPoint& t1 = turn.second;
    const double den = path_cross(t0, t1);
    // With parallel end tangents there is no corner to compute, and the chord alone stands for the
    // hull.
    if (!(std::fabs(den) > path_tol_point())) {
        out[0] = a;
        out[1] = b;
        return 2;
    }
    // Distance from a along the start tangent to the line of the end tangent. For a = (0, 0), b =
    // (2, 2), t0 = (1, 0) and t1 = (0, 1) m is 2, and the corner is (2, 0).
    const double m = path_cross(path_diff(b, a), t1) / den;
    // The sign of the code picks the side of the chord: -1 takes the corner b - m t0, which is (0,
    // 2) in that example, and 1 takes a + m t0. Code 0 keeps both, a parallelogram.
    if (turn.code == -1) {
        out[0] = a;
        out[1] = b;
        out[2] = path_diff(b, scale(t0, m));
        return 3;
    }
    out[0] = a;
    out[1] = add(a, scale(t0, m));
    out[2] = b;
    if (turn.code == 1)
        return 3;
    out[3] = path_diff(b, scale(t0, m));
    return 4;
}

bool path_bez_may_meet(const PathPoint& a0, const PathPoint& a1, const PathBezTurn& ta, const PathPoint& b0,
                       const PathPoint& b1, const PathBezTurn& tb)
{
    // Errs towards true: a piece without a hull cannot be ruled out and has to be halved.
    if (ta.code >= 2 || ta.code <= -2 || tb.code >= 2 || tb.code <= -2)
        return true;
    PathPoint ha[4], hb[4];
    const int32_t na = path_bez_hull(a0, a1, ta, ha);
    const int32_t nb = path_bez_hull(b0, b1, tb, hb);
    if (na < 2 || nb < 2)
        return true;
    PathBox ba{}, bb{};
    box_of(ha, na, &ba);
    box_of(hb, nb, &bb);
    if (!path_box_overlap_by(ba, bb, path_tol_point()))
        return false;
    // A two-point hull is a single segment; walking round it would test the same edge twice.
    const int32_t ea = na == 2 ? 1 : na;
    const int32_t eb = nb == 2 ? 1 : nb;
    for (int32_t i = 0; i < ea; ++i)
        for (int32_t j = 0; j < eb; ++j)
            if (path_segments_cross(ha[i], ha[(i + 1) % na], hb[j], hb[(j + 1) % nb]))
                return true;
    // With no edges crossing, the hulls can meet only if one contains the other, so one corner of
    // each is enough.
    return point_in_convex(hb[0], ha, na) || point_in_convex(ha[0], hb, nb);
}

bool path_bez_cones_disjoint(const PathBezTurn& ta, const PathBezTurn& tb)
{
    const double pt = path_tol_point();
    const double e = path_cross(ta.first, tb.first);
    const double m = path_cross(ta.second, tb.first);
    const double u = path_cross(ta.first, tb.second);
    const double w = path_cross(ta.second, tb.second);
    // All four products need the same clear sign, so one cone lies wholly to one side of the
    // other. Cones of 0 to 10 and 80 to 90 degrees pass; 0 to 10 and 5 to 20 fail, because 5 lies
    // before 10.
    for (double v : {e, m, u, w}) {
        if (!(std::fabs(v) > pt))
            return false;
        if ((v > 0.0) != (e > 0.0))
            return false;
    }
    return true;
}

bool path_bez_cone_mean(const PathBezTurn& turn, PathPoint* out)
{
    if (!out)
        return false;
    // Opposite edge directions add up to nothing; turn_pieces uses the chord when no mean is
    // available.
    return path_vec_unit(add(turn.first, turn.second), out);
}

// ---------------------------------------------------------------------------
// Two pieces, one piece
// ---------------------------------------------------------------------------

int32_t path_bez_intersect(const PathBezPiece& a, const PathBezPiece& b, PathList* list)
{
    if (!list || !valid_piece(a) || !valid_piece(b))
        return 0;
    // Equal curves would not separate by halving and would use up the budget, so they are
    // recognised first and reported by their two ends.
    const int32_t same = path_bez_same_polygon(a.poly, a.n, a.offset, b.poly, b.n, b.offset);
    if (same != 0) {
        // One curve twice: its ends are the ends of the shared stretch.
        PathPoint sa{}, ea{}, sb{}, eb{};
        if (!path_bez_start_point(a.poly, a.n, a.offset, &sa) || !path_bez_end_point(a.poly, a.n, a.offset, &ea) ||
            !path_bez_start_point(b.poly, b.n, b.offset, &sb) || !path_bez_end_point(b.poly, b.n, b.offset, &eb))
            return 0;
        const double pt = path_tol_point();
        struct Pair {
            PathPoint pa;
            double u;
            PathPoint pb;
            double v;
        };
        // For a reversed polygon the start of a is paired with the end of b, and the other way
        // round.
        const Pair pairs[2] = {same == 1 ? Pair{sa, 0.0, sb, 0.0} : Pair{sa, 0.0, eb, 1.0},
                               same == 1 ? Pair{ea, 1.0, eb, 1.0} : Pair{ea, 1.0, sb, 0.0}};
        int32_t count = 0;
        for (const Pair& q : pairs) {
            const double dist = manhattan(q.pa, q.pb);
            if (dist <= pt)
                count +=
                    path_bez_add_hit(list, q.u, a.t0, a.t1, a.span, q.v, b.t0, b.t1, b.span, mid(q.pa, q.pb), dist, -2);
        }
        return count;
    }
    Piece pa{}, pb{};
    if (!make_piece(a, &pa) || !make_piece(b, &pb))
        return 0;
    Ctx c{list, kVisitBudget};
    return intersect_rec(c, pa, pb, 0);
}

// Records refer to the same piece twice, by two parameters. The answer is the net number of
// records added to the list, 0 for an invalid piece.
int32_t path_bez_self_intersect(const PathBezPiece& piece, PathList* list)
{
    if (!list || !valid_piece(piece))
        return 0;
    Piece p{};
    if (!make_piece(piece, &p))
        return 0;
    Ctx c{list, kVisitBudget};
    return self_rec(c, p, 0);
}

// ---------------------------------------------------------------------------
// Axis crossings
// ---------------------------------------------------------------------------

bool path_bez_axis_start(const PathBezPiece& piece, int32_t axis, double value, double* u)
{
    if (!u || !valid_piece(piece))
        return false;
    PathPoint s{}, e{};
    if (!path_bez_start_point(piece.poly, piece.n, piece.offset, &s) ||
        !path_bez_end_point(piece.poly, piece.n, piece.offset, &e))
        return false;
    const double cs = axis_value(s, axis), ce = axis_value(e, axis);
    // Linear guess between the ends: with ends at -1 and 3 and a value of 0 it is 0.25. The clamp
    // keeps the start away from the ends, and equal ends start in the middle.
    const double v = ce != cs ? (value - cs) / (ce - cs) : 0.5;
    *u = std::isfinite(v) ? clamp(v, 0.1, 0.9) : 0.5;
    return true;
}

// u is the start value on entry and the result on success. It is also changed when the answer is
// false, so callers that need the start must keep a copy.
bool path_bez_axis_newton(const PathBezPiece& piece, int32_t axis, double value, double* u)
{
    if (!u || !valid_piece(piece))
        return false;
    const double bt = path_tol_base();
    for (int32_t step = 0; step < 10; ++step) {
        PathPoint D[2];
        if (!path_bez_eval(piece.poly, piece.n, piece.offset, *u, 1, D))
            return false;
        const double f = axis_value(D[0], axis) - value;
        const double f1 = axis_value(D[1], axis);
        if (!(std::fabs(f1) > bt))
            return false;
        const double s = f / f1;
        *u -= s;
        if (*u > 1.0) {
            // The first step may overshoot by any amount and is put on the end; later steps are
            // allowed 0.2 beyond it before the root is taken to lie outside.
            if (step > 0 && *u > 1.2)
                return false;
            *u = 1.0;
        } else if (*u < 0.0) {
            if (step > 0 && *u < -0.2)
                return false;
            *u = 0.0;
        }
        // Judged by the computed step, not by the clamped move, so being held at an end does not
        // pass for convergence.
        if (std::fabs(s) <= bt)
            return true;
        if (!std::isfinite(*u))
            return false;
    }
    return false;
}

// Newton's method for a root of unknown multiplicity, from the middle of the piece. A positive
// answer is the multiplicity, and u_out then holds the parameter; zero or less is read by axis_rec
// as no hit.
int32_t path_bez_axis_root_mult(const PathBezPiece& piece, int32_t axis, double value, double* u_out)
{
    if (!u_out || !valid_piece(piece))
        return 0;
    const double bt = path_tol_base();
    const double pt = path_tol_point();
    double u = 0.5;
    double best_u = u, best_y = 0.0;
    double prev_e = -1.0, prev_step = 1.0;
    int32_t mult = 0;
    for (int32_t step = 0; step < 10; ++step) {
        PathPoint D[3];
        if (!path_bez_eval(piece.poly, piece.n, piece.offset, u, 2, D))
            return 0;
        const double y = axis_value(D[0], axis) - value;
        const double y1 = axis_value(D[1], axis);
        const double y2 = axis_value(D[2], axis);
        if (!std::isfinite(y) || !std::isfinite(y1) || !std::isfinite(y2))
            return 0;
        // Remembers the closest point so far, because near a multiple root rounding can make later
        // steps worse.
        if (step == 0 || std::fabs(y) <= best_y) {
            best_u = u;
            best_y = std::fabs(y);
        }
        // With a derivative this small no further step can be trusted, so the best point decides:
        // beyond the tolerance the answer is -1.
        if (!(std::fabs(y1) > pt) || !(std::fabs(y2) > pt)) {
            if (best_y > pt)
                return -1;
            *u_out = best_u;
            return mult;
        }
        const double g = y / y1;
        const double e = 1.0 / (1.0 - g * y2 / y1);
        // After a tiny step the estimate should hardly change; a jump of 0.2 or more shows that
        // rounding has taken over, and the best point is used if it is near enough.
        if (!std::isfinite(e) || (std::fabs(prev_step) <= 1e-8 && std::fabs(e - prev_e) >= 0.2)) {
            if (best_y > pt)
                return 0;
            *u_out = best_u;
            return mult;
        }
        // The multiplicity is fixed at the first step. For y = (u - 0.3)^2 from 0.5 the values are
        // 0.04, 0.4 and 2, so g = 0.1, e = 2 and the step of 0.2 reaches the root at once.
        if (step == 0)
            mult = static_cast<int32_t>(e + 0.5);
        const double s = g * e;
        u = clamp(u - s, 0.0, 1.0);
        if (std::fabs(s) <= bt) {
            *u_out = u;
            return mult;
        }
        prev_e = e;
        prev_step = s;
    }
    return 0;
}

// The second parameter of each record is the x of the crossing, and side limits the records as in
// keep_side. The answer is the net change of the list.
int32_t path_bez_axis_hits(const PathBezPiece& piece, int32_t side, PathList* list)
{
    if (!list || !valid_piece(piece))
        return 0;
    AxisCtx c{list, side, kVisitBudget};
    return axis_rec(c, piece, 0);
}
