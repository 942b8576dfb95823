#include "core/geometry/path/region/PathOffsetArrangement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"
#include "core/geometry/path/curve/PathArea.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathSegView.h"
#include "core/geometry/path/offset/PathOffset.h"
#include "core/geometry/path/region/PathChainOffset.h"
#include "core/geometry/path/region/PathCorner.h"

namespace {

thread_local bool g_arrangement_off = false;

// A concave corner whose tangents lie within about 11 degrees of opposite
// may turn round a spike, which the piece-by-piece offset rounds with two
// arcs: the arrangement leaves such a chain to it.
constexpr double kNearlyOpposite = 0.98;
// Two strands crossing at a smaller sine than this run along each other as
// far as their rounding can tell.
constexpr double kCrossingSine = 1e-6;
// How near, relative to the size of the curve, a crossing may come to the end
// of a line or an arc before it is taken for one at the end: far above the
// rounding of a crossing at kCrossingSine, far below the point tolerance.
constexpr double kNumericMargin = 1e-9;
// Pairs of elements looked at per element of the curve, at most, and boxes
// of chains and loops met.
constexpr int64_t kPairsPerElement = 16;
constexpr int64_t kBoxesPerElement = 256;
// Sweeps of a curve at most, and the share of its corners (one in so many)
// that may come to keep their links in one of them, beyond a few segments.
constexpr int32_t kMostRounds = 2;
constexpr std::size_t kMostRelinked = 16;
constexpr std::size_t kFewSegments = 256;
// Segments of the longest outline taken: its elements and their pieces are
// counted in 32 bits.
constexpr std::size_t kMostSegments = std::size_t{1} << 22;
// Segments of the longest outline taken whose edges hold fewer than a run's
// worth of them on average.
constexpr std::size_t kMostRecordSegments = 65536;
// The share of corners (one in so many) that may be concave and keep their
// links from the first, and how many may always.
constexpr std::size_t kMostUntrimmed = 64;
constexpr std::size_t kFewUntrimmed = 2;
// How far, at most, the corners a run's tail reaches past turn the convex
// way, in radians: a tail about a tight bend passes flanks that turn a little.
constexpr double kMostTailTurn = 0.25 * std::numbers::pi;
// How many margins of touches, at least, what is left of a line a run's
// trim keeps stands off the line kept before it.
constexpr double kHairlines = 16.0;
// The share of the point tolerance by which a line a run's trim keeps past
// its segment's end may stand off the distance there (its points lie beyond
// every moved line and within the distance of the segment's end over the
// overshoot): sqrt(d^2 + o^2) - d < o^2 / 2d.
constexpr double kOvershootShare = 0.5;
// A segment's mark, in place of its loop, where its moved line is cut away
// whole by the trim of the run of concave corners it lies in.
constexpr int32_t kRemoved = -2;
// The sides of a loop whose boxes are met together before one by one.
constexpr int32_t kSideBlock = 8;
// How many times, at most, the walk back is begun again at a run's start
// for a line ahead of it that meets the curve before it nearer that start
// than the line before did: once or twice where the curves close in on each
// other, at every line where they do not meet at all.
constexpr int32_t kMostWalkRestarts = 2;

// An input segment, in chain order.
struct Segment {
    PathPoint a;
    PathPoint b;
};

// The input edge the segments from `first` on come from (up to the next
// one's first): the source, word and flags its offset edges take.
struct Source {
    int32_t first;
    PathEdge* edge;
    uint32_t tag;
    int32_t flags;
};

// Gives the vector's memory back: assigning it {} would empty it and keep
// its room.
template <typename T>
void release(std::vector<T>& v)
{
    std::vector<T>().swap(v);
}

enum class Kind : uint8_t {
    Line,  // an input segment moved by the distance
    Arc,   // the join about a convex corner, counter-clockwise, of radius the distance
    Link,  // through the input vertex of a concave corner: bounds nothing
};

// An element as the curve keeps it: where it starts (it ends where the next
// one starts), what it is, and its segment (a line's input segment; the
// segment before the corner of an arc or a link).
struct Start {
    PathPoint a;
    int32_t segment;
    Kind kind;
};

// An element as read: its ends, an arc's centre (the input vertex), and its
// box where the reader made it.
struct Element {
    PathPoint a;
    PathPoint b;
    PathPoint c;
    int32_t segment;
    Kind kind;
    PathBox box;
};

// A place where the curve crosses itself, on element `e` at `s` (a line's
// parameter, an arc's angle from its start), the curve running along
// `tangent` there; `partner` is the place of the other strand.
struct Hit {
    int32_t e;
    double s;
    PathPoint tangent;
    PathPoint point;
    int32_t partner;
};

// The items 0 to n - 1 in order of their keys, ties by item. Keys read
// along a curve (the boxes of its stretches) rise and fall in long runs:
// those are found, the falling ones turned, and merged pairwise, in fewer
// steps than a sort of the whole.
template <typename Key>
std::vector<int32_t> order_by_runs(int32_t n, Key&& key)
{
    auto less = [&key](int32_t a, int32_t b) {
        const double ka = key(a);
        const double kb = key(b);
        return ka < kb || (!(kb < ka) && a < b);
    };
    std::vector<int32_t> order(static_cast<std::size_t>(std::max(n, 0)));
    for (int32_t i = 0; i < n; ++i)
        order[static_cast<std::size_t>(i)] = i;
    std::vector<int32_t> starts;  // of the runs, and n
    for (int32_t i = 0; i < n;) {
        starts.push_back(i);
        int32_t j = i + 1;
        if (j < n && less(j, i)) {
            while (j + 1 < n && less(j + 1, j))
                ++j;
            std::reverse(order.begin() + i, order.begin() + j + 1);
        } else {
            while (j < n && !less(j, j - 1))
                ++j;
            --j;
        }
        i = j + 1;
    }
    starts.push_back(n);
    std::vector<int32_t> merged(order.size());
    while (starts.size() > 2) {
        std::vector<int32_t> next;
        std::size_t r = 0;
        for (; r + 2 < starts.size(); r += 2) {
            next.push_back(starts[r]);
            std::merge(order.begin() + starts[r], order.begin() + starts[r + 1], order.begin() + starts[r + 1],
                       order.begin() + starts[r + 2], merged.begin() + starts[r], less);
        }
        if (r + 1 < starts.size()) {
            next.push_back(starts[r]);
            std::copy(order.begin() + starts[r], order.begin() + starts[r + 1], merged.begin() + starts[r]);
        }
        next.push_back(n);
        order.swap(merged);
        starts.swap(next);
    }
    return order;
}

PathPoint right_normal(const PathPoint& u)
{
    return PathPoint{u.y, -u.x};
}

PathPoint add(const PathPoint& p, const PathPoint& v, double k)
{
    return PathPoint{p.x + v.x * k, p.y + v.y * k};
}

PathPoint mid(const PathPoint& a, const PathPoint& b)
{
    PathPoint m{};
    path_point_mid(a, b, &m);
    return m;
}

// Whether the point of the circle lies on the arc strictly between its ends
// (a counter-clockwise arc of less than half a turn lies to the right of its
// chord).
bool on_arc(const Element& arc, const PathPoint& x)
{
    return path_vec_cross(PathPoint{arc.b.x - arc.a.x, arc.b.y - arc.a.y}, PathPoint{x.x - arc.a.x, x.y - arc.a.y}) <
           0.0;
}

// The points of the arc's circle due right, left, above and below its
// centre that lie on the arc, in that order, each given to `f` (which
// returns false to stop). An arc of less than half a turn whose ends both
// lie on one side of a line through its centre, clear of it by a quarter of
// the radius, stays on that side: it passes neither point of the circle on
// that line, and the side test says so too, the points lying farther from
// its chord than the test's rounding by many orders.
template <typename F>
void for_axis_points_on(const Element& arc, double radius, F&& f)
{
    const double clear = 0.25 * radius;
    auto one_side = [clear](double u, double v) { return (u > clear && v > clear) || (u < -clear && v < -clear); };
    if (!one_side(arc.a.y - arc.c.y, arc.b.y - arc.c.y)) {
        for (const PathPoint& p : {PathPoint{arc.c.x + radius, arc.c.y}, PathPoint{arc.c.x - radius, arc.c.y}}) {
            if (on_arc(arc, p) && !f(p))
                return;
        }
    }
    if (!one_side(arc.a.x - arc.c.x, arc.b.x - arc.c.x)) {
        for (const PathPoint& p : {PathPoint{arc.c.x, arc.c.y + radius}, PathPoint{arc.c.x, arc.c.y - radius}}) {
            if (on_arc(arc, p) && !f(p))
                return;
        }
    }
}

// The element's box; `turns` (where given) tells whether an arc passes a
// point of its circle due right, left, above or below its centre.
PathBox box_of(const Element& e, double radius, bool* turns = nullptr)
{
    PathBox box{e.a.x, e.a.y, e.a.x, e.a.y};
    path_box_add_point(&box, e.b);
    bool any = false;
    if (e.kind == Kind::Arc) {
        for_axis_points_on(e, radius, [&box, &any](const PathPoint& p) {
            path_box_add_point(&box, p);
            any = true;
            return true;
        });
    }
    if (turns)
        *turns = any;
    return box;
}

// The bulge of the join arc turning from the direction u1 to u2: tan of a
// quarter of its angle, from the half-angle tangent.
double turn_bulge(const PathPoint& u1, const PathPoint& u2)
{
    const double half = path_vec_cross(u1, u2) / (1.0 + path_vec_dot(u1, u2));
    return half / (1.0 + std::sqrt(1.0 + half * half));
}

// The input segments of a chain of lines and straight runs, in order, and
// the edges they come from; false for any other edge.
bool read_segments(const PathChain* chain, std::vector<Segment>* out, std::vector<Source>* sources)
{
    for (PathNode* n = path_list_first(chain->edges); n; n = n->next) {
        const auto* edge = static_cast<const PathEdge*>(n->data);
        if (!edge || !edge->path)
            return false;
        PathEdge* source = edge->source ? edge->source : const_cast<PathEdge*>(edge);
        if (sources->empty() || sources->back().edge != source || sources->back().tag != edge->path->tag ||
            sources->back().flags != edge->flags)
            sources->push_back(Source{static_cast<int32_t>(out->size()), source, edge->path->tag, edge->flags});
        auto take = [&](const PathEdge& e) {
            PathPoint a{};
            PathPoint b{};
            if (!path_edge_start_point(&e, &a) || !path_edge_end_point(&e, &b))
                return false;
            out->push_back(Segment{a, b});
            return true;
        };
        if (edge->path->kind == PATH_LINE) {
            if (!take(*edge))
                return false;
            continue;
        }
        if (edge->path->kind != PATH_POLYLINE)
            return false;
        const int32_t k = path_edge_segment_count(edge);
        PathSegReader reader(edge->path);
        const double base = path_tol_base();
        for (int32_t m = 0; m < k; ++m) {
            const int32_t i = edge->direction < 0 ? k - 1 - m : m;
            // A segment inside the run's range is whole: its ends are its
            // vertices as they stand.
            PathPoint p0{};
            PathPoint p1{};
            double bulge = 0.0;
            if (reader.inner(i) && reader.data(i, &p0, &p1, &bulge)) {
                if (std::fabs(bulge) > base)
                    return false;
                if (edge->direction < 0)
                    std::swap(p0, p1);
                out->push_back(Segment{p0, p1});
                continue;
            }
            if (!reader.assign(i) || reader.path()->kind != PATH_LINE)
                return false;
            const PathEdge view{nullptr,     const_cast<PathObj*>(reader.path()),
                                source,      edge->direction,
                                edge->flags, PATH_CORNER_UNKNOWN};
            if (!take(view))
                return false;
        }
    }
    return !out->empty();
}

// The tangent of element e at the point x on it.
PathPoint tangent_at(const Element& e, const PathPoint& x)
{
    if (e.kind == Kind::Arc)
        return PathPoint{-(x.y - e.c.y), x.x - e.c.x};
    return PathPoint{e.b.x - e.a.x, e.b.y - e.a.y};
}

// The place of x along element e: a line's parameter t, an arc's angle.
double place_on(const Element& e, const PathPoint& x, double t)
{
    if (e.kind != Kind::Arc)
        return t;
    const PathPoint r0{e.a.x - e.c.x, e.a.y - e.c.y};
    const PathPoint r1{x.x - e.c.x, x.y - e.c.y};
    return std::atan2(path_vec_cross(r0, r1), path_vec_dot(r0, r1));
}

// How two elements meet.
enum class Meet {
    Apart,
    Crossed,  // cleanly, at the points of the meeting
    Touch,    // touching, along each other or crossing within the tolerance of an end
};
struct Meeting {
    int32_t count = 0;
    PathPoint x[2]{};
    double s1[2]{};  // a line's parameter (unused for an arc)
    double s2[2]{};
};

// The raw offset curve, element after element.
class RawCurve {
public:
    RawCurve(double distance, double margin, double shortest) : d_(distance), tol_(margin), short_(shortest) {}

    // The segments the curves are built of, and their unit directions.
    void take(const std::vector<Segment>& segments, std::vector<PathPoint>&& units)
    {
        segments_ = &segments;
        units_ = std::move(units);
    }

