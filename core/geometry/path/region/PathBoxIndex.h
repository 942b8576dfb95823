// A uniform grid over boxes, for the region engine's pruning of pair tests.
//
// The engine's passes walk every pair of edges (or a point against every
// path) in list order, and their answers depend on that order. The grid only
// names the candidates: a query answers the items whose boxes can touch the
// query box, in ascending item order, so that a caller that runs its exact
// test over the candidates visits them exactly as the full walk would, minus
// items the exact test would have refused anyway.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/base/PathVector.h"

class PathBoxIndex {
public:
    PathBoxIndex() = default;

    // Indexes the boxes (item i is boxes[i]); each box is grown by `margin`
    // on every side first. Boxes with NaN coordinates are kept aside and
    // answered by every query.
    // Without `grid` only the ray queries are served.
    void build(std::vector<PathBox> boxes, double margin, bool grid = true);

    // As build, for an index whose queries are its own items' boxes (a
    // search for the crossings of a long outline with itself): where the
    // items follow a curve through a wide extent, the cells are sized to
    // the items rather than to the extent, so that a query meets a few
    // items instead of a growing share of the outline.
    void build_fitted(std::vector<PathBox> boxes, double margin);

    // Items whose grown box overlaps the query box (closed intervals), in
    // ascending order, into `out` (cleared first).
    void query(const PathBox& box, std::vector<int32_t>* out) const;

    // Whether a query with the box, which must be finite, names the item:
    // the answer of query is every item for which this holds.
    bool names(int32_t item, const PathBox& box) const
    {
        const PathBox& b = boxes_[static_cast<std::size_t>(item)];
        return !path_box_finite(b) || overlaps(b, box);
    }

    // The test of a grown box against a query box (closed intervals).
    static bool overlaps(const PathBox& a, const PathBox& b)
    {
        return !(a.xmax < b.xmin || b.xmax < a.xmin || a.ymax < b.ymin || b.ymax < a.ymin);
    }

    // Items whose grown box reaches the horizontal ray from (x, y) towards +x
    // (box xmax >= x and ymin <= y <= ymax), ascending. Served by a finer
    // index of horizontal bands, built on first use.
    void query_ray(double x, double y, std::vector<int32_t>* out) const;

    // The first `n` box queries, and the first `n` ray queries, read every
    // box in turn instead of making the cells or the bands first (the same
    // answers): for users that may ask only a handful of questions, where
    // making the cells costs as much as a few dozen such reads. 0 (the
    // default): made on the first query. Kept across builds.
    void set_plain_queries(int32_t n) { plain_limit_ = n; }

    int32_t size() const { return static_cast<int32_t>(boxes_.size()); }
    const PathBox& box(int32_t i) const { return boxes_[static_cast<std::size_t>(i)]; }

private:
    int32_t cell_x(double x) const;
    int32_t cell_y(double y) const;
    void collect(int32_t cx0, int32_t cy0, int32_t cx1, int32_t cy1, std::vector<int32_t>* out) const;

    std::vector<PathBox> boxes_;
    PathBox extent_{0.0, 0.0, 0.0, 0.0};
    // The cells, made on the first box query.
    void build_cells() const;
    // The cells each item covers (none for the items put in always_).
    struct CellRange {
        int32_t x0, x1, y0, y1;
        int64_t cells() const { return static_cast<int64_t>(x1 - x0 + 1) * static_cast<int64_t>(y1 - y0 + 1); }
    };
    std::vector<CellRange> item_cells() const;
    mutable bool cells_pending_ = false;
    // Queries answered by reading every box so far (box and ray queries
    // apart), up to plain_limit_.
    int32_t plain_limit_ = 0;
    bool all_finite_ = true;  // every grown box finite
    mutable int32_t plain_queries_ = 0;
    mutable int32_t plain_rays_ = 0;
    mutable int32_t nx_ = 0;
    mutable int32_t ny_ = 0;
    mutable double sx_ = 1.0;  // cells per unit in x
    mutable double sy_ = 1.0;
    mutable std::vector<int32_t> cell_start_;  // nx * ny + 1 offsets into cell_items_
    mutable std::vector<int32_t> cell_items_;
    mutable std::vector<int32_t> always_;  // items too large for the cells, or not finite

