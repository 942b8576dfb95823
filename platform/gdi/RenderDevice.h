#pragma once
// The device context that the drawing code calls: pens, brushes, a font and
// text settings, a world transform, clipping, paths, raster operations and
// bitmap blits, in device pixels. Back ends: a recording device for tests (here)
// and painters on images and printed pages (the Qt layer).
//
// Coordinates are logical pixels as integers; the world transform maps them to
// the device, y growing downward. Rectangles and ellipses drawn with the pen
// include their right and bottom edges, as in the advanced graphics mode; the
// areas of fills and blits run from left, top up to but not including right,
// bottom. Colours are 32-bit RGB with red in the low byte (R + 256 G + 65536 B).

#include "platform/gdi/GlyphOutlineService.h"
#include "platform/gdi/RgbaBitmap.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

using ColorRef = uint32_t;

inline constexpr ColorRef DeviceRgb(int r, int g, int b)
{
    return static_cast<uint32_t>(r & 0xFF) | (static_cast<uint32_t>(g & 0xFF) << 8) |
           (static_cast<uint32_t>(b & 0xFF) << 16);
}
inline constexpr int RedOf(ColorRef c)
{
    return static_cast<int>(c & 0xFF);
}
inline constexpr int GreenOf(ColorRef c)
{
    return static_cast<int>((c >> 8) & 0xFF);
}
inline constexpr int BlueOf(ColorRef c)
{
    return static_cast<int>((c >> 16) & 0xFF);
}

struct DevicePoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const DevicePoint&) const = default;
};

struct DeviceRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool operator==(const DeviceRect&) const = default;
};

struct DeviceSize {
    int32_t cx = 0;
    int32_t cy = 0;
    bool operator==(const DeviceSize&) const = default;
};

// The values are those that entity pen overrides store.
enum class PenStyle : int32_t { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Null = 5 };

// Width 0 is one device pixel whatever the transform. Styles other than solid
// are drawn only by pens of width 0 or 1; wider ones draw solid.
struct Pen {
    PenStyle style = PenStyle::Solid;
    int32_t width = 0;
    ColorRef color = 0;
    bool operator==(const Pen&) const = default;
};

enum class BrushKind { Null, Solid, Pattern };

// A pattern brush repeats an 8 x 8 one-bit pattern, aligned to the device
// origin: a 0 bit paints the text colour, a 1 bit the background colour (the
// colours in effect when the brush paints). Bit 7 of a row is its left pixel.
struct Brush {
    BrushKind kind = BrushKind::Null;
    ColorRef color = 0;
    std::array<uint8_t, 8> pattern{};
    bool operator==(const Brush&) const = default;

    static Brush Solid(ColorRef c) { return Brush{BrushKind::Solid, c, {}}; }
    static Brush Hatch(const std::array<uint8_t, 8>& rows) { return Brush{BrushKind::Pattern, 0, rows}; }
};

// The checkerboard of selection marks and selected texts: rows 0xAA and 0x55.
inline constexpr std::array<uint8_t, 8> kCheckerPattern = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

enum class BackgroundMode { Transparent, Opaque };

enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Baseline, Bottom };

// Where the output point lies on the text. With updateCurrentPosition the text
// starts at the current position (the point given is ignored) and the position
// moves to the end of the text.
struct TextAlign {
    TextHAlign horizontal = TextHAlign::Left;
    TextVAlign vertical = TextVAlign::Top;
    bool updateCurrentPosition = false;
    bool operator==(const TextAlign&) const = default;
};

// How pen strokes meet the pixels below.
enum class RasterOp { CopyPen, XorPen, NotXorPen };

// Pattern blits: copy the brush, or exclusive-or it into the pixels.
enum class PatternOp { PatCopy, PatInvert };

enum class StretchMode { ColorOnColor, Halftone };

// x' = x eM11 + y eM21 + eDx, y' = x eM12 + y eM22 + eDy.
struct WorldTransform {
    double eM11 = 1.0;
    double eM12 = 0.0;
    double eM21 = 0.0;
    double eM22 = 1.0;
    double eDx = 0.0;
    double eDy = 0.0;
    bool operator==(const WorldTransform&) const = default;
    bool IsIdentity() const { return *this == WorldTransform{}; }
};

enum class DeviceCap {
    HorzRes,     // width in pixels
    VertRes,     // height in pixels
    LogPixelsX,  // pixels per inch
    LogPixelsY,
    HorzSize,  // width in millimetres
    VertSize,
};

// Ascent and descent of the selected font, in pixels.
struct DeviceTextMetrics {
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t Height() const { return ascent + descent; }
    bool operator==(const DeviceTextMetrics&) const = default;
};

// What a fresh device holds until calls change it, and what SaveDC keeps:
// the selected pen, brush and font, the text colours and modes, the raster
// and stretch modes and the world transform.
struct DeviceState {
    Pen pen;
    Brush brush = Brush::Solid(DeviceRgb(255, 255, 255));
    LogFont font;
    bool hasFont = false;
    ColorRef textColor = 0;
    ColorRef bkColor = DeviceRgb(255, 255, 255);
    BackgroundMode bkMode = BackgroundMode::Opaque;
    TextAlign align;
    int32_t extra = 0;
    RasterOp rop = RasterOp::CopyPen;
    StretchMode stretch = StretchMode::ColorOnColor;
    WorldTransform transform;
};

