#include "cam/hotwire/CNesting.h"

#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/KindCollectionOps.h"
#include "core/model/collection/GeosConversion.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/CCadDrawingList.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/styles/CTextStyle.h"
#include "platform/base/Reporter.h"

#include <geos_c.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>

namespace {

constexpr const char* kApplyingNestingText = "Applying nesting......";
// A scale, rotation or distance this small counts as none.
constexpr double kNoChange = 1e-7;
// Grids need at least this many cells each way.
constexpr int32_t kMinGridCells = 50;
// Larger grids are refused (the cell then grows): a byte per cell.
constexpr int64_t kLargestGrid = int64_t{1} << 28;
// Cell-size retries before the block grid gives up.
constexpr int kMaxGridTries = 200;
// The label of a copy sits centred on its region's centroid.
constexpr int32_t kMiddleAlignment = 11;

constexpr double kOrientationAngles[4] = {0.0, kNestAngle90, kNestAngle180, kNestAngle270};

using Ring = std::vector<CPoint2D>;
using Polygon = std::vector<Ring>;  // outer ring first, then its holes

void ReadRing(GEOSContextHandle_t h, const GEOSGeometry* ring, Polygon& out)
{
    const GEOSCoordSequence* seq = ring ? GEOSGeom_getCoordSeq_r(h, ring) : nullptr;
    unsigned size = 0;
    if (!seq || !GEOSCoordSeq_getSize_r(h, seq, &size) || size < 3)
        return;
    // All coordinates in one call: grown outlines hold thousands of points.
    thread_local std::vector<double> xy;
    xy.resize(std::size_t{2} * size);
    if (!GEOSCoordSeq_copyToBuffer_r(h, seq, xy.data(), 0, 0))
        return;
    Ring pts;
    pts.reserve(size);
    for (std::size_t i = 0; i < size; ++i)
        pts.emplace_back(xy[2 * i], xy[2 * i + 1]);
    out.push_back(std::move(pts));
}

// The polygons of the regions of a collection, as GEOS gives them.
void CollectPolygons(CQVKCurves& curves, std::vector<Polygon>& out)
{
    GEOSContextHandle_t h = ThreadGeosContext();
    if (!h)
        return;
    for (int i = 0; i < curves.GetSize(); ++i) {
        CCurve* c = curves.GetAt(i);
        if (c->IsErased() || c->kind != CurveKind::Region)
            continue;
        GeosGeometryPtr g(c->ToGeos());
        if (!g)
            continue;
        const int parts = GEOSGetNumGeometries_r(h, g.get());
        for (int p = 0; p < parts; ++p) {
            const GEOSGeometry* poly = GEOSGetGeometryN_r(h, g.get(), p);
            if (!poly || GEOSGeomTypeId_r(h, poly) != GEOS_POLYGON)
                continue;
            Polygon polygon;
            ReadRing(h, GEOSGetExteriorRing_r(h, poly), polygon);
            if (polygon.empty())
                continue;
            const int holes = GEOSGetNumInteriorRings_r(h, poly);
            for (int k = 0; k < holes; ++k)
                ReadRing(h, GEOSGetInteriorRingN_r(h, poly, k), polygon);
            out.push_back(std::move(polygon));
        }
    }
}

// floor() for the grid's coordinates (far inside the 64-bit range): the same
// value, without the library call that costs more than the rest of a short
// edge's work.
inline double FloorOf(double v)
{
    const auto whole = static_cast<double>(static_cast<int64_t>(v));
    return whole > v ? whole - 1.0 : whole;
}

// Marks every cell that the segment (grid coordinates) passes through.
void MarkSegment(CNestingRaster& r, double u0, double v0, double u1, double v1)
{
    auto ix = static_cast<int64_t>(FloorOf(u0));
    auto iy = static_cast<int64_t>(FloorOf(v0));
    const auto ex = static_cast<int64_t>(FloorOf(u1));
    const auto ey = static_cast<int64_t>(FloorOf(v1));
    const double du = u1 - u0, dv = v1 - v0;
    const int stepX = du > 0 ? 1 : (du < 0 ? -1 : 0);
    const int stepY = dv > 0 ? 1 : (dv < 0 ? -1 : 0);
    const double inf = std::numeric_limits<double>::infinity();
    double tMaxX = stepX > 0   ? (static_cast<double>(ix) + 1.0 - u0) / du
                   : stepX < 0 ? (u0 - static_cast<double>(ix)) / -du
                               : inf;
    double tMaxY = stepY > 0   ? (static_cast<double>(iy) + 1.0 - v0) / dv
                   : stepY < 0 ? (v0 - static_cast<double>(iy)) / -dv
                               : inf;
    const double tDeltaX = stepX != 0 ? 1.0 / std::fabs(du) : inf;
    const double tDeltaY = stepY != 0 ? 1.0 / std::fabs(dv) : inf;
    const int64_t steps = std::llabs(ex - ix) + std::llabs(ey - iy);
    for (int64_t n = 0; n <= steps; ++n) {
        if (ix >= 0 && iy >= 0 && ix < r.columns && iy < r.rows)
            r.cells[static_cast<std::size_t>(iy) * r.columns + static_cast<std::size_t>(ix)] = 1;
        if (tMaxX < tMaxY) {
            ix += stepX;
            tMaxX += tDeltaX;
        } else {
            iy += stepY;
            tMaxY += tDeltaY;
        }
    }
}

// Points of a ring read as one run when their box falls in one cell (the
// fine steps along a grown outline's rounded corners).
constexpr std::size_t kCellRun = 16;

// What the fill reads of one outline point, worked out once for both edges
// that meet there.
struct GridPoint {
    double u = 0.0;  // grid coordinates
    double v = 0.0;
    int64_t column = 0;  // the cell the point lies in
    int64_t row = 0;
    // The rows whose centre line lies strictly below the point: an edge
    // crosses the centre line of exactly the rows between its two ends' counts.
    int32_t rowsBelow = 0;
};

void FillPolygon(CNestingRaster& r, const Polygon& polygon, double cell)
{
    // The centre line of each row, as every crossing test reads it.
    thread_local std::vector<double> centres;
    centres.resize(static_cast<std::size_t>(r.rows));
    for (int32_t y = 0; y < r.rows; ++y)
        centres[static_cast<std::size_t>(y)] = r.origin.y + (y + 0.5) * cell;
    // Grid coordinates are world distances divided by the cell. Where the
    // cell is a power of two, its reciprocal is exact and the product is the
    // quotient to the last bit: the multiplication is used, being much faster.
    const double inverse = 1.0 / cell;
    int exponent = 0;
    const bool exactInverse = std::frexp(cell, &exponent) == 0.5;
    const auto toGrid = [cell, inverse, exactInverse](double d) { return exactInverse ? d * inverse : d / cell; };
    // A point's count of rows below: a guess from its height, held to the
    // centre lines themselves, so that rounding moves no crossing (the guess
    // may come from the reciprocal).
    const auto rowsBelow = [&](double y) {
        double guess = FloorOf((y - r.origin.y) * inverse - 0.5) + 1.0;
        guess = std::min(std::max(guess, 0.0), static_cast<double>(r.rows));
        auto k = static_cast<int32_t>(guess);
        while (k > 0 && !(centres[static_cast<std::size_t>(k) - 1] < y))
            --k;
        while (k < r.rows && centres[static_cast<std::size_t>(k)] < y)
            ++k;
        return k;
    };
    const auto gridPoint = [&](const CPoint2D& p) {
        GridPoint g;
        g.u = toGrid(p.x - r.origin.x);
        g.v = toGrid(p.y - r.origin.y);
        g.column = static_cast<int64_t>(FloorOf(g.u));
        g.row = static_cast<int64_t>(FloorOf(g.v));
        g.rowsBelow = rowsBelow(p.y);
        return g;
    };
    const auto markCell = [&](const GridPoint& g) {
        if (g.column >= 0 && g.row >= 0 && g.column < r.columns && g.row < r.rows)
            r.cells[static_cast<std::size_t>(g.row) * static_cast<std::size_t>(r.columns) +
                    static_cast<std::size_t>(g.column)] = 1;
    };
    thread_local std::vector<std::pair<int32_t, double>> crossings;
    crossings.clear();
    for (const Ring& ring : polygon) {
        const std::size_t n = ring.size();
        if (n == 0)
            continue;
        GridPoint ga = gridPoint(ring[0]);
        for (std::size_t i = 0; i < n;) {
            // A run of points whose box lies in one cell and between the same
            // two centre lines: column, row and rows below only grow with the
            // coordinates, so every point of the run shares them with the
            // box's corners, and each of the run's edges marks that cell and
            // crosses no centre line, as the edges one by one would.
            if (i + kCellRun < n) {
                double x0 = ring[i].x, x1 = x0, y0 = ring[i].y, y1 = y0;
                for (std::size_t k = i + 1; k <= i + kCellRun; ++k) {
                    x0 = std::min(x0, ring[k].x);
                    x1 = std::max(x1, ring[k].x);
                    y0 = std::min(y0, ring[k].y);
                    y1 = std::max(y1, ring[k].y);
                }
                const GridPoint low = gridPoint(CPoint2D(x0, y0));
                const GridPoint high = gridPoint(CPoint2D(x1, y1));
                if (low.column == high.column && low.row == high.row && low.rowsBelow == high.rowsBelow) {
                    markCell(low);
                    i += kCellRun;
                    ga = gridPoint(ring[i]);
                    continue;
                }
            }
            const std::size_t j = i + 1 < n ? i + 1 : 0;
            const GridPoint gb = gridPoint(ring[j]);
            // The crossings of the rows' centre lines, in world coordinates.
            if (ga.rowsBelow != gb.rowsBelow) {
                const CPoint2D& a = ring[i];
                const CPoint2D& b = ring[j];
                for (int32_t y = std::min(ga.rowsBelow, gb.rowsBelow); y < std::max(ga.rowsBelow, gb.rowsBelow); ++y) {
                    const double yc = centres[static_cast<std::size_t>(y)];
                    crossings.emplace_back(y, a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y));
                }
            }
            // The cells the edge passes through; most edges of a grown
            // outline stay in one cell.
            if (ga.column == gb.column && ga.row == gb.row)
                markCell(ga);
            else
                MarkSegment(r, ga.u, ga.v, gb.u, gb.v);
            ga = gb;
            ++i;
        }
    }
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t k = 0; k + 1 < crossings.size();) {
        const int32_t y = crossings[k].first;
        std::size_t end = k;
        while (end < crossings.size() && crossings[end].first == y)
            ++end;
        for (; k + 1 < end; k += 2) {
            const double first = std::ceil((crossings[k].second - r.origin.x) / cell - 0.5);
            const double last = std::floor((crossings[k + 1].second - r.origin.x) / cell - 0.5);
            const auto x0 = static_cast<int32_t>(std::max(0.0, first));
            const auto x1 = static_cast<int32_t>(std::min(static_cast<double>(r.columns - 1), last));
            for (int32_t x = x0; x <= x1; ++x)
                r.cells[static_cast<std::size_t>(y) * r.columns + x] = 1;
        }
        k = end;
    }
}

