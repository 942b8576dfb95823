// List Booleans over many bands whose round ends touch the sides of the
// bands beside them (the bands of an offset with a distance per edge:
// rectangles of chords, round ends at the joints, corners rounded by the
// smaller distance), combs of rectangles sharing edges and squares touching
// at corners, united all at once or taken away from one region, against
// GEOS.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/region/PathOffsetBands.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/region/PathRegionBoolean.h"
#include "core/geometry/path/region/PathRegionOffset.h"
#include "tests/core/geometry/path/PathTestHelpers.h"
#include "tests/core/geometry/path/RegionGeosHelpers.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

namespace {

using path_test::kPi;
using path_test::PathFixture;
using region_geos::Contour;
using region_geos::Geos;
using region_geos::Shape;
using region_test::edge_at;
using region_test::first_chain;
using region_test::RegionList;
using region_test::RegionPtr;

// Chords of each arc edge for GEOS: a whole circle of one edge loses
// (2 pi / 1024)^2 / 6 of its area, some 6e-6.
constexpr int kArcChords = 1024;
// How far our area and GEOS's may part, relative to GEOS's.
constexpr double kAreaTolerance = 5e-5;
// A chain enclosing less than this is a sliver no outline of these bands has.
constexpr double kSliverArea = 1e-6;

// A band of a list: a rectangle (its corners counter-clockwise) or a round
// end (a circle, as the offset's bands make it).
struct Band {
    std::vector<PathPoint> corners;
    PathPoint centre;
    double radius;

    static Band sides(std::vector<PathPoint> corners) { return Band{std::move(corners), {}, 0.0}; }
    static Band round(const PathPoint& centre, double radius) { return Band{{}, centre, radius}; }

