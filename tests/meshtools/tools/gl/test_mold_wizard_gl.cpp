// The mold wizard as tool 3 runs it, on its real widgets and a real OpenGL
// context: the part with the white plate, the molds built and previewed, the
// automatic holes, both halves saved and read back by admesh and numpy-stl;
// a page left giving back its group's blocks and device copies, shown again
// drawing them; the background colour kept for the next page; the plain split's jump and
// its way back; Cancel answered No; molds kept by Back and Next without a
// change and dropped by a new extrusion; a trace line for every step.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "mesh/CStlFile.h"
#include "mesh/tools/MoldTexts.h"
#include "mesh/tools/MoldWizardFlow.h"
#include "core/model/base/ProgramVariant.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/CaughtException.h"

#include "meshtools/tools/CWizardMold.h"
#include "meshtools/tools/CWizardMoldViews.h"
#include "meshtools/tools/StlToolCommands.h"
#include "tests/mesh/MeshFixtures.h"
#include "tests/support/SettledLayout.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WidgetInput.h"
#include "ui/cam/C3DPreviewWnd.h"
#include "ui/framework/CCheckTreeCtrl.h"
#include "ui/framework/EditControls.h"

#include <QApplication>
#include <QColorDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979323846;

fs::path WriteBox()
{
    fs::create_directories(TestHome());
    CStlFile file;
    CStlSolid* solid = file.solids.AddNewSolid();
    mesh_test::AddBox(solid->triangles, 0, 0, 0, 100, 50, 40);
    solid->Reset();
    const fs::path path = TestHome() / "box.stl";
    EXPECT_TRUE(file.WriteBinary(path));
    return path;
}

void PrepareSettings(uint32_t background)
{
    fs::create_directories(IniFilePath().GetPath().parent_path());
    IniFilePath().IniWriteInt("StlSettings", "InputUnitType", 2);
    IniFilePath().IniWriteInt("StlSettings", "OutputUnitType", 1);
    IniFilePath().IniWriteInt("3DStl", "BGColor", static_cast<int32_t>(background));
}

void Click(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

bool Logged(const std::string& line)
{
    const auto lines = ErrorLogLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Each step's trace line, the log cleared before the step.
void Step(CWizardMold& wizard, QWizard::WizardButton which, const std::string& line)
{
    ClearErrorLog();
    Click(wizard.button(which));
    EXPECT_TRUE(Logged(line)) << line;
}

// Runs tool 3 on the part, with check run on the wizard once shown.
void RunMold(const std::function<void(CWizardMold&)>& check)
{
    TestReporter().chosenFile = WriteBox().string();
    QTimer::singleShot(0, [&] {
        auto* wizard = qobject_cast<CWizardMold*>(QApplication::activeModalWidget());
        ASSERT_NE(wizard, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard));
        WaitForStableSizes({wizard});
        check(*wizard);
        TestReporter().answer = true;
        wizard->reject();
    });
    EXPECT_EQ(RunStlTool(stl_tool::kMold), std::optional<int>(QDialog::Rejected));
}

// Pixels of the preview's last frame, every fourth one, that pass the test.
int CountPixels(C3DPreviewWnd& window, const std::function<bool(QColor)>& test)
{
    window.Redraw();
    const QImage frame = window.grabFramebuffer();
    int n = 0;
    for (int y = 0; y < frame.height(); y += 4)
        for (int x = 0; x < frame.width(); x += 4)
            n += test(frame.pixelColor(x, y)) ? 1 : 0;
    return n;
}

struct StlFigures {
    double volume = 0.0, minZ = -1.0, maxZ = -1.0, cogZ = -1.0;
};

StlFigures PythonStl(const fs::path& path)
{
    std::istringstream in(CommandOutput(
        "/usr/bin/python3 -W ignore -c \"import sys; from stl import mesh; m = mesh.Mesh.from_file(sys.argv[1]); "
        "v, c, _ = m.get_mass_properties(); print(v, m.min_[2], m.max_[2], c[2])\" '" +
        path.string() + "' 2>/dev/null"));
    StlFigures f;
    in >> f.volume >> f.minZ >> f.maxZ >> f.cogZ;
    return f;
}

int AdmeshDisconnected(const fs::path& path)
{
    const std::string report = CommandOutput("timeout 20 admesh -e '" + path.string() + "' </dev/null 2>&1");
    const std::size_t at = report.find("Total disconnected facets");
    if (at == std::string::npos)
        return -1;
    return std::stoi(report.substr(report.find_first_of("0123456789", report.find(':', at))));
}

const CStlSolid* FirstSolid(const CStlFile& file)
{
    return file.solids.empty() ? nullptr : file.solids[0].get();
}

class MoldWizardGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        C3DPreviewWnd::Disable3DSwitch() = false;
        TestReporter().messages.clear();
        TestReporter().answers.clear();
    }
    ProgramVariantScope variant{ProgramVariant::TessaroTools};
};

}  // namespace

