// Opening a 100,000-entity DXF file (the drawing that the DXF load benchmark
// has ezdxf write) into a drawing, without a progress window and with its
// progress window shown over a main window, in the same run (offscreen).
// Counters: plain_seconds and window_seconds (best wall time of the rounds),
// ratio (window over plain in this thread's best CPU time, steady on a busy
// machine: the goal is at most 1.05), wall_ratio, and longest_gap_ms, the
// longest time in which the program handled no events while the window was
// up (measured by a zero-interval timer, which fires at every pump).

#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

// The model's headers before Qt's: one of their members is named like a Qt keyword macro.
#include "core/model/drawing/CCadDrawing.h"
#include "exchange/dxf/DxfImport.h"
#include "exchange/dxf/DxfProgress.h"
#include "platform/base/ProgressPort.h"
#include "ui/framework/ProgressPortQt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>

namespace {

namespace fs = std::filesystem;

const fs::path& DrawingFile()
{
    static const fs::path file = [] {
        auto f = fs::temp_directory_path() / ("ombrix_bench_progress_" + std::to_string(getpid()) + ".dxf");
        const std::string script = std::string(OMBRIX_SOURCE_DIR) + "/bench/exchange/dxf/bench_dxf_load.py";
        const std::string command = "/usr/bin/python3 '" + script + "' write '" + f.string() + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not write %s\n", f.string().c_str());
        return f;
    }();
    return file;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The CPU time of this thread: the work and the window's pumps and paints all
// run on it, and it does not count the time other programs of a busy machine
// take.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_DxfOpenWithProgressWindow(benchmark::State& state)
{
    // The application lives in the benchmark: one left to the end of the
    // process would be torn down after the platform it stands on.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "bench_ui_framework";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    const fs::path& file = DrawingFile();
    QMainWindow main;
    main.resize(800, 600);
    main.show();
    QApplication::processEvents();
    QtProgressPort port;
    IProgressPort* previous = SetProgressPort(&port);

    QElapsedTimer sinceEvent;
    qint64 longestGap = 0;
    QTimer pulse;
    QObject::connect(&pulse, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceEvent.nsecsElapsed());
        sinceEvent.restart();
    });

    // Best of the rounds: the machine may be busy with other work.
    constexpr double kNone = 1e9;
    double plain = kNone, window = kNone, plainCpu = kNone, windowCpu = kNone;
    long long rounds = 0;
    bool failed = false;
    for (auto _ : state) {
        // Both orders in turn, so that neither open profits from the other's warm-up.
        for (const bool withWindow : {rounds % 2 == 0, rounds % 2 != 0}) {
            // The drawing outlives the timing: only the open is measured.
            auto drawing = std::make_unique<CCadDrawing>();
            std::string path = file.string();
            const auto t0 = std::chrono::steady_clock::now();
            const double c0 = ThreadSeconds();
            int opened = 0;
            if (withWindow) {
                sinceEvent.start();
                pulse.start(0);
                {
                    DxfWindowProgress progress("Loading in progress...");
                    opened = LoadDxfFile(*drawing, path, true, &progress);
                }
                longestGap = std::max(longestGap, sinceEvent.nsecsElapsed());
                pulse.stop();
                window = std::min(window, Seconds(t0));
                windowCpu = std::min(windowCpu, ThreadSeconds() - c0);
            } else {
                opened = LoadDxfFile(*drawing, path, true, nullptr);
                plain = std::min(plain, Seconds(t0));
                plainCpu = std::min(plainCpu, ThreadSeconds() - c0);
            }
            failed = failed || opened != 1;
        }
        if (failed) {
            state.SkipWithError("open failed");
            break;
        }
        ++rounds;
    }
    SetProgressPort(previous);
    if (rounds > 0) {
        state.counters["plain_seconds"] = plain;
        state.counters["window_seconds"] = window;
        state.counters["ratio"] = windowCpu / plainCpu;
        state.counters["wall_ratio"] = window / plain;
        state.counters["longest_gap_ms"] = static_cast<double>(longestGap) / 1e6;
    }
}
BENCHMARK(BM_DxfOpenWithProgressWindow)->Unit(benchmark::kMillisecond)->Iterations(15);

struct Cleanup {
    ~Cleanup()
    {
        std::error_code ec;
        fs::remove(fs::temp_directory_path() / ("ombrix_bench_progress_" + std::to_string(getpid()) + ".dxf"), ec);
    }
} g_cleanup;

}  // namespace
