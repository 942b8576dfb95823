// The block walk of polyline bodies, shared by the body routines: the main
// block with segment offset 0, then every further block of `more` in list
// order, each offset the previous one plus the previous block's count - 1.
// Blocks without vertices hold no segment and leave the offset as it is.
#pragma once

#include <cstdint>
#include <type_traits>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"

namespace path_walk {

// Calls fn(block, offset) for each block until fn answers false; answers
// false when fn stopped the walk. Body may be const or not; the block pointer
// passed on has the same constness.
template <typename Body, typename Fn>
bool blocks(Body* body, Fn&& fn)
{
    using Block = std::conditional_t<std::is_const_v<Body>, const PathVertexBlock, PathVertexBlock>;
    if (!body)
        return true;
    int32_t offset = 0;
    if (!fn(static_cast<Block*>(body), offset))
        return false;
    if (body->count > 1)
        offset += body->count - 1;
    for (const PathNode* n = path_list_first(body->more); n; n = path_node_next(n)) {
        auto* block = static_cast<Block*>(path_node_data(n));
        if (!block)
            continue;
        if (!fn(block, offset))
            return false;
        if (block->count > 1)
            offset += block->count - 1;
    }
    return true;
}

}  // namespace path_walk
