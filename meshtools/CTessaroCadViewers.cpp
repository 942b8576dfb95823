/*
 * Moves the viewers' click handling to the button press and adds a marking state to the second
 * viewer. StartMarking enters that state, each mouse move then redraws the marker at the cursor,
 * and a press stores the point and calls the owner. The state lasts until the owner calls
 * StopMarking. Outside it, moves and clicks go to the base viewer.
 */
#include "meshtools/CTessaroCadViewers.h"

bool CTessaroCadViewer::ClassLeftDown(const CPoint2D& world)
{
    MeasureClick(world);
    return true;
}

void CTessaroCadViewer2::StartMarking()
{
    m_measureState = kMarking;
    m_rubberBand.Clear(true, true);
    PlaceMarker(m_cursorWorld);
    RepaintNow();
}

void CTessaroCadViewer2::StopMarking()
{
    // Another measuring state is left alone; the marker is removed in either case.
    if (m_measureState == kMarking)
        m_measureState = 0;
    m_markers.RemoveAllCurves();
    RepaintNow();
}

void CTessaroCadViewer2::PlaceMarker(const CPoint2D& at)
{
    m_markers.RemoveAllCurves();
    // With a markerSize of 2 the circle has radius 1 and the lines reach 1.5 to each side.
    m_markers.AddNewCurve(nullptr)->MakeCircle(at.x, at.y, kMarkerRadius * markerSize);
    const double reach = kMarkerReach * markerSize;
    m_markers.AddNewCurve(nullptr)->MakeSegment(CPoint2D(at.x - reach, at.y), CPoint2D(at.x + reach, at.y),
                                                CurveKind::Line);
    m_markers.AddNewCurve(nullptr)->MakeSegment(CPoint2D(at.x, at.y - reach), CPoint2D(at.x, at.y + reach),
                                                CurveKind::Line);
}

bool CTessaroCadViewer2::ClassLeftDown(const CPoint2D& world)
{
    if (m_measureState == kMarking) {
        // The point is stored before the owner is called, so onMarked can read it.
        markedPoint = world;
        if (onMarked)
            onMarked();
        return true;
    }
    // A new measure starts without the last marker.
    if (m_measureState == 0)
        m_markers.RemoveAllCurves();
    // Ombrix's click handling (picking, placing, measuring), taken on the press.
    if (!CChildCadViewer2::ClassLeftUp(world, false))
        MeasureClick(world);
    return true;
}

void CTessaroCadViewer2::ClassMouseMove(const CPoint2D& world, bool shift)
{
    if (m_measureState != kMarking) {
        CChildCadViewer2::ClassMouseMove(world, shift);
        return;
    }
    PlaceMarker(world);
    RepaintNow();
}

void CTessaroCadViewer2::DrawClassElements(CDrawContext& dc)
{
    CChildCadViewer2::DrawClassElements(dc);
    if (m_markers.GetSize() > 0 && dc.device && dc.Begin()) {
        m_markers.DrawAll(dc);
        dc.End();
    }
}
