#include "core/geometry/path/base/PathMem.h"

#include <cstdlib>

void* path_mem_alloc(std::size_t bytes)
{
    return std::malloc(bytes == 0 ? 32 : bytes);
}

void path_mem_free(void* block)
{
    std::free(block);
}
