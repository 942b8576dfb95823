// WPOLYGON and CPOLYGON: objects selected inside, or crossing, a polygon
// given vertex by vertex. Started while another command selects, it returns
// to that command when the polygon is done.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/select/SelectCommands.h"

namespace {

constexpr int32_t kCommandPolygonSelection = 46;
constexpr int32_t kStepVertices = 194;

constexpr const char* kVerticesPrompt =
    "Specify vertices of selection polygon, then press 'Enter' to confirm or [Undo] : ";

class PolygonSelectionCommand : public StepCommand {
public:
    // Over a running command only while a press is held (a window being dragged).
    bool StartTransparent(CadViewCore& core, const std::string& keyword) override
    {
        CadCommandState& s = core.State();
        if (s.selectionState != SelectionState::PressRelative)
            return false;
        s.defaults.polygonWindowMode = keyword == "WPOLYGON" ? 1 : 0;
        core.SaveInterruptedCommand();
        s.commandId = kCommandPolygonSelection;
        ClearPolygon(core);
        core.SetStepPromptText(kStepVertices, kVerticesPrompt, 0);
        return true;
    }

protected:
    void Prepare(CadViewCore& core, const std::string& keyword, int) override
    {
        core.SaveInterruptedCommand();
        core.State().defaults.polygonWindowMode = keyword == "WPOLYGON" ? 1 : 0;
        ClearPolygon(core);
    }

private:
    static void ClearPolygon(CadViewCore& core)
    {
        core.Punti.RemoveAll();
        core.CurvaDin3.Clear(false, false);
        core.polygonRegion.Clear(false, false);
    }
};

}  // namespace

void RegisterPolygonSelectionCommands(CommandRegistry& registry)
{
    for (const char* keyword : {"WPOLYGON", "CPOLYGON"})
        registry.Add({.keyword = keyword,
                      .commandId = kCommandPolygonSelection,
                      .firstStep = kStepVertices,
                      .prompt = kVerticesPrompt},
                     &MakeCommand<PolygonSelectionCommand>);
}
