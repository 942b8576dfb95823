// Segment views of polylines, and the polyline area term bounded to the
// path's range.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"
#include "core/geometry/path/curve/PathArea.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathSegView.h"
#include "core/geometry/path/curve/PathSegment.h"
#include "tests/core/geometry/path/PathTestHelpers.h"
#include "tests/core/geometry/path/PolyAreaReference.h"
#include "tests/core/geometry/path/SegViewTestHelpers.h"

using namespace path_test;
using seg_view_test::same_record;

namespace {

// Checks segment views, the sequential reader, boxes, span copies and area terms of polylines
// against slower references built here or in the test helpers. Data takes one path through most
// tests: vertex blocks go into polyline(), which sets the range and the box, then a view or reader
// is asked for segment i, counted from the range's start span. The answers are mostly compared by
// bit pattern, so a fast route has to repeat the reference's rounding and zero signs, not just
// come close. Random inputs come from generators with fixed seeds, so a failing trial comes back
// on the next run.
class PathSegViewTest : public PathFixture {};

using Blocks = std::vector<std::vector<PathVertex>>;

// A polyline over the blocks with the given range (the whole body when
// none), its box computed.
PathObjPtr polyline(const Blocks& blocks, const PathParam* start = nullptr, const PathParam* end = nullptr)
{
    PathObjPtr path(multi_block_polyline(blocks));
    if (start)
        path->start = *start;
    if (end)
        path->end = *end;
    // Comes after both range ends are written, because the box belongs to the range and not to the
    // whole body.
    path_update_box(path.get());
    return path;
}

// The segment path as the constructors made it before there were views: a
// new line or arc, then cut to the range with its box redone.
PathObjPtr constructed_segment(const PathObj* path, int32_t i)
{
    // i counts from the range and j from the body: with a range starting in span 2, i = 1 is body
    // segment 3.
    const int32_t j = path->start.span + i;
    // A negative i is refused even where j would still name a segment of the body before the
    // range.
    if (i < 0 || j > path->end.span)
        return nullptr;
    PathPoint p0{}, p1{};
    double bulge = 0.0;
    // Fails when the range's end span lies beyond the body's last segment, so the walk stops at
    // the body.
    if (!poly_body_segment_data(path_poly_body_of(path), j, &p0, &p1, &bulge))
        return nullptr;
    // The comparison is strict: a bulge of exactly the tolerance, of either sign, still gives a
    // line, and 1.5 times the tolerance gives an arc.
    const bool line = !(std::fabs(bulge) > path_tol_base());
    PathObjPtr piece(line ? path_line_new(p0, p1) : path_arc_new_bulge(p0, p1, bulge));
    bool cut = false;
    // A piece has its own parameter from 0 to 1, so the body parameter is shifted down by j. In a
    // whole range this still runs for the first segment and writes 0.
    if (j == path->start.span) {
        piece->start.t = path->start.t - j;
        cut = true;
    }
    // Not an else branch: a range inside one segment cuts the same piece at both ends. For 1.2 to
    // 1.7 in span 1 the piece runs from 0.2 to 0.7.
    if (j == path->end.span) {
        piece->end.t = path->end.t - j;
        // A line that stops short of its end by more than the tolerance carries end span 1. One
        // that reaches its end, and any arc, keeps the span its constructor gave.
        if (line && piece->end.t < 1.0 - path_tol_base())
            piece->end.span = 1;
        cut = true;
    }
    // Inner pieces keep the box from their constructor; just the first and last of the range have
    // theirs computed again.
    if (cut)
        path_update_box(piece.get());
    return piece;
}

// Comparing patterns tells 0.0 from -0.0 and lets a NaN equal the same NaN, neither of which ==
// does.
uint64_t bits(double v)
{
    return std::bit_cast<uint64_t>(v);
}

constexpr int32_t L = PATH_LINE;
constexpr int32_t A = PATH_ARC;

// Four vertices make three segments: the side back to the first vertex is not part of the
// polyline.
const std::vector<PathVertex> kRectangle = {{0, 0, 0}, {3, 0, 0}, {3, 2, 0}, {0, 2, 0}};
// The third number of a vertex is the bulge of the segment that starts there, so six vertices give
// five arcs and the last bulge is not used by a segment. Magnitude 1 is a half circle, and 2.5 is
// more than that.
const std::vector<PathVertex> kBulges = {{0, 0, 0.01}, {4, 0, 0.5},  {4, 4, 1.0},
                                         {0, 4, -2.5}, {0, 0, -0.2}, {-3, 1, 0}};

}  // namespace