// Whether each line (row or column) of a copy finds a free run as long as
// its longest in the block's line it would lie on; block holds the longest
// free runs of the block's lines from the copy's first on. Where one of them
// is shorter, the copy fits nowhere along that line of the scan. The line
// that refused last (refusing) is read first.
bool LinesAllow(const int32_t* block, const std::vector<int32_t>& copy, std::size_t& refusing)
{
    const std::size_t count = copy.size();
    for (std::size_t i = refusing; i < count; ++i)
        if (block[i] < copy[i]) {
            refusing = i;
            return false;
        }
    for (std::size_t i = 0; i < refusing && i < count; ++i)
        if (block[i] < copy[i]) {
            refusing = i;
            return false;
        }
    return true;
}

// Over one row's column heights (the cells of the run upwards from it), the
// widest rectangle of each height standing on the row: tallest[w - 1] grows
// to the height of any rectangle w wide. stack is scratch.
void WidestRectangles(const int32_t* heights, int32_t count, std::vector<int32_t>& tallest, std::vector<int32_t>& stack)
{
    stack.clear();
    for (int32_t x = 0; x <= count; ++x) {
        const int32_t h = x < count ? heights[x] : 0;
        while (!stack.empty() && heights[stack.back()] >= h) {
            const int32_t height = heights[stack.back()];
            stack.pop_back();
            const int32_t left = stack.empty() ? 0 : stack.back() + 1;
            if (height > 0 && x > left) {
                int32_t& t = tallest[static_cast<std::size_t>(x - left - 1)];
                t = std::max(t, height);
            }
        }
        stack.push_back(x);
    }
}

// From per-width heights to the tallest rectangle at least w wide.
void TallestFromWidth(std::vector<int32_t>& tallest)
{
    for (std::size_t w = tallest.size(); w-- > 1;)
        tallest[w - 1] = std::max(tallest[w - 1], tallest[w]);
}

