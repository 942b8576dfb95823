#include "core/geometry/path/region/PathRegionOffset.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathSegView.h"
#include "core/geometry/path/intersect/PathIntersect.h"
#include "core/geometry/path/region/PathBoxIndex.h"
#include "core/geometry/path/region/PathChainHits.h"
#include "core/geometry/path/region/PathChainMeasure.h"
#include "core/geometry/path/region/PathChainOffset.h"
#include "core/geometry/path/region/PathChainRepair.h"
#include "core/geometry/path/region/PathContain.h"
#include "core/geometry/path/region/PathOffsetArrangement.h"
#include "core/geometry/path/region/PathOffsetBands.h"
#include "core/geometry/path/region/PathRegionAssemble.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"

namespace {

void set_status(PathOffsetStatus* status, PathOffsetStatus value)
{
    if (status)
        *status = value;
}

void free_distance_data(void* data)
{
    path_mem_free(data);
}

bool same_point(const PathPoint& a, const PathPoint& b)
{
    const double pt = path_tol_point();
    return !(std::fabs(a.x - b.x) > pt) && !(std::fabs(a.y - b.y) > pt);
}

// Calls fn(const PathEdge*) on the edge, or on each line or arc a run
// explodes into, as its record; fn answers false to stop.
template <typename Fn>
void for_each_record(const PathEdge* edge, Fn fn)
{
    if (path_edge_is_run(edge)) {
        path_run_for_each_segment(edge, false, [&](PathSegmentEdge& segment) { return fn(segment.edge()); });
        return;
    }
    fn(edge);
}

bool add_line(PathChain* chain, const PathPoint& from, const PathPoint& to, bool at_back)
{
    PathObj* line = path_line_new(from, to);
    if (!line)
        return false;
    if (!path_chain_add_path(chain, line, 1, PATH_CORNER_UNKNOWN, at_back)) {
        path_free(line);
        return false;
    }
    return true;
}

double piece_distance(const PathList* piece_overrides, const PathChain* piece, double def)
{
    double d = def;
    path_offset_distance_in_list(piece_overrides, piece, def, &d);
    return std::fabs(d);
}

// Steps 2 to 4 of the finish for a list of chains (consumed): open chains
// freed after a closed source, else single-chain regions; closed chains
// nested into regions.
void regions_of(PathList* chains, bool source_closed, PathList* out, const PathChainAreas* areas = nullptr)
{
    PathList* closed = path_list_new();
    if (!closed) {
        path_list_free(chains, path_chain_free_data);
        return;
    }
    for (PathNode* n = path_list_first(chains); n; n = n->next) {
        auto* c = static_cast<PathChain*>(n->data);
        if (!c)
            continue;
        if (c->closed) {
            if (!path_list_append(closed, c))
                path_chain_free(c);
            continue;
        }
        if (source_closed) {
            path_chain_free(c);
            continue;
        }
        PathRegion* region = path_region_of_chain(c);
        if (!region) {
            path_chain_free(c);
            continue;
        }
        if (!path_list_append(out, region))
            path_region_free(region);
    }
    path_list_delete(chains);
    path_chains_to_regions(closed, out, areas);
    path_list_delete(closed);
}

// The region finish of a lone chain done in place: edges of no parameter
// span dropped, closed when the ends lie within the gap, the origin kept;
// false (the chain freed) for a closed chain without area. The area its
// making told (in `known`, optional) stands while no edge is dropped.
bool settle_single(PathChain* chain, PathChainAreas* areas, const PathChainAreas* known = nullptr)
{
    bool dropped = false;
    const double base = path_tol_base();
    const double pt = path_tol_point();
    PathNode* n = path_list_first(chain->edges);
    while (n) {
        PathNode* next = n->next;
        auto* e = static_cast<PathEdge*>(n->data);
        if (!e || !e->path || !(e->path->end.t - e->path->start.t > base)) {
            path_list_remove_node(chain->edges, n);
            path_edge_free(e);
            dropped = true;
        }
        n = next;
    }
    if (!chain->edges || chain->edges->count == 0) {
        path_chain_free(chain);
        return false;
    }
    path_chain_clear_hits(chain);
    path_chain_update_box(chain);
    PathPoint s{};
    PathPoint e{};
    const bool ends = path_chain_start_point(chain, &s) && path_chain_end_point(chain, &e);
    const bool closed = ends && !(std::hypot(s.x - e.x, s.y - e.y) > path_gap_factor() * pt);
    chain->flags &= ~PATH_CHAIN_JOINTS_DONE;
    path_chain_update_closed(chain);
    if (closed)
        chain->closed = 1;
    if (!closed)
        return true;
    const auto told = known && !dropped ? known->find(chain) : PathChainAreas::const_iterator{};
    const double area = known && !dropped && told != known->end() ? told->second : path_chain_signed_area(chain);
    if (!(std::fabs(area) > pt)) {
        path_chain_free(chain);
        return false;
    }
    (*areas)[chain] = area;
    return true;
}

// How much nearer than the distance every point of an offset piece must lie
// to the input, in point tolerances, for the piece to be dropped before it
// is cut: far more than the rounding of the winding count.
constexpr double kSwallowedMargin = 4.0;
// Most input edges the search for a nearer one looks at per piece: a tail
// is found near its first few, while proving a kept piece no nearer than
// the distance goes through every edge about its foot.
constexpr int32_t kSwallowedSearchEdges = 32;
// How far, relative to the area of the outline of its edges' bands, an
// offset with distances per edge may part from it and stand: both are made
// of the same lines and arcs, an offset made right parting by rounding
// alone, one whose joins went wrong by a hundredth of a percent or more.
constexpr double kBandsAreaAgreement = 1e-7;
// Points along each edge of an offset with distances per edge that are
// checked against the outline of its bands: its start and its middle (the
// check's corners rounded by the smaller distance end square where those of
// the bands do past a quarter turn, which points nearer the ends meet).
constexpr int32_t kBandsChecksPerEdge = 2;

// The bands over their input edges of offset pieces left out of the
// winding count: a band is the rectangle from the input edge out to the
// piece, its offset.
class LeftOutBands {
public:
    // The band from the input edge a-b out to the piece p-q.
    void add(const PathPoint& a, const PathPoint& b, const PathPoint& p, const PathPoint& q)
    {
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        const double height = std::hypot(p.x - a.x, p.y - a.y);
        if (!(length > 0.0) || !(height > 0.0))
            return;
        bands_.push_back(Band{a, PathPoint{(b.x - a.x) / length, (b.y - a.y) / length}, length,
                              PathPoint{(p.x - a.x) / height, (p.y - a.y) / height}, height});
        PathBox box{a.x, a.y, a.x, a.y};
        for (const PathPoint& c : {b, p, q}) {
            box.xmin = std::min(box.xmin, c.x);
            box.ymin = std::min(box.ymin, c.y);
            box.xmax = std::max(box.xmax, c.x);
            box.ymax = std::max(box.ymax, c.y);
        }
        boxes_.push_back(box);
    }
    bool empty() const { return bands_.empty(); }
    void finish() { index_.build(boxes_); }
    // Whether the point lies in a band, its sides counted.
    bool holds(const PathPoint& x)
    {
        index_.query(PathBox{x.x, x.y, x.x, x.y}, &found_);
        for (int32_t i : found_) {
            const Band& band = bands_[static_cast<std::size_t>(i)];
            const double dx = x.x - band.a.x;
            const double dy = x.y - band.a.y;
            const double along = dx * band.t.x + dy * band.t.y;
            const double out = dx * band.n.x + dy * band.n.y;
            if (along >= 0.0 && along <= band.length && out >= 0.0 && out <= band.height)
                return true;
        }
        return false;
    }

private:
    struct Band {
        PathPoint a;  // start of the input edge
        PathPoint t;  // along the edge
        double length;
        PathPoint n;  // out towards the piece
        double height;
    };
    std::vector<Band> bands_;
    std::vector<PathBox> boxes_;
    PathBoxTree index_;
    std::vector<int32_t> found_;
};

// Drops the offset pieces of one straight edge that lie wholly nearer than
// the distance to the input (the tails that a finely sampled outline makes
// by the thousand where it bends tighter than the distance, each crossing
// many others): no part of them can be kept, and cutting them against every
// piece they cross costs more than all the rest. Only for the winding count:
// such a piece and its joins through the input corners bound a band over its
// own input edge, all nearer than the distance, so the count is the same
// without it wherever a part could be kept, the band itself aside. The
// distance to the input moves no faster than the point along the piece: a
// piece lies wholly nearer when its middle lies nearer by more than half its
// length. At least one piece
// is left. Under the caller's nearest-point scope of the chain. Answers
// whether any piece went; the bands of those that went go into *bands.
bool drop_swallowed_pieces(const PathChain* chain, double distance, PathList* pieces, LeftOutBands* bands)
{
    const double reach = distance - kSwallowedMargin * path_tol_point();
    if (!(reach > 0.0) || !pieces || pieces->count < 2)
        return false;
    // Each piece's ends and the input corners the count joins them through
    // (back along the normal by the distance), and whether it is one line.
    struct Ends {
        PathNode* node;
        PathPoint start, end, start_corner, end_corner;
        bool line, known;
    };
    std::vector<Ends> ends;
    ends.reserve(static_cast<std::size_t>(pieces->count));
    for (PathNode* n = path_list_first(pieces); n; n = n->next) {
        Ends e{n, {}, {}, {}, {}, false, false};
        const auto* piece = static_cast<const PathChain*>(n->data);
        if (piece && piece->edges && piece->edges->count == 1) {
            const auto* edge = static_cast<const PathEdge*>(piece->edges->head->data);
            e.line = path_edge_usable(edge) && edge->path->kind == PATH_LINE && path_edge_start_point(edge, &e.start) &&
                     path_edge_end_point(edge, &e.end);
        }
        ends.push_back(e);
    }
    auto corners_of = [&](Ends* e) {
        if (e->known)
            return;
        e->known = true;
        PathPoint ts{};
        PathPoint te{};
        const auto* piece = static_cast<const PathChain*>(e->node->data);
        if (e->line) {
            ts = PathPoint{e->end.x - e->start.x, e->end.y - e->start.y};
            te = ts;
        } else if (!piece || !path_chain_start_eval(piece, &e->start, &ts) ||
                   !path_chain_end_eval(piece, &e->end, &te)) {
            e->known = false;
            return;
        }
        if (!path_vec_unit(ts, &ts) || !path_vec_unit(te, &te)) {
            e->known = false;
            return;
        }
        e->start_corner = PathPoint{e->start.x - distance * ts.y, e->start.y + distance * ts.x};
        e->end_corner = PathPoint{e->end.x - distance * te.y, e->end.y + distance * te.x};
    };
    const double pt = path_tol_point();
    auto same = [&](const PathPoint& u, const PathPoint& v) {
        const double dx = u.x - v.x;
        const double dy = u.y - v.y;
        return !(dx * dx + dy * dy > pt * pt);
    };
    // Without the piece the count joins its neighbours through their own
    // corners, straight: the band it leaves out is its own only where its
    // ends share their corners with the neighbours' and these are corners of
    // the input. A piece of a swallow-tail that runs back against its input
    // is joined through points on its other side, twice the distance from
    // the input, and one left out there changes the count beyond the offset.
    // A piece's two corners lie both on the input or both off it, so one
    // corner tells for a row of pieces sharing theirs.
    const std::size_t count = ends.size();
    std::vector<char> candidate(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        Ends& e = ends[i];
        if (!e.line)
            continue;
        Ends& before = ends[i == 0 ? count - 1 : i - 1];
        Ends& after = ends[i + 1 == count ? 0 : i + 1];
        corners_of(&before);
        corners_of(&e);
        corners_of(&after);
        if (!e.known || !before.known || !after.known || !same(before.end_corner, e.start_corner) ||
            !same(e.end_corner, after.start_corner))
            continue;
        // Undecided within the search's budget: kept.
        const PathPoint m{0.5 * (e.start.x + e.end.x), 0.5 * (e.start.y + e.end.y)};
        const double half = 0.5 * std::hypot(e.end.x - e.start.x, e.end.y - e.start.y);
        candidate[i] = path_offset_nearer_than(chain, m, reach - half, kSwallowedSearchEdges).value_or(false);
    }
    std::vector<std::size_t> doomed;
    for (std::size_t i = 0; i < count;) {
        if (!candidate[i]) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < count && candidate[j])
            ++j;
        if (path_offset_nearer_than(chain, ends[i].start_corner, pt, kSwallowedSearchEdges).value_or(false)) {
            for (std::size_t k = i; k < j; ++k)
                doomed.push_back(k);
        }
        i = j;
    }
    if (doomed.empty() || doomed.size() >= static_cast<std::size_t>(pieces->count))
        return false;
    for (const std::size_t i : doomed) {
        const Ends& e = ends[i];
        bands->add(e.start_corner, e.end_corner, e.start, e.end);
        path_chain_free(static_cast<PathChain*>(e.node->data));
        path_list_remove_node(pieces, e.node);
    }
    return true;
}

