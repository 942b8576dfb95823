// Line, arc and corner body routines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/geometry/path/curve/PathLineArc.h"
#include "core/geometry/path/curve/PathSegment.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "tests/core/geometry/path/PathTestHelpers.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class LineArcTest : public path_test::PathFixture {};

// Lets a unique_ptr release bodies through arc_body_free. unique_ptr skips the deleter when it
// holds null, so wrapping a factory call in ArcPtr also suits tests that expect null: an
// unexpected body is still freed when the check fails.
struct ArcDeleter {
    void operator()(PathArcBody* b) const { arc_body_free(b); }
};
using ArcPtr = std::unique_ptr<PathArcBody, ArcDeleter>;

struct SplineDeleter {
    void operator()(PathSplineBody* b) const { spline_body_free(b); }
};
using SplinePtr = std::unique_ptr<PathSplineBody, SplineDeleter>;

// Straight-line distance; the arc tests use it to compare points as a whole rather than by
// coordinate.
double dist(const PathPoint& a, const PathPoint& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Quarter circle of radius r about c, counter-clockwise from angle 0.
PathArcBody quarter_arc(PathPoint c = {0, 0}, double r = 1)
{
    // The bulge is the tangent of a quarter of the swept angle, positive for counter-clockwise: a
    // sweep of pi/2 gives tan(pi/8), about 0.4142. The trailing 0 is the degenerate flag, so this
    // is an ordinary arc.
    return PathArcBody{{{c.x + r, c.y}, std::tan(kPi / 8), {c.x, c.y + r}}, 0};
}

// The whole unit circle as an arc path body (end t 2).
PathArcBody unit_circle()
{
    // The body stores only the upper half, from (1, 0) to (-1, 0) with bulge 1. Parameters 0 to 1
    // run over that stored half and 1 to 2 over its complement, which is why a full turn ends at t
    // 2.
    PathArcBody b{};
    path_circle_body_set(&b, PathPoint{0, 0}, 1.0);
    return b;
}

}  // namespace

// --- lines ---------------------------------------------------------------------------------

TEST_F(LineArcTest, LineBodyEvaluation)
{
    PathLineBody* raw = path_line_body_new(PathPoint{1, 1}, PathPoint{3, 5});
    ASSERT_NE(raw, nullptr);
    // The raw pointer is checked for null first and then owned here, so the body is freed through
    // line_body_free even if a later assertion leaves the test early.
    std::unique_ptr<PathLineBody, void (*)(PathLineBody*)> body(raw, line_body_free);
    PathPoint p, d;
    // Halfway from (1, 1) to (3, 5) is (2, 3). The derivative is the whole chord, (2, 4), not a
    // unit vector.
    EXPECT_TRUE(path_line_eval(*body, 0.5, &p, &d));
    EXPECT_EQ(p.x, 2.0);
    EXPECT_EQ(p.y, 3.0);
    EXPECT_EQ(d.x, 2.0);
    EXPECT_EQ(d.y, 4.0);
    // The parameter is not clamped to the segment: 1 + (-1) * 2 = -1. The derivative output may be
    // null.
    path_line_eval(*body, -1, &p, nullptr);  // any t
    EXPECT_EQ(p.x, -1.0);
    PathPoint out[4];
    // Order 3 fills four entries, the point followed by three derivatives, so the buffer needs one
    // more place than the order. Beyond the first derivative a line gives zeros.
    EXPECT_TRUE(path_line_derivs(*body, 0.25, 3, out));
    EXPECT_EQ(out[0].x, 1.5);
    EXPECT_EQ(out[1].y, 4.0);
    EXPECT_EQ(out[2].x, 0.0);
    EXPECT_EQ(out[3].y, 0.0);
    EXPECT_DOUBLE_EQ(path_line_length(*body, 0, 1), std::sqrt(20.0));
    EXPECT_DOUBLE_EQ(path_line_length(*body, 0.5, 1), std::sqrt(20.0) / 2);
    PathBox box;
    // The box covers just the asked range: t 0.5 is (2, 3) and t 1 is (3, 5).
    path_line_box(*body, 0.5, 1, &box);
    EXPECT_EQ(box.xmin, 2.0);
    EXPECT_EQ(box.ymin, 3.0);
    EXPECT_EQ(box.xmax, 3.0);
    EXPECT_EQ(box.ymax, 5.0);
}

