#pragma once
// The FreeType library and the fontconfig set of fonts that the glyph outline
// and font metric services share: faces found by description, and the em size
// in pixels that a description's height gives. Only those two services include
// this header.

#include "platform/gdi/GlyphOutlineService.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <tuple>

// What picks a face out of a description: its face name, weight and italic
// flag; the height only scales the face.
using FreeTypeFaceKey = std::tuple<std::string, int32_t, uint8_t>;
inline FreeTypeFaceKey FaceKeyOf(const LogFont& font)
{
    return {font.lfFaceName, font.lfWeight, static_cast<uint8_t>(font.lfItalic ? 1 : 0)};
}

// Em size of a description whose height is 0.
inline constexpr double kDefaultEmPixels = 12.0;

class CFreeTypeFaces {
public:
    // With systemFonts the fonts of the system are offered; without, only those
    // added with AddFontFile.
    explicit CFreeTypeFaces(bool systemFonts);
    ~CFreeTypeFaces();

    CFreeTypeFaces(const CFreeTypeFaces&) = delete;
    CFreeTypeFaces& operator=(const CFreeTypeFaces&) = delete;

    bool IsValid() const { return m_library != nullptr && m_config != nullptr; }
    // False when the file is not a font.
    bool AddFontFile(const std::filesystem::path& file);
    // The scalable face that best matches the face name, weight and italic flag
    // of the description, opened anew (the caller releases it with
    // FT_Done_Face); null when there is none.
    FT_Face OpenFace(const LogFont& font) const;

private:
    FT_Library m_library = nullptr;
    FcConfig* m_config = nullptr;
};

// The face's ascent and descent in font units: the Windows metrics of its OS/2
// table, or the horizontal header's when it has none.
struct FaceVerticalUnits {
    double ascent = 0.0;
    double descent = 0.0;
};
FaceVerticalUnits FaceVertical(FT_Face face);

// Pixels per em for a description's height: a negative height is the em size,
// a positive one the cell height (ascent plus descent).
double EmPixels(FT_Face face, int32_t lfHeight);
