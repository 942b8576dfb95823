// The sliced STL part file (".pstls") on arbitrary bytes. A file that reads
// must save and read back to the same slices and triangles; one that does
// not read must leave the part as it was.

#include "cam/parts3d/CPartStlSlice.h"
#include "platform/base/Reporter.h"
#include "ScratchFile.h"
#include "SilentReporter.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace {

// Refused files are expected here; keep their messages off the output.
SilentReporter g_silent;

std::filesystem::path ScratchFile(const char* name)
{
    return fuzz_scratch::ScratchFile("fuzz_sliced_part_", name);
}

using fuzz_scratch::WriteAll;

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
