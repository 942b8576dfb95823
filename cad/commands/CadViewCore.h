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

#include "cad/commands/CCommandStepHistory.h"
#include "cad/commands/CommandPane.h"
#include "cad/commands/TypedValues.h"
#include "core/expr/CExpressionEvaluator.h"
#include "core/geometry/CPoint2D.h"
#include "core/geometry/CPointList.h"
#include "core/geometry/CRect2D.h"
#include "core/geometry/SortedArrays.h"
#include "core/model/entities/CCurve.h"
#include "core/model/collection/CQVKCurves.h"
#include "cad/commands/PointerInput.h"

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
class CLighteningHoleArray;
class CSplitLineArray;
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

// The navigation commands of the view's menus that commands run too.
enum class ViewCommand { ZoomIn, ZoomOut, Extents, Previous, ZoomWindow };

// The window's own settings that typed keywords reach: its dialogs, the
// switch of line weights and the layer its layer combo shows.
enum class WindowSetting {
    Colours,
    LineTypes,
    LineWeights,
    TextStyles,
    Snaps,
    Layers,
    LineWeightDisplay,  // switches the drawing of line weights
    LayerOfCombo,       // makes the layer the layer combo shows the current one
};

// The fill and hatch that new regions take: the format bar's current values.
struct RegionFill {
    int16_t fillColor = 1;
    uint8_t transparency = 50;
    int16_t hatchStyle = -1;
    double hatchAngle = 0.0;  // radians
    double hatchScale = 1.0;
};

// What the command engine asks of the window that shows it.
class ICadViewHost {
public:
    virtual ~ICadViewHost() = default;

    // The drawing that the commands edit (with its undo history and gate);
    // null while the view has none.
    virtual CCadDrawing* GetDrawing() = 0;
    // The static layer of the painting is stale: repaint at once. Unless
    // forced, a document whose views are synchronised repaints all of them.
    virtual void RefreshView(bool force) = 0;
    // Invalidate, erase and repaint now over the cached drawing (the dynamic
    // elements changed, the drawing did not).
    virtual void RedrawNow() = 0;
    // The whole text of the command-line pane changed: show it with the caret
    // after its last character, scrolled into view, the pane focused.
    virtual void OnPaneTextChanged(const std::string& text) = 0;
    // The document has unsaved changes.
    virtual void SetModified() = 0;

    // --- zoom and mapping ---------------------------------------------------------------------
    // Shows the world rectangle (the view keeps the aspect of its client area).
    virtual void ZoomToRect(const CRect2D& world) = 0;
    // Zooms about the centre of the visible window by factor (> 1 zooms in).
    virtual void ZoomByFactor(double factor) = 0;
    // The world rectangle the window shows now.
    virtual CRect2D GetVisibleWindow() const = 0;
    // The client area in pixels.
    virtual void GetClientSize(int& width, int& height) const = 0;
    // The extents of the drawings of the document's drawing list, when it
    // holds any; zoom to extents shows them too.
    virtual std::optional<CRect2D> GetDrawingListExtents() const { return std::nullopt; }

    // --- optional services (hosts without them keep the defaults) -----------------------------
    // The entities drawn by the last paint, searched by object snap, with
    // its snap candidates; null while the view keeps none.
    virtual CQVKCurves* GetSnapCollection() { return nullptr; }
    // Runs the pointer move again at the screen cursor (a synthetic move), so
    // that a new step's rubber band shows at once. Headless: nothing.
    virtual void ReplayMouseMove() {}
    virtual void ReleaseMouseCapture() {}
    // The cursor shown while no command runs.
    virtual void SetIdleCursor() {}
    // The format tool bar shows the values of the selection.
    virtual void ShowSelectionFormat() {}
    // The drafting status bar's toggles show the view's switches again.
    virtual void RefreshStatusBar() {}
    // Opens the help of the main window (keyword: the running command's, may be empty).
    virtual void OpenHelp(const std::string& /*keyword*/) {}
    // A message box with the information icon; the default goes to the
    // installed reporter.
    virtual void ShowInformation(int id, const std::string& text);
    // One line of the error log.
    virtual void AddLogLine(const std::string& /*line*/) {}
    // The document's count of running scripts (one script at a time runs on
    // a document); hosts without a document count nothing.
    virtual bool IsDocumentScriptRunning() const { return false; }
    virtual void SetDocumentScriptRunning(bool /*running*/) {}
    // Several entities lie under a pick: the user chooses one of them (ids in
    // drawing order). The chosen row, or -1 when the choice was cancelled.
    virtual int ChooseSingleObject(const std::vector<int32_t>& /*ids*/) { return -1; }

