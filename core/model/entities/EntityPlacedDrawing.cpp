// Entity drawing of points (cross, dot or library symbol), of regions' outlines,
// of rotated and placed copies (symbols), and of entity geometry into
// primitive lists.

#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "core/model/entities/CCurve.h"
#include "core/model/base/ProgramVariant.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityDisplay.h"
#include "core/model/entities/EntityPlacedSymbol.h"
#include "core/model/entities/KindOps.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/entities/EntityKindAnswers.h"

#include <algorithm>
#include <cmath>

namespace {

// Draws points, region outlines and placed copies of entities, and turns paths into primitive
// lists. Placed geometry goes through PlacedCopy, which transforms a clone and leaves the entity's
// own path unchanged. Cached points and patterned regions build a primitive list on first use,
// keep it on the entity and replay it until it is cleared. Region drawing also gathers start
// points and direction marks for overlays. What differs by kind is passed to the kind operations,
// whose general versions here do nothing.
constexpr double kPlacementEpsilon = 1e-7;
// A symbol sized relative to the screen takes this share of (width + height)
// per unit of size.
constexpr double kScreenShare = 0.005;
constexpr double kRoundHalf = 0.5;
// The cross of a cached point, in pixels either side of it.
constexpr int32_t kCachedCrossBefore = 3;
constexpr int32_t kCachedCrossAfter = 4;
// A point shown without a symbol records the world length of this many pixels in value5.
constexpr int32_t kPointDisplayPixels = 2;

// A point's path is read as an arc and its centre is the location; radius and angles are thrown
// away. Fails for a missing path or one without arc data.
bool PointCentre(const CCurve& c, PathPoint& centre)
{
    double r = 0.0, a0 = 0.0, sweep = 0.0;
    int32_t dir = 1;
    return c.path.get() && path_arc_data(c.path.get(), &centre, &r, &a0, &sweep, &dir);
}

}  // namespace

// A path copy scaled about the origin, turned by (c, s) about the origin and
// moved; null when it cannot be copied.
PathObjPtr PlacedCopy(const PathObj* p, double dx, double dy, double scale, double c, double s,
                      const PathPoint& rotationCentre)
{
    if (!p)
        return PathObjPtr();
    // The work is done on a clone, which the returned pointer owns.
    PathObjPtr copy(path_clone(p));
    if (!copy)
        return copy;
    // The sine is tested too because the cosine hardly moves at small angles: at 0.0001 radians it
    // differs from 1 by only 5e-9, below the limit, while the sine of 0.0001 is well above it.
    if (std::abs(c - 1.0) > kPlacementEpsilon || std::abs(s) > kPlacementEpsilon)
        path_rotate_cs(copy.get(), rotationCentre, c, s);
    // Turning comes before scaling, so the rotation centre is in unscaled coordinates. A quarter
    // turn of (2,0) about (1,0) gives (1,1), and scale 2 then gives (2,2); scaling first would end
    // at (1,3). The move comes last and is not scaled.
    if (std::abs(scale - 1.0) > kPlacementEpsilon)
        path_scale(copy.get(), PathPoint{0.0, 0.0}, scale);
    if (std::abs(dx) > kPlacementEpsilon || std::abs(dy) > kPlacementEpsilon)
        path_translate(copy.get(), PathPoint{dx, dy});
    return copy;
}

