/*
 * Edits, measures, draws and snaps polylines made of straight and arc pieces. Edits mostly read
 * the path into a list of segments or vertices, change the list, build a new path from it and hand
 * that to the curve. Where c.path is replaced directly the old path object is released, so earlier
 * pointers to it are dead, and UpdatePathBox must follow to bring the extents in line. Whether the
 * curve is closed decides which end operations apply, and many queries simply forward to helpers
 * shared with other kinds.
 */
#include "core/model/kinds/polyline/PolylineKind.h"

#include "core/geometry/3d/C3DPolylineObject.h"
#include "core/geometry/CSnapCandidateList.h"
#include "core/geometry/PointDistance.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"
#include "core/geometry/path/curve/PathArea.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathFlatten.h"
#include "core/geometry/path/curve/PathPolyWalk.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "core/geometry/path/intersect/PathIntersect.h"
#include "core/geometry/path/offset/PathOffset.h"
#include "core/geometry/path/region/PathContain.h"
#include "core/model/base/ModelIO.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/base/ProgramVariant.h"
#include "core/model/collection/CollectionKindAnswers.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveGripsInternal.h"
#include "core/model/entities/CCurveRecords.h"
#include "core/model/entities/CCurveTransformInternal.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/CFramedPicture.h"
#include "core/model/entities/CPrimitiveList.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityCollector.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityDisplay.h"
#include "core/model/entities/EntityDrawHelpers.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityFaces.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "core/model/entities/EntityPlacedSymbol.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/entities/EntitySnap.h"
#include "core/model/entities/KindOps.h"
#include "core/model/entities/KindOpsSnap.h"
#include "core/model/entities/SmartGuides.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/entities/VertexEdit.h"
#include "core/model/parts/PartsKindAnswers.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/styles/CLinePattern.h"
#include "core/settings/COpzioni.h"
#include "platform/base/Reporter.h"

#include <GL/glu.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <initializer_list>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

// A full turn in radians; LengthenBy uses it to cap an arc at one whole circle.
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Distances start from this when looking for the nearest candidate.
constexpr double kFarAway = 1e30;

// The point at distance d along the path's segments from its start.
std::optional<PathPoint> PointAtDistance(const std::vector<CSegment>& segs, double d)
{
    // Length of the segments already passed. With lengths 3 and 4 and d = 5, the first is skipped
    // and the answer lies 2 into the second.
    double walked = 0.0;
    for (const CSegment& s : segs) {
        const double len = s.Length();
        // A distance that falls exactly on a joint belongs to the earlier segment, and a negative
        // one is clamped to the start of the first.
        if (d <= walked + len) {
            double x = 0.0, y = 0.0;
            const double local = std::max(0.0, d - walked);
            // A segment this short has no usable direction, so its end stands for all of it.
            if (len < kModelGeomTolerance)
                return PathPoint{s.ex, s.ey};
            CSegment seg = s;
            // The start angle is derived again from the start point, on a copy, so the walk along
            // the arc begins where the segment does.
            if (seg.arc)
                seg.startAngle = AngleOf(s.cx, s.cy, s.sx, s.sy);
            if (seg.PointAtDistance(local, x, y))
                return PathPoint{x, y};
            return PathPoint{s.ex, s.ey};
        }
        walked += len;
    }
    // The distance is beyond the end of the path, or there are no segments.
    return std::nullopt;
}

// The point goes into segment i; an arc is split at the point's angle about
// its centre, so both halves stay on its circle when the point lies on it.
void InsertIntoSegment(CCurve& c, PathObj* p, const CPoint2D& point, int i)
{
    // Read before the insertion, which changes what segment i is.
    CSegment seg;
    const bool arc = c.GetSegment(seg, i, true, p) && seg.arc;
    c.InsertVertex(point, i, 0, p);
    if (!arc)
        return;
    // Angle from the arc's start to the point, brought to the same sign as the sweep. For a
    // clockwise arc from 0, a point at 270 degrees gives -90, not 270.
    double a = std::atan2(point.y - seg.cy, point.x - seg.cx) - std::atan2(seg.sy - seg.cy, seg.sx - seg.cx);
    if (seg.sweep > 0.0)
        NormalizeAngleInRange(a, 0.0, 2.0 * std::numbers::pi);
    else
        NormalizeAngleInRange(a, -2.0 * std::numbers::pi, 0.0);
    // Read again after the insertion: vertex i now starts the first half and i + 1, the new
    // vertex, the second.
    std::vector<PathVertex> v = PolylineVertexList(c.GetPath(1));
    const auto k = static_cast<std::size_t>(i);
    // A point beyond the arc's sweep cannot divide it; the inserted vertex stays, but the bulges
    // are not recomputed.
    if (k + 1 >= v.size() || std::fabs(a) > std::fabs(seg.sweep))
        return;
    // A bulge is the tangent of a quarter of the sweep. A half circle split in the middle gives
    // both halves tan(pi/8), about 0.414, and the two sweeps add up to the old one.
    v[k].bulge = std::tan(a / 4.0);
    v[k + 1].bulge = std::tan((seg.sweep - a) / 4.0);
    c.path.reset(PolylinePathOf(v));
    c.UpdatePathBox();
}

