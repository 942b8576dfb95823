#include "platform/base/ProcessSetup.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/Sanitizers.h"

// The helpers serve only the build whose allocator is the C library's.
#ifndef OMBRIX_ASAN
namespace {

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// A working set as a geometry operation makes one: many blocks of a
// megabyte, all written, all freed at the end.
void WorkingSetCycle(std::size_t blocks, std::size_t bytes)
{
    std::vector<void*> held;
    for (std::size_t i = 0; i < blocks; ++i) {
        void* p = std::malloc(bytes);
        ASSERT_NE(p, nullptr);
        std::memset(p, static_cast<int>(i), bytes);
        held.push_back(p);
    }
    for (void* p : held)
        std::free(p);
}

}  // namespace
#endif

// Without the setting the C library returns the freed set to the system and
// every later cycle faults each page in again (about 6,000 faults a cycle).
TEST(ProcessSetup, FreedWorkingSetsAreReusedWithoutFaults)
{
#ifdef OMBRIX_ASAN
    GTEST_SKIP() << "the sanitizer's allocator keeps its own pages";
#else
    KeepFreedMemoryForReuse();
    constexpr std::size_t kBlocks = 24;
    constexpr std::size_t kBytes = std::size_t{1} << 20;
    WorkingSetCycle(kBlocks, kBytes);
    const long before = MinorFaults();
    for (int cycle = 0; cycle < 4; ++cycle)
        WorkingSetCycle(kBlocks, kBytes);
    const long faults = MinorFaults() - before;
    const long pages_per_cycle = static_cast<long>(kBlocks * kBytes / static_cast<std::size_t>(sysconf(_SC_PAGESIZE)));
    EXPECT_LT(faults, pages_per_cycle / 8);
#endif
}
