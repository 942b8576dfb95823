/*
 * Builds small test pictures and encodes them as PNG, TIFF, JPEG, GIF, BMP, TGA and PCX bytes in
 * memory. PNG and JPEG go straight to memory through their libraries, TIFF and GIF are written to
 * a temporary file that is read back and deleted, and BMP, TGA and PCX are assembled byte by byte.
 * Indexed formats share one scheme: PaletteOf lists a picture's colours in order of first
 * appearance, and each pixel is stored as its position in that list. One function goes the other
 * way and decodes a TIFF through libtiff, giving a result that other decoders can be compared
 * with.
 */
#include "ImageWriters.h"

#include <gif_lib.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

#include <jpeglib.h>

namespace {

// Appends the low byte first, the order that BMP and TGA headers use, whatever the byte order of
// the host.
void U16(Bytes& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void U32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Linear search for the first match. The colour must be in the palette, because a missing one
// yields the palette's size instead of an error, and the palette may hold at most 256 entries or
// the cast wraps. Callers meet the first rule by passing the palette that PaletteOf made from the
// same picture.
uint8_t IndexOf(const std::vector<RgbaPixel>& palette, RgbaPixel p)
{
    return static_cast<uint8_t>(std::find(palette.begin(), palette.end(), p) - palette.begin());
}

// Only makes a name; the caller creates the file. The process id keeps test programs running side
// by side apart, and the counter keeps the calls within one process apart.
std::filesystem::path TempFile(const char* ext)
{
    static int n = 0;
    return std::filesystem::temp_directory_path() /
           ("ombrix_img_" + std::to_string(getpid()) + "_" + std::to_string(++n) + ext);
}

// The writer must have closed the file first, or buffered data would be missing from the result.
Bytes ReadAndRemove(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::filesystem::remove(file);
    return bytes;
}

}  // namespace

// Each channel follows its own gradient, so swapped channels, rows or columns show up in a
// comparison. Pixel (1, 2) is red 50, green 125, blue 175 and, with alpha, 90. Values past 255
// wrap: red at x = 7 is 290, stored as 34. With alpha, pixel (0, 0) is fully transparent.
CRgbaBitmap TestPicture(int32_t width, int32_t height, bool withAlpha)
{
    CRgbaBitmap image = *CRgbaBitmap::Create(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image.Set(x, y,
                      RgbaPixel{static_cast<uint8_t>(x * 40 + 10), static_cast<uint8_t>(y * 60 + 5),
                                static_cast<uint8_t>((x + y) * 25 + 100),
                                static_cast<uint8_t>(withAlpha ? (x * 50 + y * 20) % 256 : 255)});
    return image;
}

// Colours must be from 1 to 16, the size of the table and the divisor below. Each row starts three
// entries further on than the one above: with 4 colours, row 0 runs 0, 1, 2, 3 and row 1 runs 3,
// 0, 1, 2. A picture with few pixels may not reach all the colours asked for.
CRgbaBitmap TestPalettePicture(int32_t width, int32_t height, int colours)
{
    static const RgbaPixel kColours[16] = {
        {0, 0, 0, 255},       {255, 255, 255, 255}, {200, 0, 0, 255},   {0, 160, 0, 255},
        {0, 0, 220, 255},     {255, 255, 0, 255},   {0, 255, 255, 255}, {255, 0, 255, 255},
        {128, 64, 0, 255},    {64, 128, 255, 255},  {90, 90, 90, 255},  {180, 180, 180, 255},
        {255, 128, 128, 255}, {128, 255, 128, 255}, {30, 0, 60, 255},   {250, 200, 150, 255},
    };
    CRgbaBitmap image = *CRgbaBitmap::Create(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image.Set(x, y, kColours[(x + 3 * y) % colours]);
    return image;
}

// Scans row by row from the top left, so entry 0 is the colour of the first pixel. The indexed
// encoders depend on this order for both the colour table and the pixel indexes, and a caller that
// passes EncodeGif a transparent index has to count in it too.
std::vector<RgbaPixel> PaletteOf(const CRgbaBitmap& image)
{
    std::vector<RgbaPixel> palette;
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            if (std::find(palette.begin(), palette.end(), image.At(x, y)) == palette.end())
                palette.push_back(image.At(x, y));
    return palette;
}

namespace {
png_image PngHeader(const CRgbaBitmap& image, png_uint_32 format)
{
    png_image png;
    // The simplified libpng API requires the structure to be zeroed, with its opaque pointer null,
    // and the version set before the first call.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.Width());
    png.height = static_cast<png_uint_32>(image.Height());
    png.format = format;
    return png;
}

// Runs in two passes: with a null buffer libpng only reports the size needed, and the second call
// fills a buffer of that size. The row stride of 0 means tightly packed rows, so the pixels must
// be one contiguous block in the format set by PngHeader.
Bytes WritePng(png_image& png, const void* pixels, const void* colormap)
{
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels, 0, colormap))
        throw std::runtime_error(png.message);
    Bytes bytes(size);
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, pixels, 0, colormap))
        throw std::runtime_error(png.message);
    // The second call stores the number of bytes really written in size, so any surplus is cut off
    // here.
    bytes.resize(size);
    return bytes;
}
}  // namespace

