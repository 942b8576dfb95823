/*
 * Converts whole text files between Windows-1252 on disk and UTF-8 in memory, splitting them into
 * lines on reading only. Failures come back as false plus an optional cause, which is left
 * untouched on success.
 */
#include "core/settings/TextFile.h"

#include "platform/base/Encoding.h"
#include "platform/base/FileIO.h"

#include <cerrno>
#include <system_error>

namespace fs = std::filesystem;

// The old content of lines is dropped even when reading fails. Empty lines are kept, but a final
// line end adds none: "a", CR LF, CR LF, "b" gives three lines, with or without an end after "b".
bool ReadTextFileLines(const fs::path& path, std::vector<std::string>& lines, FileErrorCause* cause)
{
    lines.clear();
    std::vector<uint8_t> bytes;
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        if (cause)
            *cause = FileErrorCause::fileNotFound;
        return false;
    }
    if (fs::is_directory(path, ec) || !ReadWholeFile(path, bytes)) {
        if (cause)
            *cause = FileErrorCause::accessDenied;
        return false;
    }
    const std::string text = Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return true;
}

bool WriteTextFile(const fs::path& path, const std::string& text, FileErrorCause* cause)
{
    const std::string bytes = Utf8ToCp1252(text);
    std::error_code ec;
    const fs::path folder = path.parent_path();
    // Checked first so that a missing folder is reported as badPath, not accessDenied; a bare file
    // name has no folder to check.
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
        if (cause)
            *cause = FileErrorCause::badPath;
        return false;
    }
    if (!WriteFileAtomic(path, bytes.data(), bytes.size())) {
        if (cause)
            *cause = FileErrorCause::accessDenied;
        return false;
    }
    return true;
}
