#pragma once
// Containment, closure and shape tests of entities, and the small operations
// that close an open polyline.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/path/base/PathObj.h"

#include <cstdint>
#include <string>

class CCurve;

// Whether p lies inside the entity: the parity of the crossings of a slanted
// ray from p, coincident hits counted once. Islands and text boxes count as
// boundaries. Open entities answer by the same parity, without a closure test.
bool ContainsPoint(CCurve& e, const CPoint2D& p);
// The same against one path of the entity (an outline or one island).
bool PathContainsPoint(CCurve& e, const PathObj* path, const CPoint2D& p);
// Whether o lies inside t: o's extents within t's, o's start inside t, and no
// crossing or touching of the two (a point entity needs only the first two).
bool ContainsCurve(CCurve& t, CCurve& o);
// Closed and free of self-crossings, judged on the stored path; regions and
// points are never.
bool IsSimpleClosed(CCurve& e);

// Closes an open polyline or region outline by moving its last vertex onto the
// start (which non-zero) or its first vertex onto the end (which zero).
void CloseByMovingEnd(CCurve& e, int which);
// Closes an open polyline or region outline by appending its start point.
void AppendClosingVertex(CCurve& e);
// Puts the last vertex of a closed polyline path exactly on its start.
void SnapClosingVertex(CCurve& e);
// A closed polyline whose closing arc sweeps more than half a turn gets the
// complementary arc between the same two points instead.
void NormalizeClosingArc(CCurve& e);

// A polyline path (p, or the entity's) without arc segments.
bool IsPolylineAllStraight(CCurve& e, PathObj* p = nullptr);
// A polyline path with at least one segment whose bulge exceeds 1e-7.
bool HasArcSegments(CCurve& e, PathObj* p = nullptr);
// A polyline of two or more segments, or of one arc segment.
bool IsCompoundPolyline(CCurve& e);
// Same kind, segment count and extents (each side within 1e-7).
bool IsSameShape(CCurve& a, CCurve& b);
// The display name of a kind; empty for kinds without one.
std::string GetKindName(int16_t kind);
