/*
 * Shows a drawing in a scrollable preview with panning, zooming, two-click measuring, a context
 * menu and saving. Painting has two parts: DrawQVK_Video fits and draws the entities and the
 * raster, and DisegnaElementiDinamici adds the rubber band, the tip line and the readout. Mouse
 * handlers turn client points into world points and offer them to the Class... hooks before the
 * default measuring; CChildCadViewer2 has its own versions for moving points, angle readouts,
 * arrows and labels. Both classes share m_measureState, where 0 is idle, 1 is a measurement under
 * way and 2 is a picked point being moved.
 */
#include "ui/views/previews/CChildCadViewer.h"
#include "ui/views/previews/CadProgramPort.h"

#include "ui/views/previews/PreviewFullScreen.h"
#include "ui/views/previews/PreviewReadouts.h"
#include "ui/views/previews/PreviewZoom.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityDrawHelpers.h"
#include "core/settings/COpzioni.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/CaughtException.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Returns a copy moved by a pixel offset. The origin is held in world units, so the offset is
// divided by the scale: 10 pixels at scale 2 add 5 to originX.
CViewMapping Shifted(const CViewMapping& mapping, QPoint by)
{
    CViewMapping m = mapping;
    m.originX += by.x() / mapping.scaleX;
    m.originY += by.y() / mapping.scaleY;
    return m;
}

// The two constants are reciprocals, 1 / 25.4 = 0.03937..., so scaling by the first and recording
// the second as unitFactor describe the same conversion.
constexpr double kMmToInch = 0.03937007874015748;
constexpr double kInch = 25.4;

}  // namespace

// Fills target with a collection prepared for saving: block inserts exploded and, on request,
// millimetres turned into inches, so that 25.4 becomes 1. Returns false, with target untouched,
// when source has no curves.
bool PrepareExportDrawing(CCadDrawing& source, CCadDrawing& target, bool toInches)
{
    CQVKCurves* from = source.GetCurves();
    if (!from)
        return false;
    auto copy = std::make_unique<CQVKCurves>();
    copy->AppendCurves(*from, false, nullptr, false);
    copy->ExplodeBlockInserts();
    if (toInches) {
        copy->ScaleAll(CPoint2D(0, 0), kMmToInch);
        copy->unitFactor = kInch;
        copy->unitName = "inch";
        copy->unitAbbrev = "in";
    }
    // Has to follow the explode and the scaling, as both change the geometry the extents are taken
    // from.
    copy->RecalcExtents(false);
    target.Attach(std::string(), std::move(copy));
    return true;
}

CChildCadViewer::CChildCadViewer(QWidget* parent, const char* section) : CPreviewScrollView(parent), m_section(section)
{
    setObjectName("CadPreview");
    // Without tracking Qt sends move events only while a button is held, and the coordinates and
    // the second measuring point could not follow the cursor.
    viewport()->setMouseTracking(true);
    // Qt no longer clears the background before a paint event, so the painting has to cover the
    // whole viewport.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    m_dc.currentTextStyleName = "Standard";
    showHelpLine = IniFilePath().IniReadInt(m_section, "ShowHelpLine", 1);
    m_tips = {"Use the mouse-wheel to zoom",
              "Click the middle mouse button to Fit to screen",
              "Click the right mouse button for menu",
              "Double click left mouse button for full screen preview",
              "Click 2 points with the left mouse button to measure",
              "When taking a measure press Shift key to go to Ortho mode"};
    m_tipTimer.setInterval(kTipMs);
    // The timers are members, so these connections, which capture this, end together with the
    // viewer.
    QObject::connect(&m_tipTimer, &QTimer::timeout, [this] {
        m_tipText = "Tip: " + m_tips[static_cast<std::size_t>(m_tipIndex)];
        // Wraps around after the last tip: with six tips, index 5 is followed by 0.
        m_tipIndex = (m_tipIndex + 1) % static_cast<int>(m_tips.size());
        RepaintNow();
    });
    // Single shot: MeasureClick starts it after the second point, and the finished measurement
    // then stays readable until it fires.
    m_readoutTimer.setSingleShot(true);
    m_readoutTimer.setInterval(kReadoutMs);
    QObject::connect(&m_readoutTimer, &QTimer::timeout, [this] {
        m_readout.clear();
        RepaintNow();
    });
    // The hooks are tested for being set before each use, so they can be replaced or emptied after
    // construction.
    chooseSaveFile = [this] {
        return QFileDialog::getSaveFileName(this, QString(), "Picture.vk1", "Varnok file (*.vk1)").toStdString();
    };
    openFullScreen = [](CChildCadViewer& viewer) { OpenFullScreenPreview(viewer); };
    if (showHelpLine)
        ShowNextTip();
}

