/*
 * Keeps a drawing's file history in memory and moves it to and from a CMemFile. The constructor
 * stamps the time and takes five settings from the settings file; a later Read replaces the time,
 * the settings and the items with those stored in the record. Write and Read walk the same field
 * order, settings first, then the item count and the items, each of which is a versioned record of
 * its own. Item numbers continue from m_lastNumber, which is not written but recovered from the
 * items on reading.
 */
#include "core/settings/CFileHistorySettings.h"

#include "core/settings/IniFilePath.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/RecordVersion.h"

#include <ctime>
#include <filesystem>
#include <system_error>

namespace {

constexpr const char* kVersion = "v1.00";

// Smallest item record: a version string (4 + 0 bytes), number, time and path length.
constexpr std::size_t kMinItemBytes = 16;

int32_t Now()
{
    return static_cast<int32_t>(std::time(nullptr));
}

}  // namespace

void CFileHistoryItem::Write(CMemFile& file) const
{
    WriteStringToMemFile(file, kVersion);
    file.WriteInt32(m_number);
    file.WriteInt32(m_time);
    WriteStringToMemFile(file, m_path);
}

bool CFileHistoryItem::Read(CMemFile& file)
{
    std::string version;
    if (!ReadRecordVersion(file, kVersion, version))
        return false;
    // Fields go into a temporary first, so a record cut short in the middle leaves this item as it
    // was.
    CFileHistoryItem read;
    if (!file.ReadInt32(read.m_number) || !file.ReadInt32(read.m_time) || !ReadStringFromMemFile(file, read.m_path))
        return false;
    *this = read;
    return true;
}

bool CFileHistoryItem::FileExists() const
{
    // The error_code overload returns false on a file system error instead of throwing.
    std::error_code ec;
    return !m_path.empty() && std::filesystem::exists(m_path, ec);
}

CFileHistorySettings::CFileHistorySettings() : m_time(Now())
{
    LoadSettings();
}

// Replaces the five settings only; the items, m_time and the numbering stay.
void CFileHistorySettings::LoadSettings()
{
    const IniFilePath ini;
    m_maxItems = ini.IniReadInt(kSection, "NumMaxItems", 20);
    m_folderKind = ini.IniReadInt(kSection, "TipoCartella", 1);
    m_customFolder = ini.IniReadString(kSection, "CartellaCustom", "");
    m_saveKind = ini.IniReadInt(kSection, "TipoSave", 0);
    m_saveAsKind = ini.IniReadInt(kSection, "TipoSaveAs", 1);
}

bool CFileHistorySettings::Write(CMemFile& file) const
{
    WriteStringToMemFile(file, kVersion);
    file.WriteInt32(m_time);
    file.WriteInt32(m_maxItems);
    file.WriteInt32(m_folderKind);
    file.WriteInt32(m_saveKind);
    file.WriteInt32(m_saveAsKind);
    WriteStringToMemFile(file, m_customFolder);
    file.WriteInt32(static_cast<int32_t>(m_items.size()));
    for (const auto& item : m_items)
        item->Write(file);
    return true;
}

bool CFileHistorySettings::Read(CMemFile& file)
{
    std::string version;
    if (!ReadRecordVersion(file, kVersion, version))
        return false;
    int32_t time = 0, maxItems = 0, folderKind = 0, saveKind = 0, saveAsKind = 0, count = 0;
    std::string customFolder;
    if (!file.ReadInt32(time) || !file.ReadInt32(maxItems) || !file.ReadInt32(folderKind) ||
        !file.ReadInt32(saveKind) || !file.ReadInt32(saveAsKind) || !ReadStringFromMemFile(file, customFolder) ||
        !file.ReadInt32(count))
        return false;
    // Refuses a count the remaining bytes cannot hold before the loop starts allocating items.
    if (!file.CheckCount(count, kMinItemBytes))
        return false;
    std::vector<std::unique_ptr<CFileHistoryItem>> items;
    int32_t lastNumber = 0;
    for (int32_t i = 0; i < count; ++i) {
        auto item = std::make_unique<CFileHistoryItem>();
        if (!item->Read(file))
            return false;
        // The last item read sets the numbering: after items 1, 2 and 5 the next AddItem gives 6,
        // and an empty list starts again at 1.
        lastNumber = item->m_number;
        items.push_back(std::move(item));
    }
    // Nothing in memory changes before this point. RemoveAll also zeroes m_lastNumber, so it has
    // to run before the new number is assigned.
    RemoveAll(false);
    m_time = time;
    m_maxItems = maxItems;
    m_folderKind = folderKind;
    m_saveKind = saveKind;
    m_saveAsKind = saveAsKind;
    m_customFolder = customFolder;
    m_items = std::move(items);
    m_lastNumber = lastNumber;
    return true;
}

CFileHistoryItem& CFileHistorySettings::AddItem()
{
    auto item = std::make_unique<CFileHistoryItem>();
    item->m_number = ++m_lastNumber;
    item->m_time = Now();
    m_items.push_back(std::move(item));
    // The vector holds pointers, so this reference stays valid while the list grows, until the
    // item itself is removed.
    return *m_items.back();
}

void CFileHistorySettings::RemoveAt(int index, bool deleteFile)
{
    if (index < 0 || index >= GetCount())
        return;
    if (deleteFile && m_items[index]->FileExists()) {
        std::error_code ec;
        std::filesystem::remove(m_items[index]->m_path, ec);
    }
    // m_lastNumber is left alone, so the number of a removed item is not handed out again by the
    // next AddItem.
    m_items.erase(m_items.begin() + index);
}

void CFileHistorySettings::RemoveAll(bool deleteFile)
{
    while (!m_items.empty())
        RemoveAt(GetCount() - 1, deleteFile);
    m_lastNumber = 0;
}