    // The curve of the segments taken; `linked` tells the concave corners that
    // keep their links through the input vertex (the others are trimmed
    // where their moved lines cross, when they do, and with `whole` each run
    // of them cut back as a whole where they do not). False also where more
    // than `most_links` other concave corners cannot be trimmed.
    bool build(const std::vector<char>& linked, std::size_t most_links, bool whole)
    {
        if (!whole)
            return build_as<false>(linked, most_links, false);
        // A run's tails that reach round to the corners' first one are not
        // walked: the order begins again as far from any concave corner as
        // it can.
        return build_as<true>(linked, most_links, false) ||
               (met_order_end_ && build_as<true>(linked, most_links, true));
    }

private:
    // The build, with runs cut back as a whole or corner by corner only.
    template <bool whole>
    bool build_as(const std::vector<char>& linked, std::size_t most_links, bool far_start)
    {
        const std::vector<Segment>& segments = *segments_;
        const std::size_t n = segments.size();
        elements_.clear();
        count_ = 0;
        boxes_.clear();
        inverted_.clear();
        shapes_.clear();
        loop_points_.clear();
        loop_arcs_.clear();
        loops_.clear();
        loop_of_segment_.assign(n, -1);
        if (whole)
            arc_cut_.assign(n, 0);
        else
            arc_cut_.clear();
        corner_.assign(n, static_cast<int8_t>(PATH_CORNER_UNKNOWN));
        // A run's trim reads the corners ahead of it: with `whole` they are
        // all judged first, else each as it comes.
        if constexpr (whole) {
            for (std::size_t i = 0; i < n; ++i) {
                int32_t corner = 0;
                if (!judge_corner(units_[i], units_[i + 1 == n ? 0 : i + 1], &corner))
                    return false;
                corner_[i] = static_cast<int8_t>(corner);
            }
        }
        auto trimmed = [&](std::size_t i) { return corner_[i] == PATH_CORNER_CONCAVE && !linked[i]; };
        // The corners in order from the first line, each seeing the line
        // before it as the corner before that left it: the moved lines' ends
        // met at tangent corners, and trimmed at concave ones where they
        // cross. The order starts past a run of trimmed corners that would
        // take in the first segment's corners at both ends, so that no run
        // is cut in two.
        first_ = 0;
        met_order_end_ = false;
        if (far_start) {
            first_ = far_from_concave();
        } else if (whole && trimmed(n - 1)) {
            std::size_t c = 0;
            while (c < n && trimmed(c))
                ++c;
            first_ = c + 1 >= n ? 0 : c + 1;
        }
        const PathPoint u0 = units_[first_];
        PathPoint u = u0;
        PathPoint first = moved(segments[first_].a, u0);
        PathPoint second0{};           // the first line's end, as its corner leaves it
        PathPoint run_first = first;   // where the line the run of trimmed corners begins on starts
        std::size_t single_until = 0;  // the corners before it, of a run trimmed as a whole in vain, go one by one
        std::size_t untrimmed = 0;
        // The elements to come: a line a segment, an arc a convex corner,
        // two links a concave one not trimmed (fewer where lines turn over).
        std::size_t elements = n;
        bool after_trimmed = false;  // whether the corner before is one to trim
        for (std::size_t t = 0, i = first_; t < n; ++t, i = i + 1 == n ? 0 : i + 1) {
            const std::size_t j = i + 1 == n ? 0 : i + 1;
            const PathPoint uj = units_[j];
            int32_t corner = 0;
            if constexpr (whole) {
                corner = corner_[i];
            } else {
                if (!judge_corner(u, uj, &corner))
                    return false;
                corner_[i] = static_cast<int8_t>(corner);
            }
            if constexpr (whole) {
                if (!after_trimmed)
                    run_first = first;
                after_trimmed = trimmed(i);
            }
            const PathPoint second = moved(segments[i].b, u);
            const PathPoint next_first = moved(segments[j].a, uj);
            PathPoint shared_second = second;
            PathPoint shared_first = next_first;
            if (corner == PATH_CORNER_TANGENT) {
                shared_second = mid(second, next_first);
                shared_first = shared_second;
            } else if (corner == PATH_CORNER_CONCAVE && !linked[i]) {
                const PathPoint next_second = t + 1 == n ? second0 : moved(segments[j].b, uj);
                const std::optional<PathPoint> x = proper_crossing(first, second, next_first, next_second);
                if (x) {
                    const PathPoint v = mid(segments[i].b, segments[j].a);
                    loop_of_segment_[i] = static_cast<int32_t>(shapes_.size());
                    shapes_.push_back(LoopShape{{*x, second, v, next_first}, -1, 4});
                    shared_second = *x;
                    shared_first = *x;
                } else {
                    // A bend tighter than the distance: the lines of the run of
                    // concave corners it lies in are cut back as a whole.
                    const std::optional<RunTrim> run =
                        !whole || t < single_until ? std::nullopt : trim_run(t, run_first, second0, linked);
                    if (run) {
                        if (run->first_end)
                            second0 = *run->first_end;
                        first = run->next_start;
                        t = run->e;
                        i = at_(t);
                        after_trimmed = trimmed(i);
                        u = units_[at_(t + 1)];
                        continue;
                    }
                    single_until = run_end(t, linked) + 1;
                    if (++untrimmed > most_links)
                        return false;
                }
            }
            if (corner == PATH_CORNER_CONVEX)
                ++elements;
            else if (corner == PATH_CORNER_CONCAVE && loop_of_segment_[i] < 0)
                elements += 2;
            if (t == 0)
                second0 = shared_second;
            first = shared_first;
            u = uj;
        }
        // After runs trimmed as a whole, counted again: a line a segment
        // left, an arc a convex corner, two links a concave one not trimmed.
        if (whole) {
            elements = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const int32_t loop = loop_of_segment_[i];
                if (loop == kRemoved) {
                    elements += arc_cut_[i] == 2 ? 1 : 0;
                    continue;
                }
                elements += corner_[i] == PATH_CORNER_CONVEX && (loop < 0 || arc_cut_[i] == 1) ? 2
                            : corner_[i] == PATH_CORNER_CONCAVE && loop < 0                    ? 3
                                                                                               : 1;
            }
        }
        // The elements: each line from where the corner before it leaves it
        // to where its own corner does, then that corner's arc or links.
        elements_.reserve(elements);
        std::size_t last = n - 1;
        while (loop_of_segment_[last] == kRemoved)
            --last;
        u = units_[last];
        PathPoint line_first = joined_ends(last, u, units_[last + 1 == n ? 0 : last + 1]).second;
        u = units_[0];
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = i + 1 == n ? 0 : i + 1;
            const PathPoint uj = units_[j];
            if (whole && loop_of_segment_[i] == kRemoved) {
                // The join arc after a line cut away, kept from where the
                // trim cut it.
                if (arc_cut_[i] == 2) {
                    elements_.push_back(Start{line_first, static_cast<int32_t>(i), Kind::Arc});
                    line_first = joined_ends(i, u, uj).second;
                }
                u = uj;
                continue;
            }
            const auto [line_second, next_first] = joined_ends(i, u, uj);
            const PathPoint start = line_first;
            line_first = next_first;
            const int32_t corner = corner_[i];
            // A line trimmed past its other end: its corners keep their links.
            if (!(path_vec_dot(PathPoint{line_second.x - start.x, line_second.y - start.y}, u) > tol_)) {
                inverted_.push_back(static_cast<int32_t>(i));
                inverted_.push_back(static_cast<int32_t>((i + n - 1) % n));
                u = uj;
                continue;
            }
            elements_.push_back(Start{start, static_cast<int32_t>(i), Kind::Line});
            // The loop cut off after the line (or the part of its join arc
            // kept) is looked for wherever its box is.
            if (const int32_t shape = loop_of_segment_[i]; shape >= 0) {
                if (whole && arc_cut_[i] == 1)
                    elements_.push_back(Start{line_second, static_cast<int32_t>(i), Kind::Arc});
                const LoopShape& sh = shapes_[static_cast<std::size_t>(shape)];
                PathBox box{};
                if (sh.first < 0) {
                    const PathPoint* q = sh.p;
                    box =
                        PathBox{std::min({q[0].x, q[1].x, q[2].x, q[3].x}), std::min({q[0].y, q[1].y, q[2].y, q[3].y}),
                                std::max({q[0].x, q[1].x, q[2].x, q[3].x}), std::max({q[0].y, q[1].y, q[2].y, q[3].y})};
                } else {
                    path_box_of_points(loop_corners(sh), sh.count, &box);
                }
                loops_.push_back(Loop{shape, static_cast<int32_t>(elements_.size() - 1), box});
            }
            if (corner == PATH_CORNER_CONVEX && loop_of_segment_[i] < 0) {
                const double bulge = turn_bulge(u, uj);
                if (!(bulge > 0.0) || !(bulge < 1.0))
                    return false;
                elements_.push_back(Start{line_second, static_cast<int32_t>(i), Kind::Arc});
            } else if (corner == PATH_CORNER_CONCAVE && loop_of_segment_[i] < 0) {
                const PathPoint v = mid(segments[i].b, segments[j].a);
                elements_.push_back(Start{line_second, static_cast<int32_t>(i), Kind::Link});
                elements_.push_back(Start{v, static_cast<int32_t>(i), Kind::Link});
            }
            u = uj;
        }
        count_ = static_cast<int32_t>(elements_.size());
        boxes_.resize(elements_.size());
        chains_.clear();
        for (int32_t k = 0; k < size(); ++k) {
            bool turns = false;
            boxes_[static_cast<std::size_t>(k)] = make_box(k, &turns);
            add_to_chains(k, turns);
        }
        return true;
    }

