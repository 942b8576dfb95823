// The machine dialogs of the Cutting menu through the mouse and keys: a speed
// typed beyond what a machine runs is refused with a message and the dialog
// stays open with the stored value unchanged; a speed in range is kept.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "cam/hotwire/CDialGCodeTC.h"
#include "cam/hotwire/CGCodeStrategy.h"
#include "cam/hotwire/HotwireMessages.h"
#include "core/settings/COpzioni.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "tests/app/ShellTestSupport.h"

#include "app/CMainFrame.h"
#include "app/CuttingExportMenu.h"
#include "ui/cam/CutSettingsDialogs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <functional>

namespace {

using shell_test::ClickControl;
using shell_test::Control;

// Replaces the text of the edit by typing, as the user does.
void Type(QWidget& dialog, int id, const QString& text)
{
    auto* line = Control<QLineEdit>(dialog, id);
    ASSERT_NE(line, nullptr) << id;
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, text);
    ASSERT_EQ(line->text(), text);
}

}  // namespace

TEST(MachineDialogRanges, SpeedsBeyondAnyMachineAreRefusedAndTheStoredValueKept)
{
    struct Case {
        const char* item;  // the Cutting menu's entry
        int field;
        int enable;  // a check box that enables the field first, or 0
        std::function<double()> stored;
    };
    const Case cases[] = {
        {"CuttingSpeed", 1277, 0, [] { return GetOptions().CuttingSpeedMM_Min; }},
        {"GCodeStrategy", 1867, 1730, [] { return CGCodeStrategy().SpeedLimitMM_Sec; }},
        {"CustomizeGCodeTC", 1188, 0, [] { return CDialGCodeTC::FromStore().Velocita; }},
    };
    std::filesystem::create_directories(IniFilePath().GetPath().parent_path());
    GetUnitOfMeasure().SetCode(0);
    CMainFrame frame("Ombrix");
    AddCuttingExportMenu(frame);  // as the program's start does
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    for (const Case& c : cases) {
        const double before = c.stored();
        bool seen = false, refusedKeptOpen = false, closedAfter = false;
        int rangeMessages = 0;
        shell_test::ChooseFromMenus(frame, {"CuttingMenu"}, c.item, {.beforeClick = [&] {
                                        shell_test::WhenModalOf<QDialog>([&](QDialog* d) {
                                            seen = true;
                                            if (c.enable != 0)
                                                ClickControl(*d, c.enable);
                                            TestReporter().messages.clear();
                                            Type(*d, c.field, "99999999999999999999");
                                            ClickControl(*d, 1);
                                            refusedKeptOpen = d->isVisible() && c.stored() == before;
                                            for (const ReportedMessage& m : TestReporter().messages)
                                                rangeMessages += m.id == IDS_MACHINE_VALUE_OUT_OF_RANGE ? 1 : 0;
                                            if (!d->isVisible())
                                                return;
                                            Type(*d, c.field, "250");
                                            ClickControl(*d, 1);
                                            closedAfter = !d->isVisible();
                                        });
                                    }});
        ASSERT_TRUE(QTest::qWaitFor([&] { return seen && QApplication::activeModalWidget() == nullptr; })) << c.item;
        EXPECT_TRUE(refusedKeptOpen) << c.item;
        EXPECT_EQ(rangeMessages, 1) << c.item;
        EXPECT_TRUE(closedAfter) << c.item;
        EXPECT_DOUBLE_EQ(c.stored(), 250.0) << c.item;
    }
}
