// The pruned polyline scans give the records of the plain scans, field for
// field and in list order: block against block, a block against itself and a
// block (or a body of several blocks) against lines, on the outlines users
// draw and on near-copies of them, and on long lobed outlines.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathSegment.h"
#include "core/geometry/path/intersect/PathLineArcIntersect.h"
#include "core/geometry/path/intersect/PathPolyIntersect.h"
#include "core/geometry/path/intersect/PathPolySplineIntersect.h"
#include "tests/core/geometry/path/PathTestHelpers.h"

namespace {

using path_test::kPi;
using ListOwner = path_test::HitListOwner;
using Vertices = std::vector<PathVertex>;

class PolyScanIdentityTest : public path_test::PathFixture {};

PathVertexBlock block_of(const Vertices& v)
{
    return PathVertexBlock{const_cast<PathVertex*>(v.data()), static_cast<int32_t>(v.size()),
                           static_cast<int32_t>(v.size())};
}

// Bit for bit (NaN records from out-of-range input included).
uint64_t bits(double x)
{
    return std::bit_cast<uint64_t>(x);
}

// Every field of every record, exactly.
void expect_same_records(const ListOwner& x, const ListOwner& y, const std::string& what)
{
    const std::vector<PathHit> hx = x.hits(), hy = y.hits();
    ASSERT_EQ(hx.size(), hy.size()) << what;
    for (std::size_t i = 0; i < hx.size(); ++i) {
        EXPECT_EQ(bits(hx[i].point.x), bits(hy[i].point.x)) << what << " record " << i;
        EXPECT_EQ(bits(hx[i].point.y), bits(hy[i].point.y)) << what << " record " << i;
        EXPECT_EQ(bits(hx[i].residual), bits(hy[i].residual)) << what << " record " << i;
        EXPECT_EQ(bits(hx[i].p1.t), bits(hy[i].p1.t)) << what << " record " << i;
        EXPECT_EQ(hx[i].p1.span, hy[i].p1.span) << what << " record " << i;
        EXPECT_EQ(bits(hx[i].p2.t), bits(hy[i].p2.t)) << what << " record " << i;
        EXPECT_EQ(hx[i].p2.span, hy[i].p2.span) << what << " record " << i;
        EXPECT_EQ(hx[i].order, hy[i].order) << what << " record " << i;
        EXPECT_EQ(hx[i].near_tangent, hy[i].near_tangent) << what << " record " << i;
    }
}

// --- shapes users draw -------------------------------------------------------------------------

Vertices rectangle(double x0, double y0, double x1, double y1)
{
    return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
}

// A slot: two straight sides joined by half circles.
Vertices slot(double x0, double y0, double length, double width)
{
    return {{x0, y0, 0}, {x0 + length, y0, 1}, {x0 + length, y0 + width, 0}, {x0, y0 + width, 1}, {x0, y0, 0}};
}

// A comb of n teeth standing on a bar along x.
Vertices comb(int n, double x0, double y0)
{
    Vertices c{{x0, y0, 0}, {x0 + 2.0 * n, y0, 0}, {x0 + 2.0 * n, y0 + 1, 0}};
    for (int i = n - 1; i >= 0; --i) {
        c.push_back({x0 + 2.0 * i + 1.5, y0 + 1, 0});
        c.push_back({x0 + 2.0 * i + 1.5, y0 + 5, 0});
        c.push_back({x0 + 2.0 * i + 0.5, y0 + 5, 0});
        c.push_back({x0 + 2.0 * i + 0.5, y0 + 1, 0});
    }
    c.push_back({x0, y0 + 1, 0});
    c.push_back({x0, y0, 0});
    return c;
}

// A closed lobed ring of n segments about a centre, bulged every `arc_every`
// segments (0: straight throughout).
Vertices lobed(int n, double cx, double cy, double r, double lobe, double phase, int arc_every = 0)
{
    Vertices v;
    v.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * kPi * i / n;
        const double rho = r + lobe * std::sin(7 * a + phase);
        const double bulge = arc_every > 0 && i % arc_every == 0 ? 0.05 * std::sin(3.0 * i) : 0.0;
        v.push_back({cx + rho * std::cos(a), cy + rho * std::sin(a), bulge});
    }
    v.push_back(v.front());
    v.back().bulge = 0;
    return v;
}

// An open zigzag along x with arcs of both senses between straight steps.
Vertices arcs_zigzag(int n, double x0, double y0)
{
    Vertices v;
    for (int i = 0; i <= n; ++i) {
        const double bulge = i % 3 == 0 ? 0.0 : (i % 3 == 1 ? 0.6 : -0.35);
        v.push_back({x0 + i, y0 + ((i % 2) ? 1.0 : 0.0), bulge});
    }
    v.back().bulge = 0;
    return v;
}

