// The library allocator behind lists, bodies and work arrays: a byte count
// in, a block or null out; 0 bytes is served as 32 bytes. path_mem_free
// ignores null.
#pragma once

#include <cstddef>

void* path_mem_alloc(std::size_t bytes);
void path_mem_free(void* block);
