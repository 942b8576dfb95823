/*
 * Gives the spline kind its behaviour for editing, snapping, drawing, measuring and transforming.
 * The record, CSplineData, holds the points the spline is made from, a closed flag and optional
 * end tangents, while the path is the curve built from it. Edits to the shape change the record or
 * a copy of its points and then rebuild the curve through one of the Make calls or
 * RebuildSplineWith, so that path and record agree. Queries such as area, centroid and drawing
 * read the path, whereas grips, nodes and end or vertex snaps read the record.
 */
#include "core/model/kinds/spline/SplineKind.h"

#include "core/geometry/3d/C3DPolylineObject.h"
#include "core/geometry/CSnapCandidateList.h"
#include "core/geometry/PointDistance.h"
#include "core/geometry/SortedArrays.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"
#include "core/geometry/path/curve/PathArea.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathPolyWalk.h"
#include "core/geometry/path/curve/PathSplineQuery.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "core/geometry/path/intersect/PathIntersect.h"
#include "core/geometry/path/offset/PathOffset.h"
#include "core/geometry/path/region/PathContain.h"
#include "core/model/base/MirrorTextSetting.h"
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
#include "core/model/entities/CurveBoxes.h"
#include "core/model/entities/CurvePick.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityCollector.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityDisplay.h"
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
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

// Distances start from this when looking for the nearest candidate.
constexpr double kFarAway = 1e30;

// Moves one point of the record to p and rebuilds the spline. The move is refused if p would land
// within the length tolerance of the point before it, of the last point or, for the first point,
// of the second. A refused move leaves the point alone, but the rebuild still runs.
void MoveSplineGrip(CCurve& c, const CPoint2D& p, int index)
{
    CSplineData* d = c.GetSplineData();
    if (!d || index >= d->points.GetSize())
        return;
    const double tol = ModelLengthTolerance();
    const int n = d->points.GetSize();
    const int last = n - 1;
    bool refused = false;
    if (index >= 1 && PointDistance(p, *d->points.GetAt(index - 1)) < tol)
        refused = true;
    if (index == 0 && n >= 2 && PointDistance(p, *d->points.GetAt(1)) < tol)
        refused = true;
    // The last point is left out of this test, since it would otherwise be measured against its
    // own old place and could not be moved by a small amount.
    if (index < last && PointDistance(p, *d->points.GetAt(last)) < tol)
        refused = true;
    if (!refused) {
        d->points.GetAt(index)->x = p.x;
        d->points.GetAt(index)->y = p.y;
    }
    // The points have already been changed in the record, so no list is passed. The closed flag is
    // looked at before the tangents, so a closed spline is remade as closed even if hasTangents is
    // set.
    if (d->closed)
        c.MakeClosedSpline(nullptr);
    else if (d->hasTangents)
        c.MakeSplineWithTangents(nullptr, d->startTangentX, d->startTangentY, d->endTangentX, d->endTangentY);
    else
        c.MakeSplineThroughPoints(nullptr);
}

// The spline rule of a drag: a point that would land within the tolerance of
// its neighbour before it (or, for the first, of the second), or of the last
// point, stays.
std::vector<CPoint2D> MovedSplinePoints(std::vector<CPoint2D> pts, double dx, double dy, const std::vector<int>& picked,
                                        bool& refused)
{
    const double L = ModelLengthTolerance();
    const int n = static_cast<int>(pts.size());
    refused = false;
    // Each point is tested against the list as changed so far, so the order of picked matters.
    // With points at x 0, 10, 25 and 40, picked {0, 1} and dx 10, point 0 would land on point 1,
    // still at 10, and stays; point 1 then moves to 20. One refusal does not stop the others.
    for (int g : picked) {
        // An index outside the list is passed over and does not count as a refusal.
        if (g < 0 || g >= n)
            continue;
        const CPoint2D moved(pts[static_cast<std::size_t>(g)].x + dx, pts[static_cast<std::size_t>(g)].y + dy);
        if (g < n - 1 && PointDistance(moved, pts.back()) < L) {
            refused = true;
            continue;
        }
        bool ok = true;
        if (g > 0 && PointDistance(moved, pts[static_cast<std::size_t>(g - 1)]) < L)
            ok = false;
        if (g == 0 && n > 1 && PointDistance(moved, pts[1]) < L)
            ok = false;
        if (!ok) {
            refused = true;
            continue;
        }
        pts[static_cast<std::size_t>(g)] = moved;
    }
    return pts;
}

