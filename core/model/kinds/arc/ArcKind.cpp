/*
 * Answers what the program asks of a single circular arc: its grips, snap points, guides, drawing,
 * trimming and changes of length or direction. The operations object keeps no state; the arc lives
 * in the CCurve passed in and is mostly read as one CSegment with centre, radius, ends and a
 * signed sweep. Edits work out new arc data and replace the path, while many other answers go to
 * helpers shared with other kinds. Methods that read the segment themselves do nothing, or return
 * false, when it is not an arc.
 */
#include "core/model/kinds/arc/ArcKind.h"

#include "core/geometry/CSnapCandidateList.h"
#include "core/geometry/PointDistance.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathFlatten.h"
#include "core/geometry/path/curve/PathPolyWalk.h"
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
#include "core/model/entities/CPrimitiveList.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityCollector.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityDisplay.h"
#include "core/model/entities/EntityDrawHelpers.h"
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
#include <string>
#include <vector>

namespace {

// A full turn in radians; times the radius it gives the circumference, the longest an arc may be
// made by LengthenBy.
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Sweeps are kept in radians and turned into degrees just for the status text.
constexpr double kRadToDeg = 180.0 / std::numbers::pi;

// Rebuilds the arc through three points: the dragged end, a midpoint and the end that stays. Index
// 0 drags the start and any other index the end. The fixed points are read from copy, not from c,
// because c may already carry the result of an earlier move.
void MoveArcGrip(CCurve& c, const CCurve& copy, const CPoint2D& p, int index, const GripMoveOutputs& out,
                 CVisitTracker* store)
{
    CCurve& src = const_cast<CCurve&>(copy);
    CSegment seg;
    // Leaves c and the status text as they are when the copy holds no arc.
    if (!src.GetSegment(seg, 0, true) || !seg.arc)
        return;
    const CPoint2D m = StoredMidpoint(store, true, CPoint2D(seg.mx, seg.my));
    const CPoint2D s(seg.sx, seg.sy);
    const CPoint2D e(seg.ex, seg.ey);
    double chord = 0.0, radius = 0.0, sweep = 0.0;
    // The points go in as start, point on the arc, end. Take a half circle of radius 1 from (1,0)
    // over (0,1) to (-1,0) and drag its start to (0,-1): the three points still lie on that
    // circle, but the sweep grows from 180 to 270 degrees.
    const bool made = index == 0 ? c.MakeArc3Points(p, m, e, &chord, &radius, &sweep)
                                 : c.MakeArc3Points(s, m, p, &chord, &radius, &sweep);
    // Three points on one line define no circle, for instance. The entity then goes back to the
    // state of the copy, and the status text is not touched.
    if (!made) {
        RestoreFromCopy(c, copy);
        return;
    }
    // The status output is optional. The length loses its sign through fabs while the angle keeps
    // it: radius 2 and a sweep of -pi/2 give -90 degrees and a length of about 3.14.
    if (out.status)
        *out.status = ArcStatusText(radius, sweep * kRadToDeg, chord, std::fabs(radius * sweep));
}

}  // namespace

// An arc has one segment, so piece 0 is taken whatever path or segment the caller names.
PathObjPtr CArcKindOps::TangentTarget(CCurve& c, PathObj*, int, double reach) const
{
    return PickedPieceExtended(c, 0, reach);
}

bool CArcKindOps::IsOpenPath(CCurve&) const
{
    return true;
}

