/*
 * Works on polynomials in Bernstein form over [0, 1]: finds their roots, builds product
 * polynomials and bounds ratios of control values. Root finding sends up to three coefficients to
 * closed formulas; longer ones are isolated by counting sign changes, refining with Newton and
 * splitting the coefficients, left part before right. Records therefore reach the list in rising
 * order of u, and the adding functions depend on that, since they compare a new record with the
 * tail alone. A last pass over the new records looks at the sign on both sides of each stretch
 * where the polynomial vanishes. The product functions combine coefficients with binomial weights
 * and divide by the binomials of the result's degree.
 */
#include "core/geometry/path/curve/PathBernstein.h"

#include <cmath>
#include <new>
#include <vector>

#include "core/geometry/path/base/PathNumeric.h"
#include "core/geometry/path/base/PathRoots.h"
#include "core/geometry/path/curve/PathSplineEval.h"
#include "core/geometry/path/base/PathTolerance.h"

namespace {

// Degrees beyond this only come from corrupt records.
constexpr int32_t kMaxCoeffs = 1024;
// Subdivision depth of the root isolation. Each level at least halves the
// interval or splits at a root; real polynomials need far fewer levels, the
// limit stops runaway recursion on non-finite coefficients.
constexpr int32_t kMaxIsolateDepth = 64;

// Looks at the tail only, which is enough to find a duplicate as long as records are added in
// rising u. The list must hold nothing but PathBernsteinRoot records.
PathBernsteinRoot* last_root(const PathList* list)
{
    if (!list || !list->tail)
        return nullptr;
    return static_cast<PathBernsteinRoot*>(list->tail->data);
}

bool append_record(PathList* list, double u, double end, int32_t mult)
{
    void* mem = path_mem_alloc(sizeof(PathBernsteinRoot));
    if (!mem)
        return false;
    auto* rec = new (mem) PathBernsteinRoot{u, end, mult};
    // A record the list did not take still belongs to this function, so its memory is given back
    // here.
    if (!path_list_append(list, rec)) {
        path_mem_free(mem);
        return false;
    }
    return true;
}

// The whole polynomial and its derivatives (value, first, second) at u.
struct Poly {
    // Borrowed, not copied: the m coefficients (degree m - 1) must outlive this record.
    const double* c;
    int32_t m;

