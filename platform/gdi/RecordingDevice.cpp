#include "platform/gdi/RecordingDevice.h"

#include "platform/base/Encoding.h"

#include <charconv>
#include <cstdio>

namespace {

constexpr double kMillimetresPerInch = 25.4;

std::string Num(double v)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

std::string Pt(DevicePoint p)
{
    return std::to_string(p.x) + " " + std::to_string(p.y);
}

std::string Rc(const DeviceRect& r)
{
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom);
}

std::string Points(std::span<const DevicePoint> points)
{
    std::string s = std::to_string(points.size());
    for (const DevicePoint& p : points)
        s += " " + Pt(p);
    return s;
}

std::string Bitmap(const CRgbaBitmap& b)
{
    return std::to_string(b.Width()) + "x" + std::to_string(b.Height());
}

const char* StyleName(PenStyle s)
{
    switch (s) {
    case PenStyle::Solid: return "solid";
    case PenStyle::Dash: return "dash";
    case PenStyle::Dot: return "dot";
    case PenStyle::DashDot: return "dashdot";
    case PenStyle::DashDotDot: return "dashdotdot";
    case PenStyle::Null: return "null";
    }
    return "?";
}

std::string AlignName(const TextAlign& a)
{
    std::string s = a.horizontal == TextHAlign::Left ? "left" : a.horizontal == TextHAlign::Center ? "center" : "right";
    s += a.vertical == TextVAlign::Top ? " top" : a.vertical == TextVAlign::Baseline ? " baseline" : " bottom";
    if (a.updateCurrentPosition)
        s += " updatecp";
    return s;
}

const char* RopName(RasterOp op)
{
    switch (op) {
    case RasterOp::CopyPen: return "copypen";
    case RasterOp::XorPen: return "xorpen";
    case RasterOp::NotXorPen: return "notxorpen";
    }
    return "?";
}

}  // namespace

std::string DescribeColor(ColorRef color)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", RedOf(color), GreenOf(color), BlueOf(color));
    return buffer;
}

std::string DescribePen(const Pen& pen)
{
    return std::string(StyleName(pen.style)) + " " + std::to_string(pen.width) + " " + DescribeColor(pen.color);
}

std::string DescribeBrush(const Brush& brush)
{
    switch (brush.kind) {
    case BrushKind::Null: return "null";
    case BrushKind::Solid: return "solid " + DescribeColor(brush.color);
    case BrushKind::Pattern: {
        std::string s = "pattern";
        char buffer[4];
        for (uint8_t row : brush.pattern) {
            std::snprintf(buffer, sizeof buffer, " %02x", row);
            s += buffer;
        }
        return s;
    }
    }
    return "?";
}

CRecordingDevice::CRecordingDevice(int32_t width, int32_t height, int32_t dpi, IFontService* fonts)
    : m_width(width), m_height(height), m_dpi(dpi > 0 ? dpi : 96), m_fonts(fonts)
{
}

int CRecordingDevice::SaveDC()
{
    m_saved.push_back(m_state);
    const int level = static_cast<int>(m_saved.size());
    Record("SaveDC " + std::to_string(level));
    return level;
}

bool CRecordingDevice::RestoreDC(int level)
{
    Record("RestoreDC " + std::to_string(level));
    if (level <= 0 || level > static_cast<int>(m_saved.size()))
        return false;
    m_state = m_saved[static_cast<std::size_t>(level - 1)];
    m_saved.resize(static_cast<std::size_t>(level - 1));
    return true;
}

void CRecordingDevice::SetPen(const Pen& pen)
{
    m_state.pen = pen;
    Record("SetPen " + DescribePen(pen));
}

void CRecordingDevice::SetBrush(const Brush& brush)
{
    m_state.brush = brush;
    Record("SetBrush " + DescribeBrush(brush));
}

