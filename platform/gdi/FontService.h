#pragma once
// Measuring texts without a window: the extent of a text and the ascent and
// descent of a face at a pixel height and weight. Texts are UTF-8 and measured
// character by character (not byte by byte).

#include "platform/gdi/RenderDevice.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

class IFontService {
public:
    virtual ~IFontService() = default;
    // Ascent and descent of the face of the description (face name, height as in
    // LogFont, weight, italic), in pixels; empty when no font can be made.
    virtual std::optional<DeviceTextMetrics> GetMetrics(const LogFont& font) = 0;
    // Width of the text (the characters' advances, no kerning) and the font's
    // height (ascent plus descent), in pixels; empty when no font can be made.
    virtual std::optional<DeviceSize> GetTextExtent(const LogFont& font, std::string_view utf8) = 0;
};

// The service on FreeType, faces found by fontconfig. Ascent and descent are the
// face's Windows metrics; a character the face lacks takes the advance of its
// missing-glyph box.
class CFreeTypeFontService : public IFontService {
public:
    // With systemFonts the fonts of the system are offered; without, only those
    // added with AddFontFile (every face name then finds one of them).
    explicit CFreeTypeFontService(bool systemFonts = true);
    ~CFreeTypeFontService() override;

    CFreeTypeFontService(const CFreeTypeFontService&) = delete;
    CFreeTypeFontService& operator=(const CFreeTypeFontService&) = delete;

    // False when the file is not a font.
    bool AddFontFile(const std::filesystem::path& file);
    bool IsValid() const;

    std::optional<DeviceTextMetrics> GetMetrics(const LogFont& font) override;
    std::optional<DeviceSize> GetTextExtent(const LogFont& font, std::string_view utf8) override;

    // The same in fractional pixels, before rounding.
    std::optional<double> GetTextWidth(const LogFont& font, std::string_view utf8);

private:
    struct State;
    std::unique_ptr<State> m_state;
};
