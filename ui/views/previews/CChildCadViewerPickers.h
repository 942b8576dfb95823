#pragma once
// The preview controls that pick: CChildCadViewer3 picks raster pixels (a
// point or a rectangle) under a drawn crosshair, CChildCadViewer4 picks or
// measures between points the host offers to snap to, CChildCadViewer5 moves
// selected point entities onto the points the host lists for the move.

#include "ui/views/previews/CChildCadViewer.h"
#include "core/geometry/CPointList.h"

#include <array>

// Column and row (from the image's top row) of the raster pixel under a world
// point; none without a raster image.
std::optional<std::pair<int, int>> RasterPixelOf(const CCadDrawing& drawing, const CPoint2D& world);

class CChildCadViewer3 : public CChildCadViewer {
public:
    explicit CChildCadViewer3(QWidget* parent = nullptr);

    int showVertexMarkers = 0;
    // The world rectangle the full pass shows instead of the drawing's extents.
    CRect2D viewExtents;
    // One rectangle pick; the control clears it after the second click.
    int rectanglePickMode = 0;
    CPoint2D pickedPoint;
    std::pair<int, int> pickedPixel{0, 0};
    CPoint2D rectStart;
    std::pair<int, int> rectStartPixel{0, 0};
    CPoint2D rectEnd;
    std::pair<int, int> rectEndPixel{0, 0};
    // A point picked (1028) and a rectangle picked (1029).
    std::function<void()> onPicked;
    std::function<void()> onDone;

    void EndRectanglePick();
    int PickState() const { return m_pickState; }

protected:
    const char* ClassName() const override { return "CChildCadViewer3"; }
    bool PanEndsOnRelease() const override { return true; }
    CRect2D ClassExtents(CQVKCurves& curves) const override;
    bool ClassLeftUp(const CPoint2D& world, bool shift) override;
    void ClassMouseMove(const CPoint2D& world, bool shift) override;
    bool ClassDoubleClick() override;
    void SetMarkerOptions(CDrawContext& dc) const override;
    void DrawClassElements(CDrawContext& dc) override;

private:
    int m_pickState = 0;
};

class CChildCadViewer4 : public CChildCadViewer {
public:
    enum class PickMode { Measure, Pick };

    explicit CChildCadViewer4(QWidget* parent = nullptr);

    std::string unitText;
    CPointList snapPoints;
    PickMode pickMode = PickMode::Measure;
    CPoint2D pickedPoint;
    std::array<int, 3> regionOptions{1, 1, 1};
    // A point picked (1028).
    std::function<void()> onPicked;

    void ResetMeasure();
    CPoint2D CursorWorld() const { return m_cursorWorld; }

protected:
    const char* ClassName() const override { return "CChildCadViewer4"; }
    bool Pans() const override { return false; }
    CPoint2D ClassCursor(const CPoint2D& world) override;
    bool ClassLeftDown(const CPoint2D& world) override;
    bool ClassLeftUp(const CPoint2D& /*world*/, bool /*shift*/) override { return true; }
    std::string MeasureReadout(const CPoint2D& start, const CPoint2D& current) const override;
    void SetMarkerOptions(CDrawContext& dc) const override;
    void DrawClassElements(CDrawContext& dc) override;
};

class CChildCadViewer5 : public CChildCadViewer {
public:
    explicit CChildCadViewer5(QWidget* parent = nullptr);

    int pointMoveMode = 0;
    int32_t pickedId = 0;
    CPoint2D pickedFrom;
    CPoint2D pickedTo;
    CPoint2D pickedRefPoint;
    int32_t pickedTag = -1;
    // Filled by the host while a point is being moved (after onDone).
    CPointList snapList;
    // A move finished (1028) and a point taken for moving (1029).
    std::function<void()> onPicked;
    std::function<void()> onDone;

    void ResetPointMove();
    CPoint2D SnapToList(CPoint2D point);

protected:
    bool DrawsRaster() const override { return false; }
    const char* ClassName() const override { return "CChildCadViewer5"; }
    bool ClassLeftDown(const CPoint2D& world) override;
    bool ClassLeftUp(const CPoint2D& /*world*/, bool /*shift*/) override { return true; }
    void ClassMouseMove(const CPoint2D& world, bool shift) override;
    void DrawClassPass(CDrawContext& dc) override;
    void SetMarkerOptions(CDrawContext& dc) const override;
};
