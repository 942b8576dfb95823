/*
 * Covers how the first command line argument picks a tool, a unit and the startup panel.
 * ReadStartArgument turns the text into a StartChoice, and ApplyStartUnit carries the choice's
 * unit into a CUnitOfMeasure and the settings file. FirstPlainArgument is the step before, finding
 * the argument among the options. What was stored is read back with crudini, independent of the
 * program's own INI code.
 */
#include "meshtools/app/StartArgument.h"

#include "tests/meshtools/app/TessaroTestHome.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// What an independent INI reader finds under the unit's key; empty when missing.
std::string StoredUnitCode()
{
    std::string out =
        CommandOutput("crudini --get '" + IniFilePath().GetPath().string() + "' UnitaMisura Codice 2>/dev/null");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// One argument, or none at all, with the choice expected from it.
struct StartCase {
    std::optional<std::string> argument;
    int tool;
    bool panel;
    StartUnit unit;
};

}  // namespace

TEST(StartArgument, ToolNumberAndUnitLetterFollowTheCommandLine)
{
    // Leading digits give the tool, and text without them gives 0. The unit letter counts in
    // either case, and other letters such as x leave the unit alone. The panel runs for 0, 13 and
    // -3 but not for 1, 5, 9 or 12.
    const StartCase cases[] = {
        {std::nullopt, 0, true, StartUnit::Kept},
        {"0i", 0, true, StartUnit::Inches},
        {"0m", 0, true, StartUnit::Millimetres},
        {"5", 5, false, StartUnit::Kept},
        {"5x", 5, false, StartUnit::Kept},
        {"12M", 12, false, StartUnit::Millimetres},
        {"13m", 13, true, StartUnit::Millimetres},
        {"abc", 0, true, StartUnit::Kept},
        {"1", 1, false, StartUnit::Kept},
        {"9I", 9, false, StartUnit::Inches},
        {"-3", -3, true, StartUnit::Kept},
        {"i", 0, true, StartUnit::Kept},  // one character: no unit letter is read
        {"m", 0, true, StartUnit::Kept},
        {"", 0, true, StartUnit::Kept},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.argument.value_or("(none)"));
        const StartChoice choice = ReadStartArgument(c.argument);
        EXPECT_EQ(choice.toolNumber, c.tool);
        EXPECT_EQ(choice.RunsStartupPanel(), c.panel);
        EXPECT_EQ(choice.unit, c.unit);
        // Data files are installed for tool 0 alone, so 13 and -3 show the panel without
        // installing.
        EXPECT_EQ(choice.InstallsDataFiles(), c.tool == 0);
    }
}

TEST(StartArgument, FirstPlainArgumentSkipsOptions)
{
    EXPECT_EQ(FirstPlainArgument({}), std::nullopt);
    EXPECT_EQ(FirstPlainArgument({"-nosplash"}), std::nullopt);
    EXPECT_EQ(FirstPlainArgument({"-nosplash", "7m", "3"}), std::optional<std::string>("7m"));
    // An empty argument is passed over just like an option.
    EXPECT_EQ(FirstPlainArgument({"", "4"}), std::optional<std::string>("4"));
}

TEST(StartArgument, UnitLetterIsStoredInTheSettingsFileAndOtherwiseKept)
{
    TessaroTestHome home;
    struct UnitCase {
        std::optional<std::string> argument;
        int storedBefore;
        std::string storedAfter;
        int codeAfter;
    };
    const UnitCase cases[] = {
        {std::nullopt, 1, "1", 1}, {"0i", 0, "1", 1},  {"0m", 1, "0", 0},  {"5", 1, "1", 1},
        {"5x", 1, "1", 1},         {"12M", 1, "0", 0}, {"13m", 1, "0", 0}, {"abc", 1, "1", 1},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.argument.value_or("(none)"));
        // The old code is written before the unit is made and applied, because the kept cases
        // expect to get it back from GetCode.
        ASSERT_TRUE(IniFilePath().IniWriteInt("UnitaMisura", "Codice", c.storedBefore));
        CUnitOfMeasure unit;
        ApplyStartUnit(ReadStartArgument(c.argument), unit);
        EXPECT_EQ(unit.GetCode(), c.codeAfter);
        EXPECT_EQ(StoredUnitCode(), c.storedAfter);
    }
}

// Without a unit letter nothing may be written: the settings file is not even created, and the
// unit stays at code 0.
TEST(StartArgument, KeptUnitWritesNoSettingsFile)
{
    TessaroTestHome home;
    CUnitOfMeasure unit;
    ApplyStartUnit(ReadStartArgument(std::string("5")), unit);
    EXPECT_FALSE(std::filesystem::exists(IniFilePath().GetPath()));
    EXPECT_EQ(unit.GetCode(), 0);
}
