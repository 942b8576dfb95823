/*
 * Looks up arrowheads by number or keyword, draws them on a device and writes a solid one to a DXF
 * sink. One kind number indexes the keyword, display name and bitmap tables and is cast to
 * ArrowheadKind for drawing, so tables and enumeration must keep the same order. Drawing works in
 * polar form: a small painter turns a distance and angle from the tip into device points, with
 * angles taken from the direction opposite to the arrow's. The DXF writer uses the same angles but
 * stays in drawing units, without the view mapping.
 */
#include "core/model/annotation/Arrowheads.h"

#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/CPrimitiveList.h"

#include <cctype>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kNarrowHalfAngle = kPi / 20.0;  // 9 degrees
constexpr double kWideHalfAngle = kPi / 12.0;    // 15 degrees
constexpr double kDegree = kPi / 180.0;
// This and the lengths below are fractions of the arrowhead size, multiplied by it when drawing.
constexpr double kTickHalfLength = 0.7;
// Measured from the centre to a corner: 0.714 times the cosine of 45 degrees is about 0.505, so
// the box is about as wide as the arrowhead size.
constexpr double kBoxHalfDiagonal = 0.714;
// Close to the tangent of 30 degrees. With the apex one size from the base, each slanted side is
// about 1.155 sizes long, the same as the full base, so the triangle is equilateral.
constexpr double kDatumHalfBase = 0.577;
constexpr double kDiscRadius = 0.5;
constexpr double kSmallDiscRadius = 0.1;
constexpr double kInnerCircleRadius = 0.25;

// A larger count without a new row here would leave a null pointer at the end, from which the
// catalogue's constructor cannot build a string.
constexpr std::array<const char*, kArrowheadKindCount> kKeywords = {
    "CLOSEDFILLED", "CLOSEDBLANK", "CLOSED",     "DOT",         "ARCHTICK", "OBLIQUE",  "OPEN",
    "ORIGIN",       "ORIGIN2",     "OPEN90",     "OPEN30",      "DOTSMALL", "DOTBLANK", "SMALL",
    "BOXBLANK",     "BOXFILLED",   "DATUMBLANK", "DATUMFILLED", "INTEGRAL", "NONE"};

constexpr std::array<const char*, kArrowheadKindCount> kDisplayNames = {"Closed filled",
                                                                        "Closed blank",
                                                                        "Closed",
                                                                        "Dot",
                                                                        "Architectural tick",
                                                                        "Oblique",
                                                                        "Open",
                                                                        "Origin indicator",
                                                                        "Origin indicator 2",
                                                                        "Right angle",
                                                                        "Open 30",
                                                                        "Dot small",
                                                                        "Dot blank",
                                                                        "Dot small blank",
                                                                        "Box",
                                                                        "Box filled",
                                                                        "Datum triangle",
                                                                        "Datum triangle filled",
                                                                        "Integral",
                                                                        "None"};

// Indexes 7 and 8 hold 439 and 438, so an id cannot be worked out as 431 plus the kind.
constexpr std::array<int, kArrowheadKindCount> kBitmaps = {431, 432, 433, 434, 435, 436, 437, 439, 438, 440,
                                                           441, 442, 443, 444, 445, 446, 447, 448, 449, 450};

bool EqualNoCase(const std::string& a, const char* b)
{
    const std::string other(b);
    // Equal lengths are required first, which keeps OPEN from matching OPEN30 and keeps the index
    // below within both strings.
    if (a.size() != other.size())
        return false;
    // The casts matter because toupper is undefined for negative values, which a plain char can
    // hold for non-ASCII text.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(other[i])))
            return false;
    return true;
}

// Device points of one arrowhead.
struct ArrowPainter {
    // These are references, so a painter must not outlive the draw call that supplies them.
    CDrawContext& dc;
    IRenderDevice& dev;
    const CViewMapping& m;
    CPoint2D tip;

