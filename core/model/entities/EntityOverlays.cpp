// What entity drawing adds around the geometry: construction lines across the
// visible box, grips with their numbers, and the overlays of start points,
// direction marks, vertices and synchro points.

#include "core/geometry/path/curve/PathEval.h"
#include "core/model/entities/CCurve.h"
#include "core/model/base/ProgramVariant.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityDisplay.h"
#include "core/model/entities/EntityDrawHelpers.h"
#include "core/model/entities/KindOps.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "core/settings/COpzioni.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Draws the decoration around entities: construction lines and rays cut to the visible box,
// numbered grips, and overlay squares, arrows and labels. One shared settings object supplies
// sizes, colours and three replaceable hooks that gather grip points, special points and direction
// grips. The default hooks read the entity's path and pass kind-specific choices to its kind
// operations. DrawGrips and DrawOverlays gather world points, convert them to device pixels and
// hand them to small shape helpers. The arrows DrawOverlays shows come from the entity's marker
// list, in the form BuildDirectionMarks writes, so that list must be filled first.
constexpr double kRoundHalf = 0.5;
// Marks along a single segment per unit of length, in view units.
constexpr double kSegmentMarksPerUnit = 0.025;
// Polylines of this many segments or more get marks at eighths of their length.
constexpr int32_t kEighthMarksFrom = 6;
constexpr int kEighths = 8;
// Grip and synchro labels sit this many pixels below their point.
constexpr int32_t kLabelOffset = 10;
// Angles travel in integer point tags as milliradians: a quarter turn, 1.5708, is stored as 1570
// and read back as 1.570 through kFromMilli.
constexpr double kMilli = 1000.0;
constexpr double kFromMilli = 0.001;
constexpr int32_t kRegionGripHalf = 2;
// A derivative with both components below this has no usable direction, so no mark is made from
// it.
constexpr double kTangentEpsilon = 1e-12;

// Adds a half before the cast drops the fraction: 7.4 becomes 7 and 7.6 becomes 8.
int32_t Round(double v)
{
    return static_cast<int32_t>(v + kRoundHalf);
}

}  // namespace

// The arc of an arc entity, whose path is an arc or a polyline of one arc.
bool ArcOf(const CCurve& c, PathPoint& centre, double& r, double& a0, double& sweep, int32_t& dir)
{
    const PathObj* p = c.path.get();
    // The entity kind is tested as well as the path, so a polyline entity that happens to hold one
    // arc is refused.
    if (c.kind != CurveKind::Arc || !p)
        return false;
    if (p->kind == PATH_ARC)
        return path_arc_data(p, &centre, &r, &a0, &sweep, &dir);
    bool isArc = false;
    PathPoint end{};
    // Looks at segment 0 alone and succeeds only if it is an arc. The end point is required by the
    // call but not passed on. Callers must test the result before using the outputs.
    return p->kind == PATH_POLYLINE && path_poly_segment(p, 0, &isArc, &centre, &end, &r, &a0, &sweep, &dir) && isArc;
}

// The grip points of a path: a polyline's vertices, another path's ends.
void AddPathVertices(CPointList& out, const PathObj* q)
{
    if (!q)
        return;
    // The start point goes in first, then the end of each segment, so n vertices need n - 1
    // segment reads. With 4 vertices the loop runs for segments 0, 1 and 2.
    if (q->kind == PATH_POLYLINE) {
        CPointList v;
        const int32_t n = path_vertex_count(q);
        PathPoint s{};
        if (path_start_point(q, &s))
            out.AddPoint(s.x, s.y);
        for (int32_t i = 0; i + 1 < n; ++i) {
            bool isArc = false;
            PathPoint centre{}, end{};
            double r = 0.0, a0 = 0.0, sweep = 0.0;
            int32_t dir = 1;
            // A segment that cannot be read ends the walk, and the points gathered so far stay in
            // the list.
            if (!path_poly_segment(q, i, &isArc, &centre, &end, &r, &a0, &sweep, &dir))
                break;
            out.AddPoint(end.x, end.y);
        }
        return;
    }
    PathPoint a{}, b{};
    if (path_start_point(q, &a))
        out.AddPoint(a.x, a.y);
    // A closed arc ends where it starts, so its end is left out to avoid two grips on the same
    // spot.
    if (q->kind != PATH_ARC || !path_is_closed(q))
        if (path_end_point(q, &b))
            out.AddPoint(b.x, b.y);
}

