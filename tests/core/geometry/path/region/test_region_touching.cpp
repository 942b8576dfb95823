// Region Booleans where the boundaries touch instead of crossing: shared
// edges, touching corners, combs and slots that fit into each other, and
// vertices of one region lying exactly on an edge of the other (beside a
// concave turn, or in the middle of a straight run), against GEOS.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/region/PathChaining.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/region/PathRegionBoolean.h"
#include "tests/core/geometry/path/PathTestHelpers.h"
#include "tests/core/geometry/path/RegionGeosHelpers.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

namespace {

using namespace region_geos;
using path_test::PathFixture;
using region_test::RegionList;
using region_test::RegionPtr;

// A ring in the order given, clockwise or not.
Shape Ring(std::initializer_list<PathPoint> points)
{
    Shape s;
    s.outer.points = points;
    s.outer.bulges.assign(s.outer.points.size(), 0.0);
    return s;
}

// A polygon counter-clockwise, whichever way its points are given.
Shape Polygon(std::initializer_list<PathPoint> points)
{
    Shape s = Ring(points);
    double twiceArea = 0.0;
    const std::size_t n = s.outer.points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const PathPoint& a = s.outer.points[i];
        const PathPoint& b = s.outer.points[(i + 1) % n];
        twiceArea += a.x * b.y - b.x * a.y;
    }
    if (twiceArea < 0.0)
        s.outer = reversed(s.outer);
    return s;
}

// A polygon whose edges bulge as given (0 for a straight edge).
Shape WithBulges(std::initializer_list<PathPoint> points, std::initializer_list<double> bulges)
{
    Shape s = Polygon(points);
    const PathPoint& second = *(points.begin() + 1);
    const bool turned = s.outer.points[1].x != second.x || s.outer.points[1].y != second.y;
    Contour given;
    given.points = points;
    given.bulges = bulges;
    s.outer = turned ? reversed(given) : given;
    return s;
}

Shape Square(double x, double y, double side)
{
    return Polygon({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}});
}

const Shape kRoundedSide = WithBulges({{0, 20},
                                       {19.737702247222458, 20.0},
                                       {21.72531822722227, 23.21603021222213},
                                       {18.274681772777733, 30.117303121111206},
                                       {20.262297752777545, 33.333333333333336},
                                       {39.73770224722246, 33.333333333333336},
                                       {41.725318227222274, 30.117303121111206},
                                       {38.27468177277773, 23.21603021222213},
                                       {40.26229775277755, 20.0},
                                       {59.737702247222465, 20.0},
                                       {61.72531822722228, 23.21603021222213},
                                       {58.27468177277774, 30.117303121111206},
                                       {60.262297752777556, 33.333333333333336},
                                       {79.73770224722246, 33.333333333333336},
                                       {81.72531822722227, 30.117303121111206},
                                       {78.27468177277774, 23.21603021222213},
                                       {80.26229775277756, 20.0},
                                       {100.0, 20},
                                       {110, 20},
                                       {110, -10},
                                       {-10, -10},
                                       {-10, 20}},
                                      {0.0, 0.5575365158350514,
                                       0.0, -0.5575365158350514,
                                       0.0, -0.5575365158350514,
                                       0.0, 0.5575365158350514,
                                       0.0, 0.5575365158350514,
                                       0.0, -0.5575365158350514,
                                       0.0, -0.5575365158350516,
                                       0.0, 0.5575365158350516,
                                       0.0, 0.0,
                                       0.0, 0.0,
                                       0.0, 0.0});

// Three teeth standing up from a bar.
const Shape kComb = Polygon({{0, 0},
                             {50, 0},
                             {50, 30},
                             {40, 30},
                             {40, 10},
                             {30, 10},
                             {30, 30},
                             {20, 30},
                             {20, 10},
                             {10, 10},
                             {10, 30},
                             {0, 30}});

struct Case {
    const char* name;
    Shape a, b;
};

