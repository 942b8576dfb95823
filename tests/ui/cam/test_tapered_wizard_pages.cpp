// The cutting project wizard's pages past the path through their widgets:
// the selected parts changed on page 1, the grid page computing at once or
// after its delay and naming a home point it cannot connect, the block
// placed between the towers with its gaps, offsets and limits test, and every
// file of the last page read back by an independent reader; a refused file
// leaves the old one.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewerPickers.h"
#include "cam/parts3d/CParts3D.h"
#include "cam/parts3d/CTaperedPart.h"
#include "core/settings/COpzioni.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "mesh/CDati3DView.h"
#include "platform/base/Folders.h"

#include "tests/cam/hotwire/GCodeReplay.h"
#include "tests/cam/parts3d/PartShapes.h"
#include "tests/support/DialogControls.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/SettledLayout.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WidgetInput.h"
#include "ui/cam/CCutParts3DSheet.h"
#include "ui/cam/CDial3DPreview.h"
#include "ui/cam/CutSettingsDialogs.h"
#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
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

void Next(CCutParts3DSheet& sheet)
{
    Click(sheet.Button(CContextPropertySheet::kNextId));
}

// A part whose faces are squares of 40 and 30 (an island of 20 and 10 in
// each when asked), width apart.
void WritePart(const fs::path& file, double width, bool island = false)
{
    CTaperedPart part;
    MakeSquareFace(part.GetStoredSide(0), 0, 0, 40);
    MakeSquareFace(part.GetStoredSide(1), 5, 5, 30);
    if (island) {
        AddSquareIsland(part.GetStoredSide(0), 10, 10, 20);
        AddSquareIsland(part.GetStoredSide(1), 15, 15, 10);
    }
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

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Runs of equal flags in a point list: the polylines a DXF of type 1 holds.
int FlagRuns(const CPointList& points)
{
    int runs = 0;
    for (int k = 0; k < points.GetSize(); ++k)
        if (k == 0 || points.GetAt(k)->flag != points.GetAt(k - 1)->flag)
            ++runs;
    return runs;
}

class TaperedWizardPages : public testing::Test {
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
        WritePart(folder / "a.p3d", 100.0);
        WritePart(folder / "b.p3d", 100.0);
        WritePart(folder / "holed.p3d", 100.0, true);
        // A machine that holds the parts' paths.
        const IniFilePath store;
        store.IniWriteDouble(CParts3D::kSection, "DistanzaCarrelli_MM", 300.0);
        store.IniWriteDouble(CParts3D::kSection, "MaxXCarrello_MM", 800.0);
        store.IniWriteDouble(CParts3D::kSection, "MaxYCarrello_MM", 500.0);
    }
    // A sheet on the files, shown, with its path made on page 2.
    void OpenAtPath(CCutParts3DSheet& sheet, const std::vector<fs::path>& files)
    {
        ASSERT_TRUE(sheet.AddPartsFromFiles(files));
        ASSERT_TRUE(ShowSettled(sheet));
        Next(sheet);
        ASSERT_EQ(sheet.CurrentPage(), 1);
        Click(*sheet.Page2(), 2250);
        ASSERT_GT(sheet.GetProject().GetPaths().GetSize(), 0);
    }
    fs::path folder;
};

}  // namespace