// Where the path passes nearest to each control point, as a path parameter:
// a new point goes after every control point met before its projection.
int SplineInsertIndex(CCurve& c, PathObj* p, double t, const std::vector<CPoint2D>& pts)
{
    // Counts the points whose projection lies before t. If three points project at 0, 0.4 and 1
    // and t is 0.6, the result is 2, so the new point goes between the second and the third. A
    // point that cannot be projected is not counted.
    int index = 0;
    for (const CPoint2D& q : pts) {
        int span = 0;
        double tq = 0.0;
        if (c.ProjectPoint(span, tq, q.x, q.y, nullptr, p) && tq < t)
            ++index;
    }
    return index;
}

// Adds a point to the spline where it fits best: between two points, before the first or after the
// last. Returns false, with the record untouched, if there is no record, path or point, if the
// place is already taken, or if ChooseInsertion gives no answer.
bool InsertIntoSpline(CCurve& c, const CPoint2D& point)
{
    const CSplineData* d = c.GetSplineData();
    PathObj* p = c.GetPath(0);
    if (!d || !p)
        return false;
    std::vector<CPoint2D> pts = SplinePoints(*d);
    if (pts.empty())
        return false;
    int span = 0;
    double t = 0.0;
    const bool projected = c.ProjectPoint(span, t, point.x, point.y, nullptr, p);
    // Without a projection the distance stays at kFarAway, so ChooseInsertion sees the path as out
    // of reach.
    double ds = kFarAway;
    if (projected) {
        PathParam param{};
        param.span = span;
        param.t = t;
        double x = 0.0, y = 0.0;
        if (!c.GetPointAtParam(param, x, y, p))
            return false;
        // The nearest place on the path must not coincide with an existing point. The offsets in x
        // and y are added up rather than taken as a straight distance: with a tolerance of 0.01,
        // offsets of 0.006 and 0.006 give 0.012 and pass, though the straight distance is about
        // 0.0085.
        for (const CPoint2D& q : pts)
            if (std::fabs(q.x - x) + std::fabs(q.y - y) < ModelLengthTolerance())
                return false;
        ds = PointDistance(point, CPoint2D(x, y));
    }
    // The ends are passed along with whether the spline is open, because the choice includes going
    // before the first or after the last point.
    const auto choice = ChooseInsertion(projected, ds, 0, d->closed == 0, point, pts.front(), pts.back());
    if (!choice)
        return false;
    switch (choice->where) {
    case InsertChoice::Where::Segment: {
        // The index is worked out before the list changes, and the given point goes in rather than
        // its projection, so the curve is drawn towards it.
        const int at = SplineInsertIndex(c, p, t, pts);
        pts.insert(pts.begin() + at, point);
        break;
    }
    case InsertChoice::Where::Start: pts.insert(pts.begin(), point); break;
    case InsertChoice::Where::End: pts.push_back(point); break;
    }
    return RebuildSplineWith(c, pts);
}

}  // namespace

// Hands out a copy of the path that the caller owns, so the curve's own path stays out of its
// reach.
PathObjPtr CSplineKindOps::TangentTarget(CCurve&, PathObj* p, int, double) const
{
    return PathObjPtr(path_clone(p));
}

bool CSplineKindOps::IsOpenPath(CCurve& c) const
{
    return !c.IsClosed();
}

// The first grip family is the spline's points, set to an absolute position; the other is the
// tangent handles, moved by an offset. AppendGrips lists the grips by the same two families, with
// the points in record order, which is how MoveSplineGrip counts its index.
void CSplineKindOps::MoveGrip(CCurve& c, CCurve&, const GripMove& m) const
{
    if (m.family == GripFamily::First)
        MoveSplineGrip(c, m.to, m.index);
    else
        MoveSplineTangent(c, m.index, m.dx, m.dy, m.outputs);
}

