#pragma once
// A raster picture: the encoded bytes it came from, kept unchanged so that they
// are written back byte for byte, and the bitmap decoded from them.

#include "platform/image/ImageDecoders.h"

#include <filesystem>
#include <string>
#include <vector>

class CRasterImage {
public:
    // Largest image file read.
    static constexpr uint64_t kMaxFileBytes = uint64_t{1} << 30;

    // Decodes the bytes in the format their signature shows, else in the format
    // given (PCX and TGA have no signature). The bytes are kept whether or not
    // they decode; false with LastError() when they do not, and the bitmap is
    // then empty.
    bool Decode(std::vector<uint8_t> bytes, ImageFormat format);
    // Reads the file and decodes it, the extension giving the format; false with
    // LastError() when the file cannot be read (nothing is kept then) or decoded.
    bool LoadFile(const std::filesystem::path& file);
    void Clear();

    bool IsValid() const { return m_bitmap.has_value(); }
    int32_t Width() const { return m_bitmap ? m_bitmap->Width() : 0; }
    int32_t Height() const { return m_bitmap ? m_bitmap->Height() : 0; }
    // Only while valid.
    const CRgbaBitmap& Bitmap() const { return *m_bitmap; }
    // The format the bytes were decoded in (the one given when they failed).
    ImageFormat Format() const { return m_format; }
    const std::vector<uint8_t>& EncodedBytes() const { return m_encoded; }
    std::optional<ColorRef> TransparentColor() const { return m_transparent; }
    const std::string& LastError() const { return m_error; }

    bool operator==(const CRasterImage&) const = default;

private:
    std::vector<uint8_t> m_encoded;
    ImageFormat m_format = ImageFormat::Unknown;
    std::optional<CRgbaBitmap> m_bitmap;
    std::optional<ColorRef> m_transparent;
    std::string m_error;
};
