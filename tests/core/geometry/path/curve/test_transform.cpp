// In-place transforms of paths and the conversion to splines.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/base/PathMatrix.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "core/geometry/path/base/PathVector.h"
#include "tests/core/geometry/path/PathTestHelpers.h"

using namespace path_test;

namespace {

class PathTransformTest : public PathFixture {};

// A named recipe for a path. Transforms work in place, so tests need a fresh object for each run
// rather than one shared instance.
struct NamedPath {
    std::string name;
    // Returns a new path that the caller owns; the tests hand it straight to a PathObjPtr.
    std::function<PathObj*()> make;
};

// One sample path per kind that can be sampled along its length, shared by the transform and the
// spline conversion tests. A kind added here is run through both. Corners have a test of their
// own, since they have no spline form.
std::vector<NamedPath> every_kind()
{
    return {
        {"line",
         [] {
             return path_line_new(PathPoint{1, 2}, PathPoint{7, -3});
         }},
        {"arc",
         [] {
             // The last three arguments are start angle, swept angle and turning direction, so
             // this arc runs from 0.3 to 2.3 rad, not to 2.0.
             return path_arc_new(PathPoint{1, 1}, 3.0, 0.3, 2.0, 1);
         }},
        {"circle",
         [] {
             return path_circle_new(PathPoint{-1, 2}, 2.5);
         }},
        {"polyline",
         [] {
             PathObj* p = path_poly_new(PathPoint{0, 0});
             path_poly_add_vertex(p, PathPoint{4, 0});
             path_poly_add_arc_tangent(p, PathPoint{6, 3});
             path_poly_add_vertex(p, PathPoint{1, 5});
             return p;
         }},
        {"multi-block polyline",
         [] {
             // The vertex (6, 2) ends the first block and starts the second, where it carries the
             // bulge of the segment that leaves it.
             PathObj* p = multi_block_polyline({{{0, 0, 0}, {4, 0, 0.4}, {6, 2, 0}}, {{6, 2, -0.3}, {3, 5, 0}}});
             path_update_box(p);
             return p;
         }},
        {"ellipse",
         [] {
             return path_ellipse_new(PathPoint{2, 1}, 5.0, 2.0, 0.4);
         }},
        {"spline",
         [] {
             const PathPoint pts[] = {{0, 0}, {2, 3}, {5, 1}, {8, 4}, {10, 0}};
             return path_spline_through(pts, 5);
         }},
    };
}

// Points of the path at n + 1 parameters over its range.
std::vector<PathPoint> sample(const PathObj* p, int n = 40)
{
    std::vector<PathPoint> out;
    for (int i = 0; i <= n; ++i) {
        PathParam t{p->start.t + (p->end.t - p->start.t) * i / n, 0};
        // The span of 0 above is only a placeholder. It has to be resolved for this path before
        // evaluation, because span numbering differs by kind: an order-3 net starts at span 2.
        path_param_normalise_span(p, &t);
        PathPoint q{};
        EXPECT_TRUE(path_point_at_param(p, t, &q));
        out.push_back(q);
    }
    return out;
}

using PointMap = std::function<PathPoint(const PathPoint&)>;

// Compares point by point at equal fractions of the range. A transform that kept the shape but
// changed the parametrisation would fail here.
void expect_mapped(const std::vector<PathPoint>& before, const PathObj* after, const PointMap& map, double tol,
                   const std::string& name)
{
    // The same number of steps as before makes index i mean the same fraction in both lists.
    const std::vector<PathPoint> got = sample(after, static_cast<int>(before.size()) - 1);
    ASSERT_EQ(got.size(), before.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(dist(got[i], map(before[i])), 0.0, tol) << name << " #" << i;
}

}  // namespace

TEST_F(PathTransformTest, EveryKindMovesWithItsPoints)
{
    const PathPoint c{1.5, -0.5};
    const double angle = 0.7;
    // The initialiser order is a, b, tx, c, d, ty, so this maps (x, y) to (x + 0.4 y + 2, y - 1).
    const PathMatrix shear{1.0, 0.4, 2.0, 0.0, 1.0, -1.0};
    PathMatrix rot{};
    rot.a = std::cos(angle);
    rot.b = -std::sin(angle);
    rot.c = std::sin(angle);
    rot.d = std::cos(angle);
    rot.tx = 3.0;
    rot.ty = -2.0;
    // Pairs a transform of a whole path with the same transform of a single point. The point
    // version is the expected result for each sample.
    struct Op {
        std::string name;
        std::function<PathObj*(PathObj*)> apply;
        PointMap map;
        // True when the map sends circles to circles. Polylines are compared by samples only under
        // such maps.
        bool keeps_circles;
    };
    const std::vector<Op> ops = {
        {"translate",
         [](PathObj* p) {
             return path_translate(p, PathPoint{3, -4});
         },
         [](const PathPoint& q) {
             return PathPoint{q.x + 3, q.y - 4};
         },
         true},
        {"rotate", [&](PathObj* p) { return path_rotate(p, c, angle); },
         [&](const PathPoint& q) {
             PathPoint r{};
             path_point_rotate(q, c, angle, &r);
             return r;
         },
         true},
        {"scale", [&](PathObj* p) { return path_scale(p, c, -1.5); },
         [&](const PathPoint& q) {
             // Scaling about c is c - 1.5 (q - c), which expands to -1.5 q + 2.5 c. The negative
             // factor adds a half turn: q.x = 2.5 goes to 0, as far left of c.x = 1.5 as 1.5 times
             // its distance.
             return PathPoint{-1.5 * q.x + 2.5 * c.x, -1.5 * q.y + 2.5 * c.y};
         },
         true},
        {"mirror",
         [](PathObj* p) {
             return path_mirror(p, PathPoint{0, 1}, PathPoint{2, 3});
         },
         [](const PathPoint& q) {
             PathPoint r{};
             // path_mirror takes two points on the line, while path_point_mirror takes one point
             // and the unit normal. The line runs along (1, 1), so the normal is (s, -s). As a
             // check, (1, 1) goes to (0, 2).
             const double s = 1.0 / std::sqrt(2.0);
             path_point_mirror(q, PathPoint{0, 1}, PathPoint{s, -s}, &r);
             return r;
         },
         true},
        {"matrix rotation", [&](PathObj* p) { return path_transform(p, rot); },
         [&](const PathPoint& q) {
             PathPoint r{};
             path_matrix_apply(q, rot, &r);
             return r;
         },
         true},
        {"matrix shear", [&](PathObj* p) { return path_transform(p, shear); },
         [&](const PathPoint& q) {
             PathPoint r{};
             path_matrix_apply(q, shear, &r);
             return r;
         },
         false},
    };
    for (const NamedPath& k : every_kind()) {
        for (const Op& op : ops) {
            PathObjPtr p(k.make());
            // Samples and kind are read before the transform because it overwrites the object, and
            // the kind itself can change: the shear turns an arc into an ellipse net.
            const std::vector<PathPoint> before = sample(p.get());
            const int32_t kind = p->kind;
            // Success returns the pointer that was passed in. The path is never moved to a new
            // object, so the PathObjPtr remains the owner even when the kind changes.
            ASSERT_EQ(op.apply(p.get()), p.get()) << k.name << " " << op.name;
            if (kind == PATH_POLYLINE && !op.keeps_circles) {
                // Polylines keep their bulges under any matrix: only the vertices follow.
                continue;
            }
            expect_mapped(before, p.get(), op.map, 1e-9, k.name + " " + op.name);
            // The box is recomputed and holds the moved curve.
            for (const PathPoint& q : sample(p.get())) {
                EXPECT_GE(q.x, p->box.xmin - 1e-9) << k.name << " " << op.name;
                EXPECT_LE(q.y, p->box.ymax + 1e-9) << k.name << " " << op.name;
            }
        }
    }
}

TEST_F(PathTransformTest, NonUniformScaleOfHalfCircleGivesEllipseNet)
{
    // Half circle of radius 3 about (1, 1): bulge 1.
    PathObjPtr arc(path_arc_new(PathPoint{1, 1}, 3.0, 0.2, kPi, 1));
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(path_arc_body_of(arc.get())->seg.bulge, 1.0, 1e-12);
    const std::vector<PathPoint> before = sample(arc.get(), 64);
    PathMatrix m{};
    // Only x is stretched, by 2 about x = 0.5, so the arc centre (1, 1) moves to (1.5, 1).
    path_matrix_scale_about(PathPoint{0.5, -2}, 2.0, 1.0, &m);
    ASSERT_EQ(path_transform(arc.get(), m), arc.get());
    EXPECT_EQ(arc->kind, PATH_ELLIPSE);
    // The spline body is fetched only after the transform, since until then the object holds an
    // arc body.
    const PathSplineBody* s = path_spline_body_of(arc.get());
    // Two quarter pieces give 1 + 2 * 2 = 5 control points.
    EXPECT_EQ(s->count, 5);
    EXPECT_EQ(s->order, 3);
    // For a net, the span is the index of the knot where the interval begins. With knots 0, 0, 0,
    // 0.5, 0.5, 1, 1, 1 the first interval with any length starts at index 2 and the last at index
    // 4.
    EXPECT_EQ(arc->start.span, 2);
    EXPECT_EQ(arc->end.span, 4);
    EXPECT_EQ(arc->start.t, 0.0);
    EXPECT_EQ(arc->end.t, 1.0);
    // Every point at the same parameter is the scaled point of the arc.
    for (std::size_t i = 0; i < before.size(); ++i) {
        // The arc ran from 0 to 1, so i / 64 is the same parameter that sample() used for
        // before[i].
        PathParam t{static_cast<double>(i) / 64, 0};
        path_param_normalise_span(arc.get(), &t);
        PathPoint got{}, want{};
        ASSERT_TRUE(path_point_at_param(arc.get(), t, &got));
        path_matrix_apply(before[i], m, &want);
        EXPECT_NEAR(got.x, want.x, 1e-12) << i;
        EXPECT_NEAR(got.y, want.y, 1e-12) << i;
    }
}

TEST_F(PathTransformTest, ArcNetSizesUnderNonUniformScale)
{
    PathMatrix m{};
    path_matrix_scale_about(PathPoint{0, 0}, 1.0, 3.0, &m);
    struct Case {
        std::string name;
        std::function<PathObj*()> make;
        // Points in the resulting net: one plus two per quadratic piece.
        int32_t count;
        // Knot index of the last interval in use, which is count - 1 in these nets.
        int32_t end_span;
    };
    const std::vector<Case> cases = {
        {"quarter",
         [] {
             return path_arc_new(PathPoint{0, 0}, 1.0, 0.0, kPi / 2, 1);
         },
         3, 2},
        {"half",
         [] {
             // A half circle needs two pieces, because a single one would have the middle weight
             // cos(90 degrees) = 0.
             return path_arc_new(PathPoint{0, 0}, 1.0, 0.0, kPi, -1);
         },
         5, 4},
        {"three quarters",
         [] {
             // Two pieces of 135 degrees each are enough; there is no rule of one piece per
             // quarter.
             return path_arc_new(PathPoint{0, 0}, 1.0, 0.0, 1.5 * kPi, 1);
         },
         5, 4},
        {"full circle",
         [] {
             return path_circle_new(PathPoint{2, 2}, 1.0);
         },
         9, 8},
        {"quarter run onto its complement",
         [] {
             PathObj* p = path_arc_new(PathPoint{0, 0}, 1.0, 0.0, kPi / 2, 1);
             // Parameters above 1 run past the arc's own end onto the rest of its circle. A net of
             // the quarter alone could not hold them, so the result has the nine points of a full
             // circle.
             p->end = PathParam{1.5, 1};
             return p;
         },
         9, 8},
    };
    for (const Case& c : cases) {
        PathObjPtr p(c.make());
        // Copied by value, because the transform rewrites the spans in place. The t values must
        // come through bit for bit, so that parameters held elsewhere for this path keep their
        // meaning.
        const PathParam start = p->start, end = p->end;
        const std::vector<PathPoint> before = sample(p.get());
        ASSERT_EQ(path_transform(p.get(), m), p.get()) << c.name;
        EXPECT_EQ(p->kind, PATH_ELLIPSE) << c.name;
        EXPECT_EQ(path_spline_body_of(p.get())->count, c.count) << c.name;
        EXPECT_EQ(p->start.span, 2) << c.name;
        EXPECT_EQ(p->end.span, c.end_span) << c.name;
        EXPECT_EQ(p->start.t, start.t) << c.name;
        EXPECT_EQ(p->end.t, end.t) << c.name;
        expect_mapped(
            before, p.get(),
            [&](const PathPoint& q) {
                PathPoint r{};
                path_matrix_apply(q, m, &r);
                return r;
            },
            1e-12, c.name);
    }
}

TEST_F(PathTransformTest, ArcsStayArcsUnderSimilarities)
{
    PathObjPtr p(path_arc_new(PathPoint{1, 1}, 2.0, 0.0, 1.0, 1));
    const double bulge = path_arc_body_of(p.get())->seg.bulge;
    path_scale(p.get(), PathPoint{1, 1}, 2.0);
    double r = 0.0;
    ASSERT_TRUE(path_arc_radius(p.get(), &r));
    EXPECT_NEAR(r, 4.0, 1e-12);
    // The bulge depends only on the swept angle, so a scale must leave the stored value untouched,
    // and the comparison is exact.
    EXPECT_EQ(path_arc_body_of(p.get())->seg.bulge, bulge);

    PathPoint s0{}, e0{};
    path_start_point(p.get(), &s0);
    path_end_point(p.get(), &e0);
    path_mirror(p.get(), PathPoint{0, 0}, PathPoint{1, 0});
    // A reflection reverses the turning direction, so the sign flips. The ends are not swapped:
    // the start still maps to the start, as the next checks show.
    EXPECT_EQ(path_arc_body_of(p.get())->seg.bulge, -bulge);
    PathPoint s1{}, e1{};
    path_start_point(p.get(), &s1);
    path_end_point(p.get(), &e1);
    EXPECT_NEAR(dist(s1, PathPoint{s0.x, -s0.y}), 0.0, 1e-12);
    EXPECT_NEAR(dist(e1, PathPoint{e0.x, -e0.y}), 0.0, 1e-12);

    PathMatrix rot{std::cos(1.0), -std::sin(1.0), 0.0, std::sin(1.0), std::cos(1.0), 0.0};
    ASSERT_NE(path_transform(p.get(), rot), nullptr);
    // A rotation given as a general matrix has to be recognised as keeping circles; otherwise the
    // arc would become an ellipse net as under a non-uniform scale.
    EXPECT_EQ(p->kind, PATH_ARC);
    ASSERT_TRUE(path_arc_radius(p.get(), &r));
    EXPECT_NEAR(r, 4.0, 1e-12);

    // The degenerate flag survives.
    PathObjPtr point(path_arc_new(PathPoint{1, 1}, 0.0, 0.0, 1.0, 1));
    path_translate(point.get(), PathPoint{2, 3});
    EXPECT_EQ(path_arc_body_of(point.get())->degenerate, 1);
    PathPoint q{};
    ASSERT_TRUE(path_start_point(point.get(), &q));
    EXPECT_NEAR(dist(q, PathPoint{3, 4}), 0.0, 1e-9);
}

TEST_F(PathTransformTest, SplineBoxMovesWithTheSpline)
{
    const PathPoint pts[] = {{0, 0}, {2, 3}, {5, 1}, {8, 4}};
    PathObjPtr s(path_spline_through(pts, 4));
    // A copy, not a reference, because the translation updates the box inside the object.
    const PathBox before = s->box;
    path_translate(s.get(), PathPoint{10, -5});
    EXPECT_NEAR(s->box.xmin, before.xmin + 10, 1e-12);
    EXPECT_NEAR(s->box.xmax, before.xmax + 10, 1e-12);
    EXPECT_NEAR(s->box.ymin, before.ymin - 5, 1e-12);
    EXPECT_NEAR(s->box.ymax, before.ymax - 5, 1e-12);
}

TEST_F(PathTransformTest, OffsetSplines)
{
    // A circle of radius 2 as a net, drawn at offset 1 (outside).
    PathObjPtr e(path_ellipse_new(PathPoint{0, 0}, 2.0, 2.0, 0.0));
    path_spline_body_of(e.get())->offset = 1.0;
    PathPoint p{};
    // Span 2 is the first quarter, 0 to 0.5, so this parameter is already resolved. The radius is
    // 2 plus the offset of 1.
    ASSERT_TRUE(path_point_at_param(e.get(), PathParam{0.25, 2}, &p));
    EXPECT_NEAR(std::hypot(p.x, p.y), 3.0, 1e-9);

    // A uniform scale by 2 doubles every length, the offset included.
    PathMatrix m{};
    path_matrix_scale_about(PathPoint{0, 0}, 2.0, 2.0, &m);
    ASSERT_NE(path_transform(e.get(), m), nullptr);
    EXPECT_NEAR(path_spline_body_of(e.get())->offset, 2.0, 1e-12);
    ASSERT_TRUE(path_point_at_param(e.get(), PathParam{0.25, 2}, &p));
    // Radius 4 from the control points plus the scaled offset of 2.
    EXPECT_NEAR(std::hypot(p.x, p.y), 6.0, 1e-9);

    // path_scale agrees with the matrix, a negative factor included.
    PathObjPtr twin(path_clone(e.get()));
    path_scale(twin.get(), PathPoint{1, -1}, -0.5);
    PathMatrix half{};
    path_matrix_scale_about(PathPoint{1, -1}, -0.5, -0.5, &half);
    ASSERT_NE(path_transform(e.get(), half), nullptr);
    // A factor of -0.5 in both directions is a half turn with a shrink and keeps the orientation.
    // The offset therefore scales by the absolute value, 2 * 0.5 = 1, and stays positive.
    EXPECT_NEAR(path_spline_body_of(twin.get())->offset, 1.0, 1e-12);
    EXPECT_NEAR(path_spline_body_of(e.get())->offset, 1.0, 1e-12);
    for (double t : {0.1, 0.7, 1.3}) {
        PathPoint a{}, b{};
        ASSERT_TRUE(path_point_at_param(twin.get(), PathParam{t, 2}, &a));
        ASSERT_TRUE(path_point_at_param(e.get(), PathParam{t, 2}, &b));
        EXPECT_NEAR(dist(a, b), 0.0, 1e-12) << t;
        // Radius 4 x 0.5 plus offset 1, around the moved centre.
        EXPECT_NEAR(dist(a, PathPoint{1.5, -1.5}), 3.0, 1e-9) << t;
    }
    // Undoes the scale by -0.5 about the same point, so the centre is back at the origin with
    // radius 4 and offset 2 for the mirror checks.
    path_scale(e.get(), PathPoint{1, -1}, -2.0);

    // A mirror keeps the curve on the same side of the points.
    PathMatrix flip{-1, 0, 0, 0, 1, 0};
    ASSERT_NE(path_transform(e.get(), flip), nullptr);
    // Mirroring reverses the direction in which the points are run through, so the side meant by a
    // positive offset swaps. The sign has to flip too, or the distance below would be 4 - 2 = 2
    // instead of 6.
    EXPECT_NEAR(path_spline_body_of(e.get())->offset, -2.0, 1e-12);
    ASSERT_TRUE(path_point_at_param(e.get(), PathParam{0.25, 2}, &p));
    EXPECT_NEAR(std::hypot(p.x, p.y), 6.0, 1e-9);
    // The second reflection goes through the other function and must follow the same sign rule,
    // which restores +2.
    path_mirror(e.get(), PathPoint{0, 0}, PathPoint{0, 1});
    EXPECT_NEAR(path_spline_body_of(e.get())->offset, 2.0, 1e-12);
    ASSERT_TRUE(path_point_at_param(e.get(), PathParam{0.25, 2}, &p));
    EXPECT_NEAR(std::hypot(p.x, p.y), 6.0, 1e-9);

    // A non-uniform scale has no offset curve of the same kind: refused, unchanged.
    PathObjPtr before(path_clone(e.get()));
    PathMatrix squash{};
    path_matrix_scale_about(PathPoint{0, 0}, 2.0, 1.0, &squash);
    // A refusal returns null but does not release the path: it is still owned here and is read
    // again below.
    EXPECT_EQ(path_transform(e.get(), squash), nullptr);
    const PathSplineBody* a = path_spline_body_of(e.get());
    const PathSplineBody* b = path_spline_body_of(before.get());
    // Compared exactly, weights included, so the refusal must come before any control value is
    // written.
    for (int32_t i = 0; i < 3 * a->count; ++i)
        EXPECT_EQ(a->control[i], b->control[i]);
    EXPECT_EQ(a->offset, b->offset);
}

TEST_F(PathTransformTest, CornerTransforms)
{
    PathObjPtr c(path_corner_new(PathPoint{1, 0}, PathPoint{1, 0}, PathPoint{0, 1}));
    path_rotate(c.get(), PathPoint{0, 0}, kPi / 2);
    // This pointer is read after each later transform as well, so a corner must keep the same body
    // throughout.
    const PathCornerBody* k = path_corner_body_of(c.get());
    EXPECT_NEAR(k->point.x, 0.0, 1e-12);
    EXPECT_NEAR(k->point.y, 1.0, 1e-12);
    EXPECT_NEAR(k->dir0.y, 1.0, 1e-12);
    // A quarter turn takes the second direction from (0, 1) to (-1, 0).
    EXPECT_NEAR(k->dir1.x, -1.0, 1e-12);
    EXPECT_NEAR(c->box.ymin, 1.0, 1e-12);
    path_mirror(c.get(), PathPoint{0, 0}, PathPoint{1, 0});
    EXPECT_NEAR(k->point.y, -1.0, 1e-12);
    EXPECT_NEAR(k->dir0.y, -1.0, 1e-12);
    PathMatrix m{2, 0, 1, 0, 3, 0};
    ASSERT_NE(path_transform(c.get(), m), nullptr);
    // The point takes the whole matrix: (0, -1) goes to (2 * 0 + 1, 3 * -1) = (1, -3).
    EXPECT_NEAR(k->point.x, 1.0, 1e-12);
    EXPECT_NEAR(k->point.y, -3.0, 1e-12);
    // Directions take only the linear part, without the translation, and are not brought back to
    // unit length: (0, -1) becomes (0, -3).
    EXPECT_NEAR(k->dir0.y, -3.0, 1e-12);
    path_scale(c.get(), PathPoint{1, 0}, 2.0);
    EXPECT_NEAR(k->point.y, -6.0, 1e-12);
    path_translate(c.get(), PathPoint{1, 1});
    EXPECT_NEAR(k->point.x, 2.0, 1e-12);
    // A corner has no curve to convert, so the result is null.
    EXPECT_EQ(path_to_spline(c.get()), nullptr);
}

TEST_F(PathTransformTest, MirrorLineNeedsTwoPoints)
{
    PathObjPtr p(path_line_new(PathPoint{0, 0}, PathPoint{1, 1}));
    // Two equal points give no direction for the mirror line. The call returns null and leaves the
    // path as it was.
    EXPECT_EQ(path_mirror(p.get(), PathPoint{2, 2}, PathPoint{2, 2}), nullptr);
    const PathLineBody* b = path_line_body_of(p.get());
    EXPECT_EQ(b->p1.x, 1.0);
    EXPECT_EQ(path_translate(nullptr, PathPoint{1, 1}), nullptr);
}

TEST_F(PathTransformTest, ClonesTransformed)
{
    PathObjPtr p(path_line_new(PathPoint{0, 0}, PathPoint{1, 0}));
    p->tag = 77;
    PathObjPtr t(path_clone_translated(p.get(), PathPoint{0, 2}));
    // The last two arguments are cosine and sine, not an angle: 0 and 1 mean a quarter turn, which
    // takes (1, 0) to (0, 1).
    PathObjPtr r(path_clone_rotated(p.get(), PathPoint{0, 0}, 0.0, 1.0));
    EXPECT_EQ(path_line_body_of(p.get())->p1.y, 0.0);
    EXPECT_EQ(path_line_body_of(t.get())->p1.y, 2.0);
    EXPECT_NEAR(path_line_body_of(r.get())->p1.y, 1.0, 1e-15);
    // Clones carry the tag of their source along with the geometry.
    EXPECT_EQ(t->tag, 77u);
    EXPECT_EQ(path_clone_translated(nullptr, PathPoint{0, 2}), nullptr);
}

TEST_F(PathTransformTest, ToSplineKeepsTheCurve)
{
    for (const NamedPath& k : every_kind()) {
        PathObjPtr p(k.make());
        PathObjPtr s(path_to_spline(p.get()));
        ASSERT_NE(s, nullptr) << k.name;
        EXPECT_TRUE(path_kind_is_spline(s->kind)) << k.name;
        // The parameter range is kept exactly, so a parameter of the source can be used on the
        // spline without conversion.
        EXPECT_EQ(s->start.t, p->start.t) << k.name;
        EXPECT_EQ(s->end.t, p->end.t) << k.name;
        // The same point at the same parameter.
        for (int i = 0; i <= 40; ++i) {
            PathParam tp{p->start.t + (p->end.t - p->start.t) * i / 40, 0};
            // Each path gets its own copy, because the same t usually lies in a different span
            // number on the source and on its spline.
            PathParam ts = tp;
            path_param_normalise_span(p.get(), &tp);
            path_param_normalise_span(s.get(), &ts);
            PathPoint a{}, b{};
            ASSERT_TRUE(path_point_at_param(p.get(), tp, &a)) << k.name;
            ASSERT_TRUE(path_point_at_param(s.get(), ts, &b)) << k.name << " " << ts.t;
            EXPECT_NEAR(dist(a, b), 0.0, 1e-9) << k.name << " " << tp.t;
        }
        // Resolving the stored end again must change nothing, which shows that the conversion
        // already wrote the proper span for it.
        PathParam chk = s->end;
        path_param_normalise_span(s.get(), &chk);
        EXPECT_EQ(chk.span, s->end.span) << k.name;
    }

    PathObjPtr line(path_line_new(PathPoint{1, 2}, PathPoint{3, 5}));
    PathObjPtr ls(path_to_spline(line.get()));
    EXPECT_EQ(ls->kind, PATH_SPLINE);
    // A line stays linear: two control points at order 2, not raised to a quadratic.
    EXPECT_EQ(path_spline_body_of(ls.get())->count, 2);
    EXPECT_EQ(path_spline_body_of(ls.get())->order, 2);

    PathObjPtr arc(path_arc_new(PathPoint{0, 0}, 1.0, 0.0, 1.0, 1));
    PathObjPtr as(path_to_spline(arc.get()));
    EXPECT_EQ(as->kind, PATH_ELLIPSE);
    // One radian fits in a single piece, so the start and the end share the only interval.
    EXPECT_EQ(as->start.span, 2);
    EXPECT_EQ(as->end.span, 2);
}

TEST_F(PathTransformTest, ToSplineOfSplines)
{
    const PathPoint pts[] = {{0, 0}, {2, 3}, {5, 1}, {8, 4}, {10, 0}, {12, 2}};
    PathObjPtr s(path_spline_through(pts, 6));
    // Over its whole knot range: a plain copy.
    PathObjPtr copy(path_to_spline(s.get()));
    ASSERT_NE(copy, nullptr);
    const PathSplineBody* a = path_spline_body_of(s.get());
    const PathSplineBody* b = path_spline_body_of(copy.get());
    ASSERT_EQ(a->count, b->count);
    for (int32_t i = 0; i < 3 * a->count; ++i)
        EXPECT_EQ(a->control[i], b->control[i]);

    // Cut strictly inside: a shorter body, the same points.
    const double t0 = s->start.t + 0.3 * (s->end.t - s->start.t);
    const double t1 = s->start.t + 0.6 * (s->end.t - s->start.t);
    PathParam p0{t0, 0}, p1{t1, 0};
    path_param_normalise_span(s.get(), &p0);
    path_param_normalise_span(s.get(), &p1);
    // Moving the ends narrows the path without touching its body, so the conversion has to trim
    // the control points itself.
    s->start = p0;
    s->end = p1;
    PathObjPtr cut(path_to_spline(s.get()));
    ASSERT_NE(cut, nullptr);
    const PathSplineBody* c = path_spline_body_of(cut.get());
    EXPECT_LT(c->count, a->count);
    // The cut body has its end knots repeated, so its first interval with any length begins at
    // index order - 1.
    EXPECT_EQ(cut->start.span, c->order - 1);
    // The knots keep the source's parameter values instead of restarting at 0. There are count +
    // order knots, so the last index is count + order - 1.
    EXPECT_EQ(c->knots[0], t0);
    EXPECT_EQ(c->knots[c->count + c->order - 1], t1);
    for (int i = 0; i <= 20; ++i) {
        PathParam t{t0 + (t1 - t0) * i / 20, 0};
        // The cut has fewer knots than the source, so each needs its own span for the shared
        // parameter.
        PathParam u = t;
        path_param_normalise_span(s.get(), &t);
        path_param_normalise_span(cut.get(), &u);
        PathPoint x{}, y{};
        ASSERT_TRUE(path_point_at_param(s.get(), t, &x));
        ASSERT_TRUE(path_point_at_param(cut.get(), u, &y));
        EXPECT_NEAR(dist(x, y), 0.0, 1e-9) << i;
    }
}
