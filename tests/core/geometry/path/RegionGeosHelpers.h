// Random contours for the property tests of the region engine, and their
// GEOS counterparts (arcs densified), as the independent reference.
#pragma once

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/region/PathChainMeasure.h"
#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/region/PathRegionBoolean.h"
#include "core/geometry/path/curve/PathSegment.h"
#include "tests/core/geometry/path/PathTestHelpers.h"

namespace region_geos {

using path_test::kPi;

// A closed contour: vertices and the bulge of the edge from vertex i to
// vertex i + 1 (0 for a line).
struct Contour {
    std::vector<PathPoint> points;
    std::vector<double> bulges;
};

// Outer contour (counter-clockwise) and holes (clockwise).
struct Shape {
    Contour outer;
    std::vector<Contour> holes;
};

inline Contour reversed(const Contour& c)
{
    Contour r;
    const std::size_t n = c.points.size();
    for (std::size_t i = 0; i < n; ++i) {
        r.points.push_back(c.points[(n - i) % n]);
        // Edge from r[i] to r[i + 1] is edge (n - i - 1) of c run backward.
        r.bulges.push_back(-c.bulges[(2 * n - i - 1) % n]);
    }
    return r;
}

// The smallest |sine| of the turns at the vertices of a contour's polygon.
inline double smallest_turn(const Contour& c)
{
    const std::size_t n = c.points.size();
    double least = 1.0;
    for (std::size_t i = 0; i < n; ++i) {
        const PathPoint& a = c.points[(i + n - 1) % n];
        const PathPoint& b = c.points[i];
        const PathPoint& d = c.points[(i + 1) % n];
        const double ux = b.x - a.x, uy = b.y - a.y, vx = d.x - b.x, vy = d.y - b.y;
        const double s = std::fabs(ux * vy - uy * vx) / (std::hypot(ux, uy) * std::hypot(vx, vy));
        least = std::min(least, s);
    }
    return least;
}

// Star-shaped polygon about a centre: sorted random angles, random radii.
// Vertices where the boundary runs on almost straight are avoided: the joint
// clean-up of the chaining moves such vertices onto the chord of their
// neighbours.
inline Contour star_once(std::mt19937& rng, const PathPoint& centre, double rmin, double rmax, int n, double max_bulge)
{
    std::uniform_real_distribution<double> ang(0.0, 2.0 * kPi);
    std::uniform_real_distribution<double> rad(rmin, rmax);
    std::uniform_real_distribution<double> bul(-max_bulge, max_bulge);
    std::vector<double> angles;
    for (int i = 0; i < n; ++i)
        angles.push_back(ang(rng));
    std::sort(angles.begin(), angles.end());
    Contour c;
    for (double a : angles) {
        const double r = rad(rng);
        c.points.push_back(PathPoint{centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
        c.bulges.push_back(max_bulge > 0.0 ? bul(rng) : 0.0);
    }
    return c;
}

inline Contour star(std::mt19937& rng, const PathPoint& centre, double rmin, double rmax, int n, double max_bulge)
{
    Contour c = star_once(rng, centre, rmin, rmax, n, max_bulge);
    for (int k = 0; k < 100 && smallest_turn(c) < 0.002; ++k)
        c = star_once(rng, centre, rmin, rmax, n, max_bulge);
    return c;
}

// Convex polygon: a regular polygon with jittered angles.
inline Contour convex(std::mt19937& rng, const PathPoint& centre, double r, int n)
{
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    Contour c;
    for (int i = 0; i < n; ++i) {
        const double a = (i + jitter(rng)) * 2.0 * kPi / n;
        c.points.push_back(PathPoint{centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
        c.bulges.push_back(0.0);
    }
    return c;
}

// A slot drawn as chords: two ends of radius r, centres `length` apart on
// the x axis, each a half circle of `n` chords, counter-clockwise.
inline Contour chord_slot(double length, double r, int n)
{
    Contour c;
    for (int end = 0; end < 2; ++end) {
        const double cx = end == 0 ? 0.5 * length : -0.5 * length;
        for (int i = 0; i <= n; ++i) {
            const double a = -0.5 * kPi + end * kPi + kPi * i / n;
            c.points.push_back(PathPoint{cx + r * std::cos(a), r * std::sin(a)});
        }
    }
    c.bulges.assign(c.points.size(), 0.0);
    return c;
}

inline PathChain* chain_of(const Contour& c)
{
    PathList* edges = path_list_new();
    const std::size_t n = c.points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const PathPoint& a = c.points[i];
        const PathPoint& b = c.points[(i + 1) % n];
        PathObj* p = c.bulges[i] != 0.0 ? path_arc_new_bulge(a, b, c.bulges[i]) : path_line_new(a, b);
        path_list_append(edges, path_edge_new(nullptr, p, 1));
    }
    return path_chain_new(nullptr, edges);
}

// The contour as one closed polyline edge, bulges and all.
inline PathChain* run_chain_of(const Contour& c)
{
    const auto n = static_cast<int32_t>(c.points.size());
    PathPolyBody* body = path_poly_body_new(n + 1, n + 1);
    for (int32_t i = 0; i <= n; ++i) {
        const PathPoint& p = c.points[static_cast<std::size_t>(i % n)];
        body->vertices[i] = PathVertex{p.x, p.y, i < n ? c.bulges[static_cast<std::size_t>(i)] : 0.0};
    }
    PathObj* path = path_wrap_body(body, PathParam{0.0, 0}, PathParam{static_cast<double>(n), n - 1});
    path_update_box(path);
    PathList* edges = path_list_new();
    path_list_append(edges, path_edge_new(nullptr, path, 1));
    return path_chain_new(nullptr, edges);
}

// The shape's outline, then its holes, each made a chain by `chain`.
inline PathRegion* region_of(const Shape& s, PathChain* (*chain)(const Contour&) = chain_of)
{
    PathList* chains = path_list_new();
    path_list_append(chains, chain(s.outer));
    for (const Contour& h : s.holes)
        path_list_append(chains, chain(h));
    return path_region_new(chains);
}

inline PathRegion* run_region_of(const Shape& s)
{
    return region_of(s, run_chain_of);
}

// Points of the contour with each arc cut into `steps` chords.
inline std::vector<PathPoint> densified(const Contour& c, int steps)
{
    std::vector<PathPoint> out;
    const std::size_t n = c.points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const PathPoint& a = c.points[i];
        const PathPoint& b = c.points[(i + 1) % n];
        out.push_back(a);
        const double bulge = c.bulges[i];
        if (bulge == 0.0)
            continue;
        // Arc of swept angle 4 atan(bulge): centre and radius from the chord.
        const double theta = 4.0 * std::atan(bulge);
        const double chord = std::hypot(b.x - a.x, b.y - a.y);
        const double r = chord / (2.0 * std::sin(std::fabs(theta) / 2.0));
        const PathPoint m{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
        const double h = r * std::cos(theta / 2.0);
        // Centre lies left of the chord for a counter-clockwise arc.
        const PathPoint u{(b.x - a.x) / chord, (b.y - a.y) / chord};
        const PathPoint left{-u.y, u.x};
        const double sgn = theta > 0 ? 1.0 : -1.0;
        const PathPoint ctr{m.x + sgn * left.x * h, m.y + sgn * left.y * h};
        const double a0 = std::atan2(a.y - ctr.y, a.x - ctr.x);
        for (int k = 1; k < steps; ++k) {
            const double t = a0 + theta * k / steps;
            out.push_back(PathPoint{ctr.x + r * std::cos(t), ctr.y + r * std::sin(t)});
        }
    }
    return out;
}

class Geos {
public:
    Geos() : ctx_(GEOS_init_r()) {}
    ~Geos() { GEOS_finish_r(ctx_); }
    Geos(const Geos&) = delete;
    Geos& operator=(const Geos&) = delete;

    GEOSContextHandle_t ctx() const { return ctx_; }

    struct Deleter {
        GEOSContextHandle_t ctx;
        void operator()(GEOSGeometry* g) const { GEOSGeom_destroy_r(ctx, g); }
    };
    using GeomPtr = std::unique_ptr<GEOSGeometry, Deleter>;

    GeomPtr wrap(GEOSGeometry* g) const { return GeomPtr(g, Deleter{ctx_}); }

    GEOSGeometry* ring(const std::vector<PathPoint>& pts) const
    {
        const auto n = static_cast<unsigned>(pts.size());
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx_, n + 1, 2);
        for (unsigned i = 0; i <= n; ++i) {
            const PathPoint& p = pts[i % n];
            GEOSCoordSeq_setXY_r(ctx_, seq, i, p.x, p.y);
        }
        return GEOSGeom_createLinearRing_r(ctx_, seq);
    }

    GeomPtr polygon(const Shape& s, int steps = 64) const
    {
        GEOSGeometry* shell = ring(densified(s.outer, steps));
        std::vector<GEOSGeometry*> holes;
        for (const Contour& h : s.holes)
            holes.push_back(ring(densified(h, steps)));
        return wrap(GEOSGeom_createPolygon_r(ctx_, shell, holes.empty() ? nullptr : holes.data(),
                                             static_cast<unsigned>(holes.size())));
    }

    // A polygon of the points, closed back to the first.
    GeomPtr polygon(const std::vector<PathPoint>& pts) const
    {
        return wrap(GEOSGeom_createPolygon_r(ctx_, ring(pts), nullptr, 0));
    }

    // The union of the geometries (taken over).
    GeomPtr union_of(std::vector<GeomPtr> parts) const
    {
        std::vector<GEOSGeometry*> raw;
        for (GeomPtr& g : parts)
            raw.push_back(g.release());
        GeomPtr all = wrap(
            GEOSGeom_createCollection_r(ctx_, GEOS_GEOMETRYCOLLECTION, raw.data(), static_cast<unsigned>(raw.size())));
        return wrap(GEOSUnaryUnion_r(ctx_, all.get()));
    }

    // Regions of ours (a list of PathRegion): every chain a ring, its curved
    // edges cut into `steps` chords each, the rings combined by symmetric
    // difference so that holes come out whichever way they turn.
    GeomPtr regions(const PathList* list, int steps = 64) const
    {
        GeomPtr all = wrap(GEOSGeom_createEmptyPolygon_r(ctx_));
        for (PathNode* rn = path_list_first(list); rn; rn = rn->next) {
            for (PathNode* cn = path_list_first(static_cast<const PathRegion*>(rn->data)->chains); cn; cn = cn->next) {
                std::vector<PathPoint> pts;
                for (PathNode* en = path_list_first(static_cast<const PathChain*>(cn->data)->edges); en;
                     en = en->next) {
                    const auto* e = static_cast<const PathEdge*>(en->data);
                    const PathParam s = path_edge_start_param_of(e);
                    const PathParam f = path_edge_end_param_of(e);
                    const int k = e->path->kind == PATH_LINE ? 1 : steps;
                    for (int i = 0; i < k; ++i) {
                        PathPoint p{};
                        if (path_edge_point_at(e, PathParam{s.t + (f.t - s.t) * i / k, 0}, &p))
                            pts.push_back(p);
                    }
                }
                if (pts.size() < 3)
                    continue;
                GeomPtr ring_polygon = wrap(GEOSMakeValid_r(ctx_, polygon(pts).get()));
                all = wrap(GEOSSymDifference_r(ctx_, all.get(), ring_polygon.get()));
            }
        }
        return all;
    }

    bool valid(const GEOSGeometry* g) const { return GEOSisValid_r(ctx_, g) == 1; }

    double area(const GEOSGeometry* g) const
    {
        double a = 0.0;
        GEOSArea_r(ctx_, g, &a);
        return a;
    }

    // Polygons among the parts of a result (a boundary that only touches
    // gives points and lines there), those of no more than `sliver` area
    // left out.
    int polygon_parts(const GEOSGeometry* g, double sliver = 0.0) const
    {
        int n = 0;
        const int parts = GEOSGetNumGeometries_r(ctx_, g);
        for (int i = 0; i < parts; ++i) {
            const GEOSGeometry* part = GEOSGetGeometryN_r(ctx_, g, i);
            if (GEOSGeomTypeId_r(ctx_, part) == GEOS_POLYGON && !GEOSisEmpty_r(ctx_, part) &&
                (sliver == 0.0 || area(part) > sliver))
                ++n;
        }
        return n;
    }

private:
    GEOSContextHandle_t ctx_;
};

// One Boolean of ours beside GEOS's, the operands swapped or not.
struct BooleanPair {
    const char* name;
    PathList* (*ours)(PathRegion*, PathRegion*, PathList*);
    GEOSGeometry* (*theirs)(GEOSContextHandle_t, const GEOSGeometry*, const GEOSGeometry*);
    bool swapped;
};

// Every operation on a and b: union, intersection, both differences and the
// symmetric difference.
inline const BooleanPair kBooleanPairs[] = {{"union", path_regions_union, GEOSUnion_r, false},
                                            {"intersection", path_regions_intersect, GEOSIntersection_r, false},
                                            {"a minus b", path_regions_subtract, GEOSDifference_r, false},
                                            {"b minus a", path_regions_subtract, GEOSDifference_r, true},
                                            {"a xor b", path_regions_xor, GEOSSymDifference_r, false}};

}  // namespace region_geos