void CCurve::DrawPointMarker(CDrawContext& dc)
{
    CPointData* pd = GetPointData();
    PathPoint p{};
    if (!pd || !PointCentre(*this, p))
        return;
    IRenderDevice& dev = *dc.device;
    const CViewMapping& m = *dc.mapping;
    const int32_t x = m.ToDeviceX(p.x), y = m.ToDeviceY(p.y);
    // The library is searched only for points in a symbol mode; a null result leads to the cross
    // or dot.
    const CPlacedSymbol* symbol = pd->displayMode != 0 ? dc.FindSymbol(pd->label) : nullptr;
    if (!symbol) {
        // Also a symbol that cannot be found: the cross on this pass, the
        // record keeps its symbol for when the library has it again.
        if (pd->displayMode == 0 && dc.dots && dc.lineweightOverride >= 1) {
            // The override serves as the dot's diameter. The box starts at x - d / 2 and is d
            // wide, so odd sizes keep their full width: d = 5 runs from x - 2 to x + 3.
            const int32_t d = dc.lineweightOverride;
            const int64_t colour = dc.colorOverride;
            // The colour override is moved to the dot's own pen and brush while it is drawn, then
            // put back.
            dc.colorOverride = -1;
            const Pen savedPen = dev.GetPen();
            const Brush savedBrush = dev.GetBrush();
            dev.SetPen(Pen{PenStyle::Solid, 1, static_cast<ColorRef>(colour)});
            dev.SetBrush(Brush::Solid(static_cast<ColorRef>(colour)));
            dev.Ellipse(DeviceRect{x - d / 2, y - d / 2, x - d / 2 + d, y - d / 2 + d});
            dev.SetPen(savedPen);
            dev.SetBrush(savedBrush);
            dc.colorOverride = colour;
        } else {
            const int32_t c = EntityDisplay().pointCrossHalf;
            // Ending one past the half size gives the stroke some length even when pointCrossHalf
            // is 0.
            dev.MoveTo(x - c, y);
            dev.LineTo(x + c + 1, y);
            dev.MoveTo(x, y - c);
            dev.LineTo(x, y + c + 1);
        }
        // Taken from the current mapping on each draw, so the recorded size follows the zoom.
        pd->value5 = m.LengthToWorld(kPointDisplayPixels);
        return;
    }
    int32_t size = 0;
    // A nonzero displayWord, or a context without a visible box, takes the size as a world length.
    // Otherwise it is relative to the screen: on 1920 by 1080, size 2 gives 3000 * 2 * 0.005, or
    // 30 pixels.
    if (pd->displayWord != 0 || !dc.visibleBox)
        size = m.LengthToDevice(pd->size);
    else
        size = static_cast<int32_t>((dev.GetDeviceCaps(DeviceCap::HorzRes) + dev.GetDeviceCaps(DeviceCap::VertRes)) *
                                        pd->size * kScreenShare +
                                    kRoundHalf);
    // The symbol is drawn with the context's pen width as its override, and the caller's value
    // returns afterwards.
    const int32_t savedOverride = dc.lineweightOverride;
    dc.lineweightOverride = dc.penWidth;
    symbol->DrawPlaced(dc, x, y, size, pd->value4);
    dc.lineweightOverride = savedOverride;
    // Records the world size in both cases, converting back from pixels when the size came from
    // the screen.
    pd->value5 = pd->displayWord != 0 ? pd->size : m.LengthToWorld(size);
}

void CCurve::DrawPointCached(CDrawContext& dc)
{
    CPointData* pd = GetPointData();
    PathPoint p{};
    if (!pd || !PointCentre(*this, p))
        return;
    // Built once in world units. The cross takes its 3 and 4 pixels from the mapping at that
    // moment, so a later zoom scales it along with the drawing until the list is cleared. A symbol
    // takes its size as a world length here.
    if (!primitives) {
        primitives = std::make_unique<CPrimitiveList>();
        const CPlacedSymbol* symbol = pd->displayMode != 0 ? dc.FindSymbol(pd->label) : nullptr;
        if (symbol) {
            symbol->AddPlacedPrimitives(*primitives, p.x, p.y, pd->size, pd->value4);
            pd->value5 = pd->size;
        } else {
            const CViewMapping& m = *dc.mapping;
            const double before = m.LengthToWorld(kCachedCrossBefore);
            const double after = m.LengthToWorld(kCachedCrossAfter);
            primitives->AddLine(p.x - before, p.y, p.x + after, p.y, color, false);
            primitives->AddLine(p.x, p.y - before, p.x, p.y + after, color, false);
            pd->value5 = m.LengthToWorld(kPointDisplayPixels);
        }
    }
    primitives->Draw(dc, this);
}

