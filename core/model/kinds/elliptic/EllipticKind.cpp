/*
 * Answers for the ellipse and the elliptical arc together: grips, snap points, box, drawing,
 * trimming and guides. Geometry is mostly read back from path 1 as centre, two semi-axes and
 * rotation, while drawing works on path 0. Where the two kinds differ, the arc's record adds a
 * start and an end angle, which are parameter angles measured from the first axis. Edits don't
 * bend the path: they work out new values and have the entity made again from them. The class
 * methods at the end mainly pass their calls to the local functions above them.
 */
#include "core/model/kinds/elliptic/EllipticKind.h"

#include "core/geometry/CSnapCandidateList.h"
#include "core/geometry/PointDistance.h"
#include "core/geometry/SortedArrays.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathFlatten.h"
#include "core/geometry/path/curve/PathSplineQuery.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "core/geometry/path/intersect/PathIntersect.h"
#include "core/geometry/path/offset/PathOffset.h"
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
#include "core/model/entities/EntityDisplay.h"
#include "core/model/entities/EntityEditOps.h"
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
#include "core/model/parts/PartsKindAnswers.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/styles/CLinePattern.h"
#include "core/settings/COpzioni.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <numbers>
#include <optional>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
// The four quadrant angles of a circle.
constexpr double kQuadrantAngles[] = {0.0, kPi / 2.0, kPi, 3.0 * kPi / 2.0};
// Rotations up to this many radians are drawn as if the axes were level, with exactly 1 and 0 for
// cosine and sine.
constexpr double kDrawEpsilon = 1e-7;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The ellipse is read from the copy, not from c, so a drag that calls this repeatedly with the
// same copy doesn't add up its steps. Centre and rotation stay fixed and only the distance from
// the centre counts: with the centre at (0, 0), a = 5 and b = 3, grip 0 moved to (6, 8) gives a =
// 10 and leaves b at 3.
void MoveEllipseGrip(CCurve& c, const CCurve& copy, const CPoint2D& p, int index, const GripMoveOutputs& out)
{
    CCurve& src = const_cast<CCurve&>(copy);
    auto g = EllipseOfCurve(src);
    if (!g)
        return;
    const double r = PointDistance(g->centre, p);
    if (index <= 3 && r < kModelGeomTolerance) {
        // No ellipse without a semi-axis.
        RestoreFromCopy(c, copy);
        return;
    }
    // Opposite grips share a semi-axis, so pulling one end also moves the other. This pairing
    // depends on the order in which AppendEllipseGrips adds the points.
    if (index == 0 || index == 2)
        g->a = r;
    else if (index == 1 || index == 3)
        g->b = r;
    if (c.kind == CurveKind::EllipticalArc) {
        const CEllipticalArcData* d = src.GetEllipticalArcData();
        if (!d)
            return;
        // The copy's angles are passed on as parameter angles, so each end keeps its place
        // relative to the axes: an arc ending at pi/2 still ends on the tip of the second axis
        // after b has changed.
        c.MakeEllipticalArc(g->centre.x, g->centre.y, g->a, g->b, g->rotation, d->startAngle, d->endAngle, true, true);
    } else {
        c.MakeEllipse(g->centre.x, g->centre.y, g->a, g->b, g->rotation);
    }
    SetGuideLine(out.guide, g->centre, p);
    SetOutputPoint(out.anchor, g->centre);
}

