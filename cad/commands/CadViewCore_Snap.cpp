// The cursor pipeline: every pointer position passes here on its way to the
// steps, through object snap, the background image's pixels, grid, tracking
// guides, polar, parallel, ortho, radial and grip snapping in a fixed order;
// the tracking guides the clicks record; and the timer's object snap search
// that feeds the pipeline.

#include "cad/commands/CadViewCore.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/PointDistance.h"
#include "core/model/collection/ObjectSnap.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/EntitySnap.h"
#include "core/model/entities/EntityProjection.h"
#include "core/settings/COpzioni.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace {

// A press and release this many pixels apart on an axis are a drag.
constexpr int kDragPixels = 35;
// The marker of a tracked point, half-size in pixels.
constexpr int kTrackMarkerPixels = 8;
// SnapToTrackingGuides gives this colour to the guides that hold the cursor and puts the others
// back to kGuideColor on each call.
constexpr int kGuideActiveColor = 252;
constexpr int32_t kCommandXline = 10;
// Commands whose rubber band does not start at the last click.
constexpr int32_t kCommandsKeepingRay[] = {23, 24, 25};
// Both ends are included: while the step lies in this range, a polyline band does not count as a
// straight line in SnapPoint.
constexpr int32_t kPolylineArcStepFirst = 118;
constexpr int32_t kPolylineArcStepLast = 135;
// Far enough along a direction to stand for an endless line.
constexpr double kFarAlong = 1e10;

// Distance to the endless line through a and b, as cross product over length. With a (0,0), b
// (10,0) and p (20,4) it is |10*4 - 0*20| / 10 = 4, although p lies beyond b.
double LineDistance(const CPoint2D& p, const CPoint2D& a, const CPoint2D& b)
{
    const double len = PointDistance(a, b);
    // Coincident points give no direction and would divide by zero, so the distance to a is used.
    if (len <= 0.0)
        return PointDistance(p, a);
    return std::fabs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / len;
}

// The parameter t is not clamped, so the foot may fall outside a-b: for a (0,0), b (10,0) and p
// (15,4), t is 150/100 = 1.5 and the foot (15,0).
CPoint2D LineFoot(const CPoint2D& p, const CPoint2D& a, const CPoint2D& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    if (l2 <= 0.0)
        return a;
    const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2;
    return CPoint2D(a.x + t * dx, a.y + t * dy);
}

// For a circle, p1 is the centre and the distance counts from inside as well as outside: radius 5
// and a point 3 from the centre give 2.
double GuideDistance(const CTrackGuide& g, const CPoint2D& p)
{
    return g.circle ? std::fabs(PointDistance(p, g.p1) - g.radius) : LineDistance(p, g.p1, g.p2);
}

// On a circle the point is pushed along its own radius: centre (0,0), radius 10 and p (3,4) at
// distance 5 give (6,8).
CPoint2D GuideFoot(const CTrackGuide& g, const CPoint2D& p)
{
    if (!g.circle)
        return LineFoot(p, g.p1, g.p2);
    const double d = PointDistance(p, g.p1);
    // At the centre no direction is nearer than another, so the point at angle zero is taken and
    // the division by d avoided.
    if (d <= 0.0)
        return CPoint2D(g.p1.x + g.radius, g.p1.y);
    return CPoint2D(g.p1.x + (p.x - g.p1.x) * g.radius / d, g.p1.y + (p.y - g.p1.y) * g.radius / d);
}

