// The one-call region operations: on the shapes users draw (rectangles
// overlapping, nested, identical or apart, slots with their tabs, combs,
// shared edges, touching corners, a frame with a hole) their areas agree
// with GEOS, their results are those of the engine called directly, their
// inputs stay as they were, and calls on several threads at once, each at
// its own precision, answer as they do one at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/region/PathRegionBoolean.h"
#include "core/geometry/path/region/PathOffsetArrangement.h"
#include "core/geometry/path/region/PathRegionOffset.h"
#include "core/geometry/path/region/PathRegionOps.h"
#include "tests/core/geometry/path/RegionGeosHelpers.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

namespace {

using namespace region_geos;
using region_test::RegionList;
using region_test::RegionPtr;

Contour Ring(std::initializer_list<PathPoint> points, bool ccw = true)
{
    Contour c;
    c.points = points;
    c.bulges.assign(c.points.size(), 0.0);
    return ccw ? c : reversed(c);
}

Shape Rect(double x0, double y0, double x1, double y1)
{
    return Shape{Ring({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}), {}};
}

// A plate 40 x 20 with a slot 10 wide and 12 deep cut down from the top.
const Shape kSlotted{Ring({{0, 0}, {40, 0}, {40, 20}, {25, 20}, {25, 8}, {15, 8}, {15, 20}, {0, 20}}), {}};
// The tab that fills the slot and stands 6 above the plate.
const Shape kTab = Rect(15, 8, 25, 26);
// Four teeth 5 wide standing 15 up from a bar 5 high.
const Shape kComb{Ring({{0, 0},
                        {35, 0},
                        {35, 20},
                        {30, 20},
                        {30, 5},
                        {25, 5},
                        {25, 20},
                        {20, 20},
                        {20, 5},
                        {15, 5},
                        {15, 20},
                        {10, 20},
                        {10, 5},
                        {5, 5},
                        {5, 20},
                        {0, 20}}),
                  {}};
// A frame with a square hole, and a rounded end (a half disc) on its right.
const Shape kFrame{Ring({{0, 0}, {30, 0}, {30, 30}, {0, 30}}), {Ring({{10, 10}, {20, 10}, {20, 20}, {10, 20}}, false)}};
const Shape kRounded = [] {
    Shape s = Rect(20, 5, 40, 25);
    s.outer.bulges[1] = 1.0;  // the right side bulges out into a half disc
    return s;
}();

struct Pair {
    const char* name;
    Shape a, b;
};

const Pair kPairs[] = {
    {"overlapping rectangles", Rect(0, 0, 20, 10), Rect(10, 5, 30, 25)},
    {"rectangle across a rectangle", Rect(0, 4, 40, 8), Rect(18, -5, 22, 30)},
    {"slot and its tab", kSlotted, kTab},
    {"comb and a bar over its teeth", kComb, Rect(-2, 15, 37, 25)},
    {"comb and its own gaps", kComb, Rect(5, 5, 10, 20)},
    {"squares sharing a side", Rect(0, 0, 10, 10), Rect(10, 0, 20, 10)},
    {"squares sharing part of a side", Rect(0, 0, 10, 10), Rect(10, 4, 20, 14)},
    {"squares touching at a corner", Rect(0, 0, 10, 10), Rect(10, 10, 20, 20)},
    {"frame and a bar through its hole", kFrame, Rect(-5, 12, 35, 18)},
    {"frame and a rounded plate", kFrame, kRounded},
    {"rectangle inside a rectangle", Rect(0, 0, 20, 10), Rect(5, 2, 15, 8)},
    {"identical rectangles", Rect(0, 0, 20, 10), Rect(0, 0, 20, 10)},
    {"rectangles apart", Rect(0, 0, 20, 10), Rect(30, 0, 40, 10)},
    // Along part of the rectangle's right side from outside, and across its
    // top: the two differences share that part of the side and close round
    // the common corner piece, a hole of the symmetric difference.
    {"outline along a side and across the top", Rect(0, 0, 20, 10),
     Shape{Ring({{20, 2}, {30, 2}, {30, 14}, {15, 14}, {15, 8}, {20, 8}}), {}}},
};

const path_ops::BooleanOp kOps[] = {path_ops::BooleanOp::Union, path_ops::BooleanOp::Intersection,
                                    path_ops::BooleanOp::Difference, path_ops::BooleanOp::Xor};

const char* NameOf(path_ops::BooleanOp op)
{
    switch (op) {
    case path_ops::BooleanOp::Union: return "union";
    case path_ops::BooleanOp::Intersection: return "intersection";
    case path_ops::BooleanOp::Difference: return "difference";
    case path_ops::BooleanOp::Xor: return "xor";
    }
    return "?";
}

double AreaOf(const path_ops::Regions& regions)
{
    double a = 0.0;
    for (const path_ops::Region& r : regions)
        a += path_chains_total_area(r->chains);
    return a;
}

int EdgesOf(const PathRegion& r)
{
    int n = 0;
    for (PathNode* c = path_list_first(r.chains); c; c = c->next)
        n += static_cast<PathChain*>(c->data)->edges->count;
    return n;
}

GEOSGeometry* GeosOp(const Geos& geos, path_ops::BooleanOp op, const GEOSGeometry* a, const GEOSGeometry* b)
{
    switch (op) {
    case path_ops::BooleanOp::Union: return GEOSUnion_r(geos.ctx(), a, b);
    case path_ops::BooleanOp::Intersection: return GEOSIntersection_r(geos.ctx(), a, b);
    case path_ops::BooleanOp::Difference: return GEOSDifference_r(geos.ctx(), a, b);
    case path_ops::BooleanOp::Xor: return GEOSSymDifference_r(geos.ctx(), a, b);
    }
    return nullptr;
}

// The engine called directly on fresh regions, at the program's start-up
// precision.
PathList* Direct(path_ops::BooleanOp op, const Shape& sa, const Shape& sb)
{
    PathToleranceScope scope(1000.0, 1e-8);
    RegionPtr a{region_of(sa)};
    RegionPtr b{region_of(sb)};
    switch (op) {
    case path_ops::BooleanOp::Union: return path_regions_union(a.get(), b.get(), nullptr);
    case path_ops::BooleanOp::Intersection: return path_regions_intersect(a.get(), b.get(), nullptr);
    case path_ops::BooleanOp::Difference: return path_regions_subtract(a.get(), b.get(), nullptr);
    case path_ops::BooleanOp::Xor: return path_regions_xor(a.get(), b.get(), nullptr);
    }
    return nullptr;
}

// The symmetric difference as the two differences, each of its own
// operation: what it was made of before the engine had one.
PathList* TwoDifferences(const Shape& sa, const Shape& sb)
{
    PathToleranceScope scope(1000.0, 1e-8);
    RegionPtr a{region_of(sa)};
    RegionPtr b{region_of(sb)};
    PathList* out = path_regions_subtract(a.get(), b.get(), nullptr);
    RegionPtr a2{region_of(sa)};
    RegionPtr b2{region_of(sb)};
    return path_regions_subtract(b2.get(), a2.get(), out);
}

TEST(RegionOps, BooleansAgreeWithGeosAndWithTheEngine)
{
    Geos geos;
    for (const Pair& p : kPairs) {
        auto ga = geos.polygon(p.a);
        auto gb = geos.polygon(p.b);
        ASSERT_TRUE(geos.valid(ga.get()) && geos.valid(gb.get())) << p.name;
        for (const path_ops::BooleanOp op : kOps) {
            const std::string what = std::string(p.name) + ", " + NameOf(op);
            RegionPtr a{region_of(p.a)};
            RegionPtr b{region_of(p.b)};
            const double area_a = path_chains_total_area(a->chains);
            const int edges_a = EdgesOf(*a);
            const path_ops::Regions out = path_ops::boolean(op, *a, *b);
            auto ref = geos.wrap(GeosOp(geos, op, ga.get(), gb.get()));
            ASSERT_TRUE(ref) << what;
            // Arcs reach GEOS as 64 chords each.
            EXPECT_NEAR(AreaOf(out), geos.area(ref.get()), 1e-4 * geos.area(ga.get())) << what;
            // The symmetric difference falls into the polygons GEOS makes of
            // it: pieces meeting only at points stay apart, pieces sharing an
            // edge are one.
            if (op == path_ops::BooleanOp::Xor) {
                EXPECT_EQ(static_cast<int>(out.size()), geos.polygon_parts(ref.get())) << what;
            }
            const RegionList direct{Direct(op, p.a, p.b)};
            EXPECT_EQ(AreaOf(out), direct.area()) << what;
            EXPECT_EQ(static_cast<int32_t>(out.size()), direct.list->count) << what;
            if (op == path_ops::BooleanOp::Xor) {
                // The two differences cover what the symmetric difference
                // does; merged where they share an edge, their areas are
                // summed in another order.
                const RegionList parts{TwoDifferences(p.a, p.b)};
                EXPECT_NEAR(AreaOf(out), parts.area(), 1e-12 * parts.area()) << what;
            }
            // The inputs are read, not changed.
            EXPECT_EQ(path_chains_total_area(a->chains), area_a) << what;
            EXPECT_EQ(EdgesOf(*a), edges_a) << what;
        }
    }
}

// Each named one-call form is the general one with its operation.
TEST(RegionOps, NamedFormsAreTheirOperations)
{
    const Pair& p = kPairs[2];
    RegionPtr a{region_of(p.a)};
    RegionPtr b{region_of(p.b)};
    EXPECT_EQ(AreaOf(path_ops::unite(*a, *b)), AreaOf(path_ops::boolean(path_ops::BooleanOp::Union, *a, *b)));
    EXPECT_EQ(AreaOf(path_ops::intersect(*a, *b)),
              AreaOf(path_ops::boolean(path_ops::BooleanOp::Intersection, *a, *b)));
    EXPECT_EQ(AreaOf(path_ops::subtract(*a, *b)), AreaOf(path_ops::boolean(path_ops::BooleanOp::Difference, *a, *b)));
    EXPECT_EQ(AreaOf(path_ops::exclusive_or(*a, *b)), AreaOf(path_ops::boolean(path_ops::BooleanOp::Xor, *a, *b)));
}

TEST(RegionOps, OffsetsAgreeWithGeosAndWithTheEngine)
{
    Geos geos;
    const Shape shapes[] = {kSlotted, kComb, kFrame, kRounded, Rect(0, 0, 20, 10)};
    const path_ops::OffsetJoin joins[] = {path_ops::OffsetJoin::Round, path_ops::OffsetJoin::Sharp,
                                          path_ops::OffsetJoin::Bevel};
    for (std::size_t i = 0; i < std::size(shapes); ++i) {
        auto g = geos.polygon(shapes[i]);
        for (const double d : {1.5, 0.5, -0.5, -1.5}) {
            for (const path_ops::OffsetJoin join : joins) {
                const std::string what = "shape " + std::to_string(i) + ", distance " + std::to_string(d) + ", join " +
                                         std::to_string(static_cast<int>(join));
                RegionPtr r{region_of(shapes[i])};
                const path_ops::OffsetResult out = path_ops::offset(*r, d, path_ops::OffsetOptions{join, {}});
                EXPECT_EQ(out.status, PathOffsetStatus::Done) << what;
                // The engine directly, its round corners without options.
                PathToleranceScope scope(1000.0, 1e-8);
                RegionPtr fresh{region_of(shapes[i])};
                OffsetSpec spec{nullptr, join == path_ops::OffsetJoin::Sharp ? 1 : 2};
                const RegionList direct{
                    path_region_offset(fresh.get(), d, join == path_ops::OffsetJoin::Round ? nullptr : &spec, nullptr)};
                EXPECT_EQ(AreaOf(out.regions), direct.area()) << what;
                EXPECT_EQ(static_cast<int32_t>(out.regions.size()), direct.list->count) << what;
                if (join != path_ops::OffsetJoin::Round)
                    continue;
                // Round corners against GEOS's round buffer: inside a
                // concave corner a negative offset rounds too.
                auto ref = geos.wrap(GEOSBuffer_r(geos.ctx(), g.get(), d, 64));
                EXPECT_NEAR(AreaOf(out.regions), geos.area(ref.get()), 2e-4 * geos.area(g.get())) << what;
            }
        }
    }
}

// Every edge's start, region by region and chain by chain, with the counts
// between: equal lists are the same regions vertex for vertex.
std::vector<double> VerticesOf(const path_ops::Regions& regions)
{
    std::vector<double> out;
    for (const path_ops::Region& r : regions) {
        out.push_back(static_cast<double>(r->chains->count));
        for (PathNode* c = path_list_first(r->chains); c; c = c->next) {
            const auto* chain = static_cast<const PathChain*>(c->data);
            out.push_back(static_cast<double>(chain->edges->count));
            for (PathNode* e = path_list_first(chain->edges); e; e = e->next) {
                const PathPoint p = region_test::start_of(static_cast<const PathEdge*>(e->data));
                out.push_back(p.x);
                out.push_back(p.y);
            }
        }
    }
    return out;
}

// Regions the caller gives away are worked on as they are: the results are
// those of the calls on kept regions vertex for vertex, the regions given
// are taken, and a missing one gives nothing.
TEST(RegionOps, InputsGivenAwayGiveWhatKeptOnesGive)
{
    for (const Pair& p : kPairs) {
        for (const path_ops::BooleanOp op : kOps) {
            const std::string what = std::string(p.name) + ", " + NameOf(op);
            RegionPtr a{region_of(p.a)};
            RegionPtr b{region_of(p.b)};
            const path_ops::Regions kept = path_ops::boolean(op, *a, *b);
            path_ops::Region ga{region_of(p.a)};
            path_ops::Region gb{region_of(p.b)};
            const path_ops::Regions given = path_ops::boolean(op, std::move(ga), std::move(gb));
            EXPECT_FALSE(ga) << what;
            EXPECT_FALSE(gb) << what;
            EXPECT_EQ(VerticesOf(given), VerticesOf(kept)) << what;
        }
    }
    const path_ops::OffsetJoin joins[] = {path_ops::OffsetJoin::Round, path_ops::OffsetJoin::Sharp,
                                          path_ops::OffsetJoin::Bevel};
    for (const Shape& shape : {kSlotted, kFrame, kRounded}) {
        for (const double d : {1.5, -0.5}) {
            for (const path_ops::OffsetJoin join : joins) {
                const std::string what =
                    "distance " + std::to_string(d) + ", join " + std::to_string(static_cast<int>(join));
                RegionPtr r{region_of(shape)};
                const path_ops::OffsetOptions options{join, {}};
                const path_ops::OffsetResult kept = path_ops::offset(*r, d, options);
                path_ops::Region g{region_of(shape)};
                const path_ops::OffsetResult given = path_ops::offset(std::move(g), d, options);
                EXPECT_FALSE(g) << what;
                EXPECT_EQ(given.status, kept.status) << what;
                EXPECT_EQ(VerticesOf(given.regions), VerticesOf(kept.regions)) << what;
            }
        }
    }
    // The named forms on regions given away are the Booleans of their kind.
    using Given = path_ops::Regions (*)(path_ops::Region&&, path_ops::Region&&, const path_ops::Tolerances&);
    struct Named {
        path_ops::BooleanOp op;
        Given form;
    };
    const Named named[] = {
        {path_ops::BooleanOp::Union, path_ops::unite},
        {path_ops::BooleanOp::Intersection, path_ops::intersect},
        {path_ops::BooleanOp::Difference, path_ops::subtract},
        {path_ops::BooleanOp::Xor, path_ops::exclusive_or},
    };
    for (const Pair& p : kPairs) {
        for (const auto& [op, form] : named) {
            const std::string what = std::string(p.name) + ", named " + NameOf(op);
            RegionPtr a{region_of(p.a)};
            RegionPtr b{region_of(p.b)};
            const path_ops::Regions kept = path_ops::boolean(op, *a, *b);
            path_ops::Region ga{region_of(p.a)};
            path_ops::Region gb{region_of(p.b)};
            const path_ops::Regions given = form(std::move(ga), std::move(gb), path_ops::Tolerances{});
            EXPECT_FALSE(ga) << what;
            EXPECT_FALSE(gb) << what;
            EXPECT_EQ(VerticesOf(given), VerticesOf(kept)) << what;
        }
    }
    path_ops::Region one{region_of(kTab)};
    EXPECT_TRUE(path_ops::boolean(path_ops::BooleanOp::Union, path_ops::Region{}, std::move(one)).empty());
    EXPECT_FALSE(one);
    EXPECT_EQ(path_ops::offset(path_ops::Region{}, 1.0).status, PathOffsetStatus::Failed);
}

// A smooth lobed outline of many vertices.
Shape Lobed(int n)
{
    Shape s;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * path_test::kPi * i / n;
        const double rho = 40.0 + 3.0 * std::sin(7.0 * a);
        s.outer.points.push_back(PathPoint{rho * std::cos(a), rho * std::sin(a)});
    }
    s.outer.bulges.assign(s.outer.points.size(), 0.0);
    return s;
}