// The corners of the staircase of the raster's solid rectangles.
void SolidCorners(CNestingRaster& r)
{
    r.solidCorners.clear();
    if (r.columns <= 0 || r.rows <= 0)
        return;
    std::vector<int32_t> heights(static_cast<std::size_t>(r.columns), 0), tallest(heights.size(), 0), stack;
    for (int32_t y = r.rows - 1; y >= 0; --y) {
        for (int32_t x = 0; x < r.columns; ++x)
            heights[static_cast<std::size_t>(x)] = r.At(x, y) ? heights[static_cast<std::size_t>(x)] + 1 : 0;
        WidestRectangles(heights.data(), r.columns, tallest, stack);
    }
    TallestFromWidth(tallest);
    // A corner where the height falls: the widest rectangle of that height.
    for (int32_t w = 1; w <= r.columns; ++w) {
        const int32_t h = tallest[static_cast<std::size_t>(w - 1)];
        if (h > 0 && (w == r.columns || tallest[static_cast<std::size_t>(w)] < h))
            r.solidCorners.emplace_back(w, h);
    }
}

// The runs packed by row and by column, the occupied count and the longest runs.
void PackRuns(CNestingRaster& r)
{
    r.rowRuns.clear();
    r.rowStart.assign(1, 0);
    r.occupied = 0;
    r.widestRow = r.widestRun = 0;
    r.rowLongest.assign(static_cast<std::size_t>(r.rows), 0);
    r.columnLongest.assign(static_cast<std::size_t>(r.columns), 0);
    for (int32_t y = 0; y < r.rows; ++y) {
        for (const auto& run : r.runs[static_cast<std::size_t>(y)]) {
            r.rowRuns.push_back(run);
            const int32_t length = run.second - run.first + 1;
            r.occupied += length;
            int32_t& longest = r.rowLongest[static_cast<std::size_t>(y)];
            longest = std::max(longest, length);
            if (length > r.widestRun) {
                r.widestRun = length;
                r.widestRow = y;
            }
        }
        r.rowStart.push_back(static_cast<int32_t>(r.rowRuns.size()));
    }
    r.colRuns.clear();
    r.colStart.assign(1, 0);
    r.tallestColumn = r.tallestRun = 0;
    for (int32_t x = 0; x < r.columns; ++x) {
        for (int32_t y = 0; y < r.rows;) {
            if (!r.At(x, y)) {
                ++y;
                continue;
            }
            const int32_t first = y;
            while (y < r.rows && r.At(x, y))
                ++y;
            r.colRuns.emplace_back(first, y - 1);
            int32_t& longest = r.columnLongest[static_cast<std::size_t>(x)];
            longest = std::max(longest, y - first);
            if (y - first > r.tallestRun) {
                r.tallestRun = y - first;
                r.tallestColumn = x;
            }
        }
        r.colStart.push_back(static_cast<int32_t>(r.colRuns.size()));
    }
}

void ListOccupied(CNestingRaster& r)
{
    r.runs.assign(static_cast<std::size_t>(r.rows), {});
    for (int32_t y = 0; y < r.rows; ++y)
        for (int32_t x = 0; x < r.columns;) {
            if (!r.At(x, y)) {
                ++x;
                continue;
            }
            const int32_t first = x;
            while (x < r.columns && r.At(x, y))
                ++x;
            r.runs[static_cast<std::size_t>(y)].emplace_back(first, x - 1);
        }
    PackRuns(r);
    SolidCorners(r);
}

}  // namespace

CNestingRaster RasteriseRings(const NestingPolygons& polygons, double cell, const CPoint2D& centre, double angle)
{
    CNestingRaster r;
    if (!(cell > 0.0))
        return r;
    // The turned outlines go into a buffer kept by the thread: grown outlines
    // hold thousands of points, and a fresh copy per turn costs more than the
    // turn itself.
    thread_local NestingPolygons turnedCopy;
    const bool turn = std::fabs(angle) > kNoChange;
    if (turn) {
        turnedCopy.resize(polygons.size());
        const double c = std::cos(angle), s = std::sin(angle);
        for (std::size_t i = 0; i < polygons.size(); ++i) {
            turnedCopy[i].resize(polygons[i].size());
            for (std::size_t j = 0; j < polygons[i].size(); ++j) {
                const Ring& ring = polygons[i][j];
                Ring& out = turnedCopy[i][j];
                out.resize(ring.size());
                for (std::size_t k = 0; k < ring.size(); ++k) {
                    const double dx = ring[k].x - centre.x, dy = ring[k].y - centre.y;
                    out[k] = CPoint2D(centre.x + dx * c - dy * s, centre.y + dx * s + dy * c);
                }
            }
        }
    }
    const NestingPolygons& turned = turn ? turnedCopy : polygons;
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (const Polygon& polygon : turned)
        for (const Ring& ring : polygon)
            for (const CPoint2D& p : ring) {
                x0 = std::min(x0, p.x);
                y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x);
                y1 = std::max(y1, p.y);
            }
    if (!(x1 >= x0 && y1 >= y0) || !std::isfinite(x1 - x0) || !std::isfinite(y1 - y0))
        return r;
    const double columns = std::floor((x1 - x0) / cell) + 1.0;
    const double rows = std::floor((y1 - y0) / cell) + 1.0;
    if (columns * rows > static_cast<double>(kLargestGrid))
        return r;
    r.columns = static_cast<int32_t>(columns);
    r.rows = static_cast<int32_t>(rows);
    // Centred on the extents, as a fit of the extents onto the cells.
    r.origin = CPoint2D(x0 + ((x1 - x0) - columns * cell) / 2, y0 + ((y1 - y0) - rows * cell) / 2);
    r.cells.assign(static_cast<std::size_t>(r.columns) * static_cast<std::size_t>(r.rows), 0);
    for (const Polygon& polygon : turned)
        FillPolygon(r, polygon, cell);
    ListOccupied(r);
    return r;
}

void CNestingRaster::DropCellLists()
{
    // Swapped with empty ones: clear() would keep the memory.
    std::vector<uint8_t>().swap(cells);
    std::vector<std::vector<std::pair<int32_t, int32_t>>>().swap(runs);
}

// --- one copy ---------------------------------------------------------------------------------

CNestingPart::CNestingPart() : m_entities(std::make_unique<CQVKCurves>()) {}
CNestingPart::~CNestingPart() = default;

