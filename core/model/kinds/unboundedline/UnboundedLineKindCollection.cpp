#include "core/model/kinds/unboundedline/UnboundedLineKind.h"

#include "core/model/base/ModelTolerance.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"

#include <cmath>

namespace {

// Layer code that inserts a copy on the collection's current layer.

}  // namespace

// Infinite lines keep their kind and move sideways.
bool OffsetInfiniteLine(CCurve& c, CQVKCurves& result, double distance)
{
    CPoint2D s, e;
    if (!c.GetEndPoint(0, s, c.GetPath(1)) || !c.GetEndPoint(1, e, c.GetPath(1)))
        return false;
    if (std::fabs(e.x - s.x) <= kModelGeomTolerance && std::fabs(e.y - s.y) <= kModelGeomTolerance)
        return false;
    const int before = result.GetSize();
    const double len = std::hypot(e.x - s.x, e.y - s.y);
    const double nx = (e.y - s.y) / len * distance, ny = -(e.x - s.x) / len * distance;
    CCurve temp(-1);
    temp.Copy(c);
    temp.MakeSegment(CPoint2D(s.x + nx, s.y + ny), CPoint2D(e.x + nx, e.y + ny), c.GetKind());
    result.InsertCurveCopy(&temp, nullptr, CQVKCurves::kCurrentLayer);
    return result.GetSize() > before;
}
