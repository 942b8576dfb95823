/*
 * Opens the FreeType faces that fontconfig picks for a font description, and converts the
 * description's height to an em size. OpenFace needs both the library and the configuration, and
 * AddFontFile puts files into that configuration for later searches. EmPixels builds on
 * FaceVertical when the height is that of the cell.
 */
#include "platform/gdi/FreeTypeFaces.h"

#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <string>

CFreeTypeFaces::CFreeTypeFaces(bool systemFonts)
{
    if (FT_Init_FreeType(&m_library) != 0)
        m_library = nullptr;
    m_config = systemFonts ? FcInitLoadConfigAndFonts() : FcConfigCreate();
}

CFreeTypeFaces::~CFreeTypeFaces()
{
    if (m_config != nullptr)
        FcConfigDestroy(m_config);
    if (m_library != nullptr)
        FT_Done_FreeType(m_library);
}

bool CFreeTypeFaces::AddFontFile(const std::filesystem::path& file)
{
    if (!IsValid())
        return false;
    const std::string name = file.string();
    return FcConfigAppFontAddFile(m_config, reinterpret_cast<const FcChar8*>(name.c_str())) == FcTrue;
}

FT_Face CFreeTypeFaces::OpenFace(const LogFont& font) const
{
    if (!IsValid())
        return nullptr;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return nullptr;
    if (!font.lfFaceName.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(font.lfFaceName.c_str()));
    // Weight 0 is taken as 400; other values are clamped to 1 to 1000 before conversion to
    // fontconfig's own scale, where 400 is 80.
    const int weight = font.lfWeight == 0 ? 400 : std::clamp(font.lfWeight, 1, 1000);
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, font.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(m_config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(m_config, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FT_Face face = nullptr;
    // file points into match, so the match is destroyed only after the face is open.
    if (ok)
        ok = FT_New_Face(m_library, reinterpret_cast<const char*>(file), index, &face) == 0;
    FcPatternDestroy(match);
    if (!ok)
        return nullptr;
    // Callers divide by units_per_EM, so a face with 0 is refused.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

FaceVerticalUnits FaceVertical(FT_Face face)
{
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0)
        return {static_cast<double>(os2->usWinAscent), static_cast<double>(os2->usWinDescent)};
    // FreeType's descender is negative below the baseline; the sign is turned to match
    // usWinDescent.
    return {static_cast<double>(face->ascender), -static_cast<double>(face->descender)};
}

double EmPixels(FT_Face face, int32_t lfHeight)
{
    if (lfHeight < 0)
        return -static_cast<double>(lfHeight);
    if (lfHeight == 0)
        return kDefaultEmPixels;
    double cell = FaceVertical(face).ascent + FaceVertical(face).descent;
    if (cell <= 0)
        cell = face->units_per_EM;
    // A cell height of 20 with 2048 units per em and 2288 units of ascent plus descent gives 20 *
    // 2048 / 2288 = 17.9 pixels.
    return lfHeight * static_cast<double>(face->units_per_EM) / cell;
}
