/*
 * Reads, writes, builds and draws two entity kinds shown in a rectangular frame: a rich-text
 * document and a raster image. Each record holds a centre, size, angle and transform. The Update
 * functions turn these into a closed path on the entity, while drawing maps the same values to a
 * device rectangle and puts the content there. The path is drawn too when the content was not or
 * when the entity is selected. Reading a record does not touch the path, so the frame has to be
 * rebuilt separately after the record's values change.
 */
#include "core/model/entities/CFramedPicture.h"

#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/base/ModelIO.h"
#include "core/model/entities/RichTextRenderer.h"
#include "platform/base/MemFile.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>

namespace {

constexpr double kAngleEpsilon = 1e-7;
constexpr double kTransformEpsilon = 1e-7;
// Pictures smaller than this many pixels are drawn as their frame.
constexpr int32_t kMinPicturePixels = 5;
constexpr int32_t kMinImagePixels = 10;
constexpr double kPercent = 0.01;
// Frame sizes that count as none become this many global tolerances.
constexpr double kSubstituteFrameTolerances = 10.0;
constexpr int32_t kMillimetreTenths = 10;
constexpr ColorRef kSelectionGrey = DeviceRgb(96, 96, 96);

// A NaN or infinity becomes the fallback instead of failing the read. Running out of data is not
// reported here; callers test file.Failed() once after a run of values.
double ReadFiniteDouble(CMemFile& file, double fallback)
{
    const double v = ReadValue<double>(file);
    return std::isfinite(v) ? v : fallback;
}

// Compares magnitudes, so a negative size of normal length keeps its sign, while 0 or 1e-9 becomes
// ten length tolerances. The arguments are the record's own fields, so the substitute is also what
// Write stores later.
void FixFrameSize(double& w, double& h)
{
    if (std::abs(w) < kMinFrameSize)
        w = kSubstituteFrameTolerances * LengthTolerance;
    if (std::abs(h) < kMinFrameSize)
        h = kSubstituteFrameTolerances * LengthTolerance;
}

// Lays the outline about the origin and closes it by repeating the first corner: width 4 and
// height 2 give (-2,1), (2,1), (2,-1), (-2,-1), (-2,1). Only then is it turned, transformed and
// moved to the reference point.
void RebuildFrame(CCurve& c, const CPoint2D& reference, double w, double h, double angle, const CTransform2D& transform)
{
    c.path.reset();
    c.FreeDerivedPath();
    const double hw = w / 2.0, hh = h / 2.0;
    c.AddPoint(-hw, hh);
    c.AddPoint(hw, hh);
    c.AddPoint(hw, -hh);
    c.AddPoint(-hw, -hh);
    c.AddPoint(-hw, hh);
    if (!c.path)
        return;
    if (std::abs(angle) > kAngleEpsilon)
        path_rotate(c.path.get(), PathPoint{0.0, 0.0}, angle);
    // The move is added to a copy, after the record's transform, so that a scaling or turn in it
    // acts about the frame's centre and the stored transform stays free of the position.
    CTransform2D placed = transform;
    placed.Translate(reference.x, reference.y);
    placed.ApplyToPath(c.path.get());
    c.InvalidateCache();
}

// The device rectangle about the reference point, and whether a world
// transform was set for it (then the rectangle is about the origin).
struct PictureRect {
    DeviceRect rect;
    bool transformed = false;
};

// When this sets a world transform, the caller must draw with the rectangle first and then call
// ResetTransform; the transformed member tells it so.
PictureRect BeginPicture(CDrawContext& dc, const CPoint2D& reference, double w, double h, double angle,
                         const CTransform2D& transform, bool keepUpright)
{
    const CViewMapping& m = *dc.mapping;
    const int32_t bx = m.LengthToDevice(w / 2.0);
    const int32_t by = m.LengthToDeviceY(h / 2.0);
    PictureRect out;
    // The upright form puts the top above the bottom whatever sign the mapping gives: bx 30 and by
    // 20 become {-30,-20,30,20}. The other form keeps the sign, {-30,20,30,-20}, so its height can
    // be negative.
    out.rect = keepUpright ? DeviceRect{-bx, -std::abs(by), bx, std::abs(by)} : DeviceRect{-bx, by, bx, -by};
    if (std::abs(angle) >= kTransformEpsilon || !transform.IsIdentity()) {
        CTransform2D t;
        // The angle goes in before the transform, the same order as in RebuildFrame, so that the
        // picture and its frame coincide.
        t.RotateAbout(CPoint2D(0.0, 0.0), angle);
        t.Multiply(transform);
        dc.SetPictureTransform(reference.x, reference.y, t);
        out.transformed = true;
    } else {
        const int32_t x = m.ToDeviceX(reference.x), y = m.ToDeviceY(reference.y);
        out.rect = DeviceRect{out.rect.left + x, out.rect.top + y, out.rect.right + x, out.rect.bottom + y};
    }
    return out;
}

void DrawFrame(CCurve& c, CDrawContext& dc)
{
    CCurve::DrawPath(*dc.device, *dc.mapping, c.path.get());
}

}  // namespace

