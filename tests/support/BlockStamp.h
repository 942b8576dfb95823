#pragma once
// Fills a memory block with a byte of its own and checks it later, so that
// two blocks handed out over one another show.

#include <algorithm>
#include <cstddef>
#include <cstring>

inline void StampBlock(void* block, std::size_t bytes, unsigned char mark)
{
    std::memset(block, mark, bytes);
}

inline bool IsStamped(const void* block, std::size_t bytes, unsigned char mark)
{
    const auto* p = static_cast<const unsigned char*>(block);
    return std::all_of(p, p + bytes, [mark](unsigned char c) { return c == mark; });
}
