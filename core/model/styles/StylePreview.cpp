/*
 * Turns world paths into small pixel pictures, and keeps the items and selection of style lists.
 * For a picture, Fit derives the mapping, PreviewFlattening turns its scale into a world tolerance
 * for FlattenPath, and DrawWorldPolyline maps, clips and draws the resulting points. Drawing ends
 * in SetPixel, which drops pixels outside the picture, so a bitmap whose Create failed simply
 * stays empty. For a list, RememberComboText must run before Clear, as it needs the items, and the
 * selecting methods after the items are refilled.
 */
#include "core/model/styles/StylePreview.h"

#include "core/geometry/path/curve/PathFlatten.h"
#include "core/settings/CColorPalette.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {
// Previews are small; anything larger is a mistake, not a picture.
constexpr int kMaxPreviewSide = 4096;
// Points per flattening batch.
constexpr int32_t kFlattenBatch = 64;
// Device coordinates round by this, as the view mapping does.
constexpr double kDeviceRounding = 0.49999;
// Lines far outside the picture are not walked pixel by pixel.
constexpr double kDeviceLimit = 1.0e6;
// A flattening tolerance of a quarter pixel keeps curves smooth.
constexpr double kPixelFlattening = 0.25;
constexpr int kWhiteIndex = 7;
// Fitting: a side below this is degenerate and widened to a share of the other.
constexpr double kMinWorldSide = 1e-7;
constexpr double kMinWorldShare = 0.01;
constexpr double kMinScale = 1e-8;

uint8_t Byte(uint32_t colour, int shift)
{
    return static_cast<uint8_t>((colour >> shift) & 0xFF);
}

// True when text begins with prefix, not only when both are equal; an empty prefix matches every
// text. The casts matter because std::tolower is undefined for negative char values.
bool SameTextNoCase(const std::string& text, const std::string& prefix)
{
    if (prefix.size() > text.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}
}  // namespace

bool CPreviewBitmap::Create(int width, int height)
{
    // The old picture is dropped first, so a refused size leaves an invalid, empty bitmap. An
    // accepted one starts black, as all bytes are 0; the largest takes 4096 x 4096 x 4 = 67108864
    // bytes.
    m_bits.clear();
    m_width = m_height = 0;
    if (width <= 0 || height <= 0 || width > kMaxPreviewSide || height > kMaxPreviewSide)
        return false;
    m_width = width;
    m_height = height;
    m_bits.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    return true;
}

uint32_t CPreviewBitmap::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + x) * 4;
    return static_cast<uint32_t>(m_bits[i + 2]) | (static_cast<uint32_t>(m_bits[i + 1]) << 8) |
           (static_cast<uint32_t>(m_bits[i]) << 16);
}

void CPreviewBitmap::SetPixel(int x, int y, uint32_t colour)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + x) * 4;
    m_bits[i] = Byte(colour, 16);
    m_bits[i + 1] = Byte(colour, 8);
    m_bits[i + 2] = Byte(colour, 0);
    m_bits[i + 3] = 0;
}

void CPreviewBitmap::FillRect(int x0, int y0, int x1, int y1, uint32_t colour)
{
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, m_width);
    y1 = std::min(y1, m_height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            SetPixel(x, y, colour);
}

