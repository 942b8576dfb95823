#include "core/geometry/path/region/PathChainHits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/geometry/path/region/PathBoxIndex.h"
#include "core/geometry/path/region/PathChainOffset.h"
#include "core/geometry/path/region/PathOffsetWinding.h"
#include "core/geometry/path/region/PathContain.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/intersect/PathIntersect.h"
#include "core/geometry/path/region/PathJoint.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"

namespace {

// Consecutive edges meet smoothly when the sine of their angle is below this
// (0.33 degree).
constexpr double kSmoothJointSine = 0.005729577951308231;
// Chains with more edges than this get a box index for their pair search.
constexpr int32_t kIndexedChainEdges = 24;

bool near_pt(const PathPoint& a, const PathPoint& b)
{
    const double pt = path_tol_point();
    return !(std::fabs(a.x - b.x) > pt) && !(std::fabs(a.y - b.y) > pt);
}

PathChain* chain_of(const EdgeHit* hit)
{
    return hit && hit->edge ? hit->edge->chain : nullptr;
}

// ---------------------------------------------------------------------------
// Edge order: positions of edges in their chains, cached while a stage runs
// over chains whose edges do not change. Without a cache the chain is
// scanned, as the order of hits always allows.
// ---------------------------------------------------------------------------

// Every edge of the chains with its chain and position, found by address
// through an open-addressed table; the places are the chains' edges in
// order, each chain's from its first, with their closed flags.
struct EdgeOrder {
    struct Place {
        PathEdge* edge;
        int32_t chain;  // index into chains
        int32_t index;  // position in the chain
    };
    struct Chain {
        const PathChain* chain;
        int32_t begin;  // first edge in places
        int32_t count;
        bool closed;
    };
    std::vector<Place> places;
    std::vector<int32_t> slots;  // places by address: -1 free, probed onwards
    int32_t shift = 64;          // 64 less the bits of the slot count
    std::vector<Chain> chains;
    // Read by segment (below, RunReading::BySegment): whether any place is a
    // run, found by the first look of a search at the edges (read_runs) or
    // by a look of its own (find_runs), and then the position of each
    // place's first segment in its chain exploded.
    bool by_segment = false;
    bool runs_known = true;
    bool runs = false;
    std::vector<int32_t> exploded;
    // Names this order and the positions it gives, for the hits' memos:
    // new for every order, and again once the runs are read.
    uint32_t serial = 0;

    static uint32_t next_serial()
    {
        thread_local uint32_t last = 0;
        if (++last == 0)
            ++last;
        return last;
    }

    void read_runs(bool any)
    {
        runs_known = true;
        runs = any;
        serial = next_serial();
        if (!any)
            return;
        exploded.resize(places.size());
        int32_t at = 0;
        for (std::size_t i = 0; i < places.size(); ++i) {
            if (places[i].index == 0)
                at = 0;
            exploded[i] = at;
            at += path_edge_is_run(places[i].edge) ? path_edge_segment_count(places[i].edge) : 1;
        }
    }

    void find_runs()
    {
        if (!runs_known)
            read_runs(
                std::any_of(places.begin(), places.end(), [](const Place& p) { return path_edge_is_run(p.edge); }));
    }
    EdgeOrder* previous = nullptr;

    std::size_t slot_of(const PathEdge* e) const
    {
        const auto a = static_cast<uint64_t>(reinterpret_cast<std::uintptr_t>(e));
        return static_cast<std::size_t>((a * 0x9E3779B97F4A7C15ull) >> shift);
    }

    // Each edge once: the first place it has.
    void index_places()
    {
        int32_t bits = 4;
        while ((std::size_t{1} << bits) < 2 * places.size())
            ++bits;
        shift = 64 - bits;
        const std::size_t mask = (std::size_t{1} << bits) - 1;
        slots.assign(mask + 1, -1);
        for (std::size_t i = 0; i < places.size(); ++i) {
            std::size_t h = slot_of(places[i].edge);
            while (slots[h] >= 0 && places[static_cast<std::size_t>(slots[h])].edge != places[i].edge)
                h = (h + 1) & mask;
            if (slots[h] < 0)
                slots[h] = static_cast<int32_t>(i);
        }
    }

