// Fingerprint of the region engine: every output coordinate of the Booleans and
// offsets of long contours and of a few thousand seeded random cases, hashed.
// Reshaping the library must leave every hash as it is; a change that mends a
// result on purpose records the new hash with the reason beside it.
//
// Every hash was recorded again when two edges that already meet came to keep
// their joint: the point two lines share had been moved onto the chord of
// their far ends wherever they lie nearly in line, and joints with arcs
// rebuilt by their rounding, at each making of the joints.
//
// The hashes of the offsets of the benchmark outlines and of the random
// offsets were recorded again when closed chains of straight edges at one
// distance came to be offset in one pass over their raw offset: the same
// outlines, each vertex within the point tolerance of the distance, their
// lines and arcs cut at crossings found on values instead of on records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/region/PathRegionBoolean.h"
#include "core/geometry/path/region/PathRegionOffset.h"
#include "tests/core/geometry/path/PathTestHelpers.h"
#include "tests/core/geometry/path/RegionGeosHelpers.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

namespace {

using namespace region_geos;
using path_test::kPi;
using path_test::PathFixture;
using region_test::RegionList;
using region_test::RegionPtr;

// FNV-1a over the exact bits of what the engine returned.
class Fingerprint {
public:
    void add_bytes(const void* data, std::size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash_ ^= p[i];
            hash_ *= 0x100000001b3ULL;
        }
    }
    void add(int64_t v) { add_bytes(&v, sizeof v); }
    void add(double v)
    {
        if (v == 0.0)
            v = 0.0;  // -0 and +0 are one coordinate
        add_bytes(&v, sizeof v);
    }
    void add(const PathPoint& p)
    {
        add(p.x);
        add(p.y);
    }
    // Regions, chains and edge segments in order: kind, direction, start,
    // middle and end of each segment. Edges are read segment by segment, so
    // that a polyline edge hashes as the line and arc edges it stands for.
    void add_regions(const PathList* regions)
    {
        add(static_cast<int64_t>(regions ? regions->count : -1));
        if (!regions)
            return;
        for (PathNode* rn = path_list_first(regions); rn; rn = path_node_next(rn)) {
            const auto* region = static_cast<const PathRegion*>(path_node_data(rn));
            add(static_cast<int64_t>(region->chains ? region->chains->count : -1));
            if (!region->chains)
                continue;
            for (PathNode* cn = path_list_first(region->chains); cn; cn = path_node_next(cn))
                add_chain(static_cast<const PathChain*>(path_node_data(cn)));
        }
    }
    std::string hex() const
    {
        char buf[24];
        std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash_));
        return buf;
    }

private:
    // An edge without a path is one entry: its direction and kind -1.
    static int64_t entries(const PathEdge* edge) { return edge->path ? path_edge_segment_count(edge) : 1; }
    void add_chain(const PathChain* chain)
    {
        add(static_cast<int64_t>(chain->closed));
        if (!chain->edges) {
            add(int64_t{-1});
            return;
        }
        int64_t count = 0;
        for (PathNode* en = path_list_first(chain->edges); en; en = path_node_next(en))
            count += entries(static_cast<const PathEdge*>(path_node_data(en)));
        add(count);
        for (PathNode* en = path_list_first(chain->edges); en; en = path_node_next(en)) {
            const auto* edge = static_cast<const PathEdge*>(path_node_data(en));
            if (!edge->path) {
                add(static_cast<int64_t>(edge->direction));
                add(int64_t{-1});
                continue;
            }
            path_edge_for_each_segment(edge, [this](const PathObj& segment, int32_t direction) {
                add(static_cast<int64_t>(direction));
                add(static_cast<int64_t>(segment.kind));
                PathPoint p{0.0, 0.0};
                PathParam mid{};
                if (path_start_point(&segment, &p))
                    add(p);
                if (path_mid_param(&segment, &mid) && path_point_at_param(&segment, mid, &p))
                    add(p);
                if (path_end_point(&segment, &p))
                    add(p);
            });
        }
    }

    uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// The long contours of the region benchmark: 20,000 segments each.
constexpr int kSegments = 20000;

