/*
 * Draws a drawing through a print plan onto a render device, or into a TIFF, PNG, BMP or JPEG
 * file. A plan and its sheet are first turned into a page view, which RenderPrintedPage follows
 * for the background picture and then the entities. The banded variant calls the same routine once
 * per strip with a shifted view and copies the strips to the device. The raster path renders the
 * whole page into one image, then encodes it. The draw context is borrowed: it points at the view
 * and the device while a page is drawn, and those pointers are put back before the routine
 * returns.
 */
#include "ui/views/CadPrinting.h"

#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/CCadDrawingList.h"
#include "core/model/entities/CDrawContext.h"
#include "core/settings/CColorPalette.h"
#include "platform/base/FileIO.h"
#include "platform/gdi/RgbaBitmap.h"
#include "platform/image/ImageFormat.h"
#include "platform/image/TiffEncoder.h"
#include "platform/qt/QPainterDevice.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <unordered_map>

namespace {

constexpr ColorRef kWhite = DeviceRgb(255, 255, 255);
constexpr ColorRef kBlack = DeviceRgb(0, 0, 0);
constexpr int32_t kPieceSide = 1000;
constexpr int kScreenBits = 32;

// Copies what both plan types have in common. The clip is left to the MakePageView overloads, and
// showRaster and showObjects keep their default of true.
template <class Plan>
PrintPageView ViewOf(const Plan& plan, const CPrintSheetData& sheet)
{
    PrintPageView v;
    v.mapping = plan.mapping;
    v.visibleExtents = plan.visibleExtents;
    v.rotated = plan.rotated;
    v.rotationCentreX = plan.rotationCentreX;
    v.rotationCentreY = plan.rotationCentreY;
    v.rotationAngle = plan.rotationAngle;
    v.forceBlack = sheet.forceBlack != 0;
    return v;
}

// The background picture in pieces of about a thousand device pixels a side.
void DrawRasterInPieces(IRenderDevice& device, CCadDrawing& drawing, const PrintPageView& view)
{
    const CDeviceRect r = view.mapping.WorldToDevice(drawing.rasterFrame);
    // The mapped frame may come out with its edges swapped, so they are sorted before the width
    // and height are taken; otherwise the size test below would reject the picture.
    const DeviceRect target{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                            std::max(r.top, r.bottom)};
    const CRgbaBitmap& image = (drawing.rasterBitmap ? *drawing.rasterBitmap : *drawing.rasterImage).Rgba();
    const int32_t w = target.right - target.left, h = target.bottom - target.top;
    if (w <= 0 || h <= 0 || image.IsEmpty())
        return;
    // Adding 0.99 before truncating rounds nearly up: 2500 pixels give 3.49, so 3 pieces, while
    // 1000 give 1.99, so 1. A piece can therefore slightly exceed kPieceSide.
    const int across = std::max(1, static_cast<int>(w / static_cast<double>(kPieceSide) + 0.99));
    const int down = std::max(1, static_cast<int>(h / static_cast<double>(kPieceSide) + 0.99));
    device.SetStretchBltMode(view.rotated ? StretchMode::ColorOnColor : StretchMode::Halftone);
    for (int j = 0; j < down; ++j)
        for (int i = 0; i < across; ++i) {
            // Both edges come from the same formula, so one piece ends exactly where the next
            // begins and rounding leaves no gap: 2500 pixels in 3 pieces split at 0, 833, 1666 and
            // 2500. The source is cut in the same proportions.
            const DeviceRect dst{target.left + w * i / across, target.top + h * j / down,
                                 target.left + w * (i + 1) / across, target.top + h * (j + 1) / down};
            const DeviceRect src{image.Width() * i / across, image.Height() * j / down,
                                 image.Width() * (i + 1) / across, image.Height() * (j + 1) / down};
            device.StretchBlt(dst, image, src);
        }
}

// Gives an empty bitmap when the memory for it cannot be had.
CRgbaBitmap ToBitmap(const QImage& source)
{
    // The fixed 32-bit format is what allows the scan lines to be read as QRgb below, whatever
    // format the source has.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    std::optional<CRgbaBitmap> bitmap = CRgbaBitmap::Create(image.width(), image.height());
    if (!bitmap)
        return {};
    for (int y = 0; y < image.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uint8_t* out = bitmap->Row(y);
        for (int x = 0; x < image.width(); ++x) {
            out[4 * x] = static_cast<uint8_t>(qRed(in[x]));
            out[4 * x + 1] = static_cast<uint8_t>(qGreen(in[x]));
            out[4 * x + 2] = static_cast<uint8_t>(qBlue(in[x]));
            out[4 * x + 3] = 255;
        }
    }
    return std::move(*bitmap);
}

// Puts red in the high byte, the layout of the low 24 bits of a QRgb, so that palette entries and
// pixels can be compared as plain numbers. Pure red becomes 0xFF0000.
uint32_t ToRrggbb(ColorRef c)
{
    return (static_cast<uint32_t>(RedOf(c)) << 16) | (static_cast<uint32_t>(GreenOf(c)) << 8) |
           static_cast<uint32_t>(BlueOf(c));
}

// Each pixel's palette index: an exact entry when there is one (the first),
// else the nearest colour.
std::vector<uint8_t> IndexesFor(const QImage& image, const std::vector<uint32_t>& palette)
{
    // Starts with the palette's own colours and also collects the nearest match of each other
    // colour met, so the search through the palette runs once per distinct colour and not once per
    // pixel. Indexes are bytes, so the palette may hold at most 256 entries.
    std::unordered_map<uint32_t, uint8_t> exact;
    // Runs backwards so that, for a colour listed twice, the lower index is written last and
    // stays.
    for (std::size_t i = palette.size(); i-- > 0;)
        exact[palette[i]] = static_cast<uint8_t>(i);
    std::vector<uint8_t> out(static_cast<std::size_t>(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y) {
        // Reads the pixels as 32-bit values, so the image must already be in such a format.
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Drops the alpha byte, which the palette entries do not have.
            const uint32_t rgb = in[x] & 0xFFFFFFu;
            auto it = exact.find(rgb);
            if (it == exact.end()) {
                int best = 0;
                long bestDistance = -1;
                for (std::size_t i = 0; i < palette.size(); ++i) {
                    const long dr = qRed(rgb) - static_cast<long>((palette[i] >> 16) & 0xFF);
                    const long dg = qGreen(rgb) - static_cast<long>((palette[i] >> 8) & 0xFF);
                    const long db = qBlue(rgb) - static_cast<long>(palette[i] & 0xFF);
                    const long d = dr * dr + dg * dg + db * db;
                    // The strict comparison keeps the lowest index among equally near colours; -1
                    // marks that nothing has been compared yet.
                    if (bestDistance < 0 || d < bestDistance) {
                        bestDistance = d;
                        best = static_cast<int>(i);
                    }
                }
                it = exact.emplace(rgb, static_cast<uint8_t>(best)).first;
            }
            out[static_cast<std::size_t>(y) * image.width() + x] = it->second;
        }
    }
    return out;
}

bool WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes)
{
    // Empty output counts as a failed encoding, so an existing file is not replaced by an empty
    // one.
    if (bytes.empty())
        return false;
    std::string error;
    return WriteFileAtomic(file, bytes.data(), bytes.size(), &error);
}

}  // namespace

