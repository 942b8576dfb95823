// Region fills and hatches: flood fills (solid, blended or the grid of rubber
// bands), the clip path of a region, hatch lines clipped to the region and
// the symbols stamped along them or on lattices.

#include "core/model/collection/RegionFill.h"

#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/CFramedPicture.h"
#include "core/model/entities/CPrimitiveList.h"
#include "core/model/entities/CRegion.h"
#include "core/model/styles/CHatchStyle.h"
#include "core/model/collection/CSymbol.h"
#include "core/model/styles/StylePreview.h"
#include "core/settings/CColorPalette.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

// Slack for angles, shifts and the edges of the crossing bands.
constexpr double kTiny = 1e-7;
// Steps, periods and spacings up to this size count as zero, which keeps them out of divisions.
constexpr double kPeriodTiny = 1e-6;
// Hatch lines never come closer together than this, which bounds how many a region can need.
constexpr double kMinSpacing = 0.1;
constexpr double kMinLatticeStep = 1.0;
// Device units between the lines of the fill grid.
constexpr int kGridStep = 30;
// A blended fill is laid in squares of this side, each stretched from a small source bitmap of
// kBlendSource pixels a side.
constexpr int kBlendTile = 100;
constexpr int kBlendSource = 10;
// Stamps as wide or tall as this are cut into tiles.
constexpr int32_t kMaxBlitSide = 3000;
constexpr int kCrossingAttempts = 20;
// The sideways nudge moves y by this much for each unit of x. The odd slope takes lines at 0, 45
// and 90 degrees alike off the vertex they hit.
constexpr double kRetryRatio = 0.5678;
constexpr double kMergeDistance = 1e-7;
// Lines beyond this many either way are a damaged style, not a hatch.
constexpr long kMaxLinesPerFamily = 2000000;

// One boundary piece from a to b. A bulge of 0 is a straight line, and a positive one an arc
// running counter-clockwise.
struct Seg {
    PathPoint a;
    PathPoint b;
    double bulge;
};

// Every segment of the outline and the islands.
std::vector<Seg> BoundarySegments(CCurve& c)
{
    std::vector<Seg> out;
    auto add = [&out](const PathObj* p) {
        if (!p || p->kind != PATH_POLYLINE)
            return;
        // With n vertices there are n - 1 segments. Nothing joins the last vertex to the first
        // here, so a closed boundary has to store its closing point itself.
        const int32_t n = path_vertex_count(p);
        for (int32_t i = 0; i + 1 < n; ++i) {
            Seg s{};
            if (poly_body_segment_data(path_poly_body_of(p), i, &s.a, &s.b, &s.bulge))
                out.push_back(s);
        }
    };
    add(c.GetPath(1));
    for (int i = 0; i < GetIslandCount(c); ++i)
        if (CCurve* island = GetIsland(c, i))
            add(island->GetPath(1));
    return out;
}

// The segments in the frame of a family: x along the lines, y across them,
// bucketed by their y range so that a line meets only its own band.
class CrossingIndex {
public:
    // u and n must be perpendicular unit vectors, as ToLocal uses plain dot products. A band is as
    // high as the line spacing, so a line looks into one bucket and finds little that is not near
    // it.
    CrossingIndex(const std::vector<Seg>& segments, const CPoint2D& u, const CPoint2D& n, double spacing)
        : m_u(u), m_n(n), m_band(std::max(std::fabs(spacing), kMinSpacing))
    {
        m_local.reserve(segments.size());
        double lo = 1e300, hi = -1e300;
        for (const Seg& s : segments) {
            Local l = ToLocal(s);
            lo = std::min(lo, l.ymin);
            hi = std::max(hi, l.ymax);
            m_local.push_back(l);
        }
        // Without segments there are no buckets, and Crossings then reports nothing.
        if (m_local.empty())
            return;
        // One spare band lies below the lowest segment and at least one above the highest. With lo
        // = 0, hi = 10 and a band of 4, m_y0 is -4 and there are 5 buckets; y = 0 falls into
        // bucket 1 and y = 10 into bucket 3.
        m_y0 = lo - m_band;
        const auto count = static_cast<std::size_t>((hi - lo) / m_band) + 3;
        m_buckets.resize(count);
        for (std::size_t i = 0; i < m_local.size(); ++i) {
            // The range is widened by the same slack that Crossings allows. Otherwise a line just
            // past a band's edge would look in the neighbouring bucket and miss the segment.
            // Within one bucket a segment is listed once, so a line does not meet it twice.
            const std::size_t first = Bucket(m_local[i].ymin - kTiny);
            const std::size_t last = Bucket(m_local[i].ymax + kTiny);
            for (std::size_t k = first; k <= last; ++k)
                m_buckets[k].push_back(static_cast<uint32_t>(i));
        }
        m_ymin = lo;
        m_ymax = hi;
    }

    double YMin() const { return m_ymin; }
    double YMax() const { return m_ymax; }

