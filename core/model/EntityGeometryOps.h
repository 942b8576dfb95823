#pragma once
// Small path and angle helpers the entity model shares with the geometry
// operations on entities.

#include "core/geometry/path/base/PathObj.h"

// Brings the angle into [lo, hi] by steps of |hi - lo|; an angle outside
// [-100, 100] (or not a number) becomes 0.
void NormalizeAngleInRange(double& angle, double lo, double hi);
// Brings the angle into [start, start + 2 pi); the same guard.
void NormalizeAngleFrom(double& angle, double start);

// A new polyline path of straight pieces within tol of the path; null when the
// path cannot be flattened. Owned by the caller.
PathObj* PathToPolylinePath(const PathObj* path, double tol);

// First vertex of a polyline path, otherwise the path's start point.
bool path_first_point(const PathObj* path, PathPoint* point);
// Last vertex of a polyline path (false when it has no segment), otherwise the
// path's end point.
bool path_last_point(const PathObj* path, PathPoint* point);

// A polyline path starting at the point.
PathObj* NewPolylinePathAt(double x, double y);
PathObj* AppendVertexToPath(PathObj* path, double x, double y);

struct ArcPointSet {
    PathPoint start;
    PathPoint middle;
    PathPoint end;
};
// Start, middle and end point of the arc of the given centre, radius, start
// angle and signed sweep.
ArcPointSet ArcPoints(double cx, double cy, double r, double startAngle, double sweep);