// The spline's own points, then the ends of its tangents.
void CSplineKindOps::AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext*) const
{
    if (family == GripFamily::Second) {
        AppendSplineTangentHandles(c, list);
        return;
    }
    if (const CSplineData* d = c.GetSplineData())
        for (const CPoint2D& p : d->points)
            list.AddPoint(p.x, p.y);
}

double CSplineKindOps::Area(CCurve& c) const
{
    return CCurve::GetPathArea(c.GetPath(), true);
}

std::optional<CPoint2D> CSplineKindOps::Centroid(CCurve& c) const
{
    CPoint2D out;
    if (!CCurve::GetPathCentroid(c.GetPath(), out, nullptr))
        return std::nullopt;
    return out;
}

// Only the points shift. The tangents are directions, which a move does not change, and the path
// is not remade here.
void CSplineKindOps::MoveRecord(CCurve& c, double dx, double dy) const
{
    if (CSplineData* d = c.GetSplineData())
        for (CPoint2D& p : d->points)
            TranslatePoint(p, dx, dy);
}

std::optional<PathBox> CSplineKindOps::GeometryBox(CCurve& c) const
{
    PathBox box{};
    // A path still to be made is made for the box alone, not kept.
    if (c.PathWaits()) {
        // The path made here is held by a local owner and freed on return, so asking for a box
        // does not change whether the curve's path still waits.
        const PathObjPtr made = c.NewPathFromRecord();
        if (made && path_tight_box(made.get(), &box))
            return box;
        return std::nullopt;
    }
    if (path_tight_box(c.GetPath(1), &box))
        return box;
    return std::nullopt;
}

// The record's flag settles it first. Without the flag, the path passed in decides, so a spline
// not marked closed can still count as closed.
bool CSplineKindOps::IsClosed(CCurve& c, PathObj* p) const
{
    if (const CSplineData* d = c.GetSplineData(); d && d->closed)
        return true;
    return path_is_closed(p);
}

void CSplineKindOps::NodePoints(CCurve& c, CPointList& out) const
{
    if (const CSplineData* d = c.GetSplineData())
        for (const CPoint2D& p : d->points)
            out.AddCopy(p);
}

// The ends and vertices are the spline's own points, not those of its drawn
// polyline.
std::optional<std::vector<CPoint2D>> CSplineKindOps::SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const
{
    const CSplineData* data = c.GetSplineData();
    switch (snap) {
    case SnapKind::End:
        if (!data || data->points.IsEmpty())
            return std::vector<CPoint2D>{};
        // A spline with a single point gives that point twice. A missing or empty record gives an
        // empty list, not an empty optional.
        return std::vector<CPoint2D>{*data->points.GetAt(0), *data->points.GetAt(data->points.GetSize() - 1)};
    case SnapKind::Vertex:
        if (!data)
            return std::vector<CPoint2D>{};
        return std::vector<CPoint2D>(data->points.begin(), data->points.end());
    case SnapKind::Tangent: return VertexCircleTangents(c, query.base);
    default: return CKindOps::SnapPoints(c, snap, query);
    }
}

// Rebuilds the curve from the points already in the record. The tangents come as arguments so that
// a caller can pass changed values without first writing them to the record; they are used only
// when hasTangents is set, which here is looked at before the closed flag.
bool RemakeFitSpline(CCurve& c, const CSplineData& d, double stx, double sty, double etx, double ety)
{
    if (d.hasTangents)
        return c.MakeSplineWithTangents(nullptr, stx, sty, etx, ety);
    if (d.closed)
        return c.MakeClosedSpline(nullptr);
    return c.MakeSplineThroughPoints(nullptr);
}

