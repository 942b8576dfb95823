/*
 * Answers for a single circle entity: grips, snaps, measures, drawing and the edits that need no
 * collection. Nearly everything starts by reading centre and radius from the path, and a failed
 * read leads to an empty result, a zero or no change. Moves, scales and grip drags rebuild the
 * entity as a circle. Reversing it or choosing a start point has no meaning on a bare circle, so
 * those edits first turn it into a polyline of two half arcs.
 */
#include "core/model/kinds/circle/CircleKind.h"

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

constexpr double kPi = std::numbers::pi;
// The four quadrant angles of a circle.
constexpr double kQuadrantAngles[] = {0.0, kPi / 2.0, kPi, 3.0 * kPi / 2.0};

// Resizes the circle so that it passes through p. The centre comes from the copy and not from c,
// so repeated calls during one drag all start from the same circle. With centre (0, 0) and p at
// (3, 4) the radius becomes 5.
void MoveCircleGrip(CCurve& c, const CCurve& copy, const CPoint2D& p, const GripMoveOutputs& out)
{
    auto g = CircleOf(const_cast<CCurve&>(copy));
    if (!g)
        return;
    // If the new radius is refused, c gets its old shape back from the copy. The outputs below are
    // still set, as the centre is the same either way.
    if (!c.MakeCircleCenterRadius(g->centre, PointDistance(g->centre, p)))
        RestoreFromCopy(c, copy);
    SetOutputPoint(out.anchor, g->centre);
    SetOutputPoint(out.reference, g->centre);
}

// The circle's four quadrant points.
std::vector<CPoint2D> CircleQuadrants(CCurve& c)
{
    PathPoint centre{};
    double r = 0.0;
    // Only centre and radius are wanted, so the angle and direction outputs are passed as null.
    if (!path_arc_data(c.GetPath(1), &centre, &r, nullptr, nullptr, nullptr))
        return {};
    std::vector<CPoint2D> out;
    // Points come out counter-clockwise from the right: centre (10, 0) and radius 5 give about
    // (15, 0), (10, 5), (5, 0) and (10, -5).
    for (const double a : kQuadrantAngles)
        out.emplace_back(centre.x + r * std::cos(a), centre.y + r * std::sin(a));
    return out;
}

// The two tangent points on the circle from the base; none when the circle
// has no arc data.
std::optional<std::vector<CPoint2D>> CircleTangents(CCurve& c, const std::optional<CPoint2D>& base)
{
    PathPoint centre{};
    double r = 0.0;
    if (!path_arc_data(c.GetPath(1), &centre, &r, nullptr, nullptr, nullptr))
        return std::nullopt;
    std::vector<CPoint2D> out;
    // Without a base point, or when no tangent exists from it, the list stays empty but present.
    // That differs from the nullopt above, which means the circle itself could not be read.
    if (base)
        if (const auto t = TangentPointsFromPoint(*base, CPoint2D(centre.x, centre.y), r)) {
            out.push_back(t->t1);
            out.push_back(t->t2);
        }
    return out;
}

// Bulge of a half circle drawn counter-clockwise.
constexpr double kHalfCircleBulge = 1.0;

// Makes a circle entity a polyline of two counter-clockwise half circles
// starting at angle 0.
bool CircleToTwoArcPolyline(CCurve& c)
{
    PathPoint centre{};
    double r = 0.0;
    // Centre and radius are read into locals before the polyline is begun, because the entity's
    // own path is what gets rebuilt. On failure nothing has been changed yet.
    if (!c.GetPath(1) || !path_arc_data(c.GetPath(1), &centre, &r, nullptr, nullptr, nullptr))
        return false;
    c.BeginPolyline(centre.x + r, centre.y);
    // Each arc takes a start angle and a sweep, so the second begins at pi and sweeps another pi.
    // For centre (0, 0) and radius 2 the path runs (2, 0), (-2, 0), (2, 0) and ends where it
    // began.
    c.AddArc(centre.x, centre.y, r, 0.0, kPi, 1, false);
    c.AddArc(centre.x, centre.y, r, kPi, kPi, 1, false);
    return true;
}

}  // namespace

PathObjPtr CCircleKindOps::TangentTarget(CCurve&, PathObj* p, int, double) const
{
    // The whole circle is the target whatever segment is asked for. It is cloned so that the
    // returned pointer owns its own path and p stays with its holder.
    return PathObjPtr(path_clone(p));
}

