#include "core/geometry/path/region/PathRegionMerge.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "core/geometry/path/region/PathBoxIndex.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/region/PathContain.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/intersect/PathIntersect.h"
#include "core/geometry/path/intersect/PathPolyIntersect.h"
#include "core/geometry/path/curve/PathLineArc.h"
#include "core/geometry/path/region/PathJoint.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"

namespace {

void free_fragment_data(void* data)
{
    path_bool_fragment_free(static_cast<BoolFragment*>(data));
}

// A cut is a clean crossing when no other edge of the other region, and no
// end of an edge, comes within this many point tolerances of it, and the
// sine of the crossing angle is above kCleanCrossingSine.
constexpr double kCleanCrossingGap = 2.0;
constexpr double kCleanCrossingSine = 1e-3;
// Queries of an index that is mostly asked a few times before it makes its
// cells (see PathBoxIndex::set_plain_queries).
constexpr int32_t kFewQueries = 4;
// Above this many candidate edges an edge's hits are collected through an
// index.
constexpr std::size_t kCollectorThreshold = 16;
// Consecutive edges whose candidates are asked for together.
constexpr std::size_t kCandidateRun = 32;

bool all_closed(const PathRegion* region)
{
    for (PathNode* cn = path_list_first(region ? region->chains : nullptr); cn; cn = cn->next) {
        const auto* chain = static_cast<const PathChain*>(cn->data);
        if (!chain || !chain->closed)
            return false;
    }
    return true;
}

bool movable(const PathEdge* edge)
{
    return path_edge_usable(edge) && (edge->path->kind == PATH_LINE || edge->path->kind == PATH_ARC);
}

// Every edge of every chain of a region, in order, with a box index.
struct RegionEdges {
    const PathRegion* region = nullptr;
    std::vector<PathEdge*> edges;
    std::vector<int32_t> chain_of;   // place of each edge's chain in the region
    std::vector<PathNode*> nodes;    // of each edge in its chain's list
    std::vector<PathChain*> chains;  // by place
    PathBoxIndex index;

    // `plain_queries`: see PathBoxIndex::set_plain_queries.
    RegionEdges(const PathRegion* of, double margin, int32_t plain_queries = 0) : region(of)
    {
        collect();
        finish(margin, plain_queries);
    }

    // Empty, to be filled by add (or by collect) and then finished.
    explicit RegionEdges(const PathRegion* of) : region(of) { reserve(); }

    // Every usable edge of every chain, in order.
    void collect()
    {
        edges.clear();
        chain_of.clear();
        nodes.clear();
        boxes.clear();
        reserve();
        int32_t place = 0;
        for (PathNode* cn = path_list_first(region ? region->chains : nullptr); cn; cn = cn->next, ++place) {
            const auto* chain = static_cast<const PathChain*>(cn->data);
            for (PathNode* en = path_list_first(chain ? chain->edges : nullptr); en; en = en->next)
                add(place, en);
        }
    }

    // The edge of the node, in the chain at `place`, when usable; edges come
    // in the order of collect.
    void add(int32_t place, PathNode* en)
    {
        auto* e = static_cast<PathEdge*>(en->data);
        if (!path_edge_usable(e))
            return;
        edges.push_back(e);
        chain_of.push_back(place);
        nodes.push_back(en);
        boxes.push_back(e->path->box);
    }

    void finish(double margin, int32_t plain_queries)
    {
        for (PathNode* cn = path_list_first(region ? region->chains : nullptr); cn; cn = cn->next)
            chains.push_back(static_cast<PathChain*>(cn->data));
        index.set_plain_queries(plain_queries);
        index.build(std::move(boxes), margin);
    }

private:
    void reserve()
    {
        std::size_t total = 0;
        for (PathNode* cn = path_list_first(region ? region->chains : nullptr); cn; cn = cn->next) {
            const auto* chain = static_cast<const PathChain*>(cn->data);
            if (chain && chain->edges)
                total += static_cast<std::size_t>(chain->edges->count);
        }
        boxes.reserve(total);
        edges.reserve(total);
        chain_of.reserve(total);
        nodes.reserve(total);
    }

    std::vector<PathBox> boxes;  // until the index takes them
};

// For every edge of one region (in RegionEdges order) the edges of the other
// region whose grown boxes meet its box grown by the same margin (as its own
// index holds it), ascending: one list serves the gap closing, the snapping
// and the splitting of that edge.
struct EdgeCandidates {
    const RegionEdges* from = nullptr;
    std::vector<int32_t> start;  // from.edges.size() + 1 offsets into items
    std::vector<int32_t> items;

    // The two indexes must be grown by the same margin.
    //
    // On a smooth outline most lists are empty. Consecutive edges are taken
    // in runs, on both sides, and a run of the edges is compared only with
    // the runs of the other region whose union box meets the union of its
    // boxes: an item whose grown box meets an edge's grown box lies in such
    // a run, and each edge's list is those runs' items the index would name
    // for its box, ascending as the runs are. The other region's grid is
    // not needed for that. A box that is not finite, on either side, is
    // named by (or names) every query: then every edge asks the index.
    EdgeCandidates(const RegionEdges& edges, const RegionEdges& into) : from(&edges)
    {
        const auto n = static_cast<std::size_t>(edges.index.size());
        const auto m = static_cast<std::size_t>(into.index.size());
        start.reserve(n + 1);
        start.push_back(0);
        auto asked = [&edges](std::size_t i) -> const PathBox& { return edges.index.box(static_cast<int32_t>(i)); };
        bool finite = true;
        for (std::size_t i = 0; i < n && finite; ++i)
            finite = path_box_finite(asked(i));
        for (std::size_t j = 0; j < m && finite; ++j)
            finite = path_box_finite(into.index.box(static_cast<int32_t>(j)));
        std::vector<int32_t> found;
        if (!finite) {
            for (std::size_t i = 0; i < n; ++i) {
                into.index.query(asked(i), &found);
                items.insert(items.end(), found.begin(), found.end());
                start.push_back(static_cast<int32_t>(items.size()));
            }
            return;
        }
        std::vector<PathBox> run_boxes;
        run_boxes.reserve(m / kCandidateRun + 1);
        for (std::size_t j = 0; j < m; ++j) {
            const PathBox& b = into.index.box(static_cast<int32_t>(j));
            if (j % kCandidateRun == 0)
                run_boxes.push_back(b);
            else
                path_box_merge(&run_boxes.back(), b);
        }
        PathBoxIndex runs;
        runs.build(std::move(run_boxes), 0.0);
        for (std::size_t r = 0; r < n; r += kCandidateRun) {
            const std::size_t end = std::min(n, r + kCandidateRun);
            PathBox all = asked(r);
            for (std::size_t i = r + 1; i < end; ++i)
                path_box_merge(&all, asked(i));
            runs.query(all, &found);
            for (std::size_t i = r; i < end; ++i) {
                for (int32_t s : found) {
                    // A run whose union the edge's box does not meet holds
                    // no item for it.
                    if (!runs.names(s, asked(i)))
                        continue;
                    const std::size_t last = std::min(m, (static_cast<std::size_t>(s) + 1) * kCandidateRun);
                    for (std::size_t j = static_cast<std::size_t>(s) * kCandidateRun; j < last; ++j)
                        if (into.index.names(static_cast<int32_t>(j), asked(i)))
                            items.push_back(static_cast<int32_t>(j));
                }
                start.push_back(static_cast<int32_t>(items.size()));
            }
        }
    }

