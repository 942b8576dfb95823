// The snapping pipeline, the tracking guides the clicks record, and the
// timer's object snap search that feeds the pipeline.

#include "cad/commands/SnapPipeline.h"
#include "cad/commands/CadViewHost.h"
#include "cad/commands/ViewSwitches.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/PointDistance.h"
#include "core/model/collection/ObjectSnap.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/EntitySnap.h"
#include "core/model/entities/EntityProjection.h"
#include "core/settings/COpzioni.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace {

// The marker of a tracked point, half-size in pixels.
constexpr int kTrackMarkerPixels = 8;
// Put on the guide or guide pair that holds the cursor; SnapToTrackingGuides first sets the guides
// back to kGuideColor, so a highlight lasts one pass.
constexpr int kGuideActiveColor = 252;
// The parallel snap's guide line, in drawing units.
constexpr double kParallelGuideLength = 100.0;
// Commands whose rubber band does not start at the last click.
constexpr int32_t kCommandsKeepingRay[] = {23, 24, 25};
// Both ends are inclusive. In these steps a polyline's rubber band does not count as straight, so
// SnapRelative starts the guide ray at the last point instead of beyond the cursor.
constexpr int32_t kPolylineArcStepFirst = 118;
constexpr int32_t kPolylineArcStepLast = 135;

// Distance to the endless line through a and b, as the cross product over the length. For p (3,4),
// a (0,0), b (10,0) it is |10*4 - 0*3| / 10 = 4. When a and b coincide there is no direction, so
// the distance to a is used.
double LineDistance(const CPoint2D& p, const CPoint2D& a, const CPoint2D& b)
{
    const double len = PointDistance(a, b);
    if (len <= 0.0)
        return PointDistance(p, a);
    return std::fabs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / len;
}

// Perpendicular projection onto the endless line: t is not clamped, so the foot may lie outside a
// and b. For p (3,4), a (0,0), b (10,0), t is 30 / 100 = 0.3 and the foot (3,0). Coinciding points
// give a, which avoids a division by zero.
CPoint2D LineFoot(const CPoint2D& p, const CPoint2D& a, const CPoint2D& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    if (l2 <= 0.0)
        return a;
    const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2;
    return CPoint2D(a.x + t * dx, a.y + t * dy);
}

// For a circle guide p1 is the centre, and the distance counts to the rim from inside or outside:
// radius 5 with p 3 units from the centre gives 2.
double GuideDistance(const CTrackGuide& g, const CPoint2D& p)
{
    return g.circle ? std::fabs(PointDistance(p, g.p1) - g.radius) : LineDistance(p, g.p1, g.p2);
}

// On a circle the point is moved along its radius to the rim: centre (0,0), radius 10 and p (3,4)
// give d = 5 and the foot (6,8).
CPoint2D GuideFoot(const CTrackGuide& g, const CPoint2D& p)
{
    if (!g.circle)
        return LineFoot(p, g.p1, g.p2);
    const double d = PointDistance(p, g.p1);
    // At the centre no direction is nearer than another, so the rim point on the positive x side
    // is taken rather than dividing by zero.
    if (d <= 0.0)
        return CPoint2D(g.p1.x + g.radius, g.p1.y);
    return CPoint2D(g.p1.x + (p.x - g.p1.x) * g.radius / d, g.p1.y + (p.y - g.p1.y) * g.radius / d);
}

