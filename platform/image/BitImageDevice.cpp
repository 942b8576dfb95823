/*
 * Outlines pass through Map, which applies the current world transform, and then Stroke, which
 * clips each segment to the picture and sets its pixels to the ink index. Ellipses, arcs and
 * Bezier curves are first cut into short chords that take the same path. FillSolidRect and
 * GetPixel work on picture pixels directly, without the transform. MoveTo and LineTo share the
 * current position, which the other drawing calls leave alone.
 */
#include "platform/image/BitImageDevice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Curves are drawn as chords no longer than this many pixels.
constexpr double kChordPixels = 2.0;
constexpr int kMaxCurveSteps = 4096;

}  // namespace

// The ink index is chosen once here, so a later palette change in the picture does not alter which
// entry the strokes use.
CBitImageDevice::CBitImageDevice(CBitImage& image)
    : CRecordingDevice(image.Width(), image.Height()), m_image(image), m_ink(image.GetDarkIndex())
{
}

CBitImageDevice::Point CBitImageDevice::Map(double x, double y) const
{
    // The transform is read on each call, so a change applies from the next point on. With eM11 =
    // 2, eM21 = 0 and eDx = 5, x = 3 maps to 11.
    const WorldTransform t = GetWorldTransform();
    return Point{x * t.eM11 + y * t.eM21 + t.eDx, x * t.eM12 + y * t.eM22 + t.eDy};
}

void CBitImageDevice::Stroke(Point a, Point b)
{
    // NaN would slip through the clipping comparisons, and neither it nor infinity can be rounded
    // to a pixel.
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
        return;
    // Clip to the picture grown by a pixel so that far-off strokes cost nothing.
    const double w = m_image.Width(), h = m_image.Height();
    // t0 and t1 bound the part of the segment that is kept; each of the four edges can only narrow
    // it. In a picture 10 wide, a stroke from x = -5 to 5 gets t0 = 4 / 10 from the left edge and
    // so starts at x = -1.
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x + 1.0, w - a.x, a.y + 1.0, h - a.y};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge, so there is no crossing to divide for: it lies
        // wholly outside or the edge does not matter. A single dot takes this branch for all four
        // edges.
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1)
            return;
    }
    const Point s{a.x + t0 * dx, a.y + t0 * dy}, e{a.x + t1 * dx, a.y + t1 * dy};
    // One step per pixel along the longer axis leaves no gaps. The minimum of 1 keeps a dot from
    // dividing by zero below. From (0,0) to (4,2) there are 4 steps, with y rounded to 0, 1, 1, 2,
    // 2.
    const double n = std::max({std::abs(e.x - s.x), std::abs(e.y - s.y), 1.0});
    const int steps = static_cast<int>(std::ceil(n));
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        m_image.SetIndex(static_cast<int32_t>(std::lround(s.x + t * (e.x - s.x))),
                         static_cast<int32_t>(std::lround(s.y + t * (e.y - s.y))), m_ink);
    }
}

void CBitImageDevice::MoveTo(int32_t x, int32_t y)
{
    // Kept before the transform; LineTo maps it only when it draws, so a transform set in between
    // moves the start too.
    m_at = DevicePoint{x, y};
}

void CBitImageDevice::LineTo(int32_t x, int32_t y)
{
    Stroke(Map(m_at.x, m_at.y), Map(x, y));
    m_at = DevicePoint{x, y};
}

void CBitImageDevice::Polyline(std::span<const DevicePoint> points)
{
    for (std::size_t i = 1; i < points.size(); ++i)
        Stroke(Map(points[i - 1].x, points[i - 1].y), Map(points[i].x, points[i].y));
    // A lone point has no segment but still leaves a dot; an empty span draws nothing.
    if (points.size() == 1)
        Stroke(Map(points[0].x, points[0].y), Map(points[0].x, points[0].y));
}

void CBitImageDevice::Polygon(std::span<const DevicePoint> points)
{
    Polyline(points);
    // With two points the closing edge would only retrace the line already drawn.
    if (points.size() > 2)
        Stroke(Map(points.back().x, points.back().y), Map(points.front().x, points.front().y));
}

void CBitImageDevice::Rectangle(const DeviceRect& r)
{
    // The right and bottom edges are drawn on their own coordinates, so without a transform
    // 0,0,4,3 covers 5 x 4 pixels.
    const DevicePoint corners[5] = {
        {r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}};
    Polyline(corners);
}

