// Offsets whose edges have distances of their own: where two edges of
// different distances meet at a corner the offset turns into (a concave
// corner of an outward offset, a convex one of an inward offset), the
// offset is bounded by the band of each edge's own distance about it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/region/PathChainOffset.h"
#include "core/geometry/path/region/PathCorner.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/region/PathRegionOffset.h"
#include "tests/core/geometry/path/PathTestHelpers.h"
#include "tests/core/geometry/path/RegionGeosHelpers.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

namespace {

using path_test::kPi;
using path_test::PathFixture;
using region_geos::chord_slot;
using region_geos::Contour;
using region_geos::Shape;
using region_test::edge_at;
using region_test::first_chain;
using region_test::RegionList;
using region_test::RegionPtr;

// How far a point of the offset may lie from where the bands put it.
constexpr double kOnOutline = 1e-9;
// Samples per result edge, its ends included.
constexpr int kSamples = 9;

// Distance from the point to an input edge, a line or an arc, read off the
// edge's ends and its circle only.
double distance_to_edge(const PathEdge* e, const PathPoint& p)
{
    PathPoint s{};
    PathPoint f{};
    path_edge_start_point(e, &s);
    path_edge_end_point(e, &f);
    const double ends = std::min(std::hypot(p.x - s.x, p.y - s.y), std::hypot(p.x - f.x, p.y - f.y));
    PathPoint centre{};
    double r = 0.0;
    if (e->path->kind == PATH_ARC && path_arc_data(e->path, &centre, &r, nullptr, nullptr, nullptr)) {
        // The point's foot on the circle lies on the arc when it lies on the
        // same side of the chord as the arc's middle.
        const double away = std::hypot(p.x - centre.x, p.y - centre.y);
        if (!(away > 0.0))
            return r;
        const PathPoint foot{centre.x + (p.x - centre.x) * r / away, centre.y + (p.y - centre.y) * r / away};
        PathPoint m{};
        path_edge_mid_point(e, &m);
        auto side = [&](const PathPoint& q) { return (f.x - s.x) * (q.y - s.y) - (f.y - s.y) * (q.x - s.x); };
        return side(foot) * side(m) > 0.0 ? std::fabs(away - r) : ends;
    }
    const PathPoint u{f.x - s.x, f.y - s.y};
    const double t = std::clamp(((p.x - s.x) * u.x + (p.y - s.y) * u.y) / (u.x * u.x + u.y * u.y), 0.0, 1.0);
    return std::hypot(p.x - s.x - t * u.x, p.y - s.y - t * u.y);
}

// How far the point lies outside the nearest band: the least, over the
// input edges, of its distance to the edge less that edge's own distance.
// 0 on the outline of the offset, negative inside a band.
double band_gap(const PathChain* input, const std::vector<double>& distances, const PathPoint& p)
{
    double gap = std::numeric_limits<double>::infinity();
    int i = 0;
    for (PathNode* n = path_list_first(input->edges); n; n = n->next, ++i)
        gap = std::min(gap, distance_to_edge(static_cast<const PathEdge*>(n->data), p) - distances[i]);
    return gap;
}

struct Outcome {
    PathOffsetStatus status = PathOffsetStatus::Failed;
    int32_t regions = 0;
    double area = 0.0;
};

// The offset of the shape by `d`, the edges named in `overrides` at their
// own distance; with round corners (mode 0) and `outline` set, every point
// sampled on the result lies on the outline the bands give, and the
// engine's own check agrees.
Outcome offset_checked(const Contour& contour, double d, const std::vector<std::pair<int, double>>& overrides,
                       const std::string& what, int32_t mode = 0, bool outline = true)
{
    RegionPtr r{region_geos::region_of(Shape{contour, {}})};
    PathChain* input = first_chain(r);
    OffsetSpec* spec = path_offset_spec_set_mode(nullptr, mode);
    spec->distances = path_list_new();
    std::vector<double> distances(static_cast<std::size_t>(input->edges->count), std::fabs(d));
    for (const auto& [side, distance] : overrides) {
        path_offset_spec_add(edge_at(input, side), nullptr, distance, spec->distances);
        distances[static_cast<std::size_t>(side)] = distance;
    }
    Outcome o;
    RegionList out{path_region_offset(r.get(), d, spec, nullptr, &o.status)};
    o.regions = out.count();
    o.area = out.area();
    int32_t off = 0;
    int32_t unchecked = 0;
    for (PathNode* rn = path_list_first(out.list); rn; rn = rn->next) {
        for (PathNode* cn = path_list_first(static_cast<PathRegion*>(rn->data)->chains); cn; cn = cn->next) {
            const auto* chain = static_cast<const PathChain*>(cn->data);
            EXPECT_TRUE(chain->closed) << what;
            for (PathNode* en = path_list_first(chain->edges); en; en = en->next) {
                const auto* e = static_cast<const PathEdge*>(en->data);
                const PathParam s = path_edge_start_param_of(e);
                const PathParam f = path_edge_end_param_of(e);
                for (int k = 0; k < kSamples; ++k) {
                    PathParam t{s.t + (f.t - s.t) * k / (kSamples - 1), 0};
                    PathPoint p{};
                    EXPECT_TRUE(path_edge_point_at(e, t, &p)) << what;
                    if (mode != 0 || !outline)
                        continue;
                    if (std::fabs(band_gap(input, distances, p)) > kOnOutline)
                        ++off;
                    if (!path_offset_distance_ok(input, d, spec, p))
                        ++unchecked;
                }
            }
        }
    }
    EXPECT_EQ(off, 0) << what << ": points off the outline of the bands";
    EXPECT_EQ(unchecked, 0) << what << ": points the distance check refuses";
    path_offset_spec_free(spec);
    return o;
}

// The area of the plain offset by d.
double plain_area(const Contour& contour, double d, int32_t mode)
{
    RegionPtr r{region_geos::region_of(Shape{contour, {}})};
    OffsetSpec* spec = path_offset_spec_set_mode(nullptr, mode);
    RegionList out{path_region_offset(r.get(), d, spec, nullptr)};
    path_offset_spec_free(spec);
    return out.area();
}

// A block whose top has a floor between two slopes, each slope of length 2
// turning by `turn` into the floor: sunk below the top (a notch, its floor
// corners concave) or raised above it (a plateau, its floor corners convex).
// The slopes lean over the floor past a quarter turn. Sides: 0 bottom, 1
// right, 2 top right, 3 right slope, 4 floor, 5 left slope, 6 top left, 7
// left. `slope_bulge` bends both slopes, `floor_bulge` the floor.
Contour floored(double turn, bool sunk, double floor_bulge, double slope_bulge)
{
    const double half = 3.0;
    const double length = 2.0;
    const double top = half + length * std::cos(turn);
    const double depth = (sunk ? -1.0 : 1.0) * length * std::sin(turn);
    Contour c;
    c.points = {{-6.0, -6.0},  {6.0, -6.0},    {6.0, 0.0},  {top, 0.0},
                {half, depth}, {-half, depth}, {-top, 0.0}, {-6.0, 0.0}};
    c.bulges = {0.0, 0.0, 0.0, slope_bulge, floor_bulge, slope_bulge, 0.0, 0.0};
    return c;
}

class OffsetOverridesTest : public PathFixture {};

TEST_F(OffsetOverridesTest, CornersBetweenDifferentDistances)
{
    // The floor at its own distance, the rest at 0.3: a little or a lot
    // larger (larger after the right corner, before the left one) or
    // smaller (the other way round). Outwards from a notch and inwards from
    // a plateau the offset turns into both floor corners.
    struct Case {
        double turn;
        double floor_bulge;
        double slope_bulge;
    };
    const Case cases[] = {
        {0.01, 0.0, 0.0},      {0.1, 0.0, 0.0},   {0.5, 0.0, 0.0},  {1.0, 0.0, 0.0},
        {0.5 * kPi, 0.0, 0.0}, {2.0, 0.0, 0.0},   {2.6, 0.0, 0.0},   // lines
        {0.5, 0.1, 0.0},       {1.2, -0.1, 0.0},  {2.2, 0.15, 0.0},  // a line and an arc
        {0.6, 0.1, 0.08},      {1.2, -0.1, -0.1}, {2.2, 0.1, 0.1},   // arcs
    };
    const double d = 0.3;
    for (const Case& c : cases) {
        for (bool sunk : {true, false}) {
            const Contour contour = floored(c.turn, sunk, c.floor_bulge, c.slope_bulge);
            // The offset turns into the floor corners: concave for an
            // outward offset of the notch, convex for an inward one of the
            // plateau.
            const double signed_d = sunk ? d : -d;
            {
                RegionPtr r{region_geos::region_of(Shape{contour, {}})};
                PathChain* chain = first_chain(r);
                for (int corner : {3, 4}) {
                    EXPECT_EQ(path_edge_convexity(edge_at(chain, corner), edge_at(chain, corner + 1), nullptr, nullptr),
                              sunk ? PATH_CORNER_CONCAVE : PATH_CORNER_CONVEX)
                        << c.turn << " " << corner;
                }
            }
            for (double floor : {0.31, 0.6, 0.29, 0.2, 0.05}) {
                const std::string what = std::string(sunk ? "notch" : "plateau") + " turn " + std::to_string(c.turn) +
                                         " bulges " + std::to_string(c.floor_bulge) + " " +
                                         std::to_string(c.slope_bulge) + " floor " + std::to_string(floor);
                // Round, sharp and bevelled corners.
                for (int32_t mode : {0, 1, 2}) {
                    const std::string how = what + " mode " + std::to_string(mode);
                    const Outcome o = offset_checked(contour, signed_d, {{4, floor}}, how, mode);
                    EXPECT_EQ(o.status, PathOffsetStatus::Done) << how;
                    EXPECT_EQ(o.regions, 1) << how;
                    // Between the offsets at the smaller and the larger distance.
                    const double a = plain_area(contour, (sunk ? 1.0 : -1.0) * std::min(d, floor), mode);
                    const double b = plain_area(contour, (sunk ? 1.0 : -1.0) * std::max(d, floor), mode);
                    EXPECT_GT(o.area, std::min(a, b)) << how;
                    EXPECT_LT(o.area, std::max(a, b)) << how;
                }
            }
        }
    }
}

TEST_F(OffsetOverridesTest, ConvexCornersBetweenDifferentDistances)
{
    // The floor corners the offset turns out of: outwards from a plateau,
    // inwards from a notch. Under a quarter turn the band of the larger
    // distance rounds the corner, on the outline of the bands; from a
    // quarter turn on, a circle of the smaller distance touching both
    // offsets does, inside the band of the larger one.
    const double d = 0.3;
    for (double turn : {0.1, 0.5, 1.2, 0.5 * kPi, 2.0, 2.6}) {
        for (bool sunk : {true, false}) {
            const Contour contour = floored(turn, sunk, 0.0, 0.0);
            const double sign = sunk ? -1.0 : 1.0;
            for (double floor : {0.31, 0.6, 0.2}) {
                const std::string what = std::string(sunk ? "notch" : "plateau") + " turn " + std::to_string(turn) +
                                         " floor " + std::to_string(floor);
                const Outcome o = offset_checked(contour, sign * d, {{4, floor}}, what, 0, turn < 0.5 * kPi - 0.01);
                EXPECT_EQ(o.status, PathOffsetStatus::Done) << what;
                EXPECT_EQ(o.regions, 1) << what;
                const double a = plain_area(contour, sign * std::min(d, floor), 0);
                const double b = plain_area(contour, sign * std::max(d, floor), 0);
                EXPECT_GT(o.area, std::min(a, b)) << what;
                EXPECT_LT(o.area, std::max(a, b)) << what;
            }
        }
    }
}

// A block whose top sags through six concave corners of a tenth of a radian.
Contour sagging()
{
    Contour c;
    std::vector<PathPoint> top{{0.0, 0.0}};
    double heading = kPi + 0.3;
    for (int j = 0; j <= 6; ++j, heading -= 0.1)
        top.push_back(PathPoint{top.back().x + std::cos(heading), top.back().y + std::sin(heading)});
    c.points = {{top.back().x, -2.0}, {0.0, -2.0}};
    c.points.insert(c.points.end(), top.begin(), top.end());
    c.bulges.assign(c.points.size(), 0.0);
    return c;
}

TEST_F(OffsetOverridesTest, SaggingTopWithOneSideApart)
{
    // One side of the sag at its own distance, the rest at 0.3 out or in.
    for (double d : {0.3, -0.3}) {
        for (int side : {3, 4, 5, 7}) {
            for (double own : {0.35, 0.6, 0.2}) {
                const std::string what =
                    "d " + std::to_string(d) + " side " + std::to_string(side) + " own " + std::to_string(own);
                const Outcome o = offset_checked(sagging(), d, {{side, own}}, what);
                EXPECT_EQ(o.status, PathOffsetStatus::Done) << what;
                EXPECT_EQ(o.regions, 1) << what;
            }
        }
    }
}

TEST_F(OffsetOverridesTest, StepAlongAStraightSide)
{
    // The bottom of a block in three parts on one line, the middle one at
    // its own distance: the offset steps at both its ends. (At a convex
    // corner of a quarter turn or more the step is rounded by the smaller
    // distance instead, which the outline of the bands does not give: the
    // block's corners keep one distance.)
    Contour block;
    block.points = {{-3.0, -2.0}, {-1.0, -2.0}, {1.0, -2.0}, {3.0, -2.0}, {3.0, 0.0}, {-3.0, 0.0}};
    block.bulges.assign(block.points.size(), 0.0);
    for (double d : {0.3, -0.3}) {
        for (double own : {0.5, 0.1}) {
            const std::string what = "d " + std::to_string(d) + " own " + std::to_string(own);
            const Outcome o = offset_checked(block, d, {{1, own}}, what);
            EXPECT_EQ(o.status, PathOffsetStatus::Done) << what;
            EXPECT_EQ(o.regions, 1) << what;
        }
    }
}

TEST_F(OffsetOverridesTest, EverySideApartOfASquare)
{
    // One side of a 10 x 10 square out by 0.5, the others by 1: the same
    // outline whichever side it is, the first included (the joint closing
    // the outline then lies at its start).
    struct Case {
        int32_t mode;
        double area;
    };
    for (const Case& c : {Case{0, 135.5 + 5.0 * kPi / 8.0}, Case{1, 138.0}}) {
        for (int side = 0; side < 4; ++side) {
            RegionPtr r = region_test::region_of(region_test::square_pts(10));
            OffsetSpec* spec = path_offset_spec_set_mode(nullptr, c.mode);
            spec->distances = path_list_new();
            path_offset_spec_add(edge_at(first_chain(r), side), nullptr, 0.5, spec->distances);
            PathOffsetStatus status = PathOffsetStatus::Failed;
            RegionList out{path_region_offset(r.get(), 1.0, spec, nullptr, &status)};
            path_offset_spec_free(spec);
            EXPECT_EQ(status, PathOffsetStatus::Done) << c.mode << " " << side;
            ASSERT_EQ(out.count(), 1) << c.mode << " " << side;
            EXPECT_NEAR(out.area(), c.area, 1e-9) << c.mode << " " << side;
        }
    }
}

// A 6 x 4 block with its corners rounded by quarter arcs of radius r. Sides:
// 0 bottom, 1 lower right arc, 2 right, 3 upper right arc, 4 top, 5 upper
// left arc, 6 left, 7 lower left arc; the outline starts with side `first`.
Contour rounded_block(double r, int first = 0)
{
    const double bulge = std::tan(kPi / 8.0);
    Contour c;
    c.points = {{-3.0 + r, -2.0}, {3.0 - r, -2.0}, {3.0, -2.0 + r}, {3.0, 2.0 - r},
                {3.0 - r, 2.0},   {-3.0 + r, 2.0}, {-3.0, 2.0 - r}, {-3.0, -2.0 + r}};
    c.bulges = {0.0, bulge, 0.0, bulge, 0.0, bulge, 0.0, bulge};
    std::rotate(c.points.begin(), c.points.begin() + first, c.points.end());
    std::rotate(c.bulges.begin(), c.bulges.begin() + first, c.bulges.end());
    return c;
}

TEST_F(OffsetOverridesTest, CornerArcLostInsideAPieceApart)
{
    // Inwards, a run of sides at their own distance, larger than the
    // corner radius, holds corner arcs that have no offset: the offsets of
    // the sides between them no longer meet and go on as chains of their
    // own. Each keeps the distance of the sides it came from, where it
    // meets the rest of the offset (a step in the distance) as where it
    // meets another of them (none). A corner arc lost at the end or start
    // of the sides apart leaves their offset and the next piece's ending at
    // its two ends; at 0.3 the other sides lose their corner arcs too.
    // Where the outline starts next to a lost arc, the offset of the arc
    // beyond it, wholly inside the band of the sides apart, is a piece of
    // its own, the rest of the offset going on across the start.
    struct Case {
        std::vector<int> sides;  // at their own distance
        double own;
        double d;       // the other sides'
        int first = 0;  // the side the outline starts with
    };
    const Case cases[] = {
        {{2, 3, 4}, 0.5, 0.1},
        {{2, 3, 4}, 0.5, 0.15},
        {{2, 3, 4}, 0.3, 0.05},
        {{0, 1, 2}, 0.5, 0.1},
        {{0, 1, 2, 3, 4}, 0.5, 0.1},
        {{6, 7, 0, 1, 2}, 0.5, 0.1},
        {{1, 2}, 0.5, 0.1},
        {{2, 3}, 0.5, 0.1},
        {{2}, 0.5, 0.1},
        {{2}, 0.5, 0.3},
        {{6}, 0.5, 0.1},
        {{2}, 0.5, 0.1, 1},
        {{6}, 0.5, 0.1, 7},
        {{1, 2}, 0.5, 0.3},
    };
    const double r = 0.2;
    for (const Case& c : cases) {
        std::vector<std::pair<int, double>> overrides;
        std::string what = "own " + std::to_string(c.own) + " d " + std::to_string(c.d) + " first " +
                           std::to_string(c.first) + " sides";
        for (int side : c.sides) {
            overrides.emplace_back((side - c.first + 8) % 8, c.own);
            what += " " + std::to_string(side);
        }
        const Outcome o = offset_checked(rounded_block(r, c.first), -c.d, overrides, what);
        EXPECT_EQ(o.status, PathOffsetStatus::Done) << what;
        EXPECT_EQ(o.regions, 1) << what;
        const double a = plain_area(rounded_block(r), -c.d, 0);
        const double b = plain_area(rounded_block(r), -c.own, 0);
        EXPECT_GT(o.area, std::min(a, b)) << what;
        EXPECT_LT(o.area, std::max(a, b)) << what;
    }
}

// Against GEOS: the offset of an outline of straight edges, each at its own
// distance, beside the union of their bands built by GEOS. Each edge's band
// is its rectangle at its distance, both sides; at a corner the offset turns
// out of by a quarter turn or more between different distances, a circle of
// the smaller distance touching both offset lines rounds it (the polygon of
// the corner, the ends of both offset lines and that circle's arc), and at
// every other corner the circle of the larger distance does (the two edges'
// round caps). The offset is the outline and the bands outwards, the outline
// less the bands inwards.

enum class OffsetSide { Outward, Inward };

// Chords per quarter of a circle of the reference, and per arc of ours.
constexpr int kQuadrantSegments = 64;
// How far the areas of the offset, the reference and their symmetric
// difference may part, relative to the reference's area: the inscribed
// chords of the circles lose (pi / (2 * kQuadrantSegments))^2 / 6 of their
// area, about 1e-4, and circles are only a part of an offset (the cases
// here part by 2e-5 at most).
constexpr double kBandAreaTolerance = 1e-4;
// A corner's turn whose cosine is no more than this is a quarter turn or
// more.
constexpr double kQuarterTurnCosine = 1e-9;

PathPoint unit_step(const PathPoint& a, const PathPoint& b)
{
    const double l = std::hypot(b.x - a.x, b.y - a.y);
    return PathPoint{(b.x - a.x) / l, (b.y - a.y) / l};
}

// Points of the circular arc about `centre` of radius r from the direction
// `from` to `to` (unit vectors), the shorter way round, both ends included.
void append_arc(std::vector<PathPoint>& pts, const PathPoint& centre, double r, const PathPoint& from,
                const PathPoint& to)
{
    const double a0 = std::atan2(from.y, from.x);
    const double sweep = std::atan2(from.x * to.y - from.y * to.x, from.x * to.x + from.y * to.y);
    const int k = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (0.5 * kPi) * kQuadrantSegments)));
    for (int i = 0; i <= k; ++i) {
        const double a = a0 + sweep * i / k;
        pts.push_back(PathPoint{centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
}

// The offset of the outline (counter-clockwise) that the bands of its edges
// at `distances` give.
region_geos::Geos::GeomPtr band_offset(const region_geos::Geos& geos, const Contour& c,
                                       const std::vector<double>& distances, OffsetSide side)
{
    const std::size_t n = c.points.size();
    const double sign = side == OffsetSide::Outward ? 1.0 : -1.0;
    // The normal towards the offset: right of the edge outwards, left inwards.
    auto normal = [&](const PathPoint& u) { return PathPoint{sign * u.y, -sign * u.x}; };
    std::vector<region_geos::Geos::GeomPtr> bands;
    for (std::size_t i = 0; i < n; ++i) {
        const PathPoint& a = c.points[i];
        const PathPoint& b = c.points[(i + 1) % n];
        const PathPoint u = unit_step(a, b);
        const double d = distances[i];
        const PathPoint v{-u.y * d, u.x * d};
        bands.push_back(geos.polygon(
            {{a.x - v.x, a.y - v.y}, {b.x - v.x, b.y - v.y}, {b.x + v.x, b.y + v.y}, {a.x + v.x, a.y + v.y}}));
    }
    for (std::size_t i = 0; i < n; ++i) {
        const PathPoint& p = c.points[i];
        const PathPoint ua = unit_step(c.points[(i + n - 1) % n], p);
        const PathPoint ub = unit_step(p, c.points[(i + 1) % n]);
        const double da = distances[(i + n - 1) % n];
        const double db = distances[i];
        const PathPoint na = normal(ua);
        const PathPoint nb = normal(ub);
        const double out_turn = sign * (ua.x * ub.y - ua.y * ub.x);
        std::vector<PathPoint> pts;
        if (out_turn > 0.0 && ua.x * ub.x + ua.y * ub.y <= kQuarterTurnCosine && da != db) {
            // The circle of the smaller distance m touching both offset
            // lines: its centre lies (da - m) from A's line, (db - m) from B's.
            const double m = std::min(da, db);
            const double det = na.x * nb.y - na.y * nb.x;
            const PathPoint centre{p.x + ((da - m) * nb.y - (db - m) * na.y) / det,
                                   p.y + (na.x * (db - m) - nb.x * (da - m)) / det};
            pts = {p, {p.x + da * na.x, p.y + da * na.y}};
            append_arc(pts, centre, m, na, nb);
            pts.push_back(PathPoint{p.x + db * nb.x, p.y + db * nb.y});
        } else {
            const double r = std::max(da, db);
            append_arc(pts, p, r, {1.0, 0.0}, {0.0, 1.0});
            append_arc(pts, p, r, {0.0, 1.0}, {-1.0, 0.0});
            append_arc(pts, p, r, {-1.0, 0.0}, {0.0, -1.0});
            append_arc(pts, p, r, {0.0, -1.0}, {1.0, 0.0});
        }
        bands.push_back(geos.wrap(GEOSMakeValid_r(geos.ctx(), geos.polygon(pts).get())));
    }
    const region_geos::Geos::GeomPtr all = geos.union_of(std::move(bands));
    const region_geos::Geos::GeomPtr outline = geos.wrap(GEOSMakeValid_r(geos.ctx(), geos.polygon(Shape{c, {}}).get()));
    return geos.wrap(side == OffsetSide::Outward ? GEOSUnion_r(geos.ctx(), outline.get(), all.get())
                                                 : GEOSDifference_r(geos.ctx(), outline.get(), all.get()));
}

// Our offset of the outline with every edge at its own distance.
struct BandOffset {
    PathOffsetStatus status = PathOffsetStatus::Failed;
    RegionList regions;
};

void offset_by_edges(const Contour& c, const std::vector<double>& distances, OffsetSide side, BandOffset* o)
{
    RegionPtr r{region_geos::region_of(Shape{c, {}})};
    PathChain* input = first_chain(r);
    OffsetSpec* spec = path_offset_spec_set_mode(nullptr, 0);
    spec->distances = path_list_new();
    for (std::size_t i = 0; i < distances.size(); ++i)
        path_offset_spec_add(edge_at(input, static_cast<int>(i)), nullptr, distances[i], spec->distances);
    const double d = (side == OffsetSide::Outward ? 1.0 : -1.0) * distances[0];
    o->regions.list = path_region_offset(r.get(), d, spec, nullptr, &o->status);
    path_offset_spec_free(spec);
}

Contour polygon_contour(std::vector<PathPoint> pts)
{
    Contour c;
    c.points = std::move(pts);
    c.bulges.assign(c.points.size(), 0.0);
    return c;
}

Contour rectangle(double w, double h, double angle)
{
    std::vector<PathPoint> pts;
    for (const PathPoint& p : std::vector<PathPoint>{{0.0, 0.0}, {w, 0.0}, {w, h}, {0.0, h}})
        pts.push_back(region_test::rotate_point(p, PathPoint{0.0, 0.0}, angle));
    return polygon_contour(pts);
}

// A bar of height 1 with `teeth` teeth of width `tooth` and height `height`
// on its top, `gap` apart.
Contour comb(int teeth, double tooth, double gap, double height)
{
    const double length = teeth * tooth + (teeth - 1) * gap;
    std::vector<PathPoint> pts{{0.0, 0.0}, {length, 0.0}};
    for (int i = teeth - 1; i >= 0; --i) {
        const double x = i * (tooth + gap);
        pts.push_back(PathPoint{x + tooth, 1.0 + height});
        pts.push_back(PathPoint{x, 1.0 + height});
        if (i > 0) {
            pts.push_back(PathPoint{x, 1.0});
            pts.push_back(PathPoint{x - gap, 1.0});
        }
    }
    return polygon_contour(pts);
}

// A finely sampled outline: r(a) = radius (1 + wave cos(lobes a)), of n
// chords, stretched along x by `stretch`.
Contour smooth(int n, double radius, double wave, int lobes, double stretch)
{
    std::vector<PathPoint> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * kPi * i / n;
        const double r = radius * (1.0 + wave * std::cos(lobes * a));
        pts.push_back(PathPoint{stretch * r * std::cos(a), r * std::sin(a)});
    }
    return polygon_contour(pts);
}

// How the distances are drawn: one for every edge, or one for every stretch
// of edges (a drawn feature: a side, an end of a slot).
enum class Spread { PerEdge, PerStretch };

struct BandShape {
    const char* name;
    Contour contour;
    double feature;  // the distances are parts of it
    Spread spread;
    std::vector<int> stretches;  // the first edge of each, for PerStretch
    int seeds;
    std::vector<OffsetSide> sides;  // agreeing with the bands at random distances
};

const std::vector<OffsetSide> kBothSides{OffsetSide::Outward, OffsetSide::Inward};

// The stretches of a slot of n chords per end: an end, a side, an end, a side.
std::vector<int> slot_stretches(int n)
{
    return {0, n, n + 1, 2 * n + 1};
}

// `count` stretches of an outline of n edges, as long as one another.
std::vector<int> even_stretches(int n, int count)
{
    std::vector<int> first;
    for (int i = 0; i < count; ++i)
        first.push_back(i * n / count);
    return first;
}

// Two squares of side 2, the second's corner on the first's: the outline
// passes their shared corner twice (sides 1 and 2, then 5 and 6).
Contour corners_touching()
{
    return polygon_contour(
        {{0.0, 0.0}, {2.0, 0.0}, {2.0, 2.0}, {4.0, 2.0}, {4.0, 4.0}, {2.0, 4.0}, {2.0, 2.0}, {0.0, 2.0}});
}

std::vector<BandShape> band_shapes()
{
    const Contour l = polygon_contour({{0.0, 0.0}, {5.0, 0.0}, {5.0, 1.3}, {1.3, 1.3}, {1.3, 4.0}, {0.0, 4.0}});
    const Contour u = polygon_contour(
        {{0.0, 0.0}, {4.0, 0.0}, {4.0, 4.0}, {2.7, 4.0}, {2.7, 1.2}, {1.3, 1.2}, {1.3, 4.0}, {0.0, 4.0}});
    const Contour touching = corners_touching();
    return {
        {"rectangle", rectangle(6.0, 4.0, 0.0), 2.0, Spread::PerEdge, {}, 24, kBothSides},
        {"turned rectangle", rectangle(5.0, 1.5, 0.4), 1.0, Spread::PerEdge, {}, 24, kBothSides},
        {"L", l, 1.0, Spread::PerEdge, {}, 24, kBothSides},
        {"U", u, 1.0, Spread::PerEdge, {}, 24, kBothSides},
        {"slot", chord_slot(6.0, 1.0, 24), 1.0, Spread::PerStretch, slot_stretches(24), 24, kBothSides},
        {"narrow slot", chord_slot(3.0, 0.35, 40), 0.5, Spread::PerStretch, slot_stretches(40), 24, kBothSides},
        {"comb", comb(5, 0.9, 0.55, 2.0), 1.0, Spread::PerEdge, {}, 16, kBothSides},
        {"corners touching", touching, 1.0, Spread::PerEdge, {}, 16, kBothSides},
        // The outline follows the round ends of three or more pieces in a
        // row, which the joins of two pieces do not make: the outline of
        // the bands takes the place of what they make (a third of these
        // were not made, a few in a hundred made a little off).
        {"slot, a distance per chord", chord_slot(6.0, 1.0, 24), 1.0, Spread::PerEdge, {}, 24, kBothSides},
        {"narrow slot, a distance per chord", chord_slot(3.0, 0.35, 40), 0.5, Spread::PerEdge, {}, 24, kBothSides},
        // A hundred chords to an end: the union of all the bands lost the
        // hole it closes round, inwards (done and empty, or not made).
        {"fine slot, a distance per chord", chord_slot(6.0, 1.0, 100), 1.0, Spread::PerEdge, {}, 8, kBothSides},
        // Past 256 edges (a hundred and fifty chords to an end).
        {"finer slot, a distance per chord", chord_slot(6.0, 1.0, 150), 1.0, Spread::PerEdge, {}, 4, kBothSides},
        {"lobed outline", smooth(2000, 4.0, 0.15, 5, 1.0), 1.0, Spread::PerStretch, even_stretches(2000, 6), 2,
         kBothSides},
        {"ellipse", smooth(2400, 3.0, 0.0, 0, 2.0), 1.0, Spread::PerStretch, even_stretches(2400, 6), 2, kBothSides},
    };
}

// The distances of the shape's edges, parts of its feature drawn from a few.
std::vector<double> random_distances(std::mt19937& rng, const BandShape& s, std::string* what)
{
    const double parts[] = {0.1, 0.3, 0.5};
    std::uniform_int_distribution<int> pick(0, 2);
    const std::size_t n = s.contour.points.size();
    std::vector<double> d(n, 0.0);
    *what += " distances (of the feature)";
    const std::size_t draws = s.spread == Spread::PerEdge ? n : s.stretches.size();
    for (std::size_t k = 0; k < draws; ++k) {
        const int part = pick(rng);
        *what += " " + std::to_string(parts[part]).substr(0, 3);
        const std::size_t first = s.spread == Spread::PerEdge ? k : static_cast<std::size_t>(s.stretches[k]);
        const std::size_t last = s.spread == Spread::PerEdge ? k + 1
                                 : k + 1 < draws             ? static_cast<std::size_t>(s.stretches[k + 1])
                                                             : n;
        for (std::size_t i = first; i < last; ++i)
            d[i] = parts[part] * s.feature;
    }
    return d;
}

// Our offset beside the bands' one: done, the same area, little apart. With
// `may_fail`, an offset not done is no fault, as long as it says so.
void expect_like_bands(const region_geos::Geos& geos, const Contour& c, const std::vector<double>& distances,
                       OffsetSide side, const std::string& what, bool may_fail = false)
{
    BandOffset ours;
    offset_by_edges(c, distances, side, &ours);
    if (may_fail && ours.status != PathOffsetStatus::Done)
        return;
    EXPECT_EQ(ours.status, PathOffsetStatus::Done) << what;
    const region_geos::Geos::GeomPtr ref = band_offset(geos, c, distances, side);
    ASSERT_TRUE(ref) << what;
    const region_geos::Geos::GeomPtr got = geos.regions(ours.regions.list, 4 * kQuadrantSegments);
    ASSERT_TRUE(got) << what;
    const double expected = geos.area(ref.get());
    const double tolerance = kBandAreaTolerance * expected;
    EXPECT_NEAR(ours.regions.area(), expected, tolerance) << what;
    const region_geos::Geos::GeomPtr apart = geos.wrap(GEOSSymDifference_r(geos.ctx(), ref.get(), got.get()));
    ASSERT_TRUE(apart) << what;
    EXPECT_LT(geos.area(apart.get()), tolerance) << what;
}

class OffsetOverridesGeosTest : public PathFixture {};

TEST_F(OffsetOverridesGeosTest, BandsOfOneDistanceAreThePlainOffset)
{
    // The reference itself: at one distance the bands give GEOS's buffer of
    // the outline and our plain offset.
    region_geos::Geos geos;
    for (const BandShape& s : band_shapes()) {
        for (OffsetSide side : {OffsetSide::Outward, OffsetSide::Inward}) {
            const double d = 0.3 * s.feature;
            const double signed_d = side == OffsetSide::Outward ? d : -d;
            const std::string what = std::string(s.name) + (side == OffsetSide::Outward ? " out" : " in");
            const region_geos::Geos::GeomPtr ref =
                band_offset(geos, s.contour, std::vector<double>(s.contour.points.size(), d), side);
            const region_geos::Geos::GeomPtr outline =
                geos.wrap(GEOSMakeValid_r(geos.ctx(), geos.polygon(Shape{s.contour, {}}).get()));
            const region_geos::Geos::GeomPtr buffer =
                geos.wrap(GEOSBuffer_r(geos.ctx(), outline.get(), signed_d, kQuadrantSegments));
            const double expected = geos.area(ref.get());
            EXPECT_NEAR(geos.area(buffer.get()), expected, kBandAreaTolerance * expected) << what;
            EXPECT_NEAR(plain_area(s.contour, signed_d, 0), expected, kBandAreaTolerance * expected) << what;
        }
    }
    // One side apart: the square of EverySideApartOfASquare.
    const Contour square = rectangle(10.0, 10.0, 0.0);
    for (int side = 0; side < 4; ++side) {
        std::vector<double> d(4, 1.0);
        d[static_cast<std::size_t>(side)] = 0.5;
        const region_geos::Geos::GeomPtr ref = band_offset(geos, square, d, OffsetSide::Outward);
        const double expected = 135.5 + 5.0 * kPi / 8.0;
        EXPECT_NEAR(geos.area(ref.get()), expected, kBandAreaTolerance * expected) << side;
    }
}

TEST_F(OffsetOverridesGeosTest, SidesApartAgreeWithBands)
{
    // Sides at 0.3 but for a few, at their own distance. A slot's short
    // chords wholly inside the bands of the ones beside them, one after
    // another, and between two larger bands whose round ends cross beyond
    // them; a comb's first tooth rounded at the smaller distance where its
    // top meets both its sides, the outline starting at one of those
    // corners; a tooth's top and right side at 0.1, its corner with its left
    // side rounded at 0.1 and crossing the round end of the next tooth's
    // band, the gap between them (its bottom at 0.1) filled by the bands of
    // their sides. Teeth whose tops or sides at 0.1 and 0.5 meet at corners
    // rounded by the smaller distance, near another such corner across a
    // gap: a crossing on one lies where the larger band of the other would
    // reach with a round end, which the corner rounded by the smaller
    // distance takes the place of. Inwards, the bar's bottom and a gap's
    // bottom at 0.5 close the bar under the gap: their offsets run back along
    // each other, and the corner rounding the gap's bottom into the tooth's
    // side leaves that stretch touching the bottom's offset. Outwards from
    // two squares touching at a corner, the sides at 0.1 on one side of it
    // and 0.3 or 0.5 on the other: the larger band's round end about the
    // shared corner bounds the offset between the smaller ones. A slot's
    // chord at 0.5 between two at 0.1, the piece of the one before lying
    // wholly outside the circle about the corner after it; a chord at 0.1,
    // two at 0.3 and one at 0.5: the round end of the first piece at 0.3 and
    // the circle of the chord at 0.5 bound the offset over all three pieces
    // between, and the same the other way round, or over three chords at 0.1
    // that reach out of the circle of the one beyond. Inwards, a chord at 0.5
    // near the outline's start, the circle about its corner holding the
    // pieces of the chords up to the start, and cutting the first one.
    struct Case {
        const char* name;
        Contour contour;
        OffsetSide side;
        std::vector<std::pair<int, double>> own;
    };
    const Contour a_slot = chord_slot(6.0, 1.0, 24);
    const Contour a_comb = comb(5, 0.9, 0.55, 2.0);
    const Contour touching = corners_touching();
    const Case cases[] = {
        {"slot", a_slot, OffsetSide::Outward, {{46, 0.5}, {49, 0.5}}},
        {"slot", a_slot, OffsetSide::Inward, {{49, 0.5}}},
        {"slot", a_slot, OffsetSide::Inward, {{0, 0.5}, {25, 0.5}}},
        {"comb", a_comb, OffsetSide::Outward, {{17, 0.5}, {19, 0.5}}},
        {"comb", a_comb, OffsetSide::Outward, {{5, 0.1}, {6, 0.1}, {8, 0.1}}},
        {"comb", a_comb, OffsetSide::Outward, {{7, 0.1}, {9, 0.5}}},
        {"comb", a_comb, OffsetSide::Outward, {{15, 0.5}, {17, 0.1}}},
        {"comb", a_comb, OffsetSide::Outward, {{6, 0.5}, {10, 0.1}, {12, 0.5}}},
        {"comb", a_comb, OffsetSide::Inward, {{13, 0.5}, {14, 0.1}, {15, 0.5}}},
        {"comb", a_comb, OffsetSide::Inward, {{0, 0.5}, {4, 0.5}}},
        {"comb", a_comb, OffsetSide::Inward, {{0, 0.5}, {2, 0.1}, {8, 0.5}}},
        {"corners touching", touching, OffsetSide::Outward, {{5, 0.1}, {6, 0.1}}},
        {"corners touching", touching, OffsetSide::Outward, {{1, 0.5}, {5, 0.1}}},
        {"slot", a_slot, OffsetSide::Outward, {{36, 0.1}, {37, 0.5}, {38, 0.1}}},
        {"slot", a_slot, OffsetSide::Outward, {{18, 0.1}, {21, 0.5}}},
        {"slot", a_slot, OffsetSide::Outward, {{7, 0.5}, {10, 0.1}}},
        {"slot", a_slot, OffsetSide::Outward, {{7, 0.5}, {8, 0.1}, {9, 0.1}, {10, 0.1}}},
        {"slot", a_slot, OffsetSide::Inward, {{3, 0.5}}},
    };
    region_geos::Geos geos;
    for (const Case& k : cases) {
        std::vector<double> d(k.contour.points.size(), 0.3);
        std::string what = std::string(k.name) + (k.side == OffsetSide::Outward ? " out" : " in");
        for (const auto& [edge, own] : k.own) {
            d[static_cast<std::size_t>(edge)] = own;
            what += " " + std::to_string(edge) + " at " + std::to_string(own);
        }
        expect_like_bands(geos, k.contour, d, k.side, what);
    }
}

TEST_F(OffsetOverridesGeosTest, ConvexCornersPastAQuarterTurnAgreeWithBands)
{
    // The floor corners of ConvexCornersBetweenDifferentDistances that the
    // offset turns out of by a quarter turn or more, rounded by the smaller
    // distance. Past about 2.3 the slopes lean over the floor's ends: the
    // floor's band at 0.6 or 0.2 ends square beside the corner under the
    // slope, and the outline runs along that end and the slope's band
    // behind it (the joins came out done but a tenth of a unit off, or not
    // made).
    region_geos::Geos geos;
    for (double turn : {0.5 * kPi, 2.0, 2.6}) {
        for (bool sunk : {true, false}) {
            const Contour contour = floored(turn, sunk, 0.0, 0.0);
            for (double floor : {0.31, 0.6, 0.2}) {
                std::vector<double> d(contour.points.size(), 0.3);
                d[4] = floor;
                const std::string what = std::string(sunk ? "notch" : "plateau") + " turn " + std::to_string(turn) +
                                         " floor " + std::to_string(floor);
                expect_like_bands(geos, contour, d, sunk ? OffsetSide::Inward : OffsetSide::Outward, what);
            }
        }
    }
}

TEST_F(OffsetOverridesGeosTest, SlotHoleWithADistancePerChordAgreesWithBands)
{
    // A block with a slot for a hole, drawn as short chords each at a
    // distance of its own: outwards the hole shrinks by the bands of its
    // chords, inwards it grows by them, the block's sides at 0.3. The
    // hole runs clockwise, its offset turned back to run so.
    region_geos::Geos geos;
    const Contour outer = polygon_contour({{-8.0, -5.0}, {8.0, -5.0}, {8.0, 5.0}, {-8.0, 5.0}});
    const Contour hole = chord_slot(6.0, 1.0, 24);
    const BandShape spread{"slot hole", hole, 1.0, Spread::PerEdge, {}, 0, {}};
    const std::size_t n = hole.points.size();
    for (int seed = 1; seed <= 8; ++seed) {
        for (OffsetSide side : kBothSides) {
            std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));
            std::string what =
                std::string("seed ") + std::to_string(seed) + (side == OffsetSide::Outward ? " out" : " in");
            const std::vector<double> d = random_distances(rng, spread, &what);
            RegionPtr r{region_geos::region_of(Shape{outer, {region_geos::reversed(hole)}})};
            PathChain* inner = region_test::chain_at(r.get(), 1);
            OffsetSpec* spec = path_offset_spec_set_mode(nullptr, 0);
            spec->distances = path_list_new();
            // Edge j of the reversed hole is its edge n - 1 - j run backward.
            for (std::size_t j = 0; j < n; ++j)
                path_offset_spec_add(edge_at(inner, static_cast<int>(j)), nullptr, d[n - 1 - j], spec->distances);
            const double signed_d = side == OffsetSide::Outward ? 0.3 : -0.3;
            PathOffsetStatus status = PathOffsetStatus::Failed;
            RegionList out{path_region_offset(r.get(), signed_d, spec, nullptr, &status)};
            path_offset_spec_free(spec);
            EXPECT_EQ(status, PathOffsetStatus::Done) << what;
            ASSERT_EQ(out.count(), 1) << what;
            const region_geos::Geos::GeomPtr hole_offset =
                band_offset(geos, hole, d, side == OffsetSide::Outward ? OffsetSide::Inward : OffsetSide::Outward);
            ASSERT_TRUE(hole_offset) << what;
            const double expected = plain_area(outer, signed_d, 0) - geos.area(hole_offset.get());
            EXPECT_NEAR(out.area(), expected, kBandAreaTolerance * expected) << what;
        }
    }
}

