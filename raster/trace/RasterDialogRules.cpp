/*
 * Turns image data and typed sizes into the starting values and verdicts that the raster dialogs
 * use. The functions are independent of one another and share nothing but the constants below.
 * Refusals come back as an empty optional with a reason, a message id or an unchanged factor, so
 * the caller decides what to show.
 */
#include "raster/trace/RasterDialogRules.h"

#include "core/settings/CRasterCalibration.h"
#include "platform/base/FileIO.h"
#include "platform/image/ImageDecoders.h"
#include "platform/image/PaletteImage.h"

#include <cmath>
#include <cstdio>
#include <system_error>

namespace {
constexpr double kMillimetresPerInch = 25.4;
// The threshold sits this much under the mean grey level; above kLightImage
// the image is light enough to be traced along its mean lines.
constexpr double kThresholdShare = 0.99;
constexpr int32_t kLightImage = 200;
// A given image size must be at least this many length tolerances.
constexpr double kMinSizeTolerances = 100.0;
constexpr int kWrongWidth = 64007;
constexpr int kWrongHeight = 64008;
}  // namespace

AutotraceStart AutotraceStartValues(const CRasterPage& image)
{
    AutotraceStart s;
    // Truncated, not rounded: a mean of 203 gives 200.97 and so 200, still Borders, while 204
    // gives 201.96 and so 201, the first value traced along mean lines.
    s.threshold = static_cast<int32_t>(std::trunc(kThresholdShare * MeanGreyLevel(image)));
    s.mode = s.threshold <= kLightImage ? EnhanceMode::Borders : EnhanceMode::AllMeanLines;
    return s;
}

bool IsUsableImageFile(const std::filesystem::path& file)
{
    // The error_code overloads report a failed lookup through ec instead of throwing. Only the
    // owner's read bit is tested; the file isn't opened.
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec))
        return false;
    const auto perms = std::filesystem::status(file, ec).permissions();
    return !ec && (perms & std::filesystem::perms::owner_read) != std::filesystem::perms::none;
}

std::optional<BackgroundImageSize> PreviewBackgroundImage(const std::filesystem::path& file, double unitFactor,
                                                          std::string& reason)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(file, bytes, &reason))
        return std::nullopt;
    // The content decides the format; the extension is consulted only when the bytes are not
    // recognised.
    ImageFormat format = SniffImageFormat(bytes);
    if (format == ImageFormat::Unknown)
        format = ImageFormatFromExtension(file.string());
    const DecodedImage image = DecodeImage(bytes, format);
    if (!image.Ok() || image.bitmap->IsEmpty()) {
        reason = image.error.empty() ? file.string() + ": no image" : image.error;
        return std::nullopt;
    }
    // Millimetres per pixel: 300 dpi gives about 0.0847, and an image without a resolution counts
    // as 1 mm per pixel. The division by unitFactor below needs a non-zero factor.
    const double fallback = image.dpi > 0.0 ? kMillimetresPerInch / image.dpi : 1.0;
    const double pixel = CRasterCalibration().GetPixelDimension(file.string(), fallback) / unitFactor;
    BackgroundImageSize s;
    s.pixelWidth = image.bitmap->Width();
    s.pixelHeight = image.bitmap->Height();
    s.width = s.pixelWidth * pixel;
    s.height = s.pixelHeight * pixel;
    return s;
}

std::string FormatImageSize(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

int CheckBackgroundImageSize(BackgroundImageMode mode, double width, double height, double lengthTolerance)
{
    // A hair under the limit still counts as the limit typed with two decimals.
    const double least = kMinSizeTolerances * lengthTolerance - 1e-9;
    if (mode == BackgroundImageMode::GivenWidth && width < least)
        return kWrongWidth;
    if (mode == BackgroundImageMode::GivenHeight && height < least)
        return kWrongHeight;
    return 0;
}

double RescaleFactor(double elementSize, double typedSize, double lengthTolerance, double current)
{
    // With a positive tolerance this also keeps zero out of the divisor. Sizes 50 and 75 give 1.5.
    if (elementSize < lengthTolerance || typedSize < lengthTolerance)
        return current;
    return typedSize / elementSize;
}