// The meeting points of two guides (lines or circles).
std::vector<CPoint2D> GuideIntersections(const CTrackGuide& a, const CTrackGuide& b)
{
    // Stays empty when the guides do not meet; otherwise it gets one point for two lines and two
    // points when a circle takes part.
    std::vector<CPoint2D> out;
    const auto lineCircle = [&out](const CTrackGuide& line, const CTrackGuide& circle) {
        const CPoint2D foot = LineFoot(circle.p1, line.p1, line.p2);
        const double d = PointDistance(foot, circle.p1);
        if (d > circle.radius)
            return;
        const double h = std::sqrt(circle.radius * circle.radius - d * d);
        const double len = PointDistance(line.p1, line.p2);
        if (len <= 0.0)
            return;
        const double ux = (line.p2.x - line.p1.x) / len, uy = (line.p2.y - line.p1.y) / len;
        out.emplace_back(foot.x + h * ux, foot.y + h * uy);
        out.emplace_back(foot.x - h * ux, foot.y - h * uy);
    };
    if (!a.circle && !b.circle) {
        const double rx = a.p2.x - a.p1.x, ry = a.p2.y - a.p1.y;
        const double sx = b.p2.x - b.p1.x, sy = b.p2.y - b.p1.y;
        const double den = rx * sy - ry * sx;
        // The cross product is compared with the product of both lengths, so the test depends on
        // the angle between the lines and not on how long they are. A guide of zero length also
        // ends here, since both sides are then zero.
        if (std::fabs(den) <= geometry_tol::kNullVector * std::hypot(rx, ry) * std::hypot(sx, sy))
            return out;
        // The parameter along a. With a from (0,0) to (10,0) and b from (4,-1) to (4,1), den is 20
        // and t is 8 / 20 = 0.4, so they meet at (4,0). Neither t nor b's own parameter is
        // limited, so both count as endless lines.
        const double t = ((b.p1.x - a.p1.x) * sy - (b.p1.y - a.p1.y) * sx) / den;
        out.emplace_back(a.p1.x + t * rx, a.p1.y + t * ry);
    } else if (a.circle && b.circle) {
        const double d = PointDistance(a.p1, b.p1);
        // Circles with a common centre, too far apart, or one inside the other without touching
        // have no meeting point to offer.
        if (d <= 0.0 || d > a.radius + b.radius || d < std::fabs(a.radius - b.radius))
            return out;
        // Distance from a's centre to the chord both circles share. Radii 5 and 5 with centres 6
        // apart give m = 36 / 12 = 3 and h = 4, so the points lie 4 to either side of the centre
        // line.
        const double m = (a.radius * a.radius - b.radius * b.radius + d * d) / (2.0 * d);
        // Where the circles just touch, rounding can push the difference slightly below zero; the
        // max keeps the root from becoming NaN.
        const double h = std::sqrt(std::max(0.0, a.radius * a.radius - m * m));
        const double ux = (b.p1.x - a.p1.x) / d, uy = (b.p1.y - a.p1.y) / d;
        const CPoint2D mid(a.p1.x + m * ux, a.p1.y + m * uy);
        out.emplace_back(mid.x - h * uy, mid.y + h * ux);
        out.emplace_back(mid.x + h * uy, mid.y - h * ux);
    } else {
        // The lambda takes the line first, so the two are swapped when a is the circle.
        lineCircle(a.circle ? b : a, a.circle ? a : b);
    }
    return out;
}

// In these states, and with a point already given, SnapRelative lets polar, ortho and radial
// snapping count from lastPoint.
bool ExpectsRelativePoints(SelectionState s)
{
    return s == SelectionState::NextPoint || s == SelectionState::PressRelative;
}

}  // namespace

// The arguments are kept by reference, so they must outlive the pipeline.
SnapPipeline::SnapPipeline(ICadViewHost& host, const ViewSwitches& switches, SnapPort& port, CQVKCurves& guides)
    : m_host(host), m_switches(switches), m_port(port), m_guides(guides)
{
}

// The scale comes from the window's width alone: 400 units shown over 800 pixels turn 10 pixels
// into 5 units. A window without width gives 0, so the distances built on this shrink to nothing
// instead of dividing by zero.
double SnapPipeline::PixelsToWorld(double pixels) const
{
    int w = 0, h = 0;
    m_host.GetClientSize(w, h);
    return w > 0 ? pixels * m_host.GetVisibleWindow().Width() / w : 0.0;
}

// Twice the pick box, so a box of 5 pixels captures within 10 pixels at the current zoom.
double SnapPipeline::CaptureDistance() const
{
    return PixelsToWorld(2.0 * m_port.CaptureBoxPixels());
}

// Clearing the kind is enough to drop the deferred snap: DeferredBase tests it before it reads the
// stored point or entity.
void SnapPipeline::ForgetPress()
{
    m_outcome.onGrip = false;
    m_deferredKind = 0;
}

