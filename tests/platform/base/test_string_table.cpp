/*
 * Checks the way of a message from its id to the reporter: the id selects a text, the arguments
 * fill its printf-like placeholders, and the installed reporter receives the result. Questions
 * take the same way and bring back the reporter's answer.
 */
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

TEST(StringTable, FormatVersionMessage)
{
    EXPECT_EQ(FormatStringId(IDS_INVALID_FORMAT_VERSION, {std::string("a.vk1")}),
              "The file 'a.vk1' has an invalid format version, you need to get a newer version of ombrix to open it.");
    EXPECT_EQ(GetStringText(1), "");
}

// Mismatches count as much as matching kinds: a text under %d and a number under %s are still
// printed, a missing argument gives nothing ("%s|%s" with only "x" gives "x|"), and %n, %p and a
// lone final % are copied as they stand.
TEST(StringTable, FormatTextTakesEachArgumentInItsOwnKind)
{
    struct Case {
        const char* format;
        std::vector<MessageArg> args;
        const char* expected;
    } cases[] = {
        {"%s and %s", {std::string("a"), std::string("b")}, "a and b"},
        {"%i items", {42LL}, "42 items"},
        {"%d", {std::string("17")}, "17"},
        {"%.2f mm", {3.14159}, "3.14 mm"},
        {"%.8lf", {1.0 / 3.0}, "0.33333333"},
        {"%s", {7LL}, "7"},
        {"100%%", {}, "100%"},
        {"%s|%s", {std::string("x")}, "x|"},
        {"%n%p", {}, "%n%p"},
        {"%5d|", {3LL}, "    3|"},
        {"trailing %", {}, "trailing %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatText(c.format, c.args), c.expected) << c.format;
}

TEST(Reporter, MessagesReachTheInstalledReporter)
{
    ReportMessage(IDS_INVALID_FORMAT_VERSION, {std::string("x")});
    TestReporter().answer = true;
    EXPECT_TRUE(AskQuestion(IDS_FILE_SAVE_FAILED, {std::string("f"), std::string("disk full")}));
    // One entry from the message and one from the question, in call order; the reporter must start
    // the test with none.
    ASSERT_EQ(TestReporter().messages.size(), 2u);
    EXPECT_EQ(TestReporter().messages[0].id, IDS_INVALID_FORMAT_VERSION);
    EXPECT_EQ(TestReporter().messages[1].text, "The file 'f' could not be written: disk full");
    EXPECT_TRUE(TestReporter().messages[1].question);
}
