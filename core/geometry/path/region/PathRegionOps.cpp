#include "core/geometry/path/region/PathRegionOps.h"

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/region/PathRegionBoolean.h"
#include "core/geometry/path/region/PathRegionMerge.h"

namespace path_ops {

namespace {

// The engine's corner modes.
constexpr int32_t kSharpCorners = 1;
constexpr int32_t kBevelledCorners = 2;

using Engine = PathList* (*)(PathRegion*, PathRegion*, PathList*);

// A list of results, or the engine's null, into values.
Regions take(PathList* list)
{
    Regions out;
    if (!list)
        return out;
    out.reserve(static_cast<std::size_t>(list->count));
    for (PathNode* n = path_list_first(list); n; n = n->next)
        out.emplace_back(static_cast<PathRegion*>(n->data));
    path_list_delete(list);
    return out;
}

// The engine on copies of A and B, their results appended to `out`.
bool run(Engine engine, const PathRegion& a, const PathRegion& b, PathList* out)
{
    const Region ca(path_region_copy(&a));
    const Region cb(path_region_copy(&b));
    return ca && cb && engine(ca.get(), cb.get(), out) != nullptr;
}

Engine engine_of(BooleanOp op)
{
    switch (op) {
    case BooleanOp::Union: return path_regions_union;
    case BooleanOp::Intersection: return path_regions_intersect;
    case BooleanOp::Difference:
    case BooleanOp::Xor: break;
    }
    return path_regions_subtract;
}

}  // namespace

Tolerances Tolerances::current()
{
    return Tolerances{path_tol_get_point_factor(), path_tol_get()};
}

Regions take_regions(PathList* list)
{
    return take(list);
}

PathList* to_list(Regions regions)
{
    PathList* list = path_list_new();
    if (!list)
        return nullptr;
    for (Region& r : regions) {
        if (!path_list_append(list, r.get()))
            break;
        r.release();
    }
    return list;
}

Regions boolean(BooleanOp op, const PathRegion& a, const PathRegion& b, const Tolerances& tolerances)
{
    PathThreadTolerances own(tolerances.point_factor, tolerances.base);
    if (op != BooleanOp::Xor) {
        PathList* out = path_list_new();
        if (!out)
            return {};
        run(engine_of(op), a, b, out);
        return take(out);
    }
    // The two differences share no inside, but they meet along the
    // stretches where A's and B's boundaries run together in opposite
    // senses: the merge makes one region of those.
    PathList* parts = path_list_new();
    if (!parts)
        return {};
    run(path_regions_subtract, a, b, parts);
    run(path_regions_subtract, b, a, parts);
    PathList* out = path_regions_merge_list(parts, nullptr);
    path_list_free(parts, path_region_free);
    return take(out);
}

Regions unite(const PathRegion& a, const PathRegion& b, const Tolerances& tolerances)
{
    return boolean(BooleanOp::Union, a, b, tolerances);
}

Regions intersect(const PathRegion& a, const PathRegion& b, const Tolerances& tolerances)
{
    return boolean(BooleanOp::Intersection, a, b, tolerances);
}

Regions subtract(const PathRegion& a, const PathRegion& b, const Tolerances& tolerances)
{
    return boolean(BooleanOp::Difference, a, b, tolerances);
}

Regions exclusive_or(const PathRegion& a, const PathRegion& b, const Tolerances& tolerances)
{
    return boolean(BooleanOp::Xor, a, b, tolerances);
}

OffsetResult offset(const PathRegion& region, double distance, const OffsetOptions& options)
{
    PathThreadTolerances own(options.tolerances.point_factor, options.tolerances.base);
    OffsetResult result;
    const Region source(path_region_copy(&region));
    if (!source) {
        result.status = PathOffsetStatus::Failed;
        return result;
    }
    // Round corners are the engine's own without options.
    OffsetSpec spec{nullptr, options.join == OffsetJoin::Sharp ? kSharpCorners : kBevelledCorners};
    const OffsetSpec* with = options.join == OffsetJoin::Round ? nullptr : &spec;
    result.regions = take(path_region_offset(source.get(), distance, with, nullptr, &result.status));
    return result;
}

}  // namespace path_ops
