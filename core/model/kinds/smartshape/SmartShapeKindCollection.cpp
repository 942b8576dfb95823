/*
 * Answers collection and parts requests for curves that carry smart shape data. Breaking,
 * exploding, turning into polylines, contour preparation and edge graph building go to shared
 * helpers, so no geometry special to the shape is worked out for them here. Scaling and
 * transforming work on the shape data instead: they read it, change a copy and hand that copy to
 * SetSmartShape. Those two leave a curve without such data as it is.
 */
#include "core/model/kinds/smartshape/SmartShapeKind.h"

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

bool CSmartShapeCollectionOps::CanBreakAtPoint(CCurve&) const
{
    return true;
}

bool CSmartShapeCollectionOps::BreakBetween(CCurve& c, CQVKCurves& target, PathObj* drawable, const PathParam& p1,
                                            const PathParam& p2) const
{
    return BreakDrawnPath(c, target, drawable, p1, p2);
}

bool CSmartShapeCollectionOps::CanExplode(const CCurve&) const
{
    return true;
}

// The collection argument goes unused: the helper gets just the curve, the undo step and the
// expected count.
int CSmartShapeCollectionOps::Explode(CCurve& c, CQVKCurves*, CUndoStep* step, int expectedCount) const
{
    return ExplodeDrawnPathInPlace(c, step, expectedCount);
}

bool CSmartShapeCollectionOps::ConvertToPolylines(CCurve& c, CQVKCurves& target) const
{
    return ConvertFittingArcs(c, target);
}

// The corners move about the centre, while the corner sizes only stretch. With centre x 1 and sx
// -2, a corner at x 3 goes to 1 + 2 * -2 = -3.
void CSmartShapeCollectionOps::ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves*, CUndoStep*,
                                       int) const
{
    if (const CSmartShapeData* d = c.GetSmartShapeData()) {
        // GetSmartShapeData gives read-only data, so the changes are made on a copy and reach the
        // curve only through SetSmartShape below.
        CSmartShapeData copy = *d;
        for (auto& p : copy.corners)
            CCurve::ScalePointXY(*p, centre, sx, sy);
        // Sizes are lengths, so the sign of the factor is dropped: a mirroring sx of -2 turns a
        // width of 4 into 8, not -8. The heights follow sy in the same way.
        for (double& v : copy.cornerDx)
            v *= std::fabs(sx);
        for (double& v : copy.cornerDy)
            v *= std::fabs(sy);
        c.SetSmartShape(copy);
    }
}

bool CSmartShapeCollectionOps::PrepareForContour(CCurve& c) const
{
    return ReplaceByRegionPolyline(c);
}

// Uses the same copy and SetSmartShape steps as ScaleXY; the corners are positions, so they go
// through TransformXY.
void CSmartShapeCollectionOps::Transform(CCurve& c, const CTransform2D& t, CQVKCurves*) const
{
    if (const CSmartShapeData* d = c.GetSmartShapeData()) {
        CSmartShapeData copy = *d;
        for (auto& p : copy.corners)
            t.TransformXY(*p);
        for (double& v : copy.cornerDx)
            v *= std::fabs(t.GetElement(0, 0));
        for (double& v : copy.cornerDy)
            v *= std::fabs(t.GetElement(1, 1));
        c.SetSmartShape(copy);
    }
}

bool CSmartShapePartsOps::AddToEdgeGraph(CCurve& c, CEdgeGraph& graph, bool& approximated) const
{
    return AddDrawnPathEdges(c, graph, approximated);
}

// Answers true whatever the helper does; the second collection and the flag play no part for this
// kind.
bool CSmartShapePartsOps::ConvertForParts(CCurve& e, CQVKCurves& w2, CQVKCurves&, bool) const
{
    ConvertCurvedCopy(e, w2);
    return true;
}
