/*
 * Locates the curvature extremes of a spline and the cusps of its offset curves, where 1 +
 * curvature times distance passes through zero. For the extremes, each knot span becomes a Bezier
 * piece, the numerator of its curvature derivative is built from Bernstein products, and the roots
 * become marks. The sign of that numerator is carried from piece to piece, so pieces have to be
 * handled in ascending order. The range builder takes such marks as an ascending array, tests the
 * offset at each one and searches for a cusp only where the sign changes. That search runs Newton
 * inside a bisection, with a plain bisection as fallback.
 */
#include "core/geometry/path/curve/PathSplineCusps.h"

#include <cmath>
#include <cstring>

#include "core/geometry/path/curve/PathBernstein.h"
#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathNumeric.h"
#include "core/geometry/path/curve/PathSplineEval.h"
#include "core/geometry/path/base/PathTolerance.h"

namespace {

// Orders beyond this are no spline of ours (the product polynomials of the
// rational analysis would have 9k - 19 coefficients).
constexpr int32_t kMaxOrder = 64;

// Bounds of the cusp search: bracket halvings and brackets visited overall
// (a failed curvature evaluation searches both halves).
constexpr int32_t kMaxBisectDepth = 64;
constexpr int32_t kMaxBisectVisits = 256;

// Moves of the final step of Newton onto the regular side.
constexpr int32_t kMaxRegularSteps = 64;

// Work array of doubles from the library allocator, zeroed, freed on every way out.
class Work {
public:
    explicit Work(int64_t n)
    {
        // A size outside 0 to 2^24 leaves the pointer null, which callers see through operator
        // bool just like a failed allocation. Size 0 still gets one double, so an empty polynomial
        // is not mistaken for a failure.
        if (n >= 0 && n <= (int64_t{1} << 24)) {
            const std::size_t bytes = static_cast<std::size_t>(n > 0 ? n : 1) * sizeof(double);
            p_ = static_cast<double*>(path_mem_alloc(bytes));
            if (p_)
                std::memset(p_, 0, bytes);
        }
    }
    ~Work() { path_mem_free(p_); }
    // The destructor frees the array, so a copy would free it twice.
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;
    explicit operator bool() const { return p_ != nullptr; }
    double* get() const { return p_; }
    double& operator[](int64_t i) const { return p_[i]; }

private:
    double* p_ = nullptr;
};

// Values within tol of zero, and NaN, give 0, which callers read as no definite sign.
int32_t sign_of(double v, double tol)
{
    if (v > tol)
        return 1;
    if (v < -tol)
        return -1;
    return 0;
}

// out[i] = c[i + 1] - c[i] (stride `dim`), n - 1 values.
void bernstein_diff(const double* c, int32_t n, int32_t dim, double* out)
{
    // The degree factor of the derivative is left out here; the callers multiply it in when they
    // combine the products.
    for (int32_t i = 0; i + 1 < n; ++i)
        for (int32_t d = 0; d < dim; ++d)
            out[i * dim + d] = c[(i + 1) * dim + d] - c[i * dim + d];
}

// A NaN entry fails the comparison and is passed over, while an infinite one comes through and
// makes the callers' scale test fail.
double max_abs(const double* c, int64_t n)
{
    double m = 0.0;
    for (int64_t i = 0; i < n; ++i)
        m = std::fabs(c[i]) > m ? std::fabs(c[i]) : m;
    return m;
}

// Marks from the numerator F of dk/du of one piece (m coefficients; `scale`
// the size of the terms F is made of). F is scaled to that size first, so
// that the zero tests of the root finder do not depend on the drawing's units.
int32_t marks_from_numerator(const double* piece, int32_t k, double* F, int32_t m, double scale, double t0, double t1,
                             int32_t span, int32_t* sign_state, PathList* marks)
{
    for (int32_t i = 0; i < m; ++i)
        F[i] /= scale;
    const double tol = path_tol_point();
    int32_t added = 0;
    // In Bernstein form the first and last coefficients are the values at u = 0 and u = 1. If the
    // previous piece ended with sign 1 (curvature rising) and this one starts with -1 (falling),
    // the knot itself is an extreme although neither piece has a root there, so it is marked at u
    // = 0.
    const int32_t start_sign = sign_of(F[0], tol);
    if (sign_state && ((*sign_state < 0 && start_sign > 0) || (*sign_state > 0 && start_sign < 0))) {
        if (path_mark_add(piece, k, 0.0, t0, t1, span, marks))
            ++added;
    }
    // Kept for the start of the next piece. A value within the tolerance stores 0, and the next
    // piece then adds no knot mark.
    if (sign_state)
        *sign_state = sign_of(F[m - 1], tol);
    PathList* roots = path_list_new();
    if (!roots)
        return -1;
    path_bernstein_roots(F, m, roots);
    for (const PathNode* n = path_list_first(roots); n; n = path_node_next(n)) {
        const auto* r = static_cast<const PathBernsteinRoot*>(path_node_data(n));
        // A stretch of constant curvature holds no extreme.
        if (r && r->mult >= 1 && path_mark_add(piece, k, r->u, t0, t1, span, marks))
            ++added;
    }
    path_list_free(roots, path_mem_free);
    return added;
}

bool spline_args_ok(const double* control, int32_t count, int32_t order, const double* knots)
{
    // count >= order guarantees at least one span, and the upper limit on the order is what keeps
    // the fixed-size hodograph arrays below from overflowing.
    return control && knots && order >= 1 && order <= kMaxOrder && count >= order;
}

// 1 + x k_c at a parameter (span located here), k_c the curvature of the
// curve offset by c. False when the curvature is not defined there.
bool offset_regularity(const double* control, int32_t count, int32_t order, const double* knots, double c, double x,
                       PathParam* p, double* out)
{
    if (!path_knot_span(count, order, knots, p))
        return false;
    double kc = 0.0;
    if (!path_spline_curvature_at(control, order, knots, c, *p, &kc) || !std::isfinite(kc))
        return false;
    *out = 1.0 + x * kc;
    return true;
}

// Input of one cusp search plus the visit counter. The counter is shared by all branches of the
// recursion, whereas the depth is passed down each branch separately.
struct CuspSearch {
    const double* control;
    int32_t count;
    int32_t order;
    const double* knots;
    double c;
    double x;
    int32_t visits;
};

// Narrows the bracket until Newton, started from its middle, converges inside it. Only Newton
// writes the result: a bracket that shrinks to the tolerance without such a success answers false,
// even if its ends differ in sign.
bool cusp_bisect(CuspSearch& s, const PathParam& a, const PathParam& b, PathParam* result, int32_t depth)
{
    // The bracket must still have a length (this also stops NaN parameters).
    if (!(b.t - a.t > path_tol_base()) || depth > kMaxBisectDepth || ++s.visits > kMaxBisectVisits)
        return false;
    // The averaged span index is provisional; path_knot_span settles the one that belongs to m.t.
    PathParam m{0.5 * (a.t + b.t), (a.span + b.span) / 2};
    if (!path_knot_span(s.count, s.order, s.knots, &m))
        return false;
    if (path_offset_cusp_newton(s.control, s.count, s.order, s.knots, s.c, s.x, a, b, m, result))
        return true;
    PathParam pb = b;
    double em = 0.0, eb = 0.0;
    if (!offset_regularity(s.control, s.count, s.order, s.knots, s.c, s.x, &m, &em) ||
        !offset_regularity(s.control, s.count, s.order, s.knots, s.c, s.x, &pb, &eb)) {
        // Without both values there is no sign to follow, so the left half is searched completely
        // before the right. Such double searches could grow exponentially with depth, which the
        // shared visit count prevents.
        if (cusp_bisect(s, a, m, result, depth + 1))
            return true;
        return cusp_bisect(s, m, b, result, depth + 1);
    }
    // With em = 0.2 and eb = -0.1 the change of sign lies in [m, b]. Equal signs send the search
    // to [a, m] without testing a, so the caller should supply a bracket whose ends differ.
    if ((em > 0.0) != (eb > 0.0))
        return cusp_bisect(s, m, b, result, depth + 1);
    return cusp_bisect(s, a, m, result, depth + 1);
}

// --- plain curvature of a spline at a parameter, for the offset ranges ------

// 1 + curvature(t) d, the curvature of the spline without offset; a failed
// evaluation counts as 1 (regular).
double offset_regularity(const double* control, int32_t count, int32_t order, const double* knots, double d,
                         PathParam* p)
{
    if (!path_knot_span(count, order, knots, p))
        return 1.0;
    // Span s of an order k spline uses control points s - k + 1 to s, three doubles each. For
    // order 4 and span 5 the first is point 2, at offset 6.
    const int32_t first = p->span - order + 1;
    // Homogeneous point, first and second derivative, three doubles each.
    double h[9];
    if (!path_span_eval(control + static_cast<std::ptrdiff_t>(first) * 3, order, knots + first, 3, p->t, 2, h))
        return 1.0;
    double kappa = 0.0;
    if (!path_rational_curvature(h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7], h[8], &kappa))
        return 1.0;
    return 1.0 + kappa * d;
}

