// Tracing of small bitmaps made of arbitrary bytes: the first byte picks the
// enhance mode (and erosion or dilation), the second and third the size (up
// to 48 x 48), the rest are the pixels. Every mode preprocesses, then Trace
// all runs; every pixel the map marks stays inside the map, and a second
// Trace all after the marks are reset traces again without a crash.

#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "platform/base/Reporter.h"
#include "platform/image/TiffEncoder.h"
#include "raster/trace/CAutotracer.h"
#include "SilentReporter.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

SilentReporter g_silent;
constexpr int kMaxSide = 48;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    SetReporter(&g_silent);
    const int mode = data[0] % 5;
    const int erode = (data[0] / 5) % 5 - 2;
    const int32_t w = 1 + data[1] % kMaxSide;
    const int32_t h = 1 + data[2] % kMaxSide;
    std::vector<uint8_t> indexes(static_cast<std::size_t>(w) * h, 0);
    for (std::size_t i = 0; i < indexes.size() && 3 + i / 8 < size; ++i)
        indexes[i] = (data[3 + i / 8] >> (i % 8)) & 1;
    CCadDrawing drawing;
    drawing.Attach("", nullptr);
    drawing.rasterFile = "fuzz.tif";
    drawing.rasterBytes = EncodePaletteTiff(indexes, w, h, {0xffffff, 0x000000}, 254.0);
    if (!drawing.LoadRaster(true))
        std::abort();
    CAutotracer engine{std::filesystem::path("/nonexistent/settings.ini")};
    engine.SetSource(&drawing);
    engine.enhanceMode = static_cast<EnhanceMode>(mode);
    engine.erodeOn = erode != 0;
    engine.erodeSteps = erode;
    if (!engine.ResetResultDrawing())
        std::abort();
    if (!engine.PreprocessAll())
        return 0;
    engine.TraceAll();
    for (uint8_t v : engine.Map().Data())
        if (v > 3)
            std::abort();
    engine.Map().ResetMarks();
    engine.TraceAll();
    return 0;
}
