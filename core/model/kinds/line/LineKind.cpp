/*
 * Edits, measures and draws straight lines from nothing more than their two end points. Nearly
 * every edit follows one pattern: read both ends, work out the new position of one or both, and
 * build the segment again, with the start kept as the first point. If the ends can't be read,
 * edits that check this leave the line as it was. The drawing, snap and guide answers take the
 * same two ends and derive the midpoint or the direction from them.
 */
#include "core/model/kinds/line/LineKind.h"

#include "core/geometry/CViewMapping.h"
#include "core/geometry/PointDistance.h"
#include "core/geometry/SortedArrays.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathFlatten.h"
#include "core/geometry/path/curve/PathPolyWalk.h"
#include "core/geometry/path/curve/PathSplineQuery.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "core/geometry/path/intersect/PathIntersect.h"
#include "core/geometry/path/offset/PathOffset.h"
#include "core/model/base/ModelTolerance.h"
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
#include "core/model/entities/EntityCollector.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityDisplay.h"
#include "core/model/entities/EntityDrawHelpers.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/model/entities/EntityPlacedSymbol.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/entities/SmartGuides.h"
#include "core/model/entities/KindOps.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/entities/VertexEdit.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "core/model/collection/CollectionKindAnswers.h"
#include "core/model/parts/PartsKindAnswers.h"
#include "core/settings/COpzioni.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

// A line turns round by swapping its ends.
bool SwapLineEnds(CCurve& c)
{
    CPoint2D s;
    CPoint2D e;
    if (!c.GetEndPoint(0, s) || !c.GetEndPoint(1, e))
        return false;
    // Both ends are already held in local copies, so replacing the path here can't lose them.
    c.MakeLinePath(e, s);
    return true;
}

}  // namespace

// Only the reach matters; a line has one segment, so the path and segment number are not needed.
PathObjPtr CLineKindOps::TangentTarget(CCurve& c, PathObj*, int, double reach) const
{
    return StraightTangentTarget(c, reach);
}

bool CLineKindOps::IsOpenPath(CCurve&) const
{
    return true;
}

// Changes the length but keeps the direction: the point only says how far from the fixed end the
// moved one goes.
bool CLineKindOps::MoveEndTo(CCurve& c, const CPoint2D& point, bool atEnd) const
{
    CPoint2D s, e;
    if (!c.GetEndPoint(0, s) || !c.GetEndPoint(1, e))
        return false;
    const CPoint2D fixed = atEnd ? s : e;
    const CPoint2D moved = atEnd ? e : s;
    const double len = PointDistance(fixed, moved);
    // Below this length the line has no usable direction, and the division by len would blow up.
    if (len < kModelGeomTolerance)
        return false;
    const double d = PointDistance(fixed, point);
    // For a line from (0, 0) to (10, 0) with its end moved to the point (3, 4), d is 5 and the end
    // lands at (5, 0). Since d is never negative, a point behind the fixed end can't turn the line
    // round.
    const CPoint2D to(fixed.x + (moved.x - fixed.x) / len * d, fixed.y + (moved.y - fixed.y) / len * d);
    // The fixed end keeps its place in the order, so the line's direction survives when its start
    // is the one moved.
    c.MakeSegment(atEnd ? fixed : to, atEnd ? to : fixed, CurveKind::Line);
    return true;
}

// The two ends, then the middle, which moves the line as a whole.
void CLineKindOps::AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext*) const
{
    if (family == GripFamily::First)
        AppendEndGrips(c, list);
    else
        AppendMidpointHandle(c, list);
}

// The split by family must match AppendGrips, since a grip's index has a meaning only within its
// own family.
void CLineKindOps::MoveGrip(CCurve& c, CCurve& copy, const GripMove& m) const
{
    if (m.family == GripFamily::First)
        MoveLineGrip(c, copy, m.to, m.index, m.outputs);
    else
        MoveByMidpointHandle(c, m.dx, m.dy);
}

bool CLineKindOps::CanLengthen(CCurve&) const
{
    return true;
}

