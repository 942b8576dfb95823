#pragma once
// Point and segment predicates in 3D, and the intersections of segment with
// segment and of edge with plane. Only x, y and z are used.
// Several tolerances apply to products of lengths, as noted.

#include "core/geometry/3d/C3DPoint.h"

#include <cstdint>
#include <optional>

// p on the closed segment a-b: |(p - a) x (b - a)| (length times distance from the
// line) within the tolerance, and p neither before a nor beyond b by more than it
// (dot products with b - a).
bool IsPointOnSegment3DTol(const C3DPoint& p, const C3DPoint& a, const C3DPoint& b, double tolerance);
bool IsPointOnSegment3D(const C3DPoint& p, const C3DPoint& a, const C3DPoint& b);

// p between the planes through a and b perpendicular to a-b; crossLength is
// always set to |(p - a) x (b - a)|.
bool PointInSegmentSlab3D(const C3DPoint& p, const C3DPoint& a, const C3DPoint& b, double& crossLength);

// b adds nothing to the straight run a-b-c (the three at least 0.1 apart).
bool IsStraightMiddlePoint3D(const C3DPoint& a, const C3DPoint& b, const C3DPoint& c);

// point between a and b along the axis on which b - a extends most (x, then y,
// then z on ties); meant for a point already known to lie on the line a-b.
bool IsBetweenOnAxisXY(const C3DPoint& point, const C3DPoint& a, const C3DPoint& b);

// Intersection of the segments p1-p2 and q1-q2, computed in the projection on the
// plane across the largest component of their cross product (so the offset of
// skew segments along that axis is not compared).
//   0: no common point;
//   1: one common point, in first;
//   2: the crossing is exactly q2, or q is a single point lying on p (first);
//   2: collinear overlap of positive length, from first to second along q.
// An output that reports p1 or q1 itself receives a full copy of it; otherwise only
// x, y and z are written.
int32_t IntersectSegments3D(C3DPoint p1, C3DPoint p2, C3DPoint q1, C3DPoint q2, C3DPoint& first, C3DPoint& second);

// The crossing of the edge a-b with the plane through c with normal n, when
// there is one (also at the ends, with a small margin).
std::optional<C3DPoint> EdgePlaneCrossing3D(C3DPoint a, C3DPoint b, C3DPoint c, C3DPoint n);
// Appends that crossing to points.
void IntersectEdgePlane3D(C3DPoint a, C3DPoint b, C3DPoint c, C3DPoint n, C3DPointArray& points);

// Removes every point equal (C3DPoint::IsEqual) to an earlier one.
void RemoveDuplicatePoints3D(C3DPointArray& points);