bool CNestingPart::Init(const CQVKCurves& part, double rotation, double scale, const std::string& name, double offset)
{
    m_entities->RemoveAllCurves();
    m_entities->AppendCurves(part, false, nullptr, false);
    if (m_entities->GetSize() == 0)
        return false;
    m_entities->RecalcExtents(false);
    if (std::fabs(scale - 1.0) > kNoChange) {
        m_entities->ScaleAll(m_entities->GetExtentsRect().Center(), scale);
        m_entities->RecalcExtents(false);
    }
    if (std::fabs(rotation) > kNoChange) {
        m_entities->RotateAll(m_entities->GetExtentsRect().Center(), rotation);
        m_entities->RecalcExtents(false);
    }
    const CRect2D box = m_entities->GetExtentsRect();
    area = box.Width() * (box.top - box.bottom);
    if (!name.empty()) {
        if (m_entities->GetSize() == 1)
            m_entities->GetAt(0)->name = name;
        else
            for (int i = 0; i < m_entities->GetSize(); ++i)
                m_entities->GetAt(i)->name = name + "-" + std::to_string(i + 1);
    }
    offsetDistance = offset;
    m_entities->MoveAll(offset - box.left, offset - box.bottom);
    m_entities->RecalcExtents(false);
    m_centre = m_entities->GetExtentsRect().Center();
    return true;
}

bool CNestingPart::BuildRasters(const std::array<bool, 4>& enabled, double cell, double* outlineSeconds,
                                CQVKCurves* scratch)
{
    auto rasters = std::make_shared<std::array<CNestingRaster, 4>>();
    m_rasters = rasters;
    const auto start = std::chrono::steady_clock::now();
    // The grown regions' outlines, made once for all orientations.
    NestingPolygons polygons;
    if (offsetDistance > kNoChange) {
        std::unique_ptr<CQVKCurves> own;
        if (!scratch)
            scratch = (own = std::make_unique<CQVKCurves>()).get();
        CQVKCurves& grown = *scratch;
        grown.RemoveAllCurves();
        for (int i = 0; i < m_entities->GetSize(); ++i) {
            CCurve* c = m_entities->GetAt(i);
            if (!c->IsErased() && c->kind == CurveKind::Region)
                c->OffsetRegion(grown, offsetDistance);
        }
        CollectPolygons(grown, polygons);
    } else {
        // No space between parts: the regions themselves.
        CollectPolygons(*m_entities, polygons);
    }
    if (outlineSeconds)
        *outlineSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (polygons.empty())
        return false;
    (*rasters)[0] = RasteriseRings(polygons, cell, m_centre, kOrientationAngles[0]);
    const bool usable = !(*rasters)[0].Empty() && (*rasters)[0].occupied > 0;
    for (int k = 1; k < 4; ++k)
        if (enabled[static_cast<std::size_t>(k)] && usable)
            (*rasters)[static_cast<std::size_t>(k)] = RasteriseRings(polygons, cell, m_centre, kOrientationAngles[k]);
    for (CNestingRaster& r : *rasters)
        r.DropCellLists();
    return usable;
}

const CNestingRaster& CNestingPart::Raster(int orientation) const
{
    static const CNestingRaster none;
    return m_rasters ? (*m_rasters)[static_cast<std::size_t>(orientation)] : none;
}

void CNestingPart::FreeRasters()
{
    m_rasters.reset();
}

// --- the parts' rasters, made ahead on worker threads -----------------------------------------

// Makes the rasters of the first copy of each part, in the order the placing
// first tries them, on worker threads that run at most a window ahead of it
// (a part's rasters are held from when they are made until its last copy is
// placed: the window keeps what waits small). Each worker reads the path
// library's and the model's tolerances of the thread that started the
// nesting, from records of its own, and makes its grown regions in a
// collection of its own. A part's rasters depend on nothing but the part and
// the cell size, so the placing reads the same rasters as when they were made
// one after the other on its own thread.
class CNesting::RasterMaker {
public:
    struct Made {
        CNestingPart* part = nullptr;
        bool usable = false;
        double outlineSeconds = 0.0;
        double seconds = 0.0;
    };

    RasterMaker(std::vector<CNestingPart*> parts, const std::array<bool, 4>& enabled, double cell, int threads)
        : m_parts(std::move(parts)), m_made(m_parts.size()), m_done(m_parts.size(), 0), m_failures(m_parts.size()),
          m_enabled(enabled), m_cell(cell), m_pathTolerances(*g_path_tol_active),
          m_lengthTolerance(ThreadLengthToleranceValue())
    {
        const int count = std::min<int>(threads, static_cast<int>(m_parts.size()));
        m_window = std::max<std::size_t>(kMadeAheadPerThread * static_cast<std::size_t>(count), 1);
        for (int t = 0; t < count; ++t)
            m_workers.emplace_back([this] { Work(); });
    }

    ~RasterMaker()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_workers)
            t.join();
    }

    RasterMaker(const RasterMaker&) = delete;
    RasterMaker& operator=(const RasterMaker&) = delete;

    // The k-th part's rasters, waited for; an exception of the worker that
    // made them is thrown here.
    Made Take(std::size_t k)
    {
        std::unique_lock lock(m_mutex);
        if (k + 1 > m_taken) {
            m_taken = k + 1;
            m_wake.notify_all();
        }
        m_ready.wait(lock, [&] { return m_done[k] != 0; });
        if (m_failures[k])
            std::rethrow_exception(m_failures[k]);
        return m_made[k];
    }

private:
    // Parts made ahead of the placing per worker.
    static constexpr std::size_t kMadeAheadPerThread = 8;

    void Work()
    {
        PathThreadTolerances pathTolerances(m_pathTolerances);
        ThreadLengthTolerance lengthTolerance(m_lengthTolerance);
        CQVKCurves scratch;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stop || m_next >= m_parts.size() || m_next < m_taken + m_window; });
            if (m_stop || m_next >= m_parts.size())
                return;
            const std::size_t k = m_next++;
            lock.unlock();
            Made made;
            made.part = m_parts[k];
            std::exception_ptr failure;
            const auto start = std::chrono::steady_clock::now();
            try {
                made.usable = m_parts[k]->BuildRasters(m_enabled, m_cell, &made.outlineSeconds, &scratch);
            } catch (...) {
                failure = std::current_exception();
            }
            made.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            lock.lock();
            m_made[k] = made;
            m_failures[k] = failure;
            m_done[k] = 1;
            m_ready.notify_all();
        }
    }

    std::vector<CNestingPart*> m_parts;
    std::vector<Made> m_made;
    std::vector<uint8_t> m_done;
    std::vector<std::exception_ptr> m_failures;
    const std::array<bool, 4> m_enabled;
    const double m_cell;
    const PathTolerances m_pathTolerances;
    const double m_lengthTolerance;
    std::size_t m_window = 1;
    std::mutex m_mutex;
    std::condition_variable m_wake;   // workers: more may be made, or stop
    std::condition_variable m_ready;  // the placing: a part was made
    std::size_t m_next = 0;           // the next part a worker takes
    std::size_t m_taken = 0;          // parts the placing has asked for
    bool m_stop = false;
    std::vector<std::thread> m_workers;
};

