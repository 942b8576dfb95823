/*
 * Reads the paper list into m_papers and answers from it: a paper by name, the smallest one that
 * holds a given area, and the entries of a paper combo. The table is filled in the constructor and
 * not changed afterwards, which matters because FillCombo hands out positions in it as item data
 * and Selection turns them back into papers. Names are compared without regard to case throughout.
 * An empty table is a valid state in which the lookups find nothing.
 */
#include "ui/views/CPaperSizeTable.h"

#include "ui/views/PrintLayout.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/settings/CsvRecordParser.h"
#include "core/settings/TextFile.h"
#include "platform/base/Folders.h"
#include "platform/base/Reporter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <strings.h>

namespace {

constexpr const char* kFileName = "PSize.ini";

std::string Trimmed(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

bool SameName(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// One line as name, width, height and flag; nullopt when a field is missing or not a number.
std::optional<PaperSize> ParseLine(const std::string& line)
{
    // The caller has trimmed the line, so the quote must be its very first character.
    if (line.empty() || line.front() != '"')
        return std::nullopt;
    const CsvRecordParser parser;
    // The line break closes the last field, so that the flag ends at a separator like the others.
    // The parser takes each field off the front of record, which is why the fields must be read in
    // file order.
    std::string record = line + "\n";
    PaperSize paper;
    if (!parser.Parse(record, paper.name) || paper.name.empty())
        return std::nullopt;
    // Checks the whole field with strtod before the parser consumes it, so "210mm", an empty
    // field, inf and nan are all refused instead of being read in part.
    const auto number = [&](double& value) {
        const std::string field = Trimmed(record.substr(0, record.find_first_of(",\n")));
        char* end = nullptr;
        value = std::strtod(field.c_str(), &end);
        return !field.empty() && end && *end == '\0' && std::isfinite(value) && parser.ParseDouble(record, value);
    };
    double flag = 0.0;
    if (!number(paper.width) || !number(paper.height) || !number(flag))
        return std::nullopt;
    // A side of zero or less would let FindBestFit compare meaningless areas.
    if (!(paper.width > 0.0) || !(paper.height > 0.0))
        return std::nullopt;
    // Rounded to a whole number first: 0.5 counts as common, 0.4 does not.
    paper.common = std::lround(flag) != 0;
    return paper;
}

std::string Format(const char* format, const std::string& name, double a, double b)
{
    char text[300];
    // snprintf cuts the text to the buffer, so a very long name loses its end, sizes included, but
    // cannot overrun.
    std::snprintf(text, sizeof text, format, name.c_str(), a, b);
    return text;
}

bool Near(double a, double b)
{
    return std::fabs(a - b) <= geometry_tol::kLength;
}

}  // namespace

CPaperSizeTable::CPaperSizeTable() : CPaperSizeTable(FindFileNoCase(GetDataFolder(), kFileName)) {}

CPaperSizeTable::CPaperSizeTable(const std::filesystem::path& file)
{
    std::vector<std::string> lines;
    FileErrorCause cause = FileErrorCause::none;
    if (!ReadTextFileLines(file, lines, &cause)) {
        // A failure that comes back without a cause is reported as a missing file.
        ReportFileException(file.string(), cause == FileErrorCause::none ? FileErrorCause::fileNotFound : cause);
        return;
    }
    // Blank lines are passed over silently but still counted, so the number in the message is the
    // one an editor shows.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string line = Trimmed(lines[i]);
        if (line.empty())
            continue;
        if (std::optional<PaperSize> paper = ParseLine(line))
            m_papers.push_back(std::move(*paper));
        else
            GetReporter().ShowMessage(0,
                                      "Line " + std::to_string(i + 1) + " of " + file.filename().string() +
                                          " is not a paper (\"name\",width,height,flag) and is skipped:\n" + line,
                                      MessageType::Warning);
    }
}

std::optional<PaperSize> CPaperSizeTable::GetPaperSize(const std::string& name) const
{
    // Of papers with the same name the first in the file wins.
    for (const PaperSize& p : m_papers)
        if (SameName(p.name, name))
            return p;
    return std::nullopt;
}

std::optional<PaperChoice> CPaperSizeTable::FindBestFit(double width, double height, bool allowRotated,
                                                        bool onlyCommon) const
{
    std::optional<PaperChoice> best;
    double bestArea = 0.0;
    // Keeps the smallest area that holds both sides. For 250 x 200, a 210 x 297 paper is too
    // narrow upright but fits when turned, with an area of 62370, and beats a 297 x 420 paper with
    // 124740. Sides are compared without tolerance, so a need of 210.01 no longer fits 210.
    const auto consider = [&](const PaperSize& p, double w, double h, bool rotated) {
        if (w < width || h < height)
            return;
        const double area = w * h;
        // Only a strictly smaller area replaces the best, so on a tie the earlier paper stays, and
        // upright stays ahead of rotated.
        if (best && !(area < bestArea))
            return;
        best = PaperChoice{p.name, w, h, rotated};
        bestArea = area;
    };
    for (const PaperSize& p : m_papers) {
        if (onlyCommon && !p.common)
            continue;
        consider(p, p.width, p.height, false);
        if (allowRotated)
            consider(p, p.height, p.width, true);
    }
    return best;
}

PaperComboFill CPaperSizeTable::FillCombo(bool onlyCommon, const std::string& currentName, double areaWidth,
                                          double areaHeight, std::optional<int32_t> previousData) const
{
    PaperComboFill fill;
    for (std::size_t i = 0; i < m_papers.size(); ++i) {
        const PaperSize& p = m_papers[i];
        if (onlyCommon && !p.common)
            continue;
        // Counts places in m_papers, not in the combo, so leaving out uncommon papers does not
        // shift it. It starts at 1 because 0 has no sign to carry the rotation: the third paper
        // gives 3 and -3.
        const auto data = static_cast<int32_t>(i + 1);
        double uprightW = 0.0, uprightH = 0.0, turnedW = 0.0, turnedH = 0.0;
        // The record holds a printing area rather than a paper size, so each orientation is
        // converted before it is compared with the current area.
        AreaForPaper(p.width, p.height, uprightW, uprightH);
        AreaForPaper(p.height, p.width, turnedW, turnedH);
        const bool named = SameName(p.name, currentName);
        fill.items.push_back({Format("%s : %.0f x %.0f", p.name, p.width, p.height), data});
        if (named && Near(areaWidth, uprightW) && Near(areaHeight, uprightH))
            fill.selected = static_cast<int>(fill.items.size()) - 1;
        fill.items.push_back({Format("%s Rotated: %.0f x %.0f", p.name, p.height, p.width), -data});
        // Tested after the upright item, so it can override that choice: when the rotated item was
        // selected before the refill it stays selected, even if the area matches the upright one.
        if (named && ((Near(areaWidth, turnedW) && Near(areaHeight, turnedH)) || previousData == -data))
            fill.selected = static_cast<int>(fill.items.size()) - 1;
    }
    return fill;
}

std::optional<PaperChoice> CPaperSizeTable::Selection(int32_t data) const
{
    // Widened before abs, because the lowest int32_t has no positive counterpart. Data 0 wraps to
    // a huge index and is refused below; -3 gives index 2 with the sides swapped.
    const auto index = static_cast<std::size_t>(std::abs(static_cast<long long>(data))) - 1;
    if (data == 0 || index >= m_papers.size())
        return std::nullopt;
    const PaperSize& p = m_papers[index];
    if (data > 0)
        return PaperChoice{p.name, p.width, p.height, false};
    return PaperChoice{p.name, p.height, p.width, true};
}
