// SCALE and NUSCALE: the selection scaled about a base point, by one factor or by one per axis.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "cad/commands/modify/SelectionGrips.h"

namespace {

constexpr int32_t kCommandScale = 66;
constexpr int32_t kCommandScaleXY = 100;
constexpr int32_t kStepBasePoint = 255;
constexpr int32_t kStepScaleXYBasePoint = 378;

class ScaleCommand : public StepCommand {
protected:
    void Prepare(CadViewCore& core, const std::string&, int) override
    {
        core.State().defaults.copyOption = 0;
        HideGrips(core);
    }
};

// Scaling by different factors in x and y.
class ScaleXYCommand : public StepCommand {
protected:
    void Prepare(CadViewCore& core, const std::string&, int) override { HideGrips(core); }
};

}  // namespace

void RegisterScaleCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "SCALE",
                  .commandId = kCommandScale,
                  .firstStep = kStepBasePoint,
                  .prompt = "Specify base point: ",
                  .reset = true,
                  .selectionFirst = "scaling"},
                 &MakeCommand<ScaleCommand>);
    registry.Add({.keyword = "NUSCALE",
                  .commandId = kCommandScaleXY,
                  .firstStep = kStepScaleXYBasePoint,
                  .prompt = "Specify base point: ",
                  .reset = true,
                  .selectionFirst = "scaling"},
                 &MakeCommand<ScaleXYCommand>);
}
