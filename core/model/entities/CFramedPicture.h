#pragma once
// The two entity kinds that show a picture in a rectangular frame: the
// formatted-text picture (kind 15, a rich-text document) and the raster image
// (kind 16). Both keep the frame's centre, size, angle and a further transform
// about the centre, and rebuild the frame as the entity's path.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/CTransform2D.h"
#include "core/model/entities/CKindRecord.h"
#include "core/model/entities/RichText.h"
#include "platform/gdi/RenderDevice.h"
#include "platform/image/RasterImage.h"

#include <cstdint>
#include <string>
#include <vector>

class CCurve;
struct CDrawContext;
class IRenderDevice;

// Frames are at least this wide and high (below it a size counts as none).
inline constexpr double kMinFrameSize = 1e-7;

class CTextPictureData final : public CKindRecord {
public:
    std::unique_ptr<CKindRecord> Clone() const override;
    // The rendering is redone at the next pass.
    void FreeCache() override;
    // A byte count beyond what is left is a format error; nothing is taken.
    bool Read(CMemFile& file) override;
    void Write(CMemFile& file) const override;
    bool Draw(CCurve& owner, CDrawContext& dc) override;

    std::vector<uint8_t> richText;  // the document, opaque bytes
    // The layout of the document for a page size in millimetres, in tenths
    // of a millimetre; not stored. A block that is no readable rich text is
    // laid out as its plain text.
    bool pictureMade = false;
    std::vector<RichTextLine> pictureLines;
    int32_t pictureWidth = 0;
    int32_t pictureHeight = 0;
    int32_t pictureLayouts = 0;  // how often the document was laid out
    CPoint2D reference{0.0, 0.0};
    double width = 100.0;
    double height = 100.0;
    double angle = 0.0;
    double contentScale = 1.0;
    double margin = 1.0;  // percent of the frame's pixel size on each side
    int32_t opaque = 1;
    CTransform2D transform;
};

class CRasterImageData final : public CKindRecord {
public:
    std::unique_ptr<CKindRecord> Clone() const override;
    // Embedded bytes are decoded in the format the file name's extension
    // names; otherwise the named file is loaded when it exists. A byte count
    // beyond what is left is a format error.
    bool Read(CMemFile& file) override;
    // Embedded bytes are written back exactly as they were read.
    void Write(CMemFile& file) const override;
    bool Draw(CCurve& owner, CDrawContext& dc) override;

    CPoint2D reference{0.0, 0.0};
    double width = 100.0;
    double height = 100.0;
    double angle = 0.0;
    std::string fileName;
    int32_t embedded = 0;
    int32_t reserved = 0;
    CRasterImage image;
    CTransform2D transform;
    double pixelAspect = 1.0;
};

CTextPictureData* GetTextPictureData(const CCurve& c);
CRasterImageData* GetRasterImageData(const CCurve& c);

// Makes the entity a formatted-text picture (kind 15) holding a copy of the
// document; an existing record keeps its values and document.
void MakeTextPicture(CCurve& c, const std::vector<uint8_t>& richText, const CPoint2D& reference, double width,
                     double height, double angle, double contentScale, double margin, int32_t opaque);
// Makes the entity a raster image (kind 16) from the record.
void MakeRasterImage(CCurve& c, std::unique_ptr<CRasterImageData> data);
// Rebuild the frame path from the record.
void UpdatePictureFrame(CCurve& c);
void UpdateRasterFrame(CCurve& c);

void DrawTextPicture(CCurve& c, CDrawContext& dc);
void DrawRasterImage(CCurve& c, CDrawContext& dc);
// The image stretched into the rectangle; false without a valid image.
bool BlitRasterImage(const CRasterImageData& data, IRenderDevice& device, const DeviceRect& rect);
// The inverted checkerboard of selected pictures and regions; a negative
// colour inverts against dark grey, others against their half.
void InvertSelectionPattern(IRenderDevice& device, const DeviceRect& rect, int64_t colour);
