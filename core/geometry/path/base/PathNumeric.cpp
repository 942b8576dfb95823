#include "core/geometry/path/base/PathNumeric.h"

#include <cmath>
#include <cstring>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathRoots.h"
#include "core/geometry/path/base/PathTolerance.h"

namespace {

// Scratch records from the library allocator, freed on every way out.
template <typename T>
class ScratchOf {
public:
    explicit ScratchOf(int64_t n)
    {
        if (n >= 0 && n <= (int64_t{1} << 28))
            p_ = static_cast<T*>(path_mem_alloc(static_cast<std::size_t>(n) * sizeof(T)));
    }
    ~ScratchOf() { path_mem_free(p_); }
    ScratchOf(const ScratchOf&) = delete;
    ScratchOf& operator=(const ScratchOf&) = delete;
    explicit operator bool() const { return p_ != nullptr; }
    T* get() const { return p_; }

private:
    T* p_ = nullptr;
};

using Scratch = ScratchOf<double>;

// Orders beyond this are no spline of ours; they would only make the scratch
// triangles huge.
constexpr int32_t kMaxOrder = 64;

bool within_base(double a, double b)
{
    return std::fabs(a - b) <= path_tol_base();
}

// One start-clamping step on the span [u[k-1], u[k]]: inserts a = u[k-1] and
// drops the first point and knot (pts: k points, u: 2k knots, tmp: k + 1 points).
bool clamp_start_step(double* pts, double* u, int32_t k, int32_t dim, double* tmp)
{
    const double a = u[k - 1];
    if (!path_knot_insert(pts, k, u, dim, a, tmp))
        return false;
    std::memcpy(pts, tmp + dim, sizeof(double) * static_cast<std::size_t>(k * dim));
    for (int32_t j = 0; j < k - 1; ++j)
        u[j] = u[j + 1];
    u[k - 1] = a;
    return true;
}

// One end-clamping step: inserts b = u[k] and drops the last point and knot.
bool clamp_end_step(double* pts, double* u, int32_t k, int32_t dim, double* tmp)
{
    const double b = u[k];
    if (!path_knot_insert(pts, k, u, dim, b, tmp))
        return false;
    std::memcpy(pts, tmp, sizeof(double) * static_cast<std::size_t>(k * dim));
    for (int32_t j = 2 * k - 1; j > k; --j)
        u[j] = u[j - 1];
    u[k] = b;
    return true;
}

bool start_clamped(const double* u, int32_t k)
{
    for (int32_t j = 1; j < k; ++j) {
        if (!within_base(u[j], u[k - 1]))
            return false;
    }
    return true;
}

bool end_clamped(const double* u, int32_t k)
{
    for (int32_t j = k + 1; j <= 2 * k - 2; ++j) {
        if (!within_base(u[j], u[k]))
            return false;
    }
    return true;
}

enum ClampMode { kClampStart = 1, kClampEnd = 2 };

bool span_clamp(const double* points, int32_t k, const double* knots, int32_t dim, double* out, int mode)
{
    if (!points || !knots || !out || k < 1 || k > kMaxOrder || dim < 1)
        return false;
    if (knots[k] - knots[k - 1] <= path_tol_base())
        return false;
    const std::size_t bytes = sizeof(double) * static_cast<std::size_t>(k * dim);
    if (out != points)
        std::memmove(out, points, bytes);
    Scratch u(2 * k);
    Scratch tmp(int64_t{k + 1} * dim);
    if (!u || !tmp)
        return false;
    std::memcpy(u.get(), knots, sizeof(double) * static_cast<std::size_t>(2 * k));
    if (mode & kClampStart) {
        for (int32_t step = 0; step < k && !start_clamped(u.get(), k); ++step) {
            if (!clamp_start_step(out, u.get(), k, dim, tmp.get()))
                return false;
        }
    }
    if (mode & kClampEnd) {
        for (int32_t step = 0; step < k && !end_clamped(u.get(), k); ++step) {
            if (!clamp_end_step(out, u.get(), k, dim, tmp.get()))
                return false;
        }
    }
    return true;
}

// One de Boor level on the points of `row` in place: n points become n - 1.
// `level` picks the knot pairs; `diff` takes differences instead of blends.
void deboor_level(double* row, int32_t n, int32_t level, const double* knots, int32_t k, int32_t dim, double x,
                  bool diff)
{
    const double tol = path_tol_base();
    for (int32_t i = 0; i + 1 < n; ++i) {
        const double ul = knots[level + i];
        const double ur = knots[i + k];
        const double span = ur - ul;
        const bool flat = std::fabs(span) <= tol;
        double* left = row + static_cast<std::ptrdiff_t>(i) * dim;
        const double* right = left + dim;
        if (diff) {
            const double f = flat ? 1.0 : 1.0 / span;
            for (int32_t c = 0; c < dim; ++c)
                left[c] = (right[c] - left[c]) * f;
        } else {
            const double h = flat ? 0.5 : (ur - x) / span;
            for (int32_t c = 0; c < dim; ++c)
                left[c] = h * left[c] + (1.0 - h) * right[c];
        }
    }
}

bool unit_dir(const PathPoint& a, const PathPoint& b, PathPoint* out)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double s = std::fabs(dx) + std::fabs(dy);
    if (!(s > path_tol_base()))
        return false;
    const double x = dx / s;
    const double y = dy / s;
    const double len = std::hypot(x, y);
    *out = PathPoint{x / len, y / len};
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Knot spans, insertion, clamping, evaluation
// ---------------------------------------------------------------------------

bool path_knot_span(int32_t n, int32_t k, const double* knots, PathParam* param)
{
    if (!knots || !param || k < 1 || n < k)
        return false;
    const double t = param->t;
    if (!(t >= knots[k - 1] && t <= knots[n]))
        return false;
    int32_t span = param->span;
    if (span < k - 1)
        span = k - 1;
    if (span >= n)
        span = n - 1;
    while (span < n - 1 && t >= knots[span + 1])
        ++span;
    while (span >= k && t < knots[span])
        --span;
    param->span = span;
    return true;
}

bool path_knot_insert(const double* points, int32_t k, const double* knots, int32_t dim, double x, double* out)
{
    if (!points || !knots || !out || k < 1 || dim < 1)
        return false;
    const double tol = path_tol_base();
    for (int32_t i = 1; i <= k - 1; ++i) {
        if (std::fabs(knots[i + k - 1] - knots[i]) <= tol)
            return false;
    }
    for (int32_t c = 0; c < dim; ++c)
        out[c] = points[c];
    for (int32_t i = 1; i <= k - 1; ++i) {
        const double f = (x - knots[i]) / (knots[i + k - 1] - knots[i]);
        const double* p0 = points + static_cast<std::ptrdiff_t>(i - 1) * dim;
        const double* p1 = p0 + dim;
        double* o = out + static_cast<std::ptrdiff_t>(i) * dim;
        for (int32_t c = 0; c < dim; ++c)
            o[c] = (1.0 - f) * p0[c] + f * p1[c];
    }
    const double* last = points + static_cast<std::ptrdiff_t>(k - 1) * dim;
    double* o = out + static_cast<std::ptrdiff_t>(k) * dim;
    for (int32_t c = 0; c < dim; ++c)
        o[c] = last[c];
    return true;
}

bool path_span_clamp_start(const double* points, int32_t k, const double* knots, int32_t dim, double* out)
{
    return span_clamp(points, k, knots, dim, out, kClampStart);
}

bool path_span_clamp_end(const double* points, int32_t k, const double* knots, int32_t dim, double* out)
{
    return span_clamp(points, k, knots, dim, out, kClampEnd);
}

bool path_span_clamp(const double* points, int32_t k, const double* knots, int32_t dim, double* out)
{
    return span_clamp(points, k, knots, dim, out, kClampStart | kClampEnd);
}

bool path_span_deboor(double* tri, int32_t k, const double* knots, int32_t dim, double x, int32_t m)
{
    if (!tri || !knots || k < 1 || k > kMaxOrder || dim < 1 || m < 0)
        return false;
    const int32_t mm = m < k - 1 ? m : k - 1;
    const std::ptrdiff_t row_size = static_cast<std::ptrdiff_t>(k) * dim;
    auto row = [&](int32_t r) { return tri + r * row_size; };
    const std::size_t row_bytes = sizeof(double) * static_cast<std::size_t>(row_size);

    // Plain blends down to the level that still has mm + 1 points.
    for (int32_t r = 1; r <= k - 1 - mm; ++r) {
        std::memcpy(row(r), row(r - 1), row_bytes);
        deboor_level(row(r), k - r + 1, r, knots, k, dim, x, false);
    }
    // Derivative j takes j differences and mm - j blends over the last mm
    // levels (the order of the two kinds of step does not matter). Each result
    // reduces a copy of the base row inside its own row; the base row itself
    // serves the highest derivative last.
    double* base = row(k - 1 - mm);
    const std::size_t base_bytes = sizeof(double) * static_cast<std::size_t>((mm + 1) * dim);
    for (int32_t j = 0; j <= mm; ++j) {
        double* work = row(k - 1 - j);
        if (work != base)
            std::memcpy(work, base, base_bytes);
        int32_t n = mm + 1;
        for (int32_t step = 0; step < mm; ++step) {
            const int32_t level = k - mm + step;
            deboor_level(work, n, level, knots, k, dim, x, step >= mm - j);
            --n;
        }
        double factor = 1.0;
        for (int32_t i = 1; i <= j; ++i)
            factor *= static_cast<double>(k - i);
        if (j > 0) {
            for (int32_t c = 0; c < dim; ++c)
                work[c] *= factor;
        }
    }
    return true;
}

bool path_span_eval(const double* points, int32_t k, const double* knots, int32_t dim, double x, int32_t m, double* out)
{
    if (!points || !knots || !out || k < 1 || k > kMaxOrder || dim < 1 || m < 0)
        return false;
    Scratch tri(int64_t{k} * k * dim);
    if (!tri)
        return false;
    std::memcpy(tri.get(), points, sizeof(double) * static_cast<std::size_t>(k * dim));
    if (!path_span_deboor(tri.get(), k, knots, dim, x, m))
        return false;
    const std::ptrdiff_t row_size = static_cast<std::ptrdiff_t>(k) * dim;
    for (int32_t j = 0; j <= m; ++j) {
        double* o = out + static_cast<std::ptrdiff_t>(j) * dim;
        if (j <= k - 1) {
            const double* src = tri.get() + (k - 1 - j) * row_size;
            for (int32_t c = 0; c < dim; ++c)
                o[c] = src[c];
        } else {
            for (int32_t c = 0; c < dim; ++c)
                o[c] = 0.0;
        }
    }
    return true;
}

bool path_spline_copy_range(const double* control, int32_t k, const double* knots, int32_t dim, const PathParam* start,
                            const double* end_t, double* control_out, int32_t out_count, double* knots_out)
{
    if (!control || !knots || !control_out || !knots_out || k < 1 || k > kMaxOrder || dim < 1 || out_count < k)
        return false;
    const int32_t d = start ? start->span : k - 1;
    if (d < k - 1)
        return false;
    const int32_t first = d - k + 1;
    std::memcpy(control_out, control + static_cast<std::ptrdiff_t>(first) * dim,
                sizeof(double) * static_cast<std::size_t>(out_count) * static_cast<std::size_t>(dim));
    std::memcpy(knots_out, knots + first, sizeof(double) * static_cast<std::size_t>(out_count + k));

    Scratch tmp(int64_t{k + 1} * dim);
    if (!tmp)
        return false;

    if (start) {
        // Insert t0 at the front of the first span until the first k knots are t0.
        const double t0 = start->t;
        if (t0 < knots_out[k - 1] - path_tol_base() || t0 > knots_out[k] + path_tol_base())
            return false;
        bool done = false;
        for (int32_t step = 0; step <= k; ++step) {
            done = true;
            for (int32_t j = 0; j < k; ++j) {
                if (!within_base(knots_out[j], t0)) {
                    done = false;
                    break;
                }
            }
            if (done)
                break;
            if (!path_knot_insert(control_out, k, knots_out, dim, t0, tmp.get()))
                return false;
            std::memcpy(control_out, tmp.get() + dim, sizeof(double) * static_cast<std::size_t>(k * dim));
            for (int32_t j = 0; j < k - 1; ++j)
                knots_out[j] = knots_out[j + 1];
            knots_out[k - 1] = t0;
        }
        if (!done)
            return false;
        for (int32_t j = 0; j < k; ++j)
            knots_out[j] = t0;
    }

    if (end_t) {
        // Insert t1 at the end of the last span while the last knot lies beyond it.
        const double t1 = *end_t;
        const int32_t s0 = out_count - k;  // first point of the last span
        double* pts = control_out + static_cast<std::ptrdiff_t>(s0) * dim;
        double* u = knots_out + s0;
        const int32_t last = out_count + k - 1;
        if (t1 < u[k - 1] - path_tol_base())
            return false;
        int32_t step = 0;
        while (knots_out[last] > t1 + path_tol_base()) {
            if (++step > k + 1)
                return false;
            if (!path_knot_insert(pts, k, u, dim, t1, tmp.get()))
                return false;
            std::memcpy(pts, tmp.get(), sizeof(double) * static_cast<std::size_t>(k * dim));
            for (int32_t j = last; j > out_count; --j)
                knots_out[j] = knots_out[j - 1];
            knots_out[out_count] = t1;
        }
        for (int32_t j = out_count; j <= last; ++j)
            knots_out[j] = t1;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Derivatives and curvature
// ---------------------------------------------------------------------------

void path_binomials(int32_t m, double* table)
{
    if (!table || m <= 0)
        return;
    for (int32_t i = 0; i < m; ++i) {
        double* r = table + static_cast<std::ptrdiff_t>(i) * m;
        const double* prev = table + static_cast<std::ptrdiff_t>(i - 1) * m;
        r[0] = 1.0;
        for (int32_t j = 1; j < i; ++j)
            r[j] = prev[j - 1] + prev[j];
        r[i] = 1.0;
    }
}

bool path_rational_derivs(const double* hderivs, int32_t n, PathPoint* out)
{
    if (!hderivs || !out || n < 0)
        return false;
    const double W = hderivs[2];
    if (std::fabs(W) <= path_tol_base())
        return false;
    Scratch bin(int64_t{n + 1} * (n + 1));
    if (!bin)
        return false;
    path_binomials(n + 1, bin.get());
    for (int32_t j = 0; j <= n; ++j) {
        double vx = hderivs[3 * j];
        double vy = hderivs[3 * j + 1];
        const double* brow = bin.get() + static_cast<std::ptrdiff_t>(j) * (n + 1);
        for (int32_t i = 1; i <= j; ++i) {
            const double f = brow[i] * hderivs[3 * i + 2];
            vx -= f * out[j - i].x;
            vy -= f * out[j - i].y;
        }
        out[j] = PathPoint{vx / W, vy / W};
    }
    return true;
}

void path_quad_derivs(const double* c0, const double* c1, const double* c2, double x, int32_t rows, double* out)
{
    if (!c0 || !c1 || !c2 || !out)
        return;
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < 3; ++c) {
            double v = 0.0;
            if (r == 0)
                v = c0[c] + c1[c] * x + c2[c] * x * x;
            else if (r == 1)
                v = c1[c] + 2.0 * c2[c] * x;
            else if (r == 2)
                v = 2.0 * c2[c];
            out[3 * r + c] = v;
        }
    }
}

bool path_normal_derivs(const PathPoint* d1, int32_t n, PathPoint* out)
{
    if (!d1 || !out || n < 0)
        return false;
    const double s0 = std::hypot(d1[0].x, d1[0].y);
    if (s0 <= path_tol_base())
        return false;
    Scratch bin(int64_t{n + 1} * (n + 1));
    Scratch s(n + 1);
    if (!bin || !s)
        return false;
    path_binomials(n + 1, bin.get());
    auto C = [&](int32_t j, int32_t i) { return bin.get()[static_cast<std::ptrdiff_t>(j) * (n + 1) + i]; };
    double* sd = s.get();
    sd[0] = s0;
    // s^2 = C'.C' differentiated by Leibniz' rule on both sides.
    for (int32_t j = 1; j <= n; ++j) {
        double v = 0.0;
        for (int32_t i = 0; i <= j; ++i)
            v += C(j, i) * (d1[i].x * d1[j - i].x + d1[i].y * d1[j - i].y);
        for (int32_t i = 1; i <= j - 1; ++i)
            v -= C(j, i) * sd[i] * sd[j - i];
        sd[j] = v / (2.0 * s0);
    }
    // N s = (C'.y, -C'.x) differentiated the same way.
    for (int32_t j = 0; j <= n; ++j) {
        double vx = d1[j].y;
        double vy = -d1[j].x;
        for (int32_t i = 1; i <= j; ++i) {
            vx -= C(j, i) * sd[i] * out[j - i].x;
            vy -= C(j, i) * sd[i] * out[j - i].y;
        }
        out[j] = PathPoint{vx / s0, vy / s0};
    }
    return true;
}

bool path_offset_derivs(const PathPoint* derivs, double r, int32_t n, PathPoint* out)
{
    if (!derivs || !out || n < 0)
        return false;
    ScratchOf<PathPoint> normals(int64_t{n + 1});
    if (!normals)
        return false;
    PathPoint* N = normals.get();
    if (!path_normal_derivs(derivs + 1, n, N))
        return false;
    for (int32_t j = 0; j <= n; ++j)
        out[j] = PathPoint{derivs[j].x + r * N[j].x, derivs[j].y + r * N[j].y};
    return true;
}

bool path_rational_curvature(double X, double Y, double W, double dX, double dY, double dW, double ddX, double ddY,
                             double ddW, double* out)
{
    const double h = W * dX - X * dW;
    const double l = W * dY - Y * dW;
    const double m = std::hypot(h, l);
    if (m <= path_tol_base())
        return false;
    *out = W * W * ((W * ddY - Y * ddW) * h - (W * ddX - X * ddW) * l) / (m * m * m);
    return true;
}

// ---------------------------------------------------------------------------
// Linear systems
// ---------------------------------------------------------------------------

bool path_tridiag_solve(const double* diag, const double* above, const double* below, const double* rhs, int32_t n,
                        int32_t dim, double* out)
{
    if (!diag || !rhs || !out || n < 1 || dim < 1 || (n > 1 && (!above || !below)))
        return false;
    const double tol = path_tol_base();
    Scratch piv(n);
    if (!piv)
        return false;
    double* p = piv.get();
    if (out != rhs)
        std::memmove(out, rhs, sizeof(double) * static_cast<std::size_t>(n) * static_cast<std::size_t>(dim));
    auto y = [&](int32_t i) { return out + static_cast<std::ptrdiff_t>(i) * dim; };
    p[0] = diag[0];
    if (std::fabs(p[0]) <= tol)
        return false;
    for (int32_t i = 1; i < n; ++i) {
        const double f = below[i] / p[i - 1];
        p[i] = diag[i] - f * above[i - 1];
        if (std::fabs(p[i]) <= tol)
            return false;
        for (int32_t c = 0; c < dim; ++c)
            y(i)[c] -= f * y(i - 1)[c];
    }
    for (int32_t c = 0; c < dim; ++c)
        y(n - 1)[c] /= p[n - 1];
    for (int32_t i = n - 2; i >= 0; --i) {
        for (int32_t c = 0; c < dim; ++c)
            y(i)[c] = (y(i)[c] - above[i] * y(i + 1)[c]) / p[i];
    }
    return true;
}

bool path_cyclic_tridiag_solve(const double* diag, const double* above, const double* below, const double* rhs,
                               int32_t n, int32_t dim, double* out)
{
    if (!diag || !above || !below || !rhs || !out || n < 1 || dim < 1)
        return false;
    const double tol = path_tol_base();
    if (out != rhs)
        std::memmove(out, rhs, sizeof(double) * static_cast<std::size_t>(n) * static_cast<std::size_t>(dim));
    auto y = [&](int32_t i) { return out + static_cast<std::ptrdiff_t>(i) * dim; };

    if (n == 1) {
        const double a = diag[0] + above[0] + below[0];
        if (std::fabs(a) <= tol)
            return false;
        for (int32_t c = 0; c < dim; ++c)
            y(0)[c] /= a;
        return true;
    }
    if (n == 2) {
        const double a00 = diag[0];
        const double a01 = above[0] + below[1];
        const double a10 = below[0] + above[1];
        const double a11 = diag[1];
        if (std::fabs(a00) <= tol)
            return false;
        const double f = a10 / a00;
        const double p1 = a11 - f * a01;
        if (std::fabs(p1) <= tol)
            return false;
        for (int32_t c = 0; c < dim; ++c) {
            const double x1 = (y(1)[c] - f * y(0)[c]) / p1;
            y(0)[c] = (y(0)[c] - a01 * x1) / a00;
            y(1)[c] = x1;
        }
        return true;
    }

    // Rows 0 .. n-2: pivot p[i], super-diagonal above[i] (column i + 1, for
    // i <= n - 3) and the fill-in col[i] of the last column. The last row g
    // collects its fill-in while the rows above are eliminated from it.
    Scratch work(int64_t{3} * n);
    if (!work)
        return false;
    double* p = work.get();
    double* col = p + n;
    double* g = col + n;
    for (int32_t i = 0; i < n; ++i) {
        col[i] = 0.0;
        g[i] = 0.0;
    }
    col[0] = below[n - 1];      // A[0][n-1]
    col[n - 2] = above[n - 2];  // A[n-2][n-1]
    g[0] = above[n - 1];        // A[n-1][0]
    g[n - 2] = below[n - 2];    // A[n-1][n-2]
    g[n - 1] = diag[n - 1];

    p[0] = diag[0];
    if (std::fabs(p[0]) <= tol)
        return false;
    for (int32_t i = 1; i <= n - 2; ++i) {
        const double f = below[i - 1] / p[i - 1];  // A[i][i-1]
        p[i] = diag[i] - f * above[i - 1];
        if (std::fabs(p[i]) <= tol)
            return false;
        col[i] -= f * col[i - 1];
        for (int32_t c = 0; c < dim; ++c)
            y(i)[c] -= f * y(i - 1)[c];
    }
    for (int32_t i = 0; i <= n - 2; ++i) {
        const double f = g[i] / p[i];
        if (i <= n - 3)
            g[i + 1] -= f * above[i];
        g[n - 1] -= f * col[i];
        for (int32_t c = 0; c < dim; ++c)
            y(n - 1)[c] -= f * y(i)[c];
    }
    p[n - 1] = g[n - 1];
    if (std::fabs(p[n - 1]) <= tol)
        return false;
    for (int32_t c = 0; c < dim; ++c) {
        const double xl = y(n - 1)[c] / p[n - 1];
        y(n - 1)[c] = xl;
        y(n - 2)[c] = (y(n - 2)[c] - col[n - 2] * xl) / p[n - 2];
        for (int32_t i = n - 3; i >= 0; --i)
            y(i)[c] = (y(i)[c] - above[i] * y(i + 1)[c] - col[i] * xl) / p[i];
    }
    return true;
}

// ---------------------------------------------------------------------------
// Bulge and ellipse formulas
// ---------------------------------------------------------------------------

double path_bulge_half_tan(double d, double b, double c)
{
    const double e = 2.0 * c - 1.0;
    const double f = 2.0 * b - 1.0;
    const double d2 = d * d;
    return d * (e - f) / (std::sqrt((d2 * e * e + 1.0) * (d2 * f * f + 1.0)) + d2 * e * f + 1.0);
}

double path_atan4(double y)
{
    return 4.0 * std::atan(y);
}

double path_bulge_param_blend(double d, double w, double c0, double c1)
{
    const double e0 = 2.0 * c0 - 1.0;
    const double e1 = 2.0 * c1 - 1.0;
    const double g0 = (1.0 - w) / std::sqrt(d * d * e0 * e0 + 1.0);
    const double g1 = w / std::sqrt(d * d * e1 * e1 + 1.0);
    const double s = g0 + g1;
    if (std::fabs(s) <= path_tol_base())
        return c0;
    return (c0 * g0 + c1 * g1) / s;
}

bool path_ellipse_split_angle(double a, double b, double c, double* out)
{
    if (!out)
        return false;
    const double S = a + b;
    const double D = (b - a) / 2.0;
    const double h = (1.0 - c * c) / (1.0 + c * c);
    const double cD = std::cos(D);
    const double cS = std::cos(S);
    double roots[2];
    int32_t mult[2];
    const int32_t n = path_roots_quadratic(h * cD, -(1.0 + h * cS), cD * ((1.0 - cD * cD) * h + cS), roots, mult);
    if (n <= 0)
        return false;
    const double tol = path_tol_base();
    const double lo = std::cos(S + D) - tol;
    const double hi = std::cos(S - D) + tol;
    bool found = false;
    double best = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double x = roots[i];
        if (!(lo < x && x < hi))
            continue;
        if (!found || std::fabs(x - cS) < std::fabs(best - cS)) {
            best = x;
            found = true;
        }
    }
    if (!found)
        return false;
    if (best > 1.0)
        best = 1.0;
    if (best < -1.0)
        best = -1.0;
    *out = std::acos(best) - S / 2.0;
    return true;
}

