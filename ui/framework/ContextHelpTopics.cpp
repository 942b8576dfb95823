/*
 * Reads numbered help texts into a map and looks them up by number. Load passes the whole file to
 * Parse, which goes line by line with a pointer to the topic being filled; lines met while that
 * pointer is null are dropped. Find returns a copy of the text, or nothing for an unknown number.
 */
#include "ui/framework/ContextHelpTopics.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

std::optional<uint32_t> ParseTopicNumber(std::string_view text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    int base = 10;
    // "0x1F" is read as 31. A bare "0x" stays decimal and fails at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The number must fill the rest of the line: a leading space, a sign, trailing text or a value
    // beyond 32 bits makes it invalid.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

void TrimTrailingLines(std::string& text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
}

}  // namespace

std::optional<CContextHelpTopics> CContextHelpTopics::Load(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str());
}

CContextHelpTopics CContextHelpTopics::Parse(const std::string& text)
{
    CContextHelpTopics topics;
    std::string* current = nullptr;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // The file is read in binary mode, so a Windows line end can leave its carriage return
        // here.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '@') {
            if (current)
                TrimTrailingLines(*current);
            const auto number = ParseTopicNumber(std::string_view(line).substr(1));
            // The pointer stays good while topics are added, as map nodes do not move. After an
            // invalid number it is null, so that section's lines are skipped.
            current = number ? &topics.m_topics[*number] : nullptr;
            // A repeated number starts afresh, so its last section wins.
            if (current)
                current->clear();
            continue;
        }
        if (current) {
            // Blank lines before the first text line are dropped; those between text lines stay.
            if (!current->empty() || !line.empty())
                *current += line + "\n";
        }
    }
    if (current)
        TrimTrailingLines(*current);
    return topics;
}

std::optional<std::string> CContextHelpTopics::Find(uint32_t topic) const
{
    const auto it = m_topics.find(topic);
    if (it == m_topics.end())
        return std::nullopt;
    return it->second;
}

std::string ContextHelpFileName(int language)
{
    static constexpr const char* kSuffixes[] = {"_it", "", "_de", "_fr", "_es", "_pt"};
    const bool known = language >= 0 && language < static_cast<int>(std::size(kSuffixes));
    return std::string("cshelp") + (known ? kSuffixes[language] : "") + ".txt";
}