// The meeting points of two guides (lines or circles).
std::vector<CPoint2D> GuideIntersections(const CTrackGuide& a, const CTrackGuide& b)
{
    std::vector<CPoint2D> out;
    // Drops the centre onto the line, then steps half the chord either way. Radius 5 with the foot
    // 3 away gives h = 4. A line that just touches yields the same point twice, which callers must
    // tolerate.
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
        // The cross product grows with both lengths, so the tolerance is scaled by them and the
        // test depends on the angle alone. Parallel guides, coincident ones included, have no
        // meeting point.
        if (std::fabs(den) <= geometry_tol::kNullVector * std::hypot(rx, ry) * std::hypot(sx, sy))
            return out;
        // Position along a: for a from (0,0) to (10,0) and b from (4,-2) to (4,2), den is 40 and t
        // is 16/40 = 0.4, giving (4,0).
        const double t = ((b.p1.x - a.p1.x) * sy - (b.p1.y - a.p1.y) * sx) / den;
        out.emplace_back(a.p1.x + t * rx, a.p1.y + t * ry);
    } else if (a.circle && b.circle) {
        const double d = PointDistance(a.p1, b.p1);
        // No meeting point when the circles share a centre, lie too far apart or sit one inside
        // the other.
        if (d <= 0.0 || d > a.radius + b.radius || d < std::fabs(a.radius - b.radius))
            return out;
        // Distance from a's centre to the chord the circles share. Two radii of 5 with centres 6
        // apart give m = 3 and h = 4, so centres (0,0) and (6,0) meet at (3,4) and (3,-4).
        const double m = (a.radius * a.radius - b.radius * b.radius + d * d) / (2.0 * d);
        // When the circles barely touch, rounding can make the difference slightly negative; the
        // clamp keeps the square root from returning NaN.
        const double h = std::sqrt(std::max(0.0, a.radius * a.radius - m * m));
        const double ux = (b.p1.x - a.p1.x) / d, uy = (b.p1.y - a.p1.y) / d;
        const CPoint2D mid(a.p1.x + m * ux, a.p1.y + m * uy);
        out.emplace_back(mid.x - h * uy, mid.y + h * ux);
        out.emplace_back(mid.x + h * uy, mid.y - h * ux);
    } else {
        // The helper wants the line first, whichever way round the pair came.
        lineCircle(a.circle ? b : a, a.circle ? a : b);
    }
    return out;
}

// In these two states SnapPoint may measure from s.lastPoint, provided a point has been given;
// polar, ortho and radial snapping depend on it.
bool ExpectsRelativePoints(SelectionState s)
{
    return s == SelectionState::NextPoint || s == SelectionState::PressRelative;
}

}  // namespace

PointerInput::PointerInput() = default;
PointerInput::~PointerInput() = default;

// The scale comes from the view's width alone: 10 pixels in a client 1000 wide that shows 500
// units are 5 units. A client without width gives 0, so distances derived from it collapse to
// zero.
double CadViewCore::PixelsToWorld(double pixels) const
{
    int w = 0, h = 0;
    m_host.GetClientSize(w, h);
    return w > 0 ? pixels * m_host.GetVisibleWindow().Width() / w : 0.0;
}

// Twice the pick box, so a box of 5 pixels captures within 10. Without an options object the value
// of a default COpzioni is used.
double CadViewCore::SnapCaptureDistance() const
{
    const int32_t box = m_options ? m_options->PickBoxSizePixel : COpzioni().PickBoxSizePixel;
    return PixelsToWorld(2.0 * box);
}

// Returns 1 for a drag and 0 otherwise; world and device are rewritten to the snapped position.
int CadViewCore::SnapCursor(CPoint2D& world, ViewPixel& device, bool click)
{
    PointerInput& p = *m_pointer;
    world = m_host.DeviceToWorld(device);
    // The drag is judged on the incoming pixel, before snapping can move it, and per axis: 34 by
    // 34 pixels is no drag, 35 by 0 is. A nonzero dragKind makes it one at any distance, but only
    // while the left press is armed.
    const int drag =
        m_pointer->leftPressArmed && (m_pointer->dragKind != 0 || std::abs(device.x - p.pressDevice.x) >= kDragPixels ||
                                      std::abs(device.y - p.pressDevice.y) >= kDragPixels)
            ? 1
            : 0;
    const CPoint2D raw = world;
    world = SnapPoint(raw, click);
    // The pixel is recomputed only if snapping moved the point, so an unsnapped position is not
    // shifted by a conversion there and back.
    if (world.x != raw.x || world.y != raw.y)
        device = m_host.WorldToDevice(world);
    p.cursorDevice = device;
    return drag;
}

