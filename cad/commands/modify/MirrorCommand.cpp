// MIRROR: the selection mirrored about a line.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "cad/commands/modify/SelectionGrips.h"

namespace {

constexpr int32_t kCommandMirror = 29;
constexpr int32_t kStepFirstPoint = 165;

class MirrorCommand : public StepCommand {
protected:
    void Prepare(CadViewCore& core, const std::string&, int) override { HideGrips(core); }
};

}  // namespace

void RegisterMirrorCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "MIRROR",
                  .commandId = kCommandMirror,
                  .firstStep = kStepFirstPoint,
                  .prompt = "Specify first point of mirror line: ",
                  .reset = true,
                  .selectionFirst = "mirror"},
                 &MakeCommand<MirrorCommand>);
}
