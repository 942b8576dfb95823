/*
 * Holds the state of the running command of a CAD view and routes typed text, clicks and cursor
 * moves to it. A typed line goes through InterpretaComandoUtente, which splits it into tokens, to
 * DispatchTypedInput, which tries the current step, then a coordinate, then a keyword.
 * DispatchClick and MouseMove offer their point to the value prompts before the command object.
 * The step setters record the step in the history and pass on to SetStep, while ResetCommand and
 * CancelCommand end a command. Edits are staged in a CDrawingCommit, which PushCommit closes.
 */
#include "cad/commands/CadViewCore.h"

#include "cad/commands/CadCommand.h"
#include "cad/commands/CommandKeywords.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/CommandStrings.h"
#include "cad/commands/GripCommands.h"
#include "cad/commands/StagedEdit.h"
#include "cad/commands/TypedValues.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/CDrawingCommit.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/UndoHistory.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/settings/COpzioni.h"
#include "core/settings/CScriptCommandTable.h"
#include "platform/base/CaughtException.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"
#include "platform/base/Encoding.h"
#include "platform/base/InteractionSwitch.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// Steps that this engine serves itself.
constexpr int32_t kStepTrackPoint = 205;
// SelectFirstFor parks this number in resumeStep while the user selects; an empty Enter makes it
// the current step, and RunBuiltInStep then starts the waiting command.
constexpr int32_t kStepSelectionFirst = 246;

// Command ids that the engine itself knows.
constexpr int32_t kCmdTrack = 51;

// The steps whose base point the move frame sets before their preview.
constexpr int32_t kStepThroughHorizontal = 8;
constexpr int32_t kStepThroughVertical = 9;
constexpr int32_t kStepBisectEnd = 12;
constexpr int32_t kStepThroughAtAngle = 84;
constexpr int32_t kStepThroughReference = 87;
// Far along the line, so that a relative entry runs along it.
constexpr double kFarAlong = 1e10;
// The steps that preview a line from the picked point to the cursor.
constexpr int32_t kRubberBandSteps[] = {5,   11,  25,  27,  31,  37,  39,  42,  45,  48,  51,
                                        54,  57,  60,  63,  71,  92,  96,  100, 107, 233, 234,
                                        235, 243, 248, 263, 274, 312, 314, 320, 418, 420, 422};
constexpr int32_t kStepVertexStretch = 316;
constexpr const char* kStretchPrompt = "Specify final point or [Base point]: ";

const char* const kUnknownError = "unknown error";
const char* const kImpossibleToGenerate = "Impossible to generate the object";

std::string FormatInt(const char* format, long long v)
{
    return FormatText(format, {MessageArg{v}});
}

// Typing starts after a prompt. The entry is read after the last line's
// colon: typed behind a message (such as the window gesture's) it would be
// lost, and Enter would act on an empty entry. Such a line first gets the
// step's prompt (or "Command: ") below it.
void OpenInputLine(CCommandPane& pane, const std::string& stepPrompt)
{
    const std::string& text = pane.GetText();
    if (text.empty())
        return;
    if (text.back() == '\n') {
        pane.RestoreCommandPrompt();
        return;
    }
    // A colon in the last line means that it can already take the entry.
    if (pane.GetLastLine().find(':') != std::string::npos)
        return;
    // With no step running there is no prompt to repeat, so the unfinished line is closed and the
    // command prompt put below it.
    if (stepPrompt.empty()) {
        pane.NewLine();
        pane.RestoreCommandPrompt();
    } else {
        pane.Print(stepPrompt, true, CadViewCore::kLineLimit);
    }
}

}  // namespace

double PointDistance(const CPoint2D& point, double x, double y)
{
    return std::hypot(point.x - x, point.y - y);
}

// Handed out by reference, so callers switch the flag through it. It is one flag for the whole
// process: while it is nonzero and a script runs, PushCommit and SaveUndoText leave the undo step
// open.
int32_t& FullUndoScript()
{
    static int32_t on = 0;
    return on;
}

// Widens the side that is too short for the page, half at each end, so the centre stays. Extents
// 100 wide and 20 high on a 400 by 200 page have ratio 2: the height must be 50, so top and bottom
// each move out by 15.
CRect2D FitRectToPage(const CRect2D& extents, int pageWidth, int pageHeight)
{
    CRect2D r = extents;
    // ZoomExtents passes the window size less 5, which is zero or negative for a tiny window; the
    // ratio would then divide by zero or turn negative.
    if (pageWidth <= 0 || pageHeight <= 0)
        return r;
    const double ratio = static_cast<double>(pageWidth) / static_cast<double>(pageHeight);
    const double w = r.right - r.left;
    const double h = r.top - r.bottom;
    // A single point has no side to scale from, so it goes back as it is.
    if (w <= 0.0 && h <= 0.0)
        return r;
    if (h <= 0.0 || w / h >= ratio) {
        const double grow = (w / ratio - h) / 2.0;
        r.top += grow;
        r.bottom -= grow;
    } else {
        // A vertical line comes here: height 40 and width 0 with ratio 2 grow by 40 on each side.
        const double grow = (h * ratio - w) / 2.0;
        r.left -= grow;
        r.right += grow;
    }
    return r;
}

// The view's side of a step back through the step history.
class CadViewCore::StepHistoryBridge : public ICommandStepView {
public:
    // The core owns the bridge, so the reference stays valid for the bridge's whole life.
    explicit StepHistoryBridge(CadViewCore& core) : m_core(core) {}
    void CancelCommand(int flag) override { m_core.CancelCommand(flag); }
    int SetStepPrompt(int32_t step, int32_t promptId, int32_t flag) override
    {
        return m_core.SetStepPrompt(step, promptId, flag);
    }
    int SetStepPromptText(int32_t step, const std::string& prompt, int32_t flag) override
    {
        return m_core.SetStepPromptText(step, prompt, flag);
    }
    void SetPickedPoint(CPoint2D point) override { m_core.SetPickedPoint(point); }
    void SetLastPoint(CPoint2D point) override { m_core.SetLastPoint(point); }
    void ClearDynamicElements() override { m_core.ClearDynamicElements(); }
    int GetRunningCommand() const override { return m_core.GetCommandId(); }
    void RedrawNow() override { m_core.Host().RedrawNow(); }
    std::string LoadPromptText(int32_t promptId) const override { return m_core.LoadString(promptId); }

private:
    CadViewCore& m_core;
};

// The helpers receive this object through its port interfaces while it is still being built, so
// their constructors should do no more than keep the reference. Members are initialised in the
// order the class declares them, whatever the order of this list.
CadViewCore::CadViewCore(ICadViewHost& host)
    : m_values(std::make_unique<ValuePrompts>(static_cast<ValuePromptPort&>(*this))),
      m_lifeToken(std::make_shared<CadViewCore*>(this)), m_host(host), m_typed(static_cast<TypedValuesPort&>(*this)),
      m_layers(host, static_cast<LayerChecksPort&>(*this)), m_commands(&Commands()),
      m_historyBridge(std::make_unique<StepHistoryBridge>(*this)),
      m_snap(host, m_switches, static_cast<SnapPort&>(*this), guideCollection),
      m_tooltip(host, m_switches, m_snap, m_points),
      m_pointerControl(host, static_cast<PointerPort&>(*this), m_snap, m_tooltip)
{
    m_pane.SetTextSink([this](const std::string& text) { m_host.OnPaneTextChanged(text); });
}

