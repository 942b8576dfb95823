#include "core/geometry/path/region/PathChainRepair.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/region/PathChainMeasure.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/intersect/PathIntersect.h"
#include "core/geometry/path/intersect/PathLineArcIntersect.h"
#include "core/geometry/path/region/PathJoint.h"
#include "core/geometry/path/curve/PathLineArc.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/curve/PathPolyWalk.h"
#include "core/geometry/path/curve/PathSegView.h"
#include "core/geometry/path/curve/PathSegment.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"

namespace {

// Tangent agreement for merging: 0.01 degree, and 1 - cos within 1e-6.
constexpr double kMergeSine = 0.000174532925199433;
constexpr double kMergeCosine = 1e-6;
// Gaps this small are left to the joint snapping.
constexpr double kGapFloor = 1e-6;

PathPoint unit_or_zero(const PathPoint& v)
{
    PathPoint u{0.0, 0.0};
    path_vec_unit(v, &u);
    return u;
}

bool is_line_or_arc(const PathObj* path)
{
    return path->kind == PATH_LINE || path->kind == PATH_ARC;
}

// A straight path from a to b, or an arc through `through` when one is given
// and the three points make one.
PathObj* rebuilt_path(const PathPoint& a, const PathPoint* through, const PathPoint& b)
{
    if (through) {
        if (PathObj* arc = path_arc_new_3pt(a, *through, b))
            return arc;
    }
    return path_line_new(a, b);
}

// Rebuilds an edge between two points in its own direction (arcs through
// their middle point); the new path runs forward. A line is written over in
// its own record, which may be one a walk holds on the stack; any other
// path is replaced.
inline bool rebuild_edge(PathEdge* edge, const PathPoint& from, const PathPoint& to)
{
    if (edge->path->kind == PATH_LINE) {
        // The line path_line_new(from, to) would make, written over the old
        // one (whose tag the new one would take over).
        PathObj* path = edge->path;
        *path_line_body_of(path) = PathLineBody{from, to};
        path->start = PathParam{0.0, 1};
        path->end = PathParam{1.0, 2};
        path->box = PathBox{from.x, from.y, from.x, from.y};  // path_box_of_point, without the call
        path_box_add_point(&path->box, to);
        edge->direction = 1;
        return true;
    }
    PathPoint mid{};
    const bool arc = edge->path->kind == PATH_ARC && path_mid_point(edge->path, &mid);
    PathObj* path = rebuilt_path(from, arc ? &mid : nullptr, to);
    if (!path)
        return false;
    path_edge_replace_path(edge, path);
    edge->direction = 1;
    return true;
}

// An arc's range as a bulge segment: its end points and their chord, and
// (arc_range_bulge) its signed bulge, made only where it is asked for.
struct ArcRange {
    PathPoint a;
    PathPoint b;
    double chord;
};

ArcRange arc_range_ends(const PathObj* path)
{
    ArcRange r{};
    path_point_at_param(path, path->start, &r.a);
    path_point_at_param(path, path->end, &r.b);
    r.chord = path_point_dist(r.a, r.b);
    return r;
}

double arc_range_bulge(const PathObj* path)
{
    const PathArcBody& body = *path_arc_body_of(path);
    if (path_arc_is_degenerate(body))
        return 0.0;
    const double sweep = path_arc_body_sweep(body, path->start.t, path->end.t);
    return path_arc_body_direction(body) * std::tan(sweep / 4.0);
}

// Whether the distance of the two points lies strictly between `floor` and
// `limit`, as their hypot tells it. The hypot of the differences is never
// below the larger of the two (a faithfully rounded result of a number that
// is at least a double) and at most sqrt(2) times it, so that larger
// difference mostly decides alone.
bool gap_within(const PathPoint& p, const PathPoint& q, double floor, double limit)
{
    const double dx = std::fabs(p.x - q.x);
    const double dy = std::fabs(p.y - q.y);
    if (std::isfinite(dx) && std::isfinite(dy)) {
        const double m = std::max(dx, dy);
        if (!(m < limit) || !(m > 0.5 * floor))
            return false;
        if (m > floor && 1.5 * m < limit)
            return true;
    }
    const double gap = path_point_dist(p, q);
    return gap > floor && gap < limit;
}

// The start or end point of an edge as path_edge_start_point and
// path_edge_end_point give it; a line's and an arc's straight from their
// bodies (path_point_at_param of an arc, which always has its point): the
// join arcs of an offset are half the edges the gap repair reads.
inline bool edge_end_point(const PathEdge* edge, bool at_end, PathPoint* point)
{
    if (path_edge_usable(edge) && edge->path->kind == PATH_LINE) {
        const PathObj* path = edge->path;
        const bool end = at_end == (edge->direction != -1);
        return path_line_eval(*path_line_body_of(path), end ? path->end.t : path->start.t, point, nullptr);
    }
    if (path_edge_usable(edge) && edge->path->kind == PATH_ARC) {
        const PathObj* path = edge->path;
        const bool end = at_end == (edge->direction != -1);
        path_arc_point(*path_arc_body_of(path), end ? path->end.t : path->start.t, point);
        return true;
    }
    return at_end ? path_edge_end_point(edge, point) : path_edge_start_point(edge, point);
}

// Whether the lengths of two lines are known to lie within a factor of ten
// of each other without their hypots. A line's length is hypot(dx, dy) |w|
// (w its parameter width), between m |w| and sqrt(2) m |w| for the larger
// coordinate difference m of its body; with both bounds normal doubles
// within a factor of 4 of each other, neither length reaches 4 sqrt(2) < 10
// times the other, however each is rounded. Any other path has no span
// (NaN) and fails the test.
bool lines_within_tenfold(const PathObj* a, const PathObj* b)
{
    constexpr double kLow = std::numeric_limits<double>::min();
    constexpr double kHigh = 1e300;
    const double ba = path_line_span(a);
    const double bb = path_line_span(b);
    return ba >= kLow && bb >= kLow && ba <= kHigh && bb <= kHigh && ba <= 4.0 * bb && bb <= 4.0 * ba;
}

// ---------------------------------------------------------------------------
// Polyline edges (runs) in the joint walk
//
// A chain may hold a polyline edge whose segments stand for line edges of
// their own. The merge pass and the joints then read and move the segments
// as they would read and move those edges, through segment records built on
// the stack (as PathSegView builds them, hence as path_poly_segment_path
// would), and the same joint code runs on them; the moved ends go back into
// the polyline's vertices. A run is walked so only where the outcome is
// plainly the exploded chain's: lines over whole segments, each longer than
// the join distance (no merge or removal inside), coordinates without a
// signed zero. Any other run, and a run where a merge with a neighbour
// would fire, is exploded in place first.
// ---------------------------------------------------------------------------

// One segment of a run as a line edge of its own, writable.
struct SegmentEdge {
    PathSegmentEdge segment;
    int32_t index = -1;  // segment in the polyline's order, from its range start

