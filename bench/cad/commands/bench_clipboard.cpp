// The clipboard at size: COPYCLIP of 100,000 selected lines (the transfer file
// written) and PASTEORIG of them into another drawing (the file read, the
// entities appended, one undo step), beside ezdxf's Importer add-on copying
// the same 100,000 lines between two documents in the same run (its time is
// the counter peer_ms, the ratio ours / peer is ratio).
#include <benchmark/benchmark.h>

#include "BenchEngine.h"
#include "BenchProcess.h"
#include "cad/commands/CadViewCore.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/settings/COpzioni.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int kLines = 100000;

// The transfer file goes to a shared folder of the bench's own.
const bool kHomeSet = [] {
    const auto home = std::filesystem::temp_directory_path() / ("ombrix_bench_clip_" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    setenv("OMBRIX_HOME", home.c_str(), 1);
    return true;
}();

struct Engine : BenchEngine {
    Engine()
    {
        drawing.Attach("", nullptr);
        host.window = CRect2D(0, 1000, 1000, 0);
        host.width = 1000;
        host.height = 500;
        Start();
    }
};

void FillLines(CQVKCurves& curves)
{
    for (int i = 0; i < kLines; ++i) {
        CCurve* c = curves.AddNewCurve(nullptr);
        const double x = (i % 1000) * 1.0;
        const double y = (i / 1000) * 1.0;
        c->MakeSegment(CPoint2D(x, y), CPoint2D(x + 0.5, y + 0.25), CurveKind::Line);
        c->SetSelected(true, 0);
    }
}

// ezdxf's Importer copying the model space of one document into another:
// seconds per run, the best of three.
double EzdxfImporterSeconds()
{
    const auto script =
        std::filesystem::temp_directory_path() / ("ombrix_clip_peer_" + std::to_string(getpid()) + ".py");
    {
        std::ofstream out(script);
        out << "import time, ezdxf\n"
               "from ezdxf.addons import Importer\n"
               "src = ezdxf.new()\n"
               "msp = src.modelspace()\n"
               "for i in range("
            << kLines
            << "):\n"
               "    x = (i % 1000) * 1.0; y = (i // 1000) * 1.0\n"
               "    msp.add_line((x, y), (x + 0.5, y + 0.25))\n"
               "best = None\n"
               "for _ in range(3):\n"
               "    tgt = ezdxf.new()\n"
               "    t = time.perf_counter()\n"
               "    imp = Importer(src, tgt)\n"
               "    imp.import_modelspace()\n"
               "    imp.finalize()\n"
               "    d = time.perf_counter() - t\n"
               "    assert len(tgt.modelspace()) == "
            << kLines
            << "\n"
               "    best = d if best is None else min(best, d)\n"
               "print(best)\n";
    }
    const std::string out = RunForOutput("/usr/bin/python3 '" + script.string() + "'");
    std::filesystem::remove(script);
    return out.empty() ? 0.0 : std::atof(out.c_str());
}

void BM_CopyAndPasteOriginal100k(benchmark::State& state)
{
    Engine a;
    FillLines(*a.drawing.curves);
    double total = 0.0;
    int rounds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto b = std::make_unique<Engine>();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        a.core->RunCommandString("COPYCLIP");
        b->core->RunCommandString("PASTEORIG");
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++rounds;
        state.PauseTiming();
        if (b->drawing.curves->CountLive() != kLines)
            state.SkipWithError("the paste did not append every line");
        b.reset();
        state.ResumeTiming();
    }
    const double peer = EzdxfImporterSeconds();
    state.counters["peer_ms"] = peer * 1000.0;
    if (peer > 0.0 && rounds > 0)
        state.counters["ratio"] = (total / rounds) / peer;
}
BENCHMARK(BM_CopyAndPasteOriginal100k)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
