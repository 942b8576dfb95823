// The selectable-objects filter: groups of kinds checked by any of their
// bits, whole groups set on OK, print areas always selectable.

#include "ui/dialogs/CDialSelectionFilter.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Checks how a bit mask of selectable kinds turns into check boxes and back. SelectionFilterChecks
// and SelectionFilterMask are tried as plain functions first, then through CDialSelectionFilter,
// where buttons are clicked and Mask is read after closing. RowOf finds a row by its label, so the
// tests do not depend on the order of the rows.
std::size_t RowOf(const char* text)
{
    for (std::size_t i = 0; i < kSelectionFilterRows; ++i)
        if (std::string(SelectionFilterRows()[i].text) == text)
            return i;
    // One past the last row means that no label matched exactly.
    return kSelectionFilterRows;
}

TEST(SelectionFilter, GroupsAreCheckedByAnyBitAndSetWhole)
{
    struct Case {
        const char* name;
        int32_t mask;
        const char* row;
        bool checked;
    };
    const Case cases[] = {
        {"one text bit", 0x2000, "Text", true},
        {"no text bit", 0x1, "Text", false},
        {"one dimension bit", 0x40000, "Dimension", true},
        {"insert alone", 0x800000, "Insert Block", true},
        {"insert is no dimension", 0x800000, "Dimension", false},
        {"xref", 0x2000000, "External Reference (XRef)", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectionFilterChecks(c.mask)[RowOf(c.row)], c.checked) << c.name;
    // Every kind back: the whole mask of the rows and print areas.
    EXPECT_EQ(SelectionFilterMask(SelectionFilterChecks(-1)), 0x7ffffff);
    // With no row checked, only the print area bits remain.
    EXPECT_EQ(SelectionFilterMask({}), kPrintAreaFilterBits);
}

TEST(SelectionFilter, DialogOkSetsWholeGroupsAndDisableAllLeavesPrintAreas)
{
    {
        // One bit of the Text group is enough to check its box, and OK then fills the group:
        // 0x1000 comes back as 0x7000.
        CDialSelectionFilter dialog(0x1000 | 0x1);
        dialog.show();
        EXPECT_TRUE(dialog.Box(RowOf("Text"))->isChecked());
        EXPECT_FALSE(dialog.Box(RowOf("Circle"))->isChecked());
        QTest::mouseClick(qobject_cast<QPushButton*>(dialog.Item(1)), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.Mask(), 0x7000 | 0x1 | kPrintAreaFilterBits);
    }
    {
        CDialSelectionFilter dialog(-1);
        dialog.show();
        QTest::mouseClick(qobject_cast<QPushButton*>(dialog.Item(CDialSelectionFilter::kDisableAllId)), Qt::LeftButton);
        EXPECT_FALSE(dialog.Box(0)->isChecked());
        QTest::mouseClick(qobject_cast<QPushButton*>(dialog.Item(1)), Qt::LeftButton);
        // Written as a number, so a change of the print area constant would show here.
        EXPECT_EQ(dialog.Mask(), 0x4000000);
    }
    {
        // Cancel keeps the mask it started from.
        CDialSelectionFilter dialog(0x10);
        dialog.show();
        // Changes the boxes only; the mask is not taken over until OK.
        QTest::mouseClick(qobject_cast<QPushButton*>(dialog.Item(CDialSelectionFilter::kEnableAllId)), Qt::LeftButton);
        EXPECT_TRUE(dialog.Box(RowOf("Attribute"))->isChecked());
        QTest::mouseClick(qobject_cast<QPushButton*>(dialog.Item(2)), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(dialog.Mask(), 0x10);
    }
}

}  // namespace
