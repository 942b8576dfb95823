/*
 * Draws curves into a black and white pixel picture laid over a world rectangle, and reads the
 * picture back either as the first black pixel on a line or as traced outlines. Create comes
 * first: it sets up the picture, the mapping and the device that the other methods share, and
 * drawing, searching and vectorising check for them. Filling an entity draws its outline and those
 * of its islands with the pen, then blackens the inside row by row from unrounded pixel
 * coordinates. The fill restores no pixel to white, so entities filled one after another add up.
 */
#include "raster/trace/CRegionRasterMask.h"

#include "core/geometry/CSegment.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityEditOps.h"
#include "platform/image/BitImageDevice.h"
#include "raster/trace/CAutotracer.h"
#include "raster/trace/CPixelMapWalk.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kCurrentLayer = -998;
constexpr uint8_t kBlackIndex = 0;
constexpr ColorRef kBlack = DeviceRgb(0, 0, 0);
constexpr ColorRef kWhite = DeviceRgb(255, 255, 255);
// Sides of the picture are kept to what an int32_t pixel count can hold.
constexpr double kMaxSide = 2147483647.0;

// The crossings of a horizontal line at y with the ring's edges (half-open
// rule, so that a vertex on the line counts once).
void Crossings(const std::vector<CPoint2D>& ring, double y, std::vector<double>& xs)
{
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const CPoint2D& a = ring[i];
        const CPoint2D& b = ring[(i + 1) % n];
        // Both ends on the same side mean no crossing. Horizontal edges drop out here too, so the
        // division below has no zero divisor. At y = 5, a vertex between edges running 3 to 5 and
        // 5 to 8 counts on the second alone.
        if ((a.y <= y) == (b.y <= y))
            continue;
        xs.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
    }
}

// Spans [x0, x1] inside the rings at y (even-odd over all rings given).
std::vector<std::pair<double, double>> Spans(const std::vector<std::vector<CPoint2D>>& rings, double y)
{
    std::vector<double> xs;
    for (const auto& ring : rings)
        Crossings(ring, y, xs);
    std::sort(xs.begin(), xs.end());
    std::vector<std::pair<double, double>> spans;
    // A closed ring crosses the line an even number of times, so the sorted crossings pair up: 2,
    // 5, 9, 12 give the spans 2 to 5 and 9 to 12.
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2)
        spans.emplace_back(xs[i], xs[i + 1]);
    return spans;
}

}  // namespace

CRegionRasterMask::~CRegionRasterMask()
{
    Release();
}

bool CRegionRasterMask::Create(int32_t resolution, const CRect2D& area)
{
    // A failed Create leaves the mask empty, since the old picture goes before the arguments are
    // checked.
    Release();
    const double w = area.Width();
    const double h = area.Height();
    // Written as !(w > 0.0) so that a NaN side is refused too.
    if (resolution < 1 || !(w > 0.0) || !(h > 0.0) || !std::isfinite(w) || !std::isfinite(h))
        return false;
    // The cell is chosen so that the area holds about resolution squared cells, whatever its
    // shape: 400 x 100 at resolution 200 has cells of 1 and a picture of 401 x 101.
    const double cell = std::sqrt(w * h) / resolution;
    const double columns = std::trunc(w / cell) + 1.0;
    const double rows = std::trunc(h / cell) + 1.0;
    if (!(cell > 0.0) || columns > kMaxSide || rows > kMaxSide)
        return false;
    const auto width = static_cast<int32_t>(columns);
    const auto height = static_cast<int32_t>(rows);
    // Too many pixels or no memory: the picture is not made.
    m_image = CBitImage::Create(width, height, kBlack, kWhite, 1);
    if (!m_image)
        return false;
    m_resolution = resolution;
    m_area = area;
    m_cell = cell;
    m_pixelRect = CDeviceRect{0, 0, width, height};
    // One pixel in on each side; FindFilledPoint accepts hits inside this rectangle alone.
    m_innerRect = CDeviceRect{1, 1, width - 1, height - 1};
    // One cell a pixel: the far corner of the area lands on the last pixel.
    m_mapping.FitRect(CDeviceRect{0, 0, width - 1, height - 1}, area, true);
    m_device = std::make_unique<CBitImageDevice>(*m_image);
    m_device->SetPen(Pen{PenStyle::Solid, 1, kBlack});
    m_at = DevicePoint{};
    return true;
}

