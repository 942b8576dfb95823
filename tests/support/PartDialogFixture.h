#pragma once
// What the gui tests of the 3D part dialogs share: the controls by number and a
// fixture that keeps the 3D preview switch off, has the settings folder ready
// and starts with an empty reporter.

#include "core/settings/IniFilePath.h"
#include "tests/support/DialogControls.h"
#include "tests/support/TestSupport.h"
#include "ui/cam/C3DPreviewWnd.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace part_dialog_test {

using dialog_test::Control;
// A click on the control "ctl<id>" once it is shown and enabled.
inline void Click(QWidget& dialog, int id)
{
    dialog_test::ClickControl(dialog, id);
}

class PartDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        C3DPreviewWnd::Disable3DSwitch() = true;
        std::filesystem::create_directories(IniFilePath().GetPath().parent_path());
        TestReporter().messages.clear();
        TestReporter().answers.clear();
        TestReporter().answer = false;
    }
    void TearDown() override { C3DPreviewWnd::Disable3DSwitch() = false; }
};

}  // namespace part_dialog_test