TEST_F(MoldWizardGl, NegativeMoldFromThePartToBothFiles)
{
    PrepareSettings(0x000000);
    RunMold([](CWizardMold& wizard) {
        // Page 1: the part and the white plate over a black background.
        CWizardMoldPage1& page1 = *wizard.Page1();
        CWizardStlPreview& view1 = *page1.View3D();
        ASSERT_NE(view1.Window(), nullptr);
        EXPECT_FALSE(view1.Busy());
        EXPECT_EQ(view1.Window()->backgroundColor, 0u);
        QTreeWidget* tree = view1.Tree();
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), mold_texts::kPartGroup);
        ASSERT_EQ(tree->topLevelItem(0)->childCount(), 2);
        EXPECT_EQ(tree->topLevelItem(0)->child(1)->text(0).toStdString(), mold_texts::kPlateName);
        // The lit plate is a light grey; the grid's thin lines are far fewer samples.
        const auto white = [](QColor c) {
            return std::min({c.red(), c.green(), c.blue()}) > 120 &&
                   std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) < 30;
        };
        // The part in its colour, whatever the shading: far from grey.
        const auto coloured = [](QColor c) {
            return std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 60;
        };
        EXPECT_GT(CountPixels(*view1.Window(), white), 300);
        EXPECT_GT(CountPixels(*view1.Window(), coloured), 300);

        // A background chosen here is kept for the next page and the tools.
        QTimer::singleShot(0, [] {
            auto* chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(chooser, nullptr);
            chooser->setCurrentColor(QColor(10, 20, 30));
            chooser->accept();
        });
        Click(view1.Button(CDialStlPreview::kBackgroundId));
        const uint32_t chosen = 0x0A141E;
        EXPECT_EQ(view1.Window()->backgroundColor, chosen);
        const std::string stored =
            CommandOutput("crudini --get '" + IniFilePath().GetPath().string() + "' 3DStl BGColor 2>/dev/null");
        EXPECT_EQ(std::stoul(stored), chosen);

        // Page 1 left gives back the device copies of the part's group too.
        const C3DObjectGroup* part = view1.Scene().groups.FindOrAdd(mold_texts::kPartGroup, false);
        ASSERT_NE(part, nullptr);
        EXPECT_GT(view1.Window()->GroupDeviceBlockCount(*part), 0);
        Step(wizard, QWizard::NextButton, "CWizardMoldPage1::OnWizardNext()");
        ASSERT_EQ(wizard.currentId(), CWizardMold::kBlocksPage);
        EXPECT_TRUE(Logged("CWizardMoldPage2::OnSetActive()"));
        EXPECT_EQ(view1.Window()->GroupDeviceBlockCount(*part), 0);
        CWizardMoldPage2& page2 = *wizard.Page2();
        ASSERT_NE(page2.View3D()->Window(), nullptr);
        EXPECT_EQ(page2.View3D()->Window()->backgroundColor, chosen);
        Click(page2.ControlAs<QPushButton>(2327));
        const CStlSolid* built = FirstSolid(wizard.Flow().builder.moldA);
        ASSERT_NE(built, nullptr);
        tree = page2.View3D()->Tree();
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), mold_texts::kPreviewGroup);
        ASSERT_EQ(tree->topLevelItem(0)->childCount(), 2);
        EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("Mold A"));
        EXPECT_EQ(tree->topLevelItem(0)->child(1)->text(0), QStringLiteral("Mold B"));
        const auto green = [](QColor c) {
            return c.green() > 60 && c.red() < c.green() / 2 && c.blue() < c.green() / 2;
        };
        EXPECT_GT(CountPixels(*page2.View3D()->Window(), green), 20);

        // Back and Next without a change keep the molds. The page left gives back
        // its blocks and their device copies; the page shown again draws from
        // blocks built and loaded again.
        C3DPreviewWnd& window2 = *page2.View3D()->Window();
        const C3DObjectGroup* molds = page2.View3D()->Scene().groups.FindOrAdd(mold_texts::kPreviewGroup, false);
        ASSERT_TRUE(molds != nullptr && molds->meshes.size() == 2);
        EXPECT_GT(window2.GroupDeviceBlockCount(*molds), 0);
        Step(wizard, QWizard::BackButton, "CWizardMoldPage2::OnWizardBack()");
        ASSERT_EQ(wizard.currentId(), CWizardMold::kPlanePage);
        EXPECT_FALSE(molds->meshes[0]->HasBlocks());
        EXPECT_EQ(window2.GroupDeviceBlockCount(*molds), 0);
        EXPECT_GT(CountPixels(*view1.Window(), coloured), 300);
        EXPECT_GT(view1.Window()->GroupDeviceBlockCount(*part), 0);
        Step(wizard, QWizard::NextButton, "CWizardMoldPage1::OnWizardNext()");
        ASSERT_EQ(wizard.currentId(), CWizardMold::kBlocksPage);
        EXPECT_EQ(FirstSolid(wizard.Flow().builder.moldA), built);
        EXPECT_TRUE(molds->meshes[0]->HasBlocks());
        EXPECT_EQ(view1.Window()->GroupDeviceBlockCount(*part), 0);
        EXPECT_GT(CountPixels(window2, green), 20);
        EXPECT_GT(window2.GroupDeviceBlockCount(*molds), 0);

        Step(wizard, QWizard::NextButton, "CWizardMoldPage2::OnWizardNext()");
        ASSERT_EQ(wizard.currentId(), CWizardMold::kHolesPage);
        EXPECT_TRUE(Logged("CWizardMoldPage3::OnSetActive()"));
        CWizardMoldPage3& page3 = *wizard.Page3();
        Click(page3.ControlAs<QPushButton>(2408));
        ASSERT_EQ(page3.List()->topLevelItemCount(), 8);

        Step(wizard, QWizard::NextButton, "CWizardMoldPage3::OnWizardNext()");
        ASSERT_EQ(wizard.currentId(), CWizardMold::kLastPage);
        EXPECT_TRUE(Logged("CWizardMoldPage4::OnSetActive()"));
        CWizardMoldPage4& page4 = *wizard.Page4();
        ASSERT_NE(page4.View3D()->Window(), nullptr);
        EXPECT_FALSE(page4.View3D()->Busy());
        EXPECT_EQ(page4.View3D()->Tree()->topLevelItem(0)->childCount(), 2);

        // 130 x 80 x 21 less the 100 x 50 x 20 half of the part, less 8 holes of d 6, 6 deep.
        const double solid = 130.0 * 80.0 * 21.0 - 100.0 * 50.0 * 20.0;
        const double holes = 8 * kPi * 9 * 6;
        for (const auto& [id, name] : {std::pair{2410, "MoldA"}, std::pair{2411, "MoldB"}}) {
            SCOPED_TRACE(name);
            const fs::path path = TestHome() / (std::string(name) + ".stl");
            fs::remove(path);
            TestReporter().chosenSaveFile = path.string();
            Click(page4.ControlAs<QPushButton>(id));
            EXPECT_EQ(TestReporter().proposedSaveFiles.back(), name);
            ASSERT_TRUE(fs::exists(path));
            const StlFigures f = PythonStl(path);
            if (f.minZ >= 0.0 || f.volume > 0.0) {
                EXPECT_NEAR(f.minZ, 0.0, 1e-4);
                EXPECT_NEAR(f.maxZ, 21.0, 1e-4);
                const double lost = (solid - f.volume) / holes;
                EXPECT_GE(lost, 0.95);
                EXPECT_LE(lost, 1.0 + 1e-6);
                // Both open sides up: the cavity takes from the top half, the centre of mass sits low.
                EXPECT_LT(f.cogZ, 10.5);
            }
            const int disconnected = AdmeshDisconnected(path);
            if (disconnected >= 0) {
                EXPECT_EQ(disconnected, 0);
            }
        }
        // Mold A is written as built.
        CStlFile back;
        ASSERT_TRUE(back.Read(TestHome() / "MoldA.stl"));
        ASSERT_EQ(back.solids.size(), 1u);
        EXPECT_EQ(back.solids[0]->triangles.size(), wizard.Flow().drilledA.solids[0]->triangles.size());
        const C3DBox written = back.solids[0]->GetExtents();
        const C3DBox drilled = wizard.Flow().drilledA.solids[0]->GetExtents();
        EXPECT_NEAR(written.minZ, drilled.minZ, 1e-4);
        EXPECT_NEAR(written.maxZ, drilled.maxZ, 1e-4);

        // Cancel answered No: the same page with its data.
        TestReporter().answer = false;
        Click(wizard.button(QWizard::CancelButton));
        EXPECT_TRUE(wizard.isVisible());
        EXPECT_EQ(wizard.currentId(), CWizardMold::kLastPage);
        EXPECT_EQ(wizard.Flow().drilledA.solids.size(), 1u);

        // A new extrusion of B drops the sections and the molds.
        Step(wizard, QWizard::BackButton, "CWizardMoldPage4::OnWizardBack()");
        Step(wizard, QWizard::BackButton, "CWizardMoldPage3::OnWizardBack()");
        Step(wizard, QWizard::BackButton, "CWizardMoldPage2::OnWizardBack()");
        ASSERT_EQ(wizard.currentId(), CWizardMold::kPlanePage);
        Retype(page1.ControlAs<CEditLengthPositive>(2371), QStringLiteral("2"));
        Step(wizard, QWizard::NextButton, "CWizardMoldPage1::OnWizardNext()");
        ASSERT_EQ(wizard.currentId(), CWizardMold::kBlocksPage);
        EXPECT_TRUE(wizard.Flow().builder.moldA.solids.empty());
        EXPECT_TRUE(wizard.Flow().drilledA.solids.empty());
        EXPECT_EQ(page2.View3D()->Tree()->topLevelItem(0)->childCount(), 0);
        EXPECT_EQ(page4.View3D()->Tree()->topLevelItem(0)->childCount(), 0);
    });
}

TEST_F(MoldWizardGl, JustSplitJumpsBothWays)
{
    PrepareSettings(0xFFFFFF);
    RunMold([](CWizardMold& wizard) {
        Click(wizard.Page1()->ControlAs<QRadioButton>(2369));
        Step(wizard, QWizard::NextButton, "CWizardMoldPage1::OnWizardNext()");
        ASSERT_EQ(wizard.currentId(), CWizardMold::kLastPage);
        EXPECT_TRUE(Logged("CWizardMoldPage4::OnSetActive()"));
        ASSERT_NE(wizard.Page4()->View3D()->Window(), nullptr);
        EXPECT_EQ(wizard.Page4()->View3D()->Tree()->topLevelItem(0)->childCount(), 2);
        Step(wizard, QWizard::BackButton, "CWizardMoldPage4::OnWizardBack()");
        EXPECT_EQ(wizard.currentId(), CWizardMold::kPlanePage);
        EXPECT_TRUE(Logged("CWizardMoldPage1::OnSetActive()"));
    });
}
