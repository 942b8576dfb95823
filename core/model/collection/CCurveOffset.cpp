// Offsets of single entities: parallels of lines, concentric circles, grown
// or shrunk outlines of polyline paths (through the path library's chain
// offset, with repairs and other tolerances when it finds nothing), pieces,
// offsets through a point and the side chosen by a click.

#include "core/geometry/path/base/PathVector.h"
#include "core/model/entities/CCurve.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/collection/EntityOverlap.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/collection/KindCollectionOps.h"

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/offset/PathOffset.h"
#include "core/geometry/path/region/PathChaining.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/region/PathRegionOffset.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

namespace {

// Turns one entity into its parallels and appends them to a collection, or writes them into two
// given curves. A full offset converts the drawn polyline path to a chain, offsets it, and
// rebuilds each resulting loop as a new entity through FromPathLoop, while the piece and
// through-point variants use the library's single-path offsets. The public methods dispatch on the
// entity's kind, and the kind operations call back into the path-level methods here. The click
// variants first find the side or distance, then call the same entry points without emptying the
// collection. A negative distance means the left of the entity's direction, or shrinking for a
// whole region.
constexpr double kPi = std::numbers::pi;
// The library's tolerances while a polyline path is offset.
constexpr double kOffsetPointFactor = 10.0;
constexpr double kOffsetBaseTolerance = 1e-6;
// Base tolerances tried, in order, once the repaired copies found nothing.
constexpr double kRetryBaseTolerances[] = {1e-7, 1e-8, 1e-5};
// Arc bulges next to straight pieces are softened within this angle.
constexpr double kSoftenArcAngle = 0.016;
// Short flat arcs of an offset loop come back as straight segments.
constexpr double kFlatArcLength = 0.5;
constexpr double kFlatArcSweep = 0.1;

struct ChainListDeleter {
    void operator()(PathList* list) const { path_list_free(list, path_chain_free); }
};
using ChainListPtr = std::unique_ptr<PathList, ChainListDeleter>;

struct PathListDeleter {
    void operator()(PathList* list) const { path_list_free(list, path_free); }
};
using PathsPtr = std::unique_ptr<PathList, PathListDeleter>;

// A missing list counts as empty because OffsetLoops returns null when no chain could be built,
// and both cases must lead to the next retry.
bool IsEmpty(const PathList* list)
{
    return !list || list->count == 0;
}

// The offset loops of a polyline path at the current tolerances.
ChainListPtr OffsetLoops(const PathObj* p, double d)
{
    // Held as runs: an offset the winding decides reads them in place.
    PathChain* chain = path_chain_from_polyline(nullptr, p, PathRuns::Keep);
    if (!chain)
        return nullptr;
    ChainListPtr out(path_chain_offset(chain, d, nullptr, nullptr, nullptr));
    // The chain is just the input of the offset, so it is freed here whether or not loops were
    // found.
    path_chain_free(chain);
    return out;
}

std::vector<PathVertex> VerticesOf(CCurve& c)
{
    return PolylineVertexList(c.GetPath(1));
}

// The comparison is exact on purpose: it has to tell whether a repair changed anything at all, not
// whether two outlines look alike.
bool SameVertices(const std::vector<PathVertex>& a, const std::vector<PathVertex>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].bulge != b[i].bulge)
            return false;
    return true;
}

// A polyline entity holding a copy of the path.
std::unique_ptr<CCurve> PolylineCopy(const PathObj* p)
{
    // The path is cloned so that the repairs made on this entity leave the caller's path as it
    // was.
    auto c = std::make_unique<CCurve>(-1);
    c->SetPath(path_clone(p), false, CurveKind::Polyline);
    return c;
}

// Appends a polyline path's segments to the target, starting it when it is empty.
void AppendSegments(CCurve& target, const PathObj* p, bool& begun)
{
    CCurve scratch(-1);
    std::vector<CSegment> segments;
    // A path without segments leaves both target and begun untouched, which is how callers learn
    // that nothing was appended.
    if (!scratch.GetSegments(segments, true, const_cast<PathObj*>(p)) || segments.empty())
        return;
    // The first path to contribute sets the start point; later ones add their segments straight
    // on.
    if (!begun) {
        target.BeginPolyline(segments.front().sx, segments.front().sy);
        begun = true;
    }
    for (const CSegment& s : segments)
        target.AddSegment(s);
}

