/*
 * Adds up chain lengths between two marks and finds the point of a chain closest to a given point.
 * The search passes one PathNearestState along the edges in list order: a probe collects the
 * points an edge offers, then consider() takes or refuses each against the best so far. Near-equal
 * distances are settled against the current best, so the order of the edges can affect the answer.
 * Between several chains, only the winners' distances are compared. An edge that path_edge_usable
 * rejects adds no length and offers no candidate.
 */
#include "core/geometry/path/region/PathChainMeasure.h"

#include <cmath>

#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"

namespace {

// A candidate that wins on tangent offset may lie up to one point tolerance farther than the best
// it replaces. `best` then rises to its distance, and later candidates are measured against that.
void consider(PathNearestState* s, PathEdge* edge, const PathParam& param, const PathPoint& foot, const PathPoint& p)
{
    const double pt = path_tol_point();
    const double dx = foot.x - p.x;
    const double dy = foot.y - p.y;
    // hypot is never below the larger coordinate difference: a far foot is
    // refused without its distance.
    if (s->found && (std::fabs(dx) > s->best + pt || std::fabs(dy) > s->best + pt))
        return;
    const double d = std::hypot(dx, dy);
    if (s->found && d > s->best + pt)
        return;
    PathPoint t{0.0, 0.0};
    if (path_edge_tangent_at(edge, param, &t))
        path_vec_unit(t, &t);
    const double k = (p.x - foot.x) * t.x + (p.y - foot.y) * t.y;
    // Take p (10,5), edge A from (0,0) to (10,0) and edge B from (10,0) to (20,-10). Both offer
    // the corner (10,0) at distance 5, with k = 0 for A and about -3.54 for B, so A wins in either
    // order. When distance and offset are both equal, the earlier candidate stays.
    if (s->found && !(s->best - pt > d || std::fabs(s->along) > std::fabs(k)))
        return;
    s->found = true;
    s->best = d;
    s->along = k;
    s->mark.edge = edge;
    s->mark.param = param;
    s->foot = foot;
}

void search_chain(const PathChain* chain, const PathPoint& p, bool check_ends, PathNearestState* s)
{
    if (!chain || !chain->edges)
        return;
    for (PathNode* n = chain->edges->head; n; n = n->next)
        path_nearest_consider_edge(s, static_cast<PathEdge*>(n->data), p, check_ends);
}

}  // namespace

bool path_edge_probe(const PathEdge* edge, const PathPoint& p, bool check_ends, PathEdgeProbe* probe)
{
    *probe = PathEdgeProbe{};
    if (!path_edge_usable(edge))
        return false;
    const PathObj* path = edge->path;
    probe->projected = path_project_point(path, p, &probe->param, &probe->foot);
    if (!probe->projected) {
        // The foot fell outside the range: the nearer end of the path is
        // the nearest point of this edge.
        probe->ends =
            path_point_at_param(path, path->start, &probe->a) && path_point_at_param(path, path->end, &probe->b);
    }
    if (check_ends) {
        probe->has_start = path_edge_start_param(edge, &probe->sp) && path_edge_point_at(edge, probe->sp, &probe->ea);
        probe->has_end = path_edge_end_param(edge, &probe->ep) && path_edge_point_at(edge, probe->ep, &probe->eb);
    }
    return true;
}

void path_nearest_consider_probe(PathNearestState* s, PathEdge* edge, const PathPoint& p, const PathEdgeProbe& probe)
{
    if (!path_edge_usable(edge))
        return;
    const PathObj* path = edge->path;
    if (probe.projected) {
        consider(s, edge, probe.param, probe.foot, p);
    } else if (probe.ends) {
        // These are the path's own ends, whatever the edge's direction; at equal distances the
        // path's start is offered.
        if (path_point_dist2(probe.a, p) <= path_point_dist2(probe.b, p))
            consider(s, edge, path->start, probe.a, p);
        else
            consider(s, edge, path->end, probe.b, p);
    }
    // The foot goes first, so an edge end at the same distance replaces it only with a strictly
    // smaller tangent offset.
    if (probe.has_start)
        consider(s, edge, probe.sp, probe.ea, p);
    if (probe.has_end)
        consider(s, edge, probe.ep, probe.eb, p);
}