// The general answer for the grip hook: the path's vertices or ends, without an arc's centre.
// AddArcPathCentre supplies that separately.
void CKindOps::OverlayGripPoints(CCurve&, CPointList& out, const PathObj* p) const
{
    AddPathVertices(out, p);
}

// Appends the centre after whatever the list already holds, and leaves the list alone when the
// path yields no arc data.
void AddArcPathCentre(CPointList& out, const PathObj* p)
{
    PathPoint centre{};
    double r = 0.0, a0 = 0.0, sweep = 0.0;
    int32_t dir = 1;
    if (path_arc_data(p, &centre, &r, &a0, &sweep, &dir))
        out.AddPoint(centre.x, centre.y);
}

void CKindOps::OverlaySpecialPoints(CCurve&, const PathObj*) const {}

namespace {

// The default grip lists until the editing code installs its own.
bool DefaultGripPoints(CCurve& c, CPointList& out, bool clear)
{
    // Clearing comes before the path test, so a caller that asked for a clear gets an empty list,
    // not old points, when the result is false. Without clear the points are appended.
    if (clear)
        out.RemoveAll();
    PathObj* p = c.path.get();
    if (!p)
        return false;
    GetKindOps(c.kind).OverlayGripPoints(c, out, p);
    return true;
}

// Works on the entity's own grip list, and only while that list is empty. DrawGrips calls this on
// each draw, so without the test points already there would be added to again and again.
void DefaultSpecialPoints(CCurve& c)
{
    if (!c.GetGripPoints().IsEmpty() || !c.path.get())
        return;
    GetKindOps(c.kind).OverlaySpecialPoints(c, c.path.get());
}

// Arcs: at 1/4 and 3/4 of the sweep, each with its direction of travel in
// milliradians in tag2.
void DefaultDirectionGrips(CCurve& c, CPointList& out, bool clear)
{
    if (clear)
        out.RemoveAll();
    PathPoint centre{};
    double r = 0.0, a0 = 0.0, sweep = 0.0;
    int32_t dir = 1;
    if (!ArcOf(c, centre, r, a0, sweep, dir))
        return;
    // Direction comes from dir alone and the sweep counts by its size, so the sign of the sweep
    // cannot turn the arc round a second time.
    const double sign = dir < 0 ? -1.0 : 1.0;
    for (const double share : {0.25, 0.75}) {
        // For a half circle from angle 0 with dir 1, the shares give 45 and 135 degrees. With dir
        // -1 they give -45 and -135 degrees.
        const double a = a0 + sign * std::abs(sweep) * share;
        const int i = out.AddPoint(centre.x + r * std::cos(a), centre.y + r * std::sin(a));
        // The direction of travel is a quarter turn ahead of the radius, on the side given by
        // sign. At 45 degrees, counter-clockwise, it is 135 degrees, stored as 2356.
        const double tangent = a + sign * std::numbers::pi / 2.0;
        // Going through sine and cosine brings the angle into -pi to pi: 270 degrees is stored as
        // about -1570 milliradians rather than 4712.
        out.GetAt(i)->tag2 = static_cast<int32_t>(std::atan2(std::sin(tangent), std::cos(tangent)) * kMilli);
    }
}

// Pixel half-size of the overlay squares: the option on screen, its world
// equivalent on paper.
int32_t OverlayHalfSize(const CDrawContext& dc)
{
    const int32_t m = EntityDisplay().overlayMarkerHalf;
    if (!dc.IsPrinting())
        return m;
    // With an option of 6 and a unit scale of 2, this is the device length of 1.5 world units, so
    // the printed size follows the mapping and not the printer's pixels.
    return dc.mapping->LengthToDevice(m / 2.0 / dc.unitScale);
}

}  // namespace

// Hands out a reference to one settings object built on the first call. A change made through it
// is seen by all later drawing, including a replaced hook.
CEntityDisplaySettings& EntityDisplay()
{
    static CEntityDisplaySettings settings = [] {
        CEntityDisplaySettings s;
        s.gripPoints = DefaultGripPoints;
        s.specialPoints = DefaultSpecialPoints;
        s.directionGrips = DefaultDirectionGrips;
        return s;
    }();
    return settings;
}

void LoadEntityDisplay(const COpzioni& options)
{
    // Takes over just two sizes and leaves the hooks and colours as they are. The grip size is
    // held at its minimum or above, and a negative cross size becomes 0.
    CEntityDisplaySettings& s = EntityDisplay();
    s.gripHalfSize = std::max(CEntityDisplaySettings::kMinGripHalfSize, options.GripSizePixel);
    s.pointCrossHalf = std::max(0, options.DimPunto);
}

