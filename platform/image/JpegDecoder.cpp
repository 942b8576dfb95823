// JPEG through libjpeg: grey, colour and CMYK images to 8-bit RGBA.

#include "platform/image/ImageDecoders.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

#include <jerror.h>

#include <algorithm>
#include <vector>

namespace {

// Progressive files may hold many scans; more than this is taken as hostile.
constexpr int kMaxScans = 1000;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
    // The data ran out: the library goes on with grey blocks in place of
    // what is missing, which must not pass for the picture.
    bool endOfData = false;
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    err->pub.format_message(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings (corrupt data that decoding gets past) are not printed; the end of
// the data is noted.
void Silent(j_common_ptr cinfo, int level)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (level < 0 && err->pub.msg_code == JWRN_JPEG_EOF)
        err->endOfData = true;
}

void CountScans(j_common_ptr cinfo)
{
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "more than %d scans", kMaxScans);
        std::longjmp(err->jump, 1);
    }
}

// What the decoding steps fill; the objects live outside the function that
// sets the jump point, so a jump never leaves one half made.
struct JpegJob {
    std::span<const uint8_t> bytes;
    std::optional<CRgbaBitmap> bitmap;
    std::vector<uint8_t> row;
    std::string error;
    double dpi = 0.0;
    bool grey = false;
};

constexpr double kCentimetresPerInch = 2.54;
constexpr uint8_t kJfifDotsPerInch = 1;
constexpr uint8_t kJfifDotsPerCentimetre = 2;
constexpr uint16_t kExifXResolution = 0x011A;
constexpr uint16_t kExifResolutionUnit = 0x0128;
constexpr uint16_t kExifRational = 5;
constexpr uint16_t kExifUnitInch = 2;
constexpr uint16_t kExifUnitCentimetre = 3;

// Reads of the TIFF structure inside an EXIF block, in its byte order; a
// read beyond the block fails.
struct ExifReader {
    std::span<const uint8_t> tiff;
    bool bigEndian = false;

    bool U16(std::size_t at, uint16_t& v) const
    {
        if (at > tiff.size() || tiff.size() - at < 2)
            return false;
        const uint8_t* p = tiff.data() + at;
        v = bigEndian ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
        return true;
    }
    bool U32(std::size_t at, uint32_t& v) const
    {
        uint16_t a = 0, b = 0;
        if (!U16(at, a) || !U16(at + 2, b))
            return false;
        v = bigEndian ? uint32_t{a} << 16 | b : uint32_t{b} << 16 | a;
        return true;
    }
};

// Horizontal dots per inch from the first image directory of an EXIF
// block; 0 when it states none or the block does not hold together.
double ExifDpi(std::span<const uint8_t> block)
{
    static constexpr uint8_t kHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (block.size() < 14 || !std::equal(kHeader, kHeader + 6, block.begin()))
        return 0.0;
    ExifReader r{block.subspan(6), block[6] == 'M'};
    uint32_t ifd = 0;
    uint16_t count = 0;
    if (!r.U32(4, ifd) || !r.U16(ifd, count))
        return 0.0;
    double resolution = 0.0;
    uint16_t unit = kExifUnitInch;
    for (uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = std::size_t{ifd} + 2 + std::size_t{i} * 12;
        uint16_t tag = 0, type = 0;
        if (!r.U16(entry, tag) || !r.U16(entry + 2, type))
            return 0.0;
        uint32_t offset = 0, numerator = 0, denominator = 0;
        if (tag == kExifXResolution && type == kExifRational && r.U32(entry + 8, offset) && r.U32(offset, numerator) &&
            r.U32(std::size_t{offset} + 4, denominator) && denominator != 0)
            resolution = static_cast<double>(numerator) / denominator;
        else if (tag == kExifResolutionUnit)
            r.U16(entry + 8, unit);
    }
    if (unit == kExifUnitCentimetre)
        return resolution * kCentimetresPerInch;
    return unit == kExifUnitInch ? resolution : 0.0;
}

