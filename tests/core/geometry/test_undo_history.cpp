#include "core/geometry/CUndoHistory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

CPointList ListOf(std::initializer_list<double> xs)
{
    CPointList list;
    for (double x : xs)
        list.AddPoint(x, -x);
    return list;
}

std::vector<double> Xs(const CPointList& list)
{
    std::vector<double> xs;
    for (const auto& p : list)
        xs.push_back(p->x);
    return xs;
}

// A stand-in for the curve collection: a vector of values; an empty one is not
// worth a step for kind 1.
struct FakeCollectionTraits {
    using Object = std::vector<int>;
    using Snapshot = std::vector<int>;
    static bool Accepts(int32_t kind, const Object& object) { return !(kind == 1 && object.empty()); }
    static std::unique_ptr<Snapshot> Store(int32_t kind, int32_t, const Object& object)
    {
        return kind == 1 ? std::make_unique<Snapshot>(object) : nullptr;
    }
    static void Restore(int32_t, int32_t, const Snapshot& snapshot, Object& object) { object = snapshot; }
};

// A stand-in for an array snapshot that needs the element count.
struct FakeArrayTraits {
    using Object = std::vector<int>;
    using Snapshot = std::vector<int>;
    static bool Accepts(int32_t, const Object&) { return true; }
    static std::unique_ptr<Snapshot> Store(int32_t, int32_t count, const Object& object)
    {
        return std::make_unique<Snapshot>(object.begin(), object.begin() + count);
    }
    static void Restore(int32_t, int32_t count, const Snapshot& snapshot, Object& object)
    {
        std::copy(snapshot.begin(), snapshot.begin() + count, object.begin());
    }
};

}  // namespace

TEST(UndoHistory, FreshPushUndoRedoAndRedoCleared)
{
    CUndoHistory h(50);
    EXPECT_FALSE(h.UndoCanUndo());
    EXPECT_FALSE(h.UndoCanRedo());
    CPointList a1 = ListOf({1, 2}), b1 = ListOf({3});
    CPointList a2 = ListOf({4}), b2 = ListOf({5, 6, 7});
    h.Push(1, &a1, &b1);
    EXPECT_FALSE(h.UndoCanUndo());  // the base state alone
    h.Push(1, &a2, &b2);
    EXPECT_TRUE(h.UndoCanUndo());

    CPointList a, b;
    ASSERT_TRUE(h.Undo(&a, &b));
    EXPECT_EQ(Xs(a), (std::vector<double>{1, 2}));
    EXPECT_EQ(Xs(b), (std::vector<double>{3}));
    EXPECT_TRUE(h.UndoCanRedo());
    EXPECT_FALSE(h.Undo(&a, &b));

    ASSERT_TRUE(h.Redo(&a, &b));
    EXPECT_EQ(Xs(a), (std::vector<double>{4}));
    EXPECT_EQ(Xs(b), (std::vector<double>{5, 6, 7}));
    EXPECT_FALSE(h.Redo(&a, &b));

    ASSERT_TRUE(h.Undo(&a, &b));
    h.Push(1, &a2, &b2);
    EXPECT_FALSE(h.UndoCanRedo());
    EXPECT_EQ(h.RedoCount(), 0u);
}

TEST(UndoHistory, DepthFiftyKeepsFiftyUndos)
{
    CUndoHistory h(50);
    for (int i = 0; i < 60; ++i) {
        CPointList a = ListOf({double(i)}), b = ListOf({});
        h.Push(1, &a, &b);
    }
    EXPECT_EQ(h.UndoCount(), 51u);
    CPointList a, b;
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(h.Undo(&a, &b)) << i;
        EXPECT_EQ(Xs(a), (std::vector<double>{double(58 - i)}));
    }
    EXPECT_FALSE(h.Undo(&a, &b));
    // Redo does not trim below the limit either.
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(h.Redo(&a, &b));
    EXPECT_EQ(Xs(a), (std::vector<double>{59}));
    EXPECT_EQ(h.UndoCount(), 51u);
}

TEST(UndoHistory, DepthChangesMarkersAndMissingLists)
{
    CUndoHistory h(50);
    CPointList a1 = ListOf({1}), b1 = ListOf({2});
    h.Push(1, &a1, &b1);
    h.Push(1, &a1, &b1);
    h.SetDepth(60);  // raising keeps the history
    EXPECT_EQ(h.UndoCount(), 2u);
    h.SetDepth(10);  // lowering clears it
    EXPECT_EQ(h.UndoCount(), 0u);
    EXPECT_EQ(h.GetDepth(), 10);

    // Undoing to a marker record moves the records and restores nothing.
    h.Push(2, &a1, &b1);
    h.Push(1, &a1, &b1);
    CPointList a = ListOf({9}), b = ListOf({9});
    ASSERT_TRUE(h.Undo(&a, &b));
    EXPECT_EQ(Xs(a), (std::vector<double>{9}));
    EXPECT_TRUE(h.UndoCanRedo());

    // A kind-1 push without its second list keeps what it was given and
    // restores nothing rather than half a state.
    h.UndoClear();
    h.Push(1, &a1, nullptr);
    h.Push(1, &a1, &b1);
    ASSERT_TRUE(h.Undo(&a, &b));
    EXPECT_EQ(Xs(a), (std::vector<double>{9}));
    // Null targets are not written.
    ASSERT_TRUE(h.Redo(nullptr, nullptr));

    // Depth 0 keeps the current state only.
    CUndoHistory none(0);
    none.Push(1, &a1, &b1);
    none.Push(1, &a1, &b1);
    EXPECT_EQ(none.UndoCount(), 1u);
    EXPECT_FALSE(none.UndoCanUndo());
}

TEST(UndoHistory, SnapshotHistoryOfCollections)
{
    CSnapshotUndoHistory<FakeCollectionTraits> h(50);
    std::vector<int> empty;
    h.Push(1, empty);  // an empty collection is no step
    EXPECT_EQ(h.UndoCount(), 0u);

    std::vector<int> c{1, 2};
    h.Reset(1, c);
    EXPECT_FALSE(h.CanUndo());
    c.push_back(3);
    h.Push(1, c);
    std::vector<int> target{7};
    ASSERT_TRUE(h.Undo(target));
    EXPECT_EQ(target, (std::vector<int>{1, 2}));
    ASSERT_TRUE(h.Redo(target));
    EXPECT_EQ(target, (std::vector<int>{1, 2, 3}));

    // Reset drops everything before the new base state.
    h.Reset(1, c);
    EXPECT_EQ(h.UndoCount(), 1u);
    EXPECT_FALSE(h.CanRedo());

    // Records keep the element count of their push.
    CSnapshotUndoHistory<FakeArrayTraits> arrays(50);
    std::vector<int> parts{1, 2, 3};
    arrays.Reset(3, parts, 2);
    EXPECT_EQ(arrays.GetElementCount(), 2);
    parts = {4, 5, 6};
    arrays.Push(3, parts);
    parts = {0, 0, 9};
    ASSERT_TRUE(arrays.Undo(parts));
    EXPECT_EQ(parts, (std::vector<int>{1, 2, 9}));
}
