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

#include "StartRounds.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;
using start_rounds::Clock;
using start_rounds::Milliseconds;

// The program folder: the five files a first start installs, and the popup file.
fs::path ProgramFolder()
{
    static const fs::path folder = [] {
        const fs::path f = start_rounds::NewFolder("ombrix_bench_tessaro_", "program");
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

double StartOnce()
{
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
    start_rounds::BenchApplication app("bench_meshtools_shell");
    SetProgramVariant(ProgramVariant::TessaroTools);
    SetProfileName("TessaroTools");
    SetProgramName("TessaroTools");
    start_rounds::Run(state, "ombrix_bench_tessaro_", StartOnce, BareOnce);
    fs::remove_all(ProgramFolder());
}
BENCHMARK(BM_StartUntilPanel)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
