/*
 * Answers collection and parts requests for splines. Breaking, exploding, polyline conversion,
 * fillet pieces, contour preparation and edge graph building are handed to helpers shared with
 * other kinds. Scaling and transforming keep the curve a spline instead: they change the points
 * and tangents in its record and rebuild the curve from them, through ScaleFitSpline and
 * MapSpline.
 */
#include "core/model/kinds/spline/SplineKind.h"

#include "core/geometry/CTransform2D.h"
#include "core/geometry/PointDistance.h"
#include "core/geometry/path/base/PathMatrix.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathFlatten.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "core/geometry/path/intersect/PathIntersect.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/CollectionKindAnswers.h"
#include "core/model/collection/ContourPieces.h"
#include "core/model/collection/EntityOverlap.h"
#include "core/model/collection/EntitySplit.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveTransformInternal.h"
#include "core/model/entities/CFramedPicture.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/entities/KindOps.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/parts/ContourAssembly.h"
#include "core/model/parts/EdgeGraph.h"
#include "core/model/parts/PartExtraction.h"
#include "core/model/parts/PartRunState.h"
#include "core/model/parts/PartsKindAnswers.h"
#include "platform/base/Cancellation.h"
#include "platform/base/Encoding.h"
#include "platform/base/Reporter.h"
#include "platform/base/WaitCursor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Applies the transform to the record and then rebuilds the curve, since the path would otherwise
// still show the old shape. Does nothing without a record.
void MapSpline(CCurve& c, const CTransform2D& t)
{
    CSplineData* d = c.GetSplineData();
    if (!d)
        return;
    for (CPoint2D& p : d->points)
        t.TransformXY(p);
    if (d->hasTangents) {
        // Tangents are directions and must not take up the shift of the transform. A move by (10,
        // 0) takes the point (1, 2) to (11, 2), but leaves a tangent (1, 0) as it is.
        t.TransformVector(d->startTangentX, d->startTangentY);
        t.TransformVector(d->endTangentX, d->endTangentY);
        c.MakeSplineWithTangents(nullptr, d->startTangentX, d->startTangentY, d->endTangentX, d->endTangentY);
    } else if (d->closed) {
        // Reached only without tangents: they are looked at before the closed flag, in the same
        // order as in RemakeFitSpline.
        c.MakeClosedSpline(nullptr);
    } else {
        c.MakeSplineThroughPoints(nullptr);
    }
}

}  // namespace

bool CSplineCollectionOps::CanBreakAtPoint(CCurve&) const
{
    return true;
}

bool CSplineCollectionOps::BreakBetween(CCurve& c, CQVKCurves& target, PathObj* drawable, const PathParam& p1,
                                        const PathParam& p2) const
{
    return BreakDrawnPath(c, target, drawable, p1, p2);
}

bool CSplineCollectionOps::CanExplode(const CCurve&) const
{
    return true;
}

// Only the curve, the undo step and the expected count reach the helper; the collection is not
// used.
int CSplineCollectionOps::Explode(CCurve& c, CQVKCurves*, CUndoStep* step, int expectedCount) const
{
    return ExplodeDrawnPathInPlace(c, step, expectedCount);
}

bool CSplineCollectionOps::ConvertToPolylines(CCurve& c, CQVKCurves& target) const
{
    return ConvertFittingArcs(c, target);
}

bool CSplineCollectionOps::MakeFilletPiece(CCurve& piece, CCurve& source, int) const
{
    return DrawnPathFilletPiece(piece, source);
}

// The factors may differ, so the points are scaled per axis and a new spline is fitted through
// them. This need not be the old curve stretched point by point. The collection, the undo step and
// the last argument are not used.
void CSplineCollectionOps::ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves*, CUndoStep*,
                                   int) const
{
    ScaleFitSpline(c, centre, sx, sy);
}

bool CSplineCollectionOps::PrepareForContour(CCurve& c) const
{
    return ReplaceByRegionPolyline(c);
}

void CSplineCollectionOps::Transform(CCurve& c, const CTransform2D& t, CQVKCurves*) const
{
    MapSpline(c, t);
}

bool CSplinePartsOps::AddToEdgeGraph(CCurve& c, CEdgeGraph& graph, bool& approximated) const
{
    return AddDrawnPathEdges(c, graph, approximated);
}

// Reports success in every case. Only the first collection is passed on; the second and the flag
// are not used for splines.
bool CSplinePartsOps::ConvertForParts(CCurve& e, CQVKCurves& w2, CQVKCurves&, bool) const
{
    ConvertCurvedCopy(e, w2);
    return true;
}
