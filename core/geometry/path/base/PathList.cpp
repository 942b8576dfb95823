/*
 * Implements a doubly linked list whose nodes and header come from path_mem_alloc and go back
 * through path_mem_free, while the data pointers are only stored and handed on. Each change to the
 * links also keeps head, tail and count in step, as later calls rely on all three. Moving, joining
 * and reversing relink existing nodes, so node pointers held by a caller stay valid; sorting
 * instead exchanges the data between nodes. Nodes carry no link to their list, so the caller must
 * pass the list that really holds the node.
 */
#include "core/geometry/path/base/PathList.h"

#include "core/geometry/path/base/PathMem.h"

namespace {

PathNode* new_node(void* data)
{
    auto* n = static_cast<PathNode*>(path_mem_alloc(sizeof(PathNode)));
    if (n) {
        n->prev = nullptr;
        n->next = nullptr;
        n->data = data;
    }
    return n;
}

// Links a free node in at the list's head or tail (count included).
void link_at(PathList* list, PathNode* n, bool at_head)
{
    if (at_head) {
        n->prev = nullptr;
        n->next = list->head;
        if (list->head)
            list->head->prev = n;
        else
            list->tail = n;
        // The old head must get its back link before this line replaces it.
        list->head = n;
    } else {
        n->next = nullptr;
        n->prev = list->tail;
        if (list->tail)
            list->tail->next = n;
        else
            list->head = n;
        list->tail = n;
    }
    ++list->count;
}

// Takes a node out of its list (count included); the node keeps its data.
void unlink(PathList* list, PathNode* n)
{
    // A missing neighbour means the node is an end of the list, so head or tail moves instead. The
    // node's own links are left stale, and link_at must set them again.
    if (n->prev)
        n->prev->next = n->next;
    else
        list->head = n->next;
    if (n->next)
        n->next->prev = n->prev;
    else
        list->tail = n->prev;
    --list->count;
}

// Stable bubble sort shared by both sort forms: at most count - 1 passes,
// stopping after a pass without an exchange.
template <typename Less>
void bubble_sort(PathList* list, Less less)
{
    if (!list || list->count < 2)
        return;
    // Each pass carries the last element in order to the end, so count - 1 passes are enough: 3,
    // 1, 2 becomes 1, 2, 3 in the first pass, and the second finds nothing to exchange.
    for (int32_t pass = 0; pass < list->count - 1; ++pass) {
        bool exchanged = false;
        for (PathNode* n = list->head; n && n->next; n = n->next) {
            // The predicate must answer true for equal elements; a strict "less than" would
            // exchange them on every pass, losing their order and the early stop.
            if (!less(n->data, n->next->data)) {
                // Only the data moves, so a node pointer kept from before the sort may now lead to
                // another element.
                void* d = n->data;
                n->data = n->next->data;
                n->next->data = d;
                exchanged = true;
            }
        }
        if (!exchanged)
            break;
    }
}

}  // namespace

PathList* path_list_new()
{
    auto* list = static_cast<PathList*>(path_mem_alloc(sizeof(PathList)));
    if (list) {
        list->head = nullptr;
        list->tail = nullptr;
        list->count = 0;
    }
    return list;
}

PathNode* path_list_first(const PathList* list)
{
    return list ? list->head : nullptr;
}

PathNode* path_node_next(const PathNode* node)
{
    return node ? node->next : nullptr;
}

void* path_node_data(const PathNode* node)
{
    return node ? node->data : nullptr;
}

void* path_list_first_data(const PathList* list)
{
    return path_node_data(path_list_first(list));
}

void* path_node_next_data(const PathNode* node)
{
    return path_node_data(path_node_next(node));
}

PathNode* path_list_append(PathList* list, void* data)
{
    if (!list)
        return nullptr;
    PathNode* n = new_node(data);
    if (!n)
        return nullptr;
    link_at(list, n, false);
    return n;
}

PathNode* path_list_insert_after(PathList* list, PathNode* node, void* data)
{
    if (!list)
        return nullptr;
    PathNode* n = new_node(data);
    if (!n)
        return nullptr;
    // A null node means the head here, but the tail in path_list_insert_before.
    if (!node) {
        link_at(list, n, true);
        return n;
    }
    // The new node takes over node->next before that link is redirected to it; the other order
    // would lose the rest of the list.
    n->prev = node;
    n->next = node->next;
    if (node->next)
        node->next->prev = n;
    else
        list->tail = n;
    node->next = n;
    ++list->count;
    return n;
}

PathNode* path_list_insert_before(PathList* list, PathNode* node, void* data)
{
    if (!list)
        return nullptr;
    if (!node)
        return path_list_append(list, data);
    PathNode* n = new_node(data);
    if (!n)
        return nullptr;
    n->next = node;
    n->prev = node->prev;
    if (node->prev)
        node->prev->next = n;
    else
        list->head = n;
    node->prev = n;
    ++list->count;
    return n;
}

PathNode* path_list_push(PathList* list, void* data, bool at_head)
{
    return at_head ? path_list_insert_after(list, nullptr, data) : path_list_append(list, data);
}

