/*
 * Shows a CAD drawing in a scrolling window and hands mouse, keyboard and timer events to a
 * command core, which reaches back into the view through the host object. Painting has two layers:
 * a cached static picture larger than the window holds grid, raster and entities, and each exact
 * paint copies part of it to the screen picture and draws the cross-hair, previews and labels on
 * top. Clearing m_staticValid is what makes the next exact paint redraw the entities. While
 * redraws are slow, a dragged or zoomed view may show a shifted or stretched old picture until a
 * timer asks for the exact one. Zooms, pans beyond the bars and resizes meet in ShowWindowAt,
 * which sizes the scroll area, then fits the mapping, then moves the bars.
 */
#include "ui/views/CViewCad.h"
#include "ui/views/CadViewDialogs.h"

#include "cad/commands/CadViewCore.h"

#include "ui/views/CViewCad_EditPanel.h"
#include "ui/views/CadMenuCommands.h"
#include "ui/views/MarkerCatalogue.h"
#include "ui/views/ViewBitmap.h"
#include "ui/views/previews/RegionEditDialogs.h"

#include "core/model/entities/CCurve.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/CollectionDrawing.h"
#include "core/settings/COpzioni.h"
#include "platform/base/CaughtException.h"
#include "platform/base/InteractionSwitch.h"
#include "scripting/CAliasTable.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMainWindow>
#include <QMouseEvent>
#include <QStatusBar>
#include <QStyleHints>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kSnapCollectionLimit = 20000;
// The view mapping keeps this much room inside the page for grips and markers.
constexpr int kMarkerRoom = 2;
// Grid crosses reach this many pixels from their node.
constexpr int kGridCrossHalf = 2;
constexpr double kRightAngle = std::numbers::pi / 2.0;

// Keeps the low 24 bits, the colour itself, and drops whatever the option holds in the top byte:
// 0xFF102030 becomes 0x102030.
ColorRef OptionColour(uint32_t value)
{
    return static_cast<ColorRef>(value & 0xFFFFFFu);
}

// Moves the mapping's origin by dx and dy pixels turned into world lengths, so that the content
// pixel (dx, dy) becomes pixel (0, 0) of the target. With scaleX 2 and dx 100, originX grows by
// 50. Both layers use it to draw into a bitmap that starts somewhere inside the scroll area.
CViewMapping Shifted(const CViewMapping& mapping, int dx, int dy)
{
    CViewMapping m = mapping;
    m.originX += dx / mapping.scaleX;
    m.originY += dy / mapping.scaleY;
    return m;
}

// The system cursor over the view: none over an active view (the view draws
// its cross-hair), a closed hand while a held button drags or pans, the
// arrow over an inactive view.
Qt::CursorShape ViewCursorShape(bool active, bool held)
{
    // The inactive state is tested first, so a held button does not change the arrow of an
    // inactive view.
    if (!active)
        return Qt::ArrowCursor;
    return held ? Qt::ClosedHandCursor : Qt::BlankCursor;
}

}  // namespace

