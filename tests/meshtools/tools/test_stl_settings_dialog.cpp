// The STL settings dialog and the unit question on their real widgets: typed
// values stored by OK (crudini reads them), "Reset to default", and the unit
// question's text and answers as the file operations receive them.

#include "mesh/CStlFile.h"
#include "core/settings/IniFilePath.h"

#include "meshtools/tools/CDialStlSettings.h"
#include "tests/support/SettledLayout.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WidgetInput.h"
#include "ui/framework/EditControls.h"

#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Reads the value back through the crudini program, so a stored setting is checked by a reader
// other than the program's own code. The line ending that crudini prints is stripped, or no
// comparison with a plain value could match.
std::string Stored(const char* key)
{
    std::string out = CommandOutput("crudini --get '" + IniFilePath().GetPath().string() + "' StlSettings " + key);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// Creates only the folder of the settings file, not the file itself; calling it again does no
// harm.
void PrepareHome()
{
    std::filesystem::create_directories(IniFilePath().GetPath().parent_path());
}

// Clicks 6 pixels in from the left edge at mid-height, where a radio button has its indicator; the
// centre of a stretched one can lie outside the area that reacts. A null button fails the test
// here, but the caller carries on.
void Click(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

}  // namespace

TEST(StlSettingsDialog, TypedValuesAreStoredByOk)
{
    PrepareHome();
    CDialStlSettings dialog;
    ASSERT_TRUE(ShowSettled(dialog));
    EXPECT_EQ(dialog.ToleranceEdit()->text(), QStringLiteral("0.10"));
    EXPECT_TRUE(dialog.Radio(2414)->isChecked());
    EXPECT_TRUE(dialog.Radio(2423)->isChecked());
    Retype(dialog.ToleranceEdit(), QStringLiteral("0.001"));
    Click(dialog.Radio(2416));
    Click(dialog.Radio(2422));
    Retype(dialog.InputSizeEdit(), QStringLiteral("35"));
    ClickButtonBox(dialog, QDialogButtonBox::Ok);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The typed 0.001 comes back as 0.01: the tolerance is raised to a minimum on its way to the
    // file.
    EXPECT_EQ(Stored("TollStlMM"), "0.01000000");
    EXPECT_EQ(Stored("InputUnitType"), "3");
    EXPECT_EQ(Stored("OutputUnitType"), "2");
    EXPECT_EQ(Stored("InputUnitSize"), "35.00000000");
}

TEST(StlSettingsDialog, ResetWritesTheDefaultsAndCloses)
{
    PrepareHome();
    {
        // Stored before the dialog is built, so that it opens on values that differ from the
        // defaults and the reset has something to undo.
        CStlSettings changed;
        changed.inputUnitType = 0;
        changed.tolerance = 1.5;
        changed.Store();
    }
    CDialStlSettings dialog;
    ASSERT_TRUE(ShowSettled(dialog));
    // Input type 0 checks radio 2413, which shows that the dialog loaded the stored value.
    EXPECT_TRUE(dialog.Radio(2413)->isChecked());
    Click(qobject_cast<QAbstractButton*>(dialog.Item(CDialStlSettings::kResetId)));
    // No OK is clicked: the reset button alone stores and accepts.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Stored("TollStlMM"), "0.10000000");
    EXPECT_EQ(Stored("InputUnitType"), "1");
    EXPECT_EQ(Stored("STL_DRAW_SPIGOLI"), "1");
}

// The question as the file operations ask it: shown with the file's sizes,
// answered by the user's click, cancelled by Cancel.
TEST(StlUnitDialog, AnswersTheFileOperations)
{
    C3DBox box;
    box.maxX = 10;
    box.maxY = 5;
    box.maxZ = 1;
    struct Case {
        int radio;
        bool ok;
        std::optional<StlFileUnit> expected;
    };
    // The last case picks inches and then cancels, so a chosen radio must not count as an answer.
    const Case cases[] = {{CDialStlUnit::kInchesId, true, StlFileUnit::Inches},
                          {CDialStlUnit::kMillimetresId, true, StlFileUnit::Millimetres},
                          {CDialStlUnit::kInchesId, false, std::nullopt}};
    for (const Case& c : cases) {
        QString shown;
        // Queued before the question is asked, because AskStlUnit blocks until the dialog closes;
        // the timer fires inside that modal loop.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CDialStlUnit*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            WaitForStableSizes({dialog});
            shown = dialog->Info()->text();
            Click(dialog->Radio(c.radio));
            ClickButtonBox(*dialog, c.ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        });
        CStlUnitDialogQuestion question;
        EXPECT_EQ(question.AskStlUnit(box), c.expected);
        EXPECT_EQ(shown, QStringLiteral("Stl file size: dx = 10.00 - dy = 5.00 - dz = 1.00"));
    }
}
