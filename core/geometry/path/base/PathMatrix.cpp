/*
 * Builds, applies and classifies plane affine matrices, where x' = a x + b y + tx and y' = c x + d
 * y + ty.
 */
#include "core/geometry/path/base/PathMatrix.h"

#include <cmath>

#include "core/geometry/path/base/PathTolerance.h"

PathMatrix* path_matrix_new()
{
    auto* m = static_cast<PathMatrix*>(path_mem_alloc(sizeof(PathMatrix)));
    if (m)
        *m = path_matrix_identity();
    return m;
}

// The translation keeps p fixed: with sx = 2 and p.x = 3 it is -3, so 3 stays 3 and 5 goes to 7.
void path_matrix_scale_about(const PathPoint& p, double sx, double sy, PathMatrix* out)
{
    *out = PathMatrix{sx, 0.0, (1.0 - sx) * p.x, 0.0, sy, (1.0 - sy) * p.y};
}

void path_matrix_apply(const PathPoint& p, const PathMatrix& m, PathPoint* out)
{
    *out = PathPoint{m.a * p.x + m.b * p.y + m.tx, m.c * p.x + m.d * p.y + m.ty};
}

void path_matrix_apply_h(const double* hpoint, const PathMatrix& m, double* out)
{
    // Copied first, so out may be the same array as hpoint.
    const double X = hpoint[0];
    const double Y = hpoint[1];
    const double W = hpoint[2];
    out[0] = m.a * X + m.b * Y + m.tx * W;
    out[1] = m.c * X + m.d * Y + m.ty * W;
    out[2] = W;
}

double path_matrix_det(const PathMatrix& m)
{
    return m.a * m.d - m.c * m.b;
}

bool path_matrix_keeps_circles(const PathMatrix& m)
{
    const double l1 = m.a * m.a + m.c * m.c;
    const double l2 = m.b * m.b + m.d * m.d;
    // Scaled by the squared column lengths, so the test does not depend on the matrix's size.
    // Columns of equal length at right angles pass, mirrored ones too.
    const double tol = (l1 + l2) * path_tol_base();
    return std::fabs(l1 - l2) <= tol && std::fabs(m.a * m.b + m.c * m.d) <= tol;
}

bool path_matrix_keeps_orientation(const PathMatrix& m)
{
    return path_matrix_det(m) > 0.0;
}