// Region by region and chain by chain, with the counts between: the count
// of each chain's entries (`count(chain)`), then each edge's entries
// (`put(edge, out)`).
template <typename Count, typename Put>
std::vector<double> ReadRegions(const PathList* regions, Count&& count, Put&& put)
{
    std::vector<double> out;
    for (PathNode* r = path_list_first(regions); r; r = r->next) {
        const auto* region = static_cast<const PathRegion*>(r->data);
        out.push_back(static_cast<double>(region->chains->count));
        for (PathNode* c = path_list_first(region->chains); c; c = c->next) {
            const auto* chain = static_cast<const PathChain*>(c->data);
            out.push_back(static_cast<double>(count(chain)));
            for (PathNode* e = path_list_first(chain->edges); e; e = e->next)
                put(static_cast<const PathEdge*>(e->data), &out);
        }
    }
    return out;
}

// Every edge's start and end, and the caller's word of its path.
std::vector<double> EdgesAndTagsOf(const PathList* regions)
{
    return ReadRegions(
        regions, [](const PathChain* chain) { return chain->edges->count; },
        [](const PathEdge* edge, std::vector<double>* out) {
            const PathPoint p = region_test::start_of(edge);
            const PathPoint q = region_test::end_of(edge);
            out->insert(out->end(), {p.x, p.y, q.x, q.y, static_cast<double>(edge->path->tag)});
        });
}

