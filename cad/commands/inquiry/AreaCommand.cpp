// AREA: the area and perimeter of a polygon given vertex by vertex or of
// objects, with areas added and subtracted.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/inquiry/InquiryCommands.h"

namespace {

constexpr int32_t kCommandArea = 83;
constexpr int32_t kStepFirstVertex = 321;

class AreaCommand : public StepCommand {
protected:
    void Prepare(CadViewCore& core, const std::string&, int) override { core.Punti.RemoveAll(); }
};

}  // namespace

void RegisterAreaCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "AREA",
                  .commandId = kCommandArea,
                  .firstStep = kStepFirstVertex,
                  .prompt = "Specify first vertex or [Object/Add/Subtract]: "},
                 &MakeCommand<AreaCommand>);
}