bool InsertIntoPolyline(CCurve& c, const CPoint2D& point)
{
    PathObj* p = c.GetPath(1);
    if (!p || p->kind != PATH_POLYLINE)
        return false;
    int span = 0;
    double t = 0.0;
    const bool projected = c.ProjectPoint(span, t, point.x, point.y, nullptr, p);
    // The position along the path: segment index plus fraction.
    const double position = t;
    const std::vector<PathVertex> v = PolylineVertexList(p);
    if (v.empty())
        return false;
    const bool open = !c.IsClosed();
    const CPoint2D start(v.front().x, v.front().y), end(v.back().x, v.back().y);
    // Stays far away unless a foot on a segment is found, so a missing projection cannot win as
    // the nearest choice.
    double ds = kFarAway;
    bool segment = projected;
    if (projected && OnVertex(position)) {
        // A click on a vertex splits nothing. A click elsewhere whose foot
        // falls on a vertex has no segment to go into; an open path's ends
        // may still take it.
        double x = 0.0, y = 0.0;
        PathParam param{};
        param.span = span;
        param.t = t;
        // Within tolerance of the vertex, or when the vertex cannot be evaluated, nothing is
        // inserted.
        if (!c.GetPointAtParam(param, x, y, p) || PointDistance(point, CPoint2D(x, y)) < ModelLengthTolerance())
            return false;
        segment = false;
    }
    if (segment) {
        double x = 0.0, y = 0.0;
        PathParam param{};
        param.span = span;
        param.t = t;
        if (c.GetPointAtParam(param, x, y, p))
            ds = PointDistance(point, CPoint2D(x, y));
    }
    // The whole part of the position is the segment index, so 2.25 means segment 2. The open flag
    // and the two end points let the choice fall on an end instead.
    const auto choice = ChooseInsertion(segment, ds, static_cast<int>(std::floor(position)), open, point, start, end);
    if (!choice)
        return false;
    switch (choice->where) {
    case InsertChoice::Where::Segment: InsertIntoSegment(c, p, point, choice->segment); break;
    // Index -1 puts the vertex before the first one, while the last index puts it after the last:
    // 3 for a path of four vertices.
    case InsertChoice::Where::Start: c.InsertVertex(point, -1, 0, p); break;
    case InsertChoice::Where::End: c.InsertVertex(point, static_cast<int>(v.size()) - 1, 0, p); break;
    }
    return true;
}

}  // namespace

PathObjPtr CPolylineKindOps::TangentTarget(CCurve& c, PathObj*, int segment, double reach) const
{
    return PickedPieceExtended(c, segment, reach);
}

bool CPolylineKindOps::IsOpenPath(CCurve& c) const
{
    return !c.IsClosed();
}