    // --- pointer platform (the view's; tests script them) ------------------------------------------
    // A free-running millisecond tick and the double-click time.
    virtual uint32_t TickCount() const;
    virtual uint32_t DoubleClickTime() const { return kDefaultDoubleClickMs; }
    // Key and button states now (not those of a message).
    virtual bool IsShiftHeld() const { return false; }
    virtual bool IsCtrlHeld() const { return false; }
    virtual bool IsLeftButtonHeld() const { return false; }
    virtual bool IsMiddleButtonHeld() const { return false; }
    virtual void Beep() {}
    virtual void CaptureMouse() {}
    virtual void SetPointerCursor(PointerCursor /*cursor*/) {}
    // Window pixels of a world point and back; the defaults map the visible
    // window onto the client area.
    virtual ViewPixel WorldToDevice(const CPoint2D& world) const;
    virtual CPoint2D DeviceToWorld(const ViewPixel& device) const;
    // Scrolls by one line of the given size (code: horizontal scroll code in
    // the low byte, vertical in the high byte, 0xFF none).
    virtual void ScrollLine(int /*code*/, int /*pixels*/) {}
    // Moves the view's contents by device pixels (a pan).
    virtual void PanBy(int /*dx*/, int /*dy*/) {}
    // The window's edges and scroll bars with the scroll position and range;
    // none (the default) when the view cannot tell, and a drag then always pans.
    virtual std::optional<ViewScrollState> GetScrollState() const { return std::nullopt; }
    // The status line of the main window.
    virtual void SetStatusText(const std::string& /*text*/) {}
    // The view's context menu at a client position.
    virtual void OpenContextMenu(const ViewPixel& /*at*/) {}
    // False while a modal dialog of the view is open (the program-wide
    // interaction switch).
    virtual bool IsInteractive() const;

    // --- the window's settings ---------------------------------------------------------------------
    // Whether the window has the setting (a window without one: the keyword
    // is not available), and runs it.
    virtual bool HasWindowSetting(WindowSetting /*setting*/) const { return false; }
    virtual void RunWindowSetting(WindowSetting /*setting*/) {}

    // --- navigation and recovery of the view's menus -----------------------------------------------
    // Runs a navigation command of the view's menus (Extents always refits).
    virtual void RunViewCommand(ViewCommand /*command*/) {}
    // Puts the mouse pointer over a world point.
    virtual void MovePointerTo(const CPoint2D& /*world*/) {}
    // --- region editing dialogs ---
    // The splitting and lightening-holes dialogs on a copy of one region, run
    // modally; true when the user confirmed with OK. unit: the drawing's unit
    // abbreviation. Without a window nothing opens.
    virtual bool EditSplitLines(CCurve& /*region*/, CSplitLineArray& /*lines*/, const std::string& /*unit*/)
    {
        return false;
    }
    virtual bool EditLighteningHoles(CCurve& /*region*/, CLighteningHoleArray& /*holes*/, const std::string& /*unit*/)
    {
        return false;
    }

    // --- regions ---
    // The fill and hatch of new regions (the defaults without a format bar).
    virtual RegionFill GetRegionFill() const { return {}; }
    // The colour new entities take (the format bar's current colour); none:
    // the rubber band keeps the colour it has.
    virtual std::optional<int16_t> GetCurrentColour() const { return std::nullopt; }
    // The text style new texts take (the format bar's); none: the engine's own.
    virtual std::optional<std::string> GetCurrentTextStyle() const { return std::nullopt; }
    virtual void SetCurrentTextStyle(const std::string& /*name*/) {}

    static constexpr uint32_t kDefaultDoubleClickMs = 500;
};

// The program-wide switch that folds the undo steps of a script's commands
// into one step; off when the program starts.
int32_t& FullUndoScript();

// Runs a user command's script function on a view (the "M_" keywords); the
// program installs it. Unset, such a keyword says scripts are not available.
using ScriptRunPort = std::function<void(CadViewCore&, const std::string& keyword, const std::string& scriptFile,
                                         const std::string& function, int language)>;
void SetScriptRunPort(ScriptRunPort port);

