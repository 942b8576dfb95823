// The program's start until its main window shows, in a fresh home (Language
// dialog answered at once, data files installed, folders seeded) and in a home
// a previous start has set up, beside a bare main window shown the same way, in
// one run (offscreen). Counters: bare_ms, fresh_ms, seeded_ms (best of the
// rounds) and fresh_ratio, seeded_ratio (over the bare window).

#include <benchmark/benchmark.h>

#include "app/CMainFrame.h"
#include "app/COmbrixApp.h"

#include "StartRounds.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QTimer>

namespace {

using start_rounds::Clock;
using start_rounds::Milliseconds;

// One start of the program: until its main window is shown and painted.
double StartOnce()
{
    // The Language dialog of a fresh home is answered as soon as it is up.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    answer.start(0);
    ShellOptions options;
    options.startupPanel = false;
    const auto t0 = Clock::now();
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
    const auto t0 = Clock::now();
    QMainWindow window;
    window.setWindowTitle("Ombrix");
    window.showMaximized();
    QApplication::processEvents();
    return Milliseconds(t0);
}

void BM_StartUntilMainWindow(benchmark::State& state)
{
    start_rounds::BenchApplication app("bench_app");
    start_rounds::Run(state, "ombrix_bench_app_", StartOnce, BareOnce);
}
BENCHMARK(BM_StartUntilMainWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
