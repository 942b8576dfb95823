/*
 * Turns a character of the selected font into native outline bytes: the FreeType outline is read
 * in font units, and each point is scaled and transformed here. SelectFont must succeed first: it
 * takes a face from the small cache in State and stores it with its scale, which GetGlyphOutline
 * then uses. GetGlyphOutline walks the contours and hands their points to NativeWriter, which
 * groups them into line and spline records. Cubic segments pass through CubicToQuadratics on the
 * way. The cache owns the faces, so the selected pointer must be dropped before a face is closed.
 */
#include "platform/gdi/FreeTypeOutlineService.h"

#include "platform/gdi/FreeTypeFaces.h"

#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Builds the byte stream with sizes and counts written as 0 and patched once known. Positions are
// kept as offsets, not pointers, because out may move when it grows.
struct NativeWriter {
    std::vector<uint8_t> out;
    std::size_t contourStart = 0;
    std::size_t recordStart = 0;
    uint16_t recordType = 0;  // 0: no open record

    // Copied in the machine's own byte order, the way ReadU32 in Glyph.cpp reads it back.
    void PutU32(uint32_t v)
    {
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        out.insert(out.end(), b, b + 4);
    }
    void PutPoint(const PointFx& p)
    {
        PutU32(static_cast<uint32_t>(p.x));
        PutU32(static_cast<uint32_t>(p.y));
    }
    void BeginContour(const PointFx& start)
    {
        CloseRecord();
        contourStart = out.size();
        PutU32(0);
        PutU32(TT_POLYGON_TYPE);
        PutPoint(start);
    }
    void EndContour()
    {
        CloseRecord();
        // The size counts the 16-byte header too: a contour with one line record of one point has
        // 16 + 4 + 8 = 28 bytes.
        const uint32_t cb = static_cast<uint32_t>(out.size() - contourStart);
        std::memcpy(out.data() + contourStart, &cb, 4);
    }
    void CloseRecord()
    {
        // With no record open there is no count to patch, so a repeated close changes nothing.
        if (recordType == 0)
            return;
        // A record of 28 bytes holds (28 - 4) / 8 = 3 points.
        const uint16_t count = static_cast<uint16_t>((out.size() - recordStart - kPolyCurveHeadSize) / kPointFxSize);
        std::memcpy(out.data() + recordStart + 2, &count, 2);
        recordType = 0;
    }
    // Appends a point to an open record of the type, or opens a new one. A
    // record's count is 16-bit: a long run goes on in a new record.
    void Add(uint16_t type, const PointFx& p)
    {
        // recordStart is meaningful only while a record is open, hence the first test.
        const bool full = recordType != 0 && (out.size() - recordStart - kPolyCurveHeadSize) / kPointFxSize >= 0xFFFF;
        if (recordType != type || full) {
            CloseRecord();
            recordStart = out.size();
            recordType = type;
            const uint16_t head[2] = {type, 0};
            uint8_t b[4];
            std::memcpy(b, head, 4);
            out.insert(out.end(), b, b + 4);
        }
        PutPoint(p);
    }
};

// The clamp comes first because 32768 x 65536 no longer fits a signed 32-bit value. 1.5 becomes
// 98304.
Fixed ToFixed(double v)
{
    return static_cast<Fixed>(std::lround(std::clamp(v, -32768.0, 32767.0) * 65536.0));
}

}  // namespace

// Cuts the cubic at equal steps of t and fits one quadratic to each piece from its end points and
// tangents. With values 0, 1, 2, 3 on one axis, the first piece runs from 0 to 0.75 and its
// control comes out at 0.375.
std::vector<std::pair<FontPointD, FontPointD>> CubicToQuadratics(const FontPointD& p0, const FontPointD& c1,
                                                                 const FontPointD& c2, const FontPointD& p3)
{
    const auto at = [&](double t) {
        const double u = 1.0 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        return FontPointD{a * p0.x + b * c1.x + c * c2.x + d * p3.x, a * p0.y + b * c1.y + c * c2.y + d * p3.y};
    };
    const auto deriv = [&](double t) {
        const double u = 1.0 - t;
        const double a = 3 * u * u, b = 6 * u * t, c = 3 * t * t;
        return FontPointD{a * (c1.x - p0.x) + b * (c2.x - c1.x) + c * (p3.x - c2.x),
                          a * (c1.y - p0.y) + b * (c2.y - c1.y) + c * (p3.y - c2.y)};
    };
    std::vector<std::pair<FontPointD, FontPointD>> pieces;
    for (int i = 0; i < kCubicPieces; ++i) {
        const double t0 = static_cast<double>(i) / kCubicPieces;
        const double t1 = static_cast<double>(i + 1) / kCubicPieces;
        const double h = t1 - t0;
        const FontPointD a = at(t0), b = at(t1), da = deriv(t0), db = deriv(t1);
        // The control point that keeps the end tangents' average: the cubic
        // sub-piece's controls are a + h da / 3 and b - h db / 3.
        const FontPointD q{(3 * (a.x + h * da.x / 3 + b.x - h * db.x / 3) - a.x - b.x) / 4,
                           (3 * (a.y + h * da.y / 3 + b.y - h * db.y / 3) - a.y - b.y) / 4};
        pieces.emplace_back(q, i + 1 == kCubicPieces ? p3 : b);
    }
    return pieces;
}

