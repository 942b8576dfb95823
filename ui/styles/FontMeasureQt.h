#pragma once
// The font size factors' measuring on a QImage: "Pp" drawn without antialiasing.

#include "core/settings/CFontSizeFactors.h"

FontRenderHook MakeQtFontRenderHook();
// Puts the Qt measuring into the program-wide table.
void InstallQtFontMeasure();
