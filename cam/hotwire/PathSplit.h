#pragma once
// Splitting a path element in two at a distance along it, arcs included.

class CCurve;

// c keeps its part from the start to the distance, tail (a copy of c made by
// the caller) the rest. False, both unchanged, when the distance does not lie
// strictly inside c or c has no polyline or line path.
bool SplitAtDistance(CCurve& c, double along, CCurve& tail);
