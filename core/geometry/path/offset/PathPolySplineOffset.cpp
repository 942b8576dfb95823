// The body routines that hand over to the offset analysis: polyline offset
// runs and the cached curvature marks of spline bodies. Kept apart from the
// other body routines so that code which never offsets does not pull the
// offset kernels in.
#include "core/geometry/path/offset/PathPolySplineOffset.h"

#include <cstring>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/curve/PathPolyBlock.h"
#include "core/geometry/path/offset/PathPolyOffset.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/curve/PathPolyWalk.h"
#include "core/geometry/path/curve/PathSplineCusps.h"

namespace {

// Adapter with the void* signature that path_list_free takes for freeing each node's data, so a
// list of pieces can be dropped in one call.
void free_poly_body(void* data)
{
    poly_body_free(static_cast<PathPolyBody*>(data));
}

}  // namespace

PathList* path_poly_offset_runs(const PathPolyBody* body, double r)
{
    if (!body)
        return nullptr;
    PathList* list = path_list_new();
    if (!list)
        return nullptr;
    // Carries a failure out of the walk, since the callback's own return value only steers the
    // walk.
    bool ok = true;
    path_walk::blocks(body, [&](const PathVertexBlock* block, int32_t) {
        if (!block->vertices)
            return true;
        int32_t current = 0;
        // A segment needs two vertices, so a single leftover vertex ends the block.
        while (block->count - current >= 2) {
            const int32_t left = block->count - current;
            // With 10 vertices and a first run that answers 4, the pieces get room for 15 and then
            // 9 vertices.
            PathPolyBody* piece = path_poly_body_new(left * 3 / 2, 1);
            if (!piece) {
                ok = false;
                return false;
            }
            const int32_t used = path_poly_offset_from(block, current, r, piece);
            if (used <= 0) {
                // Nothing consumed: another run from here would do the same.
                poly_body_free(piece);
                // Leaves only this block; the walk goes on to the next one.
                break;
            }
            // Once appended, the piece belongs to the list; until then each exit must free it
            // here.
            if (!path_list_append(list, piece)) {
                poly_body_free(piece);
                ok = false;
                return false;
            }
            current += used;
        }
        return true;
    });
    if (!ok) {
        path_list_free(list, free_poly_body);
        return nullptr;
    }
    return list;
}

int32_t path_spline_marks(PathSplineBody* body)
{
    if (!body || !body->control || !body->knots || body->order < 1 || body->count < body->order)
        return -1;
    // Zero is a valid cached answer, a curve without marks, so only a negative count leads to the
    // analysis.
    if (body->mark_count >= 0)
        return body->mark_count;
    PathList* list = path_list_new();
    if (!list)
        return -1;
    const int32_t n = path_spline_curvature_marks(body->control, body->count, body->order, body->knots, list);
    if (n < 0) {
        path_list_free(list, path_mem_free);
        return -1;
    }
    PathMark* marks = nullptr;
    // With no marks the array stays null and a count of 0 is cached.
    if (list->count > 0) {
        marks = static_cast<PathMark*>(path_mem_alloc(sizeof(PathMark) * static_cast<std::size_t>(list->count)));
        if (!marks) {
            path_list_free(list, path_mem_free);
            return -1;
        }
        int32_t i = 0;
        for (const PathNode* node = path_list_first(list); node; node = path_node_next(node), ++i) {
            // A node without data still fills its slot, so the array matches the list's count.
            if (const void* data = path_node_data(node))
                std::memcpy(&marks[i], data, sizeof(PathMark));
            else
                marks[i] = PathMark{0.0, 0.0, 0};
        }
    }
    const int32_t count = list->count;
    path_list_free(list, path_mem_free);
    // The old array is released only after the last step that can fail, so every earlier -1 leaves
    // the body unchanged and a later call tries again.
    path_mem_free(body->marks);
    body->marks = marks;
    body->mark_count = count;
    return count;
}
