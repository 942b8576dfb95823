#pragma once
// Previews of styles and symbols drawn through the render device on an image:
// a scratch collection holding a few entities in the style, fitted into the
// picture on white.

#include <QImage>

#include <string>

class CHatchStyle;
class CQVKCurves;
class CLinePattern;
class CSymbol;
class CTextStyle;

// The collection's entities fitted into a white picture with equal scales,
// centred, their extents grown by marginPercent on every side; an empty
// collection gives the white picture.
QImage DrawCurvesFitted(CQVKCurves& curves, int width, int height, double marginPercent);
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
// The marker the drawing window shows for a snap kind (its bit) or for a named
// glyph ("RADIAL", "POLAR", ...), black on white, from the marker catalogue
// (white while the catalogue is empty).
QImage DrawSnapKindPicture(int kindBit, int side);
QImage DrawMarkerPicture(const std::string& name, int side);
// An arrowhead kind ending a short line at the right, as dimensions draw it, black on white.
QImage DrawArrowheadPicture(int kind, int width, int height);