    // Positions along the line y = y0 (frame coordinates) where it crosses
    // the boundary.
    void Crossings(double y0, std::vector<double>& xs) const
    {
        // The caller's vector is reused from line to line, so old positions have to go first.
        xs.clear();
        if (m_buckets.empty())
            return;
        // Bucket clamps, so a line outside the region lands in an end bucket; the range test below
        // then rejects what it finds there.
        for (uint32_t i : m_buckets[Bucket(y0)]) {
            const Local& l = m_local[i];
            if (y0 < l.ymin - kTiny || y0 > l.ymax + kTiny)
                continue;
            if (!l.arc) {
                // A segment parallel to the lines has no single crossing and would divide by zero.
                // Its neighbours supply the crossings at its ends.
                const double dy = l.by - l.ay;
                if (std::fabs(dy) < 1e-300)
                    continue;
                // The fraction of the way from a to b. From (0, 0) to (4, 8) with y0 = 2, t is
                // 0.25 and the crossing lies at x = 1. Both ends are included, so a shared vertex
                // is reported by both of its segments and the caller has to merge the two.
                const double t = (y0 - l.ay) / dy;
                if (t < -1e-12 || t > 1.0 + 1e-12)
                    continue;
                xs.push_back(l.ax + t * (l.bx - l.ax));
                continue;
            }
            // The line is cut with the full circle first. A circle of radius 5 around (0, 0) and
            // y0 = 3 give a root of 4, so the candidates are x = -4 and x = 4; each counts only if
            // its angle lies on the arc.
            const double dy = y0 - l.cy;
            const double disc = l.r * l.r - dy * dy;
            if (disc < 0.0)
                continue;
            const double root = std::sqrt(disc);
            for (const double x : {l.cx - root, l.cx + root}) {
                if (root == 0.0 && x != l.cx - root)
                    break;
                if (OnArc(l, std::atan2(dy, x - l.cx)))
                    xs.push_back(x);
            }
        }
    }

private:
    // A segment in frame coordinates. Centre, radius, start and sweep mean something only when arc
    // is set; start is the angle of a seen from the centre, and sweep is negative for a clockwise
    // arc.
    struct Local {
        double ax, ay, bx, by;
        bool arc;
        double cx, cy, r, start, sweep;
        double ymin, ymax;
    };

    Local ToLocal(const Seg& s) const
    {
        Local l{};
        // Projection onto the frame's axes. With lines running straight up, u = (0, 1) and n =
        // (-1, 0), the point (3, 5) becomes (5, -3).
        l.ax = s.a.x * m_u.x + s.a.y * m_u.y;
        l.ay = s.a.x * m_n.x + s.a.y * m_n.y;
        l.bx = s.b.x * m_u.x + s.b.y * m_u.y;
        l.by = s.b.x * m_n.x + s.b.y * m_n.y;
        l.arc = std::fabs(s.bulge) > 1e-12;
        l.ymin = std::min(l.ay, l.by);
        l.ymax = std::max(l.ay, l.by);
        if (!l.arc)
            return l;
        // Centre from the chord and the bulge (tan of a quarter of the sweep).
        const double sweep = 4.0 * std::atan(s.bulge);
        const double mx = (l.ax + l.bx) * 0.5, my = (l.ay + l.by) * 0.5;
        const double dx = l.bx - l.ax, dy = l.by - l.ay;
        const double chord = std::hypot(dx, dy);
        // Coinciding ends give the chord no direction to place a centre from, so the piece is kept
        // as a line of no length.
        if (chord < 1e-300) {
            l.arc = false;
            return l;
        }
        // The sagitta is the height of the arc over its chord, and the radius follows from the
        // two. A chord of 2 with a bulge of 1 has a sagitta of 1 and a radius of (1 + 1) / 2 = 1:
        // a half circle whose centre is the middle of the chord.
        const double sagitta = s.bulge * chord * 0.5;
        l.r = (chord * chord * 0.25 + sagitta * sagitta) / (2.0 * std::fabs(sagitta));
        // Distance from the chord middle to the centre, on the left of a->b for a
        // counter-clockwise arc of less than a half turn.
        const double d = l.r - std::fabs(sagitta);
        const double side = (s.bulge > 0.0) == (std::fabs(sweep) < std::numbers::pi) ? 1.0 : -1.0;
        l.cx = mx - dy / chord * d * side;
        l.cy = my + dx / chord * d * side;
        l.start = std::atan2(l.ay - l.cy, l.ax - l.cx);
        l.sweep = sweep;
        // The range is first opened to the whole circle, then drawn back to the end points on each
        // side whose extreme point is not on the arc. This has to follow start and sweep, which
        // OnArc reads. A quarter arc from (1, 0) to (0, 1) around the origin keeps its top at 1
        // and has its bottom set back to 0.
        l.ymin = std::min(l.ymin, l.cy - l.r);
        l.ymax = std::max(l.ymax, l.cy + l.r);
        if (!OnArc(l, std::numbers::pi / 2))
            l.ymax = std::max(l.ay, l.by);
        if (!OnArc(l, -std::numbers::pi / 2))
            l.ymin = std::min(l.ay, l.by);
        return l;
    }

    // Measures how far the angle lies from the start in the direction of the sweep, brought into
    // one full turn, and compares that with the sweep. In degrees, a start of 350 and a sweep of
    // 20 contain the angle 5: the difference of -345 becomes 15.
    static bool OnArc(const Local& l, double angle)
    {
        double d = angle - l.start;
        const double twoPi = 2.0 * std::numbers::pi;
        if (l.sweep >= 0.0) {
            d = std::fmod(d, twoPi);
            if (d < 0.0)
                d += twoPi;
            return d <= l.sweep + 1e-12;
        }
        // A clockwise arc is measured the other way round, so that both distance and sweep are
        // positive again.
        d = std::fmod(-d, twoPi);
        if (d < 0.0)
            d += twoPi;
        return d <= -l.sweep + 1e-12;
    }

