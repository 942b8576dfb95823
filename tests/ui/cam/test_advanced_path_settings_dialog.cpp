// Dialog 221 through its widgets: the defaults mode, the home edits that
// follow their check boxes, OK, Cancel and "Reset default values...".

#include "core/settings/IniFilePath.h"
#include "ui/cam/CDialAdvancedPathSettings.h"
#include "ui/framework/EditControls.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Replaces the edit's text by typing, as a user who selected it all.
void Type(QLineEdit* edit, const QString& text)
{
    // Deleting the selection first keeps the formatted text already in the edit from mixing with
    // the typed one. Real key events pass through the edit's validator and emit textEdited, which
    // setText would not do.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

}  // namespace

TEST(AdvancedPathSettingsDialog, DefaultsModeShowsApplyAsDefaultCheckedAndDisabled)
{
    // In defaults mode the check box is ticked and locked, so the user cannot turn off storing;
    // otherwise it starts clear and free to change.
    struct Case {
        bool defaultsMode;
        bool checked;
        bool enabled;
    };
    for (const Case& c : {Case{true, true, false}, Case{false, false, true}}) {
        CDialAdvancedPathSettings dialog;
        // The mode is set between construction and show, so the dialog must take it into account
        // when it is shown, not in its constructor.
        dialog.m_defaultsMode = c.defaultsMode;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.ApplyAsDefaultCheck()->isChecked(), c.checked) << c.defaultsMode;
        EXPECT_EQ(dialog.ApplyAsDefaultCheck()->isEnabled(), c.enabled) << c.defaultsMode;
        EXPECT_EQ(dialog.windowTitle(), "Advanced Path settings");
        dialog.reject();
    }
}

TEST(AdvancedPathSettingsDialog, HomeEditsFollowTheirCheckBoxes)
{
    CDialAdvancedPathSettings dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_FALSE(dialog.HomeInEdit(0, 0)->isEnabled());
    EXPECT_FALSE(dialog.HomeOutEdit(1, 1)->isEnabled());
    // The click is aimed 5 pixels from the left edge at half height, where the box is drawn, and
    // not at the centre of the widget.
    QTest::mouseClick(dialog.ApplyHomeInCheck(), Qt::LeftButton, {},
                      QPoint(5, dialog.ApplyHomeInCheck()->height() / 2));
    EXPECT_TRUE(dialog.ApplyHomeInCheck()->isChecked());
    // One check box governs the four home-in edits, two by two, and must leave the four home-out
    // edits disabled.
    for (int t = 0; t < 2; ++t)
        for (int a = 0; a < 2; ++a) {
            EXPECT_TRUE(dialog.HomeInEdit(t, a)->isEnabled());
            EXPECT_FALSE(dialog.HomeOutEdit(t, a)->isEnabled());
        }
    dialog.reject();
}

TEST(AdvancedPathSettingsDialog, OkStoresTheDefaultsOnlyWhenAsked)
{
    struct Case {
        bool defaultsMode;
        bool stored;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        // The settings file is removed for each case. Otherwise the 2.5 stored by the first would
        // still be there for the second, which expects nothing to be stored.
        IniFilePath store;
        std::filesystem::create_directories(store.GetPath().parent_path());
        std::filesystem::remove(store.GetPath());
        CDialAdvancedPathSettings dialog;
        dialog.m_defaultsMode = c.defaultsMode;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // The first index picks the entry and the second the axis: ScaleEdit(1, 0) ends up in
        // m_kx[1] and OffsetEdit(0, 1) in m_oy[0].
        Type(dialog.ScaleEdit(1, 0), "2.5");
        Type(dialog.OffsetEdit(0, 1), "-3");
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.defaultsMode;
        // OK fills the dialog's record in both modes; the mode decides only whether the values
        // also reach the settings file.
        EXPECT_EQ(dialog.m_settings.m_kx[1], 2.5) << c.defaultsMode;
        EXPECT_EQ(dialog.m_settings.m_oy[0], -3.0) << c.defaultsMode;
        // The fallback of 1.0 comes back when the key was not written, which is how the second
        // case shows that nothing was stored.
        EXPECT_EQ(store.IniReadDouble("AdvancedPathSettings_Default", "kx1", 1.0), c.stored ? 2.5 : 1.0)
            << c.defaultsMode;
        // A newly constructed record takes its values from the stored defaults, so it shows -3
        // after the first case and the built-in 0 after the second.
        EXPECT_EQ(CAdvancedPathSettings().m_oy[0], c.stored ? -3.0 : 0.0) << c.defaultsMode;
    }
}

TEST(AdvancedPathSettingsDialog, ResetDefaultValuesClosesWithTheBuiltInValues)
{
    IniFilePath store;
    std::filesystem::create_directories(store.GetPath().parent_path());
    // Written before the dialog is constructed, because its record reads the stored defaults at
    // construction, as the next check shows.
    store.IniWriteDouble("AdvancedPathSettings_Default", "ky0", 4.0);
    CDialAdvancedPathSettings dialog;
    EXPECT_EQ(dialog.m_settings.m_ky[0], 4.0);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialog.ResetButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_settings.m_ky[0], 1.0);
    // The fallback differs from the built-in value, so reading 1.0 proves that the reset wrote the
    // key and did not merely drop it.
    EXPECT_EQ(store.IniReadDouble("AdvancedPathSettings_Default", "ky0", 0.0), 1.0);
}

TEST(AdvancedPathSettingsDialog, CancelLeavesTheOwnersRecord)
{
    CDialAdvancedPathSettings dialog;
    dialog.m_defaultsMode = false;
    // The owner's values are put in the record before show, which carries them to the edits: 12.5
    // appears in HomeInEdit(1, 0), enabled because the home-in flag is set.
    dialog.m_settings.m_xHomeIn[1] = 12.5;
    dialog.m_settings.m_applyHomeIn = 1;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(dialog.HomeInEdit(1, 0)->isEnabled());
    EXPECT_DOUBLE_EQ(dialog.HomeInEdit(1, 0)->GetValue(), 12.5);
    // The typed 7 stays in the edit; rejecting the dialog must not copy it to the record, which
    // keeps 12.5.
    Type(dialog.HomeInEdit(1, 0), "7");
    dialog.reject();
    EXPECT_EQ(dialog.m_settings.m_xHomeIn[1], 12.5);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}
