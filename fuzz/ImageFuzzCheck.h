#pragma once
// What every image decoder must hold on arbitrary bytes: a bitmap or an error,
// never both, never more pixels than the bytes can give, and a resolution and
// palette that make sense.

#include "platform/image/ImageDecoders.h"

#include <cstdint>
#include <span>

inline void CheckDecoded(const DecodedImage& decoded, std::size_t size)
{
    if (decoded.Ok() == !decoded.error.empty())
        __builtin_trap();
    if (!decoded.Ok())
        return;
    const uint64_t pixels = uint64_t(decoded.bitmap->Width()) * uint64_t(decoded.bitmap->Height());
    if (pixels == 0 || pixels > kMaxBitmapPixels || pixels / kMaxPixelsPerInputByte > size)
        __builtin_trap();
    if (decoded.bitmap->Bytes().size() != pixels * 4)
        __builtin_trap();
    // A resolution is a plain number, a palette at most 256 entries.
    if (!(decoded.dpi >= 0.0 && decoded.dpi < 1e12) || decoded.palette.size() > 256)
        __builtin_trap();
}
