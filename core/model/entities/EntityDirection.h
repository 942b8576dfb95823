#pragma once
// Direction of travel along entities and where closed contours start.

#include "core/geometry/path/base/PathObj.h"

class CCurve;

// Reverses a polyline or line path in place (the entity's own when p is
// null): the vertex order turns round and every arc keeps its shape with its
// bulge negated. Other paths are left as they are.
void Reverse(CCurve& c, PathObj* p = nullptr);
// Reverses the entity by kind: lines, arcs, polylines, splines (rebuilt from
// their points in reverse order), elliptical arcs (their drawn path) and
// curved texts; other kinds are left as they are.
void ReverseDirection(CCurve& c);
// A new polyline path running the segments of the given one backwards; null
// when the path is not a polyline path. Owned by the caller.
PathObj* ReversedPolylinePath(const PathObj* path);
// The reverse command: lines, circles (first made a two-arc polyline), arcs,
// polylines, and of a region the island nearest (x, y) or else the outline.
// False for other kinds.
bool ReverseAt(CCurve& c, double x, double y);
// Makes the contour start at the projection of (x, y): a line is reversed, a
// circle first becomes a two-arc polyline, a region's nearest island (or the
// outline) is restarted. False for other kinds or when it cannot be done.
bool SetStartPoint(CCurve& c, double x, double y);
// Restarts a closed polyline path at the projection of (x, y), splitting the
// segment there; an open one is reversed instead. The contour keeps its
// direction. False when the main path is not a polyline path.
bool SetPolylineStartPoint(CCurve& c, double x, double y);
// Index of the island strictly nearer to (x, y) than the outline and every
// earlier island; -1 when the outline is nearest or there are no islands.
int FindNearestIsland(CCurve& c, double x, double y);