// The resolution of a JFIF header that gives one in dots per inch or per
// centimetre, else of an EXIF block.
[[gnu::noinline]] void ReadDensity(JpegJob& job, const jpeg_decompress_struct& cinfo)
{
    if (cinfo.saw_JFIF_marker && cinfo.X_density > 0 &&
        (cinfo.density_unit == kJfifDotsPerInch || cinfo.density_unit == kJfifDotsPerCentimetre)) {
        job.dpi = cinfo.density_unit == kJfifDotsPerInch ? cinfo.X_density : cinfo.X_density * kCentimetresPerInch;
        return;
    }
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m != nullptr; m = m->next)
        if (m->marker == JPEG_APP0 + 1 && m->data != nullptr) {
            job.dpi = ExifDpi(std::span<const uint8_t>(m->data, m->data_length));
            if (job.dpi > 0.0)
                return;
        }
}

[[gnu::noinline]] bool CheckSize(JpegJob& job, const jpeg_decompress_struct& cinfo)
{
    job.error = CheckPixelBudget("JPEG", cinfo.image_width, cinfo.image_height, job.bytes.size());
    return job.error.empty();
}

[[gnu::noinline]] bool Allocate(JpegJob& job, const jpeg_decompress_struct& cinfo)
{
    job.bitmap =
        CRgbaBitmap::Create(static_cast<int32_t>(cinfo.output_width), static_cast<int32_t>(cinfo.output_height));
    if (!job.bitmap) {
        job.error = "JPEG: no memory for the pixels";
        return false;
    }
    job.row.resize(static_cast<std::size_t>(cinfo.output_width) * static_cast<std::size_t>(cinfo.output_components));
    return true;
}

[[gnu::noinline]] void StoreRow(JpegJob& job, int32_t y, int components, bool cmyk)
{
    uint8_t* dst = job.bitmap->Row(y);
    const auto width = static_cast<std::size_t>(job.bitmap->Width());
    for (std::size_t x = 0; x < width; ++x, dst += 4) {
        const uint8_t* p = job.row.data() + x * static_cast<std::size_t>(components);
        if (cmyk) {
            // Files of this kind store the inks inverted.
            const unsigned k = p[3];
            dst[0] = static_cast<uint8_t>(p[0] * k / 255);
            dst[1] = static_cast<uint8_t>(p[1] * k / 255);
            dst[2] = static_cast<uint8_t>(p[2] * k / 255);
        } else if (components == 1) {
            dst[0] = dst[1] = dst[2] = p[0];
        } else {
            dst[0] = p[0];
            dst[1] = p[1];
            dst[2] = p[2];
        }
        dst[3] = 255;
    }
}

[[gnu::noinline]] void CutShort(JpegJob& job)
{
    job.error = "JPEG: the file is cut short after " + std::to_string(job.bytes.size()) + " bytes";
    job.bitmap.reset();
}

// True when the bitmap was decoded; false with the job's error, or with the
// library's message in err.
bool Run(JpegJob& job, ErrorManager& err)
{
    jpeg_decompress_struct cinfo;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.emit_message = Silent;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = CountScans;
    if (setjmp(err.jump) != 0) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, job.bytes.data(), static_cast<unsigned long>(job.bytes.size()));
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    ReadDensity(job, cinfo);
    job.grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    if (!CheckSize(job, cinfo)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    if (!Allocate(job, cinfo)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        const auto y = static_cast<int32_t>(cinfo.output_scanline);
        JSAMPROW rows[1] = {job.row.data()};
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1)
            break;
        StoreRow(job, y, cinfo.output_components, cmyk);
    }
    // Every row came from the file's own data; only the end mark after the
    // last scan may be missing.
    if (err.endOfData || cinfo.output_scanline < cinfo.output_height) {
        CutShort(job);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

DecodedImage DecodeJpeg(std::span<const uint8_t> bytes)
{
    if (bytes.empty())
        return DecodedImage::Failure("JPEG: the file is empty");
    JpegJob job{bytes, std::nullopt, {}, {}, 0.0, false};
    ErrorManager err;
    if (!Run(job, err))
        return DecodedImage::Failure(!job.error.empty() ? job.error : std::string("JPEG: ") + err.message);
    DecodedImage out;
    out.bitmap = std::move(job.bitmap);
    out.dpi = job.dpi;
    // A grey image has the grey levels for palette.
    if (job.grey)
        out.palette = GreyPalette(8);
    return out;
}