// --- records ---------------------------------------------------------------------------------------

std::unique_ptr<CKindRecord> CTextPictureData::Clone() const
{
    auto copy = std::make_unique<CTextPictureData>(*this);
    // The copy constructor took the cached layout along. Dropping it makes the clone lay out its
    // document at its own first drawing; the layout counter keeps the copied value.
    copy->FreeCache();
    return copy;
}

void CTextPictureData::FreeCache()
{
    pictureMade = false;
    pictureLines.clear();
    pictureWidth = pictureHeight = 0;
}

bool CTextPictureData::Read(CMemFile& file)
{
    const int32_t n = ReadValue<int32_t>(file);
    // The count is checked before the buffer is sized, so one larger than the remaining data fails
    // without memory being taken for it.
    if (file.Failed() || !file.CheckCount(n, 1))
        return false;
    std::vector<uint8_t> bytes(static_cast<std::size_t>(n));
    if (n > 0 && !file.ReadExact(bytes.data(), bytes.size()))
        return false;
    // Values go into a staged record, so a failure leaves this one as it was. Its layout cache is
    // empty, so moving it in also drops the layout of the previous document.
    CTextPictureData staged;
    staged.richText = std::move(bytes);
    staged.reference.x = ReadFiniteDouble(file, 0.0);
    staged.reference.y = ReadFiniteDouble(file, 0.0);
    staged.width = ReadFiniteDouble(file, 100.0);
    staged.height = ReadFiniteDouble(file, 100.0);
    staged.angle = ReadFiniteDouble(file, 0.0);
    staged.contentScale = ReadFiniteDouble(file, 1.0);
    staged.margin = ReadFiniteDouble(file, 1.0);
    staged.opaque = ReadValue<int32_t>(file);
    if (file.Failed() || !staged.transform.Read(file))
        return false;
    *this = std::move(staged);
    return true;
}

void CTextPictureData::Write(CMemFile& file) const
{
    // Order and widths must match Read exactly: the fields carry no tags, so a field added on one
    // side only would shift everything after it.
    WriteValue<int32_t>(file, static_cast<int32_t>(richText.size()));
    if (!richText.empty())
        file.Write(richText.data(), richText.size());
    WriteValue(file, reference.x);
    WriteValue(file, reference.y);
    WriteValue(file, width);
    WriteValue(file, height);
    WriteValue(file, angle);
    WriteValue(file, contentScale);
    WriteValue(file, margin);
    WriteValue<int32_t>(file, opaque);
    transform.Write(file);
}

bool CTextPictureData::Draw(CCurve& owner, CDrawContext& dc)
{
    DrawTextPicture(owner, dc);
    return true;
}

std::unique_ptr<CKindRecord> CRasterImageData::Clone() const
{
    return std::make_unique<CRasterImageData>(*this);
}