// What the command engine reaches of its view.
class CViewCadHost final : public ICadViewHost {
public:
    // Only the reference is stored here. The view makes its host while it is still being
    // constructed, so nothing of the view may be called at this point.
    explicit CViewCadHost(CViewCad& view) : m_view(view) {}
    CCadDrawing* GetDrawing() override { return m_view.GetDrawing(); }
    bool HasWindowSetting(WindowSetting) const override { return true; }
    void RunWindowSetting(WindowSetting setting) override { m_view.RunWindowSetting(setting); }
    void RefreshView(bool force) override
    {
        // An unforced refresh goes to the whole document, so that its other views show the change
        // too. A forced one, or a view without a document, refreshes this view alone.
        if (!force && m_view.GetDocument())
            m_view.GetDocument()->RefreshAllViews();
        else
            m_view.RefreshView(force);
    }
    // Schedules a paint but leaves the static picture valid, so the entities are not drawn again.
    // A change to the drawing itself needs RefreshView instead.
    void RedrawNow() override { m_view.viewport()->update(); }
    void OnPaneTextChanged(const std::string& text) override
    {
        if (CViewCad_EditPanel* pane = m_view.GetEditPanel())
            pane->SetText(text);
    }
    void SetModified() override
    {
        if (m_view.GetDocument())
            m_view.GetDocument()->SetModifiedFlag(true);
    }
    void ZoomToRect(const CRect2D& world) override
    {
        m_view.ZoomToRect(world);
        m_view.viewport()->update();
    }
    void ZoomByFactor(double factor) override { m_view.ZoomByFactor(factor); }
    CRect2D GetVisibleWindow() const override { return m_view.GetVisibleWindow(); }
    void GetClientSize(int& width, int& height) const override
    {
        width = m_view.ClientWidth();
        height = m_view.ClientHeight();
    }
    void ReplayMouseMove() override { m_view.ReplayMouseMove(); }
    void SetIdleCursor() override { m_view.viewport()->setCursor(Qt::BlankCursor); }
    // Only the last part of this method touches m_heldCursor. The box cursors of the dynamic zoom
    // return before it and leave the held state as it was.
    void SetPointerCursor(PointerCursor cursor) override
    {
        // The dynamic zoom's box: moved, or sized.
        if (cursor == PointerCursor::Move || cursor == PointerCursor::Size) {
            m_view.viewport()->setCursor(cursor == PointerCursor::Move ? Qt::SizeAllCursor : Qt::SizeHorCursor);
            return;
        }
        // The held state is kept in the view because OnTimer sets the cursor shape again from it
        // at each tick.
        m_view.m_heldCursor = cursor == PointerCursor::Held;
        m_view.viewport()->setCursor(ViewCursorShape(m_view.m_activeView, m_view.m_heldCursor));
    }
    CQVKCurves* GetSnapCollection() override { return &m_view.GetSnapCollection(); }
    // Asks the view's own chooser if one is set, else the program's dialog port, else answers -1.
    // A negative row means that nothing was chosen. RunViewDialog takes the cross-hair and labels
    // off the view while the question is open.
    int ChooseSingleObject(const std::vector<int32_t>& ids) override
    {
        int row = -1;
        m_view.RunViewDialog([&] {
            const auto& port = GetCadViewDialogs().selectSingleObject;
            row = m_view.chooser ? m_view.chooser(ids) : port ? port(m_view, ids) : -1;
            return row >= 0;
        });
        return row;
    }
    // The pointer platform.
    uint32_t DoubleClickTime() const override
    {
        return static_cast<uint32_t>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    }
    bool IsShiftHeld() const override { return m_view.IsShiftDown(); }
    bool IsCtrlHeld() const override { return m_view.IsCtrlDown(); }
    bool IsLeftButtonHeld() const override { return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0; }
    bool IsMiddleButtonHeld() const override { return (QGuiApplication::mouseButtons() & Qt::MiddleButton) != 0; }
    void Beep() override
    {
        if (m_view.beep)
            m_view.beep();
    }
    // The pixels exchanged with the core are client pixels with the scroll already taken off, the
    // same ones the mouse events carry.
    ViewPixel WorldToDevice(const CPoint2D& world) const override
    {
        const QPoint p = m_view.WorldToClient(world.x, world.y);
        return ViewPixel{p.x(), p.y()};
    }
    CPoint2D DeviceToWorld(const ViewPixel& device) const override
    {
        return m_view.ClientToWorld(QPoint(device.x, device.y));
    }
    void PanBy(int dx, int dy) override
    {
        // A zero shift must not reach PanByPixels: that would drop the initial fit, as if the user
        // had moved the view.
        if (dx != 0 || dy != 0)
            m_view.PanByPixels(dx, dy);
    }
    // The low byte of the code is the horizontal bar and the next byte the vertical one: 0 steps
    // back, 0xFF leaves the bar alone, another value steps forward. For 0xFF00 the horizontal bar
    // goes back and the vertical one stays.
    void ScrollLine(int code, int pixels) override
    {
        // A line step of the bar, the line that long: at the end of the
        // working area the bar's handler grows it by a page first, so that a
        // drag goes on panning freely from there.
        const auto lineStep = [this, pixels](Qt::Orientation orientation, int barCode) {
            if (barCode == 0xFF)
                return;
            const bool back = barCode == 0;
            // Moving a bar by setValue does not emit actionTriggered, so the handler is called by
            // hand. It has to come before setValue, which would otherwise be held at the bar's old
            // end.
            m_view.OnScrollAction(orientation,
                                  back ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
            QScrollBar* bar = orientation == Qt::Horizontal ? m_view.horizontalScrollBar() : m_view.verticalScrollBar();
            // The direction comes from the code alone. The sign of pixels is dropped, so -15 and
            // 15 scroll equally far.
            bar->setValue(bar->value() + (back ? -std::abs(pixels) : std::abs(pixels)));
        };
        lineStep(Qt::Horizontal, code & 0xFF);
        lineStep(Qt::Vertical, (code >> 8) & 0xFF);
        // The contents moved under a resting pointer: the timer moves it
        // again so that the scroll goes on while the button stays held.
        m_view.m_pointerResetPending = true;
    }
    std::optional<ViewScrollState> GetScrollState() const override
    {
        ViewScrollState state;
        // The rectangle is the whole view, bars included, seen from the viewport's corner. With
        // the viewport at (0, 0) in a view of 800 by 600 it is 0, 0, 800, 600, and the bar sizes
        // below tell how much of that the bars cover.
        const QPoint origin = -m_view.viewport()->pos();
        state.left = origin.x();
        state.top = origin.y();
        state.right = origin.x() + m_view.width();
        state.bottom = origin.y() + m_view.height();
        const QScrollBar* vertical = m_view.verticalScrollBar();
        const QScrollBar* horizontal = m_view.horizontalScrollBar();
        // A hidden bar counts as zero wide, since its widget keeps a width even when it takes no
        // room.
        state.verticalBarWidth = vertical->isVisible() ? vertical->width() : 0;
        state.horizontalBarHeight = horizontal->isVisible() ? horizontal->height() : 0;
        state.position = ViewPixel{horizontal->value(), vertical->value()};
        state.minimum = ViewPixel{horizontal->minimum(), vertical->minimum()};
        state.maximum = ViewPixel{horizontal->maximum(), vertical->maximum()};
        return state;
    }
    void SetStatusText(const std::string& text) override
    {
        // The text is dropped quietly when the view's top-level window is not a main window, for
        // example when the view stands alone.
        if (auto* frame = qobject_cast<QMainWindow*>(m_view.window()); frame && frame->statusBar())
            frame->statusBar()->showMessage(QString::fromStdString(text));
    }
    // The menus' navigation, the context menu, the error log and the format bars.
    void RunViewCommand(ViewCommand command) override
    {
        switch (command) {
        case ViewCommand::ZoomIn: m_view.OnCommand(cad_cmd::kZoomIn); break;
        case ViewCommand::ZoomOut: m_view.OnCommand(cad_cmd::kZoomOut); break;
        case ViewCommand::Extents: m_view.OnCommand(cad_cmd::kExtents); break;
        case ViewCommand::Previous: m_view.OnCommand(cad_cmd::kPrevious); break;
        case ViewCommand::ZoomWindow: m_view.OnCommand(cad_cmd::kZoomWindow); break;
        }
    }
    void MovePointerTo(const CPoint2D& world) override
    {
        // QCursor works in screen coordinates, hence the way from world to client to global.
        QCursor::setPos(m_view.viewport()->mapToGlobal(m_view.WorldToClient(world.x, world.y)));
    }
    void OpenContextMenu(const ViewPixel& at) override { m_view.ShowContextMenu(QPoint(at.x, at.y)); }
    void AddLogLine(const std::string& line) override { ::AddLogLine(line); }
    bool IsDocumentScriptRunning() const override
    {
        return m_view.GetDocument() && m_view.GetDocument()->IsScriptRunning();
    }
    void SetDocumentScriptRunning(bool running) override
    {
        if (m_view.GetDocument())
            m_view.GetDocument()->SetScriptRunning(running);
    }
    void ShowSelectionFormat() override { m_view.ShowSelectionFormat(0); }
    bool EditSplitLines(CCurve& region, CSplitLineArray& lines, const std::string& unit) override
    {
        return m_view.RunViewDialog([&] { return RunSplitLinesDialog(m_view.window(), region, lines, unit); });
    }
    bool EditLighteningHoles(CCurve& region, CLighteningHoleArray& holes, const std::string& unit) override
    {
        return m_view.RunViewDialog([&] { return RunLighteningHolesDialog(m_view.window(), region, holes, unit); });
    }
    // Help and the drafting status bar's toggles.
    void OpenHelp(const std::string& keyword) override { m_view.OpenHelp(keyword); }
    void RefreshStatusBar() override
    {
        if (m_view.refreshDraftingBar)
            m_view.refreshDraftingBar();
    }
    std::optional<int16_t> GetCurrentColour() const override { return m_view.ScreenContext().currentColor; }
    std::optional<std::string> GetCurrentTextStyle() const override
    {
        return m_view.ScreenContext().currentTextStyleName;
    }
    void SetCurrentTextStyle(const std::string& name) override { m_view.ScreenContext().currentTextStyleName = name; }
    RegionFill GetRegionFill() const override
    {
        // The fill is read from the context the drawing is painted with, so a new region takes
        // over the current settings of that context.
        const CDrawContext& dc = m_view.ScreenContext();
        return {dc.currentFillColor, dc.currentFillTransparency, dc.currentHatchStyle, dc.currentHatchAngle,
                dc.currentHatchScale};
    }

private:
    CViewCad& m_view;
};

// The core takes the host by reference, and members are initialised in the order the class
// declares them, so m_host has to stay declared before m_core.
CViewCad::CViewCad(CDocCad* document, QWidget* parent)
    : CPageScrollView(parent), m_document(document), m_host(std::make_unique<CViewCadHost>(*this)),
      m_core(std::make_unique<CadViewCore>(*m_host)), m_snapCollection(CQVKCurves::CreateLimited(kSnapCollectionLimit))
{
    setObjectName("CViewCad");
    setFrameShape(QFrame::NoFrame);
    // Without tracking Qt reports moves only while a button is down, and the cross-hair and the
    // snap would not follow a free pointer.
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::BlankCursor);
    // Qt then leaves the viewport unerased before a paint, which avoids flicker. In return Paint
    // has to cover the whole client area each time it draws to the window.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Bars that come and go would change the window under a zoom.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    // A bitmap that cannot be used is turned into null here. Callers test for null and fall back:
    // no static picture means direct redraws, no screen picture means a temporary one for each
    // paint.
    bitmapMaker = [](int w, int h) -> std::unique_ptr<CViewBitmap> {
        auto bitmap = std::make_unique<CViewBitmap>(w, h);
        return bitmap->IsUsable() ? std::move(bitmap) : nullptr;
    };
    // queryKeyboardModifiers asks for the keys as they are now. Being a replaceable function, it
    // can also be answered by something other than the keyboard.
    shiftHeld = [] { return (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0; };
    beep = [] { QApplication::beep(); };
    // actionTriggered comes from actions on the bar, before its new value is applied, so the
    // handler can still change the range for that step. Plain setValue calls do not pass here.
    QObject::connect(horizontalScrollBar(), &QScrollBar::actionTriggered,
                     [this](int action) { OnScrollAction(Qt::Horizontal, action); });
    QObject::connect(verticalScrollBar(), &QScrollBar::actionTriggered,
                     [this](int action) { OnScrollAction(Qt::Vertical, action); });
    m_dc.currentTextStyleName = "Standard";
    // The snap switches as the snaps sheet last stored them.
    CSnapSwitches snaps;
    // The stored snap switches are loaded into a local object and then taken over by the core,
    // which holds the switches the view reads from here on.
    snaps.Load();
    m_core->Switches().Take(snaps);
    m_core->SetAliasSource(&GetAliasTable().Aliases());
    if (m_document)
        m_document->AddView(this);
    // The timers get only their intervals here and start in OnInitialUpdate, so no tick reaches a
    // view that has no mapping yet.
    m_timer1.setInterval(kTimer1Ms);
    m_timer2.setInterval(kTimer2Ms);
    QObject::connect(&m_timer1, &QTimer::timeout, [this] { OnTimer(1); });
    QObject::connect(&m_timer2, &QTimer::timeout, [this] { OnTimer(2); });
    m_lastDraw = std::chrono::steady_clock::now();
}

CViewCad::~CViewCad()
{
    // OnDestroy may have run before. It clears m_document, so a second run does not take the view
    // off the document again.
    OnDestroy();
}

// --- life -----------------------------------------------------------------------------------

void CViewCad::OnInitialUpdate()
{
    CCadDrawing* drawing = GetDrawing();
    CRect2D extents;
    if (drawing)
        drawing->GetExtents(extents);
    // Both sides must be empty for the default window of 270 by 200. A drawing that holds a single
    // horizontal line has height 0 but a width, and keeps its own extents.
    if (extents.Width() <= 0 && extents.Height() <= 0)
        extents = CRect2D(0, 200, 270, 0);
    m_showRaster = drawing && !drawing->rasterFile.empty();
    // From here on resizeEvent keeps the view in place, and OnTimer fills the zoom history and
    // searches for snaps.
    m_initialised = true;
    ZoomToRect(extents);
    // The window may still be getting its size: until the user moves the
    // view, a new size fits the drawing again.
    m_initialFit = extents;
    m_timer1.start();
    m_timer2.start();
    m_core->ResetCommand(0, 0, 0, 0);
}

void CViewCad::SetEditPanel(CViewCad_EditPanel* panel)
{
    m_editPanel = panel;
    // A null panel only detaches. OnChar checks for that before it writes to the panel.
    if (!panel)
        return;
    // The callback captures this view by pointer, so the panel must not call it once the view is
    // gone. Keys typed in the panel reach the same core as keys typed over the drawing.
    panel->onKey = [this](char32_t key, bool caretAtEnd) { m_core->OnChar(key, caretAtEnd); };
    // The pane's text lives in the core and outlasts a panel. It is initialised once, and a panel
    // attached later shows the text already there.
    if (!m_core->Pane().IsInitialised())
        m_core->Pane().OnInitialUpdate();
    panel->SetText(m_core->Pane().GetText());
    panel->ApplyOptions(GetOptions());
}

int32_t CViewCad::ClientWidth() const
{
    return viewport()->width();
}

int32_t CViewCad::ClientHeight() const
{
    return viewport()->height();
}

void CViewCad::OnDestroy()
{
    // Detaches what points at this view before it goes: the format combos, the two timers and the
    // document's list of views.
    SetFormatCombos(nullptr);
    m_timer1.stop();
    m_timer2.stop();
    if (m_document) {
        m_document->RemoveView(this);
        m_document = nullptr;
    }
}

// --- navigation -----------------------------------------------------------------------------

int CViewCad::MarginPixels() const
{
    // The larger of the two sizes is enough for both. With grips of 8 and markers of 10 pixels the
    // margin is kPageMargin + 10 + 2.
    const COpzioni& o = GetOptions();
    return kPageMargin + std::max(o.GripSizePixel, o.AutosnapmarkerSizePixel) + kMarkerRoom;
}

// Shows the given world window at a scale in pixels per world unit. World y grows upwards, so top
// is larger than bottom.
void CViewCad::ShowWindowAt(CRect2D visible, double scale)
{
    const int margin = MarginPixels();
    // The margin in world units. With a margin of 10 pixels and scale 2 it is 5, and the window
    // (0, 100, 200, 0) becomes the inner rectangle (5, 95, 195, 5).
    const double inset = margin / scale;
    // The world window is what lies inside the margins of the scroll area; it
    // covers the drawing too, so that the bars reach it.
    CRect2D inner(visible.left + inset, visible.top - inset, visible.right - inset, visible.bottom + inset);
    CRect2D world = inner;
    if (CCadDrawing* drawing = GetDrawing()) {
        CRect2D extents;
        drawing->GetExtents(extents);
        // One positive side is enough, so a drawing made of one straight line along an axis still
        // counts. An empty drawing adds nothing to the world window.
        if (extents.Width() > 0 || extents.Height() > 0)
            world.Union(inner, extents);
    }
    if (m_grownWorld) {
        // Union writes into world, which is also one of its inputs, so the old value is passed as
        // a copy.
        const CRect2D w = world;
        world.Union(w, *m_grownWorld);
    }
    // At a deep zoom the whole drawing would need more pixels than the bars may span. The scroll
    // area then covers just the visible window, and PanByPixels builds a new one when a pan leaves
    // it.
    if (world.Width() * scale > m_zoom.scrollLimit || world.Height() * scale > m_zoom.scrollLimit)
        world = inner;
    m_world = world;
    // The margins come back on top of the scaled world. With the inner width of 190, scale 2 and
    // margin 10 this gives 380 + 20 = 400 pixels, exactly the 200 units that were asked to be
    // visible.
    const int totalW = static_cast<int>(std::lround(world.Width() * scale)) + 2 * margin;
    const int totalH = static_cast<int>(std::lround(world.Height() * scale)) + 2 * margin;
    ScrollViewSetSizes(totalW, totalH);
    // The order matters: the mapping is fitted to the new total size, and the scroll position
    // below is computed with the new mapping.
    FitViewMapping();
    // Moving the bars here is no scroll of the user's.
    m_settingGeometry = true;
    ScrollViewSetPos(m_mapping.ToDeviceX(visible.left), m_mapping.ToDeviceY(visible.top));
    m_settingGeometry = false;
    // The jump of the bars made here must not look like a pan to FastPan, which measures from this
    // position.
    m_lastPaintScroll = QPoint(ScrollX(), ScrollY());
    // resizeEvent needs the size this window was laid out for to find the point that was in its
    // middle.
    m_clientSize = viewport()->size();
    m_staticValid = false;
    m_showsExtents = false;
}

void CViewCad::ZoomExtents()
{
    // Nothing to do while the extents are still shown. ShowWindowAt, scrollContentsBy and
    // resizeEvent clear the flag.
    if (m_showsExtents)
        return;
    LeaveDeepZoom();
    CRect2D extents;
    if (CCadDrawing* drawing = GetDrawing())
        drawing->GetExtents(extents);
    ZoomToRect(extents);
    // Set after the zoom, because laying out the window in ShowWindowAt clears it.
    m_showsExtents = true;
    viewport()->update();
}

void CViewCad::PanByPixels(int dx, int dy)
{
    // A pan is a deliberate move, so a later resize keeps the centre instead of fitting the whole
    // drawing again.
    m_initialFit.reset();
    const int x = ScrollX() + dx, y = ScrollY() + dy;
    // Both axes have to stay within their bars for a plain scroll. With a maximum of 500 and the
    // bar at 490, a pan of 20 would be cut to 10, so the scroll area is laid out anew around the
    // shifted window instead.
    if (x >= horizontalScrollBar()->minimum() && x <= horizontalScrollBar()->maximum() &&
        y >= verticalScrollBar()->minimum() && y <= verticalScrollBar()->maximum()) {
        ScrollViewSetPos(x, y);
        return;
    }
    CRect2D v = GetVisibleWindow();
    v.Offset(m_mapping.LengthToWorld(dx), m_mapping.LengthToWorldY(dy));
    ShowWindowAt(v, m_mapping.scaleX);
    viewport()->update();
}

QRect CViewCad::ClientContentRect() const
{
    return QRect(QPoint(ScrollX(), ScrollY()), viewport()->size());
}

// The mapping gives pixels of the whole scroll area, and taking off the scroll position gives
// client pixels. Content pixel 350 with the bar at 300 is client pixel 50. ClientToWorld goes the
// same way back.
QPoint CViewCad::WorldToClient(double x, double y) const
{
    return QPoint(m_mapping.ToDeviceX(x) - ScrollX(), m_mapping.ToDeviceY(y) - ScrollY());
}

CPoint2D CViewCad::ClientToWorld(const QPoint& p) const
{
    return CPoint2D(m_mapping.ToWorldX(p.x() + ScrollX()), m_mapping.ToWorldY(p.y() + ScrollY()));
}

// --- mappings -------------------------------------------------------------------------------

void CViewCad::UpdateFitMapping()
{
    m_viewWidth = TotalWidth();
    m_viewHeight = TotalHeight();
    m_pageWidth = m_world.Width();
    m_pageHeight = m_world.Height();
    FitPageToClient();
}

void CViewCad::FitViewMapping()
{
    UpdateFitMapping();
    m_lastPaintMapping = m_mapping;
    // The world window fills the scroll area less the margins that keep grips
    // and markers at its edge in sight; the scroll area was sized for it, so
    // both axes get the scale the zoom asked for.
    const int margin = MarginPixels();
    // The page is kept at least one pixel wide and high. With a total of 0 and a margin of 12 the
    // right edge would be -12, left of the left edge; it becomes 13 instead.
    const CDeviceRect page{margin, margin, std::max(TotalWidth() - margin, margin + 1),
                           std::max(TotalHeight() - margin, margin + 1)};
    m_mapping.FitRect(page, m_world, true);
}

// --- painting -------------------------------------------------------------------------------

ColorRef CViewCad::BackgroundColour() const
{
    const CCadDrawing* drawing = GetDrawing();
    // White is used only when the raster image is really there and switched on. Otherwise the
    // background is the colour of the options.
    if (drawing && drawing->rasterImage && m_showRaster)
        return DeviceRgb(255, 255, 255);
    return OptionColour(GetOptions().CadBGColor);
}

bool CViewCad::HasStaticBitmap() const
{
    return m_static != nullptr;
}

bool CViewCad::IsInActiveFrame() const
{
    // The frame is the sub-window this view sits in; it is active when its
    // area says so.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<QMdiSubWindow*>(w))
            return frame->mdiArea() && frame->mdiArea()->activeSubWindow() == frame;
    return false;
}

void CViewCad::RefreshView(bool /*force*/)
{
    // The entities the last redraw lent may be gone: none stays until the next one.
    m_snapCollection->RemoveAllCurves();
    // The force argument plays no part here. It only decides in the host whether the document's
    // other views are refreshed as well.
    m_staticValid = false;
    viewport()->update();
}

void CViewCad::EnsureScreenBitmap()
{
    // The picture is made as large as the screen, but a window may grow past
    // that (larger than the screen, or moved to a larger one): a picture that
    // no longer covers the window is made anew, else its edge stays unpainted.
    const QSize client = viewport()->size();
    if (m_screen && m_screen->Width() >= client.width() && m_screen->Height() >= client.height())
        return;
    // A refused picture is asked for again only for a larger window, not at every paint.
    if (!m_screen && m_screenRefusedFor.isValid() && m_screenRefusedFor.expandedTo(client) == m_screenRefusedFor)
        return;
    // The new size is the largest of window, primary screen and old picture in each direction, so
    // the picture does not shrink. A window of 2500 by 900 on a screen of 1920 by 1080 asks for
    // 2500 by 1080.
    QSize size = client;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.expandedTo(screen->size());
    if (m_screen)
        size = size.expandedTo(QSize(m_screen->Width(), m_screen->Height()));
    // Without one the window is drawn on directly.
    m_screen = bitmapMaker(size.width(), size.height());
    // Remembers the window size a refusal was for. After a refusal at 3000 by 2000 a window of
    // 2500 by 1500 does not ask again, but one of 3100 by 1000 does, as it is larger in one
    // direction.
    m_screenRefusedFor = m_screen ? QSize() : client;
    // A new picture holds nothing yet, so the next exact paint has to copy the static picture in
    // full.
    m_screenOverlay.reset();
}

void CViewCad::paintEvent(QPaintEvent* /*event*/)
{
    QPainter window(viewport());
    Paint(&window);
}

// Paints into the screen picture without a window and returns the client part as a copy. The image
// is null when there is no screen picture. The reference shows the new content after the next
// call.
const QImage& CViewCad::PaintNow()
{
    Paint(nullptr);
    m_lastFrame = m_screen ? m_screen->GetImage().copy(QRect(QPoint(0, 0), viewport()->size())) : QImage();
    return m_lastFrame;
}

namespace {
// Copies part of a picture onto a bitmap with the bitmap's painter, whatever
// state the drawing left it in.
void CopyPicture(CViewBitmap& target, const QPoint& at, const QImage& source, const QRect& part)
{
    QPainter& p = target.GetPainter();
    p.save();
    p.resetTransform();
    p.setClipping(false);
    // Source mode replaces the target's pixels instead of blending with them, so nothing of the
    // earlier cross-hair shines through.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(at, source, part);
    p.restore();
}
}  // namespace

// Shows the last picture moved by the scroll in place of a slow redraw. It applies only while a
// bar's slider is dragged, the static picture is out of date and the last redraw took longer than
// slowRedrawMs. False means that nothing was drawn and the caller goes on.
bool CViewCad::FastPan(QPainter* window)
{
    const QSize client = viewport()->size();
    const QPoint scroll(ScrollX(), ScrollY());
    const QPoint offset = scroll - m_lastPaintScroll;
    if (!m_fastPan || m_staticValid || !m_moving || m_lastRedrawMs <= slowRedrawMs || !m_screen)
        return false;
    // Past this share of the window in either direction too little of the old picture would be
    // left to show, so the exact paint is done.
    if (std::abs(offset.x()) >= kFastPanShare * client.width() ||
        std::abs(offset.y()) >= kFastPanShare * client.height())
        return false;
    // The last picture moves with the scroll; the uncovered strips get the background.
    const QImage last = m_screen->GetImage().copy(QRect(QPoint(0, 0), client));
    const ColorRef bg = BackgroundColour();
    // The old picture was copied out before this fill, since source and target are the same
    // bitmap.
    m_screen->FillSolidRect(DeviceRect{0, 0, client.width(), client.height()}, bg);
    // The picture moves against the scroll: scrolling 30 pixels to the right puts it 30 pixels to
    // the left, and a strip of 30 pixels at the right edge keeps the background.
    CopyPicture(*m_screen, -offset, last, last.rect());
    m_screenOverlay.reset();
    m_approximate = true;
    m_approximateSince = PreviewNow();
    m_lastPaintScroll = scroll;
    if (window)
        window->drawImage(QPoint(0, 0), m_screen->GetImage(), QRect(QPoint(0, 0), client));
    return true;
}

// Stretches the last picture by the pending zoom factor in place of a slow redraw. It needs a
// request or a held Shift, a factor within the limits and not practically 1, and an earlier static
// picture to stretch. After the timer has forced an exact paint it steps aside.
bool CViewCad::StretchPreview(QPainter* window)
{
    const double f = m_pendingZoom;
    const bool requested = m_stretchRequest || ShiftHeld();
    if (!m_fastPaint || !requested || !(f > kMinStretchFactor && f < kMaxStretchFactor) ||
        std::abs(f - 1.0) <= kZoomTolerance || m_timerForced || m_lastRedrawMs <= slowRedrawMs || !m_static ||
        !m_screen || m_lastShown.isEmpty())
        return false;
    const QSize client = viewport()->size();
    // The picture that was on screen, stretched by the factor about the pivot.
    const QImage picture = m_static->GetImage().copy(m_lastShown);
    const ColorRef bg = BackgroundColour();
    m_screen->FillSolidRect(DeviceRect{0, 0, client.width(), client.height()}, bg);
    const QPointF pivot = m_zoomPivot;
    // A point x goes to pivot + (x - pivot) * f, so the pivot stays put. With the pivot at 100, f
    // = 2 and a width of 400 the target starts at -100 and is 800 wide, and pixel 100 lands on
    // -100 + 200 = 100 again.
    const QRectF target(pivot.x() - pivot.x() * f, pivot.y() - pivot.y() * f, client.width() * f, client.height() * f);
    QPainter& p = m_screen->GetPainter();
    p.save();
    p.resetTransform();
    p.setClipRect(QRect(QPoint(0, 0), client));
    p.drawImage(target, picture);
    p.restore();
    m_screenOverlay.reset();
    m_approximate = true;
    m_approximateSince = PreviewNow();
    m_staticValid = true;
    // A request serves one paint. Later ones stretch only while Shift is held.
    m_stretchRequest = false;
    if (window)
        window->drawImage(QPoint(0, 0), m_screen->GetImage(), QRect(QPoint(0, 0), client));
    return true;
}

// Brings the screen picture up to date and copies it to the window, if one is given. The quick
// previews are tried first. Otherwise the static layer is redrawn or reused, and the dynamic layer
// goes on top.
void CViewCad::Paint(QPainter* window)
{
    const QSize client = viewport()->size();
    // A window without area has nothing to paint and no bitmap size to ask for.
    if (client.isEmpty())
        return;
    EnsureScreenBitmap();
    // A new window size: the static picture starts again.
    if (m_staticForClient != client) {
        m_staticForClient = client;
        m_static.reset();
        // An earlier refusal is forgotten along with the old size, so a bitmap is asked for again.
        m_staticFailed = false;
        m_staticRect = QRect();
        m_staticValid = false;
    }
    if (!m_static && !m_staticFailed) {
        const CCadDrawing* drawing = GetDrawing();
        const double factor = drawing && !drawing->rasterFile.empty() ? kRasterStaticFactor : kStaticFactor;
        if (auto choice = CreateStaticBitmap(client.width(), client.height(), factor, bitmapMaker)) {
            m_static = std::move(choice->bitmap);
            // Only the size is final here. The place in the scroll area follows when the picture
            // is centred on the window before its first drawing.
            m_staticRect = QRect(0, 0, m_static->Width(), m_static->Height());
            m_staticValid = false;
        } else {
            // No room for the cache: every paint draws the drawing itself.
            m_staticFailed = true;
        }
    }
    // Either preview has already drawn to the window when it returns true. The flags below are
    // therefore reset only by an exact paint.
    if (FastPan(window) || StretchPreview(window)) {
        ++m_paintCount;
        return;
    }
    m_approximate = false;
    m_timerForced = false;
    m_stretchRequest = false;
    m_lastPaintScroll = QPoint(ScrollX(), ScrollY());
    const QRect content = ClientContentRect();
    if (!m_screen) {
        // Not even the screen picture: draw on the window itself.
        if (window) {
            // A temporary bitmap for this one paint takes the place of the missing screen picture,
            // and both layers are drawn into it.
            CViewBitmap device(client.width(), client.height());
            DrawStaticInto(device,
                           CDeviceRect{content.left(), content.top(), content.right() + 1, content.bottom() + 1});
            if (!m_suspendDrawing)
                DisegnaElementiDinamici(device);
            window->drawImage(QPoint(0, 0), device.GetImage());
        }
        ++m_paintCount;
        return;
    }
    // What this paint leaves over the static picture's copy, while known.
    std::optional<std::vector<QRect>> overlay;
    if (m_static) {
        // The window has to lie wholly inside the cached picture. A picture 1600 wide around a
        // window of 800 leaves 400 on each side: a scroll of 300 is served by copying, one of 500
        // needs a redraw.
        if (!m_staticRect.contains(content))
            m_staticValid = false;
        // A picture drawn anew is centred on the window: scrolls either way stay inside it.
        if (!m_staticValid)
            m_staticRect.moveCenter(content.center());
        const bool unchanged = m_staticValid;
        // While drawing is suspended the picture stays marked as out of date, so the first paint
        // afterwards draws it.
        if (!m_staticValid && !m_suspendDrawing)
            RedrawStatic();
        // The window's place within the static picture: content starting at 1000 in a picture
        // starting at 600 is read from 400.
        const QRect shown = content.translated(-m_staticRect.topLeft());
        if (unchanged && m_screenOverlay && shown == m_lastShown) {
            // The screen holds this very picture but for what the last paint
            // drew over it (the cross-hair): only that is copied back.
            const QRect window(QPoint(0, 0), client);
            // The cross-hair's arms may reach past the window, so each area is cut to it before
            // the copy.
            for (const QRect& area : *m_screenOverlay)
                if (const QRect part = area.intersected(window); !part.isEmpty())
                    CopyPicture(*m_screen, part.topLeft(), m_static->GetImage(), part.translated(shown.topLeft()));
        } else {
            CopyPicture(*m_screen, QPoint(0, 0), m_static->GetImage(), shown);
        }
        m_lastShown = shown;
        // An empty list says that the screen equals the static picture. No value at all says that
        // it is unknown what lies over it, and the next paint copies everything.
        overlay.emplace();
    } else {
        // Without a cache the entities are drawn straight into the screen picture at each paint.
        // The overlay stays unknown, as there is no picture to copy back from.
        QElapsedTimer clock;
        clock.start();
        m_screen->FillSolidRect(DeviceRect{0, 0, client.width(), client.height()}, BackgroundColour());
        if (!m_suspendDrawing)
            DrawStaticInto(*m_screen,
                           CDeviceRect{content.left(), content.top(), content.right() + 1, content.bottom() + 1});
        m_lastRedrawMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        ++m_staticRedraws;
    }
    if (!m_suspendDrawing) {
        const CViewMapping saved = m_mapping;
        // The count of draw calls before the dynamic layer. If 3 calls are made and the cross-hair
        // reports 3, its areas are the whole overlay; with 5 against 3 something else was drawn
        // and the overlay is unknown. With the pointer outside and nothing drawn, both are 0 and
        // the list is empty.
        const int calls = m_screen->DrawCalls();
        m_crossHairArea.clear();
        m_crossHairCalls = 0;
        DisegnaElementiDinamici(*m_screen);
        m_mapping = saved;
        // Known only when the cross-hair set its pixels itself and nothing
        // else of the dynamic layer drew anything.
        if (overlay && m_screen->DrawCalls() - calls == m_crossHairCalls)
            overlay = m_crossHairArea;
        else
            overlay.reset();
        m_crossHairArea.clear();
        m_crossHairCalls = 0;
    }
    m_screenOverlay = std::move(overlay);
    if (window)
        window->drawImage(QPoint(0, 0), m_screen->GetImage(), QRect(QPoint(0, 0), client));
    ++m_paintCount;
}

void CViewCad::RedrawStatic()
{
    QElapsedTimer clock;
    clock.start();
    m_static->FillSolidRect(DeviceRect{0, 0, m_static->Width(), m_static->Height()}, BackgroundColour());
    DrawStaticInto(*m_static, CDeviceRect{m_staticRect.left(), m_staticRect.top(), m_staticRect.right() + 1,
                                          m_staticRect.bottom() + 1});
    m_staticValid = true;
    // The picture now has the scale of the view, so there is no zoom left for a preview to
    // stretch.
    m_pendingZoom = 1.0;
    // Milliseconds, 250000000 ns being 250. The next paint compares this with slowRedrawMs to
    // decide whether a preview is worth showing.
    m_lastRedrawMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    ++m_staticRedraws;
}

void CViewCad::DrawStaticInto(IRenderDevice& device, const CDeviceRect& area)
{
    const int level = device.SaveDC();
    DrawQVK_Video(device, area);
    device.RestoreDC(level);
    // Restarts the idle time after which OnTimer releases the raster bitmap.
    m_lastDraw = std::chrono::steady_clock::now();
}

// Draws the raster, grid, origin and entities of one area of the scroll content, with the area's
// corner at pixel (0, 0) of the device. Drawing the entities also refills the snap collection, so
// what can be snapped to is what was last drawn.
void CViewCad::DrawQVK_Video(IRenderDevice& device, const CDeviceRect& area)
{
    m_dc.printing1 = m_dc.printing2 = false;
    m_snapCollection->RemoveAllCurves();
    FitViewMapping();
    const CViewMapping mapping = Shifted(m_mapping, area.left, area.top);
    CCadDrawing* drawing = GetDrawing();

    if (drawing && drawing->rasterImage && m_showRaster) {
        const CDeviceRect r = mapping.WorldToDevice(drawing->rasterFrame);
        // World y runs against device y, so the mapped corners can come out swapped. The target is
        // put in order before it is used.
        const DeviceRect target{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                                std::max(r.top, r.bottom)};
        drawing->DrawRaster(device, target, drawing->rasterGreyLevel);
        const Pen saved = device.GetPen();
        device.SetPen(Pen{PenStyle::Dot, 0, 0});
        const DevicePoint frame[] = {{target.left, target.top},
                                     {target.right, target.top},
                                     {target.right, target.bottom},
                                     {target.left, target.bottom},
                                     {target.left, target.top}};
        device.Polyline(frame);
        device.SetPen(saved);
    }
    // DrawGrid and DrawOrigin read m_mapping, so the shifted mapping takes its place for the two
    // calls and the kept one is put back after them.
    const CViewMapping kept = m_mapping;
    m_mapping = mapping;
    m_showGrid = m_core->Switches().gridDisplay != 0;
    if (m_showGrid)
        DrawGrid(device);
    if (m_showOrigin)
        DrawOrigin(device);
    m_mapping = kept;

    // Grid and origin are already drawn at this point. With the objects hidden the snap collection
    // stays empty, as it was cleared above.
    if (!m_showObjects || !drawing || !drawing->GetCurves())
        return;
    // The world box of the device area, put in order by SetFromCorners. It covers the whole static
    // picture, not just the window, so that entities outside the window are there when it scrolls.
    const CRect2D visible = mapping.DeviceToWorld(CDeviceRect{0, 0, area.right - area.left, area.bottom - area.top});
    CRect2D box;
    box.SetFromCorners(visible.left, visible.top, visible.right, visible.bottom);
    m_dc.device = &device;
    m_dc.mapping = &mapping;
    m_dc.visibleBox = &box;
    m_dc.backgroundColor = BackgroundColour();
    m_dc.UpdateContrastColors();
    m_dc.lineweightOverride = m_applyLineweights ? -1 : 0;
    // The snap collection lends the drawn entities themselves: copying
    // thousands of them on every redraw cost more than the drawing around
    // them. It is emptied whenever the drawing may have changed.
    m_dc.snapCollector = m_snapCollection.get();
    m_dc.snapCollectorLimit = 0;
    if (!m_dc.Begin())
        return;
    // The other drawings of the window first, the current one on top.
    if (CCadDrawingList* list = GetDrawingList())
        list->DrawAll(m_dc);
    drawing->Draw(m_dc);
    m_dc.End();
    m_dc.device = nullptr;
    m_dc.mapping = nullptr;
    m_dc.visibleBox = nullptr;
}

void CViewCad::DrawOrigin(IRenderDevice& device)
{
    DrawNamedMarker(MarkerCatalogue(), device, m_mapping, CPoint2D(0, 0), "ORIGINE", kOriginHalfSize, kOriginColour);
}

void CViewCad::DrawSnapGlyph(IRenderDevice& device, const CPoint2D& point, const std::string& name, int32_t size,
                             ColorRef colour)
{
    DrawNamedMarker(MarkerCatalogue(), device, m_mapping, point, name, size, colour);
}

void CViewCad::DrawSnapCandidates(IRenderDevice& device)
{
    const COpzioni& o = GetOptions();
    CSnapCandidateList& candidates = m_snapCollection->GetSnapCandidates();
    for (int i = 0; i < candidates.GetSize(); ++i) {
        const CSnapCandidate* c = candidates.GetAt(i);
        SnapMarker marker;
        marker.point = CPoint2D(c->x, c->y);
        marker.type = c->type;
        DrawSnapMarker(MarkerCatalogue(), device, m_mapping, marker, o.AutosnapmarkerSizePixel,
                       OptionColour(o.CadRGBOSnaps));
    }
}

// Fills a square of twice the half size around the point: a half size of 3 at pixel (50, 40)
// covers 47 to 53 and 37 to 43. The pixels follow m_mapping as it is at the time of the call.
void CViewCad::DrawMarker(IRenderDevice& device, double x, double y, ColorRef colour, int32_t halfSize)
{
    const int32_t dx = m_mapping.ToDeviceX(x), dy = m_mapping.ToDeviceY(y);
    device.FillSolidRect(DeviceRect{dx - halfSize, dy - halfSize, dx + halfSize, dy + halfSize}, colour);
}

void CViewCad::DrawGrid(IRenderDevice& device)
{
    const COpzioni& o = GetOptions();
    // A step of zero or less would keep the loops below from ever reaching their end.
    if (o.GridSizeX <= 0 || o.GridSizeY <= 0)
        return;
    // The smaller distance between two nodes on screen. At scale 0.5 a step of 10 units is 5
    // pixels. A grid too dense to read is left out, which also bounds the number of crosses.
    const double stepPixels =
        std::min(std::abs(m_mapping.scaleX) * o.GridSizeX, std::abs(m_mapping.scaleY) * o.GridSizeY);
    if (stepPixels <= kMinGridStepPixels)
        return;
    const double angle = std::fmod(o.GridAngle, kRightAngle);
    const double c = std::cos(angle), s = std::sin(angle);
    // The visible window in grid coordinates (turned back about the offset).
    const CRect2D w = GetVisibleWindow();
    const double xs[] = {w.left, w.right, w.right, w.left}, ys[] = {w.bottom, w.bottom, w.top, w.top};
    double uMin = 1e300, uMax = -1e300, vMin = 1e300, vMax = -1e300;
    for (int i = 0; i < 4; ++i) {
        const double dx = xs[i] - o.GridOffsetX, dy = ys[i] - o.GridOffsetY;
        // The window's corners are turned back by the grid's angle, and their smallest and largest
        // values bound the nodes to draw. For a turned grid this range is larger than the window,
        // so some crosses fall outside it.
        const double u = dx * c + dy * s, v = -dx * s + dy * c;
        uMin = std::min(uMin, u), uMax = std::max(uMax, u), vMin = std::min(vMin, v), vMax = std::max(vMax, v);
    }
    const Pen saved = device.GetPen();
    device.SetPen(Pen{PenStyle::Solid, 0, DeviceRgb(128, 128, 128)});
    // Starts at the node at or before the edge: with steps of 10, uMin 23 starts at 20 and uMin -7
    // starts at -10. The nodes thus stay fixed to the grid offset however the window moves.
    for (double u = std::floor(uMin / o.GridSizeX) * o.GridSizeX; u <= uMax; u += o.GridSizeX)
        for (double v = std::floor(vMin / o.GridSizeY) * o.GridSizeY; v <= vMax; v += o.GridSizeY) {
            const double x = o.GridOffsetX + u * c - v * s, y = o.GridOffsetY + u * s + v * c;
            DrawDeviceCross(device, m_mapping.ToDeviceX(x), m_mapping.ToDeviceY(y), kGridCrossHalf);
        }
    device.SetPen(saved);
}

// Draws what changes with the pointer: snap markers, cross-hair, previews and labels. Nothing here
// enters the static picture, so the layer can be renewed at each paint without drawing the
// entities.
void CViewCad::DisegnaElementiDinamici(IRenderDevice& device)
{
    const int level = device.SaveDC();
    // DrawCrossHair compares its own count with this one to learn whether something was drawn in
    // this layer before it.
    m_dynamicCallsAtStart = m_screen ? m_screen->DrawCalls() : -1;
    const CViewMapping kept = m_mapping;
    // The bitmap drawn on starts at the window's corner, so the scroll position is moved into the
    // mapping for the length of this layer.
    m_mapping = Shifted(kept, ScrollX(), ScrollY());
    const CadCommandState& state = m_core->State();
    if (state.pointExpected) {
        DrawSnapCandidates(device);
        const COpzioni& o = GetOptions();
        const ColorRef glyph = OptionColour(o.CadRGBOrthoMarker);
        const ViewSwitches& sw = m_core->Switches();
        const std::pair<int32_t, const char*> glyphs[] = {
            {sw.ortho, "ORTHO"}, {sw.polarSnap, "POLAR"}, {sw.radialSnap, "RADIAL"}};
        for (const auto& [on, name] : glyphs)
            if (on)
                DrawSnapGlyph(device, state.lastPoint, name, o.SnapmarkerSizePixel, glyph);
    }
    if (m_cursorInside)
        DrawCrossHair(device, m_mapping.ToDeviceX(m_cursor.x), m_mapping.ToDeviceY(m_cursor.y));
    DrawDynamicEntities(device);
    m_mapping = kept;
    device.RestoreDC(level);
}

// Uses a fresh context rather than m_dc. The snap collector is given to m_dc alone, so previews do
// not land among the entities that can be snapped to.
void CViewCad::DrawDynamicEntities(IRenderDevice& device)
{
    CCadDrawing* drawing = GetDrawing();
    CQVKCurves* curves = drawing ? drawing->GetCurves() : nullptr;
    CadViewCore& core = *m_core;
    CDrawContext dc;
    dc.device = &device;
    dc.mapping = &m_mapping;
    dc.backgroundColor = BackgroundColour();
    dc.UpdateContrastColors();
    if (drawing) {
        dc.palette = &drawing->palette;
        dc.lineweights = &drawing->lineweights;
    }
    if (curves) {
        dc.linePatterns = curves->GetLinePatternTable();
        dc.hatchStyles = curves->GetHatchStyleTable();
        dc.layers = curves->GetLayerTable();
    }
    // Previews show whatever layer their entities name.
    dc.skipLayerTest = true;
    if (!dc.Begin())
        return;
    // The copies that follow the cursor, then the rubber bands, guides and regions.
    for (CQVKCurves* c : {&core.pasteBuffer, &core.stretchCollection, &core.movePreview1, &core.movePreview2})
        if (c->GetSize() > 0)
            c->DrawAll(dc);
    // A curve without a path is an unused preview and is passed over.
    for (CCurve* c : {&core.CurvaDin1, &core.CurvaDin2, &core.CurvaDin3})
        if (c->GetPath())
            c->Draw(dc);
    if (core.guideCollection.GetSize() > 0)
        core.guideCollection.DrawAll(dc);
    PointerInput& pointer = core.Pointer();
    for (CQVKCurves* c : {&pointer.dragCopies, &pointer.hover})
        if (c->GetSize() > 0)
            c->DrawAll(dc);
    if (CQVKCurves& lines = core.Tooltip().ReferenceLines(); lines.GetSize() > 0)
        lines.DrawAll(dc);
    // The tracking guides show while their snap can hold the cursor.
    SnapPipeline& snaps = core.Snaps();
    if (core.State().pointExpected && core.Switches().smartPolar)
        for (int i = 0; i < snaps.TrackingGuides().GetSize(); ++i)
            if (CCurve* g = snaps.TrackingGuides().GetAt(i).entity.get())
                g->Draw(dc);
    if (snaps.ParallelGuide().GetPath())
        snaps.ParallelGuide().Draw(dc);
    for (CCurve* c : {&core.polygonRegion, &core.windowRegion})
        if (c->GetPath())
            c->Draw(dc);
    if (m_highlight.shown) {
        // XOR shows the highlight on any background and over the entity itself.
        const RasterOp keptOp = device.SetROP2(RasterOp::XorPen);
        dc.colorOverride = static_cast<int64_t>(m_highlight.colour);
        for (CCurve* c : {m_highlight.first, m_highlight.second})
            if (c)
                c->Draw(dc);
        // The override is lifted and the raster operation put back before the context ends, so
        // that the XOR colour stays with the highlight.
        dc.colorOverride = -1;
        device.SetROP2(keptOp);
    }
    dc.End();
    // The labels go with the cross-hair: both are left out while RunViewDialog pauses the
    // interaction.
    if (IsInteractionOn())
        DrawScreenLabels(device);
}

void CViewCad::DrawHighlight(CCurve* first, CCurve* second, bool erase, ColorRef colour)
{
    // The dynamic layer is drawn again over the kept picture on every paint,
    // so taking the highlight away is forgetting it.
    if (erase)
        m_highlight = Highlight{};
    else
        m_highlight = Highlight{first, second, colour, first || second};
    viewport()->update();
}

void CViewCad::DrawScreenLabels(IRenderDevice& device)
{
    constexpr int kPadding = 2;
    const LogFont savedFont = device.GetFont();
    const ColorRef savedText = device.SetTextColor(DeviceRgb(0, 0, 0));
    const BackgroundMode savedMode = device.SetBkMode(BackgroundMode::Transparent);
    for (const CScreenLabel& label : m_core->Tooltip().Labels()) {
        LogFont font;
        font.lfHeight = label.fontHeight;
        font.lfWeight = label.fontWeight;
        font.lfFaceName = label.font;
        device.SetFont(font);
        // Label positions are already client pixels and do not go through the mapping. Each line
        // moves down by its measured height: after a line of 12 pixels at y 100 the next starts at
        // 112.
        int y = label.y;
        for (const std::string& line : label.lines) {
            const DeviceSize size = device.GetTextExtent(line);
            device.FillSolidRect(
                DeviceRect{label.x - kPadding, y - kPadding, label.x + size.cx + kPadding, y + size.cy + kPadding},
                static_cast<ColorRef>(label.background));
            device.TextOut(label.x, y, line);
            y += size.cy;
        }
    }
    device.SetFont(savedFont);
    device.SetTextColor(savedText);
    device.SetBkMode(savedMode);
}

void CViewCad::DrawCrossHair(IRenderDevice& device, int32_t x, int32_t y)
{
    // An inactive view shows the system arrow instead, and during a dialog the view is painted
    // without the cursor.
    if (!m_activeView || !IsInteractionOn())
        return;
    const COpzioni& o = GetOptions();
    const double length = o.LenLineeCursor > 0 ? o.LenLineeCursor : kDefaultCursorLength;
    const double c = o.CosCursor, s = o.SinCursor;
    const Pen savedPen = device.GetPen();
    const ColorRef savedBk = device.GetBkColor();
    const ColorRef bg = BackgroundColour();
    // Patterns 1 to 4 are used as pen styles directly; other values give the solid cross-hair.
    const bool solid = o.TipoPatternCursor <= 0 || o.TipoPatternCursor > 4;
    // Exclusive-or with the background colour shows the cursor dark on a light
    // background and light on a dark one.
    const ColorRef colour =
        solid ? bg
              : (RedOf(bg) + GreenOf(bg) + BlueOf(bg) > CDrawContext::kDarkBackgroundMaxSum ? DeviceRgb(0, 0, 0)
                                                                                            : DeviceRgb(255, 255, 255));
    device.SetROP2(solid ? RasterOp::XorPen : RasterOp::CopyPen);
    device.SetPen(Pen{solid ? PenStyle::Solid : static_cast<PenStyle>(o.TipoPatternCursor), 0, colour});
    if (!solid)
        device.SetBkColor(bg);
    // The arms follow the cursor's angle. With cosine 1, sine 0 and length 50, L is 0 and K is 50:
    // the first arm runs from (x, y + 50) to (x, y - 50), the second from (x - 50, y) to (x + 50,
    // y).
    const auto L = static_cast<int32_t>(std::lround(length * s)), K = static_cast<int32_t>(std::lround(length * c));
    const QPoint arms[2][2] = {{QPoint(x + L, y + K), QPoint(x - L, y - K)},
                               {QPoint(x - K, y + L), QPoint(x + K, y - L)}};
    const int calls = m_screen ? m_screen->DrawCalls() : 0;
    // Solid arms along the axes over the screen picture, with nothing drawn
    // before them in this layer that could have set a clip, are set straight
    // into its pixels: the painter's exclusive-or spends a span on each pixel.
    const auto axial = [](const QPoint(&arm)[2]) {
        return arm[0] != arm[1] && (arm[0].x() == arm[1].x() || arm[0].y() == arm[1].y());
    };
    // The first arm is drawn by the last test of this chain, so it comes after the checks and only
    // the second arm is left to draw below. If the test answers false, both arms go through the
    // device.
    const bool direct = solid && m_screen && &device == m_screen.get() && m_dynamicCallsAtStart == calls &&
                        axial(arms[0]) && axial(arms[1]) && m_screen->XorAxisLine(arms[0][0], arms[0][1], colour);
    if (direct) {
        m_screen->XorAxisLine(arms[1][0], arms[1][1], colour);
        for (const auto& arm : arms)
            m_crossHairArea.push_back(QRect(arm[0], arm[1]).normalized());
    } else {
        for (const auto& arm : arms) {
            device.MoveTo(arm[0].x(), arm[0].y());
            device.LineTo(arm[1].x(), arm[1].y());
        }
    }
    const int32_t b = o.PickBoxSizePixel;
    device.SetROP2(RasterOp::XorPen);
    device.SetPen(Pen{PenStyle::Solid, 0, bg});
    const DevicePoint diamond[] = {{x + b, y}, {x, y + b}, {x - b, y}, {x, y - b}, {x + b, y}};
    device.Polyline(diamond);
    if (direct) {
        // The diamond's box, a pixel wider for the pen.
        const int32_t reach = std::abs(b) + 1;
        m_crossHairArea.push_back(QRect(QPoint(x - reach, y - reach), QPoint(x + reach, y + reach)));
        // Arms and diamond are counted together from the start of the cross-hair. Paint needs this
        // number to tell whether anything else was drawn over the static picture.
        m_crossHairCalls = m_screen->DrawCalls() - calls;
    }
    device.SetROP2(RasterOp::CopyPen);
    device.SetPen(savedPen);
    device.SetBkColor(savedBk);
}

// --- input ----------------------------------------------------------------------------------

void CViewCad::OnChar(int character)
{
    // Only these characters go on to the core. The typed range runs from '!' to 'z', so a space is
    // not passed on.
    constexpr int kBackspace = 8, kReturn = 13, kNewLine = 10;
    constexpr int kFirstTyped = 0x21, kLastTyped = 0x7A;
    if (character == kBackspace) {
        // One character, and never into the prompt.
        m_core->OnChar(U'\b', true);
    } else if (character == kReturn || character == kNewLine) {
        m_core->OnChar(U'\r', true);
    } else if (character >= kFirstTyped && character <= kLastTyped) {
        // Typed characters are taken only while the pane accepts several tokens, and go in as
        // capitals: 'l' is passed as 'L'.
        if (m_core->Pane().IsMultiToken())
            m_core->OnChar(static_cast<char32_t>(std::toupper(character)), true);
    }
    // After a key the panel shows the pane's text and takes the focus, so the next key goes there.
    // While a button is held the focus stays, so that a drag is not disturbed.
    if (m_buttonHeld || !m_editPanel)
        return;
    m_editPanel->SetText(m_core->Pane().GetText());
    m_editPanel->setFocus();
    m_editPanel->MoveCaretToEnd();
}

// Repeats the last pointer position for the core after something other than the mouse has changed
// the view. The position is read when the queued call runs, so a real move in between is
// respected. The call is dropped if the viewport is gone by then.
void CViewCad::ReplayMouseMove()
{
    if (!m_cursorInside)
        return;
    // After the handler that asked has finished: a move now would run inside it.
    QTimer::singleShot(0, viewport(), [this] { OnMouseMove(m_cursorClient); });
}

// The keys trigger the bars' own actions, so OnScrollAction sees them like a click on the bar.
// True means the key was used up and must not be typed as well.
bool CViewCad::OnKeyDown(int key)
{
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    switch (key) {
    case Qt::Key_PageUp: v->triggerAction(QAbstractSlider::SliderPageStepSub); return true;
    case Qt::Key_PageDown: v->triggerAction(QAbstractSlider::SliderPageStepAdd); return true;
    case Qt::Key_Home: v->triggerAction(QAbstractSlider::SliderToMinimum); return true;
    case Qt::Key_End: v->triggerAction(QAbstractSlider::SliderToMaximum); return true;
    case Qt::Key_Left: h->triggerAction(QAbstractSlider::SliderSingleStepSub); return true;
    case Qt::Key_Right: h->triggerAction(QAbstractSlider::SliderSingleStepAdd); return true;
    case Qt::Key_Up: v->triggerAction(QAbstractSlider::SliderSingleStepSub); return true;
    case Qt::Key_Down: v->triggerAction(QAbstractSlider::SliderSingleStepAdd); return true;
    default: return false;
    }
}

// For moves that come without a mouse event, such as a replay: buttons and keys are read as they
// are now.
void CViewCad::OnMouseMove(const QPoint& client)
{
    OnMouseMove(client, MouseFlags(QGuiApplication::mouseButtons(), QGuiApplication::queryKeyboardModifiers()));
}

int CViewCad::MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    int flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MouseFlag::Left;
    if (buttons & Qt::RightButton)
        flags |= MouseFlag::Right;
    if (buttons & Qt::MiddleButton)
        flags |= MouseFlag::Middle;
    if (modifiers & Qt::ShiftModifier)
        flags |= MouseFlag::Shift;
    if (modifiers & Qt::ControlModifier)
        flags |= MouseFlag::Control;
    return flags;
}

