/*
 * Starts a step command from its starter row and supplies the default preview and commit. Start
 * runs the row's checks, lets the command prepare, records the command in the shared state and
 * then enters the first step or a selection that leads to a later one. It returns 1 when the
 * engine is left waiting for input and -1 when the layer check refuses, while AskForOneObject may
 * supply a result of its own.
 */
#include "cad/commands/StepCommand.h"
#include "cad/commands/CommandStrings.h"

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StagedEdit.h"

// The default rubber band and the commit of CadCommand: the engine shows and
// commits the edit BuildEdit builds.
bool CadCommand::OnMove(CadViewCore& core, const CPoint2D& point)
{
    // Each move starts from an empty edit, so nothing from the previous cursor position stays in
    // the preview.
    StagedEdit edit;
    if (!BuildEdit(core, point, edit))
        return false;
    core.ShowEdit(edit);
    return true;
}

// Builds the edit again from the given point instead of taking over the last preview. False means
// either that there was nothing to build or that CommitEdit returned false.
bool CadCommand::CommitAt(CadViewCore& core, const CPoint2D& point, const EditCaption& caption)
{
    StagedEdit edit;
    if (!BuildEdit(core, point, edit))
        return false;
    return core.CommitEdit(edit, caption.message, caption.caption);
}

int StepCommand::Start(CadViewCore& core, const std::string& keyword, const KeywordStarter& row)
{
    CadCommandState& state = core.State();
    CQVKCurves* curves = core.GetCurves();
    const int selected = curves ? curves->CountSelected() : 0;

    // Commands that need objects ask for them first.
    bool hasSelection = selected > 0;
    // The count alone is not enough here: one selected polyline that is not erased must be among
    // the objects. Other selected objects beside it do not stop the command.
    if (row.needsPolyline && curves) {
        hasSelection = false;
        for (int i = 0; i < curves->GetSize() && !hasSelection; ++i) {
            const CCurve* c = curves->GetAt(i);
            hasSelection = c && c->IsSelected() && !c->IsErased() && c->kind == CurveKind::Polyline;
        }
    }
    // Leaves before the layer check and the reset, so neither has run when the user is asked for
    // objects.
    if (row.selectionFirst && !hasSelection) {
        core.SelectFirstFor(keyword, SelectionFirstPrompt(row.selectionFirst, row.selectionPromptWhole));
        return 1;
    }
    if (row.checkLayersFirst && !core.CheckLayerStates(keyword))
        return -1;
    if (row.reset)
        core.ResetCommand(0, 1, 1, 0);
    Prepare(core, keyword, selected);
    // Set after the reset and Prepare, so whatever they leave in commandId is replaced.
    state.commandId = row.commandId;
    if (row.storesRunningKeyword)
        state.runningKeyword = row.family ? row.family : keyword;

    // Made after Prepare, so the prompt can show a default that Prepare has just set.
    const FirstPrompt prompt = MakeFirstPrompt(core, row);
    if (row.resumeStep != 0) {
        // Region commands select at step 0 and go on when Enter ends the selection.
        state.savedSelectionFilter = -1;
        // A filter of 0 in the row means none, and the current filter then stays. The call also
        // puts commandId back to 0 until the selection ends.
        SelectThenResume(core, prompt.text, row.commandId, row.resumeStep,
                         row.selectionFilter != 0 ? std::optional<int32_t>(row.selectionFilter) : std::nullopt);
        return 1;
    }
    if (row.selectionFilter != 0) {
        state.selectionFilter = row.selectionFilter;
        state.savedSelectionFilter = -1;
    }
    if (const std::optional<int> asked = AskForOneObject(core, keyword, selected))
        return *asked;
    if (prompt.kind == CommandStepKind::Text) {
        core.SetStepPromptText(row.firstStep, prompt.text, row.selecting);
    } else {
        // Entered by id with its default, as a step back expects.
        core.EnterStarterStep(row, prompt.text, prompt.kind);
    }
    AfterFirstStep(core);
    return 1;
}

StepCommand::FirstPrompt StepCommand::MakeFirstPrompt(CadViewCore& /*core*/, const KeywordStarter& row)
{
    return {row.prompt, CommandStepKind::Text};
}

// Makes the layer check before the selection test, the reverse of StepCommand::Start. Any selected
// object is enough here. Returns 1 only while it waits for a selection, otherwise -1.
int NotYetAvailableCommand::Start(CadViewCore& core, const std::string& keyword, const KeywordStarter& row)
{
    if (row.checkLayersFirst && !core.CheckLayerStates(keyword)) {
        if (keyword == "TEXTM")
            core.CancelCommand(1);
        return -1;
    }
    CQVKCurves* curves = core.GetCurves();
    if (row.selectionFirst && (!curves || curves->CountSelected() == 0)) {
        core.SelectFirstFor(keyword, SelectionFirstPrompt(row.selectionFirst, row.selectionPromptWhole));
        return 1;
    }
    core.Print(kCannotApplyCommand);
    return -1;
}

// While the user selects, commandId is 0 and the real id waits in resumeCommandId.
void SelectThenResume(CadViewCore& core, const std::string& prompt, int32_t commandId, int32_t resumeStep,
                      std::optional<int32_t> filter)
{
    CadCommandState& state = core.State();
    if (filter)
        state.selectionFilter = *filter;
    state.commandId = 0;
    core.SetStepPromptText(0, prompt, 1);
    // Written after the step is entered, so nothing that call leaves in these two fields can
    // replace them.
    state.resumeCommandId = commandId;
    state.resumeStep = resumeStep;
}

bool ReturnsFromPick(const CadViewCore& core, int32_t commandId)
{
    return core.State().pendingCommandId == commandId;
}

void RegisterNotYetAvailable(CommandRegistry& registry, std::initializer_list<NotYetAvailable> rows)
{
    // Fields not named here keep the defaults of KeywordStarter.
    for (const NotYetAvailable& later : rows)
        registry.Add(KeywordStarter{.keyword = later.keyword,
                                    .selectionFirst = later.selectionFirst,
                                    .selectionPromptWhole = later.selectionPromptWhole,
                                    .checkLayersFirst = later.layerCheck},
                     &MakeCommand<NotYetAvailableCommand>);
}
