// JPEG through libjpeg: grey, colour and CMYK images to 8-bit RGBA.

#include "platform/image/ImageDecoders.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

#include <vector>

namespace {

// Progressive files may hold many scans; more than this is taken as hostile.
constexpr int kMaxScans = 1000;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    err->pub.format_message(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings (corrupt data that decoding gets past) are not printed.
void Silent(j_common_ptr, int) {}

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
};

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
    jpeg_read_header(&cinfo, TRUE);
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
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

DecodedImage DecodeJpeg(std::span<const uint8_t> bytes)
{
    if (bytes.empty())
        return DecodedImage::Failure("JPEG: the file is empty");
    JpegJob job{bytes, std::nullopt, {}, {}};
    ErrorManager err;
    if (!Run(job, err))
        return DecodedImage::Failure(!job.error.empty() ? job.error : std::string("JPEG: ") + err.message);
    return DecodedImage{std::move(job.bitmap), std::nullopt, {}};
}