Contour wavy(const PathPoint& centre, double phase, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-0.05, 0.05);
    Contour c;
    for (int i = 0; i < kSegments; ++i) {
        const double a = 2.0 * kPi * i / kSegments;
        const double r = 100.0 + 4.0 * std::sin(150.0 * a + phase) + jitter(rng);
        c.points.push_back(PathPoint{centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
        c.bulges.push_back(0.0);
    }
    return c;
}

Contour rippled()
{
    Contour c;
    for (int i = 0; i < kSegments; ++i) {
        const double a = 2.0 * kPi * i / kSegments;
        const double r = 100.0 + 0.3 * std::sin(kSegments / 4.0 * a);
        c.points.push_back(PathPoint{r * std::cos(a), r * std::sin(a)});
        c.bulges.push_back(0.0);
    }
    return c;
}

Shape shape_of(Contour c)
{
    Shape s;
    s.outer = std::move(c);
    return s;
}

using BooleanOp = PathList* (*)(PathRegion*, PathRegion*, PathList*);
constexpr BooleanOp kBooleans[] = {path_regions_union, path_regions_intersect, path_regions_subtract};

Shape random_shape(std::mt19937& rng, int family, const PathPoint& centre)
{
    std::uniform_int_distribution<int> count(4, 14);
    Shape s;
    switch (family % 3) {
    case 0: s.outer = star(rng, centre, 0.5, 1.0, count(rng), 0.0); break;
    case 1:
        s.outer = star(rng, centre, 0.7, 1.0, count(rng), 0.0);
        s.holes.push_back(reversed(star(rng, centre, 0.15, 0.5, count(rng), 0.0)));
        break;
    default: s.outer = star(rng, centre, 0.6, 1.0, count(rng), 0.3); break;
    }
    return s;
}

class RegionFingerprintTest : public PathFixture {
protected:
    static void expect_hash(const Fingerprint& f, const char* expected, const char* what)
    {
        EXPECT_EQ(f.hex(), expected) << what;
    }
};

// The reading the hashes rest on: a region whose boundaries are polyline
// edges hashes as the same region with one line or arc edge per segment,
// whichever way the edges run.
TEST_F(RegionFingerprintTest, PolylineEdgesHashAsTheirSegments)
{
    const std::vector<PathVertex> outer = {{0, 0, 0},    {4, 0, 0.4}, {4, 3, 0}, {2, 3.5, -0.3},
                                           {0, 3, 0.05}, {0, 1, 0},   {0, 0, 0}};
    const std::vector<PathVertex> hole = {{1, 1, 0}, {1, 2, -0.5}, {2, 2, 0}, {2, 1, 0}, {1, 1, 0}};
    // Each loop as one polyline edge and as its exploded pieces; the hole is
    // read backward.
    const auto region = [&](bool exploded) {
        PathList* chains = path_list_new();
        for (const auto& [vertices, direction] : {std::pair{outer, 1}, std::pair{hole, -1}}) {
            PathObjPtr poly(path_test::multi_block_polyline({vertices}));
            path_update_box(poly.get());
            std::vector<region_test::Piece> pieces;
            if (exploded) {
                PathList* list = path_poly_explode(poly.get(), nullptr);
                for (PathNode* n = path_list_first(list); n; n = n->next)
                    pieces.push_back(region_test::Piece{static_cast<PathObj*>(n->data), direction});
                path_list_delete(list);
                if (direction < 0)
                    std::reverse(pieces.begin(), pieces.end());
            } else {
                pieces.push_back(region_test::Piece{poly.release(), direction});
            }
            path_list_append(chains, region_test::chain_of(pieces).release());
        }
        RegionList list{path_list_new()};
        list.add(path_region_new(chains));
        Fingerprint f;
        f.add_regions(list.list);
        return f.hex();
    };
    EXPECT_EQ(region(false), region(true));
}

TEST_F(RegionFingerprintTest, LongContourBooleans)
{
    const Shape a = shape_of(wavy(PathPoint{0.0, 0.0}, 0.0, 1));
    const Shape b = shape_of(wavy(PathPoint{37.0, 11.0}, 1.3, 2));
    Fingerprint f;
    for (BooleanOp op : kBooleans) {
        RegionPtr ra{region_of(a)};
        RegionPtr rb{region_of(b)};
        RegionList out{op(ra.get(), rb.get(), nullptr)};
        f.add_regions(out.list);
    }
    expect_hash(f, "355d1644df33f267", "union, intersection and difference of two wavy contours");
}

TEST_F(RegionFingerprintTest, LongContourOffsets)
{
    const Shape a = shape_of(wavy(PathPoint{0.0, 0.0}, 0.0, 1));
    const Shape r = shape_of(rippled());
    Fingerprint wavy_f;
    Fingerprint ripple_f;
    for (double d : {1.0, -1.0}) {
        RegionPtr ra{region_of(a)};
        RegionList oa{path_region_offset(ra.get(), d, nullptr, nullptr)};
        wavy_f.add_regions(oa.list);
        RegionPtr rr{region_of(r)};
        RegionList orr{path_region_offset(rr.get(), d, nullptr, nullptr)};
        ripple_f.add_regions(orr.list);
    }
    expect_hash(wavy_f, "3c26e06099574522", "offsets +1 and -1 of a wavy contour");
    expect_hash(ripple_f, "689e52e9508b5e7e", "offsets +1 and -1 of a rippled contour");
}

// The outlines of the region benchmarks: a lobed ring with or without 25
// lobed holes, a toothed ring round a hole, and a toothed outline with 25
// holes, of n vertices.
Contour wave_ring(const PathPoint& centre, double r, double lobe, int lobes, double tooth, int teeth, int n, bool ccw,
                  double phase, double tooth_phase)
{
    Contour c;
    for (int i = 0; i < n; ++i) {
        const double a = (ccw ? 1.0 : -1.0) * 2.0 * kPi * i / n + tooth_phase;
        const double rho = r + lobe * std::sin(lobes * a + phase) + tooth * std::tanh(3.0 * std::sin(teeth * a));
        c.points.push_back(PathPoint{centre.x + rho * std::cos(a), centre.y + rho * std::sin(a)});
        c.bulges.push_back(0.0);
    }
    return c;
}

Shape lobed_outline(int n, bool holes)
{
    Shape s;
    const int per_hole = holes ? n / 125 : 0;
    s.outer = wave_ring(PathPoint{0.0, 0.0}, 120.0, 6.0, 7, 0.0, 1, n - 25 * per_hole, true, 0.0, 0.0);
    for (int i = 0; holes && i < 5; ++i) {
        for (int j = 0; j < 5; ++j)
            s.holes.push_back(wave_ring(PathPoint{(i - 2) * 36.0, (j - 2) * 36.0}, 9.0, 1.5, 4, 0.0, 1, per_hole, false,
                                        0.3 * i + 0.7 * j, 0.0));
    }
    return s;
}

Shape toothed_outline(int n, bool holes)
{
    Shape s;
    if (!holes) {
        s.outer = wave_ring(PathPoint{0.0, 0.0}, 12.0, 1.5, 5, 2.5, 8, n * 4 / 5, true, 0.0, 0.0);
        s.holes.push_back(wave_ring(PathPoint{0.0, 0.0}, 6.0, 0.8, 3, 0.0, 1, n / 5, false, 0.0, 0.0));
        return s;
    }
    const int per_hole = n / 50;
    s.outer = wave_ring(PathPoint{0.0, 0.0}, 16.0, 1.5, 7, 1.5, 10, n - 25 * per_hole, true, 0.0, 0.0);
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j)
            s.holes.push_back(wave_ring(PathPoint{(i - 2) * 3.8, (j - 2) * 3.8}, 1.4, 0.3, 4, 0.0, 1, per_hole, false,
                                        0.0, 0.3 * i + 0.7 * j));
    }
    return s;
}

