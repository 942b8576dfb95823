#pragma once
// What the dialog benches share: one application object, and a CAD view of
// 1920 x 1080 pixels offscreen showing a drawing of 100,000 mixed entities
// (lines, arcs, circles, polylines and texts) spread over 1,000 layers. Each
// bench sets its figure beside a full static redraw of that view measured in
// the same run: a static redraw may take 100 ms before pans and zooms show
// previews instead, so "vs_static_redraw" near or above 1 is a pause the user
// notices.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

class CDocCad;
class CViewCad;

struct DialogBenchScene {
    static constexpr int kEntityCount = 100000;
    static constexpr int kLayerCount = 1000;
    static constexpr int kWidth = 1920;
    static constexpr int kHeight = 1080;

    std::unique_ptr<CDocCad> doc;
    std::unique_ptr<CViewCad> view;
};

// Made at the first call with the application object; never destroyed (torn
// down by the exit handlers, they went after Qt's own statics).
DialogBenchScene& TheDialogScene();

// The median of three full static redraws of the scene's view at extents,
// in milliseconds, measured now.
double StaticRedrawMs();

// Counters: the static redraw, the figure per iteration over it and over the
// 100 ms a redraw may take.
void ReportAgainstRedraw(benchmark::State& state, double redrawMs, double perIterationMs);

inline double MillisecondsSince(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}