    const Place* find(const PathEdge* e) const
    {
        const std::size_t mask = slots.size() - 1;
        for (std::size_t h = slot_of(e); slots[h] >= 0; h = (h + 1) & mask) {
            const Place& p = places[static_cast<std::size_t>(slots[h])];
            if (p.edge == e)
                return &p;
        }
        return nullptr;
    }
};

thread_local EdgeOrder* g_order = nullptr;

// How a stage reads the polyline edges of its chains: as the edges they are,
// or (the pieces of an offset holding runs of straight lines) segment by
// segment, each as the line record that exploding the run would make. A hit
// on segment i (0-based, in the polyline's order) at f on its record is kept
// on the run at PathParam{f, i}: the run's own parameter i + f would round
// the low bits of f away, and with them the points made from it.
enum class RunReading { Whole, BySegment };

class EdgeOrderScope {
public:
    explicit EdgeOrderScope(const PathList* chains, RunReading reading = RunReading::Whole)
    {
        std::size_t total = 0;
        for (PathNode* cn = path_list_first(chains); cn; cn = cn->next) {
            const auto* chain = static_cast<const PathChain*>(cn->data);
            if (chain && chain->edges)
                total += static_cast<std::size_t>(chain->edges->count);
        }
        order_.places.reserve(total);
        order_.chains.reserve(chains ? static_cast<std::size_t>(chains->count) : 0);
        for (PathNode* cn = path_list_first(chains); cn; cn = cn->next) {
            auto* chain = static_cast<PathChain*>(cn->data);
            if (!chain)
                continue;
            path_chain_update_closed(chain);
            const auto ci = static_cast<int32_t>(order_.chains.size());
            const auto begin = static_cast<int32_t>(order_.places.size());
            int32_t i = 0;
            for (PathNode* en = path_list_first(chain->edges); en; en = en->next, ++i) {
                order_.places.push_back(EdgeOrder::Place{static_cast<PathEdge*>(en->data), ci, i});
            }
            order_.chains.push_back(EdgeOrder::Chain{chain, begin, i, chain->closed != 0});
        }
        // Whether the chains hold runs is found when first needed.
        order_.by_segment = reading == RunReading::BySegment;
        order_.runs_known = !order_.by_segment;
        order_.index_places();
        order_.serial = EdgeOrder::next_serial();
        order_.previous = g_order;
        g_order = &order_;
    }
    ~EdgeOrderScope() { g_order = order_.previous; }
    EdgeOrderScope(const EdgeOrderScope&) = delete;
    EdgeOrderScope& operator=(const EdgeOrderScope&) = delete;

private:
    EdgeOrder order_;
};

const EdgeOrder::Place* place_of(const PathEdge* e)
{
    if (!g_order || !e)
        return nullptr;
    const EdgeOrder::Place* p = g_order->find(e);
    if (!p || g_order->chains[static_cast<std::size_t>(p->chain)].chain != e->chain)
        return nullptr;
    return p;
}

PathEdge* order_edge(const EdgeOrder::Chain& c, int32_t i)
{
    return g_order->places[static_cast<std::size_t>(c.begin + i)].edge;
}

PathEdge* next_edge(const PathEdge* e)
{
    if (const EdgeOrder::Place* p = place_of(e)) {
        const EdgeOrder::Chain& c = g_order->chains[static_cast<std::size_t>(p->chain)];
        if (p->index + 1 < c.count)
            return order_edge(c, p->index + 1);
        return c.closed ? order_edge(c, 0) : nullptr;
    }
    return path_edge_next(e);
}

PathEdge* prev_edge(const PathEdge* e)
{
    if (const EdgeOrder::Place* p = place_of(e)) {
        const EdgeOrder::Chain& c = g_order->chains[static_cast<std::size_t>(p->chain)];
        if (p->index > 0)
            return order_edge(c, p->index - 1);
        return c.closed ? order_edge(c, c.count - 1) : nullptr;
    }
    return path_edge_prev(e);
}

// Position of the edge in its chain (read by segment, of its first segment
// in the chain exploded), -1 when it is not found.
// The position a place of the order in force gives its edge.
int32_t position_of(const EdgeOrder::Place* p)
{
    return g_order->runs ? g_order->exploded[static_cast<std::size_t>(p - g_order->places.data())] : p->index;
}

int32_t edge_position(const PathEdge* e)
{
    if (const EdgeOrder::Place* p = place_of(e))
        return position_of(p);
    if (!e || !e->chain)
        return -1;
    int32_t i = 0;
    for (PathNode* n = path_list_first(e->chain->edges); n; n = n->next, ++i) {
        if (n->data == e)
            return i;
    }
    return -1;
}

bool is_first(const PathEdge* e)
{
    return e && e->chain && path_chain_first_edge(e->chain) == e;
}

bool is_last(const PathEdge* e)
{
    return e && e->chain && path_chain_last_edge(e->chain) == e;
}

bool at_start_within(const EdgeHit* h, double tol)
{
    return !(std::fabs(h->param.t - path_edge_start_param_of(h->edge).t) > tol);
}

bool at_end_within(const EdgeHit* h, double tol)
{
    return !(std::fabs(h->param.t - path_edge_end_param_of(h->edge).t) > tol);
}

// Whether the hit lies at the start / end of its edge within the point
// tolerance both along the parameter and in the plane. On a long edge the
// parameter alone says so of hits farther from the joint than the
// tolerance: two hits a few tolerances apart about a corner (holes touching
// at corners grown by a few tolerances) were taken for one place at the
// joint and kept in the order they were found, not along the chain.
bool at_joint_start_of(const PathEdge* e, double t, const PathPoint& point, double tol)
{
    PathPoint joint{};
    return !(std::fabs(t - path_edge_start_param_of(e).t) > tol) && path_edge_start_point(e, &joint) &&
           !(std::fabs(point.x - joint.x) > tol) && !(std::fabs(point.y - joint.y) > tol);
}

bool at_joint_end_of(const PathEdge* e, double t, const PathPoint& point, double tol)
{
    PathPoint joint{};
    return !(std::fabs(t - path_edge_end_param_of(e).t) > tol) && path_edge_end_point(e, &joint) &&
           !(std::fabs(point.x - joint.x) > tol) && !(std::fabs(point.y - joint.y) > tol);
}

bool at_joint_start(const EdgeHit* h, double tol)
{
    return at_joint_start_of(h->edge, h->param.t, h->point, tol);
}

bool at_joint_end(const EdgeHit* h, double tol)
{
    return at_joint_end_of(h->edge, h->param.t, h->point, tol);
}

// ---------------------------------------------------------------------------
// Runs read by segment: while the edge order says so, a polyline edge stands
// for its segments, each a unit of its chain as the line record exploding it
// would be, and a hit on it for a hit on its segment's record.
// ---------------------------------------------------------------------------

bool reads_runs()
{
    return g_order && g_order->runs;
}

// An edge, or one segment of a run (counted from its range start).
struct Unit {
    const PathEdge* edge = nullptr;
    int32_t segment = -1;  // -1: the whole edge
    bool operator==(const Unit& o) const { return edge == o.edge && segment == o.segment; }
    bool operator!=(const Unit& o) const { return !(*this == o); }
};

Unit first_unit(const PathEdge* e)
{
    return Unit{e, reads_runs() && path_edge_is_run(e) ? 0 : -1};
}

Unit last_unit(const PathEdge* e)
{
    return Unit{e, reads_runs() && path_edge_is_run(e) ? path_edge_segment_count(e) - 1 : -1};
}

Unit next_unit(const Unit& u)
{
    if (u.segment >= 0 && u.segment + 1 < path_edge_segment_count(u.edge))
        return Unit{u.edge, u.segment + 1};
    return first_unit(next_edge(u.edge));
}

Unit prev_unit(const Unit& u)
{
    if (u.segment > 0)
        return Unit{u.edge, u.segment - 1};
    return last_unit(prev_edge(u.edge));
}

// Position of the unit in its chain exploded.
int32_t unit_position(const Unit& u)
{
    return edge_position(u.edge) + std::max(u.segment, 0);
}

// The segment's line record shown on the stack, as the run's explosion makes
// it (with the box of its range once the chain's joints are made).
bool show_segment(const Unit& u, PathSegmentEdge* view)
{
    const bool joined = u.edge->chain && (u.edge->chain->flags & PATH_CHAIN_JOINTS_DONE) != 0;
    return view->load(u.edge, u.segment, joined);
}

// The edge a unit reads as: its own, or the segment's record in `view`.
const PathEdge* unit_edge(const Unit& u, PathSegmentEdge* view)
{
    if (u.segment < 0)
        return u.edge;
    return show_segment(u, view) ? view->edge() : nullptr;
}

// The unit of a hit; its parameter (param.t) is the one on the unit's record.
Unit unit_of(const EdgeHit* h)
{
    if (!reads_runs() || !path_edge_is_run(h->edge))
        return Unit{h->edge, -1};
    return Unit{h->edge, h->param.span};
}

// The hit's unit and its position, kept on the hit while the order that
// gave them is in force: an insertion into a long list reads the place of
// every hit it passes, most of them many times over. Lists shorter than
// kHitMemoFrom are read without it (each hit there is passed a few times).
constexpr int32_t kHitMemoFrom = 64;

struct HitPlace {
    Unit unit;
    int32_t position;
};

HitPlace read_place_of_hit(EdgeHit* h, const EdgeOrder* order)
{
    const Unit u = unit_of(h);
    // unit_position, the edge's place looked up once for the memo too.
    const EdgeOrder::Place* p = place_of(h->edge);
    if (!p)
        return HitPlace{u, unit_position(u)};
    const int32_t position = position_of(p) + std::max(u.segment, 0);
    if (order)
        h->order_memo = {h->edge, h->param.span, u.segment, position, order->serial};
    return HitPlace{u, position};
}

inline HitPlace place_of_hit(EdgeHit* h, const EdgeOrder* order)
{
    const auto& memo = h->order_memo;
    if (order && memo.order == order->serial && memo.edge == h->edge && memo.span == h->param.span)
        return HitPlace{Unit{h->edge, memo.segment}, memo.position};
    return read_place_of_hit(h, order);
}

bool unit_joint_start(const EdgeHit* h, const Unit& u, double t, double tol)
{
    if (u.segment < 0)
        return at_joint_start(h, tol);
    PathSegmentEdge view;
    const PathEdge* e = unit_edge(u, &view);
    return e && at_joint_start_of(e, t, h->point, tol);
}

bool unit_joint_end(const EdgeHit* h, const Unit& u, double t, double tol)
{
    if (u.segment < 0)
        return at_joint_end(h, tol);
    PathSegmentEdge view;
    const PathEdge* e = unit_edge(u, &view);
    return e && at_joint_end_of(e, t, h->point, tol);
}

bool is_cap(const PathEdge* e)
{
    return e && (e->flags & PATH_EDGE_CAP);
}

// Point at the mean of two parameters on one edge.
bool mean_point(const PathEdge* e, double t0, double t1, PathPoint* point)
{
    if (!path_edge_usable(e))
        return false;
    PathParam p{0.5 * (t0 + t1), 0};
    path_param_normalise_span(e->path, &p);
    return path_edge_point_at(e, p, point);
}

bool middle_point(const PathEdge* e, PathPoint* point)
{
    if (!path_edge_usable(e))
        return false;
    return mean_point(e, e->path->start.t, e->path->end.t, point);
}

// Unit tangent of the edge at a parameter, along the edge.
bool unit_tangent(const PathEdge* e, const PathParam& p, PathPoint* t)
{
    PathPoint d{};
    if (!path_edge_tangent_at(e, p, &d))
        return false;
    return path_vec_unit(d, t);
}

// Whether the point lies nearer to the input chain than the distance of its
// nearest edge, by more than the point tolerance (the chain turned so that
// the offset lies on its right). A point on a corner that the join rounds by
// the smaller distance lies on the offset, though inside the band of the
// larger one.
bool nearer_than_offset(const PathChain* input, double distance, const OffsetSpec* options, const PathPoint& point)
{
    EdgeMark mark{nullptr, PathParam{0.0, 0}};
    PathPoint foot{};
    if (!path_offset_nearest_point(input, point, true, &mark, &foot) || !path_edge_usable(mark.edge))
        return false;
    double d = distance;
    path_offset_distance_in_list(options ? options->distances : nullptr, mark.edge, distance, &d);
    return std::hypot(point.x - foot.x, point.y - foot.y) < std::fabs(d) - path_tol_point() &&
           !path_offset_on_smaller_corner_right(input, distance, options, point);
}

// Whether a chain of lines and arcs meets itself nowhere but at the joints
// of consecutive edges (false for other kinds, and where unsure).
bool chain_is_simple(const PathChain* chain)
{
    if (!chain || !chain->edges)
        return false;
    std::vector<const PathEdge*> edges;
    std::vector<PathBox> boxes;
    for (PathNode* n = chain->edges->head; n; n = n->next) {
        const auto* e = static_cast<const PathEdge*>(n->data);
        if (!path_edge_usable(e) || (e->path->kind != PATH_LINE && e->path->kind != PATH_ARC))
            return false;
        edges.push_back(e);
        boxes.push_back(e->path->box);
    }
    const auto count = static_cast<int32_t>(edges.size());
    const double pt = path_tol_point();
    const double joint = path_gap_factor() * pt;
    PathBoxIndex index;
    index.build_fitted(boxes, pt);
    std::vector<int32_t> candidates;
    // Whether the meeting point is the joint of two consecutive edges.
    auto at_joint = [&](int32_t i, int32_t j, const PathPoint& x) {
        PathPoint end{};
        PathPoint start{};
        if (j == i + 1)
            return path_edge_end_point(edges[static_cast<std::size_t>(i)], &end) && path_point_dist(end, x) <= joint;
        if (chain->closed && i == 0 && j == count - 1)
            return path_edge_start_point(edges[0], &start) && path_point_dist(start, x) <= joint;
        return false;
    };
    for (int32_t i = 0; i < count; ++i) {
        index.query(boxes[static_cast<std::size_t>(i)], &candidates);
        for (int32_t j : candidates) {
            if (j <= i)
                continue;
            PathHit rows[2];
            const int32_t k = path_intersect_rows(edges[static_cast<std::size_t>(i)]->path,
                                                  edges[static_cast<std::size_t>(j)]->path, rows);
            if (k < 0)
                return false;
            for (int32_t r = 0; r < k; ++r) {
                if (!at_joint(i, j, rows[r].point))
                    return false;
            }
        }
    }
    return true;
}

// Both sides classed when the pair was made, from the sense of the crossing.
bool preset_crossing(int32_t flags)
{
    const int32_t sides = flags & (PATH_HIT_BEFORE_0 | PATH_HIT_BEFORE_1 | PATH_HIT_AFTER_0 | PATH_HIT_AFTER_1);
    return sides == (PATH_HIT_BEFORE_0 | PATH_HIT_AFTER_1) || sides == (PATH_HIT_BEFORE_1 | PATH_HIT_AFTER_0);
}

void set_class(EdgeHit* h, int32_t bit)
{
    h->flags = (h->flags | bit) & ~PATH_HIT_CROSS;
}

// Flags of the two hits of a pair by its type.
void type_flags(int32_t type, int32_t* a, int32_t* b)
{
    switch (type) {
    case 2:
    case 16:
        *a = PATH_HIT_BEFORE_0 | PATH_HIT_AFTER_1;
        *b = PATH_HIT_BEFORE_1 | PATH_HIT_AFTER_0;
        break;
    case 4:
    case 8:
        *a = PATH_HIT_BEFORE_1 | PATH_HIT_AFTER_0;
        *b = PATH_HIT_BEFORE_0 | PATH_HIT_AFTER_1;
        break;
    case 32: *a = *b = PATH_HIT_SAME_START; break;
    case 64: *a = *b = PATH_HIT_SAME_END; break;
    case 128:
        *a = PATH_HIT_OPPOSITE_START;
        *b = PATH_HIT_OPPOSITE_END;
        break;
    case 256:
        *a = PATH_HIT_OPPOSITE_END;
        *b = PATH_HIT_OPPOSITE_START;
        break;
    default: *a = *b = PATH_HIT_CROSS; break;
    }
}

// ---------------------------------------------------------------------------
// Intersection records of an edge pair
// ---------------------------------------------------------------------------

struct Record {
    PathParam tp;
    PathParam tq;
    PathPoint point;
    int32_t kind;
    int32_t near_tangent;
};

void record_hit(const PathHit& h, bool odd_only, std::vector<Record>* out)
{
    if (!(odd_only && h.order % 2 == 0))
        out->push_back(Record{h.p1, h.p2, h.point, h.order, h.near_tangent});
}

void records_from_list(const PathList* hits, bool odd_only, std::vector<Record>* out)
{
    for (PathNode* n = path_list_first(hits); n; n = n->next)
        record_hit(*static_cast<const PathHit*>(n->data), odd_only, out);
}

void clear_hits(PathList* list)
{
    // Most edge pairs leave the scratch list empty.
    if (list && !list->head && !list->tail && list->count == 0)
        return;
    for (PathNode* n = path_list_first(list); n; n = n->next)
        path_hit_free(static_cast<PathHit*>(n->data));
    path_list_clear(list);
}

void edge_pair_records(const PathEdge* p, const PathEdge* q, bool junction, bool concave, PathList* scratch,
                       std::vector<Record>* out)
{
    PathHitListPtr own;
    PathList* list = scratch;
    if (!list) {
        own = path_hit_list_new();
        list = own.get();
        if (!list)
            return;
    }
    clear_hits(list);
    if (p == q) {
        path_self_intersect(p->path, list);
        records_from_list(list, false, out);
    } else if (!path_box_overlap(p->path->box, q->path->box)) {
        return;
    } else if (p->path->kind == PATH_LINE && q->path->kind == PATH_LINE) {
        double t1[2] = {0.0, 0.0};
        double t2[2] = {0.0, 0.0};
        PathPoint pts[2] = {};
        int32_t kinds[2] = {0, 0};
        const int32_t n = path_line_pair_intersect(*path_line_body_of(p->path), p->path->start.t, p->path->end.t,
                                                   *path_line_body_of(q->path), q->path->start.t, q->path->end.t,
                                                   junction, concave, t1, t2, pts, kinds);
        for (int32_t i = 0; i < n && i < 2; ++i)
            out->push_back(Record{PathParam{t1[i], 1}, PathParam{t2[i], 1}, pts[i], kinds[i], 0});
    } else {
        // Two arcs keep their proper crossings only.
        const bool odd_only = p->path->kind == PATH_ARC && q->path->kind == PATH_ARC;
        PathHit rows[2];
        const int32_t n = path_intersect_rows(p->path, q->path, rows);
        if (n == PATH_HITS_BAD_KINDS) {
            path_intersect(p->path, q->path, list);
            records_from_list(list, odd_only, out);
        } else {
            for (int32_t i = 0; i < n; ++i)
                record_hit(rows[i], odd_only, out);
        }
    }
    clear_hits(list);
    if (junction) {
        // Records before the start of q's range belong to the edge before q.
        const double limit = q->path->start.t - path_tol_base();
        out->erase(std::remove_if(out->begin(), out->end(), [limit](const Record& r) { return r.tq.t < limit; }),
                   out->end());
    }
}

// Two units of a search read by segment, paired as the records they stand
// for: where each side's hits go (a segment's onto its run, at the run's
// parameter) and whether they follow one another in their chain.
struct PairUnits {
    PathEdge* p_host;
    int32_t p_segment;  // -1: p is its own edge
    PathEdge* q_host;
    int32_t q_segment;
    bool q_next;  // q's unit follows p's
    bool q_prev;  // q's unit goes before p's
};

// Whether a record of p and q is only the joint of two consecutive edges of
// one chain (it makes no hit).
bool at_own_joint(const PathEdge* p, const PathEdge* q, const Record& x, const PairUnits* units)
{
    if (p == q || !p->chain || p->chain != q->chain)
        return false;
    const double g = 50.0 * path_tol_base();
    PathPoint a{};
    PathPoint b{};
    if (units ? units->q_next : next_edge(p) == q) {
        path_edge_end_point(p, &a);
        path_edge_start_point(q, &b);
        if (path_point_dist(x.point, a) < g && path_point_dist(x.point, b) < g)
            return true;
    }
    if (units ? units->q_prev : prev_edge(p) == q) {
        a = PathPoint{};
        b = PathPoint{};
        path_edge_end_point(q, &a);
        path_edge_start_point(p, &b);
        if (path_point_dist(x.point, a) < g && path_point_dist(x.point, b) < g)
            return true;
    }
    return false;
}

// Whether line edge q, which follows line edge p in their chain, can meet p
// only at their shared end, so that the search of the pair makes no hit.
// Both run forwards over [0, 1] and q starts bitwise where p ends (J = P1 =
// Q0; an edge is in its chain's list once, so at_own_joint sees q as p's
// next edge). path_line_pair_intersect (no junction) then answers:
// - one line body (ends within the point tolerance): refused here;
// - the crossing branch: w = Q0 - P0 is d1 bitwise, so u = x / x = 1 and
//   v = 0 / x, or NaN; at most one record, at P0 + 1 * d1, asked here to be
//   J exactly;
// - the nearly parallel branch, unless it returns early with nothing: of
//   the four contacts, P1 (u = 1) and Q0 (u = dot(d1, d1) / dd1 = 1, or
//   NaN) are the same point P0 + 1 * d1 = J and merge, while P0 and Q1 are
//   asked here to lie outside the other line's range, by the same
//   expressions. At most one record again, at J.
// A single record, of any kind, lies at p's end and q's start (the line's
// ends at 1 and 0 evaluate to P1 and Q0 exactly), which at_own_joint drops.
// The bodies' part of the rule: l1 the line of p, l2 of q.
inline bool line_meets_next_only_at_joint(const PathLineBody& l1, const PathLineBody& l2)
{
    if (!std::isfinite(l1.p0.x) || !std::isfinite(l1.p0.y) || !std::isfinite(l1.p1.x) || !std::isfinite(l1.p1.y) ||
        !std::isfinite(l2.p1.x) || !std::isfinite(l2.p1.y) || l2.p0.x != l1.p1.x || l2.p0.y != l1.p1.y)
        return false;
    const PathPoint d1{l1.p1.x - l1.p0.x, l1.p1.y - l1.p0.y};
    const PathPoint d2{l2.p1.x - l2.p0.x, l2.p1.y - l2.p0.y};
    if (l1.p0.x + d1.x != l1.p1.x || l1.p0.y + d1.y != l1.p1.y)
        return false;
    const double pt = path_tol_point();
    auto near = [pt](const PathPoint& a, const PathPoint& b) {
        return std::fabs(a.x - b.x) <= pt && std::fabs(a.y - b.y) <= pt;
    };
    if (near(l1.p0, l2.p0) && near(l1.p1, l2.p1))
        return false;
    const double base = path_tol_base();
    const double dd1 = d1.x * d1.x + d1.y * d1.y;
    const double dd2 = d2.x * d2.x + d2.y * d2.y;
    const PathPoint p0{l1.p0.x + 0.0 * d1.x, l1.p0.y + 0.0 * d1.y};
    const double v = path_vec_dot(PathPoint{p0.x - l2.p0.x, p0.y - l2.p0.y}, d2) / dd2;
    if (v >= 0.0 - base && v <= 1.0 + base)
        return false;
    const PathPoint q1{l2.p0.x + 1.0 * d2.x, l2.p0.y + 1.0 * d2.y};
    const double u = path_vec_dot(PathPoint{q1.x - l1.p0.x, q1.y - l1.p0.y}, d1) / dd1;
    return !(u >= 0.0 - base && u <= 1.0 + base);
}

bool meets_next_only_at_joint(const PathEdge* p, const PathEdge* q)
{
    const PathObj* lp = p->path;
    const PathObj* lq = q->path;
    if (lp->kind != PATH_LINE || lq->kind != PATH_LINE || p->direction != 1 || q->direction != 1 || !p->chain ||
        p->chain != q->chain)
        return false;
    if (lp->start.t != 0.0 || lp->end.t != 1.0 || lq->start.t != 0.0 || lq->end.t != 1.0)
        return false;
    return line_meets_next_only_at_joint(*path_line_body_of(lp), *path_line_body_of(lq));
}

// Whether a line and an arc that follow one another in their chain and are
// tangent where they meet (the offset of an edge and the round corner after
// or before it: an arc about the input vertex through the offset line's
// end) can make no hit. J is the joint: p's end and q's start, bitwise an
// end of the line's body and an end of the arc's; both paths run over
// [0, 1] and leave J in opposite senses along one tangent; w is the base
// tolerance, L the line's length, c the arc's chord (the speed of its
// parameter at both ends), r its radius. The rows of
// path_line_arc_intersect (orders 1 and 2 only: the arc is neither straight
// nor a point) lie on the line's carrier, spread along it by the rounding
// of the tangency. What the clean-up of path_intersect_rows keeps is
// - a row inside both ranges by one parameter margin (w / L on the line,
//   w / c on the arc), its point unchanged, or
// - a row moved onto a path end within w of the other path, or a pair of
//   near-tangent rows replaced by two ends within w of each other.
// The far ends (the line's P, the arc's A) lie at least 64 w from J and
// from the other path: the arc (sweep at most 106 degrees) lies wholly on
// its side of the normal through J and P on the other, at distance L from
// J; A is c from J and its parameter on the line's carrier lies past the
// line's end at J by at least 0.6 c / L > w (c >= 4 w L), so its nearest
// point of the line is J. Only the joint end qualifies, whatever the order
// the ends are tried in: a moved or replaced row sits at J. Take a row X
// at s from J. On the arc's side, X has a line parameter past the line's
// end at J by s / L: inside the margin only when s < w. On the line's side
// X projects onto the circle within 90 degrees of J, outside the arc, at
// least 164 degrees from A along the complement. Past the arc's end (at 1)
// its parameter is 1 + s / c, on the stored arc or the complement: inside
// the margin only when s < w. Before the arc's start (at 0) the stored
// arc's rational parameter is -s / c up to the curvature (its pole is at
// least 127 degrees away) and the complement's is near 1: inside the margin
// only when s < w; where the projection finds neither candidate in its
// window (a sliver at s = w c, one window closing as the other opens) it
// answers the middle parameter 1, inside the range: that row lies within
// w c <= 32 w of J. The tangency is asked to within an angle whose second
// crossing 2 r sin(angle) stays below w / 8, and the rounding of each step
// (err, 35 ulp of the largest coordinate plus the radius) below w / 16 and
// below half the margins' steps w L and w c. Every row kept thus lies
// within 40 w of J, and at_own_joint drops what lies within 50 w.
bool tangent_arc_meets_only_at_joint(const PathEdge* p, const PathEdge* q)
{
    if (!p->chain || p->chain != q->chain || (p->direction != 1 && p->direction != -1) ||
        (q->direction != 1 && q->direction != -1))
        return false;
    const bool line_is_p = p->path->kind == PATH_LINE && q->path->kind == PATH_ARC;
    if (!line_is_p && !(p->path->kind == PATH_ARC && q->path->kind == PATH_LINE))
        return false;
    const PathEdge* le = line_is_p ? p : q;
    const PathEdge* ae = line_is_p ? q : p;
    const PathObj* lo = le->path;
    const PathObj* ao = ae->path;
    if (lo->start.t != 0.0 || lo->end.t != 1.0 || ao->start.t != 0.0 || ao->end.t != 1.0)
        return false;
    const PathLineBody& line = *path_line_body_of(lo);
    const PathArcBody& arc = *path_arc_body_of(ao);
    if (arc.degenerate)
        return false;
    const PathSegment& seg = arc.seg;
    // The body ends at J: p's edge ends at its body's p1 when it runs
    // forwards, q's starts at its body's p1 when it runs backwards.
    const bool line_j1 = (le->direction == 1) == line_is_p;
    const bool arc_j1 = (ae->direction == 1) != line_is_p;
    const PathPoint& lj = line_j1 ? line.p1 : line.p0;
    const PathPoint& lf = line_j1 ? line.p0 : line.p1;
    const PathPoint& aj = arc_j1 ? seg.p1 : seg.p0;
    if (lj.x != aj.x || lj.y != aj.y)
        return false;
    const double m = std::max({std::fabs(line.p0.x), std::fabs(line.p0.y), std::fabs(line.p1.x), std::fabs(line.p1.y),
                               std::fabs(seg.p0.x), std::fabs(seg.p0.y), std::fabs(seg.p1.x), std::fabs(seg.p1.y)});
    const double bulge = seg.bulge;
    const double w = path_tol_base();
    if (!std::isfinite(m) || !(4.0 * std::fabs(bulge) > w) || !(std::fabs(bulge) <= 0.5))
        return false;
    const PathPoint d{lf.x - lj.x, lf.y - lj.y};  // from J into the line
    const PathPoint k{seg.p1.x - seg.p0.x, seg.p1.y - seg.p0.y};
    const double len = std::hypot(d.x, d.y);
    const double c = std::hypot(k.x, k.y);
    const double r = c * (bulge * bulge + 1.0) / (4.0 * std::fabs(bulge));
    const double err = std::ldexp(m + r, -48);
    if (!(err <= w / 16.0) || !(len >= 64.0 * w) || !(len >= 2.0 * path_tol_point()) || !(c >= 64.0 * w) ||
        !(c <= 32.0) || !(c >= 4.0 * w * len) || !(w * len >= 2.0 * err) || !(w * c >= 2.0 * err))
        return false;
    // From J into the arc: the derivative of the bulge segment at 0, or
    // against it at 1; of length c.
    const double sn = 2.0 * bulge / (1.0 + bulge * bulge);
    const double wk = 1.0 - sn * bulge;
    const PathPoint t = arc_j1 ? PathPoint{sn * k.y - wk * k.x, -sn * k.x - wk * k.y}
                               : PathPoint{sn * k.y + wk * k.x, -sn * k.x + wk * k.y};
    if (!(d.x * t.x + d.y * t.y < 0.0))
        return false;
    // sin(angle) = cross / (L c) and r = c / (2 |sn|): 2 r sin(angle) <= w / 8.
    return std::fabs(d.x * t.y - d.y * t.x) <= std::fabs(sn) * len * w / 8.0;
}

// Type of one record on p and q (0: dropped), with the alternation state of
// the edge pair.
int32_t hit_type(const PathEdge* p, const PathEdge* q, const Record& x, int32_t junction, int32_t* state,
                 const PairUnits* units)
{
    if (at_own_joint(p, q, x, units))
        return 0;
    PathPoint ps{};
    PathPoint pe{};
    PathPoint qs{};
    PathPoint qe{};
    path_edge_start_point(p, &ps);
    path_edge_end_point(p, &pe);
    path_edge_start_point(q, &qs);
    path_edge_end_point(q, &qe);
    const bool e0 = near_pt(x.point, ps);
    const bool e1 = near_pt(x.point, pe);
    const bool f0 = near_pt(x.point, qs);
    const bool f1 = near_pt(x.point, qe);
    const bool p_first = is_first(p);
    const bool p_last = is_last(p);
    const bool q_first = is_first(q);
    const bool q_last = is_last(q);
    if (x.kind < 1) {
        if (x.kind == -1) {
            *state = 0;
            return PATH_HIT_TYPE_CROSS;
        }
        if ((junction & PATH_JUNCTION_FOLLOWS) && (e1 || f0) && p_last && q_first) {
            *state = f1 ? 1 : 0;
            return PATH_HIT_TYPE_ENTERS_8;
        }
        if ((junction & PATH_JUNCTION_CLOSING) && (e0 || f1) && p_first && q_last) {
            *state = f1 ? 1 : 0;
            return PATH_HIT_TYPE_LEAVES;
        }
        PathPoint tp{};
        PathPoint tq{};
        path_edge_tangent_at(p, x.tp, &tp);
        path_edge_tangent_at(q, x.tq, &tq);
        const bool same = tp.x * tq.x + tp.y * tq.y > 0.0;
        int32_t s = *state;
        if (p->direction < 0)
            s = 1 - s;
        *state = 1 - *state;
        if (same)
            return s == 0 ? PATH_HIT_TYPE_SAME_START : PATH_HIT_TYPE_SAME_END;
        return s == 0 ? PATH_HIT_TYPE_OPP_A_START : PATH_HIT_TYPE_OPP_A_END;
    }
    *state = 0;
    if ((e0 || e1 || f0 || f1) && (p_first || p_last) && (q_first || q_last)) {
        if ((junction & PATH_JUNCTION_FOLLOWS) && (e1 || f0) && p_last && q_first)
            return PATH_HIT_TYPE_ENTERS;
        if ((junction & PATH_JUNCTION_CLOSING) && (e0 || f1) && p_first && q_last)
            return PATH_HIT_TYPE_LEAVES_16;
    }
    if (x.kind == 1 && x.near_tangent == 0) {
        PathPoint tp{};
        PathPoint tq{};
        if (unit_tangent(p, x.tp, &tp) && unit_tangent(q, x.tq, &tq)) {
            const double s = tp.x * tq.y - tp.y * tq.x;
            const double base = path_tol_base();
            if (s > base)
                return PATH_HIT_TYPE_LEAVES_16;
            if (s < -base)
                return PATH_HIT_TYPE_ENTERS_8;
        }
    }
    return PATH_HIT_TYPE_CROSS;
}

// Box indexes over the edges of large chains, built on first use.
struct ChainEdgeIndex {
    std::vector<PathEdge*> edges;
    PathBoxIndex index;
};

int32_t pair_hits(PathEdge* p, PathEdge* q, int32_t junction, PathList* scratch, bool typed, bool follows = false,
                  const PairUnits* units = nullptr);

class PairSearch {
public:
    // Untyped, the pairs made are plain crossings (see pair_hits).
    explicit PairSearch(bool typed = true) : typed_(typed) {}

    ChainEdgeIndex* index_of(PathChain* chain)
    {
        if (!chain->edges || chain->edges->count <= kIndexedChainEdges)
            return nullptr;
        auto it = indexes_.find(chain);
        if (it != indexes_.end())
            return it->second.get();
        auto idx = std::make_unique<ChainEdgeIndex>();
        std::vector<PathBox> boxes;
        for (PathNode* n = chain->edges->head; n; n = n->next) {
            auto* e = static_cast<PathEdge*>(n->data);
            idx->edges.push_back(e);
            boxes.push_back(path_edge_usable(e) ? e->path->box : PathBox{NAN, NAN, NAN, NAN});
        }
        idx->index.build_fitted(std::move(boxes), 2.0 * path_tol_point());
        ChainEdgeIndex* raw = idx.get();
        indexes_.emplace(chain, std::move(idx));
        return raw;
    }