    // The lists the other way round, read off `known` (made for the edges
    // of `edges`' other region against `edges`' index): edge i of `edges`
    // meets edge j of the other region exactly when j's list names i, as
    // long as the index's margin and the growth of `known`'s queries are
    // the same (the test is then the same on both sides).
    EdgeCandidates(const EdgeCandidates& known, const RegionEdges& edges) : from(&edges)
    {
        start.assign(edges.edges.size() + 1, 0);
        for (int32_t i : known.items)
            ++start[static_cast<std::size_t>(i) + 1];
        for (std::size_t k = 1; k < start.size(); ++k)
            start[k] += start[k - 1];
        items.resize(known.items.size());
        std::vector<int32_t> fill(start.begin(), start.end() - 1);
        const auto others = static_cast<int32_t>(known.start.size()) - 1;
        for (int32_t j = 0; j < others; ++j)
            for (int32_t k = known.start[static_cast<std::size_t>(j)]; k < known.start[static_cast<std::size_t>(j) + 1];
                 ++k)
                items[static_cast<std::size_t>(
                    fill[static_cast<std::size_t>(known.items[static_cast<std::size_t>(k)])]++)] = j;
    }

    // Whether the list of the k-th edge is empty.
    bool empty_at(std::size_t k) const { return start[k] == start[k + 1]; }

    // The list of the k-th edge, which must be `edge`: the walks of the
    // chains meet the edges in the same order as the index did.
    // Whether the list of the k-th edge, which must be `edge`, is empty.
    bool names_none(std::size_t k, const PathEdge* edge) const
    {
        return k < from->edges.size() && from->edges[k] == edge && start[k] == start[k + 1];
    }

    bool of(std::size_t k, const PathEdge* edge, std::vector<int32_t>* out) const
    {
        if (k >= from->edges.size() || from->edges[k] != edge)
            return false;
        out->assign(items.begin() + start[k], items.begin() + start[k + 1]);
        return true;
    }
};

// A new line or arc over the edge's path with its path start at `s`, its
// middle at `m` (arcs only) and its path end at `e`; null for other kinds
// or when no arc goes through the points.
PathObj* rebuilt(const PathObj* path, const PathPoint& s, const PathPoint& m, const PathPoint& e)
{
    if (path->kind == PATH_LINE)
        return path_line_new(s, e);
    if (path->kind == PATH_ARC)
        return path_arc_new_3pt(s, m, e);
    return nullptr;
}

// Moves the path start (at_start) or the path end of a line or arc edge to
// the point, an arc keeping its middle point.
bool move_path_end(PathEdge* edge, bool at_start, const PathPoint& to)
{
    if (!movable(edge))
        return false;
    PathPoint s{};
    PathPoint e{};
    PathPoint m{};
    if (!path_start_point(edge->path, &s) || !path_end_point(edge->path, &e) || !path_mid_point(edge->path, &m))
        return false;
    if (at_start)
        s = to;
    else
        e = to;
    PathObj* path = rebuilt(edge->path, s, m, e);
    if (!path)
        return false;
    return path_edge_replace_path(edge, path);
}

// Rebuilds the joint between prev and edge (prev's end, edge's start, each
// in its own direction) to meet at v.
void rebuild_joint(PathEdge* prev, PathEdge* edge, const PathPoint& v)
{
    move_path_end(prev, prev->direction == -1, v);
    move_path_end(edge, edge->direction != -1, v);
}

// Intersection records of E against F, with the base tolerance set to d;
// of points closer than d to each other only the first is kept.
std::vector<PathHit> contact_points(const PathEdge* e, const PathEdge* f, double d)
{
    std::vector<PathHit> out;
    PathHitListPtr hits = path_hit_list_new();
    if (!hits)
        return out;
    {
        PathToleranceScope scope;
        path_tol_set(d);
        path_intersect(e->path, f->path, hits.get());
    }
    for (PathNode* n = path_list_first(hits.get()); n; n = n->next) {
        const auto* h = static_cast<const PathHit*>(n->data);
        bool near = false;
        for (const PathHit& k : out) {
            if (path_point_dist(k.point, h->point) < d) {
                near = true;
                break;
            }
        }
        if (!near)
            out.push_back(*h);
    }
    return out;
}

EdgeContact point_contact(const PathHit& h, PathEdge* f)
{
    EdgeContact c{};
    c.kind = PATH_CONTACT_POINT;
    c.position = h.p1.t;
    c.other = f;
    c.param = h.p2;
    c.param2 = h.p2;
    c.first = h.point;
    c.second = h.point;
    c.next = -1;
    return c;
}

// The contacts of E with F (none, one point, or one shared stretch).
void find_contacts(PathEdge* e, PathEdge* f, double d, std::vector<EdgeContact>* contacts)
{
    PathPoint s{};
    PathPoint t{};
    if (!path_start_point(e->path, &s) || !path_end_point(e->path, &t))
        return;
    const std::vector<PathHit> hits = contact_points(e, f, d);
    if (hits.size() == 1) {
        const PathHit& x = hits[0];
        if (!(path_point_dist(x.point, s) > d) || !(path_point_dist(x.point, t) > d))
            contacts->push_back(point_contact(x, f));
        return;
    }
    if (hits.size() != 2 || hits[0].order != -2 || hits[1].order != -2)
        return;
    PathHit x1 = hits[0];
    PathHit x2 = hits[1];
    if (x2.p2.t < x1.p2.t)
        std::swap(x1, x2);
    // The stretch runs from the point at E's path start to the point at its
    // path end, whichever way F runs.
    const bool s1 = !(path_point_dist(x1.point, s) > d);
    const bool e2 = !(path_point_dist(x2.point, t) > d);
    const bool s2 = !(path_point_dist(x2.point, s) > d);
    const bool e1 = !(path_point_dist(x1.point, t) > d);
    const PathHit* first = nullptr;
    const PathHit* second = nullptr;
    if (s1 && e2) {
        first = &x1;
        second = &x2;
    } else if (s2 && e1) {
        first = &x2;
        second = &x1;
    }
    if (first) {
        EdgeContact c = point_contact(*first, f);
        c.kind = PATH_CONTACT_STRETCH;
        c.param2 = second->p2;
        c.second = second->point;
        contacts->push_back(c);
    } else if (s1) {
        contacts->push_back(point_contact(x1, f));
    } else if (e2) {
        contacts->push_back(point_contact(x2, f));
    } else if (s2) {
        contacts->push_back(point_contact(x2, f));
    } else if (e1) {
        contacts->push_back(point_contact(x1, f));
    }
}

// Sorts the contacts along E and folds the ones that describe one place.
void merge_contacts(std::vector<EdgeContact>* contacts, double d)
{
    if (contacts->size() < 2)
        return;
    const double base = path_tol_base();
    std::stable_sort(contacts->begin(), contacts->end(), [base](const EdgeContact& a, const EdgeContact& b) {
        if (std::fabs(a.position - b.position) <= base)
            return a.kind == PATH_CONTACT_POINT && b.kind != PATH_CONTACT_POINT;
        return a.position < b.position;
    });
    // Linked stretches live on after the list entries that name them.
    std::vector<EdgeContact> list = *contacts;
    std::vector<EdgeContact> linked;
    auto last_of = [&](EdgeContact& c) -> EdgeContact& {
        EdgeContact* k = &c;
        while (k->next >= 0)
            k = &linked[static_cast<std::size_t>(k->next)];
        return *k;
    };
    std::size_t i = 0;
    while (i + 1 < list.size()) {
        EdgeContact& c1 = list[i];
        EdgeContact& c2 = list[i + 1];
        if (c1.kind == PATH_CONTACT_POINT) {
            if (path_point_dist(c1.first, c2.first) < d) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            ++i;
            continue;
        }
        const PathPoint tail = last_of(c1).second;
        if (path_point_dist(c2.first, tail) < d) {
            if (c2.kind == PATH_CONTACT_STRETCH) {
                EdgeContact moved = c2;
                moved.next = -1;
                linked.push_back(moved);
                last_of(c1).next = static_cast<int32_t>(linked.size() - 1);
            }
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i + 1));
            continue;
        }
        ++i;
    }
    // Flatten: every list entry followed by its chain of linked stretches,
    // indices renumbered into one vector.
    std::vector<EdgeContact> out;
    for (EdgeContact& c : list) {
        const std::size_t head = out.size();
        out.push_back(c);
        out[head].next = -1;
        std::size_t prev = head;
        for (int32_t k = c.next; k >= 0; k = linked[static_cast<std::size_t>(k)].next) {
            EdgeContact l = linked[static_cast<std::size_t>(k)];
            l.next = -1;
            out.push_back(l);
            out[prev].next = static_cast<int32_t>(out.size() - 1);
            prev = out.size() - 1;
        }
    }
    *contacts = std::move(out);
}

