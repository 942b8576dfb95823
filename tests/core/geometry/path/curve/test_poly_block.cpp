// Polyline blocks: queries, storage, editing and transforms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <initializer_list>
#include <memory>
#include <vector>

#include "core/geometry/path/curve/PathPolyBlock.h"
#include "core/geometry/path/curve/PathSegment.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "tests/core/geometry/path/PathTestHelpers.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class PolyBlockTest : public path_test::PathFixture {};

// Lets unique_ptr hand a heap block back through path_poly_block_free. A failed ASSERT returns
// from the test at once, so the blocks are owned by scope rather than freed by hand at the end.
struct BlockDeleter {
    void operator()(PathVertexBlock* b) const { path_poly_block_free(b); }
};
using BlockPtr = std::unique_ptr<PathVertexBlock, BlockDeleter>;

// Builds a block by writing the array directly instead of through the append calls, so a bulge
// stays on the vertex it is listed with. The extra argument adds capacity without vertices: two
// vertices with extra 4 leave room for four appends.
BlockPtr make_block(std::initializer_list<PathVertex> vertices, int32_t extra = 0)
{
    BlockPtr b(path_poly_init_or_new(nullptr, static_cast<int32_t>(vertices.size()) + extra));
    for (const PathVertex& v : vertices)
        b->vertices[b->count++] = v;
    return b;
}