    // Segment i of the run, as the run's own edge would show it; false for
    // anything but a line.
    bool load(const PathEdge* run, int32_t i)
    {
        PathSegReader reader(run ? run->path : nullptr);
        return load(&reader, run, i);
    }
    // The same through a reader over the run's polyline.
    bool load(PathSegReader* reader, const PathEdge* run, int32_t i)
    {
        if (!segment.load(reader, run, i, false) || segment.path()->kind != PATH_LINE)
            return false;
        index = i;
        return true;
    }
    // The same for an inner segment of the run this slot showed last: only
    // the line's ends, box and place change.
    bool load_next(PathSegReader* reader, const PathEdge* run, int32_t i)
    {
        if (!segment.load_inner_line(reader, i))
            return load(reader, run, i);
        index = i;
        return true;
    }
    PathEdge* edge() { return segment.edge(); }
    const PathEdge* edge() const { return segment.edge(); }
    PathObj* record() { return segment.path(); }
    const PathLineBody& line() { return *segment.line(); }
};

// The segment at edge position k (0 = the edge's first) in path order.
int32_t path_order_index(const PathEdge* run, int32_t k, int32_t count)
{
    return run->direction == -1 ? count - 1 - k : k;
}

// Whether a vertex already holds the point, to the bit (a signed zero is
// not its plain twin: a box made of it may differ).
bool holds_point(const PathVertex& vertex, const PathPoint& p)
{
    return std::memcmp(&vertex.x, &p.x, sizeof(double)) == 0 && std::memcmp(&vertex.y, &p.y, sizeof(double)) == 0;
}

// Writes polyline vertices (each copy, where a block begins with the last
// vertex of the one before), walking the blocks forward from the last one
// written, and tells whether any of them changed.
class RunVertices {
public:
    explicit RunVertices(PathObj* path)
    {
        auto* body = path_poly_body_of(path);
        path_walk::blocks(body, [&](PathVertexBlock* block, int32_t offset) {
            blocks_.push_back(Block{block, offset});
            return true;
        });
        first_ = path->start.span;
    }
    // The segment's line ends as its two vertices.
    void put_segment(int32_t index, const PathLineBody& body)
    {
        put(first_ + index, body.p0);
        put(first_ + index + 1, body.p1);
    }
    // Whether a vertex written was given another point than it held.
    bool moved() const { return moved_; }

private:
    struct Block {
        PathVertexBlock* block;
        int32_t offset;
    };
    int32_t last_of(size_t b) const { return blocks_[b].offset + blocks_[b].block->count - 1; }
    void put(int32_t v, const PathPoint& p)
    {
        if (blocks_.empty())
            return;
        if (at_ >= blocks_.size())
            at_ = 0;
        // Back to the first block that may hold v (a walk backward along a
        // reversed run), then on over every block that holds it.
        while (at_ > 0 && v <= last_of(at_ - 1))
            --at_;
        bool found = false;
        for (size_t b = at_; b < blocks_.size() && !(v < blocks_[b].offset); ++b) {
            if (v > last_of(b))
                continue;
            PathVertex& vertex = blocks_[b].block->vertices[v - blocks_[b].offset];
            moved_ = moved_ || !holds_point(vertex, p);
            vertex.x = p.x;
            vertex.y = p.y;
            if (!found)
                at_ = b;
            found = true;
        }
    }
    std::vector<Block> blocks_;
    size_t at_ = 0;
    int32_t first_ = 0;
    bool moved_ = false;
};

bool signed_zero(double v)
{
    return v == 0.0 && std::signbit(v);
}

// Whether the joint walk may take the run as it is (see above): its
// segments longer than `shortest` (the join distance, or the point
// tolerance where short runs are kept).
bool run_walkable(const PathEdge* run, double shortest)
{
    const PathObj* path = run->path;
    if (path->start.t != static_cast<double>(path->start.span) ||
        path->end.t != static_cast<double>(path->end.span) + 1.0)
        return false;
    const int32_t n = path_edge_segment_count(run);
    if (n < 1)
        return false;
    // Read from the vertices: each segment's view is a line over [0, 1]
    // with these ends, whose span (path_line_span) is the larger chord
    // component; only a span within the shortest length needs the length.
    const double tolerance = path_tol_base();
    PathSegReader reader(path);
    auto long_enough = [&](int32_t i, const PathPoint& p0, const PathPoint& p1) {
        const double span = std::max(std::fabs(p1.x - p0.x), std::fabs(p1.y - p0.y));
        return span > shortest || (reader.assign(i) && path_length_above(reader.path(), shortest));
    };
    const PathPolyBody* body = path_poly_body_of(path);
    if ((!body->more || body->more->count == 0) && body->vertices && path->start.span >= 0 &&
        static_cast<int64_t>(path->start.span) + n < body->count) {
        // One block: each vertex read once, though two segments share it.
        const PathVertex* v = body->vertices + path->start.span;
        auto plain = [](const PathVertex& p) {
            return std::isfinite(p.x) && std::isfinite(p.y) && !signed_zero(p.x) && !signed_zero(p.y);
        };
        if (!plain(v[0]))
            return false;
        for (int32_t i = 0; i < n; ++i) {
            if (std::fabs(v[i].bulge) > tolerance || !plain(v[i + 1]) ||
                !long_enough(i, PathPoint{v[i].x, v[i].y}, PathPoint{v[i + 1].x, v[i + 1].y}))
                return false;
        }
        return true;
    }
    for (int32_t i = 0; i < n; ++i) {
        PathPoint p0{}, p1{};
        double bulge = 0.0;
        if (!reader.data(i, &p0, &p1, &bulge) || std::fabs(bulge) > tolerance)
            return false;
        for (double v : {p0.x, p0.y, p1.x, p1.y}) {
            if (!std::isfinite(v) || signed_zero(v))
                return false;
        }
        if (!long_enough(i, p0, p1))
            return false;
    }
    return true;
}

// The run's first segment (in the edge's order) taken off as a line edge of
// its own before the run; a run of one segment becomes that edge. Null when
// memory runs out (nothing changed).
PathNode* peel_first_segment(PathList* edges, PathNode* node)
{
    auto* run = static_cast<PathEdge*>(node->data);
    const int32_t n = path_edge_segment_count(run);
    if (n <= 1)
        return path_edge_list_explode_run_at(edges, node);
    PathObj* piece = path_poly_segment_path(run->path, path_order_index(run, 0, n));
    if (!piece)
        return nullptr;
    path_copy_tag(run->path, piece);
    PathEdge* edge = path_edge_new(run->chain, piece, run->direction);
    PathNode* at = edge ? path_list_insert_before(edges, node, edge) : nullptr;
    if (!at) {
        if (edge)
            path_edge_free(edge);
        else
            path_free(piece);
        return nullptr;
    }
    edge->flags = run->flags;
    edge->source = run->source;
    PathObj* path = run->path;
    if (run->direction == -1)
        path->end = PathParam{path->end.t - 1.0, path->end.span - 1};
    else
        path->start = PathParam{path->start.t + 1.0, path->start.span + 1};
    path_update_box(path);
    return at;
}

// The runs of a list that holds some made ready for the walk: the unwalkable ones
// exploded, and the head, when a run, begun by its first segment as an edge
// of its own (the closing joint moves the head's start after its other
// joints, which a run's shared vertices cannot follow). False when memory
// ran out.
bool prepare_runs(PathList* edges, double join_distance, PathShortRuns short_runs, const PathNode** peeled)
{
    const double shortest = short_runs == PathShortRuns::Keep ? path_tol_point() : join_distance;
    for (PathNode* n = edges->head; n;) {
        PathNode* next = n->next;
        const auto* edge = static_cast<const PathEdge*>(n->data);
        if (path_edge_is_run(edge) && !run_walkable(edge, shortest) && !path_edge_list_explode_run_at(edges, n))
            return false;
        n = next;
    }
    PathNode* head = edges->head;
    if (head && path_edge_is_run(static_cast<PathEdge*>(head->data))) {
        *peeled = peel_first_segment(edges, head);
        if (!*peeled)
            return false;
    }
    return true;
}

// An end point of an edge as the exploded edge would answer it: a run's
// from its first or last segment as its vertices hold it.
bool read_end_point(const PathEdge* edge, bool at_end, PathPoint* point)
{
    if (!path_edge_is_run(edge))
        return at_end ? path_edge_end_point(edge, point) : path_edge_start_point(edge, point);
    const int32_t n = path_edge_segment_count(edge);
    SegmentEdge segment;
    if (!segment.load(edge, path_order_index(edge, at_end ? n - 1 : 0, n)))
        return false;
    return at_end ? path_edge_end_point(segment.edge(), point) : path_edge_start_point(segment.edge(), point);
}

// Whether the edges on either side of the node's edge still meet within the
// join distance once it is gone. A run of short edges round a tight bend (a
// finely sampled outline has thousands of them, each shorter than the join
// distance) must not vanish edge by edge: the joint made across the gap
// would cut the bend off.
bool gap_stays_within(const PathList* edges, const PathNode* node, double join_distance)
{
    const auto* cur = static_cast<const PathEdge*>(node->data);
    const auto* following = static_cast<const PathEdge*>(node->next->data);
    const PathNode* before = node->prev ? node->prev : (edges->tail != node ? edges->tail : nullptr);
    if (!before)
        return true;
    const auto* prev = static_cast<const PathEdge*>(before->data);
    PathPoint e{};
    PathPoint s{};
    PathPoint f{};
    if (!read_end_point(prev, true, &e) || !read_end_point(cur, false, &s) || !read_end_point(following, false, &f))
        return true;
    // The last edge of an open list does not lead into the first.
    if (!node->prev && path_point_dist(e, s) > join_distance)
        return true;
    return !(path_point_dist(e, f) > join_distance);
}

// path_edge_pair_mergeable with the length test given (above(path): the
// path is longer than the join distance).
template <typename Above>
bool mergeable_by(const PathEdge* edge1, const PathEdge* edge2, double join_distance, Above above)
{
    if (!path_edge_usable(edge1) || !path_edge_usable(edge2))
        return false;
    if (edge1->flags != edge2->flags)
        return false;
    if (above(edge1->path) && above(edge2->path))
        return false;
    const PathObj* a = edge1->path;
    const PathObj* b = edge2->path;
    if (a->kind != b->kind || !is_line_or_arc(a))
        return false;
    if (a->kind == PATH_ARC) {
        PathPoint ca{};
        PathPoint cb{};
        double ra = 0.0;
        double rb = 0.0;
        if (!path_arc_centre(a, &ca) || !path_arc_centre(b, &cb) || !path_arc_radius(a, &ra) ||
            !path_arc_radius(b, &rb))
            return false;
        if (!(path_point_dist(ca, cb) < join_distance) || !(std::fabs(ra - rb) < join_distance))
            return false;
    }
    PathPoint e{};
    PathPoint s{};
    PathPoint t1{};
    PathPoint t2{};
    if (!path_edge_end_eval(edge1, &e, &t1) || !path_edge_start_eval(edge2, &s, &t2))
        return false;
    if (!(path_point_dist(e, s) < join_distance))
        return false;
    t1 = unit_or_zero(t1);
    t2 = unit_or_zero(t2);
    return 1.0 - path_vec_dot(t1, t2) < kMergeCosine && std::fabs(path_vec_cross(t1, t2)) < kMergeSine;
}

// Whether paths are longer than the join distance, for the last two paths
// asked about: the merge pass asks about each path up to three times. It is
// cleared whenever a path is replaced, freed or changed.
class LengthMemo {
public:
    explicit LengthMemo(double limit) : limit_(limit) {}
    bool above(const PathObj* path)
    {
        for (int i = 0; i < 2; ++i) {
            if (paths_[i] == path)
                return above_[i];
        }
        const bool a = path_length_above(path, limit_);
        paths_[next_] = path;
        above_[next_] = a;
        next_ = 1 - next_;
        return a;
    }
    void clear() { paths_[0] = paths_[1] = nullptr; }

private:
    double limit_;
    const PathObj* paths_[2] = {nullptr, nullptr};
    bool above_[2] = {false, false};
    int next_ = 0;
};

// mergeable_by on a pair of which either may be a run, read as the exploded
// pair: the run's segment at the joint. The lengths of segments are not
// remembered (a segment record lives on the stack).
bool runs_mergeable(const PathEdge* edge1, const PathEdge* edge2, double join_distance, LengthMemo* lengths)
{
    SegmentEdge first;
    SegmentEdge second;
    const PathEdge* a = edge1;
    const PathEdge* b = edge2;
    if (path_edge_is_run(edge1)) {
        const int32_t n = path_edge_segment_count(edge1);
        if (!first.load(edge1, path_order_index(edge1, n - 1, n)))
            return false;
        a = first.edge();
    }
    if (path_edge_is_run(edge2)) {
        const int32_t n = path_edge_segment_count(edge2);
        if (!second.load(edge2, path_order_index(edge2, 0, n)))
            return false;
        b = second.edge();
    }
    auto above = [&](const PathObj* path) {
        if (path == first.record() || path == second.record())
            return path_length_above(path, join_distance);
        return lengths->above(path);
    };
    return mergeable_by(a, b, join_distance, above);
}

// Whether edge1 ends exactly where edge2 starts, read as the exploded
// pair would be.
bool meets_exactly(const PathEdge* edge1, const PathEdge* edge2)
{
    PathPoint e{};
    PathPoint s{};
    return read_end_point(edge1, true, &e) && read_end_point(edge2, false, &s) && e.x == s.x && e.y == s.y;
}

// What the merge pass does with a run that becomes the head when the edge
// before it, the head, is removed.
enum class HeadRun {
    Keep,  // left as it is
    Peel,  // begun by its first segment as an edge of its own, as prepare_runs leaves the head
};

// The merge pass. After each node is dealt with, `settled` is given the
// first node that later steps may still read or change (the edges before it
// are final; null: none yet).
template <typename Settled>
void merge_edges(PathList* edges, double join_distance, Settled settled, HeadRun head_run = HeadRun::Keep,
                 PathShortRuns short_runs = PathShortRuns::Explode, const PathNode* peeled = nullptr)
{
    const bool keep = short_runs == PathShortRuns::Keep;
    if (!edges || edges->count < 2)
        return;
    LengthMemo lengths(join_distance);
    auto above = [&lengths](const PathObj* path) { return lengths.above(path); };
    PathNode* node = edges->head;
    while (node) {
        auto* cur = static_cast<PathEdge*>(node->data);
        if (path_edge_is_run(cur)) {
            // Inside, no pair merges and no segment is tiny (each is longer
            // than the join distance, or short runs are kept): only the last
            // segment may merge with the next edge. Where it would, the run
            // goes back to today's pass over its segments.
            auto* next = node->next ? static_cast<PathEdge*>(node->next->data) : nullptr;
            if (next && !(keep && meets_exactly(cur, next)) && runs_mergeable(cur, next, join_distance, &lengths)) {
                PathNode* first = path_edge_list_explode_run_at(edges, node);
                lengths.clear();
                if (first && first != node) {
                    node = first;
                    continue;
                }
            }
            node = node->next;
            if (node && node->prev)
                settled(node->prev);
            continue;
        }
        while (node->next) {
            auto* next = static_cast<PathEdge*>(node->next->data);
            if (path_edge_is_run(next)) {
                // A run's first segment merging with this edge: the run is
                // exploded, and the merge goes on with the segment.
                if ((keep && meets_exactly(cur, next)) || !runs_mergeable(cur, next, join_distance, &lengths))
                    break;
                PathNode* first = path_edge_list_explode_run_at(edges, node->next);
                lengths.clear();
                if (!first || first->data == next)
                    break;
                continue;
            }
            if (!mergeable_by(cur, next, join_distance, above) || !path_edge_pair_merge(cur, next))
                break;
            lengths.clear();
            path_edge_free(next);
            path_list_remove_node(edges, node->next);
        }
        PathNode* following = node->next;
        // A line is tiny when it is not longer than the join distance; an
        // arc's test may turn it into its chord.
        bool tiny = false;
        if (following && path_edge_usable(cur)) {
            if (cur->path->kind == PATH_LINE) {
                tiny = !lengths.above(cur->path);
            } else {
                tiny = path_edge_is_tiny(cur, join_distance);
                lengths.clear();
            }
        }
        // The segment taken off a run's head is the run's own: no gap to
        // close lies at either of its ends.
        if (tiny && keep && node == peeled)
            tiny = false;
        if (tiny && gap_stays_within(edges, node, join_distance)) {
            const bool head = node == edges->head;
            lengths.clear();
            path_edge_free(cur);
            path_list_remove_node(edges, node);
            // The segment taken off is a line longer than the join distance:
            // the pass goes on with it as with the exploded run's first edge.
            if (head && head_run == HeadRun::Peel && following &&
                path_edge_is_run(static_cast<PathEdge*>(following->data))) {
                if (PathNode* first = peel_first_segment(edges, following)) {
                    following = first;
                    peeled = first;
                }
            }
        }
        node = following;
        // The next step reads the edge before it (the gap test), never an
        // earlier one: the head's wrap round reads the tail, which no joint
        // reaches before the end.
        if (node && node->prev)
            settled(node->prev);
    }
}

// The gap of one joint, then the joint; a gap that cannot exceed `largest`
// may be answered as 0 (see path_edge_pair_joint_gap).
double joint_gap(PathEdge* edge1, PathEdge* edge2, double largest)
{
    if (!path_edge_usable(edge1) || !path_edge_usable(edge2))
        return 0.0;
    if (edge1->path->kind == PATH_LINE && edge2->path->kind == PATH_LINE && edge1->path != edge2->path)
        return path_line_pair_joint_gap(edge1->path, edge1->direction, edge2->path, edge2->direction);
    if (const std::optional<double> gap =
            path_edge_pair_joint_gap(edge1->path, edge1->direction, edge2->path, edge2->direction, largest))
        return *gap;
    // A pair the joint declines keeps its ends: its gap alone.
    PathPoint e{};
    PathPoint s{};
    if (!path_edge_end_point(edge1, &e) || !path_edge_start_point(edge2, &s))
        return 0.0;
    return path_point_dist(e, s);
}

// joint_gap for a walk's pair of a line and an arc or two arcs: the second
// path's box is left behind where the joint rewrites it (second_moved);
// first_moved tells whether the first path was rewritten, box and all.
struct WalkJoint {
    double gap = 0.0;
    bool first_moved = false;
    bool second_moved = false;
};

WalkJoint walk_joint_gap(PathEdge* edge1, PathEdge* edge2, double largest)
{
    WalkJoint out{};
    if (!path_edge_usable(edge1) || !path_edge_usable(edge2))
        return out;
    if (edge1->path->kind == PATH_LINE && edge2->path->kind == PATH_LINE && edge1->path != edge2->path) {
        out.gap = path_line_pair_joint_gap(edge1->path, edge1->direction, edge2->path, edge2->direction);
        return out;
    }
    if (const std::optional<PathEdgeJoint> j =
            path_edge_pair_joint_gap_in_walk(edge1->path, edge1->direction, edge2->path, edge2->direction, largest)) {
        out.gap = j->gap;
        out.first_moved = j->first_moved;
        out.second_moved = j->second_moved;
        return out;
    }
    PathPoint e{};
    PathPoint s{};
    if (path_edge_end_point(edge1, &e) && path_edge_start_point(edge2, &s))
        out.gap = path_point_dist(e, s);
    return out;
}

// The joints of one list in order, and the largest gap. A line or arc
// rebuilt as the second of a pair is the first of the next pair, which
// rebuilds it again before anything reads its box: its box is brought up to
// date once, then (or after a next joint that leaves it as it is, before any
// other joint, or when the walk ends).
class JointWalk {
public:
    void join(PathEdge* edge1, PathEdge* edge2)
    {
        double gap = 0.0;
        if (path_edge_usable(edge1) && path_edge_usable(edge2) && edge1->path->kind == PATH_LINE &&
            edge2->path->kind == PATH_LINE && edge1->path != edge2->path) {
            if (stale_ != edge1->path)
                flush();
            // The first line is rebuilt with its box: the one left behind, if
            // any, is up to date again.
            const PathLineJoint j =
                path_line_pair_join_in_walk(edge1->path, edge1->direction, edge2->path, edge2->direction, largest_);
            stale_ = j.second_moved ? edge2->path : nullptr;
            gap = j.gap;
        } else {
            // An arc rewritten as the second of its pair is left behind in
            // the same way; a first path left behind that this joint does not
            // rewrite is brought up to date after it (nothing here reads
            // boxes).
            const bool first_stale = stale_ && path_edge_usable(edge1) && stale_ == edge1->path;
            if (!first_stale)
                flush();
            const WalkJoint j = walk_joint_gap(edge1, edge2, largest_);
            if (first_stale && !j.first_moved)
                flush();
            stale_ = j.second_moved ? edge2->path : nullptr;
            gap = j.gap;
        }
        if (gap > largest_)
            largest_ = gap;
    }
    double finish()
    {
        flush();
        return largest_;
    }
    // The line's box brought up to date now if the walk left it behind.
    void settle(PathObj* path)
    {
        if (stale_ == path)
            flush();
    }

