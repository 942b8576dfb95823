// Intersections of bulge segments and polyline blocks, the body walks over
// several blocks, and the box-pruned pair scan.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "tests/core/geometry/path/PathTestHelpers.h"
#include "core/geometry/path/intersect/PathIntersect.h"
#include "core/geometry/path/intersect/PathPolyIntersect.h"
#include "core/geometry/path/curve/PathSegment.h"
#include "core/geometry/path/intersect/PathPolySplineIntersect.h"

namespace {

using path_test::kPi;
using ListOwner = path_test::HitListOwner;

class PolyIntersectTest : public path_test::PathFixture {};

const double kQuarterBulge = std::tan(kPi / 8);

PathSegment seg(double x0, double y0, double b, double x1, double y1)
{
    return PathSegment{{x0, y0}, b, {x1, y1}};
}

PathSegment quarter()
{
    return seg(1, 0, kQuarterBulge, 0, 1);
}

// The block only points into the vector's storage, so the vector must outlive the block and must
// not grow while the block is in use. Both size fields get the number of vertices, and a block of
// n vertices has n - 1 segments.
PathVertexBlock block_of(std::vector<PathVertex>& v)
{
    return PathVertexBlock{v.data(), static_cast<int32_t>(v.size()), static_cast<int32_t>(v.size())};
}

}  // namespace

// --- segments -------------------------------------------------------------------------------

TEST_F(PolyIntersectTest, QuarterCircleAgainstTheDiagonal)
{
    // Two slots are enough for a pair of segments, since two different lines or circles meet in at
    // most two points, and a shared stretch is described by its two ends.
    double ta[2], tb[2];
    PathPoint x[2];
    int32_t o[2];
    const double r2 = std::sqrt(0.5);
    ASSERT_EQ(path_seg_intersect(quarter(), seg(0, 0, 0, 2, 2), ta, tb, x, o), 1);
    EXPECT_NEAR(x[0].x, r2, 1e-12);
    EXPECT_NEAR(x[0].y, r2, 1e-12);
    EXPECT_NEAR(ta[0], 0.5, 1e-12);
    // The crossing is at (0.7071, 0.7071) and the diagonal runs to (2, 2), so its parameter is
    // 0.7071 / 2 = 0.3536.
    EXPECT_NEAR(tb[0], 0.3536, 1e-4);
    EXPECT_NEAR(tb[0], r2 / 2, 1e-12);
    EXPECT_EQ(o[0], 1);
    // Swapped arguments swap the parameters.
    ASSERT_EQ(path_seg_intersect(seg(0, 0, 0, 2, 2), quarter(), ta, tb, x, o), 1);
    EXPECT_NEAR(ta[0], r2 / 2, 1e-12);
    EXPECT_NEAR(tb[0], 0.5, 1e-12);
    // Reversed arc: t becomes 1 - t.
    PathSegment rev{};
    // Both inputs are turned round here. The crossing is in the middle of the arc, so its
    // parameter stays 1 - 0.5 = 0.5, while the diagonal's becomes 1 - 0.3536 = 0.6464.
    path_seg_reverse(quarter(), &rev);
    ASSERT_EQ(path_seg_intersect(rev, seg(2, 2, 0, 0, 0), ta, tb, x, o), 1);
    EXPECT_NEAR(ta[0], 0.5, 1e-12);
    EXPECT_NEAR(tb[0], 1 - r2 / 2, 1e-12);
}

TEST_F(PolyIntersectTest, TiedChordsParametriseTheArc)
{
    // (0, 0.5)-(2, 0.5) against the quarter circle: the chords tie in L1
    // length (2 each), the arc is the parametrised one; the circle's other
    // point (-0.866, 0.5) lies outside the arc and is dropped.
    double ta[2], tb[2];
    PathPoint x[2];
    int32_t o[2];
    ASSERT_EQ(path_seg_intersect(seg(0, 0.5, 0, 2, 0.5), quarter(), ta, tb, x, o), 1);
    EXPECT_NEAR(x[0].x, 0.8660, 1e-4);
    EXPECT_NEAR(x[0].y, 0.5, 1e-12);
    // The point lies at 30 degrees, a third of the way round the 90 degree arc, yet the parameter
    // is 0.3411 and not 0.3333. An arc parameter is therefore not proportional to the angle; the
    // line's parameter is plain proportion, 0.8660 / 2 = 0.4330.
    EXPECT_NEAR(tb[0], 0.3411, 1e-4);
    EXPECT_NEAR(ta[0], 0.4330, 1e-4);
    PathPoint on{};
    // Putting tb back into the arc shows that the parameter belongs to the arc as the second
    // argument, whichever of the two segments the routine solves along.
    path_seg_eval(quarter(), tb[0], &on, nullptr);
    EXPECT_NEAR(on.x, x[0].x, 1e-12);
}