void DrawGrip(IRenderDevice& device, int32_t x, int32_t y)
{
    const int32_t g = EntityDisplay().gripHalfSize;
    DrawGripSized(device, x, y, g, g);
}

void DrawGripSized(IRenderDevice& device, int32_t x, int32_t y, int32_t halfWidth, int32_t halfHeight)
{
    // The point is the centre and the sizes are halves: halfWidth 4 at x = 100 gives edges at 96
    // and 104.
    device.Rectangle(DeviceRect{x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight});
}

// Draws two triangles pointing away from the point, one against the angle and one along it. World
// angles run counter-clockwise while device y grows downwards, which is why the sine terms in y
// have the opposite sign.
void DrawDirectionGrip(IRenderDevice& device, int32_t x, int32_t y, double angle)
{
    const double g = EntityDisplay().gripHalfSize;
    // Each tip lies 2g + 3 pixels out and each base 3 pixels out, g to either side. With g = 4 the
    // tips are 11 pixels from the point and each triangle is 8 pixels long.
    const double f = 2.0 * g + 3.0;
    const double c = std::cos(angle), s = std::sin(angle);
    const DevicePoint first[3] = {{Round(x - c * f), Round(y + s * f)},
                                  {Round(x + s * g - 3.0 * c), Round(y + c * g + 3.0 * s)},
                                  {Round(x - s * g - 3.0 * c), Round(y - c * g + 3.0 * s)}};
    const DevicePoint second[3] = {{Round(x + c * f), Round(y - s * f)},
                                   {Round(x + 3.0 * c + s * g), Round(y + c * g - 3.0 * s)},
                                   {Round(x + 3.0 * c - s * g), Round(y - c * g - 3.0 * s)}};
    device.Polygon(first);
    device.Polygon(second);
}

// One triangle centred on the point along the angle: tip 2b ahead, base 2b behind and b to either
// side. With b = 3 and angle 0 it runs from x - 6 to x + 6 and is 6 pixels high at the base.
void DrawArrowMark(IRenderDevice& device, int32_t x, int32_t y, double angle, double b)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const DevicePoint t[3] = {{Round(x + 2.0 * b * c), Round(y - 2.0 * b * s)},
                              {Round(x + b * s - 2.0 * b * c), Round(y + b * c + 2.0 * b * s)},
                              {Round(x - b * s - 2.0 * b * c), Round(y - b * c + 2.0 * b * s)}};
    device.Polygon(t);
}

void CCurve::BuildDirectionMarks(CDrawContext& dc, const PathObj* p, CPointList& marks, bool onlyWhenEmpty)
{
    // With onlyWhenEmpty set, marks already in the list are kept as they are. Otherwise the list
    // is rebuilt, and it stays empty for paths that are neither lines nor polylines.
    if (!p || (onlyWhenEmpty && !marks.IsEmpty()))
        return;
    marks.RemoveAll();
    auto addMark = [&](const PathParam& param) {
        PathPoint point{}, deriv{};
        if (!path_eval_tangent(p, param, &point, &deriv))
            return;
        // A vanishing derivative would still give an angle of 0 from atan2, and so an arrow in a
        // false direction.
        if (std::abs(deriv.x) < kTangentEpsilon && std::abs(deriv.y) < kTangentEpsilon)
            return;
        const int i = marks.AddPoint(point.x, point.y);
        marks.GetAt(i)->tag1 = static_cast<int32_t>(std::atan2(deriv.y, deriv.x) * kMilli);
    };
    if (p->kind == PATH_LINE) {
        // One mark for each 40 view units, rounded down, but at least one. A line of length 50 at
        // a unit scale of 2 gives 2.5, so 2 marks, placed at 0.25 and 0.75 of its length.
        const int n = std::max(1, static_cast<int>(path_length(p) * dc.unitScale * kSegmentMarksPerUnit));
        for (int i = 0; i < n; ++i)
            addMark(PathParam{(i + 0.5) / n, 0});
        return;
    }
    if (p->kind != PATH_POLYLINE)
        return;
    const int32_t segments = path_vertex_count(p) - 1;
    if (segments < 1)
        return;
    if (segments < kEighthMarksFrom) {
        // Short polylines get one mark in the middle of each segment, whatever its length. The
        // parameter is segment number plus share: 2.5 is halfway along segment 2.
        for (int32_t i = 0; i < segments; ++i)
            addMark(PathParam{i + 0.5, i});
        return;
    }
    std::vector<double> lengths(static_cast<std::size_t>(segments));
    double total = 0.0;
    for (int32_t i = 0; i < segments; ++i) {
        const PathParam a{static_cast<double>(i), i}, b{static_cast<double>(i + 1), i};
        lengths[static_cast<std::size_t>(i)] = path_length_between(p, &a, &b);
        total += lengths[static_cast<std::size_t>(i)];
    }
    // With no length there is nothing to divide into eighths, and the list stays empty.
    if (total <= 0.0)
        return;
    int32_t seg = 0;
    double before = 0.0;  // length of the segments ahead of seg
    // Gives seven marks, the two ends being left out. The targets grow with k, so seg and before
    // carry on from the last mark. With six segments of length 4, k = 3 asks for 9: two segments
    // account for 8, and the mark falls at parameter 2.25.
    for (int k = 1; k < kEighths; ++k) {
        const double at = total * k / kEighths;
        while (seg + 1 < segments && before + lengths[static_cast<std::size_t>(seg)] < at) {
            before += lengths[static_cast<std::size_t>(seg)];
            ++seg;
        }
        const double len = lengths[static_cast<std::size_t>(seg)];
        // The clamp keeps rounding in the summed lengths from pushing a mark outside its segment,
        // and a segment without length takes its start.
        const double f = len > 0.0 ? std::clamp((at - before) / len, 0.0, 1.0) : 0.0;
        addMark(PathParam{seg + f, seg});
    }
}

