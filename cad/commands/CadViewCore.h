#pragma once
// The command engine of one CAD view, with no window: the running command's
// state and steps, the command keywords, typed input and the text of the
// command-line pane. The window that shows the drawing (or a test) implements
// ICadViewHost and forwards keys and typed lines here, its mouse messages to
// the engine's PointerController; the engine reaches the drawing, the repaint
// and the zoom only through it. The snapping, the tooltip, the pointer, the
// typed values and the layer rules are classes of their own that the engine
// owns; each reaches back through a port of its own.
//
// Every interactive command is a small state machine: a command id says which
// command runs, a step number where it stands, and the prompt on the command
// line what the user is to enter next. The commands are objects registered by
// their keywords (CommandRegistry, one folder per family under cad/commands);
// the engine starts them and hands the running one its input, in the one
// order DispatchTypedInput writes down. What a command needs of the window
// beyond the drawing (its dialogs, its combos) it asks through ICadViewHost.

#include "cad/commands/CadViewHost.h"
#include "cad/commands/CCommandStepHistory.h"
#include "cad/commands/CommandDefaults.h"
#include "cad/commands/CommandPane.h"
#include "cad/commands/CommandState.h"
#include "cad/commands/EditingTooltip.h"
#include "cad/commands/LayerChecks.h"
#include "cad/commands/PointerController.h"
#include "cad/commands/ScriptSession.h"
#include "cad/commands/SnapPipeline.h"
#include "cad/commands/TypedValues.h"
#include "cad/commands/ValuePrompts.h"
#include "cad/commands/ViewSwitches.h"
#include "core/expr/CExpressionEvaluator.h"
#include "core/geometry/CPoint2D.h"
#include "core/geometry/CPointList.h"
#include "core/geometry/CRect2D.h"
#include "core/geometry/SortedArrays.h"
#include "core/model/entities/CCurve.h"
#include "core/model/collection/CQVKCurves.h"
#include "cad/commands/PointTemplate.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>

class CCadDrawing;
class CUndoStep;
class COpzioni;
class CadViewCore;
class CadCommand;
class StagedEdit;
class CDrawingCommit;
class CommandRegistry;
struct KeywordStarter;

// The program-wide switch that folds the undo steps of a script's commands
// into one step; off when the program starts.
int32_t& FullUndoScript();

// Runs a user command's script function on a view (the "M_" keywords); the
// program installs it. Unset, such a keyword says scripts are not available.
using ScriptRunPort = std::function<void(CadViewCore&, const std::string& keyword, const std::string& scriptFile,
                                         const std::string& function, int language)>;
void SetScriptRunPort(ScriptRunPort port);

// The distance between a point record and (x, y).
double PointDistance(const CPoint2D& point, double x, double y);

// The world rectangle that shows extents on a page of pageWidth x
// pageHeight pixels: the shorter side widened about the centre until the
// aspect ratios agree.
CRect2D FitRectToPage(const CRect2D& extents, int pageWidth, int pageHeight);