    void eval(double u, double* f, double* f1, double* f2 = nullptr) const
    {
        double out[3] = {0.0, 0.0, 0.0};
        path_casteljau_derivs(c, m, 1, u, f2 ? 2 : 1, out);
        *f = out[0];
        *f1 = out[1];
        if (f2)
            *f2 = out[2];
    }
    double value(double u) const
    {
        double out[1];
        path_casteljau_derivs(c, m, 1, u, 0, out);
        return out[0];
    }
};

// Outcome of a refinement: a root (mult >= 1, or PATH_ROOT_STRETCH for a point
// where the polynomial and its first two derivatives vanish) or none.
struct Refined {
    int32_t mult;  // 0: no root
    double u;
};

// Newton with a multiplicity estimate on [lo, hi] from g.
Refined multiplicity_search(const Poly& p, double lo, double hi, double g)
{
    const double bt = path_tol_base();
    const double pt = path_tol_point();
    // Stays -1 until a first estimate exists. A start point that is already flat and zero returns
    // it, and isolate then treats the point as found but passes no end zeros to the halves.
    int32_t result = -1;
    double prev_e = -1.0;
    double prev_step = 1.0;
    double u = g;
    for (int32_t step = 0; step < 10; ++step) {
        double f = 0.0, f1 = 0.0, f2 = 0.0;
        p.eval(u, &f, &f1, &f2);
        if (!std::isfinite(f) || !std::isfinite(f1) || !std::isfinite(f2))
            return Refined{0, u};
        // The estimate below divides by both derivatives, so a point where either is near zero has
        // to be settled here.
        if (!(std::fabs(f1) > bt) || !(std::fabs(f2) > bt)) {
            // A flat point: a root only when the polynomial vanishes here.
            if (std::fabs(f) > bt)
                return Refined{0, u};
            return Refined{result, u};
        }
        // Near a k-fold root at distance d, f/f1 is about d/k and f1/f2 about d/(k-1), so e tends
        // to k. A triple root gives (d/3) / (d/2) = 2/3 and e = 1 / (1 - 2/3) = 3.
        const double e = 1.0 / (1.0 - (f / f1) / (f1 / f2));
        // The estimate stopped settling: the current point counts as a root
        // only when the polynomial vanishes there.
        if (!std::isfinite(e) || (std::fabs(prev_step) <= 1e-8 && std::fabs(e - prev_e) >= 0.2))
            return Refined{std::fabs(f) > pt ? 0 : (result > 0 ? result : 1), u};
        result = static_cast<int32_t>(e + 0.5);
        // A plain Newton step covers only 1/k of the way to a k-fold root; the factor e makes up
        // for it: d/3 times 3 is the whole distance.
        const double s = -(f / f1) * e;
        u += s;
        // Unlike newton_refine, which gives up on leaving the interval, this search is held at its
        // end and goes on.
        if (u < lo)
            u = lo;
        if (u > hi)
            u = hi;
        if (std::fabs(s) <= bt) {
            if (result < 1) {
                // The estimate lost its meaning; the point still counts when
                // the polynomial vanishes there.
                double fv = p.value(u);
                return Refined{std::fabs(fv) <= pt ? 1 : 0, u};
            }
            return Refined{result, u};
        }
        prev_e = e;
        prev_step = s;
    }
    // Ten steps without settling count as no root; the caller then splits the interval and tries
    // again on the parts.
    return Refined{0, u};
}

// Newton refinement on [lo, hi] from g; a failure leaves the split point at
// the middle of the interval (the caller's default).
Refined newton_refine(const Poly& p, double lo, double hi, double g)
{
    const double bt = path_tol_base();
    const double pt = path_tol_point();
    double u = g;
    double prev_f = 0.0;
    double prev_u = g;
    for (int32_t step = 0; step < 10; ++step) {
        double f = 0.0, f1 = 0.0;
        p.eval(u, &f, &f1);
        if (!std::isfinite(f) || !std::isfinite(f1))
            return Refined{0, u};
        // The absolute value has to fall or stay equal from step to step; the first step has
        // nothing to compare with.
        if (step >= 1 && std::fabs(f) > prev_f) {
            // Diverging: the previous point is the root when it was close enough.
            if (prev_f <= pt)
                return Refined{1, prev_u};
            return Refined{0, u};
        }
        // A flat slope with a value near zero points to a multiple root, where plain Newton is
        // slow and f / f1 unreliable, so the multiplicity search takes over from this point.
        if (!(std::fabs(f1) > pt)) {
            if (std::fabs(f) > pt)
                return Refined{0, u};
            return multiplicity_search(p, lo, hi, u);
        }
        const double s = -f / f1;
        const double next = u + s;
        // The polynomial is the whole one, so a step can run towards a root of another interval;
        // that root is left to the call that covers it.
        if (next > hi || next < lo)
            return Refined{0, u};
        if (std::fabs(s) <= bt)
            return Refined{1, next};
        prev_f = std::fabs(f);
        prev_u = u;
        u = next;
    }
    return Refined{0, u};
}

// Records a refined root; answers 1 when a record was appended.
int32_t record_root(PathList* list, const Refined& r)
{
    // A flat zero point is stored as a stretch of no length, which path_bernstein_add_stretch can
    // join to a stretch that ends there or lengthen later.
    if (r.mult == PATH_ROOT_STRETCH)
        return path_bernstein_add_stretch(list, r.u, r.u) ? 1 : 0;
    return path_bernstein_add_root(list, r.u, r.mult);
}

// What stays the same through the recursion. Newton runs on the whole polynomial and only the sign
// counts use the split coefficients, so rounding from repeated splits does not shift a refined
// root.
struct Isolation {
    Poly whole;
    PathList* list;
};

// Appends the roots inside [a, b] in rising order and answers how many records were new. c holds
// the m coefficients of the part on [a, b]. z0 and z1 are the numbers of coefficients at its two
// ends that count as zero, because the roots at a and b are recorded by the caller.
int32_t isolate(const Isolation& iso, const double* c, double a, double b, int32_t z0, int32_t z1, int32_t depth)
{
    const int32_t m = iso.whole.m;
    // The end zeros cover all coefficients, so the polynomial vanishes on the whole interval. A
    // stretch joined to the one before it counts as 0, since no record was added.
    if (z0 + z1 >= m)
        return path_bernstein_add_stretch(iso.list, a, b) ? 1 : 0;
    if (depth > kMaxIsolateDepth || !(b > a))
        return 0;

    // Sign changes between consecutive non-zero coefficients (Descartes).
    int32_t changes = 0;
    int32_t s = -1;
    double jump = -1.0;
    int32_t last = -1;
    // The known end zeros are left out; their rounding residue could otherwise show up as sign
    // changes and bring the end roots back.
    for (int32_t i = z0; i <= m - 1 - z1; ++i) {
        if (c[i] == 0.0 || !std::isfinite(c[i]))
            continue;
        // s is the later coefficient of the largest jump across zero, the likeliest place for a
        // crossing.
        if (last >= 0 && ((c[last] > 0.0) != (c[i] > 0.0))) {
            ++changes;
            const double j = std::fabs(c[i] - c[last]);
            if (j > jump) {
                jump = j;
                s = i;
            }
        }
        last = i;
    }
    // Without a sign change the coefficients lie on one side of zero, and so does the polynomial
    // inside the interval.
    if (changes == 0)
        return 0;

    // Coefficient i belongs to the parameter a + (b - a) i / (m - 1), and the start lies halfway
    // between s - 1 and s. With m = 5 on [0, 1] and s = 2 that is 1.5 / 4 = 0.375.
    const double g = a + (b - a) * (s - 0.5) / (m - 1);
    Refined r{0, 0.0};
    // A single change means exactly one root, so Newton fits. Several changes that remain in an
    // interval no longer than 0.001 suggest one multiple root rather than separate ones.
    if (changes == 1 || b - a > 0.001)
        r = newton_refine(iso.whole, a, b, g);
    else
        r = multiplicity_search(iso.whole, a, b, g);
    if (r.mult != 0 && !(r.u >= a && r.u <= b))
        r.mult = 0;
    // One sign change allows one root only, so nothing is left to isolate. With more changes the
    // interval is split even after a root was found.
    if (changes == 1 && r.mult != 0)
        return record_root(iso.list, r);

    double x = (a + b) / 2.0;
    int32_t k = 0;
    bool root_at_end = false;
    if (r.mult != 0) {
        // The relative place of the root decides whether to split there; within 1e-9 of an end one
        // part would have almost no width.
        const double rel = (r.u - a) / (b - a);
        if (rel > 1e-9 && rel < 1.0 - 1e-9) {
            x = r.u;
            // A polynomial of degree m - 1 has no root of higher multiplicity.
            k = r.mult > 0 ? (r.mult < m - 1 ? r.mult : m - 1) : 0;
        } else {
            // A root at an interval end: split in the middle so that the
            // remaining roots are still isolated; the end root is recorded
            // at its place in the order.
            root_at_end = true;
        }
    }

    // The two parts share their middle coefficient: with m = 4 there are 7 values, 0 to 3 for the
    // left part and 3 to 6 for the right.
    std::vector<double> halves(static_cast<std::size_t>(2 * m - 1));
    path_bezier_split(c, m, 1, (x - a) / (b - a), halves.data());
    if (r.mult == 0) {
        // The middle itself may be a root (a multiple one defeats Newton):
        // its multiplicity is the number of coefficients that vanish there.
        const double pt = path_tol_point();
        int32_t zl = 0, zr = 0;
        while (zl < m - 1 && std::fabs(halves[m - 1 - zl]) <= pt)
            ++zl;
        while (zr < m - 1 && std::fabs(halves[m - 1 + zr]) <= pt)
            ++zr;
        // The shared coefficient begins both counts. The smaller one is taken, so that neither
        // part is told of more zeros than it has: 3 on the left and 2 on the right give 2.
        if (zl > 0 && zr > 0) {
            r = Refined{zl < zr ? zl : zr, x};
            k = r.mult;
        }
    }
    int32_t count = 0;
    // Left part, split root, right part is the order that keeps the list sorted. A root at a goes
    // in before everything else and a root at b after it; if a neighbouring interval has already
    // recorded it, the tail check drops it.
    if (root_at_end && r.u <= x)
        count += record_root(iso.list, r);
    // k is the number of end zeros at x for both parts, so that neither isolates the split root
    // again.
    count += isolate(iso, halves.data(), a, x, z0, k, depth + 1);
    if (r.mult != 0 && !root_at_end)
        count += record_root(iso.list, r);
    count += isolate(iso, halves.data() + (m - 1), x, b, k, z1, depth + 1);
    if (root_at_end && r.u > x)
        count += record_root(iso.list, r);
    return count;
}

// Classifies the stretch records appended after `before` (null: the whole list).
void classify_stretches(const Poly& p, PathList* list, PathNode* before)
{
    // Starts at the first record of this call; what was in the list before is not taken as a
    // neighbour.
    PathNode* first = before ? before->next : list->head;
    PathNode* prev = nullptr;
    for (PathNode* node = first; node; node = node->next) {
        auto* rec = static_cast<PathBernsteinRoot*>(node->data);
        if (rec && rec->mult < 0) {
            // The sign before the stretch is read midway between the previous record and this one,
            // where no other recorded root interferes. Without a previous record the first
            // coefficient serves, which is the value at u = 0.
            double v0 = p.c[0];
            if (prev) {
                const auto* pr = static_cast<const PathBernsteinRoot*>(prev->data);
                const double from = pr->mult < 0 ? pr->end : pr->u;
                v0 = p.value((from + rec->u) / 2.0);
            }
            double v1 = p.c[p.m - 1];
            if (node->next && node->next->data) {
                const auto* nx = static_cast<const PathBernsteinRoot*>(node->next->data);
                v1 = p.value((rec->end + nx->u) / 2.0);
            }
            // Equal signs mean the polynomial touches zero along the stretch without crossing it;
            // otherwise the mark stays as it was.
            if ((v0 > 0.0) == (v1 > 0.0))
                rec->mult = PATH_ROOT_STRETCH_SAME;
        }
        prev = node;
    }
}

int32_t add_low_degree_roots(PathList* list, int32_t n, const double* roots, const int32_t* mult)
{
    const double bt = path_tol_base();
    int32_t added = 0;
    for (int32_t i = 0; i < n; ++i) {
        double u = roots[i];
        // A root that lies outside [0, 1] by no more than the base tolerance is moved to the end;
        // one further out is dropped.
        if (u < -bt || u > 1.0 + bt)
            continue;
        u = u < 0.0 ? 0.0 : (u > 1.0 ? 1.0 : u);
        added += path_bernstein_add_root(list, u, mult[i] > 0 ? mult[i] : 1);
    }
    return added;
}

}  // namespace

