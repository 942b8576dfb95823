#pragma once
// The list of the solid-creation tools: each entry a file holding the solid
// it made, with the record of the values it was made with (a default record
// for a file read from disk). Entries are created, made again in place,
// read, removed and saved; selecting one takes its values back. The tool
// says how a solid is made from its values, what it records and how a
// record is taken back.

#include "mesh/CStlFile.h"
#include "mesh/tools/CStlSettings.h"
#include "mesh/tools/StlToolColours.h"

#include "platform/base/WaitCursor.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// What the creation dialogs ask of their list.
class IStlSolidList {
public:
    virtual ~IStlSolidList() = default;
    // False (nothing to make) when the values cannot make a solid.
    virtual bool CanCreate() const { return true; }
    // A new entry made with the values; on failure none.
    virtual bool Create() = 0;
    // The entry made again with the values, in its place; false and as it was on failure.
    virtual bool Apply(int32_t index) = 0;
    // A new entry read from a chosen file's first solid.
    virtual bool LoadFileFromChooser() = 0;
    virtual bool Remove(int32_t index) = 0;
    // Asks for a name, offering the entry's own, and writes it.
    virtual bool Save(int32_t index) = 0;
    // The selected entry's values back into the tool's values, when it holds one solid.
    virtual void Select(int32_t index) = 0;
    virtual int32_t Count() const = 0;
    // Null outside the list.
    virtual CStlFile* Entry(int32_t index) = 0;
    // The palette colour by file number, red for the selected entry.
    virtual uint32_t ShownColour(int32_t index) const = 0;
};

template <class Record>
class CStlSolidList : public IStlSolidList {
public:
    bool Create() override
    {
        Clamp();
        if (!CanCreate())
            return false;
        WaitCursorScope wait;
        CStlFile* file = files.AddNew();
        if (!Generate(*file)) {
            files.RemoveLast();
            return false;
        }
        m_records.push_back(Stored());
        return true;
    }
    bool Apply(int32_t index) override
    {
        Clamp();
        CStlFile* file = Entry(index);
        if (!CanCreate() || file == nullptr)
            return false;
        WaitCursorScope wait;
        if (!Generate(*file))
            return false;
        // The new solid takes the old one's place.
        while (file->solids.size() > 1)
            file->solids.erase(file->solids.begin());
        file->solids[0]->name = AppliedSolidName();
        m_records[static_cast<std::size_t>(index)] = Stored();
        return true;
    }
    // A new entry read from the file's first solid; none when it cannot be read.
    bool LoadFile(const std::filesystem::path& path)
    {
        CStlFile* file = AddStlFileToList(files, path);
        if (file == nullptr)
            return false;
        if (file->solids.empty()) {
            files.RemoveLast();
            return false;
        }
        m_records.emplace_back();
        return true;
    }
    bool LoadFileFromChooser() override
    {
        const std::string chosen = ChooseStlFileToOpen();
        return !chosen.empty() && LoadFile(chosen);
    }
    bool Remove(int32_t index) override
    {
        if (Entry(index) == nullptr)
            return false;
        files.erase(files.begin() + index);
        m_records.erase(m_records.begin() + index);
        if (m_selected == index)
            m_selected = -1;
        else if (m_selected > index)
            --m_selected;
        return true;
    }
    bool Save(int32_t index) override
    {
        CStlFile* file = Entry(index);
        return file != nullptr && CStlSettings().SaveStlFileAs(*file, file->name);
    }
    void Select(int32_t index) override
    {
        CStlFile* file = Entry(index);
        m_selected = file != nullptr ? index : -1;
        if (file != nullptr && file->solids.size() == 1)
            TakeBack(m_records[static_cast<std::size_t>(index)], *file);
    }
    int32_t Selected() const { return m_selected; }

    int32_t Count() const override { return static_cast<int32_t>(files.size()); }
    CStlFile* Entry(int32_t index) override
    {
        if (index < 0 || index >= Count())
            return nullptr;
        return files[static_cast<std::size_t>(index)].get();
    }
    const Record& Generation(int32_t index) const { return m_records[static_cast<std::size_t>(index)]; }
    uint32_t ShownColour(int32_t index) const override
    {
        if (index == m_selected)
            return stl_colours::kSelected;
        return stl_colours::ForNumber(files[static_cast<std::size_t>(index)]->fileNumber);
    }

    CStlFileArray files;

protected:
    // The values raised to their limits before a solid is made.
    virtual void Clamp() {}
    // The solid of the values appended to the file, placed and named; on
    // failure the file as it was.
    virtual bool Generate(CStlFile& file) = 0;
    virtual Record Stored() const = 0;
    virtual void TakeBack(const Record& record, CStlFile& file) = 0;
    // The name a solid made again in place takes.
    virtual std::string AppliedSolidName() const = 0;

private:
    std::vector<Record> m_records;
    int32_t m_selected = -1;
};
