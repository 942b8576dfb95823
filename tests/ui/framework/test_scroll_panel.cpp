// The scrollable panel: default sizes and bar plans in tables, then the
// widget over a placeholder, its bars, scrolling, painting and the focus it
// takes on hover.

#include "ui/framework/CScrollPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(ScrollPanelRules, DefaultSizesAndBarPlans)
{
    // By default a page is a tenth of the total and a line a tenth of the page, on each axis by
    // itself.
    EXPECT_EQ(DefaultScrollPage({1000, 500}, {}), (ScrollExtent{100, 50}));
    EXPECT_EQ(DefaultScrollLine({100, 50}, {}), (ScrollExtent{10, 5}));
    // Zero asks for the default on that axis only: 300 is kept, while the height still becomes 500
    // / 10 = 50.
    EXPECT_EQ(DefaultScrollPage({1000, 500}, {300, 0}), (ScrollExtent{300, 50}));
    EXPECT_EQ(DefaultScrollLine({100, 50}, {7, 0}), (ScrollExtent{7, 5}));

    // One bar can force the other. For {300, 190} the horizontal bar leaves 200 - 17 = 183 of the
    // height, and 190 no longer fits, so the vertical bar comes too and the ranges are 300 - 183 =
    // 117 and 190 - 183 = 7. A height of 100 still fits in 183, so there the range stays 300 - 200
    // = 100.
    struct Case {
        const char* name;
        ScrollExtent total, client;
        bool horizontal, vertical;
        int rangeX, rangeY;
    } cases[] = {
        {"smaller than the client", {100, 100}, {200, 200}, false, false, 0, 0},
        {"wider, much lower", {300, 100}, {200, 200}, true, false, 100, 0},
        {"wider, slightly lower: the bar's height overflows", {300, 190}, {200, 200}, true, true, 117, 7},
        {"taller, slightly narrower", {190, 300}, {200, 200}, true, true, 7, 117},
        {"taller, much narrower", {100, 300}, {200, 200}, false, true, 0, 100},
        {"both larger", {400, 400}, {200, 200}, true, true, 217, 217},
    };
    for (const Case& c : cases) {
        // The bar sizes are passed in as 17, so the expected ranges do not depend on the style in
        // use.
        const ScrollBarPlan plan = PlanScrollBars(c.total, c.client, 17, 17);
        EXPECT_EQ(plan.horizontal, c.horizontal) << c.name;
        EXPECT_EQ(plan.vertical, c.vertical) << c.name;
        EXPECT_EQ(plan.rangeX, c.rangeX) << c.name;
        EXPECT_EQ(plan.rangeY, c.rangeY) << c.name;
    }
}

// Paints a cross at content (500, 400) and takes the focus on hover.
class Canvas : public CScrollWnd {
public:
    using CScrollWnd::CScrollWnd;
    QPoint drawnOrigin;

protected:
    // Keeps where content point (0, 0) lands in the painter's coordinates, which is the scroll
    // position with its sign turned.
    void OnDraw(QPainter& painter) override { drawnOrigin = painter.transform().map(QPoint(0, 0)); }
    void mouseMoveEvent(QMouseEvent*) override { TakeFocusOnHover(); }
};