thread_local PathSwallowedPieces g_swallowed = PathSwallowedPieces::DroppedOrCounted;
// The form the winding count's attempts ask of the raw offset: its stages
// read runs in place.
thread_local PathPieceForm g_piece_form = PathPieceForm::Runs;
thread_local int32_t g_counts_dropping = 0;

// The pieces resolved by the winding count, the swallowed ones dropped
// first where `drop` says so (*dropped tells whether any went): one
// nearest-point index of the input serves both. Pieces meeting at a concave
// corner are joined at their crossing where the count's answer there is
// sure, so that it counts only the crossings left.
//
// Without a dropped piece the curve winds once less over its band, so parts
// of other pieces crossing the band (the tails of the other side of a
// tooth's bend) can count as bounding there: left in, they end open on the
// dropped piece and the attempt fails. No part of the offset lies in a band
// (a point of it lies within the distance of the band's input edge, and
// near its outer side within less than the margin of the piece, which lies
// nearer than the distance by the margin), and the count is asked to leave
// out the parts there.
bool resolve_by_winding(const PathChain* chain, double distance, PathList* pieces, bool drop, bool* dropped)
{
    PathOffsetNearestScope nearest(chain);
    LeftOutBands bands;
    const bool went = drop && drop_swallowed_pieces(chain, distance, pieces, &bands);
    if (dropped)
        *dropped = went;
    if (went)
        ++g_counts_dropping;
    path_offset_trim_concave_joins(pieces, distance);
    if (bands.empty())
        return path_offset_resolve_hits_by_winding(chain, distance, pieces);
    bands.finish();
    const std::function<bool(const PathPoint&)> uncounted = [&](const PathPoint& p) { return bands.holds(p); };
    return path_offset_resolve_hits_by_winding(chain, distance, pieces, &uncounted);
}

// The corner joining two pieces, an arc or (sharp and bevelled styles) the
// straight edges of its corner points, appended to the chain; the arc is
// taken over. A straight edge between the ends when there is no arc.
void add_corner(PathChain* chain, PathObj* arc, const PathPoint& from, const PathPoint& to, const OffsetSpec* options)
{
    if (!arc) {
        if (!same_point(from, to))
            add_line(chain, from, to, true);
        return;
    }
    const int32_t mode = options ? options->corner_mode : 0;
    if (mode == 0) {
        if (!path_chain_add_path(chain, arc, 1, PATH_CORNER_UNKNOWN, true))
            path_free(arc);
        return;
    }
    PathPoint pts[4];
    const int32_t k = path_arc_corner_points(arc, mode == 1 ? 3 : 4, pts);
    path_free(arc);
    for (int32_t i = 0; i + 1 < k; ++i)
        add_line(chain, pts[i], pts[i + 1], true);
}

// Where along the edge a parameter of its path lies (growing in the edge's
// direction).
double along(const PathEdge* e, const PathParam& p)
{
    return e->direction == -1 ? -p.t : p.t;
}

// The crossing of the edge with the circle about `centre` of radius `r`
// that lies last along the edge (`last`) or first; none when they do not
// cross within the edge.
std::optional<PathParam> circle_crossing(const PathEdge* e, const PathPoint& centre, double r, bool last)
{
    if (!path_edge_usable(e))
        return std::nullopt;
    PathObj* circle = path_circle_new(centre, r);
    if (!circle)
        return std::nullopt;
    PathHit rows[2];
    const int32_t k = path_intersect_rows(e->path, circle, rows);
    path_free(circle);
    std::optional<PathParam> best;
    for (int32_t i = 0; i < k; ++i) {
        if (rows[i].order < 1)
            continue;
        if (!best || (last ? along(e, rows[i].p1) > along(e, *best) : along(e, rows[i].p1) < along(e, *best)))
            best = rows[i].p1;
    }
    return best;
}

// Whether cutting the piece at the parameter of the edge at the node would
// leave nothing of it.
bool cut_empties(const PathChain* chain, const PathNode* node, const PathParam& p, bool at_end)
{
    const auto* e = static_cast<const PathEdge*>(node->data);
    const PathParam keep = at_end ? path_edge_start_param_of(e) : path_edge_end_param_of(e);
    return (at_end ? node == chain->edges->head : node == chain->edges->tail) &&
           !(std::fabs(keep.t - p.t) > path_tol_base());
}

// The piece ends at the parameter of the edge at the node: the edges after
// it are freed (before it, for the start).
void cut_piece(PathChain* chain, PathNode* node, const PathParam& p, bool at_end)
{
    auto* e = static_cast<PathEdge*>(node->data);
    PathNode* n = at_end ? node->next : node->prev;
    while (n) {
        PathNode* next = at_end ? n->next : n->prev;
        path_edge_free(static_cast<PathEdge*>(n->data));
        path_list_remove_node(chain->edges, n);
        n = next;
    }
    const PathParam keep = at_end ? path_edge_start_param_of(e) : path_edge_end_param_of(e);
    if (!(std::fabs(keep.t - p.t) > path_tol_base())) {
        path_edge_free(e);
        path_list_remove_node(chain->edges, node);
    } else if (at_end) {
        path_edge_set_range(e, nullptr, &p);
    } else {
        path_edge_set_range(e, &p, nullptr);
    }
    path_chain_update_box(chain);
}