// ---------------------------------------------------------------------------
// Root records
// ---------------------------------------------------------------------------

int32_t path_bernstein_add_root(PathList* list, double u, int32_t mult)
{
    // Answers 1 for a new record, and 0 for a null list, a failed allocation or a root at the
    // place of the last record, whose multiplicity then stays unchanged.
    if (!list)
        return 0;
    const double bt = path_tol_base();
    if (const PathBernsteinRoot* last = last_root(list)) {
        if (last->mult >= 1 && std::fabs(last->u - u) <= bt)
            return 0;
        if (last->mult < 0 && std::fabs(last->end - u) <= bt)
            return 0;
    }
    return append_record(list, u, u, mult) ? 1 : 0;
}

// True only when a new record was appended. Joining the last record also answers false, so callers
// that add up the results count records, not calls.
bool path_bernstein_add_stretch(PathList* list, double start, double end)
{
    if (!list)
        return false;
    const double bt = path_tol_base();
    if (PathBernsteinRoot* last = last_root(list)) {
        // A stretch that begins where the last one ends lengthens it; its end only moves up.
        if (last->mult < 0 && std::fabs(last->end - start) <= bt) {
            if (end > last->end)
                last->end = end;
            return false;
        }
        // A root at the start of the stretch becomes the stretch itself: a root at 0.25 followed
        // by 0.25 to 0.5 leaves one record with u = 0.25 and end = 0.5.
        if (last->mult >= 1 && std::fabs(last->u - start) <= bt) {
            last->mult = PATH_ROOT_STRETCH;
            last->end = end > last->u ? end : last->u;
            return false;
        }
    }
    return append_record(list, start, end, PATH_ROOT_STRETCH);
}

