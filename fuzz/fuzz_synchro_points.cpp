// The synchro point record of an entity on arbitrary bytes, read from the start
// of the input as the entity reader meets it.

#include "core/geometry/CSynchroPoint.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/Reporter.h"
#include "SilentReporter.h"

#include <cstdint>
#include <vector>

namespace {

// Refused versions are expected here; keep them off the output.
SilentReporter g_silent;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetReporter(&g_silent);
    CMioMemFile file(std::vector<uint8_t>(data, data + size), 0);
    CSynchroPointArray points;
    points.AddNew()->param = 5.0;
    if (points.Read(&file)) {
        // Each point took its 28 bytes, and what was read reads back the same.
        if (file.GetPosition() < 8 + 28ull * static_cast<unsigned>(points.GetSize()))
            __builtin_trap();
        CMioMemFile out;
        points.Write(&out);
        out.SeekToBegin();
        CSynchroPointArray again;
        if (!again.Read(&out) || again.GetSize() != points.GetSize())
            __builtin_trap();
        points.SortByParameter();
        for (int i = 0; i + 1 < points.GetSize(); ++i)
            if (points.GetAt(i)->param > points.GetAt(i + 1)->param)
                __builtin_trap();
    } else if (points.GetSize() != 1 || points.GetAt(0)->param != 5.0) {
        __builtin_trap();
    }
    SetReporter(nullptr);
    return 0;
}