// Each stage works on the point the stage before left, so the order decides which snap prevails.
// Besides returning the point, it rewrites p.snap and rebuilds guideCollection; with click set it
// may also use up the object snap candidates, so it should not be called with click just to query
// a position.
CPoint2D CadViewCore::SnapPoint(const CPoint2D& raw, bool click)
{
    PointerInput& p = *m_pointer;
    CadCommandState& s = m_state;
    const ViewSwitches& sw = m_switches;
    COpzioni& o = Options();
    CPoint2D world = raw;
    const double pick = PickDistance();
    const double capture = SnapCaptureDistance();

    // Object snap: the nearest fresh candidate of the timer's search.
    p.snap.objectSnapKind = 0;
    // Remembered to the end, where a point caught by object snap is not pulled away to a grip.
    bool objectSnapped = false;
    CQVKCurves* snapCollection = m_host.GetSnapCollection();
    if (s.pointExpected && sw.objectSnap && snapCollection) {
        CSnapCandidateList& list = snapCollection->GetSnapCandidates();
        CPoint2D at = world;
        int32_t kind = 0;
        const void* entity = nullptr;
        // The search works on a copy, so world changes only when a candidate is found.
        if (list.FindNearest(at, PixelsToWorld(o.AutosnapmarkerSizePixel), kind, entity)) {
            world = at;
            objectSnapped = true;
            p.snap.objectSnapKind = kind;
            if (click) {
                // Only the two deferred kinds are kept for later; a click on another kind of
                // candidate resets this to 0 and so forgets an earlier deferred one.
                p.deferredKind = (kind == SNAP_DEFERRED_PERPENDICULAR || kind == SNAP_DEFERRED_TANGENT) ? kind : 0;
                p.deferredPoint = at;
                p.deferredEntity = 0;
                // The list names entities by id (negated for an entity's second
                // candidate); the deferred kinds always come from an entity, so
                // the id 1 is no marker here.
                if (p.deferredKind)
                    p.deferredEntity = std::abs(SnapEntityId(entity));
                // The candidates belonged to the point just clicked, so the next point must wait
                // for a new search to fill the list.
                list.RemoveAll();
            }
        }
    }

    // The background image's pixels, while the drawing has its picture.
    if (sw.rasterSnap)
        if (const CCadDrawing* d = m_host.GetDrawing(); d && !d->rasterFile.empty() && d->rasterImage)
            SnapToRaster(world, *d->rasterImage, d->rasterFrame, pick);

    // The grid is left out while entities are being selected, so a selection position is not
    // rounded to it.
    if (sw.gridSnap && s.selectionState != SelectionState::Selecting)
        SnapToGrid(world, GridSnapSettings{o.GridSizeX, o.GridSizeY, o.GridOffsetX, o.GridOffsetY, o.GridAngle});

    // The outcome describes this cursor position alone: flags are reset and the old guide drawing
    // removed before the stages below fill them again.
    SnapOutcome& out = p.snap;
    out.guideSnapped = out.polarActive = out.polarSnapped = out.radialSnapped = false;
    out.orthoActive = out.radialActive = false;
    out.tracked = false;
    guideCollection.RemoveAllCurves();

    const bool ctrl = m_host.IsCtrlHeld();
    // Holding Ctrl brings in the tracking guides even when their switch is off.
    if ((s.pointExpected || s.commandId == GestureId::DragSelection) && (sw.smartPolar || ctrl))
        out.guideSnapped = SnapToTrackingGuides(world) != 0;

    // Polar, ortho and radial snapping measure from s.lastPoint, so they need a point already
    // given as well as a state that continues from it.
    const bool relative = s.pointGiven && ExpectsRelativePoints(s.selectionState);
    if (sw.polarSnap && relative) {
        out.polarActive = true;
        PolarSnapSettings polar;
        // With the relative option the angles count from the last segment: an offset of 0.1 and a
        // direction of 0.5 start at 0.6.
        polar.start = o.PolarSnapOffset + (o.PolarSnapRelative ? m_pointer->lastSegmentDirection : 0.0);
        polar.step = o.PolarSnapStep;
        if (o.PolarSnapUsaAltriAngoli)
            for (int i = 0; i < o.PolarSnapAltriAngoli.GetSize(); ++i)
                polar.moreAngles.push_back(o.PolarSnapAltriAngoli.GetAt(i)->x);
        // polarActive says that polar mode applies, polarSnapped that the cursor was really
        // caught; only the latter sets tracked.
        out.polarSnapped = SnapPolar(world, s.lastPoint, polar, capture);
        out.tracked = out.polarSnapped;
    }

    out.parallelHolding = false;
    if (s.pointExpected && sw.objectSnap && snapCollection) {
        CSnapCandidateList& list = snapCollection->GetSnapCandidates();
        if (const int at = list.FindByType(SNAP_PARALLEL, kSnapMarkerEntity); at >= 0) {
            // Parallel runs after polar and replaces its result, hence polarSnapped is taken back
            // while tracked stays set.
            if (SnapParallel(world, s.lastPoint, list.GetAt(at)->payload.feedback[0], capture)) {
                out.parallelHolding = true;
                out.tracked = true;
                out.polarSnapped = false;
            }
        }
    }

    // Shift works as a temporary ortho switch. This stage follows polar and parallel, so it acts
    // on their result, and its axes take the grid angle.
    if ((sw.ortho || m_host.IsShiftHeld()) && relative) {
        out.orthoActive = true;
        SnapOrtho(world, s.lastPoint, o.GridAngle);
        out.tracked = true;
    }

    bool drawRay = out.tracked;
    if (sw.radialSnap && relative) {
        out.radialActive = true;
        out.radialSnapped = SnapRadial(world, s.lastPoint, o.RadialSnapSpace, capture);
        const double r = PointDistance(s.lastPoint, world);
        // The circle passes through the point after radial snapping; one no larger than TollUnits
        // is not drawn.
        if (r > o.TollUnits) {
            CCurve* circle = guideCollection.AddNewCurve(nullptr);
            circle->MakeCircle(s.lastPoint.x, s.lastPoint.y, r);
            circle->SetSelected(true, 0);
        }
        // Radial mode shows the ray even if no radius was caught, without touching tracked.
        drawRay = true;
    }
    // Coincident points give the ray no direction, so nothing is drawn then.
    if (drawRay && PointDistance(s.lastPoint, world) > geometry_tol::kLength) {
        CPoint2D from = s.lastPoint;
        CPoint2D through = world;
        const int16_t band = CurvaDin1.GetKind();
        const bool keepsRay = std::find(std::begin(kCommandsKeepingRay), std::end(kCommandsKeepingRay), s.commandId) !=
                              std::end(kCommandsKeepingRay);
        const bool lineBand =
            band == CurveKind::Line || band == CurveKind::ConstructionLine || band == CurveKind::Ray ||
            (band == CurveKind::Polyline && (s.step < kPolylineArcStepFirst || s.step > kPolylineArcStepLast));
        // Applies only if the band starts at the last click and is straight; otherwise the ray
        // starts at the last point and passes through the cursor.
        if (PointDistance(p.lastClicked, s.lastPoint) <= geometry_tol::kLength && !keepsRay && lineBand) {
            // The rubber band already runs to the cursor: the guide runs on beyond it.
            from = world;
            // Mirrors the last point through the cursor to keep the direction: last point (0,0)
            // and cursor (3,2) give (6,4).
            through = CPoint2D(2.0 * world.x - s.lastPoint.x, 2.0 * world.y - s.lastPoint.y);
        }
        CCurve* ray = guideCollection.AddNewCurve(nullptr);
        ray->MakeSegment(from, through, CurveKind::Ray);
        ray->SetSelected(true, 0);
        AddSnapMarker(guideCollection, world, kTrackMarkerPixels);
    }

    // Grips of the selected entities, and the picked vertices.
    out.onGrip = false;
    CQVKCurves* curves = GetCurves();
    // Collecting the grips is skipped when object snap has already decided or nothing is selected.
    if (!objectSnapped && curves && curves->CountSelected() > 0) {
        CDrawContext context;
        for (int i = 0; i < curves->GetSize(); ++i)
            if (CCurve* c = curves->GetAt(i); c && c->IsSelectedWithGrips() && !c->IsErased())
                context.gripList.push_back(c);
        int first = -1, second = -1, third = -1;
        double gx = 0.0, gy = 0.0;
        if (!context.gripList.empty() && curves->FindGripAtPoint(world.x, world.y, PixelsToWorld(o.GripSizePixel),
                                                                 &first, &second, &third, &gx, &gy, context)) {
            world = CPoint2D(gx, gy);
            out.onGrip = true;
            out.gripPoint = world;
        }
    }
    if (p.stretchSelection || p.vertexPicking) {
        // Vertices are compared with this fixed copy, so snapping to one cannot bring another into
        // reach. If several lie within the pick distance, the last in the list wins.
        const CPoint2D at = world;
        for (int i = 0; i < p.pickedVertices.GetSize(); ++i) {
            const CSelectedGrip* g = p.pickedVertices.GetAt(i);
            if (PointDistance(at, g->point) < pick) {
                world = g->point;
                out.onGrip = true;
                out.gripPoint = world;
            }
        }
    }
    return world;
}

