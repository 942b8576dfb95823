#include "core/geometry/path/region/PathRegionAssemble.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/geometry/path/region/PathBoxIndex.h"
#include "core/geometry/path/region/PathChainHits.h"
#include "core/geometry/path/region/PathChainMeasure.h"
#include "core/geometry/path/region/PathChainOffset.h"
#include "core/geometry/path/region/PathChaining.h"
#include "core/geometry/path/region/PathContain.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"

namespace {

// Below this many pieces the next piece is found by scanning them all.
constexpr std::size_t kPieceGridThreshold = 48;

bool has(int32_t flags, int32_t bit)
{
    return (flags & bit) != 0;
}

// A copy of the edge limited to [from, to] (either may be absent), appended
// to the list unless its span is not above the base tolerance.
void append_copy(const PathEdge* e, const PathParam* from, const PathParam* to, PathList* edges)
{
    PathEdge* copy = path_edge_copy_range(e, from, to);
    if (!copy)
        return;
    copy->chain = nullptr;
    if (!path_list_append(edges, copy))
        path_edge_free(copy);
}

// Runs. A run is a polyline edge read as the line records of its segments:
// a hit on it names its segment by its parameter's span and the place along
// the segment by t, the parameter the segment's record has there. Every
// reading below takes a run's segments as those records, one after another
// in the edge's direction.

// The segment of a run that the parameter names; 0 on any other edge, whose
// parameter names the edge itself.
int32_t segment_of(const PathEdge* e, const PathParam& p)
{
    return path_edge_is_run(e) ? p.span : 0;
}

// A parameter on a run read on its segment's record: t as it is, the span
// the record's own.
PathParam segment_param(const PathObj* segment, const PathParam& p)
{
    PathParam q{p.t, 0};
    path_param_normalise_span(segment, &q);
    return q;
}

// The point of the edge at the parameter: on a run, of the segment it names.
bool edge_point_at(const PathEdge* e, const PathParam& p, PathPoint* point)
{
    if (!path_edge_is_run(e))
        return path_edge_point_at(e, p, point);
    PathSegmentEdge segment;
    return segment.load(e, p.span, false) &&
           path_edge_point_at(segment.edge(), segment_param(segment.path(), p), point);
}

// The segment (in the path's order) a run's edge order places at position k.
int32_t path_index(const PathEdge* run, int32_t k, int32_t n)
{
    return run->direction == -1 ? n - 1 - k : k;
}

// Whether segment i (in the path's order) of the run is whole in its range,
// from 0 to 1 (a run of the offset's pieces is always whole).
bool whole_segment(const PathEdge* run, int32_t i, int32_t n)
{
    const PathObj* p = run->path;
    return (i > 0 || p->start.t == static_cast<double>(p->start.span)) &&
           (i < n - 1 || p->end.t == static_cast<double>(p->end.span) + 1.0);
}

// The corner a record of the run's segment i (in the path's order) carries,
// as exploding the run leaves it: the run's own after its last segment in the
// edge's order, unknown inside.
int32_t segment_convexity(const PathEdge* run, int32_t i, int32_t n)
{
    return i == path_index(run, n - 1, n) ? run->convexity : PATH_CORNER_UNKNOWN;
}

// Whether two hits lie on one record: one edge, on a run one segment.
bool same_record(const PathEdge* a, const PathParam& pa, const PathEdge* b, const PathParam& pb)
{
    return a == b && segment_of(a, pa) == segment_of(b, pb);
}

// The record holding the parameter: the edge itself, or on a run the
// segment it names, shown in `segment`; null when that cannot be read.
const PathEdge* record_of(const PathEdge* e, const PathParam& p, PathSegmentEdge* segment)
{
    if (!path_edge_is_run(e))
        return e;
    return segment->load(e, p.span, false) ? segment->edge() : nullptr;
}

// The records of the chain: one an edge, one a segment of a run.
int32_t chain_records(const PathChain* chain)
{
    int32_t count = 0;
    for (const PathNode* n = path_list_first(chain->edges); n; n = n->next) {
        const auto* e = static_cast<const PathEdge*>(n->data);
        count += path_edge_is_run(e) ? path_edge_segment_count(e) : 1;
    }
    return count;
}

// A walk over a chain's records from one of them on, round the chain's end:
// an edge is one record, a run one a segment in the edge's order.
class RecordWalk {
public:
    // From the record at `position` (in the edge's order; 0 on an edge that
    // is no run) of the node's edge.
    RecordWalk(const PathChain* chain, const PathNode* node, int32_t position)
        : chain_(chain), node_(node), position_(position)
    {
        count();
    }
    bool valid() const { return node_ != nullptr; }
    // The edge holding the record, the record's position on it, and the
    // edge's records.
    const PathEdge* edge() const { return static_cast<const PathEdge*>(node_->data); }
    int32_t position() const { return position_; }
    int32_t segments() const { return segments_; }
    // The record (shown by the walk on a run; valid until the next step),
    // or null when it cannot be read.
    const PathEdge* record()
    {
        const PathEdge* e = edge();
        if (!path_edge_is_run(e))
            return e;
        return segment_.load(e, path_index(e, position_, segments_), false) ? segment_.edge() : nullptr;
    }
    void next()
    {
        if (++position_ < segments_)
            return;
        node_ = node_->next ? node_->next : chain_->edges->head;
        position_ = 0;
        count();
    }

private:
    void count()
    {
        const PathEdge* e = node_ ? edge() : nullptr;
        segments_ = path_edge_is_run(e) ? path_edge_segment_count(e) : 1;
    }

