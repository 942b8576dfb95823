/*
 * Carries an ellipse through the edits that work with a collection or build parts. Edits that
 * reshape it read the centre, semi-axes and rotation with EllipseOfCurve and make the entity again
 * from those values; the others hand it to helper functions. Pieces and converted copies go into
 * the collection passed in, while scaling and transforming change the entity itself.
 */
#include "core/model/kinds/ellipse/EllipseKind.h"

#include "core/geometry/CTransform2D.h"
#include "core/geometry/PointDistance.h"
#include "core/geometry/path/base/PathMatrix.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathBuild.h"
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

// The stretch from p1 forward to p2 is dropped and the rest is added as one elliptical arc. When
// the ellipse or either point can't be read, the answer is false and nothing has been added.
bool CEllipseCollectionOps::BreakBetween(CCurve& c, CQVKCurves& target, PathObj*, const PathParam& p1,
                                         const PathParam& p2) const
{
    auto g = EllipseOfCurve(c);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!g || !c.GetPointAtParam(p1, x1, y1) || !c.GetPointAtParam(p2, x2, y2))
        return false;
    CCurve arc;
    // The sweep runs with growing angle, so the kept arc starts at p2 and ends at p1: with p1 at 0
    // and p2 at pi/2, it covers the three quarters from pi/2 round to the full turn. Both flags
    // are true because eccentric angles are already parameter angles.
    arc.MakeEllipticalArc(g->centre.x, g->centre.y, g->a, g->b, g->rotation, EccentricAngle(*g, x2, y2),
                          EccentricAngle(*g, x1, y1), true, true);
    AddBreakPiece(c, target, arc);
    return true;
}

bool CEllipseCollectionOps::CanExplode(const CCurve&) const
{
    return true;
}

int CEllipseCollectionOps::Explode(CCurve& c, CQVKCurves*, CUndoStep* step, int expectedCount) const
{
    return ExplodeDrawnPathInPlace(c, step, expectedCount);
}

bool CEllipseCollectionOps::ConvertToPolylines(CCurve& c, CQVKCurves& target) const
{
    return ConvertFittingArcs(c, target);
}

void CEllipseCollectionOps::ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves*, CUndoStep*,
                                    int) const
{
    if (PathObj* p = c.GetPath(1)) {
        // Unequal factors can turn the axes of a slanted ellipse, so a and b can't simply be
        // multiplied by sx and sy. The path is scaled first and the new axes are read from it
        // afterwards.
        path_transform(p, ScaleMatrix(centre, sx, sy));
        c.UpdatePathBox(p);
        c.FreeDerivedPath();
        // The scaled path's own ellipse becomes the values it is kept by.
        if (auto g = EllipseOfCurve(c))
            c.MakeEllipse(g->centre.x, g->centre.y, g->a, g->b, g->rotation);
    }
}

bool CEllipseCollectionOps::PrepareForContour(CCurve& c) const
{
    return ReplaceByRegionPolyline(c);
}

void CEllipseCollectionOps::Transform(CCurve& c, const CTransform2D& t, CQVKCurves*) const
{
    if (auto g = EllipseOfCurve(c)) {
        // The values are mapped, not the drawn path, so the entity stays a true ellipse. An entity
        // whose ellipse can't be read is left as it was.
        const EllipseGeometry m = MapEllipse(t, *g);
        c.MakeEllipse(m.centre.x, m.centre.y, m.a, m.b, m.rotation);
        c.FreeDerivedPath();
    }
}

bool CEllipseCollectionOps::SplitAtPositions(CCurve& e, CQVKCurves& target, const std::vector<PathParam>& positions,
                                             bool select) const
{
    return SplitEllipse(e, target, positions, select);
}

bool CEllipsePartsOps::AddToEdgeGraph(CCurve& c, CEdgeGraph& graph, bool& approximated) const
{
    return AddDrawnPathEdges(c, graph, approximated);
}

bool CEllipsePartsOps::ConvertForParts(CCurve& e, CQVKCurves& w2, CQVKCurves&, bool) const
{
    // The converted copy goes into w2; the second collection and the flag have no influence here.
    ConvertCurvedCopy(e, w2);
    return true;
}
