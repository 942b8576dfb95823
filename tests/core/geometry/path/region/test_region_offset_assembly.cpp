// Region offsets that did not assemble (reported Unassembled, no result) or
// came out wrong on outlines users draw, cut down to small fixtures, each
// held against an independent reference: GEOS's buffer where it is right,
// and where it is not (its mitred buffer of a sawtooth grown far) the union
// of the outline with its edges' bands and its corners' mitres, which GEOS
// unites without buffering; the erosion of a convex polygon is the
// intersection of its sides' half-planes moved in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/geometry/path/region/PathChainMeasure.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/region/PathRegionOps.h"
#include "tests/core/geometry/path/PathTestHelpers.h"
#include "tests/core/geometry/path/RegionGeosHelpers.h"
#include "tests/core/geometry/path/RegionShapes.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

namespace {

using namespace region_geos;
using path_test::PathFixture;
using region_test::RegionPtr;

enum class Join { Round, Sharp };
enum class Held { Edges, Runs };

// Outlines and holes of less area than this are left out of the counts.
constexpr double kSliver = 1e-4;
// Relative agreement of areas with an exact reference.
constexpr double kAreaAgreement = 1e-6;
// GEOS's chords per quadrant of a round corner.
constexpr int kQuadrantSegments = 64;

// The comb of comb_outline as a shape without holes.
Shape comb_of(int n, double w, double h, double base)
{
    Shape s;
    s.outer = comb_outline(n, w, h, base);
    return s;
}

// An ellipse of semi-axes a and b sampled at n points, the first at the end
// of its major axis, counter-clockwise.
Shape ellipse_of(double a, double b, int n)
{
    Shape s;
    for (int i = 0; i < n; ++i) {
        const double t = 2.0 * kPi * i / n;
        s.outer.points.push_back(PathPoint{a * std::cos(t), b * std::sin(t)});
    }
    s.outer.bulges.assign(s.outer.points.size(), 0.0);
    return s;
}

struct Outcome {
    PathOffsetStatus status = PathOffsetStatus::Done;
    double area = 0.0;
    int regions = 0;  // regions of more than kSliver area
};

Outcome offset_of(const Shape& shape, Held held, double d, Join join)
{
    RegionPtr r{held == Held::Edges ? region_of(shape) : run_region_of(shape)};
    path_ops::OffsetOptions options;
    options.join = join == Join::Round ? path_ops::OffsetJoin::Round : path_ops::OffsetJoin::Sharp;
    const path_ops::OffsetResult out = path_ops::offset(*r, d, options);
    Outcome o;
    o.status = out.status;
    for (const path_ops::Region& region : out.regions) {
        const double a = path_chains_total_area(region->chains);
        o.area += a;
        o.regions += a > kSliver ? 1 : 0;
    }
    return o;
}

std::string what_of(const char* name, Held held)
{
    return std::string(name) + (held == Held::Edges ? ", edges" : ", runs");
}

// Polygons of more than kSliver area in a GEOS result.
int geos_polygons(const Geos& geos, const GEOSGeometry* g)
{
    return geos.polygon_parts(g, kSliver);
}

// The convex outline shrunk by d (either corner style): the intersection of
// the half-planes of its sides moved in by d, the outline clipped by each.
double convex_erosion_area(const Contour& outline, double d)
{
    const std::vector<PathPoint>& p = outline.points;
    const std::size_t n = p.size();
    std::vector<PathPoint> poly = p;
    for (std::size_t i = 0; i < n && !poly.empty(); ++i) {
        const PathPoint& a = p[i];
        const PathPoint& b = p[(i + 1) % n];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        const PathPoint out{(b.y - a.y) / len, -(b.x - a.x) / len};
        const double limit = out.x * a.x + out.y * a.y - d;
        std::vector<PathPoint> kept;
        for (std::size_t k = 0; k < poly.size(); ++k) {
            const PathPoint& u = poly[k];
            const PathPoint& v = poly[(k + 1) % poly.size()];
            const double fu = out.x * u.x + out.y * u.y - limit;
            const double fv = out.x * v.x + out.y * v.y - limit;
            if (fu <= 0.0)
                kept.push_back(u);
            if ((fu < 0.0 && fv > 0.0) || (fu > 0.0 && fv < 0.0)) {
                const double t = fu / (fu - fv);
                kept.push_back(PathPoint{u.x + t * (v.x - u.x), u.y + t * (v.y - u.y)});
            }
        }
        poly.swap(kept);
    }
    double twice = 0.0;
    for (std::size_t k = 0; k < poly.size(); ++k) {
        const PathPoint& u = poly[k];
        const PathPoint& v = poly[(k + 1) % poly.size()];
        twice += u.x * v.y - u.y * v.x;
    }
    return 0.5 * twice;
}

class RegionOffsetAssemblyTest : public PathFixture {};

// A comb whose teeth are no wider than its base, shrunk with sharp corners
// by half the base's height (or a hair either side): the base closes to a
// line, and the corners at the gaps' floors cut away the foot of every
// tooth, so nothing is left. The check for a lost offset found the foot
// deeper than the distance (the round corners would leave a sliver there)
// and reported the empty offset Unassembled. Teeth wider than the base
// keep their stumps, one region each.
TEST_F(RegionOffsetAssemblyTest, CombsShrunkByHalfTheirBaseWithSharpCornersAgreeWithGeos)
{
    Geos geos;
    struct Case {
        const char* name;
        Shape shape;
        double d;
    };
    const double hair = 1e-7;
    const Case cases[] = {
        {"2 teeth as wide as the base", comb_of(2, 2.0, 3.0, 2.0), -1.0},
        {"2 teeth as wide as the base, a hair less", comb_of(2, 2.0, 3.0, 2.0), -1.0 + hair},
        {"2 teeth as wide as the base, a hair more", comb_of(2, 2.0, 3.0, 2.0), -1.0 - hair},
        {"2 teeth narrower than the base", comb_of(2, 1.0, 3.0, 2.0), -1.0},
        {"4 teeth narrower than the base", comb_of(4, 4.5, 5.5, 3.5), -2.25},
        {"11 short teeth on a high base", comb_of(11, 1.5, 1.0, 7.0), -3.5},
        {"11 short teeth on a high base, a hair less", comb_of(11, 1.5, 1.0, 7.0), -3.5 + hair},
        {"2 teeth wider than the base keep their stumps", comb_of(2, 3.0, 3.0, 2.0), -1.0},
    };
    for (const Case& c : cases) {
        auto g = geos.polygon(c.shape);
        auto ref = mitred_buffer(geos, g.get(), c.d);
        const double expected = geos.area(ref.get());
        // A hair short of the distance the base is a strip a hair wide,
        // narrower than the gap within which the engine closes its pieces:
        // its to keep or drop.
        double length = 0.0;
        for (const PathPoint& q : c.shape.outer.points)
            length = std::max(length, q.x);
        const double strip = 2.0 * hair * length;
        for (Held held : {Held::Edges, Held::Runs}) {
            const std::string what = what_of(c.name, held);
            const Outcome o = offset_of(c.shape, held, c.d, Join::Sharp);
            EXPECT_EQ(o.status, PathOffsetStatus::Done) << what;
            EXPECT_EQ(o.regions, geos_polygons(geos, ref.get())) << what;
            EXPECT_NEAR(o.area, expected, kAreaAgreement * std::max(1.0, expected) + strip) << what;
        }
    }
}

// A finely sampled outline shrunk nearly to its curvature's radius at a
// bend: the offset's pieces there (one per vertex, split at each joint)
// are shorter than the gap within which a chain closes, and the assembly
// closed each on its own, a sliver of no area that it dropped; the chain
// through the rest then ended where the first of them had started, open,
// and the offset was reported Unassembled with nothing in it (first found
// on the hole of the toothed ring of 200,000 vertices grown by 3). An
// ellipse of 2 by the square root of 2 bends with radius 1 at the ends of
// its major axis. Either corner style shrinks a convex outline to the
// intersection of its sides' half-planes moved in.
TEST_F(RegionOffsetAssemblyTest, FinelySampledBendsShrunkNearlyToTheirRadiusAssemble)
{
    struct Case {
        const char* name;
        int vertices;
        double d;
    };
    const Case cases[] = {
        {"ellipse of 200 vertices shrunk by 0.999", 200, -0.999},
        {"ellipse of 500 vertices shrunk by 0.95", 500, -0.95},
        {"ellipse of 500 vertices shrunk by 0.999", 500, -0.999},
        {"ellipse of 2000 vertices shrunk by 0.9", 2000, -0.9},
        // Fewer vertices: pieces longer than the gap, assembled as before.
        {"ellipse of 64 vertices shrunk by 0.95", 64, -0.95},
    };
    for (const Case& c : cases) {
        const Shape shape = ellipse_of(2.0, std::sqrt(2.0), c.vertices);
        const double expected = convex_erosion_area(shape.outer, -c.d);
        for (Join join : {Join::Round, Join::Sharp}) {
            for (Held held : {Held::Edges, Held::Runs}) {
                const std::string what = what_of(c.name, held) + (join == Join::Round ? ", round" : ", sharp");
                const Outcome o = offset_of(shape, held, c.d, join);
                EXPECT_EQ(o.status, PathOffsetStatus::Done) << what;
                EXPECT_EQ(o.regions, 1) << what;
                EXPECT_NEAR(o.area, expected, kAreaAgreement * expected) << what;
            }
        }
    }
}

// A lobed ring of 80,000 vertices grown by twice its size with round
// corners: its round joins are kept as their chords, nearer to their
// joints than the distance by more than the base tolerance, and the one
// result, starting on such a chord, failed the distance check and was
// dropped: nothing came back, reported Unassembled (the lobed ring of
// 200,000 vertices grown by 500). At 40,000 vertices the joins are arcs.
TEST_F(RegionOffsetAssemblyTest, FinelySampledRingGrownFarKeepsItsOffset)
{
    Geos geos;
    for (int n : {40000, 80000}) {
        const Shape shape = lobed_ring(n, false, PathPoint{0.0, 0.0}, 0.0);
        const double d = 500.0;
        auto g = geos.polygon(shape);
        auto ref = geos.wrap(GEOSBuffer_r(geos.ctx(), g.get(), d, kQuadrantSegments));
        const double expected = geos.area(ref.get());
        for (Held held : {Held::Edges, Held::Runs}) {
            const std::string what = "lobed ring of " + std::to_string(n) + what_of("", held);
            const Outcome o = offset_of(shape, held, d, Join::Round);
            EXPECT_EQ(o.status, PathOffsetStatus::Done) << what;
            EXPECT_EQ(o.regions, 1) << what;
            EXPECT_NEAR(o.area, expected, kAreaAgreement * expected) << what;
        }
    }
}

// A sawtooth grown with sharp corners far past its size. GEOS's mitred
// buffer parts from ours once the distance passes about 150 times the
// teeth's height (34 teeth of 2.5 grown by 374, 55 grown by 605: 6 % and
// 7 % smaller, while 33 teeth grown by 363 agree): it then gives what it
// gives for the outline without its valleys, the teeth's tips joined
// straight, as if it smoothed away concave corners shallower than a
// fraction of the distance before offsetting. The union of the outline, its
// edges' bands and its corners' mitres, made without a buffer, agrees with
// ours at every one of these distances.
TEST_F(RegionOffsetAssemblyTest, SawtoothGrownFarWithSharpCornersAgreesWithItsBandsAndMitres)
{
    Geos geos;
    struct Case {
        const char* name;
        int teeth;
        double d;
    };
    const Case cases[] = {
        {"2 teeth grown by twice their length", 2, 22.0},
        {"33 teeth grown by twice their length", 33, 363.0},
        {"34 teeth grown by twice their length", 34, 374.0},
        {"55 teeth grown by twice their length", 55, 605.0},
    };
    for (const Case& c : cases) {
        Shape shape;
        shape.outer = sawtooth(c.teeth, 5.5, 2.5, 1.5, false);
        const double expected = mitred_growth_area(geos, shape.outer, c.d);
        for (Held held : {Held::Edges, Held::Runs}) {
            const std::string what = what_of(c.name, held);
            const Outcome o = offset_of(shape, held, c.d, Join::Sharp);
            EXPECT_EQ(o.status, PathOffsetStatus::Done) << what;
            EXPECT_EQ(o.regions, 1) << what;
            EXPECT_NEAR(o.area, expected, kAreaAgreement * expected) << what;
        }
    }
}

// The toothed ring grown past the radius of its teeth's bends: the raw
// offset pieces of the edges there lie wholly nearer than the distance by
// the thousand, and dropping them before the winding count (which makes the
// count cheap) left parts of the bends open, so the attempt did not close
// and the offset fell to the crossing senses, ten times slower (17 s at
// 200,000 vertices). The count over every piece closes; what it keeps is
// held against GEOS here (its round corners' chords cut off up to s^2 / 12
// of d^2 per radian of join, s the chord's angle).
TEST_F(RegionOffsetAssemblyTest, ToothedRingsGrownPastTheirBendsAgreeWithGeos)
{
    Geos geos;
    const double chord_angle = kPi / 2.0 / kQuadrantSegments;
    for (int n : {2000, 5000}) {
        const Shape shape = toothed_ring(n);
        double turn = 0.0;
        for (const Contour* c : {&shape.outer, &shape.holes.front()}) {
            const std::vector<PathPoint>& p = c->points;
            for (std::size_t i = 0; i < p.size(); ++i) {
                const PathPoint& a = p[i];
                const PathPoint& b = p[(i + 1) % p.size()];
                const PathPoint& q = p[(i + 2) % p.size()];
                turn += std::fabs(std::atan2((b.x - a.x) * (q.y - b.y) - (b.y - a.y) * (q.x - b.x),
                                             (b.x - a.x) * (q.x - b.x) + (b.y - a.y) * (q.y - b.y)));
            }
        }
        for (double d : {3.0, 4.0}) {
            auto g = geos.polygon(shape);
            for (Join join : {Join::Round, Join::Sharp}) {
                auto ref = join == Join::Round ? geos.wrap(GEOSBuffer_r(geos.ctx(), g.get(), d, kQuadrantSegments))
                                               : mitred_buffer(geos, g.get(), d);
                const double expected = geos.area(ref.get());
                const double chords = join == Join::Round ? turn * d * d * chord_angle * chord_angle / 12.0 : 0.0;
                for (Held held : {Held::Edges, Held::Runs}) {
                    const std::string what = "toothed ring of " + std::to_string(n) + " grown by " + std::to_string(d) +
                                             what_of(join == Join::Round ? ", round" : ", sharp", held);
                    const Outcome o = offset_of(shape, held, d, join);
                    EXPECT_EQ(o.status, PathOffsetStatus::Done) << what;
                    EXPECT_EQ(o.regions, geos_polygons(geos, ref.get())) << what;
                    EXPECT_NEAR(o.area, expected, kAreaAgreement * expected + chords) << what;
                }
            }
        }
    }
}

}  // namespace
