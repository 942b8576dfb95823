#pragma once
// Small path and angle helpers the entity model shares with the geometry
// operations on entities, and the hooks through which kinds with inner
// boundaries (region islands, dimension text boxes) expose them.

#include "core/geometry/path/base/PathObj.h"

#include <cstdint>
#include <vector>

class CCurve;

// Angles outside [-kAngleSanityLimit, kAngleSanityLimit] are unset or corrupt
// values, not turns to be unwound: the normalisers set them to 0.
inline constexpr double kAngleSanityLimit = 100.0;

// Brings the angle into [lo, hi] by steps of |hi - lo|; with lo = hi the angle
// becomes lo. An angle outside the sanity limit (or not a number) becomes 0.
void NormalizeAngleInRange(double& angle, double lo, double hi);
// Brings the angle into [start, start + 2 pi] (a value equal to start + 2 pi
// stays); the same guard.
void NormalizeAngleFrom(double& angle, double start);

// A new polyline path of straight pieces within the chord tolerance tol of the
// path, with no two consecutive vertices within 1e-7 (|dx| + |dy|); null when
// nothing could be sampled. Owned by the caller.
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

// --- inner boundaries ------------------------------------------------------------------------
// The island entities of an entity, in island order (a region's; none for
// any other kind).
std::vector<CCurve*> GetIslands(CCurve& entity);
// The islands of a region entity (none for any other), defined beside the
// region record.
std::vector<CCurve*> RegionIslands(CCurve& entity);
// The paths of the islands in order; null paths are left out.
std::vector<PathObj*> GetSubContourPaths(CCurve& entity);

// Moves vertex i of a polyline path to (x, y), in every block that holds it.
// Each segment keeps its bulge, so an arc next to the vertex keeps its sweep
// and follows its moved end. The box is recomputed; false when the path has
// no such vertex.
bool MovePolylineVertex(PathObj* path, int index, double x, double y);

// The vertices of a polyline path with their bulges (a single point for a
// one-vertex path); empty for other paths.
std::vector<PathVertex> PolylineVertexList(const PathObj* p);
// A new polyline path through the vertices; null for none.
PathObj* PolylinePathOf(const std::vector<PathVertex>& v);
