// PURGE (erased entities, unused blocks, line patterns, hatch styles and text
// styles removed for good, with the undo history).

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/edit/EditCommands.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/drawing/CCadDrawing.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

namespace {

// Asks for consent and then removes what the drawing no longer uses. Run clears the selection
// first, even if the user then declines, and asks only when both a drawing and its curves exist.
// Purge works between BeginRead and EndRead, prints a count for each kind that lost something and
// marks the drawing as modified only when the total is above zero. The undo history is cleared
// after a Yes even if nothing is found to remove.
class PurgeCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string&) override
    {
        core.UnselectAll(0);
        CCadDrawing* d = core.Host().GetDrawing();
        CQVKCurves* c = core.GetCurves();
        if (d && c &&
            GetReporter().AskYesNo(0, "Purging this Cad document will also clear the Undo/Redo list.\nWill you "
                                      "continue?"))
            Purge(core, *d, *c);
        return core.ResetCommand(1, 1, 0, 1);
    }

private:
    static void Purge(CadViewCore& core, CCadDrawing& d, CQVKCurves& c)
    {
        auto counted = [](const char* format, int n) {
            return FormatText(format, {MessageArg{static_cast<long long>(n)}});
        };
        // Paired with EndRead below; a return added in between would leave the read open.
        d.BeginRead();
        // Emptied before the removals, as undo steps may refer to the entities about to go.
        d.GetUndoHistory().Clear();
        const double tolerance = core.UnitTolerance();
        int removed = c.PurgeErased();
        const int blocks = c.PurgeBlocks(tolerance);
        // Shares the counter with the erased entities: 3 erased and 2 degenerate print as 5.
        // Blocks are counted apart and do not by themselves cause the regeneration below.
        removed += c.RemoveDegenerateEntities(tolerance);
        if (removed > 0) {
            c.RegenDependentCurves();
            core.Print(counted("Purged %i Cad element(s)", removed));
        }
        if (blocks > 0)
            core.Print(counted("Purged %i unused Block(s)", blocks));
        // Patterns and styles go last, after the entities and blocks that may have used them.
        const int patterns = c.PurgeLinePatterns();
        const int hatches = c.PurgeHatchStyles();
        const int texts = c.PurgeTextStyles();
        if (patterns > 0)
            core.Print(counted("Purged %i unused Line Pattern(s)", patterns));
        if (hatches > 0)
            core.Print(counted("Purged %i unused Hatch Style(s)", hatches));
        if (texts > 0)
            core.Print(counted("Purged %i unused Text Style(s)", texts));
        d.EndRead();
        // A single unused hatch style is enough to mark both the drawing and the host.
        if (removed + blocks + patterns + hatches + texts > 0) {
            d.SetModified();
            core.Host().SetModified();
            core.Host().ShowSelectionFormat();
        }
    }
};

}  // namespace

// Adds only PURGE; the PROPERTY keyword is added by RegisterDialogCommands.
void RegisterPropertyCommands(CommandRegistry& registry)
{
    registry.Add(
        {.keyword = "PURGE", .menu = {.id = 34170, .text = "Purge unused and empty elements", .send = MenuSend::Run}},
        &MakeCommand<PurgeCommand>);
}
