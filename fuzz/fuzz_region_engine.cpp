// The region engine on arbitrary outlines, as drawings read from DXF files
// reach it: loose lines and arcs chained into regions, then the Booleans of
// the first two regions (their symmetric difference too), the merging of all
// of them and offsets of the first.
//
// With bit 7 the first contour, straight, is also held as one polyline run:
// its round offset must be, segment for segment, the offset of that run
// exploded into line edges.
//
// The round offset of the first region is also made with a distance of its
// own for each edge (a quarter to twice the offset distance, drawn from the
// input's bytes), as the bands of its edges bound it.
//
// Input: one byte of operations (bits 0 to 2 and 6 the Booleans, 3 the
// merge, 4 and 5 the offset, round or sharp, 7 the run) and one of offset distance,
// then vertices of five bytes (x and y as 16-bit values in hundredths, a
// bulge byte in 64ths); an x of 0x7fff ends a contour and starts the next
// one.

#include <cstddef>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/region/PathChaining.h"
#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/region/PathRegionBoolean.h"
#include "core/geometry/path/region/PathRegionMerge.h"
#include "core/geometry/path/region/PathRegionOffset.h"
#include "core/geometry/path/region/PathRegionOps.h"
#include "core/geometry/path/base/PathTolerance.h"

namespace {

// Enough for every kind of crossing and degeneracy, small enough that a run
// stays quick.
constexpr std::size_t kMaxVertices = 48;

struct Vertex {
    PathPoint p;
    double bulge;
};

void free_region_data(void* data)
{
    path_region_free(static_cast<PathRegion*>(data));
}

void free_regions(PathList* list)
{
    path_list_free(list, free_region_data);
}

int16_t read16(const uint8_t* d)
{
    uint16_t v = 0;
    std::memcpy(&v, d, 2);
    return static_cast<int16_t>(v);
}

// The segments of every contour (closed back to its first vertex).
PathList* paths_of(const std::vector<std::vector<Vertex>>& contours)
{
    PathList* paths = path_list_new();
    for (const auto& c : contours) {
        for (std::size_t i = 0; c.size() > 1 && i < c.size(); ++i) {
            const Vertex& a = c[i];
            const Vertex& b = c[(i + 1) % c.size()];
            PathObj* seg = a.bulge != 0.0 ? path_arc_new_bulge(a.p, b.p, a.bulge) : path_line_new(a.p, b.p);
            if (seg && !path_list_append(paths, seg))
                path_free(seg);
        }
    }
    return paths;
}

const PathRegion* region_at(const PathList* regions, int index)
{
    PathNode* n = path_list_first(regions);
    for (int i = 0; i < index && n; ++i)
        n = n->next;
    return n ? static_cast<const PathRegion*>(n->data) : nullptr;
}

PathRegion* copy_at(const PathList* regions, int index)
{
    const PathRegion* r = region_at(regions, index);
    return r ? path_region_copy(r) : nullptr;
}

// Kind, direction and ends of every segment of the regions, exact bits.
std::vector<double> segments_of(const PathList* regions)
{
    std::vector<double> out;
    for (PathNode* r = path_list_first(regions); r; r = r->next) {
        const auto* region = static_cast<const PathRegion*>(r->data);
        out.push_back(-1.0);
        for (PathNode* c = path_list_first(region ? region->chains : nullptr); c; c = c->next) {
            const auto* chain = static_cast<const PathChain*>(c->data);
            out.push_back(-2.0);
            for (PathNode* e = path_list_first(chain ? chain->edges : nullptr); e; e = e->next) {
                path_edge_for_each_segment(static_cast<const PathEdge*>(e->data), [&](const PathObj& seg, int32_t dir) {
                    PathPoint p{};
                    PathPoint q{};
                    path_start_point(&seg, &p);
                    path_end_point(&seg, &q);
                    out.insert(out.end(),
                               {static_cast<double>(seg.kind), static_cast<double>(dir), p.x, p.y, q.x, q.y});
                });
            }
        }
    }
    return out;
}

// The round offset of the straight contour held as one run against the
// same run exploded first.
void check_run_offset(const std::vector<Vertex>& contour, double distance)
{
    if (contour.size() < 3)
        return;
    std::vector<PathPoint> points;
    for (const Vertex& v : contour)
        points.push_back(v.p);
    points.push_back(contour.front().p);
    PathList* paths = path_list_new();
    PathObj* run = path_poly_from_points(points.data(), static_cast<int32_t>(points.size()));
    if (!run || !path_list_append(paths, run)) {
        path_free(run);
        path_list_free(paths, path_free);
        return;
    }
    PathRegion* runs = path_region_from_paths(paths, nullptr, 10.0 * path_tol_base(), PathRuns::Keep);
    path_list_free(paths, path_free);
    if (!runs)
        return;
    PathRegion* exploded = path_region_copy(runs);
    for (PathNode* c = path_list_first(exploded ? exploded->chains : nullptr); c; c = c->next)
        path_chain_explode_runs(static_cast<PathChain*>(c->data));
    PathOffsetStatus sa = PathOffsetStatus::Failed;
    PathOffsetStatus sb = PathOffsetStatus::Failed;
    PathList* oa = path_region_offset(runs, distance, nullptr, nullptr, &sa);
    PathList* ob = exploded ? path_region_offset(exploded, distance, nullptr, nullptr, &sb) : nullptr;
    if (exploded && (sa != sb || segments_of(oa) != segments_of(ob)))
        std::abort();
    free_regions(oa);
    free_regions(ob);
    path_region_free(runs);
    path_region_free(exploded);
}

// The round offset of a copy of the region with a distance of its own for
// each edge of its chains: a quarter, a half, one or two times the distance,
// the edge's pick read from the input's bytes in turn.
void offset_per_edge(const PathRegion& region, double distance, const uint8_t* data, size_t size)
{
    constexpr double kParts[] = {0.25, 0.5, 1.0, 2.0};
    if (size <= 2 || !(std::fabs(distance) > 0.0))
        return;
    PathRegion* copy = path_region_copy(&region);
    OffsetSpec* options = copy ? path_offset_spec_set_mode(nullptr, 0) : nullptr;
    if (options)
        options->distances = path_list_new();
    if (!options || !options->distances) {
        path_offset_spec_free(options);
        path_region_free(copy);
        return;
    }
    size_t k = 0;
    for (PathNode* c = path_list_first(copy->chains); c; c = c->next) {
        const auto* chain = static_cast<const PathChain*>(c->data);
        for (PathNode* e = path_list_first(chain ? chain->edges : nullptr); e; e = e->next, ++k) {
            const double part = kParts[data[2 + k % (size - 2)] & 3];
            path_offset_spec_add(static_cast<const PathEdge*>(e->data), nullptr, part * std::fabs(distance),
                                 options->distances);
        }
    }
    free_regions(path_region_offset(copy, distance, options, nullptr, nullptr));
    path_offset_spec_free(options);
    path_region_free(copy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    PathToleranceScope tolerances(1000.0, 1e-8);
    const uint8_t ops = data[0];
    const double distance = static_cast<int8_t>(data[1]) / 16.0;
    std::vector<std::vector<Vertex>> contours(1);
    std::size_t vertices = 0;
    for (std::size_t at = 2; at + 5 <= size && vertices < kMaxVertices; at += 5) {
        const int16_t x = read16(data + at);
        if (x == 0x7fff) {
            contours.emplace_back();
            continue;
        }
        const double y = read16(data + at + 2) / 100.0;
        contours.back().push_back(Vertex{{x / 100.0, y}, static_cast<int8_t>(data[at + 4]) / 64.0});
        ++vertices;
    }
    if (ops & 0x80)
        check_run_offset(contours.front(), distance);
    PathList* paths = paths_of(contours);
    PathList* regions = path_list_chain(paths, nullptr, 10.0 * path_tol_base(), nullptr);
    path_list_free(paths, path_free);
    if (!regions)
        return 0;

    // The Booleans of the first two regions through the one-call forms,
    // which work on copies of their own.
    const PathRegion* a = region_at(regions, 0);
    const PathRegion* b = region_at(regions, 1);
    const path_ops::BooleanOp booleans[] = {path_ops::BooleanOp::Union, path_ops::BooleanOp::Difference,
                                            path_ops::BooleanOp::Intersection, path_ops::BooleanOp::Xor};
    const uint8_t bits[] = {0x01, 0x02, 0x04, 0x40};
    for (int k = 0; k < 4; ++k) {
        if ((ops & bits[k]) && a && b)
            path_ops::boolean(booleans[k], *a, *b);
    }
    if (ops & 0x08) {
        PathList* copies = path_list_new();
        for (int i = 0; PathRegion* r = copy_at(regions, i); ++i)
            path_list_append(copies, r);
        free_regions(path_regions_merge_list(copies, nullptr));
        free_regions(copies);
    }
    if ((ops & 0x30) && a) {
        const path_ops::OffsetJoin join = (ops & 0x20) ? path_ops::OffsetJoin::Sharp : path_ops::OffsetJoin::Round;
        path_ops::offset(*a, distance, path_ops::OffsetOptions{join, path_ops::Tolerances{}});
        if (join == path_ops::OffsetJoin::Round)
            offset_per_edge(*a, distance, data, size);
    }
    free_regions(regions);
    return 0;
}
