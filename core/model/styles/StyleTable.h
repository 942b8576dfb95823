#pragma once
// The common body of the named style tables: owned records in insertion order,
// an index from the upper-cased name to the position, unique names, and the
// table block of memory files (version, count, records with their names).

#include "platform/base/CMioMemFile.h"
#include "platform/base/RecordVersion.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Upper-cased copy of a name, as the tables index names.
inline std::string StyleNameKey(const std::string& name)
{
    std::string key = name;
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return key;
}

// Style must offer `name`, Read(file, withName) and Write(file, withName).
// With kStandard the table always keeps a style named "Standard".
template <class Style, bool kStandard>
class CStyleTable {
public:
    CStyleTable()
    {
        if constexpr (kStandard)
            EnsureStandard();
    }
    virtual ~CStyleTable() = default;
    CStyleTable(const CStyleTable&) = delete;
    CStyleTable& operator=(const CStyleTable&) = delete;

    int GetSize() const { return static_cast<int>(m_styles.size()); }
    Style* GetAt(int index) const
    {
        return index >= 0 && index < GetSize() ? m_styles[static_cast<std::size_t>(index)].get() : nullptr;
    }
    bool IsValidIndex(int index) const { return GetAt(index) && !GetAt(index)->name.empty(); }

    void RemoveAll()
    {
        m_styles.clear();
        m_index.clear();
    }

    int Lookup(const std::string& name, bool& found) const
    {
        const auto it = m_index.find(StyleNameKey(name));
        found = it != m_index.end();
        return found ? it->second : -1;
    }
    Style* FindByName(const std::string& name) const
    {
        bool found = false;
        const int index = Lookup(name, found);
        return found ? GetAt(index) : nullptr;
    }

    int Add(const Style& style) { return AddOwned(std::make_unique<Style>(style)); }
    // Takes the style; -1 (the style is dropped) for a name that exists.
    int AddOwned(std::unique_ptr<Style> style)
    {
        if (!style->name.empty() && m_index.count(StyleNameKey(style->name)))
            return -1;
        const int index = GetSize();
        if (!style->name.empty())
            m_index[StyleNameKey(style->name)] = index;
        m_styles.push_back(std::move(style));
        return index;
    }

    void EnsureStandard()
    {
        if (FindByName("Standard"))
            return;
        auto style = std::make_unique<Style>();
        style->name = "Standard";
        AddOwned(std::move(style));
    }

    // Title, then Title_1, Title_2 ... until the name is free.
    void MakeUniqueName(Style& style) const
    {
        const std::string base = style.name;
        for (int n = 1; m_index.count(StyleNameKey(style.name)); ++n)
            style.name = base + "_" + std::to_string(n);
    }

    void RemoveAt(int index)
    {
        if (index < 0 || index >= GetSize())
            return;
        m_styles.erase(m_styles.begin() + index);
        RebuildIndex();
    }
    void Remove(const std::string& name)
    {
        bool found = false;
        const int index = Lookup(name, found);
        if (found)
            RemoveAt(index);
    }
    void RebuildIndex()
    {
        m_index.clear();
        for (int i = 0; i < GetSize(); ++i)
            if (!m_styles[static_cast<std::size_t>(i)]->name.empty())
                m_index[StyleNameKey(m_styles[static_cast<std::size_t>(i)]->name)] = i;
    }
    void CopyFrom(const CStyleTable& other)
    {
        RemoveAll();
        for (const auto& s : other.m_styles)
            Add(*s);
    }

    bool WriteToMemFile(CMemFile& file) const
    {
        WriteStringToMemFile(file, kVersion);
        file.WriteInt32(GetSize());
        for (const auto& s : m_styles)
            s->Write(file, true);
        return true;
    }

    // Replaces the contents by a table block. A record that does not read
    // leaves the stream out of step: the block then fails as a whole, keeping
    // the styles read before it.
    bool ReadFromMemFile(CMemFile& file)
    {
        RemoveAll();
        std::string version;
        if (!ReadRecordVersion(file, kVersion, version))
            return false;
        int32_t count = 0;
        // Every record holds at least its version string.
        if (!file.ReadInt32(count) || !file.CheckCount(count, kMinRecordBytes))
            return false;
        for (int32_t i = 0; i < count; ++i) {
            auto style = std::make_unique<Style>();
            if (!style->Read(file, true))
                return false;
            MakeUniqueName(*style);
            AddOwned(std::move(style));
        }
        if constexpr (kStandard)
            EnsureStandard();
        return true;
    }

    static constexpr const char* kVersion = "v1.00";
    static constexpr std::size_t kMinRecordBytes = 4;

protected:
    std::vector<std::unique_ptr<Style>> m_styles;
    std::map<std::string, int> m_index;
};
