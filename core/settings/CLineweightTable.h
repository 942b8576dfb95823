#pragma once
// The line-weight table a drawing owns: the lineweight codes offered to the user, the
// default weight, a weight per palette colour, the display unit and how weights apply.
//
// Codes: 0 and above hundredths of a millimetre; -1 by layer, -2 by block, -3 default,
// -4 by line type, -5 by colour; -6 the "manager" combo item, -10 no choice.

#include "platform/base/MemFile.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

enum LineweightCode : int {
    kLwByLayer = -1,
    kLwByBlock = -2,
    kLwDefault = -3,
    kLwByLinetype = -4,
    kLwByColor = -5,
    kLwManager = -6,
    kLwNone = -10,
};

struct LineweightComboItem {
    std::string text;
    int code;
};

class CLineweightTable {
public:
    static constexpr int kSpecialCodes = 5;
    static constexpr const char* kVersion = "v1.00";

    CLineweightTable();
    CLineweightTable(const CLineweightTable&) = delete;
    CLineweightTable& operator=(const CLineweightTable&) = delete;

    int GetColorLineweight(int colorIndex) const;
    void SetColorLineweight(int colorIndex, int code);
    int GetCount() const { return static_cast<int>(m_codes.size()); }
    int GetCode(int position) const;
    std::string GetCodeName(int position) const;
    int FindCode(int code) const;

    // Unit -1: the table's own unit. Lengths in millimetres (0) or inches (1).
    double CodeToLength(int code, int unit = -1) const;
    // "0.25 mm" or "0.010''".
    std::string FormatCode(int code, int unit = -1) const;
    int LengthToCode(double length, int unit = -1) const;
    void BuildCodeNames();

    // False when the code is listed already.
    bool InsertCode(int code);
    bool RemoveAt(int position);

    // 1, or 0 without a file, for a newer version (reported) or a damaged block (a count
    // beyond the bytes there, a short read); the table is then unchanged.
    int ReadTable(CMemFile* file);
    int WriteTable(CMemFile* file) const;
    // ".lwe" files: the block alone. False (reported, table unchanged) on failure.
    bool LoadLineweightsFile(const std::filesystem::path& path);
    bool SaveLineweightsFile(const std::filesystem::path& path) const;

    // The manager's snapshot for Cancel.
    void TakeSnapshot();
    void RestoreSnapshot();

    // Combo items (two blanks before the name).
    std::vector<LineweightComboItem> GetLineweightComboItems(bool numericOnly) const;
    std::vector<LineweightComboItem> GetLineweightComboBasicItems() const;
    std::vector<LineweightComboItem> GetBoundaryLineweightComboItems() const;

    int32_t m_unit = 0;  // 0 millimetres, 1 inches
    int16_t m_defaultCode = 25;
    int16_t m_chosenCode = kLwNone;
    int32_t m_showSpecial = 1;
    int32_t m_applyToScreen = 1;
    int32_t m_applyByColorWhenPrinting = 0;

private:
    std::string SpecialName(int code) const;

    std::vector<int32_t> m_codes;
    std::vector<std::string> m_names;
    std::array<int16_t, 256> m_colorCodes{};
    CMemFile m_snapshot{1024};
};

// Names of the special codes.
extern const std::string g_textLwDefault;
extern const std::string g_textLwByLinetype;
extern const std::string g_textLwByColor;
extern const std::string g_textLwManager;