TEST_F(PolyIntersectTest, SegmentPairTable)
{
    // The expected n is the number of crossings, or -1 when both segments lie on one line or
    // circle. The -1 does not promise a shared stretch: the two quarters in "same circle" have
    // only the point (0, 1) in common. Carriers that cross outside a segment give 0, and so do two
    // equal segments of no length.
    struct Case {
        const char* name;
        PathSegment a, b;
        int32_t n;
    };
    const Case cases[] = {
        {"crossing chords", seg(0, 0, 0, 2, 2), seg(0, 2, 0, 2, 0), 1},
        {"apart", seg(0, 0, 0, 1, 0), seg(0, 1, 0, 1, 1), 0},
        {"carriers cross outside", seg(0, 0, 0, 1, 0), seg(3, -1, 0, 3, 1), 0},
        {"half circle and chord line", seg(-1, 0, 1, 1, 0), seg(-2, -0.5, 0, 2, -0.5), 2},
        {"two half circles", seg(-1, 0, 1, 1, 0), seg(0, 0, 1, 2, 0), 1},
        {"touching at an end", seg(0, 0, 0, 1, 0), seg(1, 0, kQuarterBulge, 2, 1), 1},
        {"parallel chords", seg(0, 0, 0, 2, 0), seg(0, 1, 0, 2, 1), 0},
        {"same line", seg(0, 0, 0, 2, 0), seg(1, 0, 0, 3, 0), -1},
        {"same circle", quarter(), seg(0, 1, kQuarterBulge, -1, 0), -1},
        {"concentric circles", quarter(), seg(0, 2, kQuarterBulge, -2, 0), 0},
        {"no length", seg(1, 1, 0, 1, 1), seg(1, 1, 0, 1, 1), 0},
    };
    for (const Case& c : cases) {
        double ta[2], tb[2];
        PathPoint x[2];
        int32_t o[2];
        const int32_t n = path_seg_intersect(c.a, c.b, ta, tb, x, o);
        EXPECT_EQ(n, c.n) << c.name;
        double ua[2], ub[2];
        PathPoint y[2];
        int32_t p[2];
        EXPECT_EQ(path_seg_intersect(c.b, c.a, ua, ub, y, p), c.n) << c.name << " (swapped)";
        // For a result of -1 the loop does not run, so the output arrays are read only for rows
        // that were counted. Each row must give the same point from both segments.
        for (int32_t i = 0; i < n; ++i) {
            PathPoint pa{}, pb{};
            path_seg_eval(c.a, ta[i], &pa, nullptr);
            path_seg_eval(c.b, tb[i], &pb, nullptr);
            EXPECT_NEAR(pa.x, x[i].x, 1e-9) << c.name;
            EXPECT_NEAR(pa.y, x[i].y, 1e-9) << c.name;
            EXPECT_NEAR(pb.x, x[i].x, 1e-9) << c.name;
            EXPECT_NEAR(pb.y, x[i].y, 1e-9) << c.name;
            // The order is only bounded from below, because a row may be a tangency: in "touching
            // at an end" the arc's centre is (1, 1), so the line y = 0 touches its circle at (1,
            // 0) instead of cutting it.
            EXPECT_GE(o[i], 1) << c.name;
        }
    }
}

