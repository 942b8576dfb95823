// Polyline and spline body routines: block walks, range copies, appends,
// spline bodies and knots, homogeneous arrays, parameter ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathMatrix.h"
#include "core/geometry/path/curve/PathPolyBlock.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/base/PathVector.h"
#include "tests/core/geometry/path/PathTestHelpers.h"

using namespace path_test;

namespace {

class PathPolySplineTest : public PathFixture {};

// Neighbouring blocks repeat their joint vertex, so ten stored vertices are eight on the path. The
// seven segments take parameters 0 to 7, and the blocks start at 0, 2 and 4. The bulge 1.0 is a
// ccw half circle about (0, 6).
std::vector<std::vector<PathVertex>> three_blocks()
{
    return {
        {{0, 0, 0}, {4, 0, 0.4}, {6, 2, 0}},
        {{6, 2, 0}, {6, 6, -0.3}, {3, 8, 0}},
        {{3, 8, 0}, {0, 8, 1.0}, {0, 4, 0}, {-2, 3, 0}},
    };
}

void expect_knots(const PathSplineBody* b, const std::vector<double>& want)
{
    // There are count + order knots. The size is asserted before the loop so that a wrong body is
    // not read past its knots. The ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(static_cast<std::size_t>(b->count + b->order), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(b->knots[i], want[i]) << i;
}

}  // namespace

TEST_F(PathPolySplineTest, BoxOfThreeBlocksIsTheUnionOfTheirBoxes)
{
    PathObjPtr p(multi_block_polyline(three_blocks()));
    const PathPolyBody* body = path_poly_body_of(p.get());
    PathBox box{};
    ASSERT_TRUE(path_poly_box(body, 0.0, 7.0, &box));
    PathBox u{};
    bool first = true;
    int32_t offset = 0;
    // The body is itself the first block, and its list holds only the further ones. A walk over
    // the polyline must therefore begin with the body and then follow the list.
    std::vector<const PathVertexBlock*> blocks = {body};
    for (PathNode* n = path_list_first(body->more); n; n = path_node_next(n))
        blocks.push_back(static_cast<const PathVertexBlock*>(path_node_data(n)));
    for (const PathVertexBlock* b : blocks) {
        PathBox one{};
        // The same path range goes to each block, and the offset alone places it.
        ASSERT_TRUE(path_poly_box_range(b, 0.0, 7.0, offset, &one));
        // The first box is taken over whole. Merging it into the zeroed u would pull the origin
        // into the union even for a path that does not go near it.
        if (first)
            u = one;
        else
            path_box_merge(&u, one);
        first = false;
        // A block advances the parameter by its segments, not its vertices, because its last
        // vertex is the next block's first. The offsets come out as 0, 2 and 4.
        offset += b->count - 1;
    }
    EXPECT_EQ(box.xmin, u.xmin);
    EXPECT_EQ(box.ymin, u.ymin);
    EXPECT_EQ(box.xmax, u.xmax);
    EXPECT_EQ(box.ymax, u.ymax);
    // The half circle of the last block bulges out to the left of x = 0.
    EXPECT_NEAR(box.xmin, -2.0, 1e-12);
    EXPECT_NEAR(box.ymax, 8.0, 1e-12);
    // The bulge 0.4 is just under tan(pi/8), about 0.414, so the arc into (6, 2) turns slightly
    // less than a quarter and does not swing past x = 6.
    EXPECT_NEAR(box.xmax, 6.0 + 0.0, 1e-12);
    // A range inside the second block only.
    ASSERT_TRUE(path_poly_box(body, 2.5, 3.0, &box));
    EXPECT_GE(box.ymin, 2.0);
    EXPECT_LE(box.ymax, 8.0 + 1e-12);
    EXPECT_FALSE(path_poly_box(nullptr, 0.0, 1.0, &box));
}