// The path's two end points serve only as a base point and a direction. Without a visible box, or
// with both points equal, nothing is drawn.
void CCurve::DrawInfiniteLine(CDrawContext& dc)
{
    if (!dc.visibleBox)
        return;
    const PathObj* p = GetPath(0);
    PathPoint a{}, b{};
    if (!p || !path_start_point(p, &a) || !path_end_point(p, &b))
        return;
    const double dx = b.x - a.x, dy = b.y - a.y;
    if (dx == 0.0 && dy == 0.0)
        return;
    const CRect2D& box = *dc.visibleBox;
    CPoint2D c1, c2;
    // Crosses the box along the axis with the larger difference, so the divisor is not zero and
    // steep lines stay accurate. Through (0,0) and (2,1) with box sides at -10 and 10, the ends
    // are (-10,-5) and (10,5).
    if (std::abs(dx) >= std::abs(dy)) {
        c1 = CPoint2D(box.left, a.y + (box.left - a.x) * dy / dx);
        c2 = CPoint2D(box.right, a.y + (box.right - a.x) * dy / dx);
    } else {
        c1 = CPoint2D(a.x + (box.bottom - a.y) * dx / dy, box.bottom);
        c2 = CPoint2D(a.x + (box.top - a.y) * dx / dy, box.top);
    }
    IRenderDevice& dev = *dc.device;
    const CViewMapping& m = *dc.mapping;
    if (kind == CurveKind::ConstructionLine) {
        DrawWorldLine(dev, m, c1.x, c1.y, c2.x, c2.y);
        return;
    }
    // Other kinds are drawn as a ray from the first point. A positive dot product picks the
    // crossing that lies ahead.
    const CPoint2D& ahead = (c2.x - a.x) * dx + (c2.y - a.y) * dy > 0.0 ? c2 : c1;
    // Both crossings can lie behind the start, as when a ray leaves the box from outside; then
    // nothing is drawn.
    if ((ahead.x - a.x) * dx + (ahead.y - a.y) * dy > 0.0)
        DrawWorldLine(dev, m, a.x, a.y, ahead.x, ahead.y);
}

