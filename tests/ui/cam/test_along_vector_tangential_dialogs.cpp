// The Along-vector and Tangential cut dialogs through their widgets: typed
// values, clicks and keys as the user gives them.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "cam/hotwire/AlongVectorCutLogic.h"
#include "cam/hotwire/FileImporters.h"
#include "cam/hotwire/TangentialCutLogic.h"
#include "core/geometry/PointDistance.h"
#include "core/model/entities/CCurve.h"

#include "core/settings/COpzioni.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Folders.h"
#include "tests/support/DialogControls.h"
#include "tests/support/TestSupport.h"
#include "ui/cam/CDialAlongVectorCut.h"
#include "ui/cam/CDialTangentialCut.h"
#include "ui/framework/LabelsAndSplitter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

namespace fs = std::filesystem;

// Shared setup for both dialogs. The options and the unit of measure are global, so they are set
// to known values before each test, and the options are reset afterwards as well because tests and
// dialogs change them. The profile belongs to the fixture and so outlives a dialog created in a
// test body, which is given its address.
class AlongVectorTangentialDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        GetOptions() = COpzioni();
        // With this code the labels checked below read in millimetres.
        GetUnitOfMeasure().SetCode(0);
        fs::create_directories(GetDataFolder());
        TestReporter().messages.clear();
        // An open L, 50 wide and 20 high, whose sizes return in the block texts and start points
        // expected below.
        m_profile.BeginPolyline(100, 100);
        m_profile.AddPoint(150, 100);
        m_profile.AddPoint(150, 120);
    }
    void TearDown() override { GetOptions() = COpzioni(); }
    template <class D>
    void Show(D& d)
    {
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
    }
    // The source is set before the dialog is shown, so it already has the vector when it opens.
    // The caller owns the dialog.
    std::unique_ptr<CDialAlongVectorCut> OpenAlongVector()
    {
        auto d = std::make_unique<CDialAlongVectorCut>();
        d->SetSource(&m_profile);
        Show(*d);
        return d;
    }
    CCurve m_profile{-1};
};

using dialog_test::ClickControl;
using dialog_test::Control;
using dialog_test::Type;

// The start of a path, end point 0, tells which way round it runs; the tests use it to recognise a
// path without comparing all its points.
CPoint2D Start(CCurve& c)
{
    CPoint2D p;
    c.GetEndPoint(0, p);
    return p;
}

}  // namespace

TEST_F(AlongVectorTangentialDialogs, AlongVectorScaleIsClampedAndEachOpeningStartsAtOne)
{
    // Zero is accepted, five million is cut to the limit of one million, and 0.5 passes unchanged.
    // It has to come last, because the block text and the stored scale are checked after the loop.
    const std::pair<QString, QString> cases[] = {{"0", "0.00"}, {"5000000", "1000000.00"}, {"0.5", "0.50"}};
    for (int opening = 0; opening < 2; ++opening) {
        auto d = OpenAlongVector();
        // On the second pass 0.5 is already in the settings file, yet the edit must start at 1.00
        // again.
        EXPECT_EQ(Control<QLineEdit>(*d, 2260)->text(), "1.00") << opening;
        // The vector's 50 by 20 with 1 mm more each way. At half scale it is 25 by 10, which gives
        // the 26 by 11 expected after the loop.
        EXPECT_EQ(Control<QLabel>(*d, 1196)->text(), "Minimal foam block size = 51 mm x 21 mm");
        for (const auto& [typed, shown] : cases) {
            Type(*d, 2260, typed);
            // The typed scale is clamped and shown again when the path is created, so each value
            // needs this click before the edit is read.
            ClickControl(*d, 2250);
            EXPECT_EQ(Control<QLineEdit>(*d, 2260)->text(), shown) << typed.toStdString();
        }
        // Half size: the text counts the vector.
        EXPECT_EQ(Control<QLabel>(*d, 1196)->text(), "Minimal foam block size = 26 mm x 11 mm");
        ClickControl(*d, 2);
        EXPECT_FALSE(d->isVisible());
    }
    EXPECT_EQ(IniFilePath().IniReadDouble("AlongVectorCut", "Scale", 0), 0.5);
}