    // Fine cells for items that follow a curve through a wide extent (the
    // edges of a densely sampled outline): a grid of as many cells as items
    // over the extent would hold hundreds of them per cell. The cells are
    // squares of side 1 / sx_ sized to the items, and only those that hold
    // an item are kept, in a hash table of their keys.
    bool fitted_ = false;
    mutable bool sparse_ = false;
    struct Slot {
        uint64_t key;  // all ones where free
        int32_t cell;
    };
    mutable std::vector<Slot> slots_;
    mutable uint64_t slot_mask_ = 0;
    // The last cell looked up: neighbouring items and queries mostly share it.
    mutable uint64_t last_key_ = 0;
    mutable int32_t last_cell_ = -1;
    mutable int32_t sparse_cells_ = 0;  // cells that hold an item
    bool try_sparse(int32_t n, double w, double h) const;
    void build_sparse(double side) const;
    int32_t find_cell(int32_t x, int32_t y) const;
    void collect_sparse(const PathBox& box, std::vector<int32_t>* out) const;
    mutable std::vector<uint32_t> stamp_;
    mutable uint32_t epoch_ = 0;

    // Before the bands, ray queries read the boxes of runs of consecutive
    // items (16 items a run, 16 runs a group) and only the items
    // of the runs the ray reaches: items in list order lie mostly near one
    // another, so a handful of rays costs a pass over the items once and a
    // few hundredths of one per ray. The bands are made once the rays have
    // read as many boxes as there are items several times over.
    void build_blocks() const;
    void query_blocks(double x, double y, std::vector<int32_t>* out) const;
    mutable bool blocks_built_ = false;
    mutable std::vector<PathBox> block_boxes_;  // NaN where an item's box is not finite
    mutable std::vector<PathBox> group_boxes_;
    mutable int64_t block_reads_ = 0;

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

// The boxes of a sequence of items searched against themselves (the edges of
// a long chain, for the places where it meets itself), cut into runs of
// consecutive boxes that move one way along each axis: each box's low and
// high sides no lower than the previous box's, or no higher. Within a run
// the items whose grown boxes meet a given box form one stretch, so that the
// pairs come from the runs' boxes and bisection instead of cells.
class PathBoxRuns {
public:
    // Grows every box by `margin` as PathBoxIndex does. False (nothing to
    // ask) when a box is not finite, or when the runs are too short for the
    // search to gain over a PathBoxIndex.
    bool build(std::vector<PathBox> boxes, double margin);
    // As build, over boxes that lie elsewhere (item i is *boxes[i]), read
    // there by self_pairs too: they must stay where they are, unchanged,
    // until the pairs are made. Holds a pointer for each item instead of a box.
    bool build_in_place(std::vector<const PathBox*> boxes, double margin);

    // Every pair (i, k), i <= k, whose grown box k overlaps box i (closed
    // intervals), ascending by i, then k: what a query of each box i on a
    // PathBoxIndex over the same boxes and margin names with k >= i.
    void self_pairs(std::vector<std::pair<int32_t, int32_t>>* out) const;
    // The pairs of self_pairs whose items lie in different groups (group[i]
    // of item i, the groups in ascending order along the items), in the same
    // order.
    void pairs_between(const std::vector<int32_t>& group, std::vector<std::pair<int32_t, int32_t>>* out) const;

    int32_t runs() const { return static_cast<int32_t>(runs_.size()); }

private:
    void pairs(const std::vector<int32_t>* group, std::vector<std::pair<int32_t, int32_t>>* out) const;
    struct Run {
        int32_t begin, end;
        bool x_up, y_up;  // the sides grow along the run (else they shrink)
        PathBox box;      // union of the items' boxes
    };
    std::vector<const PathBox*> boxes_;  // as given, grown by margin_ where read so
    std::vector<PathBox> owned_;         // the boxes given to build
    std::vector<Run> runs_;
    double margin_ = 0.0;
};

// Boxes of items that come in an order along which neighbours lie near one
// another (the edges of a chain), under a binary tree of the unions of runs
// of consecutive items. A query reads only the runs whose union meets its
// box, left to right, so that it names the items in ascending order without
// sorting; where a grid's cells would be many times smaller than the query
// (a box about a corner of a finely sampled outline), it reads a few runs
// instead of every cell.
class PathBoxTree {
public:
    // Item i is boxes[i], read as it is (an infinite side reaches
    // everything that way; a box inside out meets only queries that span
    // it), except that a box with NaN is taken as the whole plane.
    void build(const std::vector<PathBox>& boxes);
    // The same in steps, for callers that make the boxes one by one: room
    // for `count` items (each an empty box until set), then each item's box,
    // then the unions.
    void reset(int32_t count);
    void set(int32_t item, const PathBox& box)
    {
        const bool nan = box.xmin != box.xmin || box.ymin != box.ymin || box.xmax != box.xmax || box.ymax != box.ymax;
        tree_[static_cast<std::size_t>(size_ + item)] = nan ? whole_plane() : box;
    }
    void finish();

