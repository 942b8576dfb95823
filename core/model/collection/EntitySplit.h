#pragma once
// Splitting entities at positions along their paths, and the sub-paths of
// polyline paths the splits and trims are built from.

#include "core/geometry/path/base/PathObj.h"

#include <vector>

class CCurve;
class CQVKCurves;

// Appends the pieces of e between the positions (increasing along its path,
// not sorted here) to target as new entities with e's style, selected with
// their grips shown when select is set. Lines give lines, circles
// counter-clockwise arcs, ellipses and elliptical arcs elliptical arcs, every
// other kind polylines; a closed entity keeps the piece through its start
// whole. e itself is not changed. False when nothing (or not everything)
// could be made: fewer than two positions on a closed entity, no position, a
// text, picture, image, attribute or print area, or a point that cannot be
// taken.
bool SplitAtPositions(CCurve& e, CQVKCurves& target, const std::vector<PathParam>& positions, bool select);

// New polyline paths (owned by the caller), null when a point cannot be taken
// or the path is not a polyline path: from the position to the end, from the
// start to the position, and between two positions (null too when both lie on
// one segment closer than 1e-7). Short flat arcs (length below 1 and sweep
// below 0.1) among the whole segments come out straight.
PathObj* SubPathFrom(const PathObj* path, const PathParam& position);
PathObj* SubPathTo(const PathObj* path, const PathParam& position);
PathObj* SubPathBetween(const PathObj* path, const PathParam& first, const PathParam& second);
