// The pointer's messages, frames, gestures, drops and selections.

#include "cad/commands/PointerController.h"
#include "core/model/drawing/CDrawingCommit.h"
#include "cad/commands/CadViewHost.h"
#include "cad/commands/CommandStrings.h"
#include "cad/commands/EditingTooltip.h"
#include "cad/commands/SnapPipeline.h"
#include "core/geometry/CSnapCandidateList.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/PointDistance.h"
#include "core/model/collection/ObjectSnap.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/entities/CRegion.h"
#include "core/model/styles/CLayerTable.h"
#include "core/settings/COpzioni.h"
#include "platform/base/StringTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <numbers>

namespace {

// Two presses closer than this on both axes, within the double-click time, are a double click.
constexpr int kDoubleClickPixels = 20;
// A press and release this many pixels apart on an axis are a drag.
constexpr int kDragPixels = 35;
// The hover search runs while the mouse moves less than this on an axis.
constexpr int kHoverPixels = 3;
// Passed to LimitGrips after window and polygon selections and after a dropped selection; a single
// click's Pick doesn't call it.
constexpr int kMaxGripEntities = 10;
// A drag within this many pixels of the window's edge scrolls the view.
constexpr int kEdgeScrollPixels = 20;
// The steps of the two window gestures: a click under step 1 stores the first corner, a click
// under step 2 closes the window. An idle click that hits nothing goes straight to step 2, because
// its own point is already the first corner.
constexpr int32_t kStepWindowFirst = 1;
constexpr int32_t kStepWindowSecond = 2;
// When a keyword is pending and this is the resume step, a pick or a window shows the command's
// prompt again and leaves it collecting, where it would otherwise be reset.
constexpr int32_t kStepSelectionResume = 246;
// ClickFrame hands clicks to the running step only up to this step number; above it they go to
// GestureFrame.
constexpr int32_t kLastClickStep = 430;
constexpr double kZoomWindowMargin = 5.0;  // percent
constexpr int kWindowFillCrossing = 1;
constexpr int kWindowFillWindow = 5;
constexpr int kWindowFillZoom = 2;
constexpr int kWindowFillStretch = 4;
constexpr uint8_t kWindowFillTransparency = 85;  // percent
constexpr int kWindowOutlineSelecting = 1;
constexpr int kWindowOutlineOther = 7;
constexpr const char* kUnknownError = "unknown error";

constexpr const char* kOppositeCorner = "Pick the opposite corner of the selecting area....";
constexpr const char* kEditOffLock = "Action cancelled, some Object's Layers are in  'Lock=on' state";

// The ids whose clicks ClickFrame sends to GestureFrame. GestureId::VertexStretch is not among
// them, so the clicks of a vertex stretch go to the command's own steps.
bool IsGesture(int32_t id)
{
    return id == GestureId::Idle || id == GestureId::ZoomWindow || id == GestureId::SelectionWindow ||
           id == GestureId::Pan || id == GestureId::DragSelection || id == GestureId::GripPressed ||
           id == GestureId::GripsDragged;
}

std::string Count(const char* format, long long n)
{
    return FormatText(format, {MessageArg{n}});
}

// An entity whose layer can't be found counts as not editable, the same rule as in
// LayerChecks::Check.
bool OnEditableLayer(const CQVKCurves& curves, const CCurve& c)
{
    const CLayer* layer = curves.GetCurveLayer(&c);
    return layer && layer->lock == 0;
}

// Moving an end grip can open such an outline. The grip code asks this of the entity before the
// move to know whether it has to be closed again afterwards.
bool IsClosedPolyline(CCurve& c)
{
    return (c.GetKind() == CurveKind::Polyline || c.GetKind() == CurveKind::Region) && c.IsClosed();
}

}  // namespace

PointerInput::PointerInput() = default;
PointerInput::~PointerInput() = default;

PointerController::PointerController(ICadViewHost& host, PointerPort& port, SnapPipeline& snap, EditingTooltip& tooltip)
    : m_host(host), m_port(port), m_snap(snap), m_tooltip(tooltip)
{
}

// Fills world and device from the pixel passed in, after the snaps, and returns 1 when the pointer
// is dragging. The drag distance is measured before snapping, so a snap that jumps far away can't
// turn a click into a drag.
int PointerController::SnapCursor(CPoint2D& world, ViewPixel& device, bool click)
{
    PointerInput& p = m_input;
    world = m_host.DeviceToWorld(device);
    // One axis is enough: a press at x 100 with the pointer at x 135 is a drag, at x 134 it is not
    // unless y moved 35 pixels. When the press already set a drag kind, on a grip or a selected
    // entity, it counts as a drag even without any movement.
    const int drag = p.leftPressArmed && (p.dragKind != 0 || std::abs(device.x - p.pressDevice.x) >= kDragPixels ||
                                          std::abs(device.y - p.pressDevice.y) >= kDragPixels)
                         ? 1
                         : 0;
    const CPoint2D raw = world;
    world = m_snap.Snap(raw, click);
    // The pixel is computed again only when a snap moved the point; an unsnapped cursor keeps the
    // exact pixel it came with.
    if (world.x != raw.x || world.y != raw.y)
        device = m_host.WorldToDevice(world);
    p.cursorDevice = device;
    return drag;
}

// Drops the pointer state that belongs to one command. Vertices of a stretch selection survive
// exactly one call: the flag is cleared below, so the next call removes them unless a new stretch
// selection has begun.
void PointerController::EndCommand()
{
    PointerInput& p = m_input;
    p.dragKind = 0;
    p.lastSegmentDirection = 0.0;
    p.vertexPicking = false;
    // The vertices a stretch selection caught outlive the reset that starts
    // STRETCH on them; the reset that ends STRETCH drops them.
    if (!p.stretchSelection)
        p.pickedVertices.RemoveAll();
    p.stretchSelection = false;
    p.gripHits.Clear();
    p.gripsDraggedMarker = false;
    p.lockReportedOnce = false;
}

// hoverId must go to 0 together with the hover copy. If it stayed, UpdateHover would take the same
// entity for one already highlighted and not show it again.
void PointerController::ClearPreviews()
{
    m_input.dragCopies.RemoveAllCurves();
    m_input.hover.RemoveAllCurves();
    m_input.hoverId = 0;
}

// Runs after Pick has changed the selection. While vertices are being picked, deselecting an
// entity also takes its vertices out of the list. The hover copy is dropped because it was made
// before the selection changed; the next slow move looks again.
void PointerController::Picked(CQVKCurves& curves, const CCurve& picked)
{
    PointerInput& p = m_input;
    // Vertices of an entity now selected whole are no longer picked on their own.
    if (p.stretchSelection)
        curves.PruneGripList(p.pickedVertices);
    if (p.vertexPicking && !picked.IsSelected())
        p.pickedVertices.RemoveEntity(picked.id);
    p.hover.RemoveAllCurves();
    p.hoverId = 0;
}

// --- the pick of a click --------------------------------------------------------------------------

double PointerController::PickDistance() const
{
    // Turns the pick box from pixels into world units, so its size on screen is the same at any
    // zoom. A visible window 200 units wide in a client 1000 pixels wide gives 0.2 units a pixel;
    // a box size of 4 then reaches (4 + 1) * 0.2 = 1 unit, or 3 units with Ctrl held and a factor
    // of 3. A client without width gives 0.
    int w = 0;
    int h = 0;
    m_host.GetClientSize(w, h);
    const double worldPerPixel = w > 0 ? m_host.GetVisibleWindow().Width() / w : 0.0;
    const COpzioni& o = m_port.Options();
    // Ctrl magnifies the pick box.
    const double magnify = m_host.IsCtrlHeld() && o.MagnifyFactor > 0 ? o.MagnifyFactor : 1.0;
    return (o.PickBoxSizePixel + 1) * worldPerPixel * magnify;
}