// The arc edge from its start to its end in edge direction.
void AppendArcEdge(CCurve& target, const PathEdge* edge, bool& begun)
{
    PathPoint centre{}, s{}, e{}, tangent{};
    double r = 0.0;
    if (!path_arc_data(edge->path, &centre, &r, nullptr, nullptr, nullptr) || !path_edge_start_point(edge, &s) ||
        !path_edge_end_point(edge, &e) || !path_edge_start_tangent(edge, &tangent))
        return;
    // The sign of the cross product of radius and travel direction gives the turn. With centre
    // (0,0), start (1,0) and tangent (0,1) it is 1 * 1 - 0 * 0 = 1, so the edge runs
    // counter-clockwise.
    const bool ccw = (s.x - centre.x) * tangent.y - (s.y - centre.y) * tangent.x > 0.0;
    const double a0 = std::atan2(s.y - centre.y, s.x - centre.x);
    const double a1 = std::atan2(e.y - centre.y, e.x - centre.x);
    double sweep = 0.0;
    // A full circle starts and ends at one point, so rounding in the two angles could yield a
    // sweep near zero instead of a whole turn. The closed test keeps a tiny open arc out of this
    // branch.
    if (path_point_dist(s, e) <= path_tol_point() && path_edge_is_closed(edge)) {
        sweep = ccw ? 2.0 * kPi : -2.0 * kPi;
    } else {
        // The size of the turn is taken in travel direction, brought into the range above 0 up to
        // 2 pi, and given its sign last. Counter-clockwise from 3pi/4 to -3pi/4 gives -3pi/2, then
        // +2pi, so pi/2; clockwise from 0 to -pi/2 gives pi/2, then -pi/2.
        sweep = ccw ? a1 - a0 : a0 - a1;
        while (sweep <= 0.0)
            sweep += 2.0 * kPi;
        while (sweep > 2.0 * kPi)
            sweep -= 2.0 * kPi;
        if (!ccw)
            sweep = -sweep;
    }
    if (!begun) {
        target.BeginPolyline(s.x, s.y);
        begun = true;
    }
    // Both limits must hold. Radius 2 with sweep 0.09 is 0.18 long and becomes a straight segment;
    // radius 10 with the same sweep is 0.9 long and stays an arc.
    if (std::fabs(r * sweep) < kFlatArcLength && std::fabs(sweep) < kFlatArcSweep) {
        target.AddPoint(e.x, e.y);
        return;
    }
    if (std::fabs(sweep) <= kModelGeomTolerance)
        return;
    if (std::fabs(sweep) > kPi) {
        // Three points cannot tell a near-full turn; go in two halves.
        const double am = a0 + sweep / 2.0;
        // The halves meet at the arc's middle: from angle 0 with sweep 3pi/2 that is 3pi/4, and
        // each half turns 3pi/4, below the limit of pi. The second half ends at the edge's own end
        // point, not a computed one, so rounding opens no gap to the next edge.
        const double mx = centre.x + r * std::cos(am), my = centre.y + r * std::sin(am);
        target.AddArcToPoint(centre.x, centre.y, r, a0, sweep / 2.0, 0, mx, my);
        target.AddArcToPoint(centre.x, centre.y, r, am, sweep / 2.0, 0, e.x, e.y);
        return;
    }
    target.AddArcToPoint(centre.x, centre.y, r, a0, sweep, 0, e.x, e.y);
}

// A new polyline of the collection from a piece path; removed again when it stays empty.
bool AddPiecePolyline(CQVKCurves& result, const PathObj* piece)
{
    CCurve* e = result.AddNewCurve(nullptr);
    bool begun = false;
    AppendSegments(*e, piece, begun);
    if (!begun) {
        // Removal takes the last entity, so nothing else may be added to the collection between
        // AddNewCurve and this call.
        result.RemoveLastCurve();
        return false;
    }
    return true;
}

// The left flag has a meaning only when nearest is set; callers test nearest first.
struct Side {
    std::optional<PathPointAngle> nearest;
    bool left = false;
};

// Where the click lies against the entity's direction at its nearest point.
Side SideOfClick(CCurve& c, const CPoint2D& click)
{
    Side side;
    side.nearest = ProjectPointWithTangent(c, click.x, click.y);
    if (!side.nearest)
        return side;
    // The angle runs from the entity's direction to the click and must be normalized before its
    // sign is read. Direction 3pi/4 and a click at -3pi/4 give -3pi/2, which becomes pi/2: left. A
    // click straight ahead or behind, at 0 or pi, counts as right.
    double a = std::atan2(click.y - side.nearest->y, click.x - side.nearest->x) - side.nearest->angle;
    NormalizeAngleInRange(a, -kPi, kPi);
    side.left = a > 0.0 && a < kPi;
    return side;
}

