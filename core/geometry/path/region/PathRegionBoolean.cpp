#include "core/geometry/path/region/PathRegionBoolean.h"

#include <algorithm>
#include <limits>
#include <numbers>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/geometry/path/base/PathClip.h"
#include "core/geometry/path/region/PathBoxIndex.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/region/PathChaining.h"
#include "core/geometry/path/region/PathContain.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/intersect/PathIntersect.h"
#include "core/geometry/path/intersect/PathPolyIntersect.h"
#include "core/geometry/path/region/PathJoint.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"

namespace {

// Where a fragment is sampled for its class: off the middle, so that the
// samples of fragments cut at symmetric places do not meet.
constexpr double kSampleFraction = 0.3275471;

// Rays tried where the horizontal one cannot decide: turned clockwise by
// these angles (radians), small so that the index finds few paths along them,
// and not multiples of one another.
constexpr int32_t kFallbackRays = 64;
constexpr double kFallbackFirstTurn = 0.0012345;
constexpr double kFallbackTurnStep = 0.0007071;
// Paths along a fallback ray few enough that its quarter turn is taken
// without trying the others.
constexpr std::size_t kFewRayPaths = 8;
// A tilted ray's step over one path that leaves the count to the next path.
constexpr int32_t kRayNext = -1;
// Points asked of a fragment set before its grid is made; until then
// every box is read (the same candidates). Most operations cross the other
// boundary a few times and ask a handful: a run of fragments between two
// crossings takes its side from the first.
constexpr int32_t kPlainQuestions = 4;
// A run of fragments whose side a short piece's sample decided has its side
// asked again at a piece this many times larger (by its box), among its
// first pieces (kRunRechecks).
constexpr double kRecheckLonger = 16.0;
constexpr int32_t kRunRechecks = 4;

void free_region_data(void* data)
{
    path_region_free(static_cast<PathRegion*>(data));
}

// The caller's result list, or a new one when none was given (null when it
// cannot be made).
PathList* output_list(PathList* out)
{
    return out ? out : path_list_new();
}

bool usable(const PathObj* path)
{
    return path && path->body;
}

std::array<PathList*, 5> lists_of(const BoolFragmentSets* sets)
{
    return {sets->all, sets->inside, sets->outside, sets->same, sets->opposite};
}

// The edges a list's fragments stand for (a stretch counts each).
std::size_t edges_in(const PathList* list)
{
    std::size_t count = 0;
    for (PathNode* n = path_list_first(list); n; n = n->next) {
        const auto* f = static_cast<const BoolFragment*>(n->data);
        count += f && f->count > 1 ? static_cast<std::size_t>(f->count) : 1;
    }
    return count;
}

// The paths of all five lists, in list order (each edge of a stretch).
std::vector<const PathObj*> fragment_paths(const BoolFragmentSets* sets)
{
    std::vector<const PathObj*> paths;
    for (PathList* l : lists_of(sets)) {
        for (PathNode* n = path_list_first(l); n; n = n->next) {
            path_bool_fragment_for_each_edge(static_cast<const BoolFragment*>(n->data), [&](const BoolFragmentEdge& e) {
                if (e.path)
                    paths.push_back(e.path);
            });
        }
    }
    return paths;
}

// Whether the segment from a to b meets the box grown by the margin
// (closed), by clipping the segment's parameter to the box's slabs.
bool segment_meets_box(const PathPoint& a, const PathPoint& b, const PathBox& box, double margin)
{
    if (!path_box_finite(box))
        return true;
    double t0 = 0.0;
    double t1 = 1.0;
    constexpr double parallel = std::numeric_limits<double>::min();
    return path_clip_slab(a.x, b.x - a.x, box.xmin - margin, box.xmax + margin, parallel, &t0, &t1) &&
           path_clip_slab(a.y, b.y - a.y, box.ymin - margin, box.ymax + margin, parallel, &t0, &t1);
}

// Segments per question from which a fragment path's rows are read off the
// cutting's runs: where the questions are few for the path's length, making
// the rows vertex by vertex costs more than the questions, and the runs
// (twice as long as the rows would make them) make them at a fraction of
// that; where they are many, the questions, each reading a longer run, cost
// more. Measured on outlines of 20,000 and 200,000 vertices with and without
// holes, the making outweighs the longer runs down to a few segments a
// question.
constexpr std::size_t kRowsFromRunsSegmentsPerQuestion = 4;

// The runs the cutting's scans read of a fragment path's vertices, where
// the path is long for the questions to come: its own block's, or for a
// piece copied out of a run, its source's.
PathPointLocator::RowSource row_source(const BoolFragment* f, const PathObj* path, std::size_t questions)
{
    auto single = [](const PathObj* p) {
        return p && p->kind == PATH_POLYLINE && p->body && path_poly_one_block(path_poly_body_of(p));
    };
    if (!single(path) ||
        static_cast<std::size_t>(path_poly_body_of(path)->count) <= kRowsFromRunsSegmentsPerQuestion * questions)
        return {};
    if (const PathBlockRunEnds* own = path_poly_scan_run_ends(path_poly_body_of(path)))
        return {own, 0};
    const PathObj* from = f->copy_first >= 0 && f->source ? f->source->path : nullptr;
    if (!single(from))
        return {};
    return {path_poly_scan_run_ends(path_poly_body_of(from)), f->copy_first};
}

// Ray casting over the paths of the fragments of a set (all five lists, in
// list order) with a box index. The first counting pass (and the boundary
// band test before it) runs over the paths that the horizontal ray can
// reach, in list order, exactly as the plain ray casting does over the whole
// list; where that ray runs through a vertex or along a path, slightly
// turned rays decide (fallback).
class FragmentRayCaster {
public:
    // `questions`: about how many points the caster will be asked of.
    FragmentRayCaster(const BoolFragmentSets* sets, std::size_t questions)
    {
        std::size_t count = 0;
        for (PathList* l : lists_of(sets))
            count += edges_in(l);
        paths_.reserve(count);
        std::vector<PathBox> located;
        located.reserve(count);
        std::vector<PathPointLocator::RowSource> sources;
        sources.reserve(count);
        for (PathList* l : lists_of(sets)) {
            for (PathNode* n = path_list_first(l); n; n = n->next) {
                const auto* f = static_cast<const BoolFragment*>(n->data);
                path_bool_fragment_for_each_edge(f, [&](const BoolFragmentEdge& e) {
                    if (!e.path)
                        return;
                    paths_.push_back(e.path);
                    // The path of a record of the preparation has a body.
                    located.push_back(f->in_block || usable(e.path) ? e.path->box : PathBox{NAN, NAN, NAN, NAN});
                    sources.push_back(row_source(f, e.path, questions));
                });
            }
        }
        // The rays read the boxes a run at a time from the first question.
        locator_.emplace(paths_, std::move(located), 0);
        locator_->set_row_sources(std::move(sources));
    }

    int32_t classify(const PathPoint& point)
    {
        return locator_->locate(point, [this](const PathPoint& p) { return fallback(p); });
    }

    // The boundary band of classify alone: whether the point lies within
    // the band of a path (any path answers, whatever the order). Read
    // through the locator's ray index while that names few paths; once its
    // answers have named a quarter as many paths as there are, through a
    // grid (a few paths near the point instead of every path the ray
    // reaches).
    bool near_boundary(const PathPoint& point)
    {
        if (band_reads_ <= paths_.size() / 4) {
            std::size_t read = 0;
            const bool near = locator_->near_boundary(point, &read);
            band_reads_ += read;
            return near;
        }
        build_grid(point);
        const double t10 = 10.0 * path_tol_base();
        grid_.query(PathBox{point.x - t10, point.y - t10, point.x + t10, point.y + t10}, &candidates_);
        for (int32_t i : candidates_) {
            if (locator_->near_path(i, point))
                return true;
        }
        return false;
    }

private:
    // How far the grid grows the paths' boxes.
    static double grid_margin() { return 20.0 * path_tol_base() + path_tol_point(); }

    void build_grid(const PathPoint& point)
    {
        if (grid_built_)
            return;
        grid_built_ = true;
        // Made only where a question needs it: most operations never do.
        std::vector<PathBox> boxes;
        boxes.reserve(paths_.size());
        for (const PathObj* p : paths_)
            boxes.push_back(p->box);
        extent_ = PathBox{point.x, point.y, point.x, point.y};
        for (const PathBox& b : boxes) {
            extent_.xmin = std::min(extent_.xmin, b.xmin);
            extent_.ymin = std::min(extent_.ymin, b.ymin);
            extent_.xmax = std::max(extent_.xmax, b.xmax);
            extent_.ymax = std::max(extent_.ymax, b.ymax);
        }
        grid_.set_plain_queries(kPlainQuestions);
        grid_.build(std::move(boxes), grid_margin());
    }