// --- the nesting ------------------------------------------------------------------------------

CNesting::CNesting(double minimumSpace, double blockWidth, double blockHeight)
    : m_space(minimumSpace), m_width(blockWidth), m_height(blockHeight)
{
}

CNesting::~CNesting() = default;

bool CNesting::AddPart(const CQVKCurves& part, double rotation, double scale, int copies, const std::string& partName)
{
    for (int k = 0; k < copies; ++k) {
        auto copy = std::make_unique<CNestingPart>();
        if (!copy->Init(part, rotation, scale, partName, m_space * 0.5))
            return false;
        copy->partName = partName;
        copy->copyNumber = k + 1;
        copy->group = m_groups;
        m_parts.push_back(std::move(copy));
    }
    ++m_groups;
    return true;
}

void CNesting::SortByArea()
{
    // Gap exchanges that never swap equal areas, so equal copies keep their order.
    const auto count = static_cast<int>(m_parts.size());
    int gap = count / 2;
    while (gap > 0) {
        bool exchanged = true;
        while (exchanged) {
            exchanged = false;
            for (int i = 0; i < count - gap; ++i)
                if (m_parts[static_cast<std::size_t>(i)]->area < m_parts[static_cast<std::size_t>(i + gap)]->area) {
                    std::swap(m_parts[static_cast<std::size_t>(i)], m_parts[static_cast<std::size_t>(i + gap)]);
                    exchanged = true;
                }
        }
        if (gap < 2)
            break;
        gap /= 2;
    }
}

bool CNesting::SetupBlockGrid()
{
    double n = 25000;
    switch (precision) {
    case 0: n = 250000; break;
    case 1: n = 500000; break;
    case 2: n = 1000000; break;
    case 3: n = 2000000; break;
    default: break;
    }
    if (!(m_width > 0.0) || !(m_height > 0.0) || !std::isfinite(m_width * m_height))
        return false;
    double c = std::sqrt(m_width * m_height / n);
    if (!(c > 1.0))
        c = 1.0;
    for (int tries = 0; tries < kMaxGridTries; ++tries) {
        const double columns = std::floor(m_width / c) + 1.0;
        const double rows = std::floor(m_height / c) + 1.0;
        if (columns < kMinGridCells || rows < kMinGridCells) {
            c *= 0.8;
            continue;
        }
        if (columns * rows > static_cast<double>(kLargestGrid)) {
            c *= 1.5;
            continue;
        }
        m_cell = c;
        m_columns = static_cast<int32_t>(columns);
        m_rows = static_cast<int32_t>(rows);
        m_blockOrigin = CPoint2D((m_width - columns * c) / 2, (m_height - rows * c) / 2);
        m_block.assign(static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows), 0);
        m_freeRight.assign(m_block.size(), 0);
        m_freeUp.assign(m_block.size(), 0);
        m_takenRight.assign(m_block.size(), 0);
        m_takenUp.assign(m_block.size(), 0);
        m_rowLongest.assign(static_cast<std::size_t>(m_rows), 0);
        m_columnLongest.assign(static_cast<std::size_t>(m_columns), 0);
        ClearBlockGrid();
        return true;
    }
    return false;
}

void CNesting::ClearBlockGrid()
{
    std::fill(m_block.begin(), m_block.end(), 0);
    if (!m_block.empty() && m_columns > 0) {
        // The grid is centred on the block and reaches past its edges: the edge
        // cells count as taken, so that a copy's grown outline stays inside and
        // the parts keep half the minimum space from the block's edges.
        const std::size_t columns = static_cast<std::size_t>(m_columns), last = m_block.size() - columns;
        for (std::size_t x = 0; m_blockOrigin.y < 0 && x < columns; ++x)
            m_block[x] = m_block[last + x] = 1;
        for (std::size_t at = 0; m_blockOrigin.x < 0 && at < m_block.size(); at += columns)
            m_block[at] = m_block[at + columns - 1] = 1;
    }
    m_freeCells = static_cast<int64_t>(std::count(m_block.begin(), m_block.end(), 0));
    m_tallestAt = -1;
    m_lastRefused = false;
    for (int32_t y = 0; y < m_rows; ++y)
        UpdateFreeRuns(y);
    for (int32_t x = 0; x < m_columns; ++x)
        UpdateFreeUp(x);
    UpdateLongest();
}

void CNesting::UpdateLongest()
{
    m_longestRow = m_rowLongest.empty() ? 0 : *std::max_element(m_rowLongest.begin(), m_rowLongest.end());
    m_longestColumn = m_columnLongest.empty() ? 0 : *std::max_element(m_columnLongest.begin(), m_columnLongest.end());
}

void CNesting::UpdateFreeRuns(int32_t row)
{
    const std::size_t base = static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns);
    int32_t free = 0, taken = 0, longest = 0;
    for (int32_t x = m_columns - 1; x >= 0; --x) {
        const bool occupied = m_block[base + x] != 0;
        free = occupied ? 0 : free + 1;
        taken = occupied ? taken + 1 : 0;
        m_freeRight[base + x] = free;
        m_takenRight[base + x] = taken;
        longest = std::max(longest, free);
    }
    m_rowLongest[static_cast<std::size_t>(row)] = longest;
}

void CNesting::UpdateFreeUp(int32_t column)
{
    const auto columns = static_cast<std::size_t>(m_columns);
    int32_t free = 0, taken = 0, longest = 0;
    for (int32_t y = m_rows - 1; y >= 0; --y) {
        const std::size_t at = static_cast<std::size_t>(y) * columns + static_cast<std::size_t>(column);
        const bool occupied = m_block[at] != 0;
        free = occupied ? 0 : free + 1;
        taken = occupied ? taken + 1 : 0;
        m_freeUp[at] = free;
        m_takenUp[at] = taken;
        longest = std::max(longest, free);
    }
    m_columnLongest[static_cast<std::size_t>(column)] = longest;
}