// Every segment of the results as the segment readers show it (kind,
// direction, start, middle and end) with the caller's word of its edge:
// what a result says, whether its edges are lines and arcs or polyline runs.
std::vector<double> SegmentsOf(const PathList* regions, bool with_words = true)
{
    return ReadRegions(
        regions, [](const PathChain* chain) { return region_test::segment_count(chain); },
        [&](const PathEdge* edge, std::vector<double>* out) {
            path_edge_for_each_segment(edge, [&](const PathObj& segment, int32_t direction) {
                PathPoint a{}, m{}, b{};
                PathParam mid{};
                EXPECT_TRUE(path_start_point(&segment, &a) && path_end_point(&segment, &b) &&
                            path_mid_param(&segment, &mid) && path_point_at_param(&segment, mid, &m));
                out->insert(out->end(), {static_cast<double>(segment.kind), static_cast<double>(direction), a.x, a.y,
                                         m.x, m.y, b.x, b.y});
                if (with_words)
                    out->push_back(static_cast<double>(edge->path->tag));
            });
        });
}

// A region of the shape whose edges carry their place as the caller's word,
// from `first` on.
PathRegion* TaggedRegionOf(const Shape& shape, uint32_t first)
{
    PathRegion* r = region_of(shape);
    for (PathNode* c = path_list_first(r->chains); c; c = c->next) {
        for (PathNode* e = path_list_first(static_cast<PathChain*>(c->data)->edges); e; e = e->next)
            static_cast<PathEdge*>(e->data)->path->tag = first++;
    }
    return r;
}

