// Property tests of the region engine against GEOS: areas of union,
// intersection, difference and symmetric difference of random shapes (polygons, shapes with holes,
// shapes with arcs), and offsets of convex shapes against the Steiner
// formula (area + perimeter d + pi d^2 for round corners).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/geometry/path/region/PathChainMeasure.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/region/PathRegionBoolean.h"
#include "core/geometry/path/region/PathRegionMerge.h"
#include "core/geometry/path/region/PathRegionOffset.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"
#include "tests/core/geometry/path/PathTestHelpers.h"
#include "tests/core/geometry/path/RegionGeosHelpers.h"
#include "tests/core/geometry/path/RegionShapes.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

namespace {

using namespace region_geos;
using path_test::PathFixture;

using region_test::RegionList;
using region_test::RegionPtr;

enum class Family { Polygon, WithHole, WithArcs };

const char* family_name(Family f)
{
    switch (f) {
    case Family::Polygon: return "polygon";
    case Family::WithHole: return "with hole";
    case Family::WithArcs: return "with arcs";
    }
    return "?";
}

Shape random_shape(std::mt19937& rng, Family family, const PathPoint& centre)
{
    Shape s;
    std::uniform_int_distribution<int> count(5, 14);
    switch (family) {
    case Family::Polygon: s.outer = star(rng, centre, 0.5, 1.0, count(rng), 0.0); break;
    case Family::WithHole:
        s.outer = star(rng, centre, 0.7, 1.0, count(rng), 0.0);
        s.holes.push_back(reversed(star(rng, centre, 0.15, 0.5, count(rng), 0.0)));
        break;
    case Family::WithArcs: s.outer = star(rng, centre, 0.6, 1.0, count(rng), 0.2); break;
    }
    return s;
}

class RegionPropertyTest : public PathFixture {};

TEST_F(RegionPropertyTest, BooleanAreasAgreeWithGeos)
{
    Geos geos;
    std::mt19937 rng(20240607);
    std::uniform_real_distribution<double> shift(-0.8, 0.8);
    for (Family family : {Family::Polygon, Family::WithHole, Family::WithArcs}) {
        int cases = 0;
        for (int attempt = 0; cases < 25 && attempt < 400; ++attempt) {
            const Shape sa = random_shape(rng, family, PathPoint{0.0, 0.0});
            const Shape sb = random_shape(rng, family, PathPoint{shift(rng), shift(rng)});
            auto ga = geos.polygon(sa);
            auto gb = geos.polygon(sb);
            if (!geos.valid(ga.get()) || !geos.valid(gb.get()))
                continue;
            ++cases;
            const double tol = family == Family::WithArcs ? 2e-3 : 1e-7;
            struct Op {
                const char* name;
                PathList* (*ours)(PathRegion*, PathRegion*, PathList*);
                GEOSGeometry* (*theirs)(GEOSContextHandle_t, const GEOSGeometry*, const GEOSGeometry*);
            };
            const Op ops[] = {{"union", path_regions_union, GEOSUnion_r},
                              {"intersection", path_regions_intersect, GEOSIntersection_r},
                              {"difference", path_regions_subtract, GEOSDifference_r},
                              {"xor", path_regions_xor, GEOSSymDifference_r}};
            for (const Op& op : ops) {
                RegionPtr a{region_of(sa)};
                RegionPtr b{region_of(sb)};
                RegionList out{op.ours(a.get(), b.get(), nullptr)};
                auto ref = geos.wrap(op.theirs(geos.ctx(), ga.get(), gb.get()));
                ASSERT_TRUE(ref);
                EXPECT_NEAR(out.area(), geos.area(ref.get()), tol)
                    << family_name(family) << " " << op.name << " case " << cases;
            }
        }
        EXPECT_GE(cases, 20) << family_name(family);
    }
}

TEST_F(RegionPropertyTest, ConvexOffsetsFollowSteiner)
{
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> dist(0.05, 2.0);
    std::uniform_int_distribution<int> count(3, 12);
    for (int i = 0; i < 40; ++i) {
        Shape s;
        s.outer = convex(rng, PathPoint{3.0, -2.0}, 1.5, count(rng));
        RegionPtr r{region_of(s)};
        const double area = path_chains_total_area(r->chains);
        double perimeter = 0.0;
        for (std::size_t k = 0; k < s.outer.points.size(); ++k) {
            const PathPoint& a = s.outer.points[k];
            const PathPoint& b = s.outer.points[(k + 1) % s.outer.points.size()];
            perimeter += std::hypot(b.x - a.x, b.y - a.y);
        }
        const double d = dist(rng);
        RegionList out{path_region_offset(r.get(), d, nullptr, nullptr)};
        ASSERT_EQ(out.list->count, 1) << "case " << i;
        EXPECT_NEAR(out.area(), area + perimeter * d + kPi * d * d, 1e-6) << "case " << i;
    }
}

TEST_F(RegionPropertyTest, OffsetsAgreeWithGeosBuffer)
{
    Geos geos;
    std::mt19937 rng(4242);
    std::uniform_real_distribution<double> dist(0.02, 0.3);
    int cases = 0;
    for (int attempt = 0; cases < 30 && attempt < 300; ++attempt) {
        const Shape s = random_shape(rng, attempt % 2 ? Family::WithHole : Family::Polygon, PathPoint{0.0, 0.0});
        auto g = geos.polygon(s);
        if (!geos.valid(g.get()))
            continue;
        ++cases;
        for (double sign : {1.0, -1.0}) {
            const double d = sign * dist(rng);
            RegionPtr r{region_of(s)};
            RegionList out{path_region_offset(r.get(), d, nullptr, nullptr)};
            auto ref = geos.wrap(GEOSBuffer_r(geos.ctx(), g.get(), d, 256));
            // Round joins are polygons in GEOS: allow for their chord error.
            EXPECT_NEAR(out.area(), geos.area(ref.get()), 2e-4) << "case " << cases << " d " << d;
        }
    }
}

TEST_F(RegionPropertyTest, OffsetsOfFinelySampledOutlinesAgreeWithGeos)
{
    Geos geos;
    struct Case {
        const char* name;
        Shape (*shape)(int);
        int n;
        std::vector<double> distances;
    };
    const Case cases[] = {{"toothed ring", toothed_ring, 20000, {1.0, -1.0}},
                          {"toothed ring", toothed_ring, 30000, {1.0}},
                          {"toothed ring", toothed_ring, 50000, {1.0}},
                          {"outline with 25 holes", toothed_with_holes, 20000, {1.0, -1.0, -0.5}}};
    for (const Case& c : cases) {
        const Shape shape = c.shape(c.n);
        auto g = geos.polygon(shape);
        ASSERT_TRUE(geos.valid(g.get())) << c.name;
        for (double d : c.distances) {
            RegionPtr r{region_of(shape)};
            PathOffsetStatus status = PathOffsetStatus::Failed;
            RegionList out{path_region_offset(r.get(), d, nullptr, nullptr, &status)};
            auto ref = geos.wrap(GEOSBuffer_r(geos.ctx(), g.get(), d, 64));
            ASSERT_TRUE(ref);
            const std::string what = std::string(c.name) + " of " + std::to_string(c.n) + ", d " + std::to_string(d);
            EXPECT_EQ(status, PathOffsetStatus::Done) << what;
            const int regions = GEOSGetNumGeometries_r(geos.ctx(), ref.get());
            int rings = 0;
            for (int k = 0; k < regions; ++k)
                rings += 1 + GEOSGetNumInteriorRings_r(geos.ctx(), GEOSGetGeometryN_r(geos.ctx(), ref.get(), k));
            int chains = 0;
            for (PathNode* n = path_list_first(out.list); n; n = n->next)
                chains += static_cast<const PathRegion*>(n->data)->chains->count;
            EXPECT_EQ(out.list->count, regions) << what;
            EXPECT_EQ(chains, rings) << what;
            const double expected = geos.area(ref.get());
            EXPECT_NEAR(out.area(), expected, std::min(5e-3, 1e-4 * expected)) << what;
        }
    }
}

// An offset whose pieces do not close into the outline is a failure the
// caller sees, never an empty success: wherever a random shape's outward
// offset with sharp corners comes back empty though GEOS finds area, the
// status says so.
TEST_F(RegionPropertyTest, OffsetsThatComeBackEmptyAreReported)
{
    Geos geos;
    std::mt19937 rng(6151);
    std::uniform_real_distribution<double> dist(0.02, 0.6);
    int empty = 0;
    for (int i = 0; i < 120; ++i) {
        const Shape s = random_shape(rng, i % 2 ? Family::WithHole : Family::Polygon, PathPoint{0.0, 0.0});
        const double d = dist(rng);
        auto g = geos.polygon(s);
        if (!geos.valid(g.get()))
            continue;
        // Sharp corners: GEOS's mitred buffer without a mitre limit.
        GEOSBufferParams* params = GEOSBufferParams_create_r(geos.ctx());
        GEOSBufferParams_setJoinStyle_r(geos.ctx(), params, GEOSBUF_JOIN_MITRE);
        GEOSBufferParams_setMitreLimit_r(geos.ctx(), params, 1e9);
        auto ref = geos.wrap(GEOSBufferWithParams_r(geos.ctx(), g.get(), params, d));
        GEOSBufferParams_destroy_r(geos.ctx(), params);
        ASSERT_TRUE(ref);
        OffsetSpec sharp{nullptr, 1};
        RegionPtr r{region_of(s)};
        PathOffsetStatus status = PathOffsetStatus::Done;
        RegionList out{path_region_offset(r.get(), d, &sharp, nullptr, &status)};
        if (out.list->count == 0 && geos.area(ref.get()) > 1e-3) {
            ++empty;
            EXPECT_NE(status, PathOffsetStatus::Done) << "case " << i << " d " << d;
        }
    }
    RecordProperty("empty_results", empty);
}

// Where the horizontal classification ray runs along an edge or through a
// vertex, which axis-aligned input makes the rule, tilted rays over the
// indexed paths decide: the union of two crossing combs agrees with GEOS.
TEST_F(RegionPropertyTest, UnionOfCrossingCombsAgreesWithGeos)
{
    Geos geos;
    for (int n : {3, 50}) {
        Shape a;
        a.outer = comb(n, false);
        Shape b;
        b.outer = comb(n, true);
        auto ga = geos.polygon(a);
        auto gb = geos.polygon(b);
        ASSERT_TRUE(geos.valid(ga.get()) && geos.valid(gb.get()));
        auto ref = geos.wrap(GEOSUnion_r(geos.ctx(), ga.get(), gb.get()));
        RegionPtr ra{region_of(a)};
        RegionPtr rb{region_of(b)};
        RegionList out{path_regions_union(ra.get(), rb.get(), nullptr)};
        EXPECT_EQ(out.list->count, GEOSGetNumGeometries_r(geos.ctx(), ref.get())) << "n " << n;
        EXPECT_NEAR(out.area(), geos.area(ref.get()), 1e-7) << "n " << n;
        RegionPtr ia{region_of(a)};
        RegionPtr ib{region_of(b)};
        RegionList cut{path_regions_intersect(ia.get(), ib.get(), nullptr)};
        auto iref = geos.wrap(GEOSIntersection_r(geos.ctx(), ga.get(), gb.get()));
        // n * n squares where the teeth cross the bars, and the bits where
        // each comb's teeth cross the other's base: each its own region
        // (GEOS adds the lines where a bar only touches a base).
        int polygons = 0;
        for (int k = 0; k < GEOSGetNumGeometries_r(geos.ctx(), iref.get()); ++k)
            polygons += GEOSGeomTypeId_r(geos.ctx(), GEOSGetGeometryN_r(geos.ctx(), iref.get(), k)) == GEOS_POLYGON;
        EXPECT_EQ(cut.list->count, polygons) << "n " << n;
        EXPECT_NEAR(cut.area(), geos.area(iref.get()), 1e-7) << "n " << n;
        RegionPtr xa{region_of(a)};
        RegionPtr xb{region_of(b)};
        RegionList either{path_regions_xor(xa.get(), xb.get(), nullptr)};
        auto xref = geos.wrap(GEOSSymDifference_r(geos.ctx(), ga.get(), gb.get()));
        EXPECT_EQ(either.list->count, GEOSGetNumGeometries_r(geos.ctx(), xref.get())) << "n " << n;
        EXPECT_NEAR(either.area(), geos.area(xref.get()), 1e-7) << "n " << n;
    }
}

// Sides change across a clean crossing of the other boundary without a ray
// of their own; where the other boundary only touches (a tooth's tip on the
// bar's edge) or crosses at a vertex, the ray decides. A sawtooth whose tips
// cross the bar, stop on its lower or upper edge, or cross both; every
// operation against GEOS, the bar minus the saw included.
TEST_F(RegionPropertyTest, SawtoothAcrossABarAgreesWithGeos)
{
    Geos geos;
    // a is the saw, b the bar. The bar minus the saw: where a tip stops on
    // the bar's far edge, four piece ends meet at the tip (the edge on
    // either side and the tooth's two flanks).
    for (const int count : {12, 50}) {
        const double width = 2.0 * count;
        Shape bar;
        bar.outer = outline({{0.0, 0.0}, {width, 0.0}, {width, 2.0}, {0.0, 2.0}});
        std::vector<PathPoint> teeth{{width, -5.0}, {width, -1.0}};
        const double tips[4] = {1.0, 0.0, 3.0, 2.0};
        for (int i = count - 1; i >= 0; --i) {
            teeth.push_back(PathPoint{2.0 * i + 1.0, tips[i % 4]});
            teeth.push_back(PathPoint{2.0 * i, -1.0});
        }
        teeth.push_back(PathPoint{0.0, -5.0});
        Shape saw;
        saw.outer.points = teeth;
        saw.outer.bulges.assign(teeth.size(), 0.0);
        auto gs = geos.polygon(saw);
        auto gb = geos.polygon(bar);
        ASSERT_TRUE(geos.valid(gs.get()) && geos.valid(gb.get()));
        for (const BooleanPair& op : kBooleanPairs) {
            RegionPtr rs{region_of(saw)};
            RegionPtr rb{region_of(bar)};
            RegionList out{op.swapped ? op.ours(rb.get(), rs.get(), nullptr) : op.ours(rs.get(), rb.get(), nullptr)};
            auto ref = geos.wrap(op.swapped ? op.theirs(geos.ctx(), gb.get(), gs.get())
                                            : op.theirs(geos.ctx(), gs.get(), gb.get()));
            EXPECT_EQ(out.list->count, geos.polygon_parts(ref.get())) << op.name << ", " << count << " teeth";
            EXPECT_NEAR(out.area(), geos.area(ref.get()), 1e-7) << op.name << ", " << count << " teeth";
        }
    }
}

// Users' shapes where a vertex of one lies exactly on the other's outline,
// so that more than two piece ends meet there: every operation against
// GEOS by area and by the number of polygons. The arcs meet along one
// tangent, where the bend of each tells the sides apart.
TEST_F(RegionPropertyTest, VerticesOnTheOtherOutlineAgreeWithGeos)
{
    Geos geos;
    struct Case {
        const char* name;
        Contour a, b;
    };
    const Contour rectangle = outline({{0, 0}, {20, 0}, {20, 10}, {0, 10}});
    // A base with four pointed teeth up to y = 15.
    const Contour comb = outline({{0, 0},
                                  {40, 0},
                                  {40, 5},
                                  {37, 5},
                                  {35, 15},
                                  {33, 5},
                                  {27, 5},
                                  {25, 15},
                                  {23, 5},
                                  {17, 5},
                                  {15, 15},
                                  {13, 5},
                                  {7, 5},
                                  {5, 15},
                                  {3, 5},
                                  {0, 5}});
    const Case cases[] = {
        {"triangle tip on a side from inside", rectangle, outline({{5, 2}, {15, 2}, {10, 10}})},
        {"triangle tip on a side from outside", rectangle, outline({{10, 10}, {15, 18}, {5, 18}})},
        {"rectangles touching at a corner", rectangle, outline({{20, 10}, {30, 10}, {30, 15}, {20, 15}})},
        {"comb teeth on a bar's near edge", comb, outline({{-5, 15}, {45, 15}, {45, 20}, {-5, 20}})},
        {"comb teeth on a bar's far edge", comb, outline({{-5, 10}, {45, 10}, {45, 15}, {-5, 15}})},
        {"cross touching a square's sides", outline({{0, 0}, {20, 0}, {20, 20}, {0, 20}}),
         outline({{10, 0}, {12, 8}, {20, 10}, {12, 12}, {10, 20}, {8, 12}, {0, 10}, {8, 8}})},
        {"discs touching", outline({{5, 0}, {-5, 0}}, {1.0, 1.0}), outline({{15, 0}, {5, 0}}, {1.0, 1.0})},
        {"disc touching inside a disc", outline({{10, 0}, {-10, 0}}, {1.0, 1.0}),
         outline({{10, 0}, {0, 0}}, {1.0, 1.0})},
    };
    // Turned about the origin, the vertices lie on the other outline only
    // as nearly as doubles allow: the areas still agree.
    auto turned = [](const Contour& c, double angle) {
        Contour t = c;
        for (PathPoint& p : t.points)
            p = PathPoint{p.x * std::cos(angle) - p.y * std::sin(angle), p.x * std::sin(angle) + p.y * std::cos(angle)};
        return t;
    };
    for (const Case& c : cases) {
        for (const double angle : {0.0, 0.3}) {
            Shape sa;
            sa.outer = turned(c.a, angle);
            Shape sb;
            sb.outer = turned(c.b, angle);
            auto ga = geos.polygon(sa);
            auto gb = geos.polygon(sb);
            ASSERT_TRUE(geos.valid(ga.get()) && geos.valid(gb.get())) << c.name;
            const bool arcs = std::any_of(c.a.bulges.begin(), c.a.bulges.end(), [](double v) { return v != 0.0; });
            for (const BooleanPair& op : kBooleanPairs) {
                RegionPtr ra{region_of(op.swapped ? sb : sa)};
                RegionPtr rb{region_of(op.swapped ? sa : sb)};
                RegionList out{op.ours(ra.get(), rb.get(), nullptr)};
                auto ref = geos.wrap(op.swapped ? op.theirs(geos.ctx(), gb.get(), ga.get())
                                                : op.theirs(geos.ctx(), ga.get(), gb.get()));
                ASSERT_TRUE(ref) << c.name;
                // Arcs reach GEOS as chords: where they meet along one
                // tangent, the chords of one cross the other's and leave
                // slivers.
                const double sliver = arcs ? 1e-3 * geos.area(ga.get()) : 0.0;
                if (angle == 0.0) {
                    EXPECT_EQ(out.list->count, geos.polygon_parts(ref.get(), sliver)) << c.name << ", " << op.name;
                }
                EXPECT_NEAR(out.area(), geos.area(ref.get()), arcs ? sliver : 1e-7 * geos.area(ga.get()))
                    << c.name << ", " << op.name << ", turned by " << angle;
            }
        }
    }
}

// The symmetric difference of two lobed rings, one shifted and turned
// against the other, with 25 holes each and without, up to the 200,000
// vertices of the region benchmark: GEOS's polygons and area, and the area
// of the two differences it is made of.
TEST_F(RegionPropertyTest, SymmetricDifferenceOfLobedRingsAgreesWithGeos)
{
    Geos geos;
    struct Case {
        int n;
        bool holes;
    };
    for (const Case c : {Case{2000, true}, Case{20000, true}, Case{200000, false}}) {
        const std::string what = std::to_string(c.n) + (c.holes ? " vertices with holes" : " vertices");
        const Shape sa = lobed_ring(c.n, c.holes, PathPoint{0.0, 0.0}, 0.0);
        const Shape sb = lobed_ring(c.n, c.holes, PathPoint{41.0, 13.0}, 1.3);
        auto ga = geos.polygon(sa);
        auto gb = geos.polygon(sb);
        ASSERT_TRUE(geos.valid(ga.get()) && geos.valid(gb.get())) << what;
        auto ref = geos.wrap(GEOSSymDifference_r(geos.ctx(), ga.get(), gb.get()));
        ASSERT_TRUE(ref) << what;
        RegionPtr a{region_of(sa)};
        RegionPtr b{region_of(sb)};
        RegionList out{path_regions_xor(a.get(), b.get(), nullptr)};
        ASSERT_NE(out.list, nullptr) << what;
        EXPECT_EQ(out.list->count, geos.polygon_parts(ref.get())) << what;
        // The inputs lose their edges shorter than 100 base tolerances.
        EXPECT_NEAR(out.area(), geos.area(ref.get()), 1e-7 * geos.area(ref.get())) << what;
        RegionPtr a1{region_of(sa)};
        RegionPtr b1{region_of(sb)};
        RegionList parts{path_regions_subtract(a1.get(), b1.get(), nullptr)};
        RegionPtr a2{region_of(sa)};
        RegionPtr b2{region_of(sb)};
        path_regions_subtract(b2.get(), a2.get(), parts.list);
        EXPECT_EQ(out.list->count, parts.list->count) << what;
        EXPECT_NEAR(out.area(), parts.area(), 1e-12 * parts.area()) << what;
    }
}

// Nested square frames (each a square with a square hole) never meet, so a
// merge keeps them all without a Boolean between them; a square laid across
// some of them merges with those. Areas and counts as GEOS's unary union.
TEST_F(RegionPropertyTest, MergeOfNestedFramesAgreesWithGeos)
{
    auto square = [](double cx, double cy, double h, bool ccw) {
        Contour c;
        const PathPoint pts[4] = {{cx - h, cy - h}, {cx + h, cy - h}, {cx + h, cy + h}, {cx - h, cy + h}};
        for (int i = 0; i < 4; ++i) {
            c.points.push_back(pts[ccw ? i : 3 - i]);
            c.bulges.push_back(0.0);
        }
        return c;
    };
    std::vector<Shape> shapes;
    for (int k = 0; k < 30; ++k) {
        Shape frame;
        frame.outer = square(0.0, 0.0, 2.0 * k + 2.0, true);
        frame.holes.push_back(square(0.0, 0.0, 2.0 * k + 1.0, false));
        shapes.push_back(frame);
    }
    Shape across;
    across.outer = square(30.0, 0.0, 6.5, true);
    shapes.push_back(across);
    Geos geos;
    std::vector<GEOSGeometry*> parts;
    RegionList in{path_list_new()};
    for (const Shape& sh : shapes) {
        parts.push_back(geos.polygon(sh).release());
        path_list_append(in.list, region_of(sh));
    }
    auto all = geos.wrap(
        GEOSGeom_createCollection_r(geos.ctx(), GEOS_MULTIPOLYGON, parts.data(), static_cast<unsigned>(parts.size())));
    auto ref = geos.wrap(GEOSUnaryUnion_r(geos.ctx(), all.get()));
    RegionList out{path_regions_merge_list(in.list, nullptr)};
    EXPECT_EQ(out.list->count, GEOSGetNumGeometries_r(geos.ctx(), ref.get()));
    EXPECT_NEAR(out.area(), geos.area(ref.get()), 1e-7);
}

// A region of a merge's input: one outline, or several side by side (a
// region drawn as separate outlines), each with its holes.
using Outlines = std::vector<Shape>;

PathRegion* region_of_outlines(const Outlines& outlines)
{
    PathList* chains = path_list_new();
    for (const Shape& s : outlines) {
        path_list_append(chains, chain_of(s.outer));
        for (const Contour& h : s.holes)
            path_list_append(chains, chain_of(h));
    }
    return path_region_new(chains);
}

Contour rectangle(double x0, double y0, double x1, double y1)
{
    return outline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

Shape box_shape(double x0, double y0, double x1, double y1)
{
    Shape s;
    s.outer = rectangle(x0, y0, x1, y1);
    return s;
}

// A square ring: the rectangle less its inside `width` in from every side.
Shape frame_shape(double x0, double y0, double x1, double y1, double width)
{
    Shape s = box_shape(x0, y0, x1, y1);
    s.holes.push_back(reversed(rectangle(x0 + width, y0 + width, x1 - width, y1 - width)));
    return s;
}

// A slot along x: a bar of the given length between the centres of its
// round ends.
Shape slot_shape(double x0, double y, double length, double radius)
{
    Shape s;
    s.outer = outline({{x0, y - radius}, {x0 + length, y - radius}, {x0 + length, y + radius}, {x0, y + radius}},
                      {0.0, 1.0, 0.0, 1.0});
    return s;
}

// Rectangles of the input grouped into regions: each takes up to `most`
// outlines lying apart from one another (boxes a gap apart), the rest go
// to regions of their own, in their order.
std::vector<Outlines> grouped(const std::vector<Shape>& shapes, std::mt19937& rng, int most)
{
    auto box_of = [](const Shape& s) {
        PathBox b{s.outer.points[0].x, s.outer.points[0].y, s.outer.points[0].x, s.outer.points[0].y};
        for (const PathPoint& p : s.outer.points)
            path_box_add_point(&b, p);
        return b;
    };
    std::uniform_int_distribution<int> size(1, most);
    std::vector<Outlines> regions;
    std::vector<bool> used(shapes.size(), false);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        if (used[i])
            continue;
        Outlines region{shapes[i]};
        std::vector<PathBox> boxes{box_of(shapes[i])};
        used[i] = true;
        const int want = size(rng);
        for (std::size_t j = i + 1; j < shapes.size() && static_cast<int>(region.size()) < want; ++j) {
            const PathBox b = box_of(shapes[j]);
            const bool apart = !used[j] && std::none_of(boxes.begin(), boxes.end(), [&b](const PathBox& o) {
                return path_box_overlap_by(o, b, 0.25);
            });
            if (!apart)
                continue;
            region.push_back(shapes[j]);
            boxes.push_back(b);
            used[j] = true;
        }
        regions.push_back(region);
    }
    return regions;
}

// Random axis-aligned rectangles on a grid of halves: many share edges or
// stretches of them, touch at corners, lie inside one another.
std::vector<Shape> grid_rectangles(std::mt19937& rng, int n, int extent)
{
    std::uniform_int_distribution<int> at(0, 2 * extent);
    std::uniform_int_distribution<int> side(1, 8);
    std::vector<Shape> shapes;
    for (int i = 0; i < n; ++i) {
        const double x = 0.5 * at(rng);
        const double y = 0.5 * at(rng);
        shapes.push_back(box_shape(x, y, x + 0.5 * side(rng), y + 0.5 * side(rng)));
    }
    return shapes;
}

// Random axis-aligned rectangles anywhere: they overlap, but no two share
// an edge's line or a corner.
std::vector<Shape> loose_rectangles(std::mt19937& rng, int n, double extent)
{
    std::uniform_real_distribution<double> at(0.0, extent);
    std::uniform_real_distribution<double> side(0.3, 4.0);
    std::vector<Shape> shapes;
    for (int i = 0; i < n; ++i) {
        const double x = at(rng);
        const double y = at(rng);
        shapes.push_back(box_shape(x, y, x + side(rng), y + side(rng)));
    }
    return shapes;
}

// The merge of a list of regions against GEOS's union of all their outlines:
// as many regions (touching corners keep regions apart in both) and the
// same area.
TEST_F(RegionPropertyTest, MergeOfRegionListsAgreesWithGeos)
{
    Geos geos;
    struct Case {
        std::string name;
        std::vector<Outlines> regions;
    };
    std::vector<Case> cases;
    const Shape frame = frame_shape(0.0, 0.0, 10.0, 10.0, 2.0);
    const Shape left = box_shape(-1.0, 4.0, 1.0, 6.0);
    const Shape right = box_shape(9.0, 4.0, 11.0, 6.0);
    cases.push_back({"two outlines and a frame across both", {{left, right}, {frame}}});
    cases.push_back(
        {"a frame across a third outline's neighbours", {{left, right, box_shape(30.0, 0.0, 31.0, 1.0)}, {frame}}});
    cases.push_back({"a frame across one of two outlines", {{left, box_shape(20.0, 4.0, 22.0, 6.0)}, {frame}}});
    cases.push_back({"two outlines inside a frame's hole", {{box_shape(3, 3, 4, 4), box_shape(6, 6, 7, 7)}, {frame}}});
    cases.push_back({"two outlines touching a frame's sides",
                     {{box_shape(-3.0, 4.0, 0.0, 6.0), box_shape(10.0, 4.0, 13.0, 6.0)}, {frame}}});
    cases.push_back({"two outlines touching a frame's corners",
                     {{box_shape(-1.0, -1.0, 0.0, 0.0), box_shape(10.0, 10.0, 11.0, 11.0)}, {frame}}});
    cases.push_back({"two frames and two bars",
                     {{frame_shape(0, 0, 4, 4, 1), frame_shape(6, 0, 10, 4, 1)},
                      {box_shape(-1.0, 1.5, 11.0, 2.5), box_shape(-1.0, 30.0, 11.0, 31.0)}}});
    // Slots across the teeth of a comb (a round end in the first tooth, the
    // other across the last), as one region and as regions of their own; and
    // a slot lying on a tooth's top, sharing part of its edge.
    {
        Shape teeth;
        teeth.outer = comb(6, false);
        std::vector<Shape> slots;
        for (int k = 0; k < 4; ++k)
            slots.push_back(slot_shape(1.2, 2.5 + 2.5 * k, 9.0, 0.5));
        cases.push_back({"a comb across slots of one region", {{teeth}, slots}});
        std::vector<Outlines> apart{{teeth}};
        for (const Shape& s : slots)
            apart.push_back({s});
        cases.push_back({"a comb across slots", apart});
        cases.push_back({"a slot on a tooth", {{teeth}, {slot_shape(2.0, 13.5, 2.0, 0.5)}}});
    }
    // A chequerboard: every square touches its neighbours at corners only;
    // with a bar across a row, the row's squares join it.
    {
        std::vector<Shape> squares;
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
                if ((i + j) % 2 == 0)
                    squares.push_back(box_shape(i, j, i + 1.0, j + 1.0));
        std::vector<Outlines> board;
        for (const Shape& s : squares)
            board.push_back({s});
        cases.push_back({"a chequerboard", board});
        board.push_back({box_shape(-0.5, 2.25, 6.5, 2.75)});
        cases.push_back({"a chequerboard and a bar", board});
    }
    std::mt19937 rng(9241);
    for (int k = 0; k < 8; ++k)
        cases.push_back({"grid rectangles " + std::to_string(k), grouped(grid_rectangles(rng, 30, 12), rng, 3)});
    // What a user's drawing holds: hundreds of rectangles, and an outline of
    // 20,000 vertices with 25 holes with bars laid across it: five drawn as
    // one region, two more across those and the holes between.
    cases.push_back({"400 rectangles", grouped(loose_rectangles(rng, 400, 60.0), rng, 4)});
    {
        Outlines bars;
        for (int k = -2; k <= 2; ++k)
            bars.push_back(box_shape(-20.0, 3.8 * k - 0.2, 20.0, 3.8 * k + 0.2));
        std::vector<Outlines> drawing{{toothed_with_holes(20000)}, bars};
        for (double x : {-5.7, 5.7})
            drawing.push_back({box_shape(x - 0.2, -20.0, x + 0.2, 20.0)});
        cases.push_back({"an outline of 20,000 vertices and bars", drawing});
    }
    for (const Case& c : cases) {
        std::vector<GEOSGeometry*> parts;
        RegionList in{path_list_new()};
        for (const Outlines& region : c.regions) {
            for (const Shape& s : region)
                parts.push_back(geos.polygon(s, 4096).release());
            path_list_append(in.list, region_of_outlines(region));
        }
        auto all = geos.wrap(GEOSGeom_createCollection_r(geos.ctx(), GEOS_GEOMETRYCOLLECTION, parts.data(),
                                                         static_cast<unsigned>(parts.size())));
        auto ref = geos.wrap(GEOSUnaryUnion_r(geos.ctx(), all.get()));
        ASSERT_TRUE(ref) << c.name;
        RegionList out{path_regions_merge_list(in.list, nullptr)};
        const double expected = geos.area(ref.get());
        EXPECT_EQ(in.list->count, 0) << c.name;
        EXPECT_EQ(out.list->count, geos.polygon_parts(ref.get())) << c.name;
        // Arcs cut into 4,096 chords for GEOS: a few 1e-8 on each.
        EXPECT_NEAR(out.area(), expected, 1e-6 * std::max(1.0, expected)) << c.name;
    }
}

// Offsets with sharp corners against GEOS's mitred buffer, out and in:
// random polygons with and without a hole, and what is drawn most, an
// axis-aligned rectangle, a frame, an L, a comb and a slot (round ends, so
// no corner). Points on a corner's straight edges lie farther from the input
// than the distance; taken for points off the offset, they lost the pieces
// that met there, and the offset came back empty or without its grown hole.
TEST_F(RegionPropertyTest, SharpOffsetsAgreeWithGeosMitredBuffer)
{
    Geos geos;
    struct Case {
        std::string name;
        Shape shape;
        double d;
    };
    std::vector<Case> cases;
    std::mt19937 rng(2718);
    std::uniform_real_distribution<double> dist(0.02, 0.6);
    for (int attempt = 0, taken = 0; taken < 60 && attempt < 400; ++attempt) {
        const Shape s = random_shape(rng, attempt % 2 ? Family::WithHole : Family::Polygon, PathPoint{0.0, 0.0});
        const double d = (attempt % 4 < 2 ? 1.0 : -1.0) * dist(rng);
        if (!geos.valid(geos.polygon(s).get()))
            continue;
        ++taken;
        cases.push_back(Case{"random " + std::to_string(attempt), s, d});
    }
    Shape rectangle;
    rectangle.outer = outline({{10.0, 5.0}, {14.0, 5.0}, {14.0, 7.0}, {10.0, 7.0}});
    Shape frame;
    frame.outer = outline({{0.0, 0.0}, {6.0, 0.0}, {6.0, 4.0}, {0.0, 4.0}});
    frame.holes.push_back(outline({{1.0, 1.0}, {1.0, 3.0}, {5.0, 3.0}, {5.0, 1.0}}));
    Shape ell;
    ell.outer = outline({{0.0, 0.0}, {5.0, 0.0}, {5.0, 1.0}, {1.0, 1.0}, {1.0, 4.0}, {0.0, 4.0}});
    Shape teeth;
    teeth.outer = comb(6, false);
    Shape slot;
    slot.outer = outline({{0.0, 0.0}, {4.0, 0.0}, {4.0, 2.0}, {0.0, 2.0}}, {0.0, 1.0, 0.0, 1.0});
    for (const auto& [name, shape] : {std::pair<const char*, const Shape*>{"rectangle", &rectangle},
                                      {"frame", &frame},
                                      {"L", &ell},
                                      {"comb", &teeth},
                                      {"slot", &slot}}) {
        // Inward past half of a bar or tooth (0.6) the thin parts go.
        for (double d : {0.05, 0.3, 0.45, 0.6, 1.0, 1.5, -0.05, -0.3, -0.45, -0.6})
            cases.push_back(Case{name, *shape, d});
    }
    for (const Case& c : cases) {
        // Arcs finely cut: GEOS's chords would move the slot's area.
        auto g = geos.polygon(c.shape, 4096);
        ASSERT_TRUE(geos.valid(g.get())) << c.name;
        auto ref = mitred_buffer(geos, g.get(), c.d);
        ASSERT_TRUE(ref);
        const double expected = geos.area(ref.get());
        OffsetSpec sharp{nullptr, 1};
        RegionPtr r{region_of(c.shape)};
        PathOffsetStatus status = PathOffsetStatus::Failed;
        RegionList out{path_region_offset(r.get(), c.d, &sharp, nullptr, &status)};
        EXPECT_EQ(status, PathOffsetStatus::Done) << c.name << " d " << c.d;
        EXPECT_EQ(out.list->count, expected > 0.0 ? GEOSGetNumGeometries_r(geos.ctx(), ref.get()) : 0)
            << c.name << " d " << c.d;
        EXPECT_NEAR(out.area(), expected, 1e-4 * std::max(1.0, expected)) << c.name << " d " << c.d;
    }
}

// The offset of a contour with sharp or bevelled corners built from what it
// sweeps: the strip between each edge and its offset (an arc's cut into
// `steps` pieces) and, where the contour turns away from the offset side,
// the corner polygon (sharp: out along the edges' offset tangents to where
// they meet; bevelled: cut by the tangent at the middle of the round
// corner), united with the shape for an outward offset and taken from it
// for an inward one. Null where an arc bends round the offset side tighter
// than the distance (its strip would fold over).
Geos::GeomPtr swept_offset(const Geos& geos, const Contour& c, double d, int32_t mode, int steps = 1)
{
    const std::size_t n = c.points.size();
    const double side = d > 0.0 ? 1.0 : -1.0;
    const double a = std::fabs(d);
    auto turned = [](const PathPoint& v, double angle) {
        return PathPoint{v.x * std::cos(angle) - v.y * std::sin(angle), v.x * std::sin(angle) + v.y * std::cos(angle)};
    };
    // The point at distance `a` on the offset side of p, for the unit tangent t.
    auto off = [&](const PathPoint& p, const PathPoint& t) {
        return PathPoint{p.x + side * a * t.y, p.y - side * a * t.x};
    };
    std::vector<GEOSGeometry*> parts;
    auto add = [&](std::vector<PathPoint> pts) {
        double twice = 0.0;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const PathPoint& p = pts[i];
            const PathPoint& q = pts[(i + 1) % pts.size()];
            twice += p.x * q.y - p.y * q.x;
        }
        if (twice < 0.0)
            std::reverse(pts.begin(), pts.end());
        parts.push_back(GEOSGeom_createPolygon_r(geos.ctx(), geos.ring(pts), nullptr, 0));
    };
    auto release = [&]() {
        for (GEOSGeometry* g : parts)
            GEOSGeom_destroy_r(geos.ctx(), g);
        return geos.wrap(nullptr);
    };
    std::vector<PathPoint> start_tangent(n);
    std::vector<PathPoint> end_tangent(n);
    for (std::size_t i = 0; i < n; ++i) {
        const PathPoint& p = c.points[i];
        const PathPoint& q = c.points[(i + 1) % n];
        const double chord = std::hypot(q.x - p.x, q.y - p.y);
        const PathPoint u{(q.x - p.x) / chord, (q.y - p.y) / chord};
        const double sweep = 4.0 * std::atan(c.bulges[i]);
        start_tangent[i] = turned(u, -sweep / 2.0);
        end_tangent[i] = turned(u, sweep / 2.0);
        std::vector<PathPoint> strip;
        std::vector<PathPoint> far;
        if (sweep == 0.0) {
            strip = {p, q};
            far = {off(p, u), off(q, u)};
        } else {
            const double r = chord / (2.0 * std::sin(std::fabs(sweep) / 2.0));
            if (side * sweep < 0.0 && !(r > a))
                return release();
            const PathPoint left{-start_tangent[i].y, start_tangent[i].x};
            const double sense = sweep > 0.0 ? 1.0 : -1.0;
            const PathPoint centre{p.x + sense * r * left.x, p.y + sense * r * left.y};
            const double a0 = std::atan2(p.y - centre.y, p.x - centre.x);
            for (int k = 0; k <= steps; ++k) {
                const double angle = sweep * k / steps;
                const PathPoint on{centre.x + r * std::cos(a0 + angle), centre.y + r * std::sin(a0 + angle)};
                strip.push_back(on);
                far.push_back(off(on, turned(start_tangent[i], angle)));
            }
        }
        strip.insert(strip.end(), far.rbegin(), far.rend());
        add(strip);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const PathPoint& t = end_tangent[i];
        const PathPoint& u = start_tangent[(i + 1) % n];
        const PathPoint& q = c.points[(i + 1) % n];
        const double cross = t.x * u.y - t.y * u.x;
        if (!(side * cross > 0.0))
            continue;
        const double turn = std::atan2(std::fabs(cross), t.x * u.x + t.y * u.y);
        const PathPoint s = off(q, t);
        const PathPoint e = off(q, u);
        if (mode == 1) {
            const double k = a * std::tan(turn / 2.0);
            add({q, s, {s.x + k * t.x, s.y + k * t.y}, e});
        } else {
            const double k = a * std::tan(turn / 4.0);
            add({q, s, {s.x + k * t.x, s.y + k * t.y}, {e.x - k * u.x, e.y - k * u.y}, e});
        }
    }
    auto all = geos.wrap(GEOSGeom_createCollection_r(geos.ctx(), GEOS_GEOMETRYCOLLECTION, parts.data(),
                                                     static_cast<unsigned>(parts.size())));
    auto swept = geos.wrap(GEOSUnaryUnion_r(geos.ctx(), all.get()));
    Shape shape;
    shape.outer = c;
    auto g = geos.polygon(shape, steps);
    return geos.wrap(d > 0.0 ? GEOSUnion_r(geos.ctx(), g.get(), swept.get())
                             : GEOSDifference_r(geos.ctx(), g.get(), swept.get()));
}