public:
    // The elements; each one ends where the next begins.
    int32_t size() const { return count_; }
    const PathPoint& start_of(int32_t k) const { return elements_[static_cast<std::size_t>(k)].a; }
    const PathPoint& end_of(int32_t k) const
    {
        return elements_[static_cast<std::size_t>(k + 1 == size() ? 0 : k + 1)].a;
    }
    Kind kind_of(int32_t k) const { return elements_[static_cast<std::size_t>(k)].kind; }
    int32_t segment_of(int32_t k) const { return elements_[static_cast<std::size_t>(k)].segment; }
    // Gives back what the search for crossings and the winding's ray read,
    // before the results are made; the elements, the segments and their
    // directions stay.
    void drop_search()
    {
        release(boxes_);
        release(chains_);
        release(loops_);
        release(shapes_);
        release(loop_points_);
        release(loop_arcs_);
        release(loop_of_segment_);
        release(kept_);
        release(turned_);
        release(corner_);
    }
    // Element k as read, its box left to box_at.
    [[gnu::always_inline]] Element at(int32_t k) const
    {
        const Start& s = elements_[static_cast<std::size_t>(k)];
        Element e{s.a, end_of(k), PathPoint{}, s.segment, s.kind, PathBox{}};
        if (s.kind == Kind::Arc)
            e.c = centre_of(s.segment);
        return e;
    }
    // The bulge of the whole join arc after the segment.
    double arc_bulge(int32_t segment) const
    {
        const std::vector<Segment>& sg = *segments_;
        const auto i = static_cast<std::size_t>(segment);
        const std::size_t j = i + 1 == sg.size() ? 0 : i + 1;
        return turn_bulge(units_[static_cast<std::size_t>(segment)], units_[j]);
    }
    // Whether a run's trim cut the join arc after the segment.
    bool arc_cut(int32_t segment) const
    {
        return !arc_cut_.empty() && arc_cut_[static_cast<std::size_t>(segment)] != 0;
    }
    // Corners whose lines the trims turned over, or whose loop something
    // else enters: they must keep their links.
    const std::vector<int32_t>& to_link() const { return inverted_; }

    // Every crossing of two elements that are not neighbours along the
    // curve, as two hits each; false where the curve is not in general
    // position. Corners whose trimmed loop another element enters go to
    // to_link(), and the hits are then of no use.
    bool find_crossings(std::vector<Hit>* hits)
    {
        if (!inverted_.empty())
            return true;
        const int32_t m = size();
        // A curve whose boxes meet far more often than those of an outline
        // grown along its length (the links of a fine outline shrunk by
        // about its size, each across hundreds of others) is left to the
        // pieces before the search costs more than they do.
        budget_ = kPairsPerElement * static_cast<int64_t>(m);
        int64_t boxes_met = kBoxesPerElement * static_cast<int64_t>(m);
        sides_.clear();
        side_blocks_.clear();
        side_first_.assign(shapes_.size(), -1);
        block_first_.assign(shapes_.size(), -1);
        sound_ = true;
        hits_ = hits;
        // The boxes of the chains swept across x: two chains whose boxes
        // meet are merged along the longer side of the box they share.
        auto chain_box = [&](int32_t c) -> const PathBox& { return chains_[static_cast<std::size_t>(c)].box; };
        auto loop_box = [&](int32_t l) -> const PathBox& { return loops_[static_cast<std::size_t>(l)].box; };
        const std::vector<int32_t> chains_by_x =
            order_by_runs(static_cast<int32_t>(chains_.size()), [&](int32_t c) { return chain_box(c).xmin; });
        for (std::size_t p = 0; p < chains_by_x.size() && sound_; ++p) {
            const PathBox& bp = chain_box(chains_by_x[p]);
            for (std::size_t q = p + 1; q < chains_by_x.size() && !(chain_box(chains_by_x[q]).xmin > bp.xmax) && sound_;
                 ++q) {
                if (--boxes_met < 0)
                    return false;
                const PathBox& bq = chain_box(chains_by_x[q]);
                if (bq.ymin > bp.ymax || bq.ymax < bp.ymin)
                    continue;
                merge_chains(chains_[static_cast<std::size_t>(chains_by_x[p])],
                             chains_[static_cast<std::size_t>(chains_by_x[q])]);
            }
        }
        // The loops cut off at the trimmed corners and the chains, both in
        // order across x, each met by those of the other kind whose spans
        // across x it reaches: a loop is looked for in the stretch of each
        // chain its box meets.
        const std::vector<int32_t> loops_by_x =
            order_by_runs(static_cast<int32_t>(loops_.size()), [&](int32_t l) { return loop_box(l).xmin; });
        std::vector<int32_t> open_chains;
        std::vector<int32_t> open_loops;
        // Meets the newcomer's box with each still open of the other kind,
        // closing those it has passed.
        auto meet_open = [&](std::vector<int32_t>* open, const PathBox& box, auto&& box_of_open, auto&& look) {
            std::size_t kept = 0;
            for (std::size_t k = 0; k < open->size() && sound_; ++k) {
                const int32_t o = (*open)[k];
                const PathBox& bo = box_of_open(o);
                if (bo.xmax < box.xmin)
                    continue;
                (*open)[kept++] = o;
                if (--boxes_met < 0) {
                    sound_ = false;
                    break;
                }
                if (!(bo.ymin > box.ymax || bo.ymax < box.ymin))
                    look(o);
            }
            if (sound_)
                open->resize(kept);
        };
        std::size_t ci = 0;
        std::size_t li = 0;
        while (sound_ && (ci < chains_by_x.size() || li < loops_by_x.size())) {
            const bool chain_next =
                li == loops_by_x.size() ||
                (ci < chains_by_x.size() && !(loop_box(loops_by_x[li]).xmin < chain_box(chains_by_x[ci]).xmin));
            if (chain_next) {
                const int32_t c = chains_by_x[ci++];
                meet_open(&open_loops, chain_box(c), loop_box, [&](int32_t l) {
                    look_in_chain(chains_[static_cast<std::size_t>(c)], loops_[static_cast<std::size_t>(l)]);
                });
                open_chains.push_back(c);
            } else {
                const int32_t l = loops_by_x[li++];
                meet_open(&open_chains, loop_box(l), chain_box, [&](int32_t c) {
                    look_in_chain(chains_[static_cast<std::size_t>(c)], loops_[static_cast<std::size_t>(l)]);
                });
                open_loops.push_back(l);
            }
        }
        hits_ = nullptr;
        return sound_ && budget_ >= 0;
    }

    // The winding number just to the right of the middle of the piece a-b
    // of line element `own`, by a ray towards -x; none where the ray passes
    // too near an end or a touch to tell.
    std::optional<int32_t> right_winding(int32_t own, const PathPoint& a, const PathPoint& b) const
    {
        const PathPoint p = mid(a, b);
        int32_t w = 0;
        const double r = d_;
        for (int32_t k = 0; k < size(); ++k) {
            if (k == own)
                continue;
            const PathBox& box = box_at(k);
            if (box.ymin > p.y || box.ymax < p.y || box.xmin > p.x + tol_)
                continue;
            const Element e = at(k);
            if (e.kind != Kind::Arc) {
                if ((e.a.y > p.y) == (e.b.y > p.y))
                    continue;
                const double x = e.a.x + (p.y - e.a.y) * (e.b.x - e.a.x) / (e.b.y - e.a.y);
                if (std::fabs(x - p.x) <= tol_)
                    return std::nullopt;
                if (x < p.x)
                    w += e.b.y < e.a.y ? 1 : -1;
                continue;
            }
            const double dy = p.y - e.c.y;
            if (std::fabs(dy) > r + tol_)
                continue;
            if (!(std::fabs(dy) < r - tol_)) {
                // The ray runs along the top or the bottom of the circle.
                const PathPoint x{e.c.x, p.y};
                if (x.x < p.x + tol_ && (on_arc(e, x) || near_end(e, x)))
                    return std::nullopt;
                continue;
            }
            const double dx = std::sqrt(r * r - dy * dy);
            for (const double sx : {-1.0, 1.0}) {
                const PathPoint x{e.c.x + sx * dx, p.y};
                if (near_end(e, x) || std::fabs(x.x - p.x) <= tol_)
                    return std::nullopt;
                if (x.x < p.x && on_arc(e, x))
                    w += sx < 0.0 ? 1 : -1;  // down on the left of the centre, up on the right
            }
        }
        return b.y > a.y ? w - 1 : w;
    }