void CRegionRasterMask::Release()
{
    // The device draws into the image, so it goes first.
    m_device.reset();
    m_image.reset();
    m_area = CRect2D();
    m_cell = 1.0;
    m_resolution = 0;
    m_pixelRect = CDeviceRect{};
    m_innerRect = CDeviceRect{};
}

IRenderDevice* CRegionRasterMask::GetDC()
{
    return m_device.get();
}

bool CRegionRasterMask::IsFilled(int32_t column, int32_t row) const
{
    return m_image && m_image->Contains(column, row) && m_image->GetIndex(column, row) == kBlackIndex;
}

DevicePoint CRegionRasterMask::ToPixel(const CPoint2D& p) const
{
    return DevicePoint{m_mapping.ToDeviceX(p.x), m_mapping.ToDeviceY(p.y)};
}

int32_t CRegionRasterMask::PenWidth() const
{
    return m_device ? std::max<int32_t>(1, m_device->GetPen().width) : 1;
}

void CRegionRasterMask::MoveTo(DevicePoint to)
{
    m_at = to;
    if (m_device)
        m_device->MoveTo(to.x, to.y);
}

void CRegionRasterMask::DrawTo(DevicePoint to)
{
    if (!m_device)
        return;
    const int32_t width = PenWidth();
    if (width <= 1) {
        m_device->MoveTo(m_at.x, m_at.y);
        m_device->LineTo(to.x, to.y);
        m_at = to;
        return;
    }
    // A wide pen: every pixel whose centre lies within half the width of the
    // segment, round ends as a wide pen draws them.
    const double r = width / 2.0;
    const double ax = m_at.x, ay = m_at.y, bx = to.x, by = to.y;
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    // The pixels tested are those in the segment's box widened by r and cut to the picture, so
    // SetIndex gets coordinates inside it.
    const auto x0 = static_cast<int32_t>(std::max<double>(0.0, std::floor(std::min(ax, bx) - r)));
    const auto x1 = static_cast<int32_t>(std::min<double>(m_image->Width() - 1, std::ceil(std::max(ax, bx) + r)));
    const auto y0 = static_cast<int32_t>(std::max<double>(0.0, std::floor(std::min(ay, by) - r)));
    const auto y1 = static_cast<int32_t>(std::min<double>(m_image->Height() - 1, std::ceil(std::max(ay, by) + r)));
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            // t places the nearest point on the segment, held between 0 and 1 so that the ends
            // come out round; a segment of no length gives a disc. With a width of 4 from (10, 10)
            // to (20, 10), pixel (15, 12) is at distance 2 and turns black, while (15, 13) does
            // not.
            double t = len2 > 0.0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            const double ex = ax + t * dx - x, ey = ay + t * dy - y;
            if (ex * ex + ey * ey <= r * r)
                m_image->SetIndex(x, y, kBlackIndex);
        }
    m_at = to;
    m_device->MoveTo(to.x, to.y);
}

double CRegionRasterMask::ArcStep(double radiusPixels, double sweep)
{
    double n = radiusPixels;
    // The negated test also sends a NaN radius to 1. Without this floor a tiny radius would push
    // the argument of acos below -1.
    if (!(n >= 2.0))
        n = 1.0;
    // The chord of this step departs from the arc by half a pixel: a radius of 100 pixels gives 2
    // * acos(0.995), about 0.2 radians.
    double step = 2.0 * std::acos(1.0 - 0.5 / n);
    step = std::min(step, kMaxArcStep);
    // The share of the sweep bounds the number of steps, and keeps the step above zero when a huge
    // radius makes acos return 0.
    return std::max(step, std::abs(sweep) * kMinArcStepOfSweep);
}

void CRegionRasterMask::TraceArc(const CPoint2D& centre, double radius, double a0, double sweep, bool moveFirst)
{
    if (!IsReady())
        return;
    const double d = sweep < 0.0 ? -1.0 : 1.0;
    const double step = d * ArcStep(std::abs(radius * m_mapping.scaleX), sweep);
    const auto at = [&](double a) {
        return ToPixel(CPoint2D(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)));
    };
    // Without moveFirst the pen draws from where it stands to the arc's start, which keeps an
    // outline connected.
    if (moveFirst)
        MoveTo(at(a0));
    else
        DrawTo(at(a0));
    const double end = a0 + sweep;
    for (double a = a0 + step; d > 0.0 ? a < end : a > end; a += step)
        DrawTo(at(a));
    // The loop stops short of the end, so the last point is exact however the sweep divides.
    DrawTo(at(end));
}

