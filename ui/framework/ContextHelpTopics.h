#pragma once
// The popup texts of the dialogs' controls: a text file of numbered topics. A line
// "@" followed by a number (decimal, or hexadecimal after "0x") starts a topic; the
// lines up to the next such line are its text. Lines starting with ";" before the
// first topic are comments.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

class CContextHelpTopics {
public:
    // Empty when the file cannot be read.
    static std::optional<CContextHelpTopics> Load(const std::filesystem::path& file);
    static CContextHelpTopics Parse(const std::string& text);

    std::optional<std::string> Find(uint32_t topic) const;
    std::size_t Count() const { return m_topics.size(); }

private:
    std::map<uint32_t, std::string> m_topics;
};

// The topic file of a user-interface language (0 Italian, 1 English, 2 German, 3
// French, 4 Spanish, 5 Portuguese): "cshelp.txt" for English, "cshelp_it.txt" and so
// on; the English one for any other code. It lives in the program folder.
std::string ContextHelpFileName(int language);

// The topic number of a control of a dialog: the dialog's template id in the high 16
// bits, the control id in the low 16 bits.
constexpr uint32_t ContextHelpTopic(uint32_t templateId, uint32_t controlId)
{
    return ((templateId & 0xFFFFu) << 16) | (controlId & 0xFFFFu);
}