TEST_F(LineArcTest, LineProjectionAndLocation)
{
    // Lying on the x axis with length 4, this line makes the expected parameter simply q.x / 4,
    // and the y of a query point has no influence on it.
    const PathLineBody line{{0, 0}, {4, 0}};
    struct Case {
        const char* name;
        PathPoint q;
        double t0, t1;
        bool on;
        double t;
    } cases[] = {
        {"inside", {1, 2}, 0, 1, true, 0.25},    {"before", {-1, 2}, 0, 1, false, -0.25},
        {"after", {5, 0}, 0, 1, false, 1.25},    {"inside a sub-range", {1, 0}, 0.5, 1, false, 0.25},
        {"at the end", {4, 3}, 0, 1, true, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PathParam prm{};
        PathPoint foot;
        // The result only says whether the foot lies in t0..t1, ends included. Parameter and foot
        // are filled in either way and are not clamped: (-1, 2) gives false with t -0.25 and foot
        // x -1.
        EXPECT_EQ(path_line_project(line, c.t0, c.t1, c.q, &prm, &foot), c.on);
        EXPECT_DOUBLE_EQ(prm.t, c.t);
        // Lines report span 1, unlike arcs, where the stored arc is span 0 and the complement span
        // 1.
        EXPECT_EQ(prm.span, 1);
        EXPECT_DOUBLE_EQ(foot.x, 4 * c.t);
        EXPECT_EQ(foot.y, 0.0);
    }
    // A line of no length projects onto its start.
    PathParam prm{};
    // With no direction to divide by, the answer is t 0 and still counts as on the line. A null
    // foot is accepted.
    EXPECT_TRUE(path_line_project(PathLineBody{{1, 1}, {1, 1}}, 0, 1, PathPoint{5, 5}, &prm, nullptr));
    EXPECT_EQ(prm.t, 0.0);

    struct Loc {
        const char* name;
        PathPoint q;
        double d;
        bool hit;
    } locs[] = {
        {"near the middle", {2, 0.5}, 0.6, true},
        {"too far", {2, 0.7}, 0.6, false},
        {"just past the end", {4.3, 0}, 0.5, true},
        {"far past the end", {5, 0}, 0.5, false},
    };
    for (const auto& c : locs) {
        SCOPED_TRACE(c.name);
        double got = -1;
        // A point past the end can still hit if it is near enough: (4.3, 0) is 0.3 beyond the end,
        // within 0.5, while (5, 0) is 1 beyond.
        EXPECT_EQ(path_line_locate(line, 0, 1, c.q, c.d, &prm, &got), c.hit);
        if (c.hit) {
            // The reported distance is measured to the line's carrier, not to its end. For (4.3,
            // 0) it is therefore 0, not 0.3. It is compared for hits only.
            EXPECT_NEAR(got, std::fabs(c.q.y), 1e-15);
        }
    }
}

TEST_F(LineArcTest, LineTransformsAndSpline)
{
    const PathLineBody line{{1, 0}, {2, 0}};
    PathLineBody o;
    path_line_translate(line, PathPoint{1, 1}, &o);
    EXPECT_EQ(o.p0.x, 2.0);
    EXPECT_EQ(o.p1.y, 1.0);
    // Scaling is about the given point: x 1 is the centre and stays, x 2 becomes 1 + 3 * (2 - 1) =
    // 4.
    path_line_scale(line, PathPoint{1, 0}, 3, &o);
    EXPECT_EQ(o.p0.x, 1.0);
    EXPECT_EQ(o.p1.x, 4.0);
    // The rotation is passed as cosine and sine, not as an angle: 0 and 1 mean a quarter turn
    // counter-clockwise, taking (2, 0) to (0, 2).
    path_line_rotate(line, PathPoint{0, 0}, 0, 1, &o);
    EXPECT_NEAR(o.p1.x, 0.0, 1e-15);
    EXPECT_NEAR(o.p1.y, 2.0, 1e-15);
    // The second vector is the normal of the mirror line, not its direction. With normal (1, 0)
    // the mirror is the y axis and x changes sign; as a direction it would have left the line
    // where it was.
    path_line_mirror(line, PathPoint{0, 0}, PathPoint{1, 0}, &o);
    EXPECT_EQ(o.p1.x, -2.0);
    // The six values are two rows of x factor, y factor and shift. Point (1, 0) becomes (2 * 1 +
    // 1, 0 + 1) = (3, 1), and x 2 becomes 5.
    path_line_transform(line, PathMatrix{2, 0, 1, 0, 3, 1}, &o);
    EXPECT_EQ(o.p0.x, 3.0);
    EXPECT_EQ(o.p0.y, 1.0);
    EXPECT_EQ(o.p1.x, 5.0);

    SplinePtr s(path_line_to_spline(line));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->count, 2);
    EXPECT_EQ(s->order, 2);
    EXPECT_EQ(s->mark_count, -1);
    EXPECT_EQ(s->offset, 0.0);
    // Control points are triples of x, y and weight, so two points take six values. The knots
    // number count plus order, 2 + 2 = 4, with the ends repeated so that the curve starts and
    // finishes on its control points.
    const double control[6] = {1, 0, 1, 2, 0, 1};
    const double knots[4] = {0, 0, 1, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(s->control[i], control[i]);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s->knots[i], knots[i]);
}

TEST_F(LineArcTest, LineOffset)
{
    PathLineBody o;
    // A positive distance moves the line to the right of its travel: heading along +x, right is
    // -y. Heading up in the second case, right is +x, so -0.5 lands on x -0.5.
    ASSERT_TRUE(path_line_offset(PathLineBody{{0, 0}, {1, 0}}, 1.0, &o));
    EXPECT_EQ(o.p0.x, 0.0);
    EXPECT_EQ(o.p0.y, -1.0);
    EXPECT_EQ(o.p1.x, 1.0);
    EXPECT_EQ(o.p1.y, -1.0);
    ASSERT_TRUE(path_line_offset(PathLineBody{{0, 0}, {0, 2}}, -0.5, &o));
    EXPECT_EQ(o.p0.x, -0.5);
    // A line of no length has no side to move to. The call must fail and leave the output alone,
    // which the 9s make visible.
    PathLineBody keep{{9, 9}, {9, 9}};
    EXPECT_FALSE(path_line_offset(PathLineBody{{1, 1}, {1, 1}}, 1.0, &keep));
    EXPECT_EQ(keep.p0.x, 9.0);
}

