// The Stl Doctor on its real widgets and a real OpenGL context: the file
// chosen through the open hook holds two cubes, listed as two parts in two
// colours; one selected shows its check; the two joined and saved.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "mesh/CStlFile.h"
#include "core/model/base/ProgramVariant.h"
#include "core/settings/IniFilePath.h"

#include "meshtools/tools/CDialStlDoctor.h"
#include "meshtools/tools/StlToolCommands.h"
#include "tests/mesh/MeshFixtures.h"
#include "tests/support/SettledLayout.h"
#include "tests/support/TestSupport.h"
#include "ui/cam/C3DPreviewWnd.h"
#include "ui/framework/CCheckTreeCtrl.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Both cubes go into one solid, with a gap from x = 10 to x = 20, so the two listed parts come
// from the dialog splitting the solid and not from the file's own structure.
fs::path WriteTwoCubes()
{
    CStlFile file;
    CStlSolid* solid = file.solids.AddNewSolid();
    mesh_test::AddBox(solid->triangles, 0, 0, 0, 10, 10, 10);
    mesh_test::AddBox(solid->triangles, 20, 0, 0, 30, 10, 10);
    solid->Reset();
    const fs::path path = TestHome() / "cubes.stl";
    EXPECT_TRUE(file.WriteBinary(path));
    return path;
}

void PrepareSettings()
{
    fs::create_directories(IniFilePath().GetPath().parent_path());
    IniFilePath().IniWriteInt("StlSettings", "InputUnitType", 2);
    IniFilePath().IniWriteInt("StlSettings", "OutputUnitType", 1);
}

// The order matters: visualItemRect gives viewport coordinates that hold only while the item is in
// view, so the tree is scrolled and left to settle first. The click goes to the viewport because
// an item view takes its mouse events there.
void ClickItem(CCheckTreeCtrl* tree, QTreeWidgetItem* item)
{
    tree->scrollToItem(item);
    WaitForStableSizes({tree});
    const QRect rect = tree->visualItemRect(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

void Click(QPushButton* button)
{
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

// Runs the dialog of tool 9 as the program does, with check run on it once shown.
template <class Check>
void RunDoctor(Check check)
{
    // The dialog runs a modal loop inside RunStlTool, so the check is queued beforehand and fires
    // from that loop. The lambda holds check by reference and therefore counts on running before
    // RunDoctor returns.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CDialStlDoctor*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        WaitForStableSizes({dialog});
        // An ASSERT failing inside check returns from check alone, so reject still closes the
        // dialog and lets RunStlTool return.
        check(*dialog);
        dialog->reject();
    });
    EXPECT_EQ(RunStlTool(stl_tool::kDoctor), std::optional<int>(QDialog::Rejected));
}

}  // namespace

TEST(StlDoctorDialog, PartsCheckJoinAndSave)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    C3DPreviewWnd::Disable3DSwitch() = false;
    PrepareSettings();
    TestReporter().chosenFile = WriteTwoCubes().string();
    RunDoctor([](CDialStlDoctor& dialog) {
        ASSERT_NE(dialog.Window(), nullptr);
        CCheckTreeCtrl* tree = dialog.Tree();
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* group = tree->topLevelItem(0);
        EXPECT_EQ(group->text(0), QStringLiteral("Stl Solids"));
        ASSERT_EQ(group->childCount(), 2);
        EXPECT_EQ(group->child(0)->text(0), QStringLiteral("cubes#1.stl"));
        EXPECT_EQ(group->child(1)->text(0), QStringLiteral("cubes#2.stl"));
        EXPECT_NE(dialog.GetSolidObject(0)->color, dialog.GetSolidObject(1)->color);
        EXPECT_FALSE(dialog.Button(CDialStlDoctor::kFixId)->isEnabled());

        ClickItem(tree, group->child(1));
        EXPECT_EQ(dialog.GetSelectedSolidIndex(), 1);
        // A cube of 12 triangles has 8 corners and 12 * 3 / 2 = 18 edges: its own 12 and one
        // diagonal on each of the 6 faces.
        EXPECT_EQ(dialog.Field(2456)->text(), QStringLiteral("8"));
        EXPECT_EQ(dialog.Field(2457)->text(), QStringLiteral("18"));
        EXPECT_EQ(dialog.Field(2460)->text(), QStringLiteral("0"));
        EXPECT_EQ(dialog.Verdict()->text(), QStringLiteral("Good geometry, valid Stl solid"));
        EXPECT_EQ(dialog.Verdict()->palette().color(QPalette::WindowText), QColor(0, 192, 0));
        EXPECT_EQ(dialog.GetSolidObject(1)->color, 0x0000FFu);
        EXPECT_FALSE(dialog.Button(CDialStlDoctor::kFixId)->isEnabled());

        // A frame of the preview: the cubes drawn over the background.
        const QImage frame = dialog.Window()->grabFramebuffer();
        ASSERT_FALSE(frame.isNull());
        // A pixel near the corner stands for the background, with alpha masked off so that only
        // colour is compared. The loops below see one pixel in sixteen, so 100 hits stand for
        // about 1600 drawn pixels.
        const QRgb background = frame.pixel(2, 2) & 0xFFFFFF;
        int drawn = 0;
        for (int y = 0; y < frame.height(); y += 4)
            for (int x = 0; x < frame.width(); x += 4)
                drawn += (frame.pixel(x, y) & 0xFFFFFF) != background ? 1 : 0;
        EXPECT_GT(drawn, 100);

        // Two separate cubes joined stay two parts, under the joined name.
        Click(dialog.Button(CDialStlDoctor::kJoinId));
        // The group is fetched again, so the checks do not depend on the old item outliving the
        // join.
        group = tree->topLevelItem(0);
        ASSERT_EQ(group->childCount(), 2);
        // The selected part's name comes first, then the other's, then the new part number:
        // cubes#2, _cubes#1, #1.
        EXPECT_EQ(group->child(0)->text(0), QStringLiteral("cubes#2_cubes#1#1.stl"));

        ClickItem(tree, group->child(0));
        const fs::path saved = TestHome() / "saved.stl";
        TestReporter().chosenSaveFile = saved.string();
        Click(dialog.Button(CDialStlDoctor::kSaveId));
        CStlFile back;
        ASSERT_TRUE(back.Read(saved));
        // 12 triangles and not 24: Save writes the selected part alone.
        EXPECT_EQ(back.solids[0]->triangles.size(), 12u);
    });
}

TEST(StlDoctorDialog, CancelledChoiceOrBadFileOpensNothing)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    PrepareSettings();
    TestReporter().chosenFile.clear();
    // No timer waits here to close a dialog, so one opened by mistake would block the test in its
    // modal loop. The 0 equals QDialog::Rejected.
    EXPECT_EQ(RunStlTool(stl_tool::kDoctor), std::optional<int>(0));
    WriteBytes(TestHome() / "empty.stl", "");
    TestReporter().chosenFile = (TestHome() / "empty.stl").string();
    EXPECT_EQ(RunStlTool(stl_tool::kDoctor), std::optional<int>(0));
    ASSERT_FALSE(TestReporter().messages.empty());
    EXPECT_EQ(TestReporter().messages.back().id, 64678);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // A number without a tool gives no value at all, which keeps it apart from a tool that
    // returned 0.
    EXPECT_FALSE(RunStlTool(13).has_value());
}