    // Clamped at both ends so that any y gives a valid index; there must be at least one bucket.
    std::size_t Bucket(double y) const
    {
        const double k = std::floor((y - m_y0) / m_band);
        if (k <= 0.0)
            return 0;
        return std::min(static_cast<std::size_t>(k), m_buckets.size() - 1);
    }

    CPoint2D m_u;
    CPoint2D m_n;
    double m_band;
    // Lower edge of bucket 0.
    double m_y0 = 0.0;
    double m_ymin = 0.0;
    double m_ymax = 0.0;
    std::vector<Local> m_local;
    // Indices into m_local, one list per band.
    std::vector<std::vector<uint32_t>> m_buckets;
};

// The part of value made of whole steps, rounded towards zero: 7.5 with a step of 2 gives 6, and
// -7.5 gives -6. The step must not be zero, so callers test it first.
double TruncTimes(double value, double step)
{
    return step * std::trunc(value / step);
}

// The phase of line k along the line: its shift reduced to one period.
double LinePhase(long k, double shift, double period)
{
    const double c = static_cast<double>(k) * shift;
    if (std::fabs(period) <= kPeriodTiny)
        return c;
    return c - TruncTimes(c, period);
}

double PatternScaleOf(const CCurve& c, const CDrawContext& dc, const CHatchStyle& style, double familyScale)
{
    const double hatchScale = GetHatchScale(c);
    // A unit scale of practically zero counts as 1, to keep the division below harmless.
    const double b = std::fabs(dc.unitScale) > 1e-12 ? dc.unitScale : 1.0;
    return c.patternScale * familyScale * hatchScale * dc.unitFactor * style.scale / b * dc.lineweightScale;
}

ColorRef FillColour(const CCurve& c, CDrawContext& dc)
{
    // The choice runs from the strongest source to the weakest: the override, a fixed grey without
    // a palette, the region's own fill colour, the current pen and last the entity's colour.
    // Negative values mean that a source has nothing to offer.
    if (dc.colorOverride != -1)
        return static_cast<ColorRef>(dc.colorOverride);
    if (!dc.palette)
        return DeviceRgb(128, 128, 128);
    const int16_t fill = GetFillColor(c);
    if (fill >= 0)
        return dc.palette->GetPaletteColor(fill);
    return dc.penColor >= 0 ? static_cast<ColorRef>(dc.penColor) : dc.GetEntityColor(c);
}

// The symbol rendered once into a bitmap whose background is the key colour;
// drawn parts take the stamp colour when one is given.
std::optional<CRgbaBitmap> RenderStamp(CSymbol& symbol, CDrawContext& dc, int size, double rotation,
                                       std::optional<ColorRef> colour, CSymbol::ColourBitmap& info, ColorRef& key)
{
    CPreviewBitmap picture;
    if (!symbol.RenderToColourBitmap(dc.Palette(), dc.darkBackground, size, rotation, picture, info))
        return std::nullopt;
    auto bitmap = CRgbaBitmap::Create(picture.Width(), picture.Height());
    if (!bitmap)
        return std::nullopt;
    // Preview pixels hold red in the high byte.
    auto toDevice = [](uint32_t rgb) {
        return DeviceRgb(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                         static_cast<int>(rgb & 0xFF));
    };
    // The key goes through the same conversion as the pixels, so the background still matches it
    // exactly when the bitmap is drawn.
    key = toDevice(info.colour);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const uint32_t p = picture.GetPixel(x, y);
            // The background is recognised by its raw preview value, before any recolouring. Each
            // pixel is written opaque, because the see-through parts come from the key and not
            // from alpha.
            const ColorRef c = p == info.colour ? key : colour.value_or(toDevice(p));
            bitmap->Set(x, y,
                        RgbaPixel{static_cast<uint8_t>(RedOf(c)), static_cast<uint8_t>(GreenOf(c)),
                                  static_cast<uint8_t>(BlueOf(c)), 255});
        }
    return bitmap;
}

