#pragma once
// Pieces of the collection layer that more than one kind builds its answers
// from (explode, break, trim, transforms into a target). The kinds' homes call
// them; each is defined beside the operation it belongs to in this folder.

#include "core/geometry/path/base/PathObj.h"

#include <optional>
#include <vector>

class CCurve;
class CQVKCurves;
class CEntityPath;
class CTransform2D;
class CUndoStep;
struct EllipseValues;
struct PathMatrix;
struct CPoint2D;
struct PathParam;

// Straight boundaries run on past both ends.
int AddLongerStraightBoundary(CCurve& c, CQVKCurves& boundaries, double e);
// Lines and arcs keep their kind; the pieces of the other kinds that break
// along their drawn path are polylines.
bool BreakDrawnPath(CCurve& c, CQVKCurves& target, PathObj* drawable, const PathParam& p1, const PathParam& p2);
bool ConvertText(CCurve& c, CQVKCurves& target);
// Texts become filled regions of their letters as drawn: 1 when the text
// had a layout to take them from.
int ExplodeText(CCurve& c, CQVKCurves* target);
int PrimitivesToCurves(CCurve& c, CQVKCurves* target);
// A closed outline under uneven scaling: its arcs would not stay arcs, so a
// path with arcs is first replaced by a polyline within the length tolerance.
// The entity's main path (p, owned by it) is transformed or replaced.
void ScaleOutlineXY(CCurve& owner, const CPoint2D& centre, double sx, double sy);
void ScaleXYSingleLineText(CCurve& c, const CPoint2D& centre, double sx, double sy);
void ScaleXYTwoPointLine(CCurve& c, const CPoint2D& centre, double sx, double sy);
void TransformSingleLineText(CCurve& c, const CTransform2D& t);
void TransformTwoPointLine(CCurve& c, const CTransform2D& t);
// A new entity of the target for a piece of the source, carrying its style.
CCurve* NewSplitPiece(CQVKCurves& target, const CCurve& source);
// After building: the makers clear the flag word.
void MarkPiece(CCurve& piece, bool select);
// The point of the path at the position, none when it has none there.
std::optional<PathPoint> PointAt(const PathObj* p, const PathParam& pos);
// One boundary of a region added to the target as an entity of its own.
void AppendBoundaryPiece(CQVKCurves& target, const CCurve& region, const CCurve& boundary);
// Replaces a path with arcs by its straight-segment approximation, when the
// transform bends circles: one that keeps them maps arcs exactly.
void StraightenPath(CCurve& c, CEntityPath& p, const CTransform2D& t);
// Arcs and circles become the polyline of their path, curved kinds the
// polyline they are drawn with; both in place, recorded for undo first.
int ExplodeArcInPlace(CCurve& c, CUndoStep* step, int expectedCount);
// Whether scaling by sx and sy keeps proportions (equal sizes, either sign).
bool IsUniform(double sx, double sy);
// Scaling by sx and sy about the centre c.
PathMatrix ScaleMatrix(const CPoint2D& c, double sx, double sy);
// The image of an ellipse C + u cos p + v sin p, u and v its semi-axis
// vectors: centre, semi-axes and the angle of the first axis.
EllipseValues MapEllipse(const CTransform2D& t, const EllipseValues& g);
// An elliptical arc on the mapped ellipse from the images of the two ends,
// running counter-clockwise from `from` to `to`.
void MakeArcOnEllipse(CCurve& c, const EllipseValues& e, const CPoint2D& from, const CPoint2D& to);
// A piece left by a break takes the entity's style and layer.
void AddBreakPiece(CCurve& c, CQVKCurves& target, CCurve& piece);
// Curved kinds become the polyline of their region outline, keeping id and style.
bool ReplaceByRegionPolyline(CCurve& c);
// A new entity of the target that carries the source's style, name and
// cutting attributes and nothing else yet.
CCurve* NewPiece(CQVKCurves& target, const CCurve& source);
// The entity bounds as itself: a copy of it on the current layer.
int AddBoundaryCopy(CCurve& c, CQVKCurves& boundaries);
// A straight piece from a to b lengthened by about e at the ends asked for.
void AddLongerSegment(CQVKCurves& boundaries, double e, double ax, double ay, double bx, double by, bool atStart,
                      bool atEnd);
// Curved kinds become the polyline they are drawn with, in place, recorded
// for undo first.
int ExplodeDrawnPathInPlace(CCurve& c, CUndoStep* step, int expectedCount);
// Curved kinds become their drawn polyline with arcs fitted back in.
bool ConvertFittingArcs(CCurve& c, CQVKCurves& target);
// Curved kinds fillet as the polyline they are drawn with.
bool DrawnPathFilletPiece(CCurve& piece, CCurve& source);
// Eccentric angle of a point of the ellipse, relative to its axis.
double EccentricAngle(const EllipseValues& g, double x, double y);
// Ellipses and elliptical arcs split at the positions.
bool SplitEllipse(CCurve& e, CQVKCurves& target, const std::vector<PathParam>& positions, bool select);