// Operands given away to the engine lend it the paths of their whole edges
// instead of copies: the results are those of kept operands edge for edge
// and word for word, with the first operand given or both, on the pairs
// above and on two finely sampled rings crossing, whose whole edges come in
// long stretches. What is left of the operands given is freed as usual. A
// region given as both operands is read as kept.
TEST(RegionOps, EngineOperandsGivenAwayGiveWhatKeptOnesGive)
{
    std::vector<Pair> pairs(std::begin(kPairs), std::end(kPairs));
    Shape moved = Lobed(2000);
    for (PathPoint& p : moved.outer.points)
        p = PathPoint{p.x + 11.0, p.y + 4.0};
    pairs.push_back(Pair{"lobed rings crossing", Lobed(2000), moved});
    const PathBooleanOp ops[] = {PathBooleanOp::Union, PathBooleanOp::Intersection, PathBooleanOp::Difference,
                                 PathBooleanOp::Xor};
    const char* names[] = {"union", "intersection", "difference", "xor"};
    PathToleranceScope scope(1000.0, 1e-8);
    for (const Pair& p : pairs) {
        for (std::size_t k = 0; k < std::size(ops); ++k) {
            RegionPtr a{TaggedRegionOf(p.a, 1)};
            RegionPtr b{TaggedRegionOf(p.b, 100000)};
            const RegionList kept{path_regions_boolean(ops[k], a.get(), b.get(), PathGiven::None, nullptr)};
            const std::vector<double> expected = EdgesAndTagsOf(kept.list);
            for (const PathGiven given : {PathGiven::First, PathGiven::Both}) {
                const std::string what = std::string(p.name) + ", " + names[k] +
                                         (given == PathGiven::Both ? ", both given" : ", first given");
                RegionPtr ga{TaggedRegionOf(p.a, 1)};
                RegionPtr gb{TaggedRegionOf(p.b, 100000)};
                const RegionList out{path_regions_boolean(ops[k], ga.get(), gb.get(), given, nullptr)};
                EXPECT_EQ(EdgesAndTagsOf(out.list), expected) << what;
                // What is given away is freed before the result is built;
                // what is kept stays whole.
                EXPECT_EQ(ga->chains, nullptr) << what;
                if (given == PathGiven::Both)
                    EXPECT_EQ(gb->chains, nullptr) << what;
                else
                    EXPECT_NE(gb->chains, nullptr) << what;
            }
            EXPECT_NE(a->chains, nullptr) << p.name;
            EXPECT_NE(b->chains, nullptr) << p.name;
            // One region as both operands.
            RegionPtr one{TaggedRegionOf(p.a, 1)};
            RegionPtr same{TaggedRegionOf(p.a, 1)};
            const RegionList self_kept{path_regions_boolean(ops[k], one.get(), one.get(), PathGiven::None, nullptr)};
            const RegionList self_given{path_regions_boolean(ops[k], same.get(), same.get(), PathGiven::Both, nullptr)};
            EXPECT_EQ(EdgesAndTagsOf(self_given.list), EdgesAndTagsOf(self_kept.list))
                << p.name << ", " << names[k] << " with itself";
            EXPECT_NE(same->chains, nullptr) << p.name << ", " << names[k] << " with itself";
        }
    }
}