// Where a piece leaves the circle about the corner (its end lies inside):
// the edge, its parameter and the point.
struct CircleCut {
    PathNode* node = nullptr;
    PathParam param{};
    PathPoint point{};
};

// The cut where the piece leaves the circle about the corner of radius r:
// walking back from its end (`at_end`) or on from its start to the first
// edge that crosses the circle. None when no edge does or the cut would
// leave nothing of the piece; `crossed`, when given, tells which.
std::optional<CircleCut> find_circle_cut(const PathChain* chain, const PathPoint& centre, double r, bool at_end,
                                         bool* crossed = nullptr)
{
    for (PathNode* n = at_end ? chain->edges->tail : chain->edges->head; n; n = at_end ? n->prev : n->next) {
        const auto* e = static_cast<const PathEdge*>(n->data);
        const std::optional<PathParam> p = circle_crossing(e, centre, r, at_end);
        if (!p)
            continue;
        if (crossed)
            *crossed = true;
        CircleCut cut{n, *p, {}};
        if (cut_empties(chain, n, *p, at_end) || !path_edge_point_at(e, *p, &cut.point))
            return std::nullopt;
        return cut;
    }
    return std::nullopt;
}

// Frees the piece's edges, leaving it empty.
void drop_edges(PathChain* piece)
{
    while (piece->edges->head) {
        path_edge_free(static_cast<PathEdge*>(piece->edges->head->data));
        path_list_remove_node(piece->edges, piece->edges->head);
    }
}

// The node before (`back`) or after the node in its list, going on from the
// list's end to its other end where `ring` (the list) is given.
PathNode* step_over(const PathNode* n, bool back, const PathList* ring)
{
    PathNode* m = back ? n->prev : n->next;
    if (!m && ring)
        m = back ? ring->tail : ring->head;
    return m;
}

// Cuts the piece where it leaves the circle (find_circle_cut). A piece no
// edge of which crosses the circle lies inside it: where `beyond` is given,
// the node of the piece it goes on from or into (before it for `at_end`,
// else after it), the search goes on there, and on past every further piece
// wholly inside the circle, up to `other` (the other piece of the join),
// round the pieces of `ring` where given; the pieces passed lose their
// edges, left empty. False (nothing changed) when there is no such cut.
bool cut_at_circle(PathChain* chain, const PathPoint& centre, double r, bool at_end, PathPoint* cut,
                   PathNode* beyond = nullptr, const PathChain* other = nullptr, const PathList* ring = nullptr)
{
    bool crossed = false;
    PathChain* at = chain;
    std::optional<CircleCut> c = find_circle_cut(chain, centre, r, at_end, &crossed);
    std::vector<PathChain*> passed;
    for (PathNode* n = beyond; !c && !crossed && n; n = step_over(n, at_end, ring)) {
        auto* piece = static_cast<PathChain*>(n->data);
        if (!piece || piece == chain || piece == other)
            break;
        if (!piece->edges || piece->edges->count == 0)
            continue;
        passed.push_back(at);
        at = piece;
        c = find_circle_cut(piece, centre, r, at_end, &crossed);
        // A piece wholly outside the circle ends the search.
        PathPoint p{};
        if (!c && !crossed && !(path_chain_start_point(piece, &p) && std::hypot(p.x - centre.x, p.y - centre.y) < r))
            break;
    }
    if (!c)
        return false;
    for (PathChain* p : passed)
        drop_edges(p);
    cut_piece(at, c->node, c->param, at_end);
    *cut = c->point;
    return true;
}

// What a join of two pieces of one offset knows beside the pieces.
struct OffsetJoin {
    // The chain offset, turned so that the offset lies on its right, and its
    // distance; null where the pieces are joined on their own.
    const PathChain* input = nullptr;
    double distance = 0.0;
    // The nodes of the pieces before A and after B, the pieces they are
    // listed in going on from there; of a closed chain, A's start goes on
    // across the chain's start from the last piece where the start alone
    // parts them (at the same distance), and B's end into the first one.
    // Null for none.
    PathNode* before_a = nullptr;
    PathNode* after_b = nullptr;
    // The pieces' own distances (by piece_distance).
    const PathList* piece_overrides = nullptr;
    // The list of the pieces of a closed chain, which the searches across
    // pieces go round; null for an open one.
    const PathList* ring = nullptr;
};

// The arc about the centre from one point to the other, counter-clockwise
// (the input lies left of the offset, its band passed round to the left),
// where its middle lies at the distance from the input; else null.
PathObj* bridge_arc(const PathPoint& centre, const PathPoint& from, const PathPoint& to, const OffsetSpec* options,
                    const OffsetJoin& around)
{
    PathObj* arc = path_arc_new_centre(PathArcCentre{centre, from, to, 1});
    PathPoint middle{};
    if (!arc || !path_mid_point(arc, &middle) ||
        !path_offset_distance_ok_right(around.input, around.distance, options, middle)) {
        path_free(arc);
        return nullptr;
    }
    return arc;
}

// A's end and B's start, both inside the circle, cut where they leave it and
// bridged by its arc (or its corner points), taken only where the arc's
// middle lies at the distance from the input. False (nothing changed) where
// a cut is not found or the arc is not taken.
bool bridge_by_circle(PathChain* a, PathChain* b, const PathPoint& centre, double r, const OffsetSpec* options,
                      const OffsetJoin& around)
{
    const std::optional<CircleCut> ca = find_circle_cut(a, centre, r, true);
    const std::optional<CircleCut> cb = ca ? find_circle_cut(b, centre, r, false) : std::nullopt;
    if (!cb)
        return false;
    PathObj* arc = bridge_arc(centre, ca->point, cb->point, options, around);
    if (!arc)
        return false;
    cut_piece(a, ca->node, ca->param, true);
    cut_piece(b, cb->node, cb->param, false);
    add_corner(a, arc, ca->point, cb->point, options);
    return true;
}

// Joins A's end to B's start where input edges between their corners have
// no offset (an inward offset of an arc of a radius below the distance).
// Where those edges came with the piece of the larger distance, their band
// bounds the offset there, and its outline between the pieces is the
// circle of that distance about their other end, the corner of the piece
// of the smaller distance. Both pieces end inside it: each is cut where it
// leaves the circle, and an arc of the circle (or its corner points)
// bridges the cuts, taken only where its middle lies at the distance from
// the input (else the edges came with the other piece). Nothing changes
// where that does not hold, an end lies outside the circle or a cut is not
// found.
void join_across_lost_edges(PathChain* a, PathChain* b, double da, double db, const PathPoint& corner,
                            const PathPoint& other, const PathPoint& q, const PathPoint& s, const OffsetSpec* options,
                            const OffsetJoin& around)
{
    if (!around.input)
        return;
    const PathPoint centre = db > da ? corner : other;
    const double r = std::max(da, db);
    if (!(std::hypot(q.x - centre.x, q.y - centre.y) < r) || !(std::hypot(s.x - centre.x, s.y - centre.y) < r))
        return;
    bridge_by_circle(a, b, centre, r, options, around);
}

// Joins A's end to B's start at a concave corner of the offset (the turn to
// the right) where the joint is shared with another corner of the input
// whose edges' bands end there in a circle larger than both distances (two
// outlines touching at a corner): that circle bounds the offset about the
// joint, though neither piece makes a cap. Both pieces end inside it; each
// is cut where it leaves the circle, and an arc of the circle (or its corner
// points) bridges the cuts, taken only where its middle lies at the distance
// from the input. False (nothing changed) where that does not hold.
bool join_by_shared_circle(PathChain* a, PathChain* b, double da, double db, const OffsetSpec* options,
                           const OffsetJoin& around)
{
    if (!around.input || !a || !b || !a->edges || !b->edges || a->edges->count == 0 || b->edges->count == 0)
        return false;
    PathPoint q{};
    PathPoint s{};
    PathPoint t1{};
    PathPoint t2{};
    if (!path_chain_end_eval(a, &q, &t1) || !path_chain_start_eval(b, &s, &t2) || !path_vec_unit(t1, &t1) ||
        !path_vec_unit(t2, &t2) || !(t1.x * t2.y - t1.y * t2.x < -path_tol_base()))
        return false;
    const PathPoint corner{q.x - da * t1.y, q.y + da * t1.x};
    const PathPoint other{s.x - db * t2.y, s.y + db * t2.x};
    if (std::hypot(corner.x - other.x, corner.y - other.y) > path_gap_factor() * path_tol_point())
        return false;
    const double r = path_offset_round_end_at_right(around.input, around.distance, options, corner);
    if (!(r > std::max(da, db) + path_tol_point()) || !(std::hypot(q.x - corner.x, q.y - corner.y) < r) ||
        !(std::hypot(s.x - corner.x, s.y - corner.y) < r))
        return false;
    return bridge_by_circle(a, b, corner, r, options, around);
}

// Whether `ok` holds at points of the edge a quarter of its span apart, its
// ends included (false where one does not evaluate).
template <typename Ok>
bool every_point_of(const PathEdge* e, Ok ok)
{
    const PathParam from = path_edge_start_param_of(e);
    const PathParam to = path_edge_end_param_of(e);
    for (const double k : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        PathPoint p{};
        if (!path_edge_point_at(e, PathParam{from.t + k * (to.t - from.t), 0}, &p) || !ok(p))
            return false;
    }
    return true;
}

