#pragma once
// Plane polyline helpers of the TwistRot part: vertex lists of generator
// curves, crossings with horizontal and vertical lines, division by length.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/CRect2D.h"

#include <vector>

class CCurve;

namespace twistrot {

using Points = std::vector<CPoint2D>;

// Arcs of curves are made chords no farther than this from them.
inline constexpr double kFlattenTolerance = 0.001;

// The vertices of the curve, its arcs (and any other kind) made chords; empty
// for an empty curve.
Points FlatVertices(const CCurve& curve);
// The curve becomes the polyline through the points.
void SetPolyline(CCurve& curve, const Points& points);
CRect2D BoundsOf(const Points& points);
double PolylineLength(const Points& points);
// n points (at least 2) at equal lengths along the polyline, both ends included.
Points DividePolyline(const Points& points, int n);
// Vertices within tol of the line through their neighbours are dropped (ends kept).
Points RemoveCollinear(const Points& points, double tol);
// The same on a closed ring (no repeated last point).
Points RemoveCollinearRing(const Points& ring, double tol);
double SignedArea(const Points& ring);
// A counter-clockwise ring without its clockwise and collinear corners.
Points MakeConvex(const Points& ring, double tol);

// The crossings of the polyline with the horizontal y (or the vertical x), in
// order along it, each with its place: segment index + fraction.
struct Crossing {
    CPoint2D point;
    double place = 0.0;
};
std::vector<Crossing> CrossingsY(const Points& points, double y);
std::vector<Crossing> CrossingsX(const Points& points, double x);
// The polyline up to its first crossing of y, or from its last one; unchanged without one.
Points KeepUpToFirstCrossingY(const Points& points, double y);
Points KeepFromLastCrossingY(const Points& points, double y);
// Up to the highest crossing of x, or from the lowest one; unchanged without one.
Points KeepUpToHighestCrossingX(const Points& points, double x);
Points KeepFromLowestCrossingX(const Points& points, double x);
// The part of the polyline before (up to) or after (from) a place.
Points KeepUpTo(const Points& points, const Crossing& at);
Points KeepFrom(const Points& points, const Crossing& at);

}  // namespace twistrot
