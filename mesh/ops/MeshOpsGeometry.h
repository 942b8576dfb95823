#pragma once
// The small predicates the mesh operations are built from: point-in-triangle
// and plane tests, the segment two crossing triangles share, ray counts for
// the point-in-solid test, and the planar loop helpers of the cut faces (box
// tests, volume and rounding are the base types' own).
// All distances are absolute; "Manhattan" is the sum of the coordinate
// differences.

#include "core/geometry/3d/C3DBox.h"
#include "core/geometry/3d/C3DPoint.h"
#include "core/geometry/3d/C3DPolyline.h"
#include "core/geometry/3d/C3DTriangle.h"

#include <cstdint>
#include <optional>
#include <utility>

class CStlSolid;
class CMeshBoxTree;

namespace mesh_ops_tol {
// Two points closer than this (Manhattan) are one point; also the plane tests.
inline constexpr double kSamePoint = 1e-7;
// Point on segment (cross length) and barycentric margins.
inline constexpr double kOnEdge = 1e-9;
// Loop ends closer than this (Euclidean) close a face loop.
inline constexpr double kLoopClose = 1e-9;
// Result solids thinner than this along an axis are dropped.
inline constexpr double kThinSolid = 1e-7;
}  // namespace mesh_ops_tol

// The box of three points.
C3DBox TriangleBox(const C3DTriangle& t);

// Barycentric test with margin kOnEdge; the distance from the plane is not judged.
bool TriangleContainsPoint(const C3DTriangle& t, const C3DPoint& p);
// Same centroid and each vertex matching one of the other's.
bool TrianglesAreSame(const C3DTriangle& a, const C3DTriangle& b);
// Every vertex of inner inside outer and none on outer's edges.
bool TriangleCovers(const C3DTriangle& outer, const C3DTriangle& inner);
// The edge (0, 1, 2) on which both points lie, or -1.
int32_t FindEdgeThrough(const C3DTriangle& t, const C3DPoint& a, const C3DPoint& b);
// The segment two triangles that are not coplanar share; none when they do not
// meet or meet in one point only.
std::optional<std::pair<C3DPoint, C3DPoint>> TriangleTriangleSegment(const C3DTriangle& p, const C3DTriangle& q);

// A hit of the ray from origin (at any distance on) within the barycentric margin kOnEdge.
bool RayHitsTriangle(const C3DTriangle& t, const C3DPoint& origin, const C3DPoint& direction);
// Point-in-solid by the majority of three skew rays, each counting the
// triangles it hits (odd: inside); false outside the solid's box grown by
// C3DBox::kContainSlack. A ray that passes through an edge or a vertex (where two
// triangles would count one crossing) is cast again slightly turned, so that
// a point on a symmetry line, such as a cube's centre, is still judged right.
// With a tree over the solid's triangles only its candidates are tried; the
// answer is the same. tree may be null (every triangle is tried).
bool IsPointInsideSolid(const CStlSolid& solid, const C3DBox& solidBox, const CMeshBoxTree* tree, const C3DPoint& p);
bool IsPointInsideSolid(CStlSolid& solid, const C3DPoint& p);

// While more than two points are left, the later point of the first pair
// closer than kSamePoint (Manhattan) is removed.
void ThinDuplicatePoints(C3DPointArray& points);
// Loop i is lone when no loop of larger area holds it and it holds no loop of
// smaller area; lone loops move (in area order, largest first) to lone.
void ExtractLoneLoops(C3DPolylineList& loops, C3DPolylineList& lone, const C3DPoint& normal);
// Removes the loops whose normal points against the given one.
void RemoveLoopsFacingAway(C3DPolylineList& loops, const C3DPoint& normal);
// Point inside or on a closed planar loop, judged in the plane across the
// normal's largest component.
bool LoopContainsPoint(const C3DPolyline& loop, const C3DPoint& p, const C3DPoint& normal);
