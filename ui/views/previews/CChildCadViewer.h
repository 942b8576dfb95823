#pragma once
// The embedded CAD preview of dialogs: a drawing the host owns, fitted into
// the window, zoomed with the wheel about the cursor, panned by dragging,
// measured between two clicks, with a help line of tips, a cursor read-out and
// a right-button menu; painted through the cached paint so that moving the
// pointer redraws only the moving layer. CChildCadViewer2 (the cut dialogs')
// adds moving selected point entities, a vertex snap, angle read-outs and, on
// request, synchro-point labels and direction arrows over closed outlines.

// Model headers before Qt: one of their members is named like a Qt keyword macro.
#include "core/geometry/CPoint2D.h"
#include "core/geometry/CRect2D.h"
#include "core/geometry/CViewMapping.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"

#include "ui/views/previews/PreviewScrollView.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCadDrawing;

// The export copy of a shown drawing: all entities copied, smart shapes
// exploded, scaled to inches (unit factor 25.4, "inch" / "in") when the user
// works in inches; extents stored. False when the source has no collection.
bool PrepareExportDrawing(CCadDrawing& source, CCadDrawing& target, bool toInches);

// The cursor the small views draw themselves: two arms turned by the grid
// angle and the pick box, in exclusive-or so that they show on any picture.
void DrawPreviewCrossHair(IRenderDevice& device, int x, int y);

class CChildCadViewer : public CPreviewScrollView {
public:
    static constexpr int kHelpLineHeight = 20;
    static constexpr int kFitInset = 4;
    static constexpr double kFitGrowPercent = 5.0;
    static constexpr int kFitMargin = 10;
    static constexpr int kTipMs = 3000;
    static constexpr int kReadoutMs = 6000;

    explicit CChildCadViewer(QWidget* parent = nullptr, const char* section = "ChildCadViewer");
    ~CChildCadViewer() override;

    CCadDrawing* drawing = nullptr;
    int rasterLevel = -1;
    int allowFullScreen = 1;
    int showHelpLine = 1;
    int showCoordinates = 0;
    int zoomIdle = 1;
    // Where "Save Image" writes; empty when the user cancels (the file dialog by default).
    std::function<std::string()> chooseSaveFile;
    // Opens the full-screen preview (the preview dialog by default).
    std::function<void(CChildCadViewer&)> openFullScreen;

    void ZoomExtents() override;
    // zoomIdle is 0 while it runs.
    void ZoomByFactor(double factor, bool aboutCursor) override;
    void Redraw();
    void InvalidateCache();
    void SetRasterLevel(int level);
    void ShowNextTip();
    void StopTips();
    // The context menu's commands by id.
    void OnCommand(int id);
    // Saves the shown geometry as a drawing file; false when nothing was written.
    bool SaveImage();
    // Saves the shown geometry into the hand-over folder as "VarnokFile<n>.vk1" (n
    // counts the hand-overs of the run from 1) and hands it to the CAD program; a
    // file that could not be saved is not handed over. False when nothing went.
    bool OpenInCadProgram();

    const std::string& ReadoutText() const { return m_readout; }
    const std::string& TipText() const { return m_tipText; }
    int MeasureState() const { return m_measureState; }
    bool IsDragging() const { return m_dragging; }
    const CRect2D& ShownExtents() const { return m_shownExtents; }

protected:
    // The class's own parts of the drawing pass and the moving layer.
    virtual bool DrawsRaster() const { return true; }
    const char* ClassName() const override { return "CChildCadViewer"; }
    void DrawStatic(IRenderDevice& device, QPoint origin) override { DrawQVK_Video(device, origin); }
    void DrawDynamic(IRenderDevice& device, QPoint origin) override { DisegnaElementiDinamici(device, origin); }
    void RefitMapping() override { PaintNow(); }
    virtual void DrawClassElements(CDrawContext& /*dc*/) {}
    virtual std::string ClassReadout(const CPoint2D& /*world*/) const { return {}; }
    // Left button up after panning and measuring rules; true when the class took it.
    virtual bool ClassLeftUp(const CPoint2D& /*world*/, bool /*shift*/) { return false; }
    virtual void ClassMouseMove(const CPoint2D& /*world*/, bool /*shift*/) {}
    virtual bool ClassDoubleClick() { return false; }
    // Panning ends at release (true) or at the next press.
    virtual bool PanEndsOnRelease() const { return false; }
    virtual bool Pans() const { return true; }
    // Left button down after the press is stored; true when the class took it.
    virtual bool ClassLeftDown(const CPoint2D& /*world*/) { return false; }
    // The cursor's world point as the class takes it (a snap), right after a move.
    virtual CPoint2D ClassCursor(const CPoint2D& world) { return world; }
    // The world rectangle the full pass fits (the drawing's extents by default).
    virtual CRect2D ClassExtents(CQVKCurves& curves) const;
    // Drawn by the full pass after the drawing.
    virtual void DrawClassPass(CDrawContext& /*dc*/) {}
    // The draw context's marker options of the class, set before the full
    // pass (and the moving layer) draws; the plain control shows none.
    virtual void SetMarkerOptions(CDrawContext& /*dc*/) const {}
    virtual std::string MeasureReadout(const CPoint2D& start, const CPoint2D& current) const;
    // Top-left corner of the read-out box in the window (5, 2 by default).
    virtual QPoint ReadoutCorner() const { return QPoint(5, 2); }
    // One measuring click: the first takes the start, the second ends the
    // measure and leaves its text for a while.
    void MeasureClick(const CPoint2D& world);

    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;