// A random walk of straight and bulged steps folding over itself.
Vertices random_walk(uint32_t seed, int n, double step, bool arcs)
{
    std::mt19937 rng(seed);
    return path_test::random_walk(rng, n, step, arcs, PathPoint{0.5, 0.25}, 8.0);
}

// --- near-copies -------------------------------------------------------------------------------

Vertices moved(const Vertices& v, double dx, double dy)
{
    Vertices out = v;
    for (PathVertex& p : out) {
        p.x += dx;
        p.y += dy;
    }
    return out;
}

Vertices rotated(const Vertices& v, double angle, double cx, double cy)
{
    Vertices out = v;
    const double c = std::cos(angle), s = std::sin(angle);
    for (PathVertex& p : out) {
        const double x = p.x - cx, y = p.y - cy;
        p.x = cx + c * x - s * y;
        p.y = cy + s * x + c * y;
    }
    return out;
}

Vertices scaled(const Vertices& v, double f)
{
    Vertices out = v;
    for (PathVertex& p : out) {
        p.x *= f;
        p.y *= f;
    }
    return out;
}

Vertices reversed(const Vertices& v)
{
    return path_test::reversed_vertices(v);
}

// Every other vertex pushed by d along x.
Vertices nudged(const Vertices& v, double d)
{
    Vertices out = v;
    for (std::size_t i = 1; i < out.size(); i += 2)
        out[i].x += d;
    return out;
}

// Straight segments made slightly bulged, as a traced outline has them.
Vertices faintly_bulged(const Vertices& v, double b)
{
    Vertices out = v;
    for (std::size_t i = 0; i + 1 < out.size(); ++i)
        if (out[i].bulge == 0.0)
            out[i].bulge = (i % 2) ? b : -b;
    return out;
}

struct Copy {
    std::string name;
    std::function<Vertices(const Vertices&)> make;
};

std::vector<Copy> near_copies()
{
    const double pt = path_tol_point();
    const double base = path_tol_base();
    std::vector<Copy> c;
    c.push_back({"same", [](const Vertices& v) { return v; }});
    c.push_back({"reversed", reversed});
    for (double d : {1e-13, 1e-10, 0.5 * pt, pt, 1.5 * pt, 2.0 * pt, 4.0 * pt, 1e-3, 0.5}) {
        c.push_back({"moved x " + std::to_string(d), [d](const Vertices& v) { return moved(v, d, 0); }});
        c.push_back({"moved xy " + std::to_string(d), [d](const Vertices& v) { return moved(v, d, -d); }});
    }
    for (double a : {1e-9, 1e-6, 0.01})
        c.push_back({"rotated " + std::to_string(a), [a](const Vertices& v) { return rotated(v, a, 0.3, 0.7); }});
    c.push_back({"scaled", [](const Vertices& v) { return scaled(v, 1.0 + 1e-9); }});
    c.push_back({"nudged", [pt](const Vertices& v) { return nudged(v, pt); }});
    c.push_back({"bulged within base", [base](const Vertices& v) { return faintly_bulged(v, 0.2 * base); }});
    c.push_back({"bulged", [](const Vertices& v) { return faintly_bulged(v, 1e-4); }});
    return c;
}

struct Shape {
    std::string name;
    Vertices v;
};

std::vector<Shape> drawn_shapes()
{
    return {
        {"rectangle at the origin", rectangle(0, 0, 4, 2)},
        {"rectangle", rectangle(1.25, 0.5, 5.5, 3.75)},
        {"slot", slot(0.5, 0.5, 4, 1.5)},
        {"comb", comb(12, 0.25, 0.125)},
        {"comb at the origin", comb(9, 0, 0)},
        {"lobed", lobed(300, 2, 1, 3, 0.4, 0.3)},
        {"lobed with arcs", lobed(240, 2.5, 1.5, 2.5, 0.3, 1.1, 3)},
        {"zigzag of arcs", arcs_zigzag(60, -0.5, 0.75)},
        {"random walk", random_walk(11, 200, 0.7, false)},
        {"random walk of arcs", random_walk(12, 150, 0.9, true)},
    };
}