// Returns 1 when an entity was picked, 0 when none lies at the point, and -1 when the user chose
// none of several or an exception was reported. The difference matters to GestureFrame, which
// opens a selection window on 0 but not on -1. The three outputs may be null and are written only
// once an entity has been found.
int PointerController::Pick(const CPoint2D& point, bool toggle, int mode, int32_t* id, int32_t* index,
                            CPoint2D* hitPoint)
{
    CQVKCurves* curves = m_port.GetCurves();
    if (!curves)
        return 0;
    try {
        std::vector<int32_t> ids;
        std::vector<int32_t> segments;
        if (curves->CollectCurvesAtPoint(point.x, point.y, PickDistance(), ids, &segments, nullptr, nullptr, false) ==
            0)
            return 0;
        size_t row = 0;
        // With several entities in reach the host asks which one is meant; an answer outside the
        // list counts as no choice. The chosen row then indexes both ids and segments.
        if (ids.size() > 1) {
            const int chosen = m_host.ChooseSingleObject(ids);
            m_host.RedrawNow();
            if (chosen < 0 || static_cast<size_t>(chosen) >= ids.size())
                return -1;
            row = static_cast<size_t>(chosen);
        }
        CCurve* picked = curves->FindCurveById(ids[row]);
        if (!picked)
            return 0;
        // Without toggle an entity that is already selected stays selected; with it the pick turns
        // the selection off again.
        picked->SetSelected(toggle ? !picked->IsSelected() : true, mode);
        if (id)
            *id = ids[row];
        if (index)
            *index = segments[row];
        if (hitPoint)
            *hitPoint = point;
        m_host.ShowSelectionFormat();
        Picked(*curves, *picked);
        return 1;
    } catch (const std::exception& e) {
        m_port.RecoverFromException("CViewCad::SelezionaEx", e.what());
    } catch (...) {
        m_port.RecoverFromException("CViewCad::SelezionaEx", kUnknownError);
    }
    return -1;
}

// --- buttons ---------------------------------------------------------------------------------------

void PointerController::OnLButtonDown(int flags, int x, int y)
{
    try {
        PointerInput& p = m_input;
        const uint32_t now = m_host.TickCount();
        // pressDevice still holds the earlier press here, as it is overwritten only further down.
        // The unsigned subtraction keeps the interval right when the tick counter wraps around.
        const bool twice = p.haveLeftPress && now - p.lastLeftPressTick < m_host.DoubleClickTime() &&
                           std::abs(x - p.pressDevice.x) < kDoubleClickPixels &&
                           std::abs(y - p.pressDevice.y) < kDoubleClickPixels;
        p.haveLeftPress = true;
        p.lastLeftPressTick = now;
        // The rest of the press is skipped: no new anchor, hit test or guides. The time was stored
        // above, though, so a third quick press near the same place is again taken as a double
        // click.
        if (twice) {
            OnLButtonDblClk();
            return;
        }
        // The press body.
        CadCommandState& s = m_port.State();
        p.pressDevice = p.dragAnchorDevice = ViewPixel{x, y};
        m_snap.ForgetPress();
        p.gripsDraggedMarker = false;
        p.referenceMarker = false;
        p.baseFromGrip = false;
        // ClickFrame drops a release when this is 0, that is when the button did not go down in
        // this view.
        p.buttonDownInView = 1;
        // The hit test uses the cursor point left by the last move, after its snaps, and not the
        // raw x and y. The press therefore acts on the point the snaps chose.
        const ViewPixel at = m_host.WorldToDevice(s.cursorPoint);
        // A 0 means that the press was used up or refused in the hit test. OnLButtonUp then skips
        // the click frame, and no press is armed here.
        p.pressAccepted = TrovaCosaHoCliccato(at.x, at.y);
        if (p.pressAccepted) {
            p.pressWorld = s.cursorPoint;
            m_input.pressPoint = s.cursorPoint;
            m_input.leftPressArmed = 1;
        }
        (void)flags;
        // Read after the hit test, which may itself have started a grip drag and set the id. In
        // that case the points it stored must not be overwritten below.
        if (s.commandId != 0)
            return;
        // An idle press leaves guides through the cursor for what follows.
        if (!s.interrupted)
            m_snap.ClearTrackingGuides();
        m_snap.AddFirstPointGuides(s.cursorPoint, false);
        s.pickedPoint = s.cursorPoint;
    } catch (const std::exception& e) {
        m_port.RecoverFromException("CViewCad::OnLButtonDown", e.what());
    } catch (...) {
        m_port.RecoverFromException("CViewCad::OnLButtonDown", kUnknownError);
    }
}

void PointerController::OnLButtonDblClk()
{
    // Limited to the idle state, so two quick presses during a command can't start another one on
    // top of it.
    if (m_port.State().commandId == 0)
        m_port.RunCommandString("PROPERTY");
}

void PointerController::OnLButtonUp(int flags, int x, int y)
{
    // A click takes effect on the release. The position is snapped again, this time as a click,
    // and the drag answer then tells ClickFrame whether this is a click or the end of a drag.
    PointerInput& p = m_input;
    try {
        if (m_input.leftPressArmed && p.pressAccepted) {
            ViewPixel device{x, y};
            CPoint2D world;
            const int drag = SnapCursor(world, device, true);
            m_port.State().cursorPoint = world;
            ClickFrame(world, device, flags, drag);
        }
    } catch (const std::exception& e) {
        m_port.RecoverFromException("CViewCad::OnLButtonUp", e.what());
    } catch (...) {
        m_port.RecoverFromException("CViewCad::OnLButtonUp", kUnknownError);
    }
    // Set back even after an exception, so a refused press silences only its own release and not
    // the next one.
    p.pressAccepted = 1;
    p.viewMoving = false;
    p.buttonDownInView = 0;
}

// Anchors a pan at this pixel. dragKind is set to none so that MoveFrame takes the following moves
// as a pan and not as a drag of copies.
void PointerController::OnMButtonDown(int /*flags*/, int x, int y)
{
    PointerInput& p = m_input;
    const uint32_t now = m_host.TickCount();
    p.dragAnchorDevice = ViewPixel{x, y};
    m_input.dragKind = 0;
    const bool twice = p.haveMiddlePress && now - p.lastMiddlePressTick < m_host.DoubleClickTime();
    p.haveMiddlePress = true;
    p.lastMiddlePressTick = now;
    if (twice) {
        try {
            m_port.ZoomExtents();
        } catch (const std::exception& e) {
            m_port.RecoverFromException("CViewCad::OnMButtonDblClk", e.what());
        }
    }
}

// Pans by what is left since the last move, because AutoScrollOrPan advances the anchor with every
// move: with the anchor at x 300 and the release at x 310 the rest is -10. The command that the
// pan set aside gets its id back; if the pan never took over, the running id stays as it is.
void PointerController::OnMButtonUp(int /*flags*/, int x, int y)
{
    PointerInput& p = m_input;
    try {
        m_host.PanBy(p.dragAnchorDevice.x - x, p.dragAnchorDevice.y - y);
        if (m_port.State().commandId == GestureId::Pan)
            m_port.State().commandId = p.savedCommandId;
        p.viewMoving = false;
        p.savedCommandId = 0;
        m_port.RefreshView(false);
    } catch (const std::exception& e) {
        m_port.RecoverFromException("CViewCad::OnMButtonUp", e.what());
    }
}

void PointerController::OnRButtonDown(int /*flags*/, int /*x*/, int /*y*/)
{
    PointerInput& p = m_input;
    const uint32_t now = m_host.TickCount();
    if (p.haveRightPress && now - p.lastRightPressTick < m_host.DoubleClickTime())
        m_host.Beep();
    p.haveRightPress = true;
    // OnRButtonUp measures from this time how long the button was held.
    p.lastRightPressTick = now;
}

