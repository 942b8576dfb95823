/*
 * Loads a character's native outline into a byte buffer and turns it into closed polylines. Load
 * computes the rotation matrix, selects the font, asks the service for the size, then has it fill
 * the buffer; the rotation is therefore fixed at load time. AppendContours later walks the
 * contours and their records, applying the scale and offset current at that call. Spline pieces go
 * through GlyphQuadraticToChords, and a polyline drops repeated vertices, so adjoining chords
 * share one point.
 */
#include "platform/gdi/Glyph.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Recursion level at which a piece is written as one chord: 8 chords a piece.
constexpr int kChordDepth = 4;
constexpr double kFixedUnit = 1.52587890625e-05;  // 2^-16
constexpr double kPi = 3.14159265358979;
constexpr double kDegree = 0.005555555555555556;  // 1 / 180

// Copied byte by byte because a position in the buffer need not be aligned for a 32-bit read.
uint32_t ReadU32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint16_t ReadU16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

PointFx ReadPointFx(const uint8_t* p)
{
    PointFx pt;
    std::memcpy(&pt.x, p, sizeof pt.x);
    std::memcpy(&pt.y, p + 4, sizeof pt.y);
    return pt;
}

// The integer part of a 16.16 value; the fraction is dropped.
int IntegerPart(Fixed v)
{
    // The shift rounds down, not toward zero: 1.75 gives 1 and -0.5 gives -1.
    return static_cast<int16_t>(static_cast<uint32_t>(v) >> 16);
}

Fixed FixedMid(Fixed u, Fixed w)
{
    // The sum is taken in 64 bits, since two large 16.16 values can overflow 32.
    return static_cast<Fixed>((static_cast<int64_t>(u) + w) >> 1);
}

PointFx Mid(const PointFx& a, const PointFx& b)
{
    return PointFx{FixedMid(a.x, b.x), FixedMid(a.y, b.y)};
}

// A converted coordinate as a 16.16 value with fraction 0.
Fixed ToFixed(int v)
{
    // The integer part has only 16 bits; a larger value would wrap to another sign.
    v = std::clamp(v, -32768, 32767);
    return static_cast<Fixed>(static_cast<uint32_t>(v) << 16);
}

double FromFixed(Fixed v)
{
    return v * kFixedUnit;
}

// Takes a value already multiplied by 65536 and cuts its fraction toward zero.
Fixed FixedFromDouble(double v)
{
    return static_cast<Fixed>(static_cast<int32_t>(std::trunc(v)));
}

// Halves the curve until the chord level is reached, then writes the straight line from a to c.
// For (0, 0), (8, 16), (16, 0) the midpoints are (4, 8) and (12, 8), and the curve splits at (8,
// 8).
bool Chords(IGlyphContour& entity, const PointFx& a, const PointFx& b, const PointFx& c, int level)
{
    if (level >= kChordDepth) {
        // The chord's start normally equals the last vertex and adds nothing; an empty entity is
        // started with it instead.
        if (entity.IsPolyline())
            entity.AppendVertex(FromFixed(a.x), FromFixed(a.y));
        else
            entity.StartPolyline(FromFixed(a.x), FromFixed(a.y));
        entity.AppendVertex(FromFixed(c.x), FromFixed(c.y));
        return true;
    }
    const PointFx ab = Mid(a, b);
    const PointFx bc = Mid(b, c);
    const PointFx m = Mid(ab, bc);
    const bool first = Chords(entity, a, ab, m, level + 1);
    const bool second = Chords(entity, m, bc, c, level + 1);
    return first && second;
}

}  // namespace

void CGlyphPolylines::Polyline::AppendVertex(double x, double y)
{
    const Vertex v{x, y};
    if (!m_vertices.empty() && m_vertices.back() == v)
        return;
    m_vertices.push_back(v);
}

double CGlyphPolylines::Polyline::SignedArea() const
{
    double twice = 0.0;
    const std::size_t n = m_vertices.size();
    // The modulo joins the last vertex to the first. On a closed polyline these are equal and that
    // term is 0, so open and closed lists give the same area.
    for (std::size_t i = 0; i < n; ++i) {
        const Vertex& p = m_vertices[i];
        const Vertex& q = m_vertices[(i + 1) % n];
        twice += p.x * q.y - q.x * p.y;
    }
    return twice / 2.0;
}

// Each polyline has its own allocation, so a returned reference stays valid when the list grows.
IGlyphContour& CGlyphPolylines::AppendContour()
{
    m_polylines.push_back(std::make_unique<Polyline>());
    return *m_polylines.back();
}

bool GlyphQuadraticToChords(IGlyphContour& entity, const PointFx& a, const PointFx& b, const PointFx& c)
{
    return Chords(entity, a, b, c, 1);
}

// At 90 degrees eM11 and eM22 are 0, eM12 is 65536 and eM21 is -65536, a counter-clockwise turn
// with y up.
void Glyph::ComputeTransformation()
{
    const double a = kPi * m_rotation * kDegree;
    m_transformation.eM11 = FixedFromDouble(std::cos(a) * 65536);
    m_transformation.eM22 = m_transformation.eM11;
    m_transformation.eM12 = FixedFromDouble(std::sin(a) * 65536);
    m_transformation.eM21 = FixedFromDouble(std::sin(a) * -65536);
}

void Glyph::Free()
{
    m_lpvBuffer.clear();
    m_lpvBuffer.shrink_to_fit();
    m_cbBuffer = 0;
    m_metrics = GlyphMetrics{};
    m_loaded = false;
}

