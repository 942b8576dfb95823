/*
 * Loads the list of measuring units from a text file once, at construction, and answers look-ups
 * on it in memory. Each line is cut into fields by CsvRecordParser and lands in three parallel
 * lists that share one index, so a unit index from GetListItems is valid for the getters. A file
 * that cannot be read is reported and leaves all three empty.
 */
#include "core/settings/CUnitsTable.h"

#include "core/settings/CsvRecordParser.h"
#include "core/settings/TextFile.h"
#include "platform/base/Folders.h"

#include <cmath>

namespace {

// Two factors closer than this name the same unit.
constexpr double kFactorTolerance = 1e-7;

// Bytes outside A to Z pass unchanged, so accented UTF-8 letters match only when their bytes are
// the same.
char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

CUnitsTable::CUnitsTable() : CUnitsTable(FindFileNoCase(GetDataFolder(), "Ombrix.uni")) {}

CUnitsTable::CUnitsTable(const std::filesystem::path& path)
{
    Read(path);
}

void CUnitsTable::Read(const std::filesystem::path& path)
{
    std::vector<std::string> lines;
    FileErrorCause cause = FileErrorCause::none;
    if (!ReadTextFileLines(path, lines, &cause)) {
        ReportFileException(path.string(), cause);
        return;
    }
    // The parser eats fields from the front, so each line is worked on as a copy. A line with only
    // name and symbol keeps factor -1 and selection -1, which restricted lists leave out.
    const CsvRecordParser parser;
    for (std::string record : lines) {
        record.push_back('\n');
        std::string name, symbol;
        double factor = -1.0, selection = -1.0;
        // A short line still gives a unit, with what could be read.
        parser.Parse(record, name);
        parser.Parse(record, symbol);
        parser.ParseDouble(record, factor);
        parser.ParseDouble(record, selection);
        m_names.push_back(name);
        m_symbols.push_back(symbol);
        m_values.AddPoint(factor, selection);
    }
}

std::vector<std::pair<std::string, int>> CUnitsTable::GetListItems(bool restricted) const
{
    // The index travels with the name because a restricted list has gaps: selection values 1, 0, 1
    // give the indices 0 and 2.
    std::vector<std::pair<std::string, int>> items;
    for (int i = 0; i < GetCount(); ++i)
        if (!restricted || GetSelectionValue(i) > 0.5)
            items.emplace_back(m_names[i], i);
    return items;
}

bool CUnitsTable::FindByFactor(double factor, std::string& name, std::string& symbol) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (std::fabs(GetFactor(i) - factor) < kFactorTolerance) {
            name = m_names[i];
            symbol = m_symbols[i];
            return true;
        }
    return false;
}

int FindItemBeginningWith(const std::vector<std::string>& texts, const std::string& remembered)
{
    if (texts.empty())
        return -1;
    // An empty remembered text is the beginning of every text, so it selects item 0.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& t = texts[i];
        if (t.size() < remembered.size())
            continue;
        bool same = true;
        for (std::size_t k = 0; k < remembered.size() && same; ++k)
            same = LowerAscii(t[k]) == LowerAscii(remembered[k]);
        if (same)
            return static_cast<int>(i);
    }
    return 0;
}