TEST(CScrollWnd, PlacedOnAPlaceholderScrollsWithinItsBars)
{
    QWidget dialog;
    dialog.resize(400, 300);
    auto* placeholder = new QWidget(&dialog);
    // PlaceOnControl looks the placeholder up by this object name.
    placeholder->setObjectName("Preview");
    placeholder->setGeometry(20, 30, 200, 150);
    auto* canvas = new Canvas(&dialog);
    canvas->setGeometry(1, 2, 10, 10);
    EXPECT_FALSE(canvas->PlaceOnControl("Missing"));
    EXPECT_EQ(canvas->geometry(), QRect(1, 2, 10, 10)) << "nothing moves";
    EXPECT_FALSE(Canvas().PlaceOnControl("Preview")) << "no parent";
    ASSERT_TRUE(canvas->PlaceOnControl("Preview"));
    EXPECT_EQ(canvas->geometry(), QRect(20, 30, 200, 150));
    const int bar = canvas->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, canvas);
    // Right after placing, the total is the client less one bar each way, so it fits and no bar is
    // shown. With bars of 17 that is 183 by 133.
    EXPECT_EQ(canvas->GetTotalSize(), (ScrollExtent{200 - bar, 150 - bar}));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_FALSE(canvas->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(canvas->verticalScrollBar()->isVisible());

    // Only the total is given, so page and line come from the default rules.
    canvas->SetScrollSizes({1000, 500});
    EXPECT_EQ(canvas->GetPageSize(), (ScrollExtent{100, 50}));
    EXPECT_EQ(canvas->GetLineSize(), (ScrollExtent{10, 5}));
    EXPECT_TRUE(canvas->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(canvas->verticalScrollBar()->isVisible());
    // Has to be worked out after the bars have appeared, because they make the viewport smaller
    // and the limit larger.
    const QPoint limit(1000 - canvas->viewport()->width(), 500 - canvas->viewport()->height());
    // The result tells whether the position changed, so the same kind of request at the end
    // returns false.
    EXPECT_TRUE(canvas->OnScroll(ScrollRequest::Bottom, ScrollRequest::Bottom));
    EXPECT_EQ(canvas->GetScrollPosition(), limit);
    EXPECT_FALSE(canvas->OnScroll(ScrollRequest::LineDown, ScrollRequest::LineDown)) << "past the end";
    // None leaves its axis alone; one line up takes 10 off x only.
    EXPECT_TRUE(canvas->OnScroll(ScrollRequest::LineUp, ScrollRequest::None));
    EXPECT_EQ(canvas->GetScrollPosition(), limit - QPoint(10, 0));
    // The third argument is the thumb's position, used here by the vertical axis, while Top sends
    // x back to 0.
    EXPECT_TRUE(canvas->OnScroll(ScrollRequest::Top, ScrollRequest::Thumb, 40));
    EXPECT_EQ(canvas->GetScrollPosition(), QPoint(0, 40));
    // Each axis is held to its own range: -5 becomes 0 and 100000 becomes the lower limit.
    canvas->ScrollToPosition(QPoint(-5, 100000));
    EXPECT_EQ(canvas->GetScrollPosition(), QPoint(0, limit.y()));
    canvas->repaint();
    EXPECT_EQ(canvas->drawnOrigin, QPoint(0, -limit.y())) << "drawing moves with the position";

    // A total that fits again drops the bars and the position.
    canvas->SetScrollSizes({50, 50});
    EXPECT_FALSE(canvas->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(canvas->verticalScrollBar()->isVisible());
    EXPECT_EQ(canvas->GetScrollPosition(), QPoint(0, 0));
}

TEST(CScrollWnd, HoverTakesTheFocusFromListsButNotFromFields)
{
    QWidget dialog;
    dialog.resize(400, 300);
    auto* field = new QLineEdit(&dialog);
    field->setGeometry(250, 10, 100, 24);
    auto* combo = new QComboBox(&dialog);
    combo->setGeometry(250, 50, 100, 24);
    auto* canvas = new Canvas(&dialog);
    canvas->setGeometry(10, 10, 200, 200);
    // Without tracking, Qt sends move events only while a button is held, and hovering would go
    // unnoticed.
    canvas->setMouseTracking(true);
    canvas->viewport()->setMouseTracking(true);
    canvas->setFocusPolicy(Qt::StrongFocus);
    dialog.show();
    // A widget has the focus only in the active window, so the checks below need this one active.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // A line edit keeps the keyboard, so hovering cannot interrupt typing; a combo box that is not
    // editable gives it up.
    const std::pair<QWidget*, bool> cases[] = {{field, false}, {combo, true}};
    for (const auto& [focused, taken] : cases) {
        focused->setFocus();
        ASSERT_TRUE(focused->hasFocus());
        // Two different points, so that at least one of them is a real change of position.
        QTest::mouseMove(canvas->viewport(), QPoint(50, 50));
        QTest::mouseMove(canvas->viewport(), QPoint(60, 60));
        EXPECT_EQ(canvas->hasFocus(), taken) << focused->metaObject()->className();
    }
}

}  // namespace