// Tries to shorten first: a point lying on the path cuts it there. Otherwise the end segment is
// changed so that it reaches the point's distance, or its angle on the circle for an arc, and the
// whole path is rebuilt.
bool CPolylineKindOps::MoveEndTo(CCurve& c, const CPoint2D& point, bool atEnd) const
{
    std::vector<CSegment> segs;
    if (!c.GetSegments(segs, true) || segs.empty())
        return false;
    int segment = 0;
    double t = 0.0;
    if (c.ProjectPoint(segment, t, point.x, point.y)) {
        PathPoint foot{};
        // A projection nearly always yields some foot, so the distance decides whether the point
        // is really on the path.
        if (path_point_at_param(c.GetPath(), PathParam{t, segment}, &foot) &&
            std::hypot(foot.x - point.x, foot.y - point.y) < ModelLengthTolerance()) {
            const PathParam at{t, segment};
            // Once the point is on the path the trim's result is final; a failed trim does not go
            // on to the extension below.
            if (!(atEnd ? TrimEndTo(c, at) : TrimStartTo(c, at)))
                return false;
            return true;
        }
    }
    if (atEnd) {
        CSegment& last = segs.back();
        if (last.arc) {
            // The point is brought onto the arc's circle, and the sweep is measured anew from the
            // fixed start, turning the same way as before.
            const CPoint2D to = OnCircle(last, point);
            last.sweep = SweepTowards(last.startAngle, AngleFrom(last.cx, last.cy, to), last.sweep >= 0.0);
            last.ex = to.x;
            last.ey = to.y;
        } else {
            const double len = std::hypot(last.ex - last.sx, last.ey - last.sy);
            if (len < kModelGeomTolerance)
                return false;
            // The distance from the segment's start is laid off along its own direction, so a
            // point off the line is not projected. For (0,0) to (4,0) and the point (3,4), d is 5
            // and the added piece runs from (4,0) to (5,0).
            const double d = std::hypot(point.x - last.sx, point.y - last.sy);
            CSegment extra;
            extra.sx = last.ex;
            extra.sy = last.ey;
            extra.ex = last.sx + (last.ex - last.sx) / len * d;
            extra.ey = last.sy + (last.ey - last.sy) / len * d;
            segs.push_back(extra);
        }
    } else {
        CSegment& first = segs.front();
        if (first.arc) {
            const CPoint2D from = OnCircle(first, point);
            // Mirror of the other end: the arc's end stays fixed and the start moves, so the sweep
            // runs from the new start to aE.
            const double aE = AngleFrom(first.cx, first.cy, CPoint2D(first.ex, first.ey));
            first.sweep = SweepTowards(AngleFrom(first.cx, first.cy, from), aE, first.sweep >= 0.0);
            first.sx = from.x;
            first.sy = from.y;
        } else {
            const double len = std::hypot(first.ex - first.sx, first.ey - first.sy);
            if (len < kModelGeomTolerance)
                return false;
            // Measured from the segment's fixed end. For (0,0) to (4,0) and the point (-2,0), d is
            // 6 and the start goes to 4 - 6 = -2.
            const double d = std::hypot(point.x - first.ex, point.y - first.ey);
            first.sx = first.ex + (first.sx - first.ex) / len * d;
            first.sy = first.ey + (first.sy - first.ey) / len * d;
        }
    }
    PathObj* rebuilt = PolylineFromSegments(segs);
    // Until here only the local list was changed, so a failed build leaves the curve as it was.
    if (!rebuilt)
        return false;
    c.SetPath(rebuilt, false, CurveKind::Polyline);
    return true;
}

// The First family moves a vertex to the target; any other moves a segment, which also needs the
// offset dx, dy.
void CPolylineKindOps::MoveGrip(CCurve& c, CCurve&, const GripMove& m) const
{
    if (m.family == GripFamily::First)
        MovePolylineGripPoint(c, m.to.x, m.to.y, m.index, m.store);
    else
        MovePolylineSegment(c, m.to.x, m.to.y, m.index, m.dx, m.dy, m.store);
}

// A polyline, and a multi-line text's frame: the vertices, then the segment
// middles.
void CPolylineKindOps::AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext*) const
{
    if (family == GripFamily::First)
        AppendPathVertices(c.GetPath(1), list);
    else
        AppendSegmentMidpoints(c, c.GetPath(1), list);
}

bool CPolylineKindOps::CanLengthen(CCurve& c) const
{
    return !c.IsClosed();
}

