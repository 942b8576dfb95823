// The layer categories block on arbitrary bytes: a list that reads writes back
// to bytes that read again to the same bytes; one that does not read appends
// nothing to the list it was read into.

#include "ArchiveFuzzCheck.h"
#include "core/model/styles/CLayerCategory.h"
#include "platform/base/CMioMemFile.h"

#include <cstdint>
#include <vector>

namespace {

archive_fuzz::SilentReporter g_reporter;

std::vector<uint8_t> Written(const CLayerCategoryList& list)
{
    CMioMemFile out;
    out.m_nFileForm = 1;
    list.Write(out);
    return out.Detach();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetReporter(&g_reporter);
    CLayerCategoryList list;
    list.AddNew().AddNewRule().layerName = "Walls*";
    const std::vector<uint8_t> before = Written(list);
    CMioMemFile file(std::vector<uint8_t>(data, data + size), 0);
    file.m_nFileForm = 1;
    if (!list.Read(file)) {
        if (Written(list) != before)
            __builtin_trap();
        SetReporter(nullptr);
        return 0;
    }
    const std::vector<uint8_t> once = Written(list);
    CLayerCategoryList again;
    CMioMemFile reread(once, 0);
    reread.m_nFileForm = 1;
    if (!again.Read(reread) || reread.BytesLeft() != 0 || Written(again) != once)
        __builtin_trap();
    SetReporter(nullptr);
    return 0;
}