// --- tracking guides ------------------------------------------------------------------------------

void CadViewCore::ClearTrackingGuides()
{
    // The label names the guides being followed, so it goes with them.
    m_pointer->trackingGuides.RemoveAll();
    m_pointer->guideText.clear();
}

void CadViewCore::AddFirstPointGuides(const CPoint2D& point, bool clearFirst)
{
    if (clearFirst)
        ClearTrackingGuides();
    CPickedEntityArray& g = m_pointer->trackingGuides;
    // The angles passed below leave out the grid angle, which is published through this global;
    // set it before adding the Ortho guides.
    g_dSnapGridAngle = Options().GridAngle;
    g.AddRayGuide(point, 0.0, GuideKind::Ortho);
    g.AddRayGuide(point, kGuideRightAngle, GuideKind::Ortho);
    // Passes false because clearing here would drop the two guides just added.
    if (m_switches.smartPolar45)
        Add45Guides(point, false);
}

void CadViewCore::Add45Guides(const CPoint2D& point, bool clearFirst)
{
    if (clearFirst)
        ClearTrackingGuides();
    m_pointer->trackingGuides.AddRayGuide(point, kGuide45, GuideKind::Diagonal);
    m_pointer->trackingGuides.AddRayGuide(point, kGuide135, GuideKind::Diagonal);
}