bool other_point(const EdgeContact& c, const PathParam& param, PathPoint* p)
{
    return c.other && c.other->path && path_point_at_param(c.other->path, param, p);
}

void apply_contacts(PathEdge* e, const std::vector<EdgeContact>& contacts, double d)
{
    if (!movable(e))
        return;
    std::vector<uint8_t> is_linked(contacts.size(), 0);
    for (const EdgeContact& c : contacts) {
        if (c.next >= 0)
            is_linked[static_cast<std::size_t>(c.next)] = 1;
    }
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        if (is_linked[i])
            continue;
        const EdgeContact& c = contacts[i];
        PathPoint s{};
        PathPoint t{};
        PathPoint m{};
        if (!path_start_point(e->path, &s) || !path_end_point(e->path, &t) || !path_mid_point(e->path, &m))
            continue;
        if (c.kind == PATH_CONTACT_POINT) {
            PathPoint x{};
            if (!other_point(c, c.param, &x))
                continue;
            if (!(path_point_dist(s, c.first) > d))
                s = x;
            else if (!(path_point_dist(t, c.first) > d))
                t = x;
            else if (e->path->kind == PATH_ARC)
                m = x;
            else
                continue;
            if (PathObj* path = rebuilt(e->path, s, m, t))
                path_edge_replace_path(e, path);
            continue;
        }
        const EdgeContact* last = &c;
        while (last->next >= 0)
            last = &contacts[static_cast<std::size_t>(last->next)];
        const double chord = path_point_dist(s, t);
        if (!(chord > 0.0))
            continue;
        const double r = std::min(10.0 * path_tol_base() / chord, 0.05);
        const double ratio = path_point_dist(c.first, last->second) / chord;
        if (ratio < 1.0 - r || ratio > 1.0 + r)
            continue;
        PathPoint a{};
        PathPoint b{};
        if (!other_point(c, c.param, &a) || !other_point(*last, last->param2, &b))
            continue;
        PathObj* path = nullptr;
        if (e->path->kind == PATH_LINE) {
            path = path_line_new(a, b);
        } else {
            PathParam foot_param{};
            PathPoint foot = m;
            path_project_point(c.other->path, m, &foot_param, &foot);
            path = path_arc_new_3pt(a, foot, b);
        }
        if (path)
            path_edge_replace_path(e, path);
    }
}

void update_region_boxes(PathRegion* region)
{
    for (PathNode* cn = path_list_first(region ? region->chains : nullptr); cn; cn = cn->next)
        path_chain_update_box(static_cast<PathChain*>(cn->data));
}

}  // namespace

namespace {

BoolFragment* init_fragment(void* block, PathEdge* source, PathObj* path, bool in_block)
{
    auto* f = new (block) BoolFragment{};
    f->source = source;
    f->path = path;
    f->key = path;
    f->marker = PATH_BOOL_FRAGMENT_MARKER;
    f->in_block = in_block;
    f->count = 1;
    f->first = nullptr;
    f->copy_first = -1;
    return f;
}

// Whether the preparation on this thread gathers uncut edges into stretches.
thread_local bool g_stretches = true;

}  // namespace

// Fragments side by side in blocks of growing size: one allocation serves
// many fragments, and the classification and the clean-up read them in the
// order they were cut.
struct BoolFragmentBlocks {
    std::vector<std::unique_ptr<BoolFragment[]>> blocks;
    std::size_t used = 0;      // records taken from the last block
    std::size_t capacity = 0;  // of the last block
    int32_t sets = 0;          // sets that share the blocks

    BoolFragment* make(PathEdge* source, PathObj* path)
    {
        if (used == capacity) {
            const std::size_t size = std::min<std::size_t>(std::max<std::size_t>(2 * capacity, 64), 4096);
            std::unique_ptr<BoolFragment[]> block(new (std::nothrow) BoolFragment[size]);
            if (!block)
                return nullptr;
            blocks.push_back(std::move(block));
            capacity = size;
            used = 0;
        }
        return init_fragment(&blocks.back()[used++], source, path, true);
    }
};

// ---------------------------------------------------------------------------
// Short edges
// ---------------------------------------------------------------------------

namespace {

// Whether the path is not shorter than the limit (a length that is not a
// number counts as not shorter). A line whose span already reaches the
// limit needs no root.
bool not_shorter(const PathObj* path, double limit)
{
    if (path_line_span(path) >= limit)
        return true;
    return path_length_reaches(path, limit);
}

// The short-edge removal over the region's chains; `kept(place, node)` is
// told of each edge the walk leaves in place as it passes it (place: of its
// chain in the region). A later join may still change such an edge: the
// answer says whether anything changed.
template <typename Kept>
bool drop_short_edges(PathRegion* region, Kept&& kept)
{
    const double limit = 100.0 * path_tol_base();
    bool any = false;
    int32_t place = -1;
    for (PathNode* cn = path_list_first(region->chains); cn; cn = cn->next) {
        ++place;
        auto* chain = static_cast<PathChain*>(cn->data);
        if (!chain || !chain->edges)
            continue;
        const bool closed = chain->closed != 0;
        PathEdge* prev = closed ? path_chain_last_edge(chain) : nullptr;
        bool changed = false;
        PathNode* n = chain->edges->head;
        while (n) {
            auto* e = static_cast<PathEdge*>(n->data);
            if (e && e->path && not_shorter(e->path, limit)) {
                kept(place, n);
                prev = e;
                n = n->next;
                continue;
            }
            PathNode* next = n->next;
            if (prev == e)
                prev = nullptr;
            path_list_remove_node(chain->edges, n);
            path_edge_free(e);
            changed = true;
            PathEdge* succ =
                next ? static_cast<PathEdge*>(next->data) : (closed ? path_chain_first_edge(chain) : nullptr);
            if (succ && prev && succ != prev && succ->path && prev->path)
                path_edge_pair_join(prev->path, prev->direction, succ->path, succ->direction);
            if (succ) {
                prev = succ;
                n = next ? next->next : nullptr;
            } else {
                prev = nullptr;
                n = next;
            }
        }
        if (changed)
            path_chain_update_box(chain);
        any = any || changed;
    }
    return any;
}

}  // namespace

// ---------------------------------------------------------------------------
// Gap closing and vertex snapping
// ---------------------------------------------------------------------------

