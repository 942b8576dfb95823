/*
 * Shows a drawing fitted to the window and lets the user measure between two clicks or drag grips
 * of selected curves, click to pick up and click to drop. A mouse move runs TrackCursor,
 * MoveWorker, MoveHitGrips and RebuildLabels in that order, since each uses what the earlier ones
 * left in m_cursor and m_labelText. A press finds the grips under the cursor, and the release
 * advances m_pickMode and m_measureStep. Grip moves change the drawing's own curves; m_snapshot
 * holds the copy that CancelAction restores and from which the undo step is recorded.
 */
#include "ui/views/previews/CChildViewSplitLines.h"

#include "ui/views/previews/CChildCadViewer.h"

#include "ui/views/previews/PolarTracking.h"
#include "ui/views/previews/PreviewReadouts.h"
#include "ui/views/previews/PreviewZoom.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/EntityContain.h"
#include "core/settings/COpzioni.h"
#include "platform/base/CaughtException.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Moves the origin by a pixel offset turned into world units: at a scale of 2, an offset of 10
// pixels shifts it by 5.
CViewMapping Shifted(const CViewMapping& mapping, QPoint by)
{
    CViewMapping m = mapping;
    m.originX += by.x() / mapping.scaleX;
    m.originY += by.y() / mapping.scaleY;
    return m;
}

bool IsClosedPolyline(CCurve& c)
{
    return c.GetKind() == CurveKind::Polyline && c.IsClosed();
}

}  // namespace

CChildViewSplitLines::CChildViewSplitLines(QWidget* parent) : CPreviewScrollView(parent)
{
    setObjectName("ChildView");
    // Without tracking, Qt sends moves only while a button is held, and the cross-hair, the
    // read-out and the grips must follow the pointer between clicks.
    viewport()->setMouseTracking(true);
    // The cross-hair is drawn: the pointer itself is blank over the view.
    viewport()->setCursor(Qt::BlankCursor);
    // Qt no longer clears the background before a paint, so the paint has to cover the whole
    // viewport.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    m_dc.currentTextStyleName = "Standard";
}

CChildViewSplitLines::~CChildViewSplitLines() = default;

// Null without a drawing or when the drawing has no collection; callers test it before use.
CQVKCurves* CChildViewSplitLines::Curves() const
{
    return drawing ? drawing->GetCurves() : nullptr;
}

// Keeps pick tolerances the same size on screen at any zoom.
double CChildViewSplitLines::PixelsToWorld(int pixels) const
{
    return m_mapping.LengthToWorld(pixels);
}

// --- zoom -------------------------------------------------------------------------------------

void CChildViewSplitLines::ZoomExtents()
{
    // The size must be set first, because DrawQVK_Video fits the extents into GetTotalSize.
    SetScrollSizes({std::max(width() - kFitInset, 1), std::max(height() - kFitInset, 1)});
    // Emptied so that the fit starts afresh; DrawQVK_Video otherwise joins the new extents with
    // the old ones and the view could never get tighter.
    m_shownExtents = CRect2D();
    m_cache.Invalidate();
    DrawQVK_Video();
    RepaintNow();
}

// --- actions ----------------------------------------------------------------------------------

void CChildViewSplitLines::StartMeasure()
{
    // Step 1 waits for the first point and step 2 for the second. The Measuring mode also keeps a
    // press from picking up grips.
    SetStatusText("Click the first point of the segment to measure...");
    m_measureStep = 1;
    m_pickMode = PickMode::Measuring;
}

// Grips are moved in the live curves, so cancelling copies the snapshot back over them and drops
// the undo step opened when the move began. In other modes there is nothing to restore and only
// the action's state is cleared.
void CChildViewSplitLines::CancelAction()
{
    if (m_pickMode == PickMode::MovingGrips && m_snapshot && drawing) {
        if (CQVKCurves* c = Curves())
            c->CopyFrom(*m_snapshot);
        drawing->ResetUndoStep();
    }
    ResetAction(false, true, true);
}