TEST_F(PolyIntersectTest, TangentLineGivesOneRecordOfOrderTwo)
{
    // Half circle through (0, 1) and the line y = 1.
    double ts[2], tl[2];
    PathPoint x[2];
    int32_t o[2];
    const PathLineBody l{{-2, 1}, {2, 1}};
    ASSERT_EQ(path_seg_intersect_line(seg(1, 0, 1, -1, 0), l, ts, tl, x, o), 1);
    EXPECT_EQ(o[0], 2);
    // The tolerance is looser than for crossings. Near a tangency the distance between the curves
    // grows with the square of the shift along them, so an error of 1e-12 in distance can move the
    // parameter by about 1e-6.
    EXPECT_NEAR(ts[0], 0.5, 1e-6);
    EXPECT_NEAR(tl[0], 0.5, 1e-6);

    // A vertex carries the bulge of the segment that starts at it, so the half circle is segment
    // 1, between two straight pieces on the x axis.
    std::vector<PathVertex> v{{2, 0, 0}, {1, 0, 1}, {-1, 0, 0}, {-2, 0, 0}};
    PathVertexBlock b = block_of(v);
    ListOwner out;
    int32_t offset = 5;
    ASSERT_EQ(path_poly_intersect_line(&b, &offset, l, out.list), 1);
    // The call adds the block's three segments to the offset, 5 + 3 = 8, ready for a following
    // block. The arc is segment 1, so its span is 5 + 1 = 6 and its middle is at 6.5.
    EXPECT_EQ(offset, 8);
    const PathHit h = out.hits()[0];
    EXPECT_EQ(h.order, 2);
    EXPECT_NEAR(h.p1.t, 6.5, 1e-6);
    EXPECT_EQ(h.p1.span, 6);
    EXPECT_EQ(h.p2.span, 1);
    EXPECT_EQ(h.residual, 0.0);
    EXPECT_EQ(h.near_tangent, 0);
}

TEST_F(PolyIntersectTest, SegmentOnTheLineGivesItsStretch)
{
    double ts[2], tl[2];
    PathPoint x[2];
    int32_t o[2];
    // Line parameters are [0, 1] of the line body for the overlap.
    ASSERT_EQ(path_seg_intersect_line(seg(1, 0, 0, 3, 0), PathLineBody{{0, 0}, {2, 0}}, ts, tl, x, o), 2);
    // The shared stretch runs from x = 1 to x = 2: 0 to 0.5 on the segment from 1 to 3, and 0.5 to
    // 1 on the line from 0 to 2. Unlike path_seg_intersect, which answers -1 for a common line,
    // this routine returns the ends of the stretch itself.
    EXPECT_EQ(o[0], -2);
    EXPECT_NEAR(ts[0], 0, 1e-12);
    EXPECT_NEAR(tl[0], 0.5, 1e-12);
    EXPECT_NEAR(ts[1], 0.5, 1e-12);
    EXPECT_NEAR(tl[1], 1, 1e-12);
    // Carrier crossings outside the line body's [0, 1] are reported.
    ASSERT_EQ(path_seg_intersect_line(seg(5, -1, 0, 5, 1), PathLineBody{{0, 0}, {1, 0}}, ts, tl, x, o), 1);
    // The line is treated as unbounded for crossings, and x = 5 on a body from 0 to 1 gives
    // parameter 5. A caller that wants the line body's own extent has to test tl against 0 and 1.
    EXPECT_NEAR(tl[0], 5, 1e-12);
    // A line of no length meets nothing.
    EXPECT_EQ(path_seg_intersect_line(seg(5, -1, 0, 5, 1), PathLineBody{{5, 0}, {5, 0}}, ts, tl, x, o), 0);
}