// A against B by the plain scan and by the pruned and automatic ones.
void check_blocks(const Vertices& va, const Vertices& vb, const std::string& what, int64_t* records)
{
    const PathVertexBlock a = block_of(va), b = block_of(vb);
    ListOwner plain, pruned, automatic;
    int32_t o1 = 5, o2 = 11, o3 = 5, o4 = 11, o5 = 5, o6 = 11;
    const int32_t n1 = path_poly_intersect_blocks(&a, &o1, &b, &o2, plain.list, PathPairScan::all);
    const int32_t n2 = path_poly_intersect_blocks(&a, &o3, &b, &o4, pruned.list, PathPairScan::pruned);
    const int32_t n3 = path_poly_intersect_blocks(&a, &o5, &b, &o6, automatic.list);
    EXPECT_EQ(n1, n2) << what;
    EXPECT_EQ(n1, n3) << what;
    EXPECT_EQ(o1, o3) << what;
    EXPECT_EQ(o2, o4) << what;
    EXPECT_EQ(o1, o5) << what;
    EXPECT_EQ(o2, o6) << what;
    expect_same_records(plain, pruned, what + " (pruned)");
    expect_same_records(plain, automatic, what + " (automatic)");
    *records += n1;
}

void check_self(const Vertices& v, const std::string& what, int64_t* records)
{
    const PathVertexBlock a = block_of(v);
    ListOwner plain, pruned;
    int32_t o1 = 2, o2 = 2;
    const int32_t n1 = path_poly_self_intersect_block(&a, &o1, plain.list, PathPairScan::all);
    const int32_t n2 = path_poly_self_intersect_block(&a, &o2, pruned.list, PathPairScan::pruned);
    EXPECT_EQ(n1, n2) << what;
    EXPECT_EQ(o1, o2) << what;
    expect_same_records(plain, pruned, what + " (self)");
    *records += n1;
}

void check_line(const Vertices& v, const PathLineBody& line, const std::string& what, int64_t* records)
{
    const PathVertexBlock a = block_of(v);
    ListOwner plain, pruned, automatic;
    int32_t o1 = 3, o2 = 3, o3 = 3;
    const int32_t n1 = path_poly_intersect_line(&a, &o1, line, plain.list, PathPairScan::all);
    const int32_t n2 = path_poly_intersect_line(&a, &o2, line, pruned.list, PathPairScan::pruned);
    const int32_t n3 = path_poly_intersect_line(&a, &o3, line, automatic.list);
    EXPECT_EQ(n1, n2) << what;
    EXPECT_EQ(n1, n3) << what;
    EXPECT_EQ(o1, o2) << what;
    EXPECT_EQ(o1, o3) << what;
    expect_same_records(plain, pruned, what + " (pruned)");
    expect_same_records(plain, automatic, what + " (automatic)");
    *records += n1;
}

// Lines users and the ray casts put against an outline: through its
// vertices across and along both axes and aslant, along its segments, and
// those moved off by fractions and multiples of the point tolerance.
std::vector<PathLineBody> lines_for(const Vertices& v)
{
    const double pt = path_tol_point();
    std::vector<PathLineBody> lines;
    const std::size_t step = std::max<std::size_t>(1, v.size() / 12);
    for (std::size_t i = 0; i < v.size(); i += step) {
        const PathPoint p{v[i].x, v[i].y};
        for (double off : {0.0, 0.5 * pt, -pt, 2.0 * pt, 1e-3}) {
            lines.push_back({{p.x - 20, p.y + off}, {p.x + 20, p.y + off}});
            lines.push_back({{p.x + off, p.y - 20}, {p.x + off, p.y + 20}});
        }
        lines.push_back({{p.x - 3, p.y - 2}, {p.x + 3, p.y + 2}});
        // A short line: its carrier reaches past both ends.
        lines.push_back({p, {p.x + 1e-3, p.y + 2e-3}});
        if (i + 1 < v.size()) {
            const PathPoint q{v[i + 1].x, v[i + 1].y};
            lines.push_back({p, q});
            lines.push_back({q, p});
            lines.push_back({{p.x, p.y + pt}, {q.x, q.y + pt}});
            lines.push_back({{p.x + 1.5 * pt, p.y}, {q.x + 1.5 * pt, q.y}});
        }
    }
    // Lines that miss everything, and a line of no length.
    lines.push_back({{-100, -100}, {-90, -100}});
    lines.push_back({{1, 1}, {1, 1}});
    return lines;
}

}  // namespace

TEST_F(PolyScanIdentityTest, DrawnShapesAgainstTheirNearCopies)
{
    int64_t records = 0;
    const std::vector<Copy> copies = near_copies();
    for (const Shape& s : drawn_shapes())
        for (const Copy& c : copies)
            check_blocks(s.v, c.make(s.v), s.name + " / " + c.name, &records);
    EXPECT_GT(records, 0);
}

TEST_F(PolyScanIdentityTest, DrawnShapesAgainstEachOther)
{
    int64_t records = 0;
    const std::vector<Shape> shapes = drawn_shapes();
    for (const Shape& a : shapes)
        for (const Shape& b : shapes)
            check_blocks(a.v, b.v, a.name + " / " + b.name, &records);
    EXPECT_GT(records, 0);
}

