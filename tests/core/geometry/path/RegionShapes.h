// Outlines users draw, for the tests of the region engine against GEOS:
// combs, lobed and toothed outlines sampled finely, and GEOS's mitred
// buffer to hold sharp offsets against.
#pragma once

#include <geos_c.h>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "tests/core/geometry/path/RegionGeosHelpers.h"

namespace region_geos {

// A lobed outline with rounded teeth, sampled at n points: the finely sampled
// outline a tracer or digitiser gives, its segments far shorter than the
// offset distance. Counter-clockwise, clockwise when `ccw` is false.
inline Contour toothed(const PathPoint& centre, double r, double lobe, int lobes, double tooth, int teeth, int n,
                       bool ccw, double phase = 0.0)
{
    Contour c;
    for (int i = 0; i < n; ++i) {
        const double a = (ccw ? 1.0 : -1.0) * 2.0 * kPi * i / n + phase;
        const double rho = r + lobe * std::sin(lobes * a) + tooth * std::tanh(3.0 * std::sin(teeth * a));
        c.points.push_back(PathPoint{centre.x + rho * std::cos(a), centre.y + rho * std::sin(a)});
        c.bulges.push_back(0.0);
    }
    return c;
}

// A toothed ring and a toothed outline with 25 holes, sampled at n points
// (at 20,000: segments about 0.005 on the ring for an offset of 1, 0.006 on
// the outline and 0.009 in its holes). Before the offset checked where its
// pieces cross, the pieces inside the tight bends of the teeth crossed each
// other by the thousand, their crossings kept both pieces, and the offset
// never closed (an empty result). At 30,000 the ring's outward offset still
// did not close: its pieces ran together over several edges of each, and
// the stretches where they did were kept unchecked, deep inside the bends
// too; it is now offset again deciding every part by probes. Shrunk by 0.5,
// the outline's holes grow together round 16 islands, which were nested as
// holes of the outline (one region for GEOS's 17). At 50,000 (segments of
// 0.002, shorter than the join distance) the clean-up of the input dropped
// the short edges round the teeth one after another and cut the bends off:
// the ring's outward offset was short by 2e-4 of its area while reported
// done; the offsets of both shapes at 200,000 vertices, about 1 % off then,
// are compared with GEOS's in the region benchmark.
inline Shape toothed_ring(int n)
{
    Shape ring;
    ring.outer = toothed(PathPoint{0.0, 0.0}, 12.0, 1.5, 5, 2.5, 8, n * 4 / 5, true);
    ring.holes.push_back(toothed(PathPoint{0.0, 0.0}, 6.0, 0.8, 3, 0.0, 1, n / 5, false));
    return ring;
}

inline Shape toothed_with_holes(int n)
{
    Shape holes;
    const int per_hole = n / 50;
    holes.outer = toothed(PathPoint{0.0, 0.0}, 16.0, 1.5, 7, 1.5, 10, n - 25 * per_hole, true);
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j)
            holes.holes.push_back(toothed(PathPoint{(i - 2) * 3.8, (j - 2) * 3.8}, 1.4, 0.3, 4, 0.0, 1, per_hole, false,
                                          0.3 * i + 0.7 * j));
    }
    return holes;
}

// A closed polygon of line edges through the points.
inline Contour polygon_of(std::vector<PathPoint> points)
{
    Contour c;
    c.points = std::move(points);
    c.bulges.assign(c.points.size(), 0.0);
    return c;
}

// A comb: a base of height `base` and n teeth of width w standing `h`
// above it, the gaps between them as wide as the teeth.
inline Contour comb_outline(int n, double w, double h, double base)
{
    std::vector<PathPoint> pts{{0.0, 0.0}, {(2 * n - 1) * w, 0.0}};
    for (int i = n - 1; i >= 0; --i) {
        const double x = 2 * i * w;
        pts.push_back(PathPoint{x + w, base + h});
        pts.push_back(PathPoint{x, base + h});
        if (i > 0) {
            pts.push_back(PathPoint{x, base});
            pts.push_back(PathPoint{x - w, base});
        }
    }
    return polygon_of(pts);
}

// A sawtooth: a base of height `base` and n triangular teeth of pitch p and
// height h, their tips at the pitch's middle (or at its start: a ratchet).
inline Contour sawtooth(int n, double p, double h, double base, bool ratchet)
{
    std::vector<PathPoint> pts{{0.0, 0.0}, {n * p, 0.0}, {n * p, base}};
    for (int i = n - 1; i >= 0; --i) {
        pts.push_back(PathPoint{ratchet ? i * p : (i + 0.5) * p, base + h});
        if (i > 0 || !ratchet)
            pts.push_back(PathPoint{i * p, base});
    }
    if (ratchet)
        pts.back() = PathPoint{0.0, base + h};
    return polygon_of(pts);
}

// GEOS's mitred buffer without a mitre limit: sharp corners.
inline Geos::GeomPtr mitred_buffer(const Geos& geos, const GEOSGeometry* g, double d)
{
    GEOSBufferParams* params = GEOSBufferParams_create_r(geos.ctx());
    GEOSBufferParams_setJoinStyle_r(geos.ctx(), params, GEOSBUF_JOIN_MITRE);
    GEOSBufferParams_setMitreLimit_r(geos.ctx(), params, 1e9);
    GEOSBufferParams_setQuadrantSegments_r(geos.ctx(), params, 64);
    auto ref = geos.wrap(GEOSBufferWithParams_r(geos.ctx(), g, params, d));
    GEOSBufferParams_destroy_r(geos.ctx(), params);
    return ref;
}

