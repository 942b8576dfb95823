#pragma once
// The last resort of contour assembly: a group of pieces that neither joins
// nor traces into a contour is drawn into a two-colour picture, cleaned so
// that small gaps and crossings vanish, traced along its outside and pulled
// back onto the pieces. These are the run-wide choices it keeps and the pixel
// size it draws with; the steps are members of the curve collection.

#include "core/geometry/CRect2D.h"

// What the user chose for unresolved groups (the index in the dialog's list).
namespace RasterChoice {
inline constexpr int NotAsked = -1;
inline constexpr int Skip = 0;
inline constexpr int SkipAll = 1;
inline constexpr int Apply = 2;
inline constexpr int ApplyAll = 3;
}  // namespace RasterChoice

// Stays for the rest of the program run.
int& RasterContourChoice();
// 0 very low to 4 very high; also kept in the settings file.
int& RasterContourPrecision();
// Both back to their start-up values (not asked, medium).
void ResetRasterContourChoice();

inline constexpr const char* kRasterSettingsSection = "ContornoRaster";
inline constexpr const char* kRasterPrecisionKey = "TipoPixelDimModoRaster";
inline constexpr int kRasterDefaultPrecision = 2;
// Pixel size of a precision outside the list.
inline constexpr double kRasterFallbackPixel = 0.5;
// Pixels are never smaller than this.
inline constexpr double kRasterMinPixel = 0.01;
// Margin round the group, percent of its width and height.
inline constexpr double kRasterMarginPercent = 5.0;
// A picture needs at least this many pixels each way.
inline constexpr int kRasterMinPixels = 5;
// Growth of the pixel after a failed try, and the number of tries.
inline constexpr double kRasterPixelGrowth = 1.5;
inline constexpr int kRasterMaxTries = 10;
// Traced points are pulled onto the pieces from this many pixels away.
inline constexpr double kRasterSnapPixels = 5.0;

// The pixel size for a group of that box: the mean of its sides times the
// precision's factor, not below kRasterMinPixel.
double RasterPixelSize(const CRect2D& box, int precision);
