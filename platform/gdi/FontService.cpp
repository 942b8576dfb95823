/*
 * Measures text by scaling a face's font-unit numbers to the pixel height asked for. Queries go
 * through State::Find, which opens a face on first request and keeps it; the remembered character
 * advances are in font units, so one open face serves all heights. GetTextExtent combines
 * GetTextWidth and GetMetrics. Queries change the cache without taking a lock, so calls from
 * several threads need one outside.
 */
#include "platform/gdi/FontService.h"

#include "platform/base/Encoding.h"
#include "platform/gdi/FreeTypeFaces.h"

#include FT_ADVANCES_H

#include <cmath>
#include <map>
#include <string>
#include <unordered_map>

namespace {

struct OpenFace {
    FT_Face face = nullptr;
    // Advances in font units by character, filled as characters are met.
    std::unordered_map<char32_t, FT_Fixed> advances;
};

}  // namespace

struct CFreeTypeFontService::State {
    explicit State(bool systemFonts) : faces(systemFonts) {}
    // Faces must be released before the library they came from. This body runs before the member
    // faces is destroyed, which shuts FreeType down.
    ~State()
    {
        for (auto& [key, open] : cache)
            if (open.face != nullptr)
                FT_Done_Face(open.face);
    }

    // Null when no face matches (remembered too, so a missing face costs one search).
    OpenFace* Find(const LogFont& font)
    {
        // Faces are opened once per face name, weight and italic flag.
        const FreeTypeFaceKey key = FaceKeyOf(font);
        auto it = cache.find(key);
        if (it == cache.end())
            it = cache.emplace(key, OpenFace{faces.OpenFace(font), {}}).first;
        // Map nodes do not move, so the pointer survives later insertions, until AddFontFile
        // clears the cache.
        return it->second.face != nullptr ? &it->second : nullptr;
    }

    CFreeTypeFaces faces;
    std::map<FreeTypeFaceKey, OpenFace> cache;
};

CFreeTypeFontService::CFreeTypeFontService(bool systemFonts) : m_state(std::make_unique<State>(systemFonts)) {}

// Defined here because unique_ptr needs the complete State to delete it.
CFreeTypeFontService::~CFreeTypeFontService() = default;

bool CFreeTypeFontService::AddFontFile(const std::filesystem::path& file)
{
    // A face looked for before may match the new file better.
    for (auto& [key, open] : m_state->cache)
        if (open.face != nullptr)
            FT_Done_Face(open.face);
    m_state->cache.clear();
    return m_state->faces.AddFontFile(file);
}

bool CFreeTypeFontService::IsValid() const
{
    return m_state->faces.IsValid();
}

std::optional<DeviceTextMetrics> CFreeTypeFontService::GetMetrics(const LogFont& font)
{
    const OpenFace* open = m_state->Find(font);
    if (open == nullptr)
        return std::nullopt;
    // Pixels per font unit: with lfHeight -20 and 2048 units per em, an ascent of 1854 units
    // becomes 18.1 and rounds to 18.
    const double scale = EmPixels(open->face, font.lfHeight) / open->face->units_per_EM;
    const FaceVerticalUnits v = FaceVertical(open->face);
    return DeviceTextMetrics{static_cast<int32_t>(std::lround(v.ascent * scale)),
                             static_cast<int32_t>(std::lround(v.descent * scale))};
}

std::optional<double> CFreeTypeFontService::GetTextWidth(const LogFont& font, std::string_view utf8)
{
    OpenFace* open = m_state->Find(font);
    if (open == nullptr)
        return std::nullopt;
    double units = 0.0;
    for (char32_t c : Utf8CodePoints(utf8)) {
        auto it = open->advances.find(c);
        if (it == open->advances.end()) {
            // An unmapped character gets index 0, the missing-glyph box. A failed call is stored
            // as advance 0, so the character adds no width and is not tried again.
            FT_Fixed advance = 0;
            const FT_UInt index = FT_Get_Char_Index(open->face, c);
            if (FT_Get_Advance(open->face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, &advance) != 0)
                advance = 0;
            it = open->advances.emplace(c, advance).first;
        }
        units += static_cast<double>(it->second);
    }
    return units * EmPixels(open->face, font.lfHeight) / open->face->units_per_EM;
}

std::optional<DeviceSize> CFreeTypeFontService::GetTextExtent(const LogFont& font, std::string_view utf8)
{
    const std::optional<double> width = GetTextWidth(font, utf8);
    const std::optional<DeviceTextMetrics> metrics = GetMetrics(font);
    if (!width || !metrics)
        return std::nullopt;
    return DeviceSize{static_cast<int32_t>(std::lround(*width)), metrics->Height()};
}
