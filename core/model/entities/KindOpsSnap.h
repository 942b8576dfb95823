#pragma once
// What the kinds' snap answers share: the boundaries of an entity (a
// region's islands after its outline), the arc centres, quadrants and tangent
// points of its arc segments, the tangent points on the circles through its
// vertices, the middle of its extents and a text's snaps. The points are in
// the order they are weighed.

#include "core/geometry/CPoint2D.h"
#include "core/model/entities/KindOps.h"

#include <optional>
#include <vector>

class CCurve;
struct CSegment;

// The entities whose paths make up the boundary: the entity, then a region's islands.
std::vector<CCurve*> SnapBoundaries(CCurve& c);
// The segments of the entity's polyline path (none for other paths).
std::vector<CSegment> SnapSegments(CCurve& c);
// The centres of the arc segments of every boundary.
void AppendArcCentres(CCurve& c, std::vector<CPoint2D>& out);
// The quadrant points strictly inside the arc segments of every boundary.
void AppendArcQuadrants(CCurve& c, std::vector<CPoint2D>& out);
// Tangent points from the base on an arc segment, kept strictly inside its sweep.
void AppendArcTangents(const CSegment& s, const CPoint2D& base, std::vector<CPoint2D>& out);
// Tangent points on the circles through each three consecutive vertices of
// the path, kept inside that local arc and, when maxManhattan is given, near
// the path itself.
void AppendVertexCircleTangents(CCurve& c, const CPoint2D& base, std::vector<CPoint2D>& out,
                                std::optional<double> maxManhattan);
// The snaps on the points of the entity's own path: its ends, its vertices
// and its segment middles, which closed curves, points and unbounded lines
// do not offer.
bool IsOwnPointSnap(SnapKind snap);
// The middle of the entity's extents.
std::vector<CPoint2D> ExtentsMiddle(CCurve& c);
// The snaps of a single-line text or an attribute: its insertion point, and
// not its nearest point; its other snaps as the defaults of ops answer them.
std::optional<std::vector<CPoint2D>> TextSnapPoints(const CKindOps& ops, CCurve& c, SnapKind snap,
                                                    const SnapQuery& query);
// Tangent points on the arc segments of the entity's own path.
std::vector<CPoint2D> ArcTangents(CCurve& c, const std::optional<CPoint2D>& base);
// Tangent points on the circles through the entity's vertices.
std::vector<CPoint2D> VertexCircleTangents(CCurve& c, const std::optional<CPoint2D>& base);
