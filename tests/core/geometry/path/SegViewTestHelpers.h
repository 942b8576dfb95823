// Bitwise comparison of line and arc path records, for the tests of segment
// views and of the readers built on them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "core/geometry/path/base/PathObj.h"

namespace seg_view_test {

// Every field of the record but the body pointer, copied into a zeroed
// record, so that two records compare as bytes whatever their padding holds.
inline PathObj record_fields(const PathObj& p)
{
    PathObj out;
    std::memset(static_cast<void*>(&out), 0, sizeof out);
    out.kind = p.kind;
    out.box = p.box;
    // Member by member: copying a PathParam whole may carry its padding.
    out.start.t = p.start.t;
    out.start.span = p.start.span;
    out.end.t = p.end.t;
    out.end.span = p.end.span;
    out.tag = p.tag;
    out.line_room = p.line_room;
    return out;
}

// The body's meaningful bytes: the two points of a line, the segment and the
// flag of an arc.
inline bool same_body(const PathObj& a, const PathObj& b)
{
    if (!a.body || !b.body)
        return a.body == b.body;
    if (a.kind == PATH_LINE)
        return std::memcmp(a.body, b.body, sizeof(PathLineBody)) == 0;
    const auto* x = static_cast<const PathArcBody*>(a.body);
    const auto* y = static_cast<const PathArcBody*>(b.body);
    return std::memcmp(&x->seg, &y->seg, sizeof(PathSegment)) == 0 && x->degenerate == y->degenerate;
}

// Both records of a line or an arc equal bit for bit (kind, body, box,
// parameters with their spans, tag, line_room).
inline ::testing::AssertionResult same_record(const PathObj* a, const PathObj* b)
{
    if (!a || !b)
        return a == b ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "one record is missing";
    const PathObj fa = record_fields(*a);
    const PathObj fb = record_fields(*b);
    if (std::memcmp(&fa, &fb, sizeof fa) != 0)
        return ::testing::AssertionFailure()
               << "records differ: kind " << a->kind << "/" << b->kind << ", start " << a->start.t << "/" << b->start.t
               << " span " << a->start.span << "/" << b->start.span << ", end " << a->end.t << "/" << b->end.t
               << " span " << a->end.span << "/" << b->end.span << ", box (" << a->box.xmin << ", " << a->box.ymin
               << ", " << a->box.xmax << ", " << a->box.ymax << ")/(" << b->box.xmin << ", " << b->box.ymin << ", "
               << b->box.xmax << ", " << b->box.ymax << "), line_room " << int(a->line_room) << "/"
               << int(b->line_room);
    if (a->kind != PATH_LINE && a->kind != PATH_ARC)
        return ::testing::AssertionFailure() << "kind " << a->kind << " is neither line nor arc";
    if (!same_body(*a, *b))
        return ::testing::AssertionFailure() << "bodies differ";
    return ::testing::AssertionSuccess();
}

}  // namespace seg_view_test
