#include "core/geometry/path/base/PathObj.h"

#include <cstdlib>
#include <cstring>

#include "core/geometry/path/base/PathList.h"

namespace {

PathPool g_obj_pool{0, 0, nullptr};
PathPool g_line_pool{0, 0, nullptr};
PathPool g_arc_pool{0, 0, nullptr};

// Far beyond any drawing, low enough that a corrupt count cannot ask the heap
// for gigabytes.
constexpr int32_t kMaxVertices = 1 << 26;

// The block of path_line_alloc: the record, then its line's body.
struct LineBlock {
    PathObj path;
    PathLineBody line;
};

// Doubles in use in a vertex array of `count` vertices (the last vertex's
// bulge carries nothing).
std::size_t used_doubles(int32_t count)
{
    return count > 0 ? static_cast<std::size_t>(count) * 3 - 1 : 0;
}

// Copies the vertices in use of one block into a new array of the same
// capacity. False when the block is inconsistent or memory runs out.
bool copy_block(const PathVertexBlock& src, PathVertexBlock* dst)
{
    dst->vertices = nullptr;
    dst->count = src.count;
    dst->capacity = src.capacity;
    if (src.count < 0 || src.capacity < 0 || src.count > src.capacity)
        return false;
    if (src.capacity == 0)
        return true;
    if (!src.vertices && src.count > 0)
        return false;
    dst->vertices = path_vertices_alloc(src.capacity);
    if (!dst->vertices)
        return false;
    if (src.count > 0)
        std::memcpy(dst->vertices, src.vertices, used_doubles(src.count) * sizeof(double));
    return true;
}

void free_block(void* data)
{
    auto* block = static_cast<PathVertexBlock*>(data);
    if (!block)
        return;
    path_vertices_free(block->vertices);
    path_mem_free(block);
}

// Element destructor of the path pool.
void destroy_path_block(void* block)
{
    path_free_body(static_cast<PathObj*>(block));
}

template <typename T>
T* alloc_array(int64_t n)
{
    if (n < 0 || n > (int64_t{1} << 40) / static_cast<int64_t>(sizeof(T)))
        return nullptr;
    return static_cast<T*>(path_mem_alloc(static_cast<std::size_t>(n) * sizeof(T)));
}

}  // namespace

PathVertex* path_vertices_alloc(int32_t capacity, PathVertexFill fill)
{
    if (capacity <= 0 || capacity > kMaxVertices)
        return nullptr;
    if (fill == PathVertexFill::Unset)
        return static_cast<PathVertex*>(std::malloc(static_cast<std::size_t>(capacity) * sizeof(PathVertex)));
    return static_cast<PathVertex*>(std::calloc(static_cast<std::size_t>(capacity), sizeof(PathVertex)));
}

PathVertex* path_vertices_realloc(PathVertex* vertices, int32_t old_capacity, int32_t capacity)
{
    if (!vertices)
        return path_vertices_alloc(capacity);
    if (capacity <= 0 || capacity > kMaxVertices)
        return nullptr;
    void* grown = std::realloc(vertices, static_cast<std::size_t>(capacity) * sizeof(PathVertex));
    if (!grown)
        return nullptr;
    auto* v = static_cast<PathVertex*>(grown);
    if (old_capacity < 0)
        old_capacity = 0;
    for (int32_t i = old_capacity; i < capacity; ++i)
        v[i] = PathVertex{0.0, 0.0, 0.0};
    return v;
}

void path_vertices_free(PathVertex* vertices)
{
    std::free(vertices);
}

PathSegment path_vertex_segment(const PathVertex* vertices, int32_t i)
{
    const PathVertex& a = vertices[i];
    const PathVertex& b = vertices[i + 1];
    return PathSegment{{a.x, a.y}, a.bulge, {b.x, b.y}};
}

void path_vertex_put_segment(PathVertex* vertices, int32_t i, const PathSegment& seg)
{
    vertices[i].x = seg.p0.x;
    vertices[i].y = seg.p0.y;
    vertices[i].bulge = seg.bulge;
    vertices[i + 1].x = seg.p1.x;
    vertices[i + 1].y = seg.p1.y;
}

// ---------------------------------------------------------------------------
// Pools
// ---------------------------------------------------------------------------

void* path_pool_alloc(PathPool* pool, std::size_t size)
{
    // Counted even when the allocator fails below (the header says why).
    const int32_t before = pool->live.fetch_add(1, std::memory_order_relaxed);
    if (before == 0 && pool->capacity > 0) {
        std::free(pool->slots);
        pool->slots = static_cast<void**>(std::calloc(static_cast<std::size_t>(pool->capacity), sizeof(void*)));
    }
    if (pool->slots) {
        for (int32_t i = 0; i < pool->capacity; ++i) {
            if (pool->slots[i]) {
                void* block = pool->slots[i];
                pool->slots[i] = nullptr;
                return block;
            }
        }
    }
    return path_mem_alloc(size);
}

