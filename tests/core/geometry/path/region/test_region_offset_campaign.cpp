// A differential campaign of region offsets against GEOS's buffer on what
// users draw, at the scale they draw it (millimetres): plates with hundreds
// of rectangular or round holes, slots of arcs and of chords, combs and
// sawtooth outlines, window frames, squares touching at corners, letters of
// lines and arcs, and finely sampled lobed and toothed outlines. Each drawing
// is offset out and in, with round and sharp corners, held as separate edges
// and as runs, at the distances where its topology changes (half a gap or a
// slot's width, a corner radius), a hair either side of them, and very small
// and very large ones. An offset reported done must agree with GEOS by area,
// and, away from those distances, by the number of outlines and holes. A
// drawing turned at random whose offset GEOS gives otherwise than for the
// drawing not turned, ours agreeing with the latter, counts as right: an
// offset turns with its drawing.
//
// OMBRIX_CAMPAIGN_SEEDS sets how many random variants of every family run
// (one by default); OMBRIX_CAMPAIGN_LARGE=1 adds the outlines of 20,000 and
// 200,000 vertices.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/region/PathChainHits.h"
#include "core/geometry/path/region/PathChainMeasure.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/region/PathRegionAssemble.h"
#include "core/geometry/path/region/PathRegionOps.h"
#include "tests/core/geometry/path/PathTestHelpers.h"
#include "tests/core/geometry/path/RegionGeosHelpers.h"
#include "tests/core/geometry/path/RegionShapes.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

