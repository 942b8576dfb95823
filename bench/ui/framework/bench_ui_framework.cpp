// Opening a 100,000-entity DXF file (the drawing that the DXF load benchmark
// has ezdxf write) into a drawing, without a progress window and with its
// progress window shown over a main window, in the same run (offscreen).
// Counters: plain_seconds and window_seconds (mean of the rounds), ratio
// (window over plain: the goal is at most 1.05) and longest_gap_ms, the
// longest time in which the program handled no events while the window was
// up (measured by a zero-interval timer, which fires at every pump).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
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

QApplication& Application()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_ui_framework";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

bool Open(const fs::path& file, DxfProgressSink* progress)
{
    CCadDrawing drawing;
    std::string path = file.string();
    return LoadDxfFile(drawing, path, true, progress) == 1;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_DxfOpenWithProgressWindow(benchmark::State& state)
{
    Application();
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

    double plain = 0.0, window = 0.0;
    long long rounds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (!Open(file, nullptr)) {
            state.SkipWithError("open failed");
            break;
        }
        plain += Seconds(t0);

        t0 = std::chrono::steady_clock::now();
        sinceEvent.start();
        pulse.start(0);
        bool opened = false;
        {
            DxfWindowProgress progress("Loading in progress...");
            opened = Open(file, &progress);
        }
        longestGap = std::max(longestGap, sinceEvent.nsecsElapsed());
        pulse.stop();
        window += Seconds(t0);
        if (!opened) {
            state.SkipWithError("open with its window failed");
            break;
        }
        ++rounds;
    }
    SetProgressPort(previous);
    if (rounds > 0) {
        state.counters["plain_seconds"] = plain / static_cast<double>(rounds);
        state.counters["window_seconds"] = window / static_cast<double>(rounds);
        state.counters["ratio"] = plain > 0.0 ? window / plain : 0.0;
        state.counters["longest_gap_ms"] = static_cast<double>(longestGap) / 1e6;
    }
}
BENCHMARK(BM_DxfOpenWithProgressWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

struct Cleanup {
    ~Cleanup()
    {
        std::error_code ec;
        fs::remove(fs::temp_directory_path() / ("ombrix_bench_progress_" + std::to_string(getpid()) + ".dxf"), ec);
    }
} g_cleanup;

}  // namespace
