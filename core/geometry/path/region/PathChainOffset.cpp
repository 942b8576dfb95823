#include "core/geometry/path/region/PathChainOffset.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/geometry/path/region/PathBoxIndex.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/region/PathChainMeasure.h"
#include "core/geometry/path/region/PathChainRepair.h"
#include "core/geometry/path/region/PathCorner.h"
#include "core/geometry/path/region/PathJoint.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathLineArc.h"
#include "core/geometry/path/offset/PathOffset.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/curve/PathSegView.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"

namespace {

// Gaps between offset edges at almost-tangent corners are bridged up to this
// fraction of the distance (the sine of 0.01 degree).
constexpr double kGapFraction = 0.000174532925199433;
// The indexed nearest-point search walks, in chain order, the edges within
// this many point tolerances of the nearest distance. The plain search's
// choice among near-equal candidates depends on the walk order; an edge this
// much farther than the nearest one could only matter after a run of about
// a thousand candidates each within the point tolerance of the one before.
constexpr double kNearestSlack = 1000.0;
// Corners whose tangents lie within about 11 degrees of opposite are
// checked for spikes.
constexpr double kSpikeCosine = 0.98;

double lookup(const PathList* list, const void* key, double def)
{
    double d = def;
    path_offset_distance_in_list(list, key, def, &d);
    return d;
}

PathChain* new_piece(const PathChain* input)
{
    PathChain* piece = path_chain_new(nullptr, nullptr);
    if (piece)
        piece->origin = input->origin ? input->origin : const_cast<PathChain*>(input);
    return piece;
}

// The closed flags of the pieces are set once they are complete.
bool add_to_piece(PathChain* piece, PathEdge* edge)
{
    return piece && path_chain_push_edge(piece, edge, false);
}

// add_to_piece for an edge in the copy list: its node moves over to the
// piece, so that nothing is allocated for it and the copy list is left
// without it.
bool move_to_piece(PathChain* piece, PathList* copies, PathNode* node)
{
    if (!piece->edges && !(piece->edges = path_list_new()))
        return false;
    path_list_move_node(copies, node, piece->edges);
    path_chain_edge_linked(piece, static_cast<PathEdge*>(node->data));
    return true;
}

// Whether a chain from s to e is closed: its ends within the point tolerance
// in both coordinates.
bool ends_meet(const PathPoint& s, const PathPoint& e)
{
    const double pt = path_tol_point();
    return !(std::fabs(s.x - e.x) > pt) && !(std::fabs(s.y - e.y) > pt);
}

// The closed flag of a piece built by add_to_piece, as updating it after
// every edge would leave it: read at the last edge whose end evaluates.
void settle_piece_closed(PathChain* piece)
{
    PathPoint s{};
    if (!path_chain_start_point(piece, &s))
        return;
    for (PathNode* n = piece->edges ? piece->edges->tail : nullptr; n; n = n->prev) {
        PathPoint e{};
        if (path_edge_end_point(static_cast<const PathEdge*>(n->data), &e)) {
            piece->closed = ends_meet(s, e) ? 1 : 0;
            return;
        }
    }
}

// The point 1% of the parameter span away from the edge's start (or end).
bool point_near(const PathEdge* e, bool at_end, PathPoint* point)
{
    PathParam s{};
    PathParam t{};
    if (!path_edge_start_param(e, &s) || !path_edge_end_param(e, &t))
        return false;
    PathParam p{at_end ? t.t + 0.01 * (s.t - t.t) : s.t + 0.01 * (t.t - s.t), 0};
    path_param_normalise_span(e->path, &p);
    return path_edge_point_at(e, p, point);
}

// A corner whose tangents are almost opposite is judged by the edges beside
// it, not by the sign of the tangents' cross product alone: when the way out
// lies left of the way in, the chain turns round a thin spike of material, a
// convex corner of about half a turn, even if its tangents (bent by the
// curvature of the edges) say a hair less than half a turn to the right.
// Judged concave, the offsets of such a spike would stop on either side of
// it, twice the distance apart, and never close.
//
// The tangents are the corner's, as path_corner_classify judged it by
// (path_edge_end_tangent of e1 and path_edge_start_tangent of e2, made
// units). `near(a, b)` reads the points point_near gives near the end of the
// edge before and near the start of the edge after, asked only where the
// tangents run almost opposite.
template <typename Near>
bool turns_round_a_spike(const PathCornerTangents& tangents, Near&& near)
{
    if (!tangents.units)
        return false;
    const PathPoint& t1 = tangents.t1;
    const PathPoint& t2 = tangents.t2;
    if (!(t1.x * t2.x + t1.y * t2.y < -kSpikeCosine))
        return false;
    PathPoint a{};
    PathPoint b{};
    if (!near(&a, &b))
        return false;
    return t1.x * (b.y - a.y) - t1.y * (b.x - a.x) > 0.0;
}

bool turns_round_a_spike(const PathEdge* e1, const PathEdge* e2, const PathCornerTangents& tangents)
{
    return turns_round_a_spike(
        tangents, [&](PathPoint* a, PathPoint* b) { return point_near(e1, true, a) && point_near(e2, false, b); });
}

// The two corners of a spike between the end p of the edge before and the
// start q of the edge after, of a quarter turn and a bit each (a single
// corner would round the short way): at their midpoint, turning from t1 to
// its left and on to t2.
std::array<PathCornerBody, 2> spike_corners(const PathPoint& p, const PathPoint& q, const PathPoint& t1,
                                            const PathPoint& t2)
{
    const PathPoint v{0.5 * (p.x + q.x), 0.5 * (p.y + q.y)};
    const PathPoint left{-t1.y, t1.x};
    return {PathCornerBody{v, t1, left}, PathCornerBody{v, left, t2}};
}

// The corner of a spike as two corner edges (spike_corners), added to the
// piece.
bool add_spike_corner(PathChain* piece, const PathEdge* e1, const PathEdge* e2, const PathPoint& t1,
                      const PathPoint& t2)
{
    PathPoint p{};
    PathPoint q{};
    if (!path_edge_end_point(e1, &p) || !path_edge_start_point(e2, &q))
        return false;
    const int32_t flags = path_corner_flags(e1->flags, e2->flags);
    for (const PathCornerBody& b : spike_corners(p, q, t1, t2)) {
        PathObj* path = path_corner_new(b.point, b.dir0, b.dir1);
        PathEdge* corner = path ? path_edge_new(nullptr, path, 1) : nullptr;
        if (!corner) {
            path_free(path);
            return false;
        }
        corner->flags = flags;
        corner->convexity = PATH_CORNER_TANGENT;
        if (!add_to_piece(piece, corner)) {
            path_edge_free(corner);
            return false;
        }
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Distances
// ---------------------------------------------------------------------------

namespace {

// The distance an entry (null for none) gives beside the default.
double entry_distance(const EdgeDistance* found, double def)
{
    if (!found)
        return def;
    if (std::fabs(def) > path_tol_point())
        return std::copysign(std::fabs(found->distance), def);
    return found->distance;
}

}  // namespace

EdgeDistance* path_offset_distance_in_list(const PathList* list, const void* key, double def, double* distance)
{
    EdgeDistance* found = nullptr;
    for (PathNode* n = path_list_first(list); n; n = n->next) {
        auto* e = static_cast<EdgeDistance*>(n->data);
        if (e && e->key == key) {
            found = e;
            break;
        }
    }
    if (distance)
        *distance = entry_distance(found, def);
    return found;
}

double path_offset_max_in_list(double def, const PathList* list)
{
    double best = def;
    for (PathNode* n = path_list_first(list); n; n = n->next) {
        const auto* e = static_cast<const EdgeDistance*>(n->data);
        if (e && std::fabs(e->distance) > std::fabs(best))
            best = e->distance;
    }
    if (std::fabs(def) > path_tol_point())
        return std::copysign(std::fabs(best), def);
    return best;
}

// ---------------------------------------------------------------------------
// Copies and caps
// ---------------------------------------------------------------------------

namespace {

// The copies of a run's segments, in chain order: the copies of the edges
// it explodes into (the same paths and words, flags, convexity and distance;
// their source the run's own, or the run).
// Each copy goes to `sink`, which takes it over (and frees it where it
// answers false).
template <typename Sink>
bool copy_run(const PathEdge* run, double distance, const PathList* overrides, PathList* copy_overrides, Sink&& sink)
{
    const int32_t k = path_edge_segment_count(run);
    const bool joined = run->chain && (run->chain->flags & PATH_CHAIN_JOINTS_DONE) != 0;
    double d = distance;
    const bool own = path_offset_distance_in_list(overrides, run, distance, &d) != nullptr;
    int32_t j = 0;
    bool ok = true;
    path_run_for_each_segment(run, joined, [&](PathSegmentEdge& segment) {
        PathObj* path = path_clone(segment.path());
        // The run's word goes with each of its edges, as the explode gives it.
        path_copy_tag(run->path, path);
        PathEdge* copy = path ? path_edge_new(nullptr, path, run->direction) : nullptr;
        if (!copy) {
            path_free(path);
            return ok = false;
        }
        copy->source = run->source ? run->source : const_cast<PathEdge*>(run);
        copy->flags = run->flags;
        copy->convexity = ++j < k ? PATH_CORNER_UNKNOWN : run->convexity;
        if (!sink(copy))
            return ok = false;
        if (own)
            path_edge_distance_add(copy_overrides, copy, nullptr, d);
        return true;
    });
    return ok && j == k;
}

}  // namespace

PathList* path_offset_copy_edges(PathChain* chain, double distance, const PathList* overrides, PathList* copy_overrides)
{
    if (!chain)
        return nullptr;
    PathList* copies = path_list_new();
    if (!copies)
        return nullptr;
    for (PathNode* n = path_list_first(chain->edges); n; n = n->next) {
        const auto* edge = static_cast<const PathEdge*>(n->data);
        if (path_edge_usable(edge) && edge->path->kind == PATH_POLYLINE) {
            auto append = [copies](PathEdge* copy) {
                if (path_list_append(copies, copy))
                    return true;
                path_edge_free(copy);
                return false;
            };
            if (!copy_run(edge, distance, overrides, copy_overrides, append)) {
                path_list_free(copies, path_edge_free_data);
                return nullptr;
            }
            continue;
        }
        PathEdge* copy = path_edge_copy(edge);
        if (!copy || !path_list_append(copies, copy)) {
            path_edge_free(copy);
            path_list_free(copies, path_edge_free_data);
            return nullptr;
        }
        copy->chain = nullptr;
        double d = distance;
        if (path_offset_distance_in_list(overrides, edge, distance, &d))
            path_edge_distance_add(copy_overrides, copy, nullptr, d);
    }
    if (!path_chain_update_closed(chain) && copies->count > 0) {
        if (!path_offset_add_caps(distance, overrides, copy_overrides, copies)) {
            path_list_free(copies, path_edge_free_data);
            return nullptr;
        }
    }
    return copies;
}

bool path_offset_add_caps(double distance, const PathList* overrides, PathList* copy_overrides, PathList* copies)
{
    (void)overrides;
    if (!copies || copies->count == 0)
        return false;
    auto* first = static_cast<PathEdge*>(copies->head->data);
    auto* last = static_cast<PathEdge*>(copies->tail->data);
    PathPoint p{};
    PathPoint t{};
    PathPoint u{};
    if (!path_edge_start_eval(first, &p, &t) || !path_vec_unit(t, &u))
        return false;
    PathObj* start_path = path_corner_new(p, PathPoint{-u.x, -u.y}, u);
    PathEdge* start_cap = start_path ? path_edge_new(nullptr, start_path, 1) : nullptr;
    if (!start_cap) {
        path_free(start_path);
        return false;
    }
    start_cap->flags = PATH_EDGE_CAP;
    start_cap->convexity = PATH_CORNER_TANGENT;
    if (!path_list_push(copies, start_cap, true)) {
        path_edge_free(start_cap);
        return false;
    }
    double d = distance;
    if (path_offset_distance_in_list(copy_overrides, first, distance, &d))
        path_edge_distance_add(copy_overrides, start_cap, nullptr, d);

    if (!path_edge_end_eval(last, &p, &t) || !path_vec_unit(t, &u))
        return false;
    PathObj* end_path = path_corner_new(p, u, PathPoint{-u.x, -u.y});
    PathEdge* end_cap = end_path ? path_edge_new(nullptr, end_path, 1) : nullptr;
    if (!end_cap) {
        path_free(end_path);
        return false;
    }
    end_cap->flags = PATH_EDGE_CAP;
    end_cap->convexity = PATH_CORNER_TANGENT;
    last->convexity = PATH_CORNER_TANGENT;
    if (!path_list_append(copies, end_cap)) {
        path_edge_free(end_cap);
        return false;
    }
    if (path_offset_distance_in_list(copy_overrides, last, distance, &d))
        path_edge_distance_add(copy_overrides, end_cap, nullptr, d);
    return true;
}

// ---------------------------------------------------------------------------
// Splitting into pieces
// ---------------------------------------------------------------------------

PathList* path_offset_split_at_corners(PathChain* chain, PathList* copies, double distance,
                                       const PathList* copy_overrides, PathList* piece_overrides)
{
    if (!chain || !copies)
        return nullptr;
    PathList* pieces = path_list_new();
    if (!pieces)
        return nullptr;
    const double pt = path_tol_point();
    auto fail = [&]() {
        path_list_free(pieces, path_chain_free_data);
        return nullptr;
    };
    if (copies->count == 0) {
        path_list_delete(copies);
        return pieces;
    }
    PathChain* piece = new_piece(chain);
    if (!piece || !path_list_append(pieces, piece)) {
        path_chain_free(piece);
        path_list_free(copies, path_edge_free_data);
        return fail();
    }
    // The copies move over to the pieces node by node, so the next one is
    // always the copy list's head; corner edges go straight to the end of
    // their piece.
    const bool closing = chain->closed && copies->count > 1;
    auto* first = static_cast<PathEdge*>(copies->head->data);
    auto* last = static_cast<PathEdge*>(copies->tail->data);
    auto* e1 = first;
    double d1 = distance;
    if (path_offset_distance_in_list(copy_overrides, e1, distance, &d1))
        path_edge_distance_add(piece_overrides, piece, nullptr, d1);
    bool ok = move_to_piece(piece, copies, copies->head);
    PathCornerCarry carry;
    PathCornerTangents tangents;
    while (ok && copies->head) {
        PathNode* node = copies->head;
        auto* e2 = static_cast<PathEdge*>(node->data);
        const double d2 = lookup(copy_overrides, e2, distance);
        const bool same = !(std::fabs(d1 - d2) > pt);
        PathEdge* corner = nullptr;
        const int32_t c = path_corner_classify(e1, e2, nullptr, piece->edges, same, &corner, &carry, &tangents);
        if (corner)
            path_chain_edge_linked(piece, corner);
        if (c == PATH_CORNER_CONCAVE && same && turns_round_a_spike(e1, e2, tangents)) {
            if (!add_spike_corner(piece, e1, e2, tangents.t1, tangents.t2) || !move_to_piece(piece, copies, node)) {
                ok = false;
                break;
            }
            e1->convexity = PATH_CORNER_TANGENT;
            e1 = e2;
            d1 = d2;
            continue;
        }
        if (c == PATH_CORNER_CONCAVE || !same) {
            piece = new_piece(chain);
            if (!piece || !path_list_append(pieces, piece)) {
                path_chain_free(piece);
                ok = false;
                break;
            }
            if (std::fabs(distance - d2) > pt)
                path_edge_distance_add(piece_overrides, piece, nullptr, d2);
        } else if (c == PATH_CORNER_CONVEX && corner) {
            e1->convexity = PATH_CORNER_TANGENT;
        }
        if (!move_to_piece(piece, copies, node)) {
            ok = false;
            break;
        }
        e1 = e2;
        d1 = d2;
    }
    if (ok && closing) {
        const double dl = lookup(copy_overrides, last, distance);
        const double df = lookup(copy_overrides, first, distance);
        const bool same = !(std::fabs(dl - df) > pt);
        PathEdge* corner = nullptr;
        const int32_t c = path_corner_classify(last, first, nullptr, piece->edges, same, &corner, nullptr, &tangents);
        if (corner)
            path_chain_edge_linked(piece, corner);
        else if (c == PATH_CORNER_CONCAVE && same && turns_round_a_spike(last, first, tangents))
            ok = add_spike_corner(piece, last, first, tangents.t1, tangents.t2);
    }
    if (!ok) {
        // Edges already in a piece go with the pieces; free the others.
        path_list_free(copies, path_edge_free_data);
        return fail();
    }
    path_list_delete(copies);
    for (PathNode* n = pieces->head; n; n = n->next)
        settle_piece_closed(static_cast<PathChain*>(n->data));
    return pieces;
}

// ---------------------------------------------------------------------------
// Offsetting the pieces
// ---------------------------------------------------------------------------

int32_t path_arc_corner_points(const PathObj* path, int32_t count, PathPoint* points)
{
    if (!path || path->kind != PATH_ARC || !path->body || !points)
        return 0;
    const PathSegment& seg = path_arc_body_of(path)->seg;
    const PathPoint s = seg.p0;
    const PathPoint e = seg.p1;
    const double b = seg.bulge;
    const PathPoint c{e.x - s.x, e.y - s.y};
    const PathPoint n{c.y, -c.x};
    const double k = 1.0 - b * b;
    if (count == 3 && std::fabs(b) < 1.0 - path_tol_base()) {
        const double f = b / k;
        points[0] = s;
        points[1] = PathPoint{0.5 * (s.x + e.x) + n.x * f, 0.5 * (s.y + e.y) + n.y * f};
        points[2] = e;
        return 3;
    }
    points[0] = s;
    points[1] = PathPoint{s.x + c.x * k / 4.0 + n.x * b / 2.0, s.y + c.y * k / 4.0 + n.y * b / 2.0};
    points[2] = PathPoint{e.x - c.x * k / 4.0 + n.x * b / 2.0, e.y - c.y * k / 4.0 + n.y * b / 2.0};
    points[3] = e;
    return 4;
}

namespace {

// The corner polygon path_offset_edge_path makes of a corner path (kind
// checked, body set) for a sharp or bevelled style: the lines between the
// points of its round join arc, the arc read on the stack instead of made
// (the same arc path_offset gives: the join arc of the corner; none where a
// coordinate or the distance is not a finite number, or where the arc is
// degenerate). The number of paths made (0 or 1, a polygon counting as
// one), or nothing when its lines cannot be made (nothing is appended then).
std::optional<int32_t> corner_polygon(const PathObj* path, double distance, int32_t corner_mode, PathList* out)
{
    const PathCornerBody& b = *path_corner_body_of(path);
    for (const double v : {distance, b.point.x, b.point.y, b.dir0.x, b.dir0.y, b.dir1.x, b.dir1.y}) {
        if (!std::isfinite(v))
            return 0;
    }
    PathArcBody body{{{0.0, 0.0}, 0.0, {0.0, 0.0}}, 0};
    if (!path_corner_join_arc(b, distance, &body) || path_arc_is_degenerate(body))
        return 0;
    PathObj arc{};
    arc.kind = PATH_ARC;
    arc.body = &body;
    PathPoint pts[4];
    const int32_t k = path_arc_corner_points(&arc, corner_mode == 1 ? 3 : 4, pts);
    PathObj* lines[3] = {nullptr, nullptr, nullptr};
    for (int32_t i = 0; i + 1 < k; ++i) {
        lines[i] = path_line_new(pts[i], pts[i + 1]);
        if (!lines[i]) {
            for (PathObj* l : lines)
                path_free(l);
            return std::nullopt;
        }
        // The offset arc would carry the corner's tag over to its lines.
        path_copy_tag(path, lines[i]);
    }
    for (int32_t i = 0; i + 1 < k; ++i) {
        if (!path_list_append(out, lines[i]))
            path_free(lines[i]);
    }
    return 1;
}

}  // namespace

int32_t path_offset_edge_path(const PathObj* path, double distance, const OffsetSpec* options, PathList* out)
{
    if (!path || !out)
        return 0;
    if (path->kind == PATH_CORNER && path->body && options && options->corner_mode != 0) {
        if (const std::optional<int32_t> made = corner_polygon(path, distance, options->corner_mode, out))
            return *made;
    }
    const int32_t n = path_offset(path, distance, out);
    if (n < 1 || path->kind != PATH_CORNER || !options || options->corner_mode == 0 || !out->tail)
        return n;
    auto* arc = static_cast<PathObj*>(out->tail->data);
    PathPoint pts[4];
    const int32_t k = path_arc_corner_points(arc, options->corner_mode == 1 ? 3 : 4, pts);
    if (k < 2)
        return n;
    std::vector<PathObj*> lines;
    for (int32_t i = 0; i + 1 < k; ++i) {
        PathObj* line = path_line_new(pts[i], pts[i + 1]);
        if (!line) {
            for (PathObj* l : lines)
                path_free(l);
            return n;
        }
        path_copy_tag(arc, line);
        lines.push_back(line);
    }
    out->tail->data = lines.front();
    path_free(arc);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (!path_list_append(out, lines[i]))
            path_free(lines[i]);
    }
    return 1;
}

namespace {

// The edges of path_offset_edge from the paths of the edge's offset (taken
// from `paths`, which is emptied), `count` as path_offset_edge_path answered.
bool append_offset_edges(const PathEdge* edge, PathList* paths, int32_t count, PathList* out)
{
    PathEdge* made = nullptr;
    for (PathNode* p = paths->head; p; p = p->next) {
        auto* path = static_cast<PathObj*>(p->data);
        PathEdge* e = path_edge_new(nullptr, path, edge->direction);
        if (!e || !path_list_append(out, e)) {
            if (e)
                path_edge_free(e);
            else
                path_free(path);
            continue;
        }
        e->flags |= edge->flags;
        e->source = edge->source ? edge->source : const_cast<PathEdge*>(edge);
        made = e;
    }
    path_list_clear(paths);
    if (count == 1 && made) {
        made->convexity = edge->convexity;
        return true;
    }
    return false;
}

}  // namespace

bool path_offset_edge(const PathEdge* edge, double distance, const OffsetSpec* options, PathList* out)
{
    if (!path_edge_usable(edge) || !out)
        return false;
    const double d = edge->direction == -1 ? -distance : distance;
    // A list record on the stack: only its nodes are allocated.
    PathList tmp{nullptr, nullptr, 0};
    const int32_t n = path_offset_edge_path(edge->path, d, options, &tmp);
    return append_offset_edges(edge, &tmp, n, out);
}

namespace {

// The body of a line moved by the distance along its right-hand normal, as
// path_offset gives it; none where a coordinate or the distance is not a
// finite number or the line has no length.
std::optional<PathLineBody> line_offset(const PathLineBody& body, double d)
{
    PathLineBody moved{};
    if (!std::isfinite(d) || !std::isfinite(body.p0.x) || !std::isfinite(body.p0.y) || !std::isfinite(body.p1.x) ||
        !std::isfinite(body.p1.y) || !path_line_offset(body, d, &moved))
        return std::nullopt;
    return moved;
}

// path_offset_edge for a line edge of a piece that gives its edges up: the
// edge and its path records are reused for the offset, which is the one
// path_offset_edge would make (the same body, range, box and tag; the same
// flags, direction and convexity; the same source: the edge's own, or the
// edge's address when it names none). False, with the edge as it was, where
// the line has no offset (path_offset_edge then fails as well) or the edge
// is no line.
bool offset_line_in_place(PathEdge* edge, double distance)
{
    if (!path_edge_usable(edge) || edge->path->kind != PATH_LINE)
        return false;
    const double d = edge->direction == -1 ? -distance : distance;
    PathLineBody& body = *path_line_body_of(edge->path);
    const std::optional<PathLineBody> moved = line_offset(body, d);
    if (!moved)
        return false;
    body = *moved;
    // path_update_box of a line with a body, without the dispatch.
    path_line_box(body, edge->path->start.t, edge->path->end.t, &edge->path->box);
    edge->chain = nullptr;
    if (!edge->source)
        edge->source = edge;
    return true;
}

// Whether a corner body and a distance are all numbers, as path_offset_one
// asks of a corner before it makes its join arc.
bool finite_corner(const PathCornerBody& b, double d)
{
    for (const double v : {b.point.x, b.point.y, b.dir0.x, b.dir0.y, b.dir1.x, b.dir1.y, d}) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

// The round join arc of a corner path (path_offset_one of it) written into
// `out` (body, kind, range and box; its tag and line room left as they
// are). False where path_offset_one gives null, `out` then without a body.
bool corner_arc_into(const PathObj& corner, double d, PathObj* out)
{
    if (!finite_corner(*path_corner_body_of(&corner), d)) {
        out->body = nullptr;
        return false;
    }
    return path_offset_body(&corner, d, out);
}

// path_offset_one of a corner path, its round join arc, made in the corner's
// own record (the same fields as the new record path_offset_one would make:
// kind, body, box, range, tag; no line room in either), the corner's body
// freed. False, with the path as it was, where path_offset_one gives null.
bool corner_to_arc_in_place(PathObj* path, double d)
{
    // The corner as it was, its body still read through this copy while the
    // record takes the arc.
    PathObj corner = *path;
    if (!corner_arc_into(corner, d, path)) {
        *path = corner;
        return false;
    }
    path_free_body(&corner);
    return true;
}

// path_offset_edge for an edge of a piece that gives its edges up, the
// edge at `node` in `edges`: where the offset is one path the edge record
// takes it in place of its own and is the edge path_offset_edge would make
// (the same path, flags, direction and convexity; the same source: the
// edge's own, or the edge's address when it names none); else the edges
// path_offset_edge makes go into the list before the node, and the edge is
// freed with its node. False when path_offset_edge would be, the last edge
// before the node then marked of unknown convexity.
bool offset_edge_at(PathList* edges, PathNode* node, double distance, const OffsetSpec* options)
{
    auto* edge = static_cast<PathEdge*>(node->data);
    // The edge as path_offset_edge would make it of its offset path.
    auto adopted = [edge]() {
        edge->chain = nullptr;
        if (!edge->source)
            edge->source = edge;
        return true;
    };
    auto take = [&](PathObj* path) {
        path_free(edge->path);
        edge->path = path;
        return adopted();
    };
    PathList made{nullptr, nullptr, 0};
    bool one = false;
    if (path_edge_usable(edge)) {
        const double d = edge->direction == -1 ? -distance : distance;
        const int32_t kind = edge->path->kind;
        const bool round = kind == PATH_CORNER && (!options || options->corner_mode == 0);
        if (round && !edge->path->line_room) {
            if (corner_to_arc_in_place(edge->path, d))
                return adopted();
        } else if (kind == PATH_LINE || kind == PATH_ARC || round) {
            // path_offset_edge_path gives these their one offset path, or
            // none, without a list.
            if (PathObj* path = path_offset_one(edge->path, d))
                return take(path);
        } else {
            PathList paths{nullptr, nullptr, 0};
            const int32_t n = path_offset_edge_path(edge->path, d, options, &paths);
            if (n == 1 && paths.count == 1) {
                auto* path = static_cast<PathObj*>(paths.head->data);
                path_list_clear(&paths);
                return take(path);
            }
            one = append_offset_edges(edge, &paths, n, &made);
        }
    }
    while (made.head) {
        PathNode* m = made.head;
        if (!path_list_insert_before(edges, node, m->data))
            path_edge_free(static_cast<PathEdge*>(m->data));
        path_list_remove_node(&made, m);
    }
    if (!one && node->prev)
        static_cast<PathEdge*>(node->prev->data)->convexity = PATH_CORNER_UNKNOWN;
    path_edge_free(edge);
    path_list_remove_node(edges, node);
    return one;
}

// Offsets the edge of the node in place (offset_line_in_place, else
// offset_edge_at); false where it gave no single path.
bool offset_node(PathList* edges, PathNode* node, double distance, const OffsetSpec* options)
{
    return offset_line_in_place(static_cast<PathEdge*>(node->data), distance) ||
           offset_edge_at(edges, node, distance, options);
}

// A chain of the split whose edges are offset, into the result: whole while
// every offset so far gave one path (`running`), else as the chains its
// edges make by proximity. One left without edges is freed.
void settle_offset_stretch(PathChain* stretch, bool running, double distance, PathList* stretch_overrides,
                           PathList* result)
{
    PathList* edges = stretch->edges;
    if (!edges || edges->count == 0) {
        path_chain_free(stretch);
        return;
    }
    if (running) {
        path_chain_take_edges(stretch, edges);
        if (!path_list_append(result, stretch))
            path_chain_free(stretch);
        return;
    }
    const double pt = path_tol_point();
    // Rebuild the runs of this chain by proximity: the run that takes the
    // last edges reuses the chain's record, the others take over its
    // distance entry.
    const EdgeDistance* own = path_offset_distance_in_list(stretch_overrides, stretch, distance, nullptr);
    PathList* fresh = edges;
    stretch->edges = nullptr;
    bool reused = false;
    while (fresh->count > 0) {
        PathList* run = path_list_new();
        if (!run)
            break;
        path_edges_chain_by_proximity(fresh, pt, run);
        PathChain* chain = nullptr;
        if (fresh->count == 0) {
            path_chain_take_edges(stretch, run);
            chain = stretch;
            reused = true;
        } else {
            chain = path_chain_new(nullptr, run);
            if (!chain) {
                path_list_free(run, path_edge_free_data);
                continue;
            }
            chain->origin = stretch;
        }
        path_chain_close(chain, 10.0 * pt);
        if (!path_list_append(result, chain)) {
            if (chain == stretch)
                reused = false;
            path_chain_free(chain);
        } else if (own && chain != stretch) {
            path_edge_distance_add(stretch_overrides, chain, nullptr, own->distance);
        }
    }
    path_list_free(fresh, path_edge_free_data);
    if (!reused)
        path_chain_free(stretch);
}

}  // namespace

PathList* path_offset_chains(PathList* pieces, double distance, const OffsetSpec* options, PathList* piece_overrides)
{
    if (!pieces)
        return nullptr;
    PathList* result = path_list_new();
    if (!result)
        return nullptr;
    bool running = true;
    for (PathNode* n = pieces->head; n; n = n->next) {
        auto* piece = static_cast<PathChain*>(n->data);
        if (!piece)
            continue;
        const double d = std::fabs(lookup(piece_overrides, piece, distance));
        // The offsets stay in the piece's list in place of their edges: a
        // line's and most others' in the edge's own record and node.
        PathList* edges = piece->edges;
        for (PathNode* en = path_list_first(edges); en;) {
            PathNode* following = en->next;
            if (!offset_node(edges, en, d, options))
                running = false;
            en = following;
        }
        settle_offset_stretch(piece, running, distance, piece_overrides, result);
    }
    path_list_delete(pieces);
    path_chains_gap_repair(result, std::fabs(distance) * kGapFraction);
    return result;
}

namespace {

// The walk of path_offset_split_at_corners and path_offset_chains over the
// copies of a closed chain at one distance, taken one at a time as the copy
// stage makes them: each corner is judged as the split judges it, and the
// copies before it are offset as soon as nothing reads them as copies any
// more (the corner after an edge reads its end, the spike test points near
// it). The first copy waits for the closing corner, which reads it last.
// The chains between the concave corners hold the edges the three stages
// make, in their order, each offset as path_offset_chains offsets it; that
// stage's boxes and closed flags are left to the caller, who takes the
// chains as it does.
class RawOffsetWalk {
public:
    RawOffsetWalk(const PathChain* chain, double distance, const OffsetSpec* options, PathList* stretches)
        : chain_(chain), distance_(distance), options_(options), stretches_(stretches)
    {
    }

    // The next copy, taken over (freed here when it cannot be placed).
    bool take(PathEdge* e2)
    {
        if (!stretch_ && !open_stretch()) {
            path_edge_free(e2);
            return false;
        }
        if (!e1_) {
            if (!place(e2))
                return false;
            first_ = e1_ = e2;
            first_node_ = pending_ = stretch_->edges->tail;
            return true;
        }
        PathEdge* corner = nullptr;
        const int32_t c = path_corner_classify(e1_, e2, nullptr, stretch_->edges, true, &corner, &carry_, &tangents_);
        if (corner)
            corner->chain = stretch_;
        // A spike's corner edges keep its two sides in one chain.
        const bool spike = c == PATH_CORNER_CONCAVE && turns_round_a_spike(e1_, e2, tangents_);
        if (spike) {
            if (!add_spike_corner(stretch_, e1_, e2, tangents_.t1, tangents_.t2)) {
                path_edge_free(e2);
                return false;
            }
            e1_->convexity = PATH_CORNER_TANGENT;
        } else if (c == PATH_CORNER_CONVEX && corner) {
            e1_->convexity = PATH_CORNER_TANGENT;
        }
        offset_pending();
        if (c == PATH_CORNER_CONCAVE && !spike && !open_stretch()) {
            path_edge_free(e2);
            return false;
        }
        if (!place(e2))
            return false;
        pending_ = stretch_->edges->tail;
        e1_ = e2;
        ++copies_;
        return true;
    }

    // The closing corner, then the last offsets. False when memory ran out.
    bool finish()
    {
        if (!e1_)
            return true;
        if (copies_ > 0) {
            PathEdge* corner = nullptr;
            const int32_t c =
                path_corner_classify(e1_, first_, nullptr, stretch_->edges, true, &corner, nullptr, &tangents_);
            if (corner)
                corner->chain = stretch_;
            else if (c == PATH_CORNER_CONCAVE && turns_round_a_spike(e1_, first_, tangents_) &&
                     !add_spike_corner(stretch_, e1_, first_, tangents_.t1, tangents_.t2))
                return false;
        }
        offset_pending();
        const auto* head = static_cast<PathChain*>(stretches_->head->data);
        if (!offset_node(head->edges, first_node_, distance_, options_))
            failed(0);
        return true;
    }

    // The index of the first chain an offset of whose edges gave no single
    // path, or the number of chains when there is none.
    int32_t first_failed() const { return failed_ < 0 ? stretches_->count : failed_; }

private:
    bool open_stretch()
    {
        PathChain* stretch = path_chain_new(nullptr, nullptr);
        if (stretch)
            stretch->origin = chain_->origin ? chain_->origin : const_cast<PathChain*>(chain_);
        if (!stretch || !path_list_append(stretches_, stretch)) {
            path_chain_free(stretch);
            return false;
        }
        stretch_ = stretch;
        ++index_;
        return true;
    }
    bool place(PathEdge* e)
    {
        // The closed flags are set once the chains are complete.
        if (!path_chain_push_edge(stretch_, e, false)) {
            path_edge_free(e);
            return false;
        }
        return true;
    }
    // The copies from the pending one to the chain's end offset, the first
    // copy passed over.
    void offset_pending()
    {
        PathList* edges = stretch_->edges;
        for (PathNode* en = pending_; en;) {
            PathNode* following = en->next;
            if (en != first_node_ && !offset_node(edges, en, distance_, options_))
                failed(index_);
            en = following;
        }
        pending_ = nullptr;
    }
    void failed(int32_t index)
    {
        if (failed_ < 0 || index < failed_)
            failed_ = index;
    }

    const PathChain* chain_;
    double distance_;
    const OffsetSpec* options_;
    PathList* stretches_;
    PathChain* stretch_ = nullptr;
    int32_t index_ = -1;              // of stretch_ in stretches_
    PathEdge* first_ = nullptr;       // the first copy, offset last
    PathNode* first_node_ = nullptr;  // its node, at the head of the first chain
    PathEdge* e1_ = nullptr;          // the copy before the next corner, not offset yet
    PathNode* pending_ = nullptr;     // e1_'s node: it and the corner edges after it wait for their offsets
    int32_t copies_ = 0;              // copies after the first
    int32_t failed_ = -1;
    PathCornerCarry carry_;
    PathCornerTangents tangents_;
};

}  // namespace

namespace {

thread_local bool g_record_walk = false;

// ---------------------------------------------------------------------------
// The raw offset on values
//
// A closed chain of straight edges (lines, or runs of straight segments) at
// one distance with round corners is offset in one walk that holds its
// edges as values: each copy is read off its line or segment, each corner is
// judged as path_corner_classify judges it, each offset is made once, and
// each pair of offset edges is repaired as path_chains_take_edges_gap_repair
// repairs it, in the same order, as soon as the walk has made its second
// edge. An edge goes to the output once no repair can change it any more:
// the records come out as the record walk and that repair would leave them.
// ---------------------------------------------------------------------------

// A copy of the walk: the fields of the copy record the record walk makes of
// a line edge or of a run's straight segment, and the unit of its tangent,
// which the corners on both sides of it read.
struct LineCopy {
    PathLineBody body;
    PathParam start;
    PathParam end;
    uint32_t tag;
    int32_t direction;
    int32_t flags;
    int32_t convexity;  // as copied: the corner after it decides it where there is one
    PathEdge* source;
    PathPoint unit;  // the tangent itself where it is too short for one
    bool is_unit;

    // path_edge_start_point or path_edge_end_point of the copy record.
    PathPoint point(bool at_end) const
    {
        PathPoint p{};
        path_line_eval(body, at_end == (direction != -1) ? end.t : start.t, &p, nullptr);
        return p;
    }
};

// The copy of a line over `body` and its range, of the input edge's
// direction and flags, written into `c`.
void set_line_copy(LineCopy* c, const PathLineBody& body, const PathParam& start, const PathParam& end, uint32_t tag,
                   const PathEdge& edge, int32_t convexity, PathEdge* source)
{
    c->body = body;
    c->start = start;
    c->end = end;
    c->tag = tag;
    c->direction = edge.direction;
    c->flags = edge.flags;
    c->convexity = convexity;
    c->source = source;
    c->unit = path_corner_unit(path_corner_line_tangent(body, edge.direction), &c->is_unit);
}

// The copy record of a copy, on the stack, for the record readers the
// corners call now and then: the curvature at a cusp, the points near a
// spike.
class CopyView {
public:
    explicit CopyView(const LineCopy& c) : body_(c.body)
    {
        record_.kind = PATH_LINE;
        record_.body = &body_;
        record_.start = c.start;
        record_.end = c.end;
        record_.tag = c.tag;
        path_line_box(body_, c.start.t, c.end.t, &record_.box);
        edge_ = PathEdge{nullptr, &record_, c.source, c.direction, c.flags, c.convexity};
    }
    CopyView(const CopyView&) = delete;
    CopyView& operator=(const CopyView&) = delete;
    const PathEdge* edge() const { return &edge_; }

private:
    PathLineBody body_;
    PathObj record_{};
    PathEdge edge_{};
};

// An offset edge while the walk holds it, with the edge record the repair
// reads and rebuilds: a line in a record on the stack (`line`, over `body`),
// or a join arc in the record of its own that goes to the output.
struct EdgeSlot {
    PathObj line{};
    PathLineBody body{};
    PathEdge edge{};
    int32_t stretch = 0;  // the chain it goes to
    // The line's box is not made yet: nothing reads the box of a line
    // between its offset and its repairs, which mostly make it anew.
    bool box_due = false;

    bool on_stack() const { return edge.path == &line; }
    // The box of the line as its offset made it, where no repair has made it
    // since.
    void settle_box()
    {
        if (box_due)
            path_line_box(body, line.start.t, line.end.t, &line.box);
        box_due = false;
    }
};

// How the walk ended: every edge made (Done), an offset that gave no path
// (Records: the record walk answers, as its chains then go by proximity), or
// a copy not read or memory run out (Failed: no answer, as the record walk
// gives none).
enum class ValueWalkEnd { Done, Records, Failed };

// Where the walk's edges go, each once it is final: the output's chains and
// records, made one by one. Every chain's edges come in list order, but for
// the first chain's head, which comes last; the closed flags come as the walk
// reads them off the ends before any repair. The boxes are the chains' as
// path_chains_take_edges_gap_repair settles them.
class StretchRecords {
public:
    StretchRecords(const PathChain* input, PathList* chains, PathPieceForm form)
        : origin_(input->origin ? input->origin : const_cast<PathChain*>(input)), chains_(chains),
          runs_(form == PathPieceForm::Runs)
    {
    }

    // A new chain after the others.
    bool open()
    {
        PathChain* chain = path_chain_new(nullptr, nullptr);
        if (chain) {
            chain->origin = origin_;
            chain->edges = path_list_new();
        }
        if (!chain || !chain->edges || !path_list_append(chains_, chain)) {
            path_chain_free(chain);
            return false;
        }
        opened_.push_back(chain);
        return true;
    }

    void closed(int32_t stretch, bool closed) { opened_[static_cast<std::size_t>(stretch)]->closed = closed ? 1 : 0; }

    // The record of a join arc, the one path_offset_one makes of its corner;
    // null when memory runs out.
    static PathObj* join_arc(const PathJoinArc& arc) { return path_join_arc_new(arc); }

    // The edge of the slot, into its chain: at its end, or at its front for
    // the first chain's head. A record of the slot's own goes with it (the
    // slot is then left without a path). Writing runs, a line that carries on
    // the stretch of lines before it waits to go out with them as one run.
    bool put(EdgeSlot* slot, bool first_head)
    {
        // The stretch before ends its chain, whose last edge is a record.
        if ((slot->stretch != at_ || first_head) && !pending_.empty() && !flush(true))
            return false;
        if (slot->stretch != at_) {
            settle();
            at_ = slot->stretch;
            tail_ = PathTailBox{};
            head_ = true;
        }
        // A chain's head is a record: the first chain's comes last, at its
        // front, the others' first.
        if (runs_ && slot->on_stack() && !(at_ == 0 ? first_head : head_)) {
            slot->settle_box();
            if (run_line(*slot)) {
                if (!carries_on(*slot) && !flush(false))
                    return false;
                take(*slot);
                slot->edge.path = nullptr;
                head_ = false;
                return true;
            }
        }
        if (!pending_.empty() && !flush(false))
            return false;
        return put_record(slot, first_head);
    }

    // The boxes of the last chain and of the first.
    bool finish()
    {
        if (!flush(true))
            return false;
        settle();
        first_tail_.settle(opened_.front());
        return true;
    }

private:
    static bool plain(double v) { return std::isfinite(v) && !(v == 0.0 && std::signbit(v)); }
    // Whether the line is one a run's segment gives back to the bit once the
    // run is exploded: over [0, 1] as a line is made, the box of its two
    // points, forward, finite and no -0, and from an input edge whose
    // source every segment of the run can share.
    static bool run_line(const EdgeSlot& slot)
    {
        const PathObj& line = slot.line;
        const PathLineBody& b = slot.body;
        if (slot.edge.direction != 1 || !slot.edge.source || line.start.t != 0.0 || std::signbit(line.start.t) ||
            line.start.span != 1 || line.end.t != 1.0 || line.end.span != 2 || !plain(b.p0.x) || !plain(b.p0.y) ||
            !plain(b.p1.x) || !plain(b.p1.y))
            return false;
        const PathBox& box = line.box;
        return box.xmin == std::min(b.p0.x, b.p1.x) && box.ymin == std::min(b.p0.y, b.p1.y) &&
               box.xmax == std::max(b.p0.x, b.p1.x) && box.ymax == std::max(b.p0.y, b.p1.y);
    }
    // Whether the line carries on the lines waiting: it starts on the very
    // point where they end, after a corner that is not concave (a piece ends
    // at each concave corner, so that none is lost inside a run), with their
    // flags, word and source.
    bool carries_on(const EdgeSlot& slot) const
    {
        if (pending_.empty() || corners_.back() == PATH_CORNER_CONCAVE || slot.edge.flags != flags_ ||
            slot.edge.source != source_ || slot.line.tag != tag_)
            return false;
        const PathVertex& end = pending_.back();
        return end.x == slot.body.p0.x && end.y == slot.body.p0.y;
    }
    void take(const EdgeSlot& slot)
    {
        if (pending_.empty()) {
            pending_.push_back(PathVertex{slot.body.p0.x, slot.body.p0.y, 0.0});
            flags_ = slot.edge.flags;
            source_ = slot.edge.source;
            tag_ = slot.line.tag;
        }
        pending_.push_back(PathVertex{slot.body.p1.x, slot.body.p1.y, 0.0});
        corners_.push_back(slot.edge.convexity);
    }
    // The lines waiting go out: as one run where they are two or more, as
    // records elsewhere; at the chain's end the last of them is a record.
    bool flush(bool chain_end)
    {
        const auto lines = static_cast<int32_t>(pending_.size()) - 1;
        if (lines <= 0)
            return true;
        const int32_t in_run = chain_end ? lines - 1 : lines;
        bool ok = true;
        if (in_run >= kPathPieceShortestRun) {
            ok = put_run(in_run, corner_of(in_run - 1));
        } else {
            for (int32_t i = 0; i < in_run && ok; ++i)
                ok = put_line(i, corner_of(i));
        }
        if (ok && chain_end)
            ok = put_line(lines - 1, corner_of(lines - 1));
        pending_.clear();
        corners_.clear();
        return ok;
    }
    // The corner after line i of those waiting.
    int32_t corner_of(int32_t i) const { return corners_[static_cast<std::size_t>(i)]; }
    // Lines 0 .. count - 1 of those waiting as one run.
    bool put_run(int32_t count, int32_t convexity)
    {
        PathObj* poly = path_poly_alloc(count + 1, count + 1);
        if (!poly)
            return false;
        PathVertex* v = path_poly_body_of(poly)->vertices;
        std::copy(pending_.begin(), pending_.begin() + count + 1, v);
        PathBox box{v[0].x, v[0].y, v[0].x, v[0].y};
        for (int32_t i = 1; i <= count; ++i)
            path_box_add_point(&box, PathPoint{v[i].x, v[i].y});
        poly->box = box;
        poly->tag = tag_;
        return append(poly, convexity);
    }
    // Line i of those waiting as the record it would have gone out as.
    bool put_line(int32_t i, int32_t convexity)
    {
        const PathVertex& a = pending_[static_cast<std::size_t>(i)];
        const PathVertex& b = pending_[static_cast<std::size_t>(i) + 1];
        PathObj* path =
            line_record(PathLineBody{{a.x, a.y}, {b.x, b.y}}, PathParam{0.0, 1}, PathParam{1.0, 2},
                        PathBox{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}, tag_);
        return path && append(path, convexity);
    }
    // The record path_clone makes of a line, as the offset and the repair
    // leave it; null when memory runs out.
    static PathObj* line_record(const PathLineBody& body, const PathParam& start, const PathParam& end,
                                const PathBox& box, uint32_t tag)
    {
        PathObj* path = path_line_alloc();
        if (!path)
            return nullptr;
        *path_line_body_of(path) = body;
        path->start = start;
        path->end = end;
        path->box = box;
        path->tag = tag;
        return path;
    }
    // A line or run made of waiting lines, after the chain's edges; it goes
    // to the tail box (no such edge is a head).
    bool append(PathObj* path, int32_t convexity)
    {
        PathChain* chain = opened_[static_cast<std::size_t>(at_)];
        PathEdge* e = path_edge_new(chain, path, 1);
        if (!e) {
            path_free(path);
            return false;
        }
        e->source = source_;
        e->flags = flags_;
        e->convexity = convexity;
        if (!path_list_push(chain->edges, e, false)) {
            path_edge_free(e);
            return false;
        }
        (at_ == 0 ? first_tail_ : tail_).add(e);
        return true;
    }
    bool put_record(EdgeSlot* slot, bool first_head)
    {
        PathChain* chain = opened_[static_cast<std::size_t>(at_)];
        PathObj* path = slot->edge.path;
        if (slot->on_stack()) {
            slot->settle_box();
            path = line_record(slot->body, slot->line.start, slot->line.end, slot->line.box, slot->line.tag);
            if (!path)
                return false;
        }
        PathEdge* e = path_edge_new(chain, path, slot->edge.direction);
        if (!e) {
            if (slot->on_stack())
                path_free(path);
            return false;
        }
        slot->edge.path = nullptr;
        e->source = slot->edge.source ? slot->edge.source : e;
        e->flags = slot->edge.flags;
        e->convexity = slot->edge.convexity;
        if (!path_list_push(chain->edges, e, first_head)) {
            path_edge_free(e);
            return false;
        }
        // Every edge of a chain but its head goes to the tail box as it
        // comes; the first chain's head is the one that comes last.
        PathTailBox& box = at_ == 0 ? first_tail_ : tail_;
        if (at_ == 0 ? !first_head : !head_)
            box.add(e);
        head_ = false;
        return true;
    }

    void settle()
    {
        if (at_ > 0)
            tail_.settle(opened_[static_cast<std::size_t>(at_)]);
    }

    PathChain* origin_;
    PathList* chains_;
    bool runs_;
    std::vector<PathChain*> opened_;
    int32_t at_ = 0;    // the chain of the last edge put
    bool head_ = true;  // the next edge put in it is its head
    PathTailBox first_tail_;
    PathTailBox tail_;
    // The lines waiting to go out as a run: their vertices, and what they
    // share.
    std::vector<PathVertex> pending_;
    int32_t flags_ = 0;
    PathEdge* source_ = nullptr;
    uint32_t tag_ = 0;
    std::vector<int32_t> corners_;  // the corner after each line waiting
};

// The walk over the copies of a closed chain of straight edges at one
// distance, round corners. Each corner is judged once the copy after it is
// read; the offset of the copy before it is made then, with its convexity,
// and after it the corner's join arc (a convex corner) or the two of a spike.
// Each offset edge is repaired with the one before it as soon as it is made;
// the one before it then goes to the output, the first edge waiting for the
// repair round from the last.
class ValueOffsetWalk {
public:
    ValueOffsetWalk(double distance, StretchRecords* out)
        : distance_(distance), gap_tolerance_(std::fabs(distance) * kGapFraction), out_(out)
    {
    }
    ValueOffsetWalk(const ValueOffsetWalk&) = delete;
    ValueOffsetWalk& operator=(const ValueOffsetWalk&) = delete;
    ~ValueOffsetWalk()
    {
        for (EdgeSlot& slot : slots_) {
            if (slot.edge.path && !slot.on_stack())
                path_free(slot.edge.path);
        }
    }

    // Where the next copy is to be read.
    LineCopy* next() { return next_; }
    // The copy read into next(); false where the walk stops (end() tells
    // why).
    bool take_next()
    {
        if (copies_++ == 0)
            first_copy_ = *next_;
        else if (!corner(*before_, *next_, false))
            return false;
        std::swap(before_, next_);
        return true;
    }

    // The closing corner, the repair round from the last edge to the first,
    // and the last edges out.
    bool finish()
    {
        if (copies_ == 0)
            return true;
        if (copies_ == 1 ? !line(*before_, before_->convexity, true) : !corner(*before_, first_copy_, true))
            return false;
        if (held_ != first_) {
            bridge(held_, first_);
            if (!out_->put(held_, false))
                return stop(ValueWalkEnd::Failed);
        }
        if (!out_->put(first_, true) || !out_->finish())
            return stop(ValueWalkEnd::Failed);
        return true;
    }

    ValueWalkEnd end() const { return end_; }

private:
    bool stop(ValueWalkEnd end)
    {
        end_ = end;
        return false;
    }

    // The corner from c1 into c2, as the record walk judges it, and the
    // edges it gives: c1's offset, then the corner's arcs. The closing
    // corner leaves c1's convexity as path_corner_classify judged it.
    bool corner(const LineCopy& c1, const LineCopy& c2, bool closing)
    {
        const PathCornerTangents tangents{c1.unit, c2.unit, c1.is_unit && c2.is_unit};
        int32_t c = path_corner_judge(c1.unit, c2.unit);
        if (c == PATH_CORNER_UNKNOWN) {
            const CopyView v1(c1);
            const CopyView v2(c2);
            c = path_corner_cusp(v1.edge(), v2.edge());
        }
        const bool spike = c == PATH_CORNER_CONCAVE && turns_round_a_spike(tangents, [&](PathPoint* a, PathPoint* b) {
                               const CopyView v1(c1);
                               const CopyView v2(c2);
                               return point_near(v1.edge(), true, a) && point_near(v2.edge(), false, b);
                           });
        const bool arcs = c == PATH_CORNER_CONVEX || spike;
        const int32_t convexity = arcs && !closing ? PATH_CORNER_TANGENT : c;
        // The chain ends at a concave corner, and at the closing corner after
        // its arcs.
        const bool ends = closing ? !arcs : c == PATH_CORNER_CONCAVE && !spike;
        if (!line(c1, convexity, ends))
            return false;
        if (!arcs)
            return true;
        const int32_t flags = path_corner_flags(c1.flags, c2.flags);
        const PathPoint p = c1.point(true);
        const PathPoint q = c2.point(false);
        if (!spike)
            return arc(path_corner_body_between(p, q, tangents.t1, tangents.t2), flags, closing);
        const std::array<PathCornerBody, 2> corners = spike_corners(p, q, tangents.t1, tangents.t2);
        return arc(corners[0], flags, false) && arc(corners[1], flags, closing);
    }

    // The offset of a copy, as offset_line_in_place makes it of the copy
    // record.
    bool line(const LineCopy& c, int32_t convexity, bool ends)
    {
        const std::optional<PathLineBody> moved = line_offset(c.body, c.direction == -1 ? -distance_ : distance_);
        if (!moved)
            return stop(ValueWalkEnd::Records);
        EdgeSlot* x = free_slot();
        x->body = *moved;
        // Every field of the record (a line has no other).
        x->line.kind = PATH_LINE;
        x->line.body = &x->body;
        x->line.start = c.start;
        x->line.end = c.end;
        x->line.tag = c.tag;
        x->line.line_room = 1;
        x->box_due = true;
        x->edge = PathEdge{nullptr, &x->line, c.source, c.direction, c.flags, convexity};
        return push(x, ends);
    }

    // The join arc of a corner, made straight from its values, in the record
    // the corner edge's offset makes of it (corner_to_arc_in_place: the one
    // path_offset_one makes of the corner); its source is its own edge.
    bool arc(const PathCornerBody& body, int32_t flags, bool ends)
    {
        const std::optional<PathJoinArc> join =
            finite_corner(body, distance_) ? path_corner_offset_arc(body, distance_) : std::nullopt;
        if (!join)
            return stop(ValueWalkEnd::Records);
        PathObj* path = out_->join_arc(*join);
        if (!path)
            return stop(ValueWalkEnd::Failed);
        EdgeSlot* x = free_slot();
        x->edge = PathEdge{nullptr, path, nullptr, 1, flags, PATH_CORNER_TANGENT};
        return push(x, ends);
    }

    // A new offset edge after the others: the chain it opens or ends told
    // its closed flag from its ends as they are before any repair, the
    // repair with the edge before made, and that one out.
    bool push(EdgeSlot* x, bool ends)
    {
        if (opens_) {
            if (!out_->open())
                return stop(ValueWalkEnd::Failed);
            ++stretch_;
            opens_ = false;
            starts_ = path_edge_start_point(&x->edge, &start_);
        }
        x->stretch = stretch_;
        if (ends) {
            PathPoint e{};
            out_->closed(stretch_, starts_ && path_edge_end_point(&x->edge, &e) && ends_meet(start_, e));
            opens_ = true;
        }
        if (!first_) {
            first_ = held_ = x;
            return true;
        }
        bridge(held_, x);
        if (held_ != first_ && !out_->put(held_, false))
            return stop(ValueWalkEnd::Failed);
        held_ = x;
        return true;
    }

    // The repair of a pair. The crossing of a line with an arc may read the
    // line's box; a line the bridge rebuilds gets its box from it.
    static void bridge(EdgeSlot* a, EdgeSlot* b, double gap_tolerance)
    {
        if (!a->on_stack() || !b->on_stack()) {
            a->settle_box();
            b->settle_box();
        }
        const std::optional<PathGapBridge> plan = path_edge_pair_gap_plan(&a->edge, &b->edge, gap_tolerance);
        if (!plan)
            return;
        path_edge_gap_bridge(&a->edge, &b->edge, *plan);
        if (plan->rebuild != PathGapBridge::Rebuild::Second)
            a->box_due = false;
        if (plan->rebuild != PathGapBridge::Rebuild::First)
            b->box_due = false;
    }
    void bridge(EdgeSlot* a, EdgeSlot* b) const { bridge(a, b, gap_tolerance_); }

    // A slot neither the first edge nor the one before the next holds.
    EdgeSlot* free_slot()
    {
        for (EdgeSlot& slot : slots_) {
            if (&slot != first_ && &slot != held_)
                return &slot;
        }
        return nullptr;
    }

    double distance_;
    double gap_tolerance_;
    StretchRecords* out_;
    ValueWalkEnd end_ = ValueWalkEnd::Done;
    LineCopy first_copy_{};  // read by the closing corner
    LineCopy read_[2]{};
    LineCopy* before_ = &read_[0];  // the copy before the next corner
    LineCopy* next_ = &read_[1];
    int32_t copies_ = 0;
    EdgeSlot slots_[3];
    EdgeSlot* first_ = nullptr;  // the first offset edge, out last
    EdgeSlot* held_ = nullptr;   // the last one made, its repair with the next to come
    int32_t stretch_ = -1;       // the chain of the last edge made
    bool opens_ = true;          // the next edge made opens a chain
    bool starts_ = false;        // the chain's start read
    PathPoint start_{};          // its start before any repair
};

// Whether the chain is offset on values: round corners, every edge a line or
// a run of straight segments (its overrides and closed flag are the
// caller's to check).
bool walks_on_values(const PathChain* chain, const OffsetSpec* options)
{
    return !g_record_walk && (!options || options->corner_mode == 0) && path_chain_of_straight_edges(chain);
}

// The raw offset of such a chain into `chains`, on values.
ValueWalkEnd offset_on_values(const PathChain* chain, double distance, PathList* chains, PathPieceForm form)
{
    StretchRecords out(chain, chains, form);
    ValueOffsetWalk walk(distance, &out);
    for (PathNode* n = path_list_first(chain->edges); n; n = n->next) {
        const auto* edge = static_cast<const PathEdge*>(n->data);
        PathEdge* source = edge->source ? edge->source : const_cast<PathEdge*>(edge);
        if (edge->path->kind == PATH_LINE) {
            const PathObj& line = *edge->path;
            set_line_copy(walk.next(), *path_line_body_of(&line), line.start, line.end, line.tag, *edge,
                          edge->convexity, source);
            if (!walk.take_next())
                return walk.end();
            continue;
        }
        // The copies copy_run makes of a run's segments, in the run's order:
        // an inner one straight from its two vertices (the line over its
        // whole segment its record shows), the first and last as their
        // records show them.
        const int32_t k = path_edge_segment_count(edge);
        const double base = path_tol_base();
        PathSegReader reader(edge->path);
        PathSegmentEdge segment;
        for (int32_t m = 0; m < k; ++m) {
            const int32_t i = edge->direction < 0 ? k - 1 - m : m;
            const int32_t convexity = m + 1 < k ? PATH_CORNER_UNKNOWN : edge->convexity;
            PathLineBody inner{};
            if (path_run_inner_straight(&reader, i, base, &inner.p0, &inner.p1)) {
                set_line_copy(walk.next(), inner, PathParam{0.0, 1}, PathParam{1.0, 2}, edge->path->tag, *edge,
                              convexity, source);
            } else if (segment.load(&reader, edge, i, false)) {
                const PathObj& line = *segment.path();
                if (line.kind != PATH_LINE)
                    return ValueWalkEnd::Records;
                set_line_copy(walk.next(), *path_line_body_of(&line), line.start, line.end, edge->path->tag, *edge,
                              convexity, source);
            } else {
                return ValueWalkEnd::Failed;
            }
            if (!walk.take_next())
                return walk.end();
        }
    }
    return walk.finish() ? ValueWalkEnd::Done : walk.end();
}

}  // namespace

bool path_edge_straight_run(const PathEdge* run)
{
    const int32_t k = path_edge_segment_count(run);
    const double base = path_tol_base();
    const PathPolyBody* body = k > 0 ? path_poly_body_of(run->path) : nullptr;
    if (body && body->vertices && (!body->more || body->more->count == 0)) {
        // One block: the segments' bulges in a row.
        const PathVertex* v = body->vertices + run->path->start.span;
        for (int32_t i = 0; i < k; ++i) {
            if (std::fabs(v[i].bulge) > base)
                return false;
        }
        return true;
    }
    PathSegReader reader(run->path);
    for (int32_t i = 0; i < k; ++i) {
        PathPoint p0{};
        PathPoint p1{};
        double bulge = 0.0;
        if (!reader.data(i, &p0, &p1, &bulge) || std::fabs(bulge) > base)
            return false;
    }
    return k > 0;
}

bool path_chain_of_straight_edges(const PathChain* chain)
{
    for (PathNode* n = path_list_first(chain->edges); n; n = n->next) {
        const auto* e = static_cast<const PathEdge*>(n->data);
        if (!path_edge_usable(e) ||
            (e->path->kind != PATH_LINE && !(e->path->kind == PATH_POLYLINE && path_edge_straight_run(e))))
            return false;
    }
    return true;
}

PathOffsetRecordWalkScope::PathOffsetRecordWalkScope() : previous_(g_record_walk)
{
    g_record_walk = true;
}

PathOffsetRecordWalkScope::~PathOffsetRecordWalkScope()
{
    g_record_walk = previous_;
}

PathList* path_offset_raw_chains(PathChain* chain, double distance, const OffsetSpec* options,
                                 const PathList* overrides, PathList* copy_overrides, PathList* stretch_overrides,
                                 PathPieceForm form)
{
    if (!chain)
        return nullptr;
    if ((overrides && overrides->count > 0) || !path_chain_update_closed(chain)) {
        PathList* copies = path_offset_copy_edges(chain, distance, overrides, copy_overrides);
        PathList* stretches =
            copies ? path_offset_split_at_corners(chain, copies, distance, copy_overrides, stretch_overrides) : nullptr;
        return stretches ? path_offset_chains(stretches, distance, options, stretch_overrides) : nullptr;
    }
    if (walks_on_values(chain, options)) {
        PathList* chains = path_list_new();
        if (!chains)
            return nullptr;
        const ValueWalkEnd end = offset_on_values(chain, distance, chains, form);
        if (end == ValueWalkEnd::Done)
            return chains;
        path_list_free(chains, path_chain_free_data);
        if (end == ValueWalkEnd::Failed)
            return nullptr;
        // An offset that gave no path: its chain and those after it go by
        // proximity, as the record walk takes them.
    }
    PathList* stretches = path_list_new();
    if (!stretches)
        return nullptr;
    RawOffsetWalk walk(chain, distance, options, stretches);
    auto take = [&walk](PathEdge* copy) { return walk.take(copy); };
    bool ok = true;
    for (PathNode* n = path_list_first(chain->edges); n && ok; n = n->next) {
        const auto* edge = static_cast<const PathEdge*>(n->data);
        if (path_edge_usable(edge) && edge->path->kind == PATH_POLYLINE) {
            ok = copy_run(edge, distance, nullptr, copy_overrides, take);
            continue;
        }
        PathEdge* copy = path_edge_copy(edge);
        if (!copy) {
            ok = false;
            break;
        }
        copy->chain = nullptr;
        ok = walk.take(copy);
    }
    if (!ok || !walk.finish()) {
        path_list_free(stretches, path_chain_free_data);
        return nullptr;
    }
    const double gap_tolerance = std::fabs(distance) * kGapFraction;
    const int32_t failed = walk.first_failed();
    if (failed == stretches->count) {
        path_chains_take_edges_gap_repair(stretches, gap_tolerance);
        return stretches;
    }
    // Where an offset gave no single path, the chains go as
    // path_offset_chains takes them.
    PathList* result = path_list_new();
    int32_t i = 0;
    for (PathNode* n = stretches->head; n; n = n->next, ++i) {
        auto* stretch = static_cast<PathChain*>(n->data);
        if (!result)
            path_chain_free(stretch);
        else
            settle_offset_stretch(stretch, i < failed, distance, stretch_overrides, result);
    }
    path_list_delete(stretches);
    path_chains_gap_repair(result, gap_tolerance);
    return result;
}

// ---------------------------------------------------------------------------
// Nearest points through an index, and the distance check
// ---------------------------------------------------------------------------

// Edges in chain order under a binary tree of box unions: the search walks
// the edges in order as the plain search does, jumping over every run of
// edges whose boxes lie farther than the current best allows (such edges
// could only be refused).
//
// A polyline edge (a run) stands for the line and arc edges it holds: each of
// its segments has a place of its own, in chain order, and is shown as the
// edge the run explodes into (PathSegmentEdge, the same record bit for bit)
// when a search reads it. The edge of a mark the search answers with stays
// shown until the next search through the index. The corner and band checks,
// which walk the places as edges of the chain, read chains without runs only
// (`covers_edges`).
struct PathOffsetNearestScope::Index {
    const PathChain* chain = nullptr;
    int32_t edge_count = 0;  // the chain's, as built
    // The chain's first edge and its direction when the scope was opened:
    // the index is built over the chain turned as it was then.
    const PathEdge* opened_head = nullptr;
    int32_t opened_direction = 0;
    bool places_built = false;
    bool built = false;  // the tree over the places
    int32_t count = 0;   // places
    // Without runs, the edge of each place. With runs the places go by the
    // chain's edges instead (`spans`, and `edges` is left empty): each edge
    // holds one place, or a run one for each of its segments, those in chain
    // order (a reversed run from its last segment back).
    std::vector<PathEdge*> edges;
    struct Span {
        PathEdge* edge;
        int32_t first;     // its first place
        int32_t places;    // 1 for an edge of its own
        int32_t reader;    // of a run, -1 for an edge of its own
        int32_t segments;  // of a run, as built
        bool reversed;     // a run read from its last segment back
        // Its inner segments in its vertex array, read off it as its reader
        // would read them (empty for a run in several blocks).
        PathRunInnerStretch inner{};
    };
    std::vector<Span> spans;  // by first place, none without places
    bool runs = false;
    mutable std::size_t last_span = 0;  // the span of the last place asked
    mutable std::vector<std::unique_ptr<PathSegReader>> readers;
    bool joined = false;  // the chain's joints made, as the explode reads it
    // The run segment a search probes, and those the last nearest answer
    // met, shown for its mark.
    mutable PathSegmentEdge probed;
    mutable std::vector<std::unique_ptr<PathSegmentEdge>> shown;
    int32_t head_direction = 0;  // of the first edge, as built
    // The places' boxes grown by the point tolerance, in chain order, under
    // the unions of the tree; the tree keeps the upper levels only, and the
    // boxes of a place and of the lowest levels are made again when a search
    // reads them: a run segment's from its two vertices where it explodes
    // into the line between them (the exceptions, kept in `odd_boxes`,
    // from the edge it explodes into), an own edge's from its path. The
    // tolerances as built.
    PathBoxTreeTop boxes;
    double point_tol = 0.0;
    double base_tol = 0.0;
    std::vector<std::pair<int32_t, PathBox>> odd_boxes;  // by place
    int32_t size = 1;                                    // its leaves, a power of two
    // Scratch of the searches.
    mutable std::vector<std::pair<double, int32_t>> stack;  // of the depth-first walk
    struct Leaf {
        double box2;          // squared distance of its box
        int32_t place;        // in the chain
        PathEdgeProbe probe;  // what its edge offers (nothing for an edge without a path)
    };
    mutable std::vector<Leaf> leaves;  // met by it
    mutable std::vector<int32_t> near;
    // Whether the first search was made without the tree.
    mutable bool scanned = false;
    // The edge nearest to the last point asked: successive points of one
    // offset lie close together, so its distance bounds the next search.
    mutable int32_t last = -1;
    // The sharp or bevelled corners of the last distance asked, built on
    // first use.
    struct Kite {
        // Joint, end of the edge before, the tip (two bevel points for a
        // bevelled corner), start of the edge after.
        PathPoint q[5];
        int32_t count;
    };
    mutable bool kites_built = false;
    mutable int32_t kites_mode = 0;
    mutable double kites_distance = 0.0;
    mutable bool kites_right = false;
    mutable const PathList* kites_overrides = nullptr;
    mutable std::vector<Kite> kites;
    mutable PathBoxIndex kite_index;
    // The entry of each edge in the last list of distances asked (null for
    // none), by place, built on first use.
    mutable const PathList* entries_list = nullptr;
    mutable int32_t entries_count = -1;
    mutable std::vector<const EdgeDistance*> entries;
    mutable std::vector<int32_t> kite_candidates;

    explicit Index(const PathChain* c) : chain(c)
    {
        edge_count = c->edges ? c->edges->count : 0;
        opened_head = c->edges && c->edges->head ? static_cast<const PathEdge*>(c->edges->head->data) : nullptr;
        opened_direction = opened_head ? opened_head->direction : 0;
    }

    // The places and their boxes, made on the first search that reads them:
    // many scopes are asked nothing, or once (see scan_nearest).
    void build()
    {
        build_places();
        if (built)
            return;
        built = true;
        // As few levels made again as keep the tree within its room: none for
        // a chain of up to half as many places as the room holds boxes.
        int32_t leaves = 1;
        while (leaves < count)
            leaves *= 2;
        int32_t dropped = 0;
        while (2 * static_cast<std::size_t>(leaves >> dropped) > kMostKeptBoxes)
            ++dropped;
        // The places come in order: their spans are walked alongside.
        std::size_t at = 0;
        boxes.build(count, dropped, [this, &at](int32_t i) {
            if (!runs)
                return place_box(i, nullptr, nullptr);
            while (i >= spans[at].first + spans[at].places)
                ++at;
            return place_box(i, &spans[at], &odd_boxes);
        });
        // A scope's index is searched from point after point of one offset,
        // each search reading the same few nodes near the last: what a read
        // makes below the levels kept is kept (the chain does not change
        // while the scope is open).
        boxes.keep_made(true);
        size = boxes.leaves();
    }

    // The places alone: the chain's edges, or its runs' segments, in order.
    void build_places()
    {
        if (places_built)
            return;
        places_built = true;
        const PathChain* c = chain;
        point_tol = path_tol_point();
        base_tol = path_tol_base();
        joined = (c->flags & PATH_CHAIN_JOINTS_DONE) != 0;
        edges.reserve(static_cast<std::size_t>(edge_count));
        for (PathNode* n = path_list_first(c->edges); n; n = n->next) {
            auto* e = static_cast<PathEdge*>(n->data);
            if (!runs && !path_edge_is_run(e)) {
                edges.push_back(e);
                continue;
            }
            if (!runs) {
                // The first run: the places before it are edges of their own.
                runs = true;
                spans.reserve(static_cast<std::size_t>(edge_count));
                for (PathEdge* own : edges)
                    spans.push_back(Span{own, count++, 1, -1, 0, false});
                std::vector<PathEdge*>().swap(edges);
            }
            if (!path_edge_is_run(e)) {
                spans.push_back(Span{e, count++, 1, -1, 0, false});
                continue;
            }
            const int32_t k = path_edge_segment_count(e);
            if (k <= 0)
                continue;
            spans.push_back(Span{e, count, k, static_cast<int32_t>(readers.size()), k, e->direction == -1,
                                 path_run_inner_stretch(e->path, k)});
            readers.push_back(std::make_unique<PathSegReader>(e->path));
            count += k;
        }
        if (!runs)
            count = static_cast<int32_t>(edges.size());
        if (count > 0 && place_edge(0))
            head_direction = place_edge(0)->direction;
    }

    // The boxes the tree keeps at most (2 MiB): for more places, the lowest
    // levels are made again on each read.
    static constexpr std::size_t kMostKeptBoxes = std::size_t{1} << 16;

    const Span& span_of(int32_t i) const
    {
        const Span* s = &spans[last_span];
        if (i >= s->first && i < s->first + s->places)
            return *s;
        if (last_span + 1 < spans.size() && i >= s[1].first && i < s[1].first + s[1].places) {
            ++last_span;
            return s[1];
        }
        const auto after = std::upper_bound(spans.begin(), spans.end(), i,
                                            [](int32_t place, const Span& x) { return place < x.first; });
        last_span = static_cast<std::size_t>(after - spans.begin()) - 1;
        return spans[last_span];
    }

    // The edge of a place: a run's own for its segments.
    PathEdge* place_edge(int32_t i) const { return runs ? span_of(i).edge : edges[static_cast<std::size_t>(i)]; }
    // The segment of a place in its polyline's order, -1 for an edge of its
    // own.
    int32_t segment(int32_t i) const
    {
        if (!runs)
            return -1;
        const Span& s = span_of(i);
        if (s.reader < 0)
            return -1;
        const int32_t j = i - s.first;
        return s.reversed ? s.segments - 1 - j : j;
    }
    PathSegReader* reader_at(int32_t i) const { return readers[static_cast<std::size_t>(span_of(i).reader)].get(); }

    // How place_box reads the box of a run segment that is no plain line:
    // as kept in odd_boxes, made and put there (while building), or made
    // and not kept (before the tree is).
    enum class Odd { Kept, Record, Made };

    // The box of a place as the search reads it, given its span (null
    // without runs); while building (`record` given), the boxes of the run
    // segments that are no plain line go into `record`, odd_boxes.
    PathBox place_box(int32_t i, const Span* span, std::vector<std::pair<int32_t, PathBox>>* record,
                      Odd odd = Odd::Kept) const
    {
        if (!span || span->reader < 0) {
            const PathEdge* e = span ? span->edge : edges[static_cast<std::size_t>(i)];
            return path_edge_usable(e) ? grown(e->path->box) : empty_box();
        }
        const int32_t j = i - span->first;
        const int32_t segment = span->reversed ? span->segments - 1 - j : j;
        PathPoint p0{};
        PathPoint p1{};
        if (segment >= span->inner.lo && segment <= span->inner.hi) {
            const PathVertex* v = span->inner.base + segment;
            if (std::fabs(v[0].bulge) > base_tol)
                return odd_box(i, record, odd);
            p0 = PathPoint{v[0].x, v[0].y};
            p1 = PathPoint{v[1].x, v[1].y};
        } else if (!path_run_inner_straight(readers[static_cast<std::size_t>(span->reader)].get(), segment, base_tol,
                                            &p0, &p1)) {
            return odd_box(i, record, odd);
        }
        // The box of the line it explodes into: its two vertices'.
        PathBox b{};
        path_box_of_point(&b, p0);
        path_box_add_point(&b, p1);
        return grown(b);
    }

    // The box of a run segment that is no plain line: from the edge it
    // explodes into while building, then as kept.
    PathBox odd_box(int32_t i, std::vector<std::pair<int32_t, PathBox>>* record, Odd odd) const
    {
        if (record || odd == Odd::Made) {
            const PathEdge* e = edge_at(i, &probed);
            const PathBox b = path_edge_usable(e) ? grown(e->path->box) : empty_box();
            if (record)
                record->emplace_back(i, b);
            return b;
        }
        const auto found =
            std::lower_bound(odd_boxes.begin(), odd_boxes.end(), i,
                             [](const std::pair<int32_t, PathBox>& x, int32_t p) { return x.first < p; });
        return found != odd_boxes.end() && found->first == i ? found->second : empty_box();
    }

    // A box grown by the point tolerance as built, the whole plane for one
    // not finite; and the box of a place with no usable edge.
    PathBox grown(PathBox b) const
    {
        if (!path_box_finite(b)) {
            constexpr double inf = std::numeric_limits<double>::infinity();
            return PathBox{-inf, -inf, inf, inf};
        }
        b.xmin -= point_tol;
        b.ymin -= point_tol;
        b.xmax += point_tol;
        b.ymax += point_tol;
        return b;
    }
    static PathBox empty_box()
    {
        constexpr double inf = std::numeric_limits<double>::infinity();
        return PathBox{inf, inf, -inf, -inf};
    }

    // Node k of the box tree (node 1 the root, place i the leaf size + i).
    const PathBox& node(int32_t k) const
    {
        return boxes.node(k, [this](int32_t i) { return place_box(i, runs ? &span_of(i) : nullptr, nullptr); });
    }

    // The edge at a place: a run's segment shown in `slot`, null where it
    // cannot be.
    PathEdge* edge_at(int32_t i, PathSegmentEdge* slot) const
    {
        PathEdge* e = place_edge(i);
        const int32_t j = segment(i);
        if (j < 0)
            return e;
        return slot->load(reader_at(i), e, j, joined) ? slot->edge() : nullptr;
    }
    bool has_runs() const { return runs; }

    static double box_distance2(const PathBox& b, const PathPoint& p)
    {
        if (b.xmin > b.xmax)
            return std::numeric_limits<double>::infinity();
        const double dx = std::max({0.0, b.xmin - p.x, p.x - b.xmax});
        const double dy = std::max({0.0, b.ymin - p.y, p.y - b.ymax});
        return dx * dx + dy * dy;
    }
};
namespace {

thread_local PathOffsetNearestScope::Index* g_nearest = nullptr;

// Distance of the nearest candidate the probe offers.
double probe_distance(const PathEdgeProbe& probe, const PathPoint& p)
{
    double best = std::numeric_limits<double>::infinity();
    if (probe.projected)
        best = std::sqrt(path_point_dist2(probe.foot, p));
    else if (probe.ends)
        best = std::sqrt(std::min(path_point_dist2(probe.a, p), path_point_dist2(probe.b, p)));
    if (probe.has_start)
        best = std::min(best, std::sqrt(path_point_dist2(probe.ea, p)));
    if (probe.has_end)
        best = std::min(best, std::sqrt(path_point_dist2(probe.eb, p)));
    return best;
}

// Whether the chain is the one the index was opened on, turned as it was
// then (its first edge the same, in the same sense).
bool as_opened(const PathOffsetNearestScope::Index* index, const PathChain* chain)
{
    if (!index || index->chain != chain || !chain || !chain->edges || chain->edges->count != index->edge_count ||
        chain->edges->count == 0)
        return false;
    const auto* head = static_cast<const PathEdge*>(chain->edges->head->data);
    return head && head == index->opened_head && head->direction == index->opened_direction;
}

// The index serves the chain while its edges are the ones it was built over,
// in the same order and sense: a chain reversed meanwhile (its first edge
// another, or the same one turned) is searched afresh. The index is built
// here on its first use, over the chain as it was opened on.
bool covers_places(PathOffsetNearestScope::Index* index, const PathChain* chain)
{
    if (!as_opened(index, chain))
        return false;
    index->build_places();
    if (index->count == 0)
        return false;
    const auto* head = static_cast<const PathEdge*>(chain->edges->head->data);
    return head == index->place_edge(0) && head->direction == index->head_direction;
}

// ... and its tree, built.
bool covers(PathOffsetNearestScope::Index* index, const PathChain* chain)
{
    if (!covers_places(index, chain))
        return false;
    index->build();
    return true;
}

// The index covers the chain and its places are the chain's edges.
bool covers_edges(PathOffsetNearestScope::Index* index, const PathChain* chain)
{
    return covers(index, chain) && !index->has_runs();
}

}  // namespace

PathOffsetNearestScope::PathOffsetNearestScope(const PathChain* chain) : previous_(g_nearest)
{
    // A scope already open on the same chain serves this one too.
    if (chain && chain->edges && chain->edges->count > 0 && !as_opened(previous_, chain))
        index_ = std::make_unique<Index>(chain);
    g_nearest = index_ ? index_.get() : previous_;
}

PathOffsetNearestScope::~PathOffsetNearestScope()
{
    g_nearest = previous_;
}

namespace {

// The nearest point among the leaves a search met, given the nearest
// distance: the plain search's walk, in chain order, over the places that
// can come near the best (see kNearestSlack).
bool nearest_among_leaves(const PathOffsetNearestScope::Index& index, const PathChain* chain, const PathPoint& point,
                          bool check_ends, double best, double slack, EdgeMark* mark, PathPoint* foot)
{
    if (!std::isfinite(best))
        return path_chain_nearest_point(chain, point, check_ends, mark, foot);
    const std::vector<PathOffsetNearestScope::Index::Leaf>& leaves = index.leaves;
    const double reach = best + slack;
    std::vector<int32_t>& near = index.near;
    near.clear();
    for (std::size_t k = 0; k < leaves.size(); ++k)
        if (!(leaves[k].box2 > reach * reach))
            near.push_back(static_cast<int32_t>(k));
    std::sort(near.begin(), near.end(), [&](int32_t x, int32_t y) {
        return leaves[static_cast<std::size_t>(x)].place < leaves[static_cast<std::size_t>(y)].place;
    });
    PathNearestState s;
    std::size_t shown = 0;
    for (int32_t k : near) {
        const auto& leaf = leaves[static_cast<std::size_t>(k)];
        PathEdge* e = index.place_edge(leaf.place);
        if (index.segment(leaf.place) >= 0) {
            // Each segment met keeps a record of its own: the mark may name it.
            if (shown == index.shown.size())
                index.shown.push_back(std::make_unique<PathSegmentEdge>());
            e = index.edge_at(leaf.place, index.shown[shown++].get());
        }
        path_nearest_consider_probe(&s, e, point, leaf.probe);
    }
    if (!s.found)
        return false;
    if (mark)
        *mark = s.mark;
    if (foot)
        *foot = s.foot;
    return true;
}

// The nearest distance by one pass over the places, into the leaves as the
// tree's walk would meet them: every place whose box lies within the best
// plus the slack. The best is no farther than the far corner of any place's
// box, so only the places within the nearest such bound so far plus the
// slack are kept, and probed once the pass is done; the best is the least of
// their distances, as the walk finds it.
double scan_nearest(const PathOffsetNearestScope::Index& index, const PathPoint& point, bool check_ends, double slack)
{
    using Index = PathOffsetNearestScope::Index;
    constexpr double inf = std::numeric_limits<double>::infinity();
    std::vector<Index::Leaf>& leaves = index.leaves;
    leaves.clear();
    double bound2 = inf;
    double limit2 = inf;
    // A place's box as the tree's leaf holds it (one with NaN the whole
    // plane), met against the bound.
    auto meet = [&](int32_t i, const PathBox& b) {
        if (b.xmin != b.xmin || b.ymin != b.ymin || b.xmax != b.xmax || b.ymax != b.ymax) {
            leaves.push_back(Index::Leaf{0.0, i, PathEdgeProbe{}});
            return;
        }
        const double d2 = Index::box_distance2(b, point);
        if (d2 > limit2)
            return;
        leaves.push_back(Index::Leaf{d2, i, PathEdgeProbe{}});
        if (!(d2 < bound2) || b.xmin > b.xmax)
            return;
        const double fx = std::max(std::fabs(point.x - b.xmin), std::fabs(point.x - b.xmax));
        const double fy = std::max(std::fabs(point.y - b.ymin), std::fabs(point.y - b.ymax));
        if (const double far2 = fx * fx + fy * fy; far2 < bound2) {
            bound2 = far2;
            const double limit = std::sqrt(bound2) + slack;
            limit2 = limit * limit;
        }
    };
    if (!index.has_runs()) {
        for (int32_t i = 0; i < index.count; ++i)
            meet(i, index.place_box(i, nullptr, nullptr, Index::Odd::Made));
    } else {
        for (const Index::Span& span : index.spans) {
            for (int32_t j = 0; j < span.places; ++j) {
                const int32_t i = span.first + j;
                const int32_t segment = span.reversed ? span.segments - 1 - j : j;
                if (span.reader >= 0 && segment >= span.inner.lo && segment <= span.inner.hi) {
                    // An inner segment straight off the vertex array, as
                    // place_box reads it.
                    const PathVertex* v = span.inner.base + segment;
                    if (!(std::fabs(v[0].bulge) > index.base_tol)) {
                        PathBox b{v[0].x, v[0].y, v[0].x, v[0].y};
                        path_box_add_point(&b, PathPoint{v[1].x, v[1].y});
                        meet(i, index.grown(b));
                        continue;
                    }
                }
                meet(i, index.place_box(i, &span, nullptr, Index::Odd::Made));
            }
        }
    }
    // The leaves kept before the bound came down that lie past it go.
    std::size_t kept = 0;
    double best = inf;
    for (std::size_t k = 0; k < leaves.size(); ++k) {
        if (leaves[k].box2 > limit2)
            continue;
        Index::Leaf& leaf = leaves[kept++];
        leaf = leaves[k];
        const double d = path_edge_probe(index.edge_at(leaf.place, &index.probed), point, check_ends, &leaf.probe)
                             ? probe_distance(leaf.probe, point)
                             : inf;
        if (d < best) {
            best = d;
            index.last = leaf.place;
        }
    }
    leaves.resize(kept);
    return best;
}

}  // namespace

bool path_offset_nearest_point(const PathChain* chain, const PathPoint& point, bool check_ends, EdgeMark* mark,
                               PathPoint* foot)
{
    if (!covers_places(g_nearest, chain))
        return path_chain_nearest_point(chain, point, check_ends, mark, foot);
    const double slack = kNearestSlack * path_tol_point();
    // Most scopes are asked once (the start of each offset): the first
    // search reads every place's box once, cheaper than building the tree.
    if (!g_nearest->built && !g_nearest->scanned) {
        g_nearest->scanned = true;
        const double best = scan_nearest(*g_nearest, point, check_ends, slack);
        return nearest_among_leaves(*g_nearest, chain, point, check_ends, best, slack, mark, foot);
    }
    g_nearest->build();
    const PathOffsetNearestScope::Index& index = *g_nearest;
    // The nearest distance first: depth first over the tree, the nearer
    // child first, skipping every subtree whose box lies farther than the
    // best so far plus the slack of the walk below. The leaves met on the way
    // include every edge that walk needs.
    double best = std::numeric_limits<double>::infinity();
    PathEdgeProbe probe;
    if (index.last >= 0 && index.last < index.count &&
        path_edge_probe(index.edge_at(index.last, &index.probed), point, check_ends, &probe))
        best = probe_distance(probe, point);
    using Entry = std::pair<double, int32_t>;
    std::vector<Entry>& stack = index.stack;
    std::vector<PathOffsetNearestScope::Index::Leaf>& leaves = index.leaves;
    stack.clear();
    leaves.clear();
    auto limit2 = [&]() {
        const double r = best + slack;
        return r * r;
    };
    stack.emplace_back(PathOffsetNearestScope::Index::box_distance2(index.node(1), point), 1);
    while (!stack.empty()) {
        const auto [d2, node] = stack.back();
        stack.pop_back();
        if (d2 > limit2())
            continue;
        if (node >= index.size) {
            const int32_t i = node - index.size;
            if (i < index.count) {
                leaves.push_back(PathOffsetNearestScope::Index::Leaf{d2, i, PathEdgeProbe{}});
                PathEdgeProbe& leaf = leaves.back().probe;
                const double d = path_edge_probe(index.edge_at(i, &index.probed), point, check_ends, &leaf)
                                     ? probe_distance(leaf, point)
                                     : std::numeric_limits<double>::infinity();
                if (d < best) {
                    best = d;
                    index.last = i;
                }
            }
            continue;
        }
        const double l2 = PathOffsetNearestScope::Index::box_distance2(index.node(2 * node), point);
        const double r2 = PathOffsetNearestScope::Index::box_distance2(index.node(2 * node + 1), point);
        const double lim = limit2();
        // The nearer child goes on top.
        if (l2 <= r2) {
            if (r2 <= lim)
                stack.emplace_back(r2, 2 * node + 1);
            if (l2 <= lim)
                stack.emplace_back(l2, 2 * node);
        } else {
            if (l2 <= lim)
                stack.emplace_back(l2, 2 * node);
            if (r2 <= lim)
                stack.emplace_back(r2, 2 * node + 1);
        }
    }
    return nearest_among_leaves(index, chain, point, check_ends, best, slack, mark, foot);
}

std::optional<bool> path_offset_nearer_than(const PathChain* chain, const PathPoint& point, double limit,
                                            int32_t most_edges)
{
    if (!(limit > 0.0))
        return false;
    if (!covers(g_nearest, chain)) {
        PathPoint foot{};
        return path_chain_nearest_point(chain, point, true, nullptr, &foot) &&
               std::sqrt(path_point_dist2(foot, point)) < limit;
    }
    // Depth first over the tree, the nearer child first, into the boxes
    // nearer than the limit only, until an edge is.
    const PathOffsetNearestScope::Index& index = *g_nearest;
    const double limit2 = limit * limit;
    std::vector<std::pair<double, int32_t>>& stack = index.stack;
    stack.clear();
    stack.emplace_back(PathOffsetNearestScope::Index::box_distance2(index.node(1), point), 1);
    int32_t looked_at = 0;
    while (!stack.empty()) {
        const auto [d2, node] = stack.back();
        stack.pop_back();
        if (!(d2 < limit2))
            continue;
        if (node >= index.size) {
            const int32_t i = node - index.size;
            if (looked_at++ >= most_edges)
                return std::nullopt;
            PathEdgeProbe probe;
            if (i < index.count && path_edge_probe(index.edge_at(i, &index.probed), point, true, &probe) &&
                probe_distance(probe, point) < limit)
                return true;
            continue;
        }
        const double l2 = PathOffsetNearestScope::Index::box_distance2(index.node(2 * node), point);
        const double r2 = PathOffsetNearestScope::Index::box_distance2(index.node(2 * node + 1), point);
        if (l2 <= r2) {
            stack.emplace_back(r2, 2 * node + 1);
            stack.emplace_back(l2, 2 * node);
        } else {
            stack.emplace_back(l2, 2 * node);
            stack.emplace_back(r2, 2 * node + 1);
        }
    }
    return false;
}

namespace {

// The input edges before and after `edge` in its chain (null at an open
// chain's ends): through the nearest-point index when it covers the chain,
// else by a walk.
void edge_neighbours(const PathChain* chain, const PathEdge* edge, const PathEdge** before, const PathEdge** after)
{
    *before = nullptr;
    *after = nullptr;
    const bool closed = chain->closed != 0;
    if (covers_edges(g_nearest, chain)) {
        const PathOffsetNearestScope::Index& index = *g_nearest;
        int32_t place = -1;
        for (const auto& leaf : index.leaves) {
            if (index.edges[static_cast<std::size_t>(leaf.place)] == edge) {
                place = leaf.place;
                break;
            }
        }
        if (place >= 0) {
            const int32_t n = index.count;
            if (place > 0 || closed)
                *before = index.edges[static_cast<std::size_t>((place + n - 1) % n)];
            if (place + 1 < n || closed)
                *after = index.edges[static_cast<std::size_t>((place + 1) % n)];
            return;
        }
    }
    for (PathNode* n = path_list_first(chain->edges); n; n = n->next) {
        if (n->data != edge)
            continue;
        const PathNode* p = n->prev ? n->prev : (closed ? chain->edges->tail : nullptr);
        const PathNode* q = n->next ? n->next : (closed ? chain->edges->head : nullptr);
        *before = p ? static_cast<const PathEdge*>(p->data) : nullptr;
        *after = q ? static_cast<const PathEdge*>(q->data) : nullptr;
        return;
    }
}

using Kite = PathOffsetNearestScope::Index::Kite;

// The corner polygon at the joint of `in` and `out`, when the offset side
// lies outside the turn there and the corner stands off the joint: sharp,
// the tangent lines of the edges' offsets at the joint out to where they
// meet; bevelled, those lines out to where the tangent at the middle of the
// round corner meets them, and that tangent between.
bool corner_kite(const PathEdge* in, const PathEdge* out, double d_in, double d_out, int32_t mode, Kite* kite)
{
    const double pt = path_tol_point();
    if (!path_edge_usable(in) || !path_edge_usable(out) || std::fabs(d_in - d_out) > pt || !(std::fabs(d_in) > pt))
        return false;
    PathPoint v{};
    PathPoint t1{};
    PathPoint t2{};
    if (!path_edge_eval_at(in, path_edge_end_param_of(in), &v, &t1) ||
        !path_edge_eval_at(out, path_edge_start_param_of(out), &v, &t2) || !path_vec_unit(t1, &t1) ||
        !path_vec_unit(t2, &t2))
        return false;
    const double cross = t1.x * t2.y - t1.y * t2.x;
    const double dot = t1.x * t2.x + t1.y * t2.y;
    if (!(cross * d_in > 0.0) || !(1.0 + dot > 0.0))
        return false;
    const double reach = std::fabs(d_in * cross) / (1.0 + dot);
    if (!(reach > pt))
        return false;
    const PathPoint s{v.x + d_in * t1.y, v.y - d_in * t1.x};
    const PathPoint e{v.x + d_in * t2.y, v.y - d_in * t2.x};
    kite->q[0] = v;
    kite->q[1] = s;
    if (mode == 1) {
        kite->q[2] = PathPoint{s.x + reach * t1.x, s.y + reach * t1.y};
        kite->q[3] = e;
        kite->count = 4;
        return true;
    }
    // tan of a quarter of the turn from tan of its half.
    const double half = reach / std::fabs(d_in);
    const double bevel = std::fabs(d_in) * half / (1.0 + std::sqrt(1.0 + half * half));
    kite->q[2] = PathPoint{s.x + bevel * t1.x, s.y + bevel * t1.y};
    kite->q[3] = PathPoint{e.x - bevel * t2.x, e.y - bevel * t2.y};
    kite->q[4] = e;
    kite->count = 5;
    return true;
}

// Whether the point lies inside the kite by more than the point tolerance.
bool inside_kite(const Kite& k, const PathPoint& p)
{
    double area = 0.0;
    for (int i = 0; i < k.count; ++i) {
        const PathPoint& a = k.q[i];
        const PathPoint& b = k.q[(i + 1) % k.count];
        area += a.x * b.y - a.y * b.x;
    }
    const double sense = area > 0.0 ? 1.0 : -1.0;
    const double pt = path_tol_point();
    for (int i = 0; i < k.count; ++i) {
        const PathPoint& a = k.q[i];
        const PathPoint& b = k.q[(i + 1) % k.count];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        if (!(len > pt))
            return false;
        if (!(sense * ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / len > pt))
            return false;
    }
    return true;
}

// Whether the point lies inside one of the sharp or bevelled corners an offset puts at
// the joints of the chain: a part of the offset, so not on its outline.
bool inside_a_corner(const PathChain* chain, double distance, const OffsetSpec* options, bool right_side,
                     const PathPoint& point)
{
    const PathList* overrides = options ? options->distances : nullptr;
    auto signed_distance = [&](const PathEdge* x) {
        const double v = lookup(overrides, x, distance);
        return right_side ? std::fabs(v) : v;
    };
    const bool closed = chain->closed != 0;
    if (covers_edges(g_nearest, chain)) {
        const PathOffsetNearestScope::Index& index = *g_nearest;
        if (!index.kites_built || index.kites_distance != distance || index.kites_overrides != overrides ||
            index.kites_right != right_side || index.kites_mode != options->corner_mode) {
            index.kites.clear();
            std::vector<PathBox> boxes;
            const int32_t n = index.count;
            for (int32_t i = 0; i < n; ++i) {
                if (i + 1 == n && !closed)
                    break;
                const PathEdge* in = index.edges[static_cast<std::size_t>(i)];
                const PathEdge* out = index.edges[static_cast<std::size_t>((i + 1) % n)];
                Kite k{};
                if (!corner_kite(in, out, signed_distance(in), signed_distance(out), options->corner_mode, &k))
                    continue;
                PathBox b{k.q[0].x, k.q[0].y, k.q[0].x, k.q[0].y};
                for (const PathPoint& q : k.q)
                    b = PathBox{std::min(b.xmin, q.x), std::min(b.ymin, q.y), std::max(b.xmax, q.x),
                                std::max(b.ymax, q.y)};
                index.kites.push_back(k);
                boxes.push_back(b);
            }
            index.kite_index.build(boxes, 0.0);
            index.kites_built = true;
            index.kites_distance = distance;
            index.kites_overrides = overrides;
            index.kites_right = right_side;
            index.kites_mode = options->corner_mode;
        }
        if (index.kites.empty())
            return false;
        index.kite_index.query(PathBox{point.x, point.y, point.x, point.y}, &index.kite_candidates);
        for (int32_t i : index.kite_candidates)
            if (inside_kite(index.kites[static_cast<std::size_t>(i)], point))
                return true;
        return false;
    }
    const PathEdge* first = nullptr;
    const PathEdge* prev = nullptr;
    for (PathNode* n = path_list_first(chain->edges); n; n = n->next) {
        const auto* e = static_cast<const PathEdge*>(n->data);
        Kite k{};
        if (prev && corner_kite(prev, e, signed_distance(prev), signed_distance(e), options->corner_mode, &k) &&
            inside_kite(k, point))
            return true;
        if (!first)
            first = e;
        prev = e;
    }
    Kite k{};
    return closed && prev && first && prev != first &&
           corner_kite(prev, first, signed_distance(prev), signed_distance(first), options->corner_mode, &k) &&
           inside_kite(k, point);
}

// Whether the point lies on the sharp or bevelled corner at the joint of
// `in` and `out`: such a point lies farther from the input than the
// distance, and is still on the offset.
bool on_sharp_corner(const PathEdge* in, const PathEdge* out, double d_in, double d_out, int32_t mode,
                     const PathPoint& point)
{
    Kite k{};
    if (!corner_kite(in, out, d_in, d_out, mode, &k))
        return false;
    const double pt = path_tol_point();
    auto near_side = [&](const PathPoint& a, const PathPoint& b) {
        const PathPoint u{b.x - a.x, b.y - a.y};
        const double len2 = u.x * u.x + u.y * u.y;
        const double t = std::clamp(((point.x - a.x) * u.x + (point.y - a.y) * u.y) / len2, 0.0, 1.0);
        return !(std::hypot(point.x - a.x - t * u.x, point.y - a.y - t * u.y) > pt);
    };
    for (int32_t i = 1; i + 1 < k.count; ++i) {
        if (near_side(k.q[i], k.q[i + 1]))
            return true;
    }
    return false;
}

bool at_distance(const PathChain* chain, double distance, const OffsetSpec* options, const PathPoint& point,
                 bool right_side)
{
    EdgeMark mark{nullptr, PathParam{0.0, 0}};
    PathPoint f{};
    if (!path_offset_nearest_point(chain, point, true, &mark, &f) || !path_edge_usable(mark.edge))
        return true;
    PathPoint t{0.0, 0.0};
    path_edge_eval_at(mark.edge, mark.param, &f, &t);
    path_vec_unit(t, &t);
    double d = lookup(options ? options->distances : nullptr, mark.edge, distance);
    if (right_side)
        d = std::fabs(d);
    const double pt = path_tol_point();
    const PathPoint expected{f.x + d * t.y, f.y - d * t.x};
    if (!(std::fabs(point.x - expected.x) > pt) && !(std::fabs(point.y - expected.y) > pt))
        return true;
    const PathObj* path = mark.edge->path;
    if (std::fabs(mark.param.t - path->start.t) > pt && std::fabs(mark.param.t - path->end.t) > pt)
        return false;
    const double reach = std::hypot(point.x - f.x, point.y - f.y);
    if (!(std::fabs(std::fabs(d) - reach) > path_tol_base()))
        return true;
    // Sharp and bevelled corners reach beyond the distance from the joint
    // nearest to them.
    if (!options || options->corner_mode == 0 || !(reach > std::fabs(d)))
        return false;
    const PathEdge* before = nullptr;
    const PathEdge* after = nullptr;
    edge_neighbours(chain, mark.edge, &before, &after);
    PathPoint s{};
    PathPoint e{};
    const bool at_start = path_edge_start_point(mark.edge, &s) && !(std::hypot(s.x - f.x, s.y - f.y) > pt);
    const bool at_end = path_edge_end_point(mark.edge, &e) && !(std::hypot(e.x - f.x, e.y - f.y) > pt);
    auto signed_distance = [&](const PathEdge* x) {
        const double v = lookup(options->distances, x, distance);
        return right_side ? std::fabs(v) : v;
    };
    const int32_t mode = options->corner_mode;
    if (at_end && after && on_sharp_corner(mark.edge, after, d, signed_distance(after), mode, point))
        return true;
    return at_start && before && on_sharp_corner(before, mark.edge, signed_distance(before), d, mode, point);
}

// Whether the overrides give some key a distance other than the default's.
bool distances_differ(const OffsetSpec* options, double distance)
{
    const double pt = path_tol_point();
    for (PathNode* n = path_list_first(options ? options->distances : nullptr); n; n = n->next) {
        const auto* e = static_cast<const EdgeDistance*>(n->data);
        if (e && std::fabs(std::fabs(e->distance) - std::fabs(distance)) > pt)
            return true;
    }
    return false;
}

// An edge of the chain and those before and after it (null at an open
// chain's ends); its place in the active scope's index, -1 outside one.
struct EdgeAt {
    const PathEdge* edge;
    const PathEdge* before;
    const PathEdge* after;
    int32_t place = -1;
};

// Calls `visit` with every edge of the chain that may lie within `reach` of
// the point (through the active scope's index when it covers the chain,
// else every edge) until it answers false.
template <typename Visit>
void edges_within(const PathChain* chain, const PathPoint& point, double reach, Visit visit)
{
    const bool closed = chain->closed != 0;
    if (!covers_edges(g_nearest, chain)) {
        for (PathNode* n = path_list_first(chain->edges); n; n = n->next) {
            const PathNode* p = n->prev ? n->prev : (closed ? chain->edges->tail : nullptr);
            const PathNode* q = n->next ? n->next : (closed ? chain->edges->head : nullptr);
            if (!visit(EdgeAt{static_cast<const PathEdge*>(n->data),
                              p ? static_cast<const PathEdge*>(p->data) : nullptr,
                              q ? static_cast<const PathEdge*>(q->data) : nullptr}))
                return;
        }
        return;
    }
    const PathOffsetNearestScope::Index& index = *g_nearest;
    const double reach2 = reach * reach;
    const int32_t count = index.count;
    auto at = [&](int32_t i) { return index.edges[static_cast<std::size_t>((i + count) % count)]; };
    std::vector<std::pair<double, int32_t>> stack;
    stack.emplace_back(PathOffsetNearestScope::Index::box_distance2(index.node(1), point), 1);
    while (!stack.empty()) {
        const auto [d2, node] = stack.back();
        stack.pop_back();
        if (!(d2 <= reach2))
            continue;
        if (node >= index.size) {
            const int32_t i = node - index.size;
            if (i < count && !visit(EdgeAt{at(i), i > 0 || closed ? at(i - 1) : nullptr,
                                           i + 1 < count || closed ? at(i + 1) : nullptr, i}))
                return;
            continue;
        }
        for (int32_t c : {2 * node, 2 * node + 1})
            stack.emplace_back(PathOffsetNearestScope::Index::box_distance2(index.node(c), point), c);
    }
}

// The corner that the join of two pieces makes where straight input edges
// a and b (b after a) of different distances meet at a convex corner (the
// turn away from the offset) of a quarter turn or more: the circle of the
// smaller distance touching both offset lines, and those lines on to it.
// Distances as the chain's own: positive to the right, negative to the
// left.
struct SmallerCornerAt {
    PathPoint v;   // the joint
    PathPoint ua;  // the edges' unit directions
    PathPoint ub;
    PathPoint na;  // unit normals towards the offset
    PathPoint nb;
    double ra;  // the distances' magnitudes and the smaller one
    double rb;
    double m;
    PathPoint q;  // the ends of the offset lines over the joint
    PathPoint s;
    PathPoint p3;  // where the circle touches them
    PathPoint p4;
    PathPoint centre;
};

std::optional<SmallerCornerAt> smaller_corner_at(const PathEdge* a, const PathEdge* b, double da, double db)
{
    const double pt = path_tol_point();
    if (!path_edge_usable(a) || a->path->kind != PATH_LINE || !path_edge_usable(b) || b->path->kind != PATH_LINE ||
        !(std::fabs(std::fabs(da) - std::fabs(db)) > pt) || !(da * db > 0.0))
        return std::nullopt;
    PathPoint as{};
    PathPoint v{};
    PathPoint bf{};
    if (!path_edge_start_point(a, &as) || !path_edge_end_point(a, &v) || !path_edge_end_point(b, &bf))
        return std::nullopt;
    PathPoint ua{v.x - as.x, v.y - as.y};
    PathPoint ub{bf.x - v.x, bf.y - v.y};
    if (!path_vec_unit(ua, &ua) || !path_vec_unit(ub, &ub))
        return std::nullopt;
    // As path_offset_join_pieces rounds it, the offset to the right: an
    // offset to the left is the one to the right of the chain reversed,
    // B's end before A's start.
    const double sign = da > 0.0 ? 1.0 : -1.0;
    const double ra = std::fabs(da);
    const double rb = std::fabs(db);
    const double m = std::min(ra, rb);
    const PathPoint na{sign * ua.y, -sign * ua.x};
    const PathPoint nb{sign * ub.y, -sign * ub.x};
    const PathPoint q{v.x + ra * na.x, v.y + ra * na.y};
    const PathPoint s{v.x + rb * nb.x, v.y + rb * nb.y};
    std::optional<PathSmallerCorner> c =
        sign > 0.0 ? path_offset_smaller_corner(q, ua, s, ub, ra, rb)
                   : path_offset_smaller_corner(s, PathPoint{-ub.x, -ub.y}, q, PathPoint{-ua.x, -ua.y}, rb, ra);
    if (!c)
        return std::nullopt;
    if (sign < 0.0)
        *c = PathSmallerCorner{c->lb, c->la, c->p4, c->p3};
    const PathPoint centre{c->p3.x - m * na.x, c->p3.y - m * na.y};
    return SmallerCornerAt{v, ua, ub, na, nb, ra, rb, m, q, s, c->p3, c->p4, centre};
}

// How far the point lies outside the corner, negative inside it, where it
// lies past A's end and before B's start; none elsewhere. The corner is the
// wedge of the two offset lines drawn in by the smaller distance, grown by
// that distance.
std::optional<double> smaller_corner_gap(const SmallerCornerAt& c, const PathPoint& point)
{
    const PathPoint w{point.x - c.v.x, point.y - c.v.y};
    if (w.x * c.ua.x + w.y * c.ua.y < 0.0 || w.x * c.ub.x + w.y * c.ub.y > 0.0)
        return std::nullopt;
    const double ea = w.x * c.na.x + w.y * c.na.y - (c.ra - c.m);
    const double eb = w.x * c.nb.x + w.y * c.nb.y - (c.rb - c.m);
    // Beyond both drawn-in lines the nearest point of the wedge is its apex,
    // the circle's centre (the wedge is a quarter turn or less).
    const double depth =
        ea > 0.0 && eb > 0.0 ? std::hypot(point.x - c.centre.x, point.y - c.centre.y) : std::max({0.0, ea, eb});
    return depth - c.m;
}

// The own distance of an edge, as the chain's distances are read: by
// magnitude on the right side. An edge at a place of the active scope's
// index (`place`, else -1) is read from the index's table of the entries.
double own_distance(const OffsetSpec* options, const PathEdge* e, double distance, bool right_side, int32_t place = -1)
{
    const PathList* list = options ? options->distances : nullptr;
    double d = distance;
    if (place >= 0 && g_nearest) {
        const PathOffsetNearestScope::Index& index = *g_nearest;
        const int32_t count = list ? list->count : 0;
        if (index.entries_list != list || index.entries_count != count) {
            std::unordered_map<const void*, const EdgeDistance*> first;
            for (PathNode* n = path_list_first(list); n; n = n->next) {
                const auto* entry = static_cast<const EdgeDistance*>(n->data);
                if (entry)
                    first.emplace(entry->key, entry);
            }
            index.entries.assign(index.edges.size(), nullptr);
            for (std::size_t i = 0; i < index.edges.size(); ++i) {
                const auto found = first.find(index.edges[i]);
                if (found != first.end())
                    index.entries[i] = found->second;
            }
            index.entries_list = list;
            index.entries_count = count;
        }
        d = entry_distance(index.entries[static_cast<std::size_t>(place)], distance);
    } else {
        d = lookup(list, e, distance);
    }
    return right_side ? std::fabs(d) : d;
}

// The place of the edge `step` on from the edge's in the active scope's
// index, -1 outside one.
int32_t place_on(const EdgeAt& at, int32_t step)
{
    if (at.place < 0 || !g_nearest || g_nearest->count == 0)
        return -1;
    const int32_t count = g_nearest->count;
    return ((at.place + step) % count + count) % count;
}

// The corner that the join rounds by the smaller distance at the joint of
// the edge (at its own distance `own`) at its end or its start; none there
// or at an open chain's end.
std::optional<SmallerCornerAt> smaller_corner_of(const EdgeAt& at, double distance, const OffsetSpec* options,
                                                 bool right_side, double own, bool at_end)
{
    const PathEdge* other = at_end ? at.after : at.before;
    if (!other)
        return std::nullopt;
    const double d_other = own_distance(options, other, distance, right_side, place_on(at, at_end ? 1 : -1));
    return at_end ? smaller_corner_at(at.edge, other, own, d_other) : smaller_corner_at(other, at.edge, d_other, own);
}

// How far the point lies outside the band of the edge at its own distance,
// negative inside it, from the edge's probe of the point. A line's end at a
// joint that the join rounds by the smaller distance has no round cap: the
// corner there bounds the band, and a point past that end and outside the
// corner is out of this band (infinity).
double band_gap(const EdgeAt& at, double distance, const OffsetSpec* options, const PathPoint& point, bool right_side,
                const PathEdgeProbe& probe)
{
    const PathEdge* e = at.edge;
    const double own = own_distance(options, e, distance, right_side, at.place);
    const double reach = probe_distance(probe, point);
    if (probe.projected || e->path->kind != PATH_LINE)
        return reach - std::fabs(own);
    PathPoint a{};
    PathPoint b{};
    if (!path_edge_start_point(e, &a) || !path_edge_end_point(e, &b))
        return reach - std::fabs(own);
    const bool at_end = path_point_dist2(b, point) < path_point_dist2(a, point);
    const std::optional<SmallerCornerAt> c = smaller_corner_of(at, distance, options, right_side, own, at_end);
    if (!c)
        return reach - std::fabs(own);
    return smaller_corner_gap(*c, point).value_or(std::numeric_limits<double>::infinity());
}

// Where the distances differ from edge to edge, the offset is bounded by
// the band of each edge's own distance about it, and a point on its outline
// need not lie at the distance of the edge nearest to it (at a step in the
// distance, the round end of the larger band passes nearer to the other
// edge than its own distance, though farther than that edge's). The point
// bounds the offset when it lies at its own distance from some edge, on the
// offset's side of it where its foot lies inside the edge, and no edge's
// band holds it.
bool on_band_outline(const PathChain* chain, double distance, const OffsetSpec* options, const PathPoint& point,
                     bool right_side)
{
    const double pt = path_tol_point();
    const double largest = std::fabs(path_offset_max_in_list(distance, options->distances));
    bool inside = false;
    bool on = false;
    edges_within(chain, point, largest + 2.0 * pt, [&](const EdgeAt& at) {
        const PathEdge* e = at.edge;
        PathEdgeProbe probe;
        if (!path_edge_usable(e) || !path_edge_probe(e, point, true, &probe))
            return true;
        const double d = own_distance(options, e, distance, right_side, at.place);
        const double gap = band_gap(at, distance, options, point, right_side, probe);
        if (gap < -pt) {
            inside = true;
            return false;
        }
        // The corners rounded by the smaller distance are on_smaller_corner's.
        const double reach = probe_distance(probe, point);
        if (on || std::fabs(gap) > pt || std::fabs(reach - std::fabs(d)) > pt)
            return true;
        if (!probe.projected || std::fabs(std::sqrt(path_point_dist2(probe.foot, point)) - reach) > pt) {
            on = true;
            return true;
        }
        PathPoint f{};
        PathPoint t{};
        if (!path_edge_eval_at(e, probe.param, &f, &t) || !path_vec_unit(t, &t))
            return true;
        const PathPoint expected{f.x + d * t.y, f.y - d * t.x};
        on = !(std::fabs(point.x - expected.x) > pt) && !(std::fabs(point.y - expected.y) > pt);
        return true;
    });
    return on && !inside;
}

// Whether the point lies on the corner that the join of two pieces makes
// where straight input edges of different distances meet at a convex corner
// of a quarter turn or more (smaller_corner_at), inside the band of the
// larger distance. No band of another edge may hold the point.
bool on_smaller_corner(const PathChain* chain, double distance, const OffsetSpec* options, const PathPoint& point,
                       bool right_side)
{
    const double pt = path_tol_point();
    const double largest = std::fabs(path_offset_max_in_list(distance, options->distances));
    auto near_segment = [&](const PathPoint& a, const PathPoint& b) {
        const PathPoint u{b.x - a.x, b.y - a.y};
        const double l2 = u.x * u.x + u.y * u.y;
        const double t = l2 > 0.0 ? std::clamp(((point.x - a.x) * u.x + (point.y - a.y) * u.y) / l2, 0.0, 1.0) : 0.0;
        return !(std::hypot(point.x - a.x - t * u.x, point.y - a.y - t * u.y) > pt);
    };
    const PathEdge* corner_a = nullptr;
    const PathEdge* corner_b = nullptr;
    edges_within(chain, point, largest + 2.0 * pt, [&](const EdgeAt& at) {
        const PathEdge* a = at.edge;
        const PathEdge* b = at.after;
        const std::optional<SmallerCornerAt> c =
            smaller_corner_at(a, b, own_distance(options, a, distance, right_side, at.place),
                              own_distance(options, b, distance, right_side, place_on(at, 1)));
        if (!c)
            return true;
        const PathPoint r{point.x - c->centre.x, point.y - c->centre.y};
        const double across = c->na.x * c->nb.y - c->na.y * c->nb.x;
        const bool on_arc = !(std::fabs(std::hypot(r.x, r.y) - c->m) > pt) &&
                            (c->na.x * r.y - c->na.y * r.x) * across >= 0.0 &&
                            (r.x * c->nb.y - r.y * c->nb.x) * across >= 0.0 &&
                            r.x * (c->na.x + c->nb.x) + r.y * (c->na.y + c->nb.y) > 0.0;
        if (!on_arc && !near_segment(c->q, c->p3) && !near_segment(c->p4, c->s))
            return true;
        corner_a = a;
        corner_b = b;
        return false;
    });
    if (!corner_a)
        return false;
    bool inside = false;
    edges_within(chain, point, largest + 2.0 * pt, [&](const EdgeAt& at) {
        const PathEdge* e = at.edge;
        PathEdgeProbe probe;
        if (e == corner_a || e == corner_b || !path_edge_usable(e) || !path_edge_probe(e, point, true, &probe))
            return true;
        inside = band_gap(at, distance, options, point, right_side, probe) < -pt;
        return !inside;
    });
    return !inside;
}

// Whether the band of some edge holds the point (band_gap) on the edge's
// offset side, where its foot lies inside the edge.
bool inside_a_band(const PathChain* chain, double distance, const OffsetSpec* options, const PathPoint& point,
                   bool right_side)
{
    const double pt = path_tol_point();
    const double largest = std::fabs(path_offset_max_in_list(distance, options ? options->distances : nullptr));
    bool inside = false;
    edges_within(chain, point, largest + 2.0 * pt, [&](const EdgeAt& at) {
        PathEdgeProbe probe;
        if (!path_edge_usable(at.edge) || !path_edge_probe(at.edge, point, true, &probe))
            return true;
        if (!(band_gap(at, distance, options, point, right_side, probe) < -pt))
            return true;
        PathPoint f{};
        PathPoint t{};
        if (probe.projected && path_edge_eval_at(at.edge, probe.param, &f, &t)) {
            const double d = own_distance(options, at.edge, distance, right_side, at.place);
            if (!(((point.x - f.x) * t.y - (point.y - f.y) * t.x) * d > 0.0))
                return true;
        }
        inside = true;
        return false;
    });
    return inside;
}

// Whether the point lies on the straight end of a line's band at a joint
// that the join rounds by the smaller distance: the line's band ends there
// square across the line (the corner beyond it on the offset side), its
// foot on the line at that joint.
bool on_flat_end(const EdgeAt& at, double distance, const OffsetSpec* options, bool right_side,
                 const PathEdgeProbe& probe)
{
    const double pt = path_tol_point();
    const PathEdge* e = at.edge;
    PathPoint a{};
    PathPoint b{};
    if (!probe.projected || e->path->kind != PATH_LINE || !path_edge_start_point(e, &a) || !path_edge_end_point(e, &b))
        return false;
    const bool at_end = path_point_dist2(b, probe.foot) < path_point_dist2(a, probe.foot);
    if (std::sqrt(path_point_dist2(at_end ? b : a, probe.foot)) > pt)
        return false;
    const double own = own_distance(options, e, distance, right_side, at.place);
    return smaller_corner_of(at, distance, options, right_side, own, at_end).has_value();
}

// Whether the point lies on the outline of the union of the bands of the
// chain's edges, each at its own distance on either side of it: no band
// holds it (band_gap, or on a band's straight end), and it lies on the
// outline of one.
bool on_union_of_bands(const PathChain* chain, double distance, const OffsetSpec* options, const PathPoint& point,
                       bool right_side)
{
    const double pt = path_tol_point();
    const double largest = std::fabs(path_offset_max_in_list(distance, options ? options->distances : nullptr));
    bool inside = false;
    bool on = false;
    auto visit = [&](const EdgeAt& at) {
        PathEdgeProbe probe;
        if (!path_edge_usable(at.edge) || !path_edge_probe(at.edge, point, true, &probe))
            return true;
        const double gap = band_gap(at, distance, options, point, right_side, probe);
        if (gap < -pt && !on_flat_end(at, distance, options, right_side, probe)) {
            inside = true;
            return false;
        }
        on = on || !(gap > pt);
        return true;
    };
    edges_within(chain, point, largest + 2.0 * pt, visit);
    // A corner rounded by the smaller distance reaches farther from its
    // joint than the larger distance, along the offset lines drawn on to
    // its circle: a point no band's outline holds may lie on one.
    if (!on && !inside)
        edges_within(chain, point, std::numeric_limits<double>::infinity(), visit);
    return on && !inside;
}

// At the distance from the chain, and with sharp or bevelled corners
// outside every corner: where corners overlap (two tips pointing at each other across a
// notch, or the tips of a hole that shrinks away), the parts inside another
// corner are not on the outline.
bool distance_check(const PathChain* chain, double distance, const OffsetSpec* options, const PathPoint& point,
                    bool right_side)
{
    if (!at_distance(chain, distance, options, point, right_side) &&
        !(distances_differ(options, distance) && (on_band_outline(chain, distance, options, point, right_side) ||
                                                  on_smaller_corner(chain, distance, options, point, right_side))))
        return false;
    return !options || options->corner_mode == 0 || !inside_a_corner(chain, distance, options, right_side, point);
}

}  // namespace

bool path_offset_distance_ok(const PathChain* chain, double distance, const OffsetSpec* options, const PathPoint& point)
{
    return distance_check(chain, distance, options, point, false);
}

bool path_offset_inside_corner(const PathChain* chain, double distance, const OffsetSpec* options,
                               const PathPoint& point)
{
    return options && options->corner_mode != 0 && inside_a_corner(chain, distance, options, false, point);
}

bool path_offset_inside_bands(const PathChain* chain, double distance, const OffsetSpec* options,
                              const PathPoint& point)
{
    return inside_a_band(chain, distance, options, point, false);
}

bool path_offset_on_union_of_bands(const PathChain* chain, double distance, const OffsetSpec* options,
                                   const PathPoint& point)
{
    return on_union_of_bands(chain, distance, options, point, false);
}

bool path_offset_distance_ok_right(const PathChain* chain, double distance, const OffsetSpec* options,
                                   const PathPoint& point)
{
    return distance_check(chain, distance, options, point, true);
}

double path_offset_round_end_at_right(const PathChain* chain, double distance, const OffsetSpec* options,
                                      const PathPoint& joint)
{
    const double pt = path_tol_point();
    double largest = 0.0;
    edges_within(chain, joint, pt, [&](const EdgeAt& at) {
        PathPoint p{};
        const PathEdge* e = at.edge;
        if (!path_edge_usable(e))
            return true;
        // The pair whose joint this is: the edge and the one after it at its
        // end, the one before it and the edge at its start.
        for (const bool at_end : {false, true}) {
            const PathEdge* other = at_end ? at.after : at.before;
            if (!other || !(at_end ? path_edge_end_point(e, &p) : path_edge_start_point(e, &p)) ||
                std::hypot(p.x - joint.x, p.y - joint.y) > pt)
                continue;
            const double de = own_distance(options, e, distance, true, at.place);
            const double d_other = own_distance(options, other, distance, true, place_on(at, at_end ? 1 : -1));
            if (at_end ? smaller_corner_at(e, other, de, d_other) : smaller_corner_at(other, e, d_other, de))
                continue;
            largest = std::max({largest, de, d_other});
        }
        return true;
    });
    return largest;
}

bool path_offset_on_smaller_corner_right(const PathChain* chain, double distance, const OffsetSpec* options,
                                         const PathPoint& point)
{
    return distances_differ(options, distance) && on_smaller_corner(chain, distance, options, point, true);
}

std::optional<PathSmallerCornerPiece> path_offset_smaller_corner_piece(const PathEdge* a, const PathEdge* b, double da,
                                                                       double db)
{
    const std::optional<SmallerCornerAt> c = smaller_corner_at(a, b, da, db);
    if (!c)
        return std::nullopt;
    return PathSmallerCornerPiece{c->v, c->q, c->p3, c->p4, c->s, c->centre, c->m};
}

std::optional<PathSmallerCorner> path_offset_smaller_corner(const PathPoint& q, const PathPoint& t1, const PathPoint& s,
                                                            const PathPoint& t2, double da, double db)
{
    const double base = path_tol_base();
    const double v = t1.x * t2.y - t2.x * t1.y;
    if (!(std::fabs(v) > base))
        return std::nullopt;
    // The circle's centre lies (a - m) from A's line and (b - m) from B's.
    const double m = std::min(da, db);
    const double w = t1.x * t2.x + t1.y * t2.y;
    const double la = (db - m + w * (m - da)) / v;
    const double lb = ((da - m) - (db - m) * w) / v;
    if (v < 0.0 || la < -base || lb < -base)
        return std::nullopt;
    return PathSmallerCorner{la, lb, PathPoint{q.x + la * t1.x, q.y + la * t1.y},
                             PathPoint{s.x - lb * t2.x, s.y - lb * t2.y}};
}

// ---------------------------------------------------------------------------
// Joining pieces at the crossings of concave corners
// ---------------------------------------------------------------------------

namespace {

// How near, in point tolerances, another edge may come to the loop a trimmed
// corner cuts off before the corner is left to the winding count.
constexpr double kTrimClearance = 4.0;

// Most turning, in radians, along a run of pieces joined into one: a
// quarter turn. A part of the run that closed on itself where it crosses
// itself would turn by more than half a turn (the corner at the crossing
// turns by less), and the count drops a part whose two ends lie at one
// place: such a part must stay cut at the corners it would be joined at.
constexpr double kMostRunTurn = 0.5 * std::numbers::pi;

thread_local bool g_trim_joins = true;

// The angle between two directions (of any length), in [0, pi].
double angle_between(const PathPoint& t1, const PathPoint& t2)
{
    return std::atan2(std::fabs(t1.x * t2.y - t1.y * t2.x), t1.x * t2.x + t1.y * t2.y);
}

// How far a piece turns along its edges and at the joints between them, at
// most: infinite for an edge that is neither a line nor an arc.
double piece_turning(const PathChain* piece)
{
    const double inf = std::numeric_limits<double>::infinity();
    // A lone line turns nowhere.
    if (piece->edges && piece->edges->count == 1) {
        const auto* e = static_cast<const PathEdge*>(piece->edges->head->data);
        if (path_edge_usable(e) && e->path->kind == PATH_LINE)
            return 0.0;
    }
    double turn = 0.0;
    PathPoint before{};
    bool have_before = false;
    // Adds the turn of a line or arc edge and the turn into it; false where
    // the piece's turn cannot be read.
    auto add = [&](const PathEdge* e) {
        if (!path_edge_usable(e))
            return false;
        if (e->path->kind == PATH_ARC)
            turn += 4.0 * std::atan(std::fabs(path_arc_body_of(e->path)->seg.bulge));
        else if (e->path->kind != PATH_LINE)
            return false;
        // The angles are read off tangents of any length; a line's are one.
        PathPoint ts{};
        PathPoint te{};
        if (!path_edge_start_tangent(e, &ts))
            return false;
        if (e->path->kind == PATH_LINE)
            te = ts;
        else if (!path_edge_end_tangent(e, &te))
            return false;
        if (!(ts.x != 0.0 || ts.y != 0.0) || !(te.x != 0.0 || te.y != 0.0))
            return false;
        if (have_before)
            turn += angle_between(before, ts);
        before = te;
        have_before = true;
        return true;
    };
    for (PathNode* n = path_list_first(piece->edges); n; n = n->next) {
        const auto* e = static_cast<const PathEdge*>(n->data);
        if (path_edge_usable(e) && e->path->kind == PATH_POLYLINE) {
            // A run's segments, as the lines it explodes into.
            bool ok = true;
            path_run_for_each_segment(e, false, [&](PathSegmentEdge& segment) {
                ok = add(segment.edge());
                return ok;
            });
            if (!ok || path_edge_segment_count(e) == 0)
                return inf;
            continue;
        }
        if (!add(e))
            return inf;
    }
    return turn;
}

// Squared distance from the point to the segment.
double point_segment_distance2(const PathPoint& p, const PathPoint& a, const PathPoint& b)
{
    const PathPoint d{b.x - a.x, b.y - a.y};
    const double dd = d.x * d.x + d.y * d.y;
    double t = dd > 0.0 ? ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / dd : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double dx = p.x - (a.x + t * d.x);
    const double dy = p.y - (a.y + t * d.y);
    return dx * dx + dy * dy;
}

// Whether the segments cross or come within the distance whose square is
// `gap2` of each other.
bool segments_near(const PathPoint& p, const PathPoint& q, const PathPoint& r, const PathPoint& s, double gap2)
{
    const double d1 = path_side(r, s, p);
    const double d2 = path_side(r, s, q);
    const double d3 = path_side(p, q, r);
    const double d4 = path_side(p, q, s);
    if (((d1 > 0.0 && d2 < 0.0) || (d1 < 0.0 && d2 > 0.0)) && ((d3 > 0.0 && d4 < 0.0) || (d3 < 0.0 && d4 > 0.0)))
        return true;
    return !(point_segment_distance2(p, r, s) > gap2) || !(point_segment_distance2(q, r, s) > gap2) ||
           !(point_segment_distance2(r, p, q) > gap2) || !(point_segment_distance2(s, p, q) > gap2);
}

// Whether the segment comes within `gap` of the triangle (inside or on it).
bool segment_near_triangle(const PathPoint& p, const PathPoint& q, const PathPoint (&t)[3], double gap)
{
    // Apart when the boxes are, grown by the gap.
    const double lo_x = std::min({t[0].x, t[1].x, t[2].x}) - gap;
    const double hi_x = std::max({t[0].x, t[1].x, t[2].x}) + gap;
    const double lo_y = std::min({t[0].y, t[1].y, t[2].y}) - gap;
    const double hi_y = std::max({t[0].y, t[1].y, t[2].y}) + gap;
    if (std::max(p.x, q.x) < lo_x || std::min(p.x, q.x) > hi_x || std::max(p.y, q.y) < lo_y ||
        std::min(p.y, q.y) > hi_y)
        return false;
    auto inside = [&t](const PathPoint& x) {
        const double c0 = path_side(t[0], t[1], x);
        const double c1 = path_side(t[1], t[2], x);
        const double c2 = path_side(t[2], t[0], x);
        return (c0 >= 0.0 && c1 >= 0.0 && c2 >= 0.0) || (c0 <= 0.0 && c1 <= 0.0 && c2 <= 0.0);
    };
    if (inside(p) || inside(q))
        return true;
    for (int32_t i = 0; i < 3; ++i) {
        if (segments_near(p, q, t[i], t[(i + 1) % 3], gap * gap))
            return true;
    }
    return false;
}

// The input corner a piece end was offset from: back along the end's normal
// by the distance, as the winding count's raw offset goes there.
bool corner_behind(const PathChain* piece, bool at_end, double distance, PathPoint* end, PathPoint* corner)
{
    PathPoint t{};
    PathPoint u{};
    const bool ok = at_end ? path_chain_end_eval(piece, end, &t) : path_chain_start_eval(piece, end, &t);
    if (!ok || !path_vec_unit(t, &u))
        return false;
    *corner = PathPoint{end->x - distance * u.y, end->y + distance * u.x};
    return true;
}

// How far a piece turns (piece_turning), read when first needed: most
// corners are told apart before the turn of their run matters. The piece is
// not changed before then (a piece that takes others gets a value).
class PieceTurn {
public:
    explicit PieceTurn(const PathChain* piece) : piece_(piece) {}
    explicit PieceTurn(double value) : value_(value), known_(true) {}
    double value()
    {
        if (!known_) {
            value_ = piece_turning(piece_);
            known_ = true;
        }
        return value_;
    }

private:
    const PathChain* piece_ = nullptr;
    double value_ = 0.0;
    bool known_ = false;
};

// The pieces' lines and arcs, a run's segments one by one, as the records
// they explode into.
struct TrimEdges {
    struct Entry {
        const PathEdge* edge;
        int32_t segment;  // of the run `edge`, -1 for a record
    };
    std::vector<Entry> edges;
    // In chain order: a query about a corner reads the runs near it.
    PathBoxTree index;
    std::vector<int32_t> candidates;
};

// Trims the last edge of `a` and the first of `b` to their crossing and
// moves b's edges behind a's, when the corner they meet at is one the
// winding count would resolve by dropping both overhangs. `run_turn` is how
// far the run ending in `a` turns (brought up to date), `b_turn` how far b
// does.
bool trim_corner(PathChain* a, PathChain* b, PieceTurn* b_turn, double distance, TrimEdges* all, PieceTurn* run_turn)
{
    if (a->closed || b->closed || (a->hits && a->hits->count > 0) || (b->hits && b->hits->count > 0))
        return false;
    PathEdge* p = path_chain_last_edge(a);
    PathEdge* q = path_chain_first_edge(b);
    if (!path_edge_usable(p) || !path_edge_usable(q) || p == q || p->path->kind != PATH_LINE ||
        q->path->kind != PATH_LINE)
        return false;
    // The crossing as the hit search finds it for the last edge of a piece
    // and the first of the next: the pair in that order, at a junction,
    // concave when the corner was found so.
    const PathObj* lp = p->path;
    const PathObj* lq = q->path;
    double t1[2] = {0.0, 0.0};
    double t2[2] = {0.0, 0.0};
    PathPoint points[2] = {};
    int32_t kinds[2] = {0, 0};
    const int32_t n =
        path_line_pair_intersect(*path_line_body_of(lp), lp->start.t, lp->end.t, *path_line_body_of(lq), lq->start.t,
                                 lq->end.t, true, p->convexity == PATH_CORNER_CONCAVE, t1, t2, points, kinds);
    if (n != 1 || kinds[0] != 1)
        return false;
    // A proper crossing: both edges keep a part and lose one.
    const double base = path_tol_base();
    const double u = t1[0];
    const double v = t2[0];
    if (!(u > lp->start.t + base && u < lp->end.t - base && v > lq->start.t + base && v < lq->end.t - base))
        return false;
    const PathPoint x = points[0];
    // At a concave corner the next piece turns right: p runs on past the
    // crossing onto q's left, the side of q's input edge, and q comes to it
    // from p's left. Near the crossing both overhangs thus lie nearer than
    // the distance to the other edge's input, where the raw offset winds
    // once more than to the right of the parts kept, and the parts before
    // and after the crossing share the side to their right: one count
    // decides both, as it decides the part they make when joined.
    PathPoint tp{};
    PathPoint tq{};
    if (!path_edge_end_tangent(p, &tp) || !path_edge_start_tangent(q, &tq) || !(tp.x * tq.y - tp.y * tq.x < 0.0) ||
        !path_vec_unit(tp, &tp) || !path_vec_unit(tq, &tq))
        return false;
    const double run = run_turn->value();
    const double turn = run + angle_between(tp, tq) + b_turn->value();
    if (!(turn <= kMostRunTurn))
        return false;
    PathPoint a_end{};
    PathPoint a_corner{};
    PathPoint b_start{};
    PathPoint b_corner{};
    if (!corner_behind(a, true, distance, &a_end, &a_corner) || !corner_behind(b, false, distance, &b_start, &b_corner))
        return false;
    // Both ends offset from one input corner.
    const double pt = path_tol_point();
    if (std::fabs(a_corner.x - b_corner.x) > pt || std::fabs(a_corner.y - b_corner.y) > pt)
        return false;
    // The loop cut off: the overhang of p, back to the corner, out to q's
    // start and along q's overhang. Nothing else of the raw offset may come
    // near it: a part inside it would change its count.
    const PathPoint tris[3][3] = {{x, a_end, a_corner}, {x, a_corner, b_corner}, {x, b_corner, b_start}};
    const double gap = kTrimClearance * pt;
    PathBox box{x.x, x.y, x.x, x.y};
    for (const PathPoint& c : {a_end, a_corner, b_corner, b_start}) {
        box.xmin = std::min(box.xmin, c.x);
        box.ymin = std::min(box.ymin, c.y);
        box.xmax = std::max(box.xmax, c.x);
        box.ymax = std::max(box.ymax, c.y);
    }
    box = PathBox{box.xmin - gap, box.ymin - gap, box.xmax + gap, box.ymax + gap};
    if (!path_box_finite(box))
        return false;
    all->index.query(box, &all->candidates);
    for (int32_t i : all->candidates) {
        const TrimEdges::Entry& entry = all->edges[static_cast<std::size_t>(i)];
        const PathEdge* e = entry.edge;
        PathPoint s{};
        PathPoint f{};
        if (entry.segment >= 0) {
            // A run's straight segment: the line over [0, 1] it explodes
            // into starts and ends on its two vertices.
            const PathVertex* v = path_poly_body_of(e->path)->vertices + entry.segment;
            s = PathPoint{v[0].x, v[0].y};
            f = PathPoint{v[1].x, v[1].y};
        } else {
            if (e == p || e == q)
                continue;
            if (!path_edge_usable(e))
                return false;
            if (e->path->kind != PATH_LINE || !path_edge_start_point(e, &s) || !path_edge_end_point(e, &f)) {
                if (path_box_overlap(e->path->box, box))
                    return false;
                continue;
            }
        }
        for (const auto& t : tris) {
            if (segment_near_triangle(s, f, t, gap))
                return false;
        }
    }
    // The ends the assembly would cut the kept parts at: the hit's
    // parameters, set as a copy of the edge up to (from) the hit sets them.
    const PathParam pu{u, 1};
    const PathParam pv{v, 1};
    if (!path_edge_set_range(p, nullptr, &pu) || !path_edge_set_range(q, &pv, nullptr))
        return false;
    while (b->edges && b->edges->head) {
        PathNode* node = b->edges->head;
        static_cast<PathEdge*>(node->data)->chain = a;
        path_list_move_node(b->edges, node, a->edges);
    }
    *run_turn = PieceTurn(turn);
    return true;
}

}  // namespace

PathOffsetUntrimmedScope::PathOffsetUntrimmedScope() : previous_(g_trim_joins)
{
    g_trim_joins = false;
}

PathOffsetUntrimmedScope::~PathOffsetUntrimmedScope()
{
    g_trim_joins = previous_;
}

void path_offset_trim_concave_joins(PathList* pieces, double distance)
{
    // Two pieces of a closed chain also meet at the closing corner, which
    // the hit search treats apart.
    if (!g_trim_joins || !pieces || pieces->count < 3 || !(distance > 0.0))
        return;
    TrimEdges all;
    std::vector<PathBox> boxes;
    for (PathNode* n = pieces->head; n; n = n->next) {
        const auto* piece = static_cast<const PathChain*>(n->data);
        if (!piece || !piece->edges || piece->edges->count == 0)
            return;
        for (PathNode* en = piece->edges->head; en; en = en->next) {
            auto* e = static_cast<PathEdge*>(en->data);
            if (!path_edge_usable(e) || !path_box_finite(e->path->box))
                return;
            if (e->path->kind != PATH_POLYLINE) {
                all.edges.push_back(TrimEdges::Entry{e, -1});
                boxes.push_back(e->path->box);
                continue;
            }
            // The pieces' runs are straight, over their whole vertex arrays
            // in one block, forward: each segment is the line it explodes
            // into, the box of its two vertices.
            const PathPolyBody* body = path_poly_body_of(e->path);
            const int32_t count = path_edge_segment_count(e);
            if (e->direction != 1 || e->path->start.span != 0 || (body->more && body->more->count > 0) ||
                count + 1 != body->count)
                return;
            for (int32_t i = 0; i < count; ++i) {
                const PathVertex& a = body->vertices[i];
                const PathVertex& b = body->vertices[i + 1];
                if (a.bulge != 0.0)
                    return;
                all.edges.push_back(TrimEdges::Entry{e, i});
                boxes.push_back(
                    PathBox{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
            }
        }
    }
    all.index.build(boxes);
    PathNode* n = pieces->head;
    bool joined = false;  // the piece at n took others: its box is settled once it takes no more
    PieceTurn run_turn = n ? PieceTurn(static_cast<const PathChain*>(n->data)) : PieceTurn(0.0);
    while (n && n->next) {
        auto* a = static_cast<PathChain*>(n->data);
        auto* b = static_cast<PathChain*>(n->next->data);
        PieceTurn b_turn(b);
        if (trim_corner(a, b, &b_turn, distance, &all, &run_turn)) {
            path_list_remove_node(pieces, n->next);
            path_chain_free(b);
            joined = true;
            continue;
        }
        if (joined)
            path_chain_update_box(a);
        joined = false;
        n = n->next;
        run_turn = b_turn;
    }
    if (joined && n)
        path_chain_update_box(static_cast<PathChain*>(n->data));
}