// The symbol is rendered once and the bitmap then drawn at each point. A symbol smaller than one
// device unit is not drawn at all.
void StampSymbol(CCurve& c, CDrawContext& dc, const CSymbol& symbol, double worldSize, double rotation, int16_t colour,
                 int16_t lineweight, const std::vector<CPoint2D>& points)
{
    if (!dc.device || !dc.mapping)
        return;
    const int size = std::abs(dc.mapping->LengthToDevice(worldSize));
    if (size < 1)
        return;
    // These settings steer the rendering and belong to the whole drawing pass. From here on the
    // function must run through to the end, where they are put back, even when no bitmap comes
    // out.
    const bool savedOn = dc.primitiveColorOn;
    const ColorRef savedColour = dc.primitiveColor;
    const int32_t savedWeight = dc.lineweightOverride;
    std::optional<ColorRef> stampColour;
    if (dc.colorOverride == -1) {
        // Only a colour above 0 selects from the palette; otherwise the symbol takes the region's
        // entity colour.
        dc.primitiveColor = colour > 0 && dc.palette ? dc.palette->GetPaletteColor(colour) : dc.GetEntityColor(c);
        dc.primitiveColorOn = true;
        stampColour = dc.primitiveColor;
    } else {
        stampColour = static_cast<ColorRef>(dc.colorOverride);
    }
    if (dc.lineweightOverride == -1 && lineweight > 0)
        dc.lineweightOverride = dc.LineweightToPixels(lineweight);
    CSymbol::ColourBitmap info;
    ColorRef key = 0;
    const std::optional<CRgbaBitmap> bitmap =
        RenderStamp(const_cast<CSymbol&>(symbol), dc, size, rotation, stampColour, info, key);
    if (bitmap) {
        // Points well outside the region are skipped to save drawing. The margin of two symbol
        // sizes keeps those whose centre is outside but whose edge still reaches in.
        CRect2D box = c.GetExtents();
        box.Inflate(2.0 * worldSize, 2.0 * worldSize);
        // The bitmap is enlarged by this factor when drawn, so the centre has to be scaled with it
        // to stay on the point.
        const int32_t f = std::max(1, info.factor);
        for (const CPoint2D& p : points)
            if (box.ContainsPoint(p.x, p.y))
                BlitHatchSymbol(dc, p, *bitmap, info.centreX * f, info.centreY * f, info.width, info.height,
                                info.width * f, info.height * f, key);
    }
    dc.primitiveColorOn = savedOn;
    dc.primitiveColor = savedColour;
    dc.lineweightOverride = savedWeight;
}

double SymbolSide(const CSymbol& symbol)
{
    return const_cast<CSymbol&>(symbol).LargerExtent();
}

void DrawHatchLineSymbols(CCurve& c, CDrawContext& dc, const CHatchStyle& style, const CHatchLine& family)
{
    const double theta = style.angle + GetHatchAngle(c) + family.angle;
    const CPoint2D u(std::cos(theta), std::sin(theta));
    const CPoint2D n(-u.y, u.x);
    const double s0 = PatternScaleOf(c, dc, style, family.linePattern.scale);
    const double shift = s0 * family.deltaX;
    const double spacing = EffectiveHatchSpacing(s0 * family.deltaY);
    CPoint2D origin(s0 * family.offsetX, s0 * family.offsetY);
    if (std::fabs(style.angle) > kTiny)
        CCurve::RotatePoint(origin, CPoint2D(0.0, 0.0), style.angle);
    CRect2D grown = c.GetExtents();
    const CPoint2D centre = grown.Center();
    // Each symbol of the line pattern gets its own anchors, since its step and offset differ,
    // while spacing and shift across the lines are shared by the family.
    for (const CLinePatternSymbol& element : family.linePattern.symbols) {
        if (!element.symbol)
            continue;
        const double step = s0 * element.spacing;
        const double offset = s0 * element.offset;
        const CPoint2D p0 = SnapHatchOrigin(centre, step, spacing, origin, shift, theta);
        double rotation = GetHatchAngle(c) + element.angle + style.angle;
        // Symbols that follow the line turn with the family; the others keep their angle whatever
        // way the lines run.
        if (element.alignToTangent != 0)
            rotation += family.angle;
        const double z = SymbolSide(*element.symbol) * s0;
        CRect2D box = grown;
        box.Inflate(2.0 * z, 2.0 * z);
        // Half the diagonal of a box is at most about 0.71 of its longer side, so 0.8 reaches the
        // corners from the centre.
        const double reach = 0.8 * std::max(box.Width(), box.Height());
        std::vector<CPoint2D> points;
        WalkHatchAnchors(p0, u, n, spacing, shift, step, offset, reach, points);
        StampSymbol(c, dc, *element.symbol, z, rotation, family.colour, family.lineweight, points);
    }
}

void DrawHatchSymbolPattern(CCurve& c, CDrawContext& dc, const CHatchStyle& style, const CHatchSymbolPattern& pattern)
{
    if (!pattern.symbol || pattern.symbol->name.empty())
        return;
    const double base = GetHatchAngle(c) + style.angle;
    const double theta = base + pattern.xAngle;
    const double rotation = base + pattern.symbolAngle;
    const double b = std::fabs(dc.unitScale) > 1e-12 ? dc.unitScale : 1.0;
    const double d = GetHatchScale(c) * style.scale / b * dc.lineweightScale;
    // Steps shorter than the minimum are lengthened but keep their direction: 0.2 becomes 1 and
    // -0.2 becomes -1. This bounds the number of symbols a tiny scale can produce.
    auto raised = [](double v) { return std::fabs(v) < kMinLatticeStep ? std::copysign(kMinLatticeStep, v) : v; };
    const double stepX = raised(d * pattern.deltaX);
    const double stepY = raised(d * pattern.deltaY);
    const CPoint2D origin(d * pattern.offsetX, d * pattern.offsetY);
    // Each row slides along by this much. With an angle of 45 degrees and rows 10 apart, every row
    // starts 10 further on than the one before.
    const double rowShift = std::tan(pattern.deltaYAngle) * stepY;
    const CPoint2D u(std::cos(theta), std::sin(theta));
    const CPoint2D n(-u.y, u.x);
    CRect2D grown = c.GetExtents();
    const CPoint2D p0 = SnapHatchOrigin(grown.Center(), stepX, stepY, origin, rowShift, theta);
    const double z = SymbolSide(*pattern.symbol) * pattern.symbolScale * d;
    grown.Inflate(2.0 * z, 2.0 * z);
    const double reach = 0.8 * std::max(grown.Width(), grown.Height());
    std::vector<CPoint2D> points;
    WalkHatchAnchors(p0, u, n, stepY, rowShift, stepX, 0.0, reach, points);
    StampSymbol(c, dc, *pattern.symbol, z, rotation, pattern.colour, pattern.lineweight, points);
}

