// SHEAR, SHEAR_X, SHEAR_Y and their angle variants: the selection sheared along an axis.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "cad/commands/modify/SelectionGrips.h"

namespace {

constexpr int32_t kCommandShearY = 101;
constexpr int32_t kCommandShearX = 102;
constexpr int32_t kCommandShear = 103;
constexpr int32_t kStepVerticalReference = 381;
constexpr int32_t kStepHorizontalReference = 383;
constexpr int32_t kStepReferenceLine = 385;

// The keywords ending in _A shear by an angle, the others by a displacement.
class ShearCommand : public StepCommand {
protected:
    void Prepare(CadViewCore& core, const std::string& keyword, int) override
    {
        core.State().defaults.shearMode =
            keyword.size() > 2 && keyword.compare(keyword.size() - 2, 2, "_A") == 0 ? 2 : 1;
        HideGrips(core);
    }
};

}  // namespace

void RegisterShearCommands(CommandRegistry& registry)
{
    for (const char* keyword : {"SHEAR_Y", "SHEAR_Y_A"})
        registry.Add({.keyword = keyword,
                      .commandId = kCommandShearY,
                      .firstStep = kStepVerticalReference,
                      .prompt = "Specify a point for vertical reference line: ",
                      .reset = true,
                      .selectionFirst = "scaling"},
                     &MakeCommand<ShearCommand>);
    for (const char* keyword : {"SHEAR_X", "SHEAR_X_A"})
        registry.Add({.keyword = keyword,
                      .commandId = kCommandShearX,
                      .firstStep = kStepHorizontalReference,
                      .prompt = "Specify a point for horizontal reference line: ",
                      .reset = true,
                      .selectionFirst = "scaling"},
                     &MakeCommand<ShearCommand>);
    for (const char* keyword : {"SHEAR", "SHEAR_A"})
        registry.Add({.keyword = keyword,
                      .commandId = kCommandShear,
                      .firstStep = kStepReferenceLine,
                      .prompt = "Specify first point for reference line (perpendicular to shear axis): ",
                      .reset = true,
                      .selectionFirst = "scaling"},
                     &MakeCommand<ShearCommand>);
}
