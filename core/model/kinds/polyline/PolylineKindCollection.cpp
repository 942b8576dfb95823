/*
 * Breaks, explodes, converts, scales and extends polylines for a curve collection, and feeds them
 * to the edge graph used for parts. Results go into the collection passed in, mostly through
 * shared helpers or the curve itself. Exploding, filleting and trimming read the path as CSegment
 * records and branch on whether each one is straight or an arc. The methods are const and share no
 * state, so they need no order of calls.
 */
#include "core/model/kinds/polyline/PolylineKind.h"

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

// Layer code of a copy placed on the collection's current layer.

void ExplodePolylineSegments(CCurve& c, CQVKCurves& target)
{
    std::vector<CSegment> segments;
    c.GetSegments(segments, true, c.GetPath(1));
    for (const CSegment& s : segments) {
        // Pieces shorter than the model tolerance are dropped, so a repeated vertex leaves no
        // empty line behind.
        if (s.Length() < kModelGeomTolerance)
            continue;
        CCurve* piece = NewPiece(target, c);
        const CPoint2D start(s.sx, s.sy);
        const CPoint2D end(s.ex, s.ey);
        if (!s.arc) {
            piece->MakeSegment(start, end, CurveKind::Line);
            continue;
        }
        // Only the sign of the sweep counts: 1.57 gives 1 and -1.57 gives 0, which picks between
        // the two arcs sharing these ends and this centre.
        const int ccw = s.sweep > 0.0 ? 1 : 0;
        // The piece is already in the target here, so an arc that cannot be built is taken out
        // again. Nothing may be added to the target between NewPiece and this call, or the wrong
        // curve would go.
        if (!piece->MakeArcStartCenterEndDirected(start, CPoint2D(s.cx, s.cy), end, ccw))
            target.RemoveLastCurve();
    }
}

}  // namespace

bool CPolylineCollectionOps::CanBreakAtPoint(CCurve& c) const
{
    return !c.IsClosed();
}

bool CPolylineCollectionOps::BreakBetween(CCurve& c, CQVKCurves& target, PathObj* drawable, const PathParam& p1,
                                          const PathParam& p2) const
{
    return BreakDrawnPath(c, target, drawable, p1, p2);
}

bool CPolylineCollectionOps::CanExplode(const CCurve&) const
{
    return true;
}

int CPolylineCollectionOps::Explode(CCurve& c, CQVKCurves* target, CUndoStep*, int) const
{
    // A curve that carries primitives is exploded from those, without a look at its segments.
    // Otherwise a null target is allowed: nothing is made and the answer is still 1.
    if (c.primitives)
        return PrimitivesToCurves(c, target);
    if (target)
        ExplodePolylineSegments(c, *target);
    return 1;
}

bool CPolylineCollectionOps::ConvertToPolylines(CCurve& c, CQVKCurves& target) const
{
    target.InsertCurveCopy(&c, nullptr, CQVKCurves::kCurrentLayer);
    return true;
}

// A polyline's straight segment, as a line.
bool CPolylineCollectionOps::MakeFilletPiece(CCurve& piece, CCurve& source, int segment) const
{
    CSegment s;
    // These tests come before the Clear, so an arc or a missing segment leaves the piece as it
    // was.
    if (!source.GetSegment(s, segment, true) || s.arc)
        return false;
    piece.Clear(false, false);
    piece.MakeSegment(CPoint2D(s.sx, s.sy), CPoint2D(s.ex, s.ey), CurveKind::Line);
    return true;
}

void CPolylineCollectionOps::ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target,
                                     CUndoStep* step, int expectedCount) const
{
    c.ScalePathXY(centre, sx, sy, target, step, expectedCount);
}

bool CPolylineCollectionOps::PrepareForContour(CCurve&) const
{
    return true;
}

// A polyline adds its end pieces run on: straight ones lengthened, arcs as circles.
int CPolylineCollectionOps::AddExtendedTrimBoundary(CCurve& c, CQVKCurves& boundaries, double e) const
{
    // The plain copy goes in first, so the polyline itself is offered as a boundary even when no
    // segments can be read and the method stops early.
    AddBoundaryCopy(c, boundaries);
    std::vector<CSegment> segs;
    if (!c.GetSegments(segs, false) || segs.empty())
        return 1;
    const auto addEnd = [&](const CSegment& s, bool first) {
        if (s.arc)
            boundaries.AddNewCurve(nullptr)->MakeCircle(s.cx, s.cy, s.radius);
        else
            AddLongerSegment(boundaries, e, s.sx, s.sy, s.ex, s.ey, first, !first);
    };
    // Of three segments, the first and the third each add an extension, while the middle one is
    // present only in the copy.
    addEnd(segs.front(), true);
    if (segs.size() >= 2)
        addEnd(segs.back(), false);
    return 1;
}

bool CPolylinePartsOps::AddToEdgeGraph(CCurve& c, CEdgeGraph& graph, bool& approximated) const
{
    // One arc is enough to send the whole polyline through the approximation, which is also handed
    // the caller's flag.
    if (HasOnlyStraightSegments(c))
        return c.AddPathEdges(graph, c.GetPath(1));
    return AddApproximatedEdges(c, graph, approximated);
}

bool CPolylinePartsOps::ConvertForParts(CCurve& e, CQVKCurves& w2, CQVKCurves&, bool) const
{
    w2.InsertCurveCopy(&e, nullptr, CQVKCurves::kCurrentLayer);
    return true;
}