void CCurve::DrawGrips(CDrawContext& dc)
{
    IRenderDevice& dev = *dc.device;
    const CViewMapping& m = *dc.mapping;
    CEntityDisplaySettings& ds = EntityDisplay();
    const ColorRef contrast = dc.darkBackground ? DeviceRgb(255, 255, 255) : DeviceRgb(0, 0, 0);
    dc.SelectPen(PenStyle::Solid, 0, contrast);
    const bool numbers = ds.showGripNumbers;
    if (numbers)
        dev.SetTextColor(contrast);
    if (!dc.keepGripList)
        dc.gripList.push_back(this);
    if (ds.directionGrips) {
        CPointList directions;
        ds.directionGrips(*this, directions, true);
        dc.SelectBrush(ds.gripColor3);
        for (const auto& g : directions)
            if (g->flag != 0) {
                // tag2 holds milliradians, as DefaultDirectionGrips writes them; a replacement
                // hook must use the same unit.
                const DevicePoint d = ToDevice(m, g->x, g->y);
                DrawDirectionGrip(dev, d.x, d.y, g->tag2 * kFromMilli);
            }
    }
    CPointList main;
    if (ds.gripPoints)
        ds.gripPoints(*this, main, true);
    std::optional<LogFont> savedFont;
    if (numbers) {
        // The device font is borrowed for the numbers and put back after both lists are drawn.
        savedFont = dev.GetFont();
        dev.SetFont(dc.PreviousFont());
        dev.SetTextAlign(TextAlign{});
        dev.SetTextColor(static_cast<ColorRef>(dc.penColor));
    }
    // Numbers follow list positions and start at 1 for each list. A point with flag 0 is skipped
    // but still counts, so hiding the second of three leaves 1 and 3. The first number is also
    // moved left, which keeps it apart from the last one when both points coincide.
    auto drawList = [&](const CPointList& list) {
        for (int i = 0; i < list.GetSize(); ++i) {
            const CPoint2D* g = list.GetAt(i);
            if (g->flag == 0)
                continue;
            const DevicePoint d = ToDevice(m, g->x, g->y);
            DrawGrip(dev, d.x, d.y);
            if (numbers)
                dev.TextOut(d.x - (i == 0 ? kLabelOffset : 0), d.y + kLabelOffset, std::to_string(i + 1));
        }
    };
    dc.SelectBrush(ds.gripColor1);
    drawList(main);
    // Must run before the entity's own grip list is drawn, because the default hook may fill that
    // list here.
    if (ds.specialPoints)
        ds.specialPoints(*this);
    dc.SelectSecondBrush(ds.gripColor2);
    drawList(GetGripPoints());
    if (savedFont)
        dev.SetFont(*savedFont);
    const CPointList& gripPoints = GetGripPoints();
    // Guide lines join grips to the points they belong to. A spline needs exactly two own grips,
    // tied to its first and last main grip; the size tests here are what make the later GetAt
    // calls valid.
    if ((kind == CurveKind::Spline && gripPoints.GetSize() == 2 && main.GetSize() > 0) ||
        (kind == CurveKind::Point && record && main.GetSize() > 0 && gripPoints.GetSize() > 0)) {
        const CPoint2D* first = main.GetAt(0);
        DrawWorldLine(dev, m, first->x, first->y, gripPoints.GetAt(0)->x, gripPoints.GetAt(0)->y);
        if (kind == CurveKind::Spline) {
            const CPoint2D* last = main.GetAt(main.GetSize() - 1);
            DrawWorldLine(dev, m, last->x, last->y, gripPoints.GetAt(1)->x, gripPoints.GetAt(1)->y);
        }
    }
}

