#include "core/geometry/path/region/PathOffsetBands.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/region/PathChainOffset.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/region/PathRegionBoolean.h"

namespace {

// The most edges a chain's bands are made for: each band takes a Boolean of
// its own with the outline made so far, which has as many edges as the
// chain or more, the whole growing with the square of the edges (half a
// second at 500 edges, several at thousands).
constexpr int32_t kMaxBandEdges = 512;

// A list of regions that owns them.
struct RegionListFree {
    void operator()(PathList* list) const { path_list_free(list, path_region_free); }
};
using RegionListPtr = std::unique_ptr<PathList, RegionListFree>;

// One closed outline of the paths (every one owned here, null for a path
// that could not be made), turned counter-clockwise, appended to `out` as a
// region of its own. False when it could not be made.
bool add_outline(const std::vector<PathObj*>& paths, PathList* out)
{
    PathList* edges = path_list_new();
    bool made = edges != nullptr;
    for (PathObj* p : paths) {
        PathEdge* e = made && p ? path_edge_new(nullptr, p, 1) : nullptr;
        if (!e || !path_list_append(edges, e)) {
            if (e)
                path_edge_free(e);
            else
                path_free(p);
            made = false;
        }
    }
    PathChain* chain = made ? path_chain_new(nullptr, edges) : nullptr;
    if (!chain) {
        path_list_free(edges, path_edge_free);
        return false;
    }
    if (!chain->closed || path_chain_orientation(chain) == 2) {
        path_chain_free(chain);
        return false;
    }
    path_chain_orient(chain, true);
    PathRegion* region = path_region_of_chain(chain);
    if (!region || !path_list_append(out, region)) {
        if (region)
            path_region_free(region);
        else
            path_chain_free(chain);
        return false;
    }
    return true;
}

PathPoint along(const PathPoint& p, const PathPoint& n, double d)
{
    return PathPoint{p.x + d * n.x, p.y + d * n.y};
}

// The band of a line from a to b at d: its rectangle, both sides.
bool add_line_band(const PathPoint& a, const PathPoint& b, double d, PathList* out)
{
    PathPoint u{b.x - a.x, b.y - a.y};
    if (!path_vec_unit(u, &u))
        return true;
    const PathPoint n{u.y, -u.x};
    const PathPoint p[4] = {along(a, n, d), along(b, n, d), along(b, n, -d), along(a, n, -d)};
    return add_outline(
        {path_line_new(p[0], p[1]), path_line_new(p[1], p[2]), path_line_new(p[2], p[3]), path_line_new(p[3], p[0])},
        out);
}

// The band of an arc at d, through its ends and middle: the sector of the
// ring between the radii r - d and r + d. False for an arc no larger than
// the distance, whose band no ring's sector bounds.
bool add_arc_band(const PathEdge* e, double d, PathList* out)
{
    const double pt = path_tol_point();
    PathPoint centre{};
    double r = 0.0;
    PathPoint ends[3]{};
    if (!path_arc_data(e->path, &centre, &r, nullptr, nullptr, nullptr) || !(r - d > pt) ||
        !path_edge_start_point(e, &ends[0]) || !path_edge_mid_point(e, &ends[1]) || !path_edge_end_point(e, &ends[2]))
        return false;
    PathPoint outer[3]{};
    PathPoint inner[3]{};
    for (int i = 0; i < 3; ++i) {
        const PathPoint w{(ends[i].x - centre.x) / r, (ends[i].y - centre.y) / r};
        outer[i] = along(centre, w, r + d);
        inner[i] = along(centre, w, r - d);
    }
    return add_outline({path_arc_new_3pt(outer[0], outer[1], outer[2]), path_line_new(outer[2], inner[2]),
                        path_arc_new_3pt(inner[2], inner[1], inner[0]), path_line_new(inner[0], outer[0])},
                       out);
}

// The corner the join rounds by the smaller distance: from the joint out to
// A's offset end, on along A's offset line, round the circle and back along
// B's offset line to its end, and back to the joint.
bool add_smaller_corner(const PathSmallerCornerPiece& c, PathList* out)
{
    const double pt = path_tol_point();
    auto apart = [pt](const PathPoint& a, const PathPoint& b) { return std::hypot(a.x - b.x, a.y - b.y) > pt; };
    const PathPoint w3{c.p3.x - c.centre.x, c.p3.y - c.centre.y};
    const PathPoint w4{c.p4.x - c.centre.x, c.p4.y - c.centre.y};
    const int32_t direction = w3.x * w4.y - w3.y * w4.x > 0.0 ? 1 : 0;
    std::vector<PathObj*> paths{path_line_new(c.v, c.q)};
    if (apart(c.q, c.p3))
        paths.push_back(path_line_new(c.q, c.p3));
    paths.push_back(path_arc_new_centre(PathArcCentre{c.centre, c.p3, c.p4, direction}));
    if (apart(c.p4, c.s))
        paths.push_back(path_line_new(c.p4, c.s));
    paths.push_back(path_line_new(c.s, c.v));
    return add_outline(paths, out);
}

// The inside with the bands added to it or taken away, one band at a time:
// the union of all the bands of a closed chain, their round ends touching
// the sides of the bands beside them, can lose the hole it closes round
// (and an inward offset all of it), where each band's own Boolean with the
// outline holds. Null when a list could not be made.
RegionListPtr with_bands(RegionListPtr inside, const PathList* bands, bool grows)
{
    RegionListPtr working = std::move(inside);
    for (PathNode* b = bands->head; b && working; b = b->next) {
        auto* band = static_cast<PathRegion*>(b->data);
        RegionListPtr next{path_list_new()};
        if (!next)
            return nullptr;
        if (grows) {
            path_region_union_list(band, working.get(), next.get());
        } else {
            for (PathNode* n = working->head; n; n = n->next)
                path_regions_subtract(static_cast<PathRegion*>(n->data), band, next.get());
        }
        working = std::move(next);
    }
    return working;
}

}  // namespace

