#include "core/geometry/path/intersect/PathPolyIntersect.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/geometry/path/intersect/PathHit.h"
#include "core/geometry/path/curve/PathLineArc.h"
#include "core/geometry/path/intersect/PathLineArcIntersect.h"
#include "core/geometry/path/curve/PathSegment.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"

namespace {

bool same_point(const PathPoint& a, const PathPoint& b)
{
    const double p = path_tol_point();
    return std::fabs(a.x - b.x) <= p && std::fabs(a.y - b.y) <= p;
}

PathHit* hit_of(const PathNode* n)
{
    return static_cast<PathHit*>(path_node_data(n));
}

int32_t segment_count(const PathVertexBlock* block)
{
    return block && block->count > 1 ? block->count - 1 : 0;
}

void advance(int32_t* offset, const PathVertexBlock* block)
{
    if (offset)
        *offset += segment_count(block);
}

// ---------------------------------------------------------------------------
// Box pruning for the block pair scans.
//
// A pair of segments whose boxes, each grown by the margin below, are apart
// cannot produce a record: every root point lies on the parametrised segment,
// and it is kept only when it projects onto the other one with a parameter
// inside its range by the base tolerance, which moves a point by at most the
// base tolerance times the segment's speed at its ends (its chord length).
// Contacts of overlapping segments are end points of one segment projected
// onto the other under the same rule. So the pruned scan examines, in the
// same order, exactly the pairs that can give records, and the records and
// their merging are those of the plain scan.
// ---------------------------------------------------------------------------

PathBox grown_box(const PathSegment& seg)
{
    PathBox box{};
    path_seg_box(seg, 0.0, 1.0, &box);
    const PathPoint d{seg.p1.x - seg.p0.x, seg.p1.y - seg.p0.y};
    const double size = std::fmax(std::fmax(std::fabs(box.xmin), std::fabs(box.xmax)),
                                  std::fmax(std::fabs(box.ymin), std::fabs(box.ymax)));
    // Point tolerance, the parameter slack at the ends and a rounding margin.
    const double m = 2.0 * path_tol_point() + 4.0 * path_tol_base() * path_l1(d) + 1e-12 * size;
    path_box_grow(&box, m);
    return box;
}

bool boxes_meet(const PathBox& a, const PathBox& b)
{
    return a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax;
}

// Uniform grid over boxes: each box is listed in every cell it covers.
class BoxGrid {
public:
    explicit BoxGrid(const std::vector<PathBox>& boxes) : boxes_(boxes), stamp_(boxes.size(), -1)
    {
        const std::size_t n = boxes.size();
        if (n == 0)
            return;
        bounds_ = boxes[0];
        double extent = 0.0;
        for (const PathBox& b : boxes) {
            path_box_merge(&bounds_, b);
            extent += std::fmax(b.xmax - b.xmin, b.ymax - b.ymin);
        }
        const double w = bounds_.xmax - bounds_.xmin;
        const double h = bounds_.ymax - bounds_.ymin;
        // Cells about the size of a typical box, and not many more cells than
        // boxes.
        double cell = std::fmax(extent / static_cast<double>(n), std::sqrt(w * h / static_cast<double>(n)));
        if (!(cell > 0.0) || !std::isfinite(cell))
            cell = std::fmax(std::fmax(w, h), 1.0);
        const double limit = 4.0 * static_cast<double>(n) + 16.0;
        while ((std::floor(w / cell) + 1.0) * (std::floor(h / cell) + 1.0) > limit)
            cell *= 2.0;
        cell_ = cell;
        nx_ = static_cast<int32_t>(std::floor(w / cell)) + 1;
        ny_ = static_cast<int32_t>(std::floor(h / cell)) + 1;

        std::vector<int32_t> counts(static_cast<std::size_t>(nx_) * ny_ + 1, 0);
        for (const PathBox& b : boxes)
            for_cells(b, [&](std::size_t c) { ++counts[c + 1]; });
        for (std::size_t c = 1; c < counts.size(); ++c)
            counts[c] += counts[c - 1];
        start_ = counts;
        items_.resize(static_cast<std::size_t>(counts.back()));
        for (std::size_t i = 0; i < n; ++i)
            for_cells(boxes[i],
                      [&](std::size_t c) { items_[static_cast<std::size_t>(counts[c]++)] = static_cast<int32_t>(i); });
    }

