/*
 * Reads a template into memory, replaces the marked keys line by line with values from the map and
 * writes the page in code page 1252 with CR LF endings. Values are set before Generate, which
 * calls FillLine for each line and stops at the first one that fails.
 */
#include "core/settings/CHtmlTemplateFiller.h"

#include "core/settings/TextFile.h"
#include "platform/base/Encoding.h"
#include "platform/base/Reporter.h"

#include <cstdio>
#include <thread>

namespace {

constexpr const char* kMarker = "@~@";
constexpr std::size_t kMarkerLength = 3;

std::string Trim(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    // Text made only of blanks trims to an empty key, which FillLine rejects.
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

}  // namespace

CHtmlTemplateFiller::CHtmlTemplateFiller(std::filesystem::path templatePath, std::filesystem::path outputPath)
    : m_templatePath(std::move(templatePath)), m_outputPath(std::move(outputPath))
{
    if (m_outputPath.empty())
        m_outputPath = "Temp.htm";
}

bool CHtmlTemplateFiller::FillLine(std::string& line) const
{
    // With no values set the line passes unchanged, markers included.
    if (m_values.empty())
        return true;
    for (std::size_t open = line.find(kMarker); open != std::string::npos; open = line.find(kMarker, open)) {
        // Opening and closing markers are the same text, so they pair up from left to right within
        // one line. In "<b>@~@ Name @~@</b>" open is 3 and close 12; the 12 characters from 3 are
        // replaced, and with the value "Bolt" the search goes on at 7.
        const std::size_t close = line.find(kMarker, open + kMarkerLength);
        if (close == std::string::npos)
            return false;
        const std::string key = Trim(line.substr(open + kMarkerLength, close - open - kMarkerLength));
        const auto it = m_values.find(key);
        if (key.empty() || it == m_values.end())
            return false;
        line.replace(open, close + kMarkerLength - open, it->second);
        // Values are not searched for markers of their own.
        open += it->second.size();
    }
    return true;
}

bool CHtmlTemplateFiller::Generate()
{
    std::vector<std::string> lines;
    // The template is read before the output is opened, so an unreadable template does not
    // truncate an existing page.
    if (!ReadTextFileLines(m_templatePath, lines)) {
        GetReporter().ShowMessage(0, "Impossibile leggere il file " + m_templatePath.string(), MessageType::Warning);
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    std::FILE* out = nullptr;
    while (!(out = std::fopen(m_outputPath.c_str(), "wb"))) {
        // Checked only after a failed attempt, so creation is tried at least once whatever the
        // wait.
        if (std::chrono::steady_clock::now() - start > m_createWait) {
            GetReporter().ShowMessage(0, "Impossibile creare il file " + m_outputPath.string(), MessageType::Warning);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    bool ok = true;
    for (std::string& line : lines) {
        if (!FillLine(line)) {
            // The lines already written stay in the output file; the loop is left by break so that
            // the file is still closed.
            ok = false;
            break;
        }
        const std::string bytes = Utf8ToCp1252(line) + "\r\n";
        if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
            ok = false;
            break;
        }
    }
    // Buffered bytes may reach the disk only here, so a failing close counts as a failed write.
    if (std::fclose(out) != 0)
        ok = false;
    return ok;
}