// The token is shared, so another holder can still read it after the view is gone. It must be set
// to null before Wake, or a woken script could still find the pointer.
CadViewCore::~CadViewCore()
{
    *m_lifeToken = nullptr;
    // A script waiting on this view wakes up and finds it gone.
    m_script.Wake();
}

// Options set for this view win over the shared ones.
COpzioni& CadViewCore::Options()
{
    return m_options ? *m_options : GetOptions();
}

CQVKCurves* CadViewCore::GetCurves() const
{
    CCadDrawing* d = m_host.GetDrawing();
    return d ? d->GetCurves() : nullptr;
}

// The registry's starter prompts are looked up before the string table. EnterStarterStep records
// such ids in the history, and a step back resolves them through here.
std::string CadViewCore::LoadString(int id) const
{
    if (const char* prompt = m_commands->StarterPromptText(id))
        return prompt;
    return LoadCommandString(id);
}

CadCommand* CadViewCore::RunningCommand() const
{
    // An object can stay in m_running after its command has ended, since ResetCommand clears just
    // the id in the state. Comparing the ids keeps input away from such a leftover.
    if (!m_running.command || m_running.commandId == 0 || m_running.commandId != m_state.commandId)
        return nullptr;
    return m_running.command.get();
}

// --- printing ------------------------------------------------------------------------------------

void CadViewCore::Print(const std::string& message)
{
    m_pane.Print(message, false, kLineLimit);
}

void CadViewCore::PrintPrompt(const std::string& prompt)
{
    m_pane.Print(prompt, true, kLineLimit);
}

void CadViewCore::ReprintPrompt()
{
    PrintPrompt(m_state.currentPrompt);
}

void CadViewCore::PrintString(int id)
{
    Print(LoadString(id));
}

// --- step starters -------------------------------------------------------------------------------

int CadViewCore::SetStep(int32_t step, const std::string& prompt, int32_t selecting)
{
    // A failed layer check ends the whole command, not just this step. The result is 1 in both
    // cases, so a caller cannot learn from it whether the step was entered.
    if (!CheckLayerStates(std::string())) {
        CancelCommand(1);
        return 1;
    }
    // A selecting step expects no point. For the others, the first step after a selecting state
    // gets FirstPoint and the following ones NextPoint; ResetCommand goes back to Selecting, so a
    // new command counts from the start.
    m_state.pointExpected = selecting ? 0 : 1;
    if (selecting)
        m_state.selectionState = SelectionState::Selecting;
    else if (m_state.selectionState == SelectionState::FirstPoint ||
             m_state.selectionState == SelectionState::NextPoint)
        m_state.selectionState = SelectionState::NextPoint;
    else
        m_state.selectionState = SelectionState::FirstPoint;
    m_state.step = step;
    // Prompts are muted while more tokens of the same entry follow. The text is still kept in
    // currentPrompt below, so ReprintPrompt can show it.
    if (!m_pane.ArePromptsMuted())
        PrintPrompt(prompt);
    m_script.EndWait();
    m_state.currentPrompt = prompt;
    ClearSnapCandidates();
    return 1;
}

int CadViewCore::SetStepPrompt(int32_t step, int32_t promptId, int32_t selecting)
{
    // Recorded before SetStep, with the points as they are when the step begins, so that a step
    // back returns them. If SetStep cancels the command, ResetCommand drops this record with the
    // others.
    m_history.PushPromptStep(step, promptId, selecting, m_state.pickedPoint, m_state.lastPoint);
    return SetStep(step, LoadString(promptId), selecting);
}

int CadViewCore::SetStepPromptInt(int32_t step, int32_t formatId, int32_t value, int32_t selecting)
{
    // The value is not recorded, just the id of its format; a step back therefore shows this
    // prompt without the default.
    m_history.PushIntDefaultStep(step, formatId, m_state.pickedPoint, m_state.lastPoint);
    return SetStep(step, FormatText(LoadString(formatId), {MessageArg{static_cast<long long>(value)}}), selecting);
}

int CadViewCore::SetStepPromptDouble(int32_t step, int32_t formatId, double value, int32_t selecting)
{
    m_history.PushRealDefaultStep(step, formatId, m_state.pickedPoint, m_state.lastPoint);
    return SetStep(step, FormatText(LoadString(formatId), {MessageArg{value}}), selecting);
}

int CadViewCore::SetStepPromptString(int32_t step, int32_t formatId, const std::string& value, int32_t selecting)
{
    m_history.PushTextDefaultStep(step, formatId, m_state.pickedPoint, m_state.lastPoint);
    return SetStep(step, FormatText(LoadString(formatId), {MessageArg{value}}), selecting);
}

int CadViewCore::SetStepPromptText(int32_t step, const std::string& prompt, int32_t selecting)
{
    m_history.PushTextStep(step, prompt, selecting, m_state.pickedPoint, m_state.lastPoint);
    return SetStep(step, prompt, selecting);
}

// --- enders ---------------------------------------------------------------------------------------

int CadViewCore::ResetCommand(int recalcExtents, int redraw, int redrawNow, int printEmptyLine)
{
    // Brings the view back to idle or, when this command had interrupted another, back to that
    // one. The state cleared first belongs to the command that ends; ResumeInterruptedCommand
    // further down then writes the saved id, step and prompt over it.
    m_history.RemoveAll();
    // The previews are left alone during an interruption because the waiting command goes on with
    // them.
    if (!m_state.interrupted)
        ClearDynamicElements();
    m_state.commandId = 0;
    m_state.step = 0;
    m_state.pointExpected = 0;
    if (printEmptyLine)
        Print(std::string());
    m_state.selectionState = SelectionState::Selecting;
    m_script.cancelled = 0;
    // Whatever dialog the command ran is closed by now.
    SetInteractionOn(true);
    m_host.SetIdleCursor();
    m_layers.ArmMessage();
    m_state.currentPrompt.clear();
    m_switches.RestoreUserSnapMask();
    SetMultiTokenMode(1);
    m_host.ReleaseMouseCapture();
    // Records that commands keep between runs are told that the command is over.
    for (auto& [type, slot] : m_keptRecords)
        slot->CommandEnded();
    CQVKCurves* curves = GetCurves();
    if (recalcExtents && curves)
        curves->RecalcExtents(false);
    m_script.EndWait();
    ClearSnapCandidates();
    m_state.selectionFilter = m_state.savedSelectionFilter;
    m_pointerControl.EndCommand();
    // This check must stand before the resume, which clears the interrupted flag.
    if (!m_state.interrupted)
        ClearTrackingGuides();
    ResumeInterruptedCommand(1);
    if (curves) {
        // These collections belong to the view, not to the drawing, so a change of the drawing's
        // units during the command has to be copied to them.
        for (CQVKCurves* c : {&pasteBuffer, &stretchCollection, &movePreview1, &movePreview2})
            c->SetUnits(curves->unitName, curves->unitAbbrev, curves->unitFactor);
    }
    // With redrawNow the host repaints at once. Otherwise the snap collection is emptied and a
    // plain refresh requested.
    if (redraw && redrawNow) {
        m_host.RedrawNow();
    } else if (redraw) {
        if (CQVKCurves* snap = m_host.GetSnapCollection())
            snap->RemoveAllCurves();
        RefreshView(false);
    }
    m_state.runningKeyword.clear();
    return 1;
}

