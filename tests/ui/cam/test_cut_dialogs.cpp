// The path library has a member named like a Qt keyword macro: its users come first.
#include "cam/hotwire/CCuttingPath.h"
#include "tests/cam/hotwire/HotwireFixtures.h"

#include "cam/hotwire/CDialCutFile.h"
#include "cam/hotwire/CMachineSettings.h"
#include "cam/hotwire/HotwireMessages.h"
#include "cam/hotwire/LastOutputFolder.h"
#include "cam/hotwire/MachineFileMessages.h"
#include "core/settings/COpzioni.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Folders.h"
#include "tests/support/DialogControls.h"
#include "tests/support/TestSupport.h"
#include "ui/cam/CutSettingsDialogs.h"
#include "ui/cam/CuttingExportMenu.h"
#include "ui/cam/CuttingPathSettingsDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <limits>

namespace fs = std::filesystem;

namespace {

// Tests the cut settings dialogs and the export menu by typing and clicking as a user would, then
// reads back what was stored. Accepted values end up in the global options, the settings file, a
// cutting path or the dialog's own values, and several tests build a fresh settings object to see
// what was really saved. The fixture resets the options and unit code around a test and points the
// last output folder at the test home, which the export test relies on for its proposed name.
class CutDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        GetOptions() = COpzioni();
        GetUnitOfMeasure().SetCode(0);
        fs::create_directories(GetDataFolder());
        LastOutputFolder() = TestHome();
    }
    void TearDown() override
    {
        GetOptions() = COpzioni();
        GetUnitOfMeasure().SetCode(0);
    }
};

using dialog_test::Control;

// Replaces the text of an edit by typing, as the user does.
void Type(QWidget* edit, const QString& text)
{
    auto* line = qobject_cast<QLineEdit*>(edit);
    ASSERT_NE(line, nullptr);
    line->setFocus();
    // The old text selected as a double click would, then typed over.
    line->selectAll();
    QTest::keyClicks(line, text);
    // Catches a validator that dropped or refused a character here, rather than in a later check
    // on the stored value. A text that is meant to be filtered therefore cannot go through this
    // helper.
    ASSERT_EQ(line->text(), text);
}

void Click(QWidget& dialog, int id)
{
    QWidget* w = Control(dialog, id);
    ASSERT_NE(w, nullptr) << id;
    // Without a position the click lands in the middle of the widget.
    QTest::mouseClick(w, Qt::LeftButton);
}

}  // namespace

TEST_F(CutDialogs, CuttingSpeedTypedIsStoredInMillimetresPerMinute)
{
    struct Case {
        int unit;
        QString typed;
        double stored;
        QString label;
    };
    // The first row lies below the minimum, so 0.5 is raised to 1.0. The second is converted from
    // inches: 250 x 25.4 = 6350 mm/min.
    const Case cases[] = {{0, "0.5", 1.0, "mm/min"}, {1, "250", 6350.0, "in/min"}};
    for (const Case& c : cases) {
        // The unit is chosen before the dialog is built, so that its label and its conversion both
        // use it.
        GetUnitOfMeasure().SetCode(c.unit);
        CutSpeedDialog d;
        d.show();
        EXPECT_EQ(Control<QLabel>(d, 1643)->text(), c.label);
        Type(Control(d, 1277), c.typed);
        Click(d, 1);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_NEAR(GetOptions().CuttingSpeedMM_Min, c.stored, 1e-9) << c.typed.toStdString();
    }
}

TEST_F(CutDialogs, StrategySpeedLimitAndEnabledEdits)
{
    GCodeStrategyDialog d;
    d.show();
    EXPECT_FALSE(Control(d, 1867)->isEnabled());
    EXPECT_FALSE(Control(d, 1799)->isEnabled());
    Click(d, 1730);
    Click(d, 1732);
    EXPECT_TRUE(Control(d, 1867)->isEnabled());
    EXPECT_TRUE(Control(d, 1799)->isEnabled());
    EXPECT_EQ(Control<QComboBox>(d, 1834)->currentIndex(), 6);
    Type(Control(d, 1867), "0.05");
    Click(d, 1);
    // A newly built strategy loads the saved values, so this checks what OK stored and not what
    // the dialog still holds. The typed 0.05 was raised to the lower limit of 0.1.
    const CGCodeStrategy stored;
    EXPECT_DOUBLE_EQ(stored.SpeedLimitMM_Sec, 0.1);
    EXPECT_EQ(stored.APPLY_SPEED_LIMIT, 1);
    EXPECT_EQ(stored.AddWarmingPause, 1);
}