    // Indices of the boxes meeting q, ascending, each once.
    void query(const PathBox& q, std::vector<int32_t>* out)
    {
        out->clear();
        if (boxes_.empty() || !boxes_meet(q, bounds_))
            return;
        ++tag_;
        for_cells(q, [&](std::size_t c) {
            for (int32_t k = start_[c]; k < start_[c + 1]; ++k) {
                const int32_t i = items_[static_cast<std::size_t>(k)];
                if (stamp_[static_cast<std::size_t>(i)] == tag_)
                    continue;
                stamp_[static_cast<std::size_t>(i)] = tag_;
                if (boxes_meet(q, boxes_[static_cast<std::size_t>(i)]))
                    out->push_back(i);
            }
        });
        std::sort(out->begin(), out->end());
    }

private:
    int32_t cell_index(double v, double lo, int32_t n) const
    {
        const double f = std::floor((v - lo) / cell_);
        if (!(f >= 0.0))
            return 0;
        if (f >= static_cast<double>(n - 1))
            return n - 1;
        return static_cast<int32_t>(f);
    }

    template <typename Fn>
    void for_cells(const PathBox& b, Fn&& fn) const
    {
        const int32_t x0 = cell_index(b.xmin, bounds_.xmin, nx_);
        const int32_t x1 = cell_index(b.xmax, bounds_.xmin, nx_);
        const int32_t y0 = cell_index(b.ymin, bounds_.ymin, ny_);
        const int32_t y1 = cell_index(b.ymax, bounds_.ymin, ny_);
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                fn(static_cast<std::size_t>(y) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(x));
    }