// The pieces of the run from `start` (its node, the run taking `first`
// before it) going back (`back`) or on that lie wholly inside the circle,
// and the first non-empty piece that does not; none where the run reaches
// `stop` or the list's end.
struct InsideRun {
    std::vector<PathChain*> inside;
    PathChain* beyond = nullptr;
};
std::optional<InsideRun> run_inside(PathChain* first, PathNode* start, const PathPoint& centre, double r, bool back,
                                    const PathChain* stop, const PathList* ring)
{
    InsideRun run{{first}, nullptr};
    for (PathNode* n = start; n; n = step_over(n, back, ring)) {
        auto* piece = static_cast<PathChain*>(n->data);
        if (!piece || piece == first || piece == stop)
            return std::nullopt;
        if (!piece->edges || piece->edges->count == 0)
            continue;
        bool crossed = false;
        PathPoint p{};
        if (find_circle_cut(piece, centre, r, true, &crossed) || crossed || !path_chain_start_point(piece, &p) ||
            !(std::hypot(p.x - centre.x, p.y - centre.y) < r)) {
            run.beyond = piece;
            return run;
        }
        run.inside.push_back(piece);
    }
    return std::nullopt;
}

// Whether the piece ends (`at_end`) or starts on the circle of its own
// distance about its corner there, tangent to it: that circle, through the
// point.
struct EndCircle {
    PathPoint centre;
    double r;
    PathPoint point;
};
std::optional<EndCircle> end_circle(const PathChain* piece, bool at_end, const PathPoint& corner)
{
    PathPoint p{};
    PathPoint u{};
    if (!(at_end ? path_chain_end_eval(piece, &p, &u) : path_chain_start_eval(piece, &p, &u)) || !path_vec_unit(u, &u))
        return std::nullopt;
    const double r = std::hypot(p.x - corner.x, p.y - corner.y);
    if (std::hypot(p.x - r * u.y - corner.x, p.y + r * u.x - corner.y) > path_gap_factor() * path_tol_point())
        return std::nullopt;
    return EndCircle{corner, r, p};
}

// A's end gives way to two arcs, from `from` about the first centre to the
// circles' crossing and on about the second to `to`, the pieces of `run`
// emptied: the crossing right of the line from the first centre to the
// second, on the offset's side; each arc taken only where its middle lies
// at the distance from the input. False (nothing changed) where that does
// not hold.
bool bridge_two_circles(PathChain* a, const EndCircle& c1, const EndCircle& c2, const std::vector<PathChain*>& run,
                        const OffsetSpec* options, const OffsetJoin& around)
{
    const double pt = path_tol_point();
    const double dx = c2.centre.x - c1.centre.x;
    const double dy = c2.centre.y - c1.centre.y;
    const double apart = std::hypot(dx, dy);
    if (!(apart > pt) || !(apart < c1.r + c2.r) || !(apart > std::fabs(c1.r - c2.r)))
        return false;
    const double along_line = (apart * apart + c1.r * c1.r - c2.r * c2.r) / (2.0 * apart);
    const double off_line = std::sqrt(std::max(0.0, c1.r * c1.r - along_line * along_line));
    const PathPoint x{c1.centre.x + (along_line * dx + off_line * dy) / apart,
                      c1.centre.y + (along_line * dy - off_line * dx) / apart};
    PathObj* first_arc = bridge_arc(c1.centre, c1.point, x, options, around);
    PathObj* second_arc = first_arc ? bridge_arc(c2.centre, x, c2.point, options, around) : nullptr;
    if (!second_arc) {
        path_free(first_arc);
        return false;
    }
    for (PathChain* piece : run)
        drop_edges(piece);
    add_corner(a, first_arc, c1.point, x, options);
    add_corner(a, second_arc, x, c2.point, options);
    path_chain_update_box(a);
    return true;
}

// The corner of the piece at its start (`at_start`) or end, at its own
// distance.
std::optional<PathPoint> piece_corner(const PathChain* piece, bool at_start, double d)
{
    PathPoint p{};
    PathPoint u{};
    if (!(at_start ? path_chain_start_eval(piece, &p, &u) : path_chain_end_eval(piece, &p, &u)) ||
        !path_vec_unit(u, &u))
        return std::nullopt;
    return PathPoint{p.x - d * u.y, p.y + d * u.x};
}

// Joins A's end to B's start where the piece of the smaller distance and
// the pieces beyond it, up to the first that does not lie wholly inside the
// circle of the larger distance about their corner, lie inside it: before
// A where B's distance `db` is the larger, after B where A's is. The piece
// beyond them ends (or starts) on the circle of its own distance about its
// corner there, larger than the distance of the piece next to it: the two
// circles cross beyond the run, which lies inside them and which the piece
// beyond does not cross, and the offset's outline between them is the one
// circle up to the crossing and the other on. The run gives way to the two
// arcs (or their corner points), taken only where the middle of each lies
// at the distance from the input. False (nothing changed) where that does
// not hold.
bool join_by_two_circles(PathChain* a, PathChain* b, const PathPoint& corner, double da, double db, const PathPoint& q,
                         const PathPoint& s, const OffsetSpec* options, const OffsetJoin& around)
{
    if (!around.input)
        return false;
    const bool back = db > da;
    const double big = std::max(da, db);
    const std::optional<InsideRun> run = back ? run_inside(a, around.before_a, corner, big, true, b, around.ring)
                                              : run_inside(b, around.after_b, corner, big, false, a, around.ring);
    if (!run || !run->beyond)
        return false;
    // The piece of the run next to the one beyond it, its corner there, and
    // the circle of the one beyond about it.
    PathChain* next_in = run->inside.back();
    const double d_next =
        run->inside.size() == 1 ? std::min(da, db) : piece_distance(around.piece_overrides, next_in, around.distance);
    const std::optional<PathPoint> far_corner = piece_corner(next_in, back, d_next);
    const std::optional<EndCircle> far = far_corner ? end_circle(run->beyond, back, *far_corner) : std::nullopt;
    bool crossed = false;
    if (!far || !(far->r > d_next + path_tol_point()) || find_circle_cut(back ? a : b, corner, big, true, &crossed) ||
        crossed || find_circle_cut(run->beyond, corner, big, true, &crossed) || crossed)
        return false;
    // The run lies inside the two circles: their outline passes over it.
    const double pt = path_tol_point();
    for (const PathChain* piece : run->inside) {
        for (PathNode* n = path_list_first(piece->edges); n; n = n->next) {
            if (!every_point_of(static_cast<const PathEdge*>(n->data), [&](const PathPoint& p) {
                    return std::hypot(p.x - corner.x, p.y - corner.y) < big + pt ||
                           std::hypot(p.x - far->centre.x, p.y - far->centre.y) < far->r + pt;
                }))
                return false;
        }
    }
    const EndCircle near{corner, big, back ? s : q};
    return back ? bridge_two_circles(a, *far, near, run->inside, options, around)
                : bridge_two_circles(a, near, *far, run->inside, options, around);
}

// Joins A's end to B's start, of different distances a and b, where the
// offset is bounded by the band of each distance about its own edge: at a
// concave corner (the turn to the right), at a convex one of less than a
// quarter turn, and at a step in the distance along a smooth run. Where the
// end edges cross, both are cut at the crossing; where they do not (at a
// concave corner, a turn too small for the step in the distance), the
// piece of the smaller distance is cut where it meets the circle of the
// larger distance about the corner, and an arc of that circle (or its
// corner points) bridges to the other piece, tangent to it. Pieces that do
// not share the corner are left to join_across_lost_edges; nothing changes
// where the cut is not found.
void join_by_cap(PathChain* a, PathChain* b, double da, double db, const PathPoint& q, const PathPoint& t1,
                 const PathPoint& s, const PathPoint& t2, const OffsetSpec* options, const OffsetJoin& around)
{
    const PathPoint corner{q.x - da * t1.y, q.y + da * t1.x};
    const PathPoint other{s.x - db * t2.y, s.y + db * t2.x};
    if (std::hypot(corner.x - other.x, corner.y - other.y) > path_gap_factor() * path_tol_point()) {
        join_across_lost_edges(a, b, da, db, corner, other, q, s, options, around);
        return;
    }
    auto* ea = static_cast<PathEdge*>(a->edges->tail->data);
    auto* eb = static_cast<PathEdge*>(b->edges->head->data);
    if (path_edge_usable(ea) && path_edge_usable(eb)) {
        PathHit rows[2];
        const int32_t k = path_intersect_rows(ea->path, eb->path, rows);
        int32_t best = -1;
        double nearest = 0.0;
        for (int32_t i = 0; i < k; ++i) {
            const double r = std::hypot(rows[i].point.x - corner.x, rows[i].point.y - corner.y);
            if (rows[i].order >= 1 && (best < 0 || r < nearest)) {
                best = i;
                nearest = r;
            }
        }
        if (best >= 0) {
            if (cut_empties(a, a->edges->tail, rows[best].p1, true) ||
                cut_empties(b, b->edges->head, rows[best].p2, false))
                return;
            cut_piece(a, a->edges->tail, rows[best].p1, true);
            cut_piece(b, b->edges->head, rows[best].p2, false);
            PathPoint e{};
            PathPoint f{};
            if (path_chain_end_point(a, &e) && path_chain_start_point(b, &f) && !same_point(e, f))
                add_line(a, e, f, true);
            return;
        }
    }
    // A piece wholly inside the circle left empty takes the bridge, which
    // then begins where the piece before it ends (or ends where the piece
    // after it begins).
    PathPoint cut{};
    if (db > da) {
        if (!cut_at_circle(a, corner, db, true, &cut, around.before_a, b, around.ring)) {
            join_by_two_circles(a, b, corner, da, db, q, s, options, around);
            return;
        }
        add_corner(a, path_arc_new_tangent_end(cut, s, t2), cut, s, options);
        return;
    }
    if (!cut_at_circle(b, corner, da, false, &cut, around.after_b, a, around.ring)) {
        join_by_two_circles(a, b, corner, da, db, q, s, options, around);
        return;
    }
    add_corner(b->edges->count == 0 ? b : a, path_arc_new_tangent(q, t1, cut), q, cut, options);
}

