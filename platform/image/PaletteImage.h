#pragma once
// Palette images held as one colour-table index per pixel: the index of every
// pixel found from its colour, two indexes swapped, and the table reduced to
// two colours (black and white, one bit per pixel).

#include "platform/gdi/RgbaBitmap.h"

#include <cstdint>
#include <optional>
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
// colour bytes of threshold or more becomes white (index 1), the others black.
// Nothing changes for an empty palette.
void ReducePaletteToTwoColours(PaletteImage& image, int threshold = 128);

// The mean of all colour bytes of all pixels (0 to 255; 0 for an empty bitmap).
double MeanGreyLevel(const CRgbaBitmap& bitmap);
// A bitmap as a two-colour image, black then white: a pixel whose mean colour
// byte is threshold or more is white (index 1), the others black.
PaletteImage ThresholdToTwoColours(const CRgbaBitmap& bitmap, int threshold);
// The bitmap resampled to width x height by averaging the area of the source
// that each target pixel covers; none for an empty bitmap or target.
std::optional<CRgbaBitmap> ResampleArea(const CRgbaBitmap& bitmap, int32_t width, int32_t height);
// A true-colour image as 8 bits per pixel: a palette of 3 bits of red, 3 of
// green and 2 of blue, the rounding error carried to the neighbours.
PaletteImage ReduceToEightBits(const CRgbaBitmap& image);
