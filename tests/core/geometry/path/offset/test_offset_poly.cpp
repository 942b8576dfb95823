// Polyline offset runs: joins at convex and concave corners, the closing
// corner of closed blocks, dropped segments, trimming and the run results
// that tell where the next run starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/geometry/path/curve/PathPolyBlock.h"
#include "core/geometry/path/offset/PathPolyOffset.h"
#include "core/geometry/path/offset/PathPolySplineOffset.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/curve/PathSegment.h"
#include "tests/core/geometry/path/PathTestHelpers.h"

namespace {

using path_test::expect_vertices;
using path_test::kPi;
using path_test::reversed_vertices;

class PolyOffsetTest : public path_test::PathFixture {};

// Output block with one counted slot, as the run expects it.
struct OutBlock {
    PathPolyBody* body = path_poly_body_new(4, 1);
    ~OutBlock() { poly_body_free(body); }
    std::vector<PathVertex> vertices() const
    {
        return std::vector<PathVertex>(body->vertices, body->vertices + body->count);
    }
};

struct RunResult {
    int32_t result;
    std::vector<PathVertex> out;
};

RunResult offset_run(const std::vector<PathVertex>& v, double r)
{
    OutBlock out;
    const int32_t result = path_poly_offset_run(v.data(), static_cast<int32_t>(v.size()), r, out.body);
    return RunResult{result, out.vertices()};
}

const double kQuarter = std::tan(kPi / 8);  // bulge of a quarter circle

// Every offset vertex lies at |r| from the source polyline, and the run is
// continuous (it is one vertex array, so only distances need checking).
double distance_to_segment(const PathVertex& a, const PathVertex& b, const PathPoint& q)
{
    PathSegment s{{a.x, a.y}, a.bulge, {b.x, b.y}};
    double t = 0;
    PathPoint foot{};
    double best = std::min(std::hypot(q.x - a.x, q.y - a.y), std::hypot(q.x - b.x, q.y - b.y));
    if (path_seg_project(s, q, &t, &foot) && t >= 0 && t <= 1)
        best = std::min(best, std::hypot(q.x - foot.x, q.y - foot.y));
    return best;
}

double distance_to_polyline(const std::vector<PathVertex>& v, const PathPoint& q)
{
    double best = 1e300;
    for (size_t i = 0; i + 1 < v.size(); ++i)
        best = std::min(best, distance_to_segment(v[i], v[i + 1], q));
    return best;
}

TEST_F(PolyOffsetTest, CornersOfAnOpenPolyline)
{
    const std::vector<PathVertex> l = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    struct Case {
        const char* name;
        double r;
        std::vector<PathVertex> want;
    };
    const Case cases[] = {
        // Left turn seen from the right side: convex, an arc around (10, 0).
        {"convex corner", 1.0, {{0, -1, 0}, {10, -1, kQuarter}, {11, 0, 0}, {11, 10, 0}}},
        // From the left side: concave, both offsets trimmed at (9, 1).
        {"concave corner", -1.0, {{0, 1, 0}, {9, 1, 0}, {9, 10, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = offset_run(l, c.r);
        EXPECT_EQ(r.result, 3);
        expect_vertices(r.out, c.want);
    }
}

TEST_F(PolyOffsetTest, ClosedSquare)
{
    // Counter-clockwise: the right side is the outside.
    const std::vector<PathVertex> sq = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    const RunResult out = offset_run(sq, 1.0);
    EXPECT_EQ(out.result, 5);
    expect_vertices(out.out, {{0, -1, 0},
                              {10, -1, kQuarter},
                              {11, 0, 0},
                              {11, 10, kQuarter},
                              {10, 11, 0},
                              {0, 11, kQuarter},
                              {-1, 10, 0},
                              {-1, 0, kQuarter},
                              {0, -1, 0}});
    // The closing join ends exactly on the first vertex.
    EXPECT_EQ(out.out.back().x, out.out.front().x);
    EXPECT_EQ(out.out.back().y, out.out.front().y);

    const RunResult in = offset_run(sq, -1.0);
    EXPECT_EQ(in.result, 5);
    expect_vertices(in.out, {{1, 1, 0}, {9, 1, 0}, {9, 9, 0}, {1, 9, 0}, {1, 1, 0}});
    EXPECT_EQ(in.out.back().x, in.out.front().x);
    EXPECT_EQ(in.out.back().y, in.out.front().y);
}

TEST_F(PolyOffsetTest, ArcSegmentsInThePolyline)
{
    // Straight, a counter-clockwise half circle around (10, 5), straight back.
    const std::vector<PathVertex> u = {{0, 0, 0}, {10, 0, 1}, {10, 10, 0}, {0, 10, 0}};
    const RunResult out = offset_run(u, 1.0);
    EXPECT_EQ(out.result, 4);
    expect_vertices(out.out, {{0, -1, 0}, {10, -1, 1}, {10, 11, 0}, {0, 11, 0}});
    const RunResult in = offset_run(u, -1.0);
    EXPECT_EQ(in.result, 4);
    expect_vertices(in.out, {{0, 1, 0}, {10, 1, 1}, {10, 9, 0}, {0, 9, 0}});

    // Every output vertex lies at the offset distance from the source.
    for (const PathVertex& v : out.out)
        EXPECT_NEAR(distance_to_polyline(u, {v.x, v.y}), 1.0, 1e-9);
}

TEST_F(PolyOffsetTest, ArcOffsetThroughItsCentreIsDropped)
{
    // Half circle of radius 2 turning counter-clockwise: its left side is
    // its centre, so the offset by -2 vanishes and the neighbours are joined.
    const std::vector<PathVertex> v = {{-4, 0, 0}, {0, 0, 1}, {4, 0, 0}, {8, 0, 0}};
    const RunResult r = offset_run(v, -2.0);
    EXPECT_EQ(r.result, 4);
    ASSERT_EQ(r.out.size(), 4u);
    for (size_t i = 0; i < r.out.size(); ++i) {
        EXPECT_NEAR(r.out[i].y, 2.0, 1e-9) << i;
        if (i + 1 < r.out.size()) {
            EXPECT_NEAR(r.out[i].bulge, 0.0, 1e-9) << i;
        }
    }
    EXPECT_NEAR(r.out.front().x, -4.0, 1e-9);
    EXPECT_NEAR(r.out.back().x, 8.0, 1e-9);
}

TEST_F(PolyOffsetTest, ReversalGetsAHalfCircleCap)
{
    const RunResult r = offset_run({{0, 0, 0}, {10, 0, 0}, {5, 0, 0}}, 1.0);
    EXPECT_EQ(r.result, 3);
    expect_vertices(r.out, {{0, -1, 0}, {10, -1, 1}, {10, 1, 0}, {5, 1, 0}});
}

TEST_F(PolyOffsetTest, ClosedPathTurningBackAtItsStartStaysClosed)
{
    // Out and back along one line, closed at the start: the closing corner
    // is a reversal too and gets its cap.
    const RunResult r = offset_run({{0, 0, 0}, {10, 0, 0}, {0, 0, 0}}, 1.0);
    EXPECT_EQ(r.result, 3);
    expect_vertices(r.out, {{0, -1, 0}, {10, -1, 1}, {10, 1, 0}, {0, 1, 1}, {0, -1, 0}});
}

TEST_F(PolyOffsetTest, ZeroLengthSegmentsAreSkipped)
{
    const std::vector<PathVertex> v = {{0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}, {10, 10, 0}};
    const RunResult r = offset_run(v, 1.0);
    EXPECT_EQ(r.result, 6);
    expect_vertices(r.out, {{0, -1, 0}, {10, -1, kQuarter}, {11, 0, 0}, {11, 10, 0}});

    // Nothing but zero-length segments: nothing consumed.
    EXPECT_EQ(offset_run({{1, 1, 0}, {1, 1, 0}, {1, 1, 0}}, 1.0).result, 0);
}

TEST_F(PolyOffsetTest, UnjoinableConcaveCornerEndsTheRun)
{
    // A small step up: on the right side the riser's offset (x = 11, y in
    // [0, 0.5]) never meets the next segment's offset (y = -0.5).
    const std::vector<PathVertex> v = {{0, 0, 0}, {10, 0, 0}, {10, 0.5, 0}, {20, 0.5, 0}};
    const RunResult first = offset_run(v, 1.0);
    EXPECT_EQ(first.result, 2);  // the next run starts at vertex 2
    expect_vertices(first.out, {{0, -1, 0}, {10, -1, kQuarter}, {11, 0, 0}, {11, 0.5, 0}});

    OutBlock out;
    PathVertexBlock block{const_cast<PathVertex*>(v.data()), 4, 4};
    EXPECT_EQ(path_poly_offset_from(&block, 2, 1.0, out.body), 2);
    expect_vertices(out.vertices(), {{10, -0.5, 0}, {20, -0.5, 0}});

    // The body layer strings the runs together into two pieces.
    PathPolyBody* body = path_poly_body_new(4, 4);
    for (int i = 0; i < 4; ++i)
        body->vertices[i] = v[i];
    PathList* runs = path_poly_offset_runs(body, 1.0);
    ASSERT_NE(runs, nullptr);
    EXPECT_EQ(runs->count, 2);
    path_list_free(runs, poly_body_free);
    poly_body_free(body);
}

TEST_F(PolyOffsetTest, OffsetFromAStartVertex)
{
    const std::vector<PathVertex> l = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    PathVertexBlock block{const_cast<PathVertex*>(l.data()), 3, 3};
    OutBlock out;
    EXPECT_EQ(path_poly_offset_from(&block, 1, 1.0, out.body), 2);
    expect_vertices(out.vertices(), {{11, 0, 0}, {11, 10, 0}});

    OutBlock bad;
    EXPECT_EQ(path_poly_offset_from(&block, 3, 1.0, bad.body), 0);
    EXPECT_EQ(path_poly_offset_from(&block, -1, 1.0, bad.body), 0);
    EXPECT_EQ(path_poly_offset_from(nullptr, 0, 1.0, bad.body), 0);
}

TEST_F(PolyOffsetTest, ReversedInputGivesTheReversedOffset)
{
    struct Case {
        const char* name;
        std::vector<PathVertex> v;
    };
    const Case cases[] = {
        {"corner", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}},
        {"zigzag", {{0, 0, 0}, {4, 3, 0}, {8, 0, 0}, {12, 3, 0}}},
        {"arc then line", {{0, 0, 0.4}, {6, 0, 0}, {6, 5, 0}}},
        {"line, arc, line", {{0, 0, 0}, {10, 0, 1}, {10, 10, 0}, {0, 10, 0}}},
        {"clockwise arcs", {{0, 0, -0.3}, {5, 1, -0.2}, {9, -2, 0}}},
    };
    for (const Case& c : cases) {
        for (double d : {0.5, -0.5}) {
            SCOPED_TRACE(std::string(c.name) + (d > 0 ? " +" : " -"));
            const RunResult fwd = offset_run(c.v, d);
            const RunResult rev = offset_run(reversed_vertices(c.v), -d);
            EXPECT_EQ(fwd.result, static_cast<int32_t>(c.v.size()));
            EXPECT_EQ(rev.result, static_cast<int32_t>(c.v.size()));
            expect_vertices(rev.out, reversed_vertices(fwd.out), 1e-9);
        }
    }
}

TEST_F(PolyOffsetTest, BadInput)
{
    const std::vector<PathVertex> l = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    OutBlock out;
    EXPECT_EQ(path_poly_offset_run(l.data(), 3, std::nan(""), out.body), 0);
    EXPECT_EQ(path_poly_offset_run(l.data(), 3, INFINITY, out.body), 0);
    EXPECT_EQ(path_poly_offset_run(nullptr, 3, 1.0, out.body), 0);
    EXPECT_EQ(path_poly_offset_run(l.data(), 3, 1.0, nullptr), 0);
    const std::vector<PathVertex> bad = {{0, 0, 0}, {std::nan(""), 0, 0}, {10, 10, 0}};
    EXPECT_EQ(path_poly_offset_run(bad.data(), 3, 1.0, out.body), 0);
    EXPECT_EQ(out.body->count, 1);

    // The output must hold exactly one counted slot.
    PathPolyBody* two = path_poly_body_new(4, 2);
    EXPECT_EQ(path_poly_offset_run(l.data(), 3, 1.0, two), 0);
    poly_body_free(two);

    // No distance: the run is the block itself.
    const RunResult same = offset_run(l, 0.0);
    EXPECT_EQ(same.result, 3);
    expect_vertices(same.out, l);
}

// ---------------------------------------------------------------------------
// Trimming a corner
// ---------------------------------------------------------------------------

TEST_F(PolyOffsetTest, TrimCornerResults)
{
    const PathSegment horizontal{{0, 0}, 0, {10, 0}};
    struct Case {
        const char* name;
        PathSegment s2;
        int32_t result;
        PathPoint at;
    };
    const Case cases[] = {
        {"crossing", {{6, -4}, 0, {6, 4}}, 1, {6, 0}},        {"apart", {{0, 1}, 0, {10, 1}}, -3, {}},
        {"first would vanish", {{0, -5}, 0, {0, 5}}, -1, {}}, {"second would vanish", {{5, -5}, 0, {5, 0}}, -2, {}},
        {"overlapping", {{5, 0}, 0, {15, 0}}, -3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathSegment s1 = horizontal;
        PathSegment s2 = c.s2;
        EXPECT_EQ(path_poly_trim_corner(&s1, &s2), c.result);
        if (c.result == 1) {
            EXPECT_NEAR(s1.p1.x, c.at.x, 1e-12);
            EXPECT_NEAR(s1.p1.y, c.at.y, 1e-12);
            EXPECT_EQ(s2.p0.x, s1.p1.x);
            EXPECT_EQ(s2.p0.y, s1.p1.y);
            EXPECT_EQ(s1.p0.x, 0.0);
            EXPECT_EQ(s2.p1.y, c.s2.p1.y);
        } else {
            // Refused trims change nothing.
            EXPECT_EQ(s1.p1.x, horizontal.p1.x);
            EXPECT_EQ(s2.p0.x, c.s2.p0.x);
            EXPECT_EQ(s2.p0.y, c.s2.p0.y);
        }
    }
    EXPECT_EQ(path_poly_trim_corner(nullptr, nullptr), -3);
}

TEST_F(PolyOffsetTest, TrimCornerWithTwoCrossings)
{
    // A line through a circle of radius 2 around (0, 1): it meets it at
    // x = -sqrt(3) and x = sqrt(3).
    const PathSegment line{{-5, 0}, 0, {5, 0}};
    const double r3 = std::sqrt(3.0);

    // Arc from right to left below the centre: the later crossing on the line
    // is the earlier on the arc, which is the one to trim at.
    PathSegment s1 = line;
    PathSegment s2{{2, 1}, -1, {-2, 1}};
    ASSERT_EQ(path_poly_trim_corner(&s1, &s2), 1);
    EXPECT_NEAR(s1.p1.x, r3, 1e-9);
    EXPECT_NEAR(s1.p1.y, 0.0, 1e-9);
    EXPECT_NEAR(s2.p1.x, -2.0, 1e-12);

    // Arc from left to right: both crossings come in the same order on the
    // two segments, and no trim is right.
    s1 = line;
    PathSegment s3{{-2, 1}, 1, {2, 1}};
    EXPECT_EQ(path_poly_trim_corner(&s1, &s3), 0);
    EXPECT_EQ(s1.p1.x, 5.0);
    EXPECT_EQ(s3.p0.x, -2.0);
}

}  // namespace