Bytes EncodePng(const CRgbaBitmap& image)
{
    png_image png = PngHeader(image, PNG_FORMAT_RGBA);
    return WritePng(png, image.Row(0), nullptr);
}

// The colour map holds three bytes per entry and drops alpha. The picture may have at most 256
// colours, because each pixel is stored as a one-byte index.
Bytes EncodePalettePng(const CRgbaBitmap& image)
{
    const std::vector<RgbaPixel> palette = PaletteOf(image);
    std::vector<uint8_t> colormap;
    for (const RgbaPixel& p : palette)
        colormap.insert(colormap.end(), {p.r, p.g, p.b});
    std::vector<uint8_t> indexes;
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            indexes.push_back(
                static_cast<uint8_t>(std::find(palette.begin(), palette.end(), image.At(x, y)) - palette.begin()));
    png_image png = PngHeader(image, PNG_FORMAT_RGB_COLORMAP);
    png.colormap_entries = static_cast<png_uint_32>(palette.size());
    return WritePng(png, indexes.data(), colormap.data());
}

// The red channel alone becomes the grey level; green and blue are ignored, so the result matches
// the picture only where the three are equal.
Bytes EncodeGreyPng(const CRgbaBitmap& image)
{
    std::vector<uint8_t> grey;
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            grey.push_back(image.At(x, y).r);
    png_image png = PngHeader(image, PNG_FORMAT_GRAY);
    return WritePng(png, grey.data(), nullptr);
}