// Each pass works on the point the previous one left, so a later pass can move what an earlier one
// found. The outcome fields are rewritten on the way, for plain moves as well as clicks, while the
// deferred snap changes only on a click that takes a candidate.
CPoint2D SnapPipeline::Snap(const CPoint2D& raw, bool click)
{
    const SnapStep s = m_port.CurrentStep();
    const ViewSwitches& sw = m_switches;
    const COpzioni& o = m_port.SnapOptions();
    CPoint2D world = raw;

    // Object snap: the nearest fresh candidate of the timer's search.
    m_outcome.objectSnapKind = 0;
    bool objectSnapped = false;
    CQVKCurves* snapCollection = m_host.GetSnapCollection();
    if (s.pointExpected && sw.objectSnap && snapCollection) {
        CSnapCandidateList& list = snapCollection->GetSnapCandidates();
        // The list gets a copy, so a miss leaves world as it was.
        CPoint2D at = world;
        int32_t kind = 0;
        const void* entity = nullptr;
        if (list.FindNearest(at, PixelsToWorld(o.AutosnapmarkerSizePixel), kind, entity)) {
            world = at;
            objectSnapped = true;
            m_outcome.objectSnapKind = kind;
            // Just a click commits the candidate. Taking one of another kind sets the deferred
            // kind to 0, which ends a deferred snap left by an earlier click.
            if (click) {
                m_deferredKind = (kind == SNAP_DEFERRED_PERPENDICULAR || kind == SNAP_DEFERRED_TANGENT) ? kind : 0;
                // The snapped place is kept because an entity can offer several feet or tangent
                // points; DeferredBase searches around this one.
                m_deferredPoint = at;
                m_deferredEntity = 0;
                // The list names entities by id (negated for an entity's second
                // candidate); the deferred kinds always come from an entity, so
                // the id 1 is no marker here.
                if (m_deferredKind)
                    m_deferredEntity = std::abs(SnapEntityId(entity));
                // The candidates belonged to the point just taken; if they stayed, the next moves
                // could snap back to them before the timer searches again.
                list.RemoveAll();
            }
        }
    }

    // The background image's pixels, while the drawing has its picture.
    if (sw.rasterSnap)
        if (const CCadDrawing* d = m_host.GetDrawing(); d && !d->rasterFile.empty() && d->rasterImage)
            SnapToRaster(world, *d->rasterImage, d->rasterFrame, m_port.SnapPickDistance());

    // While the step is selecting, the cursor stays off the grid, so picking is not pulled away
    // from what it points at.
    if (sw.gridSnap && s.selectionState != SelectionState::Selecting)
        SnapToGrid(world, GridSnapSettings{o.GridSizeX, o.GridSizeY, o.GridOffsetX, o.GridOffsetY, o.GridAngle});

    // The relative pass comes before the grips, so a grip or vertex within reach has the last word
    // on the point.
    SnapRelative(world, s, objectSnapped);
    SnapToGrips(world, objectSnapped);
    return world;
}

