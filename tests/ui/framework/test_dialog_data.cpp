// The check tree through keys and mouse, the one-byte and 16-bit data exchange, and
// the fillers of fixed choice lists.

#include "ui/framework/CCheckTreeCtrl.h"
#include "ui/framework/CContextDialog.h"
#include "ui/framework/DialogData.h"

#include "platform/gdi/DibSection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds group > sub-group > part plus a separate top-level item, so a check on the group has two
// levels to reach and one item to leave alone. The tree owns the items; the raw pointers dangle
// once it is cleared.
struct Parts {
    CCheckTreeCtrl tree;
    QTreeWidgetItem* group = nullptr;
    QTreeWidgetItem* sub = nullptr;
    QTreeWidgetItem* part = nullptr;
    QTreeWidgetItem* other = nullptr;

    Parts()
    {
        group = tree.AddItem(nullptr, "group", 1, false);
        sub = tree.AddItem(group, "sub-group", 15, true);
        part = tree.AddItem(sub, "part", 4242, true);
        other = tree.AddItem(nullptr, "other", 2, false);
        tree.expandAll();
        tree.resize(300, 200);
        tree.show();
    }
};

}  // namespace

TEST(CheckTree, SpaceOnAGroupChecksEveryPartBelowAndTellsTheOwner)
{
    Parts p;
    // Attached after the tree is filled, so the count starts at zero and covers only the steps
    // below.
    QSignalSpy changed(&p.tree, &CCheckTreeCtrl::ChecksChanged);
    p.tree.setCurrentItem(p.group);
    // The current item decides what the key acts on. Three items change, yet the owner gets one
    // signal.
    QTest::keyClick(p.tree.viewport(), Qt::Key_Space);
    EXPECT_TRUE(CCheckTreeCtrl::IsChecked(p.group));
    EXPECT_TRUE(CCheckTreeCtrl::IsChecked(p.sub));
    EXPECT_TRUE(CCheckTreeCtrl::IsChecked(p.part));
    EXPECT_FALSE(CCheckTreeCtrl::IsChecked(p.other));
    EXPECT_EQ(changed.count(), 1);

    // Unchecking one part leaves its groups checked.
    p.tree.setCurrentItem(p.part);
    QTest::keyClick(p.tree.viewport(), Qt::Key_Space);
    EXPECT_FALSE(CCheckTreeCtrl::IsChecked(p.part));
    EXPECT_TRUE(CCheckTreeCtrl::IsChecked(p.sub));
    EXPECT_EQ(changed.count(), 2);

    p.tree.SetCheckAll(false);
    EXPECT_FALSE(CCheckTreeCtrl::IsChecked(p.sub));
    EXPECT_EQ(changed.count(), 2);  // the owner's own changes are not reported
}

TEST(CheckTree, ClearingResetsOnlyTheOwnersHandles)
{
    Parts p;
    ASSERT_EQ(p.tree.RememberedItems().size(), 2u);
    // Seen just before deletion: the handle above the limit is reset, 15 kept.
    std::vector<int> seen;
    // The handle sits in column 0 under Qt::UserRole. The part's 4242 becomes 0 and is the single
    // change recorded; the sub-group's 15 causes none.
    QObject::connect(&p.tree, &QTreeWidget::itemChanged,
                     [&](QTreeWidgetItem* item, int) { seen.push_back(item->data(0, Qt::UserRole).toInt()); });
    p.tree.ClearItems();
    EXPECT_EQ(seen, (std::vector<int>{0}));
    EXPECT_EQ(p.tree.topLevelItemCount(), 0);
    EXPECT_TRUE(p.tree.RememberedItems().empty());
}

TEST(DialogData, OneByteAndShortValues)
{
    QCheckBox box;
    box.setTristate(true);
    // Loading (first argument false) takes a nonzero byte such as 7 as checked; saving normalises
    // to 1 or 0.
    uint8_t flag = 7;
    DDX_CheckBool(false, &box, flag);
    EXPECT_TRUE(box.isChecked());
    // The half-checked state is saved as 1, not as a third value.
    box.setCheckState(Qt::PartiallyChecked);
    DDX_CheckBool(true, &box, flag);
    EXPECT_EQ(flag, 1);
    box.setCheckState(Qt::Unchecked);
    DDX_CheckBool(true, &box, flag);
    EXPECT_EQ(flag, 0);

    QWidget parent;
    // Buttons under one parent exclude each other, so clicking a releases c. The parent is
    // declared first and so destroyed last, after the stack buttons have detached from it.
    QRadioButton a(&parent), b(&parent), c(&parent);
    const QList<QAbstractButton*> group{&a, &b, &c};
    // The value is the zero-based position in the list: 2 selects c, and a click on a saves 0.
    int16_t radio = 2;
    DDX_RadioShort(false, group, radio);
    EXPECT_TRUE(c.isChecked());
    parent.show();
    QTest::mouseClick(&a, Qt::LeftButton);
    DDX_RadioShort(true, group, radio);
    EXPECT_EQ(radio, 0);

    QComboBox combo;
    combo.addItems({"x", "y"});
    int16_t index = 1;
    DDX_CBIndexShort(false, &combo, index);
    EXPECT_EQ(combo.currentText(), "y");
    // A combo without a selection is saved as -1, replacing the earlier 1.
    combo.setCurrentIndex(-1);
    DDX_CBIndexShort(true, &combo, index);
    EXPECT_EQ(index, -1);
}

TEST(DialogData, FillersPutTheirTextsWithTheirPositions)
{
    CContextDialog dialog;
    auto* combo = new QComboBox(&dialog);
    // The fillers find the combo by this number, so it must be set before the first fill.
    CContextDialog::SetControlId(combo, 1200);
    // A leftover entry shows that filling replaces: appending would give a count of 4, not 3.
    combo->addItem("old");
    FillComboNeverAskAlways(&dialog, 1200);
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(1), "Ask");
    EXPECT_EQ(combo->itemData(2).toInt(), 2);
    EXPECT_EQ(combo->currentIndex(), -1);
    // Refilling starts again from the top: position 3 holds N.4, where appending to the three old
    // entries would put N.1.
    FillComboReferenceHoles(&dialog, 1200);
    EXPECT_EQ(combo->itemText(3), "Reference Hole N.4");
    FillComboSides(&dialog, 4321);  // no such box: nothing happens
    EXPECT_EQ(ResetDialogCombo(&dialog, 4321), nullptr);
}

TEST(DialogData, OffScreenBitmapTakesTheDevicesDepth)
{
    const QImage screen(8, 8, QImage::Format_RGB32);
    // Starts at 2 x 2 and 8 bits, so neither the size nor the depth expected below can be left
    // over from before.
    std::unique_ptr<CDibSection> bitmap = CreateDibSection(2, 2, 8);
    ASSERT_TRUE(CreateDCBitmap(bitmap, screen, 40, 30));
    EXPECT_EQ(bitmap->Width(), 40);
    EXPECT_EQ(bitmap->Height(), 30);
    EXPECT_EQ(bitmap->header.biBitCount, 32);
    const QImage mono(8, 8, QImage::Format_Mono);
    ASSERT_TRUE(CreateDCBitmap(bitmap, mono, 16, 16));
    EXPECT_EQ(bitmap->header.biBitCount, 1);
}
