#include "platform/base/FixedSizePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(FixedSizePool, SlotsAreDistinctAlignedAndReused)
{
    CFixedSizePool pool(100, 16);
    EXPECT_EQ(pool.SlotSize(), 112u);
    std::vector<void*> slots;
    std::set<std::uintptr_t> seen;
    // Several slabs' worth, so that slots also cross slab borders.
    for (int i = 0; i < 3000; ++i) {
        void* p = pool.Allocate();
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
        std::memset(p, 0xA5, pool.SlotSize());
        slots.push_back(p);
        seen.insert(reinterpret_cast<std::uintptr_t>(p));
    }
    EXPECT_EQ(seen.size(), slots.size());
    // No two slots overlap.
    std::vector<std::uintptr_t> sorted(seen.begin(), seen.end());
    for (std::size_t i = 1; i < sorted.size(); ++i)
        ASSERT_GE(sorted[i] - sorted[i - 1], pool.SlotSize());
    const std::size_t slabs = pool.SlabCount();
    EXPECT_GE(slabs, 3000 * 112 / CFixedSizePool::kSlabBytes);

    // Freed slots come back before any new slab is taken.
    for (std::size_t i = 0; i < slots.size(); i += 2)
        pool.Free(slots[i]);
    for (std::size_t i = 0; i < slots.size(); i += 2) {
        slots[i] = pool.Allocate();
        EXPECT_TRUE(seen.count(reinterpret_cast<std::uintptr_t>(slots[i])));
    }
    EXPECT_EQ(pool.SlabCount(), slabs);
    pool.Free(nullptr);
    for (void* p : slots)
        pool.Free(p);
}

TEST(FixedSizePool, EmptySlabsBeyondTheKeptNumberGoBack)
{
    CFixedSizePool pool(1000, 8);
    const std::size_t perSlab = CFixedSizePool::kSlabBytes / 1000;
    const std::size_t count = perSlab * (CFixedSizePool::kKeptEmptySlabs + 40);
    std::vector<void*> slots;
    for (std::size_t i = 0; i < count; ++i)
        slots.push_back(pool.Allocate());
    EXPECT_GT(pool.SlabCount(), CFixedSizePool::kKeptEmptySlabs + 30);
    for (void* p : slots)
        pool.Free(p);
    EXPECT_EQ(pool.SlabCount(), CFixedSizePool::kKeptEmptySlabs);
    // The kept slabs serve again.
    void* p = pool.Allocate();
    EXPECT_EQ(pool.SlabCount(), CFixedSizePool::kKeptEmptySlabs);
    pool.Free(p);
}

TEST(FixedSizePool, ThreadsShareOnePool)
{
    CFixedSizePool pool(48, 8);
    auto work = [&pool](unsigned char tag) {
        std::vector<unsigned char*> mine;
        for (int round = 0; round < 20; ++round) {
            for (int i = 0; i < 500; ++i) {
                auto* p = static_cast<unsigned char*>(pool.Allocate());
                std::memset(p, tag, 48);
                mine.push_back(p);
            }
            // A slot written by another thread in between would show here.
            for (unsigned char* p : mine)
                ASSERT_TRUE(std::all_of(p, p + 48, [tag](unsigned char b) { return b == tag; }));
            for (std::size_t i = 0; i < mine.size(); i += 2)
                pool.Free(mine[i]);
            std::vector<unsigned char*> kept;
            for (std::size_t i = 1; i < mine.size(); i += 2)
                kept.push_back(mine[i]);
            mine.swap(kept);
        }
        for (unsigned char* p : mine)
            pool.Free(p);
    };
    std::thread a(work, 0x11), b(work, 0x22), c(work, 0x33);
    a.join();
    b.join();
    c.join();
    EXPECT_LE(pool.SlabCount(), CFixedSizePool::kKeptEmptySlabs);
}

TEST(FixedSizePool, RefusesUnfitSlots)
{
    EXPECT_THROW(CFixedSizePool(16, 3), std::invalid_argument);
    EXPECT_THROW(CFixedSizePool(16, 128), std::invalid_argument);
    EXPECT_THROW(CFixedSizePool(CFixedSizePool::kSlabBytes, 8), std::invalid_argument);
}

}  // namespace
