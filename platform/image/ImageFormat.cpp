/*
 * Maps file names and leading bytes to an ImageFormat, and formats to display names. The two ways
 * of recognising a format are independent and may disagree for a misnamed file; which one counts
 * is up to the caller. Both answer Unknown instead of failing.
 */
#include "platform/image/ImageFormat.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>

namespace {

// The size test comes first, so memcmp never reads past short input; an empty span is already
// refused there for a prefix that is not empty.
bool StartsWith(std::span<const uint8_t> bytes, std::string_view prefix)
{
    return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

}  // namespace

ImageFormat ImageFormatFromExtension(const std::filesystem::path& fileName)
{
    // The extension includes its dot, as do the table entries. A file named just ".gif" has no
    // extension by the rules of std::filesystem and gives Unknown.
    std::string ext = fileName.extension().string();
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    static constexpr std::array<std::pair<std::string_view, ImageFormat>, 7> kTable = {{
        {".jpg", ImageFormat::Jpeg},
        {".tif", ImageFormat::Tiff},
        {".gif", ImageFormat::Gif},
        {".pcx", ImageFormat::Pcx},
        {".tga", ImageFormat::Tga},
        {".bmp", ImageFormat::Bmp},
        {".png", ImageFormat::Png},
    }};
    // Whole extensions are compared, so ".jpeg" and ".tiff" match no entry.
    for (const auto& [e, format] : kTable)
        if (ext == e)
            return format;
    return ImageFormat::Unknown;
}

ImageFormat SniffImageFormat(std::span<const uint8_t> bytes)
{
    using namespace std::string_view_literals;
    if (StartsWith(bytes, "\x89PNG\r\n\x1a\n"sv))
        return ImageFormat::Png;
    if (StartsWith(bytes, "\xFF\xD8\xFF"sv))
        return ImageFormat::Jpeg;
    if (StartsWith(bytes, "GIF87a"sv) || StartsWith(bytes, "GIF89a"sv))
        return ImageFormat::Gif;
    // The sv suffix keeps the zero byte inside the signature. As plain C strings these would end
    // early, and "MM\0*" would match any data starting with MM.
    if (StartsWith(bytes, "II*\0"sv) || StartsWith(bytes, "MM\0*"sv))
        return ImageFormat::Tiff;
    if (StartsWith(bytes, "BM"sv))
        return ImageFormat::Bmp;
    return ImageFormat::Unknown;
}

// The views refer to string literals and stay valid for the whole run.
std::string_view ImageFormatName(ImageFormat format)
{
    switch (format) {
    case ImageFormat::Bmp: return "BMP";
    case ImageFormat::Gif: return "GIF";
    case ImageFormat::Jpeg: return "JPEG";
    case ImageFormat::Png: return "PNG";
    case ImageFormat::Tiff: return "TIFF";
    case ImageFormat::Tga: return "TGA";
    case ImageFormat::Pcx: return "PCX";
    case ImageFormat::Unknown: break;
    }
    return "unknown";
}
