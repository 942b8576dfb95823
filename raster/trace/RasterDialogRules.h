#pragma once
// The rules the raster dialogs apply, apart from their windows: the first
// threshold of the AutoTrace dialog, the size preview and checks of the
// background image dialog, and the rescale factor of the element dialogs.

#include "platform/image/RasterPage.h"
#include "raster/trace/CAutotracer.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

class CRgbaBitmap;

// The AutoTrace dialog's first values: the threshold just under the image's
// mean grey level, and borders for a dark image, mean lines for a light one.
struct AutotraceStart {
    int32_t threshold = 128;
    EnhanceMode mode = EnhanceMode::Borders;
};
AutotraceStart AutotraceStartValues(const CRasterPage& image);

// The background image dialog's preview: the image's size in drawing units
// from its stored calibration or resolution; none with the image layer's reason
// when the file cannot be read or decoded.
struct BackgroundImageSize {
    int32_t pixelWidth = 0;
    int32_t pixelHeight = 0;
    double width = 0.0;
    double height = 0.0;
};
std::optional<BackgroundImageSize> PreviewBackgroundImage(const std::filesystem::path& file, double unitFactor,
                                                          std::string& reason);
// Whether a file name names a readable file (OK without loading).
bool IsUsableImageFile(const std::filesystem::path& file);
// The width and height edits at 2 decimals.
std::string FormatImageSize(double value);

enum class BackgroundImageMode : int32_t { ImageDpi = 0, ManualCalibration = 1, GivenWidth = 2, GivenHeight = 3 };
// 0 when OK may close, else the message id of the refused size (64007 width,
// 64008 height): a given size must be at least 100 times the length tolerance.
int CheckBackgroundImageSize(BackgroundImageMode mode, double width, double height, double lengthTolerance);

// The rescale factor typed / element, or the current one when either size is
// below the length tolerance.
double RescaleFactor(double elementSize, double typedSize, double lengthTolerance, double current);