bool CNesting::FreeRectanglesAllow(const CNestingRaster& r)
{
    const auto holds = [&] {
        for (const auto& [w, h] : r.solidCorners)
            if (w > m_columns || m_tallestFree[static_cast<std::size_t>(w - 1)] < h)
                return false;
        return true;
    };
    if (m_tallestAt >= 0) {
        // An old table refuses soundly; one that allows is remade only when
        // placements made it old and the copies have begun to find no place.
        if (!holds()) {
            ++counters.rectangleRefusals;
            return false;
        }
        if (m_tallestAt == m_placements || !m_lastRefused)
            return true;
    }
    // The free runs upwards of each row are the heights of its columns.
    m_tallestFree.assign(static_cast<std::size_t>(m_columns), 0);
    std::vector<int32_t> stack;
    for (int32_t y = 0; y < m_rows; ++y)
        WidestRectangles(&m_freeUp[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_columns)], m_columns,
                         m_tallestFree, stack);
    TallestFromWidth(m_tallestFree);
    m_tallestAt = m_placements;
    ++counters.rectangleTables;
    if (holds())
        return true;
    ++counters.rectangleRefusals;
    return false;
}

bool CNesting::FitsAt(const CNestingRaster& r, int32_t x, int32_t y)
{
    ++counters.fitTests;
    if (x + r.columns > m_columns || y + r.rows > m_rows)
        return false;
    for (int32_t dy = 0; dy < r.rows; ++dy) {
        const std::size_t base = static_cast<std::size_t>(y + dy) * m_columns + x;
        for (int32_t i = r.rowStart[static_cast<std::size_t>(dy)]; i < r.rowStart[static_cast<std::size_t>(dy) + 1];
             ++i) {
            const auto [first, last] = r.rowRuns[static_cast<std::size_t>(i)];
            if (fitMethod == FitMethod::Cells) {
                for (int32_t cx = first; cx <= last; ++cx) {
                    ++counters.cellReads;
                    if (m_block[base + cx])
                        return false;
                }
                continue;
            }
            ++counters.cellReads;
            if (m_freeRight[base + first] <= last - first)
                return false;
        }
    }
    return true;
}

void CNesting::Stamp(const CNestingRaster& r, int32_t x, int32_t y)
{
    for (int32_t dy = 0; dy < r.rows; ++dy) {
        const std::size_t base = static_cast<std::size_t>(y + dy) * m_columns + x;
        const int32_t begin = r.rowStart[static_cast<std::size_t>(dy)],
                      end = r.rowStart[static_cast<std::size_t>(dy) + 1];
        for (int32_t i = begin; i < end; ++i)
            for (int32_t cx = r.rowRuns[static_cast<std::size_t>(i)].first;
                 cx <= r.rowRuns[static_cast<std::size_t>(i)].second; ++cx) {
                m_freeCells -= m_block[base + cx] ? 0 : 1;
                m_block[base + cx] = 1;
            }
        if (begin < end)
            UpdateFreeRuns(y + dy);
    }
    for (int32_t dx = 0; dx < r.columns; ++dx)
        if (r.colStart[static_cast<std::size_t>(dx)] < r.colStart[static_cast<std::size_t>(dx) + 1])
            UpdateFreeUp(x + dx);
    UpdateLongest();
}

int64_t CNesting::Rank(int32_t x, int32_t y) const
{
    const int64_t columns = m_columns, rows = m_rows;
    switch (disposition) {
    case NestingDisposition::Bottom: return y * columns + x;
    case NestingDisposition::Left: return x * rows + y;
    case NestingDisposition::Top: return (rows - 1 - y) * columns + x;
    case NestingDisposition::Right: return (columns - 1 - x) * rows + y;
    }
    return y * columns + x;
}

int64_t CNesting::FirstFitRows(const CNestingRaster& r, int32_t xLimit, int32_t yLimit, int64_t limit)
{
    const bool upwards = disposition == NestingDisposition::Bottom;
    const auto columns = static_cast<std::size_t>(m_columns);
    int32_t startRow = 0;  // the row that refused last: it is read first
    std::size_t refusingRow = 0;
    for (int32_t step = 0; step < yLimit; ++step) {
        const int32_t y = upwards ? step : yLimit - 1 - step;
        const int64_t base = Rank(0, y);
        if (base >= limit)
            break;
        if (m_rowLongest[static_cast<std::size_t>(y + r.widestRow)] < r.widestRun ||
            !LinesAllow(m_rowLongest.data() + y, r.rowLongest, refusingRow))
            continue;
        const auto xMax = static_cast<int32_t>(std::min<int64_t>(xLimit, limit - base));
        int32_t x = 0;
        while (x < xMax) {
            ++counters.fitTests;
            int32_t next = -1;
            for (int32_t n = 0; n < r.rows && next < 0; ++n) {
                const int32_t dy = (startRow + n) % r.rows;
                const std::size_t row = static_cast<std::size_t>(y + dy) * columns + static_cast<std::size_t>(x);
                for (int32_t i = r.rowStart[static_cast<std::size_t>(dy)];
                     i < r.rowStart[static_cast<std::size_t>(dy) + 1]; ++i) {
                    const auto [first, last] = r.rowRuns[static_cast<std::size_t>(i)];
                    ++counters.cellReads;
                    const int32_t free = m_freeRight[row + static_cast<std::size_t>(first)];
                    if (free <= last - first) {
                        // The occupied cell that ends this free run stays
                        // under the run for every place up to x + free, and
                        // the rest of its occupied run takes the run's first
                        // cell after that.
                        next = x + free + m_takenRight[row + static_cast<std::size_t>(first + free)];
                        startRow = dy;
                        break;
                    }
                }
            }
            if (next < 0)
                return base + x;
            x = next;
        }
    }
    return limit;
}

