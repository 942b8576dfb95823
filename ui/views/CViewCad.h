#pragma once
// The CAD view: the window in which a drawing is shown and edited. It keeps the
// world window with the view mapping onto the scroll area, paints in two layers
// (a static picture of the drawing kept in an off-screen bitmap larger than the
// window, and the dynamic elements drawn over a copy of it on every paint),
// zooms and scrolls, draws its own cross-hair, hands typed characters to the
// command-line pane and runs the timer behind repaints and the backup.

// The engine and model headers come before any Qt header: one of their
// members is named like a Qt keyword macro.
#include "cad/commands/CadViewCore.h"
#include "ui/views/CDocCad.h"

#include "ui/views/CPageScrollView.h"

#include "core/geometry/CRect2D.h"
#include "core/geometry/CViewMapping.h"
#include "ui/views/CZoomHistory.h"
#include "ui/views/ViewBitmap.h"
#include "ui/views/ViewZoomEngine.h"
#include "core/model/entities/CDrawContext.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CViewCad_EditPanel;
class CQVKCurves;
class CCurve;
class QMenu;
class ICadFormatCombos;
class CViewBitmap;
class CViewCadHost;

class CViewCad : public CPageScrollView, public CDocCadView {
public:
    static constexpr double kStaticFactor = 1.5;
    static constexpr double kRasterStaticFactor = 5.0;
    static constexpr double kBitmapShrink = kStaticBitmapShrink;
    static constexpr int kBitmapAttempts = kStaticBitmapAttempts;
    // Full redraws slower than this let pans and zooms show a moved or
    // stretched picture first.
    static constexpr double kSlowRedrawMs = 100.0;
    static constexpr double kMinStretchFactor = 0.2;
    static constexpr double kMaxStretchFactor = 5.0;
    static constexpr double kFastPanShare = 0.6;
    static constexpr int kTimer1Ms = 100;
    static constexpr int kTimer2Ms = 250;
    static constexpr int kShiftPreviewMs = 500;
    static constexpr int kScrollSettleMs = 1000;
    static constexpr int kRasterReleaseSeconds = 10;
    // The timer records the visible window at most this often.
    static constexpr int kZoomHistorySeconds = 2;
    // One wheel message zooms in or out by these, about the cursor.
    static constexpr double kWheelZoomIn = 1.5;
    static constexpr double kWheelZoomOut = 0.7;
    static constexpr double kZoomTolerance = 1e-7;
    static constexpr int kOriginHalfSize = 80;
    static constexpr ColorRef kOriginColour = DeviceRgb(128, 128, 128);
    // The cross-hair's half length when the options give none.
    static constexpr int kDefaultCursorLength = 2000;

    CViewCad(CDocCad* document, QWidget* parent = nullptr);
    ~CViewCad() override;

    CDocCad* GetDocument() const { return m_document; }
    CCadDrawing* GetDrawing() const { return m_document ? m_document->GetDrawing() : nullptr; }
    CCadDrawingList* GetDrawingList() const { return m_document ? m_document->GetDrawingList() : nullptr; }
    CViewCad_EditPanel* GetEditPanel() const { return m_editPanel; }
    // The pane shows the engine's command line and sends its keys to it.
    void SetEditPanel(CViewCad_EditPanel* panel);
    // The command engine of this view.
    CadViewCore& GetCore() { return *m_core; }

    // --- life -------------------------------------------------------------------------------
    // World window from the drawing's extents, widened to the window's shape;
    // starts the timers.
    void OnInitialUpdate();
    void OnDestroy();