// The shape with each outline as one polyline edge (a run), its word `tag`.
PathRegion* RunRegionOf(const Shape& shape, uint32_t tag)
{
    PathRegion* r = run_region_of(shape);
    for (PathNode* c = path_list_first(r->chains); c; c = c->next)
        static_cast<PathEdge*>(static_cast<PathChain*>(c->data)->edges->head->data)->path->tag = tag++;
    return r;
}

int32_t SegmentsOfAll(const PathList* regions)
{
    int32_t n = 0;
    for (PathNode* r = path_list_first(regions); r; r = r->next)
        for (PathNode* c = path_list_first(static_cast<const PathRegion*>(r->data)->chains); c; c = c->next)
            n += region_test::segment_count(static_cast<const PathChain*>(c->data));
    return n;
}

int32_t EdgesOfAll(const PathList* regions)
{
    int32_t n = 0;
    for (PathNode* r = path_list_first(regions); r; r = r->next)
        n += EdgesOf(*static_cast<const PathRegion*>(r->data));
    return n;
}

// Outlines held as one polyline edge each: the Booleans keep the pieces of
// the runs whole through the chaining and give, segment for segment and word
// for word, what they give when those pieces are exploded first, on the
// pairs above (arcs among them) and on finely sampled rings with holes,
// whose results then hold runs; the areas agree with GEOS.
TEST(RegionOps, BooleansOnRunsGiveWhatTheirExplodedPiecesGive)
{
    std::vector<Pair> pairs(std::begin(kPairs), std::end(kPairs));
    const auto moved = [](Shape s, double dx, double dy) {
        for (Contour* c : {&s.outer}) {
            for (PathPoint& p : c->points)
                p = PathPoint{p.x + dx, p.y + dy};
        }
        for (Contour& h : s.holes) {
            for (PathPoint& p : h.points)
                p = PathPoint{p.x + dx, p.y + dy};
        }
        return s;
    };
    const auto with_holes = [](Shape s) {
        // Four small lobed holes, clockwise.
        for (int k = 0; k < 4; ++k) {
            Contour h = Lobed(500).outer;
            const double a = path_test::kPi / 2.0 * k + 0.4;
            for (PathPoint& p : h.points)
                p = PathPoint{0.12 * p.x + 22.0 * std::cos(a), 0.12 * p.y + 22.0 * std::sin(a)};
            s.holes.push_back(reversed(h));
        }
        return s;
    };
    pairs.push_back(Pair{"lobed rings crossing", Lobed(4000), moved(Lobed(4000), 11.0, 4.0)});
    pairs.push_back(
        Pair{"lobed rings with holes crossing", with_holes(Lobed(4000)), moved(with_holes(Lobed(3000)), 9.0, -5.0)});
    Geos geos;
    PathToleranceScope scope(1000.0, 1e-8);
    const PathBooleanOp ops[] = {PathBooleanOp::Union, PathBooleanOp::Intersection, PathBooleanOp::Difference,
                                 PathBooleanOp::Xor};
    for (const Pair& p : pairs) {
        auto ga = geos.polygon(p.a);
        auto gb = geos.polygon(p.b);
        for (const PathBooleanOp op : ops) {
            const std::string what = std::string(p.name) + ", " + NameOf(op);
            RegionPtr a{RunRegionOf(p.a, 1)};
            RegionPtr b{RunRegionOf(p.b, 100)};
            const RegionList runs{path_regions_boolean(op, a.get(), b.get(), PathGiven::None, nullptr)};
            RegionList exploded{nullptr};
            {
                PathBoolExplodeRunsScope explode;
                RegionPtr ea{RunRegionOf(p.a, 1)};
                RegionPtr eb{RunRegionOf(p.b, 100)};
                exploded.list = path_regions_boolean(op, ea.get(), eb.get(), PathGiven::Both, nullptr);
            }
            EXPECT_EQ(SegmentsOf(runs.list), SegmentsOf(exploded.list)) << what;
            if (p.a.outer.points.size() > 1000) {
                // The pieces of the runs are not exploded.
                EXPECT_LT(4 * EdgesOfAll(runs.list), SegmentsOfAll(runs.list)) << what;
            }
            auto ref = geos.wrap(GeosOp(geos, op, ga.get(), gb.get()));
            ASSERT_TRUE(ref) << what;
            EXPECT_NEAR(runs.area(), geos.area(ref.get()), 1e-4 * geos.area(ga.get())) << what;
        }
    }
}

