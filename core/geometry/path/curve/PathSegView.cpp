/*
 * Turns one segment of a polyline into a line or arc path held in storage that the caller or a
 * view owns. One shared step picks line or arc from the bulge, fills the body, then trims the
 * parameters where the segment is the first or last of the polyline's range. The view looks its
 * segment up in the body afresh each time, while the reader remembers a vertex block and moves on
 * from there. That place consists of a block, its list node, its first segment number and its
 * segment count, which must change together.
 */
#include "core/geometry/path/curve/PathSegView.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathSegment.h"

void path_line_set(PathObj* path, const PathPoint& p0, const PathPoint& p1)
{
    path->kind = PATH_LINE;
    *path_line_body_of(path) = PathLineBody{p0, p1};
    path->start = PathParam{0.0, 1};
    // A whole line ends in span 2; path_seg_record_set puts the span back to 1 when the polyline's
    // range cuts the line short.
    path->end = PathParam{1.0, 2};
    path->box = PathBox{p0.x, p0.y, p0.x, p0.y};  // path_box_of_point, without the call
    path_box_add_point(&path->box, p1);
}

void path_arc_set(PathObj* path, PathArcBody* body, double end_t)
{
    path->kind = PATH_ARC;
    path->body = body;
    path->start = PathParam{0.0, 0};
    path->end = PathParam{end_t, end_t > 1.0 + path_tol_base() ? 1 : 0};
    // Comes last, once kind, body and range describe the new arc.
    path_update_box(path);
}

void path_arc_body_set_bulge(PathArcBody* body, const PathPoint& p0, const PathPoint& p1, double bulge)
{
    path_seg_make(p0, p1, bulge, &body->seg);
    body->degenerate = 0;
}

void PathSegView::clear()
{
    std::memset(static_cast<void*>(this), 0, sizeof *this);
}

void path_seg_record_set(PathObj* record, PathLineBody* line_body, PathArcBody* arc_body, const PathObj* poly,
                         int32_t j, const PathPoint& p0, const PathPoint& p1, double bulge)
{
    // Written as a negated comparison so that a NaN bulge counts as a line; show repeats the same
    // test and the two must stay alike.
    const bool line = !(std::fabs(bulge) > path_tol_base());
    record->tag = 0;
    if (line) {
        // The body pointer goes in first, because path_line_set stores the end points through it.
        record->body = line_body;
        record->line_room = 1;
        path_line_set(record, p0, p1);
    } else {
        record->line_room = 0;
        path_arc_body_set_bulge(arc_body, p0, p1, bulge);
        path_arc_set(record, arc_body, 1.0);
    }
    bool cut = false;
    if (j == poly->start.span) {
        // Polyline parameters count whole segments, so subtracting j leaves the local part: a
        // range starting at t = 3.25 in span 3 shows segment 3 from 0.25.
        record->start.t = poly->start.t - j;
        cut = true;
    }
    if (j == poly->end.span) {
        record->end.t = poly->end.t - j;
        if (line && record->end.t < 1.0 - path_tol_base())
            record->end.span = 1;
        cut = true;
    }
    // The box made above covers the whole segment, so a cut at either end requires a new one.
    if (cut)
        path_update_box(record);
}

void PathSegView::show(const PathObj* poly, int32_t j, const PathPoint& p0, const PathPoint& p1, double bulge)
{
    // An arc shown before leaves bytes past a line body.
    if (record_.kind == PATH_ARC && record_.body && !(std::fabs(bulge) > path_tol_base()))
        std::memset(static_cast<void*>(&body_), 0, sizeof body_);
    path_seg_record_set(&record_, &body_.line, &body_.arc, poly, j, p0, p1, bulge);
}

