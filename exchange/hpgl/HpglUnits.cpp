/*
 * Scales millimetres to whole plotter units in two roundings that share one clamp, and maps a
 * colour to a pen number.
 */
#include "exchange/hpgl/HpglUnits.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// The negated comparisons also catch NaN, which ends at the minimum, so the cast only sees values
// that fit.
int32_t ClampToPlotterRange(double units)
{
    // Outside the range of a plotter coordinate the value is held at its end.
    if (!(units > std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (!(units < std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(units);
}

}  // namespace

int32_t MmToPlotterUnits(double mm)
{
    // Negative values shift upward: -1 mm gives -39.5, truncated to -39, while the nearest
    // rounding gives -40.
    return ClampToPlotterRange(std::trunc(mm * 40.0 + 0.5));
}

int32_t MmToNearestPlotterUnits(double mm)
{
    return ClampToPlotterRange(std::round(mm * 40.0));
}

int HpglPenFromColor(HpglRgb color)
{
    for (std::size_t i = 0; i < HpglPenColors.size(); ++i) {
        const HpglRgb& c = HpglPenColors[i];
        if (c.r == color.r && c.g == color.g && c.b == color.b)
            return static_cast<int>(i) + 1;
    }
    // Hue plays no part here: (0, 0, 200) sums to 200, 55 away from both pen 2 and pen 5, so pen 2
    // wins.
    const int sum = color.r + color.g + color.b;
    int best = 1;
    int best_distance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < HpglPenColors.size(); ++i) {
        const HpglRgb& c = HpglPenColors[i];
        const int distance = std::abs(sum - (c.r + c.g + c.b));
        if (distance < best_distance) {
            best_distance = distance;
            best = static_cast<int>(i) + 1;
        }
    }
    return best;
}
