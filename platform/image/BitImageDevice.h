#pragma once
// A device that draws into a two-colour picture: every stroke, outline and
// pixel lands in the picture's dark entry, one pixel wide whatever the pen,
// so that a line drawing keeps its gaps as they are for the clean-up filters.
// Texts and bitmaps are not drawn. The device state (pens, fonts, transform)
// is kept as the recording device keeps it; the calls that draw are not
// written down.

#include "platform/gdi/RecordingDevice.h"
#include "platform/image/BitImage.h"

class CBitImageDevice : public CRecordingDevice {
public:
    // The picture must outlive the device.
    explicit CBitImageDevice(CBitImage& image);

    void MoveTo(int32_t x, int32_t y) override;
    void LineTo(int32_t x, int32_t y) override;
    DevicePoint GetCurrentPosition() const override { return m_at; }
    void Polyline(std::span<const DevicePoint> points) override;
    void Polygon(std::span<const DevicePoint> points) override;
    void Rectangle(const DeviceRect& rect) override;
    void Ellipse(const DeviceRect& rect) override;
    void Arc(const DeviceRect& box, DevicePoint start, DevicePoint end) override;
    void PolyBezier(std::span<const DevicePoint> points) override;
    void TextOut(int32_t x, int32_t y, std::string_view utf8) override;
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

private:
    struct Point {
        double x;
        double y;
    };
    Point Map(double x, double y) const;
    // A one-pixel stroke between two device points (after the transform).
    void Stroke(Point a, Point b);
    void StrokeEllipseArc(const DeviceRect& box, double a0, double sweep);

    CBitImage& m_image;
    uint8_t m_ink;
    DevicePoint m_at;
};