void PointerController::OnRButtonUp(int flags, int x, int y)
{
    try {
        const PointerInput& p = m_input;
        const COpzioni& o = m_port.Options();
        const uint32_t held = m_host.TickCount() - p.lastRightPressTick;
        const bool shift = (flags & MouseFlag::Shift) != 0 || m_host.IsShiftHeld();
        // The menu opens when the Enter option is off, when the button was held longer than the
        // delay, or with Shift. The comparison is strict: with a delay of 250 a hold of exactly
        // 250 milliseconds is still a quick click. A quick click while another button is down does
        // nothing.
        if (o.APPLICA_RIGHTCLICK_ENTER == 0 || held > static_cast<uint32_t>(o.RitardoPopUpMenuMillisec) || shift) {
            m_host.OpenContextMenu(ViewPixel{x, y});
        } else if (!m_host.IsLeftButtonHeld() && !m_host.IsMiddleButtonHeld()) {
            // A quick right click is Enter on the command line.
            m_port.OnChar(U'\r', true);
        }
    } catch (const std::exception& e) {
        m_port.RecoverFromException("CViewCad::OnRButtonUp", e.what());
    }
}

// --- moves -----------------------------------------------------------------------------------------

void PointerController::OnMouseMove(int flags, int x, int y)
{
    PointerInput& p = m_input;
    try {
        ViewPixel device{x, y};
        // Kept without snapping. AutoScrollOrPan compares this pixel with the window's edges,
        // while device may be moved by a snap below.
        p.pointerDevice = device;
        CPoint2D world;
        int drag = 0;
        // With the middle button down the snaps are skipped and the move always counts as a drag,
        // so a pan follows the raw pointer and does not jump with the snaps.
        if (flags & MouseFlag::Middle) {
            world = m_host.DeviceToWorld(device);
            drag = 1;
        } else {
            // An armed press is not enough for a drag; the left button must still be down in this
            // message.
            drag = SnapCursor(world, device, false) && (flags & MouseFlag::Left) ? 1 : 0;
        }
        // Set before the calls below, since UpdateHover searches at this point.
        m_port.State().cursorPoint = world;
        UpdateHover(device);
        UpdateWindowPreview(world);
        MoveFrame(world, device, flags, drag);
    } catch (const std::exception& e) {
        m_port.RecoverFromException("CViewCad::OnMouseMove", e.what());
    } catch (...) {
        m_port.RecoverFromException("CViewCad::OnMouseMove", kUnknownError);
    }
    // Stored last, because UpdateHover compares the new position with that of the previous move.
    p.lastHoverDevice = ViewPixel{x, y};
}

void PointerController::UpdateHover(const ViewPixel& device)
{
    PointerInput& p = m_input;
    const CadCommandState& s = m_port.State();
    CQVKCurves* curves = m_port.GetCurves();
    // One slow axis is enough: 2 pixels in x and 40 in y still search. A move that is fast on both
    // axes finds nothing and so removes the highlight.
    const bool slow = std::abs(device.x - p.lastHoverDevice.x) < kHoverPixels ||
                      std::abs(device.y - p.lastHoverDevice.y) < kHoverPixels;
    if (!m_port.Options().AbilitaCurvaLampeggianteSottoSelezione || !curves)
        return;
    CCurve* under = nullptr;
    if (!s.pointExpected && slow) {
        const CPoint2D& c = s.cursorPoint;
        under = curves->FindSingleCurveAtPoint(c.x, c.y, PickDistance());
    }
    if (!under) {
        p.hover.RemoveAllCurves();
        p.hoverId = 0;
        return;
    }
    // In both cases the present hover copy is left alone. For the entity already shown this also
    // keeps the blink from starting over with each move.
    if (under->IsSelected() || under->id == p.hoverId)
        return;
    p.hover.RemoveAllCurves();
    // The highlight is a selected copy, so the entity in the drawing keeps its own selection
    // state.
    if (p.hover.AppendCurveKeepId(under) >= 0)
        if (CCurve* copy = p.hover.GetAt(p.hover.GetSize() - 1))
            copy->SetSelected(true, 2);
    p.hoverId = under->id;
    p.hoverBlink = 0;
}

void PointerController::UpdateWindowPreview(const CPoint2D& cursor)
{
    // Rebuilds the preview from nothing on each mouse move while the second corner is awaited, and
    // clears it otherwise. It runs before MoveFrame, which looks at the region's kind to tell the
    // tooltip whether a window is shown.
    PointerInput& p = m_input;
    const CadCommandState& s = m_port.State();
    const bool window = s.step == kStepWindowSecond &&
                        (s.commandId == GestureId::SelectionWindow || s.commandId == GestureId::ZoomWindow);
    if (!window) {
        m_port.WindowRegion().Clear(false, false);
        return;
    }
    CRect2D r;
    r.SetFromCorners(p.windowFirst.x, p.windowFirst.y, cursor.x, cursor.y);
    m_port.WindowRegion().Clear(false, false);
    // A window without width or height has no area to fill; the region stays empty until the
    // cursor leaves the first corner on both axes.
    if (r.Width() <= 0.0 || r.Height() <= 0.0)
        return;
    // A translucent region over the window: its fill tells window, crossing,
    // stretch and zoom apart; the outline stays.
    CCurve rectangle(-1);
    rectangle.MakeRectangle(CPoint2D(r.left, r.bottom), r.Width(), r.Height(), 0.0, 0.0);
    // When no region can be made of the rectangle, the plain rectangle takes its place, so the
    // user still sees the window.
    if (!MakeRegion(m_port.WindowRegion(), rectangle, false, false, false))
        m_port.WindowRegion().Copy(rectangle);
    int fill = kWindowFillZoom;
    // Stretch is tested first because its windows also close under SelectionWindow and would
    // otherwise get the fill of an ordinary selection. For those the direction decides: from a
    // first corner at x 10, a cursor at x 4 shows a crossing window and one at x 25 an inside
    // window. Seleziona follows the same direction.
    if (p.stretchSelection)
        fill = kWindowFillStretch;
    else if (s.commandId == GestureId::SelectionWindow)
        fill = cursor.x <= p.windowFirst.x ? kWindowFillCrossing : kWindowFillWindow;
    SetFillColor(m_port.WindowRegion(), static_cast<int16_t>(fill));
    SetFillTransparency(m_port.WindowRegion(), kWindowFillTransparency);
    const bool selecting = s.commandId == GestureId::SelectionWindow;
    m_port.WindowRegion().SetColor(selecting ? kWindowOutlineSelecting : kWindowOutlineOther);
    // The crossing window shows in the selected look.
    m_port.WindowRegion().SetSelected(selecting && fill == kWindowFillCrossing, 0);
}