TEST_F(PathSegViewTest, ViewEqualsTheAllocatedSegmentBitForBit)
{
    const double w = path_tol_base();
    struct Case {
        std::string name;
        Blocks blocks;
        std::optional<PathParam> start;
        std::optional<PathParam> end;
        // Expected kinds in segment order; the length of the list also fixes how many segments the
        // range shows.
        std::vector<int32_t> kinds;
    };
    // A range end is a parameter with its span, and the span decides which segment owns a vertex.
    // From {1.0, 1} to {3.0, 2} there are two segments, 1 and 2. Ending at {2.0, 2} still shows
    // segment 2, as a piece of no length, so that case expects three arcs.
    const std::vector<Case> cases = {
        {"lines", {kRectangle}, {}, {}, {L, L, L}},
        {"arcs with small, half-circle and large bulges", {kBulges}, {}, {}, {A, A, A, A, A}},
        {"bulges about the base tolerance",
         {{{0, 0, 0.5 * w},
           {1, 0, w},
           {2, 0, 1.5 * w},
           {3, 0, -1.5 * w},
           {4, 0, -w},
           {5, 0, -0.5 * w},
           {6, 0, 2 * w},
           {7, 1, 0}}},
         {},
         {},
         {L, L, A, A, L, L, A}},
        {"lines cut inside the end segments", {kRectangle}, PathParam{0.25, 0}, PathParam{2.6, 2}, {L, L, L}},
        {"arcs cut inside the end segments", {kBulges}, PathParam{0.4, 0}, PathParam{4.7, 4}, {A, A, A, A, A}},
        {"range from one inner vertex to another", {kBulges}, PathParam{1.0, 1}, PathParam{3.0, 2}, {A, A}},
        {"range inside one line segment", {kRectangle}, PathParam{1.2, 1}, PathParam{1.7, 1}, {L}},
        {"range inside one arc segment", {kBulges}, PathParam{2.1, 2}, PathParam{2.9, 2}, {A}},
        {"range ending at the start of its end span", {kBulges}, PathParam{0.0, 0}, PathParam{2.0, 2}, {A, A, A}},
        {"single line segment", {{{0, 0, 0}, {2, 1, 0}}}, {}, {}, {L}},
        {"single arc segment, cut", {{{0, 0, 0.7}, {2, 1, 0}}}, PathParam{0.3, 0}, PathParam{0.8, 0}, {A}},
        {"single arc of more than half a circle", {{{0, 0, 3.0}, {1, 0, 0}}}, {}, {}, {A}},
        {"several blocks, cut",
         {{{0, 0, 0}, {1, 0, 0.3}, {2, 0, 0}}, {{2, 0, 0}, {2, 2, -0.6}, {0, 2, 0}}, {{0, 2, 0}, {0, 0, 0}}},
         PathParam{0.5, 0},
         PathParam{4.5, 4},
         {L, A, L, A, L}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PathObjPtr path = polyline(c.blocks, c.start ? &*c.start : nullptr, c.end ? &*c.end : nullptr);
        PathSegView view;
        std::vector<int32_t> kinds;
        int32_t i = 0;
        // The loop has no bound of its own. It ends at the first index the reference refuses, and
        // i is then the number of segments, which the exploded list is held to below.
        for (;; ++i) {
            const PathObjPtr want = constructed_segment(path.get(), i);
            const bool shown = view.assign(path.get(), i);
            // Asserted rather than expected, since the lines after it dereference both records.
            ASSERT_EQ(shown, want != nullptr) << "segment " << i;
            if (!want)
                break;
            SCOPED_TRACE("segment " + std::to_string(i));
            kinds.push_back(view.path()->kind);
            EXPECT_TRUE(same_record(view.path(), want.get()));
            const PathObjPtr made(path_poly_segment_path(path.get(), i));
            EXPECT_TRUE(same_record(view.path(), made.get()));
            // A second view of the same segment is the same record.
            PathSegView again;
            ASSERT_TRUE(again.assign(path.get(), i));
            EXPECT_TRUE(same_record(again.path(), view.path()));
        }
        // The view still held the last segment before the refused call, so this shows that a
        // failed assign clears it.
        EXPECT_TRUE(view.empty());
        EXPECT_EQ(view.path(), nullptr);
        EXPECT_EQ(kinds, c.kinds);
        PathList* pieces = path_poly_explode(path.get(), nullptr);
        ASSERT_TRUE(pieces);
        EXPECT_EQ(pieces->count, i);
        // path_free is handed over so that the pieces go together with the list.
        path_list_free(pieces, path_free);
    }
}

TEST_F(PathSegViewTest, NoViewOutsideAPolylineRange)
{
    const PathObjPtr path = polyline({kRectangle});
    const PathObjPtr line(path_line_new({0, 0}, {1, 1}));
    // Given its kind by hand and no vertices, so a check of the kind alone would let it through.
    PathObjPtr bodiless(path_alloc());
    bodiless->kind = PATH_POLYLINE;
    struct Case {
        const char* name;
        const PathObj* path;
        int32_t i;
    };
    const Case cases[] = {
        {"no path", nullptr, 0},
        {"a line", line.get(), 0},
        {"a polyline without body", bodiless.get(), 0},
        {"negative index", path.get(), -1},
        {"past the range", path.get(), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathSegView view;
        // The view is filled with a good segment first; otherwise being empty afterwards would
        // prove nothing about the refused call.
        ASSERT_TRUE(view.assign(path.get(), 0));
        EXPECT_FALSE(view.assign(c.path, c.i));
        EXPECT_TRUE(view.empty());
        EXPECT_EQ(path_poly_segment_path(c.path, c.i), nullptr);
    }
    // An end span past the body's segments stops at the body.
    const PathParam end{3.0, 7};
    const PathObjPtr long_span = polyline({kRectangle}, nullptr, &end);
    PathSegView view;
    EXPECT_TRUE(view.assign(long_span.get(), 2));
    EXPECT_FALSE(view.assign(long_span.get(), 3));
}

// The view goes wherever a path is read and answers as the owned copy does;
// a line view has its body where an allocated line has it.
TEST_F(PathSegViewTest, ViewAnswersThePathQueriesAsTheOwnedCopy)
{
    const PathParam start{0.4, 0};
    const PathParam end{5.7, 5};
    // Five arcs and, in a second block that repeats the vertex (-3, 1), one line: six segments.
    // The range cuts the first at 0.4 and the last at 0.7, so both a cut arc and a cut line are
    // read.
    const PathObjPtr path = polyline({kBulges, {{-3, 1, 0}, {-3, 0, 0}}}, &start, &end);
    const PathPoint reference{0.5, -0.25};
    for (int32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        PathSegView view;
        ASSERT_TRUE(view.assign(path.get(), i));
        const PathObjPtr owned(path_poly_segment_path(path.get(), i));
        // Points at the view's record, so it is good only while the view lives and keeps this
        // segment; the owned copy is freed by its own pointer.
        const PathObj* v = view.path();
        EXPECT_EQ(bits(path_area_term(v, &reference)), bits(path_area_term(owned.get(), &reference)));
        PathParam mid_v{}, mid_o{};
        ASSERT_TRUE(path_mid_param(v, &mid_v));
        ASSERT_TRUE(path_mid_param(owned.get(), &mid_o));
        PathPoint pv{}, po{};
        ASSERT_TRUE(path_point_at_param(v, mid_v, &pv));
        ASSERT_TRUE(path_point_at_param(owned.get(), mid_o, &po));
        EXPECT_EQ(bits(pv.x), bits(po.x));
        EXPECT_EQ(bits(pv.y), bits(po.y));
        // A little off the middle, so that the projection has to search for a foot point. It is
        // taken from pv before the projection overwrites pv.
        const PathPoint near_mid{pv.x + 0.05, pv.y - 0.05};
        PathParam qv{}, qo{};
        ASSERT_TRUE(path_project_point(v, near_mid, &qv, &pv));
        ASSERT_TRUE(path_project_point(owned.get(), near_mid, &qo, &po));
        EXPECT_EQ(bits(qv.t), bits(qo.t));
        EXPECT_EQ(bits(pv.x), bits(po.x));
        // Cloning a view must give a record equal to the owned copy, which then has a lifetime of
        // its own.
        const PathObjPtr copy(path_clone(v));
        EXPECT_TRUE(same_record(copy.get(), owned.get()));
        if (v->kind == PATH_LINE)
            EXPECT_EQ(path_line_room(const_cast<PathObj*>(v)), v->body);
        else
            EXPECT_EQ(path_line_room(const_cast<PathObj*>(v)), nullptr);
    }
}

// --- area terms ------------------------------------------------------------------------------

namespace {

using poly_area_reference::whole_body_area_term;

// A wavy closed polyline of n segments, every third an arc, in blocks of at
// most `block` vertices.
PathObjPtr wavy_polyline(int32_t n, int32_t block, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    std::vector<PathVertex> all;
    // Runs to n inclusive, as n segments need n + 1 vertices.
    for (int32_t i = 0; i <= n; ++i) {
        const double a = 2.0 * kPi * i / n;
        // The radius stays near 100, with 40 waves of height 5 around the loop and a random shift
        // below 0.3.
        const double r = 100.0 + 5.0 * std::sin(40.0 * a) + jitter(rng);
        all.push_back(PathVertex{r * std::cos(a), r * std::sin(a), i % 3 == 0 ? jitter(rng) : 0.0});
    }
    // Copies the first point over the last one, since the jitter and the rounding of the full
    // angle would leave a gap. Its bulge is zero because no segment starts there.
    all.back() = PathVertex{all.front().x, all.front().y, 0.0};
    Blocks blocks;
    // Steps by block - 1 so that neighbouring blocks share their seam vertex. With 301 vertices
    // and blocks of 64 they begin at 0, 63, 126, 189 and 252. A block size of at least 2 is
    // required, or the step would be zero and the loop would not end.
    for (std::size_t first = 0; first + 1 < all.size(); first += static_cast<std::size_t>(block - 1)) {
        const std::size_t last = std::min(all.size() - 1, first + static_cast<std::size_t>(block - 1));
        blocks.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(first),
                            all.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    }
    return polyline(blocks);
}

// Sets the range without redoing the box, which stays that of the body as built.
void set_range(PathObj* path, double a, double b)
{
    // A start on a vertex belongs to the segment after it, so 17.0 gives span 17. An infinite or
    // NaN value is replaced by 0 first, since converting it to an integer is undefined.
    path->start = PathParam{a, static_cast<int32_t>(std::floor(std::isfinite(a) ? a : 0.0))};
    // An end on a vertex belongs to the segment before it: 18.0 gives span 17 and 18.5 gives span
    // 18. An empty range at 40.0 therefore has start span 40 and end span 39.
    path->end = PathParam{b, static_cast<int32_t>(std::ceil(std::isfinite(b) ? b : 0.0)) - 1};
}

}  // namespace

TEST_F(PathSegViewTest, PolylineAreaTermOverTheRangeEqualsTheWholeBodyLoop)
{
    // Away from the origin, so that a term which ignored the reference point would show.
    const PathPoint r{3.5, -7.25};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double a;
        double b;
    };
    const Case edge_cases[] = {
        {"whole body", 0.0, 300.0},
        {"whole body from inner vertices", 1.0, 299.0},
        {"inside one segment", 17.25, 17.75},
        {"one whole segment", 17.0, 18.0},
        {"from a vertex into a segment", 17.0, 18.5},
        {"from a segment to a vertex", 16.5, 18.0},
        {"empty at a vertex", 40.0, 40.0},
        {"empty inside a segment", 40.5, 40.5},
        {"reversed", 60.0, 50.0},
        {"start before the body", -2.5, 3.5},
        {"end past the body", 296.5, 305.0},
        {"wholly past the body", 301.0, 305.0},
        {"wholly before the body", -5.0, -1.0},
        {"last segment", 299.0, 300.0},
        {"first segment", 0.0, 1.0},
        {"unbounded", -inf, inf},
        {"NaN start", nan, 10.0},
        {"NaN end", 10.0, nan},
    };
    const PathObjPtr path = wavy_polyline(300, 64, 7);
    for (const Case& c : edge_cases) {
        SCOPED_TRACE(c.name);
        // One path serves all the cases; nothing but its range changes from one to the next.
        set_range(path.get(), c.a, c.b);
        // Reversed, unbounded and NaN ranges have no expected number written down. What is
        // required is the same bits as the loop over the whole body.
        EXPECT_EQ(bits(path_area_term(path.get(), &r)), bits(whole_body_area_term(path.get(), r)));
    }
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> at(0.0, 300.0);
    for (int k = 0; k < 300; ++k) {
        double a = at(rng), b = at(rng);
        // Every fourth start and every fifth end is moved to a vertex, so every twentieth trial
        // has both. Rounding up cannot leave the body, because the largest result is 300.
        if (k % 4 == 0)
            a = std::floor(a);  // ranges from and to vertices
        if (k % 5 == 0)
            b = std::ceil(b);
        // Comes after the rounding, so what reaches set_range is in order; reversed ranges have
        // their own case above.
        if (b < a)
            std::swap(a, b);
        SCOPED_TRACE(::testing::Message() << "range " << a << " .. " << b);
        set_range(path.get(), a, b);
        EXPECT_EQ(bits(path_area_term(path.get(), &r)), bits(whole_body_area_term(path.get(), r)));
    }
}

// Cut pieces of a long run, short and long, as the region engine makes them.
TEST_F(PathSegViewTest, AreaTermOfPiecesOfALongRunEqualsTheWholeBodyLoop)
{
    constexpr int32_t kSegments = 20000;
    // Blocks of 5000 vertices hold 4999 segments, so four full blocks cover 19996 and a fifth
    // holds the remaining four. Long ranges therefore cross several seams.
    const PathObjPtr path = wavy_polyline(kSegments, 5000, 3);
    const PathPoint r{-1.0, 2.0};
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> at(0.0, kSegments);
    std::uniform_real_distribution<double> length(0.0, 3.0);
    for (int k = 0; k < 60; ++k) {
        const double a = at(rng);
        // Even trials take a piece of at most three segments, stopped at the end of the body. Odd
        // trials draw the other end anywhere, possibly before a, which is why the minimum and
        // maximum are taken below.
        const double b = k % 2 == 0 ? std::min<double>(kSegments, a + length(rng)) : at(rng);
        SCOPED_TRACE(::testing::Message() << "range " << a << " .. " << b);
        set_range(path.get(), std::min(a, b), std::max(a, b));
        EXPECT_EQ(bits(path_area_term(path.get(), &r)), bits(whole_body_area_term(path.get(), r)));
    }
}

// ---------------------------------------------------------------------------
// The sequential reader and the box of straight segments
// ---------------------------------------------------------------------------

namespace {

// A coordinate now and then zero of either sign, else in (-50, 50).
double random_coordinate(std::mt19937& rng)
{
    std::uniform_real_distribution<double> coord(-50.0, 50.0);
    // One draw in twenty gives 0.0 and one gives -0.0. The two compare equal, so which of them a
    // box keeps depends on the order of its comparisons, and the bit checks make that visible.
    std::uniform_int_distribution<int> pick(0, 19);
    switch (pick(rng)) {
    case 0: return 0.0;
    case 1: return -0.0;
    default: return coord(rng);
    }
}

// Random vertex blocks, each further block beginning with the last vertex of
// the one before; now and then a block of that vertex alone (no segment).
// Bulges zero (of either sign) or, with arcs, often in (-1.5, 1.5).
Blocks random_blocks(std::mt19937& rng, int32_t block_count, bool arcs)
{
    std::uniform_real_distribution<double> bulge(-1.5, 1.5);
    std::uniform_int_distribution<int> size(0, 6);
    std::bernoulli_distribution arc(0.4);
    std::bernoulli_distribution negative_zero(0.2);
    Blocks blocks;
    PathVertex last{random_coordinate(rng), random_coordinate(rng), 0.0};
    for (int32_t b = 0; b < block_count; ++b) {
        std::vector<PathVertex> block{last};
        // The first block gets at least one segment, so the total is never zero and callers may
        // draw an index from 0 to n - 1. Later blocks may add none.
        const int extra = b == 0 ? 1 + size(rng) : size(rng);
        for (int k = 0; k < extra; ++k) {
            // The bulge goes on the vertex already in the block, where the new segment starts,
            // before its end is pushed. The last vertex of a block so keeps bulge zero, and so
            // does its copy that opens the next block.
            block.back().bulge = arcs && arc(rng) ? bulge(rng) : (negative_zero(rng) ? -0.0 : 0.0);
            block.push_back(PathVertex{random_coordinate(rng), random_coordinate(rng), 0.0});
        }
        last = block.back();
        blocks.push_back(block);
    }
    return blocks;
}

// A seam vertex is stored in both blocks, so each block adds its size less one, and a block of one
// vertex adds nothing.
int32_t segment_total(const Blocks& blocks)
{
    int32_t n = 0;
    for (const auto& block : blocks)
        n += static_cast<int32_t>(block.size()) - 1;
    return n;
}

bool same_box(const PathBox& a, const PathBox& b)
{
    return bits(a.xmin) == bits(b.xmin) && bits(a.ymin) == bits(b.ymin) && bits(a.xmax) == bits(b.xmax) &&
           bits(a.ymax) == bits(b.ymax);
}

// path_seg_box_extend as the general code does it for every segment: the
// point at t1, then the point at each extreme parameter inside the range.
PathBox general_box_extend(const PathSegment& seg, double t0, double t1, PathBox box)
{
    PathPoint p;
    path_seg_eval(seg, t1, &p, nullptr);
    path_box_add_point(&box, p);
    const double w = path_tol_base();
    for (int32_t coord = 0; coord < 2; ++coord) {
        // Room for two extremes in one coordinate.
        double r[2];
        const int32_t n = path_seg_extreme_params(seg, coord, r);
        for (int32_t i = 0; i < n; ++i) {
            // The range is widened by the tolerance at both ends, so an extreme that rounding puts
            // just past an end still counts. The code under test has to take the same ones to
            // match bit for bit.
            if (r[i] >= t0 - w && r[i] <= t1 + w) {
                path_seg_eval(seg, r[i], &p, nullptr);
                path_box_add_point(&box, p);
            }
        }
    }
    return box;
}

}  // namespace

TEST_F(PathSegViewTest, ReaderShowsWhatAssignShowsInEveryOrder)
{
    std::mt19937 rng(8117);
    enum class Order { Forward, Backward, Jumps };
    for (int trial = 0; trial < 60; ++trial) {
        const bool arcs = trial % 2 == 1;
        const Blocks blocks = random_blocks(rng, 1 + trial % 5, arcs);
        const int32_t n = segment_total(blocks);
        // Whole, then a range cut inside its end segments (or ending at the
        // start of its end span).
        std::optional<PathParam> start, end;
        // One trial in three keeps the whole body. The rest take a start in the first half of a
        // segment and an end in the same or a later one.
        if (trial % 3 != 0) {
            std::uniform_int_distribution<int32_t> span(0, n - 1);
            std::uniform_real_distribution<double> fraction(0.0, 1.0);
            int32_t s = span(rng), e = span(rng);
            if (e < s)
                std::swap(s, e);
            const double f = 0.5 * fraction(rng);
            double g = trial % 3 == 1 ? 0.0 : fraction(rng);
            // Overrides the zero set just above, which would put the end before the start within
            // one segment. With f = 0.4 and a draw of 0.5, g becomes 0.7.
            if (e == s)
                g = f + (1.0 - f) * fraction(rng);  // after the start, in the one segment
            start = PathParam{s + f, s};
            end = PathParam{e + g, e};
        }
        const PathObjPtr path = polyline(blocks, start ? &*start : nullptr, end ? &*end : nullptr);
        // Index of the range's last segment counted from its first, the same counting as assign
        // uses.
        const int32_t last = path->end.span - path->start.span;
        for (Order order : {Order::Forward, Order::Backward, Order::Jumps}) {
            SCOPED_TRACE("trial " + std::to_string(trial) + " order " + std::to_string(static_cast<int>(order)));
            std::vector<int32_t> indexes;
            // Goes one below the range and two above it, so refusals are mixed with good reads.
            // Backward mirrors the same indexes: with last = 3 they run from 5 down to -1.
            for (int32_t i = -1; i <= last + 2; ++i)
                indexes.push_back(order == Order::Backward ? last + 1 - i : i);
            // Replaces the whole list with random indexes, which may repeat or lie outside the
            // range.
            if (order == Order::Jumps) {
                std::uniform_int_distribution<int32_t> any(-2, last + 2);
                for (int32_t& i : indexes)
                    i = any(rng);
            }
            // One reader serves all the indexes of an order and carries its state from read to
            // read, while the view is new for each index. Any dependence on what was read before
            // shows up as a difference between them.
            PathSegReader reader(path.get());
            for (int32_t i : indexes) {
                SCOPED_TRACE("segment " + std::to_string(i));
                PathSegView view;
                const bool shown = view.assign(path.get(), i);
                PathPoint p0{}, p1{};
                double bulge = 0.0;
                ASSERT_EQ(reader.data(i, &p0, &p1, &bulge), shown);
                PathObj record{};
                PathLineBody line{};
                PathArcBody arc{};
                // Fills storage of the caller. The two bodies are declared beside the record so
                // that they live as long as it does.
                ASSERT_EQ(reader.assign_to(i, &record, &line, &arc), shown);
                // Runs after the other two calls, as the checks below look at the reader's own
                // record and at whether it is empty.
                ASSERT_EQ(reader.assign(i), shown);
                // Inner means strictly between the first and last segments of the range, the two
                // that the range can cut. The first and last are not inner even when the range is
                // whole.
                EXPECT_EQ(reader.inner(i), shown && i > 0 && i < last);
                if (!shown) {
                    EXPECT_TRUE(reader.empty());
                    continue;
                }
                EXPECT_TRUE(same_record(reader.path(), view.path()));
                EXPECT_TRUE(same_record(&record, view.path()));
                PathPoint q0{}, q1{};
                double b = 0.0;
                // data() is held to the body's own vertices and bulge, so it must give the uncut
                // ends even for a segment that the range cuts.
                ASSERT_TRUE(poly_body_segment_data(path_poly_body_of(path.get()), path->start.span + i, &q0, &q1, &b));
                EXPECT_EQ(bits(p0.x), bits(q0.x));
                EXPECT_EQ(bits(p0.y), bits(q0.y));
                EXPECT_EQ(bits(p1.x), bits(q1.x));
                EXPECT_EQ(bits(p1.y), bits(q1.y));
                EXPECT_EQ(bits(bulge), bits(b));
            }
        }
    }
}

TEST_F(PathSegViewTest, ReaderSeesVerticesWrittenBetweenReadsAndRefusesOtherPaths)
{
    const PathObjPtr path = polyline({{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{2, 0, 0}, {2, 2, 0.5}, {0, 2, 0}}});
    PathSegReader reader(path.get());
    ASSERT_TRUE(reader.assign(1));
    // This vertex ends segment 1, which the reader has just shown. The next read must agree with a
    // view assigned after the write, not with values kept from before it.
    path_poly_body_of(path.get())->vertices[2].x = 2.5;
    ASSERT_TRUE(reader.assign(2));
    PathSegView view;
    ASSERT_TRUE(view.assign(path.get(), 2));
    EXPECT_TRUE(same_record(reader.path(), view.path()));
    const PathObjPtr line(path_line_new(PathPoint{0, 0}, PathPoint{1, 1}));
    // The casts give both entries one type, which the braced list needs. A reader may be made over
    // either path and then refuses what is asked of it.
    for (const PathObj* other : {static_cast<const PathObj*>(nullptr), static_cast<const PathObj*>(line.get())}) {
        PathSegReader none(other);
        PathPoint p0{}, p1{};
        double bulge = 0.0;
        EXPECT_FALSE(none.assign(0));
        EXPECT_FALSE(none.data(0, &p0, &p1, &bulge));
        EXPECT_FALSE(none.inner(1));
        EXPECT_TRUE(none.empty());
    }
}

TEST_F(PathSegViewTest, SegmentBoxesAsTheGeneralCodeMakesThem)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::string name;
        PathSegment seg;
    };
    // The values strain the arithmetic as well as the shape. Between the far points the difference
    // of 2e300 fits a double but its square does not; for the farther points the sum of 1.5e308
    // and 1.7e308 already overflows.
    const std::vector<Case> cases = {
        {"line", {{1, 2}, 0.0, {4, -3}}},
        {"line, bulge negative zero", {{1, 2}, -0.0, {4, -3}}},
        {"line ending at zeros", {{1, 2}, 0.0, {0.0, -0.0}}},
        {"line from and to signed zeros", {{-0.0, -0.0}, 0.0, {-0.0, 5}}},
        {"vertical line", {{3, -1}, 0.0, {3, 7}}},
        {"point", {{3, 3}, 0.0, {3, 3}}},
        {"tiny chord", {{3, 3}, 0.0, {3 + 1e-15, 3}}},
        {"far points", {{1e300, -1e300}, 0.0, {-1e300, 1e300}}},
        {"farther points", {{1.5e308, 1}, 0.0, {1.7e308, 2}}},
        {"infinite end", {{0, 0}, 0.0, {inf, 1}}},
        {"NaN end", {{0, 0}, 0.0, {nan, 1}}},
        {"bulge within the base tolerance", {{1, 2}, 1e-13, {4, -3}}},
        {"arc", {{1, 2}, 0.6, {4, -3}}},
        {"half circle", {{0, 0}, -1.0, {2, 0}}},
    };
    // The last range is the end point alone, where an extreme can count only by lying within the
    // tolerance of it.
    const std::vector<std::pair<double, double>> ranges = {{0, 1}, {0.25, 1}, {0, 0.6}, {0.2, 0.7}, {1, 1}};
    for (const Case& c : cases) {
        for (const auto& [t0, t1] : ranges) {
            SCOPED_TRACE(c.name + " over [" + std::to_string(t0) + ", " + std::to_string(t1) + "]");
            // The box begins at a point that need not lie on the segment, so extending must keep
            // what the box held. The signed zeros test which zero survives a tie.
            for (const PathPoint& from : {PathPoint{0.5, 0.5}, PathPoint{-0.0, 0.0}, PathPoint{10, -10}}) {
                PathBox box{};
                path_box_of_point(&box, from);
                // Worked out before the call below, which grows the same box in place.
                const PathBox want = general_box_extend(c.seg, t0, t1, box);
                EXPECT_TRUE(same_box(*path_seg_box_extend(c.seg, t0, t1, &box), want));
            }
        }
    }
}

