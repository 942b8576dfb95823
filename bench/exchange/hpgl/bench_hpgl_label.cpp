// A plot of one 100 KiB label (LB), read and written out again as the HPGL
// fuzz target does: the reader cuts the label to its bound and the writer
// plots its letters as outlines, each letter's glyph read from the font.
// Beside it, a short label: what a plot costs without the long one.

#include <benchmark/benchmark.h>

#include <string>

#include "core/model/collection/CQVKCurves.h"
#include "exchange/hpgl/CHpglReader.h"
#include "exchange/hpgl/CHpglWriter.h"

namespace {

void ReadAndWrite(benchmark::State& state, const std::string& plot)
{
    std::size_t written = 0;
    int entities = 0;
    for (auto _ : state) {
        CQVKCurves drawing;
        CHpglReader().ReadText(plot, drawing);
        const std::string out = CHpglWriter([](HpglQuestion) { return false; }).ExportToString(drawing);
        written = out.size();
        entities = drawing.GetSize();
        benchmark::DoNotOptimize(out);
    }
    state.counters["entities"] = entities;
    state.counters["bytes_written"] = static_cast<double>(written);
}

void BM_HpglLongLabel(benchmark::State& state)
{
    ReadAndWrite(state, "PU0,0;LB" + std::string(100 * 1024, 'W') + "\x03;");
}
BENCHMARK(BM_HpglLongLabel)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_HpglShortLabel(benchmark::State& state)
{
    ReadAndWrite(state, "PU0,0;LBWW\x03;");
}
BENCHMARK(BM_HpglShortLabel)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
