// The tapered parts archive and the cutting project wizard through their
// widgets: the archive's rows, modify, clone and delete; the selected parts
// cut through the wizard (widths that differ, a missing path, Finish keeping
// the settings and Cancel not); a project that does not read and a damaged
// part file that leave what was there.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"
#include "cam/parts3d/CParts3D.h"
#include "cam/parts3d/CTaperedPart.h"
#include "cam/parts3d/TaperedPartEditor.h"
#include "core/model/entities/CRegion.h"
#include "core/settings/IniFilePath.h"

#include "tests/cam/parts3d/PartShapes.h"
#include "tests/support/DialogControls.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/SettledLayout.h"
#include "tests/support/TestSupport.h"
#include "ui/cam/CCutParts3DSheet.h"
#include "ui/cam/CDialTaperedArchive.h"
#include "ui/cam/CDialTaperedPart.h"
#include "tests/support/WidgetInput.h"

#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace parts3d_test;

using dialog_test::Control;

void Click(QWidget* w)
{
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible() && w->isEnabled()) << w->objectName().toStdString();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

void Click(QWidget& dialog, int id)
{
    Click(Control(dialog, id));
}

// A part of two squares (40 and 30) whose sides are width apart.
void WritePart(const fs::path& file, double width)
{
    CTaperedPart part;
    MakeSquareFace(part.GetStoredSide(0), 0, 0, 40);
    MakeSquareFace(part.GetStoredSide(1), 5, 5, 30);
    part.m_width = width;
    part.m_unitName = "millimeter";
    part.m_unitAbbrev = "mm";
    part.m_unitFactor = 1.0;
    ASSERT_TRUE(part.WriteFile(file));
}

bool Asked(int id)
{
    for (const ReportedMessage& m : TestReporter().messages)
        if (m.id == id)
            return true;
    return false;
}

std::string SettingsValue(const char* key)
{
    std::string out =
        CommandOutput("crudini --get '" + IniFilePath().GetPath().string() + "' " + CParts3D::kSection + " " + key);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

class TaperedArchive : public testing::Test {
protected:
    void SetUp() override
    {
        TestReporter().messages.clear();
        TestReporter().answers.clear();
        TestReporter().answer = false;
        TestReporter().chosenFile.clear();
        TestReporter().chosenSaveFile.clear();
        fs::create_directories(IniFilePath().GetPath().parent_path());
        folder = TestHome() / "Parts3D";
        fs::create_directories(folder);
        SetTaperedPartsFolder(folder);
        WritePart(folder / "a.p3d", 100.0);
        WritePart(folder / "b.p3d", 100.2);
        WriteBytes(folder / "c.p3d", "damaged");
    }
    std::unique_ptr<CDialBrowseTaperedParts> Open(bool adding)
    {
        auto archive = std::make_unique<CDialBrowseTaperedParts>();
        archive->SetAddingMode(adding);
        if (!adding) {
            archive->cutParts = RunCutProject;
            archive->loadProject = RunCutProjectFile;
        }
        EXPECT_TRUE(ShowSettled(*archive));
        return archive;
    }
    fs::path folder;
};

}  // namespace

TEST_F(TaperedArchive, ListsTheReadablePartsWithTheirSidesDistance)
{
    auto archive = Open(false);
    QTreeWidget* list = archive->List();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "a.p3d");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "100.00 mm");
    EXPECT_EQ(list->topLevelItem(1)->text(1), "100.20 mm");
    EXPECT_EQ(Control<QLineEdit>(*archive, 2337)->text().toStdString(), folder.string() + "/");
    // The damaged file was reported by its reader and left out.
    EXPECT_FALSE(TestReporter().messages.empty());
    EXPECT_TRUE(Control(*archive, 3)->isVisible());
    // Several rows: modify and clone need exactly one.
    ClickTreeRow(list, 1, Qt::ControlModifier);
    EXPECT_FALSE(Control(*archive, 2241)->isEnabled());
    EXPECT_TRUE(Control(*archive, 1)->isEnabled());
}

