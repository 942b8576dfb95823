/*
 * Decodes a raster file, shrinks it when it has too many pixels, and stores it as a palette TIFF
 * in a drawing held in memory, which becomes the engine's source. Tracing then reads that source,
 * regroups the raw curves into parts or paths and drops specks. A load has to succeed before a
 * trace, and the mode given to the load also picks the presets, the regrouping and the speck test.
 * The rescale factor is applied to the curves when the result is fetched.
 */
#include "raster/trace/CRasterImportTracer.h"

#include "core/geometry/GeometryTolerances.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "platform/base/FileIO.h"
#include "platform/base/Reporter.h"
#include "platform/image/ImageDecoders.h"
#include "platform/image/PaletteImage.h"
#include "platform/image/TiffEncoder.h"
#include "raster/trace/RasterDialogRules.h"

#include <cmath>

namespace {
// The reciprocal of kMaxPixels, 1 / 25,000,000; the two have to change together, or images over
// the limit are not brought down to it.
constexpr double kResampleScale = 4e-8;
// Palettes up to this many colours are traced as they are.
constexpr std::size_t kMaxPlainPaletteColours = 8;
constexpr uint8_t kPartTransparency = 75;
// Parts smaller than this share of the result's box, and paths shorter than
// this share of its width plus height, are specks.
constexpr double kSpeckAreaShare = 0.00002;
constexpr double kSpeckLengthShare = 0.004;
constexpr int kCannotLoad = 64703;
constexpr const char* kCannotLoadText = "Impossible to load this image (too big?).";
}  // namespace

CRasterImportTracer::CRasterImportTracer(const std::filesystem::path& settingsFile) : m_engine(settingsFile) {}

CRasterImportTracer::~CRasterImportTracer() = default;

std::pair<int32_t, int32_t> CRasterImportTracer::SampledSize(int32_t width, int32_t height)
{
    const double pixels = static_cast<double>(width) * height;
    if (pixels <= kMaxPixels)
        return {width, height};
    // Dividing both sides by k divides the pixel count by k squared: 10000 x 10000 has 100 million
    // pixels, k is 2, and 5000 x 5000 meets the limit of 25 million.
    const double k = std::sqrt(pixels * kResampleScale);
    return {static_cast<int32_t>(width / k), static_cast<int32_t>(height / k)};
}

bool CRasterImportTracer::LoadRasterFile(const std::filesystem::path& file, RasterImportMode mode, bool single,
                                         std::string& reason)
{
    if (Load(file, mode, single, reason))
        return true;
    // The image layer's reason on a second line: "too big?" alone misleads
    // for a file that is damaged or empty.
    GetReporter().ShowMessage(kCannotLoad, std::string(kCannotLoadText) + "\n" + reason, MessageType::Error);
    return false;
}

bool CRasterImportTracer::Load(const std::filesystem::path& file, RasterImportMode mode, bool single,
                               std::string& reason)
{
    m_mode = mode;
    m_single = single;
    m_engine.erodeOn = mode == RasterImportMode::Regions;
    m_engine.erodeSteps = 1;
    m_engine.enhanceMode = mode == RasterImportMode::Regions ? EnhanceMode::ExternalBorders : EnhanceMode::AllMeanLines;
    m_engine.threshold = 128;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(file, bytes, &reason))
        return false;
    // The bytes decide the format; the extension counts when they are not recognised.
    ImageFormat format = SniffImageFormat(bytes);
    if (format == ImageFormat::Unknown)
        format = ImageFormatFromExtension(file.string());
    DecodedImage image = DecodeImage(bytes, format);
    if (!image.Ok() || image.bitmap->IsEmpty()) {
        reason = image.error.empty() ? file.string() + ": no image" : image.error;
        return false;
    }
    bytes.clear();
    const auto [w, h] = SampledSize(image.bitmap->Width(), image.bitmap->Height());
    const bool resampled = w != image.bitmap->Width() || h != image.bitmap->Height();
    std::optional<CRgbaBitmap> bitmap = std::move(image.bitmap);
    if (resampled) {
        bitmap = ResampleArea(*bitmap, w, h);
        if (!bitmap) {
            reason = file.string() + ": the image cannot be resampled";
            return false;
        }
    }
    // The copy that is traced stays in memory: the drawing's raster is the
    // 8-bit (or few-colour) image itself, no file in the temporary folder.
    PaletteImage stored;
    // Resampling can mix colours that the file's palette lacks, so a resampled image goes through
    // the reduction below.
    if (!resampled && !image.palette.empty() && image.palette.size() <= kMaxPlainPaletteColours) {
        stored.palette = image.palette;
        stored.indexes = PaletteIndexes(*bitmap, stored.palette);
    }
    if (stored.indexes.empty())
        stored = ReduceToEightBits(*bitmap);
    auto source = std::make_unique<CCadDrawing>();
    source->Attach("", nullptr);
    source->rasterFile = file.string();
    source->rasterBytes = EncodePaletteTiff(stored.indexes, w, h, stored.palette, resampled ? 0.0 : image.dpi);
    if (source->rasterBytes.empty() || !source->LoadRaster(true)) {
        reason = file.string() + ": the image cannot be kept";
        return false;
    }
    source->GetCurves()->RecalcExtents(false);
    // The old drawing is replaced once everything above has worked; after a failure it stays,
    // while the mode and the engine's presets are already the new ones.
    m_source = std::move(source);
    m_engine.SetSource(m_source.get());
    m_engine.ResetResultDrawing();
    rescaleFactor = 1.0;
    return true;
}