CChildCadViewer::~CChildCadViewer()
{
    StopTips();
    m_readoutTimer.stop();
    // Written to the key the constructor reads, so the choice made in the menu carries over to the
    // next viewer with the same section.
    IniFilePath().IniWriteInt(m_section, "ShowHelpLine", showHelpLine);
}

// Shows a tip at once instead of waiting for the first interval; a timer that is already running
// keeps its rhythm.
void CChildCadViewer::ShowNextTip()
{
    m_tipText = "Tip: " + m_tips[static_cast<std::size_t>(m_tipIndex)];
    m_tipIndex = (m_tipIndex + 1) % static_cast<int>(m_tips.size());
    if (!m_tipTimer.isActive())
        m_tipTimer.start();
    viewport()->update();
}

void CChildCadViewer::StopTips()
{
    m_tipTimer.stop();
    m_tipText.clear();
    viewport()->update();
}

void CChildCadViewer::ZoomExtents()
{
    const int help = (showHelpLine || showCoordinates) ? kHelpLineHeight : kFitInset;
    SetScrollSizes({std::max(width() - kFitInset, 1), std::max(height() - help, 1)});
    // Forgets the area shown so far. DrawQVK_Video otherwise joins it with the current extents,
    // and the picture could not close in on a drawing that has become smaller.
    m_shownExtents = CRect2D();
    Redraw();
}

// For changes to the drawing's own picture. Mouse handling calls RepaintNow alone, which leaves
// the cache as it is.
void CChildCadViewer::Redraw()
{
    m_cache.Invalidate();
    RepaintNow();
}

void CChildCadViewer::InvalidateCache()
{
    m_cache.Free();
}

void CChildCadViewer::SetRasterLevel(int level)
{
    rasterLevel = level;
    Redraw();
    setFocus();
}

void CChildCadViewer::ZoomByFactor(double factor, bool aboutCursor)
{
    // Holds 0 for as long as the base class zooms and 1 again afterwards, so other code can tell
    // that a zoom is under way.
    zoomIdle = 0;
    CPreviewScrollView::ZoomByFactor(factor, aboutCursor);
    zoomIdle = 1;
}

// --- painting ---------------------------------------------------------------------------------

void CChildCadViewer::paintEvent(QPaintEvent*)
{
    QPainter window(viewport());
    PaintWindow(window);
}

// Fits the drawing into the scroll area and draws it on the device: entities first, then the class
// pass, then the raster above them. It also sets m_mapping, which the dynamic elements and the
// pick tolerances use afterwards.
void CChildCadViewer::DrawQVK_Video(IRenderDevice& device, QPoint origin)
{
    Guarded("DrawQVK_Video", [&] {
        CQVKCurves* curves = drawing ? drawing->GetCurves() : nullptr;
        if (!curves)
            return;
        curves->RecalcExtents(false);
        CRect2D e = ClassExtents(*curves);
        e.InflatePercent(kFitGrowPercent);
        // The shown area can grow but not shrink between two calls of ZoomExtents, which keeps the
        // picture from jumping while entities change. Only the fresh extents are inflated, not the
        // stored union, so repeated draws of an unchanged drawing do not creep outwards.
        if (!m_shownExtents.IsEmpty()) {
            CRect2D u;
            u.Union(e, m_shownExtents);
            e = u;
        }
        m_shownExtents = e;
        const ScrollExtent total = GetTotalSize();
        const int margin = (showHelpLine || showCoordinates) ? kFitMargin : 0;
        // The far edges stay at least one pixel beyond the margin, even in a tiny window: a margin
        // of 8 in a total of 10 would give a right edge of 2, and the max makes it 9.
        m_mapping.FitRect(CDeviceRect{margin, margin, std::max(total.cx - margin, margin + 1),
                                      std::max(total.cy - margin, margin + 1)},
                          e, true);
        // The shift for the device goes into a local copy; m_mapping itself stays without it.
        const CViewMapping mapping = Shifted(m_mapping, origin);
        m_dc.device = &device;
        m_dc.mapping = &mapping;
        m_dc.visibleBox = &m_shownExtents;
        m_dc.backgroundColor = DeviceRgb(255, 255, 255);
        m_dc.UpdateContrastColors();
        SetMarkerOptions(m_dc);
        // End is called only after a Begin that succeeded.
        if (m_dc.Begin()) {
            drawing->Draw(m_dc);
            m_dc.End();
        }
        // Runs after End but before the pointers are cleared, because it draws through dc.device
        // and dc.mapping itself.
        DrawClassPass(m_dc);
        // Level 255 leaves the raster out altogether; lower levels are handed on to DrawRaster.
        if (DrawsRaster() && rasterLevel < 255 && drawing->rasterImage) {
            const CDeviceRect r = mapping.WorldToDevice(drawing->rasterFrame);
            // The y axis turns over between world and device, so the corners are sorted to give a
            // rectangle with left below right and top below bottom.
            drawing->DrawRaster(device,
                                DeviceRect{std::min(r.left, r.right), std::min(r.top, r.bottom),
                                           std::max(r.left, r.right), std::max(r.top, r.bottom)},
                                rasterLevel);
        }
        // The mapping is a local of this lambda, so m_dc must not keep pointing at it after the
        // drawing.
        m_dc.device = nullptr;
        m_dc.mapping = nullptr;
        m_dc.visibleBox = nullptr;
    });
}

