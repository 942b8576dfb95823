/*
 * Carries out, for a line entity, the operations that add curves to a collection or reshape the
 * line, and hands the line to part building as a graph edge or a two-point polyline. Offsets go
 * through a temporary polyline made from the two end points, while splitting walks the line's own
 * path and makes new line segments. Breaking, exploding, scaling, transforming and extending as a
 * trim boundary are passed on to shared helpers. Where the end points are read here, a failed read
 * ends the work before anything is added.
 */
#include "core/model/kinds/line/LineKind.h"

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
#include "core/model/collection/CSymbol.h"
#include "core/model/collection/ContourPieces.h"
#include "core/model/collection/EntityOverlap.h"
#include "core/model/collection/EntitySplit.h"
#include "core/model/collection/GeosConversion.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveTransformInternal.h"
#include "core/model/entities/CDrawContext.h"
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
#include "core/model/styles/StyleFiles.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "core/model/collection/CollectionKindAnswers.h"
#include "core/model/parts/PartsKindAnswers.h"
#include "core/settings/CColorPalette.h"
#include "core/settings/FileUtils.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/Cancellation.h"
#include "platform/base/Encoding.h"
#include "platform/base/Folders.h"
#include "platform/base/RecordVersion.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"
#include "platform/base/WaitCursor.h"
#include "platform/gdi/MemoryDevice.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <geos_c.h>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// A line offsets as its two-point polyline.
bool OffsetLineAsPolyline(CCurve& c, CQVKCurves& result, double distance)
{
    CPoint2D s, e;
    if (!c.GetEndPoint(0, s) || !c.GetEndPoint(1, e))
        return false;
    // The collection may already hold curves from earlier calls, so success is judged by whether
    // it grew, not by whether it is empty.
    const int before = result.GetSize();
    CCurve temp(-1);
    temp.MakeTwoPointPolyline(s, e);
    // The offset is asked of the line itself, with only the path borrowed from temp, so temp has
    // to stay alive until the call returns.
    c.OffsetIntoCollection(result, distance, temp.GetPath(1));
    return result.GetSize() > before;
}

// Cuts the line at the given positions by walking from its start to its end, each piece beginning
// where the last one made stopped. The positions are used in the order given and are not sorted
// here, so the caller has to pass them in order along the line. For a line from (0,0) to (10,0)
// with stops at x = 4 and x = 7, the pieces are 0 to 4, 4 to 7 and 7 to 10.
bool SplitLine(CCurve& e, CQVKCurves& target, const std::vector<PathParam>& positions, bool select)
{
    PathObj* p = e.GetPath();
    PathPoint from{};
    PathPoint end{};
    if (!p || !path_start_point(p, &from) || !path_end_point(p, &end))
        return false;
    std::vector<PathPoint> stops;
    // A position that yields no point on the path is dropped, and the pieces on either side of it
    // become one.
    for (const PathParam& pos : positions)
        if (const auto pt = PointAt(p, pos))
            stops.push_back(*pt);
    // The end counts as a last stop, so the rest of the line is kept too; with no positions at all
    // the result is a single piece as long as the line.
    stops.push_back(end);
    for (const PathPoint& to : stops) {
        // Duplicate stops, or one lying on the start, would give a piece of no length. The test
        // adds the x and y distances, and since from is not advanced here, the skipped bit becomes
        // part of the next piece.
        if (std::fabs(to.x - from.x) + std::fabs(to.y - from.y) <= kModelGeomTolerance)
            continue;
        CCurve* piece = NewSplitPiece(target, e);
        // The new piece gets its geometry only here, as a plain line between the two stops.
        piece->MakeSegment(CPoint2D(from.x, from.y), CPoint2D(to.x, to.y), CurveKind::Line);
        MarkPiece(*piece, select);
        from = to;
    }
    // True means that the path and its ends could be read; a line shorter than the tolerance gets
    // here without having made a piece.
    return true;
}

}  // namespace

bool CLineCollectionOps::CanBreakAtPoint(CCurve&) const
{
    return true;
}

bool CLineCollectionOps::BreakBetween(CCurve& c, CQVKCurves& target, PathObj* drawable, const PathParam& p1,
                                      const PathParam& p2) const
{
    return BreakDrawnPath(c, target, drawable, p1, p2);
}