TEST_F(TaperedWizardPages, SelectedPartsChangeThroughTheirButtons)
{
    CCutParts3DSheet sheet;
    ASSERT_TRUE(sheet.AddPartsFromFiles({folder / "a.p3d", folder / "b.p3d"}));
    ASSERT_TRUE(ShowSettled(sheet));
    QWidget& page = *sheet.Page1();
    CParts3D& project = sheet.GetProject();
    auto* list = Control<QTreeWidget>(page, 1000);
    // Nothing selected: the changes wait for a selection.
    list->clearSelection();
    for (int id : {2329, 2260, 2261, 2328, 2330, 2331, 2332, 2351, 2356, 2357})
        EXPECT_FALSE(Control(page, id)->isEnabled()) << id;

    ClickTreeRow(list, 1);
    EXPECT_TRUE(Control(page, 2356)->isEnabled());
    EXPECT_FALSE(Control(page, 2357)->isEnabled());
    Retype(Control<QLineEdit>(page, 1755), "90");
    Click(page, 2329);
    // A 40 square from the origin turned a quarter about it.
    const CRect2D turned = project.GetAt(1)->GetStoredSide(0).GetExtents();
    EXPECT_NEAR(turned.left, -40, 1e-6);
    EXPECT_NEAR(turned.top, 40, 1e-6);
    EXPECT_NEAR(project.GetAt(0)->GetStoredSide(0).GetExtents().left, 0, 1e-9);

    // A scale of 0 changes nothing.
    Retype(Control<QLineEdit>(page, 1823), "0");
    Click(page, 2260);
    EXPECT_NEAR(project.GetAt(1)->GetStoredSide(0).GetExtents().Width(), 40, 1e-6);

    Click(page, 2328);
    EXPECT_EQ(project.GetAt(1)->GetReferenceIndex(), 1);

    // Three copies of the selected part at the end; the part stays selected.
    Retype(Control<QLineEdit>(page, 1824), "3");
    Click(page, 2261);
    ASSERT_EQ(project.GetSize(), 5);
    ASSERT_EQ(list->topLevelItemCount(), 5);
    EXPECT_EQ(sheet.Page1()->SelectedRows(), std::vector<int>{1});
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(project.GetAt(i)->GetReferenceIndex(), 1) << i;

    // Up: the part goes first and its row follows it.
    CTaperedPart* moved = project.GetAt(1);
    Click(page, 2356);
    EXPECT_EQ(project.GetAt(0), moved);
    EXPECT_EQ(sheet.Page1()->SelectedRows(), std::vector<int>{0});
    EXPECT_FALSE(Control(page, 2356)->isEnabled());
    ClickTreeRow(list, 2, Qt::ControlModifier);
    EXPECT_FALSE(Control(page, 2357)->isEnabled());

    // Both selected removed after Yes.
    TestReporter().answer = true;
    Click(page, 2351);
    EXPECT_EQ(project.GetSize(), 3);
    EXPECT_EQ(list->topLevelItemCount(), 3);
}

TEST_F(TaperedWizardPages, ThreeDPreviewsOpenOnTheProjectsScene)
{
    CCutParts3DSheet sheet;
    ASSERT_TRUE(sheet.AddPartsFromFiles({folder / "a.p3d"}));
    ASSERT_TRUE(ShowSettled(sheet));
    for (int page = 0; page < 2; ++page) {
        if (page == 1) {
            Next(sheet);
            Click(*sheet.Page2(), 2250);
        }
        bool answered = false;
        int groups = 0;
        AnswerDialog<CDial3DPreview>(
            &sheet,
            [&](CDial3DPreview& dialog) {
                groups = dialog.scene ? dialog.scene->groups.GetSize() : 0;
                dialog.reject();
            },
            answered);
        Click(*(page == 0 ? static_cast<QWidget*>(sheet.Page1()) : sheet.Page2()), 2327);
        EXPECT_TRUE(answered) << page;
        // The part and its synchro points; page 2 adds the path.
        EXPECT_EQ(groups, page == 0 ? 2 : 3) << page;
    }
}

TEST_F(TaperedWizardPages, GridPageComputesAtOnceOrAfterItsDelay)
{
    CCutParts3DSheet sheet;
    OpenAtPath(sheet, {folder / "a.p3d"});
    Next(sheet);
    ASSERT_EQ(sheet.CurrentPage(), 2);
    CCutParts3DPageGrid& grid = *sheet.PageGrid();
    // The grid off: computed on entering, the edits locked but Apply open.
    EXPECT_TRUE(grid.GridComputed());
    EXPECT_FALSE(Control(grid, 1023)->isEnabled());
    EXPECT_FALSE(Control(grid, 1020)->isEnabled());
    EXPECT_TRUE(Control(grid, 1821)->isEnabled());
    CParts3D& project = sheet.GetProject();
    EXPECT_DOUBLE_EQ(project.m_gridBlockX, project.m_minimalX);

    // On with 3 x 2 in a block too small: it grows, and says so.
    Click(grid, 1026);
    EXPECT_TRUE(Control(grid, 1023)->isEnabled());
    Retype(Control<QLineEdit>(grid, 1023), "3");
    Retype(Control<QLineEdit>(grid, 1022), "2");
    Retype(Control<QLineEdit>(grid, 2262), "10");
    Retype(Control<QLineEdit>(grid, 2251), "10");
    TestReporter().messages.clear();
    Click(grid, 1821);
    EXPECT_TRUE(Asked(64909));
    EXPECT_DOUBLE_EQ(project.m_gridBlockX, project.m_gridNeededX + 1.0);
    EXPECT_EQ(Control<CEditLengthPositive>(grid, 2262)->GetValue(), project.m_gridBlockX);
    EXPECT_EQ(Control<QLabel>(grid, 1169)->text().toStdString(),
              GetUnitOfMeasure().FormatWithUnit(project.m_gridNeededX, 0, 2));

    // A zero count is taken as one.
    Retype(Control<QLineEdit>(grid, 1022), "0");
    Click(grid, 1821);
    EXPECT_EQ(project.m_gridRows, 1);

    // A new sheet on a project whose grid is on: the page shows first.
    CCutParts3DSheet again;
    OpenAtPath(again, {folder / "a.p3d"});
    again.GetProject().m_gridOn = 1;
    again.GetProject().m_gridColumns = 2;
    Next(again);
    ASSERT_EQ(again.CurrentPage(), 2);
    EXPECT_FALSE(again.PageGrid()->GridComputed());
    EXPECT_TRUE(QTest::qWaitFor([&] { return again.PageGrid()->GridComputed(); }, 5000));
}

