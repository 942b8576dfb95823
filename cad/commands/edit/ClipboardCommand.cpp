// COPYBASE (the selection copied with a base point asked for); cutting,
// copying and pasting through the clipboard are not available yet.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/edit/EditCommands.h"
#include "platform/base/StringTable.h"

namespace {

constexpr int32_t kCommandCopyWithBasePoint = 27;
constexpr int32_t kStepInsertionPoint = 162;

class CopyWithBasePointCommand : public StepCommand {
protected:
    void Prepare(CadViewCore& core, const std::string&, int selected) override
    {
        core.Print(FormatText("Copied %i objects", {MessageArg{static_cast<long long>(selected)}}));
        core.Print(std::string());
    }
};

}  // namespace

void RegisterClipboardCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "COPYBASE",
                  .commandId = kCommandCopyWithBasePoint,
                  .firstStep = kStepInsertionPoint,
                  .prompt = "Specify insertion point",
                  .storesRunningKeyword = false},
                 &MakeCommand<CopyWithBasePointCommand>);
    RegisterNotYetAvailable(registry, {{"CUTCLIP", true}, {"COPYCLIP"}, {"PASTECLIP"}, {"PASTEORIG", true}});
}