bool CRasterImageData::Read(CMemFile& file)
{
    CRasterImageData staged;
    staged.reference.x = ReadFiniteDouble(file, 0.0);
    staged.reference.y = ReadFiniteDouble(file, 0.0);
    staged.width = ReadFiniteDouble(file, 100.0);
    staged.height = ReadFiniteDouble(file, 100.0);
    staged.angle = ReadFiniteDouble(file, 0.0);
    staged.fileName = ReadString(file);
    staged.embedded = ReadValue<int32_t>(file);
    staged.reserved = ReadValue<int32_t>(file);
    if (file.Failed())
        return false;
    // The count and bytes are present only when embedded is not zero, the same condition as in
    // Write. Otherwise the transform that follows would be read from the wrong place.
    if (staged.embedded) {
        const int32_t n = ReadValue<int32_t>(file);
        if (file.Failed() || !file.CheckCount(n, 1))
            return false;
        std::vector<uint8_t> bytes(static_cast<std::size_t>(n));
        if (n > 0 && !file.ReadExact(bytes.data(), bytes.size()))
            return false;
        // Bytes that do not decode are kept and written back; the frame is drawn.
        if (n > 0)
            staged.image.Decode(std::move(bytes), ImageFormatFromExtension(staged.fileName));
    }
    if (!staged.transform.Read(file))
        return false;
    // The disk is touched only after the whole record has been read. A missing file is no format
    // error: the image stays invalid and drawing shows the frame. The error_code overload keeps a
    // failed lookup from throwing.
    if (!staged.embedded && !staged.fileName.empty()) {
        std::error_code ec;
        const std::filesystem::path p(staged.fileName);
        if (std::filesystem::is_regular_file(p, ec))
            staged.image.LoadFile(p);
    }
    // Derived from the image and not stored: 800 by 600 pixels give about 1.333. Without a usable
    // image it stays 1.0, and the zero test guards the division.
    if (staged.image.IsValid() && staged.image.Width() != 0 && staged.image.Height() != 0)
        staged.pixelAspect = static_cast<double>(staged.image.Width()) / staged.image.Height();
    *this = std::move(staged);
    return true;
}

void CRasterImageData::Write(CMemFile& file) const
{
    WriteValue(file, reference.x);
    WriteValue(file, reference.y);
    WriteValue(file, width);
    WriteValue(file, height);
    WriteValue(file, angle);
    WriteStringToMemFile(file, fileName);
    WriteValue<int32_t>(file, embedded);
    WriteValue<int32_t>(file, reserved);
    if (embedded) {
        const std::vector<uint8_t>& bytes = image.EncodedBytes();
        // The count is written even when there are no bytes, because Read expects one for every
        // embedded image.
        WriteValue<int32_t>(file, static_cast<int32_t>(bytes.size()));
        if (!bytes.empty())
            file.Write(bytes.data(), bytes.size());
    }
    transform.Write(file);
}

bool CRasterImageData::Draw(CCurve& owner, CDrawContext& dc)
{
    DrawRasterImage(owner, dc);
    return true;
}

// Null unless both the kind and the record's type match, also for an entity without a record. The
// entity keeps ownership of the result.
CTextPictureData* GetTextPictureData(const CCurve& c)
{
    return c.kind == CurveKind::TextPicture ? dynamic_cast<CTextPictureData*>(c.record.get()) : nullptr;
}

CRasterImageData* GetRasterImageData(const CCurve& c)
{
    return c.kind == CurveKind::RasterImage ? dynamic_cast<CRasterImageData*>(c.record.get()) : nullptr;
}

// --- construction ------------------------------------------------------------------------------------