    // Joints of lines made beside the walk, as join would make them: the
    // first line of the first joint is `first`, `last` (a line whose body
    // the last joint rewrote, its box left behind) the second of the last.
    void begin_beside(const PathObj* first)
    {
        if (stale_ != first)
            flush();
    }
    double largest() const { return largest_; }
    void note_gap(double gap)
    {
        if (gap > largest_)
            largest_ = gap;
    }
    void end_beside(PathObj* last) { stale_ = last; }

private:
    void flush()
    {
        if (stale_)
            path_update_box(stale_);
        stale_ = nullptr;
    }
    PathObj* stale_ = nullptr;  // line whose box is behind its body
    double largest_ = 0.0;
};

// The joint walk over edges of which some may be runs (prepared by
// prepare_runs, and the merge pass peeling a run that it makes the head: the
// head is no run). A run's joints are made where the
// exploded chain makes its segments' joints, in the same order: the joint
// with the edge before, then the inner joints, then (at the next pair) the
// joint with the edge after. Each segment is a SegmentEdge while its joints
// are made, and its ends go back into the polyline once its last joint is
// made; the segments go to the tail box as the exploded edges would.
class RunJointWalk {
public:
    explicit RunJointWalk(PathTailBox* tail_box) : tail_(tail_box) {}