void CViewCad::OnMouseMove(const QPoint& client, int flags)
{
    m_cursorClient = client;
    m_cursorFlags = flags;
    m_cursorInside = true;
    // The core turns the raw position into the snapped point, so its state may be read only after
    // this call. The raw client position is kept apart for replays.
    m_core->PointerControl().OnMouseMove(flags, client.x(), client.y());
    // The cross-hair shows the snapped cursor.
    m_cursor = m_core->State().cursorPoint;
    viewport()->update();
}

bool CViewCad::IsShiftDown() const
{
    // While a button message is handled its own modifiers count: a
    // Shift-click is one even when the key state has moved on since.
    if (m_buttonModifiers)
        return (*m_buttonModifiers & Qt::ShiftModifier) != 0;
    // Outside a button message the live key state counts. Without a replacement function the
    // keyboard is asked directly.
    return shiftHeld ? shiftHeld() : (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0;
}

bool CViewCad::IsCtrlDown() const
{
    if (m_buttonModifiers)
        return (*m_buttonModifiers & Qt::ControlModifier) != 0;
    return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
}

void CViewCad::OnMouseLeave()
{
    // The next paint copies the picture without it: what it covered is back.
    m_cursorInside = false;
    viewport()->update();
}

void CViewCad::OnLeftButtonDown(const QPoint& client, int flags)
{
    // The press works at the last move's place: a press elsewhere moves there first.
    if (client != m_cursorClient || !m_cursorInside)
        OnMouseMove(client, flags & ~MouseFlag::Left);
    m_core->PointerControl().OnLButtonDown(flags | MouseFlag::Left, client.x(), client.y());
    viewport()->update();
}

void CViewCad::OnLeftButtonUp(const QPoint& client, int flags)
{
    m_core->PointerControl().OnLButtonUp(flags, client.x(), client.y());
    // The release may have moved the cursor point, so it is read again before the cross-hair is
    // painted.
    m_cursor = m_core->State().cursorPoint;
    viewport()->update();
}

// Runs a modal dialog with the cross-hair and labels off the view, and returns its answer; false
// means it was cancelled.
bool CViewCad::RunViewDialog(const std::function<bool()>& dialog)
{
    bool ok = false;
    {
        const InteractionPause pause;
        m_core->Tooltip().ClearLabels();
        // repaint works at once, while update would leave the old cross-hair on screen until the
        // dialog's event loop gets to it. The pause has to be in force already.
        viewport()->repaint();
        ok = dialog();
    }
    // The pause has ended with the block above, so this paint shows the cross-hair again.
    viewport()->update();
    return ok;
}

std::chrono::steady_clock::time_point CViewCad::PreviewNow() const
{
    return previewClock ? previewClock() : std::chrono::steady_clock::now();
}

// Tells whether a stretched preview is to be kept. Unlike IsShiftDown it looks at the live key
// alone and not at the modifiers of a button message.
bool CViewCad::ShiftHeld() const
{
    return shiftHeld && shiftHeld();
}

// Both timers run the shared housekeeping. Only timer 1 searches for snaps, and only timer 2
// advances the blink counter.
void CViewCad::OnTimer(int timerId)
{
    CCadDrawing* drawing = GetDrawing();
    if (drawing && drawing->rasterBitmap &&
        std::chrono::steady_clock::now() - m_lastDraw > std::chrono::seconds(kRasterReleaseSeconds))
        drawing->rasterBitmap.reset();
    const auto now = std::chrono::steady_clock::now();
    // The first window goes into the history at once, later ones when kZoomHistorySeconds have
    // passed since the last entry.
    if (m_initialised &&
        (m_zoomHistory.IsEmpty() || now - m_zoomHistoryTime > std::chrono::seconds(kZoomHistorySeconds))) {
        m_zoomHistory.Push(GetVisibleWindow());
        m_zoomHistoryTime = now;
    }
    // Replaces a preview by the exact picture: at the next tick once Shift is up, or after
    // kShiftPreviewMs while it is still held. In the second case m_timerForced keeps
    // StretchPreview from answering with another preview.
    if (m_fastPaint && m_approximate) {
        if (!ShiftHeld()) {
            RefreshView(false);
        } else if (PreviewNow() - m_approximateSince > std::chrono::milliseconds(kShiftPreviewMs)) {
            m_timerForced = true;
            RefreshView(false);
        }
    }
    // scrollContentsBy restarts this clock at each step, so the refresh comes when the bars have
    // rested for kScrollSettleMs. Clearing m_moving ends the shifted previews, and the paint is
    // exact.
    if (m_repaintAfterScroll && m_scrolling && m_scrollClock.isValid() && m_scrollClock.elapsed() > kScrollSettleMs) {
        m_scrolling = false;
        m_moving = false;
        RefreshView(false);
    }
    // A drag resting at the window's edge goes on scrolling while its button is held.
    if (m_pointerResetPending) {
        // Cleared before the move is replayed, because the move may scroll again and set it for
        // the next tick.
        m_pointerResetPending = false;
        if (m_buttonHeld && m_cursorInside && (m_cursorFlags & (MouseFlag::Left | MouseFlag::Middle)))
            OnMouseMove(m_cursorClient, m_cursorFlags);
    }
    if (m_document)
        m_document->StartAutoSaveIfDue(GetOptions().CAD_BACKUP != 0, GetOptions().SecondsBetweenBackupsCad);
    // The view may have become active or inactive since the last tick, so the shape is worked out
    // again.
    viewport()->setCursor(ViewCursorShape(m_activeView, m_heldCursor));
    if (timerId == 1 && m_initialised)
        m_core->SearchForOSnap();
    if (timerId == 2)
        ++m_blinkCounter;
}

// --- Qt events ------------------------------------------------------------------------------

void CViewCad::resizeEvent(QResizeEvent* event)
{
    CPageScrollView::resizeEvent(event);
    m_showsExtents = false;
    // Before the first layout there is no centre to keep. The negated comparison also turns away a
    // scale that is not a number.
    if (!m_initialised || m_clientSize.isEmpty() || !(m_mapping.scaleX > 0))
        return;
    if (m_initialFit) {
        // The rectangle is copied and put back after the zoom, so the fit lasts over several
        // resizes whatever the zoom does to the member.
        const CRect2D fit = *m_initialFit;
        ZoomToRect(fit);
        m_initialFit = fit;
        return;
    }
    // The point in the middle of the window stays there, at the same scale.
    const QPoint oldCentre(ScrollX() + m_clientSize.width() / 2, ScrollY() + m_clientSize.height() / 2);
    const CPoint2D centre(m_mapping.ToWorldX(oldCentre.x()), m_mapping.ToWorldY(oldCentre.y()));
    const QSize client = viewport()->size();
    const double scale = m_mapping.scaleX;
    // Half the new window in world units: 1000 pixels at scale 2 give 250 on each side of the
    // centre.
    const double hw = client.width() / scale / 2.0, hh = client.height() / scale / 2.0;
    ShowWindowAt(CRect2D(centre.x - hw, centre.y + hh, centre.x + hw, centre.y - hh), scale);
}

void CViewCad::scrollContentsBy(int /*dx*/, int /*dy*/)
{
    // Bars moved by ShowWindowAt are part of a new layout. Without this test they would drop the
    // initial fit and count as scrolling.
    if (m_settingGeometry)
        return;
    m_initialFit.reset();
    m_showsExtents = false;
    m_scrolling = true;
    // Only a slider held with the mouse counts as moving and allows shifted previews. Wheel and
    // key scrolls are painted exactly.
    m_moving = horizontalScrollBar()->isSliderDown() || verticalScrollBar()->isSliderDown();
    m_scrollClock.start();
    viewport()->update();
}

bool CViewCad::viewportEvent(QEvent* event)
{
    // The window's leave does not reach the scroll area's own leaveEvent.
    if (event->type() == QEvent::Leave)
        OnMouseLeave();
    return CPageScrollView::viewportEvent(event);
}

void CViewCad::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(event->position().toPoint(), MouseFlags(event->buttons(), event->modifiers()));
    // The view under the pointer takes the focus, so keys typed next go to this drawing.
    setFocus();
}