// Takes the direction from m_state.pickedPoint, so it must run while that still holds the previous
// point. From (0,0) to (5,5) the tangent guide runs at 45 degrees and the perpendicular at 135.
void CadViewCore::AddNextPointGuides(const CPoint2D& point, bool clearFirst)
{
    if (clearFirst)
        ClearTrackingGuides();
    CPickedEntityArray& g = m_pointer->trackingGuides;
    const CPoint2D& from = m_state.pickedPoint;
    // If the new point repeats the previous one there is no direction, and only the two Ortho
    // guides are added.
    if (PointDistance(from, point) > geometry_tol::kLength) {
        const double a = std::atan2(point.y - from.y, point.x - from.x);
        g.AddRayGuide(point, a, GuideKind::Tangent);
        g.AddRayGuide(point, a + kGuideRightAngle, GuideKind::Perpendicular);
    }
    g_dSnapGridAngle = Options().GridAngle;
    g.AddRayGuide(point, 0.0, GuideKind::Ortho);
    g.AddRayGuide(point, kGuideRightAngle, GuideKind::Ortho);
}

void CadViewCore::AddEntityGuides(const CPoint2D& point, bool clearFirst)
{
    if (clearFirst)
        ClearTrackingGuides();
    CQVKCurves* curves = GetCurves();
    if (!curves)
        return;
    for (int i = 0; i < curves->GetSize(); ++i) {
        CCurve* c = curves->GetAt(i);
        // The extents test is the cheap filter before the curve itself is examined.
        if (!c || c->IsErased() || !c->IsDrawnInView() || !c->GetExtents().ContainsPoint(point.x, point.y))
            continue;
        // Only curves the point really lies on count, so a free point adds nothing, while a point
        // shared by several curves can get a pair of guides from each.
        if (!c->IsPointOnCurve(point.x, point.y, geometry_tol::kLength))
            continue;
        if (const auto foot = ProjectPointWithTangent(*c, point.x, point.y)) {
            m_pointer->trackingGuides.AddRayGuide(point, foot->angle, GuideKind::Tangent);
            m_pointer->trackingGuides.AddRayGuide(point, foot->angle + kGuideRightAngle, GuideKind::Perpendicular);
        }
    }
}