namespace {

// Gap closing of one movable edge onto the targets named (ascending) by
// `candidates`.
void close_edge_gaps(PathEdge* e, const std::vector<PathEdge*>& targets, const std::vector<int32_t>& candidates,
                     double distance, std::vector<EdgeContact>* contacts)
{
    contacts->clear();
    for (int32_t i : candidates) {
        PathEdge* f = targets[static_cast<std::size_t>(i)];
        if (f == e || !path_box_overlap(e->path->box, f->path->box))
            continue;
        find_contacts(e, f, distance, contacts);
    }
    if (contacts->empty())
        return;
    merge_contacts(contacts, distance);
    apply_contacts(e, *contacts, distance);
}

// Gap closing of the edges onto the edges of the target list; `candidates`
// names, ascending, the targets that can touch an edge (e, its place in the
// list walk among the path_edge_usable edges, the list to fill).
template <typename Candidates>
void close_gaps(PathList* edges, const std::vector<PathEdge*>& targets, Candidates candidates_of, double distance)
{
    std::vector<int32_t> candidates;
    std::vector<EdgeContact> contacts;
    std::size_t k = 0;
    for (PathNode* n = edges->head; n; n = n->next) {
        auto* e = static_cast<PathEdge*>(n->data);
        const std::size_t place = path_edge_usable(e) ? k++ : k;
        if (!movable(e))
            continue;
        candidates_of(e, place, &candidates);
        close_edge_gaps(e, targets, candidates, distance, &contacts);
    }
}

// The same for the edges of the first chain of the region the candidate
// lists are made for (the first in their order), onto the first chain of
// the other region (chain place 0). An edge whose list is empty meets no
// target: it is not read at all.
void close_gaps(const RegionEdges& into, const EdgeCandidates& known, double distance)
{
    const RegionEdges& from = *known.from;
    std::vector<int32_t> all;
    std::vector<int32_t> candidates;
    std::vector<EdgeContact> contacts;
    for (std::size_t k = 0; k < from.edges.size() && from.chain_of[k] == 0; ++k) {
        if (known.empty_at(k))
            continue;
        PathEdge* e = from.edges[k];
        if (!movable(e))
            continue;
        known.of(k, e, &all);
        candidates.clear();
        for (int32_t i : all)
            if (into.chain_of[static_cast<std::size_t>(i)] == 0)
                candidates.push_back(i);
        close_edge_gaps(e, into.edges, candidates, distance, &contacts);
    }
}

}  // namespace

void path_chain_close_gaps_to(PathList* edges, const PathChain* chain, double distance)
{
    if (!edges || !chain || !chain->edges || !(distance > 0.0))
        return;
    std::vector<PathEdge*> targets;
    std::vector<PathBox> boxes;
    targets.reserve(static_cast<std::size_t>(chain->edges->count));
    boxes.reserve(static_cast<std::size_t>(chain->edges->count));
    for (PathNode* n = chain->edges->head; n; n = n->next) {
        auto* f = static_cast<PathEdge*>(n->data);
        if (!path_edge_usable(f))
            continue;
        targets.push_back(f);
        boxes.push_back(f->path->box);
    }
    PathBoxIndex index;
    index.build(std::move(boxes), 2.0 * path_tol_point());
    close_gaps(
        edges, targets,
        [&](const PathEdge* e, std::size_t, std::vector<int32_t>* out) { index.query(e->path->box, out); }, distance);
}

namespace {

// The snapping of A's vertices onto B through an index over B's edges grown
// by at least twice the tolerance. One index serves both searches: a vertex
// of B is the start of one of its edges and lies in that edge's box.
void snap_vertices(BoolFragmentSets* a, const RegionEdges& other, const EdgeCandidates* known, double tolerance,
                   bool update_boxes = true)
{
    // The other region's vertices, read when an edge first names them: most
    // edges name none. The other region does not move here, unless it is
    // the region itself: then all are read before anything moves.
    std::vector<PathPoint> vertices(other.edges.size());
    std::vector<uint8_t> read(other.edges.size(), 0);
    auto vertex = [&](std::size_t i) -> const PathPoint& {
        if (!read[i]) {
            read[i] = 1;
            if (!path_edge_start_point(other.edges[i], &vertices[i]))
                vertices[i] = PathPoint{NAN, NAN};
        }
        return vertices[i];
    };
    if (other.region == a->region) {
        for (std::size_t i = 0; i < other.edges.size(); ++i)
            vertex(i);
    }
    std::vector<int32_t> candidates;
    // The joint where the edge starts, prev ending there: `listed` when
    // `candidates` holds the edge's own list, which names every edge near
    // its vertex wherever the snapping moves it.
    auto snap_joint = [&](PathEdge* prev, PathEdge* edge, bool listed) {
        PathPoint p{};
        if (!path_edge_start_point(edge, &p))
            return;
        if (!listed) {
            const PathBox near{p.x - tolerance, p.y - tolerance, p.x + tolerance, p.y + tolerance};
            other.index.query(near, &candidates);
        }
        for (int32_t i : candidates) {
            const PathPoint& v = vertex(static_cast<std::size_t>(i));
            if (path_point_dist(p, v) < tolerance)
                rebuild_joint(prev, edge, v);
        }
        // The vertex may have moved: ask again only then.
        const PathPoint before = p;
        path_edge_start_point(edge, &p);
        if (!listed && !(p.x == before.x && p.y == before.y)) {
            const PathBox near2{p.x - tolerance, p.y - tolerance, p.x + tolerance, p.y + tolerance};
            other.index.query(near2, &candidates);
        }
        for (int32_t i : candidates) {
            const PathEdge* g = other.edges[static_cast<std::size_t>(i)];
            PathParam param{};
            PathPoint foot{};
            if (path_project_point(g->path, p, &param, &foot) && path_point_dist(p, foot) < tolerance)
                rebuild_joint(prev, edge, foot);
        }
    };
    auto prev_of = [](const PathChain* chain, const PathNode* en) {
        return en->prev ? static_cast<PathEdge*>(en->prev->data)
                        : (chain->closed ? path_chain_last_edge(chain) : nullptr);
    };
    if (known && known->from->region == a->region) {
        // Only the edges whose lists name something: an empty list leaves
        // the vertex alone. The lists follow the walk of the chains.
        const RegionEdges& own = *known->from;
        for (std::size_t k = 0; k < own.edges.size(); ++k) {
            if (known->empty_at(k))
                continue;
            PathEdge* edge = own.edges[k];
            PathEdge* prev = prev_of(own.chains[static_cast<std::size_t>(own.chain_of[k])], own.nodes[k]);
            if (!prev || prev == edge || !path_edge_usable(edge) || !path_edge_usable(prev))
                continue;
            known->of(k, edge, &candidates);
            snap_joint(prev, edge, true);
        }
        if (update_boxes)
            update_region_boxes(a->region);
        return;
    }
    for (PathNode* cn = path_list_first(a->region->chains); cn; cn = cn->next) {
        auto* chain = static_cast<PathChain*>(cn->data);
        if (!chain || !chain->edges)
            continue;
        for (PathNode* en = chain->edges->head; en; en = en->next) {
            auto* edge = static_cast<PathEdge*>(en->data);
            PathEdge* prev = prev_of(chain, en);
            if (!prev || prev == edge || !path_edge_usable(edge) || !path_edge_usable(prev))
                continue;
            snap_joint(prev, edge, false);
        }
        if (update_boxes)
            path_chain_update_box(chain);
    }
}

}  // namespace

void path_region_snap_vertices(BoolFragmentSets* a, const BoolFragmentSets* b, double tolerance)
{
    if (!a || !b || !a->region || !b->region || !(tolerance > 0.0))
        return;
    snap_vertices(a, RegionEdges(b->region, 2.0 * tolerance), nullptr, tolerance);
}

// ---------------------------------------------------------------------------
// Splitting
// ---------------------------------------------------------------------------

