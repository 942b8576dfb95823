/*
 * Builds a plain occupancy grid to compare with one the nesting made. GrownOutlines turns a part's
 * regions into polygons, outer ring first and holes after it. ReferenceCells turns a copy of such
 * polygons, fills the cells whose centres lie inside by scanning rows, and then has
 * ReferenceMarkSegment add the cells that the edges pass through. Size and origin come from the
 * grid under test, so equal indices mean the same cell.
 */
#pragma once
// The part grid as it was first written, for the tests and the benchmark to
// hold the nesting's grids against cell for cell: every row's crossings found
// over each edge's window of rows with std::floor, every edge walked cell by
// cell. And the grown outlines of a part's regions as the nesting reads them.

#include "cam/hotwire/CNesting.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/GeosConversion.h"
#include "core/model/entities/CCurve.h"

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

namespace nesting_reference {

// Walks the segment from cell to cell, in cell units, crossing the nearer cell border each time.
// From (0.5, 0.5) to (2.5, 1.5) the first borders lie at 0.25 in x and 0.5 in y, and the cells
// marked are (0,0), (1,0), (1,1) and (2,1).
inline void ReferenceMarkSegment(std::vector<uint8_t>& cells, int32_t columns, int32_t rows, double u0, double v0,
                                 double u1, double v1)
{
    auto ix = static_cast<int64_t>(std::floor(u0));
    auto iy = static_cast<int64_t>(std::floor(v0));
    const auto ex = static_cast<int64_t>(std::floor(u1));
    const auto ey = static_cast<int64_t>(std::floor(v1));
    const double du = u1 - u0, dv = v1 - v0;
    const int stepX = du > 0 ? 1 : (du < 0 ? -1 : 0);
    const int stepY = dv > 0 ? 1 : (dv < 0 ? -1 : 0);
    const double inf = std::numeric_limits<double>::infinity();
    // Both tMax values are fractions of the segment's length at which the next border is met. An
    // axis without movement gets infinity, so it does not win against one that moves.
    double tMaxX = stepX > 0   ? (static_cast<double>(ix) + 1.0 - u0) / du
                   : stepX < 0 ? (u0 - static_cast<double>(ix)) / -du
                               : inf;
    double tMaxY = stepY > 0   ? (static_cast<double>(iy) + 1.0 - v0) / dv
                   : stepY < 0 ? (v0 - static_cast<double>(iy)) / -dv
                               : inf;
    const double tDeltaX = stepX != 0 ? 1.0 / std::fabs(du) : inf;
    const double tDeltaY = stepY != 0 ? 1.0 / std::fabs(dv) : inf;
    // One step per border between the first and last cell. Counting steps ends the walk even when
    // rounding makes it miss the end cell.
    const int64_t steps = std::llabs(ex - ix) + std::llabs(ey - iy);
    for (int64_t n = 0; n <= steps; ++n) {
        // Cells off the grid are skipped but the walk goes on, since the segment may still enter
        // the grid.
        if (ix >= 0 && iy >= 0 && ix < columns && iy < rows)
            cells[static_cast<std::size_t>(iy * columns + ix)] = 1;
        if (tMaxX < tMaxY) {
            ix += stepX;
            tMaxX += tDeltaX;
        } else {
            iy += stepY;
            tMaxY += tDeltaY;
        }
    }
}

// The reference cells of the polygons turned by angle about centre, on the
// grid (size and origin) that RasteriseRings made of them.
inline std::vector<uint8_t> ReferenceCells(const NestingPolygons& polygons, double cell, const CPoint2D& centre,
                                           double angle, const CNestingRaster& made)
{
    // Turns this small are none, as the grid takes them.
    constexpr double kNoTurn = 1e-7;
    // A copy is turned, so the caller's polygons keep their place for the next angle.
    NestingPolygons turned = polygons;
    if (std::fabs(angle) > kNoTurn) {
        const double c = std::cos(angle), s = std::sin(angle);
        for (auto& polygon : turned)
            for (auto& ring : polygon)
                for (CPoint2D& q : ring) {
                    const double dx = q.x - centre.x, dy = q.y - centre.y;
                    q = CPoint2D(centre.x + dx * c - dy * s, centre.y + dx * s + dy * c);
                }
    }
    const int32_t columns = made.columns, rows = made.rows;
    const CPoint2D origin = made.origin;
    std::vector<uint8_t> cells(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0);
    for (const auto& polygon : turned) {
        std::vector<std::pair<int32_t, double>> crossings;
        for (const auto& ring : polygon)
            for (std::size_t i = 0; i < ring.size(); ++i) {
                const CPoint2D& a = ring[i];
                const CPoint2D& b = ring[(i + 1) % ring.size()];
                const double low = std::min(a.y, b.y), high = std::max(a.y, b.y);
                // Level edges cross no row of centres; their cells are marked by the edge walk
                // further down.
                if (!(low < high))
                    continue;
                // The centre of row y lies at y + 0.5 cells, hence the 0.5 taken off. With cell 1
                // and origin 0, an edge from 1.2 to 3.4 gives rows 0 to 3, widened by one on both
                // sides against rounding; the test below then keeps rows 1 and 2.
                const double from = std::floor((low - origin.y) / cell - 0.5);
                const double to = std::ceil((high - origin.y) / cell - 0.5);
                const auto y0 = static_cast<int32_t>(std::max(0.0, from - 1.0));
                const auto y1 = static_cast<int32_t>(std::min(static_cast<double>(rows - 1), to + 1.0));
                for (int32_t y = y0; y <= y1; ++y) {
                    const double yc = origin.y + (y + 0.5) * cell;
                    // An end exactly on the centre line counts as below it. A vertex shared by two
                    // edges is thus counted once where the outline passes through, and a closed
                    // ring gives an even number of crossings per row.
                    if ((a.y <= yc) != (b.y <= yc))
                        crossings.emplace_back(y, a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y));
                }
            }
        // Sorts by row, then by x. Holes are in the same list as the outer ring, so taking the
        // crossings in pairs leaves the holes empty.
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t k = 0; k + 1 < crossings.size();) {
            const int32_t y = crossings[k].first;
            std::size_t end = k;
            while (end < crossings.size() && crossings[end].first == y)
                ++end;
            for (; k + 1 < end; k += 2) {
                // Takes the cells whose centres lie between the two crossings: with cell 1 and
                // origin 0, crossings at 1.2 and 3.7 fill cells 1 to 3. A span without a centre
                // gives first > last and fills nothing.
                const double first = std::ceil((crossings[k].second - origin.x) / cell - 0.5);
                const double last = std::floor((crossings[k + 1].second - origin.x) / cell - 0.5);
                const auto x0 = static_cast<int32_t>(std::max(0.0, first));
                const auto x1 = static_cast<int32_t>(std::min(static_cast<double>(columns - 1), last));
                for (int32_t x = x0; x <= x1; ++x)
                    cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(columns) +
                          static_cast<std::size_t>(x)] = 1;
            }
            k = end;
        }
        for (const auto& ring : polygon)
            for (std::size_t i = 0; i < ring.size(); ++i) {
                const CPoint2D& a = ring[i];
                const CPoint2D& b = ring[(i + 1) % ring.size()];
                // Adds cells that the outline touches although their centres are outside, so thin
                // parts and borders are occupied too.
                ReferenceMarkSegment(cells, columns, rows, (a.x - origin.x) / cell, (a.y - origin.y) / cell,
                                     (b.x - origin.x) / cell, (b.y - origin.y) / cell);
            }
    }
    return cells;
}

