#pragma once
// What the command line asks of TessaroTools: the tool to open (or the start-up
// panel) and the unit of measure the tools work in. Ombrix starts it with "0i" or
// "0m"; a user may give a tool number, with or without a unit letter.

#include <optional>
#include <string>
#include <vector>

class CUnitOfMeasure;

enum class StartUnit { Kept, Millimetres, Inches };

// Tools 1 to 12 open on their own; every other number opens the start-up panel.
inline constexpr int kFirstToolNumber = 1;
inline constexpr int kLastToolNumber = 12;

struct StartChoice {
    int toolNumber = 0;
    StartUnit unit = StartUnit::Kept;

    bool RunsStartupPanel() const { return toolNumber < kFirstToolNumber || toolNumber > kLastToolNumber; }
    // Only a start without a tool prepares the shared folder and installs the data files.
    bool InstallsDataFiles() const { return toolNumber == 0; }
};

// The first argument that is not an option (options start with '-').
std::optional<std::string> FirstPlainArgument(const std::vector<std::string>& arguments);

// The tool number is the argument's leading integer ("12m" is 12, "abc" is 0, none
// is 0). An argument of two characters or more whose last one is 'i' or 'I' asks for
// inches, 'm' or 'M' for millimetres; anything else keeps the stored unit.
StartChoice ReadStartArgument(const std::optional<std::string>& argument);

// Sets the unit the choice asks for and writes its code to the settings file
// (section "UnitaMisura", key "Codice"); a kept unit changes and writes nothing.
void ApplyStartUnit(const StartChoice& choice, CUnitOfMeasure& unit);
