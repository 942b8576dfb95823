#pragma once
// Operations on one entity's geometry: polyline clean-up, conversions to
// polylines, divide and measure, trimming, and the polyline and region vertex
// grip move. Each takes the entity first; those that change it report 1 when
// they did and 0 when they left it as it was.

#include "core/geometry/CPointList.h"
#include "core/geometry/CSegment.h"
#include "core/geometry/path/base/PathObj.h"

#include <string>
#include <vector>

class CCurve;
class CQVKCurves;

// --- shared -------------------------------------------------------------------------------------

// The pieces of the entity's path: a line, a polyline's segments, or the one
// arc of an arc path. False for other paths.
bool GetPathSegments(CCurve& c, std::vector<CSegment>& out);
// A polyline path through the segments in order (arcs as arcs); null for none.
PathObj* PolylineFromSegments(const std::vector<CSegment>& segments);

// --- polyline clean-up --------------------------------------------------------------------------

int RemoveCollinearVertices(CCurve& c, double tol);
int SimplifyPolyline(CCurve& c, double tol);
int RemoveRegionCollinearVertices(CCurve& c, double tol);
int RemoveDuplicateVertices(CCurve& c, double tol);
int RemovePathDuplicateVertices(PathObj* path, double tol);
// A polyline path takes the vertices in place (same record, new body).
void SetPolylineVertices(PathObj* p, const std::vector<PathVertex>& v);
// Out-and-back spikes of two straight segments; the pair across the closing
// vertex is tested only on closed contours.
int RemoveBacktracks(CCurve& c, double tol);
int RemoveRegionBacktracks(CCurve& c, double tol);
int DetuneTangentArcs(CCurve& c, double angleTol, PathObj* path = nullptr);
int IsSmoothJoint(const PathObj* path, int vertex, double angleTol);
void RemoveSelfLoops(CCurve& c);
void KeepLargestSimpleLoop(CCurve& c);

// The closed polyline-path entities sorted by area, largest first for order 0.
void SortClosedByArea(CQVKCurves& collection, int order);
// Orders a plain entity array by the sort keys already stored (largest first
// unless ascending).
void SortEntitiesByKey(std::vector<CCurve*>& entities, bool ascending);
// Copies of the closed entities go to the target, self-crossing ones split
// into simple closed contours.
void SplitIntoSimpleContours(CQVKCurves& collection, CQVKCurves& target);

// --- conversions --------------------------------------------------------------------------------

int ConvertToPolyline(CCurve& c);
void ConvertRegionToPolyline(CCurve& c);
int ArcsToSegments(CCurve& c, double tol);
int ResamplePolyline(CCurve& c, int n);
// PathToPolylinePath within the length tolerance; the given path is freed.
PathObj* PathToPolylinePathConsume(PathObj* path);
// An open entity grows by the distance at both ends; other kinds than
// polylines only with anyKind, and they become polylines.
void ExtendOpenEnds(CCurve& c, double distance, int anyKind);
int JoinAtEnds(CCurve& source, CCurve& target);
int MakeConvexHull(CCurve& c);
int ConvexHullOfPoints(CPointList& points);

// --- divide and measure -------------------------------------------------------------------------

// What the Divide and Measure commands give every point they place.
struct CPointEntityParams {
    int32_t displayMode = 0;
    int32_t displayWord = 0;
    double size = 5.0;
    std::string label;
    double baseAngle = 0.0;  // radians
    bool align = false;      // add the entity's direction at the point
};

int DivideWithPoints(CCurve& c, CQVKCurves* target, int n, const CPointEntityParams& params);
int MeasureWithPoints(CCurve& c, CQVKCurves* target, double spacing, const CPointEntityParams& params);
int DivideIntoPoints(CCurve& c, CPointList& out, int n);
int DivideIntoPointsKeepVertices(CCurve& c, CPointList& out, int n);

// --- trimming -----------------------------------------------------------------------------------

int CanBeTrimBoundary(const CCurve& c);
int CanBeTrimmed(const CCurve& c);
int AddTrimBoundary(CCurve& c, CQVKCurves& boundaries, bool extend, double extension);
int TrimStartTo(CCurve& c, const PathParam& position);
int TrimEndTo(CCurve& c, const PathParam& position);
int TrimToRange(CCurve& c, const PathParam& from, const PathParam& to);
int TrimAtPoint(CCurve& c, const CPoint2D& point, bool start);

// --- grips --------------------------------------------------------------------------------------

// Vertex i of a polyline (or region-wide vertex i of a region) moves to (x, y);
// arcs on either side keep their midpoints. A region edit that would leave the
// region invalid is refused.
void MovePolylineGripPoint(CCurve& c, double x, double y, int index, CVisitTracker* store);
