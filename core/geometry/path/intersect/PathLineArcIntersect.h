// Intersections of line and arc bodies: the geometric carriers (the infinite
// line of a line body, the whole circle of an arc body) met pairwise, the
// shared stretches of collinear lines and concentric equal arcs, a plain
// yes/no test for two straight segments, and the exact crossings of two bulge
// segments built on them.
//
// Results go to parallel caller arrays of two rows: p (parameter on the first
// body), q (on the second), the point, the contact order (1 a crossing, 2 a
// tangent point, -2 an end of a stretch both share, -1 a single point where the
// two touch end to end) and an optional near-tangent flag (a crossing whose
// curves are within the point tolerance of tangency). Arc parameters run over
// [0, 2]: the stored arc, then its complement. Range checks are the caller's
// except where a routine takes ranges. Nothing here allocates.
#pragma once

#include <cstdint>

#include "core/geometry/path/base/PathObj.h"

// 1 (crossing: p on A, q on B, point, order 1, flag 0), 0 (parallel) or -1
// (one line; nothing written). point and near_tangent may be null.
int32_t path_line_line_intersect(const PathLineBody& a, const PathLineBody& b, double* p, double* q, PathPoint* point,
                                 int32_t* order, uint8_t* near_tangent);
// Shared stretch of two collinear lines over the ranges a0..a1 and b0..b1:
// rows 0-2 sorted by p, order -2 at the ends of a stretch, -1 for a single
// touching point.
int32_t path_line_overlap(const PathLineBody& a, double a0, double a1, const PathLineBody& b, double b0, double b1,
                          double* p, double* q, PathPoint* points, int32_t* orders);
// Line carrier against the whole circle: rows 0-2 (p on the line, unclamped;
// q on the circle in [0, 2]). near_tangent may be null.
int32_t path_line_arc_intersect(const PathLineBody& line, const PathArcBody& arc, double* p, double* q,
                                PathPoint* points, int32_t* orders, uint8_t* near_tangent);
// Two whole circles: rows 0-2, or -1 for one circle. near_tangent may be null.
int32_t path_arc_arc_intersect(const PathArcBody& a, const PathArcBody& b, double* p, double* q, PathPoint* points,
                               int32_t* orders, uint8_t* near_tangent);
// Shared stretch of two arcs on one circle over the ranges a0..a1 and
// b0..b1: rows 0-2 sorted by p.
int32_t path_arc_overlap(const PathArcBody& a, double a0, double a1, const PathArcBody& b, double b0, double b1,
                         double* p, double* q, PathPoint* points, int32_t* orders);
// Orders the first n rows by ascending p (exchange sort carrying the other
// columns; near_tangent may be null). Answers n.
int32_t path_hits_sort(double* p, double* q, PathPoint* points, int32_t* orders, int32_t n,
                       uint8_t* near_tangent = nullptr);
// True when segment P0-P1 crosses, touches or overlaps segment Q0-Q1 (ends
// widened by the point tolerance).
bool path_segments_cross(const PathPoint& p0, const PathPoint& p1, const PathPoint& q0, const PathPoint& q1);

// --- bulge segments -------------------------------------------------------------------------

// Crossings of A and B (arrays of two): 0..2 rows, or -1 when A and B lie on
// one circle or one line.
int32_t path_seg_intersect(const PathSegment& a, const PathSegment& b, double* ta, double* tb, PathPoint* points,
                           int32_t* orders);
// Crossings of S with the carrier of the line body (its parameter may lie
// outside [0, 1]); the overlap rows of the line routine when S lies on it.
int32_t path_seg_intersect_line(const PathSegment& s, const PathLineBody& line, double* ts, double* tl,
                                PathPoint* points, int32_t* orders);
// End contacts of two segments on one circle or line, sorted by the
// parameter on A: 0..2 rows.
int32_t path_seg_overlap_contacts(const PathSegment& a, const PathSegment& b, double* ta, double* tb, PathPoint* points,
                                  int32_t* orders);
// False when contact k (of order -1) repeats an earlier one: both parameter
// differences within the base tolerance of 0 or of 2 (a circle's seam).
bool path_contact_is_new(const double* ta, const double* tb, int32_t order, int32_t k);