private:
    PathPoint moved(const PathPoint& p, const PathPoint& u) const { return add(p, right_normal(u), d_); }

    // The input vertex after the segment: the centre of the arc there.
    [[gnu::always_inline]] PathPoint centre_of(int32_t segment) const
    {
        const std::vector<Segment>& sg = *segments_;
        const auto i = static_cast<std::size_t>(segment);
        return mid(sg[i].b, sg[i + 1 == sg.size() ? 0 : i + 1].a);
    }

    // Where the corner after segment i (of unit direction u, the next one
    // of uj) leaves the end of its moved line and the start of the next.
    std::pair<PathPoint, PathPoint> joined_ends(std::size_t i, const PathPoint& u, const PathPoint& uj) const
    {
        const std::vector<Segment>& sg = *segments_;
        if (const int32_t shape = loop_of_segment_[i]; shape >= 0) {
            const PathPoint& x = shapes_[static_cast<std::size_t>(shape)].p[0];
            if (!arc_cut_.empty() && arc_cut_[i] == 1)
                return {moved(sg[i].b, u), x};
            return {x, x};
        }
        const PathPoint second = moved(sg[i].b, u);
        const PathPoint next_first = moved(sg[i + 1 == sg.size() ? 0 : i + 1].a, uj);
        if (corner_[i] == PATH_CORNER_TANGENT) {
            const PathPoint m = mid(second, next_first);
            return {m, m};
        }
        return {second, next_first};
    }

    // A stretch of consecutive elements running one way in x and one way in
    // y (or not at all): no two of them cross, and the boxes of its elements
    // come in order along both axes.
    struct Chain {
        int32_t start;
        int32_t end;  // past the last
        int32_t sx;
        int32_t sy;
        PathBox box;
    };
    // A trimmed corner's loop: its corners in order (the crossing, the end
    // of the line before it as moved, the input vertex and the start of the
    // line after it as moved, and so on through the lines cut away between
    // them), its sides running from each to the next: a single corner's
    // four in place, a run's count of them in loop_points_ from first. The
    // crossing is p[0] either way.
    struct LoopShape {
        PathPoint p[4];
        int32_t first;  // where a run's begin in loop_points_, or -1: the four above
        int32_t count;
    };
    // A trimmed corner's loop by the element of the line before it, and its
    // box.
    struct Loop {
        int32_t shape;
        int32_t line;
        PathBox box;
    };

    // The corners of a loop.
    const PathPoint* loop_corners(const LoopShape& sh) const
    {
        return sh.first < 0 ? sh.p : &loop_points_[static_cast<std::size_t>(sh.first)];
    }

    // A piece of the curve a run's trim keeps, in order: a line (its place
    // `t` in the corners' order, its turn `phi` from the run's first line,
    // concave positive, and its parameters along its moved line from and
    // to), or the join arc of the corner at place t, cut at `x` where a line
    // meets it: kept from its start (Before) or to its end (After).
    enum class Piece : uint8_t { Line, ArcBefore, ArcAfter };
    struct KeptLine {
        std::size_t t;
        double phi;
        double from;
        double to;
        Piece piece;
        PathPoint x;
    };
    // A run of concave corners trimmed as a whole: the place of the corner
    // the walk goes on from, where the line after it starts, and the line
    // at place 0's end where the trim moved it.
    struct RunTrim {
        std::size_t e;
        PathPoint next_start;
        std::optional<PathPoint> first_end;
    };
    // How a line meets a join arc.
    enum class ArcMeet : uint8_t { Clear, Met, Unclear };

    // Starts the loop cut off after segment i at the crossing x; its other
    // corners follow.
    void open_loop(std::size_t i, const PathPoint& x)
    {
        loop_of_segment_[i] = static_cast<int32_t>(shapes_.size());
        shapes_.push_back(LoopShape{{x, x, x, x}, static_cast<int32_t>(loop_points_.size()), 1});
        loop_points_.push_back(x);
        loop_arcs_.push_back(-1);
    }
    void add_to_loop(const PathPoint& p)
    {
        loop_points_.push_back(p);
        loop_arcs_.push_back(-1);
        ++shapes_.back().count;
    }

    // The segment in the middle of the longest stretch of corners none of
    // which is concave, its corner before it among them.
    std::size_t far_from_concave() const
    {
        const std::size_t n = corner_.size();
        std::size_t best = 0;
        std::size_t best_length = 0;
        std::size_t length = 0;
        // Twice round, so that a stretch over the last corner counts whole.
        for (std::size_t k = 0; k < 2 * n; ++k) {
            const std::size_t c = k < n ? k : k - n;
            if (corner_[c] == PATH_CORNER_CONCAVE) {
                length = 0;
                continue;
            }
            ++length;
            if (length > best_length && length <= n) {
                best_length = length;
                best = c;
            }
        }
        // The stretch ends at corner `best`; its middle corner's segment
        // follows it.
        const std::size_t back = best_length / 2;
        const std::size_t middle = best >= back ? best - back : best + n - back;
        return middle + 1 == n ? 0 : middle + 1;
    }

    // The segment `t` places on from the first one of the corners' order.
    std::size_t at_(std::size_t t) const
    {
        const std::size_t n = corner_.size();
        const std::size_t k = first_ + t;
        return k >= n ? k - n : k;
    }

    // The place in the corners' order of the last corner of the run of
    // trimmed concave corners from the one at place t, short of the end.
    std::size_t run_end(std::size_t t, const std::vector<char>& linked) const
    {
        const std::size_t n = corner_.size();
        std::size_t e = t;
        while (e + 1 < n && corner_[at_(e + 1)] == PATH_CORNER_CONCAVE && !linked[at_(e + 1)])
            ++e;
        return e;
    }

    // The run of trimmed concave corners about the corner at place i cut
    // back as a whole, where the moved lines of neighbours do not all cross
    // (a bend tighter than the distance). Beyond its moved line each line
    // leaves the part of the plane at least the distance from it; the lines
    // kept are those that bound the part beyond all of them, each from where
    // it meets the one kept before it to where it meets the next, and those
    // in between are cut away, each stretch with its loop. Where the tail
    // reaches past the run, the curve about it is walked (its lines and join
    // arcs, through convex and tangent corners turning a little) to where
    // the run's lines meet it. The run's first line starts at `from`, and
    // the line at place 0 ends at `second0`. None where the run takes in the
    // order's first corner at both ends, two lines that meet turn through
    // half a turn or nearly, a line would be kept past the ends of its moved
    // segment, or the walk meets anything else: its corners then go one by
    // one.
    // Out of line: most outlines never call it, and their build stays small.
    [[gnu::noinline]] std::optional<RunTrim> trim_run(std::size_t i, const PathPoint& from, const PathPoint& second0,
                                                      const std::vector<char>& linked)
    {
        const std::vector<Segment>& sg = *segments_;
        const std::size_t n = sg.size();
        auto trimmed = [&](std::size_t t) { return corner_[at_(t)] == PATH_CORNER_CONCAVE && !linked[at_(t)]; };
        std::size_t s = i;
        while (s > 0 && trimmed(s - 1))
            --s;
        const std::size_t e = run_end(i, linked);
        if ((s == 0 && trimmed(n - 1)) || (e + 1 == n && trimmed(0))) {
            met_order_end_ = true;
            return std::nullopt;
        }
        const std::size_t lines = e - s + 2;
        auto unit = [&](std::size_t t) -> const PathPoint& { return units_[at_(t)]; };
        auto origin = [&](std::size_t t) { return moved(sg[at_(t)].a, unit(t)); };
        auto end_point = [&](std::size_t t) { return moved(sg[at_(t)].b, unit(t)); };
        auto param = [&](std::size_t t, const PathPoint& p) {
            const PathPoint o = origin(t);
            return path_vec_dot(PathPoint{p.x - o.x, p.y - o.y}, unit(t));
        };
        auto length = [&](std::size_t t) {
            const Segment& g = sg[at_(t)];
            return path_vec_dot(PathPoint{g.b.x - g.a.x, g.b.y - g.a.y}, unit(t));
        };
        // The turn at the corner at place c, concave positive.
        auto turn = [&](std::size_t c) {
            const PathPoint& a = unit(c);
            const PathPoint& b = unit(c + 1);
            return std::atan2(-path_vec_cross(a, b), path_vec_dot(a, b));
        };
        // Where the moved lines at places k and l meet, at a along k and b
        // along l: none unless l turns from k the concave way by less than
        // half a turn, clear of opposite.
        auto meet_lines = [&](const KeptLine& k, std::size_t l, double l_phi, double* a, double* b) {
            const PathPoint& uk = unit(k.t);
            const PathPoint& ul = unit(l);
            const double den = path_vec_cross(uk, ul);
            if (!(l_phi - k.phi > 0.0) || !(l_phi - k.phi < std::numbers::pi) ||
                path_vec_dot(uk, ul) < -kNearlyOpposite || !(den < -kCrossingSine))
                return false;
            const PathPoint ok = origin(k.t);
            const PathPoint ol = origin(l);
            const PathPoint w{ol.x - ok.x, ol.y - ok.y};
            *a = path_vec_cross(w, ul) / den;
            *b = path_vec_cross(w, uk) / den;
            return true;
        };
        // Where the moved line at place l meets the join arc of the corner at
        // place c, at a parameter along the line.
        auto meet_arc = [&](std::size_t l, std::size_t c, PathPoint* x, double* along) {
            const Element arc{
                end_point(c), origin(c + 1), centre_of(static_cast<int32_t>(at_(c))), static_cast<int32_t>(at_(c)),
                Kind::Arc,    PathBox{}};
            const PathPoint o = origin(l);
            const PathPoint& u = unit(l);
            const PathPoint w{o.x - arc.c.x, o.y - arc.c.y};
            const double half_b = path_vec_dot(w, u);
            const double disc = half_b * half_b - (path_vec_dot(w, w) - d_ * d_);
            if (!(disc > tol_ * d_))
                return disc < -tol_ * d_ ? ArcMeet::Clear : ArcMeet::Unclear;
            const double root = std::sqrt(disc);
            int found = 0;
            for (const double t : {-half_b - root, -half_b + root}) {
                const PathPoint p = add(o, u, t);
                if (near_end(arc, p))
                    return ArcMeet::Unclear;
                if (on_arc(arc, p)) {
                    *x = p;
                    *along = t;
                    ++found;
                }
            }
            return found == 0 ? ArcMeet::Clear : found == 1 ? ArcMeet::Met : ArcMeet::Unclear;
        };
        // Where the join arcs of the corners at places c1 and c2 meet.
        auto meet_join_arcs = [&](std::size_t c1, std::size_t c2, PathPoint* x) {
            auto arc_at = [&](std::size_t c) {
                return Element{
                    end_point(c), origin(c + 1), centre_of(static_cast<int32_t>(at_(c))), static_cast<int32_t>(at_(c)),
                    Kind::Arc,    PathBox{}};
            };
            Meeting meeting;
            const Meet how = meet_arcs(arc_at(c1), arc_at(c2), &meeting);
            if (how == Meet::Apart)
                return ArcMeet::Clear;
            if (how != Meet::Crossed || meeting.count != 1)
                return ArcMeet::Unclear;
            *x = meeting.x[0];
            return ArcMeet::Met;
        };
        // The turn from the run's first line to each of its lines.
        turned_.resize(lines);
        turned_[0] = 0.0;
        for (std::size_t r = 1; r < lines; ++r)
            turned_[r] = turned_[r - 1] + turn(s + r - 1);
        kept_.clear();
        kept_.push_back(KeptLine{s, 0.0, param(s, from), 0.0, Piece::Line, PathPoint{}});
        // The walk back: the earliest line reached, its turn, and how far the
        // corners passed have turned the convex way.
        std::size_t back = s;
        double back_phi = 0.0;
        double back_turned = 0.0;
        // The walk back begun again from the run's start: the pieces the
        // run's lines cut away on the way are the curve's again for a line
        // that meets none of those kept.
        auto walk_back_afresh = [&]() {
            kept_.clear();
            back = s;
            back_phi = 0.0;
            back_turned = 0.0;
        };
        // A line passed within a hair of its start, its corner before it a
        // join arc: where the walk goes on to meet nothing, the line at place
        // l meets the curve there, at the end of that arc kept whole.
        struct NearStart {
            std::size_t corner;
            double phi;
            double turned;
            double along;
        };
        // Where the line at place l starts, met by the curve before `back`
        // (kept_ empty): the piece it meets goes on kept_. From the line at
        // `back` itself where `at_line` (its corner's arc passed).
        auto walk_back = [&](std::size_t l, double l_phi, bool at_line) -> std::optional<double> {
            std::optional<NearStart> near_start;
            auto none = [&]() -> std::optional<double> {
                if (!near_start)
                    return std::nullopt;
                back = near_start->corner;
                back_phi = near_start->phi;
                back_turned = near_start->turned;
                kept_.push_back(KeptLine{back, back_phi, 0.0, 0.0, Piece::ArcBefore, origin(near_start->corner + 1)});
                return near_start->along;
            };
            for (;;) {
                if (!at_line) {
                    if (back == 0) {
                        met_order_end_ = true;
                        return none();
                    }
                    const std::size_t c = back - 1;
                    const std::size_t ci = at_(c);
                    const int8_t kind = corner_[ci];
                    if (kind == PATH_CORNER_CONCAVE || loop_of_segment_[ci] != -1)
                        return none();
                    const double a_turn = turn(c);
                    back_turned -= a_turn;
                    if (back_turned > kMostTailTurn)
                        return none();
                    back_phi -= a_turn;
                    back = c;
                    if (kind == PATH_CORNER_CONVEX) {
                        PathPoint x{};
                        double along = 0.0;
                        const ArcMeet how = meet_arc(l, c, &x, &along);
                        if (how == ArcMeet::Unclear)
                            return none();
                        if (how == ArcMeet::Met) {
                            kept_.push_back(KeptLine{c, back_phi, 0.0, 0.0, Piece::ArcBefore, x});
                            return along;
                        }
                    }
                }
                at_line = false;
                const std::size_t c = back;
                const int8_t kind = corner_[at_(c)];
                const double start = c == 0 ? 0.0 : param(c, joined_ends(at_(c - 1), unit(c - 1), unit(c)).second);
                const double end = kind == PATH_CORNER_TANGENT ? param(c, mid(end_point(c), origin(c + 1))) : length(c);
                KeptLine line{c, back_phi, start, 0.0, Piece::Line, PathPoint{}};
                double a = 0.0;
                double b = 0.0;
                // At a tangent corner the line after it was left where they
                // meet within a hair of its start: the crossing lies at the
                // corner, a hair past this line's end.
                const double past = kind == PATH_CORNER_TANGENT ? short_ : tol_;
                if (!meet_lines(line, l, l_phi, &a, &b) || a > end + past)
                    return none();
                if (a > start + short_) {
                    line.to = a;
                    kept_.push_back(line);
                    return b;
                }
                if (!near_start && c > 0 && !(a < start - short_) && corner_[at_(c - 1)] == PATH_CORNER_CONVEX &&
                    loop_of_segment_[at_(c - 1)] == -1) {
                    const double a_turn = turn(c - 1);
                    near_start = NearStart{c - 1, back_phi - a_turn, back_turned - a_turn, param(l, origin(c))};
                }
            }
        };
        for (std::size_t r = 1; r < lines; ++r) {
            const std::size_t k = s + r;
            double b = 0.0;
            for (;;) {
                if (kept_.empty()) {
                    std::optional<double> start = walk_back(k, turned_[r], false);
                    if (!start && back != s) {
                        walk_back_afresh();
                        start = walk_back(k, turned_[r], false);
                    }
                    if (!start)
                        return std::nullopt;
                    b = *start;
                    break;
                }
                KeptLine& top = kept_.back();
                if (top.piece == Piece::ArcBefore) {
                    // The arc cut before: met again further on, or passed.
                    const std::size_t c = top.t;
                    PathPoint x{};
                    double along = 0.0;
                    const ArcMeet how = meet_arc(k, c, &x, &along);
                    if (how == ArcMeet::Unclear)
                        return std::nullopt;
                    if (how == ArcMeet::Met) {
                        top.x = x;
                        b = along;
                        break;
                    }
                    kept_.pop_back();
                    const std::optional<double> start = walk_back(k, turned_[r], true);
                    if (!start)
                        return std::nullopt;
                    b = *start;
                    break;
                }
                double a = 0.0;
                if (!meet_lines(top, k, turned_[r], &a, &b))
                    return std::nullopt;
                // Met past where it starts, the line stays; met before, the
                // new one cuts it away whole. So it is too where what is left
                // of it lies along the line kept before it within the
                // rounding of their crossings: the two would be told apart
                // from a touch by no sweep.
                if (a > top.from + short_) {
                    const KeptLine* before = kept_.size() > 1 ? &kept_[kept_.size() - 2] : nullptr;
                    const bool hair =
                        before && before->piece == Piece::Line &&
                        (a - top.from) * std::fabs(path_vec_cross(unit(before->t), unit(top.t))) < kHairlines * tol_;
                    if (!hair) {
                        top.to = a;
                        break;
                    }
                }
                kept_.pop_back();
            }
            kept_.push_back(KeptLine{k, turned_[r], b, 0.0, Piece::Line, PathPoint{}});
        }
        // How the walk forward from the run's end went: to a piece met, to
        // nothing with a line of the run still kept, or to nothing with
        // every line of the run cut away.
        enum class Forward : uint8_t { Met, Failed, PastRun };
        // A walk forward's step past the corner at place c: its turn, or
        // none where the walk stops there (the corners' order ends, the
        // corner is concave, or the tails have turned too far).
        auto corner_ahead = [&](std::size_t c, double* fwd_turned) -> std::optional<double> {
            if (c + 1 >= n) {
                met_order_end_ = true;
                return std::nullopt;
            }
            if (corner_[at_(c)] == PATH_CORNER_CONCAVE)
                return std::nullopt;
            const double a_turn = turn(c);
            *fwd_turned -= a_turn;
            if (*fwd_turned > kMostTailTurn)
                return std::nullopt;
            return a_turn;
        };
        // The line after the corner at place c, from where its corners
        // leave it to where they do, and how far before its start it may be
        // met (at a tangent corner, a hair: the lines were left where they
        // meet within one); none where its own corner is concave.
        struct LineAhead {
            std::size_t m;
            double start;
            double end;
            double before;
        };
        auto line_ahead = [&](std::size_t c) -> std::optional<LineAhead> {
            const std::size_t m = c + 1;
            if (corner_[at_(m)] == PATH_CORNER_CONCAVE)
                return std::nullopt;
            const bool tangent = corner_[at_(c)] == PATH_CORNER_TANGENT;
            const double start = tangent ? param(m, mid(end_point(c), origin(m))) : 0.0;
            const double end =
                corner_[at_(m)] == PATH_CORNER_TANGENT ? param(m, mid(end_point(m), origin(m + 1))) : length(m);
            return LineAhead{m, start, end, tangent ? short_ : tol_};
        };
        // The walk forward from the run's last line q once every line of
        // the run is cut away: each line ahead meets the curve before the
        // run where the walk back finds it, begun again at the run's start
        // and going on from the piece the line before reached (the curves
        // close in on each other the farther they go), and each join arc
        // ahead meets that piece. The two pieces met are all that is kept
        // (the line ahead last, or the arc ahead with `run` set past it).
        auto walk_forward_afresh = [&](std::size_t q, RunTrim* run) {
            walk_back_afresh();
            std::optional<KeptLine> reached;
            int32_t restarts = kMostWalkRestarts;
            std::size_t fwd = q;
            double fwd_phi = turned_[lines - 1];
            double fwd_turned = 0.0;
            for (;;) {
                const std::size_t c = fwd;
                const std::optional<double> a_turn = corner_ahead(c, &fwd_turned);
                if (!a_turn)
                    return false;
                if (corner_[at_(c)] == PATH_CORNER_CONVEX && reached) {
                    PathPoint x{};
                    double along = 0.0;
                    const bool on_line = reached->piece == Piece::Line;
                    const ArcMeet how =
                        on_line ? meet_arc(reached->t, c, &x, &along) : meet_join_arcs(reached->t, c, &x);
                    if (how == ArcMeet::Unclear)
                        return false;
                    if (how == ArcMeet::Met) {
                        if (on_line)
                            reached->to = along;
                        else
                            reached->x = x;
                        kept_.assign({*reached, KeptLine{c, fwd_phi, 0.0, 0.0, Piece::ArcAfter, x}});
                        run->e = c;
                        run->next_start = origin(c + 1);
                        return true;
                    }
                }
                fwd_phi += *a_turn;
                const std::optional<LineAhead> ahead = line_ahead(c);
                if (!ahead)
                    return false;
                const std::size_t m = ahead->m;
                // The walk back goes on from the piece the line before
                // reached, that piece asked again.
                kept_.clear();
                bool at_line = false;
                if (reached && reached->piece == Piece::Line) {
                    back = reached->t;
                    at_line = true;
                } else if (reached) {
                    const double arc_turn = turn(reached->t);
                    back = reached->t + 1;
                    back_phi += arc_turn;
                    back_turned += arc_turn;
                }
                std::optional<double> from_m = walk_back(m, fwd_phi, at_line);
                if (!from_m && reached && restarts > 0) {
                    // Met nearer the run's start than the line before: the
                    // walk back begins there again, a few times at most.
                    --restarts;
                    walk_back_afresh();
                    from_m = walk_back(m, fwd_phi, false);
                }
                if (!from_m || *from_m < ahead->start - ahead->before)
                    return false;
                if (*from_m < ahead->end - short_) {
                    kept_.push_back(KeptLine{m, fwd_phi, *from_m, ahead->end, Piece::Line, PathPoint{}});
                    return true;
                }
                reached = kept_.back();
                fwd = m;
            }
        };
        // The last line ends where its corner leaves it; where it lies
        // wholly inside the tail, the curve after the run is walked forward
        // to where the line kept before it meets it.
        RunTrim run{e, PathPoint{}, std::nullopt};
        {
            const std::size_t q = e + 1;
            const bool q_first = q == n;
            PathPoint end = q_first ? second0 : end_point(q);
            if (!q_first && corner_[at_(q)] == PATH_CORNER_TANGENT)
                end = mid(end, origin(q + 1));
            const double end_at = param(q, end);
            if (kept_.back().from < end_at - short_) {
                kept_.back().to = end_at;
            } else {
                if (q_first) {
                    met_order_end_ = true;
                    return std::nullopt;
                }
                kept_.pop_back();
                // The walk forward from the run's end with the line kept
                // last; where that line is met past the flanks no farther
                // than its start, it is cut away too and the walk begins
                // again with the line before it. Where it stops with no line
                // of the run left (every one cut away, the piece kept last
                // one of the curve before it), the curve ahead meets the
                // curve before the run: walk_forward_afresh.
                auto walk_forward = [&]() {
                    auto failed = [&]() {
                        return kept_.empty() || kept_.back().t < s ? Forward::PastRun : Forward::Failed;
                    };
                    if (kept_.empty() || kept_.back().piece != Piece::Line)
                        return failed();
                    for (bool again = true; again;) {
                        again = false;
                        KeptLine* top = &kept_.back();
                        std::size_t fwd = q;
                        double fwd_phi = turned_[lines - 1];
                        double fwd_turned = 0.0;
                        for (;;) {
                            const std::size_t c = fwd;
                            const std::optional<double> a_turn = corner_ahead(c, &fwd_turned);
                            if (!a_turn)
                                return failed();
                            if (corner_[at_(c)] == PATH_CORNER_CONVEX) {
                                PathPoint x{};
                                double along = 0.0;
                                const ArcMeet how = meet_arc(top->t, c, &x, &along);
                                if (how == ArcMeet::Unclear)
                                    return failed();
                                if (how == ArcMeet::Met) {
                                    top->to = along;
                                    kept_.push_back(KeptLine{c, fwd_phi, 0.0, 0.0, Piece::ArcAfter, x});
                                    run.e = c;
                                    run.next_start = origin(c + 1);
                                    break;
                                }
                            }
                            fwd_phi += *a_turn;
                            const std::optional<LineAhead> ahead = line_ahead(c);
                            if (!ahead)
                                return failed();
                            const std::size_t m = ahead->m;
                            const double m_end = ahead->end;
                            double a = 0.0;
                            double b = 0.0;
                            if (!meet_lines(*top, m, fwd_phi, &a, &b) || b < ahead->start - ahead->before)
                                return failed();
                            if (!(a > top->from + short_)) {
                                kept_.pop_back();
                                if (kept_.empty()) {
                                    // Every line of the run cut away: this one
                                    // starts where it meets the curve before.
                                    const std::optional<double> from_m = walk_back(m, fwd_phi, false);
                                    if (!from_m)
                                        return failed();
                                    if (*from_m < m_end - short_) {
                                        kept_.push_back(KeptLine{m, fwd_phi, *from_m, m_end, Piece::Line, PathPoint{}});
                                        break;
                                    }
                                    // Past this line too: the walk goes on
                                    // forward with the piece met before.
                                    if (kept_.back().piece != Piece::Line)
                                        return failed();
                                    top = &kept_.back();
                                    fwd = m;
                                    continue;
                                }
                                if (kept_.back().piece != Piece::Line)
                                    return failed();
                                again = true;
                                break;
                            }
                            if (b < m_end - short_) {
                                top->to = a;
                                kept_.push_back(KeptLine{m, fwd_phi, b, m_end, Piece::Line, PathPoint{}});
                                break;
                            }
                            fwd = m;
                        }
                    }
                    return Forward::Met;
                };
                const Forward walked = walk_forward();
                if (walked == Forward::Failed || (walked == Forward::PastRun && !walk_forward_afresh(q, &run)))
                    return std::nullopt;
            }
        }
        const double overshoot = std::sqrt(2.0 * d_ * kOvershootShare * short_);
        for (std::size_t g = 0; g < kept_.size(); ++g) {
            const KeptLine& kl = kept_[g];
            if (kl.piece != Piece::Line)
                continue;
            if (!(kl.to - kl.from > short_) || (g > 0 && kl.from < -overshoot) ||
                (g + 1 < kept_.size() && kl.to > length(kl.t) + overshoot))
                return std::nullopt;
        }
        // The loops of the corners before i, trimmed one by one, give way.
        if (i > s) {
            shapes_.resize(static_cast<std::size_t>(loop_of_segment_[at_(s)]));
            for (std::size_t c = s; c < i; ++c)
                loop_of_segment_[at_(c)] = -1;
        }
        // Each stretch cut away with its loop: from the crossing along the
        // rest of the piece kept before it, the raw curve (lines, the links
        // of concave corners through their input vertex, the join arcs of
        // convex ones) to the piece kept after it.
        auto add_corner = [&](std::size_t c) {
            const std::size_t ci = at_(c);
            const int8_t kind = corner_[ci];
            if (kind == PATH_CORNER_CONCAVE)
                add_to_loop(mid(sg[ci].b, sg[at_(c + 1)].a));
            else if (kind == PATH_CORNER_CONVEX)
                loop_arcs_.back() = static_cast<int32_t>(ci);
            add_to_loop(origin(c + 1));
        };
        for (std::size_t g = 0; g + 1 < kept_.size(); ++g) {
            const KeptLine& p = kept_[g];
            const KeptLine& q = kept_[g + 1];
            if (p.piece == Piece::ArcBefore) {
                // The arc kept to the crossing, the line before it whole.
                open_loop(at_(p.t), p.x);
                arc_cut_[at_(p.t)] = 1;
                loop_arcs_.back() = static_cast<int32_t>(at_(p.t));
                add_to_loop(origin(p.t + 1));
                for (std::size_t c = p.t + 1; c < q.t; ++c) {
                    loop_of_segment_[at_(c)] = kRemoved;
                    add_to_loop(end_point(c));
                    add_corner(c);
                }
                if (q.piece == Piece::ArcAfter) {
                    // The line before the arc after goes too; that arc is
                    // kept from the crossing.
                    loop_of_segment_[at_(q.t)] = kRemoved;
                    add_to_loop(end_point(q.t));
                    arc_cut_[at_(q.t)] = 2;
                    loop_arcs_.back() = static_cast<int32_t>(at_(q.t));
                }
                continue;
            }
            const PathPoint x = q.piece == Piece::ArcAfter ? q.x : add(origin(p.t), unit(p.t), p.to);
            if (g == 0 && p.t == 0)
                run.first_end = x;
            open_loop(at_(p.t), x);
            add_to_loop(end_point(p.t));
            const std::size_t last = q.piece == Piece::ArcAfter ? q.t + 1 : q.t;
            for (std::size_t c = p.t; c < last; ++c) {
                if (c > p.t)
                    loop_of_segment_[at_(c)] = kRemoved;
                if (c + 1 == last && q.piece == Piece::ArcAfter) {
                    // The arc from the line's end to the crossing.
                    add_to_loop(end_point(c));
                    arc_cut_[at_(c)] = 2;
                    loop_arcs_.back() = static_cast<int32_t>(at_(c));
                    break;
                }
                if (c > p.t)
                    add_to_loop(end_point(c));
                add_corner(c);
            }
        }
        // A line kept last starts where the walk goes on; after an arc cut,
        // the line after the arc does.
        if (const KeptLine& last = kept_.back(); last.piece == Piece::Line) {
            run.e = last.t - 1;
            run.next_start = add(origin(last.t), unit(last.t), last.from);
        }
        return run;
    }

    static int32_t sign_of(double v) { return (v > 0.0) - (v < 0.0); }

    // The kind of the corner turning from u to uj; false where it cannot be
    // told, or a concave corner turns round a spike.
    static bool judge_corner(const PathPoint& u, const PathPoint& uj, int32_t* corner)
    {
        *corner = path_corner_judge(u, uj);
        return *corner != PATH_CORNER_UNKNOWN &&
               !(*corner == PATH_CORNER_CONCAVE && path_vec_dot(u, uj) < -kNearlyOpposite);
    }

    // Element k, its box made, onto the chains: the last one takes it where
    // it runs the chain's way in x and y (a line or an arc runs the way of
    // its chord: an arc's tangent halfway is along it), unless it is an arc
    // that turns through an axis direction.
    void add_to_chains(int32_t k, bool turns)
    {
        const Start& s = elements_[static_cast<std::size_t>(k)];
        const PathPoint& b = end_of(k);
        const int32_t ex = sign_of(b.x - s.a.x);
        const int32_t ey = sign_of(b.y - s.a.y);
        const bool one_way = !turns;
        Chain* c = chains_.empty() ? nullptr : &chains_.back();
        const bool joins = c && c->sx != 2 && one_way && (ex == 0 || c->sx == 0 || ex == c->sx) &&
                           (ey == 0 || c->sy == 0 || ey == c->sy);
        if (joins) {
            c->end = k + 1;
            c->sx = c->sx != 0 ? c->sx : ex;
            c->sy = c->sy != 0 ? c->sy : ey;
            path_box_merge(&c->box, box_at(k));
        } else {
            // An arc turning through an axis direction stands alone
            // (sx 2): it does not cross itself.
            chains_.push_back(Chain{k, k + 1, one_way ? ex : 2, one_way ? ey : 2, box_at(k)});
        }
    }

    // The stretch [lo, hi) of the chain's elements whose boxes may meet the
    // box o: exact along each axis the chain runs one way on. The searches
    // start from element `near` where the box lies about it (a trimmed
    // corner's loop about its own line), the same stretch found in fewer
    // steps.
    std::pair<int32_t, int32_t> stretch_meeting(const Chain& c, const PathBox& o, int32_t near = -1) const
    {
        int32_t lo = c.start;
        int32_t hi = c.end;
        auto box = [&](int32_t k) -> const PathBox& { return box_at(k); };
        auto cut = [&](int32_t sense, auto low, auto high, double omin, double omax) {
            if (sense != 1 && sense != -1)
                return;
            // Along the chain the boxes' ends rise (sense 1) or fall: each
            // predicate is false up to some element and true from it on.
            auto first_true = [&](auto pred) {
                int32_t a = lo;
                int32_t b = hi;
                // Galloping out from the element near the box narrows [a, b)
                // about the answer: every element before a is false, b is
                // true or the end.
                if (near >= a && near < b) {
                    int32_t step = 1;
                    if (pred(near)) {
                        b = near;
                        while (b - step >= a) {
                            if (!pred(b - step)) {
                                a = b - step + 1;
                                break;
                            }
                            b -= step;
                            step *= 2;
                        }
                    } else {
                        a = near + 1;
                        while (a - 1 + step < b) {
                            if (pred(a - 1 + step)) {
                                b = a - 1 + step;
                                break;
                            }
                            a += step;
                            step *= 2;
                        }
                    }
                }
                while (a < b) {
                    const int32_t mid_k = a + (b - a) / 2;
                    if (pred(mid_k))
                        b = mid_k;
                    else
                        a = mid_k + 1;
                }
                return a;
            };
            if (sense == 1) {
                const int32_t from = first_true([&](int32_t k) { return !(high(box(k)) < omin); });
                const int32_t to = first_true([&](int32_t k) { return low(box(k)) > omax; });
                lo = from;
                hi = std::max(from, to);
            } else {
                const int32_t from = first_true([&](int32_t k) { return !(low(box(k)) > omax); });
                const int32_t to = first_true([&](int32_t k) { return high(box(k)) < omin; });
                lo = from;
                hi = std::max(from, to);
            }
        };
        cut(
            c.sx, [](const PathBox& b) { return b.xmin; }, [](const PathBox& b) { return b.xmax; }, o.xmin, o.xmax);
        cut(
            c.sy, [](const PathBox& b) { return b.ymin; }, [](const PathBox& b) { return b.ymax; }, o.ymin, o.ymax);
        return {lo, hi};
    }

    // Every crossing of an element of chain a with one of chain b.
    void merge_chains(const Chain& a, const Chain& b)
    {
        const PathBox o{std::max(a.box.xmin, b.box.xmin), std::max(a.box.ymin, b.box.ymin),
                        std::min(a.box.xmax, b.box.xmax), std::min(a.box.ymax, b.box.ymax)};
        // Named, not bound: the lambdas below read them.
        const std::pair<int32_t, int32_t> ra = stretch_meeting(a, o);
        const std::pair<int32_t, int32_t> rb = stretch_meeting(b, o);
        const int32_t a0 = ra.first;
        const int32_t a1 = ra.second;
        const int32_t b0 = rb.first;
        const int32_t b1 = rb.second;
        if (a0 >= a1 || b0 >= b1)
            return;
        // Along the longer side of the shared box where both run one way on
        // it, the two stretches merge as sorted runs of intervals.
        const bool x_ok = (a.sx == 1 || a.sx == -1) && (b.sx == 1 || b.sx == -1);
        const bool y_ok = (a.sy == 1 || a.sy == -1) && (b.sy == 1 || b.sy == -1);
        if (!x_ok && !y_ok) {
            for (int32_t i = a0; i < a1 && sound_; ++i) {
                for (int32_t j = b0; j < b1 && sound_; ++j)
                    pair(i, j);
            }
            return;
        }
        const bool along_x = x_ok && (!y_ok || o.xmax - o.xmin >= o.ymax - o.ymin);
        // An element's span along the side, low and high.
        auto span_of = [&](int32_t k) {
            const PathBox& bx = box_at(k);
            return along_x ? std::pair{bx.xmin, bx.xmax} : std::pair{bx.ymin, bx.ymax};
        };
        const int32_t sa = along_x ? a.sx : a.sy;
        const int32_t sb = along_x ? b.sx : b.sy;
        const int32_t na = a1 - a0;
        const int32_t nb = b1 - b0;
        auto at_a = [&](int32_t k) { return sa > 0 ? a0 + k : a1 - 1 - k; };
        auto at_b = [&](int32_t k) { return sb > 0 ? b0 + k : b1 - 1 - k; };
        int32_t i = 0;
        int32_t j = 0;
        std::pair<double, double> span_a = span_of(at_a(0));
        std::pair<double, double> span_b = span_of(at_b(0));
        auto step_a = [&]() {
            if (++i < na)
                span_a = span_of(at_a(i));
        };
        auto step_b = [&]() {
            if (++j < nb)
                span_b = span_of(at_b(j));
        };
        while (i < na && j < nb && sound_) {
            const int32_t ea = at_a(i);
            const int32_t eb = at_b(j);
            if (span_a.second < span_b.first) {
                step_a();
            } else if (span_b.second < span_a.first) {
                step_b();
            } else if (span_a.second <= span_b.second) {
                pair(ea, eb);
                for (int32_t k = j + 1; k < nb && !(span_of(at_b(k)).first > span_a.second) && sound_; ++k)
                    pair(ea, at_b(k));
                step_a();
            } else {
                pair(ea, eb);
                for (int32_t k = i + 1; k < na && !(span_of(at_a(k)).first > span_b.second) && sound_; ++k)
                    pair(at_a(k), eb);
                step_b();
            }
        }
    }

    // Side g of the loop: a link, or a join arc where a run's trim cut the
    // arc away with it; its box made.
    Element loop_side(const LoopShape& sh, int32_t g) const
    {
        const PathPoint* p = loop_corners(sh);
        Element side{p[g], p[g + 1 == sh.count ? 0 : g + 1], {}, -1, Kind::Link, {}};
        if (sh.first >= 0) {
            if (const int32_t arc = loop_arcs_[static_cast<std::size_t>(sh.first + g)]; arc >= 0) {
                side.segment = arc;
                side.kind = Kind::Arc;
                side.c = centre_of(arc);
            }
        }
        side.box = box_of(side, d_);
        return side;
    }

    // The sides of a loop cut back with a run, made the first time the loop
    // is looked in, and the box of each block of kSideBlock of them.
    struct LoopSides {
        const Element* sides;
        const PathBox* blocks;
    };
    LoopSides sides_of(const Loop& loop)
    {
        const auto shape = static_cast<std::size_t>(loop.shape);
        const LoopShape& sh = shapes_[shape];
        if (side_first_[shape] < 0) {
            // Room for the sides of every run's loop at the first: they are
            // no more than the loops' corners kept.
            if (sides_.empty()) {
                sides_.reserve(loop_points_.size());
                side_blocks_.reserve(loop_points_.size() / kSideBlock + shapes_.size());
            }
            side_first_[shape] = static_cast<int32_t>(sides_.size());
            block_first_[shape] = static_cast<int32_t>(side_blocks_.size());
            for (int32_t g = 0; g < sh.count; ++g) {
                const Element side = loop_side(sh, g);
                if (g % kSideBlock == 0)
                    side_blocks_.push_back(side.box);
                else
                    path_box_merge(&side_blocks_.back(), side.box);
                sides_.push_back(side);
            }
        }
        return LoopSides{&sides_[static_cast<std::size_t>(side_first_[shape])],
                         &side_blocks_[static_cast<std::size_t>(block_first_[shape])]};
    }

    // Whether an element of the chain, other than the loop's two lines,
    // enters the loop. A loop of a few sides has them made as they are met;
    // a run's, whose sides may be many, once, and met block by block.
    void look_in_chain(const Chain& c, const Loop& loop)
    {
        const int32_t m = size();
        const auto [k0, k1] = stretch_meeting(c, loop.box, std::clamp(loop.line, c.start, c.end - 1));
        const LoopShape& sh = shapes_[static_cast<std::size_t>(loop.shape)];
        Meeting meeting;
        for (int32_t k = k0; k < k1; ++k) {
            if (--budget_ < 0) {
                sound_ = false;
                return;
            }
            if (k == loop.line || k == (loop.line + 1) % m)
                continue;
            const PathBox& box = box_at(k);
            if (!path_box_overlap_by(box, loop.box, 0.0))
                continue;
            const Element e = at(k);
            auto enters = [&](const Element& side) {
                return path_box_overlap_by(side.box, box, 0.0) && meet(e, side, &meeting) != Meet::Apart;
            };
            bool entered = false;
            if (sh.count <= kSideBlock) {
                for (int32_t g = 0; g < sh.count && !entered; ++g)
                    entered = enters(loop_side(sh, g));
            } else {
                const LoopSides sides = sides_of(loop);
                for (int32_t b = 0; b * kSideBlock < sh.count && !entered; ++b) {
                    // A block's box is passed over only where it is clear of
                    // NaNs: the sides of one that is not are each met.
                    const PathBox& bb = sides.blocks[b];
                    if (!path_box_overlap_by(bb, box, 0.0) && std::isfinite(bb.xmin + bb.ymin + bb.xmax + bb.ymax))
                        continue;
                    const int32_t end = std::min(sh.count, (b + 1) * kSideBlock);
                    for (int32_t g = b * kSideBlock; g < end && !entered; ++g)
                        entered = enters(sides.sides[g]);
                }
            }
            if (entered) {
                inverted_.push_back(segment_of(loop.line));
                return;
            }
        }
    }

    // The crossings of two elements of different chains.
    void pair(int32_t i, int32_t j)
    {
        if (--budget_ < 0) {
            sound_ = false;
            return;
        }
        const int32_t m = size();
        const int32_t gap = std::abs(i - j);
        if (gap == 1 || gap == m - 1)
            return;
        if (!path_box_overlap_by(box_at(i), box_at(j), 0.0))
            return;
        const Element ei = at(i);
        const Element ej = at(j);
        Meeting meeting;
        const Meet how = meet(ei, ej, &meeting);
        if (how == Meet::Touch) {
            sound_ = false;
            return;
        }
        for (int32_t k = 0; k < meeting.count; ++k)
            add_hit(i, meeting.s1[k], j, meeting.s2[k], meeting.x[k], hits_);
    }

    // Element k's box.
    const PathBox& box_at(int32_t k) const { return boxes_[static_cast<std::size_t>(k)]; }

    // Element k's box made from its ends (and an arc's centre); `turns` as
    // box_of tells it.
    PathBox make_box(int32_t k, bool* turns) const
    {
        const Start& s = elements_[static_cast<std::size_t>(k)];
        const PathPoint& b = end_of(k);
        if (s.kind != Kind::Arc) {
            *turns = false;
            return PathBox{std::min(s.a.x, b.x), std::min(s.a.y, b.y), std::max(s.a.x, b.x), std::max(s.a.y, b.y)};
        }
        return box_of(Element{s.a, b, centre_of(s.segment), s.segment, s.kind, PathBox{}}, d_, turns);
    }

    // Where the lines a-b and c-d cross inside both, if they do.
    static std::optional<PathPoint> proper_crossing(const PathPoint& a, const PathPoint& b, const PathPoint& c,
                                                    const PathPoint& d)
    {
        const PathPoint r{b.x - a.x, b.y - a.y};
        const PathPoint q{d.x - c.x, d.y - c.y};
        const double den = path_vec_cross(r, q);
        // Twice the least sine in squares is past the test's rounding: only
        // a crossing near it is told by the lengths themselves.
        const bool clear = den * den > 4.0 * kCrossingSine * kCrossingSine * path_vec_dot(r, r) * path_vec_dot(q, q);
        if (!clear && !(std::fabs(den) > kCrossingSine * std::hypot(r.x, r.y) * std::hypot(q.x, q.y)))
            return std::nullopt;
        const PathPoint w{c.x - a.x, c.y - a.y};
        const double t = path_vec_cross(w, q) / den;
        const double u = path_vec_cross(w, r) / den;
        if (!(t > 0.0 && t < 1.0 && u > 0.0 && u < 1.0))
            return std::nullopt;
        return add(a, r, t);
    }

    void add_hit(int32_t i, double si, int32_t j, double sj, const PathPoint& x, std::vector<Hit>* hits) const
    {
        const Element e1 = at(i);
        const Element e2 = at(j);
        const auto at_hit = static_cast<int32_t>(hits->size());
        hits->push_back(Hit{i, place_on(e1, x, si), tangent_at(e1, x), x, at_hit + 1});
        hits->push_back(Hit{j, place_on(e2, x, sj), tangent_at(e2, x), x, at_hit});
    }

    // Whether x lies within the tolerance of an end of element e.
    bool near_end(const Element& e, const PathPoint& x) const
    {
        const double tol2 = tol_ * tol_;
        return path_point_dist2(x, e.a) <= tol2 || path_point_dist2(x, e.b) <= tol2;
    }

    // Whether two strands cross cleanly: not near-tangent.
    static bool clean(const PathPoint& t1, const PathPoint& t2)
    {
        return std::fabs(path_vec_cross(t1, t2)) > kCrossingSine * std::hypot(t1.x, t1.y) * std::hypot(t2.x, t2.y);
    }

    Meet meet(const Element& e1, const Element& e2, Meeting* out) const
    {
        out->count = 0;
        if (e1.kind == Kind::Arc && e2.kind == Kind::Arc)
            return meet_arcs(e1, e2, out);
        if (e1.kind == Kind::Arc) {
            const Meet how = meet_line_arc(e2, e1, out);
            for (int32_t k = 0; k < out->count; ++k)
                std::swap(out->s1[k], out->s2[k]);
            return how;
        }
        if (e2.kind == Kind::Arc)
            return meet_line_arc(e1, e2, out);
        return meet_lines(e1, e2, out);
    }

    Meet meet_lines(const Element& e1, const Element& e2, Meeting* out) const
    {
        const PathPoint r{e1.b.x - e1.a.x, e1.b.y - e1.a.y};
        const PathPoint q{e2.b.x - e2.a.x, e2.b.y - e2.a.y};
        const PathPoint w{e2.a.x - e1.a.x, e2.a.y - e1.a.y};
        const double lr2 = path_vec_dot(r, r);
        const double lq2 = path_vec_dot(q, q);
        const double den = path_vec_cross(r, q);
        const bool parallel = !(den * den > kCrossingSine * kCrossingSine * lr2 * lq2);
        if (!parallel) {
            // Far from both, told without a square root.
            const double t = path_vec_cross(w, q) / den;
            const double u = path_vec_cross(w, r) / den;
            const double tol2 = tol_ * tol_;
            const double bt = t < 0.0 ? -t : t > 1.0 ? t - 1.0 : 0.0;
            const double bu = u < 0.0 ? -u : u > 1.0 ? u - 1.0 : 0.0;
            if (bt * bt * lr2 > tol2 || bu * bu * lq2 > tol2)
                return Meet::Apart;
        }
        const double lr = std::sqrt(lr2);
        const double lq = std::sqrt(lq2);
        if (parallel) {
            // Parallel: apart, or along each other.
            if (std::fabs(path_vec_cross(r, w)) / lr > tol_)
                return Meet::Apart;
            const double s0 = path_vec_dot(w, r) / lr;
            const double s1 = path_vec_dot(PathPoint{e2.b.x - e1.a.x, e2.b.y - e1.a.y}, r) / lr;
            return std::max(s0, s1) < -tol_ || std::min(s0, s1) > lr + tol_ ? Meet::Apart : Meet::Touch;
        }
        const double t = path_vec_cross(w, q) / den;
        const double u = path_vec_cross(w, r) / den;
        const double mt = tol_ / lr;
        const double mu = tol_ / lq;
        if (t < -mt || t > 1.0 + mt || u < -mu || u > 1.0 + mu)
            return Meet::Apart;
        if (t <= mt || t >= 1.0 - mt || u <= mu || u >= 1.0 - mu)
            return Meet::Touch;
        out->x[0] = add(e1.a, r, t);
        out->s1[0] = t;
        out->s2[0] = u;
        out->count = 1;
        return Meet::Crossed;
    }

    Meet meet_line_arc(const Element& line, const Element& arc, Meeting* out) const
    {
        const PathPoint r{line.b.x - line.a.x, line.b.y - line.a.y};
        const double lr = std::hypot(r.x, r.y);
        const PathPoint u{r.x / lr, r.y / lr};
        const PathPoint f{line.a.x - arc.c.x, line.a.y - arc.c.y};
        // Foot of the centre on the line, and the half chord the circle cuts.
        const double foot = -path_vec_dot(f, u);
        const double h = path_vec_cross(u, f);
        const double rad = d_;
        if (std::fabs(h) > rad + tol_)
            return Meet::Apart;
        if (!(std::fabs(h) < rad - tol_)) {
            const PathPoint nearest = add(line.a, u, foot);
            const bool on_line = foot > -tol_ && foot < lr + tol_;
            return on_line && (on_arc(arc, nearest) || near_end(arc, nearest)) ? Meet::Touch : Meet::Apart;
        }
        const double half = std::sqrt(rad * rad - h * h);
        for (const double sign : {-1.0, 1.0}) {
            const double along = foot + sign * half;
            if (along < -tol_ || along > lr + tol_)
                continue;
            const PathPoint x = add(line.a, u, along);
            const bool at_end = near_end(arc, x);
            if (!at_end && !on_arc(arc, x))
                continue;
            if (at_end || along <= tol_ || along >= lr - tol_ || !clean(tangent_at(line, x), tangent_at(arc, x)))
                return Meet::Touch;
            out->x[out->count] = x;
            out->s1[out->count] = along / lr;
            out->s2[out->count] = 0.0;
            ++out->count;
        }
        return out->count > 0 ? Meet::Crossed : Meet::Apart;
    }

    Meet meet_arcs(const Element& a1, const Element& a2, Meeting* out) const
    {
        const PathPoint v{a2.c.x - a1.c.x, a2.c.y - a1.c.y};
        const double l = std::hypot(v.x, v.y);
        const double rad = d_;
        if (l > 2.0 * rad + tol_)
            return Meet::Apart;
        if (!(l > tol_))
            return Meet::Touch;
        if (!(l < 2.0 * rad - tol_)) {
            const PathPoint x = mid(a1.c, a2.c);
            return (on_arc(a1, x) || near_end(a1, x)) && (on_arc(a2, x) || near_end(a2, x)) ? Meet::Touch : Meet::Apart;
        }
        const double h = std::sqrt(rad * rad - 0.25 * l * l);
        const PathPoint m = mid(a1.c, a2.c);
        const PathPoint p{-v.y / l, v.x / l};
        for (const double sign : {-1.0, 1.0}) {
            const PathPoint x = add(m, p, sign * h);
            const bool end1 = near_end(a1, x);
            const bool end2 = near_end(a2, x);
            if (!(end1 || on_arc(a1, x)) || !(end2 || on_arc(a2, x)))
                continue;
            if (end1 || end2)
                return Meet::Touch;
            out->x[out->count] = x;
            ++out->count;
        }
        return out->count > 0 ? Meet::Crossed : Meet::Apart;
    }

    double d_;
    double tol_;    // the margin of touches
    double short_;  // the shortest piece of a line a run's trim keeps
    const std::vector<Segment>* segments_ = nullptr;
    std::vector<Start> elements_;
    int32_t count_ = 0;  // elements_.size(), as built
    std::vector<PathBox> boxes_;
    std::vector<int8_t> corner_;            // the kind of the corner after each segment
    std::vector<PathPoint> units_;          // each segment's unit direction
    std::vector<LoopShape> shapes_;         // the loops of the trimmed corners
    std::vector<PathPoint> loop_points_;    // their corners
    std::vector<int32_t> loop_arcs_;        // for each, the segment whose join arc its side after it follows, or -1
    std::vector<int8_t> arc_cut_;           // a join arc cut by a run's trim: 1 kept to its loop's crossing, 2 from it
    std::vector<int32_t> loop_of_segment_;  // the loop in shapes_ cut off after it, -1, or kRemoved
    std::vector<KeptLine> kept_;            // a run's trim, as it is found
    std::vector<Element> sides_;            // the sides of the runs' loops looked in, loop after loop
    std::vector<PathBox> side_blocks_;      // the boxes of their blocks of kSideBlock
    std::vector<int32_t> side_first_;       // by loop shape, where its sides begin in sides_, or -1
    std::vector<int32_t> block_first_;      // and where its blocks' boxes begin in side_blocks_
    std::vector<double> turned_;
    std::size_t first_ = 0;       // the segment the corners' order starts from
    bool met_order_end_ = false;  // a run's trim failed where its tails reached the order's ends
    std::vector<Chain> chains_;
    std::vector<Loop> loops_;
    // The search's state.
    int64_t budget_ = 0;
    bool sound_ = true;
    std::vector<Hit>* hits_ = nullptr;
    std::vector<int32_t> inverted_;
};