namespace {

// The running order of the fragments of one region: `open` while the last
// fragment made ends where the next one will start without a cut between.
struct RunState {
    int32_t seq = 0;
    bool open = false;
};

// Whether a whole-edge piece of the path may be the path itself: a line or
// an arc whose box is the one its copy would be given with its own range.
bool may_borrow(const PathObj* path)
{
    if (path->kind != PATH_LINE && path->kind != PATH_ARC)
        return false;
    if (path->start.t > path->end.t)
        return false;
    if (path->kind == PATH_LINE && path->body) {
        // What path_update_box gives a line.
        PathBox box{};
        path_line_box(*path_line_body_of(path), path->start.t, path->end.t, &box);
        return std::memcmp(&box, &path->box, sizeof(PathBox)) == 0;
    }
    PathObj copy = *path;
    path_update_box(&copy);
    return std::memcmp(&copy.box, &path->box, sizeof(PathBox)) == 0;
}

// Cuts the edge at the parameters (ascending) into fragments; `clean`
// (empty, or one flag per cut) marks the cuts where the other boundary
// crosses the edge cleanly. With blocks, a whole edge that no cut touches
// borrows the edge's path where it may.
int32_t cut_edge(PathEdge* edge, const std::vector<double>& cuts, PathList* fragments, RunState* run,
                 const std::vector<uint8_t>& clean = {}, BoolFragmentBlocks* blocks = nullptr)
{
    const PathObj* path = edge->path;
    const double keep = 10.0 * path_tol_base();
    int32_t made = 0;
    double from = path->start.t;
    // Where the last fragment made on this edge ends (NaN: none yet, or the
    // piece after it was left out).
    double last_end = NAN;
    bool at_clean_cut = false;
    // An edge that runs against its path meets the edge before it at the
    // path's end and the one after it at the path's start: a cut right there
    // (the other boundary passing through the joint) leaves a whole piece
    // that still must not join the run on that side.
    const bool forward = edge->direction != -1;
    bool cut_at_start = false;
    bool cut_at_end = false;
    for (double c : cuts) {
        cut_at_start = cut_at_start || c <= path->start.t;
        cut_at_end = cut_at_end || c >= path->end.t;
    }
    auto emit = [&](double a, double b) {
        const bool flips = at_clean_cut && a == last_end;
        last_end = NAN;
        // A piece from a cut starts a new run, and a piece left out breaks
        // it. Pieces follow the path's parameter: on an edge that runs
        // against its path only a whole-edge piece meets both neighbours.
        const bool continues = run->open && a == path->start.t && (forward || (b == path->end.t && !cut_at_end));
        run->open = false;
        // The copy of a whole edge would be the path with its own range set
        // again: only its box could differ.
        const bool borrowed = blocks && cuts.empty() && may_borrow(path);
        PathObj* piece = nullptr;
        int32_t copy_first = -1;
        if (borrowed) {
            if (!path_length_above(path, keep))
                return;
            piece = const_cast<PathObj*>(path);
        } else {
            PathParam pa = path->start;
            PathParam pb = path->end;
            if (a != path->start.t) {
                pa = PathParam{a, 0};
                path_param_normalise_span(path, &pa);
            }
            if (b != path->end.t) {
                pb = PathParam{b, 0};
                path_param_normalise_span(path, &pb);
            }
            const bool run = path->kind == PATH_POLYLINE && pa.span >= 0 && pb.span >= pa.span && pa.t <= pb.t;
            if (run) {
                // A piece of a run holds the vertices of its own segments
                // only, its range moved by the segments before (exactly).
                const int32_t first = pa.span;
                const PathParam qa{pa.t - first, 0};
                const PathParam qb{pb.t - first, pb.span - first};
                // Its box reads the runs the crossing scans read of the
                // path's block, where they did.
                piece = path_poly_span_copy(path, first, pb.span, &qa, &qb,
                                            path_poly_scan_run_ends(path_poly_body_of(path)));
                copy_first = first;
            } else {
                piece = path_clone(path);
            }
            if (!piece)
                return;
            if ((!run && !path_set_range(piece, &pa, &pb)) || !path_length_above(piece, keep)) {
                path_free(piece);
                return;
            }
        }
        BoolFragment* f = blocks ? blocks->make(edge, piece) : path_bool_fragment_new(edge, piece);
        if (!f) {
            if (!borrowed)
                path_free(piece);
            return;
        }
        f->borrowed = borrowed;
        f->copy_first = copy_first;
        if (!path_list_append(fragments, f)) {
            path_bool_fragment_free(f);
            return;
        }
        f->seq = ++run->seq;
        f->continues = continues;
        f->flips = flips;
        last_end = b;
        run->open = b == path->end.t && (forward || (a == path->start.t && !cut_at_start));
        ++made;
    };
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        const double c = std::clamp(cuts[i], path->start.t, path->end.t);
        emit(from, c);
        from = c;
        at_clean_cut = i < clean.size() && clean[i] != 0;
    }
    emit(from, path->end.t);
    return made;
}

// The fragment of a whole edge that no cut touches, made as cut_edge makes
// it, where the edge lends its path (else cut_edge is asked): most edges of
// an operation are such, and this way they skip the general cutting. With
// `stretch` (the edge lies in the list node `node`), an edge that goes on
// from the open stretch there joins it, and one that starts a fragment
// opens a stretch; anything else closes it.
int32_t whole_edge(PathEdge* edge, PathList* fragments, RunState* run, BoolFragmentBlocks* blocks,
                   PathNode* node = nullptr, BoolFragment** stretch = nullptr)
{
    const PathObj* path = edge->path;
    if (!blocks || !may_borrow(path)) {
        if (stretch)
            *stretch = nullptr;
        return cut_edge(edge, {}, fragments, run, {}, blocks);
    }
    const double a = path->start.t;
    const double b = path->end.t;
    const bool forward = edge->direction != -1;
    const bool continues = run->open && a == path->start.t && (forward || b == path->end.t);
    run->open = false;
    // path_length_above answers a line whose span is above the limit at
    // once, by the same product.
    const double keep = 10.0 * path_tol_base();
    if (!(path_line_span(path) > keep) && !path_length_above(path, keep)) {
        if (stretch)
            *stretch = nullptr;
        return 0;
    }
    // The fragment the edge would make takes the next place and continues
    // the stretch's last edge: the stretch stands for it.
    if (stretch && *stretch && continues) {
        ++(*stretch)->count;
        ++run->seq;
        run->open = true;
        return 1;
    }
    if (stretch)
        *stretch = nullptr;
    BoolFragment* f = blocks->make(edge, const_cast<PathObj*>(path));
    if (!f)
        return 0;
    f->borrowed = true;
    if (!path_list_append(fragments, f)) {
        path_bool_fragment_free(f);
        return 0;
    }
    f->seq = ++run->seq;
    f->continues = continues;
    f->flips = false;
    run->open = b == path->end.t && (forward || a == path->start.t);
    if (stretch && node) {
        f->first = node;
        *stretch = f;
    }
    return 1;
}

}  // namespace

int32_t path_edge_split_by_region(PathEdge* edge, const PathRegion* region, PathList* fragments)
{
    if (!path_edge_usable(edge) || !fragments)
        return 0;
    RegionEdges other(region, 2.0 * path_tol_point());
    std::vector<double> cuts;
    PathHitListPtr hits = path_hit_list_new();
    if (!hits)
        return 0;
    std::vector<int32_t> candidates;
    other.index.query(edge->path->box, &candidates);
    for (int32_t i : candidates) {
        const PathEdge* g = other.edges[static_cast<std::size_t>(i)];
        if (g != edge)
            path_intersect(edge->path, g->path, hits.get());
    }
    for (PathNode* n = path_list_first(hits.get()); n; n = n->next)
        cuts.push_back(static_cast<const PathHit*>(n->data)->p1.t);
    std::stable_sort(cuts.begin(), cuts.end());
    RunState run;
    return cut_edge(edge, cuts, fragments, &run);
}

