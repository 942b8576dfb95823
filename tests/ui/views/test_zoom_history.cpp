/*
 * Checks a history of view rectangles that keeps the newest entry at index 0 and holds at most
 * 101. Push refuses a view that nearly equals the newest one, and Previous uses the same tolerance
 * to drop the entry for the current view before it hands back the one behind it. Each test fills
 * its own history, so they can run in any order.
 */
#include "ui/views/CZoomHistory.h"

#include <gtest/gtest.h>

namespace {

// A view w wide and h high with its lower-left corner at (x, y).
CRect2D View(double x, double y, double w = 100, double h = 50)
{
    // The order is left, top, right, bottom with y pointing up: View(0, 0) becomes (0, 50, 100,
    // 0).
    return CRect2D(x, y + h, x + w, y);
}

}  // namespace

TEST(ZoomHistory, PushRecordsDifferentViewsOnly)
{
    CZoomHistory history;
    EXPECT_TRUE(history.IsEmpty());
    EXPECT_TRUE(history.Push(View(0, 0)));
    EXPECT_FALSE(history.Push(View(0, 0)));
    EXPECT_FALSE(history.Push(View(1, 0))) << "the same view";
    EXPECT_EQ(history.GetCount(), 1u);
    EXPECT_TRUE(history.Push(View(50, 0)));
    EXPECT_EQ(history.GetAt(0)->m_rect.left, 50) << "newest first";
    // Two entries occupy indexes 0 and 1; an index past the end gives null.
    EXPECT_EQ(history.GetAt(2), nullptr);
    history.RemoveAll();
    EXPECT_TRUE(history.IsEmpty());
}

TEST(ZoomHistory, KeepsTheNewest101)
{
    CZoomHistory history;
    // Steps of 100 are a full view width, so no push is taken for a repeat. Of the 150 views the
    // first 49 fall out, which leaves i = 149 (14900) at the head and i = 49 (4900) at the end.
    for (int i = 0; i < 150; ++i)
        ASSERT_TRUE(history.Push(View(i * 100.0, 0)));
    EXPECT_EQ(history.GetCount(), 101u);
    EXPECT_EQ(history.GetAt(0)->m_rect.left, 14900);
    EXPECT_EQ(history.GetAt(100)->m_rect.left, 4900) << "the oldest went first";
}

TEST(ZoomHistory, PreviousWalksBack)
{
    CZoomHistory history;
    history.Push(View(0, 0));
    history.Push(View(100, 0));
    history.Push(View(200, 0));

    // The view shows the newest entry: it is dropped and the one before comes back.
    CViewRect current(View(200, 0));
    CViewRect previous;
    ASSERT_TRUE(history.Previous(current, previous));
    EXPECT_EQ(previous.m_rect.left, 100);
    EXPECT_EQ(history.GetCount(), 2u) << "the answer stays at the head";

    current = previous;
    ASSERT_TRUE(history.Previous(current, previous));
    EXPECT_EQ(previous.m_rect.left, 0);
    EXPECT_EQ(history.GetCount(), 1u);

    // The only entry left is the current view itself. It is dropped, nothing lies behind it, and
    // the call returns false.
    current = previous;
    EXPECT_FALSE(history.Previous(current, previous));
    EXPECT_TRUE(history.IsEmpty());
}

TEST(ZoomHistory, PreviousWithOnlyTheCurrentViewEmptiesTheHistory)
{
    CZoomHistory history;
    history.Push(View(0, 0));
    CViewRect previous;
    // A shift of 0.5 is within the tolerance, so the entry still counts as the current view.
    EXPECT_FALSE(history.Previous(CViewRect(View(0.5, 0)), previous));
    EXPECT_TRUE(history.IsEmpty());
}

TEST(ZoomHistory, ViewsWhoseCornersDifferByUnderFivePercentAreOne)
{
    // Moved sideways by dx: left and right both differ by dx, against the larger side of 100.
    struct Case {
        double dx;
        bool same;
    };
    // The limit lies between 2.4 and 2.6 because left and right count together: 2.4 + 2.4 = 4.8
    // percent of 100 is still the same view, 2.6 + 2.6 = 5.2 percent is a new one.
    for (const Case c : {Case{2.0, true}, Case{2.4, true}, Case{2.6, false}, Case{3.0, false}}) {
        SCOPED_TRACE(c.dx);
        CZoomHistory history;
        history.Push(View(0, 0));
        EXPECT_EQ(history.Push(View(c.dx, 0)), !c.same);
        EXPECT_EQ(history.GetCount(), c.same ? 1u : 2u);
    }
}
