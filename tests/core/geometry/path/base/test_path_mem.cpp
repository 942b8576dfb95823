#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "core/geometry/path/base/PathMem.h"
#include "tests/support/BlockStamp.h"

namespace {

TEST(PathHeap, SlotSizesAndAlignment)
{
    struct Case {
        std::size_t bytes;
        std::size_t slot;  // 0: served by malloc
        std::size_t align;
    };
    const Case cases[] = {
        {0, 32, 16}, {1, 8, 8},    {8, 8, 8},      {9, 16, 16},    {24, 24, 8},  {40, 40, 8},
        {88, 88, 8}, {96, 96, 16}, {255, 256, 16}, {256, 256, 16}, {257, 0, 16}, {4096, 0, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(path_heap_slot_size(c.bytes), c.slot);
        std::vector<void*> blocks;
        for (int i = 0; i < 100; ++i) {
            void* b = path_heap_alloc(c.bytes);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % c.align, 0u);
            EXPECT_EQ(path_heap_owns(b), c.slot != 0);
            blocks.push_back(b);
        }
        for (void* b : blocks)
            path_heap_free(b);
    }
    EXPECT_FALSE(path_heap_owns(nullptr));
    path_heap_free(nullptr);
}

// Live blocks never overlap, freed slots come back, and a block keeps what was
// written into it while others of its size come and go.
TEST(PathHeap, LiveBlocksStayApartAndFreedSlotsAreReused)
{
    struct Live {
        void* block;
        std::size_t bytes;
        unsigned char mark;
    };
    std::vector<Live> live;
    for (std::size_t i = 0; i < 20000; ++i) {
        const std::size_t bytes = 8 + (i * 37) % 300;
        void* b = path_heap_alloc(bytes);
        ASSERT_NE(b, nullptr);
        const auto mark = static_cast<unsigned char>(i);
        StampBlock(b, bytes, mark);
        live.push_back({b, bytes, mark});
        if (i % 3 == 2) {  // free one in three, from the middle
            const auto k = static_cast<long>(live.size() / 2);
            path_heap_free(live[static_cast<std::size_t>(k)].block);
            live.erase(live.begin() + k);
        }
    }
    for (const Live& l : live)
        ASSERT_TRUE(IsStamped(l.block, l.bytes, l.mark));
    // No two live blocks share a byte.
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> spans;
    for (const Live& l : live)
        spans.emplace_back(reinterpret_cast<std::uintptr_t>(l.block),
                           reinterpret_cast<std::uintptr_t>(l.block) + l.bytes);
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i)
        ASSERT_LE(spans[i - 1].second, spans[i].first);
    for (const Live& l : live)
        path_heap_free(l.block);

    // A freed slot is what the next request of its size gets.
    void* a = path_heap_alloc(40);
    path_heap_free(a);
    EXPECT_EQ(path_heap_alloc(40), a);
    path_heap_free(a);
}

// Regions of 64 KiB the blocks lie in.
std::set<std::uintptr_t> regions_of(const std::vector<void*>& blocks)
{
    std::set<std::uintptr_t> regions;
    for (void* b : blocks)
        regions.insert(reinterpret_cast<std::uintptr_t>(b) >> 16);
    return regions;
}

// Blocks made one after another lie together however the earlier ones were
// freed, and memory whose blocks all came back serves other sizes.
TEST(PathHeap, BlocksMadeInARowLieTogetherAndFreedSpansServeOtherSizes)
{
    std::vector<void*> many(20000);
    for (void*& b : many)
        b = path_heap_alloc(88);
    if (!path_heap_owns(many.front())) {
        for (void* b : many)
            path_heap_free(b);
        GTEST_SKIP() << "the slot heap is not in use in this build";
    }
    // Free nine in ten, in a scattered order.
    std::vector<std::size_t> order(many.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::uint64_t seed = 12345;
    for (std::size_t i = order.size() - 1; i > 0; --i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        std::swap(order[i], order[static_cast<std::size_t>(seed >> 33) % (i + 1)]);
    }
    std::vector<void*> kept;
    for (std::size_t i : order) {
        if (i % 10 == 0)
            kept.push_back(many[i]);
        else
            path_heap_free(many[i]);
    }
    std::vector<void*> row(700);
    for (void*& b : row)
        b = path_heap_alloc(88);
    EXPECT_LE(regions_of(row).size(), 3u);
    for (void* b : row)
        path_heap_free(b);
    const std::set<std::uintptr_t> before = regions_of(kept);
    for (void* b : kept)
        path_heap_free(b);

    std::vector<void*> small(20000);
    for (void*& b : small)
        b = path_heap_alloc(24);
    std::size_t shared = 0;
    for (std::uintptr_t r : regions_of(small))
        shared += before.count(r);
    EXPECT_GT(shared, 0u);
    for (void* b : small)
        path_heap_free(b);
}

}  // namespace
