#include "cam/hotwire/CNesting.h"

#include "core/model/collection/CQVKCurves.h"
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
#include <cmath>
#include <limits>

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
    Ring pts;
    pts.reserve(size);
    for (unsigned i = 0; i < size; ++i) {
        double x = 0.0, y = 0.0;
        if (GEOSCoordSeq_getXY_r(h, seq, i, &x, &y))
            pts.emplace_back(x, y);
    }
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

// Marks every cell that the segment (grid coordinates) passes through.
void MarkSegment(CNestingRaster& r, double u0, double v0, double u1, double v1)
{
    auto ix = static_cast<int64_t>(std::floor(u0));
    auto iy = static_cast<int64_t>(std::floor(v0));
    const auto ex = static_cast<int64_t>(std::floor(u1));
    const auto ey = static_cast<int64_t>(std::floor(v1));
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

void FillPolygon(CNestingRaster& r, const Polygon& polygon, double cell)
{
    std::vector<double> crossings;
    for (int32_t y = 0; y < r.rows; ++y) {
        const double yc = r.origin.y + (y + 0.5) * cell;
        crossings.clear();
        for (const Ring& ring : polygon)
            for (std::size_t i = 0; i < ring.size(); ++i) {
                const CPoint2D& a = ring[i];
                const CPoint2D& b = ring[(i + 1) % ring.size()];
                if ((a.y <= yc) != (b.y <= yc))
                    crossings.push_back(a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y));
            }
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
            const double first = std::ceil((crossings[k] - r.origin.x) / cell - 0.5);
            const double last = std::floor((crossings[k + 1] - r.origin.x) / cell - 0.5);
            const auto x0 = static_cast<int32_t>(std::max(0.0, first));
            const auto x1 = static_cast<int32_t>(std::min(static_cast<double>(r.columns - 1), last));
            for (int32_t x = x0; x <= x1; ++x)
                r.cells[static_cast<std::size_t>(y) * r.columns + x] = 1;
        }
    }
    for (const Ring& ring : polygon)
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const CPoint2D& a = ring[i];
            const CPoint2D& b = ring[(i + 1) % ring.size()];
            MarkSegment(r, (a.x - r.origin.x) / cell, (a.y - r.origin.y) / cell, (b.x - r.origin.x) / cell,
                        (b.y - r.origin.y) / cell);
        }
}

void ListOccupied(CNestingRaster& r)
{
    r.xs.clear();
    r.ys.clear();
    r.runs.assign(static_cast<std::size_t>(r.rows), {});
    for (int32_t x = 0; x < r.columns; ++x)
        for (int32_t y = 0; y < r.rows; ++y)
            if (r.At(x, y)) {
                r.xs.push_back(x);
                r.ys.push_back(y);
            }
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
}

}  // namespace

CNestingRaster RasteriseRings(const NestingPolygons& polygons, double cell, const CPoint2D& centre, double angle)
{
    CNestingRaster r;
    if (!(cell > 0.0))
        return r;
    NestingPolygons turnedCopy;
    const bool turn = std::fabs(angle) > kNoChange;
    if (turn) {
        turnedCopy = polygons;
        const double c = std::cos(angle), s = std::sin(angle);
        for (Polygon& polygon : turnedCopy)
            for (Ring& ring : polygon)
                for (CPoint2D& p : ring) {
                    const double dx = p.x - centre.x, dy = p.y - centre.y;
                    p = CPoint2D(centre.x + dx * c - dy * s, centre.y + dx * s + dy * c);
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

bool CNestingPart::BuildRaster(int orientation, double cell)
{
    CNestingRaster& r = m_rasters[static_cast<std::size_t>(orientation)];
    r = CNestingRaster{};
    if (m_polygons.empty()) {
        if (offsetDistance > kNoChange) {
            CQVKCurves grown;
            for (int i = 0; i < m_entities->GetSize(); ++i) {
                CCurve* c = m_entities->GetAt(i);
                if (!c->IsErased() && c->kind == CurveKind::Region)
                    c->OffsetRegion(grown, offsetDistance);
            }
            CollectPolygons(grown, m_polygons);
        } else {
            // No space between parts: the regions themselves.
            CollectPolygons(*m_entities, m_polygons);
        }
    }
    if (m_polygons.empty())
        return false;
    r = RasteriseRings(m_polygons, cell, m_centre, kOrientationAngles[orientation]);
    return !r.Empty() && !r.xs.empty();
}

void CNestingPart::FreeRasters()
{
    m_polygons.clear();
    for (CNestingRaster& r : m_rasters)
        r = CNestingRaster{};
}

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
        ClearBlockGrid();
        return true;
    }
    return false;
}

void CNesting::ClearBlockGrid()
{
    std::fill(m_block.begin(), m_block.end(), 0);
    if (m_block.empty() || m_columns <= 0)
        return;
    // The grid is centred on the block and reaches past its edges: the edge
    // cells count as taken, so that a copy's grown outline stays inside and the
    // parts keep half the minimum space from the block's edges.
    const std::size_t columns = static_cast<std::size_t>(m_columns), last = m_block.size() - columns;
    for (std::size_t x = 0; m_blockOrigin.y < 0 && x < columns; ++x)
        m_block[x] = m_block[last + x] = 1;
    for (std::size_t at = 0; m_blockOrigin.x < 0 && at < m_block.size(); at += columns)
        m_block[at] = m_block[at + columns - 1] = 1;
    for (int32_t y = 0; y < m_rows; ++y)
        UpdateFreeRuns(y);
}

void CNesting::UpdateFreeRuns(int32_t row)
{
    const std::size_t base = static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns);
    int32_t free = 0;
    for (int32_t x = m_columns - 1; x >= 0; --x) {
        free = m_block[base + x] ? 0 : free + 1;
        m_freeRight[base + x] = free;
    }
}