// Continuous lines without symbols are already cut at the boundary by HatchFamilyRuns, so they can
// do without the clip. A flood fill covers the whole box, symbols overhang the edge, and patterned
// lines are clipped as well.
bool NeedsClip(const CHatchStyle& style)
{
    if (style.applyFloodFill != 0 || !style.symbolPatterns.empty())
        return true;
    for (const CHatchLine& l : style.lines)
        if (l.linePattern.solid == 0 || !l.linePattern.symbols.empty())
            return true;
    return false;
}

}  // namespace

// Returned by reference so that callers can set it; the value is shared by the whole program. It
// is an area in device units, and at 0 no region is too small to fill.
int32_t& MinimumFillSize()
{
    static int32_t size = 0;
    return size;
}

uint8_t FillAlpha(int transparency)
{
    const int t = std::clamp(transparency, 0, 100);
    // Integer division rounds down: a transparency of 0 gives 255, 50 gives 127 and 100 gives 0.
    return static_cast<uint8_t>((100 - t) * 255 / 100);
}

double EffectiveHatchSpacing(double spacing)
{
    if (std::fabs(spacing) < kMinSpacing)
        return spacing < 0.0 ? -kMinSpacing : kMinSpacing;
    return spacing;
}

void DrawRegionFill(CCurve& c, CDrawContext& dc)
{
    if (!dc.fills || c.kind != CurveKind::Region || !GetRegionData(c) || !dc.mapping || !dc.device)
        return;
    const CRect2D box = c.GetExtents();
    // Wide integers keep the product from overflowing: 50000 by 50000 is already beyond 32 bits.
    // The sign of a device length does not matter, as the area is taken as an absolute value.
    const long long h = dc.mapping->LengthToDeviceY(box.Height());
    const long long w = dc.mapping->LengthToDevice(box.Width());
    if (std::llabs(h * w) < MinimumFillSize())
        return;
    // A negative index means that the region has no hatch style.
    if (GetHatchStyle(c) < 0)
        DrawRegionFloodFill(c, dc, false);
    else
        DrawRegionHatch(c, dc);
}

// With nested set, the caller has already saved the device state and clipped to the region, and it
// restores both itself. Otherwise this function does so, because the fill below works on the box
// and relies on the clip for its shape.
void DrawRegionFloodFill(CCurve& c, CDrawContext& dc, bool nested)
{
    const int transparency = GetFillTransparency(c);
    if (!dc.fills || transparency == 100 || !dc.device || !dc.mapping)
        return;
    IRenderDevice& dev = *dc.device;
    CRect2D world = c.GetExtents();
    // Only the visible part of the box is filled, which saves work when zoomed in.
    if (dc.visibleBox && c.GetCutAttributes().w0 == 0) {
        CRect2D cut;
        if (!cut.Intersect(world, *dc.visibleBox))
            return;
        world = cut;
    }
    const CDeviceRect r = dc.mapping->WorldToDevice(world);
    // The mapping may turn an axis round, so the edges are sorted before the loops count upwards.
    const int32_t left = std::min(r.left, r.right), right = std::max(r.left, r.right);
    const int32_t top = std::min(r.top, r.bottom), bottom = std::max(r.top, r.bottom);
    int saved = 0;
    if (!nested) {
        saved = dev.SaveDC();
        ClipToRegion(c, dc);
    }
    const ColorRef colour = FillColour(c, dc);
    // The grid takes the place of a fill when there is no palette, when the device combines pixels
    // instead of overwriting them, or for a second selection. It is drawn with whatever pen is
    // current.
    const bool grid = !dc.palette || dev.GetROP2() != RasterOp::CopyPen || (c.flags & CurveFlag::SecondSelection) != 0;
    if (grid) {
        for (int32_t x = left; x < right; x += kGridStep) {
            dev.MoveTo(x, top);
            dev.LineTo(x, bottom);
        }
        for (int32_t y = top; y < bottom; y += kGridStep) {
            dev.MoveTo(left, y);
            dev.LineTo(right, y);
        }
    } else if (c.IsSelected()) {
        InvertSelectionPattern(dev, DeviceRect{left, top, right, bottom}, colour);
    } else if (transparency == 0) {
        dev.FillSolidRect(DeviceRect{left, top, right, bottom}, colour);
    } else if (auto tile = CRgbaBitmap::Create(kBlendSource, kBlendSource)) {
        // The source pixels are opaque; the transparency comes from the single alpha value given
        // to each blend.
        for (int32_t y = 0; y < kBlendSource; ++y)
            for (int32_t x = 0; x < kBlendSource; ++x)
                tile->Set(x, y,
                          RgbaPixel{static_cast<uint8_t>(RedOf(colour)), static_cast<uint8_t>(GreenOf(colour)),
                                    static_cast<uint8_t>(BlueOf(colour)), 255});
        const uint8_t alpha = FillAlpha(transparency);
        // The last squares may stick out to the right and below, where the clip cuts them off.
        // Squares do not overlap, since an overlap would show up darker.
        for (int32_t x = left; x < right; x += kBlendTile)
            for (int32_t y = top; y < bottom; y += kBlendTile)
                dev.AlphaBlend(DeviceRect{x, y, x + kBlendTile, y + kBlendTile}, *tile,
                               DeviceRect{0, 0, kBlendSource, kBlendSource}, alpha, false);
    }
    if (!nested) {
        dev.RestoreDC(saved);
        // Restoring the device also brings back its earlier pen, so the remembered pen colour no
        // longer holds.
        dc.penColor = -1;
    }
}