PrintPageView MakePageView(const PrintPagePlan& plan, const CPrintSheetData& sheet)
{
    PrintPageView v = ViewOf(plan, sheet);
    v.clip = plan.clip;
    return v;
}

PrintPageView MakePageView(const RasterPagePlan& plan, const CPrintSheetData& sheet)
{
    PrintPageView v = ViewOf(plan, sheet);
    v.clip = plan.clip;
    return v;
}

void RenderPrintedPage(IRenderDevice& device, CCadDrawing& drawing, CCadDrawingList* list, CDrawContext& dc,
                       const PrintPageView& view)
{
    // The level is handed back to RestoreDC at the end, which undoes the clip and the stretch mode
    // set in between.
    const int level = device.SaveDC();
    const DeviceRect clip =
        view.clip ? DeviceRect{view.clip->left, view.clip->top, view.clip->right, view.clip->bottom} : DeviceRect{};
    if (view.clip)
        device.IntersectClipRect(clip);
    // The picture goes first so that the entities are drawn over it.
    if (view.showRaster && drawing.rasterImage)
        DrawRasterInPieces(device, drawing, view);
    CQVKCurves* curves = drawing.GetCurves();
    if (view.showObjects && curves) {
        // Selected entities would otherwise reach the page as selected. The selection is not put
        // back afterwards.
        curves->SelectAll(false, 1);
        IRenderDevice* savedDevice = dc.device;
        const CViewMapping* savedMapping = dc.mapping;
        const CRect2D* savedBox = dc.visibleBox;
        const ColorRef savedBackground = dc.backgroundColor;
        const int64_t savedOverride = dc.colorOverride;
        const bool savedPrinting = dc.printing1;
        const DeviceRect* savedClip = dc.deviceClip;
        const bool savedRotation = dc.viewRotation;
        const auto savedCollector = dc.snapCollector;
        // From here dc holds pointers to view and to the local clip, which is why the saved values
        // must be put back before returning, also when Begin fails.
        dc.device = &device;
        dc.mapping = &view.mapping;
        dc.visibleBox = &view.visibleExtents;
        dc.backgroundColor = kWhite;
        // The contrast colours follow the background, so they are updated after it becomes white
        // and again once the old background is back.
        dc.UpdateContrastColors();
        dc.colorOverride = view.forceBlack ? static_cast<int64_t>(kBlack) : -1;
        dc.printing1 = true;
        dc.deviceClip = view.clip ? &clip : nullptr;
        dc.viewRotation = view.rotated;
        dc.rotationAngle = view.rotationAngle;
        dc.rotationCentreX = view.rotationCentreX;
        dc.rotationCentreY = view.rotationCentreY;
        dc.snapCollector = nullptr;
        dc.palette = &drawing.palette;
        // End is called only after a Begin that succeeded. The listed drawings come first, so this
        // drawing lies on top of them.
        if (dc.Begin()) {
            if (list)
                list->DrawAll(dc);
            drawing.Draw(dc);
            dc.End();
        }
        dc.device = savedDevice;
        dc.mapping = savedMapping;
        dc.visibleBox = savedBox;
        dc.backgroundColor = savedBackground;
        dc.UpdateContrastColors();
        dc.colorOverride = savedOverride;
        dc.printing1 = savedPrinting;
        dc.deviceClip = savedClip;
        dc.viewRotation = savedRotation;
        dc.snapCollector = savedCollector;
    }
    device.RestoreDC(level);
}

