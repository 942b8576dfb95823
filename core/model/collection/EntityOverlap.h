#pragma once
// The per-entity tests and repairs of part preparation: entities lying along
// others, partly overlapping pieces, touching groups, duplicate shapes and
// contours that cross or double back over themselves.

#include <vector>

class CCurve;
class CQVKCurves;

// Which way the covered entity must run along the covering one.
enum class CoverDirection { Same, Opposite, Any };

// Whether s lies along r: both of s's ends within tol of r and, unless any
// direction will do, s running r's way (or the opposite way). A line r is
// judged as the stretch from s's start to s's end, on a copy: r itself is
// never changed. Curved r (arcs, circles, splines) never cover.
bool IsCoveredBy(CCurve& s, CCurve& r, double tol, CoverDirection direction);
// When an end of s lies on r and an end of r on s, farther apart than the
// tolerance, cuts one of them at the other's end so that they only meet there.
// True when the cut was made; false leaves both unchanged.
bool TrimOverlap(CCurve& s, CCurve& r, double tol);
// Whether e touches a member of the group: ends within tol, or a crossing once
// both are lengthened by tol at their open ends.
bool ConnectsToGroup(CCurve& e, const std::vector<CCurve*>& group, double tol);
// Whether a and b are one shape within tol (direction not considered):
// extents, centroids, lengths, areas and every vertex of each on the other.
bool IsDuplicateOf(CCurve& a, CCurve& b, double tol);
// Removes the dead parts where a contour doubles back on its neighbouring
// segment. True when every such spike was repaired (also when there was none).
bool RemoveSpikes(CCurve& e);
// Appends to target two red circles around each pass of each self-crossing of
// e, drawn with the wide highlight pen.
void MarkSelfIntersections(CCurve& e, CQVKCurves& target);
// Makes target a polyline (kind 6) holding a copy of source's main path.
bool CopyPathAsPolyline(CCurve& source, CCurve& target);