// Offsets by 1 outwards and inwards of the benchmark outlines at two sizes,
// where the joins through the corners of the finely sampled bends fan
// across one another.
TEST_F(RegionFingerprintTest, BenchmarkOutlineOffsets)
{
    struct Case {
        const char* what;
        Shape (*make)(int, bool);
        bool holes;
        int n;
        const char* hash;
    };
    const Case cases[] = {
        {"lobed ring, 2,000 vertices", lobed_outline, false, 2000, "2e310da258dd95d9"},
        {"lobed ring with holes, 2,000 vertices", lobed_outline, true, 2000, "d93fb10e95631f0b"},
        {"toothed ring, 2,000 vertices", toothed_outline, false, 2000, "68c3e48cdad43d39"},
        {"toothed outline with holes, 2,000 vertices", toothed_outline, true, 2000, "71dc07b9950b225e"},
        {"lobed ring, 20,000 vertices", lobed_outline, false, 20000, "fc2429ffe10dae93"},
        {"lobed ring with holes, 20,000 vertices", lobed_outline, true, 20000, "57cf6d9df80efaab"},
        {"toothed ring, 20,000 vertices", toothed_outline, false, 20000, "2e23632e1c65c3a4"},
        {"toothed outline with holes, 20,000 vertices", toothed_outline, true, 20000, "bc11ecad807c4bc1"},
    };
    // Changed on purpose, the last one: two pairs of its holes grown by 1, of
    // one rightmost point and one area within the point tolerance, came out
    // in the order the sort of the nesting happened to leave them in, which
    // exchanged them on every pass; they now keep the order they were found
    // in (the same holes, point for point).
    // Changed on purpose, the four toothed ones: their bends are tighter than
    // the distance, and their outlines, which went to the pieces, are now
    // offset in one pass with each run of concave corners there cut back as
    // a whole. Each agrees with the pieces' offset in its regions and to
    // 5e-7 of its area, and with GEOS's buffer at 8,192 segments a quarter
    // circle as closely (to 4e-9 of its area at 2,000 vertices, where the
    // pieces' offsets were off by up to 5e-7).
    // Changed on purpose, the last one again: shrunk by 1, one run of its
    // concave corners keeps a line a little past its segment's end, within
    // the point tolerance of the distance there, and is now cut back as a
    // whole where its corners went one by one. The same number of segments,
    // and the same area to 15 digits.
    // Changed on purpose, the two with holes: shrunk by 1, holes whose bends
    // sent a run's tails round past the corners' first one went to the
    // pieces; the order now begins again far from every concave corner and
    // they are offset in one pass (five more of the 25 at 20,000 vertices,
    // one at 2,000). The same regions, the area within 5e-9 of the pieces'.
    // Changed on purpose, the last one again: shrunk by 1, the holes whose
    // bends are swallowed whole (every line of a run cut away, the curves
    // either side of it meeting each other) went to the pieces; those curves
    // are now met with each other and the last eight holes are offset in one
    // pass too. The same regions, the area within 1.5e-9 of the pieces'.
    for (const Case& c : cases) {
        const Shape shape = c.make(c.n, c.holes);
        Fingerprint f;
        for (double d : {1.0, -1.0}) {
            RegionPtr r{region_of(shape)};
            RegionList out{path_region_offset(r.get(), d, nullptr, nullptr)};
            ASSERT_NE(out.list, nullptr) << c.what;
            EXPECT_GT(out.list->count, 0) << c.what;
            f.add_regions(out.list);
        }
        expect_hash(f, c.hash, c.what);
    }
}