// The target is the whole new length, measured from the end that stays. A line from (0, 0) to (10,
// 0) with target 15 and atEnd false gets its start at (-5, 0). The target must be positive: zero
// would collapse the line and a negative one would flip it.
bool CLineKindOps::LengthenBy(CCurve& c, double, bool atEnd, double, double target) const
{
    double sx = 0, sy = 0, ex = 0, ey = 0;
    if (!c.GetEndPointXY(0, sx, sy) || !c.GetEndPointXY(1, ex, ey))
        return false;
    const double len = PointDistance(sx, sy, ex, ey);
    if (len < kModelGeomTolerance)
        return false;
    const double ux = (ex - sx) / len, uy = (ey - sy) / len;
    if (atEnd)
        c.MakeSegment(CPoint2D(sx, sy), CPoint2D(sx + target * ux, sy + target * uy), CurveKind::Line);
    else
        c.MakeSegment(CPoint2D(ex - target * ux, ey - target * uy), CPoint2D(ex, ey), CurveKind::Line);
    return true;
}

std::optional<PathPoint> CLineKindOps::LengthenToPoint(CCurve& c, double, double, bool atEnd, const PathPoint& end,
                                                       double angle, double ext) const
{
    // The angle has to point outwards along the line at the end being moved, or the line will
    // turn. From the end (10, 0) with angle 0 and ext 2.5 the new end is (12.5, 0).
    const PathPoint moved{end.x + ext * std::cos(angle), end.y + ext * std::sin(angle)};
    double ox = 0, oy = 0;
    c.GetEndPointXY(atEnd ? 0 : 1, ox, oy);
    if (atEnd)
        c.MakeSegment(CPoint2D(ox, oy), CPoint2D(moved.x, moved.y), CurveKind::Line);
    else
        c.MakeSegment(CPoint2D(moved.x, moved.y), CPoint2D(ox, oy), CurveKind::Line);
    return moved;
}

bool CLineKindOps::IsClosed(CCurve&, PathObj*) const
{
    return false;
}

void CLineKindOps::NodePoints(CCurve& c, CPointList& out) const
{
    AddPathEnds(c, out);
}

// Nothing is reported to the caller; when the ends can't be read the line just keeps its
// direction.
void CLineKindOps::ReverseDirection(CCurve& c) const
{
    SwapLineEnds(c);
}

bool CLineKindOps::ReverseAt(CCurve& c, double, double) const
{
    return SwapLineEnds(c);
}

// A line can start only at one of its two ends, so the given point is ignored and the ends are
// swapped.
bool CLineKindOps::SetStartPoint(CCurve& c, double, double) const
{
    return SwapLineEnds(c);
}

int CLineKindOps::BuildPatternRuns(CCurve& c, CDrawContext&, const CLinePattern* pattern, double scale) const
{
    PathPoint a{}, b{};
    if (c.path.get() && path_start_point(c.path.get(), &a) && path_end_point(c.path.get(), &b))
        c.primitives->AddStyledLine(a.x, a.y, b.x, b.y, pattern, scale, c.color);
    return 1;
}

// Draws one plain stroke; the line pattern is not applied here.
void CLineKindOps::DrawKindGeometry(CCurve& c, CDrawContext& dc, const CLinePattern*, CPointList& starts) const
{
    PathPoint a{}, b{};
    if (path_start_point(c.path.get(), &a) && path_end_point(c.path.get(), &b)) {
        const DevicePoint da = ToDevice(*dc.mapping, a.x, a.y);
        const DevicePoint db = ToDevice(*dc.mapping, b.x, b.y);
        dc.device->MoveTo(da.x, da.y);
        dc.device->LineTo(db.x, db.y);
        if (dc.startPoints) {
            // The start point is stored in model coordinates, not in the device coordinates used
            // for the stroke.
            starts.AddPoint(a.x, a.y);
            c.BuildDirectionMarks(dc, c.path.get(), c.MarkerPoints(), true);
        }
    }
}

void CLineKindOps::OverlaySpecialPoints(CCurve& c, const PathObj* p) const
{
    PathPoint mid{};
    if (path_mid_point(p, &mid))
        c.GripPoints().AddPoint(mid.x, mid.y);
}

