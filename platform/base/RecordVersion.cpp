#include "platform/base/RecordVersion.h"

#include "platform/base/CMioMemFile.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

bool VersionIsNewer(std::string_view version, std::string_view than)
{
    // std::string_view compares as unsigned bytes through char_traits<char>::compare.
    return version.compare(than) > 0;
}

bool ReadRecordVersion(CMemFile& file, std::string_view newest, std::string& version)
{
    if (!ReadStringFromMemFile(file, version))
        return false;
    if (VersionIsNewer(version, newest)) {
        // A memory file has no path of its own: it reports an empty one.
        ReportMessage(IDS_INVALID_FORMAT_VERSION, {std::string()}, MessageType::Error);
        return false;
    }
    return true;
}