// Moves one end along the circle, keeping the centre, the radius, the direction and the other end.
// Only the angle of the point counts, not its distance. A counter-clockwise arc from 0 to 90
// degrees whose end is moved towards 180 degrees gets a sweep of 180; moving its start towards 270
// degrees also gives 180.
bool CArcKindOps::MoveEndTo(CCurve& c, const CPoint2D& point, bool atEnd) const
{
    CSegment seg;
    if (!c.GetSegment(seg, 0, true) || !seg.arc)
        return false;
    // The sign of the sweep carries the direction; a sweep of zero counts as counter-clockwise.
    const bool ccw = seg.sweep >= 0.0;
    const double aP = AngleFrom(seg.cx, seg.cy, point);
    const double aS = AngleFrom(seg.cx, seg.cy, CPoint2D(seg.sx, seg.sy));
    const double aE = AngleFrom(seg.cx, seg.cy, CPoint2D(seg.ex, seg.ey));
    const double sweep = atEnd ? SweepTowards(aS, aP, ccw) : SweepTowards(aP, aE, ccw);
    // The builder below is given no radius, so it follows from the distance between start and
    // centre. A new start must therefore be brought onto the circle first; the raw point would
    // change the radius.
    const CPoint2D start = atEnd ? CPoint2D(seg.sx, seg.sy) : OnCircle(seg, point);
    // Built in a temporary curve, so that a failure leaves c unchanged; on success its path is
    // handed over.
    CCurve made(-1);
    if (!made.MakeArcStartCenterAngle(start, CPoint2D(seg.cx, seg.cy), sweep))
        return false;
    c.SetPath(made.TakePath(), false, CurveKind::Arc);
    return true;
}

// Must split the families as AppendGrips does, because the index refers to the points listed
// there: in the first family index 0 is the start vertex.
void CArcKindOps::MoveGrip(CCurve& c, CCurve& copy, const GripMove& m) const
{
    if (m.family == GripFamily::First)
        MoveArcGrip(c, copy, m.to, m.index, m.outputs, m.store);
    else
        MoveArcHandle(c, copy, m.to, m.index, m.dx, m.dy, m.outputs);
}

void CArcKindOps::AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext*) const
{
    if (family == GripFamily::First)
        AppendPathVertices(c.GetPath(1), list);
    else
        AppendArcHandles(c, list);
}

bool CArcKindOps::CanLengthen(CCurve&) const
{
    return true;
}

// Scales the sweep by target / L, which gives the wanted length as long as L is the arc's present
// length; L must not be zero. The radius stays, so a target above the full circumference is
// refused, while one equal to it passes.
bool CArcKindOps::LengthenBy(CCurve& c, double, bool atEnd, double L, double target) const
{
    int index = 0;
    const std::optional<CSegment> arc = EndArc(c, atEnd, &index);
    if (!arc || kTwoPi * arc->radius < target)
        return false;
    const double start = AngleOf(arc->cx, arc->cy, arc->sx, arc->sy);
    const double sweep = arc->sweep * target / L;
    // The start angle shifts only when the start end is lengthened, by the growth of the sweep, so
    // that the far end stays put. With radius 2, an arc from 0 to 90 degrees, L = pi and target =
    // 2 pi, the sweep becomes 180; at the start end the new start is 0 - (180 - 90) = -90 and the
    // end remains at 90.
    RebuildEndArc(c, *arc, index, atEnd, atEnd ? start : start - (sweep - arc->sweep), sweep);
    return true;
}

std::optional<PathPoint> CArcKindOps::LengthenToPoint(CCurve& c, double x, double y, bool atEnd, const PathPoint&,
                                                      double, double ext) const
{
    return LengthenEndSegmentToPoint(c, x, y, atEnd, ext);
}

double CArcKindOps::Area(CCurve& c) const
{
    return CCurve::GetPathArea(c.GetPath(), true);
}

// Only the three snaps that depend on the circle are worked out here; the base class answers the
// rest. The tangent snap alone needs the query's base point.
std::optional<std::vector<CPoint2D>> CArcKindOps::SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const
{
    switch (snap) {
    case SnapKind::Centre: return ArcCentres(c);
    case SnapKind::Quadrant: return ArcQuadrants(c);
    case SnapKind::Tangent: return ArcTangents(c, query.base);
    default: return CKindOps::SnapPoints(c, snap, query);
    }
}

void CArcKindOps::ReverseDirection(CCurve& c) const
{
    Reverse(c, c.GetPath(1));
}