// The list order is the index MoveEllipseGrip receives: 0 and 2 are the tips of the first axis, 1
// and 3 those of the second. For a level ellipse at (0, 0) with semi-axes 5 and 3 they are (5, 0),
// (0, 3), (-5, 0) and (0, -3).
void AppendEllipseGrips(CCurve& c, CPointList& list)
{
    PathPoint centre{};
    double r1 = 0.0, r2 = 0.0, a = 0.0;
    if (!path_curve_query(c.GetPath(1), &centre, &r1, &r2, &a))
        return;
    const double co = std::cos(a), si = std::sin(a);
    const CPoint2D g[4] = {{centre.x + r1 * co, centre.y + r1 * si},
                           {centre.x - r2 * si, centre.y + r2 * co},
                           {centre.x - r1 * co, centre.y - r1 * si},
                           {centre.x + r2 * si, centre.y - r2 * co}};
    const CEllipticalArcData* d = c.kind == CurveKind::EllipticalArc ? c.GetEllipticalArcData() : nullptr;
    // An arc of half a turn or less keeps all four grips active, as does a whole ellipse. Above
    // that, grips outside the sweep are still added, but marked 0, so the indexes don't shift.
    const bool wide = d && d->endAngle - d->startAngle > std::numbers::pi;
    for (int k = 0; k < 4; ++k) {
        bool active = true;
        if (wide) {
            // Strictly inside the arc, a whole turn either way counted.
            const double t = k * std::numbers::pi / 2.0;
            active = false;
            // The arc's angles may lie beyond one turn. For an arc from 3pi/2 to 3pi, the tips at
            // 0 and pi/2 count through 2pi and 5pi/2, while those at pi and 3pi/2 fall exactly on
            // its ends and stay inactive.
            for (double turn : {-2.0 * std::numbers::pi, 0.0, 2.0 * std::numbers::pi})
                if (t + turn > d->startAngle && t + turn < d->endAngle)
                    active = true;
        }
        list.AddPoint(g[k].x, g[k].y, active ? 1 : 0);
    }
}

// The box of an ellipse or elliptical arc from its equation: no polyline is
// made for it.
std::optional<PathBox> EllipseGeometryBox(CCurve& c)
{
    PathPoint centre{};
    double a = 0.0, b = 0.0, rot = 0.0;
    // A path still to be made is the record's values exactly.
    if (const std::optional<EllipseValues> e = c.PathWaits() ? c.GetEllipseValues() : std::nullopt) {
        // Taking the values from the record here answers the box without asking for the path.
        centre = {e->centre.x, e->centre.y};
        a = e->a;
        b = e->b;
        rot = e->rotation;
    } else if (!path_curve_query(c.GetPath(1), &centre, &a, &b, &rot)) {
        return std::nullopt;
    }
    const CEllipticalArcData* arc = c.kind == CurveKind::EllipticalArc ? c.GetEllipticalArcData() : nullptr;
    // An arc without its record gets no box; otherwise it would fall through to the box of the
    // whole ellipse.
    if (c.kind == CurveKind::EllipticalArc && !arc)
        return std::nullopt;
    return arc ? EllipseArcBox(centre, a, b, rot, arc->startAngle, arc->endAngle, false)
               : EllipseArcBox(centre, a, b, rot, 0.0, 0.0, true);
}

// The quadrant points of an ellipse, or of an elliptical arc inside its sweep.
std::vector<CPoint2D> EllipseQuadrants(CCurve& c)
{
    PathPoint centre{};
    double a = 0.0, b = 0.0, rot = 0.0;
    if (!c.GetPath(1) || !path_curve_query(c.GetPath(1), &centre, &a, &b, &rot))
        return {};
    const CEllipticalArcData* arc = c.kind == CurveKind::EllipticalArc ? c.GetEllipticalArcData() : nullptr;
    if (c.kind == CurveKind::EllipticalArc && !arc)
        return {};
    std::vector<CPoint2D> out;
    // These angles are parameters on the ellipse, so the points are the tips of its own axes and
    // not its extremes in x and y. With a = 5 and a rotation of pi/2, angle 0 gives the point 5
    // above the centre.
    for (const double t : kQuadrantAngles) {
        // The test takes the start and the sweep, not the start and the end.
        if (arc && !CCurve::IsAngleInArc(arc->startAngle, arc->endAngle - arc->startAngle, t))
            continue;
        const double ex = a * std::cos(t), ey = b * std::sin(t);
        out.emplace_back(centre.x + ex * std::cos(rot) - ey * std::sin(rot),
                         centre.y + ex * std::sin(rot) + ey * std::cos(rot));
    }
    return out;
}