// One edge appended to the target (started by it when nothing is begun):
// a line to its end, an arc as an arc (a short flat one as its chord), a
// polyline by its segments, a corner not at all, another curve as its
// polyline approximation.
void AppendEdge(CCurve& target, const PathEdge* edge, bool& begun)
{
    switch (edge->path->kind) {
    case PATH_LINE: {
        PathPoint s{}, e{};
        if (!path_edge_start_point(edge, &s) || !path_edge_end_point(edge, &e))
            break;
        if (!begun) {
            target.BeginPolyline(s.x, s.y);
            begun = true;
        }
        target.AddPoint(e.x, e.y);
        break;
    }
    case PATH_ARC: AppendArcEdge(target, edge, begun); break;
    case PATH_CORNER: break;
    case PATH_POLYLINE: {
        // A run used against its stored direction is reversed into an owned copy, since
        // AppendSegments adds segments in path order; otherwise the edge's path is read in place.
        PathObjPtr own(edge->direction < 0 ? ReversedPolylinePath(edge->path) : nullptr);
        AppendSegments(target, own ? own.get() : edge->path, begun);
        break;
    }
    default: {
        // Curved edges of other kinds come back as their polyline approximation.
        PathObjPtr flat(PathToPolylinePath(edge->path, ModelLengthTolerance()));
        // The approximation follows the path's own direction, not the edge's. The reversed copy is
        // built before reset frees the old one.
        if (flat && edge->direction < 0)
            flat.reset(ReversedPolylinePath(flat.get()));
        if (flat)
            AppendSegments(target, flat.get(), begun);
        break;
    }
    }
}

}  // namespace

// Returns true even when the loop is null or gave no usable edge, so callers must look at the
// target's path to learn whether anything was built. The target is expected to be empty at the
// start.
bool CCurve::FromPathLoop(const PathChain* loop, CCurve& target, LoopRuns runs)
{
    bool begun = false;
    for (PathNode* n = loop ? path_list_first(loop->edges) : nullptr; n; n = n->next) {
        const auto* edge = static_cast<const PathEdge*>(n->data);
        if (!path_edge_usable(edge))
            continue;
        if (edge->path->kind == PATH_POLYLINE && runs == LoopRuns::AsEdges) {
            // Each segment of the run passes through AppendEdge as an edge of its own, so an arc
            // inside a run meets the same flat-arc rule as a single arc edge.
            path_run_for_each_segment(edge, false, [&](PathSegmentEdge& segment) {
                AppendEdge(target, segment.edge(), begun);
                return true;
            });
            continue;
        }
        AppendEdge(target, edge, begun);
    }
    // Once something has begun, loop cannot be null, which makes reading its closed flag valid.
    // Closing comes before the duplicate removal, so vertices brought together by moving the end
    // are still merged.
    if (begun) {
        if (loop->closed && !target.IsClosed())
            CloseByMovingEnd(target, 1);
        RemoveDuplicateVertices(target, kModelGeomTolerance);
    }
    return true;
}

// Works in stages, each run only while no loop has been found: the path as it is, three repaired
// copies, then the original path at other base tolerances. Every repair starts from a fresh copy,
// so repairs do not add up.
bool CCurve::OffsetIntoCollection(CQVKCurves& result, double distance, const PathObj* p)
{
    if (!p || p->kind != PATH_POLYLINE || path_vertex_count(p) < 2)
        return false;
    const double tol = ModelLengthTolerance();
    // Both extents must be below the tolerance, so a horizontal or vertical line still passes
    // while a path shrunk to a point is refused.
    if (p->box.xmax - p->box.xmin < tol && p->box.ymax - p->box.ymin < tol)
        return false;
    // Stays in force until the method returns, so the loops are also converted back to entities
    // under the offset's tolerances.
    PathToleranceScope scope(kOffsetPointFactor, kOffsetBaseTolerance);
    ChainListPtr loops = OffsetLoops(p, distance);
    if (IsEmpty(loops.get())) {
        auto copy = PolylineCopy(p);
        if (RemoveCollinearVertices(*copy, tol))
            loops = OffsetLoops(copy->GetPath(1), distance);
    }
    if (IsEmpty(loops.get())) {
        auto copy = PolylineCopy(p);
        // The vertices are compared before and after because an unchanged copy would just repeat
        // the offset that already found nothing.
        const auto before = VerticesOf(*copy);
        RemoveSpikes(*copy);
        if (!SameVertices(before, VerticesOf(*copy)))
            loops = OffsetLoops(copy->GetPath(1), distance);
    }
    if (IsEmpty(loops.get())) {
        auto copy = PolylineCopy(p);
        if (DetuneTangentArcs(*copy, kSoftenArcAngle))
            loops = OffsetLoops(copy->GetPath(1), distance);
    }
    // The check comes before the tolerance is set, so a result from an earlier stage is converted
    // at the tolerance that produced it.
    for (const double base : kRetryBaseTolerances) {
        if (!IsEmpty(loops.get()))
            break;
        path_tol_set(base);
        loops = OffsetLoops(p, distance);
    }
    if (IsEmpty(loops.get()))
        return false;
    for (PathNode* n = path_list_first(loops.get()); n; n = n->next) {
        CCurve* e = result.AddNewCurve(nullptr);
        // FromPathLoop reports success even for an empty loop, so the path test is what drops
        // entities that received nothing.
        if (!FromPathLoop(static_cast<const PathChain*>(n->data), *e, LoopRuns::AsEdges) || !e->GetPath(1))
            result.RemoveLastCurve();
    }
    return true;
}