namespace {
// The bitwise form of the CRC that PNG chunks carry, working from the low bit up, with the
// register starting at all ones and inverted at the end.
uint32_t Crc32(const uint8_t* data, std::size_t n)
{
    uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        // Subtracting the low bit from zero gives a mask of all ones when the bit is 1 and zero
        // when it is 0, so the polynomial is applied only when a set bit is shifted out.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PushBigEndian(Bytes& b, uint32_t v)
{
    b.insert(b.end(), {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                       static_cast<uint8_t>(v)});
}
}  // namespace

// Inserts a 21-byte pHYs chunk: 4 for the length, 4 for the type, 9 of data and 4 for the CRC. The
// same density is stored for both axes. The input must be a PNG with at least its complete
// signature and IHDR chunk.
Bytes WithPngResolution(Bytes png, uint32_t pixelsPerUnit, uint8_t unit)
{
    Bytes chunk;
    PushBigEndian(chunk, 9);
    chunk.insert(chunk.end(), {'p', 'H', 'Y', 's'});
    PushBigEndian(chunk, pixelsPerUnit);
    PushBigEndian(chunk, pixelsPerUnit);
    chunk.push_back(unit);
    // A PNG chunk's CRC covers the type and the data but not the length, hence the skip of the
    // first 4 bytes.
    PushBigEndian(chunk, Crc32(chunk.data() + 4, chunk.size() - 4));
    // 8 bytes of signature, 8 of IHDR length and type, 13 of IHDR data and 4 of its CRC, 33 in
    // all. IHDR has to stay the first chunk and pHYs has to come before the image data, so this is
    // the earliest valid place.
    constexpr std::size_t kAfterHeader = 8 + 8 + 13 + 4;
    png.insert(png.begin() + kAfterHeader, chunk.begin(), chunk.end());
    return png;
}

// Builds the payload of an Exif marker by hand: the Exif prefix, then a minimal TIFF structure in
// the chosen byte order. The result can be passed to EncodeJpeg as the exif bytes of its header.
// The denominator is written as given, so zero is possible.
Bytes ExifResolution(bool bigEndian, uint32_t numerator, uint32_t denominator, uint16_t unit)
{
    Bytes b = {'E', 'x', 'i', 'f', 0, 0};
    const auto u16 = [&](uint16_t v) {
        if (bigEndian)
            b.insert(b.end(), {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
        else
            b.insert(b.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
    };
    // Built on u16, so the order of the halves has to follow the byte order as well: big endian
    // puts the high half first.
    const auto u32 = [&](uint32_t v) {
        if (bigEndian) {
            u16(static_cast<uint16_t>(v >> 16));
            u16(static_cast<uint16_t>(v));
        } else {
            u16(static_cast<uint16_t>(v));
            u16(static_cast<uint16_t>(v >> 16));
        }
    };
    // Both arms name the list type because a bare braced list cannot be an operand of the
    // conditional operator.
    b.insert(b.end(), bigEndian ? std::initializer_list<uint8_t>{'M', 'M'} : std::initializer_list<uint8_t>{'I', 'I'});
    u16(42);
    u32(8);       // the first directory
    u16(2);       // two entries
    u16(0x011A);  // horizontal resolution, a rational at offset 38
    u16(5);
    u32(1);
    // Offsets count from the byte order mark, not from the Exif prefix: 8 bytes of header, 2 of
    // entry count, two entries of 12 and 4 for the next-directory link make 38. Adding an entry
    // moves the rational by 12.
    u32(38);
    u16(0x0128);  // resolution unit, a short
    u16(3);
    u32(1);
    // The value field is 4 bytes wide and a short sits at its start in either byte order, so the
    // padding follows it.
    u16(unit);
    u16(0);
    u32(0);  // no next directory
    u32(numerator);
    u32(denominator);
    return b;
}

// Takes one byte per pixel, row by row, with bits being 8 or 1. At 1 bit, any nonzero sample sets
// its bit. The minIsWhite flag changes only the tag: the samples are stored as they are, so the
// same data then reads as a negative.
Bytes EncodeGreyTiff(const std::vector<uint8_t>& samples, int32_t width, int32_t height, int bits, bool minIsWhite)
{
    const std::filesystem::path file = TempFile(".tif");
    TIFF* tif = TIFFOpen(file.c_str(), "w");
    if (tif == nullptr)
        throw std::runtime_error("cannot write TIFF");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, minIsWhite ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    for (int32_t y = 0; y < height; ++y) {
        std::vector<uint8_t> row;
        if (bits == 8) {
            row.assign(samples.begin() + y * width, samples.begin() + (y + 1) * width);
        } else {
            // Rows are rounded up to whole bytes with the first pixel in the high bit: 10 pixels
            // take 2 bytes, and pixel 9 is mask 0x40 of byte 1.
            row.assign(static_cast<std::size_t>((width + 7) / 8), 0);
            for (int32_t x = 0; x < width; ++x)
                if (samples[static_cast<std::size_t>(y * width + x)] != 0)
                    row[static_cast<std::size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
        TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0);
    }
    TIFFClose(tif);
    return ReadAndRemove(file);
}

Bytes EncodeJpeg(const CRgbaBitmap& image, int quality)
{
    return EncodeJpeg(image, quality, JpegHeader{});
}

// Alpha is dropped. For grey output one component is copied per pixel, which is the red channel.
// The order of the libjpeg calls matters: colour space, defaults, own settings, start, extra
// markers, scanlines, finish.
Bytes EncodeJpeg(const CRgbaBitmap& image, int quality, const JpegHeader& header)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The error handler must be in place before the compressor is created, since creating it can
    // already report errors.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates one itself and replaces it as the output grows, so out
    // and size are valid only after jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(image.Width());
    cinfo.image_height = static_cast<JDIMENSION>(image.Height());
    const int components = header.grey ? 1 : 3;
    cinfo.input_components = components;
    cinfo.in_color_space = header.grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // Set after jpeg_set_defaults, which would otherwise overwrite the density fields.
    cinfo.density_unit = header.densityUnit;
    cinfo.X_density = header.density;
    cinfo.Y_density = header.density;
    jpeg_start_compress(&cinfo, TRUE);
    // Extra markers are allowed only between the start of compression and the first scanline. A
    // marker's length field is 16 bits and counts itself, so the payload can be at most 65533
    // bytes.
    if (!header.exif.empty())
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, header.exif.data(), static_cast<unsigned>(header.exif.size()));
    std::vector<uint8_t> row(static_cast<std::size_t>(image.Width()) * static_cast<std::size_t>(components));
    // The library advances next_scanline with each row written, which is what ends this loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint8_t* src = image.Row(static_cast<int32_t>(cinfo.next_scanline));
        for (int32_t x = 0; x < image.Width(); ++x)
            std::memcpy(row.data() + x * components, src + x * 4, static_cast<std::size_t>(components));
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes bytes(out, out + size);
    // The buffer came from libjpeg's malloc and belongs to the caller, so it is released here
    // after the copy.
    std::free(out);
    return bytes;
}

Bytes EncodeTiff(const CRgbaBitmap& image, bool deflate)
{
    const std::filesystem::path file = TempFile(".tif");
    TIFF* tif = TIFFOpen(file.c_str(), "w");
    if (tif == nullptr)
        throw std::runtime_error("cannot write TIFF");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.Width()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.Height()));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    // Marks the fourth sample as alpha that is not multiplied into the colours, which is how the
    // rows are passed on.
    const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, deflate ? COMPRESSION_ADOBE_DEFLATE : COMPRESSION_NONE);
    // Small strips make readers handle several of them: 5 rows give strips of 2, 2 and 1.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 2);
    for (int32_t y = 0; y < image.Height(); ++y)
        TIFFWriteScanline(tif, const_cast<uint8_t*>(image.Row(y)), static_cast<uint32_t>(y), 0);
    TIFFClose(tif);
    return ReadAndRemove(file);
}

