// The "Autotrace Settings" sheet through its widgets: OK for this session
// only, OK for later sessions, Cancel restoring every value, and the reset.

#include "core/settings/IniBatch.h"
#include "raster/trace/CAutotraceParams.h"
#include "tests/support/TestSupport.h"
#include "ui/raster/CAutotraceSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the sheet with the steps done inside it once it is shown.
int RunSheet(CAutotraceSettings& sheet, std::function<void(CAutotraceSettings&)> steps)
{
    // DoModal() blocks until the sheet closes, so the steps are queued first and run from the
    // sheet's own event loop. The sheet can be captured by reference because this function does
    // not return before that loop has ended.
    QTimer::singleShot(0, [&sheet, steps] {
        steps(sheet);
        // A sheet the steps left open is rejected so that DoModal() returns and the test cannot
        // hang. One already closed by OK is left alone, since a late reject() would replace its
        // Accepted result.
        if (sheet.isVisible())
            sheet.reject();
    });
    return sheet.DoModal();
}

void ClickBox(QAbstractButton* b)
{
    // The click lands 6 pixels from the left edge, on the indicator. A click without a position
    // goes to the middle of the widget, which may lie beyond the indicator and its text.
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(6, b->height() / 2));
}

void Type(QDoubleSpinBox* e, const char* text)
{
    // Selecting everything first makes the typed characters replace the old number instead of
    // being inserted into it.
    e->selectAll();
    QTest::keyClicks(e, text);
}

}  // namespace

TEST(AutotraceSettingsSheet, OkForThisSessionLeavesTheFileAlone)
{
    const std::filesystem::path file = TestHome() / "settings.ini";
    // No settings file exists yet, so the record starts with the built-in defaults.
    CAutotraceParams record(file);
    CAutotraceSettings sheet(record, nullptr, file);
    const int result = RunSheet(sheet, [](CAutotraceSettings& s) {
        ClickBox(s.Check("UseArcs"));
        // Switching arcs off must also lock the factor that belongs to them.
        EXPECT_FALSE(s.Edit("UseArcsTollFactor")->isEnabled());
        Type(s.Edit("SplineMinStep"), "9.5");
        QTest::mouseClick(s.OkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(record.UseArcs, 0);
    EXPECT_DOUBLE_EQ(record.SplineMinStep, 9.5);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(CAutotraceParams(file), CAutotraceParams()) << "the next engine starts from the file";
}

TEST(AutotraceSettingsSheet, OkForLaterSessionsWritesAllButTheChoice)
{
    const std::filesystem::path file = TestHome() / "settings.ini";
    CAutotraceParams record(file);
    CAutotraceSettings sheet(record, nullptr, file);
    RunSheet(sheet, [](CAutotraceSettings& s) {
        ClickBox(s.Check("SmartPolEnableSpline"));
        ClickBox(s.SaveChoice(1));
        QTest::mouseClick(s.OkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(record.SmartPolEnableSpline, 1);
    // The value is read through a new record, so it can only have come from the file and not from
    // the sheet's memory.
    EXPECT_EQ(CAutotraceParams(file).SmartPolEnableSpline, 1);
    EXPECT_FALSE(IniBatch(file).HasKey("AutotraceSettings", "Save"));
}

TEST(AutotraceSettingsSheet, CancelAndResetRestoreEveryValue)
{
    const std::filesystem::path file = TestHome() / "settings.ini";
    CAutotraceParams record(file);
    // Two values are moved away from their defaults. Otherwise a Cancel that wrongly kept the
    // reset could not be told from one that restored the record.
    record.UseEllipses = 0;
    record.LenMinSega1 = 3.0;
    const CAutotraceParams before = record;
    CAutotraceSettings sheet(record, nullptr, file);
    // Changes on both pages, then the reset, then Cancel.
    int result = RunSheet(sheet, [](CAutotraceSettings& s) {
        ClickBox(s.Check("UseCircles"));
        Type(s.Edit("ApprossimaArchiPolTollFactor"), "0.9");
        QTest::mouseClick(s.ResetButton(), Qt::LeftButton);
        // These checks run while the sheet is open: the reset changes what the widgets show, and
        // the record only has to match again after Cancel.
        EXPECT_TRUE(s.Check("UseEllipses")->isChecked()) << "the reset shows the defaults";
        EXPECT_DOUBLE_EQ(s.Edit("LenMinSega1")->value(), 12.0) << "of the second page too";
        QTest::mouseClick(s.CancelButton(), Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(record, before);
    // The reset kept with OK.
    result = RunSheet(sheet, [](CAutotraceSettings& s) {
        QTest::mouseClick(s.ResetButton(), Qt::LeftButton);
        QTest::mouseClick(s.OkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(record, CAutotraceParams());
}
