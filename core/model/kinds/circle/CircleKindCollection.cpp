/*
 * Carries out the circle edits that create entities or change the kind. Offsets add a new circle,
 * a break or split adds arcs, and conversions add a polyline of two half arcs that starts at the
 * rightmost point. Scaling and transforming rewrite the circle in place and fall back to an
 * ellipse when the change is not uniform. Centre and radius are read first in nearly every path,
 * and a circle that cannot be read adds nothing.
 */
#include "core/model/kinds/circle/CircleKind.h"

#include "core/geometry/CTransform2D.h"
#include "core/geometry/PointDistance.h"
#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathMatrix.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathFlatten.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "core/geometry/path/intersect/PathIntersect.h"
#include "core/geometry/path/offset/PathOffset.h"
#include "core/geometry/path/region/PathChaining.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/region/PathRegionOffset.h"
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

constexpr double kHalfTurn = std::numbers::pi;

// A counter-clockwise arc entity from a to b about the centre.
void MakeArcPiece(CCurve& piece, const PathPoint& centre, double r, const PathPoint& a, const PathPoint& b)
{
    const double a0 = std::atan2(a.y - centre.y, a.x - centre.x);
    double sweep = std::atan2(b.y - centre.y, b.x - centre.x) - a0;
    // The difference of two atan2 angles can be zero or negative, and a full turn brings it above
    // zero. From 90 to -90 degrees the difference is -180, so the sweep becomes 180. Coinciding
    // points give a sweep of 0, which becomes the whole circle.
    if (sweep <= 0.0)
        sweep += kTwoPi;
    piece.BeginPolyline(a.x, a.y);
    piece.AddArc(centre.x, centre.y, r, a0, sweep, 1, false);
    CSegment seg;
    // The kind is set from what was really built: an arc if segment 0 reads back as one, otherwise
    // a polyline.
    piece.kind = piece.GetSegment(seg, 0, false) && seg.arc ? CurveKind::Arc : CurveKind::Polyline;
}

// Cuts the circle at the given positions into arcs that are added to the target. The positions
// have to be in counter-clockwise order, because each piece runs that way from one to the next;
// any other order would make pieces overlap. An empty list adds nothing and still returns true.
bool SplitCircle(CCurve& e, CQVKCurves& target, const std::vector<PathParam>& positions, bool select)
{
    PathPoint centre{};
    double r = 0.0;
    if (!e.GetPath(1) || !path_arc_data(e.GetPath(1), &centre, &r, nullptr, nullptr, nullptr))
        return false;
    const std::size_t n = positions.size();
    for (std::size_t k = 0; k < n; ++k) {
        const auto a = PointAt(e.GetPath(), positions[k]);
        // The modulo joins the last position to the first. Three positions give the pieces 0 to 1,
        // 1 to 2 and 2 to 0, and a single position gives one arc over the full turn.
        const auto b = PointAt(e.GetPath(), positions[(k + 1) % n]);
        if (!a || !b)
            return false;
        CCurve* piece = NewSplitPiece(target, e);
        MakeArcPiece(*piece, centre, r, *a, *b);
        MarkPiece(*piece, select);
    }
    return true;
}

}  // namespace

bool CCircleCollectionOps::BreakBetween(CCurve& c, CQVKCurves& target, PathObj*, const PathParam& p1,
                                        const PathParam& p2) const
{
    auto g = CircleOf(c);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Both points are evaluated on the circle before anything is built, so a failure here leaves
    // the target as it was.
    if (!g || !c.GetPointAtParam(p1, x1, y1) || !c.GetPointAtParam(p2, x2, y2))
        return false;
    CCurve arc;
    // The arc starts at the second point and ends at the first. What remains is therefore the part
    // outside the break, and swapping the points would keep the other part.
    if (!arc.MakeArcStartCenterEndDirected(CPoint2D(x2, y2), g->centre, CPoint2D(x1, y1), 1))
        return false;
    AddBreakPiece(c, target, arc);
    return true;
}

bool CCircleCollectionOps::CanExplode(const CCurve&) const
{
    return true;
}

int CCircleCollectionOps::Explode(CCurve& c, CQVKCurves*, CUndoStep* step, int expectedCount) const
{
    return ExplodeArcInPlace(c, step, expectedCount);
}

// A circle becomes a closed polyline of two half arcs.
bool CCircleCollectionOps::ConvertToPolylines(CCurve& c, CQVKCurves& target) const
{
    PathObj* p = c.GetPath(1);
    PathPoint centre{};
    double r = 0.0, start = 0.0, sweep = 0.0;
    int32_t direction = 0;
    if (!p || !path_arc_data(p, &centre, &r, &start, &sweep, &direction))
        return false;
    CCurve* made = target.AddNewCurve(nullptr);
    // Copy has to come before BeginPolyline: it brings over the source's properties together with
    // its circle, and the polyline then replaces that geometry. The other way round the circle
    // would overwrite the polyline.
    made->Copy(c);
    made->BeginPolyline(centre.x + r, centre.y);
    made->AddArc(centre.x, centre.y, r, 0.0, kHalfTurn, 1, false);
    made->AddArc(centre.x, centre.y, r, kHalfTurn, kHalfTurn, 1, false);
    return true;
}

