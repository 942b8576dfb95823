/*
 * Carries record files between disk and a CMioMemFile, while the caller's callback does the
 * parsing or the serialising. Both directions set the form of the memory file to 1 before the
 * callback runs, and both turn a failure into a reported message and false.
 */
#include "cam/parts3d/Parts3DFiles.h"

#include "platform/base/CMioMemFile.h"
#include "platform/base/FileIO.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

#include <string>
#include <vector>

bool ReadRecordFile(const std::filesystem::path& path, const std::function<bool(CMioMemFile&)>& read, const char* kind)
{
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(path, bytes, &error)) {
        ReportMessage(IDS_FILE_OPEN_FAILED, {path.string(), error}, MessageType::Error);
        return false;
    }
    CMioMemFile file(std::move(bytes), 0);
    file.m_nFileForm = 1;
    // Comparing the count afterwards shows whether read has already reported a reason of its own;
    // the general message is added only when it has not.
    const uint64_t before = ReportedMessageCount();
    if (!read(file)) {
        if (ReportedMessageCount() == before)
            ReportMessage(IDS_FILE_OPEN_FAILED, {path.string(), std::string("it is damaged or not a ") + kind},
                          MessageType::Error);
        return false;
    }
    return true;
}

bool WriteRecordFile(const std::filesystem::path& path, const std::function<bool(CMioMemFile&)>& write,
                     const char* what)
{
    CMioMemFile file;
    file.m_nFileForm = 1;
    if (!write(file)) {
        ReportMessage(IDS_FILE_SAVE_FAILED, {path.string(), std::string(what) + " could not be written"},
                      MessageType::Error);
        return false;
    }
    // Reached only after write has succeeded, so a failed serialisation leaves the target file
    // untouched.
    const std::vector<uint8_t> bytes = file.Detach();
    std::string error;
    if (!WriteFileAtomic(path, bytes.data(), bytes.size(), &error)) {
        ReportMessage(IDS_FILE_SAVE_FAILED, {path.string(), error}, MessageType::Error);
        return false;
    }
    return true;
}