void CCircleKindOps::MoveGrip(CCurve& c, CCurve& copy, const GripMove& m) const
{
    // The first family holds the quadrant points, which all resize alike, so the grip index is not
    // needed. Other families move the centre.
    if (m.family == GripFamily::First)
        MoveCircleGrip(c, copy, m.to, m.outputs);
    else
        MoveCircleCentre(c, copy, m.to, m.index);
}

// The four quadrant points, then the centre.
void CCircleKindOps::AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext*) const
{
    if (family == GripFamily::Second) {
        AppendCircleCentreHandle(c, list);
        return;
    }
    PathPoint centre{};
    double r = 0.0, start = 0.0, sweep = 0.0;
    int32_t dir = 0;
    // The radius is added along the axes directly, which gives exact quadrant points without sine
    // and cosine. If the path has no arc data, no grips are added.
    if (path_arc_data(c.GetPath(1), &centre, &r, &start, &sweep, &dir)) {
        list.AddPoint(centre.x + r, centre.y);
        list.AddPoint(centre.x, centre.y + r);
        list.AddPoint(centre.x - r, centre.y);
        list.AddPoint(centre.x, centre.y - r);
    }
}

double CCircleKindOps::Measure(CCurve& c) const
{
    double r = 0.0;
    // The length is the circumference, about 6.283 for radius 1. A missing path or an unreadable
    // radius gives 0.
    return c.path && path_arc_radius(c.path.get(), &r) ? 2.0 * std::numbers::pi * r : 0.0;
}

double CCircleKindOps::Area(CCurve& c) const
{
    double r = 0.0;
    // A radius of 2 gives about 12.566; as with the length, 0 stands for a circle that cannot be
    // read.
    return c.path && path_arc_radius(c.path.get(), &r) ? std::numbers::pi * r * r : 0.0;
}

std::optional<CPoint2D> CCircleKindOps::Centroid(CCurve& c) const
{
    PathPoint centre{};
    if (!c.path || !path_arc_centre(c.path.get(), &centre))
        return std::nullopt;
    return CPoint2D(centre.x, centre.y);
}

bool CCircleKindOps::IsClosed(CCurve&, PathObj*) const
{
    return true;
}

void CCircleKindOps::NodePoints(CCurve& c, CPointList& out) const
{
    AddArcCentre(c, out);
}

std::optional<std::vector<CPoint2D>> CCircleKindOps::SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const
{
    switch (snap) {
    case SnapKind::Centre: return CentreOf(c);
    case SnapKind::Quadrant: return CircleQuadrants(c);
    case SnapKind::Tangent: return CircleTangents(c, query.base);
    // Snaps that count as own-point snaps but have no case here get no answer. The remaining ones
    // go to the base class.
    default: return IsOwnPointSnap(snap) ? std::nullopt : CKindOps::SnapPoints(c, snap, query);
    }
}

// The centre moves; only a scale changes the radius.
void CCircleKindOps::TransformShape(CCurve& c, const ShapeTransform& t) const
{
    if (auto g = CircleOf(c)) {
        TransformPoint(t, g->centre);
        // The absolute factor keeps the radius positive: radius 3 scaled by -2 becomes 6, while
        // the centre still moves by the signed transform.
        const double radius = t.kind == ShapeTransformKind::Scale ? g->radius * std::fabs(t.factor) : g->radius;
        c.MakeCircle(g->centre.x, g->centre.y, radius);
    }
}

// A circle: two half turns from its rightmost point.
PathObjPtr CCircleKindOps::RegionOutline(CCurve& c) const
{
    PathPoint centre{};
    double r = 0.0;
    if (!c.GetPath(1) || !path_arc_centre(c.GetPath(1), &centre) || !path_arc_radius(c.GetPath(1), &r))
        return nullptr;
    // A bulge is the tangent of a quarter of the arc's angle, so a half turn gives tan(45 degrees)
    // = 1, positive for counter-clockwise. The third vertex repeats the first to close the
    // outline, and its bulge is 0 because no segment follows it.
    return PathObjPtr(PolylinePathOf({{centre.x + r, centre.y, kHalfCircleBulge},
                                      {centre.x - r, centre.y, kHalfCircleBulge},
                                      {centre.x + r, centre.y, 0.0}}));
}

bool CCircleKindOps::ReverseAt(CCurve& c, double, double) const
{
    // The entity stays a polyline after this call. The picked position is not used, as the circle
    // is reversed as a whole.
    if (!CircleToTwoArcPolyline(c))
        return false;
    // The path is fetched after the conversion, since a pointer taken earlier would refer to the
    // circle's path.
    Reverse(c, c.GetPath(1));
    return true;
}

