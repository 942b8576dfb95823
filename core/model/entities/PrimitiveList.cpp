/*
 * Keeps a list of small drawing records, stored as offsets from one shared origin, and plays it to
 * a device or a DXF sink. The Add methods fix the origin at the first point and push records; the
 * list's Draw picks pens and hands the records to CDrawPrimitive::Draw, which maps them to pixels.
 * Order carries meaning: a LineTo starts where the device position was left, and a fill floods up
 * to the colour that earlier outlines left in g_lastBoundaryColor. Separately, a digest of a
 * path's shape goes into the key for recorded device outlines.
 */
#include "core/model/entities/CPrimitiveList.h"

#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/path/curve/PathPolyWalk.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "core/model/styles/CTextStyle.h"
#include "core/settings/CColorPalette.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace {

// Points and sweeps closer than this are one.
constexpr double kPrimitiveEpsilon = 1e-7;
// Arcs are flattened so that each chord strays at most half a pixel.
constexpr double kHalfPixel = 0.5;
// In radians, about 45 degrees, so even a very small full circle gets at least eight chords.
constexpr double kMaxArcStep = 0.785;
// A step is at least a thousandth of the sweep, so an arc takes about 1000 chords at most.
constexpr double kMinArcStepDivisor = 1000.0;
// Lengths in 0.01 mm to millimetres; DXF widths from 0.01 mm.
constexpr double kLineweightUnit = 0.01;
constexpr double kDxfWidthFactor = 0.2;
constexpr double kCharacterHeightRatio = 2.0 / 3.0;
constexpr double kRadToDeg = 180.0 / std::numbers::pi;

// Shared by all lists and kept between draws: lines and boundary arcs write it, fills read it as
// the colour to stop at.
uint32_t g_lastBoundaryColor = 0;

// The arc as a polyline of chords; 0 when it collapses to one pixel.
int DrawArc(CDrawContext& dc, double cx, double cy, double r, double a0, double s)
{
    IRenderDevice& dev = *dc.device;
    const CViewMapping& m = *dc.mapping;
    const int32_t pixels = m.LengthToDevice(r);
    const DevicePoint start = ToDevice(m, cx + r * std::cos(a0), cy + r * std::sin(a0));
    // The 0 lets a boundary arc that shrank to one pixel cancel the fills after it. A wide pen
    // with no sweep goes on and draws a zero-length line.
    if ((dc.penWidth < 2 && std::abs(s) < kPrimitiveEpsilon) || pixels < 2) {
        dev.SetPixel(start.x, start.y, static_cast<ColorRef>(dc.penColor));
        dev.MoveTo(start.x, start.y);
        return 0;
    }
    const double n = pixels < 2 ? 1.0 : pixels;
    // A chord over angle t strays n * (1 - cos(t / 2)) from a radius of n pixels; setting that to
    // half a pixel gives this step. For n = 100 it is about 0.2, or 32 chords for a full circle;
    // for n = 2 it is 1.45, which the next line cuts to 0.785.
    double step = 2.0 * std::acos(1.0 - kHalfPixel / n);
    step = std::max(std::min(step, kMaxArcStep), std::abs(s) / kMinArcStepDivisor);
    if (s <= 0.0)
        step = -step;
    dev.MoveTo(start.x, start.y);
    const double end = a0 + s;
    // The device already stands at the start, so the loop begins one step on. The end is drawn
    // separately because summed steps rarely land on it exactly.
    for (double a = a0 + step; step > 0.0 ? a < end : a > end; a += step) {
        const DevicePoint p = ToDevice(m, cx + r * std::cos(a), cy + r * std::sin(a));
        dev.LineTo(p.x, p.y);
    }
    const DevicePoint e = ToDevice(m, cx + r * std::cos(end), cy + r * std::sin(end));
    dev.LineTo(e.x, e.y);
    return 1;
}

// A 64-bit digest of the values that decide a path's shape: one multiply
// per value, a final mix so that near values land far apart.
class PathDigest {
public:
    // The rotation makes the order of the values count, so the same numbers in another order give
    // another digest.
    void Add(uint64_t v) { m_hash = (std::rotl(m_hash, 23) ^ v) * kMultiplier; }
    void Add(double v) { Add(std::bit_cast<uint64_t>(v)); }
    void Add(int32_t v) { Add(static_cast<uint64_t>(static_cast<uint32_t>(v))); }
    void Add(const PathPoint& p)
    {
        Add(p.x);
        Add(p.y);
    }
    void Add(const PathParam& p)
    {
        Add(p.t);
        Add(p.span);
    }
    uint64_t Value() const
    {
        uint64_t h = m_hash;
        h ^= h >> 33;
        h *= kFinalMultiplier;
        h ^= h >> 29;
        return h;
    }

private:
    static constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
    static constexpr uint64_t kFinalMultiplier = 0xFF51AFD7ED558CCDULL;
    uint64_t m_hash = 0x6A09E667F3BCC909ULL;
};