// An arc has a single direction, so the clicked position plays no part and the answer is always
// true.
bool CArcKindOps::ReverseAt(CCurve& c, double, double) const
{
    Reverse(c, c.GetPath(1));
    return true;
}

bool CArcKindOps::SetStartPoint(CCurve& c, double x, double y) const
{
    return SetPolylineStartPoint(c, x, y);
}

int CArcKindOps::BuildPatternRuns(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, double scale) const
{
    return c.AddPatternedPath(c.path.get(), dc, pattern, scale);
}

void CArcKindOps::DrawKindGeometry(CCurve& c, CDrawContext& dc, const CLinePattern*, CPointList& starts) const
{
    DrawMarkedPath(c, dc, starts);
}

// Adds two points, first the middle of the arc and then its centre; a curve that ArcOf cannot read
// as an arc adds none.
void CArcKindOps::OverlaySpecialPoints(CCurve& c, const PathObj*) const
{
    PathPoint centre{};
    double r = 0.0, a0 = 0.0, sweep = 0.0;
    int32_t dir = 1;
    if (ArcOf(c, centre, r, a0, sweep, dir)) {
        // The absolute value leaves the direction to dir alone, whatever sign the sweep has. From
        // angle 0 with a sweep of pi/2 and dir -1 the middle lies at -pi/4; at radius 2 that is
        // about (1.41, -1.41) from the centre.
        const double a = a0 + (dir < 0 ? -1.0 : 1.0) * std::abs(sweep) / 2.0;
        c.GripPoints().AddPoint(centre.x + r * std::cos(a), centre.y + r * std::sin(a));
        c.GripPoints().AddPoint(centre.x, centre.y);
    }
}

void CArcKindOps::AddToPrimitiveList(CCurve& curve, CPrimitiveList& list, double dx, double dy, double scale, double c,
                                     double s, const CPoint2D& rotationCentre) const
{
    CCurve::AddPathToPrimitiveList(list, curve.path.get(), dx, dy, scale, c, s, rotationCentre, curve.color, false);
}

void CArcKindOps::DrawTransformed(CCurve& curve, CDrawContext& dc, const CPoint2D& position, double scale, double c,
                                  double s) const
{
    DrawPlacedPath(dc, curve.path.get(), position, scale, c, s);
}

std::optional<double> CArcKindOps::EndDirection(CCurve& c) const
{
    return DrawnPathEndDirection(c);
}

std::optional<CPoint2D> CArcKindOps::CenterPoint(CCurve& c, int segment) const
{
    return SegmentArcCentre(c, segment);
}

int CArcKindOps::TrimAt(CCurve& c, double x, double y, const PathParam& position, bool start) const
{
    return TrimArcOrCircle(c, x, y, position, start);
}

ProfileTake CArcKindOps::OpenProfileTake(CCurve& c) const
{
    return WhileOpen(c, ProfileTake::ArcAsPolyline);
}

const char* CArcKindOps::TracedElementName(CCurve&) const
{
    return "Arc";
}

// Ignores which grip is held: the full circle and the guides through both ends are written for
// either one.
void CArcKindOps::GripGuides(CCurve& c, int, GuideWriter& w) const
{
    CSegment seg;
    if (!c.GetSegment(seg, 0, true, c.GetPath(1)) || !seg.arc)
        return;
    const CPoint2D s(seg.sx, seg.sy), e(seg.ex, seg.ey);
    w.Circle(CPoint2D(seg.cx, seg.cy), seg.radius);
    w.Ortho(s);
    w.Ortho(e);
    w.Diag(s);
    w.Diag(e);
}

// The radial guide runs through the centre and the given point, so it serves the middle of the arc
// as well as other points; the index is not used.
void CArcKindOps::SpecialPointGuides(CCurve& c, int, const CPoint2D& P, GuideWriter& w) const
{
    CSegment seg;
    if (!c.GetSegment(seg, 0, true, c.GetPath(1)) || !seg.arc)
        return;
    const CPoint2D centre(seg.cx, seg.cy);
    w.Radial(centre, P);
    w.Ortho(centre);
}
