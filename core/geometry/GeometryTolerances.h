// Every tolerance of the geometry and of the entity model, by name, in one
// place: the fixed ones below, and the one settable length tolerance that all
// length comparisons read. The path library's three tolerances are its own
// process-wide values (path/base/PathTolerance.h, below this folder, which sets
// and reads them); they are included here so that this header is the one to read.
#pragma once

#include "core/geometry/path/base/PathTolerance.h"

namespace geometry_tol {

// Lengths, coordinates and matrix entries closer than this are equal; the
// model refuses lengths and sweeps below it in constructions and clean-up.
inline constexpr double kLength = 1e-7;
// The settable length tolerance is never read below this.
inline constexpr double kMinLength = 1e-6;
// Two computations of one value that differ by no more than this share of the
// magnitudes involved differ by rounding alone.
inline constexpr double kRoundingShare = 1e-13;
// Slack of a point-on-segment test and of a segment parameter at its ends.
inline constexpr double kOnSegment = 1e-9;
// The largest segment parameter still taken as lying on it (1 plus the slack).
inline constexpr double kParamEnd = 1.000000001;
// A 3D vector shorter than this in every coordinate counts as null (and one
// shorter than this in length is not normalised).
inline constexpr double kNullVector = 1e-10;
// Two views whose corners moved by less than this share of the larger view's
// size in all are one view for the zoom history.
inline constexpr double kSameViewRatio = 0.05;
// The largest coordinate, length or tangent a drawing holds: beyond it doubles
// no longer resolve the length tolerance. The drawing file's reader refuses
// larger values as damage, so they are refused where they enter the drawing
// and never written.
inline constexpr double kLargestCoordinate = 1e12;

// Whether v is a finite value within the stored range (NaN is not).
inline constexpr bool IsStorableCoordinate(double v)
{
    return v >= -kLargestCoordinate && v <= kLargestCoordinate;
}

}  // namespace geometry_tol

// The hot-wire cutting path engine.
namespace hotwire_tol {

// Points of a path closer than this are one point.
inline constexpr double kSamePoint = 1e-7;
// Path elements whose ends meet within this chain into one route.
inline constexpr double kChain = 0.5;
// Two parts are the same shape when their boundaries match within this.
inline constexpr double kSameShape = 0.5;
// A candidate this close to a junction or start point already taken is used.
inline constexpr double kUsedPoint = 0.1;
// A candidate replaces the dwell point found so far only when nearer by this.
inline constexpr double kDwellImprovement = 0.01;
// A turn between two segments sharper than this (radians, 0.24 pi) is a corner.
inline constexpr double kCornerTurn = 0.7539822368615503;
// A dragged start point within this of a contour's end is put this far before it.
inline constexpr double kEndClearance = 1.0;
// The cutting tolerance when the options store has none.
inline constexpr double kDefaultCutting = 0.1;

}  // namespace hotwire_tol

// The program-wide length tolerance: one double that all code reads. It is 0.0
// until a drawing sets it: opening a drawing, activating a drawing's window and
// confirming the units of a drawing make it that drawing's precision (never
// below 1e-6, SetLengthToleranceFrom). Long operations that need another value
// save, set and restore it. User-interface thread only: a worker thread reads
// a value of its own (ThreadLengthTolerance).
extern double LengthTolerance;

// The length tolerance this thread reads: LengthTolerance, unless a
// ThreadLengthTolerance alive on the thread has given it one of its own.
extern thread_local constinit const double* g_length_tol_active;

// Makes a drawing's precision the program-wide length tolerance; a precision
// not above the floor (or not finite) gives the floor.
void SetLengthToleranceFrom(double precision);

// The length tolerance of this thread as it was set (0.0 while no drawing has
// set it), to hand to a worker thread.
inline double ThreadLengthToleranceValue()
{
    return *g_length_tol_active;
}

// The length tolerance as the model reads it: this thread's value, or its
// floor while no drawing has set it yet (std::max written out, to keep this
// header light).
inline double ModelLengthTolerance()
{
    const double t = *g_length_tol_active;
    return t < geometry_tol::kMinLength ? geometry_tol::kMinLength : t;
}

// The calling thread's own length tolerance for the life of the object:
// ModelLengthTolerance() on this thread reads value until the object goes,
// then what the thread read before. Nothing another thread does to
// LengthTolerance meanwhile reaches this thread, and this thread touches
// nothing another one reads. A worker thread that runs model code holds one,
// with the value of the thread that set it to work. Nests; lives on one thread.
class ThreadLengthTolerance {
public:
    explicit ThreadLengthTolerance(double value) : own_(value), previous_(g_length_tol_active)
    {
        g_length_tol_active = &own_;
    }
    ~ThreadLengthTolerance() { g_length_tol_active = previous_; }

    ThreadLengthTolerance(const ThreadLengthTolerance&) = delete;
    ThreadLengthTolerance& operator=(const ThreadLengthTolerance&) = delete;

private:
    double own_;
    const double* previous_;
};