// (0, 0) -> (1, 0) -> (1, 1), straight.
BlockPtr corner_block()
{
    return make_block({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
}

// A straight segment, a ccw half circle of radius 1 and a cw quarter.
BlockPtr mixed_block()
{
    // A bulge is the tangent of a quarter of the turn, positive for ccw. So 1 = tan(pi/4) is a
    // half circle about (2, 1), reaching x = 3, and -tan(pi/8) is a cw quarter about (3, 2). The
    // last vertex starts no segment and its bulge is 0.
    return make_block({{0, 0, 0}, {2, 0, 1}, {2, 2, -std::tan(kPi / 8)}, {3, 3, 0}});
}

double dist(const PathPoint& a, const PathPoint& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

// --- locating and evaluating ------------------------------------------------------------------

TEST_F(PolyBlockTest, LocateAndEvaluate)
{
    BlockPtr b = corner_block();
    // The integer part of t counts vertices and the fraction runs along the segment. An inner
    // vertex belongs to the segment that ends there: t = 1 gives segment 0 and its direction (1,
    // 0), not the (0, 1) of segment 1. Values before the start are clamped to 0, which t_after
    // records.
    struct Case {
        const char* name;
        double t;
        int32_t segment;
        double t_after;
        PathPoint point, deriv;
    } cases[] = {
        {"inside segment 1", 1.5, 1, 1.5, {1, 0.5}, {0, 1}}, {"before the start", -0.3, 0, 0.0, {0, 0}, {1, 0}},
        {"the last vertex", 2.0, 1, 2.0, {1, 1}, {0, 1}},    {"a vertex", 1.0, 0, 1.0, {1, 0}, {1, 0}},
        {"the start", 0.0, 0, 0.0, {0, 0}, {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Locating writes the adjusted parameter back through its pointer, so it gets a copy. The
        // evaluations below take the original c.t and have to do the same clamping themselves.
        double t = c.t;
        int32_t i = -1;
        ASSERT_TRUE(path_poly_locate(b.get(), &t, &i));
        EXPECT_EQ(i, c.segment);
        EXPECT_EQ(t, c.t_after);
        PathPoint p, d;
        ASSERT_TRUE(path_poly_eval(b.get(), c.t, &p, &d));
        EXPECT_NEAR(p.x, c.point.x, 1e-15);
        EXPECT_NEAR(p.y, c.point.y, 1e-15);
        EXPECT_NEAR(d.x, c.deriv.x, 1e-15);
        EXPECT_NEAR(d.y, c.deriv.y, 1e-15);
        PathPoint out[3];
        ASSERT_TRUE(path_poly_derivs(b.get(), c.t, 2, out));
        EXPECT_NEAR(dist(out[0], p), 0.0, 1e-15);
        EXPECT_NEAR(dist(out[1], d), 0.0, 1e-15);
        // Starts at a value no straight segment has, so the check fails if the call succeeds
        // without writing a curvature.
        double k = 9;
        ASSERT_TRUE(path_poly_curvature(b.get(), c.t, &k));
        EXPECT_EQ(k, 0.0);
    }
}

TEST_F(PolyBlockTest, LocatePastTheLastVertex)
{
    BlockPtr b = corner_block();
    // Two segments cover 0 to 2. A parameter past the end is reduced by those 2 units, ready for a
    // following block: 2.5 becomes 0.5. The call still succeeds within one unit of the end, with
    // the last segment's index.
    double t = 2.5;
    int32_t i = -1;
    EXPECT_TRUE(path_poly_locate(b.get(), &t, &i));  // half a unit into the next block
    EXPECT_EQ(i, 1);
    EXPECT_EQ(t, 0.5);
    // More than one unit past the end the call fails, yet it still reduces t, from 3.5 to 1.5, so
    // a walk over several blocks can carry on with the remainder.
    t = 3.5;
    EXPECT_FALSE(path_poly_locate(b.get(), &t, &i));
    EXPECT_EQ(t, 1.5);
    EXPECT_FALSE(path_poly_eval(b.get(), 3.5, nullptr, nullptr));
    // Within one unit past the end the last segment is extended.
    PathPoint p;
    // The overrun is measured along segment 1 at local parameter 1.5. From (1, 0) towards (1, 1)
    // that lands on (1, 1.5).
    ASSERT_TRUE(path_poly_eval(b.get(), 2.5, &p, nullptr));
    EXPECT_NEAR(p.x, 1.0, 1e-15);
    EXPECT_NEAR(p.y, 1.5, 1e-15);
    // NaN compares false with everything, so range tests written as plain comparisons can let it
    // through. It has to be refused rather than turned into an index.
    t = NAN;
    EXPECT_FALSE(path_poly_locate(b.get(), &t, &i));
    PathVertexBlock empty{nullptr, 0, 0};
    t = 0;
    EXPECT_FALSE(path_poly_locate(&empty, &t, &i));
    EXPECT_FALSE(path_poly_locate(nullptr, &t, &i));
}

TEST_F(PolyBlockTest, EvaluatingArcSegments)
{
    BlockPtr b = mixed_block();
    PathPoint p, d;
    // Local 0.5 is the middle of the half circle about (2, 1), where a ccw arc heads straight up.
    // Only the sign of d.y is checked, since the size of the derivative depends on how the arc is
    // parametrised.
    ASSERT_TRUE(path_poly_eval(b.get(), 1.5, &p, &d));
    EXPECT_NEAR(p.x, 3.0, 1e-15);  // the half circle's far point
    EXPECT_NEAR(p.y, 1.0, 1e-15);
    EXPECT_NEAR(d.x, 0.0, 1e-15);
    EXPECT_GT(d.y, 0.0);
    double k = 0;
    ASSERT_TRUE(path_poly_curvature(b.get(), 1.2, &k));
    EXPECT_NEAR(k, 1.0, 1e-15);
    ASSERT_TRUE(path_poly_curvature(b.get(), 2.2, &k));
    EXPECT_NEAR(k, -1.0, 1e-12);  // cw quarter of radius 1
    // One vertex: the vertex, no motion.
    BlockPtr one = make_block({{4, 5, 0}});
    PathPoint out[2];
    ASSERT_TRUE(path_poly_derivs(one.get(), 0, 1, out));
    EXPECT_EQ(out[0].x, 4.0);
    EXPECT_EQ(out[1].x, 0.0);
    ASSERT_TRUE(path_poly_eval(one.get(), 0, &p, &d));
    EXPECT_EQ(p.y, 5.0);
    EXPECT_EQ(d.y, 0.0);
}

TEST_F(PolyBlockTest, SegmentsAndVertices)
{
    // Four vertices make segments 0 to 2. Index 5 is therefore reduced by 3 to give 2, the same
    // carry-over that locating does for parameters. A negative index fails and is left as it was.
    BlockPtr b = make_block({{0, 0, 0.5}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    int32_t index = 5;
    EXPECT_FALSE(path_poly_segment_at(b.get(), &index));
    EXPECT_EQ(index, 2);  // the index in the next block
    index = 0;
    const auto s = path_poly_segment_at(b.get(), &index);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->bulge, 0.5);
    EXPECT_EQ(s->p1.x, 1.0);
    index = -1;
    EXPECT_FALSE(path_poly_segment_at(b.get(), &index));
    EXPECT_EQ(index, -1);
    const auto last = path_poly_last_segment(b.get());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->p0.y, 1.0);
    EXPECT_EQ(last->p1.x, 0.0);
    // A lone vertex begins no segment. The temporary block lives until the end of the full
    // expression, so it is still there while the result is tested.
    EXPECT_FALSE(path_poly_last_segment(make_block({{1, 1, 0}}).get()));
    PathPoint p;
    ASSERT_TRUE(path_poly_first_vertex(b.get(), &p));
    EXPECT_EQ(p.x, 0.0);
    ASSERT_TRUE(path_poly_last_vertex(b.get(), &p));
    EXPECT_EQ(p.y, 1.0);
    PathVertexBlock empty{nullptr, 0, 0};
    EXPECT_FALSE(path_poly_first_vertex(&empty, &p));
    EXPECT_FALSE(path_poly_last_vertex(nullptr, &p));
}

// --- ranges ------------------------------------------------------------------------------------------

TEST_F(PolyBlockTest, LengthOfRanges)
{
    BlockPtr b = corner_block();
    // t0 and t1 are parameters of the whole path, and offset is the parameter of this block's
    // first vertex. With offset 3, the range 3.25 to 4 is local 0.25 to 1 and measures 0.75.
    // Ranges are clipped to the block, so one that misses it has length 0 rather than an error.
    struct Case {
        double t0, t1;
        int32_t offset;
        double length;
    } cases[] = {
        {0.25, 2, 0, 1.75}, {0, 2, 0, 2},       {0.25, 0.75, 0, 0.5}, {1.5, 5, 0, 0.5},
        {-3, 0.5, 0, 0.5},  {3.25, 4, 3, 0.75}, {10, 12, 0, 0},       {-2, -1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.t0 << ".." << c.t1 << " @" << c.offset);
        EXPECT_NEAR(path_poly_length_range(b.get(), c.t0, c.t1, c.offset), c.length, 1e-15);
    }
    BlockPtr m = mixed_block();
    EXPECT_NEAR(path_poly_length_range(m.get(), 0, 3, 0), 2 + kPi + kPi / 2, 1e-12);
    // Half the parameter range of an arc is half its length by symmetry: here half of pi. Other
    // fractions don't carry over this simply, because the arc parameter does not run evenly with
    // the angle.
    EXPECT_NEAR(path_poly_length_range(m.get(), 1, 1.5, 0), kPi / 2, 1e-12);
}

TEST_F(PolyBlockTest, BoxesOverRanges)
{
    BlockPtr m = mixed_block();
    PathBox box;
    ASSERT_TRUE(path_poly_box_range(m.get(), 0, 3, 0, &box));
    EXPECT_NEAR(box.xmin, 0.0, 1e-12);
    EXPECT_NEAR(box.ymin, 0.0, 1e-12);
    EXPECT_NEAR(box.xmax, 3.0, 1e-12);  // the half circle's far point
    EXPECT_NEAR(box.ymax, 3.0, 1e-12);
    // The arc's extreme at x = 3 lies strictly between the two ends of this range, so a box made
    // from the end points alone would stop at 2.6.
    ASSERT_TRUE(path_poly_box_range(m.get(), 1.25, 1.75, 0, &box));
    EXPECT_NEAR(box.xmax, 3.0, 1e-12);
    // The points at local 1/4 and 3/4 of the half circle about (2, 1).
    EXPECT_NEAR(box.ymin, 0.2, 1e-12);
    // At local 1/4 the point is 2 * atan(0.5), about 53.13 degrees, before the middle of the arc,
    // not 45. Its offset from the centre is (0.6, -0.8), which gives (2.6, 0.2), and local 3/4
    // mirrors it to (2.6, 1.8).
    EXPECT_NEAR(box.ymax, 1.8, 1e-12);
    EXPECT_NEAR(box.xmin, 2.6, 1e-12);
    // Not reached: nothing started.
    box = PathBox{7, 7, 7, 7};
    EXPECT_FALSE(path_poly_box_range(m.get(), 4, 5, 0, &box));
    EXPECT_EQ(box.xmin, 7.0);
    PathVertexBlock empty{nullptr, 0, 0};
    EXPECT_FALSE(path_poly_box_range(&empty, 0, 1, 0, &box));
    EXPECT_FALSE(path_poly_box_range_extend(&empty, 0, 1, 0, &box));

    // A continuation block (offset 3) extends a box begun elsewhere.
    BlockPtr next = make_block({{3, 3, 0}, {5, 3, 0}, {5, -1, 0}});
    box = PathBox{0, 0, 3, 3};
    // Range 0 to 5 at offset 3 is local -3 to 2, clipped to the whole block. The box grows to take
    // in (5, 3) and (5, -1) and keeps what it already held.
    ASSERT_TRUE(path_poly_box_range_extend(next.get(), 0, 5, 3, &box));
    EXPECT_EQ(box.xmax, 5.0);
    EXPECT_EQ(box.ymin, -1.0);
    // A range that begins inside the block is held from its own start.
    box = PathBox{0, 0, 0, 0};
    ASSERT_TRUE(path_poly_box_range_extend(next.get(), 3.5, 4, 3, &box));
    EXPECT_EQ(box.xmax, 5.0);
    EXPECT_EQ(box.ymax, 3.0);
}

// The box of a range read segment by segment: the first (part) segment's
// box, then each later segment's end where path_seg_box_add_straight_end
// holds for its whole, else the segment's (part) box.
PathBox segment_by_segment_box(const PathVertexBlock* block, double a, double b)
{
    const int32_t last = block->count - 2;
    // Flooring puts an inner vertex in the segment that starts there, unlike locating, which picks
    // the one that ends there. A start on the very last vertex falls back to the last segment,
    // because no segment begins at that vertex.
    const int32_t i = a >= last ? last : static_cast<int32_t>(std::floor(a));
    PathBox box{};
    path_seg_box(path_vertex_segment(block->vertices, i), a - i, std::min(b - i, 1.0), &box);
    // The strict k < b leaves out a segment that would only be touched at its first point. That
    // point is already in the box as the end of the segment before.
    for (int32_t k = i + 1; k + 1 < block->count && k < b; ++k) {
        const PathSegment seg = path_vertex_segment(block->vertices, k);
        // A segment cut short by b gives v1 below 1 and has to go through the part box. Only a
        // whole segment may add its stored end vertex, because its start is in the box already.
        const double v1 = std::min(b - k, 1.0);
        if (v1 == 1.0 && path_seg_straight_end_is_p1(seg.p0, seg.bulge, seg.p1))
            path_box_add_point(&box, seg.p1);
        else
            path_seg_box_extend(seg, 0.0, v1, &box);
    }
    return box;
}

// Long polylines whose straight stretches (of every length about the four
// segments the box takes at a time) are broken by arcs and by vertices on
// the axes, far out or not finite: the box of every range, to the bit, is
// that of the segment by segment reading.
TEST_F(PolyBlockTest, BoxesOfLongStraightStretchesReadSegmentBySegment)
{
    // A fixed seed makes the engine give the same numbers on each run, so a trial named in a
    // failure message can be run again.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> step(-1.0, 1.0);
    std::uniform_int_distribution<int32_t> breaks(0, 11);
    int32_t ranges = 0;
    for (int32_t trial = 0; trial < 6; ++trial) {
        std::vector<PathVertex> v;
        PathPoint p{3.0, -2.0};
        for (int32_t i = 0; i < 400; ++i) {
            PathVertex q{p.x, p.y, 0.0};
            // Trial 0 takes the default case throughout and is one unbroken straight stretch.
            // Later trials draw from 0 to 11, so about half the vertices can be hit, and the
            // harder values join by trial: far out from 3, NaN from 4, infinity from 5. Before
            // that, those cases leave the vertex plain.
            switch (trial == 0 ? 11 : breaks(rng)) {
            case 0: q.bulge = 0.3; break;
            // Zeros of both signs are used because a minimum or maximum may keep either one when
            // they compare equal, and the byte comparison below tells them apart.
            case 1: q.x = (i % 2) ? 0.0 : -0.0; break;
            case 2: q.y = 0.0; break;
            // 2e300 is finite, but its square is beyond the range of a double, so any arithmetic
            // that multiplies coordinates overflows here while plain comparisons do not.
            case 3:
                if (trial > 2)
                    q.x = 2e300;
                break;
            case 4:
                if (trial > 3)
                    q.y = NAN;
                break;
            case 5:
                if (trial > 4)
                    q.x = INFINITY;
                break;
            default: break;
            }
            v.push_back(q);
            // The walk goes on from p, not from the altered q. A NaN or far-out vertex thus spoils
            // only itself and its two neighbouring segments, and the stretches between breaks stay
            // ordinary.
            p = PathPoint{p.x + step(rng), p.y + step(rng)};
        }
        // A view on the vector's storage, built without the allocator. The vector owns the
        // vertices, so this block must not be released and v must outlive it.
        const PathVertexBlock block{v.data(), static_cast<int32_t>(v.size()), static_cast<int32_t>(v.size())};
        const double n = static_cast<double>(v.size() - 1);
        // Starts fall both on vertices and inside segments. The lengths go from a single point
        // through 3, 4, 5.5 and 9 segments, around multiples of four, up to the rest of the
        // polyline, which ends at parameter 399.
        for (double a : {0.0, 0.5, 1.0, 2.25, 3.0, 7.75, 101.0, 200.5})
            for (double b : {a, a + 0.5, a + 1.0, a + 3.0, a + 4.0, a + 5.5, a + 9.0, a + 77.25, n - 0.5, n}) {
                if (b > n || b < a)
                    continue;
                PathBox got{};
                ASSERT_TRUE(path_poly_box_range(&block, a, b, 0, &got));
                const PathBox want = segment_by_segment_box(&block, a, b);
                // Bytes are compared because == would treat 0.0 and -0.0 as equal and a NaN as
                // different from itself.
                EXPECT_EQ(std::memcmp(&got, &want, sizeof(PathBox)), 0)
                    << "trial " << trial << ", range " << a << " to " << b;
                ++ranges;
            }
    }
    // Eight starts, ten ends and six trials give 480 ranges. The lower bound makes the test fail
    // if a change to the lists or the vertex count leaves the loops comparing next to nothing.
    EXPECT_GT(ranges, 300);
}

TEST_F(PolyBlockTest, ProjectionOverRanges)
{
    BlockPtr b = corner_block();
    double t = -1;
    PathPoint p;
    ASSERT_TRUE(path_poly_project_range(b.get(), 0, 2, 0, PathPoint{0.3, 0.2}, &t, &p));
    EXPECT_NEAR(t, 0.3, 1e-15);
    // From (0.8, 0.6) the foot on segment 0 is 0.6 away and the one on segment 1 only 0.2, at
    // local 1.6. The offset is added to the result, so the answer is in path parameters.
    ASSERT_TRUE(path_poly_project_range(b.get(), 4, 6, 4, PathPoint{0.8, 0.6}, &t, &p));
    EXPECT_NEAR(t, 4 + 1.6, 1e-15);  // the nearer of the two feet, with the offset
    EXPECT_NEAR(p.x, 1.0, 1e-15);
    // Limited range: the foot on segment 1 is outside.
    EXPECT_FALSE(path_poly_project_range(b.get(), 0, 1, 0, PathPoint{1.5, 0.5}, &t, &p));
    EXPECT_FALSE(path_poly_project_range(make_block({{1, 1, 0}}).get(), 0, 0, 0, PathPoint{}, &t, &p));

    // Within a limit: the first hit, or the nearest with a record.
    const PathPoint q{0.9, 0.05};
    ASSERT_TRUE(path_poly_project_near(b.get(), 0, 2, 0, q, 0.2, &t, nullptr));
    EXPECT_NEAR(t, 0.9, 1e-15);
    double best = 1e9;
    ASSERT_TRUE(path_poly_project_near(b.get(), 0, 2, 0, q, 0.2, &t, &best));
    EXPECT_NEAR(t, 0.9, 1e-15);
    EXPECT_NEAR(best, 0.05, 1e-15);
    // Here the order matters. Segment 0 has a foot 0.5 away, inside the limit of 1, but segment 1
    // has one at 0.05. With a record the search must go on past the first hit and return 1.5.
    const PathPoint r{0.95, 0.5};
    best = 1e9;
    ASSERT_TRUE(path_poly_project_near(b.get(), 0, 2, 0, r, 1.0, &t, &best));
    EXPECT_NEAR(t, 1.5, 1e-15);
    EXPECT_NEAR(best, 0.05, 1e-15);
    EXPECT_FALSE(path_poly_project_near(b.get(), 0, 2, 0, PathPoint{3, 3}, 0.5, &t, nullptr));
    best = 1e9;
    EXPECT_FALSE(path_poly_project_near(b.get(), 0, 2, 0, PathPoint{3, 3}, 0.5, &t, &best));
}

// --- storage -----------------------------------------------------------------------------------------

TEST_F(PolyBlockTest, InitCloneCopyAndRelease)
{
    PathVertexBlock b{};
    // Asks for capacity 5 and count 9. The count is cut to the capacity, so it can't claim
    // vertices beyond the array.
    ASSERT_TRUE(path_poly_init(&b, 5, 9));
    EXPECT_EQ(b.capacity, 5);
    EXPECT_EQ(b.count, 5);  // never more than fits
    // Release gives up the array and resets the fields but leaves the block itself, which here is
    // on the stack. The heap blocks held by BlockPtr go through path_poly_block_free instead.
    path_poly_block_release(&b);
    EXPECT_EQ(b.vertices, nullptr);
    EXPECT_EQ(b.count, 0);
    ASSERT_TRUE(path_poly_init(&b, 0, 3));
    EXPECT_EQ(b.vertices, nullptr);
    EXPECT_EQ(b.count, 0);
    EXPECT_FALSE(path_poly_init(&b, 1 << 30, 0));  // refused, not attempted
    EXPECT_EQ(b.capacity, 0);

    BlockPtr m = mixed_block();
    BlockPtr c(path_poly_clone_block(m.get()));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->count, m->count);
    EXPECT_EQ(c->capacity, m->capacity);
    EXPECT_NE(c->vertices, m->vertices);
    // The clone must own its vertices: changing the source's bulge may not show in the copy.
    m->vertices[1].bulge = 0;
    EXPECT_EQ(c->vertices[1].bulge, 1.0);

    BlockPtr small(path_poly_init_or_new(nullptr, 1));
    // The target has room for one vertex and receives four, so the copy has to enlarge it.
    ASSERT_TRUE(path_poly_copy_vertices(c.get(), small.get()));
    EXPECT_EQ(small->count, 4);
    EXPECT_GE(small->capacity, 4);
    EXPECT_EQ(small->vertices[3].x, 3.0);
    path_poly_block_free(nullptr);
    path_poly_block_release(nullptr);
}

TEST_F(PolyBlockTest, ReserveGrowsByTenAndKeepsTheBlockWhenItCannot)
{
    BlockPtr b(path_poly_init_or_new(nullptr, 1));
    ASSERT_TRUE(path_poly_append_point(b.get(), PathPoint{1, 1}));
    EXPECT_EQ(b->capacity, 1);
    // The block is full at one vertex. The second needs room for 2, and ten more are added, giving
    // 12, so a run of appends does not reallocate each time.
    ASSERT_TRUE(path_poly_append_point(b.get(), PathPoint{2, 1}));
    EXPECT_EQ(b->capacity, 12);
    EXPECT_EQ(b->count, 2);
    EXPECT_EQ(path_poly_reserve(b.get(), 10), b.get());
    EXPECT_EQ(b->capacity, 12);

    // Growth that the allocator refuses: the block keeps its array and its
    // vertices and can still be used.
    PathVertex* before = b->vertices;
    EXPECT_EQ(path_poly_reserve(b.get(), 1 << 30), nullptr);
    // Adding the ten spare places to INT32_MAX would overflow an int32_t, so this request has to
    // be refused before that sum can be trusted as a size.
    EXPECT_EQ(path_poly_reserve(b.get(), INT32_MAX), nullptr);
    EXPECT_EQ(b->vertices, before);
    EXPECT_EQ(b->capacity, 12);
    EXPECT_EQ(b->count, 2);
    EXPECT_EQ(b->vertices[1].x, 2.0);
    ASSERT_TRUE(path_poly_append_point(b.get(), PathPoint{3, 1}));
    EXPECT_EQ(b->count, 3);
}

// --- building -------------------------------------------------------------------------------------------

TEST_F(PolyBlockTest, AppendingVerticesAndSegments)
{
    BlockPtr b(path_poly_init_or_new(nullptr, 2));
    ASSERT_TRUE(path_poly_append_vertex(b.get(), PathPoint{0, 0}, 0.7));  // no segment to carry it
    EXPECT_EQ(b->vertices[0].bulge, 0.0);
    // The bulge describes the segment arriving at the new vertex, so it is stored on the vertex
    // before it. The new last vertex gets 0 until something is appended after it.
    ASSERT_TRUE(path_poly_append_vertex(b.get(), PathPoint{2, 0}, 0.5));
    EXPECT_EQ(b->vertices[0].bulge, 0.5);
    EXPECT_EQ(b->vertices[1].bulge, 0.0);
    EXPECT_EQ(path_poly_append_segment(b.get(), nullptr), b.get());
    EXPECT_EQ(b->count, 2);
    // The segment starts at the present last vertex, so only its end is added: the count goes from
    // 2 to 3, and its bulge lands on vertex 1.
    const PathSegment s{{2, 0}, -0.25, {4, 0}};
    ASSERT_TRUE(path_poly_append_segment(b.get(), &s));
    EXPECT_EQ(b->count, 3);
    EXPECT_EQ(b->vertices[1].bulge, -0.25);
    EXPECT_EQ(b->vertices[2].x, 4.0);
    EXPECT_FALSE(path_poly_append_point(nullptr, PathPoint{}));
}

TEST_F(PolyBlockTest, AppendingArcs)
{
    BlockPtr b = make_block({{0, 0, 0}, {1, 0, 0}}, 4);
    // Three points: a half circle up to (3, 0).
    ASSERT_TRUE(path_poly_append_three_point(b.get(), PathPoint{2, 1}, PathPoint{3, 0}));
    EXPECT_NEAR(b->vertices[1].bulge, -1.0, 1e-15);
    // Tangent to the half circle (arriving heading -y at (3, 0)), on to (3, -2):
    // a straight continuation.
    ASSERT_TRUE(path_poly_append_tangent_arc(b.get(), PathPoint{3, -2}));
    EXPECT_NEAR(b->vertices[2].bulge, 0.0, 1e-15);
    // Leaving (3, -2) heading +x, to (4, -1): a ccw quarter.
    ASSERT_TRUE(path_poly_append_arc_tangent(b.get(), PathPoint{1, 0}, PathPoint{4, -1}));
    EXPECT_NEAR(b->vertices[3].bulge, std::tan(kPi / 8), 1e-15);
    EXPECT_EQ(b->count, 5);
    // The tangent arc continues the half circle without a kink.
    PathPoint t_in, t_out;
    path_seg_end_tangent(path_vertex_segment(b->vertices, 1), &t_in);
    path_seg_start_tangent(path_vertex_segment(b->vertices, 2), &t_out);
    // A zero cross product only says the tangents are parallel. The positive dot product below
    // rules out the arc setting off backwards.
    EXPECT_NEAR(t_in.x * t_out.y - t_in.y * t_out.x, 0.0, 1e-12);
    EXPECT_GT(t_in.x * t_out.x + t_in.y * t_out.y, 0.0);
    // What the arcs start from must be there.
    BlockPtr one = make_block({{0, 0, 0}});
    // With one vertex there is no previous segment to take a direction from. Both calls fail and
    // add nothing.
    EXPECT_FALSE(path_poly_append_tangent_arc(one.get(), PathPoint{1, 1}));
    EXPECT_FALSE(path_poly_append_join(one.get(), PathPoint{0, 1}, PathPoint{1, 1}));
    EXPECT_EQ(one->count, 1);
    PathVertexBlock empty{nullptr, 0, 0};
    EXPECT_FALSE(path_poly_append_three_point(&empty, PathPoint{1, 1}, PathPoint{2, 0}));
    EXPECT_FALSE(path_poly_append_arc_tangent(&empty, PathPoint{1, 0}, PathPoint{2, 0}));
    // A tangent pointing away from the end asks for a whole circle: refused.
    EXPECT_FALSE(path_poly_append_arc_tangent(one.get(), PathPoint{-1, 0}, PathPoint{2, 0}));
    EXPECT_EQ(one->count, 1);
}

TEST_F(PolyBlockTest, AppendJoinContinuesTheLastSegment)
{
    // The centre and the end fix the circle but not the way round it. The heading of the last
    // segment chooses, so the first two cases differ only in where they come from: +x gives the 90
    // degree arc, -x the 270 degree one. In the oblique case the heading (1, 1) agrees with the
    // ccw tangent (1, 0), so the long ccw way is taken.
    struct Case {
        const char* name;
        PathPoint from, last, centre, end;
        double bulge;
    } cases[] = {
        // Heading +x to (0, -1), around the origin to (1, 0): the ccw quarter.
        {"ccw quarter", {-1, -1}, {0, -1}, {0, 0}, {1, 0}, std::tan(kPi / 8)},
        // Heading -x: the cw three quarters.
        {"cw three quarters", {1, -1}, {0, -1}, {0, 0}, {1, 0}, -std::tan(3 * kPi / 8)},
        // Heading +x, to the opposite point: the ccw half circle, not the cusp.
        {"ccw half", {-1, -1}, {0, -1}, {0, 0}, {0, 1}, 1.0},
        // Heading up and right, around to (-1, 0): the arc that leaves along it.
        {"oblique", {-1, -2}, {0, -1}, {0, 0}, {-1, 0}, std::tan(3 * kPi / 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BlockPtr b = make_block({{c.from.x, c.from.y, 0}, {c.last.x, c.last.y, 0}});
        ASSERT_TRUE(path_poly_append_join(b.get(), c.centre, c.end));
        EXPECT_EQ(b->count, 3);
        EXPECT_NEAR(b->vertices[1].bulge, c.bulge, 1e-12);
        EXPECT_EQ(b->vertices[2].x, c.end.x);
        EXPECT_EQ(b->vertices[2].y, c.end.y);
    }
}

TEST_F(PolyBlockTest, DropLastAndSetPoints)
{
    BlockPtr b = corner_block();
    EXPECT_EQ(path_poly_drop_last(b.get()), b.get());
    EXPECT_EQ(b->count, 2);
    EXPECT_EQ(path_poly_drop_last(b.get()), b.get());
    EXPECT_EQ(b->count, 1);
    // The last remaining vertex is not dropped. The null result reports the refusal, and the count
    // stays at 1.
    EXPECT_EQ(path_poly_drop_last(b.get()), nullptr);
    EXPECT_EQ(b->count, 1);

    const PathPoint pts[5] = {{0, 0}, {1, 2}, {3, 4}, {5, 6}, {7, 8}};
    // The points replace the old contents rather than being added. The array grows from 3 places
    // to hold 5, and the bulges are cleared so the result is straight.
    ASSERT_TRUE(path_poly_set_points(pts, 5, b.get()));
    EXPECT_EQ(b->count, 5);
    EXPECT_GE(b->capacity, 5);
    EXPECT_EQ(b->vertices[4].y, 8.0);
    EXPECT_EQ(b->vertices[2].bulge, 0.0);
    EXPECT_FALSE(path_poly_set_points(pts, -1, b.get()));
    ASSERT_TRUE(path_poly_set_first(b.get(), PathPoint{-1, -1}));
    EXPECT_EQ(b->vertices[0].x, -1.0);
    PathVertexBlock empty{nullptr, 0, 0};
    EXPECT_FALSE(path_poly_set_first(&empty, PathPoint{}));
}

// --- sub-ranges -------------------------------------------------------------------------------------------

TEST_F(PolyBlockTest, SubRanges)
{
    BlockPtr b = corner_block();
    // Cut ends become new vertices and whole inner vertices are kept: 0.5 to 1.5 gives a point at
    // each cut with (1, 0) between. A range ending exactly on a vertex must not repeat it as a
    // segment of no length, so 0.25 to 1 gives two vertices, not three.
    struct Case {
        const char* name;
        double t0, t1;
        int32_t offset;
        std::vector<PathPoint> vertices;
    } cases[] = {
        {"across a vertex", 0.5, 1.5, 0, {{0.5, 0}, {1, 0}, {1, 0.5}}},
        {"inside segment 1", 1.2, 1.7, 0, {{1, 0.2}, {1, 0.7}}},
        {"whole", 0, 2, 0, {{0, 0}, {1, 0}, {1, 1}}},
        {"clamped", -5, 9, 0, {{0, 0}, {1, 0}, {1, 1}}},
        {"ending on a vertex", 0.25, 1, 0, {{0.25, 0}, {1, 0}}},
        {"with an offset", 10.5, 11.5, 10, {{0.5, 0}, {1, 0}, {1, 0.5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BlockPtr s(path_poly_sub_range(b.get(), c.t0, c.t1, c.offset, nullptr));
        ASSERT_TRUE(s);
        ASSERT_EQ(s->count, static_cast<int32_t>(c.vertices.size()));
        EXPECT_EQ(s->capacity, s->count);
        for (int32_t i = 0; i < s->count; ++i) {
            EXPECT_NEAR(s->vertices[i].x, c.vertices[i].x, 1e-15) << i;
            EXPECT_NEAR(s->vertices[i].y, c.vertices[i].y, 1e-15) << i;
        }
    }
    // Touching the block at a single end point is not enough to make a piece, and a reversed range
    // is refused rather than swapped.
    EXPECT_FALSE(BlockPtr(path_poly_sub_range(b.get(), 2, 3, 0, nullptr)));
    EXPECT_FALSE(BlockPtr(path_poly_sub_range(b.get(), -2, 0, 0, nullptr)));
    EXPECT_FALSE(BlockPtr(path_poly_sub_range(b.get(), 1.5, 0.5, 0, nullptr)));
    PathVertexBlock empty{nullptr, 0, 0};
    // A block passed for reuse comes back even when there is nothing to copy. Null is the answer
    // only where no block was supplied.
    EXPECT_EQ(path_poly_sub_range(&empty, 0, 1, 0, &empty), &empty);
    EXPECT_EQ(path_poly_sub_range(nullptr, 0, 1, 0, nullptr), nullptr);
}

TEST_F(PolyBlockTest, SubRangeFollowsArcs)
{
    BlockPtr m = mixed_block();
    // The reused block holds one stale vertex with a bulge of 9. The cut must overwrite it and
    // enlarge the array to four places. Since s is this same block, reuse remains its owner.
    BlockPtr reuse = make_block({{9, 9, 9}});
    PathVertexBlock* s = path_poly_sub_range(m.get(), 0.5, 2.5, 0, reuse.get());
    ASSERT_EQ(s, reuse.get());
    ASSERT_EQ(s->count, 4);
    EXPECT_NEAR(s->vertices[0].x, 1.0, 1e-15);
    EXPECT_EQ(s->vertices[1].bulge, 1.0);  // the half circle copied whole
    EXPECT_EQ(s->vertices[1].x, 2.0);
    // Every point of the piece is a point of the source at the matching parameter.
    for (double t = 0; t <= 3; t += 0.125) {
        PathPoint a, b;
        ASSERT_TRUE(path_poly_eval(s, t, &a, nullptr));
        double tm = 0;
        // The source point is found by projection, not as t + 0.5, because a cut segment fills a
        // whole unit of the piece: its 0 to 1 covers 0.5 to 1 of the source.
        ASSERT_TRUE(path_poly_project_range(m.get(), 0.5, 2.5, 0, a, &tm, &b));
        EXPECT_NEAR(dist(a, b), 0.0, 1e-9) << t;
    }
    EXPECT_NEAR(path_poly_length_range(s, 0, 3, 0), path_poly_length_range(m.get(), 0.5, 2.5, 0), 1e-12);
    // The source itself as the block to reuse.
    ASSERT_EQ(path_poly_sub_range(m.get(), 1, 2, 0, m.get()), m.get());
    EXPECT_EQ(m->count, 2);
    EXPECT_EQ(m->vertices[0].x, 2.0);
    EXPECT_EQ(m->vertices[0].bulge, 1.0);
}

// --- transforms --------------------------------------------------------------------------------------------

TEST_F(PolyBlockTest, TransformsInPlaceAndIntoAnotherBlock)
{
    BlockPtr m = mixed_block();
    // Three bulges for four vertices: the last vertex starts no segment, so its bulge is not
    // compared.
    const double bulges[3] = {0, 1, -std::tan(kPi / 8)};
    BlockPtr out(path_poly_init_or_new(nullptr, 1));

    ASSERT_TRUE(path_poly_translate_block(m.get(), PathPoint{1, -1}, out.get()));
    EXPECT_EQ(out->count, 4);
    EXPECT_EQ(out->vertices[3].x, 4.0);
    EXPECT_EQ(out->vertices[3].y, 2.0);
    EXPECT_EQ(m->vertices[3].x, 3.0);  // source untouched

    ASSERT_TRUE(path_poly_scale_block(m.get(), PathPoint{1, 1}, 2, out.get()));
    EXPECT_EQ(out->vertices[0].x, -1.0);
    EXPECT_EQ(out->vertices[3].y, 5.0);

    // The angle is passed as cosine and sine, here 0 and 1 for a ccw quarter turn, which takes (2,
    // 0) to (0, 2). Turning keeps the sense of an arc, so the bulges are exactly as before.
    ASSERT_TRUE(path_poly_rotate_block(m.get(), PathPoint{0, 0}, 0, 1, out.get()));
    EXPECT_NEAR(out->vertices[1].x, 0.0, 1e-15);
    EXPECT_NEAR(out->vertices[1].y, 2.0, 1e-15);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out->vertices[i].bulge, bulges[i]);

    // The second vector is the normal of the mirror line, not its direction: (1, 0) flips x.
    // Mirroring turns ccw into cw, so the bulges change sign. The straight segment's -0.0 still
    // compares equal to 0.
    ASSERT_TRUE(path_poly_mirror_block(m.get(), PathPoint{0, 0}, PathPoint{1, 0}, out.get()));
    EXPECT_EQ(out->vertices[3].x, -3.0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out->vertices[i].bulge, -bulges[i]);

    // The matrix is read by rows, each ending in its translation. This one has determinant -1, so
    // it reverses orientation and negates the bulges. The stretch below has determinant 2 and
    // leaves them.
    ASSERT_TRUE(path_poly_transform_block(m.get(), PathMatrix{0, 1, 0, 1, 0, 0}, out.get()));  // swap x, y
    EXPECT_EQ(out->vertices[1].y, 2.0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out->vertices[i].bulge, -bulges[i]);
    // A stretch keeps the bulges: whether arcs survive is the caller's call.
    ASSERT_TRUE(path_poly_transform_block(m.get(), PathMatrix{2, 0, 0, 0, 1, 0}, m.get()));
    EXPECT_EQ(m->vertices[1].x, 4.0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m->vertices[i].bulge, bulges[i]);
    EXPECT_FALSE(path_poly_translate_block(nullptr, PathPoint{}, out.get()));
}

TEST_F(PolyBlockTest, RotationKeepsLengthsAndMirrorKeepsCurvatureMagnitude)
{
    BlockPtr m = mixed_block();
    const double len = path_poly_length_range(m.get(), 0, 3, 0);
    for (double angle : {0.4, 2.5, -1.2}) {
        SCOPED_TRACE(angle);
        BlockPtr r(path_poly_clone_block(m.get()));
        ASSERT_TRUE(path_poly_rotate_block(r.get(), PathPoint{2, -1}, std::cos(angle), std::sin(angle), r.get()));
        EXPECT_NEAR(path_poly_length_range(r.get(), 0, 3, 0), len, 1e-12);
        BlockPtr f(path_poly_clone_block(r.get()));
        const PathPoint n{std::cos(angle), std::sin(angle)};
        ASSERT_TRUE(path_poly_mirror_block(f.get(), PathPoint{0.5, 0.5}, n, f.get()));
        // Mirroring keeps the parameters, so both blocks can be read at the same t. The three
        // values fall on the straight segment, the ccw arc and the cw arc, with curvature 0, 1 and
        // -1 before the mirror.
        for (double t : {0.5, 1.5, 2.5}) {
            double k0 = 0, k1 = 0;
            path_poly_curvature(r.get(), t, &k0);
            path_poly_curvature(f.get(), t, &k1);
            EXPECT_NEAR(k1, -k0, 1e-12);
        }
    }
}
