#pragma once
// One record per file: the style and symbol files of the program's style
// folders (".tst", ".qst", ".lnp", ".hst", ".vks"). A record file holds no
// name: the record takes the file's base name.
//
// A record name chooses a file name here, so names go through
// MakeValidFileName and the result must stay inside the folder. Saving a
// folder writes every file first and only then removes the stale files of that
// extension, so that a failed save loses nothing.

#include "core/model/styles/StyleTable.h"
#include "platform/base/CMioMemFile.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The file of a record name in folder: the name made a valid file name, with
// the extension. Empty when the result would not lie directly in the folder.
std::filesystem::path StyleFilePath(const std::filesystem::path& folder, const std::string& name,
                                    std::string_view extension);

// Reads a record file into a memory file prepared as a disk file. Reports a
// file that cannot be read, and one whose leading version text is newer than
// newest (with the file's path); false then.
bool OpenRecordFile(const std::filesystem::path& path, std::string_view newest, CMioMemFile& buffer);

// Reports a record file that did not read for another reason than its version.
void ReportRecordFileFormat(const CMemFile& buffer);

// Writes the bytes of a record safely; reports and returns false on failure.
bool WriteRecordFile(const std::filesystem::path& path, const CMioMemFile& buffer);

// The file names (with extension) of the regular files of folder that end with
// the extension, without regard to case, in name order.
std::vector<std::string> ListRecordFiles(const std::filesystem::path& folder, std::string_view extension);

// Removes the files of folder that end with the extension and are not in
// keep; true when every removal succeeded.
bool RemoveStaleRecordFiles(const std::filesystem::path& folder, std::string_view extension,
                            const std::set<std::string>& keep);

// Loads a record of type Record from a file: the name becomes the base name;
// the record is changed only when the file reads.
template <class Record>
bool LoadStyleRecordFile(Record& record, const std::filesystem::path& path, std::string_view newest)
{
    CMioMemFile buffer;
    if (!OpenRecordFile(path, newest, buffer))
        return false;
    Record loaded;
    if (!loaded.Read(buffer, false)) {
        ReportRecordFileFormat(buffer);
        return false;
    }
    loaded.name = path.stem().string();
    record = loaded;
    return true;
}

template <class Record>
bool SaveStyleRecordFile(const Record& record, const std::filesystem::path& path)
{
    if (path.empty())
        return false;
    CMioMemFile buffer;
    buffer.m_nFileForm = 1;
    record.Write(buffer, false);
    return WriteRecordFile(path, buffer);
}

// Replaces the table by the record files of folder; false, table unchanged,
// when the folder does not exist. A file that does not load is left out.
template <class Table, class Record>
bool LoadStyleFolder(Table& table, const std::filesystem::path& folder, std::string_view extension)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        return false;
    table.RemoveAll();
    for (const std::string& file : ListRecordFiles(folder, extension)) {
        auto style = std::make_unique<Record>();
        if (style->LoadFromFile(folder / file))
            table.AddOwned(std::move(style));
    }
    return true;
}

// Writes one file per named record of the table, then removes the other files
// of the extension. Two names that make the same file name get "_1", "_2" ...
// so that none overwrites another. A failed write keeps every old file.
template <class Table>
bool SaveStyleFolder(const Table& table, const std::filesystem::path& folder, std::string_view extension)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec))
        return false;
    std::set<std::string> written;
    std::set<std::string> writtenKeys;
    bool ok = true;
    for (int i = 0; i < table.GetSize(); ++i) {
        const auto* style = table.GetAt(i);
        if (!style || style->name.empty())
            continue;
        std::filesystem::path path = StyleFilePath(folder, style->name, extension);
        for (int n = 1; !path.empty() && writtenKeys.count(StyleNameKey(path.filename().string())); ++n)
            path = StyleFilePath(folder, style->name + "_" + std::to_string(n), extension);
        if (path.empty() || !style->SaveToFile(path)) {
            ok = false;
            continue;
        }
        written.insert(path.filename().string());
        writtenKeys.insert(StyleNameKey(path.filename().string()));
    }
    return ok && RemoveStaleRecordFiles(folder, extension, written);
}