void Glyph::SetOutline(std::vector<uint8_t> buffer)
{
    Free();
    m_lpvBuffer = std::move(buffer);
    m_cbBuffer = static_cast<uint32_t>(m_lpvBuffer.size());
    m_loaded = true;
}

bool Glyph::Load(uint32_t character, IGlyphOutlineService* dc, const LogFont* font)
{
    m_character = character;
    if (m_loaded)
        Free();
    ComputeTransformation();
    if (font == nullptr || dc == nullptr)
        return false;
    // Nothing was selected on this path, so RestoreFont is not called; later failures go through
    // fail, which does call it.
    if (!dc->SelectFont(*font))
        return false;
    const auto fail = [&] {
        Free();
        dc->RestoreFont();
        return false;
    };
    const int64_t needed = dc->GetGlyphOutline(character, GGO_NATIVE, m_metrics, 0, nullptr, m_transformation);
    // The negative test catches kGdiError; the upper limit is there because m_cbBuffer has 32
    // bits.
    if (needed < 0 || needed > UINT32_MAX)
        return fail();
    m_cbBuffer = static_cast<uint32_t>(needed);
    try {
        m_lpvBuffer.assign(m_cbBuffer, 0);
    } catch (const std::bad_alloc&) {
        return fail();
    }
    // An empty outline, such as a space, skips the second call and still counts as loaded, with
    // its metrics.
    if (m_cbBuffer > 0) {
        const int64_t got =
            dc->GetGlyphOutline(character, GGO_NATIVE, m_metrics, m_cbBuffer, m_lpvBuffer.data(), m_transformation);
        if (got < 0 || got > m_cbBuffer)
            return fail();
        // Only what the service wrote is outline data.
        m_cbBuffer = static_cast<uint32_t>(got);
        m_lpvBuffer.resize(m_cbBuffer);
    }
    dc->RestoreFont();
    m_loaded = true;
    return true;
}

int Glyph::Convert(Fixed v, int offset) const
{
    const double d = std::trunc(IntegerPart(v) * m_scale + static_cast<double>(offset));
    // Outline values are 16-bit; a huge scale or offset must not overflow.
    return static_cast<int>(std::clamp(d, -2147483648.0, 2147483647.0));
}

void Glyph::AppendContours(IGlyphContourSink& sink, int xOffset, int yOffset) const
{
    if (!m_loaded || m_cbBuffer < kPolygonHeaderSize || m_lpvBuffer.size() < m_cbBuffer)
        return;
    const uint8_t* buffer = m_lpvBuffer.data();
    uint64_t contour = 0;
    // Positions are 64-bit so that adding a size read from the buffer cannot wrap round.
    while (static_cast<uint64_t>(m_cbBuffer) >= contour + kPolygonHeaderSize) {
        const uint8_t* head = buffer + contour;
        const uint32_t cb = ReadU32(head);
        // A contour smaller than its header would never advance; one past the
        // buffer would be read beyond it.
        if (cb < kPolygonHeaderSize || contour + cb > m_cbBuffer)
            break;
        IGlyphContour& entity = sink.AppendContour();
        const PointFx start = ReadPointFx(head + 8);
        const int sx = Convert(start.x, xOffset);
        const int sy = Convert(start.y, yOffset);
        entity.StartPolyline(sx, sy);
        // Holds the current point in converted coordinates, where the next spline record begins.
        PointFx last{ToFixed(sx), ToFixed(sy)};

        uint64_t record = kPolygonHeaderSize;
        while (cb >= record + kPolyCurveHeadSize + kPointFxSize) {
            const uint8_t* r = head + record;
            const uint16_t type = ReadU16(r);
            const uint16_t n = ReadU16(r + 2);
            // Computed for every record type, so an unknown type is stepped over by its size.
            const uint64_t size = kPolyCurveHeadSize + uint64_t{kPointFxSize} * n;
            // A point count that runs past the contour ends the contour's records.
            if (record + size > cb)
                break;
            const uint8_t* pts = r + kPolyCurveHeadSize;
            if (type == TT_PRIM_LINE) {
                for (uint16_t i = 0; i < n; ++i) {
                    const PointFx p = ReadPointFx(pts + kPointFxSize * i);
                    const int x = Convert(p.x, xOffset);
                    const int y = Convert(p.y, yOffset);
                    entity.AppendVertex(x, y);
                    last = PointFx{ToFixed(x), ToFixed(y)};
                }
            } else if (type == TT_PRIM_QSPLINE) {
                // Every point but the last is a control. Three points B0, B1, E give two pieces:
                // B0 ending midway between B0 and B1, then B1 ending at E. Fewer than two points
                // give none.
                for (int i = 0; i + 2 <= n; ++i) {
                    const PointFx pi = ReadPointFx(pts + kPointFxSize * i);
                    const PointFx b{ToFixed(Convert(pi.x, xOffset)), ToFixed(Convert(pi.y, yOffset))};
                    PointFx craw;
                    if (i == n - 2)
                        craw = ReadPointFx(pts + kPointFxSize * (n - 1));
                    else
                        craw = Mid(pi, ReadPointFx(pts + kPointFxSize * (i + 1)));
                    const PointFx c{ToFixed(Convert(craw.x, xOffset)), ToFixed(Convert(craw.y, yOffset))};
                    GlyphQuadraticToChords(entity, last, b, c);
                    last = c;
                }
            }
            record += size;
        }
        // Closes the polyline; when the last vertex is already the start, nothing is added.
        entity.AppendVertex(sx, sy);
        contour += cb;
    }
}
