// Segment views: one segment of a polyline read as a line or arc path with
// nothing allocated.
//
// Code that walks a polyline segment by segment often wants each segment as a
// path of its own, to hand it to the per-path functions (intersection,
// evaluation, projection, area terms, boxes). path_poly_segment_path makes
// such a path on the heap; a view makes the same record in place, with the
// body held inside the view. Both come from one construction (the view's), so
// a view and the allocated path agree in every field, bit for bit: kind,
// body, parameters with their spans, box, tag and line_room.
//
// Lifetime: a view copies the segment's points and bulge when it is made, but
// it stands for a piece of the polyline and is used as long as the polyline
// it reads is unchanged. The functions that take a `const PathObj*` neither
// free nor keep the pointer, so a view may go wherever such a path is read.
// It must never reach path_free, path_free_body or a list whose items are
// freed, and it is neither copied nor moved (the record points at its own
// body): path_clone makes an owned copy.
#pragma once

#include <cstdint>

#include "core/geometry/path/base/PathObj.h"

// The in-place steps of the line and arc constructors (PathBuild), shared
// with the views so that both make their records by one code path.
//
// The part of path_line_new after the allocation: kind, the body's points,
// parameters and box of a record whose body already points at a line body.
void path_line_set(PathObj* path, const PathPoint& p0, const PathPoint& p1);
// The part of path_arc_finish after its checks: installs the body (the old
// one is not released), sets kind, start (0, 0), end (end_t, 1 when end_t
// exceeds 1 + base tolerance else 0) and the box.
void path_arc_set(PathObj* path, PathArcBody* body, double end_t);
// The body path_arc_new_bulge makes: the bulge segment, not degenerate.
void path_arc_body_set_bulge(PathArcBody* body, const PathPoint& p0, const PathPoint& p1, double bulge);

class PathSegView {
public:
    PathSegView() = default;
    PathSegView(const PathSegView&) = delete;
    PathSegView& operator=(const PathSegView&) = delete;

    // Shows segment start.span + i of the polyline path, cut to the path's
    // range: a line when the bulge is within the base tolerance, an arc
    // otherwise. False, and the view empty, for another kind, a negative i or
    // a segment past the range or the body.
    bool assign(const PathObj* poly, int32_t i);

    bool empty() const { return record_.body == nullptr; }
    // The segment as a path; null while the view is empty.
    const PathObj* path() const { return empty() ? nullptr : &record_; }

private:
    // Laid out as the block of path_line_alloc (record, then the line body),
    // so that a line view answers path_line_room as an allocated line does.
    PathObj record_{};
    union Body {
        PathLineBody line;
        PathArcBody arc;
    } body_{};
};