TEST_F(PolyScanIdentityTest, SharedEdgesAndTouchingCorners)
{
    int64_t records = 0;
    // Rectangles sharing a whole edge, part of an edge, one corner, and one
    // lying along the other's edge inside it.
    const Vertices r = rectangle(0, 0, 4, 2);
    check_blocks(r, rectangle(4, 0, 6, 2), "shared edge", &records);
    check_blocks(r, rectangle(4, 1, 6, 3), "part of an edge", &records);
    check_blocks(r, rectangle(4, 2, 6, 3), "corner", &records);
    check_blocks(r, rectangle(1, 2, 3, 5), "edge inside an edge", &records);
    check_blocks(r, rectangle(1, 0.5, 3, 1.5), "inside", &records);
    // A comb whose teeth touch another comb's bar from above, and one
    // sitting tooth to tooth.
    const Vertices c = comb(10, 0, 0);
    check_blocks(c, moved(c, 0, 5), "teeth on the bar", &records);
    check_blocks(c, moved(c, 1, 0), "tooth to tooth", &records);
    check_blocks(c, moved(c, 0.5, 0), "half a tooth over", &records);
    // Slots end to end and side by side.
    const Vertices s = slot(0, 0, 4, 2);
    check_blocks(s, moved(s, 6, 0), "slots end to end", &records);
    check_blocks(s, moved(s, 0, 2), "slots side by side", &records);
    check_blocks(s, moved(s, 2, 1), "slots across", &records);
    EXPECT_GT(records, 0);
}

TEST_F(PolyScanIdentityTest, SelfIntersectionsOfDrawnShapes)
{
    int64_t records = 0;
    for (const Shape& s : drawn_shapes()) {
        check_self(s.v, s.name, &records);
        // Folded back over itself: the outline and its reverse in one block.
        Vertices twice = s.v;
        const Vertices back = moved(reversed(s.v), 0.25 * path_tol_point(), 0);
        twice.insert(twice.end(), back.begin() + 1, back.end());
        check_self(twice, s.name + " folded", &records);
    }
    EXPECT_GT(records, 0);
}

TEST_F(PolyScanIdentityTest, LinesThroughVerticesAndAlongSegments)
{
    int64_t records = 0;
    for (const Shape& s : drawn_shapes()) {
        for (const PathLineBody& l : lines_for(s.v))
            check_line(s.v, l, s.name, &records);
        for (const PathLineBody& l : lines_for(faintly_bulged(s.v, 1e-4)))
            check_line(faintly_bulged(s.v, 1e-4), l, s.name + " bulged", &records);
    }
    EXPECT_GT(records, 0);
}

TEST_F(PolyScanIdentityTest, LinesAtTheLoadTimeTolerances)
{
    // A base of 1e-12 (point 1e-11): the rounding term of the line pruning's
    // margin dominates there.
    PathToleranceScope tol(10.0, 1e-12);
    int64_t records = 0;
    for (const Shape& s : drawn_shapes())
        for (const PathLineBody& l : lines_for(s.v))
            check_line(s.v, l, s.name, &records);
    EXPECT_GT(records, 0);
}

TEST_F(PolyScanIdentityTest, BlocksAtOtherTolerances)
{
    for (double base : {1e-12, 1e-5}) {
        PathToleranceScope tol(1000.0, base);
        int64_t records = 0;
        for (const Shape& s : drawn_shapes()) {
            check_blocks(s.v, moved(s.v, path_tol_point(), 0), s.name + " moved by the point tolerance", &records);
            check_blocks(s.v, rotated(s.v, 1e-7, 0, 0), s.name + " rotated", &records);
        }
        EXPECT_GT(records, 0) << base;
    }
}

TEST_F(PolyScanIdentityTest, CoordinatesOutOfRange)
{
    // Coordinates too large for the straight segments' shortcut box: the
    // pruned scans agree with the plain ones. Infinite and NaN coordinates,
    // for the line scan (the block scans keep their segment grid there, whose
    // pairs are those of the plain scan only for finite boxes).
    int64_t records = 0;
    const Vertices base = comb(6, 0, 0);
    for (double big : {1e301, -1e305}) {
        Vertices v = base;
        v[7].x = big;
        check_blocks(v, moved(base, 0.5, 0.5), "value " + std::to_string(big), &records);
        check_blocks(moved(base, 0.5, 0.5), v, "value second " + std::to_string(big), &records);
        check_self(v, "value self " + std::to_string(big), &records);
    }
    for (double bad : {1e301, -1e305, HUGE_VAL, std::nan("")}) {
        Vertices v = base;
        v[7].x = bad;
        for (const PathLineBody& l : lines_for(base))
            check_line(v, l, "value line " + std::to_string(bad), &records);
        // Blocks too small for an index pass over pairs by their boxes
        // alone: one box not finite, or with a NaN, on either side.
        for (bool first : {true, false}) {
            const Vertices other = moved(base, 0.5, 0.5);
            const PathVertexBlock a = block_of(first ? v : other), b = block_of(first ? other : v);
            ListOwner plain, automatic;
            int32_t o1 = 0, o2 = 0, o3 = 0, o4 = 0;
            const std::string what = "small blocks, value " + std::to_string(bad) + (first ? " first" : " second");
            const int32_t n1 = path_poly_intersect_blocks(&a, &o1, &b, &o2, plain.list, PathPairScan::all);
            EXPECT_EQ(n1, path_poly_intersect_blocks(&a, &o3, &b, &o4, automatic.list)) << what;
            expect_same_records(plain, automatic, what);
            records += n1;
        }
    }
    EXPECT_GT(records, 0);
}