void CCurve::DrawRegion(CDrawContext& dc, const CLinePattern* pattern, CPointList& starts)
{
    // The underlay is drawn even when the boundary is hidden, so this must stay ahead of the
    // visibility test. A region without region data counts as visible.
    GetKindOps(kind).DrawUnderlay(*this, dc);
    const CRegionData* rd = GetRegionData(*this);
    if (rd && !rd->boundaryVisible)
        return;
    // Ombrix outlines a region with its own solid pen when it has a width;
    // TessaroTools with the ordinary entity pen.
    if ((flags & CurveFlag::Selected) != 0)
        dc.SelectPen(PenStyle::Dot, 0, dc.GetEntityColor(*this));
    else if (!IsTessaroTools() && GetCutAttributes().penStyle == 0 && GetCutAttributes().penWidth > 0)
        dc.SelectPen(PenStyle::Solid, GetCutAttributes().penWidth, dc.GetEntityColor(*this));
    else
        dc.SelectEntityPen(*this);
    std::vector<CCurve*> boundaries{this};
    for (int i = 0; i < GetIslandCount(*this); ++i)
        if (CCurve* island = GetIsland(*this, i))
            boundaries.push_back(island);
    // Without a pattern, or with a solid one that has no symbols, the paths go straight to the
    // device. Other patterns take the cached route at the end.
    if (!pattern || (pattern->solid != 0 && pattern->symbols.empty())) {
        // TessaroTools computes arrow positions only for the vertex options;
        // the arrow option alone shows the ones the entity holds.
        const bool gather = dc.startPoints || dc.regionStarts || (dc.regionDirections && !IsTessaroTools());
        for (CCurve* b : boundaries) {
            if (!b->path.get())
                continue;
            if (gather) {
                PathPoint s{};
                if (path_start_point(b->path.get(), &s))
                    starts.AddPoint(s.x, s.y);
                // Marks go to the boundary that owns the path, and a list that already has marks
                // is left as it is.
                BuildDirectionMarks(dc, b->path.get(), b == this ? MarkerPoints() : b->MarkerPoints(), true);
            }
            DrawPath(*dc.device, *dc.mapping, b->path.get());
        }
        if (gather && boundaries.size() > 1)
            for (std::size_t i = 1; i < boundaries.size(); ++i)
                for (const auto& mk : boundaries[i]->GetMarkerPoints())
                    MarkerPoints().AddCopy(*mk);
        return;
    }
    // Set on each draw, before both building and replaying, so a kept list is drawn under the
    // entity's present colour setting.
    dc.primitiveColor = dc.GetEntityColor(*this);
    if (!primitives) {
        primitives = std::make_unique<CPrimitiveList>();
        // Pattern scale 2, unit factor 1, unit scale 4 and lineweight scale 1 give 0.5. The value
        // goes into the list when it is built; later changes to these factors need a new list.
        const double s = patternScale * dc.unitFactor / dc.unitScale * dc.lineweightScale;
        for (CCurve* b : boundaries)
            AddPatternedPath(b->path.get(), dc, pattern, s);
    }
    primitives->Draw(dc, this);
}

// c and s are the cosine and sine of the angle; the turn is about the world origin, with no move
// or scaling.
void CCurve::DrawRotated(CDrawContext& dc, double c, double s)
{
    DrawTransformed(dc, CPoint2D(0.0, 0.0), 1.0, c, s);
}

void CCurve::DrawTransformed(CDrawContext& dc, const CPoint2D& position, double scale, double c, double s)
{
    if (!dc.device || !dc.mapping || !path.get() || IsInfiniteLine())
        return;
    IRenderDevice& dev = *dc.device;
    const CViewMapping& m = *dc.mapping;
    const CRect2D e = GetExtents();
    // The larger side in device pixels, before turning. A side of 20 at scale 0.1 and mapping
    // scale 0.4 measures 0.8, so a single pixel stands in for the whole shape.
    const double size = std::max(e.Width(), e.Height()) * std::abs(scale) * std::abs(m.scaleX);
    const ColorRef colour = dc.GetEntityColor(*this);
    // Points are exempt because a marker's drawn size does not depend on the extents of its path.
    if (size <= 1.0 && kind != CurveKind::Point) {
        // The lower left corner gets the same scaling, turn and move as the full drawing, so the
        // pixel lands where the shape would be.
        const double x = e.left * scale, y = e.bottom * scale;
        dev.SetPixel(m.ToDeviceX(position.x + x * c - y * s), m.ToDeviceY(position.y + x * s + y * c), colour);
        return;
    }
    if ((flags & CurveFlag::Selected) != 0)
        dc.SelectPen(PenStyle::Dot, 0, colour);
    else
        dc.SelectEntityPen(*this);
    GetKindOps(kind).DrawTransformed(*this, dc, position, scale, c, s);
}