void CadViewCore::AddPolylineEndGuides(CCurve& entity, bool clearFirst)
{
    if (clearFirst)
        ClearTrackingGuides();
    double tx = 0.0, ty = 0.0;
    CPoint2D end;
    // Without an end point or a tangent no guide is added, though clearFirst has already taken
    // effect.
    if (!entity.GetEndPoint(1, end) || !entity.GetEndTangent(1, tx, ty))
        return;
    const double a = std::atan2(ty, tx);
    m_pointer->trackingGuides.AddRayGuide(end, a, GuideKind::Tangent);
    m_pointer->trackingGuides.AddRayGuide(end, a + kGuideRightAngle, GuideKind::Perpendicular);
}

void CadViewCore::AddGripGuides(bool clearFirst)
{
    if (clearFirst)
        ClearTrackingGuides();
    CQVKCurves* curves = GetCurves();
    if (!curves)
        return;
    const CGripHitArrays& hits = m_pointer->gripHits;
    SmartPolarSettings settings;
    settings.diagonals = m_switches.smartPolar45 != 0;
    // ids1 and indexes1 are read in step, as are ids2 and indexes2, so each pair must keep equal
    // lengths. Hits whose curve is no longer found are skipped.
    for (size_t i = 0; i < hits.ids1.size(); ++i)
        if (CCurve* c = curves->FindCurveById(hits.ids1[i]))
            ::AddGripGuides(*c, hits.indexes1[i], &m_pointer->trackingGuides, 1, settings);
    for (size_t i = 0; i < hits.ids2.size(); ++i)
        if (CCurve* c = curves->FindCurveById(hits.ids2[i]))
            AddSpecialPointGuides(*c, hits.indexes2[i], &m_pointer->trackingGuides, 1, settings);
}

