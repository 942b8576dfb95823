// Drawing one entity of the plain path kinds on a drawing context: layer and
// visibility tests, culling, tiny entities as a pixel, the pen, patterned
// lines through the entity's cached primitive list, and the geometry.

#include "core/geometry/path/curve/PathEval.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "core/model/entities/KindOps.h"
#include "core/model/entities/CCurveRecords.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/entities/CPrimitiveList.h"
#include "core/model/entities/EntityCollector.h"
#include "core/model/entities/EntityDisplay.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CLinePattern.h"
#include "core/settings/COpzioni.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

// Widest turn between two points of a flattened arc, in radians. It takes over for radii up to 26
// pixels, where half a pixel of sagitta would allow wider steps, so a full circle keeps at least
// sixteen chords.
constexpr double kMaxFlatteningStep = 0.3925;
// Smallest step as a share of the extent, which holds an arc to about a thousand chords however
// large its radius. A full circle gets there near a radius of 100000 pixels; beyond that its
// chords stray more than half a pixel.
constexpr double kMinFlatteningShare = 0.001;
constexpr double kHalfPixel = 0.5;
constexpr double kDrawEpsilon = 1e-7;

// Where path outlines go: straight onto the device, or into an entity's
// device outline for later passes.
struct DeviceSink {
    IRenderDevice& device;
    void MoveTo(DevicePoint p) { device.MoveTo(p.x, p.y); }
    void LineTo(DevicePoint p) { device.LineTo(p.x, p.y); }
};

struct OutlineSink {
    CDeviceOutline& outline;
    void MoveTo(DevicePoint p) { outline.MoveTo(p.x, p.y); }
    void LineTo(DevicePoint p) { outline.LineTo(p.x, p.y); }
};

// Flattening steps by pixel radius: the step whose sagitta is half a pixel
// costs an arc cosine, and small radii come back on every arc of a drawing.
double FlatteningStep(int32_t pixels)
{
    constexpr int32_t kTabled = 256;
    static const auto table = [] {
        std::array<double, kTabled> t{};
        // Radius 0 is computed as 1, because dividing by it would leave the arc cosine without a
        // valid argument. Radius 100 gives 2 * acos(0.995), about 0.2 radians.
        for (int32_t i = 0; i < kTabled; ++i)
            t[static_cast<std::size_t>(i)] = 2.0 * std::acos(1.0 - kHalfPixel / (i < 2 ? 1.0 : i));
        return t;
    }();
    if (pixels >= 0 && pixels < kTabled)
        return table[static_cast<std::size_t>(pixels)];
    // Only radii of 256 pixels and more, or negative lengths, get here; the negative ones count as
    // 1.
    const double n = pixels < 2 ? 1.0 : pixels;
    return 2.0 * std::acos(1.0 - kHalfPixel / n);
}

// Puts an arc into the sink as chords. The sign of the extent is ignored: a negative direction
// turns clockwise, any other value counter-clockwise. With moveFirst false the start is joined by
// a line to the sink's current position, which lets a polyline run on unbroken through its arcs.
template <class Sink>
void ArcPolyline(Sink& sink, const CViewMapping& mapping, double cx, double cy, double r, double start, double extent,
                 int direction, bool moveFirst)
{
    double step = FlatteningStep(mapping.LengthToDevice(r));
    step = std::max(std::min(step, kMaxFlatteningStep), kMinFlatteningShare * std::abs(extent));
    step *= direction < 0 ? -1.0 : 1.0;
    const DevicePoint first = ToDevice(mapping, cx + r * std::cos(start), cy + r * std::sin(start));
    if (moveFirst)
        sink.MoveTo(first);
    else
        sink.LineTo(first);
    // The extent is a size; the direction says which way it turns. A
    // clockwise arc that ended counter-clockwise of its start would skip the
    // loop below and come out as one straight line to a wrong point.
    const double end = start + (direction < 0 ? -std::abs(extent) : std::abs(extent));
    if (step != 0.0) {
        // The points turn by the step: one sine and cosine for the whole arc.
        const double cs = std::cos(step), sn = std::sin(step);
        double ux = std::cos(start), uy = std::sin(start);
        // A quarter arc of 100 pixels radius steps by about 0.2: seven points fall inside its
        // 1.571 radians, and the end point below makes the eighth chord.
        for (double a = start + step; step > 0.0 ? a < end : a > end; a += step) {
            // The new x waits in nx because the new y still needs the old x.
            const double nx = ux * cs - uy * sn;
            uy = ux * sn + uy * cs;
            ux = nx;
            sink.LineTo(ToDevice(mapping, cx + r * ux, cy + r * uy));
        }
    }
    // The end comes from its own angle, not from the turned vector, so rounding gathered in the
    // loop does not shift it. This last chord may be shorter than the others.
    sink.LineTo(ToDevice(mapping, cx + r * std::cos(end), cy + r * std::sin(end)));
}