TEST_F(TaperedWizardPages, GridPageNamesAHomeItCannotConnect)
{
    CCutParts3DSheet sheet;
    ASSERT_TRUE(sheet.AddPartsFromFiles({folder / "holed.p3d"}));
    ASSERT_TRUE(ShowSettled(sheet));
    Next(sheet);
    // Home inside the island: every way up, left and right crosses the cut.
    QWidget& page2 = *sheet.Page2();
    Click(page2, 2348);
    const CRect2D placed = sheet.GetProject().GetAt(0)->GetPlacedReferenceExtents();
    Retype(Control<QLineEdit>(page2, 2248), QString::number(placed.left + 20));
    Retype(Control<QLineEdit>(page2, 2249), QString::number(placed.bottom + 20));
    Click(page2, 2250);
    ASSERT_GT(sheet.GetProject().GetPaths().GetSize(), 0);
    Next(sheet);
    ASSERT_EQ(sheet.CurrentPage(), 2);
    Click(*sheet.PageGrid(), 1026);
    TestReporter().messages.clear();
    Click(*sheet.PageGrid(), 1821);
    ASSERT_TRUE(Asked(64910));
    EXPECT_EQ(sheet.GetProject().m_grid.connectionSide, -1);
}

TEST_F(TaperedWizardPages, BlockBetweenTheTowersItsGapsOffsetsAndLimits)
{
    CCutParts3DSheet sheet;
    ASSERT_TRUE(sheet.AddPartsFromFiles({folder / "a.p3d"}));
    ASSERT_TRUE(ShowSettled(sheet));
    // A block 700 wide on a machine whose carriages are 300 apart.
    Retype(Control<QLineEdit>(*sheet.Page1(), 1225), "700");
    Click(*sheet.Page1(), 2346);
    Next(sheet);
    Click(*sheet.Page2(), 2250);
    Next(sheet);
    Next(sheet);
    ASSERT_EQ(sheet.CurrentPage(), 3);
    QWidget& page = *sheet.Page3();
    CParts3D& project = sheet.GetProject();
    EXPECT_EQ(Control<QLabel>(page, 2015)->text(), "720.000 mm");
    EXPECT_EQ(Control<CEditLengthPositive>(page, 1660)->GetValue(), 10.0);
    EXPECT_EQ(Control<CEditLengthPositive>(page, 1661)->GetValue(), 10.0);
    // Optimized on entering: both carriage paths at least 5 from zero, whole millimetres.
    const double left = std::min(project.m_carriageExtents[0].left, project.m_carriageExtents[1].left);
    const double bottom = std::min(project.m_carriageExtents[0].bottom, project.m_carriageExtents[1].bottom);
    EXPECT_GE(left, 5.0 - 1e-9);
    EXPECT_LT(left, 6.0 + 1e-9);
    EXPECT_EQ(project.m_blockOffsetX, std::trunc(project.m_blockOffsetX));
    EXPECT_GE(bottom, 5.0 - 1e-9);

    // A left gap past what is left is clamped; the right one takes the rest.
    Retype(Control<QLineEdit>(page, 1660), "800");
    EXPECT_DOUBLE_EQ(project.m_leftGap, 20.0);
    EXPECT_DOUBLE_EQ(project.m_rightGap, 0.0);
    EXPECT_EQ(Control<CEditLengthPositive>(page, 1661)->GetValue(), 0.0);
    Retype(Control<QLineEdit>(page, 1661), "5");
    EXPECT_DOUBLE_EQ(project.m_leftGap, 15.0);

    // The side view's boxes wait for the side view.
    EXPECT_FALSE(Control(page, 1242)->isEnabled());
    Click(page, 1239);
    for (int id = 1240; id <= 1243; ++id)
        EXPECT_TRUE(Control(page, id)->isEnabled()) << id;
    Click(page, 1242);
    Click(page, 2278);
    EXPECT_FALSE(Control(page, 1240)->isEnabled());

    TestReporter().messages.clear();
    Click(page, 1221);
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].text, "Test OK!");

    // An offset that puts the paths below zero: the test names it, Next asks,
    // Yes keeps the page and No goes on.
    Retype(Control<QLineEdit>(page, 1663), "-500");
    TestReporter().messages.clear();
    Click(page, 1221);
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_NE(TestReporter().messages[0].text.find("Test NOT OK:"), std::string::npos);
    EXPECT_NE(TestReporter().messages[0].text.find("the Y path has negative values"), std::string::npos);
    TestReporter().answer = true;
    Next(sheet);
    EXPECT_TRUE(Asked(64500));
    EXPECT_EQ(sheet.CurrentPage(), 3);
    // Optimize brings the block back.
    Click(page, 1244);
    EXPECT_GE(project.m_blockOffsetY, 0.0);
    std::vector<std::string> problems;
    EXPECT_TRUE(project.TestPathLimits(problems));
    Retype(Control<QLineEdit>(page, 1663), "-500");
    Click(page, 1234);
    TestReporter().answer = false;
    Next(sheet);
    EXPECT_EQ(sheet.CurrentPage(), 4);
}

