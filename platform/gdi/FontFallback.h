#pragma once
// The installed family that draws a text whose style names a font: drawings
// name TrueType files ("arial.ttf") and shape fonts ("txt", "simplex.shx")
// that are seldom installed here. A missing TrueType font maps to its metric
// twin, a shape font to a plain sans, and a text with characters the family
// lacks (CJK) to an installed family that has them, never to nothing.

#include <string>
#include <string_view>

// What fonts are installed; the fallback asks only these two questions.
class IFontCatalogue {
public:
    virtual ~IFontCatalogue() = default;
    // True when a family of exactly this name (letter case aside) is installed.
    virtual bool HasFamily(std::string_view family) const = 0;
    // True when the installed family has a glyph for the character.
    virtual bool Covers(std::string_view family, char32_t character) const = 0;
};

// The family to ask for: the style's font when installed (with a ".ttf",
// ".ttc" or ".otf" file extension taken off), else its twin or the plain face
// of its kind; when the text (UTF-8) has characters that family lacks, the
// first installed family that has them all. When nothing fits, the name as
// the style gives it without its extension.
std::string ResolveFontFamily(std::string_view styleFont, std::string_view text, const IFontCatalogue& fonts);

// The catalogue of the system's fonts (fontconfig); answers are remembered.
const IFontCatalogue& SystemFontCatalogue();
// ResolveFontFamily on the system's fonts, remembered per style font and
// the text's need of a wider face.
std::string ResolveInstalledFamily(std::string_view styleFont, std::string_view text = {});
