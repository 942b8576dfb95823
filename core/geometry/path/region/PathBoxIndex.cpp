#include "core/geometry/path/region/PathBoxIndex.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// An item covering more cells than this is tested on every query instead:
// long edges would otherwise fill the grid.
constexpr int64_t kMaxCellsPerItem = 64;
constexpr int32_t kMaxCellsPerAxis = 4096;

bool finite_box(const PathBox& b)
{
    return std::isfinite(b.xmin) && std::isfinite(b.ymin) && std::isfinite(b.xmax) && std::isfinite(b.ymax);
}

bool overlaps(const PathBox& a, const PathBox& b)
{
    return !(a.xmax < b.xmin || b.xmax < a.xmin || a.ymax < b.ymin || b.ymax < a.ymin);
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

void PathBoxIndex::build(std::vector<PathBox> boxes, double margin, bool grid)
{
    bands_built_ = false;
    band_start_.clear();
    band_items_.clear();
    band_always_.clear();
    boxes_ = std::move(boxes);
    always_.clear();
    cell_items_.clear();
    cell_start_.clear();
    const auto n = static_cast<int32_t>(boxes_.size());
    bool have_extent = false;
    for (PathBox& b : boxes_) {
        b.xmin -= margin;
        b.ymin -= margin;
        b.xmax += margin;
        b.ymax += margin;
        if (!finite_box(b))
            continue;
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
    stamp_.assign(boxes_.size(), 0u);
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
    const double w = extent_.xmax - extent_.xmin;
    const double h = extent_.ymax - extent_.ymin;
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
    struct Range {
        int32_t x0, x1, y0, y1;
    };
    std::vector<Range> ranges(boxes_.size(), Range{0, -1, 0, -1});
    for (int32_t i = 0; i < n; ++i) {
        const PathBox& b = boxes_[static_cast<std::size_t>(i)];
        if (!finite_box(b)) {
            always_.push_back(i);
            continue;
        }
        const Range r{cell_x(b.xmin), cell_x(b.xmax), cell_y(b.ymin), cell_y(b.ymax)};
        if (static_cast<int64_t>(r.x1 - r.x0 + 1) * static_cast<int64_t>(r.y1 - r.y0 + 1) > kMaxCellsPerItem) {
            always_.push_back(i);
            continue;
        }
        ranges[static_cast<std::size_t>(i)] = r;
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
        const Range& r = ranges[static_cast<std::size_t>(i)];
        for (int32_t y = r.y0; y <= r.y1; ++y)
            for (int32_t x = r.x0; x <= r.x1; ++x)
                cell_items_[static_cast<std::size_t>(fill[static_cast<std::size_t>(y) * nx_ + x]++)] = i;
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
    if (++epoch_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0u);
        epoch_ = 1;
    }
    const bool finite = finite_box(box);
    if (finite)
        collect(cell_x(box.xmin), cell_y(box.ymin), cell_x(box.xmax), cell_y(box.ymax), out);
    else
        collect(0, 0, nx_ - 1, ny_ - 1, out);
    std::size_t keep = 0;
    for (int32_t item : *out) {
        if (!finite || overlaps(boxes_[static_cast<std::size_t>(item)], box))
            (*out)[keep++] = item;
    }
    out->resize(keep);
    for (int32_t item : always_) {
        const PathBox& b = boxes_[static_cast<std::size_t>(item)];
        if (!finite || !finite_box(b) || overlaps(b, box))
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
    // often: the registrations stay within a few times the item count.
    nb_ = static_cast<int32_t>(std::clamp(static_cast<double>(n), 1.0, 65536.0));
    if (!(h > 0.0) || !std::isfinite(h))
        nb_ = 1;
    auto band_of = [&](double y, double scale) { return clamp_cell((y - extent_.ymin) * scale, nb_); };
    const int64_t budget = 8 * static_cast<int64_t>(n) + 1024;
    while (nb_ > 1) {
        const double scale = nb_ / h;
        int64_t total = 0;
        for (const PathBox& b : boxes_) {
            if (finite_box(b))
                total += band_of(b.ymax, scale) - band_of(b.ymin, scale) + 1;
        }
        if (total <= budget)
            break;
        nb_ /= 2;
    }
    sb_ = nb_ > 1 ? nb_ / h : 0.0;
    auto band = [&](double y) { return band_of(y, sb_); };
    std::vector<int32_t> count(static_cast<std::size_t>(nb_) + 1, 0);
    std::vector<uint8_t> banded(boxes_.size(), 0);
    for (int32_t i = 0; i < n; ++i) {
        const PathBox& b = boxes_[static_cast<std::size_t>(i)];
        if (!finite_box(b)) {
            band_always_.push_back(i);
            continue;
        }
        const int32_t b0 = band(b.ymin);
        const int32_t b1 = band(b.ymax);
        banded[static_cast<std::size_t>(i)] = 1;
        for (int32_t k = b0; k <= b1; ++k)
            ++count[static_cast<std::size_t>(k) + 1];
    }
    for (std::size_t k = 1; k < count.size(); ++k)
        count[k] += count[k - 1];
    band_start_ = count;
    band_items_.assign(static_cast<std::size_t>(count.back()), 0);
    std::vector<int32_t> fill(count.begin(), count.end() - 1);
    for (int32_t i = 0; i < n; ++i) {
        if (!banded[static_cast<std::size_t>(i)])
            continue;
        const PathBox& b = boxes_[static_cast<std::size_t>(i)];
        for (int32_t k = band(b.ymin); k <= band(b.ymax); ++k)
            band_items_[static_cast<std::size_t>(fill[static_cast<std::size_t>(k)]++)] = i;
    }
}

void PathBoxIndex::query_ray(double x, double y, std::vector<int32_t>* out) const
{
    out->clear();
    if (boxes_.empty())
        return;
    if (!bands_built_)
        build_bands();
    const bool finite = std::isfinite(x) && std::isfinite(y);
    auto reaches = [&](const PathBox& b) { return !(b.xmax < x) && !(y < b.ymin) && !(b.ymax < y); };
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
        if (!finite_box(b) || reaches(b))
            out->push_back(item);
    }
    std::sort(out->begin(), out->end());
}