// Reads the body that the kind names, so kind and body must agree. A path that is null or has no
// body gets the digest of no values, which is one fixed number.
uint64_t DigestOf(const PathObj* p)
{
    PathDigest d;
    if (!p || !p->body)
        return d.Value();
    d.Add(p->kind);
    d.Add(p->start);
    d.Add(p->end);
    switch (p->kind) {
    case PATH_LINE: {
        const PathLineBody& b = *path_line_body_of(p);
        d.Add(b.p0);
        d.Add(b.p1);
        break;
    }
    case PATH_ARC: {
        const PathArcBody& b = *path_arc_body_of(p);
        d.Add(b.seg.p0);
        d.Add(b.seg.bulge);
        d.Add(b.seg.p1);
        d.Add(static_cast<int32_t>(b.degenerate));
        break;
    }
    case PATH_POLYLINE:
        path_walk::blocks(path_poly_body_of(p), [&](const PathVertexBlock* block, int32_t) {
            d.Add(block->count);
            for (int32_t i = 0; i < block->count; ++i) {
                d.Add(block->vertices[i].x);
                d.Add(block->vertices[i].y);
                d.Add(block->vertices[i].bulge);
            }
            return true;
        });
        break;
    case PATH_CORNER: {
        const PathCornerBody& b = *path_corner_body_of(p);
        d.Add(b.point);
        d.Add(b.dir0);
        d.Add(b.dir1);
        break;
    }
    default: {
        const PathSplineBody& b = *path_spline_body_of(p);
        d.Add(b.count);
        d.Add(b.order);
        d.Add(b.offset);
        if (b.control)
            for (int32_t i = 0; i < 3 * b.count; ++i)
                d.Add(b.control[i]);
        if (b.knots)
            for (int32_t i = 0; i < b.count + b.order; ++i)
                d.Add(b.knots[i]);
        break;
    }
    }
    return d.Value();
}

}  // namespace

bool CPrimitiveList::PointsDiffer(double x1, double y1, double x2, double y2)
{
    return std::abs(x2 - x1) > LengthTolerance || std::abs(y2 - y1) > LengthTolerance;
}

uint32_t CPrimitiveList::NudgeBoundaryColor(uint32_t rgb)
{
    // Sets boundaries one shade apart from ordinary lines, so a flood that stops at this colour
    // runs past those. Red 255 becomes 254; red 0 becomes 1 because it cannot go lower.
    const int red = GetRValue(rgb);
    return MakeRGB(red == 0 ? 1 : red - 1, GetGValue(rgb), GetBValue(rgb));
}

uint32_t CPrimitiveList::LastBoundaryColor()
{
    return g_lastBoundaryColor;
}