// Returns to idle from any action. repaintNow takes precedence, so repaint matters only when it is
// false. m_hits keeps its entries, but they have no effect while m_clickKind is 0.
void CChildViewSplitLines::ResetAction(bool recomputeExtents, bool repaint, bool repaintNow)
{
    m_gripMarker = false;
    m_pickMode = PickMode::Idle;
    m_measureStep = 0;
    m_clickKind = 0;
    m_singleGrip = false;
    m_rubberBand.Clear(true, true);
    m_labelText.clear();
    m_labels.clear();
    if (recomputeExtents)
        if (CQVKCurves* c = Curves())
            c->RecalcExtents(false);
    if (repaintNow) {
        RepaintNow();
    } else if (repaint) {
        m_cache.Invalidate();
        viewport()->update();
    }
    SetStatusText(std::string());
}

void CChildViewSplitLines::SetStatusText(const std::string& text)
{
    m_statusText = text;
    if (onStatusChanged)
        onStatusChanged();
}

// --- painting ---------------------------------------------------------------------------------

void CChildViewSplitLines::DrawQVK_Video()
{
    // Draws nothing itself: it recomputes the mapping from the curves' extents. The shown area
    // only grows between calls of ZoomExtents; if 0 to 200 was shown and the curves now span 0 to
    // 100, the 200 stays, so the picture does not jump while a grip is pulled inwards.
    Guarded("DrawQVK_Video", [&] {
        CQVKCurves* curves = Curves();
        if (!curves)
            return;
        curves->RecalcExtents(false);
        CRect2D e = curves->GetExtentsRect();
        e.InflatePercent(kFitGrowPercent);
        if (!m_shownExtents.IsEmpty()) {
            CRect2D u;
            u.Union(e, m_shownExtents);
            e = u;
        }
        m_shownExtents = e;
        // At least one pixel each way, so the fit never gets an empty window rectangle.
        const ScrollExtent total = GetTotalSize();
        m_mapping.FitRect(CDeviceRect{0, 0, std::max(total.cx, 1), std::max(total.cy, 1)}, e, true);
    });
}

void CChildViewSplitLines::paintEvent(QPaintEvent* /*event*/)
{
    QPainter window(viewport());
    ++m_paintCount;
    PaintWindow(window);
}

// Draws from back to front: the drawing, the grip marker, the rubber band, then the labels and the
// cross-hair over everything.
void CChildViewSplitLines::DisegnaElementiDinamici(IRenderDevice& device, QPoint origin)
{
    Guarded("DisegnaElementiDinamici", [&] {
        CQVKCurves* curves = Curves();
        if (!drawing || !curves)
            return;
        const CViewMapping mapping = Shifted(m_mapping, origin);
        CRect2D clip = curves->GetExtentsRect();
        clip.InflatePercent(kClipGrowPercent);
        m_clipBox = clip;
        m_dc.device = &device;
        m_dc.mapping = &mapping;
        m_dc.visibleBox = ClipToExtents() ? &m_clipBox : nullptr;
        m_dc.backgroundColor = DeviceRgb(255, 255, 255);
        m_dc.UpdateContrastColors();
        if (m_dc.Begin()) {
            drawing->Draw(m_dc);
            m_dc.End();
        }
        const COpzioni& o = GetOptions();
        // Marks the grip that TrackCursor found under the pointer; once a move or a measure runs,
        // no marker is drawn.
        if (m_gripMarker && m_pickMode == PickMode::Idle) {
            const int half = std::max(o.GripSizePixel / 2, 2);
            const int x = mapping.ToDeviceX(m_gripMarkerPoint.x), y = mapping.ToDeviceY(m_gripMarkerPoint.y);
            device.FillSolidRect(DeviceRect{x - half, y - half, x + half, y + half},
                                 static_cast<ColorRef>(o.CadRGBVertT1));
        }
        if (m_rubberBand.GetKind() > 0) {
            // The band follows the pointer and may leave the drawing's extents, so it is drawn
            // without the clip box.
            m_dc.visibleBox = nullptr;
            if (m_dc.Begin()) {
                m_rubberBand.Draw(m_dc);
                m_dc.End();
            }
        }
        // m_dc outlives this call, while the mapping is a local and the device belongs to the
        // caller, so neither pointer may stay behind.
        m_dc.device = nullptr;
        m_dc.mapping = nullptr;
        m_dc.visibleBox = nullptr;
        if (cursorShapes && m_mouseInside) {
            // Labels need a QPainter, which only the bitmap device offers; on another device just
            // the cross-hair appears. The transform and clipping are switched off because labels
            // are placed in pixels, and restored for later drawing.
            if (auto* bitmap = dynamic_cast<CViewBitmap*>(&device)) {
                QPainter& p = bitmap->GetPainter();
                p.save();
                p.resetTransform();
                p.setClipping(false);
                for (const CRoundedTextBox& label : m_labels)
                    label.Draw(p);
                p.restore();
            }
            DrawCrossHair(device, m_cursorClient.x(), m_cursorClient.y());
        }
    });
}

