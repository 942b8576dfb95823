// Intersections of Bezier pieces: two pieces, one piece with itself, and one
// piece with the x axis.
//
// Two pieces are subdivided recursively with convexity pruning: a piece whose
// control polygon turns one way lies in its tangent triangle (or, when its
// turn changes, in a tangent parallelogram), pieces with disjoint hulls are
// dropped, convex pieces with disjoint tangent cones meet at most once and
// are solved by Newton's method from the chord intersection, and the larger
// piece is halved otherwise. Pieces that shrink to a height of a quarter of
// the point tolerance without separating (and turn by less than a right
// angle) are resolved as touching contacts or shared stretches.
//
// Results are PathHit records (PathHit.h) merged by path_bez_add_hit so
// that one geometric meeting gives one record: p1 on the first piece, p2 on
// the second (or the x coordinate of an axis crossing, span 1), the residual
// |dx| + |dy| between the two evaluated points (|y| for the axis), order 1 for
// a crossing found by Newton's method, k >= 1 the estimated multiplicity of a
// contact (2 for a touch), -2 an end of a shared stretch (-1 an end of a
// stretch along the axis), near-tangent flag 0.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/geometry/path/curve/PathBezier.h"
#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/base/PathTolerance.h"

// One Bezier piece of a path: n homogeneous control points, the offset
// distance of the curve, and the path parameters [t0, t1] onto which the
// piece parameter u in [0, 1] maps linearly (t0 + (t1 - t0) u), with the
// span index the records carry.
struct PathBezPiece {
    const double* poly;
    int32_t n;
    double offset;
    double t0;
    double t1;
    int32_t span;
};

// --- two pieces ---------------------------------------------------------------------------------

// Meetings of pieces A and B appended to the list; the number of records
// added net of merges.
int32_t path_bez_intersect(const PathBezPiece& a, const PathBezPiece& b, PathList* list);

// Self-intersections of one piece (a convex piece has none); the halving
// points are never reported.
int32_t path_bez_self_intersect(const PathBezPiece& piece, PathList* list);

// Adds a record at path parameters tA = a_t0 + (a_t1 - a_t0) u and tB
// likewise, merged with the list's records: walking from the tail, a record
// whose p1.t and p2.t both lie within the window of the larger |order| (base
// tolerance w for 1, sqrt(w) for 2, w^(1/k) above) is the same meeting. On a
// match: a negative order over a positive one replaces it; an equal negative
// order removes it (two ends of adjoining stretches cancel; answer -1); a
// smaller residual replaces it; two positive orders keep the stored record
// (answer 0); anything else looks further. No match: appended (answer 1; 0
// when memory runs out).
int32_t path_bez_add_hit(PathList* list, double u, double a_t0, double a_t1, int32_t a_span, double v, double b_t0,
                         double b_t1, int32_t b_span, const PathPoint& point, double residual, int32_t order);

// 1 when the polygons have the same control points in the same order, -1 in
// reverse order, 0 otherwise (also for different counts or offsets differing
// by more than the point tolerance).
int32_t path_bez_same_polygon(const double* a, int32_t n, double offset_a, const double* b, int32_t m, double offset_b);

// Hull polygon of a convex piece with ends A, B and turn record `turn`: up to
// four points into out (A, apex, B for a counter-clockwise piece; A, B, apex
// for a clockwise one; the tangent parallelogram for code 0; A, B when the
// cone directions are parallel). Answers the point count (0 for |code| >= 2).
int32_t path_bez_hull(const PathPoint& a, const PathPoint& b, const PathBezTurn& turn, PathPoint* out);

// False only when the hulls of the two pieces are proven disjoint.
bool path_bez_may_meet(const PathPoint& a0, const PathPoint& a1, const PathBezTurn& ta, const PathPoint& b0,
                       const PathPoint& b1, const PathBezTurn& tb);

// True when every direction of one cone lies strictly on the same side of
// every direction of the other.
bool path_bez_cones_disjoint(const PathBezTurn& ta, const PathBezTurn& tb);

// Unit vector of the sum of the two cone directions; false when they cancel.
bool path_bez_cone_mean(const PathBezTurn& turn, PathPoint* out);

// --- one piece and the x axis ----------------------------------------------------------------------

// Where the piece (its offset curve) meets the axis y = 0. side 1 keeps
// crossings with x not below minus the point tolerance, -1 those with x not
// above it, any other value all. Records: p1 on the piece, p2 the crossing's
// x (span 1), residual |y|. Answers the records added net of merges.
int32_t path_bez_axis_hits(const PathBezPiece& piece, int32_t side, PathList* list);

// Linear start (value - S.c) / (E.c - S.c) between the offset curve's end
// points on axis `axis` (0 x, 1 y), clamped to [0.1, 0.9]; 0.5 when the ends
// are level. False when an end point fails.
bool path_bez_axis_start(const PathBezPiece& piece, int32_t axis, double value, double* u);

// Newton on c(u) = value from *u (at most 10 steps): true when a step falls
// within the base tolerance; *u holds the last estimate.
bool path_bez_axis_newton(const PathBezPiece& piece, int32_t axis, double value, double* u);

// Newton with a multiplicity estimate from u = 0.5: the multiplicity of the
// root found (*u written), 0 on failure, -1 when there is no root.
int32_t path_bez_axis_root_mult(const PathBezPiece& piece, int32_t axis, double value, double* u);

// Root of y between lo and hi (lo the lower end; y changes sign there):
// Newton steps kept inside the bracket, bisection when a step leaves it.
// eval(v, &y, &y', &y'') gives y and its derivatives at v, false on failure.
template <class Eval>
bool path_axis_bracket_root(const Eval& eval, double lo, double hi, double* root)
{
    const double bt = path_tol_base();
    double y = 0.0, y1 = 0.0, y2 = 0.0, ylo = 0.0;
    if (!eval(lo, &ylo, &y1, &y2) || !eval(hi, &y, &y1, &y2) || (ylo > 0.0) == (y > 0.0))
        return false;
    double v = (lo + hi) / 2.0;
    for (int32_t step = 0; step < 100; ++step) {
        if (!eval(v, &y, &y1, &y2))
            return false;
        if ((y > 0.0) == (ylo > 0.0)) {
            lo = v;
            ylo = y;
        } else {
            hi = v;
        }
        double next = y1 != 0.0 ? v - y / y1 : (lo + hi) / 2.0;
        if (!(next > lo && next < hi))
            next = (lo + hi) / 2.0;
        const double change = std::fabs(next - v);
        v = next;
        if (change <= bt || hi - lo <= bt)
            break;
    }
    *root = v;
    return true;
}
