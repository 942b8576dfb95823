#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "core/geometry/path/base/PathMem.h"

namespace {

// Fills a block with a pattern of its own, so that two blocks sharing memory show.
void stamp(void* block, std::size_t bytes, unsigned char mark)
{
    std::memset(block, mark, bytes);
}

bool stamped(const void* block, std::size_t bytes, unsigned char mark)
{
    const auto* p = static_cast<const unsigned char*>(block);
    return std::all_of(p, p + bytes, [mark](unsigned char c) { return c == mark; });
}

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
        stamp(b, bytes, mark);
        live.push_back({b, bytes, mark});
        if (i % 3 == 2) {  // free one in three, from the middle
            const auto k = static_cast<long>(live.size() / 2);
            path_heap_free(live[static_cast<std::size_t>(k)].block);
            live.erase(live.begin() + k);
        }
    }
    for (const Live& l : live)
        ASSERT_TRUE(stamped(l.block, l.bytes, l.mark));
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

// Blocks move between threads: made in one, freed in another, and the slots
// of a thread that ended are served to the threads that remain.
TEST(PathHeap, BlocksCrossThreadsAndOutliveTheirThread)
{
    constexpr int kBlocks = 5000;
    std::vector<void*> made(kBlocks);
    std::thread maker([&] {
        for (int i = 0; i < kBlocks; ++i) {
            made[static_cast<std::size_t>(i)] = path_heap_alloc(72);
            stamp(made[static_cast<std::size_t>(i)], 72, static_cast<unsigned char>(i));
        }
    });
    maker.join();
    for (int i = 0; i < kBlocks; ++i)
        ASSERT_TRUE(stamped(made[static_cast<std::size_t>(i)], 72, static_cast<unsigned char>(i)));

    // Freed by a thread that ends: its slots go back to the arena.
    std::thread freer([&] {
        for (void* b : made)
            path_heap_free(b);
    });
    freer.join();
    const std::set<void*> returned(made.begin(), made.end());

    // Threads making and freeing at once never get one slot twice.
    constexpr int kThreads = 4;
    std::vector<std::vector<void*>> kept(kThreads);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            auto& mine = kept[static_cast<std::size_t>(t)];
            for (int i = 0; i < kBlocks; ++i) {
                void* b = path_heap_alloc(72);
                stamp(b, 72, static_cast<unsigned char>(t));
                mine.push_back(b);
                if (i % 4 == 3) {
                    path_heap_free(mine.front());
                    mine.erase(mine.begin());
                }
            }
            for (void* b : mine)
                ASSERT_TRUE(stamped(b, 72, static_cast<unsigned char>(t)));
        });
    }
    for (auto& w : workers)
        w.join();
    std::set<void*> all;
    std::size_t reused = 0;
    for (const auto& mine : kept) {
        for (void* b : mine) {
            EXPECT_TRUE(all.insert(b).second);
            reused += returned.count(b);
        }
    }
    if (path_heap_owns(made.front())) {
        EXPECT_GT(reused, 0u);
    }
    for (const auto& mine : kept)
        for (void* b : mine)
            path_heap_free(b);
}

}  // namespace