// Draws what changes with the cursor on top of the picture: the rubber band, the class elements,
// then the tip line and the readout. It uses the mapping left by the last DrawQVK_Video, so both
// line up.
void CChildCadViewer::DisegnaElementiDinamici(IRenderDevice& device, QPoint origin)
{
    Guarded("DisegnaElementiDinamici", [&] {
        if (!drawing)
            return;
        const CViewMapping mapping = Shifted(m_mapping, origin);
        m_dc.device = &device;
        m_dc.mapping = &mapping;
        m_dc.visibleBox = nullptr;
        SetMarkerOptions(m_dc);
        if (m_rubberBand.GetKind() > 0 && m_dc.Begin()) {
            m_rubberBand.Draw(m_dc);
            m_dc.End();
        }
        DrawClassElements(m_dc);
        m_dc.device = nullptr;
        m_dc.mapping = nullptr;
        // The texts need a QPainter, which is taken from a CViewBitmap; on another kind of device
        // only the geometry is drawn.
        auto* bitmap = dynamic_cast<CViewBitmap*>(&device);
        if (!bitmap)
            return;
        QPainter& p = bitmap->GetPainter();
        // The painter belongs to the bitmap, so its state is saved here and restored at the end.
        // Without transform and clipping the texts are placed in plain bitmap pixels.
        p.save();
        p.resetTransform();
        p.setClipping(false);
        QFont font("Verdana");
        font.setPixelSize(13);
        p.setFont(font);
        if (showHelpLine && !m_tipText.empty()) {
            // The line sits at the lower edge of the scroll area or of the viewport, whichever is
            // further down.
            const int y = std::max(GetTotalSize().cy, viewport()->height()) - kHelpLineHeight;
            p.fillRect(QRect(0, y, viewport()->width(), kHelpLineHeight), Qt::white);
            p.setPen(Qt::black);
            p.drawText(QPoint(5, y + 14), QString::fromStdString(m_tipText));
        }
        // A measurement comes first, then the text of the class, and the plain coordinates only if
        // both are empty.
        std::string text = m_readout;
        if (text.empty() && showCoordinates) {
            text = ClassReadout(m_cursorWorld);
            if (text.empty())
                text = preview_text::CoordinatesText(m_cursorWorld, GetUnitOfMeasure().IsInch());
        }
        // A measurement stays visible after the cursor has left the window, coordinates do not;
        // while panning neither is shown.
        if (!text.empty() && (m_cursorInside || !m_readout.empty()) && !m_dragging) {
            const QString t = QString::fromStdString(text);
            // drawText places the baseline, so the ascent is added to bring the top of the text to
            // the corner.
            const QPoint corner = ReadoutCorner() + QPoint(0, p.fontMetrics().ascent());
            const QRect r = p.fontMetrics().boundingRect(t).translated(corner);
            p.fillRect(r.adjusted(-1, -1, 1, 1), Qt::white);
            p.setPen(Qt::black);
            p.drawText(corner, t);
        }
        p.restore();
    });
}

// --- the mouse --------------------------------------------------------------------------------