bool CPolylineKindOps::LengthenBy(CCurve& c, double d, bool atEnd, double, double target) const
{
    std::vector<CSegment> segs;
    if (!c.GetSegments(segs, true, c.GetPath(1)) || segs.empty())
        return false;
    if (d <= 0.0) {
        // Shortening, zero included. The cut is given as a distance from the path's start: with
        // length 10 and d = -3, the start is cut at 3, while for the end the caller passes the
        // remaining length, 7, as target.
        const std::optional<PathPoint> cut = PointAtDistance(segs, atEnd ? target : -d);
        if (!cut || !TrimPolylineAt(c, *cut, atEnd))
            return false;
        return true;
    }
    CSegment seg = atEnd ? segs.back() : segs.front();
    const double len = seg.Length();
    if (len < kModelGeomTolerance)
        return false;
    if (seg.arc) {
        // An arc may grow to a full circle at most; a half circle of radius 1 can take at most pi
        // more.
        if (d + len > kTwoPi * seg.radius)
            return false;
        // The sweep grows in proportion to the length: adding 1 to an arc of length 2 multiplies
        // it by 1.5. At the start of the path the start angle steps back by the gain, so the joint
        // with the next segment stays put.
        const double sweep = seg.sweep * (1.0 + d / len);
        const double start = AngleOf(seg.cx, seg.cy, seg.sx, seg.sy);
        RebuildEndArc(c, seg, atEnd ? static_cast<int>(segs.size()) - 1 : 0, atEnd,
                      atEnd ? start : start - (sweep - seg.sweep), sweep);
        return true;
    }
    const double ux = (seg.ex - seg.sx) / len, uy = (seg.ey - seg.sy) / len;
    if (atEnd) {
        const PathPoint end{seg.sx + (len + d) * ux, seg.sy + (len + d) * uy};
        ReplaceLastSegment(c, seg, 0.0, &end);
    } else {
        // Laid off backwards from the segment's end, which must not move: (0,0) to (4,0) with d =
        // 2 starts at 4 - 6 = -2.
        segs.front().sx = seg.ex - (len + d) * ux;
        segs.front().sy = seg.ey - (len + d) * uy;
        RebuildPolyline(c, segs);
    }
    return true;
}

std::optional<PathPoint> CPolylineKindOps::LengthenToPoint(CCurve& c, double x, double y, bool atEnd, const PathPoint&,
                                                           double, double ext) const
{
    return LengthenEndSegmentToPoint(c, x, y, atEnd, ext);
}

double CPolylineKindOps::Area(CCurve& c) const
{
    return CCurve::GetPathArea(c.GetPath(), true);
}

std::optional<CPoint2D> CPolylineKindOps::Centroid(CCurve& c) const
{
    CPoint2D out;
    if (!CCurve::GetPathCentroid(c.GetPath(), out, nullptr))
        return std::nullopt;
    return out;
}

// The arc segments' points, and the middle of the extents apart.
std::optional<std::vector<CPoint2D>> CPolylineKindOps::SnapPoints(CCurve& c, SnapKind snap,
                                                                  const SnapQuery& query) const
{
    // Quadrants, tangents and centres come from the arc segments; kinds of snap not listed go to
    // the base class.
    switch (snap) {
    case SnapKind::Centre: return ArcCentres(c);
    case SnapKind::ExtentsMiddle: return ExtentsMiddle(c);
    case SnapKind::Quadrant: return ArcQuadrants(c);
    case SnapKind::Tangent: return ArcTangents(c, query.base);
    default: return CKindOps::SnapPoints(c, snap, query);
    }
}

PathObjPtr CPolylineKindOps::RegionOutline(CCurve& c) const
{
    return PathCopy(c, 1);
}

void CPolylineKindOps::ReverseDirection(CCurve& c) const
{
    Reverse(c, c.GetPath(1));
}

// The picked position plays no part: the whole path is reversed and the answer is always true.
bool CPolylineKindOps::ReverseAt(CCurve& c, double, double) const
{
    Reverse(c, c.GetPath(1));
    return true;
}

bool CPolylineKindOps::SetStartPoint(CCurve& c, double x, double y) const
{
    return SetPolylineStartPoint(c, x, y);
}

int CPolylineKindOps::BuildPatternRuns(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, double scale) const
{
    return c.AddPatternedPath(c.path.get(), dc, pattern, scale);
}

void CPolylineKindOps::DrawKindGeometry(CCurve& c, CDrawContext& dc, const CLinePattern*, CPointList& starts) const
{
    DrawMarkedPath(c, dc, starts);
}

// The contour points at this entity instead of copying it, so it must not outlive the curve.
std::vector<CFaceContour> CPolylineKindOps::FaceContours(CCurve& c) const
{
    return {CFaceContour{&c, c.GetPath(1), true, false}};
}

bool CPolylineKindOps::CanTessellate(CCurve& c) const
{
    return c.IsClosed();
}

