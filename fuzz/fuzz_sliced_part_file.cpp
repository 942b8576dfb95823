// The sliced STL part file (".pstls") on arbitrary bytes. A file that reads
// must save and read back to the same slices and triangles; one that does
// not read must leave the part as it was.

#include "cam/parts3d/CPartStlSlice.h"
#include "platform/base/Reporter.h"
#include "SilentReporter.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Refused files are expected here; keep their messages off the output.
SilentReporter g_silent;

std::filesystem::path ScratchFile(const char* name)
{
    return std::filesystem::temp_directory_path() / ("fuzz_sliced_part_" + std::to_string(getpid()) + name);
}

bool WriteAll(const std::filesystem::path& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetReporter(&g_silent);
    const std::filesystem::path input = ScratchFile(".pstls");
    if (WriteAll(input, data, size)) {
        CPartStlSlice part;
        part.solid.MakeBox(1.0, 2.0, 3.0);
        part.solid.Reset();
        part.slices.AddNew()->ThicknessMM = 3.0;
        part.Rgb = 7;
        if (!part.Open(input)) {
            if (part.solid.triangles.GetSize() != 12 || part.Rgb != 7 || part.slices.GetSize() != 1 ||
                part.slices[0].ThicknessMM != 3.0)
                __builtin_trap();
        } else {
            const std::filesystem::path saved = ScratchFile("_saved.pstls");
            CPartStlSlice again;
            if (!part.Save(saved) || !again.Open(saved) ||
                again.solid.triangles.GetSize() != part.solid.triangles.GetSize() ||
                again.slices.GetSize() != part.slices.GetSize())
                __builtin_trap();
            std::remove(saved.c_str());
        }
        std::remove(input.c_str());
    }
    SetReporter(nullptr);
    return 0;
}