void CadViewCore::CancelCommand(int print)
{
    m_host.AddLogLine("ESC");
    // Escape during an interruption ends just the interrupting command, and the saved one goes on;
    // it takes another Escape to end that. While a script runs, both are ended together below.
    if (m_state.interrupted && !m_script.running) {
        ResumeInterruptedCommand(1);
        m_host.RedrawNow();
    } else {
        // Cleared before ResetCommand, which would otherwise bring the saved command back.
        m_state.interrupted = false;
        // A command that ended itself has done its own cleanup, so the rest of the cancel is
        // skipped.
        if (CadCommand* running = RunningCommand(); running && running->OnEscape(*this))
            return;
        if (print)
            PrintString(IDS_ACTION_CANCELLED);
        UnselectAll(0);
        // Forgets a command that was waiting for a selection, or the next empty Enter would start
        // it.
        m_state.pendingKeyword.clear();
        m_state.resumeStep = 0;
        ResetCommand(1, 1, 0, 1);
        Pointer().lastSegmentDirection = 0.0;
        m_script.Cancel();
        m_state.repeat = 0;
        m_state.resumeCommandId = 0;
        m_state.resumeStep = 0;
    }
    if (m_switches.showPrintArea || m_switches.showTilingGrid) {
        m_switches.showPrintArea = 0;
        m_switches.showTilingGrid = 0;
        RefreshView(false);
    }
    m_state.pendingCommandId = 0;
}

void CadViewCore::ReportEditOffObjects(int selected, int leftUnchanged)
{
    // The numbers follow the order of the sentence, not of the parameters: 5 selected with 2 left
    // unchanged prints "2 objects of 5 selected".
    Print(
        FormatText("%i objects of %i selected have Layer with 'Edit=off' state",
                   {MessageArg{static_cast<long long>(leftUnchanged)}, MessageArg{static_cast<long long>(selected)}}));
    m_host.ShowSelectionFormat();
}

void CadViewCore::SaveInterruptedCommand()
{
    // There is room for one saved command. A second save would overwrite the command that is
    // already waiting.
    if (m_state.interrupted)
        return;
    // At idle there is nothing to return to, except a last keyword that Enter must still repeat or
    // a running script.
    if (m_state.commandId == 0 && m_state.lastKeyword.empty() && !m_script.running)
        return;
    CSavedCommand& s = m_state.saved;
    s.commandId = m_state.commandId;
    s.step = m_state.step;
    s.selectionState = m_state.selectionState;
    s.clickPoint = m_state.clickPoint;
    s.lastPoint = m_state.lastPoint;
    s.pressPoint = Pointer().pressPoint;
    s.pointGiven = m_state.pointGiven;
    s.pointExpected = m_state.pointExpected;
    s.lastKeyword = m_state.lastKeyword;
    s.prompt = m_state.currentPrompt;
    s.dragKind = Pointer().dragKind;
    m_state.interrupted = true;
    // The object moves aside along with its state, so that RunningCommand does not return it while
    // the interrupting command takes the input.
    m_interruptedObject = std::move(m_running);
    m_running = {};
}

void CadViewCore::ResumeInterruptedCommand(int restorePoints)
{
    if (!m_state.interrupted)
        return;
    const CSavedCommand& s = m_state.saved;
    m_state.commandId = s.commandId;
    m_state.step = s.step;
    m_state.selectionState = s.selectionState;
    m_state.lastKeyword = s.lastKeyword;
    m_state.currentPrompt = s.prompt;
    // Without restorePoints the resumed command works on with the points given during the
    // interruption, which is how a helper prompt hands over its result.
    if (restorePoints) {
        m_state.pointGiven = s.pointGiven;
        m_state.clickPoint = s.clickPoint;
        Pointer().dragKind = s.dragKind;
        m_state.lastPoint = s.lastPoint;
        Pointer().pressPoint = s.pressPoint;
    }
    m_state.pointExpected = s.pointExpected;
    // The ended command may still be inside the handler that led here, so its object is set aside
    // instead of being destroyed at once.
    m_retired = std::move(m_running);
    m_running = std::move(m_interruptedObject);
    m_interruptedObject = {};
    // The prompt is printed directly and not through SetStep, so resuming makes no history record
    // and runs no layer check.
    PrintPrompt(s.prompt);
    m_state.interrupted = false;
}

void CadViewCore::UnselectAll(int print)
{
    CQVKCurves* curves = GetCurves();
    // Counted before the selection is removed, or the message would say 0.
    if (print)
        Print(FormatInt("Unselected %i objects", curves ? curves->CountSelected() : 0));
    if (curves)
        curves->SelectAll(false, 0);
    m_host.ShowSelectionFormat();
    RefreshView(false);
}

void CadViewCore::ClearDynamicElements()
{
    // Goes further than ClearRubberBands, which clears the single curves but leaves the
    // collections, the hit list and the pointer previews.
    for (CQVKCurves* c : {&pasteBuffer, &stretchCollection, &movePreview1, &movePreview2, &guideCollection})
        c->RemoveAllCurves();
    for (CCurve* c : {&windowRegion, &CurvaDin1, &CurvaDin2, &CurvaDin3, &polygonRegion})
        c->Clear(false, false);
    hitList.clear();
    m_tooltip.Clear();
    m_snap.ClearParallelGuide();
    m_pointerControl.ClearPreviews();
}

void CadViewCore::ClearRubberBands()
{
    // The rubber band becomes the next new entity: it takes the current colour.
    const int16_t colour = m_host.GetCurrentColour().value_or(CurvaDin1.color);
    for (CCurve* c : {&windowRegion, &CurvaDin1, &CurvaDin2, &CurvaDin3, &polygonRegion})
        c->Clear(false, false);
    // Read before the curves are cleared and set afterwards, so the colour does not depend on what
    // Clear resets. If the host has none, the old colour stays.
    CurvaDin1.color = colour;
}

void CadViewCore::SetMultiTokenMode(int on)
{
    m_pane.SetUpperCase(on != 0);
}

void CadViewCore::RepeatIfMultiple()
{
    // A command that ends while it is being started again (an immediate
    // action) would otherwise start itself without end.
    if (!m_state.repeat || m_repeating)
        return;
    m_repeating = true;
    try {
        // An empty string acts as Enter at idle, which starts the last keyword again.
        RunCommandString(std::string());
    } catch (...) {
        // The flag must drop on an exception too, or repeating would stay off from then on.
        m_repeating = false;
        throw;
    }
    m_repeating = false;
}

void CadViewCore::ReplayMouseMove()
{
    m_host.ReplayMouseMove();
}

// CurrentStep passes this result on to the snap search as lineDrawing.
int CadViewCore::IsLineDrawingStep() const
{
    switch (m_state.step) {
    case 4:
    case 115:
    case 417:
    case 419:
    case 421:
    case 423: return 1;
    default: return 0;
    }
}

CUndoStep* CadViewCore::GetCurrentUndoRecord()
{
    CCadDrawing* d = m_host.GetDrawing();
    return d ? d->GetCurrentStep() : nullptr;
}

void CadViewCore::SaveUndo(int messageId, int captionId, int print)
{
    SaveUndoText(LoadString(messageId), LoadString(captionId), print);
}

void CadViewCore::SaveUndoText(const std::string& message, const std::string& caption, int print)
{
    CCadDrawing* d = m_host.GetDrawing();
    // A script that folds its commands into one undo step leaves the change in the open step; just
    // the message below is still printed.
    if (d && !(m_script.running && FullUndoScript())) {
        d->PushUndo();
        d->GetUndoHistory().SetCaption(caption);
        m_host.SetModified();
    }
    if (print)
        Print(message);
}

