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

#include "core/geometry/path/base/PathList.h"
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

// The record of segment j of a polyline (its points and bulge as the
// vertices hold them) as a view shows it, written into `record` with the body
// in `line` or `arc` (the other left as it is); every field of the record is
// written.
void path_seg_record_set(PathObj* record, PathLineBody* line, PathArcBody* arc, const PathObj* poly, int32_t j,
                         const PathPoint& p0, const PathPoint& p1, double bulge);

class PathSegReader;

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
    friend class PathSegReader;
    // Everything zero: the empty view.
    void clear();
    // Writes segment j of the polyline (points and bulge as its vertices hold
    // them) over the view, every field that assign sets; the view is either
    // empty or shows another segment, and nothing else in it is touched.
    void show(const PathObj* poly, int32_t j, const PathPoint& p0, const PathPoint& p1, double bulge);

    // Laid out as the block of path_line_alloc (record, then the line body),
    // so that a line view answers path_line_room as an allocated line does.
    PathObj record_{};
    union Body {
        PathLineBody line;
        PathArcBody arc;
    } body_{};
};

// Reads the segments of one polyline one after another into a view, as
// PathSegView::assign(poly, i) would show each, bit for bit. The reader
// keeps its place in the vertex blocks, so that the next or the previous
// segment (or any near one) is found without walking the block list from the
// start, and the view is not cleared between segments. Vertex values may
// change between reads (each read takes them as they are then); the blocks
// themselves and the polyline's range must not.
class PathSegReader {
public:
    explicit PathSegReader(const PathObj* poly);
    PathSegReader(const PathSegReader&) = delete;
    PathSegReader& operator=(const PathSegReader&) = delete;

    // As PathSegView::assign(poly, i) on the reader's polyline.
    bool assign(int32_t i);

    // The record assign(i) would show written into `record`, its body into
    // `line` or `arc` (path_seg_record_set); the view is left as it is.
    // False, nothing written, where assign(i) would answer false.
    bool assign_to(int32_t i, PathObj* record, PathLineBody* line, PathArcBody* arc);
    // The points and bulge of the segment assign(i) would show, as the
    // vertices hold them, without making the view (which is left as it
    // is); false where assign(i) would answer false.
    bool data(int32_t i, PathPoint* p0, PathPoint* p1, double* bulge)
    {
        const PathVertex* v = locate(i);
        if (!v)
            return false;
        *p0 = PathPoint{v[0].x, v[0].y};
        *p1 = PathPoint{v[1].x, v[1].y};
        *bulge = v[0].bulge;
        return true;
    }
    // Whether segment i lies inside the range, neither its first nor its
    // last: its view is then the segment whole, from 0 to 1.
    bool inner(int32_t i) const
    {
        if (!block_ || i <= 0)
            return false;
        const int64_t j = static_cast<int64_t>(poly_->start.span) + i;
        return j < poly_->end.span;
    }

    bool empty() const { return view_.empty(); }
    const PathObj* path() const { return view_.path(); }
    const PathObj* polyline() const { return poly_; }

private:
    // Moves the place to the block holding segment j (counted over all
    // blocks); false when no block holds it.
    bool find(int32_t j);
    // The first vertex of segment i (the second follows it), or null: at
    // once when the place holds it, else through find.
    const PathVertex* locate(int32_t i)
    {
        if (block_ && i >= 0) {
            const int64_t j = static_cast<int64_t>(poly_->start.span) + i;
            if (j >= offset_ && j < offset_ + segments_ && j <= poly_->end.span)
                return block_->vertices + (j - offset_);
        }
        return locate_far(i);
    }
    const PathVertex* locate_far(int32_t i);

    const PathObj* poly_;
    PathSegView view_;
    const PathVertexBlock* block_ = nullptr;  // null: the main block
    const PathNode* node_ = nullptr;          // block_'s node in the body's further blocks
    int32_t offset_ = 0;                      // the place's first segment
    int32_t segments_ = 0;                    // segments the place holds
};