void CChildViewSplitLines::DrawCrossHair(IRenderDevice& device, int x, int y)
{
    DrawPreviewCrossHair(device, x, y);
}

// --- the mouse --------------------------------------------------------------------------------

void CChildViewSplitLines::TrackCursor(QPoint client)
{
    m_labelText.clear();
    m_cursorClient = client;
    m_cursor = ClientToWorld(client);
    m_gripMarker = false;
    CQVKCurves* curves = Curves();
    const COpzioni& o = GetOptions();
    if (m_pickMode == PickMode::Idle && curves) {
        CDrawContext context;
        for (int i = 0; i < curves->GetSize(); ++i)
            if (CCurve* c = curves->GetAt(i); c && !c->IsErased() && c->IsSelectedWithGrips())
                context.gripList.push_back(c);
        int first = -1, second = -1, third = -1;
        double gx = 0.0, gy = 0.0;
        // Half the grip, at least 2 pixels, plus half the pick box and one more: sizes of 8 and 5
        // give 4 + 2 + 1 = 7 pixels. TrovaCosaHoCliccato uses the same sum, so a marked grip is
        // also one a press can hit.
        const double tol = PixelsToWorld(std::max(o.GripSizePixel / 2, 2) + o.PickBoxSizePixel / 2 + 1);
        if (!context.gripList.empty() &&
            curves->FindGripAtPoint(m_cursor.x, m_cursor.y, tol, &first, &second, &third, &gx, &gy, context)) {
            m_cursor = CPoint2D(gx, gy);
            m_gripMarker = first >= 0 || second >= 0 || third >= 0;
            m_gripMarkerPoint = m_cursor;
        }
    }
    if (m_singleGrip) {
        PolarSettings polar{.increment = o.PolarSnapStep,
                            .baseAngle = o.PolarSnapOffset,
                            .useAdditional = o.PolarSnapUsaAltriAngoli != 0,
                            .additional = {}};
        for (const auto& p : o.PolarSnapAltriAngoli)
            polar.additional.push_back(p->x);
        if (auto tracked = TrackPolar(m_singleGripBase, m_cursor, polar, PixelsToWorld(o.PickBoxSizePixel)))
            m_cursor = *tracked;
    }
}

// While the second point is awaited, the measure replaces the coordinate read-out; otherwise
// coordinates are shown if asked for.
void CChildViewSplitLines::MoveWorker(bool shift)
{
    if (m_measureStep == 2) {
        m_measureSecond = shift ? preview_text::OrthoPoint(m_measureFirst, m_cursor) : m_cursor;
        m_rubberBand.MakeSegment(m_measureFirst, m_measureSecond, CurveKind::Line);
        m_labelText = preview_text::ChildMeasureText(m_measureFirst, m_measureSecond, unitText);
        SetStatusText("Click the second point : " + m_labelText);
    } else if (showCoordinates) {
        m_labelText = preview_text::ChildCoordinatesText(m_cursor, unitText);
        SetStatusText(m_labelText);
    }
}