    int32_t pair(PathChain* a, PathChain* b, int32_t junction, PathList* scratch)
    {
        if (!a || !b || !a->edges || !b->edges)
            return 0;
        if (!path_box_overlap_by(a->box, b->box, 100.0 * path_tol_point()))
            return 0;
        // Candidate edge pairs from an index over the larger chain, visited
        // in the order of the full double loop (A's edges, then B's).
        const bool index_on_a = a != b && a->edges->count > b->edges->count;
        ChainEdgeIndex* idx = index_of(index_on_a ? a : b);
        if (!idx)
            return brute_force(a, b, junction, scratch);
        // A chain paired with itself probes its own index's edge list.
        const std::vector<PathEdge*>& ea = index_on_a || a == b ? idx->edges : fill(a, &a_edges_);
        const std::vector<PathEdge*>& eb = index_on_a ? fill(b, &b_edges_) : idx->edges;
        const std::vector<PathEdge*>& probe = index_on_a ? eb : ea;
        pairs_.clear();
        for (std::size_t i = 0; i < probe.size(); ++i) {
            const PathEdge* e = probe[i];
            if (!path_edge_usable(e))
                continue;
            idx->index.query(e->path->box, &candidates_);
            const auto ii = static_cast<int32_t>(i);
            for (int32_t k : candidates_) {
                if (index_on_a)
                    pairs_.emplace_back(k, ii);
                else if (a != b || k >= ii)
                    pairs_.emplace_back(ii, k);
            }
        }
        if (index_on_a)
            std::sort(pairs_.begin(), pairs_.end());
        int32_t made = 0;
        for (const auto& [pi, qi] : pairs_) {
            PathEdge* p = ea[static_cast<std::size_t>(pi)];
            PathEdge* q = eb[static_cast<std::size_t>(qi)];
            if (path_edge_usable(p) && path_edge_usable(q))
                made += pair_hits(p, q, junction, scratch, typed_, a == b && qi == pi + 1);
        }
        return made;
    }

private:
    int32_t brute_force(PathChain* a, PathChain* b, int32_t junction, PathList* scratch)
    {
        int32_t made = 0;
        for (PathNode* pn = a->edges->head; pn; pn = pn->next) {
            auto* p = static_cast<PathEdge*>(pn->data);
            if (!path_edge_usable(p))
                continue;
            for (PathNode* qn = a == b ? pn : b->edges->head; qn; qn = qn->next) {
                auto* q = static_cast<PathEdge*>(qn->data);
                if (path_edge_usable(q))
                    made += pair_hits(p, q, junction, scratch, typed_, a == b && qn == pn->next);
            }
        }
        return made;
    }

    static const std::vector<PathEdge*>& fill(PathChain* chain, std::vector<PathEdge*>* out)
    {
        out->clear();
        for (PathNode* n = chain->edges->head; n; n = n->next)
            out->push_back(static_cast<PathEdge*>(n->data));
        return *out;
    }

    bool typed_;
    std::unordered_map<const PathChain*, std::unique_ptr<ChainEdgeIndex>> indexes_;
    std::vector<int32_t> candidates_;
    std::vector<std::pair<int32_t, int32_t>> pairs_;
    std::vector<PathEdge*> a_edges_;
    std::vector<PathEdge*> b_edges_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Hit records
// ---------------------------------------------------------------------------

namespace {

// While a search makes hits, the furthest place along each chain of the
// edge order that a hit of its list lies at. path_hit_compare says a hit
// precedes another only when it lies earlier by edge position or, on one
// edge, by parameter; so a new hit at or past the furthest place precedes
// none of the list, and path_chain_insert_hit puts it at the end without
// comparing it with each. The search makes most hits in chain order.
class HitTailScope;
thread_local HitTailScope* g_tails = nullptr;

class HitTailScope {
public:
    HitTailScope() : previous_(g_tails), order_(g_order)
    {
        if (g_order)
            tails_.assign(g_order->chains.size(), Tail{});
        g_tails = this;
    }
    ~HitTailScope() { g_tails = previous_; }
    HitTailScope(const HitTailScope&) = delete;
    HitTailScope& operator=(const HitTailScope&) = delete;

    // The hit appended to the chain's list (true; false when memory runs
    // out) when it lies at or past every hit there; nothing when it must be
    // compared with them.
    std::optional<bool> append_after_all(PathChain* chain, EdgeHit* hit)
    {
        if (!serves_current_order())
            return std::nullopt;
        const EdgeOrder::Place* p = place_of(hit->edge);
        if (!p || static_cast<std::size_t>(p->chain) >= tails_.size() ||
            g_order->chains[static_cast<std::size_t>(p->chain)].chain != chain)
            return std::nullopt;
        Tail& tail = tails_[static_cast<std::size_t>(p->chain)];
        if (tail.known && tail.count != chain->hits->count)
            tail = furthest(chain->hits);
        int32_t position = p->index;
        const double along = along_of(hit, &position);
        if (along != along)
            tail.known = false;
        if (!tail.known)
            return std::nullopt;
        if (tail.any && (position < tail.position || (position == tail.position && along < tail.along))) {
            // Compared in turn; the furthest place stays.
            tail.count = chain->hits->count + 1;
            return std::nullopt;
        }
        if (!path_list_append(chain->hits, hit))
            return false;
        tail = Tail{position, along, chain->hits->count, true, true};
        return true;
    }

    // Whether the tails are those of the edge order in force.
    bool serves_current_order() const { return order_ && order_ == g_order; }

private:
    struct Tail {
        int32_t position = 0;  // edge position of the furthest hit
        double along = 0.0;    // its parameter, growing along the edge
        int32_t count = -1;    // hits in the list it was found for; -1 not yet
        bool any = false;      // false while the list is empty
        bool known = true;     // false once a hit's place cannot be read
    };

    // The hit's parameter, growing along its edge; read by segment, along
    // its segment, the position then moved onto the segment's.
    static double along_of(const EdgeHit* h, int32_t* position)
    {
        if (!g_order->runs)
            return h->edge->direction == -1 ? -h->param.t : h->param.t;
        *position = unit_position(unit_of(h));
        return h->edge->direction == -1 ? -h->param.t : h->param.t;
    }

    static Tail furthest(const PathList* hits)
    {
        Tail t{0, 0.0, hits->count, false, true};
        for (PathNode* n = hits->head; n; n = n->next) {
            const auto* h = static_cast<const EdgeHit*>(n->data);
            const EdgeOrder::Place* p = h ? place_of(h->edge) : nullptr;
            int32_t position = p ? p->index : 0;
            const double along = p ? along_of(h, &position) : 0.0;
            if (!p || along != along) {
                t.known = false;
                return t;
            }
            if (!t.any || position > t.position || (position == t.position && along > t.along)) {
                t.position = position;
                t.along = along;
                t.any = true;
            }
        }
        return t;
    }

    HitTailScope* previous_;
    const EdgeOrder* order_;
    std::vector<Tail> tails_;
};

}  // namespace

namespace {

// The order of two hits read by segment, as path_hit_compare gives it for
// the hits on the records of the chain exploded.
int32_t compare_units(const EdgeHit* hit1, const EdgeHit* hit2)
{
    const Unit u1 = unit_of(hit1);
    const Unit u2 = unit_of(hit2);
    if (u1 == u2) {
        const double t1 = hit1->param.t;
        const double t2 = hit2->param.t;
        if (!(std::fabs(t1 - t2) > path_tol_base()))
            return 0;
        const bool before = u1.edge->direction == -1 ? t1 > t2 : t1 < t2;
        return before ? 1 : -1;
    }
    const double pt = path_tol_point();
    const double t1 = hit1->param.t;
    const double t2 = hit2->param.t;
    if (unit_joint_end(hit1, u1, t1, pt) && unit_joint_start(hit2, u2, t2, pt) && next_unit(u1) == u2)
        return 0;
    if (unit_joint_start(hit1, u1, t1, pt) && unit_joint_end(hit2, u2, t2, pt) && prev_unit(u1) == u2)
        return 0;
    return unit_position(u1) < unit_position(u2) ? 1 : -1;
}

// path_chain_insert_hit of a hit read by segment.
bool insert_hit_by_units(PathChain* chain, EdgeHit* hit)
{
    const double base = path_tol_base();
    const double pt = path_tol_point();
    const Unit u1 = unit_of(hit);
    const double t1 = hit->param.t;
    const bool backwards = u1.edge->direction == -1;
    bool placed = false;
    int32_t i1 = 0;
    bool at_end = false;
    bool at_start = false;
    Unit next{};
    Unit prev{};
    const EdgeOrder* order = g_order;
    const bool memo = chain->hits->count >= kHitMemoFrom;
    auto precedes = [&](EdgeHit* h2) {
        if (!h2 || !h2->edge)
            return false;
        const HitPlace at = memo ? place_of_hit(h2, order) : HitPlace{unit_of(h2), -1};
        const Unit& u2 = at.unit;
        if (u1 == u2) {
            const double t2 = h2->param.t;
            return std::fabs(t1 - t2) > base && (backwards ? t1 > t2 : t1 < t2);
        }
        if (!placed) {
            placed = true;
            i1 = unit_position(u1);
            at_end = unit_joint_end(hit, u1, t1, pt);
            at_start = unit_joint_start(hit, u1, t1, pt);
            next = at_end ? next_unit(u1) : Unit{};
            prev = at_start ? prev_unit(u1) : Unit{};
        }
        if (!(i1 < (memo ? at.position : unit_position(u2))))
            return false;
        if (at_end && next == u2 && unit_joint_start(h2, u2, h2->param.t, pt))
            return false;
        return !(at_start && prev == u2 && unit_joint_end(h2, u2, h2->param.t, pt));
    };
    for (PathNode* n = chain->hits->head; n; n = n->next) {
        if (precedes(static_cast<EdgeHit*>(n->data)))
            return path_list_insert_before(chain->hits, n, hit) != nullptr;
    }
    return path_list_append(chain->hits, hit) != nullptr;
}

}  // namespace

int32_t path_hit_compare(const EdgeHit* hit1, const EdgeHit* hit2)
{
    if (!hit1 || !hit2 || !hit1->edge || !hit2->edge)
        return 0;
    const PathEdge* e1 = hit1->edge;
    const PathEdge* e2 = hit2->edge;
    if (reads_runs() && (path_edge_is_run(e1) || path_edge_is_run(e2)))
        return compare_units(hit1, hit2);
    if (e1 == e2) {
        const double t1 = hit1->param.t;
        const double t2 = hit2->param.t;
        if (!(std::fabs(t1 - t2) > path_tol_base()))
            return 0;
        const bool before = e1->direction == -1 ? t1 > t2 : t1 < t2;
        return before ? 1 : -1;
    }
    const double pt = path_tol_point();
    if (at_joint_end(hit1, pt) && at_joint_start(hit2, pt) && next_edge(e1) == e2)
        return 0;
    if (at_joint_start(hit1, pt) && at_joint_end(hit2, pt) && prev_edge(e1) == e2)
        return 0;
    const int32_t i1 = edge_position(e1);
    const int32_t i2 = edge_position(e2);
    return i1 < i2 ? 1 : -1;
}

bool path_chain_insert_hit(PathChain* chain, EdgeHit* hit)
{
    if (!chain || !hit)
        return false;
    if (!chain->hits) {
        chain->hits = path_list_new();
        if (!chain->hits)
            return false;
    }
    if (g_tails) {
        if (std::optional<bool> appended = g_tails->append_after_all(chain, hit))
            return *appended;
    }
    // path_hit_compare(hit, n) == 1 for each hit n of the list in turn,
    // with what depends on the new hit alone read once, when first needed:
    // on another edge, the hit precedes n only when its edge comes first,
    // so the joint of the two edges is looked at only then.
    const PathEdge* e1 = hit->edge;
    if (!e1) {
        for (PathNode* n = chain->hits->head; n; n = n->next) {
            if (path_hit_compare(hit, static_cast<const EdgeHit*>(n->data)) == 1)
                return path_list_insert_before(chain->hits, n, hit) != nullptr;
        }
        return path_list_append(chain->hits, hit) != nullptr;
    }
    if (reads_runs())
        return insert_hit_by_units(chain, hit);
    const double base = path_tol_base();
    const double pt = path_tol_point();
    const double t1 = hit->param.t;
    const bool backwards = e1->direction == -1;
    const EdgeOrder* order = g_order;
    const bool memo = chain->hits->count >= kHitMemoFrom;
    bool placed = false;
    int32_t i1 = 0;
    bool at_end = false;
    bool at_start = false;
    const PathEdge* next = nullptr;
    const PathEdge* prev = nullptr;
    auto precedes = [&](EdgeHit* h2) {
        if (!h2 || !h2->edge)
            return false;
        const PathEdge* e2 = h2->edge;
        if (e1 == e2) {
            const double t2 = h2->param.t;
            return std::fabs(t1 - t2) > base && (backwards ? t1 > t2 : t1 < t2);
        }
        if (!placed) {
            placed = true;
            i1 = edge_position(e1);
            at_end = at_joint_end(hit, pt);
            at_start = at_joint_start(hit, pt);
            next = at_end ? next_edge(e1) : nullptr;
            prev = at_start ? prev_edge(e1) : nullptr;
        }
        if (!(i1 < (memo ? place_of_hit(h2, order).position : edge_position(e2))))
            return false;
        if (at_end && next == e2 && at_joint_start(h2, pt))
            return false;
        return !(at_start && prev == e2 && at_joint_end(h2, pt));
    };
    for (PathNode* n = chain->hits->head; n; n = n->next) {
        if (precedes(static_cast<EdgeHit*>(n->data)))
            return path_list_insert_before(chain->hits, n, hit) != nullptr;
    }
    return path_list_append(chain->hits, hit) != nullptr;
}

EdgeHit* path_hit_pair_new(PathEdge* ea, const PathParam& pa, PathEdge* eb, const PathParam& pb, int32_t type,
                           const PathPoint* point)
{
    if (!ea || !ea->chain)
        return nullptr;
    int32_t fa = 0;
    int32_t fb = 0;
    type_flags(type, &fa, &fb);
    PathPoint xa{0.0, 0.0};
    if (point)
        xa = *point;
    else if (!path_edge_point_at(ea, pa, &xa))
        return nullptr;
    EdgeHit* ha = path_edge_hit_new(ea, pa, xa, fa);
    if (!ha)
        return nullptr;
    EdgeHit* hb = nullptr;
    if (eb && eb->chain) {
        PathPoint xb = xa;
        if (!point && !path_edge_point_at(eb, pb, &xb))
            xb = xa;
        hb = path_edge_hit_new(eb, pb, xb, fb);
        if (!hb) {
            path_edge_hit_free(ha);
            return nullptr;
        }
        ha->partner = hb;
        hb->partner = ha;
    }
    if (!path_chain_insert_hit(ea->chain, ha)) {
        path_edge_hit_free(ha);
        path_edge_hit_free(hb);
        return nullptr;
    }
    if (hb && !path_chain_insert_hit(eb->chain, hb)) {
        ha->partner = nullptr;
        path_edge_hit_free(hb);
    }
    return ha;
}

// ---------------------------------------------------------------------------
// Finding hits
// ---------------------------------------------------------------------------

namespace {

// The hits of an edge pair; untyped, every pair made is a plain crossing
// (for callers that decide every part themselves).
int32_t pair_hits(PathEdge* p, PathEdge* q, int32_t junction, PathList* scratch, bool typed, bool follows,
                  const PairUnits* units)
{
    if (!path_edge_usable(p) || !path_edge_usable(q))
        return 0;
    // Only polylines and splines can cross themselves (path_self_intersect
    // answers nothing for the other kinds).
    if (p == q && p->path->kind != PATH_POLYLINE && p->path->kind != PATH_SPLINE)
        return 0;
    if (p != q && !path_box_overlap(p->path->box, q->path->box))
        return 0;
    PathChain* a = p->chain;
    PathChain* b = q->chain;
    bool at_junction = false;
    bool concave = false;
    if ((junction & PATH_JUNCTION_FOLLOWS) && p == path_chain_last_edge(a) && q == path_chain_first_edge(b)) {
        at_junction = true;
        concave = concave || p->convexity == PATH_CORNER_CONCAVE;
    }
    if ((junction & PATH_JUNCTION_CLOSING) && p == path_chain_first_edge(a) && q == path_chain_last_edge(b)) {
        at_junction = true;
        concave = concave || q->convexity == PATH_CORNER_CONCAVE;
    }
    if (follows && !at_junction && (meets_next_only_at_joint(p, q) || tangent_arc_meets_only_at_joint(p, q)))
        return 0;
    // Not re-entered: the hit records made below never search for hits.
    static thread_local std::vector<Record> records;
    records.clear();
    edge_pair_records(p, q, at_junction, concave, scratch, &records);
    // Two pieces of one line body whose ranges meet end to end (the pieces
    // of one offset line parted where round corners touch it, each closed
    // into a loop of its own) share one point of it, the end of a stretch
    // with no other: between chains it marked the start of a stretch that
    // ends nowhere, and the part of the chain after it went with the
    // stretch. The crossings found there part the chains instead.
    if (typed && !at_junction && junction == 0 && p->path->kind == PATH_LINE && q->path->kind == PATH_LINE &&
        std::count_if(records.begin(), records.end(), [](const Record& r) { return r.kind == -2; }) == 1)
        records.erase(std::remove_if(records.begin(), records.end(), [](const Record& r) { return r.kind == -2; }),
                      records.end());
    // The pairs made; a segment's hit goes onto its run.
    auto make = [p, q, units](const PathParam& tp, const PathParam& tq, int32_t type, const PathPoint* point) {
        if (!units)
            return path_hit_pair_new(p, tp, q, tq, type, point);
        const PathParam pa = units->p_segment >= 0 ? PathParam{tp.t, units->p_segment} : tp;
        const PathParam pb = units->q_segment >= 0 ? PathParam{tq.t, units->q_segment} : tq;
        return path_hit_pair_new(units->p_host, pa, units->q_host, pb, type, point);
    };
    int32_t made = 0;
    int32_t state = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        if (r.kind == -2 && i + 1 < records.size() && !typed) {
            const Record& r2 = records[i + 1];
            if (make(r.tp, r.tq, PATH_HIT_TYPE_CROSS, &r.point))
                ++made;
            if (make(r2.tp, r2.tq, PATH_HIT_TYPE_CROSS, &r2.point))
                ++made;
            ++i;
            continue;
        }
        if (r.kind == -2 && i + 1 < records.size()) {
            // A shared stretch: its two ends make two pairs, typed by the
            // order of the ends along A and the sense of the two edges.
            const Record& r2 = records[i + 1];
            const bool later = r2.tp.t > r.tp.t;
            const bool first_before = p->direction > 0 ? later : !later;
            PathPoint tp{};
            PathPoint tq{};
            path_edge_tangent_at(p, r.tp, &tp);
            path_edge_tangent_at(q, r.tq, &tq);
            const bool same = tp.x * tq.x + tp.y * tq.y > 0.0;
            const int32_t start_type = same ? PATH_HIT_TYPE_SAME_START : PATH_HIT_TYPE_OPP_A_START;
            const int32_t end_type = same ? PATH_HIT_TYPE_SAME_END : PATH_HIT_TYPE_OPP_A_END;
            if (make(r.tp, r.tq, first_before ? start_type : end_type, &r.point))
                ++made;
            if (make(r2.tp, r2.tq, first_before ? end_type : start_type, &r2.point))
                ++made;
            ++i;
            state = 0;
            continue;
        }
        const int32_t type = typed                          ? hit_type(p, q, r, junction, &state, units)
                             : at_own_joint(p, q, r, units) ? 0
                                                            : PATH_HIT_TYPE_CROSS;
        if (type == 0)
            continue;
        if (make(r.tp, r.tq, type, &r.point))
            ++made;
    }
    return made;
}

}  // namespace

int32_t path_edge_pair_hits(PathEdge* p, PathEdge* q, int32_t junction, PathList* scratch)
{
    return pair_hits(p, q, junction, scratch, true);
}

int32_t path_chain_pair_hits(PathChain* a, PathChain* b, int32_t junction, PathList* scratch)
{
    PairSearch search;
    return search.pair(a, b, junction, scratch);
}

namespace {

// The pairs of places (each with its chain) whose boxes meet, named by box
// runs over their boxes: by first place, and within each first chain in
// order of the second chain. False when the runs do not serve.
template <typename Places>
bool box_run_pairs(const Places& places, std::vector<const PathBox*> boxes,
                   std::vector<std::pair<int32_t, int32_t>>* pairs)
{
    if (places.size() <= static_cast<std::size_t>(kIndexedChainEdges))
        return false;
    // The runs go before the pairs are searched, which make the hits.
    {
        PathBoxRuns runs;
        if (!runs.build_in_place(std::move(boxes), 2.0 * path_tol_point()))
            return false;
        runs.self_pairs(pairs);
    }
    // The pairs come by first edge, which keeps the first chain in order;
    // each first chain's stretch is found and checked in one pass.
    auto chain = [&places](int32_t edge) { return places[static_cast<std::size_t>(edge)].chain; };
    auto by_second = [&chain](const std::pair<int32_t, int32_t>& x, const std::pair<int32_t, int32_t>& y) {
        return chain(x.second) < chain(y.second);
    };
    std::vector<std::pair<int32_t, int32_t>>& ps = *pairs;
    // A stretch over few chains is put in order by counting (the order a
    // stable sort gives): each chain's pairs in turn, as they came.
    std::vector<std::pair<int32_t, int32_t>> sorted_stretch;
    std::vector<std::size_t> starts;
    for (std::size_t b = 0; b < ps.size();) {
        const int32_t ci = chain(ps[b].first);
        int32_t last_second = chain(ps[b].second);
        int32_t lowest = last_second;
        int32_t highest = last_second;
        bool sorted = true;
        std::size_t e = b + 1;
        for (; e < ps.size() && chain(ps[e].first) == ci; ++e) {
            const int32_t second = chain(ps[e].second);
            sorted = sorted && !(second < last_second);
            last_second = second;
            lowest = std::min(lowest, second);
            highest = std::max(highest, second);
        }
        const auto span = static_cast<std::size_t>(static_cast<int64_t>(highest) - lowest + 1);
        if (!sorted && span <= e - b) {
            starts.assign(span + 1, 0);
            for (std::size_t k = b; k < e; ++k)
                ++starts[static_cast<std::size_t>(chain(ps[k].second) - lowest) + 1];
            for (std::size_t c = 1; c <= span; ++c)
                starts[c] += starts[c - 1];
            sorted_stretch.resize(e - b);
            for (std::size_t k = b; k < e; ++k)
                sorted_stretch[starts[static_cast<std::size_t>(chain(ps[k].second) - lowest)]++] = ps[k];
            std::copy(sorted_stretch.begin(), sorted_stretch.end(), ps.begin() + static_cast<std::ptrdiff_t>(b));
        } else if (!sorted) {
            std::stable_sort(ps.begin() + static_cast<std::ptrdiff_t>(b), ps.begin() + static_cast<std::ptrdiff_t>(e),
                             by_second);
        }
        b = e;
    }
    return true;
}

// A place of the search read by segment: an edge, or one segment of a run
// (counted in the path's order, as the run's records and hits name it).
struct UnitPlace {
    PathEdge* edge;
    int32_t chain;    // index into the chains
    int32_t segment;  // -1: the whole edge
    int32_t count;    // the segments of the edge (1 for a record)
};

// The units of a chain in order, with the boxes of their records (an
// unusable edge one unit of no box); false when a run cannot be read. A run
// read backwards gives its segments from its last back. With `keep`, only
// the units whose record's box it accepts are put in. With
// UnitBoxes::Holding, an inner arc of a run's vertex array gets a box that
// holds its record's (path_poly_segment_box_bound), not the record's own:
// for a search that only asks whether any two units meet.
struct EveryUnit {
    bool operator()(const PathBox&) const { return true; }
};

enum class UnitBoxes { Records, Holding };

// The pass-over rule of a run's walk below: an inner line while the record
// shown last is a line is read from its vertices (the walk would show it by
// its ends alone, PathSegmentEdge::load_inner_line, with that box) and,
// where asked, an inner arc from a box holding it, neither shown. An arc
// passed over leaves the record shown last as it was.
template <typename Put>
struct UnitPassOver {
    Put& put;
    bool& after_line;  // the record shown last is a line
    bool holding;
    bool operator()(const PathPoint& p0, const PathPoint& p1) const
    {
        if (!after_line)
            return false;
        PathBox box{p0.x, p0.y, p0.x, p0.y};
        path_box_add_point(&box, p1);
        put(box);
        return true;
    }
    bool operator()(const PathBox& box) const
    {
        if (!holding)
            return false;
        put(box);
        return true;
    }
};

template <typename Keep = EveryUnit>
bool chain_units(PathChain* chain, int32_t ci, std::vector<UnitPlace>* units, std::vector<PathBox>* boxes,
                 Keep keep = Keep{}, UnitBoxes unit_boxes = UnitBoxes::Records)
{
    const bool joined = (chain->flags & PATH_CHAIN_JOINTS_DONE) != 0;
    auto put = [&](const UnitPlace& u, const PathBox& box) {
        if (keep(box)) {
            units->push_back(u);
            boxes->push_back(box);
        }
    };
    for (PathNode* en = path_list_first(chain->edges); en; en = en->next) {
        auto* e = static_cast<PathEdge*>(en->data);
        if (!path_edge_usable(e) || !path_edge_is_run(e)) {
            put(UnitPlace{e, ci, -1, 1}, path_edge_usable(e) ? e->path->box : PathBox{NAN, NAN, NAN, NAN});
            continue;
        }
        // An inner line after a line is read from its two vertices, the box
        // its record gets (PathSegmentEdge::load_inner_line), none shown.
        int32_t k = 0;
        const int32_t n = path_edge_segment_count(e);
        const bool backwards = e->direction < 0;
        auto segment_at = [&]() { return backwards ? n - 1 - k : k; };
        bool after_line = false;
        auto put_passed = [&](const PathBox& box) {
            put(UnitPlace{e, ci, segment_at(), n}, box);
            ++k;
        };
        const UnitPassOver<decltype(put_passed)> pass_over{put_passed, after_line, unit_boxes == UnitBoxes::Holding};
        path_run_for_each_segment(e, joined, pass_over, [&](PathSegmentEdge& segment) {
            put(UnitPlace{e, ci, segment_at(), n}, segment.path()->box);
            ++k;
            after_line = segment.path()->kind == PATH_LINE;
            return true;
        });
        if (k != n)
            return false;
    }
    return true;
}

// The record a unit of the search reads as, a run segment's kept shown for
// the pairs after it: the pairs come by first unit, and their second units
// mostly follow one another along a run, each inner line then shown by its
// ends alone.
class UnitShow {
public:
    UnitShow() = default;
    UnitShow(const UnitShow&) = delete;
    UnitShow& operator=(const UnitShow&) = delete;

