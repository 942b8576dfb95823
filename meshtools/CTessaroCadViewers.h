#pragma once
// TessaroTools' embedded CAD viewers. They draw, zoom, measure and save as
// Ombrix's do; they differ in the mouse: a click counts when the button goes
// down, and dragging with the left button does not pan. The second viewer
// also picks and places its selected points on the press, marks a point for
// its owner (a small circle and cross follow the cursor until a click), and
// shows its cursor read-out beside the cursor.
// Model headers before Qt: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"

class CTessaroCadViewer : public CChildCadViewer {
public:
    explicit CTessaroCadViewer(QWidget* parent = nullptr) : CChildCadViewer(parent, "ChildCadViewer") {}

protected:
    bool Pans() const override { return false; }
    bool ClassLeftDown(const CPoint2D& world) override;
    bool ClassLeftUp(const CPoint2D& /*world*/, bool /*shift*/) override { return true; }
};

class CTessaroCadViewer2 : public CChildCadViewer2 {
public:
    // The measuring state while a point is being marked.
    static constexpr int kMarking = 3;
    // The marker: a circle of this share of the marker size as radius, and a
    // horizontal and a vertical line reaching this share to each side.
    static constexpr double kMarkerRadius = 0.5;
    static constexpr double kMarkerReach = 0.75;

    explicit CTessaroCadViewer2(QWidget* parent = nullptr) : CChildCadViewer2(parent) {}

    // Drawing units; the owner sets it to suit its drawing.
    double markerSize = 1.0;
    // The point of the click that ended a marking, and who hears of it.
    CPoint2D markedPoint;
    std::function<void()> onMarked;

    // The owner enters and leaves the marking state.
    void StartMarking();
    void StopMarking();
    // The marker drawn at the cursor while marking: a circle, then the two lines.
    const CQVKCurves& Markers() const { return m_markers; }

protected:
    bool Pans() const override { return false; }
    bool ClassLeftDown(const CPoint2D& world) override;
    bool ClassLeftUp(const CPoint2D& /*world*/, bool /*shift*/) override { return true; }
    void ClassMouseMove(const CPoint2D& world, bool shift) override;
    void DrawClassElements(CDrawContext& dc) override;
    QPoint ReadoutCorner() const override { return m_cursorClient + QPoint(5, 2); }

private:
    void PlaceMarker(const CPoint2D& at);

    CQVKCurves m_markers;
};