// The join arc of the stretch of arc element e from p0 to p1.
PathObj* stretch_arc(const Element& e, const PathPoint& p0, const PathPoint& p1, double bulge, double radius)
{
    // The arc's box from its centre: its ends and the points of the circle
    // due left, right, above and below it that it passes.
    Element part = e;
    part.a = p0;
    part.b = p1;
    return path_join_arc_new(PathJoinArc{PathArcBody{PathSegment{p0, bulge, p1}, 0}, box_of(part, radius)});
}

// The bulge of the stretch of arc element e from p0 to p1.
double stretch_bulge(const Element& e, const PathPoint& p0, const PathPoint& p1)
{
    const PathPoint r0{p0.x - e.c.x, p0.y - e.c.y};
    const PathPoint r1{p1.x - e.c.x, p1.y - e.c.y};
    const double half =
        path_vec_cross(r0, r1) / (std::hypot(r0.x, r0.y) * std::hypot(r1.x, r1.y) + path_vec_dot(r0, r1));
    return half / (1.0 + std::sqrt(1.0 + half * half));
}

// Twice the area between the chord p0-p1 and the arc of that bulge over it,
// signed as the arc turns: the arc of a counter-clockwise outline bulges out.
double twice_arc_segment(const PathPoint& p0, const PathPoint& p1, double bulge)
{
    return path_bulge_segment_twice_area(path_point_dist2(p0, p1), bulge);
}

}  // namespace

