// Arbitrary bytes as an INI file: look keys up, convert their values, set keys and
// check that the text layer keeps its promises.

#include "core/settings/IniFilePath.h"

#include "platform/base/Encoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Section and key names that occur in the text, so that look-ups hit something.
std::vector<std::pair<std::string, std::string>> NamesIn(std::string_view text)
{
    std::vector<std::pair<std::string, std::string>> names = {{"General", "Version"}, {"Options", "Unit"}};
    std::string section;
    std::size_t pos = 0;
    while (pos < text.size() && names.size() < 12) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = Trim(text.substr(pos, end - pos));
        if (!line.empty() && line.front() == '[') {
            section = std::string(
                line.substr(1, line.find(']') == std::string_view::npos ? std::string_view::npos : line.find(']') - 1));
        } else if (const std::size_t eq = line.find('='); eq != std::string_view::npos && !section.empty()) {
            names.emplace_back(section, std::string(line.substr(0, eq)));
        }
        pos = end + 1;
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto names = NamesIn(text);

    std::vector<std::optional<std::string>> before;
    for (const auto& [section, key] : names) {
        auto value = ini_text::FindValue(text, section, key);
        if (value) {
            (void)IniParseInt(*value);
            (void)IniParseDouble(*value);
            (void)Cp1252ToUtf8(*value);
        }
        before.push_back(std::move(value));
    }

    // Set the first valid name to a new value: it reads back, every other name keeps its value.
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto& [section, key] = names[i];
        if (!ini_text::IsValidSectionName(section) || !ini_text::IsValidKeyName(key))
            continue;
        const std::string updated = ini_text::SetValue(text, section, key, " fuzz value ");
        const auto back = ini_text::FindValue(updated, section, key);
        Check(back.has_value() && *back == "fuzz value");
        Check(ini_text::SetValue(updated, section, key, " fuzz value ") == updated);
        for (std::size_t j = 0; j < names.size(); ++j) {
            if (j == i)
                continue;
            const auto& [s2, k2] = names[j];
            // The same names in other case or spacing are the same key.
            if (ini_text::FindValue(ini_text::SetValue("", section, key, "a"), s2, k2).has_value())
                continue;
            Check(ini_text::FindValue(updated, s2, k2) == before[j]);
        }
        break;
    }
    return 0;
}
