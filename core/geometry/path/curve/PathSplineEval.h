// Evaluation of rational B-spline bodies (PATH_ELLIPSE, PATH_SPLINE) at a
// PathParam, with the body's offset (the curve moved sideways by a signed
// distance, positive to the right of the direction of travel), curvature of
// the offset curve, and the small de Casteljau tools that every span-wise
// spline routine uses on one Bezier piece: derivatives, splitting, clipping.
//
// Bezier polygons are arrays of n points of `dim` doubles (3 for homogeneous
// x w, y w, w; 2 for plain points or ratio records); u runs over [0, 1].
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"

// Point and derivatives 1..m of the spline (of its offset curve when |offset|
// is above the base tolerance) at param->t; out gets m + 1 points. The span of
// *param is located (and corrected). False when t lies outside the knot range
// or a step fails.
bool path_spline_derivs_at(const double* control, int32_t count, int32_t order, const double* knots, double offset,
                           PathParam* param, int32_t m, PathPoint* out);

// Point (optional) and derivative direction (optional) at param->t. The
// derivative is W^2 times the Cartesian derivative of the spline (same
// direction, not normalised). The point lies on the offset curve when |offset|
// is above the point tolerance. False outside the knot range, when the weight
// is not positive or the derivative vanishes where the offset needs it.
bool path_spline_eval_at(const double* control, int32_t count, int32_t order, const double* knots, double offset,
                         PathParam* param, PathPoint* point, PathPoint* deriv);

// Signed curvature of the offset curve at a parameter whose span is already
// located. False when the curvature is undefined (vanishing tangent) or the
// offset curve has a cusp there (1 + offset x curvature within the point
// tolerance of 0).
bool path_spline_curvature_at(const double* control, int32_t order, const double* knots, double offset,
                              const PathParam& param, double* out);

// The same for one homogeneous Bezier piece of n points at u.
bool path_bezier_curvature(const double* poly, int32_t n, double offset, double u, double* out);

// Point and derivatives 1..m of a Bezier polygon at u from its de Casteljau
// triangle: out gets (m + 1) rows of dim values; orders above n - 1 are zero.
void path_casteljau_derivs(const double* poly, int32_t n, int32_t dim, double u, int32_t m, double* out);

// Splits at u: out gets 2n - 1 points; 0 .. n-1 are the head [0, u] and
// n-1 .. 2n-2 the tail [u, 1] (they share the split point).
void path_bezier_split(const double* poly, int32_t n, int32_t dim, double u, double* out);

// The polygon of [0, u] (head) or [u, 1] (tail); out may be the input array.
void path_bezier_keep_head(const double* poly, int32_t n, int32_t dim, double u, double* out);
void path_bezier_keep_tail(const double* poly, int32_t n, int32_t dim, double u, double* out);

// True when every weight of the homogeneous polygon is within the base
// tolerance of 1.
bool path_weights_all_one(const double* poly, int32_t n);

// Copies the records that the list's data pointers address into one array,
// in list order (record_size bytes each; a null element gives a zeroed record).
std::vector<unsigned char> path_list_to_array(const PathList* list, std::size_t record_size);

template <typename T>
std::vector<T> path_list_to_array(const PathList* list)
{
    std::vector<T> out;
    for (const PathNode* n = path_list_first(list); n; n = path_node_next(n)) {
        T rec{};
        if (const void* data = path_node_data(n))
            std::memcpy(&rec, data, sizeof(T));
        out.push_back(rec);
    }
    return out;
}

// Mirror of a homogeneous record (x w, y w, w, then one more value copied
// unchanged) in the line through L with unit normal N; out may be rec.
void path_hpoint_mirror(const double* rec, const PathPoint& line_point, const PathPoint& normal, double* out);

// Two homogeneous points equal within the point tolerance (cross-multiplied).
bool path_hpoints_equal(const double* a, const double* b);