TEST_F(PolyIntersectTest, OverlapContacts)
{
    // These contacts are the second step after path_seg_intersect has answered -1. The order tells
    // the rows apart: -2 marks an end of a shared stretch, -1 a point where the segments merely
    // touch.
    double ta[2], tb[2];
    PathPoint x[2];
    int32_t o[2];
    // Two arcs of the unit circle: 0..90 and 45..135 degrees.
    PathSegment b{};
    path_seg_sub(seg(1, 0, 1, -1, 0), 0.25, 0.75, &b);  // not exactly 45..135: any arc of the circle does
    const PathSegment a = quarter();
    ASSERT_EQ(path_seg_intersect(a, b, ta, tb, x, o), -1);
    const int32_t n = path_seg_overlap_contacts(a, b, ta, tb, x, o);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(o[0], -2);
    EXPECT_EQ(o[1], -2);
    // Rows come in rising order of A's parameter, so the first is where the stretch begins along
    // A, whatever the direction of B.
    EXPECT_LT(ta[0], ta[1]);
    EXPECT_NEAR(tb[0], 0.0, 1e-9);   // B's start inside A
    EXPECT_NEAR(ta[1], 1.0, 1e-12);  // A's end inside B

    // Identical segments: both ends, order -2; reversed copies too.
    ASSERT_EQ(path_seg_overlap_contacts(a, a, ta, tb, x, o), 2);
    EXPECT_EQ(o[0], -2);
    EXPECT_EQ(o[1], -2);
    PathSegment r{};
    path_seg_reverse(a, &r);
    ASSERT_EQ(path_seg_overlap_contacts(a, r, ta, tb, x, o), 2);
    EXPECT_EQ(o[0], -2);
    EXPECT_EQ(o[1], -2);
    // The reversed copy ends where A starts, so A's parameter 0 pairs with B's parameter 1.
    EXPECT_NEAR(tb[0], 1.0, 1e-12);

    // The two halves of one circle touch at both ends and share nothing.
    ASSERT_EQ(path_seg_overlap_contacts(seg(1, 0, 1, -1, 0), seg(1, 0, -1, -1, 0), ta, tb, x, o), 2);
    // Opposite bulges between the same end points give the upper and the lower half. The count is
    // 2, as for a shared stretch, so only the order -1 shows that nothing but (1, 0) and (-1, 0)
    // is common.
    EXPECT_EQ(o[0], -1);
    EXPECT_EQ(o[1], -1);

    // Straight segments end to end.
    ASSERT_EQ(path_seg_overlap_contacts(seg(0, 0, 0, 1, 0), seg(1, 0, 0, 2, 0), ta, tb, x, o), 1);
    EXPECT_EQ(o[0], -1);
    EXPECT_NEAR(ta[0], 1, 1e-12);
    EXPECT_NEAR(tb[0], 0, 1e-12);
}

TEST_F(PolyIntersectTest, ContactIsNew)
{
    // The last argument is the index of the candidate row, which is compared with the rows before
    // it. Row 1 repeats row 0: 2 - w/2 is within w of 0 once whole-circle parameters wrap at 2,
    // and the q values differ by w/2. Row 2 has the same q as row 0 but p = 0.5, so it is new. Row
    // 0 has nothing before it.
    const double w = path_tol_base();
    const double p[3] = {0.0, 2.0 - w / 2, 0.5};
    const double q[3] = {1.0, 1.0 + w / 2, 1.0};
    EXPECT_FALSE(path_contact_is_new(p, q, -1, 1));  // 0 and 2 are one point of a circle
    EXPECT_TRUE(path_contact_is_new(p, q, -2, 1));   // only end contacts are tested
    EXPECT_TRUE(path_contact_is_new(p, q, -1, 2));
    EXPECT_TRUE(path_contact_is_new(p, q, -1, 0));
}

TEST_F(PolyIntersectTest, HitAddLooksOnlyAtThisCallsRecords)
{
    // The argument before the list says how many records the running scan has added, and only that
    // many at the tail are compared. A caller must raise it after each true result and leave it
    // after a false one, as the reference scans below do.
    ListOwner out;
    const double pt = path_tol_point();
    path_hit_append(out.list, {0, 0}, 0, {1, 0}, {1, 0}, 1, 0);  // an older record
    // The older record has the same parameters, but with a count of 0 nothing is compared, so this
    // one is appended.
    EXPECT_TRUE(path_poly_hit_add(1, 0, 1, 0, {0, 0}, 1, 0, out.list));
    EXPECT_EQ(out.list->count, 2);
    EXPECT_FALSE(path_poly_hit_add(1 + pt / 2, 0, 1, 0, {0, 0}, -2, 1, out.list));
    // The repeat adds no record but passes its order -2 on to the one it matches. The older record
    // at index 0 is outside the compared tail and keeps order 1.
    EXPECT_EQ(out.hits()[1].order, -2);
    EXPECT_EQ(out.hits()[0].order, 1);
    // Different on one side only: a new record (a point met twice by the other path).
    EXPECT_TRUE(path_poly_hit_add(1, 0, 3, 0, {0, 0}, 1, 1, out.list));
    EXPECT_EQ(out.list->count, 3);
}

// --- blocks ---------------------------------------------------------------------------------