void CChildCadViewer::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::MiddleButton) {
        ZoomExtents();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // The press only records where a click or a pan may begin. Measuring waits for the release,
    // when it is known whether the mouse was dragged.
    m_pressPoint = at;
    m_buttonDown = true;
    m_dragging = false;
    Guarded("OnLButtonDown", [&] {
        if (ClassLeftDown(ClassCursor(ClientToWorld(at))))
            RepaintNow();
    });
}

// The raster frame counts only when the raster is drawn; otherwise an undrawn image would make the
// entities smaller in the fit.
CRect2D CChildCadViewer::ClassExtents(CQVKCurves& curves) const
{
    CRect2D e = curves.GetExtentsRect();
    if (DrawsRaster() && drawing && drawing->rasterImage) {
        CRect2D u;
        u.Union(e, drawing->rasterFrame);
        e = u;
    }
    return e;
}

std::string CChildCadViewer::MeasureReadout(const CPoint2D& start, const CPoint2D& current) const
{
    return preview_text::MeasureText(start, current, GetUnitOfMeasure().IsInch());
}

// The first click stores the start, the second ends the measurement. In any other state, such as 2
// while CChildCadViewer2 moves a point, nothing happens.
void CChildCadViewer::MeasureClick(const CPoint2D& world)
{
    if (m_measureState == 0) {
        m_measureState = 1;
        m_measureStart = world;
    } else if (m_measureState == 1) {
        // Back to 0 before the repaint, so later mouse moves no longer overwrite m_readout and the
        // last measured text stays until the timer clears it.
        m_measureState = 0;
        m_rubberBand.Clear(true, true);
        RepaintNow();
        m_readoutTimer.start();
    }
}

void CChildCadViewer::mouseMoveEvent(QMouseEvent* event)
{
    Guarded("OnMouseMove", [&] {
        const QPoint at = event->position().toPoint();
        const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
        m_cursorClient = at;
        m_cursorInside = true;
        m_cursorWorld = ClassCursor(ClientToWorld(at));
        TakeFocusOnHover();
        // A pan starts once StartsPan accepts the way from the press point; after that m_dragging
        // keeps it going even for small steps.
        if (Pans() && (event->buttons() & Qt::LeftButton) && m_buttonDown &&
            (m_dragging || preview_zoom::StartsPan({m_pressPoint.x(), m_pressPoint.y()}, {at.x(), at.y()}))) {
            m_dragging = true;
            // Each move scrolls by its own step only, since the press point then moves along: from
            // 100 to 90 the position grows by 10, and a further move to 85 adds 5.
            ScrollToPosition(GetScrollPosition() + (m_pressPoint - at));
            m_pressPoint = at;
            RepaintNow();
        }
        if (!m_dragging && m_measureState == 1) {
            // With Shift held, the same constrained point feeds both the rubber band and the text,
            // so the number shown belongs to the line drawn.
            CPoint2D current = shift ? preview_text::OrthoPoint(m_measureStart, m_cursorWorld) : m_cursorWorld;
            m_rubberBand.MakeSegment(m_measureStart, current, CurveKind::Line);
            m_readout = MeasureReadout(m_measureStart, current);
        }
        ClassMouseMove(m_cursorWorld, shift);
        if (!m_readout.empty() || showCoordinates)
            RepaintNow();
    });
}

void CChildCadViewer::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    Guarded("OnLButtonUp", [&] {
        const QPoint at = event->position().toPoint();
        const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
        const CPoint2D world = ClientToWorld(at);
        // Only a release that follows a recorded press counts as a click. The second release of a
        // double click does not, because the double-click handler leaves m_buttonDown false. A
        // true result from ClassLeftUp means the class has used the click, and no measuring
        // starts.
        if (!m_dragging && m_buttonDown && !ClassLeftUp(world, shift))
            MeasureClick(world);
        // If the class keeps m_dragging set here, the next left press clears it.
        if (PanEndsOnRelease())
            m_dragging = false;
        m_buttonDown = false;
        RepaintNow();
    });
}

void CChildCadViewer::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The class is asked first; a true result keeps the full-screen preview from opening.
    if (!ClassDoubleClick() && allowFullScreen && openFullScreen)
        openFullScreen(*this);
    // The first click of the pair has already gone through mouseReleaseEvent and may have started
    // a measurement, which is dropped here.
    m_measureState = 0;
    m_rubberBand.Clear(true, true);
}

