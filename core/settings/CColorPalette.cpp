/*
 * Keeps a table of colours by index, builds its default contents, stores it as a raw block in
 * memory or on disk, and makes the item lists for colour combos. Colour files go through the same
 * ReadPalette and WritePalette as memory blocks. MarkUsedColors and SetUsed leave marks that the
 * short combo lists read, so they must run before those lists are made. The lists hold special
 * codes as well as indexes; ReadEditedIndex and CodeText translate between codes and text.
 */
#include "core/settings/CColorPalette.h"

#include "core/settings/COpzioni.h"
#include "core/settings/FileException.h"
#include "platform/base/FileIO.h"
#include "platform/base/MemFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>

// These texts are both shown and parsed: ReadEditedIndex compares its input with three of them
// exactly, so changing one changes what it accepts.
const std::string g_textByLayer = "ByLayer";
const std::string g_textByBlock = "ByBlock";
const std::string g_textByBoundary = "ByBoundary";
const std::string g_textNone = "None";
const std::string g_textBackgroundColor = "Background color";
const std::string g_textMoreColors = "more Colors....";

namespace {

std::array<uint32_t, CColorPalette::kSize> MakeDefaultTable()
{
    std::array<uint32_t, CColorPalette::kSize> t{};
    t[0] = MakeRGB(0, 0, 0);
    t[1] = MakeRGB(255, 0, 0);
    t[2] = MakeRGB(255, 255, 0);
    t[3] = MakeRGB(0, 255, 0);
    t[4] = MakeRGB(0, 255, 255);
    t[5] = MakeRGB(0, 0, 255);
    t[6] = MakeRGB(255, 0, 255);
    t[7] = MakeRGB(0, 0, 0);
    t[8] = MakeRGB(128, 128, 128);
    t[9] = MakeRGB(192, 192, 192);
    static constexpr int kBrightness[] = {255, 204, 153, 127, 76};
    for (int i = 10; i < 250; ++i) {
        // h picks one of 24 hues and s one of 10 shades; q holds the share of red, green and blue
        // in quarters, with one channel at 4 and another at 0 for each hue.
        const int h = (i - 10) / 10, s = (i - 10) % 10;
        int q[3];
        if (h < 4) {
            q[0] = 4, q[1] = h, q[2] = 0;
        } else if (h < 8) {
            q[0] = 8 - h, q[1] = 4, q[2] = 0;
        } else if (h < 12) {
            q[0] = 0, q[1] = 4, q[2] = h - 8;
        } else if (h < 16) {
            q[0] = 0, q[1] = 16 - h, q[2] = 4;
        } else if (h < 20) {
            q[0] = h - 16, q[1] = 0, q[2] = 4;
        } else {
            q[0] = 4, q[1] = 0, q[2] = 24 - h;
        }
        const int v = kBrightness[s / 2];
        int c[3];
        // Even shades are pure, odd ones are mixed halfway with a grey of brightness v, and the
        // divisions truncate. Index 30 has h = 2, s = 0, q = {4, 2, 0} and v = 255, giving 255,
        // 127, 0; index 31 gives 255, 191, 127.
        for (int k = 0; k < 3; ++k)
            c[k] = (s % 2 == 0) ? v * q[k] / 4 : v * (4 + q[k]) / 8;
        t[i] = MakeRGB(c[0], c[1], c[2]);
    }
    // The one entry the stored table has always had off the rule.
    t[101] = MakeRGB(127, 255, 129);
    static constexpr int kGreys[] = {51, 91, 132, 173, 214, 255};
    for (int k = 0; k < 6; ++k)
        t[250 + k] = MakeRGB(kGreys[k], kGreys[k], kGreys[k]);
    return t;
}

uint32_t OptionsBackground(int selector)
{
    return selector == 0 ? GetOptions().CadBGColor : GetOptions().CamBGColor;
}

}  // namespace