// path_offset_join_pieces; with `all_to_a` every edge it makes goes to the
// end of A, none before B.
void join_pieces(PathChain* a, PathChain* b, double da, double db, const OffsetSpec* options, bool all_to_a,
                 const OffsetJoin& around = {});

}  // namespace

EdgeDistance* path_offset_distance_of(const OffsetSpec* options, const void* key, double distance, double* out)
{
    return path_offset_distance_in_list(options ? options->distances : nullptr, key, distance, out);
}

double path_offset_max_distance(double distance, const OffsetSpec* options)
{
    return path_offset_max_in_list(distance, options ? options->distances : nullptr);
}

EdgeDistance* path_offset_spec_add(const PathEdge* key, const PathPoint* point, double distance, PathList* list)
{
    return path_edge_distance_add(list, key, point, distance);
}

void path_offset_join_pieces(PathChain* a, PathChain* b, double da, double db, const OffsetSpec* options)
{
    join_pieces(a, b, da, db, options, false);
}

namespace {

void join_pieces(PathChain* a, PathChain* b, double da, double db, const OffsetSpec* options, bool all_to_a,
                 const OffsetJoin& around)
{
    if (!a || !b || !a->edges || !b->edges || a->edges->count == 0 || b->edges->count == 0)
        return;
    const double pt = path_tol_point();
    const double base = path_tol_base();
    if (!(std::fabs(da - db) > pt))
        return;
    PathPoint q{};
    PathPoint s{};
    PathPoint t1{};
    PathPoint t2{};
    if (!path_chain_end_eval(a, &q, &t1) || !path_chain_start_eval(b, &s, &t2))
        return;
    if (same_point(q, s))
        return;
    if (!path_vec_unit(t1, &t1) || !path_vec_unit(t2, &t2))
        return;
    if (!(std::fabs(t1.x * t2.y - t2.x * t1.y) > base)) {
        // Parallel ends. A step in the distance along a straight run: the
        // band of the larger distance rounds its end over the step. Ends
        // turned back on each other: a straight edge bridges them.
        if (t1.x * t2.x + t1.y * t2.y > 0.0)
            join_by_cap(a, b, std::fabs(da), std::fabs(db), q, t1, s, t2, options, around);
        else
            add_line(a, q, s, true);
        return;
    }
    // The corner is a circle of the smaller distance touching both offset
    // lines, from P3 on A's line to P4 on B's; where there is none, the
    // piece of the larger distance rounds its end instead.
    const std::optional<PathSmallerCorner> c = path_offset_smaller_corner(q, t1, s, t2, da, db);
    if (!c) {
        join_by_cap(a, b, std::fabs(da), std::fabs(db), q, t1, s, t2, options, around);
        return;
    }
    if (c->la > base)
        add_line(a, q, c->p3, true);
    add_corner(a,
               std::fabs(db) > std::fabs(da) ? path_arc_new_tangent(c->p3, t1, c->p4)
                                             : path_arc_new_tangent_end(c->p3, c->p4, t2),
               c->p3, c->p4, options);
    if (c->lb > base)
        add_line(all_to_a ? a : b, c->p4, s, all_to_a);
}

}  // namespace

