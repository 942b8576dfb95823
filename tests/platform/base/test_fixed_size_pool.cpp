#include "platform/base/FixedSizePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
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
    // One slot stays in use throughout, so that the pool keeps its empty slabs.
    void* anchor = pool.Allocate();
    const std::size_t perSlab = CFixedSizePool::kSlabBytes / 1000;
    const std::size_t count = perSlab * (CFixedSizePool::kKeptEmptySlabs + 40);
    std::vector<void*> slots;
    for (std::size_t i = 0; i < count; ++i)
        slots.push_back(pool.Allocate());
    EXPECT_GT(pool.SlabCount(), CFixedSizePool::kKeptEmptySlabs + 30);
    for (void* p : slots)
        pool.Free(p);
    // The anchor's slab and the kept empty ones.
    EXPECT_EQ(pool.SlabCount(), CFixedSizePool::kKeptEmptySlabs + 1);
    // The kept slabs serve again.
    void* p = pool.Allocate();
    EXPECT_EQ(pool.SlabCount(), CFixedSizePool::kKeptEmptySlabs + 1);
    pool.Free(p);
    pool.Free(anchor);
    EXPECT_EQ(pool.SlabCount(), 0u);
}

// When the last slot in use comes back, whatever the order of the frees,
// the pool holds no slab; it takes one again for the next slot.
TEST(FixedSizePool, LastFreedSlotReturnsEverySlab)
{
    CFixedSizePool pool(200, 8);
    const std::size_t perSlab = CFixedSizePool::kSlabBytes / 200;
    struct Case {
        const char* name;
        std::size_t count;
        bool backwards;
    } cases[] = {
        {"one slot", 1, false},
        {"one slab full", perSlab, false},
        {"many slabs, freed in order", perSlab * 10 + 3, false},
        {"many slabs, freed backwards", perSlab * 10 + 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<void*> slots;
        for (std::size_t i = 0; i < c.count; ++i)
            slots.push_back(pool.Allocate());
        EXPECT_GE(pool.SlabCount(), std::max<std::size_t>(1, c.count / perSlab));
        if (c.backwards)
            std::reverse(slots.begin(), slots.end());
        for (std::size_t i = 0; i + 1 < slots.size(); ++i)
            pool.Free(slots[i]);
        EXPECT_GE(pool.SlabCount(), 1u);
        pool.Free(slots.back());
        EXPECT_EQ(pool.SlabCount(), 0u);
    }
}

// Slots taken and given back in a shuffled order, the pool running dry and
// filling again several times: every slot in use keeps what was written in
// it, and no two slots in use share memory.
TEST(FixedSizePool, InterleavedTakesAndFreesKeepEverySlotIntact)
{
    constexpr std::size_t kSize = 72;
    CFixedSizePool pool(kSize, 8);
    std::mt19937 random(7);
    struct Held {
        unsigned char* p;
        unsigned char tag;
    };
    std::vector<Held> held;
    unsigned char next = 1;
    const auto intact = [&] {
        for (const Held& h : held)
            if (!std::all_of(h.p, h.p + kSize, [&h](unsigned char b) { return b == h.tag; }))
                return false;
        return true;
    };
    for (int round = 0; round < 6; ++round) {
        // Grow to a few slabs, freeing one slot in three on the way.
        for (int i = 0; i < 3000; ++i) {
            auto* p = static_cast<unsigned char*>(pool.Allocate());
            std::memset(p, next, kSize);
            held.push_back({p, next});
            next = static_cast<unsigned char>(next == 255 ? 1 : next + 1);
            if (random() % 3 == 0) {
                const std::size_t k = random() % held.size();
                pool.Free(held[k].p);
                held[k] = held.back();
                held.pop_back();
            }
        }
        ASSERT_TRUE(intact()) << round;
        std::set<std::uintptr_t> addresses;
        for (const Held& h : held)
            addresses.insert(reinterpret_cast<std::uintptr_t>(h.p));
        ASSERT_EQ(addresses.size(), held.size()) << round;
        // Drain in a shuffled order, checking the rest on the way.
        std::shuffle(held.begin(), held.end(), random);
        while (!held.empty()) {
            pool.Free(held.back().p);
            held.pop_back();
            if (held.size() % 500 == 0) {
                ASSERT_TRUE(intact()) << round;
            }
        }
        EXPECT_EQ(pool.SlabCount(), 0u) << round;
    }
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
    // Every slot came back, so every slab did.
    EXPECT_EQ(pool.SlabCount(), 0u);
}

TEST(FixedSizePool, RefusesUnfitSlots)
{
    EXPECT_THROW(CFixedSizePool(16, 3), std::invalid_argument);
    EXPECT_THROW(CFixedSizePool(16, 128), std::invalid_argument);
    EXPECT_THROW(CFixedSizePool(CFixedSizePool::kSlabBytes, 8), std::invalid_argument);
}

}  // namespace
