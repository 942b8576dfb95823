// The tip of the day: the tips file's reading rules (comments, wrapping, a file
// without tips, long lines) and the dialog through its buttons, with the place of
// the next tip and the show-at-start-up choice kept in the registry file.

#include "tests/app/ShellTestSupport.h"

#include "app/TipOfDay.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Folders.h"
#include "platform/base/RegistryFile.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <chrono>

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

std::vector<std::string> Tips(const std::string& text, int count, std::int64_t from = 0)
{
    const fs::path file = TestHome() / "tips.txt";
    WriteBytes(file, text);
    CTipsFile tips;
    EXPECT_TRUE(tips.Open(file));
    EXPECT_TRUE(tips.Seek(from));
    std::vector<std::string> read;
    for (int i = 0; i < count; ++i)
        read.push_back(tips.NextTip().value_or("<none>"));
    return read;
}

TEST(ShellTips, ReadingRules)
{
    // Longer than one read takes. The first piece has 999 characters, and the second has the
    // remaining 1500 - 999 = 501 and the line end.
    const std::string longLine = std::string(1500, 'x') + "\n";
    struct Case {
        const char* name;
        std::string text;
        int count;
        std::int64_t from;
        std::vector<std::string> expected;
    };
    // Lines that begin with a semicolon, a blank or a tab, and empty lines, are no tips. A tip
    // keeps its line end, except for a last line that has none. Position 4 is just after "One\n",
    // so reading from there starts at "Two".
    const Case cases[] = {
        {"comments and indented lines are skipped",
         "; header\n first indented\n\tTabbed\n\nOne\n;x\nTwo\n",
         2,
         0,
         {"One\n", "Two\n"}},
        {"the end wraps to the start", "One\nTwo\n", 3, 0, {"One\n", "Two\n", "One\n"}},
        {"a single tip comes again", "; c\nOnly\n", 3, 0, {"Only\n", "Only\n", "Only\n"}},
        {"a position inside the file", "One\nTwo\nThree", 2, 4, {"Two\n", "Three"}},
        {"a file without tips gives none", "; a\n b\n\n", 2, 0, {"<none>", "<none>"}},
        {"an empty file gives none", "", 1, 0, {"<none>"}},
        {"a long line comes in pieces", longLine, 2, 0, {std::string(999, 'x'), std::string(501, 'x') + "\n"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tips(c.text, c.count, c.from), c.expected) << c.name;

    CTipsFile missing;
    EXPECT_FALSE(missing.Open(TestHome() / "none.txt"));
    // Reading without an open file gives no value, so a caller need not check for it first.
    EXPECT_FALSE(missing.NextTip().has_value());
    CTipsFile shortFile;
    WriteBytes(TestHome() / "short.txt", "One\n");
    ASSERT_TRUE(shortFile.Open(TestHome() / "short.txt"));
    // The file has 4 bytes, so 5 is past its end. The refused seek must leave the position at the
    // start.
    EXPECT_FALSE(shortFile.Seek(5));
    EXPECT_EQ(shortFile.Position(), 0);
}

TEST(ShellTips, FileNamesByLanguage)
{
    // The codes 0 to 5 have their own files. Others, below or above, fall back on the English one,
    // as -1 and 9 show.
    const std::pair<int, const char*> cases[] = {{0, "tips.txt"},   {1, "tipsE.txt"},     {2, "tipsD.txt"},
                                                 {3, "tipsF.txt"},  {4, "tipsSpagn.txt"}, {5, "tipsPort.txt"},
                                                 {-1, "tipsE.txt"}, {9, "tipsE.txt"}};
    for (const auto& [code, name] : cases)
        EXPECT_STREQ(TipsFileName(code), name) << code;
}

class TipOfDay : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(GetDataFolder()); }
    fs::path Program() const { return TestHome() / "program"; }
    static void Click(CDialTipOfDay& dialog, const char* name)
    {
        // The enabled check matters because Qt ignores a click on a disabled button: the test
        // would go on as if it had worked.
        auto* button = dialog.findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The second parameter comes back when the key is absent, so passing -1 lets a test tell
    // "never written" from a stored 0.
    static int Registry(const char* key, int missing)
    {
        return IniFilePath(GetRegistryFile()).IniReadInt("Tip", key, missing);
    }
};

TEST_F(TipOfDay, NextTipCloseAndTheNextOpeningGoOnWhereTheLastStopped)
{
    WriteBytes(Program() / "tipsE.txt", "; English tips\nFirst\nSecond\nThird\n");
    {
        CDialTipOfDay dialog(Program(), 1);
        dialog.show();
        // The dialog shows the tip without the line end that CTipsFile returns with it.
        EXPECT_EQ(dialog.TipText(), "First");
        auto* check = dialog.findChild<QCheckBox*>("ShowAtStartup");
        ASSERT_NE(check, nullptr);
        EXPECT_TRUE(check->isChecked()) << "StartUp missing means shown at start-up";
        Click(dialog, "NextTip");
        EXPECT_EQ(dialog.TipText(), "Second");
        // The click goes near the left edge, onto the box itself. The middle of a wide check box
        // can lie beyond its text, where Qt does not count it as a hit.
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(5, check->height() / 2));
        EXPECT_FALSE(check->isChecked());
        Click(dialog, "Close");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // The stored value is the reverse of the check box: 1 means do not show. That way a missing
    // entry reads as "show".
    EXPECT_EQ(Registry("StartUp", -1), 1);
    // The place kept is that of the next tip, not of the one on show: 15 + 6 + 7 = 28 bytes, just
    // after "Second\n". The next opening therefore begins with "Third".
    EXPECT_EQ(Registry("FilePos", -1), static_cast<int>(std::string("; English tips\nFirst\nSecond\n").size()));
    {
        CDialTipOfDay dialog(Program(), 1);
        EXPECT_EQ(dialog.TipText(), "Third");
        EXPECT_FALSE(dialog.findChild<QCheckBox*>("ShowAtStartup")->isChecked());
        Click(dialog, "NextTip");
        EXPECT_EQ(dialog.TipText(), "First") << "wraps at the end";
    }
    // A changed file starts again at its first tip.
    WriteBytes(Program() / "tipsE.txt", "; English tips\nNew first\nNew second\n");
    // The dialog notices a changed file by its time stamp. Two writes in quick succession could
    // carry the same one, so the time is moved forward by an hour.
    fs::last_write_time(Program() / "tipsE.txt", fs::file_time_type::clock::now() + std::chrono::hours(1));
    CDialTipOfDay dialog(Program(), 1);
    EXPECT_EQ(dialog.TipText(), "New first");
}

TEST_F(TipOfDay, AMissingFileSaysSoAndCannotGoOn)
{
    CDialTipOfDay dialog(Program(), 2);
    dialog.show();
    EXPECT_EQ(dialog.TipText(), CDialTipOfDay::kNoFileText);
    EXPECT_FALSE(dialog.findChild<QPushButton*>("NextTip")->isEnabled());
    Click(dialog, "Close");
    // Close was pressed, yet the key is still absent.
    EXPECT_EQ(Registry("FilePos", -1), -1) << "no place kept without a file";
}

TEST_F(TipOfDay, APlaceOutsideTheFileIsReported)
{
    WriteBytes(Program() / "tipsD.txt", "Eins\n");
    // The stamp has to match the file. Otherwise the file would count as changed, reading would
    // start at its first tip, and the place 500, far beyond its 5 bytes, would never be tried.
    IniFilePath(GetRegistryFile()).IniWriteString("Tip", "TimeStamp", TipsTimeStamp(Program() / "tipsD.txt"));
    IniFilePath(GetRegistryFile()).IniWriteInt("Tip", "FilePos", 500);
    QString told;
    // Set before the dialog is built, because the message already comes from the constructor;
    // show() is never called here.
    WhenModal(QString("Message%1").arg(CDialTipOfDay::kMsgTroubleReading), [&told](QWidget* box) {
        told = static_cast<QMessageBox*>(box)->text();
        static_cast<QMessageBox*>(box)->accept();
    });
    CDialTipOfDay dialog(Program(), 2);
    EXPECT_EQ(told, CDialTipOfDay::kTroubleText);
}

}  // namespace