namespace {

// How an attempt decides which parts of the offset pieces to keep.
enum class Resolve {
    Senses,   // crossing senses, probes where they cannot tell
    Probes,   // a distance probe in every part
    Winding,  // the winding number of the raw offset beside every part
    // The same over every raw piece: none dropped as swallowed first.
    WindingEveryPiece,
};

// Whether the raw offset's winding number can decide the chain's offset: a
// closed chain of straight edges (or runs of them) at one distance.
bool winding_applies(const PathChain* chain, const OffsetSpec* options)
{
    return chain->closed && !(options && options->distances && options->distances->count > 0) &&
           path_chain_of_straight_edges(chain);
}

// Whether the chain's runs can stay whole through the winding attempt: its
// stages read them segment by segment as the edges they explode into, and
// with round corners nothing there walks the chain's edges one by one. The
// closed flag is brought up to date where the chain holds runs.
bool runs_stay_whole(PathChain* chain, const OffsetSpec* options)
{
    if (options && options->corner_mode != 0)
        return false;
    bool runs = false;
    for (PathNode* n = path_list_first(chain->edges); n && !runs; n = n->next) {
        const auto* e = static_cast<const PathEdge*>(n->data);
        runs = path_edge_usable(e) && e->path->kind == PATH_POLYLINE;
    }
    if (!runs)
        return false;
    path_chain_update_closed(chain);
    return winding_applies(chain, options);
}

// Whether the point lies within the point tolerance of the distance (its
// magnitude) from the chain.
bool near_the_distance(const PathChain* chain, double distance, const PathPoint& p)
{
    EdgeMark mark{nullptr, PathParam{0.0, 0}};
    PathPoint foot{};
    return path_offset_nearest_point(chain, p, true, &mark, &foot) &&
           !(std::fabs(std::hypot(p.x - foot.x, p.y - foot.y) - std::fabs(distance)) > path_tol_point());
}

// One offset of the chain into `out` (the largest distance not within the
// point tolerance of 0), with its crossings resolved as `resolve` says;
// Failed when nothing could be appended (or the winding could not be read).
// With Resolve::Winding, *dropped (optional) tells whether pieces were
// dropped as swallowed. `known` (optional) receives the signed areas of the
// results kept that their making told.
PathOffsetStatus offset_attempt(PathChain* chain, double distance, const OffsetSpec* options, double largest,
                                PathList* out, Resolve resolve, bool* dropped = nullptr,
                                PathChainAreas* known = nullptr)
{
    const double pt = path_tol_point();
    const bool reversed = largest < 0.0;
    if (reversed)
        path_chain_reverse(chain);
    const double d = std::fabs(distance);
    const PathList* overrides = options ? options->distances : nullptr;
    PathList* copy_overrides = path_list_new();
    PathList* piece_overrides = path_list_new();
    // The winding count's stages read the pieces' runs in place; the senses
    // and the probes read records.
    const bool winding = resolve == Resolve::Winding || resolve == Resolve::WindingEveryPiece;
    // The areas of the closed results, read by the orientation test below.
    PathChainAreas areas;
    PathNode* before = out->tail;
    // A chain of straight edges at one distance with round corners is offset
    // in one pass over its raw offset where that lies in general position.
    // Where it makes nothing but cannot tell that nothing is right, the
    // pieces are made after all: they tell whether a shrinking offset was
    // lost.
    double arranged_area = 0.0;
    const PathArrangement arrangement =
        winding && chain->closed && !(overrides && overrides->count > 0) && (!options || options->corner_mode == 0)
            ? path_offset_by_arrangement(chain, d, pt, out, &areas, &arranged_area)
            : PathArrangement::Declined;
    const bool arranged =
        arrangement == PathArrangement::Empty || (arrangement == PathArrangement::Made && out->tail != before);
    PathList* offsets = arranged ? path_list_new()
                        : copy_overrides && piece_overrides
                            ? path_offset_raw_chains(chain, d, options, overrides, copy_overrides, piece_overrides,
                                                     winding ? g_piece_form : PathPieceForm::Records)
                            : nullptr;
    if (!offsets) {
        path_list_free(copy_overrides, free_distance_data);
        path_list_free(piece_overrides, free_distance_data);
        if (reversed)
            path_chain_reverse(chain);
        return PathOffsetStatus::Failed;
    }
    if (!arranged && overrides && overrides->count > 0 && offsets->count > 0) {
        // Pieces of different distances meet through a bridging corner.
        const OffsetJoin around{chain, d, nullptr, nullptr, piece_overrides, chain->closed ? offsets : nullptr};
        auto join = [&](PathChain* pa, PathChain* pb, bool all_to_a, const OffsetJoin& pair) {
            const double da = piece_distance(piece_overrides, pa, d);
            const double db = piece_distance(piece_overrides, pb, d);
            if (!join_by_shared_circle(pa, pb, da, db, options, pair))
                join_pieces(pa, pb, da, db, options, all_to_a, pair);
        };
        // The first and last pieces of a closed chain that its start alone
        // parts: the joins at their other ends go on across it.
        auto* head = static_cast<PathChain*>(offsets->head->data);
        auto* tail = static_cast<PathChain*>(offsets->tail->data);
        bool start_parts = false;
        if (chain->closed && offsets->count > 2) {
            PathPoint e{};
            PathPoint s{};
            start_parts =
                path_chain_end_point(tail, &e) && path_chain_start_point(head, &s) && same_point(e, s) &&
                !(std::fabs(piece_distance(piece_overrides, tail, d) - piece_distance(piece_overrides, head, d)) > pt);
        }
        for (PathNode* n = offsets->head; n && n->next; n = n->next) {
            auto* pa = static_cast<PathChain*>(n->data);
            auto* pb = static_cast<PathChain*>(n->next->data);
            OffsetJoin pair = around;
            pair.before_a = n->prev;
            pair.after_b = n->next->next;
            if (start_parts) {
                if (pa == head)
                    pair.before_a = offsets->tail;
                if (pb == tail)
                    pair.after_b = offsets->head;
            }
            join(pa, pb, false, pair);
        }
        if (chain->closed && offsets->count > 1) {
            auto* pa = static_cast<PathChain*>(offsets->tail->data);
            auto* pb = static_cast<PathChain*>(offsets->head->data);
            OffsetJoin pair = around;
            if (offsets->count > 2) {
                pair.before_a = offsets->tail->prev;
                pair.after_b = offsets->head->next;
            }
            // What the join would put before the first piece goes after the
            // last one: the offset's ends are read at the first piece's
            // start, which must stay on an offset edge, at its distance.
            join(pa, pb, true, pair);
        }
        // A piece the joins left empty (wholly inside a band, its bridge
        // nothing) goes.
        for (PathNode* e = offsets->head; e;) {
            PathNode* following = e->next;
            auto* piece = static_cast<PathChain*>(e->data);
            if (piece && (!piece->edges || piece->edges->count == 0)) {
                path_chain_free(piece);
                path_list_remove_node(offsets, e);
            }
            e = following;
        }
        PathNode* n = offsets->head;
        while (n && n->next) {
            auto* pa = static_cast<PathChain*>(n->data);
            auto* pb = static_cast<PathChain*>(n->next->data);
            PathPoint e{};
            PathPoint s{};
            if (path_chain_end_point(pa, &e) && path_chain_start_point(pb, &s) && same_point(e, s)) {
                path_chain_join(pa, pb);
                path_list_remove_node(offsets, n->next);
                path_chain_free(pb);
                continue;
            }
            n = n->next;
        }
    }
    if (!arranged && winding && !resolve_by_winding(chain, d, offsets, resolve == Resolve::Winding, dropped)) {
        path_list_free(offsets, path_chain_free_data);
        path_list_free(copy_overrides, free_distance_data);
        path_list_free(piece_overrides, free_distance_data);
        if (reversed)
            path_chain_reverse(chain);
        return PathOffsetStatus::Failed;
    }
    if (resolve == Resolve::Probes)
        path_offset_resolve_hits_by_probes(chain, d, options, offsets);
    else if (resolve == Resolve::Senses)
        path_offset_resolve_hits(chain, d, options, offsets);
    if (!arranged)
        path_offset_assemble(offsets, out, true, &areas);
    path_list_free(copy_overrides, free_distance_data);
    path_list_free(piece_overrides, free_distance_data);
    if (reversed)
        path_chain_reverse(chain);

    PathChain* origin = chain->origin ? chain->origin : chain;
    const bool overrides_given = overrides && overrides->count > 0;
    const bool checks_every_edge = overrides_given && (!options || options->corner_mode == 0);
    int32_t dropped_open = 0;
    int32_t kept = 0;
    bool unassembled = false;
    PathOffsetNearestScope nearest(chain);
    // Where the offset eats into the chain's inside, every part of it turns
    // as the chain does (a shrinking outline never gains a hole); a part
    // turning the other way is the inverted leftover of a part that vanished.
    const int32_t source_turn = !chain->closed ? 2
                                : arranged     ? path_area_orientation(reversed ? -arranged_area : arranged_area)
                                               : path_chain_orientation(chain);
    const bool shrinks = (source_turn == 0 && distance < 0.0) || (source_turn == 1 && distance > 0.0);
    PathNode* n = before ? before->next : out->head;
    while (n) {
        PathNode* next = n->next;
        auto* r = static_cast<PathChain*>(n->data);
        bool keep = r != nullptr;
        if (keep && chain->closed && !r->closed) {
            // A closed source gives closed results only. Pieces that did not
            // close into one are a failure when they are more than leftovers:
            // longer than the distance, or all there is.
            ++dropped_open;
            if (path_chain_length_between(r, nullptr, nullptr) > std::fabs(largest))
                unassembled = true;
            keep = false;
        }
        if (keep) {
            PathPoint p{};
            keep = path_chain_start_point(r, &p) && path_offset_distance_ok(chain, distance, options, p);
            // The offset's points lie within the point tolerance of the
            // distance, but the distance check holds a point whose foot is a
            // joint of the chain to the base tolerance. Grown by twice its
            // size, a finely sampled outline's round joins are kept as their
            // chords, nearer to their joints than the distance by more than
            // that, and a result starting on one was dropped, the offset
            // lost: with one distance and round corners, a start within the
            // point tolerance of the distance stands.
            if (!keep && !overrides_given && (!options || options->corner_mode == 0))
                keep = path_chain_start_point(r, &p) && near_the_distance(chain, distance, p);
            // With sharp or bevelled corners the start may lie on a corner's
            // straight edges, farther than the distance: the result stands
            // when the middle of one of its edges lies at the distance.
            for (PathNode* e = keep || !options || options->corner_mode == 0 ? nullptr : path_list_first(r->edges);
                 e && !keep; e = e->next) {
                keep = path_edge_mid_point(static_cast<const PathEdge*>(e->data), &p) &&
                       path_offset_distance_ok(chain, distance, options, p);
            }
        }
        if (keep && checks_every_edge) {
            // With distances per edge, joins and crossings the pieces could
            // not make right can close a loop through the inside of the
            // offset: a result with the middle of an edge inside a band is
            // no part of it, and the offset is not made.
            for (PathNode* e = path_list_first(r->edges); e && keep; e = e->next) {
                PathPoint p{};
                keep = !path_edge_mid_point(static_cast<const PathEdge*>(e->data), &p) ||
                       !path_offset_inside_bands(chain, distance, options, p);
            }
            unassembled = unassembled || !keep;
        }
        if (keep && shrinks) {
            const auto known = areas.find(r);
            const int32_t turn =
                known != areas.end() ? path_area_orientation(known->second) : path_chain_orientation(r);
            keep = turn == 2 || (turn == source_turn) != reversed;
        }
        if (!keep) {
            path_list_remove_node(out, n);
            path_chain_free(r);
        } else {
            ++kept;
            path_chain_measure_joints(r, path_gap_factor() * pt);
            r->origin = origin;
            r->flags |= chain->flags;
            if (reversed)
                path_chain_reverse(r);
            if (const auto a = known ? areas.find(r) : areas.end(); a != areas.end())
                (*known)[r] = reversed ? -a->second : a->second;
        }
        n = next;
    }
    // A closed chain offset away from its inside always has an offset; an
    // empty one means its pieces were lost.
    const int32_t orientation = chain->closed && kept == 0 ? path_chain_orientation(chain) : 2;
    const bool grows = (orientation == 0 && distance > 0.0) || (orientation == 1 && distance < 0.0);
    // A shrinking offset that comes back empty is sound only where the chain
    // is nowhere deeper than the distance: a raw offset point at the
    // distance from the whole chain that stays farther than the distance a
    // step on (so not a part that shrank to a line, as a hole exactly twice
    // the distance wide) lies on an offset that was lost. With sharp or
    // bevelled corners the point a step on must also lie outside every
    // corner: the corners at the chain's reflex joints cut away more than
    // the distance does (a comb whose teeth are no wider than its base,
    // shrunk by half the base, is deeper than that below each tooth, yet
    // the corners of the gaps beside it leave nothing there).
    const double step = path_gap_factor() * pt;
    auto deeper = [&](const PathPoint& p) {
        EdgeMark mark{nullptr, PathParam{0.0, 0}};
        PathPoint foot{};
        if (!path_offset_distance_ok(chain, distance, options, p) ||
            !path_offset_nearest_point(chain, p, true, &mark, &foot))
            return false;
        const double r = std::hypot(p.x - foot.x, p.y - foot.y);
        if (!(r > pt))
            return false;
        const PathPoint q{p.x + (p.x - foot.x) / r * step, p.y + (p.y - foot.y) / r * step};
        return path_offset_nearest_point(chain, q, true, &mark, &foot) &&
               std::hypot(q.x - foot.x, q.y - foot.y) > r + 0.5 * step &&
               !path_offset_inside_corner(chain, distance, options, q);
    };
    bool lost = false;
    for (PathNode* c = kept == 0 && shrinks ? path_list_first(offsets) : nullptr; c && !lost; c = c->next) {
        const auto* piece = static_cast<const PathChain*>(c->data);
        for (PathNode* e = piece ? path_list_first(piece->edges) : nullptr; e && !lost; e = e->next) {
            for_each_record(static_cast<const PathEdge*>(e->data), [&](const PathEdge* record) {
                PathPoint p{};
                lost = path_edge_mid_point(record, &p) && deeper(p);
                return !lost;
            });
        }
    }
    path_list_free(offsets, path_chain_free_data);
    // Open leftovers tell of lost pieces where the offset grows the chain or
    // kept a part; where it shrinks the chain away, the check above decides.
    const bool leftovers = unassembled || (dropped_open > 0 && kept == 0);
    if ((leftovers && !(shrinks && kept == 0)) || grows || lost)
        return PathOffsetStatus::Unassembled;
    return PathOffsetStatus::Done;
}

// Whether the offset of the chain can be weighed against the bands of its
// edges: a closed chain with distances per edge and round corners.
bool per_edge_bands(const PathChain* chain, const OffsetSpec* options)
{
    return chain->closed && options && options->distances && options->distances->count > 0 && options->corner_mode == 0;
}

// The signed area of the chains of the list after `before` (from its head
// when null).
double area_after(const PathList* list, const PathNode* before)
{
    double area = 0.0;
    for (const PathNode* n = before ? before->next : list->head; n; n = n->next)
        area += path_chain_signed_area(static_cast<const PathChain*>(n->data));
    return area;
}

// Whether points along every edge of the chains of the list after `before`
// (from its head when null), its start and kBandsChecksPerEdge - 1 more
// evenly apart, lie on the outline of the union of the chain's bands.
bool at_the_distance(const PathChain* chain, double distance, const OffsetSpec* options, const PathList* list,
                     const PathNode* before)
{
    for (const PathNode* n = before ? before->next : list->head; n; n = n->next) {
        const auto* r = static_cast<const PathChain*>(n->data);
        for (PathNode* e = path_list_first(r->edges); e; e = e->next) {
            const auto* edge = static_cast<const PathEdge*>(e->data);
            const PathParam s = path_edge_start_param_of(edge);
            const PathParam f = path_edge_end_param_of(edge);
            for (int32_t k = 0; k < kBandsChecksPerEdge; ++k) {
                PathPoint p{};
                const bool at =
                    k == 0 ? path_edge_start_point(edge, &p)
                    : s.span == f.span
                        ? path_edge_point_at(edge, PathParam{s.t + (f.t - s.t) * k / kBandsChecksPerEdge, s.span}, &p)
                        : path_edge_mid_point(edge, &p);
                if (!at || !path_offset_on_union_of_bands(chain, distance, options, p))
                    return false;
            }
        }
    }
    return true;
}

// The area of the plain round offset of the chain by the distance (its sign
// the side), none where it is not made.
std::optional<double> plain_offset_area(const PathChain* chain, double distance)
{
    PathChain* copy = path_chain_copy(chain, nullptr, nullptr);
    OffsetSpec* round = copy ? path_offset_spec_set_mode(nullptr, 0) : nullptr;
    PathOffsetStatus status = PathOffsetStatus::Failed;
    PathList* made = round ? path_chain_offset(copy, distance, round, nullptr, &status) : nullptr;
    std::optional<double> area;
    if (made && status == PathOffsetStatus::Done)
        area = std::fabs(area_after(made, nullptr));
    path_list_free(made, path_chain_free_data);
    path_offset_spec_free(round);
    path_chain_free(copy);
    return area;
}

// The areas between which an offset with distances per edge lies: those of
// the chain's plain offsets at the least and the most of its edges' own
// distances (each band grows with its distance), made once on first use.
class PlainOffsetBounds {
public:
    PlainOffsetBounds(const PathChain* chain, double distance, const OffsetSpec* options)
        : chain_(chain), distance_(distance), options_(options)
    {
    }