    // The horizontal ray ran through a vertex or along a path. Rays turned
    // slightly clockwise are tried in turn over the paths a grid index finds
    // along them, until one meets every path only in proper crossings away
    // from path ends; its crossing count decides. The paths of a region's
    // boundary close, so every such ray has the parity the horizontal ray
    // would have had; only the paths near the ray are read, none is copied.
    int32_t fallback(const PathPoint& point)
    {
        build_grid(point);
        const double t10 = 10.0 * path_tol_base();
        // Far enough along the ray to leave every path's box behind: past
        // the side of the extent it leaves through, by a unit.
        auto reach_along = [&](const PathPoint& dir) {
            double exit = std::numeric_limits<double>::infinity();
            if (dir.x > 0.0)
                exit = std::min(exit, (extent_.xmax - point.x) / dir.x);
            else if (dir.x < 0.0)
                exit = std::min(exit, (extent_.xmin - point.x) / dir.x);
            if (dir.y > 0.0)
                exit = std::min(exit, (extent_.ymax - point.y) / dir.y);
            else if (dir.y < 0.0)
                exit = std::min(exit, (extent_.ymin - point.y) / dir.y);
            return std::max(exit, 0.0) + 1.0;
        };
        auto ray_box = [&](double angle, PathPoint* dir, PathPoint* far) {
            *dir = PathPoint{std::cos(angle), std::sin(angle)};
            const double reach = reach_along(*dir);
            *far = PathPoint{point.x + reach * dir->x, point.y + reach * dir->y};
            return PathBox{std::min(point.x, far->x), std::min(point.y, far->y), std::max(point.x, far->x),
                           std::max(point.y, far->y)};
        };
        // The candidates whose boxes, grown as the index grows them, the
        // ray's segment meets: a path farther off makes no hit with it.
        const double margin = grid_margin();
        auto along = [&](const PathPoint& far) {
            std::size_t kept = 0;
            for (const int32_t i : candidates_) {
                if (segment_meets_box(point, far, paths_[static_cast<std::size_t>(i)]->box, margin))
                    candidates_[kept++] = i;
            }
            candidates_.resize(kept);
        };
        // The rays go the way of the quarter turn from +x whose first ray
        // meets fewest paths: every decided ray has the parity of the
        // others, and a point on a row of many paths (a comb's bar cut
        // where the other comb's teeth cross it) is read across the row's
        // few paths instead of along it. The turns are tried in turn until
        // one's first ray meets few; the paths of the fewest so far are
        // kept for that ray.
        double base = 0.0;
        std::vector<int32_t>& chosen = first_candidates_;
        for (int32_t quarter = 0; quarter < 4; ++quarter) {
            PathPoint dir{};
            PathPoint far{};
            const double turn = 0.5 * std::numbers::pi * quarter;
            grid_.query(ray_box(turn - kFallbackFirstTurn, &dir, &far), &candidates_);
            along(far);
            if (quarter == 0 || 2 * candidates_.size() < chosen.size()) {
                base = turn;
                chosen.swap(candidates_);
            }
            if (chosen.size() <= kFewRayPaths)
                break;
        }
        for (int32_t k = 0; k < kFallbackRays; ++k) {
            const double angle = base - (kFallbackFirstTurn + kFallbackTurnStep * k);
            PathPoint dir{};
            PathPoint far{};
            const PathBox box = ray_box(angle, &dir, &far);
            PathObjPtr ray(path_line_new(point, far));
            if (!ray)
                return PATH_UNDECIDED;
            if (k == 0) {
                candidates_.swap(chosen);
            } else {
                grid_.query(box, &candidates_);
                along(far);
            }
            int32_t count = 0;
            bool decided = true;
            for (int32_t i : candidates_) {
                const int32_t r = tilted_step(paths_[static_cast<std::size_t>(i)], ray.get(), point, dir, t10, &count);
                if (r == PATH_ON_BOUNDARY)
                    return PATH_ON_BOUNDARY;
                if (r == PATH_UNDECIDED) {
                    decided = false;
                    break;
                }
            }
            if (decided)
                return (count % 2 == 1) ? PATH_INSIDE : PATH_OUTSIDE;
        }
        return PATH_UNDECIDED;
    }

    // One path against a tilted ray (the line of `ray`, ahead of the point
    // along `dir`): kRayNext when its crossings were counted, PATH_ON_BOUNDARY when
    // one is the point itself, PATH_UNDECIDED when the ray touches it, runs
    // along it or passes through one of its ends.
    static int32_t tilted_step(const PathObj* c, const PathObj* ray, const PathPoint& point, const PathPoint& dir,
                               double t10, int32_t* count)
    {
        if (!usable(c))
            return kRayNext;
        const double t100 = 10.0 * t10;
        if (c->kind == PATH_CORNER)
            return kRayNext;
        auto step = [&](const PathHit& h) {
            if (h.order % 2 == 0)
                return PATH_UNDECIDED;
            const double t = h.p1.t;
            if (t < c->start.t - t100 || t > c->end.t + t100)
                return kRayNext;
            const double along = (h.point.x - point.x) * dir.x + (h.point.y - point.y) * dir.y;
            if (along < -t10)
                return kRayNext;
            if (std::hypot(h.point.x - point.x, h.point.y - point.y) < t10)
                return PATH_ON_BOUNDARY;
            if ((t >= c->start.t - t100 && t < c->start.t + t100) || (t > c->end.t - t100 && t <= c->end.t + t100))
                return PATH_UNDECIDED;
            ++*count;
            return kRayNext;
        };
        PathHit rows[2];
        const int32_t n = path_intersect_general_rows(c, ray, rows);
        if (n == PATH_HITS_COINCIDENT)
            return PATH_UNDECIDED;
        if (n != PATH_HITS_BAD_KINDS) {
            for (int32_t k = 0; k < n; ++k)
                if (const int32_t r = step(rows[k]); r != kRayNext)
                    return r;
            return kRayNext;
        }
        PathHitListPtr listed = path_hit_list_new();
        if (!listed)
            return PATH_UNDECIDED;
        if (path_intersect_general(c, ray, listed.get()) == PATH_HITS_COINCIDENT)
            return PATH_UNDECIDED;
        for (PathNode* hn = path_list_first(listed.get()); hn; hn = hn->next)
            if (const int32_t r = step(*static_cast<const PathHit*>(hn->data)); r != kRayNext)
                return r;
        return kRayNext;
    }

public:
    FragmentRayCaster(const FragmentRayCaster&) = delete;
    FragmentRayCaster& operator=(const FragmentRayCaster&) = delete;

private:
    std::vector<const PathObj*> paths_;
    std::optional<PathPointLocator> locator_;
    std::vector<int32_t> candidates_;
    std::vector<int32_t> first_candidates_;
    std::size_t band_reads_ = 0;  // paths named by the locator's band tests
    bool grid_built_ = false;
    PathBoxIndex grid_;
    PathBox extent_{0.0, 0.0, 0.0, 0.0};
};

// The coincident search over the edges of Q's unclassified fragments, in
// list order; the candidates come from a box index over them. A winner
// inside a stretch is split off it (the edges around it keep their places
// in the splitting order).
class CoincidentFinder {
public:
    explicit CoincidentFinder(BoolFragmentSets* q) : q_(q) {}

    // The node of the coincident fragment in Q's unclassified list, taken
    // out of later searches; null when there is none.
    PathNode* find(const BoolFragment* f, bool* same_direction)
    {
        if (!built_)
            build();
        int32_t winner = -1;
        if (!search(f, same_direction, &winner))
            return nullptr;
        const auto w = static_cast<std::size_t>(winner);
        PathNode* node = nodes_[w];
        const auto* g = static_cast<const BoolFragment*>(node->data);
        if (g->count > 1 && seqs_[w] != g->seq) {
            node = split(node, seqs_[w] - g->seq, w);
            if (!node)
                return nullptr;
            g = static_cast<const BoolFragment*>(node->data);
        }
        if (g->count > 1 && !split(node, 1, w + 1))
            return nullptr;
        taken_[w] = 1;
        return node;
    }

private:
    // Indexed on the first search only: most operations meet no boundary
    // fragment at all.
    void build()
    {
        built_ = true;
        std::vector<PathBox> boxes;
        for (PathNode* n = path_list_first(q_->all); n; n = n->next) {
            path_bool_fragment_for_each_edge(static_cast<const BoolFragment*>(n->data), [&](const BoolFragmentEdge& e) {
                nodes_.push_back(n);
                seqs_.push_back(e.seq);
                edges_.push_back(e);
                boxes.push_back(e.path ? e.path->box : PathBox{NAN, NAN, NAN, NAN});
            });
        }
        taken_.assign(nodes_.size(), 0);
        // Wider than the search distance; the exact box test follows.
        index_.build(std::move(boxes), 400.0 * path_tol_base());
    }