// Rebuilds the shown rays and marker from scratch on each call. The passes run as guides, polar,
// parallel, ortho and radial, each on the point left by the one before; tracked records whether
// polar, parallel or ortho acted, which decides whether a ray is drawn.
void SnapPipeline::SnapRelative(CPoint2D& world, const SnapStep& s, bool /*objectSnapped*/)
{
    const ViewSwitches& sw = m_switches;
    const COpzioni& o = m_port.SnapOptions();
    const double capture = CaptureDistance();
    CQVKCurves* snapCollection = m_host.GetSnapCollection();
    SnapOutcome& out = m_outcome;
    // Cleared first because the blocks below set these only when their mode applies; without this
    // the last pass's result would show through.
    out.guideSnapped = out.polarActive = out.polarSnapped = out.radialSnapped = false;
    out.orthoActive = out.radialActive = false;
    out.tracked = false;
    // Empties the display collection so that rays, circles and markers do not pile up with each
    // pointer move. The guides laid down by clicks are in m_trackingGuides and stay.
    m_guides.RemoveAllCurves();

    const bool ctrl = m_host.IsCtrlHeld();
    // Ctrl turns the guides on for the moment, and dragging a selection uses them even though that
    // step may not expect a point.
    if ((s.pointExpected || s.commandId == GestureId::DragSelection) && (sw.smartPolar || ctrl))
        out.guideSnapped = SnapToTrackingGuides(world) != 0;

    // Without a given point lastPoint is no base to measure from, so polar, ortho and radial are
    // all held back by this.
    const bool relative = s.pointGiven && ExpectsRelativePoints(s.selectionState);
    if (sw.polarSnap && relative) {
        out.polarActive = true;
        PolarSnapSettings polar;
        // Angles are in radians. With the relative option the rays turn with the last segment: an
        // offset of 0.1 after a segment at 0.5 starts them at 0.6; without it they start at 0.1.
        polar.start = o.PolarSnapOffset + (o.PolarSnapRelative ? s.lastSegmentDirection : 0.0);
        polar.step = o.PolarSnapStep;
        if (o.PolarSnapUsaAltriAngoli)
            for (int i = 0; i < o.PolarSnapAltriAngoli.GetSize(); ++i)
                polar.moreAngles.push_back(o.PolarSnapAltriAngoli.GetAt(i)->x);
        // Active means the mode applies to this step, snapped that the point was within capture of
        // a ray; just the latter counts as tracked.
        out.polarSnapped = SnapPolar(world, s.lastPoint, polar, capture);
        out.tracked = out.polarSnapped;
    }

    out.parallelHolding = false;
    if (s.pointExpected && sw.objectSnap && snapCollection) {
        CSnapCandidateList& list = snapCollection->GetSnapCandidates();
        // The search leaves the parallel direction in the candidate list as a marker entry whose
        // feedback[0] is the angle in radians; UpdateParallelGuide reads the same entry.
        if (const int at = list.FindByType(SNAP_PARALLEL, kSnapMarkerEntity); at >= 0) {
            if (SnapParallel(world, s.lastPoint, list.GetAt(at)->payload.feedback[0], capture)) {
                out.parallelHolding = true;
                out.tracked = true;
                // The parallel snap moved the point after polar did, so polar no longer describes
                // where it is.
                out.polarSnapped = false;
            }
        }
    }

    // Shift switches ortho on for the moment. It takes no capture distance, so it counts as
    // tracked whenever it runs, and it follows the grid's angle.
    if ((sw.ortho || m_host.IsShiftHeld()) && relative) {
        out.orthoActive = true;
        SnapOrtho(world, s.lastPoint, o.GridAngle);
        out.tracked = true;
    }

    bool drawRay = out.tracked;
    if (sw.radialSnap && relative) {
        out.radialActive = true;
        out.radialSnapped = SnapRadial(world, s.lastPoint, o.RadialSnapSpace, capture);
        // Measured after the snap, so the circle runs through the point as it now stands. A radius
        // within the drawing's tolerance is left out.
        const double r = PointDistance(s.lastPoint, world);
        if (r > o.TollUnits) {
            CCurve* circle = m_guides.AddNewCurve(nullptr);
            circle->MakeCircle(s.lastPoint.x, s.lastPoint.y, r);
            circle->SetSelected(true, 0);
        }
        // With radial on the ray is shown even if the radius did not snap.
        drawRay = true;
    }
    // A ray needs two distinct points, so nothing is drawn while the cursor rests on the last
    // point.
    if (drawRay && PointDistance(s.lastPoint, world) > geometry_tol::kLength) {
        CPoint2D from = s.lastPoint;
        CPoint2D through = world;
        const int16_t band = s.bandKind;
        const bool keepsRay = std::find(std::begin(kCommandsKeepingRay), std::end(kCommandsKeepingRay), s.commandId) !=
                              std::end(kCommandsKeepingRay);
        const bool lineBand =
            band == CurveKind::Line || band == CurveKind::ConstructionLine || band == CurveKind::Ray ||
            (band == CurveKind::Polyline && (s.step < kPolylineArcStepFirst || s.step > kPolylineArcStepLast));
        // Both the band and the ray would start at lastPoint, so they would overlap when the last
        // click is that point and the band is straight.
        if (PointDistance(s.lastClicked, s.lastPoint) <= geometry_tol::kLength && !keepsRay && lineBand) {
            // The rubber band already runs to the cursor: the guide runs on beyond it.
            from = world;
            // Mirrors lastPoint through the cursor to keep the direction: from (0,0) with the
            // cursor at (10,5), the ray starts at (10,5) and passes through (20,10).
            through = CPoint2D(2.0 * world.x - s.lastPoint.x, 2.0 * world.y - s.lastPoint.y);
        }
        CCurve* ray = m_guides.AddNewCurve(nullptr);
        ray->MakeSegment(from, through, CurveKind::Ray);
        ray->SetSelected(true, 0);
        AddSnapMarker(m_guides, world, kTrackMarkerPixels);
    }
}