// The union of two lobed rings of 200,000 vertices each, one shifted and
// turned against the other, as the region benchmark races it: the result of
// the largest single outlines the engine is measured on.
TEST_F(RegionFingerprintTest, LargeLobedUnion)
{
    constexpr int n = 200000;
    Shape a;
    a.outer = wave_ring(PathPoint{0.0, 0.0}, 120.0, 6.0, 7, 0.0, 1, n, true, 0.0, 0.0);
    Shape b;
    b.outer = wave_ring(PathPoint{41.0, 13.0}, 120.0, 6.0, 7, 0.0, 1, n, true, 1.3, 0.0);
    RegionPtr ra{region_of(a)};
    RegionPtr rb{region_of(b)};
    RegionList out{path_regions_union(ra.get(), rb.get(), nullptr)};
    ASSERT_NE(out.list, nullptr);
    EXPECT_EQ(out.list->count, 1);
    Fingerprint f;
    f.add_regions(out.list);
    expect_hash(f, "505baadd8222f9a2", "union of two lobed rings of 200,000 vertices");
}

// The results of the operations, in turn, on 1,500 random pairs of shapes.
Fingerprint random_pairs(std::initializer_list<BooleanOp> ops)
{
    std::mt19937 rng(9137);
    std::uniform_real_distribution<double> shift(-0.9, 0.9);
    Fingerprint f;
    for (int i = 0; i < 1500; ++i) {
        const Shape sa = random_shape(rng, i, PathPoint{0.0, 0.0});
        const Shape sb = random_shape(rng, i / 3, PathPoint{shift(rng), shift(rng)});
        for (BooleanOp op : ops) {
            RegionPtr a{region_of(sa)};
            RegionPtr b{region_of(sb)};
            RegionList out{op(a.get(), b.get(), nullptr)};
            f.add_regions(out.list);
        }
    }
    return f;
}