    // The joint of edge1 and edge2 and, for a run edge2, the joints inside
    // it; edge1 (its last segment for a run) then goes to the tail box when
    // `add_first`. The closing joint leaves a run edge1 open for finish.
    void join(PathEdge* edge1, PathEdge* edge2, bool add_first, bool closing)
    {
        PathEdge* a = open_ && open_ == edge1 ? slots_[cur_].edge() : edge1;
        PathEdge* b = edge2;
        int other = -1;
        int32_t count = 0;
        if (path_edge_is_run(edge2) && edge2 != open_) {
            other = open_ ? 1 - cur_ : 0;
            count = path_edge_segment_count(edge2);
            reader_.emplace(edge2->path);
            if (slots_[other].load(&*reader_, edge2, path_order_index(edge2, 0, count)))
                b = slots_[other].edge();
            else
                other = -1;
        }
        walk_.join(a, b);
        if (open_ && open_ == edge1) {
            if (!closing)
                close_run(add_first);
        } else if (add_first && tail_) {
            tail_->add(edge1);
        }
        if (other >= 0)
            open_run(edge2, other, count);
    }
    // An edge's end point as the walk has left it.
    bool end_point(const PathEdge* edge, PathPoint* point) const
    {
        if (open_ && open_ == edge)
            return path_edge_end_point(slots_[cur_].edge(), point);
        return read_end_point(edge, true, point);
    }
    // The largest gap; the tail edge (null: none) goes to the tail box.
    double finish(const PathEdge* tail)
    {
        const double gap = walk_.finish();
        if (open_ && open_ == tail) {
            close_run(tail_ != nullptr);
            return gap;
        }
        if (open_)
            close_run(false);
        if (tail && tail_)
            tail_->add(tail);
        return gap;
    }

private:
    void open_run(PathEdge* run, int slot, int32_t count)
    {
        open_ = run;
        cur_ = slot;
        moved_ = false;
        vertices_.emplace(run->path);
        if (replay_inner_joints(run, count))
            return;
        for (int32_t k = 1; k < count; ++k) {
            const int next = 1 - cur_;
            if (!slots_[next].load_next(&*reader_, run, path_order_index(run, k, count)))
                break;
            walk_.join(slots_[cur_].edge(), slots_[next].edge());
            put_back(slots_[cur_]);
            if (tail_)
                tail_->add(slots_[cur_].edge());
            cur_ = next;
        }
    }
    // The inner joints the loop in open_run makes, made on the run's vertex
    // array without a segment record: each segment's line is read off its
    // vertices, joined with the line before by the same construction, and
    // written back once its last inner joint is made, its box going to the
    // tail box as the loop's record would take it. The last segment ends in
    // the other slot as the loop leaves it. Taken only where the loop's
    // records are plainly lines over [0, 1] whose every joint rewrites both
    // (a base tolerance below 1) and the vertices lie in one block; false,
    // nothing done, elsewhere.
    bool replay_inner_joints(PathEdge* run, int32_t count)
    {
        const PathObj* path = run->path;
        const PathPolyBody* body = path_poly_body_of(path);
        SegmentEdge& first = slots_[cur_];
        const PathObj* record = first.record();
        if (count < 2 || (body->more && body->more->count > 0) || !body->vertices || path->start.span < 0 ||
            static_cast<int64_t>(path->start.span) + count >= body->count || !(path_tol_base() < 1.0) ||
            record->kind != PATH_LINE || record->start.t != 0.0 || std::signbit(record->start.t) ||
            record->end.t != 1.0)
            return false;
        // The last segment's record as the loop loads it: its vertices are
        // not written before its joint.
        const int last = 1 - cur_;
        if (!slots_[last].load(&*reader_, run, path_order_index(run, count - 1, count)))
            return false;
        PathVertex* v = body->vertices + path->start.span;
        const int32_t direction = run->direction;
        walk_.begin_beside(record);
        PathLineBody line1 = first.line();
        int32_t i1 = first.index;
        // Whether line1 holds its segment's vertices as they are (read off
        // them, no joint having moved it).
        bool fresh = false;
        bool stretch_tried = false;
        for (int32_t k = 1; k < count; ++k) {
            if (fresh && !stretch_tried) {
                stretch_tried = true;
                if (replay_shared_stretch(v, direction, k, count, &line1, &i1))
                    break;
            }
            const int32_t i2 = path_order_index(run, k, count);
            PathLineBody line2{{v[i2].x, v[i2].y}, {v[i2 + 1].x, v[i2 + 1].y}};
            PathBox box{};
            // Segments that meet at their shared vertex keep their joint (a
            // gap of 0): only the first line's box is wanted.
            const PathPoint& end1 = direction == -1 ? line1.p0 : line1.p1;
            const PathPoint& start2 = direction == -1 ? line2.p1 : line2.p0;
            const bool shared = end1.x == start2.x && end1.y == start2.y;
            if (shared) {
                box = PathBox{line1.p0.x, line1.p0.y, line1.p0.x, line1.p0.y};
                path_box_add_point(&box, line1.p1);
            } else {
                walk_.note_gap(path_unit_line_pair_join_in_walk(&line1, &line2, direction, walk_.largest(), &box));
            }
            moved_ = moved_ || !holds_point(v[i1], line1.p0) || !holds_point(v[i1 + 1], line1.p1);
            v[i1].x = line1.p0.x;
            v[i1].y = line1.p0.y;
            v[i1 + 1].x = line1.p1.x;
            v[i1 + 1].y = line1.p1.y;
            if (tail_)
                tail_->add_box(box);
            // The next line was read off the vertices; it stays as they hold
            // it only where the write above left its first vertex to the
            // bit (a signed zero equals its plain twin, but is not it).
            fresh = shared && std::memcmp(&end1, &start2, sizeof(PathPoint)) == 0;
            line1 = line2;
            i1 = i2;
        }
        *slots_[last].segment.line() = line1;
        walk_.end_beside(slots_[last].record());
        cur_ = last;
        return true;
    }
    // The inner joints from the k-th on, reached with line1 (segment *i1)
    // as its vertices hold it: each segment then meets the next at the
    // vertex they share, so no joint moves a point and each first line's
    // box goes to the tail box as it is. Those boxes are merged here first,
    // in the same order, which leaves the tail box as merging them one by
    // one does (a union keeps the last of the extreme values whatever the
    // grouping). line1 and *i1 end on the last segment as the loop leaves
    // them. False, nothing done, where a shared vertex is NaN (its joint is
    // then no shared one).
    bool replay_shared_stretch(const PathVertex* v, int32_t direction, int32_t k, int32_t count, PathLineBody* line1,
                               int32_t* i1)
    {
        auto segment_at = [&](int32_t j) { return direction == -1 ? count - 1 - j : j; };
        for (int32_t j = k; j < count; ++j) {
            const int32_t s = segment_at(j);
            const PathVertex& shared = direction == -1 ? v[s + 1] : v[s];
            if (std::isnan(shared.x) || std::isnan(shared.y))
                return false;
        }
        if (tail_) {
            PathBox stretch{};
            for (int32_t j = k; j < count; ++j) {
                const PathVertex& a = v[segment_at(j - 1)];
                const PathVertex& b = (&a)[1];
                // The line's box as path_box_add_point grows it from its start.
                const PathBox box{b.x < a.x ? b.x : a.x, b.y < a.y ? b.y : a.y, b.x > a.x ? b.x : a.x,
                                  b.y > a.y ? b.y : a.y};
                if (j == k)
                    stretch = box;
                else
                    path_box_merge(&stretch, box);
            }
            tail_->add_box(stretch);
        }
        const int32_t s = segment_at(count - 1);
        *line1 = PathLineBody{{v[s].x, v[s].y}, {v[s + 1].x, v[s + 1].y}};
        *i1 = s;
        return true;
    }
    void put_back(SegmentEdge& segment)
    {
        walk_.settle(segment.record());
        vertices_->put_segment(segment.index, segment.line());
    }
    void close_run(bool add)
    {
        put_back(slots_[cur_]);
        if (add && tail_)
            tail_->add(slots_[cur_].edge());
        // A run whose joints left every vertex as it was keeps its box: the
        // one made when its vertices or range last changed.
        if (moved_ || vertices_->moved())
            path_update_box(open_->path);
        open_ = nullptr;
        vertices_.reset();
    }