// Narrows the device clip and leaves it that way, so callers bracket it with SaveDC and RestoreDC.
// The result is 0 when there is no device or mapping to clip with.
int ClipToRegion(CCurve& c, CDrawContext& dc)
{
    if (!dc.device || !dc.mapping)
        return 0;
    IRenderDevice& dev = *dc.device;
    dev.BeginPath();
    CCurve::DrawPath(dev, *dc.mapping, c.GetPath(1));
    dev.EndPath();
    dev.SelectClipPath();
    // The islands are cut out by the even-odd rule of one path holding all
    // boundaries: a device clip only narrows.
    if (GetIslandCount(c) > 0) {
        dev.BeginPath();
        CCurve::DrawPath(dev, *dc.mapping, c.GetPath(1));
        for (int i = 0; i < GetIslandCount(c); ++i)
            if (CCurve* island = GetIsland(c, i))
                CCurve::DrawPath(dev, *dc.mapping, island->GetPath(1));
        dev.EndPath();
        dev.SelectClipPath();
    }
    if (dc.deviceClip) {
        const DeviceRect& r = *dc.deviceClip;
        if (!dc.viewRotation) {
            dev.IntersectClipRect(r);
        } else {
            // The device rectangle of a turned printout, turned back into the
            // device coordinates the clip path is drawn in.
            CCurve frame(-1);
            frame.MakeRectangle(CPoint2D(r.left, r.top), r.right - r.left, r.bottom - r.top, 0.0, 0.0);
            const CPoint2D centre(dc.rotationCentreX, dc.rotationCentreY);
            // The rectangle is turned back about the rotation centre and then moved so that this
            // centre becomes the origin. It is in device units already, hence the identity mapping
            // for drawing it.
            frame.Rotate(centre, -dc.rotationAngle);
            frame.MoveCurve(-centre.x, -centre.y);
            CViewMapping identity;
            dev.BeginPath();
            CCurve::DrawPath(dev, identity, frame.GetPath(1));
            dev.EndPath();
            dev.SelectClipPath();
        }
    }
    return 1;
}

// Draws from back to front: the style's flood fill, then the hatch lines, then the symbols on the
// lines and last the symbol lattices.
void DrawRegionHatch(CCurve& c, CDrawContext& dc)
{
    CRegionData* rd = GetRegionData(c);
    const int16_t index = GetHatchStyle(c);
    if (!rd || index < 0 || !dc.device)
        return;
    const CHatchStyle* style = dc.GetHatchStyle(index);
    if (!style)
        return;
    IRenderDevice& dev = *dc.device;
    const bool clip = NeedsClip(*style);
    int saved = 0;
    if (clip) {
        saved = dev.SaveDC();
        ClipToRegion(c, dc);
    }
    if (style->applyFloodFill != 0) {
        // DrawRegionFloodFill reads colour and transparency from the region, so the style's values
        // are lent to it for the call and the region's own are put back afterwards.
        const int16_t colour = rd->fillColor;
        const uint8_t transparency = rd->fillTransparency;
        rd->fillColor = style->fillColour;
        rd->fillTransparency = style->fillTransparency;
        DrawRegionFloodFill(c, dc, true);
        rd->fillColor = colour;
        rd->fillTransparency = transparency;
    }
    // The lines are computed on the first draw and kept with the region. Nothing here compares
    // them with the current style, scale or boundary, so whoever changes one of these has to clear
    // hatchPrimitives for it to show.
    if (!rd->hatchPrimitives) {
        rd->hatchPrimitives = std::make_unique<CPrimitiveList>();
        BuildHatchLines(c, dc, *style, *rd->hatchPrimitives);
    }
    if (dc.colorOverride == -1) {
        dc.primitiveColor = dc.GetEntityColor(c);
        dc.primitiveColorOn = true;
    }
    rd->hatchPrimitives->Draw(dc, &c);
    dc.primitiveColorOn = false;
    for (const CHatchLine& family : style->lines)
        if (!family.linePattern.symbols.empty())
            DrawHatchLineSymbols(c, dc, *style, family);
    for (const CHatchSymbolPattern& pattern : style->symbolPatterns)
        DrawHatchSymbolPattern(c, dc, *style, pattern);
    if (clip) {
        dev.RestoreDC(saved);
        dc.penColor = -1;
    }
}