    // Splits the stretch in `node` after `keep` edges; the edges from the
    // entry `from` on (those of the new fragment) are found there from now.
    PathNode* split(PathNode* node, int32_t keep, std::size_t from)
    {
        PathNode* rest = path_bool_stretch_split(q_, q_->all, node, keep);
        if (!rest)
            return nullptr;
        const auto count = static_cast<std::size_t>(static_cast<const BoolFragment*>(rest->data)->count);
        for (std::size_t i = from; i < from + count && i < nodes_.size(); ++i)
            nodes_[i] = rest;
        return rest;
    }

    bool search(const BoolFragment* f, bool* same_direction, int32_t* found)
    {
        PathPoint m{};
        PathPoint t{};
        if (!sample_mid(f, &m, &t))
            return false;
        const double tol = 200.0 * path_tol_base();
        index_.query(PathBox{m.x - tol, m.y - tol, m.x + tol, m.y + tol}, &candidates_);
        double best = 1.0;
        int32_t winner = -1;
        for (int32_t i : candidates_) {
            if (taken_[static_cast<std::size_t>(i)])
                continue;
            if (consider(edges_[static_cast<std::size_t>(i)].path, m, tol, &best))
                winner = i;
        }
        if (winner < 0)
            return false;
        const BoolFragmentEdge& w = edges_[static_cast<std::size_t>(winner)];
        if (!finish(w.path, w.source, m, t, tol, same_direction))
            return false;
        *found = winner;
        return true;
    }

public:
    static bool sample_mid(const BoolFragment* f, PathPoint* m, PathPoint* t)
    {
        if (!f || !usable(f->path))
            return false;
        PathParam mid{};
        if (!path_mid_param(f->path, &mid) || !path_eval_tangent(f->path, mid, m, t))
            return false;
        if (f->source && f->source->direction == -1)
            *t = PathPoint{-t->x, -t->y};
        return true;
    }

    // Whether the path runs within `tol` of the point and nearer than
    // `best` (then lowered to its distance).
    static bool consider(const PathObj* path, const PathPoint& m, double tol, double* best)
    {
        if (!usable(path))
            return false;
        const PathBox& b = path->box;
        if (m.x < b.xmin - tol || m.x > b.xmax + tol || m.y < b.ymin - tol || m.y > b.ymax + tol)
            return false;
        PathParam param{};
        double d = 0.0;
        if (path_locate_point(path, m, tol, &param, &d) && d < *best) {
            *best = d;
            return true;
        }
        return false;
    }

