// The tapered part body on arbitrary bytes. A part that reads must write back
// to bytes that read again and write the same; one that does not read must
// be left as it was.

#include "cam/parts3d/CTaperedPart.h"
#include "core/model/collection/SynchroPoints.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/Reporter.h"
#include "SilentReporter.h"

#include <cstdint>
#include <vector>

namespace {

// Refused versions are expected here; keep them off the output.
SilentReporter g_silent;

std::vector<uint8_t> Body(const CTaperedPart& part)
{
    CMioMemFile out;
    out.m_nFileForm = 1;
    part.Write(out);
    return out.Detach();
}

bool ReadBody(CTaperedPart& part, std::vector<uint8_t> bytes)
{
    CMioMemFile file(std::move(bytes), 0);
    file.m_nFileForm = 1;
    return part.Read(file, "fuzz.p3d");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetReporter(&g_silent);
    CTaperedPart part;
    part.GetStoredSide(0).MakeCircle(1.0, 2.0, 3.0);
    part.m_width = 5.0;
    const std::vector<uint8_t> before = Body(part);
    if (!ReadBody(part, std::vector<uint8_t>(data, data + size))) {
        if (Body(part) != before)
            __builtin_trap();
    } else {
        const std::vector<uint8_t> once = Body(part);
        CTaperedPart again;
        if (!ReadBody(again, once) || Body(again) != once)
            __builtin_trap();
        for (int i = 0; i < 2; ++i)
            UpdateSynchroPoints(again.GetStoredSide(i));
        again.GetExtents();
    }
    SetReporter(nullptr);
    return 0;
}
