#include "core/geometry/path/region/PathBoxIndex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// An item covering more cells than this is tested on every query instead:
// long edges would otherwise fill the grid.
constexpr int64_t kMaxCellsPerItem = 64;
// An index of no more boxes than this answers a box query by reading each
// of them, with the same answer: cheaper than finding its cells (the few
// chains of a region asked about by each of their segments).
constexpr std::size_t kScanBoxes = 8;
constexpr int32_t kMaxCellsPerAxis = 4096;

// Fine cells are tried from this many items on, when they come out at most
// this fraction of the side of the cells of the plain grid.
constexpr int32_t kSparseMinItems = 1024;
constexpr double kSparseGain = 0.25;
// The fine cell is this many typical item sizes, and the extent is cut
// into at most this many cells along an axis (keys pack into 64 bits).
constexpr double kSparseCellItems = 2.0;
constexpr double kMaxSparseCellsPerAxis = 1048576.0;
constexpr double kSparseMaxRegistrations = 8.0;
constexpr uint64_t kEmptyKey = ~0ull;

// Ray queries before the bands: items per run and runs per group, and how
// many times the item count the runs may be read before the bands are made.
constexpr std::size_t kRayBlock = 16;
constexpr int64_t kRayBlockReads = 4;

uint64_t cell_key(int32_t x, int32_t y)
{
    return (static_cast<uint64_t>(x) << 32) | static_cast<uint32_t>(y);
}

// The slot of a cell: blocks of 8 x 8 cells are hashed, and the cells of a
// block take neighbouring slots, so that the cells along an outline, met
// one after another, stay within a few cache lines.
uint64_t slot_of(int32_t x, int32_t y, uint64_t mask)
{
    uint64_t block = cell_key(x >> 3, y >> 3) * 0x9E3779B97F4A7C15ull;
    block ^= block >> 29;
    return ((block << 6) + static_cast<uint64_t>(((x & 7) << 3) | (y & 7))) & mask;
}

// Every box in turn, as the cells and bands answer: a query or a box that is
// not finite names every box it cannot rule out; `meets` decides the rest.
template <typename Meets>
void scan_every_box(const std::vector<PathBox>& boxes, bool finite, bool all_finite, Meets meets,
                    std::vector<int32_t>* out)
{
    const bool exact = finite && all_finite;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const PathBox& b = boxes[i];
        if (exact ? meets(b) : (!finite || !path_box_finite(b) || meets(b)))
            out->push_back(static_cast<int32_t>(i));
    }
}

}  // namespace

namespace {

// floor(c) clamped to [0, n - 1]; below 0 (and NaN) is 0, so truncation
// serves for the rest.
int32_t clamp_cell(double c, int32_t n)
{
    if (!(c > 0.0))
        return 0;
    if (c >= n - 1)
        return n - 1;
    return static_cast<int32_t>(c);
}

}  // namespace

int32_t PathBoxIndex::cell_x(double x) const
{
    return clamp_cell((x - extent_.xmin) * sx_, nx_);
}

int32_t PathBoxIndex::cell_y(double y) const
{
    return clamp_cell((y - extent_.ymin) * sy_, ny_);
}

void PathBoxIndex::build_fitted(std::vector<PathBox> boxes, double margin)
{
    build(std::move(boxes), margin);
    fitted_ = true;
}