// Returns 1 and moves the point if at least one guide lies within the capture distance; otherwise
// returns 0 and leaves the point as it came.
int CadViewCore::SnapToTrackingGuides(CPoint2D& point)
{
    PointerInput& p = *m_pointer;
    CPickedEntityArray& guides = p.trackingGuides;
    const double capture = SnapCaptureDistance();
    // Distances are measured from where the cursor came in, since point is overwritten by the foot
    // on the chosen guide.
    const CPoint2D incoming = point;
    std::vector<int> nearGuides;
    int chosen = -1;
    double best = 0.0;
    for (int i = 0; i < guides.GetSize(); ++i) {
        const CTrackGuide& g = guides.GetAt(i);
        // Done before the distance test, so a guide the cursor has left loses its highlight.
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
    // A crossing is sought only with exactly two guides in reach; with three or more the nearest
    // guide alone decides.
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
        // Two guides at a narrow angle can both be near while their crossing is far off. The foot
        // on the chosen guide then stands, as it does for parallel guides without a crossing.
        if (nearest && PointDistance(*nearest, incoming) <= capture)
            point = *nearest;
        p.guideText = "Inters: " + GuideLabel(a.kind) + "/" + GuideLabel(b.kind);
    } else {
        activate(chosen);
        p.guideText = GuideLabel(guides.GetAt(chosen).kind);
    }
    return 1;
}

// The size is a half-size in pixels, converted at the current zoom, so the marker keeps its size
// on screen however far the view is zoomed.
void CadViewCore::AddSnapMarker(CQVKCurves& collection, const CPoint2D& point, int sizePixels)
{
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

void CadViewCore::SearchForOSnap()
{
    // Fills the candidate list from which SnapPoint later takes the nearest; the cursor comes from
    // m_state, not from a parameter.
    CQVKCurves* snap = m_host.GetSnapCollection();
    if (!snap)
        return;
    CSnapCandidateList& list = snap->GetSnapCandidates();
    // When no point is wanted or no snap kind is chosen, the list is emptied so that SnapPoint
    // cannot catch a leftover candidate.
    if (!m_state.pointExpected || m_switches.snapMask <= 0) {
        list.RemoveAll();
        return;
    }
    COpzioni& o = Options();
    if (m_switches.objectSnap) {
        SnapCandidateSettings settings;
        settings.lifetime = o.SecondiDiVitaOSnapElements;
        settings.extendedLifetime = o.SecondiDiVitaOSnapElementsFar;
        settings.showMultiple = o.AbilitaMultiOSnap != 0;
        list.SetSettings(settings);
        double aperture = PixelsToWorld(o.AperturSizePixel);
        // Ctrl widens the search only if extended intersections are among the chosen kinds: an
        // aperture of 2 units with a factor of 3 becomes 6.
        if (m_host.IsCtrlHeld() && (m_switches.snapMask & SNAP_EXT_INTERSECTION))
            aperture *= o.MagnifyFactor;
        SnapSearchContext context;
        context.ready = true;
        context.view = this;
        // The rubber band takes part only once it has a path; otherwise the search gets null.
        CCurve* band = CurvaDin1.GetPath() ? &CurvaDin1 : nullptr;
        const CPoint2D& cursor = m_state.cursorPoint;
        // Before a step's first point there is no base to be perpendicular
        // or tangent from: those kinds are deferred until the cursor gives one.
        int32_t mask = m_switches.snapMask;
        // The deferred bits are added beside the ordinary ones, which stay set.
        if (m_state.selectionState == SelectionState::FirstPoint) {
            if (mask & SNAP_PERPENDICULAR)
                mask |= SNAP_DEFERRED_PERPENDICULAR;
            if (mask & SNAP_TANGENT)
                mask |= SNAP_DEFERRED_TANGENT;
        }
        // On a hit the last mouse move is run again, so the new candidate can act while the mouse
        // rests.
        if (snap->SearchForOSnap(cursor.x, cursor.y, aperture, mask, m_state.lastPoint.x, m_state.lastPoint.y, band,
                                 IsLineDrawingStep(), &context))
            ReplayMouseMove();
        // Redraws only after a change and then resets the flag; left set, it would force a redraw
        // on each timer search.
        if (list.IsModified()) {
            m_host.RedrawNow();
            list.SetModified(false);
        }
    }
    m_pointer->hover.RemoveAllCurves();
    m_pointer->hoverId = 0;
}