void CBitImageDevice::StrokeEllipseArc(const DeviceRect& box, double a0, double sweep)
{
    const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    const double rx = std::abs(box.right - box.left) / 2.0, ry = std::abs(box.bottom - box.top) / 2.0;
    // The larger radius gives an upper bound for the arc length. A full circle of radius 10 has
    // length 62.8 and gets 32 chords; tiny arcs still get 4.
    const double length = std::abs(sweep) * std::max(rx, ry);
    const int steps = std::clamp(static_cast<int>(std::ceil(length / kChordPixels)), 4, kMaxCurveSteps);
    // Angles counter-clockwise as seen on screen (y grows downward).
    auto at = [&](double a) { return Map(cx + rx * std::cos(a), cy - ry * std::sin(a)); };
    Point last = at(a0);
    for (int i = 1; i <= steps; ++i) {
        const Point p = at(a0 + sweep * i / steps);
        Stroke(last, p);
        last = p;
    }
}

void CBitImageDevice::Ellipse(const DeviceRect& rect)
{
    StrokeEllipseArc(rect, 0.0, 2.0 * std::numbers::pi);
}

void CBitImageDevice::Arc(const DeviceRect& box, DevicePoint start, DevicePoint end)
{
    const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    // Start and end only give directions from the centre and need not lie on the curve. The y
    // difference is reversed to match the counter-clockwise angles of StrokeEllipseArc.
    const double a0 = std::atan2(cy - start.y, start.x - cx), a1 = std::atan2(cy - end.y, end.x - cx);
    double sweep = a1 - a0;
    // The arc always runs counter-clockwise: from the right to the top is a quarter turn, the
    // reverse three quarters. Equal directions give the full ellipse.
    while (sweep <= 0.0)
        sweep += 2.0 * std::numbers::pi;
    StrokeEllipseArc(box, a0, sweep);
}

void CBitImageDevice::PolyBezier(std::span<const DevicePoint> points)
{
    // Neighbouring curves share an end point, so 7 points make two curves. Leftover points that do
    // not complete a curve are ignored.
    for (std::size_t i = 0; i + 3 < points.size(); i += 3) {
        const Point p0 = Map(points[i].x, points[i].y), p1 = Map(points[i + 1].x, points[i + 1].y),
                    p2 = Map(points[i + 2].x, points[i + 2].y), p3 = Map(points[i + 3].x, points[i + 3].y);
        // The control polygon is never shorter than the curve, so its length, taken after the
        // transform, gives enough chords.
        const double hull = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                            std::hypot(p3.x - p2.x, p3.y - p2.y);
        const int steps = std::clamp(static_cast<int>(std::ceil(hull / kChordPixels)), 1, kMaxCurveSteps);
        Point last = p0;
        for (int k = 1; k <= steps; ++k) {
            const double t = static_cast<double>(k) / steps, u = 1.0 - t;
            const Point p{u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                          u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y};
            Stroke(last, p);
            last = p;
        }
    }
}

void CBitImageDevice::TextOut(int32_t, int32_t, std::string_view) {}

void CBitImageDevice::SetPixel(int32_t x, int32_t y, ColorRef)
{
    // The colour is ignored: the pixel becomes ink like any stroke.
    const Point p = Map(x, y);
    Stroke(p, p);
}

std::optional<ColorRef> CBitImageDevice::GetPixel(int32_t x, int32_t y) const
{
    // Without this test GetIndex would answer 0 outside, and the caller would take that entry's
    // colour for a real pixel.
    if (!m_image.Contains(x, y))
        return std::nullopt;
    return m_image.GetPixelColor(x, y);
}

bool CBitImageDevice::FloodFill(int32_t, int32_t, ColorRef)
{
    return false;
}

void CBitImageDevice::FillSolidRect(const DeviceRect& rect, ColorRef color)
{
    // Unlike strokes, a fill honours its colour, so a light one can erase ink.
    const uint8_t index = m_image.GetNearestIndex(color);
    // Right and bottom are exclusive here. Clamping keeps the loops inside the picture, and an
    // empty or reversed rectangle fills nothing.
    for (int32_t y = std::max(rect.top, 0); y < std::min(rect.bottom, m_image.Height()); ++y)
        for (int32_t x = std::max(rect.left, 0); x < std::min(rect.right, m_image.Width()); ++x)
            m_image.SetIndex(x, y, index);
}

void CBitImageDevice::PatBlt(const DeviceRect&, PatternOp) {}

void CBitImageDevice::StretchBlt(const DeviceRect&, const CRgbaBitmap&, const DeviceRect&) {}

void CBitImageDevice::TransparentBlt(const DeviceRect&, const CRgbaBitmap&, const DeviceRect&, ColorRef) {}

void CBitImageDevice::AlphaBlend(const DeviceRect&, const CRgbaBitmap&, const DeviceRect&, uint8_t, bool) {}