// Finds a lattice point near the box centre, so that lines can be counted outwards from there
// while still lining up with the origin o. With o = (0, 0), theta = 0, p = 2 and s = 3, the centre
// (10.5, 7.2) snaps to (10, 6).
CPoint2D SnapHatchOrigin(const CPoint2D& boxCentre, double p, double s, const CPoint2D& o, double h, double theta)
{
    const CPoint2D u(std::cos(theta), std::sin(theta));
    const CPoint2D n(-u.y, u.x);
    const double dx = boxCentre.x - o.x, dy = boxCentre.y - o.y;
    double a = dx * u.x + dy * u.y;
    double v = dx * n.x + dy * n.y;
    if (std::fabs(p) > kPeriodTiny)
        a = TruncTimes(a, p);
    if (std::fabs(s) > kPeriodTiny)
        v = TruncTimes(v, s);
    // Moving up by whole rows also moves along by the shift of each row. In the example above, a
    // shift of 0.5 over 2 rows adds 1, giving (11, 6); whole periods are left out of the addition.
    if (std::fabs(h) > kTiny && std::fabs(s) > kPeriodTiny) {
        const double w = v * h / s;
        a += std::fabs(p) > kPeriodTiny ? w - TruncTimes(w, p) : w;
    }
    return CPoint2D(o.x + a * u.x + v * n.x, o.y + a * u.y + v * n.y);
}

std::vector<HatchRun> HatchFamilyRuns(CCurve& c, const CDrawContext& dc, const CHatchStyle& style,
                                      const CHatchLine& family)
{
    std::vector<HatchRun> runs;
    const CRect2D box = c.GetExtents();
    const double reach = 10.0 * std::max(box.Width(), box.Height());
    const double s0 = PatternScaleOf(c, dc, style, family.linePattern.scale);
    const double shift = s0 * family.deltaX;
    const double spacing = EffectiveHatchSpacing(s0 * family.deltaY);
    const double turn = GetHatchAngle(c) + style.angle;
    CPoint2D origin(s0 * family.offsetX, s0 * family.offsetY);
    if (std::fabs(turn) > kTiny)
        CCurve::RotatePoint(origin, CPoint2D(0.0, 0.0), turn);
    const double theta = turn + family.angle;
    const double period = s0 * family.linePattern.patternLength;
    const CPoint2D p0 = SnapHatchOrigin(box.Center(), period, spacing, origin, shift, theta);
    const CPoint2D u(std::cos(theta), std::sin(theta));
    const CPoint2D n(-u.y, u.x);
    const CrossingIndex index(BoundarySegments(c), u, n, spacing);
    if (index.YMax() < index.YMin())
        return runs;
    // The nudge off a vertex must exceed the merge distance by enough to change which segments are
    // hit.
    const double t = std::max(LengthTolerance, 1e-6);
    // Every line whose band meets the region: the region's extent across the
    // lines decides where the runs end, so that a line missing a concave
    // part in the middle does not end the run.
    const double y0 = p0.x * n.x + p0.y * n.y;
    // One extra line on each side absorbs rounding. With y0 = 0, a region from 2 to 9 and a
    // spacing of 3, the range is -1 to 4.
    const auto kLow = static_cast<long>(std::floor((index.YMin() - y0) / std::fabs(spacing))) - 1;
    const auto kHigh = static_cast<long>(std::ceil((index.YMax() - y0) / std::fabs(spacing))) + 1;
    if (kHigh - kLow > kMaxLinesPerFamily)
        return runs;
    std::vector<double> xs;
    // With negative spacing line k lies on the other side, so the range is mirrored. The same
    // example with -3 runs from -4 to 1 and covers the same strip.
    const long first = spacing > 0.0 ? kLow : -kHigh;
    const long last = spacing > 0.0 ? kHigh : -kLow;
    for (long k = first; k <= last; ++k) {
        const double j = LinePhase(k, shift, period);
        CPoint2D anchor(p0.x + j * u.x + k * spacing * n.x, p0.y + j * u.y + k * spacing * n.y);
        bool even = false;
        for (int attempt = 0; attempt < kCrossingAttempts; ++attempt) {
            const double ay = anchor.x * n.x + anchor.y * n.y;
            index.Crossings(ay, xs);
            // Sorted from the far end back, so in each pair below the first position is the larger
            // one.
            std::sort(xs.begin(), xs.end(), std::greater<double>());
            // Points closer than the merge distance are one crossing.
            std::size_t kept = 0;
            for (std::size_t i = 0; i < xs.size(); ++i)
                if (kept == 0 || std::fabs(xs[kept - 1] - xs[i]) >= kMergeDistance)
                    xs[kept++] = xs[i];
            xs.resize(kept);
            // A line that enters a closed region also leaves it, so an odd count means that it
            // touched a vertex or an edge in passing.
            if (xs.size() % 2 == 0) {
                even = true;
                break;
            }
            // Through a vertex: move a little off it and try again.
            anchor.x += t;
            anchor.y += kRetryRatio * t;
        }
        // A line that still has an odd count after all attempts is dropped, because its pairs
        // could not be told apart.
        if (!even || xs.empty())
            continue;
        // Taken again from the anchor, which the nudges may have moved.
        const double ax = anchor.x * u.x + anchor.y * u.y;
        const double ay = anchor.x * n.x + anchor.y * n.y;
        auto world = [&](double x) { return CPoint2D(x * u.x + ay * n.x, x * u.y + ay * n.y); };
        // Crossings pair up by the even-odd rule. Positions 9, 7, 4 and 1 give the runs 9 to 7 and
        // 4 to 1; the gap from 7 to 4 is an island or a notch.
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            if (xs[i] < ax - reach || xs[i + 1] > ax + reach)
                continue;
            HatchRun run;
            run.from = world(xs[i]);
            run.to = world(xs[i + 1]);
            // The dashes keep in step with the anchor of the line.
            const double fromAnchor = std::fabs(ax - xs[i + 1]);
            // The distance from the lower end of the run to the anchor, positive when that end
            // lies before the anchor. With the anchor at 10, an end at 4 gives 6 and an end at 13
            // gives -3.
            run.phase = std::fabs(xs[i + 1] - (ax - reach)) <= reach ? fromAnchor : -fromAnchor;
            runs.push_back(run);
        }
    }
    return runs;
}