TEST_F(PolyScanIdentityTest, BodiesOfSeveralBlocksAgainstLines)
{
    // The lobed ring with arcs cut into blocks of uneven sizes, each block
    // starting with the last vertex of the one before.
    const Vertices ring = lobed(500, 0, 0, 4, 0.5, 0.2, 5);
    std::vector<Vertices> blocks;
    std::size_t at = 0;
    for (std::size_t len : {1, 17, 40, 3, 150, 89}) {
        const std::size_t end = std::min(ring.size() - 1, at + len);
        blocks.emplace_back(ring.begin() + static_cast<std::ptrdiff_t>(at),
                            ring.begin() + static_cast<std::ptrdiff_t>(end) + 1);
        at = end;
    }
    blocks.emplace_back(ring.begin() + static_cast<std::ptrdiff_t>(at), ring.end());
    PathObjPtr multi(path_test::multi_block_polyline(blocks));
    ASSERT_TRUE(multi);
    const PathPolyBody* body = path_poly_body_of(multi.get());
    int64_t records = 0;
    for (const PathLineBody& l : lines_for(ring)) {
        ListOwner plain, automatic;
        const int32_t n1 = path_poly_intersect_line_all(body, l, plain.list, PathPairScan::all);
        const int32_t n2 = path_poly_intersect_line_all(body, l, automatic.list);
        EXPECT_EQ(n1, n2);
        expect_same_records(plain, automatic, "several blocks");
        records += n1;
    }
    // The line through the vertex two blocks share.
    const PathVertex& shared = blocks[2].front();
    ListOwner plain, automatic;
    const PathLineBody through{{shared.x - 1, shared.y}, {shared.x + 1, shared.y}};
    EXPECT_EQ(path_poly_intersect_line_all(body, through, plain.list, PathPairScan::all),
              path_poly_intersect_line_all(body, through, automatic.list));
    expect_same_records(plain, automatic, "shared vertex");
    EXPECT_GT(records, 0);
}

// --- long lobed outlines -------------------------------------------------------------------