TEST_F(PolyIntersectTest, BlockAgainstBlockAndArc)
{
    std::vector<PathVertex> va{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}};
    std::vector<PathVertex> vb{{2, -1, 0}, {2, 1, 0}, {5, 1, 0}};
    PathVertexBlock a = block_of(va), b = block_of(vb);
    ListOwner out;
    int32_t oa = 10, ob = 20;
    ASSERT_EQ(path_poly_intersect_blocks(&a, &oa, &b, &ob, out.list), 2);
    EXPECT_EQ(oa, 12);
    EXPECT_EQ(ob, 22);
    const std::vector<PathHit> h = out.hits();
    // The first crossing is (2, 0), halfway along segment 0 of both blocks: 10.5 and 20.5. The
    // second is (4, 1), a quarter up segment 1 of a, 10 + 1.25, and two thirds along segment 1 of
    // b, 20 + 1 + 2/3.
    EXPECT_NEAR(h[0].p1.t, 10.5, 1e-12);
    EXPECT_NEAR(h[0].p2.t, 20.5, 1e-12);
    EXPECT_EQ(h[0].p1.span, 10);
    EXPECT_EQ(h[0].p2.span, 20);
    EXPECT_NEAR(h[1].p1.t, 11.25, 1e-12);
    EXPECT_NEAR(h[1].p2.t, 21 + 2.0 / 3, 1e-12);

    // Against a whole circle: stored half (span 0) and its complement (span 1).
    ListOwner arcs;
    PathArcBody circle{seg(1, 0, 1, -1, 0), 0};
    std::vector<PathVertex> vl{{-2, 0.5, 0}, {2, 0.5, 0}, {2, -0.5, 0}, {-2, -0.5, 0}};
    PathVertexBlock l = block_of(vl);
    int32_t o = 0;
    // The flag asks for the whole circle, whose parameter runs on from the stored half at 0..1 to
    // the other half at 1..2. The line y = 0.5 cuts the upper half twice and y = -0.5 the lower
    // half twice. With false only the two hits on the stored half remain.
    ASSERT_EQ(path_poly_intersect_arc(&l, &o, circle, true, arcs.list), 4);
    int spans[2] = {0, 0};
    for (const PathHit& x : arcs.hits()) {
        ++spans[x.p2.span];
        EXPECT_EQ(x.p2.span, x.p2.t > 1 ? 1 : 0);
    }
    EXPECT_EQ(spans[0], 2);
    EXPECT_EQ(spans[1], 2);
    ListOwner stored;
    // Each call advances the offset by the block's segments, so it is set back before the same
    // block is scanned again.
    o = 0;
    EXPECT_EQ(path_poly_intersect_arc(&l, &o, circle, false, stored.list), 2);
    // A degenerate arc is a point on the block or not.
    PathArcBody dot{seg(0.5, 0.5 - 100, 1, 0.5, 0.5 + 100), 1};
    ListOwner dots;
    o = 0;
    // The stored arc has centre (0.5, 0.5) and radius 100, so the whole block lies inside its
    // circle and would not meet it. The single hit comes from the centre, at (0.5 + 2) / 4 = 0.625
    // on the first segment.
    ASSERT_EQ(path_poly_intersect_arc(&l, &o, dot, true, dots.list), 1);
    EXPECT_NEAR(dots.hits()[0].p1.t, 0.625, 1e-12);
}

TEST_F(PolyIntersectTest, SelfIntersectionSkipsSharedVertices)
{
    // Zigzag whose neighbours meet at vertices, and one real crossing.
    std::vector<PathVertex> v{{0, 0, 0}, {4, 4, 0}, {4, 0, 0}, {0, 4, 0}};
    PathVertexBlock b = block_of(v);
    ListOwner out;
    int32_t o = 0;
    ASSERT_EQ(path_poly_self_intersect_block(&b, &o, out.list), 1);
    EXPECT_EQ(o, 3);
    const PathHit h = out.hits()[0];
    // Segments 0 and 2 cross at (2, 2), the middle of both, giving 0 + 0.5 and 2 + 0.5. Neighbours
    // meet at equal path parameters, such as 1 + 0 and 0 + 1, and are not reported.
    EXPECT_NEAR(h.p1.t, 0.5, 1e-12);
    EXPECT_NEAR(h.p2.t, 2.5, 1e-12);

    // The same block on both sides is its self-intersection.
    ListOwner same;
    int32_t o1 = 0, o2 = 0;
    // Passing the same block twice still moves both offsets, each by the three segments.
    EXPECT_EQ(path_poly_intersect_blocks(&b, &o1, &b, &o2, same.list), 1);
    EXPECT_EQ(o1, 3);
    EXPECT_EQ(o2, 3);

    // A simple open polyline has none.
    std::vector<PathVertex> s{{0, 0, 0}, {1, 0, 0.5}, {2, 1, 0}, {2, 2, 0}};
    PathVertexBlock sb = block_of(s);
    ListOwner none;
    o = 0;
    EXPECT_EQ(path_poly_self_intersect_block(&sb, &o, none.list), 0);
}