TEST_F(CutDialogs, ShortCarriagesDistanceKeepsTheDialogAndTheFile)
{
    IniFilePath().IniWriteDouble("C3DPreviewSetting", "DistanzaCarrelliMM", 350);
    // The whole file is kept as bytes, so a refused OK that wrote any other setting would be
    // noticed too.
    const std::string before = ReadBytes(IniFilePath().GetPath());
    PreviewSettingDialog d;
    // The limits are given before showing; ThicknessEditable at 0 is what disables 1890.
    d.m_settings.ThicknessEditable = 0;
    d.m_settings.MinDistanzaCarrelliMM = 300;
    d.show();
    EXPECT_FALSE(Control(d, 1890)->isEnabled());
    // Just under the minimum of 300: the dialog stays open with one message and writes nothing.
    // Exactly 300 is accepted below, so the limit itself is allowed.
    Type(Control(d, 1492), "299.9");
    Click(d, 1);
    EXPECT_TRUE(d.isVisible());
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, IDS_CARRIAGES_DISTANCE_MIN);
    EXPECT_EQ(ReadBytes(IniFilePath().GetPath()), before);
    Type(Control(d, 1492), "300");
    Click(d, 1);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(C3DPreviewSetting().DistanzaCarrelliMM, 300);
}

TEST_F(CutDialogs, ToleranceAndPathSettingsLowerLimits)
{
    CuttingToleranceDialog t;
    t.show();
    // Below the minimum, so the stored tolerance becomes 0.01 without a refusal.
    Type(Control(t, 2187), "0.005");
    Click(t, 1);
    EXPECT_DOUBLE_EQ(GetOptions().CuttingToleranceMM, 0.01);

    CCuttingPath path;
    // A working distance that a creation lowered to 2.
    SetOption(path, &CuttingPathOptions::safeDistance, 2);
    // Copies the option's 2 into the working distance. The option is then set to 4, so the two
    // differ and the test can tell whether accepting the dialog updates both.
    path.ResetWorkingSafeDistance();
    SetOption(path, &CuttingPathOptions::safeDistance, 4);
    {
        CuttingPathSettingsDialog d(path);
        d.show();
        Type(Control(d, 2473), "0.5");
        Click(d, 1146);  // fast move along the top, off
        Click(d, 2);     // Cancel
    }
    // Cancel has to drop the typed distance and the clicked box alike.
    EXPECT_DOUBLE_EQ(path.Options().safeDistance, 4);
    EXPECT_EQ(path.Options().fastSafeUp, 1);
    CuttingPathSettingsDialog d(path);
    d.show();
    Type(Control(d, 2473), "0.5");
    Type(Control(d, 2255), "25");
    Click(d, 1146);
    Click(d, 1);
    // The typed 0.5 is raised to 1.0, and the working distance follows the option instead of
    // staying at 2.
    EXPECT_DOUBLE_EQ(path.Options().safeDistance, 1.0);
    EXPECT_DOUBLE_EQ(path.GetWorkingSafeDistance(), 1.0);
    EXPECT_DOUBLE_EQ(path.Options().safeUp, 25.0);
    EXPECT_EQ(path.Options().fastSafeUp, 0);
}

TEST_F(CutDialogs, NestingTextsAndSelections)
{
    NestingSettingsDialog d;
    d.show();
    EXPECT_EQ(Control<QComboBox>(d, 1178)->currentIndex(), -1);
    EXPECT_TRUE(Control<QCheckBox>(d, 1182)->text().contains(QString::fromUtf8("90\u00B0")));
    // The values are loaded into the controls on showing, so the dialog is hidden, changed and
    // shown again to pick them up.
    d.hide();
    d.m_values.Precision = 2;
    d.m_values.Rotate180 = 1;
    d.show();
    EXPECT_EQ(Control<QComboBox>(d, 1178)->currentText(), "High");
    Click(d, 1182);
    Click(d, 1);
    EXPECT_EQ(d.m_values.Rotate90, 1);
    // Only 1182 was clicked; the other rotation and the precision must come through OK as they
    // were set.
    EXPECT_EQ(d.m_values.Rotate180, 1);
    EXPECT_EQ(d.m_values.Precision, 2);
}

