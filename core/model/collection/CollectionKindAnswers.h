#pragma once
// Pieces of the collection layer that more than one kind builds its answers
// from (explode, break, trim, transforms into a target). The kinds' homes call
// them; each is defined beside the operation it belongs to in this folder.

#include "core/geometry/path/base/PathObj.h"

#include <optional>

class CCurve;
class CQVKCurves;
class CEntityPath;
class CTransform2D;
struct CPoint2D;
struct PathParam;
class CUndoStep;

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
// The entity becomes the polyline it is drawn with, in place (recorded in the
// undo step); it adds no entities.
int ExplodeDrawnPathInPlace(CCurve& c, CUndoStep* step, int expectedCount);
// Curved kinds become their drawn polyline with arcs fitted back in.
bool ConvertFittingArcs(CCurve& c, CQVKCurves& target);
// Curved kinds become the polyline of their region outline, keeping id and style.
bool ReplaceByRegionPolyline(CCurve& c);