// ---------------------------------------------------------------------------
// Offsets
// ---------------------------------------------------------------------------

bool path_offset_vertex(const PathPoint& p, const PathPoint* u, const PathPoint* v, double r, PathPoint* out)
{
    if (!out)
        return false;
    if (u && v) {
        const double h = u->x * v->y - u->y * v->x;
        if (std::fabs(h) > path_tol_base()) {
            *out = PathPoint{p.x + r / h * (u->x - v->x), p.y + r / h * (u->y - v->y)};
            return true;
        }
        if (u->x * v->x + u->y * v->y < 0.0)
            return false;
        *out = PathPoint{p.x + r * u->y, p.y - r * u->x};
        return true;
    }
    if (v) {
        *out = PathPoint{p.x + r * v->y, p.y - r * v->x};
        return true;
    }
    if (u) {
        *out = PathPoint{p.x + r * u->y, p.y - r * u->x};
        return true;
    }
    *out = p;
    return true;
}

int32_t path_offset_vertices(const PathPoint* points, int32_t n, double r, PathPoint* out)
{
    if (!points || !out || n < 2)
        return 0;
    // Outgoing direction of the segment that starts at vertex i; zero-length
    // segments have none and borrow the next one that exists.
    auto next_dir = [&](int32_t i, PathPoint* dir) {
        for (int32_t j = i; j + 1 < n; ++j) {
            if (unit_dir(points[j], points[j + 1], dir))
                return true;
        }
        return false;
    };
    PathPoint out_dir;
    if (!next_dir(0, &out_dir))
        return 0;
    path_offset_vertex(points[0], nullptr, &out_dir, r, &out[0]);
    PathPoint in_dir = out_dir;
    for (int32_t i = 1; i < n; ++i) {
        PathPoint seg_dir;
        if (!unit_dir(points[i - 1], points[i], &seg_dir)) {
            // A repeated vertex repeats its offset point.
            out[i] = out[i - 1];
            continue;
        }
        in_dir = seg_dir;
        if (i == n - 1 || !next_dir(i, &out_dir)) {
            path_offset_vertex(points[i], &in_dir, nullptr, r, &out[i]);
            for (int32_t j = i + 1; j < n; ++j)
                out[j] = out[i];
            return n;
        }
        if (!path_offset_vertex(points[i], &in_dir, &out_dir, r, &out[i])) {
            path_offset_vertex(points[i], &in_dir, nullptr, r, &out[i]);
            return i;
        }
        const double tol = path_tol_base();
        const double dx = out[i].x - out[i - 1].x;
        const double dy = out[i].y - out[i - 1].y;
        if ((std::fabs(dx) <= tol && std::fabs(dy) <= tol) || dx * in_dir.x + dy * in_dir.y < 0.0)
            return i;
    }
    return n;
}

