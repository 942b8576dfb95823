/*
 * Packs stretches of straight line edges into single polyline edges, unpacks them again, and
 * compares two piece lists with a packed segment read as the line it stands for. Packing moves the
 * hits on the lines to the run and keeps the segment's index in the parameter's span; unpacking
 * finds the hit's record by that index, so both must count segments the same way. The comparisons
 * lay each piece out flat, records and segments in one order, so that a packed list and one of
 * records can be walked side by side. The remaining functions build closed test chains and
 * outlines and drive the raw offset and hit stages on them.
 */
#include "tests/core/geometry/path/region/PieceRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <memory>
#include <vector>

#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/region/PathChainHits.h"
#include "core/geometry/path/region/PathChainOffset.h"
#include "tests/core/geometry/path/RegionShapes.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

namespace piece_runs {

namespace {

using region_test::same_bits;

// Compares by representation, not value: 0.0 == -0.0 holds though their bits differ. The memcpy
// reads the bits without breaking the aliasing rules.
uint64_t bits_of(double v)
{
    uint64_t u = 0;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

// Finite and not -0.
bool plain(double v)
{
    // The bits are compared because v != -0.0 would also turn away +0.0, an ordinary coordinate
    // here.
    return std::isfinite(v) && bits_of(v) != bits_of(-0.0);
}

// A line a polyline segment gives back to the bit once exploded.
bool run_line(const PathEdge* e)
{
    // The usable test stands first, as everything after it reads e->path.
    if (!path_edge_usable(e) || e->path->kind != PATH_LINE || e->direction != 1)
        return false;
    const PathObj* p = e->path;
    // pack keeps no parameter range, only end points. A line with any range but the plain one, t 0
    // in span 1 to t 1 in span 2, would come back from the run changed, so it is refused.
    if (bits_of(p->start.t) != bits_of(0.0) || p->start.span != 1 || bits_of(p->end.t) != bits_of(1.0) ||
        p->end.span != 2)
        return false;
    const PathLineBody& b = *path_line_body_of(p);
    if (!plain(b.p0.x) || !plain(b.p0.y) || !plain(b.p1.x) || !plain(b.p1.y))
        return false;
    // A single line's box is not stored in the run either. It must therefore be exactly the box of
    // the two end points; one that is wider, or differs in its last bit, keeps the line a record.
    const PathBox box{std::min(b.p0.x, b.p1.x), std::min(b.p0.y, b.p1.y), std::max(b.p0.x, b.p1.x),
                      std::max(b.p0.y, b.p1.y)};
    return same_bits(box, p->box);
}

// Whether `next` carries on the run `last` ends: a run line of the same
// flags, word and source beginning where `last` ends, after a corner that
// is not concave.
bool carries_on(const PathEdge* last, const PathEdge* next)
{
    // A run has room for one flags word, one source and one tag, so neighbours must agree on all
    // three. The corner tested is the one at the end of `last`: once inside the run its convexity
    // is lost, which is acceptable unless it is concave.
    if (!run_line(next) || last->convexity == PATH_CORNER_CONCAVE || next->flags != last->flags ||
        next->source != last->source || next->path->tag != last->path->tag)
        return false;
    const PathPoint& end = path_line_body_of(last->path)->p1;
    const PathPoint& start = path_line_body_of(next->path)->p0;
    // The two points become one vertex of the run, so they must agree to the bit; a merely close
    // match would move one of the lines.
    return bits_of(end.x) == bits_of(start.x) && bits_of(end.y) == bits_of(start.y);
}

// The lines of the nodes as one run edge in the first node's place; the
// hits on them move to the run.
void pack(PathChain* piece, const std::vector<PathNode*>& nodes)
{
    // Expects at least one node, all of them neighbours in piece->edges and each accepted by
    // run_line and carries_on. k lines need k + 1 vertices.
    const auto k = static_cast<int32_t>(nodes.size());
    auto* first = static_cast<PathEdge*>(nodes.front()->data);
    const auto* last = static_cast<const PathEdge*>(nodes.back()->data);
    PathObj* poly = path_poly_alloc(k + 1, k + 1);
    ASSERT_NE(poly, nullptr);
    PathVertex* v = path_poly_body_of(poly)->vertices;
    PathBox box = first->path->box;
    for (int32_t i = 0; i < k; ++i) {
        const auto* e = static_cast<const PathEdge*>(nodes[static_cast<std::size_t>(i)]->data);
        const PathLineBody& line = *path_line_body_of(e->path);
        v[i] = PathVertex{line.p0.x, line.p0.y, 0.0};
        v[i + 1] = PathVertex{line.p1.x, line.p1.y, 0.0};
        path_box_merge(&box, e->path->box);
    }
    poly->box = box;
    poly->tag = first->path->tag;
    PathEdge* run = path_edge_new(piece, poly, 1);
    ASSERT_NE(run, nullptr);
    run->flags = first->flags;
    run->source = first->source;
    // The run ends where the last line ended, so the corner after it is the last line's, whereas
    // flags and source are shared and may come from the first.
    run->convexity = last->convexity;
    // Hits name their edge by address, so this table is built and the hits are moved before the
    // line edges are freed below.
    std::map<const PathEdge*, int32_t> index;
    for (int32_t i = 0; i < k; ++i)
        index[static_cast<const PathEdge*>(nodes[static_cast<std::size_t>(i)]->data)] = i;
    for (PathNode* h = path_list_first(piece->hits); h; h = h->next) {
        auto* hit = static_cast<EdgeHit*>(h->data);
        const auto at = index.find(hit->edge);
        if (at == index.end())
            continue;
        hit->edge = run;
        // The fraction t stays untouched and the span becomes the 0-based segment index: a hit at
        // t 0.25 on the third line becomes {0.25, 2}.
        hit->param = PathParam{hit->param.t, at->second};
    }
    // Starts at 1 because the first node stays to carry the run. Each edge is freed before its
    // node is removed, since the node is what leads to it.
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        path_edge_free(static_cast<PathEdge*>(nodes[i]->data));
        path_list_remove_node(piece->edges, nodes[i]);
    }
    path_edge_free(first);
    nodes.front()->data = run;
}

// Goes by the path's kind alone, so a polyline edge that pack did not make counts as a run too.
bool is_run(const PathEdge* e)
{
    return path_edge_usable(e) && e->path->kind == PATH_POLYLINE;
}

// The records of a piece, a run's segments each read as the record it
// explodes into, with its place: the run edge and the segment's index (-1
// for a record).
struct Flat {
    const PathEdge* edge;
    int32_t segment;
};

// A record, a run of three segments and another record give five entries, with segments -1, 0, 1,
// 2, -1. The entries point at the piece's own edges and hold only until those are packed, exploded
// or freed.
std::vector<Flat> flat_of(const PathChain* piece)
{
    std::vector<Flat> out;
    for (PathNode* n = path_list_first(piece->edges); n; n = n->next) {
        const auto* e = static_cast<const PathEdge*>(n->data);
        if (!is_run(e)) {
            out.push_back(Flat{e, -1});
            continue;
        }
        const int32_t count = path_edge_segment_count(e);
        for (int32_t i = 0; i < count; ++i)
            out.push_back(Flat{e, i});
    }
    return out;
}

}  // namespace

// Takes the longest stretch from each start and resumes after it, packed or not. Seven joined
// lines with `longest` 3 and `shortest` 2 become two runs of three, and the seventh line stays a
// record.
int32_t pack_piece_runs(PathList* pieces, int32_t longest, int32_t shortest)
{
    int32_t made = 0;
    for (PathNode* c = path_list_first(pieces); c; c = c->next) {
        auto* piece = static_cast<PathChain*>(c->data);
        // With the first and last edges left out, four edges are the fewest that leave two to
        // join.
        if (!piece || !piece->edges || piece->edges->count < 4)
            continue;
        // Neither the first edge nor the last.
        PathNode* n = piece->edges->head->next;
        // The tail is never gathered, so pack cannot remove it and `end` stays a valid stop for
        // the whole walk.
        PathNode* end = piece->edges->tail;
        while (n && n != end) {
            if (!run_line(static_cast<const PathEdge*>(n->data))) {
                n = n->next;
                continue;
            }
            std::vector<PathNode*> nodes{n};
            PathNode* m = n->next;
            // Each candidate is judged against the line gathered just before it, since that is the
            // one it must touch. A `longest` of 0 or less sets no limit.
            while (
                m && m != end && (longest <= 0 || static_cast<int32_t>(nodes.size()) < longest) &&
                carries_on(static_cast<const PathEdge*>(nodes.back()->data), static_cast<const PathEdge*>(m->data))) {
                nodes.push_back(m);
                m = m->next;
            }
            // A run has two segments at least, even when `shortest` asks for fewer.
            if (nodes.size() >= static_cast<std::size_t>(std::max(shortest, 2))) {
                pack(piece, nodes);
                ++made;
            }
            // `m` was not gathered, so its node outlives pack, which removes all gathered nodes
            // but the first.
            n = m;
        }
    }
    return made;
}

void explode_pieces(PathList* pieces)
{
    for (PathNode* c = path_list_first(pieces); c; c = c->next) {
        auto* piece = static_cast<PathChain*>(c->data);
        if (!piece || !piece->edges)
            continue;
        for (PathNode* n = piece->edges->head; n;) {
            // Taken before the run is replaced: it is where the walk goes on, and it also marks
            // the end of the records put in the run's place.
            PathNode* next = n->next;
            auto* run = static_cast<PathEdge*>(n->data);
            if (!is_run(run)) {
                n = next;
                continue;
            }
            // The hits are found by the run's address, so they are collected while the run is
            // still in the list.
            std::vector<EdgeHit*> on_run;
            for (PathNode* h = path_list_first(piece->hits); h; h = h->next) {
                auto* hit = static_cast<EdgeHit*>(h->data);
                if (hit->edge == run)
                    on_run.push_back(hit);
            }
            PathNode* first = path_edge_list_explode_run_at(piece->edges, n);
            ASSERT_NE(first, nullptr);
            std::vector<PathEdge*> records;
            // The new records lie between `first` and `next` in segment order, so record i is
            // segment i. For a run at the tail `next` is null and the loop goes to the list's end.
            for (PathNode* r = first; r != next; r = r->next)
                records.push_back(static_cast<PathEdge*>(r->data));
            for (EdgeHit* hit : on_run) {
                const int32_t i = hit->param.span;
                // A hit whose span is not a segment index of this run fails the test here instead
                // of reading outside the vector.
                ASSERT_TRUE(i >= 0 && i < static_cast<int32_t>(records.size()));
                hit->edge = records[static_cast<std::size_t>(i)];
                // The segment index means nothing on the record, so the span starts again from 0
                // and is normalised for the record's own path.
                PathParam p{hit->param.t, 0};
                path_param_normalise_span(hit->edge->path, &p);
                hit->param = p;
            }
            n = next;
        }
    }
}

PathList* copy_pieces(const PathList* pieces)
{
    PathList* out = path_list_new();
    for (PathNode* c = path_list_first(pieces); c; c = c->next) {
        const auto* piece = static_cast<const PathChain*>(c->data);
        PathChain* copy = path_chain_new(nullptr, nullptr);
        copy->edges = path_list_new();
        for (PathNode* n = path_list_first(piece->edges); n; n = n->next) {
            const auto* from = static_cast<const PathEdge*>(n->data);
            PathEdge* e = path_edge_copy(from);
            e->chain = copy;
            // expect_same_pieces tells a join arc by its source being itself. The copy of such an
            // edge must name itself as well, or it would pass for an edge that comes from the
            // input.
            if (from->source == from)
                e->source = e;
            else if (e->source == e)
                // The source named was freed with the chains an offset
                // worked on, and the copy took its place in memory: it
                // descends from the edge it copies, no source of its own.
                e->source = const_cast<PathEdge*>(from);
            path_list_append(copy->edges, e);
        }
        // The chain's own fields are carried over by hand. The flags matter to the comparison,
        // which reads PATH_CHAIN_JOINTS_DONE from them when it loads a run's segment.
        copy->origin = piece->origin;
        copy->box = piece->box;
        copy->closed = piece->closed;
        copy->flags = piece->flags;
        path_list_append(out, copy);
    }
    return out;
}

// Only `got` may hold runs; `want` must be all records. Differences in single fields are reported
// and the walk goes on, but unequal counts end it, since both sides are indexed together.
void expect_same_pieces(const PathList* got, const PathList* want, const std::string& name, Sources sources)
{
    ASSERT_TRUE(got && want) << name;
    ASSERT_EQ(got->count, want->count) << name;
    int32_t ci = 0;
    for (PathNode *g = got->head, *w = want->head; g && w; g = g->next, w = w->next, ++ci) {
        const auto* a = static_cast<const PathChain*>(g->data);
        const auto* b = static_cast<const PathChain*>(w->data);
        const std::string at = name + ", piece " + std::to_string(ci);
        EXPECT_EQ(a->closed, b->closed) << at;
        EXPECT_TRUE(same_bits(a->box, b->box)) << at;
        const std::vector<Flat> fa = flat_of(a);
        const std::vector<Flat> fb = flat_of(b);
        ASSERT_EQ(fa.size(), fb.size()) << at;
        for (std::size_t k = 0; k < fa.size(); ++k) {
            const std::string edge_at = at + ", edge " + std::to_string(k);
            const PathEdge* x = fa[k].edge;
            const PathEdge* y = fb[k].edge;
            ASSERT_EQ(fb[k].segment, -1) << edge_at << ": the wanted pieces hold records only";
            EXPECT_EQ(x->direction, y->direction) << edge_at;
            EXPECT_EQ(x->flags, y->flags) << edge_at;
            // A join arc is its own source; the others come from the input.
            if (y->source == y) {
                // An edge that is its own source has to be a record in `got`, never a segment of a
                // run.
                EXPECT_TRUE(x->source == x && fa[k].segment < 0) << edge_at;
            } else if (sources == Sources::Apart) {
                // Edges of two separate inputs have different addresses, so all that can be
                // matched is that the source is not the edge itself and is null on both sides or
                // on neither.
                EXPECT_TRUE(x->source != x && (x->source == nullptr) == (y->source == nullptr)) << edge_at;
            } else {
                EXPECT_EQ(x->source, y->source) << edge_at;
            }
            // In a run of three segments, 0 and 1 are inner; segment 2 ends the run and is
            // compared by the run's own convexity.
            const bool inner = fa[k].segment >= 0 && fa[k].segment + 1 < path_edge_segment_count(x);
            // An inner segment's corner, and an exploded run's, is unknown.
            if (inner || (x->convexity == PATH_CORNER_UNKNOWN && y->convexity != PATH_CORNER_CONCAVE)) {
                // The exact corner cannot be recovered here, but a concave one would mean that a
                // run had been carried across a corner it must stop at.
                EXPECT_NE(y->convexity, PATH_CORNER_CONCAVE) << edge_at;
            } else {
                EXPECT_EQ(x->convexity, y->convexity) << edge_at;
            }
            // Declared outside the branch because `p` may point at the path it holds, which is
            // read until the end of this round.
            PathSegmentEdge segment;
            const PathObj* p = x->path;
            if (fa[k].segment >= 0) {
                ASSERT_TRUE(segment.load(x, fa[k].segment, (a->flags & PATH_CHAIN_JOINTS_DONE) != 0)) << edge_at;
                p = segment.path();
            }
            const PathObj* q = y->path;
            EXPECT_EQ(p->kind, q->kind) << edge_at;
            EXPECT_EQ(p->tag, q->tag) << edge_at;
            EXPECT_TRUE(same_bits(p->start.t, q->start.t) && same_bits(p->end.t, q->end.t)) << edge_at;
            // Spans are compared for lines only; for other kinds the t values have to do.
            EXPECT_TRUE(p->kind != PATH_LINE || (p->start.span == q->start.span && p->end.span == q->end.span))
                << edge_at;
            EXPECT_TRUE(same_bits(p->box, q->box)) << edge_at;
            if (p->kind == PATH_LINE && q->kind == PATH_LINE) {
                // Bodies are compared for lines and arcs. Any other kind is matched by its kind,
                // tag, range and box alone.
                EXPECT_TRUE(same_bits(*path_line_body_of(p), *path_line_body_of(q))) << edge_at;
            }
            if (p->kind == PATH_ARC && q->kind == PATH_ARC) {
                EXPECT_TRUE(same_bits(path_arc_body_of(p)->seg, path_arc_body_of(q)->seg)) << edge_at;
            }
        }
    }
}

// Works in two passes. A hit's partner may lie in a later piece, so the place of every hit is
// noted first and the hits are compared afterwards.
void expect_same_hits(const PathList* got, const PathList* want, const std::string& name)
{
    ASSERT_TRUE(got && want) << name;
    ASSERT_EQ(got->count, want->count) << name;
    // Every hit's place, for the partners.
    std::map<const EdgeHit*, std::pair<int32_t, int32_t>> got_place;
    // A place is the piece's index and the hit's index within it: {2, 0} is the first hit of the
    // third piece.
    std::map<const EdgeHit*, std::pair<int32_t, int32_t>> want_place;
    int32_t ci = 0;
    for (PathNode *g = got->head, *w = want->head; g && w; g = g->next, w = w->next, ++ci) {
        int32_t hi = 0;
        for (PathNode* h = path_list_first(static_cast<const PathChain*>(g->data)->hits); h; h = h->next)
            got_place[static_cast<const EdgeHit*>(h->data)] = {ci, hi++};
        hi = 0;
        for (PathNode* h = path_list_first(static_cast<const PathChain*>(w->data)->hits); h; h = h->next)
            want_place[static_cast<const EdgeHit*>(h->data)] = {ci, hi++};
    }
    ci = 0;
    for (PathNode *g = got->head, *w = want->head; g && w; g = g->next, w = w->next, ++ci) {
        const auto* a = static_cast<const PathChain*>(g->data);
        const auto* b = static_cast<const PathChain*>(w->data);
        const std::string at = name + ", piece " + std::to_string(ci);
        // A missing hit list counts as an empty one, so the two match each other.
        const int32_t na = a->hits ? a->hits->count : 0;
        const int32_t nb = b->hits ? b->hits->count : 0;
        ASSERT_EQ(na, nb) << at;
        // The place of each record in the flat order, on both sides.
        const std::vector<Flat> fa = flat_of(a);
        const std::vector<Flat> fb = flat_of(b);
        ASSERT_EQ(fa.size(), fb.size()) << at;
        // Finds the entry by edge and segment together, as all segments of a run share one edge; a
        // record is looked up with segment -1.
        auto flat_index = [](const std::vector<Flat>& f, const PathEdge* e, int32_t segment) {
            for (std::size_t k = 0; k < f.size(); ++k) {
                if (f[k].edge == e && f[k].segment == segment)
                    return static_cast<int32_t>(k);
            }
            return -1;
        };
        int32_t hi = 0;
        for (PathNode *x = path_list_first(a->hits), *y = path_list_first(b->hits); x && y;
             x = x->next, y = y->next, ++hi) {
            const auto* p = static_cast<const EdgeHit*>(x->data);
            const auto* q = static_cast<const EdgeHit*>(y->data);
            const std::string hit_at = at + ", hit " + std::to_string(hi);
            EXPECT_TRUE(same_bits(p->point, q->point)) << hit_at;
            EXPECT_EQ(p->flags, q->flags) << hit_at;
            EXPECT_EQ(p->mark, q->mark) << hit_at;
            const bool on_run = is_run(p->edge);
            // On a run the span picks the segment. In a piece of a record, a run of three and a
            // record, a hit {0.25, 1} on the run has flat index 2, and the wanted hit must lie on
            // the third record.
            EXPECT_EQ(flat_index(fa, p->edge, on_run ? p->param.span : -1), flat_index(fb, q->edge, -1)) << hit_at;
            EXPECT_TRUE(same_bits(p->param.t, q->param.t)) << hit_at;
            // On a run the span is a segment index, on a record it belongs to the path's own
            // parameter, so the two compare only when neither hit is on a run.
            if (!on_run) {
                EXPECT_EQ(p->param.span, q->param.span) << hit_at;
            }
            EXPECT_EQ(p->partner == nullptr, q->partner == nullptr) << hit_at;
            if (p->partner && q->partner) {
                // Partners are different objects in the two lists, so they are matched by place
                // and not by address.
                EXPECT_EQ(got_place[p->partner], want_place[q->partner]) << hit_at;
            }
        }
    }
}

// The two override lists are lent to the offset call and dropped afterwards, whether or not it
// gives a result; only the pieces reach the caller.
PathList* raw_pieces(PathChain* input, double distance, PathPieceForm form)
{
    PathList* copy_overrides = path_list_new();
    PathList* piece_overrides = path_list_new();
    PathList* out = path_offset_raw_chains(input, distance, nullptr, nullptr, copy_overrides, piece_overrides, form);
    path_list_free(copy_overrides, path_mem_free);
    path_list_free(piece_overrides, path_mem_free);
    return out;
}

// The first point is repeated at the end so that the last side closes the ring: n points give n +
// 1 vertices and n segments. `points` must not be empty, as front() is read.
region_test::ChainPtr run_ring(const std::vector<PathPoint>& points)
{
    std::vector<PathPoint> closed = points;
    closed.push_back(points.front());
    PathObj* path = path_poly_from_points(closed.data(), static_cast<int32_t>(closed.size()));
    PathList* edges = path_list_new();
    path_list_append(edges, path_edge_new(nullptr, path, 1));
    return region_test::ChainPtr(path_chain_new(nullptr, edges));
}

// Each side gives its start corner and inner points but not its end, which the next side supplies;
// the modulo leads the last side back to the first corner. A side from x = 1 to x = 2 in 4 pieces
// gives 1, 1.25, 1.5 and 1.75.
std::vector<PathPoint> subdivided(const std::vector<PathPoint>& corners, int32_t pieces)
{
    std::vector<PathPoint> out;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const PathPoint& a = corners[i];
        const PathPoint& b = corners[(i + 1) % corners.size()];
        for (int32_t k = 0; k < pieces; ++k) {
            const double f = static_cast<double>(k) / pieces;
            out.push_back(PathPoint{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)});
        }
    }
    return out;
}