    // --- navigation -------------------------------------------------------------------------
    // Shows the rectangle (widened to the window's shape) as large as the window allows.
    void ZoomToRect(const CRect2D& rect);
    // Zooms in (above 1) or out about a device point of the window (its centre when none).
    void ZoomByFactor(double factor, std::optional<QPoint> about = std::nullopt);
    int32_t ClientWidth() const;
    int32_t ClientHeight() const;
    void ZoomExtents();
    // Moves the view by device pixels through the scroll bars where they reach,
    // else by moving the window.
    void PanByPixels(int dx, int dy);
    // The world rectangle the window shows.
    CRect2D GetVisibleWindow() const;
    // Grows the shown world by percent on every side about the window centre;
    // false when the drawing's limits gave the Extents zoom instead.
    bool EnlargeWorkingArea(int percent);
    const CRect2D& GetWorldWindow() const { return m_world; }
    // Past this many pixels of scroll area the view zooms in deep zoom: the
    // scroll area stays and the working area shrinks.
    int GetScrollLimit() const { return m_zoom.scrollLimit; }
    void SetScrollLimit(int pixels) { m_zoom.scrollLimit = std::max(pixels, 1); }
    bool InDeepZoom() const { return m_zoom.deepZoom; }
    const CViewMapping& GetViewMapping() const { return m_mapping; }
    // Window device point of a world point, and back.
    QPoint WorldToClient(double x, double y) const;
    CPoint2D ClientToWorld(const QPoint& p) const;

    // --- painting ---------------------------------------------------------------------------
    void RefreshView(bool force) override;
    std::optional<CRect2D> CurrentWorldWindow() const override { return GetVisibleWindow(); }
    bool IsInActiveFrame() const override;
    // Runs one paint into the screen bitmap and returns it (what the window shows).
    const QImage& PaintNow();
    // One paint into the screen bitmap, nothing copied out.
    void PaintFrame() { Paint(nullptr); }
    void UpdateFitMapping();
    void FitViewMapping();
    void DrawQVK_Video(IRenderDevice& device, const CDeviceRect& area);
    void DisegnaElementiDinamici(IRenderDevice& device);
    // The command engine's rubber bands, drag copies, guides and regions.
    void DrawDynamicEntities(IRenderDevice& device);
    void DrawCrossHair(IRenderDevice& device, int32_t x, int32_t y);
    void DrawMarker(IRenderDevice& device, double x, double y, ColorRef colour, int32_t halfSize);
    void DrawSnapGlyph(IRenderDevice& device, const CPoint2D& point, const std::string& name, int32_t size,
                       ColorRef colour);
    void DrawOrigin(IRenderDevice& device);
    void DrawGrid(IRenderDevice& device);
    // The snap candidates that the timer's search found, each with its kind's symbol.
    void DrawSnapCandidates(IRenderDevice& device);
    // The engine's labels over everything else.
    void DrawScreenLabels(IRenderDevice& device);
    // The snap collection filled by the last static redraw.
    CQVKCurves& GetSnapCollection() { return *m_snapCollection; }
    ColorRef BackgroundColour() const;

    // --- input ------------------------------------------------------------------------------
    // A character typed into the view goes to the command line.
    void OnChar(int character);
    // The last mouse move again, at the same place (a new step's rubber band shows at once).
    void ReplayMouseMove();
    // Paging and arrow keys scroll; true when the key was one of them.
    bool OnKeyDown(int key);
    // The cursor at a window point (snapped by the engine) and a repaint of
    // the dynamic layer; flags: the engine's MouseFlag bits (the buttons and
    // keys held now when not given).
    void OnMouseMove(const QPoint& client);
    void OnMouseMove(const QPoint& client, int flags);
    static int MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    bool IsShiftDown() const;
    bool IsCtrlDown() const;
    // The mouse left the window: the cross-hair goes with it.
    void OnMouseLeave();
    // A left press arms, its release clicks (the engine decides click or drag).
    void OnLeftButtonDown(const QPoint& client, int flags = 0);
    void OnLeftButtonUp(const QPoint& client, int flags = 0);
    void OnTimer(int timerId);
    const CPoint2D& GetCursorPoint() const { return m_cursor; }
    const CZoomHistory& GetZoomHistory() const { return m_zoomHistory; }

