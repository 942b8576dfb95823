// The native glyph outline walk on arbitrary bytes: the outline service hands
// over a buffer that the walk must never read past, whatever its sizes and counts.

#include "platform/gdi/Glyph.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Glyph glyph;
    glyph.SetOutline(std::vector<uint8_t>(data, data + size));
    CGlyphPolylines sink;
    glyph.AppendContours(sink, 3, -7);
    // Each contour takes at least its 16-byte header.
    if (sink.Count() > size / 16)
        __builtin_trap();
    for (std::size_t i = 0; i < sink.Count(); ++i)
        if (sink.At(i).Vertices().empty())
            __builtin_trap();
    return 0;
}