namespace {

// The plainly described pruned scan: for each segment of A, every segment of
// B whose grown box (path_seg_box grown by the point tolerance, the parameter
// slack at the ends and a rounding margin) meets its own, ascending, found
// by a sweep over B's boxes sorted by their left side. Its pairs are those
// that can give records (PathPolyIntersect.cpp), so it stands for the plain
// scan where that is too slow.
PathBox reference_box(const PathSegment& s)
{
    PathBox box{};
    path_seg_box(s, 0.0, 1.0, &box);
    const PathPoint d{s.p1.x - s.p0.x, s.p1.y - s.p0.y};
    const double size = std::fmax(std::fmax(std::fabs(box.xmin), std::fabs(box.xmax)),
                                  std::fmax(std::fabs(box.ymin), std::fabs(box.ymax)));
    path_box_grow(&box, 2.0 * path_tol_point() + 4.0 * path_tol_base() * path_l1(d) + 1e-12 * size);
    return box;
}

int32_t reference_blocks(const Vertices& va, const Vertices& vb, PathList* list)
{
    const int32_t na = static_cast<int32_t>(va.size()) - 1;
    const int32_t nb = static_cast<int32_t>(vb.size()) - 1;
    std::vector<PathBox> bb(static_cast<std::size_t>(nb));
    std::vector<int32_t> by_left(static_cast<std::size_t>(nb));
    double widest = 0.0;
    for (int32_t j = 0; j < nb; ++j) {
        bb[static_cast<std::size_t>(j)] = reference_box(path_vertex_segment(vb.data(), j));
        widest = std::max(widest, bb[static_cast<std::size_t>(j)].xmax - bb[static_cast<std::size_t>(j)].xmin);
        by_left[static_cast<std::size_t>(j)] = j;
    }
    std::sort(by_left.begin(), by_left.end(), [&](int32_t x, int32_t y) {
        return bb[static_cast<std::size_t>(x)].xmin < bb[static_cast<std::size_t>(y)].xmin;
    });
    // Records within the reach of path_poly_hit_add's merging: all of them.
    int32_t added = 0;
    std::vector<int32_t> cand;
    for (int32_t i = 0; i < na; ++i) {
        const PathSegment sa = path_vertex_segment(va.data(), i);
        const PathBox q = reference_box(sa);
        cand.clear();
        auto it = std::lower_bound(by_left.begin(), by_left.end(), q.xmin - widest,
                                   [&](int32_t j, double v) { return bb[static_cast<std::size_t>(j)].xmin < v; });
        for (; it != by_left.end() && bb[static_cast<std::size_t>(*it)].xmin <= q.xmax; ++it) {
            const PathBox& b = bb[static_cast<std::size_t>(*it)];
            if (q.xmin <= b.xmax && b.xmin <= q.xmax && q.ymin <= b.ymax && b.ymin <= q.ymax)
                cand.push_back(*it);
        }
        std::sort(cand.begin(), cand.end());
        for (int32_t j : cand) {
            const PathSegment sb = path_vertex_segment(vb.data(), j);
            double ta[2], tb[2];
            PathPoint x[2];
            int32_t o[2];
            int32_t n = path_seg_intersect(sa, sb, ta, tb, x, o);
            if (n < 0)
                n = path_seg_overlap_contacts(sa, sb, ta, tb, x, o);
            for (int32_t k = 0; k < n; ++k)
                if (path_poly_hit_add(i + ta[k], i, j + tb[k], j, x[k], o[k], added, list))
                    ++added;
        }
    }
    return added;
}

void check_long_blocks(const Vertices& va, const Vertices& vb, const std::string& what,
                       PathPairScan scan = PathPairScan::automatic)
{
    const PathVertexBlock a = block_of(va), b = block_of(vb);
    ListOwner reference, automatic;
    int32_t oa = 0, ob = 0;
    const int32_t n0 = reference_blocks(va, vb, reference.list);
    const int32_t n1 = path_poly_intersect_blocks(&a, &oa, &b, &ob, automatic.list, scan);
    EXPECT_EQ(n0, n1) << what;
    expect_same_records(reference, automatic, what);
}

}  // namespace

TEST_F(PolyScanIdentityTest, LobedOutlineAgainstNearCopiesByThePlainScan)
{
    // 2,000 segments: small enough for every pair.
    const Vertices a = lobed(2000, 0, 0, 120, 6, 0);
    const Vertices arcs = lobed(2000, 0, 0, 120, 6, 0, 7);
    int64_t records = 0;
    check_blocks(a, lobed(2000, 41, 13, 120, 6, 1.3), "the Boolean's pair", &records);
    check_blocks(a, rotated(a, 1e-9, 0, 0), "rotated by 1e-9", &records);
    check_blocks(a, moved(a, path_tol_point(), 0), "moved by the point tolerance", &records);
    check_blocks(arcs, rotated(arcs, 1e-6, 3, 0), "with arcs, rotated", &records);
    EXPECT_GT(records, 0);
}

TEST_F(PolyScanIdentityTest, LongLobedOutlinesAgainstEachOther)
{
    for (int n : {20000, 200000}) {
        const Vertices a = lobed(n, 0, 0, 120, 6, 0);
        check_long_blocks(a, lobed(n, 41, 13, 120, 6, 1.3), "the Boolean's pair " + std::to_string(n));
    }
    const Vertices a = lobed(20000, 0, 0, 120, 6, 0, 11);
    check_long_blocks(a, rotated(a, 1e-9, 0, 0), "with arcs, rotated by 1e-9");
    check_long_blocks(a, moved(a, 0.5 * path_tol_point(), 0), "with arcs, moved by half the point tolerance");
    check_long_blocks(a, reversed(lobed(20000, 0, 0, 120, 6, 0.0005, 11)), "with arcs, reversed and shifted");
}

