// TRIM and EXTEND: objects cut at, or extended to, the edges selected first.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "cad/commands/modify/SelectionGrips.h"

namespace {

constexpr int32_t kCommandTrim = 69;
constexpr int32_t kCommandExtend = 70;
constexpr int32_t kStepTrimObjects = 275;
constexpr int32_t kStepExtendObject = 279;

class TrimCommand : public StepCommand {
protected:
    void Prepare(CadViewCore& core, const std::string&, int) override { HideGrips(core); }
};

}  // namespace

void RegisterTrimCommands(CommandRegistry& registry)
{
    registry.Add(
        {.keyword = "TRIM",
         .commandId = kCommandTrim,
         .firstStep = kStepTrimObjects,
         .prompt = "Select objects to trim or [Fence/Edge/eRase/Undo] (Shift to Extend - Ctrl for Extended Edge): ",
         .selecting = 1,
         .selectionFirst = "Select cutting objects: ",
         .selectionPromptWhole = true},
        &MakeCommand<TrimCommand>);
    registry.Add(
        {.keyword = "EXTEND",
         .commandId = kCommandExtend,
         .firstStep = kStepExtendObject,
         .prompt = "Select object to extend or [Fence/Edge/eRase/Undo] (Shift to Trim - Ctrl for Extended Edge): ",
         .selecting = 1,
         .selectionFirst = "Select boundary edges: ",
         .selectionPromptWhole = true},
        &MakeCommand<TrimCommand>);
}