int CadViewCore::InsertPreviewCurve(const std::string& message, const std::string& caption, int withUndo, int print)
{
    CCadDrawing* d = m_host.GetDrawing();
    CQVKCurves* curves = GetCurves();
    if (!d || !curves)
        return 0;
    // A preview without a path means that the command could not build its curve.
    if (!CurvaDin1.path) {
        Print(kImpossibleToGenerate);
        return 0;
    }
    if (!CheckLayerStates(std::string()))
        return 0;
    curves->SetAllGeometryChanged(false);
    CDrawingCommit commit(*d);
    if (!commit.Add(CurvaDin1, CDrawingCommit::kCurrentLayer)) {
        Print(kImpossibleToGenerate);
        return 0;  // the commit reverts
    }
    if (withUndo && print) {
        PushCommit(commit, message, caption);
        return 1;
    }
    // PushCommit prints the text it is given, so a silent insert passes an empty one.
    if (withUndo) {
        PushCommit(commit, std::string(), caption);
        return 1;
    }
    // The entity stays in the step being recorded, for the caller to close.
    commit.Keep();
    if (print)
        Print(message);
    // PushCommit clears the previews itself; this branch does not go through it.
    ClearDynamicElements();
    return 1;
}

int CadViewCore::InsertPreviewCurveById(int messageId, int captionId, int withUndo, int print)
{
    return InsertPreviewCurve(LoadString(messageId), LoadString(captionId), withUndo, print);
}

// Spreads the edit over the view's preview objects. With three added curves and one guide,
// CurvaDin1 shows the first curve, CurvaDin2 the guide, CurvaDin3 is cleared and movePreview1
// takes the other two curves. Modified records and copies go to movePreview1 as well. At most two
// guides are shown.
void CadViewCore::ShowEdit(const StagedEdit& edit)
{
    const std::vector<std::unique_ptr<CCurve>>& added = edit.Added();
    if (added.empty()) {
        CurvaDin1.Clear(false, false);
    } else {
        // The rubber band keeps the style of new entities.
        CCurve style;
        style.CopyStyle(CurvaDin1);
        CurvaDin1.Copy(*added.front());
        CurvaDin1.CopyStyle(style);
    }
    CCurve* guides[] = {&CurvaDin2, &CurvaDin3};
    for (std::size_t i = 0; i < 2; ++i) {
        if (i < edit.Guides().size())
            guides[i]->Copy(*edit.Guides()[i]);
        else
            guides[i]->Clear(false, false);
    }
    // Emptied first, because this runs again for each cursor move and the curves of the last one
    // would pile up.
    movePreview1.RemoveAllCurves();
    for (std::size_t i = 1; i < added.size(); ++i)
        movePreview1.InsertCurveCopy(added[i].get(), nullptr, CDrawingCommit::kKeepLayer);
    for (const auto& [id, record] : edit.Modified())
        movePreview1.InsertCurveCopy(record.get(), nullptr, CDrawingCommit::kKeepLayer);
    for (const std::unique_ptr<CCurve>& copy : edit.Copies())
        movePreview1.InsertCurveCopy(copy.get(), nullptr, CDrawingCommit::kKeepLayer);
}

bool CadViewCore::CommitEdit(const StagedEdit& edit, const std::string& message, const std::string& caption,
                             bool checkLayers)
{
    CCadDrawing* d = m_host.GetDrawing();
    if (!d || !GetCurves())
        return false;
    CDrawingCommit commit(*d);
    // StageEdit has already told the user why it failed, so there is nothing to print here.
    if (!StageEdit(edit, commit, checkLayers))
        return false;
    PushCommit(commit, message, caption);
    return true;
}

// Fills a commit but does not close it, so a caller may stage more into the same undo step. On
// false the reason is printed, by this function or left to the layer check, and the caller must
// not push the commit.
bool CadViewCore::StageEdit(const StagedEdit& edit, CDrawingCommit& commit, bool checkLayers)
{
    if (!GetCurves())
        return false;
    if (!edit.HasChanges()) {
        Print(kImpossibleToGenerate);
        return false;
    }
    // Checked before anything is staged, so a refusal has nothing to take back.
    if (checkLayers && !CheckLayerStates(std::string()))
        return false;
    GetCurves()->SetAllGeometryChanged(false);
    // CurvaDin1 goes along because it carries the style of new entities. An edit that could be
    // staged only in part is reverted at once, so no half of it stays in the drawing.
    if (!edit.StageInto(commit, CurvaDin1)) {
        commit.Revert();
        Print(kImpossibleToGenerate);
        return false;
    }
    return true;
}

void CadViewCore::PushCommit(CDrawingCommit& commit, const std::string& message, const std::string& caption)
{
    // Called first, while the undo step is still open.
    m_host.BeforeCommitCloses();
    // A script that folds its commands into one undo step keeps adding to it.
    if (m_script.running && FullUndoScript()) {
        commit.Keep();
    } else {
        commit.Push(caption);
        m_host.SetModified();
    }
    Print(message);
    // The preview goes once the real entities are in the drawing, or both would be shown.
    ClearDynamicElements();
}

int CadViewCore::InsertPasteBuffer(const std::string& message, const std::string& caption)
{
    CCadDrawing* d = m_host.GetDrawing();
    CQVKCurves* curves = GetCurves();
    // What the drawing file could not hold is left out, with a message.
    pasteBuffer.RemoveUnstorableFrom(0);
    if (!d || !curves || pasteBuffer.GetSize() == 0) {
        PrintString(IDS_ACTION_NOT_COMPLETED);
        return 0;
    }
    curves->SetAllGeometryChanged(false);
    // The pasted objects enter the drawing unselected.
    pasteBuffer.SelectAll(false, 0);
    CDrawingCommit commit(*d);
    {
        // The braces end the reading scope before PushCommit closes the step. The commit is opened
        // ahead of the append, so that the new curves belong to it.
        CCadDrawing::ReadScope reading(*d);
        curves->AppendCurves(pasteBuffer, false, nullptr, false);
    }
    PushCommit(commit, message, caption);
    RefreshView(false);
    return 1;
}

int CadViewCore::InsertPasteBufferById(int messageId, int captionId)
{
    return InsertPasteBuffer(LoadString(messageId), LoadString(captionId));
}

void CadViewCore::RefreshView(bool force)
{
    m_host.RefreshView(force);
}

void CadViewCore::ZoomExtents()
{
    // The view already shows the extents; atExtents is set again at the end of a successful zoom.
    if (m_state.atExtents)
        return;
    CCadDrawing* d = m_host.GetDrawing();
    if (!d)
        return;
    CRect2D extents;
    d->GetExtents(extents);
    if (const std::optional<CRect2D> list = m_host.GetDrawingListExtents()) {
        // Union writes its result into extents, so its own old value is passed as a copy.
        const CRect2D own = extents;
        extents.Union(own, *list);
    }
    int w = 0;
    int h = 0;
    m_host.GetClientSize(w, h);
    m_host.ZoomToRect(FitRectToPage(extents, w - 5, h - 5));
    m_state.atExtents = 1;
    RefreshView(false);
}

int CadViewCore::StepBack()
{
    return m_history.StepBack(*m_historyBridge);
}

void CadViewCore::ClearSnapCandidates()
{
    if (CQVKCurves* snap = m_host.GetSnapCollection()) {
        snap->GetSnapCandidates().RemoveAll();
        snap->GetSnapCandidates().RemoveParallel();
    }
}

void CadViewCore::StartPickValue(int mode, const CPoint2D& first)
{
    m_values->StartPickValue(mode, first);
}

// --- the value prompts' port ---------------------------------------------------------------------

void CadViewCore::AskOverRunningCommand(int32_t commandId, int32_t step, const std::string& prompt)
{
    // The running command must be saved before the new id and step overwrite its state. At idle
    // with nothing worth saving the prompt simply becomes the running command, and EndPrompt then
    // resets instead of resuming.
    SaveInterruptedCommand();
    m_state.commandId = commandId;
    SetStepPromptText(step, prompt, 0);
}