    JointWalk walk_;
    PathTailBox* tail_;
    SegmentEdge slots_[2];
    int cur_ = 0;
    PathEdge* open_ = nullptr;  // run whose last segment waits for its joint with the next edge
    bool moved_ = false;        // a vertex of the open run written off the vertex array with another point
    std::optional<RunVertices> vertices_;
    std::optional<PathSegReader> reader_;  // over the last run opened
};

// The joint walk over edges none of which is a run: RunJointWalk's answers
// without its look for runs at every joint.
class PlainJointWalk {
public:
    explicit PlainJointWalk(PathTailBox* tail_box) : tail_(tail_box) {}

    void join(PathEdge* edge1, PathEdge* edge2, bool add_first, bool /*closing*/)
    {
        walk_.join(edge1, edge2);
        if (add_first && tail_)
            tail_->add(edge1);
    }
    bool end_point(const PathEdge* edge, PathPoint* point) const { return path_edge_end_point(edge, point); }
    double finish(const PathEdge* tail)
    {
        const double gap = walk_.finish();
        if (tail && tail_)
            tail_->add(tail);
        return gap;
    }

private:
    JointWalk walk_;
    PathTailBox* tail_;
};

template <typename Walk>
double measure_joints_with(PathList* edges, double join_distance, PathTailBox* tail_box,
                           PathShortRuns short_runs = PathShortRuns::Explode, const PathNode* peeled = nullptr)
{
    // The joints follow the merge pass closely, each once the merge is done
    // with both its edges, while they are still at hand: the same joints in
    // the same order as a pass of their own after the merge. Only an edge
    // the merge has gone past is removed before its joints are made, so the
    // head stays the head once the first joint is made.
    Walk walk(tail_box);
    PathNode* pending = nullptr;  // first edge whose joint with the next is not made
    auto join_before = [&](const PathNode* limit) {
        if (!pending)
            pending = edges->head;
        for (; pending && pending != limit && pending->next && pending->next != limit; pending = pending->next) {
            auto* edge = static_cast<PathEdge*>(pending->data);
            walk.join(edge, static_cast<PathEdge*>(pending->next->data), tail_box && pending != edges->head, false);
        }
    };
    merge_edges(edges, join_distance, join_before, HeadRun::Peel, short_runs, peeled);
    join_before(nullptr);
    if (edges->count > 1) {
        auto* last = static_cast<PathEdge*>(edges->tail->data);
        auto* first = static_cast<PathEdge*>(edges->head->data);
        PathPoint e{};
        PathPoint s{};
        if (walk.end_point(last, &e) && path_edge_start_point(first, &s) && !(path_point_dist(e, s) > join_distance))
            walk.join(last, first, false, true);
    }
    return walk.finish(edges->count > 1 ? static_cast<const PathEdge*>(edges->tail->data) : nullptr);
}

double measure_joints(PathList* edges, double join_distance, PathTailBox* tail_box, PathRuns held = PathRuns::Keep,
                      PathShortRuns short_runs = PathShortRuns::Explode)
{
    if (!edges)
        return 0.0;
    bool runs = false;
    for (PathNode* n = held == PathRuns::Keep ? edges->head : nullptr; n && !runs; n = n->next)
        runs = path_edge_is_run(static_cast<PathEdge*>(n->data));
    if (!runs)
        return measure_joints_with<PlainJointWalk>(edges, join_distance, tail_box);
    const PathNode* peeled = nullptr;
    prepare_runs(edges, join_distance, short_runs, &peeled);
    return measure_joints_with<RunJointWalk>(edges, join_distance, tail_box, short_runs, peeled);
}

}  // namespace

