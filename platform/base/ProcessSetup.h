#pragma once
// Process-wide settings that every program, test program and benchmark makes
// first thing in main.

#include <cstddef>

// Blocks from this size up are mapped by themselves and unmapped when freed.
constexpr std::size_t kHeapMappedBlockBytes = std::size_t{32} << 20;
// Free memory at the top of the heap is given back to the system only beyond
// this much (the geometry allocator keeps as much of its own).
constexpr std::size_t kHeapKeptFreeBytes = std::size_t{256} << 20;

// Geometry operations make and drop working sets of many megabytes at every
// call (indexes, sorted records, growing tables). Left to its own thresholds
// the C library hands most of that back to the system when it is freed and
// the next call faults every page in again, which costs a Boolean of two
// 20,000-vertex outlines a fifth of its time. Freed memory up to
// kHeapKeptFreeBytes stays with the process for reuse instead.
void KeepFreedMemoryForReuse();

// Everything a program sets up before its first step: IgnoreFileSizeSignal
// and KeepFreedMemoryForReuse.
void SetUpProcess();