namespace {

// The segment of a line path.
bool line_ends(const PathObj* path, PathPoint* a, PathPoint* b)
{
    return path->kind == PATH_LINE && path_start_point(path, a) && path_end_point(path, b);
}

double segment_distance(const PathPoint& p, const PathPoint& a, const PathPoint& b)
{
    const PathPoint ab{b.x - a.x, b.y - a.y};
    const double len2 = ab.x * ab.x + ab.y * ab.y;
    double t = len2 > 0.0 ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return path_point_dist(p, PathPoint{a.x + t * ab.x, a.y + t * ab.y});
}

// A run of one block: its vertex array and segment count, or null.
const PathPolyBody* one_block_run(const PathObj* path)
{
    if (path->kind != PATH_POLYLINE)
        return nullptr;
    const PathPolyBody* body = path_poly_body_of(path);
    if (!path_poly_one_block(body) || !body->vertices || body->count < 2)
        return nullptr;
    return body;
}

// The ends of the straight piece of the path that its parameter t lies on:
// a line's, or a run's segment's where that segment is straight (no bulge).
// The run's range ends are the caller's to keep away from.
bool straight_ends_at(const PathObj* path, double t, PathPoint* a, PathPoint* b)
{
    if (path->kind == PATH_LINE)
        return line_ends(path, a, b);
    const PathPolyBody* body = one_block_run(path);
    const int32_t last = body ? body->count - 2 : -1;
    if (!body || !(t >= 0.0) || !(t <= static_cast<double>(last + 1)))
        return false;
    const int32_t i = std::min(static_cast<int32_t>(t), last);
    const PathVertex& v0 = body->vertices[i];
    const PathVertex& v1 = body->vertices[i + 1];
    if (v0.bulge != 0.0)
        return false;
    *a = PathPoint{v0.x, v0.y};
    *b = PathPoint{v1.x, v1.y};
    return true;
}

// Whether a segment of a run might come within `gap` of the point without
// being one to measure as a straight segment: an arc (its points lie within
// twice its radius of its chord's middle) or one with a coordinate that is
// not finite, which can be judged nowhere.
bool unmeasured_segment_near(const PathVertex& a, const PathVertex& b, const PathPoint& x, double gap)
{
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y) ||
        !std::isfinite(a.bulge))
        return true;
    const double chord = std::hypot(b.x - a.x, b.y - a.y);
    const double k = std::fabs(a.bulge);
    const double radius = chord * (1.0 + k * k) / (4.0 * k);
    const PathPoint mid{0.5 * (a.x + b.x), 0.5 * (a.y + b.y)};
    return !(path_point_dist(x, mid) > 2.0 * radius + gap);
}

// Segments of a run held as one block beyond which no crossing is judged
// clean when the crossing scans left no runs of it to skip by.
constexpr int32_t kCleanRunPlainSegments = 64;
// Scan runs whose boxes are merged into one for skipping many at once.
constexpr std::size_t kCleanRunGroup = 8;
// A run's boxes are made once it has been asked about once for every this
// many of its scan runs: a long outline crossed in a few places is left to
// the rays, which read it through rows at little cost a question.
constexpr std::size_t kCleanRunsPerQuestion = 256;
// Scan runs beyond which a run is left to the rays however often it is
// asked about: its groups are read one by one at each question, which costs
// more than the ray it would save.
constexpr std::size_t kCleanRunsMost = 2048;

// The boxes the segments of a run lie in, by the crossing scans' runs of
// its block: one per plain scan run (its second vertices and its first
// one), and one per group of kCleanRunGroup scan runs, empty (NaN, read as
// holding everything) where a run of the group is not plain. Made once per
// run body for the clean crossings of one cutting.
struct RunBoxes {
    std::vector<PathBox> runs;
    std::vector<PathBox> groups;
    int32_t length = 0;     // segments of a scan run
    std::size_t asked = 0;  // questions before the boxes were made
};

class CleanRunBoxes {
public:
    // The boxes of the body's block, from the scans' runs; null where the
    // scans left none for it, or while it has been asked about too few
    // times for its size.
    const RunBoxes* of(const PathPolyBody* body)
    {
        const PathBlockRunEnds* ends = path_poly_scan_run_ends(body);
        if (!ends || ends->vertices != body->vertices || ends->segments != body->count - 1 || ends->length <= 0 ||
            ends->plain.size() != ends->ends.size())
            return nullptr;
        RunBoxes& b = boxes_[body->vertices];
        if (!b.runs.empty())
            return &b;
        if (ends->ends.size() > kCleanRunsMost || ++b.asked * kCleanRunsPerQuestion < ends->ends.size())
            return nullptr;
        const PathVertex* v = body->vertices;
        constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
        const PathBox anything{kNaN, kNaN, kNaN, kNaN};
        b.length = ends->length;
        b.runs.resize(ends->ends.size(), anything);
        b.groups.resize((ends->ends.size() + kCleanRunGroup - 1) / kCleanRunGroup, anything);
        for (std::size_t g = 0; g < b.groups.size(); ++g) {
            bool plain = true;
            for (std::size_t r = g * kCleanRunGroup; r < std::min((g + 1) * kCleanRunGroup, ends->ends.size()); ++r) {
                if (!ends->plain[r]) {
                    plain = false;
                    continue;
                }
                const PathVertex& first = v[static_cast<std::size_t>(ends->length) * r];
                PathBox box = ends->ends[r];
                path_box_add_point(&box, PathPoint{first.x, first.y});
                b.runs[r] = box;
                if (!plain)
                    continue;
                if (r == g * kCleanRunGroup)
                    b.groups[g] = box;
                else
                    path_box_merge(&b.groups[g], box);
            }
            if (!plain)
                b.groups[g] = anything;
        }
        return &b;
    }

private:
    std::unordered_map<const PathVertex*, RunBoxes> boxes_;
};

// Whether the point lies farther than `gap` outside the box (a NaN box
// holds every point).
bool beyond_box(const PathBox& box, const PathPoint& x, double gap)
{
    return x.x < box.xmin - gap || x.x > box.xmax + gap || x.y < box.ymin - gap || x.y > box.ymax + gap;
}

