// Edges read segment by segment, and the polyline readers of the engine that
// go through segment views (ray counts, intersections).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/curve/PathSegView.h"
#include "core/geometry/path/intersect/PathIntersect.h"
#include "core/geometry/path/region/PathContain.h"
#include "core/geometry/path/region/PathRegion.h"
#include "tests/core/geometry/path/PathTestHelpers.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"
#include "tests/core/geometry/path/SegViewTestHelpers.h"

using path_test::multi_block_polyline;
using path_test::PathFixture;
using region_test::chain_of;
using region_test::chain_segments;
using region_test::EdgePtr;
using region_test::Piece;
using region_test::segment_count;
using seg_view_test::same_record;

namespace {

class EdgeSegmentsTest : public PathFixture {};

using Blocks = std::vector<std::vector<PathVertex>>;

constexpr int32_t L = PATH_LINE;
constexpr int32_t A = PATH_ARC;

// A closed loop of lines and arcs round (0, 0) to (4, 3).
const std::vector<PathVertex> kLoop = {{0, 0, 0}, {4, 0, 0.4}, {4, 3, 0}, {2, 3.5, -0.3}, {0, 3, 0}, {0, 0, 0}};

// Returns a bare pointer that the caller must own: the tests put it in a PathObjPtr or hand it to
// an edge. Null for both ends is how the uncut cases are made.
PathObj* polyline(const Blocks& blocks, const PathParam* start = nullptr, const PathParam* end = nullptr)
{
    return path_set_range(multi_block_polyline(blocks), start, end);
}

std::vector<int32_t> reversed(std::vector<int32_t> v)
{
    // Reverse iterators do not convert to int32_t, so the braces pick the vector's range
    // constructor and not a list of two elements.
    return {v.rbegin(), v.rend()};
}

}  // namespace

TEST_F(EdgeSegmentsTest, EdgesReadSegmentBySegmentInTheirDirection)
{
    // The first number runs along the whole path and the second is the segment it falls in:
    // halfway along segment 0 to a quarter into segment 3. Segments 0 to 3 remain, the two outer
    // ones shortened, so the cut case expects four kinds and not five.
    const PathParam cut_start{0.5, 0};
    const PathParam cut_end{3.25, 3};
    struct Case {
        std::string name;
        // A factory and not a path, because it is called once per direction and each edge needs a
        // path of its own.
        std::function<PathObj*()> make;
        std::vector<int32_t> kinds;  // in path order
    };
    const std::vector<Case> cases = {
        {"line",
         [] {
             return path_line_new({0, 0}, {2, 1});
         },
         {L}},
        {"arc",
         [] {
             return path_arc_new_bulge({0, 0}, {2, 1}, 0.6);
         },
         {A}},
        {"corner",
         [] {
             return path_corner_new({1, 1}, {1, 0}, {0, 1});
         },
         {PATH_CORNER}},
        {"polyline", [] { return polyline({kLoop}); }, {L, A, L, A, L}},
        {"polyline cut inside its end segments", [&] { return polyline({kLoop}, &cut_start, &cut_end); }, {L, A, L, A}},
        {"polyline in blocks",
         [] {
             // The vertex at a block's end is repeated at the start of the next. The blocks hold
             // 3, 3 and 2 vertices and give 2 + 2 + 1 = 5 segments, so a seam must not add a
             // segment of no length.
             return polyline({{kLoop[0], kLoop[1], kLoop[2]}, {kLoop[2], kLoop[3], kLoop[4]}, {kLoop[4], kLoop[5]}});
         },
         {L, A, L, A, L}},
    };
    for (const Case& c : cases) {
        for (int32_t direction : {1, -1}) {
            SCOPED_TRACE(c.name + (direction > 0 ? ", forward" : ", backward"));
            EdgePtr edge(path_edge_new(nullptr, c.make(), direction));
            const PathObj* path = edge->path;
            const int32_t n = static_cast<int32_t>(c.kinds.size());
            EXPECT_EQ(path_edge_segment_count(edge.get()), n);
            std::vector<int32_t> kinds;
            int32_t calls = 0;
            // Backward reading shows only in the order of the calls and in d. The segment handed
            // over is still the piece in path order, its ends not swapped.
            path_edge_for_each_segment(edge.get(), [&](const PathObj& segment, int32_t d) {
                EXPECT_EQ(d, direction);
                kinds.push_back(segment.kind);
                if (path->kind != PATH_POLYLINE) {
                    EXPECT_EQ(&segment, path);  // the edge's own path, not a copy
                } else {
                    // The piece path_poly_segment_path makes, read in edge order.
                    const int32_t i = direction > 0 ? calls : n - 1 - calls;
                    // With five segments read backward, the first call (calls = 0) must deliver
                    // segment 4 and the last one segment 0.
                    const PathObjPtr made(path_poly_segment_path(path, i));
                    EXPECT_TRUE(same_record(&segment, made.get())) << "segment " << i;
                }
                // Raised only after the comparison, since the index above takes calls as the
                // number of segments already read.
                ++calls;
            });
            EXPECT_EQ(calls, n);
            // L, A, L, A, L is the same both ways, so for the full loops the order is settled by
            // the record comparison. The cut loop's kinds do tell it: A, L, A, L when backward.
            EXPECT_EQ(kinds, direction > 0 ? c.kinds : reversed(c.kinds));
        }
    }
}

