// DELXLINE: every construction line and ray on an unlocked layer erased, as
// one undo step. ERASE: the selection erased (for good, after asking, when it
// is very large). EXPLODE: the selection broken into simpler entities.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/modify/ModifyCommit.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/collection/KindCollectionOps.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

#include <optional>
#include <vector>

namespace {

// Works without a selection: it walks the whole collection and takes the infinite lines by itself.
class DeleteConstructionLinesCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string&) override
    {
        CCadDrawing* d = core.Host().GetDrawing();
        CQVKCurves* c = core.GetCurves();
        if (d && c) {
            int count = 0;
            ModifyCommit commit(*d);
            // The step receives every erased line, so it has to exist before the loop starts.
            CUndoStep* step = d->SetUndoAction(UndoAction::Erase);
            // Held in an optional so that the scope can be ended by hand before the commit is
            // closed, while an early exit would still release it.
            std::optional<CCadDrawing::ReadScope> reading(std::in_place, *d);
            for (int i = 0; i < c->GetSize(); ++i) {
                CCurve* e = c->GetAt(i);
                if (!e || e->IsErased() || !e->IsInfiniteLine())
                    continue;
                const CLayer* layer = c->GetCurveLayer(e);
                // A line whose layer cannot be found is passed over just like one on a locked
                // layer.
                if (!layer || layer->lock != 0)
                    continue;
                c->EraseAt(i, step->eraseStep, &step->reErasedIds);
                ++count;
            }
            reading.reset();
            // With no line erased the transaction is dropped, so no undo step with a count of zero
            // appears.
            if (count > 0)
                commit.Close(
                    core, FormatText("Deleted %i construction lines", {MessageArg{static_cast<long long>(count)}}),
                    FormatText("Deleteting %i construction lines", {MessageArg{static_cast<long long>(count)}}), true);
            else
                commit.Drop();
        }
        return core.ResetCommand(0, 1, 0, 1);
    }
};

std::string Counted(const char* format, long long count)
{
    return FormatText(format, {MessageArg{count}});
}

// From this many entities on, an erase asks whether to delete them for good:
// an undo step of that many would hold them all.
constexpr int kAskBeforeErasing = 1001;

// Erases the selection in one of two ways: as an undo step, or, for a very large selection and
// after a yes, without any record.
class EraseCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string& keyword) override
    {
        CCadDrawing* d = core.Host().GetDrawing();
        CQVKCurves* c = core.GetCurves();
        if (!d || !c || !core.CheckLayerStates(keyword))
            return -1;
        const int n = c->CountSelected();
        if (n == 0) {
            // With nothing selected the command asks for a selection and is named by its keyword,
            // so that it can be started again with one.
            core.SelectFirstFor(keyword, SelectionFirstPrompt("remove", false));
            return 1;
        }
        // The question is asked only from the limit on: 1000 selected entities go straight to the
        // undo step, 1001 bring up the question. Answering no still erases, but with undo.
        const bool forGood =
            n >= kAskBeforeErasing &&
            GetReporter().AskYesNo(0, Counted("You just deleted %i objects.", n) +
                                          "\nWill you delete them definitively, missing so the 'Undo' option?");
        d->BeginRead();
        if (forGood) {
            // This way opens no commit, so the drawing and the host must be marked as modified by
            // hand.
            c->RemoveSelected(false);
            d->SetModified();
            core.Host().SetModified();
        } else {
            ModifyCommit commit(*d);
            // The messages use the number DeleteSelected reports, which need not equal the number
            // selected.
            const int erased = d->DeleteSelected(false);
            commit.Close(core, Counted("Deleted %i objects", erased), Counted("Restored %i objects", erased), true);
        }
        d->EndRead();
        return core.ResetCommand(1, 1, 0, 1);
    }
};

// Replaces each selected entity by its parts within a single transaction, counting the ones that
// cannot be exploded.
class ExplodeCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string& keyword) override
    {
        CCadDrawing* d = core.Host().GetDrawing();
        CQVKCurves* c = core.GetCurves();
        if (!d || !c)
            return -1;
        const int selected = c->CountSelected();
        if (selected == 0) {
            core.SelectFirstFor(keyword, SelectionFirstPrompt("Select objects to explode: ", true));
            return 1;
        }
        c->SetAllGeometryChanged(false);
        ModifyCommit commit(*d);
        CUndoStep* step = d->SetUndoAction(UndoAction::EraseModify);
        d->BeginRead();
        // The ids are gathered before anything changes. The loop below then works through a fixed
        // list, whatever Explode does to the collection it is given, and indexes need not stay
        // valid.
        std::vector<int32_t> ids;
        for (int i = 0; i < c->GetSize(); ++i)
            if (const CCurve* e = c->GetAt(i); e && e->IsSelected() && !e->IsErased())
                ids.push_back(e->id);
        int refused = 0;
        int exploded = 0;
        for (int32_t id : ids) {
            // Looked up afresh for each id, since a pointer taken before earlier explosions could
            // be stale.
            CCurve* e = c->FindCurveById(id);
            if (!e || core.IsCurveOnLockedLayer(id) || !CanExplode(*e)) {
                ++refused;
                continue;
            }
            // The original is erased, into the same undo step, only when Explode returns 1.
            if (Explode(*e, c, step, 0) == 1)
                c->EraseById(id, step->eraseStep, &step->reErasedIds);
            ++exploded;
        }
        // With 5 selected and 2 on a locked layer this prints 2 of 5; the other 3 are still
        // exploded.
        if (refused > 0)
            core.Print(FormatText(
                "Impossible to explode %i of %i selected objects",
                {MessageArg{static_cast<long long>(refused)}, MessageArg{static_cast<long long>(selected)}}));
        d->EndRead();
        // When every entity was refused, the open transaction is given back and no undo step is
        // left.
        if (exploded == 0) {
            commit.Revert();
            return core.ResetCommand(0, 1, 0, 1);
        }
        commit.Close(core, Counted("%i objects esploded", exploded), Counted("Esploding %i objects", exploded), true);
        core.Host().ShowSelectionFormat();
        return core.ResetCommand(1, 1, 0, 1);
    }
};

}  // namespace

// The three are immediate commands, so they are registered without a command id, first step or
// prompt.
void RegisterEraseCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "DELXLINE", .menu = {.id = 33585, .text = "Clear construction lines"}},
                 &MakeCommand<DeleteConstructionLinesCommand>);
    registry.Add({.keyword = "ERASE", .menu = {.id = 33150, .text = "Clear"}}, &MakeCommand<EraseCommand>);
    registry.Add({.keyword = "EXPLODE", .menu = {.id = 33892, .text = "Explode", .send = MenuSend::Run}},
                 &MakeCommand<ExplodeCommand>);
}
