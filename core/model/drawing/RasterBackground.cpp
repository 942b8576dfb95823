// The raster image under a drawing: loading it and placing it in drawing
// units, the tinted screen form of palette images, and drawing it in tiles
// where the device coordinates grow large.

#include "core/model/drawing/CCadDrawing.h"

#include "core/settings/CRasterCalibration.h"
#include "platform/base/FileIO.h"
#include "platform/image/ImageDecoders.h"
#include "platform/image/PageDecoders.h"
#include "platform/image/TiffEncoder.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kMillimetresPerInch = 25.4;
// Device coordinates from which the image is drawn in tiles, and the tile size.
constexpr int32_t kLargestDeviceCoordinate = 32000;
constexpr int32_t kTileDeviceUnits = 1000;
constexpr double kThird = 0.3333333333333333;

int ByteSum(uint32_t c)
{
    return static_cast<int>(((c >> 16) & 0xff) + ((c >> 8) & 0xff) + (c & 0xff));
}

}  // namespace

int CCadDrawing::LoadRaster(bool placeAtOrigin)
{
    std::vector<uint8_t> fileBytes;
    if (rasterBytes.empty() && !rasterFile.empty()) {
        std::string error;
        if (!ReadWholeFile(rasterFile, fileBytes, &error))
            fileBytes.clear();
    }
    const std::span<const uint8_t> bytes = rasterBytes.empty() ? std::span<const uint8_t>(fileBytes) : rasterBytes;
    ImageFormat format = SniffImageFormat(bytes);
    if (format == ImageFormat::Unknown)
        format = ImageFormatFromExtension(rasterFile);
    DecodedPage image;
    if (!bytes.empty())
        image = DecodePage(bytes, format);
    // An image that does not load leaves no raster: nothing is placed or
    // divided by its (zero) width, and the drawing itself still opens.
    if (!image.Ok() || image.Width() == 0 || image.Height() == 0) {
        ClearRaster();
        return 0;
    }
    rasterDpi = image.dpi;
    rasterPalette = std::move(image.palette);
    // The drawing file stores the image as a TIFF file, a palette image with
    // its palette so that it tints again when the drawing is read back.
    std::vector<uint8_t> stored;
    if (format != ImageFormat::Tiff)
        stored = image.indexed ? EncodePaletteTiff(image.indexed->Indexes(), image.Width(), image.Height(),
                                                   rasterPalette, rasterDpi)
                               : EncodeTiff(*image.bitmap, rasterDpi);
    else if (rasterBytes.empty())
        stored = std::move(fileBytes);
    else
        stored = std::move(rasterBytes);
    rasterWidth = image.Width();
    rasterHeight = image.Height();
    const double mmPerPixel =
        CRasterCalibration().GetPixelDimension(rasterFile, rasterDpi > 0.0 ? kMillimetresPerInch / rasterDpi : 1.0);
    const double unitFactor = curves && curves->unitFactor > 0.0 ? curves->unitFactor : 1.0;
    rasterUnitsPerPixel = mmPerPixel / unitFactor;
    if (placeAtOrigin) {
        rasterFrame = CRect2D();
        rasterFrame.right = rasterWidth * rasterUnitsPerPixel;
        rasterFrame.top = rasterHeight * rasterUnitsPerPixel;
    } else {
        rasterUnitsPerPixel = (rasterFrame.right - rasterFrame.left) / rasterWidth;
    }
    rasterBytes = std::move(stored);
    if (image.indexed) {
        rasterImage = std::move(image.indexed);
    } else {
        // No transparency under a drawing: the transparent colour is drawn as it is.
        CRgbaBitmap& bitmap = *image.bitmap;
        for (int32_t y = 0; y < bitmap.Height(); ++y) {
            uint8_t* p = bitmap.Row(y);
            for (int32_t x = 0; x < bitmap.Width(); ++x)
                p[4 * x + 3] = 255;
        }
        rasterImage.emplace(std::move(bitmap));
    }
    PlaceLoadedRaster();
    return 1;
}

int CCadDrawing::LoadRasterOf(const CCadDrawing& source)
{
    // A true-colour image decoded again from its stored TIFF form may differ
    // from the source's in pixels that were not opaque: only palette pages,
    // whose stored form keeps their indexes and palette, are shared.
    if (!source.rasterImage || !source.rasterImage->IsIndexed() || rasterBytes != source.rasterBytes ||
        rasterFile != source.rasterFile)
        return LoadRaster(false);
    rasterDpi = ReadTiffDpi(rasterBytes);
    rasterImage = source.rasterImage;
    rasterPalette = source.rasterPalette;
    rasterWidth = source.rasterWidth;
    rasterHeight = source.rasterHeight;
    rasterUnitsPerPixel = (rasterFrame.right - rasterFrame.left) / rasterWidth;
    PlaceLoadedRaster();
    return 1;
}

void CCadDrawing::PlaceLoadedRaster()
{
    savedPalette.clear();
    paletteSaved = 0;
    rasterBitmap = rasterImage;
    rasterGreyLevel = -1;
    if (curves)
        curves->rasterFrame = rasterFrame;
    rasterFrameCopy = rasterFrame;
    extents.left = std::min(extents.left, rasterFrame.left);
    extents.right = std::max(extents.right, rasterFrame.right);
    extents.bottom = std::min(extents.bottom, rasterFrame.bottom);
    extents.top = std::max(extents.top, rasterFrame.top);
    TintRaster(rasterTint);
}

std::span<const uint8_t> CCadDrawing::RasterIndexes() const
{
    return rasterImage ? rasterImage->Indexes() : std::span<const uint8_t>();
}