// Bracketed search for the change of sign of 1 + curvature d between a and b.
// The bracket end on the side that keeps the offset regular is returned, so
// that the ranges handed out hold regular points only.
PathParam regularity_root(const double* control, int32_t count, int32_t order, const double* knots, double d,
                          PathParam a, PathParam b, bool regular_at_a)
{
    // Throughout the loop a keeps the state regular_at_a and b the opposite one. A value of
    // exactly zero moves a in both cases: it counts as regular when a is the regular end and as
    // irregular when b is. The loop also ends at once for NaN parameters.
    const double tol = path_tol_base();
    for (int iter = 0; iter < 200 && b.t - a.t > tol; ++iter) {
        PathParam m{(a.t + b.t) / 2.0, a.span};
        const double g = offset_regularity(control, count, order, knots, d, &m);
        const bool m_regular = regular_at_a ? g >= 0.0 : g > 0.0;
        if (m_regular == regular_at_a)
            a = m;
        else
            b = m;
    }
    return regular_at_a ? a : b;
}

// The cusp between a and b: the cusp search of the spline analysis first; when
// it finds nothing inside the bracket, the plain bisection above.
PathParam cusp_between(const double* control, int32_t count, int32_t order, const double* knots, double offset,
                       double extra, const PathParam& a, const PathParam& b, bool regular_at_a)
{
    PathParam root{};
    if (path_offset_cusp_bisect(control, count, order, knots, offset, extra, a, b, &root) && root.t >= a.t &&
        root.t <= b.t)
        return root;
    // This fallback always yields a parameter of the bracket, at worst one of its ends, so the
    // callers need no failure path.
    return regularity_root(control, count, order, knots, offset + extra, a, b, regular_at_a);
}

