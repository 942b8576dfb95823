// The placing tools' undo history: depth, the dropped oldest state, undo and
// redo of transforms, and what a new state or a smaller depth clears.

#include "mesh/CStlUndoHistory.h"

#include <gtest/gtest.h>

namespace {

CTransform3D Moved(double dx)
{
    CTransform3D t;
    t.Translate(dx, 0, 0, 0);
    return t;
}

}  // namespace

TEST(StlUndoHistory, DepthKeepsCurrentPlusDepthStates)
{
    CStlUndoHistory history(10);
    for (int i = 0; i < 11; ++i) {
        const CTransform3D t = Moved(i);
        history.PushTransform(&t);
    }
    EXPECT_EQ(history.UndoCount(), 11u);
    EXPECT_FALSE(history.Truncated());
    const CTransform3D twelfth = Moved(11);
    history.PushTransform(&twelfth);
    EXPECT_EQ(history.UndoCount(), 11u);
    EXPECT_TRUE(history.Truncated());
    // Ten steps back reach state 1: state 0 was dropped.
    CTransform3D target;
    for (int i = 0; i < 20; ++i)
        history.Undo(target);
    EXPECT_DOUBLE_EQ(target.m[0][3], 1.0);
    EXPECT_FALSE(history.CanUndo());
}

TEST(StlUndoHistory, UndoRedoAndNewStates)
{
    CStlUndoHistory history(50);
    history.PushTransform(nullptr);
    EXPECT_FALSE(history.CanUndo());
    CTransform3D target = Moved(7);
    history.Undo(target);  // a single state: nothing changes
    EXPECT_DOUBLE_EQ(target.m[0][3], 7.0);

    for (double dx : {1.0, 2.0, 3.0}) {
        const CTransform3D t = Moved(dx);
        history.PushTransform(&t);
    }
    history.Undo(target);
    EXPECT_DOUBLE_EQ(target.m[0][3], 2.0);
    history.Undo(target);
    EXPECT_DOUBLE_EQ(target.m[0][3], 1.0);
    ASSERT_TRUE(history.CanRedo());
    history.Redo(target);
    EXPECT_DOUBLE_EQ(target.m[0][3], 2.0);
    history.Undo(target);  // redo then undo: back where it was
    EXPECT_DOUBLE_EQ(target.m[0][3], 1.0);
    EXPECT_EQ(history.RedoCount(), 2u);

    const CTransform3D other = Moved(9);
    history.PushTransform(&other);
    EXPECT_FALSE(history.CanRedo());
    history.Undo(target);
    EXPECT_DOUBLE_EQ(target.m[0][3], 1.0);
}

TEST(StlUndoHistory, SmallerDepthClearsLargerKeeps)
{
    CStlUndoHistory history(10);
    history.PushTransform(nullptr);
    history.PushTransform(nullptr);
    history.SetDepth(50);
    EXPECT_EQ(history.UndoCount(), 2u);
    history.SetDepth(5);
    EXPECT_EQ(history.UndoCount(), 0u);
    EXPECT_EQ(history.Depth(), 5);
    history.PushTransform(nullptr);
    history.Clear();
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
}
