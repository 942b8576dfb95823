// ZOOM: a window, a factor, everything, a centre, dynamic or the previous view.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/view/ViewCommands.h"

namespace {

constexpr int32_t kCommandZoom = 54;
constexpr int32_t kStepWindow = 208;

constexpr const char* kWindowPrompt = "Specify window vertices, a zoom factor or [All/Center/Dynamic/Previous]: ";

class ZoomCommand : public StepCommand {
public:
    bool StartTransparent(CadViewCore& core, const std::string&) override
    {
        core.SaveInterruptedCommand();
        core.State().commandId = kCommandZoom;
        core.SetStepPromptText(kStepWindow, kWindowPrompt, 0);
        return true;
    }
};

}  // namespace

void RegisterZoomCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "ZOOM",
                  .commandId = kCommandZoom,
                  .firstStep = kStepWindow,
                  .prompt = kWindowPrompt,
                  .storesRunningKeyword = false},
                 &MakeCommand<ZoomCommand>);
}