void PointerController::MoveFrame(const CPoint2D& world, ViewPixel device, int flags, int drag)
{
    // The common end of a real mouse move and of the refresh that ClickFrame makes after a click.
    // The order matters: the base and the running step come first, then the drags, and only then
    // the guide, tooltip and read-out, which show the result.
    PointerInput& p = m_input;
    CadCommandState& s = m_port.State();
    const bool left = (flags & MouseFlag::Left) != 0;
    const bool middle = (flags & MouseFlag::Middle) != 0;
    // The mouse is captured at the first move with a button down and let go at the first move
    // without one. The refresh after a click carries no button flags, so it is kept out of here;
    // it would otherwise end a capture that is still needed.
    if (!p.syntheticMove && (device.x != -1 || device.y != -1)) {
        if (!left && !middle && !drag) {
            if (p.captured)
                m_host.ReleaseMouseCapture();
            p.captured = false;
            m_host.SetPointerCursor(PointerCursor::Arrow);
        } else if (!p.captured) {
            m_host.CaptureMouse();
            p.captured = true;
            m_host.SetPointerCursor(PointerCursor::Held);
        }
    }
    // A deferred perpendicular or tangent: the base follows the cursor, as
    // the foot or tangent point from the cursor; of several, the one nearest
    // the place the click snapped to on the entity.
    if (const std::optional<CPoint2D> base = m_snap.DeferredBase(world)) {
        // The base has moved, so guides drawn through the former one no longer apply and are
        // dropped.
        s.pickedPoint = *base;
        s.lastPoint = s.pickedPoint;
        m_snap.ClearTrackingGuides();
    }
    m_port.MouseMove(world);
    // Written again after the call, so the code below works with the point of this frame whatever
    // the running step left there.
    s.cursorPoint = world;

    // Once a grip has been pressed, its copies follow the cursor even with no button held. The
    // other drags need an armed press or the middle button, and a real move.
    const bool gripsFollow = s.commandId == GestureId::GripPressed || s.commandId == GestureId::GripsDragged;
    if (((m_input.leftPressArmed || middle) && !p.syntheticMove) || gripsFollow) {
        switch (static_cast<DragKind>(m_input.dragKind)) {
        case DragKind::None:
            if (drag && (left || middle))
                AutoScrollOrPan(world, device);
            break;
        // When the button is up or the move is no drag, the kind is dropped, so later moves don't
        // carry the copies along.
        case DragKind::Selection:
            if (drag && left)
                DragMove(world);
            else
                m_input.dragKind = 0;
            break;
        // While single vertices are being picked with Shift the kind is Grips as well, but nothing
        // may follow the cursor.
        case DragKind::Grips:
            if (!p.vertexPicking)
                DragMove(world);
            break;
        }
    }

    // The parallel snap's guide line from the last point.
    m_snap.UpdateParallelGuide(s.lastPoint);
    // Filled after the drags, which may have changed the command id, the points and the rubber
    // band in this same frame.
    TooltipStep tip;
    tip.commandId = s.commandId;
    tip.step = s.step;
    tip.selectionState = s.selectionState;
    tip.lastPoint = s.lastPoint;
    tip.pickedPoint = s.pickedPoint;
    tip.cursorPoint = s.cursorPoint;
    tip.bandShown = m_port.RubberBand().GetKind() != CurveKind::Empty;
    tip.windowShown = m_port.WindowRegion().GetKind() != CurveKind::Empty;
    m_tooltip.Update(tip, m_port.Options());
    UpdateReadOut();
    // Cleared at the end, so the mark set by ClickFrame holds for one frame and the next move is
    // real again.
    p.syntheticMove = false;
    m_host.RedrawNow();
}

void PointerController::UpdateReadOut()
{
    PointerInput& p = m_input;
    const CadCommandState& s = m_port.State();
    const CQVKCurves* curves = m_port.GetCurves();
    const std::string unit = curves ? curves->unitAbbrev : std::string();
    const CPoint2D& c = s.cursorPoint;
    char text[256];
    std::snprintf(text, sizeof text, "x = %.4f %s, y = %.4f %s", c.x, unit.c_str(), c.y, unit.c_str());
    std::string line = text;
    // The differences count from the last click: from (1, 1) to a cursor at (4, 5) they are dx =
    // 3, dy = 4, d = 5 and alpha = 53.13 degrees. The angle runs from -180 to 180. A text left by
    // the step, such as the one MoveGrip writes during a grip drag, is shown in their place.
    if (s.pointGiven && p.stepStatus.empty()) {
        const double dx = c.x - p.lastClicked.x, dy = c.y - p.lastClicked.y;
        std::snprintf(text, sizeof text, "; dx = %.4f %s, dy = %.4f %s, d = %.4f %s, alpha = %.2f\xC2\xB0", dx,
                      unit.c_str(), dy, unit.c_str(), std::hypot(dx, dy), unit.c_str(),
                      std::atan2(dy, dx) * 180.0 / std::numbers::pi);
        line += text;
    } else {
        line += p.stepStatus;
    }
    p.statusLine = line;
    m_host.SetStatusText(line);
}

// Gives one line scroll at most, the first rule that matches, with x before y; no value tells the
// caller to pan instead. With the left edge at 0, a pointer at x 5 scrolls by 0 + 20 - 5 = 15
// pixels. delta is the anchor minus the pointer, so a positive delta.x means a drag to the left.
std::optional<EdgeScroll> EdgeScrollRule(const ViewScrollState& view, const ViewPixel& pointer, const ViewPixel& delta)
{
    // A drag into the margin along an edge keeps the contents moving the way
    // the drag pulls them, the farther out the faster; at an end of the range
    // the drag itself scrolls by lines, which grows the working area there.
    const int clientRight = view.right - view.verticalBarWidth;
    // The scroll bars are taken off first, so the margins on the right and at the bottom count
    // from the inner edge of the bars.
    const int clientBottom = view.bottom - view.horizontalBarHeight;
    if (pointer.x < view.left + kEdgeScrollPixels)
        return EdgeScroll{ScrollCode::LineRight, view.left + kEdgeScrollPixels - pointer.x};
    if (view.position.x >= view.maximum.x && delta.x > 0)
        return EdgeScroll{ScrollCode::LineRight, delta.x};
    if (pointer.x > clientRight - kEdgeScrollPixels)
        return EdgeScroll{ScrollCode::LineLeft, pointer.x - clientRight + kEdgeScrollPixels};
    if (view.position.x <= view.minimum.x && delta.x < 0)
        return EdgeScroll{ScrollCode::LineLeft, -delta.x};
    if (pointer.y < view.top + kEdgeScrollPixels)
        return EdgeScroll{ScrollCode::LineDown, view.top + kEdgeScrollPixels - pointer.y};
    if (view.position.y >= view.maximum.y && delta.y > 0)
        return EdgeScroll{ScrollCode::LineDown, delta.y};
    if (pointer.y > clientBottom - kEdgeScrollPixels)
        return EdgeScroll{ScrollCode::LineUp, pointer.y - clientBottom + kEdgeScrollPixels};
    if (view.position.y <= view.minimum.y && delta.y < 0)
        return EdgeScroll{ScrollCode::LineUp, -delta.y};
    return std::nullopt;
}

void PointerController::AutoScrollOrPan(const CPoint2D& cursor, const ViewPixel& device)
{
    PointerInput& p = m_input;
    CadCommandState& s = m_port.State();
    // The way since the last move, and not since the press, because the anchor is moved along at
    // the end of each call.
    const ViewPixel delta{p.dragAnchorDevice.x - device.x, p.dragAnchorDevice.y - device.y};
    const std::optional<ViewScrollState> view = m_host.GetScrollState();
    // The edges are tested with the unsnapped pointer. Without a scroll state from the host there
    // is no edge rule, and the view is panned.
    if (const std::optional<EdgeScroll> line = view ? EdgeScrollRule(*view, p.pointerDevice, delta) : std::nullopt) {
        m_host.ScrollLine(line->code, line->pixels);
    } else {
        // Saved only once. On the next move the id is already Pan, and saving that would lose the
        // command to which the end of the pan must return.
        if (p.savedCommandId == 0 && s.commandId != GestureId::Pan)
            p.savedCommandId = s.commandId;
        s.commandId = GestureId::Pan;
        m_host.PanBy(delta.x, delta.y);
    }
    p.dragAnchorDevice = device;
    p.dragAnchorWorld = cursor;
    // The start time is taken at the first move of a pan or scroll and kept until a release clears
    // viewMoving.
    if (!p.viewMoving) {
        p.viewMoving = true;
        p.movingSince = m_host.TickCount();
    }
}

// The copies keep the ids of their sources, so the ids in the hit arrays find them. Null means
// that the entity was not copied, for example because its layer is locked.
CCurve* PointerController::FindDragCopy(int32_t id)
{
    CQVKCurves& copies = m_input.dragCopies;
    for (int i = 0; i < copies.GetSize(); ++i)
        if (CCurve* c = copies.GetAt(i); c && c->id == id)
            return c;
    return nullptr;
}

