/*
 * Turns a raster into vector curves. Preprocess reduces the source to two colours, optionally
 * erodes or dilates it, finds borders or mean lines if asked, and leaves the set pixels in a map;
 * Trace follows chains of those pixels and fits a shape to each, falling back to a polyline.
 * ResetResultDrawing must have succeeded before Trace, since the curves go into that drawing. The
 * shape fitters share one pattern: cheap tests refuse a chain first, then a candidate is built and
 * appended only if it fits the points. Their tolerance is derived from the pixel size.
 */
#include "raster/trace/CAutotracer.h"

#include "core/geometry/CSegment.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/PointDistance.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityIntersect.h"
#include "platform/base/MemFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <numeric>
#include <span>
#include <vector>

namespace {

constexpr uint32_t kWhite = 0xffffff;
constexpr uint32_t kBlack = 0x000000;
// Traced entities are drawn in colour 1 until the owner restyles them.
constexpr int kTracedColour = 1;
// A stretch longer than this many pixels is a "long" segment of a smart polyline.
constexpr double kLongSegmentPixels = 30.0;
// The shortest chains the shaped fitters look at.
constexpr int kMinClosedShapePoints = 10;
constexpr int kMinArcPoints = 5;
constexpr int kMinSplinePoints = 30;
// Tolerances and fit checks are scaled by this much.
constexpr double kFitSlack = 1.5;
// Middle points tried again when the arc through the middle misses.
constexpr double kArcRetryFractions[] = {0.33, 0.66, 0.25, 0.75};
// Two long segments this close in direction and opposite are a U-turn.
constexpr double kUTurnAngle = 0.01;
// The flattened ellipse a fit is checked against strays from the true one by
// far less than this share of its size.
constexpr double kEllipseFlatteningShare = 1e-3;
// ... and than this share of its distance from the origin.
constexpr double kEllipseCoordinateShare = 1e-9;
// Newton steps towards the nearest point of an ellipse.
constexpr int kEllipseNearestSteps = 4;

int ByteSum(uint32_t c)
{
    return static_cast<int>(((c >> 16) & 0xff) + ((c >> 8) & 0xff) + (c & 0xff));
}

const CPoint2D& At(const CPointList& l, int i)
{
    return *l.Points()[static_cast<std::size_t>(i)];
}
CPoint2D& AtMut(CPointList& l, int i)
{
    return *l.Points()[static_cast<std::size_t>(i)];
}

CRect2D Box(const CPointList& l)
{
    return l.GetBounds();
}

// The distance from (u, v) to a point of the ellipse x = a cos q, y = b sin q
// near the nearest one: never less than the true distance, and equal to it
// once the steps from the point's own direction have converged.
double EllipseDistanceBound(double a, double b, double u, double v)
{
    const auto gap = [&](double q) { return std::hypot(a * std::cos(q) - u, b * std::sin(q) - v); };
    // Starts at the angle the point would have if the ellipse were scaled to a circle. With a 2, b
    // 1 and the point (2, 1) that is 45 degrees, so the first gap is measured from (1.41, 0.71)
    // and is about 0.66.
    double q = std::atan2(v * a, u * b);
    double best = gap(q);
    for (int i = 0; i < kEllipseNearestSteps; ++i) {
        const double co = std::cos(q), si = std::sin(q);
        // slope and bend are the first and second derivatives by q of half the squared distance;
        // at the nearest point slope is 0.
        const double slope = (b * b - a * a) * si * co + u * a * si - v * b * co;
        const double bend = (b * b - a * a) * (co * co - si * si) + u * a * co + v * b * si;
        // A bend of zero, as at the centre of a circle, would divide by zero; the negated test
        // also stops on NaN.
        if (!(std::fabs(bend) > 0.0))
            break;
        q -= slope / bend;
        // A Newton step may head for the farthest point instead, so the smallest gap seen is kept
        // and a bad step cannot raise the bound.
        best = std::min(best, gap(q));
    }
    return best;
}

double Dist(const CPoint2D& a, const CPoint2D& b)
{
    return PointDistance(a, b);
}

// An entity counts as empty until its first path exists; the runs of a smart polyline use this to
// decide whether they must set the starting point themselves.
bool IsEmptyEntity(CCurve& c)
{
    return c.GetPath(1) == nullptr;
}

// Appends the pieces of the source's path to the entity, from its end on.
void AppendPath(CCurve& entity, CCurve& source)
{
    std::vector<CSegment> segments;
    if (!source.GetSegments(segments, true, source.GetPath(1)))
        return;
    for (const CSegment& s : segments)
        entity.AddSegment(s);
}

// The source raster as indexes with the table that takes each to its index in
// the two-colour form (0 light, 1 dark): a palette raster's own indexes, or
// those of a true-colour raster thresholded here.
struct TwoColourIndexes {
    int32_t width = 0;
    int32_t height = 0;
    std::span<const uint8_t> raster;  // the drawing's own indexes; empty when own holds them
    std::vector<uint8_t> own;
    CPixelMap::IndexTable toTwoColour{};