    // --- state read by tests and the bench --------------------------------------------------
    int PaintCount() const { return m_paintCount; }
    int StaticRedrawCount() const { return m_staticRedraws; }
    double LastRedrawMs() const { return m_lastRedrawMs; }
    bool StaticValid() const { return m_staticValid; }
    bool HasStaticBitmap() const;
    // Where the cached picture lies, in scroll-area pixels.
    QRect StaticRect() const { return m_staticRect; }
    bool ApproximateImageShown() const { return m_approximate; }
    bool ShowsExtents() const { return m_showsExtents; }

    // Switches of the view.
    bool m_showObjects = true;
    bool m_showConstruction = true;
    bool m_applyLineweights = true;
    bool m_showOrigin = true;
    bool m_showRaster = false;
    bool m_showGrid = false;
    bool m_fastPaint = true;
    bool m_fastPan = true;
    bool m_suspendDrawing = false;
    bool m_activeView = true;
    bool m_repaintAfterScroll = true;
    // Left or middle button held (typed characters then stay in the view).
    bool m_buttonHeld = false;
    // The engine asked for the held-button cursor (a drag or pan under way);
    // otherwise the view shows its own cross-hair over a blank cursor.
    bool m_heldCursor = false;
    // A line scroll at the window's edge moved the contents under the pointer:
    // the timer moves the pointer again where it rests.
    bool m_pointerResetPending = false;
    // The modifiers of the button message being handled (none between messages).
    std::optional<Qt::KeyboardModifiers> m_buttonModifiers;
    ViewBitmapMaker bitmapMaker;
    // Full redraws slower than this many milliseconds allow the previews.
    double slowRedrawMs = kSlowRedrawMs;
    // Whether Shift is held (the platform's key state).
    std::function<bool()> shiftHeld;
    // The clock that times how long an approximate picture stays on screen
    // (steady time; tests step it by hand).
    std::function<std::chrono::steady_clock::time_point()> previewClock;
    // Answers the chooser of a pick on several entities in place of its dialog (tests).
    std::function<int(const std::vector<int32_t>& ids)> chooser;
    // A highlight over the drawing in XOR (the blinking candidate of the pick
    // chooser): first and second (either may be null) in colour; erase takes
    // the last one away. The entities must live until the next erase.
    struct Highlight {
        CCurve* first = nullptr;
        CCurve* second = nullptr;
        ColorRef colour = 0;
        bool shown = false;
    };
    void DrawHighlight(CCurve* first, CCurve* second, bool erase, ColorRef colour);
    const Highlight& GetHighlight() const { return m_highlight; }
    // Runs one of the view's modal dialogs with the program-wide interaction
    // switched off, the cursor and its feedback gone from behind it; its result.
    bool RunViewDialog(const std::function<bool()>& dialog);
    // The layers manager (LAYER, Format > Layers...., the layer combo): after OK the
    // selection drops what can no longer be selected and the drawing is redrawn.
    bool LayersDialog();
    // The settings that the keywords LAYER, COLOR, LINETYPE, LWEIGHT,
    // LWEIGHT_T, STYLE, SNAPS and AI_MOLC reach.
    void RunWindowSetting(WindowSetting setting);

    // --- menu commands, navigation, hot keys and the context menu --------------------------------
    // Runs a command of the drawing window's menus and tool bars by id.
    void OnCommand(int id);
    // What the menus show of a command now.
    struct CommandUi {
        bool enabled = true;
        bool checked = false;
        std::string text;  // empty: the table's
    };
    CommandUi GetCommandUi(int id) const;
    void ZoomPrevious();
    // The navigation keys (command ids CursorLeft ... End) with Shift and Ctrl as held now.
    void OnNavigationCommand(int id);
    // A scroll bar action; a line step at the end of the working area grows it by a page first.
    void OnScrollAction(Qt::Orientation orientation, int action);
    void OnMouseWheel(int delta, Qt::KeyboardModifiers modifiers, const QPoint& at);
    // The hot-key dispatcher: key index 1-51 of the hot-key table and the modifiers.
    void OnHotKey(int key, bool alt, bool shift, bool ctrl);
    // The key index of a Qt key (0 when it has none).
    static int HotKeyIndex(int qtKey);
    // Writes the keys of the hot-key table after a tab into the items of menu (and its submenus).
    static void AddHotKeyTextsToMenu(QMenu* menu);
    // The context menu, built for the current prompt; ShowContextMenu runs it at a client point.
    QMenu* BuildContextMenu(QWidget* parent);
    void ShowContextMenu(const QPoint& client);
    const std::array<std::string, 10>& OptionKeywords() const { return m_optionKeywords; }
    // A fault caught in a view method: reported, the drawing taken back, the view idle.
    void RecoverFromException(const std::string& place, const std::string& what);
    // The help page of the running keyword, or the help's contents with none.
    void OpenHelp(const std::string& keyword);
    // One pixel of the raster background on one pixel of the window; nothing without a raster.
    void ZoomToRasterResolution();
    // Set by the drafting status bar of this view: redraws its toggles from the view's switches.
    std::function<void()> refreshDraftingBar;

