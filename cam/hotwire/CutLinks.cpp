/*
 * Lays straight two-point links on a path and finds where the path ends, so that a caller can
 * start the next link there.
 */
#include "cam/hotwire/CutLinks.h"

#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/PointDistance.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"

bool AddCutLink(CQVKCurves& path, const CPoint2D& a, const CPoint2D& b, bool cut)
{
    // A link exactly as long as the tolerance is still added.
    if (PointDistance(a, b) < ModelLengthTolerance())
        return false;
    CCurve* link = path.AddNewCurve(nullptr);
    link->BeginPolyline(a.x, a.y);
    link->AddPoint(b.x, b.y);
    link->SetColor(cut ? cut_link::kCutColour : cut_link::kMoveColour);
    CCutAttributes& attributes = link->CutAttributes();
    attributes.role = cut ? cut_link::kCutRole : cut_link::kMoveRole;
    attributes.penStyle = cut ? 0 : cut_link::kMovePen;
    return true;
}

CPoint2D LastPathPoint(const CQVKCurves& path, const CPoint2D& whenEmpty)
{
    CPoint2D end = whenEmpty;
    // An empty path asks for index -1 and relies on a null element coming back. Returning
    // whenEmpty itself drops anything a failed GetEndPoint left in end.
    if (CCurve* last = path.GetAt(path.GetSize() - 1); last == nullptr || !last->GetEndPoint(1, end))
        return whenEmpty;
    return end;
}
