#pragma once
// Whether two regions are the same part: the same outline and the same
// islands, possibly placed elsewhere, drawn from another start vertex or in
// the other direction.

class CCurve;

// Both regions of the same shape within tol; neither is changed.
bool IsSameRegionShape(CCurve& a, CCurve& b, double tol);
// The widths of the two entities' extents differ by at most tol, and their heights too.
bool HasSameExtentSize(CCurve& a, CCurve& b, double tol);
// The closed polyline path of q has the vertices and bulges of p's once its
// direction and start vertex are matched; q is reversed and restarted on the way.
bool IsSamePathShape(CCurve& p, CCurve& q, double tol);
