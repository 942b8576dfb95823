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
    path_update_box(path.get());
    return path;
}

// The segment path as the constructors made it before there were views: a
// new line or arc, then cut to the range with its box redone.
PathObjPtr constructed_segment(const PathObj* path, int32_t i)
{
    const int32_t j = path->start.span + i;
    if (i < 0 || j > path->end.span)
        return nullptr;
    PathPoint p0{}, p1{};
    double bulge = 0.0;
    if (!poly_body_segment_data(path_poly_body_of(path), j, &p0, &p1, &bulge))
        return nullptr;
    const bool line = !(std::fabs(bulge) > path_tol_base());
    PathObjPtr piece(line ? path_line_new(p0, p1) : path_arc_new_bulge(p0, p1, bulge));
    bool cut = false;
    if (j == path->start.span) {
        piece->start.t = path->start.t - j;
        cut = true;
    }
    if (j == path->end.span) {
        piece->end.t = path->end.t - j;
        if (line && piece->end.t < 1.0 - path_tol_base())
            piece->end.span = 1;
        cut = true;
    }
    if (cut)
        path_update_box(piece.get());
    return piece;
}

uint64_t bits(double v)
{
    return std::bit_cast<uint64_t>(v);
}

constexpr int32_t L = PATH_LINE;
constexpr int32_t A = PATH_ARC;

const std::vector<PathVertex> kRectangle = {{0, 0, 0}, {3, 0, 0}, {3, 2, 0}, {0, 2, 0}};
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
        std::vector<int32_t> kinds;
    };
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
        for (;; ++i) {
            const PathObjPtr want = constructed_segment(path.get(), i);
            const bool shown = view.assign(path.get(), i);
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
        EXPECT_TRUE(view.empty());
        EXPECT_EQ(view.path(), nullptr);
        EXPECT_EQ(kinds, c.kinds);
        PathList* pieces = path_poly_explode(path.get(), nullptr);
        ASSERT_TRUE(pieces);
        EXPECT_EQ(pieces->count, i);
        path_list_free(pieces, path_free);
    }
}

TEST_F(PathSegViewTest, NoViewOutsideAPolylineRange)
{
    const PathObjPtr path = polyline({kRectangle});
    const PathObjPtr line(path_line_new({0, 0}, {1, 1}));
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
    const PathObjPtr path = polyline({kBulges, {{-3, 1, 0}, {-3, 0, 0}}}, &start, &end);
    const PathPoint reference{0.5, -0.25};
    for (int32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        PathSegView view;
        ASSERT_TRUE(view.assign(path.get(), i));
        const PathObjPtr owned(path_poly_segment_path(path.get(), i));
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
        const PathPoint near_mid{pv.x + 0.05, pv.y - 0.05};
        PathParam qv{}, qo{};
        ASSERT_TRUE(path_project_point(v, near_mid, &qv, &pv));
        ASSERT_TRUE(path_project_point(owned.get(), near_mid, &qo, &po));
        EXPECT_EQ(bits(qv.t), bits(qo.t));
        EXPECT_EQ(bits(pv.x), bits(po.x));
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
    for (int32_t i = 0; i <= n; ++i) {
        const double a = 2.0 * kPi * i / n;
        const double r = 100.0 + 5.0 * std::sin(40.0 * a) + jitter(rng);
        all.push_back(PathVertex{r * std::cos(a), r * std::sin(a), i % 3 == 0 ? jitter(rng) : 0.0});
    }
    all.back() = PathVertex{all.front().x, all.front().y, 0.0};
    Blocks blocks;
    for (std::size_t first = 0; first + 1 < all.size(); first += static_cast<std::size_t>(block - 1)) {
        const std::size_t last = std::min(all.size() - 1, first + static_cast<std::size_t>(block - 1));
        blocks.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(first),
                            all.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    }
    return polyline(blocks);
}

void set_range(PathObj* path, double a, double b)
{
    path->start = PathParam{a, static_cast<int32_t>(std::floor(std::isfinite(a) ? a : 0.0))};
    path->end = PathParam{b, static_cast<int32_t>(std::ceil(std::isfinite(b) ? b : 0.0)) - 1};
}

}  // namespace

TEST_F(PathSegViewTest, PolylineAreaTermOverTheRangeEqualsTheWholeBodyLoop)
{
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
        set_range(path.get(), c.a, c.b);
        EXPECT_EQ(bits(path_area_term(path.get(), &r)), bits(whole_body_area_term(path.get(), r)));
    }
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> at(0.0, 300.0);
    for (int k = 0; k < 300; ++k) {
        double a = at(rng), b = at(rng);
        if (k % 4 == 0)
            a = std::floor(a);  // ranges from and to vertices
        if (k % 5 == 0)
            b = std::ceil(b);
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
    const PathObjPtr path = wavy_polyline(kSegments, 5000, 3);
    const PathPoint r{-1.0, 2.0};
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> at(0.0, kSegments);
    std::uniform_real_distribution<double> length(0.0, 3.0);
    for (int k = 0; k < 60; ++k) {
        const double a = at(rng);
        const double b = k % 2 == 0 ? std::min<double>(kSegments, a + length(rng)) : at(rng);
        SCOPED_TRACE(::testing::Message() << "range " << a << " .. " << b);
        set_range(path.get(), std::min(a, b), std::max(a, b));
        EXPECT_EQ(bits(path_area_term(path.get(), &r)), bits(whole_body_area_term(path.get(), r)));
    }
}
