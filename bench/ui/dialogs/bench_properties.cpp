// The object properties of a 100,000-entity selection (the drawing of the
// dialog benches, all of it selected): sorting it into groups with every
// object compared, and recolouring every object through the apply of the
// all-objects group. Each beside the static redraw of the same drawing in
// the same run; the recolouring also beside ezdxf setting the colour of
// 100,000 entities of a document in memory (its own time of that loop,
// without Python's start-up or the building of the document).

#include <benchmark/benchmark.h>

// The model's headers before Qt's: one of their members is named like a Qt keyword macro.
#include "ui/views/CDocCad.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "ui/dialogs/ObjectPropertyGroups.h"

#include "BenchProcess.h"
#include "DialogBenchScene.h"

#include <cstdlib>
#include <string>

namespace {

CQVKCurves& SceneCurves()
{
    return *TheDialogScene().doc->GetDrawing()->GetCurves();
}

// The scene's colours again, and nothing selected.
void RestoreScene(CQVKCurves& curves)
{
    curves.SelectAll(false, 0);
    for (int i = 0; i < curves.GetSize(); ++i)
        curves.GetAt(i)->SetColor(1 + i % 7);
}

double EzdxfRecolourMs()
{
    const std::string script = "import time, ezdxf\n"
                               "doc = ezdxf.new(); msp = doc.modelspace()\n"
                               "es = [msp.add_circle((i % 400 * 10, i // 400 * 10), 3) if i % 3 == 0 else "
                               "msp.add_line((i % 400 * 10, i // 400 * 10), (i % 400 * 10 + 7, i // 400 * 10 + 4)) "
                               "for i in range(100000)]\n"
                               "t = time.perf_counter()\n"
                               "for e in es: e.dxf.color = 1\n"
                               "print((time.perf_counter() - t) * 1000)\n";
    const std::string out = RunForOutput("/usr/bin/python3 -c '" + script + "' 2>/dev/null");
    return std::atof(out.c_str());
}

void BM_GroupSelection(benchmark::State& state)
{
    const double redraw = StaticRedrawMs();
    CQVKCurves& curves = SceneCurves();
    curves.SelectAll(true, 0);
    std::size_t groups = 0;
    double total = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        PropertyGroupList list = BuildPropertyGroups(curves);
        total += MillisecondsSince(start);
        groups = list.size();
        benchmark::DoNotOptimize(list);
    }
    const int selected = curves.CountSelected();
    RestoreScene(curves);
    state.counters["groups"] = static_cast<double>(groups);
    state.counters["entities"] = selected;
    ReportAgainstRedraw(state, redraw, total / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_GroupSelection)->Unit(benchmark::kMillisecond);

void BM_RecolourSelection(benchmark::State& state)
{
    const double redraw = StaticRedrawMs();
    CQVKCurves& curves = SceneCurves();
    curves.SelectAll(true, 0);
    PropertyEditContext context;
    context.curves = &curves;
    context.ask = [](int, const std::string&) { return true; };
    int colour = 1;
    double total = 0.0;
    bool changed = true;
    for (auto _ : state) {
        state.PauseTiming();
        PropertyGroupList groups = BuildPropertyGroups(curves);
        CPropertyGroup& all = *groups.back();
        PropertyRows rows;
        colour = colour % 7 + 1;
        rows[PropertyIndex::Color] = PropertyRow{false, colour, {}};
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        changed = ApplyPropertiesToSelection(groups, all, rows, context) && changed;
        total += MillisecondsSince(start);
    }
    // Every object takes the colour of the last apply.
    int recoloured = 0;
    for (int i = 0; i < curves.GetSize(); ++i)
        recoloured += curves.GetAt(i)->color == colour ? 1 : 0;
    RestoreScene(curves);
    if (!changed || recoloured != DialogBenchScene::kEntityCount) {
        state.SkipWithError("the apply did not recolour every object");
        return;
    }
    const double perIteration = total / static_cast<double>(state.iterations());
    const double peer = EzdxfRecolourMs();
    state.counters["entities"] = recoloured;
    state.counters["peer_ms"] = peer;
    state.counters["vs_peer"] = peer > 0.0 ? perIteration / peer : 0.0;
    ReportAgainstRedraw(state, redraw, perIteration);
}
BENCHMARK(BM_RecolourSelection)->Unit(benchmark::kMillisecond);

}  // namespace
