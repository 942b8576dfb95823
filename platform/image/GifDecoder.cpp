// GIF through giflib, read record by record so that each size is checked
// before its pixels are allocated. The first image is placed on the logical
// screen; pixels it leaves uncovered take the background colour, or are
// transparent when the image has a transparent index.

#include "platform/image/ImageDecoders.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Source and read position handed to giflib as its user data. ReadInput keeps pos at or below
// bytes.size(), so the subtraction for the bytes left cannot wrap, and DecodeGif reads pos later
// to learn how much input remains. The span does not own its bytes; they must outlive the
// decoding.
struct MemoryInput {
    std::span<const uint8_t> bytes;
    std::size_t pos = 0;
};

// Read callback for DGifOpen. It hands out at most what is left: with 3 bytes left and 10 asked
// for, it copies 3 and returns 3. giflib takes a count below the one it asked for as a failed
// read, so truncated input surfaces as GIF_ERROR in DecodeGif.
int ReadInput(GifFileType* gif, GifByteType* buffer, int size)
{
    auto* in = static_cast<MemoryInput*>(gif->UserData);
    if (size <= 0)
        return 0;
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), in->bytes.size() - in->pos);
    // An empty span may have no address at all, and copying from none is undefined even for no bytes.
    if (n == 0)
        return 0;
    std::memcpy(buffer, in->bytes.data() + in->pos, n);
    in->pos += n;
    return static_cast<int>(n);
}

// GifErrorString returns null for a code it does not know, and appending a null pointer to a
// std::string is undefined, hence the fallback text.
std::string GifError(int code)
{
    const char* text = GifErrorString(code);
    return std::string("GIF: ") + (text != nullptr ? text : "the file cannot be read");
}

// Closes the giflib handle on every return path of DecodeGif. The colour maps belong to that
// handle, so nothing that outlives the function may point into them; palette and pixels are copied
// out first.
struct GifCloser {
    GifFileType* gif;
    ~GifCloser()
    {
        int error = 0;
        if (gif != nullptr)
            DGifCloseFile(gif, &error);
    }
};

}  // namespace