TEST_F(AlongVectorTangentialDialogs, AlongVectorEnablesEditsByTheirSwitchesAndPathCommandsByThePath)
{
    auto d = OpenAlongVector();
    // Defaults: no kerf, home legs on.
    EXPECT_FALSE(Control<QCheckBox>(*d, 1141)->isChecked());
    // The kerf edit follows check box 1141, while 2248 and 2249 follow 1142. Both switches are
    // tried from their default states.
    EXPECT_FALSE(Control(*d, 2245)->isEnabled());
    EXPECT_TRUE(Control(*d, 2248)->isEnabled());
    // These four commands need a path, and none exists until 2250 is clicked.
    for (int id : {2258, 1917, 1918, 1919})
        EXPECT_FALSE(Control(*d, id)->isEnabled()) << id;
    ClickControl(*d, 1141);
    EXPECT_TRUE(Control(*d, 2245)->isEnabled());
    ClickControl(*d, 1142);
    EXPECT_FALSE(Control(*d, 2248)->isEnabled());
    EXPECT_FALSE(Control(*d, 2249)->isEnabled());
    // Invert counts at the next creation: the cut starts at the far end, a half kerf aside.
    ClickControl(*d, 2330);
    ClickControl(*d, 2250);
    for (int id : {2258, 1917, 1918, 1919})
        EXPECT_TRUE(Control(*d, id)->isEnabled()) << id;
    CCurve& path = *d->Logic().Engine().GetPath().GetAt(0);
    // The far end of the L is 50 and 20 from its start, so with the start at (10, 10) it lies at
    // (60, 30). A shift of 1 across the vertical last leg gives (59, 30).
    EXPECT_LT(PointDistance(Start(path), CPoint2D(59, 30)), 1e-6);
    // The two menus are those of the Simple cut.
    for (int id : {2251, 2252, 2253, 2254, 2255, 2262})
        EXPECT_NE(d->ExportMenu()->findChild<QAction*>(QStringLiteral("ctl%1").arg(id)), nullptr) << id;
    for (int id : {34237, 2256, 2257, 2261, 34235, 34236})
        EXPECT_NE(d->CustomizeMenu()->findChild<QAction*>(QStringLiteral("ctl%1").arg(id)), nullptr) << id;
}

TEST_F(AlongVectorTangentialDialogs, AlongVectorEscapeClosesAndGivesTheVertexNumbersBack)
{
    // Set before the dialog opens, because opening it saves the option and switches it off;
    // closing, here by Escape, must restore the saved value and not just a default.
    GetOptions().MOSTRA_INDICE_VERTICI = 1;
    auto d = OpenAlongVector();
    EXPECT_EQ(GetOptions().MOSTRA_INDICE_VERTICI, 0);
    QTest::keyClick(d.get(), Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(GetOptions().MOSTRA_INDICE_VERTICI, 1);
}

TEST_F(AlongVectorTangentialDialogs, AlongVectorWritesTheControllerFileOfTheSelectedApplication)
{
    // The controller index is stored before the dialog is created so that it is the one selected
    // when the file is written.
    IniFilePath().IniWriteInt("FoamCuttingWizard", "IndController", 2);
    auto d = OpenAlongVector();
    ClickControl(*d, 2250);
    const fs::path file = TestHome() / "along.nc";
    std::string proposed;
    // This hook stands in for the file dialog: it records the proposed name and returns the test's
    // own path. It runs during the click on 1918, so both can be checked right after it.
    d->chooseSaveFile = [&](const std::string& p, const std::string&) {
        proposed = p;
        return file.string();
    };
    ClickControl(*d, 1918);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::path(proposed).filename(), "Untitled.nc");
    // Writing the file must leave the stored controller index as it was.
    EXPECT_EQ(IniFilePath().IniReadInt("FoamCuttingWizard", "IndController", -1), 2);
}

TEST_F(AlongVectorTangentialDialogs, TangentialOpensOnTheStoredArcWithItsBlockAndArms)
{
    CDialTangentialCut d;
    Show(d);
    EXPECT_EQ(Control<QLineEdit>(d, 2252)->text(), "0.00");
    EXPECT_EQ(Control<QLineEdit>(d, 2253)->text(), "180.00");
    EXPECT_EQ(Control<QLabel>(d, 1196)->text(), "Minimal Foam size: dx = 460 mm - dy = 230 mm");
    auto* status = Control<CColorLinkStatic>(d, 1197);
    EXPECT_EQ(status->text(), "Ok");
    EXPECT_EQ(status->TextColor(), QColor(0, 0, 255));
    EXPECT_TRUE(Control(d, 1246)->isEnabled());
    // The stored arc starts at 0 degrees, its right end. With the centre at x = 240 and a radius
    // of 200 that is 440, and after the angles are swapped the start moves to the left end, 240 -
    // 200 = 40.
    EXPECT_LT(PointDistance(Start(d.Logic().Path()), CPoint2D(440, 10)), 1e-6);

    // 180 to 0 by typing, then Enter in the edit: the picture follows the typed arms.
    Type(d, 2252, "180");
    Type(d, 2253, "0");
    EXPECT_EQ(Control<QPushButton>(d, 1028)->text(), "Create Elliptical arc Path");
    // Typing the angles does not rebuild the path; this button does, and only then is the new
    // start read.
    ClickControl(d, 1028);
    EXPECT_LT(PointDistance(Start(d.Logic().Path()), CPoint2D(40, 10)), 1e-6);
    // Clockwise, the right arm lies inside the arc: 250 is more than the radius.
    Type(d, 2257, "250");
    // Enter in the edit applies the typed arm and must not close the dialog, as a default button
    // would.
    QTest::keyClick(Control(d, 2257), Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(status->text(), "Problems on Right arm side(s)");
    EXPECT_EQ(status->TextColor(), QColor(255, 0, 0));
    // With both arms at zero there is nothing to report, so the status goes blank instead of "Ok".
    // The zero is also stored, which the fallback of -1 tells apart from a missing key.
    Type(d, 2256, "0");
    Type(d, 2257, "0");
    ClickControl(d, 1234);
    EXPECT_EQ(status->text(), "");
    EXPECT_EQ(IniFilePath().IniReadDouble("TangentialCut", "ArmLeftMM", -1), 0.0);
}

TEST_F(AlongVectorTangentialDialogs, TangentialNullArcKeepsThePathAndEscapeKeepsTheDialog)
{
    CDialTangentialCut d;
    Show(d);
    // A copy of the start point, to compare after the refused creation.
    const CPoint2D before = Start(d.Logic().Path());
    // Both sizes at zero make an arc with no extent. Creating it must give one message and leave
    // the earlier path in place, so the G-code button stays enabled.
    Type(d, 2250, "0");
    Type(d, 2251, "0");
    TestReporter().messages.clear();
    ClickControl(d, 1028);
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 64690);
    EXPECT_LT(PointDistance(Start(d.Logic().Path()), before), 1e-12);
    EXPECT_TRUE(Control(d, 1246)->isEnabled());
    // Unlike the along-vector dialog, this one stays open on Escape and closes by its own button.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_TRUE(d.isVisible());
    ClickControl(d, 2);
    EXPECT_FALSE(d.isVisible());
}