bool CCircleKindOps::SetStartPoint(CCurve& c, double x, double y) const
{
    // The conversion must come first because the start point is set on a polyline. If it fails,
    // the second step is skipped.
    return CircleToTwoArcPolyline(c) && SetPolylineStartPoint(c, x, y);
}

int CCircleKindOps::BuildPatternRuns(CCurve& c, CDrawContext&, const CLinePattern* pattern, double scale) const
{
    PathPoint centre{};
    double r = 0.0, a0 = 0.0, sweep = 0.0;
    int32_t dir = 1;
    // The patterned circle goes to the entity's own primitive list. The method returns 1 whether
    // or not the arc data could be read.
    if (c.path.get() && path_arc_data(c.path.get(), &centre, &r, &a0, &sweep, &dir))
        c.primitives->AddStyledCircle(centre.x, centre.y, r, pattern, scale, c.color);
    return 1;
}

void CCircleKindOps::DrawKindGeometry(CCurve& c, CDrawContext& dc, const CLinePattern*, CPointList& starts) const
{
    PathPoint centre{};
    double r = 0.0, a0 = 0.0, sweep = 0.0;
    int32_t dir = 1;
    if (path_arc_data(c.path.get(), &centre, &r, &a0, &sweep, &dir)) {
        DrawFullCircle(c, dc, centre.x, centre.y, r);
        // The start marker sits at the rightmost point, the same place where the polyline form of
        // the circle begins.
        if (dc.startPoints)
            starts.AddPoint(centre.x + r, centre.y);
    }
}

// A circle is tessellated as its polyline approximation.
std::vector<CFaceContour> CCircleKindOps::FaceContours(CCurve& c) const
{
    // The contour holds plain pointers to the entity and its path, so it must not be used after
    // either has been rebuilt or destroyed.
    return {CFaceContour{&c, c.GetPath(1), true, true}};
}

bool CCircleKindOps::CanTessellate(CCurve&) const
{
    return true;
}

void CCircleKindOps::OverlayGripPoints(CCurve&, CPointList& out, const PathObj* p) const
{
    // The centre is taken from the path passed in, not from the entity, so the overlay follows
    // whichever path the caller shows.
    AddArcPathCentre(out, p);
}

void CCircleKindOps::OverlaySpecialPoints(CCurve& c, const PathObj* p) const
{
    AddArcPathCentre(c.GripPoints(), p);
}

void CCircleKindOps::AddToPrimitiveList(CCurve& curve, CPrimitiveList& list, double dx, double dy, double scale,
                                        double c, double s, const CPoint2D& rotationCentre) const
{
    CCurve::AddPathToPrimitiveList(list, curve.path.get(), dx, dy, scale, c, s, rotationCentre, curve.color, false);
}

void CCircleKindOps::DrawTransformed(CCurve& curve, CDrawContext& dc, const CPoint2D& position, double scale, double c,
                                     double s) const
{
    DrawPlacedPath(dc, curve.path.get(), position, scale, c, s);
}

std::optional<CPoint2D> CCircleKindOps::PerpendicularFoot(CCurve&, PathObj* p, double qx, double qy, double fx,
                                                          double fy) const
{
    return ArcPathFoot(p, qx, qy, fx, fy);
}

std::optional<CPoint2D> CCircleKindOps::CenterPoint(CCurve& c, int) const
{
    return ArcPathCentre(c);
}

int CCircleKindOps::TrimAt(CCurve& c, double x, double y, const PathParam& position, bool start) const
{
    return TrimArcOrCircle(c, x, y, position, start);
}

// A whole circle is an outline however it was drawn.
ProfileTake CCircleKindOps::ClosedOutlineTake(CCurve&) const
{
    return ProfileTake::CopyExploded;
}

const char* CCircleKindOps::TracedElementName(CCurve&) const
{
    return "Circle";
}

void CCircleKindOps::SpecialPointGuides(CCurve& c, int, const CPoint2D&, GuideWriter& w) const
{
    // The one switch governs both guides: with ortho off, no diagonal guide is written either. A
    // circle without a readable centre gets none.
    if (w.ortho)
        if (auto centre = GetCenterPoint(c, 0)) {
            w.Ortho(*centre);
            w.Diag(*centre);
        }
}