void CPolylineKindOps::OverlaySpecialPoints(CCurve& c, const PathObj* p) const
{
    // Vertices outnumber segments by one, so five give four middles. The parameter i + 0.5 is the
    // middle of span i, and a single vertex gives none.
    const int32_t n = path_vertex_count(p);
    for (int32_t i = 0; i + 1 < n; ++i) {
        PathPoint mid{};
        if (path_point_at_param(p, PathParam{i + 0.5, i}, &mid))
            c.GripPoints().AddPoint(mid.x, mid.y);
    }
}

void CPolylineKindOps::AddToPrimitiveList(CCurve& curve, CPrimitiveList& list, double dx, double dy, double scale,
                                          double c, double s, const CPoint2D& rotationCentre) const
{
    CCurve::AddPathToPrimitiveList(list, curve.path.get(), dx, dy, scale, c, s, rotationCentre, curve.color, false);
}

void CPolylineKindOps::DrawTransformed(CCurve& curve, CDrawContext& dc, const CPoint2D& position, double scale,
                                       double c, double s) const
{
    DrawPlacedPath(dc, curve.path.get(), position, scale, c, s);
}

std::optional<double> CPolylineKindOps::EndDirection(CCurve& c) const
{
    // Without a segment there is no direction to report.
    if (c.get_num_tratti_curve() < 1)
        return std::nullopt;
    return DrawnPathEndDirection(c);
}

std::optional<CPoint2D> CPolylineKindOps::CenterPoint(CCurve& c, int segment) const
{
    return SegmentArcCentre(c, segment);
}

int CPolylineKindOps::TrimAt(CCurve& c, double x, double y, const PathParam& position, bool start) const
{
    return TrimPolylinePath(c, x, y, position, start);
}

// Counterpart of ClosedOutlineTake: this one offers a copy while the polyline is open, the other
// while it is closed.
ProfileTake CPolylineKindOps::OpenProfileTake(CCurve& c) const
{
    return WhileOpen(c, ProfileTake::Copy);
}

ProfileTake CPolylineKindOps::ClosedOutlineTake(CCurve& c) const
{
    return WhileClosed(c, ProfileTake::Copy);
}

const char* CPolylineKindOps::TracedElementName(CCurve& c) const
{
    return c.IsClosed() ? "Closed Polyline" : "Polyline";
}

void CPolylineKindOps::GripGuides(CCurve& c, int g, GuideWriter& w) const
{
    AddVertexGuides(c, c.GetPath(1), g, w);
}

void CPolylineKindOps::SpecialPointGuides(CCurve& c, int, const CPoint2D& P, GuideWriter& w) const
{
    AddPathFootGuides(c, c.GetPath(1), P, w);
}

bool CPolylineKindOps::InsertVertexNear(CCurve& c, const CPoint2D& point) const
{
    return InsertIntoPolyline(c, point);
}

// Asks for more than one segment, so that at least one is left after the removal.
bool CPolylineKindOps::CanRemoveVertex(CCurve& c) const
{
    return c.GetVertexSegmentCount() > 1;
}

bool CPolylineKindOps::RemoveVertexAt(CCurve& c, int i) const
{
    PathObj* p = c.GetPath(1);
    // The upper bound is inclusive because n segments have n + 1 vertices.
    if (!p || p->kind != PATH_POLYLINE || i < 0 || i > c.GetVertexSegmentCount())
        return false;
    std::vector<PathVertex> v = PolylineVertexList(p);
    // Must be tested before the erase, which takes away one of the two coinciding ends.
    const bool ring = IsClosedRing(v);
    // For a square A B C D A, erasing index 0 leaves B C D A and the last vertex becomes B;
    // erasing the last leaves A B C D and the first becomes D. The overwritten end keeps its own
    // bulge. After the erase, i equals the size exactly when the last vertex went.
    v.erase(v.begin() + i);
    // A closed polyline stays closed whichever end lost its vertex.
    if (ring && i == 0)
        v.back() = PathVertex{v.front().x, v.front().y, v.back().bulge};
    else if (ring && static_cast<std::size_t>(i) == v.size())
        v.front() = PathVertex{v.back().x, v.back().y, v.front().bulge};
    c.path.reset(PolylinePathOf(v));
    c.UpdatePathBox();
    return true;
}
