// The converter set-up: where the converter is searched for, the shortest
// running time, and the dialog refusing a path that names no program.

#include "ui/dialogs/CDialConverterSetup.h"
#include "ui/dialogs/ConverterSetupLogic.h"
#include "ui/framework/EditControls.h"

#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

fs::path PlaceConverter(const fs::path& folder)
{
    fs::create_directories(folder);
    WriteBytes(folder / kConverterProgramName, "program");
    return folder / kConverterProgramName;
}

TEST(ConverterSetup, ShortestRunningTime)
{
    const std::pair<int, int> cases[] = {{-1, 4}, {0, 4}, {3, 4}, {4, 4}, {5, 5}, {600, 600}};
    for (const auto& [typed, stored] : cases)
        EXPECT_EQ(ConverterTimeoutSeconds(typed), stored) << typed;
}

TEST(ConverterSetup, SearchedDirectlyAndInOdaFoldersOneLevelDown)
{
    const fs::path pf = TestHome() / "Program Files";
    fs::create_directories(pf);
    EXPECT_FALSE(SearchConverter({pf.string(), "", ""}));
    // Below an ODA folder's sub-folder is too deep.
    PlaceConverter(pf / "ODA Tools" / "deeper");
    EXPECT_FALSE(SearchConverter({pf.string(), "", ""}));
    // In an ODA... folder directly below: found, by a 64-bit root or a 32-bit one.
    const fs::path found = PlaceConverter(pf / "ODAFileConverter 25.4");
    EXPECT_EQ(SearchConverter({pf.string(), "", ""}), found);
    EXPECT_EQ(SearchConverter({"", pf.string(), ""}), found);
    // The 32-bit folder name finds the 64-bit folder's converter without " (x86)".
    EXPECT_EQ(SearchConverter({"", (TestHome() / "Program Files (x86)").string(), ""}), found);
    // The environment's folder only when the system names neither.
    EXPECT_EQ(SearchConverter({"", "", pf.string()}), found);
    EXPECT_FALSE(SearchConverter({"", "", std::string(521, 'x')}));
    EXPECT_FALSE(SearchConverter({}));
}

TEST(ConverterSetup, DialogKeepsAPathThatNamesNoProgramAndStoresAtLeastFourSeconds)
{
    const fs::path pf = TestHome() / "PF";
    CDialConverterSetup dialog({pf.string(), "", ""});
    dialog.SetValues("", 3, true);
    TestReporter().messages.clear();
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 64677);

    QTest::mouseClick(dialog.SearchButton(), Qt::LeftButton);
    EXPECT_EQ(TestReporter().messages.back().id, 64677);  // nothing there yet
    const fs::path program = PlaceConverter(pf / "ODA");
    QTest::mouseClick(dialog.SearchButton(), Qt::LeftButton);
    EXPECT_EQ(TestReporter().messages.back().id, 64678);
    EXPECT_EQ(dialog.ProgramEdit()->text().toStdString(), program.string());
    QTest::mouseClick(dialog.HideCheck(), Qt::LeftButton);
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Program(), program.string());
    EXPECT_EQ(dialog.TimeoutSeconds(), 4);
    EXPECT_FALSE(dialog.Hide());
}

}  // namespace
