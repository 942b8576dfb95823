// Offset of a single path by kind: lines, arcs, corners, polylines (one path
// per run), splines (the distance carried in the body, split at cusps) and
// order-2 polygons (mitre joins), and the offset through a point.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/offset/PathOffset.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/curve/PathSplineEval.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "tests/core/geometry/path/PathTestHelpers.h"

namespace {

using path_test::dist;
using path_test::expect_vertices;
using path_test::kPi;
using path_test::reversed_vertices;

class OffsetTest : public path_test::PathFixture {};

// The paths an offset appended, freed with their list.
struct Results {
    // The list owns the paths. A pointer from at() is valid only as long as this object lives, and
    // the tests check the number of results before they ask for one.
    PathList* list = path_list_new();
    ~Results() { path_list_free(list, path_free); }
    int32_t count() const { return list->count; }
    PathObj* at(int32_t i) const
    {
        // Walks from the head on every call, with i counted from 0 in the order in which the
        // offset appended its paths.
        const PathNode* n = path_list_first(list);
        for (int32_t k = 0; k < i && n; ++k)
            n = path_node_next(n);
        return static_cast<PathObj*>(path_node_data(n));
    }
};

// Builds a polyline from vertices with bulges. The bulge of a vertex shapes the segment that
// leaves it, so the one on the last vertex has no segment to act on.
PathObjPtr polyline(const std::vector<PathVertex>& v)
{
    std::vector<PathPoint> pts;
    for (const PathVertex& x : v)
        pts.push_back({x.x, x.y});
    PathObjPtr p(path_poly_from_points(pts.data(), static_cast<int32_t>(pts.size())));
    if (p) {
        // The builder takes points only, so the bulges are written into the body afterwards.
        for (size_t i = 0; i < v.size(); ++i)
            path_poly_body_of(p.get())->vertices[i].bulge = v[i].bulge;
        // Needed after the bulges are set, because an arc reaches beyond the chord from which the
        // box was first computed.
        path_update_box(p.get());
    }
    return p;
}

// Copies the vertices of the whole body and takes no notice of the range of the path, which the
// tests check separately through start and end.
std::vector<PathVertex> vertices_of(const PathObj* p)
{
    const PathPolyBody* b = path_poly_body_of(p);
    return std::vector<PathVertex>(b->vertices, b->vertices + b->count);
}

// Uses EXPECT because the function returns a value, which ASSERT does not allow. After a failure
// the test goes on with whatever q holds.
PathPoint start_of(const PathObj* p)
{
    PathPoint q{};
    EXPECT_TRUE(path_start_point(p, &q));
    return q;
}

PathPoint end_of(const PathObj* p)
{
    PathPoint q{};
    EXPECT_TRUE(path_end_point(p, &q));
    return q;
}

void expect_point(const PathPoint& got, const PathPoint& want, double tol = 1e-9)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

// Spline control points (Cartesian).
std::vector<PathPoint> control_points(const PathObj* p)
{
    // Divides out the weights but leaves the offset stored in the body aside, so it shows whether
    // an offset moved the control points or only changed the stored distance.
    const PathSplineBody* b = path_spline_body_of(p);
    std::vector<PathPoint> out;
    for (int32_t i = 0; i < b->count; ++i)
        out.push_back({b->control[3 * i] / b->control[3 * i + 2], b->control[3 * i + 1] / b->control[3 * i + 2]});
    return out;
}

// The bulge of a quarter turn. A bulge is the tangent of a quarter of the swept angle, so 90
// degrees give tan(22.5 degrees), about 0.414, and a half circle gives 1. Positive values turn
// counter-clockwise.
const double kQuarter = std::tan(kPi / 8);

// ---------------------------------------------------------------------------
// Lines, arcs, corners
// ---------------------------------------------------------------------------

TEST_F(OffsetTest, LineMovesToTheRight)
{
    PathObjPtr line(path_line_new({0, 0}, {1, 0}));
    // An arbitrary mark, used to see that the result takes over the tag of its source.
    line->tag = 0x1234;
    Results r;
    ASSERT_EQ(path_offset(line.get(), 1.0, r.list), 1);
    PathObj* o = r.at(0);
    EXPECT_EQ(o->kind, PATH_LINE);
    // A positive distance goes to the right of the direction of travel. The line runs along +x, so
    // its right side is -y.
    expect_point(start_of(o), {0, -1});
    expect_point(end_of(o), {1, -1});
    EXPECT_EQ(o->tag, 0x1234u);
    EXPECT_NEAR(o->box.ymin, -1.0, 1e-12);
    EXPECT_NEAR(o->box.ymax, -1.0, 1e-12);
    // The source is untouched.
    expect_point(start_of(line.get()), {0, 0});
    expect_point(end_of(line.get()), {1, 0});
    // The offset line is one block, body in the record's room; the body
    // routine fills a record without a room with a body of its own.
    EXPECT_EQ(o->body, path_line_room(o));
    PathObj* bare = path_alloc();
    ASSERT_TRUE(path_offset_body(line.get(), 1.0, bare));
    EXPECT_NE(bare->body, nullptr);
    expect_point(start_of(bare), {0, -1});
    // Three line records exist at this point, line, o and bare, but only one body is taken from
    // the pool: that of the record without a room.
    EXPECT_EQ(path_line_body_pool()->live, 1);
    path_free(bare);
    // Freeing the record also gives its body back to the pool.
    EXPECT_EQ(path_line_body_pool()->live, 0);
}

TEST_F(OffsetTest, LineOfNoLengthHasNoOffset)
{
    PathObjPtr line(path_line_new({3, 3}, {3, 3}));
    Results r;
    // Without a length there is no direction, and so no side to move to. Nothing is appended and
    // the single form returns null.
    EXPECT_EQ(path_offset(line.get(), 1.0, r.list), 0);
    EXPECT_EQ(r.count(), 0);
    EXPECT_EQ(path_offset_one(line.get(), 1.0), nullptr);
    // Neither into a record with a room (its body stays unset) nor into one without.
    for (PathObj* out : {path_line_alloc(), path_alloc()}) {
        EXPECT_FALSE(path_offset_body(line.get(), 1.0, out));
        // After a refusal the record has no body half filled in, so it can be freed like any
        // other.
        EXPECT_EQ(out->body, nullptr);
        path_free(out);
    }
    // Neither of the two refused calls left a body behind in the pool.
    EXPECT_EQ(path_line_body_pool()->live, 0);
}

TEST_F(OffsetTest, ArcOffsetsAreConcentric)
{
    // Counter-clockwise quarter circle of radius 2: its left side faces the centre.
    PathObjPtr arc(path_arc_new_bulge({2, 0}, {0, 2}, kQuarter));
    // A distance with the expected outcome. The radius is compared only where an offset is made.
    struct Case {
        const char* name;
        double d;
        bool made;
        double radius;
    };
    const Case cases[] = {
        {"outward", 1.0, true, 3.0},
        {"inward", -1.0, true, 1.0},
        {"inward by the radius", -2.0, false, 0.0},
        {"through the centre", -3.0, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The right side of this arc faces away from the centre, so the new radius is 2 + d: 3 for
        // d = 1 and 1 for d = -1. At -2 the arc has shrunk to a point, and at -3 it would come out
        // on the far side of the centre. Neither gives a path.
        PathObjPtr o(path_offset_one(arc.get(), c.d));
        ASSERT_EQ(o != nullptr, c.made);
        if (!o)
            continue;
        EXPECT_EQ(o->kind, PATH_ARC);
        double r = 0;
        PathPoint centre{};
        ASSERT_TRUE(path_arc_radius(o.get(), &r));
        ASSERT_TRUE(path_arc_centre(o.get(), &centre));
        EXPECT_NEAR(r, c.radius, 1e-9);
        expect_point(centre, {0, 0});
        // The offset arc sweeps the same angle about the same centre, so its bulge is unchanged
        // although both end points have moved.
        EXPECT_NEAR(path_arc_body_of(o.get())->seg.bulge, kQuarter, 1e-12);
    }
}

TEST_F(OffsetTest, CircleStaysAWholeCircle)
{
    PathObjPtr circle(path_circle_new({1, 1}, 2.0));
    PathObjPtr o(path_offset_one(circle.get(), 1.0));
    ASSERT_NE(o, nullptr);
    // The result has to remain a full turn and not become an open arc whose ends happen to
    // coincide with nothing recorded about it.
    EXPECT_TRUE(path_is_closed(o.get()));
    double r = 0;
    ASSERT_TRUE(path_arc_radius(o.get(), &r));
    EXPECT_NEAR(r, 3.0, 1e-9);
    EXPECT_NEAR(path_length(o.get()), 2 * kPi * 3, 1e-6);
    // Centre 1 and radius 3 put the box between -2 and 4.
    EXPECT_NEAR(o->box.xmin, -2.0, 1e-9);
    EXPECT_NEAR(o->box.xmax, 4.0, 1e-9);
}

TEST_F(OffsetTest, CornerGivesItsJoinArc)
{
    // The corner lies at the origin, entered along +x and left along +y. At distance 1 the right
    // side of the first direction is (0, -1) and of the second (1, 0), and the join arc runs
    // between these two points about the corner.
    PathObjPtr corner(path_corner_new({0, 0}, {1, 0}, {0, 1}));
    corner->tag = 7;
    Results r;
    ASSERT_EQ(path_offset(corner.get(), 1.0, r.list), 1);
    PathObj* o = r.at(0);
    EXPECT_EQ(o->kind, PATH_ARC);
    EXPECT_EQ(o->tag, 7u);
    EXPECT_EQ(o->start.t, 0.0);
    EXPECT_EQ(o->end.t, 1.0);
    expect_point(start_of(o), {0, -1});
    expect_point(end_of(o), {1, 0});
    double radius = 0;
    ASSERT_TRUE(path_arc_radius(o, &radius));
    EXPECT_NEAR(radius, 1.0, 1e-12);

    // No distance, no arc.
    EXPECT_EQ(path_offset(corner.get(), 0.0, r.list), 0);
    // A distance far below the point tolerance counts as none, just like an exact 0.
    EXPECT_EQ(path_offset(corner.get(), 1e-9, r.list), 0);
}

// ---------------------------------------------------------------------------
// Polylines
// ---------------------------------------------------------------------------

TEST_F(OffsetTest, PolylineCorners)
{
    PathObjPtr l = polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    l->tag = 42;
    // A distance with the vertices it gives. The last number of each vertex is the bulge of the
    // segment after it.
    struct Case {
        const char* name;
        double d;
        std::vector<PathVertex> want;
    };
    // The path turns left at (10, 0). On the right the moved legs part and a quarter arc from (10,
    // -1) to (11, 0) fills the gap, which adds a vertex. On the left they cross at (9, 1) and are
    // trimmed there, so three vertices remain.
    const Case cases[] = {
        {"convex side", 1.0, {{0, -1, 0}, {10, -1, kQuarter}, {11, 0, 0}, {11, 10, 0}}},
        {"concave side", -1.0, {{0, 1, 0}, {9, 1, 0}, {9, 10, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Results r;
        ASSERT_EQ(path_offset(l.get(), c.d, r.list), 1);
        PathObj* o = r.at(0);
        EXPECT_EQ(o->kind, PATH_POLYLINE);
        EXPECT_EQ(o->tag, 42u);
        const int32_t n = static_cast<int32_t>(c.want.size());
        EXPECT_EQ(o->start.t, 0.0);
        // The parameter of a polyline counts its vertices. Four vertices give the range 0 to 3,
        // and the last segment has index 2.
        EXPECT_EQ(o->end.t, n - 1.0);
        EXPECT_EQ(o->end.span, n - 2);
        expect_vertices(vertices_of(o), c.want);

        // The single form has to give the same vertices as the list form.
        PathObjPtr one(path_offset_one(l.get(), c.d));
        ASSERT_NE(one, nullptr);
        expect_vertices(vertices_of(one.get()), c.want);
    }
}

TEST_F(OffsetTest, PolylineByNothingIsAClone)
{
    PathObjPtr l = polyline({{0, 0, 0.2}, {10, 0, 0}, {10, 10, 0}});
    Results r;
    // The distance is too small to move anything, so the result is the source itself, compared
    // with tolerance 0 and with its bulge of 0.2 kept.
    ASSERT_EQ(path_offset(l.get(), 1e-9, r.list), 1);
    expect_vertices(vertices_of(r.at(0)), vertices_of(l.get()), 0.0);
    // The clone has a body of its own, so changing or freeing one path does not touch the other.
    EXPECT_NE(r.at(0)->body, l->body);
}

TEST_F(OffsetTest, PolylineBrokenIntoRuns)
{
    // A small step: on the right the riser's offset never meets the next one.
    PathObjPtr step = polyline({{0, 0, 0}, {10, 0, 0}, {10, 0.5, 0}, {20, 0.5, 0}});
    step->tag = 9;
    Results r;
    // The riser goes up at x = 10, so its offset lies at x = 11 between y = 0 and 0.5, while the
    // offset of the last leg lies at y = -0.5. They do not meet, so the result breaks there into
    // two paths.
    ASSERT_EQ(path_offset(step.get(), 1.0, r.list), 2);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(r.at(i)->tag, 9u);
        // Each run is a complete polyline with parameters of its own starting at 0, not a section
        // of one shared body.
        EXPECT_EQ(r.at(i)->start.t, 0.0);
        EXPECT_EQ(r.at(i)->end.t, path_poly_body_of(r.at(i))->count - 1.0);
    }
    expect_vertices(vertices_of(r.at(1)), {{10, -0.5, 0}, {20, -0.5, 0}});
    // Not exactly one path: no single offset.
    EXPECT_EQ(path_offset_one(step.get(), 1.0), nullptr);
}

TEST_F(OffsetTest, PolylineWithZeroLengthSegments)
{
    // Both repeated points give segments without a direction. They are passed over and the corner
    // is still trimmed, with the same three vertices as for the plain corner on its concave side.
    PathObjPtr l = polyline({{0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    Results r;
    ASSERT_EQ(path_offset(l.get(), -1.0, r.list), 1);
    expect_vertices(vertices_of(r.at(0)), {{0, 1, 0}, {9, 1, 0}, {9, 10, 0}});

    // A polyline that is one point: nothing to offset.
    PathObjPtr dot = polyline({{2, 2, 0}, {2, 2, 0}});
    // Returns the number of paths added by this call, so it is 0 although the list still holds the
    // earlier result.
    EXPECT_EQ(path_offset(dot.get(), 1.0, r.list), 0);
}

TEST_F(OffsetTest, PolylinePartOfItsBody)
{
    // Only [0.5, 1.5] of the corner is the path.
    PathObjPtr l = polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    // Parameter 0.5 is (5, 0), halfway along segment 0, and 1.5 is (10, 5), halfway along segment
    // 1.
    PathParam s{0.5, 0}, e{1.5, 1};
    ASSERT_NE(path_set_range(l.get(), &s, &e), nullptr);
    Results r;
    ASSERT_EQ(path_offset(l.get(), 1.0, r.list), 1);
    // The result holds only the chosen part: it begins at (5, -1) and ends at (11, 5), beside the
    // two cut points and not beside the ends of the body.
    expect_vertices(vertices_of(r.at(0)), {{5, -1, 0}, {10, -1, kQuarter}, {11, 0, 0}, {11, 5, 0}});
}

TEST_F(OffsetTest, ClosedSourcesGiveClosedOffsets)
{
    // Owns its path, so a case is built in place and moved into the vector, and the loop below
    // takes it by reference.
    struct Case {
        const char* name;
        PathObjPtr path;
        double d;
    };
    std::vector<Case> cases;
    cases.push_back({"square outward", polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}), 1.0});
    cases.push_back({"square inward", polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}), -1.0});
    // Two half circles of bulge 1 between (0, 0) and (4, 0) form a circle of radius 2. The offset
    // has to join up again at the vertex where the polyline starts.
    cases.push_back({"circle of two arcs", polyline({{0, 0, 1}, {4, 0, 1}, {0, 0, 0}}), 0.5});
    cases.push_back({"circle of two arcs inward", polyline({{0, 0, 1}, {4, 0, 1}, {0, 0, 0}}), -0.5});
    cases.push_back({"rounded slot", polyline({{0, 0, 0}, {10, 0, 1}, {10, 4, 0}, {0, 4, 1}, {0, 0, 0}}), 0.7});
    // The closing point and the far end are both full reversals, the sharpest turns a polyline can
    // make, and the result still has to be one closed path.
    cases.push_back({"there and back", polyline({{0, 0, 0}, {10, 0, 0}, {0, 0, 0}}), 1.0});
    // Inward by 1.5 from radius 2, which leaves a circle of radius 0.5.
    cases.push_back({"circle", PathObjPtr(path_circle_new({0, 0}, 2.0)), -1.5});
    cases.push_back({"ellipse outward", PathObjPtr(path_ellipse_new({0, 0}, 4.0, 1.0, 0.3)), 0.5});
    {
        // The polygon repeats its first point as the last one in order to be closed. The closed
        // cubic further down is given each of its points once.
        const PathPoint pts[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
        cases.push_back({"polygon spline", PathObjPtr(path_spline_from_points(pts, 5, nullptr)), 1.0});
        cases.push_back({"polygon spline inward", PathObjPtr(path_spline_from_points(pts, 5, nullptr)), -2.0});
    }
    {
        const PathPoint pts[] = {{0, 0}, {6, -1}, {8, 4}, {2, 6}};
        cases.push_back({"closed cubic", PathObjPtr(path_spline_closed(pts, 4, 0)), 0.3});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.path, nullptr);
        // Makes sure that the source is closed, since otherwise the check on the offset would
        // prove nothing.
        ASSERT_TRUE(path_is_closed(c.path.get()));
        Results r;
        ASSERT_EQ(path_offset(c.path.get(), c.d, r.list), 1);
        EXPECT_TRUE(path_is_closed(r.at(0)));
    }
}

TEST_F(OffsetTest, OffsetKeepsTheDirectionOfTravel)
{
    // Counter-clockwise square: the outward offset runs counter-clockwise too
    // (positive area of its vertex polygon), and so does the inward one.
    PathObjPtr sq = polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}});
    for (double d : {1.0, -1.0}) {
        Results r;
        ASSERT_EQ(path_offset(sq.get(), d, r.list), 1);
        const auto v = vertices_of(r.at(0));
        double area = 0;
        // Twice the signed area of the vertex polygon, with the bulges left out; positive means
        // counter-clockwise. The first vertex is repeated at the end, so the sum covers all sides.
        // Inward by 1 the square is 8 by 8 and gives 128.
        for (size_t i = 0; i + 1 < v.size(); ++i)
            area += v[i].x * v[i + 1].y - v[i + 1].x * v[i].y;
        EXPECT_GT(area, 0.0) << d;
    }
    // Open paths: the start tangents agree.
    PathObjPtr u = polyline({{0, 0, 0.3}, {5, 2, 0}, {9, 0, -0.5}, {12, 3, 0}});
    for (double d : {0.4, -0.4}) {
        Results r;
        ASSERT_EQ(path_offset(u.get(), d, r.list), 1);
        PathPoint t0{}, t1{};
        ASSERT_TRUE(path_start_deriv(u.get(), &t0));
        ASSERT_TRUE(path_start_deriv(r.at(0), &t1));
        // A positive dot product means that the two tangents differ by less than a right angle, so
        // the offset sets out the same way as its source.
        EXPECT_GT(t0.x * t1.x + t0.y * t1.y, 0.0) << d;
    }
}