PathArrangement path_offset_by_arrangement(const PathChain* chain, double distance, double tolerance, PathList* out,
                                           PathChainAreas* areas, double* chain_area)
{
    if (g_arrangement_off || !chain || !chain->closed || !out || !(distance > tolerance))
        return PathArrangement::Declined;
    // An outline of more segments than its counts hold is left to the
    // pieces, before any is read.
    std::size_t count = 0;
    for (PathNode* n = path_list_first(chain->edges); n; n = n->next) {
        const auto* edge = static_cast<const PathEdge*>(n->data);
        count += edge && edge->path && edge->path->kind == PATH_POLYLINE
                     ? static_cast<std::size_t>(std::max(0, path_edge_segment_count(edge)))
                     : 1;
    }
    if (count > kMostSegments)
        return PathArrangement::Declined;
    // An outline of many edges gives a record per edge whatever offsets it,
    // and the pieces' arrays cost less than these beside them.
    const auto edges = static_cast<std::size_t>(std::max(0, chain->edges ? chain->edges->count : 0));
    if (count > kMostRecordSegments && edges * static_cast<std::size_t>(kPathPieceShortestRun) > count)
        return PathArrangement::Declined;
    std::vector<Segment> segments;
    std::vector<Source> sources;
    segments.reserve(count);
    if (!read_segments(chain, &segments, &sources))
        return PathArrangement::Declined;
    // Each segment's direction, read once for every round below.
    std::vector<PathPoint> units(segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Segment& s = segments[i];
        const double length = path_point_dist(s.a, s.b);
        if (!(length > tolerance))
            return PathArrangement::Declined;
        units[i] = PathPoint{(s.b.x - s.a.x) / length, (s.b.y - s.a.y) / length};
    }
    if (segments.size() < 2)
        return PathArrangement::Declined;
    double area2 = 0.0;
    for (const Segment& s : segments)
        area2 += path_vec_cross(s.a, s.b);
    // Offset into a clockwise chain by no less than the radius of a disc of
    // its area, nothing is left: no circle that large fits inside. The
    // pieces tell whether that is so.
    if (area2 < 0.0 && distance * distance * std::numbers::pi >= -0.5 * area2) {
        if (chain_area)
            *chain_area = 0.5 * area2;
        return PathArrangement::Empty;
    }
    // The concave corners are trimmed where their moved lines cross, and
    // keep their links through the input vertex where that would turn a
    // line over or where something else enters the loop cut off.
    // Crossings are told apart from touches at the rounding of the curve's
    // coordinates, not at the point tolerance: a link back through a corner
    // that turns a little ends a hair inside the line before it.
    double size = distance;
    for (const Segment& s : segments)
        size = std::max({size, std::fabs(s.a.x), std::fabs(s.a.y)});
    RawCurve curve(distance, kNumericMargin * (size + distance), tolerance);
    curve.take(segments, std::move(units));
    std::vector<char> linked(segments.size(), 0);
    std::vector<Hit> found;
    // Bends tighter than the distance leave more concave corners untrimmed
    // than the sweep takes, or their links too tangled for it: the rounds
    // begin again with each run of concave corners cut back as a whole.
    bool whole = false;
    for (int32_t round = 0;; ++round) {
        found.clear();
        // Concave corners whose moved lines do not cross, by more than a
        // few, tell of bends tighter than the distance, whose raw offset
        // folds over itself by the hundred: left to the pieces unswept.
        const std::size_t most_links = std::max(kFewUntrimmed, segments.size() / kMostUntrimmed);
        auto again_whole = [&] {
            if (whole)
                return false;
            whole = true;
            std::fill(linked.begin(), linked.end(), 0);
            round = -1;
            return true;
        };
        if (!curve.build(linked, most_links, whole) || !curve.find_crossings(&found)) {
            if (again_whole())
                continue;
            return PathArrangement::Declined;
        }
        if (curve.to_link().empty())
            break;
        // Where the loops of many corners hold other strands (an outline
        // finely sampled about bends tighter than the distance), they soon
        // run along one another: the pieces do better than another sweep.
        std::size_t relinked = 0;
        for (int32_t c : curve.to_link()) {
            relinked += linked[static_cast<std::size_t>(c)] ? 0 : 1;
            linked[static_cast<std::size_t>(c)] = 1;
        }
        if (round + 1 == kMostRounds ||
            (segments.size() > kFewSegments && relinked * kMostRelinked > segments.size())) {
            if (again_whole())
                continue;
            return PathArrangement::Declined;
        }
    }
    const auto m = static_cast<std::size_t>(curve.size());
    release(linked);
    // About a counter-clockwise chain the offset winds once, its outline
    // with nothing to its right; about a clockwise one it winds -1, its
    // outline with -1 to its right.
    const int32_t bound = area2 > 0.0 ? 0 : -1;
    if (chain_area)
        *chain_area = 0.5 * area2;

    // The source of each segment, found along the chain: most often the
    // one found last.
    std::size_t last_source = 0;
    auto source_at = [&](int32_t segment) -> const Source& {
        const bool here = sources[last_source].first <= segment &&
                          (last_source + 1 == sources.size() || segment < sources[last_source + 1].first);
        if (!here) {
            const auto at = std::upper_bound(sources.begin(), sources.end(), segment,
                                             [](int32_t s, const Source& x) { return s < x.first; });
            last_source = static_cast<std::size_t>(at - sources.begin()) - 1;
        }
        return sources[last_source];
    };
    auto plain = [](const PathPoint& p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && !(p.x == 0.0 && std::signbit(p.x)) &&
               !(p.y == 0.0 && std::signbit(p.y));
    };
    // The closed outlines, each from its stretches in order (a stretch the
    // part of one element from p0 to p1, whole or not). A stretch of moved
    // lines of one input edge meeting end to end, with the join arcs
    // between them, long enough and neither the outline's first nor its
    // last, is one run: its lines and arcs are the run's segments, as the
    // records would be.
    struct Stretch {
        int32_t e;
        PathPoint p0;
        PathPoint p1;
        bool whole;
    };
    PathChain* origin = chain->origin ? chain->origin : const_cast<PathChain*>(chain);
    PathList* made = path_list_new();
    if (!made)
        return PathArrangement::Declined;
    const auto segment_count = static_cast<int32_t>(segments.size());
    auto emit = [&](int32_t count, auto&& stretch) {
        PathList* edges = path_list_new();
        if (!edges)
            return false;
        double twice_area = 0.0;
        bool ok = true;
        // Whether the stretch after `before` goes on the run from stretch
        // k: it starts where `before` ends, to the bit, and is the moved
        // line of the next input segment, of the run's source (whole, or cut
        // where a concave corner was trimmed), or the whole join arc after
        // the segment of `before`. A join arc goes on a run only where it
        // would be a record of the run's flags and word (no word, flags the
        // corner between two of them keeps), and the run ends on a line, so
        // each arc lies between two lines of it.
        const Source* run_source = nullptr;
        bool arcs_join = false;
        auto carries_on = [&](const Stretch& before, const Stretch& next) {
            if (before.p1.x != next.p0.x || before.p1.y != next.p0.y)
                return false;
            const int32_t sb = curve.segment_of(before.e);
            const int32_t sn = curve.segment_of(next.e);
            const Kind kn = curve.kind_of(next.e);
            if (kn == Kind::Arc)
                return arcs_join && next.whole && !curve.arc_cut(sn) && curve.kind_of(before.e) == Kind::Line &&
                       sn == sb;
            const int32_t after = sb + 1 == segment_count ? 0 : sb + 1;
            return kn == Kind::Line && sn == after && &source_at(sn) == run_source;
        };
        // The stretches before this one are records: those of a run too
        // short are not looked at again.
        int32_t records_until = 1;
        for (int32_t k = 0; k < count && ok;) {
            const Stretch st = stretch(k);
            const Kind kind = curve.kind_of(st.e);
            const int32_t segment = curve.segment_of(st.e);
            const Source& src = source_at(segment);
            if (kind == Kind::Line && k >= records_until) {
                run_source = &src;
                arcs_join = src.tag == 0 && path_corner_flags(src.flags, src.flags) == src.flags;
                // No coordinate -0 or not finite up to the run's last line:
                // a run with one explodes into the records its lines and
                // arcs would be.
                int32_t r = k + 1;
                int32_t last_line = k;
                bool plain_so_far = plain(st.p0) && plain(st.p1);
                bool plain_to_last_line = plain_so_far;
                Stretch before = st;
                while (r < count - 1) {
                    const Stretch next = stretch(r);
                    if (!carries_on(before, next))
                        break;
                    plain_so_far = plain_so_far && plain(next.p1);
                    if (curve.kind_of(next.e) == Kind::Line) {
                        last_line = r;
                        plain_to_last_line = plain_so_far;
                    }
                    before = next;
                    ++r;
                }
                r = last_line + 1;
                const int32_t spans = r - k;
                records_until = r;
                const bool plain_run = spans >= kPathPieceShortestRun && plain_to_last_line;
                if (plain_run) {
                    // Every vertex is written below.
                    PathObj* poly = path_poly_alloc(spans + 1, spans + 1, PathVertexFill::Unset);
                    PathEdge* edge = poly ? path_edge_new(nullptr, poly, 1) : nullptr;
                    if (!edge) {
                        path_free(poly);
                        ok = false;
                        break;
                    }
                    PathVertex* v = path_poly_body_of(poly)->vertices;
                    v[0] = PathVertex{st.p0.x, st.p0.y, 0.0};
                    PathBox box{st.p0.x, st.p0.y, st.p0.x, st.p0.y};
                    for (int32_t q = 0; q < spans; ++q) {
                        const Stretch span = q == 0 ? st : stretch(k + q);
                        twice_area += path_vec_cross(span.p0, span.p1);
                        v[q + 1] = PathVertex{span.p1.x, span.p1.y, 0.0};
                        if (curve.kind_of(span.e) == Kind::Arc) {
                            // The arc's bulge and box as its record has them.
                            const double bulge = curve.arc_bulge(curve.segment_of(span.e));
                            twice_area += twice_arc_segment(span.p0, span.p1, bulge);
                            v[q].bulge = bulge;
                            Element part = curve.at(span.e);
                            part.a = span.p0;
                            part.b = span.p1;
                            path_box_merge(&box, box_of(part, distance));
                        } else {
                            path_box_add_point(&box, span.p1);
                        }
                    }
                    poly->box = box;
                    poly->tag = src.tag;
                    edge->source = src.edge;
                    edge->flags = src.flags;
                    if (!path_list_append(edges, edge)) {
                        path_edge_free(edge);
                        ok = false;
                    }
                    k = r;
                    continue;
                }
            }
            PathObj* path = nullptr;
            if (kind == Kind::Arc) {
                const Element el = curve.at(st.e);
                const double bulge =
                    st.whole && !curve.arc_cut(segment) ? curve.arc_bulge(segment) : stretch_bulge(el, st.p0, st.p1);
                twice_area += path_vec_cross(st.p0, st.p1) + twice_arc_segment(st.p0, st.p1, bulge);
                path = stretch_arc(el, st.p0, st.p1, bulge, distance);
            } else {
                twice_area += path_vec_cross(st.p0, st.p1);
                path = path_line_new(st.p0, st.p1);
                if (path)
                    path->tag = src.tag;
            }
            PathEdge* edge = path ? path_edge_new(nullptr, path, 1) : nullptr;
            if (!edge) {
                path_free(path);
                ok = false;
                break;
            }
            if (kind == Kind::Line) {
                edge->source = src.edge;
                edge->flags = src.flags;
            } else {
                // A join arc is its own source.
                const Source& after =
                    source_at(static_cast<int32_t>((static_cast<std::size_t>(segment) + 1) % segments.size()));
                edge->source = edge;
                edge->flags = path_corner_flags(src.flags, after.flags);
            }
            if (!path_list_append(edges, edge)) {
                path_edge_free(edge);
                ok = false;
            }
            ++k;
        }
        if (!ok) {
            path_list_free(edges, path_edge_free_data);
            return false;
        }
        PathChain* result = path_chain_new(nullptr, edges);
        if (!result) {
            path_list_free(edges, path_edge_free_data);
            return false;
        }
        result->origin = origin;
        result->closed = 1;
        // Each edge begins where the one before ends, to the bit.
        result->flags |= PATH_CHAIN_JOINTS_DONE;
        if (!path_list_append(made, result)) {
            path_chain_free(result);
            return false;
        }
        if (areas)
            (*areas)[result] = 0.5 * twice_area;
        return true;
    };
    auto finish = [&](bool ok) {
        if (!ok) {
            for (PathNode* n = made->head; n && areas; n = n->next)
                areas->erase(static_cast<const PathChain*>(n->data));
            path_list_free(made, path_chain_free_data);
            return PathArrangement::Declined;
        }
        for (PathNode* n = made->head; n; n = n->next) {
            auto* c = static_cast<PathChain*>(n->data);
            if (!path_list_append(out, c)) {
                if (areas)
                    areas->erase(c);
                path_chain_free(c);
            }
        }
        path_list_delete(made);
        return PathArrangement::Made;
    };
    // The hits in curve order, each element's between first[e] and first[e + 1].
    std::vector<int32_t> order(found.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = static_cast<int32_t>(k);
    std::sort(order.begin(), order.end(), [&](int32_t x, int32_t y) {
        const Hit& hx = found[static_cast<std::size_t>(x)];
        const Hit& hy = found[static_cast<std::size_t>(y)];
        return hx.e != hy.e ? hx.e < hy.e : hx.s < hy.s;
    });
    std::vector<int32_t> place(found.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        place[static_cast<std::size_t>(order[k])] = static_cast<int32_t>(k);
    std::vector<Hit> hits(found.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        hits[k] = found[static_cast<std::size_t>(order[k])];
        hits[k].partner = place[static_cast<std::size_t>(hits[k].partner)];
    }
    release(found);
    release(order);
    release(place);
    std::vector<int32_t> first(m + 1, 0);
    for (const Hit& h : hits)
        ++first[static_cast<std::size_t>(h.e) + 1];
    for (std::size_t e = 0; e < m; ++e)
        first[e + 1] += first[e];
    for (std::size_t k = 1; k < hits.size(); ++k) {
        if (hits[k].e == hits[k - 1].e && !(path_point_dist(hits[k].point, hits[k - 1].point) > tolerance))
            return finish(false);
    }

    // Piece j of element e (0 before its first hit) is piece e + first[e] + j.
    auto piece_of = [&](std::size_t e, int32_t j) { return static_cast<int32_t>(e) + first[e] + j; };
    const std::size_t pieces = m + hits.size();
    auto piece_start = [&](std::size_t e, int32_t j) {
        return j == 0 ? curve.start_of(static_cast<int32_t>(e))
                      : hits[static_cast<std::size_t>(first[e] + j - 1)].point;
    };
    auto piece_end = [&](std::size_t e, int32_t j) {
        return first[e] + j == first[e + 1] ? curve.end_of(static_cast<int32_t>(e))
                                            : hits[static_cast<std::size_t>(first[e] + j)].point;
    };

    // The winding to the right of the line piece that rises or falls the
    // most, counted by a ray: it fixes the constant of the windings carried
    // along the curve.
    std::size_t best_e = m;
    int32_t best_j = 0;
    double best_rise = 0.0;
    for (std::size_t e = 0; e < m; ++e) {
        if (curve.kind_of(static_cast<int32_t>(e)) != Kind::Line)
            continue;
        for (int32_t j = 0; j <= first[e + 1] - first[e]; ++j) {
            const double rise = std::fabs(piece_end(e, j).y - piece_start(e, j).y);
            if (rise > best_rise) {
                best_rise = rise;
                best_e = e;
                best_j = j;
            }
        }
    }
    if (best_e == m || !(best_rise > tolerance))
        return finish(false);
    const std::optional<int32_t> counted =
        curve.right_winding(static_cast<int32_t>(best_e), piece_start(best_e, best_j), piece_end(best_e, best_j));
    if (!counted)
        return finish(false);
    curve.drop_search();

    if (hits.empty()) {
        // A curve that crosses itself nowhere has one winding to its right
        // all along: the offset is all of it, or nothing.
        release(first);
        if (*counted != bound)
            return finish(true);
        for (std::size_t e = 0; e < m; ++e) {
            if (curve.kind_of(static_cast<int32_t>(e)) == Kind::Link)
                return finish(false);
        }
        return finish(emit(static_cast<int32_t>(m), [&](int32_t k) {
            return Stretch{k, curve.start_of(k), curve.end_of(k), true};
        }));
    }

    // The winding to the right of every piece, up to one constant: crossing
    // a strand that runs from right to left of the curve's way adds one.
    std::vector<int32_t> winding(pieces);
    int32_t w = 0;
    for (std::size_t e = 0; e < m; ++e) {
        winding[static_cast<std::size_t>(piece_of(e, 0))] = w;
        for (int32_t k = first[e]; k < first[e + 1]; ++k) {
            const Hit& h = hits[static_cast<std::size_t>(k)];
            const Hit& other = hits[static_cast<std::size_t>(h.partner)];
            w += path_vec_cross(other.tangent, h.tangent) > 0.0 ? 1 : -1;
            winding[static_cast<std::size_t>(piece_of(e, k - first[e] + 1))] = w;
        }
    }
    const int32_t shift = *counted - winding[static_cast<std::size_t>(piece_of(best_e, best_j))];
    std::vector<char> kept(pieces, 0);
    for (std::size_t e = 0; e < m; ++e) {
        for (int32_t j = 0; j <= first[e + 1] - first[e]; ++j) {
            const auto p = static_cast<std::size_t>(piece_of(e, j));
            kept[p] = winding[p] + shift == bound ? 1 : 0;
            if (kept[p] && curve.kind_of(static_cast<int32_t>(e)) == Kind::Link)
                return finish(false);
        }
    }
    release(winding);

    // What follows each kept piece: the next piece along the curve, or at a
    // crossing the one kept piece leaving it.
    std::vector<int32_t> next(pieces, -1);
    std::vector<int32_t> element_of(pieces);
    std::vector<int32_t> index_in(pieces);
    for (std::size_t e = 0; e < m; ++e) {
        const int32_t count = first[e + 1] - first[e];
        for (int32_t j = 0; j <= count; ++j) {
            const auto p = static_cast<std::size_t>(piece_of(e, j));
            element_of[p] = static_cast<int32_t>(e);
            index_in[p] = j;
        }
        const int32_t last = piece_of(e, count);
        const int32_t following = piece_of((e + 1) % m, 0);
        if (kept[static_cast<std::size_t>(last)] != kept[static_cast<std::size_t>(following)])
            return finish(false);
        if (kept[static_cast<std::size_t>(last)])
            next[static_cast<std::size_t>(last)] = following;
    }
    for (std::size_t k = 0; k < hits.size(); ++k) {
        const std::size_t o = static_cast<std::size_t>(hits[k].partner);
        if (o < k)
            continue;
        const std::size_t ea = static_cast<std::size_t>(hits[k].e);
        const std::size_t eb = static_cast<std::size_t>(hits[o].e);
        const int32_t in_a = piece_of(ea, static_cast<int32_t>(k) - first[ea]);
        const int32_t in_b = piece_of(eb, static_cast<int32_t>(o) - first[eb]);
        const int32_t ins[2] = {in_a, in_b};
        const int32_t outs[2] = {in_a + 1, in_b + 1};
        int32_t from = -1;
        int32_t to = -1;
        int32_t n_in = 0;
        int32_t n_out = 0;
        for (int32_t s = 0; s < 2; ++s) {
            if (kept[static_cast<std::size_t>(ins[s])]) {
                from = ins[s];
                ++n_in;
            }
            if (kept[static_cast<std::size_t>(outs[s])]) {
                to = outs[s];
                ++n_out;
            }
        }
        if (n_in != n_out || n_in > 1)
            return finish(false);
        if (n_in == 1)
            next[static_cast<std::size_t>(from)] = to;
    }

    // The closed outlines, a stretch of consecutive pieces of one element
    // made one edge.
    std::vector<char> seen(pieces, 0);
    std::vector<int32_t> cycle;
    std::vector<std::pair<int32_t, int32_t>> stretches;  // of the cycle: its first piece and its last
    for (std::size_t start = 0; start < pieces; ++start) {
        if (!kept[start] || seen[start])
            continue;
        cycle.clear();
        for (int32_t p = static_cast<int32_t>(start); p >= 0 && !seen[static_cast<std::size_t>(p)];
             p = next[static_cast<std::size_t>(p)]) {
            seen[static_cast<std::size_t>(p)] = 1;
            cycle.push_back(p);
        }
        // Back where it began, or the pieces do not close.
        if (cycle.empty() || next[static_cast<std::size_t>(cycle.back())] != static_cast<int32_t>(start))
            return finish(false);
        // Begin where a stretch begins.
        auto continues = [&](int32_t a, int32_t b) {
            return element_of[static_cast<std::size_t>(a)] == element_of[static_cast<std::size_t>(b)] &&
                   index_in[static_cast<std::size_t>(b)] == index_in[static_cast<std::size_t>(a)] + 1;
        };
        std::size_t begin = 0;
        while (begin < cycle.size() && continues(cycle[(begin + cycle.size() - 1) % cycle.size()], cycle[begin]))
            ++begin;
        if (begin == cycle.size())
            return finish(false);
        std::rotate(cycle.begin(), cycle.begin() + static_cast<std::ptrdiff_t>(begin), cycle.end());
        stretches.clear();
        for (std::size_t k = 0; k < cycle.size();) {
            std::size_t last = k;
            while (last + 1 < cycle.size() && continues(cycle[last], cycle[last + 1]))
                ++last;
            stretches.emplace_back(cycle[k], cycle[last]);
            k = last + 1;
        }
        const bool ok = emit(static_cast<int32_t>(stretches.size()), [&](int32_t k) {
            const auto [from, to] = stretches[static_cast<std::size_t>(k)];
            const auto e = static_cast<std::size_t>(element_of[static_cast<std::size_t>(from)]);
            const int32_t j0 = index_in[static_cast<std::size_t>(from)];
            const int32_t j1 = index_in[static_cast<std::size_t>(to)];
            return Stretch{static_cast<int32_t>(e), piece_start(e, j0), piece_end(e, j1),
                           j0 == 0 && j1 == first[e + 1] - first[e]};
        });
        if (!ok)
            return finish(false);
    }
    return finish(true);
}

PathOffsetArrangementOffScope::PathOffsetArrangementOffScope() : previous_(g_arrangement_off)
{
    g_arrangement_off = true;
}

PathOffsetArrangementOffScope::~PathOffsetArrangementOffScope()
{
    g_arrangement_off = previous_;
}
