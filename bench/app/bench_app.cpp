// The program's start until its main window shows, in a fresh home (Language
// dialog answered at once, data files installed, folders seeded) and in a home
// a previous start has set up, beside a bare main window shown the same way, in
// one run (offscreen). Counters: bare_ms, fresh_ms, seeded_ms (best of the
// rounds) and fresh_ratio, seeded_ratio (over the bare window).

#include <benchmark/benchmark.h>

#include "app/CMainFrame.h"
#include "app/COmbrixApp.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

double Milliseconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

fs::path NewHome(int round)
{
    const fs::path home =
        fs::temp_directory_path() / ("ombrix_bench_app_" + std::to_string(getpid()) + "_" + std::to_string(round));
    fs::remove_all(home);
    fs::create_directories(home);
    return home;
}

// One start of the program in home: until its main window is shown and painted.
double StartOnce(const fs::path& home)
{
    setenv("OMBRIX_HOME", home.c_str(), 1);
    // The Language dialog of a fresh home is answered as soon as it is up.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    answer.start(0);
    ShellOptions options;
    options.startupPanel = false;
    const auto t0 = std::chrono::steady_clock::now();
    COmbrixApp shell(options);
    shell.InitInstance();
    QApplication::processEvents();
    const double ms = Milliseconds(t0);
    answer.stop();
    shell.MainFrame()->close();
    shell.ExitInstance();
    return ms;
}

double BareOnce()
{
    const auto t0 = std::chrono::steady_clock::now();
    QMainWindow window;
    window.setWindowTitle("Ombrix");
    window.showMaximized();
    QApplication::processEvents();
    return Milliseconds(t0);
}

void BM_StartUntilMainWindow(benchmark::State& state)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "bench_app";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    const fs::path seeded = NewHome(0);
    StartOnce(seeded);  // sets the home up

    constexpr double kNone = 1e12;
    double bare = kNone, fresh = kNone, again = kNone;
    int round = 0;
    for (auto _ : state) {
        ++round;
        const fs::path home = NewHome(round);
        // The three in turn, so that none profits from the others' warm-up alone.
        bare = std::min(bare, BareOnce());
        fresh = std::min(fresh, StartOnce(home));
        again = std::min(again, StartOnce(seeded));
        fs::remove_all(home);
    }
    fs::remove_all(seeded);
    unsetenv("OMBRIX_HOME");
    state.counters["bare_ms"] = bare;
    state.counters["fresh_ms"] = fresh;
    state.counters["seeded_ms"] = again;
    state.counters["fresh_ratio"] = fresh / bare;
    state.counters["seeded_ratio"] = again / bare;
}
BENCHMARK(BM_StartUntilMainWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