int CDrawPrimitive::Draw(CDrawContext& dc, const CCurve* entity, const CPoint2D& origin) const
{
    if (!dc.device || !dc.mapping)
        return 0;
    IRenderDevice& dev = *dc.device;
    const CViewMapping& m = *dc.mapping;
    const double x1 = origin.x + f1;
    const double y1 = origin.y + f2;
    switch (type) {
    case 0:
    case 4: {
        g_lastBoundaryColor = static_cast<uint32_t>(dc.penColor);
        const DevicePoint a = ToDevice(m, x1, y1);
        const DevicePoint b = ToDevice(m, origin.x + f3, origin.y + f4);
        // A thin line of under two pixels becomes one pixel, and the MoveTo keeps the device
        // position right for a LineTo that follows. A boundary line then returns 0, as it drew no
        // edge for a fill.
        if (dc.penWidth < 2 && std::abs(b.x - a.x) + std::abs(b.y - a.y) < 2) {
            dev.SetPixel(a.x, a.y, static_cast<ColorRef>(dc.penColor));
            dev.MoveTo(a.x, a.y);
            return type == 0 ? 1 : 0;
        }
        dev.MoveTo(a.x, a.y);
        dev.LineTo(b.x, b.y);
        return 1;
    }
    case 1: {
        const DevicePoint b = ToDevice(m, origin.x + f3, origin.y + f4);
        dev.LineTo(b.x, b.y);
        return 1;
    }
    case 2: DrawArc(dc, x1, y1, f5, f3, f4); return 1;
    case 3: DrawArc(dc, x1, y1, f5, 0.0, 2.0 * std::numbers::pi); return 1;
    case 5: g_lastBoundaryColor = static_cast<uint32_t>(dc.penColor); return DrawArc(dc, x1, y1, f5, f3, f4);
    case 6: {
        // The flood finds its edge by pixel colour, which needs pens that wrote their colours
        // unmixed.
        if (!dc.fills || dev.GetROP2() != RasterOp::CopyPen)
            return 1;
        const int32_t w = m.LengthToDevice(f3);
        const int32_t h = m.LengthToDeviceY(f4);
        if (w <= 3 || std::abs(h) <= 3)
            return 1;
        const DevicePoint seed = ToDevice(m, x1, y1);
        const auto pixel = dev.GetPixel(seed.x, seed.y);
        if (pixel && *pixel == g_lastBoundaryColor)
            return 1;
        const ColorRef brush = color >= 0 ? dc.Palette().GetPaletteColor(color) : g_lastBoundaryColor;
        const Brush previous = dev.GetBrush();
        dev.SetBrush(Brush::Solid(brush));
        dev.FloodFill(seed.x, seed.y, g_lastBoundaryColor);
        dev.SetBrush(previous);
        return 1;
    }
    case 7: {
        const ColorRef c = color >= 0 ? dc.Palette().GetPaletteColor(color) : dc.primitiveColor;
        int32_t width = 0;
        // A negative width stands for the entity's own pen; 25 means 0.25 mm, turned into pixels.
        if (f5 < 0.0f)
            width = entity ? dc.GetEntityPenWidth(*entity) : 0;
        else
            width = m.LengthToDevice(f5 * kLineweightUnit);
        dc.SelectPen(static_cast<PenStyle>(dc.penStyle < 0 ? 0 : dc.penStyle), width, c);
        return 1;
    }
    default:
        if (!IsCharacter())
            return 1;
        {
            char text[2] = {static_cast<char>(type), 0};
            dc.SetTextTransform(x1, y1, f5);
            dev.TextOut(0, 0, std::string_view(text, 1));
        }
        return 1;
    }
}

void CPrimitiveList::CopyFrom(const CPrimitiveList& other)
{
    // Items are appended but the origin is replaced, so offsets already held are measured from the
    // new origin from then on.
    m_origin = other.m_origin;
    m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
}

void CPrimitiveList::SetOrigin(double x, double y)
{
    // Only the first point counts. Records hold floats, which near 1,000,000 move in steps of
    // 0.0625, while offsets from a nearby origin stay fine.
    if (m_origin.flag == 0)
        m_origin.Set(x, y, 1);
}

void CPrimitiveList::Push(PrimitiveType type, int16_t color, double f1, double f2, double f3, double f4, double f5)
{
    CDrawPrimitive p;
    p.type = static_cast<uint8_t>(type);
    p.color = color;
    p.f1 = static_cast<float>(f1);
    p.f2 = static_cast<float>(f2);
    p.f3 = static_cast<float>(f3);
    p.f4 = static_cast<float>(f4);
    p.f5 = static_cast<float>(f5);
    m_items.push_back(p);
}

void CPrimitiveList::AddLine(double x1, double y1, double x2, double y2, int16_t color, bool boundary)
{
    // Must come before the subtraction: AddLine(100, 50, 110, 50) on a new list makes the origin
    // (100, 50) and stores 0, 0, 10, 0.
    SetOrigin(x1, y1);
    Push(boundary ? PrimitiveType::BoundaryLine : PrimitiveType::Line, color, x1 - m_origin.x, y1 - m_origin.y,
         x2 - m_origin.x, y2 - m_origin.y, 0.0);
}

void CPrimitiveList::AddLineTo(double x, double y)
{
    SetOrigin(x, y);
    Push(PrimitiveType::LineTo, m_runColor, 0.0, 0.0, x - m_origin.x, y - m_origin.y, 0.0);
}

void CPrimitiveList::AddArc(double cx, double cy, double radius, double start, double sweep, int16_t color,
                            bool boundary)
{
    SetOrigin(cx, cy);
    Push(boundary ? PrimitiveType::BoundaryArc : PrimitiveType::Arc, color, cx - m_origin.x, cy - m_origin.y, start,
         sweep, radius);
}

void CPrimitiveList::AddCircle(double cx, double cy, double radius, int16_t color)
{
    SetOrigin(cx, cy);
    Push(PrimitiveType::Circle, color, cx - m_origin.x, cy - m_origin.y, 0.0, 0.0, radius);
}

void CPrimitiveList::AddFill(double x, double y, int16_t color, double width, double height)
{
    SetOrigin(x, y);
    Push(PrimitiveType::Fill, color, x - m_origin.x, y - m_origin.y, width, height, 0.0);
}