// Puts a whole path into the sink. A line, arc or start point that cannot be read adds nothing; a
// polyline with an unreadable segment keeps the part before it.
template <class Sink>
void PathOutline(Sink& sink, const CViewMapping& mapping, const PathObj* p)
{
    if (!p)
        return;
    // Single lines and arcs are not walked by segments.
    if (p->kind == PATH_LINE || p->kind == PATH_ARC) {
        PathPoint a{}, b{};
        if (p->kind == PATH_LINE) {
            if (path_start_point(p, &a) && path_end_point(p, &b)) {
                sink.MoveTo(ToDevice(mapping, a.x, a.y));
                sink.LineTo(ToDevice(mapping, b.x, b.y));
            }
            return;
        }
        PathPoint centre{};
        double r = 0.0, a0 = 0.0, sweep = 0.0;
        int32_t dir = 1;
        if (path_arc_data(p, &centre, &r, &a0, &sweep, &dir))
            ArcPolyline(sink, mapping, centre.x, centre.y, r, a0, std::abs(sweep), dir, true);
        return;
    }
    const int32_t vertices = path_vertex_count(p);
    if (vertices < 1)
        return;
    PathPoint start{};
    if (!path_start_point(p, &start))
        return;
    sink.MoveTo(ToDevice(mapping, start.x, start.y));
    // Segment i runs from vertex i to the next, so four vertices give three segments. Each
    // continues from where the sink stands, and so arcs are drawn here without a move.
    for (int32_t i = 0; i + 1 < vertices; ++i) {
        bool isArc = false;
        PathPoint centre{}, end{};
        double radius = 0.0, a0 = 0.0, sweep = 0.0;
        int32_t dir = 1;
        if (!path_poly_segment(p, i, &isArc, &centre, &end, &radius, &a0, &sweep, &dir))
            break;
        if (isArc)
            ArcPolyline(sink, mapping, centre.x, centre.y, radius, a0, std::abs(sweep), dir, false);
        else
            sink.LineTo(ToDevice(mapping, end.x, end.y));
    }
}

// Draws what `outline` puts into a sink through the entity's device outline:
// recorded when the view mapping or the path changed, replayed otherwise.
template <class Outline>
void DrawThroughOutline(CCurve& c, CDrawContext& dc, const PathObj* keyPath, Outline&& outline)
{
    // The key holds only the mapping and the path. Whatever else the outline callback draws from
    // must follow from that path, or a change in it would go unnoticed and the old outline would
    // be replayed.
    const CDeviceOutline::Key key = CDeviceOutline::MakeKey(*dc.mapping, keyPath);
    CDeviceOutline& cached = c.DeviceOutline();
    if (!cached.Matches(key)) {
        cached.Begin(key);
        OutlineSink sink{cached};
        outline(sink);
    }
    // The device is touched only here, after recording as well as on a match, so the pen selected
    // at this moment applies and is no part of the record.
    cached.Replay(*dc.device);
}

}  // namespace

DevicePoint ToDevice(const CViewMapping& m, double x, double y)
{
    return DevicePoint{m.ToDeviceX(x), m.ToDeviceY(y)};
}

void CCurve::DrawWorldLine(IRenderDevice& device, const CViewMapping& mapping, double x1, double y1, double x2,
                           double y2)
{
    const DevicePoint a = ToDevice(mapping, x1, y1);
    const DevicePoint b = ToDevice(mapping, x2, y2);
    device.MoveTo(a.x, a.y);
    device.LineTo(b.x, b.y);
}