    static bool finish(const PathObj* path, const PathEdge* source, const PathPoint& m, const PathPoint& t, double tol,
                       bool* same_direction)
    {
        PathParam param{};
        double d = 0.0;
        if (!path_locate_point(path, m, tol, &param, &d))
            return false;
        PathPoint t2{};
        if (!path_eval_tangent(path, param, nullptr, &t2))
            return false;
        if (source && source->direction == -1)
            t2 = PathPoint{-t2.x, -t2.y};
        if (same_direction)
            *same_direction = t.x * t2.x + t.y * t2.y > 0.0;
        return true;
    }

private:
    BoolFragmentSets* q_;
    bool built_ = false;
    std::vector<PathNode*> nodes_;  // of the fragment that holds each edge now
    std::vector<int32_t> seqs_;
    std::vector<BoolFragmentEdge> edges_;
    std::vector<uint8_t> taken_;
    PathBoxIndex index_;
    std::vector<int32_t> candidates_;
};

bool fragment_sample(const BoolFragment* f, PathPoint* point)
{
    if (!f || !usable(f->path))
        return false;
    const PathObj* path = f->path;
    PathParam param{path->start.t + (path->end.t - path->start.t) * kSampleFraction, 0};
    path_param_normalise_span(path, &param);
    return path_point_at_param(path, param, point);
}

// The path a fragment hands on for a borrowed path of its source edge: the
// path itself, taken from the edge, where the edge's region is given away;
// else a copy.
PathObj* handed_on(const BoolFragment* f, PathEdge* source, const PathObj* path)
{
    if (f->given && source && source->path == path) {
        source->path = nullptr;
        return const_cast<PathObj*>(path);
    }
    return path_clone(path);
}

// Marks the borrowed paths of the set's fragments as given away.
void give_away(BoolFragmentSets* sets)
{
    for (PathList* l : lists_of(sets)) {
        for (PathNode* n = path_list_first(l); n; n = n->next) {
            auto* f = static_cast<BoolFragment*>(n->data);
            if (f && f->borrowed)
                f->given = true;
        }
    }
}

// Hands the paths of the kept fragments on, in the kept list's order, as a
// list of paths for the chaining (null when no list could be made): the
// kept list's own nodes carry them, and it is left empty. Each fragment
// gives up its path (fragments without one leave the list; a borrowed path
// is copied, or moved where its region is given away). The records held in
// the sets' blocks go with the blocks; the others are freed here. Each path
// carries the caller's word of the edge it was cut from, and the chaining
// hands it on to whatever it makes of the path.
PathList* hand_on_kept(PathList* kept)
{
    PathList* paths = path_list_new();
    if (!paths)
        return nullptr;
    std::vector<BoolFragment*> loose;
    PathNode* n = path_list_first(kept);
    while (n) {
        PathNode* next = n->next;
        auto* f = static_cast<BoolFragment*>(n->data);
        if (!f || !f->path) {
            path_list_remove_node(kept, n);
            if (f)
                loose.push_back(f);
        } else if (f->count > 1 && f->first) {
            // A stretch: a copy of each edge's path, in order, the first in
            // the fragment's node and the others in nodes after it.
            PathNode* at = nullptr;
            path_bool_fragment_for_each_edge(f, [&](const BoolFragmentEdge& e) {
                PathObj* own = handed_on(f, e.source, e.path);
                if (!own)
                    return;
                if (!at) {
                    n->data = own;
                    at = n;
                } else if (PathNode* made = path_list_insert_after(kept, at, own)) {
                    at = made;
                } else {
                    path_free(own);
                }
            });
            if (!at)
                path_list_remove_node(kept, n);
            f->path = nullptr;
            f->borrowed = false;
            if (!f->in_block)
                loose.push_back(f);
        } else {
            PathObj* own = f->borrowed ? handed_on(f, f->source, f->path) : f->path;
            if (own) {
                n->data = own;
                f->path = nullptr;
                f->borrowed = false;
            } else {
                path_list_remove_node(kept, n);
            }
            if (!f->in_block)
                loose.push_back(f);
        }
        n = next;
    }
    path_list_concat(paths, kept);
    for (BoolFragment* f : loose)
        path_bool_fragment_free(f);
    return paths;
}

thread_local bool t_explode_runs = false;

// Chains handed-on paths (taken over, may be null); the regions it closes
// are appended to `out`, what stays unchained is freed. Pieces of polyline
// edges stay runs.
void chain_paths(PathList* paths, PathList* out)
{
    if (!paths)
        return;
    path_list_chain(paths, nullptr, 10.0 * path_tol_base(), out, t_explode_runs ? PathRuns::Explode : PathRuns::Keep);
    path_list_free(paths, path_free);
}

// The chains of a region given away, freed once its paths are handed on:
// what is left of them (edges whose paths moved on, the paths no result
// keeps) is read by no one, and freeing it before the chaining lets the
// result's records take its room. The region record stays the caller's.
void release_chains(PathRegion* region)
{
    if (!region || !region->chains)
        return;
    PathList* chains = region->chains;
    region->chains = nullptr;
    path_list_free(chains, path_chain_free_data);
}

PathBox region_box(const PathRegion* region);

// The boxes of the fragments of the list that still hold their paths.
std::vector<PathBox> fragment_boxes(const PathList* fragments)
{
    std::vector<PathBox> boxes;
    for (PathNode* n = path_list_first(fragments); n; n = n->next) {
        path_bool_fragment_for_each_edge(static_cast<const BoolFragment*>(n->data), [&](const BoolFragmentEdge& e) {
            if (usable(e.path))
                boxes.push_back(e.path->box);
        });
    }
    return boxes;
}

// The symmetric difference from the classified fragments of A (p) and B
// (q): the region inside exactly one of them. Its boundary is A's pieces
// outside B and B's inside A (bounding A minus B) and B's pieces outside A
// and A's inside B (bounding B minus A); the pieces where both boundaries
// run together in the same sense bound neither.
//
// The two halves are chained one after the other. Where the boundaries
// cross, four pieces end at one point: A's two and B's two. Chained
// together, the nearest end would decide which pieces join there, and A's
// piece inside B starts exactly where A's piece outside B ends (one cut of
// one edge), while B's pieces end there only as nearly as the crossing is
// computed on B's edge: A's boundary would be carried on across B's, and
// the chains would cross. Each half alone meets two pieces at a crossing,
// as a difference does, and closes into the regions of its difference.
//
// Where the boundaries run together in opposite senses, A minus B and B
// minus A lie on either side of the shared stretch; each half keeps it to
// close, and the regions that meet there are merged into one across it.
// The boxes of the shared stretches where A's and B's boundaries run in
// opposite senses (read before their paths are handed on).
std::vector<PathBox> opposite_boxes(const BoolFragmentSets* p, const BoolFragmentSets* q)
{
    std::vector<PathBox> shared = fragment_boxes(p->opposite);
    std::vector<PathBox> shared_q = fragment_boxes(q->opposite);
    shared.insert(shared.end(), shared_q.begin(), shared_q.end());
    return shared;
}

// `first` and `second` are the paths of the two halves (taken over),
// `shared` the boxes of the opposite stretches.
void assemble_xor(PathList* first, PathList* second, std::vector<PathBox> shared, PathList* out)
{
    PathList* pieces = shared.empty() ? out : path_list_new();
    if (!pieces)
        pieces = out;  // no list to merge from: the halves as they close
    chain_paths(first, pieces);
    chain_paths(second, pieces);
    if (pieces == out)
        return;
    // The regions that may hold a shared stretch, by their boxes (grown
    // beyond the small moves of the chaining's joints), are merged; the
    // others meet no region of the other half along an edge.
    PathBoxIndex index;
    index.build(std::move(shared), 1000.0 * path_tol_point());
    std::vector<int32_t> found;
    PathList* meeting = path_list_new();
    PathNode* n = path_list_first(pieces);
    while (n) {
        PathNode* next = n->next;
        const auto* region = static_cast<const PathRegion*>(n->data);
        bool meets = false;
        if (meeting && region && path_list_first(region->chains)) {
            index.query(region_box(region), &found);
            meets = !found.empty();
        }
        path_list_move_node(pieces, n, meets ? meeting : out);
        n = next;
    }
    path_list_delete(pieces);
    if (meeting) {
        // The merge reads the shared stretches edge by edge, as the
        // exploded pieces give them.
        for (PathNode* m = path_list_first(meeting); m; m = m->next) {
            for (PathNode* c = path_list_first(static_cast<PathRegion*>(m->data)->chains); c; c = c->next)
                path_chain_explode_runs(static_cast<PathChain*>(c->data));
        }
        path_regions_merge_list(meeting, out);
        path_list_free(meeting, free_region_data);
    }
}

PathList* run_operation(PathBooleanOp op, PathRegion* a, PathRegion* b, PathGiven given, PathList* out)
{
    out = output_list(out);
    if (!out)
        return nullptr;
    if (!a || !b)
        return out;
    // A region given as both operands lends each edge to both halves of a
    // symmetric difference: it is read as kept.
    if (a == b)
        given = PathGiven::None;
    BoolFragmentSets* p = path_bool_sets_new(a);
    BoolFragmentSets* q = path_bool_sets_new(b);
    if (!p || !q) {
        path_bool_sets_free(p);
        path_bool_sets_free(q);
        return out;
    }
    {
        // The runs the cutting's scans read of the inputs serve the
        // classification's rows too.
        PathPolyScanScope scans;
        path_regions_prepare_boolean(p, q);
        path_bool_classify(p, q);
        path_bool_classify(q, p);
    }
    if (given != PathGiven::None)
        give_away(p);
    if (given == PathGiven::Both)
        give_away(q);

    // The kept paths are handed on first; then the fragments, and the
    // operands given away, are freed before the chaining builds the result.
    std::vector<PathBox> shared;
    PathList* first = nullptr;
    PathList* second = nullptr;
    switch (op) {
    case PathBooleanOp::Union:
        first = hand_on_kept(path_list_concat(path_list_concat(p->outside, q->outside), p->same));
        break;
    case PathBooleanOp::Difference:
        first = hand_on_kept(path_list_concat(path_list_concat(p->outside, q->inside), p->opposite));
        break;
    case PathBooleanOp::Intersection:
        first = hand_on_kept(path_list_concat(path_list_concat(p->inside, q->inside), p->same));
        break;
    case PathBooleanOp::Xor:
        shared = opposite_boxes(p, q);
        first = hand_on_kept(path_list_concat(path_list_concat(p->outside, q->inside), p->opposite));
        second = hand_on_kept(path_list_concat(path_list_concat(q->outside, p->inside), q->opposite));
        break;
    }
    path_bool_sets_free(p);
    path_bool_sets_free(q);
    if (given != PathGiven::None)
        release_chains(a);
    if (given == PathGiven::Both)
        release_chains(b);
    if (op == PathBooleanOp::Xor)
        assemble_xor(first, second, std::move(shared), out);
    else
        chain_paths(first, out);
    return out;
}

// A working list of copies of the region; null entries are never stored.
bool append_copy(PathList* list, const PathRegion* region)
{
    PathRegion* copy = path_region_copy(region);
    if (!copy)
        return false;
    if (!path_list_append(list, copy)) {
        path_region_free(copy);
        return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Point tests
// ---------------------------------------------------------------------------

int32_t path_point_in_fragments(const BoolFragmentSets* sets, const PathPoint& point)
{
    if (!sets)
        return PATH_UNDECIDED;
    PathListPtr list(path_list_new());
    if (!list)
        return PATH_UNDECIDED;
    for (const PathObj* p : fragment_paths(sets)) {
        if (!path_list_append(list.get(), const_cast<PathObj*>(p)))
            return PATH_UNDECIDED;
    }
    return path_point_in_paths(list.get(), point);
}

// ---------------------------------------------------------------------------
// Classification
// ---------------------------------------------------------------------------

BoolFragment* path_bool_find_coincident(const BoolFragment* f, const BoolFragmentSets* q, bool* same_direction)
{
    if (!q)
        return nullptr;
    PathPoint m{};
    PathPoint t{};
    if (!CoincidentFinder::sample_mid(f, &m, &t))
        return nullptr;
    const double tol = 200.0 * path_tol_base();
    BoolFragment* winner = nullptr;
    BoolFragmentEdge edge{};
    double best = 1.0;
    for (PathNode* n = path_list_first(q->all); n; n = n->next) {
        auto* g = static_cast<BoolFragment*>(n->data);
        path_bool_fragment_for_each_edge(g, [&](const BoolFragmentEdge& e) {
            if (CoincidentFinder::consider(e.path, m, tol, &best)) {
                winner = g;
                edge = e;
            }
        });
    }
    if (!winner || !CoincidentFinder::finish(edge.path, edge.source, m, t, tol, same_direction))
        return nullptr;
    return winner;
}

namespace {

// Whether the joint by which a single piece meets the fragment before it
// lies in Q's boundary band. A run of pieces crosses Q's boundary with no cut
// where one of its joints lies on that boundary and the edge after it leaves
// along it (a band's side leaving the round end it touches, tangent there):
// the touching gives no crossing hit, and the side changes at the joint.
bool joint_on_boundary(const BoolFragment* f, FragmentRayCaster* caster)
{
    if (f->count != 1 || !f->source || !usable(f->path))
        return false;
    // A piece continues the one before from the start of its edge: its
    // path's start, or the end of a whole edge that runs against its path.
    PathPoint joint{};
    const bool forward = f->source->direction != -1;
    if (!(forward ? path_start_point(f->path, &joint) : path_end_point(f->path, &joint)))
        return false;
    return caster->near_boundary(joint);
}

// The side of a piece past a joint on Q's boundary: its own sample's where
// that is decided inside or outside, else the side of the piece before.
int32_t side_after_joint(const BoolFragment* f, int32_t before, FragmentRayCaster* caster)
{
    PathPoint point{};
    if (!fragment_sample(f, &point))
        return before;
    const int32_t side = caster->classify(point);
    return side == PATH_INSIDE || side == PATH_OUTSIDE ? side : before;
}

// The pieces of a run classified so far and the size of the one whose
// sample decided their side (the larger side of its box: a run's length
// would be summed over all its segments). A short piece between two cuts
// close together (a band's side leaving a round end it touches, a hair
// apart from it for a few units of the last place) samples its side where
// the two boundaries are closer than the ray casting reads them apart.
// Where a piece of the run much larger than that one follows, its own
// middle is asked; where the two answers differ, the larger piece's side is
// the run's, and the pieces before it move to that side.
//
// A closed chain's last run goes on into its first one where the chain's
// first fragment is `wrapped`: the first run's pieces are read as the pieces
// that follow the last run (end_chain), with the sides they were given.
class RunSide {
public:
    // A run begins at a piece whose side its own sample decided.
    void begin(const BoolFragment* f, int32_t side)
    {
        if (first_run_) {
            first_pieces_ = pieces_;
            first_side_ = side_;
            first_run_ = false;
        }
        first_run_ = f && f->wrapped;
        pieces_.clear();
        rechecks_ = 0;
        side_ = side;
        decider_ = f && f->count == 1 && usable(f->path) && (side == PATH_INSIDE || side == PATH_OUTSIDE)
                       ? size_of(f->path)
                       : -1.0;
    }

    // The side of a piece that continues the run with the side `before`.
    int32_t continued(const BoolFragment* f, int32_t before, FragmentRayCaster* caster, BoolFragmentSets* p)
    {
        if (!(decider_ > 0.0) || f->count != 1 || rechecks_ >= kRunRechecks || !usable(f->path))
            return before;
        ++rechecks_;
        if (!(size_of(f->path) > kRecheckLonger * decider_))
            return before;
        decider_ = -1.0;
        PathPoint point{};
        if (!fragment_sample(f, &point))
            return before;
        const int32_t side = caster->classify(point);
        if ((side != PATH_INSIDE && side != PATH_OUTSIDE) || side == before)
            return before;
        move_pieces(before, side, p);
        return side;
    }

    // The piece's node has gone to the list of its side.
    void placed(PathNode* node) { pieces_.push_back(node); }

    // The chain's fragments are all classified, the last in `last` (null
    // where it went to no side). Where the chain's last run goes on into
    // its first one and the two took different sides, the last run is asked
    // again as it would be at the first run's pieces; that larger piece's
    // side comes from the first run, as already given.
    void end_chain(PathNode* last, FragmentRayCaster* caster, BoolFragmentSets* p)
    {
        const bool wraps = !first_pieces_.empty() && !pieces_.empty() && pieces_.back() == last &&
                           first_side_ != side_ && (side_ == PATH_INSIDE || side_ == PATH_OUTSIDE) &&
                           (first_side_ == PATH_INSIDE || first_side_ == PATH_OUTSIDE);
        // Past a joint on Q's boundary the side may change without a cut.
        if (wraps && !joint_on_boundary(static_cast<const BoolFragment*>(first_pieces_.front()->data), caster)) {
            for (PathNode* piece : first_pieces_) {
                if (!(decider_ > 0.0) || rechecks_ >= kRunRechecks)
                    break;
                const auto* f = static_cast<const BoolFragment*>(piece->data);
                if (f->count != 1 || !usable(f->path))
                    continue;
                ++rechecks_;
                if (size_of(f->path) > kRecheckLonger * decider_) {
                    move_pieces(side_, first_side_, p);
                    break;
                }
            }
        }
        first_pieces_.clear();
        first_run_ = false;
    }

private:
    void move_pieces(int32_t before, int32_t side, BoolFragmentSets* p)
    {
        PathList* from = before == PATH_INSIDE ? p->inside : p->outside;
        PathList* to = side == PATH_INSIDE ? p->inside : p->outside;
        for (PathNode* piece : pieces_)
            path_list_move_node(from, piece, to);
        side_ = side;
    }

    static double size_of(const PathObj* path)
    {
        return std::max(path->box.xmax - path->box.xmin, path->box.ymax - path->box.ymin);
    }

    std::vector<PathNode*> pieces_;
    double decider_ = -1.0;
    int32_t rechecks_ = 0;
    int32_t side_ = PATH_UNDECIDED;
    // The run begun at a chain's wrapped first fragment, until the next
    // run begins; then its pieces and side.
    bool first_run_ = false;
    std::vector<PathNode*> first_pieces_;
    int32_t first_side_ = PATH_UNDECIDED;
};

}  // namespace

void path_bool_classify(BoolFragmentSets* p, BoolFragmentSets* q)
{
    if (!p || !q)
        return;
    PathToleranceScope scope;
    path_tol_set(0.01 * scope.saved_base());
    // A question for each fragment of P, about.
    FragmentRayCaster caster(q, static_cast<std::size_t>(std::max(p->all ? p->all->count : 0, 1)));
    CoincidentFinder finder(q);
    // A fragment that continues the one just classified inside or outside,
    // with no cut between them, lies on the same side: the boundary of the
    // other region does not cross a run of fragments, except through a joint
    // that lies on it (joint_on_boundary), past which the side is asked
    // again. A side a short piece decided is asked again further on
    // (RunSide).
    int32_t last_seq = 0;
    int32_t last_side = PATH_UNDECIDED;
    RunSide run;
    // The chain of the fragments being read, and the last one's node where
    // it went to a side.
    const PathChain* chain = nullptr;
    PathNode* last_placed = nullptr;
    PathNode* n = path_list_first(p->all);
    while (n) {
        PathNode* next = n->next;
        auto* f = static_cast<BoolFragment*>(n->data);
        const PathChain* of = f && f->source ? f->source->chain : nullptr;
        if (of != chain) {
            run.end_chain(last_placed, &caster, p);
            chain = of;
        }
        last_placed = nullptr;
        const bool after_side = f && f->path && f->seq != 0 && f->seq == last_seq + 1 &&
                                (last_side == PATH_INSIDE || last_side == PATH_OUTSIDE);
        const bool same_run = after_side && f->continues;
        // Across a clean crossing of Q's boundary the side changes; only the
        // boundary band is still asked, as the ray casting would first.
        const bool across = after_side && !same_run && f->flips;
        const int32_t before = last_side;
        last_seq = f ? f->seq : 0;
        if (!same_run)
            last_side = PATH_UNDECIDED;
        PathPoint point{};
        const bool sampled = same_run || fragment_sample(f, &point);
        int32_t r = PATH_UNDECIDED;
        bool begins = !same_run;
        if (sampled) {
            if (same_run) {
                r = joint_on_boundary(f, &caster) ? side_after_joint(f, before, &caster) : before;
                // Past a joint on Q's boundary the piece begins a run of
                // its own; else the run's side may be asked again.
                begins = r != before;
                if (!begins)
                    r = run.continued(f, before, &caster, p);
            } else if (across && !caster.near_boundary(point)) {
                r = before == PATH_INSIDE ? PATH_OUTSIDE : PATH_INSIDE;
            } else {
                r = caster.classify(point);
            }
        }
        if (begins)
            run.begin(f, r);
        // A stretch takes its first edge's side: each edge after it
        // continues the one before and would take that side from it. Where
        // the first edge has none, it goes on alone and the rest is asked
        // again as the next fragment. A stretch that cannot be split (no
        // memory) stays unclassified, whole.
        bool whole = false;
        if (f && f->count > 1 && r != PATH_INSIDE && r != PATH_OUTSIDE) {
            whole = !path_bool_stretch_split(p, p->all, n, 1);
            next = n->next;
        }
        if (f && f->count > 1)
            last_seq = f->seq + f->count - 1;
        if (sampled && !whole) {
            last_side = r;
            if (r == PATH_INSIDE) {
                path_list_move_node(p->all, n, p->inside);
                run.placed(n);
                last_placed = n;
            } else if (r == PATH_OUTSIDE) {
                path_list_move_node(p->all, n, p->outside);
                run.placed(n);
                last_placed = n;
            } else if (r == PATH_ON_BOUNDARY) {
                bool same = false;
                PathNode* gn = finder.find(f, &same);
                if (gn) {
                    path_list_move_node(p->all, n, same ? p->same : p->opposite);
                    path_list_move_node(q->all, gn, same ? q->same : q->opposite);
                }
            }
        }
        n = next;
    }
    run.end_chain(last_placed, &caster, p);
}

// ---------------------------------------------------------------------------
// Operations
// ---------------------------------------------------------------------------

PathList* path_regions_union(PathRegion* a, PathRegion* b, PathList* out)
{
    return run_operation(PathBooleanOp::Union, a, b, PathGiven::None, out);
}

PathList* path_regions_subtract(PathRegion* a, PathRegion* b, PathList* out)
{
    return run_operation(PathBooleanOp::Difference, a, b, PathGiven::None, out);
}

PathList* path_regions_intersect(PathRegion* a, PathRegion* b, PathList* out)
{
    return run_operation(PathBooleanOp::Intersection, a, b, PathGiven::None, out);
}

PathList* path_regions_xor(PathRegion* a, PathRegion* b, PathList* out)
{
    return run_operation(PathBooleanOp::Xor, a, b, PathGiven::None, out);
}

PathBoolExplodeRunsScope::PathBoolExplodeRunsScope() : previous_(t_explode_runs)
{
    t_explode_runs = true;
}

PathBoolExplodeRunsScope::~PathBoolExplodeRunsScope()
{
    t_explode_runs = previous_;
}

PathList* path_regions_boolean(PathBooleanOp op, PathRegion* a, PathRegion* b, PathGiven given, PathList* out)
{
    return run_operation(op, a, b, given, out);
}

PathList* path_region_subtract_list(PathRegion* a, PathList* regions, PathList* out)
{
    out = output_list(out);
    if (!out)
        return nullptr;
    if (!a)
        return out;
    // The merge consumes its input: work on copies.
    PathList* copies = path_list_new();
    if (!copies)
        return out;
    for (PathNode* n = path_list_first(regions); n; n = n->next)
        append_copy(copies, static_cast<const PathRegion*>(n->data));
    PathList* merged = path_regions_merge_list(copies, nullptr);
    path_list_free(copies, free_region_data);
    PathList* working = path_list_new();
    if (working && !append_copy(working, a)) {
        path_list_delete(working);
        working = nullptr;
    }
    for (PathNode* m = path_list_first(merged); m && working; m = m->next) {
        auto* r = static_cast<PathRegion*>(m->data);
        PathList* next = path_list_new();
        if (!next)
            break;
        for (PathNode* w = working->head; w; w = w->next)
            path_regions_boolean(PathBooleanOp::Difference, static_cast<PathRegion*>(w->data), r, PathGiven::First,
                                 next);
        path_list_free(working, free_region_data);
        working = next;
    }
    if (working) {
        path_list_concat(out, working);
        path_list_delete(working);
    }
    path_list_free(merged, free_region_data);
    return out;
}

PathList* path_region_intersect_list(PathRegion* a, PathList* regions, PathList* out)
{
    out = output_list(out);
    if (!out)
        return nullptr;
    for (PathNode* n = path_list_first(regions); n; n = n->next)
        path_regions_intersect(a, static_cast<PathRegion*>(n->data), out);
    return out;
}

PathList* path_region_union_list(PathRegion* a, PathList* regions, PathList* out)
{
    out = output_list(out);
    if (!out)
        return nullptr;
    if (!a)
        return out;
    PathList* working = path_list_new();
    if (!working)
        return out;
    append_copy(working, a);
    for (PathNode* n = path_list_first(regions); n; n = n->next) {
        auto* r = static_cast<PathRegion*>(n->data);
        PathList* next = path_list_new();
        if (!next)
            break;
        if (working->count == 0) {
            append_copy(next, r);
        } else {
            path_regions_boolean(PathBooleanOp::Union, static_cast<PathRegion*>(working->head->data), r,
                                 PathGiven::First, next);
            for (PathNode* w = working->head->next; w; w = w->next)
                append_copy(next, static_cast<const PathRegion*>(w->data));
        }
        path_list_free(working, free_region_data);
        working = next;
    }
    path_list_concat(out, working);
    path_list_delete(working);
    return out;
}

// ---------------------------------------------------------------------------
// Merging a region list
// ---------------------------------------------------------------------------

namespace {

int32_t total_edges(const PathRegion* region)
{
    int32_t n = 0;
    for (PathNode* cn = path_list_first(region ? region->chains : nullptr); cn; cn = cn->next) {
        const auto* chain = static_cast<const PathChain*>(cn->data);
        if (chain && chain->edges)
            n += chain->edges->count;
    }
    return n;
}

const PathChain* first_chain(const PathRegion* region)
{
    return region ? static_cast<const PathChain*>(path_list_first_data(region->chains)) : nullptr;
}

// The separate outlines a region holds: its first chain and every further
// counter-clockwise chain (a region drawn as several outlines side by side).
int32_t outline_count(const PathRegion* region)
{
    int32_t n = 0;
    for (PathNode* cn = path_list_first(region ? region->chains : nullptr); cn; cn = cn->next) {
        const auto* chain = static_cast<const PathChain*>(cn->data);
        if (n == 0 || (chain && path_chain_orientation(chain) == 0))
            ++n;
    }
    return n;
}

// Box of all the region's chains: of a region of several outlines, the
// first chain's box covers only the first.
PathBox region_box(const PathRegion* region)
{
    PathBox box = first_chain(region)->box;
    for (PathNode* cn = path_list_first(region->chains)->next; cn; cn = cn->next) {
        const auto* chain = static_cast<const PathChain*>(cn->data);
        if (chain && chain->edges && chain->edges->count > 0)
            path_box_merge(&box, chain->box);
    }
    return box;
}

// Whether no edge of one region's boundary comes near the other's (boxes
// apart by far more than any snapping of a Boolean moves an end), found
// through an index over B's edges.
bool boundaries_apart(const PathRegion* a, const PathRegion* b)
{
    const double margin = 1000.0 * path_tol_point();
    std::vector<PathBox> boxes;
    for (PathNode* c = path_list_first(b->chains); c; c = c->next) {
        for (PathNode* e = path_list_first(static_cast<PathChain*>(c->data)->edges); e; e = e->next) {
            const auto* edge = static_cast<const PathEdge*>(e->data);
            if (!path_edge_usable(edge))
                return false;
            boxes.push_back(edge->path->box);
        }
    }
    PathBoxIndex index;
    index.build(std::move(boxes), margin);
    std::vector<int32_t> candidates;
    for (PathNode* c = path_list_first(a->chains); c; c = c->next) {
        for (PathNode* e = path_list_first(static_cast<PathChain*>(c->data)->edges); e; e = e->next) {
            const auto* edge = static_cast<const PathEdge*>(e->data);
            if (!path_edge_usable(edge))
                return false;
            index.query(edge->path->box, &candidates);
            if (!candidates.empty())
                return false;
        }
    }
    return true;
}

// Whether a point of A's outer boundary lies in B's material (inside its
// outer boundary and outside its holes); unsure counts as yes.
bool may_lie_in(const PathRegion* a, const PathRegion* b)
{
    PathPoint p{};
    if (!path_chain_probe_point(first_chain(a), &p, nullptr))
        return true;
    for (PathNode* c = path_list_first(b->chains); c; c = c->next) {
        if (path_chain_point_inside(static_cast<const PathChain*>(c->data), p) != PATH_INSIDE)
            return false;
    }
    return true;
}

// Whether the union of the two regions is the two regions unchanged: their
// boundaries stay apart and neither lies in the other's material. Nested
// outlines (rings round rings) have overlapping boxes throughout, and a
// Boolean to learn this made a merge of n of them take n^2 Booleans. For
// regions of one outline each: the material test reads first chains only.
bool apart(const PathRegion* a, const PathRegion* b)
{
    if (!first_chain(a) || !first_chain(b) || !boundaries_apart(a, b))
        return false;
    return !may_lie_in(a, b) && !may_lie_in(b, a);
}

}  // namespace

namespace {

// Whether the short-edge removal would leave the region as it is: every
// edge has a path at least 100 x the base tolerance long.
bool drop_stable(const PathRegion* region)
{
    const double limit = 100.0 * path_tol_base();
    for (PathNode* cn = path_list_first(region ? region->chains : nullptr); cn; cn = cn->next) {
        const auto* chain = static_cast<const PathChain*>(cn->data);
        if (!chain || !chain->edges)
            continue;
        for (PathNode* en = chain->edges->head; en; en = en->next) {
            const auto* e = static_cast<const PathEdge*>(en->data);
            if (!e || !e->path || path_length(e->path) < limit)
                return false;
        }
    }
    return true;
}

// What the merge knows of the regions of its input, to find for the region
// at the front the few regions that a union could change: the others are
// apart from it (boundaries far apart, neither in the other's material) and
// hold no short edge, so the walk of the merge would only run the no-op
// short-edge removal on them.
//
// Every region gets an id. The regions present when the index was last
// built are indexed: their edge boxes (grown well beyond the distance of the
// boundary test, so that the small moves of snapping and short-edge removal
// never leave them), the probe points of their first chains, and the
// orientations of their chains. Regions made since (union results), and
// regions whose description would not be safe (a first chain that is not
// counter-clockwise, an unusable edge, a short edge), are always asked.
class MergeIndex {
public:
    explicit MergeIndex(PathList* regions) : regions_(regions) { rebuild(); }

    // The region changed (snapped or cleaned by a union or a short-edge
    // removal): its counts are read again, and it is always asked.
    void changed(const PathRegion* region)
    {
        Info& info = info_of(region);
        info.always = true;
        info.outlines = -1;
    }

    // The region's outline_count, counted again only after it changed: the
    // index is rebuilt and asked many times over the same regions.
    int32_t outlines(const PathRegion* region)
    {
        Info& info = info_of(region);
        if (info.outlines < 0)
            info.outlines = outline_count(region);
        return info.outlines;
    }

    // The region was freed.
    void forget(const PathRegion* region)
    {
        auto it = ids_.find(region);
        if (it == ids_.end())
            return;
        infos_[static_cast<std::size_t>(it->second)].alive = false;
        ids_.erase(it);
    }

    // Whether the fast walk may serve the region at the front: its first
    // chain is counter-clockwise, the only outline, and it holds no short or
    // unusable edge.
    bool can_lead(const PathRegion* r)
    {
        const PathChain* c = first_chain(r);
        return c && path_chain_orientation(c) == 0 && drop_stable(r) && all_usable(r) && outlines(r) == 1;
    }

    // The regions (by pointer) that the walk must look at for the front
    // region r: those not known to be apart from r, and those always asked.
    void candidates(const PathRegion* r, std::unordered_set<const PathRegion*>* out)
    {
        out->clear();
        maybe_rebuild();
        for (const PathRegion* q : always_list())
            out->insert(q);
        const double m = kBoundaryMargin * path_tol_point();
        // Boundaries that come near: any edge box of r against the grown
        // edge boxes of the indexed regions.
        for (PathNode* cn = path_list_first(r->chains); cn; cn = cn->next) {
            const auto* chain = static_cast<const PathChain*>(cn->data);
            for (PathNode* en = path_list_first(chain ? chain->edges : nullptr); en; en = en->next) {
                const auto* e = static_cast<const PathEdge*>(en->data);
                const PathBox& b = e->path->box;
                edge_index_.query(PathBox{b.xmin - m, b.ymin - m, b.xmax + m, b.ymax + m}, &found_);
                for (int32_t k : found_)
                    add_live(edge_owner_[static_cast<std::size_t>(k)].region, out);
            }
        }
        // Regions whose probe point may lie in r's material: inside r's
        // counter-clockwise first chain, so inside its box.
        const PathBox& rb = first_chain(r)->box;
        probe_index_.query(PathBox{rb.xmin - m, rb.ymin - m, rb.xmax + m, rb.ymax + m}, &found_);
        for (int32_t k : found_)
            add_live(probe_owner_[static_cast<std::size_t>(k)], out);
        // Regions whose material may hold r's probe point: every chain must
        // answer "in the material" for it, a counter-clockwise chain when
        // the ray from the point crosses it an odd number of times, any
        // other when it crosses it an even number of times. A region with a
        // chain whose crossings are all clean and say otherwise is left out
        // (a chain the ray does not reach has none).
        PathPoint p{};
        if (!path_chain_probe_point(first_chain(r), &p, nullptr) || !std::isfinite(p.x) || !std::isfinite(p.y)) {
            for (const Info& info : infos_)
                if (info.alive)
                    out->insert(info.region);
            return;
        }
        edge_index_.query_ray(p.x - m, p.y, &found_);
        for (int32_t slot : touched_)
            states_[static_cast<std::size_t>(slot)] = 0;
        touched_.clear();
        reached_.clear();
        for (int32_t k : found_) {
            const EdgeOwner& owner = edge_owner_[static_cast<std::size_t>(k)];
            // Paths of regions freed or changed since are gone; those
            // regions are asked anyway.
            const Info& info = infos_[static_cast<std::size_t>(owner.id)];
            if (!info.alive || info.always)
                continue;
            const int32_t slot = info.chain_base + owner.chain;
            int32_t& state = states_[static_cast<std::size_t>(slot)];
            if (state == 0) {
                touched_.push_back(slot);
                reached_.push_back(owner.id);
            }
            if (state < 0)
                continue;
            const int32_t c = ray_crossing(owner.path, p, m);
            // Stored one up, so that 0 stays "not reached".
            state = c < 0 ? -1 : (state == 0 ? 1 : state) + c;
        }
        std::sort(reached_.begin(), reached_.end());
        reached_.erase(std::unique(reached_.begin(), reached_.end()), reached_.end());
        for (int32_t id : reached_) {
            const Info& info = infos_[static_cast<std::size_t>(id)];
            bool excluded = false;
            for (std::size_t c = 0; c < info.ccw.size() && !excluded; ++c) {
                const int32_t stored = states_[static_cast<std::size_t>(info.chain_base) + c];
                if (stored < 0)
                    continue;
                const int32_t crossings = stored == 0 ? 0 : stored - 1;
                if ((info.ccw[c] != 0) != (crossings % 2 == 1))
                    excluded = true;
            }
            if (!excluded)
                add_live(info.region, out);
        }
    }

private:
    // Distance of the boundary test (1000 point tolerances) with room for
    // the moves of snapping.
    static constexpr double kBoundaryMargin = 2000.0;

    struct Info {
        const PathRegion* region = nullptr;
        bool alive = true;
        bool always = true;        // asked whatever the index says
        std::vector<uint8_t> ccw;  // per chain: counter-clockwise when indexed
        int32_t chain_base = 0;    // first slot of its chains in states_
        int32_t outlines = -1;     // outline_count, -1 until counted
    };
    struct EdgeOwner {
        const PathRegion* region;
        int32_t id;
        int32_t chain;  // place of the edge's chain in its region
        const PathObj* path;
    };

    static bool all_usable(const PathRegion* region)
    {
        for (PathNode* cn = path_list_first(region ? region->chains : nullptr); cn; cn = cn->next) {
            const auto* chain = static_cast<const PathChain*>(cn->data);
            if (!chain || !chain->edges)
                return false;
            for (PathNode* en = chain->edges->head; en; en = en->next)
                if (!path_edge_usable(static_cast<const PathEdge*>(en->data)))
                    return false;
        }
        return true;
    }

    // The horizontal ray from p towards +x against a path: 1 a clean
    // crossing of a line well ahead of p, 0 none, -1 when it cannot tell
    // at once (a curve, an end near the ray, a crossing near p).
    static int32_t ray_crossing(const PathObj* path, const PathPoint& p, double m)
    {
        if (path->kind != PATH_LINE)
            return -1;
        PathPoint a{};
        PathPoint b{};
        if (!path_start_point(path, &a) || !path_end_point(path, &b))
            return -1;
        if (std::min(a.y, b.y) > p.y + m || std::max(a.y, b.y) < p.y - m)
            return 0;
        if (!(std::fabs(a.y - p.y) > m) || !(std::fabs(b.y - p.y) > m))
            return -1;
        if ((a.y > p.y) == (b.y > p.y))
            return 0;
        // The crossing's parameter lies well inside the path's range, where
        // the ray casting counts it without a retry.
        const PathLineBody* body = path_line_body_of(path);
        const double dy = body->p1.y - body->p0.y;
        if (!(std::fabs(dy) > 0.0))
            return -1;
        const double t = (p.y - body->p0.y) / dy;
        const double inner = 1000.0 * path_tol_base();
        if (!(t > path->start.t + inner) || !(t < path->end.t - inner))
            return -1;
        const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x > p.x + m)
            return 1;
        if (x < p.x - m)
            return 0;
        return -1;
    }

    Info& info_of(const PathRegion* region)
    {
        auto it = ids_.find(region);
        if (it != ids_.end())
            return infos_[static_cast<std::size_t>(it->second)];
        const auto id = static_cast<int32_t>(infos_.size());
        ids_.emplace(region, id);
        Info info;
        info.region = region;
        infos_.push_back(info);
        always_ids_.push_back(id);
        return infos_.back();
    }

    void add_live(const PathRegion* region, std::unordered_set<const PathRegion*>* out) const
    {
        if (ids_.count(region))
            out->insert(region);
    }

    std::vector<const PathRegion*> always_list()
    {
        std::vector<const PathRegion*> list;
        std::size_t keep = 0;
        for (int32_t id : always_ids_) {
            const Info& info = infos_[static_cast<std::size_t>(id)];
            if (!info.alive || !info.always)
                continue;
            always_ids_[keep++] = id;
            list.push_back(info.region);
        }
        always_ids_.resize(keep);
        return list;
    }

    // Made again when the regions always asked grow past an eighth of the
    // input (and a few): the walk stays near the size of its answer.
    void maybe_rebuild()
    {
        if (static_cast<int64_t>(always_list().size()) > 64 + regions_->count / 8 && rebuilds_ < kMaxRebuilds)
            rebuild();
    }

    void rebuild()
    {
        ++rebuilds_;
        std::vector<PathBox> edge_boxes;
        std::vector<PathBox> probe_boxes;
        edge_owner_.clear();
        probe_owner_.clear();
        always_ids_.clear();
        states_.clear();
        touched_.clear();
        for (PathNode* n = path_list_first(regions_); n; n = n->next) {
            const auto* region = static_cast<const PathRegion*>(n->data);
            if (!region)
                continue;
            Info& info = info_of(region);
            const auto id = static_cast<int32_t>(ids_.at(region));
            const PathChain* first = first_chain(region);
            PathPoint probe{};
            // A region of several outlines holds material outside its first
            // chain: neither its probe point nor the parity of its chains
            // tells where.
            info.always = !first || path_chain_orientation(first) != 0 || !all_usable(region) || !drop_stable(region) ||
                          outlines(region) != 1 || !path_chain_probe_point(first, &probe, nullptr) ||
                          !std::isfinite(probe.x) || !std::isfinite(probe.y);
            if (info.always) {
                always_ids_.push_back(id);
                continue;
            }
            int32_t place = 0;
            info.ccw.clear();
            info.chain_base = static_cast<int32_t>(states_.size());
            states_.push_back(0);
            for (PathNode* cn = path_list_first(region->chains); cn; cn = cn->next, ++place) {
                const auto* chain = static_cast<const PathChain*>(cn->data);
                info.ccw.push_back(path_chain_orientation(chain) == 0 ? 1 : 0);
                if (place > 0)
                    states_.push_back(0);
                for (PathNode* en = path_list_first(chain ? chain->edges : nullptr); en; en = en->next) {
                    const auto* e = static_cast<const PathEdge*>(en->data);
                    edge_boxes.push_back(e->path->box);
                    edge_owner_.push_back(EdgeOwner{region, id, place, e->path});
                }
            }
            probe_boxes.push_back(PathBox{probe.x, probe.y, probe.x, probe.y});
            probe_owner_.push_back(region);
        }
        // The grown boxes outlast the small moves of snapping.
        const double m = kBoundaryMargin * path_tol_point();
        edge_index_.build(std::move(edge_boxes), m);
        probe_index_.build(std::move(probe_boxes), m);
    }

    static constexpr int32_t kMaxRebuilds = 64;

    PathList* regions_;
    std::unordered_map<const PathRegion*, int32_t> ids_;
    std::vector<Info> infos_;
    std::vector<int32_t> always_ids_;
    std::vector<EdgeOwner> edge_owner_;
    std::vector<const PathRegion*> probe_owner_;
    PathBoxIndex edge_index_;
    PathBoxIndex probe_index_;
    std::vector<int32_t> found_;
    // Per chain of the indexed regions: 0 not reached by the ray, -1
    // unsure, else 1 + the clean crossings.
    std::vector<int32_t> states_;
    std::vector<int32_t> touched_;
    std::vector<int32_t> reached_;
    int32_t rebuilds_ = 0;
};

// Regions with overlapping boxes that the merge walks before it asks the
// index for the others.
constexpr int32_t kPlainWalk = 8;

// Stable sort of the regions by their number of edges (the order of the
// list's stable sort by that key); `keys` holds the counts in list order and
// is sorted with it.
void sort_by_edges(PathList* regions, std::vector<int32_t>* keys)
{
    if (std::is_sorted(keys->begin(), keys->end()))
        return;
    std::vector<std::pair<int32_t, void*>> keyed;
    keyed.reserve(keys->size());
    std::size_t i = 0;
    for (PathNode* n = regions->head; n; n = n->next)
        keyed.emplace_back((*keys)[i++], n->data);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    i = 0;
    for (PathNode* n = regions->head; n; n = n->next, ++i) {
        n->data = keyed[i].second;
        (*keys)[i] = keyed[i].first;
    }
}

}  // namespace

PathList* path_regions_merge_list(PathList* regions, PathList* out)
{
    if (!out) {
        out = path_list_new();
        if (!out)
            return nullptr;
    }
    if (!regions)
        return out;
    MergeIndex index(regions);
    std::unordered_set<const PathRegion*> asked;
    // Edge counts of the regions, in list order.
    std::vector<int32_t> keys;
    // What a union is weighed against: the outlines of each region as first
    // counted, before any union or clean-up moved it, and whether a union
    // made it (else it is an input region).
    struct Outlines {
        int32_t count;
        bool made;
    };
    std::unordered_map<const PathRegion*, Outlines> outlines;
    auto outlines_of = [&outlines, &index](const PathRegion* region) -> Outlines& {
        auto [it, added] = outlines.try_emplace(region, Outlines{0, false});
        if (added)
            it->second.count = index.outlines(region);
        return it->second;
    };
    // A union is taken whatever the number of regions it gives when it gives
    // fewer outlines than it was given (something merged), and when it gives
    // more than two regions of a region not made here (one of several
    // outlines, or touching itself at a point, falls apart into the regions
    // a union makes). Otherwise the two stayed apart: no change.
    // Ends: every pass lowers (input regions left, outlines in the list, regions in the list), weighed in that order.
    while (regions->count > 1) {
        if (keys.size() != static_cast<std::size_t>(regions->count)) {
            // A list operation ran out of memory: count again.
            keys.clear();
            for (PathNode* n = regions->head; n; n = n->next)
                keys.push_back(total_edges(static_cast<const PathRegion*>(n->data)));
        }
        sort_by_edges(regions, &keys);
        auto* r = static_cast<PathRegion*>(regions->head->data);
        const PathChain* rc = first_chain(r);
        PathBox rbox = rc ? region_box(r) : PathBox{};
        // The walk meets, in list order, the regions whose boxes overlap
        // r's. Those the index leaves out are apart from r and hold
        // no short edge: the walk would only run the short-edge removal on
        // them and on r, which changes nothing while r holds no short edge
        // either. Once a union has touched r, every region is looked at.
        // The index is asked only when the walk goes on past a few
        // overlapping regions: most walks end at the first of them.
        bool fast = false;
        bool may_index = rc != nullptr;
        int32_t overlapping = 0;
        bool merged = false;
        std::size_t place = 0;  // of n in the list
        for (PathNode* n = regions->head->next; n && rc; n = n->next) {
            ++place;
            auto* q = static_cast<PathRegion*>(n->data);
            if (fast && !asked.count(q))
                continue;
            if (!first_chain(q) || !path_box_overlap(rbox, region_box(q)))
                continue;
            if (may_index && ++overlapping > kPlainWalk) {
                may_index = false;
                fast = index.can_lead(r);
                if (fast) {
                    index.candidates(r, &asked);
                    if (!asked.count(q))
                        continue;
                }
            }
            const Outlines& r_outlines = outlines_of(r);
            const Outlines& q_outlines = outlines_of(q);
            if (r_outlines.count == 1 && q_outlines.count == 1 && apart(r, q)) {
                // The union would hand back the two regions: only its
                // clean-up of the inputs is done.
                if (!drop_stable(r)) {
                    path_chains_drop_short_edges(r);
                    index.changed(r);
                    keys[0] = total_edges(r);
                    rbox = region_box(r);
                    fast = false;
                    may_index = false;
                }
                if (!drop_stable(q)) {
                    path_chains_drop_short_edges(q);
                    index.changed(q);
                    keys[place] = total_edges(q);
                }
                continue;
            }
            PathList* united = path_regions_union(r, q, nullptr);
            index.changed(r);
            index.changed(q);
            keys[0] = total_edges(r);
            keys[place] = total_edges(q);
            rbox = region_box(r);
            if (fast && !index.can_lead(r))
                fast = false;
            may_index = false;
            if (!united)
                continue;
            const int32_t given = r_outlines.count + q_outlines.count;
            int32_t taken = 0;
            for (PathNode* u = united->head; u; u = u->next)
                taken += outlines_of(static_cast<const PathRegion*>(u->data)).count;
            const bool split = united->count > 2 && !(r_outlines.made && q_outlines.made);
            if (united->count == 0 || (taken >= given && !split)) {
                for (PathNode* u = united->head; u; u = u->next) {
                    outlines.erase(static_cast<const PathRegion*>(u->data));
                    index.forget(static_cast<const PathRegion*>(u->data));
                }
                path_list_free(united, free_region_data);
                continue;
            }
            // Keep every region of the union, in its order, at the front.
            path_list_remove_node(regions, n);
            path_list_pop_head(regions);
            keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(place));
            keys.erase(keys.begin());
            index.forget(q);
            index.forget(r);
            outlines.erase(q);
            outlines.erase(r);
            path_region_free(q);
            path_region_free(r);
            for (PathNode* u = united->tail; u; u = u->prev) {
                outlines_of(static_cast<const PathRegion*>(u->data)).made = true;
                index.forget(static_cast<const PathRegion*>(u->data));
                path_list_push(regions, u->data, true);
                index.changed(static_cast<const PathRegion*>(u->data));
                keys.insert(keys.begin(), total_edges(static_cast<const PathRegion*>(u->data)));
            }
            path_list_delete(united);
            merged = true;
            break;
        }
        if (!merged) {
            path_list_append(out, r);
            path_list_pop_head(regions);
            keys.erase(keys.begin());
            index.forget(r);
            outlines.erase(r);
        }
    }
    while (regions->count > 0) {
        path_list_append(out, regions->head->data);
        path_list_pop_head(regions);
    }
    return out;
}