    const std::vector<PathBox>& boxes_;
    std::vector<int32_t> stamp_;
    std::vector<int32_t> start_;
    std::vector<int32_t> items_;
    PathBox bounds_{};
    double cell_ = 1.0;
    int32_t nx_ = 1;
    int32_t ny_ = 1;
    int32_t tag_ = 0;
};

std::vector<PathSegment> block_segments(const PathVertexBlock* block)
{
    std::vector<PathSegment> segs(static_cast<std::size_t>(segment_count(block)));
    for (std::size_t i = 0; i < segs.size(); ++i)
        segs[i] = path_vertex_segment(block->vertices, static_cast<int32_t>(i));
    return segs;
}

std::vector<PathBox> segment_boxes(const std::vector<PathSegment>& segs)
{
    std::vector<PathBox> boxes(segs.size());
    for (std::size_t i = 0; i < segs.size(); ++i)
        boxes[i] = grown_box(segs[i]);
    return boxes;
}

// The block scans run segment by segment along the first block, so every
// record's p1 lies within [offset + i - base, offset + i + 1 + base] for the
// segment i that made it. A record repeats only one whose p1 is within the
// point tolerance, that is one made by the last `reach` segments: the walk
// back of path_poly_hit_add is given just those records, which keeps its
// answers and makes the scans linear in the number of records.
class RecentRecords {
public:
    explicit RecentRecords(std::size_t segments)
        : start_(segments + 1, 0),
          reach_(2 + static_cast<int32_t>(std::fmin(std::floor(path_tol_point() + 2.0 * path_tol_base()), 1e6)))
    {
    }
    // Called when segment i of the first block begins.
    void begin(std::size_t i) { start_[i] = added_; }
    // Records the walk back must see for segment i.
    int32_t window(std::size_t i) const
    {
        const std::size_t from = i >= static_cast<std::size_t>(reach_) ? i - static_cast<std::size_t>(reach_) : 0;
        return added_ - start_[from];
    }
    void add() { ++added_; }
    int32_t added() const { return added_; }

private:
    std::vector<int32_t> start_;
    int32_t reach_;
    int32_t added_ = 0;
};

bool use_pruning(PathPairScan scan, std::size_t na, std::size_t nb)
{
    if (scan == PathPairScan::all)
        return false;
    if (scan == PathPairScan::pruned)
        return true;
    return na > 4 && nb > 4 && na * nb > 4096;
}

// One segment pair (i of A, j of B) of a block pair scan.
void block_pair(const PathSegment& sa, std::size_t i, int32_t ga, const PathSegment& sb, int32_t gb, RecentRecords* rec,
                PathList* list)
{
    double ta[2], tb[2];
    PathPoint pts[2];
    int32_t ord[2];
    int32_t n = path_seg_intersect(sa, sb, ta, tb, pts, ord);
    if (n < 0)
        n = path_seg_overlap_contacts(sa, sb, ta, tb, pts, ord);
    for (int32_t k = 0; k < n; ++k)
        if (path_poly_hit_add(ga + ta[k], ga, gb + tb[k], gb, pts[k], ord[k], rec->window(i), list))
            rec->add();
}

void self_pair(const PathSegment& sj, std::size_t j, int32_t gj, const PathSegment& sk, int32_t gk, RecentRecords* rec,
               PathList* list)
{
    double ta[2], tb[2];
    PathPoint pts[2];
    int32_t ord[2];
    const int32_t n = path_seg_intersect(sj, sk, ta, tb, pts, ord);
    for (int32_t i = 0; i < n; ++i) {
        const double u = gj + ta[i];
        const double v = gk + tb[i];
        // The vertex that neighbours share is no self-intersection.
        if (std::fabs(u - v) <= path_tol_point())
            continue;
        if (path_poly_hit_add(u, gj, v, gk, pts[i], ord[i], rec->window(j), list))
            rec->add();
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Blocks
// ---------------------------------------------------------------------------

bool path_poly_hit_add(double ta, int32_t span_a, double tb, int32_t span_b, const PathPoint& point, int32_t order,
                       int32_t n, PathList* list)
{
    if (!list)
        return false;
    const double pt = path_tol_point();
    const PathNode* node = list->tail;
    for (int32_t i = 0; i < n && node; ++i, node = node->prev) {
        PathHit* h = hit_of(node);
        if (!h)
            continue;
        if (std::fabs(h->p1.t - ta) <= pt && std::fabs(h->p2.t - tb) <= pt) {
            if (order < 0)
                h->order = order;
            return false;
        }
    }
    return path_hit_append(list, point, 0.0, PathParam{ta, span_a}, PathParam{tb, span_b}, order, 0) != nullptr;
}

int32_t path_poly_intersect_blocks(const PathVertexBlock* a, int32_t* offset_a, const PathVertexBlock* b,
                                   int32_t* offset_b, PathList* list, PathPairScan scan)
{
    if (a == b) {
        const int32_t n = path_poly_self_intersect_block(a, offset_a, list, scan);
        if (offset_b && offset_b != offset_a)
            advance(offset_b, b);
        return n;
    }
    const int32_t oa = offset_a ? *offset_a : 0;
    const int32_t ob = offset_b ? *offset_b : 0;
    advance(offset_a, a);
    advance(offset_b, b);
    if (!list)
        return 0;
    const std::vector<PathSegment> sa = block_segments(a);
    const std::vector<PathSegment> sb = block_segments(b);
    RecentRecords rec(sa.size());
    if (!use_pruning(scan, sa.size(), sb.size())) {
        for (std::size_t i = 0; i < sa.size(); ++i) {
            rec.begin(i);
            for (std::size_t j = 0; j < sb.size(); ++j)
                block_pair(sa[i], i, oa + static_cast<int32_t>(i), sb[j], ob + static_cast<int32_t>(j), &rec, list);
        }
        return rec.added();
    }
    const std::vector<PathBox> boxes_b = segment_boxes(sb);
    BoxGrid grid(boxes_b);
    std::vector<int32_t> cand;
    for (std::size_t i = 0; i < sa.size(); ++i) {
        rec.begin(i);
        grid.query(grown_box(sa[i]), &cand);
        for (int32_t j : cand)
            block_pair(sa[i], i, oa + static_cast<int32_t>(i), sb[static_cast<std::size_t>(j)], ob + j, &rec, list);
    }
    return rec.added();
}

int32_t path_poly_self_intersect_block(const PathVertexBlock* block, int32_t* offset, PathList* list, PathPairScan scan)
{
    const int32_t o = offset ? *offset : 0;
    advance(offset, block);
    if (!list)
        return 0;
    const std::vector<PathSegment> segs = block_segments(block);
    const std::size_t n = segs.size();
    RecentRecords rec(n);
    if (!use_pruning(scan, n, n)) {
        for (std::size_t j = 0; j < n; ++j) {
            rec.begin(j);
            for (std::size_t k = j + 1; k < n; ++k)
                self_pair(segs[j], j, o + static_cast<int32_t>(j), segs[k], o + static_cast<int32_t>(k), &rec, list);
        }
        return rec.added();
    }
    const std::vector<PathBox> boxes = segment_boxes(segs);
    BoxGrid grid(boxes);
    std::vector<int32_t> cand;
    for (std::size_t j = 0; j < n; ++j) {
        rec.begin(j);
        grid.query(boxes[j], &cand);
        for (int32_t k : cand)
            if (static_cast<std::size_t>(k) > j)
                self_pair(segs[j], j, o + static_cast<int32_t>(j), segs[static_cast<std::size_t>(k)], o + k, &rec,
                          list);
    }
    return rec.added();
}

int32_t path_poly_intersect_line(const PathVertexBlock* block, int32_t* offset, const PathLineBody& line,
                                 PathList* list)
{
    const int32_t o = offset ? *offset : 0;
    advance(offset, block);
    if (!list)
        return 0;
    const int32_t n = segment_count(block);
    RecentRecords rec(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const std::size_t si = static_cast<std::size_t>(i);
        rec.begin(si);
        const PathSegment seg = path_vertex_segment(block->vertices, i);
        double ts[2], tl[2];
        PathPoint pts[2];
        int32_t ord[2];
        const int32_t m = path_seg_intersect_line(seg, line, ts, tl, pts, ord);
        for (int32_t k = 0; k < m; ++k)
            if (path_poly_hit_add(o + i + ts[k], o + i, tl[k], 1, pts[k], ord[k], rec.window(si), list))
                rec.add();
    }
    return rec.added();
}

int32_t path_poly_intersect_arc(const PathVertexBlock* block, int32_t* offset, const PathArcBody& arc, bool complement,
                                PathList* list)
{
    const int32_t o = offset ? *offset : 0;
    advance(offset, block);
    if (!list)
        return 0;
    const int32_t n = segment_count(block);
    RecentRecords rec(static_cast<std::size_t>(n));

    if (arc.degenerate) {
        // The arc stands for its centre; its stored segment is only a
        // substitute circle.
        PathPoint c{};
        path_arc_body_centre(arc, &c);
        for (int32_t i = 0; i < n; ++i) {
            const std::size_t si = static_cast<std::size_t>(i);
            rec.begin(si);
            const PathSegment seg = path_vertex_segment(block->vertices, i);
            double t = 0.0;
            PathPoint foot{};
            if (path_seg_project(seg, c, &t, &foot) && same_point(foot, c) &&
                path_poly_hit_add(o + i + t, o + i, 0.0, 0, c, 1, rec.window(si), list))
                rec.add();
        }
        return rec.added();
    }

    PathSegment pieces[2];
    pieces[0] = arc.seg;
    const int32_t np = complement && path_seg_complement(arc.seg, &pieces[1]) ? 2 : 1;
    for (int32_t i = 0; i < n; ++i) {
        const std::size_t si = static_cast<std::size_t>(i);
        rec.begin(si);
        const PathSegment seg = path_vertex_segment(block->vertices, i);
        for (int32_t piece = 0; piece < np; ++piece) {
            double ts[2], ta[2];
            PathPoint pts[2];
            int32_t ord[2];
            const int32_t m = path_seg_intersect(seg, pieces[piece], ts, ta, pts, ord);
            for (int32_t k = 0; k < m; ++k)
                if (path_poly_hit_add(o + i + ts[k], o + i, piece + ta[k], piece, pts[k], ord[k], rec.window(si), list))
                    rec.add();
        }
    }
    return rec.added();
}
