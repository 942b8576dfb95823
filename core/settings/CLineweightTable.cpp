/*
 * Holds the list of lineweight codes, the code of each palette colour and the display settings,
 * and turns them into names, lengths and combo items. A code of 0 or more is a width in hundredths
 * of a millimetre; negative codes are special choices such as by layer. m_names runs parallel to
 * m_codes, so each change of the list ends in BuildCodeNames. ReadTable and WriteTable define one
 * binary block, which serves drawings' memory files, table files on disk and the in-memory
 * snapshot alike.
 */
#include "core/settings/CLineweightTable.h"

#include "core/settings/CColorPalette.h"
#include "core/settings/FileException.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/FileIO.h"
#include "platform/base/RecordVersion.h"

#include <cmath>
#include <cstdio>

const std::string g_textLwDefault = "Default";
const std::string g_textLwByLinetype = "ByLinetype";
const std::string g_textLwByColor = "ByColor";
const std::string g_textLwManager = "Lineweight manager.....";

namespace {

// The special codes stand in front, followed by the widths in rising order.
// GetLineweightComboItems skips the special ones by position and InsertCode relies on the rising
// order.
constexpr int kInitialCodes[] = {-1, -2, -3, -4, -5,  0,   5,   10,  15,  20,  25,  30,  35,  40,  50,
                                 60, 70, 80, 90, 100, 120, 140, 160, 180, 200, 220, 240, 260, 280, 300};

// Rounding offsets of the displayed widths and of typed ones.
constexpr double kMmDisplayRound = 0.0049;
// Added before printf rounds to three decimals, so most remainders go up: code 80 is 0.031496 inch
// and shows as 0.032''. An exact value is not changed, as the offset stays below half of the last
// digit.
constexpr double kInchDisplayRound = 0.00049;
constexpr double kInputRound = 0.49;
// One inch is 25.4 mm, or 2540 hundredths of a millimetre.
constexpr double kHundredthsPerInch = 2540.0;

// Fixed part of a block after the version text and the codes.
constexpr std::size_t kTailBytes = 512 + 4 + 2 + 4 + 4;

}  // namespace

CLineweightTable::CLineweightTable() : m_codes(std::begin(kInitialCodes), std::end(kInitialCodes))
{
    // Every colour starts at 0.25 mm.
    m_colorCodes.fill(25);
    BuildCodeNames();
}

int CLineweightTable::GetColorLineweight(int colorIndex) const
{
    return (colorIndex >= 0 && colorIndex < 256) ? m_colorCodes[colorIndex] : 0;
}

void CLineweightTable::SetColorLineweight(int colorIndex, int code)
{
    // An index outside 0-255 is ignored, and the code is kept in 16 bits as in the stored block.
    if (colorIndex >= 0 && colorIndex < 256)
        m_colorCodes[colorIndex] = static_cast<int16_t>(code);
}

int CLineweightTable::GetCode(int position) const
{
    return (position >= 0 && position < GetCount()) ? m_codes[position] : 0;
}

std::string CLineweightTable::GetCodeName(int position) const
{
    return (position >= 0 && position < static_cast<int>(m_names.size())) ? m_names[position] : std::string();
}

int CLineweightTable::FindCode(int code) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_codes[i] == code)
            return i;
    return -1;
}

double CLineweightTable::CodeToLength(int code, int unit) const
{
    // A negative unit means the table's own; 1 is inches and any other value millimetres.
    if (unit < 0)
        unit = m_unit;
    return unit == 1 ? code / kHundredthsPerInch : code * 0.01;
}

std::string CLineweightTable::FormatCode(int code, int unit) const
{
    if (unit < 0)
        unit = m_unit;
    char buf[64];
    if (unit == 1)
        std::snprintf(buf, sizeof buf, "%.3lf''", code / kHundredthsPerInch + kInchDisplayRound);
    else
        std::snprintf(buf, sizeof buf, "%.2lf mm", code * 0.01 + kMmDisplayRound);
    return buf;
}