const std::array<uint32_t, CColorPalette::kSize>& CColorPalette::GetDefaultTable()
{
    static const auto table = MakeDefaultTable();
    return table;
}

CColorPalette::CColorPalette()
{
    ResetToDefault();
}

void CColorPalette::ResetToDefault()
{
    m_palette = GetDefaultTable();
    m_backgroundColor = OptionsBackground(m_backgroundSelector);
}

uint32_t CColorPalette::GetPaletteColor(int index) const
{
    return (index >= 0 && index < kSize) ? m_palette[index] : 0;
}

void CColorPalette::SetPaletteColor(int index, uint32_t color)
{
    if (index >= 0 && index < kSize)
        m_palette[index] = color;
}

void CColorPalette::SetWhiteBlackEntries(bool white)
{
    const uint32_t c = white ? MakeRGB(255, 255, 255) : 0;
    m_palette[0] = c;
    m_palette[7] = c;
}

// Distance is the sum of the three channel differences, from 0 to 765. The strict comparison keeps
// the lowest index on a tie: with the default table black gives 0, though entry 7 is black too.
int CColorPalette::FindNearestColor(uint32_t color) const
{
    int best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < kSize; ++i) {
        const uint32_t p = m_palette[i];
        const int d = std::abs(GetRValue(p) - GetRValue(color)) + std::abs(GetGValue(p) - GetGValue(color)) +
                      std::abs(GetBValue(p) - GetBValue(color));
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

bool CColorPalette::ContainsColor(uint32_t color) const
{
    for (uint32_t p : m_palette)
        if (p == color)
            return true;
    return false;
}

std::string CColorPalette::GetColorName(int index)
{
    static const char* const kNames[] = {"Black", "Red",    "Yellow",      "Green", "Cyan",
                                         "Blue",  "Purple", "White/Black", "Grey",  "Light Grey"};
    if (index >= 0 && index <= 9)
        return kNames[index];
    return "Color " + std::to_string(index);
}

void CColorPalette::MarkUsedColors(std::span<const IColoredEntity* const> entities)
{
    // Both sets of marks are wiped first, so anything set through SetUsed before this call is lost
    // and has to be set again.
    m_usedByEntities.fill(0);
    m_usedByFills.fill(0);
    for (const IColoredEntity* e : entities) {
        if (!e)
            continue;
        const int c = e->GetColor();
        if (c >= 0 && c < kSize)
            m_usedByEntities[c] = 1;
        if (e->GetKind() == kRegionKind) {
            const int f = e->GetFillColor();
            if (f >= 0 && f < kSize)
                m_usedByFills[f] = 1;
        }
    }
}

void CColorPalette::SetUsed(int index, bool fills)
{
    if (index < 0 || index >= kSize)
        return;
    (fills ? m_usedByFills : m_usedByEntities)[index] = 1;
}

int CColorPalette::ReadPalette(CMemFile* file)
{
    if (!file)
        return 0;
    uint8_t bytes[kBlockBytes];
    const std::size_t n = file->Read(bytes, sizeof bytes);
    // Only entries read in full are replaced: after 10 bytes, entries 0 and 1 change, the last 2
    // bytes are ignored and the rest of the palette stays as it was.
    for (std::size_t i = 0; i + 4 <= n; i += 4)
        m_palette[i / 4] = static_cast<uint32_t>(bytes[i]) | (static_cast<uint32_t>(bytes[i + 1]) << 8) |
                           (static_cast<uint32_t>(bytes[i + 2]) << 16) | (static_cast<uint32_t>(bytes[i + 3]) << 24);
    return 1;
}

int CColorPalette::WritePalette(CMemFile* file) const
{
    if (!file)
        return 0;
    for (uint32_t c : m_palette)
        file->WriteUInt32(c);
    return 1;
}

bool CColorPalette::LoadColorsFile(const std::filesystem::path& path)
{
    std::vector<uint8_t> bytes;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ReportFileException(path.string(), FileErrorCauseFromErrno(errno));
        return false;
    }
    bytes.resize(kBlockBytes);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(kBlockBytes));
    // Cut to what was really read; otherwise the zero bytes after a short file would turn the
    // remaining entries black.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    CMemFile f(std::move(bytes), 0);
    ReadPalette(&f);
    return true;
}