// Two sources are tried in turn: the grips of selected entities, which an object snap suppresses,
// and then the port's vertices, which are checked in either case and can replace a grip found
// first.
void SnapPipeline::SnapToGrips(CPoint2D& world, bool objectSnapped)
{
    // Grips of the selected entities, and the picked vertices.
    SnapOutcome& out = m_outcome;
    out.onGrip = false;
    CQVKCurves* curves = m_port.SnapCurves();
    if (!objectSnapped && curves && curves->CountSelected() > 0) {
        // Built afresh for this call: the hit test below gets just the entities that are selected
        // with grips and not erased.
        CDrawContext context;
        for (int i = 0; i < curves->GetSize(); ++i)
            if (CCurve* c = curves->GetAt(i); c && c->IsSelectedWithGrips() && !c->IsErased())
                context.gripList.push_back(c);
        int first = -1, second = -1, third = -1;
        double gx = 0.0, gy = 0.0;
        if (!context.gripList.empty() &&
            curves->FindGripAtPoint(world.x, world.y, PixelsToWorld(m_port.SnapOptions().GripSizePixel), &first,
                                    &second, &third, &gx, &gy, context)) {
            world = CPoint2D(gx, gy);
            out.onGrip = true;
            out.gripPoint = world;
        }
    }
    if (const CSelectedGripArray* vertices = m_port.VertexTargets()) {
        const double pick = m_port.SnapPickDistance();
        // Distances are taken from the point as it arrived, so landing on one vertex does not
        // bring further ones into reach. If several are within the pick distance, the last in the
        // array holds.
        const CPoint2D at = world;
        for (int i = 0; i < vertices->GetSize(); ++i) {
            const CSelectedGrip* g = vertices->GetAt(i);
            if (PointDistance(at, g->point) < pick) {
                world = g->point;
                out.onGrip = true;
                out.gripPoint = world;
            }
        }
    }
}

// Solves the deferred snap again for each cursor position, since the foot or tangent point moves
// along the entity as the cursor does. The click's place picks the part of the entity and the
// cursor is the point to be perpendicular or tangent from.
std::optional<CPoint2D> SnapPipeline::DeferredBase(const CPoint2D& cursor) const
{
    if (!m_deferredKind)
        return std::nullopt;
    CQVKCurves* curves = m_port.SnapCurves();
    // The entity is held by id and looked up on each call, so one that can no longer be found
    // yields no base instead of a stale pointer.
    CCurve* c = curves ? curves->FindCurveById(m_deferredEntity) : nullptr;
    if (!c)
        return std::nullopt;
    // A local list, so the candidates the timer gathered for the view are left alone.
    CSnapCandidateList found;
    const CPoint2D& near = m_deferredPoint;
    const double tol = PixelsToWorld(m_port.SnapOptions().AperturSizePixel);
    const bool made = m_deferredKind == SNAP_DEFERRED_PERPENDICULAR
                          ? c->SnapPerpendicular(near.x, near.y, tol, cursor.x, cursor.y, found, false)
                          : c->SnapTangents(near.x, near.y, tol, cursor.x, cursor.y, found, false);
    if (!made || found.GetSize() == 0)
        return std::nullopt;
    return CPoint2D(found.GetAt(0)->x, found.GetAt(0)->y);
}