TEST_F(PathSegViewTest, PolylineBoxAsTheSegmentLoopMakesIt)
{
    std::mt19937 rng(4423);
    // Besides the random ones: straight runs through a vertex too large, or
    // not finite, for its segments' ends to be read off the vertices, after
    // the first segment and further on, and through vertices on an axis.
    constexpr double inf = std::numeric_limits<double>::infinity();
    // In the third run the bulge of 0.5 makes the fifth segment an arc between straight ones, so
    // the straight run has to be taken up again after it.
    const std::vector<Blocks> fixed = {
        {{{1, 2, 0}, {3, 4, 0}, {2e300, 5, 0}, {6, 7, 0}, {8, 9, 0}}},
        {{{1, 2, 0}, {3, 4, 0}, {5, 6, 0}, {7, -inf, 0}, {20, 30, 0}, {10, 11, 0}}},
        {{{1, 2, 0}, {3, 4, 0}, {0, 5, 0}, {6, -0.0, 0}, {8, 9, 0.5}, {10, 11, 0}, {12, 13, 0}}},
    };
    for (int trial = 0; trial < 80 + static_cast<int>(fixed.size()); ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const Blocks blocks = trial < 80 ? random_blocks(rng, 1 + trial % 4, trial % 2 == 1) : fixed[trial - 80];
        const PathObjPtr path = polyline(blocks);
        // The whole range: each block from its first point (a block of one
        // vertex that point alone), then segment after segment.
        PathBox want{};
        bool started = false;
        for (const auto& block : blocks) {
            PathPoint first{block[0].x, block[0].y};
            // The start is evaluated on the segment rather than copied from the vertex, so the
            // reference keeps whatever the evaluation yields for huge or infinite neighbours. A
            // block of one vertex has no second vertex to make a segment with.
            if (block.size() > 1)
                path_seg_eval(path_vertex_segment(block.data(), 0), 0.0, &first, nullptr);
            if (!started)
                path_box_of_point(&want, first);
            else
                path_box_add_point(&want, first);
            started = true;
            for (size_t k = 0; k + 1 < block.size(); ++k)
                want = general_box_extend(path_vertex_segment(block.data(), static_cast<int32_t>(k)), 0.0, 1.0, want);
        }
        // polyline() has computed the box already; computing it again over a filled one must
        // succeed and leave the same result.
        ASSERT_NE(path_update_box(path.get()), nullptr);
        EXPECT_TRUE(same_box(path->box, want));
    }
}

