// The boundary entities that the trim and extend commands cut against.

#include "core/model/entities/CCurve.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/collection/KindCollectionOps.h"
#include "core/model/collection/CollectionKindAnswers.h"

#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathFlatten.h"

#include <cmath>
#include <numbers>

namespace {
// Layer code that puts a new entity on the collection's current layer.

}  // namespace

int AddBoundaryCopy(CCurve& c, CQVKCurves& boundaries)
{
    boundaries.InsertCurveCopy(&c, nullptr, CQVKCurves::kCurrentLayer);
    return 1;
}

// A straight piece from a to b lengthened by about e at the ends asked for.
void AddLongerSegment(CQVKCurves& boundaries, double e, double ax, double ay, double bx, double by, bool atStart,
                      bool atEnd)
{
    const double t = ModelLengthTolerance();
    const double L = std::hypot(bx - ax, by - ay);
    const double vx = e * (bx - ax) / (L + t);
    const double vy = e * (by - ay) / (L + t);
    const CPoint2D s(atStart ? ax - vx : ax, atStart ? ay - vy : ay);
    const CPoint2D f(atEnd ? bx + vx : bx, atEnd ? by + vy : by);
    boundaries.AddNewCurve(nullptr)->MakeSegment(s, f, CurveKind::Line);
}

// Straight boundaries run on past both ends.
int AddLongerStraightBoundary(CCurve& c, CQVKCurves& boundaries, double e)
{
    CPoint2D s, f;
    if (!c.GetEndPoint(0, s) || !c.GetEndPoint(1, f))
        return 0;
    AddLongerSegment(boundaries, e, s.x, s.y, f.x, f.y, true, true);
    return 1;
}

int CKindCollectionOps::AddExtendedTrimBoundary(CCurve& c, CQVKCurves& boundaries, double) const
{
    return AddBoundaryCopy(c, boundaries);
}

int AddTrimBoundary(CCurve& c, CQVKCurves& boundaries, bool extend, double e)
{
    if (!CanBeTrimBoundary(c))
        return 0;
    if (!extend)
        return AddBoundaryCopy(c, boundaries);
    return GetKindCollectionOps(c.GetKind()).AddExtendedTrimBoundary(c, boundaries, e);
}