void PointerController::DragMove(const CPoint2D& cursor)
{
    // Moves only the copies and the rubber band. The drawing itself stays as it is until
    // DropSelection or DropGrips applies the move.
    PointerInput& p = m_input;
    CadCommandState& s = m_port.State();
    if (m_input.dragKind == static_cast<int32_t>(DragKind::Selection)) {
        s.commandId = GestureId::DragSelection;
        // The copies shift by the step since the last move while the band runs from the press:
        // with a press at x 0 and moves to x 3 and x 5, the copies move by 3 and then by 2, and
        // the band ends at 5.
        p.dragCopies.MoveAll(cursor.x - p.dragAnchorWorld.x, cursor.y - p.dragAnchorWorld.y);
        m_port.RubberBand().MakeSegment(p.pressWorld, cursor, CurveKind::Line);
    } else {
        // After the first release the id is GripsDragged. Setting it back to GripPressed would
        // make the next click repeat that release instead of dropping the grips.
        if (s.commandId != GestureId::GripsDragged)
            s.commandId = GestureId::GripPressed;
        CQVKCurves* curves = m_port.GetCurves();
        const CGripHitArrays& h = p.gripHits;
        // Closes the copy again when its source is a closed outline and the grip move opened it.
        // Moving grip 0 passes end 1 and moving any other passes end 0, so the end asked to follow
        // is not the one just dragged.
        const auto closeAgain = [curves](CCurve& copy, int32_t id, int index) {
            CCurve* source = curves ? curves->FindCurveById(id) : nullptr;
            if (source && IsClosedPolyline(*source) && !copy.IsClosed())
                CloseByMovingEnd(copy, index == 0 ? 1 : 0);
        };
        // Only this list hands over outputs. They fill the grip read-out and the step status that
        // UpdateReadOut appends to the status line.
        for (size_t i = 0; i < h.ids1.size(); ++i)
            if (CCurve* c = FindDragCopy(h.ids1[i])) {
                c->MoveGrip(cursor.x, cursor.y, h.indexes1[i], -1, nullptr,
                            GripMoveOutputs{&m_port.GripReadOut(), &p.stepStatus}, nullptr);
                closeAgain(*c, h.ids1[i], h.indexes1[i]);
            }
        for (size_t i = 0; i < h.ids2.size(); ++i)
            if (CCurve* c = FindDragCopy(h.ids2[i])) {
                c->MoveGrip(cursor.x, cursor.y, -1, h.indexes2[i], nullptr, GripMoveOutputs{}, nullptr);
                if (c->GetKind() == CurveKind::Insert)
                    s.pickedPoint = s.lastPoint;
                closeAgain(*c, h.ids2[i], h.indexes2[i]);
            }
        for (size_t i = 0; i < h.ids3.size(); ++i)
            if (CCurve* c = FindDragCopy(h.ids3[i]))
                c->MoveArcRadiusGrip(cursor.x, cursor.y, h.indexes3[i], nullptr, nullptr, nullptr, nullptr, nullptr);
        m_port.RubberBand().MakeSegment(s.lastPoint, cursor, CurveKind::Line);
    }
    // Beside being the start of the next step, this anchor is the end point from which
    // DropSelection works out the whole move.
    p.dragAnchorWorld = cursor;
    s.selectionState = SelectionState::PressRelative;
}

// --- the press hit test -------------------------------------------------------------------------------

int PointerController::TrovaCosaHoCliccato(int x, int y)
{
    // Decides what a press begins and leaves the answer in dragKind. Grips are tested before
    // entities, so a press on a grip of a selected entity moves the grip and not the whole
    // selection. Returns 1 when the release is to be handled as a click or drop, and 0 when the
    // press is finished here.
    PointerInput& p = m_input;
    CadCommandState& s = m_port.State();
    // A running command takes the press as a point for its step, so nothing is tested for grips or
    // the selection.
    if (s.commandId != 0) {
        m_input.dragKind = 0;
        return 1;
    }
    CQVKCurves* curves = m_port.GetCurves();
    if (!curves)
        return 1;
    CPoint2D cursor = s.cursorPoint;
    // When x and y are the cursor's own pixel, the exact world point is kept; converting the pixel
    // back would lose what lies below one pixel.
    if (const ViewPixel at = m_host.WorldToDevice(cursor); at.x != x || at.y != y)
        cursor = m_host.DeviceToWorld(ViewPixel{x, y});
    m_input.dragKind = 0;
    const COpzioni& o = m_port.Options();
    const double pick = PickDistance();
    const double gripDistance = m_snap.PixelsToWorld(o.GripSizePixel);

    CDrawContext context;
    // Only entities that show their grips can be hit by one.
    for (int i = 0; i < curves->GetSize(); ++i)
        if (CCurve* c = curves->GetAt(i); c && !c->IsErased() && c->IsSelectedWithGrips())
            context.gripList.push_back(c);
    double gx = 0.0, gy = 0.0;
    CGripHitArrays& hits = p.gripHits;
    // Emptied even when no entity shows grips, so the guides below and a later drop never meet the
    // hits of an earlier press.
    hits.Clear();
    const bool anyGrip =
        !context.gripList.empty() && curves->CollectGripHits(cursor.x, cursor.y, gripDistance, hits, &gx, &gy, context);
    m_snap.AddGripGuides(hits, true);

    if (anyGrip) {
        if (m_host.IsShiftHeld()) {
            // Single vertices picked for a later stretch.
            p.vertexPicking = true;
            m_input.dragKind = static_cast<int32_t>(DragKind::Grips);
            for (size_t i = 0; i < hits.ids1.size(); ++i) {
                const CCurve* c = curves->FindCurveById(hits.ids1[i]);
                if (!c || !OnEditableLayer(*curves, *c)) {
                    // Reported once; further locked hits are passed over in silence until
                    // EndCommand clears the flag.
                    if (!p.lockReportedOnce) {
                        p.lockReportedOnce = true;
                        m_host.ShowInformation(IDS_LAYER_LOCKED, kEditOffLock);
                    }
                    continue;
                }
                bool found = false;
                // A second Shift press on the same vertex takes it out of the list again.
                const int at = p.pickedVertices.Find(hits.ids1[i], hits.indexes1[i], found);
                if (found)
                    p.pickedVertices.RemoveAt(at);
                else
                    p.pickedVertices.Add(hits.ids1[i], hits.indexes1[i], cursor);
            }
            return 1;
        }
        // A press on a grip without Shift, after some vertices were picked, uses that grip as the
        // base of the stretch. If the list is empty again, the press starts an ordinary grip drag
        // instead.
        if (p.vertexPicking && p.pickedVertices.GetSize() > 0) {
            // The picked vertices are stretched from here.
            p.dragAnchorWorld = cursor;
            m_input.dragKind = static_cast<int32_t>(DragKind::Grips);
            s.commandId = GestureId::VertexStretch;
            s.pickedPoint = cursor;
            m_port.StartVertexStretch(cursor);
            // The stretch already has its base, so the release of this press must not count as a
            // further click.
            return 0;
        }
        // A grip drag: the hit entities' copies follow the cursor.
        s.lastPoint = cursor;
        s.pickedPoint = cursor;
        p.dragCopies.RemoveAllCurves();
        // Prepares one hit entity for the drag. An entity hit through several grips is copied
        // once. dragKind becomes Grips only when at least one entity may be changed, and second
        // marks the list whose hits can move the base point.
        const auto copy = [&](int32_t id, int index, bool second) {
            const CCurve* c = curves->FindCurveById(id);
            if (!c || !OnEditableLayer(*curves, *c)) {
                m_port.Print(kEditOffLock);
                return;
            }
            m_input.dragKind = static_cast<int32_t>(DragKind::Grips);
            if (!FindDragCopy(id))
                p.dragCopies.AppendCurveKeepId(c);
            if (!second)
                return;
            const int16_t kind = c->GetKind();
            CPointList grips;
            // For grip 0 of a point or text the base is the entity's own grip and not the place of
            // the press, which may be a little off. baseFromGrip then stops ClickFrame from
            // replacing lastPoint with the click.
            if ((kind == CurveKind::Point || kind == CurveKind::Text) && index == 0) {
                if (const_cast<CCurve*>(c)->GetGripPoints(grips, true) && grips.GetSize() > 0) {
                    s.lastPoint = CPoint2D(grips.GetAt(0)->x, grips.GetAt(0)->y);
                    if (kind == CurveKind::Text)
                        s.pickedPoint = s.lastPoint;
                    p.baseFromGrip = true;
                }
            } else if ((kind == CurveKind::TextPicture || kind == CurveKind::RasterImage ||
                        kind == CurveKind::PrintSheet) &&
                       index == 5) {
                // The base for grip 5 of these kinds is the grip point at place 4, so the list
                // must hold at least five points.
                if (const_cast<CCurve*>(c)->GetGripPoints(grips, true) && grips.GetSize() > 4) {
                    s.lastPoint = s.pickedPoint = CPoint2D(grips.GetAt(4)->x, grips.GetAt(4)->y);
                    p.baseFromGrip = true;
                }
            }
        };
        for (size_t i = 0; i < hits.ids1.size(); ++i)
            copy(hits.ids1[i], hits.indexes1[i], false);
        for (size_t i = 0; i < hits.ids2.size(); ++i)
            copy(hits.ids2[i], hits.indexes2[i], true);
        for (size_t i = 0; i < hits.ids3.size(); ++i)
            copy(hits.ids3[i], hits.indexes3[i], false);
        // The id is set here, already on the press, so OnLButtonDown returns before its idle
        // guides and the copies follow from the next move on.
        if (p.dragCopies.GetSize() > 0) {
            p.gripsDraggedMarker = true;
            s.pointExpected = 1;
            s.selectionState = SelectionState::PressRelative;
            s.commandId = GestureId::GripPressed;
            m_port.RefreshView(false);
            return 1;
        }
        // No hit entity could be copied, so there is nothing to drag and the release is ignored.
        m_port.CancelCommand(0);
        return 0;
    }

    // A press on a selected entity prepares to drag the selection.
    if (!curves->FindCurveAtPoint(cursor.x, cursor.y, pick, true))
        return 1;
    // Both start at the press. DragMove advances only dragAnchorWorld, so their difference at the
    // drop is the whole move.
    p.pressWorld = p.dragAnchorWorld = cursor;
    s.lastPoint = s.pickedPoint = cursor;
    m_input.dragKind = static_cast<int32_t>(DragKind::Selection);
    p.dragCopies.RemoveAllCurves();
    p.movedIds.clear();
    int selected = 0;
    int deselected = 0;
    for (int i = 0; i < curves->GetSize(); ++i) {
        CCurve* c = curves->GetAt(i);
        if (!c || c->IsErased() || !c->IsSelected() || c->GetKind() == CurveKind::PrintSheet)
            continue;
        ++selected;
        // Deselected and not just passed over, because DropSelection moves whatever is still
        // selected and would otherwise take the locked entities along.
        if (!OnEditableLayer(*curves, *c)) {
            c->SetSelected(false, 0);
            ++deselected;
            continue;
        }
        p.movedIds.push_back(c->id);
        p.dragCopies.AppendCurveKeepId(c);
    }
    // Everything selected was locked or a print sheet; the press ends here and its release is
    // ignored.
    if (p.dragCopies.GetSize() == 0) {
        m_input.dragKind = 0;
        m_port.Print(kEditOffLock);
        m_port.CancelCommand(0);
        return 0;
    }
    // The first count includes the locked ones: with 5 selected and 2 of them locked, 5 and 2 are
    // reported and 3 are dragged.
    if (deselected > 0)
        m_port.ReportEditOffObjects(selected, deselected);
    return 1;
}

