#pragma once
// Many keys of one INI file with one read and at most one write: the text is read
// when the batch is made, reads and writes work on it in memory, Commit writes it
// back once. Reads follow the rules of IniFilePath.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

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

    // Writes the text when it changed. False when the file cannot be written, is not a
    // regular file, is read-only or could not be read at first: it then stays as it was.
    bool Commit();

private:
    std::filesystem::path m_path;
    std::string m_text;  // Windows-1252
    bool m_readable = true;
    bool m_changed = false;
};