bool CCircleCollectionOps::OffsetByDistance(CCurve& c, CQVKCurves& result, double distance) const
{
    PathPoint centre{};
    double r = 0.0;
    // An inward offset must leave a radius above the tolerance, so radius 5 with distance -5 is
    // refused. Writing the test as a negated comparison also refuses a result that is not a
    // number.
    if (!path_arc_data(c.GetPath(1), &centre, &r, nullptr, nullptr, nullptr) || !(r + distance > kModelGeomTolerance))
        return false;
    const int before = result.GetSize();
    // The curve is added before its shape is known to be valid, so a failed build removes it
    // again. Comparing the size with the earlier one then tells whether an offset was made.
    if (!result.AddNewCurve(nullptr)->MakeCircleCenterRadius(CPoint2D(centre.x, centre.y), r + distance))
        result.RemoveLastCurve();
    return result.GetSize() > before;
}

bool CCircleCollectionOps::OffsetPiecesByDistance(CCurve& c, CQVKCurves& result, double distance) const
{
    // A circle has no separate pieces, so this goes through the entity's ordinary offset.
    return c.OffsetByDistance(result, distance, false);
}

bool CCircleCollectionOps::OffsetThroughPoint(CCurve& c, CQVKCurves& result, const CPoint2D& point) const
{
    PathPoint centre{};
    if (!c.GetPath(1) || !path_arc_centre(c.GetPath(1), &centre))
        return false;
    const double r = std::hypot(point.x - centre.x, point.y - centre.y);
    // A point on the centre, or too close to it, would give a circle with no usable radius.
    if (!(r > kModelGeomTolerance))
        return false;
    const int before = result.GetSize();
    if (!result.AddNewCurve(nullptr)->MakeCircleCenterRadius(CPoint2D(centre.x, centre.y), r))
        result.RemoveLastCurve();
    return result.GetSize() > before;
}

void CCircleCollectionOps::ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves*, CUndoStep*,
                                   int) const
{
    if (auto g = CircleOf(c)) {
        CCurve::ScalePointXY(g->centre, centre, sx, sy);
        // The absolute factors keep the sizes positive when the scale mirrors. Radius 2 scaled by
        // 3 and 1 gives half axes 6 and 2, with rotation 0 because the scaling runs along the
        // axes.
        if (IsUniform(sx, sy))
            c.MakeCircle(g->centre.x, g->centre.y, g->radius * std::fabs(sx));
        else
            c.MakeEllipse(g->centre.x, g->centre.y, g->radius * std::fabs(sx), g->radius * std::fabs(sy), 0.0);
    }
}

bool CCircleCollectionOps::PrepareForContour(CCurve& c) const
{
    return ReplaceByRegionPolyline(c);
}

void CCircleCollectionOps::Transform(CCurve& c, const CTransform2D& t, CQVKCurves*) const
{
    if (auto g = CircleOf(c)) {
        if (t.IsUniformScale()) {
            t.TransformXY(g->centre);
            double angle = 0.0;
            double r = g->radius;
            // Only the radius matters here; the angle is a placeholder the call requires, as a
            // circle has no direction to turn.
            t.TransformAngleLength(angle, r);
            c.MakeCircle(g->centre.x, g->centre.y, r);
        } else {
            // The circle enters as an ellipse with equal half axes, and the mapped one brings its
            // own centre, axes and rotation.
            const EllipseGeometry m = MapEllipse(t, EllipseGeometry{g->centre, g->radius, g->radius, 0.0});
            c.MakeEllipse(m.centre.x, m.centre.y, m.a, m.b, m.rotation);
            c.FreeDerivedPath();
        }
    }
}

bool CCircleCollectionOps::SplitAtPositions(CCurve& e, CQVKCurves& target, const std::vector<PathParam>& positions,
                                            bool select) const
{
    return SplitCircle(e, target, positions, select);
}

bool CCirclePartsOps::AddToEdgeGraph(CCurve& c, CEdgeGraph& graph, bool& approximated) const
{
    return AddApproximatedEdges(c, graph, approximated);
}

bool CCirclePartsOps::ConvertForParts(CCurve& e, CQVKCurves& w2, CQVKCurves&, bool) const
{
    PathPoint centre{};
    double r = 0.0, start = 0.0, sweep = 0.0;
    int32_t direction = 0;
    // An unreadable circle is passed over, and the true result lets the caller carry on with w2
    // unchanged.
    if (!path_arc_data(e.GetPath(1), &centre, &r, &start, &sweep, &direction))
        return true;
    CCurve* c = w2.AddNewCurve(nullptr);
    // Only the style is taken from the source, since the two half arcs below supply the geometry
    // from the centre and radius already read.
    c->CopyStyle(e);
    c->BeginPolyline(centre.x + r, centre.y);
    c->AddArc(centre.x, centre.y, r, 0.0, kHalfTurn, 1, false);
    c->AddArc(centre.x, centre.y, r, kHalfTurn, kHalfTurn, 1, false);
    return true;
}