void CRegionRasterMask::TracePath(CCurve& entity, PathObj* path)
{
    if (!IsReady())
        return;
    PathObj* p = path != nullptr ? path : entity.GetPath();
    std::vector<CSegment> segments;
    // Paths of other kinds get no outline here; FillCurve can still fill them, as PixelRing
    // converts them.
    if (p == nullptr || p->kind != PATH_POLYLINE || !entity.GetSegments(segments, true, p) || segments.empty())
        return;
    MoveTo(ToPixel(CPoint2D(segments[0].sx, segments[0].sy)));
    for (const CSegment& s : segments) {
        if (s.arc)
            TraceArc(CPoint2D(s.cx, s.cy), s.radius, s.startAngle, s.sweep, false);
        else
            DrawTo(ToPixel(CPoint2D(s.ex, s.ey)));
    }
}

std::vector<CPoint2D> CRegionRasterMask::PixelRing(CCurve& entity, PathObj* path) const
{
    std::vector<CPoint2D> ring;
    PathObj* p = path != nullptr ? path : entity.GetPath();
    if (p == nullptr)
        return ring;
    // Circles, ellipses and splines are filled through their polyline form.
    PathObjPtr converted;
    if (p->kind != PATH_POLYLINE) {
        // The conversion consumes its argument, so it gets a clone and the entity keeps its own
        // path; converted holds the outcome until the ring is done.
        converted.reset(PathToPolylinePathConsume(path_clone(p)));
        p = converted.get();
    }
    std::vector<CSegment> segments;
    if (p == nullptr || !entity.GetSegments(segments, true, p) || segments.empty())
        return ring;
    const auto exact = [&](double x, double y) {
        return CPoint2D(m_mapping.ToDeviceXExact(x), m_mapping.ToDeviceYExact(y));
    };
    ring.push_back(exact(segments[0].sx, segments[0].sy));
    for (const CSegment& s : segments) {
        if (s.arc) {
            const double d = s.sweep < 0.0 ? -1.0 : 1.0;
            const double step = d * ArcStep(std::abs(s.radius * m_mapping.scaleX), s.sweep);
            const double end = s.startAngle + s.sweep;
            for (double a = s.startAngle + step; d > 0.0 ? a < end : a > end; a += step)
                ring.push_back(exact(s.cx + s.radius * std::cos(a), s.cy + s.radius * std::sin(a)));
        }
        // A segment's start is not added: it is taken to be the end of the one before.
        ring.push_back(exact(s.ex, s.ey));
    }
    // The fill closes an open outline as a clipping path would.
    if (ring.size() > 1 && ring.front().x == ring.back().x && ring.front().y == ring.back().y)
        ring.pop_back();
    // Fewer than three points enclose nothing; callers read the empty ring as nothing to fill.
    if (ring.size() < 3)
        ring.clear();
    return ring;
}

// Needs a ready mask, as m_image is used unchecked. With no outline points low and high stay
// reversed, and the row loop does not run.
void CRegionRasterMask::FillRings(const std::vector<std::vector<CPoint2D>>& outline,
                                  const std::vector<std::vector<CPoint2D>>& islands)
{
    const int32_t width = m_image->Width();
    // Only the rows the outline spans.
    double low = std::numeric_limits<double>::max(), high = std::numeric_limits<double>::lowest();
    for (const auto& ring : outline)
        for (const CPoint2D& p : ring) {
            low = std::min(low, p.y);
            high = std::max(high, p.y);
        }
    const auto first = static_cast<int32_t>(std::clamp(std::ceil(low), 0.0, static_cast<double>(m_image->Height())));
    const auto last = static_cast<int32_t>(std::clamp(std::floor(high), -1.0, m_image->Height() - 1.0));
    for (int32_t row = first; row <= last; ++row) {
        const double y = row;
        const auto inside = Spans(outline, y);
        if (inside.empty())
            continue;
        // Every island's spans on the row, in order of their start.
        std::vector<std::pair<double, double>> holes;
        // Each island gets spans of its own: pooled under the even-odd rule, the overlap of two
        // islands would count as filled.
        for (const auto& island : islands)
            for (const auto& span : Spans({island}, y))
                holes.push_back(span);
        std::sort(holes.begin(), holes.end());
        for (const auto& [xa, xb] : inside) {
            const auto c0 = static_cast<int32_t>(std::max(0.0, std::ceil(xa)));
            const auto c1 = static_cast<int32_t>(std::min<double>(width - 1, std::floor(xb)));
            std::size_t h = 0;
            // The end of the hole spans begun so far, so that a pixel is in a
            // hole when it lies before it.
            double holeEnd = -1.0;
            for (int32_t c = c0; c <= c1; ++c) {
                // Both comparisons are strict, so pixels on a hole's edge are filled: a hole from
                // 5 to 9 leaves out 6, 7 and 8, and with a second one from 7 to 12 the gap runs
                // from 6 to 11. Skipped pixels keep the colour they have.
                while (h < holes.size() && holes[h].first < c)
                    holeEnd = std::max(holeEnd, holes[h++].second);
                if (!(c < holeEnd))
                    m_image->SetIndex(c, row, kBlackIndex);
            }
        }
    }
}

