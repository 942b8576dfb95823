// A program's start timed in rounds beside a bare window shown the same way:
// once in a fresh home and once in a home an earlier start has set up, the
// three in turn in each round so that none profits from the others' warm-up
// alone. Counters: bare_ms, fresh_ms, seeded_ms (best of the rounds) and
// fresh_ratio, seeded_ratio (over the bare window).
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>

#include <memory>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace start_rounds {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline double Milliseconds(Clock::time_point since, Clock::time_point until = Clock::now())
{
    return std::chrono::duration<double, std::milli>(until - since).count();
}

// An empty folder of this process under the temporary folder.
inline fs::path NewFolder(const std::string& prefix, const std::string& name)
{
    const fs::path folder = fs::temp_directory_path() / (prefix + std::to_string(getpid()) + "_" + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// The application the rounds run in, offscreen unless a platform was chosen.
class BenchApplication {
public:
    explicit BenchApplication(const char* name) : m_name(name)
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        m_argv[0] = m_name.data();
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
    }

private:
    std::string m_name;
    int m_argc = 1;
    char* m_argv[2] = {nullptr, nullptr};
    std::unique_ptr<QApplication> m_app;
};

// start(home) starts the program with OMBRIX_HOME at home and returns the
// milliseconds until it is up; bare() does the same for the bare window.
template <class Start, class Bare>
void Run(benchmark::State& state, const std::string& prefix, Start start, Bare bare)
{
    const fs::path seeded = NewFolder(prefix, "seeded");
    const auto startIn = [&](const fs::path& home) {
        setenv("OMBRIX_HOME", home.c_str(), 1);
        return start();
    };
    startIn(seeded);  // sets the home up
    constexpr double kNone = 1e12;
    double bareMs = kNone, fresh = kNone, again = kNone;
    int round = 0;
    for (auto _ : state) {
        const fs::path home = NewFolder(prefix, "home" + std::to_string(++round));
        bareMs = std::min(bareMs, bare());
        fresh = std::min(fresh, startIn(home));
        again = std::min(again, startIn(seeded));
        fs::remove_all(home);
    }
    fs::remove_all(seeded);
    unsetenv("OMBRIX_HOME");
    state.counters["bare_ms"] = bareMs;
    state.counters["fresh_ms"] = fresh;
    state.counters["seeded_ms"] = again;
    state.counters["fresh_ratio"] = fresh / bareMs;
    state.counters["seeded_ratio"] = again / bareMs;
}

}  // namespace start_rounds
