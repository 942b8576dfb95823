// REGION (from the objects of its outer boundary); the regions made around
// a picked point are RegionByPointCommand's.

#include "cad/commands/CommandRegistry.h"
#include "cad/commands/region/RegionCommands.h"
#include "cad/commands/region/RegionStartCommands.h"

namespace {

constexpr int32_t kCommandRegion = 55;
constexpr int32_t kStepBoundaryDone = 213;

}  // namespace

void RegisterRegionMakingCommands(CommandRegistry& registry)
{
    // Selects at step 0 and goes on when Enter ends the selection.
    registry.Add({.keyword = "REGION",
                  .commandId = kCommandRegion,
                  .prompt = "Select the objects defining the outer boundary of the Region or [Tolerance] <%.6lf>: ",
                  .selecting = 1,
                  .resumeStep = kStepBoundaryDone},
                 &MakeCommand<RegionBoundaryCommand>);
    RegisterNotYetAvailable(registry, {{"REGION_AI"}, {"REGION_DI"}, {"REGION_DIP"}, {"F_REGION"}, {"F_REGION_AI"}});
}