    // Whether u and the segment after it in its run are two inner lines
    // that, as meets_next_only_at_joint finds of their records, meet only at
    // their joint: read from the run's vertices alone.
    bool inner_joint_only(const UnitPlace& u)
    {
        if (u.segment < 0 || u.edge->direction != 1 || !u.edge->chain)
            return false;
        if (u.edge != run_) {
            reader_.emplace(u.edge->path);
            run_ = u.edge;
            segment_ = -1;
        }
        const double base = path_tol_base();
        PathLineBody l1{};
        PathLineBody l2{};
        return path_run_inner_straight(&*reader_, u.segment, base, &l1.p0, &l1.p1) &&
               path_run_inner_straight(&*reader_, u.segment + 1, base, &l2.p0, &l2.p1) &&
               line_meets_next_only_at_joint(l1, l2);
    }

    // The unit's edge (a record's own), null when a segment cannot be read.
    PathEdge* show(const UnitPlace& u)
    {
        if (u.segment < 0)
            return u.edge;
        if (u.edge == run_ && u.segment == segment_)
            return view_.edge();
        if (u.edge != run_) {
            reader_.emplace(u.edge->path);
            run_ = u.edge;
            segment_ = -1;
        }
        const bool joined = u.edge->chain && (u.edge->chain->flags & PATH_CHAIN_JOINTS_DONE) != 0;
        if (!(segment_ >= 0 && view_.load_inner_line(&*reader_, u.segment)) &&
            !view_.load(&*reader_, u.edge, u.segment, joined)) {
            run_ = nullptr;
            return nullptr;
        }
        segment_ = u.segment;
        return view_.edge();
    }

private:
    PathSegmentEdge view_;
    std::optional<PathSegReader> reader_;
    const PathEdge* run_ = nullptr;
    int32_t segment_ = -1;
};

// Whether unit q comes right after unit p in their chain (next_unit(p) ==
// q): the next segment of p's run, else the first unit of the edge after.
bool unit_follows(const UnitPlace& p, const UnitPlace& q)
{
    // Along the chain, a run read backwards goes from its last segment to
    // its first.
    if (p.segment >= 0) {
        const int32_t next = p.edge->direction < 0 ? p.segment - 1 : p.segment + 1;
        if (next >= 0 && next < p.count)
            return q.edge == p.edge && q.segment == next;
    }
    return next_edge(p.edge) == q.edge && (q.segment < 0 || q.segment == (q.edge->direction < 0 ? q.count - 1 : 0));
}

// The hits of two units, as pair_hits makes them on the records of the
// chains exploded; those on a segment go onto its run at {f, segment}.
int32_t pair_units(const UnitPlace& up, const UnitPlace& uq, int32_t junction, PathList* scratch, bool typed,
                   bool follows, UnitShow* show_p, UnitShow* show_q)
{
    if (up.segment < 0 && uq.segment < 0)
        return pair_hits(up.edge, uq.edge, junction, scratch, typed, follows);
    PathEdge* p = show_p->show(up);
    PathEdge* q = show_q->show(uq);
    if (!p || !q)
        return 0;
    const bool same_chain = up.edge->chain == uq.edge->chain;
    const PairUnits units{up.edge,
                          up.segment,
                          uq.edge,
                          uq.segment,
                          same_chain && unit_follows(up, uq),
                          same_chain && unit_follows(uq, up)};
    return pair_hits(p, q, junction, scratch, typed, follows, &units);
}

// The search below read by segment: the units of the chains in order, their
// records' boxes cut into box runs, the pairs visited as the search below
// visits the edges of the chains exploded.
template <typename Admits, typename JunctionOf>
bool find_hits_by_unit_runs(const std::vector<PathChain*>& cs, Admits admits, JunctionOf junction_of, bool typed,
                            PathList* scratch)
{
    std::size_t total = 0;
    for (const EdgeOrder::Place& p : g_order->places)
        total += static_cast<std::size_t>(path_edge_is_run(p.edge) ? path_edge_segment_count(p.edge) : 1);
    std::vector<UnitPlace> units;
    std::vector<PathBox> unit_boxes;
    units.reserve(total);
    unit_boxes.reserve(total);
    for (std::size_t ci = 0; ci < cs.size(); ++ci) {
        if (!chain_units(cs[ci], static_cast<int32_t>(ci), &units, &unit_boxes))
            return false;
    }
    if (!std::all_of(units.begin(), units.end(), [](const UnitPlace& u) { return path_edge_usable(u.edge); }))
        return false;
    std::vector<const PathBox*> boxes;
    boxes.reserve(unit_boxes.size());
    for (const PathBox& b : unit_boxes)
        boxes.push_back(&b);
    std::vector<std::pair<int32_t, int32_t>> pairs;
    if (!box_run_pairs(units, std::move(boxes), &pairs))
        return false;
    UnitShow show_p;
    UnitShow show_q;
    int32_t ci = -1;
    int32_t cj = -1;
    bool admitted = false;
    int32_t junction = 0;
    for (const auto& [pe, qe] : pairs) {
        const UnitPlace& up = units[static_cast<std::size_t>(pe)];
        const int32_t i = up.chain;
        const int32_t j = units[static_cast<std::size_t>(qe)].chain;
        if (i != ci || j != cj) {
            ci = i;
            cj = j;
            admitted = admits(i, j);
            junction = admitted ? junction_of(i, j) : 0;
        }
        if (!admitted)
            continue;
        // Two inner lines of one run, one after the other: pair_hits of
        // their records makes nothing at once where they meet only at
        // their joint.
        const UnitPlace& uq = units[static_cast<std::size_t>(qe)];
        if (qe == pe + 1 && uq.edge == up.edge && up.segment >= 0 && show_q.inner_joint_only(up))
            continue;
        // Every unit is paired with itself, which only polylines and
        // splines can cross (as pair_hits finds at once); a segment is a
        // line.
        if (pe != qe ||
            (up.segment < 0 && (up.edge->path->kind == PATH_POLYLINE || up.edge->path->kind == PATH_SPLINE)))
            pair_units(up, uq, junction, scratch, typed, i == j && qe == pe + 1, &show_p, &show_q);
    }
    return true;
}

// The search below over the edges of all chains at once, for chains that
// follow one another along a curve (the pieces of an offset, or one long
// chain): the edges in chain order, cut into box runs, name every edge pair
// whose boxes meet, and the pairs are visited as the chain-by-chain search
// visits them (by chain pair, then by edge pair, both ascending), those of
// chain pairs that search passes over left out. The chain-by-chain search
// names a superset of these pairs, and the pairs it adds have boxes apart,
// which pair_hits refuses at once. Under an order that reads by segment, the
// first look at the edges tells whether any is a run, and the search then
// reads by segment. False (nothing done) when the runs do not serve.
template <typename Admits, typename JunctionOf>
bool find_hits_by_runs(const std::vector<PathChain*>& cs, Admits admits, JunctionOf junction_of, bool typed,
                       PathList* scratch, bool records_only = false)
{
    std::vector<const PathChain*> seen(cs.begin(), cs.end());
    std::sort(seen.begin(), seen.end());
    if (std::adjacent_find(seen.begin(), seen.end()) != seen.end())
        return false;
    if (reads_runs())
        return find_hits_by_unit_runs(cs, admits, junction_of, typed, scratch);
    // The edges in chain order, each with its chain: the places of the edge
    // order when it was made over these chains, as the callers' scopes are,
    // else made here.
    bool ordered = g_order && g_order->chains.size() == cs.size();
    std::size_t total = 0;
    for (std::size_t ci = 0; ci < cs.size(); ++ci) {
        const int32_t count = cs[ci]->edges ? cs[ci]->edges->count : 0;
        ordered = ordered && g_order->chains[ci].chain == cs[ci] && g_order->chains[ci].count == count;
        total += static_cast<std::size_t>(count);
    }
    if (!ordered && g_order) {
        // Not the order's own places: whether they hold runs is read first.
        g_order->find_runs();
        if (reads_runs())
            return find_hits_by_unit_runs(cs, admits, junction_of, typed, scratch);
    }
    std::vector<EdgeOrder::Place> own;
    if (!ordered) {
        own.reserve(total);
        for (std::size_t ci = 0; ci < cs.size(); ++ci) {
            int32_t i = 0;
            for (PathNode* en = path_list_first(cs[ci]->edges); en; en = en->next, ++i)
                own.push_back(EdgeOrder::Place{static_cast<PathEdge*>(en->data), static_cast<int32_t>(ci), i});
        }
    }
    const std::vector<EdgeOrder::Place>& places = ordered ? g_order->places : own;
    // The runs read the edges' boxes where they lie: the pairs are all found
    // before the first hit is made.
    std::vector<const PathBox*> boxes;
    boxes.reserve(places.size());
    bool polylines = false;
    for (const EdgeOrder::Place& p : places) {
        if (!path_edge_usable(p.edge))
            return false;
        boxes.push_back(&p.edge->path->box);
        polylines |= p.edge->path->kind == PATH_POLYLINE;
    }
    if (ordered && g_order->by_segment && !g_order->runs_known) {
        g_order->read_runs(polylines);
        if (polylines)
            return find_hits_by_unit_runs(cs, admits, junction_of, typed, scratch);
    }
    std::vector<std::pair<int32_t, int32_t>> pairs;
    if (!box_run_pairs(places, std::move(boxes), &pairs))
        return false;
    auto chain = [&places](int32_t edge) { return places[static_cast<std::size_t>(edge)].chain; };
    int32_t ci = -1;
    int32_t cj = -1;
    bool admitted = false;
    int32_t junction = 0;
    for (const auto& [pe, qe] : pairs) {
        const int32_t i = chain(pe);
        const int32_t j = chain(qe);
        if (i != ci || j != cj) {
            ci = i;
            cj = j;
            admitted = admits(i, j);
            junction = admitted ? junction_of(i, j) : 0;
        }
        // Every edge is paired with itself, which only polylines and
        // splines can cross (as pair_hits finds at once).
        PathEdge* p = places[static_cast<std::size_t>(pe)].edge;
        PathEdge* q = places[static_cast<std::size_t>(qe)].edge;
        if (records_only && (path_edge_is_run(p) || path_edge_is_run(q)))
            continue;
        if (admitted && (pe != qe || p->path->kind == PATH_POLYLINE || p->path->kind == PATH_SPLINE))
            pair_hits(p, q, junction, scratch, typed, i == j && qe == pe + 1);
    }
    return true;
}

// The chain-by-chain search of two chains read by segment: every unit of A
// with every unit of B (from itself on when A is B), as PairSearch visits the
// edges of the chains exploded.
int32_t pair_chain_units(PathChain* a, PathChain* b, int32_t junction, PathList* scratch, bool typed)
{
    if (!a || !b || !a->edges || !b->edges)
        return 0;
    if (!path_box_overlap_by(a->box, b->box, 100.0 * path_tol_point()))
        return 0;
    std::vector<UnitPlace> ua;
    std::vector<UnitPlace> ub;
    std::vector<PathBox> boxes;
    if (!chain_units(a, 0, &ua, &boxes) || (a != b && !chain_units(b, 1, &ub, &boxes)))
        return 0;
    const std::vector<UnitPlace>& us = a == b ? ua : ub;
    UnitShow show_p;
    UnitShow show_q;
    int32_t made = 0;
    for (std::size_t i = 0; i < ua.size(); ++i) {
        if (!path_edge_usable(ua[i].edge))
            continue;
        for (std::size_t j = a == b ? i : 0; j < us.size(); ++j) {
            if (!path_edge_usable(us[j].edge))
                continue;
            if (a == b && i == j &&
                (ua[i].segment >= 0 ||
                 (ua[i].edge->path->kind != PATH_POLYLINE && ua[i].edge->path->kind != PATH_SPLINE)))
                continue;
            made += pair_units(ua[i], us[j], junction, scratch, typed, a == b && j == i + 1, &show_p, &show_q);
        }
    }
    return made;
}

// The hit search over chains whose edge order is already cached; untyped,
// every pair made is a plain crossing. The pieces of an offset (many small
// chains along a few long ones) find their neighbours through a fitted
// index. With `records_only` no run can make a hit (its segments lie beside
// no other chain's), and the pairs the search by box runs names are made of
// line and arc edges only.
void find_hits(PathList* chains, bool include_self, bool input_closed, bool typed = true, bool pieces = false,
               bool records_only = false)
{
    std::vector<PathChain*> cs;
    for (PathNode* n = path_list_first(chains); n; n = n->next) {
        if (auto* c = static_cast<PathChain*>(n->data))
            cs.push_back(c);
    }
    const auto n = static_cast<int32_t>(cs.size());
    if (n == 0)
        return;
    PathHitListPtr scratch = path_hit_list_new();
    // The caller's scope serves when it keeps the tails on after the search.
    std::optional<HitTailScope> tails;
    if (!g_tails || !g_tails->serves_current_order())
        tails.emplace();
    // Chain pairs whose boxes can overlap, found through an index over the
    // chain boxes and visited in the order of the full double loop.
    std::vector<PathBox> boxes;
    for (PathChain* c : cs)
        boxes.push_back(c->box);
    PathBoxIndex chain_index;
    if (pieces)
        chain_index.build_fitted(std::move(boxes), 101.0 * path_tol_point());
    else
        chain_index.build(std::move(boxes), 101.0 * path_tol_point());
    PathPoint first_start{};
    const bool have_first_start = path_chain_start_point(cs.front(), &first_start);
    auto junction_of = [&](int32_t i, int32_t j) {
        const PathChain* a = cs[static_cast<std::size_t>(i)];
        const PathChain* b = cs[static_cast<std::size_t>(j)];
        int32_t junction = 0;
        if (j == i + 1 && !a->closed)
            junction |= PATH_JUNCTION_FOLLOWS;
        if (i == 0 && j == n - 1 && (i != j || n == 1) && (i == j || !b->closed)) {
            PathPoint end{};
            const bool meet = have_first_start && path_chain_end_point(b, &end) && near_pt(end, first_start);
            if (input_closed || meet)
                junction |= PATH_JUNCTION_CLOSING;
        }
        return junction;
    };
    // Whether the search below pairs the edges of chains i <= j at all.
    auto admits = [&](int32_t i, int32_t j) {
        const PathChain* a = cs[static_cast<std::size_t>(i)];
        const PathChain* b = cs[static_cast<std::size_t>(j)];
        if (i == j && !include_self)
            return false;
        if (path_box_finite(a->box) && !chain_index.names(j, a->box))
            return false;
        return a->edges && b->edges && path_box_overlap_by(a->box, b->box, 100.0 * path_tol_point());
    };
    if (find_hits_by_runs(cs, admits, junction_of, typed, scratch.get(), records_only))
        return;
    if (g_order)
        g_order->find_runs();
    PairSearch search(typed);
    const bool by_units = reads_runs();
    std::vector<int32_t> partners;
    for (int32_t i = 0; i < n; ++i) {
        chain_index.query(cs[static_cast<std::size_t>(i)]->box, &partners);
        for (int32_t j : partners) {
            if (j < i || (j == i && !include_self))
                continue;
            PathChain* a = cs[static_cast<std::size_t>(i)];
            PathChain* b = cs[static_cast<std::size_t>(j)];
            if (by_units)
                pair_chain_units(a, b, junction_of(i, j), scratch.get(), typed);
            else
                search.pair(a, b, junction_of(i, j), scratch.get());
        }
    }
}

}  // namespace

void path_chains_find_hits(PathList* chains, bool include_self, bool input_closed)
{
    EdgeOrderScope order(chains);
    find_hits(chains, include_self, input_closed);
}

// ---------------------------------------------------------------------------
// Clean-up
// ---------------------------------------------------------------------------

void path_hit_discard(EdgeHit* hit, bool with_partner)
{
    if (!hit)
        return;
    hit->flags |= PATH_HIT_DISCARD;
    if (with_partner && hit->partner)
        hit->partner->flags |= PATH_HIT_DISCARD;
}

void path_chain_drop_discarded(PathChain* chain, bool with_partners)
{
    if (!chain || !chain->hits)
        return;
    std::vector<EdgeHit*> doomed;
    for (PathNode* n = chain->hits->head; n; n = n->next) {
        auto* h = static_cast<EdgeHit*>(n->data);
        if (h && (h->flags & PATH_HIT_DISCARD))
            doomed.push_back(h);
    }
    if (doomed.empty())
        return;
    std::unordered_set<const EdgeHit*> gone(doomed.begin(), doomed.end());
    if (with_partners) {
        const std::size_t own = doomed.size();
        for (std::size_t i = 0; i < own; ++i) {
            EdgeHit* partner = doomed[i]->partner;
            if (partner && !gone.count(partner)) {
                partner->flags |= PATH_HIT_DISCARD;
                doomed.push_back(partner);
                gone.insert(partner);
            }
        }
    }
    // Unlink from this chain in one pass, and partners from their chains.
    PathNode* n = chain->hits->head;
    while (n) {
        PathNode* next = n->next;
        if (gone.count(static_cast<const EdgeHit*>(n->data)))
            path_list_remove_node(chain->hits, n);
        n = next;
    }
    for (EdgeHit* h : doomed) {
        PathChain* own = chain_of(h);
        if (own && own != chain && own->hits)
            path_list_remove_data(own->hits, h);
    }
    for (EdgeHit* h : doomed) {
        if (h->partner && !gone.count(h->partner) && h->partner->partner == h)
            h->partner->partner = nullptr;
    }
    for (EdgeHit* h : doomed)
        path_edge_hit_free(h);
}

namespace {

// Whether two hits of a chain lie at one place: the same point within the
// point tolerance, on one edge or on two edges about a joint, in either
// order (the hits at a joint compare equal and stay in the order they were
// found in).
bool one_place(const EdgeHit* a, const EdgeHit* b)
{
    return near_pt(a->point, b->point) &&
           (a->edge == b->edge || next_edge(a->edge) == b->edge || next_edge(b->edge) == a->edge);
}

// Two consecutive hits lie at the same place.
bool same_place(const EdgeHit* h1, const EdgeHit* h2)
{
    if (!near_pt(h1->point, h2->point))
        return false;
    return h1->edge == h2->edge || next_edge(h1->edge) == h2->edge;
}

// The coincident rule on two consecutive hits at the same place; true when
// it flagged a hit that was not flagged yet.
bool coincident_rule(EdgeHit* h1, EdgeHit* h2)
{
    auto drop = [](EdgeHit* h) {
        if (h->flags & PATH_HIT_DISCARD)
            return false;
        h->flags |= PATH_HIT_DISCARD;
        return true;
    };
    if (h1->flags & PATH_HIT_DISCARD)
        return false;
    if (h2->flags & PATH_HIT_DISCARD)
        return false;
    const bool c1 = (h1->flags & PATH_HIT_CROSS) != 0;
    const bool c2 = (h2->flags & PATH_HIT_CROSS) != 0;
    if (!c1)
        return c2 ? drop(h2) : false;
    if (!c2)
        return drop(h1);
    const PathEdge* pe = h1->partner ? h1->partner->edge : nullptr;
    const bool first_last = is_first(h1->edge) && (!h1->partner || is_last(pe));
    const bool last_first = is_last(h1->edge) && (!h1->partner || is_first(pe));
    return drop(first_last || last_first ? h1 : h2);
}

// Whether two consecutive hits at one place are the end of a shared stretch
// and the start of the next one of the same kind with the same chain, their
// partners at one place too: where two pieces run together over several
// edges of each (the tops of neighbouring teeth, whose sharp corners reach
// over each other), every pair of edges makes a stretch of its own. The
// stretch goes on there, and the two marks between its parts must go, or the
// parts between two starts are kept by neither piece.
bool stretch_goes_on(const EdgeHit* h1, const EdgeHit* h2)
{
    if ((h2->flags & PATH_HIT_DISCARD) || !h1->partner || !h2->partner || !same_place(h1, h2))
        return false;
    const int32_t a = h1->flags;
    const int32_t b = h2->flags;
    const bool same = ((a & PATH_HIT_SAME_END) && (b & PATH_HIT_SAME_START)) ||
                      ((a & PATH_HIT_SAME_START) && (b & PATH_HIT_SAME_END));
    const bool opposite = ((a & PATH_HIT_OPPOSITE_END) && (b & PATH_HIT_OPPOSITE_START)) ||
                          ((a & PATH_HIT_OPPOSITE_START) && (b & PATH_HIT_OPPOSITE_END));
    if (!same && !opposite)
        return false;
    const EdgeHit* p1 = h1->partner;
    const EdgeHit* p2 = h2->partner;
    if ((p1->flags | p2->flags) & PATH_HIT_DISCARD || chain_of(p1) != chain_of(p2) || !near_pt(p1->point, p2->point))
        return false;
    return p1->edge == p2->edge || next_edge(p1->edge) == p2->edge || next_edge(p2->edge) == p1->edge;
}

bool smooth_joint(const PathEdge* earlier, const PathEdge* later)
{
    PathPoint t1{};
    PathPoint t2{};
    PathPoint u1{};
    PathPoint u2{};
    if (!path_edge_end_tangent(earlier, &t1) || !path_edge_start_tangent(later, &t2))
        return false;
    if (!path_vec_unit(t1, &u1) || !path_vec_unit(t2, &u2))
        return false;
    return u1.x * u2.x + u1.y * u2.y > 0.0 && std::fabs(u1.x * u2.y - u1.y * u2.x) < kSmoothJointSine;
}

// Runs one pass over consecutive hit pairs; true when something was flagged.
template <typename Rule>
bool pass_over_pairs(PathChain* chain, Rule rule)
{
    bool changed = false;
    for (PathNode* n = path_list_first(chain->hits); n && n->next; n = n->next) {
        auto* h1 = static_cast<EdgeHit*>(n->data);
        auto* h2 = static_cast<EdgeHit*>(n->next->data);
        if (h1 && h2 && rule(h1, h2))
            changed = true;
    }
    return changed;
}

template <typename Rule>
bool repeat_pass(PathChain* chain, Rule rule)
{
    if (!chain || !chain->hits)
        return true;
    bool any = false;
    // Each round removes at least one hit, so the hits bound the rounds.
    for (int32_t guard = chain->hits->count + 1; guard > 0; --guard) {
        if (!pass_over_pairs(chain, rule))
            break;
        any = true;
        path_chain_drop_discarded(chain, false);
    }
    return !any;
}

// The marks of a shared stretch's ends.
constexpr int32_t kStretchMarks =
    PATH_HIT_SAME_START | PATH_HIT_SAME_END | PATH_HIT_OPPOSITE_START | PATH_HIT_OPPOSITE_END;
// The marks of a stretch shared running opposite ways.
constexpr int32_t kOppositeMarks = PATH_HIT_OPPOSITE_START | PATH_HIT_OPPOSITE_END;
// The classes of the parts before and after a hit.
constexpr int32_t kSideMarks = PATH_HIT_BEFORE_0 | PATH_HIT_BEFORE_1 | PATH_HIT_AFTER_0 | PATH_HIT_AFTER_1;

}  // namespace

bool path_chain_clean_joint_hits(PathChain* chain, JointMarks marks)
{
    const double near = 10.0 * path_tol_base();
    return repeat_pass(chain, [near, marks](EdgeHit* h1, EdgeHit* h2) {
        if (h1->flags & PATH_HIT_DISCARD)
            return false;
        if (stretch_goes_on(h1, h2)) {
            path_hit_discard(h1, true);
            path_hit_discard(h2, true);
            return true;
        }
        const PathEdge* e1 = h1->edge;
        const PathEdge* e2 = h2->edge;
        if (e1 != e2 && path_point_dist(h1->point, h2->point) < near) {
            const PathEdge* earlier = nullptr;
            const PathEdge* later = nullptr;
            if (next_edge(e1) == e2) {
                earlier = e1;
                later = e2;
            } else if (next_edge(e2) == e1) {
                earlier = e2;
                later = e1;
            }
            if (earlier) {
                PathPoint joint{};
                const bool at_joint = path_edge_end_point(earlier, &joint) && path_point_dist(h1->point, joint) < near;
                if (at_joint || smooth_joint(earlier, later)) {
                    const bool mark_first = marks == JointMarks::StretchFirst && (h1->flags & kStretchMarks) &&
                                            !(h2->flags & kStretchMarks) && (h2->flags & PATH_HIT_CROSS);
                    path_hit_discard(mark_first ? h2 : h1, true);
                    return true;
                }
            }
        }
        if (same_place(h1, h2))
            return coincident_rule(h1, h2);
        return false;
    });
}

bool path_chain_clean_coincident_hits(PathChain* chain)
{
    return repeat_pass(chain, [](EdgeHit* h1, EdgeHit* h2) {
        if (!same_place(h1, h2))
            return false;
        return coincident_rule(h1, h2);
    });
}

namespace {

// A shared stretch ending at h1 where the next one of the same kind begins
// at h2 goes on through: both marks go, with their partners.
bool join_stretches(EdgeHit* h1, EdgeHit* h2)
{
    if ((h1->flags & PATH_HIT_DISCARD) || (h2->flags & PATH_HIT_DISCARD) || !same_place(h1, h2))
        return false;
    const bool same_kind = ((h1->flags & PATH_HIT_SAME_END) && (h2->flags & PATH_HIT_SAME_START)) ||
                           ((h1->flags & PATH_HIT_OPPOSITE_END) && (h2->flags & PATH_HIT_OPPOSITE_START));
    if (!same_kind)
        return false;
    path_hit_discard(h1, true);
    path_hit_discard(h2, true);
    return true;
}

// Where a stretch two chains share goes on through a place, they run
// together on both sides of it and do not cross there: the crossings found
// there between the two (a grown hole's corner landing on the shrunk
// outline's corner, its sides along the outline's on both sides of it) were
// classed by the senses of edges lying on each other, and go with their
// partners. Kept, the hole's two at its corner, at one joint in no order,
// bounded a piece running round the whole hole.
void drop_crossings_on_stretch(PathChain* chain, const PathChain* along, const PathPoint& at)
{
    if (!along)
        return;
    for (PathNode* n = path_list_first(chain->hits); n; n = n->next) {
        auto* h = static_cast<EdgeHit*>(n->data);
        if ((h->flags & (PATH_HIT_DISCARD | kStretchMarks)) || !h->partner || chain_of(h->partner) != along ||
            (h->partner->flags & PATH_HIT_DISCARD) || !near_pt(h->point, at) || !near_pt(h->partner->point, at))
            continue;
        path_hit_discard(h, true);
    }
}

// A stretch running through the start of a closed chain is found as two, one
// for its last edge and one for its first: the end of the one is the last
// hit, the start of the other the first, which no pass over consecutive hits
// pairs. On the other chain the two marks lie at one point of one edge, in
// either order. They go before any chain is classed, or each copy keeps the
// stretch's class on one side of that point only, and the outline breaks
// there (two grown holes overlapping along a side, the one's offset starting
// on it).
void join_stretches_round_start(PathChain* chain)
{
    if (!chain || !chain->closed || !chain->hits || chain->hits->count < 3)
        return;
    auto* last = static_cast<EdgeHit*>(chain->hits->tail->data);
    auto* first = static_cast<EdgeHit*>(chain->hits->head->data);
    if (last->edge != path_chain_last_edge(chain) || first->edge != path_chain_first_edge(chain))
        return;
    const PathChain* along = chain_of(last->partner);
    const PathPoint at = last->point;
    if (!join_stretches(last, first))
        return;
    drop_crossings_on_stretch(chain, along, at);
    path_chain_drop_discarded(chain, false);
}

// The hits beside the hit of node n in a closed chain's list, read back from
// it and then on from it (round the list's ends), each way while `beside`
// holds and short of n again; `visit` sees each.
template <typename Beside, typename Visit>
void for_hits_beside(PathChain* chain, PathNode* n, Beside&& beside, Visit&& visit)
{
    for (const bool back : {true, false}) {
        PathNode* k = n;
        for (int32_t steps = chain->hits->count - 1; steps > 0; --steps) {
            k = back ? (k->prev ? k->prev : chain->hits->tail) : (k->next ? k->next : chain->hits->head);
            auto* c = static_cast<EdgeHit*>(k->data);
            if (k == n || !beside(c))
                break;
            visit(c);
        }
    }
}

// Whether the chain goes on smoothly from the edge of the stretch's mark to
// the next edge, on which the hit lies, or comes so to it.
bool leaves_smoothly(const EdgeHit* mark, const EdgeHit* hit)
{
    if (next_edge(mark->edge) == hit->edge)
        return smooth_joint(mark->edge, hit->edge);
    if (next_edge(hit->edge) == mark->edge)
        return smooth_joint(hit->edge, mark->edge);
    return false;
}

// At an end of a stretch two chains share running opposite ways, where
// both leave it along smooth joints, the crossings found between them at the
// joint are no crossings: they touch there. Those found on one edge at the
// joint go with the coincident rule; one found a few hundredths of the
// point tolerance past the joint, on the next edge (two slots grown to meet
// along their sides, turned: their round ends touch there), kept the
// classes of a crossing between chains that only touch, and the union of
// the two lost one's other end. Such a crossing goes with its partner, as
// the one at the joint would.
void drop_crossings_at_opposite_ends(PathChain* chain)
{
    if (!chain || !chain->hits || chain->hits->count < 2)
        return;
    bool any = false;
    for (PathNode* n = chain->hits->head; n; n = n->next) {
        const auto* m = static_cast<const EdgeHit*>(n->data);
        if ((m->flags & PATH_HIT_DISCARD) || !(m->flags & kOppositeMarks) || !m->partner ||
            (m->partner->flags & PATH_HIT_DISCARD))
            continue;
        const PathChain* across = chain_of(m->partner);
        for_hits_beside(
            chain, n, [&](const EdgeHit* c) { return one_place(m, c) && near_pt(c->point, m->point); },
            [&](EdgeHit* c) {
                if ((c->flags & (PATH_HIT_DISCARD | PATH_HIT_CROSS | kStretchMarks)) || !preset_crossing(c->flags) ||
                    !c->partner || chain_of(c->partner) != across || (c->partner->flags & PATH_HIT_DISCARD) ||
                    !one_place(m->partner, c->partner) || !near_pt(c->partner->point, m->partner->point) ||
                    !leaves_smoothly(m, c) || !leaves_smoothly(m->partner, c->partner))
                    return;
                path_hit_discard(c, true);
                any = true;
            });
    }
    if (any)
        path_chain_drop_discarded(chain, false);
}

// Whether the end mark `e` of a shared stretch and the start mark `s` of the
// next one at the same place make one stretch going on: the same kind,
// shared with the same chain, and their partners at one place too.
bool stretch_continues(const EdgeHit* e, const EdgeHit* s)
{
    const bool same_kind = ((e->flags & PATH_HIT_SAME_END) && (s->flags & PATH_HIT_SAME_START)) ||
                           ((e->flags & PATH_HIT_OPPOSITE_END) && (s->flags & PATH_HIT_OPPOSITE_START));
    if (!same_kind || ((e->flags | s->flags) & PATH_HIT_DISCARD) || !e->partner || !s->partner)
        return false;
    const EdgeHit* pe = e->partner;
    const EdgeHit* ps = s->partner;
    return !((pe->flags | ps->flags) & PATH_HIT_DISCARD) && chain_of(pe) == chain_of(ps) &&
           near_pt(pe->point, ps->point) && chain_of(pe) != chain_of(e);
}

// Where two chains run together over several edges of each, every pair of
// edges makes a stretch of its own, and at a joint the end of one and the
// start of the next lie at one place in no order among themselves; other
// chains' marks may lie between them there (two grown holes' bottoms running
// together along the plate's shrunk outline, a hair from it), and at a
// closed chain's start the place is split between its last hits and its
// first. The pass over consecutive hits then leaves the two marks, the
// class walk drops the end and keeps the start, and the copy kept of the
// stretch breaks there: the holes' union came back open and the plate lost
// its holes. Every end mark at a place meets the start mark of the same
// kind with the same chain there, and both go, with their partners.
void join_stretches_at_places(PathChain* chain)
{
    if (!chain || !chain->hits || chain->hits->count < 2)
        return;
    std::vector<std::vector<EdgeHit*>> places;
    const EdgeHit* prev = nullptr;
    for (PathNode* n = chain->hits->head; n; n = n->next) {
        auto* h = static_cast<EdgeHit*>(n->data);
        if (!prev || !one_place(prev, h) || !near_pt(places.back().front()->point, h->point))
            places.emplace_back();
        places.back().push_back(h);
        prev = h;
    }
    if (chain->closed && places.size() > 1 && one_place(places.back().back(), places.front().front()) &&
        near_pt(places.back().front()->point, places.front().front()->point)) {
        places.back().insert(places.back().end(), places.front().begin(), places.front().end());
        places.erase(places.begin());
    }
    bool any = false;
    for (const std::vector<EdgeHit*>& place : places) {
        if (place.size() < 2)
            continue;
        for (EdgeHit* e : place) {
            for (EdgeHit* s : place) {
                if (s != e && stretch_continues(e, s)) {
                    path_hit_discard(e, true);
                    path_hit_discard(s, true);
                    any = true;
                    break;
                }
            }
        }
    }
    if (any)
        path_chain_drop_discarded(chain, false);
}

}  // namespace

bool path_chain_clean_overlap_hits(PathChain* chain)
{
    return repeat_pass(chain, join_stretches);
}

void path_chain_add_end_hits(PathChain* chain)
{
    if (!chain)
        return;
    PathEdge* first = path_chain_first_edge(chain);
    PathEdge* last = path_chain_last_edge(chain);
    if (!path_edge_usable(first) || !path_edge_usable(last))
        return;
    const double base = path_tol_base();
    auto* h = static_cast<EdgeHit*>(path_list_first_data(chain->hits));
    if (h && h->edge == first && at_start_within(h, base)) {
        if (h->partner && h->partner->partner == h)
            h->partner->partner = nullptr;
        h->partner = nullptr;
        h->flags = (h->flags & ~PATH_HIT_DISCARD) | PATH_HIT_AFTER_0;
    } else {
        path_hit_pair_new(first, path_edge_start_param_of(first), nullptr, PathParam{0.0, 0}, PATH_HIT_TYPE_ENTERS_8,
                          nullptr);
    }
    auto* t = chain->hits ? static_cast<EdgeHit*>(chain->hits->tail ? chain->hits->tail->data : nullptr) : nullptr;
    if (t && t->edge == last && at_end_within(t, base)) {
        if (t->partner && t->partner->partner == t)
            t->partner->partner = nullptr;
        t->partner = nullptr;
        t->flags = (t->flags & ~PATH_HIT_DISCARD) | PATH_HIT_BEFORE_0;
    } else {
        path_hit_pair_new(last, path_edge_end_param_of(last), nullptr, PathParam{0.0, 0}, PATH_HIT_TYPE_LEAVES,
                          nullptr);
    }
}

// ---------------------------------------------------------------------------
// Probes
// ---------------------------------------------------------------------------

namespace {

// The first hit beyond the hit's place toward the chain's end (toward_end)
// or its start, along the hit list: where the part of the chain beside the
// hit ends; null when the list ends first. Hits of the same edge at this
// place lie within the point tolerance in the plane. (Their parameters'
// difference says nothing of it: on a long line the two crossings of a
// circle reaching over it by a hair lie within the point tolerance of each
// other along the parameter, and the probe between them went past the
// second, onto the part beyond.)
const EdgeHit* next_place_hit(const PathNode* hit_node, bool toward_end)
{
    const auto* h = static_cast<const EdgeHit*>(hit_node->data);
    const PathEdge* e = h->edge;
    const double base = path_tol_base();
    const bool h_at = toward_end ? at_end_within(h, base) : at_start_within(h, base);
    const PathEdge* e_adj = toward_end ? next_edge(e) : prev_edge(e);
    for (const PathNode* n = toward_end ? hit_node->next : hit_node->prev; n; n = toward_end ? n->next : n->prev) {
        const auto* k = static_cast<const EdgeHit*>(n->data);
        const bool at_away = toward_end ? at_start_within(k, base) : at_end_within(k, base);
        const bool same = (k->edge == e && near_pt(k->point, h->point)) || (h_at && k->edge == e_adj && at_away);
        if (!same)
            return k;
    }
    return nullptr;
}

// A point of the chain just before the hit (toward_end false) or just after
// it (toward_end true): the two probes are mirror images, "toward" naming the
// side the probe looks at and "away" the other.
bool probe_side(const PathNode* hit_node, PathPoint* point, bool toward_end)
{
    const auto* h = static_cast<const EdgeHit*>(path_node_data(hit_node));
    if (!h || !path_edge_usable(h->edge) || !point)
        return false;
    const auto at_toward = [toward_end](const EdgeHit* k, double tol) {
        return toward_end ? at_end_within(k, tol) : at_start_within(k, tol);
    };
    const auto at_away = [toward_end](const EdgeHit* k, double tol) {
        return toward_end ? at_start_within(k, tol) : at_end_within(k, tol);
    };
    const auto toward_param = [toward_end](const PathEdge* x) {
        return toward_end ? path_edge_end_param_of(x) : path_edge_start_param_of(x);
    };
    const auto away_param = [toward_end](const PathEdge* x) {
        return toward_end ? path_edge_start_param_of(x) : path_edge_end_param_of(x);
    };
    const auto step_toward = [toward_end](const PathEdge* x) { return toward_end ? next_edge(x) : prev_edge(x); };
    const auto step_away = [toward_end](const PathEdge* x) { return toward_end ? prev_edge(x) : next_edge(x); };
    const auto node_toward = [toward_end](const PathNode* n) { return toward_end ? n->next : n->prev; };
    // mean_point with the parameters as the probe after passes them; the
    // probe before passes them the other way round.
    const auto mean_along = [toward_end, point](const PathEdge* x, double u, double v) {
        return toward_end ? mean_point(x, u, v, point) : mean_point(x, v, u, point);
    };
    const PathEdge* e = h->edge;
    const PathChain* chain = e->chain;
    const double base = path_tol_base();
    const bool h_at = at_toward(h, base);
    const PathEdge* e_adj = step_toward(e);
    const EdgeHit* hk = next_place_hit(hit_node, toward_end);
    if (hk) {
        const PathEdge* ea = e;
        double ta = h->param.t;
        if (h_at && e_adj) {
            ea = e_adj;
            ta = away_param(e_adj).t;
        }
        const PathEdge* eb = hk->edge;
        double tb = hk->param.t;
        if (at_away(hk, base)) {
            if (const PathEdge* back = step_away(hk->edge)) {
                eb = back;
                tb = toward_param(back).t;
            }
        }
        if (ea == eb)
            return mean_point(ea, ta, tb, point);
        return toward_end ? path_edge_end_point(ea, point) : path_edge_start_point(ea, point);
    }
    const PathEdge* end_edge = toward_end ? path_chain_last_edge(chain) : path_chain_first_edge(chain);
    if (e == end_edge) {
        if (!h_at)
            return mean_along(e, h->param.t, toward_param(e).t);
        if (!chain || !chain->closed)
            return false;
        // Round the closing joint: the part of the edge at the chain's other
        // end beyond the hit nearest to it that is not at this place.
        const PathEdge* other = toward_end ? path_chain_first_edge(chain) : path_chain_last_edge(chain);
        const PathNode* from = chain->hits ? (toward_end ? chain->hits->head : chain->hits->tail) : nullptr;
        const EdgeHit* ok = nullptr;
        for (const PathNode* n = from; n && n != hit_node; n = node_toward(n)) {
            const auto* k = static_cast<const EdgeHit*>(n->data);
            if (k->edge == other && at_away(k, base))
                continue;
            ok = k;
            break;
        }
        if (ok && ok->edge == other)
            return mean_along(other, away_param(other).t, ok->param.t);
        return middle_point(other, point);
    }
    if (!h_at)
        return mean_along(e, h->param.t, toward_param(e).t);
    return e_adj ? middle_point(e_adj, point) : false;
}

// Probes of a part beyond the one probe_side takes.
constexpr std::size_t kPartProbes = 8;

// Further points of the part of the chain just before or just after the hit
// (as probe_side names the sides), for a part whose probe lies in the point
// test's boundary band of the chain it is classed against: the middles of
// the edges the part runs over past the hit's own, and of the piece of the
// edge where it ends at the next hit, up to kPartProbes of them spread
// evenly along the part. No hit lies between them and the hit, so they are
// of the part's class. Nothing when the part ends on the hit's edge.
std::vector<PathPoint> part_points(const PathNode* hit_node, bool toward_end)
{
    std::vector<PathPoint> out;
    const auto* h = static_cast<const EdgeHit*>(path_node_data(hit_node));
    if (!h || !path_edge_usable(h->edge))
        return out;
    const PathEdge* e = h->edge;
    const PathChain* chain = e->chain;
    const double base = path_tol_base();
    const EdgeHit* end = next_place_hit(hit_node, toward_end);
    if (!end && chain && chain->closed && chain->hits) {
        // The part goes round the closing joint to the first hit from the
        // list's other end that is not at this place.
        for (const PathNode* n = toward_end ? chain->hits->head : chain->hits->tail; n && n != hit_node;
             n = toward_end ? n->next : n->prev) {
            const auto* k = static_cast<const EdgeHit*>(n->data);
            if (!near_pt(k->point, h->point)) {
                end = k;
                break;
            }
        }
    }
    // The part ends on the hit's own edge unless the next hit lies behind
    // it there (the part goes round the chain back to its edge).
    if (end && end->edge == e && path_hit_compare(h, end) != (toward_end ? -1 : 1))
        return out;
    struct Piece {
        const PathEdge* edge;
        double t0;
        double t1;
    };
    std::vector<Piece> pieces;
    const int32_t edges = chain && chain->edges ? chain->edges->count : 0;
    const PathEdge* x = toward_end ? next_edge(e) : prev_edge(e);
    for (int32_t i = 0; x && i < edges; ++i) {
        if (!path_edge_usable(x))
            break;
        const double t_start = path_edge_start_param_of(x).t;
        const double t_end = path_edge_end_param_of(x).t;
        if (end && x == end->edge) {
            const bool at_away = toward_end ? at_start_within(end, base) : at_end_within(end, base);
            if (!at_away)
                pieces.push_back(Piece{x, toward_end ? t_start : end->param.t, toward_end ? end->param.t : t_end});
            break;
        }
        if (x == e)
            break;
        pieces.push_back(Piece{x, t_start, t_end});
        x = toward_end ? next_edge(x) : prev_edge(x);
    }
    const std::size_t n = pieces.size();
    const std::size_t taken = std::min(n, kPartProbes);
    for (std::size_t i = 0; i < taken; ++i) {
        const std::size_t j = taken == 1 ? 0 : i * (n - 1) / (taken - 1);
        PathPoint p{};
        if (mean_point(pieces[j].edge, pieces[j].t0, pieces[j].t1, &p))
            out.push_back(p);
    }
    return out;
}

}  // namespace

bool path_hit_probe_before(const PathNode* hit_node, PathPoint* point)
{
    return probe_side(hit_node, point, false);
}

bool path_hit_probe_after(const PathNode* hit_node, PathPoint* point)
{
    return probe_side(hit_node, point, true);
}

// ---------------------------------------------------------------------------
// Offset classification
// ---------------------------------------------------------------------------

int32_t path_hit_side_before(PathNode* hit_node, const PathChain* input, double distance, const OffsetSpec* options)
{
    auto* h = static_cast<EdgeHit*>(path_node_data(hit_node));
    if (!h)
        return PATH_UNDECIDED;
    if (h->flags & PATH_HIT_BEFORE_0)
        return 0;
    if (h->flags & PATH_HIT_BEFORE_1)
        return 1;
    const double pt = path_tol_point();
    int32_t r = PATH_UNDECIDED;
    if (is_cap(h->edge)) {
        r = 1;
    } else if ((at_end_within(h, pt) && is_cap(next_edge(h->edge))) ||
               (at_start_within(h, pt) && is_cap(prev_edge(h->edge)))) {
        r = 1;
    } else {
        PathPoint probe{};
        if (!path_hit_probe_before(hit_node, &probe))
            return PATH_UNDECIDED;
        r = path_offset_distance_ok_right(input, distance, options, probe) ? 1 : 0;
    }
    set_class(h, r == 0 ? PATH_HIT_BEFORE_0 : PATH_HIT_BEFORE_1);
    return r;
}

int32_t path_hit_side_after(PathNode* hit_node, const PathChain* input, double distance, const OffsetSpec* options)
{
    auto* h = static_cast<EdgeHit*>(path_node_data(hit_node));
    if (!h)
        return PATH_UNDECIDED;
    if (h->flags & PATH_HIT_AFTER_0)
        return 0;
    if (h->flags & PATH_HIT_AFTER_1)
        return 1;
    PathPoint probe{};
    if (!path_hit_probe_after(hit_node, &probe))
        return PATH_UNDECIDED;
    const int32_t r = path_offset_distance_ok_right(input, distance, options, probe) ? 1 : 0;
    set_class(h, r == 0 ? PATH_HIT_AFTER_0 : PATH_HIT_AFTER_1);
    return r;
}

namespace {

// Whether the shared stretch a hit starts (or ends) lies off the offset: its
// probe fails the distance check.
bool stretch_off_offset(const PathNode* hit_node, const PathChain* input, double distance, const OffsetSpec* options)
{
    const auto* h = static_cast<const EdgeHit*>(path_node_data(hit_node));
    PathPoint probe{};
    const bool found = (h->flags & PATH_HIT_SAME_START) ? path_hit_probe_after(hit_node, &probe)
                                                        : path_hit_probe_before(hit_node, &probe);
    return found && !path_offset_distance_ok_right(input, distance, options, probe);
}

}  // namespace

void path_hit_classify_offset(PathNode* hit_node, const PathChain* input, double distance, const OffsetSpec* options)
{
    auto* h = static_cast<EdgeHit*>(path_node_data(hit_node));
    if (!h || (h->flags & PATH_HIT_DISCARD))
        return;
    if ((h->flags & (PATH_HIT_SAME_START | PATH_HIT_SAME_END)) &&
        stretch_off_offset(hit_node, input, distance, options)) {
        // Two pieces running together inside the offset (deep in the
        // swallow-tail of a bend, where the offsets of neighbouring short
        // edges lie along each other) are no part of the outline: both
        // ends become plain crossings, classed by their sides.
        h->flags = PATH_HIT_CROSS;
        if (h->partner && !(h->partner->flags & PATH_HIT_DISCARD))
            h->partner->flags = PATH_HIT_CROSS;
    }
    if (h->flags & (PATH_HIT_SAME_START | PATH_HIT_SAME_END)) {
        if (h->partner)
            h->partner->flags = (h->flags & PATH_HIT_SAME_START) ? PATH_HIT_OPPOSITE_START : PATH_HIT_OPPOSITE_END;
        return;
    }
    if (h->flags & PATH_HIT_OPPOSITE_START) {
        path_hit_side_before(hit_node, input, distance, options);
        return;
    }
    if (h->flags & PATH_HIT_OPPOSITE_END) {
        path_hit_side_after(hit_node, input, distance, options);
        return;
    }
    const PathChain* chain = chain_of(h);
    if (chain && chain->closed && chain->hits && chain->hits->count == 1) {
        path_hit_discard(h, true);
        return;
    }
    const int32_t c = path_hit_side_before(hit_node, input, distance, options);
    const int32_t d = path_hit_side_after(hit_node, input, distance, options);
    if ((c == 1 && d == 1) || (c == 0 && d == 0))
        path_hit_discard(h, true);
}

void path_offset_end_markers(const PathChain* input, double distance, const OffsetSpec* options, PathChain* piece)
{
    if (!piece)
        return;
    PathEdge* first = path_chain_first_edge_without(piece, PATH_EDGE_CAP);
    PathEdge* last = path_chain_last_edge_without(piece, PATH_EDGE_CAP);
    if (!path_edge_usable(first) || !path_edge_usable(last))
        return;
    const double base = path_tol_base();
    {
        const PathParam sp = path_edge_start_param_of(first);
        auto* h = static_cast<EdgeHit*>(path_list_first_data(piece->hits));
        bool done = false;
        if (h && h->edge == first && !(std::fabs(h->param.t - sp.t) > base)) {
            done = true;
        } else if (h && is_cap(h->edge) && h->edge == prev_edge(first) && at_end_within(h, base)) {
            h->edge = first;
            h->param = sp;
            path_edge_point_at(first, sp, &h->point);
            done = true;
        }
        if (!done) {
            PathPoint p{};
            if (path_edge_point_at(first, sp, &p)) {
                const int32_t type = path_offset_distance_ok_right(input, distance, options, p)
                                         ? PATH_HIT_TYPE_LEAVES_16
                                         : PATH_HIT_TYPE_ENTERS_8;
                path_hit_pair_new(first, sp, nullptr, PathParam{0.0, 0}, type, &p);
            }
        }
    }
    {
        const PathParam ep = path_edge_end_param_of(last);
        auto* h = piece->hits && piece->hits->tail ? static_cast<EdgeHit*>(piece->hits->tail->data) : nullptr;
        bool done = false;
        if (h && h->edge == last && !(std::fabs(h->param.t - ep.t) > base)) {
            done = true;
        } else if (h && is_cap(h->edge) && h->edge == next_edge(last) && at_start_within(h, base)) {
            h->edge = last;
            h->param = ep;
            path_edge_point_at(last, ep, &h->point);
            done = true;
        }
        if (!done) {
            PathPoint p{};
            if (path_edge_point_at(last, ep, &p)) {
                const int32_t type = path_offset_distance_ok_right(input, distance, options, p) ? PATH_HIT_TYPE_ENTERS
                                                                                                : PATH_HIT_TYPE_LEAVES;
                path_hit_pair_new(last, ep, nullptr, PathParam{0.0, 0}, type, &p);
            }
        }
    }
}

void path_offset_resolve_hits(const PathChain* input, double distance, const OffsetSpec* options, PathList* pieces)
{
    if (!pieces)
        return;
    EdgeOrderScope order(pieces);
    find_hits(pieces, true, input && input->closed, true, true);
    // Pieces of different distances end shared stretches where a bridging
    // corner leaves them, touching the other piece there.
    const JointMarks marks =
        options && options->distances && options->distances->count > 0 ? JointMarks::StretchFirst : JointMarks::Later;
    for (PathNode* n = pieces->head; n; n = n->next)
        path_chain_clean_joint_hits(static_cast<PathChain*>(n->data), marks);
    PathOffsetNearestScope nearest(input);
    int32_t simple = -1;  // whether the input crosses itself, found when first needed
    for (PathNode* n = pieces->head; n; n = n->next) {
        auto* piece = static_cast<PathChain*>(n->data);
        for (PathNode* h = path_list_first(piece->hits); h; h = h->next) {
            auto* hit = static_cast<EdgeHit*>(h->data);
            // The sense of a crossing tells which side lies at the distance
            // only where the crossing itself does. A crossing nearer to a
            // simple input than the distance (two pieces inside the
            // swallow-tail of a tight concave bend, which a finely sampled
            // outline makes by the thousand) lies inside the offset, and so do
            // the four sides next to it. An input that crosses itself has
            // offset pieces near other stretches of itself that are kept, so
            // it keeps the sense alone.
            if (hit && !(hit->flags & PATH_HIT_DISCARD) && hit->partner && preset_crossing(hit->flags) &&
                nearer_than_offset(input, distance, options, hit->point)) {
                if (simple < 0)
                    simple = chain_is_simple(input) ? 1 : 0;
                if (simple == 1) {
                    path_hit_discard(hit, true);
                    continue;
                }
            }
            path_hit_classify_offset(h, input, distance, options);
        }
        path_offset_end_markers(input, distance, options, piece);
    }
    for (PathNode* n = pieces->head; n; n = n->next)
        path_chain_drop_discarded(static_cast<PathChain*>(n->data), false);
}

namespace {

// Where the probe of a part lies: on the edge that carries it (a run for a
// part on a run segment, at the run's parameter), and on the unit it reads
// as, at the parameter on the unit's record.
struct PartAt {
    EdgeMark at;
    Unit unit;
    PathParam param;
};

// A point inside the part of a chain between two consecutive hits, on the
// longest of its edge parts (the hits' own and the one edge after the first
// hit's; read by segment, the segments' records the chain exploded has
// there); false for a part of no length.
bool part_probe(const EdgeHit* h1, const EdgeHit* h2, PartAt* part, PathPoint* point)
{
    const double base = path_tol_base();
    if (!path_edge_usable(h1->edge) || !path_edge_usable(h2->edge))
        return false;
    const Unit ua = unit_of(h1);
    const Unit ub = unit_of(h2);
    PathSegmentEdge va;
    PathSegmentEdge vb;
    PathSegmentEdge vi;
    const PathEdge* a = unit_edge(ua, &va);
    const PathEdge* b = unit_edge(ub, &vb);
    if (!a || !b)
        return false;
    double best = -1.0;
    const PathEdge* edge = nullptr;
    Unit unit{};
    double t0 = 0.0;
    double t1 = 0.0;
    auto consider = [&](const Unit& u, const PathEdge* e, double from, double to) {
        if (!(std::fabs(to - from) > base))
            return;
        const PathParam p{from, 0};
        const PathParam q{to, 0};
        const double len = path_length_between(e->path, &p, &q);
        if (len > best) {
            best = len;
            edge = e;
            unit = u;
            t0 = from;
            t1 = to;
        }
    };
    const double ta = h1->param.t;
    const double tb = h2->param.t;
    if (ua == ub) {
        consider(ua, a, ta, tb);
    } else {
        consider(ua, a, ta, path_edge_end_param_of(a).t);
        consider(ub, b, path_edge_start_param_of(b).t, tb);
        const Unit inner = next_unit(ua);
        const PathEdge* ie = inner.edge && inner != ub ? unit_edge(inner, &vi) : nullptr;
        if (ie)
            consider(inner, ie, path_edge_start_param_of(ie).t, path_edge_end_param_of(ie).t);
    }
    if (!edge || !(best > path_tol_point()))
        return false;
    part->unit = unit;
    part->param = PathParam{0.5 * (t0 + t1), 0};
    path_param_normalise_span(edge->path, &part->param);
    part->at = EdgeMark{const_cast<PathEdge*>(unit.edge),
                        unit.segment < 0 ? part->param : PathParam{part->param.t, unit.segment}};
    return path_edge_point_at(edge, part->param, point);
}

// Hits at the piece's two ends where it has none within the base tolerance
// of them; false, nothing done, when an end edge is unusable.
bool cut_at_ends(PathChain* piece)
{
    const double base = path_tol_base();
    PathEdge* first = path_chain_first_edge(piece);
    PathEdge* last = path_chain_last_edge(piece);
    if (!path_edge_usable(first) || !path_edge_usable(last))
        return false;
    const auto* h0 = static_cast<const EdgeHit*>(path_list_first_data(piece->hits));
    const PathParam sp = path_edge_start_param_of(first);
    if (!h0 || h0->edge != first || std::fabs(h0->param.t - sp.t) > base)
        path_hit_pair_new(first, sp, nullptr, PathParam{0.0, 0}, PATH_HIT_TYPE_CROSS, nullptr);
    const auto* hn = piece->hits && piece->hits->tail ? static_cast<const EdgeHit*>(piece->hits->tail->data) : nullptr;
    const PathParam ep = path_edge_end_param_of(last);
    if (!hn || hn->edge != last || std::fabs(hn->param.t - ep.t) > base)
        path_hit_pair_new(last, ep, nullptr, PathParam{0.0, 0}, PATH_HIT_TYPE_CROSS, nullptr);
    return true;
}

// The parts of a piece between its consecutive hits, each given to `fn` with
// its bounding hits and a point inside it (part_probe), the hits' flags
// cleared first. Hits at one place (several pieces crossing there, in any
// order along the joint of two edges) bound no part.
template <typename Fn>
void for_each_part(PathChain* piece, Fn fn)
{
    for (PathNode* h = path_list_first(piece->hits); h; h = h->next)
        static_cast<EdgeHit*>(h->data)->flags = 0;
    for (PathNode* h = path_list_first(piece->hits); h && h->next; h = h->next) {
        auto* h1 = static_cast<EdgeHit*>(h->data);
        auto* h2 = static_cast<EdgeHit*>(h->next->data);
        if (near_pt(h1->point, h2->point) || path_hit_compare(h1, h2) == 0)
            continue;
        PartAt part{};
        PathPoint probe{};
        if (part_probe(h1, h2, &part, &probe))
            fn(h1, h2, part, probe);
    }
}

// The edges of all pieces, with their chains' order, for the search of
// pieces running along each other.
struct PieceEdges {
    std::vector<const PathEdge*> edges;
    std::vector<int32_t> chain;     // index of the edge's piece
    std::vector<int32_t> position;  // position in its piece
    PathBoxIndex index;
    std::vector<int32_t> candidates;
};

// Whether another piece runs along the part through the point (on `at`):
// the way back, or the same way on a piece that comes first.
bool shadowed(PieceEdges& all, const EdgeMark& at, int32_t chain, int32_t position, const PathPoint& point)
{
    PathPoint t{};
    if (!unit_tangent(at.edge, at.param, &t))
        return false;
    const double pt = path_tol_point();
    all.index.query(PathBox{point.x - pt, point.y - pt, point.x + pt, point.y + pt}, &all.candidates);
    for (int32_t i : all.candidates) {
        const PathEdge* f = all.edges[static_cast<std::size_t>(i)];
        if (f == at.edge || next_edge(f) == at.edge || prev_edge(f) == at.edge || !path_edge_usable(f))
            continue;
        PathParam q{};
        double gap = 0.0;
        if (!path_locate_point(f->path, point, pt, &q, &gap))
            continue;
        PathPoint u{};
        if (!unit_tangent(f, q, &u) || !(std::fabs(t.x * u.y - t.y * u.x) < kSmoothJointSine))
            continue;
        if (t.x * u.x + t.y * u.y < 0.0)
            return true;
        const int32_t fc = all.chain[static_cast<std::size_t>(i)];
        const int32_t fp = all.position[static_cast<std::size_t>(i)];
        if (fc < chain || (fc == chain && fp < position))
            return true;
    }
    return false;
}

}  // namespace

void path_offset_resolve_hits_by_probes(const PathChain* input, double distance, const OffsetSpec* options,
                                        PathList* pieces)
{
    if (!pieces)
        return;
    EdgeOrderScope order(pieces);
    find_hits(pieces, true, input && input->closed, true, true);
    PieceEdges all;
    std::vector<PathBox> boxes;
    int32_t ci = 0;
    for (PathNode* n = pieces->head; n; n = n->next, ++ci) {
        auto* piece = static_cast<PathChain*>(n->data);
        // Every piece is cut at its ends as well.
        if (!cut_at_ends(piece))
            continue;
        int32_t pos = 0;
        for (PathNode* e = path_list_first(piece->edges); e; e = e->next, ++pos) {
            const auto* edge = static_cast<const PathEdge*>(e->data);
            all.edges.push_back(edge);
            all.chain.push_back(ci);
            all.position.push_back(pos);
            boxes.push_back(path_edge_usable(edge) ? edge->path->box : PathBox{NAN, NAN, NAN, NAN});
        }
    }
    all.index.build_fitted(std::move(boxes), 2.0 * path_tol_point());
    PathOffsetNearestScope nearest(input);
    ci = 0;
    for (PathNode* n = pieces->head; n; n = n->next, ++ci) {
        for_each_part(static_cast<PathChain*>(n->data),
                      [&](EdgeHit* h1, EdgeHit* h2, const PartAt& part, const PathPoint& probe) {
                          bool keep = path_offset_distance_ok_right(input, distance, options, probe);
                          if (keep)
                              keep = !shadowed(all, part.at, ci, edge_position(part.at.edge), probe);
                          h1->flags |= keep ? PATH_HIT_AFTER_1 : PATH_HIT_AFTER_0;
                          h2->flags |= keep ? PATH_HIT_BEFORE_1 : PATH_HIT_BEFORE_0;
                      });
    }
}

PathOffsetWindingParts path_offset_winding_parts(PathList* pieces)
{
    PathOffsetWindingParts out;
    if (!pieces)
        return out;
    // The crossings and the parts between them, under the edge order, which
    // goes with the search's tables before the raw offset is made: the hits
    // leave the pieces' edges as they are. The runs of straight lines the
    // pieces hold are read segment by segment where they lie.
    EdgeOrderScope order(pieces, RunReading::BySegment);
    // The end marks below go in after the search's hits: the tails it
    // leaves put most at the end at once.
    HitTailScope tails;
    // The winding decides every part below: the crossings' senses are not
    // needed.
    find_hits(pieces, true, true, false, true);
    g_order->find_runs();
    int32_t ci = 0;
    for (PathNode* n = pieces->head; n; n = n->next, ++ci) {
        auto* piece = static_cast<PathChain*>(n->data);
        // Every piece is cut at its ends as well.
        if (!cut_at_ends(piece))
            continue;
        for_each_part(piece, [&](EdgeHit* h1, EdgeHit* h2, const PartAt& part, const PathPoint& probe) {
            // The tangent on the part's record; a part on a run segment is
            // the run's, at the segment's place in the piece exploded.
            PathSegmentEdge view;
            const PathEdge* e = unit_edge(part.unit, &view);
            PathPoint t{};
            if (!e || !unit_tangent(e, part.param, &t))
                return;
            out.queries.push_back(PathOffsetWinding::Query{part.unit.edge, ci, unit_position(part.unit), probe, t});
            out.bounds.emplace_back(h1, h2);
        });
    }
    return out;
}

bool path_offset_class_parts_by_winding(int32_t turn, double distance, PathList* pieces,
                                        const PathOffsetWindingParts& parts,
                                        const std::function<bool(const PathPoint&)>* uncounted)
{
    // Offset to the right of a counter-clockwise chain, a bounding part has
    // nothing winding to its right; of a clockwise chain, the chain itself.
    const int32_t bounding = turn == 0 ? 0 : -1;
    PathOffsetWinding raw;
    if (!raw.build(pieces, distance))
        return false;
    // The windings of all parts at once: each part's answer is its own, so
    // the order of the count does not matter.
    const std::vector<PathOffsetWinding::Answer> answers = raw.right_windings(parts.queries);
    for (std::size_t i = 0; i < parts.bounds.size(); ++i) {
        bool keep = answers[i].side == PathOffsetWinding::Side::Counted && answers[i].winding == bounding;
        if (keep && uncounted)
            keep = !(*uncounted)(parts.queries[i].point);
        parts.bounds[i].first->flags |= keep ? PATH_HIT_AFTER_1 : PATH_HIT_AFTER_0;
        parts.bounds[i].second->flags |= keep ? PATH_HIT_BEFORE_1 : PATH_HIT_BEFORE_0;
    }
    return true;
}

namespace {

// A piece of one line within the base tolerance of a point (a sliver of a
// moved line cut between two crossings at nearly one place) has no
// direction to be joined back to the input by: it goes, its neighbours'
// joins standing for its own, and the outline closes over it within the
// point tolerance.
void drop_slivers(PathList* pieces)
{
    const double base = path_tol_base();
    for (PathNode* n = pieces->head; n && pieces->count > 1;) {
        PathNode* next = n->next;
        auto* piece = static_cast<PathChain*>(n->data);
        PathPoint a{};
        PathPoint b{};
        if (piece && piece->edges && piece->edges->count == 1 &&
            static_cast<const PathEdge*>(piece->edges->head->data)->path->kind == PATH_LINE &&
            path_chain_start_point(piece, &a) && path_chain_end_point(piece, &b) &&
            std::fabs(b.x - a.x) + std::fabs(b.y - a.y) <= base) {
            path_chain_free(piece);
            path_list_remove_node(pieces, n);
        }
        n = next;
    }
}

}  // namespace

bool path_offset_resolve_hits_by_winding(const PathChain* input, double distance, PathList* pieces,
                                         const std::function<bool(const PathPoint&)>* uncounted)
{
    if (!input || !input->closed || !pieces || pieces->count == 0)
        return false;
    drop_slivers(pieces);
    const int32_t turn = path_chain_orientation(input);
    if (turn == 2)
        return false;
    const PathOffsetWindingParts parts = path_offset_winding_parts(pieces);
    return path_offset_class_parts_by_winding(turn, distance, pieces, parts, uncounted);
}

// ---------------------------------------------------------------------------
// Region classification
// ---------------------------------------------------------------------------

namespace {

// The class of the part before or after the hit against the partner's
// chain (or the list): its probe's answer, or where the probe lies in the
// point test's boundary band (a part that leaves a crossing at a shallow
// angle, its probe the joint at the end of the hit's edge) the first answer
// of a point further along the same part. No hit lies between them, so the
// part has one class. The caller's walk on to the neighbouring hit's part
// answers with the class beyond that hit, the other one where it is a
// crossing: a crossing of a hair whose part rises clear of the other chain
// further on would go for a touch, and its partner crossing be left alone.
int32_t region_answer(const PathNode* k, bool before, const PathList* chains)
{
    const auto* hk = static_cast<const EdgeHit*>(k->data);
    if (!chains && !hk->partner)
        return PATH_UNDECIDED;
    PathPoint probe{};
    const bool ok = before ? path_hit_probe_before(k, &probe) : path_hit_probe_after(k, &probe);
    if (!ok)
        return PATH_UNDECIDED;
    const auto side = [&](const PathPoint& p) {
        return chains ? path_chains_point_side(chains, p) : path_chain_point_side(chain_of(hk->partner), p);
    };
    const int32_t answer = side(probe);
    if (answer == PATH_INSIDE || answer == PATH_OUTSIDE)
        return answer;
    for (const PathPoint& p : part_points(k, !before)) {
        const int32_t further = side(p);
        if (further == PATH_INSIDE || further == PATH_OUTSIDE)
            return further;
    }
    return answer;
}

}  // namespace

void path_hit_classify_region(PathNode* hit_node, const PathList* chains)
{
    auto* h = static_cast<EdgeHit*>(path_node_data(hit_node));
    if (!h || (h->flags & PATH_HIT_DISCARD))
        return;
    PathChain* own = chain_of(h);
    if (!own || !own->hits)
        return;
    if (own->hits->count == 1) {
        path_hit_discard(h, true);
        return;
    }
    // A crossing whose partner the other chain's clean-up dropped (one of
    // two found at one place there) has no chain to be classed against:
    // the walk below would take the classes the neighbouring hits find
    // against their own partners' chains. Two grown holes' sides a hair
    // short of meeting, both crossed by the shrunk outline, so classed the
    // part of one side between the outline and a joint outside and the rest
    // inside: the outline of what lies between them broke open and the
    // offset came back empty, reported done. Such a crossing goes.
    if (!chains && !h->partner && (h->flags & PATH_HIT_CROSS) && !(h->flags & (kSideMarks | kStretchMarks))) {
        path_hit_discard(h, false);
        return;
    }
    int32_t before = PATH_UNDECIDED;
    if (h->flags & PATH_HIT_BEFORE_0) {
        before = 0;
    } else if (h->flags & PATH_HIT_BEFORE_1) {
        before = 1;
    } else {
        const PathNode* k = hit_node;
        do {
            const int32_t r = region_answer(k, true, chains);
            if (r == 0 || r == 1) {
                before = r;
                break;
            }
            k = k->prev ? k->prev : own->hits->tail;
        } while (k != hit_node);
        if (before == 0 || before == 1)
            set_class(h, before == 0 ? PATH_HIT_BEFORE_0 : PATH_HIT_BEFORE_1);
    }
    int32_t after = PATH_UNDECIDED;
    if (h->flags & PATH_HIT_AFTER_0) {
        after = 0;
    } else if (h->flags & PATH_HIT_AFTER_1) {
        after = 1;
    } else {
        const PathNode* k = hit_node;
        do {
            const int32_t r = region_answer(k, false, chains);
            if (r == 0 || r == 1) {
                after = r;
                break;
            }
            k = k->next ? k->next : own->hits->head;
        } while (k != hit_node);
        if (after == 0 || after == 1)
            set_class(h, after == 0 ? PATH_HIT_AFTER_0 : PATH_HIT_AFTER_1);
    }
    if ((before == 0 && after == 0) || (before == 1 && after == 1) || (before == 2 && after == 2))
        path_hit_discard(h, false);
}

namespace {

// A stretch that two chains share running the same way bounds what lies
// inside both on the same side (two grown holes whose sides meet along a
// line): it belongs to the region's outline once. The chain earlier in the
// list keeps its copy (the stretch inside), the later one's goes (outside);
// the parts before and after the stretch are classed by their probes as
// any other. Left to their probes, both copies took the class of the parts
// beyond the stretch, which differ, and neither was kept: the outline broke
// and the offset lost the holes' union.
void class_same_stretches(PathChain* chain, const std::unordered_map<const PathChain*, std::size_t>& index)
{
    const auto own = index.find(chain);
    for (PathNode* n = path_list_first(chain->hits); n; n = n->next) {
        auto* h = static_cast<EdgeHit*>(n->data);
        if ((h->flags & PATH_HIT_DISCARD) || !(h->flags & (PATH_HIT_SAME_START | PATH_HIT_SAME_END)) || !h->partner ||
            (h->partner->flags & PATH_HIT_DISCARD) || !(h->partner->flags & (PATH_HIT_SAME_START | PATH_HIT_SAME_END)))
            continue;
        const auto other = index.find(chain_of(h->partner));
        if (own == index.end() || other == index.end() || !(own->second < other->second))
            continue;
        const bool start = (h->flags & PATH_HIT_SAME_START) != 0;
        set_class(h, start ? PATH_HIT_AFTER_0 : PATH_HIT_BEFORE_0);
        set_class(h->partner, start ? PATH_HIT_AFTER_1 : PATH_HIT_BEFORE_1);
        // Where the stretch begins or ends at a corner of one chain on the
        // other's edge, the two chains cross there as well: that crossing's
        // probes fall on the stretch, and the classes its walk finds
        // elsewhere would cut the kept copy short. The stretch's ends part
        // the classes there. Where the corner lands on a vertex of the other
        // chain (holes of a grid grown by the gap between them), the
        // crossing is found on both edges about it, each with its class:
        // every one at that point goes.
        const PathChain* across = chain_of(h->partner);
        for_hits_beside(
            chain, n, [&](const EdgeHit* c) { return near_pt(c->point, h->point); },
            [&](EdgeHit* c) {
                if (!(c->flags & (PATH_HIT_DISCARD | kStretchMarks)) && c->partner && chain_of(c->partner) == across)
                    path_hit_discard(c, true);
            });
    }
}

// The side of a meeting place a part of a chain lies on.
enum class MeetSide { Before, After };

// The class against one chain of the part before or after a place where the
// chain meets it: its probe's answer, or where the probe lies on that chain
// (the part runs along it) the class its hits with that chain at the place
// found, outside (1) when any found it outside.
std::optional<int32_t> class_against(const std::vector<PathNode*>& place, MeetSide side, const PathPoint& probe,
                                     const PathChain* other)
{
    const int32_t answer = path_chain_point_side(other, probe);
    if (answer == PATH_INSIDE || answer == PATH_OUTSIDE)
        return answer;
    const int32_t inside = side == MeetSide::Before ? PATH_HIT_BEFORE_0 : PATH_HIT_AFTER_0;
    const int32_t outside = side == MeetSide::Before ? PATH_HIT_BEFORE_1 : PATH_HIT_AFTER_1;
    std::optional<int32_t> found;
    for (const PathNode* n : place) {
        const auto* h = static_cast<const EdgeHit*>(n->data);
        if (!h->partner || chain_of(h->partner) != other)
            continue;
        if (h->flags & outside)
            return PATH_OUTSIDE;
        if (h->flags & inside)
            found = PATH_INSIDE;
    }
    return found;
}

// The class of the part before or after a place where the chain meets the
// others: outside (1) when it lies outside a hole (a clockwise chain) or
// outside every outline (counter-clockwise) among them, inside (0) when it
// lies in all of them so; nothing when a class cannot be found. Outlines
// do not count against an outline: the outlines of the list (the pieces of
// one outline's offset) share no material.
std::optional<int32_t> meeting_class(const std::vector<PathNode*>& place, MeetSide side, bool own_hole,
                                     const std::vector<std::pair<const PathChain*, bool>>& others)
{
    PathPoint probe{};
    const bool probed = side == MeetSide::Before ? path_hit_probe_before(place.front(), &probe)
                                                 : path_hit_probe_after(place.back(), &probe);
    if (!probed)
        return std::nullopt;
    bool outlines = false;
    bool in_outline = false;
    for (const auto& [other, hole] : others) {
        if (!hole && !own_hole)
            continue;
        const std::optional<int32_t> c = class_against(place, side, probe, other);
        if (!c)
            return std::nullopt;
        if (hole && *c == PATH_OUTSIDE)
            return PATH_OUTSIDE;
        if (!hole) {
            outlines = true;
            in_outline = in_outline || *c == PATH_INSIDE;
        }
    }
    return outlines && !in_outline ? PATH_OUTSIDE : PATH_INSIDE;
}

// Where three or more chains meet at one place, each hit there classed the
// parts before and after it against its own partner's chain alone, and the
// hits at one place lie in no order among themselves: the pieces between
// them, of no length, took classes that disagree, and one from a hit on the
// later edge of a joint back to one on the earlier edge was kept as a piece
// running round the whole chain (2 by 2 holes of a grid grown by half their
// gap with sharp corners, meeting at one point: the offset lost every
// hole, and its outline with them). The parts arriving at and leaving such a
// place are classed here against every chain meeting there, and all the
// hits there take those classes; where the classes are the same, the chain
// goes on through the place and its hits there go (but one, outside). The
// marks of a stretch shared the same way take those classes as any hit
// (the columns of a plate's holes grown into each other, the holes of each
// column meeting end to end: the stretch where two columns' sides overlap
// ends where two holes of the other column meet). A place holding the live
// mark of a stretch shared running opposite ways is left as it is: the
// copies of such a stretch are kept by their marks, whatever the classes.
// `holes` remembers which chains are holes, told once for all the places.
void class_meeting_places(PathChain* chain, std::unordered_map<const PathChain*, bool>* holes)
{
    if (!chain || !chain->hits || chain->hits->count < 3)
        return;
    auto is_hole = [holes](const PathChain* c) {
        const auto [at, fresh] = holes->try_emplace(c, false);
        if (fresh)
            at->second = path_chain_orientation(c) == 1;
        return at->second;
    };
    std::optional<bool> own_hole;
    std::vector<PathNode*> place;
    std::vector<std::pair<const PathChain*, bool>> others;
    for (PathNode* n = chain->hits->head; n;) {
        place.assign(1, n);
        PathNode* m = n->next;
        const auto* first = static_cast<const EdgeHit*>(n->data);
        while (m && one_place(static_cast<const EdgeHit*>(m->prev->data), static_cast<const EdgeHit*>(m->data)) &&
               near_pt(first->point, static_cast<const EdgeHit*>(m->data)->point)) {
            place.push_back(m);
            m = m->next;
        }
        n = m;
        // A place of two hits is left as they were classed: so classed, the
        // plates of holes grown round by half their gap lost their holes.
        if (place.size() < 3 || static_cast<int32_t>(place.size()) == chain->hits->count)
            continue;
        others.clear();
        bool marked = false;
        for (const PathNode* k : place) {
            const auto* h = static_cast<const EdgeHit*>(k->data);
            marked = marked || ((h->flags & kOppositeMarks) && !(h->flags & PATH_HIT_DISCARD));
            const PathChain* other = chain_of(h->partner);
            if (other && other != chain &&
                std::none_of(others.begin(), others.end(), [other](const auto& o) { return o.first == other; }))
                others.emplace_back(other, false);
        }
        if (marked || others.size() < 2)
            continue;
        for (auto& o : others)
            o.second = is_hole(o.first);
        if (!own_hole)
            own_hole = is_hole(chain);
        const std::optional<int32_t> before = meeting_class(place, MeetSide::Before, *own_hole, others);
        const std::optional<int32_t> after = meeting_class(place, MeetSide::After, *own_hole, others);
        if (!before || !after)
            continue;
        bool kept = false;
        for (PathNode* k : place) {
            auto* h = static_cast<EdgeHit*>(k->data);
            if (h->flags & PATH_HIT_DISCARD)
                continue;
            // A chain going on through outside keeps one hit there, or
            // with no hits left elsewhere it would be kept whole.
            if (*before == *after && (*before == PATH_INSIDE || kept)) {
                path_hit_discard(h, false);
                continue;
            }
            kept = true;
            h->flags &= ~kSideMarks;
            set_class(h, *before == PATH_INSIDE ? PATH_HIT_BEFORE_0 : PATH_HIT_BEFORE_1);
            set_class(h, *after == PATH_INSIDE ? PATH_HIT_AFTER_0 : PATH_HIT_AFTER_1);
        }
    }
}

// Where the chains of the finish meet, as the search by segment finds them.
enum class ChainsMeet {
    Apart,      // no two of them
    AtMarked,   // only where the marks of their runs' segments say
    Somewhere,  // anywhere: they were not searched by segment
};

// The run segments of a chain held beside other chains' segments, by run,
// one flag per segment in the path's order.
using RunMarks = std::unordered_map<const PathEdge*, std::vector<char>>;

// How many segments either side of one beside another chain are read as
// records with it: the passes after the search read a hit's neighbours.
constexpr int32_t kMarkedAbout = 2;
// How many of a unit's own sizes about it the box reaches that, meeting no
// other chain, answers for the units after it that lie inside it.
constexpr double kClearUnits = 16.0;

// Whether two of the chains meet: the finish's search of the pairs between
// chains, read by segment, making hits until the first pair that makes one
// (the hits it made stay on the chains). Only the units whose boxes reach
// another chain's box are read. Every run segment of a pair whose boxes
// meet goes in `marks`, with those about it. Somewhere, as if they
// met anywhere, unless every chain is closed with records for its first and
// last edges: the search of chains that follow on one another, or end on a
// run, takes the records.
ChainsMeet chains_meet_by_segment(PathList* chains, RunMarks* marks)
{
    std::vector<PathChain*> cs;
    for (PathNode* n = path_list_first(chains); n; n = n->next) {
        auto* c = static_cast<PathChain*>(n->data);
        if (!c || !c->edges || !c->closed || path_edge_is_run(path_chain_first_edge(c)) ||
            path_edge_is_run(path_chain_last_edge(c)))
            return ChainsMeet::Somewhere;
        cs.push_back(c);
    }
    EdgeOrderScope order(chains, RunReading::BySegment);
    std::optional<HitTailScope> tails;
    if (!g_tails || !g_tails->serves_current_order())
        tails.emplace();
    PathHitListPtr scratch = path_hit_list_new();
    const double pt = path_tol_point();
    std::vector<PathBox> chain_boxes;
    chain_boxes.reserve(cs.size());
    for (const PathChain* c : cs)
        chain_boxes.push_back(c->box);
    PathBoxIndex chain_index;
    chain_index.build(chain_boxes, 101.0 * pt);
    // As find_hits admits a pair of chains.
    auto admits = [&](std::size_t i, std::size_t j) {
        const PathChain* a = cs[i];
        const PathChain* b = cs[j];
        return (!path_box_finite(a->box) || chain_index.names(static_cast<int32_t>(j), a->box)) &&
               path_box_overlap_by(a->box, b->box, 100.0 * pt);
    };
    std::vector<UnitPlace> units;
    std::vector<PathBox> boxes;
    std::vector<int32_t> found;
    // Room for a unit of each segment: most are kept where the chains lie
    // inside one another's boxes.
    {
        std::size_t segments = 0;
        for (const PathChain* c : cs) {
            for (PathNode* en = path_list_first(c->edges); en; en = en->next) {
                const auto* e = static_cast<const PathEdge*>(en->data);
                segments += path_edge_usable(e) && path_edge_is_run(e)
                                ? static_cast<std::size_t>(std::max(path_edge_segment_count(e), 0))
                                : 1;
            }
        }
        units.reserve(segments);
        boxes.reserve(segments);
    }
    for (std::size_t ci = 0; ci < cs.size(); ++ci) {
        // Units come along the chain, each near the one before: a box that
        // reached another chain is asked of that chain first, and one that
        // reached none of a wider box about it it was asked of too, so that
        // the units inside that box are answered without the index.
        int32_t last_reached = -1;
        std::optional<PathBox> clear;
        auto another_in = [&](const PathBox& box) {
            chain_index.query(box, &found);
            for (const int32_t j : found) {
                if (static_cast<std::size_t>(j) != ci)
                    return j;
            }
            return -1;
        };
        auto reaches_another = [&](const PathBox& box) {
            if (!path_box_finite(box))
                return true;
            if (clear && box.xmin >= clear->xmin && box.ymin >= clear->ymin && box.xmax <= clear->xmax &&
                box.ymax <= clear->ymax)
                return false;
            if (last_reached >= 0 && chain_index.names(last_reached, box))
                return true;
            if (const int32_t j = another_in(box); j >= 0) {
                last_reached = j;
                return true;
            }
            const double reach = kClearUnits * std::max(box.xmax - box.xmin, box.ymax - box.ymin);
            const PathBox wide{box.xmin - reach, box.ymin - reach, box.xmax + reach, box.ymax + reach};
            if (path_box_finite(wide) && another_in(wide) < 0)
                clear = wide;
            else
                clear.reset();
            return false;
        };
        if (!chain_units(cs[ci], static_cast<int32_t>(ci), &units, &boxes, reaches_another, UnitBoxes::Holding))
            return ChainsMeet::Somewhere;
    }
    if (!std::all_of(units.begin(), units.end(), [](const UnitPlace& u) { return path_edge_usable(u.edge); }))
        return ChainsMeet::Somewhere;
    // The pairs of units whose boxes meet as the finish's box runs find
    // them, each taken once, the unit of the earlier chain first: named by
    // the box runs where they serve (the same pairs in the same order, the
    // units coming chain after chain), else by an index.
    std::vector<std::pair<int32_t, int32_t>> pairs;
    bool by_runs = false;
    {
        std::vector<const PathBox*> in_place;
        in_place.reserve(boxes.size());
        for (const PathBox& b : boxes)
            in_place.push_back(&b);
        PathBoxRuns runs;
        by_runs = runs.build_in_place(std::move(in_place), 2.0 * pt);
        if (by_runs) {
            std::vector<int32_t> chain_of(units.size());
            for (std::size_t u = 0; u < units.size(); ++u)
                chain_of[u] = units[u].chain;
            runs.pairs_between(chain_of, &pairs);
        }
    }
    PathBoxIndex unit_index;
    if (!by_runs)
        unit_index.build(boxes, 2.0 * pt);
    UnitShow show_p;
    UnitShow show_q;
    // Each run segment of a pair, with the segments about it.
    auto mark = [marks](const UnitPlace& unit) {
        if (unit.segment < 0)
            return;
        std::vector<char>& m = (*marks)[unit.edge];
        m.resize(static_cast<std::size_t>(unit.count), 0);
        const int32_t lo = std::max(0, unit.segment - kMarkedAbout);
        const int32_t hi = std::min(unit.count - 1, unit.segment + kMarkedAbout);
        std::fill(m.begin() + lo, m.begin() + hi + 1, 1);
    };
    bool met = false;
    auto visit = [&](std::size_t u, std::size_t v) {
        const auto i = static_cast<std::size_t>(units[u].chain);
        const auto j = static_cast<std::size_t>(units[v].chain);
        if (!(i < j) || !admits(i, j))
            return;
        mark(units[u]);
        mark(units[v]);
        met = met || pair_units(units[u], units[v], 0, scratch.get(), true, false, &show_p, &show_q) > 0;
    };
    if (by_runs) {
        for (const auto& [u, v] : pairs)
            visit(static_cast<std::size_t>(u), static_cast<std::size_t>(v));
    } else {
        for (std::size_t u = 0; u < units.size(); ++u) {
            unit_index.query(boxes[u], &found);
            for (const int32_t k : found)
                visit(u, static_cast<std::size_t>(k));
        }
    }
    return met ? ChainsMeet::AtMarked : ChainsMeet::Apart;
}

bool chains_hold_runs(const PathList* chains)
{
    for (const PathNode* n = path_list_first(chains); n; n = n->next) {
        const auto* chain = static_cast<const PathChain*>(n->data);
        for (const PathNode* e = path_list_first(chain ? chain->edges : nullptr); e; e = e->next) {
            if (path_edge_is_run(static_cast<const PathEdge*>(e->data)))
                return true;
        }
    }
    return false;
}

}  // namespace

void path_region_resolve_hits(PathList* chains)
{
    if (!chains)
        return;
    // Chains holding runs are searched segment by segment first, each
    // segment read as the record it explodes into. Where they meet, the
    // passes below read records: the hits are dropped, the runs exploded and
    // the records searched again. Chains apart (the holes of a plate grown
    // or shrunk short of one another) keep their runs: the passes meet no
    // hit and read no edge but each chain's first and last, records as
    // every offset result's are.
    bool searched = false;
    if (chains_hold_runs(chains)) {
        RunMarks marks;
        const ChainsMeet met = chains_meet_by_segment(chains, &marks);
        for (PathNode* n = chains->head; n; n = n->next)
            path_chain_clear_hits(static_cast<PathChain*>(n->data));
        bool whole = met == ChainsMeet::Somewhere;
        if (met == ChainsMeet::AtMarked) {
            // Only the segments beside another chain's become records; the
            // stretches between stay runs, which no hit can reach.
            for (PathNode* n = chains->head; n && !whole; n = n->next) {
                auto* chain = static_cast<PathChain*>(n->data);
                for (PathNode* e = path_list_first(chain->edges); e && !whole;) {
                    PathNode* next = e->next;
                    const auto at = marks.find(static_cast<const PathEdge*>(e->data));
                    if (at != marks.end()) {
                        // Taken out first: the run's place may be the new
                        // edges' once it is freed.
                        const std::vector<char> segments = std::move(at->second);
                        marks.erase(at);
                        whole = !path_edge_list_explode_run_segments(chain->edges, e, segments);
                    }
                    e = next;
                }
            }
        }
        if (whole) {
            for (PathNode* n = chains->head; n; n = n->next)
                path_chain_explode_runs(static_cast<PathChain*>(n->data));
        }
        searched = met == ChainsMeet::Apart;
        if (met == ChainsMeet::AtMarked && !whole) {
            // Where a hit falls on a run after all, every run is read as
            // its records.
            {
                // The records alone: no run segment lies beside another
                // chain's.
                EdgeOrderScope order(chains);
                find_hits(chains, false, false, true, false, true);
            }
            bool on_runs = false;
            for (PathNode* n = chains->head; n && !on_runs; n = n->next) {
                for (PathNode* h = path_list_first(static_cast<PathChain*>(n->data)->hits); h && !on_runs; h = h->next)
                    on_runs = path_edge_is_run(static_cast<const EdgeHit*>(h->data)->edge);
            }
            searched = !on_runs;
            if (on_runs) {
                for (PathNode* n = chains->head; n; n = n->next) {
                    auto* chain = static_cast<PathChain*>(n->data);
                    path_chain_clear_hits(chain);
                    path_chain_explode_runs(chain);
                }
            }
        }
    }
    EdgeOrderScope order(chains);
    if (!searched)
        find_hits(chains, false, false);
    std::unordered_map<const PathChain*, std::size_t> index;
    for (PathNode* n = chains->head; n; n = n->next)
        index.emplace(static_cast<const PathChain*>(n->data), index.size());
    for (PathNode* n = chains->head; n; n = n->next)
        join_stretches_round_start(static_cast<PathChain*>(n->data));
    for (PathNode* n = chains->head; n; n = n->next)
        drop_crossings_at_opposite_ends(static_cast<PathChain*>(n->data));
    for (PathNode* n = chains->head; n; n = n->next) {
        auto* chain = static_cast<PathChain*>(n->data);
        path_chain_clean_coincident_hits(chain);
        path_chain_clean_overlap_hits(chain);
        join_stretches_at_places(chain);
        class_same_stretches(chain, index);
        for (PathNode* h = path_list_first(chain->hits); h; h = h->next)
            path_hit_classify_region(h, nullptr);
    }
    std::unordered_map<const PathChain*, bool> holes;
    for (PathNode* n = chains->head; n; n = n->next)
        class_meeting_places(static_cast<PathChain*>(n->data), &holes);
    for (PathNode* n = chains->head; n; n = n->next)
        path_chain_add_end_hits(static_cast<PathChain*>(n->data));
    for (PathNode* n = chains->head; n; n = n->next)
        path_chain_drop_discarded(static_cast<PathChain*>(n->data), true);
}