bool CNesting::FitsAt(const CNestingRaster& r, int32_t x, int32_t y)
{
    ++counters.fitTests;
    if (x + r.columns > m_columns || y + r.rows > m_rows)
        return false;
    if (fitMethod == FitMethod::Cells) {
        for (std::size_t i = 0; i < r.xs.size(); ++i) {
            ++counters.cellReads;
            if (m_block[static_cast<std::size_t>(y + r.ys[i]) * m_columns + (x + r.xs[i])])
                return false;
        }
        return true;
    }
    for (int32_t dy = 0; dy < r.rows; ++dy) {
        const std::size_t base = static_cast<std::size_t>(y + dy) * m_columns + x;
        for (const auto& [first, last] : r.runs[static_cast<std::size_t>(dy)]) {
            ++counters.cellReads;
            if (m_freeRight[base + first] <= last - first)
                return false;
        }
    }
    return true;
}

void CNesting::Stamp(const CNestingRaster& r, int32_t x, int32_t y)
{
    for (std::size_t i = 0; i < r.xs.size(); ++i)
        m_block[static_cast<std::size_t>(y + r.ys[i]) * m_columns + (x + r.xs[i])] = 1;
    for (int32_t dy = 0; dy < r.rows; ++dy)
        if (!r.runs[static_cast<std::size_t>(dy)].empty())
            UpdateFreeRuns(y + dy);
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
    const bool enabled[4] = {true, rotation90, rotation180, rotation270};
    // Copies of one part have the same rasters: each part's are built once.
    std::vector<bool> usable(m_parts.size());
    std::vector<int> built(static_cast<std::size_t>(m_groups), -1);
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        CNestingPart& part = *m_parts[i];
        const int first = built[static_cast<std::size_t>(part.group)];
        if (first >= 0) {
            part.CopyRastersFrom(*m_parts[static_cast<std::size_t>(first)]);
            usable[i] = usable[static_cast<std::size_t>(first)];
            continue;
        }
        built[static_cast<std::size_t>(part.group)] = static_cast<int>(i);
        usable[i] = part.BuildRaster(0, m_cell);
        for (int k = 1; k < 4; ++k)
            if (enabled[k] && usable[i])
                part.BuildRaster(k, m_cell);
    }
    GetReporter().SetProgress(1, total);

    long long placedCount = 0;
    for (int block = 0;; ++block) {
        int placedHere = 0;
        for (std::size_t i = 0; i < m_parts.size(); ++i) {
            GetReporter().SetProgress(placedCount, total);
            CNestingPart& part = *m_parts[i];
            if (part.placed || !usable[i])
                continue;
            const CNestingRaster& r0 = part.Raster(0);
            const int32_t m = std::min(r0.columns, r0.rows);
            const int32_t xEnd = m_columns - m, yEnd = m_rows - m;
            const auto tryAt = [&](int32_t x, int32_t y) {
                for (int k = 0; k < 4; ++k) {
                    const CNestingRaster& r = part.Raster(k);
                    if (!enabled[k] || r.Empty() || !FitsAt(r, x, y))
                        continue;
                    part.placed = 1;
                    part.blockNumber = block;
                    part.rotationAngle = kOrientationAngles[k];
                    part.position =
                        CPoint2D(m_blockOrigin.x + x * m_cell - r.origin.x, m_blockOrigin.y + y * m_cell - r.origin.y);
                    Stamp(r, x, y);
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
            if (done) {
                ++placedHere;
                ++placedCount;
            }
        }
        ClearBlockGrid();
        if (placedHere == 0)
            break;
        ++m_blockCount;
    }
    for (auto& p : m_parts)
        p->FreeRasters();
    m_block.clear();
    m_freeRight.clear();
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
                    frame->Explode(curves, nullptr, 4);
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
