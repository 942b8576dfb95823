#pragma once
// Projections onto entities, directions, points along them, and the guide
// lines and sectors built from a point and an angle.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/path/base/PathObj.h"

#include <optional>

class CCurve;

// A point of an entity's path with the direction of travel there (radians).
struct PathPointAngle {
    double x = 0.0;
    double y = 0.0;
    double angle = 0.0;
};

// A projection with its place on the path.
struct PathProjection {
    double x = 0.0;
    double y = 0.0;
    double angle = 0.0;
    int segment = 0;
    double param = 0.0;
};

// The failed-projection distance of DistanceToCurve.
inline constexpr double kNoProjectionDistance = 1e30;
// The failed-projection distance of DistanceToProjection.
inline constexpr double kFarProjectionDistance = 10000.0;
// The vertex snap of the projections made for overlap and trimming tests.
inline constexpr double kVertexSnapTolerance = 0.1;

// A place on a path and its point.
struct PathFoot {
    PathParam param;
    PathPoint point;
};
// The nearest point of the drawn path: the library's projection, or an end of
// a line or arc, or a polyline vertex, whichever is nearest. None for a null
// path or when nothing can be evaluated.
std::optional<PathFoot> NearestPathPoint(const PathObj* p, double x, double y);

// The nearest point of the path (the entity's own when p is null) and the
// direction there; none when the projection or the evaluation fails.
std::optional<PathPointAngle> ProjectPointWithTangent(CCurve& c, double x, double y, PathObj* p = nullptr);
// As above, but on a polyline a vertex closer than tol to (x, y) wins: the
// result is then (x, y) itself at that vertex's parameter. When projecting
// fails on a polyline the nearest vertex is taken.
std::optional<PathProjection> ProjectPointNearVertex(CCurve& c, double x, double y, PathObj* p, double tol);
// Distance from (x, y) to the vertex-snapped projection (tolerance 1e-7);
// kNoProjectionDistance when there is none.
double DistanceToCurve(CCurve& c, double x, double y);
// ProjectPointNearVertex with kVertexSnapTolerance, the point alone.
std::optional<CPoint2D> ProjectPointNearVertexTol(CCurve& c, double x, double y);
// Distance from (x, y) to the nearest point of the entity's path;
// kFarProjectionDistance when there is none.
double DistanceToProjection(CCurve& c, double x, double y);
// Whether (x, y) lies within tol of the entity: the distance to its projection.
// segment and param, when given, are reset to -1 and 0 and receive the place
// of the hit.
bool IsPointOnCurve(CCurve& c, double x, double y, double tol, bool wide = false, int* segment = nullptr,
                    double* param = nullptr);

// The foot of a perpendicular from q onto the entity nearest the reference
// point f; none when no candidate qualifies.
std::optional<CPoint2D> GetPerpendicularFoot(CCurve& c, double qx, double qy, double fx, double fy);
// (x, y) when it lies on the entity (or the entity is an infinite line),
// otherwise its start (which = 0) or end point.
CPoint2D SnapToEndIfOff(CCurve& c, int which, double x, double y);
// The direction in which the entity leaves its last point; none for kinds
// without one.
std::optional<double> GetEndDirection(CCurve& c);
std::optional<CPoint2D> EvalPointAtParam(CCurve& c, const PathParam& position, PathObj* p = nullptr);
// Centre of arc segment i (arcs, polylines), of a circle or point, or of an
// ellipse or elliptical arc.
std::optional<CPoint2D> GetCenterPoint(CCurve& c, int segment);
// The point at distance d along a polyline path with the direction there;
// d below the length tolerance gives the start, d within it of the length the
// end; none beyond the end or for other paths.
std::optional<PathPointAngle> PointAtDistance(CCurve& c, double d, PathObj* p = nullptr);
// Length of a polyline path from its start to parameter t of segment i; 0 on
// failure.
double GetLengthAtParam(CCurve& c, int segment, double t, PathObj* p = nullptr);
// The length tolerance in parameter units of segment i.
double GetParamTolerance(CCurve& c, int segment);

// Guide lines (kind 1) and sectors; each clears c first.
void MakeLineThroughPoints(CCurve& c, const CPoint2D& a, const CPoint2D& b, double margin);
void MakeLineCenteredAt(CCurve& c, const CPoint2D& p, double angle, double halfLength);
void MakeLineFromPointAngle(CCurve& c, const CPoint2D& p, double angle, double length);
void MakeSector(CCurve& c, const CPoint2D& centre, double r, double startAngle, double sweep);

struct TangentPoints {
    CPoint2D t1;
    CPoint2D t2;
};
// The points where the tangents from p touch the circle; none when p is not
// outside it.
std::optional<TangentPoints> TangentPointsFromPoint(const CPoint2D& p, const CPoint2D& centre, double r);
