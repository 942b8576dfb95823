#pragma once
// Turns an HTML template into a page: every "@~@ key @~@" is replaced by the key's
// value (blanks around the key do not count).

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

class CHtmlTemplateFiller {
public:
    // An empty output path writes "Temp.htm".
    CHtmlTemplateFiller(std::filesystem::path templatePath, std::filesystem::path outputPath);

    void Clear() { m_values.clear(); }
    void SetValue(const std::string& key, const std::string& text) { m_values[key] = text; }
    void SetIntValue(const std::string& key, int value) { m_values[key] = std::to_string(value); }

    // True when the whole page was written. A template that cannot be read or an output
    // that cannot be created within the wait is reported; an unclosed marker or an
    // unknown or empty key ends the page at that line without a message.
    bool Generate();

    // How long the creation of the output is retried (another program may hold it).
    void SetCreateWait(std::chrono::milliseconds wait) { m_createWait = wait; }

    // One template line with its placeholders filled; false on a template error.
    bool FillLine(std::string& line) const;

private:
    std::filesystem::path m_templatePath;
    std::filesystem::path m_outputPath;
    std::map<std::string, std::string> m_values;
    std::chrono::milliseconds m_createWait{4000};
};