bool CRecordingDevice::SetFont(const LogFont& font)
{
    Record("SetFont \"" + font.lfFaceName + "\" " + std::to_string(font.lfHeight) + " " +
           std::to_string(font.lfWeight) + (font.lfItalic ? " italic" : "") + (font.lfUnderline ? " underline" : ""));
    m_state.font = font;
    m_state.hasFont = true;
    return true;
}

ColorRef CRecordingDevice::SetTextColor(ColorRef color)
{
    Record("SetTextColor " + DescribeColor(color));
    return std::exchange(m_state.textColor, color);
}

ColorRef CRecordingDevice::SetBkColor(ColorRef color)
{
    Record("SetBkColor " + DescribeColor(color));
    return std::exchange(m_state.bkColor, color);
}

BackgroundMode CRecordingDevice::SetBkMode(BackgroundMode mode)
{
    Record(std::string("SetBkMode ") + (mode == BackgroundMode::Opaque ? "opaque" : "transparent"));
    return std::exchange(m_state.bkMode, mode);
}

TextAlign CRecordingDevice::SetTextAlign(const TextAlign& align)
{
    Record("SetTextAlign " + AlignName(align));
    return std::exchange(m_state.align, align);
}

int32_t CRecordingDevice::SetTextCharacterExtra(int32_t extra)
{
    Record("SetTextCharacterExtra " + std::to_string(extra));
    return std::exchange(m_state.extra, extra);
}

RasterOp CRecordingDevice::SetROP2(RasterOp op)
{
    Record(std::string("SetROP2 ") + RopName(op));
    return std::exchange(m_state.rop, op);
}

StretchMode CRecordingDevice::SetStretchBltMode(StretchMode mode)
{
    Record(std::string("SetStretchBltMode ") + (mode == StretchMode::Halftone ? "halftone" : "coloroncolor"));
    return std::exchange(m_state.stretch, mode);
}

void CRecordingDevice::SetWorldTransform(const WorldTransform& t)
{
    m_state.transform = t;
    Record("SetWorldTransform " + Num(t.eM11) + " " + Num(t.eM12) + " " + Num(t.eM21) + " " + Num(t.eM22) + " " +
           Num(t.eDx) + " " + Num(t.eDy));
}

void CRecordingDevice::IntersectClipRect(const DeviceRect& rect)
{
    Record("IntersectClipRect " + Rc(rect));
}

void CRecordingDevice::BeginPath()
{
    m_pathOpen = true;
    m_pathClosed = false;
    Record("BeginPath");
}

void CRecordingDevice::EndPath()
{
    m_pathClosed = m_pathOpen;
    m_pathOpen = false;
    Record("EndPath");
}

bool CRecordingDevice::SelectClipPath()
{
    Record("SelectClipPath");
    const bool ok = m_pathClosed;
    m_pathClosed = false;
    return ok;
}

void CRecordingDevice::MoveTo(int32_t x, int32_t y)
{
    m_position = {x, y};
    Record("MoveTo " + Pt(m_position));
}

void CRecordingDevice::LineTo(int32_t x, int32_t y)
{
    m_position = {x, y};
    Record("LineTo " + Pt(m_position));
}

void CRecordingDevice::Polyline(std::span<const DevicePoint> points)
{
    Record("Polyline " + Points(points));
}

void CRecordingDevice::Polygon(std::span<const DevicePoint> points)
{
    Record("Polygon " + Points(points));
}

void CRecordingDevice::Rectangle(const DeviceRect& rect)
{
    Record("Rectangle " + Rc(rect));
}

void CRecordingDevice::Ellipse(const DeviceRect& rect)
{
    Record("Ellipse " + Rc(rect));
}

void CRecordingDevice::Arc(const DeviceRect& box, DevicePoint start, DevicePoint end)
{
    Record("Arc " + Rc(box) + " " + Pt(start) + " " + Pt(end));
}

void CRecordingDevice::PolyBezier(std::span<const DevicePoint> points)
{
    Record("PolyBezier " + Points(points));
}