void CLineKindOps::AddToPrimitiveList(CCurve& curve, CPrimitiveList& list, double dx, double dy, double scale, double c,
                                      double s, const CPoint2D& rotationCentre) const
{
    CCurve::AddPathToPrimitiveList(list, curve.path.get(), dx, dy, scale, c, s, rotationCentre, curve.color, false);
}

void CLineKindOps::DrawTransformed(CCurve& curve, CDrawContext& dc, const CPoint2D& position, double scale, double c,
                                   double s) const
{
    DrawPlacedPath(dc, curve.path.get(), position, scale, c, s);
}

std::optional<CPoint2D> CLineKindOps::PerpendicularFoot(CCurve&, PathObj* p, double qx, double qy, double fx,
                                                        double fy) const
{
    return StraightLineFoot(p, qx, qy, fx, fy);
}

std::optional<double> CLineKindOps::EndDirection(CCurve& c) const
{
    return StraightEndDirection(c);
}

void CLineKindOps::MovePickedVertices(CCurve& c, double dx, double dy, const std::vector<int>& picked) const
{
    CPoint2D s, e;
    if (!c.GetEndPoint(0, s, c.GetPath(1)) || !c.GetEndPoint(1, e, c.GetPath(1)))
        return;
    // Index 0 is the start and any other index the end. Picking 0 and 1 shifts the whole line, and
    // an index listed twice moves its end twice: {1, 1} with dx = 5 shifts the end by 10.
    for (int g : picked) {
        CPoint2D& p = g == 0 ? s : e;
        p.x += dx;
        p.y += dy;
    }
    // Built once after the loop, so that both ends are in place before the path changes.
    c.MakeSegment(s, e, CurveKind::Line);
}

// Puts the cut end exactly at (x, y) without projecting it, so the point must lie on the line or
// the line will turn. Returns 1 when trimmed and 0 when the ends can't be read.
int CLineKindOps::TrimAt(CCurve& c, double x, double y, const PathParam&, bool start) const
{
    CPoint2D s, e;
    if (!c.GetEndPoint(0, s) || !c.GetEndPoint(1, e))
        return 0;
    if (start)
        c.MakeSegment(CPoint2D(x, y), e, CurveKind::Line);
    else
        c.MakeSegment(s, CPoint2D(x, y), CurveKind::Line);
    return 1;
}

// --- snaps, guides, boxes and what other layers show ------------------------------

// The middle between the ends is both the line's centre and its middle.
std::optional<std::vector<CPoint2D>> CLineKindOps::SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const
{
    // The other snap kinds get the base class's general answer.
    if (snap != SnapKind::Centre && snap != SnapKind::Mid)
        return CKindOps::SnapPoints(c, snap, query);
    PathPoint s{}, e{};
    const PathObj* p = c.GetPath();
    // Without a usable path the answer is an empty list, and the base class is not asked.
    if (!p || !path_start_point(p, &s) || !path_end_point(p, &e))
        return std::vector<CPoint2D>{};
    // From (0, 0) to (10, 4) this gives the one point (5, 2).
    return std::vector<CPoint2D>{CPoint2D((s.x + e.x) / 2.0, (s.y + e.y) / 2.0)};
}

void CLineKindOps::GripGuides(CCurve& c, int grip, GuideWriter& w) const
{
    CPoint2D s, e;
    if (!GuideEnds(c, s, e))
        return;
    // The perpendicular goes through the end opposite the hovered one.
    const CPoint2D anchor = grip != 0 ? s : e;
    w.Pair(anchor, GuideDirection(s, e));
    // Both ends get these guides whichever one is hovered; only the anchor of the pair above
    // depends on the grip.
    w.Ortho(s);
    w.Ortho(e);
    w.Diag(s);
    w.Diag(e);
}

void CLineKindOps::SpecialPointGuides(CCurve& c, int, const CPoint2D& p, GuideWriter& w) const
{
    AddStraightSpecialPointGuides(c, p, w);
}

// Tells the profile code to take the line by its ends, as a polyline.
ProfileTake CLineKindOps::OpenProfileTake(CCurve&) const
{
    return ProfileTake::EndsAsPolyline;
}
