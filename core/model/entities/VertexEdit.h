#pragma once
// Adding a vertex where the user clicks and removing the vertex clicked on:
// polylines, splines and regions. Each answers whether the entity changed;
// after a change its cached drawing data and its picked vertices are gone.

#include "core/geometry/CPoint2D.h"

class CCurve;

bool CanInsertVertex(const CCurve& c);
// Inserts the point into the nearest segment, or before the start or after
// the end of an open polyline or spline when one of those is strictly
// nearer. A click on an existing vertex inserts nothing.
bool InsertVertexNear(CCurve& c, const CPoint2D& point);
bool CanRemoveVertex(CCurve& c);
// Vertex i of a polyline path, control point i of a spline, region-wide
// vertex i of a region (refused when the region would become invalid).
bool RemoveVertex(CCurve& c, int i);
// The vertex nearest the point within ten times the length tolerance.
bool RemoveVertexNear(CCurve& c, const CPoint2D& point);
// Index of the vertex (control point of a spline) nearest the point within
// tol; -1 when none is.
int FindVertexNear(CCurve& c, const CPoint2D& point, double tol);
// Rebuilds a spline from its record's points the way it was made: closed,
// with its end tangents, or through the points.
bool RebuildSplineFromRecord(CCurve& c);