// The outline grown by d with sharp corners, made without a buffer: the
// union of the polygon, each edge's band (the edge swept d along its
// outward normal) and the mitre at each convex corner (the corner, the ends
// of the two bands there and the crossing of their outer sides).
inline double mitred_growth_area(const Geos& geos, const Contour& outline, double d)
{
    const std::vector<PathPoint>& p = outline.points;
    const std::size_t n = p.size();
    auto normal = [&](std::size_t i) {
        const PathPoint& a = p[i];
        const PathPoint& b = p[(i + 1) % n];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        return PathPoint{(b.y - a.y) / len, -(b.x - a.x) / len};
    };
    auto moved = [d](const PathPoint& q, const PathPoint& v, double k = 1.0) {
        return PathPoint{q.x + k * d * v.x, q.y + k * d * v.y};
    };
    std::vector<Geos::GeomPtr> parts;
    parts.push_back(geos.polygon(p));
    for (std::size_t i = 0; i < n; ++i) {
        const PathPoint& a = p[i];
        const PathPoint& b = p[(i + 1) % n];
        const PathPoint& c = p[(i + 2) % n];
        const PathPoint m1 = normal(i);
        const PathPoint m2 = normal((i + 1) % n);
        parts.push_back(geos.polygon(std::vector<PathPoint>{a, moved(a, m1), moved(b, m1), b}));
        if ((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) > 0.0) {
            const PathPoint bisector{m1.x + m2.x, m1.y + m2.y};
            const double k = 1.0 / (1.0 + m1.x * m2.x + m1.y * m2.y);
            parts.push_back(geos.polygon(std::vector<PathPoint>{b, moved(b, m2), moved(b, bisector, k), moved(b, m1)}));
        }
    }
    const Geos::GeomPtr all = geos.union_of(std::move(parts));
    return geos.area(all.get());
}

// A contour through the points, each edge a line but where a bulge is given.
inline Contour outline(std::initializer_list<PathPoint> points, std::initializer_list<double> bulges = {})
{
    Contour c;
    c.points.assign(points);
    c.bulges.assign(points.size(), 0.0);
    std::size_t i = 0;
    for (double b : bulges)
        c.bulges[i++] = b;
    return c;
}

// A comb of n axis-aligned teeth: a bar along x with teeth standing up, or
// (across) a bar along y to the right with teeth reaching left; the teeth of
// the two cross at right angles and share lines with the other's bar.
inline Contour comb(int n, bool across)
{
    Contour c;
    auto add = [&c](double x, double y) {
        c.points.push_back(PathPoint{x, y});
        c.bulges.push_back(0.0);
    };
    if (!across) {
        add(0.0, 0.0);
        add(2.0 * n, 0.0);
        add(2.0 * n, 1.0);
        for (int i = n - 1; i >= 0; --i) {
            add(2.0 * i + 1.5, 1.0);
            add(2.0 * i + 1.5, 2.0 * n + 1.0);
            add(2.0 * i + 0.5, 2.0 * n + 1.0);
            add(2.0 * i + 0.5, 1.0);
        }
        add(0.0, 1.0);
    } else {
        const double x0 = 2.0 * n + 0.5;
        const double x1 = 2.0 * n + 1.5;
        add(x1, 0.5);
        add(x1, 2.0 * n + 1.5);
        add(x0, 2.0 * n + 1.5);
        for (int j = n - 1; j >= 0; --j) {
            add(x0, 2.0 * j + 2.0);
            add(-0.5, 2.0 * j + 2.0);
            add(-0.5, 2.0 * j + 1.0);
            add(x0, 2.0 * j + 1.0);
        }
        add(x0, 0.5);
    }
    return c;
}

// A smooth lobed ring of n vertices about a centre, alone or with 25 lobed
// holes (a fifth of its vertices), as the region benchmark races them.
inline Shape lobed_ring(int n, bool holes, const PathPoint& centre, double phase)
{
    auto ring = [](const PathPoint& c, double r, double lobe, int lobes, int m, bool ccw, double turn) {
        Contour k;
        for (int i = 0; i < m; ++i) {
            const double a = (ccw ? 1.0 : -1.0) * 2.0 * kPi * i / m;
            const double rho = r + lobe * std::sin(lobes * a + turn);
            k.points.push_back(PathPoint{c.x + rho * std::cos(a), c.y + rho * std::sin(a)});
            k.bulges.push_back(0.0);
        }
        return k;
    };
    const int per_hole = holes ? n / 125 : 0;
    Shape s;
    s.outer = ring(centre, 120.0, 6.0, 7, n - 25 * per_hole, true, phase);
    for (int i = 0; holes && i < 5; ++i) {
        for (int j = 0; j < 5; ++j)
            s.holes.push_back(ring(PathPoint{centre.x + (i - 2) * 36.0, centre.y + (j - 2) * 36.0}, 9.0, 1.5, 4,
                                   per_hole, false, phase + 0.3 * i + 0.7 * j));
    }
    return s;
}

}  // namespace region_geos