void MakeTextPicture(CCurve& c, const std::vector<uint8_t>& richText, const CPoint2D& reference, double width,
                     double height, double angle, double contentScale, double margin, int32_t opaque)
{
    c.FreePaths();
    // Tested while the entity still has its old kind, so one that was something else gets a new
    // record.
    if (!GetTextPictureData(c) || c.kind != CurveKind::TextPicture) {
        auto data = std::make_unique<CTextPictureData>();
        data->richText = richText;
        data->reference = CPoint2D(reference.x, reference.y);
        data->width = width;
        data->height = height;
        data->angle = angle;
        data->contentScale = contentScale;
        data->margin = margin;
        data->opaque = opaque;
        c.record = std::move(data);
    }
    // The kind must be set before the next call, since GetTextPictureData returns null for any
    // other kind. The transform is reset even on a record that was kept.
    c.kind = CurveKind::TextPicture;
    GetTextPictureData(c)->transform.SetIdentity();
    UpdatePictureFrame(c);
    c.SetGeometryChanged(true);
    c.InvalidateCache();
}

void MakeRasterImage(CCurve& c, std::unique_ptr<CRasterImageData> data)
{
    c.FreePaths();
    // Takes ownership of the record and destroys the previous one. The kind follows at once
    // because UpdateRasterFrame does nothing for an entity of another kind.
    c.record = std::move(data);
    c.kind = CurveKind::RasterImage;
    UpdateRasterFrame(c);
    c.SetGeometryChanged(true);
    c.InvalidateCache();
}

// Call this after changing the reference, size, angle or transform. Sizes are corrected first so
// that the path never collapses to a line or point.
void UpdatePictureFrame(CCurve& c)
{
    if (CTextPictureData* d = GetTextPictureData(c)) {
        FixFrameSize(d->width, d->height);
        RebuildFrame(c, d->reference, d->width, d->height, d->angle, d->transform);
    }
}

void UpdateRasterFrame(CCurve& c)
{
    if (CRasterImageData* d = GetRasterImageData(c)) {
        FixFrameSize(d->width, d->height);
        RebuildFrame(c, d->reference, d->width, d->height, d->angle, d->transform);
    }
}

// --- drawing ---------------------------------------------------------------------------------------

void InvertSelectionPattern(IRenderDevice& device, const DeviceRect& rect, int64_t colour)
{
    // Saving the device state lets the colours and brush set below be undone in one step, leaving
    // the caller's selection intact.
    const int saved = device.SaveDC();
    if (colour < 0) {
        device.SetBkColor(kSelectionGrey);
    } else {
        const ColorRef c = static_cast<ColorRef>(colour);
        // Each channel is halved with the fraction cut: (200, 100, 51) becomes (100, 50, 25).
        device.SetBkColor(DeviceRgb(RedOf(c) / 2, GreenOf(c) / 2, BlueOf(c) / 2));
    }
    device.SetTextColor(DeviceRgb(255, 255, 255));
    device.SetBrush(Brush::Hatch(kCheckerPattern));
    // PatInvert combines brush and pixels by exclusive or, so the picture shows through the
    // pattern, and a second call on the same rectangle would undo the first.
    device.PatBlt(rect, PatternOp::PatInvert);
    device.RestoreDC(saved);
}

bool BlitRasterImage(const CRasterImageData& data, IRenderDevice& device, const DeviceRect& rect)
{
    if (!data.image.IsValid())
        return false;
    const CRgbaBitmap& bitmap = data.image.Bitmap();
    const DeviceRect source{0, 0, bitmap.Width(), bitmap.Height()};
    if (const auto key = data.image.TransparentColor()) {
        // ColorOnColor drops pixels rather than averaging them. Averaging would mix the key colour
        // into its neighbours, and the mixed pixels would no longer match the key.
        device.SetStretchBltMode(StretchMode::ColorOnColor);
        device.TransparentBlt(rect, bitmap, source, *key);
    } else {
        device.SetStretchBltMode(StretchMode::Halftone);
        device.StretchBlt(rect, bitmap, source);
    }
    return true;
}

