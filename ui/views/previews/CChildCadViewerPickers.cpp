/*
 * Turns clicks in the preview into picks for the host: a raster pixel or rectangle, a point or a
 * measure near host snap points, or a selected point entity moved elsewhere. The base control
 * calls the hooks here; the picking ones store their result in public fields and then call
 * onPicked or onDone, so a handler can read the fields at once. Picks of two clicks keep their
 * progress in m_pickState or m_measureState, while m_rubberBand shows the unfinished shape.
 */
#include "ui/views/previews/CChildCadViewerPickers.h"

#include "ui/views/previews/PreviewReadouts.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CRegion.h"
#include "core/settings/COpzioni.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Fill colour and transparency of the rectangle being picked.
constexpr int16_t kPickFillColour = 2;
constexpr int kPickFillTransparency = 90;

// The half-size of the pick box in pixels, at least 1.
int PickBoxHalf()
{
    return std::max(GetOptions().PickBoxSizePixel, 1);
}

}  // namespace

// Scales the point's offset within rasterFrame to the pixel counts. No value comes back without an
// image or with a frame of no width or height; the column and row are not clamped, so a point
// outside the frame gives indices outside the image.
std::optional<std::pair<int, int>> RasterPixelOf(const CCadDrawing& drawing, const CPoint2D& world)
{
    if (!drawing.rasterImage || drawing.rasterWidth <= 0 || drawing.rasterHeight <= 0)
        return std::nullopt;
    const CRect2D& f = drawing.rasterFrame;
    const double w = f.right - f.left, h = f.top - f.bottom;
    // Written as a negated comparison so that a NaN size is refused along with zero, before the
    // divisions below.
    if (!(std::fabs(w) > 0.0) || !(std::fabs(h) > 0.0))
        return std::nullopt;
    const int column = static_cast<int>(std::floor((world.x - f.left) / w * drawing.rasterWidth));
    const int fromBottom = static_cast<int>(std::floor((world.y - f.bottom) / h * drawing.rasterHeight));
    // World y grows upwards but rows count from the top, hence the flip: with 100 rows over a
    // frame from 0 to 50, y = 0 gives row 99 and y = 49.9 gives row 0.
    return std::make_pair(column, drawing.rasterHeight - fromBottom - 1);
}

// --- raster picking ---------------------------------------------------------------------------

CChildCadViewer3::CChildCadViewer3(QWidget* parent) : CChildCadViewer(parent, "ChildCadViewer3")
{
    viewport()->setCursor(Qt::BlankCursor);
}

CRect2D CChildCadViewer3::ClassExtents(CQVKCurves& /*curves*/) const
{
    return viewExtents;
}

// Leaves the corners and their pixels in place, since onDone is called after this and its handler
// reads them.
void CChildCadViewer3::EndRectanglePick()
{
    m_rubberBand.Clear(true, true);
    rectanglePickMode = 0;
    m_pickState = 0;
}

// Outside rectangle mode each click reports a point, with or without an image; pickedPixel changes
// only when a pixel was found. In rectangle mode the first valid click moves m_pickState from 0 to
// 1 and the second ends the pick.
bool CChildCadViewer3::ClassLeftUp(const CPoint2D& world, bool /*shift*/)
{
    const std::optional<std::pair<int, int>> pixel = drawing ? RasterPixelOf(*drawing, world) : std::nullopt;
    if (!rectanglePickMode) {
        pickedPoint = world;
        if (pixel)
            pickedPixel = *pixel;
        if (onPicked)
            onPicked();
        return true;
    }
    // Each corner of the rectangle needs a pixel under it.
    if (!pixel) {
        (m_pickState == 0 ? rectStart : rectEnd) = world;
        // m_pickState is not advanced, so the next click sets the same corner again.
        return true;
    }
    if (m_pickState == 0) {
        rectStart = world;
        rectStartPixel = *pixel;
        m_pickState = 1;
        return true;
    }
    rectEnd = world;
    rectEndPixel = *pixel;
    // Ended before the call, so a handler that sets rectanglePickMode for another pick does not
    // have it cleared afterwards.
    EndRectanglePick();
    if (onDone)
        onDone();
    return true;
}