TEST_F(AlongVectorTangentialDialogs, TangentialCreateGCodeWritesTheChosenFile)
{
    CDialTangentialCut d;
    Show(d);
    const fs::path file = TestHome() / "out" / "arc.nc";
    fs::create_directories(file.parent_path());
    // The answer for the save dialog is set in advance, and the list of proposals is emptied so
    // that the counts below start from zero.
    TestReporter().chosenSaveFile = file.string();
    TestReporter().proposedSaveFiles.clear();
    ClickControl(d, 1246);
    ASSERT_EQ(TestReporter().proposedSaveFiles.size(), 1u);
    EXPECT_EQ(fs::path(TestReporter().proposedSaveFiles[0]).filename(), "Path.nc");
    ASSERT_TRUE(fs::exists(file));
    // The default arc ends at 180 degrees, and that angle must appear in the written text.
    EXPECT_NE(ReadBytes(file).find("A180.0"), std::string::npos);
    // The next proposal is in the folder chosen last.
    TestReporter().chosenSaveFile.clear();
    // The proposal is recorded even though no file is chosen this time, so its folder can be
    // checked without writing again.
    ClickControl(d, 1246);
    ASSERT_EQ(TestReporter().proposedSaveFiles.size(), 2u);
    EXPECT_EQ(fs::path(TestReporter().proposedSaveFiles[1]).parent_path(), file.parent_path());
    TestReporter().chosenSaveFile.clear();
}

TEST_F(AlongVectorTangentialDialogs, TangentialLoadsAPathFromAFileAndKeepsItOnCancel)
{
    // An L of 50 and 20 mm in plotter units (40 a millimetre).
    const fs::path plot = TestHome() / "fixture" / "line.plt";
    // 2000 and 800 plotter units at 40 a millimetre are the 50 and 20 mm of the block text.
    WriteBytes(plot, "IN;SP1;PU0,0;PD2000,0,2000,800;PU;\n");
    // The ports are global and taken by reference, so a copy is kept and put back at the end. The
    // replacement captures locals of this test and must not stay installed after it.
    ImportPorts& ports = GetImportPorts();
    const ImportPorts saved = ports;
    bool cancel = false;
    ports.chooseFile = [&](const std::string&, const std::string&, int) -> std::optional<ImportFileChoice> {
        if (cancel)
            return std::nullopt;
        return ImportFileChoice{plot, 5};
    };
    {
        // The inner block destroys the dialog while the replaced ports are still in place; they
        // are restored after it.
        CDialTangentialCut d;
        Show(d);
        // The arms are set to zero first, as they would enlarge the block beyond the imported
        // shape.
        Type(d, 2256, "0");
        Type(d, 2257, "0");
        ClickControl(d, 1029);
        // Without arms the block just holds the L, from the offset.
        CCurve& path = d.Logic().Path();
        EXPECT_FALSE(path.IsClosed());
        EXPECT_LT(PointDistance(Start(path), CPoint2D(10, 10)), 1e-6);
        EXPECT_EQ(Control<QLabel>(d, 1196)->text(), "Minimal Foam size: dx = 50 mm - dy = 20 mm");
        EXPECT_EQ(Control<QLabel>(d, 1197)->text(), "");
        // A cancelled file dialog changes nothing.
        cancel = true;
        // The port now returns no file, so the dialog must keep the imported path and its block
        // text.
        ClickControl(d, 1029);
        EXPECT_LT(PointDistance(Start(d.Logic().Path()), CPoint2D(10, 10)), 1e-6);
        EXPECT_EQ(Control<QLabel>(d, 1196)->text(), "Minimal Foam size: dx = 50 mm - dy = 20 mm");
    }
    ports = saved;
}