void CadViewCore::AskSecondPoint(const CPoint2D& first, int32_t step, const std::string& prompt)
{
    // Set before the step is entered, so that the history records the first point with it.
    m_state.pickedPoint = first;
    SetStepPromptText(step, prompt, 0);
    // SetStep chooses a selection state of its own, so this one has to be written after it.
    m_state.selectionState = SelectionState::PressRelative;
}

void CadViewCore::ShowPointPair(const CPoint2D& first, const CPoint2D& second)
{
    CurvaDin1.MakeSegment(first, second, CurveKind::Line);
}

void CadViewCore::EndPrompt(bool restorePoints, bool pointGiven)
{
    // Lasts in a resumed command just when restorePoints is false; otherwise the resume puts the
    // saved value back over it.
    if (pointGiven)
        m_state.pointGiven = 1;
    m_script.EndWait();
    if (m_state.interrupted)
        ResumeInterruptedCommand(restorePoints ? 1 : 0);
    else
        ResetCommand(0, 1, 0, 0);
}

void CadViewCore::EndSwitchPrompt()
{
    if (m_state.interrupted)
        ResumeInterruptedCommand(1);
    else
        ResetCommand(0, 1, 0, 1);
    RefreshView(false);
    m_host.RefreshStatusBar();
}

void CadViewCore::TypeValueAt(int32_t returnStep, const CPoint2D& point, double value)
{
    // Goes back to the asking step without SetStep, so no second record is made and its prompt is
    // not printed again.
    m_state.step = returnStep;
    ClearRubberBands();
    m_host.RedrawNow();
    m_state.pickedPoint = point;
    // The measured value is fed in as text, so the step treats it just like one typed by the user.
    DispatchTypedInput(FormatText("%lf", {MessageArg{value}}));
}

void CadViewCore::RefuseEntry(const std::string& message)
{
    if (!message.empty())
        Print(message);
    ReprintPrompt();
}

double CadViewCore::UnitTolerance()
{
    // A tolerance option of 0 still gives kMinLength, so comparisons keep some slack.
    return std::max(Options().TollUnits, geometry_tol::kMinLength);
}

void CadViewCore::RecoverFromException(const std::string& place, const std::string& what)
{
    // The one handler of caught faults logs them and tells the user.
    HandleCaughtException(place, std::string_view(what));
    ClearDynamicElements();
    // Take back what the failed action changed: the drawing is as before it.
    if (CCadDrawing* d = m_host.GetDrawing()) {
        CQVKCurves* curves = d->GetCurves();
        CUndoStep* step = d->GetCurrentStep();
        // A removal the fault broke off must not keep the collection waiting.
        if (curves)
            curves->busy = 0;
        if (curves && step) {
            // A fault during the revert is just logged, so that the undo step and the command are
            // still reset below.
            try {
                // The step is closed before it is undone. A step that recorded no action or just
                // new entities skips this, since the sweep below removes those by id: with startId
                // 40, entities 41 and 42 go and 40 stays. It runs from the end because a removal
                // shifts the later indices.
                if (step->action != UndoAction::None && step->action != UndoAction::Created) {
                    step->Close(*curves);
                    step->Undo(*curves, false);
                }
                // What the action added goes too, whatever kind of step it recorded.
                for (int i = curves->GetSize() - 1; i >= 0; --i)
                    if (curves->GetAt(i)->id > step->startId)
                        curves->RemoveCurveAt(i);
            } catch (const std::exception& e) {
                m_host.AddLogLine(place + " - revert failed: " + e.what());
            } catch (...) {
                m_host.AddLogLine(place + " - revert failed");
            }
        }
        d->ResetUndoStep();
    }
    // Cleared so that ResetCommand goes to idle and does not resume a command whose state the
    // fault may have left half changed.
    m_state.interrupted = false;
    ResetCommand(1, 1, 0, 1);
}

// --- keywords -----------------------------------------------------------------------------------

void CadViewCore::SelectFirstFor(const std::string& keyword, const std::string& prompt)
{
    // Puts a command off until objects are selected. Its id moves to pendingCommandId and the view
    // waits at step 0 with selecting on. An empty Enter then turns resumeStep into the current
    // step, and RunBuiltInStep starts the keyword anew, this time with a selection.
    m_state.pendingKeyword = keyword;
    m_state.pendingCommandId = m_state.commandId;
    m_state.commandId = 0;
    m_state.runningKeyword = keyword;
    SetStepPromptText(0, prompt, 1);
    m_state.resumeStep = kStepSelectionFirst;
    if (CQVKCurves* c = GetCurves())
        c->ReselectWithMode(0);
}

void CadViewCore::SelectFirstForId(const std::string& keyword, int promptId)
{
    SelectFirstFor(keyword, LoadString(promptId));
}

void CadViewCore::StartTrackPoint()
{
    // At idle there is no command to come back to, so nothing is saved.
    if (m_state.commandId != 0)
        SaveInterruptedCommand();
    // DispatchClick restores the snap modes when the track point is given.
    m_switches.SuspendSnapModes();
    m_host.RedrawNow();
    m_state.commandId = kCmdTrack;
    SetStepPromptText(kStepTrackPoint, "Specify temporary Track point: ", 0);
}

// Starts the command of a keyword. The result is 0 when the registry does not know it or its
// command did not handle it, and 1 otherwise, also after a caught fault, since the view has then
// been reset and the entry must not be tried further.
int CadViewCore::ParseCommand(const std::string& keyword, int echo)
{
    m_host.AddLogLine(keyword);
    // When Enter repeats a command the user typed no word, so the keyword is written into the pane
    // for them.
    if (echo && keyword != m_state.pendingKeyword && m_state.commandId == 0)
        m_pane.InsertInputText(keyword, kLineLimit);
    // While a command waits for its selection, other keywords may be used to make that selection,
    // and the waiting one must survive them.
    if (m_state.resumeStep != kStepSelectionFirst)
        m_state.pendingKeyword.clear();
    try {
        // Keywords with this prefix belong to script commands and are looked up in the script
        // table, not in the registry.
        if (keyword.size() >= 2 && keyword.compare(0, 2, "M_") == 0) {
            RunUserCommand(keyword);
            m_state.lastKeyword = keyword;
            return 1;
        }
        const int result = StartRegistered(keyword);
        if (result == 0)
            return 0;
        // A negative result counts as handled, but Enter goes on repeating the command before it.
        if (result > 0)
            m_state.lastKeyword = keyword;
        return 1;
    } catch (const std::exception& e) {
        RecoverFromException("CViewCad::ParseCommand - " + keyword, e.what());
        return 1;
    } catch (...) {
        RecoverFromException("CViewCad::ParseCommand - " + keyword, kUnknownError);
        return 1;
    }
}

namespace {
// A local static is built at its first use, so the port may be set during program start. It stays
// empty until SetScriptRunPort is called, which RunUserCommand checks.
ScriptRunPort& ScriptRunner()
{
    static ScriptRunPort port;
    return port;
}
}  // namespace

void SetScriptRunPort(ScriptRunPort port)
{
    ScriptRunner() = std::move(port);
}

void CadViewCore::RunUserCommand(const std::string& keyword)
{
    std::string scriptFile, function;
    int language = 0;
    // An unknown command leaves the running one as it is; the reset comes only after a match.
    if (GetScriptCommandTable().Find(keyword, &scriptFile, &function, &language) < 0) {
        Print(FormatText("Unknown user command \"%s\"", {MessageArg{keyword}}));
        return;
    }
    ResetCommand(1, 1, 0, 1);
    if (!ScriptRunner()) {
        Print("Scripts are not available");
        return;
    }
    ScriptRunner()(*this, keyword, scriptFile, function, language);
}

