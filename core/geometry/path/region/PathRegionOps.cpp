/*
 * Wraps the list-based region engine so that callers pass and receive regions held by unique
 * pointers. The boolean and offset overloads get regions of their own, by copying or by moving,
 * and end in boolean_of or offset_of; the named operations only choose the operator. The engine's
 * answer goes through take, which moves the region records into the result and drops the list. The
 * PathThreadTolerances object of each call has to stay alive until the engine has returned.
 */
#include "core/geometry/path/region/PathRegionOps.h"

#include <utility>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/region/PathRegionBoolean.h"

namespace path_ops {

namespace {

// The engine's corner modes.
constexpr int32_t kSharpCorners = 1;
constexpr int32_t kBevelledCorners = 2;

// A list of results, or the engine's null, into values.
Regions take(PathList* list)
{
    Regions out;
    if (!list)
        return out;
    out.reserve(static_cast<std::size_t>(list->count));
    for (PathNode* n = path_list_first(list); n; n = n->next)
        out.emplace_back(static_cast<PathRegion*>(n->data));
    // Only the list goes here: its regions already belong to the handles in the result, so freeing
    // them with the list would free them twice.
    path_list_delete(list);
    return out;
}

// A null answer from the copy becomes an empty Region, which boolean_of turns into no result and
// offset_of into Failed.
Region copy_of(const PathRegion& r)
{
    return Region(path_region_copy(&r));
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
        // Released only once the list holds the region, so a region whose append fails still
        // belongs to the vector and is freed with it.
        r.release();
    }
    return list;
}

namespace {

// The Boolean of A and B, given away, under the tolerances already set.
Regions boolean_of(BooleanOp op, Region a, Region b)
{
    PathList* out = path_list_new();
    if (!out)
        return {};
    // The engine may take the paths of both: they are freed here after.
    if (a && b)
        path_regions_boolean(op, a.get(), b.get(), PathGiven::Both, out);
    return take(out);
}

OffsetResult offset_of(Region source, double distance, OffsetJoin join)
{
    OffsetResult result;
    if (!source) {
        result.status = PathOffsetStatus::Failed;
        return result;
    }
    // Round corners are the engine's own without options.
    OffsetSpec spec{nullptr, join == OffsetJoin::Sharp ? kSharpCorners : kBevelledCorners};
    // The spec is a local whose address goes to the engine, so it has to outlive the call below.
    const OffsetSpec* with = join == OffsetJoin::Round ? nullptr : &spec;
    result.regions = take(path_region_offset(source.get(), distance, with, nullptr, &result.status));
    return result;
}

}  // namespace

Regions boolean(BooleanOp op, const PathRegion& a, const PathRegion& b, const Tolerances& tolerances)
{
    // Set before the copies are made, so that copying and the Boolean run under the same
    // tolerances.
    PathThreadTolerances own(tolerances.point_factor, tolerances.base);
    return boolean_of(op, copy_of(a), copy_of(b));
}

Regions boolean(BooleanOp op, Region&& a, Region&& b, const Tolerances& tolerances)
{
    // An rvalue reference takes nothing by itself; moving into locals empties the caller's handles
    // at once. Giving the same Region as both arguments therefore leaves tb null, and the answer
    // is empty.
    Region ta = std::move(a);
    Region tb = std::move(b);
    PathThreadTolerances own(tolerances.point_factor, tolerances.base);
    return boolean_of(op, std::move(ta), std::move(tb));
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

Regions unite(Region&& a, Region&& b, const Tolerances& tolerances)
{
    return boolean(BooleanOp::Union, std::move(a), std::move(b), tolerances);
}

Regions intersect(Region&& a, Region&& b, const Tolerances& tolerances)
{
    return boolean(BooleanOp::Intersection, std::move(a), std::move(b), tolerances);
}

Regions subtract(Region&& a, Region&& b, const Tolerances& tolerances)
{
    return boolean(BooleanOp::Difference, std::move(a), std::move(b), tolerances);
}

Regions exclusive_or(Region&& a, Region&& b, const Tolerances& tolerances)
{
    return boolean(BooleanOp::Xor, std::move(a), std::move(b), tolerances);
}

OffsetResult offset(const PathRegion& region, double distance, const OffsetOptions& options)
{
    PathThreadTolerances own(options.tolerances.point_factor, options.tolerances.base);
    return offset_of(copy_of(region), distance, options.join);
}

OffsetResult offset(Region&& region, double distance, const OffsetOptions& options)
{
    // Takes the region out of the caller's handle, so it is freed with this call even when the
    // offset fails.
    Region source = std::move(region);
    PathThreadTolerances own(options.tolerances.point_factor, options.tolerances.base);
    return offset_of(std::move(source), distance, options.join);
}

}  // namespace path_ops
