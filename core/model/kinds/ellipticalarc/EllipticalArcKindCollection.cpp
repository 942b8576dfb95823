/*
 * Rebuilds, breaks and converts elliptical arcs for the operations that work through a collection.
 * Transforming and scaling both read the two end points first, derive the changed ellipse, and
 * then make the arc again between the moved ends, swapping them when the change mirrors. Breaking
 * works on eccentric angles counted up from the arc's start angle, and adds the pieces that remain
 * to the target collection. Exploding, fillets, contours, splitting and parts hand the curve to
 * helpers shared with other kinds.
 */
#include "core/model/kinds/ellipticalarc/EllipticalArcKind.h"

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

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Reads the ends and the ellipse before anything is rebuilt, and leaves the curve untouched if one
// of them can't be had. The ends and the ellipse are mapped separately, then MakeArcOnEllipse
// joins them again.
void MapEllipticalArc(CCurve& c, const CTransform2D& t)
{
    PathObj* drawable = c.GetPath(0);
    CPoint2D s, e;
    auto g = EllipseOfCurve(c);
    if (!drawable || !g || !c.GetEndPoint(0, s, drawable) || !c.GetEndPoint(1, e, drawable))
        return;
    t.TransformXY(s);
    t.TransformXY(e);
    const EllipseGeometry m = MapEllipse(t, *g);
    // The arc runs with rising angle from its first end to its second, so a mirroring transform
    // has to swap them. A quarter from 0 to 90 degrees mirrored in the x axis has ends at 0 and
    // -90; unswapped it would run 270 degrees round the other way, swapped it runs from -90 to 0.
    if (t.KeepsOrientation())
        MakeArcOnEllipse(c, m, s, e);
    else
        MakeArcOnEllipse(c, m, e, s);
}

}  // namespace

// One point is enough to part an open arc: with both positions equal, BreakBetween leaves two
// pieces that meet there.
bool CEllipticalArcCollectionOps::CanBreakAtPoint(CCurve&) const
{
    return true;
}

// Keeps what lies before p1 and after p2 and drops the stretch between, so p1 must come first
// along the arc; in the other order the two pieces would overlap. Returns false, with nothing
// added, when the geometry can't be read or no piece is long enough.
bool CEllipticalArcCollectionOps::BreakBetween(CCurve& c, CQVKCurves& target, PathObj*, const PathParam& p1,
                                               const PathParam& p2) const
{
    auto g = EllipseOfCurve(c);
    const CEllipticalArcData* d = c.GetEllipticalArcData();
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!g || !d || !c.GetPointAtParam(p1, x1, y1) || !c.GetPointAtParam(p2, x2, y2))
        return false;
    // Eccentric angles are not the angles seen from the centre. With half-axes 10 and 5, eccentric
    // 45 degrees is the point (7.07, 3.54), which is seen at about 26.6 degrees.
    double t1 = EccentricAngle(*g, x1, y1);
    double t2 = EccentricAngle(*g, x2, y2);
    // The differences below only work when both angles are counted up from the start angle. On an
    // arc from 5.5 to 7.0 a break at 0.2 has to count as about 6.48, which leaves a first piece
    // 0.98 long.
    NormalizeAngleFrom(t1, d->startAngle);
    NormalizeAngleFrom(t2, d->startAngle);
    bool any = false;
    // The tolerance is applied to an angle in radians; a break at the very start of the arc thus
    // makes no sliver.
    if (t1 - d->startAngle > kModelGeomTolerance) {
        CCurve a;
        a.MakeEllipticalArc(g->centre.x, g->centre.y, g->a, g->b, g->rotation, d->startAngle, t1, true, true);
        AddBreakPiece(c, target, a);
        any = true;
    }
    if (d->endAngle - t2 > kModelGeomTolerance) {
        CCurve b;
        b.MakeEllipticalArc(g->centre.x, g->centre.y, g->a, g->b, g->rotation, t2, d->endAngle, true, true);
        AddBreakPiece(c, target, b);
        any = true;
    }
    return any;
}

bool CEllipticalArcCollectionOps::CanExplode(const CCurve&) const
{
    return true;
}

// Works on the curve itself, so the target collection is not used; the undo step and the expected
// count go on to the helper.
int CEllipticalArcCollectionOps::Explode(CCurve& c, CQVKCurves*, CUndoStep* step, int expectedCount) const
{
    return ExplodeDrawnPathInPlace(c, step, expectedCount);
}

