// ALIGN and COPY_ALIGN: the selection (or a copy) moved and turned so that
// origin points land on destination points.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "cad/commands/modify/SelectionGrips.h"

namespace {

constexpr int32_t kCommandAlign = 78;
constexpr int32_t kCommandCopyAlign = 79;
constexpr int32_t kStepFirstOrigin = 311;

constexpr const char* kAlign = "Specify first origin base point: ";

class AlignCommand : public StepCommand {
protected:
    void Prepare(CadViewCore& core, const std::string&, int) override { HideGrips(core); }
};

}  // namespace

void RegisterAlignCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "ALIGN",
                  .commandId = kCommandAlign,
                  .firstStep = kStepFirstOrigin,
                  .prompt = kAlign,
                  .selectionFirst = "Select objects to align: ",
                  .selectionPromptWhole = true},
                 &MakeCommand<AlignCommand>);
    registry.Add({.keyword = "COPY_ALIGN",
                  .commandId = kCommandCopyAlign,
                  .firstStep = kStepFirstOrigin,
                  .prompt = kAlign,
                  .selectionFirst = "Select objects to copy-align: ",
                  .selectionPromptWhole = true,
                  .checkLayersFirst = true},
                 &MakeCommand<AlignCommand>);
}