    // --- format combos ---------------------------------------------------------------------------
    // The combos of the main frame's format bars (null: the frame has none).
    void SetFormatCombos(ICadFormatCombos* combos);
    ICadFormatCombos* GetFormatCombos() const { return m_formatCombos; }
    void FillFormatCombos();
    // Shows the selection's values (or the current ones: flag 1 or nothing selected).
    void ShowSelectionFormat(int flag);
    // The user picked an item of a combo: applied to the selection, or the current value.
    void OnFormatComboPicked(int comboId, int value, const std::string& text);
    CDrawContext& ScreenContext() { return m_dc; }

    // Beeps (tests count them).
    std::function<void()> beep;
    // Shows the context menu (tests answer it): the chosen id, 0 for none.
    std::function<int(QMenu* menu, const QPoint& global)> runContextMenu;
    bool contextMenuOpen = false;

protected:
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Paint(QPainter* window);
    // The window shows visible at scale pixels per unit.
    void ShowWindowAt(CRect2D visible, double scale);
    void EnsureScreenBitmap();
    bool StretchPreview(QPainter* window);
    bool FastPan(QPainter* window);
    void RedrawStatic();
    void DrawStaticInto(IRenderDevice& device, const CDeviceRect& area);
    QRect ClientContentRect() const;
    int MarginPixels() const;
    bool ShiftHeld() const;
    std::chrono::steady_clock::time_point PreviewNow() const;
    // The elements the port reads appended to the drawing, each given its
    // look by style, as one step; 1 when they were added.
    int ImportStyledFromFile(const std::function<bool(CViewCad&, CQVKCurves&)>& port,
                             const std::function<void(CCurve&)>& style);

    CDocCad* m_document;
    Highlight m_highlight;
    CViewCad_EditPanel* m_editPanel = nullptr;
    std::unique_ptr<CViewCadHost> m_host;
    std::unique_ptr<CadViewCore> m_core;
    QPoint m_cursorClient;
    int m_cursorFlags = 0;  // the buttons and keys of the last move

    CRect2D m_world;
    CViewMapping m_mapping;
    CViewMapping m_lastPaintMapping;
    bool m_showsExtents = false;
    bool m_initialised = false;
    bool m_settingGeometry = false;
    QSize m_clientSize;
    std::optional<CRect2D> m_initialFit;

    std::unique_ptr<CViewBitmap> m_static;
    QRect m_staticRect;  // content coordinates
    QRect m_lastShown;   // the part of the cached picture the window showed last
    QSize m_staticForClient;
    bool m_staticValid = false;
    bool m_staticFailed = false;
    std::unique_ptr<CViewBitmap> m_screen;
    QSize m_screenRefusedFor;  // the window size the last refused screen picture was for
    // What the last paint left over the static picture's copy on the screen
    // picture, when known: a paint that shows the same part of an unchanged
    // picture copies back only these areas instead of the whole window.
    std::optional<std::vector<QRect>> m_screenOverlay;
    // The areas the cross-hair set straight into the screen picture in this
    // paint, and the drawing calls it made besides.
    std::vector<QRect> m_crossHairArea;
    int m_crossHairCalls = 0;
    int m_dynamicCallsAtStart = -1;  // the screen picture's drawing calls when the dynamic layer began
    QImage m_lastFrame;
    int m_paintCount = 0;
    int m_staticRedraws = 0;
    double m_lastRedrawMs = 0.0;