// Scales the points about the centre and the tangents by the bare factors, since a direction has
// no position. With sx 2 and sy 0.5, a tangent (3, 4) becomes (6, 2).
void ScaleFitSpline(CCurve& c, const CPoint2D& centre, double sx, double sy)
{
    CSplineData* d = c.GetSplineData();
    if (!d)
        return;
    for (CPoint2D& p : d->points)
        CCurve::ScalePointXY(p, centre, sx, sy);
    // Copied before the rebuild, because a failed rebuild can leave the curve without a record and
    // the point is needed after that. With no points, the centre stands in.
    const CPoint2D first = d->points.GetSize() > 0 ? *d->points.GetAt(0) : centre;
    const bool made =
        RemakeFitSpline(c, *d, d->startTangentX * sx, d->startTangentY * sy, d->endTangentX * sx, d->endTangentY * sy);
    // If the rebuild failed and no record is left, the curve becomes a point at the scaled first
    // point, so it does not stay without data.
    if (!made && !c.record)
        c.SetAsPoint(first.x, first.y, 0, 0, 5.0, std::string(), 0.0);
}

// Mirror and rotate change the record in place and then remake the curve from it; scaling goes
// through ScaleFitSpline with the same factor on both axes.
void CSplineKindOps::TransformShape(CCurve& c, const ShapeTransform& t) const
{
    switch (t.kind) {
    case ShapeTransformKind::Mirror: {
        if (CSplineData* d = c.GetSplineData()) {
            for (CPoint2D& p : d->points)
                c.MirrorPoint(p, t.a, t.b);
            // The tangents are turned over as vectors, and only when they are in use.
            if (d->hasTangents) {
                c.MirrorVector(d->startTangentX, d->startTangentY, t.a, t.b);
                c.MirrorVector(d->endTangentX, d->endTangentY, t.a, t.b);
            }
            RemakeFitSpline(c, *d, d->startTangentX, d->startTangentY, d->endTangentX, d->endTangentY);
        }
        break;
    }
    case ShapeTransformKind::Rotate: {
        if (CSplineData* d = c.GetSplineData()) {
            for (CPoint2D& p : d->points)
                c.RotatePoint(p, t.centre, t.angle);
            // Points turn about the centre, tangents only by the angle. A quarter turn
            // counter-clockwise about (1, 0) takes the point (3, 0) to (1, 2), but the tangent (1,
            // 0) to (0, 1).
            if (d->hasTangents) {
                c.RotateVector(d->startTangentX, d->startTangentY, t.angle);
                c.RotateVector(d->endTangentX, d->endTangentY, t.angle);
            }
            RemakeFitSpline(c, *d, d->startTangentX, d->startTangentY, d->endTangentX, d->endTangentY);
        }
        break;
    }
    case ShapeTransformKind::Scale: ScaleFitSpline(c, t.centre, t.factor, t.factor); break;
    }
}

// A spline gives the polyline that approximates it.
PathObjPtr CSplineKindOps::RegionOutline(CCurve& c) const
{
    return PathCopy(c, 0);
}

// Rebuilds the spline from its points in reverse order, keeping its type: closed, with tangents or
// plain.
void CSplineKindOps::ReverseDirection(CCurve& c) const
{
    const CSplineData* data = c.GetSplineData();
    if (!data)
        return;
    // The whole record is copied first, since Clear comes before the rebuild and the old flags and
    // tangents are still needed after it.
    const CSplineData old = *data;
    CPointList points;
    for (int i = old.points.GetSize() - 1; i >= 0; --i)
        points.AddCopy(*old.points.GetAt(i));
    c.Clear(false, false);
    if (old.closed)
        c.MakeClosedSpline(&points);
    else if (old.hasTangents)
        c.MakeSplineWithTangents(&points, -old.endTangentX, -old.endTangentY, -old.startTangentX, -old.startTangentY);
    else
        c.MakeSplineThroughPoints(&points);
}

int CSplineKindOps::BuildPatternRuns(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, double scale) const
{
    return c.AddPatternedPath(c.GetPath(0), dc, pattern, scale);
}