bool PathSegView::assign(const PathObj* poly, int32_t i)
{
    static_assert(offsetof(PathSegView, body_) == sizeof(PathObj),
                  "the body must follow the record as in a line block");
    // Empty until a segment is shown.
    clear();
    if (!poly || !poly->body || poly->kind != PATH_POLYLINE || i < 0)
        return false;
    // Added in 64 bits, since a large i could overflow the 32-bit sum before the range check sees
    // it.
    const int64_t j64 = static_cast<int64_t>(poly->start.span) + i;
    if (j64 > poly->end.span || j64 < 0)
        return false;
    const int32_t j = static_cast<int32_t>(j64);
    PathPoint p0{}, p1{};
    double bulge = 0.0;
    if (!poly_body_segment_data(path_poly_body_of(poly), j, &p0, &p1, &bulge))
        return false;
    show(poly, j, p0, p1, bulge);
    return true;
}

// ---------------------------------------------------------------------------
// Sequential reader
// ---------------------------------------------------------------------------

namespace {

// Segments a block adds to the count, as the body's segment lookup counts
// them: none for a block without vertices.
int32_t block_segments(const PathVertexBlock* block)
{
    return block->count > 0 && block->vertices ? block->count - 1 : 0;
}

}  // namespace

PathSegReader::PathSegReader(const PathObj* poly) : poly_(poly)
{
    view_.clear();
    if (poly && poly->body && poly->kind == PATH_POLYLINE) {
        block_ = path_poly_body_of(poly);
        segments_ = block_segments(block_);
    }
}

// Keeps offset_ equal to the number of segments in all blocks before the place. With blocks of 4
// and 3 segments, j = 5 moves offset_ from 0 to 4 and lands on local segment 1. Blocks without
// segments are stepped over, as they leave both loop conditions unchanged.
bool PathSegReader::find(int32_t j)
{
    if (!block_)
        return false;
    const PathPolyBody* body = path_poly_body_of(poly_);
    // Back while the place begins past j.
    while (j < offset_) {
        const PathNode* prev = node_ ? node_->prev : nullptr;
        while (prev && !prev->data)
            prev = prev->prev;
        const PathVertexBlock* block = prev ? static_cast<const PathVertexBlock*>(prev->data) : nullptr;
        if (!prev) {
            // No node means the place is already the main block, so only a negative j gets here.
            if (!node_)
                return false;
            block = body;
        }
        offset_ -= block_segments(block);
        block_ = block;
        segments_ = block_segments(block);
        node_ = prev;
    }
    // On while the place ends at or before j.
    while (j >= offset_ + segments_) {
        const PathNode* next = node_ ? node_->next : path_list_first(body->more);
        while (next && !next->data)
            next = next->next;
        // The place stays on the last block reached, with its offset still matching, so a later
        // read can go on from it.
        if (!next)
            return false;
        offset_ += segments_;
        block_ = static_cast<const PathVertexBlock*>(next->data);
        segments_ = block_segments(block_);
        node_ = next;
    }
    return true;
}

const PathVertex* PathSegReader::locate_far(int32_t i)
{
    if (!block_ || i < 0)
        return nullptr;
    const int64_t j64 = static_cast<int64_t>(poly_->start.span) + i;
    if (j64 > poly_->end.span || j64 < 0 || !find(static_cast<int32_t>(j64)))
        return nullptr;
    return block_->vertices + (static_cast<int32_t>(j64) - offset_);
}

bool PathSegReader::assign(int32_t i)
{
    const PathVertex* v = locate(i);
    if (!v) {
        // Empties the view so that a failed read does not leave the previous segment showing.
        view_.clear();
        return false;
    }
    // The 32-bit sum cannot overflow here: locate has already checked it against the range's end.
    view_.show(poly_, poly_->start.span + i, PathPoint{v[0].x, v[0].y}, PathPoint{v[1].x, v[1].y}, v[0].bulge);
    return true;
}

bool PathSegReader::assign_to(int32_t i, PathObj* record, PathLineBody* line, PathArcBody* arc)
{
    const PathVertex* v = locate(i);
    if (!v)
        return false;
    path_seg_record_set(record, line, arc, poly_, poly_->start.span + i, PathPoint{v[0].x, v[0].y},
                        PathPoint{v[1].x, v[1].y}, v[0].bulge);
    return true;
}