void PathBoxIndex::build(std::vector<PathBox> boxes, double margin, bool grid)
{
    fitted_ = false;
    bands_built_ = false;
    blocks_built_ = false;
    block_reads_ = 0;
    cells_pending_ = false;
    plain_queries_ = 0;
    plain_rays_ = 0;
    sparse_ = false;
    slots_.clear();
    last_cell_ = -1;
    sparse_cells_ = 0;
    band_start_.clear();
    band_items_.clear();
    band_always_.clear();
    boxes_ = std::move(boxes);
    always_.clear();
    cell_items_.clear();
    cell_start_.clear();
    const auto n = static_cast<int32_t>(boxes_.size());
    bool have_extent = false;
    all_finite_ = true;
    for (PathBox& b : boxes_) {
        b.xmin -= margin;
        b.ymin -= margin;
        b.xmax += margin;
        b.ymax += margin;
        if (!path_box_finite(b)) {
            all_finite_ = false;
            continue;
        }
        if (!have_extent) {
            extent_ = b;
            have_extent = true;
        } else {
            extent_.xmin = std::min(extent_.xmin, b.xmin);
            extent_.ymin = std::min(extent_.ymin, b.ymin);
            extent_.xmax = std::max(extent_.xmax, b.xmax);
            extent_.ymax = std::max(extent_.ymax, b.ymax);
        }
    }
    stamp_.clear();
    epoch_ = 0;
    if (!grid) {
        // Everything in the fallback list: box queries still answer, slowly.
        nx_ = ny_ = 1;
        sx_ = sy_ = 0.0;
        cell_start_.assign(2, 0);
        always_.resize(static_cast<std::size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            always_[static_cast<std::size_t>(i)] = i;
        if (!have_extent)
            extent_ = PathBox{0.0, 0.0, 0.0, 0.0};
        return;
    }
    if (!have_extent) {
        nx_ = ny_ = 1;
        sx_ = sy_ = 0.0;
        cell_start_.assign(2, 0);
        for (int32_t i = 0; i < n; ++i)
            always_.push_back(i);
        return;
    }
    // The cells are made by the first box query: users that only cast rays
    // never need them.
    cells_pending_ = true;
}

void PathBoxIndex::build_cells() const
{
    cells_pending_ = false;
    stamp_.assign(boxes_.size(), 0u);
    epoch_ = 0;
    const auto n = static_cast<int32_t>(boxes_.size());
    const double w = extent_.xmax - extent_.xmin;
    const double h = extent_.ymax - extent_.ymin;
    if (try_sparse(n, w, h))
        return;
    const double target = std::max(1.0, static_cast<double>(n));
    double fx = 1.0;
    double fy = 1.0;
    if (w > 0.0 && h > 0.0) {
        fx = std::sqrt(target * w / h);
        fy = target / std::max(fx, 1.0);
    } else if (w > 0.0) {
        fx = target;
    } else if (h > 0.0) {
        fy = target;
    }
    nx_ = static_cast<int32_t>(std::clamp(std::round(fx), 1.0, static_cast<double>(kMaxCellsPerAxis)));
    ny_ = static_cast<int32_t>(std::clamp(std::round(fy), 1.0, static_cast<double>(kMaxCellsPerAxis)));
    sx_ = w > 0.0 ? nx_ / w : 0.0;
    sy_ = h > 0.0 ? ny_ / h : 0.0;

    const std::size_t cells = static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_);
    std::vector<int32_t> count(cells + 1, 0);
    const std::vector<CellRange> ranges = item_cells();
    for (const CellRange& r : ranges) {
        for (int32_t y = r.y0; y <= r.y1; ++y)
            for (int32_t x = r.x0; x <= r.x1; ++x)
                ++count[static_cast<std::size_t>(y) * nx_ + x + 1];
    }
    for (std::size_t c = 1; c <= cells; ++c)
        count[c] += count[c - 1];
    cell_start_ = count;
    cell_items_.assign(static_cast<std::size_t>(count[cells]), 0);
    std::vector<int32_t> fill(count.begin(), count.end() - 1);
    for (int32_t i = 0; i < n; ++i) {
        const CellRange& r = ranges[static_cast<std::size_t>(i)];
        for (int32_t y = r.y0; y <= r.y1; ++y)
            for (int32_t x = r.x0; x <= r.x1; ++x)
                cell_items_[static_cast<std::size_t>(fill[static_cast<std::size_t>(y) * nx_ + x]++)] = i;
    }
}

std::vector<PathBoxIndex::CellRange> PathBoxIndex::item_cells() const
{
    std::vector<CellRange> ranges(boxes_.size(), CellRange{0, -1, 0, -1});
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        const PathBox& b = boxes_[i];
        // A box turned inside out covers no cell of its own, yet a query
        // that spans it meets it.
        if (!path_box_finite(b) || b.xmin > b.xmax || b.ymin > b.ymax) {
            always_.push_back(static_cast<int32_t>(i));
            continue;
        }
        const CellRange r{cell_x(b.xmin), cell_x(b.xmax), cell_y(b.ymin), cell_y(b.ymax)};
        if (r.cells() > kMaxCellsPerItem) {
            always_.push_back(static_cast<int32_t>(i));
            continue;
        }
        ranges[i] = r;
    }
    return ranges;
}