bool CRasterImportTracer::TraceAll()
{
    if (!m_source || !m_engine.Result())
        return false;
    if (!m_engine.PreprocessAll())
        return false;
    CQVKCurves& result = *m_engine.Result()->GetCurves();
    result.RemoveAllCurves();
    m_engine.TraceAll();
    // Nothing traced still counts as success, with an empty result.
    if (result.GetSize() == 0)
        return true;
    CQVKCurves scratch;
    // The raw curves go to a scratch collection because the regrouping writes into result.
    for (int i = 0; i < result.GetSize(); ++i)
        scratch.AddNewCurve(nullptr)->Copy(*result.GetAt(i));
    result.RemoveAllCurves();
    // The tolerance is cut to whole pixels: 3.7 pixels at a pixel size of 0.5 give c = 1.5, and
    // the regrouping gets 3.
    const double c = m_engine.PixelSize() * std::trunc(m_engine.tolerancePixels);
    if (m_mode == RasterImportMode::Regions)
        scratch.ExtractParts(result, false, 2 * c, true, true);
    else
        scratch.ConvertToPaths(result, 2 * c, false, true);
    result.RecalcExtents(false);
    // Taken before the removal, so the limits stay fixed while specks go. A 1000 x 500 box gives
    // an area limit of 10 and a length limit of 6.
    const CRect2D e = result.extents;
    const double w = e.right - e.left;
    const double h = e.top - e.bottom;
    // Backwards, because a removal shifts the curves behind it.
    for (int i = result.GetSize() - 1; i >= 0; --i) {
        CCurve& curve = *result.GetAt(i);
        const bool speck = m_mode == RasterImportMode::Regions ? std::fabs(GetArea(curve)) < w * h * kSpeckAreaShare
                                                               : GetMeasure(curve) < (w + h) * kSpeckLengthShare;
        if (speck)
            result.RemoveCurveAt(i);
        else if (m_mode == RasterImportMode::Regions)
            SetFillTransparency(curve, kPartTransparency);
    }
    result.RecalcExtents(false);
    return true;
}

// The scaling works in place on the engine's own curves, so it adds up: two calls with a factor of
// 2 leave them four times as large.
CQVKCurves* CRasterImportTracer::GetResult()
{
    if (!m_engine.Result())
        return nullptr;
    CQVKCurves& result = *m_engine.Result()->GetCurves();
    for (int i = 0; i < result.GetSize(); ++i) {
        result.GetAt(i)->SetSelected(false, 0);
        result.GetAt(i)->Scale(CPoint2D(0, 0), rescaleFactor);
    }
    result.RecalcExtents(false);
    return &result;
}

// True when the factor changed; the current factor goes in as the value to keep when a size is too
// small.
bool CRasterImportTracer::RescaleTo(double elementSize, double typedSize)
{
    const double before = rescaleFactor;
    rescaleFactor = RescaleFactor(elementSize, typedSize, ModelLengthTolerance(), rescaleFactor);
    return rescaleFactor != before;
}