TEST_F(PathPolySplineTest, RangeCopies)
{
    PathObjPtr p(multi_block_polyline(three_blocks()));
    const PathPolyBody* body = path_poly_body_of(p.get());

    // Inside the second block: the main block is empty, one further block holds it.
    PathPolyBody* inner = path_poly_range_copy(body, 2.25, 3.5);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->count, 0);
    ASSERT_NE(inner->more, nullptr);
    ASSERT_EQ(inner->more->count, 1);
    const auto* part = static_cast<const PathVertexBlock*>(path_list_first_data(inner->more));
    EXPECT_EQ(part->count, 3);
    EXPECT_EQ(poly_body_vertex_count(inner), 3);
    PathPoint a{}, b{};
    // A null tangent pointer asks for the position only. The copy starts again at parameter 0
    // although its main block is empty, so evaluation has to step over that block without counting
    // anything for it.
    ASSERT_TRUE(poly_body_tangent(inner, 0.0, &a, nullptr));
    ASSERT_TRUE(path_point_at_param(p.get(), PathParam{2.25, 2}, &b));
    EXPECT_NEAR(dist(a, b), 0.0, 1e-12);
    ASSERT_TRUE(poly_body_tangent(inner, 2.0, &a, nullptr));
    ASSERT_TRUE(path_point_at_param(p.get(), PathParam{3.5, 3}, &b));
    EXPECT_NEAR(dist(a, b), 0.0, 1e-12);
    poly_body_free(inner);

    // Across all three blocks: the same curve from 0.5 to 6.5.
    PathPolyBody* across = path_poly_range_copy(body, 0.5, 6.5);
    ASSERT_NE(across, nullptr);
    EXPECT_EQ(across->count, 3);
    ASSERT_NE(across->more, nullptr);
    EXPECT_EQ(across->more->count, 2);
    // The blocks hold 3, 3 and 4 vertices, and the two joints are counted once: 10 - 2 = 8.
    EXPECT_EQ(poly_body_vertex_count(across), 8);
    // Each whole inner segment is copied as it was: vertex parameters line up
    // from the first whole vertex on.
    for (double t = 1.0; t <= 6.0; t += 0.25) {
        ASSERT_TRUE(poly_body_tangent(across, t, &a, nullptr));
        ASSERT_TRUE(path_point_at_param(p.get(), PathParam{t, 0}, &b));
        EXPECT_NEAR(dist(a, b), 0.0, 1e-9) << t;
    }
    EXPECT_NEAR(poly_body_length(across, 0.0, 7.0),
                path_length_between(p.get(), nullptr, nullptr) - poly_body_length(body, 0.0, 0.5) -
                    poly_body_length(body, 6.5, 7.0),
                1e-9);
    poly_body_free(across);

    EXPECT_EQ(path_poly_range_copy(body, 8.0, 9.0), nullptr);
    EXPECT_EQ(path_poly_range_copy(nullptr, 0.0, 1.0), nullptr);
}