double path_chain_measure_joints(PathChain* chain, double join_distance)
{
    return path_chain_measure_joints(chain, join_distance, PathRuns::Keep);
}

double path_chain_measure_joints(PathChain* chain, double join_distance, PathRuns held, PathShortRuns short_runs)
{
    if (!chain || (chain->flags & PATH_CHAIN_JOINTS_DONE))
        return 0.0;
    PathTailBox tail_box;
    const double gap = measure_joints(chain->edges, join_distance, &tail_box, held, short_runs);
    chain->flags |= PATH_CHAIN_JOINTS_DONE;
    if (chain->edges && chain->edges->count > 0)
        tail_box.settle(chain);
    return gap;
}

double path_edge_list_measure_joints(PathList* edges, double join_distance)
{
    return measure_joints(edges, join_distance, nullptr);
}

double path_edge_joint_gap(PathEdge* edge1, PathEdge* edge2)
{
    return joint_gap(edge1, edge2, -1.0);
}

void path_edge_list_merge(PathList* edges, double join_distance)
{
    merge_edges(edges, join_distance, [](const PathNode*) {});
}

bool path_edge_pair_mergeable(const PathEdge* edge1, const PathEdge* edge2, double join_distance)
{
    return mergeable_by(edge1, edge2, join_distance,
                        [join_distance](const PathObj* path) { return path_length_above(path, join_distance); });
}

bool path_edge_pair_merge(PathEdge* edge1, const PathEdge* edge2)
{
    if (!path_edge_usable(edge1) || !path_edge_usable(edge2) || edge1->path->kind != edge2->path->kind)
        return false;
    PathPoint s{};
    PathPoint e{};
    if (!path_edge_start_point(edge1, &s) || !path_edge_end_point(edge2, &e))
        return false;
    PathObj* merged = nullptr;
    if (edge1->path->kind == PATH_LINE) {
        merged = path_line_new(s, e);
    } else if (edge1->path->kind == PATH_ARC) {
        const PathEdge* longer = path_length(edge2->path) > path_length(edge1->path) ? edge2 : edge1;
        PathPoint mid{};
        if (!path_edge_mid_point(longer, &mid))
            return false;
        merged = path_arc_new_3pt(s, mid, e);
    }
    if (!merged)
        return false;
    path_edge_replace_path(edge1, merged);
    edge1->direction = 1;
    return true;
}

bool path_edge_is_tiny(PathEdge* edge, double join_distance)
{
    if (!path_edge_usable(edge))
        return false;
    PathObj* path = edge->path;
    const double pt = path_tol_point();
    if (path->kind == PATH_LINE)
        return !path_length_above(path, join_distance);
    if (path->kind != PATH_ARC)
        return false;
    const ArcRange range = arc_range_ends(path);
    const double c = range.chord;
    if (c > join_distance)
        return false;
    const double b = arc_range_bulge(path);
    if (c * b <= (1.0 - b * b) * pt)
        return true;
    if (c * b > 2.0 * pt)
        return false;
    // Bulging less than the tolerance: the chord stands in for the arc (its
    // ends as read above, the arc unchanged since).
    PathArcBody* body = path_arc_body_of(path);
    body->seg = PathSegment{range.a, 0.0, range.b};
    body->degenerate = 0;
    path->start = PathParam{0.0, 0};
    path->end = PathParam{1.0, 0};
    path_update_box(path);
    return false;
}

bool path_chain_close(PathChain* chain, double closing_distance)
{
    if (!chain || !chain->edges || chain->closed)
        return true;
    PathEdge* first = path_chain_first_edge(chain);
    PathEdge* last = path_chain_last_edge(chain);
    PathPoint s{};
    PathPoint e{};
    if (path_edge_usable(first) && path_edge_usable(last) && first != last && path_edge_start_point(first, &s) &&
        path_edge_end_point(last, &e) && !(path_point_dist(s, e) > closing_distance)) {
        PathHitListPtr hits = path_hit_list_new();
        if (hits && path_intersect_general(last->path, first->path, hits.get()) > 0 && hits->count > 0) {
            PathParam last_end{};
            PathParam first_start{};
            path_edge_end_param(last, &last_end);
            path_edge_start_param(first, &first_start);
            const PathHit* best = nullptr;
            double best_sum = 0.0;
            for (PathNode* n = hits->head; n; n = n->next) {
                const auto* h = static_cast<const PathHit*>(n->data);
                const double sum = std::fabs(h->p1.t - last_end.t) + std::fabs(h->p2.t - first_start.t);
                if (!best || sum < best_sum) {
                    best = h;
                    best_sum = sum;
                }
            }
            if (!(path_point_dist(best->point, s) > closing_distance) &&
                !(path_point_dist(best->point, e) > closing_distance)) {
                path_edge_set_range(last, nullptr, &best->p1);
                path_edge_set_range(first, &best->p2, nullptr);
                path_chain_update_box(chain);
            }
            chain->closed = 1;
            return true;
        }
    }
    chain->closed = 0;
    return false;
}

bool path_edges_chain_by_proximity(PathList* edges, double join_distance, PathList* out)
{
    if (!edges || !out)
        return false;
    if (edges->count == 0)
        return true;
    const double jd = join_distance < path_tol_point() ? path_tol_point() : join_distance;
    auto* seed = static_cast<PathEdge*>(edges->head->data);
    if (!path_list_append(out, seed))
        return false;
    path_list_pop_head(edges);
    PathPoint s{0.0, 0.0};
    PathPoint e{0.0, 0.0};
    path_edge_start_point(seed, &s);
    path_edge_end_point(seed, &e);
    while (edges->count > 0) {
        PathNode* best_node = nullptr;
        double best = 0.0;
        int32_t best_code = 0;
        PathPoint best_cs{};
        PathPoint best_ce{};
        for (PathNode* n = edges->head; n; n = n->next) {
            const auto* edge = static_cast<const PathEdge*>(n->data);
            PathPoint cs{};
            PathPoint ce{};
            if (!path_edge_start_point(edge, &cs) || !path_edge_end_point(edge, &ce))
                continue;
            const double d[4] = {path_point_dist(cs, e), path_point_dist(ce, e), path_point_dist(cs, s),
                                 path_point_dist(ce, s)};
            const int32_t codes[4] = {PATH_JOIN_START_AT_END, PATH_JOIN_END_AT_END, PATH_JOIN_START_AT_START,
                                      PATH_JOIN_END_AT_START};
            int32_t k = 0;
            for (int32_t i = 1; i < 4; ++i) {
                if (d[i] < d[k])
                    k = i;
            }
            if (!best_node || d[k] < best) {
                best_node = n;
                best = d[k];
                best_code = codes[k];
                best_cs = cs;
                best_ce = ce;
            }
        }
        if (!best_node || best > jd)
            return false;
        auto* edge = static_cast<PathEdge*>(best_node->data);
        const bool front = best_code == PATH_JOIN_START_AT_START || best_code == PATH_JOIN_END_AT_START;
        if (!path_list_push(out, edge, front))
            return false;
        path_list_remove_node(edges, best_node);
        switch (best_code) {
        case PATH_JOIN_START_AT_END: e = best_ce; break;
        case PATH_JOIN_END_AT_END:
            edge->direction = -edge->direction;
            e = best_cs;
            break;
        case PATH_JOIN_START_AT_START:
            edge->direction = -edge->direction;
            s = best_ce;
            break;
        default: s = best_cs; break;
        }
    }
    return true;
}