// --- the click frame ----------------------------------------------------------------------------------

void PointerController::ClickFrame(const CPoint2D& world, ViewPixel device, int flags, int drag)
{
    // Sends a release one of two ways: a click for the running step goes to ClickAndFollow, and a
    // gesture's click or drop goes to GestureFrame. Both end in a synthetic move, so the previews,
    // tooltip and read-out show the new state without waiting for the mouse.
    PointerInput& p = m_input;
    CadCommandState& s = m_port.State();
    if (!p.buttonDownInView)
        return;
    // Taken before the frame can change the id; the routing and GestureFrame work with the id the
    // click met.
    const int32_t commandBefore = s.commandId;
    // Worked out from the old picked point, so it must come before that point is replaced. A
    // segment from (0, 0) to (2, 2) gives pi / 4.
    if (s.selectionState == SelectionState::NextPoint && !drag)
        m_input.lastSegmentDirection = std::atan2(world.y - s.pickedPoint.y, world.x - s.pickedPoint.x);
    s.cursorPoint = world;
    s.pointGiven = 1;
    p.lastClicked = world;
    if (!drag) {
        // While a command is interrupted its guides are kept, so that they are still there when it
        // resumes.
        const bool clear = !s.interrupted;
        if (s.selectionState == SelectionState::NextPoint)
            m_snap.AddNextPointGuides(world, clear);
        else if (s.selectionState == SelectionState::FirstPoint)
            m_snap.AddFirstPointGuides(world, clear);
        // Passes false where the calls above pass clear, so that the guides they have just added
        // stay.
        m_snap.AddEntityGuides(world, false);
    }
    // A click that comes with the pixel (-1, -1) has no screen position of its own; it is taken
    // from the world point.
    if (device.x == -1 && device.y == -1)
        device = m_host.WorldToDevice(world);
    char line[96];
    std::snprintf(line, sizeof line, "%.7lf, %.7lf", world.x, world.y);
    m_host.AddLogLine(line);

    // A step of its own under command 0 (a settings prompt) takes its clicks too.
    const bool toStep = !drag && s.step <= kLastClickStep &&
                        (!IsGesture(commandBefore) || (commandBefore == GestureId::Idle && s.step != 0));
    // An idle click with step 0 goes to GestureFrame and picks, the same click with a step set
    // goes to that step, and a drag never reaches a step.
    if (toStep) {
        m_port.ClickAndFollow(world);
    } else {
        if (!drag) {
            // An interrupted command keeps its picked point, and a base that was taken from a grip
            // keeps lastPoint.
            if (!s.interrupted)
                s.pickedPoint = world;
            if (!p.baseFromGrip)
                s.lastPoint = world;
        }
        GestureFrame(world, device, flags, drag, commandBefore);
        // The press is used up. Without this the following moves would still be measured against
        // it and could count as a drag.
        m_input.leftPressArmed = 0;
    }
    p.viewMoving = false;
    p.syntheticMove = true;
    // With no flags, the pixel (-1, -1) and the synthetic mark this frame leaves the mouse capture
    // alone. Grips that are following the cursor still move with it.
    MoveFrame(s.cursorPoint, ViewPixel{-1, -1}, 0, 0);
}