// Gives every hit grip the same target, m_cursor, so curve ends picked up together stay together.
// Curves are looked up by id each time, and an id no longer found is skipped.
void CChildViewSplitLines::MoveHitGrips()
{
    CQVKCurves* curves = Curves();
    if (!curves || m_clickKind != 2)
        return;
    // Moving one end can open a polyline; the opposite end is then pulled along, end 1 after index
    // 0 and end 0 after any other index.
    const auto closeAgain = [](CCurve& c, int index) {
        // A closed outline stays closed: the other end follows the moved one.
        if (c.GetKind() == CurveKind::Polyline && !c.IsClosed())
            CloseByMovingEnd(c, index == 0 ? 1 : 0);
    };
    for (size_t i = 0; i < m_hits.ids1.size(); ++i)
        if (CCurve* c = curves->FindCurveById(m_hits.ids1[i])) {
            // Has to be read before the move, which may itself open the outline.
            const bool closed = IsClosedPolyline(*c);
            c->MoveGrip(m_cursor.x, m_cursor.y, m_hits.indexes1[i], -1, nullptr, GripMoveOutputs{}, nullptr);
            if (closed)
                closeAgain(*c, m_hits.indexes1[i]);
            c->SetSelected(true, 1);
        }
    for (size_t i = 0; i < m_hits.ids2.size(); ++i)
        if (CCurve* c = curves->FindCurveById(m_hits.ids2[i])) {
            const bool closed = IsClosedPolyline(*c);
            // The second list's index goes into the other index argument, with -1 for the unused
            // one.
            c->MoveGrip(m_cursor.x, m_cursor.y, -1, m_hits.indexes2[i], nullptr, GripMoveOutputs{}, nullptr);
            if (closed)
                closeAgain(*c, m_hits.indexes2[i]);
            c->SetSelected(true, 1);
        }
    for (size_t i = 0; i < m_hits.ids3.size(); ++i)
        if (CCurve* c = curves->FindCurveById(m_hits.ids3[i])) {
            c->MoveArcRadiusGrip(m_cursor.x, m_cursor.y, m_hits.indexes3[i], nullptr, nullptr, nullptr, nullptr,
                                 nullptr);
            c->SetSelected(true, 1);
        }
}

// The width is estimated from the character count, and the label goes left of the pointer if it
// would pass the right edge. With 7 pixels a character and an offset of 16, 20 characters at x =
// 500 need 656, so in a 640 wide view the label starts at 360.
void CChildViewSplitLines::RebuildLabels(QPoint client)
{
    m_labels.clear();
    if (!cursorShapes || m_labelText.empty())
        return;
    const QString text = QString::fromStdString(m_labelText);
    QPoint at = client + QPoint(kLabelOffset, kLabelOffset);
    const int textWidth = kLabelCharWidth * static_cast<int>(text.size());
    if (client.x() + textWidth + kLabelOffset > viewport()->width())
        at.setX(client.x() - textWidth);
    m_labels.emplace_back(text, at);
}

void CChildViewSplitLines::mouseMoveEvent(QMouseEvent* event)
{
    Guarded("OnMouseMove", [&] {
        m_mouseInside = true;
        const QPoint client = event->position().toPoint();
        TrackCursor(client);
        MoveWorker((event->modifiers() & Qt::ShiftModifier) != 0);
        MoveHitGrips();
        RebuildLabels(client);
        RepaintNow();
    });
    TakeFocusOnHover();
}

// The right and middle buttons refit the view and leave a running measure or grip move as it is.
void CChildViewSplitLines::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
        ZoomExtents();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    Guarded("OnLButtonDown", [&] { LButtonDown(event->position().toPoint()); });
}

void CChildViewSplitLines::LButtonDown(QPoint client)
{
    m_gripMarker = false;
    m_buttonDown = true;
    m_pressTaken = true;
    // The hit search below reads m_cursor, so the cursor is brought to the press point first.
    TrackCursor(client);
    Guarded("LButtonDown", [&] { TrovaCosaHoCliccato(); });
}