void CChildCadViewer::leaveEvent(QEvent* event)
{
    m_cursorInside = false;
    CScrollWnd::leaveEvent(event);
}

// --- the menu ---------------------------------------------------------------------------------

void CChildCadViewer::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    // Each action carries its command id as data, and OnCommand switches on the same numbers; an
    // id without a case there does nothing.
    const auto add = [&](int id, const char* text) {
        QAction* a = menu.addAction(text);
        a->setData(id);
        return a;
    };
    add(32773, "Fit to screen");
    add(32774, "Zoom In");
    add(32775, "Zoom Out");
    menu.addSeparator();
    add(32787, "Save Image to .vk1 file (varnok file)");
    if (ICadProgramLink* link = GetCadProgramLink(); link && link->IsAvailable())
        add(32788, "Open image in varnok");
    if (allowFullScreen)
        add(32790, "Fast Fullscreen preview");
    menu.addSeparator();
    QAction* tips = add(32789, "Show Tip message");
    tips->setCheckable(true);
    tips->setChecked(showHelpLine != 0);
    QAction* coordinates = add(32796, "Show cursor coordinates");
    coordinates->setCheckable(true);
    coordinates->setChecked(showCoordinates != 0);
    // exec returns null when the menu is closed without a choice.
    if (QAction* chosen = menu.exec(event->globalPos()))
        OnCommand(chosen->data().toInt());
}

void CChildCadViewer::OnCommand(int id)
{
    switch (id) {
    case 32773: ZoomExtents(); break;
    case 32774: ZoomByFactor(preview_zoom::kZoomIn, true); break;
    case 32775: ZoomByFactor(preview_zoom::kMenuZoomOut, true); break;
    case 32787: SaveImage(); break;
    case 32788: OpenInCadProgram(); break;
    case 32790:
        if (allowFullScreen && openFullScreen)
            openFullScreen(*this);
        break;
    case 32789:
        showHelpLine = showHelpLine ? 0 : 1;
        if (showHelpLine)
            ShowNextTip();
        else
            StopTips();
        break;
    case 32796:
        showCoordinates = showCoordinates ? 0 : 1;
        RepaintNow();
        break;
    default: break;
    }
}

bool CChildCadViewer::SaveImage()
{
    // An unset chooser gives an empty path, which SavePicture treats as cancelled.
    return SavePicture([this] { return chooseSaveFile ? chooseSaveFile() : std::string(); });
}

// Saves an export copy of the drawing, or the drawing itself when no copy is made. The target
// callback is asked for the path only after the curves have been found, so no file dialog opens
// for an empty viewer; an empty path ends the save with false.
bool CChildCadViewer::SavePicture(const std::function<std::string()>& target)
{
    if (!drawing || !drawing->GetCurves())
        return false;
    // Declared out here because source may point to it until SaveFile has run.
    CCadDrawing scratch;
    CCadDrawing* source = drawing;
    CQVKCurves* curves = drawing->GetCurves();
    bool exportable = false;
    // One entity that is not erased is enough; a SmartShape counts even when erased.
    for (int i = 0; i < curves->GetSize() && !exportable; ++i)
        if (const CCurve* c = curves->GetAt(i); c && (!c->IsErased() || c->GetKind() == CurveKind::SmartShape))
            exportable = true;
    if (exportable && PrepareExportDrawing(*drawing, scratch, GetUnitOfMeasure().IsInch()))
        source = &scratch;
    const std::string path = target();
    if (path.empty())
        return false;
    CRect2D extents;
    source->GetExtents(extents);
    return source->SaveFile(path, false);
}

bool CChildCadViewer::OpenInCadProgram()
{
    ICadProgramLink* link = GetCadProgramLink();
    if (!link || !link->IsAvailable())
        return false;
    // One name per hand-over of the run: the CAD program may still be reading the last one.
    static int counter = 1;
    std::filesystem::path file;
    const bool saved = SavePicture([&] {
        // The number moves on as soon as a name is asked for, so a save that fails uses up its
        // name too.
        file = link->HandOverFolder() / ("VarnokFile" + std::to_string(counter++) + ".vk1");
        return file.string();
    });
    // The program is asked to open the file only when the save has succeeded.
    return saved && link->OpenFile(file);
}