TEST_F(RegionFingerprintTest, RandomBooleans)
{
    expect_hash(random_pairs({path_regions_union, path_regions_intersect, path_regions_subtract}), "4ccfc1bc892c9778",
                "1,500 random Booleans");
}

// The symmetric differences of the same pairs.
TEST_F(RegionFingerprintTest, RandomSymmetricDifferences)
{
    expect_hash(random_pairs({path_regions_xor}), "873580bcd68b59d4", "1,500 random symmetric differences");
}

TEST_F(RegionFingerprintTest, RandomOffsets)
{
    std::mt19937 rng(6151);
    std::uniform_real_distribution<double> dist(0.02, 0.6);
    Fingerprint f;
    for (int i = 0; i < 1500; ++i) {
        const Shape s = random_shape(rng, i, PathPoint{0.0, 0.0});
        const double d = (i % 2 ? -1.0 : 1.0) * dist(rng);
        OffsetSpec options{nullptr, i % 5 == 4 ? 1 : 0};
        RegionPtr r{region_of(s)};
        RegionList out{path_region_offset(r.get(), d, &options, nullptr)};
        f.add_regions(out.list);
    }
    // Changed on purpose, eleven sharp-corner offsets: six outward ones that
    // came back empty (their start lay on a corner's straight edges) now match
    // GEOS's mitred buffer; four inward ones are now empty as GEOS's (three
    // whose grown hole was dropped that way, one larger than the round offset
    // that must contain it); one of a self-crossing shape keeps its hole too.
    // Changed on purpose again, 89 sharp-corner offsets (none round, none with
    // arcs): points on a sharp corner's straight edges were taken for points
    // off the offset, so pieces that met there were dropped; 65 that came back
    // empty and 11 inward ones with holes of the wrong area now match GEOS's
    // mitred buffer, the 13 others are of shapes whose hole leaves the outline.
    // Changed on purpose again, two offsets whose outline closed across a gap
    // of 6e-4 to 8e-4 while the piece leading on from its end exactly ended
    // exactly at its start: that piece now closes it (one area 2e-7 larger).
    // Changed on purpose again, the offsets of shapes bent tighter than the
    // distance, which went to the pieces: each run of concave corners there
    // is now cut back as a whole in one pass. Every one of the 1,500 agrees
    // with the pieces' offset in its regions and to 1e-9 of its area.
    // Changed on purpose again: where the corners' order of the one pass did
    // not begin at the chain's first segment, that segment's joints were
    // placed with the direction of the segment the order began at. Fifteen
    // offsets change in their last bits (the same areas to 15 digits); one,
    // which went to the pieces and now begins its order afresh, agrees with
    // them to 2e-10 of its area.
    // Changed on purpose again: one offset whose run of concave corners was
    // cut away whole, the curves either side of it meeting, went to the
    // pieces and is now offset in one pass: the same region and area to 15
    // digits.
    expect_hash(f, "0d1cb6a44ab9a0ef", "1,500 random offsets");
}

}  // namespace
