// The cutting project file of tapered parts on arbitrary bytes. A project
// that reads must write back to bytes that read again and write the same; a
// read that fails must leave the project as it was.

#include "cam/parts3d/CParts3D.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/Reporter.h"
#include "SilentReporter.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Refused versions and damaged files are expected here; keep them off the output.
SilentReporter g_silent;

std::vector<uint8_t> Bytes(CParts3D& project)
{
    CMioMemFile out;
    out.m_nFileForm = 1;
    project.Write(out);
    return out.Detach();
}

bool ReadBytes(CParts3D& project, std::vector<uint8_t> bytes)
{
    CMioMemFile file(std::move(bytes), 0);
    file.m_nFileForm = 1;
    return project.Read(file, "fuzz.p3ds");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetReporter(&g_silent);
    CParts3D project;
    auto part = std::make_unique<CTaperedPart>();
    part->GetStoredSide(0).MakeCircle(1.0, 2.0, 3.0);
    project.AddPart(std::move(part));
    project.m_blockX = 42.0;
    const std::vector<uint8_t> before = Bytes(project);
    if (!ReadBytes(project, std::vector<uint8_t>(data, data + size))) {
        if (Bytes(project) != before)
            __builtin_trap();
    } else {
        const std::vector<uint8_t> once = Bytes(project);
        CParts3D again;
        if (!ReadBytes(again, once) || Bytes(again) != once)
            __builtin_trap();
        again.PlaceParts(false);
    }
    SetReporter(nullptr);
    return 0;
}