    CCurve m_rubberBand;
    CPoint2D m_cursorWorld;
    bool m_buttonDown = false;
    bool m_dragging = false;
    int m_measureState = 0;
    CPoint2D m_measureStart;
    QPoint m_cursorClient;

private:
    // Saves the shown geometry (or its export form) into the file target names;
    // false when target names none or the save failed.
    bool SavePicture(const std::function<std::string()>& target);
    void DrawQVK_Video(IRenderDevice& device, QPoint origin);
    void DisegnaElementiDinamici(IRenderDevice& device, QPoint origin);

    std::string m_section;
    CDrawContext m_dc;
    CRect2D m_shownExtents;
    QPoint m_pressPoint;
    bool m_cursorInside = false;
    std::vector<std::string> m_tips;
    int m_tipIndex = 0;
    std::string m_tipText;
    QTimer m_tipTimer;
    std::string m_readout;
    QTimer m_readoutTimer;
};

class CChildCadViewer2 : public CChildCadViewer {
public:
    explicit CChildCadViewer2(QWidget* parent = nullptr) : CChildCadViewer(parent, "ChildCadViewer") {}

    int pointMoveMode = 0;
    int showPolylinePoints = 1;
    int snapToVertices = 1;
    int angleMode = 0;
    int doubleClickNotifies = 0;
    int angleZReadout = 0;
    double angleScale = 1.0;
    double zScale = 1.0;
    int32_t pickedId = 0;
    CPoint2D pickedFrom;
    CPoint2D pickedTo;
    CPoint2D pickedRefPoint;
    int32_t pickedTag = -1;
    // The host hears of a finished point move and of a double click it asked for.
    std::function<void()> onPicked;
    std::function<void()> onDone;
    std::function<void()> beep;
    // Over the closed outlines of the drawing (regions with their islands,
    // closed polylines): the labels of their synchro points ("M" at each
    // boundary's start, then the points' numbers, an island's prefixed with
    // its number), and arrows along each boundary the way it runs. Off unless
    // a host asks for them.
    int showSynchroLabels = 0;
    int showArrows = 0;
    // What the last full drawing pass added of the two.
    struct OverlayCount {
        int labels = 0;
        int arrows = 0;
    };
    OverlayCount LastOverlayCount() const { return m_overlayCount; }

    void ResetPick();
    // The point snapped to the polyline vertices near it (the later polyline wins).
    CPoint2D SnapToPolylineVertex(CPoint2D point);

protected:
    bool DrawsRaster() const override { return false; }
    const char* ClassName() const override { return "CChildCadViewer2"; }
    bool PanEndsOnRelease() const override { return true; }
    std::string ClassReadout(const CPoint2D& world) const override;
    bool ClassLeftUp(const CPoint2D& world, bool shift) override;
    void ClassMouseMove(const CPoint2D& world, bool shift) override;
    bool ClassDoubleClick() override;
    void DrawClassElements(CDrawContext& dc) override;
    void SetMarkerOptions(CDrawContext& dc) const override;
    void DrawClassPass(CDrawContext& dc) override;

private:
    CQVKCurves m_overlay;
    OverlayCount m_overlayCount;
};