TEST_F(PathPolySplineTest, BodiesAndAppends)
{
    EXPECT_EQ(path_poly_body_new(0, 0), nullptr);
    EXPECT_EQ(path_poly_body_new(3, 4), nullptr);
    const PathPoint pts[] = {{0, 0}, {2, 0}, {2, 2}};
    PathPolyBody* body = path_poly_body_from_points(pts, 3);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->count, 3);
    EXPECT_EQ(body->capacity, 3);
    EXPECT_EQ(body->vertices[1].bulge, 0.0);
    poly_body_free(body);
    EXPECT_EQ(path_poly_body_from_points(pts, 0), nullptr);

    // Appends go to the block with the last vertex.
    PathObjPtr p(multi_block_polyline({{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {2, 0, 0}}}));
    ASSERT_EQ(path_append_point(p.get(), PathPoint{3, 1}), p.get());
    // This points at the tail block itself, not at its vertices. An append may move the vertex
    // array, but the checks below can keep reading the count through this pointer.
    const auto* last = static_cast<const PathVertexBlock*>(path_poly_body_of(p.get())->more->tail->data);
    EXPECT_EQ(last->count, 3);
    EXPECT_EQ(path_poly_body_of(p.get())->count, 2);
    // The three arc appends add one vertex apiece, taking the tail block from 3 to 6. Each starts
    // from the vertex the one before it left, so their order matters.
    ASSERT_EQ(path_append_tangent_arc(p.get(), PathPoint{4, 3}), p.get());
    ASSERT_EQ(path_append_three_point(p.get(), PathPoint{3, 4}, PathPoint{2, 3}), p.get());
    ASSERT_EQ(path_append_arc_tangent(p.get(), PathPoint{0, -1}, PathPoint{2, 1}), p.get());
    EXPECT_EQ(last->count, 6);
    ASSERT_EQ(path_drop_last_vertex(p.get()), p.get());
    EXPECT_EQ(last->count, 5);
    PathBox box{0, 0, 0, 0};
    // After the drop, the last segment is the arc from (4, 3) over (3, 4) to (2, 3), a half circle
    // about (3, 3). Its top at y = 4 is above both ends, so adding only the end point would miss
    // it.
    ASSERT_TRUE(path_poly_box_add_last(p.get(), &box));
    EXPECT_GE(box.ymax, 4.0 - 1e-9);
    // The start is the first vertex of the main block, whereas the appends above worked on the
    // tail block.
    ASSERT_TRUE(path_poly_set_start(p.get(), PathPoint{-1, -1}));
    EXPECT_EQ(path_poly_body_of(p.get())->vertices[0].x, -1.0);

    // A line has no vertex blocks. The polyline calls report that with null or false.
    PathObjPtr line(path_line_new(PathPoint{0, 0}, PathPoint{1, 0}));
    EXPECT_EQ(path_append_point(line.get(), PathPoint{2, 2}), nullptr);
    EXPECT_FALSE(path_poly_set_start(line.get(), PathPoint{2, 2}));
    EXPECT_FALSE(path_poly_box_add_last(line.get(), &box));
}

TEST_F(PathPolySplineTest, BlockTransformsReachEveryBlock)
{
    PathObjPtr p(multi_block_polyline(three_blocks()));
    PathPolyBody* body = path_poly_body_of(p.get());
    path_poly_translate(body, PathPoint{1, 1});
    // Mirrored in the x axis.
    path_poly_mirror(body, PathPoint{0, 0}, PathPoint{0, 1});
    const auto* last = static_cast<const PathVertexBlock*>(body->more->tail->data);
    EXPECT_EQ(last->vertices[3].x, -1.0);
    EXPECT_EQ(last->vertices[3].y, -4.0);
    EXPECT_EQ(last->vertices[1].bulge, -1.0);
    EXPECT_EQ(body->vertices[1].bulge, -0.4);
    path_poly_scale(body, PathPoint{0, 0}, 2.0);
    EXPECT_EQ(last->vertices[3].x, -2.0);
    EXPECT_EQ(last->vertices[3].y, -8.0);
    // Cosine 0 and sine 1 take (x, y) to (-y, x), so (-2, -8) becomes (8, -2). Neither this nor
    // the scaling changes an arc's angle or sense, so the bulge stays at -1.
    path_poly_rotate(body, PathPoint{0, 0}, 0.0, 1.0);
    EXPECT_NEAR(last->vertices[3].x, 8.0, 1e-12);
    EXPECT_NEAR(last->vertices[3].y, -2.0, 1e-12);
    EXPECT_EQ(last->vertices[1].bulge, -1.0);
    const PathMatrix m{1, 0, 5, 0, 1, 0};
    path_poly_transform(body, m);
    EXPECT_NEAR(last->vertices[3].x, 13.0, 1e-12);
}

