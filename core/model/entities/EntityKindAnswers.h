#pragma once
// Pieces of the entity layer that more than one kind builds its answers from
// (grips shared by the straight kinds, the text handles, placed drawing, pick
// tests). The kinds' homes call them; each is defined beside the operation it
// belongs to in this folder.

#include "core/geometry/path/base/PathObj.h"

#include <optional>

class CCurve;
class CPointList;
struct CDrawContext;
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
// The entity's path of the given number, copied; null when it has none.
PathObjPtr PathCopy(CCurve& c, int which);
// Whether the point lies within the entity's extents grown by the tolerance.
bool InGrownExtents(CCurve& c, double x, double y, double tol);
// Curved kinds answer through the arcs through each three consecutive vertices
// of their drawn path.
std::optional<CPoint2D> FootOnVertexArcs(CCurve& c, PathObj* p, double qx, double qy, double fx, double fy);
// The straight or circular piece of an entity at its picked segment, as a path.
PathObjPtr PickedPiece(CCurve& c, int segment);
// A straight piece as an infinite line, an arc piece as its whole circle.
PathObjPtr ExtendPiece(const PathObj* piece, double reach);