TEST_F(PolyScanIdentityTest, LongLobedOutlineAgainstLines)
{
    const Vertices ring = lobed(200000, 0, 0, 120, 6, 0);
    const Vertices arcs = lobed(20000, 0, 0, 120, 6, 0, 5);
    int64_t records = 0;
    for (int k = 0; k < 12; ++k) {
        const double y = -130.0 + 260.0 * (k + 0.5) / 12;
        check_line(ring, PathLineBody{{-200, y}, {200, y}}, "across", &records);
        check_line(arcs, PathLineBody{{-200, y}, {200, y}}, "across, arcs", &records);
    }
    // Through vertices, along segments, and tangent to the ring's extremes.
    for (std::size_t i : {std::size_t{0}, std::size_t{1}, std::size_t{4999}, std::size_t{77777}, std::size_t{199999}}) {
        const PathPoint p{ring[i].x, ring[i].y};
        const PathPoint q{ring[i + 1].x, ring[i + 1].y};
        check_line(ring, PathLineBody{{p.x - 1, p.y}, {p.x + 1, p.y}}, "through a vertex", &records);
        check_line(ring, PathLineBody{p, q}, "along a segment", &records);
        check_line(ring, PathLineBody{{p.x, p.y - 1}, {p.x, p.y + 1}}, "upright through a vertex", &records);
    }
    double top = -1e9;
    for (const PathVertex& v : ring)
        top = std::max(top, v.y);
    check_line(ring, PathLineBody{{-1, top}, {1, top}}, "touching the top", &records);
    EXPECT_GT(records, 0);
}

TEST_F(PolyScanIdentityTest, LongChordsWhereTheEndSlackCounts)
{
    // A point tolerance equal to the base and chords of thousands of units:
    // the margin for the parameter slack at a segment's ends (base times the
    // chord) outweighs the point tolerance, so copies moved by about that
    // much decide by it. Here a pair of boxes apart can still give a record
    // in the plain scan (the slack of the projection reaches past the
    // margin), so the pruned scan is held to the scan by grown boxes.
    PathToleranceScope tol(1.0, 1e-6);
    int64_t records = 0;
    for (const Shape& s : drawn_shapes()) {
        const Vertices big = scaled(s.v, 1000.0);
        for (double d : {1e-4, 1e-3, 2e-3, 4e-3, 8e-3, 1.6e-2}) {
            check_long_blocks(big, moved(big, d, 0), s.name + " far moved x " + std::to_string(d),
                              PathPairScan::pruned);
            check_long_blocks(big, moved(big, d, d), s.name + " far moved xy " + std::to_string(d),
                              PathPairScan::pruned);
            check_long_blocks(big, moved(reversed(big), 0, d), s.name + " far reversed " + std::to_string(d),
                              PathPairScan::pruned);
        }
        for (const PathLineBody& l : lines_for(big))
            check_line(big, l, s.name + " far", &records);
    }
    EXPECT_GT(records, 0);
}

// Inside a scan scope the scans use again what they indexed of a block: the
// shapes against each other and themselves, each pair asked twice and both
// ways round, and again at other tolerances in the same scope, give the
// records the plain scan gives.
TEST_F(PolyScanIdentityTest, KeptIndexesGiveThePlainRecords)
{
    const std::vector<Shape> shapes = drawn_shapes();
    const std::vector<Copy> copies = near_copies();
    std::vector<Vertices> near;
    for (const Shape& s : shapes)
        near.push_back(copies[1 % copies.size()].make(s.v));
    PathPolyScanScope scope;
    PathPolyScanScope nested;  // an inner scope keeps nothing of its own
    int64_t records = 0;
    // The program's precision, the offsets' coarser one, and back.
    const std::pair<double, double> precisions[] = {{1000.0, 1e-8}, {1000.0, 1e-8}, {10.0, 1e-6}, {1000.0, 1e-8}};
    for (const auto& [factor, base] : precisions) {
        PathToleranceScope tol(factor, base);
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            for (std::size_t j = 0; j < shapes.size(); ++j) {
                const std::string what = shapes[i].name + " / " + shapes[j].name + " at " + std::to_string(base);
                check_blocks(shapes[i].v, shapes[j].v, what, &records);
                check_blocks(shapes[j].v, shapes[i].v, what + ", turned round", &records);
            }
            check_blocks(shapes[i].v, near[i], shapes[i].name + " / its near copy", &records);
            check_self(shapes[i].v, shapes[i].name, &records);
        }
    }
    EXPECT_GT(records, 0);
}