    // Whether the area lies between them; false where either is not made.
    bool hold(double area)
    {
        if (!made_) {
            made_ = true;
            double least = std::numeric_limits<double>::infinity();
            double most = 0.0;
            for (PathNode* n = path_list_first(chain_->edges); n; n = n->next) {
                double d = distance_;
                path_offset_distance_in_list(options_->distances, n->data, distance_, &d);
                least = std::min(least, std::fabs(d));
                most = std::max(most, std::fabs(d));
            }
            a_ = plain_offset_area(chain_, std::copysign(least, distance_));
            b_ = plain_offset_area(chain_, std::copysign(most, distance_));
        }
        if (!a_ || !b_)
            return false;
        const double slack = kBandsAreaAgreement * std::max(*a_, *b_) + path_tol_point() * path_tol_point();
        return std::fabs(area) >= std::min(*a_, *b_) - slack && std::fabs(area) <= std::max(*a_, *b_) + slack;
    }

private:
    const PathChain* chain_;
    double distance_;
    const OffsetSpec* options_;
    bool made_ = false;
    std::optional<double> a_;
    std::optional<double> b_;
};

// The offset of a chain with distances per edge, held against the outline of
// its edges' bands (path_offset_by_bands): where the joins of its pieces
// could not make it, or made one of another area, the bands' outline takes
// its place, done. Without the bands the result stands as it is.
PathOffsetStatus settle_by_bands(PathChain* chain, double distance, const OffsetSpec* options, PathList* out,
                                 const PathNode* before, PathOffsetStatus result)
{
    PathList* bands = path_offset_by_bands(chain, distance, options);
    if (!bands)
        return result;
    const double area = area_after(bands, nullptr);
    const double tolerance = kBandsAreaAgreement * std::fabs(area) + path_tol_point() * path_tol_point();
    const double joined = area_after(out, before);
    const bool agree = result == PathOffsetStatus::Done && std::fabs(joined - area) <= tolerance;
    // The bands' union may fail too (over many short edges, the circles of
    // their round ends touching the sides of the bands beside them): its
    // outline must lie on that of the bands, its area between those of the
    // plain offsets at the least and the most distance.
    PlainOffsetBounds bounds(chain, distance, options);
    const bool sound = !agree && at_the_distance(chain, distance, options, bands, nullptr) && bounds.hold(area);
    if (agree || !sound) {
        path_list_free(bands, path_chain_free_data);
        // Two outlines apart, neither of them sound: the offset is not made.
        if (!agree && result == PathOffsetStatus::Done &&
            !(at_the_distance(chain, distance, options, out, before) && bounds.hold(joined)))
            return PathOffsetStatus::Unassembled;
        return result;
    }
    for (PathNode* n = before ? before->next : out->head; n;) {
        PathNode* next = n->next;
        path_chain_free(static_cast<PathChain*>(n->data));
        path_list_remove_node(out, n);
        n = next;
    }
    PathChain* origin = chain->origin ? chain->origin : chain;
    const double pt = path_tol_point();
    for (PathNode* n = bands->head; n; n = n->next) {
        auto* r = static_cast<PathChain*>(n->data);
        path_chain_measure_joints(r, path_gap_factor() * pt);
        r->origin = origin;
        r->flags |= chain->flags;
        if (!path_list_append(out, r))
            path_chain_free(r);
    }
    path_list_delete(bands);
    return PathOffsetStatus::Done;
}

}  // namespace

namespace {

// The areas an attempt told, over any told before for chains since freed.
void keep_told(PathChainAreas* areas, const PathChainAreas& told)
{
    if (!areas)
        return;
    for (const auto& [chain, area] : told)
        (*areas)[chain] = area;
}

}  // namespace

