// The library allocator behind lists, bodies and work arrays: a byte count
// in, a block or null out; 0 bytes is served as 32 bytes. path_mem_free
// ignores null.
//
// The engine makes and frees millions of small records (list nodes, edges,
// path objects and their bodies) in one operation. Blocks up to
// `path_heap_small_limit` bytes come from a heap of fixed-size slots: spans
// of one reserved address range, each holding slots of one size (a multiple
// of 8 bytes) and owned by one thread, which hands them out and takes its
// own frees back without a lock, so a block costs a pointer pop and blocks
// made one after another lie together. Larger blocks, and every block once
// the range is used up, come from malloc. Blocks whose size is a multiple of
// 16 are 16-byte aligned, others 8. Spans whose slots all came back serve
// any size; beyond a kept reserve their pages go back to the system.
// Builds with AddressSanitizer use malloc throughout, so that every record
// keeps its guard zones.
#pragma once

#include <cstddef>

void* path_mem_alloc(std::size_t bytes);
void path_mem_free(void* block);

// The slot heap itself (always built; path_mem_alloc uses it unless the build
// is checked by AddressSanitizer). A block of path_heap_alloc goes back
// through path_heap_free, from any thread.
inline constexpr std::size_t path_heap_small_limit = 256;
void* path_heap_alloc(std::size_t bytes);
void path_heap_free(void* block);
// Whether a block is a slot of the heap (false for malloc blocks and null).
bool path_heap_owns(const void* block);
// The slot size a block of that many bytes is served in (0 above the limit).
std::size_t path_heap_slot_size(std::size_t bytes);