int64_t CNesting::FirstFitColumns(const CNestingRaster& r, int32_t xLimit, int32_t yLimit, int64_t limit)
{
    const bool rightwards = disposition == NestingDisposition::Left;
    const auto columns = static_cast<std::size_t>(m_columns);
    int32_t startColumn = 0;
    std::size_t refusingColumn = 0;
    for (int32_t step = 0; step < xLimit; ++step) {
        const int32_t x = rightwards ? step : xLimit - 1 - step;
        const int64_t base = Rank(x, 0);
        if (base >= limit)
            break;
        if (m_columnLongest[static_cast<std::size_t>(x + r.tallestColumn)] < r.tallestRun ||
            !LinesAllow(m_columnLongest.data() + x, r.columnLongest, refusingColumn))
            continue;
        const auto yMax = static_cast<int32_t>(std::min<int64_t>(yLimit, limit - base));
        int32_t y = 0;
        while (y < yMax) {
            ++counters.fitTests;
            int32_t next = -1;
            for (int32_t n = 0; n < r.columns && next < 0; ++n) {
                const int32_t dx = (startColumn + n) % r.columns;
                for (int32_t i = r.colStart[static_cast<std::size_t>(dx)];
                     i < r.colStart[static_cast<std::size_t>(dx) + 1]; ++i) {
                    const auto [first, last] = r.colRuns[static_cast<std::size_t>(i)];
                    ++counters.cellReads;
                    const std::size_t at =
                        static_cast<std::size_t>(y + first) * columns + static_cast<std::size_t>(x + dx);
                    const int32_t free = m_freeUp[at];
                    if (free <= last - first) {
                        next = y + free + m_takenUp[at + static_cast<std::size_t>(free) * columns];
                        startColumn = dx;
                        break;
                    }
                }
            }
            if (next < 0)
                return base + y;
            y = next;
        }
    }
    return limit;
}

CNesting::Place CNesting::ScanEveryPlace(const CNestingPart& part, const std::array<bool, 4>& enabled, int32_t xEnd,
                                         int32_t yEnd)
{
    Place place;
    const auto tryAt = [&](int32_t x, int32_t y) {
        for (int k = 0; k < 4; ++k) {
            const CNestingRaster& r = part.Raster(k);
            if (!enabled[static_cast<std::size_t>(k)] || r.Empty() || !FitsAt(r, x, y))
                continue;
            place = Place{x, y, k};
            return true;
        }
        return false;
    };
    bool done = false;
    switch (disposition) {
    case NestingDisposition::Bottom:
        for (int32_t y = 0; y < yEnd && !done; ++y)
            for (int32_t x = 0; x < xEnd && !done; ++x)
                done = tryAt(x, y);
        break;
    case NestingDisposition::Left:
        for (int32_t x = 0; x < xEnd && !done; ++x)
            for (int32_t y = 0; y < yEnd && !done; ++y)
                done = tryAt(x, y);
        break;
    case NestingDisposition::Top:
        for (int32_t y = yEnd - 1; y >= 0 && !done; --y)
            for (int32_t x = 0; x < xEnd && !done; ++x)
                done = tryAt(x, y);
        break;
    case NestingDisposition::Right:
        for (int32_t x = xEnd - 1; x >= 0 && !done; --x)
            for (int32_t y = 0; y < yEnd && !done; ++y)
                done = tryAt(x, y);
        break;
    }
    return place;
}

CNesting::Place CNesting::ScanRuns(const CNestingPart& part, const std::array<bool, 4>& enabled, int32_t xEnd,
                                   int32_t yEnd)
{
    const bool byRows = disposition == NestingDisposition::Bottom || disposition == NestingDisposition::Top;
    const int64_t none = std::numeric_limits<int64_t>::max();
    // Refusals that hold wherever the copy is put: too few free cells, or no
    // free run of the block as long as the copy's longest.
    const int32_t longestRow = m_longestRow, longestColumn = m_longestColumn;
    int64_t best = none;
    int bestOrientation = -1;
    // Orientations in order, a later one taking a place only when it comes
    // strictly earlier in the scan: at one place the lowest orientation wins.
    for (int k = 0; k < 4; ++k) {
        const CNestingRaster& r = part.Raster(k);
        if (!enabled[static_cast<std::size_t>(k)] || r.Empty())
            continue;
        const int32_t xLimit = std::min(xEnd, m_columns - r.columns + 1);
        const int32_t yLimit = std::min(yEnd, m_rows - r.rows + 1);
        if (xLimit <= 0 || yLimit <= 0 || r.occupied > m_freeCells || r.widestRun > longestRow ||
            r.tallestRun > longestColumn || !FreeRectanglesAllow(r))
            continue;
        const int64_t rank = byRows ? FirstFitRows(r, xLimit, yLimit, best) : FirstFitColumns(r, xLimit, yLimit, best);
        if (rank < best) {
            best = rank;
            bestOrientation = k;
        }
    }
    Place place;
    if (bestOrientation < 0)
        return place;
    const int64_t columns = m_columns, rows = m_rows;
    switch (disposition) {
    case NestingDisposition::Bottom: place = Place{int32_t(best % columns), int32_t(best / columns), 0}; break;
    case NestingDisposition::Left: place = Place{int32_t(best / rows), int32_t(best % rows), 0}; break;
    case NestingDisposition::Top: place = Place{int32_t(best % columns), int32_t(rows - 1 - best / columns), 0}; break;
    case NestingDisposition::Right: place = Place{int32_t(columns - 1 - best / rows), int32_t(best % rows), 0}; break;
    }
    place.orientation = bestOrientation;
    return place;
}

bool CNesting::ObtainRasters(std::size_t index, const std::array<bool, 4>& enabled)
{
    CNestingPart& part = *m_parts[index];
    const auto group = static_cast<std::size_t>(part.group);
    if (m_groupUsable[group] < 0 && m_maker) {
        const RasterMaker::Made made = m_maker->Take(m_groupMade[group]);
        counters.outlineSeconds += made.outlineSeconds;
        counters.gridSeconds += made.seconds;
        m_groupUsable[group] = made.usable ? 1 : 0;
        m_groupRasters[group] = made.part->SharedRasters();
        if (made.part != &part)
            part.UseRasters(m_groupRasters[group]);
    } else if (m_groupUsable[group] < 0) {
        const auto start = std::chrono::steady_clock::now();
        if (!m_grown)
            m_grown = std::make_unique<CQVKCurves>();
        m_groupUsable[group] = part.BuildRasters(enabled, m_cell, &counters.outlineSeconds, m_grown.get()) ? 1 : 0;
        counters.gridSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        m_groupRasters[group] = part.SharedRasters();
    } else if (!part.HasRasters()) {
        part.UseRasters(m_groupRasters[group]);
    }
    return m_groupUsable[group] != 0;
}

