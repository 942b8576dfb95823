// The font label, the link label and the splitter bar through mouse and calls.

#include "ui/framework/CContextDialog.h"
#include "ui/framework/LabelsAndSplitter.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// Drives two label widgets and a splitter bar through calls and simulated mouse input, then checks
// fonts, geometry and signals. The splitter's edge and position rules are first tested as free
// functions on plain numbers. SplitDialog then lays out two panes and a bar in a shown parent and
// logs the bar's signals in order. A drag test sets the orientation, registers panes by control id
// if it needs them, and presses, moves and releases at points given in parent coordinates.
TEST(FontStatic, StyleBitsOnlySwitchOnAndAlignmentIsAlwaysSet)
{
    CFontStatic label;
    label.SetFont("DejaVu Sans", 14, Qt::blue, CFontStatic::kBold | CFontStatic::kItalic | CFontStatic::kRight);
    EXPECT_TRUE(label.IsBold());
    EXPECT_EQ(label.TextAlignment(), Qt::AlignRight);
    // Alignment is worked out afresh from the bits of each call, unlike bold and italic. With
    // kRight missing here, the text falls back to the left.
    label.SetFontStyle(CFontStatic::kBold);
    EXPECT_TRUE(label.IsItalic());  // a clear bit leaves its style
    EXPECT_EQ(label.TextAlignment(), Qt::AlignLeft);
    // When both alignment bits are set, centring wins over right.
    label.SetFontStyle(CFontStatic::kCentred | CFontStatic::kRight | CFontStatic::kUnderline);
    EXPECT_EQ(label.TextAlignment(), Qt::AlignHCenter);
    EXPECT_TRUE(label.DescribedFont().underline());
    EXPECT_EQ(label.DescribedFont().pixelSize(), 14);
}

TEST(ColorLinkStatic, OnlyALinkReportsClicks)
{
    QWidget parent;
    auto* label = new CColorLinkStatic(&parent);
    label->SetText("www").SetTextColor(Qt::red).SetFontSize(12).SetFontName(QString(40, 'x'));
    label->setGeometry(0, 0, 100, 20);
    parent.show();
    EXPECT_EQ(label->text(), "www");
    EXPECT_EQ(label->TextColor(), QColor(Qt::red));
    EXPECT_EQ(label->font().family().size(), CColorLinkStatic::kMaxFaceLength);
    // The spy is attached before the label becomes a link, so one counter covers both clicks: it
    // stays at 0 after the first and reaches 1 after the second.
    QSignalSpy clicks(label, &CColorLinkStatic::clicked);
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 0);
    label->SetLink(true).SetLinkCursor(Qt::PointingHandCursor);
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
}

TEST(SplitterRules, EdgesThatFollowTheBar)
{
    using SO = SplitterOrientation;
    struct Case {
        bool before;
        int flags;
        SO orientation;
        bool first;
        bool second;
    };
    // The orientation decides which flag bits count. 0xC0 moves the move to the second edge for a
    // vertical bar, but a horizontal bar treats it like 0 and needs 0x30 for the same result.
    const Case cases[] = {
        {true, 0, SO::Vertical, true, false},      {true, 0xC0, SO::Vertical, false, true},
        {false, 0xC0, SO::Vertical, true, false},  {false, 0x40, SO::Vertical, true, true},
        {false, 0, SO::Vertical, false, true},     {true, 0x30, SO::Horizontal, false, true},
        {true, 0xC0, SO::Horizontal, true, false},
    };
    for (const Case& c : cases) {
        const SplitterEdges e = SplitterEdgesThatMove(c.before, c.flags, c.orientation);
        EXPECT_EQ(e.first, c.first) << c.flags;
        EXPECT_EQ(e.second, c.second) << c.flags;
    }
    // Both limits are exclusive: with limits 0 and 30, a first value of 0 or a second value of 30
    // is already refused.
    EXPECT_TRUE(SplitterPositionAllowed(10, 20, 0, 30));
    EXPECT_FALSE(SplitterPositionAllowed(0, 20, 0, 30));
    EXPECT_FALSE(SplitterPositionAllowed(10, 30, 0, 30));
    EXPECT_FALSE(SplitterPositionAllowed(0, 0, 0, -1));  // empty limits allow nothing
}

namespace {

struct SplitDialog {
    // Must stay the first member: members are initialised in declaration order, and the child
    // widgets below take its address. It also owns and deletes them.
    QWidget parent;
    QWidget* left = new QWidget(&parent);
    QWidget* right = new QWidget(&parent);
    CSplitterBar* bar = new CSplitterBar(&parent);
    std::vector<std::string> told;

