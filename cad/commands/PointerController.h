#pragma once
// The mouse side of one CAD view: the button and move messages, the click
// frame that hands a click to the running step or to the built-in gestures of
// an idle view (pick, selection and zoom windows, pan, dragging the
// selection, grip editing and the vertex stretch), the move frame with its
// hover highlight, window preview, edge scrolling and read-out, and the
// window and polygon selections. It owns what the view remembers between
// mouse messages (PointerInput) and reaches the engine only through
// PointerPort: the shared step state the gestures run over, the previews they
// draw, the messages they print and the command lifecycle they end in.

#include "cad/commands/CommandState.h"
#include "cad/commands/PointerInput.h"

#include <cstdint>
#include <string>

class COpzioni;
class CPointList;
class CUndoStep;
class EditingTooltip;
class ICadViewHost;
class SnapPipeline;

// What the pointer asks of the engine that runs the commands.
class PointerPort {
public:
    virtual ~PointerPort() = default;
    // The step the gestures run over (they run as command ids of their own).
    virtual CadCommandState& State() = 0;
    virtual COpzioni& Options() = 0;
    virtual CQVKCurves* GetCurves() const = 0;
    // The previews: the rubber band, the line a grip drag reads out, the
    // selection or zoom window, the points of a selection polygon.
    virtual CCurve& RubberBand() = 0;
    virtual CCurve& GripReadOut() = 0;
    virtual CCurve& WindowRegion() = 0;
    virtual const CPointList& PolygonPoints() const = 0;
    // Messages on the command line.
    virtual void Print(const std::string& message) = 0;
    virtual void PrintPrompt(const std::string& prompt) = 0;
    virtual void ReportEditOffObjects(int selected, int leftUnchanged) = 0;
    virtual void RecoverFromException(const std::string& place, const std::string& what) = 0;
    // The running step: a click, a move, a typed line, the Enter key.
    virtual void ClickAndFollow(const CPoint2D& point) = 0;
    virtual void MouseMove(const CPoint2D& point) = 0;
    virtual int RunCommandString(const std::string& text) = 0;
    virtual void OnChar(char32_t key, bool caretAtEnd) = 0;
    // The picked vertices are stretched from cursor: the stretch's steps run
    // as a command under GestureId::VertexStretch.
    virtual void StartVertexStretch(const CPoint2D& cursor) = 0;
    // The command's end, cancel and resumption, and the view.
    virtual int ResetCommand(int recalcExtents, int redraw, int redrawNow, int printEmptyLine) = 0;
    virtual void CancelCommand(int print) = 0;
    virtual void ClearDynamicElements() = 0;
    virtual void ResumeInterruptedCommand(int restorePoints) = 0;
    virtual void RefreshView(bool force) = 0;
    virtual void ZoomExtents() = 0;
    // The drawing's undo step in the making, and its closing.
    virtual CUndoStep* GetCurrentUndoRecord() = 0;
    virtual void SaveUndoText(const std::string& message, const std::string& caption, int print) = 0;
};

class PointerController {
public:
    PointerController(ICadViewHost& host, PointerPort& port, SnapPipeline& snap, EditingTooltip& tooltip);
    PointerController(const PointerController&) = delete;
    PointerController& operator=(const PointerController&) = delete;

    PointerInput& Input() { return m_input; }
    const PointerInput& Input() const { return m_input; }

    // The mouse messages (flags: MouseFlag bits; x, y: window pixels).
    void OnLButtonDown(int flags, int x, int y);
    void OnLButtonUp(int flags, int x, int y);
    void OnLButtonDblClk();
    void OnMButtonDown(int flags, int x, int y);
    void OnMButtonUp(int flags, int x, int y);
    void OnRButtonDown(int flags, int x, int y);
    void OnRButtonUp(int flags, int x, int y);
    void OnMouseMove(int flags, int x, int y);

    // A raw device point through the snapping to the cursor point (click: a
    // left release); the device point follows the world point. Returns the drag flag.
    int SnapCursor(CPoint2D& world, ViewPixel& device, bool click);
    // One click through the frame around the step handlers and the gestures.
    // device (-1, -1): a click not made by the mouse.
    void ClickFrame(const CPoint2D& world, ViewPixel device, int flags, int drag);
    // One move through the frame around the step previews.
    void MoveFrame(const CPoint2D& world, ViewPixel device, int flags, int drag);
    // A point given to the gesture commandId itself (a window's corner typed
    // rather than clicked).
    void GestureFrame(const CPoint2D& point, ViewPixel device, int flags, int drag, int32_t commandId);
    // The press hit test: 0 when the press is consumed (no click follows).
    int TrovaCosaHoCliccato(int x, int y);

    // The pick distance in drawing units: the pick box and one pixel, through
    // the view's mapping (Ctrl magnifies it).
    double PickDistance() const;
    // The pick of a click: the eligible entities under point within the pick
    // distance; several go to the host's chooser. The picked entity is
    // selected in mode (or its selection toggled) and its id, hit segment and
    // hit point are given back. 1 picked, 0 nothing there, -1 cancelled.
    int Pick(const CPoint2D& point, bool toggle, int mode, int32_t* id = nullptr, int32_t* index = nullptr,
             CPoint2D* hitPoint = nullptr);
    // The window or crossing selection of two corners.
    int Seleziona(const CPoint2D& first, const CPoint2D& second, bool toggle, int mode);
    // The polygon selections over the port's closed point list (window:
    // inside only; otherwise crossing too); fewer than three vertices select nothing.
    void SelezionaPoligonale(bool window);
    void SelezionaPoligonaleDentro(bool crossingToo);
    void SelezionaPoligonaleVertici();

    // A command ends: the vertex picking, the grip hits and the drag stop;
    // the vertices a stretch selection caught stay for the STRETCH it starts.
    void EndCommand();
    // The hover copy and the drag copies go.
    void ClearPreviews();

private:
    // The entity the pick selected no longer hovers; its vertices picked
    // one by one leave the stretch when it is selected whole.
    void Picked(CQVKCurves& curves, const CCurve& picked);
    void DropSelection();
    void DropGrips();
    void DragMove(const CPoint2D& cursor);
    void UpdateHover(const ViewPixel& device);
    void UpdateWindowPreview(const CPoint2D& cursor);
    void AutoScrollOrPan(const CPoint2D& cursor, const ViewPixel& device);
    void UpdateReadOut();
    CCurve* FindDragCopy(int32_t id);

    ICadViewHost& m_host;
    PointerPort& m_port;
    SnapPipeline& m_snap;
    EditingTooltip& m_tooltip;
    PointerInput m_input;
};