TEST_F(EdgeSegmentsTest, NothingToReadWithoutAPath)
{
    PathEdge bare{};
    bare.direction = 1;
    PathObjPtr bodiless(path_alloc());
    bodiless->kind = PATH_POLYLINE;
    PathEdge empty_polyline{};
    // The edge only borrows the path; bodiless keeps ownership and is declared first, so it
    // outlives the edge.
    empty_polyline.path = bodiless.get();
    empty_polyline.direction = -1;
    const PathEdge* edges[] = {nullptr, &bare, &empty_polyline};
    for (const PathEdge* edge : edges) {
        EXPECT_EQ(path_edge_segment_count(edge), 0);
        int32_t calls = 0;
        path_edge_for_each_segment(edge, [&](const PathObj&, int32_t) { ++calls; });
        EXPECT_EQ(calls, 0);
    }
}

// A chain of a line, an arc and a polyline reads as one closed run of
// segments, each ending where the next begins; the same chain reversed (edges
// in the opposite order, each read backward) reads as the same segments in
// the opposite order.
TEST_F(EdgeSegmentsTest, ChainSegmentsFollowOneAnother)
{
    // From (4, 3) over the top and down the left side back to (4, 0).
    const std::vector<PathVertex> top = {{4, 3, 0}, {2, 3.5, 0.2}, {0, 3, 0}, {0, 0, -0.1}, {4, 0, 0}};
    const auto pieces = [&](bool backward) {
        std::vector<Piece> p = {
            Piece{path_line_new({4, 0}, {5, 1}), 1},
            Piece{path_arc_new_bulge({5, 1}, {4, 3}, 0.3), 1},
            Piece{polyline({top}), 1},
        };
        if (backward) {
            // Order and directions must change together. Read backward, the polyline ends at (4,
            // 3), where the arc read backward begins; turning only one of the two would break the
            // joints.
            std::reverse(p.begin(), p.end());
            for (Piece& piece : p)
                piece.direction = -1;
        }
        return p;
    };
    const region_test::ChainPtr forward = chain_of(pieces(false));
    const region_test::ChainPtr backward = chain_of(pieces(true));
    const std::vector<region_test::SegmentRead> f = chain_segments(forward.get());
    const std::vector<region_test::SegmentRead> b = chain_segments(backward.get());
    EXPECT_EQ(segment_count(forward.get()), 6);
    EXPECT_EQ(segment_count(backward.get()), 6);
    // The sizes must hold before the loop, which indexes b by positions worked out from f.
    ASSERT_EQ(f.size(), 6u);
    ASSERT_EQ(b.size(), 6u);
    // One line, one arc, then the four segments of the top polyline, whose bulges 0, 0.2, 0, -0.1
    // make line, arc, line, arc.
    const std::vector<int32_t> kinds = {L, A, L, A, L, A};
    for (std::size_t i = 0; i < f.size(); ++i) {
        SCOPED_TRACE(i);
        // Wraps from 5 to 0, so the last segment is also held to end at (4, 0), where the first
        // begins.
        const std::size_t next = (i + 1) % f.size();
        EXPECT_POINT_NEAR(f[i].end, f[next].start, 1e-12);
        EXPECT_POINT_NEAR(b[i].end, b[next].start, 1e-12);
        const region_test::SegmentRead& twin = b[f.size() - 1 - i];
        EXPECT_EQ(f[i].kind, kinds[i]);
        EXPECT_EQ(twin.kind, f[i].kind);
        EXPECT_EQ(f[i].direction, 1);
        EXPECT_EQ(twin.direction, -1);
        // No tolerance here: both readings come from the same geometry with the ends swapped. The
        // joints above compare different segments, so they are left room for rounding.
        EXPECT_POINT_NEAR(twin.start, f[i].end, 0.0);
        EXPECT_POINT_NEAR(twin.end, f[i].start, 0.0);
    }
}

// --- per-segment readers of the engine on views ---------------------------------------------

namespace {

// Ray counts of a polyline as they were taken before views: one allocated
// piece per segment.
int32_t allocated_pieces_ray_count(const PathObj* path, const PathPoint& p, bool on_boundary, const double* dir)
{
    const int32_t segments = path_vertex_count(path) - 1;
    int32_t count = 0;
    for (int32_t i = 0; i < segments; ++i) {
        PathObjPtr seg(path_poly_segment_path(path, i));
        if (!seg)
            break;
        const int32_t k = dir ? path_path_ray_count_dir(seg.get(), p, dir[0], dir[1], on_boundary)
                              : path_path_ray_count(seg.get(), p, on_boundary);
        // A negative result is a verdict and not a count, as for the point on a side, which
        // expects -1. Added to the sum it would just lower it, so it ends the count at once.
        if (k < 0)
            return k;
        count += k;
    }
    return count;
}

}  // namespace

