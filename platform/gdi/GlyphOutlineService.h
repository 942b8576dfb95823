#pragma once
// What the glyph code asks of a device context: a font made from a description,
// and the native outline of one character in it. The native outline is a series
// of contours, each a 16-byte header (size in bytes, type 24, start point)
// followed by curve records (type 1 lines or 2 quadratic B-splines, a 16-bit
// point count, then the points). Points are pairs of 16.16 fixed values,
// little-endian, y up.

#include <cstdint>
#include <string>

// A 16.16 fixed value: the integer part in the high 16 bits.
using Fixed = int32_t;

struct PointFx {
    Fixed x = 0;
    Fixed y = 0;
};

// 2x2 matrix of 16.16 values applied to the outline.
struct Mat2 {
    Fixed eM11 = 0;
    Fixed eM12 = 0;
    Fixed eM21 = 0;
    Fixed eM22 = 0;
};

struct GlyphMetrics {
    uint32_t gmBlackBoxX = 0;
    uint32_t gmBlackBoxY = 0;
    int32_t gmptGlyphOriginX = 0;
    int32_t gmptGlyphOriginY = 0;
    int16_t gmCellIncX = 0;
    int16_t gmCellIncY = 0;
};

// A font description. A negative height is the em size, a positive one the
// cell height (ascent plus descent), in device units.
struct LogFont {
    int32_t lfHeight = 0;
    int32_t lfWeight = 0;  // 0 default, 400 normal, 700 bold
    uint8_t lfItalic = 0;
    std::string lfFaceName;
    uint8_t lfUnderline = 0;
    bool operator==(const LogFont&) const = default;
};

inline constexpr uint32_t GGO_NATIVE = 2;
inline constexpr uint32_t TT_POLYGON_TYPE = 24;
inline constexpr uint16_t TT_PRIM_LINE = 1;
inline constexpr uint16_t TT_PRIM_QSPLINE = 2;
inline constexpr int64_t kGdiError = -1;
// Bytes of a contour header and of a curve record's head.
inline constexpr uint32_t kPolygonHeaderSize = 16;
inline constexpr uint32_t kPolyCurveHeadSize = 4;
inline constexpr uint32_t kPointFxSize = 8;

class IGlyphOutlineService {
public:
    virtual ~IGlyphOutlineService() = default;
    // Makes a font from the description and selects it, keeping the previous
    // one; false when no font can be made.
    virtual bool SelectFont(const LogFont& font) = 0;
    // Puts the previous font back and deletes the one that SelectFont made.
    virtual void RestoreFont() = 0;
    // Without a buffer (size 0): the bytes the outline needs. With one: fills it
    // and returns the bytes written. kGdiError on failure or a buffer too small.
    virtual int64_t GetGlyphOutline(uint32_t character, uint32_t format, GlyphMetrics& metrics, uint32_t bufferSize,
                                    void* buffer, const Mat2& matrix) = 0;
};