// Reverses a line, arc or polyline path.
PathObjPtr reversed_path(const PathObj* p)
{
    switch (p->kind) {
    case PATH_LINE: return PathObjPtr(path_line_new(end_of(p), start_of(p)));
    case PATH_ARC: {
        const PathSegment& s = path_arc_body_of(p)->seg;
        // Exchanging the ends turns a counter-clockwise arc into a clockwise one, so the bulge
        // changes sign to keep the same curve.
        return PathObjPtr(path_arc_new_bulge(s.p1, s.p0, -s.bulge));
    }
    case PATH_POLYLINE: return polyline(reversed_vertices(vertices_of(p)));
    // Other kinds are not reversed here. The cases below use only lines, arcs and polylines.
    default: return nullptr;
    }
}

TEST_F(OffsetTest, ReversedInputGivesTheReversedOffset)
{
    struct Case {
        const char* name;
        PathObjPtr path;
    };
    std::vector<Case> cases;
    cases.push_back({"line", PathObjPtr(path_line_new({1, 2}, {4, -2}))});
    cases.push_back({"arc", PathObjPtr(path_arc_new_bulge({2, 0}, {0, 2}, kQuarter))});
    cases.push_back({"clockwise arc", PathObjPtr(path_arc_new_bulge({0, 0}, {4, 0}, -0.7))});
    cases.push_back({"corner", polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}})});
    cases.push_back({"arcs and lines", polyline({{0, 0, 0.3}, {5, 2, 0}, {9, 0, -0.5}, {12, 3, 0}})});
    cases.push_back({"zero-length segment", polyline({{0, 0, 0}, {5, 0, 0}, {5, 0, 0}, {5, 5, 0.4}, {0, 8, 0}})});
    for (Case& c : cases) {
        for (double d : {0.5, -0.5}) {
            SCOPED_TRACE(std::string(c.name) + (d > 0 ? " +" : " -"));
            PathObjPtr rev = reversed_path(c.path.get());
            Results fwd, bwd;
            const int32_t n = path_offset(c.path.get(), d, fwd.list);
            // What lies on the right of a path lies on the left of its reverse, so the distance
            // changes sign to stay on the same side.
            ASSERT_EQ(path_offset(rev.get(), -d, bwd.list), n);
            for (int32_t i = 0; i < n; ++i) {
                const PathObj* a = fwd.at(i);
                // The pieces of the reversed path come in the opposite order, so the first one is
                // compared with the last, and start with end.
                const PathObj* b = bwd.at(n - 1 - i);
                expect_point(start_of(a), end_of(b));
                expect_point(end_of(a), start_of(b));
                EXPECT_NEAR(path_length(a), path_length(b), 1e-9);
                PathPoint ma{}, mb{};
                ASSERT_TRUE(path_mid_point(a, &ma));
                ASSERT_TRUE(path_mid_point(b, &mb));
                // Polylines are compared vertex by vertex, bulges included. For a line or an arc
                // the ends, the length and the middle point are enough to fix the curve.
                if (a->kind == PATH_POLYLINE) {
                    expect_vertices(vertices_of(b), reversed_vertices(vertices_of(a)));
                } else {
                    expect_point(ma, mb);
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Splines
// ---------------------------------------------------------------------------

TEST_F(OffsetTest, SplineCarriesTheDistanceInItsBody)
{
    const PathPoint pts[] = {{0, 0}, {3, 2}, {6, 1}, {9, 3}};
    PathObjPtr s(path_spline_through(pts, 4));
    ASSERT_NE(s, nullptr);
    s->tag = 5;
    PathObjPtr a(path_offset_one(s.get(), 1.0));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->kind, s->kind);
    EXPECT_EQ(a->tag, 5u);
    // A spline of this order keeps its control points, and the distance is stored in the body for
    // the evaluation to apply.
    EXPECT_EQ(path_spline_body_of(a.get())->offset, 1.0);
    // The box is widened by the distance on each side and not fitted anew, so it encloses the
    // offset without having to touch it.
    EXPECT_NEAR(a->box.xmin, s->box.xmin - 1.0, 1e-12);
    EXPECT_NEAR(a->box.ymax, s->box.ymax + 1.0, 1e-12);
    PathObjPtr b(path_offset_one(a.get(), 1.0));
    ASSERT_NE(b, nullptr);
    PathObjPtr c(path_offset_one(b.get(), -2.0));
    ASSERT_NE(c, nullptr);
    // The distances add up: 0 + 1 + 1 - 2. These numbers are exact in floating point, so the
    // comparison is exact too.
    EXPECT_EQ(path_spline_body_of(c.get())->offset, 0.0);
    // Same control net, and the curve is back where it was.
    EXPECT_EQ(control_points(c.get()).size(), control_points(s.get()).size());
    PathPoint p0{}, p1{};
    ASSERT_TRUE(path_mid_point(s.get(), &p0));
    ASSERT_TRUE(path_mid_point(c.get(), &p1));
    expect_point(p0, p1, 1e-12);
    // The offset point lies at the distance from the curve.
    PathPoint q{};
    ASSERT_TRUE(path_mid_point(a.get(), &q));
    // An offset point lies on the normal at the same parameter, so the two middle points are
    // exactly the distance apart.
    EXPECT_NEAR(dist(p0, q), 1.0, 1e-9);
    // The split offset computes the source's marks once; its pieces carry them.
    Results r;
    ASSERT_EQ(path_offset(s.get(), 1.0, r.list), 1);
    EXPECT_GE(path_spline_body_of(s.get())->mark_count, 0);
    EXPECT_EQ(path_spline_body_of(r.at(0))->mark_count, path_spline_body_of(s.get())->mark_count);
    EXPECT_EQ(path_spline_body_of(r.at(0))->offset, 1.0);
    // No cusp cuts this curve at distance 1, so the one piece spans the whole range of its source.
    EXPECT_EQ(r.at(0)->start.t, s->start.t);
    EXPECT_EQ(r.at(0)->end.t, s->end.t);
}

TEST_F(OffsetTest, LineAsSplineAndItsOffset)
{
    PathObjPtr line(path_line_new({0, 0}, {3, 4}));
    PathObjPtr s(path_to_spline(line.get()));
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(path_length(s.get()), 5.0, 1e-9);
    // An order-2 spline is offset as a polygon.
    Results r;
    ASSERT_EQ(path_offset(s.get(), 1.0, r.list), 1);
    const auto pts = control_points(r.at(0));
    ASSERT_EQ(pts.size(), 2u);
    // The direction is (0.6, 0.8) and its right normal (0.8, -0.6), so both ends move by that
    // vector. The control points themselves move here, unlike those of the splines of higher order
    // above.
    expect_point(pts[0], {0.8, -0.6});
    expect_point(pts[1], {3.8, 3.4});
    EXPECT_NEAR(path_length(r.at(0)), 5.0, 1e-9);
}

TEST_F(OffsetTest, CircleAsSplineOffsetCurvature)
{
    PathObjPtr circle(path_circle_new({0, 0}, 2.0));
    PathObjPtr s(path_to_spline(circle.get()));
    ASSERT_NE(s, nullptr);
    // A distance with the number of pieces it leaves and the curvature expected everywhere on
    // them.
    struct Case {
        const char* name;
        double d;
        int32_t pieces;
        double curvature;
    };
    // The radius becomes 2 + d, so the curvature is 1/3 outward and 1 inward by 1. Inward by 3 the
    // whole curve would run backwards beyond the centre, and no piece of it is kept.
    const Case cases[] = {
        {"outward", 1.0, 1, 1.0 / 3.0},
        {"inward", -1.0, 1, 1.0},
        {"inward beyond the radius", -3.0, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Results r;
        ASSERT_EQ(path_offset(s.get(), c.d, r.list), c.pieces);
        if (c.pieces == 0)
            continue;
        PathObj* o = r.at(0);
        EXPECT_TRUE(path_is_closed(o));
        for (double f : {0.1, 0.37, 0.5, 0.81}) {
            PathParam p{o->start.t + f * (o->end.t - o->start.t), o->start.span};
            // The parameter was made with the span of the start, which is wrong further along, so
            // the span is found anew before the curvature is taken.
            path_param_normalise_span(o, &p);
            double k = 0;
            ASSERT_TRUE(path_curvature(o, p, &k));
            EXPECT_NEAR(k, c.curvature, 1e-9) << f;
        }
    }
}

TEST_F(OffsetTest, EllipseSplitAtItsCusps)
{
    // x = 4 cos, y = sin: curvature 4 at the ends of the major axis. Inward
    // by 1/2 the offset has cusps near both ends: two pieces remain.
    PathObjPtr e(path_ellipse_new({0, 0}, 4.0, 1.0, 0.0));
    e->tag = 3;
    Results r;
    // The radius of curvature is 1/4 at the ends of the major axis and 16 at those of the minor
    // axis. Where it is below 1/2 the inward offset runs backwards; these two stretches are cut
    // out and the long sides remain.
    ASSERT_EQ(path_offset(e.get(), -0.5, r.list), 2);
    // The cusps lie where the curvature 4 / (1 + 15 sin^2)^(3/2) equals 1 / 0.5 = 2. That gives 1
    // + 15 sin^2 = cbrt(4), and so an angle of about 0.199, or 11.4 degrees.
    const double theta0 = std::asin(std::sqrt((std::cbrt(4.0) - 1) / 15));
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        PathObj* o = r.at(i);
        EXPECT_EQ(o->tag, 3u);
        EXPECT_EQ(path_spline_body_of(o)->offset, -0.5);
        // The ellipse starts and ends on the major axis, inside a stretch that is cut out, so both
        // pieces lie strictly within its range.
        EXPECT_GT(o->start.t, e->start.t);
        EXPECT_LT(o->end.t, e->end.t);
        EXPECT_LT(o->start.t, o->end.t);
        // The ends lie at the cusps: on the ellipse at eccentric angles
        // theta0, pi - theta0 (first) and pi + theta0, 2 pi - theta0.
        for (const PathParam& p : {o->start, o->end}) {
            PathParam q = p;
            PathPoint pt{};
            // The pieces keep the parameters of their source, so their ends can be looked up on
            // the ellipse itself. Offset 0 gives the point on the ellipse and not the one on the
            // offset curve.
            ASSERT_TRUE(path_spline_eval_at(path_spline_body_of(e.get())->control, 9, 3,
                                            path_spline_body_of(e.get())->knots, 0.0, &q, &pt, nullptr));
            // Dividing x by the half axis 4 maps the ellipse to the unit circle, so this is the
            // eccentric angle and not the direction in which the point is seen from the centre.
            double ang = std::atan2(pt.y, pt.x / 4.0);
            if (ang < 0)
                ang += 2 * kPi;
            // Taken modulo pi and then measured to the nearer end, the four cusp angles all fall
            // on theta0. For example pi - theta0 is 2.942, and pi minus that is 0.199 again.
            const double folded = std::fmod(ang, kPi);
            EXPECT_NEAR(std::min(folded, kPi - folded), theta0, 1e-6);
        }
        // The middle of each piece is regular.
        PathParam mid{(o->start.t + o->end.t) / 2, o->start.span};
        path_param_normalise_span(o, &mid);
        double k = 0;
        ASSERT_TRUE(path_curvature(o, mid, &k));
        EXPECT_TRUE(std::isfinite(k));
    }
    // Outward there is no cusp: one closed piece.
    Results out;
    ASSERT_EQ(path_offset(e.get(), 0.5, out.list), 1);
    EXPECT_TRUE(path_is_closed(out.at(0)));
}

TEST_F(OffsetTest, PolygonMitreOffsets)
{
    const PathPoint l[] = {{0, 0}, {10, 0}, {10, 10}};
    PathObjPtr open(path_spline_from_points(l, 3, nullptr));
    open->tag = 11;
    // A distance with the control points it gives.
    struct Case {
        const char* name;
        double d;
        std::vector<PathPoint> want;
    };
    // A polygon spline has no arcs, so on the outside the moved legs are extended until they meet
    // at (11, -1). A polyline gets a quarter arc at the same corner.
    const Case cases[] = {
        {"outside", 1.0, {{0, -1}, {11, -1}, {11, 10}}},
        {"inside", -1.0, {{0, 1}, {9, 1}, {9, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Results r;
        ASSERT_EQ(path_offset(open.get(), c.d, r.list), 1);
        EXPECT_EQ(r.at(0)->tag, 11u);
        EXPECT_EQ(path_spline_body_of(r.at(0))->order, 2);
        const auto pts = control_points(r.at(0));
        ASSERT_EQ(pts.size(), c.want.size());
        for (size_t i = 0; i < pts.size(); ++i)
            expect_point(pts[i], c.want[i]);
    }

    // Closed: the closing vertex gets its mitre point at both ends.
    const PathPoint sq[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    PathObjPtr closed(path_spline_from_points(sq, 5, nullptr));
    Results r;
    ASSERT_EQ(path_offset(closed.get(), 1.0, r.list), 1);
    const auto pts = control_points(r.at(0));
    // At the closing vertex the last side is joined with the first, so start and end both become
    // (-1, -1) and the result is closed. Treated as loose ends they would be (0, -1) and (-1, 0).
    const std::vector<PathPoint> want = {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}, {-1, -1}};
    ASSERT_EQ(pts.size(), want.size());
    for (size_t i = 0; i < pts.size(); ++i)
        expect_point(pts[i], want[i]);

    // A polygon that carries an offset already is offset from there.
    PathObjPtr shifted(path_offset_one(open.get(), 0.0));
    ASSERT_NE(shifted, nullptr);
    // Set directly in the body, so that the source is a polygon whose points and stored distance
    // differ, as if it had been offset by 0.5 already.
    path_spline_body_of(shifted.get())->offset = 0.5;
    Results s;
    ASSERT_EQ(path_offset(shifted.get(), 0.5, s.list), 1);
    // The stored 0.5 and the new 0.5 add up to 1, which puts the corner at (11, -1). Without the
    // stored part it would be (10.5, -0.5).
    expect_point(control_points(s.at(0))[1], {11, -1});
    // The whole distance has gone into the points, so nothing is left in the body to be applied a
    // second time.
    EXPECT_EQ(path_spline_body_of(s.at(0))->offset, 0.0);
}

TEST_F(OffsetTest, PolygonFoldingBackGivesRuns)
{
    // Out and back: the offset folds at (10, 0) and continues on the other side.
    const PathPoint pts[] = {{0, 0}, {10, 0}, {5, 0}};
    PathObjPtr p(path_spline_from_points(pts, 3, nullptr));
    Results r;
    // The first leg runs along +x and has its right side at y = -1, the second runs along -x and
    // has it at y = 1. The two lines are parallel and have no mitre point, so the path is split at
    // the fold.
    ASSERT_EQ(path_offset(p.get(), 1.0, r.list), 2);
    const auto a = control_points(r.at(0));
    const auto b = control_points(r.at(1));
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    expect_point(a[0], {0, -1});
    expect_point(a[1], {10, -1});
    expect_point(b[0], {10, 1});
    expect_point(b[1], {5, 1});
    // The walk itself reports the runs it visited.
    Results again;
    EXPECT_EQ(path_offset_polygon(p.get(), 1.0, again.list), 2);
    EXPECT_EQ(again.count(), 2);
}

TEST_F(OffsetTest, PolygonPartOfItsRange)
{
    const PathPoint l[] = {{0, 0}, {10, 0}, {10, 10}};
    PathObjPtr p(path_spline_from_points(l, 3, nullptr));
    // Uniform knots -1 0 1 2 3: vertex i at t = i; keep [0.5, 1.5].
    PathParam s{0.5, 1}, e{1.5, 2};
    // For order 2 the first span has index 1, so t = 0.5 lies in span 1 and t = 1.5 in span 2. In
    // a polyline the same places are segments 0 and 1.
    ASSERT_NE(path_set_range(p.get(), &s, &e), nullptr);
    Results r;
    ASSERT_EQ(path_offset(p.get(), 1.0, r.list), 1);
    const auto pts = control_points(r.at(0));
    // The cut ends at (5, 0) and (10, 5) move straight out by the distance, and only the true
    // corner gets a mitre point.
    const std::vector<PathPoint> want = {{5, -1}, {11, -1}, {11, 5}};
    ASSERT_EQ(pts.size(), want.size());
    for (size_t i = 0; i < pts.size(); ++i)
        expect_point(pts[i], want[i]);
}

// ---------------------------------------------------------------------------
// Offset through a point
// ---------------------------------------------------------------------------

TEST_F(OffsetTest, OffsetThroughAPoint)
{
    PathObjPtr line(path_line_new({0, 0}, {10, 0}));
    // A point with the height of the offset line expected to run through it.
    struct Case {
        const char* name;
        PathPoint q;
        double y;
    };
    const Case cases[] = {
        {"right side", {5, -2}, -2.0},
        {"left side", {3, 3}, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Results r;
        // The distance is measured from the foot of the point on the line and signed by the side:
        // (5, -2) gives 2 on the right and (3, 3) gives -3 on the left.
        ASSERT_EQ(path_offset_through(line.get(), c.q, r.list), 1);
        expect_point(start_of(r.at(0)), {0, c.y});
        expect_point(end_of(r.at(0)), {10, c.y});
    }
    // A point past the end has no foot on the line.
    Results none;
    EXPECT_EQ(path_offset_through(line.get(), {20, -2}, none.list), 0);

    // A circle through a point outside it grows to that point.
    PathObjPtr circle(path_circle_new({0, 0}, 2.0));
    Results r;
    // The point is 5 from the centre and 3 outside the circle, so the radius grows from 2 to 5.
    ASSERT_EQ(path_offset_through(circle.get(), {0, 5}, r.list), 1);
    double radius = 0;
    ASSERT_TRUE(path_arc_radius(r.at(0), &radius));
    EXPECT_NEAR(radius, 5.0, 1e-9);

    // A polyline corner through a point on its outer side.
    PathObjPtr l = polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    Results pr;
    // The foot of (12, 5) is (10, 5) on the second leg, with distance 2 on the right. The whole
    // polyline is then moved by 2, with a quarter arc of that radius at the corner.
    ASSERT_EQ(path_offset_through(l.get(), {12, 5}, pr.list), 1);
    expect_vertices(vertices_of(pr.at(0)), {{0, -2, 0}, {10, -2, kQuarter}, {12, 0, 0}, {12, 10, 0}});
}

TEST_F(OffsetTest, BadInput)
{
    PathObjPtr line(path_line_new({0, 0}, {10, 0}));
    Results r;
    // The refused calls share one list, so the count after them shows that not one of them
    // appended a path.
    EXPECT_EQ(path_offset(nullptr, 1.0, r.list), 0);
    EXPECT_EQ(path_offset(line.get(), 1.0, nullptr), 0);
    EXPECT_EQ(path_offset(line.get(), std::nan(""), r.list), 0);
    EXPECT_EQ(path_offset(line.get(), INFINITY, r.list), 0);
    EXPECT_EQ(path_offset_one(nullptr, 1.0), nullptr);
    EXPECT_EQ(path_offset_one(line.get(), std::nan("")), nullptr);
    EXPECT_EQ(path_offset_through(line.get(), {std::nan(""), 0}, r.list), 0);
    EXPECT_EQ(path_offset_through(nullptr, {0, 0}, r.list), 0);
    EXPECT_EQ(r.count(), 0);

    // Sources holding numbers that are none give nothing.
    PathObjPtr nan_line(path_line_new({0, 0}, {std::nan(""), 1}));
    EXPECT_EQ(path_offset(nan_line.get(), 1.0, r.list), 0);
    EXPECT_EQ(path_offset_one(nan_line.get(), 1.0), nullptr);
    PathObjPtr nan_poly = polyline({{0, 0, 0}, {10, 0, 0}, {10, INFINITY, 0}});
    EXPECT_EQ(path_offset(nan_poly.get(), 1.0, r.list), 0);
    const PathPoint pts[] = {{0, 0}, {3, 2}, {6, 1}, {9, 3}};
    PathObjPtr nan_spline(path_spline_through(pts, 4));
    ASSERT_NE(nan_spline, nullptr);
    // Spoiled only after the spline was built, so the construction itself works on finite points.
    // Entry 4 is the y of the second control point.
    path_spline_body_of(nan_spline.get())->control[4] = std::nan("");
    EXPECT_EQ(path_offset(nan_spline.get(), 1.0, r.list), 0);
    EXPECT_EQ(r.count(), 0);

    // A polyline cannot be filled by the body routine.
    PathObjPtr l = polyline({{0, 0, 0}, {10, 0, 0}});
    PathObj* bare = path_alloc();
    EXPECT_FALSE(path_offset_body(l.get(), 1.0, bare));
    // The refusal leaves the record without a body. It is a raw pointer, so it is freed by hand.
    EXPECT_EQ(bare->body, nullptr);
    path_free(bare);
}

}  // namespace
