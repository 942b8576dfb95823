/*
 * Checks that the error log drops its oldest lines when full, and that a caught exception reaches
 * both the log and the installed handler.
 */
#include "platform/base/CaughtException.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(ErrorLog, KeepsTheNewestLinesOnly)
{
    // The log outlives a single test, so it is emptied first.
    ClearErrorLog();
    for (int i = 0; i < 250; ++i)
        AddLogLine("line " + std::to_string(i));
    const auto lines = ErrorLogLines();
    ASSERT_EQ(lines.size(), kErrorLogLines);
    EXPECT_EQ(lines.front(), "line 50");
    EXPECT_EQ(lines.back(), "line 249");
}

TEST(ErrorLog, CaughtExceptionsAreLoggedAndReachTheInstalledHandler)
{
    ClearErrorLog();
    std::string seen;
    auto previous = SetCaughtExceptionHandler([&](std::string_view place, std::string_view what, auto* files) {
        seen = std::string(place) + "|" + std::string(what);
        if (files)
            files->push_back("a.bck1_1.vk1");
    });
    std::vector<std::filesystem::path> files;
    HandleCaughtException("CViewCad::OnMouseMove", std::runtime_error("boom"), &files);
    // The handler refers to a local variable, so it must be removed before the test returns.
    SetCaughtExceptionHandler(previous);
    EXPECT_EQ(seen, "CViewCad::OnMouseMove|boom");
    ASSERT_EQ(files.size(), 1u);
    ASSERT_EQ(ErrorLogLines().size(), 1u);
    EXPECT_EQ(ErrorLogLines().front(), "CViewCad::OnMouseMove: boom");
}
