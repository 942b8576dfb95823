#include "core/model/styles/StyleFiles.h"

#include "core/settings/FileUtils.h"
#include "platform/base/FileIO.h"
#include "platform/base/RecordVersion.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

namespace fs = std::filesystem;

namespace {
// A record file larger than this is no style.
constexpr uint64_t kMaxRecordFileBytes = 64u * 1024u * 1024u;

bool EndsWithNoCase(const std::string& name, std::string_view extension)
{
    return name.size() >= extension.size() &&
           StyleNameKey(name.substr(name.size() - extension.size())) == StyleNameKey(std::string(extension));
}
}  // namespace

fs::path StyleFilePath(const fs::path& folder, const std::string& name, std::string_view extension)
{
    std::string file = name;
    MakeValidFileName(file);
    file += extension;
    // The valid name holds no separator and no dot; the check guards the
    // extension too, so that the file lies directly in the folder.
    if (file.find('/') != std::string::npos || file == "." || file == "..")
        return {};
    const fs::path path = folder / file;
    return path;
}

bool OpenRecordFile(const fs::path& path, std::string_view newest, CMioMemFile& buffer)
{
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(path, bytes, &error, kMaxRecordFileBytes)) {
        ReportMessage(IDS_FILE_OPEN_FAILED, {path.string(), error}, MessageType::Error);
        return false;
    }
    buffer.Attach(std::move(bytes), 0);
    buffer.m_nFileForm = 1;
    // The version is checked here, where the file's path is known.
    std::string version;
    if (ReadStringFromMemFile(buffer, version) && VersionIsNewer(version, newest)) {
        ReportMessage(IDS_INVALID_FORMAT_VERSION, {path.string()}, MessageType::Error);
        return false;
    }
    buffer.ClearFailed();
    buffer.SeekToBegin();
    return true;
}

void ReportRecordFileFormat(const CMemFile& buffer)
{
    // A refused version inside the record has been reported already.
    if (buffer.Failed())
        ReportMessage(IDS_UNKNOWN_FILE_FORMAT, {}, MessageType::Error);
}

bool WriteRecordFile(const fs::path& path, const CMioMemFile& buffer)
{
    std::string error;
    if (!WriteFileAtomic(path, buffer.Data(), static_cast<std::size_t>(buffer.GetLength()), &error)) {
        ReportMessage(IDS_FILE_SAVE_FAILED, {path.string(), error}, MessageType::Error);
        return false;
    }
    return true;
}

std::vector<std::string> ListRecordFiles(const fs::path& folder, std::string_view extension)
{
    std::vector<std::string> names;
    ListFiles(names, folder / ("*" + std::string(extension)), true);
    std::vector<std::string> out;
    for (const std::string& n : names)
        if (EndsWithNoCase(n, extension))
            out.push_back(n);
    return out;
}

bool RemoveStaleRecordFiles(const fs::path& folder, std::string_view extension, const std::set<std::string>& keep)
{
    bool ok = true;
    for (const std::string& name : ListRecordFiles(folder, extension)) {
        if (keep.count(name))
            continue;
        std::error_code ec;
        const fs::path path = folder / name;
        // Only files: a folder of that name is not ours to remove.
        if (fs::is_directory(fs::symlink_status(path, ec)))
            continue;
        if (!fs::remove(path, ec) || ec)
            ok = false;
    }
    return ok;
}