bool CKindCollectionOps::OffsetByDistance(CCurve& c, CQVKCurves& result, double distance) const
{
    if (!Facts().offsetsDrawnPath)
        return false;
    const int before = result.GetSize();
    if (PathObj* p = c.GetPath(); p && p->kind == PATH_POLYLINE)
        c.OffsetIntoCollection(result, distance, p);
    // OffsetIntoCollection can return true although every loop was dropped again, so success is
    // judged by whether the collection grew.
    return result.GetSize() > before;
}

// With emptyFirst false the results are appended to what the collection already holds, as the
// click variants do.
bool CCurve::OffsetByDistance(CQVKCurves& result, double distance, bool emptyFirst)
{
    if (emptyFirst)
        result.RemoveAllCurves();
    return GetKindCollectionOps(kind).OffsetByDistance(*this, result, distance);
}

// Joins all pieces into one entity, created at the first piece and removed again if no piece gave
// a segment. Returns true for a usable path even when nothing was added, unlike the full offset by
// distance.
bool CCurve::OffsetPathPieces(CQVKCurves& result, double distance, const PathObj* p)
{
    if (!p || (p->kind == PATH_POLYLINE && path_vertex_count(p) < 2))
        return false;
    PathsPtr pieces(path_list_new());
    path_offset(p, distance, pieces.get());
    CCurve* e = nullptr;
    bool begun = false;
    for (PathNode* n = path_list_first(pieces.get()); n; n = n->next) {
        const auto* piece = static_cast<const PathObj*>(n->data);
        if (!e)
            e = result.AddNewCurve(nullptr);
        if (piece->kind == PATH_POLYLINE) {
            AppendSegments(*e, piece, begun);
        } else {
            PathObjPtr flat(PathToPolylinePath(piece, ModelLengthTolerance()));
            if (flat)
                AppendSegments(*e, flat.get(), begun);
        }
    }
    if (e && !begun)
        result.RemoveLastCurve();
    return true;
}

bool CKindCollectionOps::OffsetPiecesByDistance(CCurve& c, CQVKCurves& result, double distance) const
{
    if (!Facts().offsetsDrawnPath)
        return false;
    return c.OffsetPathPieces(result, distance, c.GetPath());
}

bool CCurve::OffsetPiecesByDistance(CQVKCurves& result, double distance, bool emptyFirst)
{
    if (emptyFirst)
        result.RemoveAllCurves();
    return GetKindCollectionOps(kind).OffsetPiecesByDistance(*this, result, distance);
}

// Keeps just the first piece the library returns, and returns true even when there was none; the
// kind operation compares collection sizes to find out.
bool CCurve::OffsetPathThroughPoint(CQVKCurves& result, const CPoint2D& point, const PathObj* p)
{
    if (!p || (p->kind == PATH_POLYLINE && path_vertex_count(p) < 2))
        return false;
    PathsPtr pieces(path_list_new());
    path_offset_through(p, {point.x, point.y}, pieces.get());
    if (const auto* first = static_cast<const PathObj*>(path_list_first_data(pieces.get())))
        AddPiecePolyline(result, first);
    return true;
}

bool CKindCollectionOps::OffsetThroughPoint(CCurve& c, CQVKCurves& result, const CPoint2D& point) const
{
    if (!Facts().offsetsDrawnPath)
        return false;
    const int before = result.GetSize();
    c.OffsetPathThroughPoint(result, point, c.GetPath());
    return result.GetSize() > before;
}