// A whole ellipse with box display on is drawn as the rectangle around its axes, turned with it.
// An arc, or an ellipse whose values can't be read, takes the normal path drawing below.
void DrawEllipseGeometry(CCurve& c, CDrawContext& dc)
{
    PathPoint centre{};
    double a = 0.0, b = 0.0, rot = 0.0;
    if (c.GetKind() == CurveKind::Ellipse && c.GetBoxDisplay() != 0 &&
        path_curve_query(c.GetPath(1), &centre, &a, &b, &rot)) {
        // The axis rectangle, closed through its first corner again.
        const double cs = std::fabs(rot) > kDrawEpsilon ? std::cos(rot) : 1.0;
        const double sn = std::fabs(rot) > kDrawEpsilon ? std::sin(rot) : 0.0;
        const double sx[5] = {1, -1, -1, 1, 1};
        const double sy[5] = {1, 1, -1, -1, 1};
        double px[5], py[5];
        // Each corner is one semi-axis along and one across, then rotated: a level ellipse at (0,
        // 0) with a = 5 and b = 3 gives (5, 3), (-5, 3), (-5, -3), (5, -3) and (5, 3) again.
        for (int i = 0; i < 5; ++i) {
            px[i] = centre.x + sx[i] * a * cs - sy[i] * b * sn;
            py[i] = centre.y + sx[i] * a * sn + sy[i] * b * cs;
        }
        const DevicePoint first = ToDevice(*dc.mapping, px[0], py[0]);
        dc.device->MoveTo(first.x, first.y);
        for (int i = 1; i < 5; ++i) {
            const DevicePoint p = ToDevice(*dc.mapping, px[i], py[i]);
            dc.device->LineTo(p.x, p.y);
        }
        return;
    }
    c.DrawPathCached(dc, c.GetPath(0));
}

std::optional<CPoint2D> EllipseCentre(CCurve& c)
{
    PathPoint centre{};
    double a = 0.0, b = 0.0, rot = 0.0;
    if (!c.GetPath(1) || !path_curve_query(c.GetPath(1), &centre, &a, &b, &rot))
        return std::nullopt;
    return CPoint2D(centre.x, centre.y);
}

bool EllipseOf(CCurve& c, PathPoint& centre, double& a, double& b, double& rot)
{
    return c.GetPath(1) && path_curve_query(c.GetPath(1), &centre, &a, &b, &rot);
}

// Cuts the curve at the direction of (x, y) seen from the centre and replaces the start or the end
// with it; the result is an elliptical arc even when c was a whole ellipse. Returns 0 with c
// unchanged when no ellipse can be read, otherwise 1.
int TrimEllipse(CCurve& c, double x, double y, const PathParam&, bool start)
{
    PathPoint centre{};
    double a = 0.0, b = 0.0, rot = 0.0;
    if (!EllipseOf(c, centre, a, b, rot))
        return 0;
    // The polar angle in the ellipse's own frame; the maker turns it into the parameter angle.
    const double polar = AngleOf(x, y, centre) - rot;
    // A whole ellipse counts as the arc from 0 to a full turn, so trimming its start at pi/2
    // leaves pi/2 to 2pi, and trimming its end there leaves 0 to pi/2.
    double from = 0.0, to = kTwoPi;
    bool fromParametric = true, toParametric = true;
    if (c.GetKind() == CurveKind::EllipticalArc) {
        const CEllipticalArcData* d = c.GetEllipticalArcData();
        from = d ? d->startAngle : 0.0;
        to = d ? d->endAngle : kTwoPi;
    }
    // Only the replaced end is a polar angle and has its flag cleared; the kept end is already a
    // parameter. The two differ off the axes: with a = 2 and b = 1, the polar angle pi/4 is the
    // parameter atan(2), about 1.107.
    if (start) {
        from = polar;
        fromParametric = false;
    } else {
        to = polar;
        toParametric = false;
    }
    c.MakeEllipticalArc(centre.x, centre.y, a, b, rot, from, to, fromParametric, toParametric);
    return 1;
}

void EllipseSpecialPointGuides(CCurve& c, int n, GuideWriter& w)
{
    PathPoint centre{};
    double a = 0.0, b = 0.0, rotation = 0.0;
    if (!path_curve_query(c.GetPath(1), &centre, &a, &b, &rotation))
        return;
    const CPoint2D C(centre.x, centre.y);
    if (n != 0) {
        w.Tang(C, rotation);
        w.Ortho(C);
    } else {
        w.OrthoAlways(C);
    }
}

}  // namespace