bool PathBoxIndex::try_sparse(int32_t n, double w, double h) const
{
    if (!fitted_ || n < kSparseMinItems || !(w > 0.0) || !(h > 0.0) || !std::isfinite(w) || !std::isfinite(h))
        return false;
    const double dense_cell = std::max({std::sqrt(w * h / n), w / kMaxCellsPerAxis, h / kMaxCellsPerAxis});
    std::vector<double> sizes;
    sizes.reserve(boxes_.size());
    for (const PathBox& b : boxes_) {
        if (path_box_finite(b))
            sizes.push_back(std::max(b.xmax - b.xmin, b.ymax - b.ymin));
    }
    if (sizes.empty())
        return false;
    auto mid = sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2);
    std::nth_element(sizes.begin(), mid, sizes.end());
    double side = std::max(kSparseCellItems * *mid, std::max(w, h) / kMaxSparseCellsPerAxis);
    // Coarser while many items would cover too many cells to be registered
    // (those are tested on every query), or the registrations would take
    // more than a few times the items' room.
    const int64_t spare = std::max<int64_t>(64, n / 64);
    const double most = kSparseMaxRegistrations * n;
    for (;;) {
        if (!(side > 0.0) || !(side < kSparseGain * dense_cell))
            return false;
        int64_t large = 0;
        double registrations = 0.0;
        for (const PathBox& b : boxes_) {
            if (!path_box_finite(b))
                continue;
            const double cx = std::floor((b.xmax - extent_.xmin) / side) - std::floor((b.xmin - extent_.xmin) / side);
            const double cy = std::floor((b.ymax - extent_.ymin) / side) - std::floor((b.ymin - extent_.ymin) / side);
            const double cells = (cx + 1.0) * (cy + 1.0);
            if (cells > static_cast<double>(kMaxCellsPerItem))
                ++large;
            else
                registrations += cells;
        }
        if (large <= spare && registrations <= most)
            break;
        side *= 2.0;
    }
    build_sparse(side);
    return true;
}

void PathBoxIndex::build_sparse(double side) const
{
    sparse_ = true;
    sx_ = sy_ = 1.0 / side;
    nx_ = static_cast<int32_t>(std::floor((extent_.xmax - extent_.xmin) * sx_)) + 1;
    ny_ = static_cast<int32_t>(std::floor((extent_.ymax - extent_.ymin) * sy_)) + 1;
    const auto n = static_cast<int32_t>(boxes_.size());
    const std::vector<CellRange> ranges = item_cells();
    std::size_t registrations = 0;
    for (const CellRange& r : ranges)
        registrations += static_cast<std::size_t>(r.cells());
    std::size_t size = 16;
    while (size < registrations + registrations / 2)
        size *= 2;
    slot_mask_ = size - 1;
    slots_.assign(size, Slot{kEmptyKey, -1});
    // Each registration's cell, in item order, and the items per cell.
    std::vector<int32_t> reg_cells;
    reg_cells.reserve(registrations);
    std::vector<int32_t> count;
    count.reserve(registrations / 2 + 1);
    uint64_t last_key = kEmptyKey;
    int32_t last_cell = -1;
    for (int32_t i = 0; i < n; ++i) {
        const CellRange& r = ranges[static_cast<std::size_t>(i)];
        for (int32_t y = r.y0; y <= r.y1; ++y) {
            for (int32_t x = r.x0; x <= r.x1; ++x) {
                const uint64_t key = cell_key(x, y);
                if (key != last_key) {
                    uint64_t slot = slot_of(x, y, slot_mask_);
                    while (slots_[slot].key != kEmptyKey && slots_[slot].key != key)
                        slot = (slot + 1) & slot_mask_;
                    if (slots_[slot].key == kEmptyKey) {
                        slots_[slot] = Slot{key, static_cast<int32_t>(count.size())};
                        count.push_back(0);
                    }
                    last_key = key;
                    last_cell = slots_[slot].cell;
                }
                ++count[static_cast<std::size_t>(last_cell)];
                reg_cells.push_back(last_cell);
            }
        }
    }
    sparse_cells_ = static_cast<int32_t>(count.size());
    cell_start_.assign(count.size() + 1, 0);
    for (std::size_t c = 0; c < count.size(); ++c)
        cell_start_[c + 1] = cell_start_[c] + count[c];
    cell_items_.assign(registrations, 0);
    std::vector<int32_t> fill(cell_start_.begin(), cell_start_.end() - 1);
    std::size_t k = 0;
    for (int32_t i = 0; i < n; ++i) {
        const CellRange& r = ranges[static_cast<std::size_t>(i)];
        for (int64_t c = 0; c < r.cells(); ++c)
            cell_items_[static_cast<std::size_t>(fill[static_cast<std::size_t>(reg_cells[k++])]++)] = i;
    }
}

int32_t PathBoxIndex::find_cell(int32_t x, int32_t y) const
{
    const uint64_t key = cell_key(x, y);
    if (last_cell_ >= 0 && key == last_key_)
        return last_cell_;
    uint64_t slot = slot_of(x, y, slot_mask_);
    while (slots_[slot].key != kEmptyKey) {
        if (slots_[slot].key == key) {
            last_key_ = key;
            last_cell_ = slots_[slot].cell;
            return last_cell_;
        }
        slot = (slot + 1) & slot_mask_;
    }
    return -1;
}

