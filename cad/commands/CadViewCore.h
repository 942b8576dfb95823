#pragma once
// The command engine of one CAD view, with no window: the running command's
// state and steps, the command keywords, typed input and the text of the
// command-line pane. The window that shows the drawing (or a test) implements
// ICadViewHost and forwards keys, typed lines, pointer moves and clicks here;
// the engine reaches the drawing, the repaint and the zoom only through it.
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
#include "cad/commands/ScriptSession.h"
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
#include "cad/commands/PointerInput.h"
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
struct BlockInsertion;
struct XrefInsertion;
struct BlockDefinitionJob;
struct MultilineTextJob;
struct ViewDialogRecords;
struct GridArrayJob;
struct PolarArrayJob;

// The program-wide switch that folds the undo steps of a script's commands
// into one step; off when the program starts.
int32_t& FullUndoScript();

// Runs a user command's script function on a view (the "M_" keywords); the
// program installs it. Unset, such a keyword says scripts are not available.
using ScriptRunPort = std::function<void(CadViewCore&, const std::string& keyword, const std::string& scriptFile,
                                         const std::string& function, int language)>;
void SetScriptRunPort(ScriptRunPort port);

// Selection states of a step.
enum class SelectionState : int32_t {
    Selecting = 0,     // objects are being selected
    FirstPoint = 1,    // the first point of a step is awaited
    NextPoint = 2,     // a further point: a rubber band runs from the previous one
    PressRelative = 3  // points relative to a press (drags, two-point entry)
};

// The command that a transparent command interrupted.
struct CSavedCommand {
    int32_t commandId = 0;
    int32_t step = 0;
    SelectionState selectionState = SelectionState::Selecting;
    CPoint2D clickPoint;
    CPoint2D lastPoint;
    CPoint2D pressPoint;
    int32_t pointGiven = 0;
    int32_t pointExpected = 0;
    int32_t dragKind = 0;
    std::string lastKeyword;
    std::string prompt;
};

// The state every command shares: the running command and its step, the
// interrupted and resumed commands, and the points of the steps. A new view
// starts idle: zero or empty, but with the layer message armed and the
// selection-filter masks -1 (every kind). What one command keeps is its own;
// the switches, the pointer, the prompts and scripts have classes of their own.
struct CadCommandState {
    int32_t commandId = 0;
    int32_t step = 0;
    std::string currentPrompt;
    std::string runningKeyword;
    std::string lastKeyword;
    std::string pendingKeyword;
    int32_t pendingCommandId = 0;
    int32_t resumeCommandId = 0;
    int32_t resumeStep = 0;
    SelectionState selectionState = SelectionState::Selecting;
    int32_t pointExpected = 0;
    int32_t pointGiven = 0;
    bool interrupted = false;
    CSavedCommand saved;
    int32_t selectionFilter = -1;
    int32_t savedSelectionFilter = -1;
    int32_t repeat = 0;
    int32_t layerMessageArmed = 1;
    int32_t atExtents = 0;

    // Points, in drawing units.
    CPoint2D cursorPoint;
    CPoint2D clickPoint;
    CPoint2D lastPoint;
    CPoint2D pickedPoint;
};

// The distance between a point record and (x, y).
double PointDistance(const CPoint2D& point, double x, double y);

// Object snap kinds of the snap toggles, as bits of the snap masks.
struct ObjectSnapKeyword {
    const char* keyword;
    int32_t bit;
};
const std::array<ObjectSnapKeyword, 13>& ObjectSnapKeywords();

// The world rectangle that shows extents on a page of pageWidth x
// pageHeight pixels: the shorter side widened about the centre until the
// aspect ratios agree.
CRect2D FitRectToPage(const CRect2D& extents, int pageWidth, int pageHeight);

class CadViewCore : private ValuePromptPort {
public:
    static constexpr int kLineLimit = 1000;  // characters kept in the pane

    explicit CadViewCore(ICadViewHost& host);
    virtual ~CadViewCore();
    CadViewCore(const CadViewCore&) = delete;
    CadViewCore& operator=(const CadViewCore&) = delete;