TEST_F(PathPolySplineTest, PolylineFlattenWritesSharedVertexOnce)
{
    PathObjPtr multi(multi_block_polyline(three_blocks()));
    // The same path with its joints merged into one block serves as the reference. A joint written
    // twice by the multi-block walk would show as a higher count and shift the later points.
    PathObjPtr single(single_block_polyline(three_blocks()));
    std::vector<PathPoint> a(2000), b(2000);
    std::vector<PathParam> pa(2000), pb(2000);
    int32_t na = 0, nb = 0;
    double stop = 0.0;
    ASSERT_TRUE(
        path_poly_flatten(path_poly_body_of(multi.get()), 0.0, 7.0, 0.01, true, a.data(), pa.data(), 2000, &na, &stop));
    // The stop value reports how far the flattening got. Reaching 7 shows that the 2000 places
    // were enough for the whole range.
    EXPECT_EQ(stop, 7.0);
    ASSERT_TRUE(path_poly_flatten(path_poly_body_of(single.get()), 0.0, 7.0, 0.01, true, b.data(), pb.data(), 2000, &nb,
                                  &stop));
    ASSERT_EQ(na, nb);
    for (int32_t i = 0; i < na; ++i) {
        EXPECT_NEAR(dist(a[i], b[i]), 0.0, 1e-12) << i;
        EXPECT_EQ(pa[i].t, pb[i].t) << i;
        EXPECT_EQ(pa[i].span, pb[i].span) << i;
    }
    // Backward over the block joints.
    na = nb = 0;
    // Going from 6.5 down to 1.5 crosses the joints at 4 and 2 from the far side, so the blocks
    // are entered at their last vertex. The parameters must still begin and end exactly on the
    // requested values.
    ASSERT_TRUE(path_poly_flatten(path_poly_body_of(multi.get()), 6.5, 1.5, 0.01, false, a.data(), pa.data(), 2000, &na,
                                  &stop));
    ASSERT_TRUE(path_poly_flatten(path_poly_body_of(single.get()), 6.5, 1.5, 0.01, false, b.data(), pb.data(), 2000,
                                  &nb, &stop));
    ASSERT_EQ(na, nb);
    EXPECT_EQ(stop, 1.5);
    for (int32_t i = 0; i < na; ++i)
        EXPECT_EQ(pa[i].t, pb[i].t) << i;
    EXPECT_EQ(pa[0].t, 6.5);
    EXPECT_EQ(pa[na - 1].t, 1.5);
}

TEST_F(PathPolySplineTest, PolylineToSpline)
{
    PathObjPtr p(multi_block_polyline(three_blocks()));
    PathSplineBody* s = path_poly_to_spline(path_poly_body_of(p.get()));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->order, 3);
    // 8 vertices, the half circle split in two: n = 9, 2n - 1 points.
    EXPECT_EQ(s->count, 17);
    spline_body_free(s);
    PathObjPtr one(path_poly_new(PathPoint{1, 1}));
    EXPECT_EQ(path_poly_to_spline(path_poly_body_of(one.get())), nullptr);
}

