#pragma once
// The glyph outline service on FreeType, fonts found by fontconfig. Outlines are
// unhinted and given in the native format; cubic curves (CFF fonts) are split
// into quadratic pieces, since the native format knows only those.

#include "platform/gdi/GlyphOutlineService.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <vector>

struct FontPointD {
    double x = 0.0;
    double y = 0.0;
};

// Quadratic pieces close to the cubic p0 c1 c2 p3: pieces of (control, end)
// pairs, kCubicPieces of them.
inline constexpr int kCubicPieces = 4;
std::vector<std::pair<FontPointD, FontPointD>> CubicToQuadratics(const FontPointD& p0, const FontPointD& c1,
                                                                 const FontPointD& c2, const FontPointD& p3);

class CFreeTypeOutlineService : public IGlyphOutlineService {
public:
    // With systemFonts the fonts of the system are offered; without, only those
    // added with AddFontFile.
    explicit CFreeTypeOutlineService(bool systemFonts = true);
    ~CFreeTypeOutlineService() override;

    CFreeTypeOutlineService(const CFreeTypeOutlineService&) = delete;
    CFreeTypeOutlineService& operator=(const CFreeTypeOutlineService&) = delete;

    // False when the file is not a font.
    bool AddFontFile(const std::filesystem::path& file);
    bool IsValid() const;
    // How many times a face was looked for and opened: once per face name,
    // weight and italic flag while it stays among the recently used ones.
    std::size_t FacesOpened() const;

    bool SelectFont(const LogFont& font) override;
    void RestoreFont() override;
    int64_t GetGlyphOutline(uint32_t character, uint32_t format, GlyphMetrics& metrics, uint32_t bufferSize,
                            void* buffer, const Mat2& matrix) override;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