void CCurve::DrawArcPolyline(IRenderDevice& device, const CViewMapping& mapping, double cx, double cy, double r,
                             double start, double extent, int direction, bool moveFirst)
{
    DeviceSink sink{device};
    ArcPolyline(sink, mapping, cx, cy, r, start, extent, direction, moveFirst);
}

void CCurve::DrawPath(IRenderDevice& device, const CViewMapping& mapping, const PathObj* p)
{
    DeviceSink sink{device};
    PathOutline(sink, mapping, p);
}

void CCurve::DrawPathCached(CDrawContext& dc, const PathObj* p)
{
    if (!p || !dc.device || !dc.mapping)
        return;
    DrawThroughOutline(*this, dc, p, [&](OutlineSink& sink) { PathOutline(sink, *dc.mapping, p); });
}

bool IsPatternable(const CCurve& c)
{
    return GetKindOps(c.GetKind()).Facts().patternable;
}

// Adds the path to the entity's primitive list, as plain lines and arcs when the pattern does not
// apply, otherwise as one pattern run. Returns 0 only without a path or a list. The list must
// exist beforehand; DrawPatterned creates it.
int CCurve::AddPatternedPath(const PathObj* p, CDrawContext& dc, const CLinePattern* pattern, double scale)
{
    if (!p || !primitives)
        return 0;
    CPrimitiveList& list = *primitives;
    // The path length is handed over only for patterns that adjust to it; -1 stands for no length.
    if (pattern && pattern->patternLength > kDrawEpsilon)
        list.PreparePattern(*pattern, pattern->adjustLength ? path_length(p) : -1.0, scale);
    PathPoint start{};
    path_start_point(p, &start);
    if (!CPrimitiveList::PatternApplies(pattern)) {
        // Plain geometry of the path.
        PathPoint centre{};
        double r = 0.0, a0 = 0.0, sweep = 0.0;
        int32_t dir = 1;
        if (p->kind == PATH_ARC && path_arc_data(p, &centre, &r, &a0, &sweep, &dir)) {
            // The list takes the turning direction from the sign of the sweep, so a clockwise arc
            // of 1.5 radians goes in as -1.5.
            list.AddArc(centre.x, centre.y, r, a0, dir < 0 ? -std::abs(sweep) : std::abs(sweep), color, false);
            return 1;
        }
        PathPoint end{};
        if (p->kind == PATH_LINE && path_end_point(p, &end)) {
            list.AddLine(start.x, start.y, end.x, end.y, color, false);
            return 1;
        }
        const int32_t vertices = path_vertex_count(p);
        double lx = start.x, ly = start.y;
        for (int32_t i = 0; i + 1 < vertices; ++i) {
            bool isArc = false;
            if (!path_poly_segment(p, i, &isArc, &centre, &end, &r, &a0, &sweep, &dir))
                break;
            if (isArc)
                list.AddArc(centre.x, centre.y, r, a0, dir < 0 ? -std::abs(sweep) : std::abs(sweep), color, false);
            else
                list.AddLine(lx, ly, end.x, end.y, color, false);
            // A segment reports only its end, so the end is kept as the start of the next line.
            // This is done after arcs too, or a line following an arc would begin at the wrong
            // vertex.
            lx = end.x;
            ly = end.y;
        }
        return 1;
    }
    // With fewer than two pen steps no run is begun, yet the path counts as handled.
    if (pattern->penSteps.GetSize() < 2)
        return 1;
    (void)dc;
    list.BeginRun(start.x, start.y, color);
    const bool offsets = pattern->hasOffsets != 0;
    PathPoint centre{}, end{};
    double r = 0.0, a0 = 0.0, sweep = 0.0;
    int32_t dir = 1;
    if (p->kind == PATH_LINE) {
        if (path_end_point(p, &end))
            list.AdvanceRun(end.x, end.y, offsets, true);
    } else if (p->kind == PATH_ARC) {
        if (path_arc_data(p, &centre, &r, &a0, &sweep, &dir) && path_end_point(p, &end))
            list.AdvanceRunArc(centre.x, centre.y, r, a0, dir < 0 ? -std::abs(sweep) : std::abs(sweep), end.x, end.y,
                               offsets, true);
    } else {
        const int32_t segments = path_vertex_count(p) - 1;
        for (int32_t i = 0; i < segments; ++i) {
            bool isArc = false;
            if (!path_poly_segment(p, i, &isArc, &centre, &end, &r, &a0, &sweep, &dir))
                break;
            // The run is told which segment is the last, so only the final one of a polyline
            // carries the mark; single lines and arcs always carry it.
            const bool last = i + 1 == segments;
            if (isArc)
                list.AdvanceRunArc(centre.x, centre.y, r, a0, dir < 0 ? -std::abs(sweep) : std::abs(sweep), end.x,
                                   end.y, offsets, last);
            else
                list.AdvanceRun(end.x, end.y, offsets, last);
        }
    }
    // A closed entity with an offset pattern is joined back to its start only if every pen step
    // after the first has a nonzero flag. A single zero flag leaves the run as it ended.
    if (offsets && IsClosed()) {
        bool allDown = true;
        for (int i = 1; i < pattern->penSteps.GetSize(); ++i)
            allDown = allDown && pattern->penSteps.GetAt(i)->flag != 0;
        if (allDown)
            list.CloseTo(start.x, start.y);
    }
    return 1;
}