bool CRegionRasterMask::FillCurve(CCurve& entity)
{
    if (!IsReady())
        return false;
    TracePath(entity);
    std::vector<std::vector<CPoint2D>> islands;
    for (int i = 0; i < GetIslandCount(entity); ++i)
        if (CCurve* island = GetIsland(entity, i)) {
            TracePath(*island);
            std::vector<CPoint2D> ring = PixelRing(*island, nullptr);
            if (!ring.empty())
                islands.push_back(std::move(ring));
        }
    std::vector<CPoint2D> ring = PixelRing(entity, nullptr);
    if (ring.empty())
        return false;
    FillRings({ring}, islands);
    return true;
}

bool CRegionRasterMask::FillCurves(const std::vector<CCurve*>& entities)
{
    bool result = false;
    for (CCurve* c : entities)
        if (c != nullptr)
            result = FillCurve(*c);
    return result;
}

// Walks the pixels of the line from a to b, both ends included, and gives the world point of the
// first black one inside the inner rectangle.
std::optional<CPoint2D> CRegionRasterMask::FindFilledPoint(const CPoint2D& a, const CPoint2D& b) const
{
    if (!IsReady())
        return std::nullopt;
    const DevicePoint from = ToPixel(a);
    const DevicePoint to = ToPixel(b);
    // Wide enough for points mapped far outside the picture.
    int64_t x = from.x, y = from.y;
    const int64_t dx = int64_t{to.x} - x;
    const int64_t dy = int64_t{to.y} - y;
    const int64_t sx = dx > 0 ? 1 : -1;
    const int64_t sy = dy > 0 ? 1 : -1;
    const bool steep = std::llabs(dy) >= std::llabs(dx);
    // The walk goes one pixel along the major axis a step; the minor axis
    // follows through the accumulator. A way of one pixel has no slope.
    int64_t& major = steep ? y : x;
    int64_t& minor = steep ? x : y;
    const int64_t majorStep = steep ? sy : sx;
    const int64_t minorStep = steep ? sx : sy;
    const int64_t majorEnd = steep ? to.y : to.x;
    const int64_t majorDelta = steep ? dy : dx;
    const double slope =
        majorDelta != 0 ? std::abs(static_cast<double>(steep ? dx : dy) / static_cast<double>(majorDelta)) : 0.0;
    double m = 0.0;
    const auto advance = [&](int64_t steps) {
        // Does in one go what that many rounds of the loop below would do: with slope 0.5 and 4
        // steps the total is 2 and back is floor(1.49) + 1 = 2, so minor moves by 2 and m returns
        // to 0.
        const double total = m + static_cast<double>(steps) * slope;
        const double back = total >= 0.51 ? std::floor(total - 0.51) + 1.0 : 0.0;
        m = total - back;
        minor += static_cast<int64_t>(back) * minorStep;
        major += steps * majorStep;
    };
    // Pixels before the picture cannot be filled: the walk starts where it
    // reaches the picture's first row or column, and ends once past its last,
    // so that far points cost no more than the picture's side.
    const int64_t size = steep ? m_image->Height() : m_image->Width();
    const int64_t first = majorStep > 0 ? 0 : size - 1;
    const int64_t last = majorStep > 0 ? size - 1 : 0;
    // The steps needed to reach the picture. From major -100 with first at 0 that is 100; an end
    // at -50 is 50 steps away, so such a line does not get there.
    const int64_t ahead = (first - major) * majorStep;
    if (ahead > 0) {
        if ((majorEnd - major) * majorStep < ahead)
            return std::nullopt;
        advance(ahead);
    }
    const auto hit = [&] {
        // The range test also guards GetIndex, as the minor coordinate may lie outside the picture
        // during the walk.
        const bool inner =
            x >= m_innerRect.left && x < m_innerRect.right && y >= m_innerRect.top && y < m_innerRect.bottom;
        return inner && m_image->GetIndex(static_cast<int32_t>(x), static_cast<int32_t>(y)) == kBlackIndex;
    };
    while (!hit()) {
        if ((major - last) * majorStep > 0)
            return std::nullopt;
        m += slope;
        while (m >= 0.51) {
            m -= 1.0;
            minor += minorStep;
        }
        if (major == majorEnd)
            return std::nullopt;
        major += majorStep;
    }
    return CPoint2D(m_mapping.ToWorldX(static_cast<int32_t>(x)), m_mapping.ToWorldY(static_cast<int32_t>(y)));
}