struct CFreeTypeOutlineService::State {
    explicit State(bool systemFonts) : faces(systemFonts) {}
    // The body runs before the members are destroyed, so the cached faces are closed while the
    // object that opened them still exists.
    ~State() { Clear(); }

    // Letters of one text ask for one font after the other: a face is opened
    // once per face name, weight and italic flag (the height only scales), and
    // a description no font matches is remembered too. The most recently used
    // faces are kept, so a drawing of many styles holds few open files.
    FT_Face Find(const LogFont& font)
    {
        const FreeTypeFaceKey key = FaceKeyOf(font);
        auto it = std::find_if(cache.begin(), cache.end(), [&](const Cached& c) { return c.key == key; });
        if (it == cache.end()) {
            // When all 8 entries are taken, the least recently used one is closed. It may be the
            // selected face, which is why SelectFont drops its pointer before calling Find.
            if (cache.size() >= kCachedFaces) {
                if (cache.back().face != nullptr)
                    FT_Done_Face(cache.back().face);
                cache.pop_back();
            }
            // Counted before the result is known, so a lookup that finds no font counts too.
            ++opened;
            cache.insert(cache.begin(), Cached{key, faces.OpenFace(font)});
            return cache.front().face;
        }
        // Moves the hit to the front and keeps the order of the others: A B C with a hit on C
        // becomes C A B.
        std::rotate(cache.begin(), it, it + 1);
        return cache.front().face;
    }
    void Clear()
    {
        for (const Cached& c : cache)
            if (c.face != nullptr)
                FT_Done_Face(c.face);
        cache.clear();
    }

    // A null face records that no font matched the key.
    struct Cached {
        FreeTypeFaceKey key;
        FT_Face face = nullptr;
    };
    static constexpr std::size_t kCachedFaces = 8;

    CFreeTypeFaces faces;
    std::vector<Cached> cache;  // most recently used first
    std::size_t opened = 0;
    FT_Face face = nullptr;  // the selected one, owned by the cache
    double scale = 0.0;      // device units per font unit
};

CFreeTypeOutlineService::CFreeTypeOutlineService(bool systemFonts) : m_state(std::make_unique<State>(systemFonts)) {}

// Defined here because State is an incomplete type in the header, and unique_ptr needs the full
// type to delete it.
CFreeTypeOutlineService::~CFreeTypeOutlineService() = default;

bool CFreeTypeOutlineService::IsValid() const
{
    return m_state->faces.IsValid();
}

bool CFreeTypeOutlineService::AddFontFile(const std::filesystem::path& file)
{
    // A face looked for before may match the new file better.
    RestoreFont();
    // No font is selected after this, even when the file is refused: the caller must select again.
    m_state->Clear();
    return m_state->faces.AddFontFile(file);
}

std::size_t CFreeTypeOutlineService::FacesOpened() const
{
    return m_state->opened;
}

bool CFreeTypeOutlineService::SelectFont(const LogFont& font)
{
    RestoreFont();
    FT_Face face = m_state->Find(font);
    if (face == nullptr)
        return false;
    m_state->face = face;
    // An em of 50 pixels in a face of 1000 units per em gives a scale of 0.05.
    m_state->scale = EmPixels(face, font.lfHeight) / face->units_per_EM;
    return true;
}

void CFreeTypeOutlineService::RestoreFont()
{
    // The face stays open in the cache for the next letter.
    m_state->face = nullptr;
}

