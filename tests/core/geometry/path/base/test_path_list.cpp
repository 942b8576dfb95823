/*
 * Checks the doubly linked PathList through its public calls, using pointers into a small static
 * array as elements, so releasing a list leaves its elements alone. A typical test builds a list
 * with list_of, applies an operation and compares items(list) with the expected numbers. Besides
 * reading the elements, items walks the links backward and checks head, tail and count, so such a
 * comparison tests the structure as well as the order. Expected vectors therefore hold array
 * indexes, with -1 for a null element.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/geometry/path/base/PathList.h"

namespace {

// Each value equals its index, so a number read back through a data pointer tells which element it
// is.
int g_items[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// Two calls with the same number give the same pointer, so a list can hold one element several
// times and a lookup by pointer can find it. i must lie in 0..9.
void* item(int i)
{
    return &g_items[i];
}

// The data of a list as item numbers (-1 for null), walked forward; the walk
// backward and the count must agree with it.
std::vector<int> items(const PathList* list)
{
    std::vector<int> out;
    // Forward through the accessors, backward further down through the raw fields: a broken prev
    // link would not show in this loop.
    for (PathNode* n = path_list_first(list); n; n = path_node_next(n)) {
        auto* d = static_cast<int*>(path_node_data(n));
        out.push_back(d ? *d : -1);
    }
    if (list) {
        // EXPECT rather than ASSERT in here: a gtest ASSERT returns without a value, which a
        // function returning a vector does not allow.
        EXPECT_EQ(static_cast<int32_t>(out.size()), list->count);
        EXPECT_EQ(list->head == nullptr, list->count == 0);
        EXPECT_EQ(list->tail == nullptr, list->count == 0);
        if (list->head) {
            EXPECT_EQ(list->head->prev, nullptr);
        }
        if (list->tail) {
            EXPECT_EQ(list->tail->next, nullptr);
        }
        std::vector<int> back;
        for (PathNode* n = list->tail; n; n = n->prev) {
            auto* d = static_cast<int*>(n->data);
            // Inserting at the front turns the tail-to-head walk into head-to-tail order, so the
            // two vectors can be compared directly.
            back.insert(back.begin(), d ? *d : -1);
        }
        EXPECT_EQ(back, out);
    }
    return out;
}

// The caller owns the returned list and must release it. A repeated number puts the same pointer
// into several nodes, and an empty argument gives an empty list, not null.
PathList* list_of(std::initializer_list<int> v)
{
    PathList* l = path_list_new();
    for (int i : v)
        path_list_append(l, item(i));
    return l;
}

using V = std::vector<int>;

}  // namespace

TEST(PathList, NullListWalksAsEmpty)
{
    EXPECT_EQ(path_list_first(nullptr), nullptr);
    EXPECT_EQ(path_node_next(nullptr), nullptr);
    EXPECT_EQ(path_node_data(nullptr), nullptr);
    EXPECT_EQ(path_list_first_data(nullptr), nullptr);
    EXPECT_EQ(path_node_next_data(nullptr), nullptr);
    EXPECT_EQ(path_list_map(nullptr, [](void* d) { return d; }), nullptr);
    // Operations on null lists and nodes do nothing.
    path_list_free(nullptr, nullptr);
    path_list_delete(nullptr);
    // The callback reports a failure if it is called at all.
    path_list_for_each(nullptr, [](void*) { FAIL(); });
    path_list_pop_head(nullptr);
    path_list_pop_tail(nullptr);
    path_list_remove_node(nullptr, nullptr);
    path_list_move_to_front(nullptr, nullptr);
    // With no list to hold the element there is no node to return, hence null.
    EXPECT_EQ(path_list_append(nullptr, item(1)), nullptr);
}

TEST(PathList, InsertionsKeepOrderAndInvariants)
{
    PathList* l = path_list_new();
    EXPECT_EQ(items(l), V{});
    PathNode* n2 = path_list_append(l, item(2));
    // A null reference node means opposite ends for the two calls: insert_after puts the element
    // at the head, insert_before at the tail.
    path_list_insert_after(l, nullptr, item(0));   // at the head
    path_list_insert_before(l, n2, item(1));       // before 2
    path_list_insert_before(l, nullptr, item(4));  // appends
    // Taken before the next insertions, while 4 is still the last node; it then serves as the
    // reference for appending 5.
    PathNode* n4 = l->tail;
    path_list_insert_after(l, n2, item(3));  // between 2 and 4
    path_list_insert_after(l, n4, item(5));  // new tail
    // The flag picks the end: true puts 9 before 0, false puts 8 after 5.
    path_list_push(l, item(9), true);
    path_list_push(l, item(8), false);
    EXPECT_EQ(items(l), (V{9, 0, 1, 2, 3, 4, 5, 8}));
    EXPECT_EQ(*static_cast<int*>(path_list_first_data(l)), 9);
    EXPECT_EQ(*static_cast<int*>(path_node_next_data(l->head)), 0);
    EXPECT_EQ(path_node_next_data(l->tail), nullptr);
    path_list_delete(l);
}

TEST(PathList, RemovalAtHeadTailAndMiddle)
{
    PathList* l = list_of({1, 2, 3, 4});
    path_list_remove_node(l, l->head->next);  // 2
    EXPECT_EQ(items(l), (V{1, 3, 4}));
    path_list_remove_node(l, l->head);
    EXPECT_EQ(items(l), (V{3, 4}));
    path_list_remove_node(l, l->tail);
    EXPECT_EQ(items(l), (V{3}));
    // Here head and tail are the same node, so both ends must become null in one removal.
    path_list_remove_node(l, l->head);  // the only node
    EXPECT_EQ(l->head, nullptr);
    EXPECT_EQ(l->tail, nullptr);
    EXPECT_EQ(l->count, 0);
    path_list_pop_head(l);  // empty: nothing
    path_list_pop_tail(l);
    EXPECT_EQ(items(l), V{});
    path_list_delete(l);
}

TEST(PathList, RemoveDataTakesOnlyTheFirstMatch)
{
    // All three 1s are the same pointer, so the match is decided by position: the head goes and
    // the two later ones stay. The result is 1 for a removal and 0 when nothing matched.
    PathList* l = list_of({1, 2, 1, 3, 1});
    EXPECT_EQ(path_list_find(l, item(1)), l->head);
    EXPECT_EQ(path_list_remove_data(l, item(1)), 1);
    EXPECT_EQ(items(l), (V{2, 1, 3, 1}));
    EXPECT_EQ(path_list_remove_data(l, item(7)), 0);
    EXPECT_EQ(path_list_find(l, item(7)), nullptr);
    path_list_delete(l);
}

TEST(PathList, MoveToFront)
{
    PathList* l = list_of({1, 2, 3});
    path_list_move_to_front(l, l->tail);
    EXPECT_EQ(items(l), (V{3, 1, 2}));
    // The list is {3, 1, 2} at this point, so the node moved from the middle is 1.
    path_list_move_to_front(l, l->head->next);
    EXPECT_EQ(items(l), (V{1, 3, 2}));
    path_list_move_to_front(l, l->head);  // already the head
    EXPECT_EQ(items(l), (V{1, 3, 2}));
    path_list_delete(l);
}

TEST(PathList, MoveNodeRelinksWithoutCopying)
{
    PathList* from = list_of({1, 2, 3});
    PathList* to = list_of({9});
    PathNode* middle = from->head->next;
    // The node is unlinked from one list and appended to the other. Both counts change, and the
    // pointer held in middle stays valid because no node is allocated or freed.
    path_list_move_node(from, middle, to);  // from the middle
    EXPECT_EQ(items(from), (V{1, 3}));
    EXPECT_EQ(items(to), (V{9, 2}));
    EXPECT_EQ(to->tail, middle);                // the same node, now at the tail
    path_list_move_node(from, from->head, to);  // the head
    // After the head has moved, from holds just 3, so this tail is also the head and the source
    // must end up empty.
    path_list_move_node(from, from->tail, to);  // the last one
    EXPECT_EQ(items(from), V{});
    EXPECT_EQ(from->head, nullptr);
    EXPECT_EQ(from->tail, nullptr);
    EXPECT_EQ(items(to), (V{9, 2, 1, 3}));
    PathList* empty = path_list_new();
    path_list_move_node(to, to->head, empty);  // into an empty list
    EXPECT_EQ(items(empty), V{9});
    EXPECT_EQ(items(to), (V{2, 1, 3}));
    path_list_delete(from);
    path_list_delete(to);
    path_list_delete(empty);
}

TEST(PathList, MoveNodeToHeadOrTail)
{
    // Which node of {1, 2, 3} moves (0 head, 1 middle, 2 tail), into {8, 9}
    // or an empty list, at the head or the tail.
    struct Case {
        const char* name;
        int which;
        bool empty_target;
        bool at_head;
        V from;
        V to;
    };
    const Case cases[] = {
        {"head to head", 0, false, true, {2, 3}, {1, 8, 9}},
        {"middle to head", 1, false, true, {1, 3}, {2, 8, 9}},
        {"tail to head", 2, false, true, {1, 2}, {3, 8, 9}},
        {"middle to tail", 1, false, false, {1, 3}, {8, 9, 2}},
        {"tail to tail", 2, false, false, {1, 2}, {8, 9, 3}},
        {"head to the head of an empty list", 0, true, true, {2, 3}, {1}},
        {"tail to the tail of an empty list", 2, true, false, {1, 2}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathList* from = list_of({1, 2, 3});
        PathList* to = c.empty_target ? path_list_new() : list_of({8, 9});
        PathNode* node = from->head;
        // Steps from the head to the chosen node: which = 2 ends on the tail of {1, 2, 3}.
        for (int i = 0; i < c.which; ++i)
            node = node->next;
        path_list_move_node_to(from, node, to, c.at_head);
        EXPECT_EQ(items(from), c.from);
        EXPECT_EQ(items(to), c.to);
        EXPECT_EQ(c.at_head ? to->head : to->tail, node);  // the same node
        path_list_delete(from);
        path_list_delete(to);
    }
}

TEST(PathList, ConcatWithEmptyLists)
{
    struct Case {
        std::initializer_list<int> a, b;
        V expected;
    };
    const Case cases[] = {
        {{1, 2}, {3, 4}, {1, 2, 3, 4}},
        {{}, {3, 4}, {3, 4}},
        {{1, 2}, {}, {1, 2}},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        PathList* a = list_of(c.a);
        PathList* b = list_of(c.b);
        // The nodes of b move to the end of a, and a itself is returned. b stays a valid empty
        // list that still needs its own delete.
        EXPECT_EQ(path_list_concat(a, b), a);
        EXPECT_EQ(items(a), c.expected);
        EXPECT_EQ(items(b), V{});
        // The emptied list can be filled again.
        path_list_append(b, item(7));
        EXPECT_EQ(items(b), V{7});
        path_list_delete(a);
        path_list_delete(b);
    }
    PathList* a = list_of({1});
    EXPECT_EQ(path_list_concat(a, nullptr), a);
    EXPECT_EQ(items(a), V{1});
    path_list_delete(a);
}

TEST(PathList, Reverse)
{
    PathList* one = list_of({5});
    path_list_reverse(one);
    EXPECT_EQ(items(one), V{5});
    path_list_delete(one);

    PathList* l = list_of({1, 2, 3, 4});
    path_list_reverse(l);
    EXPECT_EQ(items(l), (V{4, 3, 2, 1}));
    path_list_reverse(l);
    EXPECT_EQ(items(l), (V{1, 2, 3, 4}));
    path_list_delete(l);
}

TEST(PathList, SortIsStableBubbleSort)
{
    // Items 1 and 6 compare equal (same value modulo 5) and keep their order.
    auto less = [](void* a, void* b) { return *static_cast<int*>(a) % 5 <= *static_cast<int*>(b) % 5; };
    // The comparison answers whether a may stay in front of b, so it must be true for equal keys.
    // The keys here are 3, 1, 0, 4, 1, 2; with a strict < the equal items 6 and 1 would count as
    // out of order.
    PathList* l = list_of({3, 6, 0, 4, 1, 2});
    path_list_sort(l, less);
    EXPECT_EQ(items(l), (V{0, 6, 1, 2, 3, 4}));
    path_list_delete(l);

    // Static, because a lambda that becomes a plain function pointer cannot capture a local. It is
    // reset separately, since a static keeps its value if the test is repeated in one process.
    static int calls;
    calls = 0;
    PathList* s = list_of({4, 1, 3});
    path_list_sort(s, [](void*, void*) {
        ++calls;
        return true;
    });
    EXPECT_EQ(items(s), (V{4, 1, 3}));
    EXPECT_EQ(calls, 2);  // one pass over two pairs, then it stops
    path_list_delete(s);

    int descending = 1;
    PathList* e = list_of({2, 9, 5});
    path_list_sort_ex(
        e,
        [](void* a, void* b, void* user) {
            const int x = *static_cast<int*>(a), y = *static_cast<int*>(b);
            // The context pointer selects the direction at run time; both branches include
            // equality for the same reason as in the first sort.
            return *static_cast<int*>(user) ? x >= y : x <= y;
        },
        &descending);
    EXPECT_EQ(items(e), (V{9, 5, 2}));
    path_list_delete(e);
}

TEST(PathList, ForEachMapClearAndFree)
{
    PathList* l = list_of({1, 2, 3});
    path_list_append(l, nullptr);
    static int sum;
    sum = 0;
    // The null element counts as 100, so 1 + 2 + 3 + 100 = 106 shows that it was visited as well.
    path_list_for_each(l, [](void* d) { sum += d ? *static_cast<int*>(d) : 100; });
    EXPECT_EQ(sum, 106);

    // The result is a new list with its own nodes, and l stays as it was. Element 1 maps to
    // item(6), and the null passes through as null.
    PathList* m = path_list_map(l, [](void* d) -> void* { return d ? item(*static_cast<int*>(d) + 5) : nullptr; });
    EXPECT_EQ(items(m), (V{6, 7, 8, -1}));
    path_list_delete(m);

    // Null elements are handed to the destructor as null.
    static std::vector<int> seen;
    seen.clear();
    // This releases the list too, after handing its elements over in list order, so l must not be
    // used afterwards.
    path_list_free(l, [](void* d) { seen.push_back(d ? *static_cast<int*>(d) : -1); });
    EXPECT_EQ(seen, (V{1, 2, 3, -1}));

    PathList* c = list_of({1, 2});
    // Clearing drops the nodes but keeps the list object, which is why the append below may use
    // it.
    path_list_clear(c);
    EXPECT_EQ(items(c), V{});
    path_list_append(c, item(4));
    EXPECT_EQ(items(c), V{4});
    // The smart pointer takes over the list and releases it at the end of the scope, so a
    // path_list_delete here would free it twice.
    PathListPtr owned(c);
}