// Draws two crossing lines and the pick box around a device point. The lines follow the cursor's
// angle: with cosine 1, sine 0 and length 2000 they run from x + 2000 to x - 2000 and from y +
// 2000 to y - 2000.
void DrawPreviewCrossHair(IRenderDevice& device, int x, int y)
{
    const COpzioni& o = GetOptions();
    const double length = o.LenLineeCursor > 0 ? o.LenLineeCursor : 2000;
    const double c = o.CosCursor, s = o.SinCursor;
    const auto Lc = static_cast<int32_t>(std::lround(length * c)), Ls = static_cast<int32_t>(std::lround(length * s));
    const Pen saved = device.GetPen();
    // Exclusive-or with white shows the lines dark on the white background.
    device.SetROP2(RasterOp::XorPen);
    device.SetPen(Pen{PenStyle::Solid, 0, DeviceRgb(255, 255, 255)});
    device.MoveTo(x + Lc, y + Ls);
    device.LineTo(x - Lc, y - Ls);
    device.MoveTo(x - Ls, y + Lc);
    device.LineTo(x + Ls, y - Lc);
    const int32_t b = o.PickBoxSizePixel;
    // Polyline does not close the figure by itself, so the first corner is repeated as the fifth
    // point.
    const DevicePoint box[] = {{x + b, y + b}, {x - b, y + b}, {x - b, y - b}, {x + b, y - b}, {x + b, y + b}};
    device.Polyline(box);
    // The raster operation goes to CopyPen whatever it was before, while the pen is the caller's
    // own again.
    device.SetROP2(RasterOp::CopyPen);
    device.SetPen(saved);
}

// --- the cut dialogs' preview -----------------------------------------------------------------

void CChildCadViewer2::ResetPick()
{
    m_measureState = 0;
    m_rubberBand.Clear(true, true);
    // pickedId and the picked points keep their last values; only the tag goes back to -1.
    pickedTag = -1;
}

// Returns a polyline vertex near the point, or the point itself when snapping is off or nothing is
// close. The tolerance is given in pixels, so it covers the same distance on screen at every zoom.
CPoint2D CChildCadViewer2::SnapToPolylineVertex(CPoint2D point)
{
    if (!snapToVertices || !drawing || !drawing->GetCurves())
        return point;
    const COpzioni& o = GetOptions();
    const double tol = m_mapping.LengthToWorld(o.GripSizePixel + 1);
    CQVKCurves* curves = drawing->GetCurves();
    for (int i = 0; i < curves->GetSize(); ++i) {
        CCurve* c = curves->GetAt(i);
        if (!c || c->IsErased() || c->GetKind() != CurveKind::Polyline)
            continue;
        CPointList nodes;
        if (!GetNodePoints(*c, nodes))
            continue;
        for (int k = 0; k < nodes.GetSize(); ++k) {
            const CPoint2D* n = nodes.GetAt(k);
            // The catch area is a square: with a tolerance of 6, a vertex 5 away in both x and y
            // is taken although it is about 7.07 away.
            if (std::fabs(n->x - point.x) < tol && std::fabs(n->y - point.y) < tol) {
                point = *n;
                // The stored cursor position follows the snap, so the readout gives the vertex.
                m_cursorWorld = point;
                break;
            }
        }
    }
    return point;
}

std::string CChildCadViewer2::ClassReadout(const CPoint2D& world) const
{
    const bool inches = GetUnitOfMeasure().IsInch();
    if (angleZReadout)
        return preview_text::AngleZText(world, angleScale, zScale, inches);
    if (angleMode)
        return preview_text::AngleModeText(world, inches);
    // An empty text lets the caller fall back to the plain coordinates.
    return {};
}