    const PathChain* chain_;
    const PathNode* node_;
    int32_t position_;
    int32_t segments_ = 1;
    PathSegmentEdge segment_;
};

// The fields an edge copy takes from the edge it is made from.
void copy_fields(const PathEdge* from, PathEdge* copy)
{
    copy->source = from->source ? from->source : const_cast<PathEdge*>(from);
    copy->flags = from->flags;
}

// Segment i (in the path's order) of the run as the record exploding the run
// makes of it, limited as append_copy limits a record to [from, to] (either
// may be absent; parameters of the run naming that segment); null where that
// leaves no span above the base tolerance.
PathEdge* segment_record(const PathEdge* run, int32_t i, const PathParam* from, const PathParam* to)
{
    PathObj* path = path_poly_segment_path(run->path, i);
    if (!path)
        return nullptr;
    path_copy_tag(run->path, path);
    PathEdge* copy = path_edge_new(nullptr, path, run->direction);
    if (!copy) {
        path_free(path);
        return nullptr;
    }
    copy_fields(run, copy);
    copy->convexity = segment_convexity(run, i, path_edge_segment_count(run));
    const PathParam a = from ? segment_param(path, *from) : PathParam{};
    const PathParam b = to ? segment_param(path, *to) : PathParam{};
    path_edge_set_range(copy, from ? &a : nullptr, to ? &b : nullptr);
    if (!(copy->path->end.t - copy->path->start.t > path_tol_base())) {
        path_edge_free(copy);
        return nullptr;
    }
    return copy;
}

// Segments lo .. hi (in the path's order, lo < hi, each whole) of the run as
// one run edge holding a copy of their vertices; null when memory runs out.
PathEdge* span_copy(const PathEdge* run, int32_t lo, int32_t hi, int32_t n)
{
    const int32_t first = run->path->start.span + lo;
    PathObj* path = path_poly_span_copy(run->path, first, first + (hi - lo));
    if (!path)
        return nullptr;
    PathEdge* copy = path_edge_new(nullptr, path, run->direction);
    if (!copy) {
        path_free(path);
        return nullptr;
    }
    copy_fields(run, copy);
    const int32_t last = path_index(run, n - 1, n);
    copy->convexity = last >= lo && last <= hi ? run->convexity : PATH_CORNER_UNKNOWN;
    return copy;
}

// The edges a piece puts into its result, in its records' order: records
// copied or moved over, the cut segments of runs as records, and stretches of
// a run's whole segments as runs copying their vertices. A stretch is held
// back until what follows it is known: the piece's first and last edges are
// records (a result begins and ends in records, as the offset's pieces do),
// so a stretch at either end gives up its end segment there as a record.
class PieceEdges {
public:
    explicit PieceEdges(PathList* edges) : edges_(edges), before_(edges->count) {}

    // An edge made for the piece (null: none).
    void add(PathEdge* e)
    {
        if (!e)
            return;
        flush(false);
        append(e);
    }
    // The node's edge `e` moved over from its chain.
    void move(PathChain* chain, PathNode* node, PathEdge* e)
    {
        flush(false);
        path_list_move_node(chain->edges, node, edges_);
        e->chain = nullptr;
    }
    // Segments at positions from .. to (inclusive, in the run's edge order;
    // none when from > to) of the run, whole. `node`, the run's node in
    // `chain`, is given when they are the whole edge: it is then moved over
    // where `movable`, else copied, unless it lies at an end of the piece.
    void segments(const PathEdge* run, int32_t from, int32_t to, PathChain* chain = nullptr, PathNode* node = nullptr,
                  bool movable = false)
    {
        if (from > to)
            return;
        flush(false);
        held_ = Held{run, from, to, chain, node, movable};
    }
    // The piece is complete.
    void finish() { flush(true); }

private:
    struct Held {
        const PathEdge* run = nullptr;
        int32_t from = 0;
        int32_t to = -1;
        PathChain* chain = nullptr;
        PathNode* node = nullptr;
        bool movable = false;
    };

    void append(PathEdge* e)
    {
        e->chain = nullptr;
        if (!path_list_append(edges_, e))
            path_edge_free(e);
    }

    // What is held back goes into the list (`last`: it ends the piece).
    void flush(bool last)
    {
        if (held_.run)
            release(last);
    }

    void release(bool last);

    // Whole segments at positions from .. to of the run: one run edge, or a
    // record for one segment.
    void stretch(const PathEdge* run, int32_t from, int32_t to, int32_t n)
    {
        if (from > to)
            return;
        if (from == to) {
            append_segment(run, from, n);
            return;
        }
        const int32_t a = path_index(run, from, n);
        const int32_t b = path_index(run, to, n);
        if (PathEdge* copy = span_copy(run, std::min(a, b), std::max(a, b), n))
            append(copy);
    }

    void append_segment(const PathEdge* run, int32_t k, int32_t n)
    {
        if (PathEdge* e = segment_record(run, path_index(run, k, n), nullptr, nullptr))
            append(e);
    }

    PathList* edges_;
    int32_t before_;  // the edges in the list before the piece's
    Held held_;
};

void PieceEdges::release(bool last)
{
    const Held h = held_;
    held_ = Held{};
    const bool first = edges_->count == before_;
    if (h.node && !first && !last) {
        if (h.movable) {
            move(h.chain, h.node, static_cast<PathEdge*>(h.node->data));
        } else {
            append_copy(static_cast<const PathEdge*>(h.node->data), nullptr, nullptr, edges_);
        }
        return;
    }
    // The segments that stand as records, ascending: at the piece's ends,
    // and any the run's range cuts (its first or last).
    const int32_t n = path_edge_segment_count(h.run);
    std::array<int32_t, 4> alone{};
    std::size_t count = 0;
    auto mark = [&](int32_t k) {
        if (k < h.from || k > h.to || count == alone.size())
            return;
        std::size_t at = count++;
        for (; at > 0 && alone[at - 1] > k; --at)
            alone[at] = alone[at - 1];
        alone[at] = k;
    };
    if (first)
        mark(h.from);
    if (last)
        mark(h.to);
    for (const int32_t i : {0, n - 1}) {
        if (!whole_segment(h.run, i, n))
            mark(path_index(h.run, i, n));
    }
    int32_t from = h.from;
    for (std::size_t j = 0; j < count; ++j) {
        if (alone[j] < from)
            continue;
        stretch(h.run, from, alone[j] - 1, n);
        append_segment(h.run, alone[j], n);
        from = alone[j] + 1;
    }
    stretch(h.run, from, h.to, n);
}

// The point of the edge a fraction f of the way from t0 to t1.
bool point_on_edge_at(const PathEdge* e, double t0, double t1, double f, PathPoint* point)
{
    if (!path_edge_usable(e))
        return false;
    PathParam p{t0 + f * (t1 - t0), 0};
    path_param_normalise_span(e->path, &p);
    return path_edge_point_at(e, p, point);
}

bool point_on_edge(const PathEdge* e, double t0, double t1, PathPoint* point)
{
    return point_on_edge_at(e, t0, t1, 0.5, point);
}

// Start points of the pieces on a grid of cell at least the join reach, so
// that every start within that reach of a point lies in the 3 x 3 cells
// around it.
class PieceGrid {
public:
    PieceGrid(const std::vector<ChainPiece>& pieces, double cell) : cell_(cell)
    {
        for (std::size_t i = 0; i < pieces.size(); ++i)
            grid_[key(pieces[i].start)].push_back(static_cast<int32_t>(i));
    }