// Rebuilds the guide only while the candidate list is marked modified. Search clears that mark
// after its redraw, so a call must come before then to have an effect. With no parallel entry the
// old guide stays until ClearParallelGuide.
void SnapPipeline::UpdateParallelGuide(const CPoint2D& from)
{
    CQVKCurves* snap = m_host.GetSnapCollection();
    if (!snap || !snap->GetSnapCandidates().IsModified())
        return;
    CSnapCandidateList& list = snap->GetSnapCandidates();
    if (const int at = list.FindByType(SNAP_PARALLEL, kSnapMarkerEntity); at >= 0) {
        const double a = list.GetAt(at)->payload.feedback[0];
        // The segment gives the construction line its direction: an angle of 0 from (5,5) sets the
        // second point at (105,5).
        m_parallelGuide.MakeSegment(
            from, CPoint2D(from.x + kParallelGuideLength * std::cos(a), from.y + kParallelGuideLength * std::sin(a)),
            CurveKind::ConstructionLine);
        m_parallelGuide.SetSelected(true, 0);
    }
}

// --- tracking guides ------------------------------------------------------------------------------

void SnapPipeline::ClearTrackingGuides()
{
    // The label goes with the guides, since it names one that no longer exists.
    m_trackingGuides.RemoveAll();
    m_guideText.clear();
}

// Lays the two axis guides through the point, and the diagonals when their switch is on. Passing
// clearFirst as false adds to the guides already there, which lets callers combine several of
// these methods.
void SnapPipeline::AddFirstPointGuides(const CPoint2D& point, bool clearFirst)
{
    if (clearFirst)
        ClearTrackingGuides();
    CPickedEntityArray& g = m_trackingGuides;
    g_dSnapGridAngle = m_port.SnapOptions().GridAngle;
    g.AddRayGuide(point, 0.0, GuideKind::Ortho);
    g.AddRayGuide(point, kGuideRightAngle, GuideKind::Ortho);
    // False here, or the two axis guides just added would be wiped.
    if (m_switches.smartPolar45)
        Add45Guides(point, false);
}

void SnapPipeline::Add45Guides(const CPoint2D& point, bool clearFirst)
{
    if (clearFirst)
        ClearTrackingGuides();
    m_trackingGuides.AddRayGuide(point, kGuide45, GuideKind::Diagonal);
    m_trackingGuides.AddRayGuide(point, kGuide135, GuideKind::Diagonal);
}

void SnapPipeline::AddNextPointGuides(const CPoint2D& point, bool clearFirst)
{
    if (clearFirst)
        ClearTrackingGuides();
    CPickedEntityArray& g = m_trackingGuides;
    const CPoint2D from = m_port.CurrentStep().pickedPoint;
    // A picked point that coincides with this one gives no direction, so just the axis guides are
    // added.
    if (PointDistance(from, point) > geometry_tol::kLength) {
        // From (0,0) to (10,10) the angle is 45 degrees, so one guide runs on along the segment
        // and the other crosses it at 135.
        const double a = std::atan2(point.y - from.y, point.x - from.x);
        g.AddRayGuide(point, a, GuideKind::Tangent);
        g.AddRayGuide(point, a + kGuideRightAngle, GuideKind::Perpendicular);
    }
    g_dSnapGridAngle = m_port.SnapOptions().GridAngle;
    g.AddRayGuide(point, 0.0, GuideKind::Ortho);
    g.AddRayGuide(point, kGuideRightAngle, GuideKind::Ortho);
}

void SnapPipeline::AddEntityGuides(const CPoint2D& point, bool clearFirst)
{
    if (clearFirst)
        ClearTrackingGuides();
    CQVKCurves* curves = m_port.SnapCurves();
    if (!curves)
        return;
    for (int i = 0; i < curves->GetSize(); ++i) {
        CCurve* c = curves->GetAt(i);
        // The cheap tests and the extents come first, so the exact curve test runs for few
        // entities.
        if (!c || c->IsErased() || !c->IsDrawnInView() || !c->GetExtents().ContainsPoint(point.x, point.y))
            continue;
        // The point must lie on the curve within the length tolerance, not just near it on the
        // screen, so it should already be snapped.
        if (!c->IsPointOnCurve(point.x, point.y, geometry_tol::kLength))
            continue;
        // Two guides are added for each entity through the point, so a corner where two lines meet
        // gets four.
        if (const auto foot = ProjectPointWithTangent(*c, point.x, point.y)) {
            m_trackingGuides.AddRayGuide(point, foot->angle, GuideKind::Tangent);
            m_trackingGuides.AddRayGuide(point, foot->angle + kGuideRightAngle, GuideKind::Perpendicular);
        }
    }
}

