// DELXLINE: every construction line and ray on an unlocked layer erased, as
// one undo step. ERASE and EXPLODE are not available yet.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/UndoHistory.h"
#include "platform/base/StringTable.h"

namespace {

class DeleteConstructionLinesCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string&) override
    {
        CCadDrawing* d = core.Host().GetDrawing();
        CQVKCurves* c = core.GetCurves();
        if (d && c) {
            int count = 0;
            CUndoStep* step = d->SetUndoAction(UndoAction::Erase);
            d->BeginRead();
            for (int i = 0; i < c->GetSize(); ++i) {
                CCurve* e = c->GetAt(i);
                if (!e || e->IsErased() || !e->IsInfiniteLine())
                    continue;
                const CLayer* layer = c->GetCurveLayer(e);
                if (!layer || layer->lock != 0)
                    continue;
                c->EraseAt(i, step->eraseStep, &step->reErasedIds);
                ++count;
            }
            d->EndRead();
            if (count > 0)
                core.SaveUndoText(
                    FormatText("Deleted %i construction lines", {MessageArg{static_cast<long long>(count)}}),
                    FormatText("Deleteting %i construction lines", {MessageArg{static_cast<long long>(count)}}), 1);
        }
        return core.ResetCommand(0, 1, 0, 1);
    }
};

}  // namespace

void RegisterEraseCommands(CommandRegistry& registry)
{
    registry.Add("DELXLINE", &MakeCommand<DeleteConstructionLinesCommand>);
    RegisterNotYetAvailable(registry,
                            {{"ERASE", true, "remove"}, {"EXPLODE", false, "Select objects to explode: ", true}});
}
