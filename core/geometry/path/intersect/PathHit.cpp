/*
 * Creates the records that describe intersections, stores them in a PathList, and gives the
 * parameter distance for merging them. Once appended, a record is reached through its list node
 * until path_hit_remove drops both.
 */
#include "core/geometry/path/intersect/PathHit.h"

#include <cmath>

#include "core/geometry/path/base/PathTolerance.h"

PathHit* path_hit_new(const PathPoint& point, double residual, const PathParam& p1, const PathParam& p2, int32_t order,
                      int32_t near_tangent)
{
    auto* h = static_cast<PathHit*>(path_mem_alloc(sizeof(PathHit)));
    if (!h)
        return nullptr;
    h->point = point;
    h->residual = residual;
    h->p1 = p1;
    h->p2 = p2;
    h->order = order;
    h->near_tangent = near_tangent;
    return h;
}

PathHit* path_hit_append(PathList* list, const PathPoint& point, double residual, const PathParam& p1,
                         const PathParam& p2, int32_t order, int32_t near_tangent)
{
    if (!list)
        return nullptr;
    PathHit* h = path_hit_new(point, residual, p1, p2, order, near_tangent);
    if (!h)
        return nullptr;
    // On failure no node holds the new record, so it is freed here or it would leak.
    if (!path_list_append(list, h)) {
        path_hit_free(h);
        return nullptr;
    }
    return h;
}

void path_hit_free(PathHit* hit)
{
    path_mem_free(hit);
}

void path_hit_remove(PathList* list, PathNode* node)
{
    if (!list || !node)
        return;
    // Fetch the record first, since the node may not be readable after removal.
    PathHit* h = static_cast<PathHit*>(path_node_data(node));
    path_list_remove_node(list, node);
    path_hit_free(h);
}

// Near a root of multiplicity k, a value error e shifts the parameter by about e^(1/k), so higher
// orders need wider windows: a tolerance of 1e-12 would give 1e-6 for order 2. Negative orders get
// the base tolerance unless the caller passes the magnitude.
double path_hit_window(int32_t order)
{
    const double w = path_tol_base();
    if (order <= 1)
        return w;
    if (order == 2)
        return std::sqrt(w);
    return std::pow(w, 1.0 / order);
}