TEST_F(CutDialogs, DxfFormAndGCodeTexts)
{
    {
        DxfSettingsDialog d;
        d.show();
        EXPECT_TRUE(Control<QRadioButton>(d, 2272)->isChecked());
        Click(d, 2268);
        Click(d, 2);
    }
    // Fresh values still give 5, so the radio button clicked before Cancel was not stored.
    EXPECT_EQ(CDialDxfSettingsValues().TipoDXF, 5);

    GCode4AssiDialog g;
    g.show();
    EXPECT_FALSE(Control(g, 1636)->isEnabled());
    Click(g, 1635);
    EXPECT_TRUE(Control(g, 1636)->isEnabled());
    auto* header = Control<QPlainTextEdit>(g, 1633);
    header->setFocus();
    QTest::keyClicks(header, "G40");
    QTest::keyClick(header, Qt::Key_Return);
    QTest::keyClicks(header, "G49");
    Click(g, 1);
    // The line break is stored as the text <CR>, which keeps a header of several lines within one
    // line of the settings file.
    EXPECT_EQ(IniFilePath().IniReadString("GCode4Assi", "Header", ""), "G40<CR>G49");
    EXPECT_EQ(IniFilePath().IniReadInt("GCode4Assi", "AbilitaNumBlocchi", 0), 1);
}

TEST_F(CutDialogs, TangentialSpacingSwitchesExcludeEachOther)
{
    GCodeTCDialog d;
    d.show();
    Click(d, 1649);
    // Switching on the second must clear the first, with no further click on it.
    Click(d, 1650);
    EXPECT_FALSE(Control<QCheckBox>(d, 1649)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(d, 1650)->isChecked());
}

TEST_F(CutDialogs, SquareCutPathExportedFromTheCuttingMenu)
{
    // A square, its cutting path, and the menu of the main window.
    CQVKCurves parts;
    AddSquare(parts, 10, 10, 40);
    CCuttingPath path;
    path.SetPathName("Square");
    path.SetHomePoint(CPoint2D(0, 0));
    ASSERT_TRUE(path.AddParts(parts, 1, 0));
    ASSERT_TRUE(path.CreatePath());
    ASSERT_GT(path.GetPath().GetSize(), 0);

    QMainWindow frame;
    CCuttingPath* last = nullptr;
    // The menu receives a function and not the path, so it sees a path assigned to last after the
    // items were added. The capture by reference needs last to outlive the menu's use.
    QMenu* menu = AddCuttingExportItems(&frame, [&last] { return last; });
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // Lies in a subfolder, so that the last output folder has to change when the file is saved
    // there.
    const fs::path file = TestHome() / "out" / "square.nc";
    fs::create_directories(file.parent_path());
    TestReporter().chosenSaveFile = file.string();

    // Opens the menu with the mouse and clicks the item.
    const auto choose = [&](const char* item) {
        // This lambda returns a value, which rules out the ASSERT macros here, as they need a void
        // function.
        QMenuBar* bar = frame.menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
        QAction* action = menu->findChild<QAction*>(item);
        EXPECT_NE(action, nullptr);
        // Read before the click, which may run the export and close the menu.
        const bool enabled = action->isEnabled();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        // A disabled item leaves the menu open. It has to be closed, or the next click on the menu
        // bar would not open it.
        if (menu->isVisible())
            menu->hide();
        return enabled;
    };
    // No path yet: the export is not offered.
    EXPECT_FALSE(choose("ExportGCode4"));
    EXPECT_FALSE(fs::exists(file));
    last = &path;
    EXPECT_TRUE(choose("ExportGCode4"));
    ASSERT_TRUE(fs::exists(file));
    ASSERT_EQ(TestReporter().proposedSaveFiles.size(), 1u);
    // The proposal joins the last output folder set by the fixture with the path's name and the
    // .nc ending.
    EXPECT_EQ(TestReporter().proposedSaveFiles[0], (TestHome() / "Square.nc").string());
    EXPECT_EQ(LastOutputFolder(), file.parent_path());

    const std::string text = ReadBytes(file);
    // Five characters: G21 and a carriage return with line feed, the line ending the file must
    // have.
    EXPECT_EQ(text.substr(0, 5), "G21\r\n");
    // The checks above need no outside tool and have already run; just the replay by a separate
    // reader is skipped.
    if (std::system("command -v node >/dev/null 2>&1") != 0 ||
        !fs::exists(TestDataFolder() / "gcode" / "node_modules" / "gcode-parser"))
        GTEST_SKIP() << "node or the G-code readers are not installed (tools/install-deps.sh)";
    const std::string out = CommandOutput("node '" + (TestDataFolder() / "gcode" / "replay.js").string() + "' '" +
                                          file.string() + "' 2>&1");
    // The reader must report an empty unread list, while its left list must not be empty.
    EXPECT_NE(out.find("\"unread\":[]"), std::string::npos) << out;
    EXPECT_EQ(out.find("\"left\":[]"), std::string::npos) << out;
}