void CCadDrawing::ClearRaster()
{
    rasterFile.clear();
    rasterBytes.clear();
    rasterImage.reset();
    rasterBitmap.reset();
    rasterPalette.clear();
    savedPalette.clear();
    paletteSaved = 0;
    rasterWidth = rasterHeight = 0;
    rasterTint = 0;
    if (curves)
        curves->rasterFrame = CRect2D();
    rasterFrameCopy = CRect2D();
}

void CCadDrawing::NormalizeBilevelPalette()
{
    if (rasterPalette.size() != 2 || ByteSum(rasterPalette[0]) >= ByteSum(rasterPalette[1]))
        return;
    std::swap(rasterPalette[0], rasterPalette[1]);
    if (rasterImage && rasterImage->IsIndexed()) {
        // The screen form shares the image's indexes: it is let go while they
        // are swapped and comes back through its palette swapped the same way,
        // looking as it did.
        std::optional<std::vector<uint32_t>> screen;
        if (rasterBitmap && rasterBitmap->IsIndexed() && rasterBitmap->Palette().size() == 2)
            screen = rasterBitmap->Palette();
        rasterBitmap.reset();
        rasterImage->SwapEntries(0, 1);
        if (screen) {
            std::swap((*screen)[0], (*screen)[1]);
            rasterBitmap = rasterImage->WithPalette(std::move(*screen));
        }
    }
    if (paletteSaved && savedPalette.size() == 2)
        std::swap(savedPalette[0], savedPalette[1]);
}

void CCadDrawing::TintRaster(uint32_t colour)
{
    rasterTint = colour;
    if (rasterFile.empty() || !rasterImage || rasterPalette.empty())
        return;
    NormalizeBilevelPalette();
    const double r = colour & 0xff, g = (colour >> 8) & 0xff, b = (colour >> 16) & 0xff;
    const double grey = (r + g + b) * kThird;
    const double k = (255.0 - grey) / 255.0;
    if (!paletteSaved)
        savedPalette = rasterPalette;
    paletteSaved = 1;
    std::vector<uint32_t> tinted(savedPalette.size());
    for (std::size_t i = 0; i < savedPalette.size(); ++i) {
        const int lum = ByteSum(savedPalette[i]) / 3;
        const double v = 255.0 - (grey + (static_cast<int>(std::trunc(lum * k)) & 0xff));
        const auto channel = [v](double c) { return static_cast<uint32_t>(std::trunc(255.0 - (1.0 - c / 255.0) * v)); };
        tinted[i] = (channel(r) << 16) | (channel(g) << 8) | channel(b);
    }
    // Only the screen form changes; the image keeps its own palette. The
    // pixels stay the image's indexes, seen through the tinted palette.
    rasterBitmap = rasterImage->WithPalette(std::move(tinted));
}

std::vector<CCadDrawing::RasterTile> CCadDrawing::ComputeRasterTiles(int32_t pw, int32_t ph, const DeviceRect& target)
{
    std::vector<RasterTile> tiles;
    const int32_t dw = target.Width(), dh = target.Height();
    if (pw <= 0 || ph <= 0 || dw <= 0 || dh <= 0)
        return tiles;
    const int32_t nx = std::max(1, dw / kTileDeviceUnits), ny = std::max(1, dh / kTileDeviceUnits);
    const double sx = static_cast<double>(dw) / pw, sy = static_cast<double>(dh) / ph;
    for (int32_t j = 0; j < ny; ++j)
        for (int32_t i = 0; i < nx; ++i) {
            const double fx = static_cast<double>(i) * pw / nx, fy = static_cast<double>(j) * ph / ny;
            const auto srcX = static_cast<int32_t>(std::trunc(fx));
            const auto srcY = static_cast<int32_t>(std::trunc(fy));
            RasterTile t;
            t.source.left = srcX;
            t.source.top = srcY;
            t.source.right = srcX + static_cast<int32_t>(std::trunc(static_cast<double>(pw) / nx + 1));
            t.source.bottom = srcY + static_cast<int32_t>(std::trunc(static_cast<double>(ph) / ny + 1));
            t.target.left = target.left +
                            static_cast<int32_t>(std::trunc(static_cast<double>(i) * dw / nx - (fx - srcX) * sx + 0.5));
            t.target.top = target.top +
                           static_cast<int32_t>(std::trunc(static_cast<double>(j) * dh / ny - (fy - srcY) * sy + 0.5));
            t.target.right = t.target.left + static_cast<int32_t>(std::trunc(static_cast<double>(dw) / nx + sx));
            t.target.bottom = t.target.top + static_cast<int32_t>(std::trunc(static_cast<double>(dh) / ny + sy));
            tiles.push_back(t);
        }
    return tiles;
}

void CCadDrawing::DrawRaster(IRenderDevice& device, const DeviceRect& target, int greyLevel)
{
    if (!rasterImage)
        return;
    if (greyLevel != rasterGreyLevel) {
        const uint32_t level = static_cast<uint32_t>(greyLevel) & 0xff;
        TintRaster(level | (level << 8) | (level << 16));
        rasterGreyLevel = greyLevel;
    }
    // A palette image's RGBA is made at its first paint and kept for the
    // next ones, until the tint changes or the screen form is let go.
    const CRgbaBitmap& bitmap = (rasterBitmap ? *rasterBitmap : *rasterImage).Rgba();
    const StretchMode old = device.SetStretchBltMode(StretchMode::Halftone);
    const DeviceRect whole{0, 0, bitmap.Width(), bitmap.Height()};
    if (target.right < kLargestDeviceCoordinate && target.bottom < kLargestDeviceCoordinate) {
        device.StretchBlt(target, bitmap, whole);
    } else {
        for (const RasterTile& t : ComputeRasterTiles(bitmap.Width(), bitmap.Height(), target))
            device.StretchBlt(t.target, bitmap, t.source);
    }
    device.SetStretchBltMode(old);
}
