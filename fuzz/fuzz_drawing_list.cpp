// The file-list reader on arbitrary bytes: never more entries than link
// records fit in the input, no entry twice, and a refused list keeps the
// list as it was.

#include "core/model/drawing/CCadDrawingList.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/Reporter.h"
#include "SilentReporter.h"

#include <cstdint>
#include <vector>

namespace {

SilentReporter g_silent;
// A link record holds its version, its path and two words at least.
constexpr std::size_t kSmallestLinkRecord = 9 + 4 + 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetReporter(&g_silent);
    CCadDrawingList list;
    list.AddFile("/kept.vk1");
    CMioMemFile file(std::vector<uint8_t>(data, data + size), 0);
    if (!list.ReadList(file, "/current.vk1", false)) {
        if (list.GetSize() != 1)
            __builtin_trap();
    } else {
        if (static_cast<std::size_t>(list.GetSize() - 1) > size / kSmallestLinkRecord)
            __builtin_trap();
        for (int i = 0; i < list.GetSize(); ++i)
            if (list.IndexOfPath(list.GetAt(i)->filePath) != i)
                __builtin_trap();
    }
    SetReporter(nullptr);
    return 0;
}