int CLineweightTable::LengthToCode(double length, int unit) const
{
    if (unit < 0)
        unit = m_unit;
    // Adding 0.49 and cutting the fraction rounds to the nearest code: 0.254 mm gives 25.89 and so
    // 25, 0.256 mm gives 26.09 and so 26.
    const double v = (unit == 1 ? length * kHundredthsPerInch : length * 100.0) + kInputRound;
    // Keeps the code within the 16 bits WriteTable stores. A NaN fails the v < 0 test and so ends
    // as 32767.
    if (!std::isfinite(v) || std::fabs(v) > 32767.0)
        return v < 0 ? -32767 : 32767;
    return static_cast<int>(std::trunc(v));
}

std::string CLineweightTable::SpecialName(int code) const
{
    switch (code) {
    case kLwByLayer: return g_textByLayer;
    case kLwByBlock: return g_textByBlock;
    case kLwDefault: return g_textLwDefault;
    case kLwByLinetype: return g_textLwByLinetype;
    case kLwByColor: return g_textLwByColor;
    default: return {};
    }
}

// The names depend on m_unit and m_defaultCode as well as on the codes, so they go stale if either
// changes without a rebuild. With default code 25 in millimetres, that entry reads "0.25 mm
// (Default)".
void CLineweightTable::BuildCodeNames()
{
    m_names.clear();
    for (int code : m_codes) {
        std::string name = code < 0 ? SpecialName(code) : FormatCode(code);
        if (code == m_defaultCode)
            name += " (" + g_textLwDefault + ")";
        m_names.push_back(name);
    }
}

bool CLineweightTable::InsertCode(int code)
{
    std::size_t i = 0;
    // For a width, the walk passes the negative codes and stops at the first larger one: 7 goes
    // between 5 and 10, while 10 meets its equal and is refused.
    while (i < m_codes.size() && !(code < m_codes[i])) {
        if (m_codes[i] == code)
            return false;
        ++i;
    }
    m_codes.insert(m_codes.begin() + static_cast<std::ptrdiff_t>(i), code);
    BuildCodeNames();
    return true;
}

bool CLineweightTable::RemoveAt(int position)
{
    if (position < 0 || position >= GetCount())
        return false;
    m_codes.erase(m_codes.begin() + position);
    BuildCodeNames();
    return true;
}

int CLineweightTable::ReadTable(CMemFile* file)
{
    if (!file)
        return 0;
    std::string version;
    if (!ReadRecordVersion(*file, kVersion, version))
        return 0;
    int32_t count = 0;
    if (!file->ReadInt32(count) || !file->CheckCount(count, 2))
        return 0;
    // Checks the whole rest of the block at once, so the reads in the two loops below need no test
    // of their own. The 30 initial codes need 60 + 526 = 586 bytes. The 64-bit product cannot
    // overflow.
    if (file->BytesLeft() < static_cast<uint64_t>(count) * 2 + kTailBytes) {
        file->SetFailed();
        return 0;
    }
    std::vector<int32_t> codes;
    codes.reserve(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        int16_t c = 0;
        file->ReadInt16(c);
        codes.push_back(c);
    }
    std::array<int16_t, 256> colors{};
    for (int16_t& c : colors)
        file->ReadInt16(c);
    int32_t unit = 0, screen = 0, print = 0;
    int16_t def = 0;
    if (!file->ReadInt32(unit) || !file->ReadInt16(def) || !file->ReadInt32(screen) || !file->ReadInt32(print))
        return 0;
    // Members change only once every field has been read, so a failed read leaves the table as it
    // was.
    m_codes = std::move(codes);
    m_colorCodes = colors;
    m_unit = unit;
    m_defaultCode = def;
    m_applyToScreen = screen;
    m_applyByColorWhenPrinting = print;
    BuildCodeNames();
    return 1;
}

