// The name lists of the named steps on their own: the result a list gives
// for what the user did, the clipboard picture drawn from the file (none for
// a file that cannot be read), and the removal of named views.

#include "core/geometry/CNamedObjectMap.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "tests/support/TestSupport.h"

#include "ui/dialogs/CDialSelectClipboard.h"
#include "ui/dialogs/CDialSelectObject.h"
#include "ui/dialogs/CDialSelectView.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// Checks the name lists from the bare choice up to the shown dialogs. NameListChoice is tried
// without a widget, CDialSelectObject through its rows, CDialSelectClipboard through the picture
// it draws of a file, and the view list through the map it removes from. The clipboard fixture has
// CCadDrawing write a real file, which the picture tests draw as it is or cut short under another
// name. Names and folder are given before a dialog is shown.
TEST(NameListChoice, TheResultStartsAsTheFirstNameGivenAndFollowsTheRowTaken)
{
    struct Case {
        std::vector<std::string> names;
        std::optional<std::string> taken;  // the selected row at OK; none: no row selected
        std::string result;
        std::vector<std::string> sorted;
    };
    const Case cases[] = {
        {{}, std::nullopt, "", {}},
        {{"zeta", "Alpha", "beta"}, std::nullopt, "zeta", {"Alpha", "beta", "zeta"}},
        {{"zeta", "Alpha", "beta"}, "beta", "beta", {"Alpha", "beta", "zeta"}},
    };
    for (const Case& c : cases) {
        NameListChoice choice;
        choice.SetNames(c.names);
        EXPECT_EQ(choice.SortedNames(), c.sorted);
        // A null pointer stands for OK with no row selected. The result then stays "zeta", the
        // first name given, although "Alpha" is first in the sorted list.
        choice.Accept(c.taken ? &*c.taken : nullptr);
        EXPECT_EQ(choice.Result(), c.result);
    }
}

TEST(NameListDialogs, OkGivesTheSelectedRowAndCancelKeepsTheFirstNameGiven)
{
    for (bool ok : {true, false}) {
        CDialSelectObject dialog;
        // Given in reverse order, so the two outcomes differ: row 0 shows "first", which OK
        // returns, while Cancel keeps "second".
        dialog.SetNames({"second", "first"});
        dialog.show();
        QApplication::processEvents();
        ASSERT_EQ(dialog.List()->count(), 2);
        EXPECT_EQ(dialog.List()->item(0)->text(), "first");
        EXPECT_TRUE(dialog.List()->item(0)->isSelected());
        if (ok)
            dialog.accept();
        else
            dialog.reject();
        EXPECT_EQ(dialog.Result(), ok ? "first" : "second");
    }
}

class ClipboardPictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = TestHome() / "Temp";
        // Set before the file is written, as the tests look for good.cpy in this folder.
        SetTempFolder(m_folder);
        m_drawing.Attach("", nullptr);
        CCurve* c = m_drawing.GetCurves()->AddNewCurve(nullptr);
        // Gives the picture something to draw besides its background.
        c->MakeCircle(10, 10, 5);
        c->SetSelected(true, 0);
        ASSERT_TRUE(m_drawing.WriteClipboardFile("good", 0, 0));
    }
    // The picture the list shows for the only name given.
    QImage PictureOf(const std::string& name)
    {
        CDialSelectClipboard dialog;
        // With a single name there is no doubt which file the picture belongs to.
        dialog.SetNames({name});
        dialog.SetClipboardFolder(m_folder);
        dialog.SetBackground(DeviceRgb(0, 0, 64));
        dialog.resize(400, 400);
        dialog.show();
        QApplication::processEvents();
        // Returned as a QImage of its own, which stays valid after the dialog is destroyed here.
        return dialog.Preview()->Picture();
    }

    std::filesystem::path m_folder;
    CCadDrawing m_drawing;
};

TEST_F(ClipboardPictureTest, AReadableFileIsDrawnOnTheCadBackground)
{
    const QImage picture = PictureOf("good");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(0, 0, 64));
    // Counts the pixels that differ from the background. The test asks for more than 50 and does
    // not fix the exact drawing.
    int drawn = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            drawn += picture.pixelColor(x, y) != QColor(0, 0, 64);
    EXPECT_GT(drawn, 50);
}

TEST_F(ClipboardPictureTest, AFileThatCannotBeReadLeavesTheFrameUnpainted)
{
    const std::filesystem::path good = m_folder / "good.cpy";
    // Read before any picture is made, both to cut the short file from it and to compare at the
    // end.
    const std::string bytes = ReadBytes(good);
    struct Case {
        const char* name;
        std::string content;  // empty: no file at all
    };
    const Case cases[] = {
        {"missing", ""},
        {"short", bytes.substr(0, bytes.size() / 3)},
        {"foreign", "this is not a clipboard"},
    };
    for (const Case& c : cases) {
        if (!c.content.empty())
            WriteBytes(m_folder / (std::string(c.name) + ".cpy"), c.content);
        EXPECT_TRUE(PictureOf(c.name).isNull()) << c.name;
    }
    // The file read for a picture is left as it was.
    EXPECT_EQ(ReadBytes(good), bytes);
}

TEST(NamedViewList, RemovalsCountOnlyViewsThatExisted)
{
    CNamedObjectMap views;
    views.Add("b", CRect2D(0, 1, 1, 0));
    views.Add("A", CRect2D(0, 2, 2, 0));
    NamedViewList list(views);
    EXPECT_EQ(list.SortedNames(), (std::vector<std::string>{"A", "b"}));
    EXPECT_FALSE(list.Remove("c"));
    EXPECT_TRUE(list.Remove("b"));
    EXPECT_FALSE(list.Remove("b"));
    // Neither the unknown "c" nor the second removal of "b" is counted.
    EXPECT_EQ(list.Removed(), 1);
    // The list works on the caller's map, so a removal shows there at once.
    EXPECT_EQ(views.GetCount(), 1u);
}

TEST(NamedViewDialog, EnterWithNoViewChosenDoesNotEndTheList)
{
    CNamedObjectMap views;
    views.Add("only", CRect2D(0, 1, 1, 0));
    CDialSelectView dialog(views, nullptr);
    dialog.show();
    QApplication::processEvents();
    // Removes the only view, which leaves the list with nothing to choose.
    QTest::mouseClick(dialog.RemoveButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.Removed(), 1);
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    // Called directly, because the disabled OK button could not be clicked; the dialog itself has
    // to refuse.
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.Result(), "");
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
    // Closing with reject() does not bring the removed view back.
    EXPECT_EQ(views.GetCount(), 0u);
}

}  // namespace
