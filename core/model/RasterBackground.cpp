// The raster image under a drawing: loading it and placing it in drawing units.

#include "core/model/CCadDrawing.h"

#include "platform/base/FileIO.h"
#include "platform/image/ImageDecoders.h"
#include "platform/image/TiffEncoder.h"

#include <algorithm>

namespace {
constexpr double kMillimetresPerInch = 25.4;
}  // namespace

int CCadDrawing::LoadRaster(bool placeAtOrigin)
{
    std::vector<uint8_t> bytes = rasterBytes;
    if (bytes.empty() && !rasterFile.empty()) {
        std::string error;
        if (!ReadWholeFile(rasterFile, bytes, &error))
            bytes.clear();
    }
    ImageFormat format = SniffImageFormat(bytes);
    if (format == ImageFormat::Unknown)
        format = ImageFormatFromExtension(rasterFile);
    DecodedImage image = bytes.empty() ? DecodedImage::Failure("no image") : DecodeImage(bytes, format);
    // An image that does not load leaves no raster: nothing is placed or
    // divided by its (zero) width, and the drawing itself still opens.
    if (!image.Ok() || image.bitmap->IsEmpty()) {
        ClearRaster();
        return 0;
    }
    rasterDpi = format == ImageFormat::Tiff ? ReadTiffDpi(bytes) : 0.0;
    // The drawing file stores the image as a TIFF file.
    if (format != ImageFormat::Tiff)
        bytes = EncodeTiff(*image.bitmap, rasterDpi);
    rasterWidth = image.bitmap->Width();
    rasterHeight = image.bitmap->Height();
    const double mmPerPixel = rasterDpi > 0.0 ? kMillimetresPerInch / rasterDpi : 1.0;
    const double unitFactor = curves && curves->unitFactor > 0.0 ? curves->unitFactor : 1.0;
    rasterUnitsPerPixel = mmPerPixel / unitFactor;
    if (placeAtOrigin) {
        rasterFrame = CRect2D();
        rasterFrame.right = rasterWidth * rasterUnitsPerPixel;
        rasterFrame.top = rasterHeight * rasterUnitsPerPixel;
    } else {
        rasterUnitsPerPixel = (rasterFrame.right - rasterFrame.left) / rasterWidth;
    }
    rasterBytes = std::move(bytes);
    if (curves)
        curves->rasterFrame = rasterFrame;
    rasterFrameCopy = rasterFrame;
    extents.left = std::min(extents.left, rasterFrame.left);
    extents.right = std::max(extents.right, rasterFrame.right);
    extents.bottom = std::min(extents.bottom, rasterFrame.bottom);
    extents.top = std::max(extents.top, rasterFrame.top);
    return 1;
}

void CCadDrawing::ClearRaster()
{
    rasterFile.clear();
    rasterBytes.clear();
    rasterWidth = rasterHeight = 0;
    rasterTint = 0;
    if (curves)
        curves->rasterFrame = CRect2D();
    rasterFrameCopy = CRect2D();
}
