#pragma once
// Palette images held as one colour-table index per pixel: the index of every
// pixel found from its colour, two indexes swapped, and the table reduced to
// two colours (black and white, one bit per pixel).

#include "platform/gdi/RgbaBitmap.h"

#include <cstdint>
#include <vector>

struct PaletteImage {
    std::vector<uint32_t> palette;  // 0x00RRGGBB, at most 256 entries
    std::vector<uint8_t> indexes;   // one per pixel, rows top-down
};

// The index of every pixel of the bitmap in the palette (the first entry of
// a colour that appears twice); empty when a pixel's colour is not in it or
// the palette is empty or longer than 256 entries.
std::vector<uint8_t> PaletteIndexes(const CRgbaBitmap& bitmap, const std::vector<uint32_t>& palette);

// Swaps entries a and b of the palette and the two indexes in every pixel,
// so that the picture looks the same; false (nothing changed) when a or b is
// not an entry.
bool SwapPaletteIndexes(PaletteImage& image, uint8_t a, uint8_t b);

// Two entries, black then white: each pixel whose entry has a mean of its
// colour bytes of 128 or more becomes white (index 1), the others black.
// Nothing changes for an empty palette.
void ReducePaletteToTwoColours(PaletteImage& image);
