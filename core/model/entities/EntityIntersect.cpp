/*
 * Finds the points where two entities meet and where one path crosses itself. GetIntersections
 * picks a path for each entity, in general mode possibly a replacement built in a scratch entity,
 * and hands pairs of paths to CollectPathIntersections, which appends the hits to the caller's
 * list. Self-crossings come from PathSelfCrossings, which drops the closing of a closed path;
 * FindCurveSelfIntersections filters them further by a margin and adds the segment of each pass.
 */
#include "core/model/entities/EntityIntersect.h"

#include "core/model/entities/CCurve.h"
#include "core/model/base/ProgramVariant.h"
#include "core/model/entities/EntityGeometryOps.h"

#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/intersect/PathIntersect.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// Path kinds the intersection routines know; anything else is a damaged record.
constexpr int32_t kHighestPathKind = 7;
// The extension of a polyline in general mode, as a multiple of its length.
constexpr double kGeneralExtensionFactor = 10.0;

// Judges the low byte alone, as a signed number: 0xff reads as -1 and is refused, and higher bits
// play no part.
bool IsKnownPathKind(const PathObj* p)
{
    const auto k = static_cast<int8_t>(p->kind & 0xff);
    return k >= 0 && k <= kHighestPathKind;
}

// The path e takes part with; in general mode an arc becomes its circular-arc
// path and a polyline its lengthened copy, held by the scratch entity.
PathObj* PathForMode(CCurve& e, CCurve& scratch, IntersectMode mode)
{
    // The path returned may belong to either entity, so both e and scratch have to outlive its
    // use.
    PathObj* p = e.GetPath();
    // In TessaroTools a construction line meets others only between its two defining points.
    if (IsTessaroTools() && e.GetKind() == CurveKind::ConstructionLine)
        p = e.GetPath(1);
    if (mode != IntersectMode::General)
        return p;
    if (e.GetKind() == CurveKind::Arc) {
        CSegment seg;
        if (e.GetSegment(seg, 0, true) && seg.arc) {
            scratch.SetArcPathFwd(seg.cx, seg.cy, seg.radius, seg.startAngle, seg.sweep, seg.direction);
            if (scratch.GetPath(1))
                return scratch.GetPath(1);
        }
    } else if (e.GetKind() == CurveKind::Polyline) {
        if (MakeExtendedPolyline(scratch, e, -1.0))
            return scratch.GetPath(1);
    }
    // General mode also ends here for an arc or polyline whose replacement could not be made; it
    // then takes part with its plain path.
    return p;
}
}  // namespace

void CollectPathIntersections(const PathObj* a, const PathObj* b, CPointList& out, IntersectMode mode)
{
    if (!a || !b || !IsKnownPathKind(a) || !IsKnownPathKind(b))
        return;
    // The test compares addresses, so two separate paths of equal shape still go through the
    // ordinary intersection below.
    if (a == b && mode == IntersectMode::Plain) {
        for (const PathHit& hit : PathSelfCrossings(a))
            out.AddPoint(hit.point.x, hit.point.y, 1);
        return;
    }
    PathHitListPtr hits = path_hit_list_new();
    if (!hits)
        return;
    const int32_t n =
        mode == IntersectMode::General ? path_intersect_general(a, b, hits.get()) : path_intersect(a, b, hits.get());
    if (n == 0)
        return;
    for (PathNode* node = path_list_first(hits.get()); node; node = path_node_next(node)) {
        const auto* hit = path_node_data_as<PathHit>(node);
        if (hit)
            out.AddPoint(hit->point.x, hit->point.y, 1);
    }
}

void GetIntersections(CCurve& e, CCurve& f, CPointList& out, IntersectMode mode)
{
    // Each entity needs its own scratch, because both replacement paths are in use at once. They
    // are declared here so that they live until the last intersection is done.
    CCurve scratchE(-1);
    CCurve scratchF(-1);
    PathObj* a = PathForMode(e, scratchE, mode);
    PathObj* b = PathForMode(f, scratchF, mode);
    CollectPathIntersections(a, b, out, mode);
    // Inner boundaries go in with their own paths, without PathForMode, but against the other
    // entity's path as chosen for the mode.
    for (PathObj* inner : GetSubContourPaths(e))
        CollectPathIntersections(inner, b, out, mode);
    for (PathObj* inner : GetSubContourPaths(f))
        CollectPathIntersections(a, inner, out, mode);
}