void path_nearest_consider_edge(PathNearestState* s, PathEdge* edge, const PathPoint& p, bool check_ends)
{
    PathEdgeProbe probe;
    if (path_edge_probe(edge, p, check_ends, &probe))
        path_nearest_consider_probe(s, edge, p, probe);
}

// For a reversed edge the two parameters swap places: from 8 to 3 is measured on the path as 3 to
// 8, and from 8 with no `to` becomes the stretch from the path's start up to 8.
double path_edge_length_between(const PathEdge* edge, const PathParam* from, const PathParam* to)
{
    if (!path_edge_usable(edge))
        return 0.0;
    if (!from && !to)
        return path_length(edge->path);
    // The range as the path sees it; path_length_between reads it without
    // touching the path's own parameters.
    if (edge->direction == -1)
        return path_length_between(edge->path, to, from);
    return path_length_between(edge->path, from, to);
}

// With edges of length 4, 5 and 6, a from-mark 1 along the first and a to-mark 2 along the third
// give 3 + 5 + 2 = 10. The walk does not wrap round a closed chain, and a from-edge that is not in
// the chain gives 0.
double path_chain_length_between(const PathChain* chain, const EdgeMark* from, const EdgeMark* to)
{
    if (!chain || !chain->edges)
        return 0.0;
    double sum = 0.0;
    bool summing = !from || !from->edge;
    for (PathNode* n = chain->edges->head; n; n = n->next) {
        const auto* edge = static_cast<const PathEdge*>(n->data);
        if (!summing && from && edge == from->edge)
            summing = true;
        if (summing) {
            const PathParam* a = (from && edge == from->edge) ? &from->param : nullptr;
            const PathParam* b = (to && edge == to->edge) ? &to->param : nullptr;
            sum += path_edge_length_between(edge, a, b);
        }
        // Checked even before summing starts, so a to-edge that comes ahead of the from-edge ends
        // the walk with 0.
        if (to && edge == to->edge)
            break;
    }
    return sum;
}

bool path_edge_project_point(const PathEdge* edge, const PathPoint& point, PathParam* param, PathPoint* foot)
{
    if (!path_edge_usable(edge))
        return false;
    return path_project_point(edge->path, point, param, foot);
}

void path_edge_normalize_param(const PathEdge* edge, PathParam* param)
{
    if (!path_edge_usable(edge) || !param)
        return;
    path_param_normalise_span(edge->path, param);
}

bool path_edge_curvature(const PathEdge* edge, const PathParam& param, double* curvature)
{
    if (!path_edge_usable(edge))
        return false;
    return path_curvature(edge->path, param, curvature);
}

bool path_chain_nearest_point(const PathChain* chain, const PathPoint& point, bool check_ends, EdgeMark* mark,
                              PathPoint* foot)
{
    PathNearestState s;
    search_chain(chain, point, check_ends, &s);
    // When nothing was found, the caller's mark and foot keep their old values.
    if (!s.found)
        return false;
    if (mark)
        *mark = s.mark;
    if (foot)
        *foot = s.foot;
    return true;
}

PathNode* path_chains_nearest(const PathList* chains, const PathPoint& point, bool check_ends, EdgeMark* mark,
                              PathPoint* foot)
{
    PathNode* best_node = nullptr;
    double best = 0.0;
    EdgeMark best_mark{nullptr, PathParam{0.0, 0}};
    PathPoint best_foot{0.0, 0.0};
    for (PathNode* n = path_list_first(chains); n; n = n->next) {
        EdgeMark m{};
        PathPoint f{};
        if (!path_chain_nearest_point(static_cast<const PathChain*>(n->data), point, check_ends, &m, &f))
            continue;
        const double d = path_point_dist(f, point);
        // `best` means nothing until best_node is set, hence the null test first.
        if (!best_node || d < best) {
            best_node = n;
            best = d;
            best_mark = m;
            best_foot = f;
        }
    }
    if (best_node) {
        if (mark)
            *mark = best_mark;
        if (foot)
            *foot = best_foot;
    }
    return best_node;
}

PathChain* path_chains_nearest_chain(const PathList* chains, const PathPoint& point, bool check_ends, EdgeMark* mark,
                                     PathPoint* foot)
{
    return static_cast<PathChain*>(path_node_data(path_chains_nearest(chains, point, check_ends, mark, foot)));
}