void PathBoxIndex::collect_sparse(const PathBox& box, std::vector<int32_t>* out) const
{
    const int32_t x0 = cell_x(box.xmin);
    const int32_t x1 = cell_x(box.xmax);
    const int32_t y0 = cell_y(box.ymin);
    const int32_t y1 = cell_y(box.ymax);
    for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
            const int32_t c = find_cell(x, y);
            if (c < 0)
                continue;
            for (int32_t k = cell_start_[static_cast<std::size_t>(c)]; k < cell_start_[static_cast<std::size_t>(c) + 1];
                 ++k) {
                const int32_t item = cell_items_[static_cast<std::size_t>(k)];
                if (stamp_[static_cast<std::size_t>(item)] == epoch_)
                    continue;
                stamp_[static_cast<std::size_t>(item)] = epoch_;
                out->push_back(item);
            }
        }
    }
}

void PathBoxIndex::collect(int32_t cx0, int32_t cy0, int32_t cx1, int32_t cy1, std::vector<int32_t>* out) const
{
    if (cell_start_.empty())
        return;
    for (int32_t y = cy0; y <= cy1; ++y) {
        for (int32_t x = cx0; x <= cx1; ++x) {
            const std::size_t c = static_cast<std::size_t>(y) * nx_ + x;
            for (int32_t k = cell_start_[c]; k < cell_start_[c + 1]; ++k) {
                const int32_t item = cell_items_[static_cast<std::size_t>(k)];
                if (stamp_[static_cast<std::size_t>(item)] == epoch_)
                    continue;
                stamp_[static_cast<std::size_t>(item)] = epoch_;
                out->push_back(item);
            }
        }
    }
}

void PathBoxIndex::query(const PathBox& box, std::vector<int32_t>* out) const
{
    out->clear();
    if (boxes_.empty())
        return;
    const bool finite = path_box_finite(box);
    if (boxes_.size() <= kScanBoxes) {
        scan_every_box(
            boxes_, finite, all_finite_, [&box](const PathBox& b) { return overlaps(b, box); }, out);
        return;
    }
    if (cells_pending_ && plain_queries_ < plain_limit_) {
        ++plain_queries_;
        scan_every_box(
            boxes_, finite, all_finite_, [&box](const PathBox& b) { return overlaps(b, box); }, out);
        return;
    }
    if (cells_pending_)
        build_cells();
    if (finite && !sparse_ && always_.empty()) {
        const int32_t x0 = cell_x(box.xmin);
        const int32_t y0 = cell_y(box.ymin);
        if (x0 == cell_x(box.xmax) && y0 == cell_y(box.ymax) && !cell_start_.empty()) {
            // One cell: its items are distinct and ascending already.
            const std::size_t c = static_cast<std::size_t>(y0) * nx_ + x0;
            for (int32_t k = cell_start_[c]; k < cell_start_[c + 1]; ++k) {
                const int32_t item = cell_items_[static_cast<std::size_t>(k)];
                if (overlaps(boxes_[static_cast<std::size_t>(item)], box))
                    out->push_back(item);
            }
            return;
        }
    }
    if (++epoch_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0u);
        epoch_ = 1;
    }
    if (sparse_) {
        const double cells = finite ? (static_cast<double>(cell_x(box.xmax)) - cell_x(box.xmin) + 1.0) *
                                          (static_cast<double>(cell_y(box.ymax)) - cell_y(box.ymin) + 1.0)
                                    : 0.0;
        if (!finite || cells > static_cast<double>(sparse_cells_)) {
            // A query over more cells than hold items: every item in turn.
            for (std::size_t i = 0; i < boxes_.size(); ++i) {
                const PathBox& b = boxes_[i];
                if (!finite || !path_box_finite(b) || overlaps(b, box))
                    out->push_back(static_cast<int32_t>(i));
            }
            return;
        }
        collect_sparse(box, out);
    } else if (finite) {
        collect(cell_x(box.xmin), cell_y(box.ymin), cell_x(box.xmax), cell_y(box.ymax), out);
    } else {
        collect(0, 0, nx_ - 1, ny_ - 1, out);
    }
    std::size_t keep = 0;
    for (int32_t item : *out) {
        if (!finite || overlaps(boxes_[static_cast<std::size_t>(item)], box))
            (*out)[keep++] = item;
    }
    out->resize(keep);
    for (int32_t item : always_) {
        const PathBox& b = boxes_[static_cast<std::size_t>(item)];
        if (!finite || !path_box_finite(b) || overlaps(b, box))
            out->push_back(item);
    }
    std::sort(out->begin(), out->end());
}