// The segment number is ignored because the arc is a single piece.
bool CEllipticalArcCollectionOps::MakeFilletPiece(CCurve& piece, CCurve& source, int) const
{
    return DrawnPathFilletPiece(piece, source);
}

// Scales the path, reads the new ellipse back from it and sets the arc between the scaled ends. An
// uneven scale changes both the half-axes and the rotation, so they can't just be multiplied.
void CEllipticalArcCollectionOps::ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves*,
                                          CUndoStep*, int) const
{
    // The ends must be taken before the path is scaled, since they are scaled on their own further
    // down.
    PathObj* drawable = c.GetPath(0);
    CPoint2D s, e;
    if (!drawable || !c.GetEndPoint(0, s, drawable) || !c.GetEndPoint(1, e, drawable))
        return;
    PathObj* p = c.GetPath(1);
    if (!p)
        return;
    path_transform(p, ScaleMatrix(centre, sx, sy));
    // The derived path belongs to the unscaled shape, so it goes before the ellipse is read; the
    // drawable pointer is not used after this.
    c.FreeDerivedPath();
    auto g = EllipseOfCurve(c);
    if (!g)
        return;
    CCurve::ScalePointXY(s, centre, sx, sy);
    CCurve::ScalePointXY(e, centre, sx, sy);
    // These are angles seen from the centre, less the rotation, and they go with false, false in
    // the MakeEllipticalArc call. BreakBetween passes eccentric angles with true, true; keep each
    // kind of angle with its flags.
    const double d0 = std::atan2(s.y - g->centre.y, s.x - g->centre.x) - g->rotation;
    const double d1 = std::atan2(e.y - g->centre.y, e.x - g->centre.x) - g->rotation;
    // A scale negative in just one direction mirrors the arc. With sx = -1, sy = 1 and rotation 0,
    // ends at 0 and 90 degrees land at 180 and 90, so the arc must now start at 90 and end at 180.
    double start = sx * sy > 0.0 ? d0 : d1;
    double end = sx * sy > 0.0 ? d1 : d0;
    NormalizeAngleInRange(start, 0.0, kTwoPi);
    // The end is lifted to lie past the start: a start of 5.5 with a raw end of 0.7 becomes 5.5 to
    // about 6.98.
    NormalizeAngleInRange(end, start, start + kTwoPi);
    c.MakeEllipticalArc(g->centre.x, g->centre.y, std::fabs(g->a), std::fabs(g->b), g->rotation, start, end, false,
                        false);
}

bool CEllipticalArcCollectionOps::PrepareForContour(CCurve& c) const
{
    return ReplaceByRegionPolyline(c);
}

void CEllipticalArcCollectionOps::Transform(CCurve& c, const CTransform2D& t, CQVKCurves*) const
{
    MapEllipticalArc(c, t);
}

bool CEllipticalArcCollectionOps::SplitAtPositions(CCurve& e, CQVKCurves& target,
                                                   const std::vector<PathParam>& positions, bool select) const
{
    return SplitEllipse(e, target, positions, select);
}

// An elliptical arc bounds as its whole ellipse.
int CEllipticalArcCollectionOps::AddExtendedTrimBoundary(CCurve& c, CQVKCurves& boundaries, double) const
{
    // The extension length is ignored, as a full ellipse has no ends to lengthen. The result is
    // the number of boundaries added, 0 when the path gives no ellipse.
    PathPoint centre{};
    double a = 0.0, b = 0.0, rot = 0.0;
    if (!c.GetPath(1) || !path_curve_query(c.GetPath(1), &centre, &a, &b, &rot))
        return 0;
    boundaries.AddNewCurve(nullptr)->MakeEllipse(centre.x, centre.y, a, b, rot);
    return 1;
}

bool CEllipticalArcPartsOps::AddToEdgeGraph(CCurve& c, CEdgeGraph& graph, bool& approximated) const
{
    return AddDrawnPathEdges(c, graph, approximated);
}

// The converted copy goes into w2; the second collection and the flag play no part for this kind.
bool CEllipticalArcPartsOps::ConvertForParts(CCurve& e, CQVKCurves& w2, CQVKCurves&, bool) const
{
    ConvertCurvedCopy(e, w2);
    return true;
}
