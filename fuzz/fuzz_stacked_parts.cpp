// Stacked parts files (".spt") on arbitrary bytes. A file that does not load
// leaves the stack as it was; one that loads saves to a file that loads the same
// again. Either way the working folder is empty afterwards and nothing is
// written beside it.

#include "cam/parts3d/CStackedParts.h"
#include "cam/parts3d/CTwistRotPart.h"
#include "core/model/drawing/CCadDrawing.h"
#include "platform/base/FileIO.h"
#include "platform/base/Reporter.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

class SilentReporter final : public IReporter {
public:
    void ShowMessage(int, const std::string&, MessageType) override {}
    bool AskYesNo(int, const std::string&) override { return false; }
};

SilentReporter g_silent;

const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder = [] {
        auto f = std::filesystem::temp_directory_path() / ("ombrix_fuzz_stacked_" + std::to_string(getpid()));
        std::filesystem::create_directories(f / "Temp");
        SetTempFolder(f / "Temp");
        return f;
    }();
    return folder;
}

bool IsEmptyFolder(const std::filesystem::path& folder)
{
    std::error_code ec;
    return std::filesystem::is_directory(folder, ec) && std::filesystem::is_empty(folder, ec);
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