void BuildHatchLines(CCurve& c, const CDrawContext& dc, const CHatchStyle& style, CPrimitiveList& list)
{
    for (const CHatchLine& family : style.lines)
        BuildHatchLines(c, dc, style, family, list);
}

void BuildHatchLines(CCurve& c, const CDrawContext& dc, const CHatchStyle& style, const CHatchLine& family,
                     CPrimitiveList& list)
{
    list.AddPen(family.colour, family.lineweight);
    const double s0 = PatternScaleOf(c, dc, style, family.linePattern.scale);
    // A pattern without pen steps has nothing to dash with and is drawn as a continuous line.
    const bool continuous = family.linePattern.solid != 0 || family.linePattern.penSteps.GetSize() == 0;
    for (const HatchRun& run : HatchFamilyRuns(c, dc, style, family)) {
        if (continuous)
            list.AddLine(run.from.x, run.from.y, run.to.x, run.to.y, kNoPenColor, false);
        else
            list.AddStyledLinePhased(run.to.x, run.to.y, run.from.x, run.from.y, &family.linePattern, s0, kNoPenColor,
                                     run.phase);
    }
}

// The hotspot is given in destination units, measured from the corner of the drawn stamp, and ends
// up on the given point.
void BlitHatchSymbol(CDrawContext& dc, const CPoint2D& at, const CRgbaBitmap& bitmap, int32_t hotspotX,
                     int32_t hotspotY, int32_t sourceWidth, int32_t sourceHeight, int32_t width, int32_t height,
                     ColorRef transparent)
{
    if (!dc.device || !dc.mapping || sourceWidth < 1 || sourceHeight < 1)
        return;
    const int32_t ex = dc.mapping->ToDeviceX(at.x);
    const int32_t ey = dc.mapping->ToDeviceY(at.y);
    if (width < kMaxBlitSide && height < kMaxBlitSide) {
        dc.device->TransparentBlt(
            DeviceRect{ex - hotspotX, ey - hotspotY, ex - hotspotX + width, ey - hotspotY + height}, bitmap,
            DeviceRect{0, 0, sourceWidth, sourceHeight}, transparent);
        return;
    }
    // Very large stamps go in tiles that devices handle.
    const int32_t nx = width / kMaxBlitSide + 1, ny = height / kMaxBlitSide + 1;
    const int32_t sw = sourceWidth / nx, sh = sourceHeight / ny;
    const int32_t tw = width / nx, th = height / ny;
    for (int32_t i = 0; i < nx; ++i)
        for (int32_t j = 0; j < ny; ++j) {
            const int32_t x = ex + i * tw - hotspotX, y = ey + j * th - hotspotY;
            dc.device->TransparentBlt(DeviceRect{x, y, x + tw, y + th}, bitmap,
                                      DeviceRect{i * sw, j * sh, (i + 1) * sw, (j + 1) * sh}, transparent);
        }
}

// Appends points on both sides of p0, along the lines and across them. The callers pass a p0 from
// SnapHatchOrigin, so that the points line up with the pattern's origin.
void WalkHatchAnchors(const CPoint2D& p0, const CPoint2D& u, const CPoint2D& n, double spacing, double shift,
                      double step, double offset, double reach, std::vector<CPoint2D>& out)
{
    if (reach <= 0.0 || std::fabs(spacing) < kPeriodTiny)
        return;
    const long lines = static_cast<long>(reach / std::fabs(spacing)) + 1;
    // A step of 0 stamps each anchor once: there is nothing to walk along.
    const long steps = std::fabs(step) > kPeriodTiny ? static_cast<long>(reach / std::fabs(step)) + 1 : 0;
    for (long k = -lines; k <= lines; ++k) {
        const double j = std::fabs(step) > kPeriodTiny ? LinePhase(k, shift, step) : 0.0;
        const CPoint2D anchor(p0.x + j * u.x + k * spacing * n.x, p0.y + j * u.y + k * spacing * n.y);
        for (long i = 0; i <= steps; ++i) {
            const double t = static_cast<double>(i) * std::fabs(step);
            // The anchor itself is placed whatever the reach. With a step of 4 and a reach of 10,
            // the distances are 0, 4 and 8, while 12 ends the walk.
            if (i > 0 && t >= reach)
                break;
            out.emplace_back(anchor.x + (offset + t) * u.x, anchor.y + (offset + t) * u.y);
            // At distance 0 both directions meet in one point, which must not be stamped twice.
            if (t > kTiny)
                out.emplace_back(anchor.x + (offset - t) * u.x, anchor.y + (offset - t) * u.y);
        }
    }
}