// A copy of a span of a scanned outline takes its box off the scan's runs:
// the box made vertex by vertex, bit for bit, for spans cut inside segments
// and on vertices, on and off the runs' starts, on the shapes users draw,
// long outlines, and outlines with vertices on the axes (signed zeros too),
// far out or not finite, where runs are not plain.
TEST_F(PolyScanIdentityTest, SpanCopiesTakeTheirBoxesOffTheRunsToTheBit)
{
    std::vector<Shape> shapes = drawn_shapes();
    shapes.push_back({"long lobed", lobed(20000, 3, -2, 40, 3, 0.7)});
    shapes.push_back({"long lobed with arcs", lobed(5000, 0, 0, 20, 2, 0.2, 7)});
    Vertices axes = lobed(600, 3, 0, 3, 0.4, 0.3);
    for (std::size_t i = 0; i < axes.size(); i += 11)
        axes[i].y = (i % 2) ? 0.0 : -0.0;
    shapes.push_back({"lobed across the axis", axes});
    Vertices far = lobed(600, 0, 0, 3, 0.4, 0.3);
    for (std::size_t i = 5; i < far.size(); i += 37)
        far[i].x *= 1e301;
    shapes.push_back({"lobed reaching far out", far});
    Vertices nan = lobed(600, 0, 0, 3, 0.4, 0.3);
    nan[123].y = NAN;
    shapes.push_back({"lobed with a NaN", nan});
    PathPolyScanScope scope;
    int64_t spans = 0;
    for (const Shape& s : shapes) {
        PathObjPtr path(path_test::single_block_polyline({s.v}));
        const auto* block = static_cast<const PathVertexBlock*>(path_poly_body_of(path.get()));
        const Vertices other_v = moved(s.v, 0.1, 0.05);
        const PathVertexBlock other = block_of(other_v);
        ListOwner hits;
        int32_t oa = 0, ob = 0;
        path_poly_intersect_blocks(block, &oa, &other, &ob, hits.list, PathPairScan::pruned);
        const PathBlockRunEnds* runs = path_poly_scan_run_ends(block);
        ASSERT_NE(runs, nullptr) << s.name;
        const int32_t n = static_cast<int32_t>(s.v.size()) - 1;
        std::vector<int32_t> firsts{0, 1, 7, 15, 16, 17, 31, 32, n / 3, n / 2 + 5, n - 40, n - 17, n - 1};
        for (int32_t first : firsts) {
            if (first < 0 || first >= n)
                continue;
            for (int32_t len : {1, 2, 15, 16, 17, 33, 100, n}) {
                len = std::min(len, n - first);
                for (double fa : {0.0, 0.25, 1.0})
                    for (double fb : {0.0, 0.5, 1.0}) {
                        const PathParam qa{fa, 0};
                        const PathParam qb{len - 1 + fb, len - 1};
                        if (qb.t < qa.t)
                            continue;
                        PathObjPtr plain(path_poly_span_copy(path.get(), first, first + len - 1, &qa, &qb));
                        PathObjPtr by_runs(path_poly_span_copy(path.get(), first, first + len - 1, &qa, &qb, runs));
                        ASSERT_TRUE(plain && by_runs);
                        EXPECT_EQ(std::memcmp(&plain->box, &by_runs->box, sizeof(PathBox)), 0)
                            << s.name << " from " << first << ", " << len << " segments, " << fa << " to " << fb;
                        ++spans;
                    }
            }
        }
    }
    EXPECT_GT(spans, 1000);
}

// A long outline against short ones, as a ring meets each of many holes:
// the pruned scan reads such a pair from the short block's runs, and gives
// the plain scan's records in its order, for holes crossing the ring, a
// stretch of the ring itself (shared edges), its near copy, a comb whose
// teeth cross it and a rectangle touching it at a vertex, either way round.
TEST_F(PolyScanIdentityTest, LongOutlinesAgainstShortOnes)
{
    int64_t records = 0;
    for (int arcs : {0, 7}) {
        const Vertices ring = lobed(2000, 0, 0, 120, 6, 0, arcs);
        std::vector<std::pair<std::string, Vertices>> shorts;
        for (int k = 0; k < 6; ++k) {
            const PathVertex& at = ring[static_cast<std::size_t>(k * 331)];
            shorts.push_back({"hole " + std::to_string(k), lobed(16 + 40 * k, at.x, at.y, 3.0 + k, 0.5, 0.2 * k)});
        }
        const Vertices stretch(ring.begin() + 100, ring.begin() + 160);
        shorts.push_back({"stretch of the ring", stretch});
        shorts.push_back({"stretch moved by the point tolerance", moved(stretch, path_tol_point(), 0)});
        shorts.push_back({"comb across the ring", comb(12, ring[500].x - 12, ring[500].y - 2)});
        shorts.push_back(
            {"rectangle at a vertex", rectangle(ring[777].x, ring[777].y, ring[777].x + 4, ring[777].y + 3)});
        for (const auto& [name, v] : shorts) {
            const std::string what = name + (arcs ? " (ring with arcs)" : "");
            check_blocks(ring, v, "ring / " + what, &records);
            check_blocks(v, ring, what + " / ring", &records);
        }
        const Vertices long_ring = lobed(20000, 0, 0, 120, 6, 0, arcs);
        for (int k = 0; k < 4; ++k) {
            const PathVertex& at = long_ring[static_cast<std::size_t>(k * 4999)];
            check_long_blocks(long_ring, lobed(24 + 50 * k, at.x, at.y, 2.0 + k, 0.4, 0.3 * k),
                              "long ring / hole " + std::to_string(k));
        }
    }
    EXPECT_GT(records, 100);
}
