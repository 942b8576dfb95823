#pragma once
// The child CAD views of the parts-splitting and lightening-holes dialogs: a
// scratch drawing on white with a drawn cross-hair and pick box, the grips of
// highlighted entities, a measuring rubber band and a label beside the cursor.
// Grips move click, move, click: the first click on grips starts the move (the
// collection is kept and an undo step opened), the second ends it and tells
// the dialog; Esc in the dialog puts the collection back. The two classes
// differ only in the clip box of their drawing pass.

// Model headers before Qt: one of their members is named like a Qt keyword macro.
#include "core/geometry/CPoint2D.h"
#include "core/geometry/CRect2D.h"
#include "core/geometry/CViewMapping.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"

#include "ui/views/previews/CRoundedTextBox.h"
#include "ui/views/previews/PreviewScrollView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCadDrawing;
class CQVKCurves;

class CChildViewSplitLines : public CPreviewScrollView {
public:
    enum class PickMode { Idle = 0, MovingGrips = 1, Measuring = 3 };

    // Margins: the view's scroll area is the window less this on each side.
    static constexpr int kFitInset = 4;
    static constexpr double kFitGrowPercent = 5.0;
    static constexpr double kClipGrowPercent = 50.0;
    static constexpr int kLabelOffset = 10;
    static constexpr int kLabelCharWidth = 7;

    explicit CChildViewSplitLines(QWidget* parent = nullptr);
    ~CChildViewSplitLines() override;

    CCadDrawing* drawing = nullptr;
    std::string unitText = "mm";
    int showCoordinates = 0;
    // Draws the cross-hair and the cursor label.
    int cursorShapes = 1;
    // The dialog hears of a new status text and of a finished grip move.
    std::function<void()> onStatusChanged;
    std::function<void()> onGripMoveDone;

    void ZoomExtents() override;
    void StartMeasure();
    // Esc: a grip move in progress is undone, then the action is reset.
    void CancelAction();
    void ResetAction(bool recomputeExtents, bool repaint, bool repaintNow);
    void SetStatusText(const std::string& text);
    const std::string& GetStatusText() const { return m_statusText; }

    // State read by the dialogs and the tests.
    PickMode GetPickMode() const { return m_pickMode; }
    int GetMeasureStep() const { return m_measureStep; }
    const CPoint2D& GetCursorPoint() const { return m_cursor; }
    const std::string& GetCursorLabelText() const { return m_labelText; }
    const CCurve& GetRubberBand() const { return m_rubberBand; }
    const CRect2D& GetShownExtents() const { return m_shownExtents; }
    int PaintCount() const { return m_paintCount; }

protected:
    virtual bool ClipToExtents() const { return true; }
    const char* ClassName() const override { return "CChildViewSplitLines"; }
    // The entities are drawn in the moving layer; the full pass only fits the mapping.
    void DrawStatic(IRenderDevice& /*device*/, QPoint /*origin*/) override { DrawQVK_Video(); }
    void DrawDynamic(IRenderDevice& device, QPoint origin) override { DisegnaElementiDinamici(device, origin); }
    void RefitMapping() override { DrawQVK_Video(); }

    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void DrawQVK_Video();
    void DisegnaElementiDinamici(IRenderDevice& device, QPoint origin);
    void DrawCrossHair(IRenderDevice& device, int x, int y);
    void TrackCursor(QPoint client);
    void MoveWorker(bool shift);
    void MoveHitGrips();
    void RebuildLabels(QPoint client);
    void LButtonDown(QPoint client);
    void TrovaCosaHoCliccato();
    void LButtonUp(QPoint client, bool shift);
    double PixelsToWorld(int pixels) const;
    CQVKCurves* Curves() const;

    CDrawContext m_dc;
    CPoint2D m_cursor;
    QPoint m_cursorClient;
    CRect2D m_shownExtents;
    int m_measureStep = 0;
    PickMode m_pickMode = PickMode::Idle;
    bool m_pressTaken = false;
    int m_clickKind = 0;
    bool m_buttonDown = false;
    CPoint2D m_lastClick;
    CPoint2D m_singleGripBase;
    bool m_singleGrip = false;
    CGripHitArrays m_hits;
    bool m_gripMarker = false;
    CPoint2D m_gripMarkerPoint;
    CCurve m_rubberBand;
    std::unique_ptr<CQVKCurves> m_snapshot;
    std::vector<CRoundedTextBox> m_labels;
    std::string m_labelText;
    std::string m_statusText;
    CPoint2D m_measureFirst;
    CPoint2D m_measureSecond;
    CRect2D m_clipBox;
    int m_paintCount = 0;
    bool m_mouseInside = false;
};

class CChildViewSideAllegg : public CChildViewSplitLines {
public:
    using CChildViewSplitLines::CChildViewSplitLines;

protected:
    bool ClipToExtents() const override { return false; }
    const char* ClassName() const override { return "CChildViewSideAllegg"; }
};
