#pragma once
// What the command engine of a CAD view asks of the window that shows it (or
// of a test): the drawing, the repaint, the zoom and the mapping, the pointer
// platform, and the window's dialogs and settings that commands reach.

#include "cad/commands/PointerInput.h"
#include "core/geometry/CPoint2D.h"
#include "core/geometry/CRect2D.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CCadDrawing;
class CCurve;
class CQVKCurves;
class CLighteningHoleArray;
class CSplitLineArray;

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
    // A command's change is complete and its transaction is about to close
    // as one undo step; a fault thrown here takes the whole change back.
    virtual void BeforeCommitCloses() {}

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
