#pragma once
// Arc fitting: runs of short straight segments (traced, imported or sampled
// contours) replaced by the circular arcs they follow.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/path/base/PathObj.h"

#include <optional>

class CCurve;

// Replaces runs of polyline vertices that lie within tol of a circle by arcs.
// p null: the entity's own path, or for a region its outline and then every
// island. Without force only all-straight paths are fitted; a path of fewer
// than 5 segments, or whose box is less than 10 tol wide or high, is left as
// it is, and so is the entity when the fitted path's box strays by more than
// 4 tol.
void FitArcs(CCurve& c, double tol, PathObj* p = nullptr, bool force = false);
// The tracing variant: circles of radius rMin to rMax only, no size checks,
// and the result always replaces the entity's path.
void FitArcsInRadiusRange(CCurve& c, double tol, double rMin, double rMax);
// Centre of the circle through three points; none when they are collinear or
// two of them coincide.
std::optional<CPoint2D> ArcCentreThrough3Points(const CPoint2D& a, const CPoint2D& b, const CPoint2D& c);