TEST_F(PathPolySplineTest, SplineBodiesAndKnots)
{
    // The arguments are the point count and then the order. Fewer points than the order can't form
    // a span, and order 0 is no spline.
    EXPECT_EQ(path_spline_body_new(2, 3), nullptr);
    EXPECT_EQ(path_spline_body_new(3, 0), nullptr);
    PathSplineBody* b = path_spline_body_new(4, 3);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->mark_count, -1);
    EXPECT_EQ(b->marks, nullptr);
    EXPECT_EQ(b->offset, 0.0);
    // With order 3 the usable range runs from knot 2 to knot 4. The uniform knots start at -2 so
    // that this range is 0 to 2, the same as for the clamped knots below.
    path_spline_knots_uniform(b);
    expect_knots(b, {-2, -1, 0, 1, 2, 3, 4});
    path_spline_knots_clamped(b);
    expect_knots(b, {0, 0, 0, 1, 2, 2, 2});
    const double given[] = {0, 0, 0, 0.3, 1, 1, 1};
    path_spline_set_knots(given, b);
    expect_knots(b, {0, 0, 0, 0.3, 1, 1, 1});
    path_spline_set_knots(nullptr, b);
    expect_knots(b, {-2, -1, 0, 1, 2, 3, 4});

    const PathPoint pts[] = {{0, 0}, {1, 2}, {3, 2}, {4e-6, 0}};
    // Points are stored as x, y, weight triples. Entry 3 is therefore the x of point 1, entry 5
    // its weight, and entry 9 the x of the last point. The last point is 4e-6 from the first,
    // which still counts as closed.
    path_spline_set_points(pts, b);
    EXPECT_EQ(b->control[3], 1.0);
    EXPECT_EQ(b->control[5], 1.0);
    EXPECT_TRUE(path_spline_is_closed(b));
    b->control[9] = 1.0;
    EXPECT_FALSE(path_spline_is_closed(b));

    double t = 0.29999;
    // The last argument names the span, so only knots 2 and 3 are candidates. With the given knots
    // these are 0 and 0.3: 0.29999 is within 1e-3 of the upper one and 0.0004 of the lower one,
    // while 0.5 is near neither and stays.
    path_spline_snap_knot(b, 1e-3, &t, 2);  // uniform knots 0 and 1 there: too far from both
    EXPECT_EQ(t, 0.29999);
    path_spline_set_knots(given, b);
    t = 0.29999;
    path_spline_snap_knot(b, 1e-3, &t, 2);
    EXPECT_EQ(t, 0.3);
    t = 0.0004;
    path_spline_snap_knot(b, 1e-3, &t, 2);
    EXPECT_EQ(t, 0.0);
    t = 0.5;
    path_spline_snap_knot(b, 1e-3, &t, 2);
    EXPECT_EQ(t, 0.5);
    spline_body_free(b);
}

TEST_F(PathPolySplineTest, SplineRangeCopy)
{
    const PathPoint pts[] = {{0, 0}, {2, 3}, {5, 1}, {8, 4}, {10, 0}, {12, 2}};
    PathObjPtr s(path_spline_through(pts, 6));
    const PathSplineBody* body = path_spline_body_of(s.get());
    const PathParam same{s->start.t + 1.0, 0};
    // A range with no length yields no curve, and an end beyond the knots is refused rather than
    // clamped.
    EXPECT_EQ(path_spline_range_copy(body, &same, &same), nullptr);
    const PathParam outside{s->end.t + 5.0, 0};
    EXPECT_EQ(path_spline_range_copy(body, nullptr, &outside), nullptr);

    // With a wrong span hint the copy still finds its spans.
    const double t0 = s->start.t + 0.2 * (s->end.t - s->start.t);
    const double t1 = s->start.t + 0.9 * (s->end.t - s->start.t);
    const PathParam a{t0, 0}, b{t1, 99};
    PathSplineBody* cut = path_spline_range_copy(body, &a, &b);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->order, 4);
    // The first order knots are all t0, and the knot at index count is t1. The copy keeps the
    // source's parameter values, which lets the loop evaluate both curves at the same t.
    EXPECT_EQ(cut->knots[0], t0);
    EXPECT_EQ(cut->knots[3], t0);
    EXPECT_EQ(cut->knots[cut->count], t1);
    for (int i = 0; i <= 10; ++i) {
        // Both calls take the parameter by address, and the two bodies number their spans
        // differently, so each gets its own copy.
        PathParam x{t0 + (t1 - t0) * i / 10, 0}, y = x;
        PathPoint p{}, q{};
        ASSERT_TRUE(spline_body_tangent(body, &x, &p, nullptr));
        ASSERT_TRUE(spline_body_tangent(cut, &y, &q, nullptr));
        EXPECT_NEAR(dist(p, q), 0.0, 1e-9) << i;
    }
    spline_body_free(cut);

    // An end on a knot drops the span that starts there.
    const PathParam k{body->knots[5], 5};
    PathSplineBody* upto = path_spline_range_copy(body, nullptr, &k);
    ASSERT_NE(upto, nullptr);
    // The range covers the two spans between knots 3 and 5. An order 4 spline needs three points
    // more than it has spans: 2 + 3 = 5. Going by the hint of span 5 would add a span of no
    // length.
    EXPECT_EQ(upto->count, 5 + 4 - 3 - 1);
    spline_body_free(upto);
}