// Flattening a line needs two places. The index is both input and output: it says where writing
// starts and comes back past the last point written, so several pieces can share one buffer.
TEST_F(LineArcTest, LineFlatteningIntoSmallBuffers)
{
    const PathLineBody line{{0, 0}, {10, 0}};
    PathPoint pts[3];
    PathParam prm[3];
    struct Case {
        const char* name;
        int32_t start, capacity;
        bool done;
        int32_t end;
        double stop;
    } cases[] = {
        {"room for both", 0, 3, true, 2, 0.75},
        {"one free place", 2, 3, false, 3, 0.75},
        {"no free place", 3, 3, false, 3, 0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t index = c.start;
        double stop = -1;
        // When the buffer runs out, the stop value is the parameter of the first point not
        // written: 0.75 if only the start fitted, 0.25 if nothing did. On success it is the end of
        // the range.
        EXPECT_EQ(path_line_flatten(line, 0.25, 0.75, pts, prm, c.capacity, &index, &stop), c.done);
        EXPECT_EQ(index, c.end);
        EXPECT_EQ(stop, c.stop);
        // With no free place c.start equals the capacity, and reading pts there would run past the
        // array.
        if (c.start < c.capacity) {
            EXPECT_EQ(pts[c.start].x, 2.5);
            EXPECT_EQ(prm[c.start].t, 0.25);
            EXPECT_EQ(prm[c.start].span, 1);
        }
    }
    // The exact end points within the base tolerance of 0 and 1.
    int32_t index = 0;
    // These coordinates have no exact binary form, and evaluating at 1e-10 would shift x by about
    // 6e-11. The exact comparisons pass only if parameters this close to 0 and 1 yield the stored
    // end points themselves.
    const PathLineBody odd{{0.1, 0.3}, {0.7, 0.9}};
    ASSERT_TRUE(path_line_flatten(odd, 1e-10, 1 - 1e-10, pts, nullptr, 3, &index, nullptr));
    EXPECT_EQ(pts[0].x, 0.1);
    EXPECT_EQ(pts[1].y, 0.9);
}

// --- arc construction -----------------------------------------------------------------------------

TEST_F(LineArcTest, ArcFromCentreRadiusAngles)
{
    struct Case {
        const char* name;
        double r, a, sweep;
        int32_t dir;
        double end_t;
        bool degenerate;
    } cases[] = {
        {"ccw quarter", 2, 0, kPi / 2, 1, 1, false},    {"cw third", 2, 1, 2 * kPi / 3, 0, 1, false},
        {"whole circle", 2, 0.5, 2 * kPi, 1, 2, false}, {"nearly whole", 2, 0.5, 2 * kPi - 1e-9, -1, 2, false},
        {"zero radius", 0, 0, kPi / 2, 1, 1, true},     {"zero radius circle", 1e-7, 0, 2 * kPi, 1, 2, true},
    };
    const PathPoint centre{3, -1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double end_t = 0;
        ArcPtr b(path_arc_body_new(centre, c.r, c.a, c.sweep, c.dir, &end_t));
        ASSERT_TRUE(b);
        EXPECT_EQ(end_t, c.end_t);
        EXPECT_EQ(path_arc_is_degenerate(*b), c.degenerate);
        PathPoint p, cc;
        path_arc_body_centre(*b, &cc);
        EXPECT_NEAR(cc.x, centre.x, 1e-9);
        EXPECT_NEAR(cc.y, centre.y, 1e-9);
        // Steps of 0.25 are exact in binary, so the loop reaches end_t itself, 1 or 2, without
        // rounding past it.
        for (double t = 0; t <= end_t; t += 0.25) {
            path_arc_eval(*b, t, &p, nullptr);
            if (c.degenerate) {
                EXPECT_NEAR(dist(p, centre), 0.0, 1e-9);
            } else {
                EXPECT_NEAR(dist(p, centre), c.r, 1e-12);
            }
        }
        double radius = -5;
        // A degenerate arc still has a radius, reported as 0 with success, whereas asking for its
        // curvature fails.
        EXPECT_TRUE(path_arc_body_radius(*b, &radius));
        EXPECT_NEAR(radius, c.degenerate ? 0.0 : c.r, 1e-12);
        if (!c.degenerate) {
            path_arc_eval(*b, 0, &p, nullptr);
            EXPECT_NEAR(p.x, centre.x + c.r * std::cos(c.a), 1e-12);
            EXPECT_NEAR(p.y, centre.y + c.r * std::sin(c.a), 1e-12);
            EXPECT_EQ(path_arc_body_direction(*b), c.dir == 1 ? 1 : -1);
            // The sweep comes back as a positive amount whatever the direction. The nearly whole
            // circle must report a full 2 pi: its missing 1e-9 would fail the 1e-12 tolerance.
            EXPECT_NEAR(path_arc_body_sweep(*b, 0, end_t), end_t == 2 ? 2 * kPi : c.sweep, 1e-12);
        } else {
            EXPECT_EQ(path_arc_body_direction(*b), 0);
            EXPECT_EQ(path_arc_body_bulge(*b), 0.0);
            EXPECT_EQ(path_arc_body_sweep(*b, 0, end_t), 0.0);
            EXPECT_EQ(path_arc_length(*b, 0, end_t), 0.0);
            EXPECT_FALSE(path_arc_curvature(*b, &radius));
        }
    }
}

TEST_F(LineArcTest, CircleBodies)
{
    PathArcBody b{};
    ASSERT_TRUE(path_circle_body_set(&b, PathPoint{1, 1}, 2));
    EXPECT_EQ(b.degenerate, 0);
    EXPECT_EQ(b.seg.bulge, 1.0);
    // The full range 0 to 2 has length 2 * pi * 2 = 4 pi, twice what the stored half covers.
    EXPECT_NEAR(path_arc_length(b, 0, 2), 4 * kPi, 1e-12);
    ASSERT_TRUE(path_circle_body_set(&b, PathPoint{1, 1}, 0));
    EXPECT_EQ(b.degenerate, 1);
    PathPoint p;
    path_arc_eval(b, 1.3, &p, nullptr);
    EXPECT_NEAR(p.x, 1.0, 1e-9);
    EXPECT_NEAR(p.y, 1.0, 1e-9);

    // The circle starts at the point it is drawn through, and the stored half ends diametrically
    // opposite: (0, 3) about the origin gives (0, -3). The plain factory instead starts at the
    // centre plus the radius along +x.
    ArcPtr through(path_circle_body_new_through(PathPoint{0, 0}, PathPoint{0, 3}));
    ASSERT_TRUE(through);
    EXPECT_EQ(through->seg.p0.y, 3.0);
    EXPECT_EQ(through->seg.p1.y, -3.0);
    EXPECT_EQ(through->degenerate, 0);
    ArcPtr point(path_circle_body_new_through(PathPoint{2, 2}, PathPoint{2, 2 + 1e-7}));
    ASSERT_TRUE(point);
    EXPECT_EQ(point->degenerate, 1);
    ArcPtr plain(path_circle_body_new(PathPoint{0, 0}, 5));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->seg.p0.x, 5.0);
}