int CLineweightTable::WriteTable(CMemFile* file) const
{
    if (!file)
        return 0;
    WriteStringToMemFile(*file, kVersion);
    // The count is 32 bits but each code only 16, matching the 2 bytes per code ReadTable expects.
    file->WriteInt32(static_cast<int32_t>(m_codes.size()));
    for (int32_t c : m_codes)
        file->WriteInt16(static_cast<int16_t>(c));
    for (int16_t c : m_colorCodes)
        file->WriteInt16(c);
    file->WriteInt32(m_unit);
    file->WriteInt16(m_defaultCode);
    file->WriteInt32(m_applyToScreen);
    file->WriteInt32(m_applyByColorWhenPrinting);
    return 1;
}

bool CLineweightTable::LoadLineweightsFile(const std::filesystem::path& path)
{
    std::vector<uint8_t> bytes;
    std::string error;
    // A table file is small; anything much larger is not one.
    if (!ReadWholeFile(path, bytes, &error, 1 << 20)) {
        ReportFileException(path.string(), FileErrorCause::fileNotFound);
        return false;
    }
    CMemFile f(std::move(bytes), 0);
    // The block must begin with the record version, so a file of another kind fails here and the
    // current table stays.
    return ReadTable(&f) == 1;
}

bool CLineweightTable::SaveLineweightsFile(const std::filesystem::path& path) const
{
    CMemFile f;
    WriteTable(&f);
    if (!WriteFileAtomic(path, f.Data(), f.GetLength())) {
        ReportFileException(path.string(), FileErrorCause::accessDenied);
        return false;
    }
    return true;
}

void CLineweightTable::TakeSnapshot()
{
    // Emptied first, so a shorter table leaves no tail of an earlier snapshot behind.
    m_snapshot.SetLength(0);
    m_snapshot.SeekToBegin();
    WriteTable(&m_snapshot);
}

void CLineweightTable::RestoreSnapshot()
{
    // Rewinding and clearing the failed state let the same snapshot be restored more than once. It
    // brings back the unit, the default code, the colour codes and both switches along with the
    // list.
    m_snapshot.SeekToBegin();
    m_snapshot.ClearFailed();
    ReadTable(&m_snapshot);
}

std::vector<LineweightComboItem> CLineweightTable::GetLineweightComboItems(bool numericOnly) const
{
    std::vector<LineweightComboItem> items;
    // Numeric lists start after the special codes by position, not by testing the sign.
    for (int i = numericOnly ? kSpecialCodes : 0; i < GetCount(); ++i)
        items.push_back({"  " + GetCodeName(i), m_codes[i]});
    if (!numericOnly)
        items.push_back({"  " + g_textLwManager, kLwManager});
    return items;
}

std::vector<LineweightComboItem> CLineweightTable::GetLineweightComboBasicItems() const
{
    // These three are offered whether or not the table lists them; the loop then adds only widths,
    // so none appears twice.
    std::vector<LineweightComboItem> items{
        {"  " + g_textByLayer, kLwByLayer}, {"  " + g_textByBlock, kLwByBlock}, {"  " + g_textLwDefault, kLwDefault}};
    for (int i = 0; i < GetCount(); ++i)
        if (m_codes[i] >= 0)
            items.push_back({"  " + GetCodeName(i), m_codes[i]});
    return items;
}

std::vector<LineweightComboItem> CLineweightTable::GetBoundaryLineweightComboItems() const
{
    // By boundary shares the by-layer code; only the text differs, so a reader of the code has to
    // know which combo it came from.
    std::vector<LineweightComboItem> items{{"  " + g_textByBoundary, kLwByLayer}};
    for (int i = 0; i < GetCount(); ++i)
        if (m_codes[i] >= 0)
            items.push_back({"  " + GetCodeName(i), m_codes[i]});
    return items;
}