TEST_F(TaperedWizardPages, EachFileOfTheLastPageReadsBack)
{
    auto sheet = std::make_unique<CCutParts3DSheet>();
    OpenAtPath(*sheet, {folder / "a.p3d", folder / "b.p3d"});
    Next(*sheet);
    Next(*sheet);
    Next(*sheet);
    ASSERT_EQ(sheet->CurrentPage(), 4);
    CCutParts3DPage4& page = *sheet->Page4();
    CParts3D& project = sheet->GetProject();
    ASSERT_GT(project.m_output[0].GetSize(), 2);

    // The 4-axis G-code of both carriages.
    TestReporter().chosenSaveFile = (TestHome() / "job.nc").string();
    Click(page, 1246);
    const std::string gcode = ReadBytes(TestHome() / "job.nc");
    ASSERT_NE(gcode.find("\nG1X"), std::string::npos) << gcode.substr(0, 400);
    if (HaveGCodeReaders()) {
        const Replay r = ReadReplay(TestHome() / "job.nc");
        EXPECT_TRUE(r.unread.empty()) << r.unread.front();
        for (int c = 0; c < 2; ++c) {
            const auto& moves = c == 0 ? r.left : r.right;
            ASSERT_FALSE(moves.empty()) << c;
            EXPECT_NEAR(moves.back().first, project.m_output[c].GetLast()->x, 1e-4) << c;
            EXPECT_NEAR(moves.back().second, project.m_output[c].GetLast()->y, 1e-4) << c;
        }
    }

    // The cut file: a line per pair.
    TestReporter().chosenSaveFile = (TestHome() / "job.cut").string();
    Click(page, 1258);
    EXPECT_EQ(Count(ReadBytes(TestHome() / "job.cut"), "XG:"), project.m_output[0].GetSize());

    // DXF of the left carriage as multiple polylines: one per run, read by ezdxf.
    Click(page, 1250);
    TestReporter().chosenSaveFile = (TestHome() / "left.dxf").string();
    Click(page, 1247);
    EXPECT_EQ(project.m_dxfType, 1);
    if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0) {
        WriteBytes(TestHome() / "audit.py", "import sys, ezdxf\n"
                                            "doc = ezdxf.readfile(sys.argv[1])\n"
                                            "print(len(doc.audit().errors), len(doc.modelspace()))\n");
        const std::string out = CommandOutput("/usr/bin/python3 '" + (TestHome() / "audit.py").string() + "' '" +
                                              (TestHome() / "left.dxf").string() + "' 2>&1");
        EXPECT_EQ(out, "0 " + std::to_string(FlagRuns(project.m_output[0])) + "\n");
    }

    // DAT of the right carriage: its name, a blank line, then a line per point.
    TestReporter().chosenSaveFile = (TestHome() / "right.dat").string();
    Click(page, 1254);
    EXPECT_EQ(Count(ReadBytes(TestHome() / "right.dat"), "\r\n"), 2 + project.m_output[1].GetSize());

    // HPGL of the left carriage, read by hp2xx.
    TestReporter().chosenSaveFile = (TestHome() / "left.hgl").string();
    Click(page, 1255);
    EXPECT_EQ(ReadBytes(TestHome() / "left.hgl").rfind("IN;", 0), 0u);
    if (std::system("command -v hp2xx >/dev/null 2>&1") == 0) {
        const std::string log =
            CommandOutput("cd '" + TestHome().string() + "' && hp2xx -m svg -f left.svg left.hgl 2>&1");
        EXPECT_TRUE(fs::exists(TestHome() / "left.svg")) << log;
        EXPECT_EQ(log.find("rror"), std::string::npos) << log;
    }

    // The block report from the templates, opened.
    const fs::path templates = TestHome() / "templates";
    WriteBytes(templates / "Report2_eng.thtm", "<p>@~@FoamWidth@~@|@~@FromLeftCarriage@~@</p>\n");
    page.reportTemplates = templates;
    fs::path opened;
    page.openReport = [&](const fs::path& report) { opened = report; };
    Click(page, 1383);
    ASSERT_FALSE(opened.empty());
    EXPECT_NE(ReadBytes(opened).find("<p>100.00 mm|"), std::string::npos) << ReadBytes(opened);

    // The controller: its file in the Temp folder, a new name each time.
    std::vector<std::pair<fs::path, int>> started;
    page.runController = [&](const fs::path& file, int controller) {
        started.push_back({file, controller});
        return true;
    };
    Click(page, 1917);
    Click(page, 1917);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].first, GetDocumentsFolder() / "Temp" / "GCodeKestruneFoam.nc");
    EXPECT_EQ(started[1].first, GetDocumentsFolder() / "Temp" / "GCodeKestruneFoam_1.nc");
    EXPECT_EQ(started[0].second, 0);
    EXPECT_NE(ReadBytes(started[0].first).find("(param, AxisNames=XYUV)"), std::string::npos);

    // PlanetCNC chosen: its own header, written where the user says; nothing started.
    auto* box = Control<QComboBox>(page, 1916);
    box->setCurrentIndex(2);
    TestReporter().chosenSaveFile = (TestHome() / "planet.nc").string();
    Click(page, 1918);
    const std::string planet = ReadBytes(TestHome() / "planet.nc");
    EXPECT_NE(planet.find("(param, towerOffsetXY="), std::string::npos) << planet.substr(0, 400);
    EXPECT_EQ(planet.find("AxisNames"), std::string::npos);
    EXPECT_EQ(started.size(), 2u);
    // A cancelled dialog writes nothing.
    TestReporter().chosenSaveFile.clear();
    fs::remove(TestHome() / "planet.nc");
    Click(page, 1918);
    EXPECT_FALSE(fs::exists(TestHome() / "planet.nc"));

    // The chosen controller is kept for the next project and the foam wizard.
    Click(sheet->Button(CContextPropertySheet::kFinishId));
    sheet.reset();
    EXPECT_EQ(IniFilePath().IniReadInt("FoamCuttingWizard", "IndController", -1), 2);
}