void path_list_pop_head(PathList* list)
{
    if (!list || !list->head)
        return;
    PathNode* n = list->head;
    // For a single node the new head is null, and the tail must be cleared with it.
    list->head = n->next;
    if (list->head)
        list->head->prev = nullptr;
    else
        list->tail = nullptr;
    --list->count;
    path_mem_free(n);
}

void path_list_pop_tail(PathList* list)
{
    if (!list || !list->tail)
        return;
    PathNode* n = list->tail;
    list->tail = n->prev;
    if (list->tail)
        list->tail->next = nullptr;
    else
        list->head = nullptr;
    --list->count;
    path_mem_free(n);
}

void path_list_remove_node(PathList* list, PathNode* node)
{
    if (!list || !node)
        return;
    // The pop functions take care of head and tail, so the code after these two cases handles a
    // node between two others.
    if (node == list->head) {
        path_list_pop_head(list);
        return;
    }
    if (node == list->tail) {
        path_list_pop_tail(list);
        return;
    }
    if (node->prev)
        node->prev->next = node->next;
    if (node->next)
        node->next->prev = node->prev;
    --list->count;
    path_mem_free(node);
}

void path_list_move_node(PathList* from, PathNode* node, PathList* to)
{
    path_list_move_node_to(from, node, to, false);
}

void path_list_move_node_to(PathList* from, PathNode* node, PathList* to, bool at_head)
{
    if (!from || !node || !to)
        return;
    // Unlinking comes first because link_at overwrites the node's links. With from and to the same
    // list the node just changes place, and the count ends as it was.
    unlink(from, node);
    link_at(to, node, at_head);
}

PathNode* path_list_find(const PathList* list, const void* data)
{
    for (PathNode* n = path_list_first(list); n; n = n->next) {
        // Compares addresses, not contents; a null argument finds the first node whose data is
        // null.
        if (n->data == data)
            return n;
    }
    return nullptr;
}

int32_t path_list_remove_data(PathList* list, const void* data)
{
    PathNode* n = path_list_find(list, data);
    if (!n)
        return 0;
    path_list_remove_node(list, n);
    return 1;
}

void path_list_move_to_front(PathList* list, PathNode* node)
{
    if (!list || !node || node == list->head)
        return;
    unlink(list, node);
    link_at(list, node, true);
}

PathList* path_list_concat(PathList* first, PathList* second)
{
    // Joining a list to itself would close it into a ring and then empty it, so that case returns
    // at once.
    if (!first || !second || second->count == 0 || !second->head || first == second)
        return first;
    if (first->head) {
        first->tail->next = second->head;
        second->head->prev = first->tail;
    } else {
        first->head = second->head;
    }
    first->tail = second->tail;
    first->count += second->count;
    // The nodes now belong to first. The emptied header of second still exists, and its holder has
    // to delete it.
    second->head = nullptr;
    second->tail = nullptr;
    second->count = 0;
    return first;
}

PathList* path_list_reverse(PathList* list)
{
    if (!list || list->count < 2)
        return list;
    for (PathNode* n = list->head; n;) {
        // The forward link is saved before the swap, since n->next then points backwards.
        PathNode* next = n->next;
        n->next = n->prev;
        n->prev = next;
        n = next;
    }
    PathNode* h = list->head;
    list->head = list->tail;
    list->tail = h;
    return list;
}

void path_list_for_each(const PathList* list, PathDataFn fn)
{
    if (!list || !fn)
        return;
    // The next link is read after the call, so fn must not free or remove the node it is working
    // on.
    for (PathNode* n = list->head; n; n = n->next)
        fn(n->data);
}

PathList* path_list_sort(PathList* list, PathListLess less)
{
    if (less)
        bubble_sort(list, [less](void* a, void* b) { return less(a, b); });
    return list;
}

PathList* path_list_sort_ex(PathList* list, PathListLessEx less, void* user)
{
    if (less)
        bubble_sort(list, [less, user](void* a, void* b) { return less(a, b, user); });
    return list;
}

PathList* path_list_map(const PathList* list, PathDataMap fn)
{
    if (!list || !fn)
        return nullptr;
    PathList* out = path_list_new();
    if (!out)
        return nullptr;
    for (PathNode* n = list->head; n; n = n->next) {
        // The test is on the new node, not on fn's result, so a null result is stored like any
        // other.
        if (!path_list_append(out, fn(n->data))) {
            path_list_delete(out);
            return nullptr;
        }
    }
    return out;
}

void path_list_clear(PathList* list)
{
    if (!list)
        return;
    PathNode* n = list->head;
    while (n) {
        // Read before the free, as the node's memory is gone afterwards.
        PathNode* next = n->next;
        path_mem_free(n);
        n = next;
    }
    list->head = nullptr;
    list->tail = nullptr;
    list->count = 0;
}

void path_list_free(PathList* list, PathDataFn destroy)
{
    if (!list)
        return;
    if (destroy) {
        // Runs once per node, so data listed twice would be destroyed twice.
        for (PathNode* n = list->head; n; n = n->next)
            destroy(n->data);
    }
    path_list_delete(list);
}

void path_list_delete(PathList* list)
{
    if (!list)
        return;
    path_list_clear(list);
    path_mem_free(list);
}
