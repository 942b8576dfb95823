// AI_SELALL, AI_SELALL_AL, AI_SELNONE, AI_SELLAST, AI_SELINV: the selection
// set at once, with the count on the command line; SELMODE0 and SELMODE1: how
// the selection shows (grips or not).

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/select/SelectCommands.h"
#include "platform/base/StringTable.h"

namespace {

// Grips of a large selection cost more than they help.
constexpr int kMaxGrips = 10;

// Changes which objects are selected, or how the selection is shown, in one step without prompting
// for input. Each command does its work in Run: it acts on the core or on its curve collection,
// then resets the command state. The collection may be absent, in which case the selection work is
// skipped but the reset still happens. Where a count is printed, it is taken after the change, so
// it describes the new selection.
std::string SelectedCount(int count)
{
    return FormatText("Selected %i objects", {MessageArg{static_cast<long long>(count)}});
}

// Works through the core rather than the collection, so it needs no null test of its own.
class SelectNoneCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string&) override
    {
        core.UnselectAll(1);
        return core.ResetCommand(0, 0, 1, 1);
    }
};

// The objects the last command made or changed.
class SelectLastCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string&) override
    {
        if (CQVKCurves* c = core.GetCurves()) {
            for (int i = 0; i < c->GetSize(); ++i) {
                CCurve* e = c->GetAt(i);
                // The flag is passed as the selection state, so this also unselects every object
                // that was not changed. With objects 1 to 5 where only 4 and 5 changed, a
                // selection of 1 and 4 becomes 4 and 5. Erased entries are left alone.
                if (e && !e->IsErased())
                    e->SetSelected(e->IsGeometryChanged() != 0, 1);
            }
            // The limit is applied once the whole selection stands, since it depends on the final
            // set.
            c->LimitGrips(kMaxGrips);
        }
        return core.ResetCommand(0, 1, 0, 1);
    }
};

class SelectInverseCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string&) override
    {
        if (CQVKCurves* c = core.GetCurves()) {
            // Inverting a small selection in a large drawing gives a large one, hence the grip
            // limit straight after. With 3 of 100 objects selected, the count printed is 97,
            // provided all of them can be selected.
            c->InvertSelection();
            c->LimitGrips(kMaxGrips);
            core.Print(SelectedCount(c->CountSelected()));
        }
        core.ResetCommand(0, 0, 1, 1);
        core.RefreshView(false);
        return 1;
    }
};

class SelectAllCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string&) override
    {
        if (CQVKCurves* c = core.GetCurves()) {
            c->SelectAll(true, 1);
            core.Print(SelectedCount(c->CountSelected()));
        }
        core.ResetCommand(0, 0, 1, 1);
        core.RefreshView(false);
        return 1;
    }
};

class SelectCurrentLayerCommand : public ImmediateCommand {
public:
    // Over a running command the same Run is used as from the idle state, including its
    // ResetCommand call. The returned true reports the keyword as handled.
    bool StartTransparent(CadViewCore& core, const std::string& keyword) override
    {
        Run(core, keyword);
        return true;
    }

protected:
    int Run(CadViewCore& core, const std::string&) override
    {
        // The core finds the objects of the current layer itself, so no collection is fetched or
        // tested here.
        core.SelectAllOfCurrentLayer();
        core.ResetCommand(0, 0, 1, 1);
        core.RefreshView(false);
        return 1;
    }
};

class SelectionModeCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string& keyword) override
    {
        // One class serves both keywords: SELMODE1 gives mode 1 and SELMODE0 gives 0. The present
        // selection is selected again in the new mode, so the change shows at once.
        if (CQVKCurves* c = core.GetCurves())
            c->ReselectWithMode(keyword == "SELMODE1" ? 1 : 0);
        return core.ResetCommand(0, 1, 0, 1);
    }
};

}  // namespace

void RegisterSelectionCommands(CommandRegistry& registry)
{
    // These rows name no command id, first step or prompt, because the commands finish within Run
    // and wait for no input.
    registry.Add({.keyword = "AI_SELNONE", .menu = {.id = 33147, .text = "Unselect all"}},
                 &MakeCommand<SelectNoneCommand>);
    registry.Add({.keyword = "AI_SELLAST", .menu = {.id = 33260, .text = "Select last modified objects"}},
                 &MakeCommand<SelectLastCommand>);
    registry.Add({.keyword = "AI_SELINV", .menu = {.id = 33149, .text = "Toggle selection"}},
                 &MakeCommand<SelectInverseCommand>);
    registry.Add({.keyword = "AI_SELALL", .menu = {.id = 33148, .text = "Select all"}}, &MakeCommand<SelectAllCommand>);
    registry.Add({.keyword = "AI_SELALL_AL", .menu = {.id = 33823, .text = "Select all objects in current Layer"}},
                 &MakeCommand<SelectCurrentLayerCommand>);
    registry.Add({.keyword = "SELMODE0", .menu = {.id = 33587, .text = "Hide Grip points for selected objects"}},
                 &MakeCommand<SelectionModeCommand>);
    registry.Add({.keyword = "SELMODE1", .menu = {.id = 33588, .text = "Show Grip points for selected objects"}},
                 &MakeCommand<SelectionModeCommand>);
}