    // Items whose box overlaps the query box (closed intervals), ascending,
    // into `out` (cleared first): every item for a query box that is not
    // finite. Over finite boxes, what PathBoxIndex::query answers with no
    // margin.
    void query(const PathBox& box, std::vector<int32_t>* out) const;

    int32_t count() const { return count_; }
    // The tree itself, for walks of their own: node 1 is the root, node k
    // has the children 2k and 2k + 1, and item i is the leaf leaves() + i
    // (leaves() a power of two; the leaves past the items hold an empty box,
    // xmin > xmax, and are not kept).
    int32_t leaves() const { return size_; }
    const PathBox& node(int32_t k) const { return k < kept_ ? tree_[static_cast<std::size_t>(k)] : kEmpty; }

private:
    static PathBox whole_plane();
    static constexpr PathBox kEmpty{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};

    int32_t count_ = 0;
    int32_t size_ = 1;
    int32_t kept_ = 0;  // nodes kept: those up to the last item's leaf
    std::vector<PathBox> tree_;
};

// The tree of PathBoxTree over items whose boxes can be made again at any
// time (the segments of a polyline, from its vertices), keeping only the
// nodes `dropped` levels or more above the leaves: a node below them, and a
// leaf, is made afresh on each read as the union of its items' boxes, in the
// order of unions that PathBoxTree's finish takes, so that every node reads
// bit for bit as PathBoxTree's does over the same boxes. The tree holds one
// box for every 2^dropped leaves, for searches few enough that making the
// lowest levels again costs less than keeping them.
//
// box_of(i) gives item i's box (called for items in [0, count) only, in
// ascending order within one build or one node); it must give the same box
// on each call while the tree is read.
class PathBoxTreeTop {
public:
    // Reads every item's box once, in ascending order.
    template <typename BoxOf>
    void build(int32_t count, int32_t dropped, BoxOf&& box_of)
    {
        made_boxes_.reset();
        made_known_.clear();
        count_ = std::max(count, 0);
        size_ = 1;
        while (size_ < count_)
            size_ *= 2;
        height_ = std::clamp(dropped, 0, std::countr_zero(static_cast<uint32_t>(size_)));
        top_ = size_ >> height_;
        empty_[0] = kEmpty;
        for (std::size_t h = 1; h <= static_cast<std::size_t>(height_); ++h)
            path_box_union(empty_[h - 1], empty_[h - 1], &empty_[h]);
        // The lowest level kept stops at the last node over an item: those
        // past it are empty_[height_].
        kept_end_ =
            top_ + static_cast<int32_t>((static_cast<int64_t>(count_) + (int64_t{1} << height_) - 1) >> height_);
        kept_.assign(static_cast<std::size_t>(kept_end_), kEmpty);
        if (height_ == 0) {
            for (int32_t i = 0; i < count_; ++i)
                kept_[static_cast<std::size_t>(top_ + i)] = leaf(i, box_of);
        } else {
            for (int32_t k = top_; k < kept_end_; ++k)
                kept_[static_cast<std::size_t>(k)] = items_union((k - top_) << height_, height_, box_of);
        }
        for (int32_t k = top_ - 1; k >= 1; --k) {
            const auto left = 2 * static_cast<std::size_t>(k);
            path_box_union(left < kept_.size() ? kept_[left] : empty_[static_cast<std::size_t>(height_)],
                           left + 1 < kept_.size() ? kept_[left + 1] : empty_[static_cast<std::size_t>(height_)],
                           &kept_[static_cast<std::size_t>(k)]);
        }
    }

    // Node k as PathBoxTree::node(k) answers it: node 1 the root, node k
    // with the children 2k and 2k + 1, item i the leaf leaves() + i. A node
    // below the levels kept is made into the tree's scratch, which the next
    // read overwrites (a tree is read by one thread at a time).
    //
    // Once the tree is asked to keep what it makes (keep_made), a node made
    // is kept from its first read on, the same box: its items must not
    // change while the tree is read. The room for them is taken at the
    // first node made and filled only where the reads reach.
    template <typename BoxOf>
    const PathBox& node(int32_t k, BoxOf&& box_of) const
    {
        if (k < kept_end_) [[likely]]
            return kept_[static_cast<std::size_t>(k)];
        return made_read(k, box_of);
    }
    // Whether the nodes below the levels kept are kept once made (for a
    // tree read by many searches).
    void keep_made(bool keep) { keep_made_ = keep; }

