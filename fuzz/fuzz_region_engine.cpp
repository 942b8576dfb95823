// The region engine on arbitrary outlines, as drawings read from DXF files
// reach it: loose lines and arcs chained into regions, then the Booleans of
// the first two regions, the merging of all of them and offsets of the first.
//
// Input: one byte of operations and one of offset distance, then vertices of
// five bytes (x and y as 16-bit values in hundredths, a bulge byte in 64ths);
// an x of 0x7fff ends a contour and starts the next one.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/region/PathChaining.h"
#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/region/PathRegionBoolean.h"
#include "core/geometry/path/region/PathRegionMerge.h"
#include "core/geometry/path/region/PathRegionOffset.h"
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

PathRegion* copy_at(const PathList* regions, int index)
{
    PathNode* n = path_list_first(regions);
    for (int i = 0; i < index && n; ++i)
        n = n->next;
    return n ? path_region_copy(static_cast<const PathRegion*>(n->data)) : nullptr;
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
    PathList* paths = paths_of(contours);
    PathList* regions = path_list_chain(paths, nullptr, 10.0 * path_tol_base(), nullptr);
    path_list_free(paths, path_free);
    if (!regions)
        return 0;

    using Op = PathList* (*)(PathRegion*, PathRegion*, PathList*);
    const Op booleans[] = {path_regions_union, path_regions_subtract, path_regions_intersect};
    for (int k = 0; k < 3; ++k) {
        if (!(ops & (1 << k)))
            continue;
        PathRegion* a = copy_at(regions, 0);
        PathRegion* b = copy_at(regions, 1);
        if (a && b)
            free_regions(booleans[k](a, b, nullptr));
        path_region_free(a);
        path_region_free(b);
    }
    if (ops & 0x08) {
        PathList* copies = path_list_new();
        for (int i = 0; PathRegion* r = copy_at(regions, i); ++i)
            path_list_append(copies, r);
        free_regions(path_regions_merge_list(copies, nullptr));
        free_regions(copies);
    }
    if (ops & 0x30) {
        OffsetSpec sharp{};
        sharp.corner_mode = (ops & 0x20) ? 1 : 0;
        if (PathRegion* a = copy_at(regions, 0)) {
            free_regions(path_region_offset(a, distance, (ops & 0x20) ? &sharp : nullptr, nullptr));
            path_region_free(a);
        }
    }
    free_regions(regions);
    return 0;
}