void CChildCadViewer3::ClassMouseMove(const CPoint2D& world, bool /*shift*/)
{
    if (m_pickState != 1 || m_dragging)
        return;
    CCurve outline(-1);
    outline.BeginPolyline(rectStart.x, rectStart.y);
    outline.AddPoint(world.x, rectStart.y);
    outline.AddPoint(world.x, world.y);
    outline.AddPoint(rectStart.x, world.y);
    outline.AddPoint(rectStart.x, rectStart.y);
    // The band is rebuilt from nothing on each move, because the opposite corner follows the
    // pointer.
    m_rubberBand.Clear(true, true);
    if (MakeRegion(m_rubberBand, outline, false, false, false)) {
        SetFillColor(m_rubberBand, kPickFillColour);
        SetFillTransparency(m_rubberBand, kPickFillTransparency);
    }
    RepaintNow();
}

bool CChildCadViewer3::ClassDoubleClick()
{
    // The pick state belongs to the rectangle pick, which a double click leaves alone.
    return false;
}

void CChildCadViewer3::SetMarkerOptions(CDrawContext& dc) const
{
    dc.polylineVertices = showVertexMarkers != 0;
    dc.regionGrips = showVertexMarkers != 0;
}

void CChildCadViewer3::DrawClassElements(CDrawContext& dc)
{
    if (dc.device)
        DrawPreviewCrossHair(*dc.device, m_cursorClient.x(), m_cursorClient.y());
}

// --- host snap points -------------------------------------------------------------------------

CChildCadViewer4::CChildCadViewer4(QWidget* parent) : CChildCadViewer(parent, "ChildCadViewer4")
{
    viewport()->setCursor(Qt::BlankCursor);
}

void CChildCadViewer4::ResetMeasure()
{
    m_rubberBand.Clear(true, true);
    m_measureState = 0;
}

CPoint2D CChildCadViewer4::ClassCursor(const CPoint2D& world)
{
    // The tolerance is a pixel size turned into world units, so it follows the zoom. The first
    // listed point within it wins, not the nearest: at a tolerance of 2, a point 1.5 away beats a
    // later one 0.5 away.
    const double tol = m_mapping.LengthToWorld(PickBoxHalf());
    for (int i = 0; i < snapPoints.GetSize(); ++i) {
        const CPoint2D* p = snapPoints.GetAt(i);
        if (std::hypot(p->x - world.x, p->y - world.y) < tol) {
            // The crosshair jumps onto the point.
            m_cursorClient = WorldToClient(*p);
            return *p;
        }
    }
    return world;
}

bool CChildCadViewer4::ClassLeftDown(const CPoint2D& world)
{
    // Everything happens on the press here; ClassLeftUp just takes the release.
    if (pickMode == PickMode::Pick) {
        pickedPoint = world;
        if (onPicked)
            onPicked();
        return true;
    }
    MeasureClick(world);
    return true;
}

std::string CChildCadViewer4::MeasureReadout(const CPoint2D& start, const CPoint2D& current) const
{
    const double dx = current.x - start.x, dy = current.y - start.y;
    const char* u = unitText.c_str();
    char text[256];
    // From (0, 0) to (3, 4) in mm this reads dx = 3.00 mm, dy = 4.00 mm, d = 5.00 mm, alpha =
    // 53.13°. The angle runs from -180 to 180, and a long unit text is cut at the buffer's end.
    std::snprintf(text, sizeof text, "dx = %.2f %s, dy = %.2f %s, d = %.2f %s, alpha = %.2f\u00b0", dx, u, dy, u,
                  std::sqrt(dx * dx + dy * dy), u, std::atan2(dy, dx) * preview_text::kDegreesPerRadian);
    return text;
}

void CChildCadViewer4::SetMarkerOptions(CDrawContext& dc) const
{
    dc.regionGrips = regionOptions[0] != 0;
    dc.synchroPoints = true;
    dc.synchroLabels = regionOptions[1] != 0;
    dc.regionStarts = true;
    dc.regionDirections = regionOptions[2] != 0;
}

void CChildCadViewer4::DrawClassElements(CDrawContext& dc)
{
    if (dc.device)
        DrawPreviewCrossHair(*dc.device, m_cursorClient.x(), m_cursorClient.y());
}

// --- point moving with a snap list ------------------------------------------------------------

CChildCadViewer5::CChildCadViewer5(QWidget* parent) : CChildCadViewer(parent, "ChildCadViewer") {}

void CChildCadViewer5::SetMarkerOptions(CDrawContext& dc) const
{
    // Switched on once for the class: the polylines show which way they run.
    dc.directions = true;
}

