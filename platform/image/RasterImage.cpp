/*
 * Fills the picture from a file or from bytes in memory; both ways end in Decode, which starts
 * from a cleared object and leaves either a bitmap or an error text.
 */
#include "platform/image/RasterImage.h"

#include "platform/base/FileIO.h"

bool CRasterImage::Decode(std::vector<uint8_t> bytes, ImageFormat format)
{
    // The bytes were passed by value, so clearing does not lose them even when they came from
    // EncodedBytes().
    Clear();
    m_encoded = std::move(bytes);
    const ImageFormat sniffed = SniffImageFormat(m_encoded);
    m_format = sniffed != ImageFormat::Unknown ? sniffed : format;
    DecodedImage decoded = DecodeImage(m_encoded, m_format);
    if (!decoded.Ok()) {
        m_error = decoded.error;
        return false;
    }
    m_bitmap = std::move(decoded.bitmap);
    m_transparent = decoded.transparentColor;
    return true;
}

bool CRasterImage::LoadFile(const std::filesystem::path& file)
{
    Clear();
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(file, bytes, &error, kMaxFileBytes)) {
        m_error = error.empty() ? "the file " + file.string() + " cannot be read" : error;
        return false;
    }
    return Decode(std::move(bytes), ImageFormatFromExtension(file));
}

void CRasterImage::Clear()
{
    *this = CRasterImage{};
}