PathList* path_chain_offset(PathChain* chain, double distance, const OffsetSpec* options, PathList* out,
                            PathOffsetStatus* status, PathChainAreas* areas)
{
    set_status(status, PathOffsetStatus::Done);
    if (!chain || !chain->edges || chain->edges->count == 0 || !std::isfinite(distance)) {
        set_status(status, PathOffsetStatus::Failed);
        return nullptr;
    }
    const bool made_out = out == nullptr;
    if (!out) {
        out = path_list_new();
        if (!out) {
            set_status(status, PathOffsetStatus::Failed);
            return nullptr;
        }
    }
    auto fail = [&]() -> PathList* {
        set_status(status, PathOffsetStatus::Failed);
        if (made_out)
            path_list_delete(out);
        return nullptr;
    };
    const double pt = path_tol_point();
    // The offset works edge by edge, its pieces breaking at every concave
    // joint: a polyline edge is offset as the line and arc edges it holds.
    // The joints are made first, on the runs' vertex arrays where the chain
    // holds runs: the edges they explode into are those of the exploded
    // chain with its joints made. The winding attempt reads them in place;
    // the others explode the runs first. A finely sampled outline keeps its
    // vertices: the distance is measured from the outline as drawn.
    path_chain_measure_joints(chain, path_gap_factor() * pt, PathRuns::Keep, PathShortRuns::Keep);
    const double largest = path_offset_max_distance(distance, options);
    const bool whole = std::fabs(largest) > pt && runs_stay_whole(chain, options);
    if (!whole) {
        if (!path_chain_explode_runs(chain))
            return fail();
        path_chain_update_closed(chain);
    }
    if (!(std::fabs(largest) > pt)) {
        PathChain* copy = path_chain_copy(chain, nullptr, nullptr);
        if (!copy)
            return fail();
        if (!path_list_append(out, copy)) {
            path_chain_free(copy);
            return fail();
        }
        return out;
    }
    // One nearest-point index of the chain serves every attempt: their
    // stages and the checks of their results search the chain as it is
    // here. An offset to the left reverses the chain for its stages, which
    // then index it their own way; its checks keep a scope of their own.
    std::optional<PathOffsetNearestScope> nearest;
    if (largest > 0.0)
        nearest.emplace(chain);
    PathNode* before = out->tail;
    auto drop_appended = [&]() {
        PathNode* n = before ? before->next : out->head;
        while (n) {
            PathNode* next = n->next;
            path_chain_free(static_cast<PathChain*>(n->data));
            path_list_remove_node(out, n);
            n = next;
        }
    };
    // A chain whose runs stay whole has been found to suit the winding.
    if (whole || winding_applies(chain, options)) {
        // Crossing senses and distance probes cannot tell apart offset pieces
        // that lie within the point tolerance of one another, which a finely
        // sampled outline makes in every gently curved valley; the winding
        // number of the raw offset can. Where it cannot be read, or its
        // result does not close, the senses decide as before.
        bool dropped = false;
        const Resolve count =
            g_swallowed == PathSwallowedPieces::Counted ? Resolve::WindingEveryPiece : Resolve::Winding;
        // The areas told are kept from the attempt that stands only: the
        // chains of one dropped may be freed and their places taken again.
        PathChainAreas told;
        if (offset_attempt(chain, distance, options, largest, out, count, &dropped, areas ? &told : nullptr) ==
            PathOffsetStatus::Done) {
            keep_told(areas, told);
            return out;
        }
        drop_appended();
        told.clear();
        // Where the count without the swallowed pieces does not close, the
        // count over every piece costs one more attempt, where the senses on
        // the exploded runs cost ten times the winding's.
        if (dropped && g_swallowed == PathSwallowedPieces::DroppedOrCounted) {
            if (offset_attempt(chain, distance, options, largest, out, Resolve::WindingEveryPiece, nullptr,
                               areas ? &told : nullptr) == PathOffsetStatus::Done) {
                keep_told(areas, told);
                return out;
            }
            drop_appended();
        }
    }
    if (whole) {
        // The other attempts read the chain's edges one by one.
        nearest.reset();
        if (!path_chain_explode_runs(chain))
            return fail();
        path_chain_update_closed(chain);
        if (largest > 0.0)
            nearest.emplace(chain);
    }
    PathOffsetStatus result = offset_attempt(chain, distance, options, largest, out, Resolve::Senses);
    if (result == PathOffsetStatus::Failed)
        return fail();
    if (result == PathOffsetStatus::Unassembled && chain->closed) {
        // The crossings of pieces that lie along each other over several
        // edges, or of three pieces at one place, defeat their senses: try
        // again deciding every part by probes, and keep what closes.
        PathList* first = path_list_new();
        if (first) {
            PathNode* n = before ? before->next : out->head;
            while (n) {
                PathNode* next = n->next;
                void* data = n->data;
                path_list_remove_node(out, n);
                if (!path_list_append(first, data))
                    path_chain_free(static_cast<PathChain*>(data));
                n = next;
            }
            const PathOffsetStatus again = offset_attempt(chain, distance, options, largest, out, Resolve::Probes);
            if (again == PathOffsetStatus::Done) {
                result = again;
                path_list_free(first, path_chain_free_data);
            } else {
                drop_appended();
                for (PathNode* m = first->head; m; m = m->next) {
                    if (!path_list_append(out, m->data))
                        path_chain_free(static_cast<PathChain*>(m->data));
                }
                path_list_delete(first);
            }
        }
    }
    if (result != PathOffsetStatus::Failed && per_edge_bands(chain, options))
        result = settle_by_bands(chain, distance, options, out, before, result);
    set_status(status, result);
    return out;
}

namespace {

// The holes of a region's finished offset that no outline holds (the outer
// boundary's offset went, inside the holes grown round it) bound nothing:
// they go, and the islands left inside them where grown holes met round
// them (the crossing of two bars of a window frame shrunk by more than half
// the bars' width) stand as regions of their own; the nesting would take
// them for lying in a hole without an outline. Looked for only where the
// largest chain is a hole.
void drop_unheld_holes(PathList* finished, PathChainAreas* areas)
{
    // Each chain's area, read once.
    std::vector<std::pair<PathNode*, double>> chains;
    double largest = 0.0;
    for (PathNode* n = path_list_first(finished); n; n = n->next) {
        const auto* c = static_cast<const PathChain*>(n->data);
        const auto known = areas->find(c);
        const double a = known != areas->end() ? known->second : path_chain_signed_area(c);
        chains.emplace_back(n, a);
        if (std::fabs(a) > std::fabs(largest))
            largest = a;
    }
    if (!(largest < 0.0))
        return;
    // The outlines with their point tests, made once for all the holes.
    std::vector<double> outline_areas;
    std::vector<PathChainPointTest> outlines;
    for (const auto& [n, a] : chains) {
        if (a > 0.0) {
            outline_areas.push_back(a);
            outlines.emplace_back(static_cast<const PathChain*>(n->data), 0);
        }
    }
    for (const auto& [n, a] : chains) {
        auto* hole = static_cast<PathChain*>(n->data);
        PathPoint p{};
        if (!(a < 0.0) || !path_chain_probe_point(hole, &p, nullptr))
            continue;
        bool held = false;
        for (std::size_t k = 0; k < outlines.size() && !held; ++k)
            held = outline_areas[k] > -a && outlines[k].inside(p) == PATH_INSIDE;
        if (!held) {
            areas->erase(hole);
            path_list_remove_node(finished, n);
            path_chain_free(hole);
        }
    }
}

}  // namespace

PathList* path_region_offset(PathRegion* region, double distance, const OffsetSpec* options, PathList* out,
                             PathOffsetStatus* status)
{
    set_status(status, PathOffsetStatus::Done);
    if (!out) {
        out = path_list_new();
        if (!out)
            return nullptr;
    }
    if (!region || !region->chains || region->chains->count == 0)
        return out;
    PathList* outer = path_list_new();
    PathList* other = path_list_new();
    if (!outer || !other) {
        path_list_delete(outer);
        path_list_delete(other);
        return out;
    }
    bool first = true;
    bool first_closed = false;
    // The areas of the offsets as their making told them.
    PathChainAreas told;
    for (PathNode* n = region->chains->head; n; n = n->next) {
        auto* chain = static_cast<PathChain*>(n->data);
        double d = distance;
        path_offset_distance_of(options, chain, distance, &d);
        PathOffsetStatus chain_status = PathOffsetStatus::Done;
        PathList* results = path_chain_offset(chain, d, options, nullptr, &chain_status, &told);
        // The worst of the chains' outcomes.
        if (status && static_cast<int32_t>(chain_status) > static_cast<int32_t>(*status))
            *status = chain_status;
        if (first)
            first_closed = chain && chain->closed;
        for (PathNode* r = path_list_first(results); r; r = r->next) {
            auto* c = static_cast<PathChain*>(r->data);
            const auto area = told.find(c);
            PathList* target =
                first || (area != told.end() ? path_area_orientation(area->second) : path_chain_orientation(c)) == 1
                    ? outer
                    : other;
            if (!path_list_append(target, c))
                path_chain_free(c);
        }
        path_list_delete(results);
        first = false;
    }
    // The finish reads runs where the chains lie apart and explodes them
    // where they meet; the nesting of the chains made from holes
    // reads records.
    for (PathNode* n = path_list_first(other); n; n = n->next)
        path_chain_explode_runs(static_cast<PathChain*>(n->data));
    // The areas of the finished chains, read again by the nesting.
    PathChainAreas areas;
    PathList* finished = path_list_new();
    if (finished && outer->count == 1) {
        // One chain meets no other: the finish would hand back a copy of it
        // (its edges of no parameter span left out), so hand over the chain.
        auto* only = static_cast<PathChain*>(outer->head->data);
        path_list_clear(outer);
        if (settle_single(only, &areas, &told) && !path_list_append(finished, only)) {
            areas.erase(only);
            path_chain_free(only);
        }
    } else if (finished) {
        path_region_finish(outer, finished, true, &areas, &told);
        if (first_closed)
            drop_unheld_holes(finished, &areas);
    }
    path_list_free(outer, path_chain_free_data);
    if (finished)
        regions_of(finished, first_closed, out, &areas);
    regions_of(other, first_closed, out);
    return out;
}

PathOffsetPieceFormScope::PathOffsetPieceFormScope(PathPieceForm form) : previous_(g_piece_form)
{
    g_piece_form = form;
}

PathOffsetPieceFormScope::~PathOffsetPieceFormScope()
{
    g_piece_form = previous_;
}

PathOffsetSwallowedScope::PathOffsetSwallowedScope(PathSwallowedPieces how)
    : previous_(g_swallowed), counted_at_start_(g_counts_dropping)
{
    g_swallowed = how;
}

PathOffsetSwallowedScope::~PathOffsetSwallowedScope()
{
    g_swallowed = previous_;
}

int32_t PathOffsetSwallowedScope::counts_dropping() const
{
    return g_counts_dropping - counted_at_start_;
}