void PointerController::GestureFrame(const CPoint2D& point, ViewPixel device, int flags, int drag, int32_t commandId)
{
    PointerInput& p = m_input;
    CadCommandState& s = m_port.State();
    CQVKCurves* curves = m_port.GetCurves();
    const bool toggle = (flags & MouseFlag::Shift) != 0;
    // The mode is 1 for a selection made on its own and 0 when a keyword is waiting for it; Pick
    // and Seleziona pass it on to the selected entities.
    const int mode = s.pendingKeyword.empty() ? 1 : 0;
    switch (commandId) {
    case GestureId::Idle: {
        // Reached under the idle id only by a Shift press on a grip, since a grip drag has an id
        // of its own. The vertex was already added or removed on the press, so the release must
        // not pick the entity as well.
        if (m_input.dragKind == static_cast<int32_t>(DragKind::Grips))
            break;
        // Stored before the pick, because a click that hits nothing becomes the first corner of a
        // selection window.
        p.windowFirst = point;
        const int picked = Pick(p.lastClicked, toggle, mode);
        if (picked == 0) {
            // A drag that found nothing opens no window; only a plain click does.
            if (drag)
                break;
            s.commandId = GestureId::SelectionWindow;
            s.step = kStepWindowSecond;
            p.windowFirstDevice = device;
            m_port.Print(kOppositeCorner);
        } else if (picked == 1) {
            m_port.RefreshView(false);
            m_port.Print(Count("Selected %i objects", curves ? curves->CountSelected() : 0));
            // A command that is collecting its selection must not be reset: the reset is left out
            // and its prompt printed again. Vertex picking avoids the reset too, and a selection
            // made on its own ends with it.
            if (!s.pendingKeyword.empty() && s.resumeStep == kStepSelectionResume) {
                m_port.ClearDynamicElements();
                m_port.RefreshView(false);
                m_port.PrintPrompt(s.currentPrompt);
            } else if (p.vertexPicking) {
                m_port.ClearDynamicElements();
                m_port.RefreshView(false);
            } else {
                m_port.ResetCommand(0, 0, 1, 1);
            }
        }
        break;
    }
    case GestureId::SelectionWindow:
    case GestureId::ZoomWindow: {
        if (s.step == kStepWindowFirst) {
            p.windowFirst = point;
            p.windowFirstDevice = device;
            s.step = kStepWindowSecond;
            m_port.Print(kOppositeCorner);
            break;
        }
        // A drag here leaves the window open, still waiting for a plain second click.
        if (s.step != kStepWindowSecond || drag)
            break;
        p.windowSecond = point;
        s.step = 0;
        m_port.WindowRegion().Clear(false, false);
        if (commandId == GestureId::ZoomWindow) {
            CRect2D r;
            r.SetFromCorners(p.windowFirst.x, p.windowFirst.y, p.windowSecond.x, p.windowSecond.y);
            r.InflatePercent(kZoomWindowMargin);
            m_host.ZoomToRect(r);
            s.commandId = 0;
            // A zoom changes the view and not the selection, so the command it interrupted goes on
            // from here.
            m_port.ResumeInterruptedCommand(1);
            break;
        }
        // The corners are passed in the order of the clicks, because Seleziona reads the direction
        // from them.
        Seleziona(p.windowFirst, p.windowSecond, toggle, mode);
        if (p.stretchSelection)
            m_port.Print(FormatText("Selected %i full objects and %i vertices",
                                    {MessageArg{static_cast<long long>(curves ? curves->CountSelected() : 0)},
                                     MessageArg{static_cast<long long>(p.pickedVertices.GetSize())}}));
        else
            m_port.Print(Count("Selected %i objects", curves ? curves->CountSelected() : 0));
        // The id set aside comes back before the prompt or the reset below, which then act on that
        // command and not on the finished window.
        s.commandId = p.savedCommandId;
        p.savedCommandId = 0;
        if (!s.pendingKeyword.empty() && s.resumeStep == kStepSelectionResume) {
            m_port.ClearDynamicElements();
            m_port.PrintPrompt(s.currentPrompt);
        } else {
            m_port.ResetCommand(0, 0, 1, 1);
        }
        m_port.RefreshView(false);
        break;
    }
    // A pan that ends with the left button: the rest of the way is panned and the command's id
    // restored, as in OnMButtonUp.
    case GestureId::Pan:
        m_host.PanBy(p.dragAnchorDevice.x - device.x, p.dragAnchorDevice.y - device.y);
        s.commandId = p.savedCommandId;
        p.savedCommandId = 0;
        m_input.dragKind = 0;
        m_port.RefreshView(false);
        break;
    case GestureId::DragSelection: DropSelection(); break;
    // The release after the press on a grip drops nothing yet. The copies go on following the
    // cursor under GripsDragged, and it is the next click that calls DropGrips.
    case GestureId::GripPressed:
        s.commandId = GestureId::GripsDragged;
        if (CUndoStep* step = m_port.GetCurrentUndoRecord())
            step->pointA = s.cursorPoint;
        break;
    case GestureId::GripsDragged: DropGrips(); break;
    default: break;
    }
}

// --- drops -------------------------------------------------------------------------------------------

namespace {

// A drop's change closed as one undo step with caption (message printed).
void CloseCommit(ICadViewHost& host, PointerPort& port, CDrawingCommit& commit, const std::string& message,
                 const std::string& caption)
{
    // The host hears of it while the commit is still open; the undo text is saved next, and the
    // commit is kept last.
    host.BeforeCommitCloses();
    port.SaveUndoText(message, caption, 1);
    commit.Keep();
}

}  // namespace

void PointerController::DropSelection()
{
    PointerInput& p = m_input;
    CCadDrawing* d = m_host.GetDrawing();
    CQVKCurves* curves = m_port.GetCurves();
    // The move runs from the press to the last dragged position: a press at (10, 5) and a last
    // move to (14, 8) give (4, 3), which is where the copies were last shown.
    const double dx = p.dragAnchorWorld.x - p.pressWorld.x, dy = p.dragAnchorWorld.y - p.pressWorld.y;
    if (!d || !curves || p.dragCopies.GetSize() == 0 || (dx == 0.0 && dy == 0.0)) {
        // Nothing moved: no undo step.
        m_port.ResetCommand(1, 1, 0, 1);
        return;
    }
    m_port.State().commandId = p.savedCommandId;
    p.savedCommandId = 0;
    curves->SetAllGeometryChanged(false);
    const std::string message = Count("Moved %i objects", static_cast<long long>(p.movedIds.size()));
    CDrawingCommit commit(*d);
    CUndoStep* step = d->SetUndoAction(UndoAction::Move);
    int moved = 0;
    {
        CCadDrawing::ReadScope reading(*d);
        for (int i = 0; i < curves->GetSize(); ++i) {
            CCurve* c = curves->GetAt(i);
            // The same conditions as for the copies made on the press, so that what moves is what
            // was shown moving.
            if (!c || c->IsErased() || !c->IsSelected() || c->GetKind() == CurveKind::PrintSheet)
                continue;
            c->MoveCurve(dx, dy);
            // The undo step takes the ids and, below, one common difference, which is enough
            // because all entities move by the same amount.
            step->AddCurveId(c->id);
            ++moved;
        }
        step->SetMove(dx, dy);
    }
    if (moved == 0) {
        // Only print sheets were dragged: nothing moved, no undo step.
        commit.Revert();
        m_port.ResetCommand(1, 1, 0, 1);
        return;
    }
    CloseCommit(m_host, m_port, commit, message, Count("Moving %i objects", static_cast<long long>(p.movedIds.size())));
    // Comes after the entities have moved, so the dimensions are built from their new positions.
    curves->RegenAssociatedDimensions(0, nullptr);
    curves->LimitGrips(kMaxGripEntities);
    m_port.ResetCommand(1, 1, 0, 1);
}