    std::span<const uint8_t> Indexes() const { return raster.empty() ? std::span<const uint8_t>(own) : raster; }
};

// None without a raster. The palette's steps (reduced to two colours at the
// threshold, the lighter entry first) are taken on its 256 entries once, and
// not on every pixel.
std::optional<TwoColourIndexes> TwoColourSource(const CCadDrawing& d, int threshold)
{
    if (!d.rasterImage || d.rasterImage->IsEmpty())
        return std::nullopt;
    TwoColourIndexes out;
    out.width = d.rasterImage->Width();
    out.height = d.rasterImage->Height();
    const int level = std::clamp(threshold, 0, 255);
    // Pixel i of this picture has index i: its indexes at the end are the table.
    PaletteImage entries;
    entries.indexes.resize(out.toTwoColour.size());
    std::iota(entries.indexes.begin(), entries.indexes.end(), uint8_t{0});
    const std::span<const uint8_t> indexes = d.RasterIndexes();
    const bool indexed = !d.rasterPalette.empty() && indexes.size() == static_cast<std::size_t>(out.width) * out.height;
    if (indexed) {
        entries.palette = d.rasterPalette;
        // A palette of two entries is kept as it is, so the threshold has no say for such a
        // raster.
        if (entries.palette.size() != 2)
            ReducePaletteToTwoColours(entries, level);
        // A view into the drawing, so it holds only while the drawing's raster stays unchanged.
        out.raster = indexes;
    } else {
        PaletteImage two = ThresholdToTwoColours(d.rasterImage->Rgba(), level);
        entries.palette = std::move(two.palette);
        out.own = std::move(two.indexes);
    }
    // Index 0 must be the light colour. White sums to 765 and black to 0, so a palette stored as
    // black, white is swapped together with the indexes in entries, which turns the table round.
    if (ByteSum(entries.palette[0]) < ByteSum(entries.palette[1]))
        SwapPaletteIndexes(entries, 0, 1);
    std::copy(entries.indexes.begin(), entries.indexes.end(), out.toTwoColour.begin());
    return out;
}

// Maps each pixel through the table under a fixed white and black palette. The drawing's own
// indexes are copied, since they belong to the drawing; the thresholded ones are moved and mapped
// in place.
CTraceImage TwoColourImage(TwoColourIndexes&& source)
{
    CTraceImage out;
    out.width = source.width;
    out.height = source.height;
    out.image.palette = {kWhite, kBlack};
    const auto& table = source.toTwoColour;
    const auto toTwoColour = [&table](uint8_t i) { return table[i]; };
    if (!source.raster.empty()) {
        out.image.indexes.resize(source.raster.size());
        std::transform(source.raster.begin(), source.raster.end(), out.image.indexes.begin(), toTwoColour);
    } else {
        out.image.indexes = std::move(source.own);
        std::transform(out.image.indexes.begin(), out.image.indexes.end(), out.image.indexes.begin(), toTwoColour);
    }
    return out;
}

}  // namespace

CAutotracer::CAutotracer()
{
    params.Load();
}

CAutotracer::CAutotracer(const std::filesystem::path& settingsFile)
{
    params.Load(settingsFile);
}

CAutotracer::~CAutotracer() = default;

// Keeps only the pointer, so the drawing must outlive its use here. The map and result made from
// an earlier source stay until Preprocess and ResetResultDrawing replace them.
void CAutotracer::SetSource(CCadDrawing* drawing)
{
    m_source = drawing;
    UpdatePixelSize();
}

void CAutotracer::UpdatePixelSize()
{
    if (!m_source || m_source->rasterWidth <= 0 || m_source->rasterHeight <= 0)
        return;
    rasterFrame = m_source->rasterFrame;
    m_pixelSize = (rasterFrame.right - rasterFrame.left) / m_source->rasterWidth;
    m_pixelSizeY = (rasterFrame.top - rasterFrame.bottom) / m_source->rasterHeight;
}

// Copies the source by writing it to memory and reading it back, then removes the curves, so the
// result keeps whatever else the stream carries. m_result is replaced only at the end: a step that
// fails leaves the earlier result in place.
bool CAutotracer::ResetResultDrawing()
{
    if (!m_source)
        return false;
    // The copy is made in memory: no file of a fixed name that two running
    // programs would share.
    CMemFile file;
    if (!m_source->WriteToMemFile(file, false))
        return false;
    file.SeekToBegin();
    auto result = std::make_unique<CCadDrawing>();
    result->Attach("", nullptr);
    if (!result->ReadFromMemFile(file, false))
        return false;
    // The stream keeps the image's bytes; the picture is placed here, on the
    // source's frame, sharing the source's page.
    if (m_source->rasterImage) {
        result->rasterFile = m_source->rasterFile;
        result->rasterFrame = m_source->rasterFrame;
        if (!result->LoadRasterOf(*m_source))
            return false;
    }
    result->GetCurves()->RemoveAllCurves();
    result->GetCurves()->RecalcExtents(false);
    m_result = std::move(result);
    UpdatePixelSize();
    return true;
}

std::optional<CTraceImage> CAutotracer::SourceTwoColourImage() const
{
    if (!m_source)
        return std::nullopt;
    std::optional<TwoColourIndexes> source = TwoColourSource(*m_source, threshold);
    if (!source)
        return std::nullopt;
    return TwoColourImage(std::move(*source));
}

bool CAutotracer::PreprocessAll(const CPixelMapThinner::AbortHooks& hooks)
{
    if (!m_source)
        return false;
    return Preprocess(PixelZone{0, 0, m_source->rasterWidth, m_source->rasterHeight}, hooks);
}