void PathBoxIndex::build_bands() const
{
    bands_built_ = true;
    const auto n = static_cast<int32_t>(boxes_.size());
    const double h = extent_.ymax - extent_.ymin;
    // As many bands as items, fewer when tall items would fill them too
    // often: the registrations stay within a few times the item count. A
    // ray reads one band, so a few more items per band cost little, while
    // each registration is a scattered write when the bands are made.
    nb_ = static_cast<int32_t>(std::clamp(static_cast<double>(n), 1.0, 65536.0));
    if (!(h > 0.0) || !std::isfinite(h))
        nb_ = 1;
    auto band_of = [&](double y, double scale) { return clamp_cell((y - extent_.ymin) * scale, nb_); };
    const int64_t budget = 3 * static_cast<int64_t>(n) + 1024;
    // An item of height t meets about t * scale + 1 bands: the total for
    // every band count comes from the sum of the heights, read once.
    double heights = 0.0;
    double items = 0.0;
    for (const PathBox& b : boxes_) {
        if (path_box_finite(b)) {
            heights += b.ymax - b.ymin;
            items += 1.0;
        }
    }
    while (nb_ > 1 && heights * (nb_ / h) + items > static_cast<double>(budget))
        nb_ /= 2;
    sb_ = nb_ > 1 ? nb_ / h : 0.0;
    // The first and last band of each item (first -1: in band_always_).
    std::vector<std::pair<int32_t, int32_t>> spans(boxes_.size(), {-1, -1});
    std::vector<int32_t> count(static_cast<std::size_t>(nb_) + 1, 0);
    for (int32_t i = 0; i < n; ++i) {
        const PathBox& b = boxes_[static_cast<std::size_t>(i)];
        if (!path_box_finite(b)) {
            band_always_.push_back(i);
            continue;
        }
        const int32_t b0 = band_of(b.ymin, sb_);
        const int32_t b1 = band_of(b.ymax, sb_);
        spans[static_cast<std::size_t>(i)] = {b0, b1};
        for (int32_t k = b0; k <= b1; ++k)
            ++count[static_cast<std::size_t>(k) + 1];
    }
    for (std::size_t k = 1; k < count.size(); ++k)
        count[k] += count[k - 1];
    band_items_.assign(static_cast<std::size_t>(count.back()), 0);
    std::vector<int32_t> fill(count.begin(), count.end() - 1);
    band_start_ = std::move(count);
    int32_t* items_out = band_items_.data();
    int32_t* next = fill.data();
    for (int32_t i = 0; i < n; ++i) {
        const auto [b0, b1] = spans[static_cast<std::size_t>(i)];
        for (int32_t k = b0; k <= b1 && b0 >= 0; ++k)
            items_out[next[k]++] = i;
    }
}

namespace {

// The union of the boxes, NaN when one is not finite (every ray reaches
// it then).
template <typename Box>
PathBox union_of(std::size_t begin, std::size_t end, Box box)
{
    PathBox u = box(begin);
    bool finite = path_box_finite(u);
    for (std::size_t i = begin + 1; i < end && finite; ++i) {
        const PathBox& b = box(i);
        finite = path_box_finite(b);
        u.xmin = std::min(u.xmin, b.xmin);
        u.ymin = std::min(u.ymin, b.ymin);
        u.xmax = std::max(u.xmax, b.xmax);
        u.ymax = std::max(u.ymax, b.ymax);
    }
    return finite ? u : PathBox{NAN, NAN, NAN, NAN};
}

}  // namespace

void PathBoxIndex::build_blocks() const
{
    blocks_built_ = true;
    const std::size_t n = boxes_.size();
    const std::size_t blocks = (n + kRayBlock - 1) / kRayBlock;
    block_boxes_.resize(blocks);
    for (std::size_t k = 0; k < blocks; ++k)
        block_boxes_[k] = union_of(k * kRayBlock, std::min(n, (k + 1) * kRayBlock),
                                   [this](std::size_t i) -> const PathBox& { return boxes_[i]; });
    const std::size_t groups = (blocks + kRayBlock - 1) / kRayBlock;
    group_boxes_.resize(groups);
    for (std::size_t g = 0; g < groups; ++g)
        group_boxes_[g] = union_of(g * kRayBlock, std::min(blocks, (g + 1) * kRayBlock),
                                   [this](std::size_t k) -> const PathBox& { return block_boxes_[k]; });
    block_reads_ += static_cast<int64_t>(n);
}