    SplitDialog()
    {
        parent.resize(400, 200);
        // The panes leave a gap from x = 100 to 104, which the 5-pixel bar fills exactly.
        left->setGeometry(0, 0, 100, 100);
        right->setGeometry(105, 0, 100, 100);
        bar->setGeometry(100, 0, 5, 100);
        CContextDialog::SetControlId(left, 1001);
        CContextDialog::SetControlId(right, 1002);
        QObject::connect(bar, &CSplitterBar::DragStateChanged,
                         [this](bool on) { told.push_back(on ? "start" : "stop"); });
        QObject::connect(bar, &CSplitterBar::DragEnded, [this] { told.push_back("ended"); });
        QObject::connect(bar, &CSplitterBar::SplitMoved, [this](const QPoint&) { told.push_back("moved"); });
        parent.show();
    }
    // A mouse position given in the dialog's coordinates, as the bar sees it.
    QPoint AtParent(int x, int y) const { return bar->mapFromGlobal(parent.mapToGlobal(QPoint(x, y))); }
};

}  // namespace

TEST(SplitterBar, DragResizesBothSidesWithinItsLimits)
{
    SplitDialog d;
    d.bar->SetOrientation(SplitterOrientation::Vertical);
    // With both flags set, a pane keeps its outer edge and only the edge beside the bar moves.
    d.bar->AddLeftTopControl(1001, SplitterFlags::kLeft | SplitterFlags::kRight);
    d.bar->AddRightBottomControl(1002, SplitterFlags::kLeft | SplitterFlags::kRight);
    d.bar->AddRightBottomControl(4242, 0);  // no such control: skipped

    // The press lands 2 pixels inside the bar and that offset is kept. Moving from 102 to 122
    // shifts the bar from 100 to 120, widens the left pane to 120 and narrows the right one from
    // 100 to 80.
    QTest::mousePress(d.bar, Qt::LeftButton, {}, d.AtParent(102, 50));
    QTest::mouseMove(d.bar, d.AtParent(122, 50));
    EXPECT_EQ(d.bar->x(), 120);
    EXPECT_EQ(d.left->geometry(), QRect(0, 0, 120, 100));
    EXPECT_EQ(d.right->geometry(), QRect(125, 0, 80, 100));
    QTest::mouseMove(d.bar, d.AtParent(-50, 50));  // beyond the left limit: nothing moves
    EXPECT_EQ(d.bar->x(), 120);
    // The right pane ends at x = 204. A refused move leaves the bar at its last accepted place
    // instead of pushing it up to the limit.
    QTest::mouseMove(d.bar, d.AtParent(300, 50));  // beyond the right control's edge
    EXPECT_EQ(d.bar->x(), 120);
    EXPECT_EQ(d.right->geometry(), QRect(125, 0, 80, 100));
    QTest::mouseRelease(d.bar, Qt::LeftButton, {}, d.AtParent(300, 50));
    // SplitMoved comes once, after the release, and not for each mouse move.
    EXPECT_EQ(d.told, (std::vector<std::string>{"start", "stop", "ended", "moved"}));
}

TEST(SplitterBar, WithoutControlsOrLimitsItCannotBeDragged)
{
    SplitDialog d;
    d.bar->SetOrientation(SplitterOrientation::Vertical);
    QTest::mousePress(d.bar, Qt::LeftButton, {}, d.AtParent(102, 50));
    QTest::mouseMove(d.bar, d.AtParent(130, 50));
    QTest::mouseRelease(d.bar, Qt::LeftButton, {}, d.AtParent(130, 50));
    EXPECT_EQ(d.bar->x(), 100);
    EXPECT_TRUE(d.bar->DragLimits().isNull());
}

TEST(SplitterBar, HorizontalBarMovesUpAndDown)
{
    SplitDialog d;
    d.left->setGeometry(0, 0, 200, 100);
    d.right->setGeometry(0, 105, 200, 60);
    d.bar->setGeometry(0, 100, 200, 5);
    d.bar->SetOrientation(SplitterOrientation::Horizontal);
    d.bar->AddLeftTopControl(1001, SplitterFlags::kTop | SplitterFlags::kBottom);
    d.bar->AddRightBottomControl(1002, SplitterFlags::kTop | SplitterFlags::kBottom);
    QTest::mousePress(d.bar, Qt::LeftButton, {}, d.AtParent(50, 102));
    // Only the vertical part counts: y goes from 102 to 92, so the bar rises by 10 while the
    // change in x is ignored. The lower pane grows from 60 to 70 and keeps its bottom edge.
    QTest::mouseMove(d.bar, d.AtParent(80, 92));
    QTest::mouseRelease(d.bar, Qt::LeftButton, {}, d.AtParent(80, 92));
    EXPECT_EQ(d.bar->geometry(), QRect(0, 90, 200, 5));
    EXPECT_EQ(d.left->geometry(), QRect(0, 0, 200, 90));
    EXPECT_EQ(d.right->geometry(), QRect(0, 95, 200, 70));
    d.bar->UpdateDragLimits();
    EXPECT_EQ(d.bar->DragLimits().top(), 0);
    EXPECT_EQ(d.bar->DragLimits().bottom(), d.right->geometry().bottom());
}