TEST_F(OffsetOverridesGeosTest, RoundedCornersApartAgreeWithBands)
{
    // A block whose corners are quarter arcs of radius 1, the arcs and a few
    // sides at distances of their own: the bands of the arcs are sectors of
    // rings, beside those of the chords of the arcs cut fine (64 to a
    // quarter) that the reference is drawn from.
    struct Case {
        OffsetSide side;
        std::vector<std::pair<int, double>> own;  // by side, as rounded_block numbers them
    };
    const Case cases[] = {
        {OffsetSide::Outward, {{1, 0.5}, {3, 0.1}, {5, 0.5}, {7, 0.1}}},
        {OffsetSide::Outward, {{0, 0.1}, {1, 0.5}, {2, 0.1}, {6, 0.6}}},
        {OffsetSide::Inward, {{1, 0.5}, {3, 0.1}, {5, 0.5}, {7, 0.1}}},
        {OffsetSide::Inward, {{0, 0.6}, {3, 0.8}, {4, 0.1}}},
    };
    constexpr int kChords = 64;
    region_geos::Geos geos;
    const Contour block = rounded_block(1.0);
    for (const Case& c : cases) {
        std::vector<double> d(block.points.size(), 0.3);
        std::string what = c.side == OffsetSide::Outward ? "out" : "in";
        for (const auto& [side, own] : c.own) {
            d[static_cast<std::size_t>(side)] = own;
            what += " " + std::to_string(side) + " at " + std::to_string(own);
        }
        BandOffset ours;
        offset_by_edges(block, d, c.side, &ours);
        EXPECT_EQ(ours.status, PathOffsetStatus::Done) << what;
        // The chords of each arc at the arc's distance.
        std::vector<double> fine;
        for (std::size_t i = 0; i < block.points.size(); ++i)
            fine.insert(fine.end(), block.bulges[i] != 0.0 ? kChords : 1, d[i]);
        const Contour chords = polygon_contour(region_geos::densified(block, kChords));
        ASSERT_EQ(chords.points.size(), fine.size()) << what;
        const region_geos::Geos::GeomPtr ref = band_offset(geos, chords, fine, c.side);
        ASSERT_TRUE(ref) << what;
        const double expected = geos.area(ref.get());
        EXPECT_NEAR(ours.regions.area(), expected, kBandAreaTolerance * expected) << what;
    }
}

TEST_F(OffsetOverridesGeosTest, RandomDistancesPerEdgeAgreeWithBands)
{
    // The sides a shape's `sides` leave out may fail, but must say so: a
    // result they give as done agrees with the bands all the same.
    region_geos::Geos geos;
    for (const BandShape& s : band_shapes()) {
        for (int seed = 1; seed <= s.seeds; ++seed) {
            for (OffsetSide side : kBothSides) {
                std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));
                std::string what = std::string(s.name) + " seed " + std::to_string(seed) +
                                   (side == OffsetSide::Outward ? " out" : " in");
                const std::vector<double> d = random_distances(rng, s, &what);
                const bool asserted = std::find(s.sides.begin(), s.sides.end(), side) != s.sides.end();
                expect_like_bands(geos, s.contour, d, side, what, !asserted);
            }
        }
    }
}

}  // namespace