    ICadViewHost& Host() { return m_host; }
    CadCommandState& State() { return m_state; }
    const CadCommandState& State() const { return m_state; }
    // The view's snap modes and display switches.
    ViewSwitches& Switches() { return m_switches; }
    const ViewSwitches& Switches() const { return m_switches; }
    CCommandPane& Pane() { return m_pane; }
    const CCommandPane& Pane() const { return m_pane; }
    CCommandStepHistory& StepHistory() { return m_history; }
    CExpressionEvaluator& Evaluator() { return m_evaluator; }
    // Program-wide options (grid spacing, MIRRTEXT); the program's own unless set.
    void SetOptions(COpzioni* options) { m_options = options; }
    COpzioni& Options();
    // The drawing's collection; null while the view has none.
    CQVKCurves* GetCurves() const;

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
    void SetPreviewStatus(std::string text) { m_pointer->previewStatus = std::move(text); }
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
    // (TEXT's placement, ...): made with its defaults when first asked for.
    template <typename Record>
    Record& KeptRecord()
    {
        std::shared_ptr<void>& slot = m_keptRecords[std::type_index(typeid(Record))];
        if (!slot)
            slot = std::make_shared<Record>();
        return *static_cast<Record*>(slot.get());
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
    int ResetCommand(int recalcExtents, int redraw, int redrawNow, int printEmptyLine);
    void CancelCommand(int print);
    int CheckLayerStates(const std::string& keyword);
    int IsCurveOnLockedLayer(int32_t curveId);
    void ReportEditOffObjects(int selected, int leftUnchanged);
    void SaveInterruptedCommand();
    void ResumeInterruptedCommand(int restorePoints);
    void SetPickedPoint(const CPoint2D& point) { m_state.pickedPoint = point; }
    void SetLastPoint(const CPoint2D& point) { m_state.lastPoint = point; }
    void UnselectAll(int print);
    void ClearDynamicElements();
    void ClearRubberBands();
    void SetMultiTokenMode(int on);
    void RepeatIfMultiple();
    void ReplayMouseMove();
    int IsLineDrawingStep() const;
    CUndoStep* GetCurrentUndoRecord();
    void SaveUndo(int messageId, int captionId, int print);
    void SaveUndoText(const std::string& message, const std::string& caption, int print);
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
    bool CommitEdit(const StagedEdit& edit, const std::string& message, const std::string& caption);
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
    void RefreshView(bool force);
    void ZoomExtents();
    // "One step back": the step before the newest one, or a cancel.
    int StepBack();
    // Reports an exception that a handler let through, drops the current
    // undo step (the drawing keeps what it had before it) and ends the command.
    void RecoverFromException(const std::string& place, const std::string& what);
    // Empties the snap candidates of the view's snap collection and drops its parallel guide.
    void ClearSnapCandidates();
    // The two-point value entry (see ValuePrompts).
    void StartPickValue(int mode, const CPoint2D& first);
    // A point step of POINT (mpoint false) or MPOINT clicked at point while
    // points are turned: asks for the rotation (step 197 or 198).
    void StartPointRotation(const CPoint2D& point, bool mpoint);
    // The unit tolerance: lengths at or below it count as zero.
    double UnitTolerance();

    // --- printing on the pane (limit: kLineLimit) -----------------------------------------------
    void Print(const std::string& message);
    void PrintPrompt(const std::string& prompt);
    void PrintString(int id);
    // The running step's prompt again on a new line ("Command: " at idle).
    // The pane's own last text may be an inserted entry, not the prompt.
    void ReprintPrompt();

    // --- keywords ------------------------------------------------------------------------------
    // Starts a command at its first step, runs an immediate action or asks a
    // switch; 0 for an unknown keyword. echo writes a menu start onto the pane.
    int ParseCommand(const std::string& keyword, int echo);
    void SelectFirstFor(const std::string& keyword, const std::string& prompt);
    // The pick distance in drawing units: the pick box and one pixel, through
    // the view's mapping.
    double PickDistance() const;
    // The pick of a click: the eligible entities under point within the pick
    // distance; several go to the host's chooser. The picked entity is
    // selected in mode (or its selection toggled) and its id, hit segment and
    // hit point are given back. 1 picked, 0 nothing there, -1 cancelled.
    int SelezionaEx(const CPoint2D& point, bool toggle, int mode, int32_t* id = nullptr, int32_t* index = nullptr,
                    CPoint2D* hitPoint = nullptr);
    void SelectFirstForId(const std::string& keyword, int promptId);
    // Enters a starter's first step by the id of its prompt (the prompt
    // shows the command's default, of the kind given), as a step back expects.
    void EnterStarterStep(const KeywordStarter& row, const std::string& prompt, CommandStepKind kind);
    // The text of a prompt or message id: a starter's prompt, else the
    // command strings.
    std::string LoadString(int id) const;
    // Starts the temporary track point (step 205).
    void StartTrackPoint();
    // Selects every entity of the current layer and says how many are selected.
    void SelectAllOfCurrentLayer();
    // Toggles the object snap kind of a snap keyword (NON: every snap mode off).
    void ToggleObjectSnap(const std::string& keyword);

    // --- typed input ---------------------------------------------------------------------------
    // The entry after the pane's last prompt, read and interpreted.
    int RunCommandLine();
    int RunCommandString(const std::string& text);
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
    // x, y: in the cursor position, out the point (untouched unless Point).
    TypedPoint ParseCoordinate(const std::string& text, double& x, double& y);
    // Millimetres in one drawing unit (1 without a drawing).
    double UnitFactor() const;
    // False, with a message, for a length beyond the stored range too.
    bool ParseLength(const std::string& text, double& value);
    bool ParseAngle(const std::string& text, double& degrees);
    // Whether a typed point or value lies beyond the range a drawing file
    // holds; when it does, the refusal is printed with the text typed.
    bool RefuseBeyondRange(const CPoint2D& point, const std::string& typed);
    bool RefuseBeyondRange(double value, const std::string& typed) override;
    bool GetValue(const std::string& text, double& value, double factor) override;
    bool GetAngleValue(const std::string& text, double& radians);
    // 0 for an empty text; 1 with the value; -1 (value untouched, message
    // shown) for a number outside the 32-bit range.
    int GetIntValue(const std::string& text, int32_t& value) override;
    int GetLongValue(const std::string& text, int32_t& value);
    int GetTextValue(const std::string& text, std::string& value);
    // A key typed into the pane (printable characters; '\b' backspace,
    // '\r' Enter, 27 Esc). caretAtEnd: the pane's caret is after the last character.
    void OnChar(char32_t key, bool caretAtEnd);

    // --- pointer (world points, unsnapped) -------------------------------------------------------
    void MouseMove(const CPoint2D& point);
    // A click handed to the current step, exactly as a typed point.
    void DispatchClick(const CPoint2D& point);
    // A click (mouse or typed) handed to the step: the last point then follows
    // it unless the step placed the last point itself.
    void ClickAndFollow(const CPoint2D& point);
    void ArmLeftPress() { m_pointer->leftPressArmed = 1; }
    void DisarmLeftPress() { m_pointer->leftPressArmed = 0; }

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

    // --- pointer input: presses, releases, moves, snapping and gestures ---------------------------
    // The mouse messages (flags: MouseFlag bits; x, y: window pixels).
    void OnLButtonDown(int flags, int x, int y);
    void OnLButtonUp(int flags, int x, int y);
    void OnLButtonDblClk();
    void OnMButtonDown(int flags, int x, int y);
    void OnMButtonUp(int flags, int x, int y);
    void OnRButtonDown(int flags, int x, int y);
    void OnRButtonUp(int flags, int x, int y);
    void OnMouseMove(int flags, int x, int y);
    PointerInput& Pointer() { return *m_pointer; }
    const PointerInput& Pointer() const { return *m_pointer; }
    // The one snapping pipeline: a raw world point to the snapped cursor
    // point (click: a left release). The device point follows the world point.
    // Returns the drag flag.
    int SnapCursor(CPoint2D& world, ViewPixel& device, bool click);
    // The same for a world point alone: the snapped point.
    CPoint2D SnapPoint(const CPoint2D& raw, bool click);
    // One click through the frame around the step handlers and the gestures.
    // device (-1, -1): a click not made by the mouse.
    void ClickFrame(const CPoint2D& world, ViewPixel device, int flags, int drag);
    // One move through the frame around the step previews.
    void MoveFrame(const CPoint2D& world, ViewPixel device, int flags, int drag);
    // The press hit test: 0 when the press is consumed (no click follows).
    int TrovaCosaHoCliccato(int x, int y);
    // The timer's object snap search step.
    void SearchForOSnap();
    // Distances in drawing units through the mapping.
    double PixelsToWorld(double pixels) const;
    double SnapCaptureDistance() const;
    // The window or crossing selection of two corners.
    int Seleziona(const CPoint2D& first, const CPoint2D& second, bool toggle, int mode);
    // The polygon selections over the closed point list Punti (window: inside
    // only; otherwise crossing too); fewer than three vertices select nothing.
    void SelezionaPoligonale(bool window);
    void SelezionaPoligonaleDentro(bool crossingToo);
    void SelezionaPoligonaleVertici();
    // Tracking guides.
    void AddFirstPointGuides(const CPoint2D& point, bool clearFirst);
    void Add45Guides(const CPoint2D& point, bool clearFirst);
    void AddNextPointGuides(const CPoint2D& point, bool clearFirst);
    void AddEntityGuides(const CPoint2D& point, bool clearFirst);
    void AddPolylineEndGuides(CCurve& entity, bool clearFirst);
    void AddGripGuides(bool clearFirst);
    void ClearTrackingGuides();
    int SnapToTrackingGuides(CPoint2D& point);
    // A point's marker, a diamond with a cross of the size in pixels.
    void AddSnapMarker(CQVKCurves& collection, const CPoint2D& point, int sizePixels);
    // The cursor tooltip and the reference lines.
    void UpdateEditingTooltip();
    void AddScreenLabel(const std::string& text, int x, int y);

    // --- what the view's dialogs keep between their openings ---------------------------------------
    BlockInsertion& BlockInsertionSettings();
    XrefInsertion& XrefInsertionSettings();
    BlockDefinitionJob& BlockDefinition();
    MultilineTextJob& MultilineText();
    GridArrayJob& GridArray();
    PolarArrayJob& PolarArray();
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
    // The rotation step of turned points.
    bool RunPointRotationStep(const std::string& token);
    void PreviewRotatedPoint(const CPoint2D& cursor);
    void InsertRotatedPoint();

    ICadViewHost& m_host;
    CadCommandState m_state;
    ViewSwitches m_switches;
    CCommandPane m_pane;
    CCommandStepHistory m_history;
    CExpressionEvaluator m_evaluator;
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

    // Pointer gestures.
    void GestureFrame(const CPoint2D& point, ViewPixel device, int flags, int drag, int32_t commandId);
    void DropSelection();
    void DropGrips();
    void DragMove(const CPoint2D& cursor);
    void UpdateHover(const ViewPixel& device);
    void UpdateWindowPreview(const CPoint2D& cursor);
    void AutoScrollOrPan(const CPoint2D& cursor, const ViewPixel& device);
    void UpdateReadOut();
    CCurve* FindDragCopy(int32_t id);
    // The move frame's own cases: the base point some steps set before their
    // preview, and the rubber band from the picked point that many steps share.
    void SetStepBasePoint(const CPoint2D& cursor);
    bool SharedRubberBand(const CPoint2D& cursor);
    std::unique_ptr<PointerInput> m_pointer;
    std::unique_ptr<ViewDialogRecords> m_dialogRecords;  // made when first asked for
    std::map<std::type_index, std::shared_ptr<void>> m_keptRecords;
};
