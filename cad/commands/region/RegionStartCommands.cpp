/*
 * Clears the selection when a region command starts, and writes the current region tolerance into
 * the first prompt for RegionToleranceCommand and the boundary command derived from it.
 */
#include "cad/commands/region/RegionStartCommands.h"

#include "cad/commands/CadViewCore.h"
#include "platform/base/StringTable.h"

void RegionStartCommand::Prepare(CadViewCore& core, const std::string&, int)
{
    core.UnselectAll(0);
}

StepCommand::FirstPrompt RegionToleranceCommand::MakeFirstPrompt(CadViewCore& core, const KeywordStarter& row)
{
    return {FormatText(row.prompt, {MessageArg{core.Defaults().regionTolerance}}), CommandStepKind::RealDefault};
}

void RegionBoundaryCommand::Prepare(CadViewCore& core, const std::string&, int)
{
    core.UnselectAll(0);
}