void path_pool_release(PathPool* pool, void* block, PathBlockDestroy destroy)
{
    if (!block)
        return;
    if (destroy)
        destroy(block);
    // One fewer, never below none: a release past the count finds it at 0.
    int32_t before = pool->live.load(std::memory_order_relaxed);
    while (before > 0 && !pool->live.compare_exchange_weak(before, before - 1, std::memory_order_relaxed)) {
    }
    if (before <= 1) {
        // Kept blocks were destroyed when they came back; only their memory is left.
        if (pool->slots) {
            for (int32_t i = 0; i < pool->capacity; ++i)
                path_mem_free(pool->slots[i]);
            std::free(pool->slots);
            pool->slots = nullptr;
        }
        path_mem_free(block);
        return;
    }
    if (pool->slots) {
        for (int32_t i = 0; i < pool->capacity; ++i) {
            if (!pool->slots[i]) {
                pool->slots[i] = block;
                return;
            }
        }
    }
    path_mem_free(block);
}

PathPool* path_obj_pool()
{
    return &g_obj_pool;
}
PathPool* path_line_body_pool()
{
    return &g_line_pool;
}
PathPool* path_arc_body_pool()
{
    return &g_arc_pool;
}

// ---------------------------------------------------------------------------
// Path objects
// ---------------------------------------------------------------------------

PathObj* path_alloc_raw()
{
    auto* p = static_cast<PathObj*>(path_pool_alloc(&g_obj_pool, sizeof(PathObj)));
    if (p)
        p->line_room = 0;
    return p;
}

PathObj* path_line_alloc()
{
    // The path pool keeps no blocks, so that its blocks of either size come
    // from the allocator and go back to it.
    auto* block = static_cast<LineBlock*>(path_pool_alloc(&g_obj_pool, sizeof(LineBlock)));
    if (!block)
        return nullptr;
    block->line = PathLineBody{{0.0, 0.0}, {0.0, 0.0}};
    PathObj* p = &block->path;
    p->kind = PATH_LINE;
    p->body = &block->line;
    p->box = PathBox{0.0, 0.0, 0.0, 0.0};
    p->start = PathParam{0.0, 0};
    p->end = PathParam{0.0, 0};
    p->tag = 0;
    p->line_room = 1;
    return p;
}

PathLineBody* path_line_room(PathObj* path)
{
    if (!path || !path->line_room)
        return nullptr;
    return &reinterpret_cast<LineBlock*>(path)->line;
}

PathObj* path_alloc()
{
    PathObj* p = path_alloc_raw();
    if (!p)
        return nullptr;
    p->kind = PATH_LINE;
    p->body = nullptr;
    p->box = PathBox{0.0, 0.0, 0.0, 0.0};
    p->start = PathParam{0.0, 0};
    p->end = PathParam{0.0, 0};
    p->tag = 0;
    return p;
}

PathObj* path_clone(const PathObj* src)
{
    if (!src)
        return nullptr;
    // A line is copied into one block, record and body together.
    PathObj* p = src->kind == PATH_LINE && src->body ? path_line_alloc() : path_alloc_raw();
    if (!p)
        return nullptr;
    p->kind = src->kind;
    p->start = src->start;
    p->end = src->end;
    switch (src->kind) {
    case PATH_LINE:
        if (PathLineBody* room = path_line_room(p))
            *room = *static_cast<const PathLineBody*>(src->body);
        else
            p->body = nullptr;
        break;
    case PATH_ARC: p->body = arc_body_clone(static_cast<const PathArcBody*>(src->body)); break;
    case PATH_CORNER: p->body = corner_body_clone(static_cast<const PathCornerBody*>(src->body)); break;
    case PATH_POLYLINE: p->body = poly_body_clone(static_cast<const PathPolyBody*>(src->body)); break;
    default: p->body = spline_body_clone(static_cast<const PathSplineBody*>(src->body)); break;
    }
    p->box = src->box;
    p->tag = src->tag;
    if (!p->body) {
        path_free(p);
        return nullptr;
    }
    return p;
}

void path_free(PathObj* path)
{
    path_pool_release(&g_obj_pool, path, destroy_path_block);
}

void path_free_body(PathObj* path)
{
    if (!path || !path->body)
        return;
    if (path->body == path_line_room(path)) {
        // The body is part of the record's block and goes with it.
        path->body = nullptr;
        return;
    }
    switch (path->kind) {
    case PATH_LINE: line_body_free(static_cast<PathLineBody*>(path->body)); break;
    case PATH_ARC: arc_body_free(static_cast<PathArcBody*>(path->body)); break;
    case PATH_POLYLINE: poly_body_free(static_cast<PathPolyBody*>(path->body)); break;
    case PATH_CORNER: corner_body_free(static_cast<PathCornerBody*>(path->body)); break;
    default: spline_body_free(static_cast<PathSplineBody*>(path->body)); break;
    }
    path->body = nullptr;
}

void path_copy_tag(const PathObj* src, PathObj* dst)
{
    if (src && dst)
        dst->tag = src->tag;
}

// ---------------------------------------------------------------------------
// Bodies
// ---------------------------------------------------------------------------

PathLineBody* line_body_alloc()
{
    auto* b = static_cast<PathLineBody*>(path_pool_alloc(&g_line_pool, sizeof(PathLineBody)));
    if (b)
        *b = PathLineBody{{0.0, 0.0}, {0.0, 0.0}};
    return b;
}