void CPrimitiveList::AddPen(int16_t color, int16_t width)
{
    Push(PrimitiveType::Pen, color, 0.0, 0.0, 0.0, 0.0, width);
}

void CPrimitiveList::AddChar(uint8_t code, double x, double y, double angle)
{
    SetOrigin(x, y);
    // The character code itself is the record's type; colour -1 asks for the context's primitive
    // colour.
    Push(static_cast<PrimitiveType>(code), -1, x - m_origin.x, y - m_origin.y, 0.0, 0.0, angle);
}

int CPrimitiveList::Draw(CDrawContext& dc, const CCurve* entity)
{
    // Read once before the loop, so the solid pen taken for a boundary does not become the style
    // of later records.
    m_savedPenStyle = dc.penStyle < 0 ? 0 : dc.penStyle;
    const PenStyle saved = static_cast<PenStyle>(m_savedPenStyle);
    int ok = 1;
    for (const CDrawPrimitive& p : m_items) {
        const bool boundary = p.type == 4 || p.type == 5;
        if (p.type != 1 && p.type != 6) {
            const PenStyle style = boundary ? PenStyle::Solid : saved;
            if (dc.colorOverride != -1) {
                const ColorRef c = static_cast<ColorRef>(dc.colorOverride);
                dc.SelectPen(style, dc.penWidth, boundary ? NudgeBoundaryColor(c) : c);
            } else if (p.color != kNoPenColor) {
                ColorRef c = p.color < 0 ? dc.primitiveColor : dc.Palette().GetPaletteColor(p.color);
                if (boundary)
                    c = NudgeBoundaryColor(c);
                dc.SelectPen(style, dc.penWidth, c);
            }
        }
        // Once a record has failed, ok stays 0 and later fills are left out, since a flood could
        // leak through the gap in the outline.
        if (p.type == 6 && !ok)
            continue;
        if (p.Draw(dc, entity, m_origin) != 1)
            ok = 0;
    }
    return ok;
}

void CPrimitiveList::WriteDxf(IDxfPrimitiveSink& sink, int defaultColor, const CTextStyle* style) const
{
    // The sink takes whole lines, so the end of the last one is kept as the start for a LineTo.
    double lastX = m_origin.x;
    double lastY = m_origin.y;
    for (const CDrawPrimitive& p : m_items) {
        if (p.type != 1 && p.type != 6)
            sink.SetColor(p.color);
        const double x1 = m_origin.x + p.f1;
        const double y1 = m_origin.y + p.f2;
        const double x2 = m_origin.x + p.f3;
        const double y2 = m_origin.y + p.f4;
        switch (p.type) {
        case 0:
        case 4:
        case 1: {
            const double sx = p.type == 1 ? lastX : x1;
            const double sy = p.type == 1 ? lastY : y1;
            if (PointsDiffer(sx, sy, x2, y2))
                sink.AddLine(sx, sy, x2, y2);
            lastX = x2;
            lastY = y2;
            break;
        }
        case 2:
        case 5: {
            const double start = p.f3;
            const double sweep = p.f4;
            // DXF arcs run counterclockwise from start to end, so a negative sweep swaps the ends:
            // start 90 with sweep -90 is written as 0 to 90 degrees.
            if (sweep > 0.0)
                sink.AddArc(x1, y1, p.f5, start * kRadToDeg, (start + sweep) * kRadToDeg);
            else
                sink.AddArc(x1, y1, p.f5, (start + sweep) * kRadToDeg, start * kRadToDeg);
            break;
        }
        case 3: sink.AddCircle(x1, y1, p.f5); break;
        case 7:
            sink.SetColor(p.color < 0 ? defaultColor : p.color);
            sink.SetWidth(static_cast<int>(std::trunc(p.f5 * kDxfWidthFactor)));
            break;
        default:
            if (p.IsCharacter() && style)
                sink.AddText(std::string(1, static_cast<char>(p.type)), x1, y1, style->height * kCharacterHeightRatio,
                             p.f5 * kRadToDeg, style->widthFactor);
            break;
        }
    }
}

CDeviceOutline::Key CDeviceOutline::MakeKey(const CViewMapping& mapping, const PathObj* path)
{
    // The address alone would miss a path edited in place or a new one at the same address; the
    // digest catches both. The mapping belongs in the key because the steps are device
    // coordinates.
    return Key{mapping.scaleX, mapping.scaleY, mapping.originX, mapping.originY, path, DigestOf(path)};
}

void CDeviceOutline::Replay(IRenderDevice& device) const
{
    for (const Step& s : m_steps) {
        if (s.move)
            device.MoveTo(s.x, s.y);
        else
            device.LineTo(s.x, s.y);
    }
}
