// The object properties tree: rows filed under keys, the program's category
// colours, and a user's edit found again by its property code.

#include "ui/framework/CObjectPropertiesTree.h"
#include "ui/framework/PropertyTreeEditors.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Treats the grid as an index of keys laid over an ordinary tree of rows. Each row is handed over
// in a unique_ptr, and the raw pointer that comes back serves for lookups in both directions, from
// key to row and from row to key. The second test puts that index to work: a click and typed keys
// pass through the shown widgets, and the notify callback turns the committed row back into its
// code.
TEST(CPropertyGridWnd, RowsAreFoundByTheirKeys)
{
    CPropertyGridWnd grid;
    EXPECT_FALSE(grid.Style() & CPropertyTreeCtrl::kFaceMargin);
    CPropertyTreeItem* geometry = grid.AddCategory("Geometry");
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->bandColour, QColor(0, 90, 132));
    EXPECT_EQ(geometry->categoryLabelColour, QColor(255, 255, 255));
    EXPECT_EQ(geometry->GetLabelText(), "Geometry");

    CPropertyTreeItem* twelve =
        grid.AddItem(std::make_unique<CPropertyTreeItem>(), geometry, 12, "Length", "Its length");
    CPropertyTreeItem* plain = grid.AddItem(std::make_unique<CPropertyTreeItem>(), geometry, std::nullopt, "Note");
    CPropertyTreeItem* named = grid.AddItem(std::make_unique<CPropertyTreeItem>(), geometry, std::string("layer"));
    EXPECT_EQ(grid.FindItem(12), twelve);
    // Numbers and text share one key space: 12 is filed as "12", so both forms find the same row.
    EXPECT_EQ(grid.FindItem("12"), twelve);
    EXPECT_EQ(twelve->GetInfoText(), "Its length");
    EXPECT_EQ(grid.GetItemId(twelve), 12);
    EXPECT_EQ(grid.GetItemKey(twelve), "12");
    EXPECT_EQ(grid.GetItemId(plain), -1);
    EXPECT_EQ(grid.GetItemKey(plain), "");
    EXPECT_EQ(grid.FindItem("layer"), named);
    EXPECT_EQ(grid.FindItem(13), nullptr);

    // A second row under a used key takes the key; the first stays in the tree.
    CPropertyTreeItem* again = grid.AddItem(std::make_unique<CPropertyTreeItem>(), geometry, 12, "Length again");
    EXPECT_EQ(grid.FindItem(12), again);
    EXPECT_EQ(twelve->GetParent(), geometry);
    // The displaced row loses the way back as well and answers -1, like a row added without a key,
    // so no two rows claim 12.
    EXPECT_EQ(grid.GetItemId(twelve), -1);

    // A row deleted from the tree is no longer found.
    grid.DeleteItem(again);
    EXPECT_EQ(grid.FindItem(12), nullptr);
    grid.DeleteAll();
    EXPECT_EQ(grid.FindItem("layer"), nullptr);
    EXPECT_EQ(grid.GetItemId(named), -1);
}

TEST(CPropertyGridWnd, AnEditCommittedByTheUserIsReportedWithItsCode)
{
    CPropertyGridWnd grid(CPropertyTreeCtrl::kDescriptionPane);
    grid.resize(320, 300);
    long committedCode = 0;
    grid.SetNotify(true, [&](PropertyTreeNotify code, CPropertyTreeItem* item) {
        if (code == PropertyTreeNotify::Committed)
            committedCode = grid.GetItemId(item);
        return 0;
    });
    CPropertyTreeItem* category = grid.AddCategory("Size");
    auto* height = grid.Add(std::make_unique<CPropertyEditItem>(), category, 31, "Height");
    ASSERT_NE(height, nullptr);
    height->CreateEditWnd(PropertyEditFlags::kReal);
    height->SetValue(10.0, 2);
    // The click below is aimed at the row's ValueRect, so the category has to be open and the grid
    // shown and laid out first.
    category->Expand(true);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.Relayout();
    QTest::mouseClick(grid.ListView()->viewport(), Qt::LeftButton, {}, height->ValueRect().center());
    ASSERT_TRUE(height->Edit()->isVisible());
    // The typed text has to replace the 10 set earlier, not join it. 25.5 is exact in binary, so
    // the comparison needs no tolerance.
    QTest::keyClicks(height->Edit(), "25.5");
    QTest::keyClick(height->Edit(), Qt::Key_Return);
    EXPECT_EQ(committedCode, 31);
    EXPECT_EQ(static_cast<CPropertyEditItem*>(grid.FindItem(31))->GetReal(), 25.5);
}

}  // namespace
