#pragma once
// Small bitmaps for the tracing tests: drawn from rows of text ('#' is
// foreground) or from shapes, turned back into rows, written as PBM for the
// peer programs, and placed under a drawing as its raster background.

#include "core/model/drawing/CCadDrawing.h"
#include "raster/trace/CPixelMap.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tracefix {

// White (index 0) and black (index 1): black is the foreground.
CTraceImage Blank(int32_t width, int32_t height);
CTraceImage FromRows(const std::vector<std::string>& rows);
std::vector<std::string> ToRows(const CTraceImage& image);
bool IsSet(const CTraceImage& image, int32_t c, int32_t r);
void SetPixel(CTraceImage& image, int32_t c, int32_t r, bool on);
// Every pixel whose centre satisfies the test is foreground.
CTraceImage FromShape(int32_t width, int32_t height, const std::function<bool(double x, double y)>& inside);
// A one-pixel, eight-connected circle (midpoint rule).
CTraceImage ThinCircle(int32_t size, double cx, double cy, int32_t radius);

// Plain PBM (P1) text and back; empty image when the text is not P1 or P4.
void WritePbm(const CTraceImage& image, const std::filesystem::path& file);
CTraceImage ReadPbm(const std::filesystem::path& file);

// A drawing whose raster background is the image at the given resolution,
// placed at the origin.
std::unique_ptr<CCadDrawing> DrawingWithRaster(const CTraceImage& image, double dpi);

}  // namespace tracefix