    // A negative distance gives the point opposite the tip, half a turn from the angle; the ticks,
    // the box and the integral sign use this for their far side.
    DevicePoint At(double r, double angle) const
    {
        return DevicePoint{m.ToDeviceX(tip.x + r * std::cos(angle)), m.ToDeviceY(tip.y + r * std::sin(angle))};
    }
    DeviceRect Square(double cx, double cy, double r) const
    {
        const CDeviceRect d = m.WorldToDevice(CRect2D(cx - r, cy - r, cx + r, cy + r));
        return DeviceRect{d.left, d.top, d.right, d.bottom};
    }
    // Fills with a brush made for this arrowhead only.
    template <class Paint>
    void Filled(ColorRef color, Paint paint) const
    {
        // The caller's brush is copied and put back afterwards. The pen is not touched, so
        // outlines keep whatever pen the caller selected.
        const Brush previous = dev.GetBrush();
        dev.SetBrush(Brush::Solid(color));
        paint();
        dev.SetBrush(previous);
    }
    void Polygon(const std::vector<DevicePoint>& points, ColorRef color) const
    {
        Filled(color, [&] { dev.Polygon(points); });
    }
    void Disc(double r, ColorRef color) const
    {
        Filled(color, [&] { dev.Ellipse(Square(tip.x, tip.y, r)); });
    }
    void Circle(double r) const
    {
        const DevicePoint start{m.ToDeviceX(tip.x + r), m.ToDeviceY(tip.y)};
        // Start and end are the same point, so this relies on the device drawing a full turn for
        // such an arc.
        dev.Arc(Square(tip.x, tip.y, r), start, start);
    }
};

}  // namespace

CArrowheadCatalog::CArrowheadCatalog()
{
    for (int i = 0; i < kArrowheadKindCount; ++i) {
        m_names[static_cast<std::size_t>(i)] = kDisplayNames[static_cast<std::size_t>(i)];
        m_keywords[static_cast<std::size_t>(i)] = kKeywords[static_cast<std::size_t>(i)];
    }
}

std::string CArrowheadCatalog::GetKeyword(int16_t kind) const
{
    // Zero, negative and too large kinds all give the first keyword, CLOSEDFILLED.
    if (kind <= 0 || kind >= kArrowheadKindCount)
        return m_keywords[0];
    return m_keywords[static_cast<std::size_t>(kind)];
}

// Compares whole names without regard to case, so "dotsmall" gives 11. An unknown or empty name
// gives 0, which a caller cannot tell from a real CLOSEDFILLED.
int CArrowheadCatalog::FindKeyword(const std::string& name) const
{
    for (int i = 0; i < kArrowheadKindCount; ++i)
        if (EqualNoCase(name, m_keywords[static_cast<std::size_t>(i)].c_str()))
            return i;
    return 0;
}

const std::string& CArrowheadCatalog::GetDisplayName(int kind) const
{
    return m_names[static_cast<std::size_t>(kind >= 0 && kind < kArrowheadKindCount ? kind : 0)];
}

int CArrowheadCatalog::GetBitmapId(int kind)
{
    return kBitmaps[static_cast<std::size_t>(kind >= 0 && kind < kArrowheadKindCount ? kind : 0)];
}

// Blank heads are filled with this colour rather than left open, so the line beneath them is
// covered. Printing uses white, whatever the screen background is.
ColorRef ArrowheadBlankColor(const CDrawContext& dc)
{
    return dc.IsPrinting() ? DeviceRgb(255, 255, 255) : dc.backgroundColor;
}