void CSplineKindOps::DrawKindGeometry(CCurve& c, CDrawContext& dc, const CLinePattern*, CPointList&) const
{
    c.DrawPathCached(dc, c.GetPath(0));
    // Being edited: the end tangents towards the fit points' handles.
    const CSplineData* spline = c.GetSplineData();
    // The callback may be unset, so it is tested before it is called, and the points are counted
    // because the first and last are read below.
    if ((c.flags & CurveFlag::Edited) != 0 && spline && spline->points.GetSize() > 0 && EntityDisplay().specialPoints) {
        EntityDisplay().specialPoints(c);
        // The lines are drawn only when there are exactly two grips: the first is joined to the
        // first point of the spline, the second to the last.
        if (const CPointList& grips = c.GetGripPoints(); grips.GetSize() == 2) {
            const CPoint2D* f0 = spline->points.GetAt(0);
            const CPoint2D* f1 = spline->points.GetAt(spline->points.GetSize() - 1);
            CCurve::DrawWorldLine(*dc.device, *dc.mapping, f0->x, f0->y, grips.GetAt(0)->x, grips.GetAt(0)->y);
            CCurve::DrawWorldLine(*dc.device, *dc.mapping, f1->x, f1->y, grips.GetAt(1)->x, grips.GetAt(1)->y);
        }
    }
}

std::vector<CFaceContour> CSplineKindOps::FaceContours(CCurve& c) const
{
    return {CFaceContour{&c, c.GetPath(0), true, false}};
}

// Only a closed spline bounds an area that can be filled.
bool CSplineKindOps::CanTessellate(CCurve& c) const
{
    return c.IsClosed();
}

void CSplineKindOps::AddToPrimitiveList(CCurve& curve, CPrimitiveList& list, double dx, double dy, double scale,
                                        double c, double s, const CPoint2D& rotationCentre) const
{
    CCurve::AddPathToPrimitiveList(list, curve.GetPath(0), dx, dy, scale, c, s, rotationCentre, curve.color, false);
}

void CSplineKindOps::DrawTransformed(CCurve& curve, CDrawContext& dc, const CPoint2D& position, double scale, double c,
                                     double s) const
{
    DrawPlacedPath(dc, curve.GetPath(0), position, scale, c, s);
}

std::optional<CPoint2D> CSplineKindOps::PerpendicularFoot(CCurve& c, PathObj* p, double qx, double qy, double fx,
                                                          double fy) const
{
    return FootOnVertexArcs(c, p, qx, qy, fx, fy);
}

std::optional<double> CSplineKindOps::EndDirection(CCurve& c) const
{
    return DrawnPathEndDirection(c);
}

ProfileTake CSplineKindOps::OpenProfileTake(CCurve& c) const
{
    return WhileOpen(c, ProfileTake::CopyExploded);
}

ProfileTake CSplineKindOps::ClosedOutlineTake(CCurve& c) const
{
    return WhileClosed(c, ProfileTake::CopyExploded);
}

// Both names are string literals, so the caller must not free them.
const char* CSplineKindOps::TracedElementName(CCurve& c) const
{
    return c.IsClosed() ? "Closed Spline" : "Spline";
}

// Works on a copy of the points and rebuilds from whatever MovedSplinePoints returns. Whether a
// point was refused is not passed on, and the rebuild runs even if none moved.
void CSplineKindOps::MovePickedVertices(CCurve& c, double dx, double dy, const std::vector<int>& picked) const
{
    if (const CSplineData* d = c.GetSplineData()) {
        bool refused = false;
        RebuildSplineWith(c, MovedSplinePoints(SplinePoints(*d), dx, dy, picked, refused));
    }
}

bool CSplineKindOps::InsertVertexNear(CCurve& c, const CPoint2D& point) const
{
    return InsertIntoSpline(c, point);
}

// At least two points must remain: a spline of three may lose one, a spline of two may not.
bool CSplineKindOps::CanRemoveVertex(CCurve& c) const
{
    const CSplineData* d = c.GetSplineData();
    return d && d->points.GetSize() > 2;
}

// Returns false for an index outside the points. The least number of points is not tested here, so
// CanRemoveVertex has to be asked first.
bool CSplineKindOps::RemoveVertexAt(CCurve& c, int i) const
{
    const CSplineData* d = c.GetSplineData();
    if (!d || i < 0 || i >= d->points.GetSize())
        return false;
    std::vector<CPoint2D> pts = SplinePoints(*d);
    pts.erase(pts.begin() + i);
    return RebuildSplineWith(c, pts);
}
