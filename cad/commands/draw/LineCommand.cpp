// LINE: segments from point to point, kept as one undo step when the command
// ends; the tangent and perpendicular variants start with their object snap
// forced on.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/CommandStrings.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/DrawCommands.h"

namespace {

constexpr int32_t kCommandLine = 9;
constexpr int32_t kCommandTangentTangent = 111;
constexpr int32_t kCommandTangentPerpendicular = 112;
constexpr int32_t kCommandPerpendicularTangent = 113;
constexpr int32_t kCommandPerpendicularPerpendicular = 114;

constexpr int32_t kStepFirstPoint = 4;
constexpr int32_t kStepTangentTangentVertex = 417;
constexpr int32_t kStepTangentPerpendicularVertex = 419;
constexpr int32_t kStepPerpendicularTangentVertex = 421;
constexpr int32_t kStepPerpendicularPerpendicularVertex = 423;

constexpr int32_t kSnapTangent = 0x40;
constexpr int32_t kSnapPerpendicular = 0x20;

constexpr const char* kTangentVertex = "Specify the first line vertex on object, near the tangent point: ";
constexpr const char* kPerpendicularVertex = "Specify the first line vertex on object, near the perpendicular point:";

class LineCommand : public StepCommand {
public:
    bool OnEnter(CadViewCore& core) override
    {
        SaveInsertedLines(core);
        core.ResetCommand(1, 1, 0, 1);
        return true;
    }
    bool OnEscape(CadViewCore& core) override
    {
        SaveInsertedLines(core);
        return false;  // the engine's cancel goes on
    }

protected:
    void Prepare(CadViewCore& core, const std::string&, int) override
    {
        core.State().linesInserted = 0;
        core.Punti.RemoveAll();
    }

private:
    // The lines of one run are one undo step.
    static void SaveInsertedLines(CadViewCore& core)
    {
        if (core.State().linesInserted > 0)
            core.SaveUndo(IDS_NEW_LINE_INSERTED, IDS_INSERTING_NEW_LINES, 1);
    }
};

// A line that starts tangent or perpendicular to an object: the other snaps are off.
template <int32_t SnapMask>
class SnappedLineCommand : public StepCommand {
protected:
    void Prepare(CadViewCore& core, const std::string&, int) override
    {
        CadCommandState& s = core.State();
        s.gridSnap = 0;
        s.polarSnap = 0;
        s.radialSnap = 0;
        s.ortho = 0;
        s.snapMask = SnapMask;
        core.Host().RefreshStatusBar();
    }
};

}  // namespace

void RegisterLineCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "LINE",
                  .commandId = kCommandLine,
                  .firstStep = kStepFirstPoint,
                  .prompt = "Specify first point: ",
                  .reset = true},
                 &MakeCommand<LineCommand>);
    registry.Add({.keyword = "LINE_TT",
                  .commandId = kCommandTangentTangent,
                  .firstStep = kStepTangentTangentVertex,
                  .prompt = kTangentVertex,
                  .reset = true},
                 &MakeCommand<SnappedLineCommand<kSnapTangent>>);
    registry.Add({.keyword = "LINE_TP",
                  .commandId = kCommandTangentPerpendicular,
                  .firstStep = kStepTangentPerpendicularVertex,
                  .prompt = kTangentVertex,
                  .reset = true},
                 &MakeCommand<SnappedLineCommand<kSnapTangent>>);
    registry.Add({.keyword = "LINE_PT",
                  .commandId = kCommandPerpendicularTangent,
                  .firstStep = kStepPerpendicularTangentVertex,
                  .prompt = kPerpendicularVertex,
                  .reset = true},
                 &MakeCommand<SnappedLineCommand<kSnapPerpendicular>>);
    registry.Add({.keyword = "LINE_PP",
                  .commandId = kCommandPerpendicularPerpendicular,
                  .firstStep = kStepPerpendicularPerpendicularVertex,
                  .prompt = kPerpendicularVertex,
                  .reset = true},
                 &MakeCommand<SnappedLineCommand<kSnapPerpendicular>>);
}