TEST_F(TaperedArchive, IconButtonsShowTheirPictures)
{
    auto archive = Open(false);
    // Every icon button of the archive, and the picture drawn at button size.
    for (int id : {3, 2241, 1580, 2242, 2243, 1, 2, 9}) {
        auto* button = Control<QPushButton>(*archive, id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_FALSE(button->icon().isNull()) << id;
        const QPixmap picture = button->icon().pixmap(button->iconSize());
        ASSERT_FALSE(picture.isNull()) << id;
        const QImage image = picture.toImage();
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = qAlpha(image.pixel(x, y)) > 0;
        EXPECT_TRUE(drawn) << id;
    }
}

TEST_F(TaperedArchive, ModifyCloneAndDelete)
{
    auto archive = Open(false);
    QTreeWidget* list = archive->List();
    ClickTreeRow(list, 1);
    bool answered = false;
    fs::path opened;
    AnswerDialog<CDialTaperedPart>(
        archive.get(),
        [&](CDialTaperedPart& dialog) {
            opened = dialog.Editor().filePath;
            Click(dialog, 2);
        },
        answered);
    Click(*archive, 2241);
    EXPECT_TRUE(answered);
    EXPECT_EQ(opened, folder / "b.p3d");

    TestReporter().chosenSaveFile = (folder / "copy.p3d").string();
    Click(*archive, 2242);
    EXPECT_EQ(fs::path(TestReporter().proposedSaveFiles.back()), folder / "New3DPart.p3d");
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(2)->text(0), "copy.p3d");

    ClickTreeRow(list, 2);
    TestReporter().answer = false;
    Click(*archive, 1580);
    EXPECT_TRUE(Asked(61449));
    EXPECT_TRUE(fs::exists(folder / "copy.p3d"));
    TestReporter().answer = true;
    Click(*archive, 1580);
    EXPECT_FALSE(fs::exists(folder / "copy.p3d"));
    EXPECT_EQ(list->topLevelItemCount(), 2);
}

TEST_F(TaperedArchive, AddingModeHandsTheSelectedFilesBack)
{
    auto archive = Open(true);
    EXPECT_FALSE(Control(*archive, 3)->isVisible());
    EXPECT_EQ(Control<QPushButton>(*archive, 1)->text(), "Add the selected Tapered Parts");
    QTreeWidget* list = archive->List();
    ClickTreeRow(list, 0);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                       list->visualItemRect(list->topLevelItem(0)).center());
    EXPECT_EQ(archive->result(), QDialog::Accepted);
    ASSERT_EQ(archive->SelectedPaths().size(), 1u);
    EXPECT_EQ(archive->SelectedPaths()[0], folder / "a.p3d");
}

