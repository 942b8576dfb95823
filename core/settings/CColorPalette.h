#pragma once
// The 256-colour palette a drawing owns, the used-colour marks and the colour codes
// entities hold: 0-255 palette index, -1 by layer (by boundary for fill colours),
// -2 by block; in combos also -4 "more colours", -10 none, -11 background.
//
// Colour values are 32-bit RGB with red in the low byte (R + 256 G + 65536 B).

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

class CMemFile;

inline uint32_t MakeRGB(int r, int g, int b)
{
    return static_cast<uint32_t>(r & 0xFF) | (static_cast<uint32_t>(g & 0xFF) << 8) |
           (static_cast<uint32_t>(b & 0xFF) << 16);
}
inline int GetRValue(uint32_t c)
{
    return static_cast<int>(c & 0xFF);
}
inline int GetGValue(uint32_t c)
{
    return static_cast<int>((c >> 8) & 0xFF);
}
inline int GetBValue(uint32_t c)
{
    return static_cast<int>((c >> 16) & 0xFF);
}

// Colour codes beside the palette indexes.
enum ColorCode : int {
    kColorByLayer = -1,  // by boundary for region fills
    kColorByBlock = -2,
    kColorMore = -4,
    kColorNone = -10,
    kColorBackground = -11,
};

// The program-wide display texts of the special codes: every comparison and combo
// item uses these.
extern const std::string g_textByLayer;
extern const std::string g_textByBlock;
extern const std::string g_textByBoundary;
extern const std::string g_textNone;
extern const std::string g_textBackgroundColor;
extern const std::string g_textMoreColors;

// What the palette needs to know of a drawing's entities.
class IColoredEntity {
public:
    virtual ~IColoredEntity() = default;
    virtual int GetColor() const = 0;
    virtual int GetKind() const = 0;  // 12: region
    virtual int GetFillColor() const = 0;
};

// One item of a colour combo: its text (two blanks first), the code, and the palette
// index whose swatch it shows (-1 none).
struct ColorComboItem {
    std::string text;
    int code;
    int swatch;
};

class CColorPalette {
public:
    static constexpr int kSize = 256;
    static constexpr std::size_t kBlockBytes = 1024;
    static constexpr int kRegionKind = 12;

    CColorPalette();

    // The default table, and the background colour from the options store.
    void ResetToDefault();
    static const std::array<uint32_t, kSize>& GetDefaultTable();

    // 0 (black) for any code outside 0-255.
    uint32_t GetPaletteColor(int index) const;
    void SetPaletteColor(int index, uint32_t color);
    // Entries 0 and 7 white for a dark background, else black.
    void SetWhiteBlackEntries(bool white);
    int FindNearestColor(uint32_t color) const;
    bool ContainsColor(uint32_t color) const;
    static std::string GetColorName(int index);

    void MarkUsedColors(std::span<const IColoredEntity* const> entities);
    bool IsUsedByEntities(int index) const { return index >= 0 && index < kSize && m_usedByEntities[index]; }
    bool IsUsedByFills(int index) const { return index >= 0 && index < kSize && m_usedByFills[index]; }
    void SetUsed(int index, bool fills);

    // The 1024-byte block; 1, or 0 without a file. A short read changes only the
    // entries it covers.
    int ReadPalette(CMemFile* file);
    int WritePalette(CMemFile* file) const;
    // ".cco" files: the block alone. False (reported, palette unchanged) on failure.
    bool LoadColorsFile(const std::filesystem::path& path);
    bool SaveColorsFile(const std::filesystem::path& path) const;

    // Text of the index edit -> code: ByBlock -2, ByLayer or ByBoundary -1, else a
    // number clamped to 0-255 (no number: 0).
    static int ReadEditedIndex(const std::string& text);
    static std::string CodeText(int code);

    std::vector<ColorComboItem> GetColorComboItems(int layerColor, bool all) const;
    std::vector<ColorComboItem> GetHatchColorComboItems(bool all) const;
    std::vector<ColorComboItem> GetColorComboFullItems() const;

    int m_backgroundSelector = 0;  // 0 CAD view, else CAM view
    uint32_t m_backgroundColor = 0;

private:
    std::array<uint32_t, kSize> m_palette{};
    std::array<uint8_t, kSize> m_usedByEntities{};
    std::array<uint8_t, kSize> m_usedByFills{};
};

// Index of the first item whose value equals code, -1 when none.
int FindComboItemByCode(const std::vector<ColorComboItem>& items, int code);
// After a refill: the first item whose text begins with the noted text; the first item
// for an empty note; -1 when nothing matches.
int SelectNotedComboItem(const std::vector<ColorComboItem>& items, const std::string& noted);
