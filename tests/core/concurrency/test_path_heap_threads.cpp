// The geometry library's slot heap used from several threads at once:
// blocks made in one thread and freed in another, threads that end while
// others still free their blocks, and new threads taking over what they left.

#include "core/geometry/path/base/PathMem.h"
#include "core/geometry/path/base/PathObj.h"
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

// The library's pools counted from several threads at once: every path made
// is counted, and every path freed, on its own thread or another, counted
// back.
TEST(PathHeapThreads, PoolsCountThePathsOfEveryThread)
{
    const int32_t paths = path_obj_pool()->live;
    constexpr int kThreads = 4;
    constexpr int kPaths = 3000;
    std::vector<std::vector<PathObj*>> made(kThreads);
    const auto run = [](const auto& work) {
        std::vector<std::thread> workers;
        for (int t = 0; t < kThreads; ++t)
            workers.emplace_back(work, static_cast<std::size_t>(t));
        for (auto& w : workers)
            w.join();
    };
    run([&made](std::size_t t) {
        for (int i = 0; i < kPaths; ++i) {
            made[t].push_back(path_alloc());
            // Some go back at once, on the thread that made them.
            if (i % 3 == 2) {
                path_free(made[t].back());
                made[t].pop_back();
            }
        }
    });
    std::size_t kept = 0;
    for (const auto& mine : made)
        kept += mine.size();
    EXPECT_EQ(path_obj_pool()->live, paths + static_cast<int32_t>(kept));
    // The rest freed by the next thread.
    run([&made](std::size_t t) {
        for (PathObj* p : made[(t + 1) % kThreads])
            path_free(p);
    });
    EXPECT_EQ(path_obj_pool()->live, paths);
}

}  // namespace
