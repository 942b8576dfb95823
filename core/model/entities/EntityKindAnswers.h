#pragma once
// Pieces of the entity layer that more than one kind builds its answers from
// (grips shared by the straight kinds, the text handles, placed drawing, pick
// tests). The kinds' homes call them; each is defined beside the operation it
// belongs to in this folder.

#include "core/geometry/path/base/PathObj.h"

#include <cstdint>
#include <optional>
#include <vector>

class CCurve;
class CPointList;
struct CDrawContext;
struct CSegment;
struct CViewMapping;
struct DevicePoint;
struct CSplineData;
enum class ProfileTake;
struct CPoint2D;
struct GripMoveOutputs;
struct PathParam;
struct ShapeTransform;

// Where a click hit a path: its segment and the parameter on it.
struct PathHitPlace {
    int segment = -1;
    double param = 0.0;
};

void AddPathEnds(CCurve& c, CPointList& out);
// The grip points of a path: a polyline's vertices, another path's ends.
void AddPathVertices(CPointList& out, const PathObj* q);
// Lines, construction lines and rays: their two end points.
void AppendEndGrips(CCurve& c, CPointList& list);
// Texts and attributes: their insertion point.
void AppendInsertPointGrip(const CPoint2D& insertPoint, CPointList& list);
// Lines, construction lines and rays: their midpoint.
void AppendMidpointHandle(CCurve& c, CPointList& list);
// Segment midpoints of one polyline path; all active below the limit, else
// only those of arc segments.
void AppendSegmentMidpoints(CCurve& c, PathObj* p, CPointList& list);
// Texts and attributes: the handle that turns and stretches them.
void AppendTextTurnHandle(CCurve& c, CPointList& list);
// Draws a copy of the path scaled, turned (by the angle of cosine c and sine
// s) about the origin and moved to the position.
void DrawPlacedPath(CDrawContext& dc, const PathObj* p, const CPoint2D& position, double scale, double c, double s);
std::optional<PathHitPlace> HitPath(const PathObj* p, double x, double y, double tol);
// Entities whose inside counts: within the grown extents and inside the outline.
bool HitsInside(CCurve& c, double x, double y, double tol);
// Lines, construction lines and rays move as a whole by the handle's move.
void MoveByMidpointHandle(CCurve& c, double dx, double dy);
void MoveLineGrip(CCurve& c, const CCurve& copy, const CPoint2D& p, int index, const GripMoveOutputs& out);
void MoveTextGrip(CCurve& c, const CPoint2D& p);
// The foot of the perpendicular from (qx, qy) on a straight line, kept when
// it lies within reach of (fx, fy).
std::optional<CPoint2D> StraightLineFoot(const PathObj* line, double qx, double qy, double fx, double fy);
// The foot of the perpendicular from (qx, qy) on the circle or arc path p,
// kept when it lies within reach of (fx, fy).
std::optional<CPoint2D> ArcPathFoot(const PathObj* p, double qx, double qy, double fx, double fy);
// Draws the entity's path as the whole circle about (cx, cy) of radius r,
// through its device outline.
void DrawFullCircle(CCurve& c, CDrawContext& dc, double cx, double cy, double r);
PathObjPtr PickedPieceExtended(CCurve& c, int segment, double reach);
// A path copy scaled about the origin, turned by (c, s) about the origin and
// moved; null when it cannot be copied.
PathObjPtr PlacedCopy(const PathObj* p, double dx, double dy, double scale, double c, double s,
                      const PathPoint& rotationCentre);