// A finite ray. A union reaches the ray whenever one of its boxes does (its
// sides are the extremes of theirs, and NaN reaches every ray), so the
// items skipped are items the bands would not name; the rest are tested as
// the bands test them, in ascending order.
void PathBoxIndex::query_blocks(double x, double y, std::vector<int32_t>* out) const
{
    if (!blocks_built_)
        build_blocks();
    auto reaches = [&](const PathBox& b) { return !(b.xmax < x) && !(y < b.ymin) && !(b.ymax < y); };
    const std::size_t n = boxes_.size();
    const std::size_t blocks = block_boxes_.size();
    int64_t reads = static_cast<int64_t>(group_boxes_.size());
    for (std::size_t g = 0; g < group_boxes_.size(); ++g) {
        if (!reaches(group_boxes_[g]))
            continue;
        const std::size_t k1 = std::min(blocks, (g + 1) * kRayBlock);
        reads += static_cast<int64_t>(k1 - g * kRayBlock);
        for (std::size_t k = g * kRayBlock; k < k1; ++k) {
            const PathBox& bb = block_boxes_[k];
            if (!reaches(bb))
                continue;
            const bool finite = path_box_finite(bb);
            const std::size_t i1 = std::min(n, (k + 1) * kRayBlock);
            reads += static_cast<int64_t>(i1 - k * kRayBlock);
            for (std::size_t i = k * kRayBlock; i < i1; ++i) {
                const PathBox& b = boxes_[i];
                if ((finite || path_box_finite(b)) ? reaches(b) : true)
                    out->push_back(static_cast<int32_t>(i));
            }
        }
    }
    block_reads_ += reads;
}

void PathBoxIndex::query_ray(double x, double y, std::vector<int32_t>* out) const
{
    out->clear();
    if (boxes_.empty())
        return;
    const bool finite = std::isfinite(x) && std::isfinite(y);
    auto reaches = [&](const PathBox& b) { return !(b.xmax < x) && !(y < b.ymin) && !(b.ymax < y); };
    if (!bands_built_ && plain_rays_ < plain_limit_) {
        ++plain_rays_;
        scan_every_box(boxes_, finite, all_finite_, reaches, out);
        return;
    }
    if (!bands_built_ && finite && block_reads_ < kRayBlockReads * static_cast<int64_t>(boxes_.size())) {
        query_blocks(x, y, out);
        return;
    }
    if (!bands_built_)
        build_bands();
    if (finite) {
        const int32_t k = clamp_cell((y - extent_.ymin) * sb_, nb_);
        for (int32_t j = band_start_[static_cast<std::size_t>(k)]; j < band_start_[static_cast<std::size_t>(k) + 1];
             ++j) {
            const int32_t item = band_items_[static_cast<std::size_t>(j)];
            if (reaches(boxes_[static_cast<std::size_t>(item)]))
                out->push_back(item);
        }
    } else {
        for (int32_t i = 0; i < static_cast<int32_t>(boxes_.size()); ++i)
            out->push_back(i);
        return;
    }
    if (band_always_.empty())
        return;
    for (int32_t item : band_always_) {
        const PathBox& b = boxes_[static_cast<std::size_t>(item)];
        if (!path_box_finite(b) || reaches(b))
            out->push_back(item);
    }
    std::sort(out->begin(), out->end());
}

namespace {

// Runs shorter than this on average do not pay for their bisections.
constexpr int32_t kMinMeanRunItems = 4;
// Room for the self pairs: this many an item, and one more for each share
// of items.
constexpr std::size_t kPairsPerItem = 2;
constexpr std::size_t kMorePairsShare = 4;

PathBox grown_by(const PathBox& b, double margin)
{
    return PathBox{b.xmin - margin, b.ymin - margin, b.xmax + margin, b.ymax + margin};
}

// The items of the run whose boxes, grown by `margin` when `grow`, overlap
// the fixed box (closed intervals): [*lo, *hi). Along the run each side of
// the items' boxes moves one way, grown or not, so each of the four tests of
// PathBoxIndex::overlaps holds on a prefix or a suffix of the run.
void run_stretch(const std::vector<const PathBox*>& items, bool grow, double margin, int32_t begin, int32_t end,
                 bool x_up, bool y_up, const PathBox& fixed, int32_t* lo, int32_t* hi)
{
    const PathBox* const* first = items.data() + begin;
    const PathBox* const* last = items.data() + end;
    auto bound = [&](auto holds, bool on_suffix) {
        auto test = [&](const PathBox* b) { return holds(grow ? grown_by(*b, margin) : *b); };
        if (on_suffix) {
            const PathBox* const* p = std::partition_point(first, last, [&](const PathBox* b) { return !test(b); });
            *lo = std::max(*lo, static_cast<int32_t>(p - items.data()));
        } else {
            const PathBox* const* p = std::partition_point(first, last, test);
            *hi = std::min(*hi, static_cast<int32_t>(p - items.data()));
        }
    };
    *lo = begin;
    *hi = end;
    bound([&](const PathBox& b) { return !(b.xmax < fixed.xmin); }, x_up);
    bound([&](const PathBox& b) { return !(fixed.xmax < b.xmin); }, !x_up);
    bound([&](const PathBox& b) { return !(b.ymax < fixed.ymin); }, y_up);
    bound([&](const PathBox& b) { return !(fixed.ymax < b.ymin); }, !y_up);
}

}  // namespace