// Kinds without an answer of their own add nothing to the list and still report success.
int CKindOps::BuildPatternRuns(CCurve&, CDrawContext&, const CLinePattern*, double) const
{
    return 1;
}

int CCurve::BuildPatternRuns(CDrawContext& dc, const CLinePattern* pattern)
{
    if (!primitives)
        return 0;
    // The entity's own pattern scale is converted to the units of the drawing context: scale 2
    // with unitFactor 1, unitScale 4 and lineweightScale 1 gives 0.5.
    const double s = patternScale * dc.unitFactor / dc.unitScale * dc.lineweightScale;
    return GetKindOps(kind).BuildPatternRuns(*this, dc, pattern, s);
}

int CCurve::DrawPatterned(CDrawContext& dc, const CLinePattern* pattern)
{
    // The list is built once, with the pattern and scale of the first call, and drawn again as it
    // is until primitives is reset. It has to be assigned before the build, which does nothing
    // without it.
    if (!primitives) {
        primitives = std::make_unique<CPrimitiveList>();
        BuildPatternRuns(dc, pattern);
    }
    primitives->Draw(dc, this);
    return 1;
}

// Draws the entity if its layer, the visible box and its path allow it. The cheap tests come
// first, and the pen is selected before any geometry because the geometry code relies on it.
void CCurve::Draw(CDrawContext& dc)
{
    // Cleared before the first return, so a skipped entity, or one reduced to a pixel, does not
    // keep the mark of an earlier pass.
    flags &= static_cast<uint16_t>(~CurveFlag::Drawn);
    if (!dc.device || !dc.mapping)
        return;
    IRenderDevice& dev = *dc.device;
    const CViewMapping& m = *dc.mapping;
    // An index beyond the table is drawn as layer 0; the stored index is left
    // alone (collections repair it when they are read).
    const CLayer* drawLayer = nullptr;
    // Without a layer table drawLayer stays null: no layer test is made and nothing goes to the
    // snap collector.
    if (dc.layers && dc.layers->GetSize() > 0) {
        const int li = layer >= 0 && layer < dc.layers->GetSize() ? layer : 0;
        drawLayer = dc.layers->GetLayer(li);
        if (!dc.insideInsert && !dc.skipLayerTest && kind != CurveKind::PrintSheet &&
            (dc.IsPrinting() ? !drawLayer->print : !drawLayer->on))
            return;
    }
    // Infinite lines are exempt from the box test and the pixel shortcut below, as their extents
    // do not tell where they are seen.
    const bool infinite = IsInfiniteLine();
    const CRect2D extents = GetExtents();
    if (dc.visibleBox && !infinite && !extents.Overlaps(*dc.visibleBox))
        return;
    if (!path.get())
        return;
    if (infinite && !dc.infiniteLines)
        return;
    const CDeviceRect box = m.WorldToDevice(extents);
    const int32_t w = box.right - box.left;
    const int32_t h = box.bottom - box.top;
    const bool selected = (flags & CurveFlag::Selected) != 0;
    // Points and selected entities are drawn in full even at this size. A pixel entity returns
    // before the snap collector, grips and overlays.
    if (w < 2 && h < 2 && !infinite && kind != CurveKind::Point && !selected) {
        dev.SetPixel(box.left, box.top, dc.GetEntityColor(*this));
        return;
    }
    flags |= CurveFlag::Drawn;
    const CLinePattern* pattern = dc.GetEntityPattern(*this);
    // When printing, a selected entity gets its ordinary pen, so the selection does not show on
    // paper.
    if (!selected || dc.IsPrinting()) {
        // The construction line colour is used only in copy mode; under another raster operation
        // an infinite line takes the pen of any other entity.
        if (infinite && dev.GetROP2() == RasterOp::CopyPen)
            dc.SelectPen(PenStyle::Solid, 0, dc.constructionLineColor);
        else if (GetCutAttributes().penStyle != 0 || GetCutAttributes().penWidth != 0)
            dc.SelectPen(static_cast<PenStyle>(GetCutAttributes().penStyle), GetCutAttributes().penWidth,
                         dc.GetEntityColor(*this));
        else
            dc.SelectEntityPen(*this);
    } else {
        dc.SelectPen(PenStyle::Dot, 0, dc.GetEntityColor(*this));
    }
    // Filled by DrawGeometry with path starts and handed to DrawOverlays at the end; it stays
    // empty for infinite lines.
    CPointList starts;
    if (infinite)
        DrawInfiniteLine(dc);
    else
        DrawGeometry(dc, box, pattern, starts);
    if (dc.snapCollector && drawLayer && drawLayer->IsSnappable())
        dc.snapCollector->AddCurveLimited(this, dc.snapCollectorLimit != 0);
    if ((flags & CurveFlag::Grips) != 0 && !dc.IsPrinting())
        DrawGrips(dc);
    DrawOverlays(dc, starts);
}

