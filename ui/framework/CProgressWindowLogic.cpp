/*
 * Works out whole percentages from a position or a count of work done, and their text.
 */
#include "ui/framework/CProgressWindowLogic.h"

#include <cstdint>

int ProgressWindowPercent(int pos, int low, int high)
{
    // Whatever a caller sets, the percentage never divides by an empty range.
    if (high == low)
        return 0;
    // Widened to 64 bits first, as int could overflow in the subtraction or the product. A pos
    // below low stays negative: -30 of 0..100 gives -30.
    const int64_t percent = (static_cast<int64_t>(pos) - low) * 100 / (static_cast<int64_t>(high) - low);
    if (percent == 100)
        return 100;
    return static_cast<int>(percent % 100);
}

std::string ProgressPercentText(int percent)
{
    return std::to_string(percent) + '%';
}

int WorkingDialogPercent(long long done, long long total)
{
    if (total <= 0)
        return 0;
    const double percent = static_cast<double>(done) * 100.0 / static_cast<double>(total);
    if (percent <= 0.0)
        return 0;
    if (percent >= 100.0)
        return 100;
    return static_cast<int>(percent);
}
