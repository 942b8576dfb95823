#include "core/geometry/path/intersect/PathPolyIntersect.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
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

bool box_has_nan(const PathBox& x)
{
    return std::isnan(x.xmin) || std::isnan(x.ymin) || std::isnan(x.xmax) || std::isnan(x.ymax);
}

double larger(double a, double b)
{
    return a > b ? a : b;
}

// A coordinate of moderate size and not zero: |x| in (0, 1e300] (a NaN
// fails both tests). Branch-free, for the loops over every vertex.
bool plain_coordinate(double x)
{
    constexpr double kFar = 1e300;
    const double m = std::fabs(x);
    return (m > 0.0) & (m <= kFar);
}

// The grown box of segment i of a vertex array. path_seg_box gives a
// straight segment (bulge 0) whose coordinates are moderate and none of them
// zero exactly the box of its two end points; its grown box is then that box
// grown by the margin of grown_box, by the same arithmetic (fmax and the
// plain comparison agree on finite values), without the segment copy or the
// box routine. Every other segment takes grown_box itself.
PathBox vertex_grown_box(const PathVertex* v, std::size_t i)
{
    const PathVertex& a = v[i];
    const PathVertex& b = v[i + 1];
    if (!((a.bulge == 0.0) & plain_coordinate(a.x) & plain_coordinate(a.y) & plain_coordinate(b.x) &
          plain_coordinate(b.y)))
        return grown_box(path_vertex_segment(v, static_cast<int32_t>(i)));
    // The box of a grown by b (path_box_add_point).
    PathBox box{b.x < a.x ? b.x : a.x, b.y < a.y ? b.y : a.y, b.x > a.x ? b.x : a.x, b.y > a.y ? b.y : a.y};
    const PathPoint d{b.x - a.x, b.y - a.y};
    const double size =
        larger(larger(std::fabs(box.xmin), std::fabs(box.xmax)), larger(std::fabs(box.ymin), std::fabs(box.ymax)));
    const double m = 2.0 * path_tol_point() + 4.0 * path_tol_base() * path_l1(d) + 1e-12 * size;
    box.xmin -= m;
    box.ymin -= m;
    box.xmax += m;
    box.ymax += m;
    return box;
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

// Runs of kRunLength consecutive segments of a block with a box holding the
// grown boxes of their segments. Neighbouring segments of a polyline lie
// close together, so a run's box is small and a grid over the runs of B
// answers for a run of A which runs of B it may meet; the segment pairs are
// then looked for in those runs only, by the segments' own grown boxes. A
// segment box meeting another lies in run boxes that meet each other and
// meets the other's run box, so the pairs found are exactly those whose
// boxes meet, for each segment of A in ascending order of B's segments (runs
// ascending, segments ascending within a run): the pairs and the order of a
// grid over the segment boxes, without its sort.
//
// A run's box needs no segment box: for its straight segments with plain
// coordinates (those of vertex_grown_box's shortcut) it is the box of their
// end points grown by the margin of the longest chord (l1) and the largest
// coordinate; the margin is a sum of products of non-negative terms, and
// rounding keeps such sums and the box sides monotone, so each of those
// segments' grown boxes lies inside. Other segments merge their grown boxes
// in. The segments' boxes are made when a scan first asks for a run's.
//
// Boxes that are not finite (a coordinate beyond range or not a number) make
// no such promise; `finite` tells.
constexpr std::size_t kRunLength = 16;
// Runs of a first block beyond this many times the second's: the pair scan
// reads from the second block's side.
constexpr std::size_t kFromSecondRunRatio = 8;

bool finite_box(const PathBox& b)
{
    return std::isfinite(b.xmin) && std::isfinite(b.xmax) && std::isfinite(b.ymin) && std::isfinite(b.ymax);
}

class SegmentRuns {
public:
    explicit SegmentRuns(const PathVertexBlock* block)
        : vertices_(block->vertices), segments_(static_cast<std::size_t>(segment_count(block))),
          runs_((segments_ + kRunLength - 1) / kRunLength), boxes_(runs_.size())
    {
        const double pt = path_tol_point();
        const double base = path_tol_base();
        const PathVertex* v = vertices_;
        run_ends_.vertices = vertices_;
        run_ends_.segments = static_cast<int32_t>(segments_);
        run_ends_.length = static_cast<int32_t>(kRunLength);
        run_ends_.ends.resize(runs_.size());
        run_ends_.plain.assign(runs_.size(), 0);
        for (std::size_t r = 0; r < runs_.size(); ++r) {
            const std::size_t end = run_end(r);
            PathBox ends{};
            // The second vertices of the plain segments.
            PathBox seconds{};
            double chord = 0.0;
            PathBox others{};
            bool any_other = false;
            // Mostly every segment of a run is plain: its boxes are then
            // those of its vertices, the first left out of the seconds, and
            // the loop below has nothing left to read. The values are finite
            // and none is zero, so the smallest and largest are the same
            // numbers whatever order they are met in.
            bool any_plain = plain_run_boxes(v, r * kRunLength, end, &ends, &seconds, &chord);
            bool plain_a = plain_coordinate(v[r * kRunLength].x) && plain_coordinate(v[r * kRunLength].y);
            for (std::size_t i = any_plain ? end : r * kRunLength; i < end; ++i) {
                const PathVertex& a = v[i];
                const PathVertex& b = v[i + 1];
                const bool plain_b = plain_coordinate(b.x) && plain_coordinate(b.y);
                if (a.bulge == 0.0 && plain_a && plain_b) {
                    if (!any_plain) {
                        ends = PathBox{a.x, a.y, a.x, a.y};
                        seconds = PathBox{b.x, b.y, b.x, b.y};
                        any_plain = true;
                    }
                    seconds.xmin = std::min(seconds.xmin, b.x);
                    seconds.ymin = std::min(seconds.ymin, b.y);
                    seconds.xmax = std::max(seconds.xmax, b.x);
                    seconds.ymax = std::max(seconds.ymax, b.y);
                    ends.xmin = std::min(ends.xmin, std::min(a.x, b.x));
                    ends.ymin = std::min(ends.ymin, std::min(a.y, b.y));
                    ends.xmax = std::max(ends.xmax, std::max(a.x, b.x));
                    ends.ymax = std::max(ends.ymax, std::max(a.y, b.y));
                    chord = std::max(chord, path_l1(PathPoint{b.x - a.x, b.y - a.y}));
                } else {
                    const PathBox g = vertex_grown_box(v, i);
                    finite_ = finite_ && finite_box(g);
                    if (any_other)
                        path_box_merge(&others, g);
                    else
                        others = g;
                    any_other = true;
                }
                plain_a = plain_b;
            }
            if (any_plain && !any_other) {
                run_ends_.ends[r] = seconds;
                run_ends_.plain[r] = 1;
            }
            if (any_plain) {
                const double size = larger(larger(std::fabs(ends.xmin), std::fabs(ends.xmax)),
                                           larger(std::fabs(ends.ymin), std::fabs(ends.ymax)));
                const double m = 2.0 * pt + 4.0 * base * chord + 1e-12 * size;
                finite_ = finite_ && std::isfinite(m);
                ends.xmin -= m;
                ends.ymin -= m;
                ends.xmax += m;
                ends.ymax += m;
                if (any_other)
                    path_box_merge(&ends, others);
                runs_[r] = ends;
            } else {
                runs_[r] = others;
            }
        }
    }

    bool finite() const { return finite_; }
    const PathBlockRunEnds& run_ends() const { return run_ends_; }
    // For a run whose segments begin .. end - 1 are all straight with plain
    // coordinates at both ends (plain_coordinate): the box of its vertices
    // begin .. end, that of begin + 1 .. end, and its longest chord (l1).
    // False, nothing set, for any other run.
    static bool plain_run_boxes(const PathVertex* v, std::size_t begin, std::size_t end, PathBox* all, PathBox* seconds,
                                double* chord)
    {
        const PathVertex& first = v[begin];
        bool plain = (first.bulge == 0.0) & plain_coordinate(first.x) & plain_coordinate(first.y);
        PathBox box{v[begin + 1].x, v[begin + 1].y, v[begin + 1].x, v[begin + 1].y};
        double longest = 0.0;
        for (std::size_t i = begin; i < end; ++i) {
            const PathVertex& a = v[i];
            const PathVertex& b = v[i + 1];
            // b's bulge is that of the next segment; the last vertex's is
            // not the run's.
            plain = plain & plain_coordinate(b.x) & plain_coordinate(b.y) & (i + 1 == end || b.bulge == 0.0);
            box.xmin = std::min(box.xmin, b.x);
            box.ymin = std::min(box.ymin, b.y);
            box.xmax = std::max(box.xmax, b.x);
            box.ymax = std::max(box.ymax, b.y);
            longest = std::max(longest, path_l1(PathPoint{b.x - a.x, b.y - a.y}));
        }
        if (!plain)
            return false;
        *seconds = box;
        *all = PathBox{std::min(box.xmin, first.x), std::min(box.ymin, first.y), std::max(box.xmax, first.x),
                       std::max(box.ymax, first.y)};
        *chord = longest;
        return true;
    }
    const std::vector<PathBox>& runs() const { return runs_; }
    const PathBox& run(std::size_t r) const { return runs_[r]; }
    std::size_t run_begin(std::size_t r) const { return r * kRunLength; }
    std::size_t run_end(std::size_t r) const { return std::min(segments_, (r + 1) * kRunLength); }
    // The grown boxes of run r's segments, the first its first segment's.
    // A scan of two outlines that cross here and there reaches few runs:
    // each run's boxes are made, and take room, only once it is reached.
    const PathBox* boxes_of(std::size_t r)
    {
        std::unique_ptr<PathBox[]>& boxes = boxes_[r];
        if (!boxes) {
            const std::size_t begin = run_begin(r);
            boxes = std::make_unique_for_overwrite<PathBox[]>(run_end(r) - begin);
            for (std::size_t i = begin; i < run_end(r); ++i)
                boxes[i - begin] = vertex_grown_box(vertices_, i);
        }
        return boxes.get();
    }

private:
    const PathVertex* vertices_;
    std::size_t segments_;
    std::vector<PathBox> runs_;
    std::vector<std::unique_ptr<PathBox[]>> boxes_;  // by run, null until reached
    PathBlockRunEnds run_ends_;
    bool finite_ = true;
};

// The block scans run segment by segment along the first block, so every
// record's p1 lies within [offset + i - base, offset + i + 1 + base] for the
// segment i that made it. A record repeats only one whose p1 is within the
// point tolerance, that is one made by the last `reach` segments: the walk
// back of path_poly_hit_add is given just those records, which keeps its
// answers and makes the scans linear in the number of records. Only the
// counts at the starts of the last `reach` segments are needed, so they are
// kept in a ring of at least reach + 1 entries (or one per segment when there
// are fewer).
class RecentRecords {
public:
    explicit RecentRecords(std::size_t segments)
        : reach_(2 + static_cast<int32_t>(std::fmin(std::floor(path_tol_point() + 2.0 * path_tol_base()), 1e6)))
    {
        const std::size_t need = std::min(static_cast<std::size_t>(reach_), segments) + 1;
        std::size_t size = 1;
        while (size < need)
            size *= 2;
        start_.assign(size, 0);
        mask_ = size - 1;
    }
    // Called when segment i of the first block begins, for every i in order.
    void begin(std::size_t i) { start_[i & mask_] = added_; }
    // begin for every segment from `from` through i, none of which adds a
    // record before i: only the last ring's worth of them is kept.
    void begin_through(std::size_t from, std::size_t i)
    {
        const std::size_t ring = mask_ + 1;
        for (std::size_t k = std::max(from, i + 1 >= ring ? i + 1 - ring : 0); k <= i; ++k)
            begin(k);
    }
    // Records the walk back must see for segment i.
    int32_t window(std::size_t i) const
    {
        const std::size_t from = i >= static_cast<std::size_t>(reach_) ? i - static_cast<std::size_t>(reach_) : 0;
        return added_ - start_[from & mask_];
    }
    void add() { ++added_; }
    int32_t added() const { return added_; }

private:
    std::vector<int32_t> start_;
    std::size_t mask_ = 0;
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

// ---------------------------------------------------------------------------
// Segments that cannot meet a line's carrier.
//
// path_seg_intersect_line finds the crossings of a segment with the carrier
// as the roots of the Bernstein quadratic c0, c1, c2 (the carrier's cross
// products with the segment's weighted control points, against the carrier's
// l1-unit direction u) and keeps those within [-w, 1 + w], w the base
// tolerance. When the three coefficients have one strict sign and the
// smallest exceeds k times their sum s (and s exceeds the point tolerance, so
// that they make no overlap), no root is kept:
// - normalised by s they are g, l, o with g + l + o = 1, each above k, and on
//   [-w, 1 + w] the quadratic is at least k - 2.1 w (past an end it loses at
//   most 2 w (1 + w) of the end coefficient);
// - its power form a t^2 + b t + c (c = g) sums to between 1/4 (its value at
//   t = 1/2 is (1 + l) / 4) and 5 in absolute value, so after the root
//   finder's normalisation it stays above (k - 2.1 w) / 5 there, and no
//   branch falls to the linear one's "no equation" answer while the point
//   tolerance is below 1/8;
// - every root the finder answers leaves a residual of at most about
//   1.1 w + 4e-16 / w: a linear root the dropped square term (|a| <= w), a
//   double root the discriminant's tolerance and rounding over |a| > w, two
//   roots the rounding of the discriminant over |a|, the pair +-r a term
//   b r with |b| <= w.
// With k = 32 w + 8e-15 / w the residual bound stays below the minimum by a
// factor of more than four, so such a segment gives no record, whatever its
// length or bulge. The coefficients are computed here as the segment routine
// computes them; c0 and c2 are the vertices' cross products, each shared by
// two segments.
// ---------------------------------------------------------------------------

class LineCarrier {
public:
    explicit LineCarrier(const PathLineBody& line) : p0_(line.p0)
    {
        const PathPoint d{line.p1.x - line.p0.x, line.p1.y - line.p0.y};
        const double w = path_tol_base();
        part_ = path_vec_l1_unit(d, &u_) && path_tol_point() < 0.125 && w < 1e-3;
        k_ = 32.0 * w + 8e-15 / w;
        point_ = path_tol_point();
    }
    // Whether apart() may be asked: the carrier has a direction and the
    // tolerances are in the range the argument above covers.
    bool can_part() const { return part_; }
    // c of vertex v: the cross product the segment routine forms for it.
    double side(const PathVertex& v) const
    {
        const PathPoint a{v.x - p0_.x, v.y - p0_.y};
        return path_cross(a, u_);
    }
    // True when the segment from v to next (c0 and c2 from side()) can have
    // no crossing the segment routine keeps.
    bool apart(const PathVertex& v, const PathVertex& next, double c0, double c2) const
    {
        if (!((c0 > 0.0 && c2 > 0.0) || (c0 < 0.0 && c2 < 0.0)))
            return false;
        // s = sin(theta / 2), w = cos(theta / 2) of the bulge, as the segment
        // routine forms them (0 and 1 for a straight segment).
        double ss = 0.0, ws = 1.0;
        if (v.bulge != 0.0) {
            ss = 2.0 * v.bulge / (1.0 + v.bulge * v.bulge);
            ws = 1.0 - ss * v.bulge;
        }
        const PathPoint ds{next.x - v.x, next.y - v.y};
        const double c1 = (ss * path_dot(u_, ds) + ws * (c0 + c2)) / 2.0;
        if (!((c0 > 0.0 && c1 > 0.0) || (c0 < 0.0 && c1 < 0.0)))
            return false;
        const double a0 = std::fabs(c0), a1 = std::fabs(c1), a2 = std::fabs(c2);
        const double s = a0 + a1 + a2;
        const double least = std::min(std::min(a0, a1), a2);
        return s > point_ && least > k_ * s;
    }

private:
    PathPoint p0_;
    PathPoint u_{};
    bool part_ = false;
    double k_ = 0.0;
    double point_ = 0.0;
};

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

// One segment pair of a self-intersection scan (j before k along the
// polyline), inlined into the scans' pair loops: small polylines ask it of
// every pair, and a call each cost their scan a tenth more.
[[gnu::always_inline]] inline void self_pair(const PathSegment& sj, std::size_t j, int32_t gj, const PathSegment& sk,
                                             int32_t gk, RecentRecords* rec, PathList* list)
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

// What the scans index of a block, kept by an open PathPolyScanScope: its
// runs at the tolerances they were made at, and the grid over them.
struct IndexedBlock {
    int32_t count = 0;
    double point = 0.0;
    double base = 0.0;
    std::unique_ptr<SegmentRuns> runs;
    std::unique_ptr<BoxGrid> grid;
};

struct ScanCache {
    std::unordered_map<const PathVertex*, IndexedBlock> blocks;
};

thread_local ScanCache* t_scan_cache = nullptr;

// The index of the block: kept in the open scope's cache, or made into
// `own` when none is open.
IndexedBlock* indexed(const PathVertexBlock* block, IndexedBlock* own)
{
    const double pt = path_tol_point();
    const double base = path_tol_base();
    IndexedBlock* entry = t_scan_cache ? &t_scan_cache->blocks[block->vertices] : own;
    if (!entry->runs || entry->count != block->count || entry->point != pt || entry->base != base) {
        entry->count = block->count;
        entry->point = pt;
        entry->base = base;
        entry->grid.reset();
        entry->runs = std::make_unique<SegmentRuns>(block);
    }
    return entry;
}

BoxGrid& grid_of(IndexedBlock* entry)
{
    if (!entry->grid)
        entry->grid = std::make_unique<BoxGrid>(entry->runs->runs());
    return *entry->grid;
}

// The pruned scans by the grid over the segment boxes themselves, for blocks
// whose boxes are not all finite (the run boxes promise nothing there).
void grid_scan_blocks(const PathVertexBlock* a, int32_t oa, const PathVertexBlock* b, int32_t ob, RecentRecords* rec,
                      PathList* list)
{
    const std::vector<PathSegment> sa = block_segments(a);
    const std::vector<PathSegment> sb = block_segments(b);
    const std::vector<PathBox> boxes_b = segment_boxes(sb);
    BoxGrid grid(boxes_b);
    std::vector<int32_t> cand;
    for (std::size_t i = 0; i < sa.size(); ++i) {
        rec->begin(i);
        grid.query(grown_box(sa[i]), &cand);
        for (int32_t j : cand)
            block_pair(sa[i], i, oa + static_cast<int32_t>(i), sb[static_cast<std::size_t>(j)], ob + j, rec, list);
    }
}

void grid_scan_self(const PathVertexBlock* block, int32_t o, RecentRecords* rec, PathList* list)
{
    const std::vector<PathSegment> segs = block_segments(block);
    const std::vector<PathBox> boxes = segment_boxes(segs);
    BoxGrid grid(boxes);
    std::vector<int32_t> cand;
    for (std::size_t j = 0; j < segs.size(); ++j) {
        rec->begin(j);
        grid.query(boxes[j], &cand);
        for (int32_t k : cand)
            if (static_cast<std::size_t>(k) > j)
                self_pair(segs[j], j, o + static_cast<int32_t>(j), segs[static_cast<std::size_t>(k)], o + k, rec, list);
    }
}

// The pruned block pair scan over the runs (SegmentRuns): for each segment i
// of A, the segments j of B whose boxes meet its box, ascending.
void run_scan_blocks(const PathVertexBlock* a, int32_t oa, SegmentRuns* ra, const PathVertexBlock* b, int32_t ob,
                     SegmentRuns* rb, BoxGrid& grid, RecentRecords* rec, PathList* list)
{
    std::vector<int32_t> cand;
    for (std::size_t r = 0; r < ra->runs().size(); ++r) {
        grid.query(ra->run(r), &cand);
        if (cand.empty()) {
            for (std::size_t i = ra->run_begin(r); i < ra->run_end(r); ++i)
                rec->begin(i);
            continue;
        }
        const PathBox* boxes_a = ra->boxes_of(r);
        for (std::size_t i = ra->run_begin(r); i < ra->run_end(r); ++i) {
            rec->begin(i);
            const PathBox& box = boxes_a[i - ra->run_begin(r)];
            const PathSegment sa = path_vertex_segment(a->vertices, static_cast<int32_t>(i));
            for (int32_t c : cand) {
                const std::size_t rc = static_cast<std::size_t>(c);
                if (!boxes_meet(box, rb->run(rc)))
                    continue;
                const PathBox* boxes_b = rb->boxes_of(rc);
                const std::size_t first_b = rb->run_begin(rc);
                for (std::size_t j = first_b; j < rb->run_end(rc); ++j)
                    if (boxes_meet(box, boxes_b[j - first_b]))
                        block_pair(sa, i, oa + static_cast<int32_t>(i),
                                   path_vertex_segment(b->vertices, static_cast<int32_t>(j)),
                                   ob + static_cast<int32_t>(j), rec, list);
            }
        }
    }
}

// run_scan_blocks read from the side of the second block, for a first
// block of many more runs: each run of B asks the grid over A's runs
// (`grid_a`) for the runs it meets, and the segment pairs whose boxes meet
// are solved in the order of the scan from A's side (i, then j, ascending).
// The pairs are the same: a segment's grown box lies in its run's box, so
// every pair whose boxes meet lies in a pair of runs that meet, found from
// either side.
void run_scan_blocks_from_b(const PathVertexBlock* a, int32_t oa, SegmentRuns* ra, const PathVertexBlock* b, int32_t ob,
                            SegmentRuns* rb, BoxGrid& grid_a, RecentRecords* rec, PathList* list)
{
    std::vector<int32_t> cand;
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (std::size_t rc = 0; rc < rb->runs().size(); ++rc) {
        grid_a.query(rb->run(rc), &cand);
        if (cand.empty())
            continue;
        const PathBox* boxes_b = rb->boxes_of(rc);
        const std::size_t first_b = rb->run_begin(rc);
        for (int32_t c : cand) {
            const std::size_t r = static_cast<std::size_t>(c);
            const PathBox* boxes_a = ra->boxes_of(r);
            const std::size_t first_a = ra->run_begin(r);
            // A segment box of A that misses the run's box (which holds
            // each of its segments' boxes) meets none of them.
            for (std::size_t i = first_a; i < ra->run_end(r); ++i) {
                const PathBox& box = boxes_a[i - first_a];
                if (!boxes_meet(box, rb->run(rc)))
                    continue;
                for (std::size_t j = first_b; j < rb->run_end(rc); ++j)
                    if (boxes_meet(box, boxes_b[j - first_b]))
                        pairs.emplace_back(static_cast<int32_t>(i), static_cast<int32_t>(j));
            }
        }
    }
    std::sort(pairs.begin(), pairs.end());
    std::size_t begun = 0;  // the first segment of A not begun yet
    for (std::size_t k = 0; k < pairs.size();) {
        const auto i = static_cast<std::size_t>(pairs[k].first);
        rec->begin_through(begun, i);
        begun = i + 1;
        const PathSegment sa = path_vertex_segment(a->vertices, static_cast<int32_t>(i));
        for (; k < pairs.size() && static_cast<std::size_t>(pairs[k].first) == i; ++k) {
            const int32_t j = pairs[k].second;
            block_pair(sa, i, oa + static_cast<int32_t>(i), path_vertex_segment(b->vertices, j), ob + j, rec, list);
        }
    }
}

// The same for the pairs j < k of one block.
void run_scan_self(const PathVertexBlock* block, int32_t o, SegmentRuns* runs, BoxGrid& grid, RecentRecords* rec,
                   PathList* list)
{
    std::vector<int32_t> cand;
    for (std::size_t r = 0; r < runs->runs().size(); ++r) {
        grid.query(runs->run(r), &cand);
        const PathBox* boxes_r = runs->boxes_of(r);
        for (std::size_t j = runs->run_begin(r); j < runs->run_end(r); ++j) {
            rec->begin(j);
            const PathBox& box = boxes_r[j - runs->run_begin(r)];
            const PathSegment sj = path_vertex_segment(block->vertices, static_cast<int32_t>(j));
            for (int32_t c : cand) {
                const std::size_t rc = static_cast<std::size_t>(c);
                if (rc < r || !boxes_meet(box, runs->run(rc)))
                    continue;
                const PathBox* boxes_c = runs->boxes_of(rc);
                const std::size_t first_c = runs->run_begin(rc);
                for (std::size_t k = std::max(j + 1, first_c); k < runs->run_end(rc); ++k)
                    if (boxes_meet(box, boxes_c[k - first_c]))
                        self_pair(sj, j, o + static_cast<int32_t>(j),
                                  path_vertex_segment(block->vertices, static_cast<int32_t>(k)),
                                  o + static_cast<int32_t>(k), rec, list);
            }
        }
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
    const std::size_t na = static_cast<std::size_t>(segment_count(a));
    const std::size_t nb = static_cast<std::size_t>(segment_count(b));
    RecentRecords rec(na);
    if (!use_pruning(scan, na, nb)) {
        if (scan == PathPairScan::all) {
            const std::vector<PathSegment> sa = block_segments(a);
            const std::vector<PathSegment> sb = block_segments(b);
            for (std::size_t i = 0; i < na; ++i) {
                rec.begin(i);
                for (std::size_t j = 0; j < nb; ++j)
                    block_pair(sa[i], i, oa + static_cast<int32_t>(i), sb[j], ob + static_cast<int32_t>(j), &rec, list);
            }
            return rec.added();
        }
        // Where the two blocks' boxes are finite, their segments' grown
        // boxes and run boxes as the index keeps them (within a scan's scope
        // kept with each block for every pair it is in): the same pairs
        // solved in the same order as below, a run's box holding the grown
        // boxes of its segments.
        if (na > 0 && nb > 0) {
            IndexedBlock own_a, own_b;
            SegmentRuns& ra = *indexed(a, &own_a)->runs;
            SegmentRuns& rb = *indexed(b, &own_b)->runs;
            if (ra.finite() && rb.finite()) {
                PathBox all_b = rb.run(0);
                for (std::size_t r = 1; r < rb.runs().size(); ++r)
                    path_box_merge(&all_b, rb.run(r));
                for (std::size_t i = 0; i < na; ++i) {
                    rec.begin(i);
                    const PathBox& box_a = ra.boxes_of(i / kRunLength)[i % kRunLength];
                    if (!boxes_meet(box_a, all_b))
                        continue;
                    const PathSegment sa = path_vertex_segment(a->vertices, static_cast<int32_t>(i));
                    for (std::size_t r = 0; r < rb.runs().size(); ++r) {
                        if (!boxes_meet(box_a, rb.run(r)))
                            continue;
                        const PathBox* boxes = rb.boxes_of(r);
                        for (std::size_t j = rb.run_begin(r); j < rb.run_end(r); ++j) {
                            if (!boxes_meet(box_a, boxes[j - rb.run_begin(r)]))
                                continue;
                            block_pair(sa, i, oa + static_cast<int32_t>(i),
                                       path_vertex_segment(b->vertices, static_cast<int32_t>(j)),
                                       ob + static_cast<int32_t>(j), &rec, list);
                        }
                    }
                }
                return rec.added();
            }
        }
        // Blocks too small for an index: every pair in order still, but a
        // pair whose grown boxes are apart (see above) gives no record, so
        // it is passed over without being solved. The grown boxes come off
        // the vertices (vertex_grown_box: those of the segments, to the
        // bit). Boxes are apart when they do not meet and neither holds a
        // NaN (a NaN box is never taken as apart: the plain scan decides its
        // pairs); a box of A apart from the box round all of B's (none with
        // a NaN) is apart from each of them.
        std::vector<PathBox> boxes_b(nb);
        std::vector<uint8_t> nan_b(nb);
        bool any_nan_b = false;
        PathBox all_b{};
        for (std::size_t j = 0; j < nb; ++j) {
            boxes_b[j] = vertex_grown_box(b->vertices, j);
            nan_b[j] = box_has_nan(boxes_b[j]) ? 1 : 0;
            any_nan_b = any_nan_b || nan_b[j];
            if (j == 0)
                all_b = boxes_b[j];
            else
                path_box_merge(&all_b, boxes_b[j]);
        }
        for (std::size_t i = 0; i < na; ++i) {
            rec.begin(i);
            const PathBox box_a = vertex_grown_box(a->vertices, i);
            const bool nan_a = box_has_nan(box_a);
            if (!nan_a && !any_nan_b && nb > 0 && !boxes_meet(box_a, all_b))
                continue;
            const PathSegment sa = path_vertex_segment(a->vertices, static_cast<int32_t>(i));
            for (std::size_t j = 0; j < nb; ++j) {
                if (!nan_a && !nan_b[j] && !boxes_meet(box_a, boxes_b[j]))
                    continue;
                block_pair(sa, i, oa + static_cast<int32_t>(i),
                           path_vertex_segment(b->vertices, static_cast<int32_t>(j)), ob + static_cast<int32_t>(j),
                           &rec, list);
            }
        }
        return rec.added();
    }
    IndexedBlock own_a, own_b;
    IndexedBlock* ia = indexed(a, &own_a);
    IndexedBlock* ib = indexed(b, &own_b);
    if (ia->runs->finite() && ib->runs->finite()) {
        // An outline against a short one (a ring against each of many holes)
        // is read from the short one's runs.
        if (ia->runs->runs().size() > kFromSecondRunRatio * ib->runs->runs().size())
            run_scan_blocks_from_b(a, oa, ia->runs.get(), b, ob, ib->runs.get(), grid_of(ia), &rec, list);
        else
            run_scan_blocks(a, oa, ia->runs.get(), b, ob, ib->runs.get(), grid_of(ib), &rec, list);
    } else
        grid_scan_blocks(a, oa, b, ob, &rec, list);
    return rec.added();
}

int32_t path_poly_self_intersect_block(const PathVertexBlock* block, int32_t* offset, PathList* list, PathPairScan scan)
{
    const int32_t o = offset ? *offset : 0;
    advance(offset, block);
    if (!list)
        return 0;
    const std::size_t n = static_cast<std::size_t>(segment_count(block));
    RecentRecords rec(n);
    if (!use_pruning(scan, n, n)) {
        const std::vector<PathSegment> segs = block_segments(block);
        for (std::size_t j = 0; j < n; ++j) {
            rec.begin(j);
            for (std::size_t k = j + 1; k < n; ++k)
                self_pair(segs[j], j, o + static_cast<int32_t>(j), segs[k], o + static_cast<int32_t>(k), &rec, list);
        }
        return rec.added();
    }
    IndexedBlock own;
    IndexedBlock* index = indexed(block, &own);
    if (index->runs->finite())
        run_scan_self(block, o, index->runs.get(), grid_of(index), &rec, list);
    else
        grid_scan_self(block, o, &rec, list);
    return rec.added();
}

int32_t path_poly_intersect_line(const PathVertexBlock* block, int32_t* offset, const PathLineBody& line,
                                 PathList* list, PathPairScan scan)
{
    const int32_t o = offset ? *offset : 0;
    advance(offset, block);
    if (!list)
        return 0;
    const int32_t n = segment_count(block);
    RecentRecords rec(static_cast<std::size_t>(n));
    const LineCarrier carrier(line);
    const bool prune = scan != PathPairScan::all && carrier.can_part();
    double c_next = n > 0 && prune ? carrier.side(block->vertices[0]) : 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const std::size_t si = static_cast<std::size_t>(i);
        rec.begin(si);
        if (prune) {
            const double c0 = c_next;
            c_next = carrier.side(block->vertices[i + 1]);
            if (carrier.apart(block->vertices[i], block->vertices[i + 1], c0, c_next))
                continue;
        }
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

const PathBlockRunEnds* path_poly_scan_run_ends(const PathVertexBlock* block)
{
    // The run ends hold no tolerance: any index of the block serves.
    if (!t_scan_cache || !block || !block->vertices)
        return nullptr;
    const auto it = t_scan_cache->blocks.find(block->vertices);
    if (it == t_scan_cache->blocks.end() || !it->second.runs || it->second.count != block->count)
        return nullptr;
    return &it->second.runs->run_ends();
}

PathPolyScanScope::PathPolyScanScope()
{
    if (!t_scan_cache) {
        t_scan_cache = new ScanCache();
        owner_ = true;
    }
}

PathPolyScanScope::~PathPolyScanScope()
{
    if (owner_) {
        delete t_scan_cache;
        t_scan_cache = nullptr;
    }
}
