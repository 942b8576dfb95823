// The STL part file (".pstl") on arbitrary bytes. A file that reads must save
// and read back to the same triangles and rotations; one that does not read
// must leave the part as it was.

#include "cam/parts3d/CStlPart.h"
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
    return fuzz_scratch::ScratchFile("fuzz_stl_part_", name);
}

using fuzz_scratch::WriteAll;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetReporter(&g_silent);
    const std::filesystem::path input = ScratchFile(".pstl");
    if (WriteAll(input, data, size)) {
        CStlPart part;
        part.solid.MakeBox(1.0, 2.0, 3.0);
        part.solid.Reset();
        part.colour = 7;
        if (!part.LoadFile(input)) {
            if (part.solid.triangles.GetSize() != 12 || part.colour != 7 || !part.rotations.IsEmpty())
                __builtin_trap();
        } else {
            const std::filesystem::path saved = ScratchFile("_saved.pstl");
            CStlPart again;
            if (!part.SaveFile(saved) || !again.LoadFile(saved) ||
                again.solid.triangles.GetSize() != part.solid.triangles.GetSize() ||
                again.rotations.GetSize() != part.rotations.GetSize())
                __builtin_trap();
            std::remove(saved.c_str());
        }
        std::remove(input.c_str());
    }
    SetReporter(nullptr);
    return 0;
}