// Target must not be the source itself, since it is cleared before the source is read.
bool MakeExtendedPolyline(CCurve& target, CCurve& source, double extension)
{
    target.Clear(false, false);
    PathObj* p = source.GetPath();
    if (!p || p->kind != PATH_POLYLINE)
        return false;
    // A polyline from (0, 0) over (3, 0) to (3, 4) has length 7, so each end grows by 70: the new
    // ends are (-70, 0) and (3, 74).
    if (extension < 0.0)
        extension = kGeneralExtensionFactor * GetMeasure(source);
    std::vector<CSegment> segs;
    if (!source.GetSegments(segs, true, p))
        return false;
    CPoint2D p0;
    CPoint2D p1;
    double a0 = 0.0;
    double a1 = 0.0;
    if (!source.GetEndPoint(0, p0, p) || !source.GetEndAngle(0, a0, p))
        return false;
    if (!source.GetEndPoint(1, p1, p) || !source.GetEndAngle(1, a1, p))
        return false;
    // Both end angles point along the direction of travel, hence the step back by minus at the
    // start and onward by plus at the end.
    CSegment head;
    head.sx = p0.x - extension * std::cos(a0);
    head.sy = p0.y - extension * std::sin(a0);
    head.ex = p0.x;
    head.ey = p0.y;
    CSegment tail;
    tail.sx = p1.x;
    tail.sy = p1.y;
    tail.ex = p1.x + extension * std::cos(a1);
    tail.ey = p1.y + extension * std::sin(a1);
    // The pieces are added in path order, each starting where the one before it ends, so the head
    // must come first and the tail last.
    target.BeginPolyline(head.sx, head.sy);
    target.AddSegment(head);
    for (const CSegment& s : segs)
        target.AddSegment(s);
    target.AddSegment(tail);
    return target.GetPath(1) != nullptr;
}

// Hits are copied by value into the result, so they stay valid after the library's hit list is
// released on return.
std::vector<PathHit> PathSelfCrossings(const PathObj* path)
{
    std::vector<PathHit> out;
    PathHitListPtr hits = path_hit_list_new();
    if (!path || !hits || path_self_intersect(path, hits.get()) <= 0)
        return out;
    const bool closed = path_is_closed(path);
    const double w = path_tol_base();
    const auto atStart = [&](const PathParam& q) { return std::fabs(q.t - path->start.t) <= w; };
    const auto atEnd = [&](const PathParam& q) { return std::fabs(q.t - path->end.t) <= w; };
    for (PathNode* node = path_list_first(hits.get()); node; node = path_node_next(node)) {
        const auto* hit = path_node_data_as<PathHit>(node);
        if (!hit)
            continue;
        // Either pass may be the one at the start, so both orders are tested. On a closed path
        // with parameters 0 to 4, a hit at 0 and 4 is dropped, while one at 0 and 2 is a real
        // crossing and stays.
        if (closed && ((atStart(hit->p1) && atEnd(hit->p2)) || (atEnd(hit->p1) && atStart(hit->p2))))
            continue;
        out.push_back(*hit);
    }
    return out;
}

std::vector<SelfCrossing> FindCurveSelfIntersections(CCurve& entity, double margin)
{
    using namespace CurveKind;
    std::vector<SelfCrossing> out;
    const int16_t k = entity.GetKind();
    if (k == Circle || k == Ellipse || k == SmartShape || k == Region)
        return out;
    PathObj* p = entity.GetPath();
    if (!p)
        return out;
    // Either end will do for each pass, on open paths too. With parameters 0 to 4 and a margin of
    // 0.01, passes at 0.005 and 3.995 are left out, but 0.005 and 2 are kept.
    const auto nearEnd = [&](const PathParam& q) {
        return std::fabs(q.t - p->start.t) <= margin || std::fabs(q.t - p->end.t) <= margin;
    };
    const auto segmentOf = [&](const PathParam& q) {
        if (p->kind != PATH_POLYLINE)
            return q.span;
        // The end of the last segment belongs to it, not to one past it.
        const int32_t last = static_cast<int32_t>(p->end.t) - 1;
        // With an end parameter of 4, a pass at 4 is clamped to segment 3, while a pass at 2
        // counts to segment 2, which starts there. The inner max keeps the upper bound from
        // falling below 0, which std::clamp does not allow.
        return std::clamp(static_cast<int32_t>(std::floor(q.t)), 0, std::max(last, 0));
    };
    for (const PathHit& hit : PathSelfCrossings(p)) {
        // The meeting of the path's own two ends is its closing, not a crossing.
        if (nearEnd(hit.p1) && nearEnd(hit.p2))
            continue;
        // The two records of a crossing are pushed together, so entries 2k and 2k + 1 belong to
        // the same one.
        out.push_back({segmentOf(hit.p1), hit.p1});
        out.push_back({segmentOf(hit.p2), hit.p2});
    }
    return out;
}
