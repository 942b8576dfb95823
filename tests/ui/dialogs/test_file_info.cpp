// The CAD file information dialog: the drawing's path and its creation and
// modification lines, with times as an independent formatter writes them.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/drawing/CCadDrawing.h"

#include "ui/dialogs/CDialCadFileInfo.h"

#include "core/settings/ShellUtils.h"

#include "tests/support/TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// The local zone of the test: UTC, restored afterwards.
struct UtcScope {
    // An unset TZ and an empty one are different states, so the flag beside the text records which
    // of them the test started with.
    std::string saved;
    bool had = false;
    UtcScope()
    {
        if (const char* tz = std::getenv("TZ")) {
            had = true;
            saved = tz;
        }
        // The last argument makes setenv replace a TZ that is already there. The tzset after it
        // makes the C library take up the new zone before a time is converted.
        setenv("TZ", "UTC", 1);
        tzset();
    }
    ~UtcScope()
    {
        // With no TZ at the start the variable is removed again. Writing back an empty text would
        // leave a zone setting that was not there before.
        if (had)
            setenv("TZ", saved.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
};

// The two blanks before the dash belong to the expected text: 0 gives "January 01, 1970  -
// 00:00:00". LC_ALL=C keeps the month names English whatever locale the test runs in.
std::string PythonTime(int32_t seconds)
{
    std::string out = CommandOutput("TZ=UTC LC_ALL=C python3 -c \"import time; print(time.strftime('%B %d, %Y  - "
                                    "%H:%M:%S', time.localtime(" +
                                    std::to_string(seconds) + ")))\"");
    // Python's print ends the line, and that line end must go before the text is compared. If the
    // command gave nothing, the result stays empty.
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

}  // namespace

TEST(CadFileInfo, TimesReadAsPythonWritesThemInTheCLocale)
{
    UtcScope utc;
    // Single-digit days and hours, the turn of a year, a leap day.
    for (const int32_t t : {0, 1767225599, 1772323200, 1709164800 + 3 * 3600 + 7, 1783000000}) {
        // In UTC the values fall on January 1, 1970, December 31, 2025 at 23:59:59, March 1, 2026
        // at midnight, February 29, 2024 at 03:00:07 and July 2, 2026 at 13:46:40.
        const std::string expected = PythonTime(t);
        // An empty text means that Python did not run, which would otherwise look like a wrong
        // time from the formatter.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(FileInfoTimeText(t), expected) << t;
    }
}

TEST(CadFileInfo, TheDialogShowsPathAndBothLines)
{
    UtcScope utc;
    CCadDrawing drawing;
    drawing.Attach("", nullptr);
    drawing.created = 1767225599;
    drawing.modified = 1772323200;
    drawing.createdBy = "Ombrix 1.0";
    drawing.savedBy = "Ombrix 1.1";
    CDialCadFileInfo dialog("/home/user/plan.vk1", &drawing);
    dialog.show();
    EXPECT_EQ(dialog.FileNameEdit()->text().toStdString(), "/home/user/plan.vk1");
    EXPECT_TRUE(dialog.FileNameEdit()->isReadOnly());
    EXPECT_EQ(dialog.CreatedLabel()->text().toStdString(), "Created on " + PythonTime(1767225599) + " by Ombrix 1.0");
    EXPECT_EQ(dialog.ModifiedLabel()->text().toStdString(),
              "Last modified on " + PythonTime(1772323200) + " by Ombrix 1.1");
    // The button is found by its object name, so a new name in the dialog has to be followed here.
    QTest::mouseClick(dialog.findChild<QPushButton*>("FileInfoClose"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(CadFileInfo, ANeverSavedDrawingShowsNoNameAndItsCreationTwice)
{
    UtcScope utc;
    CCadDrawing drawing;
    // A fixed clock makes both times known in advance.
    drawing.clock = [] { return int32_t{1772323200}; };
    drawing.created = drawing.modified = drawing.clock();
    drawing.Attach("", nullptr);
    CDialCadFileInfo dialog("", &drawing);
    EXPECT_TRUE(dialog.FileNameEdit()->text().isEmpty());
    const std::string when = PythonTime(1772323200);
    EXPECT_NE(dialog.CreatedLabel()->text().toStdString().find(when), std::string::npos);
    EXPECT_NE(dialog.ModifiedLabel()->text().toStdString().find(when), std::string::npos);
}

TEST(CadFileInfo, DatesFollowTheLanguagesDateFormat)
{
    UtcScope utc;
    // The date format is shared by the whole program, and the other tests here expect the one with
    // the trailing blank. The loop below uses only EXPECT checks, so a failed case still reaches
    // the line that puts the format back.
    const std::string before = LanguageDateFormat();
    const struct {
        const char* format;
        const char* shown;
    } cases[] = {
        {"%B %d, %Y ", "December 31, 2025  - 23:59:59"},
        {"%d %B %Y", "31 December 2025 - 23:59:59"},
        {"", " - 23:59:59"},  // a language without a date format
    };
    CCadDrawing drawing;
    drawing.Attach("", nullptr);
    drawing.created = drawing.modified = 1767225599;
    drawing.createdBy = drawing.savedBy = "Ombrix 1.0";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        SetLanguageDateFormat(c.format);
        // The format is followed by " - " and the time. A format that ends in a blank therefore
        // shows two blanks, and an empty one leaves the separator at the front.
        EXPECT_EQ(FileInfoTimeText(1767225599), c.shown);
        CDialCadFileInfo dialog("/home/user/plan.vk1", &drawing);
        EXPECT_EQ(dialog.CreatedLabel()->text().toStdString(), std::string("Created on ") + c.shown + " by Ombrix 1.0");
    }
    SetLanguageDateFormat(before);
}