// Texts and attributes: mirrors, turns or scales the text by the transform.
void TransformSingleLineText(CCurve& c, const ShapeTransform& t);
int SegmentsOf(const PathObj* p);
std::optional<double> StraightEndDirection(CCurve& c);
// Straight kinds are touched anywhere on their infinite line.
PathObjPtr StraightTangentTarget(CCurve& c, double reach);
void TranslatePoint(CPoint2D& p, double dx, double dy);
void TurnTextHandle(CCurve& c, const CPoint2D& p);
// Whether a polyline parameter falls on a vertex.
bool OnVertex(double t);
// A polyline path shortened at the position, keeping the part after it (start) or before it.
int TrimPolylinePath(CCurve& c, double x, double y, const PathParam& position, bool start);
// The grip points of a path: a polyline's vertices, another path's ends.
void AppendPathVertices(const PathObj* p, CPointList& list);
// The direction from the centre (cx, cy) to the point.
double AngleFrom(double cx, double cy, const CPoint2D& p);
// The sweep from angle a0 to a1 turning the way of the sign: (0, 2 pi] or [-2 pi, 0).
double SweepTowards(double a0, double a1, bool ccw);
// The point of the segment's circle in the direction of p from its centre.
CPoint2D OnCircle(const CSegment& s, const CPoint2D& p);
// The direction from the centre (cx, cy) to (x, y).
double AngleOf(double cx, double cy, double x, double y);
// The arc piece that a change of sweep acts on: the arc itself, or the first
// (at the start) or last (at the end) segment of a polyline. Nothing for other
// kinds or a straight segment there.
std::optional<CSegment> EndArc(CCurve& c, bool atEnd, int* index);
// Rebuilds an arc entity or the end arc of a polyline with a new start angle
// and sweep about the same centre.
void RebuildEndArc(CCurve& c, const CSegment& arc, int index, bool atEnd, double startAngle, double sweep);
// Arcs and polylines move their end segment, straight or curved, to the
// point's projection onto it (open polylines ending inside are cut there).
std::optional<PathPoint> LengthenEndSegmentToPoint(CCurve& c, double x, double y, bool atEnd, double ext);
// Snap points: the centres of the arc segments of the entity's path.
std::vector<CPoint2D> ArcCentres(CCurve& c);
// Snap points: the quadrant points that lie on the arc segments.
std::vector<CPoint2D> ArcQuadrants(CCurve& c);
// Arcs and polylines mark their start and direction when asked.
void DrawMarkedPath(CCurve& c, CDrawContext& dc, CPointList& starts);
// The arc of an arc entity, whose path is an arc or a polyline of one arc.
bool ArcOf(const CCurve& c, PathPoint& centre, double& r, double& a0, double& sweep, int32_t& dir);
// The direction at the end of the path the entity is drawn with.
std::optional<double> DrawnPathEndDirection(CCurve& c);
// The centre of the segment when it is an arc.
std::optional<CPoint2D> SegmentArcCentre(CCurve& c, int segment);
// The trims of the kinds that share one: an arc or circle, a polyline path
// and an ellipse or elliptical arc.
int TrimArcOrCircle(CCurve& c, double x, double y, const PathParam&, bool start);
// An open profile from the entity while it is open, a closed outline while it
// is closed.
ProfileTake WhileOpen(CCurve& c, ProfileTake take);
// The centre of the entity's arc path, when it has one.
void AddArcCentre(CCurve& c, CPointList& out);
// Snap points: the entity's centre point, or none.
std::vector<CPoint2D> CentreOf(CCurve& c);
// The centre of the arc path, when it is one.
void AddArcPathCentre(CPointList& out, const PathObj* p);
// The centre of the entity's arc path.
std::optional<CPoint2D> ArcPathCentre(CCurve& c);
// Cuts a polyline path at the point nearest to q, keeping the part before it
// (keepStart) or after it.
bool TrimPolylineAt(CCurve& c, const PathPoint& q, bool keepStart);
// Rebuilds a polyline from its segments, the first one possibly changed.
void RebuildPolyline(CCurve& c, const std::vector<CSegment>& segs);
// Replaces the last segment of a polyline by the arc about the same centre
// from its start with the given sweep, or the straight segment to the point.
void ReplaceLastSegment(CCurve& c, const CSegment& last, double sweep, const PathPoint* straightEnd);
// The entity's path of the given number, copied; null when it has none.
PathObjPtr PathCopy(CCurve& c, int which);
// A closed outline from the entity while it is closed, nothing while it is open.
ProfileTake WhileClosed(CCurve& c, ProfileTake take);
// Whether the vertices end where they start.
bool IsClosedRing(const std::vector<PathVertex>& v);
// Where a new vertex goes: into a segment, or before the start or after the
// end of an open path.
struct InsertChoice {
    enum class Where { Segment, Start, End } where = Where::Segment;
    int segment = 0;
};
// The segment candidate against the ends of an open path: an end wins only
// when it is strictly nearer than the segment.
std::optional<InsertChoice> ChooseInsertion(bool hasSegment, double ds, int segment, bool open, const CPoint2D& p,
                                            const CPoint2D& start, const CPoint2D& end);
// Curved kinds answer through the arcs through each three consecutive vertices
// of their drawn path.
std::optional<CPoint2D> FootOnVertexArcs(CCurve& c, PathObj* p, double qx, double qy, double fx, double fy);
// The fit points of a spline's record.
std::vector<CPoint2D> SplinePoints(const CSplineData& d);
// The record's points become the list, then the spline is made again.
bool RebuildSplineWith(CCurve& c, const std::vector<CPoint2D>& points);
// The device point of the world point (x, y) under the view mapping.
DevicePoint ToDevice(const CViewMapping& m, double x, double y);
// The direction from the centre c to (x, y).
double AngleOf(double x, double y, const PathPoint& c);
// An entity's ellipse, its centre as a path point.
struct EllipsePathValues {
    PathPoint centre{};
    double a = 0.0;
    double b = 0.0;
    double rotation = 0.0;
};
std::optional<EllipsePathValues> EllipsePathOf(CCurve& c);
// Whether the point lies within the entity's extents grown by the tolerance.
bool InGrownExtents(CCurve& c, double x, double y, double tol);
// The straight or circular piece of an entity at its picked segment, as a path.
PathObjPtr PickedPiece(CCurve& c, int segment);
// A straight piece as an infinite line, an arc piece as its whole circle.
PathObjPtr ExtendPiece(const PathObj* piece, double reach);