TEST_F(TaperedArchive, SelectedPartsCutThroughTheWizardAndFinishKeepsTheSettings)
{
    auto archive = Open(false);
    QTreeWidget* list = archive->List();
    ClickTreeRow(list, 0);
    ClickTreeRow(list, 1, Qt::ControlModifier);
    bool answered = false;
    int pathsMade = 0;
    AnswerDialog<CCutParts3DSheet>(
        archive.get(),
        [&](CCutParts3DSheet& sheet) {
            ASSERT_TRUE(WaitForStableSizes({&sheet}));
            QWidget& page1 = *sheet.Page1();
            ASSERT_EQ(Control<QTreeWidget>(page1, 1000)->topLevelItemCount(), 2);
            // Widths 100.0 and 100.2: asked, and No keeps the page.
            TestReporter().answer = false;
            Click(sheet.Button(CContextPropertySheet::kNextId));
            EXPECT_TRUE(Asked(64656));
            EXPECT_EQ(sheet.CurrentPage(), 0);
            TestReporter().answer = true;
            Click(sheet.Button(CContextPropertySheet::kNextId));
            ASSERT_EQ(sheet.CurrentPage(), 1);
            // No path yet: the page stays.
            Click(sheet.Button(CContextPropertySheet::kNextId));
            EXPECT_TRUE(Asked(64664));
            EXPECT_EQ(sheet.CurrentPage(), 1);
            Click(*sheet.Page2(), 2250);
            pathsMade = sheet.GetProject().GetPaths().GetSize();
            Click(sheet.Button(CContextPropertySheet::kNextId));
            // The grid page and the block between the towers; limits that fail do not stop Next after No.
            ASSERT_EQ(sheet.CurrentPage(), 2);
            Click(sheet.Button(CContextPropertySheet::kNextId));
            ASSERT_EQ(sheet.CurrentPage(), 3);
            TestReporter().answer = false;
            Click(sheet.Button(CContextPropertySheet::kNextId));
            ASSERT_EQ(sheet.CurrentPage(), 4);
            // The 4-axis G-code of both carriages.
            TestReporter().chosenSaveFile = (TestHome() / "job.nc").string();
            Click(*sheet.Page4(), CCutParts3DPage4::kGCodeId);
            // The project saved as a file that reads again.
            TestReporter().chosenSaveFile = (TestHome() / "job.p3ds").string();
            Click(*sheet.Page4(), CCutParts3DPage4::kSaveProjectId);
            Click(sheet.Button(CContextPropertySheet::kFinishId));
        },
        answered);
    Click(*archive, 1);
    ASSERT_TRUE(answered);
    EXPECT_GT(pathsMade, 0);
    const std::string gcode = ReadBytes(TestHome() / "job.nc");
    // Cutting moves of both carriages: X Y of the left one, A Z of the right one.
    const std::size_t move = gcode.find("\nG1X");
    ASSERT_NE(move, std::string::npos) << gcode.substr(0, 400);
    const std::string line = gcode.substr(move + 1, gcode.find('\n', move + 1) - move - 1);
    for (char axis : {'Y', 'A', 'Z'})
        EXPECT_NE(line.find(axis), std::string::npos) << line;
    CParts3D saved;
    ASSERT_TRUE(saved.ReadFile(TestHome() / "job.p3ds"));
    EXPECT_EQ(saved.GetSize(), 2);
    EXPECT_EQ(SettingsValue("SafePlacement"), "1");
}

TEST_F(TaperedArchive, CancelKeepsNoSettings)
{
    CCutParts3DSheet sheet;
    ASSERT_TRUE(sheet.AddPartsFromFiles({folder / "a.p3d"}));
    ASSERT_TRUE(ShowSettled(sheet));
    Click(sheet.Button(2));
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(SettingsValue("SafePlacement"), "");
}

TEST_F(TaperedArchive, PartsPageNeedsPartsAndKeepsThemThroughBadFiles)
{
    CCutParts3DSheet sheet;
    ASSERT_TRUE(ShowSettled(sheet));
    Click(sheet.Button(CContextPropertySheet::kNextId));
    EXPECT_TRUE(Asked(64663));
    EXPECT_EQ(sheet.CurrentPage(), 0);

    // A damaged file after a good one: the earlier part stays, the file is named.
    ASSERT_TRUE(sheet.AddPartsFromFiles({folder / "a.p3d"}));
    TestReporter().messages.clear();
    EXPECT_FALSE(sheet.AddPartsFromFiles({folder / "b.p3d", folder / "c.p3d"}));
    EXPECT_EQ(sheet.GetProject().GetSize(), 1);
    ASSERT_FALSE(TestReporter().messages.empty());
    EXPECT_EQ(TestReporter().messages.back().id, 63908);
    EXPECT_NE(TestReporter().messages.back().text.find("c.p3d"), std::string::npos);

    // A project file that does not read leaves the page as it was.
    auto* list = Control<QTreeWidget>(*sheet.Page1(), 1000);
    sheet.Page1()->FillPartList(false);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    WriteBytes(TestHome() / "bad.p3ds", "v1.03 and then nothing");
    TestReporter().chosenFile = (TestHome() / "bad.p3ds").string();
    Click(*sheet.Page1(), 2347);
    EXPECT_EQ(sheet.GetProject().GetSize(), 1);
    EXPECT_EQ(list->topLevelItemCount(), 1);
}