// The defaults that the prompts of the command starters show; the commands
// keep them from one run to the next.
struct CommandDefaults {
    double dlineLeftOffset = 5.0;
    int32_t polygonSides = 4;
    int32_t rectangleCornerMode = 0;  // 0 normal, 1 chamfer, 2 fillet
    int32_t shapeSymmetry = 0;        // 0 none, 1 horizontal, 2 vertical, 3 both
    double offsetDistance = 5.0;
    int32_t toArcsOnlyPolylines = 1;
    double connectTolerance = 0.001;
    double radialSpacing = 10.0;
    double regionTolerance = 0.0;
    int32_t regionIslandDetection = 1;  // the _TOPO region search adds the islands it finds
    double toSegmentsTolerance = 0.01;
    int32_t toSegmentsCount = 10;
    int32_t copyOption = 0;
    int32_t shearMode = 0;
    int32_t polygonWindowMode = 0;  // 1 window, 0 crossing

    // Values of the drawing commands (lines, arcs, circles, polylines, shapes).
    double constructionAngle = 1.5707963267948966;  // radians: XLINE Ang, RAY, arc angles
    double chordLength = 10.0;                      // arc chord, PLINE length, MEASURE spacing
    double radius = 10.0;                           // arcs, circles and polygons
    double filletRadius = 5.0;                      // FILLET, and the rounded corners of RECTANG
    double chamferDistance1 = 0.0;
    double chamferDistance2 = 0.0;
    double rectangleWidth = 0.0;
    double rectangleHeight = 0.0;
    int32_t polygonCircumscribed = 0;
    int32_t segmentCount = 2;      // DIVIDE
    double ellipseRotation = 0.0;  // degrees about the major axis
    double dlineRightOffset = 5.0;
    int32_t dlineTerminators = 3;     // 0 none, 1 start, 2 end, 3 both
    int32_t dlineTerminatorType = 1;  // 0 line, 1 half circle
    int32_t breakIntersecting = 1;
    double toArcsTolerance = 0.001;
    int32_t shapeCentreMode = 1;  // SHAPE1: 1 the first point is the centre, 0 a corner
    double shapeFilletX = 0.0;
    double shapeFilletY = 0.0;
    double arcIncludedAngle = 1.5707963267948966;  // PLINE arcs, radians
    double arcChordDirection = 0.0;
    double arcTangentDirection = 0.0;
    // Trim, extend, chamfer and fillet.
    int32_t impliedExtension = 0;  // 1: cutting edges act as if run on
    double chamferAngle = 0.0;     // radians, 0 ... pi
    int32_t chamferMethod = 0;     // 0 two distances, 1 distance and angle
    int32_t trimMode = 1;          // 1: the picked entities are cut back and joined
    // MIRROR: 1 when the mirrored entities are new copies.
    int32_t mirrorCopy = 0;
};

// What the transform, align, stretch and lengthen commands remember from
// one run to the next: the defaults of their prompts.
struct TransformDefaults {
    CPoint2D lastDisplacement;  // MOVE and STRETCH
    double lastRotationAngle = 0.0;
    double referenceAngle = 0.0;
    double lastScaleFactor = 1.0;
    double referenceLength = 1.0;
    double lastNewLength = 1.0;
    double lastScaleX = 1.0;  // NUSCALE
    double lastScaleY = 1.0;
    double shearAngle = 0.7853981633974483;  // 45 degrees
    double shearLineAngle = 0.0;
    int32_t alignScale = 0;
    double deltaLength = 0.0;  // LENGTHEN
    double deltaAngle = 0.0;
    double percentage = 100.0;
    double totalLength = 0.0;
    double totalAngle = 0.0;
    int32_t lengthenMode = 0;  // the step that gave the value in use
    // The last MOVE (64: dx, dy), ROTATE (65: centre, angle) or SCALE (66: base, factor).
    int32_t lastTransformId = 0;
    CPoint2D lastTransformPoint;
    double lastTransformValue = 0.0;
};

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

