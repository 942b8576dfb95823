#pragma once
// The image file formats the image layer reads, chosen by a file name's
// extension or recognised by the signature at the start of the bytes.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

// The values are the image kit's format codes.
enum class ImageFormat { Unknown = 0, Bmp = 1, Gif = 2, Jpeg = 3, Png = 4, Tiff = 6, Tga = 7, Pcx = 8 };

// By extension, in any letter case: ".bmp", ".gif", ".jpg", ".png", ".tif",
// ".tga", ".pcx"; Unknown for any other.
ImageFormat ImageFormatFromExtension(const std::filesystem::path& fileName);

// By the signature of the bytes: BMP, GIF, JPEG, PNG and TIFF have one; PCX and
// TGA do not and give Unknown.
ImageFormat SniffImageFormat(std::span<const uint8_t> bytes);

std::string_view ImageFormatName(ImageFormat format);