// A U and combs grown with sharp and bevelled corners past the gap between
// their teeth: the corners of neighbouring teeth reach over each other's
// tops, whose offsets run together over several edges of each, and with
// three teeth or more the corners of every other tooth meet at one place on
// the tops (at 1.5) or three tops run together (from 2). Such offsets came
// back empty, reported as unassembled. Sharp corners against GEOS's mitred
// buffer, both styles against the strips and corners the edges sweep.
TEST_F(RegionPropertyTest, CombOffsetsPastTheGapAgreeWithGeos)
{
    Geos geos;
    for (int teeth : {2, 3, 6}) {
        Shape shape;
        shape.outer = comb(teeth, false);
        auto g = geos.polygon(shape);
        ASSERT_TRUE(geos.valid(g.get()));
        for (int32_t mode : {1, 2}) {
            for (double d : {0.6, 0.9, 1.0, 1.1, 1.5, 2.0, 3.0, -0.3, -0.45, -0.6}) {
                auto ref = mode == 1 ? mitred_buffer(geos, g.get(), d) : swept_offset(geos, shape.outer, d, mode);
                ASSERT_TRUE(ref);
                const double expected = geos.area(ref.get());
                if (mode == 1) {
                    auto swept = swept_offset(geos, shape.outer, d, mode);
                    EXPECT_NEAR(geos.area(swept.get()), expected, 1e-9) << "the references differ at d " << d;
                }
                OffsetSpec options{nullptr, mode};
                RegionPtr r{region_of(shape)};
                PathOffsetStatus status = PathOffsetStatus::Failed;
                RegionList out{path_region_offset(r.get(), d, &options, nullptr, &status)};
                const std::string what =
                    std::to_string(teeth) + " teeth, mode " + std::to_string(mode) + ", d " + std::to_string(d);
                EXPECT_EQ(status, PathOffsetStatus::Done) << what;
                EXPECT_EQ(out.list->count, expected > 0.0 ? GEOSGetNumGeometries_r(geos.ctx(), ref.get()) : 0) << what;
                EXPECT_NEAR(out.area(), expected, 1e-9 * std::max(1.0, expected)) << what;
            }
        }
    }
}

