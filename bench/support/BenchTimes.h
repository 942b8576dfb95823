// Wall-clock and processor times of our work and of a peer program run in the
// same benchmark, and the counters that put them side by side.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/resource.h>

struct Times {
    double wall = 0.0;
    double cpu = 0.0;
};

inline double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline double ChildrenCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// The times of a stretch of work on this thread since it was made.
class Stopwatch {
public:
    Stopwatch() : m_wall(std::chrono::steady_clock::now()), m_cpu(ThreadCpuSeconds()) {}
    Times Elapsed() const
    {
        return {std::chrono::duration<double>(std::chrono::steady_clock::now() - m_wall).count(),
                ThreadCpuSeconds() - m_cpu};
    }

private:
    std::chrono::steady_clock::time_point m_wall;
    double m_cpu;
};

// A command's times, its processor time that of the children it waited for; zero when it failed.
inline Times CommandTimes(const std::string& command)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ChildrenCpuSeconds();
    if (std::system(command.c_str()) != 0)
        return {};
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            ChildrenCpuSeconds() - cpu};
}

// Ours per round beside the peer's, in milliseconds, with the ratios.
inline void ReportAgainstPeer(benchmark::State& state, Times ours, int rounds, Times peer)
{
    if (rounds <= 0)
        return;
    ours.wall /= rounds;
    ours.cpu /= rounds;
    state.counters["ms"] = ours.wall * 1000.0;
    state.counters["cpu_ms"] = ours.cpu * 1000.0;
    state.counters["peer_ms"] = peer.wall * 1000.0;
    state.counters["peer_cpu_ms"] = peer.cpu * 1000.0;
    state.counters["ratio"] = peer.wall > 0.0 ? ours.wall / peer.wall : 0.0;
    state.counters["cpu_ratio"] = peer.cpu > 0.0 ? ours.cpu / peer.cpu : 0.0;
}
