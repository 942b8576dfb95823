// Units and pens shared by the HPGL writer, the reader and the cutting
// path's own HPGL output: 40 plotter units to the millimetre, and the seven
// pen colours every HPGL file of this system stands for.
#pragma once

#include <array>
#include <cstdint>

// Millimetres to whole plotter units: v x 40 + 0.5, truncated toward zero.
int32_t MmToPlotterUnits(double mm);
// Millimetres to the nearest plotter unit, halves away from zero: negative
// coordinates are off by at most half a unit too, as plot files need to read back.
int32_t MmToNearestPlotterUnits(double mm);

struct HpglRgb {
    uint8_t r, g, b;
};
// Pen n (1 to 7) has colour HpglPenColors[n - 1].
constexpr std::array<HpglRgb, 7> HpglPenColors = {
    HpglRgb{0, 0, 0},   HpglRgb{255, 0, 0},   HpglRgb{0, 128, 0},   HpglRgb{255, 255, 0},
    HpglRgb{0, 0, 255}, HpglRgb{128, 0, 128}, HpglRgb{0, 255, 255},
};

// The pen of a colour: the first pen of that very colour, else the pen whose
// channel sum is nearest, the lowest pen winning ties.
int HpglPenFromColor(HpglRgb color);