bool CRegionRasterMask::Vectorise(CQVKCurves& output, int32_t growPasses, bool filter)
{
    if (!IsReady())
        return false;
    // Passing false keeps the dark pixels as foreground, which are the ones the mask fills.
    CTraceImage picture = TraceImageFromBitImage(*m_image, false);
    const PixelZone whole{0, 0, m_image->Width(), m_image->Height()};
    if (growPasses > 0)
        CPixelMap::Dilate(picture, growPasses, whole);
    CPixelMap::Borders(picture, whole, false);

    // A scratch drawing whose raster frame puts the centre of every pixel on
    // the world point that the mask's mapping gives it.
    CCadDrawing scratch;
    scratch.Attach("", std::make_unique<CQVKCurves>());
    const int32_t w = m_image->Width();
    const int32_t h = m_image->Height();
    // Pixel centres sit on whole device coordinates, so the frame reaches half a pixel beyond
    // them: for 401 columns, from -0.5 to 400.5.
    const double left = m_mapping.originX - 0.5 / m_mapping.scaleX;
    const double bottom = m_mapping.originY + (h - 0.5) / m_mapping.scaleY;
    scratch.rasterWidth = w;
    scratch.rasterHeight = h;
    scratch.rasterFrame = CRect2D(left, bottom - h / m_mapping.scaleY, left + w / m_mapping.scaleX, bottom);
    // Declared after scratch, so it is destroyed first, while its source still exists.
    CAutotracer tracer;
    // Closed outlines as polylines, whatever the user's tracing settings.
    tracer.params.SetDefaults();
    tracer.params.UseArcs = 0;
    tracer.params.UseCircles = 0;
    tracer.params.UseEllipses = 0;
    tracer.params.UseSplines = 0;
    tracer.params.EliminaCorti = 0;
    tracer.SetSource(&scratch);
    if (!tracer.ResetResultDrawing() || !tracer.Map().FromImage(picture))
        return false;
    for (int32_t row = 1; row < h - 1; ++row)
        for (int32_t column = 1; column < w - 1; ++column)
            if (tracer.Map().Get(column, row) == 1)
                tracer.Trace(column, row, true);

    CQVKCurves& traced = *tracer.Result()->GetCurves();
    if (traced.GetSize() > 1)
        traced.JoinCurves(kJoinCells * m_cell, false);
    bool any = false;
    for (int i = 0; i < traced.GetSize(); ++i) {
        CCurve* c = traced.GetAt(i);
        if (c->IsErased())
            continue;
        // Set before the filter, so the answer is true even when the filter drops every curve.
        any = true;
        if (filter) {
            // Failing one limit is enough to drop a curve; the sides and the area are measured in
            // world units, not pixels.
            const CRect2D box = c->GetExtents();
            if (c->get_num_tratti_curve() < kFilterMinSegments || box.Width() < kFilterMinSide ||
                box.Height() < kFilterMinSide || std::abs(::GetArea(*c)) < kFilterMinArea)
                continue;
        }
        output.InsertCurveCopy(c, nullptr, kCurrentLayer);
    }
    return any;
}
