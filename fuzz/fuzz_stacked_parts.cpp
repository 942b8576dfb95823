// Stacked parts files (".spt") on arbitrary bytes. A file that does not load
// leaves the stack as it was; one that loads saves to a file that loads the same
// again. Either way the working folder is empty afterwards and nothing is
// written beside it.

#include "ArchiveFuzzCheck.h"

#include "cam/parts3d/CStackedParts.h"
#include "cam/parts3d/CTwistRotPart.h"
#include "core/model/drawing/CCadDrawing.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

using archive_fuzz::IsEmptyFolder;
archive_fuzz::SilentReporter g_silent;

const std::filesystem::path& Folder()
{
    return archive_fuzz::RunFolder("ombrix_fuzz_stacked_");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetReporter(&g_silent);
    const std::filesystem::path input = Folder() / "input.spt";
    if (!WriteFileAtomic(input, data, size))
        __builtin_trap();
    {
        CStackedParts stack;
        stack.AddPart()->name = "kept";
        stack.lathe.KerfMM = 7.25;
        if (!stack.LoadArchive(input)) {
            if (stack.GetSize() != 1 || stack.GetAt(0)->name != "kept" || stack.lathe.KerfMM != 7.25)
                __builtin_trap();
        } else {
            for (int i = 0; i < stack.GetSize(); ++i)
                if (stack.GetAt(i)->partId != i + 1 || !(stack.GetAt(i)->kxy > 0) || !(stack.GetAt(i)->kz > 0))
                    __builtin_trap();
            const std::filesystem::path again = Folder() / "again.spt";
            CStackedParts once;
            if (!stack.SaveArchive(again) || !once.LoadArchive(again) || once.GetSize() != stack.GetSize() ||
                !(once.lathe == stack.lathe) || !(once.table == stack.table))
                __builtin_trap();
            std::filesystem::remove(again);
        }
        if (!IsEmptyFolder(stack.GetWorkingFolder()))
            __builtin_trap();
    }
    std::filesystem::remove(input);
    int left = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(Folder() / "Temp"))
        ++left;
    if (left != 0)
        __builtin_trap();
    SetReporter(nullptr);
    return 0;
}