TEST_F(LineArcTest, ArcBodiesFromPointsAndTangents)
{
    // From (1, 0) over (0, 1) to (-1, 0) is a counter-clockwise half turn, so the bulge is tan(pi
    // / 4) = 1. Collinear points and coinciding ends fix no single circle, and both give null.
    ArcPtr three(path_arc_body_three_point(PathPoint{1, 0}, PathPoint{0, 1}, PathPoint{-1, 0}));
    ASSERT_TRUE(three);
    EXPECT_NEAR(three->seg.bulge, 1.0, 1e-15);
    EXPECT_FALSE(ArcPtr(path_arc_body_three_point(PathPoint{0, 0}, PathPoint{1, 1}, PathPoint{2, 2})));
    EXPECT_FALSE(ArcPtr(path_arc_body_three_point(PathPoint{0, 0}, PathPoint{1, 1}, PathPoint{0, 0})));

    double end_t = 0;
    ArcPtr around(path_arc_body_from_centre(PathPoint{0, 0}, PathPoint{0, -1}, PathPoint{1, 0}, 1, &end_t));
    ASSERT_TRUE(around);
    EXPECT_EQ(end_t, 1.0);
    EXPECT_NEAR(around->seg.bulge, std::tan(kPi / 8), 1e-15);
    // Equal start and end points mean a full turn here, not an empty arc: the body stores a half
    // circle and end_t becomes 2.
    ArcPtr full(path_arc_body_from_centre(PathPoint{0, 0}, PathPoint{0, -1}, PathPoint{0, -1}, 1, &end_t));
    ASSERT_TRUE(full);
    EXPECT_EQ(end_t, 2.0);
    EXPECT_EQ(full->seg.bulge, 1.0);

    // The sweep is twice the angle between tangent and chord. Up against +x is 90 degrees, so the
    // arc turns 180 degrees clockwise and the bulge is -1.
    ArcPtr tangent(path_arc_body_from_tangent(PathPoint{0, 0}, PathPoint{0, 1}, PathPoint{2, 0}));
    ASSERT_TRUE(tangent);
    EXPECT_NEAR(tangent->seg.bulge, -1.0, 1e-15);  // leaves upward, turns right
    EXPECT_FALSE(ArcPtr(path_arc_body_from_tangent(PathPoint{0, 0}, PathPoint{0, 0}, PathPoint{2, 0})));
    EXPECT_FALSE(ArcPtr(path_arc_body_from_tangent(PathPoint{0, 0}, PathPoint{1, 0}, PathPoint{0, 0})));
    // A tangent pointing straight away from the end point would need a sweep of a full turn, for
    // which no finite bulge exists. A zero tangent and a zero chord, tried above, also give null.
    EXPECT_FALSE(ArcPtr(path_arc_body_from_tangent(PathPoint{0, 0}, PathPoint{-1, 0}, PathPoint{2, 0})));

    // Arriving along the given end tangent.
    ArcPtr end(path_arc_body_from_end_tangent(PathPoint{0, 0}, PathPoint{2, 2}, PathPoint{0, 1}));
    ASSERT_TRUE(end);
    EXPECT_EQ(end->seg.p0.x, 0.0);
    EXPECT_EQ(end->seg.p1.x, 2.0);
    PathPoint t;
    path_seg_end_tangent(end->seg, &t);
    // The end tangent is normalised first since its length is not fixed. The sign check on y then
    // rules out an arc that arrives in the opposite sense.
    EXPECT_NEAR(t.x / std::hypot(t.x, t.y), 0.0, 1e-15);
    EXPECT_GT(t.y, 0.0);
}

// --- arc queries --------------------------------------------------------------------------------------

TEST_F(LineArcTest, ArcEvaluationRunsOntoTheComplement)
{
    // Parameters outside 0 to 2 are held at the ends, so -0.5 answers like 0 and 2.7 like 2. At
    // 1.5 the point is halfway along the 270 degree complement: 90 + 135 = 225 degrees.
    const PathArcBody q = quarter_arc();
    struct Case {
        double t;
        double angle;  // of the point
    } cases[] = {{-0.5, 0}, {0, 0}, {1, kPi / 2}, {1.5, kPi / 2 + 3 * kPi / 4}, {2, 2 * kPi}, {2.7, 2 * kPi}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        PathPoint p, d;
        ASSERT_TRUE(path_arc_eval(q, c.t, &p, &d));
        EXPECT_NEAR(p.x, std::cos(c.angle), 1e-12);
        // About the origin, a positive cross product of position and derivative means
        // counter-clockwise travel. The complement therefore continues in the direction of the
        // stored arc instead of returning over it.
        EXPECT_NEAR(p.y, std::sin(c.angle), 1e-12);
        // Counter-clockwise travel on both arcs.
        EXPECT_GT(p.x * d.y - p.y * d.x, 0.0);
        PathPoint out[3];
        ASSERT_TRUE(path_arc_derivs(q, c.t, 2, out));
        EXPECT_NEAR(dist(out[0], p), 0.0, 1e-12);
    }
}