TEST_F(PathPolySplineTest, SplineFromPointsAndEllipseParams)
{
    const PathPoint pts[] = {{0, 0}, {3, 4}, {6, 0}};
    PathObjPtr s(path_spline_from_points(pts, 3, nullptr));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, PATH_SPLINE);
    // The length is that of the two straight legs, 5 + 5, so the spline follows its control points
    // as an order 2 curve. That is also why three points go with five knots below.
    EXPECT_NEAR(path_length(s.get()), 10.0, 1e-9);
    EXPECT_EQ(s->box.xmax, 6.0);
    EXPECT_EQ(s->box.ymax, 4.0);
    const double knots[] = {0, 0, 1, 3, 3};
    PathObjPtr g(path_spline_from_points(pts, 3, knots));
    EXPECT_EQ(g->start.t, 0.0);
    EXPECT_EQ(g->end.t, 3.0);
    PathPoint q{};
    // Parameter 2 is halfway through the span from 1 to 3, and so halfway from (3, 4) to (6, 0).
    ASSERT_TRUE(path_point_at_param(g.get(), PathParam{2.0, 2}, &q));
    EXPECT_NEAR(q.x, 4.5, 1e-12);
    EXPECT_EQ(path_spline_from_points(pts, 1, nullptr), nullptr);

    PathObjPtr e(path_ellipse_new(PathPoint{1, 2}, 3.0, 1.0, 0.0));
    PathPoint c{};
    // The angle starts at 1 because the expected result is 0, so a call that did not write it
    // would be caught.
    double a = 0.0, b = 0.0, r = 1.0;
    ASSERT_TRUE(path_ellipse_params(path_spline_body_of(e.get()), &c, &a, &b, &r));
    EXPECT_NEAR(c.x, 1.0, 1e-9);
    EXPECT_NEAR(a, 3.0, 1e-9);
    EXPECT_NEAR(b, 1.0, 1e-9);
    EXPECT_NEAR(r, 0.0, 1e-9);
    EXPECT_FALSE(path_ellipse_params(path_spline_body_of(s.get()), &c, &a, &b, &r));
}

TEST_F(PathPolySplineTest, HomogeneousArrays)
{
    const PathPoint pts[] = {{1, 2}, {3, 4}};
    double h[6];
    path_points_to_h(pts, 2, h);
    EXPECT_EQ(h[2], 1.0);
    // A weighted point is stored multiplied by its weight, so (3, 4) with weight 2 is held as (6,
    // 8, 2).
    h[3] *= 2;
    h[4] *= 2;
    h[5] = 2;  // (3, 4) with weight 2
    double out[6];
    // A shift has to be multiplied by the weight before it is subtracted: 6 - 2 * 1 = 4 and 8 - 2
    // * 1 = 6. Dividing by the unchanged weight gives (2, 3), the point moved by (1, 1).
    path_hpoints_sub(h, 2, PathPoint{1, 1}, out);
    EXPECT_EQ(out[3], 4.0);
    EXPECT_EQ(out[4], 6.0);
    EXPECT_EQ(out[5], 2.0);
    path_hpoints_rotate(h, 2, PathPoint{1, 2}, 0.0, 1.0, out);
    EXPECT_NEAR(out[0], 1.0, 1e-15);
    EXPECT_NEAR(out[1], 2.0, 1e-15);
    EXPECT_NEAR(out[3] / out[5], -1.0, 1e-12);  // (3, 4) about (1, 2) by 90 degrees: (-1, 4)
    EXPECT_NEAR(out[4] / out[5], 4.0, 1e-12);
    const PathMatrix m{2, 0, 1, 0, 1, 0};
    path_hpoints_map(h, 2, m, out);
    EXPECT_NEAR(out[3] / out[5], 7.0, 1e-12);
    // The mapping can also be an ordinary function, here swapping x and y. The weight must come
    // through unchanged, as the last check shows.
    path_hpoints_map(
        h, 2,
        [](const PathPoint& in, PathPoint* o, void*) {
            *o = PathPoint{in.y, in.x};
        },
        nullptr, out);
    EXPECT_NEAR(out[3] / out[5], 4.0, 1e-12);
    EXPECT_NEAR(out[4] / out[5], 3.0, 1e-12);
    EXPECT_EQ(out[5], 2.0);
}