namespace {

// The modifiers of the button message being handled, for the time it is.
struct ButtonModifiersScope {
    std::optional<Qt::KeyboardModifiers>& slot;
    ButtonModifiersScope(std::optional<Qt::KeyboardModifiers>& s, Qt::KeyboardModifiers m) : slot(s) { slot = m; }
    // The slot is emptied however the handler is left, after which IsShiftDown and IsCtrlDown read
    // the live keys again.
    ~ButtonModifiersScope() { slot.reset(); }
    ButtonModifiersScope(const ButtonModifiersScope&) = delete;
    ButtonModifiersScope& operator=(const ButtonModifiersScope&) = delete;
};

}  // namespace

void CViewCad::mousePressEvent(QMouseEvent* event)
{
    const ButtonModifiersScope scope(m_buttonModifiers, event->modifiers());
    // buttons() holds all buttons down after the event, button() the one that caused it. The right
    // button does not count as held, since it does not drag the view.
    m_buttonHeld = (event->buttons() & (Qt::LeftButton | Qt::MiddleButton)) != 0;
    const QPoint at = event->position().toPoint();
    const int flags = MouseFlags(event->buttons(), event->modifiers());
    switch (event->button()) {
    case Qt::LeftButton: OnLeftButtonDown(at, flags); break;
    case Qt::MiddleButton: m_core->PointerControl().OnMButtonDown(flags, at.x(), at.y()); break;
    case Qt::RightButton: m_core->PointerControl().OnRButtonDown(flags, at.x(), at.y()); break;
    default: break;
    }
}