void CPreviewBitmap::DrawLine(int x0, int y0, int x1, int y1, uint32_t colour)
{
    // Bresenham; the end pixel is drawn too.
    const int dx = std::abs(x1 - x0);
    // dy is kept negative so that err can hold the error of both axes in one sum. From (0, 0) to
    // (3, 1), dx = 3, dy = -1 and err starts at 2; the pixels are (0, 0), (1, 0), (2, 1) and (3,
    // 1).
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        SetPixel(x0, y0, colour);
        if (x0 == x1 && y0 == y1)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

int CPreviewBitmap::CountPixels(uint32_t colour) const
{
    int n = 0;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            if (GetPixel(x, y) == colour)
                ++n;
    return n;
}

int CPreviewMapping::Round(double v)
{
    // The clamp keeps the value within the range of int before the cast. Halves go down: 2.5 gives
    // floor(2.99999) = 2, while 2.6 gives 3.
    return static_cast<int>(std::floor(std::clamp(v, -kDeviceLimit, kDeviceLimit) + kDeviceRounding));
}

CPreviewMapping CPreviewMapping::Fit(const CRect2D& world, int width, int height)
{
    double w = world.Width();
    double h = world.Height();
    const double side = std::max(w, h);
    // A line or a point still gets a picture.
    const double least = side > kMinWorldSide ? side * kMinWorldShare : 1.0;
    w = std::max(w, least);
    h = std::max(h, least);
    CPreviewMapping m;
    // The smaller ratio lets both sides fit. A world of x 0 to 200 and y 0 to 50 in 100 x 100
    // pixels gives k = min(0.5, 2) = 0.5, originX = 0 and originY = 62.5, so y = 50 lands at 37.5
    // and y = 0 at 62.5.
    const double k = std::max(std::min(width / w, height / h), kMinScale);
    const double cx = (world.left + world.right) / 2.0;
    const double cy = (world.top + world.bottom) / 2.0;
    m.scaleX = k;
    m.scaleY = -k;
    m.originX = width / 2.0 - k * cx;
    m.originY = height / 2.0 + k * cy;
    return m;
}

std::optional<double> PreviewFlattening(const CPreviewMapping& mapping)
{
    const double pixel = std::max(std::fabs(mapping.scaleX), std::fabs(mapping.scaleY));
    // The negated test also turns away a NaN. At 10 pixels a unit the tolerance is 0.25 / 10 =
    // 0.025 units.
    if (!(pixel > 0.0) || !std::isfinite(pixel))
        return std::nullopt;
    return kPixelFlattening / pixel;
}

std::vector<CPoint2D> FlattenPath(const PathObj* path, double tol)
{
    std::vector<CPoint2D> points;
    if (!path)
        return points;
    PathParam cursor{};
    path_get_end_param(path, nullptr, &cursor, true);
    PathPoint batch[kFlattenBatch];
    bool first = true;
    for (bool done = false; !done;) {
        int32_t count = 0;
        done = path_flatten(path, nullptr, &cursor, tol, true, batch, nullptr, kFlattenBatch, &count);
        // Each batch after the first repeats the last point of the one before.
        for (int32_t i = first ? 0 : 1; i < count; ++i)
            points.emplace_back(batch[i].x, batch[i].y);
        if (count > 0)
            first = false;
        // A batch of at most one point brings nothing beyond the repeated point, so the loop stops
        // rather than run on without progress. Batches of 64, 64 and a last one of 10 give 64 + 63
        // + 9 = 136 points.
        if (count <= 1 && !done)
            break;
    }
    return points;
}

uint32_t PreviewColour(int colourCode)
{
    if (colourCode < 1 || colourCode > 255 || colourCode == kWhiteIndex)
        return kPreviewBlack;
    return CColorPalette::GetDefaultTable()[static_cast<std::size_t>(colourCode)] & 0x00ffffff;
}

namespace {
// Cuts the device line to the picture (with a pixel of border) before it is
// walked, so that a huge line costs no more than the picture is wide.
bool ClipToPicture(double& x0, double& y0, double& x1, double& y1, int width, int height)
{
    double t0 = 0.0, t1 = 1.0;
    const double dx = x1 - x0, dy = y1 - y0;
    // Narrows [t0, t1], the part of the line still inside, by one border: a negative p means the
    // line enters across it, a positive p that it leaves, and 0 that it runs parallel and is kept
    // only when q is not negative.
    const auto clip = [&](double p, double q) {
        if (p == 0.0)
            return q >= 0.0;
        const double r = q / p;
        if (p < 0.0) {
            if (r > t1)
                return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0)
                return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1)))
        return false;
    // With width 100, a level line from x = -201 to 199 has dx = 400; the left border gives t0 =
    // 200 / 400 = 0.5 and the right one t1 = 302 / 400 = 0.755, so it is cut to -1 and 101.
    if (!clip(-dx, x0 + 1.0) || !clip(dx, width + 1.0 - x0) || !clip(-dy, y0 + 1.0) || !clip(dy, height + 1.0 - y0))
        return false;
    // The new start waits in ax and ay, because the end is still computed from the old x0 and y0.
    const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
    x1 = x0 + t1 * dx;
    y1 = y0 + t1 * dy;
    x0 = ax;
    y0 = ay;
    return true;
}
}  // namespace

void DrawWorldPolyline(CPreviewBitmap& bitmap, const CPreviewMapping& mapping, const std::vector<CPoint2D>& points,
                       uint32_t colour)
{
    if (points.empty())
        return;
    double px = mapping.ToDeviceX(points[0].x);
    double py = mapping.ToDeviceY(points[0].y);
    if (points.size() == 1)
        bitmap.SetPixel(CPreviewMapping::Round(px), CPreviewMapping::Round(py), colour);
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double x = mapping.ToDeviceX(points[i].x);
        const double y = mapping.ToDeviceY(points[i].y);
        double x0 = px, y0 = py, x1 = x, y1 = y;
        if (ClipToPicture(x0, y0, x1, y1, bitmap.Width(), bitmap.Height()))
            bitmap.DrawLine(CPreviewMapping::Round(x0), CPreviewMapping::Round(y0), CPreviewMapping::Round(x1),
                            CPreviewMapping::Round(y1), colour);
        // The next piece starts at the uncut point; starting at the clipped end would bend the
        // polyline.
        px = x;
        py = y;
    }
}

void CStyleList::Clear()
{
    items.clear();
    images.clear();
}

std::optional<std::string> CStyleList::RememberComboText() const
{
    if (selected < 0 || selected >= static_cast<int>(items.size()))
        return std::nullopt;
    const CStyleListItem& item = items[static_cast<std::size_t>(selected)];
    if (item.value >= -3 && item.value <= -1)
        return item.text;
    return std::nullopt;
}

void CStyleList::SelectComboText(const std::optional<std::string>& text)
{
    selected = -1;
    if (text)
        for (std::size_t i = 0; i < items.size(); ++i)
            if (SameTextNoCase(items[i].text, *text)) {
                selected = static_cast<int>(i);
                break;
            }
    if (selected < 0 && !items.empty())
        selected = 0;
}

void CStyleList::SelectListItem(int remembered, bool keepSelection)
{
    const int n = static_cast<int>(items.size());
    if (n == 0)
        selected = -1;
    else if (keepSelection && remembered >= 0 && remembered < n)
        selected = remembered;
    else
        selected = n - 1;
}

int CStyleList::AddImage(CPreviewBitmap bitmap)
{
    if (!bitmap.IsValid())
        return -1;
    images.push_back(std::move(bitmap));
    return static_cast<int>(images.size()) - 1;
}

// -1 may also be the value kept with a selected fixed entry, so test selected to tell the two
// cases apart.
int CStyleList::GetSelectedValue() const
{
    if (selected < 0 || selected >= static_cast<int>(items.size()))
        return -1;
    return items[static_cast<std::size_t>(selected)].value;
}