// Takes one byte per sample, row by row. Each sample must be below 2 to the power of layout.bits,
// or its excess bits spill into the neighbour before it. The packing needs a depth that divides 8,
// so 1, 2, 4 or 8.
Bytes EncodeOneSampleTiff(const std::vector<uint8_t>& samples, int32_t width, int32_t height,
                          const OneSampleTiff& layout)
{
    const std::filesystem::path file = TempFile(".tif");
    TIFF* tif = TIFFOpen(file.c_str(), "w");
    if (tif == nullptr)
        throw std::runtime_error("cannot write TIFF");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, layout.bits);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, layout.photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, layout.compression);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, layout.orientation);
    // packedRow fills bytes from the high bit in both cases; libtiff reverses the bits of each
    // byte itself when this tag asks for it.
    if (layout.lowBitFirst)
        TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
    const std::size_t entries = std::size_t{1} << layout.bits;
    std::vector<uint16_t> red(entries), green(entries), blue(entries);
    for (std::size_t v = 0; v < entries; ++v) {
        // Distinct colours whose low bytes differ from their high ones.
        const auto wide = [&layout](std::size_t level, std::size_t low) {
            // An eight-bit map leaves the level in the low byte of the 16-bit entry, while a full
            // map puts it in the high byte. For v = 1, red has level 48 and low part 5: 48 in the
            // first case, 48 * 256 + 5 = 12293 in the second.
            return static_cast<uint16_t>(layout.eightBitMap ? level % 256 : (level % 256) * 256 + low % 256);
        };
        red[v] = wide(v * 37 + 11, v * 5);
        // From v = 86 on the unsigned subtraction wraps, but the remainder by 256 still comes out
        // right: 255 - 258 gives level 253.
        green[v] = wide(255 - v * 3, v * 91 + 7);
        blue[v] = wide(v * v + 40, 255 - v);
    }
    // libtiff reads 2 to the power of the bit depth values from each array, so BITSPERSAMPLE must
    // already be set, as it is above.
    if (layout.photometric == PHOTOMETRIC_PALETTE)
        TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    // Rows of samples packed from the high bit down.
    const auto packedRow = [&](int32_t y) {
        Bytes row(static_cast<std::size_t>((width * layout.bits + 7) / 8), 0);
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t v = samples[static_cast<std::size_t>(y * width + x)];
            const int bit = x * layout.bits;
            // At 4 bits, sample 2 starts at bit 8 and is shifted left by 4 into the high half of
            // byte 1; sample 3 starts at bit 12 and goes unshifted into the low half.
            row[static_cast<std::size_t>(bit / 8)] |= static_cast<uint8_t>(v << (8 - layout.bits - bit % 8));
        }
        return row;
    };
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP,
                 layout.rowsPerStrip == 0 ? static_cast<uint32_t>(height) : layout.rowsPerStrip);
    for (int32_t y = 0; y < height; ++y) {
        Bytes row = packedRow(y);
        TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0);
    }
    TIFFClose(tif);
    return ReadAndRemove(file);
}

// Returns an empty optional when libtiff cannot open the data, finds no size or refuses the
// conversion. The temporary file is removed in those cases too.
std::optional<CRgbaBitmap> ReadThroughLibtiffRgba(const Bytes& tiff)
{
    const std::filesystem::path file = TempFile(".tif");
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // flushed and closed before TIFFOpen reads it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(tiff.data()), static_cast<std::streamsize>(tiff.size()));
    // These handlers are global to the process and are not restored, so libtiff messages stay off
    // for later calls as well.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFOpen(file.c_str(), "r");
    std::optional<CRgbaBitmap> out;
    uint32_t w = 0, h = 0;
    if (tif != nullptr && TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) == 1 &&
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h) == 1) {
        std::vector<uint32_t> raster(static_cast<std::size_t>(w) * h);
        // Asking for the top-left orientation puts row 0 of the raster at the top of the picture.
        // The final 0 lets libtiff carry on after decoding errors.
        if (TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) {
            out = CRgbaBitmap::Create(static_cast<int32_t>(w), static_cast<int32_t>(h));
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x) {
                    const uint32_t v = raster[static_cast<std::size_t>(y) * w + x];
                    const uint32_t a = TIFFGetA(v);
                    // libtiff returns colours multiplied by alpha; this divides it out again with
                    // rounding. A colour of 64 at alpha 128 becomes (16320 + 64) / 128 = 128.
                    // Alpha 0 is left alone to avoid dividing by zero, and the minimum stops a
                    // colour above its alpha from overflowing the byte.
                    const auto straight = [a](uint32_t c) {
                        return static_cast<uint8_t>(
                            a == 0 || a == 255 ? c : std::min<uint32_t>(255, (c * 255 + a / 2) / a));
                    };
                    out->Set(static_cast<int32_t>(x), static_cast<int32_t>(y),
                             RgbaPixel{straight(TIFFGetR(v)), straight(TIFFGetG(v)), straight(TIFFGetB(v)),
                                       static_cast<uint8_t>(a)});
                }
        }
    }
    if (tif != nullptr)
        TIFFClose(tif);
    std::filesystem::remove(file);
    return out;
}

