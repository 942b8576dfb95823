// REGION (from the objects of its outer boundary), REGION_BY_IP and
// REGION_BY_IP_TOPO (around a picked point); the other ways of making
// regions are not available yet.

#include "cad/commands/CommandRegistry.h"
#include "cad/commands/region/RegionCommands.h"
#include "cad/commands/region/RegionStartCommands.h"

namespace {

constexpr int32_t kCommandRegion = 55;
constexpr int32_t kStepBoundaryDone = 213;
constexpr int32_t kStepPickPointTopology = 219;
constexpr int32_t kStepPickPoint = 324;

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
    registry.Add({.keyword = "REGION_BY_IP_TOPO",
                  .commandId = kCommandRegion,
                  .firstStep = kStepPickPointTopology,
                  .prompt = "Pick a point inside the region or [Tolerance/Island] <%.6lf>: ",
                  .selecting = 1},
                 &MakeCommand<RegionToleranceCommand>);
    registry.Add({.keyword = "REGION_BY_IP",
                  .commandId = kCommandRegion,
                  .firstStep = kStepPickPoint,
                  .prompt = "Pick a point inside the region or [Tolerance/add Islands/Undo] <%.6lf>: ",
                  .selecting = 1},
                 &MakeCommand<RegionToleranceCommand>);
    RegisterNotYetAvailable(registry, {{"REGION_AI"},
                                       {"REGION_AI_BY_IP_TOPO"},
                                       {"REGION_AI_BY_IP"},
                                       {"REGION_DI"},
                                       {"REGION_DIP"},
                                       {"F_REGION"},
                                       {"F_REGION_AI"}});
}
