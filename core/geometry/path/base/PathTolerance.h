// The three process-wide tolerances of the path library.
//
//   base  - parameter and length comparisons (equal parameters, span bounds,
//           zero lengths and denominators, weights, angle wrap-around)
//   point - coordinate comparisons (coincident points per axis, box margins,
//           zero vectors and radii); always base x point factor
//   fine  - one spline routine of the curve analysis; always base x 0.01
//
// Values when the program is loaded: 1e-12, 1e-11, 1e-14. The application calls
// path_tol_startup() (factor 1000, base 1e-8). A computation that needs another
// precision saves, sets and restores them; PathToleranceScope does that.
// Plain globals without locks: one thread uses the library at a time.
#pragma once

struct PathTolerances {
    double base;
    double point;
    double fine;
};

// Library routines read the values directly (path_tol_base() ...).
extern PathTolerances g_path_tol;

inline double path_tol_base()
{
    return g_path_tol.base;
}
inline double path_tol_point()
{
    return g_path_tol.point;
}
inline double path_tol_fine()
{
    return g_path_tol.fine;
}

// New base b: point scales by b / old base (the factor survives), fine = b x 0.01.
// A base that is not a positive finite number is ignored.
void path_tol_set(double base);
// point = base x factor; base and fine unchanged. A factor that is not a
// positive finite number is ignored.
void path_tol_set_point_factor(double factor);
double path_tol_get();
// point / base.
double path_tol_get_point_factor();

// Start-up values: point factor 1000, then base 1e-8 (point 1e-5, fine 1e-10).
void path_tol_startup();

// Sizes the tolerances from a drawing's extents and its linear precision P:
// when the width or the height exceeds P the factor F is the largest absolute
// extent coordinate, else 1000; then factor F and base min(0.01 P / F, 1e-7).
// With only_if_factor_grows (the extents block of a drawing file being read)
// nothing changes unless the current factor is smaller than F. Returns true
// when the tolerances were set; false for that case, for non-finite input or a
// precision that is not positive.
bool path_tol_fit_extents(double left, double top, double right, double bottom, double precision,
                          bool only_if_factor_grows = false);

// Saves the point factor and the base; restores factor then base when it goes
// out of scope, which gives back all three values exactly.
class PathToleranceScope {
public:
    // Save only; the owner sets what it needs.
    PathToleranceScope();
    // Save, then set the point factor and the base (in this order).
    PathToleranceScope(double point_factor, double base);
    ~PathToleranceScope();

    PathToleranceScope(const PathToleranceScope&) = delete;
    PathToleranceScope& operator=(const PathToleranceScope&) = delete;

    double saved_base() const { return saved_base_; }
    double saved_point_factor() const { return saved_factor_; }

private:
    double saved_factor_;
    double saved_base_;
    PathTolerances saved_;
};