TEST_F(EdgeSegmentsTest, PolylineRayCountsAreTheSumsOverTheirSegments)
{
    const PathParam cut_start{0.5, 0};
    const PathParam cut_end{3.25, 3};
    const PathObjPtr loop(polyline({kLoop}));
    const PathObjPtr cut(polyline({kLoop}, &cut_start, &cut_end));
    struct Case {
        const char* name;
        const PathObj* path;
        PathPoint point;
        int32_t whole_ray;  // the expected count along +x with on_boundary set
    };
    // On the closed loop an inside point counts odd and an outside one even. The right arc bulges
    // by 0.4 * 1.5 = 0.6, to x = 4.6, so (4.3, 1.5) is still inside. The ray at y = 3 meets (0, 3)
    // and (4, 3), ends shared by two segments, and must still come out even.
    const Case cases[] = {
        {"inside the loop", loop.get(), {2.0, 1.5}, 1},
        {"inside the bulge on the right", loop.get(), {4.3, 1.5}, 1},
        {"above the dent at the top", loop.get(), {1.0, 3.1}, 2},
        {"left of the loop", loop.get(), {-1.0, 1.5}, 2},
        {"on a side", loop.get(), {0.0, 1.0}, -1},
        {"level with two vertices", loop.get(), {-1.0, 3.0}, 2},
        {"cut loop, inside", cut.get(), {2.0, 1.5}, 1},
        {"cut loop, below its start", cut.get(), {1.0, -0.5}, 0},
    };
    const double dirs[][2] = {{1.0, 0.0}, {0.0, 1.0}, {-0.6, 0.8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fixed numbers are needed beside the sums below, which use the same ray counters on
        // single segments and could share a mistake with them.
        EXPECT_EQ(path_path_ray_count(c.path, c.point, true), c.whole_ray);
        for (bool on_boundary : {true, false}) {
            EXPECT_EQ(path_path_ray_count(c.path, c.point, on_boundary),
                      allocated_pieces_ray_count(c.path, c.point, on_boundary, nullptr));
            for (const auto& d : dirs)
                EXPECT_EQ(path_path_ray_count_dir(c.path, c.point, d[0], d[1], on_boundary),
                          allocated_pieces_ray_count(c.path, c.point, on_boundary, d));
        }
    }
}

// Intersections take views as they take owned paths: the same hits, bit for bit.
TEST_F(EdgeSegmentsTest, ViewsMeetOtherPathsAsTheirOwnedCopies)
{
    const PathParam cut_start{0.5, 0};
    // Three quarters into segment 4, so all five segments remain for the loop below, the first and
    // last of them shortened.
    const PathParam cut_end{4.75, 4};
    const PathObjPtr loop(polyline({kLoop}, &cut_start, &cut_end));
    const PathObjPtr across(path_line_new({-1.0, 0.2}, {5.0, 3.4}));
    const PathObjPtr circle(path_circle_new({2.0, 1.5}, 2.2));
    for (int32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        PathSegView view;
        ASSERT_TRUE(view.assign(loop.get(), i));
        const PathObjPtr owned(path_poly_segment_path(loop.get(), i));
        for (const PathObj* other : {across.get(), circle.get()}) {
            // New lists for each pairing, so that hits of an earlier one cannot mix in.
            path_test::HitListOwner from_view;
            path_test::HitListOwner from_owned;
            const int32_t n = path_intersect(view.path(), other, from_view.list);
            ASSERT_EQ(n, path_intersect(owned.get(), other, from_owned.list));
            PathNode* a = path_list_first(from_view.list);
            PathNode* b = path_list_first(from_owned.list);
            for (; a && b; a = a->next, b = b->next) {
                const auto* x = static_cast<const PathHit*>(a->data);
                const auto* y = static_cast<const PathHit*>(b->data);
                // Comparing bits is stricter than ==, which takes 0.0 and -0.0 as equal.
                EXPECT_EQ(std::bit_cast<uint64_t>(x->p1.t), std::bit_cast<uint64_t>(y->p1.t));
                EXPECT_EQ(std::bit_cast<uint64_t>(x->p2.t), std::bit_cast<uint64_t>(y->p2.t));
                EXPECT_EQ(std::bit_cast<uint64_t>(x->point.x), std::bit_cast<uint64_t>(y->point.x));
                EXPECT_EQ(std::bit_cast<uint64_t>(x->point.y), std::bit_cast<uint64_t>(y->point.y));
                EXPECT_EQ(x->order, y->order);
                EXPECT_EQ(x->near_tangent, y->near_tangent);
            }
            // The walk stops at the end of the shorter list, so the two are equal only when both
            // have run out.
            EXPECT_EQ(a, b);
        }
    }
}