// Prepares the map, the picture and the zone for tracing. preprocessed goes false first and turns
// true only once the map is built, so a failed run is not taken for a usable one. The zone may
// reach past the picture; its edges are clamped.
bool CAutotracer::Preprocess(const PixelZone& pixelZone, const CPixelMapThinner::AbortHooks& hooks)
{
    resultState = -1;
    preprocessed = false;
    if (!m_source)
        return false;
    std::optional<TwoColourIndexes> source = TwoColourSource(*m_source, threshold);
    if (!source)
        return false;
    UpdatePixelSize();
    const int32_t w = source->width, h = source->height;
    const PixelZone z{std::clamp(pixelZone.x0, 0, w), std::clamp(pixelZone.y0, 0, h), std::clamp(pixelZone.x1, 0, w),
                      std::clamp(pixelZone.y1, 0, h)};
    const bool borders = enhanceMode == EnhanceMode::Borders || enhanceMode == EnhanceMode::ExternalBorders;
    if (borders && !(erodeOn && erodeSteps != 0)) {
        // Borders alone are found in one pass over the raster's indexes,
        // with no two-colour copy of the picture. The map and the picture
        // it shows keep their blocks from one run to the next.
        CPixelMap::IndexTable dark{};
        for (std::size_t i = 0; i < dark.size(); ++i)
            dark[i] = source->toTwoColour[i] == 1 ? 1 : 0;
        if (!m_map.BordersFromIndexes(w, h, source->Indexes(), dark, z, enhanceMode == EnhanceMode::ExternalBorders))
            return false;
        resultState = static_cast<int32_t>(enhanceMode);
        // The two-colour picture of the map: black (index 1) where it is set.
        m_resultImage.width = w;
        m_resultImage.height = h;
        m_resultImage.image.palette = {kWhite, kBlack};
        m_resultImage.image.indexes.assign(m_map.Data().begin(), m_map.Data().end());
    } else {
        CTraceImage image = TwoColourImage(std::move(*source));
        if (erodeOn && erodeSteps != 0) {
            if (erodeSteps > 0)
                CPixelMap::Erode(image, erodeSteps, z);
            else
                CPixelMap::Dilate(image, -erodeSteps, z);
        }
        switch (enhanceMode) {
        case EnhanceMode::Borders:
        case EnhanceMode::ExternalBorders:
            CPixelMap::Borders(image, z, enhanceMode == EnhanceMode::ExternalBorders);
            resultState = static_cast<int32_t>(enhanceMode);
            break;
        case EnhanceMode::AllMeanLines:
        case EnhanceMode::ClosedMeanLines: {
            CPixelMapThinner thinner;
            bool aborted = false;
            if (!thinner.Skeletonize(image, z, enhanceMode == EnhanceMode::ClosedMeanLines, aborted, hooks))
                return false;
            // An aborted thinning is not a failure: the picture goes on to the map as it stands,
            // and the state reports None instead of the mode asked for.
            resultState = aborted ? static_cast<int32_t>(EnhanceMode::None) : static_cast<int32_t>(enhanceMode);
            break;
        }
        case EnhanceMode::None: resultState = static_cast<int32_t>(EnhanceMode::None); break;
        }
        if (!m_map.FromImage(image))
            return false;
        m_resultImage = std::move(image);
    }
    preprocessed = true;
    const double rows = m_source->rasterHeight;
    zone.left = rasterFrame.left + z.x0 * m_pixelSize;
    zone.right = rasterFrame.left + z.x1 * m_pixelSize;
    zone.bottom = rasterFrame.bottom + (rows - z.y1 - 1) * m_pixelSizeY;
    zone.top = rasterFrame.bottom + (rows - z.y0 - 1) * m_pixelSizeY;
    return true;
}

// Gives the centre of a pixel, hence the halves. Rows count down from the top while y grows
// upward: of 100 rows, row 0 lies 99.5 pixel heights above the frame's bottom.
CPoint2D CAutotracer::PixelToDrawing(PixelPoint p) const
{
    const double h = m_source ? m_source->rasterHeight : 0;
    return CPoint2D(rasterFrame.left + (p.col + 0.5) * m_pixelSize,
                    rasterFrame.bottom + (h - p.row - 1 + 0.5) * m_pixelSizeY);
}

double CAutotracer::TraceTolerance() const
{
    return m_pixelSize * std::trunc(tolerancePixels * 100.0) * 0.01;
}

// --- tracing --------------------------------------------------------------------------------------

int CAutotracer::Trace(int32_t column, int32_t row, bool follow)
{
    // Traces the chain at the given pixel and, with follow, those at pixels queued on the way, and
    // returns the number of entities added. The first fitter that accepts a chain ends its turn,
    // so changing their order changes which shape wins; the polyline must stay last because it has
    // no fit to pass.
    if (!m_result || m_map.IsEmpty())
        return 0;
    CQVKCurves& out = *m_result->GetCurves();
    const int before = out.GetSize();
    const double t = TraceTolerance();
    const double l1 = t * params.LenMinSega1;
    const double l2 = t * params.LenMinSega2;
    // First in, first out: a read position instead of removing from the front.
    CPixelPointArray stack{PixelPoint{column, row}};
    std::size_t head = 0;
    do {
        // p is a copy, so the queue can grow during the call without leaving it dangling. A
        // continue in this loop jumps to the while test and so moves on to the next queued pixel.
        const PixelPoint p = stack[head++];
        CPixelPointArray dense;
        CPixelPointArray corners;
        if (!m_map.FollowContour(p.col, p.row, dense, corners, stack))
            continue;
        // One corner makes no line. With EliminaCorti on and its limit at the default 4, chains of
        // two or three corners are dropped too.
        if (corners.size() < 2 ||
            (params.EliminaCorti && static_cast<double>(corners.size()) < params.EliminaCortiLenPix))
            continue;
        CPointList c;
        CPointList d;
        for (const PixelPoint& q : corners)
            c.AddCopy(PixelToDrawing(q));
        for (const PixelPoint& q : dense)
            d.AddCopy(PixelToDrawing(q));
        if (params.UseCircles && FitCircle(d, t))
            continue;
        if (params.UseArcs && FitArc(d, c, t, maxArcRadius))
            continue;
        if (params.UseEllipses && FitEllipse(d, t))
            continue;
        // The corners are smoothed only after circle, arc and ellipse have refused the chain, and
        // not at all when the tolerance is within the length tolerance.
        CPointList s = t > geometry_tol::kLength ? RemoveSawtooth(c, l1, l2) : c;
        if (params.UseSplines && FitSpline(d, s, t))
            continue;
        if (params.UseSmartPol && FitSmartPolyline(s, t))
            continue;
        AddPolyline(s, t);
    } while (follow && head < stack.size());
    return out.GetSize() - before;
}