PathArcBody* arc_body_alloc()
{
    auto* b = static_cast<PathArcBody*>(path_pool_alloc(&g_arc_pool, sizeof(PathArcBody)));
    if (b)
        *b = PathArcBody{{{0.0, 0.0}, 0.0, {0.0, 0.0}}, 0};
    return b;
}

PathLineBody* line_body_clone(const PathLineBody* src)
{
    if (!src)
        return nullptr;
    auto* b = static_cast<PathLineBody*>(path_pool_alloc(&g_line_pool, sizeof(PathLineBody)));
    if (b)
        *b = *src;
    return b;
}

PathArcBody* arc_body_clone(const PathArcBody* src)
{
    if (!src)
        return nullptr;
    auto* b = static_cast<PathArcBody*>(path_pool_alloc(&g_arc_pool, sizeof(PathArcBody)));
    if (b) {
        b->seg = src->seg;
        b->degenerate = src->degenerate;
    }
    return b;
}

PathCornerBody* corner_body_clone(const PathCornerBody* src)
{
    if (!src)
        return nullptr;
    auto* b = static_cast<PathCornerBody*>(path_mem_alloc(sizeof(PathCornerBody)));
    if (b)
        *b = *src;
    return b;
}

PathPolyBody* poly_body_clone(const PathPolyBody* src)
{
    if (!src)
        return nullptr;
    auto* b = static_cast<PathPolyBody*>(path_mem_alloc(sizeof(PathPolyBody)));
    if (!b)
        return nullptr;
    b->more = nullptr;
    if (!copy_block(*src, b)) {
        path_vertices_free(b->vertices);
        path_mem_free(b);
        return nullptr;
    }
    if (!src->more)
        return b;
    b->more = path_list_new();
    if (!b->more) {
        poly_body_free(b);
        return nullptr;
    }
    for (PathNode* n = path_list_first(src->more); n; n = path_node_next(n)) {
        const auto* sb = static_cast<const PathVertexBlock*>(path_node_data(n));
        auto* nb = static_cast<PathVertexBlock*>(path_mem_alloc(sizeof(PathVertexBlock)));
        bool ok = nb != nullptr;
        if (ok) {
            if (sb) {
                ok = copy_block(*sb, nb);
            } else {
                *nb = PathVertexBlock{nullptr, 0, 0};
            }
        }
        if (ok && !path_list_append(b->more, nb))
            ok = false;
        if (!ok) {
            free_block(nb);
            poly_body_free(b);
            return nullptr;
        }
    }
    return b;
}

PathSplineBody* spline_body_clone(const PathSplineBody* src)
{
    if (!src || src->count < 0 || src->order < 0)
        return nullptr;
    auto* b = static_cast<PathSplineBody*>(path_mem_alloc(sizeof(PathSplineBody)));
    if (!b)
        return nullptr;
    b->control = nullptr;
    b->knots = nullptr;
    b->marks = nullptr;
    b->offset = src->offset;
    b->count = src->count;
    b->order = src->order;
    b->mark_count = -1;
    const int64_t nc = int64_t{3} * src->count;
    const int64_t nk = int64_t{src->count} + src->order;
    b->control = alloc_array<double>(nc);
    b->knots = alloc_array<double>(nk);
    if (!b->control || !b->knots || (nc > 0 && !src->control) || (nk > 0 && !src->knots)) {
        spline_body_free(b);
        return nullptr;
    }
    if (nc > 0)
        std::memcpy(b->control, src->control, static_cast<std::size_t>(nc) * sizeof(double));
    if (nk > 0)
        std::memcpy(b->knots, src->knots, static_cast<std::size_t>(nk) * sizeof(double));
    if (src->mark_count >= 0) {
        if (src->mark_count > 0) {
            if (!src->marks) {
                spline_body_free(b);
                return nullptr;
            }
            b->marks = alloc_array<PathMark>(src->mark_count);
            if (!b->marks) {
                spline_body_free(b);
                return nullptr;
            }
            std::memcpy(b->marks, src->marks, static_cast<std::size_t>(src->mark_count) * sizeof(PathMark));
        }
        b->mark_count = src->mark_count;
    }
    return b;
}

void line_body_free(PathLineBody* body)
{
    path_pool_release(&g_line_pool, body, nullptr);
}

void arc_body_free(PathArcBody* body)
{
    path_pool_release(&g_arc_pool, body, nullptr);
}

void poly_body_free(PathPolyBody* body)
{
    if (!body)
        return;
    path_vertices_free(body->vertices);
    body->vertices = nullptr;
    if (body->more) {
        path_list_free(body->more, free_block);
        body->more = nullptr;
    }
    path_mem_free(body);
}

void spline_body_free(PathSplineBody* body)
{
    if (!body)
        return;
    path_mem_free(body->control);
    path_mem_free(body->knots);
    path_mem_free(body->marks);
    path_mem_free(body);
}

void corner_body_free(PathCornerBody* body)
{
    path_mem_free(body);
}