// The outlines of a part's regions grown by distance, as the nesting reads them.
inline NestingPolygons GrownOutlines(CQVKCurves& part, double distance)
{
    CQVKCurves grown;
    for (int i = 0; i < part.GetSize(); ++i)
        if (CCurve* c = part.GetAt(i); c->kind == CurveKind::Region)
            c->OffsetRegion(grown, distance);
    GEOSContextHandle_t h = ThreadGeosContext();
    NestingPolygons out;
    // GEOS rings repeat their first point at the end. The closing edge that ReferenceCells adds
    // then has no length and marks a cell already marked. The sequence belongs to the geometry and
    // is not freed here.
    const auto ring = [&](const GEOSGeometry* r) {
        std::vector<CPoint2D> points;
        const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(h, r);
        unsigned size = 0;
        GEOSCoordSeq_getSize_r(h, seq, &size);
        for (unsigned k = 0; k < size; ++k) {
            double x = 0, y = 0;
            GEOSCoordSeq_getXY_r(h, seq, k, &x, &y);
            points.emplace_back(x, y);
        }
        return points;
    };
    for (int i = 0; i < grown.GetSize(); ++i) {
        GeosGeometryPtr g(grown.GetAt(i)->ToGeos());
        // A failed conversion gives a null pointer, and that curve adds no polygon.
        for (int p = 0; g && p < GEOSGetNumGeometries_r(h, g.get()); ++p) {
            const GEOSGeometry* poly = GEOSGetGeometryN_r(h, g.get(), p);
            std::vector<std::vector<CPoint2D>> polygon{ring(GEOSGetExteriorRing_r(h, poly))};
            for (int k = 0; k < GEOSGetNumInteriorRings_r(h, poly); ++k)
                polygon.push_back(ring(GEOSGetInteriorRingN_r(h, poly, k)));
            out.push_back(std::move(polygon));
        }
    }
    return out;
}

}  // namespace nesting_reference