// Starts a trace at each inner pixel that is still set when the scan reaches it, and returns the
// entities added. The outermost rows and columns are left out, so a map under 3 pixels either way
// has nothing to scan.
int CAutotracer::TraceAll()
{
    const int32_t w = m_map.Width();
    const int32_t h = m_map.Height();
    if (w < 3 || h < 3)
        return 0;
    // The pixels are visited column by column, each column top down. Tracing
    // only clears and marks pixels and never sets one, so the set pixels of
    // the inner area at the start, gathered in two passes along the rows, are
    // all the scan can meet; each is still checked when its turn comes.
    const uint8_t* data = m_map.Data().data();
    const std::size_t width = static_cast<std::size_t>(w);
    const std::size_t inner = width - 2;
    std::vector<std::size_t> columnStart(width + 1, 0);
    const auto eachSetPixel = [&](auto&& take) {
        for (int32_t r = 1; r < h - 1; ++r) {
            const uint8_t* row = data + static_cast<std::size_t>(r) * width;
            const uint8_t* from = row + 1;
            const uint8_t* const end = row + 1 + inner;
            while (from < end) {
                const auto* hit =
                    static_cast<const uint8_t*>(std::memchr(from, 1, static_cast<std::size_t>(end - from)));
                if (!hit)
                    break;
                take(static_cast<std::size_t>(hit - row), r);
                from = hit + 1;
            }
        }
    };
    // First pass of a counting sort. If column 1 has rows 2 and 5 and column 2 has row 3, the
    // counts 2 and 1 add up to starts 0 and 2 and an end of 3, and rows becomes 2, 5, 3. Each
    // count goes one slot up so that the sums give starts, not ends.
    eachSetPixel([&](std::size_t c, int32_t) { ++columnStart[c + 1]; });
    for (std::size_t c = 1; c <= width; ++c)
        columnStart[c] += columnStart[c - 1];
    std::vector<int32_t> rows(columnStart[width]);
    // Write positions of their own, since columnStart is still needed to bound the scan below. The
    // pass goes down the rows, so each column comes out top down.
    std::vector<std::size_t> next(columnStart.begin(), columnStart.end() - 1);
    eachSetPixel([&](std::size_t c, int32_t r) { rows[next[c]++] = r; });

    int added = 0;
    for (int32_t c = 1; c < w - 1; ++c)
        for (std::size_t k = columnStart[static_cast<std::size_t>(c)]; k < columnStart[static_cast<std::size_t>(c) + 1];
             ++k)
            if (m_map.Get(c, rows[k]) == 1)
                added += Trace(c, rows[k], true);
    return added;
}

// Smooths small steps of the pixel grid in one pass. A corner with one leg shorter than l1 and the
// other shorter than l2 is replaced by a mean that weighs it double; other corners are copied. The
// means use the original corners, so a smoothed point does not influence the next. The end points
// and the number of points stay.
CPointList CAutotracer::RemoveSawtooth(const CPointList& corners, double l1, double l2)
{
    const int n = corners.GetSize();
    if (n <= 2)
        return corners;
    CPointList s;
    s.AddCopy(At(corners, 0));
    for (int i = 0; i + 2 < n; ++i) {
        const CPoint2D& p0 = At(corners, i);
        const CPoint2D& p1 = At(corners, i + 1);
        const CPoint2D& p2 = At(corners, i + 2);
        const double d01 = std::fabs(p1.x - p0.x) + std::fabs(p1.y - p0.y);
        const double d12 = std::fabs(p2.x - p1.x) + std::fabs(p2.y - p1.y);
        // With t 1.5 the default factors give l1 18 and l2 3. The corners (0, 0), (1, 1), (2, 0)
        // have legs of 2 and 2, measured as |dx| + |dy|, so the middle one becomes (1, 0.5).
        if ((d01 < l1 && d12 < l2) || (d01 < l2 && d12 < l1)) {
            CPoint2D m = p1;
            m.x = (p0.x + 2 * p1.x + p2.x) / 4;
            m.y = (p0.y + 2 * p1.y + p2.y) / 4;
            s.AddCopy(m);
        } else {
            s.AddCopy(p1);
        }
    }
    s.AddCopy(At(corners, n - 1));
    return s;
}

// Copies the candidate into a new curve of the result, which must exist. The colour is set after
// the copy, so it holds whatever colour the candidate had.
void CAutotracer::AppendResult(CCurve& candidate)
{
    CCurve* e = m_result->GetCurves()->AddNewCurve(nullptr);
    e->Copy(candidate);
    e->SetColor(kTracedColour);
}

// Straight stretches are merged before arcs are sought, each step under its own switch and factor:
// the default 0.5 halves t. Arcs are limited to radii from two pixels to maxArcRadius.
void CAutotracer::ReduceAsSwitched(CCurve& c, double t)
{
    if (params.ApprossimaLineePol)
        RemoveCollinearVertices(c, t * params.ApprossimaLineePolTollFactor);
    if (params.ApprossimaArchiPol)
        FitArcsInRadiusRange(c, t * params.ApprossimaArchiPolTollFactor, 2 * m_pixelSize, maxArcRadius);
}