PathObjPtr CEllipticKindOps::TangentTarget(CCurve&, PathObj* p, int, double) const
{
    // The caller gets a clone of its own, so p itself is not handed over.
    return PathObjPtr(path_clone(p));
}

void CEllipticKindOps::MoveGrip(CCurve& c, CCurve& copy, const GripMove& m) const
{
    // The same index means different points in the two families, so the family has to be settled
    // before the index is used. AppendGrips makes the same choice when it fills the list.
    if (m.family == GripFamily::First)
        MoveEllipseGrip(c, copy, m.to, m.index, m.outputs);
    else
        MoveEllipseHandle(c, copy, m.to, m.index, m.outputs);
}

void CEllipticKindOps::AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext*) const
{
    if (family == GripFamily::First)
        AppendEllipseGrips(c, list);
    else
        AppendEllipseHandles(c, list);
}

double CEllipticKindOps::Area(CCurve& c) const
{
    return CCurve::GetPathArea(c.GetPath(), true);
}

// The values an ellipse was made of stand for its path in the stored form.
void CEllipticKindOps::MoveRecord(CCurve& c, double dx, double dy) const
{
    // The pointer leads into the entity's own record, so writing here changes what later rebuilds
    // start from. A move leaves the semi-axes and rotation alone, and nothing happens when the
    // kind has no record.
    if (EllipseValues* e = EllipseRecord(c))
        e->centre = EllipseCentreXY(e->centre.x + dx, e->centre.y + dy);
}

std::optional<PathBox> CEllipticKindOps::GeometryBox(CCurve& c) const
{
    return EllipseGeometryBox(c);
}

// An elliptical arc keeps its ends; neither offers vertices or middles.
std::optional<std::vector<CPoint2D>> CEllipticKindOps::SnapPoints(CCurve& c, SnapKind snap,
                                                                  const SnapQuery& query) const
{
    // No value and an empty list are different answers: vertex and middle snaps give no value,
    // while a quadrant snap on a curve without a readable ellipse gives an empty list. Snap kinds
    // not named here go to the base class.
    switch (snap) {
    case SnapKind::Centre: return CentreOf(c);
    case SnapKind::Quadrant: return EllipseQuadrants(c);
    case SnapKind::Tangent: return VertexCircleTangents(c, query.base);
    case SnapKind::Vertex:
    case SnapKind::Mid: return std::nullopt;
    default: return CKindOps::SnapPoints(c, snap, query);
    }
}

int CEllipticKindOps::BuildPatternRuns(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, double scale) const
{
    return c.AddPatternedPath(c.GetPath(0), dc, pattern, scale);
}

void CEllipticKindOps::DrawKindGeometry(CCurve& c, CDrawContext& dc, const CLinePattern*, CPointList&) const
{
    DrawEllipseGeometry(c, dc);
}

void CEllipticKindOps::AddToPrimitiveList(CCurve& curve, CPrimitiveList& list, double dx, double dy, double scale,
                                          double c, double s, const CPoint2D& rotationCentre) const
{
    CCurve::AddPathToPrimitiveList(list, curve.GetPath(0), dx, dy, scale, c, s, rotationCentre, curve.color, false);
}

void CEllipticKindOps::DrawTransformed(CCurve& curve, CDrawContext& dc, const CPoint2D& position, double scale,
                                       double c, double s) const
{
    DrawPlacedPath(dc, curve.GetPath(0), position, scale, c, s);
}

std::optional<CPoint2D> CEllipticKindOps::PerpendicularFoot(CCurve& c, PathObj* p, double qx, double qy, double fx,
                                                            double fy) const
{
    return FootOnVertexArcs(c, p, qx, qy, fx, fy);
}

std::optional<CPoint2D> CEllipticKindOps::CenterPoint(CCurve& c, int) const
{
    return EllipseCentre(c);
}

int CEllipticKindOps::TrimAt(CCurve& c, double x, double y, const PathParam& position, bool start) const
{
    return TrimEllipse(c, x, y, position, start);
}

void CEllipticKindOps::SpecialPointGuides(CCurve& c, int n, const CPoint2D&, GuideWriter& w) const
{
    EllipseSpecialPointGuides(c, n, w);
}