void CViewCad::mouseReleaseEvent(QMouseEvent* event)
{
    const ButtonModifiersScope scope(m_buttonModifiers, event->modifiers());
    // The released button is no longer in buttons(). Letting go of the left one while the middle
    // one is down therefore keeps the state held.
    m_buttonHeld = (event->buttons() & (Qt::LeftButton | Qt::MiddleButton)) != 0;
    const QPoint at = event->position().toPoint();
    const int flags = MouseFlags(event->buttons(), event->modifiers());
    switch (event->button()) {
    case Qt::LeftButton: OnLeftButtonUp(at, flags); break;
    case Qt::MiddleButton: m_core->PointerControl().OnMButtonUp(flags, at.x(), at.y()); break;
    case Qt::RightButton: m_core->PointerControl().OnRButtonUp(flags, at.x(), at.y()); break;
    default: break;
    }
}

void CViewCad::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // A purely horizontal turn has no vertical part and does not zoom.
    if (delta == 0)
        return;
    OnMouseWheel(delta, event->modifiers(), event->position().toPoint());
    event->accept();
}

void CViewCad::keyPressEvent(QKeyEvent* event)
{
    // The order decides who gets a key: first the view's own keys, then the scroll keys, and what
    // is left is treated as typing.
    if (HandleViewKey(event))
        return;
    if (OnKeyDown(event->key()))
        return;
    if (event->key() == Qt::Key_Backspace) {
        OnChar(8);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnChar(13);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Escape goes straight to the core, because OnChar lets through only backspace, return and
        // the typed range.
        m_core->OnChar(27, true);
        return;
    }
    const QString text = event->text();
    // Only a single ASCII character is typed into the command line. Other keys go to the base
    // class, which may pass them on to the parent.
    if (text.size() == 1 && text.at(0).unicode() < 0x80)
        OnChar(text.at(0).unicode());
    else
        CPageScrollView::keyPressEvent(event);
}
