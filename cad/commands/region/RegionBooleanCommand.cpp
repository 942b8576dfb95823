// UNION, SUBTRACT, INTERSECT and INTERSECT_1MUL: the regions are selected at
// step 0 (only regions can be) and the operation goes on when Enter ends the
// selection. Their F_ variants are not available yet.

#include "cad/commands/CommandRegistry.h"
#include "cad/commands/region/RegionCommands.h"
#include "cad/commands/region/RegionStartCommands.h"

namespace {

constexpr int32_t kStepUnion = 226;
constexpr int32_t kStepSubtract = 227;
constexpr int32_t kStepIntersect = 229;
constexpr int32_t kStepIntersectOneWithMany = 230;
// Regions only.
constexpr int32_t kRegionSelectionFilter = 0x800;

}  // namespace

void RegisterRegionBooleanCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "UNION",
                  .prompt = "Select Regions for Union, then press 'Enter': ",
                  .selecting = 1,
                  .resumeStep = kStepUnion,
                  .selectionFilter = kRegionSelectionFilter},
                 &MakeCommand<RegionStartCommand>);
    registry.Add({.keyword = "SUBTRACT",
                  .prompt = "Select regions to subtract from, then press 'Enter' : ",
                  .selecting = 1,
                  .resumeStep = kStepSubtract,
                  .selectionFilter = kRegionSelectionFilter},
                 &MakeCommand<RegionStartCommand>);
    registry.Add({.keyword = "INTERSECT",
                  .prompt = "Select 2 Regions to intersecate, then press 'Enter': ",
                  .selecting = 1,
                  .resumeStep = kStepIntersect,
                  .selectionFilter = kRegionSelectionFilter},
                 &MakeCommand<RegionStartCommand>);
    registry.Add({.keyword = "INTERSECT_1MUL",
                  .prompt = "Select first Region to intersecate, then press 'Enter': ",
                  .selecting = 1,
                  .resumeStep = kStepIntersectOneWithMany,
                  .selectionFilter = kRegionSelectionFilter},
                 &MakeCommand<RegionStartCommand>);
    RegisterNotYetAvailable(registry, {{"F_UNION"}, {"F_SUBTRACT"}, {"F_INTERSECT"}});
}