    void near(const PathPoint& p, const std::vector<uint8_t>& alive, std::vector<int32_t>* out) const
    {
        out->clear();
        const auto k = key(p);
        for (int64_t dx = -1; dx <= 1; ++dx) {
            for (int64_t dy = -1; dy <= 1; ++dy) {
                auto it = grid_.find({k.first + dx, k.second + dy});
                if (it == grid_.end())
                    continue;
                for (int32_t i : it->second) {
                    if (alive[static_cast<std::size_t>(i)])
                        out->push_back(i);
                }
            }
        }
        std::sort(out->begin(), out->end());
    }

private:
    struct KeyHash {
        std::size_t operator()(const std::pair<int64_t, int64_t>& k) const
        {
            // Wrapping arithmetic: a cell far out (a huge path) has a key
            // whose product leaves the range of a signed word.
            const uint64_t mixed = static_cast<uint64_t>(k.first) * 1000003u ^ static_cast<uint64_t>(k.second);
            return std::hash<int64_t>()(static_cast<int64_t>(mixed));
        }
    };

    std::pair<int64_t, int64_t> key(const PathPoint& p) const
    {
        return {path_grid_cell(p.x, cell_), path_grid_cell(p.y, cell_)};
    }

    double cell_;
    std::unordered_map<std::pair<int64_t, int64_t>, std::vector<int32_t>, KeyHash> grid_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Pieces
// ---------------------------------------------------------------------------

bool path_piece_keep(int32_t rule, const EdgeHit* h1, const EdgeHit* h2)
{
    if (!h1 || !h2)
        return false;
    if (same_record(h1->edge, h1->param, h2->edge, h2->param) &&
        !(std::fabs(h1->param.t - h2->param.t) > path_tol_base()))
        return false;
    const int32_t a = h1->flags;
    const int32_t b = h2->flags;
    if (rule == PATH_PIECE_RULE_REGION) {
        return (has(a, PATH_HIT_AFTER_0) && has(b, PATH_HIT_BEFORE_0)) ||
               (has(a, PATH_HIT_OPPOSITE_START) && has(b, PATH_HIT_OPPOSITE_END)) ||
               (has(a, PATH_HIT_OPPOSITE_START) && has(b, PATH_HIT_AFTER_0)) ||
               (has(a, PATH_HIT_BEFORE_0) && has(b, PATH_HIT_OPPOSITE_END));
    }
    return (has(a, PATH_HIT_AFTER_1) && has(b, PATH_HIT_BEFORE_1)) ||
           (has(a, PATH_HIT_AFTER_1) && has(b, PATH_HIT_SAME_START)) ||
           (has(a, PATH_HIT_SAME_END) && has(b, PATH_HIT_BEFORE_1)) ||
           (has(a, PATH_HIT_AFTER_1) && has(b, PATH_HIT_OPPOSITE_START)) ||
           (has(a, PATH_HIT_OPPOSITE_END) && has(b, PATH_HIT_BEFORE_1)) ||
           (has(a, PATH_HIT_SAME_START) && has(b, PATH_HIT_SAME_END)) ||
           // A crossing inside a kept shared stretch (three pieces of a
           // gently concave stretch of a fine outline lying within the point
           // tolerance of each other) splits it; both parts stay kept.
           (has(a, PATH_HIT_AFTER_1) && has(b, PATH_HIT_SAME_END)) ||
           (has(a, PATH_HIT_SAME_START) && has(b, PATH_HIT_BEFORE_1));
}

void path_chain_collect_pieces(PathChain* chain, int32_t rule, std::vector<ChainPiece>* pieces)
{
    if (!chain || !pieces)
        return;
    path_chain_drop_discarded(chain, false);
    for (PathNode* n = path_list_first(chain->hits); n && n->next; n = n->next) {
        const auto* h1 = static_cast<const EdgeHit*>(n->data);
        const auto* h2 = static_cast<const EdgeHit*>(n->next->data);
        if (!path_piece_keep(rule, h1, h2))
            continue;
        ChainPiece piece{};
        piece.first_edge = h1->edge;
        piece.first_param = h1->param;
        piece.last_edge = h2->edge;
        piece.last_param = h2->param;
        if (!edge_point_at(h1->edge, h1->param, &piece.start))
            piece.start = h1->point;
        if (!edge_point_at(h2->edge, h2->param, &piece.end))
            piece.end = h2->point;
        if (h2->partner && h2->partner->edge) {
            piece.across_edge = h2->partner->edge;
            piece.across_t = h2->partner->param.t;
            piece.across_span = segment_of(h2->partner->edge, h2->partner->param);
        }
        pieces->push_back(piece);
    }
}

namespace {

// The ends of pieces: edges that must stay in their chains while pieces are
// taken out.
using PieceEnds = std::vector<const PathEdge*>;

PieceEnds piece_ends(const std::vector<ChainPiece>& pieces)
{
    PieceEnds ends;
    ends.reserve(2 * pieces.size());
    for (const ChainPiece& p : pieces) {
        ends.push_back(p.first_edge);
        ends.push_back(p.last_edge);
    }
    std::sort(ends.begin(), ends.end(), std::less<const PathEdge*>());
    return ends;
}

bool is_piece_end(const PieceEnds& ends, const PathEdge* e)
{
    return std::binary_search(ends.begin(), ends.end(), e, std::less<const PathEdge*>());
}

// The piece's edges into the list; with `keep` the edges lying wholly inside
// the piece move over from its chain instead of being copied, unless another
// piece starts or ends on them (a piece normally ends at the next hit of its
// chain, but pieces of a chain whose hits run out of order overlap, and an
// edge handed over may be freed with a result that comes to nothing).
//
// The walk goes from the first hit's record to the second's, round the
// chain's end where it must, and at most once round: back at the first
// record, it ends there. A run is walked as its records, its whole segments
// taken together.
void extract(const ChainPiece& piece, PathList* edges, const PieceEnds* keep)
{
    const bool take_inner = keep != nullptr;
    PathEdge* a = piece.first_edge;
    PathEdge* b = piece.last_edge;
    if (!path_edge_usable(a) || !path_edge_usable(b) || !edges)
        return;
    const double base = path_tol_base();
    const PathParam& ta = piece.first_param;
    const PathParam& tb = piece.last_param;
    const bool one = same_record(a, ta, b, tb);
    if (one && !(std::fabs(ta.t - tb.t) > base)) {
        if (!path_edge_is_run(a) && path_edge_is_closed(a))
            append_copy(a, nullptr, nullptr, edges);
        return;
    }
    PathChain* chain = a->chain;
    const bool forward = a->direction != -1;
    const bool ordered = forward ? ta.t < tb.t : ta.t > tb.t;
    if (one && !path_edge_is_run(a) && chain && chain->edges && chain->edges->count == 1 && !ordered) {
        append_copy(a, &ta, nullptr, edges);
        append_copy(a, nullptr, &tb, edges);
        return;
    }
    PieceEdges out(edges);
    if (one && ordered) {
        out.add(path_edge_is_run(a) ? segment_record(a, ta.span, &ta, &tb) : path_edge_copy_range(a, &ta, &tb));
        out.finish();
        return;
    }
    PathNode* node = chain ? path_chain_edge_node(chain, a) : nullptr;
    if (!node)
        return;
    // The first record, from the first hit on.
    if (path_edge_is_run(a)) {
        const int32_t n = path_edge_segment_count(a);
        const int32_t ka = path_index(a, ta.span, n);
        const int32_t kb = path_index(a, tb.span, n);
        out.add(segment_record(a, ta.span, &ta, nullptr));
        if (a == b && kb > ka) {
            out.segments(a, ka + 1, kb - 1);
            out.add(segment_record(a, tb.span, nullptr, &tb));
            out.finish();
            return;
        }
        out.segments(a, ka + 1, n - 1);
    } else {
        out.add(path_edge_copy_range(a, &ta, nullptr));
    }
    const PathNode* const start = node;
    PathNode* next = node->next ? node->next : chain->edges->head;
    for (;;) {
        node = next;
        auto* e = static_cast<PathEdge*>(node->data);
        next = node->next ? node->next : chain->edges->head;
        if (take_inner && e->source && e->path && e->path->end.t - e->path->start.t > base && next != node &&
            !is_piece_end(*keep, e)) {
            // The copy would be this very edge: same path, same source. Its
            // node moves along with it. (Neither the first hit's edge nor
            // the second's gets here: both are ends of this piece.)
            if (e->path->kind != PATH_POLYLINE)
                out.move(chain, node, e);
            else
                out.segments(e, 0, path_edge_segment_count(e) - 1, chain, node, true);
            continue;
        }
        const bool at_b = e == b;
        // Round the chain to the first record again: the walk ends there.
        const bool back = node == start;
        if (!path_edge_is_run(e)) {
            out.add(path_edge_copy_range(e, nullptr, at_b ? &tb : nullptr));
            if (at_b || back)
                break;
            continue;
        }
        // Positions in the edge's order of the segments the hits name.
        const int32_t n = path_edge_segment_count(e);
        if (at_b) {
            out.segments(e, 0, path_index(e, tb.span, n) - 1);
            out.add(segment_record(e, tb.span, nullptr, &tb));
            break;
        }
        if (back) {
            out.segments(e, 0, path_index(e, ta.span, n));
            break;
        }
        out.segments(e, 0, n - 1, chain, node, false);
    }
    out.finish();
}

// A piece's signed area where it is a whole closed chain whose area is
// known, with that chain's edge count; NaN elsewhere.
struct WholeArea {
    double area = std::numeric_limits<double>::quiet_NaN();
    int32_t edges = 0;
};

void assemble(std::vector<ChainPiece>* pieces, PathList* out, bool take_inner, PathChainAreas* areas = nullptr,
              const std::vector<WholeArea>* whole = nullptr);

}  // namespace

void path_piece_extract(const ChainPiece& piece, PathList* edges)
{
    extract(piece, edges, nullptr);
}

void path_pieces_assemble(std::vector<ChainPiece>* pieces, PathList* out)
{
    assemble(pieces, out, false);
}

namespace {

// Whether the edges of the list are longer together than the limit, a
// run's segments summed one by one as its records.
bool edges_longer_than(const PathList* edges, double limit)
{
    double length = 0.0;
    auto longer = [&](const PathObj* path) {
        if (path_length_above(path, limit - length))
            return true;
        length += path_length(path);
        return false;
    };
    for (const PathNode* n = path_list_first(edges); n; n = n->next) {
        const auto* e = static_cast<const PathEdge*>(n->data);
        if (!path_edge_usable(e))
            continue;
        if (!path_edge_is_run(e)) {
            if (longer(e->path))
                return true;
            continue;
        }
        bool above = false;
        path_run_for_each_segment(e, false, [&](PathSegmentEdge& segment) {
            above = longer(segment.path());
            return !above;
        });
        if (above)
            return true;
    }
    return false;
}

void assemble(std::vector<ChainPiece>* pieces, PathList* out, bool take_inner, PathChainAreas* areas,
              const std::vector<WholeArea>* whole)
{
    if (!pieces || !out)
        return;
    const double pt = path_tol_point();
    const double close_gap = path_gap_factor() * pt;
    const double exact_gap = 0.1 * pt;
    const std::size_t n = pieces->size();
    std::vector<uint8_t> alive(n, 1);
    std::unique_ptr<PieceGrid> grid;
    if (n > kPieceGridThreshold)
        grid = std::make_unique<PieceGrid>(*pieces, close_gap * 1.0000001);
    std::vector<int32_t> candidates;
    const PieceEnds ends = take_inner ? piece_ends(*pieces) : PieceEnds{};
    // Piece starts by place (the edge, t, and on a run the segment), for the
    // continuation across a crossing.
    struct Place {
        const PathEdge* edge;
        double t;
        int32_t segment;
        bool operator==(const Place& o) const { return edge == o.edge && t == o.t && segment == o.segment; }
    };
    struct PlaceHash {
        std::size_t operator()(const Place& k) const
        {
            return std::hash<const void*>()(k.edge) ^ (std::hash<double>()(k.t) * 31u) ^
                   static_cast<std::size_t>(static_cast<uint32_t>(k.segment)) * 0x9e3779b1u;
        }
    };
    std::unordered_map<Place, int32_t, PlaceHash> starts;
    for (std::size_t i = 0; i < n; ++i) {
        const ChainPiece& p = (*pieces)[i];
        starts.emplace(Place{p.first_edge, p.first_param.t, segment_of(p.first_edge, p.first_param)},
                       static_cast<int32_t>(i));
    }
    // The piece that begins where the crossing ending piece `from` leads,
    // when it is kept, unused and meets the end.
    auto across = [&](const ChainPiece& from) -> int32_t {
        if (!from.across_edge)
            return -1;
        const auto it = starts.find(Place{from.across_edge, from.across_t, from.across_span});
        if (it == starts.end() || !alive[static_cast<std::size_t>(it->second)])
            return -1;
        return path_point_dist((*pieces)[static_cast<std::size_t>(it->second)].start, from.end) > exact_gap
                   ? -1
                   : it->second;
    };
    // The next piece: the first whose start meets E (within a tenth of the
    // point tolerance), else the nearest start within the gap.
    auto next_piece = [&](const PathPoint& e) -> int32_t {
        if (grid) {
            grid->near(e, alive, &candidates);
        } else {
            candidates.clear();
            for (std::size_t i = 0; i < n; ++i) {
                if (alive[i])
                    candidates.push_back(static_cast<int32_t>(i));
            }
        }
        for (int32_t i : candidates) {
            if (!(path_point_dist((*pieces)[static_cast<std::size_t>(i)].start, e) > exact_gap))
                return i;
        }
        int32_t best = -1;
        double best_d = 0.0;
        for (int32_t i : candidates) {
            const double d = path_point_dist((*pieces)[static_cast<std::size_t>(i)].start, e);
            if (best < 0 || d < best_d) {
                best = i;
                best_d = d;
            }
        }
        return best >= 0 && !(best_d > close_gap) ? best : -1;
    };
    // The piece leading on from the end of `from` exactly: across its
    // crossing, else one starting within a tenth of the point tolerance.
    auto exact_next = [&](const ChainPiece& from) -> int32_t {
        const int32_t over = across(from);
        if (over >= 0)
            return over;
        const int32_t i = next_piece(from.end);
        return i >= 0 && !(path_point_dist((*pieces)[static_cast<std::size_t>(i)].start, from.end) > exact_gap) ? i
                                                                                                                : -1;
    };
    for (std::size_t first = 0; first < n; ++first) {
        if (!alive[first])
            continue;
        PathList* edges = path_list_new();
        if (!edges)
            return;
        // The result descends from what the chain of its first piece
        // descends from (never from that chain itself, which its owner frees).
        const PathChain* from = (*pieces)[first].first_edge ? (*pieces)[first].first_edge->chain : nullptr;
        PathChain* origin = from ? from->origin : nullptr;
        const uint32_t flags = from ? (from->flags & ~PATH_CHAIN_JOINTS_DONE) : 0u;
        int32_t cur = static_cast<int32_t>(first);
        const PathPoint s = (*pieces)[first].start;
        bool closed = false;
        int32_t taken = 0;
        while (cur >= 0) {
            ++taken;
            const ChainPiece& piece = (*pieces)[static_cast<std::size_t>(cur)];
            extract(piece, edges, take_inner ? &ends : nullptr);
            const PathPoint e = piece.end;
            alive[static_cast<std::size_t>(cur)] = 0;
            const double gap = path_point_dist(s, e);
            if (edges->count > 0 && !(gap > close_gap)) {
                // Where an offset bends tightly along a finely sampled
                // outline its pieces are shorter than the gap, and each
                // would close on its own, a sliver of no area, the pieces
                // after it left without their start. A chain no longer than
                // the gap bounds nothing yet: it goes on where a piece leads
                // on from its end exactly.
                //
                // A longer chain closes across the gap, unless a piece leads
                // on from its end exactly and ends exactly at its start: that
                // piece is the rest of the outline (the bit of a round end
                // between its joint and a crossing a hair past it, at the
                // joint where the chain of the slot closes), which the gap
                // would leave out and the area with it.
                int32_t on = gap > exact_gap ? exact_next(piece) : -1;
                if (on >= 0 && edges_longer_than(edges, close_gap) &&
                    path_point_dist((*pieces)[static_cast<std::size_t>(on)].end, s) > exact_gap)
                    on = -1;
                if (on < 0) {
                    closed = true;
                    break;
                }
                cur = on;
                continue;
            }
            // Across the crossing first: where pieces of three chains cross
            // within the point tolerance of one place, the first start found
            // there may be a sliver that leads nowhere.
            const int32_t over = across(piece);
            cur = over >= 0 ? over : next_piece(e);
        }
        if (edges->count == 0) {
            path_list_delete(edges);
            continue;
        }
        PathChain* chain = path_chain_new(nullptr, edges);
        if (!chain) {
            path_list_free(edges, path_edge_free_data);
            continue;
        }
        chain->origin = origin;
        chain->flags = flags;
        if (closed)
            chain->closed = 1;
        // A whole chain taken alone, its edges all there, has the area told.
        const WholeArea* told = whole && taken == 1 ? &(*whole)[first] : nullptr;
        const bool known = told && !std::isnan(told->area) && told->edges == edges->count;
        const double area = !closed ? 0.0 : known ? told->area : path_chain_signed_area(chain);
        if (closed && !(std::fabs(area) > pt)) {
            path_chain_free(chain);
            continue;
        }
        if (!path_list_append(out, chain)) {
            path_chain_free(chain);
            continue;
        }
        if (closed && areas)
            (*areas)[chain] = area;
    }
    pieces->clear();
}

}  // namespace

void path_offset_assemble(PathList* chains, PathList* out, bool take_edges, PathChainAreas* areas)
{
    if (!chains || !out)
        return;
    std::vector<ChainPiece> pieces;
    for (PathNode* n = chains->head; n; n = n->next)
        path_chain_collect_pieces(static_cast<PathChain*>(n->data), PATH_PIECE_RULE_OFFSET, &pieces);
    PathNode* before = out->tail;
    assemble(&pieces, out, take_edges, areas);
    const double reach = path_gap_factor() * 10.0 * path_tol_point();
    PathNode* n = before ? before->next : out->head;
    while (n && n->next) {
        auto* c = static_cast<PathChain*>(n->data);
        auto* next = static_cast<PathChain*>(n->next->data);
        bool merge = false;
        if (!c->closed && !next->closed) {
            PathPoint e{};
            PathPoint s{};
            PathPoint te{};
            PathPoint ts{};
            PathPoint ue{};
            PathPoint us{};
            if (path_chain_end_eval(c, &e, &te) && path_chain_start_eval(next, &s, &ts) && path_vec_unit(te, &ue) &&
                path_vec_unit(ts, &us)) {
                merge = !(path_point_dist(e, s) > reach) && !(std::fabs(ue.x * us.y - ue.y * us.x) > reach);
            }
        }
        if (!merge) {
            n = n->next;
            continue;
        }
        path_chain_join(c, next);
        path_list_remove_node(out, n->next);
        path_chain_free(next);
    }
}

bool path_piece_probe_point(const ChainPiece& piece, PathPoint* point)
{
    if (!path_edge_usable(piece.first_edge) || !path_edge_usable(piece.last_edge))
        return false;
    // The records of the two hits: on a run, its segments'.
    PathSegmentEdge first_segment;
    PathSegmentEdge last_segment;
    const PathEdge* a = record_of(piece.first_edge, piece.first_param, &first_segment);
    const PathEdge* b = record_of(piece.last_edge, piece.last_param, &last_segment);
    if (!a || !b)
        return false;
    if (same_record(piece.first_edge, piece.first_param, piece.last_edge, piece.last_param))
        return point_on_edge(a, piece.first_param.t, piece.last_param.t, point);
    const double last_span = std::fabs(piece.last_param.t - path_edge_start_param_of(b).t);
    const double first_span = std::fabs(path_edge_end_param_of(a).t - piece.first_param.t);
    if (last_span >= first_span)
        return point_on_edge(b, path_edge_start_param_of(b).t, piece.last_param.t, point);
    return point_on_edge(a, piece.first_param.t, path_edge_end_param_of(a).t, point);
}

namespace {

// Up to this many points of a piece are asked whether it lies in a hole
// when its probe cannot tell.
constexpr std::size_t kPieceProbes = 8;
// Where along an edge's part those points lie.
constexpr double kProbeFractions[] = {0.5, 0.25, 0.75};

// Whether the point lies within the point tolerance of the chain (through
// the index of a nearest-point scope open on it, if one is).
bool near_chain(const PathChain* chain, const PathPoint& point)
{
    EdgeMark mark{nullptr, PathParam{0.0, 0}};
    PathPoint foot{};
    return path_offset_nearest_point(chain, point, true, &mark, &foot) &&
           !(path_point_dist(foot, point) > path_tol_point());
}

// Points of the piece's parts of its edges (their middles and quarters),
// from its first edge on, up to `most` of them.
std::vector<PathPoint> piece_points(const ChainPiece& piece, std::size_t most)
{
    std::vector<PathPoint> points;
    const PathEdge* a = piece.first_edge;
    const PathEdge* b = piece.last_edge;
    PathChain* chain = a ? a->chain : nullptr;
    PathNode* node =
        chain && !same_record(a, piece.first_param, b, piece.last_param) ? path_chain_edge_node(chain, a) : nullptr;
    if (!node) {
        PathPoint p{};
        if (path_piece_probe_point(piece, &p))
            points.push_back(p);
        return points;
    }
    // The walk takes at most as many steps as the chain has records; they
    // are counted only once it takes more than the chain has edges.
    int32_t limit = chain->edges->count;
    bool counted = false;
    RecordWalk walk(chain, node,
                    path_edge_is_run(a) ? path_index(a, piece.first_param.span, path_edge_segment_count(a)) : 0);
    for (int32_t i = 0; walk.valid() && points.size() < most; ++i, walk.next()) {
        if (i > limit && !counted) {
            limit = chain_records(chain);
            counted = true;
        }
        if (i > limit)
            break;
        const PathEdge* e = walk.record();
        if (!e)
            break;
        const bool at_b =
            i > 0 && walk.edge() == b &&
            (!path_edge_is_run(b) || walk.position() == path_index(b, piece.last_param.span, walk.segments()));
        const double t0 = i == 0 ? piece.first_param.t : path_edge_start_param_of(e).t;
        const double t1 = at_b ? piece.last_param.t : path_edge_end_param_of(e).t;
        for (const double f : kProbeFractions) {
            PathPoint p{};
            if (points.size() < most && point_on_edge_at(e, t0, t1, f, &p))
                points.push_back(p);
        }
        if (at_b)
            break;
    }
    return points;
}

// The box of the chain's edges grown by the margin; the whole plane for a
// chain of no edges or a box not finite, so that every point is asked.
PathBox grown_edges_box(const PathChain* chain, double margin)
{
    PathBox box{0.0, 0.0, -1.0, -1.0};
    bool first = true;
    for (PathNode* n = path_list_first(chain->edges); n; n = n->next) {
        const PathBox& b = static_cast<const PathEdge*>(n->data)->path->box;
        box = first ? b
                    : PathBox{std::min(box.xmin, b.xmin), std::min(box.ymin, b.ymin), std::max(box.xmax, b.xmax),
                              std::max(box.ymax, b.ymax)};
        first = false;
    }
    if (first || !path_box_finite(box)) {
        const double inf = std::numeric_limits<double>::infinity();
        return PathBox{-inf, -inf, inf, inf};
    }
    return PathBox{box.xmin - margin, box.ymin - margin, box.xmax + margin, box.ymax + margin};
}

// The holes of a list with the tests of their insides and an index of their
// boxes, grown by the point tolerance: a point outside a hole's box lies
// outside it, clear of its boundary, and only the holes whose boxes hold
// it are asked, in the list's order.
struct Holes {
    std::vector<const PathChain*> chains;
    std::vector<PathChainPointTest> tests;
    PathBoxTree index;
    std::vector<int32_t> found;