PathList* path_offset_bands(const PathChain* chain, double distance, const OffsetSpec* options)
{
    const double pt = path_tol_point();
    if (!chain || !chain->closed || !chain->edges || chain->edges->count == 0 || chain->edges->count > kMaxBandEdges ||
        (options && options->corner_mode != 0))
        return nullptr;
    if (path_chain_orientation(chain) == 2)
        return nullptr;
    const PathList* overrides = options ? options->distances : nullptr;
    std::vector<const PathEdge*> edges;
    std::vector<double> own;
    for (PathNode* n = path_list_first(chain->edges); n; n = n->next) {
        const auto* e = static_cast<const PathEdge*>(n->data);
        if (!path_edge_usable(e) || (e->path->kind != PATH_LINE && e->path->kind != PATH_ARC))
            return nullptr;
        double d = distance;
        path_offset_distance_in_list(overrides, e, distance, &d);
        edges.push_back(e);
        own.push_back(std::fabs(d));
    }
    // Edges all at the chain's distance make its plain offset.
    if (std::none_of(own.begin(), own.end(), [&](double d) { return std::fabs(d - std::fabs(distance)) > pt; }))
        return nullptr;
    RegionListPtr bands{path_list_new()};
    if (!bands)
        return nullptr;
    const std::size_t count = edges.size();
    for (std::size_t i = 0; i < count; ++i) {
        const PathEdge* e = edges[i];
        PathPoint a{};
        PathPoint b{};
        if (!path_edge_start_point(e, &a) || !path_edge_end_point(e, &b))
            return nullptr;
        // A line of no length has no band of its own (add_line_band), but
        // its joints keep the round ends of the edges beside it.
        if (own[i] > pt && !(e->path->kind == PATH_LINE ? add_line_band(a, b, own[i], bands.get())
                                                        : add_arc_band(e, own[i], bands.get())))
            return nullptr;
        // The joint at the edge's end, with the next edge.
        const std::size_t next = (i + 1) % count;
        const std::optional<PathSmallerCornerPiece> corner = path_offset_smaller_corner_piece(
            e, edges[next], std::copysign(own[i], distance), std::copysign(own[next], distance));
        if (corner) {
            if (!add_smaller_corner(*corner, bands.get()))
                return nullptr;
            continue;
        }
        const double r = std::max(own[i], own[next]);
        if (r > pt && !add_outline({path_circle_new(b, r)}, bands.get()))
            return nullptr;
    }
    return bands.release();
}

PathList* path_offset_by_bands(const PathChain* chain, double distance, const OffsetSpec* options)
{
    RegionListPtr bands{path_offset_bands(chain, distance, options)};
    if (!bands)
        return nullptr;
    const int32_t orientation = path_chain_orientation(chain);
    const bool grows = (orientation == 0) == (distance > 0.0);
    // The chain's inside, counter-clockwise.
    RegionListPtr inside{path_list_new()};
    PathChain* copy = inside ? path_chain_copy(chain, nullptr, nullptr) : nullptr;
    if (!copy)
        return nullptr;
    path_chain_orient(copy, true);
    PathRegion* region = path_region_of_chain(copy);
    if (!region || !path_list_append(inside.get(), region)) {
        if (region)
            path_region_free(region);
        else
            path_chain_free(copy);
        return nullptr;
    }
    RegionListPtr made = with_bands(std::move(inside), bands.get(), grows);
    if (!made)
        return nullptr;
    PathList* out = path_list_new();
    if (!out)
        return nullptr;
    for (PathNode* rn = path_list_first(made.get()); rn; rn = rn->next) {
        auto* r = static_cast<PathRegion*>(rn->data);
        while (r && r->chains && r->chains->count > 0) {
            auto* c = static_cast<PathChain*>(r->chains->head->data);
            path_list_remove_node(r->chains, r->chains->head);
            if (!c)
                continue;
            c->region = nullptr;
            if (orientation == 1)
                path_chain_reverse(c);
            if (!path_list_append(out, c)) {
                path_chain_free(c);
                path_list_free(out, path_chain_free_data);
                return nullptr;
            }
        }
    }
    return out;
}