// --- body walks over several blocks ----------------------------------------------------------

TEST_F(PolyIntersectTest, MultiBlockBodiesAnswerAsOnePolyline)
{
    // Each block repeats the last vertex of the block before it. The repeated vertex adds no
    // segment, so the three blocks hold 2 + 2 + 2 = 6 segments and number them like the single
    // block.
    const std::vector<std::vector<PathVertex>> blocks = {
        {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}, {{2, 2, 0}, {0, 2, 0.4}, {0, 4, 0}}, {{0, 4, 0}, {4, 4, 0}, {1, -1, 0}}};
    PathObjPtr multi(path_test::multi_block_polyline(blocks));
    PathObjPtr single(path_test::single_block_polyline(blocks));
    ASSERT_TRUE(multi && single);
    const PathPolyBody* mb = path_poly_body_of(multi.get());
    const PathPolyBody* sb = path_poly_body_of(single.get());

    // A failed ASSERT leaves only this lambda, so the comparisons that follow in the test still
    // run. The size check must come first because the loop indexes both lists.
    auto same_hits = [](const ListOwner& x, const ListOwner& y, const char* what) {
        const std::vector<PathHit> hx = x.hits(), hy = y.hits();
        ASSERT_EQ(hx.size(), hy.size()) << what;
        for (std::size_t i = 0; i < hx.size(); ++i) {
            EXPECT_NEAR(hx[i].p1.t, hy[i].p1.t, 1e-12) << what << " " << i;
            EXPECT_NEAR(hx[i].p2.t, hy[i].p2.t, 1e-12) << what << " " << i;
            EXPECT_EQ(hx[i].p1.span, hy[i].p1.span) << what << " " << i;
            EXPECT_EQ(hx[i].order, hy[i].order) << what << " " << i;
        }
    };

    // A line through the vertex two blocks share (2, 2) and through (0, 4).
    const PathLineBody diag{{-1, 5}, {3, 1}};
    ListOwner lm, ls;
    EXPECT_EQ(path_poly_intersect_line_all(mb, diag, lm.list), path_poly_intersect_line_all(sb, diag, ls.list));
    same_hits(lm, ls, "line");

    // The circle has radius 1 about (2, 2), the vertex shared by the first two blocks, so it cuts
    // the path on both sides of that joint, at (2, 1) and (1, 2).
    PathArcBody circle{seg(3, 2, 1, 1, 2), 0};
    ListOwner am, as;
    EXPECT_EQ(path_poly_intersect_arc_all(mb, circle, true, am.list),
              path_poly_intersect_arc_all(sb, circle, true, as.list));
    same_hits(am, as, "arc");

    ListOwner selfm, selfs;
    EXPECT_EQ(path_poly_self_intersect(mb, selfm.list), path_poly_self_intersect(sb, selfs.list));
    same_hits(selfm, selfs, "self");
    // The segment from (4, 4) to (1, -1) meets y = 0 at x = 1.6 and x = 2 at y = 2/3. It is in the
    // third block and the segments it crosses are in the first, so the walk has to pair segments
    // of different blocks.
    EXPECT_EQ(selfm.list->count, 2);  // the last segment crosses the first two

    const std::vector<std::vector<PathVertex>> other = {{{1, -1, 0}, {1, 5, 0}}, {{1, 5, 0}, {5, 5, 0}}};
    PathObjPtr om(path_test::multi_block_polyline(other));
    ListOwner pm, ps;
    EXPECT_EQ(path_poly_intersect_poly(mb, path_poly_body_of(om.get()), pm.list),
              path_poly_intersect_poly(sb, path_poly_body_of(om.get()), ps.list));
    same_hits(pm, ps, "poly");
}

// --- pruned scans -----------------------------------------------------------------------------