// The picture may have at most 256 colours. A negative transparentIndex means no transparency;
// otherwise it is a position in the palette from PaletteOf. Alpha in the pixels has no influence
// on the transparency written.
Bytes EncodeGif(const CRgbaBitmap& image, int transparentIndex, bool interlaced)
{
    const std::vector<RgbaPixel> palette = PaletteOf(image);
    // A GIF colour table must have a power of two entries: 5 colours give a table of 8, whose last
    // 3 entries stay black.
    int size = 2;
    while (size < static_cast<int>(palette.size()))
        size *= 2;
    std::vector<GifColorType> colours(static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < palette.size(); ++i)
        colours[i] = GifColorType{palette[i].r, palette[i].g, palette[i].b};
    const std::filesystem::path file = TempFile(".gif");
    int error = 0;
    GifFileType* gif = EGifOpenFileName(file.c_str(), false, &error);
    if (gif == nullptr)
        throw std::runtime_error("cannot write GIF");
    ColorMapObject* map = GifMakeMapObject(size, colours.data());
    // The graphics control extension belongs to GIF89a. The version must be chosen before the
    // screen descriptor, because the signature is written along with it.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, image.Width(), image.Height(), 8, 0, map);
    // A graphics control block applies to the image that follows, so it has to be written before
    // the image descriptor.
    if (transparentIndex >= 0) {
        GraphicsControlBlock control{};
        control.TransparentColor = transparentIndex;
        GifByteType block[4];
        const size_t n = EGifGCBToExtension(&control, block);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), block);
    }
    EGifPutImageDesc(gif, 0, 0, image.Width(), image.Height(), interlaced, nullptr);
    std::vector<GifPixelType> line(static_cast<std::size_t>(image.Width()));
    std::vector<int> order;
    if (interlaced) {
        // The interlaced flag only marks the image; giflib stores lines in the order it receives
        // them, so the four passes are arranged here. With 10 rows the order is 0, 8, 4, 2, 6, 1,
        // 3, 5, 7, 9.
        const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < image.Height(); y += step[pass])
                order.push_back(y);
    } else {
        for (int y = 0; y < image.Height(); ++y)
            order.push_back(y);
    }
    for (int y : order) {
        for (int32_t x = 0; x < image.Width(); ++x)
            line[static_cast<std::size_t>(x)] = IndexOf(palette, image.At(x, y));
        EGifPutLine(gif, line.data(), image.Width());
    }
    // Writes the trailer and closes the file, so it must come before the file is read back. The
    // colour map is freed separately because giflib keeps its own copy.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return ReadAndRemove(file);
}