bool CLineCollectionOps::CanExplode(const CCurve&) const
{
    return true;
}

int CLineCollectionOps::Explode(CCurve& c, CQVKCurves* target, CUndoStep*, int) const
{
    // A line without primitives has nothing to come apart into, so the count is 0 and the target
    // is left as it was.
    return c.primitives ? PrimitivesToCurves(c, target) : 0;
}

bool CLineCollectionOps::MakeFilletPiece(CCurve& piece, CCurve& source, int) const
{
    // The piece starts as a full copy of the source, with nothing trimmed here; the integer
    // argument plays no part for a line.
    piece.Copy(source);
    return true;
}

bool CLineCollectionOps::OffsetByDistance(CCurve& c, CQVKCurves& result, double distance) const
{
    return OffsetLineAsPolyline(c, result, distance);
}

// Uses the same temporary polyline as OffsetByDistance, but the answer is what OffsetPathPieces
// reports, not a comparison of sizes.
bool CLineCollectionOps::OffsetPiecesByDistance(CCurve& c, CQVKCurves& result, double distance) const
{
    CPoint2D s, e;
    if (!c.GetEndPoint(0, s) || !c.GetEndPoint(1, e))
        return false;
    CCurve temp(-1);
    temp.MakeTwoPointPolyline(s, e);
    return c.OffsetPathPieces(result, distance, temp.GetPath(1));
}

bool CLineCollectionOps::OffsetThroughPoint(CCurve& c, CQVKCurves& result, const CPoint2D& point) const
{
    CPoint2D s, e;
    if (!c.GetEndPoint(0, s) || !c.GetEndPoint(1, e))
        return false;
    // As in OffsetLineAsPolyline, the size taken beforehand is what tells whether the offset
    // through the point produced a curve.
    const int before = result.GetSize();
    CCurve temp(-1);
    temp.MakeTwoPointPolyline(s, e);
    c.OffsetPathThroughPoint(result, point, temp.GetPath(1));
    return result.GetSize() > before;
}

void CLineCollectionOps::ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves*, CUndoStep*,
                                 int) const
{
    // The line is scaled in place, so the collection and the undo step are not needed.
    ScaleXYTwoPointLine(c, centre, sx, sy);
}

bool CLineCollectionOps::PrepareForContour(CCurve&) const
{
    return true;
}

void CLineCollectionOps::Transform(CCurve& c, const CTransform2D& t, CQVKCurves*) const
{
    TransformTwoPointLine(c, t);
}

bool CLineCollectionOps::SplitAtPositions(CCurve& e, CQVKCurves& target, const std::vector<PathParam>& positions,
                                          bool select) const
{
    return SplitLine(e, target, positions, select);
}

int CLineCollectionOps::AddExtendedTrimBoundary(CCurve& c, CQVKCurves& boundaries, double e) const
{
    return AddLongerStraightBoundary(c, boundaries, e);
}

// Enters the line as one edge between two vertices. It answers true even if the ends cannot be
// read or a vertex is not obtained, so the result does not tell whether an edge was added; the
// flag passed by reference is left unchanged.
bool CLinePartsOps::AddToEdgeGraph(CCurve& c, CEdgeGraph& graph, bool&) const
{
    CPoint2D s, e;
    if (!c.GetEndPoint(0, s) || !c.GetEndPoint(1, e))
        return true;
    CEdgeGraphVertex* a = graph.AddVertex(s.x, s.y, 0.0);
    CEdgeGraphVertex* b = graph.AddVertex(e.x, e.y, 0.0);
    // The edge is made from vertex ids, so both vertices must exist before either id is read.
    if (a && b)
        graph.AddEdge(a->id, b->id);
    return true;
}

// Puts a two-point polyline with the line's style into the first collection; the second is not
// used. The answer is true even when an end point is missing and no curve was added.
bool CLinePartsOps::ConvertForParts(CCurve& e, CQVKCurves& w2, CQVKCurves&, bool) const
{
    CPoint2D a, b;
    if (e.GetEndPoint(0, a) && e.GetEndPoint(1, b)) {
        CCurve* c = w2.AddNewCurve(nullptr);
        c->CopyStyle(e);
        // Room is asked for two points: this call places the first and AddPoint the second.
        c->BeginPolylineSized(a.x, a.y, 2);
        c->AddPoint(b.x, b.y);
    }
    return true;
}
