// PathList: the one container of the path library, a doubly linked list of
// untyped data pointers. A list never owns its data; callers free the elements,
// usually through path_list_free(list, path_free).
//
// Many callers walk lists with path_list_first / path_node_next /
// path_node_data; all three answer null for a null argument.
#pragma once

#include <cstdint>
#include <memory>

struct PathNode {
    PathNode* prev;
    PathNode* next;
    void* data;  // may be null
};

// head and tail are both null exactly when count is 0.
struct PathList {
    PathNode* head;
    PathNode* tail;
    int32_t count;
};

using PathDataFn = void (*)(void* data);
using PathDataMap = void* (*)(void* data);
// Answers whether `a` may stay before `b` (equal elements keep their order).
using PathListLess = bool (*)(void* a, void* b);
using PathListLessEx = bool (*)(void* a, void* b, void* user);

PathList* path_list_new();

PathNode* path_list_first(const PathList* list);
PathNode* path_node_next(const PathNode* node);
void* path_node_data(const PathNode* node);
void* path_list_first_data(const PathList* list);
void* path_node_next_data(const PathNode* node);

// Insertions return the new node, or null (list unchanged) when memory runs out.
PathNode* path_list_append(PathList* list, void* data);
// After `node`, or at the head when node is null.
PathNode* path_list_insert_after(PathList* list, PathNode* node, void* data);
// Before `node`, or at the tail when node is null.
PathNode* path_list_insert_before(PathList* list, PathNode* node, void* data);
PathNode* path_list_push(PathList* list, void* data, bool at_head);

// Unlinks and frees the node (not its data); null list or node: nothing.
void path_list_remove_node(PathList* list, PathNode* node);
void path_list_pop_head(PathList* list);
void path_list_pop_tail(PathList* list);
PathNode* path_list_find(const PathList* list, const void* data);
// 1 when a node holding `data` was found and removed (the first one), else 0.
int32_t path_list_remove_data(PathList* list, const void* data);
void path_list_move_to_front(PathList* list, PathNode* node);
// Unlinks the node of `from` and appends it, data and all, to `to`; nothing
// is allocated or freed.
void path_list_move_node(PathList* from, PathNode* node, PathList* to);
// The same, to the head of `to` or to its tail.
void path_list_move_node_to(PathList* from, PathNode* node, PathList* to, bool at_head);
// Moves every node of `second` behind `first`, leaving `second` empty.
PathList* path_list_concat(PathList* first, PathList* second);
PathList* path_list_reverse(PathList* list);
void path_list_for_each(const PathList* list, PathDataFn fn);
// Stable bubble sort of the data pointers (nodes stay in place).
PathList* path_list_sort(PathList* list, PathListLess less);
PathList* path_list_sort_ex(PathList* list, PathListLessEx less, void* user);
// New list of fn(data) for every node (null results included); null for a
// null list or when memory runs out.
PathList* path_list_map(const PathList* list, PathDataMap fn);
// Frees every node; the data stays with the caller.
void path_list_clear(PathList* list);
// Calls `destroy` (may be null) on every element's data, head to tail, then
// frees the nodes and the list; null list: nothing.
void path_list_free(PathList* list, PathDataFn destroy);
// Frees the nodes and the list without touching the data.
void path_list_delete(PathList* list);

// Typed forms, so that `path_list_free(list, path_free)` works with a
// destructor taking its own record type.
template <typename T>
void path_list_free(PathList* list, void (*destroy)(T*))
{
    if (!list)
        return;
    for (PathNode* n = list->head; n; n = n->next)
        destroy(static_cast<T*>(n->data));
    path_list_delete(list);
}

template <typename T>
void path_list_for_each(const PathList* list, void (*fn)(T*))
{
    if (!list)
        return;
    for (PathNode* n = list->head; n; n = n->next)
        fn(static_cast<T*>(n->data));
}

template <typename T>
T* path_node_data_as(const PathNode* node)
{
    return static_cast<T*>(path_node_data(node));
}

// Owning handle for a list whose data the holder does not own.
struct PathListDeleter {
    void operator()(PathList* list) const { path_list_delete(list); }
};
using PathListPtr = std::unique_ptr<PathList, PathListDeleter>;