// ---------------------------------------------------------------------------
// Roots
// ---------------------------------------------------------------------------

int32_t path_bernstein_roots(const double* coeffs, int32_t m, PathList* list)
{
    if (!coeffs || !list || m < 1 || m > kMaxCoeffs)
        return 0;
    const double pt = path_tol_point();
    // A constant near zero answers -1 and adds no record. With four or more coefficients a
    // vanishing polynomial is recorded as a stretch over [0, 1] instead, so callers must handle
    // both.
    if (m == 1)
        return std::fabs(coeffs[0]) <= pt ? -1 : 0;
    if (m == 2) {
        double root = 0.0;
        int32_t mult = 0;
        // As c0 + (c1 - c0) u: the coefficients 1 and -3 give 1 - 4u, with its root at 0.25.
        const int32_t n = path_roots_linear(coeffs[1] - coeffs[0], coeffs[0], &root, &mult);
        if (n < 0)
            return -1;
        return add_low_degree_roots(list, n, &root, &mult);
    }
    if (m == 3) {
        double roots[2] = {0.0, 0.0};
        int32_t mult[2] = {0, 0};
        const int32_t n = path_roots_bernstein2(coeffs[0], coeffs[1], coeffs[2], roots, mult);
        if (n < 0)
            return -1;
        return add_low_degree_roots(list, n, roots, mult);
    }

    // The number of leading coefficients near zero is the multiplicity of the root at u = 0: (0,
    // 0, 1, 2) has a double root there. The trailing ones tell the same for u = 1.
    int32_t z0 = 0;
    while (z0 < m && std::fabs(coeffs[z0]) <= pt)
        ++z0;
    if (z0 == m)
        return path_bernstein_add_stretch(list, 0.0, 1.0) ? 1 : 0;
    int32_t z1 = 0;
    while (z1 < m && std::fabs(coeffs[m - 1 - z1]) <= pt)
        ++z1;

    // Must be read before the first append, as classify_stretches starts after this node; null
    // stands for a list that was empty.
    PathNode* before = list->tail;
    int32_t count = 0;
    // The root at 0 goes in before the isolation and the root at 1 after it, to keep the order the
    // duplicate checks need.
    if (z0 > 0)
        count += path_bernstein_add_root(list, 0.0, z0);
    Isolation iso{Poly{coeffs, m}, list};
    count += isolate(iso, coeffs, 0.0, 1.0, z0, z1, 0);
    if (z1 > 0)
        count += path_bernstein_add_root(list, 1.0, z1);
    // Comes last, because the sign after a stretch is sampled between it and the record that
    // follows.
    classify_stretches(iso.whole, list, before);
    return count;
}

