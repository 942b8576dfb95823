#pragma once
// Previews of styles and symbols drawn through the render device on an image:
// a scratch collection holding a few entities in the style, fitted into the
// picture on white.

#include <QImage>

#include <string>

class CHatchStyle;
class CLinePattern;
class CSymbol;
class CTextStyle;

// The sample text in the style at (10, 10), height 10, with a point marking the insertion.
QImage DrawTextStylePreview(const CTextStyle& style, const std::string& sample, int width, int height);
// A circle, a closed outline with round corners and a line, stroked with the pattern.
QImage DrawLinePatternPreview(const CLinePattern& pattern, double patternScale, int width, int height);
// A horizontal line across the picture, one unit a pixel (list rows).
QImage DrawLinePatternSample(const CLinePattern& pattern, int width, int height);
// A rectangle with a rectangular island, hatched with the style, one unit a pixel.
QImage DrawHatchStylePreview(const CHatchStyle& style, int width, int height);
// The symbol centred with a margin of 4 pixels.
QImage DrawSymbolPreview(const CSymbol* symbol, int width, int height);