void RenderPrintedPageInBands(IRenderDevice& device, int32_t width, int32_t height, CCadDrawing& drawing,
                              CCadDrawingList* list, CDrawContext& dc, const PrintPageView& view)
{
    // The planner tries band sizes through this callback, which really allocates a bitmap and
    // frees it at once, so the answer reflects the memory available now.
    const PrintBandPlan bands = PlanPrintBands(width, height, kScreenBits, [](int32_t w, int32_t h) {
        return w > 0 && h > 0 && CRgbaBitmap::Create(w, h).has_value();
    });
    if (bands.direct) {
        RenderPrintedPage(device, drawing, list, dc, view);
        return;
    }
    for (int b = 0; b < bands.bands; ++b) {
        // With a height of 2500 and bands of 1000, the tops are 0, 1000 and 2000 and the last band
        // is 500 high. The test below stops when the bands already cover the page.
        const int32_t top = b * bands.bandHeight;
        if (top >= height)
            break;
        const int32_t h = std::min(bands.bandHeight, height - top);
        CQImageDevice band(width, h);
        PrintPageView shifted = view;
        // Moves the page up by top device pixels so that this strip lands at row 0 of the band.
        // The origin is in drawing units, hence the division: at a scaleY of 2, a top of 100
        // shifts it by 50. The rotation centre and the clip are in device pixels and take top
        // directly; forgetting one of them would misplace it in every band but the first.
        shifted.mapping.originY = view.mapping.originY + top / view.mapping.scaleY;
        shifted.rotationCentreY = view.rotationCentreY - top;
        if (view.clip)
            shifted.clip =
                CDeviceRect{view.clip->left, view.clip->top - top, view.clip->right, view.clip->bottom - top};
        RenderPrintedPage(band, drawing, list, dc, shifted);
        const CRgbaBitmap bits = ToBitmap(band.Image());
        device.StretchBlt(DeviceRect{0, top, width, top + h}, bits, DeviceRect{0, 0, width, h});
    }
}

void DrawPrintMarkers(IRenderDevice& device, const PrintPagePlan& plan)
{
    if (plan.markers.empty())
        return;
    const Pen saved = device.GetPen();
    device.SetPen(Pen{PenStyle::Dot, 0, kBlack});
    // At least one pixel, so that a marker does not shrink to nothing at a small scale.
    const int32_t half = std::max(1, plan.mapping.LengthToDevice(plan.markerHalfSize));
    for (const CPoint2D& p : plan.markers) {
        const int32_t x = plan.mapping.ToDeviceX(p.x), y = plan.mapping.ToDeviceY(p.y);
        device.MoveTo(x - half, y);
        device.LineTo(x + half, y);
        device.MoveTo(x, y - half);
        device.LineTo(x, y + half);
    }
    device.SetPen(saved);
}