// ---------------------------------------------------------------------------
// Records and small helpers
// ---------------------------------------------------------------------------

PathMark* path_mark_new(double t, int32_t span, double value)
{
    auto* m = static_cast<PathMark*>(path_mem_alloc(sizeof(PathMark)));
    if (m) {
        m->value = value;
        m->t = t;
        m->span = span;
    }
    return m;
}

double path_box_size(const PathBox* box)
{
    if (!box)
        return 0.0;
    return std::fabs(box->ymax - box->ymin) + std::fabs(box->xmax - box->xmin);
}

void path_vec_copy(const double* src, double* dst, int32_t n)
{
    if (n > 0 && src != dst)
        std::memmove(dst, src, sizeof(double) * static_cast<std::size_t>(n));
}

void path_vec_zero(double* dst, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        dst[i] = 0.0;
}

void path_vec_add(const double* a, const double* b, double* out, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        out[i] = a[i] + b[i];
}

void path_vec_scale(double s, const double* a, double* out, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        out[i] = s * a[i];
}

void path_vec_axpy(double s, const double* a, const double* b, double* out, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        out[i] = s * a[i] + b[i];
}

void path_vec_diff(const double* p, int32_t n, int32_t dim, double* out)
{
    for (int32_t i = 0; i + 1 < n; ++i) {
        for (int32_t c = 0; c < dim; ++c)
            out[i * dim + c] = p[(i + 1) * dim + c] - p[i * dim + c];
    }
}

bool path_vec_near(const double* a, const double* b, int32_t n, double tol)
{
    for (int32_t i = 0; i < n; ++i) {
        if (!(std::fabs(a[i] - b[i]) <= tol))
            return false;
    }
    return true;
}