void CCurve::DrawGeometry(CDrawContext& dc, const CDeviceRect& box, const CLinePattern* pattern, CPointList& starts)
{
    IRenderDevice& dev = *dc.device;
    const int32_t w = box.right - box.left;
    const int32_t h = box.bottom - box.top;
    // A box without height or width is a straight horizontal or vertical stroke: 40 by 0 pixels
    // becomes one line along its top. Patterns, start points and direction marks need the real
    // geometry and so rule this out.
    if (((w >= 1 && h < 1) || (w < 1 && h >= 1)) && !pattern && kind < CurveKind::Region && !dc.startPoints &&
        !dc.directions) {
        if (h < 1) {
            dev.MoveTo(box.right, box.top);
            dev.LineTo(box.left, box.top);
        } else {
            dev.MoveTo(box.left, box.bottom);
            dev.LineTo(box.left, box.top);
        }
        return;
    }
    // A solid pattern goes through the primitive list only when it has symbols to place; otherwise
    // the plain geometry below shows the same line. The colour must be set before the list is
    // drawn.
    if (pattern && IsPatternable(*this) && (pattern->solid == 0 || !pattern->symbols.empty())) {
        dc.primitiveColor = dc.GetEntityColor(*this);
        if (DrawPatterned(dc, pattern) == 1)
            return;
    }
    GetKindOps(kind).DrawKindGeometry(*this, dc, pattern, starts);
}

void CKindOps::DrawKindGeometry(CCurve& c, CDrawContext& dc, const CLinePattern*, CPointList&) const
{
    // Kinds with records of their own draw through them.
    if (c.record)
        c.record->Draw(c, dc);
}

// Arcs and polylines mark their start and direction when asked.
void DrawMarkedPath(CCurve& c, CDrawContext& dc, CPointList& starts)
{
    // Either option records the start point and builds the marks; the path itself is drawn
    // afterwards in both cases.
    if (dc.startPoints || dc.directions) {
        PathPoint a{};
        if (path_start_point(c.path.get(), &a))
            starts.AddPoint(a.x, a.y);
        c.BuildDirectionMarks(dc, c.path.get(), c.MarkerPoints(), true);
    }
    c.DrawPathCached(dc, c.path.get());
}

// The circle is recorded under the entity's path, so centre and radius must be those the path
// describes. It starts and ends at angle 0.
void DrawFullCircle(CCurve& c, CDrawContext& dc, double cx, double cy, double r)
{
    DrawThroughOutline(c, dc, c.path.get(), [&](OutlineSink& sink) {
        ArcPolyline(sink, *dc.mapping, cx, cy, r, 0.0, 2.0 * std::numbers::pi, 1, true);
    });
}