// Works in three stages: walk the records up to the first image descriptor, check the sizes and
// allocate, then decode line by line. A failure in any stage returns only an error text, so a
// half-decoded picture is not handed out.
DecodedImage DecodeGif(std::span<const uint8_t> bytes)
{
    if (bytes.empty())
        return DecodedImage::Failure("GIF: the file is empty");
    MemoryInput input{bytes, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&input, ReadInput, &error);
    if (gif == nullptr)
        return DecodedImage::Failure(GifError(error));
    // Declared after input, so it is destroyed first and the handle closes while the MemoryInput
    // it points to still exists.
    GifCloser closer{gif};

    // NO_TRANSPARENT_COLOR is -1, which no pixel index equals, so without a control block each
    // pixel stays opaque.
    int transparentIndex = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            return DecodedImage::Failure(GifError(gif->Error));
        if (type == TERMINATE_RECORD_TYPE)
            return DecodedImage::Failure("GIF: the file holds no image");
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
                return DecodedImage::Failure(GifError(gif->Error));
            // The first byte of an extension block is the length of its data, which starts at
            // block + 1; a graphics control block needs 4 bytes. If several precede the image, the
            // last one that parses decides the transparent index.
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
                GraphicsControlBlock control;
                if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                    transparentIndex = control.TransparentColor;
            }
            // An extension is a chain of sub-blocks that ends with a null block. The chain has to
            // be read to its end even when its content is not used, or the next DGifGetRecordType
            // would start in the middle of it.
            while (block != nullptr)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                    return DecodedImage::Failure(GifError(gif->Error));
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR)
            return DecodedImage::Failure(GifError(gif->Error));
        break;
    }

    const GifImageDesc& desc = gif->Image;
    // The image's own colour table takes precedence over the one shared by the whole file. The
    // checks below let the colour lambda use map without testing it again.
    const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    if (map == nullptr || map->Colors == nullptr || map->ColorCount <= 0)
        return DecodedImage::Failure("GIF: the image has no colour table");
    if (desc.Width <= 0 || desc.Height <= 0 || desc.Left < 0 || desc.Top < 0)
        return DecodedImage::Failure("GIF: the image has no pixels");
    // A screen of 0 x 0 takes the image's own extent.
    const int screenWidth = gif->SWidth > 0 ? gif->SWidth : desc.Left + desc.Width;
    const int screenHeight = gif->SHeight > 0 ? gif->SHeight : desc.Top + desc.Height;
    // Taken after the descriptor was read, so it counts only the bytes that can still carry pixel
    // data.
    const std::size_t left = bytes.size() - input.pos;
    if (std::string e =
            CheckPixelBudget("GIF", static_cast<uint64_t>(desc.Width), static_cast<uint64_t>(desc.Height), left);
        !e.empty())
        return DecodedImage::Failure(e);
    // The screen size is stated apart from the image size, so a tiny image may sit on a huge
    // screen. The bitmap has the screen's size and needs its own check before Create.
    if (std::string e = CheckPixelBudget("GIF", static_cast<uint64_t>(screenWidth), static_cast<uint64_t>(screenHeight),
                                         bytes.size());
        !e.empty())
        return DecodedImage::Failure(e);

    // Turns a palette index into a pixel. Indexes come from the file and may exceed the table:
    // with 4 colours, index 7 gives opaque black rather than a read past Colors.
    const auto colour = [&](int index) {
        if (index < 0 || index >= map->ColorCount)
            return RgbaPixel{0, 0, 0, 255};
        const GifColorType& c = map->Colors[index];
        return RgbaPixel{c.Red, c.Green, c.Blue, static_cast<uint8_t>(index == transparentIndex ? 0 : 255)};
    };
    std::optional<CRgbaBitmap> bitmap = CRgbaBitmap::Create(screenWidth, screenHeight);
    if (!bitmap)
        return DecodedImage::Failure("GIF: no memory for the pixels");
    const RgbaPixel background = transparentIndex != NO_TRANSPARENT_COLOR ? colour(transparentIndex)
                                 : gif->SColorMap != nullptr              ? colour(gif->SBackGroundColor)
                                                                          : RgbaPixel{0, 0, 0, 255};
    for (int y = 0; y < screenHeight; ++y)
        for (int x = 0; x < screenWidth; ++x)
            bitmap->Set(x, y, background);

    // Sized by the image and not by the screen, because DGifGetLine writes desc.Width indexes even
    // when part of the row falls outside the screen.
    std::vector<GifPixelType> line(static_cast<std::size_t>(desc.Width));
    // Copies the decoded line to its place and cuts off what lies beyond the right or bottom edge.
    // With Left 6, Width 8 and a screen 10 wide, only x 0 to 3 are stored.
    const auto putLine = [&](int row) {
        const int y = desc.Top + row;
        if (y >= screenHeight)
            return;
        for (int x = 0; x < desc.Width && desc.Left + x < screenWidth; ++x)
            bitmap->Set(desc.Left + x, y, colour(line[static_cast<std::size_t>(x)]));
    };
    // Interlaced rows arrive in four passes. For a height of 10 the order is 0, 8, then 4, then 2,
    // 6, then 1, 3, 5, 7, 9, so each row comes exactly once. Rows below the screen are still read,
    // since the compressed stream can only be decoded in sequence.
    if (desc.Interlace) {
        static constexpr int kStart[4] = {0, 4, 2, 1};
        static constexpr int kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int row = kStart[pass]; row < desc.Height; row += kStep[pass]) {
                if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR)
                    return DecodedImage::Failure(GifError(gif->Error));
                putLine(row);
            }
    } else {
        for (int row = 0; row < desc.Height; ++row) {
            if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR)
                return DecodedImage::Failure(GifError(gif->Error));
            putLine(row);
        }
    }
    DecodedImage out;
    out.bitmap = std::move(bitmap);
    // The format states no resolution.
    for (int i = 0; i < map->ColorCount && i < 256; ++i)
        out.palette.push_back(PackRgb(colour(i)));
    // The transparent entry keeps its RGB in the palette and in the pixels; only alpha marks it
    // there. Its colour is reported separately for callers that work without alpha.
    if (transparentIndex != NO_TRANSPARENT_COLOR) {
        const RgbaPixel key = colour(transparentIndex);
        out.transparentColor = DeviceRgb(key.r, key.g, key.b);
    }
    return out;
}
