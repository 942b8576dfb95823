// ZOOM: a window, a factor, everything, a centre, dynamic or the previous view.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/view/ViewCommands.h"

namespace {

constexpr int32_t kCommandZoom = 54;
constexpr int32_t kStepWindow = 208;

class ZoomCommand : public StepCommand {};

}  // namespace

void RegisterZoomCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "ZOOM",
                  .commandId = kCommandZoom,
                  .firstStep = kStepWindow,
                  .prompt = "Specify window vertices, a zoom factor or [All/Center/Dynamic/Previous]: ",
                  .storesRunningKeyword = false},
                 &MakeCommand<ZoomCommand>);
}