    int32_t count() const { return count_; }
    int32_t leaves() const { return size_; }
    // The boxes kept: the nodes from `dropped` levels above the leaves up,
    // to the last over an item (and node 0, unused).
    std::size_t kept() const { return kept_.size(); }

private:
    static constexpr PathBox kEmpty{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    static constexpr int32_t kMostLevels = 32;

    // Item i's box as PathBoxTree::set takes it: one with NaN is the whole
    // plane.
    template <typename BoxOf>
    static PathBox leaf(int32_t i, BoxOf&& box_of)
    {
        const PathBox box = box_of(i);
        if (box.xmin != box.xmin || box.ymin != box.ymin || box.xmax != box.xmax || box.ymax != box.ymax) {
            constexpr double inf = std::numeric_limits<double>::infinity();
            return PathBox{-inf, -inf, inf, inf};
        }
        return box;
    }

    // A node read below the levels kept, or past the last node kept: made
    // into the scratch, or kept once made.
    template <typename BoxOf>
    [[gnu::noinline, gnu::cold]] const PathBox& made_read(int32_t k, BoxOf&& box_of) const
    {
        // Nodes past the last one kept, with no level dropped, lie over no
        // item: they are made at once, and nothing is kept for them.
        if (keep_made_ && height_ > 0 && k < 2 * size_) {
            if (!made_boxes_) {
                made_boxes_ = std::make_unique_for_overwrite<PathBox[]>(static_cast<std::size_t>(2 * size_));
                made_known_.assign(static_cast<std::size_t>(2 * size_), 0);
            }
            const auto at = static_cast<std::size_t>(k);
            if (!made_known_[at]) {
                made_boxes_[at] = made_node(k, box_of);
                made_known_[at] = 1;
            }
            return made_boxes_[at];
        }
        made_ = made_node(k, box_of);
        return made_;
    }

    // A node below the levels kept, or past the last node kept.
    template <typename BoxOf>
    PathBox made_node(int32_t k, BoxOf&& box_of) const
    {
        if (k < 1 || k >= 2 * size_)
            return kEmpty;
        const int32_t h = std::countr_zero(static_cast<uint32_t>(size_)) + 1 -
                          static_cast<int32_t>(std::bit_width(static_cast<uint32_t>(k)));
        return items_union((k << h) - size_, h, box_of);
    }

    // The node `h` levels above the leaves whose first item is `first`: its
    // leaves read left to right, each pair of neighbouring subtrees joined
    // as soon as the right one is complete (the left side first), which is
    // the order of the unions up the tree.
    template <typename BoxOf>
    PathBox items_union(int32_t first, int32_t h, BoxOf&& box_of) const
    {
        if (first >= count_)
            return empty_[static_cast<std::size_t>(h)];
        std::array<PathBox, kMostLevels + 1> level;
        const int32_t n = 1 << h;
        PathBox box = kEmpty;
        for (int32_t j = 0; j < n; ++j) {
            const int32_t item = first + j;
            box = item < count_ ? leaf(item, box_of) : kEmpty;
            int32_t up = 0;
            for (; (j >> up) & 1; ++up)
                path_box_union(level[static_cast<std::size_t>(up)], PathBox(box), &box);
            level[static_cast<std::size_t>(up)] = box;
        }
        return box;
    }

    int32_t count_ = 0;
    int32_t size_ = 1;
    int32_t height_ = 0;         // levels not kept
    int32_t top_ = 1;            // nodes on the lowest level kept
    int32_t kept_end_ = 1;       // past the last node kept
    std::vector<PathBox> kept_;  // nodes 1 to kept_end_ - 1 (0 unused, empty)
    mutable PathBox made_{};     // the last node made
    bool keep_made_ = false;
    mutable std::unique_ptr<PathBox[]> made_boxes_;  // by node, where made_known_
    mutable std::vector<uint8_t> made_known_;
    std::array<PathBox, kMostLevels + 1> empty_{};  // by height: a node over leaves past the last item
};