bool CColorPalette::SaveColorsFile(const std::filesystem::path& path) const
{
    CMemFile f;
    WritePalette(&f);
    std::string error;
    if (!WriteFileAtomic(path, f.Data(), f.GetLength(), &error)) {
        ReportFileException(path.string(), FileErrorCause::accessDenied);
        return false;
    }
    return true;
}

int CColorPalette::ReadEditedIndex(const std::string& text)
{
    if (text == g_textByBlock)
        return kColorByBlock;
    // ByBoundary shares the code of ByLayer, so CodeText gives it back as ByLayer.
    if (text == g_textByLayer || text == g_textByBoundary)
        return kColorByLayer;
    // Text without a number gives 0, as does a negative number, and larger ones stop at kSize - 1.
    // Overflow is covered too, since strtoll then returns the limit of long long.
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int>(std::min<long long>(std::max<long long>(v, 0), kSize - 1));
}

std::string CColorPalette::CodeText(int code)
{
    if (code == kColorByBlock)
        return g_textByBlock;
    if (code == kColorByLayer)
        return g_textByLayer;
    return std::to_string(code);
}

std::vector<ColorComboItem> CColorPalette::GetColorComboItems(int layerColor, bool all) const
{
    std::vector<ColorComboItem> items;
    items.push_back({"  " + g_textByLayer, kColorByLayer, layerColor});
    items.push_back({"  " + g_textByBlock, kColorByBlock, 7});
    // Index 0 is not offered. If only 12 and 30 are marked, the short list runs ByLayer, ByBlock,
    // 1 to 9, 12, 30 and then the entry for more colours.
    for (int i = 1; i < kSize; ++i)
        if (all || i <= 9 || m_usedByEntities[i] || m_usedByFills[i])
            items.push_back({"  " + GetColorName(i), i, i});
    if (!all)
        items.push_back({"  " + g_textMoreColors, kColorMore, -1});
    return items;
}

// Unlike in GetColorComboItems, only fill marks count here, and the boundary entry carries the
// ByLayer code.
std::vector<ColorComboItem> CColorPalette::GetHatchColorComboItems(bool all) const
{
    std::vector<ColorComboItem> items;
    items.push_back({"  " + g_textByBoundary, kColorByLayer, -1});
    for (int i = 1; i < kSize; ++i)
        if (all || i <= 9 || m_usedByFills[i])
            items.push_back({"  " + GetColorName(i), i, i});
    if (!all)
        items.push_back({"  " + g_textMoreColors, kColorMore, -1});
    return items;
}

std::vector<ColorComboItem> CColorPalette::GetColorComboFullItems() const
{
    std::vector<ColorComboItem> items;
    items.push_back({"  " + g_textNone, kColorNone, -1});
    items.push_back({"  " + g_textBackgroundColor, kColorBackground, 7});
    items.push_back({"  " + g_textByLayer, kColorByLayer, 7});
    items.push_back({"  " + g_textByBlock, kColorByBlock, 7});
    for (int i = 1; i < kSize; ++i)
        items.push_back({"  " + GetColorName(i), i, i});
    return items;
}

int FindComboItemByCode(const std::vector<ColorComboItem>& items, int code)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].code == code)
            return static_cast<int>(i);
    return -1;
}

// Matches by prefix and with case, so noted needs the two leading spaces of the item texts, and an
// empty one picks the first item. As the lists ascend by index, "  Color 12" finds Color 12 ahead
// of Color 120 when both are listed.
int SelectNotedComboItem(const std::vector<ColorComboItem>& items, const std::string& noted)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].text.compare(0, noted.size(), noted) == 0)
            return static_cast<int>(i);
    return -1;
}