    PathRegion* region() const
    {
        if (corners.empty()) {
            PathList* edges = path_list_new();
            path_list_append(edges, path_edge_new(nullptr, path_circle_new(centre, radius), 1));
            return path_region_of_chain(path_chain_new(nullptr, edges));
        }
        return region_test::region_of(corners).release();
    }
};

// A new list of the bands' regions.
PathList* regions_of(const std::vector<Band>& bands)
{
    PathList* list = path_list_new();
    for (const Band& b : bands)
        path_list_append(list, b.region());
    return list;
}

// A new list of copies of the regions.
PathList* copies_of(const PathList* regions)
{
    PathList* list = path_list_new();
    for (PathNode* n = path_list_first(regions); n; n = n->next)
        path_list_append(list, path_region_copy(static_cast<const PathRegion*>(n->data)));
    return list;
}

// GEOS's union of the regions, each read as GEOS reads our results.
Geos::GeomPtr geos_union(const Geos& geos, const PathList* regions)
{
    std::vector<Geos::GeomPtr> parts;
    for (PathNode* n = path_list_first(regions); n; n = n->next) {
        RegionList one{path_list_new()};
        one.add(path_region_copy(static_cast<const PathRegion*>(n->data)));
        parts.push_back(geos.regions(one.list, kArcChords));
    }
    return geos.union_of(std::move(parts));
}

int rings_of(const Geos& geos, const GEOSGeometry* g)
{
    int rings = 0;
    for (int i = 0; i < GEOSGetNumGeometries_r(geos.ctx(), g); ++i) {
        const GEOSGeometry* part = GEOSGetGeometryN_r(geos.ctx(), g, i);
        if (GEOSGeomTypeId_r(geos.ctx(), part) == GEOS_POLYGON && !GEOSisEmpty_r(geos.ctx(), part))
            rings += 1 + GEOSGetNumInteriorRings_r(geos.ctx(), part);
    }
    return rings;
}

// Our regions beside GEOS's geometry: as many regions and chains as GEOS has
// polygons and rings, no sliver among the chains, the same area.
void expect_like_geos(const Geos& geos, const RegionList& ours, const GEOSGeometry* ref, const std::string& what)
{
    ASSERT_TRUE(ref) << what;
    int chains = 0;
    for (PathNode* n = path_list_first(ours.list); n; n = n->next) {
        for (PathNode* c = path_list_first(static_cast<PathRegion*>(n->data)->chains); c; c = c->next) {
            ++chains;
            EXPECT_GT(std::fabs(path_chain_signed_area(static_cast<PathChain*>(c->data))), kSliverArea) << what;
        }
    }
    EXPECT_EQ(ours.count(), geos.polygon_parts(ref)) << what;
    EXPECT_EQ(chains, rings_of(geos, ref)) << what;
    const double expected = geos.area(ref);
    EXPECT_NEAR(ours.area(), expected, kAreaTolerance * expected) << what;
}

// How a list is united besides all at once.
enum class AlsoUnited { No, OneAtATime };

// The list united all at once (path_regions_merge_list), and one region at a
// time (path_region_union_list, which unites each region with the first of
// what it has made: for lists whose regions each meet one before them), and
// taken away from `from` at once (path_region_subtract_list), each against
// GEOS.
void expect_list_booleans_like_geos(const Geos& geos, const PathList* bands, const PathRegion* from, AlsoUnited also,
                                    const std::string& what)
{
    const Geos::GeomPtr all = geos_union(geos, bands);
    {
        RegionList input{copies_of(bands)};
        RegionList merged{path_regions_merge_list(input.list, nullptr)};
        expect_like_geos(geos, merged, all.get(), what + ", merged");
    }
    if (also == AlsoUnited::OneAtATime) {
        RegionList rest{copies_of(bands)};
        RegionPtr first{static_cast<PathRegion*>(path_list_first_data(rest.list))};
        path_list_pop_head(rest.list);
        RegionList united{path_region_union_list(first.get(), rest.list, nullptr)};
        expect_like_geos(geos, united, all.get(), what + ", united one at a time");
    }
    if (from) {
        RegionList taken{copies_of(bands)};
        RegionPtr copy{path_region_copy(from)};
        RegionList left{path_region_subtract_list(copy.get(), taken.list, nullptr)};
        RegionList one{path_list_new()};
        one.add(path_region_copy(from));
        const Geos::GeomPtr whole = geos.regions(one.list, kArcChords);
        const Geos::GeomPtr ref = geos.wrap(GEOSDifference_r(geos.ctx(), whole.get(), all.get()));
        expect_like_geos(geos, left, ref.get(), what + ", taken away");
    }
}

// A rectangle round the bands, to take them away from.
RegionPtr box_round(const PathList* bands, double margin)
{
    PathBox box = first_chain(static_cast<const PathRegion*>(path_list_first_data(bands)))->box;
    for (PathNode* n = path_list_first(bands); n; n = n->next)
        path_box_merge(&box, first_chain(static_cast<const PathRegion*>(n->data))->box);
    return region_test::region_of({{box.xmin - margin, box.ymin - margin},
                                   {box.xmax + margin, box.ymin - margin},
                                   {box.xmax + margin, box.ymax + margin},
                                   {box.xmin - margin, box.ymax + margin}});
}

class RegionBandListTest : public PathFixture {};

// A named list of bands, merged at once and taken away at once from a
// rectangle round it, both against GEOS.
struct BandCase {
    const char* name;
    std::vector<Band> bands;
};

void expect_cases_like_geos(const Geos& geos, const std::vector<BandCase>& cases)
{
    for (const BandCase& c : cases) {
        const RegionList bands{regions_of(c.bands)};
        const RegionPtr from = box_round(bands.list, 0.5);
        expect_list_booleans_like_geos(geos, bands.list, from.get(), AlsoUnited::No, c.name);
    }
}

TEST_F(RegionBandListTest, FewTouchingBandsAgreeWithGeos)
{
    // Bands of a slot of a hundred chords to an end, each chord at a
    // distance of its own (0.3 or 0.5), where one end of the slot meets its
    // side. A chord's rectangle ends in a diameter of the round end at its
    // joint, whose circle touches the rectangle's sides at its corners: one
    // corner lies on that circle a few millionths past where it crosses the
    // round end of the next joint. The piece of the round end between the
    // two points was split off as a chain of its own, or left to close on
    // itself as a region beside the union; the merge of a list took that
    // union for one that merged nothing and left the two regions apart, one
    // over the other. Two chords' sides part from corners a few millionths
    // apart: the wedge between them (closed by a round end) came out a
    // sliver region.
    Geos geos;
    const std::vector<BandCase> cases = {
        {"a corner on a round end just past a crossing",
         {
             Band::sides({{-4.4508618703575289, -0.38062641214754506},
                          {-4.4425723949058407, -0.41092763102191932},
                          {-3.4780149764480446, -0.14705458105653924},
                          {-3.4863044518997328, -0.11675336218216498}}),
             Band::round({-3.9602936856769428, -0.27899110603922928}, 0.5),
             Band::round({-3.9510565162951536, -0.30901699437494728}, 0.5),
         }},
        {"round ends of three joints and two chords",
         {
             Band::round({-3.9876883405951382, -0.15643446504023073}, 0.30000000000000004),
             Band::sides({{-4.4718986560395715, -0.28877496226398292},
                          {-4.4655281672496301, -0.31953688907480066},
                          {-3.4863053566278648, -0.11674959371828349},
                          {-3.4926758454178062, -0.085987666907465746}}),
             Band::round({-3.9759167619387474, -0.21814324139654206}, 0.5),
             Band::sides({{-4.2676277380580503, -0.28817685055331288},
                          {-4.2602941372479339, -0.31872349632162578},
                          {-3.6768721850093278, -0.17865627800808423},
                          {-3.6842057858194441, -0.14810963223977128}}),
             Band::round({-3.9685831611286311, -0.24868988716485502}, 0.5),
             Band::round({-3.9510565162951536, -0.30901699437494728}, 0.5),
         }},
        {"sides parting from corners closer than the tolerance",
         {
             Band::sides({{-4.4989514978467167, -0.05496398443294985},
                          {-4.4974716659092566, -0.08634374488413521},
                          {-3.4985817909472869, -0.039237294174491483},
                          {-3.500061622884747, -0.0078575337233061336}}),
             Band::sides({{-4.2832211384415704, -0.20801319512405286},
                          {-4.277820048575121, -0.23896004466954646},
                          {-3.6867544528822567, -0.13580258450190219},
                          {-3.6921555427487056, -0.1048557349564086}}),
             Band::round({-3.9822872507286888, -0.18738131458572432}, 0.5),
             Band::sides({{-4.4718986560395715, -0.28877496226398292},
                          {-4.4655281672496301, -0.31953688907480066},
                          {-3.4863053566278648, -0.11674959371828349},
                          {-3.4926758454178062, -0.085987666907465746}}),
             Band::round({-3.9759167619387474, -0.21814324139654206}, 0.5),
             Band::sides({{-4.2676277380580503, -0.28817685055331288},
                          {-4.2602941372479339, -0.31872349632162578},
                          {-3.6768721850093278, -0.17865627800808423},
                          {-3.6842057858194441, -0.14810963223977128}}),
             Band::round({-3.9685831611286311, -0.24868988716485502}, 0.5),
             Band::sides({{-4.4508618703575289, -0.38062641214754506},
                          {-4.4425723949058407, -0.41092763102191932},
                          {-3.4780149764480446, -0.14705458105653924},
                          {-3.4863044518997328, -0.11675336218216498}}),
         }},
    };
    expect_cases_like_geos(geos, cases);
}

// An axis-aligned rectangle, by its lower left and upper right corners.
Band rectangle(double x0, double y0, double x1, double y1)
{
    return Band::sides({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// Cells of a grid (0.5 x 0.25, sharing edges), by their lower left and upper
// right corners.
struct Cell {
    double x0, y0, x1, y1;
};

std::vector<Band> cell_bands(const std::vector<Cell>& cells)
{
    std::vector<Band> bands;
    for (const Cell& c : cells)
        bands.push_back(rectangle(c.x0, c.y0, c.x1, c.y1));
    return bands;
}

TEST_F(RegionBandListTest, CellsRoundALeftOutCellTakenAwayAgreeWithGeos)
{
    // Cells of a grid whose corners touch round a cell left out, taken away
    // from a rectangle round them at once. The last cell taken away closes
    // the cell left out: its outline starts at a corner it shares with the
    // hole round the cells, and the nesting of the chaining read that start
    // (on the hole) as lying outside it, took the cell left out for a
    // second hole of the rectangle and so took its area away too.
    Geos geos;
    const std::vector<BandCase> cases = {
        {"four cells round one",
         cell_bands({{7.5, 0.75, 8, 1}, {8, 0.5, 8.5, 0.75}, {8, 1, 8.5, 1.25}, {8.5, 0.75, 9, 1}})},
        {"the four cells the other way round",
         cell_bands({{8.5, 0.75, 9, 1}, {8, 1, 8.5, 1.25}, {8, 0.5, 8.5, 0.75}, {7.5, 0.75, 8, 1}})},
        {"eleven cells round a pocket of seven", cell_bands({{8, 0.5, 8.5, 0.75},
                                                             {8.5, 0.25, 9, 0.5},
                                                             {8.5, 0.75, 9, 1},
                                                             {8.5, 1, 9, 1.25},
                                                             {9, 0, 9.5, 0.25},
                                                             {9, 1.25, 9.5, 1.5},
                                                             {9.5, 0.25, 10, 0.5},
                                                             {9.5, 0.5, 10, 0.75},
                                                             {9.5, 1.25, 10, 1.5},
                                                             {10, 0.75, 10.5, 1},
                                                             {10, 1, 10.5, 1.25}})},
    };
    expect_cases_like_geos(geos, cases);
}

TEST_F(RegionBandListTest, RoundEndsTouchingASideAtOnePointAgreeWithGeos)
{
    // Bands of the outward offset of a comb: round ends of radius 0.5 at
    // the joints of the teeth's feet, whose lowest points touch the top side
    // of the band along the bar. Four pieces of the union meet at each such
    // point, two of them leaving it along the negative x axis: the one the
    // rounding of its tangent put just past -pi was ordered away from the
    // other, across the whole turn, and the junction rule paired the pieces
    // round the wrong sectors (the two round ends, which cross, came back as
    // a hole of the bar). The same bands mirrored below the bar, which came
    // back right, stay right.
    Geos geos;
    const std::vector<BandCase> cases = {
        {"two round ends crossing, each touching the bar's top",
         {rectangle(0, -0.5, 16.850000000000001, 0.5), Band::round({14.500000000000002, 1}, 0.5),
          Band::round({13.950000000000001, 1}, 0.5)}},
        {"two round ends crossing, each touching the bar's bottom",
         {rectangle(0, -0.5, 16.850000000000001, 0.5), Band::round({14.500000000000002, -1}, 0.5),
          Band::round({13.950000000000001, -1}, 0.5)}},
    };
    expect_cases_like_geos(geos, cases);
}

TEST_F(RegionBandListTest, RoundEndClosingAPocketAtOnePointAgreesWithGeos)
{
    // The outward bands of a comb at one draw of distances: a round end
    // touches the bar's top side at the corner of a pocket the bands close.
    // The round end's pieces end there a few units of the last place from
    // where the side's pieces meet, so the chaining of the many pieces,
    // through its index of ends, took the side's pieces for meeting exactly
    // and alone, did not ask the junction rule there and did not split the
    // chain that passes the point twice: the pocket came back inside the
    // outline's one chain rather than as its hole (the area right).
    Geos geos;
    const std::vector<Band> bands{
        rectangle(0, -0.5, 16.85, 0.5),    rectangle(16.75, 0, 16.95, 3),    rectangle(15.95, 2.7, 16.85, 3.3),
        rectangle(15.45, 3, 15.95, 3.3),   rectangle(13.95, 0.5, 14.5, 1.5), rectangle(13.85, 1, 14.05, 3),
        rectangle(13.05, 2.7, 13.95, 3.3), rectangle(12.95, 1, 13.15, 3),    rectangle(12.5, 0.9, 13.05, 1.1),
        rectangle(12.2, 1, 12.8, 3),       rectangle(11.6, 2.7, 12.5, 3.3),  rectangle(11.1, 1, 12.1, 3),
        Band::round({11.6, 1}, 0.5)};
    const RegionList list{regions_of(bands)};
    expect_list_booleans_like_geos(geos, list.list, nullptr, AlsoUnited::No, "a round end closing a pocket");
}

TEST_F(RegionBandListTest, BandsOfASlotsRoundEndMergeIntoOneRegion)
{
    // 36 of the 368 bands of a slot of 91 chords to an end (the round ends
    // of its joints and the rectangles of a few chords, at distances of 0.3
    // and 0.5), merged at once, against GEOS's one region. The last union
    // closes the ring where a round end touches the corners of two chords'
    // rectangles: the round end crosses the one rectangle's side and touches
    // the other's corner a few millionths apart, the two cuts on the round
    // end came out as one, and the pieces beside the lost piece between
    // them end that far apart. No chain went on across either gap within
    // the chain tolerance: both halves of the ring stayed open, were
    // dropped, and the merge kept the two regions one over the other.
    Geos geos;
    const std::vector<Band> bands{Band::round({3.334516138969708 - 0.3, -0.99940414055107041}, 0.3),
                                  Band::round({3.3689911444043248 - 0.3, -0.99761727230124764}, 0.3),
                                  Band::round({3.4033839317883703 - 0.3, -0.99464152469519274}, 0.3),
                                  Band::round({3.4376535145871681 - 0.3, -0.99048044398756319}, 0.3),
                                  Band::round({3.5056599030859363 - 0.3, -0.9786235252959552}, 0.3),
                                  Band::round({3.7393156642875578 - 0.5, -0.97094181742605201}, 0.5),
                                  Band::round({3.8706910390450675 - 0.5, -0.92875624012530233}, 0.5),
                                  Band::round({3.7025272387399673 - 0.3, -0.9154080085253663}, 0.3),
                                  Band::round({3.7338837391175579 - 0.3, -0.90096886790241915}, 0.3),
                                  Band::round({3.7647231720437686 - 0.3, -0.88545602565320991}, 0.3),
                                  Band::round({3.7950087855835815 - 0.3, -0.86888796872500651}, 0.3),
                                  Band::round({3.824704487799008 - 0.3, -0.85128444158435113}, 0.3),
                                  Band::round({4.0537748897605326 - 0.5, -0.83266642268720636}, 0.5),
                                  Band::round({4.0821853477207704 - 0.5, -0.81305609947853252}, 0.5),
                                  Band::round({4.1099020044000731 - 0.5, -0.79247684195109047}, 0.5),
                                  Band::round({4.1368918293348891 - 0.5, -0.7709531747949796}, 0.5),
                                  Band::round({3.963122658240795 - 0.3, -0.74851074817110108}, 0.3),
                                  Band::round({3.9885632313432771 - 0.3, -0.72517630714337644}, 0.3),
                                  Band::round({4.0131832306305961 - 0.3, -0.70097765980614934}, 0.3),
                                  Band::sides({{3.93073612277361, -0.90754662920913187},
                                               {3.9545062081273503, -0.8825126135477368},
                                               {3.519400423841323, -0.46937467474177175},
                                               {3.4956303384875826, -0.49440869040316682}}),
                                  Band::round({4.2369533159843371 - 0.5, -0.67594364414475427}, 0.5),
                                  Band::sides({{4.111208690069887, -1.0075049732651522},
                                               {4.1341005342301287, -0.98166542278914215},
                                               {3.3855897860590285, -0.31854276454834612},
                                               {3.3626979418987863, -0.34438231502435629}}),
                                  Band::round({4.2818314824680304 - 0.5, -0.62348980185873337}, 0.5),
                                  Band::sides({{4.1780699034435766, -0.92844080405876839},
                                               {4.1991245024144286, -0.90108348766926039},
                                               {3.406647660463336, -0.29118148326919036},
                                               {3.3855930614924836, -0.31853879965869836}}),
                                  Band::round({4.3229838658936561 - 0.5, -0.56806474673115581}, 0.5),
                                  Band::sides({{4.2393170772372581, -0.84495219161142465},
                                               {4.2584340962664138, -0.8162074793794678},
                                               {3.4257676735792102, -0.26243258961893029},
                                               {3.4066506545500546, -0.29117730185088703}}),
                                  Band::round({4.3933455337855634 - 0.5, -0.4493704009671613}, 0.5),
                                  Band::round({4.4749279121818235 - 0.5, -0.22252093395631439}, 0.5),
                                  Band::round({4.2820275556534302 - 0.3, 0.18873759545291666}, 0.3),
                                  Band::round({4.2598451601445788 - 0.5, 0.65010409366874422}, 0.5),
                                  Band::round({4.2131832306305963 - 0.5, 0.70097765980614946}, 0.5),
                                  Band::round({4.1885632313432772 - 0.5, 0.72517630714337655}, 0.5),
                                  Band::sides({{3.6430176395053397, 1.3551307462107967},
                                               {3.6116611391277491, 1.3695698868337438},
                                               {3.1933933383521858, 0.46124613021698885},
                                               {3.2247498387297764, 0.44680698959404169}}),
                                  Band::round({3.9025272387399674 - 0.5, 0.9154080085253663}, 0.5),
                                  Band::round({3.6376535145871682 - 0.5, 0.99048044398756319}, 0.5),
                                  Band::sides({{3.0431464594224034, 1.499329652571495},
                                               {3.0086303204526952, 1.4999255120204247},
                                               {2.9913696795473048, 0.50007448797957532},
                                               {3.025885818517013, 0.49947862853064573}})};
    const RegionList list{regions_of(bands)};
    expect_list_booleans_like_geos(geos, list.list, nullptr, AlsoUnited::No, "bands of a slot's round end");
}

// Distances drawn from a few parts of the feature, one for each edge.
std::vector<double> distances_per_edge(std::mt19937& rng, std::size_t n, double feature)
{
    const double parts[] = {0.1, 0.3, 0.5};
    std::uniform_int_distribution<int> pick(0, 2);
    std::vector<double> d(n);
    for (double& x : d)
        x = parts[pick(rng)] * feature;
    return d;
}

// The bands of the outline's offset with the distances per edge, and the
// outline's inside.
struct OffsetBands {
    RegionPtr inside;
    RegionList bands;
};

void offset_bands(const Contour& c, const std::vector<double>& d, bool inward, OffsetBands* out)
{
    out->inside.reset(region_geos::region_of(Shape{c, {}}));
    PathChain* chain = first_chain(out->inside);
    OffsetSpec* options = path_offset_spec_set_mode(nullptr, 0);
    options->distances = path_list_new();
    for (std::size_t i = 0; i < d.size(); ++i)
        path_offset_spec_add(edge_at(chain, static_cast<int>(i)), nullptr, d[i], options->distances);
    out->bands.list = path_offset_bands(chain, inward ? -d[0] : d[0], options);
    path_offset_spec_free(options);
}

TEST_F(RegionBandListTest, BandsOfAFineSlotUniteIntoOneRing)
{
    // The slot of a hundred chords to an end, each chord at a distance of
    // its own: its 404 bands united at once are one ring round one hole (the
    // merge of the list came back as overlapping regions, or a ring without
    // its hole), and taken away from the slot's inside leave the inward
    // offset.
    Geos geos;
    const Contour c = region_geos::chord_slot(6.0, 1.0, 100);
    for (int seed : {1, 5, 7, 1002}) {
        std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));
        OffsetBands o;
        offset_bands(c, distances_per_edge(rng, c.points.size(), 1.0), true, &o);
        ASSERT_TRUE(o.bands.list) << seed;
        const Geos::GeomPtr all = geos_union(geos, o.bands.list);
        ASSERT_EQ(geos.polygon_parts(all.get()), 1) << seed;
        ASSERT_EQ(rings_of(geos, all.get()), 2) << seed;
        expect_list_booleans_like_geos(geos, o.bands.list, o.inside.get(), AlsoUnited::OneAtATime,
                                       "seed " + std::to_string(seed));
    }
}

TEST_F(RegionBandListTest, BandsOfSlotsThatPartedMergeIntoOneRing)
{
    // Draws of the slots of the test below (their seeds, as it draws them)
    // whose bands merged at once came back wrong: the ring's hole lost, or
    // two regions one over the other. At 91 chords to an end (seed 123, and
    // 41) the union that closes the ring lost two cuts a few millionths
    // from others (see BandsOfASlotsRoundEndMergeIntoOneRegion): both halves
    // of the ring stayed open. At 84 (seed 14) a band's side leaves a round
    // end at its corner, tangent there, where the pieces of another round
    // end just inside cross the circle: no cut marks the crossing, and the
    // pieces from that corner to the next crossing took the side of the
    // piece before it. In the others a band's side runs a hair from a round
    // end it touches, away from it only after a short piece between two
    // cuts, whose sample read the wrong side: the long pieces after it took
    // that side, and the hole lost a stretch. In the last three that short
    // piece ends a chain's splitting order and runs on, with no cut, into
    // the chain's first fragment: the run's side was not asked again at the
    // larger pieces of the chain's first run, across that wrap.
    Geos geos;
    for (int seed : {14, 41, 70, 90, 91, 111, 123, 223, 238, 328}) {
        std::mt19937 slot_rng(static_cast<std::mt19937::result_type>(9000 + seed));
        std::uniform_int_distribution<int> per_end(60, 130);
        const Contour slot = region_geos::chord_slot(6.0, 1.0, per_end(slot_rng));
        OffsetBands b;
        offset_bands(slot, distances_per_edge(slot_rng, slot.points.size(), 1.0), true, &b);
        ASSERT_TRUE(b.bands.list) << seed;
        expect_list_booleans_like_geos(geos, b.bands.list, b.inside.get(), AlsoUnited::No,
                                       "slot seed " + std::to_string(seed));
    }
}

// A ring of n chords of radius r about the origin, counter-clockwise.
Contour chord_ring(double r, int n)
{
    Contour c;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * kPi * i / n;
        c.points.push_back(PathPoint{r * std::cos(a), r * std::sin(a)});
    }
    c.bulges.assign(c.points.size(), 0.0);
    return c;
}

// A bar of `teeth` teeth of width `tooth`, `gap` apart, of height `height`
// over a base of height 1, counter-clockwise.
Contour comb_outline(int teeth, double tooth, double gap, double height)
{
    const double length = teeth * tooth + (teeth - 1) * gap;
    Contour c;
    c.points = {{0.0, 0.0}, {length, 0.0}};
    for (int i = teeth - 1; i >= 0; --i) {
        const double x = i * (tooth + gap);
        c.points.push_back(PathPoint{x + tooth, 1.0 + height});
        c.points.push_back(PathPoint{x, 1.0 + height});
        if (i > 0) {
            c.points.push_back(PathPoint{x, 1.0});
            c.points.push_back(PathPoint{x - gap, 1.0});
        }
    }
    c.bulges.assign(c.points.size(), 0.0);
    return c;
}

// Rectangles of a grid sharing their edges (the cells of a row and column
// kept at random), and squares touching the cells' corners, along a
// diagonal above it.
std::vector<Band> cells_and_corners(std::mt19937& rng, int columns, int rows)
{
    std::bernoulli_distribution keep(0.7);
    std::vector<Band> bands;
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            if (!keep(rng))
                continue;
            const double x = 0.5 * i;
            const double y = 0.25 * j;
            bands.push_back(Band::sides({{x, y}, {x + 0.5, y}, {x + 0.5, y + 0.25}, {x, y + 0.25}}));
        }
    }
    for (int k = 0; k < columns; ++k) {
        const double x = 0.5 * k;
        const double y = 0.25 * rows + 0.5 * k;
        bands.push_back(Band::sides({{x, y}, {x + 0.5, y}, {x + 0.5, y + 0.5}, {x, y + 0.5}}));
    }
    return bands;
}