const Case kCases[] = {
    // The side of a dovetailed cut: its outline passes the square's bottom and
    // top edges at collinear vertices, one run before a concave turn.
    {"dovetail side over a square", Square(0, 0, 100),
     Polygon({{50, -10},
              {110, -10},
              {110, 110},
              {50, 110},
              {50, 100},
              {50, 61.111111111111114},
              {27.777777777777779, 72.222222222222214},
              {27.777777777777779, 27.777777777777779},
              {50, 38.888888888888886},
              {50, 0}})},
    // The same side as the splitting of a part outlines it: clockwise, from
    // the vertex on the square's edge, the cut's points a little off.
    {"dovetail side as the splitting makes it", Square(0, 0, 100),
     Ring({{50, 0},
           {50, 38.888888888888886},
           {27.777777777777779, 27.777777777777771},
           {27.777777777777786, 72.222222222222214},
           {50.000000000000007, 61.1111111111111},
           {50.000000000000007, 100},
           {50, 110},
           {110, 110},
           {110, -10},
           {50, -10}})},
    // The other side: the slot is a notch in it, a concave turn one run
    // from the vertex on the square's edge.
    {"dovetail notch side over a square", Square(0, 0, 100),
     Polygon({{50, 0},
              {50, 38.888888888888886},
              {27.777777777777779, 27.777777777777779},
              {27.777777777777779, 72.222222222222214},
              {50, 61.111111111111114},
              {50, 100},
              {50, 110},
              {-10, 110},
              {-10, -10},
              {50, -10}})},
    {"axis-aligned notch side over a square", Square(0, 0, 100),
     Polygon(
         {{50, 0}, {50, 30}, {30, 30}, {30, 70}, {50, 70}, {50, 100}, {50, 110}, {-10, 110}, {-10, -10}, {50, -10}})},
    // The side under a dovetailed cut with rounded slot corners, over the
    // square it crosses at a collinear vertex on its left edge.
    {"rounded dovetail side under a square", Square(0, 0, 45), kRoundedSide},
    {"rounded dovetail side under the square beside it", Square(55, 0, 45), kRoundedSide},
    {"axis-aligned slot side over a square", Square(0, 0, 100),
     Polygon(
         {{50, -10}, {110, -10}, {110, 110}, {50, 110}, {50, 100}, {50, 70}, {30, 70}, {30, 30}, {50, 30}, {50, 0}})},
    // The same without the collinear vertices on the square's edges.
    {"slot side without vertices on the edges", Square(0, 0, 100),
     Polygon({{50, -10}, {110, -10}, {110, 110}, {50, 110}, {50, 70}, {30, 70}, {30, 30}, {50, 30}})},
    {"vertex on an edge beside a concave corner",
     Polygon({{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}}),
     Polygon({{20, 20}, {40, 10}, {40, 30}})},
    {"vertex in the middle of an edge", Square(0, 0, 10), Polygon({{10, 5}, {20, 0}, {20, 10}})},
    {"collinear vertex in the middle of a shared edge", Square(0, 0, 10),
     Polygon({{10, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 5}})},
    {"shared edge", Square(0, 0, 10), Square(10, 0, 10)},
    {"shared part of an edge", Square(0, 0, 10), Polygon({{10, 2}, {15, 2}, {15, 7}, {10, 7}})},
    {"touching corners", Square(0, 0, 10), Square(10, 10, 10)},
    {"comb over a bar along its teeth", kComb, Polygon({{-5, 20}, {55, 20}, {55, 30}, {-5, 30}})},
    {"combs fitting into each other", kComb,
     Polygon({{10, 10}, {20, 10}, {20, 30}, {30, 30}, {30, 10}, {40, 10}, {40, 40}, {10, 40}})},
    {"key in its slot", Polygon({{0, 0}, {40, 0}, {40, 20}, {25, 20}, {25, 10}, {15, 10}, {15, 20}, {0, 20}}),
     Polygon({{15, 10}, {25, 10}, {25, 30}, {15, 30}})},
};

// The shape turned about the origin: its vertices then lie on the other's
// edges only as nearly as doubles allow.
Shape Turned(const Shape& s, double angle)
{
    Shape t = s;
    const double c = std::cos(angle), n = std::sin(angle);
    for (PathPoint& p : t.outer.points)
        p = PathPoint{p.x * c - p.y * n, p.x * n + p.y * c};
    return t;
}

