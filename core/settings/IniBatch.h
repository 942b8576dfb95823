#pragma once
// Many keys of one INI file with one read and at most one write: the text is read
// when the batch is made, reads and writes work on it in memory, Commit writes it
// back once. Reads follow the rules of IniFilePath. Commit applies the batch's own
// writes to the file as it is then, under the store's lock, so keys another process
// wrote in between are kept.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class IniBatch {
public:
    // With an empty path: the settings file.
    explicit IniBatch(const std::filesystem::path& file = {});

    const std::filesystem::path& GetPath() const { return m_path; }

    int32_t ReadInt(std::string_view section, std::string_view key, int32_t defaultValue) const;
    double ReadDouble(std::string_view section, std::string_view key, double defaultValue) const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    bool HasKey(std::string_view section, std::string_view key) const;

    // False for a name that cannot be stored (nothing changes then).
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInt(std::string_view section, std::string_view key, int32_t value);
    bool WriteDouble(std::string_view section, std::string_view key, double value);

    // Applies the writes when there are any. False when the file cannot be written, is not a
    // regular file, is read-only or could not be read at first: it then stays as it was.
    bool Commit();

private:
    std::filesystem::path m_path;
    std::string m_text;  // Windows-1252
    // The writes in order (Windows-1252 section, key, value), replayed by Commit.
    std::vector<std::array<std::string, 3>> m_writes;
    bool m_readable = true;
};