// The last resort of Trace: it takes a chain of one point or more and checks no fit. Vertices are
// reduced only if t is above the length tolerance.
void CAutotracer::AddPolyline(const CPointList& s, double t)
{
    if (s.IsEmpty())
        return;
    CCurve c;
    c.BeginPolylineSized(At(s, 0).x, At(s, 0).y, s.GetSize() + 1);
    for (int i = 1; i < s.GetSize(); ++i)
        c.AddPoint(At(s, i).x, At(s, i).y);
    if (t > geometry_tol::kLength) {
        try {
            ReduceAsSwitched(c, t);
        } catch (...) {
            // A failed reduction leaves the polyline as built so far.
        }
    }
    AppendResult(c);
}

// Accepts the candidate if the points from first to last lie within 1.5 times the tolerance of its
// path. It measures from the points to the path only, so a candidate that strays where no point
// lies is not noticed. The range is cut to the list, an empty range passes, and a NaN distance or
// an exception counts as a misfit.
bool CAutotracer::CheckFit(CCurve& candidate, const CPointList& points, double tolerance, int first, int last)
{
    try {
        const double limit = kFitSlack * tolerance;
        for (int i = std::max(first, 0); i <= last && i < points.GetSize(); ++i) {
            const CPoint2D& p = At(points, i);
            if (!(candidate.DistanceToPath(p.x, p.y) <= limit))
                return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool CAutotracer::CheckFitAll(CCurve& candidate, const CPointList& points, double tolerance)
{
    return CheckFit(candidate, points, tolerance, 0, points.GetSize() - 1);
}

// Takes the circle from the bounding box, with a quarter of width plus height as radius: 10 by 12
// gives 5.5. The chain must close to within t and its box be square to within 2t, or no circle is
// built.
bool CAutotracer::FitCircle(const CPointList& d, double t)
{
    const CRect2D b = Box(d);
    const double w = b.right - b.left;
    const double h = b.top - b.bottom;
    if (w + h < 2 * t || std::fabs(w - h) > 2 * t || d.GetSize() < kMinClosedShapePoints ||
        Dist(At(d, d.GetSize() - 1), At(d, 0)) > t)
        return false;
    try {
        CCurve c;
        c.MakeCircle((b.left + b.right) / 2, (b.bottom + b.top) / 2, (w + h) * 0.25);
        if (!CheckFitAll(c, d, t * params.UseCirclesTollFactor))
            return false;
        AppendResult(c);
        return true;
    } catch (...) {
        return false;
    }
}

// Draws an arc through the first, a middle and the last point and tests it against the whole dense
// chain. Points that yield a straight segment are refused, and so is a chain with fewer than three
// corners.
bool CAutotracer::FitArc(const CPointList& d, const CPointList& corners, double t, double maxRadius)
{
    const CRect2D b = Box(d);
    const int n = d.GetSize();
    if ((b.right - b.left) + (b.top - b.bottom) < 2 * t || n < kMinArcPoints || corners.GetSize() < 3)
        return false;
    try {
        CCurve c;
        if (!c.MakeArc3Points(At(d, 0), At(d, (n - 1) / 2), At(d, n - 1)))
            return false;
        CSegment seg;
        if (!c.GetSegment(seg, 0, true) || !seg.arc || seg.radius > maxRadius)
            return false;
        const double tol = t * params.UseArcsTollFactor;
        bool fits = CheckFitAll(c, d, tol);
        // The arc depends on a single middle point, which may be off by a grid step, so others are
        // tried in its place. With 101 points the first try uses index 50, and these use 33, 66,
        // 25 and 75 until one fits.
        for (double k : kArcRetryFractions) {
            if (fits)
                break;
            fits = c.MakeArc3Points(At(d, 0), At(d, static_cast<int>((n - 1) * k)), At(d, n - 1)) &&
                   CheckFitAll(c, d, tol);
        }
        if (!fits)
            return false;
        AppendResult(c);
        return true;
    } catch (...) {
        return false;
    }
}

// Fits an ellipse with its axes along x and y, half the box's width and height long; a tilted one
// is not tried. Bounds on each point's distance settle the clear cases, and the full check is left
// with the doubtful ones.
bool CAutotracer::FitEllipse(const CPointList& d, double t)
{
    const CRect2D b = Box(d);
    const double w = b.right - b.left;
    const double h = b.top - b.bottom;
    if (w + h < 2 * t || d.GetSize() < kMinClosedShapePoints || Dist(At(d, d.GetSize() - 1), At(d, 0)) > t)
        return false;
    try {
        const double cx = (b.left + b.right) / 2, cy = (b.bottom + b.top) / 2;
        const double a = w / 2, e = h / 2;
        // Must equal the limit CheckFit works out, or the shortcut and the full check would judge
        // differently.
        const double limit = kFitSlack * t * params.UseEllipsesTollFactor;
        // The check measures against the flattened ellipse, which lies within
        // its flattening of the true one; away from the limit by more than
        // this margin, the true ellipse decides a point as the flattened one
        // would, and the ellipse need not be flattened at all.
        const double margin = kEllipseFlatteningShare * (a + e) + ModelLengthTolerance() +
                              kEllipseCoordinateShare * (std::fabs(cx) + std::fabs(cy) + a + e);
        bool certain = a > 0.0 && e > 0.0;
        if (certain) {
            const double minor = std::min(a, e);
            // With limit 1.5 and margin 0.1, a lower bound of 1.7 refuses the ellipse at once, an
            // upper bound of 1.3 accepts the point, and an upper bound of 1.45 leaves the decision
            // to the full check.
            for (int i = 0; i < d.GetSize(); ++i) {
                const CPoint2D& p = At(d, i);
                const double u = p.x - cx, v = p.y - cy;
                // At scale s of the ellipse a point lies at least |s - 1| times
                // the smaller half axis from it: clearly beyond the limit, the
                // ellipse is refused.
                if (std::fabs(std::hypot(u / a, v / e) - 1.0) * minor > limit + margin)
                    return false;
                // Any point of the ellipse bounds the distance from above; the
                // nearest is sought from the point's direction.
                if (certain && EllipseDistanceBound(a, e, u, v) + margin > limit)
                    certain = false;
            }
        }
        CCurve c;
        c.MakeEllipse(cx, cy, a, e, 0.0);
        if (!certain && !CheckFitAll(c, d, t * params.UseEllipsesTollFactor))
            return false;
        AppendResult(c);
        return true;
    } catch (...) {
        return false;
    }
}

// Fits one spline through a growing number of points of the dense chain d. The corners s serve
// first to refuse chains with sharp corners, which a spline would round off.
bool CAutotracer::FitSpline(const CPointList& d, const CPointList& s, double t)
{
    const CRect2D b = Box(d);
    const int n = d.GetSize();
    if ((b.right - b.left) + (b.top - b.bottom) < 2 * t || n < kMinSplinePoints || s.GetSize() < 3)
        return false;
    try {
        // A long horizontal leg meeting a long vertical one is a corner, not a curve.
        const double m = params.SplineMaxLen * m_pixelSize;
        for (int i = 0; i + 2 < s.GetSize(); ++i) {
            const CPoint2D& p = At(s, i);
            const CPoint2D& q = At(s, i + 1);
            const CPoint2D& r = At(s, i + 2);
            if ((std::fabs(p.x - q.x) > m && std::fabs(r.y - q.y) > m) ||
                (std::fabs(p.y - q.y) > m && std::fabs(r.x - q.x) > m))
                return false;
        }
        CCurve poly;
        poly.BeginPolylineSized(At(s, 0).x, At(s, 0).y, s.GetSize() + 1);
        for (int i = 1; i < s.GetSize(); ++i)
            poly.AddPoint(At(s, i).x, At(s, i).y);
        RemoveCollinearVertices(poly, m_pixelSize);
        std::vector<CSegment> segs;
        poly.GetSegments(segs, false);
        // Two neighbouring legs of at least a, 20 pixels by default, are refused when the triangle
        // they span is larger than a squared. At a right angle two legs of 30 pixels span 450,
        // over 400, and are refused; two of 25 span 312.5 and pass this test.
        const double a = params.SplineMinLenSegArea * m_pixelSize;
        for (std::size_t i = 0; i < segs.size(); ++i) {
            if (segs[i].Length() > params.SplineMaxSegLen * 100.0)
                return false;
            if (i + 1 < segs.size() && segs[i].Length() >= a && segs[i + 1].Length() >= a) {
                const double area = std::fabs((segs[i].ex - segs[i].sx) * (segs[i + 1].ey - segs[i].sy) -
                                              (segs[i + 1].ex - segs[i].sx) * (segs[i].ey - segs[i].sy)) /
                                    2;
                if (area > a * a)
                    return false;
            }
        }
        const bool closed = Dist(At(d, n - 1), At(d, 0)) <= t;
        // The knots double until the spline fits or their spacing is no more than twice
        // SplineMinStep. With 100 points of an open chain and the default 16, 4 knots lie at 0,
        // 33, 66 and 99, spaced 33.3; 8 knots are spaced 14.3 and are the last try.
        for (int knots = 4;; knots *= 2) {
            const double step = static_cast<double>(n) / (knots - 1);
            CPointList k;
            for (int i = 0; i <= knots - 2; ++i)
                k.AddCopy(At(d, std::min(n - 1, static_cast<int>(i * step))));
            CCurve c;
            bool built = false;
            // A closed spline returns to its first knot by itself, so the end point is added only
            // for an open one.
            if (closed) {
                built = c.MakeClosedSpline(&k);
            } else {
                k.AddCopy(At(d, n - 1));
                built = c.MakeSplineThroughPoints(&k);
            }
            if (built && CheckFitAll(c, d, t * params.UseSplinesTollFactor)) {
                AppendResult(c);
                return true;
            }
            if (!(step > 2 * params.SplineMinStep))
                return false;
        }
    } catch (...) {
        return false;
    }
}

// --- smart polyline -------------------------------------------------------------------------------

bool CAutotracer::FitSmartPolyline(CPointList& s, double t)
{
    // Keeps the long straight segments and fits the stretches between them. longs holds the index
    // where each segment over 30 pixels starts; a chain with fewer than two is refused.
    // FitCornerRun joins each pair of neighbours, and FitFreeRun takes the loose ends of an open
    // chain. The entity grows from run to run, so the runs must come in chain order.
    const int n = s.GetSize();
    const CRect2D b = Box(s);
    if ((b.right - b.left) + (b.top - b.bottom) < 2 * t || n < kMinClosedShapePoints)
        return false;
    try {
        const bool closed = Dist(At(s, n - 1), At(s, 0)) <= t;
        std::vector<int> longs;
        for (int i = 0; i + 1 < n; ++i)
            if (Dist(At(s, i), At(s, i + 1)) > kLongSegmentPixels * m_pixelSize)
                longs.push_back(i);
        if (longs.size() < 2)
            return false;
        CCurve entity;
        if (closed) {
            const CPoint2D p = At(s, longs.front());
            for (std::size_t i = 0; i + 1 < longs.size(); ++i)
                if (!FitCornerRun(entity, s, longs[i], longs[i + 1], t))
                    return false;
            // The chain both starts and ends with a long segment, so the two meet at the closing
            // point and nothing lies between them to fit.
            if (longs.front() == 0 && longs.back() + 1 == n - 1) {
                entity.AddPoint(At(s, n - 1).x, At(s, n - 1).y);
            } else {
                // The last run crosses the closing point, so points from the start are repeated
                // behind the end until the first long segment is there too. With 20 points and
                // first 3, copies of 1 to 4 land at 20 to 23, and the run goes up to 22, the copy
                // of 3.
                const int first = longs.front();
                for (int i = 1; i <= first + 1; ++i)
                    s.AddCopy(At(s, i));
                const bool ok = FitCornerRun(entity, s, longs.back(), s.GetSize() - 2, t);
                // Removed before ok is tested, so that a refused run also leaves s at n points for
                // the polyline that follows.
                while (s.GetSize() > n)
                    s.RemoveLast();
                if (!ok)
                    return false;
            }
            // p is the starting point as it was before a run could move it. A fillet in the last
            // run can end on a shifted tangent point, which leaves a gap to close.
            CPoint2D start;
            CPoint2D end;
            entity.GetEndPoint(0, start);
            entity.GetEndPoint(1, end);
            const double hs = Dist(p, start);
            const double fe = Dist(p, end);
            if (hs > geometry_tol::kLength || fe > geometry_tol::kLength)
                CloseByMovingEnd(entity, hs > fe ? 1 : 0);
        } else {
            if (longs.front() > 0)
                FitFreeRun(entity, s, 0, longs.front(), t);
            for (std::size_t i = 0; i + 1 < longs.size(); ++i)
                if (!FitCornerRun(entity, s, longs[i], longs[i + 1], t))
                    return false;
            const int tail = longs.back() + 1;
            if (IsEmptyEntity(entity))
                entity.BeginPolyline(At(s, longs.back()).x, At(s, longs.back()).y);
            entity.AddPoint(At(s, tail).x, At(s, tail).y);
            if (tail < n - 1)
                FitFreeRun(entity, s, tail, n - 1, t);
        }
        if (params.ApprossimaLineePol)
            RemoveCollinearVertices(entity, t * params.ApprossimaLineePolTollFactor);
        AppendResult(entity);
        return true;
    } catch (...) {
        return false;
    }
}

// Joins the long segment starting at a to the one starting at b, and leaves the entity ending
// where the second begins. It tries a tangent arc in the corner, a spline that follows both
// directions, then a U-turn arc, and settles for a free run. b + 1 must be a valid index, since
// the second segment ends there.
bool CAutotracer::FitCornerRun(CCurve& entity, CPointList& s, int a, int b, double t)
{
    const int n = s.GetSize();
    if (a < 0 || b < 0 || b + 1 >= n || a >= b)
        return false;
    try {
        const CPoint2D savedA1 = At(s, a + 1);
        const CPoint2D savedB = At(s, b);
        auto restore = [&]() {
            AtMut(s, a + 1) = savedA1;
            AtMut(s, b) = savedB;
        };
        if (IsEmptyEntity(entity))
            entity.BeginPolyline(At(s, a).x, At(s, a).y);
        if (b == a + 1) {
            entity.AddPoint(At(s, a + 1).x, At(s, a + 1).y);
            return true;
        }
        if (b == a + 2) {
            entity.AddPoint(At(s, a + 1).x, At(s, a + 1).y);
            entity.AddPoint(At(s, b).x, At(s, b).y);
            return true;
        }
        const CPoint2D sa = At(s, a);
        const CPoint2D sb1 = At(s, b + 1);
        const double lenA = Dist(sa, savedA1);
        const double lenB = Dist(savedB, sb1);
        if (lenA <= geometry_tol::kLength || lenB <= geometry_tol::kLength)
            return false;
        const double ax = (savedA1.x - sa.x) / lenA;
        const double ay = (savedA1.y - sa.y) / lenA;
        const double bx = (sb1.x - savedB.x) / lenB;
        const double by = (sb1.y - savedB.y) / lenB;
        // A test outline S[a], p1, tangent arc to p2, S[b+1] against the run's pixels.
        auto tryFillet = [&](const CPoint2D& p1, const CPoint2D& p2) {
            CCurve test;
            test.BeginPolyline(sa.x, sa.y);
            test.AddPoint(p1.x, p1.y);
            test.AddTangentArc(p2.x, p2.y);
            test.AddPoint(sb1.x, sb1.y);
            return CheckFit(test, s, t, a, b + 1);
        };
        CCurve lineA;
        CCurve lineB;
        lineA.MakeSegment(sa, savedA1, CurveKind::Line);
        lineB.MakeSegment(savedB, sb1, CurveKind::Line);
        CPointList cross;
        GetIntersections(lineA, lineB, cross, IntersectMode::General);
        if (cross.GetSize() == 1) {
            const CPoint2D x = At(cross, 0);
            const double j = Dist(x, savedA1);
            const double dd = Dist(x, savedB);
            // An arc tangent to both lines touches them at equal distances from their crossing, so
            // nearly equal j and dd are averaged. With the crossing at (10, 0), the first segment
            // ending at (8, 0) and the second rising from (10, 2.4), j is 2, dd 2.4 and q 2.2, so
            // the tangent points are (7.8, 0) and (10, 2.2).
            if (std::fabs(j - dd) < t) {
                // Both tangent points at the same distance from the corner.
                const double q = (j + dd) / 2;
                CPoint2D p1 = savedA1;
                CPoint2D p2 = savedB;
                p1.x = x.x - ax * q;
                p1.y = x.y - ay * q;
                p2.x = x.x + bx * q;
                p2.y = x.y + by * q;
                // Written into s before the test, because tryFillet checks the points of s. On
                // success they stay moved: the next run starts at b and so takes off from the
                // tangent point.
                AtMut(s, a + 1) = p1;
                AtMut(s, b) = p2;
                if (tryFillet(p1, p2)) {
                    entity.AddPoint(p1.x, p1.y);
                    entity.AddTangentArc(p2.x, p2.y);
                    return true;
                }
                restore();
            }
            if (params.SmartPolEnableSplineTang) {
                CPointList knots;
                knots.AddCopy(savedA1);
                const int span = b - a - 1;
                // Longer runs get three inner knots, shorter ones a single one. With a 0 and b 12
                // they are points 3, 6 and 9; with b 6 it is point 3.
                if (b - a >= 10) {
                    for (double f : {0.25, 0.5, 0.75})
                        knots.AddCopy(At(s, static_cast<int>(a + 1 + span * f)));
                } else {
                    knots.AddCopy(At(s, static_cast<int>((a + 1 + b) * 0.5)));
                }
                knots.AddCopy(savedB);
                CCurve spline;
                if (spline.MakeSplineWithTangents(&knots, ax * 0.25 * j, ay * 0.25 * j, bx * 0.25 * dd,
                                                  by * 0.25 * dd) &&
                    CheckFit(spline, s, t, a + 1, b)) {
                    ConvertToPolyline(spline);
                    ReduceAsSwitched(spline, t);
                    entity.AddPoint(savedA1.x, savedA1.y);
                    AppendPath(entity, spline);
                    return true;
                }
            }
        }
        // Parallel long segments running back: a U-turn arc.
        const double alphaA = std::atan2(ay, ax);
        // The second direction is turned round, so equal angles mean that the segment runs back
        // beside the first.
        const double alphaB = std::atan2(-by, -bx);
        if (std::fabs(alphaA - alphaB) < kUTurnAngle) {
            // Finds the line on which the half circle begins and ends, half the gap back from the
            // middle point m. With the segments along y 0 and y 10, their near ends level, and m
            // at (20, 5), half is 5, p1 is (15, 5) and p2 (15, 10). The line through them meets
            // the segments' lines at (15, 0) and (15, 10), and an arc of radius 5 from there
            // reaches x 20.
            const double half = Dist(savedB, savedA1) / 2;
            const CPoint2D m = At(s, (a + 1 + b) / 2);
            const CPoint2D p1(m.x + half * std::cos(alphaA + std::numbers::pi),
                              m.y + half * std::sin(alphaA + std::numbers::pi));
            const CPoint2D p2(p1.x + half * std::cos(alphaA + std::numbers::pi / 2),
                              p1.y + half * std::sin(alphaA + std::numbers::pi / 2));
            CCurve across;
            across.MakeSegment(p1, p2, CurveKind::Line);
            CPointList xa;
            CPointList xb;
            GetIntersections(lineA, across, xa, IntersectMode::General);
            GetIntersections(lineB, across, xb, IntersectMode::General);
            if (xa.GetSize() == 1 && xb.GetSize() == 1) {
                const CPoint2D x1 = At(xa, 0);
                const CPoint2D x2 = At(xb, 0);
                AtMut(s, a + 1) = x1;
                AtMut(s, b) = x2;
                if (tryFillet(x1, x2)) {
                    entity.AddPoint(x1.x, x1.y);
                    entity.AddTangentArc(x2.x, x2.y);
                    return true;
                }
            }
        }
        // No shape fitted, so the original points must be back before the free run reads them.
        restore();
        entity.AddPoint(At(s, a + 1).x, At(s, a + 1).y);
        return FitFreeRun(entity, s, a + 1, b, t);
    } catch (...) {
        return false;
    }
}

// Appends the points a to b as a spline, if that is switched on and fits, or else as a reduced
// polyline. An entity that is not empty is expected to end at point a already; an empty one is
// started there. a may equal b.
bool CAutotracer::FitFreeRun(CCurve& entity, CPointList& s, int a, int b, double t)
{
    if (a < 0 || b >= s.GetSize() || a > b)
        return false;
    try {
        if (IsEmptyEntity(entity))
            entity.BeginPolyline(At(s, a).x, At(s, a).y);
        if (params.SmartPolEnableSpline && b - a - 1 > 10) {
            // o doubles from 2 and gives o + 1 knots, ends included. For points 0 to 100 the step
            // is 33 and the knots are 0, 33 and 100; then o 4 gives a step of 19.8 and the knots
            // 0, 19, 39, 59 and 100. With SplineMinStep 16 that is the last try.
            for (int o = 2;; o *= 2) {
                const double step = (b - a - 1) / (o + 1.0);
                CPointList knots;
                knots.AddCopy(At(s, a));
                for (int k = 1; k <= o - 1; ++k)
                    knots.AddCopy(At(s, a + static_cast<int>(k * step)));
                knots.AddCopy(At(s, b));
                CCurve spline;
                if (spline.MakeSplineThroughPoints(&knots) && CheckFit(spline, s, t, a, b)) {
                    ConvertToPolyline(spline);
                    ReduceAsSwitched(spline, t);
                    AppendPath(entity, spline);
                    return true;
                }
                if (!(step > 2 * params.SplineMinStep))
                    break;
            }
        }
        CCurve run;
        run.BeginPolylineSized(At(s, a).x, At(s, a).y, b - a + 1);
        for (int i = a + 1; i <= b; ++i)
            run.AddPoint(At(s, i).x, At(s, i).y);
        if (b > a)
            ReduceAsSwitched(run, t);
        AppendPath(entity, run);
        return true;
    } catch (...) {
        return false;
    }
}