// ---------------------------------------------------------------------------
// Product polynomials
// ---------------------------------------------------------------------------

void path_bernstein_dot2(const PathPoint* A, int32_t p, const PathPoint* B, int32_t q, double* out)
{
    if (!A || !B || !out || p < 1 || q < 1 || p > kMaxCoeffs || q > kMaxCoeffs)
        return;
    // The degrees p - 1 and q - 1 add up, so out needs room for p + q - 1 values. s is at least p
    // and q, so one table of s rows serves all three degrees.
    const int32_t s = p + q - 1;
    std::vector<double> binom(static_cast<std::size_t>(s) * s, 0.0);
    path_binomials(s, binom.data());
    auto C = [&](int32_t r, int32_t k) { return binom[static_cast<std::size_t>(r) * s + k]; };
    for (int32_t i = 0; i < s; ++i)
        out[i] = 0.0;
    // For two linear inputs (p = q = 2) the middle coefficient collects A0.B1 and A1.B0 and is
    // then divided by C(2, 1) = 2.
    for (int32_t j = 0; j < p; ++j)
        for (int32_t k = 0; k < q; ++k)
            out[j + k] += C(p - 1, j) * C(q - 1, k) * (A[j].x * B[k].x + A[j].y * B[k].y);
    for (int32_t i = 0; i < s; ++i)
        out[i] /= C(s - 1, i);
}

