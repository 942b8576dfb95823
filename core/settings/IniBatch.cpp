/*
 * Loads an INI file's text once into memory, then serves reads and writes from that copy. A write
 * changes the copy, so later reads see it, and is also queued; Commit replays the queue on the
 * file's current text through IniEditFile. Names and values cross from UTF-8 to Windows-1252 on
 * the way in and back on the way out.
 */
#include "core/settings/IniBatch.h"

#include "core/settings/IniFilePath.h"
#include "platform/base/Encoding.h"
#include "platform/base/FileIO.h"

#include <system_error>

namespace fs = std::filesystem;

IniBatch::IniBatch(const fs::path& file) : m_path(file.empty() ? IniFilePath().GetPath() : file)
{
    // A missing file counts as readable with empty text, so Commit can create it; after a failed
    // read, reads give defaults and Commit refuses.
    m_readable = IniReadFileText(m_path, m_text);
    if (!m_readable)
        m_text.clear();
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
    // An empty value gives the default, but text without leading digits such as "abc" gives 0.
    if (!value || value->empty())
        return defaultValue;
    return IniParseInt(*value);
}

double IniBatch::ReadDouble(std::string_view section, std::string_view key, double defaultValue) const
{
    // The default passes through text with 8 decimals, so 0.123456789 comes back as 0.12345679. A
    // key with an empty value gives 0, not the default.
    return IniParseDouble(ReadString(section, key, IniFormatDouble(defaultValue)));
}

bool IniBatch::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    // Names without a Windows-1252 form would meet other names as '?'.
    if (!IsCp1252Representable(section) || !IsCp1252Representable(key))
        return false;
    std::string sec = Utf8ToCp1252(section);
    std::string k = Utf8ToCp1252(key);
    if (!ini_text::IsValidSectionName(sec) || !ini_text::IsValidKeyName(k))
        return false;
    std::string v = Utf8ToCp1252(value);
    m_text = ini_text::SetValue(m_text, sec, k, v);
    m_writes.push_back({std::move(sec), std::move(k), std::move(v)});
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
    if (!m_readable)
        return false;
    // With nothing queued an existing file stays untouched, while a missing one is still created,
    // empty.
    if (m_writes.empty()) {
        std::error_code ec;
        if (fs::exists(m_path, ec))
            return true;
    }
    const bool done = IniEditFile(m_path, [this](const std::string& text) {
        std::string updated = text;
        // Queue order matters: of two writes to one key, the later wins.
        for (const auto& [section, key, value] : m_writes)
            updated = ini_text::SetValue(updated, section, key, value);
        return updated;
    });
    if (!done)
        return false;
    // Cleared only on success, so a failed Commit can be repeated. m_text is not reloaded, so keys
    // other processes wrote stay unseen here.
    m_writes.clear();
    return true;
}