int64_t CFreeTypeOutlineService::GetGlyphOutline(uint32_t character, uint32_t format, GlyphMetrics& metrics,
                                                 uint32_t bufferSize, void* buffer, const Mat2& matrix)
{
    FT_Face face = m_state->face;
    if (face == nullptr || format != GGO_NATIVE)
        return kGdiError;
    // A character the font lacks gives index 0, so the font's missing-glyph shape is returned
    // instead of an error.
    const FT_UInt index = FT_Get_Char_Index(face, character);
    // Without scaling, points and advance come in font units; m_state->scale is applied to them
    // below.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return kGdiError;
    const FT_Outline& outline = face->glyph->outline;
    const double s = m_state->scale;
    const double m11 = matrix.eM11 / 65536.0, m12 = matrix.eM12 / 65536.0;
    const double m21 = matrix.eM21 / 65536.0, m22 = matrix.eM22 / 65536.0;
    // The point is a row vector times the matrix: with eM12 = 1.0, eM21 = -1.0 and the others 0,
    // (1, 0) goes to (0, 1).
    const auto device = [&](const FontPointD& p) {
        return FontPointD{(m11 * p.x + m21 * p.y) * s, (m12 * p.x + m22 * p.y) * s};
    };
    const auto fx = [&](const FontPointD& p) {
        const FontPointD d = device(p);
        return PointFx{ToFixed(d.x), ToFixed(d.y)};
    };

    NativeWriter w;
    int first = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
        // FreeType stores the index of each contour's last point: ends 3 and 9 mean points 0 to 3
        // and 4 to 9.
        const int last = outline.contours[c];
        const int n = last - first + 1;
        if (n <= 0 || last >= outline.n_points) {
            first = last + 1;
            continue;
        }
        // Indices wrap within the contour: with 4 points, index 5 is point 1. The walk may start
        // at a later point and run past the last.
        const auto pt = [&](int i) {
            const FT_Vector& v = outline.points[first + ((i % n) + n) % n];
            return FontPointD{static_cast<double>(v.x), static_cast<double>(v.y)};
        };
        const auto tag = [&](int i) { return FT_CURVE_TAG(outline.tags[first + ((i % n) + n) % n]); };
        // Start on a point on the curve, or between two quadratic controls.
        int startIndex = -1;
        for (int i = 0; i < n && startIndex < 0; ++i)
            if (tag(i) == FT_CURVE_TAG_ON)
                startIndex = i;
        FontPointD start;
        int begin;
        if (startIndex >= 0) {
            start = pt(startIndex);
            begin = startIndex + 1;
        } else {
            start = FontPointD{(pt(n - 1).x + pt(0).x) / 2, (pt(n - 1).y + pt(0).y) / 2};
            startIndex = 0;
            begin = 0;
        }
        w.BeginContour(fx(start));
        FontPointD current = start;
        // Walk round to the start again: the path closes on it.
        const int end = startIndex + n;
        // The walk includes i == end, which stands for the start point. With no point on the curve
        // it begins at 0, so that every control is visited before closing.
        for (int i = begin; i <= end;) {
            const bool closing = i == end;
            const FontPointD p = closing ? start : pt(i);
            const char t = closing ? FT_CURVE_TAG_ON : tag(i);
            if (t == FT_CURVE_TAG_CUBIC) {
                const FontPointD c2 = pt(i + 1);
                // The segment's end may be the start point itself: in a contour of one curve point
                // and two cubic controls, i is 1 and end is 3.
                const FontPointD p3 = i + 2 >= end ? start : pt(i + 2);
                for (const auto& [q, e] : CubicToQuadratics(current, p, c2, p3)) {
                    // Each piece gets a record of its own. In a shared record its end point would
                    // be read as another control.
                    w.CloseRecord();
                    w.Add(TT_PRIM_QSPLINE, fx(q));
                    w.Add(TT_PRIM_QSPLINE, fx(e));
                    w.CloseRecord();
                }
                current = p3;
                i += 3;
                continue;
            }
            // Controls gather in one spline record; the curve points between them are implied
            // halfway and not written.
            if (t == FT_CURVE_TAG_CONIC) {
                w.Add(TT_PRIM_QSPLINE, fx(p));
            } else if (w.recordType == TT_PRIM_QSPLINE) {
                // The point on the curve ends the run of quadratic controls.
                w.Add(TT_PRIM_QSPLINE, fx(p));
                w.CloseRecord();
            } else if (!closing) {
                w.Add(TT_PRIM_LINE, fx(p));
            }
            current = p;
            ++i;
        }
        w.EndContour();
        first = last + 1;
    }

    FT_BBox box;
    // The control box also encloses controls off the curve, so it can be larger than the visible
    // shape.
    FT_Outline_Get_CBox(&outline, &box);
    metrics = GlyphMetrics{};
    if (outline.n_points > 0) {
        // Edges are rounded outward: from 1.2 to 5.5 the width is 6 - 1 = 5 and the origin is 1.
        metrics.gmBlackBoxX = static_cast<uint32_t>(std::ceil(box.xMax * s) - std::floor(box.xMin * s));
        metrics.gmBlackBoxY = static_cast<uint32_t>(std::ceil(box.yMax * s) - std::floor(box.yMin * s));
        metrics.gmptGlyphOriginX = static_cast<int32_t>(std::floor(box.xMin * s));
        metrics.gmptGlyphOriginY = static_cast<int32_t>(std::ceil(box.yMax * s));
    }
    metrics.gmCellIncX = static_cast<int16_t>(std::lround(face->glyph->advance.x * s));

    const auto size = static_cast<int64_t>(w.out.size());
    // A sizing call has built the whole outline and set the metrics as well. An outline without
    // points gives 0, which is not an error.
    if (bufferSize == 0 || buffer == nullptr)
        return size;
    if (bufferSize < w.out.size())
        return kGdiError;
    std::memcpy(buffer, w.out.data(), w.out.size());
    return size;
}
