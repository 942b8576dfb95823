#pragma once
// The picture the AutoTrace dialogs show behind the traced elements: the
// source raster as it is, the preprocessed pixel map, or the map without the
// pixels already traced. It becomes the result drawing's raster, so that the
// preview draws it like any background.

#include "core/geometry/CRect2D.h"

class CAutotracer;

enum class ShownImage : int { Original = 0, Preprocessed = 1, PreprocessedUntraced = 2 };

// The combo's three texts, in the order of ShownImage.
inline constexpr const char* kShownImageTexts[] = {"Show the original image", "Show the preprocessed image",
                                                   "Show the preproc. image (no traced pixels)"};

// Puts the picture into the engine's result drawing and returns the world
// rectangle the preview shows for it (the raster frame, or the preprocessed
// zone); false when there is nothing to show (no result drawing, or no
// pixel map yet for the map pictures: the raster is then left as it was).
bool ShowTraceImage(CAutotracer& engine, ShownImage which, CRect2D& previewZone);