bool PathBoxRuns::build(std::vector<PathBox> boxes, double margin)
{
    owned_ = std::move(boxes);
    std::vector<const PathBox*> at;
    at.reserve(owned_.size());
    for (const PathBox& b : owned_)
        at.push_back(&b);
    if (build_in_place(std::move(at), margin))
        return true;
    owned_.clear();
    return false;
}

bool PathBoxRuns::build_in_place(std::vector<const PathBox*> boxes, double margin)
{
    boxes_.clear();
    runs_.clear();
    margin_ = margin;
    const auto n = static_cast<int32_t>(boxes.size());
    if (n == 0)
        return false;
    for (const PathBox* b : boxes) {
        if (!path_box_finite(*b) || !path_box_finite(grown_by(*b, margin)))
            return false;
    }
    // Which ways the current run may still move along each axis.
    bool x_up = true;
    bool x_down = true;
    bool y_up = true;
    bool y_down = true;
    int32_t begin = 0;
    PathBox box = *boxes[0];
    for (int32_t j = 1; j <= n; ++j) {
        if (j < n) {
            const PathBox& a = *boxes[static_cast<std::size_t>(j - 1)];
            const PathBox& b = *boxes[static_cast<std::size_t>(j)];
            const bool xu = x_up && b.xmin >= a.xmin && b.xmax >= a.xmax;
            const bool xd = x_down && b.xmin <= a.xmin && b.xmax <= a.xmax;
            const bool yu = y_up && b.ymin >= a.ymin && b.ymax >= a.ymax;
            const bool yd = y_down && b.ymin <= a.ymin && b.ymax <= a.ymax;
            if ((xu || xd) && (yu || yd)) {
                x_up = xu;
                x_down = xd;
                y_up = yu;
                y_down = yd;
                path_box_merge(&box, b);
                continue;
            }
        }
        runs_.push_back(Run{begin, j, x_up, y_up, box});
        if (j < n) {
            begin = j;
            x_up = x_down = y_up = y_down = true;
            box = *boxes[static_cast<std::size_t>(j)];
        }
    }
    if (static_cast<int64_t>(runs_.size()) * kMinMeanRunItems > n) {
        runs_.clear();
        return false;
    }
    boxes_ = std::move(boxes);
    return true;
}

void PathBoxRuns::self_pairs(std::vector<std::pair<int32_t, int32_t>>* out) const
{
    pairs(nullptr, out);
}

void PathBoxRuns::pairs_between(const std::vector<int32_t>& group, std::vector<std::pair<int32_t, int32_t>>* out) const
{
    pairs(&group, out);
}