// The list owns the record once it is appended; if appending fails the record is freed here. The
// length test also turns away NaN parameters.
bool append_range(PathList* list, const PathParam& s, const PathParam& e)
{
    // A range without length gives no offset piece.
    if (!(e.t - s.t > path_tol_base()))
        return false;
    auto* r = static_cast<PathParamRange*>(path_mem_alloc(sizeof(PathParamRange)));
    if (!r)
        return false;
    r->start = s;
    r->end = e;
    if (!path_list_append(list, r)) {
        path_mem_free(r);
        return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Bernstein products
// ---------------------------------------------------------------------------

void path_bernstein_product(const double* a, int32_t p, const double* b, int32_t q, double* out)
{
    // p and q count coefficients, so the degrees are p - 1 and q - 1 and the product has p + q - 1
    // coefficients.
    const int32_t s = p + q - 1;
    if (!out || p < 0 || q < 0 || s < 1)
        return;
    // Clearing first means that an empty or null factor, or a failed allocation, leaves the zero
    // polynomial. It also means that out must not overlap a or b, which are read afterwards.
    std::memset(out, 0, static_cast<std::size_t>(s) * sizeof(double));
    if (p < 1 || q < 1 || !a || !b)
        return;
    Work bin(int64_t{s} * s);
    if (!bin)
        return;
    path_binomials(s, bin.get());
    // Row r of the table holds the binomials of degree r, so each polynomial takes the row of its
    // own degree.
    const double* row_p = bin.get() + static_cast<std::ptrdiff_t>(p - 1) * s;
    const double* row_q = bin.get() + static_cast<std::ptrdiff_t>(q - 1) * s;
    const double* row_s = bin.get() + static_cast<std::ptrdiff_t>(s - 1) * s;
    // Each term is weighted by C(p-1, i) C(q-1, j) / C(p+q-2, i+j). For u (1 - u), a = {0, 1} and
    // b = {1, 0} meet at i = 1, j = 0 with weight 1 * 1 / 2, giving {0, 0.5, 0}.
    for (int32_t i = 0; i < p; ++i)
        for (int32_t j = 0; j < q; ++j)
            out[i + j] += row_p[i] * row_q[j] / row_s[i + j] * a[i] * b[j];
}

// ---------------------------------------------------------------------------
// Curvature extremes
// ---------------------------------------------------------------------------

bool path_mark_add(const double* piece, int32_t k, double u, double t0, double t1, int32_t span, PathList* marks)
{
    if (!piece || !marks || k < 1)
        return false;
    const double t = t0 + (t1 - t0) * u;
    // Only the last mark is compared, so marks have to arrive in ascending order for duplicates to
    // be caught. A root at u = 1 of one piece and one at u = 0 of the next name the same knot and
    // leave a single mark.
    if (const PathNode* last = marks->tail) {
        const auto* m = static_cast<const PathMark*>(last->data);
        if (m && std::fabs(t - m->t) <= path_tol_base())
            return false;
    }
    double curvature = 0.0;
    if (!path_bezier_curvature(piece, k, 0.0, u, &curvature) || !std::isfinite(curvature))
        return false;
    PathMark* mark = path_mark_new(t, span, curvature);
    if (!mark)
        return false;
    // The list takes ownership of the mark only when this succeeds.
    if (!path_list_append(marks, mark)) {
        path_mem_free(mark);
        return false;
    }
    return true;
}

// Curvature extremes of one piece whose weights are all one; the third coordinate is not read for
// the numerator. Answers the number of marks added, or -1 when memory runs out, in which case
// marks already added stay in the list for the caller to remove.
int32_t path_bezier_curv_extremes_poly(const double* piece, int32_t k, double t0, double t1, int32_t span,
                                       int32_t* sign_state, PathList* marks)
{
    if (!piece || !marks || k < 3 || k > kMaxOrder)
        return 0;
    // H: first differences of the points (the hodograph up to the factor k - 1).
    const int32_t nh = k - 1;
    PathPoint H[kMaxOrder];
    for (int32_t i = 0; i < nh; ++i)
        H[i] = PathPoint{piece[3 * (i + 1)] - piece[3 * i], piece[3 * (i + 1) + 1] - piece[3 * i + 1]};
    // H x H' has one coefficient fewer than a general product, because its leading terms cancel.
    // For a cubic (k = 4) H has 3 coefficients, A 5, X 3 and F 6. For k = 3, X is constant and its
    // difference empty, and the product routine then returns zeros of the right length.
    const int32_t na = 2 * k - 3;  // H . H
    const int32_t nx = 2 * k - 5;  // H x H'
    const int32_t nf = 4 * k - 10;
    Work A(na), X(nx), dA(na - 1), dX(nx - 1), T1(nf), T2(nf), F(nf);
    if (!A || !X || !dA || !dX || !T1 || !T2 || !F)
        return -1;
    path_bernstein_dot2(H, nh, H, nh, A.get());
    path_bernstein_cross(H, nh, X.get());
    bernstein_diff(A.get(), na, 1, dA.get());
    bernstein_diff(X.get(), nx, 1, dX.get());
    // F = (2k - 6) A X' - 1.5 (2k - 4) A' X, the numerator of dk/du.
    path_bernstein_product(A.get(), na, dX.get(), nx - 1, T1.get());
    // With curvature X / A^(3/2) the derivative is (X' A - 1.5 X A') / A^(5/2), so its sign is
    // that of the numerator. The factors 2k - 6 and 2k - 4 are the degrees of X and A that
    // bernstein_diff omits; for k = 4, F = 2 T1 - 6 T2.
    path_bernstein_product(dA.get(), na - 1, X.get(), nx, T2.get());
    for (int32_t i = 0; i < nf; ++i)
        F[i] = (2.0 * k - 6.0) * T1[i] - 1.5 * (2.0 * k - 4.0) * T2[i];
    // Every term is of the size of |H|^4 times the degree factors.
    const double a_max = max_abs(A.get(), na);
    const double scale = a_max * a_max * 4.0 * k;
    // A piece whose points all coincide has scale 0 and adds nothing. sign_state is then
    // untouched, so the next piece is compared with the one before this.
    if (!(scale > 0.0) || !std::isfinite(scale))
        return 0;
    return marks_from_numerator(piece, k, F.get(), nf, scale, t0, t1, span, sign_state, marks);
}

// The same analysis for a piece with weights, built on the hodograph w P' - w' P. Results and
// failure behave as in the polynomial case, at the price of a numerator of 9k - 19 coefficients
// instead of 4k - 10.
int32_t path_bezier_curv_extremes_rational(const double* piece, int32_t k, double t0, double t1, int32_t span,
                                           int32_t* sign_state, PathList* marks)
{
    if (!piece || !marks || k < 3 || k > kMaxOrder)
        return 0;
    const int32_t nh = 2 * k - 3;   // hodograph w P' - w' P
    const int32_t na = 4 * k - 7;   // H . H
    const int32_t nx = 4 * k - 9;   // H x H'
    const int32_t nb = 5 * k - 10;  // X W
    const int32_t nm = 5 * k - 11;
    const int32_t nf = 9 * k - 19;
    // At the largest order, 64, the hodograph has 2 * 64 - 3 = 125 points, which fits the 128
    // here.
    PathPoint H[2 * kMaxOrder];
    Work W(k), dW(k - 1), A(na), dA(na - 1), X(nx), dX(nx - 1), B(nb), L(nf), M1(nm), M2(nm), M(nm), PMA(nf), F(nf);
    if (!W || !dW || !A || !dA || !X || !dX || !B || !L || !M1 || !M2 || !M || !PMA || !F)
        return -1;
    path_bernstein_hodograph(piece, k, H);
    for (int32_t i = 0; i < k; ++i)
        W[i] = piece[3 * i + 2];
    path_bernstein_dot2(H, nh, H, nh, A.get());
    path_bernstein_cross(H, nh, X.get());
    bernstein_diff(W.get(), k, 1, dW.get());
    bernstein_diff(A.get(), na, 1, dA.get());
    bernstein_diff(X.get(), nx, 1, dX.get());
    // With k = w^2 X / A^(3/2): F = (w X' + 2 w' X) A - 1.5 w X A'.
    path_bernstein_product(X.get(), nx, W.get(), k, B.get());
    path_bernstein_product(dA.get(), na - 1, B.get(), nb, L.get());
    path_bernstein_product(dX.get(), nx - 1, W.get(), k, M1.get());
    path_bernstein_product(X.get(), nx, dW.get(), k - 1, M2.get());
    // 4k - 10 is the degree of X and k - 1 that of w; the 2 comes from differentiating w^2. One
    // common factor w has been divided out, so F has the sign of the derivative where w is
    // positive.
    for (int32_t i = 0; i < nm; ++i)
        M[i] = (4.0 * k - 10.0) * M1[i] + 2.0 * (k - 1.0) * M2[i];
    path_bernstein_product(M.get(), nm, A.get(), na, PMA.get());
    for (int32_t i = 0; i < nf; ++i)
        F[i] = PMA[i] - 1.5 * (4.0 * k - 8.0) * L[i];
    const double a_max = max_abs(A.get(), na);
    const double w_max = max_abs(W.get(), k);
    const double scale = a_max * a_max * w_max * 8.0 * k;
    if (!(scale > 0.0) || !std::isfinite(scale))
        return 0;
    return marks_from_numerator(piece, k, F.get(), nf, scale, t0, t1, span, sign_state, marks);
}

int32_t path_spline_curvature_marks(const double* control, int32_t n, int32_t k, const double* knots, PathList* marks)
{
    if (!marks || !spline_args_ok(control, n, k, knots) || k < 3)
        return 0;
    // The list may already hold marks; everything after this node belongs to this call.
    const PathNode* before = marks->tail;
    // Unit weights allow the shorter numerator: 6 coefficients instead of 17 for a cubic.
    const bool polynomial = path_weights_all_one(control, n);
    Work piece(int64_t{3} * k);
    if (!piece)
        return -1;
    // Zero means no earlier piece, so the start of the curve is not marked as a change of sign.
    int32_t sign_state = 0;
    int32_t added = 0;
    // Spans k - 1 to n - 1 carry the curve: 3 to 6 for 7 control points of order 4. Repeated knots
    // give spans without length, which are skipped while sign_state carries over to the next real
    // one.
    for (int32_t s = k - 1; s <= n - 1; ++s) {
        const double t0 = knots[s];
        const double t1 = knots[s + 1];
        if (!(t1 - t0 > path_tol_base()))
            continue;
        const int32_t first = s - k + 1;
        if (!path_span_clamp(control + static_cast<std::ptrdiff_t>(3) * first, k, knots + first, 3, piece.get()))
            continue;
        const int32_t r = polynomial
                              ? path_bezier_curv_extremes_poly(piece.get(), k, t0, t1, s, &sign_state, marks)
                              : path_bezier_curv_extremes_rational(piece.get(), k, t0, t1, s, &sign_state, marks);
        if (r < 0) {
            // Take back this call's marks: the caller keeps none.
            while (marks->tail && marks->tail != before) {
                // The data pointer is taken before the node goes, since the mark is freed
                // separately.
                void* data = marks->tail->data;
                path_list_pop_tail(marks);
                path_mem_free(data);
            }
            return -1;
        }
        added += r;
    }
    return added;
}

// ---------------------------------------------------------------------------
// Cusps of offset curves
// ---------------------------------------------------------------------------

bool path_offset_cusp_newton(const double* control, int32_t count, int32_t order, const double* knots, double c,
                             double x, const PathParam& a, const PathParam& b, const PathParam& start,
                             PathParam* result)
{
    if (!result || !spline_args_ok(control, count, order, knots))
        return false;
    if (!std::isfinite(start.t) || !std::isfinite(a.t) || !std::isfinite(b.t) || !std::isfinite(c) || !std::isfinite(x))
        return false;
    const double D = c + x;
    const double ptol = path_tol_point();
    PathParam T = start;
    double step = 0.0;
    double last_i = 0.0;
    double dk = 0.0;
    int32_t steps = 0;
    do {
        // d holds the point and three derivatives; the third is needed for the slope of the
        // curvature. The call receives T by address, as its span may no longer fit after a step.
        PathPoint d[4];
        if (!path_spline_derivs_at(control, count, order, knots, 0.0, &T, 3, d))
            return false;
        const double s = d[1].x * d[1].x + d[1].y * d[1].y;
        // Curvature divides by the speed, so a nearly stationary point ends the attempt. The
        // negated form also catches NaN.
        if (!(s > ptol))
            return false;
        const double s32 = s * std::sqrt(s);
        const double k = (d[1].x * d[2].y - d[1].y * d[2].x) / s32;
        const double I = 1.0 + D * k;
        if (steps > 0 && std::fabs(I) > std::fabs(last_i))
            return false;
        last_i = I;
        dk = (d[1].x * d[3].y - d[1].y * d[3].x) / s32 - 3.0 * k * (d[1].x * d[2].x + d[1].y * d[2].y) / s;
        if (!(std::fabs(dk) > ptol))
            return false;
        step = std::fabs(D) > ptol ? I / (D * dk) : k / dk;
        ++steps;
        const double next = T.t - step;
        if (next < a.t) {
            // Leaving the bracket is tolerated only on the second and third step, and then T goes
            // half way to the end it overshot: from 0.4 with a step of 0.6 and a at 0, T becomes
            // 0.2.
            if (steps == 1 || steps > 3)
                return false;
            T.t = 0.5 * (a.t + T.t);
        } else if (next > b.t) {
            if (steps == 1 || steps > 3)
                return false;
            T.t = 0.5 * (T.t + b.t);
        } else {
            T.t = next;
        }
    } while (steps < 10 && std::fabs(step) > 1e-7);
    // The loop also ends after ten steps or on a NaN step; neither counts as convergence.
    if (!(std::fabs(step) <= 1e-7))
        return false;
    // Step onto the regular side of the cusp.
    const double h = std::fabs(step) > path_tol_base() ? std::fabs(step) : path_tol_base();
    // 1 + x k_c rises with t when x dk is positive, so the regular side lies ahead, otherwise
    // behind. The walk below moves by at least the base tolerance and fails if it leaves the
    // bracket.
    const double dir = x * dk > 0.0 ? 1.0 : -1.0;
    for (int32_t i = 0; i < kMaxRegularSteps; ++i) {
        if (T.t < a.t || T.t > b.t)
            return false;
        double e = 0.0;
        if (!offset_regularity(control, count, order, knots, c, x, &T, &e))
            return false;
        if (e >= 0.0) {
            *result = T;
            return true;
        }
        T.t += dir * h;
    }
    return false;
}

bool path_offset_cusp_bisect(const double* control, int32_t count, int32_t order, const double* knots, double c,
                             double x, const PathParam& a, const PathParam& b, PathParam* result)
{
    if (!result || !spline_args_ok(control, count, order, knots))
        return false;
    // Every search starts with its own visit count of zero.
    CuspSearch s{control, count, order, knots, c, x, 0};
    return cusp_bisect(s, a, b, result, 0);
}

// Splits [start, end] into the ranges where 1 + curvature * (offset + extra) is not negative.
// Between neighbouring curvature extremes this value is monotone and changes sign at most once, so
// testing it at the marks is enough; they must be in ascending order. The answer is the length of
// the whole list, including entries it held before.
int32_t path_offset_valid_ranges(const double* control, int32_t count, int32_t order, const double* knots,
                                 double offset, const PathMark* marks, int32_t mark_count, const PathParam& start,
                                 const PathParam& end, double extra, PathList* result)
{
    if (!result)
        return 0;
    if (!control || !knots || order < 1 || order > kMaxOrder || count < order)
        return result->count;
    const double d = offset + extra;
    const double tol = path_tol_base();

    // prev is the last tested parameter and valid its state; open is the start of the current
    // range and has meaning only while valid is true.
    PathParam prev = start;
    bool valid = offset_regularity(control, count, order, knots, d, &prev) >= 0.0;
    PathParam open = prev;
    for (int32_t i = 0; marks && i < mark_count; ++i) {
        if (marks[i].t < start.t)
            continue;
        if (marks[i].t > end.t)
            break;
        PathParam pm{marks[i].t, marks[i].span};
        const double g = offset_regularity(control, count, order, knots, d, &pm);
        // The tolerance keeps an extreme that merely touches zero from splitting a range. With d =
        // -2, curvature 0.25 gives 0.5 (regular) and curvature 1 gives -1, so the range closes at
        // the cusp between them; a later 0.25 opens a new one.
        if (valid && g < -tol) {
            const PathParam root = cusp_between(control, count, order, knots, offset, extra, prev, pm, true);
            append_range(result, open, root);
            valid = false;
        } else if (!valid && g > tol) {
            open = cusp_between(control, count, order, knots, offset, extra, prev, pm, false);
            valid = true;
        }
        prev = pm;
    }
    // The stretch after the last mark may still hold one change of sign. Here the test is against
    // zero without the tolerance, so a range still open at a value of exactly zero also goes
    // through the cusp search.
    PathParam pe = end;
    const double ge = offset_regularity(control, count, order, knots, d, &pe);
    if (valid) {
        PathParam close = end;
        if (ge <= 0.0)
            close = cusp_between(control, count, order, knots, offset, extra, prev, pe, true);
        append_range(result, open, close);
    } else if (ge > 0.0) {
        // The curve became regular again after the last mark, which leaves one final range from
        // the cusp to the end.
        const PathParam root = cusp_between(control, count, order, knots, offset, extra, prev, pe, false);
        append_range(result, root, end);
    }
    return result->count;
}