// Makes a new object for the start and puts it in m_running once Start returns. Until then
// RunningCommand still looks at the previous object, so a Start must not count on finding itself
// there. The object is installed whatever the result, but counts as running only while the state
// holds its id.
int CadViewCore::StartRegistered(const std::string& keyword)
{
    const CommandEntry* entry = m_commands->Find(keyword);
    if (!entry)
        return 0;
    // What the command draws takes the colour chosen since the last one.
    if (const std::optional<int16_t> colour = m_host.GetCurrentColour())
        CurvaDin1.color = *colour;
    RunningObject started{entry->make(), entry->row.commandId};
    CadCommand& command = *started.command;
    // Cleared before Start, so that a true value afterwards can come just from this start.
    m_objectInstalled = false;
    const int result = command.Start(*this, keyword, entry->row);
    if (m_objectInstalled) {
        // The command handed its steps to another object: that one runs.
        m_objectInstalled = false;
        // The starter gets a slot of its own, because m_retired may hold the object that was
        // replaced during Start.
        m_retiredStarter = std::move(started.command);
        return result;
    }
    // The newest command object runs; the one it replaces lives until the next
    // replacement, as one of its handlers may have started this one.
    m_retired = std::move(m_running);
    m_running = std::move(started);
    return result;
}

void CadViewCore::EnterStarterStep(const KeywordStarter& row, const std::string& prompt, CommandStepKind kind)
{
    // The prompt arrives with its default filled in, so the history gets the starter's prompt id
    // instead, from which a step back can load the text again.
    const CommandEntry* entry = m_commands->Find(row.keyword);
    const int id = entry ? m_commands->StarterPromptId(*entry) : 0;
    const CPoint2D& picked = m_state.pickedPoint;
    const CPoint2D& last = m_state.lastPoint;
    switch (kind) {
    case CommandStepKind::IntDefault: m_history.PushIntDefaultStep(row.firstStep, id, picked, last); break;
    case CommandStepKind::TextDefault: m_history.PushTextDefaultStep(row.firstStep, id, picked, last); break;
    // Any kind other than the two above is recorded as a real default.
    default: m_history.PushRealDefaultStep(row.firstStep, id, picked, last); break;
    }
    SetStep(row.firstStep, prompt, row.selecting);
}

void CadViewCore::SelectAllOfCurrentLayer()
{
    CQVKCurves* c = GetCurves();
    CLayerTable* layers = c ? c->GetLayerTable() : nullptr;
    if (!layers)
        return;
    // The layer table came from c, so c is not null here.
    c->SelectByLayer(static_cast<int16_t>(layers->GetCurrentLayer()), true, 1);
    Print(FormatInt("Selected %i objects", c->CountSelected()));
}

void CadViewCore::ToggleObjectSnap(const std::string& keyword)
{
    if (!m_switches.ToggleByKeyword(keyword))
        return;
    // Candidates found under the old switches no longer apply.
    if (CQVKCurves* snap = m_host.GetSnapCollection())
        snap->GetSnapCandidates().RemoveAll();
    m_host.RefreshStatusBar();
}

// --- typed input ----------------------------------------------------------------------------------

int CadViewCore::RunCommandString(const std::string& text)
{
    // An empty text is a plain Enter and needs no line to type on.
    if (!text.empty())
        OpenInputLine(m_pane, m_state.currentPrompt);
    m_pane.InsertInputText(text, kLineLimit);
    return RunCommandLine();
}

int CadViewCore::RunCommandLine()
{
    m_pane.NewLine();
    return InterpretaComandoUtente(m_pane.GetInputText());
}

int CadViewCore::InterpretaComandoUtente(const std::string& entry)
{
    try {
        if (entry.empty()) {
            // Enter ends a pause in which the user selected objects: the parked id and step become
            // current again before the empty token is dispatched, so it reaches the command that
            // was waiting.
            if (m_state.resumeCommandId != 0 && m_state.commandId == 0) {
                m_state.commandId = m_state.resumeCommandId;
                m_state.resumeCommandId = 0;
            }
            if (m_state.resumeStep != 0 && m_state.step == 0) {
                m_state.step = m_state.resumeStep;
                m_state.resumeStep = 0;
            }
            return DispatchTypedInput(std::string());
        }
        // The answer to a text prompt may hold spaces, so the whole line is passed as one token.
        if (!m_pane.IsMultiToken()) {
            DispatchTypedInput(entry);
            return 1;
        }
        std::size_t pos = 0;
        // "0,0 10,5 ENTER" gives two points and then an empty token. Two spaces in a row also give
        // an empty token, which acts as Enter, but a single space at the end gives none because
        // pos has then reached the end.
        while (pos < entry.size()) {
            std::size_t end = entry.find_first_of(" \r\n", pos);
            if (end == std::string::npos)
                end = entry.size();
            std::string token = entry.substr(pos, end - pos);
            pos = end < entry.size() ? end + 1 : end;
            const bool more = pos < entry.size();
            if (token == "ENTER") {
                // At idle an Enter would start the last command again, so here the word ends the
                // entry instead.
                if (m_state.commandId == 0)
                    break;
                token.clear();
            } else if (token == "ESC") {
                CancelCommand(1);
                break;
            }
            // Prompts stay silent while tokens remain, so just the prompt after the last one is
            // shown.
            m_pane.MutePrompts(more);
            // A result of 0 drops the tokens that are left.
            if (!DispatchTypedInput(token))
                break;
        }
        m_pane.MutePrompts(false);
        return 1;
    } catch (const std::exception& e) {
        // Without this the pane would stay mute after a fault. It comes before the recovery, which
        // prints.
        m_pane.MutePrompts(false);
        RecoverFromException("CViewCad::InterpretaComandoUtente - " + entry, e.what());
        return 1;
    } catch (...) {
        m_pane.MutePrompts(false);
        RecoverFromException("CViewCad::InterpretaComandoUtente - " + entry, kUnknownError);
        return 1;
    }
}

bool CadViewCore::ServeTransparent(const std::string& token)
{
    // These two helpers stand in for a point, so they make no sense while objects are being
    // selected. The result is true because the token has been dealt with and must not be tried as
    // anything else.
    if (token == "FROM" || token == "M2P") {
        if (m_state.selectionState == SelectionState::Selecting) {
            Print("Invalid command.... (you must be in editing mode to use it)");
            ResetCommand(0, 1, 0, 1);
            return true;
        }
        // The registered helper takes it from here.
    }
    const CommandEntry* entry = m_commands->Find(token);
    if (!entry)
        return false;
    // A new object is made just to ask it; if it refuses, it is discarded and the running command
    // stays untouched.
    RunningObject started{entry->make(), entry->row.commandId};
    if (!started.command->StartTransparent(*this, token))
        return false;
    // A transparent command with steps of its own runs until it ends.
    if (started.commandId != 0 && m_state.commandId == started.commandId) {
        m_retired = std::move(m_running);
        m_running = std::move(started);
    }
    return true;
}