// The state of the running command. A new view starts idle: zero, empty or
// off, but with multi-token mode on, the layer message armed and the saved
// selection-filter mask -1 (every kind).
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
    std::string resumePrompt;
    SelectionState selectionState = SelectionState::Selecting;
    int32_t pointExpected = 0;
    int32_t pointGiven = 0;
    int32_t promptMute = 0;
    int32_t multiToken = 1;
    int32_t scriptRunning = 0;
    int32_t scriptStop = 0;
    int32_t valueWait = 0;
    int32_t valueCancelled = 0;
    bool interrupted = false;
    CSavedCommand saved;
    int32_t dragKind = 0;
    int32_t leftPressArmed = 0;
    int32_t selectionFilter = -1;
    int32_t savedSelectionFilter = -1;
    int32_t snapMask = 0;
    int32_t userSnapMask = 0;
    int32_t macroRecording = 0;
    int32_t repeat = 0;
    int32_t layerMessageArmed = 1;
    int32_t atExtents = 0;
    double lastSegmentDirection = 0.0;
    int32_t currentRegionId = -1;
    int32_t showPrintArea = 0;
    int32_t showTilingGrid = 0;

    // Points, in drawing units.
    CPoint2D cursorPoint;
    CPoint2D clickPoint;
    CPoint2D lastPoint;
    CPoint2D pickedPoint;
    CPoint2D pressPoint;

    // Switches of the view that the ON/OFF steps ask about.
    int32_t gridDisplay = 0;
    int32_t ortho = 0;
    int32_t polarSnap = 0;
    int32_t smartPolar = 0;
    int32_t gridSnap = 0;
    int32_t rasterSnap = 0;  // snapping to the pixels of the background image
    int32_t radialSnap = 0;
    int32_t quickText = 0;
    // Switches put aside while a temporary track point is asked.
    bool snapModesSuspended = false;
    int32_t suspendedPolar = 0;
    int32_t suspendedSmartPolar = 0;
    int32_t suspendedOrtho = 0;

    // Answer slots of the value prompts.
    int32_t promptedInt = 0;
    int32_t promptedLong = 0;
    double promptedDouble = 0.0;
    std::string promptedText;
    int32_t* switchAsked = nullptr;

    CommandDefaults defaults;

    // The view's point template: the form of the points the point commands make.
    int32_t pointStyle = 0;  // 1: points are turned by the point rotation
    int32_t pointDisplayMode = 0;
    int32_t pointDisplayWord = 0;
    double pointSize = 1.0;
    std::string pointLabel;
    double pointRotation = 0.0;  // radians

    int32_t showRasterBackground = 1;

    // Pointer switches: the whole object snap (its kinds kept in the masks)
    // and the diagonal guides of first points.
    int32_t objectSnap = 1;
    int32_t smartPolar45 = 0;
    // The size read-out of the drawing command's preview (radius, chord, ...),
    // shown after the cursor coordinates.
    std::string previewStatus;
    TransformDefaults transforms;
    // The two-point value entry: its first point, 0 distance or 1 angle, and
    // the step that asked for the value.
    CPoint2D valueFirstPoint;
    int32_t valueMode = 0;
    int32_t valueReturnStep = 0;
    // FROM: a temporary base point that relative entry counts from.
    bool fromBaseActive = false;
    CPoint2D fromBase;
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

class CadViewCore {
public:
    static constexpr int kLineLimit = 1000;  // characters kept in the pane

    explicit CadViewCore(ICadViewHost& host);
    virtual ~CadViewCore();
    CadViewCore(const CadViewCore&) = delete;
    CadViewCore& operator=(const CadViewCore&) = delete;

