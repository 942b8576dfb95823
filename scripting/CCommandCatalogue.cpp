/*
 * Reads the command file into parallel lists and answers lookups by index, keyword or description.
 * One index stands for the same command in the name, description and category lists, so they must
 * grow together. The index getters do no range check, so callers stay within GetCount or use an
 * index that a search returned.
 */
#include "scripting/CCommandCatalogue.h"

#include "core/settings/CsvRecordParser.h"
#include "core/settings/FileException.h"
#include "core/settings/TextFile.h"

namespace {

constexpr const char* kCategoryNames[] = {"Macro",      "Draw",   "Modify", "Selection", "Edit",
                                          "Tools",      "Window", "Format", "Snap",      "Insert",
                                          "Dimensions", "File",   "Print",  "Cam",       "More..."};

}  // namespace

CCommandCatalogue& GetCommandCatalogue()
{
    static CCommandCatalogue catalogue;
    return catalogue;
}

void CCommandCatalogue::Load(const std::filesystem::path& folder, const CommandText& commandText)
{
    // The category names are built in and set before the file is read, so they're available even
    // when reading fails.
    m_categoryNames.assign(std::begin(kCategoryNames), std::end(kCategoryNames));
    m_names.clear();
    m_descriptions.clear();
    m_categories.clear();

    const std::filesystem::path path = folder / kFileName;
    std::vector<std::string> lines;
    FileErrorCause cause = FileErrorCause::none;
    if (!ReadTextFileLines(path, lines, &cause)) {
        ReportFileException(path.string(), cause);
        return;
    }
    const CsvRecordParser parser;
    for (std::string record : lines) {
        record.push_back('\n');
        std::string keyword, description;
        int32_t commandNumber = 0, category = 0;
        // The fields are taken in file order: keyword, description, command number, category.
        // Nothing is appended until all four have parsed, which keeps the lists aligned when a
        // line is skipped.
        if (!parser.Parse(record, keyword) || !parser.Parse(record, description) ||
            !parser.ParseLong(record, commandNumber) || !parser.ParseLong(record, category))
            continue;
        if (description.empty() && commandText) {
            // A prompt such as "Draws a line\nLine" is cut at the line feed and leaves "Draws a
            // line".
            description = commandText(commandNumber);
            if (const std::size_t feed = description.find('\n'); feed != std::string::npos)
                description.erase(feed);
        }
        m_names.push_back(std::move(keyword));
        m_descriptions.push_back(std::move(description));
        m_categories.push_back(category);
    }
}

// A linear search in file order: if a keyword occurs twice, the first record is found.
int32_t CCommandCatalogue::FindName(const std::string& keyword) const
{
    for (std::size_t i = 0; i < m_names.size(); ++i)
        if (m_names[i] == keyword)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t CCommandCatalogue::FindDescription(const std::string& description) const
{
    for (std::size_t i = 0; i < m_descriptions.size(); ++i)
        if (m_descriptions[i] == description)
            return static_cast<int32_t>(i);
    return -1;
}

std::string CCommandCatalogue::NameFromDescription(const std::string& description) const
{
    // The -1 of a failed search must not reach GetName, which would turn it into a huge index.
    const int32_t i = FindDescription(description);
    return i < 0 ? std::string() : GetName(i);
}

std::string CCommandCatalogue::GetCategoryName(int32_t category) const
{
    // A category number outside the table (a hand-edited file) names nothing.
    if (category < 0 || category >= GetCategoryCount())
        return {};
    return m_categoryNames[static_cast<std::size_t>(category)];
}