std::optional<PathGapBridge> path_edge_pair_gap_plan(const PathEdge* edge1, const PathEdge* edge2, double gap_tolerance)
{
    if (!path_edge_usable(edge1) || !path_edge_usable(edge2) || edge1 == edge2)
        return std::nullopt;
    PathPoint p{};
    PathPoint q{};
    if (!edge_end_point(edge1, true, &p) || !edge_end_point(edge2, false, &q))
        return std::nullopt;
    const double limit = 1.1 * gap_tolerance;
    if (!gap_within(p, q, kGapFloor, limit))
        return std::nullopt;
    // Only lines and arcs can be rebuilt without changing their shape class.
    if (!is_line_or_arc(edge1->path) || !is_line_or_arc(edge2->path))
        return std::nullopt;
    PathPoint m{};
    path_point_mid(p, q, &m);
    // Two lines or arcs meet in at most two points. Two lines straight
    // through their pair routine: its one crossing is the one row the
    // dispatcher would hand on (it has no seams to fold). Any other pair
    // through the dispatcher's rows for lines and arcs, past the checks of
    // their bodies and kinds the tests above have made.
    PathHit rows[2];
    int32_t n = 0;
    if (edge1->path->kind == PATH_LINE && edge2->path->kind == PATH_LINE && edge1->path != edge2->path) {
        double ta = 0.0;
        double tb = 0.0;
        int32_t order = 0;
        n = path_line_line_intersect(*path_line_body_of(edge1->path), *path_line_body_of(edge2->path), &ta, &tb,
                                     &rows[0].point, &order, nullptr);
    } else {
        n = path_intersect_line_arc_rows(edge1->path, edge2->path, rows);
    }
    const int32_t count = n < 0 ? 0 : n;
    const PathHit* h0 = count > 0 ? &rows[0] : nullptr;
    if (count == 1 && !(path_point_dist(h0->point, m) < limit))
        return std::nullopt;
    PathPoint s1{};
    PathPoint e2{};
    edge_end_point(edge1, false, &s1);
    edge_end_point(edge2, true, &e2);
    if (!lines_within_tenfold(edge1->path, edge2->path)) {
        const double l1 = path_length(edge1->path);
        const double l2 = path_length(edge2->path);
        if (l1 > 10.0 * l2)
            return PathGapBridge{PathGapBridge::Rebuild::First, s1, q, e2};
        if (l2 > 10.0 * l1)
            return PathGapBridge{PathGapBridge::Rebuild::Second, s1, p, e2};
    }
    PathPoint x = m;
    if (count == 1) {
        x = h0->point;
    } else if (count == 2) {
        const PathHit* h1 = &rows[1];
        PathPoint mid{};
        path_point_mid(h0->point, h1->point, &mid);
        if (!(path_point_dist(h0->point, h1->point) < limit) || !(path_point_dist(mid, m) < limit))
            return std::nullopt;
        x = mid;
    }
    return PathGapBridge{PathGapBridge::Rebuild::Both, s1, x, e2};
}

bool path_edge_gap_bridge(PathEdge* edge1, PathEdge* edge2, const PathGapBridge& bridge)
{
    switch (bridge.rebuild) {
    case PathGapBridge::Rebuild::First: return rebuild_edge(edge1, bridge.start, bridge.joint);
    case PathGapBridge::Rebuild::Second: return rebuild_edge(edge2, bridge.joint, bridge.end);
    case PathGapBridge::Rebuild::Both: break;
    }
    const bool a = rebuild_edge(edge1, bridge.start, bridge.joint);
    const bool b = rebuild_edge(edge2, bridge.joint, bridge.end);
    return a || b;
}

bool path_edge_pair_gap_repair(PathEdge* edge1, PathEdge* edge2, double gap_tolerance)
{
    const std::optional<PathGapBridge> bridge = path_edge_pair_gap_plan(edge1, edge2, gap_tolerance);
    return bridge && path_edge_gap_bridge(edge1, edge2, *bridge);
}

void path_chains_gap_repair(PathList* chains, double gap_tolerance)
{
    if (!chains)
        return;
    // The chains an edge was rebuilt in: only their boxes change (a chain's
    // box is the union of its edge boxes, whatever their order).
    std::vector<PathChain*> changed;
    auto mark = [&changed](PathChain* chain) {
        if (chain && (changed.empty() || changed.back() != chain))
            changed.push_back(chain);
    };
    for (PathNode* cn = chains->head; cn; cn = cn->next) {
        auto* chain = static_cast<PathChain*>(cn->data);
        if (!chain || !chain->edges)
            continue;
        for (PathNode* n = chain->edges->head; n && n->next; n = n->next) {
            if (path_edge_pair_gap_repair(static_cast<PathEdge*>(n->data), static_cast<PathEdge*>(n->next->data),
                                          gap_tolerance))
                mark(chain);
        }
        if (cn->next) {
            auto* following = static_cast<PathChain*>(cn->next->data);
            if (path_edge_pair_gap_repair(path_chain_last_edge(chain), path_chain_first_edge(following),
                                          gap_tolerance)) {
                mark(chain);
                mark(following);
            }
        }
    }
    if (chains->count > 0) {
        auto* last = static_cast<PathChain*>(chains->tail->data);
        auto* first = static_cast<PathChain*>(chains->head->data);
        if (path_edge_pair_gap_repair(path_chain_last_edge(last), path_chain_first_edge(first), gap_tolerance)) {
            mark(last);
            mark(first);
        }
    }
    for (PathChain* chain : changed)
        path_chain_update_box(chain);
}

void path_chains_take_edges_gap_repair(PathList* chains, double gap_tolerance)
{
    if (!chains || chains->count == 0)
        return;
    bool every_chain_has_edges = true;
    for (PathNode* cn = chains->head; cn && every_chain_has_edges; cn = cn->next) {
        const auto* chain = static_cast<const PathChain*>(cn->data);
        every_chain_has_edges = chain && chain->edges && chain->edges->count > 0;
    }
    if (!every_chain_has_edges) {
        for (PathNode* cn = chains->head; cn; cn = cn->next) {
            if (auto* chain = static_cast<PathChain*>(cn->data))
                path_chain_take_edges(chain, chain->edges);
        }
        path_chains_gap_repair(chains, gap_tolerance);
        return;
    }
    // path_chain_take_edges but for the box: the closed flag is read off the
    // ends as they are before any repair reaches them.
    auto take = [](PathChain* chain) {
        for (PathNode* n = chain->edges->head; n; n = n->next)
            static_cast<PathEdge*>(n->data)->chain = chain;
        if (!path_chain_update_closed(chain))
            chain->closed = 0;
    };
    // A chain's box, whether path_chain_take_edges made it or the repair
    // brought it up to date, is the union of its edge boxes once the repairs
    // are done: the ones a repair leaves alone are the ones take_edges read.
    // Each edge goes to the tail box once the last repair that can move it
    // is made: an inner edge after its repair with the next, the last after
    // the repair across to the next chain (the wrap round for the last
    // chain); the head's box is read at the end of its chain.
    auto* first_chain = static_cast<PathChain*>(chains->head->data);
    auto* last_chain = static_cast<PathChain*>(chains->tail->data);
    take(first_chain);
    // The first chain's head moves with the wrap round: its box is settled
    // last.
    PathTailBox first_tail;
    PathTailBox tail;
    for (PathNode* cn = chains->head; cn; cn = cn->next) {
        auto* chain = static_cast<PathChain*>(cn->data);
        if (chain != first_chain)
            tail = PathTailBox{};
        PathTailBox* box = chain == first_chain ? &first_tail : &tail;
        PathNode* head = chain->edges->head;
        for (PathNode* n = head; n->next; n = n->next) {
            path_edge_pair_gap_repair(static_cast<PathEdge*>(n->data), static_cast<PathEdge*>(n->next->data),
                                      gap_tolerance);
            if (n != head)
                box->add(static_cast<const PathEdge*>(n->data));
        }
        if (!cn->next)
            break;
        auto* following = static_cast<PathChain*>(cn->next->data);
        take(following);
        path_edge_pair_gap_repair(path_chain_last_edge(chain), path_chain_first_edge(following), gap_tolerance);
        if (chain->edges->count > 1)
            box->add(path_chain_last_edge(chain));
        if (chain != first_chain)
            box->settle(chain);
    }
    path_edge_pair_gap_repair(path_chain_last_edge(last_chain), path_chain_first_edge(first_chain), gap_tolerance);
    PathTailBox& last_tail = last_chain == first_chain ? first_tail : tail;
    if (last_chain->edges->count > 1)
        last_tail.add(path_chain_last_edge(last_chain));
    if (last_chain != first_chain)
        last_tail.settle(last_chain);
    first_tail.settle(first_chain);
}