void CCurve::DrawOverlays(CDrawContext& dc, const CPointList& starts)
{
    const bool isRegion = kind == CurveKind::Region;
    // The points of a region's sub-object arrays are shown by Ombrix only.
    const bool regionPoints = isRegion && !IsTessaroTools() && (dc.synchroPoints || dc.synchroLabels);
    // Decided before the context is touched, so an entity without overlays costs no pen change. A
    // new overlay option must be added here as well as below, or it will not show when used alone.
    const bool any =
        dc.markers || (dc.polylineVertices && (kind == CurveKind::Polyline || kind == CurveKind::Spline)) ||
        (dc.directions && kind == CurveKind::Polyline) || (isRegion && (dc.regionDirections || dc.regionGrips)) ||
        regionPoints || (isRegion ? dc.regionStarts : dc.startPoints);
    if (!any)
        return;
    IRenderDevice& dev = *dc.device;
    const CViewMapping& m = *dc.mapping;
    CEntityDisplaySettings& ds = EntityDisplay();
    // Both values are changed for the whole pass and put back on the last lines; a return added in
    // between would leave the context altered.
    const int32_t savedOverride = dc.lineweightOverride;
    const bool savedPreview = dc.previewPen;
    dc.lineweightOverride = -1;
    dc.previewPen = false;
    dc.SelectPen(PenStyle::Solid, 0, dc.darkBackground ? DeviceRgb(255, 255, 255) : DeviceRgb(0, 0, 0));
    const int32_t half = OverlayHalfSize(dc);
    CPointList main;
    // Fetches the main grips on first need and shares them between the overlays below, so the hook
    // is not run again once it has given points.
    auto mainGrips = [&]() -> const CPointList& {
        if (main.IsEmpty() && ds.gripPoints)
            ds.gripPoints(*this, main, true);
        return main;
    };
    auto squares = [&](const CPointList& list, int32_t size) {
        for (const auto& g : list) {
            const DevicePoint d = ToDevice(m, g->x, g->y);
            DrawGripSized(dev, d.x, d.y, size, size);
        }
    };
    if (dc.markers && kind != CurveKind::Point && !(isRegion && id == 1)) {
        dc.SelectBrush(ds.overlayColors[0]);
        squares(mainGrips(), half);
    }
    // Comes after the markers and uses the same points and size, so green covers the marker
    // squares when both options are on.
    if (dc.polylineVertices && (kind == CurveKind::Polyline || kind == CurveKind::Spline)) {
        dc.SelectBrush(DeviceRgb(0, 255, 0));
        squares(mainGrips(), half);
    }
    if ((dc.directions && kind == CurveKind::Polyline) || (dc.regionDirections && isRegion)) {
        dc.SelectBrush(ds.overlayColors[2]);
        // tag1 holds the direction in milliradians, as BuildDirectionMarks stores it.
        for (const auto& mk : GetMarkerPoints()) {
            const DevicePoint d = ToDevice(m, mk->x, mk->y);
            DrawArrowMark(dev, d.x, d.y, mk->tag1 * kFromMilli, half);
        }
    }
    if (dc.regionGrips && isRegion) {
        dc.SelectBrush(ds.overlayColors[0]);
        squares(mainGrips(), kRegionGripHalf);
    }
    if (isRegion ? dc.regionStarts : dc.startPoints) {
        dc.SelectSecondBrush(ds.overlayColors[1]);
        squares(starts, half);
    }
    if (regionPoints) {
        // The outer boundary is at index 0 and islands follow. Labels use this index: the outline
        // shows M, 1, 2 and the first listed island 1-M, 1-1, 1-2. A null island is skipped and
        // takes no number.
        std::vector<const CCurve*> boundaries{this};
        for (int i = 0; i < GetIslandCount(*this); ++i)
            if (const CCurve* island = GetIsland(*this, i))
                boundaries.push_back(island);
        if (dc.synchroPoints) {
            dc.SelectBrush(DeviceRgb(255, 255, 0));
            for (const CCurve* b : boundaries)
                for (const CSynchroPoint& sp : b->GetSyncPoints()) {
                    const DevicePoint d = ToDevice(m, sp.point.x, sp.point.y);
                    DrawGripSized(dev, d.x, d.y, half, half);
                }
        }
        if (dc.synchroLabels) {
            const LogFont savedFont = dev.GetFont();
            dev.SetFont(dc.PreviousFont());
            dev.SetTextAlign(TextAlign{});
            dev.SetTextColor(static_cast<ColorRef>(dc.penColor));
            for (std::size_t bi = 0; bi < boundaries.size(); ++bi) {
                const CCurve* b = boundaries[bi];
                PathPoint s{};
                if (b->path.get() && path_start_point(b->path.get(), &s)) {
                    const DevicePoint d = ToDevice(m, s.x, s.y);
                    dev.TextOut(d.x, d.y + kLabelOffset, bi == 0 ? std::string("M") : std::to_string(bi) + "-M");
                }
                int n = 0;
                for (const CSynchroPoint& sp : b->GetSyncPoints()) {
                    ++n;
                    const DevicePoint d = ToDevice(m, sp.point.x, sp.point.y);
                    dev.TextOut(d.x, d.y + kLabelOffset,
                                bi == 0 ? std::to_string(n) : std::to_string(bi) + "-" + std::to_string(n));
                }
            }
            dev.SetFont(savedFont);
        }
    }
    dc.lineweightOverride = savedOverride;
    dc.previewPen = savedPreview;
}

void CCurve::DrawDimensionPoint(CDrawContext& dc, const CPoint2D& point)
{
    if (!dc.device || !dc.mapping)
        return;
    const DevicePoint d = ToDevice(*dc.mapping, point.x, point.y);
    const Pen pen = dc.device->GetPen();
    // A pen with a width marks the point by a stroke that ends where it starts; a pen of width 0
    // sets one pixel in its colour.
    if (pen.width > 0) {
        dc.device->MoveTo(d.x, d.y);
        dc.device->LineTo(d.x, d.y);
    } else {
        dc.device->SetPixel(d.x, d.y, pen.color);
    }
}
