// 2D affine matrix of the path library and the two tests that decide how arcs
// and bulges survive a transform.
#pragma once

#include "core/geometry/path/base/PathObj.h"

// Maps (x, y) to (a x + b y + tx, c x + d y + ty).
struct PathMatrix {
    double a;
    double b;
    double tx;
    double c;
    double d;
    double ty;
};

inline constexpr PathMatrix path_matrix_identity()
{
    return PathMatrix{1.0, 0.0, 0.0, 0.0, 1.0, 0.0};
}

// A new identity matrix from the library allocator (free with path_mem_free),
// null when memory runs out.
PathMatrix* path_matrix_new();
// Scale by sx, sy about p.
void path_matrix_scale_about(const PathPoint& p, double sx, double sy, PathMatrix* out);
void path_matrix_apply(const PathPoint& p, const PathMatrix& m, PathPoint* out);
// (a X + b Y + tx W, c X + d Y + ty W, W); in and out are three doubles and may alias.
void path_matrix_apply_h(const double* hpoint, const PathMatrix& m, double* out);
double path_matrix_det(const PathMatrix& m);
// Columns (a, c) and (b, d) of equal squared length and orthogonal, both within
// (sum of squared lengths) x base tolerance: circles stay circles.
bool path_matrix_keeps_circles(const PathMatrix& m);
// Determinant > 0: counter-clockwise stays counter-clockwise.
bool path_matrix_keeps_orientation(const PathMatrix& m);