int CNesting::Run()
{
    const long long total = static_cast<long long>(m_parts.size()) + 1;
    GetReporter().BeginProgress(kApplyingNestingText);
    SortByArea();
    m_blockCount = 0;
    for (auto& p : m_parts) {
        p->placed = 0;
        p->blockNumber = -1;
        p->rotationAngle = 0.0;
    }
    if (!SetupBlockGrid()) {
        GetReporter().EndProgress();
        return 1;
    }
    const std::array<bool, 4> enabled = {true, rotation90, rotation180, rotation270};
    // A part's rasters are made when its first copy is tried, and freed when
    // its last copy is placed: many distinct parts never all hold theirs.
    m_groupRasters.assign(static_cast<std::size_t>(m_groups), nullptr);
    m_groupUsable.assign(static_cast<std::size_t>(m_groups), -1);
    m_groupUnplaced.assign(static_cast<std::size_t>(m_groups), 0);
    for (auto& p : m_parts) {
        p->FreeRasters();
        ++m_groupUnplaced[static_cast<std::size_t>(p->group)];
    }
    // The first copies are tried in the parts' order (every copy is tried in
    // the first block): the workers make their grids in that order.
    m_maker.reset();
    const unsigned hardware = std::thread::hardware_concurrency();
    const int workers = threads > 0 ? threads : std::max(1, static_cast<int>(hardware));
    if (workers > 1) {
        constexpr std::size_t kNotMade = std::numeric_limits<std::size_t>::max();
        m_groupMade.assign(static_cast<std::size_t>(m_groups), kNotMade);
        std::vector<CNestingPart*> order;
        for (auto& p : m_parts)
            if (std::size_t& made = m_groupMade[static_cast<std::size_t>(p->group)]; made == kNotMade) {
                made = order.size();
                order.push_back(p.get());
            }
        m_maker = std::make_unique<RasterMaker>(std::move(order), enabled, m_cell, workers);
    }
    GetReporter().SetProgress(1, total);

    long long placedCount = 0;
    for (int block = 0;; ++block) {
        int placedHere = 0;
        for (std::size_t i = 0; i < m_parts.size(); ++i) {
            GetReporter().SetProgress(placedCount, total);
            CNestingPart& part = *m_parts[i];
            if (part.placed || !ObtainRasters(i, enabled))
                continue;
            const CNestingRaster& r0 = part.Raster(0);
            const int32_t m = std::min(r0.columns, r0.rows);
            const int32_t xEnd = m_columns - m, yEnd = m_rows - m;
            const Place place = fitMethod == FitMethod::Cells ? ScanEveryPlace(part, enabled, xEnd, yEnd)
                                                              : ScanRuns(part, enabled, xEnd, yEnd);
            m_lastRefused = place.orientation < 0;
            if (place.orientation < 0)
                continue;
            const CNestingRaster& r = part.Raster(place.orientation);
            part.placed = 1;
            part.blockNumber = block;
            part.rotationAngle = kOrientationAngles[place.orientation];
            part.position = CPoint2D(m_blockOrigin.x + place.x * m_cell - r.origin.x,
                                     m_blockOrigin.y + place.y * m_cell - r.origin.y);
            Stamp(r, place.x, place.y);
            ++m_placements;
            const auto group = static_cast<std::size_t>(part.group);
            part.FreeRasters();
            if (--m_groupUnplaced[group] == 0)
                m_groupRasters[group].reset();
            ++placedHere;
            ++placedCount;
        }
        ClearBlockGrid();
        if (placedHere == 0)
            break;
        ++m_blockCount;
    }
    m_maker.reset();
    m_groupMade.clear();
    for (auto& p : m_parts)
        p->FreeRasters();
    m_groupRasters.clear();
    m_grown.reset();
    m_block.clear();
    m_freeRight.clear();
    m_freeUp.clear();
    m_takenRight.clear();
    m_takenUp.clear();
    m_tallestFree.clear();
    GetReporter().EndProgress();
    return 1;
}

std::vector<std::string> CNesting::UnplacedCopies() const
{
    std::vector<std::string> out;
    for (const auto& p : m_parts)
        if (p->blockNumber < 0)
            out.push_back((p->partName.empty() ? std::string("Part") : p->partName) + " #" +
                          std::to_string(p->copyNumber));
    return out;
}

void CNesting::BuildBlockDrawings(CCadDrawingList& blocks, const std::string& partsLayer,
                                  const std::string& labelsLayer, bool addLabels, const CTextStyle& labelStyle)
{
    for (auto& p : m_parts)
        p->placed = 0;
    for (int block = 0;; ++block) {
        CCadDrawing* drawing = nullptr;
        CQVKCurves* curves = nullptr;
        int partsIndex = 0, labelsIndex = 0;
        for (auto& p : m_parts) {
            if (p->placed || p->blockNumber != block)
                continue;
            p->placed = 1;
            if (!drawing) {
                drawing = blocks.AddNew();
                drawing->Attach(std::string(), std::make_unique<CQVKCurves>());
                curves = drawing->GetCurves();
                CLayerTable* layers = curves->GetLayerTable();
                partsIndex = std::max(0, layers->AddLayer(CLayer(partsLayer), false));
                if (addLabels)
                    labelsIndex = std::max(0, layers->AddLayer(CLayer(labelsLayer), false));
                CCurve* frame = curves->AddNewCurve(nullptr);
                if (frame && frame->MakeRectangle(CPoint2D(0, 0), m_width, m_height, 0, 0)) {
                    const int32_t frameId = frame->id;
                    Explode(*frame, curves, nullptr, 4);
                    curves->RemoveCurveById(frameId);
                }
            }
            const int first = curves->GetSize();
            curves->AppendCurves(p->Entities(), false, nullptr, false);
            for (int i = first; i < curves->GetSize(); ++i) {
                CCurve* c = curves->GetAt(i);
                if (std::fabs(p->rotationAngle) > kNoChange)
                    c->Rotate(p->Centre(), p->rotationAngle);
                c->MoveCurve(p->position.x, p->position.y);
                c->SetLayer(static_cast<int16_t>(partsIndex));
            }
            if (!addLabels)
                continue;
            const int last = curves->GetSize();
            for (int i = first; i < last; ++i) {
                CCurve* c = curves->GetAt(i);
                if (c->name.empty())
                    continue;
                if (c->kind != CurveKind::Region)
                    continue;
                const CPoint2D centroid = GetRegionCentroid(*c);
                const std::string label = c->name;
                const double angle = c->GetCutAttributes().sortKey;
                CCurve* text = curves->AddNewCurve(nullptr);
                if (!text)
                    continue;
                TextParams params;
                params.content = label;
                params.insertPoint = centroid;
                params.angle = angle;
                params.width = 0.0;
                params.height = labelStyle.height;
                params.alignment = kMiddleAlignment;
                params.style = &labelStyle;
                MakeText(*text, params);
                text->SetLayer(static_cast<int16_t>(labelsIndex));
            }
        }
        if (!drawing)
            break;
        curves->RecalcExtents(false);
        drawing->extents = curves->GetExtents(false);
    }
}