void CRecordingDevice::TextOut(int32_t x, int32_t y, std::string_view utf8)
{
    Record("TextOut " + std::to_string(x) + " " + std::to_string(y) + " \"" + std::string(utf8) + "\"");
    if (m_state.align.updateCurrentPosition)
        m_position.x += GetTextExtent(utf8).cx;
}

DeviceSize CRecordingDevice::GetTextExtent(std::string_view utf8)
{
    if (m_fonts == nullptr || !m_state.hasFont)
        return {};
    const std::optional<DeviceSize> size = m_fonts->GetTextExtent(m_state.font, utf8);
    if (!size)
        return {};
    return {size->cx + m_state.extra * static_cast<int32_t>(CountUtf8Characters(utf8)), size->cy};
}

DeviceTextMetrics CRecordingDevice::GetTextMetrics()
{
    if (m_fonts == nullptr || !m_state.hasFont)
        return {};
    return m_fonts->GetMetrics(m_state.font).value_or(DeviceTextMetrics{});
}

void CRecordingDevice::SetPixel(int32_t x, int32_t y, ColorRef color)
{
    m_pixels[{x, y}] = color;
    Record("SetPixel " + std::to_string(x) + " " + std::to_string(y) + " " + DescribeColor(color));
}

std::optional<ColorRef> CRecordingDevice::GetPixel(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return std::nullopt;
    const auto it = m_pixels.find({x, y});
    return it != m_pixels.end() ? it->second : m_paper;
}

bool CRecordingDevice::FloodFill(int32_t x, int32_t y, ColorRef border)
{
    Record("FloodFill " + std::to_string(x) + " " + std::to_string(y) + " " + DescribeColor(border));
    const std::optional<ColorRef> seed = GetPixel(x, y);
    return seed && *seed != border;
}

void CRecordingDevice::FillSolidRect(const DeviceRect& rect, ColorRef color)
{
    Record("FillSolidRect " + Rc(rect) + " " + DescribeColor(color));
}

void CRecordingDevice::PatBlt(const DeviceRect& rect, PatternOp op)
{
    Record("PatBlt " + Rc(rect) + (op == PatternOp::PatInvert ? " patinvert" : " patcopy"));
}

void CRecordingDevice::StretchBlt(const DeviceRect& destination, const CRgbaBitmap& source,
                                  const DeviceRect& sourceRect)
{
    Record("StretchBlt " + Rc(destination) + " " + Bitmap(source) + " " + Rc(sourceRect));
}

void CRecordingDevice::TransparentBlt(const DeviceRect& destination, const CRgbaBitmap& source,
                                      const DeviceRect& sourceRect, ColorRef key)
{
    Record("TransparentBlt " + Rc(destination) + " " + Bitmap(source) + " " + Rc(sourceRect) + " " +
           DescribeColor(key));
}

void CRecordingDevice::AlphaBlend(const DeviceRect& destination, const CRgbaBitmap& source,
                                  const DeviceRect& sourceRect, uint8_t constantAlpha, bool perPixelAlpha)
{
    Record("AlphaBlend " + Rc(destination) + " " + Bitmap(source) + " " + Rc(sourceRect) + " " +
           std::to_string(constantAlpha) + (perPixelAlpha ? " perpixel" : ""));
}

int32_t CRecordingDevice::GetDeviceCaps(DeviceCap cap) const
{
    switch (cap) {
    case DeviceCap::HorzRes: return m_width;
    case DeviceCap::VertRes: return m_height;
    case DeviceCap::LogPixelsX:
    case DeviceCap::LogPixelsY: return m_dpi;
    case DeviceCap::HorzSize: return static_cast<int32_t>(m_width * kMillimetresPerInch / m_dpi + 0.5);
    case DeviceCap::VertSize: return static_cast<int32_t>(m_height * kMillimetresPerInch / m_dpi + 0.5);
    }
    return 0;
}