// Counts the segments of the run (into *near) that come within `gap` of the
// point, the ends of the last one counted in *b0 and *b1, up to two. Runs of
// segments are skipped by the boxes the crossing scans kept of them, where
// they did. False where the run cannot be judged so: more than one block, a
// segment that may come that near but is no straight one with finite ends,
// or a long run without the scans' boxes. Segments outside the edge's range
// are counted too (they can only make a crossing look less clean).
bool run_segments_near(const PathObj* path, const PathPoint& x, double gap, CleanRunBoxes* cache, int32_t* near,
                       PathPoint* b0, PathPoint* b1)
{
    const PathPolyBody* body = one_block_run(path);
    if (!body)
        return false;
    const PathVertex* v = body->vertices;
    const int32_t segments = body->count - 1;
    auto count = [&](int32_t i) {
        const PathVertex& a = v[i];
        const PathVertex& b = v[i + 1];
        if (a.bulge != 0.0 || !std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
            return !unmeasured_segment_near(a, b, x, gap);
        const PathBox box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
        if (beyond_box(box, x, gap))
            return true;
        const PathPoint p0{a.x, a.y};
        const PathPoint p1{b.x, b.y};
        if (segment_distance(x, p0, p1) < gap) {
            ++*near;
            *b0 = p0;
            *b1 = p1;
        }
        return true;
    };
    const RunBoxes* boxes = cache->of(body);
    if (!boxes) {
        if (segments > kCleanRunPlainSegments)
            return false;
        for (int32_t i = 0; i < segments && *near < 2; ++i) {
            if (!count(i))
                return false;
        }
        return true;
    }
    const int32_t length = boxes->length;
    for (std::size_t g = 0; g < boxes->groups.size() && *near < 2; ++g) {
        if (beyond_box(boxes->groups[g], x, gap))
            continue;
        for (std::size_t r = g * kCleanRunGroup; r < std::min((g + 1) * kCleanRunGroup, boxes->runs.size()); ++r) {
            if (beyond_box(boxes->runs[r], x, gap))
                continue;
            const int32_t first = static_cast<int32_t>(r) * length;
            const int32_t end = std::min(first + length, segments);
            for (int32_t i = first; i < end && *near < 2; ++i) {
                if (!count(i))
                    return false;
            }
        }
    }
    return true;
}

// Whether the hit, on a straight edge or a straight segment of a run, is a
// clean crossing of the other region's boundary: a single crossing record
// well apart from its neighbours, and of the other region's edges and their
// segments (the index's margin is wider than `gap`) exactly one comes within
// `gap` of the point, a straight one that the edge crosses at an angle with
// the point well inside both (and away from a run's range ends). Moving
// along the edge across such a point changes sides of the other region.
// `listed`, when not null, holds the edge's candidate list (a short one: a
// long list is read through the index): the point lies on the edge, well
// inside the growth of the boxes the list was made with, so the list names
// every edge the index would (and the answer does not depend on order).
bool clean_crossing(const PathEdge* edge, const PathHit& hit, const RegionEdges& other, double gap,
                    const std::vector<int32_t>* listed, std::vector<int32_t>* near, CleanRunBoxes* run_boxes)
{
    PathPoint a0{};
    PathPoint a1{};
    if (hit.order != 1 || hit.near_tangent || !straight_ends_at(edge->path, hit.p1.t, &a0, &a1)) {
        return false;
    }
    const PathPoint& x = hit.point;
    if (!(path_point_dist(x, a0) > gap) || !(path_point_dist(x, a1) > gap)) {
        return false;
    }
    // Away from the ends of a run's range.
    auto apart_from_range_ends = [&](const PathObj* path) {
        if (path->kind != PATH_POLYLINE)
            return true;
        // A range over the whole body ends at its first and last vertices.
        const PathPolyBody* body = one_block_run(path);
        if (body && path->start.t == 0.0 && path->end.t == static_cast<double>(body->count - 1)) {
            const PathVertex& s = body->vertices[0];
            const PathVertex& e = body->vertices[body->count - 1];
            return path_point_dist(x, PathPoint{s.x, s.y}) > gap && path_point_dist(x, PathPoint{e.x, e.y}) > gap;
        }
        PathPoint s{};
        PathPoint e{};
        return path_start_point(path, &s) && path_end_point(path, &e) && path_point_dist(x, s) > gap &&
               path_point_dist(x, e) > gap;
    };
    if (!apart_from_range_ends(edge->path))
        return false;
    const PathEdge* crossing = nullptr;
    PathPoint b0{};
    PathPoint b1{};
    // The index boxes are grown by more than the gap.
    if (!listed) {
        other.index.query(PathBox{x.x, x.y, x.x, x.y}, near);
        listed = near;
    }
    for (int32_t i : *listed) {
        const PathEdge* g = other.edges[static_cast<std::size_t>(i)];
        if (g == edge)
            continue;
        if (beyond_box(g->path->box, x, gap))
            continue;
        if (g->path->kind == PATH_POLYLINE) {
            int32_t segments_near = 0;
            PathPoint g0{};
            PathPoint g1{};
            if (!run_segments_near(g->path, x, gap, run_boxes, &segments_near, &g0, &g1) || segments_near > 1)
                return false;
            if (segments_near == 0)
                continue;
            if (crossing || !apart_from_range_ends(g->path))
                return false;
            crossing = g;
            b0 = g0;
            b1 = g1;
            continue;
        }
        PathPoint g0{};
        PathPoint g1{};
        if (!line_ends(g->path, &g0, &g1))
            return false;
        if (!(segment_distance(x, g0, g1) < gap))
            continue;
        if (crossing) {
            return false;
        }
        crossing = g;
        b0 = g0;
        b1 = g1;
    }
    if (!crossing || !(path_point_dist(x, b0) > gap) || !(path_point_dist(x, b1) > gap)) {
        return false;
    }
    const PathPoint u{a1.x - a0.x, a1.y - a0.y};
    const PathPoint v{b1.x - b0.x, b1.y - b0.y};
    const double lu = std::hypot(u.x, u.y);
    const double lv = std::hypot(v.x, v.y);
    return lu > 0.0 && lv > 0.0 && std::fabs(u.x * v.y - u.y * v.x) > kCleanCrossingSine * lu * lv;
}

// Splits every edge of `region` by the other region's edges (indexed with a
// margin of at least twice the point tolerance) into the list. With
// `mark_clean` (the other region's chains all closed) the fragments that
// start at clean crossings are marked. The walk brings each chain's box up
// to date on the way (path_chain_update_box): nothing it does moves an edge.
void split_region(PathRegion* region, const RegionEdges& other, const EdgeCandidates& known, PathList* fragments,
                  bool mark_clean, BoolFragmentBlocks* blocks)
{
    const double gap = kCleanCrossingGap * path_tol_point();
    std::vector<const PathHit*> sorted;
    std::vector<uint8_t> clean;
    std::vector<int32_t> near;
    std::vector<int32_t> candidates;
    std::vector<double> cuts;
    CleanRunBoxes run_boxes;
    PathHitListPtr hits = path_hit_list_new();
    if (!hits)
        return;
    PathHitCollector collector(hits.get());
    RunState run;
    std::size_t k = 0;
    // The stretch the next untouched edge may join (null: none open).
    BoolFragment* stretch = nullptr;
    BoolFragment** stretches = g_stretches ? &stretch : nullptr;
    for (PathNode* cn = path_list_first(region ? region->chains : nullptr); cn; cn = cn->next) {
        auto* chain = static_cast<PathChain*>(cn->data);
        // The chain's start is cut as if its end ran on into it: the first
        // fragment's `continues` then says whether it would continue the
        // chain's last fragment, which is known only at the end (it is kept
        // for that, and the fragment starts a run of its own).
        const bool closed = chain && chain->closed;
        run.open = closed;
        stretch = nullptr;
        PathNode* before_chain = fragments ? fragments->tail : nullptr;
        BoolFragment* first = nullptr;
        bool first_continues = false;
        auto note_first = [&] {
            if (first || !closed || !fragments || fragments->tail == before_chain)
                return;
            first = static_cast<BoolFragment*>(before_chain ? before_chain->next->data : fragments->head->data);
            first_continues = first->continues;
            first->continues = false;
        };
        bool boxed = false;
        PathBox box{};
        for (PathNode* en = path_list_first(chain ? chain->edges : nullptr); en; en = en->next) {
            auto* edge = static_cast<PathEdge*>(en->data);
            if (edge && edge->path) {
                if (boxed)
                    path_box_merge(&box, edge->path->box);
                else
                    box = edge->path->box;
                boxed = true;
            }
            if (!path_edge_usable(edge)) {
                run.open = false;
                stretch = nullptr;
                continue;
            }
            // An edge whose list names nothing meets no edge of the other
            // region: it is not cut, nor near anything that could be on the
            // other boundary, and goes on the open stretch where it can.
            if (known.names_none(k, edge)) {
                ++k;
                whole_edge(edge, fragments, &run, blocks, en, stretches);
                note_first();
                continue;
            }
            stretch = nullptr;
            const bool listed = known.of(k++, edge, &candidates);
            if (!listed)
                other.index.query(edge->path->box, &candidates);
            // An edge that meets many others collects its hits through an
            // index: the plain merge search reads every record so far.
            const bool many = candidates.size() > kCollectorThreshold;
            for (int32_t i : candidates) {
                const PathEdge* g = other.edges[static_cast<std::size_t>(i)];
                if (g == edge)
                    continue;
                if (many)
                    collector.intersect(edge->path, g->path);
                else
                    path_intersect(edge->path, g->path, hits.get());
            }
            cuts.clear();
            clean.clear();
            if (mark_clean && hits->count > 0) {
                // The cuts in the order of the stable sort of their
                // parameters, each with its record.
                sorted.clear();
                for (PathNode* n = path_list_first(hits.get()); n; n = n->next)
                    sorted.push_back(static_cast<const PathHit*>(n->data));
                std::stable_sort(sorted.begin(), sorted.end(),
                                 [](const PathHit* x, const PathHit* y) { return x->p1.t < y->p1.t; });
                for (std::size_t i = 0; i < sorted.size(); ++i) {
                    const PathHit* h = sorted[i];
                    cuts.push_back(h->p1.t);
                    const bool apart =
                        (i == 0 || path_point_dist(sorted[i - 1]->point, h->point) > gap) &&
                        (i + 1 == sorted.size() || path_point_dist(sorted[i + 1]->point, h->point) > gap);

                    clean.push_back(apart && clean_crossing(edge, *h, other, gap,
                                                            listed && !many ? &candidates : nullptr, &near, &run_boxes)
                                        ? 1
                                        : 0);
                }
            } else {
                for (PathNode* n = path_list_first(hits.get()); n; n = n->next)
                    cuts.push_back(static_cast<const PathHit*>(n->data)->p1.t);
                std::stable_sort(cuts.begin(), cuts.end());
            }
            // Nothing to clear where nothing was collected.
            if (many || hits->count > 0)
                collector.clear();
            if (cuts.empty())
                whole_edge(edge, fragments, &run, blocks);
            else
                cut_edge(edge, cuts, fragments, &run, clean, blocks);
            note_first();
        }
        if (first && first_continues && run.open)
            first->wrapped = true;
        if (boxed)
            chain->box = box;
    }
}

}  // namespace