void CChildViewSplitLines::TrovaCosaHoCliccato()
{
    // During an action a press picks nothing new. Clearing m_clickKind also stops MoveHitGrips, so
    // the grips stay where the last move put them until the release finishes the action.
    if (m_pickMode != PickMode::Idle) {
        m_clickKind = 0;
        return;
    }
    m_hits.Clear();
    m_singleGrip = false;
    m_clickKind = 0;
    CQVKCurves* curves = Curves();
    if (!curves)
        return;
    CDrawContext context;
    for (int i = 0; i < curves->GetSize(); ++i)
        if (CCurve* c = curves->GetAt(i); c && !c->IsErased() && c->IsSelectedWithGrips())
            context.gripList.push_back(c);
    const COpzioni& o = GetOptions();
    const double tol = PixelsToWorld(std::max(o.GripSizePixel / 2, 2) + o.PickBoxSizePixel / 2 + 1);
    double gx = 0.0, gy = 0.0;
    if (context.gripList.empty() || !curves->CollectGripHits(m_cursor.x, m_cursor.y, tol, m_hits, &gx, &gy, context))
        return;
    // With exactly one hit in the second list, and a curve reporting a single grip point, that
    // point becomes the centre for polar tracking.
    if (m_hits.ids2.size() == 1) {
        if (CCurve* c = curves->FindCurveById(m_hits.ids2[0])) {
            CPointList grips;
            c->GetSecondaryGripPoints(nullptr);
            if (c->GetGripPoints(grips, true) && grips.GetSize() == 1) {
                m_singleGripBase = *grips.GetAt(0);
                m_singleGrip = true;
            }
        }
    }
    // The value 2 means grips were hit; LButtonUp and MoveHitGrips both test for it.
    m_clickKind = 2;
}

void CChildViewSplitLines::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    Guarded("OnLButtonUp",
            [&] { LButtonUp(event->position().toPoint(), (event->modifiers() & Qt::ShiftModifier) != 0); });
}

// Advances the action on each release: first measure point, second measure point, start of a grip
// move, or end of one. A release without an earlier press in this view is ignored.
void CChildViewSplitLines::LButtonUp(QPoint client, bool shift)
{
    if (!m_pressTaken)
        return;
    Guarded("LButtonUp", [&] {
        bool measured = false;
        TrackCursor(client);
        // Leaves only the lambda; m_buttonDown is still cleared after it.
        if (!m_buttonDown)
            return;
        m_lastClick = m_cursor;
        if (m_measureStep == 1) {
            m_measureFirst = m_lastClick;
            SetStatusText("Click the second point : ");
            m_measureStep = 2;
        } else if (m_measureStep == 2) {
            m_measureSecond = shift ? preview_text::OrthoPoint(m_measureFirst, m_cursor) : m_cursor;
            SetStatusText(preview_text::ChildMeasureText(m_measureFirst, m_measureSecond, unitText));
            m_measureStep = 0;
            m_pickMode = PickMode::Idle;
            m_rubberBand.Clear(true, true);
            // The result stays on the status line until the pointer moves on.
            measured = true;
            RepaintNow();
        } else if (m_pickMode == PickMode::Idle && m_clickKind == 2) {
            // The first click only picks the grips up; they follow the pointer with no button held
            // until the next click.
            m_pickMode = PickMode::MovingGrips;
            CQVKCurves* curves = Curves();
            if (drawing && curves) {
                m_snapshot = std::make_unique<CQVKCurves>();
                m_snapshot->CopyFrom(*curves);
                CUndoStep* step = drawing->SetUndoAction(UndoAction::Modify);
                // A curve may appear in several hit lists, and the set records it once: ids 5 and
                // 7 in one list and 7 in another make two curves, and 2 is the count passed along.
                std::set<int32_t> ids(m_hits.ids1.begin(), m_hits.ids1.end());
                ids.insert(m_hits.ids2.begin(), m_hits.ids2.end());
                ids.insert(m_hits.ids3.begin(), m_hits.ids3.end());
                // Recorded from the snapshot, because the live curves change as the move goes on.
                for (int32_t id : ids)
                    if (CCurve* c = m_snapshot->FindCurveById(id))
                        step->RecordCurve(c, static_cast<int>(ids.size()));
            }
        } else if (m_pickMode == PickMode::MovingGrips) {
            // Completes the undo step opened when the move began; the snapshot is then no longer
            // needed. The host is told last, when the view is idle again.
            if (drawing)
                drawing->PushUndo();
            m_snapshot.reset();
            ResetAction(false, true, true);
            if (onGripMoveDone)
                onGripMoveDone();
        }
        // Skipped after a finished measure, because the coordinate read-out would overwrite its
        // result.
        if (!measured)
            MoveWorker(shift);
    });
    m_buttonDown = false;
}