TEST_F(RegionBandListTest, ListsOfManyTouchingBandsAgreeWithGeos)
{
    // Hundreds of bands at a time, a distance drawn for each edge: the
    // bands of rings drawn as short chords, both ways, and of slots drawn as
    // sixty to a hundred and thirty chords to an end, taken away from the
    // slot's inside (round ends touching the sides of the bands beside
    // them); the inward bands of a comb (corners rounded by the smaller
    // distance); cells of a grid sharing edges, with squares touching their
    // corners, united and taken away from a rectangle round them.
    Geos geos;
    for (int seed = 1; seed <= 5; ++seed) {
        std::mt19937 rng(static_cast<std::mt19937::result_type>(7000 + seed));
        std::uniform_int_distribution<int> chords(120, 240);
        const Contour ring = chord_ring(3.0, chords(rng));
        for (bool inward : {false, true}) {
            const std::string what = "ring seed " + std::to_string(seed) + (inward ? " in" : " out");
            OffsetBands b;
            offset_bands(ring, distances_per_edge(rng, ring.points.size(), 1.0), inward, &b);
            ASSERT_TRUE(b.bands.list) << what;
            expect_list_booleans_like_geos(geos, b.bands.list, inward ? b.inside.get() : nullptr,
                                           AlsoUnited::OneAtATime, what);
        }
        {
            const std::string what = "comb seed " + std::to_string(seed) + " in";
            const Contour comb = comb_outline(12, 0.9, 0.55, 2.0);
            OffsetBands b;
            offset_bands(comb, distances_per_edge(rng, comb.points.size(), 1.0), true, &b);
            ASSERT_TRUE(b.bands.list) << what;
            expect_list_booleans_like_geos(geos, b.bands.list, b.inside.get(), AlsoUnited::OneAtATime, what);
        }
        {
            std::mt19937 slot_rng(static_cast<std::mt19937::result_type>(9000 + seed));
            std::uniform_int_distribution<int> per_end(60, 130);
            const Contour slot = region_geos::chord_slot(6.0, 1.0, per_end(slot_rng));
            const std::string what = "slot seed " + std::to_string(seed);
            OffsetBands b;
            offset_bands(slot, distances_per_edge(slot_rng, slot.points.size(), 1.0), true, &b);
            ASSERT_TRUE(b.bands.list) << what;
            expect_list_booleans_like_geos(geos, b.bands.list, b.inside.get(), AlsoUnited::OneAtATime, what);
        }
        const RegionList cells{regions_of(cells_and_corners(rng, 24, 8))};
        const RegionPtr from = box_round(cells.list, 0.5);
        expect_list_booleans_like_geos(geos, cells.list, from.get(), AlsoUnited::No,
                                       "cells seed " + std::to_string(seed));
    }
}

}  // namespace