int CadViewCore::DispatchTypedInput(const std::string& typed)
{
    try {
        std::string token = typed;
        // An alias stands for a command; a text typed as the answer to a
        // prompt for text (a text's content, a script's question) stays as typed.
        const bool textAnswer = !m_pane.IsMultiToken() || m_state.step == ValuePrompts::kStepText;
        // Inside a command, an entry of one or two characters may be an option word, so it is
        // looked up just at idle. Three or more characters are looked up in both cases.
        if (!textAnswer && !token.empty() && (token.size() > 2 || m_state.commandId == 0)) {
            auto it = m_aliasSource->find(token);
            if (it != m_aliasSource->end())
                token = it->second;
        }
        // Not during an interruption, since just one command can be saved and a helper started
        // over a helper would have no place to return to.
        if (!m_state.interrupted && m_state.commandId != 0 && !token.empty() && ServeTransparent(token))
            return 1;
        // A command paused for a selection has its id in resumeCommandId instead of the state, so
        // RunningCommand does not find it. Its option words are offered to it here.
        if (m_state.step == 0 && m_state.resumeCommandId != 0 && m_running.command &&
            m_running.commandId == m_state.resumeCommandId && !token.empty() &&
            m_running.command->IsOption(*this, token) && m_running.command->OnOption(*this, token))
            return 1;

        bool consumed = false;
        // Steps below 5 skip the value handlers, so what is typed there goes straight to the
        // coordinate parse.
        if (m_state.step >= 5)
            consumed = RunBuiltInStep(token);
        // An empty token passes through here too; OnEnter gets it only when OnValue or OnOption
        // did not use it.
        if (!consumed && m_state.step >= 5) {
            if (CadCommand* running = RunningCommand())
                consumed =
                    running->IsOption(*this, token) ? running->OnOption(*this, token) : running->OnValue(*this, token);
        }
        if (consumed) {
            m_host.AddLogLine(token);
        } else if (!token.empty()) {
            double x = m_state.cursorPoint.x;
            double y = m_state.cursorPoint.y;
            // A coordinate is tried before a keyword, so an entry that reads as a point does not
            // start a command.
            switch (ParseCoordinate(token, x, y)) {
            case TypedPoint::Point:
                // A point the drawing file could not hold never enters the command.
                if (RefuseBeyondRange(CPoint2D(x, y), token))
                    ReprintPrompt();
                else
                    PlaceTypedPoint(x, y);
                consumed = true;
                break;
            case TypedPoint::Refused:
                Print("Invalid point: " + token);
                ReprintPrompt();
                consumed = true;
                break;
            case TypedPoint::NotAPoint: break;
            }
        }
        bool afterEnter = false;
        if (!consumed) {
            if (!token.empty()) {
                // An entry that no step used is tried as a new command, even while another one
                // runs.
                if (ParseCommand(token, 0) != 0) {
                    consumed = true;
                } else {
                    // With text in the token this just logs the entry and prints the prompt again.
                    EnterPressed(token);
                    afterEnter = true;
                }
            } else if (m_state.commandId == 0 && !m_state.lastKeyword.empty() && m_state.step == 0) {
                // Enter at idle repeats the last command; the 1 asks for its keyword to be echoed.
                consumed = ParseCommand(m_state.lastKeyword, 1) != 0;
                if (!consumed) {
                    EnterPressed(token);
                    afterEnter = true;
                }
            } else {
                EnterPressed(token);
                afterEnter = true;
            }
        }
        (void)afterEnter;  // the reference-point marker lives with the pointer routing
        // The step may have changed while the mouse stood still, so the last move is played again
        // to draw the preview that fits it.
        ReplayMouseMove();
        return consumed ? 1 : 0;
    } catch (const std::exception& e) {
        RecoverFromException("CViewCad::DispatchTypedInput", e.what());
        return 1;
    } catch (...) {
        RecoverFromException("CViewCad::DispatchTypedInput", kUnknownError);
        return 1;
    }
}

void CadViewCore::ClickAndFollow(const CPoint2D& point)
{
    // The step's handler sees the previous points; what it leaves stays.
    const CPoint2D lastBefore = m_state.lastPoint;
    DispatchClick(point);
    // If the last point was (0,0) and the handler leaves it there, a click at (10,5) makes it
    // (10,5). If the handler sets another point, that one stays, and so does a base taken from a
    // grip.
    if (!Pointer().baseFromGrip && m_state.lastPoint.x == lastBefore.x && m_state.lastPoint.y == lastBefore.y)
        m_state.lastPoint = point;
}

void CadViewCore::PlaceTypedPoint(double x, double y)
{
    CPoint2D p(x, y);
    m_state.cursorPoint = p;
    Pointer().pressPoint = p;
    // A typed point goes the way of a real press: armed, moved to, then clicked.
    ArmLeftPress();
    // The move comes before the click so that the preview and the step's base point are already at
    // the typed point when the command gets it.
    MouseMove(p);
    const int32_t id = m_state.commandId;
    if ((id == GestureId::SelectionWindow || id == GestureId::ZoomWindow) && m_state.step != 0) {
        // A window's corners come typed as well as clicked: the window gesture
        // takes them, as it takes the clicks, and the steps of no command do.
        if (!m_state.interrupted)
            m_state.pickedPoint = p;
        m_state.lastPoint = p;
        m_pointerControl.GestureFrame(p, m_host.WorldToDevice(p), 0, 0, id);
        // DispatchClick disarms the press in the other branch; the gesture path has to do it here.
        DisarmLeftPress();
    } else {
        ClickAndFollow(p);
    }
    const std::string& t = m_pane.GetText();
    // Text that ends in a line break has no open prompt, so the command prompt is put back for the
    // next entry.
    if (!t.empty() && t.back() == '\n')
        m_pane.RestoreCommandPrompt();
}

void CadViewCore::EnterPressed(const std::string& token)
{
    m_host.AddLogLine("ENTER");
    if (!token.empty()) {
        ReprintPrompt();
        return;
    }
    if (CadCommand* running = RunningCommand(); running && running->OnEnter(*this))
        return;
    // Nothing used the Enter, so the step stays and its prompt is shown again.
    ReprintPrompt();
}

double CadViewCore::UnitFactor() const
{
    CQVKCurves* c = GetCurves();
    // Without a drawing, or with a factor of zero or less, the result is 1, so callers may divide
    // by it.
    return c && c->unitFactor > 0.0 ? c->unitFactor : 1.0;
}

void CadViewCore::OnChar(char32_t key, bool caretAtEnd)
{
    if (key == U'\b') {
        m_pane.Backspace(caretAtEnd);
        return;
    }
    if (key == U'\r' || key == U'\n') {
        RunCommandLine();
        return;
    }
    if (key == 27) {
        // Escape stops the script as well as the command it is running.
        m_script.Stop();
        CancelCommand(1);
        return;
    }
    // Other control characters do not enter the text.
    if (key < 32)
        return;
    // UTF-8 of one character, typed at the end of the pane.
    std::string bytes;
    AppendUtf8(bytes, static_cast<char32_t>(key));
    OpenInputLine(m_pane, m_state.currentPrompt);
    m_pane.OnTextEdited(m_pane.GetText() + bytes, false);
}

// --- built-in steps --------------------------------------------------------------------------------

bool CadViewCore::RunBuiltInStep(const std::string& token)
{
    if (m_values->Answer(token))
        return true;
    CadCommandState& s = m_state;
    switch (s.step) {
    case kStepSelectionFirst: {
        // A copy is needed: ParseCommand takes the keyword by reference and clears pendingKeyword,
        // which would empty it in the middle of the start.
        const std::string keyword = s.pendingKeyword;
        // Cleared first, so that the command starts from step 0 and this step is not served twice.
        s.step = 0;
        if (keyword.empty())
            ResetCommand(0, 1, 0, 1);
        else
            ParseCommand(keyword, 0);
        return true;
    }
    default: return false;
    }
}

