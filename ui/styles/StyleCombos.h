#pragma once
// Colour and line-weight boxes: each item "  " + text, the code as item data, and a
// swatch or line sample as its icon.

#include "core/settings/CColorPalette.h"
#include "core/settings/CLineweightTable.h"

#include <QPixmap>

class QComboBox;

// A swatch of the palette colour inside a one-pixel black frame, margin pixels in from
// the edges; index 7 is split black and white along the diagonal.
QPixmap DrawColorSwatch(const CColorPalette& palette, int index, int width, int height, int margin);
// A black line across the whole width at half the height, as wide as the code shows on screen.
QPixmap DrawLineweightSample(int code, int width, int height);

void FillColorCombo(QComboBox* combo, const CColorPalette& palette, int layerColor, bool all);
void FillHatchColorCombo(QComboBox* combo, const CColorPalette& palette, bool all);
void FillColorComboFull(QComboBox* combo, const CColorPalette& palette);
// Selects the first item whose data equals code; the selection stays when none does.
void SelectComboColor(QComboBox* combo, int code);

// Samples of the weights shown for ByLayer, ByLinetype and ByColor go to those items.
void FillLineweightCombo(QComboBox* combo, const CLineweightTable& table, bool numericOnly, int sampleWidth,
                         int sampleHeight, int byLayerWeight, int byLinetypeWeight, int byColorWeight);