// The pixel data is built first because the headers need its size; then come the file header, the
// info header, the colour table and the pixels. The indexed layouts need a picture whose colours
// fit their depth: 2, 16 or 256. The other layouts ignore the palette.
Bytes EncodeBmp(const CRgbaBitmap& image, BmpLayout layout)
{
    const int32_t w = image.Width(), h = image.Height();
    const std::vector<RgbaPixel> palette = PaletteOf(image);
    int bits = 24;
    uint32_t compression = 0;
    switch (layout) {
    case BmpLayout::Pal8: bits = 8; break;
    case BmpLayout::Pal8Rle:
        bits = 8;
        compression = 1;
        break;
    case BmpLayout::Pal4Rle:
        bits = 4;
        compression = 2;
        break;
    case BmpLayout::Pal1: bits = 1; break;
    case BmpLayout::Bitfields32Alpha:
        bits = 32;
        compression = 3;
        break;
    case BmpLayout::Rgb16: bits = 16; break;
    default: break;
    }
    const bool core = layout == BmpLayout::Core24;
    // The one-bit layout is stored top-down too, so it also gets a negative height below.
    const bool topDown = layout == BmpLayout::Rgb24TopDown || layout == BmpLayout::Pal1;
    // 12 bytes is the old core header with 16-bit sizes, 40 the info header, and 56 the info
    // header followed by four channel masks.
    const uint32_t headerSize = core ? 12 : compression == 3 ? 56 : 40;
    const uint32_t tableEntries = bits <= 8 ? (1u << bits) : 0;
    const uint32_t tableBytes = tableEntries * (core ? 3 : 4);
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, so (120 + 31) / 32 * 4 = 16
    // bytes.
    const uint32_t stride = (static_cast<uint32_t>(w) * bits + 31) / 32 * 4;

    Bytes pixels;
    if (compression == 2) {
        // One literal run per row (padded to a word), then end of line; end of bitmap last.
        for (int32_t r = 0; r < h; ++r) {
            const int32_t y = h - 1 - r;
            pixels.push_back(0);
            // After a zero byte, counts 0, 1 and 2 mean end of line, end of bitmap and a position
            // jump, so a literal run needs a width from 3 to 255. The count is in pixels, not
            // bytes.
            pixels.push_back(static_cast<uint8_t>(w));
            Bytes run;
            for (int32_t x = 0; x < w; x += 2) {
                const uint8_t hi = IndexOf(palette, image.At(x, y));
                const uint8_t lo = x + 1 < w ? IndexOf(palette, image.At(x + 1, y)) : 0;
                run.push_back(static_cast<uint8_t>(hi << 4 | lo));
            }
            if (run.size() % 2)
                run.push_back(0);
            pixels.insert(pixels.end(), run.begin(), run.end());
            pixels.push_back(0);
            pixels.push_back(0);
        }
        pixels.push_back(0);
        pixels.push_back(1);
    } else if (compression == 1) {
        // Repeats of two or more equal pixels; the others in literal runs (of three or more, padded to a
        // word) or as repeats of one. End of line after each row, end of bitmap last.
        for (int32_t r = 0; r < h; ++r) {
            const int32_t y = h - 1 - r;
            Bytes row;
            for (int32_t x = 0; x < w; ++x)
                row.push_back(IndexOf(palette, image.At(x, y)));
            for (std::size_t x = 0; x < row.size();) {
                std::size_t same = 1;
                while (x + same < row.size() && row[x + same] == row[x] && same < 255)
                    ++same;
                // Counts the pixels up to the next equal pair, leaving that pair for a repeat. For
                // the row 1 2 3 4 4 it stops at 3, giving the bytes 0 3 1 2 3 and a pad 0, then 2
                // 4 for the pair.
                std::size_t literal = 0;
                while (x + literal < row.size() && literal < 255 &&
                       (x + literal + 1 >= row.size() || row[x + literal + 1] != row[x + literal]))
                    ++literal;
                // A literal run shorter than 3 would be read as an escape code. In that case same
                // is 1, so this writes a single pixel and the loop looks again from the next one.
                if (same >= 2 || literal < 3) {
                    pixels.push_back(static_cast<uint8_t>(same));
                    pixels.push_back(row[x]);
                    x += same;
                    continue;
                }
                pixels.push_back(0);
                pixels.push_back(static_cast<uint8_t>(literal));
                pixels.insert(pixels.end(), row.begin() + static_cast<std::ptrdiff_t>(x),
                              row.begin() + static_cast<std::ptrdiff_t>(x + literal));
                if (literal % 2)
                    pixels.push_back(0);
                x += literal;
            }
            pixels.push_back(0);
            pixels.push_back(0);
        }
        pixels.push_back(0);
        pixels.push_back(1);
    } else {
        for (int32_t r = 0; r < h; ++r) {
            const int32_t y = topDown ? r : h - 1 - r;
            Bytes row(stride, 0);
            for (int32_t x = 0; x < w; ++x) {
                const RgbaPixel p = image.At(x, y);
                switch (bits) {
                case 1: row[x / 8] |= static_cast<uint8_t>(IndexOf(palette, p) << (7 - x % 8)); break;
                case 8: row[x] = IndexOf(palette, p); break;
                case 16: {
                    // Five bits per channel with the top bit clear, the meaning of 16 bits without
                    // masks. Red 200 becomes 25, stored as 25 << 10 = 0x6400.
                    const uint16_t v = static_cast<uint16_t>((p.r >> 3) << 10 | (p.g >> 3) << 5 | (p.b >> 3));
                    row[x * 2] = static_cast<uint8_t>(v);
                    row[x * 2 + 1] = static_cast<uint8_t>(v >> 8);
                    break;
                }
                case 24:
                    row[x * 3] = p.b;
                    row[x * 3 + 1] = p.g;
                    row[x * 3 + 2] = p.r;
                    break;
                case 32:
                    // Bit fields in an unusual order: alpha in the low byte.
                    row[x * 4] = p.a;
                    row[x * 4 + 1] = p.b;
                    row[x * 4 + 2] = p.g;
                    row[x * 4 + 3] = p.r;
                    break;
                }
            }
            pixels.insert(pixels.end(), row.begin(), row.end());
        }
    }
    Bytes b = {'B', 'M'};
    const uint32_t offBits = 14 + headerSize + tableBytes;
    U32(b, offBits + static_cast<uint32_t>(pixels.size()));
    U32(b, 0);
    U32(b, offBits);
    U32(b, headerSize);
    if (core) {
        U16(b, static_cast<uint16_t>(w));
        U16(b, static_cast<uint16_t>(h));
        U16(b, 1);
        U16(b, static_cast<uint16_t>(bits));
    } else {
        U32(b, static_cast<uint32_t>(w));
        // A negative height tells readers that the first stored row is the top one. It is stored
        // as two's complement, so 3 rows become FD FF FF FF.
        U32(b, static_cast<uint32_t>(topDown ? -h : h));
        U16(b, 1);
        U16(b, static_cast<uint16_t>(bits));
        U32(b, compression);
        U32(b, static_cast<uint32_t>(pixels.size()));
        U32(b, 2835);
        U32(b, 2835);
        // Zero colours used stands for the full table of the bit depth, so the table below must be
        // written out in full even for a small palette.
        U32(b, 0);
        U32(b, 0);
        if (headerSize == 56) {
            // Masks for red, green, blue and alpha, in that order. They must match the byte
            // positions in the 32-bit case above: read as a little-endian number, the last byte of
            // a pixel, red, is the highest.
            U32(b, 0xFF000000);
            U32(b, 0x00FF0000);
            U32(b, 0x0000FF00);
            U32(b, 0x000000FF);
        }
    }
    for (uint32_t i = 0; i < tableEntries; ++i) {
        const RgbaPixel p = i < palette.size() ? palette[i] : RgbaPixel{};
        b.push_back(p.b);
        b.push_back(p.g);
        b.push_back(p.r);
        if (!core)
            b.push_back(0);
    }
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// Writes the 18-byte header, the id text, the colour map if there is one, and then the pixels. The
// mapped layout needs at most 256 colours, and the grey one stores the red channel alone.
Bytes EncodeTga(const CRgbaBitmap& image, TgaLayout layout)
{
    const int32_t w = image.Width(), h = image.Height();
    const std::vector<RgbaPixel> palette = PaletteOf(image);
    uint8_t type = 2, depth = 24, descriptor = 0;
    bool rle = false;
    switch (layout) {
    case TgaLayout::Rgb24: break;
    case TgaLayout::Rgba32Rle:
        type = 10;
        depth = 32;
        // The low four bits of the descriptor give the number of alpha bits per pixel.
        descriptor = 8;
        rle = true;
        break;
    case TgaLayout::Mapped8:
        type = 1;
        depth = 8;
        break;
    case TgaLayout::Grey8Rle:
        type = 11;
        depth = 8;
        rle = true;
        break;
    // Bit 0x20 puts the first stored pixel at the top and bit 0x10 at the right, so both rows and
    // columns are walked accordingly below.
    case TgaLayout::Rgb24TopRight: descriptor = 0x30; break;
    }
    Bytes b;
    // The id text sits between the header and the data, so a reader has to skip it by its stored
    // length: without a colour map the pixels start at 18 + 4 = 22.
    const std::string id = "test";
    b.push_back(static_cast<uint8_t>(id.size()));
    b.push_back(type == 1 ? 1 : 0);
    b.push_back(type);
    U16(b, 0);
    U16(b, type == 1 ? static_cast<uint16_t>(palette.size()) : 0);
    b.push_back(type == 1 ? 24 : 0);
    U16(b, 0);
    U16(b, 0);
    U16(b, static_cast<uint16_t>(w));
    U16(b, static_cast<uint16_t>(h));
    b.push_back(depth);
    b.push_back(descriptor);
    b.insert(b.end(), id.begin(), id.end());
    if (type == 1)
        for (const RgbaPixel& p : palette) {
            b.push_back(p.b);
            b.push_back(p.g);
            b.push_back(p.r);
        }
    const bool topDown = descriptor & 0x20;
    const bool rightToLeft = descriptor & 0x10;
    // One entry per pixel in file order, so that the run search compares whole pixels rather than
    // single bytes.
    std::vector<Bytes> values;
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c) {
            const RgbaPixel p = image.At(rightToLeft ? w - 1 - c : c, topDown ? r : h - 1 - r);
            if (type == 1)
                values.push_back({IndexOf(palette, p)});
            else if (type == 11)
                values.push_back({p.r});
            else if (depth == 32)
                values.push_back({p.b, p.g, p.r, p.a});
            else
                values.push_back({p.b, p.g, p.r});
        }
    if (!rle) {
        for (const Bytes& v : values)
            b.insert(b.end(), v.begin(), v.end());
        return b;
    }
    // Runs of equal values, raw packets for the rest, across row ends.
    std::size_t i = 0;
    while (i < values.size()) {
        // A packet holds 1 to 128 pixels and stores the count less one; the high bit marks a
        // repeat. Three equal pixels become 0x82 and one value.
        std::size_t run = 1;
        while (i + run < values.size() && run < 128 && values[i + run] == values[i])
            ++run;
        if (run > 1) {
            b.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
            b.insert(b.end(), values[i].begin(), values[i].end());
            i += run;
            continue;
        }
        // The first pixel is known to differ from the next, so it belongs to the raw packet. The
        // packet stops before a pixel that starts an equal pair: A B C C becomes 0x01 A B, then
        // 0x81 C.
        std::size_t raw = 1;
        while (i + raw < values.size() && raw < 128 &&
               !(i + raw + 1 < values.size() && values[i + raw] == values[i + raw + 1]))
            ++raw;
        b.push_back(static_cast<uint8_t>(raw - 1));
        for (std::size_t k = 0; k < raw; ++k)
            b.insert(b.end(), values[i + k].begin(), values[i + k].end());
        i += raw;
    }
    return b;
}