void PointerController::DropGrips()
{
    // Applies to the entities themselves the grip moves that the copies only showed. It must read
    // the hit arrays before the command is reset, because EndCommand empties them.
    PointerInput& p = m_input;
    CCadDrawing* d = m_host.GetDrawing();
    CQVKCurves* curves = m_port.GetCurves();
    CGripHitArrays& h = p.gripHits;
    // Counts grips and not entities: an entity hit through two grips counts twice here and in the
    // message, but once in ids below.
    const size_t total = h.ids1.size() + h.ids2.size() + h.ids3.size();
    if (!d || !curves || total == 0) {
        m_port.ResetCommand(1, 1, 0, 1);
        return;
    }
    m_port.State().commandId = p.savedCommandId;
    p.savedCommandId = 0;
    // The change marks are cleared first and set again by the moves below, so those found at the
    // end come from this drop.
    curves->SetAllGeometryChanged(false);
    std::vector<int32_t> ids;
    for (const std::vector<int32_t>* list : {&h.ids1, &h.ids2, &h.ids3})
        ids.insert(ids.end(), list->begin(), list->end());
    // unique removes only neighbours, hence the sort: 7, 3, 7 becomes 3, 7. Each entity is then
    // recorded once for undo, even when several of its grips move.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // Closed outlines are known before any grip moves.
    std::vector<int32_t> closed;
    for (int32_t id : ids)
        if (CCurve* c = curves->FindCurveById(id); c && IsClosedPolyline(*c))
            closed.push_back(id);
    const auto wasClosed = [&closed](int32_t id) {
        return std::find(closed.begin(), closed.end(), id) != closed.end();
    };
    CDrawingCommit commit(*d);
    CUndoStep* step = d->SetUndoAction(UndoAction::Modify);
    int found = 0;
    for (int32_t id : ids)
        if (const CCurve* c = curves->FindCurveById(id)) {
            // Must come before the grips move; recorded later, the undo step would hold the new
            // shape instead of the old one.
            step->RecordCurve(c, static_cast<int>(ids.size()));
            ++found;
        }
    if (found == 0) {
        // The gripped entities are gone: nothing to move, no undo step.
        commit.Revert();
        m_port.ResetCommand(1, 1, 0, 1);
        return;
    }
    {
        CCadDrawing::ReadScope reading(*d);
        // The grips go to the snapped point of the click and not to the place where the copies
        // were last drawn.
        const CPoint2D& to = p.lastClicked;
        // Completes an entity after its grip move. An outline that was closed is closed again
        // first, and only then are vertices that have come to lie on each other removed, including
        // any that the closing brought together.
        const auto finish = [&](CCurve& c, int32_t id, int index) {
            c.SetSelected(true, 1);
            if (wasClosed(id) && !c.IsClosed())
                CloseByMovingEnd(c, index == 0 ? 1 : 0);
            if (c.GetKind() == CurveKind::Polyline)
                RemoveDuplicateVertices(c, geometry_tol::kLength);
            c.SetGeometryChanged(true);
        };
        for (size_t i = 0; i < h.ids1.size(); ++i)
            if (CCurve* c = curves->FindCurveById(h.ids1[i])) {
                if (h.indexes1[i] >= 0)
                    step->pointA = to;
                c->MoveGrip(to.x, to.y, h.indexes1[i], -1, nullptr, GripMoveOutputs{}, nullptr);
                finish(*c, h.ids1[i], h.indexes1[i]);
            }
        for (size_t i = 0; i < h.ids2.size(); ++i)
            if (CCurve* c = curves->FindCurveById(h.ids2[i])) {
                c->MoveGrip(to.x, to.y, -1, h.indexes2[i], nullptr, GripMoveOutputs{}, nullptr);
                finish(*c, h.ids2[i], h.indexes2[i]);
            }
        for (size_t i = 0; i < h.ids3.size(); ++i)
            if (CCurve* c = curves->FindCurveById(h.ids3[i])) {
                // The radius list doesn't go through finish: the entity is only marked as changed,
                // and its selection stays as it was.
                c->MoveArcRadiusGrip(to.x, to.y, h.indexes3[i], nullptr, nullptr, nullptr, nullptr, nullptr);
                c->SetGeometryChanged(true);
            }
    }
    CloseCommit(m_host, m_port, commit, Count("Moved %i vertices", static_cast<long long>(total)),
                Count("Moving %i vertices", static_cast<long long>(total)));
    curves->RegenAssociatedDimensions(0, nullptr);
    m_port.ResetCommand(1, 1, 0, 1);
}

// --- selection ---------------------------------------------------------------------------------------

int PointerController::Seleziona(const CPoint2D& first, const CPoint2D& second, bool toggle, int mode)
{
    // Selects by two corners given in the order of the clicks. Returns 1 once the selection has
    // run, even if it caught nothing, and 0 without a drawing or after a reported exception.
    CQVKCurves* curves = m_port.GetCurves();
    if (!curves)
        return 0;
    try {
        PointerInput& p = m_input;
        CSelectionWindow window;
        window.rect.SetFromCorners(first.x, first.y, second.x, second.y);
        window.toggle = toggle;
        window.mode = mode;
        if (p.stretchSelection) {
            // A stretch takes whole only what lies inside, whichever way the window was drawn, and
            // collects the grips inside it as vertices.
            window.inside = true;
            curves->SelectInWindow(window);
            const CRect2D& r = window.rect;
            curves->SelectGripsInWindow(r.left, r.top, r.right, r.bottom, toggle ? 1 : 0, p.pickedVertices);
        } else {
            // From left to right takes only what lies inside; from right to left also takes what
            // the window crosses. The direction is read from the two points, as the rectangle no
            // longer tells which corner came first.
            window.inside = first.x < second.x;
            curves->SelectInWindow(window);
        }
        curves->LimitGrips(kMaxGripEntities);
        m_host.ShowSelectionFormat();
    } catch (const std::exception& e) {
        m_port.RecoverFromException("CViewCad::Seleziona(2)", e.what());
        return 0;
    }
    return 1;
}

void PointerController::SelezionaPoligonale(bool window)
{
    // A stretch ignores window. The inside pass must run first, because the vertex pass skips
    // entities that are already selected and would otherwise collect the vertices of objects about
    // to be taken whole.
    if (m_input.stretchSelection) {
        SelezionaPoligonaleDentro(false);
        SelezionaPoligonaleVertici();
    } else {
        SelezionaPoligonaleDentro(!window);
    }
}

namespace {

// The selection polygon through points, handed to select with its box; three
// vertices and the closing one at least. An exception is reported as at place.
void WithSelectionPolygon(CQVKCurves* curves, const CPointList& points, PointerPort& port, const char* place,
                          const std::function<void(CQVKCurves&, CCurve&, const CRect2D&)>& select)
{
    if (!curves || points.GetSize() <= 3)
        return;
    try {
        CCurve polygon(-1);
        polygon.BeginPolyline(points.GetAt(0)->x, points.GetAt(0)->y);
        for (int i = 1; i < points.GetSize(); ++i)
            polygon.AddPoint(points.GetAt(i)->x, points.GetAt(i)->y);
        // The polygon lives only for this call, so select must not keep a reference to it.
        select(*curves, polygon, polygon.GetExtents());
    } catch (const std::exception& e) {
        port.RecoverFromException(place, e.what());
    }
}

}  // namespace

void PointerController::SelezionaPoligonaleDentro(bool crossingToo)
{
    // There are no mouse flags here, so Shift is asked of the host.
    const bool toggle = m_host.IsShiftHeld();
    const char* place = crossingToo ? "CViewCad::SelezionaPoligonaleCross" : "CViewCad::SelezionaPoligonaleDentro";
    WithSelectionPolygon(m_port.GetCurves(), m_port.PolygonPoints(), m_port, place,
                         [toggle, crossingToo](CQVKCurves& curves, CCurve& polygon, const CRect2D& box) {
                             for (int i = 0; i < curves.GetSize(); ++i) {
                                 CCurve* c = curves.GetAt(i);
                                 if (!c || c->GetKind() == CurveKind::PrintSheet || !curves.PassesPickFilter(*c))
                                     continue;
                                 const CRect2D extents = c->GetExtents();
                                 bool hit = false;
                                 // Comparing the boxes first spares the intersection for entities
                                 // that can't meet the polygon.
                                 if (crossingToo && extents.Overlaps(box)) {
                                     CPointList meets;
                                     GetIntersections(*c, polygon, meets, IntersectMode::Plain);
                                     hit = meets.GetSize() > 0;
                                 }
                                 // Needed for the crossing kind as well: an entity that lies
                                 // wholly inside never meets the polygon's outline, so the
                                 // intersection above finds nothing.
                                 if (!hit && box.ContainsRect(extents))
                                     hit = ContainsCurve(polygon, *c);
                                 if (hit)
                                     c->SetSelected(toggle ? !c->IsSelected() : true, 1);
                             }
                             curves.LimitGrips(kMaxGripEntities);
                         });
}

void PointerController::SelezionaPoligonaleVertici()
{
    const bool toggle = m_host.IsShiftHeld();
    CSelectedGripArray& vertices = m_input.pickedVertices;
    WithSelectionPolygon(m_port.GetCurves(), m_port.PolygonPoints(), m_port, "CViewCad::SelezionaPoligonaleVertici",
                         [toggle, &vertices](CQVKCurves& curves, CCurve& polygon, const CRect2D& box) {
                             for (int i = 0; i < curves.GetSize(); ++i) {
                                 CCurve* c = curves.GetAt(i);
                                 // Entities selected whole are skipped, as their vertices are not
                                 // to be picked on their own.
                                 if (!c || c->IsSelected() || !HasSelectableVertices(*c) ||
                                     !curves.PassesPickFilter(*c) || !c->GetExtents().Overlaps(box))
                                     continue;
                                 c->SelectGripsInPolygon(polygon, toggle, vertices);
                             }
                             curves.PruneGripList(vertices);
                         });
}