// Offsets of outlines held as one polyline edge each: the offset reads the
// runs as the line and arc edges they hold, so it answers what the same
// outlines as line and arc edges give, segment for segment, with every
// corner join; results of Booleans on runs, which hold runs, offset alike.
TEST(RegionOps, OffsetsOfRunsGiveWhatTheirEdgesGive)
{
    std::vector<Shape> shapes;
    for (const Pair& p : kPairs)
        shapes.insert(shapes.end(), {p.a, p.b});
    shapes.push_back(Lobed(4000));
    PathToleranceScope scope(1000.0, 1e-8);
    for (std::size_t k = 0; k < shapes.size(); ++k) {
        for (const double d : {1.5, -0.75}) {
            for (const path_ops::OffsetJoin join : {path_ops::OffsetJoin::Round, path_ops::OffsetJoin::Sharp}) {
                const std::string what = "shape " + std::to_string(k) + ", distance " + std::to_string(d);
                RegionPtr runs{RunRegionOf(shapes[k], 1)};
                RegionPtr edges{region_of(shapes[k])};
                const path_ops::OffsetOptions options{join, path_ops::Tolerances{}};
                path_ops::OffsetResult a = path_ops::offset(*runs, d, options);
                path_ops::OffsetResult b = path_ops::offset(*edges, d, options);
                EXPECT_EQ(a.status, b.status) << what;
                const RegionList la{path_ops::to_list(std::move(a.regions))};
                const RegionList lb{path_ops::to_list(std::move(b.regions))};
                // The words differ (a run carries one for its whole outline).
                EXPECT_EQ(SegmentsOf(la.list, false), SegmentsOf(lb.list, false)) << what;
            }
        }
    }
    // A union of two rings held as runs holds runs; its offset is the offset
    // of the same union with its runs exploded.
    Shape moved = Lobed(4000);
    for (PathPoint& p : moved.outer.points)
        p = PathPoint{p.x + 11.0, p.y + 4.0};
    RegionPtr a{RunRegionOf(Lobed(4000), 1)};
    RegionPtr b{RunRegionOf(moved, 100)};
    const RegionList united{path_regions_boolean(PathBooleanOp::Union, a.get(), b.get(), PathGiven::None, nullptr)};
    ASSERT_EQ(united.count(), 1);
    RegionPtr exploded{path_region_copy(united.at(0))};
    for (PathNode* c = path_list_first(exploded->chains); c; c = c->next)
        ASSERT_TRUE(path_chain_explode_runs(static_cast<PathChain*>(c->data)));
    path_ops::OffsetResult ra = path_ops::offset(*united.at(0), 2.0);
    path_ops::OffsetResult rb = path_ops::offset(*exploded, 2.0);
    EXPECT_EQ(ra.status, PathOffsetStatus::Done);
    EXPECT_EQ(rb.status, PathOffsetStatus::Done);
    const RegionList la{path_ops::to_list(std::move(ra.regions))};
    const RegionList lb{path_ops::to_list(std::move(rb.regions))};
    EXPECT_EQ(SegmentsOf(la.list), SegmentsOf(lb.list));
}