TEST_F(TaperedWizardPages, ARefusedFileLeavesTheOldOne)
{
    CCutParts3DSheet sheet;
    OpenAtPath(sheet, {folder / "a.p3d"});
    Next(sheet);
    Next(sheet);
    ASSERT_EQ(sheet.CurrentPage(), 3);
    // A horizontal run shorter than the path, set in the machine's dialog.
    bool answered = false;
    AnswerDialog<PreviewSettingDialog>(
        &sheet,
        [&](PreviewSettingDialog& dialog) {
            EXPECT_FALSE(Control(dialog, 1890)->isEnabled());
            Retype(Control<QLineEdit>(dialog, 1493), "20");
            Click(dialog, 1);
        },
        answered);
    Click(*sheet.Page3(), 1780);
    ASSERT_TRUE(answered);
    EXPECT_DOUBLE_EQ(sheet.GetProject().m_carriageRunX, 20.0);
    EXPECT_EQ(Control<QLabel>(*sheet.Page3(), 2016)->text(), "20.000 mm");
    TestReporter().answer = false;
    Next(sheet);
    ASSERT_EQ(sheet.CurrentPage(), 4);
    const fs::path file = TestHome() / "old.nc";
    WriteBytes(file, "old");
    TestReporter().chosenSaveFile = file.string();
    TestReporter().messages.clear();
    Click(*sheet.Page4(), 1246);
    EXPECT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(ReadBytes(file), "old");
}