void DrawArrowhead(CDrawContext& dc, uint32_t kind, double size, CPoint2D tip, double direction, ColorRef color)
{
    // The kind is unsigned, so a negative number converted by a caller becomes very large and is
    // turned away here too.
    if (!dc.device || !dc.mapping || kind >= static_cast<uint32_t>(ArrowheadKind::None))
        return;
    const ArrowPainter p{dc, *dc.device, *dc.mapping, tip};
    IRenderDevice& dev = *dc.device;
    const double a = size;
    // Half a turn from the pointing direction, in radians, so positive distances along it run back
    // from the tip.
    const double h = direction + kPi;
    const DevicePoint t = p.At(0.0, 0.0);
    const ColorRef blank = ArrowheadBlankColor(dc);
    switch (static_cast<ArrowheadKind>(kind)) {
    case ArrowheadKind::ClosedFilled:
    case ArrowheadKind::ClosedBlank:
    case ArrowheadKind::Closed: {
        const std::vector<DevicePoint> points = {t, p.At(a, h + kNarrowHalfAngle), p.At(a, h - kNarrowHalfAngle), t};
        // Closed is a bare polyline and lets what lies beneath show through; the other two share
        // its corners but are filled.
        if (kind == static_cast<uint32_t>(ArrowheadKind::Closed))
            dev.Polyline(points);
        else
            p.Polygon(points, kind == 0 ? color : blank);
        break;
    }
    case ArrowheadKind::Dot: p.Disc(kDiscRadius * a, color); break;
    case ArrowheadKind::ArchTick: {
        const double g = kTickHalfLength * a;
        // The corners lie at 50, 40, 230 and 220 degrees from h, which runs round the bar in one
        // sense; swapping the last two would make its edges cross. The bar is about 0.12 sizes
        // thick, from 2 times 0.7 times the sine of 5 degrees.
        const std::vector<DevicePoint> points = {p.At(g, h + 50 * kDegree), p.At(g, h + 40 * kDegree),
                                                 p.At(-g, h + 50 * kDegree), p.At(-g, h + 40 * kDegree),
                                                 p.At(g, h + 50 * kDegree)};
        p.Polygon(points, color);
        break;
    }
    case ArrowheadKind::Oblique: {
        const double g = kTickHalfLength * a;
        // A single stroke through the tip, along the diagonal of the bar drawn for ArchTick.
        const DevicePoint s = p.At(g, h + 50 * kDegree);
        const DevicePoint e = p.At(-g, h + 50 * kDegree);
        dev.MoveTo(s.x, s.y);
        dev.LineTo(e.x, e.y);
        break;
    }
    case ArrowheadKind::Open:
    case ArrowheadKind::Open30: {
        const double half = kind == static_cast<uint32_t>(ArrowheadKind::Open) ? kNarrowHalfAngle : kWideHalfAngle;
        const DevicePoint s = p.At(a, h + half);
        const DevicePoint e = p.At(a, h - half);
        dev.MoveTo(s.x, s.y);
        dev.LineTo(t.x, t.y);
        dev.LineTo(e.x, e.y);
        break;
    }
    case ArrowheadKind::Origin2:
        p.Circle(kInnerCircleRadius * a);
        p.Circle(kDiscRadius * a);
        break;
    case ArrowheadKind::Origin: p.Circle(kDiscRadius * a); break;
    case ArrowheadKind::DotSmall: p.Disc(kSmallDiscRadius * a, color); break;
    case ArrowheadKind::DotBlank: p.Disc(kDiscRadius * a, blank); break;
    case ArrowheadKind::Small: p.Disc(kSmallDiscRadius * a, blank); break;
    case ArrowheadKind::BoxBlank:
    case ArrowheadKind::BoxFilled: {
        const double q = kBoxHalfDiagonal * a;
        // The box is centred on the tip, not behind it, and its corners are again taken in order
        // round the outline.
        const std::vector<DevicePoint> points = {p.At(q, h + 45 * kDegree), p.At(q, h - 45 * kDegree),
                                                 p.At(-q, h + 45 * kDegree), p.At(-q, h - 45 * kDegree),
                                                 p.At(q, h + 45 * kDegree)};
        p.Polygon(points, kind == static_cast<uint32_t>(ArrowheadKind::BoxBlank) ? blank : color);
        break;
    }
    case ArrowheadKind::DatumBlank:
    case ArrowheadKind::DatumFilled: {
        // The base is centred on the tip and lies across the line; the apex is one size back from
        // it.
        const std::vector<DevicePoint> points = {p.At(a, h), p.At(kDatumHalfBase * a, h - kPi / 2.0),
                                                 p.At(kDatumHalfBase * a, h + kPi / 2.0), p.At(a, h)};
        p.Polygon(points, kind == static_cast<uint32_t>(ArrowheadKind::DatumBlank) ? blank : color);
        break;
    }
    case ArrowheadKind::Integral: {
        const double r = kDiscRadius * a;
        // Two circles of radius r have their centres r before and r behind the tip, so both pass
        // through it. Each arc joins the tip to a point about a quarter turn away, on opposite
        // sides of the line, giving the S shape.
        for (const double side : {-1.0, 1.0}) {
            const double cx = tip.x + side * r * std::cos(h);
            const double cy = tip.y + side * r * std::sin(h);
            const DevicePoint start = p.At(side * kBoxHalfDiagonal * a, h + 45 * kDegree);
            dev.Arc(p.Square(cx, cy, r), start, t);
        }
        break;
    }
    case ArrowheadKind::Open90:  // kept in styles, drawn as nothing
    case ArrowheadKind::None: break;
    }
}

void WriteArrowheadSolid(IDxfPrimitiveSink& sink, double size, CPoint2D tip, double direction)
{
    const double h = direction + kPi;
    // The fourth corner repeats the tip, which makes the four-cornered solid a triangle. With size
    // 10, direction 0 and the tip at the origin, the back corners are about (-9.88, -1.56) and
    // (-9.88, 1.56).
    sink.AddSolid(tip.x, tip.y, tip.x + size * std::cos(h + kNarrowHalfAngle),
                  tip.y + size * std::sin(h + kNarrowHalfAngle), tip.x + size * std::cos(h - kNarrowHalfAngle),
                  tip.y + size * std::sin(h - kNarrowHalfAngle), tip.x, tip.y);
}