// A comb of straight teeth whose tops are finely sampled, held as one run:
// concave corners at every tooth's foot, inward offsets that part the teeth.
Shape FineComb(int teeth, int samples)
{
    Shape s;
    const double pitch = 2.0;
    const double width = 1.2;
    std::vector<PathPoint>& pts = s.outer.points;
    pts.push_back(PathPoint{0.0, 0.0});
    pts.push_back(PathPoint{pitch * teeth, 0.0});
    for (int t = teeth - 1; t >= 0; --t) {
        const double x0 = pitch * t;
        pts.push_back(PathPoint{x0 + width, 2.0});
        for (int k = 0; k <= samples; ++k) {
            const double x = x0 + width - width * k / samples;
            pts.push_back(PathPoint{x, 6.0 + 0.3 * std::sin(3.0 * x)});
        }
        pts.push_back(PathPoint{x0, 2.0});
    }
    s.outer.bulges.assign(pts.size(), 0.0);
    return s;
}

// Outlines of straight edges held as runs keep them whole through the
// offsets that the winding decides (round corners, one distance): the
// results are those of the same outlines with their runs exploded first,
// segment for segment and word for word, with the same outcome, and the
// input still holds runs. Lobed rings, with small holes, and fine combs
// offset both ways, some far enough to part teeth or close holes.
TEST(RegionOps, OffsetsKeepingRunsWholeGiveWhatExplodedRunsGive)
{
    std::vector<Shape> shapes{Lobed(4000), FineComb(12, 40)};
    Shape holed = Lobed(4000);
    for (int h = 0; h < 3; ++h) {
        Contour hole;
        for (int i = 0; i < 300; ++i) {
            const double a = 2.0 * path_test::kPi * i / 300;
            hole.points.push_back(PathPoint{-15.0 + 15.0 * h + 4.0 * std::cos(a), 2.0 + 3.0 * std::sin(a)});
        }
        hole.bulges.assign(hole.points.size(), 0.0);
        holed.holes.push_back(reversed(hole));
    }
    shapes.push_back(holed);
    int kept = 0;
    for (std::size_t k = 0; k < shapes.size(); ++k) {
        for (const double d : {0.5, -0.5, 2.5, -2.5, 6.0}) {
            const std::string what = "shape " + std::to_string(k) + ", distance " + std::to_string(d);
            RegionPtr runs{RunRegionOf(shapes[k], 1)};
            RegionPtr exploded{path_region_copy(runs.get())};
            for (PathNode* c = path_list_first(exploded->chains); c; c = c->next)
                ASSERT_TRUE(path_chain_explode_runs(static_cast<PathChain*>(c->data)));
            PathOffsetStatus sa = PathOffsetStatus::Failed;
            PathOffsetStatus sb = PathOffsetStatus::Failed;
            const RegionList la{path_region_offset(runs.get(), d, nullptr, nullptr, &sa)};
            const RegionList lb{path_region_offset(exploded.get(), d, nullptr, nullptr, &sb)};
            EXPECT_EQ(sa, sb) << what;
            EXPECT_EQ(SegmentsOf(la.list), SegmentsOf(lb.list)) << what;
            kept += EdgesOf(*runs) < EdgesOf(*exploded) ? 1 : 0;
        }
    }
    // Every one is decided by the winding count on the runs in place.
    EXPECT_EQ(kept, 15);
}

// A lobed outline with rounded teeth of n vertices: each tooth's bends are
// tighter than a few units, and finely sampled.
Shape Toothed(int n)
{
    Shape s;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * path_test::kPi * i / n;
        const double rho = 12.0 + 1.5 * std::sin(5.0 * a) + 2.5 * std::tanh(3.0 * std::sin(8.0 * a));
        s.outer.points.push_back(PathPoint{rho * std::cos(a), rho * std::sin(a)});
    }
    s.outer.bulges.assign(s.outer.points.size(), 0.0);
    return s;
}