TEST_F(PathPolySplineTest, ParameterRanges)
{
    const PathPoint pts[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    PathObjPtr p(path_poly_from_points(pts, 4));
    const PathParam s2{2, 2}, e1{1, 1};
    // A start after the end is refused as a whole: neither parameter is changed, so the path still
    // runs from 0 to 3.
    EXPECT_EQ(path_set_range(p.get(), &s2, &e1), nullptr);
    EXPECT_EQ(p->start.t, 0.0);
    EXPECT_EQ(p->end.t, 3.0);
    const PathParam s05{0.5, 0}, e15{1.5, 1};
    // The cached box must follow the range. From (2, 0) round the corner to (4, 2) it starts at x
    // = 2 and reaches only y = 2, though the stored vertices go further.
    ASSERT_EQ(path_set_range(p.get(), &s05, &e15), p.get());
    EXPECT_EQ(p->box.xmin, 2.0);
    EXPECT_EQ(p->box.ymax, 2.0);
    // Only t is given, so the span has to be worked out: 2.7 lies in segment 2. That segment runs
    // along y = 4, which raises the box again.
    ASSERT_EQ(path_set_end_t(p.get(), 2.7), p.get());
    EXPECT_EQ(p->end.span, 2);
    EXPECT_EQ(p->box.ymax, 4.0);
    ASSERT_EQ(path_set_start(p.get(), PathParam{0.0, 0}), p.get());
    EXPECT_EQ(p->box.xmin, 0.0);

    PathParam t{2.7, 0};
    EXPECT_EQ(path_param_normalise_span(p.get(), &t), 2);
    PathObjPtr line(path_line_new(PathPoint{0, 0}, PathPoint{1, 0}));
    // A line has one fixed span, so the result is 1 whatever t holds. The corner below gives 0 in
    // the same way.
    EXPECT_EQ(path_param_normalise_span(line.get(), &t), 1);
    PathObjPtr e(path_ellipse_new(PathPoint{0, 0}, 3.0, 1.0, 0.0));
    t = PathParam{1.2, 0};
    EXPECT_EQ(path_param_normalise_span(e.get(), &t), 6);
    t = PathParam{9.0, 4};
    EXPECT_EQ(path_param_normalise_span(e.get(), &t), 4);  // outside the knots: kept
    PathObjPtr c(path_corner_new(PathPoint{0, 0}, PathPoint{1, 0}, PathPoint{0, 1}));
    EXPECT_EQ(path_param_normalise_span(c.get(), &t), 0);
    // The conversion cuts towards zero: -3.9 gives -3, where flooring would give -4.
    t = PathParam{-3.9, 0};
    EXPECT_EQ(path_param_span_from_t(&t), -3);
    ASSERT_EQ(path_set_end(line.get(), PathParam{0.5, 1}), line.get());
    EXPECT_EQ(line->box.xmax, 0.5);
}
