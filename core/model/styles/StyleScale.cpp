/*
 * Holds one process-wide scale, raises values that are too small to the minimum and ignores NaN
 * and infinity.
 */
#include "core/model/styles/StyleScale.h"

#include <cmath>

namespace {
double g_drawingScale = 1.0;
}  // namespace

double GetGlobalDrawingScale()
{
    return g_drawingScale;
}

void SetGlobalDrawingScale(double scale)
{
    if (std::isfinite(scale))
        g_drawingScale = scale < kMinDrawingScale ? kMinDrawingScale : scale;
}