    explicit Holes(std::vector<const PathChain*> holes) : chains(std::move(holes))
    {
        const double pt = path_tol_point();
        std::vector<PathBox> boxes;
        boxes.reserve(chains.size());
        tests.reserve(chains.size());
        for (const PathChain* h : chains) {
            tests.emplace_back(h, 1);
            boxes.push_back(grown_edges_box(h, pt));
        }
        index.build(boxes);
    }
    // The holes whose boxes hold the point, ascending.
    const std::vector<int32_t>& about(const PathPoint& p)
    {
        index.query(PathBox{p.x, p.y, p.x, p.y}, &found);
        return found;
    }
};

// Whether the point lies inside a hole of the list (in its void) other than
// the piece's own chain.
bool in_a_hole(const PathPoint& p, const PathChain* own, Holes* holes)
{
    for (const int32_t k : holes->about(p)) {
        const auto i = static_cast<std::size_t>(k);
        if (holes->chains[i] != own && holes->tests[i].inside(p) == PATH_OUTSIDE)
            return true;
    }
    return false;
}

// Whether the piece lies inside a hole of the list, its probe given. A probe
// within the point tolerance of the hole that holds it tells nothing: the
// piece touches the hole there (the shrunk outline of a plate whose holes,
// grown, reach it within the tolerance, no crossing found), and the ray's
// answer on which side of it the probe lies is the rounding's. Unless a
// hole holds it clear of its boundary, the first of the piece's other points
// clear of that hole is asked in its place, against every hole; where none
// is (the piece runs along the hole: a ring shrunk
// by half its width), the probe's answer stands. A long outline's probe at
// its bottom side's middle fell on such a hole, and the plate's shrunk
// outline went with every island along it.
bool piece_in_holes(const ChainPiece& piece, const PathPoint& probe, Holes* holes)
{
    const PathChain* own = piece.first_edge->chain;
    // The first hole holding the probe within the tolerance of its boundary.
    const PathChain* touched = nullptr;
    for (const int32_t k : holes->about(probe)) {
        const auto i = static_cast<std::size_t>(k);
        const PathChain* hole = holes->chains[i];
        if (hole == own || holes->tests[i].inside(probe) != PATH_OUTSIDE)
            continue;
        if (!near_chain(hole, probe))
            return true;
        if (!touched)
            touched = hole;
    }
    if (!touched)
        return false;
    for (const PathPoint& p : piece_points(piece, kPieceProbes)) {
        if (!near_chain(touched, p))
            return in_a_hole(p, own, holes);
    }
    return true;
}

}  // namespace

void path_region_finish(PathList* chains, PathList* out, bool take_edges, PathChainAreas* areas,
                        const PathChainAreas* known)
{
    if (!chains || !out)
        return;
    path_region_resolve_hits(chains);
    // The signed area the chain's making told, where it is closed.
    auto told_area = [known](const PathChain* c) -> std::optional<double> {
        if (!known || !c->closed)
            return std::nullopt;
        const auto told = known->find(c);
        return told != known->end() ? std::optional<double>(told->second) : std::nullopt;
    };
    std::vector<ChainPiece> pieces;
    std::vector<WholeArea> whole;
    for (PathNode* n = chains->head; n; n = n->next) {
        auto* c = static_cast<PathChain*>(n->data);
        const std::size_t from = pieces.size();
        path_chain_collect_pieces(c, PATH_PIECE_RULE_REGION, &pieces);
        whole.resize(pieces.size());
        // A chain no other crosses is one piece from its start to its end.
        const std::optional<double> told = told_area(c);
        if (told && pieces.size() == from + 1) {
            const ChainPiece& p = pieces[from];
            PathEdge* first = path_chain_first_edge(c);
            PathEdge* last = path_chain_last_edge(c);
            const PathParam s = path_edge_start_param_of(first);
            const PathParam e = path_edge_end_param_of(last);
            if (p.first_edge == first && p.last_edge == last && p.first_param.t == s.t &&
                p.first_param.span == s.span && p.last_param.t == e.t && p.last_param.span == e.span)
                whole[from] = WholeArea{*told, c->edges->count};
        }
    }
    // Pieces lying inside a hole of the list are dropped.
    std::vector<const PathChain*> holes;
    for (PathNode* n = chains->head; n; n = n->next) {
        const auto* c = static_cast<const PathChain*>(n->data);
        const std::optional<double> told = told_area(c);
        if ((told ? path_area_orientation(*told) : path_chain_orientation(c)) == 1)
            holes.push_back(c);
    }
    if (!holes.empty()) {
        Holes indexed(std::move(holes));
        std::vector<ChainPiece> kept;
        std::vector<WholeArea> kept_whole;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const ChainPiece& piece = pieces[i];
            PathPoint probe{};
            const bool drop = path_piece_probe_point(piece, &probe) && piece_in_holes(piece, probe, &indexed);
            if (!drop) {
                kept.push_back(piece);
                kept_whole.push_back(whole[i]);
            }
        }
        pieces.swap(kept);
        whole.swap(kept_whole);
    }
    assemble(&pieces, out, take_edges, areas, &whole);
    for (PathNode* n = chains->head; n; n = n->next)
        path_chain_clear_hits(static_cast<PathChain*>(n->data));
}

namespace {

// Up to this many probes against one chain are answered in one pass over
// its paths.
constexpr std::size_t kFewProbes = 64;

}  // namespace

void path_chains_to_regions(PathList* chains, PathList* regions, const PathChainAreas* known)
{
    if (!chains)
        return;
    std::vector<ChainSortRecord> records = path_chain_closed_records(chains, known, PathRightmost::WhereSorted);
    path_list_clear(chains);
    path_chain_sort_records(&records);
    // The chains stay as they are until the regions are made: the areas
    // their records measured stand for them.
    PathChainAreas areas;
    areas.reserve(records.size());
    for (const ChainSortRecord& r : records)
        areas.emplace(r.chain, r.area);
    // Each chain is tested against through one point test, made when first
    // needed, with the orientation its area gives.
    std::unordered_map<const PathChain*, std::unique_ptr<PathChainPointTest>> tests;
    // Each chain's probe point and box (grown by the point tolerance), found
    // when first needed: many islands of a plate whose holes grew round them
    // are each asked about every chain left.
    struct Known {
        std::optional<PathPoint> probe;
        PathBox box;
    };
    std::unordered_map<const PathChain*, Known> known_of;
    auto facts = [&](const PathChain* c) -> const Known& {
        auto [it, fresh] = known_of.try_emplace(c);
        if (fresh) {
            PathPoint p{};
            if (path_chain_probe_point(c, &p, nullptr))
                it->second.probe = p;
            it->second.box = grown_edges_box(c, path_tol_point());
        }
        return it->second;
    };
    // A point outside the chain's box lies outside it, clear of its boundary.
    auto beyond_box = [&](const PathChain* against, const PathPoint& p) {
        const PathBox& b = facts(against).box;
        return p.x < b.xmin || p.x > b.xmax || p.y < b.ymin || p.y > b.ymax;
    };
    auto outside_answer = [&](const PathChain* against) {
        return path_material_answer(PATH_OUTSIDE, path_area_orientation(areas.at(against)) == 0);
    };
    auto probe_answer = [&](const PathChain* against, const PathChain* c) {
        const std::optional<PathPoint> p = facts(c).probe;
        if (!p)
            return PATH_UNDECIDED;
        if (beyond_box(against, *p))
            return outside_answer(against);
        std::unique_ptr<PathChainPointTest>& test = tests[against];
        if (!test)
            test = std::make_unique<PathChainPointTest>(against, path_area_orientation(areas.at(against)));
        return test->inside(*p);
    };
    // The answers for every record's chain against one chain. A few probes
    // are answered in one pass over its paths, without the locator a point
    // test would build for them; the answers are the same.
    auto probe_answers = [&](const PathChain* against, const std::vector<ChainSortRecord>& rs) {
        std::vector<int32_t> answers(rs.size(), PATH_UNDECIDED);
        if (rs.size() > kFewProbes || tests.count(against) > 0) {
            for (std::size_t i = 0; i < rs.size(); ++i)
                answers[i] = probe_answer(against, rs[i].chain);
            return answers;
        }
        std::vector<PathPoint> points;
        std::vector<std::size_t> at;
        points.reserve(rs.size());
        at.reserve(rs.size());
        for (std::size_t i = 0; i < rs.size(); ++i) {
            const std::optional<PathPoint> p = facts(rs[i].chain).probe;
            if (!p)
                continue;
            if (beyond_box(against, *p)) {
                answers[i] = outside_answer(against);
                continue;
            }
            points.push_back(*p);
            at.push_back(i);
        }
        if (points.empty())
            return answers;
        const bool positive = path_area_orientation(areas.at(against)) == 0;
        const std::vector<int32_t> sides = path_chain_points_inside_geometric(against, points);
        for (std::size_t k = 0; k < at.size(); ++k)
            answers[at[k]] = path_material_answer(sides[k], positive);
        return answers;
    };
    // The answer against an outline for a chain whose probe lies within the
    // point tolerance of it (a hole grown to reach the shrunk outline within
    // the tolerance, no crossing found): the ray's answer there is the
    // rounding's, and a hole so answered outside went, reported done. The
    // first point of the chain's edges clear of the outline decides.
    // Every hole of a plate lies in its outline's box: the outline is
    // searched through an index, made once for the holes it is asked about.
    std::optional<PathOffsetNearestScope> nearest;
    const PathChain* nearest_of = nullptr;
    auto clear_of = [](const PathBox& a, const PathBox& b) {
        return b.xmin > a.xmax || a.xmin > b.xmax || b.ymin > a.ymax || a.ymin > b.ymax;
    };
    auto clear_answer = [&](const PathChain* against, const PathChain* c, int32_t answer) {
        const std::optional<PathPoint> probe = facts(c).probe;
        if (clear_of(facts(against).box, facts(c).box) || !probe)
            return answer;
        const PathPoint& p = *probe;
        if (nearest_of != against) {
            nearest.reset();
            nearest.emplace(against);
            nearest_of = against;
        }
        if (!near_chain(against, p))
            return answer;
        std::size_t asked = 0;
        std::optional<int32_t> found;
        // The record's points; false once the answer is found.
        auto ask = [&](const PathEdge* e) {
            for (const double f : kProbeFractions) {
                PathPoint q{};
                if (asked == kPieceProbes ||
                    !point_on_edge_at(e, path_edge_start_param_of(e).t, path_edge_end_param_of(e).t, f, &q))
                    continue;
                ++asked;
                if (near_chain(against, q))
                    continue;
                std::unique_ptr<PathChainPointTest>& test = tests[against];
                if (!test)
                    test = std::make_unique<PathChainPointTest>(against, path_area_orientation(areas.at(against)));
                found = test->inside(q);
                return false;
            }
            return true;
        };
        const bool joined = (c->flags & PATH_CHAIN_JOINTS_DONE) != 0;
        for (PathNode* n = path_list_first(c->edges); n && asked < kPieceProbes && !found; n = n->next) {
            const auto* e = static_cast<const PathEdge*>(n->data);
            if (!path_edge_is_run(e)) {
                ask(e);
                continue;
            }
            // A run's points are its records', segment by segment.
            path_run_for_each_segment(
                e, joined, [&](PathSegmentEdge& segment) { return asked < kPieceProbes && ask(segment.edge()); });
        }
        return found ? *found : answer;
    };
    // path_chains_total_area over the list, from the records' areas.
    auto total_area = [&](const PathList* list) {
        double sum = 0.0;
        for (PathNode* n = path_list_first(list); n; n = n->next)
            sum += areas.at(static_cast<const PathChain*>(n->data));
        return sum;
    };
    // Holes without an outer boundary go, with whatever lies inside them.
    while (!records.empty() && !records.front().ccw) {
        PathChain* hole = records.front().chain;
        records.erase(records.begin());
        std::vector<ChainSortRecord> remaining;
        const std::vector<int32_t> answers = probe_answers(hole, records);
        for (std::size_t i = 0; i < records.size(); ++i) {
            const int32_t a = answers[i];
            if (a == PATH_OUTSIDE || a == PATH_ON_BOUNDARY)
                path_chain_free(records[i].chain);
            else
                remaining.push_back(records[i]);
        }
        records.swap(remaining);
        tests.erase(hole);
        path_chain_free(hole);
    }
    // The records' boxes (grown by the point tolerance), in step with them: a
    // chain whose box lies clear of an outer one's lies outside it (its probe
    // beyond that box, no point of it within the point tolerance of the outer
    // one), and only the others are asked. The islands of a plate whose holes
    // grew round them are each an outer boundary, with every chain left.
    std::vector<PathBox> boxes;
    boxes.reserve(records.size());
    for (const ChainSortRecord& r : records)
        boxes.push_back(facts(r.chain).box);
    while (!records.empty()) {
        auto it = std::find_if(records.begin(), records.end(), [](const ChainSortRecord& r) { return r.ccw != 0; });
        if (it == records.end())
            break;
        PathChain* outer = it->chain;
        const PathBox outer_box = boxes[static_cast<std::size_t>(it - records.begin())];
        boxes.erase(boxes.begin() + (it - records.begin()));
        records.erase(it);
        PathList* list = path_list_new();
        if (!list || !path_list_append(list, outer)) {
            path_list_delete(list);
            path_chain_free(outer);
            continue;
        }
        // Outlines inside the outer one lie in its holes (islands left where
        // grown holes met round them): each is an outer boundary of its own,
        // with the holes inside it. The outer one keeps the other holes.
        enum class Role { Remaining, Island, Hole };
        std::vector<Role> roles(records.size(), Role::Remaining);
        std::vector<const PathChain*> islands;
        std::vector<ChainSortRecord> near;
        std::vector<std::size_t> near_at;
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (!clear_of(outer_box, boxes[i])) {
                near.push_back(records[i]);
                near_at.push_back(i);
            }
        }
        const std::vector<int32_t> answers = probe_answers(outer, near);
        // The probes answered outside whose chains' boxes meet the outer
        // one's, asked at once whether they come within the point tolerance
        // of it: only those that may are looked at again (clear_answer),
        // without the index of the outer chain for the others.
        std::vector<PathPoint> asked;
        std::vector<std::size_t> asked_at(near.size(), near.size());
        for (std::size_t k = 0; k < near.size(); ++k) {
            const PathChain* c = near[k].chain;
            const std::optional<PathPoint>& probe = facts(c).probe;
            if (answers[k] == PATH_OUTSIDE && probe && !clear_of(facts(outer).box, facts(c).box)) {
                asked_at[k] = asked.size();
                asked.push_back(*probe);
            }
        }
        const std::vector<uint8_t> may_touch =
            asked.empty() ? std::vector<uint8_t>{} : path_chain_points_near(outer, asked, path_tol_point());
        for (std::size_t k = 0; k < near.size(); ++k) {
            const std::size_t i = near_at[k];
            const bool touching = asked_at[k] < asked.size() && may_touch[asked_at[k]];
            const int32_t a = answers[k] == PATH_OUTSIDE && touching
                                  ? clear_answer(outer, records[i].chain, PATH_OUTSIDE)
                                  : answers[k];
            if (a != PATH_INSIDE && a != PATH_ON_BOUNDARY)
                continue;
            roles[i] = records[i].ccw ? Role::Island : Role::Hole;
            if (records[i].ccw)
                islands.push_back(records[i].chain);
        }
        std::vector<ChainSortRecord> remaining;
        std::vector<PathBox> remaining_boxes;
        remaining.reserve(records.size());
        remaining_boxes.reserve(records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            const ChainSortRecord& r = records[i];
            if (roles[i] == Role::Hole) {
                const bool in_island = std::any_of(islands.begin(), islands.end(), [&](const PathChain* island) {
                    return probe_answer(island, r.chain) == PATH_INSIDE;
                });
                if (!in_island && path_list_append(list, r.chain))
                    continue;
            }
            remaining.push_back(r);
            remaining_boxes.push_back(boxes[i]);
        }
        records.swap(remaining);
        boxes.swap(remaining_boxes);
        if (!(total_area(list) > path_tol_point())) {
            path_list_free(list, path_chain_free_data);
            continue;
        }
        PathRegion* region = path_region_new(list);
        if (!region) {
            path_list_free(list, path_chain_free_data);
            continue;
        }
        if (!regions || !path_list_append(regions, region))
            path_region_free(region);
    }
    for (const ChainSortRecord& r : records)
        path_chain_free(r.chain);
}
