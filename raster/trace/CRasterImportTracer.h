#pragma once
// What the raster import tracing dialog does without its window: a raster file
// loaded into a drawing of its own (resampled when very large, reduced to
// 8 bits when it has many colours, all in memory), traced whole with fixed
// presets, post-processed into parts or paths, and handed over rescaled.

#include "raster/trace/CAutotracer.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

class CQVKCurves;

enum class RasterImportMode : int32_t { Regions = 0, Polylines = 1 };

class CRasterImportTracer {
public:
    // Images above this many pixels are resampled down to about this many.
    static constexpr double kMaxPixels = 25'000'000.0;

    explicit CRasterImportTracer(const std::filesystem::path& settingsFile = {});
    ~CRasterImportTracer();

    // The size an image of width x height is traced at.
    static std::pair<int32_t, int32_t> SampledSize(int32_t width, int32_t height);

    // Loads the file and applies the mode's presets; false with the reason
    // (the image layer's words) when the file cannot be read or decoded, which
    // is also reported (64703, the reason on its second line).
    bool LoadRasterFile(const std::filesystem::path& file, RasterImportMode mode, bool single, std::string& reason);
    // Preprocesses and traces the whole image, then post-processes the result;
    // false when preprocessing did not succeed.
    bool TraceAll();
    // The result collection with every entity scaled about the origin by the
    // rescale factor; the caller copies it.
    CQVKCurves* GetResult();

    // The rescale factor from a typed size and the selected element's size;
    // unchanged when either is below the length tolerance.
    bool RescaleTo(double elementSize, double typedSize);

    CAutotracer& Engine() { return m_engine; }
    CCadDrawing* Source() const { return m_source.get(); }
    RasterImportMode Mode() const { return m_mode; }
    bool Single() const { return m_single; }
    double rescaleFactor = 1.0;

private:
    bool Load(const std::filesystem::path& file, RasterImportMode mode, bool single, std::string& reason);

    CAutotracer m_engine;
    std::unique_ptr<CCadDrawing> m_source;
    RasterImportMode m_mode = RasterImportMode::Regions;
    bool m_single = false;
};
