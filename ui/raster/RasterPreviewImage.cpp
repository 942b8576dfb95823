/*
 * Chooses one of three pictures, encodes the map pictures as a palette TIFF, and loads the bytes
 * as the raster of the engine's result drawing.
 */
#include "ui/raster/RasterPreviewImage.h"

#include "core/model/drawing/CCadDrawing.h"
#include "platform/image/TiffEncoder.h"
#include "raster/trace/CAutotracer.h"

bool ShowTraceImage(CAutotracer& engine, ShownImage which, CRect2D& previewZone)
{
    CCadDrawing* result = engine.Result();
    CCadDrawing* source = engine.Source();
    if (!result || !source)
        return false;
    const CRect2D frame = source->rasterFrame;
    std::vector<uint8_t> bytes;
    if (which == ShownImage::Original) {
        bytes = source->rasterBytes;
        previewZone = frame;
    } else {
        // Checked before the result drawing is touched, so a failure here leaves both its raster
        // and previewZone as they were.
        if (!engine.preprocessed || engine.Map().IsEmpty())
            return false;
        CTraceImage picture = engine.ResultImage();
        const bool written =
            which == ShownImage::Preprocessed ? engine.Map().ToImageAll(picture) : engine.Map().ToImage(picture);
        if (!written)
            return false;
        bytes = EncodePaletteTiff(picture.image.indexes, picture.width, picture.height, picture.image.palette, 0.0);
        previewZone = engine.zone;
    }
    // By now previewZone has been assigned even if the bytes are empty, so the caller must go by
    // the return value.
    if (bytes.empty())
        return false;
    result->rasterBytes = std::move(bytes);
    result->rasterFrame = frame;
    // The picture keeps the source's place and size.
    return result->LoadRaster(false) != 0;
}
