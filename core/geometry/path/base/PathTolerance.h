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
//
// Every read and set goes to the calling thread's active record: the
// process-wide one (a plain global without locks, for the thread that set the
// program up), unless a PathThreadTolerances on that thread has given it a
// record of its own. A worker thread that runs the engine holds one for as
// long as it does: its scopes and the engine's own lowering of the base then
// touch nothing another thread reads.
#pragma once

struct PathTolerances {
    double base;
    double point;
    double fine;
};

// The process-wide record.
extern PathTolerances g_path_tol;
// The record this thread reads and sets: g_path_tol unless a
// PathThreadTolerances is alive on the thread.
extern thread_local constinit PathTolerances* g_path_tol_active;

// Library routines read the values directly (path_tol_base() ...).
inline double path_tol_base()
{
    return g_path_tol_active->base;
}
inline double path_tol_point()
{
    return g_path_tol_active->point;
}
inline double path_tol_fine()
{
    return g_path_tol_active->fine;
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

// The calling thread's own tolerances for the life of the object: a record
// of its own, started at the given point factor and base (as
// PathToleranceScope sets them), that every read and set on this thread uses
// until the object goes; then the thread's record before it is active again,
// untouched. Other threads see none of it. Nests; lives on one thread.
class PathThreadTolerances {
public:
    PathThreadTolerances(double point_factor, double base);
    // A record of its own holding exactly these values: a worker takes the
    // tolerances of the thread that set it to work (*g_path_tol_active there).
    explicit PathThreadTolerances(const PathTolerances& values);
    ~PathThreadTolerances();

    PathThreadTolerances(const PathThreadTolerances&) = delete;
    PathThreadTolerances& operator=(const PathThreadTolerances&) = delete;

private:
    PathTolerances own_;
    PathTolerances* previous_;
};