// Where a finely sampled outline bends tighter than the distance, the
// winding count drops the offset's tails there before it cuts the rest: the
// result is the one the count over every piece gives, edge for edge and
// word for word, and it closes without that count to fall back on. The
// tails of a tooth's other side cross the bands the dropped ones leave
// uncounted, where the count alone would keep them: they ended open on the
// dropped tails, and the offset took a second count over every piece.
TEST(RegionOps, OffsetsDroppingSwallowedPiecesGiveTheCountOverEveryPiece)
{
    PathToleranceScope scope(1000.0, 1e-8);
    // The pieces' counts are what is asked: the one pass, which takes most
    // of these outlines, stays out.
    PathOffsetArrangementOffScope pieces_only;
    struct Case {
        const char* name;
        Shape shape;
        std::vector<double> distances;
    };
    const std::vector<Case> cases{
        {"toothed, 4,000 vertices", Toothed(4000), {3.0, 2.0, 1.0, -0.6}},
        {"toothed, 16,000 vertices", Toothed(16000), {3.0, 2.5}},
        {"fine comb", FineComb(12, 40), {-0.5, -0.3, 0.8}},
    };
    int32_t dropping = 0;
    int32_t offsets = 0;
    for (const Case& c : cases) {
        for (const double d : c.distances) {
            const std::string what = std::string(c.name) + ", distance " + std::to_string(d);
            for (const bool as_runs : {true, false}) {
                ++offsets;
                RegionPtr dropped_from{as_runs ? RunRegionOf(c.shape, 1) : region_of(c.shape)};
                RegionPtr counted_from{as_runs ? RunRegionOf(c.shape, 1) : region_of(c.shape)};
                PathOffsetStatus sd = PathOffsetStatus::Failed;
                PathOffsetStatus sc = PathOffsetStatus::Failed;
                std::optional<RegionList> dropped;
                {
                    PathOffsetSwallowedScope only_dropped(PathSwallowedPieces::Dropped);
                    dropped.emplace(path_region_offset(dropped_from.get(), d, nullptr, nullptr, &sd));
                    dropping += only_dropped.counts_dropping() > 0 ? 1 : 0;
                }
                PathOffsetSwallowedScope every_piece(PathSwallowedPieces::Counted);
                const RegionList counted{path_region_offset(counted_from.get(), d, nullptr, nullptr, &sc)};
                EXPECT_EQ(every_piece.counts_dropping(), 0) << what;
                EXPECT_EQ(sd, PathOffsetStatus::Done) << what << (as_runs ? ", runs" : ", edges");
                EXPECT_EQ(sc, PathOffsetStatus::Done) << what << (as_runs ? ", runs" : ", edges");
                EXPECT_EQ(SegmentsOf(dropped->list), SegmentsOf(counted.list))
                    << what << (as_runs ? ", runs" : ", edges");
            }
        }
    }
    // Every one dropped pieces.
    EXPECT_EQ(dropping, offsets);
}

// Offsets and Booleans on four threads at once, each at its own base
// tolerance, give what each gives alone; the process-wide tolerances are
// left as they were.
TEST(RegionOps, ThreadsAtTheirOwnPrecisionAnswerAsAlone)
{
    PathToleranceScope keep(1000.0, 1e-8);
    const PathTolerances before = g_path_tol;
    const Shape lobed = Lobed(4000);
    const double bases[] = {1e-6, 1e-7, 1e-8, 1e-9};
    struct Answer {
        double offset_out = 0.0, offset_in = 0.0, unite = 0.0, subtract = 0.0;
        bool operator==(const Answer&) const = default;
    };
    auto work = [&](double base) {
        RegionPtr r{region_of(lobed)};
        RegionPtr s{region_of(kFrame)};
        const path_ops::Tolerances t{10.0, base};
        Answer a;
        a.offset_out =
            AreaOf(path_ops::offset(*r, 2.0, path_ops::OffsetOptions{path_ops::OffsetJoin::Round, t}).regions);
        a.offset_in =
            AreaOf(path_ops::offset(*r, -2.0, path_ops::OffsetOptions{path_ops::OffsetJoin::Round, t}).regions);
        a.unite = AreaOf(path_ops::unite(*r, *s, t));
        a.subtract = AreaOf(path_ops::subtract(*r, *s, t));
        return a;
    };
    std::vector<Answer> alone;
    for (const double base : bases)
        alone.push_back(work(base));
    std::vector<Answer> together(std::size(bases));
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < std::size(bases); ++i)
        threads.emplace_back([&, i] { together[i] = work(bases[i]); });
    for (std::thread& t : threads)
        t.join();
    for (std::size_t i = 0; i < std::size(bases); ++i) {
        EXPECT_TRUE(together[i] == alone[i]) << "base " << bases[i];
        EXPECT_GT(alone[i].offset_out, alone[i].offset_in) << "base " << bases[i];
    }
    EXPECT_EQ(g_path_tol.base, before.base);
    EXPECT_EQ(g_path_tol.point, before.point);
    EXPECT_EQ(g_path_tol.fine, before.fine);
}

}  // namespace