void path_regions_prepare_boolean(BoolFragmentSets* a, BoolFragmentSets* b)
{
    if (!a || !b || !a->region || !b->region)
        return;
    // The edges of each region are listed as the short-edge removal passes
    // them (their paths are read there anyway); listed again where it
    // changed something, or where the second removal changed the same
    // region.
    RegionEdges edges_a(a->region);
    RegionEdges edges_b(b->region);
    const bool changed_a = drop_short_edges(a->region, [&](int32_t place, PathNode* n) { edges_a.add(place, n); });
    const bool changed_b = drop_short_edges(b->region, [&](int32_t place, PathNode* n) { edges_b.add(place, n); });
    if (changed_a || (changed_b && a->region == b->region))
        edges_a.collect();
    if (changed_b)
        edges_b.collect();
    // One index over each region serves its gap closing, its snapping and its
    // splitting. Those move ends and vertices by no more than ten base
    // tolerances, far inside the margin, so an index read after its region
    // was changed still names every edge the searches could use; the exact
    // tests decide as before.
    const double d = 10.0 * path_tol_base();
    const double snap = path_tol_base();
    const double margin = std::max(4.0 * path_tol_point(), 2.0 * d);
    // A's index is asked only where B's edges are cut (B's candidate lists
    // come from A's), mostly a few times.
    edges_a.finish(margin, kFewQueries);
    edges_b.finish(margin, 0);
    // Both indexes grow the boxes by the same margin: the test is then the
    // same both ways, so B's lists are A's turned round.
    const EdgeCandidates a_near_b(edges_a, edges_b);
    const EdgeCandidates b_near_a(a_near_b, edges_b);
    auto* a0 = static_cast<PathChain*>(path_list_first_data(a->region->chains));
    auto* b0 = static_cast<PathChain*>(path_list_first_data(b->region->chains));
    // No step up to the splitting reads a chain's box (the searches go
    // through the edge indexes), so the boxes are brought up to date once,
    // after the last edge has moved, by the splitting's walk of the edges.
    if (a0 && b0 && a0->edges && b0->edges) {
        close_gaps(edges_a, b_near_a, d);
        close_gaps(edges_b, a_near_b, d);
    }
    snap_vertices(a, edges_b, &a_near_b, snap, false);
    snap_vertices(b, edges_a, &b_near_a, snap, false);
    // The fragments of both regions in blocks the two sets share (when a
    // set has blocks of another operation, each fragment on its own).
    if (!a->blocks && !b->blocks) {
        auto* blocks = new (std::nothrow) BoolFragmentBlocks;
        if (blocks) {
            blocks->sets = a == b ? 1 : 2;
            a->blocks = blocks;
            b->blocks = blocks;
        }
    }
    BoolFragmentBlocks* blocks = a->blocks == b->blocks ? a->blocks : nullptr;
    // Each cutting meets the same polylines again (both ways round, and a
    // polyline edge against every edge near it): their indexes are kept
    // while the edges stay as they are.
    PathPolyScanScope scans;
    split_region(a->region, edges_b, a_near_b, a->all, all_closed(b->region), blocks);
    split_region(b->region, edges_a, b_near_a, b->all, all_closed(a->region), blocks);
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

PathBoolSingleFragmentsScope::PathBoolSingleFragmentsScope() : previous_(g_stretches)
{
    g_stretches = false;
}

PathBoolSingleFragmentsScope::~PathBoolSingleFragmentsScope()
{
    g_stretches = previous_;
}

PathNode* path_bool_stretch_split(BoolFragmentSets* sets, PathList* list, PathNode* node, int32_t keep)
{
    auto* f = node ? static_cast<BoolFragment*>(node->data) : nullptr;
    if (!f || !f->first || keep <= 0 || keep >= f->count)
        return nullptr;
    PathNode* at = f->first;
    for (int32_t i = 0; i < keep && at; ++i)
        at = at->next;
    if (!at)
        return nullptr;
    auto* edge = static_cast<PathEdge*>(at->data);
    BoolFragment* rest =
        sets && sets->blocks ? sets->blocks->make(edge, edge->path) : path_bool_fragment_new(edge, edge->path);
    if (!rest)
        return nullptr;
    rest->borrowed = true;
    rest->first = at;
    rest->count = f->count - keep;
    rest->seq = f->seq + keep;
    rest->continues = true;
    rest->flips = false;
    PathNode* made = path_list_insert_after(list, node, rest);
    if (!made) {
        path_bool_fragment_free(rest);
        return nullptr;
    }
    f->count = keep;
    return made;
}

BoolFragment* path_bool_fragment_new(PathEdge* source, PathObj* path)
{
    void* block = path_mem_alloc(sizeof(BoolFragment));
    if (!block)
        return nullptr;
    return init_fragment(block, source, path, false);
}

void path_bool_fragment_free(BoolFragment* fragment)
{
    if (!fragment)
        return;
    if (!fragment->borrowed)
        path_free(fragment->path);
    fragment->path = nullptr;
    fragment->marker = 0;
    if (!fragment->in_block)
        path_mem_free(fragment);
}

BoolFragmentSets* path_bool_sets_new(PathRegion* region)
{
    void* block = path_mem_alloc(sizeof(BoolFragmentSets));
    if (!block)
        return nullptr;
    auto* sets = new (block) BoolFragmentSets{};
    sets->region = region;
    sets->all = path_list_new();
    sets->inside = path_list_new();
    sets->outside = path_list_new();
    sets->same = path_list_new();
    sets->opposite = path_list_new();
    if (!sets->all || !sets->inside || !sets->outside || !sets->same || !sets->opposite) {
        path_bool_sets_free(sets);
        return nullptr;
    }
    return sets;
}

void path_bool_sets_free(BoolFragmentSets* sets)
{
    if (!sets)
        return;
    path_list_free(sets->all, free_fragment_data);
    path_list_free(sets->inside, free_fragment_data);
    path_list_free(sets->outside, free_fragment_data);
    path_list_free(sets->same, free_fragment_data);
    path_list_free(sets->opposite, free_fragment_data);
    if (sets->blocks && --sets->blocks->sets <= 0)
        delete sets->blocks;
    path_mem_free(sets);
}

// ---------------------------------------------------------------------------
// Short edges
// ---------------------------------------------------------------------------

void path_chains_drop_short_edges(PathRegion* region)
{
    if (region)
        drop_short_edges(region, [](int32_t, PathNode*) {});
}
