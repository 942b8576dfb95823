// A uniform grid over boxes, for the region engine's pruning of pair tests.
//
// The engine's passes walk every pair of edges (or a point against every
// path) in list order, and their answers depend on that order. The grid only
// names the candidates: a query answers the items whose boxes can touch the
// query box, in ascending item order, so that a caller that runs its exact
// test over the candidates visits them exactly as the full walk would, minus
// items the exact test would have refused anyway.
#pragma once

#include <cstdint>
#include <vector>

#include "core/geometry/path/base/PathObj.h"

class PathBoxIndex {
public:
    PathBoxIndex() = default;

    // Indexes the boxes (item i is boxes[i]); each box is grown by `margin`
    // on every side first. Boxes with NaN coordinates are kept aside and
    // answered by every query.
    // Without `grid` only the ray queries are served.
    void build(std::vector<PathBox> boxes, double margin, bool grid = true);

    // Items whose grown box overlaps the query box (closed intervals), in
    // ascending order, into `out` (cleared first).
    void query(const PathBox& box, std::vector<int32_t>* out) const;

    // Items whose grown box reaches the horizontal ray from (x, y) towards +x
    // (box xmax >= x and ymin <= y <= ymax), ascending. Served by a finer
    // index of horizontal bands, built on first use.
    void query_ray(double x, double y, std::vector<int32_t>* out) const;

    int32_t size() const { return static_cast<int32_t>(boxes_.size()); }
    const PathBox& box(int32_t i) const { return boxes_[static_cast<std::size_t>(i)]; }

private:
    int32_t cell_x(double x) const;
    int32_t cell_y(double y) const;
    void collect(int32_t cx0, int32_t cy0, int32_t cx1, int32_t cy1, std::vector<int32_t>* out) const;

    std::vector<PathBox> boxes_;
    PathBox extent_{0.0, 0.0, 0.0, 0.0};
    int32_t nx_ = 0;
    int32_t ny_ = 0;
    double sx_ = 1.0;  // cells per unit in x
    double sy_ = 1.0;
    std::vector<int32_t> cell_start_;  // nx * ny + 1 offsets into cell_items_
    std::vector<int32_t> cell_items_;
    std::vector<int32_t> always_;  // items too large for the cells, or not finite
    mutable std::vector<uint32_t> stamp_;
    mutable uint32_t epoch_ = 0;

    // Horizontal bands for the ray queries: band b holds the items whose y
    // range meets it, ascending; items spanning too many bands (and boxes
    // that are not finite) are in band_always_.
    void build_bands() const;
    mutable bool bands_built_ = false;
    mutable int32_t nb_ = 0;
    mutable double sb_ = 0.0;
    mutable std::vector<int32_t> band_start_;
    mutable std::vector<int32_t> band_items_;
    mutable std::vector<int32_t> band_always_;
};