namespace {

// A random walk with straight and bulged steps, so that it crosses itself
// and the other walk many times.
std::vector<PathVertex> random_walk(std::mt19937& rng, int32_t n, double step, bool arcs)
{
    return path_test::random_walk(rng, n, step, arcs, PathPoint{0.0, 0.0}, 10.0);
}

// The block scans as plainly described: every pair in segment order, each
// record checked against every record the scan added before it.
int32_t reference_blocks(const PathVertexBlock& a, int32_t oa, const PathVertexBlock& b, int32_t ob, PathList* list)
{
    // The count restricts the repeat check to this scan's records. Since the first of several
    // equal contacts is the one that stays, the order of the loops decides which spans are
    // recorded, and a scan that visits pairs differently must still give this result.
    int32_t added = 0;
    for (int32_t i = 0; i + 1 < a.count; ++i)
        for (int32_t j = 0; j + 1 < b.count; ++j) {
            const PathSegment sa = path_vertex_segment(a.vertices, i);
            const PathSegment sb = path_vertex_segment(b.vertices, j);
            double ta[2], tb[2];
            PathPoint x[2];
            int32_t o[2];
            int32_t n = path_seg_intersect(sa, sb, ta, tb, x, o);
            // A negative count means a common line or circle, and the contacts of the shared part
            // then replace the crossings.
            if (n < 0)
                n = path_seg_overlap_contacts(sa, sb, ta, tb, x, o);
            for (int32_t k = 0; k < n; ++k)
                if (path_poly_hit_add(oa + i + ta[k], oa + i, ob + j + tb[k], ob + j, x[k], o[k], added, list))
                    ++added;
        }
    return added;
}

int32_t reference_self(const PathVertexBlock& a, PathList* list)
{
    int32_t added = 0;
    for (int32_t j = 0; j + 1 < a.count; ++j)
        for (int32_t k = j + 1; k + 1 < a.count; ++k) {
            double ta[2], tb[2];
            PathPoint x[2];
            int32_t o[2];
            const PathSegment sj = path_vertex_segment(a.vertices, j);
            const PathSegment sk = path_vertex_segment(a.vertices, k);
            const int32_t n = path_seg_intersect(sj, sk, ta, tb, x, o);
            // A pair on one line or circle gives -1 and so adds nothing here; unlike
            // reference_blocks, this scan does not ask for overlap contacts. The distance test
            // drops the vertex shared by neighbours, where j + 1 equals k + 0. Parameters start at
            // 0, so only scans with a zero offset can be compared with it.
            for (int32_t m = 0; m < n; ++m)
                if (std::fabs((j + ta[m]) - (k + tb[m])) > path_tol_point() &&
                    path_poly_hit_add(j + ta[m], j, k + tb[m], k, x[m], o[m], added, list))
                    ++added;
        }
    return added;
}

// Values are compared exactly and by position, not within a tolerance: pruning may skip pairs that
// cannot meet, but it must leave the numbers and the sequence of records unchanged.
void expect_identical(const ListOwner& x, const ListOwner& y)
{
    const std::vector<PathHit> hx = x.hits(), hy = y.hits();
    ASSERT_EQ(hx.size(), hy.size());
    for (std::size_t i = 0; i < hx.size(); ++i) {
        EXPECT_EQ(hx[i].p1.t, hy[i].p1.t) << i;
        EXPECT_EQ(hx[i].p2.t, hy[i].p2.t) << i;
        EXPECT_EQ(hx[i].p1.span, hy[i].p1.span) << i;
        EXPECT_EQ(hx[i].p2.span, hy[i].p2.span) << i;
        EXPECT_EQ(hx[i].point.x, hy[i].point.x) << i;
        EXPECT_EQ(hx[i].point.y, hy[i].point.y) << i;
        EXPECT_EQ(hx[i].order, hy[i].order) << i;
    }
}

}  // namespace

