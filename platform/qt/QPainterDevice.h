#pragma once
// The render device on a QPainter, with aliased drawing as on a screen device
// context, and its two owners: an image in memory (the only one that reads its
// pixels back, so flood fills, pixel reads and exclusive-or drawing work there)
// and a PDF file of printed pages.

#include "platform/gdi/RenderDevice.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPdfWriter;

class CQPainterDevice : public IRenderDevice {
public:
    ~CQPainterDevice() override;

    CQPainterDevice(const CQPainterDevice&) = delete;
    CQPainterDevice& operator=(const CQPainterDevice&) = delete;

    // When not empty, every face name draws in this font family instead (tests
    // map all faces to one font file).
    void SetFaceSubstitute(std::string family) { m_faceSubstitute = std::move(family); }

    int SaveDC() override;
    bool RestoreDC(int level) override;
    void SetPen(const Pen& pen) override { m_state.pen = pen; }
    Pen GetPen() const override { return m_state.pen; }
    void SetBrush(const Brush& brush) override { m_state.brush = brush; }
    Brush GetBrush() const override { return m_state.brush; }
    bool SetFont(const LogFont& font) override;
    LogFont GetFont() const override { return m_state.font; }
    ColorRef SetTextColor(ColorRef color) override { return std::exchange(m_state.textColor, color); }
    ColorRef GetTextColor() const override { return m_state.textColor; }
    ColorRef SetBkColor(ColorRef color) override { return std::exchange(m_state.bkColor, color); }
    ColorRef GetBkColor() const override { return m_state.bkColor; }
    BackgroundMode SetBkMode(BackgroundMode mode) override { return std::exchange(m_state.bkMode, mode); }
    BackgroundMode GetBkMode() const override { return m_state.bkMode; }
    TextAlign SetTextAlign(const TextAlign& align) override { return std::exchange(m_state.align, align); }
    TextAlign GetTextAlign() const override { return m_state.align; }
    int32_t SetTextCharacterExtra(int32_t extra) override;
    RasterOp SetROP2(RasterOp op) override;
    RasterOp GetROP2() const override { return m_state.rop; }
    StretchMode SetStretchBltMode(StretchMode mode) override { return std::exchange(m_state.stretch, mode); }
    void SetWorldTransform(const WorldTransform& transform) override;
    WorldTransform GetWorldTransform() const override { return m_state.transform; }
    void IntersectClipRect(const DeviceRect& rect) override;
    void BeginPath() override;
    void EndPath() override;
    bool SelectClipPath() override;
    void MoveTo(int32_t x, int32_t y) override { m_position = {x, y}; }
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

protected:
    // The owner begins the painter on its paint device, then calls Start.
    CQPainterDevice(int32_t width, int32_t height, int32_t dpiX, int32_t dpiY, bool raster);
    void Start();
    // Back to the state of a fresh device (a new printed page).
    void ResetState();
    QPainter& Painter() { return m_painter; }
    // The image whose pixels can be read, or null.
    virtual QImage* Pixels() { return nullptr; }
    const QImage* Pixels() const { return const_cast<CQPainterDevice*>(this)->Pixels(); }

private:
    struct State : DeviceState {
        QFont qfont;
        // The clip in device pixels while it is a rectangle set without a
        // transform; complexClip once it is anything else.
        std::optional<QRect> clipRect;
        bool complexClip = false;
    };

    QPen MakePen() const;
    QBrush MakeBrush(const Brush& brush) const;
    QFont MakeFont(const LogFont& font) const;
    QTransform Transform() const;
    // Strokes and fills the figure, or adds it to the open path.
    void Draw(const QPainterPath& figure, bool fill);
    void ApplyRasterOp();
    void Blit(const DeviceRect& destination, const QImage& source, bool smooth, double opacity);
    // The image when pixels from (left, top) to (right, bottom), both
    // included, can be written straight into it: no path open, no transform,
    // inside the image and the clip. Else null.
    QImage* DirectPixels(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // The image when a line from the current position to (x, y) is drawn
    // straight into it: a thin solid pen, copying, and DirectPixels for its box.
    QImage* ThinLineImage(int32_t x, int32_t y);

protected:
    QPainter m_painter;

private:
    int32_t m_width;
    int32_t m_height;
    int32_t m_dpiX;
    int32_t m_dpiY;
    bool m_raster;
    State m_state;
    std::vector<State> m_saved;
    DevicePoint m_position;
    std::optional<QPainterPath> m_openPath;
    std::optional<QPainterPath> m_closedPath;
    std::string m_faceSubstitute;
    // The device pen the painter strokes lines with, while it still does.
    std::optional<Pen> m_linePen;
};

// Draws into an RGB image of the given size, white at first.
class CQImageDevice : public CQPainterDevice {
public:
    CQImageDevice(int32_t width, int32_t height, int32_t dpi = 96);
    ~CQImageDevice() override;

    // The image as drawn so far.
    const QImage& Image();
    bool SavePng(const std::filesystem::path& file);

protected:
    QImage* Pixels() override { return &m_image; }

private:
    QImage m_image;
};

// Makes CreateMemoryDevice give image devices.
void InstallImageDeviceMaker();

// Draws printed pages into a PDF file: page size in millimetres, resolution in
// dots per inch.
class CQPdfDevice : public CQPainterDevice {
public:
    CQPdfDevice(const std::filesystem::path& file, double pageWidthMm, double pageHeightMm, int32_t dpi = 300);
    ~CQPdfDevice() override;

    bool IsOpen() const { return m_painter.isActive(); }
    // Ends the page and starts the next one with a fresh state.
    bool NewPage();
    // Ends the document; later drawing is lost.
    void Finish();

private:
    std::unique_ptr<QPdfWriter> m_writer;
};