bool CCurve::OffsetThroughPoint(CQVKCurves& result, const CPoint2D& point, bool emptyFirst)
{
    if (emptyFirst)
        result.RemoveAllCurves();
    return GetKindCollectionOps(kind).OffsetThroughPoint(*this, result, point);
}

bool CCurve::OffsetToClickSide(CQVKCurves& result, double distance, const CPoint2D& click, bool full)
{
    // A region is offset as a whole, so inside or outside decides, not the direction of its
    // outline: a click inside with distance 5 passes -5 and shrinks it, one outside passes 5 and
    // grows it.
    if (kind == CurveKind::Region && full)
        return OffsetRegion(result, ContainsPoint(*this, click) ? -distance : distance);
    const Side side = SideOfClick(*this, click);
    if (!side.nearest)
        return false;
    // For a line drawn towards +x, a click above it lies left, so distance 5 becomes -5.
    const double d = side.left ? -distance : distance;
    return full ? OffsetByDistance(result, d, false) : OffsetPiecesByDistance(result, d, false);
}

bool CCurve::OffsetToClickPoint(CQVKCurves& result, const CPoint2D& click, bool full)
{
    if (!full)
        return OffsetThroughPoint(result, click, false);
    const Side side = SideOfClick(*this, click);
    if (!side.nearest)
        return false;
    // The distance comes from the click itself: 3 across and 4 up from the nearest point gives 5,
    // with the side supplying the sign.
    const double d = std::hypot(click.x - side.nearest->x, click.y - side.nearest->y);
    return OffsetByDistance(result, side.left ? -d : d, false);
}

// Fills two curves with the parallels of one segment. The segment index matters for polylines
// alone; lines and circles ignore it. Both outputs are cleared before any check, so a false return
// leaves no earlier path in them.
bool CCurve::OffsetSegmentBothSides(CCurve& left, CCurve& right, int segment, double distance)
{
    left.Clear(false, false);
    right.Clear(false, false);
    const auto parallels = [&](const CPoint2D& s, const CPoint2D& e) {
        // A segment with no length has no direction, and the division by len below would break
        // down.
        if (std::fabs(e.x - s.x) <= kModelGeomTolerance && std::fabs(e.y - s.y) <= kModelGeomTolerance)
            return false;
        const double len = std::hypot(e.x - s.x, e.y - s.y);
        // The segment's direction turned a quarter counter-clockwise and scaled to the distance.
        // From (0,0) to (10,0) with distance 2 it is (0,2), so left runs at y = 2 and right at y =
        // -2.
        const double nx = -(e.y - s.y) / len * distance, ny = (e.x - s.x) / len * distance;
        left.MakeLinePath(CPoint2D(s.x + nx, s.y + ny), CPoint2D(e.x + nx, e.y + ny));
        right.MakeLinePath(CPoint2D(s.x - nx, s.y - ny), CPoint2D(e.x - nx, e.y - ny));
        return true;
    };
    PathObj* p = GetPath(1);
    if (!p)
        return false;
    if (kind == CurveKind::Line) {
        CPoint2D s, e;
        return GetEndPoint(0, s) && GetEndPoint(1, e) && parallels(s, e);
    }
    if (kind == CurveKind::Circle) {
        PathPoint centre{};
        double r = 0.0;
        if (!path_arc_data(p, &centre, &r, nullptr, nullptr, nullptr))
            return false;
        // For circles and arcs, left takes the larger radius and right the smaller. When the
        // distance reaches the radius, right stays cleared and the result is still true, so
        // callers must check right before using it.
        left.MakeCircle(centre.x, centre.y, r + distance);
        if (distance < r)
            right.MakeCircle(centre.x, centre.y, r - distance);
        return true;
    }
    CSegment s;
    if (p->kind != PATH_POLYLINE || !GetSegment(s, segment, true, p))
        return false;
    if (!s.arc)
        return parallels(CPoint2D(s.sx, s.sy), CPoint2D(s.ex, s.ey));
    // Both arcs keep the segment's centre, start angle, sweep and direction; the radius alone
    // changes, by the distance outwards and inwards.
    left.SetArcPathFwd(s.cx, s.cy, s.radius + distance, s.startAngle, s.sweep, s.direction);
    // An arc cannot shrink through its centre.
    if (s.radius - distance > kModelGeomTolerance)
        right.SetArcPathFwd(s.cx, s.cy, s.radius - distance, s.startAngle, s.sweep, s.direction);
    return true;
}