void PathBoxRuns::pairs(const std::vector<int32_t>* group, std::vector<std::pair<int32_t, int32_t>>* out) const
{
    out->clear();
    if (runs_.empty())
        return;
    // Along a curve each item meets itself and its neighbour, and a few meet
    // more: room for those at once, as a list grown step by step would hold
    // its old room and a new one twice as large together. Between groups,
    // only where curves come near one another.
    if (!group)
        out->reserve(kPairsPerItem * boxes_.size() + boxes_.size() / kMorePairsShare);
    // The groups come in order: a run's items are of the groups from its
    // first item's to its last item's, and two runs of one group alone
    // hold no pair between groups.
    auto group_of = [group](int32_t item) { return (*group)[static_cast<std::size_t>(item)]; };
    auto one_group = [&](const Run& r) { return group_of(r.begin) == group_of(r.end - 1); };
    auto kept = [&](int32_t i, int32_t k) { return !group || group_of(i) != group_of(k); };
    // The runs whose items can pair: a run's grown box is the union of its
    // items' grown boxes (rounding keeps the order of the sides).
    std::vector<PathBox> run_boxes;
    run_boxes.reserve(runs_.size());
    for (const Run& r : runs_)
        run_boxes.push_back(r.box);
    PathBoxIndex index;
    index.build(std::move(run_boxes), margin_);
    struct Partner {
        const Run* run;  // later runs come later in the list
        int32_t i0, i1;  // the items of the own run that can meet it
    };
    std::vector<int32_t> near;
    std::vector<Partner> partners;
    std::vector<int32_t> by_start;  // partners by i0
    std::vector<int32_t> active;    // partners with i0 <= i < i1, in run order
    for (std::size_t ri = 0; ri < runs_.size(); ++ri) {
        const Run& r = runs_[ri];
        const bool r_alone = group && one_group(r);
        index.query(r.box, &near);
        partners.clear();
        for (int32_t si : near) {
            if (si <= static_cast<int32_t>(ri))
                continue;
            const Run& s = runs_[static_cast<std::size_t>(si)];
            if (r_alone && one_group(s) && group_of(s.begin) == group_of(r.begin))
                continue;
            int32_t i0 = 0;
            int32_t i1 = 0;
            run_stretch(boxes_, false, margin_, r.begin, r.end, r.x_up, r.y_up, grown_by(s.box, margin_), &i0, &i1);
            if (i0 < i1)
                partners.push_back(Partner{&s, i0, i1});
        }
        if (r_alone && partners.empty())
            continue;
        by_start.resize(partners.size());
        for (std::size_t p = 0; p < partners.size(); ++p)
            by_start[p] = static_cast<int32_t>(p);
        std::stable_sort(by_start.begin(), by_start.end(),
                         [&](int32_t x, int32_t y) { return partners[x].i0 < partners[y].i0; });
        active.clear();
        std::size_t next = 0;
        for (int32_t i = r.begin; i < r.end; ++i) {
            const PathBox& b = *boxes_[static_cast<std::size_t>(i)];
            // In its own run the items meeting box i are a stretch through i.
            for (int32_t k = i; !r_alone && k < r.end &&
                                PathBoxIndex::overlaps(grown_by(*boxes_[static_cast<std::size_t>(k)], margin_), b);
                 ++k) {
                if (kept(i, k))
                    out->emplace_back(i, k);
            }
            active.erase(std::remove_if(active.begin(), active.end(), [&](int32_t p) { return partners[p].i1 <= i; }),
                         active.end());
            for (; next < by_start.size() && partners[by_start[next]].i0 <= i; ++next)
                active.insert(std::lower_bound(active.begin(), active.end(), by_start[next]), by_start[next]);
            for (int32_t p : active) {
                const Run& s = *partners[static_cast<std::size_t>(p)].run;
                int32_t k0 = 0;
                int32_t k1 = 0;
                run_stretch(boxes_, true, margin_, s.begin, s.end, s.x_up, s.y_up, b, &k0, &k1);
                for (int32_t k = k0; k < k1; ++k) {
                    if (kept(i, k))
                        out->emplace_back(i, k);
                }
            }
        }
    }
}

void PathBoxTree::build(const std::vector<PathBox>& boxes)
{
    reset(static_cast<int32_t>(boxes.size()));
    for (int32_t i = 0; i < count_; ++i)
        set(i, boxes[static_cast<std::size_t>(i)]);
    finish();
}

void PathBoxTree::reset(int32_t count)
{
    count_ = std::max(count, 0);
    size_ = 1;
    while (size_ < count_)
        size_ *= 2;
    kept_ = size_ + count_;
    tree_.assign(static_cast<std::size_t>(kept_), kEmpty);
}

PathBox PathBoxTree::whole_plane()
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    return PathBox{-inf, -inf, inf, inf};
}

void PathBoxTree::finish()
{
    // From `split` up a node has a child past the last item's leaf, read as
    // empty; below it both children are kept.
    const int32_t split = std::min(kept_ / 2, size_);
    for (int32_t k = size_ - 1; k >= std::max(split, 1); --k)
        path_box_union(node(2 * k), node(2 * k + 1), &tree_[static_cast<std::size_t>(k)]);
    for (auto k = static_cast<std::size_t>(std::max(split, 1)) - 1; k >= 1; --k)
        path_box_union(tree_[2 * k], tree_[2 * k + 1], &tree_[k]);
}

void PathBoxTree::query(const PathBox& box, std::vector<int32_t>* out) const
{
    out->clear();
    if (count_ == 0)
        return;
    if (!path_box_finite(box)) {
        for (int32_t i = 0; i < count_; ++i)
            out->push_back(i);
        return;
    }
    // Depth first, the left child first; a node is met by the query when
    // its union is (an empty one never is, nor a node past the last item's
    // leaf, which is not put on the stack). Each step takes one node and
    // puts back at most two, so the stack holds no more than the depth and
    // one.
    std::array<int32_t, 66> stack{};
    std::size_t top = 0;
    stack[top++] = 1;
    while (top > 0) {
        const int32_t k = stack[--top];
        if (!PathBoxIndex::overlaps(tree_[static_cast<std::size_t>(k)], box))
            continue;
        if (k >= size_) {
            out->push_back(k - size_);
            continue;
        }
        if (2 * k + 1 < kept_)
            stack[top++] = 2 * k + 1;
        stack[top++] = 2 * k;
    }
}
