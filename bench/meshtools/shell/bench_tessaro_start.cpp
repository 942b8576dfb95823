// TessaroTools' start until its start-up panel is up, in a fresh home (the
// configuration files installed, the folders made) and in a home a previous
// start has set up, beside a bare dialog run modally the same way, in one run
// (offscreen). Counters: bare_ms, fresh_ms, seeded_ms (best of the rounds) and
// fresh_ratio, seeded_ratio (over the bare dialog).

#include <benchmark/benchmark.h>

#include "core/model/base/ProgramVariant.h"
#include "meshtools/shell/CDialStlStartup.h"
#include "meshtools/shell/CTessaroToolsApp.h"
#include "platform/base/Folders.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point since, Clock::time_point until)
{
    return std::chrono::duration<double, std::milli>(until - since).count();
}

fs::path NewFolder(const std::string& name)
{
    const fs::path folder = fs::temp_directory_path() / ("ombrix_bench_tessaro_" + std::to_string(getpid()) + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// The program folder: the five files a first start installs, and the popup file.
fs::path ProgramFolder()
{
    static const fs::path folder = [] {
        const fs::path f = NewFolder("_program");
        for (const char* name :
             {"TessaroTools.ini", "CadFun.ini", "CadComm.cmd", "TessaroTools.uni", "PSize.ini", "cshelp.txt"})
            std::ofstream(f / name) << "[x]\r\nfrom=" << name << "\r\n";
        return f;
    }();
    return folder;
}

// Runs show, which brings up a modal dialog; the time until that dialog is up
// (its first event-loop turn), then the dialog is closed.
template <class Dialog, class Show>
double UntilModal(Show show)
{
    Clock::time_point up{};
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            up = Clock::now();
            dialog->reject();
        }
    });
    closer.start(0);
    const Clock::time_point t0 = Clock::now();
    show();
    return Milliseconds(t0, up);
}

double StartOnce(const fs::path& home)
{
    setenv("OMBRIX_HOME", home.c_str(), 1);
    TessaroStartOptions options;
    options.programFolder = ProgramFolder();
    options.splash = false;
    std::unique_ptr<CTessaroToolsApp> program;
    const double ms = UntilModal<CDialStlStartup>([&] {
        program = std::make_unique<CTessaroToolsApp>(options);
        program->InitInstance();
    });
    program->ExitInstance();
    return ms;
}

double BareOnce()
{
    return UntilModal<QDialog>([] {
        QDialog dialog;
        dialog.setWindowTitle("tessaro Tools Startup");
        dialog.exec();
    });
}

void BM_StartUntilPanel(benchmark::State& state)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "bench_meshtools_shell";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    SetProgramVariant(ProgramVariant::TessaroTools);
    SetProfileName("TessaroTools");
    SetProgramName("TessaroTools");
    const fs::path seeded = NewFolder("_seeded");
    StartOnce(seeded);  // sets the home up
    constexpr double kNone = 1e12;
    double bare = kNone, fresh = kNone, again = kNone;
    int round = 0;
    for (auto _ : state) {
        const fs::path home = NewFolder("_home" + std::to_string(++round));
        // The three in turn, so that none profits from the others' warm-up alone.
        bare = std::min(bare, BareOnce());
        fresh = std::min(fresh, StartOnce(home));
        again = std::min(again, StartOnce(seeded));
        fs::remove_all(home);
    }
    fs::remove_all(seeded);
    fs::remove_all(ProgramFolder());
    unsetenv("OMBRIX_HOME");
    state.counters["bare_ms"] = bare;
    state.counters["fresh_ms"] = fresh;
    state.counters["seeded_ms"] = again;
    state.counters["fresh_ratio"] = fresh / bare;
    state.counters["seeded_ratio"] = again / bare;
}
BENCHMARK(BM_StartUntilPanel)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
