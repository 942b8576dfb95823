// U and REDO: the drawing's last change taken back, or made again, with its
// caption on the command line.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/edit/EditCommands.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/collection/UndoHistory.h"

namespace {

// One class serves both keywords: Redo is fixed at compile time, so each registration gets its own
// instance with the direction built in.
template <bool Redo>
class UndoCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string&) override
    {
        CCadDrawing* d = core.Host().GetDrawing();
        // Without a drawing the history stays null, which ends in the same message as a history
        // with nothing to take back or make again.
        CDrawingUndoHistory* history = d ? &d->GetUndoHistory() : nullptr;
        if (history && (Redo ? history->CanRedo() : history->CanUndo())) {
            // The caption must be read before Undo or Redo runs, because the step moves the
            // history on and its next caption then belongs to another change.
            const std::string caption = Redo ? history->GetRedoCaption() : history->GetUndoCaption();
            if (Redo)
                d->Redo();
            else
                d->Undo();
            core.Host().SetModified();
            if (Redo)
                core.Print(caption.empty() ? std::string("'Redo' executed") : "Redo: " + caption);
            else
                core.Print(caption.empty() ? std::string("Undone") : "Cancelled: " + caption);
        } else {
            core.Print("Impossible to apply the command");
        }
        // The reset is reached on both paths, so a refused U or REDO ends like one that worked.
        return core.ResetCommand(1, 1, 0, 1);
    }
};

}  // namespace

void RegisterUndoCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "U", .menu = {.id = 33152, .text = "Undo", .send = MenuSend::Run}},
                 &MakeCommand<UndoCommand<false>>);
    registry.Add({.keyword = "REDO", .menu = {.id = 33227, .text = "Redo"}}, &MakeCommand<UndoCommand<true>>);
}