// --- pointer --------------------------------------------------------------------------------------

void CadViewCore::MouseMove(const CPoint2D& point)
{
    m_state.cursorPoint = point;
    // A value prompt that draws its own preview uses up the move.
    if (m_values->Move(point))
        return;
    CadCommand* running = RunningCommand();
    // Set before OnMove, whose preview may read lastPoint.
    SetStepBasePoint(point);
    if (running) {
        try {
            // Commands without a preview of their own fall back on a plain line, at the steps
            // listed for it.
            if (!running->OnMove(*this, point))
                SharedRubberBand(point);
        } catch (const std::exception& e) {
            RecoverFromException("CViewCad::OnMouseMove", e.what());
        } catch (...) {
            RecoverFromException("CViewCad::OnMouseMove", kUnknownError);
        }
    }
}

void CadViewCore::SetStepBasePoint(const CPoint2D& cursor)
{
    CadCommandState& s = m_state;
    switch (s.step) {
    // With the cursor at (3,7) the base becomes (10000000003,7), level with the cursor, so the
    // direction between them is horizontal.
    case kStepThroughHorizontal: s.lastPoint = CPoint2D(cursor.x + kFarAlong, cursor.y); break;
    case kStepThroughVertical: s.lastPoint = CPoint2D(cursor.x, cursor.y + kFarAlong); break;
    case kStepThroughAtAngle: {
        // The angle is in radians, as std::cos takes it; half of pi puts the base straight above
        // the cursor.
        const double a = Defaults().constructionAngle;
        s.lastPoint = CPoint2D(cursor.x + kFarAlong * std::cos(a), cursor.y + kFarAlong * std::sin(a));
        break;
    }
    case kStepBisectEnd:
    case kStepThroughReference:
        // Here just the command knows the direction. If none runs or it gives no point, the last
        // point stays.
        if (const CadCommand* running = RunningCommand())
            if (const auto base = running->StepBasePoint(*this, cursor))
                s.lastPoint = *base;
        break;
    default: break;
    }
}

bool CadViewCore::SharedRubberBand(const CPoint2D& cursor)
{
    if (std::find(std::begin(kRubberBandSteps), std::end(kRubberBandSteps), m_state.step) == std::end(kRubberBandSteps))
        return false;
    CurvaDin1.MakeSegment(m_state.pickedPoint, cursor, CurveKind::Line);
    return true;
}

SnapStep CadViewCore::CurrentStep() const
{
    // Filled by value, so the snap code works with the step as it was at the call even if the
    // state changes meanwhile.
    SnapStep step;
    step.pointExpected = m_state.pointExpected != 0;
    step.pointGiven = m_state.pointGiven != 0;
    step.selectionState = m_state.selectionState;
    step.commandId = m_state.commandId;
    step.step = m_state.step;
    step.lineDrawing = IsLineDrawingStep() != 0;
    step.lastPoint = m_state.lastPoint;
    step.pickedPoint = m_state.pickedPoint;
    step.cursorPoint = m_state.cursorPoint;
    step.lastClicked = Pointer().lastClicked;
    step.bandKind = CurvaDin1.GetKind();
    step.lastSegmentDirection = Pointer().lastSegmentDirection;
    return step;
}

const COpzioni& CadViewCore::SnapOptions() const
{
    return m_options ? *m_options : GetOptions();
}

int32_t CadViewCore::CaptureBoxPixels() const
{
    // Unlike SnapOptions, this falls back on the built-in value of a fresh COpzioni and not on the
    // shared options.
    return m_options ? m_options->PickBoxSizePixel : COpzioni().PickBoxSizePixel;
}

const CSelectedGripArray* CadViewCore::VertexTargets() const
{
    const PointerInput& p = Pointer();
    // The result points into the pointer state and is not the caller's to delete; null means that
    // no vertices are being stretched or picked.
    return p.stretchSelection || p.vertexPicking ? &p.pickedVertices : nullptr;
}

void CadViewCore::SearchForOSnap()
{
    // When the search reports a hit, the hovered object gives way to it.
    if (m_snap.Search()) {
        Pointer().hover.RemoveAllCurves();
        Pointer().hoverId = 0;
    }
}

void CadViewCore::StartVertexStretch(const CPoint2D& cursor)
{
    CQVKCurves* curves = GetCurves();
    stretchCollection.RemoveAllCurves();
    int32_t lastId = 0;
    const CSelectedGripArray& vertices = Pointer().pickedVertices;
    // The loop condition also covers a missing drawing: the collection is then left empty.
    for (int i = 0; curves && i < vertices.GetSize(); ++i) {
        const int32_t id = vertices.GetAt(i)->entityId;
        // An entity with several picked vertices is copied once: ids 7, 7, 9 give copies of 7 and
        // 9. This relies on the vertices of one entity standing next to each other.
        if (id == lastId)
            continue;
        lastId = id;
        // The copies keep their ids, so they can be matched with the originals. An id that is no
        // longer in the drawing is passed over.
        if (const CCurve* c = curves->FindCurveById(id))
            stretchCollection.AppendCurveKeepId(c);
    }
    // Entered through SetStep directly, so the history gets no record of it.
    SetStep(kStepVertexStretch, kStretchPrompt, 0);
    // The stretch's steps run as a command object under the gesture's id.
    m_retired = std::move(m_running);
    // RunningCommand returns this object only while the state holds the same gesture id, which is
    // not set here.
    m_running = RunningObject{MakeVertexStretch(cursor), GestureId::VertexStretch};
}

void CadViewCore::DispatchClick(const CPoint2D& point)
{
    CadCommandState& s = m_state;
    // A pick far out in a view zoomed beyond the range is refused as a typed point is.
    if (RefuseBeyondRange(point, FormatText("%.17g,%.17g", {MessageArg{point.x}, MessageArg{point.y}}))) {
        // The press ends here as well, or a refused click would leave it armed.
        Pointer().leftPressArmed = 0;
        ReprintPrompt();
        return;
    }
    s.clickPoint = point;
    s.cursorPoint = point;
    try {
        // Read before Click, which may change the step.
        const bool pickValue = s.step == ValuePrompts::kStepPickValue;
        if (m_values->Click(point)) {
            if (pickValue) {
                Pointer().leftPressArmed = 0;
                // Returns before pickedPoint is overwritten below, so the point that the value
                // prompt left there stays.
                return;
            }
        } else {
            switch (s.step) {
            case kStepTrackPoint:
                // The reset brings back the interrupted command with its saved points, so the
                // track point has to be written after it. NextPoint then lets the following entry
                // be relative to that point.
                ResetCommand(0, 1, 0, 1);
                m_switches.RestoreSnapModes();
                s.lastPoint = point;
                s.selectionState = SelectionState::NextPoint;
                break;
            default: {
                // Set even when no command runs, and before OnPoint so that the handler sees it.
                s.pointGiven = 1;
                if (CadCommand* running = RunningCommand(); s.step != 0 && running)
                    running->OnPoint(*this, point);
                break;
            }
            }
        }
        // Written after the handler, which still needs the previous pick. A click given to an
        // interrupting command leaves the waiting command's pick alone.
        if (!s.interrupted)
            s.pickedPoint = point;
    } catch (const std::exception& e) {
        RecoverFromException("CViewCad::DispatchClick", e.what());
    } catch (...) {
        RecoverFromException("CViewCad::DispatchClick", kUnknownError);
    }
    // Reached after a caught fault too, so the press does not stay armed.
    Pointer().leftPressArmed = 0;
}

// --- value prompts -----------------------------------------------------------------------------------