TEST_F(TaperedWizardPages, EditModeDragsTheHomeAndALoopEntryWithUndo)
{
    // The vertex numbers stay off while the path page shows its grips.
    GetOptions().MOSTRA_INDICE_VERTICI = 1;
    CCutParts3DSheet sheet;
    OpenAtPath(sheet, {folder / "a.p3d", folder / "b.p3d"});
    EXPECT_EQ(GetOptions().MOSTRA_INDICE_VERTICI, 0);
    CCutParts3DPage2& page = *sheet.Page2();
    CParts3D& project = sheet.GetProject();
    EXPECT_FALSE(Control(page, 1449)->isEnabled());
    auto* edit = Control<QCheckBox>(page, 1142);
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(8, edit->height() / 2));
    ASSERT_TRUE(edit->isChecked());
    // The view follows the reference side and stays there.
    const int reference = project.m_activeSide == 1 ? 1232 : 1231;
    EXPECT_TRUE(Control<QRadioButton>(page, reference)->isChecked());
    for (int id = 1231; id <= 1233; ++id)
        EXPECT_FALSE(Control(page, id)->isEnabled()) << id;
    ASSERT_GE(page.Markers().size(), 2u);
    ASSERT_EQ(page.Markers()[0].end, PathMarkerEnd::Home);

    CChildCadViewer5& preview = *page.Preview();
    QWidget* port = preview.viewport();
    const auto clickAt = [&](const CPoint2D& world) {
        const QPoint at = preview.WorldToClient(world);
        QTest::mouseMove(port, at);
        QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, at);
    };
    // The home point dragged up and left: both lists start and end there.
    const CPoint2D home = project.m_home;
    clickAt(home);
    clickAt(CPoint2D(home.x - 20, home.y + 10));
    const double pixel = preview.GetViewMapping().LengthToWorld(2);
    EXPECT_NEAR(project.m_home.x, home.x - 20, pixel);
    EXPECT_NEAR(project.m_home.y, home.y + 10, pixel);
    CTaperedPath& path = *project.GetPaths().GetAt(0);
    EXPECT_DOUBLE_EQ(path.GetSidePoints(0).GetAt(0)->x, project.m_home.x);
    EXPECT_DOUBLE_EQ(path.GetSidePoints(1).GetLast()->y, project.m_home.y);
    EXPECT_NEAR(Control<CEditLength>(page, 2248)->GetValue(), project.m_home.x, 0.01);
    ASSERT_TRUE(Control(page, 1449)->isEnabled());

    // The second part's loop entered elsewhere on its contour.
    const PathMarker entry = page.Markers().back();
    ASSERT_EQ(entry.end, PathMarkerEnd::Arrival);
    clickAt(entry.at);
    ASSERT_GT(preview.snapList.GetSize(), 2);
    CPoint2D target = *preview.snapList.GetAt(0);
    for (const auto& p : preview.snapList)
        if (std::hypot(p->x - entry.at.x, p->y - entry.at.y) > std::hypot(target.x - entry.at.x, target.y - entry.at.y))
            target = *p;
    clickAt(target);
    // The click lands on the first candidate within a grip of it.
    const CPoint2D moved = page.Markers().back().at;
    const double grip = preview.GetViewMapping().LengthToWorld(GetOptions().GripSizePixel + 1);
    EXPECT_LT(std::hypot(moved.x - target.x, moved.y - target.y), 2 * grip);
    EXPECT_GT(std::hypot(moved.x - entry.at.x, moved.y - entry.at.y), 10.0);

    // Undo twice: the entry, then the home, as they were.
    Click(page, 1449);
    EXPECT_NEAR(page.Markers().back().at.x, entry.at.x, 1e-9);
    Click(page, 1449);
    EXPECT_DOUBLE_EQ(path.GetSidePoints(0).GetAt(0)->x, home.x);
    Click(page, 1026);
    EXPECT_DOUBLE_EQ(path.GetSidePoints(0).GetAt(0)->x, project.m_home.x);

    // Edit mode off: the view is free again.
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(8, edit->height() / 2));
    EXPECT_TRUE(Control(page, 1233)->isEnabled());
    EXPECT_TRUE(page.Markers().empty());
    Click(sheet.Button(CContextPropertySheet::kBackId));
    EXPECT_EQ(GetOptions().MOSTRA_INDICE_VERTICI, 1);
}