void SnapPipeline::AddPolylineEndGuides(CCurve& entity, bool clearFirst)
{
    if (clearFirst)
        ClearTrackingGuides();
    double tx = 0.0, ty = 0.0;
    CPoint2D end;
    // Index 1 selects the end used here. Without both its position and its tangent nothing is
    // added, though clearFirst has already taken effect.
    if (!entity.GetEndPoint(1, end) || !entity.GetEndTangent(1, tx, ty))
        return;
    const double a = std::atan2(ty, tx);
    m_trackingGuides.AddRayGuide(end, a, GuideKind::Tangent);
    m_trackingGuides.AddRayGuide(end, a + kGuideRightAngle, GuideKind::Perpendicular);
}

void SnapPipeline::AddGripGuides(const CGripHitArrays& hits, bool clearFirst)
{
    if (clearFirst)
        ClearTrackingGuides();
    CQVKCurves* curves = m_port.SnapCurves();
    if (!curves)
        return;
    SmartPolarSettings settings;
    settings.diagonals = m_switches.smartPolar45 != 0;
    // The id and index arrays run in parallel: entry i of one belongs to entry i of the other, so
    // they must match in length. Ids that find no entity are skipped.
    for (size_t i = 0; i < hits.ids1.size(); ++i)
        if (CCurve* c = curves->FindCurveById(hits.ids1[i]))
            ::AddGripGuides(*c, hits.indexes1[i], &m_trackingGuides, 1, settings);
    for (size_t i = 0; i < hits.ids2.size(); ++i)
        if (CCurve* c = curves->FindCurveById(hits.ids2[i]))
            AddSpecialPointGuides(*c, hits.indexes2[i], &m_trackingGuides, 1, settings);
}

// Chooses the nearest guide within capture and moves the point to its foot; with exactly two in
// reach their meeting point is preferred. Returns 0 and leaves the point and the label unchanged
// when none is near.
int SnapPipeline::SnapToTrackingGuides(CPoint2D& point)
{
    CPickedEntityArray& guides = m_trackingGuides;
    const double capture = CaptureDistance();
    const CPoint2D incoming = point;
    std::vector<int> nearGuides;
    int chosen = -1;
    double best = 0.0;
    for (int i = 0; i < guides.GetSize(); ++i) {
        const CTrackGuide& g = guides.GetAt(i);
        // Done before the distance test, so guides now out of reach lose the highlight of the last
        // pass too.
        if (g.entity)
            g.entity->SetColor(kGuideColor);
        const double d = GuideDistance(g, incoming);
        if (d > capture)
            continue;
        nearGuides.push_back(i);
        // On equal distances the guide added later wins.
        if (chosen < 0 || d <= best) {
            chosen = i;
            best = d;
        }
    }
    if (chosen < 0)
        return 0;
    point = GuideFoot(guides.GetAt(chosen), incoming);
    const auto activate = [&guides](int i) {
        if (guides.GetAt(i).entity)
            guides.GetAt(i).entity->SetColor(kGuideActiveColor);
    };
    // With three or more in reach no pair stands out, so the nearest guide alone holds the point.
    if (nearGuides.size() == 2) {
        const CTrackGuide& a = guides.GetAt(nearGuides[0]);
        const CTrackGuide& b = guides.GetAt(nearGuides[1]);
        activate(nearGuides[0]);
        activate(nearGuides[1]);
        const std::vector<CPoint2D> meets = GuideIntersections(a, b);
        const CPoint2D* nearest = nullptr;
        for (const CPoint2D& m : meets)
            if (!nearest || PointDistance(m, incoming) < PointDistance(*nearest, incoming))
                nearest = &m;
        // Two nearly parallel guides can meet far away, and this check keeps the cursor from
        // jumping there; the foot on the nearest guide then stands.
        if (nearest && PointDistance(*nearest, incoming) <= capture)
            point = *nearest;
        m_guideText = "Inters: " + GuideLabel(a.kind) + "/" + GuideLabel(b.kind);
    } else {
        activate(chosen);
        m_guideText = GuideLabel(guides.GetAt(chosen).kind);
    }
    return 1;
}