RasterPrintResult PrintRasterFile(CCadDrawing& drawing, CCadDrawingList* list, CDrawContext& dc,
                                  const CPrintSheetData& sheet, const std::filesystem::path& file)
{
    // The type is settled from the extension before anything is rendered, so an unsupported name
    // costs nothing.
    const ImageFormat format = ImageFormatFromExtension(file);
    if (format != ImageFormat::Tiff && format != ImageFormat::Png && format != ImageFormat::Bmp &&
        format != ImageFormat::Jpeg)
        return RasterPrintResult::UnknownType;
    const RasterPagePlan plan = PlanRasterPage(sheet);
    // A trial allocation rejects an oversized page before the image is made. An empty or negative
    // size is reported as TooBig too.
    if (plan.width <= 0 || plan.height <= 0 || !CRgbaBitmap::Create(plan.width, plan.height))
        return RasterPrintResult::TooBig;
    CQImageDevice image(plan.width, plan.height, sheet.rasterResolution);
    if (image.Image().isNull())
        return RasterPrintResult::TooBig;
    RenderPrintedPage(image, drawing, list, dc, MakePageView(plan, sheet));
    const QImage& pixels = image.Image();
    const double dpi = sheet.rasterResolution;
    const auto colours = static_cast<RasterColours>(sheet.rasterColors);
    if (format == ImageFormat::Tiff) {
        std::vector<uint8_t> bytes;
        if (colours == RasterColours::TrueColour) {
            bytes = EncodeRgbTiff(ToBitmap(pixels), dpi);
        } else {
            // An indexed TIFF needs the palette and the indexes to agree: entry i of the grey
            // palette is the grey of level i, so the grey value serves as its own index, and in
            // the two-entry palette 0 is black and 1 is white. Any colour setting not named in the
            // tests ends as black and white.
            std::vector<uint32_t> palette;
            if (colours == RasterColours::Palette256) {
                for (int i = 0; i < CColorPalette::kSize; ++i)
                    palette.push_back(ToRrggbb(drawing.palette.GetPaletteColor(i)));
            } else if (colours == RasterColours::GreyScale) {
                for (uint32_t i = 0; i < 256; ++i)
                    palette.push_back(i << 16 | i << 8 | i);
            } else {
                palette = {0x000000u, 0xFFFFFFu};
            }
            std::vector<uint8_t> indexes;
            if (colours == RasterColours::Palette256) {
                indexes = IndexesFor(pixels, palette);
            } else {
                const QImage grey = pixels.convertToFormat(QImage::Format_Grayscale8);
                indexes.resize(static_cast<std::size_t>(grey.width()) * grey.height());
                for (int y = 0; y < grey.height(); ++y)
                    for (int x = 0; x < grey.width(); ++x) {
                        const uint8_t g = grey.constScanLine(y)[x];
                        // The black and white split lies in the middle: a grey of 127 gives 0,
                        // black, and 128 gives 1, white.
                        indexes[static_cast<std::size_t>(y) * grey.width() + x] =
                            colours == RasterColours::GreyScale ? g : (g >= 128 ? 1 : 0);
                    }
            }
            bytes = EncodePaletteTiff(indexes, pixels.width(), pixels.height(), palette, dpi);
        }
        return WriteBytes(file, bytes) ? RasterPrintResult::Written : RasterPrintResult::CannotWrite;
    }
    QImage out = pixels;
    if (colours == RasterColours::GreyScale)
        out = out.convertToFormat(QImage::Format_Grayscale8);
    else if (colours == RasterColours::BlackWhite)
        out = out.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    // An inch is 0.0254 metres, so 300 dpi becomes 11811 dots per metre. It is set after the
    // conversions, on the image that is saved.
    const int dotsPerMetre = static_cast<int>(std::lround(dpi / 0.0254));
    out.setDotsPerMeterX(dotsPerMetre);
    out.setDotsPerMeterY(dotsPerMetre);
    // Written beside the file first, so a failed write leaves the old one.
    const std::filesystem::path temporary = file.string() + ".part";
    // Named explicitly because the .part ending gives Qt no extension to pick the format from.
    const char* kind = format == ImageFormat::Png ? "PNG" : format == ImageFormat::Bmp ? "BMP" : "JPEG";
    if (!out.save(QString::fromStdString(temporary.string()), kind)) {
        // The error of the clean-up is ignored, since the result is CannotWrite either way.
        std::error_code ec;
        std::filesystem::remove(temporary, ec);
        return RasterPrintResult::CannotWrite;
    }
    std::error_code ec;
    // Takes the place of an existing file in one step. The error_code form reports a failure
    // without throwing, so the temporary file can still be removed.
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return RasterPrintResult::CannotWrite;
    }
    return RasterPrintResult::Written;
}