// Computes x'w - xw' and y'w - yw' for n homogeneous points (x, y, w), the numerator of the
// derivative of the rational curve; the division by w^2 is left out. For n = 2 the single result
// is (x1 w0 - x0 w1, y1 w0 - y0 w1). out needs room for 2n - 3 vectors.
void path_bernstein_hodograph(const double* P, int32_t n, PathPoint* out)
{
    if (!P || !out || n < 2 || n > kMaxCoeffs)
        return;
    const int32_t s = 2 * n - 3;  // coefficients, degree 2n - 4
    // For n = 2, s is only 1 while row n - 1 is still needed, hence the larger of the two.
    const int32_t rows = n > s ? n : s;
    std::vector<double> binom(static_cast<std::size_t>(rows) * rows, 0.0);
    path_binomials(rows, binom.data());
    auto C = [&](int32_t r, int32_t k) { return binom[static_cast<std::size_t>(r) * rows + k]; };
    for (int32_t i = 0; i < s; ++i)
        out[i] = PathPoint{0.0, 0.0};
    // The pairs (j, k) and (k, j) fold into one term with the factor j - k, and equal indices
    // cancel. The highest index reached is (n - 1) + (n - 2) - 1 = s - 1.
    for (int32_t j = 1; j < n; ++j) {
        const double* pj = P + 3 * j;
        for (int32_t k = 0; k < j; ++k) {
            const double* pk = P + 3 * k;
            const double f = C(n - 1, j) * C(n - 1, k) * (j - k);
            out[j + k - 1].x += f * (pj[0] * pk[2] - pk[0] * pj[2]);
            out[j + k - 1].y += f * (pj[1] * pk[2] - pk[1] * pj[2]);
        }
    }
    for (int32_t i = 0; i < s; ++i) {
        const double c = C(s - 1, i);
        out[i].x /= c;
        out[i].y /= c;
    }
}

// The cross product of the polynomial curve A with its own derivative, folded over index pairs as
// in the hodograph; for n = 2 it is the constant A0 x A1. out needs room for 2n - 3 values.
void path_bernstein_cross(const PathPoint* A, int32_t n, double* out)
{
    if (!A || !out || n < 2 || n > kMaxCoeffs)
        return;
    const int32_t s = 2 * n - 3;
    const int32_t rows = n > s ? n : s;
    std::vector<double> binom(static_cast<std::size_t>(rows) * rows, 0.0);
    path_binomials(rows, binom.data());
    auto C = [&](int32_t r, int32_t k) { return binom[static_cast<std::size_t>(r) * rows + k]; };
    for (int32_t i = 0; i < s; ++i)
        out[i] = 0.0;
    for (int32_t i = 1; i < n; ++i)
        for (int32_t j = 0; j < i; ++j)
            out[i + j - 1] += C(n - 1, j) * C(n - 1, i) * (i - j) * (A[j].x * A[i].y - A[j].y * A[i].x);
    for (int32_t i = 0; i < s; ++i)
        out[i] /= C(s - 1, i);
}

// ---------------------------------------------------------------------------
// Ratio bounds
// ---------------------------------------------------------------------------

namespace {

// Scans (value, weight) pairs for the largest or smallest quotient. A weight below the base
// tolerance, or a NaN, ends the scan with false and leaves the outputs untouched.
bool ratio_scan(const double* pairs, int32_t count, bool want_max, double* extreme, int32_t* index)
{
    if (!pairs || !extreme || !index || count < 1)
        return false;
    const double bt = path_tol_base();
    double best = 0.0;
    int32_t at = 0;
    for (int32_t i = 0; i < count; ++i) {
        const double w = pairs[2 * i + 1];
        if (!(w >= bt))
            return false;
        const double r = pairs[2 * i] / w;
        const bool last = i == count - 1;
        // On a tie the earlier index stays, except that the last pair wins: for the maximum, the
        // ratios 3, 3, 1 give index 0 and 3, 1, 3 give index 2.
        const bool take = i == 0 || (want_max ? (r > best || (last && r == best)) : (r < best || (last && r == best)));
        if (take) {
            best = r;
            at = i;
        }
    }
    *extreme = best;
    *index = at;
    return true;
}

}  // namespace

bool path_bernstein_ratio_max(const double* pairs, int32_t count, double* extreme, int32_t* index)
{
    return ratio_scan(pairs, count, true, extreme, index);
}

bool path_bernstein_ratio_min(const double* pairs, int32_t count, double* extreme, int32_t* index)
{
    return ratio_scan(pairs, count, false, extreme, index);
}

// ---------------------------------------------------------------------------
// Start of a crossing search
// ---------------------------------------------------------------------------