void CCurve::AddPathToPrimitiveList(CPrimitiveList& list, const PathObj* p, double dx, double dy, double scale,
                                    double c, double s, const CPoint2D& rotationCentre, int16_t colour, bool boundary)
{
    // Later code reads the already placed copy, so its coordinates, radii and angles go into the
    // list as they are.
    PathObjPtr copy = PlacedCopy(p, dx, dy, scale, c, s, PathPoint{rotationCentre.x, rotationCentre.y});
    if (!copy)
        return;
    const PathObj* q = copy.get();
    PathPoint a{}, b{}, centre{};
    double r = 0.0, a0 = 0.0, sweep = 0.0;
    int32_t dir = 1;
    if (q->kind == PATH_LINE) {
        if (path_start_point(q, &a) && path_end_point(q, &b))
            list.AddLine(a.x, a.y, b.x, b.y, colour, boundary);
        return;
    }
    if (q->kind == PATH_ARC) {
        if (!path_arc_data(q, &centre, &r, &a0, &sweep, &dir))
            return;
        // A closed arc becomes a circle, which has no start angle or sweep and carries no boundary
        // mark.
        if (path_is_closed(q))
            list.AddCircle(centre.x, centre.y, r, colour);
        else
            list.AddArc(centre.x, centre.y, r, a0, dir < 0 ? -std::abs(sweep) : std::abs(sweep), colour, boundary);
        return;
    }
    if (q->kind != PATH_POLYLINE || !path_start_point(q, &a))
        return;
    const int32_t segments = path_vertex_count(q) - 1;
    // Tells whether the list's last item is a straight run that can be extended. Line, line, arc,
    // line becomes AddLine, AddLineTo, AddArc, AddLine. For a boundary each straight segment is
    // its own line, because AddLineTo cannot carry the boundary mark.
    bool lineStarted = false;
    PathPoint last = a;
    for (int32_t i = 0; i < segments; ++i) {
        bool isArc = false;
        PathPoint end{};
        // An unreadable segment stops the conversion; earlier segments stay in the list.
        if (!path_poly_segment(q, i, &isArc, &centre, &end, &r, &a0, &sweep, &dir))
            break;
        if (isArc) {
            list.AddArc(centre.x, centre.y, r, a0, dir < 0 ? -std::abs(sweep) : std::abs(sweep), colour, boundary);
            lineStarted = false;
        } else if (!lineStarted || boundary) {
            list.AddLine(last.x, last.y, end.x, end.y, colour, boundary);
            lineStarted = true;
        } else {
            list.AddLineTo(end.x, end.y);
        }
        // Also updated after an arc, since the next straight segment starts from there.
        last = end;
    }
}

// The general answer adds nothing, so a kind without its own version leaves the list unchanged.
void CKindOps::AddToPrimitiveList(CCurve&, CPrimitiveList&, double, double, double, double, double,
                                  const CPoint2D&) const
{
}

// Picks the version for the entity's kind and passes the placement on untouched.
void AddToPrimitiveList(CCurve& entity, CPrimitiveList& list, double dx, double dy, double scale, double c, double s,
                        const CPoint2D& rotationCentre)
{
    GetKindOps(entity.GetKind()).AddToPrimitiveList(entity, list, dx, dy, scale, c, s, rotationCentre);
}

// Draws a copy of the path scaled, turned (by the angle of cosine c and sine
// s) about the origin and moved to the position.
void DrawPlacedPath(CDrawContext& dc, const PathObj* p, const CPoint2D& position, double scale, double c, double s)
{
    // A null path or failed clone draws nothing. The move follows turning and scaling, so the
    // position is in final world units: (1,0) at scale 3 with position (5,0) lands at (8,0).
    if (PathObjPtr copy = PlacedCopy(p, 0.0, 0.0, scale, c, s, PathPoint{0.0, 0.0})) {
        if (std::abs(position.x) > kPlacementEpsilon || std::abs(position.y) > kPlacementEpsilon)
            path_translate(copy.get(), PathPoint{position.x, position.y});
        CCurve::DrawPath(*dc.device, *dc.mapping, copy.get());
    }
}

// Draws nothing for kinds without their own version; CCurve::DrawTransformed has already selected
// the pen by then.
void CKindOps::DrawTransformed(CCurve&, CDrawContext&, const CPoint2D&, double, double, double) const {}