void SnapPipeline::AddSnapMarker(CQVKCurves& collection, const CPoint2D& point, int sizePixels) const
{
    // Converted at the current zoom, so the marker keeps its screen size only if it is rebuilt
    // after a zoom.
    const double d = PixelsToWorld(sizePixels);
    CCurve* diamond = collection.AddNewCurve(nullptr);
    diamond->BeginPolyline(point.x, point.y + d);
    diamond->AddPoint(point.x + d, point.y);
    diamond->AddPoint(point.x, point.y - d);
    diamond->AddPoint(point.x - d, point.y);
    // Repeats the first point to close the diamond.
    diamond->AddPoint(point.x, point.y + d);
    CCurve* across = collection.AddNewCurve(nullptr);
    across->MakeSegment(CPoint2D(point.x - d, point.y), CPoint2D(point.x + d, point.y), CurveKind::Line);
    CCurve* up = collection.AddNewCurve(nullptr);
    up->MakeSegment(CPoint2D(point.x, point.y - d), CPoint2D(point.x, point.y + d), CurveKind::Line);
}

// --- the timer's object snap search ----------------------------------------------------------------

bool SnapPipeline::Search()
{
    CQVKCurves* snap = m_host.GetSnapCollection();
    if (!snap)
        return false;
    CSnapCandidateList& list = snap->GetSnapCandidates();
    const SnapStep s = m_port.CurrentStep();
    // A step that takes no point, or an empty mask, drops the candidates so that none is left for
    // Snap to find later.
    if (!s.pointExpected || m_switches.snapMask <= 0) {
        list.RemoveAll();
        return false;
    }
    // Switched off, the search is skipped but still reports true, and the list is left as it is;
    // Snap checks the same switch before it uses a candidate.
    if (!m_switches.objectSnap)
        return true;
    const COpzioni& o = m_port.SnapOptions();
    SnapCandidateSettings settings;
    settings.lifetime = o.SecondiDiVitaOSnapElements;
    settings.extendedLifetime = o.SecondiDiVitaOSnapElementsFar;
    settings.showMultiple = o.AbilitaMultiOSnap != 0;
    // Passed on at each search, so a changed option takes effect at the next timer tick.
    list.SetSettings(settings);
    double aperture = PixelsToWorld(o.AperturSizePixel);
    // Ctrl widens the search when extended intersections are wanted, by the option's factor: a
    // factor of 3 turns an aperture of 2 units into 6.
    if (m_host.IsCtrlHeld() && (m_switches.snapMask & SNAP_EXT_INTERSECTION))
        aperture *= o.MagnifyFactor;
    SnapSearchContext context;
    context.ready = true;
    context.view = this;
    // Before a step's first point there is no base to be perpendicular
    // or tangent from: those kinds are deferred until the cursor gives one.
    int32_t mask = m_switches.snapMask;
    // The deferred kinds are added to a local mask, beside the plain ones, so the user's switches
    // stay as they were.
    if (s.selectionState == SelectionState::FirstPoint) {
        if (mask & SNAP_PERPENDICULAR)
            mask |= SNAP_DEFERRED_PERPENDICULAR;
        if (mask & SNAP_TANGENT)
            mask |= SNAP_DEFERRED_TANGENT;
    }
    // Starting the last move again lets the snapped point follow a new candidate even if the mouse
    // stands still. It comes before the redraw below, which then shows the result.
    if (snap->SearchForOSnap(s.cursorPoint.x, s.cursorPoint.y, aperture, mask, s.lastPoint.x, s.lastPoint.y,
                             m_port.SearchBand(), s.lineDrawing ? 1 : 0, &context))
        m_port.CandidatesFound();
    if (list.IsModified()) {
        m_host.RedrawNow();
        // Cleared after the redraw, because code that runs during it, such as UpdateParallelGuide,
        // may still need to see the change.
        list.SetModified(false);
    }
    return true;
}
