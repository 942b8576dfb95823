// The geometry library's slot heap used from several threads at once:
// blocks made in one thread and freed in another, threads that end while
// others still free their blocks, and new threads taking over what they left.

#include "core/geometry/path/base/PathMem.h"
#include "tests/support/BlockStamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

// Blocks move between threads: made in one, freed in another, and the slots
// of a thread that ended are served to the threads that remain.
TEST(PathHeapThreads, BlocksCrossThreadsAndOutliveTheirThread)
{
    constexpr int kBlocks = 5000;
    std::vector<void*> made(kBlocks);
    std::thread maker([&] {
        for (int i = 0; i < kBlocks; ++i) {
            made[static_cast<std::size_t>(i)] = path_heap_alloc(72);
            StampBlock(made[static_cast<std::size_t>(i)], 72, static_cast<unsigned char>(i));
        }
    });
    maker.join();
    for (int i = 0; i < kBlocks; ++i)
        ASSERT_TRUE(IsStamped(made[static_cast<std::size_t>(i)], 72, static_cast<unsigned char>(i)));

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
                StampBlock(b, 72, static_cast<unsigned char>(t));
                mine.push_back(b);
                if (i % 4 == 3) {
                    path_heap_free(mine.front());
                    mine.erase(mine.begin());
                }
            }
            for (void* b : mine)
                ASSERT_TRUE(IsStamped(b, 72, static_cast<unsigned char>(t)));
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
