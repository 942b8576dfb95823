#pragma once
// The settings store: reads and writes single values of INI files (the program's
// settings file, part parameter files, user command files).
//
// The file is Windows-1252 text; names and values are UTF-8 in memory. Every call
// opens and parses the file and leaves nothing open, so store objects are cheap and
// any number of them may work on one file. Each write is one read-modify-write under
// an exclusive advisory lock (held on the file's folder) and each read holds a shared
// one, so writers in several threads or processes lose no update of each other.
// A write whose lock cannot be taken (a folder that can be written but not read,
// a file system without locks) fails and tells the user once per file and run;
// it never goes on unlocked.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class IniFilePath {
public:
    // Without a file name (or with an empty one): the settings file, data folder +
    // program name + ".INI", found without regard to case. With a file name: exactly
    // that path, no folder or extension added.
    IniFilePath();
    explicit IniFilePath(const std::filesystem::path& fileName);

    const std::filesystem::path& GetPath() const { return m_path; }

    // Reads never fail: a missing file, section or key gives the default.
    // An empty value gives the default; otherwise a sign and the digits that follow
    // ("12abc" is 12, "abc" is 0).
    int32_t IniReadInt(std::string_view section, std::string_view key, int32_t defaultValue) const;
    // At most 998 characters come back; a longer value (or default) is cut.
    std::string IniReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    // The default goes through its "%.8lf" text, so it comes back rounded to eight decimals.
    double IniReadDouble(std::string_view section, std::string_view key, double defaultValue) const;

    // Each write goes to the file at once, creating file, section and key as needed.
    // False when the file cannot be written (folder missing, file read-only) or when a
    // name cannot be stored in an INI line or has characters outside Windows-1252, or
    // when the lock cannot be taken (with a message); the file is then left as it was.
    // Reads of such names give the default.
    bool IniWriteString(std::string_view section, std::string_view key, std::string_view value) const;
    bool IniWriteInt(std::string_view section, std::string_view key, int32_t value) const;
    bool IniWriteDouble(std::string_view section, std::string_view key, double value) const;

private:
    std::filesystem::path m_path;
};

// Longest value that a read returns, in characters.
inline constexpr std::size_t kIniMaxValueLength = 998;

// Number texts of the store, independent of the locale.
std::string IniFormatInt(int32_t value);    // "%i"
std::string IniFormatDouble(double value);  // "%.8lf", always with a dot
// Optional blanks, sign and leading digits; 0 without digits; clamped to 32 bits.
int32_t IniParseInt(std::string_view text);
// As the C library's text-to-double conversion in the "C" locale: leading white space
// skipped, the longest valid number prefix taken, 0.0 when there is none ("3,75" is 3.0).
double IniParseDouble(std::string_view text);

// Whole INI files, under the lock that makes every read and write apply whole
// against other processes. The text is raw Windows-1252.
// The text of the file, empty for a missing one; false when it exists but cannot be read.
bool IniReadFileText(const std::filesystem::path& path, std::string& text);
// One read-modify-write: edit gets the current text (empty for a missing file) and
// returns the new one, which replaces the file atomically when it differs. False, the
// file as it was, when it is not a regular file, is read-only, cannot be read or written.
bool IniEditFile(const std::filesystem::path& path, const std::function<std::string(const std::string&)>& edit);

// The INI text itself, as raw Windows-1252 bytes: parsing and in-place editing.
namespace ini_text {

// The value of key in section (blanks around it removed), or nothing when the
// section or key is missing. Names are matched without regard to case.
std::optional<std::string> FindValue(std::string_view fileText, std::string_view section, std::string_view key);

// Every value of the text as FindValue reads it: one entry per section and key
// (the first of repeated ones), in file order; keys before the first section are
// not read.
struct Entry {
    std::string section;
    std::string key;
    std::string value;
};
std::vector<Entry> ListValues(std::string_view fileText);

// Whether a name can be written so that it reads back as itself.
bool IsValidSectionName(std::string_view section);
bool IsValidKeyName(std::string_view key);

// fileText with key set to value: an existing key's line is replaced (the first one
// that FindValue would report), a missing key is added at the end of its section, a
// missing section is appended. Every other byte of the text stays as it was; added
// lines end in CR LF. A value is single-line: it is cut at its first line break.
// Names must be valid (see above).
std::string SetValue(std::string_view fileText, std::string_view section, std::string_view key, std::string_view value);

}  // namespace ini_text
