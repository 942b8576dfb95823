/*
 * Turns the command line into a tool number and a unit choice, then applies the unit, in three
 * steps the caller runs in order.
 */
#include "meshtools/app/StartArgument.h"

#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"

std::optional<std::string> FirstPlainArgument(const std::vector<std::string>& arguments)
{
    // Empty arguments are passed over, and a negative number such as "-3" counts as an option.
    for (const std::string& argument : arguments)
        if (!argument.empty() && argument.front() != '-')
            return argument;
    return std::nullopt;
}

StartChoice ReadStartArgument(const std::optional<std::string>& argument)
{
    StartChoice choice;
    if (!argument)
        return choice;
    choice.toolNumber = IniParseInt(*argument);
    // The length test keeps a lone "i" or "m" from choosing a unit, while "0i" asks for inches.
    if (argument->size() >= 2) {
        switch (argument->back()) {
        case 'i':
        case 'I': choice.unit = StartUnit::Inches; break;
        case 'm':
        case 'M': choice.unit = StartUnit::Millimetres; break;
        default: break;
        }
    }
    return choice;
}

void ApplyStartUnit(const StartChoice& choice, CUnitOfMeasure& unit)
{
    switch (choice.unit) {
    case StartUnit::Kept: return;
    case StartUnit::Millimetres: unit.SetUnit(0); return;
    case StartUnit::Inches: unit.SetUnit(1); return;
    }
}