    ICadViewHost& Host() { return m_host; }
    CadCommandState& State() { return m_state; }
    const CadCommandState& State() const { return m_state; }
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
    CommandDefaults& Defaults() { return m_state.defaults; }
    TransformDefaults& Transforms() { return m_state.transforms; }
    const CPoint2D& PickedPoint() const { return m_state.pickedPoint; }
    const CPoint2D& CursorPoint() const { return m_state.cursorPoint; }
    void SetSelectionState(SelectionState state) { m_state.selectionState = state; }
    void SetPreviewStatus(std::string text) { m_state.previewStatus = std::move(text); }
    void SetSelectionFilter(int32_t filter) { m_state.selectionFilter = filter; }
    void SetClickPoint(const CPoint2D& point) { m_state.clickPoint = point; }
    // The running command: its id, and the keyword its repeat and help go by.
    void SetCommandId(int32_t id) { m_state.commandId = id; }
    void SetRunningKeyword(std::string keyword) { m_state.runningKeyword = std::move(keyword); }
    void ClearPendingCommand() { m_state.pendingCommandId = 0; }
    // MULTIPLE is on: the command starts again when it ends.
    bool IsRepeating() const { return m_state.repeat != 0; }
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
        m_state.gridSnap = 0;
        m_state.polarSnap = 0;
        m_state.radialSnap = 0;
        m_state.ortho = 0;
        m_state.snapMask = mask;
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
    // Set by a script run while it drives the view: waitEnded when a value
    // wait is over, stopped when the user stops the script (Escape).
    struct ScriptLink {
        std::function<void()> waitEnded;
        std::function<void()> stopped;
    };
    void SetScriptLink(ScriptLink link) { m_scriptLink = std::move(link); }
    // Escape typed while a script runs: the script is told to stop.
    void StopScript();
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
    int StartOnOffPrompt(int32_t* sw);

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
    void SuspendSnapModes();
    void RestoreSnapModes();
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
    void SetShowRasterBackground(int on) { m_state.showRasterBackground = on ? 1 : 0; }
    // A point step of POINT (mpoint false) or MPOINT clicked at point while
    // points are turned: asks for the rotation (step 197 or 198).
    void StartPointRotation(const CPoint2D& point, bool mpoint);
    // "One step back": the step before the newest one, or a cancel.
    int StepBack();
    // Reports an exception that a handler let through, drops the current
    // undo step (the drawing keeps what it had before it) and ends the command.
    void RecoverFromException(const std::string& place, const std::string& what);
    // Empties the snap candidates of the view's snap collection and drops its parallel guide.
    void ClearSnapCandidates();
    // The two-point value entry: a click at a value step gives the first
    // point; the second click (step 274) types the distance (mode 0) or the
    // direction in degrees (mode 1) into the step that asked.
    void StartPickValue(int mode, const CPoint2D& first);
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
    bool RefuseBeyondRange(double value, const std::string& typed);
    bool GetValue(const std::string& text, double& value, double factor);
    bool GetAngleValue(const std::string& text, double& radians);
    // 0 for an empty text; 1 with the value; -1 (value untouched, message
    // shown) for a number outside the 32-bit range.
    int GetIntValue(const std::string& text, int32_t& value);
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
    void ArmLeftPress() { m_state.leftPressArmed = 1; }
    void DisarmLeftPress() { m_state.leftPressArmed = 0; }

    // --- value prompts of scripts ------------------------------------------------------------------
    void PromptPoint(const std::string& prompt);
    void PromptInt(const std::string& prompt);
    void PromptIntDefault(const std::string& prompt, int16_t value);
    void PromptLong(const std::string& prompt);
    void PromptLongDefault(const std::string& prompt, int32_t value);
    void PromptDouble(const std::string& prompt);
    void PromptDoubleDefault(const std::string& prompt, double value);
    void PromptText(const std::string& prompt);
    void PromptTextDefault(const std::string& prompt, const std::string& value);
    // The waiting side of a value prompt or of a command's next move (a
    // script asks, the user answers): the wait starts here and is over when
    // the step answers, changes or ends, or the command is cancelled. The
    // script link's waitEnded is called then (the run thread sleeps on it).
    void BeginValueWait();
    bool IsValueWaitOver() const { return !m_state.valueWait || m_state.valueCancelled; }
    bool WasValueAnswered() const { return !m_state.valueCancelled; }
    CPoint2D GetClickPoint() const { return m_state.clickPoint; }
    int16_t GetPromptedInt() const { return static_cast<int16_t>(m_state.promptedInt); }
    int32_t GetPromptedLong() const { return m_state.promptedLong; }
    double GetPromptedDouble() const { return m_state.promptedDouble; }
    const std::string& GetPromptedText() const { return m_state.promptedText; }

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
    void EndValueWait();
    // A user command ("M_..."): its script function runs on this view.
    void RunUserCommand(const std::string& keyword);
    ScriptLink m_scriptLink;
    std::shared_ptr<CadViewCore*> m_lifeToken;
    bool RunStepHandler(const std::string& token, bool& consumed);
    bool ServeTransparent(const std::string& token);
    bool RunBuiltInStep(const std::string& token);
    int StartRegistered(const std::string& keyword);
    // The running command object, when the running command id is its own.
    CadCommand* RunningCommand() const;
    void PlaceTypedPoint(double x, double y);
    void AnswerValue(int restorePoints);
    void BuildRotatedPoint(const CPoint2D& at, double rotation);
    void InsertRotatedPoint();
    void PreviewRotatedPoint(const CPoint2D& cursor);

    ICadViewHost& m_host;
    CadCommandState m_state;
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