std::vector<Case> outlines()
{
    std::vector<Case> cases;
    for (const int n : {400, 3000}) {
        cases.push_back(Case{"lobed " + std::to_string(n) + " grown",
                             region_geos::lobed_ring(n, false, PathPoint{0, 0}, 0.0).outer.points, 1.0, false});
        // The same points serve for shrinking: reversing the chain puts the inside on its right,
        // so the distance stays positive.
        cases.push_back(Case{"lobed " + std::to_string(n) + " shrunk",
                             region_geos::lobed_ring(n, false, PathPoint{0, 0}, 0.0).outer.points, 1.0, true});
    }
    // Grown past the valleys' radius, the offset of each valley crosses
    // itself inside its long stretches.
    cases.push_back(
        Case{"lobed far grown", region_geos::lobed_ring(3000, false, PathPoint{0, 0}, 0.0).outer.points, 95.0, false});
    cases.push_back(Case{"toothed far grown",
                         region_geos::toothed(PathPoint{0, 0}, 60, 3, 5, 1.5, 40, 4000, true).points, 4.0, false});
    // A cross of straight sides each cut into many short collinear pieces:
    // grown, the offsets of the sides at each inner corner cross a few
    // pieces back from it, inside their stretches (long enough for the raw
    // offset to write them as runs); shrunk, at the outer ones.
    const std::vector<PathPoint> corners{{1, 0}, {2, 0}, {2, 1}, {3, 1}, {3, 2}, {2, 2},
                                         {2, 3}, {1, 3}, {1, 2}, {0, 2}, {0, 1}, {1, 1}};
    // All twelve sides have length 1, so this makes 3600 points about 0.0033 apart, and a distance
    // of 0.01 spans three pieces. At 40 pieces a side each is 0.025 long, more than that distance.
    const std::vector<PathPoint> cross = subdivided(corners, 300);
    cases.push_back(Case{"cross grown", cross, 0.01, false});
    // Grown by less than a piece, the concave corners' crossings lie on
    // the pieces' end lines, which the trim joins.
    cases.push_back(Case{"cross grown a little", subdivided(corners, 40), 0.01, false});
    cases.push_back(Case{"cross shrunk", cross, 0.01, true});
    cases.push_back(
        Case{"toothed grown", region_geos::toothed(PathPoint{0, 0}, 60, 3, 5, 1.5, 40, 4000, true).points, 1.0, false});
    cases.push_back(Case{"comb shrunk", region_geos::comb_outline(12, 1.0, 6.0, 2.0).points, 0.3, true});
    return cases;
}

// The chain is reversed, not the points: run_ring makes its edge with direction 1, so points in
// the opposite order would only give another forward run.
region_test::ChainPtr input_of(const Case& c)
{
    region_test::ChainPtr input = run_ring(c.points);
    if (c.reversed)
        path_chain_reverse(input.get());
    return input;
}

// The trim comes first, so the winding step sees joints already cut. Both change `pieces` in
// place, and `input` and `distance` must be the ones the pieces were made from. The answer is the
// winding step's alone.
bool resolve_hits(const PathChain* input, double distance, PathList* pieces)
{
    path_offset_trim_concave_joins(pieces, distance);
    return path_offset_resolve_hits_by_winding(input, distance, pieces);
}

}  // namespace piece_runs