// True means the click is used up and the base class does not measure. In point-move mode the
// first click picks a selected point and sets state 2; the second fixes its destination, reports
// it and returns to state 0.
bool CChildCadViewer2::ClassLeftUp(const CPoint2D& world, bool shift)
{
    if (angleMode || doubleClickNotifies)
        return true;
    if (!pointMoveMode)
        return false;
    if (m_measureState == 2) {
        CPoint2D to = SnapToPolylineVertex(world);
        // Ortho comes after the snap, so with Shift held the result is aligned to the reference
        // point and may lie off the vertex.
        if (shift)
            to = preview_text::OrthoPoint(pickedRefPoint, to);
        pickedTo = to;
        // The callback has to run before ResetPick, which sets pickedTag back to -1.
        if (onPicked)
            onPicked();
        ResetPick();
        return true;
    }
    if (m_measureState != 0)
        return true;
    m_measureStart = world;
    CQVKCurves* curves = drawing ? drawing->GetCurves() : nullptr;
    // Half the grip size but at least 2 pixels: a grip of 9 gives 4, a grip of 3 would give 1 and
    // is raised to 2.
    const double tol = m_mapping.LengthToWorld(std::max(GetOptions().GripSizePixel / 2, 2));
    bool found = false;
    for (int i = 0; curves && i < curves->GetSize(); ++i) {
        CCurve* c = curves->GetAt(i);
        if (!c || c->IsErased() || !c->IsSelected() || c->GetKind() != CurveKind::Point)
            continue;
        CPoint2D centre;
        c->GetEndPoint(0, centre);
        // The first matching point wins; found blocks later ones that lie in the same place.
        if (std::fabs(centre.x - world.x) < tol && std::fabs(centre.y - world.y) < tol && !found) {
            found = true;
            m_measureState = 2;
            pickedId = c->id;
            pickedFrom = centre;
            pickedRefPoint = centre;
            pickedTag = c->GetCutAttributes().partTag;
            // Everything is deselected before the picked point is selected again, so it ends up as
            // the only one selected.
            curves->SelectAll(false, 0);
            c->SetSelected(true, 1);
        }
    }
    if (!found) {
        if (beep)
            beep();
        else
            QApplication::beep();
    }
    return true;
}

void CChildCadViewer2::ClassMouseMove(const CPoint2D& world, bool shift)
{
    if (m_measureState != 2 || m_dragging)
        return;
    CPoint2D to = SnapToPolylineVertex(world);
    if (shift)
        to = preview_text::OrthoPoint(pickedRefPoint, to);
    // The rubber band is built anew on each move as a two-point line from the reference point, so
    // no earlier positions pile up in it.
    m_rubberBand.BeginPolylineSized(pickedRefPoint.x, pickedRefPoint.y, 2);
    m_rubberBand.AddPoint(to.x, to.y);
    RepaintNow();
}

bool CChildCadViewer2::ClassDoubleClick()
{
    if (!doubleClickNotifies)
        return false;
    if (onDone)
        onDone();
    // Returned even without a callback, so in this mode a double click does not open the
    // full-screen preview.
    return true;
}

void CChildCadViewer2::SetMarkerOptions(CDrawContext& dc) const
{
    // The vertices show while a point moves, to be snapped onto.
    dc.polylineVertices = pointMoveMode && m_measureState == 2;
    dc.directions = showPolylinePoints != 0;
    dc.regionGrips = dc.synchroPoints = dc.synchroLabels = dc.regionStarts = false;
    dc.regionDirections = false;
}

namespace {

// Labels sit this many pixels below their point.
constexpr int kSynchroLabelOffset = 10;

// The closed boundaries of an entity: a region's outline and islands, a
// closed polyline itself; none for anything else.
std::vector<CCurve*> ClosedBoundaries(CCurve& c)
{
    if (c.GetKind() == CurveKind::Polyline && c.IsClosed())
        return {&c};
    if (c.GetKind() != CurveKind::Region)
        return {};
    // The outline goes first: DrawClassPass leaves index 0 without a prefix and numbers the
    // islands from 1.
    std::vector<CCurve*> out{&c};
    for (int i = 0; i < GetIslandCount(c); ++i)
        if (CCurve* island = GetIsland(c, i))
            out.push_back(island);
    return out;
}

}  // namespace

