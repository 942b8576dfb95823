// TwistRot part files (".ptw") on arbitrary bytes. A file that does not load
// leaves the part as it was; one that loads gives values within the dialog's
// limits and saves to a file that loads the same again. Either way the
// working folder is empty afterwards and nothing is written beside it.

#include "ArchiveFuzzCheck.h"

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
    return archive_fuzz::RunFolder("ombrix_fuzz_twistrot_");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetReporter(&g_silent);
    const std::filesystem::path input = Folder() / "input.ptw";
    if (!WriteFileAtomic(input, data, size))
        __builtin_trap();
    {
        CTwistRotPart part;
        part.params.height = 321.0;
        const TwistRotParameters before = part.params;
        if (!part.LoadFromArchive(input)) {
            if (!(part.params == before))
                __builtin_trap();
        } else {
            const TwistRotParameters& p = part.params;
            if (p.rotationsNumber < kTwistRotMinRotations || !(p.kxyAxes >= kTwistRotMinKxy) || !(p.levelStep > 0))
                __builtin_trap();
            // Saved values are rounded to the file's decimals once; from then
            // on a save and a load change nothing.
            const std::filesystem::path again = Folder() / "again.ptw";
            CTwistRotPart once, twice;
            if (!part.SaveToArchive(again) || !once.LoadFromArchive(again) || !once.SaveToArchive(again) ||
                !twice.LoadFromArchive(again) || !(once.params == twice.params))
                __builtin_trap();
            std::filesystem::remove(again);
        }
        if (!IsEmptyFolder(part.GetWorkingFolder()))
            __builtin_trap();
    }
    // Only the input is left: the part's folder went with it.
    std::filesystem::remove(input);
    int left = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(Folder() / "Temp"))
        ++left;
    if (left != 0)
        __builtin_trap();
    SetReporter(nullptr);
    return 0;
}