namespace {

// The pieces PathRuns::Keep makes of a polyline path, made but not taken:
// the cut first and last segments, and the whole segments between, as their
// own path (one) or as the path itself (more, `middle` is then the path,
// untouched until narrow_to_whole_segments). A body of several blocks has
// the whole segments' vertices copied ahead (`fit`), so that narrowing
// allocates nothing and cannot fail.
struct RunPieces {
    bool made = false;  // false when memory ran out (nothing is left made)
    PathObj* head = nullptr;
    PathObj* middle = nullptr;
    PathObj* tail = nullptr;
    int32_t from = 0;  // the first whole segment, in the body
    int32_t whole = 0;
    PathPolyBody* fit = nullptr;
};

void free_run_pieces(RunPieces* p, const PathObj* path)
{
    for (PathObj* piece : {p->head, p->middle, p->tail}) {
        if (piece != path)
            path_free(piece);
    }
    if (p->fit)
        poly_body_free(p->fit);
    *p = RunPieces{};
}

RunPieces run_pieces(PathObj* path)
{
    RunPieces p;
    // A segment of the path as the path its explode makes of it.
    auto segment = [&](int32_t i) {
        PathObj* piece = path_poly_segment_path(path, i);
        if (piece)
            path_copy_tag(path, piece);
        return piece;
    };
    const int32_t count = path_poly_range_segments(path);
    if (count <= 1) {
        p.middle = count == 1 ? segment(0) : nullptr;
        p.made = count == 0 || p.middle;
        return p;
    }
    const int64_t final_span = static_cast<int64_t>(path->start.span) + count - 1;
    const bool cut_first = path->start.t != static_cast<double>(path->start.span);
    const bool cut_last = path->end.t != static_cast<double>(final_span) + 1.0;
    const int32_t first_whole = cut_first ? 1 : 0;
    const int32_t last_whole = cut_last ? count - 2 : count - 1;
    p.whole = last_whole - first_whole + 1;
    p.from = path->start.span + first_whole;
    p.head = cut_first ? segment(0) : nullptr;
    p.tail = cut_last ? segment(count - 1) : nullptr;
    p.middle = p.whole == 1 ? segment(first_whole) : p.whole > 1 ? path : nullptr;
    const PathPolyBody* body = path_poly_body_of(path);
    if (p.middle == path && body->more && body->more->count > 0) {
        PathObj* fit = path_poly_span_copy(path, p.from, p.from + p.whole - 1);
        if (fit) {
            p.fit = path_poly_body_of(fit);
            fit->body = nullptr;
            path_free(fit);
        }
    }
    p.made = !((cut_first && !p.head) || (cut_last && !p.tail) || (p.whole == 1 && !p.middle) ||
               (p.middle == path && body->more && body->more->count > 0 && !p.fit));
    if (!p.made)
        free_run_pieces(&p, path);
    return p;
}

// The path kept as the run of its whole segments: its body holds their
// vertices only, so that its range is its body, as readers of whole
// polylines expect.
void narrow_to_whole_segments(PathObj* path, RunPieces* p)
{
    PathPolyBody* body = path_poly_body_of(path);
    if (p->fit) {
        path_free_body(path);
        path->body = p->fit;
        p->fit = nullptr;
    } else {
        if (p->from > 0)
            std::memmove(body->vertices, body->vertices + p->from,
                         sizeof(PathVertex) * static_cast<std::size_t>(p->whole + 1));
        body->count = p->whole + 1;
    }
    const PathParam start{0.0, 0};
    const PathParam end{static_cast<double>(p->whole), p->whole - 1};
    path_set_range(path, &start, &end);
}

}  // namespace

PathList* path_poly_runs_for_chaining(PathObj* path)
{
    if (!path || !path->body || path->kind != PATH_POLYLINE)
        return nullptr;
    PathList* out = path_list_new();
    if (!out)
        return nullptr;
    RunPieces p = run_pieces(path);
    if (!p.made) {
        path_list_delete(out);
        return nullptr;
    }
    for (PathObj* piece : {p.head, p.middle, p.tail}) {
        if (piece && !path_list_append(out, piece)) {
            path_list_delete(out);
            free_run_pieces(&p, path);
            return nullptr;
        }
    }
    if (p.middle == path)
        narrow_to_whole_segments(path, &p);
    return out;
}

bool path_list_split_for_chaining(PathList* paths, PathRuns runs, bool* kept_runs)
{
    if (kept_runs)
        *kept_runs = false;
    if (!paths)
        return false;
    const double pt = path_tol_point();
    bool changed = false;
    PathNode* node = paths->head;
    while (node) {
        auto* path = static_cast<PathObj*>(node->data);
        PathNode* next = node->next;
        if (path && path->body && path->kind == PATH_ARC && std::fabs(path->start.t) <= pt &&
            std::fabs(path->end.t - 2.0) <= pt) {
            PathObj* half = path_arc_complement(path);
            path_copy_tag(path, half);
            if (half && path_list_insert_after(paths, node, half)) {
                path_set_end_t(path, 1.0);
                changed = true;
                next = node->next->next;  // past the inserted half
            } else {
                path_free(half);
            }
        } else if (path && path->body && path->kind == PATH_POLYLINE && runs == PathRuns::Keep) {
            RunPieces p = run_pieces(path);
            // Whatever fails below leaves the polyline in the list, a run
            // for the walk to read (or explode) as it is.
            bool polyline_stays = true;
            if (p.made && p.middle == path) {
                // The path stays in its node as the run; the cut segments go
                // in beside it before anything of it changes.
                PathNode* before = p.head ? path_list_insert_before(paths, node, p.head) : nullptr;
                PathNode* after = p.tail ? path_list_insert_after(paths, node, p.tail) : nullptr;
                if ((p.head && !before) || (p.tail && !after)) {
                    if (before)
                        path_list_remove_node(paths, before);
                    if (after)
                        path_list_remove_node(paths, after);
                    free_run_pieces(&p, path);
                } else {
                    narrow_to_whole_segments(path, &p);
                    if (after)
                        next = after->next;
                    changed = true;
                }
            } else if (p.made) {
                // No run: the pieces take the path's place, as an explode.
                bool ok = true;
                std::vector<PathNode*> inserted;
                for (PathObj* piece : {p.head, p.middle, p.tail}) {
                    PathNode* at = piece ? path_list_insert_before(paths, node, piece) : nullptr;
                    if (piece && !at) {
                        ok = false;
                        break;
                    }
                    if (at)
                        inserted.push_back(at);
                }
                if (ok) {
                    path_list_remove_node(paths, node);
                    path_free(path);
                    polyline_stays = false;
                    changed = true;
                } else {
                    for (PathNode* at : inserted)
                        path_list_remove_node(paths, at);
                    free_run_pieces(&p, path);
                }
            }
            if (polyline_stays && kept_runs)
                *kept_runs = true;
        } else if (path && path->body && path->kind == PATH_POLYLINE) {
            PathList* pieces = path_poly_explode(path, nullptr);
            if (pieces) {
                bool ok = true;
                for (PathNode* pn = pieces->head; pn; pn = pn->next) {
                    // The pieces carry the caller's word of the whole.
                    path_copy_tag(path, static_cast<PathObj*>(pn->data));
                    if (!path_list_insert_before(paths, node, pn->data)) {
                        ok = false;
                        break;
                    }
                }
                if (ok) {
                    path_list_delete(pieces);
                    path_list_remove_node(paths, node);
                    path_free(path);
                    changed = true;
                } else {
                    // Take the inserted pieces back out; the polyline stays.
                    for (PathNode* pn = pieces->head; pn; pn = pn->next)
                        path_list_remove_data(paths, pn->data);
                    path_list_free(pieces, path_free);
                }
            }
        }
        node = next;
    }
    return changed;
}