// Draws direction arrows and synchro labels straight on the device and counts them in
// m_overlayCount, which is reset even when nothing is to be drawn.
void CChildCadViewer2::DrawClassPass(CDrawContext& dc)
{
    m_overlayCount = {};
    CQVKCurves* curves = drawing ? drawing->GetCurves() : nullptr;
    if (!dc.device || !dc.mapping || !curves || (!showSynchroLabels && !showArrows))
        return;
    IRenderDevice& device = *dc.device;
    const CViewMapping& m = *dc.mapping;
    // Pen, brush, text colour, alignment and background mode are put back at the end, because the
    // raster and later drawing use the same device.
    const Pen savedPen = device.GetPen();
    const Brush savedBrush = device.GetBrush();
    const ColorRef savedText = device.GetTextColor();
    const TextAlign savedAlign = device.GetTextAlign();
    const BackgroundMode savedMode = device.SetBkMode(BackgroundMode::Transparent);
    // Only pure black counts as dark; on any other background the ink is black.
    const bool dark = (dc.backgroundColor & 0xffffff) == 0;
    const ColorRef ink = dark ? DeviceRgb(255, 255, 255) : DeviceRgb(0, 0, 0);
    device.SetPen(Pen{PenStyle::Solid, 0, ink});
    device.SetBrush(Brush::Solid(ink));
    device.SetTextColor(ink);
    device.SetTextAlign(TextAlign{});
    const int arrowHalf = std::max(GetOptions().GripSizePixel, 2);
    const auto at = [&m](double x, double y) { return QPoint(m.ToDeviceX(x), m.ToDeviceY(y)); };
    for (int i = 0; i < curves->GetSize(); ++i) {
        const std::vector<CCurve*> boundaries = ClosedBoundaries(*curves->GetAt(i));
        for (std::size_t b = 0; b < boundaries.size(); ++b) {
            CCurve& boundary = *boundaries[b];
            if (showArrows) {
                // Marks with the angle of the way the boundary runs, in thousandths of a radian.
                CPointList marks;
                boundary.BuildDirectionMarks(dc, boundary.path.get(), marks, false);
                for (int k = 0; k < marks.GetSize(); ++k) {
                    const CPoint2D& mark = *marks.GetAt(k);
                    const QPoint d = at(mark.x, mark.y);
                    // tag1 is divided back to radians: 1571 gives 1.571, about a quarter turn.
                    DrawArrowMark(device, d.x(), d.y(), mark.tag1 / 1000.0, arrowHalf);
                    ++m_overlayCount.arrows;
                }
            }
            if (!showSynchroLabels)
                continue;
            // Labels of the outline stand alone, as in "M" and "1"; those of the first island read
            // "1-M" and "1-1".
            const std::string prefix = b == 0 ? std::string() : std::to_string(b) + "-";
            PathPoint start{};
            if (boundary.path && path_start_point(boundary.path.get(), &start)) {
                const QPoint d = at(start.x, start.y);
                device.TextOut(d.x(), d.y() + kSynchroLabelOffset, prefix + "M");
                ++m_overlayCount.labels;
            }
            // The count starts again for each boundary, so each has its own series from 1.
            int n = 0;
            for (const CSynchroPoint& sp : boundary.GetSyncPoints()) {
                const QPoint d = at(sp.point.x, sp.point.y);
                device.TextOut(d.x(), d.y() + kSynchroLabelOffset, prefix + std::to_string(++n));
                ++m_overlayCount.labels;
            }
        }
    }
    device.SetBkMode(savedMode);
    device.SetTextAlign(savedAlign);
    device.SetTextColor(savedText);
    device.SetBrush(savedBrush);
    device.SetPen(savedPen);
}

// In angle mode draws a line from the world origin to the cursor and a second one across it at the
// cursor. The overlay is emptied on each call, so it holds just the lines of the current position,
// or none outside this mode.
void CChildCadViewer2::DrawClassElements(CDrawContext& dc)
{
    (void)dc;
    if (!angleMode) {
        m_overlay.RemoveAllCurves();
        return;
    }
    m_overlay.RemoveAllCurves();
    CQVKCurves* curves = drawing ? drawing->GetCurves() : nullptr;
    const CRect2D e = curves ? curves->GetExtentsRect() : CRect2D();
    // Width plus height is never less than the diagonal, so the line across reaches past the
    // drawing from any cursor position inside it: 300 by 200 gives 500 against a diagonal of about
    // 361.
    const double reach = e.Width() + std::fabs(e.Height());
    m_overlay.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), m_cursorWorld, CurveKind::Line);
    // Adding half of pi turns the direction by 90 degrees: with the cursor at (10, 0) the second
    // line runs upright through x = 10.
    const double a = std::atan2(m_cursorWorld.y, m_cursorWorld.x) + 1.5707963267948966;
    CCurve* across = m_overlay.AddNewCurve(nullptr);
    across->MakeSegment(CPoint2D(m_cursorWorld.x - reach * std::cos(a), m_cursorWorld.y - reach * std::sin(a)),
                        CPoint2D(m_cursorWorld.x + reach * std::cos(a), m_cursorWorld.y + reach * std::sin(a)),
                        CurveKind::Line);
    across->SetColor(5);
    if (dc.device && dc.Begin()) {
        m_overlay.DrawAll(dc);
        dc.End();
    }
}