class IRenderDevice {
public:
    virtual ~IRenderDevice() = default;

    // Saving gives a positive level; restoring a level drops it and every later
    // save. Pens, brush, font, colours, modes, alignment, transform and clip are
    // kept. False for a level that is not saved.
    virtual int SaveDC() = 0;
    virtual bool RestoreDC(int level) = 0;

    virtual void SetPen(const Pen& pen) = 0;
    virtual Pen GetPen() const = 0;
    virtual void SetBrush(const Brush& brush) = 0;
    virtual Brush GetBrush() const = 0;
    // The font of the description; false when no font can be made (the previous
    // one stays).
    virtual bool SetFont(const LogFont& font) = 0;
    virtual LogFont GetFont() const = 0;

    virtual ColorRef SetTextColor(ColorRef color) = 0;  // each setter returns the previous value
    virtual ColorRef GetTextColor() const = 0;
    virtual ColorRef SetBkColor(ColorRef color) = 0;
    virtual ColorRef GetBkColor() const = 0;
    virtual BackgroundMode SetBkMode(BackgroundMode mode) = 0;
    virtual BackgroundMode GetBkMode() const = 0;
    virtual TextAlign SetTextAlign(const TextAlign& align) = 0;
    virtual TextAlign GetTextAlign() const = 0;
    // Extra pixels after each character of a text.
    virtual int32_t SetTextCharacterExtra(int32_t extra) = 0;
    virtual RasterOp SetROP2(RasterOp op) = 0;
    virtual RasterOp GetROP2() const = 0;
    virtual StretchMode SetStretchBltMode(StretchMode mode) = 0;

    virtual void SetWorldTransform(const WorldTransform& transform) = 0;
    virtual WorldTransform GetWorldTransform() const = 0;

    // Clipping narrows to the rectangle or to the path last closed (logical
    // coordinates); only restoring a saved level widens it again.
    virtual void IntersectClipRect(const DeviceRect& rect) = 0;
    // Between BeginPath and EndPath the figures and texts drawn are collected
    // into a path instead of being painted.
    virtual void BeginPath() = 0;
    virtual void EndPath() = 0;
    // False without a closed path. The path is used up either way.
    virtual bool SelectClipPath() = 0;

    virtual void MoveTo(int32_t x, int32_t y) = 0;
    virtual void LineTo(int32_t x, int32_t y) = 0;
    virtual DevicePoint GetCurrentPosition() const = 0;
    virtual void Polyline(std::span<const DevicePoint> points) = 0;
    // Outlined with the pen, filled with the brush (alternate filling).
    virtual void Polygon(std::span<const DevicePoint> points) = 0;
    virtual void Rectangle(const DeviceRect& rect) = 0;
    virtual void Ellipse(const DeviceRect& rect) = 0;
    // The ellipse of the box from the ray through start counter-clockwise (as
    // seen on the device) to the ray through end; a full ellipse when they meet.
    virtual void Arc(const DeviceRect& box, DevicePoint start, DevicePoint end) = 0;
    // Cubic pieces: a start point, then three points (two controls, an end) per piece.
    virtual void PolyBezier(std::span<const DevicePoint> points) = 0;
    // Text in UTF-8, placed by the text alignment.
    virtual void TextOut(int32_t x, int32_t y, std::string_view utf8) = 0;
    // Width of the text in the selected font with the character extra, and the
    // font's height; (0, 0) without a font.
    virtual DeviceSize GetTextExtent(std::string_view utf8) = 0;
    virtual DeviceTextMetrics GetTextMetrics() = 0;

    virtual void SetPixel(int32_t x, int32_t y, ColorRef color) = 0;
    // Empty outside the device or where pixels cannot be read back.
    virtual std::optional<ColorRef> GetPixel(int32_t x, int32_t y) const = 0;
    // Floods with the brush from the seed outwards up to pixels of the border
    // colour. False where the device cannot read its pixels, or the seed lies
    // outside it or on the border colour.
    virtual bool FloodFill(int32_t x, int32_t y, ColorRef border) = 0;
    virtual void FillSolidRect(const DeviceRect& rect, ColorRef color) = 0;
    virtual void PatBlt(const DeviceRect& rect, PatternOp op) = 0;

    // The source rectangle of the bitmap stretched onto the destination, by the
    // stretch mode; a destination of negative width or height mirrors the
    // picture. Blits and solid fills ignore the raster operation.
    virtual void StretchBlt(const DeviceRect& destination, const CRgbaBitmap& source, const DeviceRect& sourceRect) = 0;
    // The same, leaving out source pixels of the key colour.
    virtual void TransparentBlt(const DeviceRect& destination, const CRgbaBitmap& source, const DeviceRect& sourceRect,
                                ColorRef key) = 0;
    // The same, blended: each source pixel's alpha (when perPixelAlpha) times
    // the constant alpha 0-255.
    virtual void AlphaBlend(const DeviceRect& destination, const CRgbaBitmap& source, const DeviceRect& sourceRect,
                            uint8_t constantAlpha, bool perPixelAlpha) = 0;

    virtual int32_t GetDeviceCaps(DeviceCap cap) const = 0;
};
