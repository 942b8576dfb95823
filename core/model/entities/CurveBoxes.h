#pragma once
// Boxes of curve entities from their geometry, without flattening them.

#include "core/geometry/path/base/PathObj.h"

class CCurve;

// The box of a smart shape's outline: its straight sides and the exact boxes
// of its corner curves. False when the shape has no outline.
bool SmartShapeTightBox(const CCurve& c, PathBox* box);

// The box of an ellipse (centre c, radii a and b, turned by rot) over the
// parametric angles [t0, t1], t1 >= t0; the whole ellipse when whole is set:
// the ends and every point of the range where x or y is extreme.
PathBox EllipseArcBox(const PathPoint& c, double a, double b, double rot, double t0, double t1, bool whole);