TEST_F(PolyIntersectTest, PrunedScanGivesTheSameRecordsAsThePlainScan)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 6; ++round) {
        const bool arcs = round % 2 == 1;
        std::vector<PathVertex> va = random_walk(rng, 300, 0.8, arcs);
        std::vector<PathVertex> vb = random_walk(rng, 250, 1.1, arcs);
        // Shared vertices and a shared stretch, so that contacts and
        // repeated records take part.
        va[60].bulge = 0;
        // The copies take the bulge with them. With a bulge of 0 at va[60], segment 40 of b equals
        // the straight segment 60 of a, which gives an overlap. The single copy at vb[100] shares
        // just a vertex, where up to four pairs of segments report the same point.
        vb[40] = va[60];
        vb[41] = va[61];
        vb[100] = va[200];
        PathVertexBlock a = block_of(va), b = block_of(vb);

        ListOwner reference, plain, pruned;
        int32_t o1 = 3, o2 = 7, o3 = 3, o4 = 7;
        // The literal offsets 3 and 7 must match the starting values of o1 to o4, or the reference
        // parameters would be shifted against the others.
        const int32_t n0 = reference_blocks(a, 3, b, 7, reference.list);
        const int32_t n1 = path_poly_intersect_blocks(&a, &o1, &b, &o2, plain.list, PathPairScan::all);
        const int32_t n2 = path_poly_intersect_blocks(&a, &o3, &b, &o4, pruned.list, PathPairScan::pruned);
        // The lower bound keeps the comparison from passing on empty or nearly empty lists.
        EXPECT_GT(n0, 20) << round;
        EXPECT_EQ(n0, n1) << round;
        EXPECT_EQ(n1, n2) << round;
        EXPECT_EQ(o1, o3);
        EXPECT_EQ(o2, o4);
        expect_identical(reference, plain);
        expect_identical(plain, pruned);

        ListOwner self_reference, self_plain, self_pruned;
        int32_t s1 = 0, s2 = 0;
        const int32_t m0 = reference_self(a, self_reference.list);
        const int32_t m1 = path_poly_self_intersect_block(&a, &s1, self_plain.list, PathPairScan::all);
        const int32_t m2 = path_poly_self_intersect_block(&a, &s2, self_pruned.list, PathPairScan::pruned);
        EXPECT_GT(m0, 5) << round;
        EXPECT_EQ(m0, m1) << round;
        EXPECT_EQ(m1, m2) << round;
        expect_identical(self_reference, self_plain);
        expect_identical(self_plain, self_pruned);
    }
}

TEST_F(PolyIntersectTest, PrunedScanHandlesDegenerateLayouts)
{
    // All segments on one horizontal line (a box of zero height), and blocks
    // of one vertex or none.
    std::vector<PathVertex> va, vb;
    for (int i = 0; i < 100; ++i) {
        va.push_back(PathVertex{static_cast<double>(i), 0, 0});
        // Segment i of b goes from x = i + 0.5 to i + 1.5 while y changes sign, so it cuts the
        // axis at x = i + 1, exactly on a vertex of a. For i = 0 to 98 that gives 99 points; where
        // two segments of a share the vertex, the second report is dropped as a repeat.
        vb.push_back(PathVertex{i + 0.5, (i % 2) ? 1.0 : -1.0, 0});
    }
    PathVertexBlock a = block_of(va), b = block_of(vb);
    ListOwner plain, pruned;
    int32_t o1 = 0, o2 = 0, o3 = 0, o4 = 0;
    const int32_t n1 = path_poly_intersect_blocks(&a, &o1, &b, &o2, plain.list, PathPairScan::all);
    EXPECT_EQ(n1, path_poly_intersect_blocks(&a, &o3, &b, &o4, pruned.list, PathPairScan::pruned));
    EXPECT_EQ(n1, 99);  // each crossing at a vertex of the straight block, once
    expect_identical(plain, pruned);

    std::vector<PathVertex> one{{0, 0, 0}};
    PathVertexBlock single = block_of(one);
    PathVertexBlock empty{nullptr, 0, 0};
    ListOwner out;
    int32_t x = 4, y = 9;
    EXPECT_EQ(path_poly_intersect_blocks(&single, &x, &a, &y, out.list, PathPairScan::pruned), 0);
    EXPECT_EQ(x, 4);
    // Offsets advance even when there is nothing to intersect: a has 100 vertices, so 9 + 99 =
    // 108, while a single vertex has no segment and leaves 4 as it was.
    EXPECT_EQ(y, 108);
    // The empty block has a null vertex pointer, so the scans must go by the count before they
    // read a vertex.
    EXPECT_EQ(path_poly_intersect_blocks(&empty, &x, &a, &y, out.list, PathPairScan::pruned), 0);
    EXPECT_EQ(path_poly_self_intersect_block(&empty, &x, out.list), 0);
    EXPECT_EQ(out.list->count, 0);
}
