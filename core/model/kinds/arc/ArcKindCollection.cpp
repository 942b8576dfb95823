/*
 * Edits an arc entity on behalf of a collection and readies it for trimming, contours and parts. A
 * uniform change keeps the arc and alters its path in place. A non-uniform one reads segment 0,
 * maps its centre and ends, and rebuilds the entity as an elliptical arc, taking care that a
 * mirror reverses the drawing direction. Breaking, exploding and edge building are passed on to
 * shared helpers. The classes keep no state here, so all results land in the entity or the
 * collection handed in.
 */
#include "core/model/kinds/arc/ArcKind.h"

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

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Maps the arc's circle as an ellipse with equal half axes, maps both ends with the same
// transform, and rebuilds the entity from the three results. An entity whose segment 0 is missing
// or is not an arc stays as it was.
void ArcToEllipticalArc(CCurve& c, const CTransform2D& t)
{
    CSegment seg;
    if (!c.GetSegment(seg, 0, true) || !seg.arc)
        return;
    CPoint2D s(seg.sx, seg.sy), e(seg.ex, seg.ey);
    t.TransformXY(s);
    t.TransformXY(e);
    const EllipseGeometry m = MapEllipse(t, EllipseGeometry{CPoint2D(seg.cx, seg.cy), seg.radius, seg.radius, 0.0});
    const bool ccw = seg.sweep > 0.0;
    // The ends are passed in counter-clockwise order. A mirror turns a counter-clockwise arc
    // clockwise, so its ends are swapped; a clockwise arc that is mirrored becomes
    // counter-clockwise and keeps them.
    if (ccw == t.KeepsOrientation())
        MakeArcOnEllipse(c, m, s, e);
    else
        MakeArcOnEllipse(c, m, e, s);
}

}  // namespace

bool CArcCollectionOps::BreakBetween(CCurve& c, CQVKCurves& target, PathObj* drawable, const PathParam& p1,
                                     const PathParam& p2) const
{
    return BreakDrawnPath(c, target, drawable, p1, p2);
}

bool CArcCollectionOps::CanExplode(const CCurve&) const
{
    return true;
}

int CArcCollectionOps::Explode(CCurve& c, CQVKCurves*, CUndoStep* step, int expectedCount) const
{
    return ExplodeArcInPlace(c, step, expectedCount);
}

bool CArcCollectionOps::MakeFilletPiece(CCurve& piece, CCurve& source, int) const
{
    // The piece starts as a full copy of the source, and the index plays no part because an arc
    // has just one piece to offer.
    piece.Copy(source);
    return true;
}

void CArcCollectionOps::ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves*, CUndoStep*,
                                int) const
{
    // Equal scaling leaves a circle a circle, so the path is scaled in place and the entity stays
    // an arc. The box has to be refreshed afterwards, since it was computed for the old path.
    if (IsUniform(sx, sy)) {
        if (PathObj* p = c.GetPath(1)) {
            path_transform(p, ScaleMatrix(centre, sx, sy));
            c.UpdatePathBox(p);
        }
        return;
    }
    CSegment seg;
    if (!c.GetSegment(seg, 0, true) || !seg.arc)
        return;
    CPoint2D m(seg.cx, seg.cy), s(seg.sx, seg.sy), e(seg.ex, seg.ey);
    CCurve::ScalePointXY(m, centre, sx, sy);
    CCurve::ScalePointXY(s, centre, sx, sy);
    CCurve::ScalePointXY(e, centre, sx, sy);
    // Both angles are measured from the scaled centre to the scaled ends, not taken from the old
    // arc. With sx = 2 and sy = 1, an end at 45 degrees comes out at about 26.6 degrees.
    double a = std::atan2(s.y - m.y, s.x - m.x);
    double b = std::atan2(e.y - m.y, e.x - m.x);
    int dir = seg.sweep >= 0.0 ? 1 : -1;
    // One negative factor mirrors the arc and flips its direction. Two negative factors amount to
    // a half turn, their product is positive, and the direction stays.
    if (sx * sy <= 0.0)
        dir = -dir;
    const double r = seg.radius;
    if (dir > 0) {
        // Puts b within the turn that begins at a, so the arc runs forward from a to b: 350 and 10
        // degrees become 350 and 370.
        NormalizeAngleInRange(b, a, a + kTwoPi);
        c.MakeEllipticalArc(m.x, m.y, r * std::fabs(sx), r * std::fabs(sy), 0.0, a, b, false, false);
    } else {
        // A clockwise arc covers the same points as a counter-clockwise one from its end to its
        // start, so a and b change places.
        NormalizeAngleInRange(a, b, b + kTwoPi);
        c.MakeEllipticalArc(m.x, m.y, r * std::fabs(sx), r * std::fabs(sy), 0.0, b, a, false, false);
    }
}

bool CArcCollectionOps::PrepareForContour(CCurve& c) const
{
    MakePolylinePiece(c);
    return true;
}

void CArcCollectionOps::Transform(CCurve& c, const CTransform2D& t, CQVKCurves*) const
{
    // Only a uniform scale maps a circle to a circle; other transforms need the elliptical form.
    if (t.IsUniformScale()) {
        t.ApplyToPath(c.GetPath(1));
        c.UpdatePathBox();
    } else {
        ArcToEllipticalArc(c, t);
    }
}

// An arc bounds as its whole circle.
int CArcCollectionOps::AddExtendedTrimBoundary(CCurve& c, CQVKCurves& boundaries, double) const
{
    PathPoint centre{};
    double r = 0.0;
    // Returns the number of boundaries added, so a path that yields no centre or radius gives 0
    // and leaves the collection untouched.
    if (!path_arc_centre(c.GetPath(1), &centre) || !path_arc_radius(c.GetPath(1), &r))
        return 0;
    boundaries.AddNewCurve(nullptr)->MakeCircle(centre.x, centre.y, r);
    return 1;
}

bool CArcPartsOps::AddToEdgeGraph(CCurve& c, CEdgeGraph& graph, bool& approximated) const
{
    return AddApproximatedEdges(c, graph, approximated);
}

bool CArcPartsOps::ConvertForParts(CCurve& e, CQVKCurves& w2, CQVKCurves&, bool) const
{
    // The arc goes into w2 unconverted, as a copy, and the source entity is left for its owner.
    w2.InsertCurveCopy(&e, nullptr, CQVKCurves::kCurrentLayer);
    return true;
}