// Writes a 128-byte header, the rows split into planes, and for the 8-bit indexed layouts a
// 256-colour table at the end. The four-plane layout keeps its colours in the header instead and
// can use at most 16.
Bytes EncodePcx(const CRgbaBitmap& image, PcxLayout layout)
{
    const int32_t w = image.Width(), h = image.Height();
    const std::vector<RgbaPixel> palette = PaletteOf(image);
    uint8_t bits = 8, planes = 1;
    if (layout == PcxLayout::Rgb24Planes)
        planes = 3;
    if (layout == PcxLayout::Ega4Planes) {
        bits = 1;
        planes = 4;
    }
    // PCX lines have an even length, and this is the length of one plane: 5 pixels of 8 bits take
    // 6 bytes, 9 pixels of 1 bit take 2.
    uint16_t bytesPerLine = static_cast<uint16_t>((w * bits + 7) / 8);
    bytesPerLine += bytesPerLine % 2;
    Bytes b(128, 0);
    b[0] = 0x0A;
    b[1] = 5;
    b[2] = layout == PcxLayout::Raw8 ? 0 : 1;
    b[3] = bits;
    // The header stores the last column and row rather than the size, hence the subtraction. The
    // first column and row stay zero from the fill above.
    b[8] = static_cast<uint8_t>(w - 1);
    b[9] = static_cast<uint8_t>((w - 1) >> 8);
    b[10] = static_cast<uint8_t>(h - 1);
    b[11] = static_cast<uint8_t>((h - 1) >> 8);
    if (layout == PcxLayout::Ega4Planes)
        for (std::size_t i = 0; i < palette.size() && i < 16; ++i) {
            b[16 + i * 3] = palette[i].r;
            b[17 + i * 3] = palette[i].g;
            b[18 + i * 3] = palette[i].b;
        }
    b[65] = planes;
    b[66] = static_cast<uint8_t>(bytesPerLine);
    b[67] = static_cast<uint8_t>(bytesPerLine >> 8);
    b[68] = 1;
    Bytes data;
    // Each row stores its planes one after another. With four planes, plane n takes bit n of the
    // index, so index 5 sets a bit in planes 0 and 2.
    for (int32_t y = 0; y < h; ++y)
        for (int plane = 0; plane < planes; ++plane) {
            Bytes line(bytesPerLine, 0);
            for (int32_t x = 0; x < w; ++x) {
                const RgbaPixel p = image.At(x, y);
                if (layout == PcxLayout::Rgb24Planes)
                    line[x] = plane == 0 ? p.r : plane == 1 ? p.g : p.b;
                else if (layout == PcxLayout::Ega4Planes)
                    line[x / 8] |= static_cast<uint8_t>(((IndexOf(palette, p) >> plane) & 1) << (7 - x % 8));
                else
                    line[x] = IndexOf(palette, p);
            }
            data.insert(data.end(), line.begin(), line.end());
        }
    if (layout == PcxLayout::Raw8) {
        b.insert(b.end(), data.begin(), data.end());
    } else {
        // Runs across line ends, as some writers make them.
        std::size_t i = 0;
        while (i < data.size()) {
            std::size_t run = 1;
            while (i + run < data.size() && run < 63 && data[i + run] == data[i])
                ++run;
            // A byte with both top bits set would be read as a count, so such a value needs a
            // count even when it stands alone: 0xC8 becomes C1 C8. The count has 6 bits, which
            // limits a run to 63.
            if (run > 1 || (data[i] & 0xC0) == 0xC0)
                b.push_back(static_cast<uint8_t>(0xC0 | run));
            b.push_back(data[i]);
            i += run;
        }
    }
    // The marker byte and 768 bytes of colours must be the last 769 bytes, since readers find the
    // table from the end. Entries beyond the palette are filled in to keep that size.
    if (bits == 8 && planes == 1) {
        b.push_back(0x0C);
        for (std::size_t i = 0; i < 256; ++i) {
            const RgbaPixel p = i < palette.size() ? palette[i] : RgbaPixel{};
            b.push_back(p.r);
            b.push_back(p.g);
            b.push_back(p.b);
        }
    }
    return b;
}