void DrawRasterImage(CCurve& c, CDrawContext& dc)
{
    CRasterImageData* d = GetRasterImageData(c);
    if (!d || !dc.device || !dc.mapping)
        return;
    IRenderDevice& dev = *dc.device;
    const PictureRect pr = BeginPicture(dc, d->reference, d->width, d->height, d->angle, d->transform, false);
    bool drawn = false;
    // One side above the limit is enough: 200 by 4 pixels is drawn, 10 by 10 shows only its frame.
    // Magnitudes are compared because this rectangle may be flipped.
    if (std::abs(pr.rect.Width()) > kMinImagePixels || std::abs(pr.rect.Height()) > kMinImagePixels)
        drawn = BlitRasterImage(*d, dev, pr.rect);
    const bool selected = (c.flags & CurveFlag::Selected) != 0;
    // Must come before ResetTransform, because a transformed rectangle is given about the origin.
    if (selected)
        InvertSelectionPattern(dev, pr.rect, -1);
    // The frame path already contains the angle and transform; drawn under the world transform it
    // would be turned twice.
    if (pr.transformed)
        dc.ResetTransform();
    if (!(drawn && !selected && d->image.IsValid()))
        DrawFrame(c, dc);
}

void DrawTextPicture(CCurve& c, CDrawContext& dc)
{
    CTextPictureData* d = GetTextPictureData(c);
    if (!d || !dc.device || !dc.mapping)
        return;
    IRenderDevice& dev = *dc.device;
    const PictureRect pr = BeginPicture(dc, d->reference, d->width, d->height, d->angle, d->transform, true);
    // Filled before the size test, so an opaque picture too small for its text still hides what
    // lies beneath it.
    if (d->opaque)
        dev.FillSolidRect(pr.rect, DeviceRgb(255, 255, 255));
    bool drawn = false;
    const int32_t pw = pr.rect.Width(), ph = pr.rect.Height();
    if (pw > kMinPicturePixels || ph > kMinPicturePixels) {
        // The document is laid out again only when its page size in whole
        // millimetres changes.
        const int32_t a = static_cast<int32_t>(dc.ScaleToDrawing(d->width / d->contentScale));
        // A larger contentScale gives a smaller page, which makes the text bigger in the same
        // frame. The fraction is cut, so 100.2 and 100.9 both give 100 and share one layout.
        const int32_t b = static_cast<int32_t>(dc.ScaleToDrawing(d->height / d->contentScale));
        // The page less its margins, in tenths of a millimetre.
        const int32_t pageWidth =
            a * kMillimetreTenths - 2 * static_cast<int32_t>(a * kMillimetreTenths * d->margin * kPercent);
        // For b = 100 and a margin of 1 percent, 1000 tenths less 10 on each side leave 980.
        const int32_t pageHeight =
            b * kMillimetreTenths - 2 * static_cast<int32_t>(b * kMillimetreTenths * d->margin * kPercent);
        // A changed document or margin is not noticed here; FreeCache makes the next pass lay out
        // again.
        if (!d->richText.empty() && (!d->pictureMade || d->pictureWidth != a || d->pictureHeight != b)) {
            d->pictureLines = LayoutRichTextBlock(dev, d->richText, pageWidth);
            d->pictureWidth = a;
            d->pictureHeight = b;
            d->pictureMade = true;
            ++d->pictureLayouts;
        }
        // The same percentage is taken from the pixels as from the page, so both keep matching
        // proportions: 400 pixels at 1 percent lose 4 on each side, leaving 392.
        const int32_t mx = static_cast<int32_t>(pw * d->margin * kPercent);
        const int32_t my = static_cast<int32_t>(ph * d->margin * kPercent);
        const DeviceRect inner{pr.rect.left + mx, pr.rect.top + my, pr.rect.right - mx, pr.rect.bottom - my};
        // An empty document leaves drawn false, so its frame is shown instead.
        if (d->pictureMade && !d->richText.empty()) {
            DrawRichTextLines(dev, d->pictureLines, inner, pageWidth, pageHeight);
            drawn = true;
        }
    }
    const bool selected = (c.flags & CurveFlag::Selected) != 0;
    if (selected)
        InvertSelectionPattern(dev, pr.rect, -1);
    if (pr.transformed)
        dc.ResetTransform();
    if (!drawn || selected)
        DrawFrame(c, dc);
}