// Boundaries as the drawing's regions bring them: one closed polyline path,
// chained into a region.
PathRegion* PolylineRegionOf(const Shape& s, std::size_t first = 0)
{
    const std::size_t n = s.outer.points.size();
    PathObj* path = path_poly_start(s.outer.points[first % n], static_cast<int32_t>(2 * n + 1));
    for (std::size_t i = 0; i < n && path; ++i) {
        const PathPoint& p = s.outer.points[(first + i) % n];
        const PathPoint& q = s.outer.points[(first + i + 1) % n];
        const double bulge = s.outer.bulges[(first + i) % n];
        if (bulge == 0.0) {
            path = path_poly_add_vertex(path, q);
            continue;
        }
        // The arc's middle stands off the chord's by the sagitta, to the
        // right of a counter-clockwise arc.
        const double dx = q.x - p.x, dy = q.y - p.y, sagitta = bulge / 2.0;
        path = path_poly_add_arc_3pt(path,
                                     PathPoint{(p.x + q.x) / 2.0 + sagitta * dy, (p.y + q.y) / 2.0 - sagitta * dx}, q);
    }
    PathList* paths = path_list_new();
    path_list_append(paths, path);
    PathRegion* r = path_region_from_paths(paths, nullptr, 1e-7);
    path_list_free(paths, path_free);
    return r;
}

class RegionTouchingTest : public PathFixture {};

TEST_F(RegionTouchingTest, BooleanAreasAgreeWithGeos)
{
    Geos geos;
    const BooleanPair ops[] = {{"union", path_regions_union, GEOSUnion_r, false},
                               {"intersection", path_regions_intersect, GEOSIntersection_r, false},
                               {"a minus b", path_regions_subtract, GEOSDifference_r, false},
                               {"b minus a", path_regions_subtract, GEOSDifference_r, true},
                               {"a xor b", path_regions_xor, GEOSSymDifference_r, false},
                               {"b xor a", path_regions_xor, GEOSSymDifference_r, true}};
    for (const Case& c : kCases)
        for (const double angle : {0.0, 0.3})
            for (const int form : {-1, 0, 1}) {
                // Line edges, or one polyline each, b's starting at its first
                // vertex or at its middle one.
                const bool polylines = form >= 0;
                const std::size_t from = form > 0 ? c.b.outer.points.size() / 2 : 0;
                const Shape first = Turned(c.a, angle);
                const Shape second = Turned(c.b, angle);
                auto ga = geos.polygon(first);
                auto gb = geos.polygon(second);
                ASSERT_TRUE(geos.valid(ga.get())) << c.name;
                ASSERT_TRUE(geos.valid(gb.get())) << c.name;
                for (const BooleanPair& op : ops) {
                    const Shape& sa = op.swapped ? second : first;
                    const Shape& sb = op.swapped ? first : second;
                    RegionPtr a{polylines ? PolylineRegionOf(sa, op.swapped ? from : 0) : region_of(sa)};
                    RegionPtr b{polylines ? PolylineRegionOf(sb, op.swapped ? 0 : from) : region_of(sb)};
                    ASSERT_TRUE(a && b) << c.name;
                    RegionList out{op.ours(a.get(), b.get(), nullptr)};
                    auto ref = geos.wrap(op.swapped ? op.theirs(geos.ctx(), gb.get(), ga.get())
                                                    : op.theirs(geos.ctx(), ga.get(), gb.get()));
                    ASSERT_TRUE(ref);
                    // Arcs reach GEOS as 64 chords each.
                    const bool arcs = std::any_of(c.b.outer.bulges.begin(), c.b.outer.bulges.end(),
                                                  [](double b) { return b != 0.0; });
                    EXPECT_NEAR(out.area(), geos.area(ref.get()), (arcs ? 1e-5 : 1e-7) * geos.area(ga.get()))
                        << c.name << ", " << op.name << (polylines ? ", polylines from b's vertex " : ", line edges ")
                        << from << ", turned by " << angle;
                }
            }
}

}  // namespace
