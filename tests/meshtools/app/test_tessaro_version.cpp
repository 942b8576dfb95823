/*
 * Checks the system information lines in the error log and the path tolerances set for this
 * program. Both live in process-wide state, so each case puts it back afterwards.
 */
#include "meshtools/app/TessaroVersion.h"

#include "core/geometry/path/base/PathTolerance.h"
#include "platform/base/CaughtException.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(TessaroVersion, SystemInformationEndsWithTheProductLine)
{
    ClearErrorLog();
    AddLogLine("an earlier line");
    AddTessaroSystemInformation();
    const std::vector<std::string> lines = ErrorLogLines();
    // Guards the access to lines[1] below.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "an earlier line");
    EXPECT_EQ(lines[1].rfind("Number of CPU(s): ", 0), 0u) << lines[1];
    EXPECT_EQ(lines.back(), "Tessaro Tools v1 - 1.02");
    ClearErrorLog();
}

TEST(TessaroVersion, PathTolerancesAreTheProgramsOwn)
{
    const double base = path_tol_get();
    const double factor = path_tol_get_point_factor();
    // Values far from the expected ones, so the check proves that both settings are replaced.
    path_tol_set(0.5);  // a drawing may have sized them before
    path_tol_set_point_factor(3.0);
    SetTessaroPathTolerances();
    EXPECT_DOUBLE_EQ(path_tol_get(), 1e-7);
    EXPECT_NEAR(path_tol_point(), 1e-4, 1e-18);
    EXPECT_NEAR(path_tol_fine(), 1e-9, 1e-20);
    path_tol_set(base);
    path_tol_set_point_factor(factor);
}
