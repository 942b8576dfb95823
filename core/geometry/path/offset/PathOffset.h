// Offset of a single path by a signed distance d: positive moves the path to
// the right of its direction of travel (the side of the normal (dy, -dx) of a
// direction (dx, dy)), negative to the left. The source path is never changed
// (a spline's curvature marks may be computed and cached in its body).
//
// By kind: lines, arcs and corners give one path (a corner gives its round
// join arc); a polyline gives one path per run that survives the offset;
// splines keep their control net and carry the distance in their `offset`
// field, split where the offset would have a cusp; order-2 splines (polygons)
// are offset vertex by vertex with mitre joins. Every result carries the
// source's tag and keeps its direction of travel; a closed source whose offset
// goes through in one piece gives a closed result.
#pragma once

#include <cstdint>
#include <optional>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"

// Appends the offset paths to the list; answers how many were appended.
int32_t path_offset(const PathObj* path, double d, PathList* list);

// One new offset path, or null (a polyline whose offset is not exactly one
// path gives null).
PathObj* path_offset_one(const PathObj* path, double d);

// path_offset with the signed distance of the point from the path (positive
// when the point lies on the right). 0 when the point has no foot on the path.
int32_t path_offset_through(const PathObj* path, const PathPoint& point, PathList* list);

// --- pieces of the driver ----------------------------------------------------------

// Fills the bare path `out` (its tag already set) with the offset of a
// non-polyline source by kind. False when the kind's offset does not exist
// (an arc shrinking to its centre, a corner at distance 0, a line of no
// length) or memory runs out; `out` then owns no body. The offset of a line
// goes into the line room of `out` when it has one (path_line_alloc).
bool path_offset_body(const PathObj* src, double d, PathObj* out);

// The round join arc a corner's offset at distance d is: its body and its box
// over the range [0, 1] the offset gives it, as path_offset_body makes them of
// a corner. None where that offset does not exist (|d| within the point
// tolerance, directions that give no join).
struct PathJoinArc {
    PathArcBody body;
    PathBox box;
};
std::optional<PathJoinArc> path_corner_offset_arc(const PathCornerBody& corner, double d);
// The record path_offset_one makes of a corner whose join arc this is (tag
// 0, no line room), or null when memory runs out.
PathObj* path_join_arc_new(const PathJoinArc& arc);

// Polylines: a clone for |d| within the point tolerance, else one path per
// offset run. Answers the paths appended.
int32_t path_offset_poly(const PathObj* path, double d, PathList* list);

// Splines: the polygon offset for order 2, else one copy per cusp-free
// parameter range, each carrying offset + d. Answers the paths appended.
int32_t path_offset_spline(const PathObj* path, double d, PathList* list);

// Order-2 splines: mitre offset of the control points between start and end,
// one order-2 spline per run until the offset folds back. Answers the number
// of runs visited (runs with too few points included); 0 when a path cannot
// be made.
int32_t path_offset_polygon(const PathObj* path, double d, PathList* list);

// New spline body for `out`: a copy of the source's body (marks included when
// computed). False when memory runs out.
bool spline_body_clone_into(const PathSplineBody* src, PathObj* out);
