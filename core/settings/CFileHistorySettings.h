#pragma once
// The file-history record a drawing carries in its file: numbered file entries and
// five history settings taken from the settings file when the drawing was made.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMemFile;

class CFileHistoryItem {
public:
    void Write(CMemFile& file) const;
    // False on a newer version or a cut-short record; the item is then unchanged.
    bool Read(CMemFile& file);
    bool FileExists() const;

    int32_t m_number = 0;
    int32_t m_time = 0;  // seconds since 1970
    std::string m_path;
};

class CFileHistorySettings {
public:
    static constexpr const char* kSection = "FileHistory";

    // Defaults, then the five settings of section "FileHistory".
    CFileHistorySettings();
    ~CFileHistorySettings() { RemoveAll(false); }
    CFileHistorySettings(const CFileHistorySettings&) = delete;
    CFileHistorySettings& operator=(const CFileHistorySettings&) = delete;

    void LoadSettings();

    bool Write(CMemFile& file) const;
    // True when the record and all its items were read. On any failure (a newer
    // version, a count beyond the bytes there, a cut-short record) the record in
    // memory stays exactly as it was.
    bool Read(CMemFile& file);

    CFileHistoryItem& AddItem();
    void RemoveAt(int index, bool deleteFile);
    void RemoveAll(bool deleteFile);

    int GetCount() const { return static_cast<int>(m_items.size()); }
    CFileHistoryItem& GetAt(int index) { return *m_items.at(index); }

    int32_t m_time = 0;
    int32_t m_maxItems = 20;
    int32_t m_folderKind = 1;
    std::string m_customFolder;
    int32_t m_saveKind = 0;
    int32_t m_saveAsKind = 1;
    int32_t m_lastNumber = 0;

private:
    std::vector<std::unique_ptr<CFileHistoryItem>> m_items;
};