// Drops the held point and the host's snap list, but keeps pickedId, pickedFrom and pickedTo as
// the last result.
void CChildCadViewer5::ResetPointMove()
{
    m_measureState = 0;
    m_rubberBand.Clear(true, true);
    pickedTag = -1;
    snapList.RemoveAll();
}

// Tests each axis by itself, so the catch area is a square: at a tolerance of 3, an offset of
// (2.9, 2.9) snaps although it is about 4.1 away. The first match wins, and m_cursorWorld is moved
// onto it too.
CPoint2D CChildCadViewer5::SnapToList(CPoint2D point)
{
    const double tol = m_mapping.LengthToWorld(GetOptions().GripSizePixel + 1);
    for (int i = 0; i < snapList.GetSize(); ++i) {
        const CPoint2D* p = snapList.GetAt(i);
        if (std::fabs(p->x - point.x) < tol && std::fabs(p->y - point.y) < tol) {
            m_cursorWorld = *p;
            return *p;
        }
    }
    return point;
}

// In move mode m_measureState is 0 while no point is held and 2 while one is; the first click
// takes a point and the next one places it.
bool CChildCadViewer5::ClassLeftDown(const CPoint2D& world)
{
    if (!pointMoveMode) {
        MeasureClick(world);
        return true;
    }
    if (m_measureState == 2) {
        // onPicked runs before the reset, while pickedTag and the snap list still hold the values
        // of this move.
        pickedTo = SnapToList(world);
        if (onPicked)
            onPicked();
        snapList.RemoveAll();
        ResetPointMove();
        return true;
    }
    if (m_measureState != 0)
        return true;
    CQVKCurves* curves = drawing ? drawing->GetCurves() : nullptr;
    // Half the grip size, but at least 2 pixels: a size of 9 gives 4, a size of 3 gives 2.
    const double tol = m_mapping.LengthToWorld(std::max(GetOptions().GripSizePixel / 2, 2));
    bool found = false;
    for (int i = 0; curves && i < curves->GetSize() && !found; ++i) {
        CCurve* c = curves->GetAt(i);
        if (!c || c->IsErased() || !c->IsSelected() || c->GetKind() != CurveKind::Point)
            continue;
        CPoint2D centre;
        c->GetEndPoint(0, centre);
        if (std::fabs(centre.x - world.x) < tol && std::fabs(centre.y - world.y) < tol) {
            found = true;
            m_measureState = 2;
            pickedId = c->id;
            pickedFrom = centre;
            pickedRefPoint = centre;
            pickedTag = c->GetCutAttributes().partTag;
            // Deselects everything first, so the held point is the only selected entity during the
            // move.
            curves->SelectAll(false, 0);
            c->SetSelected(true, 1);
        }
    }
    // No point under the click: the control stays idle without a sound.
    if (found && onDone)
        onDone();
    return true;
}

void CChildCadViewer5::ClassMouseMove(const CPoint2D& world, bool /*shift*/)
{
    if (m_measureState != 2 || m_dragging)
        return;
    m_rubberBand.MakeSegment(pickedRefPoint, SnapToList(world), CurveKind::Line);
    RepaintNow();
}

void CChildCadViewer5::DrawClassPass(CDrawContext& dc)
{
    if (!dc.device || !dc.mapping || snapList.GetSize() == 0)
        return;
    IRenderDevice& device = *dc.device;
    // The device is shared with the rest of the pass, so its pen and brush are put back at the
    // end.
    const Pen savedPen = device.GetPen();
    const Brush savedBrush = device.GetBrush();
    // Only pure black counts as dark; the mask leaves out the bits above the three colour bytes.
    const bool dark = (dc.backgroundColor & 0xffffff) == 0;
    device.SetPen(Pen{PenStyle::Solid, 0, dark ? DeviceRgb(255, 255, 255) : DeviceRgb(0, 0, 0)});
    device.SetBrush(Brush::Solid(DeviceRgb(0, 255, 0)));
    const int half = std::max(GetOptions().GripSizePixel, 1);
    for (int i = 0; i < snapList.GetSize(); ++i) {
        const CPoint2D* p = snapList.GetAt(i);
        const int x = dc.mapping->ToDeviceX(p->x), y = dc.mapping->ToDeviceY(p->y);
        device.Rectangle(DeviceRect{x - half, y - half, x + half + 1, y + half + 1});
    }
    device.SetPen(savedPen);
    device.SetBrush(savedBrush);
}