int32_t path_coord_start_param(const double* poly, int32_t n, int32_t stride, int32_t coord, double* range,
                               int32_t* extremes, double* u)
{
    // A failure answers -2; once u is known to be non-null it is set to 0.5, so it holds a value
    // inside the range on every later return.
    if (!u)
        return -2;
    *u = 0.5;
    if (!poly || !range || !extremes || n < 1 || stride < 1 || coord < 0 || coord >= stride)
        return -2;
    const int32_t code = path_bez_monotone(poly, n, stride, coord);
    double mn = 0.0, mx = 0.0;
    int32_t imn = 0, imx = 0;
    if (!path_bez_coord_range(poly, n, stride, coord, code, &mn, &imn, &mx, &imx))
        return -2;
    range[0] = mn;
    range[1] = mx;
    extremes[0] = imn;
    extremes[1] = imx;
    // A monotone coordinate keeps the start at 0.5 and answers its direction, 1 or -1.
    if (code != 0)
        return code;
    if (n < 2)
        return 0;
    // |2i - (n - 1)| is twice the index distance from the middle; the extreme nearer to it is
    // taken, the maximum on a tie. With n = 5, imx = 1 and imn = 4 the distances are 2 and 4, so
    // the start is 1 / 4.
    const int32_t i = std::abs(2 * imx - n + 1) <= std::abs(2 * imn - n + 1) ? imx : imn;
    double s = static_cast<double>(i) / (n - 1);
    // Held within 0.1 to 0.9, so that an extreme at an end control point does not put the start on
    // the end itself.
    if (s < 0.1)
        s = 0.1;
    if (s > 0.9)
        s = 0.9;
    *u = s;
    return 0;
}

// Answers 1 for rising, -1 for falling and 0 otherwise, which includes a constant coordinate, bad
// arguments and a weight not above the base tolerance.
int32_t path_bez_monotone(const double* poly, int32_t n, int32_t stride, int32_t coord)
{
    if (!poly || n < 1 || stride < 1 || coord < 0 || coord >= stride)
        return 0;
    const double bt = path_tol_base();
    const double pt = path_tol_point();
    // A control point is stride coordinates followed by its weight: stride 2 means (X, Y, W), with
    // point i at 3i.
    const int32_t rec = stride + 1;
    auto value = [&](int32_t i, double* v) {
        const double w = poly[static_cast<std::size_t>(i) * rec + stride];
        if (!(w > bt))
            return false;
        *v = poly[static_cast<std::size_t>(i) * rec + coord] / w;
        return true;
    };
    double prev = 0.0;
    if (!value(0, &prev))
        return 0;
    int32_t dir = 0;
    for (int32_t i = 1; i < n; ++i) {
        double v = 0.0;
        if (!value(i, &v))
            return 0;
        const double diff = v - prev;
        // A step within the point tolerance has no direction and does not break a run; each step
        // is measured from the control value just before it.
        if (std::fabs(diff) > pt) {
            const int32_t sgn = diff > 0.0 ? 1 : -1;
            if (dir == 0)
                dir = sgn;
            else if (sgn != dir)
                return 0;
        }
        prev = v;
    }
    return dir;
}

bool path_bez_coord_range(const double* poly, int32_t n, int32_t stride, int32_t coord, int32_t code, double* min,
                          int32_t* imin, double* max, int32_t* imax)
{
    if (!poly || !min || !imin || !max || !imax || n < 1 || stride < 1 || coord < 0 || coord >= stride)
        return false;
    const double bt = path_tol_base();
    const int32_t rec = stride + 1;
    std::vector<double> v(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const double w = poly[static_cast<std::size_t>(i) * rec + stride];
        // Both indices name the offending point, while min and max stay unwritten.
        if (!(w > bt)) {
            *imin = *imax = i;
            return false;
        }
        v[i] = poly[static_cast<std::size_t>(i) * rec + coord] / w;
    }
    // The code is taken on trust and the ends are used without a scan, so it must come from
    // path_bez_monotone for the same points and coordinate.
    if (code == 1 || code == -1) {
        const int32_t lo = code == 1 ? 0 : n - 1;
        const int32_t hi = code == 1 ? n - 1 : 0;
        *min = v[lo];
        *imin = lo;
        *max = v[hi];
        *imax = hi;
        return true;
    }
    *min = *max = v[0];
    *imin = *imax = 0;
    // Strict comparisons keep the first index among equal values. As all weights are positive, the
    // range of the control values also encloses the curve.
    for (int32_t i = 1; i < n; ++i) {
        if (v[i] < *min) {
            *min = v[i];
            *imin = i;
        }
        if (v[i] > *max) {
            *max = v[i];
            *imax = i;
        }
    }
    return true;
}