// A copy of a polyline's segments first .. last shows each of them as the
// polyline does, bit for bit, and with its range moved by `first` it answers
// points and box as the polyline over that range, bit for bit, and its
// length to the rounding of its sum: over one block or several, from the
// body's first segment or a block seam, with arcs.
TEST_F(PathSegViewTest, SpanCopyShowsItsSegmentsAsThePolyline)
{
    const Blocks blocks = {kBulges, {{-3, 1, 0.3}, {-4, 3, 0}, {-2, 5, -0.7}, {1, 6, 0}}, {{1, 6, 0}, {5, 6, 0}}};
    PathObjPtr path = polyline(blocks);
    // Marks the source so that the copy can be seen to carry the tag along.
    path->tag = 77;
    // The three blocks hold body segments 0 to 4, 5 to 7, and 8.
    const int32_t segments = 5 + 3 + 1;
    struct Span {
        int32_t first, last;
        double from, to;  // fractions into the first and the last segment
    };
    // The spans take in the whole body, single segments at both ends, one that crosses a seam
    // midway (3 to 6), one with a seam between its two segments (4 to 5), and one that starts on a
    // seam and crosses the next (5 to 8).
    const Span spans[] = {{0, segments - 1, 0.0, 1.0},
                          {0, 0, 0.25, 0.75},
                          {3, 6, 0.5, 0.125},
                          {4, 5, 0.0, 1.0},
                          {5, 8, 0.9, 0.1},
                          {8, 8, 0.0, 0.5}};
    for (const Span& s : spans) {
        const std::string what = std::to_string(s.first) + ".." + std::to_string(s.last);
        PathObjPtr copy(path_poly_span_copy(path.get(), s.first, s.last));
        ASSERT_TRUE(copy) << what;
        EXPECT_EQ(copy->tag, 77u) << what;
        for (int32_t k = 0; k <= s.last - s.first; ++k) {
            PathSegView a, b;
            ASSERT_TRUE(a.assign(copy.get(), k) && b.assign(path.get(), s.first + k)) << what;
            EXPECT_TRUE(same_record(a.path(), b.path())) << what << " segment " << k;
        }
        // The range of the polyline over those segments, and the same on the copy.
        PathObjPtr ranged(path_clone(path.get()));
        // For the span 3 to 6 with fractions 0.5 and 0.125 the range is 3.5 to 6.125, and on the
        // copy it is 0.5 to 3.125 with spans 0 and 3.
        PathParam pa{s.first + s.from, s.first};
        PathParam pb{s.last + s.to, s.last};
        ASSERT_TRUE(path_set_range(ranged.get(), &pa, &pb));
        // Derived from pa.t and not from the fraction itself: 5 + 0.9 is rounded, so taking 5 away
        // again does not give back exactly 0.9. The copy has to start at the same rounded place
        // for the bits to agree.
        PathParam qa{pa.t - s.first, 0};
        PathParam qb{pb.t - s.first, pb.span - s.first};
        ASSERT_TRUE(path_set_range(copy.get(), &qa, &qb));
        EXPECT_EQ(bits(copy->box.xmin), bits(ranged->box.xmin)) << what;
        EXPECT_EQ(bits(copy->box.ymax), bits(ranged->box.ymax)) << what;
        // One block sums its lengths in one run, several block by block.
        EXPECT_DOUBLE_EQ(path_length(copy.get()), path_length(ranged.get())) << what;
        for (double f : {0.0, 0.3, 0.5, 0.99, 1.0}) {
            // The span of 0 is a placeholder that the normalising call replaces with the one that
            // fits the parameter.
            PathParam t{pa.t + f * (pb.t - pa.t), 0};
            path_param_normalise_span(ranged.get(), &t);
            PathParam u{t.t - s.first, 0};
            path_param_normalise_span(copy.get(), &u);
            PathPoint p{}, q{};
            ASSERT_TRUE(path_point_at_param(ranged.get(), t, &p) && path_point_at_param(copy.get(), u, &q)) << what;
            EXPECT_EQ(bits(p.x), bits(q.x)) << what << " at " << f;
            EXPECT_EQ(bits(p.y), bits(q.y)) << what << " at " << f;
        }
    }
    // Refused with null: a last segment of 9 where the body ends at 8, a first segment after the
    // last, and a path that is not a polyline.
    EXPECT_EQ(path_poly_span_copy(path.get(), 3, segments), nullptr);
    EXPECT_EQ(path_poly_span_copy(path.get(), 4, 3), nullptr);
    PathObjPtr line(path_line_new(PathPoint{0, 0}, PathPoint{1, 1}));
    EXPECT_EQ(path_poly_span_copy(line.get(), 0, 0), nullptr);
}