// The same export with a damaged settings file: a machine too small for the path
// refuses the file (the old one kept, the user told why); a cutting speed that is
// no number is told and the file is written at the default speed.
TEST_F(CutDialogs, DamagedMachineSettingsNeverGiveAnUnusableFile)
{
    CQVKCurves parts;
    AddSquare(parts, 10, 10, 40);
    CCuttingPath path;
    path.SetPathName("Square");
    ASSERT_TRUE(path.AddParts(parts, 1, 0));
    ASSERT_TRUE(path.CreatePath());

    QMainWindow frame;
    CCuttingPath* last = &path;
    QMenu* menu = AddCuttingExportItems(&frame, [&last] { return last; });
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const fs::path file = TestHome() / "square.nc";
    TestReporter().chosenSaveFile = file.string();
    const auto exportGCode = [&] {
        QMenuBar* bar = frame.menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
        QAction* action = menu->findChild<QAction*>("ExportGCode4");
        ASSERT_NE(action, nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        if (menu->isVisible())
            menu->hide();
    };

    // Known contents make it visible whether a refused export touched the file that was already
    // there.
    WriteBytes(file, "old");
    // A travel of 20 mm is too short for this square's path, so the export has to stop with a
    // single message that names the limit.
    ASSERT_TRUE(IniFilePath().IniWriteDouble("C3DPreviewSetting", "MaxXCarrelloMM", 20));
    TestReporter().messages.clear();
    exportGCode();
    EXPECT_EQ(ReadBytes(file), "old");
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_NE(TestReporter().messages[0].text.find("lies outside the machine's travel of 20 mm"), std::string::npos)
        << TestReporter().messages[0].text;

    // The travel is made long enough again, so the speed is the one bad value left for the second
    // export.
    ASSERT_TRUE(IniFilePath().IniWriteDouble("C3DPreviewSetting", "MaxXCarrelloMM", 800));
    GetOptions().CuttingSpeedMM_Min = std::numeric_limits<double>::quiet_NaN();
    TestReporter().messages.clear();
    exportGCode();
    const std::string text = ReadBytes(file);
    // Not a number is replaced by the default of 200, and the file is written in place of the old
    // one. The message names the setting, so the user learns why the speed differs.
    EXPECT_NE(text.find("\r\nF200.0000\r\n"), std::string::npos) << text.substr(0, 80);
    ASSERT_FALSE(TestReporter().messages.empty());
    EXPECT_NE(TestReporter().messages[0].text.find("[Options] CuttingSpeedMM_Min = nan"), std::string::npos)
        << TestReporter().messages[0].text;
}

TEST_F(CutDialogs, CutFileDialogKeepsTheFastSpeedAndHeatInRange)
{
    CDialCutFile values;
    // The dialog works on the caller's object, so the accepted speed and heat are read from values
    // at the end.
    CutFileDialog d(values);
    d.show();
    // A fast speed no table moves at is refused; the dialog stays open.
    Type(Control(d, 1278), "99999999999999999999");
    Click(d, 1);
    EXPECT_TRUE(d.isVisible());
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, IDS_MACHINE_VALUE_OUT_OF_RANGE);
    // Fresh values still hold 4.0, so the refused speed was not saved.
    EXPECT_DOUBLE_EQ(CDialCutFile().FastSpeed, 4.0);
    // The heat takes digits only and at most 100.
    auto* heat = Control<QLineEdit>(d, 1279);
    heat->setFocus();
    heat->selectAll();
    // Typed directly, since the text is expected to differ: the minus sign is dropped and 150
    // remains. The upper limit applies on OK, where 150 becomes 100.
    QTest::keyClicks(heat, "-150");
    EXPECT_EQ(heat->text(), "150");
    // Unlike the huge speed, one that is too low is not refused: 0 is raised to 0.01 and the
    // dialog closes.
    Type(Control(d, 1278), "0");
    Click(d, 1);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(values.Heat, 100);
    EXPECT_DOUBLE_EQ(values.FastSpeed, 0.01);
}
