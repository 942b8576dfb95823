#pragma once
// A device that draws nothing and writes down every call that changes it, one
// line of text per call with its arguments ("LineTo 10 20", "SetPen solid 0
// #ff0000"), so that tests compare what the drawing code asked for. It keeps the
// state the calls set, so reading it back works as on a screen.

#include "platform/gdi/FontService.h"
#include "platform/gdi/RenderDevice.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class CRecordingDevice : public IRenderDevice {
public:
    // A device of width x height pixels at the resolution (pixels per inch).
    // Texts are measured by the font service when one is given, else they have
    // no extent.
    explicit CRecordingDevice(int32_t width = 1024, int32_t height = 768, int32_t dpi = 96,
                              IFontService* fonts = nullptr);

    const std::vector<std::string>& Calls() const { return m_calls; }
    void Clear() { m_calls.clear(); }
    // Pixels that GetPixel reads where nothing was set (white at first).
    void SetPaper(ColorRef color) { m_paper = color; }

    int SaveDC() override;
    bool RestoreDC(int level) override;
    void SetPen(const Pen& pen) override;
    Pen GetPen() const override { return m_state.pen; }
    void SetBrush(const Brush& brush) override;
    Brush GetBrush() const override { return m_state.brush; }
    bool SetFont(const LogFont& font) override;
    LogFont GetFont() const override { return m_state.font; }
    ColorRef SetTextColor(ColorRef color) override;
    ColorRef GetTextColor() const override { return m_state.textColor; }
    ColorRef SetBkColor(ColorRef color) override;
    ColorRef GetBkColor() const override { return m_state.bkColor; }
    BackgroundMode SetBkMode(BackgroundMode mode) override;
    BackgroundMode GetBkMode() const override { return m_state.bkMode; }
    TextAlign SetTextAlign(const TextAlign& align) override;
    TextAlign GetTextAlign() const override { return m_state.align; }
    int32_t SetTextCharacterExtra(int32_t extra) override;
    RasterOp SetROP2(RasterOp op) override;
    RasterOp GetROP2() const override { return m_state.rop; }
    StretchMode SetStretchBltMode(StretchMode mode) override;
    void SetWorldTransform(const WorldTransform& transform) override;
    WorldTransform GetWorldTransform() const override { return m_state.transform; }
    void IntersectClipRect(const DeviceRect& rect) override;
    void BeginPath() override;
    void EndPath() override;
    bool SelectClipPath() override;
    void MoveTo(int32_t x, int32_t y) override;
    void LineTo(int32_t x, int32_t y) override;
    DevicePoint GetCurrentPosition() const override { return m_position; }
    void Polyline(std::span<const DevicePoint> points) override;
    void Polygon(std::span<const DevicePoint> points) override;
    void Rectangle(const DeviceRect& rect) override;
    void Ellipse(const DeviceRect& rect) override;
    void Arc(const DeviceRect& box, DevicePoint start, DevicePoint end) override;
    void PolyBezier(std::span<const DevicePoint> points) override;
    void TextOut(int32_t x, int32_t y, std::string_view utf8) override;
    DeviceSize GetTextExtent(std::string_view utf8) override;
    DeviceTextMetrics GetTextMetrics() override;
    void SetPixel(int32_t x, int32_t y, ColorRef color) override;
    std::optional<ColorRef> GetPixel(int32_t x, int32_t y) const override;
    bool FloodFill(int32_t x, int32_t y, ColorRef border) override;
    void FillSolidRect(const DeviceRect& rect, ColorRef color) override;
    void PatBlt(const DeviceRect& rect, PatternOp op) override;
    void StretchBlt(const DeviceRect& destination, const CRgbaBitmap& source, const DeviceRect& sourceRect) override;
    void TransparentBlt(const DeviceRect& destination, const CRgbaBitmap& source, const DeviceRect& sourceRect,
                        ColorRef key) override;
    void AlphaBlend(const DeviceRect& destination, const CRgbaBitmap& source, const DeviceRect& sourceRect,
                    uint8_t constantAlpha, bool perPixelAlpha) override;
    int32_t GetDeviceCaps(DeviceCap cap) const override;

private:
    void Record(std::string line) { m_calls.push_back(std::move(line)); }

    int32_t m_width;
    int32_t m_height;
    int32_t m_dpi;
    IFontService* m_fonts;
    DeviceState m_state;
    std::vector<DeviceState> m_saved;
    DevicePoint m_position;
    bool m_pathOpen = false;
    bool m_pathClosed = false;
    ColorRef m_paper = DeviceRgb(255, 255, 255);
    std::map<std::pair<int32_t, int32_t>, ColorRef> m_pixels;
    std::vector<std::string> m_calls;
};

// The texts the recording device writes for values, for tests that build the
// lines they expect.
std::string DescribeColor(ColorRef color);  // "#rrggbb"
std::string DescribePen(const Pen& pen);    // "solid 0 #rrggbb"
std::string DescribeBrush(const Brush& brush);