// Twice the area between a chord and its arc, from the chord's squared
// length and the bulge, against the circle's own formula worked in long
// double: the small bulges of fine join arcs, both sides of where the
// series in the bulge takes over, and large ones.
TEST(PathArea, ArcSegmentAreaFromTheBulge)
{
    for (const double bulge : {1e-9, -3e-6, 1e-3, -0.0099, 0.00999, 0.01001, -0.02, 0.3, 0.9}) {
        for (const double chord : {1e-4, 1.0, 250.0}) {
            const long double b = bulge;
            const long double c = chord;
            // The angle of the arc, with the sign of the bulge. The radius below uses the
            // magnitude, so the area takes its sign from the angle. As a check, bulge 1 and chord
            // 2 give angle pi and radius 1, hence twice the area is pi, that of a half circle
            // doubled.
            const long double theta = 4.0L * std::atan(b);
            const long double r = c * (1.0L + b * b) / (4.0L * std::fabs(b));
            // theta - sin(theta) by its series where the difference would
            // cancel the digits away.
            long double theta_minus_sin = theta - std::sin(theta);
            // Covers the bulges up to 0.02, whose angle is about 0.08; 0.3 and 0.9 use the plain
            // difference.
            if (std::fabs(theta) < 0.1L) {
                long double term = theta * theta * theta / 6.0L;
                theta_minus_sin = 0.0L;
                for (int k = 1; k <= 8; ++k) {
                    theta_minus_sin += term;
                    // Leads from one term to the next: for k = 1 the divisor is 4 * 5, which turns
                    // the cube over 6 into the fifth power over 120, with the sign reversed.
                    term *= -theta * theta / ((2.0L * k + 2.0L) * (2.0L * k + 3.0L));
                }
            }
            const long double reference = r * r * theta_minus_sin;
            const double got = path_bulge_segment_twice_area(chord * chord, bulge);
            // The tolerance scales with the result. For bulge 1e-9 and chord 1e-4 the value is
            // about 7e-18, which a fixed tolerance of 1e-14 would let pass whatever was returned.
            EXPECT_NEAR(got, static_cast<double>(reference), 1e-14 * std::fabs(static_cast<double>(reference)))
                << "bulge " << bulge << ", chord " << chord;
        }
    }
    // Kept out of the table because the reference radius divides by the bulge. A straight segment
    // must give exactly zero.
    EXPECT_EQ(path_bulge_segment_twice_area(4.0, 0.0), 0.0);
}