// Sharp and bevelled corners where arcs meet, against the offset the edges
// sweep. GEOS's
// mitred buffer is no reference here: before it offsets, it simplifies its
// input line within a hundredth of the distance (a setting its C interface
// does not reach), which bends the last chord of a densified arc at a corner
// away from the arc's tangent, and the tip of a sharp corner moves with that
// direction, the more so the sharper the corner. Its areas differ from the
// swept ones by 0.01% to 2% in two thirds of these cases, and change with the
// densification and with the mitre limit. The swept offset uses the arcs'
// own tangents and agrees with ours within the chord error of its arcs cut
// into 256 pieces (2e-5; 1e-6 at 4,096 pieces, too slow to run here).
TEST_F(RegionPropertyTest, SharpOffsetsWithArcsAgreeWithTheSweptOffset)
{
    Geos geos;
    std::mt19937 rng(31337);
    std::uniform_real_distribution<double> dist(0.02, 0.6);
    std::uniform_int_distribution<int> count(5, 14);
    int checked = 0;
    for (int i = 0; i < 60; ++i) {
        Shape s;
        s.outer = star(rng, PathPoint{0.0, 0.0}, 0.6, 1.0, count(rng), 0.2);
        const double d = (i % 2 ? -1.0 : 1.0) * dist(rng);
        for (int32_t mode : {1, 2}) {
            auto ref = swept_offset(geos, s.outer, d, mode, 256);
            if (!ref)
                continue;
            ++checked;
            const double expected = geos.area(ref.get());
            OffsetSpec options{nullptr, mode};
            RegionPtr r{region_of(s)};
            PathOffsetStatus status = PathOffsetStatus::Failed;
            RegionList out{path_region_offset(r.get(), d, &options, nullptr, &status)};
            EXPECT_EQ(status, PathOffsetStatus::Done) << "case " << i << " mode " << mode << " d " << d;
            EXPECT_NEAR(out.area(), expected, 2e-5 * std::max(1.0, expected))
                << "case " << i << " mode " << mode << " d " << d;
        }
    }
    EXPECT_GE(checked, 40);
}

}  // namespace