    double m_pendingZoom = 1.0;
    QPoint m_zoomPivot;
    bool m_stretchRequest = false;
    bool m_approximate = false;
    bool m_timerForced = false;
    std::chrono::steady_clock::time_point m_approximateSince;
    QElapsedTimer m_scrollClock;
    bool m_scrolling = false;
    QPoint m_lastPaintScroll;
    bool m_moving = false;

    CPoint2D m_cursor;
    bool m_cursorInside = false;
    std::unique_ptr<CQVKCurves> m_snapCollection;
    CDrawContext m_dc;

    QTimer m_timer1;
    QTimer m_timer2;
    std::chrono::steady_clock::time_point m_lastDraw;
    int m_blinkCounter = 0;
    CZoomHistory m_zoomHistory;
    std::chrono::steady_clock::time_point m_zoomHistoryTime;

    // Menu commands, hot keys and the context menu.
    bool HandleViewKey(QKeyEvent* event);
    // The snap and display switches of the menus; false when id is none of them.
    bool ToggleSnap(int id);
    void RunDialogCommand(int id);
    std::array<std::string, 10> m_optionKeywords;
    int m_contextBaseCount = -1;
    // The world window also covers this (grown by the working-area commands).
    std::optional<CRect2D> m_grownWorld;
    // The zoom engine's state: its scroll-size limit, and in deep zoom the
    // scroll area, working area and scale it zooms on.
    ViewZoomState m_zoom;
    // Zooms through the engine when the scroll area would pass its limit or
    // the view is in deep zoom; false when the view zooms on its own.
    bool ZoomByEngine(double factor);
    bool ZoomToRectByEngine(const CRect2D& rect, double scale);
    ViewZoomEngine::Window EngineWindow() const;
    // The engine's state made to show the view's window.
    void SyncDeepZoom(ViewZoomEngine& engine);
    void ShowEngineWindow(const ViewZoomEngine& engine);
    void LeaveDeepZoom();
    ICadFormatCombos* m_formatCombos = nullptr;

    // Foam cutting entries of the menus (CViewCad_Foam.cpp).
public:
    // True when id is one of them (it has then run).
    bool RunFoamCommand(int id);
    std::optional<CommandUi> FoamCommandUi(int id) const;
    // Parts from the selected loose elements inserted into the drawing; their count.
    int AutoGenerateParts();
    // The parts of the selection for the cutting dialogs (millimetres unless
    // toMillimetres is off); false, after a message, when there are none.
    bool CollectCuttingParts(CQVKCurves& parts, int mode, bool toMillimetres);
    double autoPartTolerance = 1.0;
    bool useAutoParts = true;

    // Side formats and the background image (CViewCad_Exchange.cpp). Each body
    // returns 1 when something was written or imported, 0 otherwise.
public:
    // True when id is one of them (it has then run, faults caught).
    bool RunExchangeCommand(int id);
    int ImportDxfR12();
    int ExportDxfR12();
    int ImportPartLibrary();
    int ImportPartLibraryFiles(const std::vector<std::string>& paths);
    int ExportPolylineToDat();
    int ImportPolylineFromDat();
    int ExportHpgl();
    int ImportHpgl();
    int ImportThroughConverter(const std::string& path);
    int ExportThroughConverter(int mode);
    int ImportRegionsFromFile();
    int ImportPolylinesFromFile();
    int AddBackgroundImage();
    // Traces the background image through the AutoTrace dialog and adds the
    // elements on the current layer as one undo step; their count.
    int AutoTraceBackground();
    void SetBackgroundLineColour();
    // The open dialog that takes several files (tests answer it); empty: cancelled.
    std::function<std::vector<std::string>(const std::string& filter)> chooseOpenFiles;
    // The colour dialog of the background's lines (tests answer it); nullopt: cancelled.
    std::function<std::optional<uint32_t>(uint32_t current)> chooseColour;
};
