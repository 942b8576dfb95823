#include "core/settings/IniBatch.h"

#include "core/settings/IniFilePath.h"
#include "platform/base/Encoding.h"
#include "platform/base/FileIO.h"

#include <system_error>

namespace fs = std::filesystem;

IniBatch::IniBatch(const fs::path& file) : m_path(file.empty() ? IniFilePath().GetPath() : file)
{
    std::error_code ec;
    if (!fs::exists(m_path, ec))
        return;
    std::vector<uint8_t> bytes;
    if (!fs::is_regular_file(m_path, ec) || !ReadWholeFile(m_path, bytes)) {
        m_readable = false;
        return;
    }
    m_text.assign(bytes.begin(), bytes.end());
}

bool IniBatch::HasKey(std::string_view section, std::string_view key) const
{
    return ini_text::FindValue(m_text, Utf8ToCp1252(section), Utf8ToCp1252(key)).has_value();
}

std::string IniBatch::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    if (auto value = ini_text::FindValue(m_text, Utf8ToCp1252(section), Utf8ToCp1252(key))) {
        if (value->size() > kIniMaxValueLength)
            value->resize(kIniMaxValueLength);
        return Cp1252ToUtf8(*value);
    }
    return std::string(defaultValue.substr(0, kIniMaxValueLength));
}

int32_t IniBatch::ReadInt(std::string_view section, std::string_view key, int32_t defaultValue) const
{
    const auto value = ini_text::FindValue(m_text, Utf8ToCp1252(section), Utf8ToCp1252(key));
    if (!value || value->empty())
        return defaultValue;
    return IniParseInt(*value);
}

double IniBatch::ReadDouble(std::string_view section, std::string_view key, double defaultValue) const
{
    return IniParseDouble(ReadString(section, key, IniFormatDouble(defaultValue)));
}

bool IniBatch::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string sec = Utf8ToCp1252(section);
    const std::string k = Utf8ToCp1252(key);
    if (!ini_text::IsValidSectionName(sec) || !ini_text::IsValidKeyName(k))
        return false;
    std::string updated = ini_text::SetValue(m_text, sec, k, Utf8ToCp1252(value));
    if (updated != m_text) {
        m_text = std::move(updated);
        m_changed = true;
    }
    return true;
}

bool IniBatch::WriteInt(std::string_view section, std::string_view key, int32_t value)
{
    return WriteString(section, key, IniFormatInt(value));
}

bool IniBatch::WriteDouble(std::string_view section, std::string_view key, double value)
{
    return WriteString(section, key, IniFormatDouble(value));
}

bool IniBatch::Commit()
{
    std::error_code ec;
    const auto st = fs::status(m_path, ec);
    const bool exists = !ec && fs::exists(st);
    if (exists && !m_changed)
        return true;
    if (!m_readable)
        return false;
    if (exists) {
        if (!fs::is_regular_file(st))
            return false;
        // A file without write permission is read-only, even for a user who could override it.
        if ((st.permissions() & fs::perms::owner_write) == fs::perms::none)
            return false;
    }
    if (!WriteFileAtomic(m_path, m_text.data(), m_text.size()))
        return false;
    m_changed = false;
    return true;
}
