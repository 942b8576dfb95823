#include "meshtools/CTessaroCadViewers.h"

bool CTessaroCadViewer::ClassLeftDown(const CPoint2D& world)
{
    MeasureClick(world);
    return true;
}

bool CTessaroCadViewer2::ClassLeftDown(const CPoint2D& world)
{
    // Ombrix's click handling (picking, placing, measuring), taken on the press.
    if (!CChildCadViewer2::ClassLeftUp(world, false))
        MeasureClick(world);
    return true;
}
