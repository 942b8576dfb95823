// The marker a point gets on the view's dynamic layer: a diamond with a cross
// through it, of a fixed size on the screen.

#include "cad/commands/CadViewCore.h"

void CadViewCore::AddSnapMarker(CQVKCurves& collection, const CPoint2D& point, int size)
{
    int w = 0;
    int h = 0;
    m_host.GetClientSize(w, h);
    const double worldPerPixel = w > 0 ? m_host.GetVisibleWindow().Width() / w : 0.0;
    const double d = size * worldPerPixel;
    CCurve* diamond = collection.AddNewCurve(nullptr);
    diamond->BeginPolyline(point.x, point.y + d);
    diamond->AddPoint(point.x + d, point.y);
    diamond->AddPoint(point.x, point.y - d);
    diamond->AddPoint(point.x - d, point.y);
    diamond->AddPoint(point.x, point.y + d);
    collection.AddNewCurve(nullptr)->MakeSegment(CPoint2D(point.x - d, point.y), CPoint2D(point.x + d, point.y),
                                                 CurveKind::Line);
    collection.AddNewCurve(nullptr)->MakeSegment(CPoint2D(point.x, point.y - d), CPoint2D(point.x, point.y + d),
                                                 CurveKind::Line);
}