class CadViewCore : private ValuePromptPort,
                    private SnapPort,
                    private PointerPort,
                    private TypedValuesPort,
                    private LayerChecksPort {
public:
    static constexpr int kLineLimit = 1000;  // characters kept in the pane

    explicit CadViewCore(ICadViewHost& host);
    virtual ~CadViewCore();
    CadViewCore(const CadViewCore&) = delete;
    CadViewCore& operator=(const CadViewCore&) = delete;

    ICadViewHost& Host() { return m_host; }
    CadCommandState& State() override { return m_state; }
    const CadCommandState& State() const { return m_state; }
    // The view's snap modes and display switches.
    ViewSwitches& Switches() { return m_switches; }
    const ViewSwitches& Switches() const { return m_switches; }
    CCommandPane& Pane() { return m_pane; }
    const CCommandPane& Pane() const { return m_pane; }
    CCommandStepHistory& StepHistory() { return m_history; }
    CExpressionEvaluator& Evaluator() { return m_typed.Evaluator(); }
    // Program-wide options (grid spacing, MIRRTEXT); the program's own unless set.
    void SetOptions(COpzioni* options) { m_options = options; }
    COpzioni& Options() override;
    // The drawing's collection; null while the view has none.
    CQVKCurves* GetCurves() const override;

    int32_t GetCommandId() const { return m_state.commandId; }
    int32_t GetStep() const { return m_state.step; }
    // The shared values the commands read and set: the defaults of their
    // prompts, the points of the running step and the preview's read-out.
    CommandDefaults& Defaults() { return KeptRecord<CommandDefaults>(); }
    TransformDefaults& Transforms() { return KeptRecord<TransformDefaults>(); }
    const CPoint2D& PickedPoint() const { return m_state.pickedPoint; }
    const CPoint2D& CursorPoint() const { return m_state.cursorPoint; }
    SelectionState GetSelectionState() const { return m_state.selectionState; }
    void SetSelectionState(SelectionState state) { m_state.selectionState = state; }
    void SetCursorPoint(const CPoint2D& point) { m_state.cursorPoint = point; }
    void SetPreviewStatus(std::string text) { Pointer().previewStatus = std::move(text); }
    void SetSelectionFilter(int32_t filter) { m_state.selectionFilter = filter; }
    void SetClickPoint(const CPoint2D& point) { m_state.clickPoint = point; }
    // The running command: its id, and the keyword its repeat and help go by.
    void SetCommandId(int32_t id) { m_state.commandId = id; }
    void SetRunningKeyword(std::string keyword) { m_state.runningKeyword = std::move(keyword); }
    const std::string& RunningKeyword() const { return m_state.runningKeyword; }
    // The keyword that waits for a pick a dialog asked for.
    const std::string& PendingKeyword() const { return m_state.pendingKeyword; }
    // keyword waits under the running command id while a pick runs.
    void HoldPendingKeyword(const std::string& keyword)
    {
        m_state.pendingKeyword = keyword;
        m_state.pendingCommandId = m_state.commandId;
    }
    void ClearPendingCommand() { m_state.pendingCommandId = 0; }
    // MULTIPLE is on: the command starts again when it ends.
    bool IsRepeating() const { return m_state.repeat != 0; }
    void SetRepeating() { m_state.repeat = 1; }
    // The view no longer shows the extents: the next zoom to extents refits.
    void LeaveExtents() { m_state.atExtents = 0; }
    // A record a command family keeps on this view from one run to the next
    // (TEXT's placement, what a dialog shows again at its next opening, ...):
    // made with its defaults when first asked for. A record with a
    // CommandEnded() member hears the end of every command.
    template <typename Record>
    Record& KeptRecord()
    {
        std::unique_ptr<KeptSlot>& slot = m_keptRecords[std::type_index(typeid(Record))];
        if (!slot)
            slot = std::make_unique<KeptSlotOf<Record>>();
        return static_cast<KeptSlotOf<Record>&>(*slot).record;
    }
    // Only the object snap kinds of mask stay on (grid, polar, radial and
    // ortho off), as the status bar then shows.
    void ForceObjectSnap(int32_t mask)
    {
        m_switches.ForceObjectSnap(mask);
        m_host.RefreshStatusBar();
    }
    const std::string& GetCurrentPrompt() const { return m_state.currentPrompt; }

    // --- plugging in ---------------------------------------------------------------------------
    // The registry the engine starts its keywords from (the program's unless set).
    void UseCommands(const CommandRegistry& commands) { m_commands = &commands; }
    // Alias text to keyword (program-wide in the shell; per engine here).
    void SetAliases(std::map<std::string, std::string> aliases)
    {
        m_aliases = std::move(aliases);
        m_aliasSource = &m_aliases;
    }
    // The program-wide table, read at each typed text (its edits count at once).
    void SetAliasSource(const std::map<std::string, std::string>* aliases) { m_aliasSource = aliases; }

    // --- scripts running on this view -------------------------------------------------------------
    ScriptSession& Script() { return m_script; }
    const ScriptSession& Script() const { return m_script; }
    // Reads as null once the view is gone: a run keeps it instead of a
    // pointer that may dangle when the user closes the view.
    std::shared_ptr<CadViewCore* const> LifeToken() const { return m_lifeToken; }

    // --- step starters (all return 1) -----------------------------------------------------------
    int SetStep(int32_t step, const std::string& prompt, int32_t selecting);
    int SetStepPrompt(int32_t step, int32_t promptId, int32_t selecting);
    int SetStepPromptInt(int32_t step, int32_t formatId, int32_t value, int32_t selecting);
    int SetStepPromptDouble(int32_t step, int32_t formatId, double value, int32_t selecting);
    int SetStepPromptString(int32_t step, int32_t formatId, const std::string& value, int32_t selecting);
    int SetStepPromptText(int32_t step, const std::string& prompt, int32_t selecting);

    // --- enders and helpers -------------------------------------------------------------------------
    int ResetCommand(int recalcExtents, int redraw, int redrawNow, int printEmptyLine) override;
    void CancelCommand(int print) override;
    // The layer rules (see LayerChecks): 1 when the command may go on.
    int CheckLayerStates(const std::string& keyword) { return m_layers.Check(keyword, m_state.commandId) ? 1 : 0; }
    int IsCurveOnLockedLayer(int32_t curveId) { return m_layers.IsOnLockedLayer(curveId) ? 1 : 0; }
    LayerChecks& Layers() { return m_layers; }
    void ReportEditOffObjects(int selected, int leftUnchanged) override;
    void SaveInterruptedCommand();
    void ResumeInterruptedCommand(int restorePoints) override;
    void SetPickedPoint(const CPoint2D& point) { m_state.pickedPoint = point; }
    void SetLastPoint(const CPoint2D& point) { m_state.lastPoint = point; }
    void UnselectAll(int print);
    void ClearDynamicElements() override;
    void ClearRubberBands();
    void SetMultiTokenMode(int on);
    void RepeatIfMultiple();
    void ReplayMouseMove();
    int IsLineDrawingStep() const;
    CUndoStep* GetCurrentUndoRecord() override;
    void SaveUndo(int messageId, int captionId, int print);
    void SaveUndoText(const std::string& message, const std::string& caption, int print) override;
    // Appends a copy of the rubber-band entity CurvaDin1 (when it has a path)
    // on the current layer under the drawing's reader gate; "Impossible to
    // generate the object" without a path. With undo the step is closed with
    // message and caption. 1 when an entity was inserted.
    int InsertPreviewCurve(const std::string& message, const std::string& caption, int withUndo, int print);
    int InsertPreviewCurveById(int messageId, int captionId, int withUndo, int print);
    // A command's staged edit as its rubber band: the first new entity in
    // CurvaDin1 (in the style of new entities), the guides in CurvaDin2 and
    // CurvaDin3, further new entities and the modified records in movePreview1.
    void ShowEdit(const StagedEdit& edit);
    // Commits edit through a transaction on the drawing as one undo step with
    // caption (message printed) and clears the rubber band: true when the
    // drawing changed. An edit that changes nothing prints "Impossible to
    // generate the object"; one that fails half-way leaves the drawing as it was.
    // checkLayers as for StageEdit.
    bool CommitEdit(const StagedEdit& edit, const std::string& message, const std::string& caption,
                    bool checkLayers = true);
    // The same in two halves, for a command whose edit grows over several
    // steps: stages edit in the command's open commit (false, with the
    // commit reverted, when it fails), and later closes the commit as one
    // undo step.
    // checkLayers: the current layer's states are checked first (a command
    // whose start checked them already does without).
    bool StageEdit(const StagedEdit& edit, CDrawingCommit& commit, bool checkLayers = true);
    void PushCommit(CDrawingCommit& commit, const std::string& message, const std::string& caption);
    int InsertPasteBuffer(const std::string& message, const std::string& caption);
    int InsertPasteBufferById(int messageId, int captionId);
    void RefreshView(bool force) override;
    void ZoomExtents() override;
    // "One step back": the step before the newest one, or a cancel.
    int StepBack();
    // Reports an exception that a handler let through, drops the current
    // undo step (the drawing keeps what it had before it) and ends the command.
    void RecoverFromException(const std::string& place, const std::string& what) override;
    // Empties the snap candidates of the view's snap collection and drops its parallel guide.
    void ClearSnapCandidates();
    // The two-point value entry (see ValuePrompts).
    void StartPickValue(int mode, const CPoint2D& first);
    // The unit tolerance: lengths at or below it count as zero.
    double UnitTolerance();

    // --- printing on the pane (limit: kLineLimit) -----------------------------------------------
    void Print(const std::string& message) override;
    void PrintPrompt(const std::string& prompt) override;
    void PrintString(int id);
    // The running step's prompt again on a new line ("Command: " at idle).
    // The pane's own last text may be an inserted entry, not the prompt.
    void ReprintPrompt();

    // --- keywords ------------------------------------------------------------------------------
    // Starts a command at its first step, runs an immediate action or asks a
    // switch; 0 for an unknown keyword. echo writes a menu start onto the pane.
    int ParseCommand(const std::string& keyword, int echo);
    void SelectFirstFor(const std::string& keyword, const std::string& prompt);
    // The pick distance and the pick of a click (see PointerController).
    double PickDistance() const { return m_pointerControl.PickDistance(); }
    int SelezionaEx(const CPoint2D& point, bool toggle, int mode, int32_t* id = nullptr, int32_t* index = nullptr,
                    CPoint2D* hitPoint = nullptr)
    {
        return m_pointerControl.Pick(point, toggle, mode, id, index, hitPoint);
    }
    void SelectFirstForId(const std::string& keyword, int promptId);
    // Enters a starter's first step by the id of its prompt (the prompt
    // shows the command's default, of the kind given), as a step back expects.
    void EnterStarterStep(const KeywordStarter& row, const std::string& prompt, CommandStepKind kind);
    // The text of a prompt or message id: a starter's prompt, else the
    // command strings.
    std::string LoadString(int id) const override;
    // Starts the temporary track point (step 205).
    void StartTrackPoint();
    // Selects every entity of the current layer and says how many are selected.
    void SelectAllOfCurrentLayer();
    // Toggles the object snap kind of a snap keyword (NON: every snap mode off).
    void ToggleObjectSnap(const std::string& keyword);

    // --- typed input ---------------------------------------------------------------------------
    // The entry after the pane's last prompt, read and interpreted.
    int RunCommandLine();
    int RunCommandString(const std::string& text) override;
    int InterpretaComandoUtente(const std::string& entry);
    // One typed token (empty: Enter), offered in this order until one takes it:
    //  1. an alias becomes its keyword (not in an answer to a text prompt);
    //  2. a keyword of a transparent command, served over the running command;
    //  3. while a command selects its objects first (step 0, resuming under the
    //     running object's id), an option word of that command;
    //  4. the engine's own steps (value prompts, switches, two-point values);
    //  5. the running command: its option words, else a value of its step;
    //  6. a point (absolute, relative, polar), handed to the step as a click;
    //  7. a keyword, starting its command (ParseCommand);
    //  8. what is left is an Enter at the step (Enter at idle repeats the last keyword).
    int DispatchTypedInput(const std::string& token);
    void EnterPressed(const std::string& token);
    // The typed values (see CommandLineValues); x, y: in the cursor position,
    // out the point (untouched unless Point).
    TypedPoint ParseCoordinate(const std::string& text, double& x, double& y)
    {
        return m_typed.ParsePoint(text, m_state.lastPoint, x, y);
    }
    double UnitFactor() const override;
    bool ParseLength(const std::string& text, double& value) { return m_typed.ParseLength(text, value); }
    bool ParseAngle(const std::string& text, double& degrees) { return m_typed.ParseAngle(text, degrees); }
    bool RefuseBeyondRange(const CPoint2D& point, const std::string& typed)
    {
        return m_typed.RefuseBeyondRange(point, typed);
    }
    bool RefuseBeyondRange(double value, const std::string& typed) override
    {
        return m_typed.RefuseBeyondRange(value, typed);
    }
    bool GetValue(const std::string& text, double& value, double factor) override
    {
        return m_typed.GetValue(text, value, factor);
    }
    bool GetAngleValue(const std::string& text, double& radians) { return m_typed.GetAngleValue(text, radians); }
    int GetIntValue(const std::string& text, int32_t& value) override { return m_typed.GetIntValue(text, value); }
    int GetLongValue(const std::string& text, int32_t& value) { return m_typed.GetIntValue(text, value); }
    int GetTextValue(const std::string& text, std::string& value) { return m_typed.GetTextValue(text, value); }
    // A key typed into the pane (printable characters; '\b' backspace,
    // '\r' Enter, 27 Esc). caretAtEnd: the pane's caret is after the last character.
    void OnChar(char32_t key, bool caretAtEnd) override;

    // --- pointer (world points, unsnapped) -------------------------------------------------------
    void MouseMove(const CPoint2D& point) override;
    // A click handed to the current step, exactly as a typed point.
    void DispatchClick(const CPoint2D& point);
    // A click (mouse or typed) handed to the step: the last point then follows
    // it unless the step placed the last point itself.
    void ClickAndFollow(const CPoint2D& point) override;
    void ArmLeftPress() { Pointer().leftPressArmed = 1; }
    void DisarmLeftPress() { Pointer().leftPressArmed = 0; }

    // --- value prompts of scripts, ON/OFF questions and the two-point value entry --------------------
    ValuePrompts& Values() { return *m_values; }
    // --- the point template of the point commands ---
    PointTemplate& Points() { return m_points; }
    const PointTemplate& Points() const { return m_points; }
    CPoint2D GetClickPoint() const { return m_state.clickPoint; }

    // --- previews and temporary collections -------------------------------------------------------
    CPointList Punti;
    CCurve windowRegion;
    CCurve CurvaDin1;
    CCurve CurvaDin2;
    CCurve CurvaDin3;
    CCurve polygonRegion;
    CQVKCurves pasteBuffer;
    CQVKCurves stretchCollection;
    CQVKCurves movePreview1;
    CQVKCurves movePreview2;
    CQVKCurves guideCollection;
    std::vector<int32_t> hitList;

    // --- pointer input: the window hands its mouse messages to PointerControl() ------------------------
    PointerController& PointerControl() { return m_pointerControl; }
    PointerInput& Pointer() { return m_pointerControl.Input(); }
    const PointerInput& Pointer() const { return m_pointerControl.Input(); }
    int Seleziona(const CPoint2D& first, const CPoint2D& second, bool toggle, int mode)
    {
        return m_pointerControl.Seleziona(first, second, toggle, mode);
    }
    void SelezionaPoligonale(bool window) { m_pointerControl.SelezionaPoligonale(window); }

    // --- the cursor snapping and the tracking guides (see SnapPipeline) -------------------------------
    SnapPipeline& Snaps() { return m_snap; }
    const SnapPipeline& Snaps() const { return m_snap; }
    CPoint2D SnapPoint(const CPoint2D& raw, bool click) { return m_snap.Snap(raw, click); }
    // The timer's object snap search step.
    void SearchForOSnap();
    double PixelsToWorld(double pixels) const { return m_snap.PixelsToWorld(pixels); }
    void AddFirstPointGuides(const CPoint2D& point, bool clearFirst) { m_snap.AddFirstPointGuides(point, clearFirst); }
    void Add45Guides(const CPoint2D& point, bool clearFirst) { m_snap.Add45Guides(point, clearFirst); }
    void ClearTrackingGuides() { m_snap.ClearTrackingGuides(); }
    void AddSnapMarker(CQVKCurves& collection, const CPoint2D& point, int sizePixels) const
    {
        m_snap.AddSnapMarker(collection, point, sizePixels);
    }
    // The labels beside the cursor and the temporary dimension.
    EditingTooltip& Tooltip() { return m_tooltip; }
    const EditingTooltip& Tooltip() const { return m_tooltip; }

    // Makes command the running command object under commandId: the steps
    // that a dialog starts rather than a keyword.
    void RunCommandObject(std::unique_ptr<CadCommand> command, int32_t commandId);

private:
    // A user command ("M_..."): its script function runs on this view.
    void RunUserCommand(const std::string& keyword);
    ScriptSession m_script;
    std::unique_ptr<ValuePrompts> m_values;
    PointTemplate m_points;
    std::shared_ptr<CadViewCore*> m_lifeToken;
    bool RunStepHandler(const std::string& token, bool& consumed);
    bool ServeTransparent(const std::string& token);
    bool RunBuiltInStep(const std::string& token);
    int StartRegistered(const std::string& keyword);
    // The running command object, when the running command id is its own.
    CadCommand* RunningCommand() const;
    void PlaceTypedPoint(double x, double y);
    // The value prompts' port.
    int32_t PromptStep() const override { return m_state.step; }
    void AskOverRunningCommand(int32_t commandId, int32_t step, const std::string& prompt) override;
    void AskAtStep(int32_t step, const std::string& prompt) override { SetStepPromptText(step, prompt, 0); }
    void AskSecondPoint(const CPoint2D& first, int32_t step, const std::string& prompt) override;
    void ShowPointPair(const CPoint2D& first, const CPoint2D& second) override;
    void EndPrompt(bool restorePoints, bool pointGiven) override;
    void EndSwitchPrompt() override;
    void TypeValueAt(int32_t returnStep, const CPoint2D& point, double value) override;
    void RefuseEntry(const std::string& message) override;

    ICadViewHost& m_host;
    CadCommandState m_state;
    ViewSwitches m_switches;
    CCommandPane m_pane;
    CCommandStepHistory m_history;
    CommandLineValues m_typed;
    LayerChecks m_layers;
    COpzioni* m_options = nullptr;
    const CommandRegistry* m_commands;
    std::map<std::string, std::string> m_aliases;
    const std::map<std::string, std::string>* m_aliasSource = &m_aliases;
    class StepHistoryBridge;
    std::unique_ptr<StepHistoryBridge> m_historyBridge;
    bool m_repeating = false;  // a repeated command is being started

    // A command object with the command id it runs under.
    struct RunningObject {
        std::unique_ptr<CadCommand> command;
        int32_t commandId = 0;
    };
    RunningObject m_running;
    RunningObject m_interruptedObject;  // the object of the interrupted command
    // The object replaced last: a handler may start another command and
    // still be on the stack when its own object is replaced.
    RunningObject m_retired;

    // The move frame's own cases: the base point some steps set before their
    // preview, and the rubber band from the picked point that many steps share.
    void SetStepBasePoint(const CPoint2D& cursor);
    bool SharedRubberBand(const CPoint2D& cursor);
    // The snapping's port.
    SnapStep CurrentStep() const override;
    const COpzioni& SnapOptions() const override;
    CQVKCurves* SnapCurves() const override { return GetCurves(); }
    double SnapPickDistance() const override { return PickDistance(); }
    int32_t CaptureBoxPixels() const override;
    const CSelectedGripArray* VertexTargets() const override;
    CCurve* SearchBand() override { return CurvaDin1.GetPath() ? &CurvaDin1 : nullptr; }
    void CandidatesFound() override { ReplayMouseMove(); }
    // The pointer's port.
    CCurve& RubberBand() override { return CurvaDin1; }
    CCurve& GripReadOut() override { return CurvaDin2; }
    CCurve& WindowRegion() override { return windowRegion; }
    const CPointList& PolygonPoints() const override { return Punti; }
    void StartVertexStretch(const CPoint2D& cursor) override;
    SnapPipeline m_snap;
    EditingTooltip m_tooltip;
    PointerController m_pointerControl;
    // A command's start handed its steps to another object (a pick for its
    // dialog, RunCommandObject): the starting object is kept here until the
    // next such start, as its start may still be on the stack.
    bool m_objectInstalled = false;
    std::unique_ptr<CadCommand> m_retiredStarter;
    struct KeptSlot {
        virtual ~KeptSlot() = default;
        virtual void CommandEnded() = 0;
    };
    template <typename Record>
    struct KeptSlotOf final : KeptSlot {
        Record record;
        void CommandEnded() override
        {
            if constexpr (requires { record.CommandEnded(); })
                record.CommandEnded();
        }
    };
    std::map<std::type_index, std::unique_ptr<KeptSlot>> m_keptRecords;
};