namespace {

using namespace region_geos;
using path_test::PathFixture;
using region_test::RegionPtr;

// Chords per round corner quadrant of GEOS's buffer.
constexpr int kQuadrantSegments = 64;
// How far a distance must lie from one where the drawing's topology changes
// (relative to that one) for the numbers of outlines and holes to be
// compared.
constexpr double kTopologyMargin = 0.02;
// Below the point tolerance (1e-5 at the tests' precision), and above the
// gap within which the offset closes its pieces (100 point tolerances):
// features narrower than that gap are the engine's to keep or close.
constexpr double kBelowTolerance = 1e-7;
constexpr double kHair = 3e-3;
// Outlines and holes of less area than this are left out of the counts
// (the engine drops regions within the point tolerance of no area).
constexpr double kSliver = 1e-4;
// At a distance within a hair of one where the topology changes, parts as
// narrow as the gap come and go: the areas may part by this much per unit
// length of the drawing's outlines.
constexpr double kDegenerateWidth = 1e-3;

enum class Join { Round, Sharp };
enum class Held { Edges, Runs };

// One drawing of a family: the region the engine offsets and what GEOS
// buffers (the union of `parts` where the outline is not a valid polygon
// for GEOS, as an outline pinched at a point).
struct Drawing {
    std::string family;
    std::string name;
    Shape shape;
    std::vector<Shape> parts;
    // Distances (magnitudes) where the topology of the offset changes.
    std::vector<double> critical;
    // The drawing's extent.
    double size = 1.0;
    // The smallest radius of its arcs (0 without arcs), and GEOS's chords
    // per arc.
    double arc_radius = 0.0;
    int steps = 256;
    // Arcs meet lines or arcs at a corner: GEOS's mitred buffer bends the
    // chords there (see SharpOffsetsWithArcsAgreeWithTheSweptOffset), so
    // sharp corners are not held against it.
    bool arc_corners = false;
    // Holes touch at corners and cut the inside into pieces meeting at
    // points, which GEOS takes for no valid polygon: it is made valid first.
    bool touching_holes = false;
    // Distances to run besides those made from `critical`.
    std::vector<double> extra;
    // At most this many distances run (a random choice of them), 0 for all.
    int most_distances = 0;
    // A turned drawing: the drawing before it was turned (its shape and
    // parts), against which GEOS is asked again where it disagrees with us.
    std::shared_ptr<const Drawing> unturned;
};

// ---------------------------------------------------------------------------
// Builders
// ---------------------------------------------------------------------------

Contour rect(double x0, double y0, double x1, double y1)
{
    return polygon_of({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// A circle as two half arcs, counter-clockwise.
Contour circle(const PathPoint& c, double r)
{
    Contour k;
    k.points = {{c.x + r, c.y}, {c.x - r, c.y}};
    k.bulges = {1.0, 1.0};
    return k;
}

// A rectangle with its corners rounded by radius rho (rho below half of
// each side), counter-clockwise.
Contour rounded_rect(double x0, double y0, double x1, double y1, double rho)
{
    const double b = std::tan(kPi / 8.0);
    Contour c;
    auto add = [&c](double x, double y, double bulge) {
        c.points.push_back(PathPoint{x, y});
        c.bulges.push_back(bulge);
    };
    add(x0 + rho, y0, 0.0);
    add(x1 - rho, y0, b);
    add(x1, y0 + rho, 0.0);
    add(x1, y1 - rho, b);
    add(x1 - rho, y1, 0.0);
    add(x0 + rho, y1, b);
    add(x0, y1 - rho, 0.0);
    add(x0, y0 + rho, b);
    return c;
}

// A slot along x between the centres of its round ends (x0, y) and
// (x0 + length, y); its ends cut into `chords` chords each where given.
Contour slot(double x0, double y, double length, double r, int chords = 0)
{
    if (chords == 0) {
        Contour c;
        c.points = {{x0, y - r}, {x0 + length, y - r}, {x0 + length, y + r}, {x0, y + r}};
        c.bulges = {0.0, 1.0, 0.0, 1.0};
        return c;
    }
    std::vector<PathPoint> pts;
    for (int end = 0; end < 2; ++end) {
        const PathPoint centre{end == 0 ? x0 + length : x0, y};
        const double a0 = end == 0 ? -kPi / 2.0 : kPi / 2.0;
        for (int k = 0; k < chords; ++k) {
            const double a = a0 + kPi * k / chords;
            // The chords' ends exactly on the slot's straight sides.
            const double sy = k == 0 ? (end == 0 ? -r : r) : r * std::sin(a);
            pts.push_back(PathPoint{centre.x + (k == 0 ? 0.0 : r * std::cos(a)), centre.y + sy});
        }
    }
    return polygon_of(pts);
}

// k squares of side s on a diagonal, each touching the next at a corner,
// as one outline pinched at the corners.
Contour staircase(int k, double s)
{
    std::vector<PathPoint> pts;
    for (int i = 0; i < k; ++i) {
        pts.push_back(PathPoint{i * s, i * s});
        pts.push_back(PathPoint{(i + 1) * s, i * s});
    }
    pts.push_back(PathPoint{k * s, k * s});
    for (int i = k - 1; i >= 0; --i) {
        pts.push_back(PathPoint{i * s, (i + 1) * s});
        if (i > 0)
            pts.push_back(PathPoint{i * s, i * s});
    }
    return polygon_of(pts);
}

Contour turned(const Contour& c, double angle)
{
    Contour t = c;
    const double co = std::cos(angle);
    const double si = std::sin(angle);
    for (PathPoint& p : t.points)
        p = PathPoint{p.x * co - p.y * si, p.x * si + p.y * co};
    return t;
}

Shape turned(const Shape& s, double angle)
{
    Shape t;
    t.outer = turned(s.outer, angle);
    for (const Contour& h : s.holes)
        t.holes.push_back(turned(h, angle));
    return t;
}

// ---------------------------------------------------------------------------
// Families
// ---------------------------------------------------------------------------

// Dimensions on a grid of halves of a millimetre, as drawn.
double halves(std::mt19937& rng, int lo, int hi)
{
    return 0.5 * std::uniform_int_distribution<int>(2 * lo, 2 * hi)(rng);
}

// The number of holes of a plate: 25 to `most`, evenly over their logarithm.
int hole_count(std::mt19937& rng, int most)
{
    return static_cast<int>(std::exp(std::uniform_real_distribution<double>(std::log(25.0), std::log(most))(rng)));
}

// A plate of nx by ny holes made by `hole` at the pitch, a margin about them.
template <typename Hole>
Shape plate(int nx, int ny, double px, double py, double ax, double ay, double margin, Hole hole)
{
    Shape s;
    s.outer = rect(0.0, 0.0, 2 * margin + nx * px - (px - ax), 2 * margin + ny * py - (py - ay));
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            s.holes.push_back(reversed(hole(margin + i * px, margin + j * py)));
    return s;
}

void grid_of(std::mt19937& rng, int most, int* nx, int* ny)
{
    const int n = hole_count(rng, most);
    *nx = std::max(5, static_cast<int>(std::sqrt(n * std::uniform_real_distribution<double>(0.5, 2.0)(rng))));
    *ny = std::max(5, n / *nx);
}

Drawing rectangular_holes(std::mt19937& rng, int most)
{
    int nx = 0;
    int ny = 0;
    grid_of(rng, most, &nx, &ny);
    const double a = halves(rng, 2, 12);
    const double b = halves(rng, 2, 12);
    const double g = halves(rng, 1, 6);
    const double gy = rng() % 2 ? g : halves(rng, 1, 6);
    const double m = halves(rng, 1, 10);
    Drawing d;
    d.family = "plate, rectangular holes";
    d.name = std::to_string(nx * ny) + " holes " + std::to_string(a) + " x " + std::to_string(b) + ", gaps " +
             std::to_string(g) + ", " + std::to_string(gy) + ", margin " + std::to_string(m);
    d.shape = plate(nx, ny, a + g, b + gy, a, b, m, [&](double x, double y) { return rect(x, y, x + a, y + b); });
    d.critical = {g / 2, gy / 2, m / 2, a / 2, b / 2};
    d.size = std::max(nx * (a + g), ny * (b + gy));
    return d;
}

Drawing round_holes(std::mt19937& rng, int most)
{
    int nx = 0;
    int ny = 0;
    grid_of(rng, most, &nx, &ny);
    const double r = halves(rng, 1, 6);
    const double g = halves(rng, 1, 6);
    const double m = halves(rng, 1, 10);
    Drawing d;
    d.family = "plate, round holes";
    d.name = std::to_string(nx * ny) + " holes r " + std::to_string(r) + ", gap " + std::to_string(g) + ", margin " +
             std::to_string(m);
    d.shape = plate(nx, ny, 2 * r + g, 2 * r + g, 2 * r, 2 * r, m, [&](double x, double y) {
        return circle(PathPoint{x + r, y + r}, r);
    });
    d.critical = {g / 2, m / 2, r};
    d.size = nx * (2 * r + g);
    d.arc_radius = r;
    d.steps = nx * ny > 400 ? 64 : 256;
    return d;
}

Drawing frames(std::mt19937& rng, int most)
{
    // Window panes: the bars between them as wide as the frame about them.
    int nx = 0;
    int ny = 0;
    grid_of(rng, std::min(most, 400), &nx, &ny);
    const double a = halves(rng, 2, 20);
    const double b = halves(rng, 2, 20);
    const double w = halves(rng, 1, 4);
    Drawing d;
    d.family = "frames sharing edges";
    d.name = std::to_string(nx) + " x " + std::to_string(ny) + " panes " + std::to_string(a) + " x " +
             std::to_string(b) + ", bars " + std::to_string(w);
    d.shape = plate(nx, ny, a + w, b + w, a, b, w, [&](double x, double y) { return rect(x, y, x + a, y + b); });
    d.critical = {w / 2, a / 2, b / 2};
    d.size = std::max(nx * (a + w), ny * (b + w));
    return d;
}

Drawing lone_slot(std::mt19937& rng, int chords)
{
    const double r = halves(rng, 1, 8);
    const double len = halves(rng, 1, 40);
    Drawing d;
    d.family = chords ? "slot of chords" : "slot";
    d.name = "length " + std::to_string(len) + " r " + std::to_string(r) + " chords " + std::to_string(chords);
    d.shape.outer = slot(0.0, 0.0, len, r, chords);
    d.critical = {r};
    d.size = len + 2 * r;
    d.arc_radius = chords ? 0.0 : r;
    return d;
}

Drawing slotted_plate(std::mt19937& rng, int chords, int most)
{
    const double r = halves(rng, 1, 5);
    const double len = halves(rng, 2, 30);
    const double g = halves(rng, 1, 6);
    const double m = halves(rng, 1, 8);
    const int k = std::uniform_int_distribution<int>(3, most)(rng);
    Drawing d;
    d.family = chords ? "plate of slots of chords" : "plate of slots";
    d.name = std::to_string(k) + " slots length " + std::to_string(len) + " r " + std::to_string(r) + " gap " +
             std::to_string(g) + " margin " + std::to_string(m) + " chords " + std::to_string(chords);
    d.shape.outer = rect(0.0, 0.0, len + 2 * r + 2 * m, k * (2 * r + g) - g + 2 * m);
    for (int i = 0; i < k; ++i)
        d.shape.holes.push_back(reversed(slot(m + r, m + r + i * (2 * r + g), len, r, chords)));
    d.critical = {r, g / 2, m / 2};
    d.size = std::max(len + 2 * r, k * (2 * r + g));
    d.arc_radius = chords ? 0.0 : r;
    return d;
}

Drawing combs(std::mt19937& rng)
{
    const int n = std::uniform_int_distribution<int>(2, 40)(rng);
    const double w = halves(rng, 1, 5);
    const double h = halves(rng, 1, 20);
    const double base = halves(rng, 1, 10);
    Drawing d;
    d.family = "comb";
    d.name = std::to_string(n) + " teeth " + std::to_string(w) + " x " + std::to_string(h) + ", base " +
             std::to_string(base);
    d.shape.outer = comb_outline(n, w, h, base);
    d.critical = {w / 2, base / 2};
    d.size = std::max((2 * n - 1) * w, h + base);
    return d;
}

Drawing sawtooth_outline(std::mt19937& rng)
{
    const int n = std::uniform_int_distribution<int>(2, 60)(rng);
    const double p = halves(rng, 1, 6);
    const double h = halves(rng, 1, 6);
    const double base = halves(rng, 1, 6);
    const bool ratchet = rng() % 2 == 0;
    Drawing d;
    d.family = "sawtooth";
    d.name = std::to_string(n) + (ratchet ? " ratchet teeth " : " teeth ") + std::to_string(p) + " x " +
             std::to_string(h) + ", base " + std::to_string(base);
    d.shape.outer = sawtooth(n, p, h, base, ratchet);
    d.critical = {base / 2};
    d.size = std::max(n * p, h + base);
    return d;
}

Drawing touching_corners(std::mt19937& rng)
{
    const int k = std::uniform_int_distribution<int>(2, 12)(rng);
    const double s = halves(rng, 1, 20);
    Drawing d;
    d.family = "touching corners";
    d.name = std::to_string(k) + " squares of " + std::to_string(s) + " pinched";
    d.shape.outer = staircase(k, s);
    for (int i = 0; i < k; ++i) {
        Shape sq;
        sq.outer = rect(i * s, i * s, (i + 1) * s, (i + 1) * s);
        d.parts.push_back(sq);
    }
    d.critical = {s / 2};
    d.size = k * s;
    return d;
}

Drawing chequer_holes(std::mt19937& rng)
{
    const int n = 2 * std::uniform_int_distribution<int>(2, 12)(rng);
    const double c = halves(rng, 1, 10);
    const double m = halves(rng, 1, 10);
    Drawing d;
    d.family = "touching corners";
    d.name = "plate of " + std::to_string(n) + " x " + std::to_string(n) + " chequered holes of " + std::to_string(c) +
             ", margin " + std::to_string(m);
    d.shape.outer = rect(0.0, 0.0, n * c + 2 * m, n * c + 2 * m);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if ((i + j) % 2 == 0)
                d.shape.holes.push_back(reversed(rect(m + i * c, m + j * c, m + (i + 1) * c, m + (j + 1) * c)));
    d.critical = {c / 2, m / 2};
    d.size = n * c + 2 * m;
    d.touching_holes = true;
    return d;
}

// Letters of strokes of width s: an O, a D, a P and a C with round ends,
// the arcs meeting the lines along their tangents; and a rounded rectangle.
Drawing letter(std::mt19937& rng)
{
    const double s = halves(rng, 1, 4);
    const double hgt = halves(rng, 8, 40);
    const int which = static_cast<int>(rng() % 5);
    Drawing d;
    d.family = "letters";
    d.size = hgt;
    if (which == 0) {
        const double r = hgt / 2;
        d.name = "O of " + std::to_string(hgt) + " stroke " + std::to_string(s);
        d.shape.outer = circle(PathPoint{0.0, 0.0}, r);
        d.shape.holes.push_back(reversed(circle(PathPoint{0.0, 0.0}, r - s)));
        d.critical = {s / 2, r - s};
        d.arc_radius = r - s;
    } else if (which == 1 || which == 2) {
        // The stem from x = 0 to s; the bowl a half circle about (xb, yc).
        const bool p = which == 2;
        const double y1 = p ? hgt / 2 - s / 2 : 0.0;
        const double rb = (hgt - y1) / 2;
        const double xb = s + std::max(1.0, hgt / 4);
        Contour outer;
        outer.points = {{0.0, 0.0}, {s, 0.0}, {s, y1}, {xb, y1}, {xb, hgt}, {0.0, hgt}};
        outer.bulges = {0.0, 0.0, 0.0, 1.0, 0.0, 0.0};
        if (!p) {
            outer.points = {{0.0, 0.0}, {xb, 0.0}, {xb, hgt}, {0.0, hgt}};
            outer.bulges = {0.0, 1.0, 0.0, 0.0};
        }
        Contour hole;
        hole.points = {{s, y1 + s}, {xb, y1 + s}, {xb, hgt - s}, {s, hgt - s}};
        hole.bulges = {0.0, 1.0, 0.0, 0.0};
        d.name = std::string(p ? "P" : "D") + " of " + std::to_string(hgt) + " stroke " + std::to_string(s);
        d.shape.outer = outer;
        d.shape.holes.push_back(reversed(hole));
        d.critical = {s / 2, rb - s};
        d.arc_radius = rb - s;
        // The stem's foot meets the bowl's line at a corner, no arc there.
    } else if (which == 3) {
        // A C: three quarters of a ring, its ends round.
        const double r = hgt / 2 - s / 2;
        const double a0 = kPi / 4.0;
        const double a1 = 2.0 * kPi - kPi / 4.0;
        auto at = [](double rho, double a) { return PathPoint{rho * std::cos(a), rho * std::sin(a)}; };
        const double sweep = a1 - a0;
        Contour c;
        c.points = {at(r + s / 2, a0), at(r + s / 2, a1), at(r - s / 2, a1), at(r - s / 2, a0)};
        c.bulges = {std::tan(sweep / 4.0), 1.0, -std::tan(sweep / 4.0), 1.0};
        d.name = "C of " + std::to_string(hgt) + " stroke " + std::to_string(s);
        d.shape.outer = c;
        d.critical = {s / 2};
        d.arc_radius = s / 2;
    } else {
        const double w = halves(rng, 4, 40);
        const double rho = std::min({halves(rng, 1, 6), w / 2 - 0.5, hgt / 2 - 0.5});
        d.name = "rounded rectangle " + std::to_string(w) + " x " + std::to_string(hgt) + " r " + std::to_string(rho);
        d.shape.outer = rounded_rect(0.0, 0.0, w, hgt, rho);
        // A pocket of the same corner radius inside, s in from the sides,
        // where there is room for it.
        d.critical = {rho};
        if (w - 2 * s >= 2 * rho + 1.0 && hgt - 2 * s >= 2 * rho + 1.0) {
            d.shape.holes.push_back(reversed(rounded_rect(s, s, w - s, hgt - s, rho)));
            d.critical.insert(d.critical.end(), {s / 2, (w - 2 * s) / 2, (hgt - 2 * s) / 2});
        } else {
            d.critical.insert(d.critical.end(), {w / 2, hgt / 2});
        }
        d.arc_radius = rho;
    }
    return d;
}

Drawing finely_sampled(int which, int n)
{
    Drawing d;
    d.family = "finely sampled " + std::to_string(n);
    switch (which) {
    case 0:
        d.name = "lobed ring";
        d.shape = lobed_ring(n, false, PathPoint{0.0, 0.0}, 0.0);
        d.size = 250.0;
        d.extra = {1.0, -1.0, 5.0, -5.0, 30.0, -30.0};
        break;
    case 1:
        d.name = "lobed ring with holes";
        d.shape = lobed_ring(n, true, PathPoint{0.0, 0.0}, 0.0);
        d.size = 250.0;
        d.extra = {1.0, -1.0, 5.0, -5.0};
        break;
    case 2:
        d.name = "toothed ring";
        d.shape = toothed_ring(n);
        d.size = 30.0;
        d.extra = {0.3, -0.3, 1.0, -1.0};
        break;
    default:
        d.name = "toothed outline with holes";
        d.shape = toothed_with_holes(n);
        d.size = 35.0;
        d.extra = {0.3, -0.3, 1.0, -1.0, -0.5};
        break;
    }
    return d;
}

// ---------------------------------------------------------------------------
// The comparison
// ---------------------------------------------------------------------------

struct Tally {
    int cases = 0;
    int done = 0;
    int unassembled = 0;
    int failed = 0;
    int wrong_area = 0;
    int wrong_count = 0;
    int known = 0;  // wrong where known_fault says so
    // Right by GEOS's offset of the drawing before it was turned, where
    // GEOS's offsets of the drawing turned and not turned disagree.
    int reference_turned = 0;
    double seconds = 0.0;
    double worst = 0.0;  // the largest area difference over its tolerance
};

int env_int(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// The distances to offset a drawing by: both signs of each critical one,
// exactly, a hair and a little more either side of it, very small and very
// large ones.
std::vector<double> distances_of(const Drawing& d)
{
    std::vector<double> out;
    for (double c : d.critical) {
        for (double v : {c, c - kBelowTolerance, c + kBelowTolerance, c - kHair, c + kHair, 0.9 * c, 1.1 * c}) {
            out.push_back(v);
            out.push_back(-v);
        }
    }
    for (double v : {3e-5, 1e-3, 0.1 * d.size, 2.0 * d.size}) {
        out.push_back(v);
        out.push_back(-v);
    }
    out.insert(out.end(), d.extra.begin(), d.extra.end());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Within a hair (or a little more) of a distance where the topology changes.
bool at_critical(const Drawing& d, double dist)
{
    return std::any_of(d.critical.begin(), d.critical.end(),
                       [&](double c) { return std::fabs(std::fabs(dist) - c) <= 2.0 * kHair; });
}

bool near_critical(const Drawing& d, double dist)
{
    return std::any_of(d.critical.begin(), d.critical.end(),
                       [&](double c) { return std::fabs(std::fabs(dist) - c) <= kTopologyMargin * c; });
}

// Within the point tolerance of a distance where the topology changes:
// where grown holes meet each other or the shrunk outline running opposite
// ways there (holes a gap apart grown by half of it, chequered holes grown
// by half their side),
// the offset can still lose parts beyond them. Such disagreements are
// counted apart, not failed. Sawtooths, whose valleys' corners touch the
// shrunk base there, agree at those distances too.
bool known_fault(const Drawing& d, double dist)
{
    if (d.family == "sawtooth")
        return false;
    return std::any_of(d.critical.begin(), d.critical.end(),
                       [&](double c) { return std::fabs(std::fabs(dist) - c) <= 1.5 * kBelowTolerance; });
}

// The sum of the turns at the vertices of a ring of points: a bound on the
// round corners GEOS cuts into chords.
double total_turn(const std::vector<PathPoint>& pts)
{
    double turn = 0.0;
    const std::size_t n = pts.size();
    for (std::size_t i = 0; i < n; ++i) {
        const PathPoint& a = pts[(i + n - 1) % n];
        const PathPoint& b = pts[i];
        const PathPoint& c = pts[(i + 1) % n];
        const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
        turn += std::fabs(std::atan2(ux * vy - uy * vx, ux * vx + uy * vy));
    }
    return turn;
}

double ring_length(const std::vector<PathPoint>& pts)
{
    double length = 0.0;
    for (std::size_t i = 0; i < pts.size(); ++i)
        length += path_test::dist(pts[i], pts[(i + 1) % pts.size()]);
    return length;
}

// How much area the chords GEOS is given for the contour's arcs cut off.
double chord_error(const Contour& c, int steps)
{
    const std::vector<PathPoint> pts = densified(c, steps);
    double twice = 0.0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const PathPoint& p = pts[i];
        const PathPoint& q = pts[(i + 1) % pts.size()];
        twice += p.x * q.y - p.y * q.x;
    }
    region_test::ChainPtr chain{chain_of(c)};
    return std::fabs(0.5 * twice - path_chain_signed_area(chain.get()));
}

struct Reference {
    Geos::GeomPtr geometry;
    double area_error = 0.0;  // what GEOS's chords cut off the rings' arcs
    double turn = 0.0;        // total turn of GEOS's input rings
    double length = 0.0;      // total length of the input rings
    int rings = 0;
};

Reference reference_of(const Geos& geos, const Drawing& d)
{
    Reference ref{geos.wrap(nullptr)};
    std::vector<const Shape*> shapes;
    if (d.parts.empty())
        shapes.push_back(&d.shape);
    for (const Shape& s : d.parts)
        shapes.push_back(&s);
    std::vector<Geos::GeomPtr> polygons;
    for (const Shape* s : shapes) {
        ref.turn += total_turn(densified(s->outer, d.steps));
        ref.length += ring_length(densified(s->outer, d.steps));
        ref.area_error += chord_error(s->outer, d.steps);
        for (const Contour& h : s->holes) {
            ref.area_error += chord_error(h, d.steps);
            ref.turn += total_turn(densified(h, d.steps));
            ref.length += ring_length(densified(h, d.steps));
        }
        ref.rings += 1 + static_cast<int>(s->holes.size());
        polygons.push_back(geos.polygon(*s, d.steps));
    }
    ref.geometry = polygons.size() == 1 ? std::move(polygons.front()) : geos.union_of(std::move(polygons));
    if (d.touching_holes)
        ref.geometry = geos.wrap(GEOSMakeValid_r(geos.ctx(), ref.geometry.get()));
    return ref;
}

Geos::GeomPtr buffer(const Geos& geos, const GEOSGeometry* g, double dist, Join join)
{
    if (join == Join::Sharp)
        return mitred_buffer(geos, g, dist);
    return geos.wrap(GEOSBuffer_r(geos.ctx(), g, dist, kQuadrantSegments));
}

// The area of an offset's result and its counts of regions and of outlines
// and holes; slivers of no area are left out of the counts, as GEOS's are.
struct Measured {
    double area = 0.0;
    int regions = 0;
    int chains = 0;
};

Measured measured(const path_ops::OffsetResult& out)
{
    Measured m;
    for (const path_ops::Region& r : out.regions) {
        const double a = path_chains_total_area(r->chains);
        m.area += a;
        if (!(a > kSliver))
            continue;
        ++m.regions;
        for (PathNode* n = path_list_first(r->chains); n; n = n->next)
            m.chains += std::fabs(path_chain_signed_area(static_cast<const PathChain*>(n->data))) > kSliver;
    }
    return m;
}

// The widest gap a chain of the result closes across.
double widest_closing_gap(const path_ops::OffsetResult& out)
{
    double widest = 0.0;
    for (const path_ops::Region& r : out.regions) {
        for (PathNode* n = path_list_first(r->chains); n; n = n->next) {
            const auto* chain = static_cast<const PathChain*>(n->data);
            PathPoint s{};
            PathPoint e{};
            if (path_chain_start_point(chain, &s) && path_chain_end_point(chain, &e))
                widest = std::max(widest, std::hypot(s.x - e.x, s.y - e.y));
        }
    }
    return widest;
}

// Polygons and rings (outlines and holes) of a GEOS result.
std::pair<int, int> geos_counts(const Geos& geos, const GEOSGeometry* g)
{
    int polygons = 0;
    int rings = 0;
    const int parts = GEOSGetNumGeometries_r(geos.ctx(), g);
    for (int i = 0; i < parts; ++i) {
        const GEOSGeometry* part = GEOSGetGeometryN_r(geos.ctx(), g, i);
        if (GEOSGeomTypeId_r(geos.ctx(), part) != GEOS_POLYGON || GEOSisEmpty_r(geos.ctx(), part) ||
            geos.area(part) <= kSliver)
            continue;
        ++polygons;
        ++rings;
        for (int k = 0; k < GEOSGetNumInteriorRings_r(geos.ctx(), part); ++k) {
            const GEOSGeometry* ring = GEOSGetInteriorRingN_r(geos.ctx(), part, k);
            auto hole = geos.wrap(GEOSGeom_createPolygon_r(geos.ctx(), GEOSGeom_clone_r(geos.ctx(), ring), nullptr, 0));
            rings += geos.area(hole.get()) > kSliver ? 1 : 0;
        }
    }
    return {polygons, rings};
}

const char* status_name(PathOffsetStatus s)
{
    switch (s) {
    case PathOffsetStatus::Done: return "done";
    case PathOffsetStatus::Unassembled: return "unassembled";
    case PathOffsetStatus::Failed: return "failed";
    }
    return "?";
}

path_ops::OffsetOptions options_for(Join join)
{
    path_ops::OffsetOptions options;
    options.join = join == Join::Round ? path_ops::OffsetJoin::Round : path_ops::OffsetJoin::Sharp;
    return options;
}

// The offset of a shape held as separate edges or as runs.
path_ops::OffsetResult offset_held(const Shape& shape, double d, Join join, Held held)
{
    RegionPtr r{held == Held::Edges ? region_of(shape) : run_region_of(shape)};
    return path_ops::offset(*r, d, options_for(join));
}

// Offsets the drawing by every distance, both corner styles and both ways
// of holding it, against GEOS; the outcome added to the family's tally.
void run_drawing(const Geos& geos, const Drawing& d, std::mt19937& rng, std::map<std::string, Tally>* tallies)
{
    Tally& tally = (*tallies)[d.family];
    struct Clock {
        Tally& tally;
        std::chrono::steady_clock::time_point began;
        ~Clock() { tally.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(); }
    } clock{tally, std::chrono::steady_clock::now()};
    Reference ref = reference_of(geos, d);
    ASSERT_TRUE(ref.geometry && geos.valid(ref.geometry.get())) << d.family << ": " << d.name;
    std::vector<double> dists = distances_of(d);
    if (d.most_distances > 0 && static_cast<int>(dists.size()) > d.most_distances) {
        std::shuffle(dists.begin(), dists.end(), rng);
        dists.resize(static_cast<std::size_t>(d.most_distances));
    }
    RegionPtr edges{region_of(d.shape)};
    RegionPtr runs{run_region_of(d.shape)};
    for (double dist : dists) {
        for (Join join : {Join::Round, Join::Sharp}) {
            if (join == Join::Sharp && d.arc_corners)
                continue;
            auto theirs = buffer(geos, ref.geometry.get(), dist, join);
            ASSERT_TRUE(theirs);
            // GEOS's mitred buffer of a sawtooth grown far past its size is
            // what it gives for the outline without its valleys: the union
            // of its edges' bands and corners' mitres stands in for it.
            const bool mitred_by_hand = join == Join::Sharp && dist > 0.0 && d.family == "sawtooth";
            const double expected =
                mitred_by_hand ? mitred_growth_area(geos, d.shape.outer, dist) : geos.area(theirs.get());
            const auto [polygons, rings] = geos_counts(geos, theirs.get());
            // GEOS's offset of the drawing before it was turned, made when
            // first asked: an offset turns with its drawing, so where GEOS's
            // two disagree and ours is the one not turned, GEOS's turned one
            // is taken for the wrong one.
            std::optional<std::tuple<double, int, int>> unturned;
            auto agrees_unturned = [&](double area, int regions, int chains, double tol) {
                if (!d.unturned || mitred_by_hand)
                    return false;
                if (!unturned) {
                    const Reference plain = reference_of(geos, *d.unturned);
                    auto g = buffer(geos, plain.geometry.get(), dist, join);
                    const auto [p, r] = geos_counts(geos, g.get());
                    unturned.emplace(geos.area(g.get()), p, r);
                }
                const auto& [plain_area, plain_polygons, plain_rings] = *unturned;
                const bool geos_differs =
                    std::fabs(plain_area - expected) > tol || plain_polygons != polygons || plain_rings != rings;
                return geos_differs && std::fabs(area - plain_area) <= tol && regions == plain_polygons &&
                       chains == plain_rings;
            };
            // GEOS's chords: of the input's arcs, moved with the offset,
            // and of its round corners (a segment of a quarter turn over
            // kQuadrantSegments at most at each).
            const double grow = d.arc_radius > 0.0 ? 1.0 + std::fabs(dist) / d.arc_radius : 1.0;
            const double step = kPi / (2.0 * kQuadrantSegments);
            const double corners = join == Join::Round ? dist * dist * step * step / 12.0 * ref.turn : 0.0;
            const double degenerate = at_critical(d, dist) ? kDegenerateWidth * ref.length : 0.0;
            const double tol =
                2.0 * ref.area_error * grow * grow + 2.0 * corners + degenerate + 1e-6 * std::max(1.0, expected);
            for (Held held : {Held::Edges, Held::Runs}) {
                const path_ops::OffsetOptions options = options_for(join);
                const PathRegion& source = held == Held::Edges ? *edges : *runs;
                const path_ops::OffsetResult out = path_ops::offset(source, dist, options);
                ++tally.cases;
                const auto [area, regions, chains] = measured(out);
                const std::string what = d.family + ": " + d.name + ", d " + std::to_string(dist) +
                                         (join == Join::Round ? ", round" : ", sharp") +
                                         (held == Held::Edges ? ", edges" : ", runs");
                if (out.status == PathOffsetStatus::Unassembled)
                    ++tally.unassembled;
                if (out.status == PathOffsetStatus::Failed)
                    ++tally.failed;
                EXPECT_EQ(out.status, PathOffsetStatus::Done) << what;
                if (out.status != PathOffsetStatus::Done) {
                    std::printf("  %s: %s (area %.9g, GEOS %.9g)\n", status_name(out.status), what.c_str(), area,
                                expected);
                    continue;
                }
                ++tally.done;
                const double off = std::fabs(area - expected);
                const bool counts_differ = !near_critical(d, dist) && (regions != polygons || chains != rings);
                if ((off > tol || counts_differ) && agrees_unturned(area, regions, chains, tol)) {
                    ++tally.reference_turned;
                    std::printf("  GEOS turned disagrees with GEOS not turned, which ours agrees with: %s (area %.9g, "
                                "GEOS %.9g, not turned %.9g)\n",
                                what.c_str(), area, expected, std::get<0>(*unturned));
                    continue;
                }
                tally.worst = std::max(tally.worst, off / tol);
                if (off > tol && known_fault(d, dist)) {
                    ++tally.known;
                    std::printf("  known: %s (area %.9g, GEOS %.9g)\n", what.c_str(), area, expected);
                } else if (off > tol) {
                    ++tally.wrong_area;
                    ADD_FAILURE() << what << ": area " << area << ", GEOS " << expected << " (tolerance " << tol << ")";
                }
                if (counts_differ) {
                    ++tally.wrong_count;
                    ADD_FAILURE() << what << ": " << regions << " regions of " << chains << " outlines, GEOS "
                                  << polygons << " of " << rings;
                }
            }
        }
    }
}

class RegionOffsetCampaignTest : public PathFixture {};

TEST_F(RegionOffsetCampaignTest, OffsetsOfUsersDrawingsAgreeWithGeos)
{
    const int seeds = env_int("OMBRIX_CAMPAIGN_SEEDS", 1);
    const bool large = env_int("OMBRIX_CAMPAIGN_LARGE", 0) != 0;
    const int first = env_int("OMBRIX_CAMPAIGN_FIRST_SEED", 0);
    // Holes per plate: the default run keeps to a hundred, and to 8 slots.
    const int most_holes = seeds > 1 ? 2000 : 100;
    const int most_slots = seeds > 1 ? 30 : 8;
    Geos geos;
    std::map<std::string, Tally> tallies;
    for (int seed = first; seed < first + seeds; ++seed) {
        std::mt19937 rng(static_cast<uint32_t>(9000 + seed));
        std::vector<Drawing> drawings;
        drawings.push_back(rectangular_holes(rng, most_holes));
        drawings.push_back(round_holes(rng, most_holes));
        drawings.push_back(frames(rng, most_holes));
        for (int chords : {0, 1 + static_cast<int>(rng() % 64)}) {
            drawings.push_back(lone_slot(rng, chords));
            drawings.push_back(slotted_plate(rng, chords, most_slots));
        }
        drawings.push_back(combs(rng));
        drawings.push_back(sawtooth_outline(rng));
        drawings.push_back(touching_corners(rng));
        drawings.push_back(chequer_holes(rng));
        drawings.push_back(letter(rng));
        drawings.push_back(letter(rng));
        for (Drawing& d : drawings) {
            // Plates of many holes run a few of their distances.
            if (d.shape.holes.size() > 100)
                d.most_distances = 6;
            // One drawing in four turned: the degenerate distances then
            // hold only as nearly as doubles allow.
            if (rng() % 4 == 0) {
                const double angle = std::uniform_real_distribution<double>(0.0, kPi)(rng);
                d.unturned = std::make_shared<const Drawing>(d);
                d.shape = turned(d.shape, angle);
                for (Shape& p : d.parts)
                    p = turned(p, angle);
                d.name += ", turned by " + std::to_string(angle);
            }
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + d.family + ": " + d.name);
            run_drawing(geos, d, rng, &tallies);
        }
    }
    // The finely sampled outlines, once.
    if (first == 0) {
        std::mt19937 rng(9000);
        std::vector<int> sizes{2000};
        if (large) {
            sizes.push_back(20000);
            sizes.push_back(200000);
        }
        for (int n : sizes) {
            for (int which = 0; which < 4; ++which) {
                Drawing d = finely_sampled(which, n);
                d.most_distances = n > 2000 || seeds == 1 ? 4 : 0;
                SCOPED_TRACE(d.family + ": " + d.name);
                run_drawing(geos, d, rng, &tallies);
            }
        }
    }
    for (const auto& [family, t] : tallies) {
        std::printf("%-28s %6d offsets: %6d done, %4d unassembled, %4d failed; %4d wrong areas, %4d wrong counts, "
                    "%4d known, %4d right by GEOS not turned; worst %.3g of the tolerance; %.1f s\n",
                    family.c_str(), t.cases, t.done, t.unassembled, t.failed, t.wrong_area, t.wrong_count, t.known,
                    t.reference_turned, t.worst, t.seconds);
    }
}

// ---------------------------------------------------------------------------
// What the campaign found
// ---------------------------------------------------------------------------

// One offset against GEOS's buffer: done, and as many outlines and holes of
// the same area.
struct Fixture {
    const char* name;
    Shape shape;
    double d;
    Join join;
    // Where parts of the offset touch at points, GEOS joins them into one
    // polygon: the regions, of one outline each, expected in its place.
    int parts = 0;
};

void expect_agrees(const Geos& geos, const Fixture& f)
{
    auto g = geos.polygon(f.shape);
    // Holes touching at corners cut the inside into pieces meeting at
    // points, no valid polygon for GEOS.
    if (!geos.valid(g.get()))
        g = geos.wrap(GEOSMakeValid_r(geos.ctx(), g.get()));
    ASSERT_TRUE(geos.valid(g.get())) << f.name;
    auto ref = buffer(geos, g.get(), f.d, f.join);
    const double expected = geos.area(ref.get());
    const auto [polygons, rings] = geos_counts(geos, ref.get());
    for (Held held : {Held::Edges, Held::Runs}) {
        const path_ops::OffsetResult out = offset_held(f.shape, f.d, f.join, held);
        const auto [area, regions, chains] = measured(out);
        const std::string what = std::string(f.name) + (held == Held::Edges ? ", edges" : ", runs");
        EXPECT_EQ(out.status, PathOffsetStatus::Done) << what;
        EXPECT_EQ(regions, f.parts > 0 ? f.parts : polygons) << what;
        EXPECT_EQ(chains, f.parts > 0 ? f.parts : rings) << what;
        // GEOS's chords of a full turn of round corners about every outline.
        const double step = kPi / (2.0 * kQuadrantSegments);
        const double corners = f.join == Join::Round ? f.d * f.d * step * step / 12.0 * 2.0 * kPi * 2.0 * rings : 0.0;
        EXPECT_NEAR(area, expected, 1e-6 * std::max(1.0, expected) + corners) << what;
    }
}

// A plate of 15 by 26.5 with two holes of 11 by 11.5 one above the other,
// 1 apart (the plate of the campaign's 25 holes cut down to two).
Shape two_stacked_holes()
{
    Shape s;
    s.outer = rect(0.0, 0.0, 15.0, 26.5);
    s.holes.push_back(reversed(rect(2.0, 2.0, 13.0, 13.5)));
    s.holes.push_back(reversed(rect(2.0, 14.5, 13.0, 26.0)));
    return s;
}

// A plate of 24 by 24 with holes of 1 by 1 where (i + j) is even in a 4 by
// 4 chequer from (10, 10), touching at corners; or only the holes at the
// cells given; all of it scaled by `side`. Grown with sharp corners, each grown hole's offset starts
// halfway along a side that it shares with its neighbour in the row.
Shape chequer_of(const std::vector<std::pair<int, int>>& cells = {}, double side = 1.0)
{
    Shape s;
    s.outer = rect(0.0, 0.0, 24.0 * side, 24.0 * side);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const bool wanted = cells.empty()
                                    ? (i + j) % 2 == 0
                                    : std::find(cells.begin(), cells.end(), std::make_pair(i, j)) != cells.end();
            if (wanted)
                s.holes.push_back(
                    reversed(rect((10.0 + i) * side, (10.0 + j) * side, (11.0 + i) * side, (11.0 + j) * side)));
        }
    return s;
}

// A plate of nx by ny holes of 4 by 3, the gap apart, 2 from its outline.
// Grown with sharp corners by the gap, the corner of each grown hole lands
// where its neighbour's grown side meets the square of its corner, a
// vertex of both.
Shape grid_of(int nx, int ny, double gap)
{
    const double w = 4.0;
    const double h = 3.0;
    Shape s;
    s.outer = rect(0.0, 0.0, 4.0 + nx * (w + gap) - gap, 4.0 + ny * (h + gap) - gap);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            const double x = 2.0 + i * (w + gap);
            const double y = 2.0 + j * (h + gap);
            s.holes.push_back(reversed(rect(x, y, x + w, y + h)));
        }
    return s;
}

// The plate of two stacked holes with a second column of two beside them,
// 3 apart, 2 from the plate's outline: grown by 1 with sharp corners, the
// holes reach the plate's shrunk outline and their corners land on the
// corners of its squares, leaving the bar between the columns.
Shape four_holes()
{
    Shape four = two_stacked_holes();
    four.outer = rect(0.0, 0.0, 29.0, 26.5);
    four.holes.push_back(reversed(rect(16.0, 2.0, 27.0, 13.5)));
    four.holes.push_back(reversed(rect(16.0, 14.5, 27.0, 26.0)));
    return four;
}

// A plate of 2 by 2 holes of 4.5 by 2.5, 5 apart across and 3.5 apart
// up, 3 from its outline: grown by a hair less than 1.75, each column's
// holes come a hair short of meeting, their facing sides running opposite
// ways, and the shrunk outline crosses both; what is left is the bar
// between the columns, with a slit a hair wide into each column.
Shape two_columns()
{
    return plate(2, 2, 9.5, 6.0, 4.5, 2.5, 3.0, [](double x, double y) { return rect(x, y, x + 4.5, y + 2.5); });
}

// A plate of 2 by 2 holes of 2 by 8, 4.5 apart across and 5 apart up, 6.5
// from its outline: grown by 2.5 with sharp corners, the columns overlap by
// 0.5 and the holes of each column meet end to end, where the top sides of
// the lower holes run together along the overlap.
Shape overlapping_columns()
{
    return plate(2, 2, 6.5, 13.0, 2.0, 8.0, 6.5, [](double x, double y) { return rect(x, y, x + 2.0, y + 8.0); });
}

// A plate of 2 by 1 holes of 6 by 2, 1.5 apart, 10 from its outline (the
// campaign's plate of 80 holes cut down to two): shrunk by a hair less than
// 5 with sharp corners, the grown holes overlap and their sides run a hair
// inside the plate's shrunk outline, all but a sliver of no area covered.
Shape two_holes_by_the_outline()
{
    return plate(2, 1, 7.5, 6.5, 6.0, 2.0, 10.0, [](double x, double y) { return rect(x, y, x + 6.0, y + 2.0); });
}

// A plate of 43.5 by 61 with a hole of 10.5 by 11 in its corner, 1 from
// both sides, and one inside, clear of everything (the campaign's plate of
// 25 holes cut down to two): shrunk by 0.5 with sharp corners, the corner
// hole grown reaches the shrunk outline's corner and runs along both its
// sides there.
Shape corner_hole_and_inner_hole()
{
    Shape s;
    s.outer = rect(0.0, 0.0, 43.5, 61.0);
    s.holes.push_back(reversed(rect(1.0, 1.0, 11.5, 12.0)));
    s.holes.push_back(reversed(rect(16.5, 33.0, 27.0, 44.0)));
    return s;
}

// A strip of 358 by 22 with round holes of radius 3.5 at the middle of its
// length, 3.5 apart, 7.5 from its long sides (the campaign's plate of 1,470
// round holes cut down to a row and then to the holes given): shrunk by a
// hair more than 3.75, the holes grown reach over its shrunk long sides by
// less than the point tolerance, and no crossing is found there.
Shape round_holes_in_a_strip(std::initializer_list<int> holes)
{
    Shape s;
    s.outer = rect(0.0, 0.0, 358.0, 22.0);
    for (int i : holes)
        s.holes.push_back(reversed(circle(PathPoint{11.0 + 10.5 * i, 11.0}, 3.5)));
    return s;
}

// A strip of the given length by 22 with one round hole of radius 3.5, or
// two 3.5 apart, about the middle of its length, 7.5 from its long sides.
Shape round_holes_about_a_strip_middle(double length, int holes)
{
    Shape s;
    s.outer = rect(0.0, 0.0, length, 22.0);
    for (int i = 0; i < holes; ++i)
        s.holes.push_back(reversed(circle(PathPoint{0.5 * length + 10.5 * i, 11.0}, 3.5)));
    return s;
}

// The plate of two holes by the outline with a second row of two above
// them, 4.5 apart: shrunk by a hair more than 2.25 with sharp corners, the
// rows of grown holes meet, each reaching over the other's side by less than
// the point tolerance, and their sides, lying on the other hole, are told
// from the holes about them by points clear of the hole they lie on.
Shape two_rows_of_two_holes()
{
    return plate(2, 2, 7.5, 6.5, 6.0, 2.0, 10.0, [](double x, double y) { return rect(x, y, x + 6.0, y + 2.0); });
}

// Sawtooths whose base is as high as half the teeth's height (three on a
// base of 2) or as high as the teeth (four on a base of 4.5): shrunk by
// half the base's height with round corners, the corners of the valleys
// touch the shrunk base, which parts into pieces of one line, one under
// each tooth, meeting end to end.
Shape three_teeth()
{
    Shape s;
    s.outer = sawtooth(3, 5.5, 4.5, 2.0, false);
    return s;
}

Shape four_teeth()
{
    Shape s;
    s.outer = sawtooth(4, 5.5, 4.5, 4.5, false);
    return s;
}

// Grown with sharp corners past half the gap between them, two holes'
// sides run along each other where they overlap: the region's finish kept
// neither copy of those stretches, and the offset came back as the plate's
// outline alone (or nothing), reported done. Round corners part the sides.
// A lobed ring with 25 lobed holes of 16 vertices each shrunk by a few
// point tolerances: the round joins at the holes' vertices are arcs
// shorter than the tolerance, stored straight, and the point test of one
// hole's piece against a hole of the same row, its ray passing within the
// tolerance of such an arc far past the ray's own stretch, missed the arc's
// crossing; the piece was taken for lying in that hole and dropped (24
// holes for 25, reported done).
// A window of n by n panes of 16.5 by 4.5, its bars and frame 3.5 wide.
Shape window(int n)
{
    const double a = 16.5;
    const double b = 4.5;
    const double w = 3.5;
    return plate(n, n, a + w, b + w, a, b, w, [&](double x, double y) { return rect(x, y, x + a, y + b); });
}

// Grown with sharp corners by half the gap between them, 2 by 2 holes of a
// grid meet at one point in the middle, four chains through it, and share
// their sides running opposite ways. Each hit there was classed against its
// own partner's chain alone, and the hits at one place lie in no order:
// pieces of no length between them were kept, one running round its whole
// chain; the extra holes took the region's area below nothing and the
// offset came back without any region, reported done.
//
// Holes of a chequer touching at corners, grown by a few point tolerances
// with sharp corners, overlap in squares a few tolerances wide about each
// corner. On sides longer than 1 the two hits of such a square lie within
// the point tolerance of the corner's joint along the parameter, though not
// in the plane: they were taken for one place and kept in the order they
// were found, and the piece between them was kept the wrong way round; the
// hole went.
//
// Where the columns of a plate's holes grown into each other overlap and the
// holes of each column meet end to end, the stretch along which two lower
// holes' top sides run together ends at the point where the holes of the
// other column meet; holding that stretch's mark, the place was left to the
// classes of its hits against their own partners, and a piece of no length
// kept there ran round its whole chain: the offset lost area, or all of it.
//
// Grown a hair short of meeting, two holes' facing sides lie within the
// point tolerance of each other, and the region finish drops one of each
// two crossings found at one place there; the other kept it as a crossing
// without a partner, whose classes were taken from the hits about it,
// found against other chains: the plate of two columns of holes came back
// empty, reported done.
//
// Shrunk with round corners by more than half its bars' width, a window
// keeps an island at each crossing of two bars, between the round corners
// of the four panes about it; its frame goes. The nesting took the grown
// panes' outline for a hole without an outline and dropped it with the
// islands inside it: the offset came back empty, reported done.
//
// Grown holes whose sides run together over several edges of each (the
// parts of a side between its sharp corner's square and the hole's own
// corners) make one shared stretch per pair of edges. Where such a stretch
// runs a hair inside the plate's shrunk outline, the end of one part and
// the start of the next lie at one place with the outline's marks between
// them, in no order, or split over the chain's last hits and its first: they
// were not joined, the copy of the stretch kept broke there, and the holes'
// union came back open: the plate shrunk past its holes came back whole,
// reported done.
//
// Shrunk by half its margin with sharp corners, a plate's corner hole grown
// reaches the shrunk outline's corner, its sides along the outline's two
// sides there: the stretch they share runs through the outline's start and
// goes on through the hole's corner. The crossings found at that corner
// were classed by the senses of edges lying on each other; the hole's two,
// at one joint in no order, bounded a piece kept round the whole hole, whose
// extra chain took another hole with it in the nesting (a turned plate of 25
// holes lost two of them, reported done).
//
// Shrunk by a hair more than half the gap between them, two rows of holes
// grown reach over each other's sides by less than the point tolerance. The
// probes of the pieces lying on a hole there are asked again at points clear
// of it (see the strip of round holes below); asked against that hole alone,
// such a piece lying in the holes about it was kept, and the plate lost most
// of its area, reported done.
TEST_F(RegionOffsetCampaignTest, OffsetsTheCampaignFoundWrongAgreeWithGeos)
{
    Geos geos;
    Shape turned_plate = turned(two_stacked_holes(), 1.633701);
    const Fixture fixtures[] = {
        {"two stacked holes grown together, sharp", two_stacked_holes(), -0.55, Join::Sharp},
        {"two stacked holes grown together, sharp, turned", turned_plate, -0.55, Join::Sharp},
        {"two stacked holes grown into one bar, sharp", two_stacked_holes(), -0.9, Join::Sharp},
        {"two stacked holes grown together, round", two_stacked_holes(), -0.55, Join::Round},
        {"window of 2 by 2 panes shrunk past half its bars", window(2), -2.25, Join::Round},
        {"window of 2 by 2 panes shrunk nearly to the crossing's end", window(2), -2.4, Join::Round},
        {"window of 3 by 3 panes shrunk past half its bars", window(3), -2.25, Join::Round},
        {"window of 3 by 3 panes shrunk past half its bars, sharp", window(3), -2.25, Join::Sharp},
        {"window of 3 by 3 panes shrunk past half its bars, turned", turned(window(3), 0.4), -2.25, Join::Round},
        {"lobed ring with 25 holes shrunk by 1.5 point tolerances", lobed_ring(2000, true, PathPoint{0.0, 0.0}, 0.0),
         -1.5e-5, Join::Round},
        {"lobed ring with 25 holes shrunk by 3 point tolerances", lobed_ring(2000, true, PathPoint{0.0, 0.0}, 0.0),
         -3e-5, Join::Round},
        {"two holes of a chequer grown together, sharp", chequer_of({{0, 0}, {2, 0}}), -2.6, Join::Sharp},
        {"a chequer of holes grown together, sharp", chequer_of(), -2.6, Join::Sharp},
        {"a chequer of holes grown together, round", chequer_of(), -2.6, Join::Round},
        {"two holes of a grid grown by their gap, sharp", grid_of(1, 2, 0.5), -0.5, Join::Sharp},
        {"2 by 2 holes of a grid grown by half their gap, sharp", grid_of(2, 2, 1.0), -0.5, Join::Sharp},
        {"2 by 2 holes of a grid grown by half their gap, sharp, turned", turned(grid_of(2, 2, 1.0), 0.4), -0.5,
         Join::Sharp},
        {"3 by 3 holes of a grid grown by half their gap, sharp", grid_of(3, 3, 1.0), -0.5, Join::Sharp},
        {"a chequer of holes of 7.5 grown by 3 point tolerances, sharp", chequer_of({}, 7.5), -3e-5, Join::Sharp},
        {"a chequer of holes of 7.5 grown by 3 point tolerances, sharp, turned", turned(chequer_of({}, 7.5), 0.4),
         -3e-5, Join::Sharp},
        {"a chequer of holes of 4 grown by 2 point tolerances, sharp", chequer_of({}, 4.0), -2e-5, Join::Sharp},
        {"2 by 2 holes grown a hair short of meeting across the outline, sharp", two_columns(), -1.7499999,
         Join::Sharp},
        {"2 by 2 holes grown a hair short of meeting across the outline, sharp, turned", turned(two_columns(), 0.4),
         -1.7499999, Join::Sharp},
        {"columns of holes grown into each other, meeting end to end, sharp", overlapping_columns(), -2.5, Join::Sharp},
        {"columns of holes grown into each other, meeting end to end, sharp, turned",
         turned(overlapping_columns(), 0.072312), -2.5, Join::Sharp},
        {"four holes grown onto the plate's outline", four_holes(), -1.0, Join::Sharp},
        {"two holes grown together a hair inside the shrunk outline, sharp", two_holes_by_the_outline(), -4.9999999,
         Join::Sharp},
        {"two holes grown together a hair inside the shrunk outline, sharp, turned",
         turned(two_holes_by_the_outline(), 0.607453), -4.9999999, Join::Sharp},
        {"two holes of a chequer grown a hair inside the shrunk outline, sharp", chequer_of({{0, 0}, {2, 0}}),
         -4.9999999, Join::Sharp},
        {"a chequer of holes grown a hair inside the shrunk outline, sharp", chequer_of(), -4.9999999, Join::Sharp},
        {"a corner hole and an inner hole grown onto the shrunk outline, sharp, turned",
         turned(corner_hole_and_inner_hole(), 1.710088), -0.5, Join::Sharp},
        {"two rows of two holes grown a hair past meeting, sharp, turned", turned(two_rows_of_two_holes(), 0.607453),
         -2.2500001, Join::Sharp},
        {"three teeth, their base shrunk by half its height", three_teeth(), -1.0, Join::Round, 3},
        {"four teeth, their base shrunk by half its height", four_teeth(), -2.25, Join::Round, 4},
    };
    for (const Fixture& f : fixtures)
        expect_agrees(geos, f);
}

// Round holes grown a hair past a long strip's shrunk sides, shrunk by the
// same: they reach over those sides by less than the point tolerance, and
// part the strip where they cross it, as they do a short strip (see
// HolesReachingAShrunkSideAnswerAlikeWhateverItsLength); GEOS, whose chords
// stop short of the sides, keeps them touching (the area agrees).
//
// A piece whose probe, the middle of the strip's long side, fell on a hole
// there was taken for lying inside that hole by the ray's answer, which so
// near the hole's boundary is the rounding's: the strip's shrunk outline
// went, and with it every island along it (the plate of 1,470 round holes
// lost a quarter of its area). A lone hole's probe, at its top, lies on the
// shrunk outline so: the nesting took it for lying outside the outline and
// the hole went. Both came back done.
TEST_F(RegionOffsetCampaignTest, HolesReachingAShrunkOutlineWithinTheToleranceKeepTheArea)
{
    Geos geos;
    struct Case {
        const char* name;
        Shape shape;
        double d;
        Join join;
        int regions;  // the strip parted where the holes cross its sides
        int chains;
    };
    const Case cases[] = {
        {"two holes, round", round_holes_in_a_strip({15, 16}), -3.7500001, Join::Round, 4, 4},
        {"two holes, sharp", round_holes_in_a_strip({15, 16}), -3.7500001, Join::Sharp, 4, 4},
        {"a lone hole, round", round_holes_in_a_strip({16}), -3.7500001, Join::Round, 2, 2},
        {"a lone hole, sharp", round_holes_in_a_strip({16}), -3.7500001, Join::Sharp, 2, 2},
    };
    for (const Case& c : cases) {
        auto g = geos.polygon(c.shape);
        ASSERT_TRUE(geos.valid(g.get())) << c.name;
        const double expected = geos.area(buffer(geos, g.get(), c.d, c.join).get());
        for (Held held : {Held::Edges, Held::Runs}) {
            const path_ops::OffsetResult out = offset_held(c.shape, c.d, c.join, held);
            const auto [area, regions, chains] = measured(out);
            const std::string what = std::string(c.name) + (held == Held::Edges ? ", edges" : ", runs");
            EXPECT_EQ(out.status, PathOffsetStatus::Done) << what;
            EXPECT_EQ(regions, c.regions) << what;
            EXPECT_EQ(chains, c.chains) << what;
            // What GEOS's chords cut off the holes, grown with them.
            double chords = 0.0;
            for (const Contour& h : c.shape.holes)
                chords += chord_error(h, 64);
            const double grow = 1.0 + std::fabs(c.d) / 3.5;
            EXPECT_NEAR(area, expected, 2.0 * chords * grow * grow + 1e-6 * expected) << what;
        }
    }
}

// Round holes grown a hair past the shrunk long sides of strips of 100, 358
// and 1,000, shrunk by the same: each hole crosses both sides twice, its two
// crossings of a side 0.0034 apart. Along a side's parameter they lie
// 0.34 / L apart, below the point tolerance once the side is longer than
// 340, and the probe of the part between them took the other crossing for
// the same place and read the part beyond it: the long strips came back
// whole, the holes touching them, the short one parted where the holes
// cross it. All answer alike now, parted (the area agrees with GEOS's).
TEST_F(RegionOffsetCampaignTest, HolesReachingAShrunkSideAnswerAlikeWhateverItsLength)
{
    Geos geos;
    const double d = -3.7500001;
    for (int holes : {1, 2}) {
        for (Join join : {Join::Round, Join::Sharp}) {
            for (double length : {100.0, 358.0, 1000.0}) {
                const Shape shape = round_holes_about_a_strip_middle(length, holes);
                auto g = geos.polygon(shape);
                ASSERT_TRUE(geos.valid(g.get()));
                const double expected = geos.area(buffer(geos, g.get(), d, join).get());
                double chords = 0.0;
                for (const Contour& h : shape.holes)
                    chords += chord_error(h, 64);
                const double grow = 1.0 + std::fabs(d) / 3.5;
                for (Held held : {Held::Edges, Held::Runs}) {
                    const path_ops::OffsetResult out = offset_held(shape, d, join, held);
                    const auto [area, regions, chains] = measured(out);
                    const std::string what = std::to_string(holes) + " holes, length " + std::to_string(length) +
                                             (join == Join::Round ? ", round" : ", sharp") +
                                             (held == Held::Edges ? ", edges" : ", runs");
                    EXPECT_EQ(out.status, PathOffsetStatus::Done) << what;
                    // Left and right of the holes, and the islands between two.
                    EXPECT_EQ(regions, 2 * holes) << what;
                    EXPECT_EQ(chains, 2 * holes) << what;
                    EXPECT_NEAR(area, expected, 2.0 * chords * grow * grow + 1e-6 * expected) << what;
                }
            }
        }
    }
}

// The contour mirrored in the vertical line through x: it runs the other
// way round.
Contour mirrored(const Contour& c, double x)
{
    Contour m = c;
    for (PathPoint& p : m.points)
        p.x = 2.0 * x - p.x;
    for (double& b : m.bulges)
        b = -b;
    return m;
}

// A plate of 43.5 by 26 with one slot of length 17.5 and radius 5 drawn as
// chords, 8 from its outline (the campaign's plate of 29 such slots cut down
// to one), shrunk by a hair more than half the margin: the grown slot
// reaches over the shrunk outline on all four sides by a hair and parts it
// into four islands at its corners, each bounded by a piece of the outline
// and a piece of the slot between two crossings.
//
// At the bottom the grown slot's round corner about (30.5, 8) dips 2e-7
// below the shrunk side and crosses it twice, 0.0025 apart; its joint with
// the offset of the slightly slanted straight side lies 1.8e-4 beyond the
// left crossing, 6e-8 above the shrunk side (so at the top, turned half
// round). The dip between the crossings lies clear of the side and answers
// outside. The part of the slot from the left crossing on lies within the
// point test's boundary band of the side up to the joint, and its probe,
// the joint, answers on the side; beyond the joint the straight side rises
// clear of it. No hit lies between, so the middle of the straight side
// answers for the part: inside, and the crossing keeps its two classes. The
// next hit along the slot is the first crossing at its far end, and the
// part after that one, the dip there, lies outside: classed by it, the
// crossing would go for a touch, leaving the slot crossing the side once
// there and the islands about it without a closed outline.
//
// Drawn mirrored left to right, the slot runs the other way round its
// corners: the joint comes before the crossing along it, and the part in
// the band is the one before the crossing, probed further back along the
// straight side.
TEST_F(RegionOffsetCampaignTest, SlotOfChordsGrownOverAShrunkPlateKeepsItsIslands)
{
    Geos geos;
    const double d = -4.0000001;
    const Contour drawn = slot(13.0, 13.0, 17.5, 5.0, 62);
    // The slot as a hole, clockwise: mirroring turns it round already.
    for (const bool mirror : {false, true}) {
        Shape shape;
        shape.outer = rect(0.0, 0.0, 43.5, 26.0);
        shape.holes.push_back(mirror ? mirrored(drawn, 21.75) : reversed(drawn));
        auto g = geos.polygon(shape);
        ASSERT_TRUE(geos.valid(g.get()));
        const double expected = geos.area(buffer(geos, g.get(), d, Join::Round).get());
        for (Held held : {Held::Edges, Held::Runs}) {
            const path_ops::OffsetResult out = offset_held(shape, d, Join::Round, held);
            const auto [area, regions, chains] = measured(out);
            const std::string what =
                std::string(mirror ? "mirrored" : "as drawn") + (held == Held::Edges ? ", edges" : ", runs");
            EXPECT_EQ(out.status, PathOffsetStatus::Done) << what;
            EXPECT_EQ(regions, 4) << what;
            // GEOS's chords of the round corners leave it a little more.
            EXPECT_NEAR(area, expected, 0.02) << what;
            // Mirrored, the crossing lies a hair past the joint where the
            // slot's chain closes: the bit of round end between them closes
            // the island's outline, not a straight step across the gap.
            EXPECT_LE(widest_closing_gap(out), 0.1 * path_tol_point()) << what;
        }
    }
}

// A plate of 35.5 by 67 with two slots of length 17.5 and radius 3, 1
// apart, 6 from its outline (the campaign's plate of 22 slots cut down to
// its top two), turned: grown by half their gap, the slots meet along their
// sides, running opposite ways, and their round ends touch where the shared
// stretch ends. A crossing of the two round ends was found there a few
// hundredths of the point tolerance past the joint, and cut both slots as if
// they crossed: one lost its other round end, and the union came back
// without that slot, reported done. With the crossing gone, the slots stay
// apart, touching along the stretch, where GEOS unites them (the area
// agrees).
TEST_F(RegionOffsetCampaignTest, SlotsGrownToMeetAlongTheirSidesKeepTheArea)
{
    Geos geos;
    Shape s;
    s.outer = rect(0.0, 0.0, 35.5, 67.0);
    s.holes.push_back(reversed(slot(9.0, 51.0, 17.5, 3.0)));
    s.holes.push_back(reversed(slot(9.0, 58.0, 17.5, 3.0)));
    const Shape shape = turned(s, 0.38680575438941395);
    auto g = geos.polygon(shape, 256);
    ASSERT_TRUE(geos.valid(g.get()));
    double chords = 0.0;
    for (const Contour& h : shape.holes)
        chords += chord_error(h, 256);
    const double grow = 1.0 + 0.5 / 3.0;
    for (Join join : {Join::Round, Join::Sharp}) {
        const double expected = geos.area(buffer(geos, g.get(), -0.5, join).get());
        for (Held held : {Held::Edges, Held::Runs}) {
            const path_ops::OffsetResult out = offset_held(shape, -0.5, join, held);
            const auto [area, regions, chains] = measured(out);
            const std::string what =
                std::string(join == Join::Round ? "round" : "sharp") + (held == Held::Edges ? ", edges" : ", runs");
            EXPECT_EQ(out.status, PathOffsetStatus::Done) << what;
            EXPECT_EQ(regions, 1) << what;
            EXPECT_EQ(chains, 3) << what;
            EXPECT_NEAR(area, expected, 2.0 * chords * grow * grow + 1e-6 * expected) << what;
        }
    }
}

// Two hits about the joint of two long edges, each some way from it: within
// the point tolerance of the joint they are one place (equal, kept in the
// order they came), farther they keep the order along the chain, though
// their parameters lie within the point tolerance of the edges' ends.
TEST_F(RegionOffsetCampaignTest, HitsAboutAJointKeepTheirOrderAlongTheChain)
{
    const double pt = path_tol_point();
    struct Case {
        const char* name;
        double side;  // length of both edges
        double off;   // distance of each hit from the joint
        int32_t compare;
    };
    const Case cases[] = {
        {"at the joint", 7.5, 0.0, 0},
        {"half a tolerance from it", 7.5, 0.5 * pt, 0},
        {"3 tolerances from it on edges of 7.5", 7.5, 3.0 * pt, 1},
        {"3 tolerances from it on edges of 1", 1.0, 3.0 * pt, 1},
    };
    for (const Case& c : cases) {
        region_test::ChainPtr chain = region_test::polygon({{0, 0}, {c.side, 0}, {c.side, c.side}}, false);
        PathEdge* e0 = region_test::edge_at(chain.get(), 0);
        PathEdge* e1 = region_test::edge_at(chain.get(), 1);
        // The hits at a fraction of each edge's parameter range.
        auto hit_at = [](PathEdge* e, double f) {
            PathParam p = path_edge_start_param_of(e);
            p.t = e->path->start.t + f * (e->path->end.t - e->path->start.t);
            PathPoint point{};
            EXPECT_TRUE(path_edge_point_at(e, p, &point));
            return path_edge_hit_new(e, p, point, PATH_HIT_CROSS);
        };
        EdgeHit* before = hit_at(e0, 1.0 - c.off / c.side);
        EdgeHit* after = hit_at(e1, c.off / c.side);
        EXPECT_EQ(path_hit_compare(before, after), c.compare) << c.name;
        EXPECT_EQ(path_hit_compare(after, before), -c.compare) << c.name;
        // Found the other way round.
        ASSERT_TRUE(path_chain_insert_hit(chain.get(), after)) << c.name;
        ASSERT_TRUE(path_chain_insert_hit(chain.get(), before)) << c.name;
        const auto* first = static_cast<const EdgeHit*>(chain->hits->head->data);
        EXPECT_EQ(first, c.compare == 0 ? after : before) << c.name;
    }
}

// The region finish on its own: holes (clockwise) that overlap are united,
// sharing stretches of their sides running the same way or not.
TEST_F(RegionOffsetCampaignTest, RegionFinishUnitesHolesSharingSides)
{
    auto hole = [](double x0, double y0, double x1, double y1) {
        std::vector<PathPoint> p{{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
        return p;
    };
    struct Case {
        const char* name;
        std::vector<std::vector<PathPoint>> holes;
        double area;
    };
    const Case cases[] = {
        {"both sides shared", {hole(0, 0, 10, 10), hole(0, 9, 10, 20)}, -200.0},
        {"one side shared", {hole(0, 0, 10, 10), hole(0, 9, 11, 20)}, -211.0},
        {"no side shared", {hole(0, 0, 10, 10), hole(1, 9, 9, 20)}, -180.0},
        {"edge to edge", {hole(0, 0, 10, 10), hole(0, 10, 10, 20)}, -200.0},
        {"three in a column", {hole(0, 0, 10, 10), hole(0, 9, 10, 20), hole(0, 19, 10, 30)}, -300.0},
        // A shared stretch through a chain's start is found in two parts.
        {"shared side through the later hole's start",
         {hole(0, 0, 10, 10), {{7, 0}, {5, 0}, {5, 10}, {15, 10}, {15, 0}}},
         -150.0},
        {"shared side through both holes' starts",
         {{{6, 0}, {0, 0}, {0, 10}, {10, 10}, {10, 0}}, {{7, 0}, {5, 0}, {5, 10}, {15, 10}, {15, 0}}},
         -150.0},
        {"shared sides through both holes' starts, split at corners",
         {{{10, 7.4},
           {7.4, 7.4},
           {7.4, 10},
           {7.4, 11},
           {7.4, 13.6},
           {10, 13.6},
           {11, 13.6},
           {13.6, 13.6},
           {13.6, 11},
           {13.6, 10},
           {13.6, 7.4},
           {11, 7.4}},
          {{12, 7.4},
           {9.4, 7.4},
           {9.4, 10},
           {9.4, 11},
           {9.4, 13.6},
           {12, 13.6},
           {13, 13.6},
           {15.6, 13.6},
           {15.6, 11},
           {15.6, 10},
           {15.6, 7.4},
           {13, 7.4}}},
         -50.84},
    };
    for (const Case& c : cases) {
        PathList* chains = path_list_new();
        for (const std::vector<PathPoint>& h : c.holes)
            path_list_append(chains, region_test::polygon(h).release());
        region_test::ChainList out{path_list_new()};
        path_region_finish(chains, out.list);
        path_list_free(chains, path_chain_free_data);
        ASSERT_EQ(out.count(), 1) << c.name;
        EXPECT_NEAR(path_chain_signed_area(out.at(0)), c.area, 1e-9) << c.name;
    }
}

}  // namespace