TEST_F(LineArcTest, ArcPointIsTheFirstOfItsDerivatives)
{
    // The point alone, over the stored arc, its ends, the complement, past
    // it and before the start, as path_arc_derivs answers it for n = 0.
    PathArcBody degenerate{};
    path_arc_body_make(&degenerate, PathPoint{4, 5}, 0, 0, kPi, 1, nullptr);
    struct Case {
        const char* name;
        PathArcBody body;
    };
    const Case cases[] = {
        {"quarter", quarter_arc({2, -3}, 1.5)},
        {"clockwise", PathArcBody{{{1, 2}, -0.4, {3, -1}}, 0}},
        {"end on an axis", PathArcBody{{{0, -1}, 0.4, {1, 0}}, 0}},
        {"circle", unit_circle()},
        {"straight", PathArcBody{{{1, 1}, 0.0, {2, 3}}, 0}},
        {"degenerate", degenerate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // NaN belongs to the list: both routines must accept it and agree on the answer.
        for (const double t : {-1.0, -0.0, 0.0, 0.25, 1.0, 1.5, 2.0, 3.0, std::nan("")}) {
            SCOPED_TRACE(t);
            PathPoint want[1]{};
            ASSERT_TRUE(path_arc_derivs(c.body, t, 0, want));
            PathPoint p{};
            ASSERT_TRUE(path_arc_point(c.body, t, &p));
            // The comparison is by bytes because == would not do: it rejects two equal NaNs and
            // accepts 0.0 against -0.0. The two routines must match to the last bit, not just
            // within a tolerance.
            EXPECT_EQ(std::memcmp(&p, &want[0], sizeof p), 0) << p.x << " " << p.y;
        }
    }
}

TEST_F(LineArcTest, DegenerateArcAnswersItsCentre)
{
    PathArcBody b{};
    path_arc_body_make(&b, PathPoint{4, 5}, 0, 0, kPi, 1, nullptr);
    ASSERT_EQ(b.degenerate, 1);
    PathPoint out[3];
    // The two evaluators differ for a degenerate arc: path_arc_derivs gives zero derivatives,
    // while path_arc_eval below still passes on the non-zero derivative of the stored segment.
    // Code that divides by the derivative's length must know which one it called.
    ASSERT_TRUE(path_arc_derivs(b, 0.3, 2, out));
    EXPECT_NEAR(out[0].x, 4.0, 1e-9);
    EXPECT_NEAR(out[0].y, 5.0, 1e-9);
    EXPECT_EQ(out[1].x, 0.0);
    EXPECT_EQ(out[2].y, 0.0);
    PathPoint p, d;
    path_arc_eval(b, 0.3, &p, &d);
    EXPECT_NEAR(p.x, 4.0, 1e-9);
    EXPECT_NE(std::hypot(d.x, d.y), 0.0);  // the stored segment's derivative
    PathBox box;
    path_arc_box(b, 0, 1, &box);
    EXPECT_NEAR(box.xmax - box.xmin, 0.0, 1e-12);
    double t = -1;
    PathPoint f;
    EXPECT_TRUE(path_arc_project(b, 0, 1, PathPoint{10, 10}, &t, &f));
    // Every point of a degenerate arc is equally near, so no parameter stands out; for the range 0
    // to 1 the answer is its middle.
    EXPECT_EQ(t, 0.5);
    EXPECT_NEAR(f.x, 4.0, 1e-9);
    PathParam prm{};
    double got = 0;
    EXPECT_TRUE(path_arc_locate(b, 0, 1, PathPoint{4.1, 5.1}, 0.25, &prm, &got));
    EXPECT_EQ(prm.t, 0.5);
    EXPECT_NEAR(got, std::hypot(0.1, 0.1), 1e-9);
    // The two query points differ in more than distance: their offsets add up to 0.1 + 0.1 = 0.2
    // and 0.2 + 0.1 = 0.3, on either side of the limit 0.25, while their straight distances, about
    // 0.141 and 0.224, are both below it. Keep this in mind when changing either number.
    EXPECT_FALSE(path_arc_locate(b, 0, 1, PathPoint{4.2, 5.1}, 0.25, &prm, &got));
}

TEST_F(LineArcTest, ArcBoxesAndLengths)
{
    const PathArcBody q = quarter_arc(PathPoint{1, 1}, 2);
    PathBox b;
    // The quarter runs from (3, 1) to (1, 3), so its box is the square between those corners.
    path_arc_box(q, 0, 1, &b);
    EXPECT_NEAR(b.xmin, 1.0, 1e-12);
    EXPECT_NEAR(b.ymin, 1.0, 1e-12);
    EXPECT_NEAR(b.xmax, 3.0, 1e-12);
    EXPECT_NEAR(b.ymax, 3.0, 1e-12);
    // Running onto the complement: the whole circle's box, however little.
    path_arc_box(q, 0, 1.1, &b);
    EXPECT_NEAR(b.xmin, -1.0, 1e-12);
    EXPECT_NEAR(b.ymin, -1.0, 1e-12);
    EXPECT_NEAR(b.xmax, 3.0, 1e-12);
    EXPECT_NEAR(b.ymax, 3.0, 1e-12);
    // With radius 2 the quarter is 2 * pi / 2 = pi long and the complement 3 pi. Reversing the
    // range does not make the length negative.
    EXPECT_NEAR(path_arc_length(q, 0, 1), kPi, 1e-12);
    EXPECT_NEAR(path_arc_length(q, 0, 2), 4 * kPi, 1e-12);
    EXPECT_NEAR(path_arc_length(q, 1, 2), 3 * kPi, 1e-12);
    EXPECT_NEAR(path_arc_length(q, 2, 1), 3 * kPi, 1e-12);
    double k = 0;
    ASSERT_TRUE(path_arc_curvature(q, &k));
    EXPECT_NEAR(k, 0.5, 1e-15);
}

TEST_F(LineArcTest, ArcProjectionOverRanges)
{
    const PathArcBody circle = unit_circle();
    struct Case {
        const char* name;
        double a, b;
        PathPoint q;
        bool on;
        double t;
    } cases[] = {
        {"centre of the whole circle", 0, 2, {0, 0}, true, 1.0},
        {"centre of the stored arc", 0, 1, {0, 0}, true, 0.5},
        {"upper half", 0, 2, {0, 3}, true, 0.5},
        {"lower half on the complement", 0, 2, {0, -3}, true, 1.5},
        {"lower half, range 0..1", 0, 1, {0.5, -3}, false, NAN},
        {"complement only", 1, 2, {-3, -0.01}, true, NAN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double t = -1;
        PathPoint f{};
        // The centre is equally far from the whole circle, so the middle of the asked range is
        // returned: 1 for 0 to 2, 0.5 for 0 to 1.
        EXPECT_EQ(path_arc_project(circle, c.a, c.b, c.q, &t, &f), c.on);
        if (!std::isnan(c.t)) {
            EXPECT_NEAR(t, c.t, 1e-12);
        }
        // The centre is left out because no ray leads from it towards a foot, and dividing by its
        // zero length would give NaN.
        if (c.on && (c.q.x != 0 || c.q.y != 0)) {
            // The foot lies on the circle, on the ray towards Q.
            const double len = std::hypot(c.q.x, c.q.y);
            EXPECT_NEAR(f.x, c.q.x / len, 1e-12);
            EXPECT_NEAR(f.y, c.q.y / len, 1e-12);
            PathPoint p;
            path_arc_eval(circle, t, &p, nullptr);
            EXPECT_NEAR(dist(p, f), 0.0, 1e-12);
        }
    }
    // A quarter arc: a point beside its complement is not on the range 0..1.
    const PathArcBody q = quarter_arc();
    double t = 0;
    // As with lines, a miss still reports where the projection fell: (0, 2) projects to t 1,
    // outside 0 to 0.5. The next call shows that a range of a single parameter works and includes
    // its end.
    EXPECT_FALSE(path_arc_project(q, 0, 0.5, PathPoint{0, 2}, &t, nullptr));
    EXPECT_NEAR(t, 1.0, 1e-12);  // the projection's own parameter
    EXPECT_TRUE(path_arc_project(q, 1, 1, PathPoint{0, 2}, &t, nullptr));
    EXPECT_NEAR(t, 1.0, 1e-12);
    EXPECT_TRUE(path_arc_project(q, 0, 0.5, PathPoint{2, 2}, &t, nullptr));
    // This point faces the complement, so it belongs to the range 0 to 2 but not to 0 to 1.
    EXPECT_FALSE(path_arc_project(q, 0, 1, PathPoint{-1, -1.2}, &t, nullptr));
    EXPECT_TRUE(path_arc_project(q, 0, 2, PathPoint{-1, -1.2}, &t, nullptr));
    EXPECT_GT(t, 1.0);
}

TEST_F(LineArcTest, ArcLocation)
{
    const PathArcBody q = quarter_arc();
    PathParam prm{};
    double d = -1;
    const double s = std::sqrt(0.5);
    // The point lies at 45 degrees and radius 1.05, hence t 0.5 and distance 0.05. At radius 1.2
    // the distance 0.2 exceeds the limit 0.1.
    EXPECT_TRUE(path_arc_locate(q, 0, 1, PathPoint{1.05 * s, 1.05 * s}, 0.1, &prm, &d));
    EXPECT_NEAR(prm.t, 0.5, 1e-12);
    EXPECT_EQ(prm.span, 0);
    EXPECT_NEAR(d, 0.05, 1e-12);
    EXPECT_FALSE(path_arc_locate(q, 0, 1, PathPoint{1.2 * s, 1.2 * s}, 0.1, &prm, &d));
    // The point is 0.01 from the full circle but far from the stored quarter, so only a range that
    // takes in the complement finds it.
    EXPECT_FALSE(path_arc_locate(q, 0, 1, PathPoint{-1.01, 0}, 0.1, &prm, &d));
    EXPECT_TRUE(path_arc_locate(q, 0, 2, PathPoint{-1.01, 0}, 0.1, &prm, &d));
    EXPECT_GT(prm.t, 1.0);
    EXPECT_EQ(prm.span, 1);
}

TEST_F(LineArcTest, ArcSplineNets)
{
    struct Case {
        const char* name;
        PathArcBody arc;
        bool full;
        // The counts fit one quadratic piece per quarter turn, neighbours sharing a control point:
        // 2 * 1 + 1 = 3, 2 * 2 + 1 = 5 and 2 * 4 + 1 = 9.
        int32_t count;
    } cases[] = {
        {"quarter", quarter_arc(), false, 3},
        {"half", PathArcBody{{{1, 0}, 1, {-1, 0}}, 0}, false, 5},
        {"whole", unit_circle(), true, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SplinePtr s(path_arc_to_spline(c.arc, c.full));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->count, c.count);
        EXPECT_EQ(s->order, 3);
        EXPECT_EQ(s->knots[0], 0.0);
        // There are count plus order knots, so the last index is count + 2. The knots span the
        // path's own parameters, ending at 2 for the whole circle.
        EXPECT_EQ(s->knots[c.count + 2], c.full ? 2.0 : 1.0);
        // Control points: first and last are the path's ends.
        PathPoint p0, p1;
        path_arc_eval(c.arc, 0, &p0, nullptr);
        path_arc_eval(c.arc, c.full ? 2 : 1, &p1, nullptr);
        // Coordinates are stored multiplied by their weight, so x and y must be divided by the
        // third value to get the actual point.
        EXPECT_NEAR(s->control[0] / s->control[2], p0.x, 1e-12);
        const int last = 3 * (c.count - 1);
        EXPECT_NEAR(s->control[last] / s->control[last + 2], p1.x, 1e-12);
        EXPECT_NEAR(s->control[last + 1] / s->control[last + 2], p1.y, 1e-12);
    }
}

TEST_F(LineArcTest, ArcTransformsKeepTheDegenerateFlag)
{
    PathArcBody b{};
    path_arc_body_make(&b, PathPoint{1, 1}, 0, 0, 1, 1, nullptr);
    PathArcBody o{};
    path_arc_body_translate(b, PathPoint{1, 0}, &o);
    EXPECT_EQ(o.degenerate, 1);
    path_arc_body_scale(b, PathPoint{0, 0}, 2, &o);
    EXPECT_EQ(o.degenerate, 1);
    PathPoint c;
    path_arc_body_centre(o, &c);
    EXPECT_NEAR(c.x, 2.0, 1e-9);
    path_arc_body_rotate(b, PathPoint{0, 0}, 0, 1, &o);
    EXPECT_EQ(o.degenerate, 1);
    path_arc_body_mirror(quarter_arc(), PathPoint{0, 0}, PathPoint{0, 1}, &o);
    EXPECT_EQ(o.degenerate, 0);
    EXPECT_LT(o.seg.bulge, 0.0);
    // This matrix swaps x and y. Its determinant is -1, so orientation flips and the bulge changes
    // sign, even on a degenerate arc.
    EXPECT_TRUE(path_arc_body_transform(b, PathMatrix{0, 1, 0, 1, 0, 0}, &o));
    EXPECT_EQ(o.degenerate, 1);
    EXPECT_LT(o.seg.bulge, 0.0);  // a reflection
    o.degenerate = 7;
    // Stretching y alone would turn a circle into an ellipse, which this body cannot hold. The
    // call fails, and the 7 shows the output was not touched.
    EXPECT_FALSE(path_arc_body_transform(b, PathMatrix{1, 0, 0, 0, 2, 0}, &o));
    EXPECT_EQ(o.degenerate, 7);

    ArcPtr comp(path_arc_complement_body(b));
    ASSERT_TRUE(comp);
    EXPECT_EQ(comp->degenerate, 1);
    // A bulge of 0 is a straight segment; it lies on no circle, so there is no complement to
    // return.
    EXPECT_FALSE(ArcPtr(path_arc_complement_body(PathArcBody{{{0, 0}, 0, {1, 0}}, 0})));
}

// --- offsets -----------------------------------------------------------------------------------------

TEST_F(LineArcTest, ArcOffsets)
{
    const PathArcBody q = quarter_arc(PathPoint{0, 0}, 2);  // ccw: right of travel is outward
    struct Case {
        const char* name;
        double r;
        bool degenerate;
        double radius;
    } cases[] = {
        {"outward", 1, false, 3},
        {"inward", -1, false, 1},
        {"inward past the centre", -3, true, 0},
        {"inward to the centre", -2, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PathArcBody o{};
        ASSERT_TRUE(path_arc_body_offset(q, c.r, &o));
        EXPECT_EQ(o.degenerate, c.degenerate ? 1 : 0);
        double radius = -1;
        path_arc_body_radius(o, &radius);
        EXPECT_NEAR(radius, c.radius, 1e-12);
        PathPoint centre;
        path_arc_body_centre(o, &centre);
        EXPECT_NEAR(centre.x, 0.0, 1e-12);
        EXPECT_NEAR(centre.y, 0.0, 1e-12);
        if (c.degenerate) {
            PathPoint p;
            path_arc_eval(o, 0.5, &p, nullptr);
            EXPECT_NEAR(std::hypot(p.x, p.y), 0.0, 1e-12);
        }
    }
    // A degenerate arc grows into the circle of the distance.
    PathArcBody point{};
    path_circle_body_set(&point, PathPoint{3, 3}, 0);
    PathArcBody o{};
    // The flag matters here: a degenerate body has a centre to grow from, so 0.5 makes a circle of
    // that radius about (3, 3). The unflagged arc with coinciding ends, further down, has none and
    // is refused.
    ASSERT_TRUE(path_arc_body_offset(point, 0.5, &o));
    EXPECT_EQ(o.degenerate, 0);
    double radius = 0;
    path_arc_body_radius(o, &radius);
    EXPECT_NEAR(radius, 0.5, 1e-9);
    PathPoint centre;
    path_arc_body_centre(o, &centre);
    EXPECT_NEAR(centre.x, 3.0, 1e-9);
    // Offsetting a point by nothing leaves the point.
    ASSERT_TRUE(path_arc_body_offset(point, 0, &o));
    EXPECT_EQ(o.degenerate, 1);
    // A chord of no length gives nothing.
    o.degenerate = 9;
    EXPECT_FALSE(path_arc_body_offset(PathArcBody{{{1, 1}, 0.5, {1, 1}}, 0}, 1, &o));
    EXPECT_EQ(o.degenerate, 9);
}

// --- flattening -----------------------------------------------------------------------------------------

TEST_F(LineArcTest, WholeCircleFlattensOnceAroundBothWays)
{
    const PathArcBody circle = unit_circle();
    // Staying within 0.001 of a unit circle limits a chord to about 0.0894 radians, so at least 71
    // chords are needed and 400 places leave ample room.
    std::vector<PathPoint> f(400), b(400);
    std::vector<PathParam> fp(400), bp(400);
    int32_t nf = 0, nb = 0;
    double stop = -1;
    ASSERT_TRUE(path_arc_flatten(circle, 0, 2, 0.001, true, f.data(), fp.data(), 400, &nf, &stop));
    EXPECT_EQ(stop, 2.0);
    ASSERT_TRUE(path_arc_flatten(circle, 2, 0, 0.001, false, b.data(), bp.data(), 400, &nb, &stop));
    EXPECT_EQ(stop, 0.0);
    // Both directions must choose the same points. This equality also keeps the mirrored index nb
    // - 1 - i below within the filled part of the backward buffers.
    ASSERT_EQ(nf, nb);
    EXPECT_EQ(fp[0].t, 0.0);
    EXPECT_EQ(fp[nf - 1].t, 2.0);
    int at_one = 0;
    for (int32_t i = 0; i < nf; ++i) {
        EXPECT_NEAR(std::hypot(f[i].x, f[i].y), 1.0, 1e-12);
        if (i > 0) {
            EXPECT_GT(fp[i].t, fp[i - 1].t);
            // Chords stay within the tolerance of the circle.
            const double mid = std::hypot((f[i].x + f[i - 1].x) / 2, (f[i].y + f[i - 1].y) / 2);
            EXPECT_LT(1 - mid, 0.001);
        }
        // The span is checked strictly on either side of t 1; the joint belongs to both arcs, so
        // its span is left open.
        if (fp[i].t < 1 - 1e-12) {
            EXPECT_EQ(fp[i].span, 0);
        } else if (fp[i].t > 1 + 1e-12) {
            EXPECT_EQ(fp[i].span, 1);
        }
        if (std::fabs(fp[i].t - 1.0) < 1e-12)
            ++at_one;
        PathPoint p;
        path_arc_eval(circle, fp[i].t, &p, nullptr);
        EXPECT_NEAR(dist(p, f[i]), 0.0, 1e-9);
        EXPECT_NEAR(dist(f[i], b[nb - 1 - i]), 0.0, 1e-9);
        EXPECT_NEAR(fp[i].t, bp[nb - 1 - i].t, 1e-9);
    }
    EXPECT_EQ(at_one, 1);  // where the two arcs meet, one point
}

TEST_F(LineArcTest, ArcFlatteningRanges)
{
    const PathArcBody q = quarter_arc();
    struct Case {
        const char* name;
        double a, b;
        // The flag must agree with the order of the range: true for a rising one, false for a
        // falling one.
        bool forward;
    } cases[] = {
        {"on the arc", 0.2, 0.8, true},
        {"on the complement", 1.2, 1.9, true},
        {"across", 0.5, 1.5, true},
        {"on the arc backward", 0.8, 0.2, false},
        {"on the complement backward", 1.9, 1.2, false},
        {"across backward", 1.5, 0.5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PathPoint pts[200];
        PathParam prm[200];
        int32_t n = 0;
        double stop = -1;
        ASSERT_TRUE(path_arc_flatten(q, c.a, c.b, 0.01, c.forward, pts, prm, 200, &n, &stop));
        EXPECT_NEAR(stop, c.b, 1e-12);
        ASSERT_GE(n, 2);
        EXPECT_NEAR(prm[0].t, c.a, 1e-12);
        EXPECT_NEAR(prm[n - 1].t, c.b, 1e-12);
        for (int32_t i = 0; i < n; ++i) {
            // Evaluating at the reported parameter must give the reported point, on both arcs and
            // across their joint.
            PathPoint p;
            path_arc_eval(q, prm[i].t, &p, nullptr);
            EXPECT_NEAR(dist(p, pts[i]), 0.0, 1e-9);
            if (i > 0) {
                EXPECT_EQ(prm[i].t > prm[i - 1].t, c.forward);
            }
        }
    }
}

TEST_F(LineArcTest, ArcFlatteningResumesWhereTheBufferFilled)
{
    const PathArcBody circle = unit_circle();
    std::vector<PathPoint> all;
    PathPoint pts[7];
    PathParam prm[7];
    double from = 0;
    bool done = false;
    // A tolerance of 0.01 needs at least 23 chords, so seven places cannot hold the circle and
    // several rounds are forced. The limit of 100 ends the loop even if a call makes no progress.
    for (int round = 0; round < 100 && !done; ++round) {
        int32_t n = 0;
        double stop = -1;
        done = path_arc_flatten(circle, from, 2, 0.01, true, pts, prm, 7, &n, &stop);
        // Each batch after the first repeats the point it resumes at.
        for (int32_t i = all.empty() ? 0 : 1; i < n; ++i)
            all.push_back(pts[i]);
        if (!done) {
            // For an arc the stop value is the parameter of the last point written, unlike a line,
            // where it is that of the first point missing. Resuming there repeats one point, which
            // the loop above drops.
            EXPECT_NEAR(stop, prm[n - 1].t, 1e-12);
            EXPECT_GT(stop, from);
        }
        from = stop;
    }
    ASSERT_TRUE(done);
    int32_t n = 0;
    std::vector<PathPoint> once(400);
    ASSERT_TRUE(path_arc_flatten(circle, 0, 2, 0.01, true, once.data(), nullptr, 400, &n, nullptr));
    // The counts need not be equal, since each resumed call divides the remaining range afresh and
    // may place its points differently.
    EXPECT_GE(all.size(), static_cast<std::size_t>(n));
    EXPECT_NEAR(all.back().x, 1.0, 1e-12);
    EXPECT_NEAR(all.back().y, 0.0, 1e-12);
}

TEST_F(LineArcTest, DegenerateArcFlattensToItsCentreTwice)
{
    PathArcBody b{};
    path_circle_body_set(&b, PathPoint{2, 3}, 0);
    PathPoint pts[2];
    PathParam prm[2];
    int32_t n = 0;
    double stop = -1;
    // Both points are the centre, yet they carry the two ends of the range, 0.5 and 1.5, with the
    // span of the arc each falls on.
    ASSERT_TRUE(path_arc_flatten(b, 0.5, 1.5, 0.01, true, pts, prm, 2, &n, &stop));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(stop, 1.5);
    EXPECT_NEAR(pts[0].x, 2.0, 1e-9);
    EXPECT_NEAR(pts[1].y, 3.0, 1e-9);
    EXPECT_EQ(prm[0].span, 0);
    EXPECT_EQ(prm[1].span, 1);
    // Starting at index 1 leaves one place for two points, so the call reports that it is
    // unfinished.
    n = 1;
    EXPECT_FALSE(path_arc_flatten(b, 0.5, 1.5, 0.01, true, pts, prm, 2, &n, &stop));
    EXPECT_EQ(stop, 1.5);
}

// --- corners --------------------------------------------------------------------------------------------

TEST_F(LineArcTest, CornerEvaluation)
{
    // A corner is one point with an incoming and an outgoing direction. The point answers for the
    // whole range, but a derivative exists only at the ends: the incoming one at 0, the outgoing
    // one at 1.
    const PathCornerBody c{{1, 2}, {1, 0}, {0, 1}};
    PathPoint p, d;
    ASSERT_TRUE(path_corner_eval(c, 0, &p, &d));
    EXPECT_EQ(p.x, 1.0);
    EXPECT_EQ(d.x, 1.0);
    // The parameter need only be within tolerance of an end, so 1 + 1e-10 counts as 1.
    ASSERT_TRUE(path_corner_eval(c, 1 + 1e-10, &p, &d));
    EXPECT_EQ(d.y, 1.0);
    // Between the ends there is no derivative, so asking for one fails, while the same call with a
    // null derivative succeeds. path_corner_derivs draws the same line between order 1 and order
    // 0.
    EXPECT_FALSE(path_corner_eval(c, 0.5, &p, &d));
    EXPECT_TRUE(path_corner_eval(c, 0.5, &p, nullptr));
    EXPECT_EQ(p.y, 2.0);
    PathPoint out[3];
    ASSERT_TRUE(path_corner_derivs(c, 1, 2, out));
    EXPECT_EQ(out[0].y, 2.0);
    EXPECT_EQ(out[1].y, 1.0);
    EXPECT_EQ(out[2].x, 0.0);
    EXPECT_FALSE(path_corner_derivs(c, 0.5, 1, out));
    EXPECT_TRUE(path_corner_derivs(c, 0.5, 0, out));
}

TEST_F(LineArcTest, CornerJoinArcs)
{
    const PathCornerBody c{{1, 1}, {1, 0}, {0, 1}};
    PathArcBody a{};
    a.degenerate = 5;
    EXPECT_FALSE(path_corner_join_arc(c, 0.0, &a));
    EXPECT_EQ(a.degenerate, 5);  // nothing made
    // The sign of the distance does not carry over into the radius, which is 1. Turning from +x to
    // +y is a left turn of 90 degrees, hence the positive bulge tan(pi / 8), and the arc is
    // centred on the corner.
    ASSERT_TRUE(path_corner_join_arc(c, -1.0, &a));
    EXPECT_EQ(a.degenerate, 0);
    EXPECT_NEAR(a.seg.bulge, std::tan(kPi / 8), 1e-15);
    PathPoint centre;
    path_arc_body_centre(a, &centre);
    EXPECT_NEAR(centre.x, 1.0, 1e-12);
    EXPECT_NEAR(centre.y, 1.0, 1e-12);
    double r = 0;
    path_arc_body_radius(a, &r);
    EXPECT_NEAR(r, 1.0, 1e-12);
    // Without directions there is nothing to join: the corner point stands.
    ASSERT_TRUE(path_corner_join_arc(PathCornerBody{{1, 1}, {0, 0}, {0, 1}}, 1.0, &a));
    EXPECT_EQ(a.degenerate, 1);
    path_arc_body_centre(a, &centre);
    EXPECT_NEAR(centre.x, 1.0, 1e-12);
    EXPECT_NEAR(centre.y, 1.0, 1e-12);
}
